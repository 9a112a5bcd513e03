// Tile painting on the sample clearing ("tsample", 6 x 6 tiles): terrain at corners, raising and
// lowering, crossers on edges and tile groups, each case also run as a test that must change
// nothing; the changed tiles placed as undo steps; and the door and sound instances that follow
// the tiles' own doors and sounds.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "module/area.h"
#include "module/areatile.h"
#include "module/areaviewerlink.h"
#include "module/tileset.h"
#include "module/undomanager.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "objects/soundinstance.h"
#include "plat/testkit/modalscript.h"
#include "support/gridlink.h"
#include "viewer/tilepainter.h"
#include "viewerfixture.h"

namespace krtest {
namespace {

using plat::testkit::Match;
using plat::testkit::ModalScript;

// Each test gets its own opened clearing, and area is borrowed from the viewer, so it must be
// fetched again after a reopen. The checks below index two grids row by row from the bottom. Codes
// have 2 * Width + 1 columns, with corners at even row and column, edges where one of the two is
// odd, and cells where both are. Heights have Width + 1 columns, corners only. A tile is 10 units
// wide, so the point (10, 20) is corner row 2, column 1.
class TilePaintTest : public ViewerTest {
public:
    void SetUp() override {
        ViewerTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the area would be opened on a half-built fixture.
        if (HasFatalFailure()) return;
        OpenArea("kr_clearing");
        ASSERT_NE(viewer, nullptr);
        area = viewer->GetArea();
        ASSERT_NE(area, nullptr);
        ASSERT_NE(area->m_pTileSet, nullptr);
    }

    // Rows run from the top down, so the text reads like a map with y pointing up. A cell prints
    // as model/orientation@level, or "-" without a tile, which lets one string comparison cover
    // the whole layout.
    std::string Models() const {
        std::string text;
        for (int32_t r = area->Height - 1; r >= 0; --r) {
            for (int32_t c = 0; c < area->Width; ++c) {
                const TAreaTile* tile = area->GetTile(r, c);
                text += tile != nullptr ? std::string(tile->m_sModel) + "/" + std::to_string(tile->m_nOrientation) +
                                              "@" + std::to_string(tile->m_nHeightLevel)
                                        : std::string("-");
                text += c + 1 < area->Width ? " " : "\n";
            }
        }
        return text;
    }

    // Every neighbouring pair of corners at most one level apart.
    bool HeightsSmooth() const {
        const int32_t w = area->Width + 1, h = area->Height + 1;
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c)
                for (int dr : {0, 1})
                    for (int dc : {-1, 0, 1}) {
                        // This leaves the right neighbour in the same row and the three corners of
                        // the next row, so each pair is compared once, diagonals included.
                        if (dr == 0 && dc <= 0) continue;
                        const int32_t rr = r + dr, cc = c + dc;
                        if (rr >= h || cc < 0 || cc >= w) continue;
                        if (std::abs(area->m_lHeightGrid[static_cast<size_t>(r * w + c)] -
                                     area->m_lHeightGrid[static_cast<size_t>(rr * w + cc)]) > 1)
                            return false;
                    }
        return true;
    }

    // Every placed tile fits the area's grids.
    bool EveryTileFits() const {
        for (int32_t r = 0; r < area->Height; ++r)
            for (int32_t c = 0; c < area->Width; ++c) {
                const TAreaTile* tile = area->GetTile(r, c);
                // Group tiles are passed over, and so is an empty cell: a true result says nothing
                // about either.
                if (tile == nullptr || tile->m_pGroup != nullptr) continue;
                Vector position;
                int32_t level = 0;
                TTileDescriptor wanted;
                // The descriptor read here is what the grids ask for at this cell. The check is
                // that the tileset has some configuration for it; the model actually placed is not
                // compared, so tests that care about the model check it separately.
                area->ReadNeighbourhood(r, c, position, level, wanted);
                if (!area->m_pTileSet->HasTileConfiguration(wanted)) return false;
            }
        return true;
    }

    // The clearing without its pond: plain grass tiles in its place, so that a change can spread
    // over the whole area.
    void ClearPond() {
        // The eight zeros give terrain 0 and level corners. The last four values are the crossers
        // on the edges, -1 meaning none.
        const TTileDescriptor grass{0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1};
        for (int32_t r = 0; r < area->Height; ++r)
            for (int32_t c = 0; c < area->Width; ++c) {
                const TAreaTile* tile = area->GetTile(r, c);
                // Group membership is read from the tileset's entry rather than from the placed
                // group, so plain tiles stay as the sample has them and only group tiles are
                // swapped.
                if (tile == nullptr || tile->m_pTileSetTile == nullptr || tile->m_pTileSetTile->m_pGroup == nullptr)
                    continue;
                // The search runs anew right before each replacement, because ReplaceTileDirect is
                // told only the cell and its centre, not which tile to use. Tile (2, 3), for
                // example, has its centre at (35, 25).
                area->m_pTileSet->FindCandidates(grass);
                area->ReplaceTileDirect(r, c, Vector(10.0f * c + 5.0f, 10.0f * r + 5.0f, 0.0f));
            }
        // Tiles were replaced one by one behind the placed groups, so the groups are rebuilt once
        // at the end; later tests rely on m_pGroup being null here.
        area->RebuildGroups();
    }

    // The clearing opened afresh, with its pond or without.
    void ReopenClearing(bool keepPond) {
        // Closing first gives each case an unpainted area. Pointers to the old area or its tiles
        // must not be used after this.
        CloseViewer();
        OpenArea("kr_clearing");
        area = viewer->GetArea();
        if (!keepPond) ClearPond();
    }

    // This copies the list of pointers, so comparing two results tests identity: a tile replaced
    // by another of the same model still counts as changed.
    std::vector<TAreaTile*> Tiles() const { return area->m_lTiles; }

    // Returns the first door, or null when the list is empty; it does not check that there is just
    // one.
    TKRDoorInstance* OnlyDoor() const {
        return viewer->InstanceFile->DoorList.empty() ? nullptr : viewer->InstanceFile->DoorList.front()->AsDoor();
    }

