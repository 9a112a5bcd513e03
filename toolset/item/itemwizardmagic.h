// The random magic properties of a new item: the wizard table of its base item's property
// column, a tier of rows picked by item level and quality, and one of three ways to draw from
// it (within the item value budget, one property, or a staff's three), then the fixed
// properties of scrolls, wands and staffs.
#pragma once
#include <cstdint>
#include <vector>

#include "objects/objectdata.h"

class TKRItem;
class TItemRandomSource;

// Item level index 0 to 3 ("1-5" .. "16-20") and quality index 0 to 3, lowest first.
inline constexpr int kItemWizardLevels = 4;
inline constexpr int kItemWizardQualities = 4;

// One row of a wizard table as read: the tier, the property id and subtype as the duplicate
// test sees them (an empty subtype is -1), and the property the row makes.
struct ItemWizardRow {
    int32_t Tier = 0;
    int32_t Prop = 0;
    int32_t SubProp = -1;
    KRItemPropertyDef Property;
};
using ItemWizardRows = std::vector<ItemWizardRow>;

// The rows of table `name` whose tier is one of `tiers`, one list per tier in the order given,
// each in row order; the table is read once. Rows without a tier belong to none. Lists stay
// empty when the table does not load.
std::vector<ItemWizardRows> ReadItemWizardTiers(const char* name, const std::vector<int32_t>& tiers);

// The value budget of the budgeted method: the item value table's MAXSINGLEITEMVALUE at the
// row of the level, by a quarter per quality step, truncated; 0 when the cell cannot be read.
int32_t ItemWizardBudget(int level, int quality);

// Draws at most `wanted` properties: one from the exact tier, the rest from the two tiers
// below, dropping every row tried and every property that takes the item's cost over the
// budget. With `otherSubtype` a property id already present is accepted again with another
// subtype; without it, never.
void AddBudgetedProperties(TKRItem& item, const char* table, bool otherSubtype, int level, int quality,
                           TItemRandomSource& random);
// One property of tier quality + 3 x level, when that tier has rows.
void AddSingleProperty(TKRItem& item, const char* table, int level, int quality, TItemRandomSource& random);
// Up to three properties: two of tier quality + 4 x level, then one of the tier below (or a
// third of the same tier when the tier below has none); as many as there are rows.
void AddStaffProperties(TKRItem& item, const char* table, int level, int quality, TItemRandomSource& random);

// A property of no cost table and no parameter (cost value 0, param1 255, chance 100), as the
// wizard appends its fixed properties.
KRItemPropertyDef ItemWizardFixedProperty(uint16_t property, uint16_t subtype);

// The whole step for an item of that property column: the column's table and method, then its
// fixed properties. A column with no table adds nothing.
void AddItemWizardMagic(TKRItem& item, int32_t propColumn, int level, int quality, TItemRandomSource& random);
