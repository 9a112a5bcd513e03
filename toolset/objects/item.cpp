/*
 * Copies, compares and prices one item record and picks its effect model. The model type fixes the
 * size of the part table; for armour, a part byte is a row number in one of the twelve part
 * tables. Armour class and armour price need those tables loaded unsorted, so that row and
 * position agree. Pricing and the effect rules both walk the property list, whose two counters
 * have to change together with it.
 */
#include "objects/item.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "exobase/c2da.h"
#include "exobase/exobase.h"
#include "exobase/exodebug.h"
#include "exobase/exoresman.h"
#include "module/scriptvariables.h"
#include "objects/baseitems.h"
#include "objects/itemproperties.h"
#include "objects/saturate_internal.h"
#include "veyra/scene/gob.h"

namespace {

constexpr uint16_t kResType2da = 2017;
constexpr uint16_t kResTypeMdl = 2002;

// The index is the table number stored in kArmorPartTableMap, and the loader pushes its lists in
// this order. PARTS_ROBE has to stay last, at kRobeTable, because the loader stops there when that
// 2DA is missing.
constexpr const char* kArmorPartTableNames[kArmorPartTableCount] = {
    "PARTS_CHEST",    "PARTS_PELVIS", "PARTS_BELT",    "PARTS_LEGS", "PARTS_SHIN", "PARTS_FOOT",
    "PARTS_SHOULDER", "PARTS_BICEP",  "PARTS_FOREARM", "PARTS_HAND", "PARTS_NECK", "PARTS_ROBE"};

// Table number by armour part; left and right parts share one. Part 7, the torso, maps to 0
// (PARTS_CHEST), parts 0 and 1 to 5 (PARTS_FOOT) and part 18 to 11 (PARTS_ROBE).
constexpr uint8_t kArmorPartTableMap[TKRItem::kArmorParts] = {5, 5, 4, 4, 3, 3, 1, 0, 2, 10,
                                                              8, 8, 7, 7, 6, 6, 9, 9, 11};

// Same part order as kArmorPartTableMap. The strings are GFF field names, so a changed order or
// spelling would misread existing files. The thighs run left then right, unlike the other pairs.
constexpr const char* kArmorPartLabels[TKRItem::kArmorParts] = {
    "ArmorPart_RFoot",  "ArmorPart_LFoot",  "ArmorPart_RShin",  "ArmorPart_LShin",  "ArmorPart_LThigh",
    "ArmorPart_RThigh", "ArmorPart_Pelvis", "ArmorPart_Torso",  "ArmorPart_Belt",   "ArmorPart_Neck",
    "ArmorPart_RFArm",  "ArmorPart_LFArm",  "ArmorPart_RBicep", "ArmorPart_LBicep", "ArmorPart_RShoul",
    "ArmorPart_LShoul", "ArmorPart_RHand",  "ArmorPart_LHand",  "ArmorPart_Robe"};

using itemcost::SaturateToInt32;

// Overload for 64-bit integers beside the one taken from itemcost, so integer sums and products
// are clamped without passing through floating point: 3000000000 becomes 2147483647.
int32_t SaturateToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

const CKRBaseItem* BaseItemRow(int32_t row) { return g_pBaseItemArray ? g_pBaseItemArray->GetBaseItem(row) : nullptr; }

bool ResourceExists(const CResRef& name, uint16_t type) { return g_pExoResMan && g_pExoResMan->Exists(name, type); }

// The armour class from loaded unsorted tables: the torso's AC bonus, rounded half up.
// A torso row the chest table lacks gives 0.
int32_t ArmorClassFrom(const ArmorPartTables& tables, uint8_t torsoRow) {
    // Table 0 is PARTS_CHEST. The row serves directly as an index, which holds only for tables
    // loaded unsorted.
    if (tables.empty() || torsoRow >= tables[0].size()) return 0;
    const float x = 0.0f + tables[0][torsoRow].ACBonus;
    int32_t n = SaturateToInt32(static_cast<long double>(x));
    // The remainder decides the rounding: a bonus of 2.5 with n = 2 leaves 0.5 and gives 3, while
    // 2.4 leaves 0.4 and stays 2.
    if (static_cast<long double>(x) - n >= 0.5L) ++n;
    return n;
}

// Logging is optional: without a log the warning is dropped and pricing goes on.
void WriteCostWarning(const TKRItem& item, int part, int value, size_t available) {
    if (!g_pExoBase || !g_pExoBase->Log) return;
    CExoString line;
    // %s needs a valid pointer, so a null text is replaced by "". The temporary strings live until
    // the end of this statement, long enough for Format to read them.
    line.Format("TKRItem::CalculateCost(): In item %s, part number %d has value %d, exceeding the %d available parts\n",
                item.TemplateResRef.CopyToString().Text() ? item.TemplateResRef.CopyToString().Text() : "", part, value,
                static_cast<int>(available));
    g_pExoBase->Log->WriteToLogFile(line);
}

// True when the "VFX" cell of that row of the cost table is present and not 0.
bool GetCostTableVFX(const char* table, int32_t row) {
    // The table object is built and loaded again for each call, so a search over many properties
    // repeats this work.
    C2DA costs{CResRef(table)};
    if (!costs.Load()) return false;
    int32_t vfx = 0;
    return costs.GetInteger(row, CExoString("VFX"), vfx) && vfx != 0;
}

const char* DamageSuffix(int32_t damageType) {
    switch (damageType) {
    case 6: return "_fxacid";
    case 7: return "_fxfrost";
    case 9: return "_fxelect";
    case 10: return "_fxfire";
    case 13: return "_fxsonic";
    default: return nullptr;
    }
}

// Property 83 names its effect directly: Subtype 3 gives "_fxfire". The bound must match the
// length of kEffects, or the index would run past the array.
const char* VisualEffectSuffix(const KRItemPropertyDef& p) {
    static constexpr const char* kEffects[] = {"_fxacid", "_fxfrost", "_fxelect", "_fxfire",
                                               "_fxsonic", "_fxholy", "_fxneg"};
    if (p.PropertyName == 83 && p.Subtype < 7) return kEffects[p.Subtype];
    return nullptr;
}

// Finds the damage type, then asks the cost table whether that amount of damage shows an effect at
// all. Property 17 with Param1Value 10 gives "_fxfire" if the row CostValue has a VFX cell other
// than 0.
const char* DamageRuleSuffix(const KRItemPropertyDef& p) {
    int32_t damageType = -1;
    // Property 16 keeps the damage type in Subtype; 17, 18 and 19 keep it in Param1Value. For 17
    // and 19 HolyRuleSuffix reads the Subtype as well.
    if (p.PropertyName == 16) damageType = p.Subtype;
    else if (p.PropertyName == 17 || p.PropertyName == 18 || p.PropertyName == 19) damageType = p.Param1Value;
    else return nullptr;
    if (!GetCostTableVFX("iprp_damagecost", p.CostValue)) return nullptr;
    return DamageSuffix(damageType);
}

const char* HolyRuleSuffix(const KRItemPropertyDef& p) {
    switch (p.PropertyName) {
    case 36: return "_fxholy";
    case 67: return GetCostTableVFX("iprp_meleecost", p.CostValue) ? "_fxneg" : nullptr;
    case 48: return p.Subtype == 17 || p.Subtype == 24 || p.Subtype == 25 ? "_fxneg" : nullptr;
    // 17 and 19 below also belong to the damage rule. That rule runs first over the whole list, so
    // these cases count only when it found nothing.
    case 7:
    case 17:
    case 57:
        return p.Subtype == 4 ? "_fxneg" : p.Subtype == 5 ? "_fxholy" : nullptr;
    case 9:
    case 19:
    case 59:
        // Within 0 to 8 the remainder by 3 decides: 0 gives "_fxneg", 2 gives "_fxholy" and 1
        // (Subtypes 1, 4 and 7) gives nothing.
        if (p.Subtype == 0 || p.Subtype == 3 || p.Subtype == 6) return "_fxneg";
        if (p.Subtype == 2 || p.Subtype == 5 || p.Subtype == 8) return "_fxholy";
        return nullptr;
    default: return nullptr;
    }
}

}  // namespace

