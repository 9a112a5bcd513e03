// A new area's first terrain: the rim, middle and default corners for even and odd sizes, the
// tiles picked from a clock-seeded generator, cells without a fitting tile, and the preset named
// after the tileset.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "areaeditfixture.h"
#include "moduletestkit.h"
#include "plat/sys/clock.h"
#include "support/tilesettext.h"

namespace {

// Indices of the terrains in the tileset, which are also the values stored in the code grid. Sand
// is 2 because SetUp adds it as TERRAIN2.
constexpr int16_t Grass = 0, Rock = 1, Sand = 2;

class InitialiseTerrainTest : public krtest::AreaEditTest {
protected:
    void SetUp() override {
        AreaEditTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // tested here before files are written.
        if (HasFatalFailure()) return;
        // Floor terrain Sand, which no tile shows.
        krtest::TileSetText sand = krtest::TileSetText::Current("tsand");
        // The count is raised together with the new entry. No tile is added for Sand, so a cell
        // with a Sand corner cannot be filled.
        sand.Set("TERRAIN TYPES", "Count", "3").Set("TERRAIN2", "Name", "Sand").Set("GENERAL", "Floor", "Sand");
        WriteFixture("tsand.set", sand.Text());
        krtest::TileSetText nowhere = krtest::TileSetText::Current("tnone");
        // The border names a terrain that is not in the list, for the fallback to terrain 0.
        nowhere.Set("GENERAL", "Border", "Nowhere");
        WriteFixture("tnone.set", nowhere.Text());
        plat::sys::SetClockSource(&clock);
    }
    void TearDown() override {
        // The clock source points at a member of this fixture, so it is taken back before the
        // fixture goes away.
        plat::sys::SetClockSource(nullptr);
        AreaEditTest::TearDown();
    }
    // An empty cell becomes (-1, -1), so two layouts compare equal just when their gaps match as
    // well.
    std::vector<std::pair<int32_t, int32_t>> Tiles() const {
        std::vector<std::pair<int32_t, int32_t>> tiles;
        for (const TAreaTile* tile : area->m_lTiles)
            tiles.emplace_back(tile ? tile->m_nTileId : -1, tile ? tile->m_nOrientation : -1);
        return tiles;
    }

