// Areas opened in the running main window on the sample module: the single viewer and the
// editor tabs, the save question, a failed open, the hak warnings, the undo history following
// the current viewer, the view switches, the idle handler, Go To from the contents pane and
// the find window, Goto Start Location, and closing or saving with changed areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "boxprinter.h"
#include "build/hakpak.h"
#include "frame/dlgfindinstance.h"
#include "module/area.h"
#include "module/areatile.h"
#include "module/module.h"
#include "module/undomanager.h"
#include "modulefixture.h"
#include "objects/creatureinstance.h"
#include "objects/gitfile.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/displaygrab.h"
#include "plat/testkit/fakes.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/messages.h"
#include "services/krtdlgwarn.h"
#include "services/krtoptions.h"
#include "services/toolsetglobals.h"
#include "support/archivewriter.h"
#include "veyra/render/frameclock.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/scene.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Gives an empty string for no viewer, no area or a null text, so a test can compare the result
// after a failed open without checking pointers first. The copied name sits in a local so that it
// outlives the pointer read from it.
std::string AreaOf(TfrmViewerArea* viewer) {
    if (viewer == nullptr || viewer->GetArea() == nullptr) return "";
    const CExoString text = viewer->GetArea()->ResRef.CopyToString();
    return text.Text() ? text.Text() : "";
}

class AreaHostingTest : public krtest::ModuleFrameTest {
protected:
    void Open(bool tabs, bool shown = true) {
        StartFrame();
        // Set before any area opens, so the first SelectArea of a test already goes to the mode
        // the test wants, single viewer or tabs.
        frame->TabsEnabled = tabs;
        if (shown) {
            frame->Show();
            driver.ProcessMessages();
        }
        OpenSampleModule(UserModule("kr_sample.mod"));
    }
    void TearDown() override {
        // Nothing changed is left to ask about at shutdown.
        if (frame != nullptr) {
            for (TfrmViewerArea* viewer : frame->OpenViewers()) viewer->AreaModified = false;
            frame->Modified = 0;
        }
        krtest::ModuleFrameTest::TearDown();
    }
    // The work directory is converted to a host path, which std::filesystem and the file streams
    // need. The frame's module is dereferenced unchecked, so call this only while a module is
    // open.
    std::string WorkHost(const std::string& file) const {
        return plat::sys::ToHost(std::string(frame->Module->WorkDirectory.Text())) + "/" + file;
    }
    // Compares the result of SelectArea with what the test expects: false stands for an open that
    // was cancelled or failed. It uses EXPECT, so the test goes on after a mismatch and shows what
    // state the frame was left in.
    void Select(const char* area, bool expected = true) {
        EXPECT_EQ(frame->SelectArea(CExoString(area)), expected) << area;
    }
    // Null means either that there is no undo manager or that it is bound to no area; the tests
    // treat both as "Undo has nothing to work on".
    TArea* UndoArea() const { return g_pUndoManager != nullptr ? g_pUndoManager->GetData() : nullptr; }
    // Changes the current area as an edit of the designer does.
    void Change() { frame->AreaViewer->SetModified(true); }
    static Match SaveAreaText() { return Match::Exact(Tlk(67396)); }
};

// Walks one viewer through the three answers to the save question. Cancel keeps the area, No drops
// the change and moves on, and Yes writes the file first. After each answer the area shown tells
// which branch was taken.
TEST_F(AreaHostingTest, TheSingleViewerAsksBeforeAnotherAreaReplacesIt) {
    Open(false);
    Select("kr_clearing");
    TfrmViewerArea* clearing = frame->AreaViewer;
    ASSERT_NE(clearing, nullptr);
    EXPECT_EQ(clearing->Parent(), frame->pArea);
    EXPECT_EQ(AreaOf(clearing), "kr_clearing");
    EXPECT_EQ(UndoArea(), clearing->GetArea());
    EXPECT_TRUE(frame->sbModeObject->Enabled());
    EXPECT_TRUE(frame->sbRecenter->Enabled());
    EXPECT_EQ(frame->fraInventory->CurrentAreaNode, frame->fraInventory->FindAreaNode(CResRef("kr_clearing")));

    // The same name in other letter case must be recognised as the open area. Comparing the viewer
    // pointers shows that it was not closed and built anew.
    Select("KR_Clearing");
    EXPECT_EQ(frame->AreaViewer, clearing) << "the same area opens nothing";

    Change();
    {
        ModalScript script;
        script.Box(SaveAreaText(), Match::Exact(Tlk(63391)), IDCANCEL);
        Select("kr_ridge", false);
        script.VerifyAllUsed();
    }
    EXPECT_EQ(frame->AreaViewer, clearing);
    {
        ModalScript script;
        // No second Change() is needed here: Cancel left the clearing open with its change, so the
        // next attempt to leave it brings the same question again.
        script.Box(SaveAreaText(), Match::Any(), IDNO);
        Select("kr_ridge");
        script.VerifyAllUsed();
    }
    EXPECT_EQ(AreaOf(frame->AreaViewer), "kr_ridge");
    EXPECT_EQ(UndoArea(), frame->AreaViewer->GetArea());
    EXPECT_EQ(frame->pArea->ControlCount(), 1) << "the replaced viewer is gone";

    // Yes writes the changed area into the work folder before the next one opens.
    Change();
    // The file is removed first so that its presence afterwards can only come from the save.
    // Otherwise the copy already in the work folder would satisfy the check.
    std::filesystem::remove(WorkHost("kr_ridge.are"));
    {
        ModalScript script;
        script.Box(SaveAreaText(), Match::Any(), IDYES);
        Select("kr_hollow");
        script.VerifyAllUsed();
    }
    EXPECT_TRUE(std::filesystem::exists(WorkHost("kr_ridge.are")));
    EXPECT_EQ(AreaOf(frame->AreaViewer), "kr_hollow");
}

