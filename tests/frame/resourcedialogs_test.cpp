// The resource browser's delete command, the hak analysis and the sound chooser
// in the running main window on the sample game, the window being their host;
// and pictures of the four dialogs (ResourceDialogsUnderXvfb takes them from
// real windows).
#include <gtest/gtest.h>

#include <string>

#include "build/hakpakdialog.h"
#include "build/resopensound.h"
#include "build/resourceselection.h"
#include "build/restypeselector.h"
#include "exobase/exoresman.h"
#include "frame/framaininventory.h"
#include "modulefixture.h"
#include "module/module.h"
#include "objects/dialogs/dlgmultiselect.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "sound/exosound.h"
#include "sound/exosoundsource.h"

namespace {

using namespace plat::ui;
using plat::rtl::ToAnsi;
using plat::rtl::ToUString;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Compares the whole caption, case included, and returns the first match. A missing item gives
// null rather than a test failure, so the tests also use it to check that a row is gone.
TListItem* ItemNamed(TListView* view, const std::string& name) {
    for (int i = 0; i < view->Items().Count(); ++i)
        if (ToAnsi(view->Items()[i]->Caption()) == name) return view->Items()[i];
    return nullptr;
}

// Flattens each row to its caption and sub-items joined by "|", in the order shown, so comparing
// the result checks the order of the rows too. In "kr_sample_hak|2da|kr_sample, kr_extra" the last
// two names are one sub-item; the comma is part of its text.
std::vector<std::string> Rows(TListView* view) {
    std::vector<std::string> rows;
    for (int i = 0; i < view->Items().Count(); ++i) {
        TListItem* item = view->Items()[i];
        std::string row = ToAnsi(item->Caption());
        for (int k = 0; k < item->SubItems().Count(); ++k) row += "|" + ToAnsi(item->SubItems()[k]);
        rows.push_back(row);
    }
    return rows;
}

class ResourceDialogsTest : public krtest::ModuleFrameTest {
protected:
    // Must run before WorkFile or MakeHakDialog, which both reach through frame->Module without a
    // null check.
    void OpenSample() {
        StartFrame();
        frame->Show();
        driver.ProcessMessages();
        OpenSampleModule(UserModule("kr_sample.mod"));
    }
    // Joined with a backslash because the work directory is kept as a Windows path; the result is
    // meant for plat::sys::FileExists, not for std::filesystem.
    std::string WorkFile(const std::string& file) const {
        return std::string(frame->Module->WorkDirectory.Text()) + "\\" + file;
    }
    // Asks the resource manager, so the answer depends on the sources registered with it at that
    // moment, where WorkFile leads to a check of the disk alone.
    bool Exists(const char* name, uint16_t type) { return g_pExoResMan->Exists(CResRef(name), type); }
    // The hak dialog over the two sample haks, with the module's own haks attached.
    TdlgHakPak* MakeHakDialog() {
        auto* dlg = Create<TdlgHakPak>(frame);
        plat::rtl::TStringList list, attached;
        list.Add(u"kr_sample");
        list.Add(u"kr_extra");
        for (const CExoString& name : frame->Module->ModuleInfo->Haks) attached.Add(ToUString(name.Text()));
        dlg->SetHakList(list);
        dlg->SetAttachedHaks(attached);
        return dlg;
    }
};

TEST_F(ResourceDialogsTest, TheMainWindowIsTheHost) {
    StartFrame();
    // The cast gives the address of the window's BuildHost part, the pointer that the global
    // holds.
    EXPECT_EQ(g_pBuildHost, static_cast<BuildHost*>(frame));
    EXPECT_EQ(frame->ModuleInfoHolder(), nullptr);  // no module yet
    // With nothing open a script deletion is refused and the palettes are empty.
    EXPECT_FALSE(frame->DeleteScript(frame, CExoString("mod_onload")));
    TTreeView* tree = New<TTreeView>(frame, frame);
    // A node put in beforehand gives the count of 0 below its meaning: the call has to clear the
    // tree, since adding nothing would leave 1.
    tree->Items().Add(nullptr, u"left over");
    frame->CopyPaletteTree(2027, false, *tree);
    EXPECT_EQ(tree->Items().Count(), 0);
    tree->Free();
    // Closed inside the test so that the host pointer can be seen to go back to null with the
    // window.
    CloseFrame();
    EXPECT_EQ(g_pBuildHost, nullptr);
}

TEST_F(ResourceDialogsTest, DeletingAModuleBlueprintMarksTheModuleModified) {
    OpenSample();
    EXPECT_EQ(frame->ModuleInfoHolder(), frame->Module->ModuleInfo.get());
    // File present and caption without a star: the starting state that lets the checks at the end
    // be put down to the deletion.
    ASSERT_TRUE(plat::sys::FileExists(WorkFile("kr_boulder_mod.utp")));
    EXPECT_EQ(frame->Caption(), ProgramCaption + u" - kr_sample.mod");
    auto* dlg = Create<TdlgResOpen>(frame);
    dlg->SetResType(2044);
    ModalScript script;
    // This step runs inside ShowModal. The Delete key in it brings up the question box, which is
    // answered by the script's Box entry before Key returns, so both entries have to be registered
    // before the dialog is shown.
    script.Form("TdlgResOpen", Match::Any(), [&](TForm&, Driver& drv) {
        TListItem* item = ItemNamed(dlg->lvResources, "kr_boulder_mod");
        ASSERT_NE(item, nullptr);
        drv.SelectItem(item);
        drv.Key(dlg->lvResources, VK_DELETE);
        EXPECT_EQ(ItemNamed(dlg->lvResources, "kr_boulder_mod"), nullptr);
        // The row leaves the list, but the name box keeps the name that selecting the row put
        // there.
        EXPECT_EQ(dlg->cbResRef->Text(), u"kr_boulder_mod");
        drv.Click(dlg->bCancel);
    });
    script.Box(Match::Exact(Tlk(58003)), Match::Exact(Tlk(58002)), IDYES);
    dlg->ShowModal();
    dlg->Free();
    // The file must be gone from the work directory and the resource manager must have stopped
    // answering for it; either one alone would leave the two out of step.
    EXPECT_FALSE(plat::sys::FileExists(WorkFile("kr_boulder_mod.utp")));
    EXPECT_FALSE(Exists("kr_boulder_mod", 2044));
    EXPECT_EQ(frame->Modified, 1);
    EXPECT_EQ(frame->Caption(), ProgramCaption + u" - kr_sample.mod*");
    frame->SetModified(0);  // no save question at shutdown
}

// A name typed as the save box comes up, read while the box fills its lists, goes over the name
// the box proposes, not after it.
TEST_F(ResourceDialogsTest, ANameTypedAsTheSaveBoxComesUpReplacesTheProposedOne) {
    OpenSample();
    auto* dlg = Create<TdlgResOpen>(frame);
    dlg->SetResType(2044);
    dlg->SetSaveMode(true);
    dlg->SetResRef("kr_proposed");
    // Runs at the first message pass, which the box makes while its lists fill.
    Application->Post([dlg] { Driver().Type(dlg->cbResRef, u"kr_typed"); });
    UString shown;
    ModalScript script;
    script.Form("TdlgResOpen", Match::Any(), [&](TForm&, Driver& drv) {
        // Read while the dialog is still up, because the comparison comes after Free.
        shown = dlg->cbResRef->Text();
        drv.Click(dlg->bCancel);
    });
    dlg->ShowModal();
    dlg->Free();
    EXPECT_EQ(shown, u"kr_typed");
}

// A script or conversation the main window deleted leaves the contents pane through the host.
TEST_F(ResourceDialogsTest, TheHostTakesDeletedNodesOutOfTheContentsPane) {
    OpenSample();
    TfraMainInventory* pane = frame->fraInventory;
    ASSERT_NE(pane->FindChildByText(u"mod_onload", pane->ScriptsNode), nullptr);
    ASSERT_NE(pane->FindChildByText(u"kr_sample_talk", pane->ConversationsNode), nullptr);
    // Counted before the removals, so that a drop of exactly one in each branch shows that no
    // neighbouring node went along.
    const int scripts = pane->ScriptsNode->Count(), conversations = pane->ConversationsNode->Count();
    g_pBuildHost->RemoveScriptNode(CExoString("mod_onload"));
    g_pBuildHost->RemoveConversationNode(CExoString("kr_sample_talk"));
    EXPECT_EQ(pane->FindChildByText(u"mod_onload", pane->ScriptsNode), nullptr);
    EXPECT_EQ(pane->FindChildByText(u"kr_sample_talk", pane->ConversationsNode), nullptr);
    EXPECT_EQ(pane->ScriptsNode->Count(), scripts - 1);
    EXPECT_EQ(pane->ConversationsNode->Count(), conversations - 1);
    // Taking nodes out of the pane does not mark the module modified by itself, unlike deleting a
    // blueprint in the browser, which leaves Modified at 1.
    EXPECT_EQ(frame->Modified, 0);
}

TEST_F(ResourceDialogsTest, HakAnalysisOverTheSampleHaksPutsTheModuleBack) {
    OpenSample();
    ASSERT_TRUE(Exists("kr_sample_hak", 2017));
    auto* dlg = MakeHakDialog();
    ModalScript script;
    script.Form("TdlgHakPak", Match::Exact(Tlk(83725)), [&](TForm&, Driver& drv) {
        std::vector<std::string> offered;
        for (int i = 0; i < dlg->cbHakFile->Items().Count(); ++i) offered.push_back(ToAnsi(dlg->cbHakFile->Items()[i]));
        // Two of these names, kr_content and kr_damaged, were not passed to SetHakList, so the
        // drop-down has another source than that list. The empty entry comes first and the names
        // follow in alphabetical order.
        EXPECT_EQ(offered, (std::vector<std::string>{"", "kr_content", "kr_damaged", "kr_extra", "kr_sample"}));
        // The click returns after the count question has been answered Yes, so the lists are
        // already filled on the next line.
        drv.Click(dlg->bReport);
        // A resource held by both haks is a conflict and its row names the two; tailmodel,
        // reported for kr_sample alone, is listed as an override instead.
        EXPECT_EQ(Rows(dlg->lvConflicts), (std::vector<std::string>{"kr_sample_hak|2da|kr_sample, kr_extra"}));
        EXPECT_EQ(Rows(dlg->lvOverrides), (std::vector<std::string>{"tailmodel|2da|kr_sample"}));
        EXPECT_EQ(dlg->lvResources->Items().Count(), 3);
        drv.Click(dlg->bClose);
    });
    // Two resources in each hak, the shared one counted twice: the question says it counts the
    // entries of the haks, so that its 4 agrees with the 3 rows of the complete list.
    script.Box(Match::Contains(u"hold 4 resource entries; a resource found in more than one hak pak counts once"),
               Match::Exact(Tlk(63391)), IDYES);
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
    // The work folder and the module's hak answer again, the information holder bound.
    EXPECT_TRUE(Exists("kr_boulder_mod", 2044));
    EXPECT_TRUE(Exists("kr_sample_hak", 2017));
    // kr_extra was handed to the dialog for analysis but is not among the module's haks. Finding
    // its resource here would mean that the analysis had left a hak registered.
    EXPECT_FALSE(Exists("kr_extra_hak", 2017));
    EXPECT_NE(frame->Module->ModuleInfo->m_pRes, nullptr);
    EXPECT_TRUE(Exists("module", 2014));
    // The browser still tells the module's own resources apart.
    EXPECT_EQ(ResOpenModuleFilter, frame->Module->ModuleInfo->m_pRes);
    // Opens a second browser after the analysis, since a stale module filter would show as the
    // module's own blueprint missing from the list.
    auto* browser = Create<TdlgResOpen>(frame);
    browser->SetResType(2044);
    ModalScript again;
    again.Form("TdlgResOpen", Match::Any(), [&](TForm&, Driver& drv) {
        EXPECT_NE(ItemNamed(browser->lvResources, "kr_boulder_mod"), nullptr);
        drv.Click(browser->bCancel);
    });
    browser->ShowModal();
    browser->Free();
}

TEST_F(ResourceDialogsTest, TheSoundChooserPlaysTheSampleTone) {
    OpenSample();
    ASSERT_NE(g_pExoSound, nullptr) << "the null sound driver is expected";
    // The test rests on these counts: one channel passes the mono check below, two do not.
    EXPECT_EQ(GetWaveChannelCount("kr_tone440"), 1);
    EXPECT_EQ(GetWaveChannelCount("kr_silence"), 2);
    auto* dlg = Create<TdlgResOpenSound>(frame);
    // Makes OK examine the channels of the chosen sounds; it has to be set before the dialog is
    // shown.
    dlg->checkMono = true;
    ModalScript script;
    script.Form("TdlgResOpenSound", Match::Any(), [&](TForm&, Driver& drv) {
        drv.Click(dlg->rbAllResources);
        drv.SelectItem(ItemNamed(dlg->lvResources, "kr_tone440"));
        EXPECT_EQ(dlg->cbResRef->Text(), u"kr_tone440");
        drv.Click(dlg->bPlay);
        // An ASSERT because the next line dereferences the source; on failure it leaves this
        // lambda, not the whole test.
        ASSERT_NE(dlg->previewSource, nullptr);
        EXPECT_NE(dlg->previewSource->GetIsPlaying(), 0);
        // Ctrl adds to the selection, so kr_tone440 stays chosen and OK is pressed with two
        // sounds, one mono and one stereo.
        drv.SelectItem(ItemNamed(dlg->lvResources, "kr_silence"), ssCtrl);
        drv.Click(dlg->bOK);
    });
    // Comes up from the click on OK and lists the sounds that fail the mono check: of the two
    // selected, kr_silence with its 2 channels. Accepting it drops that sound and lets the sound
    // dialog finish with mrOk, leaving 2 - 1 = 1 name.
    script.Form("TdlgMultiSelect", Match::Exact(Tlk(67084)), [](TForm& form, Driver& drv) {
        auto& chooser = static_cast<TdlgMultiSelect&>(form);
        ASSERT_EQ(chooser.lbItems->Items().Count(), 1);
        EXPECT_EQ(chooser.lbItems->Items()[0], u"kr_silence");
        drv.Click(chooser.bOK);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    plat::rtl::TStringList chosen;
    // The selection is read from the dialog after it has closed, so Free has to wait until the
    // checks are done.
    dlg->GetSelectedResRefs(&chosen);
    ASSERT_EQ(chosen.Count(), 1);
    EXPECT_EQ(chosen[0], u"kr_tone440");
    dlg->Free();
}

// Adds nothing to the base fixture, but gives the pictures a suite name of their own, by which a
// test filter can run or skip them.
class ResourceDialogScreens : public krtest::ModuleFrameTest {};

// Takes pictures and compares nothing in them. Each dialog has its own block, so its ModalScript
// is destroyed before the next one is set up.
TEST_F(ResourceDialogScreens, SavesTheChoosersAndTheHakAnalysis) {
    StartFrame();
    frame->Show();
    driver.ProcessMessages();
    OpenSampleModule(UserModule("kr_sample.mod"));
    {
        auto* dlg = Create<TdlgHakPak>(frame);
        plat::rtl::TStringList list, attached;
        list.Add(u"kr_sample");
        list.Add(u"kr_extra");
        // Attached by hand, so the picture does not depend on the haks named in the module's
        // information.
        attached.Add(u"kr_sample");
        dlg->SetHakList(list);
        dlg->SetAttachedHaks(attached);
        ModalScript script;
        script.Form("TdlgHakPak", Match::Any(), [&](TForm&, Driver& drv) {
            drv.Click(dlg->bReport);
            drv.ClickItem(dlg->lbHakFiles, 1);
            // Lets pending messages, painting among them, run before the picture is taken.
            drv.ProcessMessages();
            drv.Screenshot(dlg, "hak pak conflict analysis");
            drv.Click(dlg->bClose);
        });
        // Matches whatever box the report raises; its wording is checked in the analysis test
        // above. Yes lets the analysis go ahead, so the lists have rows to show.
        script.Box(Match::Any(), Match::Any(), IDYES);
        dlg->ShowModal();
        dlg->Free();
    }
    {
        auto* dlg = Create<TdlgResOpenSound>(frame);
        ModalScript script;
        script.Form("TdlgResOpenSound", Match::Any(), [&](TForm&, Driver& drv) {
            drv.Click(dlg->rbAllResources);
            drv.SelectItem(ItemNamed(dlg->lvResources, "kr_tone440"));
            drv.ProcessMessages();
            drv.Screenshot(dlg, "sound chooser");
            drv.Click(dlg->bCancel);
        });
        dlg->ShowModal();
        dlg->Free();
    }
    {
        auto* dlg = Create<TdlgResourceSelection>(frame);
        dlg->ShowObjectType(2044, false);
        // The button is pressed here so that the toolbar agrees with the placeable type, 2044,
        // passed to ShowObjectType.
        dlg->tbPlaceables->SetDown(true);
        ModalScript script;
        script.Form("TdlgResourceSelection", Match::Any(), [&](TForm&, Driver& drv) {
            drv.ProcessMessages();
            drv.Screenshot(dlg, "resource selection");
            drv.Click(dlg->bCancel);
        });
        dlg->ShowModal();
        dlg->Free();
    }
    {
        auto* dlg = Create<TdlgResTypeSelector>(frame);
        // The types go in before SelectType, which then picks 2042, the middle one of the three.
        for (uint16_t type : {2027, 2042, 2044}) dlg->AddType(type);
        dlg->SelectType(2042);
        ModalScript script;
        script.Form("TdlgResTypeSelector", Match::Any(), [&](TForm&, Driver& drv) {
            drv.ProcessMessages();
            drv.Screenshot(dlg, "resource type selector");
            drv.Click(dlg->bCancel);
        });
        dlg->ShowModal();
        dlg->Free();
    }
}

}  // namespace