// An unknown type leaves both outputs untouched. SetModelType and ReadGFF rely on the false result
// to keep the previous PartCount.
bool GetItemModelDataSizes(int32_t modelType, int& partCount, int& colorCount) {
    switch (modelType) {
    case 0: partCount = 1; colorCount = 0; return true;
    case 1: partCount = 1; colorCount = TKRItem::kColorCount; return true;
    case 2: partCount = 3; colorCount = 0; return true;
    case 3: partCount = TKRItem::kArmorParts; colorCount = TKRItem::kColorCount; return true;
    default: return false;
    }
}

// Starts in blueprint form; the constructors of TKRItemInstance switch ContainerForm to
// kPlacedForm.
TKRItem::TKRItem() : TKRContainer(kItem, kBlueprintForm) {}

TKRItem::~TKRItem() = default;

void TKRItem::EnsureColors() {
    // make_unique zeroes the new block, and colours already present are kept.
    if (!Colors) Colors = std::make_unique<uint8_t[]>(kColorCount);
}

void TKRItem::CopyModelData(const TKRItem& other) {
    if (other.Parts) {
        // A table of the other's size, whatever this one held before.
        PartCount = other.PartCount;
        Parts = std::make_unique<uint8_t[]>(static_cast<size_t>(PartCount > 0 ? PartCount : 0));
        if (PartCount > 0) std::memcpy(Parts.get(), other.Parts.get(), static_cast<size_t>(PartCount));
    }
    if (other.Colors) {
        EnsureColors();
        std::memcpy(Colors.get(), other.Colors.get(), kColorCount);
    }
}