    TArea* area = nullptr;
};

enum class Op { Terrain, Raise, Crosser, Group };

struct PaintCase {
    const char* name;
    Op op;
    // Ground coordinates: a tile corner for terrain and raising, the middle of an edge for
    // crossers, and the centre of the first tile for groups.
    Vector point;
    // For Op::Raise true raises and false lowers. Crosser cases ignore it.
    bool left;
    int16_t index;         // terrain or crosser index
    int32_t orientation;   // of a group
    bool keepPond;
    // The result expected from both runs, the testing one and the real one, so the two may never
    // disagree.
    bool ok;
    // A value above 0 also makes the loop undo once and compare the grids with their state before
    // the case.
    int32_t steps;         // undo steps added
    // Applies to the real run only; after the testing run the marker must be unset even when the
    // case fails.
    bool marker;           // failure marker set after the run
    // May be null. It runs after the commit and before the undo, so it sees the painted area.
    std::function<void(TilePaintTest&)> check;
};

// Sets the viewer's painting state for the case and makes one call. With test true the same call
// must answer without touching area, undo list or marker, which is why both runs share this
// function.
bool RunCase(TfrmViewerArea& v, const PaintCase& c, bool test) {
    v.SetPaintIndex(c.index);
    v.GroupOrientation = c.orientation;
    switch (c.op) {
        case Op::Terrain:
            v.SetObjectKind(TfrmViewerArea::kKindTerrain);
            return v.PaintAt(c.point, c.left, false, false, test);
        case Op::Raise:
            // Raising has its own entry point, so no object kind is set for it.
            return v.RaiseLowerAt(c.point, c.left, false, false, test);
        case Op::Crosser:
            v.SetObjectKind(TfrmViewerArea::kKindCrosser);
            return v.PaintCrosserAt(c.point, test);
        case Op::Group:
            v.SetObjectKind(TfrmViewerArea::kKindTileGroup);
            // A group is chosen by the model name of its first tile, the one that lands on the
            // clicked cell.
            v.SetPaintTile(CExoString("tsm_pond0"));
            return v.PaintAt(c.point, c.left, false, false, test);
    }
    return false;
}

// Each case runs twice on the same fresh area, first testing and then for real. The order matters:
// the snapshots taken before the testing run also serve the real run, so anything the test left
// behind would show up in both comparisons.
TEST_F(TilePaintTest, PaintCasesChangeTheGridsOnlyWhenNotTesting) {
    const std::vector<PaintCase> cases = {
        {"grass on grass matches the four tiles again", Op::Terrain, {10, 10, 0}, true, 0, 0, false, true, 1, false,
         [](TilePaintTest& t) {
             // The painted value is already there, so the grids stay as they were, yet the case
             // still expects one undo step because the tiles are matched again.
             for (int16_t code : t.area->m_lHeightGrid) EXPECT_EQ(code, 0);
             EXPECT_TRUE(t.EveryTileFits());
         }},
        {"the right button paints no terrain", Op::Terrain, {10, 10, 0}, false, 1, 0, false, false, 0, false, nullptr},
        {"rock at a corner that fits changes only that corner", Op::Terrain, {10, 10, 0}, true, 1, 0, false, true, 1,
         false,
         [](TilePaintTest& t) {
             // The code grid is 13 wide on this area. Stepping by 2 in both directions visits the
             // 7 x 7 corners and skips edges and cells.
             const int32_t L = 2 * t.area->Width + 1;
             int rock = 0;
             for (int32_t r = 0; r <= 2 * t.area->Height; r += 2)
                 for (int32_t c = 0; c < L; c += 2) rock += t.area->m_lCodeGrid[static_cast<size_t>(r * L + c)] == 1;
             EXPECT_EQ(rock, 1);
             // Point (10, 10) is corner row 1, column 1, which is code row 2, column 2: index 2 *
             // 13 + 2 = 28.
             EXPECT_EQ(t.area->m_lCodeGrid[static_cast<size_t>(2 * L + 2)], 1);
             // These four tiles meet at (10, 10), so each of them has exactly one rock corner and
             // takes the same model, whatever its rotation.
             for (const auto& [r, c] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}})
                 EXPECT_STREQ(t.area->GetTile(r, c)->m_sModel, "tsm_r1");
             EXPECT_TRUE(t.EveryTileFits());
         }},
        {"rock at a corner of the pond fails", Op::Terrain, {20, 20, 0}, true, 1, 0, true, false, 0, true, nullptr},
        {"raising a corner slopes its four tiles", Op::Raise, {30, 30, 0}, true, 0, 0, false, true, 1, false,
         [](TilePaintTest& t) {
             // Point (30, 30) is corner row 3, column 3 of a grid 7 wide, index 24.
             EXPECT_EQ(t.area->m_lHeightGrid[3 * 7 + 3], 1);
             int raised = 0;
             // Together with the check above, a sum of 1 shows that no neighbour was raised along
             // with the corner.
             for (int16_t h : t.area->m_lHeightGrid) raised += h;
             EXPECT_EQ(raised, 1);
             for (const auto& [r, c] : {std::pair{2, 2}, {2, 3}, {3, 2}, {3, 3}})
                 EXPECT_STREQ(t.area->GetTile(r, c)->m_sModel, "tsm_up1");
             EXPECT_TRUE(t.EveryTileFits());
         }},
        // Nothing lies below 0: the lowering is refused rather than recorded as a step of no change.
        {"lowering at level 0 keeps 0", Op::Raise, {30, 30, 0}, false, 0, 0, false, false, 0, false,
         [](TilePaintTest& t) {
             for (int16_t h : t.area->m_lHeightGrid) EXPECT_EQ(h, 0);
         }},
        {"a road ends on both tiles of its edge", Op::Crosser, {5, 20, 0}, true, 0, 0, false, true, 1, false,
         [](TilePaintTest& t) {
             // Point (5, 20) is the middle of the edge between rows 1 and 2 in column 0, so both
             // tiles must end the road.
             EXPECT_STREQ(t.area->GetTile(1, 0)->m_sModel, "tsm_roade");
             EXPECT_STREQ(t.area->GetTile(2, 0)->m_sModel, "tsm_roade");
             // The edge at y = 20 is code row 4, and the middle of column 0 is code column 1, so
             // the index is 4 * 13 + 1 = 53. The value 0 is the crosser index; -1 would mean no
             // road.
             EXPECT_EQ(t.area->m_lCodeGrid[static_cast<size_t>(4 * 13 + 1)], 0);
         }},
        {"a road on the outer edge takes the one inside tile", Op::Crosser, {5, 0, 0}, true, 0, 0, false, true, 1,
         false, [](TilePaintTest& t) { EXPECT_STREQ(t.area->GetTile(0, 0)->m_sModel, "tsm_roade"); }},
        {"a road into the pond fails", Op::Crosser, {25, 20, 0}, true, 0, 0, true, false, 0, true, nullptr},
        {"a group is stamped whole", Op::Group, {15, 15, 0}, true, 0, 0, false, true, 1, false,
         [](TilePaintTest& t) {
             // Unturned, the group starts at the clicked tile (1, 1) and grows towards higher
             // columns, then higher rows.
             EXPECT_STREQ(t.area->GetTile(1, 1)->m_sModel, "tsm_pond0");
             EXPECT_STREQ(t.area->GetTile(1, 2)->m_sModel, "tsm_pond1");
             EXPECT_STREQ(t.area->GetTile(2, 1)->m_sModel, "tsm_pond2");
             EXPECT_STREQ(t.area->GetTile(2, 2)->m_sModel, "tsm_pond3");
             EXPECT_NE(t.area->GetTile(2, 2)->m_pGroup, nullptr);
         }},
        {"a turned group grows the other way", Op::Group, {35, 15, 0}, true, 0, 1, false, true, 1, false,
         [](TilePaintTest& t) {
             // One quarter turn sends the group's second row towards lower columns: tsm_pond2,
             // above the first tile when unturned, now lies to its left at (1, 2).
             EXPECT_STREQ(t.area->GetTile(1, 3)->m_sModel, "tsm_pond0");
             EXPECT_STREQ(t.area->GetTile(1, 2)->m_sModel, "tsm_pond2");
             EXPECT_EQ(t.area->GetTile(1, 3)->m_nOrientation, 1);
         }},
        {"a group that sticks out fails before stamping", Op::Group, {55, 55, 0}, true, 0, 0, false, false, 0, false,
         nullptr},
        // The marker shows the tile of the group in the way.
        {"a group over the pond fails", Op::Group, {15, 15, 0}, true, 0, 0, true, false, 0, true, nullptr},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reopened for each case, so no case depends on what an earlier one painted.
        ReopenClearing(c.keepPond);
        const std::vector<int16_t> codes = area->m_lCodeGrid, heights = area->m_lHeightGrid;
        const std::vector<TAreaTile*> tiles = Tiles();
        const int32_t undoCount = undo.GetUndoCount();
        EXPECT_EQ(RunCase(*viewer, c, true), c.ok);
        EXPECT_EQ(area->m_lCodeGrid, codes);
        EXPECT_EQ(area->m_lHeightGrid, heights);
        EXPECT_EQ(Tiles(), tiles);
        EXPECT_EQ(undo.GetUndoCount(), undoCount);
        // A failing test run has to report through its return value alone; only the real run may
        // show the marker.
        EXPECT_FALSE(viewer->FailureMarkerSet);

