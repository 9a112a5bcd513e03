// The main window's layout: settings applied to the window and stored back,
// the pane and tool-bar switches, help and hints.
#include <algorithm>

#include "exobase/tlktable.h"
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "services/helpwindow.h"
#include "services/krtoptions.h"
#include "services/tlkstrings.h"
#include "sound/exosound.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

// Moves the main window's layout between the stored options and the controls, and answers the
// commands that show or hide panes and tool bars. ApplySettings reads the options into the window;
// StoreLayout reads the window back and saves them. In between, the toggles for the contents,
// message and palette panes note a pane's size before hiding it, because StoreLayout skips hidden
// panes. SyncPaneActions and SyncToolbarActions work from the controls to the menu checks when a
// menu that shows them opens.
void TfrmFrame::Localize() {
    // Menu items and buttons bound to an action carry the action's Tag, so both get the same texts.
    LocalizeControls(this, kFrameLocalization);
    GiveCommandsLongHints(*this);
    // Each tool-bar panel is as wide as its localised buttons.
    for (int i = 0; i < kToolPanelCount; ++i) {
        TToolBar* panel = ToolPanel(i);
        panel->ArrangeButtons();
        int width = 0;
        for (int b = 0; b < panel->ButtonCount(); ++b)
            if (panel->Buttons(b)->Visible()) width = std::max(width, panel->Buttons(b)->Left() + panel->Buttons(b)->Width());
        if (width > 0) panel->SetWidth(width);
    }
}

// Puts the splitter's right edge on the area panel's left edge: with the area at 300 and a
// splitter 4 wide, it goes to 296. Call it after the contents pane is shown or resized, as the
// splitter does not follow by itself.
void TfrmFrame::PlaceContentsSplitter() { spInventory->SetLeft(pArea->Left() - spInventory->Width()); }

void TfrmFrame::PlacePaletteSplitter() { spPalettes->SetLeft(fraPalettes->Left() - spPalettes->Width()); }

void TfrmFrame::ApplySettings() {
    TKRTOptions& o = *KRTOptions;
    // Place, size and state are applied only to a window in the normal state; one already
    // maximised or minimised keeps all three.
    if (WindowState() == wsNormal) {
        // Only -1 marks a coordinate as not stored. Other negative values are applied, as they
        // occur on a screen left of or above the main one.
        if (o.Top != -1) SetTop(o.Top);
        if (o.Left != -1) SetLeft(o.Left);
        // A size never stored (0) keeps the design size.
        if (o.Height > 0) SetClientHeight(o.Height);
        if (o.Width > 0) SetClientWidth(o.Width);
        // A window whose normal size was never stored (the first start) opens maximised: the
        // design size would stand small in the middle of a larger screen. Once the designer has
        // left it in the normal state, that size and place come back instead.
        const bool neverSized = o.Width <= 0 || o.Height <= 0;
        // State 2 maximises, and so does state 0 with a width of 0. State 0 with 1024 by 700 stays
        // normal. State 1 minimises whether a size was stored or not.
        SetWindowState(o.State == 2 || (o.State == 0 && neverSized) ? wsMaximized
                       : o.State == 1                               ? wsMinimized
                                                                    : wsNormal);
    }
    ToolbarVisible = o.ToolbarVisible;
    ctlbFrame->SetVisible(ToolbarVisible);
    MessagesVisible = o.MessagesVisible;
    mMessages->SetVisible(MessagesVisible);
    spBottom->SetVisible(MessagesVisible);
    ContentsVisible = o.ContentsVisible;
    fraInventory->SetVisible(ContentsVisible);
    spInventory->SetVisible(ContentsVisible);
    PaletteVisible = o.PaletteVisible;
    spPalettes->SetVisible(PaletteVisible);
    // The palette pane needs an area viewer, so PaletteVisible can be true while the pane is
    // hidden. The flag holds the designer's choice and is what StoreLayout saves.
    fraPalettes->SetVisible(PaletteVisible && AreaViewer != nullptr);

    for (int i = 0; i < kToolPanelCount; ++i) {
        TToolBar* panel = ToolPanel(i);
        const TToolPanelSettings& s = o.ToolPanels[i];
        panel->SetVisible(s.Visible);
        if (s.Height > 0) SetUndockHeight(panel, s.Height);
        if (s.Width > 0) SetUndockWidth(panel, s.Width);
        const bool placed = s.Left != -1 && s.Top != -1;
        // Left and Top have two meanings: inside ctlbFrame for a docked panel, on the screen for a
        // floating one. StoreLayout writes them by the same rule, so Docked and the place must
        // change together.
        if (s.Docked) {
            if (placed)
                ManualDock(panel, ctlbFrame, TPoint{s.Left, s.Top});
            else if (Floating(panel))
                ManualDock(panel, ctlbFrame);
        } else {
            // Without a stored place the panel floats where it stands now, its own corner turned
            // into screen coordinates.
            const TPoint at = placed ? TPoint{s.Left, s.Top} : panel->ClientToScreen(TPoint{0, 0});
            ManualFloat(panel, Bounds(at.X, at.Y, 0, 0));
        }
    }

    if (o.ContentsWidth >= 0) {
        fraInventory->SetWidth(o.ContentsWidth);
        PlaceContentsSplitter();
    }
    if (o.PaletteWidth >= 0) {
        fraPalettes->SetWidth(o.PaletteWidth);
        PlacePaletteSplitter();
    }
    // A negative height means none was stored. The pane's present height is taken instead, so that
    // this sum and the one in ShowMessagesPane start from a real value.
    if (o.MessagesHeight < 0) o.MessagesHeight = mMessages->Height();
    // pBottom holds both the messages and the status bar: 120 for the messages and 20 for the bar
    // make 140, and 20 remains when the messages are hidden.
    pBottom->SetHeight(MessagesVisible ? o.MessagesHeight + sbFrame->Height() : sbFrame->Height());

    SyncSoundPreview();
    if (AreaViewer != nullptr) AreaViewer->ApplyViewSettings();
    // The default language is that of the loaded talk table. Without a table the stored LanguageID
    // is used even when UseDefault is set.
    EditingLanguage = o.UseDefault && g_pTlkTable ? static_cast<int32_t>(g_pTlkTable->GetLanguageID()) : o.LanguageID;
}

