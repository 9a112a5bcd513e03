// The highlighter of KRScript: keywords (the fixed ones and the engine
// structure names of an identifier specification), line and block comments,
// directives, hexadecimal and octal numbers and double-quoted strings.
#pragma once
#include "sedit/seditsyntax.h"

class TSEditSyntaxHighlighterKRScript : public TSEditSyntaxHighlighter {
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
};
