// A lighting scheme: one row of the "environment" table read as the environment values it
// gives an area. The area and the Area Properties dialog both read schemes through it.
#pragma once
#include <cstdint>

class C2DA;

struct TEnvironmentScheme {
    // "cycle": day and night alternate; "light": always day; any other text: always night.
    uint8_t DayNightCycle = 0;
    int32_t IsNight = 1;
    // Colours: red in bits 0-7, green 8-15, blue 16-23; each channel the low byte of its cell.
    uint32_t SunAmbientColor = 0, SunDiffuseColor = 0, MoonAmbientColor = 0, MoonDiffuseColor = 0;
    uint32_t SunFogColor = 0, MoonFogColor = 0;
    // The low byte of each cell.
    uint8_t SunFogAmount = 0, MoonFogAmount = 0, SunShadows = 0, MoonShadows = 0;
    uint8_t ChanceRain = 0, ChanceSnow = 0, ChanceLightning = 0, WindPower = 0, SkyBox = 0;
    // "SHADOW_ALPHA" as stored (single precision), 0 when the cell is missing.
    float ShadowAlpha = 0.0f;
};

// Missing integer cells read as 0, a missing DAYNIGHT as always night.
void ReadEnvironmentScheme(const C2DA& table, int row, TEnvironmentScheme& scheme);
