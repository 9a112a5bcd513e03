/*
 * Gives a wizard item its random properties out of 2DA tables. AddItemWizardMagic maps the base
 * item's property column to a table and a method; the method reads the rows of the wanted tiers,
 * draws from them without putting any back and appends the results, and the column's fixed
 * properties follow. Each method derives its tier from level and quality by its own formula. The
 * number and order of draws are part of the result: one more or one fewer shifts what a seeded
 * sequence gives afterwards.
 */
#include "item/itemwizardmagic.h"

#include <algorithm>

#include "exobase/c2da.h"
#include "item/itemrandom.h"
#include "objects/item.h"

namespace {

constexpr uint16_t kFixedProperty = 63;

enum class MagicMethod { None, Budgeted, Single, Staff };

struct ColumnTable {
    const char* Table;
    MagicMethod Method;
    bool OtherSubtype;                 // budgeted only
    std::vector<uint16_t> FixedSubtypes;  // property 63, appended in this order
};

ColumnTable TableOfColumn(int32_t column) {
    switch (column) {
    case 0: return {"itmwizmelee", MagicMethod::Budgeted, true, {}};
    case 1: return {"itmwizranged", MagicMethod::Budgeted, true, {}};
    case 2: return {"itmwizthrow", MagicMethod::Budgeted, true, {}};
    case 3: return {"itmwizstaves", MagicMethod::Staff, false, {10, 9}};
    case 4: return {"itmwizrods", MagicMethod::Budgeted, true, {}};
    case 5: return {"itmwizammo", MagicMethod::Budgeted, false, {}};
    case 6: return {"itmwizarmor", MagicMethod::Budgeted, true, {}};
    case 7: return {"itmwizhelmet", MagicMethod::Budgeted, true, {}};
    case 8: return {"itmwizpotion", MagicMethod::Single, false, {}};
    case 9: return {"itmwizscroll", MagicMethod::Single, false, {1, 10, 9}};
    case 10: return {"itmwizwands", MagicMethod::Single, false, {1, 10, 9}};
    case 12: return {"itmwiztrap", MagicMethod::Single, false, {}};
    case 16: return {"itmwizhelmet", MagicMethod::Budgeted, true, {}};
    // Columns without a case, 11 or 13 for example, leave the item without wizard properties.
    default: return {nullptr, MagicMethod::None, false, {}};
    }
}

// A cell as an integer, or `fallback` when it is empty or missing.
int32_t CellOr(const C2DA& table, int row, int column, int32_t fallback) {
    int32_t value = 0;
    return table.GetInteger(row, column, value) ? value : fallback;
}

// The element at (draw mod length), taken out of the list.
ItemWizardRow TakeRandom(ItemWizardRows& list, TItemRandomSource& random) {
    // The list must not be empty, as the index is a remainder by its size. A draw of 17 from five
    // rows takes index 2, and erasing the row keeps later draws from returning it.
    const auto draw = static_cast<uint32_t>(random.Draw());
    const size_t index = draw % list.size();
    ItemWizardRow row = list[index];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    return row;
}

// Takes back an AppendProperty. The two counters have to go down with the list, or they would
// count a property the item no longer has. The cost is not recomputed here; that waits for the
// next CalculateCost.
void RemoveLastProperty(TKRItem& item) {
    if (item.Properties.empty()) return;
    const uint16_t name = item.Properties.back().PropertyName;
    if (name == TKRItem::kCastSpellProperty && item.Property15Count > 0) --item.Property15Count;
    if (name == TKRItem::kProperty44 && item.Property44Count > 0) --item.Property44Count;
    item.Properties.pop_back();
}

// With otherSubtype, property 20 of subtype 3 does not block property 20 of subtype 5; without it,
// one entry of a property blocks all further ones. Both sides are cut to 16 bits, so a row's
// subtype of -1 matches the 65535 stored for it.
bool AlreadyPresent(const TKRItem& item, const ItemWizardRow& row, bool otherSubtype) {
    const auto id = static_cast<uint16_t>(row.Prop);
    const auto subtype = static_cast<int16_t>(row.SubProp);
    for (const KRItemPropertyDef& property : item.Properties) {
        if (property.PropertyName != id) continue;
        if (!otherSubtype || static_cast<int16_t>(property.Subtype) == subtype) return true;
    }
    return false;
}

}  // namespace

