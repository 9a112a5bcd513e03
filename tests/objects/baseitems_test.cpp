// The base item table over fixture tables: cell values and their absent forms, required
// feats, lookups out of range, and the part model and icon names of a row.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "objects/baseitems.h"
#include "support/objectmodelfixture.h"

namespace {

using krtest::TwoDaText;

// Reads at most 16 characters, so a name that fills all sixteen is still taken correctly without a
// terminator after it.
std::string NameOf(const CResRef& resRef) { return std::string(resRef.Text(), strnlen(resRef.Text(), 16)); }

// The fixture text with a "DEFAULT:" line, so that missing columns show the table default.
std::string WithDefault(const std::string& text, const char* value) {
    // The text must hold a blank line. Only the first one is replaced, so with the value 7 the
    // lines around it end up separated by "DEFAULT: 7". Without a blank line find() gives npos and
    // replace() throws std::out_of_range.
    std::string out = text;
    out.replace(out.find("\n\n"), 2, std::string("\nDEFAULT: ") + value + "\n");
    return out;
}

class BaseItemsTest : public krtest::ObjectModelTest {
protected:
    // The global pointer is cleared before the base teardown runs, so that no later test can reach
    // a table belonging to this one.
    void TearDown() override {
        g_pBaseItemArray = nullptr;
        ObjectModelTest::TearDown();
    }
};

TEST_F(BaseItemsTest, CellsAndTheirAbsentValues) {
    // Column names in any case; many columns missing on purpose.
    const std::vector<std::string> columns = {"Name",        "invslotwidth", "ModelType",  "ITEMCLASS", "DefaultModel",
                                              "RangedWeapon", "AC_Enchant",  "BaseItemStatRef", "InvSoundType",
                                              "BaseCost",    "ItemMultiplier", "EquipableSlots", "Stacking",
                                              "ReqFeat0",    "ReqFeat1",     "ReqFeat2",   "reqfeat3",  "ReqFeat4"};
    // Row 0 holds ordinary values, row 1 is blank in every column and row 2 holds values at or
    // past the edge of their fields. The default 7 can then be told from the 0 that a blank cell
    // gives in most of the fields checked.
    WriteTable("baseitems",
               WithDefault(TwoDaText(columns,
                                     {
                                         {"1000", "2", "2", "w_axe", "w_axe_b_011", "19", "3", "77", "4", "12.5", "1.5",
                                          "0x1C000", "70000", "", "5", "", "9", ""},
                                         {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""},
                                         {"1002", "300", "7", "abcdefghijklmno", "x", "-1", "0", "0", "0", "-2", "0",
                                          "48", "1", "11", "12", "13", "14", "15"},
                                     }),
                           "7"));
    CKRBaseItemArray table;
    table.Load();
    // The row with only blank cells still counts.
    ASSERT_EQ(table.GetCount(), 3);

    const CKRBaseItem* full = table.GetBaseItem(0);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->Name, 1000);
    EXPECT_EQ(full->InvSlotWidth, 2);
    EXPECT_EQ(full->ModelType, 2);
    EXPECT_STREQ(full->ItemClass.Text(), "w_axe");
    EXPECT_EQ(NameOf(full->DefaultModel), "w_axe_b_011");
    EXPECT_EQ(full->RangedWeapon, 19);
    EXPECT_EQ(full->AC_Enchant, 3);
    EXPECT_EQ(full->BaseItemStatRef, 77);
    EXPECT_EQ(full->InvSoundType, 4);
    EXPECT_FLOAT_EQ(full->BaseCost, 12.5f);
    EXPECT_FLOAT_EQ(full->ItemMultiplier, 1.5f);
    // The cell is hexadecimal text; the value is 114688.
    EXPECT_EQ(full->EquipableSlots, 0x1C000);
    // The field keeps 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(full->Stacking, 70000 & 0xFFFF);
    // Feats 5 and 9 with gaps before, between and after them.
    ASSERT_EQ(full->RequiredFeatCount(), 2);
    // The filled cells are packed together: column 1 becomes feat 0 and column 3 becomes feat 1.
    // An index at or past the count gives -1.
    EXPECT_EQ(full->GetRequiredFeat(0), 5);
    EXPECT_EQ(full->GetRequiredFeat(1), 9);
    EXPECT_EQ(full->GetRequiredFeat(2), -1);
    // Missing columns give the table default, except those with values of their own.
    EXPECT_EQ(full->MinRange, 7);
    EXPECT_EQ(full->WeaponType, 7);
    EXPECT_EQ(full->RotateOnGround, 7);
    EXPECT_EQ(full->TenthLBS, 7);
    EXPECT_FLOAT_EQ(full->PrefAttackDist, 7.0f);
    // A missing icon column leaves the name empty; the default text "7" must not turn into a
    // resource name.
    EXPECT_TRUE(full->DefaultIcon.IsEmpty());

