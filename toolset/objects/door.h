// The door data part shared by door blueprints and placed doors: the situated
// part plus the area-transition link, the loading screen, the generic door type
// and the fail-to-open script, with the model lookups of the door tables.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "objects/situated.h"

class TKRDoor : public TKRSituated {
public:
    static constexpr int32_t kResourceType = 2042;
    // What LinkedTo names.
    enum LinkKind : uint8_t { kLinkNone = 0, kLinkDoor = 1, kLinkWaypoint = 2 };

    TKRDoor();

    TKRDoor* AsDoor() override { return this; }

    void SetDefaults();
    // The situated part, then the door fields (HasVisibleModel included).
    TKRDoor& Assign(const TKRDoor& source);
    bool Compare(const TKRDoor& other) const;
    // Ends by looking up the visible model, which opens a door that has none.
    void ReadGFF(CResGFF& gff, const CResStruct& structure);
    void WriteGFF(CResGFF& gff, const CResStruct& structure) const;

    // "Model" of the doortypes row Appearance, or, for Appearance 0, "ModelName" of the
    // genericdoors row GenericType; empty when the cell cannot be read.
    CExoString GetModelName() const;
    // The "VisibleModel" cell of the same row; 0 when it cannot be read.
    static int32_t LookupVisibleModel(uint32_t appearance, uint32_t genericType);
    // Stores the lookup; a door without a visible model stands open (AnimationState 1).
    void UpdateVisibleModel();

    CExoString LinkedTo;
    uint8_t LinkedToFlags = kLinkNone;
    uint16_t LoadScreenID = 0;
    uint32_t GenericType = 0;
    CResRef OnFailToOpen;
    int32_t HasVisibleModel = 1;  // not stored; from the door's table row
};

// The blueprint resref the doortypes row names, "kr_door_normal" when it cannot be read.
CExoString GetDoorTypeTemplateResRef(int row);
