// Test helpers of the script compiler: a workspace of script sources in a temporary
// folder, talk-table texts that name their StrRef, the test identifier specification,
// a compact parse-tree printer and access to the lexer's token output.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <memory>

#include "compiler/scriptcompiler.h"
#include "compiler/scriptcompiler_internal.h"
#include "exobase/exobase.h"

namespace scripttest {

// A small identifier specification of the tests' own invention.
extern const char* const kTestSpecification;

// Serves "<name>.kss" files of a temporary folder as script sources, found by their first
// 16 characters without regard to case; names are never opened as paths. Every StrRef n
// has the message "message n"; error texts written to the log are kept.
class ScriptWorkspace final : public IScriptCompilerServices {
public:
    ScriptWorkspace();
    ~ScriptWorkspace() override;
    ScriptWorkspace(const ScriptWorkspace&) = delete;
    ScriptWorkspace& operator=(const ScriptWorkspace&) = delete;

    const std::string& Folder() const { return m_folder; }
    // Host path of the "out" subfolder, the output alias "OVERRIDE" of compiles. The
    // workspace installs its own base library for the alias unless one is installed.
    std::string OutputFolder() const { return m_folder + "/out"; }
    void Write(const std::string& name, const std::string& text);
    // Reads of the source of that name (lower case) since the workspace was made.
    int32_t ReadCount(const std::string& name) const;
    const std::vector<std::string>& Log() const { return m_log; }

    int32_t LoadSource(int32_t slot, const std::string& name, const uint8_t** data, uint32_t* size) override;
    void ReleaseSource(int32_t slot) override;
    std::string FetchMessage(uint32_t strRef) override;
    void WriteLog(const std::string& text) override { m_log.push_back(text); }
    void FlushLog() override {}

private:
    std::string m_folder;
    std::string m_previousDirectory;
    std::map<int32_t, std::vector<uint8_t>> m_loaded;
    std::map<std::string, int32_t> m_reads;
    std::vector<std::string> m_log;
    std::unique_ptr<CExoBase> m_base;
};

// A compiler wired to a workspace that holds the test specification as "krscript".
struct ScriptTestCompiler {
    explicit ScriptTestCompiler(const char* specification = kTestSpecification);
    ScriptWorkspace workspace;
    CScriptCompiler compiler;
    CScriptCompilerInternal& internal() { return compiler.Internal(); }
    std::string ErrorText() const { return compiler.GetLastErrorText().Text(); }
    // Writes "test.kss" and compiles it.
    int32_t Compile(const std::string& source);
};

// Bytes of a file of the output folder; empty when it is missing.
std::string ReadOutput(const ScriptWorkspace& workspace, const std::string& fileName);

// The tree as text: a node is its kind's short name, then ":" and its text or value when it
// has one, then its children in parentheses ("-" for a missing left child).
std::string PrintTree(const CScriptParseTreeNode* node);

// The tokens the lexer hands on for a text, as "kind:text" separated by spaces, and the
// lexer's result code. The end-of-file token is left out.
std::pair<std::string, int32_t> LexTokens(CScriptCompilerInternal& compiler, const std::string& text);

// The parse tree of a source compiled in the workspace: the program list with the
// global-variable section in front ("globals(...) program..."), captured before clean-up.
// The result is the parse's: 0 once the tree was handed to code generation.
std::pair<std::string, int32_t> ParseToTree(ScriptTestCompiler& test, const std::string& source);

}  // namespace scripttest
