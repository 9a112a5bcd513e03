// The enabling groups, the modified mark and caption, the status modes, the
// selection mode, activation shortcuts, help and hints.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "boxprinter.h"
#include "framefixture.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/menutext.h"
#include "plat/ui/menus.h"
#include "services/helpwindow.h"
#include "services/tlkstrings.h"

namespace {

using namespace plat::ui;
using krtest::FrameTest;
using plat::testkit::Match;

// Turns a string table reference into a UString, so that expected captions and box texts are
// looked up at run time and no wording is written into the tests. A null text becomes an empty
// string before the conversion.
UString TlkText(uint32_t strRef) {
    const CExoString text = GetTlkString(strRef);
    return plat::rtl::ToUString(text.Text() ? text.Text() : "");
}

// Each test calls StartFrame before it touches the frame, because the helper here and the checks
// all read the frame's own actions and controls.
class CommandsTest : public FrameTest {
protected:
    // Every action gets a handler, so that the groups' own effect shows.
    void GiveEveryActionAHandler() {
        // The cast drops list entries that are not a TAction, and the OnExecute test leaves real
        // handlers in place. Only actions without one get the empty lambda, so nothing the frame
        // installed is replaced.
        for (int i = 0; i < frame->alFrame->ActionCount(); ++i)
            if (auto* a = dynamic_cast<TAction*>(frame->alFrame->Actions(i)); a && !a->OnExecute)
                a->SetOnExecute([](plat::rtl::TObject*) {});
    }
};

TEST_F(CommandsTest, EnablingGroupsSwitchTheirCommands) {
    StartFrame();
    // Must run before the steps: an action without a handler reads as disabled even after it is
    // asked to be enabled, so the "on" lists would fail for a reason that has nothing to do with
    // the groups.
    GiveEveryActionAHandler();
    TfrmFrame& f = *frame;
    // One step: run changes the frame, then the four lists say what must be on or off afterwards.
    // An action or control in none of a step's lists is simply not checked there.
    struct Case {
        const char* step;
        std::function<void()> run;
        std::vector<TAction*> on, off;
        std::vector<TControl*> onControls, offControls;
    };
    // actSave is left out because it does not follow the group alone: the first step expects it
    // off with an unmodified module, the second on after SetModified(1).
    const std::vector<TAction*> moduleActions = {f.actClose, f.actSaveAs, f.actSaveToSavegame, f.actFileExport,
                                                 f.actFileImport, f.actEditorConversation, f.actEditorFaction,
                                                 f.actEditorScript, f.actJournalEdit, f.actVerifyModule,
                                                 f.actWizardArea, f.actWizardScript};
    std::vector<TAction*> disabled = moduleActions;
    // Switching the module actions off reaches further than the list above: Save, Copy, Cut, the
    // wizards and the preview and palette actions must be off as well.
    for (TAction* a : {f.actSave, f.actCopy, f.actCut, f.actWizardCreature, f.actWizardWaypoint, f.actWizardPlot,
                       f.actPreviewAmbientSound, f.actShowPreviewWindow, f.actShowPanePalette})
        disabled.push_back(a);
    std::vector<TAction*> moduleOn = moduleActions;
    // The steps share one frame and run in this order, so each starts from what the one before
    // left. The second step turns actSave on, which makes its place in the "off" list of the third
    // a real change. Moving or inserting a step can alter what a later one proves.
    const Case cases[] = {
        {"module actions, unmodified", [&] { f.EnableModuleActions(); }, moduleOn, {f.actSave}, {}, {}},
        {"module actions, modified", [&] { f.SetModified(1); f.EnableModuleActions(); }, {f.actSave}, {}, {}, {}},
        {"module actions off", [&] { f.DisableModuleActions(); }, {}, disabled, {},
         {f.sbModeTerrain, f.sbModeObject, f.sbDrawCreatures, f.sbDrawStartLocation, f.tbDrawAll, f.tbDrawNone,
          f.sbRecenter}},
        {"filters on", [&] { f.EnableObjectFilters(true); }, {}, {},
         {f.sbDrawCreatures, f.sbDrawDoors, f.sbDrawStartLocation, f.sbDrawSeparator, f.tbDrawAll, f.tbDrawNone}, {}},
        {"filters off", [&] { f.EnableObjectFilters(false); }, {}, {}, {}, {f.sbDrawWaypoints, f.tbDrawNone}},
        {"preview on", [&] { f.EnablePreviewActions(true); },
         {f.actPreviewAmbientSound, f.actPreviewAmbientMusic, f.actPreviewPlacedSounds, f.actShowPreviewWindow}, {},
         {f.tbAmbientSound, f.tbPreview}, {}},
        {"preview off", [&] { f.EnablePreviewActions(false); }, {}, {f.actPreviewPlacedSounds}, {}, {f.tbPreview}},
        {"select mode on", [&] { f.EnableSelectMode(true); }, {}, {}, {f.sbModeTerrain, f.sbModeObject}, {}},
        {"select mode off", [&] { f.EnableSelectMode(false); }, {}, {}, {}, {f.sbModeTerrain, f.sbModeObject}},
        {"blueprint wizards on", [&] { f.EnableBlueprintWizards(true); },
         {f.actWizardCreature, f.actWizardDoor, f.actWizardStore, f.actWizardWaypoint, f.actWizardPlot}, {}, {}, {}},
        {"blueprint wizards off", [&] { f.EnableBlueprintWizards(false); }, {}, {f.actWizardItem, f.actWizardPlot},
         {}, {}},
    };
    for (const Case& c : cases) {
        // Adds the step's name to a failure, since the expectations below print only the name of
        // the action or control.
        SCOPED_TRACE(c.step);
        c.run();
        for (TAction* a : c.on) EXPECT_TRUE(a->Enabled()) << a->Name();
        for (TAction* a : c.off) EXPECT_FALSE(a->Enabled()) << a->Name();
        for (TControl* control : c.onControls) EXPECT_TRUE(control->Enabled()) << control->Name();
        for (TControl* control : c.offControls) EXPECT_FALSE(control->Enabled()) << control->Name();
    }
    // Relies on the state the loop leaves: the last step to touch the filters switched them off,
    // and their menu follows.
    EXPECT_TRUE(f.miObjectFilters->Enabled() == false);
    // The wizards' group changes visibility too, not just enabling. It is switched on first so
    // that the hidden state checked afterwards is a change and not a leftover from the loop.
    f.EnableBlueprintWizards(true);
    EXPECT_TRUE(f.miCreatureWizard->Visible());
    EXPECT_TRUE(f.miWaypointWizard->Visible());
    f.EnableBlueprintWizards(false);
    EXPECT_FALSE(f.miStoreWizard->Visible());
    EXPECT_FALSE(f.actWizardStore->Visible());
}

TEST_F(CommandsTest, ActionsWithoutHandlerStayDisabled) {
    StartFrame();
    // With all three groups switched on, a wizard item that is still disabled below points to a
    // missing handler and not to its group.
    frame->EnableModuleActions();
    frame->EnableBlueprintWizards(true);
    frame->EnablePreviewActions(true);
    for (TAction* a : {frame->actWindowSpeed, frame->actComputeStaticLighting}) {
        // The request is accepted but Enabled() still answers false, because the state read back
        // also depends on a handler being there.
        a->SetEnabled(true);
        EXPECT_FALSE(a->Enabled()) << a->Name();
    }
    // Every blueprint wizard has its handler: its menu item follows the wizards' group.
    for (TMenuItem* item : {frame->miEncounterWizard, frame->miDoorWizard, frame->miSoundWizard,
                            frame->miTriggerWizard, frame->miWaypointWizard, frame->miPlaceableWizard,
                            frame->miStoreWizard})
        EXPECT_TRUE(item->Enabled()) << item->Name();
    // Taking the handler away turns the action and its clients off; installing it brings the
    // requested state back.
    EXPECT_TRUE(frame->miFileExport->Enabled());
    // Nobody calls SetEnabled(false) here: removing the handler alone must turn off the action and
    // the menu item linked to it.
    frame->actFileExport->SetOnExecute(nullptr);
    EXPECT_FALSE(frame->actFileExport->Enabled());
    EXPECT_FALSE(frame->miFileExport->Enabled());
    // Puts the frame's own method back. No SetEnabled(true) follows, so the item can only come
    // back on if the state requested by EnableModuleActions was kept in the meantime.
    frame->actFileExport->SetOnExecute([this](plat::rtl::TObject* s) { frame->actFileExportExecute(s); });
    EXPECT_TRUE(frame->miFileExport->Enabled());
}

TEST_F(CommandsTest, ModifiedMarkAndCaption) {
    StartFrame();
    const UString program = ProgramCaption;
    frame->SetModified(1);
    // Repeating the call must not add a second star to the caption.
    frame->SetModified(1);
    EXPECT_EQ(frame->Caption(), program + u"*");
    // Only the part after the last backslash reaches the caption: this path shows as " -
    // kr_sample.mod". The SetModified call that follows is what refreshes the caption.
    frame->ModuleFileName = "Z:\\modules\\kr_sample.mod";
    frame->SetModified(0);
    EXPECT_EQ(frame->Caption(), program + u" - kr_sample.mod");
    EXPECT_EQ(frame->Modified, 0);
    frame->SetModified(1);
    EXPECT_EQ(frame->Caption(), program + u" - kr_sample.mod*");
    // An empty name leaves the bare program caption, without the star, even though the module was
    // marked modified just before.
    frame->UpdateCaption("");
    EXPECT_EQ(frame->Caption(), program);
}

TEST_F(CommandsTest, StatusModesAndSelectionMode) {
    StartFrame();
    frame->SetStatusMode(2);
    EXPECT_EQ(frame->sbFrame->Panels(1)->Text(), TlkText(52978));
    frame->SetStatusMode(7);
    EXPECT_EQ(frame->sbFrame->Panels(1)->Text(), u"");
    // The handler is called directly with the button as sender, so the button's Down state, the
    // checked action and the status text must all be set by the handler and not by a click.
    frame->sbModeChange(frame->sbModeObject);
    EXPECT_TRUE(frame->sbModeObject->Down());
    EXPECT_FALSE(frame->sbModeTerrain->Down());
    EXPECT_TRUE(frame->actSelectObjects->Checked());
    EXPECT_FALSE(frame->actSelectTerrain->Checked());
    EXPECT_EQ(frame->sbFrame->Panels(1)->Text(), TlkText(52977));
    frame->sbModeChange(frame->sbModeTerrain);
    EXPECT_TRUE(frame->actSelectTerrain->Checked());
}

TEST_F(CommandsTest, ClipboardShortcutsOnlyWhileActive) {
    StartFrame();
    // Both handlers are called directly, so the test does not depend on the display really moving
    // the focus. A shortcut of 0 means none is set.
    frame->FormDeactivate(frame);
    for (TAction* a : {frame->actCut, frame->actCopy, frame->actPaste}) EXPECT_EQ(a->ShortCut(), 0) << a->Name();
    frame->FormActivate(frame);
    EXPECT_EQ(frame->actCopy->ShortCut(), ShortCut('C', ssCtrl));
    EXPECT_EQ(frame->actCut->ShortCut(), ShortCut('X', ssCtrl));
    EXPECT_EQ(frame->actPaste->ShortCut(), ShortCut('V', ssCtrl));
}

TEST_F(CommandsTest, DesignShortcutsAreSet) {
    StartFrame();
    struct Case {
        TAction* action;
        TShortCut shortCut;
    };
    // A modifier of 0 means the key alone. The conversation editor's Ctrl+Alt+V has to stay
    // distinct from the Ctrl+V of Paste.
    const Case cases[] = {{frame->actNew, ShortCut('N', ssCtrl)},
                          {frame->actOpen, ShortCut('O', ssCtrl)},
                          {frame->actSave, ShortCut('S', ssCtrl)},
                          {frame->actEditorConversation, ShortCut('V', ssCtrl | ssAlt)},
                          {frame->actJournalEdit, ShortCut('J', ssCtrl | ssAlt)},
                          {frame->actWizardModule, ShortCut('M', ssCtrl | ssAlt)},
                          {frame->actWizardPlot, ShortCut('P', ssCtrl | ssAlt)},
                          {frame->actViewFullScreen, ShortCut(122, 0)},
                          {frame->actSelectToggle, ShortCut(VK_F10, 0)}};
    for (const Case& c : cases) EXPECT_EQ(c.action->ShortCut(), c.shortCut) << c.action->Name();
    // These four are read from the menu items, not from actions.
    EXPECT_EQ(frame->miUndo->ShortCut(), ShortCut('Z', ssCtrl));
    EXPECT_EQ(frame->miRedo->ShortCut(), ShortCut('Z', ssCtrl | ssShift));
    EXPECT_EQ(frame->miFileExit->ShortCut(), ShortCut('X', ssAlt));
    EXPECT_EQ(frame->miTestModule->ShortCut(), ShortCut(120, 0));
}

TEST_F(CommandsTest, ContextHelpOpensTheHelpWindowAndHintsGoToTheStatusBar) {
    StartFrame();
    bool callHelp = true;
    EXPECT_TRUE(Application->OnHelp(1, 7809, callHelp));
    EXPECT_FALSE(callHelp);
    ASSERT_NE(frmHelp, nullptr);
    EXPECT_TRUE(frmHelp->Visible());
    EXPECT_EQ(frmHelp->GetHelpStrRef(), 7809);
    frmHelp->Hide();
    TfrmHelp* help = frmHelp;
    callHelp = true;
    // The second command is also reported as handled, but the window keeps reference 7809: the
    // 7808 passed here is not taken over.
    EXPECT_TRUE(Application->OnHelp(2, 7808, callHelp));
    EXPECT_EQ(frmHelp->GetHelpStrRef(), 7809);
    help->Free();
    // The hint holds a short and a long form split by a bar, and the status bar gets the part
    // after it.
    Application->SetHint(u"short|the long hint");
    EXPECT_EQ(frame->sbFrame->Panels(0)->Text(), u"the long hint");
}

TEST_F(CommandsTest, GotoStartLocationWithoutModuleSaysSo) {
    StartFrame();
    frame->Show();
    plat::testkit::ModalScript script;
    // Queued before the action runs, because the box is answered while Execute is still on the
    // stack.
    script.Box(Match::Exact(TlkText(68792)), Match::Exact(TlkText(63838)), IDOK, MB_OK | MB_ICONERROR);
    // Without a module the tool button is off; the action answers all the same.
    EXPECT_FALSE(frame->sbFindStart->Enabled());
    EXPECT_TRUE(frame->actFindStart->Execute());
}

TEST_F(CommandsTest, InstanceFileLinkMarksTheModule) {
    StartFrame();
    EXPECT_EQ(g_pInstanceFrame, frame);
    EXPECT_EQ(CurrentInstanceViewer(), nullptr);
    // With no area viewer open these three calls have nothing to act on and must leave the module
    // unmarked. Only MarkModuleModified below works without a viewer.
    g_pInstanceFrame->InstanceNodeAdd(CResRef("kr_area01"), 1, "tag", "caption", 0);
    g_pInstanceFrame->InstanceNodeRemove(1, 0);
    g_pInstanceFrame->MarkCurrentAreaModified();
    EXPECT_EQ(frame->Modified, 0);
    g_pInstanceFrame->MarkModuleModified();
    EXPECT_EQ(frame->Modified, 1);
    EXPECT_EQ(frame->Caption().back(), u'*');
    // Closing the frame must clear the global link, or it would point at a frame that is gone.
    // Nothing may use the frame after this.
    CloseFrame();
    EXPECT_EQ(g_pInstanceFrame, nullptr);
}

TEST_F(CommandsTest, AreaQuestionsReturnTheAnswer) {
    StartFrame();
    plat::testkit::ModalScript script;
    // The boxes are queued in the order of the calls below: the first answers AskSaveArea, the
    // other two the two AskOpenStartArea calls.
    script.Box(Match::Exact(TlkText(67396)), Match::Exact(TlkText(63391)), IDCANCEL, MB_YESNOCANCEL | MB_ICONWARNING);
    script.Box(Match::Exact(TlkText(67397)), Match::Exact(TlkText(63391)), IDYES, MB_YESNO | MB_ICONWARNING);
    script.Box(Match::Exact(TlkText(67397)), Match::Any(), IDNO);
    // AskSaveArea hands back the button's id itself, as it has three answers; AskOpenStartArea
    // reduces Yes and No to true and false.
    EXPECT_EQ(frame->AskSaveArea(), IDCANCEL);
    EXPECT_TRUE(frame->AskOpenStartArea());
    EXPECT_FALSE(frame->AskOpenStartArea());
}

TEST_F(CommandsTest, StatusPanelZeroTakesTheRestOfTheBar) {
    StartFrame();
    frame->Show();
    frame->SetClientWidth(1000);
    driver.ProcessMessages();
    // Called after the new width has been processed, so that the panel is computed from the bar's
    // final width. With a bar of 1000 and a second panel of 200, the first must be 800.
    frame->sbFrameResize(frame->sbFrame);
    EXPECT_EQ(frame->sbFrame->Panels(0)->Width(), frame->sbFrame->Width() - frame->sbFrame->Panels(1)->Width());
}

// Every menu item of a command with a shortcut shows the shortcut as its right-hand text, as
// the menus a person opens show them.
TEST_F(CommandsTest, EveryCommandsShortcutIsShownInItsMenuItem) {
    StartFrame();
    // Read without access keys: the menu gives an item without a mark a key of its own.
    std::set<UString> shown;
    for (const UString& text : plat::testkit::ShownMenuTexts(frame)) shown.insert(StripHotkey(text));
    int withShortcut = 0;
    // A std::function and not auto, because the lambda calls itself through the captured name.
    std::function<void(TMenuItem*)> check = [&](TMenuItem* item) {
        for (int i = 0; i < item->Count(); ++i) {
            TMenuItem* child = item->Items(i);
            // Goes into the submenu before the shortcut test, so that items below a parent without
            // a shortcut are still reached.
            check(child);
            if (child->ShortCut() == 0) continue;
            ++withShortcut;
            // The expected text is the caption, a tab and the shortcut, such as "\tCtrl+S" after
            // the caption of Save. Access key marks are stripped here as in the set, or the two
            // would not match.
            const UString expected = StripHotkey(child->Caption()) + u"\t" + ShortCutToText(child->ShortCut());
            EXPECT_TRUE(shown.count(expected)) << plat::rtl::ToUtf8(child->Caption()) << " shows no "
                                               << plat::rtl::ToUtf8(ShortCutToText(child->ShortCut()));
        }
    };
    check(frame->mmFrame->Items());
    // Keeps the test from passing with nothing compared, as it would if the walk found no
    // shortcuts.
    EXPECT_GE(withShortcut, 8);  // New, Open, Save, Undo, Redo, Cut, Copy, Paste at least
    struct Case {
        TAction* action;
        const char16_t* text;
    };
    // The walk builds its expected text with ShortCutToText itself, so an error there could go
    // unseen; these two pin its result to fixed strings.
    for (const Case& c : {Case{frame->actSave, u"Ctrl+S"}, Case{frame->actOpen, u"Ctrl+O"}})
        EXPECT_EQ(ShortCutToText(c.action->ShortCut()), c.text);
}

}  // namespace
