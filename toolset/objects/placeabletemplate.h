// The placeable blueprint (UTP, older BTP), its inventory as item blueprint resrefs.
#pragma once
#include <cstdint>

#include "objects/placeable.h"
#include "objects/template.h"

class CExoLocString;

class TKRPlaceableTemplate : public TKRTemplate, public TKRPlaceable {
public:
    static constexpr uint16_t kTypeUt = 2044;
    static constexpr uint16_t kTypeBt = 2043;
    static constexpr const char* kFileTypeUt = "UTP ";
    static constexpr const char* kFileTypeBt = "BTP ";
    static constexpr intptr_t kUserTag = 9;

    TKRPlaceableTemplate() : TKRPlaceable(kBlueprintForm) {}

    bool Load(const char* resRef, int32_t resourceType) override;
    TKRPlaceableTemplate* AsPlaceable() override { return this; }
    // The placeable's model with its reflection; null without one.
    Gob* BuildModel() override;
    // Replaces the inventory and random list with the file's.
    void ReadGFF(CResGFF& gff) override;
    // The same from a given struct: the top-level struct or one embedded in another file.
    void ReadGFF(CResGFF& gff, const CResStruct& structure);
    bool SaveToFile(const char* path) override;
    void SetResourceType(int32_t type) override { ResourceType = type; }

    // The placeable fields, the inventory (when it has entries), "PaletteID" and "Comment";
    // returns 1.
    int WriteGFF(CResGFF& gff, const CResStruct& structure);

    static bool ReadPaletteInfo(const char* resRef, uint8_t& category, CExoLocString& name);
};
