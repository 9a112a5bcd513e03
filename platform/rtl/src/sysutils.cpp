/*
 * Supplies the text, number, date and file-path helpers of the library. Integer parsing runs
 * through ParseInt and float parsing through TryStrToFloat; around them the StrTo functions throw
 * EConvertError and the Def variants return the given default. A TDateTime is a double counting
 * days from 1899-12-30, with the time of day as its fraction. Display text is UTF-16 while paths
 * stay narrow strings, and code page work is left to the sys layer.
 */
#include "plat/rtl/sysutils.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "plat/rtl/exceptions.h"
#include "plat/sys/clock.h"
#include "plat/sys/codepage.h"
#include "plat/sys/file.h"
#include "plat/sys/format.h"

namespace plat::rtl {

UString ToUString(std::string_view ansi) { return sys::AnsiToUtf16(ansi); }
std::string ToAnsi(std::u16string_view text) { return sys::Utf16ToAnsi(text); }

std::string ToUtf8(std::u16string_view text) { return sys::Utf16ToUtf8(text); }

UString FromUtf8(std::string_view utf8) { return sys::Utf8ToUtf16(utf8); }

const TFormatSettings& FormatSettings() {
    static const TFormatSettings settings;
    return settings;
}

// Widens byte by byte, which is right only for ASCII input.
static UString Ascii(const std::string& s) { return UString(s.begin(), s.end()); }

static std::string NarrowAscii(const UString& s) {
    std::string out;
    out.reserve(s.size());
    // Other characters become 0x7F, which the number parsers reject, so they cause a failure
    // instead of vanishing from the number.
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '\x7F';
    return out;
}

UString IntToStr(int64_t value) { return Ascii(std::to_string(value)); }

UString IntToHex(uint64_t value, int digits) {
    char buf[40];
    // The digits argument is a minimum width: 255 with 4 gives 00FF, and a longer value is not
    // shortened to it.
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(value));
    return Ascii(buf);
}

