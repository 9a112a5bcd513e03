// The functions, constants and variables a script may use, read from the
// identifier specification or from a script's text by a light line-by-line
// reading (not by the compiler), following "#include" lines.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Entry i of the four function lists belongs to one function, entry i of the
// constant lists to one constant, entry i of the variable lists to one variable.
// Origins: 0 read from the identifier specification, 1 read from a script.
class TScriptIdentSpec {
public:
    std::vector<std::string> FunctionNames;
    std::vector<int32_t> FunctionOrigins;
    std::vector<std::string> ReturnTypes;     // with the trailing blank
    std::vector<std::string> ParameterLists;  // "(" up to just before ";"
    std::vector<std::string> Descriptions;    // the "//" lines above, joined by line feeds
    std::vector<std::string> ConstantNames;
    std::vector<int32_t> ConstantOrigins;
    std::vector<std::string> ConstantDeclarations;
    std::vector<std::string> VariableNames;
    std::vector<std::string> VariableDeclarations;

    void Clear();
    void Append(const TScriptIdentSpec& other);
};

// How the reader reaches the scripts it follows and reports an include loop.
struct TScriptDeclarationSources {
    // The lines of a script by name; false (after its own warning) when it cannot be read.
    std::function<bool(const std::string& name, std::vector<std::string>& lines)> ReadScript;
    // An include that closes a loop: its name and the chain, the most recent first.
    std::function<void(const std::string& name, const std::vector<std::string>& chain)> ReportLoop;
};

// Clears `set` and fills it from `lines`. Specification mode gives origin 0 and
// reads no variables; script mode gives origin 1. Each include is read at most
// once; only names that are valid resource names are followed. `ownName`, the
// script's own name when it has one, counts as read and as the chain's start.
void ParseScriptIdentifiers(TScriptIdentSpec& set, std::vector<std::string> lines, bool scriptMode,
                            const TScriptDeclarationSources& sources, const std::string& ownName = {});