void TfrmFrame::StoreLayout() {
    TKRTOptions& o = *KRTOptions;
    o.State = WindowState() == wsMaximized ? 2 : WindowState() == wsMinimized ? 1 : 0;
    // A maximised window's bounds are those of the screen area it fills. Storing them would lose
    // the normal size and place, so the earlier values stay.
    if (WindowState() != wsMaximized) {
        o.SetHeight(ClientHeight());
        o.SetLeft(Left());
        o.SetTop(Top());
        o.SetWidth(ClientWidth());
    }
    // A hidden pane is skipped, which leaves the size its toggle noted before hiding it.
    if (fraInventory->Visible()) o.ContentsWidth = fraInventory->Width();
    if (fraPalettes->Visible()) o.PaletteWidth = fraPalettes->Width();
    if (mMessages->Visible()) o.MessagesHeight = mMessages->Height();
    o.ContentsVisible = ContentsVisible;
    o.PaletteVisible = PaletteVisible;
    o.MessagesVisible = MessagesVisible;
    o.ToolbarVisible = ToolbarVisible;
    for (int i = 0; i < kToolPanelCount; ++i) {
        TToolBar* panel = ToolPanel(i);
        TToolPanelSettings& s = o.ToolPanels[i];
        s.Visible = panel->Visible();
        s.Docked = !Floating(panel);
        s.Height = UndockHeight(panel);
        s.Width = UndockWidth(panel);
        if (s.Docked) {
            s.Top = panel->Top();
            s.Left = panel->Left();
        } else {
            // A floating panel's place is that of the window hosting it. If there is none, -1 for
            // both makes the next ApplySettings float the panel where it then stands.
            TWinControl* window = HostDockSite(panel);
            s.Top = window ? window->Top() : -1;
            s.Left = window ? window->Left() : -1;
        }
    }
    o.Save();
}