// Accepts blanks around the number, one sign, and a "$" or "0x" prefix for hexadecimal. On failure
// value is left untouched.
static bool ParseInt(std::string s, int32_t& value) {
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    if (b == std::string::npos) return false;
    s = s.substr(b, e - b + 1);
    bool negative = false;
    size_t i = 0;
    if (s[i] == '-' || s[i] == '+') {
        negative = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it is not a number.
    if (i >= s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * base + d;
        // Checking after each digit keeps v within 32 bits, so the next multiplication cannot
        // overflow the 64-bit type.
        if (v > 0xFFFFFFFFLL) return false;
    }
    if (negative) v = -v;
    // The range is tested after the sign is applied, so -2147483648 passes and 2147483648 fails.
    if (base == 10 && (v > INT32_MAX || v < INT32_MIN)) return false;
    // Hexadecimal spells the 32-bit pattern, so $FFFFFFFF is -1.
    value = base == 16 ? static_cast<int32_t>(static_cast<uint32_t>(v)) : static_cast<int32_t>(v);
    return true;
}

bool TryStrToInt(const UString& text, int32_t& value) { return ParseInt(NarrowAscii(text), value); }
bool TryStrToInt(std::string_view ansi, int32_t& value) { return ParseInt(std::string(ansi), value); }

int32_t StrToInt(const UString& text) {
    int32_t v;
    if (!TryStrToInt(text, v)) throw EConvertError(u"'" + text + u"' is not a valid integer value");
    return v;
}

int32_t StrToIntDef(const UString& text, int32_t def) {
    int32_t v;
    return TryStrToInt(text, v) ? v : def;
}

int32_t StrToIntDef(std::string_view ansi, int32_t def) {
    int32_t v;
    return TryStrToInt(ansi, v) ? v : def;
}

bool TryStrToFloat(const UString& text, double& value) {
    std::string s = NarrowAscii(Trim(text));
    if (s.empty()) return false;
    char* end = nullptr;
    double v = sys::StrToDoubleC(s.c_str(), &end);
    // The whole text must be used up, so "1.5x" fails, and infinities and NaN are refused.
    if (!end || *end != '\0' || !std::isfinite(v)) return false;
    value = v;
    return true;
}

double StrToFloat(const UString& text) {
    double v;
    if (!TryStrToFloat(text, v)) throw EConvertError(u"'" + text + u"' is not a valid floating point value");
    return v;
}

double StrToFloatDef(const UString& text, double def) {
    double v;
    return TryStrToFloat(text, v) ? v : def;
}

UString FloatToStr(double value) {
    // Tries growing precision until the text reads back as the same double: 0.25 fails with one
    // digit and succeeds with two. Seventeen digits are enough for any finite double.
    for (int precision = 1; precision <= 17; ++precision) {
        std::string s = sys::FormatAnsi("%.*g", precision, value);
        if (sys::StrToDoubleC(s.c_str()) == value) return Ascii(s);
    }
    // NaN ends here, because it never compares equal to itself.
    return Ascii(sys::FormatAnsi("%.17g", value));
}

UString FormatFloat(const char* printfFormat, double value) {
    // The format must consume exactly one double and produce ASCII text.
    return Ascii(sys::FormatAnsi(printfFormat, value));
}

// Days from 1970-01-01 of a proleptic Gregorian date.
static int64_t DaysFromCivil(int64_t y, int m, int d) {
    // January and February count with the year before, which puts the leap day at the end of the
    // counting year. For 1970-01-01 this gives y 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
    // 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil. Day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence
// January 1; the year is 369 + 1600, plus 1 because the month is January or February.
static void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

static constexpr int64_t kEpochOffsetDays = 25569;  // 1899-12-30 to 1970-01-01

TDateTime EncodeDate(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) throw EConvertError(u"Invalid argument to date encode");
    return static_cast<double>(DaysFromCivil(year, month, day) + kEpochOffsetDays);
}

TDateTime EncodeTime(int hour, int minute, int second, int ms) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0 || ms > 999)
        throw EConvertError(u"Invalid argument to time encode");
    // Noon is 43200000 of 86400000 milliseconds, so it gives 0.5.
    return (((hour * 60 + minute) * 60 + second) * 1000 + ms) / 86400000.0;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    CivilFromDays(static_cast<int64_t>(std::floor(value)) - kEpochOffsetDays, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& ms) {
    double fraction = std::fabs(value - std::trunc(value));
    // Rounding to whole milliseconds absorbs the binary error of the fraction.
    auto total = static_cast<int64_t>(std::llround(fraction * 86400000.0));
    // Rounding can reach a full day; the time is held at 23:59:59.999 because no date is carried
    // here.
    if (total >= 86400000) total = 86399999;
    ms = static_cast<int>(total % 1000);
    total /= 1000;
    second = static_cast<int>(total % 60);
    total /= 60;
    minute = static_cast<int>(total % 60);
    hour = static_cast<int>(total / 60);
}

UString DateToStr(TDateTime value) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    return Ascii(sys::FormatAnsi("%02d/%02d/%04d", d, m, y));
}

UString TimeToStr(TDateTime value) {
    int h, n, s, ms;
    DecodeTime(value, h, n, s, ms);
    // Milliseconds are dropped, not rounded, so 12:00:00.999 shows as 12:00:00.
    return Ascii(sys::FormatAnsi("%02d:%02d:%02d", h, n, s));
}

UString DateTimeToStr(TDateTime value) { return DateToStr(value) + u" " + TimeToStr(value); }

TDateTime Now() { return sys::Now(); }

// Control characters such as tabs and line breaks count as blank; a no-break space does not.
static bool IsBlank(char16_t c) { return c <= u' '; }

UString Trim(const UString& text) { return TrimLeft(TrimRight(text)); }

UString TrimLeft(const UString& text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    return text.substr(i);
}

UString TrimRight(const UString& text) {
    size_t n = text.size();
    while (n > 0 && IsBlank(text[n - 1])) --n;
    return text.substr(0, n);
}

UString UpperCase(const UString& text) {
    UString out = text;
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return out;
}

UString LowerCase(const UString& text) {
    UString out = text;
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return out;
}

int CompareText(const UString& a, const UString& b) {
    UString ua = UpperCase(a), ub = UpperCase(b);
    // Orders by UTF-16 code unit after ASCII upper-casing, with no language rules.
    return ua < ub ? -1 : (ua == ub ? 0 : 1);
}

bool SameText(const UString& a, const UString& b) { return CompareText(a, b) == 0; }

