// The data of a random item generator: the item blueprints treasure is drawn from,
// the treasure value and the switch for scaling by level, with its GFF fields.
#pragma once
#include <cstdint>
#include <vector>

#include "exobase/exostring.h"
#include "objects/objectdata.h"

class CResGFF;
struct CResStruct;

class TKRItemGenerator : public TKRObject {
public:
    static constexpr uint8_t kDefaultValue = 2;
    // Struct id of each "ResRefList" element.
    static constexpr uint32_t kResRefElementStructId = 1;

    TKRItemGenerator() = default;

    void ClearResRefs();
    // Missing fields take their defaults, but a struct without "ResRefList" keeps the list;
    // list elements without "ResRefElement" are skipped.
    void ReadGFF(CResGFF& gff, const CResStruct& structure);
    // One list element per resref, empty ones too.
    void WriteGFF(CResGFF& gff, const CResStruct& structure) const;

    std::vector<CResRef> ResRefList;  // in order
    uint8_t Scale = 0;                // scale by level: 0 off, anything else on
    uint8_t Value = kDefaultValue;    // a row of "TreasureScale"
};
