// The item property tables over fixture tables: names, subtypes filtered by base item,
// parameter tables, the cost of one property, the combined spell-casting cost, and
// every lookup with its tables missing.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "exobase/c2da.h"
#include "exobase/tlktable.h"
#include "objects/baseitems.h"
#include "objects/itemproperties.h"
#include "objects/objectdata.h"
#include "services/tlkstrings.h"
#include "support/objectmodelfixture.h"
#include "support/tlkwriter.h"

namespace {

using krtest::TwoDaText;

// Talk-table texts: "T<strref>" for 100 to 399, and the no-value text.
constexpr uint32_t kFirstText = 100;
// Entries are filled from 100 up to and including this number. Every definition, description,
// subtype and parameter strref in the fixture tables lies in that range; one outside it would
// resolve to an empty text.
constexpr uint32_t kLastText = 399;

// The expected string for a strref, so strref 201 gives "T201". A failed comparison then shows
// which table cell the text was taken from.
std::string Text(uint32_t strRef) { return "T" + std::to_string(strRef); }

// Sets the four fields the cost lookups depend on and leaves the rest of the record at its
// defaults. Callers pass subtype 0xFFFF where the property has no usable subtype row.
KRItemPropertyDef Property(uint16_t name, uint16_t subtype, uint8_t costTable, uint16_t costValue) {
    KRItemPropertyDef property;
    property.PropertyName = name;
    property.Subtype = subtype;
    property.CostTable = costTable;
    property.CostValue = costValue;
    return property;
}

// Publishes a small talk table through g_pTlkTable, so that strrefs in the fixture tables resolve
// to known texts. The property tables are not written here: a test calls WriteTables itself, which
// lets another test run without them.
class ItemPropertiesTest : public krtest::ObjectModelTest {
protected:
    void SetUp() override {
        ObjectModelTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the failure has
        // to be checked here before its folders are used.
        if (HasFatalFailure()) return;
        krtest::TlkFileContent content;
        // The list must be long enough to hold the kNoParamValueText entry set below; entries that
        // get no text stay empty.
        content.entries.resize(1506);
        for (uint32_t strRef = kFirstText; strRef <= kLastText; ++strRef) content.entries[strRef].text = Text(strRef);
        content.entries[ItemPropertiesArray::kNoParamValueText].text = "no value";
        AddFolderAlias("TLKTEST", "tlk");
        ASSERT_TRUE(krtest::WriteTlkPair(temp.HostPathOf("tlk"), "dialog", content, nullptr));
        tlk = std::make_unique<CTlkTable>();
        ASSERT_TRUE(tlk->OpenFile(CExoString("TLKTEST:dialog")));
        // The global is a borrowed pointer. The fixture keeps ownership, so the global has to be
        // cleared before the table is destroyed.
        g_pTlkTable = tlk.get();
    }
    void TearDown() override {
        // Both globals are cleared before their targets can be used again. The base item array is
        // a local of one test and is already gone when TearDown runs, and the talk table is freed
        // just below.
        g_pTlkTable = nullptr;
        g_pBaseItemArray = nullptr;
        tlk.reset();
        ObjectModelTest::TearDown();
    }

