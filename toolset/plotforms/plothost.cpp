/*
 * Forwards each call to the main window installed in g_pPlotHost, testing the pointer afresh every
 * time and keeping no copy, so a host may come or go between two calls.
 */
#include "plotforms/plothost.h"

PlotHost* g_pPlotHost = nullptr;

namespace plothost {

void SetModified() {
    if (g_pPlotHost) g_pPlotHost->SetModified();
}

void RestoreIdleHandler() {
    if (g_pPlotHost) g_pPlotHost->RestoreIdleHandler();
}

plat::gl::Context* AreaShareContext() { return g_pPlotHost ? g_pPlotHost->AreaShareContext() : nullptr; }

CResRef ModuleAcquireScript() { return g_pPlotHost ? g_pPlotHost->ModuleAcquireScript() : CResRef(); }

void SetModuleAcquireScript(const CResRef& resRef) {
    if (g_pPlotHost) g_pPlotHost->SetModuleAcquireScript(resRef);
}

DialogHost* ObjectDialogHost() { return g_pPlotHost ? g_pPlotHost->ObjectDialogHost() : nullptr; }

}  // namespace plothost
