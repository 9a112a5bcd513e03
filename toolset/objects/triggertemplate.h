// The trigger blueprint (UTT, older BTT). A trigger has no preview model.
#pragma once
#include <cstdint>

#include "objects/template.h"
#include "objects/trigger.h"

class CExoLocString;

class TKRTriggerTemplate : public TKRTemplate, public TKRTrigger {
public:
    static constexpr uint16_t kTypeUt = 2032;
    static constexpr uint16_t kTypeBt = 2031;
    static constexpr const char* kFileTypeUt = "UTT ";
    static constexpr const char* kFileTypeBt = "BTT ";

    TKRTriggerTemplate() = default;

    bool Load(const char* resRef, int32_t resourceType) override;
    TKRTriggerTemplate* AsTrigger() override { return this; }
    void ReadGFF(CResGFF& gff) override;
    bool SaveToFile(const char* path) override;
    void SetResourceType(int32_t type) override { ResourceType = type; }

    // The "LocalizedName" and category of a UTT resource; false, outputs untouched, when it
    // does not open.
    static bool ReadPaletteInfo(const char* resRef, uint8_t& category, CExoLocString& name);
};
