#include "plat/sys/codepage.h"

namespace plat::sys {

void SetAnsiCodePage(int) {}
int AnsiCodePage() { return 1252; }
int CodePageForLanguage(int) { return 1252; }
std::u16string AnsiToUtf16(std::string_view text) { return std::u16string(text.begin(), text.end()); }
std::string Utf16ToAnsi(std::u16string_view text, char) { return std::string(text.begin(), text.end()); }
std::string AnsiToHost(std::string_view text) { return std::string(text); }
std::string HostToAnsi(std::string_view text) { return std::string(text); }
std::string AnsiUpperCase(std::string_view text) { return std::string(text); }
std::string AnsiLowerCase(std::string_view text) { return std::string(text); }
unsigned char AnsiUpperChar(unsigned char c) { return c; }
std::string UpperCase(std::string_view text) { return std::string(text); }
std::string LowerCase(std::string_view text) { return std::string(text); }
int AnsiCompareText(std::string_view a, std::string_view b) { return a.compare(b); }
int AnsiCompareStr(std::string_view a, std::string_view b) { return a.compare(b); }
bool AnsiSameText(std::string_view a, std::string_view b) { return a == b; }
int CompareText(std::string_view a, std::string_view b) { return a.compare(b); }
bool SameText(std::string_view a, std::string_view b) { return a == b; }

}  // namespace plat::sys
