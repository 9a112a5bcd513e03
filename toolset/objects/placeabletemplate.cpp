/*
 * Loads, saves and previews a placeable blueprint. Load hands a callback to the shared loader; the
 * callback finds the top-level struct and passes it to the reader that embedded blueprints use as
 * well. Saving goes the other way, from a new file through WriteGFF to disk. The preview model
 * uses the same name and reflection lookup as a placed one, but gets no position, scene or state
 * animation.
 */
#include "objects/placeabletemplate.h"

#include <memory>

#include "exobase/resgff.h"
#include "objects/blueprintload_internal.h"
#include "objects/placeableinstance.h"
#include "objects/situatedmodel_internal.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

bool TKRPlaceableTemplate::Load(const char* resRef, int32_t resourceType) {
    return LoadKindBlueprint(*this, resRef, resourceType, kFileTypeUt, kFileTypeBt, kTypeUt, kTypeBt,
                                            [this](CResGFF& gff) { ReadGFF(gff); });
}

void TKRPlaceableTemplate::ReadGFF(CResGFF& gff) {
    CResStruct top;
    // Returns before anything is cleared, so a document without a top-level struct leaves the old
    // inventory in place.
    if (!gff.GetTopLevelStruct(&top)) return;
    ReadGFF(gff, top);
}

void TKRPlaceableTemplate::ReadGFF(CResGFF& gff, const CResStruct& top) {
    // A blueprint read again replaces its inventory and random list instead of adding to them.
    ClearItems();
    // Both lists are emptied before the base read, because that read already fills the random
    // list; clearing later would lose it.
    ClearResRefs();
    TKRPlaceable::ReadGFF(gff, top);
    ReadBlueprintLists(gff, top, TemplateResRef);
    bool found = false;
    // A missing palette category is reset to none, unlike Comment below, which keeps its value.
    PaletteID = gff.GetByte(&top, "PaletteID", found, kNoPaletteCategory);
    Comment = gff.GetString(&top, "Comment", found, Comment);
    // Comes last so that the display name is taken from LocName as it stands after the reads.
    SetDisplayName(LocName);
}

int TKRPlaceableTemplate::WriteGFF(CResGFF& gff, const CResStruct& structure) {
    TKRPlaceable::WriteGFF(gff, structure);
    if (HasEntries()) {
        // Writing repacks the inventory; the blueprint's own layout is put back afterwards.
        const InventoryLayout layout = SaveLayout();
        WriteBlueprintLists(gff, structure);
        RestoreLayout(layout);
    }
    gff.SetByte(&structure, PaletteID, "PaletteID");
    gff.SetString(&structure, Comment, "Comment");
    return 1;
}

bool TKRPlaceableTemplate::SaveToFile(const char* path) {
    CResGFF gff;
    CResStruct top;
    // The file is always created as "UTP ", even for a blueprint loaded as "BTP "; ResourceType is
    // not changed by saving.
    if (!gff.CreateFile(&top, kFileTypeUt, "V3.2")) return false;
    WriteGFF(gff, top);
    return gff.WriteFile(path ? path : "");
}

Gob* TKRPlaceableTemplate::BuildModel() {
    CExoString reflection;
    const CExoString name = situated_internal::ModelResRefOrEmpty(GetModelName(&reflection));
    if (name.IsEmpty()) return nullptr;
    Gob* gob = VeyObjectCreate(name.Text(), "", nullptr);
    if (!gob) return nullptr;
    const CExoString environmentMap = PlaceableEnvironmentMap(reflection);
    if (!environmentMap.IsEmpty()) gob->SetEnvironmentTexture(environmentMap.Text());
    // The same tag value, 9, that placed placeables carry; no user data is set, so the tag alone
    // does not promise an owner behind the object.
    gob->SetUserTag(kUserTag);
    return gob;
}

bool TKRPlaceableTemplate::ReadPaletteInfo(const char* resRef, uint8_t& category, CExoLocString& name) {
    // Asks only for the UTP type, so an older BTP blueprint is not looked up here.
    return ReadKindPaletteInfo(resRef, kFileTypeUt, kTypeUt, "LocName", category, name);
}
