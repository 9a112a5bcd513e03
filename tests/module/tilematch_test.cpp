// Tile matching over the current-layout fixture: candidates in every orientation, the
// search cache, the random and next choices, configurations and grouped tiles.
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plat/sys/random.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/dialogs.h"
#include "tilesetfixture.h"

namespace {

using plat::testkit::Match;
using plat::testkit::ModalScript;
using Candidates = std::vector<std::pair<int32_t, int32_t>>;  // (tile id, orientation)

// Indexes into the fixture's terrain and crosser lists, with -1 for an edge that has no crosser. G
// and Road are both 0 without a clash, since corners and edges are separate fields.
constexpr int16_t G = 0, R = 1, None = -1, Road = 0;

// Corners top-left, top-right, bottom-right, bottom-left; edges top, right, bottom, left.
TTileDescriptor Want(std::array<int16_t, 4> terrains, std::array<int16_t, 4> heights = {0, 0, 0, 0},
                     std::array<int16_t, 4> edges = {None, None, None, None}) {
    // Terrain and height alternate corner by corner, followed by the four edges. The order has to
    // match the fields of TTileDescriptor, as the values are given by position.
    return {terrains[0], heights[0], terrains[1], heights[1], terrains[2], heights[2], terrains[3], heights[3],
            edges[0],    edges[1],   edges[2],    edges[3]};
}

class TileMatchTest : public krtest::TileSetTest {
protected:
    void SetUp() override {
        TileSetTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for before going on.
        if (HasFatalFailure()) return;
        WriteSet(krtest::TileSetText::Current(), "tfix");
        ModalScript script;
        script.Box(Match::Contains(u"Tile group 'Pond'"), Match::Any(), plat::ui::IDOK);
        set = LoadSet("tfix");
        ASSERT_EQ(set->m_lTiles.size(), 10u);
    }
    Candidates Found() const {
        Candidates found;
        // The two candidate lists run in parallel: entry i of one belongs to entry i of the other.
        for (size_t i = 0; i < set->m_lCandidateTiles.size(); ++i)
            found.emplace_back(set->m_lCandidateTiles[i]->m_nTileId, set->m_lCandidateOrientations[i]);
        return found;
    }
    Candidates Search(const TTileDescriptor& wanted) {
        set->FindCandidates(wanted);
        return Found();
    }
    std::unique_ptr<TTileSet> set;
};

TEST_F(TileMatchTest, CandidatesInEveryOrientation) {
    // Orientations count quarter turns counter-clockwise: tile 1 has its Rock corner top-left at
    // 0, bottom-left at 1 and top-right at 3. Tile 3 looks the same after half a turn, so it is
    // found at 1 and 3, while the plain tile 0 fits in all four. The expected lists also fix the
    // order, by rising turn within a tile.
    const struct { const char* what; TTileDescriptor wanted; Candidates expected; } cases[] = {
        {"a symmetric tile once per turn", Want({G, G, G, G}), {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {"one corner in place", Want({R, G, G, G}), {{1, 0}}},
        {"one corner top-right", Want({G, R, G, G}), {{1, 3}}},
        {"one corner bottom-left", Want({G, G, G, R}), {{1, 1}}},
        {"two corners on the right", Want({G, R, R, G}), {{2, 3}}},
        {"the diagonal twice", Want({G, R, G, R}), {{3, 1}, {3, 3}}},
        {"three corners", Want({R, G, R, R}), {{4, 2}}},
        {"crossers top and bottom", Want({G, G, G, G}, {0, 0, 0, 0}, {Road, None, Road, None}), {{6, 0}, {6, 2}}},
        {"crossers left and right", Want({G, G, G, G}, {0, 0, 0, 0}, {None, Road, None, Road}), {{6, 1}, {6, 3}}},
        {"a crosser on one edge only", Want({G, G, G, G}, {0, 0, 0, 0}, {Road, None, None, None}), {}},
        {"raised along the bottom", Want({R, R, R, R}, {0, 0, 1, 1}), {{7, 2}}},
        {"raised on the left", Want({R, R, R, R}, {1, 0, 0, 1}), {{7, 1}}},
        {"grouped tiles never match", Want({G, G, G, G}, {0, 0, 0, 0}, {Road, Road, Road, Road}), {}},
        {"no such shape", Want({R, R, R, R}, {1, 0, 1, 0}), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Search(c.wanted), c.expected) << c.what;
}

TEST_F(TileMatchTest, TheLastSearchIsKeptAlsoWhenItFoundNothing) {
    const TTileDescriptor grass = Want({G, G, G, G});
    const TTileDescriptor nothing = Want({R, R, R, R}, {1, 0, 1, 0});
    ASSERT_EQ(Search(grass).size(), 4u);
    // A repeated search does not search again: a list changed behind it stays as it is.
    set->m_lCandidateTiles.pop_back();
    // Both lists lose their last entry, since they are read by the same index. Four drops to
    // three, and a new search would bring back four.
    set->m_lCandidateOrientations.pop_back();
    EXPECT_EQ(Search(grass).size(), 3u);
    EXPECT_TRUE(Search(nothing).empty());
    // Puts a made-up entry into the empty answer; a new search would drop it and give 0 again.
    set->m_lCandidateTiles.push_back(set->m_lTiles[0]);
    set->m_lCandidateOrientations.push_back(0);
    EXPECT_EQ(Search(nothing).size(), 1u) << "an empty answer is kept too";
    EXPECT_EQ(Search(grass).size(), 4u) << "the previous descriptor is searched again";
}

TEST_F(TileMatchTest, AFreshTilesetSearchesEvenTheAllZeroDescriptor) {
    // In an all-zero descriptor an edge of 0 means crosser 0 and not "none", so the one tile needs
    // a road on all four sides. It looks alike in each turn, hence four candidates. The search has
    // to run although nothing was asked before.
    TTileSet fresh;
    auto* tile = new TTileSetTile();
    fresh.m_lTerrainTypes.push_back(new TTileSetTerrainType());
    fresh.m_lTerrainTypes.back()->SetName("Grass");
    fresh.m_lCrosserTypes.push_back(new TTileSetTerrainType());
    fresh.m_lCrosserTypes.back()->SetName("Road");
    // These names differ in letter case from the "Grass" and "Road" of the lists and must still
    // resolve to index 0.
    for (auto* name : {&tile->m_sTopLeft, &tile->m_sTopRight, &tile->m_sBottomRight, &tile->m_sBottomLeft}) *name = "grass";
    for (auto* name : {&tile->m_sTop, &tile->m_sRight, &tile->m_sBottom, &tile->m_sLeft}) *name = "ROAD";
    fresh.m_lTiles.push_back(tile);
    fresh.FindCandidates(TTileDescriptor{});
    EXPECT_EQ(fresh.GetCandidateCount(), 4u);
    // Clearing frees the tiles: the answer that pointed at them goes with them.
    fresh.Clear();
    EXPECT_EQ(fresh.GetCandidateCount(), 0u);
    fresh.FindCandidates(TTileDescriptor{});
    EXPECT_EQ(fresh.GetCandidateCount(), 0u);
}

TEST_F(TileMatchTest, RandomDrawsComeFromTheCandidates) {
    // 7 is no valid turn; it shows that the call resets the orientation to 0 even when there is
    // nothing to draw.
    int32_t orientation = 7;
    TTileSet empty;
    EXPECT_EQ(empty.RandomCandidate(orientation), nullptr);
    EXPECT_EQ(orientation, 0);
    set->FindCandidates(Want({G, G, G, G}));
    // A fixed seed makes the 64 draws repeatable, so the check that all four turns come up does
    // not depend on luck.
    plat::sys::CrtSrand(1);
    std::set<int32_t> orientations;
    for (int draw = 0; draw < 64; ++draw) {
        EXPECT_EQ(set->RandomCandidate(orientation), set->m_lTiles[0]);
        orientations.insert(orientation);
    }
    EXPECT_EQ(orientations, (std::set<int32_t>{0, 1, 2, 3})) << "every candidate can be drawn";
    EXPECT_EQ(set->GetCandidateCount(), 4u) << "drawing leaves the candidates";
}

TEST_F(TileMatchTest, NextCandidateCyclesThroughTheVariantsAndWraps) {
    const TTileDescriptor diagonal = Want({G, R, G, R});
    // The orientation goes in as the current turn and comes out as the next one. The candidates
    // are (3, 1) and (3, 3), so 1 leads to 3 and 3 back to 1.
    int32_t orientation = 1;
    EXPECT_EQ(set->NextCandidate(diagonal, orientation, CResRef("TFIX_RD")), set->m_lTiles[3]);
    EXPECT_EQ(orientation, 3);
    EXPECT_EQ(set->NextCandidate(diagonal, orientation, CResRef("tfix_rd")), set->m_lTiles[3]);
    EXPECT_EQ(orientation, 1) << "the last candidate wraps to the first";
    orientation = 0;
    EXPECT_EQ(set->NextCandidate(diagonal, orientation, CResRef("tfix_rd")), nullptr) << "no candidate in turn 0";
    EXPECT_EQ(orientation, 0);
    orientation = 1;
    // The turn fits a candidate but the model does not. Both must name a current candidate, else
    // the result is null and the orientation stays.
    EXPECT_EQ(set->NextCandidate(diagonal, orientation, CResRef("tfix_g")), nullptr);
    EXPECT_EQ(orientation, 1);
    orientation = 0;
    EXPECT_EQ(set->NextCandidate(Want({R, G, G, G}), orientation, CResRef("tfix_r1")), set->m_lTiles[1])
        << "a single candidate gives itself";
    EXPECT_EQ(orientation, 0);
}

TEST_F(TileMatchTest, ConfigurationsAreFoundInAnyRotation) {
    const TTileDescriptor corner = Want({R, G, G, G});
    for (const TTileDescriptor& turned : {corner, Want({G, R, G, G}), Want({G, G, R, G}), Want({G, G, G, R})})
        EXPECT_TRUE(set->HasTileConfiguration(turned));
    // Tile 7 is raised along the top, and a turn brings that to the right side. Raised opposite
    // corners, tested next, are no rotation of it.
    EXPECT_TRUE(set->HasTileConfiguration(Want({R, R, R, R}, {0, 1, 1, 0})));
    EXPECT_FALSE(set->HasTileConfiguration(Want({R, R, R, R}, {1, 0, 1, 0})));
    EXPECT_FALSE(set->HasTileConfiguration(Want({G, G, G, G}, {0, 0, 0, 0}, {Road, Road, Road, Road})))
        << "grouped tiles add no configuration";
    const size_t before = set->m_lTileConfigurations.size();
    // The two-corner tile already shows this shape in another turn, so nothing is added; the
    // four-way road below is new and adds one.
    set->AddTileConfiguration(Want({G, G, R, R}));
    EXPECT_EQ(set->m_lTileConfigurations.size(), before) << "a rotation of a recorded shape";
    set->AddTileConfiguration(Want({G, G, G, G}, {0, 0, 0, 0}, {Road, Road, Road, Road}));
    EXPECT_EQ(set->m_lTileConfigurations.size(), before + 1);
}

}  // namespace
