// The script wizard's page flow, its name page and Finish: the file it writes, the module it
// tells, the questions it asks and the failures it reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "objects/instancelinks.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "wizardfixture.h"

namespace {

using namespace plat::ui;
using krtest::ScriptWizardTest;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;
using Page = TdlgScriptWizard::Page;

// Counts the main window's module-modified marks.
class CountingFrameLink : public TInstanceFrameLink {
public:
    // Only the module mark matters to these tests; the other calls are here because the interface
    // asks for them.
    TInstanceViewerLink* GetCurrentViewer() override { return nullptr; }
    void InstanceNodeAdd(const CResRef&, int32_t, const CExoString&, const CExoString&, int32_t) override {}
    void InstanceNodeAddLocalized(const CResRef&, int32_t, const CExoString&, const CExoLocString&,
                                  int32_t) override {}
    void InstanceNodeRemove(int32_t, int32_t) override {}
    void MarkCurrentAreaModified() override {}
    void MarkModuleModified() override { ++modified; }
    int modified = 0;
};

// The pages Next passes through from the options page to the name page.
std::vector<int32_t> PagesForward(Driver& driver, TdlgScriptWizard* wizard) {
    std::vector<int32_t> pages{wizard->CurrentPage()};
    // The longest path has 13 pages. The bound of 20 turns a Next that never reaches the name page
    // into a failed comparison instead of an endless loop.
    while (wizard->CurrentPage() != Page::kDone && pages.size() < 20) {
        driver.Click(wizard->bNext);
        pages.push_back(wizard->CurrentPage());
    }
    return pages;
}

std::vector<int32_t> PagesBackward(Driver& driver, TdlgScriptWizard* wizard) {
    std::vector<int32_t> pages{wizard->CurrentPage()};
    while (wizard->bBack->Enabled() && pages.size() < 20) {
        driver.Click(wizard->bBack);
        // A click that leaves the page as it was ends the walk, and the page is not listed twice.
        if (wizard->CurrentPage() == pages.back()) break;
        pages.push_back(wizard->CurrentPage());
    }
    return pages;
}

TEST_F(ScriptWizardTest, NextAndBackFollowTheTickedChoicesOfEachKind) {
    struct Case {
        const char* what;
        int32_t kind;
        // Pointers to members let the table name the boxes before any wizard exists, since each
        // case opens its own.
        std::vector<TCheckBox* TdlgScriptWizard::*> ticked;
        // The page numbers in order, from the kind's options page (1 for conditions, 14 for
        // actions) to 13, the name page, where Finish takes over from Next.
        std::vector<int32_t> forward;
    };
    using W = TdlgScriptWizard;
    // The order of ticking does not matter, as the pages come in an order of their own. Item
    // ticked before Alignment still gives 18 and then 6.
    const std::vector<TCheckBox* W::*> allConditions = {
        &W::xbCondOptions_Ability, &W::xbCondOptions_Class,    &W::xbCondOptions_Gender,
        &W::xbCondOptions_Race,    &W::xbCondOptions_Alignment, &W::xbCondOptions_Feats,
        &W::xbCondOptions_Skills,  &W::xbCondOptions_SkillCheck, &W::xbCondOptions_Item,
        &W::xbCondOptions_LocalVariable, &W::xbCondOptions_Random};
    const Case cases[] = {
        {"condition, nothing ticked", 0, {}, {1, 13}},
        {"condition, random alone", 0, {&W::xbCondOptions_Random}, {1, 16, 13}},
        {"condition, feats alone", 0, {&W::xbCondOptions_Feats}, {1, 4, 13}},
        {"condition, alignment and items", 0, {&W::xbCondOptions_Item, &W::xbCondOptions_Alignment}, {1, 18, 6, 13}},
        {"condition, everything", 0, allConditions, {1, 2, 3, 5, 8, 18, 4, 9, 10, 6, 7, 16, 13}},
        {"action, nothing ticked", 1, {}, {14, 13}},
        {"action, take alone", 1, {&W::xbActionOptions_Take}, {14, 17, 13}},
        {"action, everything", 1,
         {&W::xbActionOptions_Rewards, &W::xbActionOptions_Take, &W::xbActionOptions_Variables,
          &W::xbActionOptions_Actions},
         {14, 11, 17, 12, 15, 13}},
    };
    for (const Case& test : cases) {
        TdlgScriptWizard* w = Open(test.kind);
        // With the kind given, the wizard starts on the options page and there is nothing to go
        // back to.
        EXPECT_FALSE(w->bBack->Enabled()) << test.what;
        for (TCheckBox* W::*box : test.ticked) driver.Click(w->*box);
        // The feats page tells that there is nothing to offer only when its table is empty.
        EXPECT_EQ(PagesForward(driver, w), test.forward) << test.what;
        EXPECT_FALSE(w->bNext->Enabled()) << test.what;
        EXPECT_TRUE(w->bFinish->Enabled()) << test.what;
        // The way back is the way forward reversed, so pages whose box is not ticked are skipped
        // in both directions.
        std::vector<int32_t> backward(test.forward.rbegin(), test.forward.rend());
        EXPECT_EQ(PagesBackward(driver, w), backward) << test.what;
        // The type page is never reached again.
        EXPECT_FALSE(w->bBack->Enabled()) << test.what;
        // The action is run directly, past the disabled button, and must still stay on the first
        // page.
        w->actPrevStep->Execute();
        EXPECT_EQ(w->CurrentPage(), test.forward.front()) << test.what;
        w->Free();
        // The fixture's pointer must not go on naming the freed form when the next case opens a
        // new one.
        wizard = nullptr;
    }
}

TEST_F(ScriptWizardTest, TheTypePageWaitsForAKindAndTheNamePageFiltersTheName) {
    TdlgScriptWizard* w = Open();
    EXPECT_EQ(w->CurrentPage(), Page::kType);
    EXPECT_FALSE(w->bNext->Enabled());
    EXPECT_FALSE(w->bBack->Enabled());
    EXPECT_FALSE(w->bFinish->Enabled());
    // No kind is chosen at first, so Next stays off until one of the choices is clicked.
    driver.Click(w->rbActionScript);
    EXPECT_TRUE(w->bNext->Enabled());
    driver.Click(w->bNext);
    EXPECT_EQ(w->CurrentPage(), Page::kActionOptions);
    driver.Click(w->bNext);
    ASSERT_EQ(w->CurrentPage(), Page::kDone);
    // The first free counter among compiled scripts, not sources.
    EXPECT_EQ(w->eDone_ScriptName->Text(), u"at_001");
    // The default button moves to Finish on the name page and back to Next when the page is left.
    EXPECT_TRUE(w->bFinish->Default());
    EXPECT_FALSE(w->bNext->Default());

    struct Case {
        const char16_t* typed;
        const char16_t* kept;
        bool finish;
    };
    // Spaces and punctuation are dropped, and the rest is cut to 16 characters, so the 17 letters
    // lose their "q". Finish depends on what is kept: when nothing is left of the typed text, it
    // is off.
    const Case cases[] = {
        {u"My Script!", u"MyScript", true},
        {u"!!! ???", u"", false},
        {u"abcdefghijklmnopq", u"abcdefghijklmnop", true},
        {u"x", u"x", true},
    };
    for (const Case& test : cases) {
        driver.Paste(w->eDone_ScriptName, test.typed);
        EXPECT_EQ(w->eDone_ScriptName->Text(), test.kept);
        EXPECT_EQ(w->bFinish->Enabled(), test.finish) << plat::rtl::ToUtf8(test.typed);
    }
    driver.Paste(w->eDone_ScriptName, u"kept_name");
    driver.Click(w->bBack);
    EXPECT_EQ(w->CurrentPage(), Page::kActionOptions);
    EXPECT_TRUE(w->bNext->Enabled());
    EXPECT_FALSE(w->bFinish->Enabled());
    EXPECT_TRUE(w->bNext->Default());
    // Coming to the name page again must not put the default name over the one the user typed.
    driver.Click(w->bNext);
    EXPECT_EQ(w->eDone_ScriptName->Text(), u"kept_name");
}

TEST_F(ScriptWizardTest, TheDefaultNameSkipsCountersOfCompiledScripts) {
    // Counters 1 and 2 are taken by compiled scripts. Number 3 exists only as a source, which does
    // not count, so sc_003 is still offered.
    for (const char* name : {"sc_001.kcs", "sc_002.kcs", "sc_003.kss"}) std::ofstream(work + "/" + name) << "x";
    // The files were written past the resource manager, which has to read the folder again before
    // the wizard looks for a free name.
    ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:")));
    TdlgScriptWizard* w = Open(0);
    driver.Click(w->bNext);
    EXPECT_EQ(w->eDone_ScriptName->Text(), u"sc_003");
}

TEST_F(ScriptWizardTest, ListsRefillOnEnteringForwardAndTheChanceStaysWithinItsRange) {
    TdlgScriptWizard* w = Open(0);
    for (TCheckBox* box : {w->xbCondOptions_Feats, w->xbCondOptions_Skills, w->xbCondOptions_Random})
        driver.Click(box);
    driver.Click(w->bNext);
    ASSERT_EQ(w->CurrentPage(), Page::kCondFeats);
    driver.Select(w->lbCondFeats_All, 0);
    // Moving a feat to the required list gives the page a state to lose. Going back to it from the
    // skills page keeps that state, while entering it forward from the options page fills both
    // lists anew.
    driver.Click(w->bCondFeats_ToRequired);
    driver.Click(w->bNext);
    driver.Click(w->bBack);
    EXPECT_EQ(w->lbCondFeats_Required->Count(), 1);  // back to the page: kept
    driver.Click(w->bBack);
    driver.Click(w->bNext);
    EXPECT_EQ(w->lbCondFeats_Required->Count(), 0);  // forward past the options page: refilled
    EXPECT_EQ(w->lbCondFeats_All->Count(), 2);
    // These two clicks pass the feats and the skills page to reach the random page.
    driver.Click(w->bNext);
    driver.Click(w->bNext);
    ASSERT_EQ(w->CurrentPage(), Page::kCondRandom);
    // Each edit bounds the other's up-down: 50 in the second becomes the maximum of the first, and
    // 20 in the first the minimum of the second, so the range cannot turn over.
    driver.Paste(w->eCondRandom_2, u"50");
    EXPECT_EQ(w->udCondRandom_1->Max(), 50);
    driver.Paste(w->eCondRandom_1, u"20");
    EXPECT_EQ(w->udCondRandom_2->Min(), 20);
}

TEST_F(ScriptWizardTest, MissingRuleTablesLeaveTheListsEmpty) {
    g_pTwoDimArrays = nullptr;
    ModalScript script;
    // The answer has to be set up beforehand, because the box is modal and opens during the click
    // on Next that enters the empty feats page.
    script.Box(Match::Exact(u"c63409"), Match::Any(), IDOK);
    TdlgScriptWizard* w = Open(0);
    EXPECT_EQ(w->cbCondClass_Classes->Items().Count(), 1);  // "Any" alone
    EXPECT_EQ(w->lbCondGender->Count(), 0);
    driver.Click(w->xbCondOptions_Feats);
    driver.Click(w->bNext);
    EXPECT_EQ(w->lbCondFeats_All->Count(), 0);
    w->SetScriptKind(7);  // not a kind: nothing happens
    EXPECT_EQ(w->CurrentPage(), Page::kCondFeats);
}

TEST_F(ScriptWizardTest, FinishWritesTheFileInTextModeTellsTheModuleAndCompiles) {
    CountingFrameLink link;
    // The global names a local object here, so it is set back to null at the end, before the link
    // goes out of scope.
    g_pInstanceFrame = &link;
    auto* w = new TdlgScriptWizard(nullptr);
    w->SetDirectory(plat::sys::FromHost(work));
    w->SetScriptKind(1);
    ModalScript script;
    // These steps are only recorded here. They run inside ShowModal, once the form is up, so all
    // answers must be set before that call.
    script.Form("TdlgScriptWizard", Match::Any(), [&](TForm&, Driver& drv) {
        drv.Click(w->xbActionOptions_Rewards);
        drv.Click(w->bNext);
        drv.Type(w->eActionRewards_Gold, u"25");
        drv.Click(w->bNext);
        drv.Paste(w->eDone_ScriptName, u"at_gold");
        drv.Click(w->xbDone_StartEditor);
        drv.Click(w->bFinish);
    });
    EXPECT_EQ(w->ShowModal(), mrOk);
    EXPECT_EQ(w->GetScriptName(), "at_gold");
    EXPECT_TRUE(w->GetStartEditor());
    const std::string bytes = WorkFile("at_gold.kss");
    std::string expected;
    // The wizard's text has single line feeds, and writing in text mode makes each a carriage
    // return and line feed. The expected bytes are built the same way.
    for (char c : w->ScriptText()) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(bytes, expected);
    EXPECT_NE(bytes.find("\tGiveGoldToCreature(GetPCSpeaker(), 25);\r\n"), std::string::npos);
    EXPECT_FALSE(WorkFile("at_gold.kcs").empty());
    EXPECT_EQ(link.modified, 1);
    // Nothing posted together with a compiled file that is not empty shows that the script went
    // through the compiler without errors.
    EXPECT_EQ(posted.Count(), 0);
    w->Free();

    // The same name again: overwritten only after Yes, and the module is not told twice.
    for (int answer : {IDNO, IDYES}) {
        w = new TdlgScriptWizard(nullptr);
        w->SetDirectory(plat::sys::FromHost(work));
        // A condition this time, so the word "StartingConditional" in the file tells whether it
        // was overwritten.
        w->SetScriptKind(0);
        ModalScript again;
        again.Form("TdlgScriptWizard", Match::Any(), [&](TForm&, Driver& drv) {
            drv.Click(w->bNext);
            drv.Paste(w->eDone_ScriptName, u"at_gold");
            drv.Click(w->bFinish);
            // After No the wizard stays on the name page, and only Cancel ends ShowModal. After
            // Yes, Finish closes it by itself.
            if (answer == IDNO) {
                EXPECT_EQ(w->CurrentPage(), Page::kDone);
                drv.Click(w->bCancel);
            }
        });
        again.Box(Match::Exact(u"Overwrite at_gold?"), Match::Exact(u"Question"), answer, MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(w->ShowModal(), answer == IDYES ? mrOk : mrCancel);
        const bool condition = WorkFile("at_gold.kss").find("StartingConditional") != std::string::npos;
        EXPECT_EQ(condition, answer == IDYES);
        w->Free();
    }
    EXPECT_EQ(link.modified, 1);
    g_pInstanceFrame = nullptr;
}

TEST_F(ScriptWizardTest, AFolderThatCannotBeWrittenWarnsAndKeepsTheWizardOpen) {
    // The folder is named but never created, and the end of the test checks that the wizard did
    // not create it either.
    const std::string missing = folder.HostPath() + "/missing";
    auto* w = new TdlgScriptWizard(nullptr);
    w->SetDirectory(plat::sys::FromHost(missing));
    w->SetScriptKind(0);
    ModalScript script;
    script.Form("TdlgScriptWizard", Match::Any(), [&](TForm&, Driver& drv) {
        drv.Click(w->bNext);
        drv.Paste(w->eDone_ScriptName, u"sc_lost");
        drv.Click(w->bFinish);
        EXPECT_EQ(w->CurrentPage(), Page::kDone);
        // With no modal result set the form goes on running, so the user can try again; here
        // Cancel has to end it.
        EXPECT_EQ(w->ModalResult(), mrNone);
        drv.Click(w->bCancel);
    });
    // The warning about the script's file in the work folder.
    script.Box(Match::Any(), Match::Any(), IDOK);
    EXPECT_EQ(w->ShowModal(), mrCancel);
    w->Free();
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(posted.Count(), 0);
}

TEST_F(ScriptWizardTest, ACompileFailurePostsTheCompilerErrorWithItsBox) {
    // Without the identifier specification nothing compiles.
    std::filesystem::remove(folder.HostPath() + "/scripts/krscript.kss");
    // Without this the resource manager would still list the file that was just removed.
    ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("SCRIPTS:")));
    auto* w = new TdlgScriptWizard(nullptr);
    w->SetScriptKind(1);
    ModalScript script;
    script.Form("TdlgScriptWizard", Match::Any(), [&](TForm&, Driver& drv) {
        drv.Click(w->bNext);
        drv.Paste(w->eDone_ScriptName, u"at_broken");
        drv.Click(w->bFinish);
    });
    script.Box(Match::Any(), Match::Any(), IDOK);
    // A failed compile does not hold the wizard open the way a failed write does: the source is
    // saved, so Finish still ends with OK.
    EXPECT_EQ(w->ShowModal(), mrOk);
    w->Free();
    // Without a directory the work folder's alias names the folder.
    EXPECT_FALSE(WorkFile("at_broken.kss").empty());
    EXPECT_TRUE(WorkFile("at_broken.kcs").empty());
    // An assertion that stops the test here, because the next line reads the first entry and there
    // must be one.
    ASSERT_GE(posted.Count(), 1);
    EXPECT_FALSE(posted[0].empty());
}

}  // namespace