TEST_F(AreaHostingTest, TabsReuseTheirViewerAndKeepUndoOnTheCurrentArea) {
    Open(true);
    Select("kr_clearing");
    TfrmViewerArea* clearing = frame->AreaViewer;
    Select("kr_ridge");
    TfrmViewerArea* ridge = frame->AreaViewer;
    ASSERT_NE(frame->EditorTabs, nullptr);
    // An ASSERT, because the lines below index pages 0 and 1. The tabs stand in the order the
    // areas were opened: kr_clearing at 0, kr_ridge at 1.
    ASSERT_EQ(frame->EditorTabs->PageCount(), 2);
    EXPECT_NE(clearing, ridge);
    EXPECT_EQ(frame->GetTabViewer(frame->EditorTabs->Pages(0)), clearing);
    // The lookup by name gives a page index and ignores letter case, while the lookup by resource
    // name on the next line gives the viewer itself.
    EXPECT_EQ(frame->FindEditorTab(CExoString("KR_RIDGE")), 1);
    EXPECT_EQ(frame->FindViewerByResRef(CResRef("kr_clearing")), clearing);
    EXPECT_EQ(UndoArea(), ridge->GetArea());

    // Reuse: the open tab becomes active, and Undo follows it.
    Select("kr_clearing");
    EXPECT_EQ(frame->EditorTabs->PageCount(), 2);
    EXPECT_EQ(frame->EditorTabs->ActivePageIndex(), 0);
    EXPECT_EQ(frame->AreaViewer, clearing);
    EXPECT_EQ(UndoArea(), clearing->GetArea());
    EXPECT_EQ(frame->fraInventory->CurrentAreaNode, frame->fraInventory->FindAreaNode(CResRef("kr_clearing")));

    // A tab change by the designer.
    driver.SelectTab(frame->EditorTabs, frame->EditorTabs->Pages(1));
    EXPECT_EQ(frame->AreaViewer, ridge);
    EXPECT_EQ(UndoArea(), ridge->GetArea());

    // Captions carry the unsaved mark.
    Change();
    EXPECT_EQ(frame->EditorTabs->Pages(1)->Caption(), u"kr_ridge*");
    EXPECT_EQ(frame->EditorTabs->Pages(0)->Caption(), u"kr_clearing");
    // The flag is set directly here, so the captions are refreshed by an explicit call. The change
    // made through SetModified a few lines above brought the star without one.
    ridge->AreaModified = false;
    frame->UpdateTabCaptions();
    EXPECT_EQ(frame->EditorTabs->Pages(1)->Caption(), u"kr_ridge");

    // Closing the current tab binds Undo to the one left; closing the last turns the area
    // commands off.
    frame->CloseEditorTab(frame->EditorTabs->Pages(1));
    // Page 1 is closed first, so index 0 still means the clearing for the second close. Neither
    // tab holds a change by now, so no save question has to be answered on the way down from two
    // tabs to none.
    EXPECT_EQ(frame->AreaViewer, clearing);
    EXPECT_EQ(UndoArea(), clearing->GetArea());
    frame->CloseEditorTab(frame->EditorTabs->Pages(0));
    EXPECT_EQ(frame->AreaViewer, nullptr);
    EXPECT_EQ(UndoArea(), nullptr);
    EXPECT_FALSE(frame->sbModeObject->Enabled());
    EXPECT_FALSE(frame->sbDrawCreatures->Enabled());
    EXPECT_FALSE(frame->actShowPreviewWindow->Enabled());
    EXPECT_FALSE(frame->sbRecenter->Enabled());
    EXPECT_FALSE(frame->actShowPaneVisualCameraControls->Enabled());
    EXPECT_FALSE(frame->fraPalettes->Visible());
}

TEST_F(AreaHostingTest, AChangedTabRefusingToCloseStays) {
    // The counterpart of the close without questions: one changed tab and Cancel as the answer.
    // The page, the viewer and the enabled mode button must all survive, which shows that the
    // close stopped before it took anything apart.
    Open(true);
    Select("kr_clearing");
    Change();
    ModalScript script;
    script.Box(SaveAreaText(), Match::Any(), IDCANCEL);
    frame->CloseEditorTab(frame->EditorTabs->Pages(0));
    script.VerifyAllUsed();
    EXPECT_EQ(frame->EditorTabs->PageCount(), 1);
    EXPECT_NE(frame->AreaViewer, nullptr);
    EXPECT_TRUE(frame->sbModeObject->Enabled());
}

TEST_F(AreaHostingTest, TheTabMenuClosesTheTabClickedAndOpensOnNoOtherPlace) {
    Open(true);
    Select("kr_clearing");
    Select("kr_ridge");
    driver.ProcessMessages();
    {
        ModalScript script;  // below the tab bar no menu may open
        // The point lies ten pixels above the bottom of the tab control, in the page and not on
        // the row of tabs. An empty log shows that no menu was opened.
        driver.ContextMenu(frame->EditorTabs, 40, frame->EditorTabs->Height() - 10);
        EXPECT_EQ(script.Log().size(), 0u);
    }
    // The first tab: the menu's Close closes that tab, not the active one.
    ModalScript script;
    script.Popup("pmEditorTab", "miEditorTabClose");
    // The point (12, 10) falls on the first tab while kr_ridge, opened last, is the active one. If
    // the menu closed the active tab, kr_clearing would remain and the last check would fail.
    driver.ContextMenu(frame->EditorTabs, 12, 10);
    script.VerifyAllUsed();
    ASSERT_EQ(frame->EditorTabs->PageCount(), 1);
    EXPECT_EQ(AreaOf(frame->AreaViewer), "kr_ridge");
}

// Two ways to fail: kr_missing has no files at all, while kr_broken has an unreadable .are beside
// a good .git copied from kr_ridge, so its failure can only come from the .are. Each attempt still
// leaves a tab: one after the first, two after the second, and the good area then makes three.
TEST_F(AreaHostingTest, AnAreaThatCannotOpenKeepsItsViewerAndTab) {
    Open(true);
    {
        std::ofstream broken(WorkHost("kr_broken.are"), std::ios::binary);
        broken << "not an area";
    }
    std::filesystem::copy_file(WorkHost("kr_ridge.git"), WorkHost("kr_broken.git"));
    for (const char* area : {"kr_missing", "kr_broken"}) {
        {
            // The error names the file.
            ModalScript script;
            script.Box(Match::Exact(u"Could not open the file " + plat::rtl::ToUString(area) + u".are."),
                       Match::Exact(Tlk(63838)), IDOK, MB_OK | MB_ICONERROR);
            // SelectArea reports the failure, yet the frame keeps a current viewer and a tab with
            // the area's name. Code that runs after a failed select must not take a viewer that is
            // there as proof that an area was loaded.
            Select(area, false);
        }
        ASSERT_NE(frame->AreaViewer, nullptr) << area;
        EXPECT_EQ(frame->EditorTabs->ActivePage()->Caption(), plat::rtl::ToUString(area));
    }
    EXPECT_EQ(frame->EditorTabs->PageCount(), 2);
    Select("kr_clearing");
    EXPECT_EQ(frame->EditorTabs->PageCount(), 3);
}