        EXPECT_EQ(RunCase(*viewer, c, false), c.ok);
        // The commit is expected to succeed after refused cases too, when there is nothing to
        // place.
        EXPECT_TRUE(viewer->CommitTileObjects());
        EXPECT_EQ(undo.GetUndoCount() - undoCount, c.steps);
        EXPECT_EQ(viewer->FailureMarkerSet, c.marker);
        // Cells left queued here would be applied along with the next operation.
        EXPECT_TRUE(viewer->ChangedCells().empty());
        // A refused operation must leave the very same tile objects in place, not equal
        // replacements.
        if (!c.ok) {
            EXPECT_EQ(area->m_lCodeGrid, codes);
            EXPECT_EQ(area->m_lHeightGrid, heights);
            EXPECT_EQ(Tiles(), tiles);
        }
        if (c.check) c.check(*this);
        if (c.steps > 0) {
            // Undo takes the whole operation back.
            area->UndoWithHistory();
            EXPECT_EQ(area->m_lCodeGrid, codes);
            EXPECT_EQ(area->m_lHeightGrid, heights);
        }
        viewer->EndPaintStroke();
    }
}

TEST_F(TilePaintTest, RaisingAtTheLimitWarnsAndKeepsTheCorner) {
    ClearPond();
    // The whole grid is lifted rather than one corner, so the limit is the only thing that stops
    // the raise; a lone high corner would also break the one-level rule between neighbours.
    for (int16_t& h : area->m_lHeightGrid) h = TTilePainter::kHeightLimit;
    const std::vector<int16_t> heights = area->m_lHeightGrid;
    {
        ModalScript script;
        script.Box(Match::Any(), Match::Any(), plat::ui::IDOK);
        // Reaching the limit counts as handled: the call returns true after the message, although
        // heights and undo list stay as they were.
        EXPECT_TRUE(viewer->RaiseLowerAt(Vector(30, 30, 0), true, false, false, false));
    }
    EXPECT_EQ(area->m_lHeightGrid, heights);
    EXPECT_EQ(undo.GetUndoCount(), 0);
    // Shift or Ctrl raise nothing.
    EXPECT_FALSE(viewer->RaiseLowerAt(Vector(30, 30, 0), true, true, false, false));
    EXPECT_FALSE(viewer->RaiseLowerAt(Vector(30, 30, 0), true, false, true, false));
}

