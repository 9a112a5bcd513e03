// The plot node wizard in the running editor on the sample module: the sample's node template
// read as the plot wizard reads it, a new node described page by page with the main window as
// owner (its faction question and its greeting script edited in the script editor), an
// existing node reopened and saved, and pictures of every page with its step list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/dlgscripteditor.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "modulefixture.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/ui/dialogs.h"
#include "plot/plotfile.h"
#include "plotwizard/plotnodewizard.h"
#include "plot/plotsummary.h"
#include "plotwizard/progressframe.h"
#include "sedit/sedit.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Runs the plot node wizard as a modal dialog over a plot read from the sample's node template,
// once to create and edit nodes and once to photograph the pages. ReadTemplate has to come first,
// as it starts the main window and fills the plot that the wizards are given. Scripted handlers
// then walk the pages, and after ShowModal returns the tests check the plot's nodes and cast
// members, which the wizard changes in place. A new node has to be handed to the plot by the
// caller, while an existing one is edited where it stands.
class PlotNodeWizardFrameTest : public krtest::ModuleFrameTest {
protected:
    void TearDown() override {
        if (frame) frame->SetModified(0);
        ModuleFrameTest::TearDown();
    }
    void ReadTemplate() {
        StartShownWithSampleModule();
        ASSERT_TRUE(files.ReadPTT(&plot, CResRef("kr_nodes_tmpl")));
        // These counts back the fixed indexes used later: cast members 2 and 3, and nodes 0 and 1.
        ASSERT_EQ(plot.GetCastCount(), 4);
        ASSERT_EQ(plot.GetNodeCount(), 2);
    }
    // Stops at the wanted page, at a disabled Next button or after 12 clicks, so a wizard that
    // never gets there cannot hang the test. Callers therefore check the page themselves
    // afterwards.
    static void NextUntil(TdlgPlotNodeWizard& d, Driver& u, int page) {
        for (int i = 0; i < 12 && d.GetCurrentPage() != page && d.bNext->Enabled(); ++i) u.Click(d.bNext);
    }
    // Looks for leftover script stubs in the work folder. Searching backwards from position 0
    // makes this a prefix test: a name matches only if it begins with pw_temp.
    bool StubsLeft() const {
        const std::string work = plat::sys::ToHost(g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")).Text());
        for (const auto& entry : fs::directory_iterator(work))
            if (entry.path().filename().string().rfind("pw_temp", 0) == 0) return true;
        return false;
    }
    TPlotFile files;
    TPlotSummary plot;
};

TEST_F(PlotNodeWizardFrameTest, DescribesANewNodeAndReopensAnExistingOne) {
    ReadTemplate();
    TPlotCastMember* brann = plot.GetCastMember(3);
    ASSERT_EQ(brann->GetKind(), kPlotKindCreature);
    // The starting faction is pinned here so that the change to 2 checked at the end can be
    // credited to the wizard.
    ASSERT_EQ(brann->Template->AsCreature()->FactionID, 6);
    // A null node asks for a new one, and the node count of 2 is the index following the existing
    // nodes 0 and 1.
    auto* dlg = new TdlgPlotNodeWizard(frame, plot.GetNodeCount(), nullptr, &plot);
    dlg->SetStartNode(false);
    ModalScript script;
    script.Form("TdlgPlotNodeWizard", Match::Any(), [&](TForm& form, Driver& u) {
        auto& d = static_cast<TdlgPlotNodeWizard&>(form);
        EXPECT_EQ(d.Owner(), frame);
        u.Type(d.ePlotNodeName, u"Warn the bandit");
        u.Pick(d.cbCastType, 0);
        // Looked up by the object behind the entry, since the position in the combo box need not
        // equal the cast index 3.
        const int entry = d.cbCreatures->Items().IndexOfObject(brann);
        ASSERT_GE(entry, 0);
        EXPECT_EQ(d.cbCreatures->Items()[entry], u"Brann Coldhand");
        u.Pick(d.cbCreatures, entry);
        u.Click(d.bNext);
        ASSERT_EQ(d.GetCurrentPage(), pnPlotType);
        // Faction 6 is none of the defaults: the wizard offers to make the bandit friendly.
        script.Box(Match::Any(), Match::Any(), IDYES);
        // The question is raised inside this click, so its answer had to be queued beforehand.
        // Answering yes moves the bandit's template from faction 6 to 2.
        u.Click(d.bNext);
        ASSERT_EQ(d.GetCurrentPage(), pnConvType);
        u.Click(d.bNext);
        ASSERT_EQ(d.GetCurrentPage(), pnConv);
        EXPECT_FALSE(d.mGreeting->Text().empty());
        // The greeting's condition, written in the script editor between the custom markers.
        script.Form("TdlgScriptEditor", Match::Any(), [&script](TForm& editorForm, Driver& drv) {
            auto& w = static_cast<TdlgScriptEditor&>(editorForm);
            TSEdit* editor = w.CurrentEditor();
            ASSERT_NE(editor, nullptr);
            int end = -1;
            // Keeps the last line that holds the end marker; -1 remains if there is none, and the
            // assertion below stops the handler.
            for (int i = 0; i < editor->GetLineCount(); ++i)
                if (plat::rtl::ToUtf8(editor->GetLine(i)).find("// END CUSTOM BODY") != std::string::npos) end = i;
            ASSERT_GE(end, 0);
            editor->SetCaretXY({0, end});
            editor->EditReplaceSelection(u"    return 1 == 1;\n");
            // Saving raises this message, so the reply is queued before the save action runs.
            script.Box(Match::Contains(u"compiled every time"), Match::Any(), IDOK);
            w.actSave->Execute();
            drv.Click(w.bOK);
        });
        u.Click(d.bConvGreetingScript);
        // The edited text is held by the dialog in slot 4 at this point; it reaches the node's
        // greeting condition only when the wizard finishes.
        EXPECT_NE(std::string(d.ScriptTexts[4].Text()).find("return 1 == 1;"), std::string::npos);
        u.Click(d.bNext);
        ASSERT_EQ(d.GetCurrentPage(), pnConvCondition);
        // The last earlier node ends the journal: the end is forced.
        EXPECT_EQ(d.SelectedPrerequisite(), plot.GetNode(1));
        EXPECT_TRUE(d.IsForcedEnd());
        NextUntil(d, u, pnJournal);
        ASSERT_EQ(d.GetCurrentPage(), pnJournal);
        // A forced end leaves the check box disabled, so the user cannot take the journal end
        // away.
        EXPECT_FALSE(d.xbEnd->Enabled());
        u.Click(d.bFinish);
    });
    ASSERT_EQ(dlg->ShowModal(), mrOk);
    script.VerifyAllUsed();
    // Fetched before the dialog is freed. The unique_ptr then passes ownership to the plot, and
    // the raw pointer stays usable for the checks below because the plot keeps the node alive.
    TPlotNode* node = dlg->GetNode();
    plot.InsertNode(std::unique_ptr<TPlotNode>(node), -1);
    dlg->Free();
    EXPECT_EQ(plot.GetNodeCount(), 3);
    EXPECT_EQ(node->CastMember, brann);
    EXPECT_TRUE(node->HasConv);
    EXPECT_EQ(brann->ConvNodeCount, 1);
    EXPECT_EQ(brann->Template->AsCreature()->FactionID, 2);
    EXPECT_EQ(node->PreReq, plot.GetNode(1));
    EXPECT_TRUE(node->JournalEnd);
    EXPECT_NE(std::string(node->Conversation.ScriptCondGreet.Text()).find("return 1 == 1;"), std::string::npos);
    EXPECT_FALSE(StubsLeft());

    // The door step opened through the chest, reopened from the template and saved again.
    TPlotNode* door = plot.GetNode(1);
    TPlotCastMember* chest = plot.GetCastMember(2);
    // Remembered because saving an existing conversation node again must not count it twice: a
    // chest at 1 has to stay at 1.
    const int32_t chestTalks = chest->ConvNodeCount;
    auto* edit = new TdlgPlotNodeWizard(frame, 1, door, &plot);
    script.Form("TdlgPlotNodeWizard", Match::Any(), [&](TForm& form, Driver& u) {
        auto& d = static_cast<TdlgPlotNodeWizard&>(form);
        EXPECT_TRUE(d.rbPlotTypeOpenObject->Checked());
        EXPECT_EQ(d.SelectedUnlocker(), chest);
        EXPECT_TRUE(d.xbUnlockerConversation->Checked());
        EXPECT_EQ(plat::rtl::ToUtf8(d.cbItemKeyTags->Text()), "KR_AMULET001");
        EXPECT_GE(d.fraProgress->IndexOfStep(pnLock), 0);
        // The lock step already counts as done on reopening, before its page has been visited.
        EXPECT_EQ(d.fraProgress->GetStepState(pnLock), kStepDone);
        NextUntil(d, u, pnJournal);
        ASSERT_EQ(d.GetCurrentPage(), pnJournal);
        u.Paste(d.eExperience, u"35");
        u.Click(d.bFinish);
    });
    ASSERT_EQ(edit->ShowModal(), mrOk);
    edit->Free();
    EXPECT_EQ(door->XP, 35);
    // Only the experience was edited, so the unlocker, its conversation, the key and the
    // prerequisite must come through the round trip unchanged.
    EXPECT_EQ(door->Unlocker, chest);
    EXPECT_TRUE(door->UnlockerConv);
    EXPECT_EQ(chest->ConvNodeCount, chestTalks);
    EXPECT_STREQ(door->CastDoor->KeyName.Text(), "KR_AMULET001");
    EXPECT_EQ(door->PreReq, plot.GetNode(0));
}

// Every page with its step list, saved as pictures; run under Xvfb by PlotNodeWizardUnderXvfb.
TEST_F(PlotNodeWizardFrameTest, PlotNodeWizardScreens) {
    // Without a target folder the test is skipped before the window is started.
    if (!std::getenv("KRT_SCREENSHOT_DIR")) GTEST_SKIP() << "pictures are taken under Xvfb";
    ReadTemplate();
    auto* dlg = new TdlgPlotNodeWizard(frame, plot.GetNodeCount(), nullptr, &plot);
    dlg->SetStartNode(false);
    ModalScript script;
    script.Form("TdlgPlotNodeWizard", Match::Any(), [&](TForm& form, Driver& u) {
        auto& d = static_cast<TdlgPlotNodeWizard&>(form);
        u.Type(d.ePlotNodeName, u"Open the chest");
        // Cast type 1 goes with the placeables list, where type 0 went with creatures.
        u.Pick(d.cbCastType, 1);
        u.Pick(d.cbPlaceables, 0);
        u.ProcessMessages();
        u.Screenshot(&d, "plot node wizard 0 basics");
        u.Click(d.bNext);
        u.Click(d.rbPlotTypeOpenObject);
        u.Click(d.xbContainer);
        u.ProcessMessages();
        u.Screenshot(&d, "plot node wizard 1 plot type");
        u.Click(d.bNext);
        u.ProcessMessages();
        // The digit in a picture's name is the page's number, not the order of visiting. An
        // open-object step goes from 1 to 3, and the conversation pages 2, 5, 6 and 7 follow in
        // the second pass.
        u.Screenshot(&d, "plot node wizard 3 lock");
        u.Click(d.bNext);
        u.ProcessMessages();
        u.Screenshot(&d, "plot node wizard 4 items");
        u.Pick(d.cbLootItem, 1);
        u.Click(d.bNext);
        u.ProcessMessages();
        u.Screenshot(&d, "plot node wizard 8 journal");
        // Back to the start: a talking step shows the conversation pages.
        for (int i = 0; i < 6 && d.GetCurrentPage() != pnPlotType; ++i) u.Click(d.bBack);
        // Changing the plot type on the same unfinished node switches the route that Next takes,
        // so one dialog can show both sets of pages.
        u.Click(d.rbPlotTypeConversation);
        u.Click(d.bNext);
        u.ProcessMessages();
        u.Screenshot(&d, "plot node wizard 2 conversation type");
        // Exchanging items is chosen so that the item page follows and an item can be given to the
        // player there.
        u.Click(d.rbConvTypeExchangeItems);
        u.Click(d.bNext);
        u.Click(d.xbGiveItemToPlayer);
        u.Pick(d.cbGiveItemToPlayer, 1);
        u.Click(d.bNext);
        u.ProcessMessages();
        u.Screenshot(&d, "plot node wizard 5 conversation");
        u.Click(d.bNext);
        u.ProcessMessages();
        u.Screenshot(&d, "plot node wizard 6 condition");
        u.Click(d.bNext);
        u.ProcessMessages();
        u.Screenshot(&d, "plot node wizard 7 other greetings");
        u.Click(d.bCancel);
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
    // Cancelling must leave the plot with its two original nodes, although a whole step was
    // described.
    EXPECT_EQ(plot.GetNodeCount(), 2);
}

}  // namespace
