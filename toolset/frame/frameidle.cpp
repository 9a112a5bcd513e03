// The idle loop, the deferred start-up on the first resize, the status bar's
// panels, dropped files, and the handlers the design binds.
#include <algorithm>

#include "exobase/exostring.h"
#include "frame/frame.h"
#include "plat/sys/codepage.h"
#include "plat/ui/messages.h"
#include "plat/ui/windowstate.h"
#include "services/krtoptions.h"
#include "veyra/render/frameclock.h"
#include "viewer/frmpreview.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

void TfrmFrame::RestoreIdleHandler() {
    Application->OnIdle = [this](TObject* sender, bool& done) { RenderOnIdle(sender, done); };
}

void TfrmFrame::RenderOnIdle(TObject*, bool& done) {
    if (!Application->Active()) {
        // While another program has the keyboard the view is drawn only where the display shows
        // it again (its expose); what changed meanwhile is taken as seen, so that the view does
        // not owe frames nothing will draw (the activation that ends this is itself a change).
        if (AreaViewer != nullptr) AreaViewer->FrameWanted();
        done = true;
        return;
    }
    // A minimised or unmapped main window shows nothing: no frame is drawn until it is back
    // (the loop sleeps meanwhile).
    if (!plat::ui::WindowExposed(this)) {
        done = true;
        return;
    }
    VeyFrameClockTick();
    // The area view is drawn again only when something may have changed or it moves by itself:
    // a still software-drawn view would otherwise cost most of a core.
    bool drawing = false;
    if (AreaViewer != nullptr && AreaViewer->FrameWanted()) {
        AreaViewer->FormPaint(AreaViewer);
        drawing = true;
    }
    if (TfrmPreview* preview = PreviewForm(); preview != nullptr && preview->Visible() && preview->FrameWanted()) {
        preview->FormPaint(preview);
        drawing = true;
    }
    // Only views that drew ask for the next frame. Still ones let the loop sleep until input, a
    // timer or posted work wakes it, and each wake runs this pass again, so a change is drawn
    // then; asking every frame would refresh every action's state sixty times a second.
    done = !drawing;
}

void TfrmFrame::FormResize(TObject*) {
    // The first resize comes while the window is being shown, before the window manager has put
    // it in its place: a question asked now would stand centred over where the window was not.
    // The start-up waits for the window to be placed and active; a display that never makes it
    // active gets it a second later.
    if (!Active()) {
        if (StartUpPending && StartUpFallback == nullptr) {
            StartUpFallback = new TTimer(this);
            StartUpFallback->SetInterval(1000);
            StartUpFallback->OnTimer = [this](TObject*) {
                StartUpFallback->SetEnabled(false);
                RunPendingStartUp();
            };
            StartUpFallback->SetEnabled(true);
        }
        return;
    }
    RunPendingStartUp();
}

void TfrmFrame::RunPendingStartUp() {
    if (!StartUpPending || StartUpRunning) return;
    StartUpRunning = true;
    // The window manager's word on where the window stands may still wait behind the
    // activation: taken first, so that a question is centred over the window as it stands.
    if (Application) Application->ProcessMessages();
    RunStartUpActions();
    StartUpPending = false;
    StartUpRunning = false;
}

void TfrmFrame::RunStartUpActions() {
    // The module named on the command line: "/noxp1" and "/noxp2" are skipped, and
    // "-userdirectory" with the folder after it.
    std::string moduleFile;
    const std::vector<std::string>& arguments = StartUpArguments.Arguments;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string lower = plat::sys::LowerCase(arguments[i]);
        if (lower == "/noxp1" || lower == "/noxp2") continue;
        if (lower == "-userdirectory") {
            ++i;
            continue;
        }
        moduleFile = arguments[i];
        break;
    }
    CommandLineModule = moduleFile;
    if (!CheckInterruptedWorkDirectory()) return;
    if (!CommandLineModule.empty() && !Module) OpenModule(CExoString(CommandLineModule.c_str()));
    if (KRTOptions && KRTOptions->ShowWelcome && !Module && CommandLineModule.empty()) ShowWelcome();
}

void TfrmFrame::sbFrameResize(TObject*) {
    if (sbFrame->PanelCount() < 2) return;
    sbFrame->Panels(0)->SetWidth(std::max(0, sbFrame->Width() - sbFrame->Panels(1)->Width()));
}

