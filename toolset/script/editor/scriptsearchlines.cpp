/*
 * Collects the rows that contain a text, lower-casing copies of both sides when case does not
 * matter and moving on within a row when a match is only part of a longer word.
 */
#include "editor/scriptsearchlines.h"

namespace {

char16_t LowerChar(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
    // Latin-1 capitals lie 0x20 below their small forms, so 0xC9 becomes 0xE9; 0xD7 is the
    // multiplication sign and has none.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
    return c;
}

std::u16string Lower(std::u16string text) {
    for (char16_t& c : text) c = LowerChar(c);
    return text;
}

bool IsWordCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

}  // namespace

std::vector<int> SearchScriptLines(const std::vector<std::u16string>& lines, const std::u16string& text,
                                   bool wholeWord, bool matchCase) {
    std::vector<int> hits;
    // An empty pattern matches with length 0, so the resume at `after` below would never advance.
    if (text.empty()) return hits;
    const std::u16string pattern = matchCase ? text : Lower(text);
    for (size_t row = 0; row < lines.size(); ++row) {
        const std::u16string subject = matchCase ? lines[row] : Lower(lines[row]);
        size_t at = subject.find(pattern);
        while (at != std::u16string::npos) {
            const size_t after = at + pattern.size();
            const bool startOk = at == 0 || !IsWordCharacter(subject[at - 1]);
            const bool endOk = after >= subject.size() || !IsWordCharacter(subject[after]);
            if (!wholeWord || (startOk && endOk)) {
                hits.push_back(static_cast<int>(row));
                break;
            }
            at = subject.find(pattern, after);
        }
    }
    return hits;
}