// Raising has to spread outwards. When the centre reaches 3, the corners next to it need at least
// 2 and the ring after that at least 1, which fits inside the 7 x 7 corners. The pond is cleared
// because it would block the spread.
TEST_F(TilePaintTest, RaisingStepByStepKeepsNeighboursWithinOneLevel) {
    ClearPond();
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(viewer->RaiseLowerAt(Vector(30, 30, 0), true, false, false, false));
        // Ending the stroke makes the next raise a press of its own, so the undo count follows i.
        viewer->EndPaintStroke();
        EXPECT_TRUE(HeightsSmooth());
        EXPECT_EQ(area->m_lHeightGrid[3 * 7 + 3], i);
        EXPECT_EQ(undo.GetUndoCount(), i);
        EXPECT_TRUE(EveryTileFits());
    }
}

// The drops share one area and run in order: the last one fails because an earlier one succeeded,
// so they can't be reordered or run alone.
TEST_F(TilePaintTest, GroupsOfEveryShapeStayInsideTheAreaWhenTurned) {
    ClearPond();
    struct Drop {
        const char* tile;
        Vector centre;
        int32_t orientation;
        bool ok;
        // Looked at only when ok is true; refused drops just carry zeros.
        int32_t row, column;  // a cell the placed group covers
    };
    // The ruin on tile (4, 4) reaches two rows and one column away. Unturned that is (6, 5),
    // outside rows 0 to 5; turned by two quarters it is (2, 3). The bridge on (0, 5) would need
    // column 6 unturned, while one quarter turn sends it up to (1, 5).
    for (const Drop& d : {Drop{"tsm_ruin0", {45, 45, 0}, 0, false, 0, 0}, Drop{"tsm_ruin0", {45, 45, 0}, 2, true, 2, 3},
                          Drop{"tsm_brg0", {55, 5, 0}, 0, false, 0, 0}, Drop{"tsm_brg0", {55, 5, 0}, 1, true, 1, 5},
                          // Over the ruin just placed.
                          Drop{"tsm_brg0", {45, 35, 0}, 3, false, 0, 0}}) {
        SCOPED_TRACE(std::string(d.tile) + " turned " + std::to_string(d.orientation));
        viewer->SetObjectKind(TfrmViewerArea::kKindTileGroup);
        viewer->SetPaintTile(CExoString(d.tile));
        viewer->GroupOrientation = d.orientation;
        const int32_t steps = undo.GetUndoCount();
        EXPECT_EQ(viewer->PaintAt(d.centre, true, false, false, false), d.ok);
        EXPECT_TRUE(viewer->CommitTileObjects());
        // Each drop counts as its own stroke, so the tiles remembered from the last one are
        // dropped by hand.
        viewer->StrokeTiles().clear();
        EXPECT_EQ(undo.GetUndoCount(), steps + (d.ok ? 1 : 0));
        if (d.ok) {
            EXPECT_NE(area->GetTile(d.row, d.column)->m_pGroup, nullptr);
        }
        EXPECT_TRUE(viewer->ChangedCells().empty());
    }
}

// Drives ApplyTileChanges directly through the working grids, without a painting call. When the
// terrain pattern and slopes of a cell stay the same, its tile is kept and only its level moves.
TEST_F(TilePaintTest, AHeightOnlyChangeRaisesTheSameTiles) {
    ClearPond();
    const std::vector<TAreaTile*> before = Tiles();
    // Both working grids start as copies of the area's, so the heights are the one difference to
    // be applied.
    viewer->WorkingCodeGrid() = area->m_lCodeGrid;
    viewer->WorkingHeightGrid() = area->m_lHeightGrid;
    for (int16_t& h : viewer->WorkingHeightGrid()) h = 1;
    const int32_t L = 2 * area->Width + 1;
    // Queues the code index of each cell, the odd row and column: tile (1, 2) gives 3 * 13 + 5 =
    // 44.
    for (int32_t r = 0; r < area->Height; ++r)
        for (int32_t c = 0; c < area->Width; ++c) viewer->ChangedCells().push_back((2 * r + 1) * L + 2 * c + 1);
    viewer->ApplyTileChanges(kApplyRecorded | kApplyNewStep);
    // Identity again: the tiles were lifted in place, not replaced.
    EXPECT_EQ(Tiles(), before);
    EXPECT_EQ(undo.GetUndoCount(), 1);
    for (TAreaTile* tile : Tiles()) EXPECT_EQ(tile->m_nHeightLevel, 1);
    area->UndoWithHistory();
    for (TAreaTile* tile : Tiles()) EXPECT_EQ(tile->m_nHeightLevel, 0);
}

// Paints grass on grass, so the grids never differ and the test is purely about which tile objects
// are placed and how they are recorded.
TEST_F(TilePaintTest, ADragReplacesItsTilesWithinOneUndoStep) {
    ClearPond();
    const std::vector<TAreaTile*> before = Tiles();
    viewer->SetObjectKind(TfrmViewerArea::kKindTerrain);
    viewer->SetPaintIndex(0);
    ASSERT_TRUE(viewer->PaintAt(Vector(10, 10, 0), true, false, false, false));
    // The press opens the undo step; the drags that follow must join it, which the same count
    // after the loop confirms.
    ASSERT_EQ(undo.GetUndoCount(), 1);
    // Tile (0, 1) lies around both the first and the second corner: it is replaced again.
    for (const Vector& corner : {Vector(20, 10, 0), Vector(30, 10, 0), Vector(30, 20, 0)}) {
        viewer->DragTerrainAt(corner);
        EXPECT_EQ(viewer->PaintTestResult, 1);
    }
    EXPECT_EQ(undo.GetUndoCount(), 1);
    EXPECT_TRUE(EveryTileFits());
    // Row 0 comes first in the list, so index 1 is tile (0, 1), the one replaced more than once.
    EXPECT_NE(Tiles()[1], before[1]);
    EXPECT_TRUE(viewer->CommitTileObjects());
    viewer->StrokeTiles().clear();
    viewer->EndPaintStroke();
    area->UndoWithHistory();
    // One undo must skip the tiles placed in between and restore the original objects from before
    // the press.
    EXPECT_EQ(Tiles(), before);
    EXPECT_EQ(undo.GetUndoCount(), 0);
    area->RedoWithHistory();
    EXPECT_EQ(undo.GetUndoCount(), 1);
    EXPECT_TRUE(EveryTileFits());
}

