// The store blueprint (UTM, older BTM), its pages as item blueprint resrefs.
#pragma once
#include <cstdint>

#include "objects/store.h"
#include "objects/template.h"

class CExoLocString;

class TKRStoreTemplate : public TKRTemplate, public TKRStore {
public:
    static constexpr uint16_t kTypeUt = 2051;
    static constexpr uint16_t kTypeBt = 2050;
    static constexpr const char* kFileTypeUt = "UTM ";
    static constexpr const char* kFileTypeBt = "BTM ";
    static constexpr intptr_t kUserTag = 12;

    TKRStoreTemplate() : TKRStore(TKRContainer::kBlueprintForm) {}

    bool Load(const char* resRef, int32_t resourceType) override;
    TKRStoreTemplate* AsStore() override { return this; }
    // The store marker.
    Gob* BuildModel() override;
    // The store fields, then its pages (replacing those held); the category is the byte "ID".
    void ReadGFF(CResGFF& gff) override;
    // The store fields, the five pages, "ID" and "Comment".
    bool SaveToFile(const char* path) override;
    void SetResourceType(int32_t type) override { ResourceType = type; }

    static bool ReadPaletteInfo(const char* resRef, uint8_t& category, CExoLocString& name);
};
