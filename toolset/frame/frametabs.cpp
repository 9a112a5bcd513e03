// The editor tabs: one tab sheet and viewer per open area when tabs are enabled, their
// captions with the unsaved mark, the tab menu and closing a tab.
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "module/area.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/tabhit.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

// Ties each tab sheet to the area viewer placed on it and keeps AreaViewer, the current viewer, in
// step with the active tab. The searches, captions and closing all reach a viewer through
// GetTabViewer. A change of tab goes through pcEditorChange, which moves the undo binding, the
// viewer link and the ambient setting; CloseEditorTab calls it too once a sheet is gone and, when
// no tab is left, switches off controls that need a viewer. The tab menu stores the point where it
// was opened, from which its close command finds the tab.
std::string AreaText(TfrmViewerArea* viewer) {
    TArea* area = viewer != nullptr ? viewer->GetArea() : nullptr;
    return area != nullptr ? ModuleText(area->ResRef.CopyToString()) : std::string();
}

}  // namespace

TfrmViewerArea* TfrmFrame::GetTabViewer(TTabSheet* sheet) {
    if (sheet == nullptr) return nullptr;
    // The class name is tested first because static_cast checks nothing itself; a sheet without
    // such a control gives null.
    for (int i = 0; i < sheet->ControlCount(); ++i)
        if (sheet->Controls(i)->ClassName() == "TfrmViewerArea") return static_cast<TfrmViewerArea*>(sheet->Controls(i));
    return nullptr;
}

int TfrmFrame::FindEditorTab(const CExoString& areaName) {
    if (!TabsEnabled || EditorTabs == nullptr) return -1;
    // Both sides are lower-cased, so Area01 finds area01.
    const std::string wanted = plat::sys::LowerCase(ModuleText(areaName));
    for (int i = 0; i < EditorTabs->PageCount(); ++i) {
        TfrmViewerArea* viewer = GetTabViewer(EditorTabs->Pages(i));
        if (viewer != nullptr && plat::sys::LowerCase(AreaText(viewer)) == wanted) return i;
    }
    return -1;
}

TfrmViewerArea* TfrmFrame::FindViewerByResRef(const CResRef& resRef) {
    if (!TabsEnabled || EditorTabs == nullptr) return nullptr;
    for (int i = 0; i < EditorTabs->PageCount(); ++i) {
        TfrmViewerArea* viewer = GetTabViewer(EditorTabs->Pages(i));
        if (viewer != nullptr && viewer->GetArea() != nullptr && viewer->GetArea()->ResRef == resRef) return viewer;
    }
    return nullptr;
}

void TfrmFrame::UpdateTabCaptions() {
    if (!TabsEnabled || EditorTabs == nullptr) return;
    for (int i = 0; i < EditorTabs->PageCount(); ++i) {
        TTabSheet* sheet = EditorTabs->Pages(i);
        TfrmViewerArea* viewer = GetTabViewer(sheet);
        if (viewer == nullptr) continue;
        const UString caption = plat::rtl::ToUString(AreaText(viewer) + (viewer->IsModified() ? "*" : ""));
        // Set only when the text differs, so repeated calls leave unchanged tabs alone.
        if (sheet->Caption() != caption) sheet->SetCaption(caption);
    }
}

void TfrmFrame::pcEditorChange(TObject*) {
    // AreaViewer still points to the viewer being left, so its ambient setting goes off before the
    // pointer moves on.
    if (AreaViewer != nullptr) AreaViewer->SetAmbientEnabled(false);
    if (EditorTabs != nullptr && EditorTabs->ActivePage() != nullptr)
        AreaViewer = GetTabViewer(EditorTabs->ActivePage());
    // Runs before the null check, so that undo is rebound even when the new tab has no viewer.
    BindUndoToCurrentViewer();
    if (AreaViewer == nullptr) return;
    // The menu items and buttons the viewers bind work the current one; a viewer that went
    // took its bindings with it.
    AreaViewer->AttachFrame(ViewerLink.get());
    AreaViewer->SetAmbientEnabled(true);
    if (TArea* area = AreaViewer->GetArea()) fraInventory->ShowArea(area->ResRef);
    fraPalettes->LoadTerrainPalette();
}

// With discard the viewer is deleted at once without asking. Otherwise CloseViewer decides, and a
// false result leaves both the viewer and its tab in place.
void TfrmFrame::CloseEditorTab(TTabSheet* sheet, bool discard) {
    TfrmViewerArea* viewer = GetTabViewer(sheet);
    if (viewer != nullptr && discard) {
        viewer->Hide();
        delete viewer;
        SetStatusMode(0);
    }
    if (viewer != nullptr && (discard || CloseViewer(viewer, true))) {
        // Cleared before pcEditorChange below, which would otherwise call into the viewer that has
        // just gone.
        if (AreaViewer == viewer) AreaViewer = nullptr;
        // Detached before it is freed, and before pcEditorChange looks at the active page.
        sheet->SetPageControl(nullptr);
        sheet->Free();
        pcEditorChange(EditorTabs);
    }
    // Only when no tab is left does the code below run.
    if (EditorTabs == nullptr || EditorTabs->PageCount() > 0) return;
    AreaViewer = nullptr;
    BindUndoToCurrentViewer();
    HidePaletteWithoutViewer();
    EnableSelectMode(false);
    EnableObjectFilters(false);
    EnablePreviewActions(false);
    sbRecenter->SetEnabled(false);
    EnableBlueprintWizards(false);
    actShowPaneVisualCameraControls->SetEnabled(false);
    SetStatusMode(0);
    HidePaletteWithoutViewer();
}

void TfrmFrame::miEditorTabCloseClick(TObject*) {
    if (EditorTabs == nullptr) return;
    // The point was stored in screen coordinates and is turned back into the page control's own,
    // which the hit test takes.
    const TPoint at = EditorTabs->ScreenToClient(EditorTabMenuPoint);
    const int index = IndexOfTabAt(*EditorTabs, at.X, at.Y);
    if (index >= 0) CloseEditorTab(EditorTabs->Pages(index));
}

void TfrmFrame::pcEditorContextPopup(TObject*, TPoint mousePos, bool& handled) {
    // Marking the event as handled keeps the menu from opening where there is no tab.
    if (EditorTabs == nullptr || IndexOfTabAt(*EditorTabs, mousePos.X, mousePos.Y) < 0) handled = true;
}

void TfrmFrame::pcEditorMouseUp(TObject* sender, TMouseButton button, TShiftState, int x, int y) {
    if (button != mbRight || EditorTabs == nullptr) return;
    bool handled = false;
    // Called directly so that a right click uses the same test; handled stays false only when the
    // point lies on a tab.
    pcEditorContextPopup(sender, TPoint{x, y}, handled);
    if (handled) return;
    EditorTabMenuPoint = EditorTabs->ClientToScreen(TPoint{x, y});
    pmEditorTab->SetPopupComponent(EditorTabs);
    pmEditorTab->Popup(EditorTabMenuPoint.X, EditorTabMenuPoint.Y);
}
