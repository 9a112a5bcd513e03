/*
 * Loads, saves and previews a door blueprint. Load passes LoadKindBlueprint both file types and a
 * callback, so either form is parsed by the same ReadGFF into this object, while saving goes
 * through WriteGFF into a newly created file.
 */
#include "objects/doortemplate.h"

#include <memory>

#include "exobase/resgff.h"
#include "objects/blueprintload_internal.h"
#include "objects/situatedmodel_internal.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

bool TKRDoorTemplate::Load(const char* resRef, int32_t resourceType) {
    return LoadKindBlueprint(*this, resRef, resourceType, kFileTypeUt, kFileTypeBt, kTypeUt, kTypeBt,
                                            [this](CResGFF& gff) { ReadGFF(gff); });
}

void TKRDoorTemplate::ReadGFF(CResGFF& gff) {
    CResStruct top;
    if (!gff.GetTopLevelStruct(&top)) return;
    ReadGFF(gff, top);
}

void TKRDoorTemplate::ReadGFF(CResGFF& gff, const CResStruct& top) {
    TKRDoor::ReadGFF(gff, top);
    bool found = false;
    // Unlike Comment, a missing PaletteID does not keep its current value but becomes "no
    // category".
    PaletteID = gff.GetByte(&top, "PaletteID", found, kNoPaletteCategory);
    Comment = gff.GetString(&top, "Comment", found, Comment);
    // Comes after the field reads so that the display name is made from the LocName held by then.
    SetDisplayName(LocName);
}

int TKRDoorTemplate::WriteGFF(CResGFF& gff, const CResStruct& structure) {
    TKRDoor::WriteGFF(gff, structure);
    gff.SetByte(&structure, PaletteID, "PaletteID");
    gff.SetString(&structure, Comment, "Comment");
    return 1;
}

bool TKRDoorTemplate::SaveToFile(const char* path) {
    // The current file type is written for blueprints read from either form.
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateFile(&top, kFileTypeUt, "V3.2")) return false;
    WriteGFF(gff, top);
    return gff.WriteFile(path ? path : "");
}

Gob* TKRDoorTemplate::BuildModel() {
    const CExoString name = situated_internal::ModelResRefOrEmpty(GetModelName());
    if (name.IsEmpty()) return nullptr;
    Gob* gob = VeyObjectCreate(name.Text(), "", nullptr);
    if (!gob) return nullptr;
    gob->SetUserTag(kUserTag);
    // Uses the HasVisibleModel of the last lookup, normally the one at the end of ReadGFF; the
    // table is not read again here.
    if (HasVisibleModel == 0) gob->PlayAnimation("trans", 1.0f, 0, 0.0f);
    return gob;
}

bool TKRDoorTemplate::ReadPaletteInfo(const char* resRef, uint8_t& category, CExoLocString& name) {
    return ReadKindPaletteInfo(resRef, kFileTypeUt, kTypeUt, "LocName", category, name);
}