    // Properties: 0 enhancement (definition cost), 1 damage (parameter table), 2 ammunition
    // (subtype cost), 3 a definition without a name, 4 lower-case spell table name with a
    // definition cost, 5 a
    // negative cost, 6 a cost table that does not exist, 15 spell casting.
    void WriteTables() {
        // The row is the property and the column is the item's property column; a filled cell
        // allows the property. An empty string stands for a "****" cell, so damage is barred in
        // column 1 and ammunition in column 0. There are four rows, which leaves property 15
        // defined but allowed nowhere.
        WriteTable("itemprops", TwoDaText({"0_Melee", "1_Ranged", "Label"}, {
                                                                                {"1", "1", "Enhancement"},
                                                                                {"1", "", "Damage"},
                                                                                {"", "1", "Ammo"},
                                                                                {"1", "1", "Nameless"},
                                                                            }));
        // The row number is the property number. Cost and SubTypeResRef together decide where a
        // cost comes from: ammunition and spell casting leave Cost blank and so fall back on the
        // subtype row, while row 4 has both, to show which one wins.
        std::vector<std::vector<std::string>> definitions = {
            // Name Label SubTypeResRef Cost CostTableResRef Param1ResRef Description
            {"100", "Enhancement", "", "2", "1", "", "150"},
            {"101", "Damage", "", "1", "2", "0", ""},
            {"102", "Ammo", "IPRP_AMMOTYPE", "", "0", "", "152"},
            {"", "Nameless", "", "1", "1", "", "153"},
            {"104", "LowerSpells", "iprp_spells", "1", "3", "", ""},
            {"105", "Curse", "", "-2", "1", "", ""},
            {"106", "Lost", "", "3", "4", "", ""},
        };
        // Eight filler rows, 7 to 14, so that the spell-casting definition pushed next lands on
        // row 15.
        for (int row = 7; row < 15; ++row) definitions.push_back({"", "Unused", "", "", "", "", ""});
        definitions.push_back({"115", "CastSpell", "IPRP_SPELLS", "", "3", "", "165"});
        WriteTable("itempropdef", TwoDaText({"Name", "Label", "SubTypeResRef", "Cost", "CostTableResRef",
                                             "Param1ResRef", "Description"},
                                            definitions));
        // A record's CostTable is a row here, and the Name cell is the table holding the factors.
        // Row 4 names a table that is not written, which is a different case from a row number
        // past the end.
        WriteTable("iprp_costtable", TwoDaText({"Name", "Label"}, {
                                                                      {"IPRP_BASE1", "Base"},
                                                                      {"IPRP_MELEECOST", "Melee"},
                                                                      {"IPRP_DAMAGECOST", "Damage"},
                                                                      {"IPRP_CHARGECOST", "Charges"},
                                                                      {"IPRP_NOSUCH", "Missing"},
                                                                  }));
        // One row with factor 0.5, used with the ammunition subtypes: a subtype cost of 6 becomes
        // 3.
        WriteTable("iprp_base1", TwoDaText({"Name", "Cost"}, {{"", "0.5"}}));
        // Row 0 holds a real factor of 0 and row 2 a blank one. The two must stay distinct,
        // because a blank factor leaves the cost as it is while 0 wipes it out.
        WriteTable("iprp_meleecost", TwoDaText({"Name", "Cost"}, {{"", "0"}, {"201", "1.5"}, {"202", ""}}));
        WriteTable("iprp_damagecost", TwoDaText({"Name", "Cost"}, {{"", "0"}, {"211", "0.25"}}));
        WriteTable("iprp_chargecost", TwoDaText({"Name", "Cost"}, {{"221", "1"}, {"222", "2.5"}, {"223", ""}}));
        // AmmoType is column 1, which is the column number GetSubtypeInteger is given below. Row 0
        // also has its own parameter table number, and row 2 has no ammunition type, so it matches
        // no ranged weapon.
        WriteTable("iprp_ammotype", TwoDaText({"Name", "AmmoType", "Cost", "Param1ResRef"}, {
                                                                                                 {"230", "18", "4", "2"},
                                                                                                 {"231", "19", "6", ""},
                                                                                                 {"232", "", "1", ""},
                                                                                                 {"233", "20", "1", ""},
                                                                                             }));
        // The three use columns differ row by row so that each filter gives its own set. Both "0"
        // and a blank cell mean not usable. Row 4 is usable everywhere but has no name, so it must
        // still be left out.
        WriteTable("iprp_spells", TwoDaText({"Name", "Cost", "PotionUse", "WandUse", "GeneralUse"}, {
                                                                                                       {"240", "10", "1", "1", "1"},
                                                                                                       {"241", "7", "", "1", "1"},
                                                                                                       {"242", "3", "0", "", "1"},
                                                                                                       {"243", "", "1", "0", ""},
                                                                                                       {"", "5", "1", "1", "1"},
                                                                                                   }));
        // Row 0 is complete, row 1 has no name and points at a table that is not written, and row
        // 2 has a name but no value table. The parameter lookups need one of each.
        WriteTable("iprp_paramtable", TwoDaText({"Name", "TableResRef"}, {
                                                                             {"300", "iprp_dmgtype"},
                                                                             {"", "iprp_nosuchvalues"},
                                                                             {"302", ""},
                                                                         }));
        WriteTable("iprp_dmgtype", TwoDaText({"Name", "Label"}, {{"310", "Blunt"}, {"311", "Piercing"}, {"", "None"}}));
    }