UString AnsiUpperCase(const UString& text) { return ToUString(sys::AnsiUpperCase(ToAnsi(text))); }
UString AnsiLowerCase(const UString& text) { return ToUString(sys::AnsiLowerCase(ToAnsi(text))); }
// Both texts pass through the ANSI code page first, so the comparison sees only what that page can
// hold.
int AnsiCompareText(const UString& a, const UString& b) { return sys::AnsiCompareText(ToAnsi(a), ToAnsi(b)); }
int AnsiCompareStr(const UString& a, const UString& b) { return sys::AnsiCompareStr(ToAnsi(a), ToAnsi(b)); }
bool AnsiSameText(const UString& a, const UString& b) { return AnsiCompareText(a, b) == 0; }

int Pos(const UString& sub, const UString& text) {
    if (sub.empty()) return 0;
    size_t p = text.find(sub);
    // Positions count from 1, leaving 0 for no match: "b" in "abc" is at 2.
    return p == UString::npos ? 0 : static_cast<int>(p) + 1;
}

UString StringOfChar(char16_t c, int count) { return count > 0 ? UString(static_cast<size_t>(count), c) : UString(); }

UString StringReplaceAll(const UString& text, const UString& from, const UString& to) {
    // An empty search text would match at every step without moving forward.
    if (from.empty()) return text;
    UString out;
    size_t start = 0, p;
    while ((p = text.find(from, start)) != UString::npos) {
        out.append(text, start, p - start);
        out += to;
        // The search resumes after the match and does not look into the replacement: "aaa" with
        // "aa" replaced by "a" gives "aa".
        start = p + from.size();
    }
    out.append(text, start, UString::npos);
    return out;
}

// The colon counts as well, so the name in "C:a.txt" is "a.txt".
static bool IsDelimiter(char c) { return c == '\\' || c == '/' || c == ':'; }

static size_t NameStart(std::string_view name) {
    size_t i = name.size();
    while (i > 0 && !IsDelimiter(name[i - 1])) --i;
    return i;
}

std::string ChangeFileExt(std::string_view name, std::string_view ext) {
    size_t start = NameStart(name);
    size_t dot = name.rfind('.');
    // A dot before the name belongs to a directory: "dir.d/file" has no extension to replace, so
    // ext is simply appended. The caller supplies the dot in ext.
    std::string base(dot != std::string_view::npos && dot >= start ? name.substr(0, dot) : name);
    return base + std::string(ext);
}

std::string ExtractFileName(std::string_view name) { return std::string(name.substr(NameStart(name))); }
std::string ExtractFilePath(std::string_view name) { return std::string(name.substr(0, NameStart(name))); }

std::string ExtractFileDir(std::string_view name) {
    size_t start = NameStart(name);
    // Drops the separator after the directory unless it marks a root: "C:\dir\a.txt" gives
    // "C:\dir", but "C:\a.txt" keeps "C:\" and "\a.txt" keeps "\".
    if (start > 0 && (name[start - 1] == '\\' || name[start - 1] == '/') &&
        !(start == 3 && name[1] == ':') && start != 1)
        --start;
    return std::string(name.substr(0, start));
}

std::string ExtractFileExt(std::string_view name) {
    size_t start = NameStart(name);
    size_t dot = name.rfind('.');
    // The dot is part of the result, and only the last one counts: "a.tar.gz" gives ".gz".
    return dot != std::string_view::npos && dot >= start ? std::string(name.substr(dot)) : std::string();
}

std::string IncludeTrailingPathDelimiter(std::string_view name) {
    std::string s(name);
    // An existing slash of either kind is enough; an empty name becomes a single backslash.
    if (s.empty() || (s.back() != '\\' && s.back() != '/')) s += '\\';
    return s;
}

// Removes every trailing separator, even that of a root, so "C:\" becomes "C:".
std::string ExcludeTrailingPathDelimiter(std::string_view name) {
    std::string s(name);
    while (!s.empty() && (s.back() == '\\' || s.back() == '/')) s.pop_back();
    return s;
}

bool FileExists(std::string_view name) { return sys::FileExists(name); }
bool DirectoryExists(std::string_view name) { return sys::DirectoryExists(name); }

}  // namespace plat::rtl
