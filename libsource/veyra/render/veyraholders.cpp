/*
 * Keeps the owner table and does the demand counting that the typed holders share. Demand takes
 * the resource, lets Accept judge it and enters the holder in the table on its first open; Release
 * undoes these steps one demand at a time, so m_nOpens matches the demands this holder has on its
 * resource. VeyraFindOwner reads the same table to lead from a bare pointer back to a holder.
 */
#include "veyra/render/veyraholders.h"

#include <string>
#include <unordered_map>

namespace {

// Holders of one name and type share their data, so one pointer may have
// several equivalent holders; any of them may take a free of that pointer.
std::unordered_multimap<const void*, VeyraOwnerRecord>& OwnerTable() {
    static std::unordered_multimap<const void*, VeyraOwnerRecord> table;
    return table;
}

}  // namespace

VeyraOwnerRecord VeyraFindOwner(const void* pointer) {
    if (pointer == nullptr) return {};
    const auto& table = OwnerTable();
    const auto found = table.find(pointer);
    return found == table.end() ? VeyraOwnerRecord{} : found->second;
}

int VeyraOwnerCount() { return static_cast<int>(OwnerTable().size()); }

CResRef VeyraHolderName(const char* name) {
    if (name == nullptr) return CResRef();
    return CResRef(std::string(name).substr(0, CResRef::kMaxLength).c_str());
}

bool CVeyraHolder::Demand() {
    CRes* res = GetResource();
    if (res == nullptr || res->Demand() == nullptr) return false;
    // A refused resource gets its demand back at once, so a failed call leaves the count, the flag
    // and the table unchanged.
    if (!Accept()) {
        res->Release();
        return false;
    }
    if (m_nOpens == 0) {
        m_pKey = OwnerKey();
        OwnerTable().emplace(m_pKey, VeyraOwnerRecord{GetTypeId(), this});
    }
    ++m_nOpens;
    m_bDemanded = 1;
    return true;
}

void CVeyraHolder::Release() {
    if (!m_bDemanded) return;
    if (--m_nOpens == 0) {
        // Equivalent holders can share this key, so only the entry naming this holder is erased;
        // erasing by key would drop theirs too.
        auto [first, last] = OwnerTable().equal_range(m_pKey);
        for (; first != last; ++first)
            if (first->second.holder == this) {
                OwnerTable().erase(first);
                break;
            }
        m_pKey = nullptr;
        m_bDemanded = 0;
    }
    GetResource()->Release();
}

void CVeyraHolder::ReleaseAll() {
    while (m_bDemanded) Release();
}

bool CVeyraTexture::GetInfo(int& width, int& height, int& bitsPerPixel) const {
    return Demanded() && m_pRes->GetImageInfo(width, height, bitsPerPixel);
}

bool CVeyraTexture::Accept() const {
    int width = 0, height = 0, bits = 0;
    if (!m_pRes->GetImageInfo(width, height, bits)) return false;
    return (bits == 8 || bits == 24 || bits == 32) && m_pRes->GetPixels() != nullptr;
}

bool CVeyraLayeredTexture::GetInfo(int& width, int& height, uint32_t& thirdWord) const {
    return Demanded() && m_pRes->GetInfo(width, height, thirdWord);
}
