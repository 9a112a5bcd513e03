// The compiler's built-in services: sources from the resource manager, messages from
// the talk table, error texts to the program log.
#include "compiler/scriptresourceservices.h"

#include "exobase/exobase.h"
#include "exobase/exodebug.h"
#include "exobase/tlktable.h"

int32_t CScriptCompilerResourceServices::LoadSource(int32_t slot, const std::string& name,
                                                    const uint8_t** data, uint32_t* size) {
    if (slot < 0 || slot >= kSlotCount) {
        return -603;
    }
    const CExoString text(name.c_str(), static_cast<int>(name.size()));
    return m_sources[slot].LoadSource(text, data, size);
}

void CScriptCompilerResourceServices::ReleaseSource(int32_t slot) {
    if (slot >= 0 && slot < kSlotCount) {
        m_sources[slot].ReleaseSource();
    }
}

std::string CScriptCompilerResourceServices::FetchMessage(uint32_t strRef) {
    if (m_pTalkTable == nullptr) {
        return std::string();
    }
    // A fresh record each time: a failed fetch must not leave an older message behind.
    TlkString_st record;
    if (!m_pTalkTable->Fetch(strRef, record)) {
        return std::string();
    }
    return std::string(record.Text.Text(), static_cast<size_t>(record.Text.GetLength()));
}

void CScriptCompilerResourceServices::WriteLog(const std::string& text) {
    if (g_pExoBase != nullptr && g_pExoBase->Log) {
        g_pExoBase->Log->WriteToLogFile(CExoString(text.c_str(), static_cast<int>(text.size())));
    }
}

void CScriptCompilerResourceServices::FlushLog() {
    if (g_pExoBase != nullptr && g_pExoBase->Log) {
        g_pExoBase->Log->FlushLogFile();
    }
}
