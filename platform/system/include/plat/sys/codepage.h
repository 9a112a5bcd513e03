// The ANSI code page of the program's text, conversions to UTF-16 and to host
// (UTF-8) names, and locale-free case folding and collation.
#pragma once

#include <string>
#include <string_view>

namespace plat::sys {

// Process-wide ANSI code page: 1252 (default), 1250, 932, 936, 949 or 950.
// Unknown pages fall back to 1252. $KRTOOLSET_CODEPAGE, when set, replaces `codePage`.
void SetAnsiCodePage(int codePage);
int AnsiCodePage();
// Code page of a talk-table language id: 0-4 and others 1252, 5 1250,
// 128 949, 129 950, 130 936, 131 932.
int CodePageForLanguage(int tlkLanguage);

// Every byte of 1252 and 1250 round-trips (undefined bytes map to U+0080..U+009F).
std::u16string AnsiToUtf16(std::string_view text);
// Characters the page cannot hold become `def`.
std::string Utf16ToAnsi(std::u16string_view text, char def = '?');
// UTF-16 to and from UTF-8; invalid input and lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
// ANSI text to and from UTF-8 host names.
std::string AnsiToHost(std::string_view text);
std::string HostToAnsi(std::string_view hostText);

// Folds ASCII plus the letters of 1252/1250; ASCII only on double-byte pages.
std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);
unsigned char AnsiUpperChar(unsigned char c);
// ASCII only.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// <0, 0, >0. Compare folded bytes, never the locale.
int AnsiCompareText(std::string_view a, std::string_view b);
// As AnsiCompareText, but strings equal after folding order lower case first.
int AnsiCompareStr(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);
// ASCII-only case-insensitive comparison.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

}  // namespace plat::sys
