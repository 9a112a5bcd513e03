// The area model: construction defaults, grid sizes, cell queries and the codes a placed tile
// stamps into the code and height grids in each orientation.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "areafixture.h"
#include "exobase/c2da.h"

namespace {

class AreaModelTest : public krtest::AreaTest {
protected:
    void SetUp() override {
        AreaTest::SetUp();
        if (HasFatalFailure()) return;
        // Slot k of the definition holds the value k; corner heights 1 to 4.
        definition.SetBottomLeft("t0");
        definition.SetBottom("c1");
        definition.SetBottomRight("t2");
        definition.SetRight("c3");
        definition.SetTopRight("t4");
        definition.SetTop("c5");
        definition.SetTopLeft("t6");
        definition.SetLeft("c7");
        definition.SetBottomLeftHeight(1);
        definition.SetBottomRightHeight(2);
        definition.SetTopRightHeight(3);
        definition.SetTopLeftHeight(4);
    }

    // A 3 x 2 area owning a tileset of terrains t0 to t7 and crossers c0 to c7.
    static std::unique_ptr<TArea> MakeArea() {
        auto area = std::make_unique<TArea>(nullptr, 3, 2, nullptr);
        area->m_pTileSet = new TTileSet;
        for (int i = 0; i < 8; ++i) {
            auto* terrain = new TTileSetTerrainType;
            terrain->SetName(CExoString(("t" + std::to_string(i)).c_str()));
            area->m_pTileSet->m_lTerrainTypes.push_back(terrain);
            auto* crosser = new TTileSetTerrainType;
            crosser->SetName(CExoString(("c" + std::to_string(i)).c_str()));
            area->m_pTileSet->m_lCrosserTypes.push_back(crosser);
        }
        return area;
    }
    int16_t Code(const TArea& area, int row, int column) const {
        return area.m_lCodeGrid[static_cast<size_t>(row * area.m_nCodeRowLength + column)];
    }
    int16_t HeightAt(const TArea& area, int row, int column) const {
        return area.m_lHeightGrid[static_cast<size_t>(row * area.m_nHeightRowLength + column)];
    }

    TTileSetTile definition;
};

TEST_F(AreaModelTest, ConstructionDefaultsGridsAndQueries) {
    auto area = MakeArea();
    EXPECT_EQ(area->GetMinX(), 0);
    EXPECT_EQ(area->GetMaxX(), 30);
    EXPECT_EQ(area->GetMaxY(), 20);
    EXPECT_EQ(area->m_nCodeRowLength, 7);
    EXPECT_EQ(area->m_nCodeRowCount, 5);
    EXPECT_EQ(area->m_lCodeGrid.size(), 35u);
    EXPECT_EQ(area->m_nHeightRowLength, 4);
    EXPECT_EQ(area->m_nHeightRowCount, 3);
    EXPECT_EQ(area->m_lHeightGrid.size(), 12u);
    EXPECT_EQ(area->ID, -1);
    EXPECT_EQ(area->Creator_ID, -1);
    EXPECT_EQ(area->ShadowOpacity, 0);
    EXPECT_EQ(area->DayNightCycle, 0);
    EXPECT_EQ(area->PlayerVsPlayer, 3);
    EXPECT_FLOAT_EQ(area->FogClipDist, 45.0f);
    ASSERT_NE(area->m_pLightColors, nullptr);
    EXPECT_TRUE(area->m_pLightColors->m_bLoaded);

    auto* first = new TAreaTile(nullptr);
    area->m_lTiles[3] = first;
    EXPECT_EQ(area->GetTile(0, 3), first);  // row 0, column width: the first tile of row 1
    EXPECT_EQ(area->GetTile(1, 0), first);
    EXPECT_EQ(area->GetTileByIndex(6), nullptr);
    EXPECT_EQ(area->GetTileByIndex(-1), nullptr);
    EXPECT_EQ(area->GetTileByIndex(0), nullptr);  // an empty cell
}

TEST_F(AreaModelTest, StampTileCodesInEveryOrientation) {
    struct Case {
        int orientation;
        std::array<int16_t, 3> bottom, middle, top;  // code rows 0 to 2 of the tile, L for the level
        std::array<int16_t, 4> corners;              // (0,0), (0,1), (1,1), (1,0) without the level
    };
    constexpr int16_t L = 2;  // z 10 over step 5
    const Case cases[] = {
        {0, {0, 1, 2}, {7, L, 3}, {6, 5, 4}, {1, 2, 3, 4}},
        {1, {6, 7, 0}, {5, L, 1}, {4, 3, 2}, {4, 1, 2, 3}},
        {2, {4, 5, 6}, {3, L, 7}, {2, 1, 0}, {3, 4, 1, 2}},
        {3, {2, 3, 4}, {1, L, 5}, {0, 7, 6}, {2, 3, 4, 1}},
        {-3, {6, 7, 0}, {5, L, 1}, {4, 3, 2}, {4, 1, 2, 3}},  // taken modulo 4
        {6, {4, 5, 6}, {3, L, 7}, {2, 1, 0}, {3, 4, 1, 2}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.orientation);
        auto area = MakeArea();
        TAreaTile tile(&definition, nullptr, test.orientation, 5.0f, 0, 0, 10.0f);
        ASSERT_EQ(tile.m_nHeightLevel, 2);
        area->StampTileCodes(4, &tile);  // row 1, column 1: code rows 2 to 4, columns 2 to 4
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(Code(*area, 2, 2 + c), test.bottom[c]) << c;
            EXPECT_EQ(Code(*area, 3, 2 + c), test.middle[c]) << c;
            EXPECT_EQ(Code(*area, 4, 2 + c), test.top[c]) << c;
        }
        EXPECT_EQ(HeightAt(*area, 1, 1), test.corners[0] + L);
        EXPECT_EQ(HeightAt(*area, 1, 2), test.corners[1] + L);
        EXPECT_EQ(HeightAt(*area, 2, 2), test.corners[2] + L);
        EXPECT_EQ(HeightAt(*area, 2, 1), test.corners[3] + L);
        EXPECT_EQ(Code(*area, 1, 1), 0);  // outside the tile: untouched
    }
}