    // A blank cell is not the same as a missing column: here the column exists, so the table
    // default 7 is not used.
    const CKRBaseItem* empty = table.GetBaseItem(1);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Name, 0);
    EXPECT_EQ(empty->InvSlotWidth, 0);
    EXPECT_STREQ(empty->ItemClass.Text(), "");
    EXPECT_TRUE(empty->DefaultModel.IsEmpty());
    EXPECT_EQ(empty->RangedWeapon, 0);
    // These two fields have absent values of their own, 255 and -1, where the other numbers
    // checked in this row fall back to 0.
    EXPECT_EQ(empty->AC_Enchant, 255);
    EXPECT_EQ(empty->BaseItemStatRef, -1);
    EXPECT_EQ(empty->InvSoundType, 0);
    EXPECT_FLOAT_EQ(empty->BaseCost, 0.0f);
    EXPECT_EQ(empty->RequiredFeatCount(), 0);
    EXPECT_EQ(empty->GetRequiredFeat(0), -1);

    const CKRBaseItem* odd = table.GetBaseItem(2);
    ASSERT_NE(odd, nullptr);
    // One byte is kept: 300 - 256 = 44.
    EXPECT_EQ(odd->InvSlotWidth, 300 & 0xFF);
    // The class text has 15 characters in the table and is cut to its first ten.
    EXPECT_STREQ(odd->ItemClass.Text(), "abcdefghij");
    // -1 stored in an unsigned byte reads back as 255.
    EXPECT_EQ(odd->RangedWeapon, 255);
    EXPECT_FLOAT_EQ(odd->BaseCost, -2.0f);
    ASSERT_EQ(odd->RequiredFeatCount(), 5);
    // With no gaps, feat i comes straight from column i, which holds 11 + i.
    for (uint8_t i = 0; i < 5; ++i) EXPECT_EQ(odd->GetRequiredFeat(i), 11 + i);
}

// Only "Name" exists here, so each other field shows what a missing column gives. Some ignore the
// default 7 and take the same value as a blank cell, while Stacking and ItemClass do take it.
TEST_F(BaseItemsTest, MissingColumnsWithTheirOwnValues) {
    WriteTable("baseitems", WithDefault(TwoDaText({"Name"}, {{"5"}}), "7"));
    CKRBaseItemArray table;
    table.Load();
    const CKRBaseItem* item = table.GetBaseItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name, 5);
    EXPECT_EQ(item->RangedWeapon, 0);
    EXPECT_EQ(item->AC_Enchant, 255);
    EXPECT_EQ(item->BaseItemStatRef, -1);
    EXPECT_EQ(item->InvSoundType, 0);
    EXPECT_EQ(item->RequiredFeatCount(), 0);
    EXPECT_STREQ(item->ItemClass.Text(), "7");  // the default text
    EXPECT_TRUE(item->DefaultModel.IsEmpty());
    EXPECT_EQ(item->Stacking, 7);
}

TEST_F(BaseItemsTest, LookupsOutOfRangeAndWithoutATable) {
    // A lookup before any load must give null, and so must one after a load that found no table.
    CKRBaseItemArray none;
    EXPECT_EQ(none.GetBaseItem(0), nullptr);
    none.Load();  // no "baseitems" anywhere
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.GetBaseItem(0), nullptr);

    WriteTable("baseitems", TwoDaText({"Name"}, {{"1"}, {"2"}}));
    CKRBaseItemArray table;
    table.Load();
    ASSERT_EQ(table.GetCount(), 2);
    // -1 and 2 lie directly outside the valid rows 0 and 1; the two extremes would expose a range
    // check that overflows or drops the sign.
    for (int32_t row : {-1, 2, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(table.GetBaseItem(row), nullptr);
    }
    ASSERT_NE(table.GetBaseItem(1), nullptr);
    EXPECT_EQ(table.GetBaseItem(1)->Name, 2);

    // A reload replaces every row.
    WriteTable("baseitems", TwoDaText({"Name"}, {{"9"}}));
    // The same object goes from two rows to one, so row 1, valid a moment ago, must now give null.
    table.Load();
    ASSERT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.GetBaseItem(0)->Name, 9);
    EXPECT_EQ(table.GetBaseItem(1), nullptr);
}

