/*
 * Reads and writes item and random item generator blueprints as GFF data. Load hands
 * LoadKindBlueprint a callback that ends in ReadGFF, where the base class takes its fields from
 * the top-level struct before the template adds its comment and sets the display name. Writing
 * keeps the same order, base fields first. The item template also handles an inventory and a
 * palette category.
 */
#include "objects/itemtemplate.h"

#include <memory>

#include "exobase/resgff.h"
#include "objects/blueprintload_internal.h"

bool TKRItemTemplate::Load(const char* resRef, int32_t resourceType) {
    return LoadKindBlueprint(*this, resRef, resourceType, kFileTypeUt, kFileTypeBt, kTypeUt, kTypeBt,
                         [this](CResGFF& gff) { ReadGFF(gff); });
}

void TKRItemTemplate::ReadGFF(CResGFF& gff) {
    CResStruct top;
    if (!gff.GetTopLevelStruct(&top)) return;
    ReadGFF(gff, top);
}

void TKRItemTemplate::ReadGFF(CResGFF& gff, const CResStruct& top) {
    // Drops the parts of an earlier read before the base class fills the item again.
    Parts.reset();
    TKRItem::ReadGFF(gff, top);
    // A blueprint read again replaces its inventory instead of adding to it.
    ClearItems();
    ReadBlueprintLists(gff, top, TemplateResRef);
    bool found = false;
    // Without the field the category becomes kNoPaletteCategory, whereas an absent "Comment"
    // leaves the earlier text in place.
    PaletteID = gff.GetByte(&top, "PaletteID", found, kNoPaletteCategory);
    const CExoString comment = gff.GetString(&top, "Comment", found);
    if (found) Comment = comment;
    SetDisplayName(LocName);
}

int TKRItemTemplate::WriteGFF(CResGFF& gff, const CResStruct& structure) {
    TKRItem::WriteGFF(gff, structure);
    if (HasEntries()) WriteBlueprintLists(gff, structure);
    gff.SetByte(&structure, PaletteID, "PaletteID");
    gff.SetString(&structure, Comment, "Comment");
    return 1;
}

bool TKRItemTemplate::SaveToFile(const char* path) {
    // The current file type is written for blueprints read from either form.
    return SaveInventoryBlueprint(*this, kFileTypeUt, path);
}

bool TKRItemTemplate::ReadPaletteInfo(const char* resRef, uint8_t& category, CExoLocString& name) {
    return ReadKindPaletteInfo(resRef, kFileTypeUt, kTypeUt, "LocalizedName", category, name);
}

bool TKRItemGeneratorTemplate::Load(const char* resRef, int32_t resourceType) {
    return LoadKindBlueprint(*this, resRef, resourceType, kFileTypeUt, kFileTypeBt, kTypeUt, kTypeBt,
                         [this](CResGFF& gff) { ReadGFF(gff); });
}

void TKRItemGeneratorTemplate::ReadGFF(CResGFF& gff) {
    CResStruct top;
    if (!gff.GetTopLevelStruct(&top)) return;
    TKRItemGenerator::ReadGFF(gff, top);
    bool found = false;
    const CExoString comment = gff.GetString(&top, "Comment", found);
    if (found) Comment = comment;
    SetDisplayName(LocName);
}

bool TKRItemGeneratorTemplate::SaveToFile(const char* path) {
    CResGFF gff;
    CResStruct top;
    // The generator creates its GFF itself instead of using SaveInventoryBlueprint as the item
    // template does. A failure here ends the save before WriteFile is reached.
    if (!gff.CreateFile(&top, kFileTypeUt, "V3.2")) return false;
    TKRItemGenerator::WriteGFF(gff, top);
    gff.SetString(&top, Comment, "Comment");
    return gff.WriteFile(path ? path : "");
}
