/*
 * Answers questions about item properties from 2DA tables: which ones are offered, their names,
 * subtypes, parameters and costs. Three tables are loaded in the constructor and kept. The subtype
 * table is swapped by LoadSubtypeTable, which the parameter and cost lookups also call, so
 * SubtypeTable belongs to whichever property was asked about last. Cost and parameter tables are
 * loaded for a single call and dropped. Spell-casting costs take two stages: AddPropertyCost
 * gathers them, then GetTotalCost combines and clears them.
 */
#include "objects/itemproperties.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "exobase/c2da.h"
#include "objects/baseitems.h"
#include "objects/objectdata.h"
#include "objects/saturate_internal.h"
#include "services/tlkstrings.h"

namespace {

// Subtype table names with filtering rules of their own; compared with their case.
constexpr const char* kSpellSubtypes = "IPRP_SPELLS";
constexpr const char* kAmmoSubtypes = "IPRP_AMMOTYPE";

// The result is never null, so callers use it without testing the pointer.
std::unique_ptr<C2DA> LoadTable(const CExoString& name) {
    auto table = std::make_unique<C2DA>(CResRef(name));
    table->Load();  // a table that does not load answers every lookup as absent
    return table;
}

// The value is zeroed first, so a null table leaves 0. A false return can still leave the table's
// default in it, which GetCostTableIndex and GetDescriptionStrRef pass on.
bool PresentInteger(const C2DA* table, int32_t row, const char* column, int32_t& value) {
    value = 0;
    return table && table->GetInteger(row, CExoString(column), value);
}

bool PresentFloat(const C2DA* table, int32_t row, const char* column, float& value) {
    value = 0.0f;
    return table && table->GetFloat(row, CExoString(column), value);
}

CExoString ParamColumn(int n) { return CExoString(("Param" + std::to_string(n) + "ResRef").c_str()); }

}  // namespace

ItemPropertiesArray::ItemPropertiesArray()
    : ItemProps(LoadTable("ItemProps")),
      ItemPropDef(LoadTable("ItemPropDef")),
      CostTableIndex(LoadTable("IPRP_COSTTABLE")) {}

// Defined here because the header only forward-declares C2DA, and unique_ptr needs the complete
// type to delete it.
ItemPropertiesArray::~ItemPropertiesArray() = default;

int32_t ItemPropertiesArray::GetCostTableIndex(uint16_t property) const {
    int32_t index = 0;
    PresentInteger(ItemPropDef.get(), property, "CostTableResRef", index);
    return index;
}

CExoString ItemPropertiesArray::GetCostTableName(uint16_t costTable) const {
    CExoString name;
    if (!CostTableIndex->GetString(costTable, CExoString("Name"), name)) return CExoString();
    return name;
}

int32_t ItemPropertiesArray::GetSubtypeCount() const {
    return SubtypeTable && SubtypeTable->m_bLoaded ? SubtypeTable->m_nNumRows : 0;
}

int32_t ItemPropertiesArray::GetDescriptionStrRef(uint16_t property) const {
    int32_t strRef = 0;
    PresentInteger(ItemPropDef.get(), property, "Description", strRef);
    return strRef;
}

bool ItemPropertiesArray::GetPropertyName(uint16_t property, int32_t column, CExoString& name) const {
    CExoString available;
    // Availability is just the presence of this cell; its content is not looked at. The name below
    // comes from column 0 of ItemPropDef, addressed by position, so that column must stay first.
    if (!ItemProps->GetString(property, column, available)) return false;
    int32_t strRef = 0;
    if (!ItemPropDef->GetInteger(property, 0, strRef)) return false;
    name = GetTlkString(static_cast<uint32_t>(strRef));
    return true;
}

bool ItemPropertiesArray::LoadSubtypeTable(uint16_t property) {
    // Dropped before the lookup, so that after a false return no rows of an earlier property can
    // be read. SubtypeTableName keeps its old text in that case, which is why GetSubtypeName tests
    // the table before the name.
    SubtypeTable.reset();
    CExoString tableName;
    if (!ItemPropDef->GetString(property, CExoString("SubTypeResRef"), tableName)) return false;
    SubtypeTableName = tableName;
    SubtypeTable = LoadTable(tableName);
    // True means that a table name was found, not that the table loaded. A failed load shows later
    // as absent cells and a subtype count of 0.
    return true;
}

