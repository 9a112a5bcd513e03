/*
 * Hands a compiler one script text at a time out of the resource manager. A load first drops the
 * previous hold, then demands the named resource, whose AfterRead publishes pointer and size, and
 * passes both on without copying. The pointer therefore holds only until the next load or release.
 */
#include "compiler/scriptsourcefile.h"

#include "exobase/exoresman.h"

bool CResKSS::AfterRead() {
    if (m_bServiced) {
        return true;
    }
    if (GetData() == nullptr) {
        return false;
    }
    m_pTextData = static_cast<const uint8_t*>(GetData());
    m_nTextSize = GetSize();
    m_bServiced = 1;
    return true;
}

bool CResKSS::BeforeFree() {
    m_bServiced = 0;
    m_nTextSize = 0;
    m_pTextData = nullptr;
    return true;
}

int32_t CScriptSourceFile::LoadSource(const CExoString& name, const uint8_t** data, uint32_t* size) {
    ReleaseSource();
    SetResRef(CResRef(name));
    CResKSS* res = GetRes();
    // Asked before Demand, which loads the text itself and would make a fresh read look like one
    // already in memory.
    const bool inMemory = res != nullptr && (res->m_nFlags & CRes::kFlagLoaded) && res->GetData() != nullptr;
    if (res == nullptr || res->Demand() == nullptr) {
        // An empty file has no data to demand, yet it is a source: an empty text.
        static const uint8_t kEmptyText[1] = {0};
        const bool exists = res != nullptr && res->GetSize() == 0 && g_pExoResMan != nullptr &&
                            g_pExoResMan->Exists(GetResRef(), kResType);
        // Cleared only after Exists has used the name.
        SetResRef(CResRef());
        if (!exists) {
            return -603;
        }
        *data = kEmptyText;
        *size = 0;
        return 0;
    }
    m_bDemanded = true;
    m_bReadHere = !inMemory;
    *data = res->GetKSSDataPtr();
    *size = res->GetKSSSize();
    return 0;
}

void CScriptSourceFile::ReleaseSource() {
    CResKSS* res = GetRes();
    if (m_bDemanded && res != nullptr && res->Release() == 0 && m_bReadHere) {
        res->Dump();
    }
    m_bDemanded = false;
    m_bReadHere = false;
    SetResRef(CResRef());
}
