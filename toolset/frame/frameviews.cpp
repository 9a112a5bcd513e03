// The switches that change how the current area is shown: the object filters, full screen, the
// preview window, terrain or object selection, the area sound previews, Reorient Camera and
// Verify Area; the keys and the wheel passed on to the view; and what the object list window
// and the contents pane ask of the mode and filter buttons.
#include "frame/frame.h"
#include "objects/instancelinks.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "viewer/frmpreview.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

// The filter bits, in the order of FilterButtons.
constexpr int32_t kFilterBits[10] = {
    TfrmViewerArea::kShowCreatures, TfrmViewerArea::kShowDoors,      TfrmViewerArea::kShowEncounters,
    TfrmViewerArea::kShowItems,     TfrmViewerArea::kShowPlaceables, TfrmViewerArea::kShowSounds,
    TfrmViewerArea::kShowStores,    TfrmViewerArea::kShowTriggers,   TfrmViewerArea::kShowWaypoints,
    TfrmViewerArea::kShowStartLocation,
};

}  // namespace

// The order must match FilterButtons and kFilterBits, because the menu handlers pair items and
// buttons by index. For example, miFilterDoors at index 1 goes with the button at index 1 and with
// kShowDoors.
std::vector<TMenuItem*> TfrmFrame::FilterItems() const {
    return {miFilterCreatures, miFilterDoors,  miFilterEncounters, miFilterItems,     miFilterPlaceables,
            miFilterSounds,    miFilterStores, miFilterTriggers,   miFilterWaypoints, miFilterStartLocation};
}

// Finds the button's place in FilterButtons and returns the bit at the same place in kFilterBits,
// so that list may not grow past the ten bits. A button that is no filter gives 0, which
// sbDrawModeChange takes as nothing to do.
int32_t TfrmFrame::FilterBit(const TToolButton* button) const {
    const std::vector<TToolButton*> buttons = FilterButtons();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == button) return kFilterBits[i];
    return 0;
}

// Connects the controls to their handlers; the buttons, items and actions must exist by then. The
// handlers capture this, so they may not run after the frame is gone.
void TfrmFrame::BindViewHandlers() {
    for (TToolButton* button : FilterButtons()) button->OnClick = [this](TObject* s) { sbDrawModeChange(s); };
    for (TMenuItem* item : FilterItems()) {
        // The item is captured by value, since miFilterClick needs the menu item itself and not
        // the plain TObject sender.
        item->OnClick = [this, item](TObject*) { miFilterClick(item); };
        item->SetEnabled(true);
    }
    miObjectFilters->OnClick = [this](TObject* s) { miObjectFiltersClick(s); };
    miFilterAll->OnClick = [this](TObject*) { SetAllObjectFilters(true); };
    miFilterNone->OnClick = [this](TObject*) { SetAllObjectFilters(false); };
    miFilterAll->SetEnabled(true);
    miFilterNone->SetEnabled(true);
    tbDrawAll->OnClick = [this](TObject*) { SetAllObjectFilters(true); };
    tbDrawNone->OnClick = [this](TObject*) { SetAllObjectFilters(false); };
    actViewFullScreen->SetOnExecute([this](TObject* s) { actViewFullScreenExecute(s); });
    actShowPreviewWindow->SetOnExecute([this](TObject* s) { actShowPreviewWindowExecute(s); });
    actSelectTerrain->SetOnExecute([this](TObject* s) { actSelectTerrainExecute(s); });
    actSelectObjects->SetOnExecute([this](TObject* s) { actSelectObjectsExecute(s); });
    actSelectToggle->SetOnExecute([this](TObject* s) { actSelectToggleExecute(s); });
    actPreviewAmbientSound->SetOnExecute([this](TObject* s) { actPreviewAmbientSoundExecute(s); });
    actPreviewAmbientMusic->SetOnExecute([this](TObject* s) { actPreviewAmbientMusicExecute(s); });
    actPreviewPlacedSounds->SetOnExecute([this](TObject* s) { actPreviewPlacedSoundsExecute(s); });
    actVerifyArea->SetOnExecute([this](TObject* s) { actVerifyAreaExecute(s); });
    actVerifyArea->SetEnabled(false);  // it checks the open area: its view turns it on and off
    sbRecenter->OnClick = [this](TObject* s) { sbRecenterClick(s); };
    OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { FormKeyDown(s, key, shift); };
    OnKeyUp = [this](TObject* s, uint16_t& key, TShiftState shift) { FormKeyUp(s, key, shift); };
    // The event passes the position before the handled flag, while the form's method takes them
    // the other way round. The flag goes on by reference, so what the view sets reaches the
    // caller.
    OnMouseWheelDown = [this](TObject* s, TShiftState shift, TPoint at, bool& handled) {
        FormMouseWheelDown(s, shift, handled, at);
    };
    OnMouseWheelUp = [this](TObject* s, TShiftState shift, TPoint at, bool& handled) {
        FormMouseWheelUp(s, shift, handled, at);
    };
}

