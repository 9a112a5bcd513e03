// The main window's command states: modified mark and caption, status bar
// modes, the enabling groups, selection mode, and the About and Goto Start
// Location commands.
#include "frame/dlgabout.h"
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "module/area.h"
#include "module/ifo.h"
#include "module/module.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "plat/sys/file.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

constexpr uint32_t kStrRefSelecting = 52977;
constexpr uint32_t kStrRefPlacing = 52978;
constexpr uint32_t kStrRefNoEntryArea = 68792;
constexpr uint32_t kStrRefErrorCaption = 63838;
constexpr uint32_t kStrRefSaveArea = 67396;
constexpr uint32_t kStrRefOpenStartArea = 67397;
constexpr uint32_t kStrRefQuestionCaption = 63391;

// A missing string comes back as an empty UString, because the null text is replaced before the
// conversion.
UString Tlk(uint32_t strRef) {
    const CExoString text = GetTlkString(strRef);
    return plat::rtl::ToUString(text.Text() ? text.Text() : "");
}

}  // namespace

// Stores the mark and keeps the Save action, the window caption and the tab captions in step with
// it. The asterisk is added only when the caption does not already end in one, so repeated calls
// with 1 leave a single mark. Clearing does not trim the caption but rebuilds it from
// ModuleFileName, which must therefore be current by then.
void TfrmFrame::SetModified(int32_t value) {
    Modified = value;
    actSave->SetEnabled(value != 0);
    const UString caption = Caption();
    if (value != 0) {
        if (caption.empty() || caption.back() != u'*') SetCaption(caption + u"*");
    } else if (!caption.empty() && caption.back() == u'*') {
        UpdateCaption(ModuleFileName);
    }
    UpdateTabCaptions();
}

// Builds the caption from scratch, so a trailing asterisk is lost and a caller that still needs it
// has to call SetModified afterwards. An empty or null name leaves the program caption alone.
void TfrmFrame::UpdateCaption(const CExoString& fileName) {
    std::string name = fileName.Text() ? fileName.Text() : "";
    if (name.empty()) {
        SetCaption(ProgramCaption);
        return;
    }
    // Cuts at the last separator, and the colon covers a drive without a backslash: in
    // "C:\mods\a.mod" the last one is at index 7, eight characters are erased and "a.mod" remains;
    // "C:a.mod" gives the same.
    const size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    SetCaption(ProgramCaption + u" - " + plat::rtl::ToUString(name.c_str()));
}

// Mode 1 shows the selecting text and mode 2 the placing text; with any other value the text stays
// empty and the panel is blanked.
void TfrmFrame::SetStatusMode(int mode) {
    UString text;
    if (mode == 1) text = Tlk(kStrRefSelecting);
    if (mode == 2) text = Tlk(kStrRefPlacing);
    sbFrame->Panels(1)->SetText(text);
}

void TfrmFrame::EnableModuleActions() {
    for (TAction* a : {actClose, actSaveAs, actSaveToSavegame, actFileExport, actFileImport, actEditorConversation,
                       actEditorFaction, actEditorScript, actJournalEdit, actVerifyModule, actWizardArea,
                       actWizardScript})
        a->SetEnabled(true);
    // The item is usable only if a click handler is already assigned, so the handler has to be
    // bound before this runs.
    miTestModule->SetEnabled(static_cast<bool>(miTestModule->OnClick));
    // Save follows the stored mark instead of being switched on with the group, so an unchanged
    // module does not offer it.
    actSave->SetEnabled(Modified == 1);
}

// Switches off more than EnableModuleActions switches on: selection mode, filters, preview,
// wizards, recentre, copy and cut are not restored there and need their own calls.
void TfrmFrame::DisableModuleActions() {
    for (TAction* a : {actClose, actSave, actSaveAs, actSaveToSavegame, actFileExport, actFileImport}) a->SetEnabled(false);
    // Has an effect only once AreaViewer is null, so the viewer must be cleared before this call
    // if the palette is to disappear.
    HidePaletteWithoutViewer();
    EnableSelectMode(false);
    EnableObjectFilters(false);
    EnablePreviewActions(false);
    sbRecenter->SetEnabled(false);
    miTestModule->SetEnabled(false);
    for (TAction* a : {actEditorConversation, actEditorFaction, actEditorScript, actJournalEdit, actWizardArea,
                       actWizardScript})
        a->SetEnabled(false);
    EnableBlueprintWizards(false);
    actVerifyModule->SetEnabled(false);
    actCopy->SetEnabled(false);
    actCut->SetEnabled(false);
}

