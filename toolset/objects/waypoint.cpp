/*
 * Copies, compares, reads and writes a waypoint's fields, and turns the "waypoint" table into a
 * model name or a list of names. A new field has to be added to Assign, Equals, ReadGFF and
 * WriteGFF alike. The two table functions stand apart from the class and load the table anew for
 * their own call; what links them to it is the row number, which Appearance holds.
 */
#include "objects/waypoint.h"

#include <cstdint>

#include "exobase/c2da.h"
#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "module/scriptvariables.h"
#include "plat/rtl/strings.h"
#include "services/textconversion.h"
#include "services/tlkstrings.h"

namespace {

constexpr uint16_t kResTypeMdl = 2002;
constexpr const char* kFallbackModel = "gi_waypoint";

}  // namespace

TKRWaypoint& TKRWaypoint::Assign(const TKRWaypoint& source) {
    if (&source == this) return *this;
    TKRObject::Assign(source);
    Appearance = source.Appearance;
    LinkedTo = source.LinkedTo;
    MapNote = source.MapNote;
    HasMapNote = source.HasMapNote;
    MapNoteEnabled = source.MapNoteEnabled;
    VarTable->Assign(*source.VarTable);
    return *this;
}

bool TKRWaypoint::Equals(const TKRWaypoint& other) const {
    return TKRObject::Equals(other) && Appearance == other.Appearance && LinkedTo == other.LinkedTo &&
           MapNote == other.MapNote && HasMapNote == other.HasMapNote && MapNoteEnabled == other.MapNoteEnabled &&
           VarTable->Equals(*other.VarTable);
}

void TKRWaypoint::ReadGFF(CResGFF& gff, const CResStruct& structure) {
    bool found = false;
    TemplateResRef = gff.GetResRef(&structure, "TemplateResRef", found, TemplateResRef);
    Tag = gff.GetString(&structure, "Tag", found);
    LocName = gff.GetLocString(&structure, "LocalizedName", found);
    Description = gff.GetLocString(&structure, "Description", found);
    Appearance = gff.GetByte(&structure, "Appearance", found, 1);
    LinkedTo = gff.GetString(&structure, "LinkedTo", found);
    HasMapNote = gff.GetByte(&structure, "HasMapNote", found, 0);
    MapNote = gff.GetLocString(&structure, "MapNote", found);
    // A new waypoint starts with 0 here, so reading a struct without the field changes it to 1.
    MapNoteEnabled = gff.GetByte(&structure, "MapNoteEnabled", found, 1);
    VarTable->ReadGFF(&gff, &structure);
}

void TKRWaypoint::WriteGFF(CResGFF& gff, const CResStruct& structure) const {
    gff.SetByte(&structure, Appearance, "Appearance");
    gff.SetString(&structure, LinkedTo, "LinkedTo");
    gff.SetResRef(&structure, TemplateResRef, "TemplateResRef");
    gff.SetString(&structure, Tag, "Tag");
    gff.SetLocString(&structure, LocName, "LocalizedName");
    gff.SetLocString(&structure, Description, "Description");
    // The member is wider than the field, so values must stay within 0 to 255; 256 would be stored
    // as 0.
    gff.SetByte(&structure, static_cast<uint8_t>(HasMapNote), "HasMapNote");
    gff.SetLocString(&structure, MapNote, "MapNote");
    gff.SetByte(&structure, static_cast<uint8_t>(MapNoteEnabled), "MapNoteEnabled");
    VarTable->WriteGFF(&gff, &structure);
}

CResRef WaypointModelName(uint8_t appearance) {
    CExoString cell;
    {
        // The block ends the table's life before the resource lookup. If the table does not load,
        // the cell stays empty and the fallback model is used.
        C2DA table(CResRef("waypoint"));
        if (table.Load()) table.GetString(appearance, CExoString("RESREF"), cell);
    }
    // Names are looked up only through the resource manager, cut to a resref.
    const CResRef model(cell);
    if (model.IsEmpty() || g_pExoResMan == nullptr || !g_pExoResMan->Exists(model, kResTypeMdl))
        return CResRef(kFallbackModel);
    return model;
}

void FillWaypointAppearances(plat::rtl::TStrings& list) {
    // Cleared before the table is loaded, so a failed load leaves an empty list, not the old
    // entries.
    list.Clear();
    C2DA table(CResRef("waypoint"));
    if (!table.Load()) return;
    const CExoString column("STRREF");
    for (int row = 0; row < table.m_nNumRows; ++row) {
        int32_t strRef = 0;
        if (!table.GetInteger(row, column, strRef)) continue;
        const CExoString name = GetTlkString(static_cast<uint32_t>(strRef));
        // Skipped rows make positions and rows drift apart: if row 1 has no readable "STRREF", row
        // 2 becomes entry 1. The row must therefore be taken from the object slot, not from the
        // position.
        list.AddObject(NarrowToWide(name.Text()), reinterpret_cast<void*>(static_cast<intptr_t>(row)));
    }
}