TEST_F(AreaHostingTest, OnlyTheFirstHakResourceOfAnAreaIsWarnedAbout) {
    Open(false);
    krtest::ErfContents contents;
    contents.signature = "HAK ";
    // Both entries carry the area's name and differ only in their type number, so two warnings
    // would be possible. The test wants exactly one, and its text must mention git.
    contents.entries.push_back({"kr_ridge", 2023, krtest::BytesOf("data")});
    contents.entries.push_back({"kr_ridge", 2046, krtest::BytesOf("data")});
    const std::string hak = user + "/hak/kr_ridgeparts.hak";
    ASSERT_TRUE(krtest::WriteHostFile(hak, krtest::WriteEncapsulatedFile(contents)));
    ASSERT_NE(ToolsetGlobals.HakPaks, nullptr);
    // The hak is registered and the option switched on before the area is selected, as the warning
    // is expected during that open.
    ToolsetGlobals.HakPaks->AddHak(Win(hak), nullptr);
    KRTOptions->ResourceInHak = 1;
    // Declared before the script because the script's handler writes to it by reference; this way
    // the vector outlives the handler.
    std::vector<UString> warnings;
    ModalScript script;
    script.Form("TdlgWarning", Match::Any(), [&](TForm& form, plat::testkit::Driver& d) {
        auto& dialog = static_cast<TdlgWarning&>(form);
        // The caption is copied before OK is clicked, while the dialog is sure to exist.
        warnings.push_back(dialog.lWarning->Caption());
        d.Click(dialog.bOk);
    });
    Select("kr_ridge");
    script.VerifyAllUsed();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(u"git"), UString::npos) << plat::rtl::ToUtf8(warnings[0]);
}

// For every object kind, three things must agree: the toolbar button, the menu item and the
// viewer's visibility bit. The table ties the three together, so a new kind needs a row here and a
// place in the mask used at the end.
TEST_F(AreaHostingTest, FilterButtonsApplyToTheViewerAndPopUpWithoutOne) {
    Open(false);
    struct Case {
        TToolButton* button;
        TMenuItem* item;
        int32_t bit;
    };
    const Case cases[] = {
        {frame->sbDrawCreatures, frame->miFilterCreatures, 2},   {frame->sbDrawDoors, frame->miFilterDoors, 4},
        {frame->sbDrawEncounters, frame->miFilterEncounters, 8}, {frame->sbDrawItems, frame->miFilterItems, 16},
        {frame->sbDrawPlaceables, frame->miFilterPlaceables, 32}, {frame->sbDrawSounds, frame->miFilterSounds, 64},
        {frame->sbDrawStores, frame->miFilterStores, 128},       {frame->sbDrawTriggers, frame->miFilterTriggers, 256},
        {frame->sbDrawWaypoints, frame->miFilterWaypoints, 512},
        {frame->sbDrawStartLocation, frame->miFilterStartLocation, 1024},
    };
    // Without a viewer a pressed button pops back up.
    frame->sbDrawCreatures->SetDown(true);
    // SetDown only puts the button in its pressed state, so the change handler is called by hand
    // to play the rest of a click.
    frame->sbDrawModeChange(frame->sbDrawCreatures);
    EXPECT_FALSE(frame->sbDrawCreatures->Down());

    // The buttons' states go to a new viewer.
    Select("kr_clearing");
    TfrmViewerArea* viewer = frame->AreaViewer;
    // The new viewer takes over what the buttons show: creatures are hidden because their button
    // has just popped up, and doors are visible because theirs was not touched.
    EXPECT_FALSE(viewer->IsKindVisible(TfrmViewerArea::kShowCreatures));
    EXPECT_TRUE(viewer->IsKindVisible(TfrmViewerArea::kShowDoors));
    // All kinds are switched on first, so each round of the loop starts from "shown", goes off by
    // the button and comes back by the menu item. The next kind is not affected by the one before.
    frame->SetAllObjectFilters(true);
    for (const Case& c : cases) {
        EXPECT_TRUE(viewer->IsKindVisible(c.bit)) << c.bit;
        driver.Click(c.button);
        EXPECT_FALSE(c.button->Down()) << c.bit;
        EXPECT_FALSE(viewer->IsKindVisible(c.bit)) << c.bit;
        // The parent menu's click handler is run before the check mark is read, as opening the
        // menu would do, so that the mark can follow the button.
        frame->miObjectFiltersClick(frame->miObjectFilters);
        EXPECT_FALSE(c.item->Checked()) << c.bit;
        driver.Choose(c.item);
        EXPECT_TRUE(c.button->Down()) << c.bit;
        EXPECT_TRUE(viewer->IsKindVisible(c.bit)) << c.bit;
    }
    driver.Click(frame->tbDrawNone);
    // The mask is the sum of the ten bits in the table: 2 + 4 + 8 and so on up to 1024 gives 2046,
    // which is 0x7FE. Bit 1 is left out, so the test says nothing about it.
    EXPECT_EQ(viewer->VisibilityBits & 0x7FE, 0);
    driver.Choose(frame->miFilterAll);
    EXPECT_EQ(viewer->VisibilityBits & 0x7FE, 0x7FE);
}

