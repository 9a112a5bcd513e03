// The compile driver: include stack, feeding text to the lexer, error texts.
#include <cctype>
#include <cstdio>

#include "compiler/scriptcompiler_internal.h"
#include "compiler/scriptresourceservices.h"
#include "exobase/exoresman.h"
#include "plat/sys/random.h"

namespace {

// Only the ASCII letters A to Z change, whatever the locale is, and other bytes pass through.
// CompileFile uses the result as the key in m_filesRead, so "Foo" and "foo" count there as one
// file.
std::string LowerCase(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

}  // namespace

// The default services are created first, so m_services points at something usable before any
// other step runs. The hash seeds are drawn once for each compiler object and stay the same from
// one compile to the next. The seeds and the empty hash slots are in place before ResetForCompile
// builds the keyword table.
CScriptCompilerInternal::CScriptCompilerInternal(CScriptCompiler* owner)
    : m_owner(owner), m_defaultServices(std::make_unique<CScriptCompilerResourceServices>()) {
    m_services = m_defaultServices.get();
    for (uint32_t& seed : m_hashSeeds) {
        seed = static_cast<uint32_t>(plat::sys::CrtRand());
    }
    m_hash.assign(kHashSlotCount, CScriptCompilerHashSlot{});
    ResetForCompile();
}

// Releases the source of every include level, however deep the last compile got. The calls go
// through m_services, so services given to SetServices must live longer than the compiler.
CScriptCompilerInternal::~CScriptCompilerInternal() {
    for (int32_t depth = 0; depth < kIncludeStackSize; ++depth) {
        m_services->ReleaseSource(depth);
    }
}

// Runs in the constructor and again for each outermost file. An included file must not run it,
// because it would throw away the parse stack and the tree of the file that includes it.
void CScriptCompilerInternal::ResetForCompile() {
    m_lastErrorText.clear();
    m_line = 1;
    m_column = 1;
    // The stack is sized only the first time; later compiles reuse the memory.
    if (m_parseStack.empty()) {
        m_parseStack.resize(1024);
    }
    ClearParseStack();
    PushState(0, 0, 0, nullptr);
    ResetStructureTables();
    m_fileNames.clear();
    m_fileNames.reserve(kFileNameTableSize);
    // The remembered index pointed into the name table that was just cleared.
    m_lastFileNameIndex = -1;
    m_filesRead.clear();
    m_nodePool.Rewind();
    ForgetSharedTexts();
    m_globalSection = nullptr;
    m_lastGlobalCell = nullptr;
    m_program = nullptr;
    BuildKeywordTable();
    ClearLabelsAndReferences();
    m_specificationMode = false;
    m_tokenKind = kLexIdle;
    m_tokenLength = 0;
    m_tokenText[0] = '\0';
}

// Writes into the entry of the including file, so it must run while m_includeDepth still counts
// only the files already open, and at least one must be open. With depth 1 it fills entry 0, and
// the new file then takes entry 1.
void CScriptCompilerInternal::SaveIncludeState() {
    CScriptCompilerIncludeFileStackEntry& including = m_includeStack[m_includeDepth - 1];
    including.savedLine = m_line;
    including.savedColumn = m_column;
    including.savedLexState = m_tokenKind;
    including.savedTokenLength = m_tokenLength;
}

// The counterpart of SaveIncludeState, to be called once m_includeDepth is back at the value it
// had during the save. Only then does m_includeDepth - 1 name the same entry.
void CScriptCompilerInternal::RestoreIncludeState() {
    const CScriptCompilerIncludeFileStackEntry& including = m_includeStack[m_includeDepth - 1];
    m_line = including.savedLine;
    m_column = including.savedColumn;
    m_tokenKind = including.savedLexState;
    m_tokenLength = including.savedTokenLength;
}

// Compiles one file and is entered again for each include, with m_includeDepth telling the two
// cases apart. Included files only add to the shared parse state; the back end runs once, after
// the outermost file. A negative result is an error, and on every error path m_includeDepth is
// back at its value on entry.
int32_t CScriptCompilerInternal::CompileFile(const std::string& name) {
    if (m_includeDepth == 0) {
        ResetForCompile();
    }
    if (m_includeDepth >= kIncludeStackSize) {
        return kScriptErrorTooManyFiles;
    }
    if (m_includeDepth > 0) {
        // Only files that are still open are compared. A file included twice in a row is no
        // recursion, while a file that reaches itself through others is found here instead of
        // filling the stack.
        for (int32_t i = 0; i < m_includeDepth; ++i) {
            if (m_includeStack[i].name == name) {
                return kScriptErrorRecursiveInclude;
            }
        }
        SaveIncludeState();
        m_line = 1;
        m_column = 1;
        m_tokenKind = kLexIdle;
        m_tokenLength = 0;
    }

    // Kept in a local because m_includeDepth changes below, and both LoadSource and ReleaseSource
    // need the same level.
    const int32_t depth = m_includeDepth;
    m_includeStack[depth].name = name;
    m_lastFileNameIndex = -1;  // the slot's name changed
    const uint8_t* text = nullptr;
    uint32_t size = 0;
    const int32_t loaded = m_services->LoadSource(depth, name, &text, &size);
    // The depth has not been raised yet, so it is enough to put the including file's position
    // back. No error text is made here; the code goes to the caller.
    if (loaded < 0) {
        m_services->ReleaseSource(depth);
        if (depth > 0) {
            RestoreIncludeState();
        }
        return loaded;
    }

    ++m_includeDepth;
    const int32_t parsed = ParseSourceText(text, size);
    // The depth is not lowered here: ParseSourceText has already done it on each of its failing
    // paths. Lowering it again would drop the including file too.
    if (parsed < 0) {
        m_services->ReleaseSource(depth);
        return parsed;
    }
    // The lexer reads straight from the loaded text, so the source is released only after parsing
    // has ended.
    m_services->ReleaseSource(depth);
    m_filesRead.insert(LowerCase(name));
    --m_includeDepth;
    // This was an include: the including file goes on at its saved line and column, and no code is
    // generated yet.
    if (m_includeDepth > 0) {
        RestoreIncludeState();
        return 0;
    }

    // The outermost file and all its includes are parsed: the program is the handed-up
    // result in the end-of-file guard's entry on top of the stack.
    CScriptParseTreeNode* program = m_parseStackTop >= 0 ? m_parseStack[m_parseStackTop].node2 : nullptr;
    m_program = program;
    // The observer sees the tree before the back end works on it. The pointer is null when the
    // parse stack is empty.
    if (m_programObserver) {
        m_programObserver(program);
    }
    return RunBackEnd(program);
}

// Lowers m_includeDepth itself when it fails, either directly below or through ReportParseError,
// and leaves it alone on success. CompileFile relies on this.
int32_t CScriptCompilerInternal::ParseSourceText(const uint8_t* text, uint32_t size) {
    if (m_identifierCount == 0) {
        // A compiler whose specification was never read, or held nothing, reads it now.
        const bool savedMode = m_specificationMode;
        const int32_t savedLine = m_line;
        const int32_t savedColumn = m_column;
        if (m_identifiers.empty()) {
            m_identifiers.resize(1);
        }
        const int32_t result = CompileIdentifierSpecification();
        // Reading the specification uses the same line, column and token state as the script, so
        // these are put back before the script's own text is read.
        m_specificationMode = savedMode;
        m_line = savedLine;
        m_column = savedColumn;
        m_tokenKind = kLexIdle;
        m_tokenLength = 0;
        if (result < 0) {
            // This return does not pass through ReportParseError, so the level added by
            // CompileFile is taken off here.
            --m_includeDepth;
            return result;
        }
    }
    const int32_t result = RunLexer(text, size);
    if (result < 0) {
        return ReportParseError(result);
    }
    return 0;
}

std::string CScriptCompilerInternal::FetchMessage(int32_t code) {
    // A failed fetch leaves nothing behind: a missing message is empty.
    std::string message;
    // Error codes are negative and message numbers positive, so code -5 asks for message 5.
    // Widening to 64 bits first keeps the negation from overflowing for the lowest 32-bit value.
    message = m_services->FetchMessage(static_cast<uint32_t>(-static_cast<int64_t>(code)));
    return message;
}

// Writes the error once and then unwinds. The result is kScriptErrorAlreadyReported, so when a
// failure in an include travels out through the including files, each of them cleans up its level
// without printing a second text.
int32_t CScriptCompilerInternal::ReportParseError(int32_t code) {
    if (code != kScriptErrorAlreadyReported) {
        const std::string message = FetchMessage(code);
        std::string text;
        if (code == kScriptErrorUndefinedName) {
            text = message + " (" + m_undefinedName + ")";
        } else {
            text = message;
        }
        // The innermost open file is the one at fault; entry 0 serves when none is open.
        const int32_t depth = m_includeDepth > 0 ? m_includeDepth - 1 : 0;
        FormatErrorText(code, m_includeStack[depth].name, m_line, text);
    }
    // Must come after the text is made, since it lowers m_includeDepth and may replace m_line with
    // the including file's line.
    AbortParse();
    return kScriptErrorAlreadyReported;
}

// Frees the trees still on the parse stack, closes one include level and drops the global section,
// identifiers and labels. Pointers are set to null as their trees are freed, so the next outer
// level can run this again without freeing anything twice.
void CScriptCompilerInternal::AbortParse() {
    for (int32_t i = m_parseStackTop; i >= 0; --i) {
        FreeTree(m_parseStack[i].node1);
        FreeTree(m_parseStack[i].node2);
        m_parseStack[i].node1 = nullptr;
        m_parseStack[i].node2 = nullptr;
    }
    ClearParseStack();
    if (m_includeDepth > 0) {
        --m_includeDepth;
    }
    if (m_includeDepth > 0) {
        RestoreIncludeState();
    }
    FreeTree(m_globalSection);
    m_globalSection = nullptr;
    m_lastGlobalCell = nullptr;
    DeleteScriptIdentifiers();
    ClearLabelsAndReferences();
}

int32_t CScriptCompilerInternal::FormatErrorText(int32_t code, const std::string& fileName, int32_t line,
                                                 const std::string& message) {
    if (code == kScriptErrorAlreadyReported) {
        return code;
    }
    // Names and messages are arguments only, never part of the format.
    std::string text;
    char number[16];
    std::snprintf(number, sizeof(number), "%d", static_cast<int>(line));
    if (!fileName.empty() && fileName[0] == '!') {
        text = fileName.substr(1);
    } else {
        text = fileName + ".kss";
    }
    if (line >= 1) {
        text += "(";
        text += number;
        text += ")";
    }
    text += ": ";
    text += message;
    text += "\n";
    m_lastErrorText = text;
    m_services->WriteLog(text);
    m_services->FlushLog();
    return code;
}

// Reports an error about a name without a line number and without unwinding the parse. levelsBack
// picks an including file: with three files open and levelsBack 1, the level is 3 - 1 - 1 = 1, the
// middle file. Values that reach too far back end at the outermost file.
int32_t CScriptCompilerInternal::ReportNamedError(const std::string& name, int32_t code, int32_t levelsBack) {
    const std::string message = FetchMessage(code);
    int32_t level = m_includeDepth - 1 - levelsBack;
    if (level < 0) {
        level = 0;
    }
    FormatErrorText(code, m_includeStack[level].name, 0, message + " (" + name + ")");
    return kScriptErrorAlreadyReported;
}

// Can be called without a resource manager; then only the buffers are freed.
void CScriptCompilerInternal::FinishBatch() {
    // Files written during the batch become resources; the buffers kept for the batch go.
    FreeCodeBuffer();
    m_layoutBuffer.Free();
    if (g_pExoResMan != nullptr) {
        const std::string directory = m_outputAlias + ":";
        g_pExoResMan->RefreshResourceDirectory(CExoString(directory.c_str(), static_cast<int>(directory.size())));
    }
}

// --- CScriptCompiler ---

CScriptCompiler::CScriptCompiler() : m_pInternal(std::make_unique<CScriptCompilerInternal>(this)) {}

// Defined here because deleting m_pInternal needs the complete CScriptCompilerInternal type.
CScriptCompiler::~CScriptCompiler() = default;

namespace {
// The length is passed explicitly, so a NUL byte inside the text does not cut it short.
std::string ToString(const CExoString& text) { return std::string(text.Text(), static_cast<size_t>(text.GetLength())); }
}  // namespace

void CScriptCompiler::SetIdentifierSpecification(const CExoString& name) {
    m_pInternal->SetIdentifierSpecification(ToString(name));
}
void CScriptCompiler::SetOutputAlias(const CExoString& alias) { m_pInternal->m_outputAlias = ToString(alias); }
void CScriptCompiler::SetGenerateDebugInfo(int32_t generate) { m_pInternal->m_generateDebugInfo = generate; }
void CScriptCompiler::SetTextOutput(int32_t textOutput) { m_pInternal->m_textOutput = textOutput; }
void CScriptCompiler::SetCompileConditional(int32_t conditional) {
    m_pInternal->m_compileConditional = conditional;
}
void CScriptCompiler::SetPerFileCleanup(int32_t cleanup) { m_pInternal->m_perFileCleanup = cleanup; }
int32_t CScriptCompiler::CompileFile(const CExoString& name) { return m_pInternal->CompileFile(ToString(name)); }
void CScriptCompiler::FinishBatch() { m_pInternal->FinishBatch(); }
CExoString CScriptCompiler::GetLastErrorText() const {
    const std::string& text = m_pInternal->m_lastErrorText;
    return CExoString(text.c_str(), static_cast<int>(text.size()));
}
// The table goes to the built-in services even while other services are in use, and takes effect
// when those are selected again.
void CScriptCompiler::SetTalkTable(CTlkTable* table) {
    static_cast<CScriptCompilerResourceServices*>(m_pInternal->m_defaultServices.get())->m_pTalkTable = table;
}
// Null switches back to the built-in services. The pointer is only stored, so the caller keeps
// ownership and must keep the object alive.
void CScriptCompiler::SetServices(IScriptCompilerServices* services) {
    m_pInternal->m_services = services != nullptr ? services : m_pInternal->m_defaultServices.get();
}
