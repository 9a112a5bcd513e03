/*
 * Reads a sound blueprint from a GFF resource, writes it back and builds its preview marker. Load
 * hands the opened resource to ReadGFF through a callback, and the sound fields go through
 * TKRSound in both directions, so only the palette category, the comment and the display name are
 * handled here.
 */
#include "objects/soundtemplate.h"

#include "objects/blueprintload_internal.h"
#include "objects/soundinstance.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

bool TKRSoundTemplate::Load(const char* resRef, int32_t resourceType) {
    return LoadKindBlueprint(*this, resRef, resourceType, kFileTypeUt, kFileTypeBt, kTypeUt, kTypeBt,
                             [this](CResGFF& gff) { ReadGFF(gff); });
}

void TKRSoundTemplate::ReadGFF(CResGFF& gff) {
    CResStruct top;
    if (!gff.GetTopLevelStruct(&top)) return;
    TKRSound::ReadGFF(gff, top);
    bool found = false;
    // A missing "Comment" leaves the held one in place, while a missing "PaletteID" resets the
    // category to kNoPaletteCategory.
    const CExoString comment = gff.GetString(&top, "Comment", found);
    if (found) Comment = comment;
    PaletteID = gff.GetByte(&top, "PaletteID", found, kNoPaletteCategory);
    // Comes after the sound fields are read, so the display name follows the LocName now held.
    SetDisplayName(LocName);
}

bool TKRSoundTemplate::SaveToFile(const char* path) {
    // The current file type is written for blueprints read from either form.
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateFile(&top, kFileTypeUt, "V3.2")) return false;
    TKRSound::WriteGFF(gff, top);
    gff.SetByte(&top, PaletteID, "PaletteID");
    gff.SetString(&top, Comment, "Comment");
    return gff.WriteFile(path ? path : "");
}

Gob* TKRSoundTemplate::BuildModel() {
    Gob* marker = VeyObjectCreate(SoundMarkerModel(*this), "", nullptr);
    if (marker == nullptr) return nullptr;
    marker->SetOrientation(Quaternion{1.0f, 0.0f, 0.0f, 0.0f});
    marker->SetUserData(this);
    marker->SetEnvironmentTexture("Chrome1");
    return marker;
}

bool TKRSoundTemplate::ReadPaletteInfo(const char* resRef, uint8_t& category, CExoLocString& name) {
    return ReadKindPaletteInfo(resRef, kFileTypeUt, kTypeUt, "LocName", category, name);
}
