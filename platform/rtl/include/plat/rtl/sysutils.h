// Text conversion, ANSI helpers, numbers, dates and file-name helpers with
// fixed, locale-free format settings.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::rtl {

using UString = std::u16string;
using TDateTime = double;  // days since 1899-12-30

// Through the program's ANSI code page.
UString ToUString(std::string_view ansi);
std::string ToAnsi(std::u16string_view text);
// UTF-8 for diagnostics and Qt.
std::string ToUtf8(std::u16string_view text);
UString FromUtf8(std::string_view utf8);

struct TFormatSettings {
    char DecimalSeparator = '.';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    const char* ShortDateFormat = "dd/mm/yyyy";
    const char* LongTimeFormat = "hh:nn:ss";
};
// Fixed: never read from the locale.
const TFormatSettings& FormatSettings();

UString IntToStr(int64_t value);
UString IntToHex(uint64_t value, int digits);
// Decimal, or hexadecimal after '$' or "0x". Surrounding blanks allowed.
bool TryStrToInt(const UString& text, int32_t& value);
int32_t StrToInt(const UString& text);  // throws EConvertError
int32_t StrToIntDef(const UString& text, int32_t def);
bool TryStrToInt(std::string_view ansi, int32_t& value);
int32_t StrToIntDef(std::string_view ansi, int32_t def);
// '.' is the decimal point.
bool TryStrToFloat(const UString& text, double& value);
double StrToFloat(const UString& text);  // throws EConvertError
double StrToFloatDef(const UString& text, double def);
// Shortest text that reads back the same ("%.15g" style), '.' as the point.
UString FloatToStr(double value);
UString FormatFloat(const char* printfFormat, double value);

TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int ms);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& ms);
UString DateToStr(TDateTime value);   // dd/mm/yyyy
UString TimeToStr(TDateTime value);   // hh:nn:ss
UString DateTimeToStr(TDateTime value);
TDateTime Now();

UString Trim(const UString& text);
UString TrimLeft(const UString& text);
UString TrimRight(const UString& text);
// ASCII-only case.
UString UpperCase(const UString& text);
UString LowerCase(const UString& text);
int CompareText(const UString& a, const UString& b);
bool SameText(const UString& a, const UString& b);
// Through the ANSI code page's case folding and collation.
UString AnsiUpperCase(const UString& text);
UString AnsiLowerCase(const UString& text);
int AnsiCompareText(const UString& a, const UString& b);
int AnsiCompareStr(const UString& a, const UString& b);
bool AnsiSameText(const UString& a, const UString& b);
// 1-based position of `sub` in `text`, 0 when absent.
int Pos(const UString& sub, const UString& text);
UString StringOfChar(char16_t c, int count);
UString StringReplaceAll(const UString& text, const UString& from, const UString& to);

// Windows-form file names ('\' or '/' separators, drive "X:").
std::string ChangeFileExt(std::string_view name, std::string_view ext);  // replaces the extension of the name part, or appends one
std::string ExtractFileName(std::string_view name);
std::string ExtractFilePath(std::string_view name);  // with the trailing separator
std::string ExtractFileDir(std::string_view name);   // without it
std::string ExtractFileExt(std::string_view name);   // with the dot
std::string IncludeTrailingPathDelimiter(std::string_view name);
std::string ExcludeTrailingPathDelimiter(std::string_view name);
bool FileExists(std::string_view name);
bool DirectoryExists(std::string_view name);

}  // namespace plat::rtl