    std::unique_ptr<CTlkTable> tlk;
};

TEST_F(ItemPropertiesTest, NamesDescriptionsAndCostTables) {
    WriteTables();
    ItemPropertiesArray tables;
    struct Case {
        uint16_t property;
        int32_t column;
        bool found;
        const char* name;
    };
    // A name needs a filled itemprops cell and a named definition. Property 3 has the cell but no
    // name; property 15 has the name but no itemprops row. Column 2 is the Label column, whose
    // text counts as a filled cell, while columns 3 and -1 lie outside the table.
    const Case cases[] = {
        {0, 0, true, "T100"}, {0, 1, true, "T100"}, {1, 0, true, "T101"}, {1, 1, false, ""},
        {2, 0, false, ""},    {3, 0, false, ""},    {0, 2, true, "T100"}, {0, 3, false, ""},
        {0, -1, false, ""},   {9, 0, false, ""},    {15, 0, false, ""},   {500, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.property) + "/" + std::to_string(c.column));
        CExoString name("unchanged");
        EXPECT_EQ(tables.GetPropertyName(c.property, c.column, name), c.found);
        if (c.found) {
            EXPECT_STREQ(name.Text(), c.name);
        }
    }
    EXPECT_EQ(tables.GetDescriptionStrRef(0), 150);
    EXPECT_EQ(tables.GetDescriptionStrRef(1), 0);  // "****"
    EXPECT_EQ(tables.GetDescriptionStrRef(900), 0);
    // This 0 is the number stored in the definition. The same value comes back when the table is
    // missing, so a caller cannot tell the two apart from the result.
    EXPECT_EQ(tables.GetCostTableIndex(2), 0);
    EXPECT_EQ(tables.GetCostTableIndex(15), 3);
    EXPECT_STREQ(tables.GetCostTableName(1).Text(), "IPRP_MELEECOST");
    // The cost table list has rows 0 to 4, so row 5 is one past the end and gives an empty name.
    EXPECT_STREQ(tables.GetCostTableName(5).Text(), "");
}