std::vector<ItemWizardRows> ReadItemWizardTiers(const char* name, const std::vector<int32_t>& tiers) {
    // lists[i] belongs to tiers[i]. A table that fails to load still gives one empty list per
    // tier, so callers can index the result unchecked.
    std::vector<ItemWizardRows> lists(tiers.size());
    C2DA table{CResRef(name)};
    if (!table.Load()) return lists;
    const int value = table.GetColumnIndex(CExoString("Value"));
    const int prop = table.GetColumnIndex(CExoString("Prop"));
    const int subProp = table.GetColumnIndex(CExoString("SubProp"));
    const int costTable = table.GetColumnIndex(CExoString("CostTable"));
    const int costValue = table.GetColumnIndex(CExoString("CostVal"));
    const int paramTable = table.GetColumnIndex(CExoString("ParamTable"));
    const int param = table.GetColumnIndex(CExoString("Param"));
    for (int r = 0; r < table.m_nNumRows; ++r) {
        int32_t tier = 0;
        if (!table.GetInteger(r, value, tier)) continue;
        const auto list = std::find(tiers.begin(), tiers.end(), tier);
        if (list == tiers.end()) continue;
        ItemWizardRow row;
        row.Tier = tier;
        row.Prop = CellOr(table, r, prop, 0);
        row.SubProp = CellOr(table, r, subProp, -1);
        // Outside numbers keep their low bits, as the record's fields hold them.
        row.Property.PropertyName = static_cast<uint16_t>(row.Prop);
        row.Property.Subtype = static_cast<uint16_t>(row.SubProp);
        row.Property.CostTable = static_cast<uint8_t>(CellOr(table, r, costTable, 0));
        row.Property.CostValue = static_cast<uint16_t>(CellOr(table, r, costValue, 0));
        // An empty cell gives 255 here, the value ItemWizardFixedProperty also puts into Param1.
        row.Property.Param1 = static_cast<uint8_t>(CellOr(table, r, paramTable, 255));
        row.Property.Param1Value = static_cast<uint8_t>(CellOr(table, r, param, 0));
        row.Property.ChanceAppear = 100;
        lists[static_cast<size_t>(list - tiers.begin())].push_back(row);
    }
    return lists;
}

int32_t ItemWizardBudget(int level, int quality) {
    static constexpr int kValueRows[kItemWizardLevels] = {4, 9, 14, 19};
    static constexpr double kQualityShare[kItemWizardQualities] = {0.25, 0.5, 0.75, 1.0};
    // Returning 0 here or below makes AddBudgetedProperties reject every property that leaves the
    // item's cost above 0.
    if (level < 0 || level >= kItemWizardLevels || quality < 0 || quality >= kItemWizardQualities) return 0;
    C2DA values{CResRef("itemvalue")};
    if (!values.Load()) return 0;
    int32_t maximum = 0;
    if (!values.GetInteger(kValueRows[level], CExoString("MAXSINGLEITEMVALUE"), maximum)) return 0;
    // Level 1 and quality 2 read row 9 and take 0.75 of it: a maximum of 2000 gives a budget of
    // 1500.
    return static_cast<int32_t>(static_cast<double>(maximum) * kQualityShare[quality]);
}

