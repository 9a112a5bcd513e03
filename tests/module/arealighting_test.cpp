// Area lighting from the fixture "environment" table: the DAYNIGHT cases, packed colours and
// truncated opacity, the console lines the real console sees, the shadow switch, the sun made
// once, random tile lights from the scheme's choices, and relighting with an empty cell.
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "areafixture.h"
#include "plat/sys/random.h"
#include "veyra/render/console.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scenedraw.h"

namespace {

// Runs an area against a recording scene while the console keeps its history, so both the scene
// calls and the console lines can be checked.
class AreaLightingTest : public krtest::AreaEngineTest {
protected:
    void SetUp() override {
        AreaEngineTest::SetUp();
        if (HasFatalFailure()) return;
        area = std::make_unique<TArea>(scene.get(), 2, 2, nullptr);
        // History is emptied and switched on last, so lines from the setup cannot show up in a
        // test's expected output.
        VeyConsoleClearHistory();
        VeyConsoleSetHistorySwitch(1);
    }
    void TearDown() override {
        VeyConsoleSetHistorySwitch(0);
        VeyConsoleClearHistory();
        // The area was given a raw pointer to the scene, so it goes first; the scene goes before
        // the engine teardown deletes the objects that are left.
        area.reset();
        scene.reset();
        AreaEngineTest::TearDown();
    }
    // Reading also empties the history, so each call returns just the lines written since the one
    // before. The lines are copied to strings before the clear.
    static std::vector<std::string> ConsoleLines() {
        std::vector<std::string> lines;
        for (int i = 0; i < VeyConsoleHistoryCount(); ++i) lines.emplace_back(VeyConsoleHistoryLine(i));
        VeyConsoleClearHistory();
        return lines;
    }
    // The shadow switches of the sun's two light parts.
    std::pair<int, int> SunShadows() const {
        Gob* sun = GobRegistry::Find("sun");
        // -1 matches neither switch value, so a missing sun fails the comparison instead of
        // passing as "no shadows".
        if (sun == nullptr) return {-1, -1};
        return {sun->FindPart("gidy_sun_amb")->AsLight()->shadow, sun->FindPart("gidy_sun_diff")->AsLight()->shadow};
    }

    // Built with the fixture object, before SetUp runs, and declared ahead of the area, which
    // needs it.
    std::unique_ptr<krtest::RecordingScene> scene = std::make_unique<krtest::RecordingScene>();
    std::unique_ptr<TArea> area;
};

TEST_F(AreaLightingTest, SchemesCopyTheirRowWithTheDayNightCases) {
    struct Case {
        uint8_t scheme;
        uint8_t cycle;
        int32_t night;
        uint8_t opacity;
    };
    // The cases run on one area in turn, so a field the scheme failed to write would keep the
    // previous value. The opacity, for one, has to move through 75, 99, 50, 25 and 0.
    const Case cases[] = {{0, 1, 0, 75}, {1, 0, 0, 99}, {2, 0, 1, 50}, {3, 0, 1, 25}, {4, 0, 1, 0}, {9, 0, 1, 0}};
    for (const Case& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.scheme));
        area->LightingScheme = test.scheme;
        area->ApplyLightingScheme();
        EXPECT_EQ(area->DayNightCycle, test.cycle);
        EXPECT_EQ(area->IsNight, test.night);
        EXPECT_EQ(area->ShadowOpacity, test.opacity);
    }
    // The loop ended on scheme 9, so scheme 0 is applied again before its row is checked.
    area->LightingScheme = 0;
    area->ApplyLightingScheme();
    EXPECT_EQ(area->SunAmbientColor, 0xFF8000u);
    // Red is the lowest byte of a packed colour: 0x030201 is red 1, green 2, blue 3.
    EXPECT_EQ(area->SunDiffuseColor, 0x030201u);
    EXPECT_EQ(area->MoonAmbientColor, 0x1E140Au);
    EXPECT_EQ(area->MoonDiffuseColor, 0x3C3228u);
    EXPECT_EQ(area->SunFogColor, 0x090807u);
    EXPECT_EQ(area->MoonFogColor, 0x5A5046u);
    EXPECT_EQ(area->SunFogAmount, 15);
    // The amount is kept in eight bits, so 300 becomes 44.
    EXPECT_EQ(area->MoonFogAmount, 300 & 0xFF);
    EXPECT_EQ(area->SunShadows, 1);
    EXPECT_EQ(area->MoonShadows, 0);
    EXPECT_EQ(area->WindPower, 2);
    EXPECT_EQ(area->ChanceSnow, 5);
    EXPECT_EQ(area->ChanceRain, 6);
    EXPECT_EQ(area->ChanceLightning, 7);
    EXPECT_EQ(area->SkyBox, 3);
    // The choice keeps its full value here; it is cut to eight bits only when a tile takes it.
    EXPECT_EQ(area->m_aTileLightColours[0][3], 269u);
    EXPECT_EQ(area->m_aTileLightColours[2][0], 1u);
    // The global is a fraction, the area's own field a percentage: 75 becomes 0.75.
    EXPECT_FLOAT_EQ(::ShadowOpacity, 0.75f);
}