TEST_F(ItemPropertiesTest, SubtypesFilteredByBaseItem) {
    WriteTables();
    // Base items: 0 not ranged, 1 fires ammunition 19, 2 fires ammunition 18.
    WriteTable("baseitems", TwoDaText({"Name", "RangedWeapon"}, {{"1", ""}, {"2", "19"}, {"3", "18"}}));
    CKRBaseItemArray baseItems;
    // The array takes its rows from the table written just above, so the load has to follow the
    // write.
    baseItems.Load();

    ItemPropertiesArray tables;
    CExoString name;
    EXPECT_FALSE(tables.GetSubtypeName(0, name));  // nothing loaded yet
    EXPECT_EQ(tables.GetSubtypeCount(), 0);
    // Property 0 has a blank SubTypeResRef, so there is nothing to load: the call reports false
    // and the pointer stays null.
    EXPECT_FALSE(tables.LoadSubtypeTable(0));
    EXPECT_EQ(tables.SubtypeTable, nullptr);

    struct Case {
        uint16_t property;
        int32_t baseItem;
        bool withBaseItems;
        std::vector<int32_t> usable;  // rows 0 to 5 that give a name
    };
    // For a potion the PotionUse cells read 1, blank, 0, 1, 1, which leaves rows 0, 3 and 4, and
    // row 4 drops out for want of a name. For base item 1 the ammunition cells 18, 19, blank, 20
    // are compared with its 19, which leaves row 1. Where no filter applies, every named row
    // stays.
    const Case cases[] = {
        {15, 49, true, {0, 3}},        // potion: "PotionUse"
        {15, 46, true, {0, 1}},        // wand: "WandUse"
        {15, 0, true, {0, 1, 2}},      // anything else: "GeneralUse"
        {15, -1, true, {0, 1, 2}},
        {4, 49, true, {0, 1, 2, 3}},   // the names compare with their case: no filter
        {2, 1, true, {1}},             // fires ammunition 19
        {2, 2, true, {0}},
        {2, 0, true, {0, 1, 2, 3}},    // not ranged
        {2, 77, true, {0, 1, 2, 3}},   // no such base item
        {2, 1, false, {0, 1, 2, 3}},   // no base item table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.property) + " on " + std::to_string(c.baseItem));
        // With a null global the ranged weapon value cannot be looked up, so the ammunition rows
        // go unfiltered instead of all being refused.
        g_pBaseItemArray = c.withBaseItems ? &baseItems : nullptr;
        // The filter depends on this field, so it is set before the table is loaded and its rows
        // are asked for.
        tables.BaseItem = c.baseItem;
        ASSERT_TRUE(tables.LoadSubtypeTable(c.property));
        std::vector<int32_t> usable;
        // Rows -1 and 5 lie outside both subtype tables, which have four and five rows. They must
        // be refused like an unusable row, not read.
        for (int32_t row = -1; row <= 5; ++row) {
            CExoString subtypeName;
            if (!tables.GetSubtypeName(row, subtypeName)) continue;
            usable.push_back(row);
            // Ammunition names start at strref 230 and spell names at 240, so spell row 3 must
            // give "T243". Properties 15 and 4 share the spell table.
            const int32_t nameBase = c.property == 2 ? 230 : 240;
            EXPECT_STREQ(subtypeName.Text(), Text(nameBase + row).c_str());
        }
        EXPECT_EQ(usable, c.usable);
    }

    ASSERT_TRUE(tables.LoadSubtypeTable(2));
    EXPECT_STREQ(tables.SubtypeTableName.Text(), "IPRP_AMMOTYPE");
    EXPECT_EQ(tables.GetSubtypeCount(), 4);
    int32_t value = 0;
    EXPECT_TRUE(tables.GetSubtypeInteger(1, 1, value));
    EXPECT_EQ(value, 19);
    // Row 2 exists but its AmmoType cell is blank, and row 9 does not exist. Both report false, so
    // a caller has to check the result before using the value.
    EXPECT_FALSE(tables.GetSubtypeInteger(2, 1, value));
    EXPECT_FALSE(tables.GetSubtypeInteger(9, 1, value));
    // A property without a subtype table drops the loaded one and keeps the name.
    EXPECT_FALSE(tables.LoadSubtypeTable(0));
    EXPECT_EQ(tables.SubtypeTable, nullptr);
    // The name outlives its table, so a filled SubtypeTableName does not prove that a table is
    // loaded; SubtypeTable is the field to test.
    EXPECT_STREQ(tables.SubtypeTableName.Text(), "IPRP_AMMOTYPE");
    EXPECT_FALSE(tables.GetSubtypeInteger(1, 1, value));
    EXPECT_FALSE(tables.GetSubtypeName(1, name));
}

