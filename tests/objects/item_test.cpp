// Item data: copy and compare field by field, the model type and its part table,
// armour class and the armour part tables, the robe rule, the effect model names
// and the cost rule with its edge cases.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "exobase/c2da.h"
#include "itemfixture.h"
#include "module/scriptvariables.h"
#include "objects/item.h"

namespace {

using krtest::ItemTest;
using krtest::TwoDaText;

// PartCount is set by hand with no table of that size behind it, so the loop over Parts relies on
// SetModelType having allocated count zeroed bytes, for unknown types too. Type 4 after 19 parts
// keeps 19 and type -1 after 3 keeps 3, yet ModelType still takes the unknown value.
TEST(ItemData, ModelTypeSizesThePartTable) {
    struct Case {
        int32_t type;
        int32_t previousCount;
        int32_t count;
    };
    // Unknown types keep the size of the table before.
    const Case cases[] = {{0, 19, 1}, {1, 3, 1}, {2, 1, 3}, {3, 1, 19}, {4, 19, 19}, {-1, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TKRItem item;
        item.PartCount = c.previousCount;
        item.SetModelType(c.type);
        EXPECT_EQ(item.ModelType, c.type);
        ASSERT_EQ(item.PartCount, c.count);
        ASSERT_TRUE(item.HasParts());
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(item.Parts[i], 0);
    }
    int parts = 0, colours = 0;
    // The sizes come back through the reference arguments and the result tells whether the type is
    // known, so a caller must check it before using them.
    EXPECT_TRUE(GetItemModelDataSizes(3, parts, colours));
    EXPECT_EQ(parts, 19);
    EXPECT_EQ(colours, 6);
    EXPECT_FALSE(GetItemModelDataSizes(5, parts, colours));
}

// AppendProperty, Assign and ClearProperties each have to keep the two counters in step with the
// list. Two entries of property 15 and one of 44 give counts of 2 and 1 out of 3 properties, and
// clearing brings them back to 0.
TEST(ItemData, PropertyCountersFollowTheList) {
    TKRItem item;
    EXPECT_EQ(item.FindProperty15(), -1);
    KRItemPropertyDef spell;
    spell.PropertyName = 15;
    spell.Subtype = 0;
    KRItemPropertyDef other;
    other.PropertyName = 44;
    item.AppendProperty(other);
    item.AppendProperty(spell);
    item.AppendProperty(spell);
    EXPECT_EQ(item.Property15Count, 2);
    EXPECT_EQ(item.Property44Count, 1);
    // The first property 15 stands at list index 1, so the 0 here is its subtype and not its place
    // in the list; -1 is kept for "none".
    EXPECT_EQ(item.FindProperty15(), 0);  // subtype 0 is found, not taken for "none"
    TKRItem copy;
    copy.Assign(item);
    EXPECT_EQ(copy.Property15Count, 2);
    EXPECT_EQ(copy.CountProperties(), 3);
    item.ClearProperties();
    EXPECT_EQ(item.Property15Count, 0);
    EXPECT_EQ(item.Property44Count, 0);
    EXPECT_EQ(item.CountProperties(), 0);
}

TEST(ItemData, AssignCopiesAndEqualsComparesEveryField) {
    // The source needs a part, colours and a property of its own, because the changes below write
    // to Parts[0], Colors[5] and Properties[0] of its copies.
    TKRItem source;
    source.SetModelType(1);
    source.EnsureColors();
    source.Parts[0] = 4;
    source.Colors[5] = 9;
    source.BaseItem = 3;
    source.Tag = CExoString("ITEM");
    source.Cost = 77;
    KRItemPropertyDef property;
    property.PropertyName = 7;
    source.AppendProperty(property);

    using Change = std::function<void(TKRItem&)>;
    // Each change must give a value the source does not have, such as Cost 78 against 77, or
    // Equals would rightly stay true and the row would fail. A new field that Equals compares
    // needs a row here.
    const std::vector<std::pair<const char*, Change>> changes = {
        {"Tag", [](TKRItem& i) { i.Tag = CExoString("OTHER"); }},
        {"Comment", [](TKRItem& i) { i.Comment = CExoString("note"); }},
        {"ResourceType", [](TKRItem& i) { i.ResourceType = 2024; }},
        {"Stolen", [](TKRItem& i) { i.Stolen = 1; }},
        {"DescIdentified", [](TKRItem& i) { i.DescIdentified.StrRef = 5; }},
        {"BaseItem", [](TKRItem& i) { i.BaseItem = 4; }},
        {"ModelType", [](TKRItem& i) { i.ModelType = 0; }},
        {"Charges", [](TKRItem& i) { i.Charges = 3; }},
        {"Cost", [](TKRItem& i) { i.Cost = 78; }},
        {"PartCount", [](TKRItem& i) { i.PartCount = 0; }},
        {"StackSize", [](TKRItem& i) { i.StackSize = 5; }},
        {"Plot", [](TKRItem& i) { i.Plot = 1; }},
        {"AddCost", [](TKRItem& i) { i.AddCost = 1; }},
        {"Identified", [](TKRItem& i) { i.Identified = 1; }},
        {"Cursed", [](TKRItem& i) { i.Cursed = 1; }},
        {"part byte", [](TKRItem& i) { i.Parts[0] = 5; }},
        {"no parts", [](TKRItem& i) { i.Parts.reset(); }},
        {"colour", [](TKRItem& i) { i.Colors[5] = 1; }},
        {"no colours", [](TKRItem& i) { i.Colors.reset(); }},
        {"property CostValue", [](TKRItem& i) { i.Properties[0].CostValue = 2; }},
        {"property ChanceAppear", [](TKRItem& i) { i.Properties[0].ChanceAppear = 50; }},
        {"one more property", [](TKRItem& i) { i.AppendProperty(KRItemPropertyDef()); }},
        {"variable", [](TKRItem& i) { i.VarTable->GetList().push_back(new TKRScriptVariable("v", 1)); }},
    };
    // Every change starts from a fresh copy that is first shown to be equal, so the difference
    // found afterwards comes from that one change alone.
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        TKRItem copy;
        copy.Assign(source);
        ASSERT_TRUE(copy.Equals(source));
        change(copy);
        EXPECT_FALSE(copy.Equals(source));
    }
    // The counters are not compared: they follow from the lists.
    TKRItem copy;
    copy.Assign(source);
    copy.Property44Count = 9;
    EXPECT_TRUE(copy.Equals(source));
}

// These tests read base items and 2DA tables and so need the fixture, while the ItemData tests
// above work on bare items.
class ItemRulesTest : public ItemTest {};

// The torso part picks a row of parts_chest and its ACBONUS is rounded: row 1 holds 3.5 and gives
// 4, row 2 holds 3.49 and gives 3. The table has rows 0 to 5, so 6 is the first torso value past
// its end and gives 0, as does an item that is not armour.
TEST_F(ItemRulesTest, ArmourClassRoundsHalfUpAndGivesZeroOutsideTheTable) {
    WriteArmourTables(true);
    struct Case {
        int32_t baseItem;
        uint8_t torso;
        int32_t armourClass;
    };
    const Case cases[] = {{krtest::kArmour, 1, 4}, {krtest::kArmour, 2, 3}, {krtest::kArmour, 3, 5},
                          {krtest::kArmour, 0, 0}, {krtest::kArmour, 6, 0}, {krtest::kArmour, 250, 0},
                          {krtest::kBlade, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.baseItem << "/" << int(c.torso));
        TKRItem item;
        MakeItem(item, c.baseItem);
        // A blade has three parts and armour 19; the check keeps the torso write inside the table
        // that MakeItem allocated.
        if (item.PartCount > TKRItem::kTorsoPart) item.Parts[TKRItem::kTorsoPart] = c.torso;
        EXPECT_EQ(item.GetArmorClass(), c.armourClass);
    }
}

// Unsorted lists keep the rows of the 2DA in place, so an index is also a row number. In sorted
// lists the index no longer says that, and the Row field has to be used to get back to the 2DA
// row.
TEST_F(ItemRulesTest, ArmourPartTables) {
    WriteArmourTables(true);
    ArmorPartTables unsorted;
    LoadArmorPartTables(unsorted, false);
    ASSERT_EQ(unsorted.size(), 12u);
    ASSERT_EQ(unsorted[0].size(), 6u);
    EXPECT_FLOAT_EQ(unsorted[0][1].ACBonus, 3.5f);
    EXPECT_FLOAT_EQ(unsorted[0][4].CostModifier, 40.0f);
    EXPECT_EQ(unsorted[kRobeTable].size(), 2u);

    // Sorted: the row without a bonus is dropped, the rest in ascending order of bonus.
    ArmorPartTables sorted;
    LoadArmorPartTables(sorted, true);
    // The chest bonuses of rows 0 to 4 are 0, 3.5, 3.49, 5 and 7, so rows 1 and 2 change places.
    // Row 5 has a blank bonus and is left out. The second table holds bonuses 2 and 1, which turns
    // its rows round.
    std::vector<int> rows;
    for (const ArmorPartEntry& entry : sorted[0]) rows.push_back(entry.Row);
    EXPECT_EQ(rows, (std::vector<int>{0, 2, 1, 3, 4}));
    rows.clear();
    for (const ArmorPartEntry& entry : sorted[1]) rows.push_back(entry.Row);
    EXPECT_EQ(rows, (std::vector<int>{1, 0}));

    // Without a robe table the robe list is one empty entry.
    RemoveTable("parts_robe");
    // The lists are loaded into a container that is already filled; a size of 12 again shows that
    // loading replaces the old content instead of adding to it.
    LoadArmorPartTables(unsorted, false);
    ASSERT_EQ(unsorted.size(), 12u);
    ASSERT_EQ(unsorted[kRobeTable].size(), 1u);
    EXPECT_EQ(unsorted[kRobeTable][0].CostModifier, 0.0f);

    // The map leads from a body part to the index of its part table. Torso part 7 gives table 0,
    // whose chest rows were checked above, and part 18 gives 11, the last of the 12 tables.
    uint8_t map[TKRItem::kArmorParts];
    FillArmorPartTableMap(map);
    EXPECT_EQ(map[7], 0);
    EXPECT_EQ(map[18], 11);
    EXPECT_EQ(map[0], 5);
    EXPECT_EQ(map[9], 10);
}

// The search expects bonuses in ascending order and returns an index from 0 to the size of the
// list, where the size means "append".
TEST_F(ItemRulesTest, InsertPositionSearch) {
    auto list = [](std::vector<float> bonuses) {
        std::vector<ArmorPartEntry> entries;
        for (float b : bonuses) entries.push_back({0, 0.0f, b});
        return entries;
    };
    struct Case {
        std::vector<float> bonuses;
        float value;
        size_t position;
    };
    // An equal bonus has no fixed side: 3 goes behind the 3 in {2, 3}, at position 2, but in front
    // of the 3 in {1, 2, 3, 4, 5}, also at position 2. Both keep the order ascending, so callers
    // must not count on equal entries staying in the order they were added.
    const Case cases[] = {{{}, 1, 0},           {{2, 3}, 1, 0},       {{2, 3}, 3, 2},    {{1, 2, 3, 4}, 2.5f, 2},
                          {{1, 2, 3, 4, 5}, 3, 2}, {{1, 2, 3, 4, 5}, 1.5f, 1}, {{1, 3}, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FindArmorPartInsertPosition(list(c.bonuses), c.value), c.position);
    }
}

TEST_F(ItemRulesTest, RobeHiddenParts) {
    // A part is hidden when the robe row has 1 in the column named HIDE plus the PartName of that
    // part in capart. Part 0 is RFoot and so reads HIDERFoot, part 7 reads HIDETorso, and the
    // others lead to HIDEOther, a column parts_robe does not have.
    std::vector<std::vector<std::string>> names(19, {"x", "Other"});
    names[0] = {"rf", "RFoot"};
    names[7] = {"to", "Torso"};
    WriteTable("capart", TwoDaText({"Label", "PartName"}, names));
    uint8_t flags[19];
    // Filling the array with 7 first shows that the call clears the flags itself, even when it
    // finds no robe table.
    std::memset(flags, 7, sizeof flags);
    GetRobeHiddenParts(1, flags, nullptr, nullptr);  // no robe table: nothing hidden
    for (uint8_t f : flags) EXPECT_EQ(f, 0);

    WriteArmourTables(true);
    // With null tables the call looks them up by name, so the robe table written just now already
    // counts. Row 1 has 1 for the right foot and 0 for the torso.
    GetRobeHiddenParts(1, flags, nullptr, nullptr);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[7], 0);
    for (int i = 1; i < 19; ++i) EXPECT_EQ(flags[i], 0) << i;
    GetRobeHiddenParts(0, flags, nullptr, nullptr);  // "****" hides nothing
    EXPECT_EQ(flags[0], 0);
    GetRobeHiddenParts(9, flags, nullptr, nullptr);  // a row the table lacks
    EXPECT_EQ(flags[0], 0);

