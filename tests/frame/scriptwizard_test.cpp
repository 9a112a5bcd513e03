// The script wizard over the main window on the sample module, as the main window's Script
// Wizard command runs it: an action script written into the work folder, compiled against
// the sample's identifier specification, listed in the contents pane and marking the module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dlgscriptwizard.h"
#include "frame/framaininventory.h"
#include "module/module.h"
#include "modulefixture.h"
#include "plat/sys/paths.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Runs the script wizard modally over the main window while a ModalScript handler clicks through
// its pages. The first suite ends with Finish and checks what that leaves behind: the source and
// the compiled file in the work folder, a node in the contents pane and the star in the caption.
// The second saves pictures of the pages and ends with Cancel. In both, the script kind is set
// before ShowModal, and the wizard is freed by the test after it returns.
class ScriptWizardFrameTest : public krtest::ModuleFrameTest {
protected:
    std::string WorkFolder() const { return plat::sys::ToHost(std::string(frame->Module->WorkDirectory.Text())); }
    // Needs an open module, since the folder is taken from it. The caller frees the wizard,
    // although the frame is its owner.
    TdlgScriptWizard* NewWizard() {
        auto* wizard = new TdlgScriptWizard(frame);
        wizard->SetDirectory(frame->Module->WorkDirectory.Text());
        return wizard;
    }
    // Rewards 50 gold and sets the variable nQuest to 1.
    static void FillRewardAndAssignment(TdlgScriptWizard* w, Driver& drv) {
        // These two ticks bring up the rewards page and then the variables page. The steps below
        // follow that order, so another tick here would need its own step.
        drv.Click(w->xbActionOptions_Rewards);
        drv.Click(w->xbActionOptions_Variables);
        drv.Click(w->bNext);
        drv.Type(w->eActionRewards_Gold, u"50");
        drv.Click(w->bNext);
        drv.Type(w->eActionLocal_Name, u"nQuest");
        drv.Type(w->eActionLocal_Value, u"1");
        // Add moves the typed name and value into the list of assignments. The Next after it
        // reaches the last page, with the script name and Finish, where the caller goes on.
        drv.Click(w->bActionLocal_Add);
        drv.Click(w->bNext);
    }
};

TEST_F(ScriptWizardFrameTest, AnActionScriptJoinsTheModuleAndCompiles) {
    StartFrame();
    OpenSampleModule(UserModule("kr_sample.mod"));
    ASSERT_NE(frame->Module, nullptr);
    // The caption must start without the star, or finding it at the end would prove nothing.
    ASSERT_NE(frame->Caption().back(), u'*');
    TdlgScriptWizard* wizard = NewWizard();
    wizard->SetScriptKind(1);
    ModalScript script;
    script.Form("TdlgScriptWizard", Match::Any(), [&](TForm&, Driver& drv) {
        FillRewardAndAssignment(wizard, drv);
        // Nobody typed this name: the wizard proposes it, and the files checked below carry it.
        EXPECT_EQ(wizard->eDone_ScriptName->Text(), u"at_001");
        drv.Click(wizard->bFinish);
    });
    // The handler above runs inside this call. The script name is read afterwards, before Free.
    EXPECT_EQ(wizard->ShowModal(), mrOk);
    EXPECT_EQ(wizard->GetScriptName(), "at_001");
    wizard->Free();

    // Opened as binary so that the line ends arrive unchanged; the searches below include the
    // \r\n.
    std::ifstream source(WorkFolder() + "/at_001.kss", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\tGiveGoldToCreature(GetPCSpeaker(), 50);\r\n"), std::string::npos);
    EXPECT_NE(text.find("\tSetLocalInt(GetPCSpeaker(), \"nQuest\", 1);\r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(WorkFolder() + "/at_001.kcs"));
    TTreeNode* scripts = frame->fraInventory->ScriptsNode;
    ASSERT_NE(scripts, nullptr);
    bool listed = false;
    // Once a node matches, listed stays true for the rest of the loop.
    for (int i = 0; i < scripts->Count(); ++i) listed = listed || scripts->Item(i)->Text() == u"at_001";
    EXPECT_TRUE(listed);
    EXPECT_EQ(frame->Caption().back(), u'*');
    frame->SetModified(0);  // closing would ask to save
}

class ScriptWizardScreen : public krtest::ModuleFrameTest {};

// Saves the local-variable page of an action script with one assignment listed.
TEST_F(ScriptWizardScreen, SavesAWizardPage) {
    if (!std::getenv("KRT_SCREENSHOT_DIR")) GTEST_SKIP() << "runs under Xvfb only";
    StartShownWithSampleModule();
    // No folder is set here, unlike in NewWizard, because this run is cancelled and never reaches
    // Finish.
    auto* wizard = new TdlgScriptWizard(frame);
    wizard->SetScriptKind(1);
    ModalScript script;
    script.Form("TdlgScriptWizard", Match::Any(), [&](TForm&, Driver& drv) {
        drv.Click(wizard->xbActionOptions_Rewards);
        drv.Click(wizard->xbActionOptions_Variables);
        drv.ProcessMessages();
        drv.Screenshot(wizard, "script wizard options");
        drv.Click(wizard->bNext);
        drv.Type(wizard->eActionRewards_Gold, u"50");
        drv.Click(wizard->xbActionRewards_GoldParty);
        drv.Type(wizard->eActionRewards_Item, u"kr_amulet");
        drv.Click(wizard->bActionRewards_Add);
        drv.ProcessMessages();
        drv.Screenshot(wizard, "script wizard rewards");
        drv.Click(wizard->bNext);
        drv.Type(wizard->eActionLocal_Name, u"nQuest");
        drv.Type(wizard->eActionLocal_Value, u"1");
        drv.Click(wizard->bActionLocal_Add);
        drv.ProcessMessages();
        drv.Screenshot(wizard, "script wizard local variables");
        drv.Click(wizard->bCancel);
    });
    EXPECT_EQ(wizard->ShowModal(), mrCancel);
    wizard->Free();
}

}  // namespace