std::string TfrmFrame::FirstDroppedPath(uintptr_t drop) {
    if (DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0) == 0) return {};
    // The length first, so that a long path is taken whole.
    const uint32_t length = DragQueryFile(drop, 0, nullptr, 0);
    std::string path(static_cast<size_t>(length) + 1, '\0');
    const uint32_t copied = DragQueryFile(drop, 0, path.data(), length + 1);
    path.resize(copied);
    return path;
}

void TfrmFrame::OpenDroppedFile(uintptr_t drop) {
    DroppedModule = FirstDroppedPath(drop);
    DragFinish(drop);
    if (!DroppedModule.empty()) OpenModule(CExoString(DroppedModule.c_str()));
}

void TfrmFrame::WndProc(TMessage& message) {
    if (message.Msg == WM_DROPFILES) {
        OpenDroppedFile(message.WParam);
        return;
    }
    TForm::WndProc(message);
}

void TfrmFrame::BindHandlers() {
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnCloseQuery = [this](TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };
    miFileExit->OnClick = [this](TObject* s) { miFileExitClick(s); };
    miFileExit->SetEnabled(true);
    miTestModule->OnClick = [this](TObject* s) { miTestModuleClick(s); };
    actClose->SetOnExecute([this](TObject* s) { actCloseExecute(s); });
    actCloseSilent->SetOnExecute([this](TObject* s) { actCloseSilentExecute(s); });
    actOpen->SetOnExecute([this](TObject* s) { actOpenExecute(s); });
    actSave->SetOnExecute([this](TObject* s) { actSaveExecute(s); });
    actCopy->SetOnExecute([this](TObject* s) { actCopyExecute(s); });
    actCut->SetOnExecute([this](TObject* s) { actCutExecute(s); });
    for (TAction* action : {actCopy, actCut}) action->OnUpdate = [this](TObject* s) { actCopyCutUpdate(s); };
    actPaste->SetOnExecute([this](TObject* s) { actPasteExecute(s); });
    actSaveAs->SetOnExecute([this](TObject* s) { actSaveAsExecute(s); });
    actSaveToSavegame->SetOnExecute([this](TObject* s) { actSaveToSavegameExecute(s); });
    sbFrame->OnResize = [this](TObject* s) { sbFrameResize(s); };
    miView->OnClick = [this](TObject* s) { miViewClick(s); };
    pmToolbars->OnPopup = [this](TObject* s) { pmToolbarsPopup(s); };
    sbModeTerrain->OnClick = [this](TObject* s) { sbModeChange(s); };
    sbModeObject->OnClick = [this](TObject* s) { sbModeChange(s); };
    actAbout->SetOnExecute([this](TObject* s) { actAboutExecute(s); });
    actFindStart->SetOnExecute([this](TObject* s) { actFindStartExecute(s); });
    actShowPaneModuleContents->SetOnExecute([this](TObject* s) { actShowPaneModuleContentsExecute(s); });
    actShowPaneMessageLog->SetOnExecute([this](TObject* s) { actShowPaneMessageLogExecute(s); });
    actShowPaneVisualCameraControls->SetOnExecute([this](TObject* s) { actShowPaneVisualCameraControlsExecute(s); });
    actShowPanePalette->SetOnExecute([this](TObject* s) { actShowPanePaletteExecute(s); });
    actShowPaneToolbar->SetOnExecute([this](TObject* s) { actShowPaneToolbarExecute(s); });
    actShowToolbarFile->SetOnExecute([this](TObject* s) { actShowToolbarFileExecute(s); });
    actShowToolbarDisplay->SetOnExecute([this](TObject* s) { actShowToolbarDisplayExecute(s); });
    actShowToolbarSelectMode->SetOnExecute([this](TObject* s) { actShowToolbarSelectModeExecute(s); });
    actShowToolbarFilters->SetOnExecute([this](TObject* s) { actShowToolbarFiltersExecute(s); });
    actShowToolbarPreview->SetOnExecute([this](TObject* s) { actShowToolbarPreviewExecute(s); });
    miEditorTabClose->OnClick = [this](TObject* s) { miEditorTabCloseClick(s); };
    miEditorTabClose->SetEnabled(true);
    BindViewHandlers();
    BindExchangeHandlers();
    BindModuleCommands();
    BindAreaCommands();
    BindBlueprintCommands();
}
