/*
 * Loads, saves and previews the waypoint blueprint. Load hands ReadGFF to the shared blueprint
 * loader as a callback, and the common waypoint fields pass through TKRWaypoint, with the palette
 * category and comment handled here. The preview model takes its name from Appearance, so it
 * reflects the data read last.
 */
#include "objects/waypointtemplate.h"

#include "objects/blueprintload_internal.h"
#include "objects/waypointinstance.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

bool TKRWaypointTemplate::Load(const char* resRef, int32_t resourceType) {
    // Without an older form both members of the pair are the UTW type.
    return LoadKindBlueprint(*this, resRef, resourceType, kFileTypeUt, kFileTypeUt, kTypeUt, kTypeUt,
                             [this](CResGFF& gff) { ReadGFF(gff); });
}

void TKRWaypointTemplate::ReadGFF(CResGFF& gff) {
    CResStruct top;
    if (!gff.GetTopLevelStruct(&top)) return;
    TKRWaypoint::ReadGFF(gff, top);
    bool found = false;
    PaletteID = gff.GetByte(&top, "PaletteID", found, kNoPaletteCategory);
    const CExoString comment = gff.GetString(&top, "Comment", found);
    if (found) Comment = comment;
    // Follows the shared read, so the display name is set after this file's fields are in.
    SetDisplayName(LocName);
}

bool TKRWaypointTemplate::SaveToFile(const char* path) {
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateFile(&top, kFileTypeUt, "V3.2")) return false;
    TKRWaypoint::WriteGFF(gff, top);
    gff.SetByte(&top, PaletteID, "PaletteID");
    gff.SetString(&top, Comment, "Comment");
    return gff.WriteFile(path ? path : "");
}

Gob* TKRWaypointTemplate::BuildModel() {
    const CExoString model(WaypointModelName(Appearance));
    Gob* object = VeyObjectCreate(model.Text(), "", nullptr);
    // The preview gets neither a scene, a placement nor user data here, unlike the model of a
    // placed waypoint.
    if (object == nullptr) return nullptr;
    object->SetEnvironmentTexture("Chrome1");
    object->SetUserTag(kWaypointUserTag);
    return object;
}

bool TKRWaypointTemplate::ReadPaletteInfo(const char* resRef, uint8_t& category, CExoLocString& name) {
    return ReadKindPaletteInfo(resRef, kFileTypeUt, kTypeUt, "LocalizedName", category, name);
}
