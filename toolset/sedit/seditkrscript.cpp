/*
 * Splits script text into typed tokens and keeps the keywords that tell ttKeyword from
 * ttIdentifier. The constructor loads the fixed words and AddEngineStructures adds names read from
 * #define lines; both go through AddKeyword, which fills the hash buckets and the found_ slots
 * that IsKeyword searches. GetToken picks a finder from the first one or two characters and hands
 * back its result: the column just past the token, or -1 when the finder meets no end in the text.
 */
#include "sedit/seditkrscript.h"

#include <string>
#include <string_view>

#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"

namespace {

int Length(const std::u16string& text) { return static_cast<int>(text.size()); }

// The spelling counts, since IsKeyword compares exactly: TRUE is a keyword and "true" is not.
const char16_t* const kKeywords[] = {
    u"action", u"break", u"case", u"char", u"const", u"continue", u"default", u"do", u"else",
    u"FALSE", u"float", u"for", u"if", u"int", u"object", u"OBJECT_INVALID", u"OBJECT_SELF",
    u"return", u"string", u"struct", u"switch", u"TRUE", u"vector", u"void", u"while",
};

bool IsBlank(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }

std::u16string Trim(const std::u16string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool StartsWith(const std::u16string& line, const std::u16string& prefix) {
    return line.size() >= prefix.size() && line.compare(0, prefix.size(), prefix) == 0;
}

// A decimal count; 0 when the text is not one, clamped to the int range.
long long ParseCount(const std::u16string& text) {
    if (text.empty()) return 0;
    size_t i = 0;
    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        i = 1;
    }
    // A sign with no digits after it counts as no number.
    if (i >= text.size()) return 0;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (!SEditIsDigit(text[i])) return 0;
        // Once value reaches 10^12 further digits are checked but not added, so it stays below
        // 10^13 and cannot overflow however long the text is.
        if (value < 1000000000000LL) value = value * 10 + (text[i] - u'0');
    }
    return negative ? -value : value;
}

// Two keywords match ignoring case as the bucket search compares them: between two ASCII words by
// ASCII folding (what the ANSI compare gives for them), else through the code page.
bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
    const auto ascii = [](const std::u16string& s) {
        for (char16_t c : s)
            if (c >= 0x80) return false;
        return true;
    };
    if (!ascii(a) || !ascii(b)) return plat::rtl::AnsiCompareText(a, b) == 0;
    const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
    // Folding ASCII never changes the length, so words of different lengths cannot match.
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (upper(a[k]) != upper(b[k])) return false;
    return true;
}

}  // namespace

TSEditSyntaxHighlighterKRScript::TSEditSyntaxHighlighterKRScript() {
    for (const char16_t* word : kKeywords) AddKeyword(word);
}

int TSEditSyntaxHighlighterKRScript::HashWord(const std::u16string& word) const {
    return HashRange(word, 0, static_cast<int>(word.size()));
}

// Each step mixes the running sum with a character and keeps the low 8 bits, so CharacterClass
// gets an index of 0 to 255 for any UTF-16 unit. The result is a bucket number in the same range.
int TSEditSyntaxHighlighterKRScript::HashRange(const std::u16string& text, int start, int end) const {
    uint32_t h = 0;
    for (int i = start; i < end; ++i)
        h += static_cast<uint32_t>(CharacterClass(static_cast<int>((h ^ text[static_cast<size_t>(i)]) & 255)));
    return static_cast<int>(h & 255);
}

void TSEditSyntaxHighlighterKRScript::AddKeyword(const std::u16string& word) {
    const int hash = HashWord(word);
    plat::rtl::TStringList& bucket = MutableBucket(hash);
    bool shadowed = false;
    // Must run before the word is added, or it would match itself. A word equal to an earlier one
    // of its bucket but for case still joins the bucket, yet stays out of found_, so IsKeyword
    // does not report it. A repeated word is likewise stored in found_ once.
    for (int i = 0; i < bucket.Count() && !shadowed; ++i) shadowed = SameIgnoringCase(bucket.Get(i), word);
    bucket.Add(word);
    if (!shadowed && !word.empty()) found_[FoundSlot(word.data(), word.size())].push_back(word);
}

// Reads a count line and then one numbered line per name. "#define ENGINE_NUM_STRUCTURES 2"
// followed by "#define ENGINE_STRUCTURE_0 effect" and "#define ENGINE_STRUCTURE_1 event" adds the
// keywords effect and event. Without a count line nothing is added, and a zero or negative count
// adds nothing either.
void TSEditSyntaxHighlighterKRScript::AddEngineStructures(const plat::rtl::TStrings* lines) {
    if (!lines) return;
    const std::u16string countPrefix = u"#define ENGINE_NUM_STRUCTURES";
    int lineCount = lines->Count(), from = -1;
    long long count = 0;
    for (int i = 0; i < lineCount; ++i) {
        const std::u16string line = lines->Get(i);
        if (StartsWith(line, countPrefix)) {
            count = ParseCount(Trim(line.substr(countPrefix.size())));
            from = i;
            break;
        }
    }
    if (from < 0) return;
    // Every name needs a line of its own after the count line.
    count = std::min<long long>(count, lineCount - from - 1);
    for (long long k = 0; k < count; ++k) {
        const std::string digits = std::to_string(k);
        const std::u16string prefix = u"#define ENGINE_STRUCTURE_" + std::u16string(digits.begin(), digits.end());
        int found = -1;
        // The search goes on from the line of the previous name, so the names must stand in rising
        // order.
        for (int i = from; i < lineCount; ++i) {
            const std::u16string line = lines->Get(i);
            if (StartsWith(line, prefix)) {
                found = i;
                AddKeyword(Trim(line.substr(prefix.size())));
                break;
            }
        }
        // A missing number ends the reading; the names before it remain keywords.
        if (found < 0) return;
        from = found;
    }
}

