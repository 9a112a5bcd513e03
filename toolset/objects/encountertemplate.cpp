/*
 * Reads an encounter blueprint from either of its two GFF forms and writes it in the newer one,
 * with the shared fields handled by TKREncounter and the palette category and comment added here.
 */
#include "objects/encountertemplate.h"

#include "objects/blueprintload_internal.h"

bool TKREncounterTemplate::Load(const char* resRef, int32_t resourceType) {
    return LoadKindBlueprint(*this, resRef, resourceType, kFileTypeUt, kFileTypeBt, kTypeUt, kTypeBt,
                             [this](CResGFF& gff) { ReadGFF(gff); });
}

void TKREncounterTemplate::ReadGFF(CResGFF& gff) {
    CResStruct top;
    // Without a top-level struct the blueprint keeps all its present values.
    if (!gff.GetTopLevelStruct(&top)) return;
    TKREncounter::ReadGFF(gff, top);
    bool found = false;
    // A blueprint without the field is given kNoPaletteCategory as its default.
    PaletteID = gff.GetByte(&top, "PaletteID", found, kNoPaletteCategory);
    const CExoString comment = gff.GetString(&top, "Comment", found);
    if (found) Comment = comment;
    SetDisplayName(LocName);
}

bool TKREncounterTemplate::SaveToFile(const char* path) {
    // The current file type is written for blueprints read from either form.
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateFile(&top, kFileTypeUt, "V3.2")) return false;
    TKREncounter::WriteGFF(gff, top);
    gff.SetByte(&top, PaletteID, "PaletteID");
    gff.SetString(&top, Comment, "Comment");
    // A null path is passed on as an empty one, so its outcome is WriteFile's result.
    return gff.WriteFile(path ? path : "");
}

bool TKREncounterTemplate::ReadPaletteInfo(const char* resRef, uint8_t& category, CExoLocString& name) {
    // Only the newer type is passed, so this lookup does not ask for a BTE resource.
    return ReadKindPaletteInfo(resRef, kFileTypeUt, kTypeUt, "LocalizedName", category, name);
}
