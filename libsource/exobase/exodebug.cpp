/*
 * Writes log text to a set of four numbered files, moving to the next when the current one has
 * used its share of the size limit, and keeps an error file open beside them. OpenLogFiles must
 * succeed before text is accepted; bOpen gates writing, flushing and closing. File names go
 * through the LOGS: alias, so opening depends on g_pExoBase and its aliases being in place.
 */
#include "exobase/exodebug.h"

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exofile.h"
#include "plat/sys/file.h"

class CExoDebugInternal {
public:
    static constexpr uint32_t kLogFileCount = 4;

    // Opens log file number `nLogFileNumber`, emptied; false when it cannot be opened.
    bool OpenLogFile() {
        // Prefix "krv" and number 2 give "LOGS:krvLog2"; the text type passed below supplies the
        // extension.
        CExoString name;
        name.Format("LOGS:%sLog%01d", sPrefix.Text(), int(nLogFileNumber));
        pLogFile = std::make_unique<CExoFile>(name, kResTypeTxt, "w");
        if (pLogFile->IsOpened()) return true;
        pLogFile.reset();
        return false;
    }

    void Close() {
        pLogFile.reset();
        pErrorFile.reset();
        bOpen = false;
    }

    bool bOpen = false;
    std::unique_ptr<CExoFile> pLogFile;
    std::unique_ptr<CExoFile> pErrorFile;
    CExoString sPrefix;
    uint32_t nSizeLimit = 250000;
    uint32_t nBytesWritten = 0;
    uint32_t nErrorBytesWritten = 0;
    uint32_t nLogFileNumber = 1;
    uint32_t nErrorFileNumber = 1;
    bool bRotate = true;
};

CExoDebug::CExoDebug() : m_pcExoDebugInternal(std::make_unique<CExoDebugInternal>()) {}

CExoDebug::~CExoDebug() { CloseLogFiles(); }

void CExoDebug::OpenLogFiles(const CExoString& prefix, uint32_t limit) {
    CExoDebugInternal& log = *m_pcExoDebugInternal;
    if (log.bOpen) return;
    log.sPrefix = prefix;
    log.nLogFileNumber = 1;
    log.nErrorFileNumber = 1;
    if (!log.OpenLogFile()) {
        // Usually the LOGS folder is missing: create it and try once more.
        CExoString folder = g_pExoBase ? g_pExoBase->Aliases->ResolveFileName("LOGS:", kResTypeInvalid)
                                       : CExoString();
        if (folder.IsEmpty() || !plat::sys::CreateDirectory(folder.Text())) return;
        if (!log.OpenLogFile()) return;
    }
    CExoString errorName;
    errorName.Format("LOGS:%sError%01d", log.sPrefix.Text(), int(log.nErrorFileNumber));
    log.pErrorFile = std::make_unique<CExoFile>(errorName, kResTypeTxt, "w");
    // Log and error file open together or not at all, so a failure here also drops the log file
    // opened above.
    if (!log.pErrorFile->IsOpened()) {
        log.Close();
        return;
    }
    log.bOpen = true;
    log.nSizeLimit = limit;
    log.nBytesWritten = 0;
}

void CExoDebug::WriteToLogFile(const CExoString& text) {
    CExoDebugInternal& log = *m_pcExoDebugInternal;
    if (!log.bOpen) return;
    log.pLogFile->WriteString(text);
    // The text is written whole before the check, so a file can pass its share by the length of
    // one text. With a limit of 250000, the switch comes once a file holds more than 62500 bytes.
    log.nBytesWritten += uint32_t(text.GetLength());
    // The limit covers the four files together.
    if (!log.bRotate || uint64_t(log.nBytesWritten) * CExoDebugInternal::kLogFileCount <= log.nSizeLimit) return;
    log.pLogFile->Flush();
    log.pLogFile.reset();
    // Counts 1, 2, 3, 4 and back to 1, since 4 % 4 + 1 is 1. Opening in mode "w" empties the
    // oldest file for reuse.
    log.nLogFileNumber = log.nLogFileNumber % CExoDebugInternal::kLogFileCount + 1;
    log.nBytesWritten = 0;
    // If the next file cannot be opened, logging ends: the error file closes too, and later writes
    // are dropped until OpenLogFiles is called again.
    if (!log.OpenLogFile()) log.Close();
}

void CExoDebug::FlushLogFile() {
    if (m_pcExoDebugInternal->bOpen) m_pcExoDebugInternal->pLogFile->Flush();
}

void CExoDebug::CloseLogFiles() {
    if (m_pcExoDebugInternal->bOpen) m_pcExoDebugInternal->Close();
}

bool CExoDebug::IsOpen() const { return m_pcExoDebugInternal->bOpen; }

void CExoDebug::Trace(const char*, ...) {}

void CExoDebug::AssertHook(const char*, int, const char*) {}

void CExoDebug::FlushHook() {}
