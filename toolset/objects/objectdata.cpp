/*
 * Keeps the data shared by blueprints and placed objects, and opens the GFF resources that data
 * comes from. A blueprint load first records the resref in the object, then settles the resource
 * type, then opens the document. Opening includes a check that the first four bytes name the
 * expected file type, so a resource of the right number but the wrong content is turned away. The
 * caller reads the fields from the document it gets back.
 */
#include "objects/objectdata.h"

#include <cstring>

#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "module/scriptvariables.h"

TKRObject::TKRObject() : VarTable(new TKRScriptVariableTable) {}

TKRObject::~TKRObject() { delete VarTable; }

// VarTable stays out because each object deletes its own table; copying the pointer would delete
// one table twice and leak the other.
TKRObject& TKRObject::Assign(const TKRObject& source) {
    if (&source == this) return *this;
    Description = source.Description;
    LocName = source.LocName;
    ResourceType = source.ResourceType;
    TemplateResRef = source.TemplateResRef;
    Comment = source.Comment;
    Tag = source.Tag;
    return *this;
}

// ResourceType counts too, so the same blueprint opened once as typeA and once as typeB compares
// unequal.
bool TKRObject::Equals(const TKRObject& other) const {
    if (!(Description == other.Description)) return false;
    if (!(LocName == other.LocName)) return false;
    if (ResourceType != other.ResourceType) return false;
    if (!(TemplateResRef == other.TemplateResRef)) return false;
    if (!(Comment == other.Comment)) return false;
    return Tag == other.Tag;
}

namespace {

// True when the loaded document's own file type is the expected one (blank-padded to 4).
bool HasFileType(const CResGFF& document, const char* expected) {
    // "UTP" and "UTP " both become the four bytes U, T, P, blank. Characters past the fourth are
    // ignored, and a null name becomes four blanks.
    char wanted[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && expected && expected[i] != '\0'; ++i) wanted[i] = expected[i];
    const auto* data = static_cast<const uint8_t*>(static_cast<const CRes&>(document).GetData());
    // The size is tested before the compare, so a resource under four bytes is a mismatch and is
    // not read past its end.
    return data && static_cast<const CRes&>(document).GetSize() >= 4 && std::memcmp(data, wanted, 4) == 0;
}

std::unique_ptr<CResGFF> OpenDocument(const CResRef& resRef, uint16_t type, const char* fileType) {
    auto document = std::make_unique<CResGFF>(type, fileType, resRef);
    // A document that did not load is still returned; null from here means only that it loaded
    // with another file type.
    if (document->IsLoaded() && !HasFileType(*document, fileType)) return nullptr;
    return document;
}

}  // namespace

std::unique_ptr<CResGFF> TKRObject::LoadBlueprintGFF(const char* resRef, int32_t requestedType,
                                                     const char* fileTypeA, const char* fileTypeB, uint16_t typeA,
                                                     uint16_t typeB) {
    TemplateResRef = CResRef(resRef ? resRef : "");
    if (requestedType == -1) {
        if (g_pExoResMan && g_pExoResMan->Exists(TemplateResRef, typeA)) {
            ResourceType = typeA;
            return OpenDocument(TemplateResRef, typeA, fileTypeA);
        }
        if (g_pExoResMan && g_pExoResMan->Exists(TemplateResRef, typeB)) {
            ResourceType = typeB;
            return OpenDocument(TemplateResRef, typeB, fileTypeB);
        }
        // TemplateResRef already holds the new name here, while ResourceType keeps its earlier
        // value.
        return nullptr;
    }
    // A type of neither pair member is opened with the current (A) file type.
    const char* fileType = requestedType == typeB && requestedType != typeA ? fileTypeB : fileTypeA;
    // With typeA 2044 and typeB 2043, a request for 2043 expects fileTypeB; 2044 or 2045 expects
    // fileTypeA.
    ResourceType = requestedType;
    return OpenDocument(TemplateResRef, static_cast<uint16_t>(requestedType), fileType);
}

bool OpenGFFResource(std::unique_ptr<CResGFF>& document, CResStruct& topLevel, const char* resRef,
                     const char* expectedFileType, uint16_t resourceType) {
    // Releasing the caller's old document first means a failed open leaves null, not the previous
    // resource.
    document.reset();
    auto opened = std::make_unique<CResGFF>(resourceType, expectedFileType, CResRef(resRef ? resRef : ""));
    if (!opened->IsLoaded() || !HasFileType(*opened, expectedFileType)) return false;
    // A local struct takes the result, so topLevel is written only once every check has passed.
    CResStruct top;
    if (!opened->GetTopLevelStruct(&top)) return false;
    topLevel = top;
    document = std::move(opened);
    return true;
}

bool ItemPropertyEquals(const KRItemPropertyDef& a, const KRItemPropertyDef& b) {
    return a.PropertyName == b.PropertyName && a.Subtype == b.Subtype && a.CostTable == b.CostTable &&
           a.CostValue == b.CostValue && a.Param1 == b.Param1 && a.Param1Value == b.Param1Value &&
           a.ChanceAppear == b.ChanceAppear;
}