void TKRItem::Assign(const TKRItem& other) {
    // Needed because ClearProperties below would empty the very list that is about to be copied.
    if (&other == this) return;
    TKRObject::Assign(other);
    Stolen = other.Stolen;
    DescIdentified = other.DescIdentified;
    BaseItem = other.BaseItem;
    ModelType = other.ModelType;
    Charges = other.Charges;
    Cost = other.Cost;
    PartCount = other.PartCount;
    StackSize = other.StackSize;
    Plot = other.Plot;
    AddCost = other.AddCost;
    Identified = other.Identified;
    Cursed = other.Cursed;
    CopyModelData(other);
    ClearProperties();
    // Pushed directly instead of through AppendProperty, since the counters are taken over from
    // the other item just below. Counting here too would be wasted work.
    for (const KRItemPropertyDef& property : other.Properties) Properties.push_back(property);
    Property15Count = other.Property15Count;
    Property44Count = other.Property44Count;
    AssignContents(other);
    VarTable->Assign(*other.VarTable);
}

// Compares plain fields first, then model bytes, properties and local variables. The property
// counters are not compared.
bool TKRItem::Equals(const TKRItem& other) const {
    if (!TKRObject::Equals(other)) return false;
    if (Stolen != other.Stolen || !(DescIdentified == other.DescIdentified) || BaseItem != other.BaseItem ||
        ModelType != other.ModelType || Charges != other.Charges || Cost != other.Cost ||
        PartCount != other.PartCount || StackSize != other.StackSize || Plot != other.Plot ||
        AddCost != other.AddCost || Identified != other.Identified || Cursed != other.Cursed)
        return false;
    int partCount = 0, colorCount = 0;
    // ModelType is already known to match, so one size query serves both items. For types 0 and 2
    // colorCount is 0: the colour bytes are ignored, but having a colour block on one side alone
    // still makes the items differ.
    if (GetItemModelDataSizes(ModelType, partCount, colorCount)) {
        // Both tables hold PartCount bytes; compare no more than that.
        const int compared = partCount < PartCount ? partCount : PartCount;
        if ((Parts != nullptr) != (other.Parts != nullptr)) return false;
        if (Parts && compared > 0 && std::memcmp(Parts.get(), other.Parts.get(), static_cast<size_t>(compared)) != 0)
            return false;
        if ((Colors != nullptr) != (other.Colors != nullptr)) return false;
        if (Colors && colorCount > 0 && std::memcmp(Colors.get(), other.Colors.get(), kColorCount) != 0) return false;
    }
    if (Properties.size() != other.Properties.size()) return false;
    // Compared position by position, so the same records in another order make the items unequal.
    for (size_t i = 0; i < Properties.size(); ++i)
        if (!ItemPropertyEquals(Properties[i], other.Properties[i])) return false;
    return VarTable->Equals(*other.VarTable);
}