// Applies a button's present state to the view; it does not toggle the button. Callers that change
// a filter by code must therefore set the button first and then call this.
void TfrmFrame::sbDrawModeChange(TObject* sender) {
    auto* button = dynamic_cast<TToolButton*>(sender);
    if (button == nullptr) return;
    // Without an open area there is nothing to filter, so the button is raised again.
    if (AreaViewer == nullptr) {
        button->SetDown(false);
        return;
    }
    const int32_t bit = FilterBit(button);
    if (bit == 0) return;
    AreaViewer->SetKindVisible(bit, button->Down());
}

// Toggles the item, copies its new state to the button of the same index and lets sbDrawModeChange
// apply it. Without a viewer that call raises the button again while the item stays checked, until
// miObjectFiltersClick next copies the buttons back to the items.
void TfrmFrame::miFilterClick(TMenuItem* item) {
    const std::vector<TMenuItem*> items = FilterItems();
    const std::vector<TToolButton*> buttons = FilterButtons();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] != item) continue;
        item->SetChecked(!item->Checked());
        buttons[i]->SetDown(item->Checked());
        sbDrawModeChange(buttons[i]);
    }
}

// Brings the menu into line with the buttons, which hold the real filter state and can change
// without the menu.
void TfrmFrame::miObjectFiltersClick(TObject*) {
    const std::vector<TMenuItem*> items = FilterItems();
    const std::vector<TToolButton*> buttons = FilterButtons();
    // With seven buttons down and three up both flags become true and both commands are enabled.
    // With all ten down anyHidden stays false, so only Hide All is left enabled.
    bool anyShown = false, anyHidden = false;
    for (size_t i = 0; i < items.size(); ++i) {
        items[i]->SetChecked(buttons[i]->Down());
        (buttons[i]->Down() ? anyShown : anyHidden) = true;
    }
    // Show All and Hide All only where they have something to change.
    miFilterAll->SetEnabled(anyHidden);
    miFilterNone->SetEnabled(anyShown);
}

// SetDown is followed by an explicit sbDrawModeChange for every button, so that the view takes the
// new state. Without a viewer each button ends up raised, even when down is true.
void TfrmFrame::SetAllObjectFilters(bool down) {
    for (TToolButton* button : FilterButtons()) {
        button->SetDown(down);
        sbDrawModeChange(button);
    }
}

// One command for both directions: the check mark is flipped first and its new value decides
// whether the panes are hidden or brought back.
void TfrmFrame::actViewFullScreenExecute(TObject*) {
    // The idle handler is taken off while the layout changes and put back by RestoreIdleHandler at
    // the end, so an early return added between the two would leave the application without it.
    Application->OnIdle = nullptr;
    if (AreaViewer != nullptr) AreaViewer->ShowCameraControls(false);
    actViewFullScreen->SetChecked(!actViewFullScreen->Checked());
    TKRTOptions& o = *KRTOptions;
    if (actViewFullScreen->Checked()) {
        // The visible states must be read before the loop below hides the controls, since
        // afterwards each would read as hidden and leaving full screen would bring nothing back.
        ToolbarVisible = ctlbFrame->Visible();
        ContentsVisible = fraInventory->Visible();
        MessagesVisible = mMessages->Visible();
        // Without a viewer the palette pane is hidden whatever the designer chose.
        if (AreaViewer != nullptr) PaletteVisible = fraPalettes->Visible();
        // A size is stored only for a pane that is showing; a hidden pane keeps the size stored
        // earlier.
        if (fraInventory->Visible()) o.ContentsWidth = fraInventory->Width();
        if (fraPalettes->Visible()) o.PaletteWidth = fraPalettes->Width();
        if (mMessages->Visible()) o.MessagesHeight = mMessages->Height();
        for (TControl* control : std::initializer_list<TControl*>{fraInventory, spInventory, fraPalettes, spPalettes,
                                                                  ctlbFrame, spBottom, pBottom, mMessages})
            control->SetVisible(false);
    } else {
        // Each splitter follows the pane it belongs to, so no splitter is left beside a hidden
        // pane.
        ctlbFrame->SetVisible(ToolbarVisible);
        fraInventory->SetVisible(ContentsVisible);
        spInventory->SetVisible(ContentsVisible);
        pBottom->SetVisible(true);
        mMessages->SetVisible(MessagesVisible);
        spBottom->SetVisible(MessagesVisible);
        if (AreaViewer != nullptr) {
            fraPalettes->SetVisible(PaletteVisible);
            spPalettes->SetVisible(PaletteVisible);
        }
        // Puts the panes and splitters back in order around pArea. With pArea at left 200 and 600
        // wide, and splitters 4 wide, spInventory goes to 196, spPalettes to 800 and fraPalettes
        // to 804. The palette pane is placed last because its position is worked out from its
        // splitter's.
        fraInventory->SetLeft(1);
        spInventory->SetLeft(pArea->Left() - spInventory->Width());
        spPalettes->SetLeft(pArea->Left() + pArea->Width());
        fraPalettes->SetLeft(spPalettes->Left() + spPalettes->Width());
        spBottom->SetTop(pFrame->Top() + pFrame->Height());
    }
    // The camera controls were hidden above in both directions; they return only if the option
    // asks for them.
    if (AreaViewer != nullptr) AreaViewer->ShowCameraControls(o.CameraControls != 0);
    RestoreIdleHandler();
}

