#include "objects/creaturetemplate.h"

#include <memory>

#include "exobase/resgff.h"
#include "objects/blueprintload_internal.h"

TKRCreatureTemplate::TKRCreatureTemplate() : TKRCreature(kBlueprintForm) { BodyBag = 0; }

bool TKRCreatureTemplate::Load(const char* resRef, int32_t resourceType) {
    return LoadKindBlueprint(*this, resRef, resourceType, kFileTypeUt, kFileTypeBt, kTypeUt, kTypeBt,
                             [this](CResGFF& gff) { ReadGFF(gff); });
}

void TKRCreatureTemplate::ReadGFF(CResGFF& gff) {
    CResStruct top;
    if (!gff.GetTopLevelStruct(&top)) return;
    ReadGFF(gff, top);
}

void TKRCreatureTemplate::ReadGFF(CResGFF& gff, const CResStruct& top) {
    // A blueprint read again replaces its inventory instead of adding to it.
    ClearItems();
    ClearEquipment();
    TKRCreature::ReadGFF(gff, top);
    ReadBlueprintLists(gff, top, TemplateResRef);
    bool found = false;
    PaletteID = gff.GetByte(&top, "PaletteID", found, kNoPaletteCategory);
    const CExoString comment = gff.GetString(&top, "Comment", found);
    if (found) Comment = comment;
    SetDisplayName(FirstName);
}

int TKRCreatureTemplate::WriteGFF(CResGFF& gff, const CResStruct& structure) {
    TKRCreature::WriteGFF(gff, structure);
    // The equipment always holds its slots, so a creature always writes its lists.
    if (HasEntries() || Equipment) WriteBlueprintLists(gff, structure);
    gff.SetByte(&structure, PaletteID, "PaletteID");
    gff.SetString(&structure, Comment, "Comment");
    return 1;
}

bool TKRCreatureTemplate::SaveToFile(const char* path) {
    // The current file type is written for blueprints read from either form.
    return SaveInventoryBlueprint(*this, kFileTypeUt, path);
}

bool TKRCreatureTemplate::ReadPaletteInfo(const char* resRef, uint8_t& category, CExoLocString& name) {
    return ReadKindPaletteInfo(resRef, kFileTypeUt, kTypeUt, "FirstName", category, name);
}
