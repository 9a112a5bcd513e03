/*
 * Converts text between the process-wide ANSI code page, UTF-16 and UTF-8, and folds and compares
 * it without the locale. Single-byte pages work from tables built on first use, while the
 * double-byte pages 932, 936, 949 and 950 go through iconv one character at a time and fold ASCII
 * letters only. Host names pass through UTF-16 in both directions unless they are pure ASCII. The
 * Ansi functions read the page from one atomic at each call, so SetAnsiCodePage has to run before
 * text that depends on it is converted or compared.
 */
#include "plat/sys/codepage.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace plat::sys {

namespace {

constexpr char16_t kUndefined = 0;  // table marker: the byte maps to U+0080 + (byte - 0x80)

// Bytes 0x80..0x9F of 1252; 0xA0..0xFF are Latin-1.
constexpr std::array<char16_t, 32> k1252High = {
    0x20AC, kUndefined, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, kUndefined, 0x017D, kUndefined,
    kUndefined, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, kUndefined, 0x017E, 0x0178};

// Bytes 0x80..0xFF of 1250.
constexpr std::array<char16_t, 128> k1250High = {
    0x20AC, kUndefined, 0x201A, kUndefined, 0x201E, 0x2026, 0x2020, 0x2021,
    kUndefined, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    kUndefined, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    kUndefined, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

// Simple case pairs of Latin-1 and Latin Extended-A, enough for 1252 and 1250.
char16_t UpperOf(char16_t u) {
    if (u >= 'a' && u <= 'z') return static_cast<char16_t>(u - 0x20);
    // U+00F7 is the division sign sitting among the lower-case letters. U+00DF lies below the
    // range and so stays as it is.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char16_t>(u - 0x20);
    // The one Latin-1 letter whose capital lies outside Latin-1.
    if (u == 0xFF) return 0x0178;
    // In these ranges the capital is the even code of each pair: U+0105 becomes U+0104.
    if ((u >= 0x0100 && u <= 0x012F) || (u >= 0x0132 && u <= 0x0137) || (u >= 0x014A && u <= 0x0177))
        return static_cast<char16_t>(u & ~1u);
    // Here the pairs are shifted by one and the capital is odd: U+013A becomes U+0139, while
    // U+0139 stays.
    if ((u >= 0x0139 && u <= 0x0148) || (u >= 0x0179 && u <= 0x017E))
        return (u & 1u) ? u : static_cast<char16_t>(u - 1);
    return u;
}

// Mirror of UpperOf with the same ranges. U+00D7, the multiplication sign, is left out just as
// U+00F7 is there, and the two parities swap: U+0104 becomes U+0105 and U+0139 becomes U+013A.
char16_t LowerOf(char16_t u) {
    if (u >= 'A' && u <= 'Z') return static_cast<char16_t>(u + 0x20);
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char16_t>(u + 0x20);
    if (u == 0x0178) return 0xFF;
    if ((u >= 0x0100 && u <= 0x012F) || (u >= 0x0132 && u <= 0x0137) || (u >= 0x014A && u <= 0x0177))
        return static_cast<char16_t>(u | 1u);
    if ((u >= 0x0139 && u <= 0x0148) || (u >= 0x0179 && u <= 0x017E))
        return (u & 1u) ? static_cast<char16_t>(u + 1) : u;
    return u;
}

// Byte <-> UTF-16 and case tables of one single-byte page.
struct SingleBytePage {
    std::array<char16_t, 256> toUnicode{};
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};

    // `high` lists bytes 0x80 onwards; the bytes after it map to the same code point.
    template <size_t N>
    explicit SingleBytePage(const std::array<char16_t, N>& high) {
        // Starts from identity, which already is ASCII and Latin-1. The 32 entries of 1252 then
        // replace 0x80..0x9F only, the 128 of 1250 the whole upper half.
        for (int b = 0; b < 256; ++b) toUnicode[b] = static_cast<char16_t>(b);
        constexpr int first = 0x80;
        for (size_t i = 0; i < N; ++i) {
            const char16_t u = high[i];
            // An undefined byte gets the code point of its own value, 0x81 becoming U+0081, so
            // FromUnicode can find the same byte again.
            toUnicode[first + i] = u == kUndefined ? static_cast<char16_t>(first + i) : u;
        }
        for (int b = 0; b < 256; ++b) {
            upper[b] = lower[b] = static_cast<unsigned char>(b);
            const char16_t up = UpperOf(toUnicode[b]);
            const char16_t low = LowerOf(toUnicode[b]);
            // Looks for the byte that holds the other case on this page. When the page has none,
            // the byte keeps its own value, so folding never leaves the page or changes a string's
            // length.
            for (int c = 0; c < 256; ++c) {
                if (up != toUnicode[b] && toUnicode[c] == up) upper[b] = static_cast<unsigned char>(c);
                if (low != toUnicode[b] && toUnicode[c] == low) lower[b] = static_cast<unsigned char>(c);
            }
        }
    }

    // Gives the byte for a code point, or -1 when the page lacks it. Parameter `u` is 32 bits
    // wide, so a character beyond U+FFFF is compared whole and cannot match a table entry by its
    // low half.
    int FromUnicode(char32_t u) const {
        if (u < 0x80) return static_cast<int>(u);
        for (int b = 0x80; b < 256; ++b) {
            if (toUnicode[b] == u) return b;
        }
        return -1;
    }
};

// Built on first use and then shared; C++ makes the initialisation of a local static run once even
// when threads race for it.
const SingleBytePage& Page1252() {
    static const SingleBytePage page(k1252High);
    return page;
}

const SingleBytePage& Page1250() {
    static const SingleBytePage page(k1250High);
    return page;
}

// Holds one of the six supported pages, since SetAnsiCodePage maps every other number to 1252.
// IconvName therefore has a name for each page that is not single-byte.
std::atomic<int> gCodePage{1252};

bool IsDoubleBytePage(int cp) { return cp == 932 || cp == 936 || cp == 949 || cp == 950; }

const char* IconvName(int cp) {
    switch (cp) {
        case 932: return "CP932";
        case 936: return "CP936";
        case 949: return "CP949";
        case 950: return "CP950";
        default: return nullptr;
    }
}

// Converts `in` with iconv between the page and UCS-4; false on any failure
// (invalid, incomplete or unmappable), so callers go one character at a time.
bool IconvOnce(const char* to, const char* from, const char* in, size_t inSize, char* out, size_t& outSize) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = inSize;
    char* outPtr = out;
    size_t outLeft = outSize;
    const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Success needs all input consumed and the closing call with null input to work as well; that
    // call writes out whatever is needed to return to the initial shift state.
    const bool ok = r != static_cast<size_t>(-1) && inLeft == 0 &&
                    iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    outSize = outSize - outLeft;
    return ok;
}

