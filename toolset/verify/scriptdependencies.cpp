// The script half of the dependency collector: following a script into the scripts it
// includes, queueing the module's own scripts for compilation and compiling the queue.
#include <string>

#include "verify/objectdependencies.h"
#include "services/reshelperini.h"
#include "compiler/scriptcompiler.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/tlktable.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "services/krtoptions.h"
#include "services/resrefrules.h"
#include "services/scriptservices.h"
#include "services/tlkstrings.h"

namespace {

constexpr uint16_t kTypeScript = 2009;
constexpr uint16_t kTypeCompiledScript = 2010;
// The compiler's results for a script without the entry point of the mode it was compiled in.
constexpr int32_t kNoActionEntryPoint = -623;
constexpr int32_t kNoConditionEntryPoint = -5182;
constexpr size_t kMaxIncludeNameLength = 16;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

size_t SkipBlanks(const std::string& line, size_t position) {
    while (position < line.size() && IsBlank(line[position])) ++position;
    return position;
}

// The newline is dropped and a carriage return stays on the line, where IsBlank skips it. A final
// newline adds no empty line: a text of a, an empty line and b gives three lines whether or not b
// ends in a newline.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

// Works depth first: the includes are followed before the script itself is queued and checked. The
// conditional flag matters only for the queue, so AddIncludes passes false for it; include keeps a
// script out of the queue.
void TKRObjectDependencies::AddScript(const CResRef& resRef, bool conditional, bool include) {
    if (resRef.IsEmpty()) return;
    const CExoString name = ResRefToString(resRef);
    if (FindFound(name, kTypeScript) != -1) return;
    // A script met again while its own includes are scanned: checked, not scanned again.
    if (scriptsInProgress.count(name.Text())) {
        CheckResource(name, kTypeScript);
        return;
    }
    // Marked before the includes are read. If a includes b and b includes a, the inner call for a
    // finds the mark and returns; without it the two would call each other without end.
    scriptsInProgress.insert(name.Text());
    const Parent saved = Enter(name, kTypeScript);

    CResHelperKSS source;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    if (source.GetResource(name, &data, &size)) {
        // The source is not terminated: copy by its size, and stop at a NUL as text does.
        std::string text = data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
        // The text is a copy by now, so the resource can go before AddIncludes recurses into
        // further scripts.
        source.Release();
        const size_t nul = text.find('\0');
        if (nul != std::string::npos) text.resize(nul);
        AddIncludes(SplitLines(text));
    }

    // Only a script that exists as source, lies in the work directory and is not queued yet goes
    // in; a name already queued keeps its first flag. The mode travels as 0 or 1 in the object
    // pointer, which is a plain number here and points at nothing.
    if (!include && g_pExoResMan && g_pExoResMan->Exists(CResRef(name), kTypeScript) && compileQueue.IndexOf(plat::rtl::ToUString(name.Text())) == -1 &&
        InWorkDirectory(name, kTypeScript))
        compileQueue.AddObject(plat::rtl::ToUString(name.Text()), reinterpret_cast<void*>(intptr_t(conditional ? 1 : 0)));

    Leave(saved);
    scriptsInProgress.erase(name.Text());
    CheckResource(name, kTypeScript);
}

// Reads line by line and carries one state across lines, whether a block comment is open. An
// include counts only as the first thing on its line, or directly behind the close of a comment
// begun on an earlier line.
void TKRObjectDependencies::AddIncludes(const std::vector<std::string>& lines) {
    static const std::string kInclude = "#include";
    bool inComment = false;
    for (const std::string& line : lines) {
        size_t position = SkipBlanks(line, 0);
        if (inComment) {
            const size_t close = line.find("*/", position);
            if (close == std::string::npos) continue;
            inComment = false;
            position = close + 2;  // blanks after the comment are not skipped again
        }
        if (position >= line.size()) continue;

        if (line.compare(position, kInclude.size(), kInclude) == 0) {
            const size_t open = SkipBlanks(line, position + kInclude.size());
            if (open < line.size() && line[open] == '"') {
                const size_t close = line.find('"', open + 1);
                if (close != std::string::npos) {
                    // With #include "k_inc" open is 9 and close is 15, so the length is 5. An
                    // empty name or one over 16 characters is ignored.
                    const size_t length = close - open - 1;
                    if (length >= 1 && length <= kMaxIncludeNameLength)
                        AddScript(CResRef(CExoString(line.substr(open + 1, length).c_str())), false, true);
                }
            }
        }

        // Block comments on the rest of the line; a "/*" behind a line comment is no comment.
        size_t lineComment = line.find("//", position);
        size_t search = position;
        // Each opening is weighed in turn, and the last one decides how the next line starts: when
        // a line closes one comment and opens a second without closing it, the first sets and
        // clears inComment and the second leaves it set.
        for (;;) {
            const size_t open = line.find("/*", search);
            if (open == std::string::npos) break;
            if (lineComment != std::string::npos && open >= lineComment) break;
            inComment = true;
            // Searched from behind both characters of the opening, so a slash directly after its
            // star is not taken for the close.
            size_t close = line.find("*/", open + 2);
            if (close != std::string::npos) {
                inComment = false;
                int closings = 1;
                for (size_t next = line.find("*/", close + 2); next != std::string::npos; next = line.find("*/", close + 2)) {
                    close = next;
                    ++closings;
                }
                if (closings > 1) lineComment = line.find("//", close + 2);
            }
            search = open + 2;
        }
    }
}

void TKRObjectDependencies::CompileScripts() {
    if (!EnsureLogDir(nullptr)) return;
    CExoString systemFolder;
    if (g_pExoBase && g_pExoBase->Aliases) systemFolder = g_pExoBase->Aliases->GetAliasPath(CExoString("HD0"));
    {
        CScriptCompiler compiler;
        compiler.SetIdentifierSpecification(CExoString("krscript"));
        compiler.SetOutputAlias(CExoString("WORKTEMP"));
        compiler.SetGenerateDebugInfo(KRTOptions && KRTOptions->GenerateDebugInfo ? 1 : 0);
        compiler.SetTalkTable(g_pTlkTable);
        // Restored on every path when the scope ends.
        plat::sys::ScopedCurrentDirectory inSystemFolder(systemFolder.Text());
        compiler.SetPerFileCleanup(0);
        for (int i = 0; i < compileQueue.Count(); ++i) {
            const int32_t conditional = static_cast<int32_t>(reinterpret_cast<intptr_t>(compileQueue.Objects(i)));
            const CExoString name(plat::rtl::ToAnsi(compileQueue.Get(i)).c_str());
            compiler.SetCompileConditional(conditional);
            const int32_t result = compiler.CompileFile(name);
            // The queued mode is only a first try. A script queued with 0 that returns -623 has no
            // action entry point and is compiled again with 1, and -5182 under 1 leads back to 0;
            // other errors are not tried again.
            if ((result == kNoActionEntryPoint && conditional == 0) || (result == kNoConditionEntryPoint && conditional == 1)) {
                compiler.SetCompileConditional(conditional == 0 ? 1 : 0);
                compiler.CompileFile(name);
            }
        }
        compiler.FinishBatch();
        compiler.SetPerFileCleanup(1);
    }
    // Refreshed first, so the checks below see the folder as the batch left it.
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    for (int i = 0; i < compileQueue.Count(); ++i)
        CheckResource(CExoString(plat::rtl::ToAnsi(compileQueue.Get(i)).c_str()), kTypeCompiledScript);
}
