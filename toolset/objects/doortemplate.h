// The door blueprint (UTD, older BTD).
#pragma once
#include <cstdint>

#include "objects/door.h"
#include "objects/template.h"

class CExoLocString;

class TKRDoorTemplate : public TKRTemplate, public TKRDoor {
public:
    static constexpr uint16_t kTypeUt = 2042;
    static constexpr uint16_t kTypeBt = 2041;
    static constexpr const char* kFileTypeUt = "UTD ";
    static constexpr const char* kFileTypeBt = "BTD ";
    static constexpr intptr_t kUserTag = 8;

    TKRDoorTemplate() = default;

    bool Load(const char* resRef, int32_t resourceType) override;
    TKRDoorTemplate* AsDoor() override { return this; }
    // The door's model, shown open when it has no visible model; null without one.
    Gob* BuildModel() override;
    void ReadGFF(CResGFF& gff) override;
    // Reads the blueprint from a given struct: its top-level struct or one embedded in another file.
    void ReadGFF(CResGFF& gff, const CResStruct& structure);
    bool SaveToFile(const char* path) override;
    void SetResourceType(int32_t type) override { ResourceType = type; }

    // The door fields, "PaletteID" and "Comment"; returns 1.
    int WriteGFF(CResGFF& gff, const CResStruct& structure);

    // The name and category of a UTD resource; false, outputs untouched, when it does not open.
    static bool ReadPaletteInfo(const char* resRef, uint8_t& category, CExoLocString& name);
};