bool TKRItem::EqualsWithInventory(const TKRItem& other) const {
    return Equals(other) && TKRContainer::Equals(other);
}

void TKRItem::ClearProperties() {
    Properties.clear();
    Property15Count = 0;
    Property44Count = 0;
}

// The way to add a record so that the counters stay right. Code that fills Properties directly, as
// Assign does, has to set both counters itself.
void TKRItem::AppendProperty(const KRItemPropertyDef& property) {
    Properties.push_back(property);
    if (property.PropertyName == kCastSpellProperty) ++Property15Count;
    if (property.PropertyName == kProperty44) ++Property44Count;
}

int32_t TKRItem::FindProperty15() const {
    for (const KRItemPropertyDef& property : Properties)
        if (property.PropertyName == kCastSpellProperty) return property.Subtype;
    return -1;
}

// Discards the old part bytes even when the type does not change; colours are left alone. Going
// from type 3 to 2 replaces 19 bytes by 3 zero bytes, while going from 3 to an unknown type gives
// 19 zero bytes again.
void TKRItem::SetModelType(int32_t type) {
    ModelType = type;
    int partCount = 0, colorCount = 0;
    if (GetItemModelDataSizes(type, partCount, colorCount)) PartCount = partCount;
    Parts.reset();
    if (PartCount > 0) Parts = std::make_unique<uint8_t[]>(static_cast<size_t>(PartCount));
}

// Loads the part tables on each call although just the chest table is read. A torso byte of 5
// takes the ACBonus of row 5 in PARTS_CHEST.
int32_t TKRItem::GetArmorClass() const {
    if (ModelType != 3) return 0;
    ArmorPartTables tables;
    LoadArmorPartTables(tables, false);
    const int32_t armorClass = ArmorClassFrom(tables, Part(kTorsoPart));
    FreeArmorPartTables(tables);
    return armorClass;
}

