/*
 * Builds script source by appending to the caller's text, where the Begin methods raise Indent and
 * EndBlock lowers it, so each opened block needs one EndBlock for later lines to land at the right
 * depth.
 */
#include "scriptcreator.h"

std::string* TScriptCreator::AddIndent(std::string* text, int32_t count) {
    if (text != nullptr && count > 0) text->append(static_cast<size_t>(count), '\t');
    return text;
}

std::string* TScriptCreator::AddInclude(std::string* text, const std::string& name) {
    if (text != nullptr) *text += "#include \"" + name + "\"\n";
    return text;
}

std::string* TScriptCreator::BeginConditional(std::string* text) {
    if (text == nullptr) return nullptr;
    *text += "int StartingConditional()\n{\n";
    ++Indent;
    return text;
}

std::string* TScriptCreator::BeginMain(std::string* text) {
    if (text == nullptr) return nullptr;
    *text += "void main()\n{\n";
    ++Indent;
    return text;
}

std::string* TScriptCreator::EndBlock(std::string* text) {
    if (text == nullptr) return nullptr;
    // The level drops first so that the brace lines up with its header, at column 0 for level 1.
    if (Indent > 0) --Indent;
    AddIndent(text, Indent);
    *text += "}\n";
    return text;
}

void TScriptCreator::AddLine(std::string& text, const std::string& line) {
    AddIndent(&text, Indent);
    text += line;
    text += '\n';
}