TEST_F(AreaLightingTest, TheSunLightReachesTheRealConsole) {
    area->IsNight = 1;
    area->MoonAmbientColor = 0xFF8000;  // red 0, green 128, blue 255
    area->MoonDiffuseColor = 0x0000FF;
    // The sun's colour is set to something different so that using it at night would show in the
    // expected lines. Green 128 / 255 prints as 0.501961.
    area->SunAmbientColor = 0x123456;
    area->MoonShadows = 1;
    area->ShadowOpacity = 40;
    area->ApplySunLight();
    const std::vector<std::string> expected = {
        "controlpart sun gidy_sun_amb color 0.000000 0.501961 1.000000",
        "controlpart sun gidy_sun_diff color 1.000000 0.000000 0.000000",
        "enableshadowing sun",
    };
    EXPECT_EQ(ConsoleLines(), expected);
    EXPECT_FLOAT_EQ(::ShadowOpacity, 0.4f);
    Gob* sun = GobRegistry::Find("sun");
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(area->m_pSun, sun);
    EXPECT_FLOAT_EQ(sun->position.y, 4500.0f);
    EXPECT_EQ(sun->scene, scene.get());
    // The console line coloured the ambient light part.
    EXPECT_NEAR(sun->FindPart("gidy_sun_amb")->AsLight()->color.y, 0.501961f, 1e-5f);

    // A locale with a decimal comma changes nothing in the lines.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
        // Called for its side effect: it empties the history before the next run.
        ConsoleLines();
        area->ApplySunLight();
        // The locale belongs to the whole process, so it is put back before the check and before
        // other tests run.
        std::setlocale(LC_NUMERIC, "C");
        EXPECT_EQ(ConsoleLines(), expected);
    }
    area->ApplySunLight();
    int suns = 0;
    // Each comparison adds 0 or 1, so this counts the registered objects named "sun"; applying the
    // light again must reuse the first.
    for (Gob* object : GobRegistry::Objects()) suns += std::string(object->GetName()) == "sun";
    EXPECT_EQ(suns, 1);
}

TEST_F(AreaLightingTest, ShadowsFollowTheLightOfTheTimeOfDay) {
    struct Case {
        uint8_t sun, moon;
        int32_t night;
        const char* line;
        int shadow;
    };
    // At night the moon's switch decides and by day the sun's; the other one is ignored, as the
    // rows with 1, 0 and 0, 1 show.
    const Case cases[] = {
        {1, 0, 0, "enableshadowing sun", 1},  {1, 0, 1, "disableshadowing sun", 0},
        {0, 1, 1, "enableshadowing sun", 1},  {0, 1, 0, "disableshadowing sun", 0},
        {0, 0, 0, "disableshadowing sun", 0}, {1, 1, 1, "enableshadowing sun", 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line + std::to_string(test.night));
        area->SunShadows = test.sun;
        area->MoonShadows = test.moon;
        area->IsNight = test.night;
        area->ApplySunLight();
        // The switch line comes after the two colour lines, so it is the last one.
        EXPECT_EQ(ConsoleLines().back(), test.line);
        EXPECT_EQ(SunShadows(), std::make_pair(test.shadow, test.shadow));
    }
    EXPECT_STREQ(VeyConsoleExecute("enableshadowing nobody"), "usage:  enableshadowing objectname");
    EXPECT_STREQ(VeyConsoleExecute("disableshadowing"), "usage:  disableshadowing objectname");
}

TEST_F(AreaLightingTest, RandomTileLightsComeFromTheSchemesChoices) {
    area->LightingScheme = 0;
    area->LoadTileLightColours();
    TAreaTile tile(scene.get());
    plat::sys::CrtSrand(1234);
    // The same seed is used twice: once to learn the three numbers in advance, once for the call.
    // The test therefore fixes both how the numbers are used and the order main 1, main 2, source
    // 1.
    const int first = plat::sys::CrtRand(), second = plat::sys::CrtRand(), third = plat::sys::CrtRand();
    plat::sys::CrtSrand(1234);
    area->RandomizeTileLights(&tile);
    // The fourth choice, 269, does not fit the tile's byte and arrives as 13.
    const uint8_t main1[4] = {10, 11, 12, 269 & 0xFF};
    EXPECT_EQ(tile.m_nMainLight1, main1[first % 4]);
    EXPECT_EQ(tile.m_nMainLight2, 20 + second % 4);
    EXPECT_EQ(tile.m_nSourceLight1, 1 + third % 4);
    // The second source light copies the first and does not use a number of its own.
    EXPECT_EQ(tile.m_nSourceLight2, tile.m_nSourceLight1);
    // The lights were set up in the area's scene.
    EXPECT_NE(scene->Calls().find("SetTileLightColors (0 0 0)"), std::string::npos);
}

TEST_F(AreaLightingTest, RelightingSkipsEmptyCells) {
    TTileSetTile definition;
    definition.SetModel(CResRef("tplain"));
    // Cells 1 and 2 of the 2 by 2 grid get tiles, at centres (15, 5) and (5, 15); cells 0 and 3
    // stay null.
    area->m_lTiles[1] = new TAreaTile(&definition, scene.get(), 0, 2.5f, 15, 5, 0);
    area->m_lTiles[2] = new TAreaTile(&definition, scene.get(), 0, 2.5f, 5, 15, 0);
    // Drops what was recorded while the tiles were built, so only relighting is counted.
    scene->calls.clear();
    area->RelightTiles();
    int colourCalls = 0;
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    for (const std::string& call : scene->calls) colourCalls += call.rfind("SetTileLightColors", 0) == 0;
    EXPECT_EQ(colourCalls, 2);
    EXPECT_EQ(scene->calls.back(), "RefreshStaticGeometry");
}

TEST_F(AreaLightingTest, AnAreaWithoutSceneChangesOnlyItsFields) {
    // A second area with a null scene; the fixture's own area is not touched, so any console line
    // would come from this one.
    TArea plain(nullptr, 2, 2, nullptr);
    plain.LightingScheme = 1;
    plain.ApplyLightingScheme();
    EXPECT_EQ(plain.ShadowOpacity, 99);
    EXPECT_EQ(plain.m_pSun, nullptr);
    EXPECT_TRUE(ConsoleLines().empty());
}

}  // namespace