char32_t DecodeUcs4(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return (char32_t(b[0]) << 24) | (char32_t(b[1]) << 16) | (char32_t(b[2]) << 8) | char32_t(b[3]);
}

// Splits a code point above U+FFFF into a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving
// 0xD800 + 0x3D and 0xDC00 + 0x200, that is D83D DE00.
void AppendUtf16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

// Multi-byte text decoded one character at a time: a byte that starts no valid
// character becomes '?'.
std::u16string DoubleByteToUtf16(std::string_view text, int cp) {
    std::u16string out;
    const char* name = IconvName(cp);
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char16_t>(c);
            ++i;
            continue;
        }
        bool done = false;
        // One byte is tried before two, so a single-byte character such as 0xB1 on page 932 does
        // not swallow its neighbour. For 0x82 0xA0 the first try fails as incomplete and the
        // second yields U+3042.
        for (size_t len = 1; len <= 2 && i + len <= text.size() && !done; ++len) {
            char buffer[16];
            size_t outSize = sizeof buffer;
            // Exactly four bytes means exactly one code point.
            if (IconvOnce("UCS-4BE", name, text.data() + i, len, buffer, outSize) && outSize == 4) {
                AppendUtf16(out, DecodeUcs4(buffer));
                i += len;
                done = true;
            }
        }
        if (!done) {
            out += u'?';
            // Skips only the bad byte, so the one after it gets its own chance to start a
            // character.
            ++i;
        }
    }
    return out;
}

// Next code point of UTF-16 text; lone surrogates come back as themselves.
char32_t NextCodePoint(std::u16string_view text, size_t& i) {
    const char16_t c = text[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
        const char16_t low = text[i++];
        return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
    }
    return c;
}

