/*
 * Loads a store blueprint, writes it back as a file, builds its marker and reads its palette
 * entry. Load hands the opened document to ReadGFF through a callback, and the store fields come
 * from the TKRStore part. The pages are the delicate state: reading empties and refills them, and
 * saving disturbs their layout, so the layout is recorded before the write and put back after it.
 */
#include "objects/storetemplate.h"

#include <memory>

#include "exobase/resgff.h"
#include "objects/blueprintload_internal.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace {

constexpr const char* kMarkerModel = "gi_waypoint";
constexpr const char* kMarkerEnvironmentMap = "Chrome1";

}  // namespace

bool TKRStoreTemplate::Load(const char* resRef, int32_t resourceType) {
    return LoadKindBlueprint(*this, resRef, resourceType, kFileTypeUt, kFileTypeBt, kTypeUt, kTypeBt,
                                            [this](CResGFF& gff) { ReadGFF(gff); });
}

void TKRStoreTemplate::ReadGFF(CResGFF& gff) {
    CResStruct top;
    // Without a top-level struct nothing is changed, so the stock already held stays.
    if (!gff.GetTopLevelStruct(&top)) return;
    TKRStore::ReadGFF(gff, top);
    // A blueprint read again replaces its stock instead of adding to it.
    for (auto& page : Pages)
        if (page) page->ClearItems();
    ReadBlueprintPages(gff, top);
    bool found = false;
    PaletteID = gff.GetByte(&top, "ID", found, kNoPaletteCategory);
    // The current comment is the fallback, so a missing field keeps it, while a missing "ID" gives
    // 255.
    Comment = gff.GetString(&top, "Comment", found, Comment);
    SetDisplayName(LocName);
}

bool TKRStoreTemplate::SaveToFile(const char* path) {
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateFile(&top, kFileTypeUt, "V3.2")) return false;
    TKRStore::WriteGFF(gff, top);
    // Writing repacks each page; the blueprint's own layout is put back afterwards.
    InventoryLayout layouts[kPageCount];
    for (size_t i = 0; i < kPageCount; ++i)
        if (Pages[i]) layouts[i] = Pages[i]->SaveLayout();
    WriteBlueprintPages(gff, top);
    // Restored before WriteFile, so a failed file write still leaves the layouts put back.
    for (size_t i = 0; i < kPageCount; ++i)
        if (Pages[i]) Pages[i]->RestoreLayout(layouts[i]);
    gff.SetByte(&top, PaletteID, "ID");
    gff.SetString(&top, Comment, "Comment");
    return gff.WriteFile(path ? path : "");
}

Gob* TKRStoreTemplate::BuildModel() {
    Gob* gob = VeyObjectCreate(kMarkerModel, "", nullptr);
    if (!gob) return nullptr;
    gob->SetEnvironmentTexture(kMarkerEnvironmentMap);
    gob->SetUserTag(kUserTag);
    return gob;
}

bool TKRStoreTemplate::ReadPaletteInfo(const char* resRef, uint8_t& category, CExoLocString& name) {
    return ReadKindPaletteInfo(resRef, kFileTypeUt, kTypeUt, "LocName", category, name, "ID");
}
