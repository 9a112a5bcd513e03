// Area lighting: the sun or moon and shadows pushed to the scene through the engine's console,
// lighting schemes copied from the "environment" table, and the tiles' random light colours.
#include <charconv>
#include <cmath>
#include <string>

#include "exobase/c2da.h"
#include "module/area.h"
#include "module/areatile.h"
#include "module/environmentscheme.h"
#include "plat/sys/random.h"
#include "veyra/render/console.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/scenedraw.h"

namespace {

constexpr float kSunX = 4000.0f, kSunY = 4500.0f, kSunZ = 7000.0f;
const char* const kTileLightColumns[3] = {"MAIN1_COLOR", "MAIN2_COLOR", "SECONDARY_COLOR"};

// Six decimals as "%f" writes them in the "C" locale, whatever locale the program runs in.
std::string Fixed6(float value) {
    // 64 characters hold the longest finite float: a sign, 39 digits, the point and six decimals.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(value),
                                      std::chars_format::fixed, 6);
    // to_chars writes no terminating zero, so the string must be built from the end pointer it
    // returns.
    return std::string(buffer, result.ptr);
}

std::string ColourText(uint32_t colour) {
    return Fixed6(static_cast<float>(colour & 0xFF) / 255.0f) + " " +
           Fixed6(static_cast<float>((colour >> 8) & 0xFF) / 255.0f) + " " +
           Fixed6(static_cast<float>((colour >> 16) & 0xFF) / 255.0f);
}

// The result starts at 0, which is what the caller gets when GetInteger writes nothing.
int32_t IntegerCell(const C2DA& table, int row, const char* column) {
    int32_t value = 0;
    table.GetInteger(row, CExoString(column), value);
    return value;
}

// The first index is the light, the second the choice. Column names count from 1, so colours[0][2]
// comes from MAIN1_COLOR3.
void ReadTileLightColours(const C2DA& table, int row, uint32_t (&colours)[3][4]) {
    for (int light = 0; light < 3; ++light)
        for (int choice = 0; choice < 4; ++choice)
            colours[light][choice] = static_cast<uint32_t>(
                IntegerCell(table, row, (std::string(kTileLightColumns[light]) + std::to_string(choice + 1)).c_str()));
}

// "enableshadowing" and "disableshadowing": the shadow switch of every light part of the named
// object.
char* SwitchShadowing(char* arguments, int on, const char* usage) {
    // Static because the pointer is returned to the caller; the next call of either command
    // overwrites the text.
    static char reply[64];
    std::string name = arguments != nullptr ? arguments : "";
    // Keeps only the first word: "  sun extra" becomes "sun". Null or blank arguments leave the
    // name empty, which skips the lookup and answers with the usage text, as an unknown name does.
    const size_t start = name.find_first_not_of(" \t");
    name = start == std::string::npos ? std::string() : name.substr(start);
    const size_t end = name.find_first_of(" \t");
    if (end != std::string::npos) name.resize(end);
    Gob* object = name.empty() ? nullptr : GobRegistry::Find(name.c_str());
    if (object == nullptr) {
        std::snprintf(reply, sizeof(reply), "%s", usage);
        return reply;
    }
    List<PartLight*> lights;
    object->CollectLights(&lights);
    for (PartLight* light : lights) light->shadow = on;
    std::snprintf(reply, sizeof(reply), "OK");
    return reply;
}

char* EnableShadowing(char* arguments) {
    return SwitchShadowing(arguments, 1, "usage:  enableshadowing objectname");
}
char* DisableShadowing(char* arguments) {
    return SwitchShadowing(arguments, 0, "usage:  disableshadowing objectname");
}

// These objects tie the command names to their handlers. ApplySunLight spells the same names in
// the commands it executes, so a rename must be made in both places.
ConsoleFunc g_enableShadowingEntry("enableshadowing", &EnableShadowing);
ConsoleFunc g_disableShadowingEntry("disableshadowing", &DisableShadowing);

}  // namespace

