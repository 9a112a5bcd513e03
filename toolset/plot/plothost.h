// What the plot subsystem's dialogs ask of the main window. The main window installs itself in
// g_pPlotHost while it exists; with none installed the calls do nothing.
#pragma once

class PlotHost {
public:
    virtual ~PlotHost() = default;
    // Sets the open module's modified mark.
    virtual void SetModified() = 0;
};

// The main window; null without one.
extern PlotHost* g_pPlotHost;

// The calls through g_pPlotHost.
namespace plothost {
void SetModified();
}  // namespace plothost
