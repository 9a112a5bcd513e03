// The "Scripting Variables" dialog driven as a designer would, answering its message box
// through the modal script.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "dialogs/dlgvartable.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "services/servicesfixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;

std::string Ansi(const UString& text) { return plat::rtl::ToAnsi(text); }

// "name|type|value" of every row, top to bottom.
std::vector<std::string> Rows(TdlgVarTable& dlg) {
    std::vector<std::string> rows;
    for (int i = 0; i < dlg.lvVariables->Items().Count(); ++i) {
        TListItem* item = dlg.lvVariables->Items()[i];
        rows.push_back(Ansi(item->Caption()) + "|" + Ansi(item->SubItems()[0]) + "|" + Ansi(item->SubItems()[1]));
    }
    return rows;
}

// "name|type|value" of every variable of a table, in table order.
std::vector<std::string> Contents(TKRScriptVariableTable& table) {
    std::vector<std::string> out;
    for (TKRScriptVariable* v : table.GetList())
        out.push_back(std::string(v->Name.Text() ? v->Name.Text() : "") + "|" + Ansi(TdlgVarTable::TypeName(v->Type)) +
                      "|" + Ansi(TdlgVarTable::ValueText(*v)));
    return out;
}

struct ButtonState {
    bool add, replace, remove;
    bool operator==(const ButtonState&) const = default;
};
ButtonState Buttons(TdlgVarTable& dlg) { return {dlg.bAdd->Enabled(), dlg.bReplace->Enabled(), dlg.bDelete->Enabled()}; }

class VarTableTest : public krtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        OpenTalkTable({{7922, "Scripting Variables"}, {63840, "Warning"}, {67072, "Name"}, {966, "Type"},
                       {3048, "Value"}, {62476, "Add"}});
    }
    // Shows the dialog on `table`; `act` plays the designer (and presses OK or Cancel).
    // `duplicates`: how many duplicate messages the designer meets (each answered with OK).
    int Run(TKRScriptVariableTable& table, const std::function<void(TdlgVarTable&, Driver&)>& act, int duplicates = 0) {
        auto* dlg = new TdlgVarTable(nullptr, &table);
        plat::testkit::ModalScript script;
        script.Form("dlgVarTable", Match::Exact(u"Scripting Variables"),
                    [&](TForm& form, Driver& d) { act(static_cast<TdlgVarTable&>(form), d); });
        for (int i = 0; i < duplicates; ++i)
            script.Box(Match::Exact(u"A variable with the current name and type already exists. Edit that one directly "
                                    u"if you wish to change it or remove it."),
                       Match::Exact(u"Warning"), IDOK, MB_OK | MB_ICONINFORMATION);
        const int result = dlg->ShowModal();
        dlg->Free();
        return result;
    }
    // Types a variable into the edits as a designer does, leaving the value box at the end.
    static void Enter(TdlgVarTable& dlg, Driver& d, const UString& name, int type, const UString& value) {
        d.Focus(dlg.eName);
        d.Paste(dlg.eName, name);
        d.Pick(dlg.cbType, type);
        d.Focus(dlg.eValue);
        d.Paste(dlg.eValue, value);
        d.Focus(dlg.eName);
    }
};

