// Texts of the talk table for the editor's own captions and messages, the
// font charset that follows the talk table's language, and the editing language.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "exobase/exostring.h"

class CTlkTable;

// The program's talk table, set by the main window once it is open. Not owned here.
extern CTlkTable* g_pTlkTable;

// 1 (the default charset) until set from the talk table's language.
extern uint8_t FontCharset;
// Language in which localized strings are shown and edited.
extern int32_t EditingLanguage;

void SetFontCharsetForLanguage(uint32_t languageId);

// The main file's text of a StrRef; "" for -1, for a StrRef the table lacks, or without a table.
CExoString GetTlkString(uint32_t strRef);

// One argument of FormatTlkString.
struct TlkFormatArg {
    enum Kind { kInteger, kUnsigned, kFloat, kText } kind;
    int64_t integer = 0;
    double number = 0.0;
    std::string text;
    TlkFormatArg(int v) : kind(kInteger), integer(v) {}
    TlkFormatArg(long v) : kind(kInteger), integer(v) {}
    TlkFormatArg(long long v) : kind(kInteger), integer(v) {}
    TlkFormatArg(unsigned v) : kind(kUnsigned), integer(static_cast<int64_t>(v)) {}
    TlkFormatArg(unsigned long v) : kind(kUnsigned), integer(static_cast<int64_t>(v)) {}
    TlkFormatArg(unsigned long long v) : kind(kUnsigned), integer(static_cast<int64_t>(v)) {}
    TlkFormatArg(char v) : kind(kInteger), integer(static_cast<unsigned char>(v)) {}
    TlkFormatArg(double v) : kind(kFloat), number(v) {}
    TlkFormatArg(float v) : kind(kFloat), number(v) {}
    TlkFormatArg(const char* v) : kind(kText), text(v ? v : "") {}
    TlkFormatArg(const std::string& v) : kind(kText), text(v) {}
    TlkFormatArg(const CExoString& v) : kind(kText), text(v.Text() ? v.Text() : "") {}
};

// Formats a talk-table text, which users may replace, over typed arguments:
// %d %i %u %x %X %c %s %f %e %g with flags, width and precision, %hs and %ls
// as strings, and %%. A conversion whose argument is missing or of another kind
// renders empty; %n and '*' widths are never honoured. Any length.
std::string FormatTlkText(std::string_view format, const std::vector<TlkFormatArg>& args);

template <class... Args> CExoString FormatTlkString(uint32_t strRef, const Args&... args) {
    CExoString format = GetTlkString(strRef);
    std::string text = FormatTlkText(format.Text() ? format.Text() : "", std::vector<TlkFormatArg>{TlkFormatArg(args)...});
    return CExoString(text.c_str(), static_cast<int>(text.size()));
}

// Characters 13, 127..160, 169 and 174 replaced by their ASCII spelling or dropped.
CExoString EscapeExtendedChars(const CExoString& text);
CExoString StripCarriageReturns(const CExoString& text);
// 1-based position of the first match, 0 when none.
int FindTextMatch(const CExoString& text, const CExoString& pattern, bool matchCase, bool wholeWord);
