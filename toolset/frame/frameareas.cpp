// Opening an area in the main window: the single area viewer in pArea or one viewer per editor
// tab, the questions before a changed viewer closes, and the undo history that follows the
// current viewer.
#include "build/hakpak.h"
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "frame/frameviewerlink.h"
#include "module/area.h"
#include "module/module.h"
#include "module/undomanager.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/messages.h"
#include "services/krtoptions.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

constexpr uint16_t kAreaResType = 2012;
constexpr uint16_t kInstanceResType = 2023;
constexpr uint16_t kCommentResType = 2046;
constexpr uint32_t kStrRefCannotOpenFile = 2379;
constexpr uint32_t kStrRefErrorCaption = 63838;

std::string Lower(const std::string& text) { return plat::sys::LowerCase(text); }

// The document's file name without folder and extension.
std::string DocumentStem(const CExoString& path) {
    std::string name = plat::rtl::ExtractFileName(ModuleText(path));
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

}  // namespace

bool TfrmFrame::SelectArea(const CExoString& areaName) {
    const std::string name = ModuleText(areaName);
    if (AreaViewer != nullptr) {
        if (Lower(DocumentStem(AreaViewer->FileName)) == Lower(name)) return true;
        if (TabsEnabled) {
            const int index = EditorTabs != nullptr ? FindEditorTab(areaName) : -1;
            if (index >= 0) {
                EditorTabs->SetActivePage(EditorTabs->Pages(index));
                pcEditorChange(EditorTabs);
                return true;
            }
        } else if (!CloseAreaViewer(true)) {
            return false;
        }
    }

    for (uint16_t type : {kAreaResType, kInstanceResType, kCommentResType})
        if (WarnIfHakResource(ToolsetGlobals.HakPaks, areaName, type)) break;

    TMousePtr cursor(crHourGlass);
    TWinControl* host = pArea;
    if (TabsEnabled) {
        if (EditorTabs == nullptr) {
            EditorTabs = new TPageControl(this);
            EditorTabs->SetName("pcEditor");
            EditorTabs->SetParent(pArea);
            EditorTabs->SetAlign(alClient);
            EditorTabs->OnChange = [this](TObject* s) { pcEditorChange(s); };
            // The tab menu opens from the page control's right click, on a tab only.
            EditorTabs->OnMouseUp = [this](TObject* s, TMouseButton button, TShiftState shift, int x, int y) {
                pcEditorMouseUp(s, button, shift, x, y);
            };
        }
        // The viewer that was current goes quiet on its tab while the new one plays.
        if (AreaViewer != nullptr) AreaViewer->SetAmbientEnabled(false);
        auto* sheet = new TTabSheet(EditorTabs);
        sheet->SetPageControl(EditorTabs);
        sheet->SetImageIndex(-1);
        sheet->SetCaption(plat::rtl::ToUString(name));
        EditorTabs->SetActivePage(sheet);
        AreaViewer = nullptr;
        host = sheet;
    }
    OpenAreaViewer(host);
    // The views share their display lists through the program's one GL context.

    const CExoString path((ModuleText(Module != nullptr ? Module->WorkDirectory : CExoString()) + "\\" + name + ".are").c_str());
    if (!AreaViewer->OpenFile(path)) {
        // The view stays empty under the area's name; the designer learns why.
        FrameBox(this, FormatTlkString(kStrRefCannotOpenFile, name + ".are"), kStrRefErrorCaption, MB_OK | MB_ICONERROR);
        return false;
    }

    fraInventory->ShowArea(CResRef(name.c_str()));
    fraPalettes->LoadDoorPalette();
    EnableBlueprintWizards(true);
    actShowPaneVisualCameraControls->SetEnabled(true);
    actCut->SetEnabled(true);
    actCopy->SetEnabled(true);
    miCamera->SetEnabled(true);
    fraPalettes->LoadTerrainPalette();
    BindUndoToCurrentViewer();
    (sbModeTerrain->Down() ? sbModeTerrain : sbModeObject)->Click();
    SetStatusMode(1);
    AreaViewer->ApplyAreaSounds();
    AreaViewer->Invalidate();
    UpdateTabCaptions();
    // With no palette tree showing, the pane starts on the terrain.
    if (fraPalettes->GetActiveTreeView() == nullptr) fraPalettes->sbTerrain->Click();
    return true;
}

