// The part doors and placeables share: lock and key, trap, hit points, saving
// throws, appearance, animation state, conversation, faction, plot flag,
// portrait and the thirteen event scripts, with their GFF fields.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "objects/objectdata.h"

class TKRDoor;
class TKRPlaceable;

class TKRSituated : public TKRObject {
public:
    static constexpr int kScriptCount = 13;
    // The GFF labels of Scripts, in their stored order.
    static const char* const kScriptLabels[kScriptCount];

    TKRSituated();
    virtual ~TKRSituated();

    virtual TKRPlaceable* AsPlaceable() { return nullptr; }
    virtual TKRDoor* AsDoor() { return nullptr; }

    // Clears the name's texts (its StrRef stays), the resrefs and the tag, and sets the
    // field defaults and the unknown resource type; kinds then set their own type.
    void SetDefaults();
    // Object data, every field (Portrait included) and the local variables.
    TKRSituated& CopyFrom(const TKRSituated& source);
    // Object data, every field but Portrait, and the local variables.
    bool Compare(const TKRSituated& other) const;
    // A missing field keeps the value held, except for the legacy fallbacks.
    void ReadGFF(CResGFF& gff, const CResStruct& structure);
    // "Tag" through the scripts and "VarTable", in the stored order; "Portrait" is never written.
    void WriteGFF(CResGFF& gff, const CResStruct& structure) const;

    uint8_t AutoRemoveKey = 0;
    uint8_t CloseLockDC = 0;
    CResRef Conversation;
    int32_t Interruptable = 1;
    uint32_t Faction = 1;
    uint8_t Plot = 0;
    CExoString KeyName;
    uint8_t KeyRequired = 0;
    uint8_t Lockable = 1;
    uint8_t Locked = 0;
    uint8_t OpenLockDC = 0;
    int32_t PortraitId = 0;
    CResRef Portrait;  // only an input of PortraitId when a file names the portrait by resref
    uint8_t TrapDetectable = 1;
    uint8_t TrapDetectDC = 0;
    uint8_t TrapDisarmable = 1;
    uint8_t DisarmDC = 0;
    uint8_t TrapFlag = 0;
    uint8_t TrapOneShot = 1;
    uint8_t TrapType = 0;
    uint8_t AnimationState = 0;
    uint32_t Appearance = 0;
    int16_t HP = 10;
    int16_t CurrentHP = 10;
    uint8_t Hardness = 5;
    uint8_t Fort = 5;
    uint8_t Ref = 0;
    uint8_t Will = 0;
    // OnClosed, OnDamaged, OnDeath, OnDisarm, OnHeartbeat, OnLock, OnMeleeAttacked, OnOpen,
    // OnSpellCastAt, OnTrapTriggered, OnUnlock, OnUserDefined, OnClick.
    CResRef Scripts[kScriptCount];
};
