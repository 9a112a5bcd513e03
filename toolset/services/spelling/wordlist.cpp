/*
 * Turns the bytes of a one-word-per-line file into a list of words, and such a list back into file
 * text. Reading is all or nothing: each line passes a length, character and UTF-8 check, and the
 * first bad one rejects the whole input. Writing checks nothing, so words must already satisfy the
 * reader to come back unchanged.
 */
#include "services/spelling/wordlist.h"

namespace spelling {

namespace {

// Length of the UTF-8 sequence starting at `s[i]`, 0 when it is not a valid one.
size_t Utf8Length(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    // The lead byte sets the length and the top bits; C0 and C1 are refused because they could
    // only begin overlong forms. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    size_t length = 0;
    uint32_t code = 0;
    if (c >= 0xC2 && c <= 0xDF) length = 2, code = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) length = 3, code = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) length = 4, code = c & 0x07;
    else return 0;
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past the last plane.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool ValidWord(std::string_view line) {
    if (line.size() > kMaxListedWordBytes) return false;
    for (size_t i = 0; i < line.size();) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c < 0x20 || c == 0x7F || c == ' ') return false;
        const size_t length = Utf8Length(line, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace

std::optional<std::vector<std::string>> ParseWordList(std::string_view bytes) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        // Just one carriage return is dropped; a second one counts as a control character and
        // fails the line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!ValidWord(line)) return std::nullopt;
        if (!line.empty()) words.emplace_back(line);
        // After a last line without a line feed, this passes the size and ends the loop.
        start = end + 1;
    }
    return words;
}

std::string FormatWordList(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += word + "\n";
    return text;
}

}  // namespace spelling
