/*
 * Handles the placeable fields through their whole life: defaults, copy, compare, reading and
 * writing, and the table lookup that turns an appearance into a model name. Each step lets the
 * situated part go first and then adds its own fields. Contents go separately through the
 * container part; reading and writing here cover the random list, while the inventory lists are
 * left to the blueprint and instance types.
 */
#include "objects/placeable.h"

#include <climits>

#include "exobase/resgff.h"
#include "objects/ruletables.h"

TKRPlaceable::TKRPlaceable(int32_t inventoryForm) : TKRContainer(kPlaceable, inventoryForm) { SetDefaults(); }

void TKRPlaceable::SetDefaults() {
    TKRSituated::SetDefaults();
    ResourceType = kResourceType;
    Type = 0;
    Useable = 0;
    HasInventory = 0;
    BodyBag = 0;
    // Static 1 pairs with Useable 0, the same pairing ReadGFF derives when a file has no "Static".
    Static = 1;
    OnInvDisturbed = CResRef();
    OnUsed = CResRef();
    AnimationState = kDefault;
}

TKRPlaceable& TKRPlaceable::Assign(const TKRPlaceable& source) {
    if (&source == this) return *this;
    CopyFrom(source);
    HasInventory = source.HasInventory;
    BodyBag = source.BodyBag;
    Static = source.Static;
    Type = source.Type;
    Useable = source.Useable;
    OnInvDisturbed = source.OnInvDisturbed;
    OnUsed = source.OnUsed;
    AssignContents(source);
    return *this;
}

bool TKRPlaceable::Compare(const TKRPlaceable& other) const {
    return TKRSituated::Compare(other) && HasInventory == other.HasInventory && BodyBag == other.BodyBag &&
           Static == other.Static && Type == other.Type && Useable == other.Useable &&
           OnInvDisturbed == other.OnInvDisturbed && OnUsed == other.OnUsed;
}

bool TKRPlaceable::Equals(const TKRPlaceable& other) const {
    // The fields are compared first, so the contents are looked at only when everything else
    // matches.
    return Compare(other) && TKRContainer::Equals(other);
}

void TKRPlaceable::ReadGFF(CResGFF& gff, const CResStruct& s) {
    TKRSituated::ReadGFF(gff, s);
    ReadRandomList(gff, s);
    bool found = false;
    // The last argument is the value for a missing field, so found is not consulted. Most fields
    // keep what they held, but BodyBag falls back to 0.
    HasInventory = gff.GetByte(&s, "HasInventory", found, HasInventory);
    BodyBag = gff.GetByte(&s, "BodyBag", found, 0);
    Type = gff.GetByte(&s, "Type", found, Type);
    Useable = gff.GetByte(&s, "Useable", found, Useable);
    // Has to follow the read of Useable, or it would be derived from the old value. Without
    // "Static" in the file, Useable 1 gives 0 and Useable 0 gives 1.
    Static = gff.GetByte(&s, "Static", found, Useable == 0 ? 1 : 0);
    OnInvDisturbed = gff.GetResRef(&s, "OnInvDisturbed", found, OnInvDisturbed);
    OnUsed = gff.GetResRef(&s, "OnUsed", found, OnUsed);
}

void TKRPlaceable::WriteGFF(CResGFF& gff, const CResStruct& s) const {
    TKRSituated::WriteGFF(gff, s);
    WriteRandomList(gff, s);
    gff.SetByte(&s, HasInventory, "HasInventory");
    gff.SetByte(&s, BodyBag, "BodyBag");
    // Written even when it equals the derived value, so a saved file does not depend on the
    // fallback in ReadGFF.
    gff.SetByte(&s, Static, "Static");
    gff.SetByte(&s, Type, "Type");
    gff.SetByte(&s, Useable, "Useable");
    gff.SetResRef(&s, OnInvDisturbed, "OnInvDisturbed");
    gff.SetResRef(&s, OnUsed, "OnUsed");
}

CExoString TKRPlaceable::GetModelName(CExoString* reflection) const {
    CExoString name;
    // Cleared before the early return below, so the caller's old text cannot pass for this row's
    // reflection.
    if (reflection) *reflection = CExoString();
    // Rows beyond an int (huge values from a file) are rows no table has.
    if (Appearance > static_cast<uint32_t>(INT_MAX)) return name;
    // 2147483647 is the largest value that gets here; 2147483648 has already returned an empty
    // name instead of turning into a negative row.
    const int row = static_cast<int>(Appearance);
    if (!ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::PlaceablesTable, row, CExoString("ModelName"), name))
        name = CExoString();
    // Read whether or not the model name was found, so a row can give a reflection along with an
    // empty name.
    if (reflection && !ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::PlaceablesTable, row,
                                       CExoString("Reflection"), *reflection))
        *reflection = CExoString();
    return name;
}
