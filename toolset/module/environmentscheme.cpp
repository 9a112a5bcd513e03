/*
 * Turns one row of a 2DA table into lighting, fog, weather and shadow values.
 * ReadEnvironmentScheme settles the day and night mode from a text cell, then fills the numbers
 * through small cell helpers. It assigns every field of the scheme, so a reused struct carries
 * nothing over from an earlier row.
 */
#include "module/environmentscheme.h"

#include <string>

#include "exobase/c2da.h"

namespace {

int32_t IntegerCell(const C2DA& table, int row, const char* column) {
    // The result of the lookup is not looked at, so the 0 set here is what comes back when nothing
    // is stored.
    int32_t value = 0;
    table.GetInteger(row, CExoString(column), value);
    return value;
}

uint8_t ByteCell(const C2DA& table, int row, const char* column) {
    // Wraps instead of clamping: 300 becomes 44 and -1 becomes 255.
    return static_cast<uint8_t>(IntegerCell(table, row, column) & 0xFF);
}

// Red, green and blue columns of one prefix, each kept to its byte.
uint32_t ColourCells(const C2DA& table, int row, const std::string& prefix) {
    const uint32_t red = static_cast<uint32_t>(IntegerCell(table, row, (prefix + "_RED").c_str())) & 0xFF;
    const uint32_t green = static_cast<uint32_t>(IntegerCell(table, row, (prefix + "_GREEN").c_str())) & 0xFF;
    const uint32_t blue = static_cast<uint32_t>(IntegerCell(table, row, (prefix + "_BLUE").c_str())) & 0xFF;
    // Red 10, green 20 and blue 30 give 10 + 5120 + 1966080 = 1971210.
    return red + 256 * green + 65536 * blue;
}

}  // namespace

void ReadEnvironmentScheme(const C2DA& table, int row, TEnvironmentScheme& scheme) {
    CExoString dayNight;
    table.GetString(row, CExoString("DAYNIGHT"), dayNight);
    // Exact texts: "Cycle" is not "cycle".
    if (dayNight == CExoString("cycle")) {
        scheme.DayNightCycle = 1;
        scheme.IsNight = 0;
    } else if (dayNight == CExoString("light")) {
        scheme.DayNightCycle = 0;
        scheme.IsNight = 0;
    } else {
        scheme.DayNightCycle = 0;
        scheme.IsNight = 1;
    }
    scheme.SunAmbientColor = ColourCells(table, row, "LIGHT_AMB");
    scheme.SunDiffuseColor = ColourCells(table, row, "LIGHT_DIFF");
    scheme.MoonAmbientColor = ColourCells(table, row, "DARK_AMB");
    scheme.MoonDiffuseColor = ColourCells(table, row, "DARK_DIFF");
    scheme.SunFogColor = ColourCells(table, row, "LIGHT_FOG");
    scheme.MoonFogColor = ColourCells(table, row, "DARK_FOG");
    // The bare column holds the amount; the same text with a colour suffix named the fog colour
    // above.
    scheme.SunFogAmount = ByteCell(table, row, "LIGHT_FOG");
    scheme.MoonFogAmount = ByteCell(table, row, "DARK_FOG");
    scheme.SunShadows = ByteCell(table, row, "LIGHT_SHADOWS");
    scheme.MoonShadows = ByteCell(table, row, "DARK_SHADOWS");
    scheme.ChanceRain = ByteCell(table, row, "RAIN");
    scheme.ChanceSnow = ByteCell(table, row, "SNOW");
    scheme.ChanceLightning = ByteCell(table, row, "LIGHTNING");
    scheme.WindPower = ByteCell(table, row, "WIND");
    scheme.SkyBox = ByteCell(table, row, "SKYBOX");
    // GetFloat writes straight into the field, so it is reset first.
    scheme.ShadowAlpha = 0.0f;
    table.GetFloat(row, CExoString("SHADOW_ALPHA"), scheme.ShadowAlpha);
}