TEST_F(AreaHostingTest, FullScreenHidesThePanesAndBringsBackWhatWasShown) {
    struct Case {
        bool withViewer;
        bool paletteVisible;
    };
    Open(false, true);
    // The order of the cases matters. The first runs with no viewer, the second opens one, and the
    // third reuses it, because an open viewer is not closed between rounds.
    for (const Case& c : {Case{false, true}, Case{true, true}, Case{true, false}}) {
        if (c.withViewer && frame->AreaViewer == nullptr) Select("kr_clearing");
        frame->PaletteVisible = c.paletteVisible;
        // The palette is put in the state the frame must bring back, shown only with a viewer and
        // the palette setting on. That gives hidden, shown and hidden for the three cases.
        frame->fraPalettes->SetVisible(c.withViewer && c.paletteVisible);
        frame->mMessages->SetVisible(false);
        frame->actViewFullScreenExecute(frame->actViewFullScreen);
        EXPECT_TRUE(frame->actViewFullScreen->Checked());
        for (TControl* pane : std::initializer_list<TControl*>{frame->fraInventory, frame->fraPalettes, frame->ctlbFrame,
                                                               frame->pBottom, frame->mMessages})
            EXPECT_FALSE(pane->Visible()) << pane->Name();
        // The same action is executed a second time to leave full screen. What was visible
        // returns, but the message log was hidden beforehand and must not appear just because full
        // screen ended.
        frame->actViewFullScreenExecute(frame->actViewFullScreen);
        EXPECT_FALSE(frame->actViewFullScreen->Checked());
        EXPECT_TRUE(frame->fraInventory->Visible());
        EXPECT_TRUE(frame->ctlbFrame->Visible());
        EXPECT_TRUE(frame->pBottom->Visible());
        EXPECT_FALSE(frame->mMessages->Visible()) << "the hidden log stays hidden";
        EXPECT_EQ(frame->fraPalettes->Visible(), c.withViewer && c.paletteVisible) << c.withViewer;
        EXPECT_TRUE(static_cast<bool>(Application->OnIdle));
        // Visibility alone would not reveal panes that came back in another order, so the
        // splitter's position is checked too: it must stand to the left of the area pane.
        EXPECT_LT(frame->spInventory->Left(), frame->pArea->Left());
    }
}

TEST_F(AreaHostingTest, SelectionModeSoundPreviewsAndTheObjectListButtons) {
    Open(false);
    Select("kr_clearing");
    TfrmViewerArea* viewer = frame->AreaViewer;
    frame->sbModeTerrain->Click();
    // Starting from terrain mode, the first F10 gives 7, the second 1 and the third 7 again. The
    // action's check mark and the object button must both be on at 7 and off at 1.
    for (int32_t mode : {7, 1, 7}) {
        driver.Key(frame, VK_F10);
        EXPECT_EQ(viewer->EditMode, mode);
        EXPECT_EQ(frame->actSelectObjects->Checked(), mode == 7);
        EXPECT_EQ(frame->sbModeObject->Down(), mode == 7);
    }
    // What the object list window does with the main window's buttons.
    frame->sbModeTerrain->Click();
    g_pInstanceFrame->ClickAreaViewButton(TAreaViewButton::sbModeObject);
    EXPECT_EQ(viewer->EditMode, 7);
    g_pInstanceFrame->SetAreaViewButtonDown(TAreaViewButton::sbDrawWaypoints, false);
    EXPECT_FALSE(frame->sbDrawWaypoints->Down());
    g_pInstanceFrame->ClickAreaViewButton(TAreaViewButton::sbDrawWaypoints);
    // The viewer is compared with the button and not with a fixed value: whichever way the click
    // leaves the button, the view has to follow it.
    EXPECT_EQ(viewer->IsKindVisible(TfrmViewerArea::kShowWaypoints), frame->sbDrawWaypoints->Down());
    EXPECT_EQ(g_pInstanceFrame->GetCurrentViewer(), viewer);

    struct Sound {
        TAction* action;
        // A pointer to member lets one loop read and test three different option fields through
        // the same code.
        bool TKRTOptions::*setting;
        TToolButton* button;
    };
    for (const Sound& s : {Sound{frame->actPreviewAmbientSound, &TKRTOptions::EnableAreaAmbientSound, frame->tbAmbientSound},
                           Sound{frame->actPreviewAmbientMusic, &TKRTOptions::EnableAreaMusic, frame->tbAmbientMusic},
                           Sound{frame->actPreviewPlacedSounds, &TKRTOptions::EnableAreaSounds, frame->tbPlacedSounds}}) {
        // The starting value is read and not assumed, so the test holds for either default. If it
        // was true, then after one execution the option, the action's check mark and the button
        // must all be false.
        const bool before = KRTOptions->*s.setting;
        s.action->Execute();
        EXPECT_EQ(KRTOptions->*s.setting, !before);
        EXPECT_EQ(s.action->Checked(), !before);
        EXPECT_EQ(s.button->Down(), !before);
    }
}

TEST_F(AreaHostingTest, TheIdleHandlerPaintsTheCurrentViewOncePerPassWhileActive) {
    // Counts how often the clock is read. It is static because a lambda must capture nothing to be
    // passed as a plain function, and the lambda has to reach the counter. Each read moves the
    // time on by 10.
    static int ticks = 0;
    VeySetFrameClockSource([]() -> uint32_t { return static_cast<uint32_t>(++ticks) * 10; });
    Open(false, true);
    Select("kr_clearing");
    bool& repaint = frame->ViewerLink->RepaintRequested();
    // The clock's first tick reads the time twice; the passes below each read it once.
    Application->UserSetActive(true);
    // An unmeasured pass takes the extra read of the first tick, so the loop below can expect
    // exactly one read for each pass that paints.
    bool warm = false;
    Application->OnIdle(Application, warm);
    for (bool active : {true, false}) {
        Application->UserSetActive(active);
        repaint = true;
        const int before = ticks;
        // In the active pass `done` goes in and comes out false, the clock is read once and the
        // repaint request is cleared. In the inactive pass it stays true, the clock is not read
        // and the request remains for later.
        bool done = !active;
        Application->OnIdle(Application, done);
        EXPECT_EQ(done, !active);
        EXPECT_EQ(ticks - before, active ? 1 : 0);
        EXPECT_EQ(repaint, !active) << "painted: " << !repaint;
    }
    Application->UserSetActive(true);
    // The clock source was installed through a free function and not through the fixture, so it is
    // taken out by hand; otherwise later tests would run on this counter.
    VeySetFrameClockSource(nullptr);
}