TEST_F(VarTableTest, AddReplaceAndDeleteOnOK) {
    TKRScriptVariableTable table;
    table.GetList().push_back(new TKRScriptVariable("Gold", int32_t{5}));
    auto* odd = new TKRScriptVariable("Odd", int32_t{1234});
    odd->Type = 7;  // a type code the dialog does not know
    table.GetList().push_back(odd);

    const int result = Run(
        table,
        [&](TdlgVarTable& dlg, Driver& d) {
            EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"Gold|int|5", "Odd||"}));
            EXPECT_EQ(Buttons(dlg), (ButtonState{false, false, false}));
            // A name differing only in case is another variable, sorted beside the first.
            Enter(dlg, d, u"gold", 0, u"007");
            EXPECT_EQ(Ansi(dlg.eValue->Text()), "7");
            EXPECT_EQ(Buttons(dlg), (ButtonState{true, false, false}));
            d.Click(dlg.bAdd);
            EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"Gold|int|5", "gold|int|7", "Odd||"}));
            // The same name and type again is refused with the message.
            Enter(dlg, d, u"Gold", 0, u"9");
            d.Click(dlg.bAdd);
            EXPECT_EQ(dlg.lvVariables->Items().Count(), 3);
            // The same name with another type is allowed.
            Enter(dlg, d, u"Gold", 1, u"2.5");
            d.Click(dlg.bAdd);
            EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"Gold|int|5", "gold|int|7", "Gold|float|2.5", "Odd||"}));
            // Selecting fills the edits; only Delete is open until an edit changes.
            ASSERT_TRUE(d.SelectItem(dlg.lvVariables->Items()[1]));
            EXPECT_EQ(Ansi(dlg.eName->Text()), "gold");
            EXPECT_EQ(Buttons(dlg), (ButtonState{false, false, true}));
            d.Focus(dlg.eValue);
            d.Paste(dlg.eValue, u"12abc");
            EXPECT_EQ(Buttons(dlg), (ButtonState{true, true, false}));
            d.Focus(dlg.eName);
            EXPECT_EQ(Ansi(dlg.eValue->Text()), "0");
            d.Click(dlg.bReplace);
            EXPECT_EQ(Rows(dlg)[1], "gold|int|0");
            // Replacing into another variable's name and type is refused too.
            ASSERT_TRUE(d.SelectItem(dlg.lvVariables->Items()[1]));
            d.Paste(dlg.eName, u"Gold");
            d.Click(dlg.bReplace);
            EXPECT_EQ(Rows(dlg)[1], "gold|int|0");
            // Delete re-selects at the same index; the Delete key does the same. (A click on the
            // item already selected changes nothing, so another is clicked first.)
            ASSERT_TRUE(d.SelectItem(dlg.lvVariables->Items()[0]));
            ASSERT_TRUE(d.SelectItem(dlg.lvVariables->Items()[1]));
            EXPECT_EQ(Buttons(dlg), (ButtonState{false, false, true}));
            d.Click(dlg.bDelete);
            EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"Gold|int|5", "Gold|float|2.5", "Odd||"}));
            ASSERT_NE(dlg.lvVariables->Selected(), nullptr);
            EXPECT_EQ(dlg.lvVariables->Selected()->Index(), 1);
            d.Key(dlg.lvVariables, VK_DELETE);
            EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"Gold|int|5", "Odd||"}));
            d.Click(dlg.bOK);
        },
        2);
    EXPECT_EQ(result, mrOk);
    // The caller's table holds the edited variables; the unknown one comes back as it was. (Its
    // old entries are freed, so an address may be reused and says nothing about copying.)
    EXPECT_EQ(Contents(table), (std::vector<std::string>{"Gold|int|5", "Odd||"}));
    ASSERT_EQ(table.Count(), 2);
    const TKRScriptVariable* back = table.GetAt(1);
    EXPECT_EQ(back->Type, 7);
    EXPECT_EQ(back->Value.Int, 1234);
}

TEST_F(VarTableTest, CancelLeavesTheTableAsItWas) {
    TKRScriptVariableTable table;
    table.GetList().push_back(new TKRScriptVariable("Name", "text"));
    table.GetList().push_back(new TKRScriptVariable("Rate", 0.1f));
    TKRScriptVariableTable copy;
    copy.Assign(table);
    TKRScriptVariable* first = table.GetAt(0);
    const int result = Run(table, [&](TdlgVarTable& dlg, Driver& d) {
        EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"Name|string|text", "Rate|float|0.1"}));
        for (int i = 0; i < 5; ++i) {
            Enter(dlg, d, u"Extra" + plat::rtl::IntToStr(i), 2, u"value");
            d.Click(dlg.bAdd);
        }
        ASSERT_TRUE(d.SelectItem(dlg.lvVariables->Items()[0]));
        d.Click(dlg.bDelete);
        EXPECT_EQ(dlg.lvVariables->Items().Count(), 6);
        d.Click(dlg.bCancel);
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_TRUE(table.Equals(copy));
    EXPECT_EQ(table.GetAt(0), first);
}