bool ItemPropertiesArray::GetSubtypeName(int32_t row, CExoString& name) const {
    if (!SubtypeTable) return false;
    const C2DA* table = SubtypeTable.get();
    // A use column allows the row only when its cell is present and not 0.
    auto allowedBy = [&](const char* column) {
        int32_t value = 0;
        return PresentInteger(table, row, column, value) && value != 0;
    };
    const bool spells = SubtypeTableName == kSpellSubtypes;
    bool usable = true;
    if (spells && BaseItem == kPotionBaseItem) {
        usable = allowedBy("PotionUse");
    } else if (spells && BaseItem == kWandBaseItem) {
        usable = allowedBy("WandUse");
    } else if (spells) {
        usable = allowedBy("GeneralUse");
    } else if (const CKRBaseItem* baseItem = g_pBaseItemArray ? g_pBaseItemArray->GetBaseItem(BaseItem) : nullptr;
               baseItem && baseItem->RangedWeapon > 0 && SubtypeTableName == kAmmoSubtypes) {
        // A base item with RangedWeapon 2 is offered only the rows whose AmmoType is 2, and an
        // absent cell hides the row. A base item with RangedWeapon 0 skips this filter and sees
        // every named row.
        int32_t ammo = 0;
        usable = PresentInteger(table, row, "AmmoType", ammo) && ammo == baseItem->RangedWeapon;
    }
    if (!usable) return false;
    int32_t strRef = 0;
    if (!PresentInteger(table, row, "name", strRef)) return false;
    name = GetTlkString(static_cast<uint32_t>(strRef));
    return true;
}

bool ItemPropertiesArray::GetSubtypeInteger(int32_t row, int32_t column, int32_t& value) const {
    value = 0;
    return SubtypeTable && SubtypeTable->GetInteger(row, column, value);
}

bool ItemPropertiesArray::GetParamTableIndex(uint16_t property, uint16_t subtype, int n, int32_t& index) {
    const CExoString column = ParamColumn(n);
    // Loading here replaces SubtypeTable, so a caller walking another property's subtypes must
    // load that table again afterwards. For n = 1 the column is "Param1ResRef" in both tables.
    if (LoadSubtypeTable(property) && SubtypeTable->GetInteger(subtype, column, index)) return true;
    return ItemPropDef->GetInteger(property, column, index);
}

bool ItemPropertiesArray::GetParamTableResRef(uint16_t property, uint16_t subtype, int n, CExoString& tableName) {
    int32_t paramTable = 0;
    if (!GetParamTableIndex(property, subtype, n, paramTable)) return false;
    const std::unique_ptr<C2DA> paramTables = LoadTable("IPRP_PARAMTABLE");
    return paramTables->GetString(paramTable, CExoString("TableResRef"), tableName);
}

bool ItemPropertiesArray::GetParamTableName(int32_t paramTable, CExoString& name) const {
    const std::unique_ptr<C2DA> paramTables = LoadTable("IPRP_PARAMTABLE");
    int32_t strRef = 0;
    if (!PresentInteger(paramTables.get(), paramTable, "Name", strRef)) return false;
    name = GetTlkString(static_cast<uint32_t>(strRef));
    return true;
}

bool ItemPropertiesArray::GetParamValueName(uint16_t property, uint16_t subtype, uint8_t value, int n,
                                            CExoString& name) {
    CExoString tableName;
    // Comes before the no-value case, so 255 gets its text only when the property has this
    // parameter; otherwise the result is false.
    if (!GetParamTableResRef(property, subtype, n, tableName)) return false;
    if (value == kNoParamValue) {
        name = GetTlkString(kNoParamValueText);
        return true;
    }
    const std::unique_ptr<C2DA> values = LoadTable(tableName);
    int32_t strRef = 0;
    if (!PresentInteger(values.get(), value, "Name", strRef)) return false;
    name = GetTlkString(static_cast<uint32_t>(strRef));
    return true;
}

