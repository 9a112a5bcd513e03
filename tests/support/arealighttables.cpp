/*
 * Builds two rule tables as whitespace-separated 2DA text, one from a loop and one from literal
 * rows. Both functions keep no state and return a fresh string on each call, so tests may ask for
 * them in any order.
 */
#include "support/arealighttables.h"

#include <cstdio>
#include <vector>

namespace krtest {

std::string LightColorTableText() {
    std::string text = "2DA V2.0\n\n   RED GREEN BLUE TOOLSETRED TOOLSETGREEN TOOLSETBLUE\n";
    for (int row = 0; row < 32; ++row) {
        char line[128];
        // Five decimals hold every multiple of 1/32 in full, so the text loses nothing: row 1
        // prints 0.03125 and row 31 prints 0.96875.
        std::snprintf(line, sizeof(line), "%d %.5f 0.25 0.75 %.5f 0.25 0.75\n", row, row / 32.0, row / 32.0);
        text += line;
    }
    return text;
}

std::string EnvironmentTableText() {
    const char* header =
        "LABEL DAYNIGHT LIGHT_AMB_RED LIGHT_AMB_GREEN LIGHT_AMB_BLUE LIGHT_DIFF_RED LIGHT_DIFF_GREEN "
        "LIGHT_DIFF_BLUE DARK_AMB_RED DARK_AMB_GREEN DARK_AMB_BLUE DARK_DIFF_RED DARK_DIFF_GREEN DARK_DIFF_BLUE "
        "LIGHT_FOG_RED LIGHT_FOG_GREEN LIGHT_FOG_BLUE DARK_FOG_RED DARK_FOG_GREEN DARK_FOG_BLUE LIGHT_FOG DARK_FOG "
        "LIGHT_SHADOWS DARK_SHADOWS SHADOW_ALPHA WIND SNOW RAIN LIGHTNING SKYBOX MAIN1_COLOR1 MAIN1_COLOR2 "
        "MAIN1_COLOR3 MAIN1_COLOR4 MAIN2_COLOR1 MAIN2_COLOR2 MAIN2_COLOR3 MAIN2_COLOR4 SECONDARY_COLOR1 "
        "SECONDARY_COLOR2 SECONDARY_COLOR3 SECONDARY_COLOR4";
    // The leading number is the row index and has no name in the header; the cells after it match
    // the header by position alone. A column added to the header therefore needs a cell at the
    // same place in every row.
    const std::vector<std::string> rows = {
        "0 Cycle cycle 0 128 255 1 2 3 10 20 30 40 50 60 7 8 9 70 80 90 15 300 1 0 0.75 2 5 6 7 3 "
        "10 11 12 269 20 21 22 23 1 2 3 4",
        "1 Light light 5 5 5 6 6 6 7 7 7 8 8 8 0 0 0 0 0 0 0 0 1 1 0.999 0 0 0 0 0 1 1 1 1 2 2 2 2 3 3 3 3",
        "2 Dark dark 1 1 1 2 2 2 0 128 255 3 3 3 0 0 0 0 0 0 0 0 1 0 0.5 0 0 0 0 0 4 4 4 4 5 5 5 5 6 6 6 6",
        "3 Upper Cycle 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0.25 0 0 0 0 0 1 1 1 1 1 1 1 1 1 1 1 1",
        "4 Empty **** **** **** **** **** **** **** **** **** **** **** **** **** **** **** **** **** **** "
        "**** **** **** **** **** **** **** **** **** **** **** **** **** **** **** **** **** **** **** "
        "**** **** **** **** ****",
    };
    std::string text = std::string("2DA V2.0\n\n   ") + header + "\n";
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

}  // namespace krtest
