// The data part every blueprint and placed object begins with, the opening of a
// blueprint's GFF resource, and the item property record with its compare.
#pragma once
#include <cstdint>
#include <memory>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"

class CResGFF;
struct CResStruct;
class TKRScriptVariableTable;

// The resource type of an object that was never opened from a blueprint.
inline constexpr int32_t kNoResourceType = 0xFFFF;

class TKRObject {
public:
    TKRObject();
    ~TKRObject();
    TKRObject(const TKRObject&) = delete;
    TKRObject& operator=(const TKRObject&) = delete;

    // Copies every field but the variable table, which the kinds copy themselves.
    TKRObject& Assign(const TKRObject& source);
    // Every field but the variable table; stops at the first difference.
    bool Equals(const TKRObject& other) const;

    // Sets TemplateResRef, then opens the blueprint. With requestedType -1 the first of
    // (resref, typeA) and (resref, typeB) that exists is opened and recorded as ResourceType;
    // null when neither exists. Any other type is opened and recorded whether or not it
    // exists: the caller checks IsLoaded. Null as well when the file is of another file type.
    std::unique_ptr<CResGFF> LoadBlueprintGFF(const char* resRef, int32_t requestedType, const char* fileTypeA,
                                              const char* fileTypeB, uint16_t typeA, uint16_t typeB);

    CExoLocString LocName;
    CExoLocString Description;
    CExoString Comment;
    CResRef TemplateResRef;
    int32_t ResourceType = kNoResourceType;
    CExoString Tag;
    TKRScriptVariableTable* VarTable;  // owned, never null
};

// Opens the GFF resource (resRef, resourceType) and checks its 4-character file type.
// On success the caller owns the document; on failure nothing is handed out.
bool OpenGFFResource(std::unique_ptr<CResGFF>& document, CResStruct& topLevel, const char* resRef,
                     const char* expectedFileType, uint16_t resourceType);

// One property of an item.
struct KRItemPropertyDef {
    uint16_t PropertyName = 0;
    uint16_t Subtype = 0xFFFF;
    uint8_t CostTable = 0;
    uint16_t CostValue = 0;
    uint8_t Param1 = 255;
    uint8_t Param1Value = 0;
    uint8_t ChanceAppear = 100;
};

bool ItemPropertyEquals(const KRItemPropertyDef& a, const KRItemPropertyDef& b);
