/*
 * Converts text between the ANSI code page and UTF-16, with both directions bounded by the same
 * capacity. Input is first cut at its NUL, then converted, then shortened if the result is too
 * long. Widening can trim the finished result, while narrowing has to rebuild it piece by piece,
 * since byte lengths differ between characters.
 */
#include "services/textconversion.h"

#include <algorithm>

#include "plat/sys/codepage.h"

namespace {

// Without a NUL, find gives npos and the minimum falls back to the full size.
std::string_view UpToNul(std::string_view text) { return text.substr(0, std::min(text.find('\0'), text.size())); }

std::u16string_view UpToNul(std::u16string_view text) {
    return text.substr(0, std::min(text.find(u'\0'), text.size()));
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

plat::rtl::UString NarrowToWide(std::string_view text) {
    plat::rtl::UString wide = plat::sys::AnsiToUtf16(UpToNul(text));
    if (wide.size() > kConvertedTextCapacity) {
        size_t length = kConvertedTextCapacity;
        // With units 11998 and 11999 forming a pair, the cut moves back to 11998; wide[length]
        // exists because the text is longer than the capacity.
        if (IsHighSurrogate(wide[length - 1]) && IsLowSurrogate(wide[length])) --length;
        wide.resize(length);
    }
    return wide;
}

plat::rtl::UString NarrowToWide(const char* text) {
    return text ? NarrowToWide(std::string_view(text)) : plat::rtl::UString();
}

std::string WideToNarrow(std::u16string_view text) {
    text = UpToNul(text);
    // Each character gives at least one byte, so only input this long can overflow.
    if (text.size() <= kConvertedTextCapacity) {
        std::string narrow = plat::sys::Utf16ToAnsi(text);
        if (narrow.size() <= kConvertedTextCapacity) return narrow;
    }
    // Character by character, so a double-byte character is kept whole or left out.
    std::string narrow;
    size_t i = 0;
    while (i < text.size()) {
        size_t next = i + 1;
        if (IsHighSurrogate(text[i]) && next < text.size() && IsLowSurrogate(text[next])) ++next;
        const std::string piece = plat::sys::Utf16ToAnsi(text.substr(i, next - i));
        // Stopping here instead of skipping keeps the result a prefix of the text: at 11998 bytes
        // a two-byte character ends it, even if a one-byte character follows.
        if (narrow.size() + piece.size() > kConvertedTextCapacity) break;
        narrow += piece;
        i = next;
    }
    return narrow;
}

std::string WideToNarrow(const char16_t* text) {
    return text ? WideToNarrow(std::u16string_view(text)) : std::string();
}
