// The data of a trigger: a region that runs scripts when creatures enter, stay
// or leave, may carry a trap and may link to another area or object; shared by
// the trigger blueprint and the placed trigger.
#pragma once
#include <cstdint>

#include "objects/objectdata.h"

class CResGFF;
struct CResStruct;

class TKRTrigger : public TKRObject {
public:
    TKRTrigger();

    void SetDefaults();
    TKRTrigger& Assign(const TKRTrigger& source);
    // Portrait is left out.
    bool Equals(const TKRTrigger& other) const;
    // Missing or mistyped fields take the reading defaults, which differ from the
    // constructor's; "LinkedToFlags" and "LoadScreenID" keep their values when missing.
    void ReadGFF(CResGFF& gff, const CResStruct& structure);
    // The description and "Portrait" are not written.
    void WriteGFF(CResGFF& gff, const CResStruct& structure) const;

    int32_t Type = 0;
    uint32_t Faction = 1;
    uint8_t AutoRemoveKey = 0;
    float HighlightHeight = 3.0f;
    CExoString KeyName;
    int32_t PortraitId = 0;  // holds a 16-bit row
    CResRef Portrait;        // read from older files only
    uint8_t Cursor = 0;
    CResRef OnClick;
    CResRef ScriptHeartbeat;
    CResRef ScriptOnEnter;
    CResRef ScriptOnExit;
    CResRef ScriptUserDefine;
    CExoString LinkedTo;
    uint8_t LinkedToFlags = 0;
    uint16_t LoadScreenID = 0;
    uint8_t TrapDetectable = 1;
    uint8_t TrapDetectDC = 10;
    uint8_t TrapDisarmable = 1;
    uint8_t DisarmDC = 10;
    uint8_t TrapFlag = 0;
    uint8_t TrapOneShot = 1;
    uint8_t TrapType = 0;
    CResRef OnDisarm;
    CResRef OnTrapTriggered;
};
