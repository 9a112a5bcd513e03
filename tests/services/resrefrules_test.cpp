// Resrefs and tags from typed names, reserved prefixes, blueprint type pairs,
// and the "Never warn again", resource-file and missing-blueprint warnings.
#include <gtest/gtest.h>

#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "servicesfixture.h"
#include "services/krtdlgwarn.h"
#include "services/messagequeue.h"
#include "services/resrefrules.h"
#include "services/toolsetglobals.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// The replacement stands in for each character that is no letter, digit or underscore, and 0 drops
// them: "Gate (North)" with '_' turns the blank and both brackets into Gate__North_. A nonempty
// default is taken instead once a bad character is found among the first 16, or when no word
// character is there.
TEST(ResRefRulesTest, ResRefsFromNames) {
    struct Case { const char* name; char replacement; const char* def; const char* result; };
    const Case cases[] = {
        {"Gate (North)", '_', "gate", "gate"},  // bad characters: the default wins
        {"Gate (North)", '_', "", "Gate__North_"},
        {"Old Chest", 0, "chest", "OldChest"},  // a blank is not bad
        {"Old Chest", '_', "chest", "Old_Chest"},
        {"My Door#1", 0, "", "MyDoor1"},
        {"My Door#1", 0, "door", "door"},
        {"abcdefghijklmnopqrst", 0, "", "abcdefghijklmnop"},
        {"abcdefghijklmnop#rst", '_', "x", "abcdefghijklmnop"},  // only the first 16 are looked at
        {"###", 0, "", ""},
        {"   ", 0, "blank", "blank"},  // no word character
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        CResRef made = MakeResRefFromName(CExoString(c.name), c.replacement, CExoString(c.def));
        EXPECT_STREQ(CExoString(made).Text(), c.result) << c.name;
    }
    // Tags follow the same replacement but have no default and are cut at kMaxTagLength instead of
    // 16.
    EXPECT_STREQ(MakeTagFromName(CExoString("The Guard's Post"), 0).Text(), "TheGuardsPost");
    EXPECT_STREQ(MakeTagFromName(CExoString("a-b"), '_').Text(), "a_b");
    EXPECT_EQ(MakeTagFromName(CExoString(std::string(40, 'T').c_str()), 0).GetLength(), kMaxTagLength);

    struct Normal { const char* name; bool normalised; };
    const Normal normals[] = {{"my_door", true}, {"My_Door", true}, {"my door", false},
                              {"abcdefghijklmnopq", false}, {"abcdefghijklmnop", true}, {"", true}};
    for (const Normal& n : normals) EXPECT_EQ(IsNormalisedResRef(CExoString(n.name)), n.normalised) << n.name;

    EXPECT_STREQ(ResRefToString(CResRef("MyDoor")).Text(), "mydoor");
    EXPECT_STREQ(ResRefToString(CResRef(" Pad ")).Text(), "pad");
}

TEST(ResRefRulesTest, PrefixesAndBlueprintPairs) {
    struct Strip { const char* name; const char* result; };
    // A prefix counts only with its underscore and in either case, and only one is taken:
    // kr_x1_test keeps x1_. Stripping may leave nothing, as for x2_.
    const Strip strips[] = {{"plc_chest", "chest"}, {"X1_door", "door"}, {"kr_x1_test", "x1_test"}, {"KR_a", "a"},
                            {"x2_", ""}, {"xa_door", "xa_door"}, {"x1", "x1"}, {"plain", "plain"}};
    for (const Strip& s : strips) EXPECT_STREQ(StripReservedPrefix(CExoString(s.name)).Text(), s.result) << s.name;

    struct Pair { uint16_t type, ut, family; };
    // Both types of a pair lead to the same answers: 2024 and 2025 both give 2025 as the UT type
    // and 2024 as the family. A type outside the pairs gives 0xFFFF for both.
    const Pair pairs[] = {{2024, 2025, 2024}, {2025, 2025, 2024}, {2027, 2027, 2026}, {2031, 2032, 2031},
                          {2035, 2035, 2034}, {2039, 2040, 2039}, {2042, 2042, 2041}, {2043, 2044, 2043},
                          {2051, 2051, 2050}, {2058, 0xFFFF, 0xFFFF}, {2029, 0xFFFF, 0xFFFF}};
    for (const Pair& p : pairs) {
        EXPECT_EQ(BlueprintUTType(p.type), p.ut) << p.type;
        EXPECT_EQ(BlueprintTypeFamily(p.type), p.family) << p.type;
    }
}

class ResRefBoxesTest : public krtest::ServicesTest {};

