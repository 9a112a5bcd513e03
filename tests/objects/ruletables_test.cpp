// The rule-table cache over fixture override folders: load order, partial loads,
// saving-throw tables, lookup and the typed reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exobase/c2da.h"
#include "objects/ruletables.h"
#include "support/objectmodelfixture.h"

namespace {

using krtest::TwoDaText;

// Says where the cache keeps one table. The position of a slot in kLoadOrder matters too: the
// partial-load test takes it as the moment the table is loaded.
struct TableSlot {
    TwoDimArrayField field;  // null for a saving-throw table
    const char* file;        // the table's file name
    int savingThrow;         // index in SavingThrowTables, or -1
};

// Every table in the order the cache loads it.
const TableSlot kLoadOrder[] = {
    {&TTwoDimArrays::AppearanceTable, "appearance", -1},
    {&TTwoDimArrays::GenderTable, "gender", -1},
    {&TTwoDimArrays::SurfaceMatTable, "surfacemat", -1},
    {&TTwoDimArrays::VisualEffectsTable, "visualeffects", -1},
    {&TTwoDimArrays::CAPartTable, "capart", -1},
    {&TTwoDimArrays::RacialTypesTable, "racialtypes", -1},
    {&TTwoDimArrays::StateScriptsTable, "statescripts", -1},
    {&TTwoDimArrays::ClassesTable, "classes", -1},
    {&TTwoDimArrays::CreatureSizeTable, "creaturesize", -1},
    {&TTwoDimArrays::CreatureSpeedTable, "creaturespeed", -1},
    {&TTwoDimArrays::SpellsTable, "spells", -1},
    {&TTwoDimArrays::MetaMagicTable, "metamagic", -1},
    {nullptr, "cls_savthr_wiz", 0},
    {nullptr, "cls_savthr_clr", 1},
    {&TTwoDimArrays::FractionalCRTable, "fractionalcr", -1},
    {&TTwoDimArrays::FeatTable, "feat", -1},
    {&TTwoDimArrays::SkillsTable, "skills", -1},
    {&TTwoDimArrays::PlaceablesTable, "placeables", -1},
};

// Returns null for a saving-throw table the load never reached, since the list is then shorter
// than the index. Callers can so treat it like a field that is still null.
const C2DA* TableAt(const TTwoDimArrays& cache, const TableSlot& slot) {
    if (slot.field) return cache.*slot.field;
    return static_cast<size_t>(slot.savingThrow) < cache.SavingThrowTables.size()
               ? cache.SavingThrowTables[slot.savingThrow]
               : nullptr;
}

// Writes a full set of tables before each test, which the tests then remove or overwrite one at a
// time.
class RuleTablesTest : public krtest::ObjectModelTest {
protected:
    void SetUp() override {
        ObjectModelTest::SetUp();
        // A failed assertion in the base set-up does not stop this function by itself.
        if (HasFatalFailure()) return;
        // Row 0 of each table carries the table's own file name as its label, so a table loaded
        // into the wrong field can be recognised. The classes table is left out because it needs
        // the column that names the saving-throw tables.
        for (const TableSlot& slot : kLoadOrder)
            if (std::string(slot.file) != "classes") WriteTable(slot.file, TwoDaText({"Label", "Value"}, {{slot.file, "1"}, {"two", "2"}}));
        // Two classes name the wizard table in different case; one has no table.
        WriteTable("classes", TwoDaText({"Label", "SavingThrowTable"}, {{"Wizard", "CLS_SAVTHR_WIZ"},
                                                                        {"Fighter", ""},
                                                                        {"Sorcerer", "cls_savthr_wiz"},
                                                                        {"Cleric", "cls_savthr_clr"},
                                                                        {"Monk", "Cls_SavThr_Clr"}}));
    }
};

TEST_F(RuleTablesTest, CompleteLoadFillsEveryField) {
    TTwoDimArrays cache;
    ASSERT_TRUE(cache.LoadAll());
    for (const TableSlot& slot : kLoadOrder) {
        SCOPED_TRACE(slot.file);
        const C2DA* table = TableAt(cache, slot);
        ASSERT_NE(table, nullptr);
        EXPECT_TRUE(table->m_bLoaded);
        CExoString label;
        EXPECT_TRUE(table->GetString(0, 0, label));
        // The classes table starts with "Wizard" and not with its file name, so only the read
        // itself is checked for it.
        if (std::string(slot.file) != "classes") {
            EXPECT_STREQ(label.Text(), slot.file);
        }
    }
    // Five classes give two names: the empty cell is skipped, and names differing only in case
    // count once, in the spelling met first.
    ASSERT_EQ(cache.SavingThrowNames.size(), 2u);
    EXPECT_STREQ(cache.SavingThrowNames[0].Text(), "CLS_SAVTHR_WIZ");
    EXPECT_STREQ(cache.SavingThrowNames[1].Text(), "cls_savthr_clr");
    EXPECT_EQ(cache.SavingThrowTables.size(), 2u);
    // A second load starts afresh.
    ASSERT_TRUE(cache.LoadAll());
    // Four names here would mean that the second load had added to the first.
    EXPECT_EQ(cache.SavingThrowNames.size(), 2u);
    EXPECT_TRUE(cache.Clear());
    // Clearing unloads the tables but keeps the objects, for the fields and the saving-throw list
    // alike.
    EXPECT_NE(cache.AppearanceTable, nullptr);
    EXPECT_FALSE(cache.AppearanceTable->m_bLoaded);
    EXPECT_FALSE(cache.SavingThrowTables[1]->m_bLoaded);
}

// Each table in turn is taken away, the load is tried, and the table is written back, so exactly
// one is missing in each round.
TEST_F(RuleTablesTest, AMissingTableStopsTheLoadThere) {
    for (size_t missing = 0; missing < std::size(kLoadOrder); ++missing) {
        const TableSlot& gone = kLoadOrder[missing];
        SCOPED_TRACE(gone.file);
        RemoveTable(gone.file);
        {
            TTwoDimArrays cache;
            EXPECT_FALSE(cache.LoadAll());
            for (size_t i = 0; i < std::size(kLoadOrder); ++i) {
                SCOPED_TRACE(kLoadOrder[i].file);
                const C2DA* table = TableAt(cache, kLoadOrder[i]);
                // Tables before the missing one are loaded, the missing one exists without data,
                // and those after it were never created. This is what ties kLoadOrder to the real
                // order of loading.
                if (i < missing) {
                    ASSERT_NE(table, nullptr);
                    EXPECT_TRUE(table->m_bLoaded);
                } else if (i == missing) {
                    ASSERT_NE(table, nullptr);  // created, not loaded
                    EXPECT_FALSE(table->m_bLoaded);
                } else {
                    EXPECT_EQ(table, nullptr);
                }
            }
            // Reads of whatever state the load left fail cleanly.
            for (const TableSlot& slot : kLoadOrder) {
                // The read functions take a pointer to a member, which the saving-throw tables do
                // not have.
                if (!slot.field) continue;
                CExoString text("x");
                int32_t number = 9;
                // Row 1 and the Label column exist in every one of these tables, so the read
                // succeeds exactly when the table is loaded.
                EXPECT_EQ(ReadTableString(&cache, slot.field, 1, CExoString("Label"), text),
                          TableAt(cache, slot) && TableAt(cache, slot)->m_bLoaded);
                // The result is left unchecked because the classes table has no Value column; the
                // call only has to return.
                ReadTableInteger(&cache, slot.field, 1, CExoString("Value"), number);
            }
            // cls_savthr_clr is at index 13 of the load order, so it can be found only when the
            // missing table comes later. At 13 itself the table exists but is not loaded, and Find
            // does not return it.
            EXPECT_EQ(cache.Find(CExoString("cls_savthr_clr")) != nullptr, missing > 13);
            EXPECT_TRUE(cache.Clear());
            EXPECT_EQ(cache.Find(CExoString("cls_savthr_clr")), nullptr);
            // Clearing a second time, with nothing loaded any more, also succeeds.
            EXPECT_TRUE(cache.Clear());
        }  // destroyed after the partial load
        // The shorter classes table still names the wizard table first and the cleric table
        // second, so kLoadOrder holds for the remaining rounds. It also keeps a row 1 for the
        // label read above.
        WriteTable(gone.file, std::string(gone.file) == "classes"
                                  ? TwoDaText({"Label", "SavingThrowTable"}, {{"Wizard", "CLS_SAVTHR_WIZ"},
                                                                              {"Cleric", "cls_savthr_clr"}})
                                  : TwoDaText({"Label", "Value"}, {{gone.file, "1"}, {"two", "2"}}));
    }
}

TEST_F(RuleTablesTest, SavingThrowNamesAreDistinctAndSkipEmptyCells) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> names;
    };
    // Names appear in the order their first rows do, so a table with the cleric first reverses the
    // usual order. A column with only empty cells gives no names, and the load still succeeds.
    const Case cases[] = {
        {"same name in three cases", {{"a", "cls_savthr_wiz"}, {"b", "CLS_SAVTHR_WIZ"}, {"c", "Cls_Savthr_Wiz"}},
         {"cls_savthr_wiz"}},
        {"empty cells between", {{"a", ""}, {"b", "cls_savthr_clr"}, {"c", ""}, {"d", "cls_savthr_wiz"}},
         {"cls_savthr_clr", "cls_savthr_wiz"}},
        {"only empty cells", {{"a", ""}, {"b", ""}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTable("classes", TwoDaText({"Label", "SavingThrowTable"}, c.rows));
        // A new cache for each case, so no names can be left from the case before.
        TTwoDimArrays cache;
        ASSERT_TRUE(cache.LoadAll());
        // Both sizes are fatal checks because the loop below indexes both lists with the expected
        // count.
        ASSERT_EQ(cache.SavingThrowNames.size(), c.names.size());
        ASSERT_EQ(cache.SavingThrowTables.size(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_STREQ(cache.SavingThrowNames[i].Text(), c.names[i].c_str());
            EXPECT_TRUE(cache.SavingThrowTables[i]->m_bLoaded);
        }
    }
    // Without the column there are no saving-throw tables, and the rest loads.
    WriteTable("classes", TwoDaText({"Label"}, {{"a"}}));
    TTwoDimArrays cache;
    // A missing column is not a failure, unlike a missing table.
    EXPECT_TRUE(cache.LoadAll());
    EXPECT_TRUE(cache.SavingThrowNames.empty());
    // A name no table answers ends the load.
    WriteTable("classes", TwoDaText({"Label", "SavingThrowTable"}, {{"a", "cls_savthr_wiz"}, {"b", "cls_savthr_none"}}));
    TTwoDimArrays broken;
    EXPECT_FALSE(broken.LoadAll());
    // The fractionalcr table comes straight after the saving-throw tables, so its null field shows
    // that the load stopped at the unknown name.
    EXPECT_EQ(broken.FractionalCRTable, nullptr);
}

TEST_F(RuleTablesTest, FindIgnoresCaseAndNeedsLoadedTables) {
    TTwoDimArrays cache;
    // Before a load there is nothing to search, and the answer is null.
    EXPECT_EQ(cache.Find(CExoString("cls_savthr_wiz")), nullptr);
    ASSERT_TRUE(cache.LoadAll());
    EXPECT_EQ(cache.Find(CExoString("cls_savthr_wiz")), cache.SavingThrowTables[0]);
    EXPECT_EQ(cache.Find(CExoString("CLS_SAVTHR_CLR")), cache.SavingThrowTables[1]);
    // The whole name has to match: the common start of both names finds nothing, and neither does
    // an empty name.
    EXPECT_EQ(cache.Find(CExoString("cls_savthr")), nullptr);
    EXPECT_EQ(cache.Find(CExoString("")), nullptr);
    cache.Clear();
    // The table object still exists after Clear, but it is not loaded and so is no longer found.
    EXPECT_EQ(cache.Find(CExoString("cls_savthr_wiz")), nullptr);
}

TEST_F(RuleTablesTest, TypedReadsSurviveEveryMissingPiece) {
    // Written as raw text because the cases need a DEFAULT value, empty cells marked **** and a
    // hexadecimal number.
    WriteTable("skills", "2DA V2.0\nDEFAULT: 7\n Label Value Weight\n0 Hide 3 1.5\n1 **** **** ****\n2 Long 0x10 -2\n");
    TTwoDimArrays cache;
    ASSERT_TRUE(cache.LoadAll());
    const TwoDimArrayField skills = &TTwoDimArrays::SkillsTable;
    struct Case {
        const char* what;
        const TTwoDimArrays* cache;
        TwoDimArrayField table;
        int row;
        const char* column;
        bool ok;
        const char* text;
        int32_t integer;
        float number;
    };
    // A false result does not mean an empty value. A row out of range or an unknown column fails
    // but still hands back the table's default, 7. An empty cell gives empty text or zero instead,
    // as does a missing cache. Reading 1.5 as an integer succeeds and drops the fraction.
    const Case cases[] = {
        {"good cells", &cache, skills, 0, "Value", true, "3", 3, 3.0f},
        {"column in other case", &cache, skills, 0, "WEIGHT", true, "1.5", 1, 1.5f},
        {"hexadecimal", &cache, skills, 2, "Value", true, "0x10", 16, 16.0f},
        {"empty cell", &cache, skills, 1, "Value", false, "", 0, 0.0f},
        {"row out of range", &cache, skills, 3, "Value", false, "7", 7, 7.0f},
        {"negative row", &cache, skills, -1, "Value", false, "7", 7, 7.0f},
        {"unknown column", &cache, skills, 0, "Nope", false, "7", 7, 7.0f},
        {"no cache", nullptr, skills, 0, "Value", false, "", 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old values differ from every expected one, so a read that fails without writing its
        // output is caught.
        CExoString text("old");
        int32_t integer = 99;
        float number = 99.0f;
        EXPECT_EQ(ReadTableString(c.cache, c.table, c.row, CExoString(c.column), text), c.ok);
        EXPECT_STREQ(text.Text(), c.text);
        EXPECT_EQ(ReadTableInteger(c.cache, c.table, c.row, CExoString(c.column), integer), c.ok);
        EXPECT_EQ(integer, c.integer);
        const float wanted = c.number;
        EXPECT_EQ(ReadTableFloat(c.cache, c.table, c.row, CExoString(c.column), number), c.ok);
        EXPECT_FLOAT_EQ(number, wanted);
    }
    // The row with only empty cells counts as well.
    EXPECT_EQ(TableRowCount(&cache, skills), 3);

    // A field left null by a failed load, an unloaded table and a null table.
    TTwoDimArrays empty;
    // Three ways to arrive at a null table: a plain null, a field of a cache that was never
    // loaded, and a search that finds nothing.
    const C2DA* tables[] = {nullptr, empty.PlaceablesTable, cache.Find(CExoString("none"))};
    // The skills table does exist, but Load was not called, so reads must fail and not load it
    // themselves.
    C2DA unloaded{CResRef("skills")};
    // The cast gives the list elements one common type, which the loop needs to deduce it.
    for (const C2DA* table : {tables[0], tables[1], tables[2], static_cast<const C2DA*>(&unloaded)}) {
        CExoString text("old");
        int32_t integer = 99;
        float number = 99.0f;
        EXPECT_FALSE(ReadTableString(table, 0, CExoString("Value"), text));
        // The column can also be given by its index; both forms must fail alike and leave the
        // output empty or zero.
        EXPECT_FALSE(ReadTableString(table, 0, 1, text));
        EXPECT_STREQ(text.Text(), "");
        EXPECT_FALSE(ReadTableInteger(table, 0, CExoString("Value"), integer));
        EXPECT_FALSE(ReadTableInteger(table, 0, 1, integer));
        EXPECT_EQ(integer, 0);
        EXPECT_FALSE(ReadTableFloat(table, 0, CExoString("Value"), number));
        EXPECT_FALSE(ReadTableFloat(table, 0, 1, number));
        EXPECT_EQ(number, 0.0f);
        EXPECT_EQ(TableRowCount(table), 0);
    }
    CExoString text;
    // The same null field reached through the cache: the cache is present and only its table is
    // missing.
    EXPECT_FALSE(ReadTableString(&empty, &TTwoDimArrays::PlaceablesTable, 0, CExoString("Value"), text));
}

}  // namespace
