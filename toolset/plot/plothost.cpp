/*
 * Keeps the main window pointer and forwards the modified mark.
 */
#include "plot/plothost.h"

PlotHost* g_pPlotHost = nullptr;

namespace plothost {

void SetModified() {
    if (g_pPlotHost) g_pPlotHost->SetModified();
}

}  // namespace plothost
