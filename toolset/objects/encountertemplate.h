// The encounter blueprint (UTE, older BTE). An encounter has no preview model.
#pragma once
#include <cstdint>

#include "objects/encounter.h"
#include "objects/template.h"

class CExoLocString;

class TKREncounterTemplate : public TKRTemplate, public TKREncounter {
public:
    static constexpr uint16_t kTypeUt = 2040;
    static constexpr uint16_t kTypeBt = 2039;
    static constexpr const char* kFileTypeUt = "UTE ";
    static constexpr const char* kFileTypeBt = "BTE ";

    TKREncounterTemplate() = default;

    bool Load(const char* resRef, int32_t resourceType) override;
    TKREncounterTemplate* AsEncounter() override { return this; }
    void ReadGFF(CResGFF& gff) override;
    bool SaveToFile(const char* path) override;
    void SetResourceType(int32_t type) override { ResourceType = type; }

    // The "LocalizedName" and category of a UTE resource; false, outputs untouched, when it
    // does not open.
    static bool ReadPaletteInfo(const char* resRef, uint8_t& category, CExoLocString& name);
};