TEST_F(ItemPropertiesTest, ParameterTablesAndValues) {
    WriteTables();
    ItemPropertiesArray tables;
    int32_t index = -5;
    // The subtype row's column wins over the definition's.
    EXPECT_TRUE(tables.GetParamTableIndex(2, 0, 1, index));
    // The definition of property 2 has a blank Param1ResRef, so this 2 can come from nowhere but
    // subtype row 0.
    EXPECT_EQ(index, 2);
    // Subtype row 1 and the definition are both blank in this column, so no source is left.
    EXPECT_FALSE(tables.GetParamTableIndex(2, 1, 1, index));
    // Damage has no subtype table, so the subtype number 0xFFFF does no harm and the definition's
    // own cell is used. Its 0 is a valid table row, which is why success is reported separately
    // from the index.
    EXPECT_TRUE(tables.GetParamTableIndex(1, 0xFFFF, 1, index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(tables.GetParamTableIndex(1, 0, 2, index));  // no "Param2ResRef"
    EXPECT_FALSE(tables.GetParamTableIndex(0, 0, 1, index));

    CExoString text;
    // Two steps: the definition of property 1 gives parameter table 0, and row 0 of
    // iprp_paramtable gives the name of its value table.
    EXPECT_TRUE(tables.GetParamTableResRef(1, 0, 1, text));
    EXPECT_STREQ(text.Text(), "iprp_dmgtype");
    EXPECT_FALSE(tables.GetParamTableResRef(2, 0, 1, text));  // parameter table 2 names none
    EXPECT_TRUE(tables.GetParamTableName(0, text));
    EXPECT_STREQ(text.Text(), "T300");
    // Row 1 exists without a name, row 3 is one past the end and -1 is before the start; all three
    // fail alike.
    EXPECT_FALSE(tables.GetParamTableName(1, text));
    EXPECT_FALSE(tables.GetParamTableName(3, text));
    EXPECT_FALSE(tables.GetParamTableName(-1, text));

    struct Case {
        uint16_t property;
        uint16_t subtype;
        uint8_t value;
        bool found;
        const char* name;
    };
    // The value is a row of the table the parameter leads to: property 1 leads to iprp_dmgtype,
    // where row 1 holds strref 311. Value 255 is the no-value mark and is not looked up as a row,
    // but it still needs a parameter that names a value table. Property 2 reaches one without a
    // table name and property 0 has no parameter, so 255 fails for both.
    const Case cases[] = {
        {1, 0, 0, true, "T310"},   {1, 0, 1, true, "T311"},      {1, 0, 2, false, ""},
        {1, 0, 9, false, ""},      {1, 0, 255, true, "no value"}, {2, 0, 255, false, ""},
        {0, 0, 255, false, ""},    {0, 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.property) + " value " + std::to_string(c.value));
        CExoString name;
        EXPECT_EQ(tables.GetParamValueName(c.property, c.subtype, c.value, 1, name), c.found);
        if (c.found) {
            EXPECT_STREQ(name.Text(), c.name);
        }
    }
    // A parameter table whose value table is missing still names the no-value mark.
    WriteTable("itempropdef", TwoDaText({"Name", "Param1ResRef"}, {{"100", "1"}}));
    // A fresh array reads the rewritten definitions, where property 0 leads to parameter row 1 and
    // so to a value table that does not exist.
    ItemPropertiesArray missingValues;
    CExoString name;
    EXPECT_TRUE(missingValues.GetParamValueName(0, 0, 255, 1, name));
    EXPECT_STREQ(name.Text(), "no value");
    // An ordinary value needs a row to take its name from, so without the value table it fails
    // where 255 succeeded.
    EXPECT_FALSE(missingValues.GetParamValueName(0, 0, 0, 1, name));
}

TEST_F(ItemPropertiesTest, CostOfOneProperty) {
    WriteTables();
    ItemPropertiesArray tables;
    struct Case {
        const char* what;
        KRItemPropertyDef property;
        float cost;
    };
    // The cost is the base cost times the factor at row CostValue of the record's CostTable, for
    // example 2 * 1.5 = 3. A factor that cannot be read counts as 1, so the base cost of 2
    // survives. For ammunition the base is the subtype's: 6 * 0.5 = 3. Property 4 uses the
    // definition's 1 and not spell row 0's 10, and its factor comes from the record's table 1,
    // though its definition names table 3.
    const Case cases[] = {
        {"definition cost times factor", Property(0, 0xFFFF, 1, 1), 3.0f},
        {"factor cell ****", Property(0, 0xFFFF, 1, 2), 2.0f},
        {"factor row out of range", Property(0, 0xFFFF, 1, 999), 2.0f},
        {"factor 0", Property(0, 0xFFFF, 1, 0), 0.0f},
        {"cost table out of range", Property(0, 0xFFFF, 200, 1), 2.0f},
        {"cost table file missing", Property(0, 0xFFFF, 4, 1), 2.0f},
        {"subtype cost times factor", Property(2, 1, 0, 0), 3.0f},
        {"subtype out of range", Property(2, 0xFFFF, 0, 0), 0.0f},
        {"damage factor", Property(1, 0, 2, 1), 0.25f},
        {"definition cost wins over subtype", Property(4, 0, 1, 1), 1.5f},
        {"negative cost", Property(5, 0xFFFF, 1, 1), -3.0f},
        {"property out of range", Property(900, 0, 1, 1), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(tables.GetPropertyCost(c.property), c.cost);
    }
    // The cost operations leave the last record's subtype table loaded.
    tables.GetPropertyCost(Property(2, 1, 0, 0));
    EXPECT_STREQ(tables.SubtypeTableName.Text(), "IPRP_AMMOTYPE");
    ASSERT_NE(tables.SubtypeTable, nullptr);
}

TEST_F(ItemPropertiesTest, CollectedSpellCosts) {
    WriteTables();
    ItemPropertiesArray tables;
    EXPECT_EQ(tables.GetTotalCost(), 0);  // nothing collected
    // Charge cost plus nothing, times the spell's cost.
    tables.AddPropertyCost(Property(15, 0, 3, 1));   // 2.5 * 10 = 25
    tables.AddPropertyCost(Property(15, 1, 3, 0));   // 1 * 7 = 7
    tables.AddPropertyCost(Property(15, 3, 3, 0));   // spell cost ****: factor 0
    // Here a blank charge cost counts as 0, unlike GetPropertyCost, where a blank factor counts as
    // 1 and leaves the base cost standing.
    tables.AddPropertyCost(Property(15, 2, 3, 2));   // charge cost ****: 0 * 3
    tables.AddPropertyCost(Property(15, 9, 3, 1));   // no such spell row: factor 0
    tables.AddPropertyCost(Property(0, 0, 1, 1));    // the definition carries a cost: 0
    // Property 2 is no spell but is collected too: what matters is that its definition has no cost
    // of its own, so subtype row 0 supplies the 4.
    tables.AddPropertyCost(Property(2, 0, 3, 1));    // 2.5 * 4 = 10
    ASSERT_NE(tables.CollectedCosts, nullptr);
    // Each call above appended one whole number in calling order, the zeros included.
    EXPECT_EQ(*tables.CollectedCosts, (std::vector<int32_t>{25, 7, 0, 0, 0, 0, 10}));
    // The highest cost, 25, counts in full, the second, 10, at three quarters, ceil 7.5 = 8, and
    // the third, 7, at half, ceil 3.5 = 4. The zeros add nothing, which makes 37.
    EXPECT_EQ(tables.GetTotalCost(), 25 + 8 + 4);
    // Taking the total also discards the list, so costs collected for one item do not leak into
    // the next, and a second call gives 0.
    EXPECT_EQ(tables.CollectedCosts, nullptr);
    EXPECT_EQ(tables.GetTotalCost(), 0);
}

// Runs without the fixture, because the rule works on the collected numbers alone and needs no
// table.
TEST(ItemPropertyTotalCost, CombiningRule) {
    struct Case {
        std::vector<int32_t> costs;
        int32_t total;
    };
    // Highest in full, second at three quarters, the others at half, each rounded up on its own:
    // 5, 5, 5 gives 5 + 4 + 3 = 12. A negative cost does not become the highest or the second but
    // is halved with the rest, and rounding up moves it towards zero, so a lone -3 gives -1. Sums
    // beyond the int32_t range stop at its limits.
    const Case cases[] = {
        {{}, 0},
        {{10}, 10},
        {{10, 6}, 15},             // 10 + ceil 4.5
        {{10, 6, 3}, 17},          // 10 + 5 + ceil 1.5
        {{5, 5, 5}, 12},           // ties: the first is highest, the second next
        {{3, 10}, 13},             // 10 + ceil 2.25
        {{6, 10, 10}, 21},         // 10 + ceil 7.5 + 6 / 2
        {{7, 7}, 13},
        {{1, 1, 1, 1}, 4},
        {{0}, 0},
        {{10, 6, -3}, 14},         // -3 counts ceil(-1.5) = -1
        {{-3}, -1},
        {{-4, -5}, -4},            // ceil -2 + ceil -2.5
        {{0, 0, 9}, 9},
        {{INT_MAX, INT_MAX, INT_MAX}, INT_MAX},
        {{INT_MIN, INT_MIN, INT_MIN}, INT_MIN},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (int32_t cost : c.costs) trace += std::to_string(cost) + " ";
        SCOPED_TRACE(trace);
        ItemPropertiesArray tables;
        // The list is set directly, bypassing AddPropertyCost, so that values no table would give,
        // such as INT_MIN, can be tried.
        tables.CollectedCosts = std::make_unique<std::vector<int32_t>>(c.costs);
        EXPECT_EQ(tables.GetTotalCost(), c.total);
        // The list is dropped whatever it held, the empty one of the first case included.
        EXPECT_EQ(tables.CollectedCosts, nullptr);
    }
}

// WriteTables is deliberately not called, so the lookups must fall back to false, 0 or an empty
// text without a single row to read.
TEST_F(ItemPropertiesTest, EveryTableMissing) {
    ItemPropertiesArray tables;
    CExoString name;
    int32_t value = 0;
    EXPECT_FALSE(tables.GetPropertyName(0, 0, name));
    EXPECT_EQ(tables.GetDescriptionStrRef(0), 0);
    EXPECT_EQ(tables.GetCostTableIndex(0), 0);
    EXPECT_STREQ(tables.GetCostTableName(0).Text(), "");
    EXPECT_FALSE(tables.LoadSubtypeTable(15));
    EXPECT_EQ(tables.GetSubtypeCount(), 0);
    EXPECT_FALSE(tables.GetSubtypeName(0, name));
    EXPECT_FALSE(tables.GetParamTableIndex(1, 0, 1, value));
    // Even the no-value mark has no name here, since without a definition there is no parameter to
    // lead to a value table.
    EXPECT_FALSE(tables.GetParamValueName(1, 0, 255, 1, name));
    // With no definition the base cost is 0. A missing factor alone would have left the base cost
    // unchanged.
    EXPECT_FLOAT_EQ(tables.GetPropertyCost(Property(0, 0, 1, 1)), 0.0f);
    tables.AddPropertyCost(Property(15, 0, 3, 1));
    EXPECT_EQ(tables.GetTotalCost(), 0);

    // A subtype table that does not load is still loaded: an empty table. A name that looks
    // like a path names a resource like any other, and none exists.
    WriteTable("itempropdef", TwoDaText({"Name", "SubTypeResRef"}, {{"100", "IPRP_NOSUCHTABLE"},
                                                                     {"101", "../override/itempropdef"}}));
    // Built after the new definitions are written, so that its lookups start from them.
    ItemPropertiesArray dangling;
    for (uint16_t property : {0, 1}) {
        SCOPED_TRACE(property);
        // Success means that the definition names a subtype table, not that the table has rows. A
        // caller has to go by GetSubtypeCount, which is 0 here.
        EXPECT_TRUE(dangling.LoadSubtypeTable(property));
        EXPECT_EQ(dangling.GetSubtypeCount(), 0);
        EXPECT_FALSE(dangling.GetSubtypeName(0, name));
    }
}

}  // namespace