// The action's check mark leads, and the toolbar button and the window follow it. The mark changes
// even when there is no preview window.
void TfrmFrame::actShowPreviewWindowExecute(TObject*) {
    actShowPreviewWindow->SetChecked(!actShowPreviewWindow->Checked());
    tbPreview->SetDown(actShowPreviewWindow->Checked());
    if (PreviewWindow != nullptr) PreviewWindow->SetVisible(actShowPreviewWindow->Checked());
}

// Both actions click the mode button, so a mode change takes the same path as a click by the user.
void TfrmFrame::actSelectTerrainExecute(TObject*) { sbModeTerrain->Click(); }
void TfrmFrame::actSelectObjectsExecute(TObject*) { sbModeObject->Click(); }

// If the terrain action is not checked, terrain is chosen, also when neither action is checked.
void TfrmFrame::actSelectToggleExecute(TObject*) {
    if (actSelectTerrain->Checked())
        actSelectObjects->Execute();
    else
        actSelectTerrain->Execute();
}

// This and the next two handlers flip the stored option before SyncSoundPreview, which therefore
// runs with the new value.
void TfrmFrame::actPreviewAmbientSoundExecute(TObject*) {
    KRTOptions->EnableAreaAmbientSound = !KRTOptions->EnableAreaAmbientSound;
    SyncSoundPreview();
}

void TfrmFrame::actPreviewAmbientMusicExecute(TObject*) {
    KRTOptions->EnableAreaMusic = !KRTOptions->EnableAreaMusic;
    SyncSoundPreview();
}

void TfrmFrame::actPreviewPlacedSoundsExecute(TObject*) {
    KRTOptions->EnableAreaSounds = !KRTOptions->EnableAreaSounds;
    SyncSoundPreview();
}

void TfrmFrame::sbRecenterClick(TObject*) {
    if (AreaViewer != nullptr) AreaViewer->ResetCamera();
}

void TfrmFrame::actVerifyAreaExecute(TObject*) {
    if (AreaViewer != nullptr) AreaViewer->ValidateBeforeSave(true);
}

// Keys go to the view without a focus check here, unlike the wheel. The key is passed by
// reference, so a change the view makes to it reaches the caller.
void TfrmFrame::FormKeyDown(TObject* sender, uint16_t& key, TShiftState shift) {
    if (AreaViewer != nullptr) AreaViewer->KeyDown(sender, key, shift);
}

void TfrmFrame::FormKeyUp(TObject* sender, uint16_t& key, TShiftState shift) {
    if (AreaViewer != nullptr) AreaViewer->KeyUp(sender, key, shift);
}

// The wheel goes to the view only while its drawing panel has the focus. Otherwise handled is left
// as it came, so the view does not take a scroll meant for another control.
void TfrmFrame::FormMouseWheelDown(TObject* sender, TShiftState shift, bool& handled, TPoint mousePos) {
    if (AreaViewer != nullptr && AreaViewer->GLPanel->Focused())
        AreaViewer->MouseWheelDown(sender, shift, handled, mousePos);
}

void TfrmFrame::FormMouseWheelUp(TObject* sender, TShiftState shift, bool& handled, TPoint mousePos) {
    if (AreaViewer != nullptr && AreaViewer->GLPanel->Focused())
        AreaViewer->MouseWheelUp(sender, shift, handled, mousePos);
}

void TfrmFrame::MarkAreaModified() {
    if (AreaViewer != nullptr) AreaViewer->SetModified(true);
}

// The result is null while no area is open, so callers must check it.
TInstanceViewerLink* TfrmFrame::GetCurrentViewer() { return AreaViewer; }