// A row that was never loaded differs from a loaded blank one: BaseItemStatRef is 0 and not -1,
// AC_Enchant is 0 and not 255.
TEST(BaseItem, RowBeforeLoadingAndRequiredFeats) {
    CKRBaseItem item;
    EXPECT_EQ(item.Name, -1);
    EXPECT_EQ(item.BaseItemStatRef, 0);
    EXPECT_EQ(item.AC_Enchant, 0);
    EXPECT_EQ(item.RequiredFeatCount(), 0);

    // The count has to be set first, since it decides which indexes can be written. Feat 1 is
    // inside the count but never set and reads 0, while feat 2 is outside and reads -1.
    item.SetRequiredFeatCount(2);
    item.SetRequiredFeat(0, 40);
    item.SetRequiredFeat(2, 41);  // past the count: ignored
    EXPECT_EQ(item.GetRequiredFeat(0), 40);
    EXPECT_EQ(item.GetRequiredFeat(1), 0);
    EXPECT_EQ(item.GetRequiredFeat(2), -1);
    item.SetRequiredFeatCount(0);
    EXPECT_EQ(item.RequiredFeatCount(), 0);
    EXPECT_EQ(item.GetRequiredFeat(0), -1);
}

TEST(BaseItem, ModelAndIconNames) {
    // `part` matters only for model type 2, where 0, 1 and 2 give B, M and T and other values give
    // empty names. `number` is padded to at least three digits, and a `letter` of 0 means none.
    struct Case {
        uint8_t modelType;
        int32_t genderSpecific;
        const char* itemClass;
        int part;
        uint16_t number;
        char letter;
        const char* model;
        const char* icon;
    };
    // The icon name is the model name with an "i" in front, and the cut comes after that.
    // "abcdefghij_T_65535" has 18 characters and loses two, while its icon form has 19 and loses
    // three.
    const Case cases[] = {
        // Three-part rows name the part, whatever the letter.
        {2, 0, "w_axe", 2, 11, 'm', "w_axe_T_011", "iw_axe_T_011"},
        {2, 1, "w_axe", 0, 11, 'm', "w_axe_B_011", "iw_axe_B_011"},
        {2, 0, "w_axe", 1, 7, 0, "w_axe_M_007", "iw_axe_M_007"},
        {2, 0, "w_axe", 3, 11, 'm', "", ""},
        {2, 0, "w_axe", -1, 11, 'm', "", ""},
        // Others carry the letter only when gender-specific and given one.
        {0, 1, "w_axe", 0, 5, 'm', "w_axe_m_005", "iw_axe_m_005"},
        {1, 1, "w_axe", 0, 5, 0, "w_axe_005", "iw_axe_005"},
        {0, 0, "w_axe", 0, 5, 'm', "w_axe_005", "iw_axe_005"},
        {3, 0, "w_axe", 0, 1234, 0, "w_axe_1234", "iw_axe_1234"},
        // Long class and five digits: formatted whole, then cut to 16 characters.
        {2, 0, "abcdefghij", 2, 65535, 0, "abcdefghij_T_655", "iabcdefghij_T_65"},
        {0, 1, "abcdefghij", 0, 12345, 'f', "abcdefghij_f_123", "iabcdefghij_f_12"},
        {0, 0, "abcdefghij", 0, 65535, 0, "abcdefghij_65535", "iabcdefghij_6553"},
        // Table text is an argument, never a format.
        {0, 0, "%s%n%d", 0, 3, 0, "%s%n%d_003", "i%s%n%d_003"},
        {0, 0, "", 0, 3, 0, "_003", "i_003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.itemClass) + " " + std::to_string(c.part) + " " + std::to_string(c.number));
        CKRBaseItem item;
        item.ModelType = c.modelType;
        item.GenderSpecific = c.genderSpecific;
        item.ItemClass = c.itemClass;
        // Some expected names fill all 16 characters, so the comparison goes through NameOf, which
        // does not rely on a terminator.
        EXPECT_EQ(NameOf(item.GetModelResRef(c.part, c.number, c.letter)), c.model);
        EXPECT_EQ(NameOf(item.GetIconResRef(c.part, c.number, c.letter)), c.icon);
    }
}

}  // namespace
