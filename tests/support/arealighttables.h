// Fixture rule tables of area lighting: "lightcolor" (32 rows of RED, GREEN, BLUE and the
// swatch columns) and "environment" (lighting schemes covering each DAYNIGHT case).
#pragma once
#include <string>

namespace krtest {

// Row i: RED i / 32, GREEN 0.25, BLUE 0.75 (exact in binary), the same in the TOOLSET columns.
std::string LightColorTableText();

// Rows of "environment", every column the area reads:
//   0 "cycle": ambient (0, 128, 255), diffuse (1, 2, 3), moon ambient (10, 20, 30), moon diffuse
//     (40, 50, 60), fogs (7, 8, 9) / (70, 80, 90), amounts 15 / 300, sun shadows 1, moon 0,
//     SHADOW_ALPHA 0.75, wind 2, snow 5, rain 6, lightning 7, sky box 3; main light 1 choices
//     10 11 12 269, main light 2 20 21 22 23, source lights 1 2 3 4.
//   1 "light": SHADOW_ALPHA 0.999, both shadows on.
//   2 "dark": moon ambient (0, 128, 255), sun shadows 1, moon shadows 0.
//   3 "Cycle" (a different case counts as night), moon shadows 1.
//   4 every cell "****".
std::string EnvironmentTableText();

}  // namespace krtest
