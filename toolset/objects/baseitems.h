// The base item table: every row of "BASEITEMS" read once, and the part model and
// icon names an item's row gives.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"

// One row of the base item table. Byte fields keep the low 8 bits of their cell.
class CKRBaseItem {
public:
    static constexpr int kItemClassLength = 10;
    static constexpr int kRequiredFeatColumns = 5;

    // The talk-table text of Name.
    CExoString GetName() const;
    // The resref of a part model or icon: class, a part or gender letter and a number of at
    // least three digits. An empty resref for a part index outside 0 to 2 on a three-part row.
    CResRef GetModelResRef(int partIndex, uint16_t number, char letter) const;
    CResRef GetIconResRef(int partIndex, uint16_t number, char letter) const;

    // Replaces the feats by `count` zero entries.
    void SetRequiredFeatCount(uint8_t count);
    // Stored only when index < count.
    void SetRequiredFeat(uint8_t index, uint16_t feat);
    // The feat, or -1 when index >= count.
    int32_t GetRequiredFeat(uint8_t index) const;
    int32_t RequiredFeatCount() const { return static_cast<int32_t>(RequiredFeats.size()); }

    int32_t Name = -1;
    int32_t EquipableSlots = 0;
    uint8_t WeaponWield = 0;
    uint8_t WeaponType = 0;
    int32_t MinRange = 0;
    int32_t MaxRange = 0;
    uint8_t InvSlotWidth = 0;
    uint8_t InvSlotHeight = 0;
    uint8_t ModelType = 0;
    uint8_t ChargesStarting = 0;
    uint8_t RangedWeapon = 0;
    uint8_t WeaponSize = 0;
    uint8_t NumDice = 0;
    uint8_t DieToRoll = 0;
    uint8_t CritThreat = 0;
    uint8_t CritHitMult = 0;
    uint8_t Category = 0;
    float BaseCost = 0.0f;
    uint16_t Stacking = 0;
    float ItemMultiplier = 0.0f;
    int32_t Description = 0;
    uint8_t MinProps = 0;
    uint8_t MaxProps = 0;
    uint8_t PropColumn = 0;
    uint8_t StorePanel = 0;
    uint8_t StorePanelSort = 0;
    uint8_t AnimSlashL = 0;
    uint8_t AnimSlashR = 0;
    uint8_t AnimSlashS = 0;
    uint8_t ILRStackSize = 0;
    float PrefAttackDist = 0.0f;
    CExoString ItemClass;  // at most kItemClassLength characters
    int32_t Part1EnvMap = 0;
    int32_t Part2EnvMap = 0;
    int32_t Part3EnvMap = 0;
    CResRef DefaultIcon;
    CResRef DefaultModel;
    int32_t CanRotateIcon = 0;
    int32_t Container = 0;
    int32_t GenderSpecific = 0;
    uint8_t InvSoundType = 0;
    std::vector<uint16_t> RequiredFeats;  // present "ReqFeat" cells in column order
    int32_t BaseItemStatRef = 0;
    uint8_t RotateOnGround = 0;
    int32_t TenthLBS = 0;
    uint8_t BaseAC = 0;
    uint8_t AC_Enchant = 0;
    uint8_t WeaponMatType = 0;
    uint8_t ArmorCheckPen = 0;
    uint8_t AmmunitionType = 0;
    uint8_t QBBehaviour = 0;
    uint8_t ArcaneSpellFailure = 0;

private:
    CResRef PartResRef(const char* prefix, int partIndex, uint16_t number, char letter) const;
};

class CKRBaseItemArray {
public:
    CKRBaseItemArray() = default;
    CKRBaseItemArray(const CKRBaseItemArray&) = delete;
    CKRBaseItemArray& operator=(const CKRBaseItemArray&) = delete;

    // Reads "BASEITEMS" through the resource manager; an empty table when it does not load.
    void Load();
    // Null when the table is empty or the row is negative or past the last.
    CKRBaseItem* GetBaseItem(int32_t row) const;
    int32_t GetCount() const { return static_cast<int32_t>(Rows.size()); }

private:
    std::vector<std::unique_ptr<CKRBaseItem>> Rows;  // row i is row i of the table
};

// The program's base item table, set by the main window (tests set it directly). Not owned here.
extern CKRBaseItemArray* g_pBaseItemArray;
