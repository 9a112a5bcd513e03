// The highlighter of KRScript: keywords (the fixed ones and the engine
// structure names of an identifier specification), line and block comments,
// directives, hexadecimal and octal numbers and double-quoted strings.
#pragma once
#include <string>
#include <vector>

#include "sedit/seditsyntax.h"

class TSEditSyntaxHighlighterKRScript final : public TSEditSyntaxHighlighter {
public:
    TSEditSyntaxHighlighterKRScript();

    void AddKeyword(const std::u16string& word);
    int HashWord(const std::u16string& word) const;
    // HashWord of the characters start to end - 1.
    int HashRange(const std::u16string& text, int start, int end) const;
    // Adds the names of "#define ENGINE_STRUCTURE_<k>" lines, as many as the
    // "#define ENGINE_NUM_STRUCTURES" line counts (at most one per line that follows).
    void AddEngineStructures(const plat::rtl::TStrings* lines);

    bool IsKeyword(const std::u16string& text, int start, int end) const override;
    void GetToken(const std::u16string& text, int from, int& end, int32_t& type) const override;
    int FindNextTokenStart(const std::u16string& text, int from) const override;
    int FindBlockCommentEnd(const std::u16string& text, int from) const override;
    int FindDirectiveEnd(const std::u16string& text, int from) const override;
    int FindNumberEnd(const std::u16string& text, int from) const override;
    int FindStringEnd(const std::u16string& text, int from) const override;

private:
    // The keywords that IsKeyword answers true for: each one filed with no keyword before it in
    // its bucket that matches it ignoring case. The bucket search of a word finds the first
    // keyword matching it ignoring case and then wants it exactly, so a word is a keyword exactly
    // when it equals one of these; the test then needs no case folding. Filed by length and end
    // characters, which take no chain of lookups to combine as the bucket hash does.
    static size_t FoundSlot(const char16_t* word, size_t length) {
        return (length * 37 + word[0] * 5u + word[length - 1]) & 255;
    }
    std::vector<std::u16string> found_[256];
};
