// Local variable tables: copies, look-up, comparison and the "VarTable" list.
#include <gtest/gtest.h>

#include <cmath>

#include "exobase/resgff.h"
#include "module/scriptvariables.h"
#include "moduletestkit.h"

namespace {

using krtest::TextOf;

// Clones the variables onto the heap, because the table's list holds pointers. The order in the
// braces becomes the index order that the tests rely on.
void Fill(TKRScriptVariableTable& table, std::initializer_list<TKRScriptVariable> variables) {
    for (const TKRScriptVariable& variable : variables) table.GetList().push_back(new TKRScriptVariable(variable));
}

TEST(ScriptVariableTest, CopiesValuesAndGetValueChecksTheType) {
    TKRScriptVariable text("Greeting", "hello");
    TKRScriptVariable copy(text);
    // The source changes after the copy is made, so a copy that shared its text would read back
    // "changed" below.
    text.SetString("changed");
    CExoString value;
    ASSERT_TRUE(copy.GetValue(3, &value));
    EXPECT_EQ(TextOf(value), "hello");
    copy = TKRScriptVariable("Count", 5);
    int32_t number = -1;
    float untouched = 2.5f;
    // The type codes used here are 1 for an integer, 2 for a float and 3 for a string. Asking an
    // integer for type 2 must fail and leave the output alone, so 2.5 is still there afterwards.
    EXPECT_FALSE(copy.GetValue(2, &untouched));
    EXPECT_EQ(untouched, 2.5f);
    EXPECT_FALSE(copy.GetValue(1, nullptr));
    ASSERT_TRUE(copy.GetValue(1, &number));
    EXPECT_EQ(number, 5);
    EXPECT_EQ(TextOf(CopyExoString(copy.Name)), "Count");
}

TEST(ScriptVariableTest, FindIsCaseAndTypeExact) {
    TKRScriptVariableTable table;
    Fill(table, {TKRScriptVariable("count", 1), TKRScriptVariable("Count", 2.0f), TKRScriptVariable("Count", 3)});
    // Index 0 fails on the letter case and index 1 on the type, so the search runs on to 2. With
    // type 2 the same name stops at 1.
    EXPECT_EQ(table.Find("Count", 1), 2);
    EXPECT_EQ(table.Find("Count", 2), 1);
    EXPECT_EQ(table.Find("COUNT", 1), -1);
    EXPECT_EQ(table.Find("Count", 3), -1);
    EXPECT_EQ(table.GetAt(3), nullptr);
    EXPECT_EQ(table.GetAt(-1), nullptr);
    TKRScriptVariableTable copy;
    copy.Assign(table);
    ASSERT_EQ(copy.Count(), 3);
    // Assign makes variables of its own, with equal content under different addresses. The second
    // Remove below gets a pointer that the copy does not hold, so it must refuse and leave two
    // elements.
    EXPECT_NE(copy.GetAt(0), table.GetAt(0));
    EXPECT_TRUE(copy.Equals(table));
    EXPECT_TRUE(copy.Remove(copy.GetAt(0)));
    EXPECT_FALSE(copy.Remove(table.GetAt(0)));
    EXPECT_EQ(copy.Count(), 2);
}

TEST(ScriptVariableTest, EqualityMatchesEachVariableOnce) {
    struct Case {
        const char* name;
        std::vector<TKRScriptVariable> left, right;
        bool equal;
    };
    // Floats compare by their bits: 0.0 and -0.0 differ in the sign bit and are unequal, while a
    // NaN equals the same NaN, which == would deny. For {a, a} against {a, b} the first a uses up
    // the only a on the other side, leaving the second without a partner.
    const Case cases[] = {
        {"same in another order", {{"a", 1}, {"b", "x"}}, {{"b", "x"}, {"a", 1}}, true},
        {"different texts", {{"a", "x"}}, {{"a", "y"}}, false},
        {"zero and minus zero", {{"f", 0.0f}}, {{"f", -0.0f}}, false},
        {"same bits of a NaN", {{"f", std::nanf("")}}, {{"f", std::nanf("")}}, true},
        {"name case", {{"a", 1}}, {{"A", 1}}, false},
        {"type", {{"a", 1}}, {{"a", 1.0f}}, false},
        {"duplicates against themselves", {{"a", 1}, {"a", 1}}, {{"a", 1}, {"a", 1}}, true},
        {"duplicates against others", {{"a", 1}, {"a", 1}}, {{"a", 1}, {"b", 1}}, false},
        {"sizes", {{"a", 1}}, {}, false},
    };
    for (const Case& c : cases) {
        TKRScriptVariableTable left, right;
        for (const auto& v : c.left) left.GetList().push_back(new TKRScriptVariable(v));
        for (const auto& v : c.right) right.GetList().push_back(new TKRScriptVariable(v));
        // Both directions are checked, since a plain look-up of each left element would accept {a,
        // a} against {a, b} one way and reject it the other.
        EXPECT_EQ(left.Equals(right), c.equal) << c.name;
        EXPECT_EQ(right.Equals(left), c.equal) << c.name;
    }
}

class VarTableGffTest : public krtest::ModuleModelTest {};

TEST_F(VarTableGffTest, WritesAndReadsTheListSkippingOtherTypes) {
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTC ", "V3.2"));
    TKRScriptVariableTable empty;
    empty.WriteGFF(&gff, &top);
    EXPECT_EQ(gff.GetFieldCount(&top), 0u);

    TKRScriptVariableTable table;
    Fill(table, {TKRScriptVariable("i", -7), TKRScriptVariable("f", 1.5f), TKRScriptVariable("s", "text")});
    table.WriteGFF(&gff, &top);
    CResList list;
    ASSERT_TRUE(gff.GetList(&list, &top, "VarTable"));
    // A hand-made element of type 4 is skipped on read.
    CResStruct odd;
    // Appended after the three written elements, it takes index 3, so the loop below over 0 to 2
    // sees just what WriteGFF made.
    gff.AddListElement(&odd, &list, 0);
    gff.SetString(&odd, "d", "Name");
    gff.SetDword(&odd, 4, "Type");
    gff.SetDword(&odd, 9, "Value");
    ASSERT_EQ(gff.GetListCount(&list), 4u);
    const uint32_t valueTypes[] = {CResGFF::FIELD_INT, CResGFF::FIELD_FLOAT, CResGFF::FIELD_CEXOSTRING};
    for (uint32_t i = 0; i < 3; ++i) {
        CResStruct element;
        ASSERT_TRUE(gff.GetListElement(&element, &list, i));
        EXPECT_EQ(gff.GetStructID(&element), 0u);
        EXPECT_EQ(gff.GetFieldType(&element, "Name"), CResGFF::FIELD_CEXOSTRING);
        EXPECT_EQ(gff.GetFieldType(&element, "Type"), CResGFF::FIELD_DWORD);
        EXPECT_EQ(gff.GetFieldType(&element, "Value"), valueTypes[i]);
    }
    TKRScriptVariableTable read;
    read.ReadGFF(&gff, &top);
    EXPECT_EQ(read.Count(), 3);
    EXPECT_TRUE(read.Equals(table));

    CResGFF bare;
    CResStruct bareTop;
    bare.CreateFile(&bareTop, "UTC ", "V3.2");
    // The table still holds three variables here; reading a structure without a list must empty it
    // and not keep the old ones.
    read.ReadGFF(&bare, &bareTop);
    EXPECT_EQ(read.Count(), 0);
}

}  // namespace
