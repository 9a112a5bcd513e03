#include "compiler/scriptsourcefile.h"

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
    if (res == nullptr || res->Demand() == nullptr) {
        SetResRef(CResRef());
        return -603;
    }
    m_bDemanded = true;
    *data = res->GetKSSDataPtr();
    *size = res->GetKSSSize();
    return 0;
}

void CScriptSourceFile::ReleaseSource() {
    if (m_bDemanded && GetRes() != nullptr) {
        GetRes()->Release();
    }
    m_bDemanded = false;
    SetResRef(CResRef());
}
