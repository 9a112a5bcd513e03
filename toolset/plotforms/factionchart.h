// The faction editor's bar chart as a view-model: the bars' geometry and colours for the
// selected faction, picking a bar under the pointer, and the value a drag sets. The GL panel
// only draws what this computes; picking is done on the same geometry, so no GL selection
// pass is needed.
#pragma once
#include <cstdint>
#include <vector>

class FactionSystem;

struct ChartColour {
    float Red = 0, Green = 0, Blue = 0;
};

struct ChartBar {
    int32_t Faction = -1;  // the shown faction
    bool Green = false;    // the inverse bar: the shown faction's regard for the selected one
    int32_t Left = 0, Right = 0;
    int32_t Value = 0;  // the bar's height
    ChartColour Colour;
};

struct ChartPick {
    int32_t Faction = -1;  // -1: nothing picked
    bool Green = false;
};

namespace factionchart {

// The chart's orthographic bounds.
inline constexpr double kLeft = -20, kRight = 100, kBottom = -20, kTop = 110;
// The side of the square pick region, in pixels.
inline constexpr double kPickSize = 5;

// The width of one bar for `shown` factions drawn; with the inverse bars it is halved.
int32_t BarWidth(int32_t shown, bool inverse);
// Red for 0, blue for 100, in between linearly (values outside 0..100 extrapolate).
ChartColour BarColour(int32_t value);
// The bars in drawing order. Reading the values creates missing pairs with 100.
std::vector<ChartBar> Layout(FactionSystem& factions, int32_t selected, const std::vector<int32_t>& shown,
                             bool inverse);
// The first bar in drawing order that meets the pick region around the pointer (client
// coordinates, y downwards); every bar counts at its full height of 100.
ChartPick Pick(const std::vector<ChartBar>& bars, int x, int y, int viewportWidth, int viewportHeight);
// The chart's y at the pointer's client y (the far plane, window y flipped).
double UnprojectY(int y, int viewportHeight);
// The value a drag to client y sets: clamped to 0..100 and truncated.
int32_t DragValue(int y, int viewportHeight);
// The status-line StrRef for the holder's reputation toward the target.
uint32_t StatusStrRef(int32_t reputation);

}  // namespace factionchart