    krtest::FixedClock clock{krtest::kMarchFirst2026Noon};
};

TEST_F(InitialiseTerrainTest, RimMiddleAndDefaultCornersForEvenAndOddSizes) {
    // The floor pairs are row and column in the code grid, where cell corners have even indices. A
    // side of 4 has corners 0 to 8 and one middle, 4. A side of 3 has corners 0 to 6 and two
    // middles, 2 and 4. So 5 wide and 2 high gives row 2 with columns 4 and 6.
    const struct { int width, height; std::set<std::pair<int, int>> floor; } cases[] = {
        {4, 4, {{4, 4}}},
        {3, 3, {{2, 2}, {2, 4}, {4, 2}, {4, 4}}},
        {4, 3, {{2, 4}, {4, 4}}},
        {5, 2, {{2, 4}, {2, 6}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + " x " + std::to_string(test.height));
        MakeArea(static_cast<int16_t>(test.width), static_cast<int16_t>(test.height), "tsand");
        // Assertions inside MakeArea do not end this test by themselves, and the lines below would
        // use the area regardless.
        ASSERT_FALSE(HasFatalFailure());
        area->InitialiseTerrain();
        for (int r = 0; r <= 2 * test.height; ++r)
            for (int c = 0; c <= 2 * test.width; ++c) {
                int16_t expected = Grass;
                // Points with an odd index lie between corners and stay -1. The rim is decided
                // before the middle, and any other corner keeps the default, Grass.
                if (r % 2 == 1 || c % 2 == 1) expected = -1;
                else if (r == 0 || c == 0 || r == 2 * test.height || c == 2 * test.width) expected = Rock;
                else if (test.floor.count({r, c}) > 0) expected = Sand;
                EXPECT_EQ(area->m_lCodeGrid[static_cast<size_t>(r * area->m_nCodeRowLength + c)], expected)
                    << r << ", " << c;
            }
    }
    // A terrain name the tileset lacks counts as terrain 0.
    MakeArea(3, 3, "tnone");
    area->InitialiseTerrain();
    // Point 0 lies on the rim, so it shows the border terrain: Grass here, where a known border
    // gave Rock above.
    EXPECT_EQ(area->m_lCodeGrid[0], Grass);
}

TEST_F(InitialiseTerrainTest, CellsWithoutAFitStayEmptyAndAreSavedAsPlaceholders) {
    MakeArea(4, 4, "tsand");
    area->ResRef = CResRef("kr_sand");
    area->InitialiseTerrain();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            // The single floor corner is code point (4, 4), the corner shared by the cells in rows
            // 1 and 2 and columns 1 and 2. Those four cells have no fitting tile.
            const bool touchesFloor = (row == 1 || row == 2) && (column == 1 || column == 2);
            // Comparing the two conditions checks both ways: the four middle cells are empty and
            // the other twelve are filled.
            EXPECT_EQ(area->GetTile(row, column) == nullptr, touchesFloor) << row << ", " << column;
        }
    // The corner cell: rock on three corners, grass at the inner one.
    const TAreaTile* corner = area->GetTile(0, 0);
    EXPECT_EQ(corner->m_nTileId, 4);
    EXPECT_STREQ(corner->m_sModel, "tfix_r3");
    EXPECT_EQ(corner->m_pObject, nullptr);
    EXPECT_EQ(corner->m_nHeightLevel, 0);
    EXPECT_FLOAT_EQ(corner->GetPosition().x, 5.0f);
    // Saving succeeds in spite of the gaps. The message names the area and lists the cells.
    ASSERT_TRUE(area->WriteGFF(temp.PathOf("areafix/kr_sand.are").c_str()));
    EXPECT_NE(MessageLines().find("kr_sand"), std::string::npos);
    EXPECT_NE(MessageLines().find("(1, 1), (1, 2), (2, 1), (2, 2)"), std::string::npos) << MessageLines();
}

TEST_F(InitialiseTerrainTest, TheSameClockGivesTheSameTilesAndThePresetIsApplied) {
    // The entry is written in capitals and the section in small letters, so the preset has to be
    // found whatever the case.
    WriteFixture("areag.ini", "[GENERAL]\r\nType=SET\r\nVersion=V1.0\r\n[ENTRIES]\r\nNumber=1\r\nName001=TFIX\r\n"
                              "[tfix]\r\nEnvScheme=1\r\nNoRest=1\r\nMusicDay=9\r\n");
    MakeArea(6, 5);
    area->InitialiseTerrain();
    const auto first = Tiles();
    for (const auto& tile : first) EXPECT_GE(tile.first, 0);
    EXPECT_EQ(area->LightingScheme, 1);
    EXPECT_EQ(area->NoRest, 1);
    EXPECT_EQ(area->m_sAudio.MusicDay, 9);
    // Scheme 1 is applied by hand to a second area. Equal colours show that the preset's scheme
    // was really applied and not just stored as a number.
    TArea reference(nullptr, 2, 2, nullptr);
    reference.LightingScheme = 1;
    reference.ApplyLightingScheme();
    EXPECT_EQ(area->SunDiffuseColor, reference.SunDiffuseColor);
    EXPECT_EQ(area->DayNightCycle, reference.DayNightCycle);

    MakeArea(6, 5);
    area->InitialiseTerrain();
    // The clock has not moved, so the seed is the same and so is each tile and orientation.
    EXPECT_EQ(Tiles(), first);
    clock.Set(krtest::kMarchFirst2026Noon + 12345);
    MakeArea(6, 5);
    area->InitialiseTerrain();
    // Both clock values are fixed, so this comparison gives the same result on every run. The 30
    // cells leave room for the picks to differ.
    EXPECT_NE(Tiles(), first);
}

}  // namespace