// Picks the length by range, with six payload bits in each following byte: U+20AC becomes E2 82
// AC. It does not check for surrogates, so Utf16ToUtf8 replaces them before calling.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Strict UTF-8 decoding; an invalid byte comes back as U+FFFD and is skipped.
char32_t NextUtf8(std::string_view text, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + len > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Smallest code point that needs each length, indexed by the length. It rejects overlong
    // forms: C0 80 decodes to 0, below the 0x80 required of two bytes.
    static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
}

// Null means a double-byte page, for which callers must use iconv or ASCII folding instead.
const SingleBytePage* SinglePage(int cp) {
    if (cp == 1250) return &Page1250();
    if (IsDoubleBytePage(cp)) return nullptr;
    return &Page1252();
}

unsigned char AsciiUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 0x20 : c; }
unsigned char AsciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 0x20 : c; }

bool IsLeadByte(int cp, unsigned char c) {
    // Page 932 has single-byte characters in 0xA1..0xDF. Taking them for lead bytes would make
    // FoldDoubleByte skip the letter that follows.
    if (cp == 932) return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    return c >= 0x81 && c <= 0xFE;
}

// ASCII folding on a double-byte page; trail bytes (which may look like ASCII
// letters) are left alone so characters are not corrupted.
std::string FoldDoubleByte(std::string_view text, int cp, bool upper) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (IsLeadByte(cp, c)) {
            // Steps over the trail byte too. On page 932 the pair 0x83 0x61 stays whole although
            // 0x61 alone is 'a'. A lead byte at the very end simply ends the loop.
            ++i;
            continue;
        }
        out[i] = static_cast<char>(upper ? AsciiUpper(c) : AsciiLower(c));
    }
    return out;
}

// Compares as unsigned, so bytes from 0x80 up sort after ASCII whatever the sign of char. When one
// string begins the other, the shorter comes first.
int ByteCompare(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Folding to upper case also decides where punctuation goes: 'a' counts as 0x41 and sorts before
// '_' (0x5F), which folding to lower case would reverse.
int FoldedCompare(std::string_view a, std::string_view b) { return ByteCompare(AnsiUpperCase(a), AnsiUpperCase(b)); }

}  // namespace

void SetAnsiCodePage(int codePage) {
    if (const char* forced = std::getenv("KRTOOLSET_CODEPAGE"); forced && *forced) {
        char* end = nullptr;
        const long value = std::strtol(forced, &end, 10);
        // The whole variable has to be a number: "950x" is ignored and the argument stands. A
        // number that parses but names no supported page still replaces the argument, and ends as
        // 1252 below.
        if (*end == '\0' && value > 0 && value < 65536) codePage = static_cast<int>(value);
    }
    switch (codePage) {
        case 1250:
        case 932:
        case 936:
        case 949:
        case 950: gCodePage.store(codePage); break;
        default: gCodePage.store(1252); break;
    }
}

int AnsiCodePage() { return gCodePage.load(); }

int CodePageForLanguage(int tlkLanguage) {
    switch (tlkLanguage) {
        case 5: return 1250;
        case 128: return 949;
        case 129: return 950;
        case 130: return 936;
        case 131: return 932;
        default: return 1252;
    }
}

std::u16string AnsiToUtf16(std::string_view text) {
    // Read once, so that a change of page on another thread cannot mix two pages in one result.
    const int cp = AnsiCodePage();
    if (IsDoubleBytePage(cp)) return DoubleByteToUtf16(text, cp);
    // Not null here, as the double-byte pages have returned above.
    const SingleBytePage& page = *SinglePage(cp);
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) out += page.toUnicode[static_cast<unsigned char>(c)];
    return out;
}