// Brings the sound engine, the menu checks and the buttons in line with the options. The engine
// and the viewer may both be absent; the checks and buttons are set all the same.
void TfrmFrame::SyncSoundPreview() {
    TKRTOptions& o = *KRTOptions;
    bool balanceChanged = false;
    if (g_pExoSound && g_pExoSound->Get2D3DBias() != o.Bias2D3D) {
        g_pExoSound->Set2D3DBias(o.Bias2D3D);
        balanceChanged = true;
    }
    actPreviewAmbientSound->SetChecked(o.EnableAreaAmbientSound);
    tbAmbientSound->SetDown(o.EnableAreaAmbientSound);
    actPreviewAmbientMusic->SetChecked(o.EnableAreaMusic);
    tbAmbientMusic->SetDown(o.EnableAreaMusic);
    actPreviewPlacedSounds->SetChecked(o.EnableAreaSounds);
    tbPlacedSounds->SetDown(o.EnableAreaSounds);
    if (AreaViewer == nullptr) return;
    if (balanceChanged) {
        // The placed sounds start again under the new balance.
        const bool placed = o.EnableAreaSounds;
        // The option is off for one pass so that the sounds stop, and put back before the last
        // ApplyAreaSounds, which starts them again. The designer's own setting survives in placed.
        o.EnableAreaSounds = false;
        AreaViewer->ApplyAreaSounds();
        AreaViewer->FormPaint(AreaViewer);
        o.EnableAreaSounds = placed;
    }
    AreaViewer->ApplyAreaSounds();
}

void TfrmFrame::ShowMessagesPane(bool shown) {
    if (shown) {
        spBottom->SetVisible(true);
        pBottom->SetHeight(KRTOptions->MessagesHeight + sbFrame->Height());
        mMessages->SetVisible(true);
        // The splitter goes directly above the bottom panel. This comes last because the panel's
        // Top is known only once its height is set.
        spBottom->SetTop(pBottom->Top() - spBottom->Height());
    } else {
        // The height is read before the pane is hidden and the panel shrinks, as it is what the
        // next showing restores.
        KRTOptions->MessagesHeight = mMessages->Height();
        mMessages->SetVisible(false);
        spBottom->SetVisible(false);
        pBottom->SetHeight(sbFrame->Height());
    }
}

// With OnIdle cleared, RenderOnIdle cannot draw a layout that is only half changed. Each way out
// of a toggle that does this must reach RestoreIdleHandler, or the views are no longer drawn on
// idle.
void TfrmFrame::actShowPaneModuleContentsExecute(TObject*) {
    Application->OnIdle = nullptr;
    actShowPaneModuleContents->SetChecked(!actShowPaneModuleContents->Checked());
    ContentsVisible = actShowPaneModuleContents->Checked();
    if (fraInventory->Visible()) KRTOptions->ContentsWidth = fraInventory->Width();
    fraInventory->SetVisible(ContentsVisible);
    spInventory->SetVisible(ContentsVisible);
    if (ContentsVisible) PlaceContentsSplitter();
    RestoreIdleHandler();
}

void TfrmFrame::actShowPaneMessageLogExecute(TObject*) {
    Application->OnIdle = nullptr;
    actShowPaneMessageLog->SetChecked(!actShowPaneMessageLog->Checked());
    MessagesVisible = actShowPaneMessageLog->Checked();
    ShowMessagesPane(MessagesVisible);
    RestoreIdleHandler();
}

void TfrmFrame::actShowPanePaletteExecute(TObject*) {
    Application->OnIdle = nullptr;
    const bool wasChecked = actShowPanePalette->Checked();
    const bool viewerExists = AreaViewer != nullptr;
    // Without a viewer the check stays off, yet the choice is kept: an unchecked action clicked
    // then leaves the check off and sets PaletteVisible to true, so that the pane can show once
    // there is a viewer.
    actShowPanePalette->SetChecked(!wasChecked && viewerExists);
    PaletteVisible = !wasChecked;
    if (fraPalettes->Visible()) KRTOptions->PaletteWidth = fraPalettes->Width();
    const bool shown = PaletteVisible && viewerExists;
    spPalettes->SetVisible(shown);
    fraPalettes->SetVisible(shown);
    if (shown) PlacePaletteSplitter();
    RestoreIdleHandler();
}

void TfrmFrame::actShowPaneToolbarExecute(TObject*) {
    Application->OnIdle = nullptr;
    actShowPaneToolbar->SetChecked(!actShowPaneToolbar->Checked());
    ToolbarVisible = actShowPaneToolbar->Checked();
    ctlbFrame->SetVisible(ToolbarVisible);
    RestoreIdleHandler();
}

