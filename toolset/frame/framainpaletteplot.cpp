// The palette pane's plot area: the plot pane made by the main window inside the plot panel,
// the question before a blueprint a plot uses is deleted, the Plot Wizard command, and what the
// plot dialogs ask of the main window.
#include <string>

#include "frame/frame.h"
#include "frame/framainpalette.h"
#include "module/ifo.h"
#include "module/module.h"
#include "plat/ui/dialogs.h"
#include "plot/plotfile.h"
#include "plotwizard/plotmanager.h"
#include "plotwizard/plotwizard.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// The plot pane as the palette sees it.
class TfraPlotManagerPane : public TfraPlotManager, public TPlotManagerPane {
    PLAT_CLASS(TfraPlotManagerPane, TfraPlotManager)
public:
    explicit TfraPlotManagerPane(plat::rtl::TComponent* owner) : TfraPlotManager(owner) {}
    TControl* Control() override { return this; }
    void Localize() override { TfraPlotManager::Localize(); }
    void SetBlueprintSelected(std::function<void(int32_t type, const CResRef& resRef)> callback) override {
        // The plot manager reports a template object, while the palette wants a type and a ResRef,
        // so both are read at the moment of the call. The callback is moved into the lambda, which
        // keeps it alive as long as the pane holds it.
        SetSelectCallback([callback = std::move(callback)](TKRTemplate* blueprint) {
            if (callback && blueprint)
                callback(GetBlueprintResType(blueprint), CResRef(GetBlueprintResRefText(blueprint)));
        });
    }
    void SetPlotsChanged(std::function<void()> callback) override { SetRefreshCallback(std::move(callback)); }
    void Load(const CExoString& acquireScript) override {
        // The script name goes in first, so that it is in place while the plots load.
        SetAcquireScriptName(acquireScript);
        LoadPlots();
    }
    void SavePlots() override { SaveGroups(); }
    CExoString PlotsUsingBlueprint(const CResRef& resRef, int32_t type) override {
        // The base class must be named here: an unqualified call would find this override and call
        // itself without end.
        return TfraPlotManager::PlotsUsingBlueprint(resRef, static_cast<uint16_t>(type));
    }
};

// Finds the position of the acquire event in the module's script table by its label. The
// std::string makes this a comparison of text, not of pointers. Both callers treat -1 as no such
// event.
int AcquireScriptEvent() {
    for (int i = 0; i < kModuleEventCount; ++i)
        if (std::string(kModuleEventScripts[i].label) == "Mod_OnAcquirItem") return i;
    return -1;
}

}  // namespace

void TfrmFrame::InstallPlotPane() {
    // The palette frame is the owner, so it frees the pane along with itself.
    auto* pane = new TfraPlotManagerPane(fraPalettes);
    pane->SetName("fraPlotManager1");
    fraPalettes->InstallPlotManager(pane);
    actWizardPlot->SetOnExecute([this](TObject* s) { actWizardPlotExecute(s); });
}

void TfrmFrame::actWizardPlotExecute(TObject*) {
    auto* wizard = new TdlgPlotWizard(this);
    wizard->ShowModal();
    // The flag has to be copied before Free, as the wizard is gone afterwards.
    const bool refresh = wizard->RefreshNeeded;
    wizard->Free();
    if (refresh) fraPalettes->OnPlotsChanged();
}

plat::gl::Context* TfrmFrame::AreaShareContext() { return AreaViewer ? AreaViewer->GLContext : nullptr; }

CResRef TfrmFrame::ModuleAcquireScript() {
    // The same index serves the getter and the setter, so both touch one slot of EventScripts.
    // Without a module the getter gives an empty ResRef and the setter does nothing.
    const int event = AcquireScriptEvent();
    if (Module == nullptr || !Module->ModuleInfo || event < 0) return CResRef();
    return Module->ModuleInfo->EventScripts[event];
}

void TfrmFrame::SetModuleAcquireScript(const CResRef& resRef) {
    const int event = AcquireScriptEvent();
    if (Module == nullptr || !Module->ModuleInfo || event < 0) return;
    Module->ModuleInfo->EventScripts[event] = resRef;
}

// True means the deletion may go on. With no plot using the blueprint there is no question;
// otherwise No is the default button and only Yes gives true.
bool TfraMainPalette::ConfirmPlotBlueprintDelete(int32_t resourceType, const CResRef& resRef) {
    if (PlotManager == nullptr || PlotManager->PlotsUsingBlueprint(resRef, resourceType).IsEmpty()) return true;
    return ShowMessageBoxHidePreview(this, "Remove Plot?", FormatTlkString(58002).Text(),
                                     MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING) == IDYES;
}
