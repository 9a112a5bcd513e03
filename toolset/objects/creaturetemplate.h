// The creature blueprint (UTC, older BTC).
#pragma once
#include <cstdint>

#include "objects/creature.h"
#include "objects/template.h"

class CExoLocString;
class CVeyObject;
template <typename T>
class List;

class TKRCreatureTemplate : public TKRTemplate, public TKRCreature {
public:
    static constexpr uint16_t kTypeUt = 2027;
    static constexpr uint16_t kTypeBt = 2026;
    static constexpr const char* kFileTypeUt = "UTC ";
    static constexpr const char* kFileTypeBt = "BTC ";

    TKRCreatureTemplate();

    bool Load(const char* resRef, int32_t resourceType) override;
    TKRCreatureTemplate* AsCreature() override { return this; }
    void ReadGFF(CResGFF& gff) override;
    // Reads the blueprint from a given struct: its top-level struct or one embedded in another file.
    void ReadGFF(CResGFF& gff, const CResStruct& structure);
    bool SaveToFile(const char* path) override;
    void SetResourceType(int32_t type) override { ResourceType = type; }
    virtual void SetRace(uint8_t race) { Race = race; }
    // Loads the item blueprint of each equipped slot outside 14 to 17 and sums their Cost.
    int32_t GetEquippedCost() override;

    // The preview: the appearance's whole model or a part-based body with the chest armour's
    // parts and colours, robe, head or helmet, weapons, wings and tail, idling; null when the
    // appearance row has no model or the body cannot be made.
    Gob* BuildModel() override;
    // The equipped right-hand and left-hand weapons, attached to the creature object.
    void AttachWeapons(Gob* creature);
    // The wings or the tail of the creature's row, attached to the creature object and, when
    // a list is given, appended to it. Nothing without a creature object.
    void AttachWings(Gob* creature, List<CVeyObject*>* objects);
    void AttachTail(Gob* creature, List<CVeyObject*>* objects);

    // The creature fields, the inventory lists, "PaletteID" and "Comment"; returns 1.
    int WriteGFF(CResGFF& gff, const CResStruct& structure);

    // The name and category of a UTC resource; false, outputs untouched, when it does not open.
    static bool ReadPaletteInfo(const char* resRef, uint8_t& category, CExoLocString& name);
};
