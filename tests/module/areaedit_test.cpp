// Tile edits: every edit run with an action, undone and redone, putting the very same tile
// objects back in the same cells with their codes stamped again; the current tile around the
// picking operations; the stroke that changes one cell several times; rebuilding groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "areaeditfixture.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"

namespace {

using krtest::CellPicture;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Terrain codes as they stand in the corner slots of the code grid and in slots 0, 2, 4 and 6 of a
// descriptor, where the slot after each holds that corner's height.
constexpr int16_t G = 0, R = 1;

// Compares addresses, so an equal copy of a tile does not count as held.
bool Holds(const std::vector<TAreaTile*>& pool, const TAreaTile* tile) {
    return std::find(pool.begin(), pool.end(), tile) != pool.end();
}

// Gives the tests a 4 x 4 area with Fill(0) applied, so cell (row, column) has index row * 4 +
// column and cell (1, 1) is index 5.
class TileEditTest : public krtest::AreaEditTest {
protected:
    // A fatal assertion in a helper returns from that helper alone, so the failure is checked
    // again before the next step uses what the helper should have made.
    void SetUp() override {
        AreaEditTest::SetUp();
        if (HasFatalFailure()) return;
        MakeArea(4, 4);
        if (HasFatalFailure()) return;
        Fill(0);
    }
    // Returns a reference so that a test can overwrite a code without placing a tile. Cell (r, c)
    // covers code rows 2r to 2r + 2 and the same span of columns, sharing its border codes with
    // its neighbours.
    int16_t& Code(int32_t row, int32_t column) {
        return area->m_lCodeGrid[static_cast<size_t>(row * area->m_nCodeRowLength + column)];
    }
    // True when the tile waits in one of the area's three lists off the grid. An undone edit may
    // use any of them, so callers that need a particular list ask Holds instead.
    bool Parked(const TAreaTile* tile) const {
        return Holds(area->m_lUnplacedTiles, tile) || Holds(area->m_lReplacedTiles, tile) ||
               Holds(area->m_lRedoTiles, tile);
    }
};

// Runs each edit on a new area and compares snapshots of the cells, codes and heights taken before
// the edit, after it, after the undo and after the redo. The snapshots carry tile pointers, so an
// undo that built an equal tile instead of returning the old one would fail.
TEST_F(TileEditTest, EveryEditUndoesAndRedoesWithTheSameTileObjects) {
    struct Case {
        const char* what;
        std::function<void()> run;
        bool codesAfterUndo;  // a placement's undo leaves the codes it stamped
        int32_t steps;        // pairs the edit recorded
        bool keepsCurrent = false;  // the edit picks its tiles and puts the current tile back
    };
    // The lambdas run later, inside the loop, so Kit and GetTile are looked up in the area made
    // for that case and not in the one SetUp made.
    const Case cases[] = {
        {"place into an empty cell",
         [&] {
             area->SetCurrentTile(Kit(1));
             auto* action = new TUserAction;
             area->PlaceTile(1, 1, Centre(1, 1), 1, action);
             // The test stamps the codes itself before recording, so the snapshot taken after the
             // edit already holds what the redo must stamp again. Cell 5 is row 1, column 1.
             area->StampTileCodes(5, area->GetTile(1, 1));
             area->RecordAction(action);
         },
         false, 1},
        {"replace",
         [&] {
             area->SetCurrentTile(Kit(6));
             auto* action = new TUserAction;
             area->ReplaceTile(1, 1, Centre(1, 1), 1, action);
             area->StampTileCodes(5, area->GetTile(1, 1));
             area->RecordAction(action);
         },
         true, 1},
        {"raise", [&] { area->ChangeTileHeight(area->GetTile(2, 1), true, true); }, true, 1},
        {"lower", [&] { area->ChangeTileHeight(area->GetTile(2, 1), false, true); }, true, 1},
        {"match", [&] { area->MatchTile(1, 2, area->GetTile(1, 2)); }, true, 1},
        {"rematch",
         [&] {
             // RematchTiles does nothing while this switch is off.
             viewer.rematch = true;
             // Changes the grid behind the tile's back, so the tile no longer fits its corner. The
             // codes before the edit were saved earlier, so the undo has to overwrite this R as
             // well.
             Code(4, 2) = R;  // the top-left corner of cell (1, 1)
             // Cells are passed as indices of their centre codes: with 9 codes to a row, 3 * 9 + 3
             // = 30 is the centre of cell (1, 1).
             std::vector<int32_t> cells = {3 * area->m_nCodeRowLength + 3};
             area->RematchTiles(&cells, true);
         },
         true, 1, true},
        {"group in orientation 0", [&] { area->SetCurrentTile(Kit(8)); area->PlaceGroup(1, 1, 0, Centre(1, 1)); }, true, 2},
        {"group in orientation 1", [&] { area->SetCurrentTile(Kit(8)); area->PlaceGroup(1, 2, 1, Centre(1, 2)); }, true, 2},
        {"group in orientation 2", [&] { area->SetCurrentTile(Kit(8)); area->PlaceGroup(2, 2, 2, Centre(2, 2)); }, true, 2},
        {"group in orientation 3", [&] { area->SetCurrentTile(Kit(8)); area->PlaceGroup(2, 1, 3, Centre(2, 1)); }, true, 2},
        {"paste",
         [&] {
             // The positions choose the cells: (5, 35) is row 3, column 0 and (25, 15) is row 1,
             // column 2.
             TAreaTile first(Kit(5), nullptr, 2, 2.5f, 5, 35, 0), second(Kit(1), nullptr, 3, 2.5f, 25, 15, 0);
             first.m_nMainLight1 = 7;
             // The third item has another kind but points at the first tile. If its kind were
             // ignored, the group below would have three members instead of two.
             TAreaClipItem a{TAreaClipItem::kTileKind, &first}, b{TAreaClipItem::kTileKind, &second}, other{1, &first};
             std::vector<TAreaClipItem*> items = {&a, &other, &b};
             TAreaGroup* group = area->PlaceGroupTiles(&items, nullptr);
             EXPECT_EQ(group->m_lMembers.size(), 2u);
             EXPECT_EQ(area->GetTile(3, 0)->m_nMainLight1, 7);
             // The returned group is the caller's to delete here. The pasted tiles stay in the
             // grid, and the undo and redo below still work on them.
             delete group;
         },
         true, 2, true},
        {"stroke over one cell three times",
         [&] {
             // The stroke adds its steps to the newest recorded action, so an empty one is
             // recorded first to receive them.
             area->RecordAction(new TUserAction);
             // The candidates must be found before the stroke starts, as ReplaceTileInStroke is
             // given a cell and a position but no tile.
             area->m_pTileSet->FindCandidates({G, 0, G, 0, G, 0, G, 0, -1, -1, -1, -1});
             TUserAction* stroke = undo->GetNewestUndo();
             const TAreaTile* second = area->GetTile(2, 2);
             // The third argument is the index of the step this stroke already recorded for the
             // cell, or -1 on the first visit.
             area->ReplaceTileInStroke(1, 1, -1, Centre(1, 1));
             const int32_t first = stroke->GetStepCount() - 1;
             area->ReplaceTileInStroke(2, 2, -1, Centre(2, 2));
             // A repeat visit takes the place of the cell's earlier step instead of adding
             // another, so four calls over two cells end with two steps.
             area->ReplaceTileInStroke(1, 1, first, Centre(1, 1));
             area->ReplaceTileInStroke(1, 1, stroke->GetStepCount() - 1, Centre(1, 1));
             // Replaying the first cell's step must not bring the other cell's old tile back.
             EXPECT_NE(area->GetTile(2, 2), second);
         },
         true, 2, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // A new area for each case keeps tiles, parked lists and codes of one edit from reaching
        // the next.
        MakeArea(4, 4);
        ASSERT_FALSE(HasFatalFailure());
        Fill(0);
        if (std::string(test.what) == "place into an empty cell") {
            // The slot is cleared right after the delete, since the area would otherwise keep a
            // dangling pointer in cell 5.
            delete area->m_lTiles[5];
            area->m_lTiles[5] = nullptr;
        }
        area->RecordAction(new TUserAction);  // an earlier edit: the stroke continues the newest action
        const std::vector<CellPicture> before = Picture();
        const std::vector<int16_t> codesBefore = area->m_lCodeGrid, heightsBefore = area->m_lHeightGrid;
        const TTileSetTile* current = area->GetCurrentTile();
        test.run();
        const std::vector<CellPicture> after = Picture();
        const std::vector<int16_t> codesAfter = area->m_lCodeGrid, heightsAfter = area->m_lHeightGrid;
        // Without this, an edit that did nothing would pass the undo and redo checks below.
        ASSERT_NE(after, before);
        EXPECT_EQ(undo->GetNewestUndo()->GetStepCount(), test.steps);
        if (test.keepsCurrent) {
            EXPECT_EQ(area->GetCurrentTile(), current);
        }

        area->UndoWithHistory();
        EXPECT_EQ(Picture(), before);
        if (test.codesAfterUndo) {
            EXPECT_EQ(area->m_lCodeGrid, codesBefore);
            EXPECT_EQ(area->m_lHeightGrid, heightsBefore);
        }
        // Tiles that the edit brought in must survive the undo in one of the parked lists, because
        // the redo puts back the same objects. Raising and lowering change a tile in place, so
        // they leave nothing to look for here.
        for (const CellPicture& cell : after) {
            if (cell.tile != nullptr &&
                std::none_of(before.begin(), before.end(), [&](const CellPicture& b) { return b.tile == cell.tile; })) {
                EXPECT_TRUE(Parked(cell.tile));
            }
        }

        area->RedoWithHistory();
        EXPECT_EQ(Picture(), after);
        EXPECT_EQ(area->m_lCodeGrid, codesAfter);
        EXPECT_EQ(area->m_lHeightGrid, heightsAfter);
        // After the redo the displaced tiles must be in the replaced list itself, ready for
        // another undo. A cell that was empty before is skipped.
        for (const CellPicture& cell : before) {
            if (cell.tile != nullptr &&
                std::none_of(after.begin(), after.end(), [&](const CellPicture& a) { return a.tile == cell.tile; })) {
                EXPECT_TRUE(Holds(area->m_lReplacedTiles, cell.tile));
            }
        }
    }
}

// The given cell takes the first member and the second lies one step east, north, west or south of
// it for orientations 0 to 3. In orientation 1 at row 1, column 2 that gives cells 6 and 10.
TEST_F(TileEditTest, GroupPiecesGoWhereTheOrientationTurnsThem) {
    // The fixture's "Pond" is 2 x 2 with members 8 and 9 and two holes.
    const struct { int orientation, row, column; int cells[2]; } cases[] = {
        {0, 1, 1, {5, 6}}, {1, 1, 2, {6, 10}}, {2, 2, 2, {10, 9}}, {3, 2, 1, {9, 5}}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.orientation);
        MakeArea(4, 4);
        Fill(0);
        // This tile from the Fill is about to be displaced by the group's first member; its mark
        // is checked at the end.
        TAreaTile* parkedBefore = area->GetTileByIndex(test.cells[0]);
        area->SetCurrentTile(Kit(9));  // any member places the whole group
        area->PlaceGroup(test.row, test.column, test.orientation, Centre(test.row, test.column));
        ASSERT_EQ(area->m_lGroups.size(), 1u);
        const TAreaGroup& group = *area->m_lGroups[0];
        ASSERT_EQ(group.m_lMembers.size(), 4u);
        // Holes keep their places as null members, so the list still has rows times columns
        // entries.
        EXPECT_EQ(group.m_lMembers[2], nullptr);
        EXPECT_EQ(group.m_lMembers[3], nullptr);
        for (int k = 0; k < 2; ++k) {
            TAreaTile* tile = area->GetTileByIndex(test.cells[k]);
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(tile, group.m_lMembers[static_cast<size_t>(k)]);
            EXPECT_EQ(tile->m_pTileSetTile, Kit(8 + k));
            EXPECT_EQ(tile->m_nOrientation, test.orientation);
            EXPECT_EQ(tile->m_pGroup, &group);
            const Vector at = tile->GetPosition();
            // Turns the position back into a cell, with cells 10 units wide: a tile at (25, 15)
            // gives 1 * 4 + 2 = 6.
            EXPECT_EQ(static_cast<int>(at.y) / 10 * 4 + static_cast<int>(at.x) / 10, test.cells[k]);
        }
        // The parked tile's age was lowered before the commit aged it.
        EXPECT_EQ(parkedBefore->GetMark(), 0);
        EXPECT_EQ(area->GetCurrentTile(), Kit(9));
    }
}

TEST_F(TileEditTest, TheDescriptorAveragesTowardZeroAndMatchingUsesTheTilesLevel) {
    // Corner heights 1, 1, 0, 0 (top row raised): level 2 / 4 = 0; -3 over four corners: 0 too.
    const size_t heightRow = static_cast<size_t>(area->m_nHeightRowLength);
    // A row of heights has 5 entries, so these are indices 11 and 12, the top corners of cell (1,
    // 1).
    area->m_lHeightGrid[heightRow * 2 + 1] = 1;
    area->m_lHeightGrid[heightRow * 2 + 2] = 1;
    Vector position = Centre(1, 1);
    // A value the call cannot produce here, so the check shows that the level was written.
    int32_t level = -9;
    TTileDescriptor wanted;
    area->ReadNeighbourhood(1, 1, position, level, wanted);
    EXPECT_EQ(level, 0);
    EXPECT_FLOAT_EQ(position.z, 0.0f);
    // The pairs start with the top-left and top-right corners, with heights relative to the level:
    // 1 - 0 = 1 above and 0 below.
    const TTileDescriptor expected = {G, 1, G, 1, G, 0, G, 0, -1, -1, -1, -1};
    EXPECT_EQ(wanted, expected);
    for (size_t corner : {heightRow * 1 + 1, heightRow * 1 + 2, heightRow * 2 + 1, heightRow * 2 + 2})
        area->m_lHeightGrid[corner] = -3;
    area->m_lHeightGrid[heightRow * 2 + 2] = 0;  // -9 / 4 = -2 toward zero
    area->ReadNeighbourhood(1, 1, position, level, wanted);
    EXPECT_EQ(level, -2);
    // One level is 2.5 units high here, so level -2 lies at -5.
    EXPECT_FLOAT_EQ(position.z, -5.0f);
    // The top-left corner is -3 - (-2) = -1 and the top-right one 0 - (-2) = 2.
    EXPECT_EQ(wanted[1], -1);
    EXPECT_EQ(wanted[3], 2);

    // A slope at level -2 stamps corners -1, -1, -2, -2, whose average is -1 toward zero:
    // cycling compares the corners with the tile's own level, where only the slope itself fits,
    // so it is replaced by an equal tile.
    MakeArea(4, 4);
    Fill(0);
    TAreaTile* tile = Put(1, 1, 7);
    area->ChangeTileHeight(tile, false, true);
    area->ChangeTileHeight(tile, false, true);
    ASSERT_EQ(tile->m_nHeightLevel, -2);
    // Against level -2 the corners read 1, 1, 0, 0, which is the slope's own shape. Against the
    // average of -1 they would read 0, 0, -1, -1 and the slope would not match.
    area->MatchTile(1, 1, tile);
    TAreaTile* cycled = area->GetTile(1, 1);
    ASSERT_NE(cycled, tile);
    EXPECT_EQ(cycled->m_pTileSetTile, Kit(7));
    EXPECT_EQ(cycled->m_nOrientation, 0);
    EXPECT_EQ(area->GetCurrentTile(), Kit(7));  // matching leaves its pick current
}

TEST_F(TileEditTest, EditsWithoutACurrentTileOrACandidateChangeNothing) {
    const std::vector<CellPicture> before = Picture();
    area->SetCurrentTile(nullptr);
    auto* action = new TUserAction;
    area->PlaceTile(0, 0, Centre(0, 0), 0, action);
    area->ReplaceTile(0, 0, Centre(0, 0), 0, action);
    EXPECT_EQ(action->GetStepCount(), 0);
    // The action was never handed to RecordAction, so the test still owns it.
    delete action;
    area->PlaceGroup(0, 0, 0, Centre(0, 0));
    const int32_t undoCount = undo->GetUndoCount();
    viewer.rematch = false;
    std::vector<int32_t> cells = {3 * area->m_nCodeRowLength + 3};
    area->RematchTiles(&cells, true);  // the switch is off
    viewer.rematch = true;
    // With the switch now on, the missing candidate is what has to stop the edit.
    Code(4, 2) = 5;  // no terrain of that code: nothing fits
    area->RematchTiles(&cells, true);
    EXPECT_EQ(undo->GetUndoCount(), undoCount);
    EXPECT_EQ(Picture(), before);
}

TEST_F(TileEditTest, RemovingAPlacementEmptiesTheSelectionAndDirectPlacingRecordsNothing) {
    area->SetCurrentTile(Kit(1));
    delete area->m_lTiles[0];
    area->m_lTiles[0] = nullptr;
    auto* action = new TUserAction;
    area->PlaceTile(0, 0, Centre(0, 0), 0, action);
    // The undo takes this tile off the grid, so a selection that kept it would point at a tile no
    // longer placed.
    viewer.selection = {area->GetTile(0, 0)};
    area->RecordAction(action);
    area->UndoWithHistory();
    EXPECT_TRUE(viewer.selection.empty());
    EXPECT_EQ(area->GetTile(0, 0), nullptr);

    const int32_t undoCount = undo->GetUndoCount() + undo->GetRedoCount();
    area->m_pTileSet->FindCandidates({R, 0, G, 0, G, 0, G, 0, -1, -1, -1, -1});
    area->PlaceNewTile(0, 0, Centre(0, 0));
    ASSERT_NE(area->GetTile(0, 0), nullptr);
    EXPECT_EQ(area->GetTile(0, 0)->m_pTileSetTile, Kit(1));
    // The test makes no stamping call here, yet the top-left corner of cell (0, 0) must already
    // hold the new code.
    EXPECT_EQ(Code(2, 0), R);
    area->ReplaceTileDirect(0, 1, Centre(0, 1));
    EXPECT_EQ(area->GetTile(0, 1)->m_pTileSetTile, Kit(1));
    EXPECT_EQ(undo->GetUndoCount() + undo->GetRedoCount(), undoCount);
    EXPECT_EQ(area->GetCurrentTile(), Kit(1));
}

class RebuildGroupsTest : public krtest::AreaEditTest {};

// Overwrites the kit group's size, places its first member as the anchor and rebuilds. A fitting
// group must cover the cells up and to the right of the anchor; one that does not fit is reported
// in a message box and leaves no group.
TEST_F(RebuildGroupsTest, GroupsFitOrAreReportedIncludingOnesThatWouldWrap) {
    // The kit's rows and columns: a 2 x 1 kit turned by a quarter lies 1 x 2.
    const struct {
        const char* what;
        // The last two are the size after turning: odd orientations swap the kit's rows and
        // columns. At row 3 of 4, a 2 x 1 kit fits when turned to one row, but in orientation 2 it
        // would need 3 + 2 = 5 rows.
        int kitRows, kitColumns, row, column, orientation, rows, columns;
        // Null means the group fits and no box is expected. At column 3 a two-column group must be
        // refused, since the next index, 4, is already the first cell of row 1.
        const char* message;
    } cases[] = {
        {"a fitting group", 2, 2, 0, 0, 0, 2, 2, nullptr},
        {"turned: rows and columns swap", 2, 1, 3, 2, 1, 1, 2, nullptr},
        {"not turned", 2, 1, 3, 2, 2, 2, 1, "Group at row 3, column 2 does not fit."},
        {"turned three times and fitting", 2, 2, 2, 2, 3, 2, 2, nullptr},
        {"cut by the top", 2, 2, 3, 0, 0, 2, 2, "Group at row 3, column 0 does not fit."},
        {"wrapping at the right edge", 2, 2, 0, 3, 0, 2, 2, "Group at row 0, column 3 does not fit."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        MakeArea(4, 4);
        Fill(0);
        area->m_pTileSet->m_lGroups[0]->m_nRows = test.kitRows;
        area->m_pTileSet->m_lGroups[0]->m_nColumns = test.kitColumns;
        Put(test.row, test.column, 8, test.orientation);
        area->m_lGroups.push_back(new TAreaGroup);  // a stale group goes
        {
            ModalScript script;
            if (test.message != nullptr)
                script.Box(Match::Exact(plat::rtl::FromUtf8(test.message)), Match::Exact(u"Error"), plat::ui::IDOK);
            area->RebuildGroups();
        }
        if (test.message != nullptr) {
            EXPECT_TRUE(area->m_lGroups.empty());
            // The anchor tile stays in the grid but must not point at a group.
            EXPECT_EQ(area->GetTile(test.row, test.column)->m_pGroup, nullptr);
            continue;
        }
        ASSERT_EQ(area->m_lGroups.size(), 1u);
        const TAreaGroup& group = *area->m_lGroups[0];
        EXPECT_EQ(group.m_nOrientation, test.orientation);
        EXPECT_EQ(group.m_nRows, test.rows);
        EXPECT_EQ(group.m_nColumns, test.columns);
        const int32_t cell = test.row * 4 + test.column;
        std::vector<TAreaTile*> expected;
        // Members are read row by row from the anchor in whatever orientation, unlike the turned
        // order of PlaceGroup. For the anchor at row 2, column 2 they are cells 10, 11, 14 and 15,
        // and the plain Fill tiles among them are taken in as well.
        for (int g = 0; g < test.rows; ++g)
            for (int j = 0; j < test.columns; ++j) expected.push_back(area->GetTileByIndex(cell + 4 * g + j));
        EXPECT_EQ(group.m_lMembers, expected);
        for (TAreaTile* tile : expected) EXPECT_EQ(tile->m_pGroup, &group);
    }
}

}  // namespace
