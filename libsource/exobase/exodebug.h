// CExoDebug: the rotating log "LOGS:<prefix>Log1..4" with its error file,
// open only on demand; lines written while it is closed are dropped.
#pragma once

#include <cstdint>
#include <memory>

#include "exobase/exostring.h"

class CExoDebugInternal;

class CExoDebug {
public:
    CExoDebug();
    ~CExoDebug();
    CExoDebug(const CExoDebug&) = delete;
    CExoDebug& operator=(const CExoDebug&) = delete;

    // Opens log and error file 1, emptied; nothing when already open.
    // `limit` covers the four log files together.
    void OpenLogFiles(const CExoString& prefix, uint32_t limit);
    // Writes the text as it is (no line end added), rotating when needed.
    void WriteToLogFile(const CExoString& text);
    void FlushLogFile();
    void CloseLogFiles();
    bool IsOpen() const;

    void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void AssertHook(const char* sourceFile, int line, const char* message);
    void FlushHook();

    // Callers format a line here before writing it. User-interface thread only.
    CExoString Message;

private:
    std::unique_ptr<CExoDebugInternal> m_pcExoDebugInternal;
};