void AddBudgetedProperties(TKRItem& item, const char* table, bool otherSubtype, int level, int quality,
                           TItemRandomSource& random) {
    // Qualities 0 to 3 add 0, 1, 1 and 2, so level 1 gives tiers 2, 3, 3 and 4.
    const int32_t tier = 2 * level + quality - (quality >= 2 ? 1 : 0);
    const int32_t budget = ItemWizardBudget(level, quality);
    // This draw comes before those for the rows. Level 1 and quality 3 ask for 4 or 5 properties.
    const int wanted = static_cast<int>(static_cast<uint32_t>(random.Draw()) % 2) + std::max(level, quality) + 1;
    std::vector<ItemWizardRows> lists = ReadItemWizardTiers(table, {tier, tier - 1, tier - 2});
    int added = 0;
    for (size_t list = 0; list < lists.size(); ++list) {
        ItemWizardRows& candidates = lists[list];
        bool exactTierTaken = false;
        // The exact tier gives at most one property; the two tiers below fill up the rest. Each
        // pass removes a candidate, even one then rejected, so the loop ends though fewer than
        // wanted may be added.
        while (added < wanted && !candidates.empty() && !exactTierTaken) {
            const ItemWizardRow row = TakeRandom(candidates, random);
            if (AlreadyPresent(item, row, otherSubtype)) continue;
            item.AppendProperty(row.Property);
            // The cost can only be judged with the property on the item, so it is appended first
            // and taken off again when too dear. A cost equal to the budget passes.
            if (budget < item.CalculateCost()) {
                RemoveLastProperty(item);
                continue;
            }
            ++added;
            exactTierTaken = list == 0;
        }
    }
}

void AddSingleProperty(TKRItem& item, const char* table, int level, int quality, TItemRandomSource& random) {
    // Level 1 with quality 3 and level 2 with quality 0 both give tier 6.
    const int32_t tier = quality + 3 * level;
    ItemWizardRows rows = std::move(ReadItemWizardTiers(table, {tier})[0]);
    if (!rows.empty()) item.AppendProperty(TakeRandom(rows, random).Property);
}

void AddStaffProperties(TKRItem& item, const char* table, int level, int quality, TItemRandomSource& random) {
    // Four tiers per level, so each pair of level and quality has its own, from 0 to 15.
    const int32_t tier = quality + 4 * level;
    std::vector<ItemWizardRows> lists = ReadItemWizardTiers(table, {tier, tier - 1});
    ItemWizardRows& exact = lists[0];
    ItemWizardRows& below = lists[1];
    // Tier 0 has nothing below it; rows valued -1 are not to be used.
    if (tier <= 0) below.clear();
    for (int i = 0; i < 2 && !exact.empty(); ++i) item.AppendProperty(TakeRandom(exact, random).Property);
    // The third property comes from the tier below, or from what is left of the exact tier when
    // that is empty. Neither cost nor duplicates are checked here.
    if (!below.empty()) item.AppendProperty(TakeRandom(below, random).Property);
    else if (!exact.empty()) item.AppendProperty(TakeRandom(exact, random).Property);
}

void AddItemWizardMagic(TKRItem& item, int32_t propColumn, int level, int quality, TItemRandomSource& random) {
    const ColumnTable kind = TableOfColumn(propColumn);
    switch (kind.Method) {
    case MagicMethod::Budgeted:
        AddBudgetedProperties(item, kind.Table, kind.OtherSubtype, level, quality, random);
        break;
    case MagicMethod::Single: AddSingleProperty(item, kind.Table, level, quality, random); break;
    case MagicMethod::Staff: AddStaffProperties(item, kind.Table, level, quality, random); break;
    case MagicMethod::None: return;
    }
    // Appended even when the draws found nothing, and outside any budget.
    for (uint16_t subtype : kind.FixedSubtypes) item.AppendProperty(ItemWizardFixedProperty(kFixedProperty, subtype));
}

KRItemPropertyDef ItemWizardFixedProperty(uint16_t property, uint16_t subtype) {
    KRItemPropertyDef fixed;
    fixed.PropertyName = property;
    fixed.Subtype = subtype;
    fixed.CostTable = 0;
    fixed.CostValue = 0;
    fixed.Param1 = 255;
    fixed.Param1Value = 0;
    fixed.ChanceAppear = 100;
    return fixed;
}