void TfrmFrame::EnableObjectFilters(bool on) {
    for (TToolButton* button : FilterButtons()) button->SetEnabled(on);
    for (TToolButton* button : {sbDrawSeparator, tbDrawAll, tbDrawNone}) button->SetEnabled(on);
    miObjectFilters->SetEnabled(on);
}

void TfrmFrame::EnablePreviewActions(bool on) {
    for (TAction* a : {actPreviewAmbientSound, actPreviewAmbientMusic, actPreviewPlacedSounds, actShowPreviewWindow})
        a->SetEnabled(on);
    // The checked state is only read, never changed here, so disabling hides the window and
    // enabling later brings it back only if it was switched on before.
    if (PreviewWindow != nullptr) PreviewWindow->SetVisible(on && actShowPreviewWindow->Checked());
}

void TfrmFrame::EnableSelectMode(bool on) {
    sbModeTerrain->SetEnabled(on);
    sbModeObject->SetEnabled(on);
    miSelectMode->SetEnabled(on);
}

void TfrmFrame::EnableBlueprintWizards(bool on) {
    // The two arrays are paired by index and must keep the same order and length. A new wizard
    // needs an entry in both and a higher loop bound.
    TMenuItem* const items[] = {miCreatureWizard,  miDoorWizard,  miEncounterWizard, miItemWizard,    miStoreWizard,
                                miPlaceableWizard, miSoundWizard, miTriggerWizard,   miWaypointWizard};
    TAction* const actions[] = {actWizardCreature,  actWizardDoor,  actWizardEncounter, actWizardItem,    actWizardStore,
                                actWizardPlaceable, actWizardSound, actWizardTrigger,   actWizardWaypoint};
    for (int i = 0; i < 9; ++i) {
        actions[i]->SetVisible(on);
        actions[i]->SetEnabled(on);
        items[i]->SetVisible(on);
    }
    // The plot wizard is only enabled or disabled; unlike the nine above it is not hidden.
    actWizardPlot->SetEnabled(on);
}

void TfrmFrame::HidePaletteWithoutViewer() {
    if (AreaViewer != nullptr) return;
    // The width is stored before the frame is hidden, and only while it is visible, so a repeated
    // call does not overwrite the remembered value.
    if (fraPalettes->Visible()) KRTOptions->PaletteWidth = fraPalettes->Width();
    spPalettes->SetVisible(false);
    fraPalettes->SetVisible(false);
    actShowPanePalette->SetEnabled(false);
}

// Switches between terrain and object mode. A sender that is not a tool button skips the press and
// the status text, but the rest still runs from the present state of sbModeTerrain.
void TfrmFrame::sbModeChange(TObject* sender) {
    auto* button = dynamic_cast<TToolButton*>(sender);
    if (button) {
        // The press has to come before sbModeTerrain is read below, since the mode is taken from
        // that button and not from the sender.
        button->SetDown(true);
        SetStatusMode(1);
    }
    const bool terrain = sbModeTerrain->Down();
    actSelectTerrain->SetChecked(terrain);
    actSelectObjects->SetChecked(!terrain);
    if (AreaViewer != nullptr) {
        // Pasted objects or tiles not yet placed are dropped.
        AreaViewer->ClearPasteGhosts();
        AreaViewer->CancelPendingPolygon();
        AreaViewer->SelectionList.clear();
        // Terrain mode uses edit mode 1 and starts with an empty paint tile. Object mode uses edit
        // mode 7, starts with the creature kind, and clears the placement template in the viewer
        // as well as the blueprint chosen through the frame.
        if (terrain) {
            AreaViewer->SetEditMode(1);
            AreaViewer->SetObjectKind(TfrmViewerArea::kKindTerrain);
            AreaViewer->PolygonBeingDrawn = 0;
            AreaViewer->SetPaintTile(CExoString());
        } else {
            AreaViewer->SetEditMode(7);
            AreaViewer->SetObjectKind(TfrmViewerArea::kKindCreature);
            AreaViewer->PolygonBeingDrawn = 0;
            AreaViewer->SetPlacementTemplate(nullptr);
            SelectPlacementBlueprint(nullptr);
        }
    }
    fraInventory->tvMain->SetSelected(nullptr);
    // Runs after the new edit mode has been set, and only while the option is checked. The
    // viewer's handler receives the frame's menu item as its sender.
    if (AreaViewer != nullptr && miFadeGeometryObjectModeOnly->Checked())
        AreaViewer->miFadeGeometryObjectModeOnlyClick(miFadeGeometryObjectModeOnly);
}

