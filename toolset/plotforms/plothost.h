// What the plot subsystem's dialogs ask of the main window. The main window installs itself in
// g_pPlotHost while it exists; with none installed the calls do nothing (the GL context and the
// item-acquired script are then none).
#pragma once
#include "exobase/exostring.h"

namespace plat::gl { class Context; }
class DialogHost;

class PlotHost {
public:
    virtual ~PlotHost() = default;
    // Sets the open module's modified mark.
    virtual void SetModified() = 0;
    // Gives the main window its idle handler back after a dialog with a 3-D preview.
    virtual void RestoreIdleHandler() {}
    // The GL context of the current area view, which dialogs with a 3-D preview share; null
    // without an area view.
    virtual plat::gl::Context* AreaShareContext() { return nullptr; }
    // The open module's item-acquired script ("Mod_OnAcquirItem"); empty without a module.
    virtual CResRef ModuleAcquireScript() { return CResRef(); }
    virtual void SetModuleAcquireScript(const CResRef&) {}
    // What the object dialogs opened for a plot ask of the main window (their conversation and
    // inventory editors); null without one.
    virtual DialogHost* ObjectDialogHost() { return nullptr; }
};

// The main window; null without one.
extern PlotHost* g_pPlotHost;

// The calls through g_pPlotHost.
namespace plothost {
void SetModified();
void RestoreIdleHandler();
plat::gl::Context* AreaShareContext();
CResRef ModuleAcquireScript();
void SetModuleAcquireScript(const CResRef& resRef);
DialogHost* ObjectDialogHost();
}  // namespace plothost
