// The data of one item, shared by item blueprints and placed items: base item,
// flags, properties, model parts, colours and an inner inventory, with its copy
// and compare rules, armour class, robe rule, effect model and gold value.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exolocstring.h"
#include "objects/container.h"
#include "objects/objectdata.h"

class C2DA;
class CResGFF;
struct CResStruct;
struct Gob;

class TKRItem : public TKRObject, public TKRContainer {
public:
    static constexpr int kArmorParts = 19;
    static constexpr int kColorCount = 6;
    static constexpr int kTorsoPart = 7;
    static constexpr uint16_t kCastSpellProperty = 15;
    static constexpr uint16_t kProperty44 = 44;

    TKRItem();
    ~TKRItem();

    // Becomes a copy of the other: object data, item fields, parts, colours, properties,
    // the inventory (converted where the forms allow) and the local variables.
    void Assign(const TKRItem& other);
    // The item data without the inventory.
    bool Equals(const TKRItem& other) const;
    bool EqualsWithInventory(const TKRItem& other) const;

    void ClearProperties();
    // Appends a copy of the record; the counters follow.
    void AppendProperty(const KRItemPropertyDef& property);
    // The Subtype of the first spell-casting record, -1 when there is none.
    int32_t FindProperty15() const;
    int32_t CountProperties() const { return static_cast<int32_t>(Properties.size()); }

    // Stores the type and replaces the part table by one of 1, 3 or 19 zero bytes; other
    // types keep the previous size.
    void SetModelType(int32_t type);

    // The gold value by the cost rule; also stored in Cost.
    int32_t CalculateCost();
    // The armour class of the torso part, rounded half up; 0 unless armour.
    int32_t GetArmorClass() const;

    // The item fields of a GFF struct.
    void ReadGFF(CResGFF& gff, const CResStruct& structure);
    void WriteGFF(CResGFF& gff, const CResStruct& structure) const;

    bool HasParts() const { return Parts != nullptr; }
    bool HasColors() const { return Colors != nullptr; }
    // Part byte i, 0 outside the table.
    uint8_t Part(int i) const { return Parts && i >= 0 && i < PartCount ? Parts[i] : 0; }
    // A zeroed colour block when there is none.
    void EnsureColors();

    int32_t ModelType = 0;  // 0 simple, 1 coloured, 2 three parts, 3 armour
    int32_t BaseItem = 0;   // row of the base item table; -1: none
    std::vector<KRItemPropertyDef> Properties;
    uint8_t Charges = 0;
    uint8_t Property15Count = 0;
    uint8_t Property44Count = 0;
    int32_t Cost = 0;
    uint8_t Stolen = 0;
    uint16_t StackSize = 0;
    uint8_t Plot = 0;
    int32_t AddCost = 0;
    uint8_t Identified = 0;
    uint8_t Cursed = 0;
    int32_t PartCount = 0;
    std::unique_ptr<uint8_t[]> Parts;   // PartCount bytes, or none
    std::unique_ptr<uint8_t[]> Colors;  // kColorCount bytes, or none: Leather1, Leather2, Cloth1,
                                        // Cloth2, Metal1, Metal2
    CExoLocString DescIdentified;

protected:
    // Copies the other's parts and colours (allocating what is missing).
    void CopyModelData(const TKRItem& other);
};

// Part bytes and colours of a model type; false for an unknown type.
bool GetItemModelDataSizes(int32_t modelType, int& partCount, int& colorCount);

// One row of an armour part table.
struct ArmorPartEntry {
    uint8_t Row = 0;
    float CostModifier = 0.0f;
    float ACBonus = 0.0f;
};
// The twelve armour part tables in table-number order.
using ArmorPartTables = std::vector<std::vector<ArmorPartEntry>>;
inline constexpr int kArmorPartTableCount = 12;
inline constexpr int kRobeTable = 11;

// Unsorted: every row in row order (position = row). Sorted: rows with an AC bonus, in
// ascending order of it.
void LoadArmorPartTables(ArmorPartTables& tables, bool sorted);
void FillArmorPartTableMap(uint8_t (&map)[TKRItem::kArmorParts]);
void FreeArmorPartTables(ArmorPartTables& tables);
// Where an entry of that bonus goes in a sorted table.
size_t FindArmorPartInsertPosition(const std::vector<ArmorPartEntry>& list, float bonus);
// The 2DA name of an armour part table; null outside 0 to 11.
const char* ArmorPartTableName(int table);
// GFF label of armour part i; null outside 0 to 18.
const char* ArmorPartLabel(int part);

// flags[i] := 1 when the robe row hides body part i. Tables not given are loaded for the
// call; without either table every flag is 0.
void GetRobeHiddenParts(int32_t robeRow, uint8_t* flags, C2DA* partNames, C2DA* robeTable);

// The name of the item's effect model ("" when its properties give none).
CExoString GetItemVisualEffectModel(const TKRItem& item);
// Attaches the item's effect model to the scene object when the model exists.
void AttachItemVisualEffect(const TKRItem& item, Gob* gob);