    // Given tables stay with the caller.
    C2DA robes(CResRef("parts_robe"));
    C2DA parts(CResRef("capart"));
    ASSERT_TRUE(robes.Load());
    ASSERT_TRUE(parts.Load());
    // The part table comes before the robe table in the arguments, and m_bLoaded must still be set
    // afterwards because the caller goes on using the table.
    GetRobeHiddenParts(1, flags, &parts, &robes);
    EXPECT_EQ(flags[0], 1);
    EXPECT_TRUE(robes.m_bLoaded);
    GetRobeHiddenParts(1, nullptr, &parts, &robes);  // no out array: nothing happens
}

// The model name is the ItemClass of the base item, here w_blade, followed by a suffix chosen from
// the properties. Property 83 wins over 16 whichever stands first in the list. Properties 16 and
// 67 also depend on the cost value: 1 gives a model and 0 gives none.
TEST_F(ItemRulesTest, VisualEffectModel) {
    WriteTable("iprp_damagecost", TwoDaText({"VFX"}, {{"0"}, {"1"}}));
    WriteTable("iprp_meleecost", TwoDaText({"VFX"}, {{""}, {"1"}}));
    struct Case {
        std::vector<KRItemPropertyDef> properties;
        const char* model;
    };
    auto p = [](uint16_t name, uint16_t subtype, uint16_t costValue, uint8_t param = 0) {
        KRItemPropertyDef property = Property(name, subtype, 0, costValue);
        property.Param1Value = param;
        return property;
    };
    const Case cases[] = {
        {{p(83, 3, 0), p(16, 6, 1)}, "w_blade_fxfire"},
        {{p(16, 6, 1), p(83, 3, 0)}, "w_blade_fxfire"},
        {{p(16, 6, 1)}, "w_blade_fxacid"},
        {{p(16, 6, 0)}, ""},                 // the cost row shows no effect
        {{p(17, 0, 1, 10)}, "w_blade_fxfire"},  // the damage type from the parameter value
        {{p(16, 8, 1)}, ""},
        {{p(83, 9, 0), p(36, 0, 0)}, "w_blade_fxholy"},
        {{p(67, 0, 1)}, "w_blade_fxneg"},
        {{p(67, 0, 0)}, ""},
        {{p(48, 24, 0)}, "w_blade_fxneg"},
        {{p(57, 5, 0)}, "w_blade_fxholy"},
        {{p(59, 3, 0)}, "w_blade_fxneg"},
        {{p(59, 8, 0)}, "w_blade_fxholy"},
        {{}, ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        TKRItem item;
        MakeItem(item, krtest::kBlade);
        for (const KRItemPropertyDef& property : cases[i].properties) item.AppendProperty(property);
        EXPECT_STREQ(GetItemVisualEffectModel(item).Text(), cases[i].model);
    }
    // Base item 999 has no row and so no ItemClass to build a name from; property 36, which gives
    // a model on a blade, gives an empty name here.
    TKRItem unknown;
    unknown.BaseItem = 999;
    unknown.AppendProperty(p(36, 0, 0));
    EXPECT_STREQ(GetItemVisualEffectModel(unknown).Text(), "");
    AttachItemVisualEffect(unknown, nullptr);
}

TEST_F(ItemRulesTest, CostRule) {
    WriteArmourTables(true);
    struct Case {
        const char* name;
        int32_t baseItem;
        uint16_t stack;
        int32_t addCost;
        std::vector<KRItemPropertyDef> properties;
        int32_t cost;
    };
    auto chance = [](KRItemPropertyDef property, uint8_t percent) {
        property.ChanceAppear = percent;
        return property;
    };
    // Cost table 1 leads to iprp_base, whose rows 0 to 3 hold 1, 1000000, -1 and 0, so the last
    // argument picks the cost of the property.
    const KRItemPropertyDef one = Property(0, 0, 1, 0), huge = Property(0, 0, 1, 1), minusOne = Property(0, 0, 1, 2),
                            zero = Property(0, 0, 1, 3);
    // Property costs are summed, squared and multiplied by 1000: two of 1 on a blade give 10 +
    // 1000 * 4 = 4010. The total is held at 0 before the additional cost, so 10 - 1000 becomes 0
    // and then 5. A ring gives 100 * 10 * 2 + 3 = 2003. The spells have cost rows 10 and 6, yet
    // the price is 25 and not 26, so they are not simply added up. The huge property comes to
    // about 6.6e19, beyond even 64-bit integers.
    const Case cases[] = {
        {"plain weapon", krtest::kBlade, 1, 5, {}, 15},
        {"two properties of 1", krtest::kBlade, 1, 0, {one, one}, 4010},
        {"a negative property", krtest::kBlade, 1, 0, {one, minusOne}, 10},
        {"below zero, then the additional cost", krtest::kBlade, 1, 5, {minusOne}, 5},
        {"a property of 0", krtest::kBlade, 1, 0, {zero}, 10},
        {"chance 99 is ignored", krtest::kBlade, 1, 0, {chance(one, 99)}, 10},
        {"stack 0 takes the base item's", krtest::kArrow, 0, 0, {}, 99},
        {"stack before multiplier, additional cost once", krtest::kRing, 10, 3, {}, 2003},
        {"spell casting", krtest::kBlade, 1, 0, {Property(15, 0, 1, 4), Property(15, 0, 1, 5)}, 25},
        {"unknown base item", 999, 1, 7, {one}, 7},
        {"saturates instead of overflowing", krtest::kBlade, 65535, 5, {huge}, INT32_MAX},
        {"huge stack", krtest::kRing, 65535, 0, std::vector<KRItemPropertyDef>(10, one), INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKRItem item;
        MakeItem(item, c.baseItem);
        item.StackSize = c.stack;
        item.AddCost = c.addCost;
        for (const KRItemPropertyDef& property : c.properties) item.AppendProperty(property);
        // CalculateCost both returns the price and stores it in Cost, and the two must agree.
        EXPECT_EQ(item.CalculateCost(), c.cost);
        EXPECT_EQ(item.Cost, c.cost);
    }
}

// Parts left at 0 use row 0 of their tables. The 17 leave out the torso and the robe, whose row 0
// costs 0, so 100 + 10 + 17 = 127 with or without a robe table. Torso 9 is past the chest table:
// it adds no cost of its own and gives class 0, which costs 1, so 1 + 17 = 18.
TEST_F(ItemRulesTest, ArmourCost) {
    struct Case {
        const char* name;
        bool robeTable;
        uint8_t torso;
        uint8_t foot;
        int32_t cost;
    };
    // Armour class 4 costs 100; the torso row adds 10 and the 17 other body parts 1 each.
    const Case cases[] = {
        {"torso of class 4", true, 1, 0, 127},
        {"without a robe table", false, 1, 0, 127},
        {"a foot row past its table adds nothing", true, 1, 5, 126},
        {"a torso row past its table", true, 9, 0, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tables are written anew for each case because the second one takes the robe table
        // away and the third needs it back.
        WriteArmourTables(c.robeTable);
        TKRItem item;
        MakeItem(item, krtest::kArmour);
        item.Parts[TKRItem::kTorsoPart] = c.torso;
        item.Parts[0] = c.foot;
        EXPECT_EQ(item.CalculateCost(), c.cost);
    }
}

}  // namespace