TEST_F(AreaHostingTest, AStillViewIsDrawnAgainOnlyAfterAChangeOrWhileSomethingMoves) {
    Open(false, true);
    Select("kr_clearing");
    TfrmViewerArea* viewer = frame->AreaViewer;
    ASSERT_NE(viewer->ViewScene, nullptr);
    Application->UserSetActive(true);
    // The frames the idle handler draws in `count` passes.
    const auto framesIn = [&](int count) {
        const uint32_t before = viewer->ViewScene->FrameNumber();
        for (int i = 0; i < count; ++i) {
            const uint32_t drawn = viewer->ViewScene->FrameNumber();
            bool done = false;
            Application->OnIdle(Application, done);
            EXPECT_EQ(done, viewer->ViewScene->FrameNumber() == drawn)
                << "the loop is asked for the next pass exactly while the view draws";
        }
        return static_cast<int>(viewer->ViewScene->FrameNumber() - before);
    };
    // Past the frames that follow a change (the fades it started), with nothing else happening.
    const auto settle = [&] {
        framesIn(1);
        plat::testkit::Clock().Advance(5000);
        framesIn(1);
    };
    // Every tile of the clearing plays the three loops that turn the grass tile's marker.
    const auto loops = [&](bool play) {
        // Tiles that are null or have no object are skipped. Stopping goes through the same call
        // as playing, with the stop flag added, so the three loop names are written only once.
        for (int32_t row = 0; row < viewer->Area->Height; ++row)
            for (int32_t column = 0; column < viewer->Area->Width; ++column)
                if (TAreaTile* tile = viewer->Area->GetTile(row, column); tile != nullptr && tile->m_pObject != nullptr)
                    for (const char* loop : {"AnimLoop01", "AnimLoop02", "AnimLoop03"})
                        tile->m_pObject->PlayAnimation(loop, 1.0f, play ? AnimOverlay : AnimOverlay | AnimStop, 0.0f);
    };
    // The turning markers are drawn on while something happened a moment ago (past the frames
    // that follow a change); three seconds after the last input the view rests.
    driver.MouseMove(viewer->GLPanel, 0, 110, 80);
    framesIn(1);
    plat::testkit::Clock().Advance(2000);
    EXPECT_EQ(framesIn(3), 3) << "the turning markers";
    plat::testkit::Clock().Advance(1500);
    EXPECT_EQ(framesIn(3), 0) << "the turning markers of a view left alone";
    // Without the loops the tiles play only their default animation, whose keys move nothing.
    loops(false);
    settle();
    EXPECT_EQ(framesIn(5), 0) << "a still view is drawn again";

    // What each change draws in the next three passes, and whether it keeps drawing once the
    // frames that follow a change are over.
    struct Change {
        const char* what;
        std::function<void()> make;
        int frames;
        bool lasting;
    };
    // The middle number is the frames drawn in three passes straight after the change: 3 while its
    // follow-up lasts, 1 for a bare repaint request, which a single frame satisfies, and 0 for
    // loops no input started. The flag marks the one change, a held button, that goes on drawing
    // after settling.
    const Change changes[] = {
        {"a mouse move over the view", [&] { driver.MouseMove(viewer->GLPanel, 0, 120, 90); }, 3, false},
        {"a camera key (keypad 8)", [&] { driver.Key(viewer->GLPanel, 104); }, 3, false},
        {"the main window resized", [&] { frame->SetClientWidth(frame->ClientWidth() + 40); }, 3, false},
        {"a repaint asked for", [&] { frame->ViewerLink->RepaintRequested() = true; }, 1, false},
        {"a camera button held", [&] { viewer->HeldCameraButton = 3; }, 3, true},
        // Loops started by no input wait for the next input: the view left alone rests.
        {"the loops played again", [&] { loops(true); }, 0, false},
        {"a mouse move over the playing loops", [&] {
             loops(true);
             driver.MouseMove(viewer->GLPanel, 0, 100, 70);
         }, 3, false},
    };
    for (const Change& change : changes) {
        change.make();
        EXPECT_EQ(framesIn(3), change.frames) << change.what;
        settle();
        EXPECT_EQ(framesIn(3), change.lasting ? 3 : 0) << "once the frames after " << change.what << " are over";
        // The button and the loops are reset after every change, also after those that did not
        // touch them, so each entry starts from a still view. The settling and the zero check
        // prove that before the next one is made.
        viewer->HeldCameraButton = 0;
        loops(false);
        settle();
        EXPECT_EQ(framesIn(3), 0) << "still again after " << change.what;
    }
}

TEST_F(AreaHostingTest, AScreenshotShowsTheAreaViewBeforeAnyIdleFrame) {
    Open(false, true);
    Select("kr_clearing");
    TfrmViewerArea* viewer = frame->AreaViewer;
    ASSERT_NE(viewer, nullptr);
    const plat::testkit::Image image = driver.Grab(frame);
    // The grabbed image starts at the frame's client corner, so the view's place in it is the
    // difference of two screen positions. With the frame at (100, 50) and the view at (300, 120),
    // the view starts at (200, 70) in the image.
    const TPoint origin = frame->ClientToScreen({0, 0});
    const TPoint corner = viewer->GLPanel->ClientToScreen({0, 0});
    const int left = corner.X - origin.X, top = corner.Y - origin.Y;
    const int width = viewer->GLPanel->ClientWidth(), height = viewer->GLPanel->ClientHeight();
    ASSERT_GT(width, 100);
    ASSERT_GT(height, 100);
    // The clearing's ground, grid and objects: many colours, none covering the view.
    std::unordered_map<uint32_t, int> colours;
    // Pixels are stored row by row over the whole image, so the index multiplies y by the image's
    // width and not by the view's.
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) ++colours[image.pixels[static_cast<size_t>(y) * image.width + x]];
    int most = 0;
    for (const auto& entry : colours) most = std::max(most, entry.second);
    // A view that was not painted would be one flat colour and fail both checks. For a view of 800
    // by 600 there are 480000 pixels, and the commonest colour must cover fewer than 240000.
    EXPECT_GT(colours.size(), 50u);
    EXPECT_LT(most, width * height / 2) << "one colour fills half the view";
    driver.Screenshot(frame, "area view");
}

