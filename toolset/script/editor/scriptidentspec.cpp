#include "editor/scriptidentspec.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

constexpr size_t npos = std::string::npos;
// Deeper include chains are not followed; the reading recurses once per level.
constexpr size_t kMaxIncludeDepth = 256;

const char* const kTypeWords[] = {"void ",   "int ",    "float ",  "string ", "object ",   "vector ",
                                  "event ",  "effect ", "struct ", "location ", "talent ", "itemproperty "};

bool Contains(const std::string& text, const char* part) { return text.find(part) != npos; }
bool BeginsWith(const std::string& text, const char* part) { return text.rfind(part, 0) == 0; }

bool BeginsWithTypeWord(const std::string& text) {
    for (const char* word : kTypeWords)
        if (BeginsWith(text, word)) return true;
    return false;
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trim(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && IsBlankOrControl(text[first])) ++first;
    while (last > first && IsBlankOrControl(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// Every white-space character becomes a blank, in place.
void Prepare(std::string& line) {
    for (char& c : line)
        if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') c = ' ';
}

std::string Before(const std::string& text, const char* part) {
    const size_t at = text.find(part);
    return at == npos ? text : text.substr(0, at);
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// Letters, digits and underscores, 1 to 16 of them: the only include names followed.
bool IsResourceName(const std::string& name) {
    if (name.empty() || name.size() > 16) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// The text from its first blank on, trimmed; empty without a blank.
std::string FromFirstBlank(const std::string& text) {
    const size_t blank = text.find(' ');
    return blank == npos ? std::string() : Trim(text.substr(blank));
}

struct Reader {
    TScriptIdentSpec& set;
    bool scriptMode;
    const TScriptDeclarationSources& sources;
    std::vector<std::string> visited;  // as written, the most recent first
    std::vector<std::string> chain;    // lower case, the most recent first

    int32_t Origin() const { return scriptMode ? 1 : 0; }

    void ParseLines(Lines& lines) {
        Lines copy = lines;
        FunctionPass(copy);
        RemoveBlockComments(lines);
        copy = lines;
        ConstantPass(copy);
        if (scriptMode) {
            copy = lines;
            VariablePass(copy);
        }
    }

    static bool IsFunctionDeclaration(const std::string& t) {
        if (!BeginsWithTypeWord(t)) return false;
        const size_t open = t.find('('), close = t.find(");");
        if (open == npos || close == npos || open > close) return false;
        const size_t equals = t.find('=');
        return equals == npos || (equals > open && equals < close);
    }

    void FunctionPass(Lines& lines) {
        // Backwards, keeping each declaration with the "//" lines directly above it.
        bool inCommentBlock = false;
        for (size_t i = lines.size(); i-- > 0;) {
            Prepare(lines[i]);
            const std::string t = Trim(lines[i]);
            const bool declaration = IsFunctionDeclaration(t);
            if (declaration) {
                inCommentBlock = true;
                if (Contains(t, "//")) lines[i] = Before(t, "//");
            } else if (inCommentBlock && !BeginsWith(t, "//")) {
                inCommentBlock = false;
            }
            if (Contains(Before(t, "//"), "#include")) inCommentBlock = false;
            if (!declaration && !inCommentBlock) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        }
        size_t i = 0;
        while (i < lines.size()) {
            std::string t = Trim(lines[i]);
            std::string description;
            while (Contains(t, "//")) {
                if (!description.empty()) description += '\n';
                description += t;
                if (++i >= lines.size()) return;
                t = Trim(lines[i]);
            }
            ++i;
            set.Descriptions.push_back(description);
            std::string returnType;
            if (BeginsWith(t, "struct ")) {
                t = Trim(t.substr(7));
                const size_t blank = t.find(' ');
                returnType = "struct " + t.substr(0, blank == npos ? t.size() : blank + 1);
            } else {
                const size_t blank = t.find(' ');
                returnType = t.substr(0, blank == npos ? t.size() : blank + 1);
            }
            set.ReturnTypes.push_back(returnType);
            const size_t blank = t.find(' ');
            const std::string d = blank == npos ? std::string() : Trim(t.substr(blank));
            const size_t open = t.find('(');
            const size_t semicolon = t.find(';');
            set.ParameterLists.push_back(open == npos ? std::string() : t.substr(open, semicolon - open));
            set.FunctionNames.push_back(Trim(Before(d, "(")));
            set.FunctionOrigins.push_back(Origin());
        }
    }

    static void RemoveBlockComments(Lines& lines) {
        bool inside = false;
        size_t i = 0;
        while (i < lines.size()) {
            std::string& line = lines[i];
            if (inside) {
                const size_t end = line.find("*/");
                if (end == npos) {
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                line.erase(0, end + 2);
                inside = false;
                continue;
            }
            if (Contains(line, "//")) {
                ++i;
                continue;
            }
            const size_t start = line.find("/*");
            if (start == npos) {
                ++i;
                continue;
            }
            const size_t stray = line.find("*/");
            if (stray < start) {
                // A "*/" without its opening: dropped, and the line looked at again.
                line.erase(stray, 2);
                continue;
            }
            const size_t end = line.find("*/", start + 2);
            if (end != npos) {
                line.erase(start, end + 2 - start);
                continue;
            }
            line.erase(start);
            inside = true;
            ++i;
        }
    }

    void ConstantPass(Lines& lines) {
        Lines kept;
        for (std::string& line : lines) {
            Prepare(line);
            const std::string t = Trim(Before(line, "//"));
            if (Contains(t, "#include")) FollowInclude(t);
            if (t.empty() || !Contains(t, "=") || Contains(t, "(") || Contains(t, ")")) continue;
            if (scriptMode) {
                if (!BeginsWith(t, "const ")) continue;
                const std::string rest = Trim(t.substr(6));
                if (!BeginsWith(rest, "int ") && !BeginsWith(rest, "float ") && !BeginsWith(rest, "string "))
                    continue;
                kept.push_back(t.substr(6));
            } else {
                if (!BeginsWithTypeWord(t)) continue;
                kept.push_back(line);
            }
        }
        for (const std::string& line : kept) {
            const std::string declaration = Trim(Before(line, ";"));
            set.ConstantDeclarations.push_back(declaration);
            std::string n = declaration;
            const size_t structAt = n.find("struct ");
            if (structAt != npos) n = Trim(n.substr(structAt + 7));
            n = Trim(Before(n, "="));
            set.ConstantNames.push_back(FromFirstBlank(n));
            set.ConstantOrigins.push_back(Origin());
        }
    }

    void VariablePass(Lines& lines) {
        Lines kept;
        for (std::string& line : lines) {
            Prepare(line);
            const std::string t = Trim(Before(line, "//"));
            if (Contains(t, "#")) FollowInclude(t);
            if (t.empty() || !BeginsWithTypeWord(t)) continue;
            const size_t open = t.find('('), close = t.find(')'), equals = t.find('=');
            const bool noParentheses = open == npos && close == npos;
            const bool initialisedByCall = equals != npos && open != npos && close != npos && equals < open &&
                                           open < close;
            if (noParentheses || initialisedByCall) kept.push_back(line);
        }
        for (const std::string& line : kept) {
            std::string d = Trim(line);
            if (Contains(d, "=")) d = Trim(Before(d, "="));
            else if (Contains(d, ";")) d = Trim(Before(d, ";"));
            else continue;
            set.VariableDeclarations.push_back(d);
            const size_t structAt = d.find("struct ");
            if (structAt != npos) d = Trim(d.substr(structAt + 7));
            set.VariableNames.push_back(FromFirstBlank(d));
        }
    }

    void FollowInclude(const std::string& line) {
        if (!Contains(line, "#include")) return;
        const size_t open = line.find('"');
        if (open == npos) return;
        const size_t close = line.find('"', open + 1);
        if (close == npos) return;
        const std::string name = line.substr(open + 1, close - open - 1);
        const std::string lower = Lower(name);
        if (std::find(chain.begin(), chain.end(), lower) != chain.end()) {
            if (sources.ReportLoop) sources.ReportLoop(name, chain);
            return;
        }
        for (const std::string& seen : visited)
            if (SameIgnoringCase(seen, name)) return;
        const size_t dot = name.rfind('.');
        const std::string base = dot == npos ? name : name.substr(0, dot);
        if (!IsResourceName(base) || chain.size() >= kMaxIncludeDepth) return;
        Lines included;
        if (sources.ReadScript) sources.ReadScript(base, included);
        chain.insert(chain.begin(), lower);
        visited.insert(visited.begin(), name);
        ParseLines(included);
        chain.erase(chain.begin());
    }
};

}  // namespace

void TScriptIdentSpec::Clear() { *this = TScriptIdentSpec(); }

void TScriptIdentSpec::Append(const TScriptIdentSpec& other) {
    auto add = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    add(FunctionNames, other.FunctionNames);
    add(FunctionOrigins, other.FunctionOrigins);
    add(ReturnTypes, other.ReturnTypes);
    add(ParameterLists, other.ParameterLists);
    add(Descriptions, other.Descriptions);
    add(ConstantNames, other.ConstantNames);
    add(ConstantOrigins, other.ConstantOrigins);
    add(ConstantDeclarations, other.ConstantDeclarations);
    add(VariableNames, other.VariableNames);
    add(VariableDeclarations, other.VariableDeclarations);
}

void ParseScriptIdentifiers(TScriptIdentSpec& set, std::vector<std::string> lines, bool scriptMode,
                            const TScriptDeclarationSources& sources, const std::string& ownName) {
    set.Clear();
    Reader reader{set, scriptMode, sources, {}, {}};
    if (!ownName.empty()) {
        // The script itself counts as read: an include back to it closes a loop.
        reader.visited.push_back(ownName);
        reader.chain.push_back(Lower(ownName));
    }
    reader.ParseLines(lines);
}
