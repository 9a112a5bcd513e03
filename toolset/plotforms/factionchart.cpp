/*
 * Computes the bars of a reputation chart and answers questions about the pointer, without drawing
 * anything. Layout places the bars in chart units, Pick maps a square of pixels into the same
 * units to find a bar, and DragValue turns a pointer height into a reputation. The conversions use
 * the bounds in the header, so the projection that draws the bars has to use them too.
 */
#include "plotforms/factionchart.h"

#include <algorithm>
#include <cmath>

#include "module/factionsystem.h"

namespace factionchart {

namespace {

constexpr int32_t kChartWidth = 90;
constexpr int32_t kGap = 5;

// A window coordinate (pixels from the viewport's left or bottom) in chart units.
double ToChartX(double windowX, int viewportWidth) {
    return kLeft + windowX / viewportWidth * (kRight - kLeft);
}
double ToChartY(double windowY, int viewportHeight) {
    return kBottom + windowY / viewportHeight * (kTop - kBottom);
}

}  // namespace

int32_t BarWidth(int32_t shown, bool inverse) {
    if (shown <= 0) return 0;
    // Five shown factions give 90 / 5 - 5 = 13 units. With inverse bars each is (13 - 1) / 2 = 6
    // wide, so the pair and the unit between them fill the same 13.
    int32_t width = kChartWidth / shown - kGap;
    if (inverse) width = (width - 1) / 2;
    return width;
}

ChartColour BarColour(int32_t value) {
    const float v = static_cast<float>(value) / 100.0f;
    return {1.0f - v, 0.0f, v};
}

std::vector<ChartBar> Layout(FactionSystem& factions, int32_t selected, const std::vector<int32_t>& shown,
                             bool inverse) {
    std::vector<ChartBar> bars;
    if (selected < 0 || shown.empty()) return bars;
    const int32_t width = BarWidth(static_cast<int32_t>(shown.size()), inverse);
    int32_t x = 0;
    for (int32_t faction : shown) {
        ChartBar bar;
        bar.Faction = faction;
        bar.Left = x;
        bar.Right = x + width;
        bar.Value = factions.GetReputation(faction, selected, true);
        bar.Colour = BarColour(bar.Value);
        bars.push_back(bar);
        // Faction 0 gets no inverse bar, so its slot is narrower than the others.
        if (inverse && faction != 0) {
            x += width + 1;
            ChartBar green;
            green.Faction = faction;
            green.Green = true;
            green.Left = x;
            green.Right = x + width;
            green.Value = factions.GetReputation(selected, faction, true);
            green.Colour = {0.0f, 1.0f, 0.0f};
            bars.push_back(green);
        }
        x += width + kGap;
    }
    return bars;
}

ChartPick Pick(const std::vector<ChartBar>& bars, int x, int y, int viewportWidth, int viewportHeight) {
    if (viewportWidth <= 0 || viewportHeight <= 0) return {};
    const double windowY = viewportHeight - y;
    const double half = kPickSize / 2;
    const double left = ToChartX(x - half, viewportWidth), right = ToChartX(x + half, viewportWidth);
    const double bottom = ToChartY(windowY - half, viewportHeight), top = ToChartY(windowY + half, viewportHeight);
    for (const ChartBar& bar : bars) {
        // From 19 shown factions on, BarWidth is negative and Right lies left of Left, hence min
        // and max.
        const double barLeft = std::min(bar.Left, bar.Right), barRight = std::max(bar.Left, bar.Right);
        if (right < barLeft || left > barRight) continue;
        if (top < 0 || bottom > 100) continue;
        return {bar.Faction, bar.Green};
    }
    return {};
}

double UnprojectY(int y, int viewportHeight) {
    if (viewportHeight <= 0) return 0;
    return ToChartY(viewportHeight - y - 1, viewportHeight);
}

int32_t DragValue(int y, int viewportHeight) {
    // In a viewport 130 pixels high, y = 29 gives chart value 80, while y = 0 gives 109, clamped
    // to 100.
    const double value = std::clamp(UnprojectY(y, viewportHeight), 0.0, 100.0);
    return static_cast<int32_t>(std::trunc(value));
}

uint32_t StatusStrRef(int32_t reputation) {
    if (reputation >= 90) return 52966;
    if (reputation <= 10) return 52964;
    return 52965;
}

}  // namespace factionchart