// Builds a base price, adds the property costs, then applies stack, multiplier and AddCost in that
// order. With base 100, positive sum 2, negative sum -1, spell total 50, stack 3, multiplier 2 and
// AddCost 10: 100 + 4000 - 1000 + 50 = 3150, times 3 is 9450, times 2 is 18900, plus 10 is 18910.
int32_t TKRItem::CalculateCost() {
    // A base item row that does not exist prices the item at 0 before its additional cost.
    const CKRBaseItem* baseItem = BaseItemRow(BaseItem);
    const long double multiplier = baseItem ? baseItem->ItemMultiplier : 0.0f;
    // A StackSize of 0 is priced as the Stacking value of the base item. The 64-bit type makes the
    // later product with cost run in 64 bits.
    const int64_t stack = StackSize != 0 ? StackSize : (baseItem ? baseItem->Stacking : 0);

    float base = 0.0f;
    if (ModelType == 3) {
        ArmorPartTables tables;
        LoadArmorPartTables(tables, false);
        uint8_t map[kArmorParts];
        FillArmorPartTableMap(map);
        C2DA armor{CResRef("ARMOR")};
        armor.Load();
        const int32_t armorClass = ArmorClassFrom(tables, Part(kTorsoPart));
        int32_t armorCost = 0;
        // The armour class is the row number in ARMOR, so the torso part sets the starting price
        // and the part modifiers adjust it.
        armor.GetInteger(armorClass, CExoString("Cost"), armorCost);
        base = static_cast<float>(armorCost);
        for (int i = 0; i < PartCount && i < kArmorParts; ++i) {
            const std::vector<ArmorPartEntry>* table = map[i] < tables.size() ? &tables[map[i]] : nullptr;
            const size_t available = table ? table->size() : 0;
            if (Parts[i] < available) {
                // The sum is formed in long double but stored as float after each part. Another
                // type or order of addition could round differently and shift prices.
                base = static_cast<float>(static_cast<long double>(base) + (*table)[Parts[i]].CostModifier);
            } else {
                // A part byte beyond its table adds nothing to the price; it is just reported.
                WriteCostWarning(*this, i, Parts[i], available);
            }
        }
        FreeArmorPartTables(tables);
    } else if (baseItem) {
        base = baseItem->BaseCost;
    }

    ItemPropertiesArray costs;
    float positive = 0.0f;
    float negative = 0.0f;
    for (const KRItemPropertyDef& property : Properties) {
        // Records with any other ChanceAppear do not count towards the price.
        if (property.ChanceAppear != 100) continue;
        // Spell-casting records are gathered inside costs and come back as one amount from
        // GetTotalCost, outside the squared sums.
        if (property.PropertyName == kCastSpellProperty) {
            costs.AddPropertyCost(property);
            continue;
        }
        const float value = costs.GetPropertyCost(property);
        // The two signs are summed apart because each sum is squared on its own below: 3 and -1
        // give 9000 - 1000, not 4000.
        if (value > 0.0f) positive = static_cast<float>(static_cast<long double>(positive) + value);
        else negative = static_cast<float>(static_cast<long double>(negative) + value);
    }

    // Every stored step saturates at the 32-bit range so that large costs and stacks cannot
    // overflow; ordinary results are not affected.
    const long double p = positive, n = negative;
    int32_t cost = SaturateToInt32(static_cast<long double>(base));
    cost = SaturateToInt32(cost + p * p * 1000.0L);
    // Squaring loses the sign of n, so the factor -1000 restores it.
    cost = SaturateToInt32(cost + n * n * -1000.0L);
    cost = SaturateToInt32(static_cast<int64_t>(cost) + costs.GetTotalCost());
    // Multiplied before clamping: a stack of 50000 at a cost of 100000 is 5000000000 and ends at
    // 2147483647.
    cost = SaturateToInt32(stack * cost);
    cost = SaturateToInt32(cost * multiplier);
    // The floor comes before AddCost, which is also outside stack and multiplier: it is added once
    // for the whole stack, at face value.
    if (cost < 0) cost = 0;
    cost = SaturateToInt32(static_cast<int64_t>(cost) + AddCost);
    Cost = cost;
    return cost;
}

const char* ArmorPartTableName(int table) {
    return table >= 0 && table < kArmorPartTableCount ? kArmorPartTableNames[table] : nullptr;
}

const char* ArmorPartLabel(int part) {
    return part >= 0 && part < TKRItem::kArmorParts ? kArmorPartLabels[part] : nullptr;
}

void FillArmorPartTableMap(uint8_t (&map)[TKRItem::kArmorParts]) {
    // map is a reference to an array, so sizeof covers all 19 bytes; with a pointer parameter it
    // would be the size of the pointer.
    std::memcpy(map, kArmorPartTableMap, sizeof map);
}

// Binary search over ascending bonuses. For {0, 1, 3, 5} and bonus 2 it tries index 1, then 2, and
// returns 2, in front of the 3.
size_t FindArmorPartInsertPosition(const std::vector<ArmorPartEntry>& list, float bonus) {
    if (list.empty()) return 0;
    // This test and the next settle a list of one entry. Past them the front is at most bonus and
    // the back is above it, and the loop keeps that true for lo and hi.
    if (list.front().ACBonus > bonus) return 0;
    if (list.back().ACBonus <= bonus) return list.size();
    size_t lo = 0, hi = list.size() - 1;
    for (;;) {
        const size_t mid = (lo + hi) / 2;
        // Once lo and hi are neighbours, mid equals lo and hi is the first entry above bonus.
        // Without this exit the loop would not end.
        if (mid == hi || mid == lo) return hi;
        if (list[mid].ACBonus > bonus) hi = mid;
        else if (list[mid].ACBonus < bonus) lo = mid;
        else return mid;
    }
}

