// The script compiler as its callers see it: settings, one compile per call, the last error text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "exobase/exostring.h"

class CScriptCompilerInternal;
class IScriptCompilerServices;
class CTlkTable;

class CScriptCompiler {
public:
    CScriptCompiler();
    ~CScriptCompiler();
    CScriptCompiler(const CScriptCompiler&) = delete;
    CScriptCompiler& operator=(const CScriptCompiler&) = delete;

    // Reads the named identifier specification (engine functions, constants, structure
    // types) into the identifier table; nothing when the name is the current one. A
    // failure shows only in the last error text and the log.
    void SetIdentifierSpecification(const CExoString& name);
    void SetOutputAlias(const CExoString& alias);
    void SetGenerateDebugInfo(int32_t generate);
    void SetTextOutput(int32_t textOutput);
    void SetCompileConditional(int32_t conditional);
    void SetPerFileCleanup(int32_t cleanup);

    // Compiles one script (a resource name without extension) with its includes.
    // 0 on success, else a negative code; -1 means the error text has been set.
    int32_t CompileFile(const CExoString& name);
    void FinishBatch();

    // The text of the last reported error: "name.kss(line): message\n".
    CExoString GetLastErrorText() const;

    // The talk table whose texts are the error messages (StrRef = -code). Not owned.
    void SetTalkTable(CTlkTable* table);

    // Where sources come from, where messages are fetched and where error texts are
    // logged (by default the resource manager, the talk table and the program log).
    // Not owned; null restores the built-in services.
    void SetServices(IScriptCompilerServices* services);

    CScriptCompilerInternal& Internal() { return *m_pInternal; }

private:
    std::unique_ptr<CScriptCompilerInternal> m_pInternal;
};