TEST_F(AreaHostingTest, GoToFromTheContentsPaneOpensTheAreaAndFocusesTheObject) {
    Open(false, true);
    TfraMainInventory* pane = frame->fraInventory;
    // The node of all areas is toggled open first, so that the rows below it can be selected as a
    // user would.
    driver.ToggleNode(pane->AreasNode);
    TTreeNode* clearing = pane->FindAreaNode(CResRef("kr_clearing"));
    ASSERT_NE(clearing, nullptr);
    ASSERT_TRUE(driver.SelectNode(clearing));
    EXPECT_TRUE(pane->actGoto->Enabled());
    EXPECT_FALSE(pane->actNew->Enabled());
    driver.DoubleClick(pane->tvMain);
    ASSERT_NE(frame->AreaViewer, nullptr);
    EXPECT_EQ(AreaOf(frame->AreaViewer), "kr_clearing");
    EXPECT_TRUE(frame->actOpen->Enabled());
    EXPECT_TRUE(frame->actClose->Enabled());
    EXPECT_TRUE(frame->sbModeObject->Enabled()) << "the area commands come back after the switch";

    // The first creature's leaf: Shift+Enter selects it in the view, centred, in object mode.
    clearing = pane->FindAreaNode(CResRef("kr_clearing"));
    // Number 1 picks the creatures, here for the group in the tree and further down for the
    // viewer's instance list. The two have to match, because the index stored in the leaf is used
    // in that list.
    TTreeNode* group = pane->FindGroupNode(clearing, 1);
    ASSERT_NE(group, nullptr);
    ASSERT_GT(group->Count(), 0);
    if (!clearing->Expanded()) driver.ToggleNode(clearing);
    driver.ToggleNode(group);
    TTreeNode* leaf = group->Item(0);
    // The index is read before the key is pressed, so it does not depend on what the jump does to
    // the tree.
    const int32_t index = static_cast<TAreaInstanceData*>(static_cast<TContentsNodeData*>(leaf->Data()))->Index;
    // Terrain mode and a switched-off creature filter are the opposite of what the jump must
    // produce. When object mode and visible creatures are found afterwards, only the jump can have
    // brought them.
    frame->sbModeTerrain->Click();
    frame->sbDrawCreatures->SetDown(false);
    frame->sbDrawModeChange(frame->sbDrawCreatures);
    ASSERT_TRUE(driver.SelectNode(leaf));
    driver.Key(pane->tvMain, VK_RETURN, ssShift);
    TfrmViewerArea* viewer = frame->AreaViewer;
    TKRBase* creature = (*viewer->InstanceFile->GetInstanceList(1))[static_cast<size_t>(index)].get();
    ASSERT_EQ(viewer->SelectionList.size(), 1u);
    EXPECT_EQ(viewer->SelectionList[0], creature);
    EXPECT_TRUE(frame->sbModeObject->Down());
    EXPECT_EQ(viewer->EditMode, 7);
    EXPECT_TRUE(frame->sbDrawCreatures->Down());
    EXPECT_TRUE(viewer->IsKindVisible(TfrmViewerArea::kShowCreatures));
    EXPECT_NEAR(viewer->CameraLookAt.x, creature->Position.x, 0.5f);
    EXPECT_NEAR(viewer->CameraLookAt.y, creature->Position.y, 0.5f);

    // Another area with nothing unsaved in the view: it opens, nothing asked.
    ASSERT_TRUE(driver.SelectNode(pane->FindAreaNode(CResRef("kr_ridge"))));
    {
        ModalScript script;  // nothing may be asked
        driver.DoubleClick(pane->tvMain);
    }
    EXPECT_EQ(AreaOf(frame->AreaViewer), "kr_ridge");
    // With unsaved changes the switch asks first; No stays, Yes goes on to the save question.
    Change();
    ASSERT_TRUE(driver.SelectNode(pane->FindAreaNode(CResRef("kr_clearing"))));
    {
        ModalScript script;
        // Answering No to the first question ends the matter: the save question must not follow,
        // and the area keeps its unsaved change, which the next block relies on.
        script.Box(Match::Exact(Tlk(7991)), Match::Exact(Tlk(58260)), IDNO);
        driver.DoubleClick(pane->tvMain);
        script.VerifyAllUsed();
    }
    EXPECT_EQ(AreaOf(frame->AreaViewer), "kr_ridge");
    EXPECT_TRUE(frame->AreaViewer->IsModified());
    {
        ModalScript script;
        // The boxes come in this order: first whether to switch, then whether to save. Yes
        // followed by No opens the clearing and drops the change. The tree's selection was made
        // before the earlier block, so the double click repeats the same jump.
        script.Box(Match::Exact(Tlk(7991)), Match::Any(), IDYES);
        script.Box(SaveAreaText(), Match::Any(), IDNO);
        driver.DoubleClick(pane->tvMain);
        script.VerifyAllUsed();
    }
    EXPECT_EQ(AreaOf(frame->AreaViewer), "kr_clearing");
}

// Closing the view (as a hak change does) leaves nothing saying the area is still open.
TEST_F(AreaHostingTest, AClosedViewLeavesNoAreaShownOpen) {
    Open(false);
    Select("kr_clearing");
    // Checked before the close, so that the null found afterwards shows that the mark was taken
    // away and not that it was missing from the start.
    ASSERT_NE(frame->fraInventory->CurrentAreaNode, nullptr);
    ASSERT_TRUE(frame->CloseAreaViewer(false));
    EXPECT_EQ(frame->AreaViewer, nullptr);
    EXPECT_EQ(frame->fraInventory->CurrentAreaNode, nullptr);
    EXPECT_FALSE(frame->actVerifyArea->Enabled());
}