std::string Utf16ToAnsi(std::u16string_view text, char def) {
    const int cp = AnsiCodePage();
    const SingleBytePage* page = SinglePage(cp);
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // Reads a surrogate pair as one character, so one the page cannot hold leaves a single
        // `def`, not two.
        const char32_t c = NextCodePoint(text, i);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (page) {
            const int b = page->FromUnicode(c);
            out += b < 0 ? def : static_cast<char>(b);
        } else {
            // Big-endian by hand, to match the "UCS-4BE" given to iconv on any host.
            const char ucs4[4] = {static_cast<char>(c >> 24), static_cast<char>((c >> 16) & 0xFF),
                                  static_cast<char>((c >> 8) & 0xFF), static_cast<char>(c & 0xFF)};
            char buffer[8];
            size_t outSize = sizeof buffer;
            if (IconvOnce(IconvName(cp), "UCS-4BE", ucs4, 4, buffer, outSize) && outSize > 0) {
                out.append(buffer, outSize);
            } else {
                out += def;
            }
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char32_t c = NextCodePoint(text, i);
        AppendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? char32_t{0xFFFD} : c);  // lone surrogate
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) AppendUtf16(out, NextUtf8(text, i));
    return out;
}

namespace {

// Every page maps the bytes below 0x80 to ASCII, and UTF-8 keeps them as they are: most names
// are spelled in them alone, and need no round trip through UTF-16.
bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

// The result depends on the current page: byte 0x8A is U+0160 on 1252, which becomes C5 A0 in
// UTF-8.
std::string AnsiToHost(std::string_view text) {
    if (IsAscii(text)) return std::string(text);
    return Utf16ToUtf8(AnsiToUtf16(text));
}

// Can lose information: characters missing from the page turn into '?', and such a name does not
// convert back to the host name it came from.
std::string HostToAnsi(std::string_view hostText) {
    if (IsAscii(hostText)) return std::string(hostText);
    return Utf16ToAnsi(Utf8ToUtf16(hostText));
}

// On a double-byte page it folds ASCII only, and as it sees one byte it cannot tell a trail byte
// from a letter; whole strings belong in AnsiUpperCase.
unsigned char AnsiUpperChar(unsigned char c) {
    const SingleBytePage* page = SinglePage(AnsiCodePage());
    return page ? page->upper[c] : AsciiUpper(c);
}

// The result is as long as the input on every page, which AnsiCompareStr and AnsiSameText rely on.
std::string AnsiUpperCase(std::string_view text) {
    const int cp = AnsiCodePage();
    if (IsDoubleBytePage(cp)) return FoldDoubleByte(text, cp, true);
    const SingleBytePage* page = SinglePage(cp);
    std::string out(text);
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        c = static_cast<char>(page ? page->upper[b] : AsciiUpper(b));
    }
    return out;
}

std::string AnsiLowerCase(std::string_view text) {
    const int cp = AnsiCodePage();
    if (IsDoubleBytePage(cp)) return FoldDoubleByte(text, cp, false);
    const SingleBytePage* page = SinglePage(cp);
    std::string out(text);
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        c = static_cast<char>(page ? page->lower[b] : AsciiLower(b));
    }
    return out;
}

// Changes 'a' to 'z' byte by byte whatever the page, so unlike AnsiUpperCase it also changes trail
// bytes that look like letters.
std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(AsciiUpper(static_cast<unsigned char>(c)));
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
    return out;
}

int AnsiCompareText(std::string_view a, std::string_view b) { return FoldedCompare(a, b); }

int AnsiCompareStr(std::string_view a, std::string_view b) {
    // Past this line both strings have the same length, because folding keeps it, so the loop
    // below may index `b` by the size of `a`.
    if (const int folded = FoldedCompare(a, b); folded != 0) return folded;
    // Equal but for case: at the first difference the lower-case letter wins.
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        // A byte that upper-casing changes is a lower-case letter. For "ab" and "aB" the second
        // byte decides and the result is -1.
        const bool xLower = AnsiUpperChar(x) != x;
        const bool yLower = AnsiUpperChar(y) != y;
        if (xLower != yLower) return xLower ? -1 : 1;
        return x < y ? -1 : 1;
    }
    return 0;
}

// Different lengths can never fold to equal strings, so the size test spares two folded copies.
bool AnsiSameText(std::string_view a, std::string_view b) { return a.size() == b.size() && FoldedCompare(a, b) == 0; }

// Folds while comparing, without copies and without the code page; bytes from 0x80 up count by
// their value. Accented letters that differ in case are thus equal to AnsiCompareText on page 1252
// but not here.
int CompareText(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = AsciiUpper(static_cast<unsigned char>(a[i]));
        const unsigned char y = AsciiUpper(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

}  // namespace plat::sys