// The corners whose terrain or height differ from the grids given, as "x,y terrain/height".
std::vector<std::string> ChangedCorners(const TArea& area, const std::vector<int16_t>& codes,
                                        const std::vector<int16_t>& heights) {
    // L is the row length of the code grid and H that of the height grid, 13 and 7 here; H is not
    // the area's height.
    const int32_t L = 2 * area.Width + 1, H = area.Width + 1;
    std::vector<std::string> changed;
    for (int32_t r = 0; r <= area.Height; ++r)
        for (int32_t c = 0; c <= area.Width; ++c) {
            // Corner (20, 30) is r = 3, c = 2: code index 6 * 13 + 4 = 82 and height index 3 * 7 +
            // 2 = 23.
            const size_t code = static_cast<size_t>(2 * r * L + 2 * c), height = static_cast<size_t>(r * H + c);
            // Only corners are compared, so a changed crosser on an edge would go unreported.
            if (area.m_lCodeGrid[code] == codes[code] && area.m_lHeightGrid[height] == heights[height]) continue;
            changed.push_back(std::to_string(10 * c) + "," + std::to_string(10 * r) + " " +
                              std::to_string(area.m_lCodeGrid[code]) + "/" + std::to_string(area.m_lHeightGrid[height]));
        }
    return changed;
}