void TfrmFrame::actShowPaneVisualCameraControlsExecute(TObject*) {
    Application->OnIdle = nullptr;
    actShowPaneVisualCameraControls->SetChecked(!actShowPaneVisualCameraControls->Checked());
    // The camera buttons belong to the area viewer; without one only the check changes.
    if (AreaViewer != nullptr) {
        AreaViewer->ShowCameraControls(actShowPaneVisualCameraControls->Checked());
        KRTOptions->CameraControls = actShowPaneVisualCameraControls->Checked() ? 1 : 0;
    }
    RestoreIdleHandler();
}

namespace {

// The panel follows the action's check, not its own visibility. SyncToolbarActions sets the checks
// from the panels when the menus open, so that a click there starts from what is on screen.
void TogglePanel(TAction* action, TToolBar* panel) {
    action->SetChecked(!action->Checked());
    panel->SetVisible(action->Checked());
}

}  // namespace

void TfrmFrame::actShowToolbarFileExecute(TObject*) { TogglePanel(actShowToolbarFile, pModuleFile); }
void TfrmFrame::actShowToolbarDisplayExecute(TObject*) { TogglePanel(actShowToolbarDisplay, pModuleDisplay); }
void TfrmFrame::actShowToolbarSelectModeExecute(TObject*) { TogglePanel(actShowToolbarSelectMode, pSelectionMode); }
void TfrmFrame::actShowToolbarFiltersExecute(TObject*) { TogglePanel(actShowToolbarFilters, pMode); }
void TfrmFrame::actShowToolbarPreviewExecute(TObject*) { TogglePanel(actShowToolbarPreview, pPreviewPanel); }

void TfrmFrame::SyncPaneActions() {
    actShowPaneToolbar->SetChecked(ctlbFrame->Visible());
    actShowPaneModuleContents->SetChecked(fraInventory->Visible());
    actShowPanePalette->SetChecked(fraPalettes->Visible());
    actShowPaneMessageLog->SetChecked(mMessages->Visible());
}

void TfrmFrame::SyncToolbarActions() {
    // The order must match what ToolPanel returns for each index, and there must be an entry for
    // each of the kToolPanelCount panels.
    TAction* const actions[] = {actShowToolbarFile, actShowToolbarDisplay, actShowToolbarSelectMode,
                                actShowToolbarFilters, actShowToolbarPreview};
    for (int i = 0; i < kToolPanelCount; ++i) actions[i]->SetChecked(ToolPanel(i)->Visible());
}

void TfrmFrame::miViewClick(TObject*) {
    SyncPaneActions();
    SyncToolbarActions();
}

void TfrmFrame::pmToolbarsPopup(TObject*) {
    SyncPaneActions();
    SyncToolbarActions();
}

// Only the help-context command opens the help window, which is created on first use. Other
// commands are swallowed as well: callHelp is false and the result true in both cases, so the
// toolkit starts no help of its own.
bool TfrmFrame::ApplicationHelp(uint16_t command, intptr_t data, bool& callHelp) {
    constexpr uint16_t kHelpContext = 1;
    if (command == kHelpContext) {
        if (!frmHelp) frmHelp = Create<TfrmHelp>(Application);
        frmHelp->ShowHelp(static_cast<int32_t>(data));
        if (!frmHelp->Visible()) frmHelp->Show();
    }
    callHelp = false;
    return true;
}

void TfrmFrame::ApplicationHint(TObject*) {
    const UString hint = Application->Hint();
    // A hint has a short and a long half: "Open|Opens a module" shows "Opens a module". One
    // without a bar is shown whole.
    const size_t bar = hint.find(u'|');
    sbFrame->Panels(0)->SetText(bar == UString::npos ? hint : hint.substr(bar + 1));
}

void TfrmFrame::FormActivate(TObject*) {
    actCut->SetShortCut(CutShortCut);
    actCopy->SetShortCut(CopyShortCut);
    actPaste->SetShortCut(PasteShortCut);
    // Active, the window stands where the window manager placed it: the start-up's questions
    // can be centred over it.
    if (Visible()) RunPendingStartUp();
}

// While the main window is not active its Cut, Copy and Paste have no shortcuts, so those keys
// stay with the window that has the focus. FormActivate gives them back from the stored values.
void TfrmFrame::FormDeactivate(TObject*) {
    actCut->SetShortCut(0);
    actCopy->SetShortCut(0);
    actPaste->SetShortCut(0);
}
