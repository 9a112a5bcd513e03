// The sample game's area content: the tsample tileset placed into an area of a real scene, lit
// by the sample's "environment" and "lightcolor" tables, with every tile model, the flame and
// the sun loading from its models.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "areafixture.h"
#include "exobase/c2da.h"
#include "support/samplebridgefixture.h"
#include "veyra/render/console.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"

namespace {

class SampleAreaTest : public krtest::SampleBridgeTest {
protected:
    // The area goes first, while the scene its tiles stand in still exists. The global undo
    // pointer is cleared because it points at a member of this fixture.
    void FreeUsers() override {
        area.reset();
        delete scene;
        krtest::FreeEngineObjects();
        g_pUndoManager = nullptr;
    }
    // The view is released after the base teardown, so it outlasts the cleanup done there.
    void TearDown() override {
        SampleBridgeTest::TearDown();
        view.reset();
    }
    // Members are initialised in the order they are declared, so the view exists before the scene
    // below is created. Keep this order.
    std::unique_ptr<krtest::HeadlessView> view = std::make_unique<krtest::HeadlessView>();
    Scene* scene = Scene::Create("sample");
    TCommand<TArea> undo{nullptr, 8};
    std::unique_ptr<TArea> area;
};

TEST_F(SampleAreaTest, TheSampleTilesetIsPlacedAndLit) {
    ASSERT_TRUE(view->Ready());
    // The area code reaches the undo manager through this global. FreeUsers resets it before the
    // member it points at is destroyed.
    g_pUndoManager = &undo;
    C2DA lightColors(CResRef("lightcolor"));
    ASSERT_TRUE(lightColors.Load());
    // The light rows named further down go up to 28, so a shorter table could not serve them.
    EXPECT_GE(lightColors.m_nNumRows, 32);
    for (const char* column : {"RED", "GREEN", "BLUE", "TOOLSETRED", "TOOLSETGREEN", "TOOLSETBLUE"})
        EXPECT_GE(lightColors.GetColumnIndex(column), 0) << column;

    auto* tileSet = new TTileSet;
    tileSet->SetResRef(CResRef("tsample"));
    ASSERT_TRUE(tileSet->Load());
    // The tile constructor adds the tile to the scene at once, so the grid has to exist before the
    // loop that makes tiles.
    scene->CreateTileGrid(32, 32, 0, 1, 10.0f);
    area = std::make_unique<TArea>(scene, 4, 4, nullptr);
    area->m_pTileSet = tileSet;
    // Every tile of the tileset into its own cell.
    for (size_t i = 0; i < tileSet->m_lTiles.size() && i < 16; ++i) {
        // Index 5 becomes row 1, column 1, whose centre is at (15, 15). The loop stops at 16
        // because the area has 4 by 4 cells, and a shorter tileset leaves the remaining cells
        // empty.
        const int row = static_cast<int>(i) / 4, column = static_cast<int>(i) % 4;
        auto* tile = new TAreaTile(tileSet->m_lTiles[i], scene, 0, tileSet->m_fTransition, 10.0f * column + 5.0f,
                                   10.0f * row + 5.0f, 0.0f);
        // The tile is put into the area's list by hand, so its terrain codes have to be stamped
        // separately. Without that the code grid check below would not see the tile.
        area->m_lTiles[i] = tile;
        area->StampTileCodes(static_cast<int>(i), tile);
    }
    EXPECT_EQ(area->m_lCodeGrid[0], tileSet->IndexOfTerrain("Grass"));

    // The dark scheme: night, the moon's colours sent through the console to the sun.
    VeyConsoleClearHistory();
    VeyConsoleSetHistorySwitch(1);
    area->LightingScheme = 2;
    area->ApplyLightingScheme();
    VeyConsoleSetHistorySwitch(0);
    EXPECT_EQ(area->IsNight, 1);
    EXPECT_EQ(area->ShadowOpacity, 99);
    ASSERT_NE(area->m_pSun, nullptr);
    ASSERT_GE(VeyConsoleHistoryCount(), 3);
    // The three values are 20, 25 and 45 divided by 255, written with six decimals.
    EXPECT_STREQ(VeyConsoleHistoryLine(0), "controlpart sun gidy_sun_amb color 0.078431 0.098039 0.176471");
    EXPECT_STREQ(VeyConsoleHistoryLine(2), "enableshadowing sun");
    VeyConsoleClearHistory();
    // The grass tile is animated and loops; only the rock tile offers flames, both of them.
    TAreaTile* grass = area->GetTileByIndex(0);
    ASSERT_NE(grass->m_pObject, nullptr);
    // GetAnimation finds an animation that is playing on the object, so a result other than null
    // shows that the loop was started.
    EXPECT_NE(grass->m_pObject->GetAnimation("AnimLoop01", nullptr, nullptr), nullptr);
    TAreaTile* rock = area->GetTileByIndex(5);
    // The rest of the check relies on the sixth tile of the tileset being the rock tile. If the
    // tileset is reordered, this stops the test before it examines the wrong tile.
    ASSERT_STREQ(rock->m_sModel, "tsm_r");
    EXPECT_EQ(scene->CountTileSourceLights(&rock->m_vPosition), 2);
    EXPECT_NE(rock->m_pSourceLight1, nullptr);
    EXPECT_NE(rock->m_pSourceLight2, nullptr);
    EXPECT_EQ(grass->m_pSourceLight1, nullptr);
    C2DA lights{CResRef("lightcolor")};
    ASSERT_TRUE(lights.Load());
    for (TAreaTile* tile : area->m_lTiles) {
        // Cells beyond the end of the tileset hold no tile.
        if (tile == nullptr) continue;
        // 19 is listed twice, so three different rows are accepted. This list binds main light 1;
        // main light 2 is held to the colour limits below.
        const uint8_t choices[4] = {19, 19, 27, 28};
        EXPECT_TRUE(tile->m_nMainLight1 == choices[0] || tile->m_nMainLight1 == choices[1] ||
                    tile->m_nMainLight1 == choices[2] || tile->m_nMainLight1 == choices[3]);
        // A dark night is lit in dim cool colours: tile by tile the random pick never turns a
        // stroke of rock into red and blue stripes.
        for (const uint8_t row : {tile->m_nMainLight1, tile->m_nMainLight2}) {
            float red = 0.0f, blue = 0.0f;
            ASSERT_TRUE(lights.GetFloat(row, CExoString("RED"), red) && lights.GetFloat(row, CExoString("BLUE"), blue));
            // The row is printed as an int because a uint8_t would appear in the message as a
            // character.
            EXPECT_LE(red, blue) << int(row);
            EXPECT_LE(blue, 0.5f) << int(row);
        }
    }
}

TEST_F(SampleAreaTest, EveryTileModelTheFlameAndTheSunLoad) {
    for (const char* name : {"tsm_g", "tsm_r1", "tsm_r2", "tsm_rd", "tsm_r3", "tsm_r", "tsm_road", "tsm_roadc",
                             "tsm_roade", "tsm_up", "tsm_pond0", "tsm_pond1", "tsm_pond2", "tsm_pond3", "told_g", "told_r1",
                             "told_r2", "told_r"}) {
        SCOPED_TRACE(name);
        Gob* tile = VeyObjectCreate(name, nullptr, nullptr);
        ASSERT_NE(tile, nullptr);
        // Part names are built from the model name: "tsm_g" needs a part "tsm_gml1" and a part
        // "tsm_g_wk". A model renamed without its parts fails here.
        EXPECT_NE(tile->FindPart((std::string(name) + "ml1").c_str()), nullptr);
        EXPECT_NE(tile->FindPart((std::string(name) + "_wk").c_str()), nullptr);
    }
    // The objects made in the loop above are still registered under their model names, so they are
    // looked up here instead of being created again.
    Gob* looping = GobRegistry::Find("tsm_g");
    for (const char* animation : {"tiledefault", "AnimLoop01", "AnimLoop02", "AnimLoop03"}) {
        // The length starts at -1, so an animation that is missing and leaves it untouched fails
        // the check as well as one of length zero.
        float length = -1.0f;
        looping->GetAnimation(animation, nullptr, &length);
        EXPECT_GT(length, 0.0f) << animation;
    }
    Gob* rock = GobRegistry::Find("tsm_r");
    EXPECT_NE(rock->FindPart("tsm_rsl1"), nullptr);
    EXPECT_NE(rock->FindPart("tsm_rsl2"), nullptr);
    // The second argument is the object's own name, separate from the model it is loaded from.
    Gob* flame = VeyObjectCreate("fx_flame01", "sourcelight1", nullptr);
    ASSERT_NE(flame, nullptr);
    // A flame's animations are named by plain numbers, and a tile's source light value picks one
    // of them, so each of 1 to 15 has to be there.
    for (int i = 1; i <= 15; ++i) {
        float length = -1.0f;
        flame->GetAnimation(std::to_string(i).c_str(), nullptr, &length);
        EXPECT_GT(length, 0.0f) << i;
    }
    Gob* sun = VeyObjectCreate("gidy_sun", "sun", nullptr);
    ASSERT_NE(sun, nullptr);
    ASSERT_NE(sun->FindPart("gidy_sun_amb"), nullptr);
    EXPECT_NE(sun->FindPart("gidy_sun_amb")->AsLight(), nullptr);
    EXPECT_NE(sun->FindPart("gidy_sun_diff")->AsLight(), nullptr);
}

}  // namespace