TEST_F(ResRefBoxesTest, TypedBoxesKeepResRefsAndTags) {
    // The form has no owner, so the test has to free it itself, after hiding it, because teardown
    // checks that no form is left open.
    auto* form = new TForm(nullptr);
    auto* resref = New<TEdit>(form, form, "eResRef");
    auto* tag = New<TEdit>(form, form, "eTag");
    auto* combo = New<TComboBox>(form, form, "cbResRef");
    // The filters run as change handlers and write the cleaned text back into the box that raised
    // the change.
    resref->OnChange = FilterEditResRefText;
    tag->OnChange = FilterEditTagText;
    combo->OnChange = FilterComboResRefText;
    form->Show();
    driver.Focus(resref);
    driver.Type(resref, u"My Door#1");
    EXPECT_EQ(resref->Text(), u"mydoor1");
    // Two of the nine typed characters are dropped, so the caret must stand behind the seventh,
    // where typing goes on.
    EXPECT_EQ(resref->SelStart(), 7);
    // Twenty characters arrive in one step and are cut to 16, with nothing left selected that the
    // next key would overwrite.
    resref->UserReplaceText(u"ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(resref->Text(), u"abcdefghijklmnop");
    EXPECT_EQ(resref->SelLength(), 0);
    tag->UserReplaceText(u"Guard Post!");
    EXPECT_EQ(tag->Text(), u"GuardPost");
    combo->UserReplaceText(u"Big-Chest");
    EXPECT_EQ(combo->Text(), u"bigchest");
    form->Hide();
    form->Free();
}

TEST_F(ResRefBoxesTest, NeverWarnAgainAnswers) {
    struct Case { bool yesNo; bool check; const char* button; bool result; int32_t flag; };
    // The flag falls to 0 only with the check box, whichever button is pressed; the result is
    // false only for No.
    const Case cases[] = {
        {true, false, "bYes", true, 1}, {true, true, "bNo", false, 0}, {true, false, "bNo", false, 1},
        {false, true, "bOk", true, 0},  {false, false, "bOk", true, 1},
    };
    for (const Case& c : cases) {
        int32_t flag = 1;
        ModalScript script;
        // The answer is prepared before the call, because the dialog is modal and
        // ShowNeverWarnAgain returns only after a button is pressed.
        script.Form("TdlgWarning", Match::Exact(u"Name space"), [&](TForm& form, Driver& d) {
            auto& dlg = static_cast<TdlgWarning&>(form);
            EXPECT_EQ(dlg.lWarning->Caption(), u"Reserved name.");
            EXPECT_EQ(dlg.bYes->Visible(), c.yesNo);
            EXPECT_EQ(dlg.bOk->Visible(), !c.yesNo);
            if (c.check) d.Click(dlg.xbNoDisplay);
            d.Click(static_cast<TControl*>(form.FindComponent(c.button)));
        });
        EXPECT_EQ(ShowNeverWarnAgain(CExoString("Reserved name."), CExoString("Name space"), flag, c.yesNo), c.result)
            << c.button;
        EXPECT_EQ(flag, c.flag) << c.button;
    }
}

TEST_F(ResRefBoxesTest, ResourceFileAndMissingBlueprintWarningTexts) {
    OpenTalkTable({{8129, "Cannot use the file %s."}, {8130, "Resource file"}, {63838, "Editor"},
                   {67232, "The blueprint %s is missing."}});
    std::string work = folder.MakeSubfolder("work");
    // The warnings show the folder as the program writes paths, with a trailing delimiter, so the
    // expected texts are built from the converted path and not from the host's.
    std::string workAlias = plat::rtl::IncludeTrailingPathDelimiter(plat::sys::FromHost(work));
    services.AddFolderAlias("WORKTEMP", work);
    auto* owner = new TForm(nullptr);
    ToolsetGlobals.OwnerWindow = owner;
    {
        ModalScript script;
        // The boxes are scripted in the order of the calls below. The types supply the extensions:
        // 2042 gives .utd, 2044 .utp and 2025 .uti.
        script.Box(Match::Exact(plat::rtl::ToUString("Cannot use the file " + workAlias + "mydoor.utd.")),
                   Match::Exact(u"Resource file"), IDOK, MB_OK | MB_ICONWARNING);
        script.Box(Match::Exact(plat::rtl::ToUString("Cannot use the file " + workAlias + "chest.utp.")),
                   Match::Exact(u"Resource file"), IDOK, MB_OK | MB_ICONWARNING);
        script.Box(Match::Exact(u"The blueprint sword.uti is missing."), Match::Exact(u"Editor"), IDOK,
                   MB_OK | MB_ICONWARNING);
        script.Box(Match::Exact(u"The blueprint thing. is missing."), Match::Exact(u"Editor"), IDOK);
        WarnResourceFileProblem(owner, CResRef("MyDoor"), 2042, true);
        WarnResourceFileProblem(owner, CResRef("chest"), 2044, false);
        ShowMissingBlueprintWarning(CExoString("sword"), 2025);
        ShowMissingBlueprintWarning(CExoString("thing"), 2029);  // no blueprint type: no extension
    }
    // Cleared before the form is freed so that the global does not point to a dead window.
    ToolsetGlobals.OwnerWindow = nullptr;
    owner->Free();
}

// Work that must not stop for questions reports each missing blueprint once in the log.
TEST_F(ResRefBoxesTest, QuietMissingBlueprintsGoToTheLogOnce) {
    OpenTalkTable({{63838, "Editor"}, {67232, "The blueprint %s is missing."}});
    TMessageQueue queue;
    plat::rtl::TStringList log;
    queue.AddStringList(&log);
    ToolsetGlobals.MessageQueue = &queue;
    {
        ModalScript script;  // no box may show
        TQuietMissingBlueprints quiet;
        {
            // The end of the inner scope must neither bring the boxes back nor forget that sword
            // was reported.
            TQuietMissingBlueprints nested;
            ShowMissingBlueprintWarning(CExoString("sword"), 2025);
        }
        // Names are compared without regard to case, so this is a repeat.
        ShowMissingBlueprintWarning(CExoString("SWORD"), 2025);
        ShowMissingBlueprintWarning(CExoString("shield"), 2025);
    }
    // Cleared before the ASSERT, which may leave the test and would otherwise leave the global
    // pointing to a destroyed queue.
    ToolsetGlobals.MessageQueue = nullptr;
    ASSERT_EQ(log.Count(), 2);
    EXPECT_EQ(log[0], u"The blueprint sword.uti is missing.");
    EXPECT_EQ(log[1], u"The blueprint shield.uti is missing.");
    // Outside the scope the box shows again.
    ModalScript script;
    script.Box(Match::Exact(u"The blueprint sword.uti is missing."), Match::Any(), IDOK);
    ShowMissingBlueprintWarning(CExoString("sword"), 2025);
}

}  // namespace