void TfrmFrame::OpenAreaViewer(TWinControl* host) {
    delete AreaViewer;
    AreaViewer = nullptr;
    StoreLayout();
    sbRecenter->SetEnabled(true);

    AreaViewer = new TfrmViewerArea(nullptr);
    AreaViewer->Settings = KRTOptions;
    AreaViewer->ApplyViewSettings();
    AreaViewer->SetParent(host);
    AreaViewer->SetAlign(alClient);
    if (!ViewerLink) ViewerLink = std::make_unique<TFrameViewerLink>(*this);
    AreaViewer->AttachFrame(ViewerLink.get());

    EnableSelectMode(true);
    EnableObjectFilters(true);
    EnablePreviewActions(true);
    AreaViewer->Show();

    spPalettes->SetVisible(PaletteVisible);
    fraPalettes->SetVisible(PaletteVisible);
    if (PaletteVisible) {
        spPalettes->SetLeft(host->Left() + host->Width());
        fraPalettes->SetLeft(spPalettes->Left() + spPalettes->Width());
    }
    actShowPanePalette->SetEnabled(true);

    TToolButton* const order[] = {sbDrawCreatures, sbDrawDoors,  sbDrawEncounters, sbDrawItems,     sbDrawPlaceables,
                                  sbDrawSounds,    sbDrawStores, sbDrawTriggers,   sbDrawWaypoints, sbDrawStartLocation};
    for (TToolButton* button : order) sbDrawModeChange(button);
}

bool TfrmFrame::CloseViewer(TfrmViewerArea* viewer, bool ask) {
    if (viewer != nullptr && viewer->IsModified()) {
        const int answer = ask ? AskSaveArea() : IDYES;
        if (answer == IDCANCEL) return false;
        if (answer == IDYES && !viewer->Save()) return false;
    }
    if (viewer != nullptr) {
        viewer->Hide();
        delete viewer;
    }
    SetStatusMode(0);
    return true;
}

bool TfrmFrame::CloseAreaViewer(bool ask) {
    if (!CloseViewer(AreaViewer, ask)) return false;
    AreaViewer = nullptr;
    // The contents pane no longer shows an area as open, nor offers its objects' commands.
    if (!TabsEnabled && fraInventory != nullptr) {
        fraInventory->CurrentAreaNode = nullptr;
        fraInventory->tvMain->Invalidate();
    }
    BindUndoToCurrentViewer();
    return true;
}

void TfrmFrame::BindUndoToCurrentViewer() {
    if (g_pUndoManager == nullptr) return;
    g_pUndoManager->Reset(AreaViewer != nullptr ? AreaViewer->GetArea() : nullptr, UndoDepth);
    if (AreaViewer != nullptr) AreaViewer->UpdateUndoRedo(0, 0);
}

std::vector<TfrmViewerArea*> TfrmFrame::OpenViewers() {
    std::vector<TfrmViewerArea*> viewers;
    if (TabsEnabled && EditorTabs != nullptr) {
        for (int i = 0; i < EditorTabs->PageCount(); ++i)
            if (TfrmViewerArea* viewer = GetTabViewer(EditorTabs->Pages(i))) viewers.push_back(viewer);
    } else if (AreaViewer != nullptr) {
        viewers.push_back(AreaViewer);
    }
    return viewers;
}

void TfrmFrame::EnableViewerCommands() {
    EnableSelectMode(true);
    EnableObjectFilters(true);
    EnablePreviewActions(true);
    sbRecenter->SetEnabled(true);
    EnableBlueprintWizards(true);
    actShowPaneVisualCameraControls->SetEnabled(true);
    actCut->SetEnabled(true);
    actCopy->SetEnabled(true);
    miCamera->SetEnabled(true);
    spPalettes->SetVisible(PaletteVisible);
    fraPalettes->SetVisible(PaletteVisible);
    actShowPanePalette->SetEnabled(true);
}

void TfrmFrame::SuspendModuleCommands() { DisableModuleActions(); }

void TfrmFrame::ResumeModuleCommands() {
    EnableModuleActions();
    // Switching to an area already shown opens no viewer, so nothing else would switch the
    // area commands that DisableModuleActions took away back on.
    if (AreaViewer != nullptr) EnableViewerCommands();
}
