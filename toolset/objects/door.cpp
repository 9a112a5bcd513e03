/*
 * Resolves a door's model and blueprint from the door tables, and reads, writes, copies and
 * compares the door fields on top of the situated part. Appearance picks the table: a non-zero
 * value is a doortypes row, while zero hands the choice to GenericType and genericdoors. Reading
 * fills the stored fields first and then derives HasVisibleModel from them, so the derived value
 * is never written here. The tables are loaded anew for each lookup, and a failed lookup shows up
 * as an empty or zero result.
 */
#include "objects/door.h"

#include <climits>

#include "exobase/c2da.h"
#include "exobase/resgff.h"

namespace {

constexpr const char* kFallbackDoorBlueprint = "kr_door_normal";

// One cell of a door table, loaded for the call and freed after it. Rows beyond an int (huge
// DWORD values from a file) are rows no table has.
bool ReadDoorTableCell(const char* tableName, uint32_t row, const char* column, CExoString& value) {
    // Emptied before any test, because GetModelName ignores the returned flag and relies on empty
    // text after a failure.
    value = CExoString();
    // Without this test a row of 4294967295 would turn into -1 in the cast below.
    if (row > static_cast<uint32_t>(INT_MAX)) return false;
    C2DA table{CResRef(tableName)};
    if (!table.Load()) return false;
    CExoString cell;
    if (!table.GetString(static_cast<int>(row), CExoString(column), cell)) return false;
    value = cell;
    return true;
}

// A failure leaves 0, which LookupVisibleModel passes on, so a door whose row cannot be read
// counts as having no visible model.
bool ReadDoorTableInteger(const char* tableName, uint32_t row, const char* column, int32_t& value) {
    value = 0;
    if (row > static_cast<uint32_t>(INT_MAX)) return false;
    C2DA table{CResRef(tableName)};
    if (!table.Load()) return false;
    int32_t cell = 0;
    if (!table.GetInteger(static_cast<int>(row), CExoString(column), cell)) return false;
    value = cell;
    return true;
}

}  // namespace

TKRDoor::TKRDoor() { SetDefaults(); }

void TKRDoor::SetDefaults() {
    // The base goes first so that the door's own ResourceType and AnimationState have the last
    // word.
    TKRSituated::SetDefaults();
    ResourceType = kResourceType;
    LinkedTo = CExoString();
    LinkedToFlags = kLinkNone;
    LoadScreenID = 0;
    GenericType = 0;
    OnFailToOpen = CResRef();
    HasVisibleModel = 1;
    AnimationState = 0;
}

TKRDoor& TKRDoor::Assign(const TKRDoor& source) {
    if (&source == this) return *this;
    CopyFrom(source);
    LinkedToFlags = source.LinkedToFlags;
    GenericType = source.GenericType;
    OnFailToOpen = source.OnFailToOpen;
    LinkedTo = source.LinkedTo;
    LoadScreenID = source.LoadScreenID;
    HasVisibleModel = source.HasVisibleModel;
    return *this;
}

// HasVisibleModel is left out because it comes from the tables and not from the door's stored
// data.
bool TKRDoor::Compare(const TKRDoor& other) const {
    return TKRSituated::Compare(other) && LinkedToFlags == other.LinkedToFlags && GenericType == other.GenericType &&
           OnFailToOpen == other.OnFailToOpen && LinkedTo == other.LinkedTo && LoadScreenID == other.LoadScreenID;
}

void TKRDoor::ReadGFF(CResGFF& gff, const CResStruct& s) {
    TKRSituated::ReadGFF(gff, s);
    bool found = false;
    LinkedTo = gff.GetString(&s, "LinkedTo", found, LinkedTo);
    LinkedToFlags = gff.GetByte(&s, "LinkedToFlags", found, LinkedToFlags);
    LoadScreenID = gff.GetWord(&s, "LoadScreenID", found, LoadScreenID);
    // Older files hold the generic type as a byte under its first name.
    GenericType = gff.GetDword(&s, "GenericType_New", found, GenericType);
    // Here `found` still tells whether GenericType_New was present, so no other read may come
    // between the two.
    if (!found) GenericType = gff.GetByte(&s, "GenericType", found, static_cast<uint8_t>(GenericType));
    OnFailToOpen = gff.GetResRef(&s, "OnFailToOpen", found, OnFailToOpen);
    // Must follow the reads above, since Appearance and GenericType select the row.
    UpdateVisibleModel();
}

void TKRDoor::WriteGFF(CResGFF& gff, const CResStruct& s) const {
    TKRSituated::WriteGFF(gff, s);
    gff.SetString(&s, LinkedTo, "LinkedTo");
    gff.SetByte(&s, LinkedToFlags, "LinkedToFlags");
    gff.SetWord(&s, LoadScreenID, "LoadScreenID");
    // A door read from the older byte field is saved under the newer name.
    gff.SetDword(&s, GenericType, "GenericType_New");
    gff.SetResRef(&s, OnFailToOpen, "OnFailToOpen");
}

CExoString TKRDoor::GetModelName() const {
    CExoString name;
    // With Appearance 3 this reads doortypes row 3 and ignores GenericType; with Appearance 0 and
    // GenericType 5 it reads genericdoors row 5.
    if (Appearance != 0)
        ReadDoorTableCell("doortypes", Appearance, "Model", name);
    else
        ReadDoorTableCell("genericdoors", GenericType, "ModelName", name);
    return name;
}

int32_t TKRDoor::LookupVisibleModel(uint32_t appearance, uint32_t genericType) {
    int32_t visible = 0;
    if (appearance != 0)
        ReadDoorTableInteger("doortypes", appearance, "VisibleModel", visible);
    else
        ReadDoorTableInteger("genericdoors", genericType, "VisibleModel", visible);
    return visible;
}

void TKRDoor::UpdateVisibleModel() {
    HasVisibleModel = LookupVisibleModel(Appearance, GenericType);
    // Works one way only: a later non-zero lookup does not change AnimationState back.
    if (HasVisibleModel == 0) AnimationState = 1;
}

CExoString GetDoorTypeTemplateResRef(int row) {
    CExoString resRef;
    // The sign is tested before the cast to unsigned. The fallback covers failed reads only; a
    // cell read as empty text is returned empty.
    if (row < 0 || !ReadDoorTableCell("doortypes", static_cast<uint32_t>(row), "TemplateResRef", resRef))
        return CExoString(kFallbackDoorBlueprint);
    return resRef;
}