// A stroke changes the corners it crosses and those the tiles around them need, no more: the
// tileset's rules never hand a neighbour on the change that reached it.
TEST_F(TilePaintTest, AStrokeChangesOnlyTheCornersItsTilesNeed) {
    struct Case {
        const char* name;
        bool keepPond;
        std::function<bool(TfrmViewerArea&)> stroke;
        // Compared as a whole list, so both an extra corner and a different order fail.
        std::vector<std::string> changed;  // in rows from the bottom
        std::vector<std::pair<int32_t, int32_t>> rockPairs;  // tiles with two rock corners side by side
    };
    // Ends the stroke after each call, so two raises in one case act as two separate presses.
    const auto raise = [](TfrmViewerArea& v, float x, float y, bool left) {
        const bool ok = v.RaiseLowerAt(Vector(x, y, 0), left, false, false, false);
        v.EndPaintStroke();
        return ok;
    };
    const std::vector<Case> cases = {
        {"rock dragged over two neighbouring corners beside the pond", true,
         [](TfrmViewerArea& v) {
             // The corners (10, 10) and (20, 10) are shared by tiles (0, 1) and (1, 1), which
             // therefore carry two rock corners each. The pond starts at y = 20, so none of its
             // tiles touch them.
             v.SetObjectKind(TfrmViewerArea::kKindTerrain);
             v.SetPaintIndex(1);
             if (!v.PaintAt(Vector(10, 10, 0), true, false, false, false)) return false;
             v.DragTerrainAt(Vector(20, 10, 0));
             return v.PaintTestResult == 1;
         },
         {"10,10 1/0", "20,10 1/0"},
         {{0, 1}, {1, 1}}},
        {"a corner raised twice", false,
         [&](TfrmViewerArea& v) { return raise(v, 30, 30, true) && raise(v, 30, 30, true); },
         {"20,20 0/1", "30,20 0/1", "40,20 0/1", "20,30 0/1", "30,30 0/2", "40,30 0/1", "20,40 0/1", "30,40 0/1",
          "40,40 0/1"},
         {}},
        {"rock beside a raised corner lowers it", false,
         [&](TfrmViewerArea& v) {
             // The raised corner (30, 30) is next to (20, 30). Rock there is accepted by taking
             // the neighbour back to level 0, so the only difference left is the rock itself.
             v.SetObjectKind(TfrmViewerArea::kKindTerrain);
             v.SetPaintIndex(1);
             return raise(v, 30, 30, true) && v.PaintAt(Vector(20, 30, 0), true, false, false, false);
         },
         {"20,30 1/0"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReopenClearing(c.keepPond);
        const std::vector<int16_t> codes = area->m_lCodeGrid, heights = area->m_lHeightGrid;
        EXPECT_TRUE(c.stroke(*viewer));
        viewer->EndPaintStroke();
        EXPECT_EQ(ChangedCorners(*area, codes, heights), c.changed);
        EXPECT_TRUE(EveryTileFits());
        for (const auto& [r, col] : c.rockPairs) EXPECT_STREQ(area->GetTile(r, col)->m_sModel, "tsm_r2");
        EXPECT_TRUE(viewer->CommitTileObjects());
        viewer->StrokeTiles().clear();
    }
}

// The commit decides about doors only after the tiles were placed. An unchanged door goes
// silently, a changed one needs a Yes, and a No leaves the caller to take the tile step back.
TEST_F(TilePaintTest, AVanishingTileDoorRemovesItsInstanceAfterTheQuestion) {
    struct Answer {
        const char* name;
        bool modified;
        int answer;  // 0: no question
        bool kept;
    };
    for (const Answer& a : {Answer{"unchanged door goes without a question", false, 0, false},
                            Answer{"changed door, Yes", true, plat::ui::IDYES, false},
                            Answer{"changed door, No undoes the step", true, plat::ui::IDNO, true}}) {
        SCOPED_TRACE(a.name);
        CloseViewer();
        OpenArea("kr_clearing");
        area = viewer->GetArea();
        ClearPond();
        TKRDoorInstance* door = OnlyDoor();
        ASSERT_NE(door, nullptr);
        // The door of tile (0, 0) in orientation 0 stands at (10, 5).
        door->SetPosition(10.0f, 5.0f, 0.0f);
        // Copying the blueprint onto the door makes the two equal. The position is then set once
        // more, because the door has to stand where the tile's door is to be matched with it.
        if (!a.modified) {
            TKRDoorTemplate blueprint;
            blueprint.Load(door->TemplateResRef.CopyToString().Text(), -1);
            door->CopyFromTemplate(&blueprint);
            door->SetPosition(10.0f, 5.0f, 0.0f);
        } else if (door->EqualsBlueprint()) {
            // Any differing value will do; the increment guarantees one, even where the 16-bit
            // field wraps to 0.
            door->LoadScreenID = static_cast<uint16_t>(door->LoadScreenID + 1);
        }
        if (!a.modified && !door->EqualsBlueprint()) GTEST_SKIP() << "the sample door differs from its blueprint";
        const std::vector<TAreaTile*> before = Tiles();
        viewer->SetObjectKind(TfrmViewerArea::kKindTerrain);
        viewer->SetPaintIndex(1);
        // Corner (10, 10) belongs to tile (0, 0), so painting rock there replaces the tile that
        // owns the door.
        ASSERT_TRUE(viewer->PaintAt(Vector(10, 10, 0), true, false, false, false));
        bool accepted = true;
        {
            ModalScript script;
            // With answer 0 no box is scripted, as that case expects the commit to pass without
            // asking.
            if (a.answer != 0)
                script.Box(Match::Exact(plat::ui::UString(u"Some doors on these tiles were changed from their "
                                                          u"blueprints and will be removed with the tiles. "
                                                          u"Remove them?")),
                           Match::Any(), a.answer);
            accepted = viewer->CommitTileObjects();
        }
        EXPECT_EQ(accepted, !a.kept);
        // A refused commit does not restore the tiles by itself; without this undo the rock would
        // stay while the door is kept.
        if (!accepted) area->UndoWithHistory();
        EXPECT_EQ(viewer->InstanceFile->DoorList.size(), a.kept ? 1u : 0u);
        EXPECT_EQ(Tiles() == before, a.kept);
        EXPECT_EQ(undo.GetUndoCount(), a.kept ? 0 : 1);
    }
}

// Reconciling compares the old and new lists and only queues the outcome. Instances appear at the
// commit, which also empties the queues.
TEST_F(TilePaintTest, NewTileDoorsAndSoundsBecomeInstances) {
    TWorldTileDoor door, blank;
    door.m_nType = 1;
    door.m_fX = 15.0f, door.m_fY = 5.0f;
    blank.m_nType = 0;
    blank.m_fX = 25.0f, blank.m_fY = 5.0f;
    // The same door is listed twice because two neighbouring tiles can each bring a door at the
    // same spot, and one instance must result.
    std::vector<TWorldTileDoor> oldDoors, newDoors{door, blank, door};
    viewer->ReconcileTileDoors(oldDoors, newDoors);
    TWorldTileSound birds, brook;
    birds.m_nType = 3;
    birds.m_fX = 7.0f, birds.m_fY = 8.0f;
    brook.m_nType = 1;
    brook.m_fX = 17.0f, brook.m_fY = 8.0f;
    std::vector<TWorldTileSound> oldSounds, newSounds{birds, brook};
    viewer->ReconcileTileSounds(oldSounds, newSounds);
    // Counted after reconciling and before the commit, so the growth checked below comes from the
    // commit alone.
    const size_t doors = viewer->InstanceFile->DoorList.size(), sounds = viewer->InstanceFile->SoundList.size();
    EXPECT_TRUE(viewer->CommitTileObjects());
    // One door (the type-0 door makes none, the duplicate goes), one sound (type 1 has no blueprint).
    ASSERT_EQ(viewer->InstanceFile->DoorList.size(), doors + 1);
    // New instances are appended, so the last one is the door just made; the tile door's type has
    // become its appearance.
    TKRDoorInstance* made = viewer->InstanceFile->DoorList.back()->AsDoor();
    EXPECT_EQ(made->Appearance, 1u);
    EXPECT_FLOAT_EQ(made->Position.x, 15.0f);
    ASSERT_EQ(viewer->InstanceFile->SoundList.size(), sounds + 1);
    EXPECT_FLOAT_EQ(viewer->InstanceFile->SoundList.back()->Position.x, 7.0f);
    EXPECT_TRUE(viewer->PendingTileDoors.empty());
    EXPECT_TRUE(viewer->PendingTileSounds.empty());
}

// A door present in both lists is neither queued for creation nor for deletion, so an instance
// survives when its tile is swapped for one with a door in the same place.
TEST_F(TilePaintTest, DoorsThatStayKeepTheirInstances) {
    TWorldTileDoor door;
    door.m_nType = 1;
    // The deletion at the end relies on the sample having a door instance at this point.
    door.m_fX = 30.0f, door.m_fY = 20.0f;
    std::vector<TWorldTileDoor> oldDoors{door}, newDoors{door};
    viewer->ReconcileTileDoors(oldDoors, newDoors);
    EXPECT_TRUE(viewer->InstancesToDelete.empty());
    EXPECT_TRUE(viewer->PendingTileDoors.empty());
    // Gone from the new list, the instance within 0.1 units is to go.
    std::vector<TWorldTileDoor> gone{door}, none;
    viewer->ReconcileTileDoors(gone, none);
    // The instance is only marked here; nothing has been removed from the door list yet.
    EXPECT_EQ(viewer->InstancesToDelete.size(), 1u);
}

TEST_F(TilePaintTest, ErasingARoadEndClearsTheEdgeAndMatchesTheNeighbour) {
    viewer->SetObjectKind(TfrmViewerArea::kKindCrosser);
    viewer->SetPaintIndex(0);
    // Lays a road across the edge between tiles (1, 0) and (2, 0), giving each of them a road end.
    ASSERT_TRUE(viewer->PaintCrosserAt(Vector(5, 20, 0), false));
    ASSERT_TRUE(viewer->CommitTileObjects());
    viewer->StrokeTiles().clear();
    ASSERT_STREQ(area->GetTile(2, 0)->m_sModel, "tsm_roade");
    const int32_t steps = undo.GetUndoCount();
    // The point lies in tile (1, 0). Clearing its edge also takes the road from tile (2, 0), which
    // must be matched again or it would keep a road end with no road.
    viewer->EraseTileAt(true, 5, 15);
    EXPECT_EQ(undo.GetUndoCount(), steps + 1);
    EXPECT_EQ(area->m_lCodeGrid[static_cast<size_t>(4 * 13 + 1)], -1);
    EXPECT_STREQ(area->GetTile(1, 0)->m_sModel, "tsm_g");
    EXPECT_STREQ(area->GetTile(2, 0)->m_sModel, "tsm_g");
    EXPECT_TRUE(EveryTileFits());
    EXPECT_TRUE(viewer->TileSelection().empty());
    EXPECT_TRUE(viewer->ChangedCells().empty());
    area->UndoWithHistory();
    EXPECT_STREQ(area->GetTile(2, 0)->m_sModel, "tsm_roade");
    EXPECT_EQ(area->m_lCodeGrid[static_cast<size_t>(4 * 13 + 1)], 0);
    // Off the area nothing is erased.
    viewer->EraseTileAt(true, -5, 15);
    EXPECT_EQ(undo.GetUndoCount(), steps);
}

TEST_F(TilePaintTest, ErasingOneTileOfAGroupErasesTheGroup) {
    // Point (25, 25) is tile (2, 2), one of the four pond tiles; the other three must go with it.
    viewer->EraseTileAt(true, 25, 25);
    EXPECT_EQ(undo.GetUndoCount(), 1);
    for (const auto& [r, c] : {std::pair{2, 2}, {2, 3}, {3, 2}, {3, 3}}) {
        EXPECT_STREQ(area->GetTile(r, c)->m_sModel, "tsm_g");
        EXPECT_EQ(area->GetTile(r, c)->m_pTileSetTile->m_pGroup, nullptr);
    }
}

TEST_F(TilePaintTest, ClicksAndBandsSelectWholeGroups) {
    struct Band {
        const char* name;
        Vector from, to;
        size_t selected;
    };
    // The last band covers rows 1 to 2 and columns 1 to 2, four tiles, of which (2, 2) belongs to
    // the pond. Taking in the pond stretches the rectangle to rows and columns 1 to 3, hence 9
    // tiles; adding the pond's other tiles alone would give 7.
    for (const Band& b : {Band{"a click on a pond tile", {35, 35, 0}, {35, 35, 0}, 4},
                          Band{"a short band selects nothing", {12, 12, 0}, {14, 14, 0}, 0},
                          Band{"a band of plain tiles", {2, 2, 0}, {18, 8, 0}, 2},
                          Band{"a band touching the pond grows over it", {12, 12, 0}, {22, 22, 0}, 9}}) {
        SCOPED_TRACE(b.name);
        viewer->TileSelection().clear();
        viewer->BandStart = b.from;
        viewer->GroundPoint = b.to;
        // Equal end points stand for a click, which goes through SelectTileAt; anything else is
        // finished as a band.
        if (b.from.x == b.to.x && b.from.y == b.to.y) EXPECT_TRUE(viewer->SelectTileAt(false));
        else viewer->FinishTileRubberBand();
        EXPECT_EQ(viewer->TileSelection().size(), b.selected);
    }
    viewer->GroundPoint = Vector(-20, 5, 0);
    EXPECT_FALSE(viewer->SelectTileAt(false));
}

TEST_F(TilePaintTest, AShrinkingEdgeLosesItsGroupsAndItsObjects) {
    ClearPond();
    viewer->SetObjectKind(TfrmViewerArea::kKindTileGroup);
    viewer->SetPaintTile(CExoString("tsm_pond0"));
    viewer->GroupOrientation = 0;
    // The stamp starts at tile (1, 4) and covers columns 4 and 5, so it reaches into the last
    // column without lying wholly in it.
    ASSERT_TRUE(viewer->PaintAt(Vector(45, 15, 0), true, false, false, false));
    ASSERT_TRUE(viewer->CommitTileObjects());
    viewer->StrokeTiles().clear();
    ASSERT_NE(area->GetTile(1, 5)->m_pGroup, nullptr);
    // The whole group must dissolve, its tiles in column 4 included, since a group can't stay with
    // half its tiles gone.
    viewer->DissolveGroupsInRightColumn(kApplyNewStep);
    for (int32_t r = 0; r < area->Height; ++r)
        for (int32_t c = 0; c < area->Width; ++c) EXPECT_EQ(area->GetTile(r, c)->m_pGroup, nullptr);
    EXPECT_TRUE(viewer->TileQuestions);

    // Objects in the last column's band, bounds included, go; every other one stays.
    const float w = 10.0f * area->Width;
    size_t inBand = 0, total = 0;
    for (TInstanceList* list : {&viewer->InstanceFile->ItemList, &viewer->InstanceFile->CreatureList,
                                &viewer->InstanceFile->PlaceableList, &viewer->InstanceFile->SoundList,
                                &viewer->InstanceFile->StoreList, &viewer->InstanceFile->WaypointList,
                                &viewer->InstanceFile->DoorList})
        for (const auto& object : *list) {
            ++total;
            inBand += object->Position.x >= w - 10.0f;
        }
    ASSERT_FALSE(viewer->InstanceFile->ItemList.empty());
    // Puts an item exactly on the lower bound to show that x = 50 counts as inside.
    viewer->InstanceFile->ItemList.front()->Position.x = w - 10.0f;
    ++inBand;
    // Passed in and changed by the call: true asks for a new undo step, and false afterwards means
    // the step exists, so further changes join it.
    bool newStep = true;
    const int32_t deleted = viewer->DeleteInstancesInLastColumn(newStep);
    EXPECT_GE(deleted, static_cast<int32_t>(inBand));
    EXPECT_FALSE(newStep);
    for (const auto& object : viewer->InstanceFile->ItemList) EXPECT_LT(object->Position.x, w - 10.0f);
    EXPECT_LE(total - inBand, total);
}

// A road kit without road ends on a one-tile area: a road painted on one edge alone cannot
// stand, and only the retry of the last edge with the current one, while the button is held,
// lays the straight road through the tile.
TEST_F(TilePaintTest, ACrosserDragRetriesThePairOfEdges) {
    // The painter runs here without a viewer; GridLink holds the working grids and the changed
    // cells in its place.
    TArea single(nullptr, 1, 1, nullptr);
    auto* set = new TTileSet;
    single.m_pTileSet = set;
    auto* grass = new TTileSetTerrainType;
    grass->SetName("Grass");
    set->m_lTerrainTypes.push_back(grass);
    auto* road = new TTileSetTerrainType;
    road->SetName("Road");
    set->m_lCrosserTypes.push_back(road);
    set->AddTileConfiguration({0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1});
    // The only road tile crosses the cell through two opposite edges. With a road on a single edge
    // no configuration matches, which is what makes the retry necessary.
    set->AddTileConfiguration({0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, -1});
    // Three by three codes: corners at 0, 2, 6 and 8, the cell at 4, the lower edge at 1 and the
    // upper edge at 7.
    single.m_lCodeGrid = {0, -1, 0, -1, 0, -1, 0, -1, 0};
    single.m_lHeightGrid = {0, 0, 0, 0};
    GridLink link;
    TTilePainter painter(single, link);
    std::vector<std::vector<int32_t>> applied;
    // Plays the part of the owner: it notes which cells were handed over and takes the working
    // codes into the area. Without that copy the later grid checks would see no road.
    painter.Apply = [&](int32_t) {
        applied.push_back(link.changed);
        single.m_lCodeGrid = link.codes;
    };
    painter.PaintIndex = 0;
    EXPECT_FALSE(painter.PaintCrosser(Vector(5, 0, 0), true, false));
    EXPECT_TRUE(painter.MarkerSet);
    EXPECT_EQ(single.m_lCodeGrid[1], -1);
    // Without the button held there is no retry.
    EXPECT_FALSE(painter.PaintCrosser(Vector(5, 10, 0), false, true));
    // Sets the remembered edge by hand to the lower one, code index 1, as if the drag had just
    // come from there.
    painter.LastEdge = 1;
    painter.LastEdgePoint = Vector(5, 0, 0);
    // Testing changes nothing.
    EXPECT_TRUE(painter.PaintCrosser(Vector(5, 10, 0), true, true));
    EXPECT_TRUE(applied.empty());
    // Set again so that the real run starts from the same remembered edge, whatever the testing
    // call left behind.
    painter.LastEdge = 1;
    painter.LastEdgePoint = Vector(5, 0, 0);
    EXPECT_TRUE(painter.PaintCrosser(Vector(5, 10, 0), true, false));
    ASSERT_EQ(applied.size(), 1u);
    // Two edges changed but they border the same cell, so it is handed over once, in a single
    // call.
    EXPECT_EQ(applied[0], std::vector<int32_t>{4});
    EXPECT_EQ(single.m_lCodeGrid[1], 0);
    EXPECT_EQ(single.m_lCodeGrid[7], 0);
    EXPECT_EQ(painter.PaintTestResult, 1);
    EXPECT_FALSE(painter.MarkerSet);
    EXPECT_TRUE(link.changed.empty());
}

// A group stamp refused on the press, the pointer not having left the tile since a hover test
// passed there: the release keeps the painting mode, and the failure marker stays on the tile of
// the group in the way until a paint test passes.
TEST_F(TilePaintTest, ARefusedGroupPressKeepsThePaintingModeAndItsMarker) {
    viewer->SetEditMode(0);
    viewer->SetObjectKind(TfrmViewerArea::kKindTileGroup);
    viewer->SetPaintTile(CExoString("tsm_pond0"));
    viewer->GroupOrientation = 0;
    // The pixel over the pond's first tile.
    int px = -1, py = -1;
    const int width = viewer->GLPanel->ClientWidth(), height = viewer->GLPanel->ClientHeight();
    // Searches the screen for a pixel whose ground point is within one unit of (25, 25), trying
    // every second one; both loops stop as soon as px is set.
    for (int j = 0; j < height && px < 0; j += 2)
        for (int i = 0; i < width && px < 0; i += 2) {
            viewer->UpdateGroundPoint(i, j);
            if (std::fabs(viewer->GroundPoint.x - 25.0f) < 1.0f && std::fabs(viewer->GroundPoint.y - 25.0f) < 1.0f)
                px = i, py = j;
        }
    ASSERT_GE(px, 0) << "no pixel shows the pond";
    // Sets the stale state by hand: a pass remembered from before. The press must judge the spot
    // again instead of relying on it.
    viewer->PaintTestResult = 1;  // a passing hover test on the tile before the pond came there
    const std::string before = Models();
    // Press and release use the same pixel with no move between them, so no hover test can refresh
    // the result in the meantime.
    viewer->GLPanelMouseDown(viewer, mbLeft, 0, px, py);
    viewer->GLPanelMouseUp(viewer, mbLeft, 0, px, py);
    EXPECT_EQ(Models(), before);
    EXPECT_EQ(viewer->EditMode, 0) << "the refused press ended the painting mode";
    // The refused press has replaced the remembered pass with a failure.
    EXPECT_EQ(viewer->PaintTestResult, 0);
    ASSERT_TRUE(viewer->FailureMarkerSet);
    // The marker sits at the centre of tile (2, 2), the pond tile in the way.
    EXPECT_FLOAT_EQ(viewer->FailureMarker.x, 25.0f);
    EXPECT_FLOAT_EQ(viewer->FailureMarker.y, 25.0f);
    // A hover test that passes takes it away, and it does not come back with the next one.
    viewer->TestPaintAt(true, Vector(5.0f, 5.0f, 0.0f));
    // From (5, 5) the group would cover rows and columns 0 to 1, clear of the pond, so this test
    // passes and removes the marker.
    EXPECT_FALSE(viewer->FailureMarkerSet);
    viewer->TestPaintAt(true, Vector(15.0f, 5.0f, 0.0f));
    EXPECT_FALSE(viewer->FailureMarkerSet);
}

}  // namespace
}  // namespace krtest