void TArea::ApplySunLight() {
    // Areas without a scene have nothing to light.
    if (m_pScene == nullptr) return;
    // The sun is created once and kept in m_pSun; later calls only renew its colours and shadow
    // switch. If creation fails, the next call tries again, and this one still sets the global
    // ShadowOpacity.
    if (m_pSun == nullptr) {
        m_pSun = VeyObjectCreate("gidy_sun", "sun", nullptr);
        if (m_pSun != nullptr) {
            m_pSun->SetPosition(Vector(kSunX, kSunY, kSunZ));
            m_pSun->AddToScene(m_pScene);
        }
    }
    const uint32_t ambient = IsNight ? MoonAmbientColor : SunAmbientColor;
    const uint32_t diffuse = IsNight ? MoonDiffuseColor : SunDiffuseColor;
    const std::string sunName = m_pSun != nullptr ? m_pSun->GetName() : "";
    if (m_pSun != nullptr) {
        VeyConsoleExecute(("controlpart " + sunName + " gidy_sun_amb color " + ColourText(ambient)).c_str());
        VeyConsoleExecute(("controlpart " + sunName + " gidy_sun_diff color " + ColourText(diffuse)).c_str());
    }
    ::ShadowOpacity = static_cast<float>(ShadowOpacity) / 100.0f;
    // Only the flag for the current time of day counts: at night with SunShadows set and
    // MoonShadows clear, the command sent is disableshadowing.
    const bool shadows = (SunShadows && !IsNight) || (MoonShadows && IsNight);
    if (m_pSun != nullptr) VeyConsoleExecute(((shadows ? "enableshadowing " : "disableshadowing ") + sunName).c_str());
}

// Overwrites the area's own lighting, fog, weather and sky settings with the table row that
// LightingScheme selects, then brings the scene and the tiles into line with them.
void TArea::ApplyLightingScheme() {
    C2DA table(CResRef("environment"));
    table.Load();
    const int row = LightingScheme;
    TEnvironmentScheme scheme;
    ReadEnvironmentScheme(table, row, scheme);
    DayNightCycle = scheme.DayNightCycle;
    IsNight = scheme.IsNight;
    SunAmbientColor = scheme.SunAmbientColor;
    SunDiffuseColor = scheme.SunDiffuseColor;
    MoonAmbientColor = scheme.MoonAmbientColor;
    MoonDiffuseColor = scheme.MoonDiffuseColor;
    SunFogColor = scheme.SunFogColor;
    MoonFogColor = scheme.MoonFogColor;
    SunFogAmount = scheme.SunFogAmount;
    MoonFogAmount = scheme.MoonFogAmount;
    SunShadows = scheme.SunShadows;
    MoonShadows = scheme.MoonShadows;
    // A percentage: the product is truncated and kept within 0 to 100.
    const double percent = std::trunc(static_cast<double>(scheme.ShadowAlpha) * 100.0);
    // The negated test also sends NaN to 0, and limiting the value before the cast keeps it within
    // a uint8_t. An alpha of 0.5 gives 50 and 1.7 gives 100; 0.29 gives 28, because the float lies
    // just under 0.29.
    ShadowOpacity = static_cast<uint8_t>(!(percent > 0.0) ? 0.0 : (percent > 100.0 ? 100.0 : percent));
    WindPower = scheme.WindPower;
    ChanceSnow = scheme.ChanceSnow;
    ChanceRain = scheme.ChanceRain;
    ChanceLightning = scheme.ChanceLightning;
    SkyBox = scheme.SkyBox;
    ReadTileLightColours(table, row, m_aTileLightColours);
    // Must follow the assignments above, since it reads IsNight, the colours, the shadow flags and
    // ShadowOpacity from the area.
    ApplySunLight();
    RelightTiles();
}

// Reads just the tile colours for the current LightingScheme and leaves the sun, fog and weather
// fields as they are.
void TArea::LoadTileLightColours() {
    C2DA table(CResRef("environment"));
    table.Load();
    ReadTileLightColours(table, LightingScheme, m_aTileLightColours);
}

void TArea::RelightTiles() {
    LoadTileLightColours();
    // Cells left empty (nothing fitted there) are skipped.
    for (TAreaTile* tile : m_lTiles)
        if (tile != nullptr) RandomizeTileLights(tile);
    // Done once, after the last tile has its new lights, rather than per tile.
    if (m_pScene != nullptr) m_pScene->RefreshStaticGeometry();
}

// Makes three draws per tile, one among four choices for each main light and one shared by both
// source lights. The draws come from a common random sequence, so changing their number or order
// changes the lights of later tiles for the same seed.
void TArea::RandomizeTileLights(TAreaTile* tile) {
    if (tile == nullptr) return;
    tile->m_nMainLight1 = static_cast<uint8_t>(m_aTileLightColours[0][plat::sys::CrtRand() % 4] & 0xFF);
    tile->m_nMainLight2 = static_cast<uint8_t>(m_aTileLightColours[1][plat::sys::CrtRand() % 4] & 0xFF);
    const uint8_t source = static_cast<uint8_t>(m_aTileLightColours[2][plat::sys::CrtRand() % 4] & 0xFF);
    tile->m_nSourceLight1 = source;
    tile->m_nSourceLight2 = source;
    // A table that is absent or not loaded is passed on as null.
    C2DA* table = m_pLightColors != nullptr && m_pLightColors->m_bLoaded ? m_pLightColors.get() : nullptr;
    tile->SetupLightsAndAnimations(m_pScene, table);
}
