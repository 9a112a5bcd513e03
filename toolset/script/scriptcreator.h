// Appends KRScript source text to a text its caller owns, keeping an indentation level so
// that nested blocks come out indented by one tab per level. The plot generator writes its
// condition and action scripts with it.
#pragma once

#include <cstdint>
#include <string>

class TScriptCreator {
public:
    TScriptCreator() = default;
    virtual ~TScriptCreator() = default;

    // A negative level is stored as 0.
    void SetIndent(int32_t level) { Indent = level < 0 ? 0 : level; }
    int32_t GetIndent() const { return Indent; }

    // The operations below that return a text append to it and return it; given a null
    // text they write nothing, leave the level alone and return null.

    // `count` tabs; none for a count below 1.
    std::string* AddIndent(std::string* text, int32_t count);
    // #include "name", then a line end.
    std::string* AddInclude(std::string* text, const std::string& name);
    // The entry point header and its opening brace at column 0; one level deeper.
    std::string* BeginConditional(std::string* text);
    std::string* BeginMain(std::string* text);
    // One level up (never below 0), then the closing brace at that level.
    std::string* EndBlock(std::string* text);
    // The line at the current level, then a line end.
    void AddLine(std::string& text, const std::string& line);

private:
    int32_t Indent = 0;
};