void TfrmFrame::MarkCurrentAreaModified() { MarkAreaModified(); }

namespace {

// Maps the button names other windows may use to the frame's own buttons. A value outside the list
// gives null, and both callers below then do nothing.
TToolButton* ButtonOf(TfrmFrame& frame, TAreaViewButton button) {
    switch (button) {
        case TAreaViewButton::sbModeObject: return frame.sbModeObject;
        case TAreaViewButton::sbDrawCreatures: return frame.sbDrawCreatures;
        case TAreaViewButton::sbDrawItems: return frame.sbDrawItems;
        case TAreaViewButton::sbDrawPlaceables: return frame.sbDrawPlaceables;
        case TAreaViewButton::sbDrawEncounters: return frame.sbDrawEncounters;
        case TAreaViewButton::sbDrawTriggers: return frame.sbDrawTriggers;
        case TAreaViewButton::sbDrawWaypoints: return frame.sbDrawWaypoints;
    }
    return nullptr;
}

}  // namespace

// A click runs the button's handler as well, while SetAreaViewButtonDown below only calls SetDown
// and does not itself apply a filter to the view.
void TfrmFrame::ClickAreaViewButton(TAreaViewButton button) {
    if (TToolButton* target = ButtonOf(*this, button)) target->Click();
}

void TfrmFrame::SetAreaViewButtonDown(TAreaViewButton button, bool down) {
    if (TToolButton* target = ButtonOf(*this, button)) target->SetDown(down);
}

// Makes sure objects of the given kind are shown, for instance kind 8 presses the door button. It
// only turns filters on, and a kind not listed returns before the button is used, so button is not
// null after the switch.
void TfrmFrame::ShowInstanceKind(int32_t kind) {
    TToolButton* button = nullptr;
    switch (kind) {
        case 1: button = sbDrawCreatures; break;
        case 2: button = sbDrawItems; break;
        case 4: button = sbDrawEncounters; break;
        case 5: button = sbDrawTriggers; break;
        case 6: button = sbDrawWaypoints; break;
        case 8: button = sbDrawDoors; break;
        case 9: button = sbDrawPlaceables; break;
        case 12: button = sbDrawStores; break;
        case 15: button = sbDrawSounds; break;
        default: return;
    }
    button->SetDown(true);
    // SetDown alone is not relied on to reach the view; this call passes the new state on.
    sbDrawModeChange(button);
}

bool TfrmFrame::ObjectModeDown() { return sbModeObject->Down(); }
void TfrmFrame::SetObjectModeDown() { sbModeObject->SetDown(true); }
void TfrmFrame::ClickObjectMode() { sbModeObject->Click(); }

// Changes the mode only from terrain (below 7) or pasting (11) to 7; other modes stay as they are.
// From mode 3 the view goes to 7 with creatures as the object kind, from mode 9 nothing happens.
void TfrmFrame::EnterObjectSelection() {
    if (AreaViewer == nullptr) return;
    // Pasting objects (mode 11) drops its unplaced objects.
    if (AreaViewer->EditMode == 11) AreaViewer->ClearPasteGhosts();
    if (AreaViewer->EditMode < 7 || AreaViewer->EditMode == 11) {
        // Read before SetEditMode, as the mode is 7 afterwards and the test would fail. Coming
        // from pasting, the object kind is not reset here.
        const bool terrain = AreaViewer->EditMode < 7;
        AreaViewer->SetEditMode(7);
        if (terrain) AreaViewer->SetObjectKind(TfrmViewerArea::kKindCreature);
    }
}

void TfrmFrame::ShowInPreview(TKRBase* object) {
    if (TfrmPreview* preview = PreviewForm()) preview->ShowInstance(object);
}

// CanFocus is asked first, because setting the focus to a control that is hidden or disabled can
// fail.
void TfrmFrame::FocusViewerPanel() {
    if (AreaViewer != nullptr && AreaViewer->GLPanel->CanFocus()) AreaViewer->GLPanel->SetFocus();
}

// Returns false and leaves the point untouched when no area is open or its panel is not showing,
// so callers must test the result before using it.
bool TfrmFrame::ViewCentreOnScreen(plat::ui::TPoint& at) {
    if (AreaViewer == nullptr || !AreaViewer->GLPanel->Showing()) return false;
    // The middle is taken in the panel's own coordinates and then turned into screen coordinates.
    // A panel of 801 by 600 gives 400, 300, as the halves are whole numbers.
    at = AreaViewer->GLPanel->ClientToScreen(
        plat::ui::TPoint{AreaViewer->GLPanel->Width() / 2, AreaViewer->GLPanel->Height() / 2});
    return true;
}