void TfrmFrame::actAboutExecute(TObject*) {
    auto* about = new TdlgAbout(this, AboutText);
    // ShowModal returns only after the dialog is closed, so it can be freed straight afterwards.
    about->ShowModal();
    about->Free();
}

void TfrmFrame::actFindStartExecute(TObject*) {
    CExoString area;
    GetModuleEntryArea(area);
    if (area.IsEmpty()) {
        ShowMessageBoxHidePreview(this, GetTlkString(kStrRefNoEntryArea).Text(), GetTlkString(kStrRefErrorCaption).Text(),
                                  MB_OK | MB_ICONERROR);
        return;
    }
    const std::string areaName = ModuleText(area);
    const std::string work = Module != nullptr ? ModuleText(Module->WorkDirectory) + "\\" : std::string();
    // Both files of the area must be in the work directory, otherwise the command ends without a
    // message. For area "inn" in "C:\w" these are "C:\w\inn.are" and "C:\w\inn.git".
    if (!plat::sys::FileExists(work + areaName + ".are") || !plat::sys::FileExists(work + areaName + ".git")) return;
    // Compares in lower case, so names that differ only in case count as the same area.
    const auto shows = [&] {
        return AreaViewer != nullptr && AreaViewer->GetArea() != nullptr &&
               plat::sys::LowerCase(ModuleText(AreaViewer->GetArea()->ResRef.CopyToString())) ==
                   plat::sys::LowerCase(areaName);
    };
    if (AreaViewer != nullptr) {
        // The short circuit sets the order: an area already on view is centred without a question,
        // otherwise the user must agree and SelectArea must succeed. If either fails the camera
        // stays where it is.
        if (shows() || (AskOpenStartArea() && SelectArea(area))) AreaViewer->CenterCameraOnStartLocation();
        return;
    }
    // With no viewer open there is no area to switch away from, so nothing is asked. A true result
    // from SelectArea is taken to mean that AreaViewer is now set.
    if (SelectArea(area)) AreaViewer->CenterCameraOnStartLocation();
}

// Returns the button itself rather than a bool, because Cancel is a third answer that the caller
// must keep apart from No.
int TfrmFrame::AskSaveArea() {
    return ShowMessageBox(this, GetTlkString(kStrRefSaveArea).Text(), GetTlkString(kStrRefQuestionCaption).Text(),
                          MB_YESNOCANCEL | MB_ICONWARNING, nullptr);
}

// Only Yes gives true; every other result counts as a refusal.
bool TfrmFrame::AskOpenStartArea() {
    return ShowMessageBox(this, GetTlkString(kStrRefOpenStartArea).Text(), GetTlkString(kStrRefQuestionCaption).Text(),
                          MB_YESNO | MB_ICONWARNING, nullptr) == IDYES;
}

// This and the two methods below only forward to fraInventory, which must already exist.
void TfrmFrame::InstanceNodeAdd(const CResRef& area, int32_t kind, const CExoString& tag, const CExoString& caption,
                                int32_t index) {
    fraInventory->InstanceNodeAdd(area, kind, tag, caption, index);
}
void TfrmFrame::InstanceNodeAddLocalized(const CResRef& area, int32_t kind, const CExoString& tag,
                                         const CExoLocString& name, int32_t index) {
    fraInventory->InstanceNodeAddLocalized(area, kind, tag, name, index);
}
void TfrmFrame::InstanceNodeRemove(int32_t kind, int32_t index) { fraInventory->InstanceNodeRemove(kind, index); }