// With tabs the jump replaces no view. kr_ridge gets a second tab, and going back to kr_clearing
// reuses the first, so the count goes from 1 to 2 and stays there.
TEST_F(AreaHostingTest, GoToWithTabsSwitchesWithoutAsking) {
    Open(true);
    Select("kr_clearing");
    TfraMainInventory* pane = frame->fraInventory;
    ModalScript script;  // nothing may be asked
    driver.ToggleNode(pane->AreasNode);
    ASSERT_TRUE(driver.SelectNode(pane->FindAreaNode(CResRef("kr_ridge"))));
    pane->actGotoExecute(pane);
    EXPECT_EQ(AreaOf(frame->AreaViewer), "kr_ridge");
    EXPECT_EQ(frame->EditorTabs->PageCount(), 2);
    ASSERT_TRUE(driver.SelectNode(pane->FindAreaNode(CResRef("kr_clearing"))));
    pane->actGotoExecute(pane);
    EXPECT_EQ(frame->EditorTabs->PageCount(), 2);
    EXPECT_EQ(frame->EditorTabs->ActivePageIndex(), 0);
}

TEST_F(AreaHostingTest, TheFindWindowJumpsToAResultAndIgnoresAStaleOne) {
    Open(false);
    auto* find = Create<TdlgFindInstance>(Application);
    find->Show();
    driver.ProcessMessages();
    struct Case {
        int32_t index;
        bool focused;
    };
    // Index 0 is a creature that exists; 99 lies past the end of the area's list, as a result does
    // once objects have been removed. Both open the area, but only the first may select something
    // and switch to object mode.
    for (const Case& c : {Case{0, true}, Case{99, false}}) {
        find->lvResults->Items().Clear();
        TFindResultList results;
        auto result = std::make_unique<TFindObject>();
        result->Area = CResRef("kr_clearing");
        result->ResultKind = 1;
        result->Index = c.index;
        results.push_back(std::move(result));
        find->AddResults(results);
        ASSERT_TRUE(driver.SelectItem(find->lvResults->Items()[0]));
        // In the first round no area is open yet, hence the check. In the second the selection
        // left by the first must go, or the stale result would seem to have selected an object.
        if (frame->AreaViewer) frame->AreaViewer->SelectionList.clear();
        frame->sbModeTerrain->Click();
        find->lvResultsDblClick(find->lvResults);
        ASSERT_NE(frame->AreaViewer, nullptr);
        EXPECT_EQ(AreaOf(frame->AreaViewer), "kr_clearing");
        EXPECT_EQ(frame->AreaViewer->SelectionList.size(), c.focused ? 1u : 0u) << c.index;
        EXPECT_EQ(frame->sbModeObject->Down(), c.focused) << c.index;
        // The list is emptied while `results` is still in scope, so that no row remains that could
        // refer to an object of this round.
        find->lvResults->Items().Clear();
    }
    find->Hide();
    // The window is owned by the application and would live on until that ends, so the test frees
    // it itself.
    find->Free();
}

// The sample module's start location lies in kr_clearing. The test covers a missing instance file
// with no view open, then both answers when another area is shown.
TEST_F(AreaHostingTest, GotoStartLocationOpensTheEntryAreaOrDoesNothing) {
    Open(false, true);
    // The entry area's instance file missing from the work folder: nothing happens.
    std::filesystem::rename(WorkHost("kr_clearing.git"), WorkHost("kr_clearing.git.away"));
    driver.Click(frame->sbFindStart);
    EXPECT_EQ(frame->AreaViewer, nullptr);
    // The file was renamed and not deleted, because the second half of the test has to open this
    // very area.
    std::filesystem::rename(WorkHost("kr_clearing.git.away"), WorkHost("kr_clearing.git"));

    Select("kr_ridge");
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(67397)), Match::Any(), IDNO);
        driver.Click(frame->sbFindStart);
        script.VerifyAllUsed();
    }
    EXPECT_EQ(AreaOf(frame->AreaViewer), "kr_ridge");
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(67397)), Match::Any(), IDYES);
        driver.Click(frame->sbFindStart);
        script.VerifyAllUsed();
    }
    ASSERT_EQ(AreaOf(frame->AreaViewer), "kr_clearing");
    const Vector entry = frame->GetModuleEntryPosition();
    // The camera looks straight down on opening; centred, it stands above the start location.
    const Vector camera = frame->AreaViewer->ViewCamera->GetPosition();
    EXPECT_NEAR(camera.x, entry.x, 0.5f);
    EXPECT_NEAR(camera.y, entry.y, 0.5f);
}

TEST_F(AreaHostingTest, ClosingAndSavingAskForEveryChangedTab) {
    Open(true);
    Select("kr_clearing");
    Change();
    Select("kr_ridge");
    Change();
    // Save commits the changed tabs in tab order; a failing one stops it.
    std::filesystem::remove(WorkHost("kr_clearing.are"));
    std::filesystem::remove(WorkHost("kr_ridge.are"));
    // A directory in the place of the file makes the write of the first tab fail. Its report is
    // the only box, SaveModule returns false, and kr_ridge.are must not appear, which shows that
    // the second tab was not reached.
    std::filesystem::create_directory(WorkHost("kr_clearing.are"));  // cannot be written
    {
        ModalScript script;
        script.Box(Match::Any(), Match::Any(), IDOK);  // the viewer's own report
        EXPECT_FALSE(frame->SaveModule());
    }
    EXPECT_FALSE(std::filesystem::exists(WorkHost("kr_ridge.are"))) << "the tab after the failure was asked";
    // Removes the empty directory, so that later steps do not meet the same obstacle.
    std::filesystem::remove(WorkHost("kr_clearing.are"));

    // Quitting: the module question, then each changed tab; Cancel on a tab keeps everything.
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(67395)), Match::Any(), IDNO);
        script.Box(SaveAreaText(), Match::Any(), IDCANCEL);
        // Starts as true, so the false read afterwards must come from the handler. Two boxes are
        // scripted although two tabs are changed: Cancel on the first ends the round before the
        // second is asked about.
        bool canClose = true;
        frame->FormCloseQuery(frame, canClose);
        script.VerifyAllUsed();
        EXPECT_FALSE(canClose);
    }
    EXPECT_NE(frame->Module, nullptr);
    EXPECT_EQ(frame->EditorTabs->PageCount(), 2);
    EXPECT_TRUE(frame->actClose->Enabled());
    {
        ModalScript script;
        // The full round with No throughout: one question for the module and one for each of the
        // two changed tabs. Only then are the module, the pages and the viewer gone.
        script.Box(Match::Exact(Tlk(67395)), Match::Any(), IDNO);
        script.Box(SaveAreaText(), Match::Any(), IDNO);
        script.Box(SaveAreaText(), Match::Any(), IDNO);
        frame->actClose->Execute();
        script.VerifyAllUsed();
    }
    EXPECT_EQ(frame->Module, nullptr);
    EXPECT_EQ(frame->EditorTabs->PageCount(), 0);
    EXPECT_EQ(frame->AreaViewer, nullptr);
}

