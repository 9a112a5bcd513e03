// The item wizard's random magic properties over fixture wizard tables with a scripted random
// source: tiers, budgets and wanted counts by level and quality, the value budget, the
// duplicate rules, the single and staff methods with their fixed properties, unreadable
// value tables and damaged wizard tables.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "item/itemwizardmagic.h"
#include "itemwizardfixture.h"
#include "objects/item.h"

namespace {

using krtest::ScriptedRandom;
using PropertyList = std::vector<std::pair<int, int>>;  // property id, subtype

constexpr int kNone = 0xFFFF;
constexpr uint16_t kFixed = 63;

PropertyList Properties(const TKRItem& item) {
    PropertyList list;
    for (const KRItemPropertyDef& p : item.Properties) list.emplace_back(p.PropertyName, p.Subtype);
    return list;
}

// Property ids past the fixture's property definitions, which cost nothing.
constexpr int kFree = 90, kFree2 = 91, kFree3 = 92;

// A row of a free property whose subtype names it.
std::vector<std::string> Row(int tier, int subtype) {
    return {std::to_string(tier), std::to_string(kFree), std::to_string(subtype), "0", "0", "", ""};
}

class ItemWizardMagicTest : public krtest::ItemWizardTest {
protected:
    void SetUp() override {
        ItemWizardTest::SetUp();
        if (HasFatalFailure()) return;
        item.BaseItem = krtest::kWzBlade;
    }
    // Rows tier * 10 + k for k below `perTier`, for the tiers given.
    void WriteTiers(const std::string& table, std::vector<std::pair<int, int>> tiersAndCounts) {
        std::vector<std::vector<std::string>> rows;
        for (const auto& [tier, count] : tiersAndCounts)
            for (int k = 0; k < count; ++k) rows.push_back(Row(tier, tier * 10 + k));
        WriteWizardTable(table, rows);
    }
    TKRItem item;
};

TEST_F(ItemWizardMagicTest, BudgetedMethodTakesOneRowOfItsTierAndTheRestFromTheTwoBelow) {
    std::vector<std::pair<int, int>> tiers;
    for (int tier = 0; tier <= 8; ++tier) tiers.emplace_back(tier, 2);
    WriteTiers("itmwizmelee", tiers);
    struct Case {
        int level, quality, countDraw;
        int32_t budget;
        std::vector<int> subtypes;  // of the properties added, in order
    };
    // Value rows 4, 9, 14, 19 hold 1001, 2000, 4000, 8000. The count is draw mod 2 + max(L, Q) + 1.
    const Case cases[] = {
        {0, 0, 1, 250, {0}},                   // tier 0; tiers -1 and -2 have no rows
        {0, 1, 0, 500, {10, 0}},               // tier 1, count 2
        {0, 2, 1, 750, {10, 0, 1}},            // the same tier as quality 1, count 4; tier -1 has none
        {0, 3, 0, 1001, {20, 10, 11, 0}},      // tier 2, count 4
        {1, 1, 1, 1000, {30, 20, 21}},         // tier 3, count 3
        {1, 2, 0, 1500, {30, 20, 21}},         // tier 3, count 3
        {2, 1, 0, 2000, {50, 40, 41}},         // tier 5
        {3, 0, 0, 2000, {60, 50, 51, 40}},     // tier 6, count 4
        {3, 3, 0, 8000, {80, 70, 71, 60}},     // tier 8 (not 9), count 4
        {3, 3, 1, 8000, {80, 70, 71, 60, 61}},  // count 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " quality " << c.quality);
        EXPECT_EQ(ItemWizardBudget(c.level, c.quality), c.budget);
        TKRItem made;
        made.BaseItem = krtest::kWzBlade;
        ScriptedRandom random({c.countDraw});
        AddItemWizardMagic(made, 0, c.level, c.quality, random);
        PropertyList expected;
        for (int subtype : c.subtypes) expected.emplace_back(kFree, subtype);
        EXPECT_EQ(Properties(made), expected);
        EXPECT_LE(made.CalculateCost(), c.budget);
    }
}

TEST_F(ItemWizardMagicTest, ARandomElementIsTheDrawModTheListLength) {
    WriteTiers("itmwizmelee", {{0, 3}});
    ScriptedRandom random({0, 7});
    AddBudgetedProperties(item, "itmwizmelee", true, 0, 0, random);
    EXPECT_EQ(Properties(item), (PropertyList{{kFree, 1}}));
    EXPECT_EQ(random.drawn, 2);
}

TEST_F(ItemWizardMagicTest, APropertyOverTheBudgetIsRemovedAgainAndTheNextRowTried) {
    // Property 0 at cost value 4 costs a million; the budget is 250.
    WriteWizardTable("itmwizmelee", {{"0", "0", "", "1", "4", "", ""}, Row(0, 5)});
    ScriptedRandom random;
    AddBudgetedProperties(item, "itmwizmelee", true, 0, 0, random);
    EXPECT_EQ(Properties(item), (PropertyList{{kFree, 5}}));
    EXPECT_LE(item.CalculateCost(), 250);
    EXPECT_EQ(random.drawn, 3);
}

TEST_F(ItemWizardMagicTest, AmmunitionRefusesAPropertyIdTwiceOthersOnlyTheSameSubtype) {
    // Level 1, quality 1: tier 3, count 3 with the first draw 1. An empty subtype and 65535 are
    // the same subtype (-1 as a signed 16-bit number).
    const std::vector<std::vector<std::string>> rows = {
        {"3", "90", "", "0", "0", "", ""},  {"2", "90", "65535", "0", "0", "", ""},
        {"2", "90", "2", "0", "0", "", ""}, {"2", "91", "1", "0", "0", "", ""},
        {"1", "92", "", "0", "0", "", ""}};
    WriteWizardTable("itmwizmelee", rows);
    WriteWizardTable("itmwizammo", rows);
    struct Case {
        int32_t column;
        PropertyList expected;
    };
    const Case cases[] = {
        {0, {{kFree, kNone}, {kFree, 2}, {kFree2, 1}}},
        {5, {{kFree, kNone}, {kFree2, 1}, {kFree3, kNone}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        TKRItem made;
        made.BaseItem = krtest::kWzArrow;
        ScriptedRandom random({1});
        AddItemWizardMagic(made, c.column, 1, 1, random);
        EXPECT_EQ(Properties(made), c.expected);
    }
}

TEST_F(ItemWizardMagicTest, SingleMethodsAddOneRowOfTheirTierThenTheFixedProperties) {
    // Level 1, quality 2: the single tier is 5 (the budgeted one would be 3).
    for (const char* table : {"itmwizpotion", "itmwizscroll", "itmwizwands", "itmwiztrap"})
        WriteTiers(table, {{3, 1}, {4, 1}, {5, 2}, {6, 1}});
    struct Case {
        int32_t column;
        PropertyList expected;
    };
    const Case cases[] = {
        {8, {{kFree, 51}}},
        {9, {{kFree, 51}, {kFixed, 1}, {kFixed, 10}, {kFixed, 9}}},
        {10, {{kFree, 51}, {kFixed, 1}, {kFixed, 10}, {kFixed, 9}}},
        {12, {{kFree, 51}}},
        {11, {}},  // a column without a table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        TKRItem made;
        ScriptedRandom random({3});
        AddItemWizardMagic(made, c.column, 1, 2, random);
        EXPECT_EQ(Properties(made), c.expected);
        for (const KRItemPropertyDef& p : made.Properties) {
            if (p.PropertyName != kFixed) continue;
            EXPECT_EQ(p.CostTable, 0);
            EXPECT_EQ(p.Param1, 255);
            EXPECT_EQ(p.ChanceAppear, 100);
        }
    }
    // A tier without rows adds no random property, and draws nothing.
    TKRItem scroll;
    ScriptedRandom random;
    AddItemWizardMagic(scroll, 9, 3, 3, random);
    EXPECT_EQ(Properties(scroll), (PropertyList{{kFixed, 1}, {kFixed, 10}, {kFixed, 9}}));
    EXPECT_EQ(random.drawn, 0);
}

TEST_F(ItemWizardMagicTest, StaffTakesTwoOfItsTierThenOneBelowAsFarAsRowsLast) {
    struct Case {
        const char* what;
        int level, quality;
        std::vector<std::pair<int, int>> tiers;
        std::vector<int> subtypes;
        int draws;
    };
    // Level 1, quality 2: tier 6 (quality + 4 x level).
    const Case cases[] = {
        {"two and the tier below", 1, 2, {{6, 2}, {5, 2}}, {60, 61, 50}, 3},
        {"three of the tier when none below", 1, 2, {{6, 3}}, {60, 61, 62}, 3},
        {"the one row of the tier", 1, 2, {{6, 1}, {7, 2}}, {60}, 1},
        {"only the tier below", 1, 2, {{5, 1}}, {50}, 1},
        {"nothing", 1, 2, {{4, 2}}, {}, 0},
        {"tier 0 has no tier below", 0, 0, {{-1, 2}, {0, 1}}, {0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTiers("itmwizstaves", c.tiers);
        TKRItem made;
        ScriptedRandom random;
        AddItemWizardMagic(made, 3, c.level, c.quality, random);
        PropertyList expected;
        for (int subtype : c.subtypes) expected.emplace_back(kFree, subtype);
        expected.emplace_back(kFixed, 10);
        expected.emplace_back(kFixed, 9);
        EXPECT_EQ(Properties(made), expected);
        EXPECT_EQ(random.drawn, c.draws);
    }
}

TEST_F(ItemWizardMagicTest, AnUnreadableValueTableLeavesNoBudget) {
    WriteTiers("itmwizmelee", {{0, 2}});
    WriteTable("itemvalue", krtest::TwoDaText({"MAXSINGLEITEMVALUE"}, std::vector<std::vector<std::string>>(
                                                                          20, std::vector<std::string>{""})));
    EXPECT_EQ(ItemWizardBudget(0, 3), 0);
    ScriptedRandom random;
    AddItemWizardMagic(item, 0, 0, 3, random);
    EXPECT_TRUE(item.Properties.empty());
    RemoveTable("itemvalue");
    EXPECT_EQ(ItemWizardBudget(3, 3), 0);
    AddItemWizardMagic(item, 0, 0, 3, random);
    EXPECT_TRUE(item.Properties.empty());
    // A wizard table that does not load adds nothing either.
    RemoveTable("itmwizmelee");
    WriteTable("itemvalue", krtest::TwoDaText({"MAXSINGLEITEMVALUE"}, std::vector<std::vector<std::string>>(
                                                                          20, std::vector<std::string>{"9999"})));
    AddItemWizardMagic(item, 0, 3, 3, random);
    EXPECT_TRUE(item.Properties.empty());
}

TEST_F(ItemWizardMagicTest, DamagedTablesGiveDefaultsAndLowBitsWithoutFailing) {
    // Missing columns, empty cells, negative and huge numbers; a row without a tier is in none.
    WriteTable("itmwizpotion", krtest::TwoDaText({"Value", "Prop", "CostVal"},
                                                 {{"", "90", "1"}, {"0", "-5", ""}, {"0", "99999", "-1"}}));
    struct Case {
        int draw;
        uint16_t property, costValue;
    };
    for (const Case c : {Case{0, 65531, 0}, Case{1, 34463, 65535}}) {
        TKRItem made;
        made.BaseItem = krtest::kWzPotion;
        ScriptedRandom random({c.draw});
        AddItemWizardMagic(made, 8, 0, 0, random);
        ASSERT_EQ(made.Properties.size(), 1u);
        const KRItemPropertyDef& p = made.Properties[0];
        EXPECT_EQ(p.PropertyName, c.property);
        EXPECT_EQ(p.Subtype, kNone);
        EXPECT_EQ(p.CostTable, 0);
        EXPECT_EQ(p.CostValue, c.costValue);
        EXPECT_EQ(p.Param1, 255);
        EXPECT_EQ(p.Param1Value, 0);
        // A property without a definition costs nothing.
        made.CalculateCost();
    }
    // Ten thousand rows are read once into their tiers.
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 10000; ++i) rows.push_back(Row(i % 12, i));
    WriteWizardTable("itmwizmelee", rows);
    ScriptedRandom random({1});
    AddItemWizardMagic(item, 0, 3, 3, random);
    EXPECT_EQ(item.Properties.size(), 5u);
}

}  // namespace