TEST_F(AreaModelTest, UnknownNamesStampMinusOneAndTheLastStampWins) {
    auto area = MakeArea();
    TTileSetTile odd;
    odd.SetBottomLeft("nowhere");
    odd.SetBottom("t0");  // a terrain name is no crosser
    TAreaTile unknown(&odd, nullptr, 0, 5.0f, 0, 0, 0);
    area->StampTileCodes(0, &unknown);
    EXPECT_EQ(Code(*area, 0, 0), -1);
    EXPECT_EQ(Code(*area, 0, 1), -1);

    // Cells 1 and 2 share code column 4: the right edge of one, the left edge of the other.
    TAreaTile left(&definition, nullptr, 0, 5.0f, 0, 0, 0);
    TAreaTile right(&definition, nullptr, 0, 5.0f, 0, 0, 0);
    area->StampTileCodes(1, &left);
    area->StampTileCodes(2, &right);
    EXPECT_EQ(Code(*area, 0, 4), 0);  // the right tile's bottom-left corner
    EXPECT_EQ(Code(*area, 1, 4), 7);
    EXPECT_EQ(Code(*area, 2, 4), 6);
    EXPECT_EQ(HeightAt(*area, 0, 2), 1);
    area->StampTileCodes(1, &left);
    EXPECT_EQ(Code(*area, 0, 4), 2);
    EXPECT_EQ(Code(*area, 1, 4), 3);
    EXPECT_EQ(Code(*area, 2, 4), 4);
    EXPECT_EQ(HeightAt(*area, 0, 2), 2);
    // Cells outside the grid stamp nothing.
    const std::vector<int16_t> before = area->m_lCodeGrid;
    area->StampTileCodes(6, &left);
    area->StampTileCodes(-1, &left);
    EXPECT_EQ(area->m_lCodeGrid, before);
}

}  // namespace

namespace {

class AreaClosingTest : public krtest::AreaTest {};

TEST_F(AreaClosingTest, ClosingTakesGridTilesOutOfTheSceneAndSkipsEmptyCells) {
    krtest::RecordingScene scene;
    krtest::RecordingViewer viewer;
    auto area = std::make_unique<TArea>(&scene, 2, 2, &viewer.selection);
    area->SetViewer(&viewer);
    TTileSetTile definition;
    definition.SetModel(CResRef("abcdefghijklmnop"));  // sixteen characters, kept whole
    area->m_lTiles[0] = new TAreaTile(&definition, &scene, 0, 2.5f, 5, 5, 0);
    area->m_lTiles[3] = new TAreaTile(&definition, &scene, 0, 2.5f, 15, 15, 0);
    EXPECT_STREQ(area->m_lTiles[0]->m_sModel, "abcdefghijklmnop");
    auto* group = new TAreaGroup;
    group->AddTile(area->m_lTiles[0]);
    area->m_lGroups.push_back(group);
    area->m_lReplacedTiles.push_back(new TAreaTile(nullptr));
    scene.calls.clear();
    area.reset();
    EXPECT_EQ(scene.Calls(),
              "SetTileSourceLights (5 5 0) null null; RemoveTile (5 5 0); "
              "SetTileSourceLights (15 15 0) null null; RemoveTile (15 15 0)");
}

}  // namespace
