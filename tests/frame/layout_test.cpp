// The layout in the settings, the pane and tool-bar switches.
#include <gtest/gtest.h>

#include <fstream>

#include "framefixture.h"
#include "services/krtoptions.h"

namespace {

using namespace plat::ui;
using krtest::FrameTest;

// A start whose settings hold no window size (the first) maximises the window; a normal window
// left at a size comes back at it.
TEST_F(FrameTest, TheFirstStartMaximisesAStoredSizeComesBackNormal) {
    // Each settings file is written through a temporary stream, closed at the end of the
    // statement, so it is complete before StartFrame. Binary mode keeps the \r\n line ends exactly
    // as written.
    std::ofstream(SettingsFile(), std::ios::binary) << "[Start Up]\r\nShow Welcome=0\r\nCPU Affinity=-1\r\n";
    StartFrame();
    EXPECT_EQ(frame->WindowState(), wsMaximized);
    CloseFrame();
    // Reopening truncates the file, so this must come after CloseFrame: whatever the first run
    // left there is replaced, and State, Width and Height come only from this text.
    std::ofstream(SettingsFile(), std::ios::binary) << "[Start Up]\r\nShow Welcome=0\r\nCPU Affinity=-1\r\n"
                                                    << "[Application]\r\nState=0\r\nWidth=900\r\nHeight=600\r\n";
    StartFrame();
    EXPECT_EQ(frame->WindowState(), wsNormal);
    EXPECT_EQ(frame->ClientWidth(), 900);
}

// Changes the layout through the window, stores it, checks the options, then moves the window away
// from that layout so that only ApplySettings can bring it back.
TEST_F(FrameTest, StoreLayoutAndApplySettingsKeepAFloatedAndAHiddenToolBar) {
    StartFrame();
    frame->Show();
    driver.ProcessMessages();
    ManualFloat(frame->pMode, Bounds(300, 200, 0, 0));
    // The undocked width is set by hand because the bounds above give a position with zero width
    // and height; 500 is what the stored Width must hold.
    SetUndockWidth(frame->pMode, 500);
    frame->actShowToolbarPreview->Execute();
    EXPECT_FALSE(frame->pPreviewPanel->Visible());
    frame->actShowPaneModuleContents->Execute();
    EXPECT_FALSE(frame->fraInventory->Visible());
    frame->SetClientWidth(900);
    driver.ProcessMessages();
    // The position is read from the floating host once messages are processed, not assumed to be
    // the 300, 200 asked for, so later checks compare with where the bar really landed.
    const int floatLeft = HostDockSite(frame->pMode)->Left(), floatTop = HostDockSite(frame->pMode)->Top();

    frame->StoreLayout();
    // tpFilters is the options entry for pMode.
    const TToolPanelSettings& filters = KRTOptions->ToolPanels[tpFilters];
    EXPECT_FALSE(filters.Docked);
    EXPECT_EQ(filters.Left, floatLeft);
    EXPECT_EQ(filters.Top, floatTop);
    EXPECT_EQ(filters.Width, 500);
    EXPECT_FALSE(KRTOptions->ToolPanels[tpPreview].Visible);
    // The file tool bar was never touched, so it must still be stored as docked.
    EXPECT_TRUE(KRTOptions->ToolPanels[tpFile].Docked);
    EXPECT_FALSE(KRTOptions->ContentsVisible);
    EXPECT_EQ(KRTOptions->Width, 900);

    // Undo everything by hand, then apply the stored layout.
    ManualDock(frame->pMode, frame->ctlbFrame);
    frame->pPreviewPanel->Show();
    frame->fraInventory->Show();
    // 1000 differs from the stored 900, so the width check below fails if ApplySettings does
    // nothing.
    frame->SetClientWidth(1000);
    frame->ApplySettings();
    driver.ProcessMessages();
    EXPECT_TRUE(Floating(frame->pMode));
    EXPECT_EQ(HostDockSite(frame->pMode)->Left(), floatLeft);
    EXPECT_EQ(HostDockSite(frame->pMode)->Top(), floatTop);
    EXPECT_EQ(UndockWidth(frame->pMode), 500);
    EXPECT_FALSE(frame->pPreviewPanel->Visible());
    EXPECT_FALSE(frame->fraInventory->Visible());
    EXPECT_FALSE(frame->ContentsVisible);
    EXPECT_EQ(frame->ClientWidth(), 900);

    // The settings file keeps the visibility and the positions.
    KRTOptions->Load();
    EXPECT_FALSE(KRTOptions->ToolPanels[tpPreview].Visible);
    EXPECT_EQ(KRTOptions->ToolPanels[tpFilters].Left, floatLeft);
    EXPECT_FALSE(KRTOptions->ContentsVisible);
}

TEST_F(FrameTest, ToolBarsOffEveryScreenArePulledBack) {
    StartFrame();
    frame->Show();
    // Undocked, visible and 4000 pixels left of and above the origin; applying it must still float
    // the bar, but with Left and Top at 0 or more.
    KRTOptions->ToolPanels[tpDisplay] = {false, true, -4000, -4000, -1, -1};
    frame->ApplySettings();
    driver.ProcessMessages();
    ASSERT_TRUE(Floating(frame->pModuleDisplay));
    EXPECT_GE(HostDockSite(frame->pModuleDisplay)->Left(), 0);
    EXPECT_GE(HostDockSite(frame->pModuleDisplay)->Top(), 0);
}

TEST_F(FrameTest, PaneSwitchesShowAndHideAndGiveTheIdleHandlerBack) {
    StartFrame();
    frame->Show();
    driver.ProcessMessages();
    // The status bar's height is the fixed part of pBottom: alone while the log is hidden, added
    // to the remembered log height once it shows.
    const int statusHeight = frame->sbFrame->Height();
    frame->actShowPaneMessageLog->Execute();
    EXPECT_FALSE(frame->mMessages->Visible());
    EXPECT_FALSE(frame->MessagesVisible);
    EXPECT_EQ(frame->pBottom->Height(), statusHeight);
    // Read while the log is hidden, as this is the height the next Execute must restore.
    const int remembered = KRTOptions->MessagesHeight;
    frame->actShowPaneMessageLog->Execute();
    EXPECT_TRUE(frame->mMessages->Visible());
    EXPECT_EQ(frame->pBottom->Height(), remembered + statusHeight);
    EXPECT_TRUE(static_cast<bool>(Application->OnIdle));

    frame->actShowPaneToolbar->Execute();
    EXPECT_FALSE(frame->ctlbFrame->Visible());
    // Calling the View menu's click handler refreshes the check marks, which are then compared
    // with what is visible.
    frame->miViewClick(frame->miView);
    EXPECT_FALSE(frame->actShowPaneToolbar->Checked());
    frame->actShowPaneToolbar->Execute();
    EXPECT_TRUE(frame->ctlbFrame->Visible());

    // No viewer: the palette stays hidden and unchecked.
    frame->actShowPanePaletteExecute(nullptr);
    EXPECT_FALSE(frame->actShowPanePalette->Checked());
    EXPECT_FALSE(frame->fraPalettes->Visible());
    EXPECT_TRUE(static_cast<bool>(Application->OnIdle));

    // The View menu's checks follow what is shown.
    frame->pModuleFile->Hide();
    // Both are hidden directly, not through their actions, so the unchecked marks can only come
    // from the refresh reading visibility.
    frame->fraInventory->Hide();
    frame->miViewClick(frame->miView);
    EXPECT_FALSE(frame->actShowToolbarFile->Checked());
    EXPECT_FALSE(frame->actShowPaneModuleContents->Checked());
    EXPECT_TRUE(frame->actShowToolbarDisplay->Checked());
    frame->actShowToolbarFile->Execute();
    EXPECT_TRUE(frame->pModuleFile->Visible());
}

TEST_F(FrameTest, UnusableLayoutValuesKeepTheDesign) {
    StartFrame();
    KRTOptions->Width = 0;
    KRTOptions->Height = -20;
    KRTOptions->ContentsWidth = -1;
    // Measured before ApplySettings, while the bad options have not yet reached the window.
    const int width = frame->ClientWidth(), contents = frame->fraInventory->Width();
    frame->ApplySettings();
    EXPECT_EQ(frame->ClientWidth(), width);
    EXPECT_EQ(frame->fraInventory->Width(), contents);
    EXPECT_GE(frame->ClientHeight(), 550);
}

}  // namespace