void LoadArmorPartTables(ArmorPartTables& tables, bool sorted) {
    tables.clear();
    for (int k = 0; k < kArmorPartTableCount; ++k) {
        const CResRef name(kArmorPartTableNames[k]);
        // The robe table alone may be absent. A single zero entry stands in for it, so index 11
        // stays valid and a robe byte of 0 adds no cost.
        if (k == kRobeTable && !ResourceExists(name, kResType2da)) {
            tables.push_back({ArmorPartEntry{}});
            return;
        }
        std::vector<ArmorPartEntry> list;
        C2DA table(name);
        table.Load();
        for (int row = 0; row < table.m_nNumRows; ++row) {
            ArmorPartEntry entry;
            entry.Row = static_cast<uint8_t>(row);
            table.GetFloat(row, CExoString("COSTMODIFIER"), entry.CostModifier);
            const bool hasBonus = table.GetFloat(row, CExoString("ACBONUS"), entry.ACBonus);
            if (!sorted) {
                // Rows without a bonus are kept too, because dropping one would shift the later
                // rows away from their row numbers.
                list.push_back(entry);
            } else if (hasBonus) {
                const size_t at = FindArmorPartInsertPosition(list, entry.ACBonus);
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), entry);
            }
        }
        tables.push_back(std::move(list));
    }
}

void FreeArmorPartTables(ArmorPartTables& tables) { tables.clear(); }

// flags must have room for 19 bytes. They are cleared before anything is loaded, so an early
// return leaves all parts visible.
void GetRobeHiddenParts(int32_t robeRow, uint8_t* flags, C2DA* partNames, C2DA* robeTable) {
    if (!flags) return;
    std::memset(flags, 0, TKRItem::kArmorParts);
    // These own the tables loaded here and free them on return; tables passed in stay with the
    // caller.
    std::unique_ptr<C2DA> ownRobes;
    std::unique_ptr<C2DA> ownNames;
    if (!robeTable) {
        const CResRef robes("PARTS_ROBE");
        if (!ResourceExists(robes, kResType2da)) return;
        ownRobes = std::make_unique<C2DA>(robes);
        if (!ownRobes->Load()) return;
        robeTable = ownRobes.get();
    }
    if (!partNames) {
        ownNames = std::make_unique<C2DA>(CResRef("CAPart"));
        if (!ownNames->Load()) return;
        partNames = ownNames.get();
    }
    for (int i = 0; i < TKRItem::kArmorParts; ++i) {
        CExoString name;
        // Column 1 of row i names the body part, and "HIDE" plus that name is the column looked up
        // in the robe row.
        partNames->GetString(i, 1, name);
        const CExoString column = CExoString("HIDE") + name;
        int32_t hidden = 0;
        flags[i] = robeTable->GetInteger(robeRow, column, hidden) && hidden != 0 ? 1 : 0;
    }
}

CExoString GetItemVisualEffectModel(const TKRItem& item) {
    const CKRBaseItem* baseItem = BaseItemRow(item.BaseItem);
    if (!baseItem) return CExoString();
    using Rule = const char* (*)(const KRItemPropertyDef&);
    // The rule loop is outside the property loop, so rule priority beats list order: with property
    // 36 first and property 83 of Subtype 3 after it, the result ends in "_fxfire", not "_fxholy".
    for (Rule rule : {Rule(&VisualEffectSuffix), Rule(&DamageRuleSuffix), Rule(&HolyRuleSuffix)}) {
        for (const KRItemPropertyDef& property : item.Properties) {
            if (const char* suffix = rule(property)) {
                return baseItem->ItemClass + CExoString(suffix);
            }
        }
    }
    return CExoString();
}

void AttachItemVisualEffect(const TKRItem& item, Gob* gob) {
    const CExoString name = GetItemVisualEffectModel(item);
    if (name.IsEmpty() || !gob || !ResourceExists(CResRef(name), kResTypeMdl)) return;
    // No null test is needed: a non-empty name means GetItemVisualEffectModel has already found
    // this row.
    const CKRBaseItem* baseItem = BaseItemRow(item.BaseItem);
    CExoString node("fx_node");
    // Apart from these three base items, the effect hangs on the node that bears the name of the
    // item's first part model.
    if (item.BaseItem != 4 && item.BaseItem != 35 && item.BaseItem != 47)
        node = baseItem->GetModelResRef(0, item.Part(0), 'm').CopyToString();
    gob->AttachModel(name.Text(), node.Text());
}
