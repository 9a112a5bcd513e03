// The placeable data part shared by placeable blueprints and placed placeables:
// the situated part, an inventory (item blueprint resrefs in a blueprint,
// placed items in a placed placeable) and the use and inventory flags.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "objects/container.h"
#include "objects/situated.h"

class TKRPlaceable : public TKRSituated, public TKRContainer {
public:
    static constexpr int32_t kResourceType = 2044;
    // What AnimationState selects.
    enum State : uint8_t { kDefault = 0, kOpen = 1, kClose = 2, kDestroyed = 3, kOn = 4, kOff = 5 };

    // The inventory in that form.
    explicit TKRPlaceable(int32_t inventoryForm);

    TKRPlaceable* AsPlaceable() override { return this; }

    void SetDefaults();
    // The situated part, the placeable fields, and the inventory where the forms allow: the
    // same form and kind copies, a blueprint-form source into a placed-form one makes placed
    // items; any other pair leaves the inventory as it is.
    TKRPlaceable& Assign(const TKRPlaceable& source);
    bool Compare(const TKRPlaceable& other) const;
    // Compare and the two inventories.
    bool Equals(const TKRPlaceable& other) const;
    // "Static" missing reads as the opposite of the "Useable" just read.
    void ReadGFF(CResGFF& gff, const CResStruct& structure);
    void WriteGFF(CResGFF& gff, const CResStruct& structure) const;

    // "ModelName" of the Appearance row of the cached placeables table, and its "Reflection"
    // into the out text when given; empty when a cell cannot be read.
    CExoString GetModelName(CExoString* reflection = nullptr) const;

    uint8_t Type = 0;
    uint8_t Useable = 0;
    uint8_t HasInventory = 0;
    uint8_t BodyBag = 0;
    uint8_t Static = 1;  // a static placeable's instance carries no visual transform
    CResRef OnInvDisturbed;
    CResRef OnUsed;
};
