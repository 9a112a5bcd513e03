// Area resize: rows and columns removed, added and restored with the very same tiles through
// undo and redo, a resize of several edges as one action, no step pair for an edge at its
// limit, the new edge's codes, and the warning about deleted objects shown again on redo.
#include <gtest/gtest.h>

#include <algorithm>

#include "areaeditfixture.h"
#include "plat/testkit/modalscript.h"

namespace {

using krtest::CellPicture;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Edits areas of different sizes with a viewer callback that fills new cells, and keeps what the
// callback saw for the tests to check.
class AreaResizeTest : public krtest::AreaEditTest {
protected:
    void SetUp() override {
        AreaEditTest::SetUp();
        if (HasFatalFailure()) return;
        // The viewer fills new cells as it does: a recorded placement per changed centre.
        viewer.onApplyTileChanges = [this] {
            // A code row holds two codes per tile plus one, so a tile's centre sits at odd row 2r
            // + 1 and odd column 2c + 1. With L = 9, index 34 gives row 34 / 18 = 1 and column (25
            // % 9) / 2 = 3.
            const int32_t L = area->m_nCodeRowLength;
            // Both grids are looked at before the loop, because stamping a placed tile changes the
            // codes.
            heightsAtApply = area->m_lHeightGrid;
            codesAtApply = viewer.codeGrid == area->m_lCodeGrid;
            for (int32_t index : viewer.changedCells) {
                const int32_t row = index / (2 * L), column = ((index - L) % L) / 2;
                area->SetCurrentTile(Kit(0));
                // Placed under the newest action, so the new tiles are undone together with the
                // resize that asked for them.
                area->PlaceTile(row, column, Centre(row, column), 0, TArea::NewestAction());
                area->StampTileCodes(row * area->Width + column, area->GetTile(row, column));
            }
            filledCells = viewer.changedCells;
        };
    }
    // Each of these holds the state of the latest callback run only.
    std::vector<int32_t> filledCells;
    std::vector<int16_t> heightsAtApply;
    bool codesAtApply = false;  // the working copy matched the area's grid when the viewer was asked
};

TEST_F(AreaResizeTest, ATopRowRemovedComesBackWithTheSameTiles) {
    MakeArea(4, 3);
    Fill(2);
    // The pictures hold tile pointers, so comparing them later demands the same tile objects, not
    // equal copies.
    const std::vector<CellPicture> before = Picture();
    const std::vector<int16_t> codes = area->m_lCodeGrid, heights = area->m_lHeightGrid;
    area->ResizeRemoveEdge(0, 1);
    EXPECT_EQ(area->Height, 2);
    EXPECT_EQ(area->GetMaxY(), 20);
    EXPECT_EQ(area->m_lTiles.size(), 8u);
    // Four columns give 2 * 4 + 1 = 9 codes per row and two rows give 2 * 2 + 1 = 5 code rows.
    EXPECT_EQ(area->m_lCodeGrid.size(), 9u * 5u);
    EXPECT_EQ(viewer.codeGrid, area->m_lCodeGrid);  // the working copies follow
    EXPECT_EQ(viewer.heightGrid, area->m_lHeightGrid);
    EXPECT_FALSE(viewer.rematch);
    ASSERT_EQ(area->m_lReplacedTiles.size(), 4u);
    for (int column = 0; column < 4; ++column) {
        // Rows count from the bottom, so the top row of a 4 by 3 area is cells 8 to 11, and they
        // are parked from left to right.
        EXPECT_EQ(area->m_lReplacedTiles[static_cast<size_t>(column)], before[static_cast<size_t>(8 + column)].tile);
        EXPECT_EQ(area->m_lReplacedTiles[static_cast<size_t>(column)]->GetMark(), 1);
    }
    EXPECT_EQ(std::count(viewer.calls.begin(), viewer.calls.end(), "DissolveGroupsInTopRow"), 1);
    const std::vector<CellPicture> shrunk = Picture();
    area->UndoWithHistory();
    EXPECT_EQ(area->Height, 3);
    EXPECT_EQ(Picture(), before);
    EXPECT_EQ(area->m_lCodeGrid, codes);
    EXPECT_EQ(area->m_lHeightGrid, heights);
    area->RedoWithHistory();
    EXPECT_EQ(Picture(), shrunk);
}

TEST_F(AreaResizeTest, AnAddedColumnIsFilledAndItsTilesComeBackOnRedo) {
    MakeArea(3, 3);
    Fill(0);
    // A row of corner heights has one entry more than there are tiles. The right corner is at r *
    // 4 + 3 before the column is added and at r * 5 + 4 after it.
    const size_t HL = 4;
    for (size_t r = 0; r < 4; ++r) area->m_lHeightGrid[r * HL + 3] = 2;  // the right corners raised
    area->ResizeAddEdge(1, 1);
    EXPECT_EQ(area->Width, 4);
    EXPECT_EQ(area->GetMaxX(), 40);
    const int32_t L = area->m_nCodeRowLength;
    ASSERT_EQ(L, 9);
    // The new centres: the average of their corners, listed as changed; the new right column
    // repeats the old rightmost corners; the new middle column's edges are -1.
    const std::vector<int32_t> centres = {1 * L + 7, 3 * L + 7, 5 * L + 7};
    // The new tiles are in column 3, whose centres have code column 2 * 3 + 1 = 7, giving the
    // indices 16, 34 and 52.
    EXPECT_EQ(filledCells, centres);
    for (size_t r = 0; r < 4; ++r) EXPECT_EQ(heightsAtApply[r * 5 + 4], 2);
    // The viewer must find its working copy already in step with the area's grid when it is asked
    // to fill cells.
    EXPECT_TRUE(codesAtApply);
    std::vector<TAreaTile*> added;
    for (int row = 0; row < 3; ++row) {
        added.push_back(area->GetTile(row, 3));
        ASSERT_NE(added.back(), nullptr);
    }
    const std::vector<CellPicture> grown = Picture();
    area->UndoWithHistory();
    EXPECT_EQ(area->Width, 3);
    area->RedoWithHistory();
    EXPECT_EQ(area->Width, 4);
    EXPECT_EQ(Picture(), grown);
    // Redo has to bring back the very tiles placed the first time; newly made ones would fail this
    // pointer comparison.
    for (int row = 0; row < 3; ++row) EXPECT_EQ(area->GetTile(row, 3), added[static_cast<size_t>(row)]);
}

TEST_F(AreaResizeTest, TheNewEdgesCodesBeforeTheViewerFillsThem) {
    MakeArea(2, 2);
    // With the callback off nothing stamps tile codes over the new edge, so its initial values can
    // be read.
    viewer.onApplyTileChanges = nullptr;
    // Top corner row: heights 1, 3, 0; codes of the top row 5, 6, 7, 8, 9.
    const int32_t L = area->m_nCodeRowLength;
    for (int c = 0; c < 3; ++c) area->m_lHeightGrid[static_cast<size_t>(2 * 3 + c)] = static_cast<int16_t>(c == 1 ? 3 : c == 0 ? 1 : 0);
    for (int c = 0; c < L; ++c) area->m_lCodeGrid[static_cast<size_t>(4 * L + c)] = static_cast<int16_t>(5 + c);
    area->AddEdge(0, 0, TArea::NewestAction());
    ASSERT_EQ(area->Height, 3);
    auto code = [&](int r, int c) { return area->m_lCodeGrid[static_cast<size_t>(r * L + c)]; };
    // The old top code row 4 is repeated in the new top row 6; row 5 between them belongs to the
    // new tiles.
    for (int c = 0; c < L; ++c) EXPECT_EQ(code(6, c), 5 + c) << c;
    // Averages are cut to whole numbers: 6 / 4 gives 1. The codes between centres stay -1.
    const int16_t middle[] = {-1, 2, -1, 1, -1};  // (1 + 3 + 3 + 1) / 4 and (3 + 0 + 0 + 3) / 4
    for (int c = 0; c < L; ++c) EXPECT_EQ(code(5, c), middle[c]) << c;
    EXPECT_EQ(area->m_lHeightGrid[3 * 3 + 1], 3);
    EXPECT_EQ(viewer.changedCells, (std::vector<int32_t>{5 * L + 1, 5 * L + 3}));
    // The edge itself adds only empty cells; filling them is left to the viewer.
    EXPECT_EQ(area->GetTile(2, 0), nullptr);
}

TEST_F(AreaResizeTest, SeveralEdgesAreOneActionAndLimitsRecordNoPair) {
    MakeArea(6, 6);
    Fill(0);
    const std::vector<CellPicture> before = Picture();
    const int32_t undoCount = undo->GetUndoCount();
    // Only the first call passes 1 as its second argument. The three that pass 0 join the action
    // it opened, which is why the undo count grows by one.
    area->ResizeRemoveEdge(1, 1);
    area->ResizeRemoveEdge(1, 0);
    area->ResizeAddEdge(0, 0);
    area->ResizeAddEdge(0, 0);
    EXPECT_EQ(area->Width, 4);
    EXPECT_EQ(area->Height, 8);
    EXPECT_EQ(undo->GetUndoCount(), undoCount + 1);
    area->UndoWithHistory();
    EXPECT_EQ(area->Width, 6);
    EXPECT_EQ(area->Height, 6);
    EXPECT_EQ(Picture(), before);

    // Sizes run from 2 to 32 on both axes, and each row tries to step past one end of that range.
    const struct { const char* what; int width, height; bool add; uint8_t side; } limits[] = {
        {"a 2-high area loses no row", 3, 2, false, 0},
        {"a 2-wide area loses no column", 2, 3, false, 1},
        {"a 32-high area gains no row", 2, 32, true, 0},
        {"a 32-wide area gains no column", 32, 2, true, 1},
    };
    for (const auto& test : limits) {
        SCOPED_TRACE(test.what);
        MakeArea(static_cast<int16_t>(test.width), static_cast<int16_t>(test.height));
        Fill(0);
        viewer.calls.clear();
        if (test.add) area->ResizeAddEdge(test.side, 1);
        else area->ResizeRemoveEdge(test.side, 1);
        EXPECT_EQ(area->Width, test.width);
        EXPECT_EQ(area->Height, test.height);
        // A refused edge leaves no step in the newest action, so undo has no edge to put back, and
        // the viewer is not asked to fill anything.
        EXPECT_EQ(undo->GetNewestUndo()->GetStepCount(), 0);
        EXPECT_EQ(std::count(viewer.calls.begin(), viewer.calls.end(), "ApplyTileChanges"), 0);
    }
}

TEST_F(AreaResizeTest, RestoringFromAnEmptiedPoolLeavesCellsEmpty) {
    MakeArea(3, 3);
    Fill(0);
    delete area->m_lTiles[7];
    // The pointer is cleared after the delete so the grid does not keep a dangling tile.
    area->m_lTiles[7] = nullptr;  // the middle of the top row
    TAreaTile* left = area->GetTile(2, 0);
    TAreaTile* right = area->GetTile(2, 2);
    // These calls pass no action and run the steps directly. The gap must survive the round trip:
    // the right tile returns to column 2 and does not slide into the empty cell.
    area->RemoveEdge(0, 0, nullptr);
    area->AddEdge(0, 1, nullptr);
    EXPECT_EQ(area->GetTile(2, 0), left);
    EXPECT_EQ(area->GetTile(2, 1), nullptr);
    EXPECT_EQ(area->GetTile(2, 2), right);
    area->RemoveEdge(0, 1, nullptr);
    // Clearing the list does not delete the tiles, so left and right become the only pointers to
    // them and the test frees them at the end.
    area->m_lRedoTiles.clear();  // the tiles are gone from the pool (still owned here)
    area->AddEdge(0, 0, nullptr);
    EXPECT_EQ(area->Height, 3);
    // With nothing to restore, the row still returns at full size but its cells are null.
    EXPECT_EQ(area->GetTile(2, 0), nullptr);
    delete left;
    delete right;
}

TEST_F(AreaResizeTest, TheWarningIsShownAtTheEndAndAgainOnRedo) {
    MakeArea(4, 4);
    Fill(0);
    {
        // Each phase has its own script in its own scope, so the box expected here cannot be taken
        // for one shown by undo or redo.
        ModalScript script;
        script.Box(Match::Exact(u"Placed objects were deleted."), Match::Exact(u"Warning"), plat::ui::IDOK,
                   plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
        area->ResizeRemoveEdge(0, 1);
        // The warning is tied to the newest action, the resize just made, so that redoing this
        // action shows it again.
        area->WarnObjectsRemoved(TArea::NewestAction());
    }
    {
        ModalScript script;  // no box on undo
        area->UndoWithHistory();
    }
    ModalScript script;
    script.Box(Match::Exact(u"Placed objects were deleted."), Match::Exact(u"Warning"), plat::ui::IDOK);
    area->RedoWithHistory();
    EXPECT_EQ(area->Height, 3);
}

}  // namespace