bool TSEditSyntaxHighlighterKRScript::IsKeyword(const std::u16string& text, int start, int end) const {
    // Clamping lets a caller pass a range that runs off the text; an empty or reversed one, such
    // as an end of -1, is no keyword.
    start = std::max(start, 0);
    end = std::min(end, Length(text));
    if (end <= start) return false;
    // A view into the text, so no string is built for each identifier looked up.
    const std::u16string_view word(text.data() + start, static_cast<size_t>(end - start));
    for (const std::u16string& keyword : found_[FoundSlot(word.data(), word.size())])
        if (keyword == word) return true;
    return false;
}

void TSEditSyntaxHighlighterKRScript::GetToken(const std::u16string& text, int from, int& end, int32_t& type) const {
    // Leaves end and type untouched, so the caller must set them beforehand. In "a = 0x1F;" a call
    // from 1 gives text up to 4, from 4 a number up to 8, and from 8 text with end -1, as no token
    // follows the semicolon.
    if (from < 0 || from >= Length(text)) return;
    // The finders scan the whole text from the token's start, so their
    // results are already columns of the text.
    const char16_t c = text[static_cast<size_t>(from)];
    const char16_t d = from + 1 < Length(text) ? text[static_cast<size_t>(from + 1)] : 0;
    if (IsIdentifierStart(c)) {
        end = FindIdentifierEnd(text, from);
        type = IsKeyword(text, from, end) ? ttKeyword : ttIdentifier;
    } else if (SEditIsDigit(c)) {
        end = FindNumberEnd(text, from);
        type = ttNumber;
    } else if (c == u'"') {
        end = FindStringEnd(text, from);
        type = ttString;
    } else if (c == u'#') {
        end = FindDirectiveEnd(text, from);
        type = ttDirective;
    } else if (c == u'/' && d == u'/') {
        end = FindLineCommentEnd(text, from);
        type = ttLineComment;
    } else if (c == u'/' && d == u'*') {
        // From two characters on, so the "*" of "/*" cannot also close it.
        end = FindBlockCommentEnd(text, from + 2);
        type = ttBlockComment;
    } else {
        end = FindNextTokenStart(text, from);
        type = ttText;
    }
}

// Tests for the same token starts as GetToken, and a new token kind has to be added to both.
// GetToken calls this only where no such token starts, so the result lies beyond from or is -1. A
// lone slash is passed over: in "a/b" the search from 1 returns 2.
int TSEditSyntaxHighlighterKRScript::FindNextTokenStart(const std::u16string& text, int from) const {
    if (text.empty()) return 0;
    for (int i = std::max(from, 0); i < Length(text); ++i) {
        const char16_t c = text[static_cast<size_t>(i)];
        if (IsIdentifierStart(c) || SEditIsDigit(c) || c == u'"' || c == u'#') return i;
        if (c == u'/' && i + 1 < Length(text)) {
            const char16_t d = text[static_cast<size_t>(i + 1)];
            if (d == u'/' || d == u'*') return i;
        }
    }
    return -1;
}

int TSEditSyntaxHighlighterKRScript::FindBlockCommentEnd(const std::u16string& text, int from) const {
    for (int i = std::max(from, 0); i + 1 < Length(text); ++i)
        if (text[static_cast<size_t>(i)] == u'*' && text[static_cast<size_t>(i + 1)] == u'/') return i + 2;
    return -1;
}

// A directive takes the rest of the text, including a comment that follows on it.
int TSEditSyntaxHighlighterKRScript::FindDirectiveEnd(const std::u16string& text, int) const { return Length(text); }

int TSEditSyntaxHighlighterKRScript::FindNumberEnd(const std::u16string& text, int from) const {
    from = std::max(from, 0);
    const int n = Length(text);
    // A leading 0 means hexadecimal after x or X, else octal: "0x1F;" ends at 4 and "0755;" at 4
    // too. Other numbers are left to the base class.
    if (from < n && text[static_cast<size_t>(from)] == u'0') {
        if (from + 1 < n && (text[static_cast<size_t>(from + 1)] == u'x' || text[static_cast<size_t>(from + 1)] == u'X')) {
            int i = from + 2;
            while (i < n) {
                const char16_t c = text[static_cast<size_t>(i)];
                const char16_t lower = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
                if (!SEditIsDigit(c) && !(lower >= u'a' && lower <= u'f')) break;
                ++i;
            }
            return i;
        }
        int i = from + 1;
        while (i < n && text[static_cast<size_t>(i)] >= u'0' && text[static_cast<size_t>(i)] <= u'7') ++i;
        return i;
    }
    return TSEditSyntaxHighlighter::FindNumberEnd(text, from);
}

// The column given must hold the opening quote. A quote right after a backslash does not close the
// string, so "a\"b" with its outer quotes ends at 6; an unclosed string gives -1.
int TSEditSyntaxHighlighterKRScript::FindStringEnd(const std::u16string& text, int from) const {
    if (from < 0 || from >= Length(text) || text[static_cast<size_t>(from)] != u'"') return -1;
    for (int i = from + 1; i < Length(text); ++i)
        if (text[static_cast<size_t>(i)] == u'"' && text[static_cast<size_t>(i - 1)] != u'\\') return i + 1;
    return -1;
}
