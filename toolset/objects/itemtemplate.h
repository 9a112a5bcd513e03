// The item blueprint (UTI, older BTI) and the random item generator blueprint
// (UTG, older BTG).
#pragma once
#include <cstdint>

#include "objects/item.h"
#include "objects/itemgenerator.h"
#include "objects/template.h"

class CExoLocString;

class TKRItemTemplate : public TKRTemplate, public TKRItem {
public:
    static constexpr uint16_t kTypeUt = 2025;
    static constexpr uint16_t kTypeBt = 2024;
    static constexpr const char* kFileTypeUt = "UTI ";
    static constexpr const char* kFileTypeBt = "BTI ";

    TKRItemTemplate() = default;

    bool Load(const char* resRef, int32_t resourceType) override;
    TKRItemTemplate* AsItem() override { return this; }
    // The preview: the base item's models by model type, turned as the item lies on the
    // ground; null without a base item row or a model.
    Gob* BuildModel() override;
    void ReadGFF(CResGFF& gff) override;
    // Reads the blueprint from a given struct: its top-level struct or one embedded in another file.
    void ReadGFF(CResGFF& gff, const CResStruct& structure);
    bool SaveToFile(const char* path) override;
    void SetResourceType(int32_t type) override { ResourceType = type; }

    // The item fields, the inventory (when it has entries), "PaletteID" and "Comment".
    int WriteGFF(CResGFF& gff, const CResStruct& structure);
    // Appends a copy of the record.
    void AddProperty(const KRItemPropertyDef& property) { AppendProperty(property); }

    // The name and category of a UTI resource; false, outputs untouched, when it does not open.
    static bool ReadPaletteInfo(const char* resRef, uint8_t& category, CExoLocString& name);
};

class TKRItemGeneratorTemplate : public TKRTemplate, public TKRItemGenerator {
public:
    static constexpr uint16_t kTypeUt = 2055;
    static constexpr uint16_t kTypeBt = 2054;
    static constexpr const char* kFileTypeUt = "UTG ";
    static constexpr const char* kFileTypeBt = "BTG ";

    TKRItemGeneratorTemplate() = default;

    bool Load(const char* resRef, int32_t resourceType) override;
    TKRItemGeneratorTemplate* AsItemGenerator() override { return this; }
    void ReadGFF(CResGFF& gff) override;
    // The generator fields and "Comment"; a generator has no category.
    bool SaveToFile(const char* path) override;
    void SetResourceType(int32_t type) override { ResourceType = type; }
};
