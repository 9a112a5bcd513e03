// The sound blueprint (UTS, older BTS) with its marker preview.
#pragma once
#include <cstdint>

#include "objects/sound.h"
#include "objects/template.h"

class CExoLocString;

class TKRSoundTemplate : public TKRTemplate, public TKRSound {
public:
    static constexpr uint16_t kTypeUt = 2035;
    static constexpr uint16_t kTypeBt = 2034;
    static constexpr const char* kFileTypeUt = "UTS ";
    static constexpr const char* kFileTypeBt = "BTS ";

    TKRSoundTemplate() = default;

    bool Load(const char* resRef, int32_t resourceType) override;
    TKRSoundTemplate* AsSound() override { return this; }
    // The marker of the sound's kind, unturned, holding the blueprint as its user data.
    Gob* BuildModel() override;
    void ReadGFF(CResGFF& gff) override;
    // The sound fields, "PaletteID" and "Comment" (the priority is derived on the way).
    bool SaveToFile(const char* path) override;
    void SetResourceType(int32_t type) override { ResourceType = type; }

    // The "LocName" and category of a UTS resource; false, outputs untouched, when it does not open.
    static bool ReadPaletteInfo(const char* resRef, uint8_t& category, CExoLocString& name);
};