TEST_F(VarTableTest, EveryColumnClickInvertsThatColumn) {
    TKRScriptVariableTable table;
    table.GetList().push_back(new TKRScriptVariable("b", int32_t{2}));
    table.GetList().push_back(new TKRScriptVariable("A", "z"));
    table.GetList().push_back(new TKRScriptVariable("c", 1.5f));
    table.GetList().push_back(new TKRScriptVariable("a2", int32_t{2}));
    struct Case {
        int column;
        std::vector<std::string> names;  // top to bottom after the click
    } const cases[] = {
        {-1, {"A", "a2", "b", "c"}},  // as opened: by name, ascending
        {0, {"c", "b", "a2", "A"}},
        {0, {"A", "a2", "b", "c"}},
        {1, {"A", "b", "a2", "c"}},   // type descending; ties by name, also inverted
        {1, {"c", "a2", "b", "A"}},
        {2, {"A", "b", "a2", "c"}},   // value descending: "z", "2", "2", "1.5"
        {2, {"c", "a2", "b", "A"}},
    };
    Run(table, [&](TdlgVarTable& dlg, Driver& d) {
        for (const Case& c : cases) {
            if (c.column >= 0) d.ClickColumn(dlg.lvVariables, c.column);
            std::vector<std::string> names;
            for (const std::string& row : Rows(dlg)) names.push_back(row.substr(0, row.find('|')));
            EXPECT_EQ(names, c.names) << "column " << c.column;
        }
        d.Click(dlg.bCancel);
    });
}

// The desktop's locale writes decimals with a comma; values are shown and read in the fixed
// format all the same, so a module reads alike on every machine.
TEST_F(VarTableTest, NumbersNormaliseInTheFixedFormatUnderACommaLocale) {
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    TKRScriptVariableTable table;
    table.GetList().push_back(new TKRScriptVariable("Rate", 0.25f));
    struct Case {
        int type;
        const char16_t* typed;
        const char* shown;
    } const cases[] = {
        {0, u"007", "7"},        {0, u"12abc", "0"},     {0, u"-42", "-42"},     {0, u"4294967296", "0"},
        {0, u"1.000", "0"},      {1, u"1,5", "0"},       {1, u"2.25", "2.25"},   {1, u"abc", "0"},
        {1, u"1e40", "0"},       {2, u"1,5", "1,5"},
    };
    Run(table, [&](TdlgVarTable& dlg, Driver& d) {
        EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"Rate|float|0.25"}));
        for (const Case& c : cases) {
            Enter(dlg, d, u"v", c.type, c.typed);
            EXPECT_EQ(Ansi(dlg.eValue->Text()), c.shown) << Ansi(c.typed);
        }
        // A type change normalises what is there.
        Enter(dlg, d, u"x", 2, u"3.5");
        d.Pick(dlg.cbType, 0);
        EXPECT_EQ(Ansi(dlg.eValue->Text()), "0");
        Enter(dlg, d, u"f", 1, u"0.1");
        d.Click(dlg.bAdd);
        d.Click(dlg.bOK);
    });
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!comma) GTEST_LOG_(INFO) << "no comma locale on this machine; checked under the C locale";
    ASSERT_EQ(table.Count(), 2);
    float value = 0.0f;
    ASSERT_TRUE(table.GetAt(1)->GetValue(TKRScriptVariable::kFloat, &value));
    EXPECT_EQ(value, 0.1f);
}

TEST_F(VarTableTest, LargeTablesAndLongTexts) {
    TKRScriptVariableTable table;
    for (int i = 0; i < 10000; ++i)
        table.GetList().push_back(new TKRScriptVariable(("var" + std::to_string(i)).c_str(), int32_t{i}));
    const std::string longName(1024, 'n');
    table.GetList().push_back(new TKRScriptVariable(longName.c_str(), std::string(1024, 'v').c_str()));
    Run(table, [&](TdlgVarTable& dlg, Driver& d) {
        EXPECT_EQ(dlg.lvVariables->Items().Count(), 10001);
        Enter(dlg, d, UString(1024, u'w'), 2, UString(1024, u'x'));
        d.Click(dlg.bAdd);
        // Numbers past 32 bits read as 0.
        Enter(dlg, d, u"big", 0, u"99999999999");
        EXPECT_EQ(Ansi(dlg.eValue->Text()), "0");
        d.Click(dlg.bOK);
    });
    ASSERT_EQ(table.Count(), 10002);
    EXPECT_EQ(std::string(table.GetAt(10000)->Name.Text()), longName);
    EXPECT_EQ(std::string(table.GetAt(10001)->Name.Text()), std::string(1024, 'w'));
    CExoString value;
    ASSERT_TRUE(table.GetAt(10001)->GetValue(TKRScriptVariable::kString, &value));
    EXPECT_EQ(std::string(value.Text()), std::string(1024, 'x'));
}

}  // namespace
