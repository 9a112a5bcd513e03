// The shared steps of loading a blueprint of the simpler kinds: open either
// form through TKRObject::LoadBlueprintGFF, read it, record the resref last.
#pragma once
#include <cstdint>
#include <memory>

#include "exobase/resgff.h"
#include "objects/objectdata.h"
#include "objects/template.h"

template <class Read>
bool LoadKindBlueprint(TKRObject& data, const char* resRef, int32_t resourceType, const char* fileTypeUt,
                       const char* fileTypeBt, uint16_t typeUt, uint16_t typeBt, Read read) {
    const CExoString name(resRef ? resRef : "");
    std::unique_ptr<CResGFF> document =
        data.LoadBlueprintGFF(name.Text(), resourceType, fileTypeUt, fileTypeBt, typeUt, typeBt);
    bool loaded = false;
    if (document && document->IsLoaded()) {
        read(*document);
        loaded = true;
    }
    document.reset();
    data.TemplateResRef = CResRef(name);
    return loaded;
}

// Reads the localized name under `nameLabel` and the BYTE category under `categoryLabel` of a
// UT resource.
inline bool ReadKindPaletteInfo(const char* resRef, const char* fileTypeUt, uint16_t typeUt, const char* nameLabel,
                                uint8_t& category, CExoLocString& name, const char* categoryLabel = "PaletteID") {
    std::unique_ptr<CResGFF> document;
    CResStruct top;
    if (!OpenGFFResource(document, top, resRef, fileTypeUt, typeUt)) return false;
    bool found = false;
    name = document->GetLocString(&top, nameLabel, found);
    category = document->GetByte(&top, categoryLabel, found, kNoPaletteCategory);
    return true;
}

// Saves a blueprint that holds an inventory in the current file type: writing repacks the
// inventory, so the blueprint's own layout is put back afterwards.
template <class Blueprint>
bool SaveInventoryBlueprint(Blueprint& blueprint, const char* fileType, const char* path) {
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateFile(&top, fileType, "V3.2")) return false;
    const auto layout = blueprint.SaveLayout();
    blueprint.WriteGFF(gff, top);
    blueprint.RestoreLayout(layout);
    return gff.WriteFile(path ? path : "");
}
