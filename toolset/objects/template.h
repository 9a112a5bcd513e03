// The base of every blueprint: the stored description placed objects are made
// from, loaded by resref in its current (UT) or older (BT) form, written as a
// file, and cast to its own kind.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"

class CResGFF;
struct Gob;
class CExoLocString;
class TKRCreatureTemplate;
class TKRDoorTemplate;
class TKRItemTemplate;
class TKREncounterTemplate;
class TKRPlaceableTemplate;
class TKRSoundTemplate;
class TKRTriggerTemplate;
class TKRWaypointTemplate;
class TKRStoreTemplate;
class TKRItemGeneratorTemplate;

// The palette category of a blueprint that has none.
inline constexpr uint8_t kNoPaletteCategory = 255;

class TKRTemplate {
public:
    TKRTemplate() = default;
    virtual ~TKRTemplate();
    TKRTemplate(const TKRTemplate&) = delete;
    TKRTemplate& operator=(const TKRTemplate&) = delete;

    // Reads the blueprint of that resref; -1 takes whichever form exists, UT first. True when
    // a GFF was read. The resref is recorded whatever the result.
    virtual bool Load(const char* resRef, int32_t resourceType) = 0;
    virtual TKRCreatureTemplate* AsCreature() { return nullptr; }
    virtual TKRDoorTemplate* AsDoor() { return nullptr; }
    virtual TKRItemTemplate* AsItem() { return nullptr; }
    virtual TKREncounterTemplate* AsEncounter() { return nullptr; }
    virtual TKRPlaceableTemplate* AsPlaceable() { return nullptr; }
    virtual TKRSoundTemplate* AsSound() { return nullptr; }
    virtual TKRTriggerTemplate* AsTrigger() { return nullptr; }
    virtual TKRWaypointTemplate* AsWaypoint() { return nullptr; }
    virtual TKRStoreTemplate* AsStore() { return nullptr; }
    virtual TKRItemGeneratorTemplate* AsItemGenerator() { return nullptr; }
    // A new scene object showing the blueprint, owned by the caller; null by default.
    virtual Gob* BuildModel() { return nullptr; }
    // Reads the blueprint from the document's top-level struct.
    virtual void ReadGFF(CResGFF& gff) = 0;
    // Writes the blueprint file to the path; true on success. The blueprint is not changed.
    virtual bool SaveToFile(const char* path) = 0;
    virtual void SetResourceType(int32_t type) = 0;

    CExoString DisplayName;  // the name in the editing language
    uint8_t PaletteID = kNoPaletteCategory;

protected:
    // The name's text in the editing language, with fallbacks; kept when none is found.
    void SetDisplayName(const CExoLocString& name);
};