TEST_F(AreaHostingTest, TheSceneMenuAndUndoWorkFromTheMainWindow) {
    Open(false, true);
    Select("kr_clearing");
    TfrmViewerArea* viewer = frame->AreaViewer;
    // The options are remembered and compared with their new values, so the test works whether the
    // grid and the fog start switched on or off.
    const int32_t grid = KRTOptions->DisplayGrid;
    driver.Choose(frame->miDisplayGrid);
    EXPECT_NE(KRTOptions->DisplayGrid, grid);
    EXPECT_EQ(frame->miDisplayGrid->Checked(), KRTOptions->DisplayGrid != 0);
    const int32_t fog = KRTOptions->ShowFog;
    driver.Choose(frame->miFog);
    EXPECT_NE(KRTOptions->ShowFog, fog);

    TInstanceList* creatures = viewer->InstanceFile->GetInstanceList(1);
    ASSERT_NE(creatures, nullptr);
    const size_t count = creatures->size();
    ASSERT_GT(count, 0u);
    frame->sbModeObject->Click();
    // The selection holds plain pointers to objects that the instance list owns. The list is
    // fetched again after the deletion, and only its size is compared: with three creatures it
    // goes to two and back to three through the menu's Undo.
    viewer->SelectionList.assign(1, (*creatures)[0].get());
    ASSERT_TRUE(viewer->DeleteSelection(false, true, false));
    EXPECT_EQ(viewer->InstanceFile->GetInstanceList(1)->size(), count - 1);
    ASSERT_TRUE(frame->miUndo->Enabled());
    driver.Choose(frame->miUndo);
    EXPECT_EQ(viewer->InstanceFile->GetInstanceList(1)->size(), count);
}

TEST_F(AreaHostingTest, DeleteInTheContentsTreeLeavesWhatTheViewHasSelected) {
    Open(false, true);
    Select("kr_clearing");
    TfrmViewerArea* viewer = frame->AreaViewer;
    const size_t count = viewer->InstanceFile->GetInstanceList(1)->size();
    ASSERT_GT(count, 0u);
    frame->sbModeObject->Click();
    viewer->SelectionList.assign(1, (*viewer->InstanceFile->GetInstanceList(1))[0].get());
    driver.Focus(viewer->GLPanel);
    // The designer clicks into the tree, on no row, and presses Delete there.
    TTreeView* tree = frame->fraInventory->tvMain;
    // With no row selected the tree has nothing of its own to delete. If the creature count still
    // fell, the key must have reached the view's selection.
    tree->SetSelected(nullptr);
    driver.Focus(tree);
    EXPECT_FALSE(viewer->GLPanel->Focused());
    driver.Key(tree, VK_DELETE);
    EXPECT_EQ(viewer->InstanceFile->GetInstanceList(1)->size(), count) << "the tree's Delete deleted the view's selection";
    // Back in the view the key deletes the selection.
    driver.Focus(viewer->GLPanel);
    // The same key with the focus in the view must remove one creature. Without this half, the
    // check above would also pass if Delete did nothing anywhere.
    driver.Key(viewer->GLPanel, VK_DELETE);
    EXPECT_EQ(viewer->InstanceFile->GetInstanceList(1)->size(), count - 1);
}

}  // namespace

namespace {

// The main window with an area open, and with two editor tabs, as the display server shows it.
class AreaScreen : public krtest::ModuleFrameTest {
protected:
    // The size is fixed before the window is shown, so the pictures come out alike, and the wait
    // for exposure makes sure the window is on the display before anything is read back from it.
    void ShowWindow(bool tabs) {
        StartFrame();
        frame->TabsEnabled = tabs;
        frame->SetClientWidth(1100);
        frame->SetClientHeight(760);
        frame->Show();
        ASSERT_TRUE(plat::testkit::WaitForExposed(frame));
        driver.ProcessMessages();
        OpenSampleModule(UserModule("kr_sample.mod"));
    }
    void Save(const char* path) {
        // Each pass handles waiting messages first, so that the layout is up to date, and then
        // paints the view by a direct call to its paint handler. Without an open viewer only the
        // messages are handled.
        for (int pass = 0; pass < 3; ++pass) {
            driver.ProcessMessages();
            if (frame->AreaViewer != nullptr) frame->AreaViewer->FormPaint(frame->AreaViewer);
        }
        const plat::testkit::Image image = plat::testkit::GrabFromDisplay(frame);
        ASSERT_GT(image.width, 0);
        EXPECT_TRUE(plat::testkit::SaveImage(image, path));
    }
};

TEST_F(AreaScreen, SavesTheWindowWithAnAreaAndWithTwoTabs) {
    // Any value of the variable enables the test, even an empty one, because only its presence is
    // checked. The skip returns from the test at once, so no window is started.
    if (!std::getenv("KRT_MAINWINDOW_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    ShowWindow(false);
    TfraMainInventory* pane = frame->fraInventory;
    driver.ToggleNode(pane->AreasNode);
    ASSERT_TRUE(driver.SelectNode(pane->FindAreaNode(CResRef("kr_clearing"))));
    driver.DoubleClick(pane->tvMain);
    ASSERT_NE(frame->AreaViewer, nullptr);
    Save(KR_MAINWINDOW_AREA_SCREENSHOT);
    // The first window is closed before ShowWindow starts another, because the second picture
    // needs a frame that uses tabs from the beginning.
    CloseFrame();

    ShowWindow(true);
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_ridge")));
    // Marks the current area as changed, so that the picture also shows a tab caption with the
    // unsaved mark.
    frame->AreaViewer->SetModified(true);
    Save(KR_MAINWINDOW_TABS_SCREENSHOT);
    // This fixture has no TearDown of its own that drops changes, so the test clears the flags it
    // caused; otherwise closing the frame could ask whether to save.
    frame->AreaViewer->AreaModified = false;
    frame->Modified = 0;
}

}  // namespace