float ItemPropertiesArray::GetPropertyCost(const KRItemPropertyDef& property) {
    // Each step is computed wide and its result kept as a single-precision float.
    float cost = 0.0f;
    float term = 0.0f;
    // A definition cost that is present, even 0, shuts out the subtype cost. With none there, a
    // subtype cost of 1.5 and a cost-table factor of 4 give 6. Without a cost-table cell the 1.5
    // is returned unmultiplied.
    const bool definitionCarriesCost = PresentFloat(ItemPropDef.get(), property.PropertyName, "Cost", term);
    if (definitionCarriesCost) cost = static_cast<float>(static_cast<long double>(cost) + term);
    // LoadSubtypeTable stands first in the condition, so SubtypeTable changes even when the
    // definition's cost is the one used.
    if (LoadSubtypeTable(property.PropertyName) && !definitionCarriesCost &&
        PresentFloat(SubtypeTable.get(), property.Subtype, "Cost", term))
        cost = static_cast<float>(static_cast<long double>(cost) + term);
    const std::unique_ptr<C2DA> costTable = LoadTable(GetCostTableName(property.CostTable));
    if (PresentFloat(costTable.get(), property.CostValue, "Cost", term))
        cost = static_cast<float>(static_cast<long double>(term) * cost);
    return cost;
}

void ItemPropertiesArray::AddPropertyCost(const KRItemPropertyDef& property) {
    if (!CollectedCosts) CollectedCosts = std::make_unique<std::vector<int32_t>>();
    long double sum = 0.0L;
    float factor = 0.0f;
    float term = 0.0f;
    const bool definitionCarriesCost = PresentFloat(ItemPropDef.get(), property.PropertyName, "Cost", term);
    if (definitionCarriesCost) sum += term;
    // An absent subtype cost still sets the factor: to the table's default, or 0 for "****".
    if (LoadSubtypeTable(property.PropertyName) && !definitionCarriesCost)
        SubtypeTable->GetFloat(property.Subtype, CExoString("Cost"), factor);
    const std::unique_ptr<C2DA> costTable = LoadTable(GetCostTableName(property.CostTable));
    // With no definition cost, a cost-table value of 3 and a subtype cost of 10 collect 30.
    if (PresentFloat(costTable.get(), property.CostValue, "Cost", term)) sum += term;
    const float value = static_cast<float>(sum * factor);
    // Goes through SaturateToInt32 because a plain cast of an out-of-range float to an integer is
    // undefined. An entry is added even when the value is 0.
    CollectedCosts->push_back(itemcost::SaturateToInt32(value));
}

// Costs of 100, 40, 30 and 25 give 15 + 13 for the two halves (12.5 rounds up), 30 for three
// quarters of 40, and 100 in full: 158.
int32_t ItemPropertiesArray::GetTotalCost() {
    if (!CollectedCosts) return 0;
    const std::vector<int32_t>& costs = *CollectedCosts;
    // The highest and second highest positive costs; ties keep the earlier entry.
    int32_t highest = 0, second = 0;
    // Positions are kept beside the values so that the halving loop skips exactly these two
    // entries and not others equal to them. With 50 and 50, the first is highest and the second is
    // second. The -1 matches no index, for when there is no such cost.
    ptrdiff_t highestAt = -1, secondAt = -1;
    for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(costs.size()); ++i) {
        int32_t candidate = costs[i];
        ptrdiff_t candidateAt = i;
        if (costs[i] > highest) {
            // The dethroned highest becomes the candidate for second place. With 40 followed by
            // 100, the 40 moves down to second instead of being lost.
            candidate = highest;
            candidateAt = highestAt;
            highest = costs[i];
            highestAt = i;
        }
        if (candidate > second) {
            second = candidate;
            secondAt = candidateAt;
        }
    }
    int32_t total = 0;
    for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(costs.size()); ++i) {
        if (i == highestAt || i == secondAt) continue;
        const float half = static_cast<float>(static_cast<long double>(costs[i]) * 0.5L);
        if (half != 0.0f) total = itemcost::SaturateToInt32(std::ceil(static_cast<long double>(half)) + total);
    }
    if (second != 0) total = itemcost::SaturateToInt32(std::ceil(static_cast<long double>(second) * 0.75L) + total);
    total = itemcost::SaturateToInt32(static_cast<long double>(total) + highest);
    // The next AddPropertyCost starts a new collection; calling this again before then returns 0.
    CollectedCosts.reset();
    return total;
}
