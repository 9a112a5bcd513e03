// Loading a blueprint of either form into its data part, shared by the door,
// placeable and store blueprints.
#pragma once
#include <cstdint>
#include <memory>

#include "exobase/resgff.h"
#include "objects/objectdata.h"

namespace situated_internal {

// Opens the blueprint (recording the resref before), reads it with `read` when it loaded,
// and records the resref again last.
template <class Read>
bool LoadBlueprint(TKRObject& data, const char* resRef, int32_t resourceType, const char* fileTypeUt,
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

}  // namespace situated_internal
