/*
 * Loads text resources afresh and counts their demands. Both helpers point at a resource by name,
 * drop bytes that nobody demands so that Demand reads them again, and drop them once more when the
 * last demand is released. CResHelperINI remembers its own demand in m_bDemanded; CResHelperKSS
 * leaves the pairing to its caller.
 */
#include "services/reshelperini.h"

namespace {

// Drops the bytes of a resource nobody demands, so its next demand reads the file again.
template <class ResClass> void DumpWhenUndemanded(ResClass* res) {
    // Bytes that another holder still demands must stay, so in that case the old content remains
    // in use.
    if (res != nullptr && res->GetDemands() == 0) res->Dump();
}

// Releases one demand and drops the bytes at the last; the remaining count.
int ReleaseAndDump(CRes* res) {
    if (res == nullptr || res->GetDemands() == 0) return 0;
    res->Release();
    if (res->GetDemands() == 0) res->Dump();
    return res->GetDemands();
}

}  // namespace

CResHelperINI::CResHelperINI(const CExoString& name) { Load(name); }

CResHelperINI::~CResHelperINI() {
    if (m_bDemanded) Release();
}

bool CResHelperINI::Load(const CExoString& name) {
    // Has to precede SetResRef, after which GetRes no longer leads to the resource demanded
    // earlier.
    if (m_bDemanded) Release();
    SetResRef(CResRef(name));
    DumpWhenUndemanded(GetRes());
    if (GetRes() == nullptr || GetRes()->Demand() == nullptr) return false;
    m_bDemanded = true;
    return true;
}

int CResHelperINI::Release() {
    // A repeated call releases nothing, so demands of other holders are not given up.
    if (!m_bDemanded) return GetRes() != nullptr ? GetRes()->GetDemands() : 0;
    m_bDemanded = false;
    return ReleaseAndDump(GetRes());
}

bool CResHelperKSS::GetResource(const CExoString& name, const uint8_t** text, uint32_t* size) {
    SetResRef(CResRef(name));
    DumpWhenUndemanded(GetRes());
    // Each success adds a demand that needs its own Release.
    if (GetRes() == nullptr || GetRes()->Demand() == nullptr) return false;
    if (text != nullptr) *text = GetRes()->GetKSSDataPtr();
    if (size != nullptr) *size = GetRes()->GetKSSSize();
    return true;
}

int CResHelperKSS::Release() { return ReleaseAndDump(GetRes()); }

int CResHelperKSS::Refresh(const CExoString& name) {
    SetResRef(CResRef(name));
    DumpWhenUndemanded(GetRes());
    return GetRes() != nullptr ? GetRes()->GetDemands() : 0;
}
