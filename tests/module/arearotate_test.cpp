// Area rotation on a non-square area: grids, tile cells, positions and orientations for each
// number of quarter turns, four single turns giving the start, undo, and the placed objects and
// start location turned through the viewer.
#include <gtest/gtest.h>

#include <cmath>

#include "areaeditfixture.h"

namespace {

using krtest::CellPicture;

// The area is not square, so a turn that forgets to swap width and height, or mixes up rows and
// columns, gives wrong sizes or cells instead of passing by symmetry.
class AreaRotateTest : public krtest::AreaEditTest {
protected:
    // 3 wide, 5 high; tile ids and orientations vary by cell, heights by column.
    void MakeTurnArea() {
        MakeArea(3, 5);
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column) {
                // Tile ids run 0 to 5 and repeat every two rows, while orientations follow the
                // diagonals: row 4, column 2 gets id 14 % 6 = 2 and orientation 6 % 4 = 2.
                TAreaTile* tile = Put(row, column, (row * 3 + column) % 6, (row + column) % 4);
                if (column == 2) area->ChangeTileHeight(tile, true, false);
            }
    }
};

TEST_F(AreaRotateTest, EachTurnMovesGridsTilesPositionsAndOrientations) {
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        MakeTurnArea();
        const std::vector<CellPicture> before = Picture();
        // These are copies taken before the turn. The loops below compare them with the area's own
        // vectors, which the turn rewrites.
        const std::vector<int16_t> codes = area->m_lCodeGrid, heights = area->m_lHeightGrid;
        area->RotateWithUndo(n);
        // A half turn keeps the sides at 3 by 5; one or three quarter turns swap them to 5 by 3.
        const int width = n == 2 ? 3 : 5, height = n == 2 ? 5 : 3;
        ASSERT_EQ(area->Width, width);
        ASSERT_EQ(area->Height, height);
        EXPECT_EQ(area->GetMaxX(), 10 * width);
        EXPECT_EQ(area->GetMaxY(), 10 * height);
        // The code grid has a point on each cell corner and one between, so 5 cells need 11
        // columns. The height grid has corners alone, so 3 rows of cells need 4 rows of points.
        EXPECT_EQ(area->m_nCodeRowLength, 2 * width + 1);
        EXPECT_EQ(area->m_nHeightRowCount, height + 1);
        // Where (i, j) of a grid of R rows and C columns goes.
        auto turned = [n](int R, int C, int i, int j) {
            // With 5 rows and 3 columns, one turn sends (0, 0) to (0, 4) and (4, 2) to (2, 0).
            // Three turns send (0, 0) to (2, 0). The same formula serves cells, code points and
            // height points because R and C are passed in.
            if (n == 1) return std::make_pair(j, R - 1 - i);
            if (n == 2) return std::make_pair(R - 1 - i, C - 1 - j);
            return std::make_pair(C - 1 - j, i);
        };
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 3; ++j) {
                const auto [r, c] = turned(5, 3, i, j);
                const CellPicture& was = before[static_cast<size_t>(i * 3 + j)];
                TAreaTile* tile = area->GetTile(r, c);
                // Pointers are compared: the turn has to move the existing tile objects to their
                // new cells, not build new ones.
                ASSERT_EQ(tile, was.tile) << i << ", " << j;
                EXPECT_EQ(tile->m_nOrientation, (was.orientation + n) % 4);
                EXPECT_EQ(tile->m_nHeightLevel, was.level);
                // A tile's position is the centre of its cell, so column 4 gives x = 45. It must
                // follow the new cell, while z still comes from the unchanged height level.
                EXPECT_FLOAT_EQ(tile->GetPosition().x, 10.0f * c + 5);
                EXPECT_FLOAT_EQ(tile->GetPosition().y, 10.0f * r + 5);
                EXPECT_FLOAT_EQ(tile->GetPosition().z, 2.5f * was.level);
            }
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 7; ++j) {
                const auto [r, c] = turned(11, 7, i, j);
                // The new grid is read with the area's current row length, the old copy with its
                // former length of 7. For one turn these are 11 and 7.
                EXPECT_EQ(area->m_lCodeGrid[static_cast<size_t>(r * area->m_nCodeRowLength + c)],
                          codes[static_cast<size_t>(i * 7 + j)]);
            }
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 4; ++j) {
                const auto [r, c] = turned(6, 4, i, j);
                EXPECT_EQ(area->m_lHeightGrid[static_cast<size_t>(r * area->m_nHeightRowLength + c)],
                          heights[static_cast<size_t>(i * 4 + j)]);
            }
        area->UndoWithHistory();
        EXPECT_EQ(area->Width, 3);
        EXPECT_EQ(Picture(), before);
        EXPECT_EQ(area->m_lCodeGrid, codes);
        EXPECT_EQ(area->m_lHeightGrid, heights);
        // Positions are checked by going back from coordinates to cells: x = 25 divides to column
        // 2, which must hold the same tile again.
        for (const CellPicture& cell : before) {
            const Vector at = cell.tile->GetPosition();
            EXPECT_EQ(area->GetTile(static_cast<int>(at.y) / 10, static_cast<int>(at.x) / 10), cell.tile);
        }
    }
}

TEST_F(AreaRotateTest, FourQuarterTurnsGiveTheStartAndTheExampleCellsHold) {
    MakeTurnArea();
    const std::vector<CellPicture> before = Picture();
    const std::vector<int16_t> codes = area->m_lCodeGrid;
    TAreaTile* corner = area->GetTile(0, 0);
    // Rotate is called directly here, so the result rests on four turns adding up to the start and
    // not on undo.
    area->Rotate(1, nullptr);
    EXPECT_EQ(area->GetTile(0, 4), corner);  // 5 wide, 3 high now
    for (int i = 0; i < 3; ++i) area->Rotate(1, nullptr);
    EXPECT_EQ(Picture(), before);
    EXPECT_EQ(area->m_lCodeGrid, codes);
    TAreaTile* last = area->GetTile(1, 0);
    // MakeTurnArea gave row 1, column 0 the orientation (1 + 0) % 4 = 1, and four turns have
    // brought it back to that.
    ASSERT_EQ(last->m_nOrientation, 1);
    // Orientation 3 tests the wrap: one more turn must give (3 + 1) % 4 = 0, not 4.
    last->m_nOrientation = 3;
    area->Rotate(1, nullptr);
    EXPECT_EQ(last->m_nOrientation, 0);
    // Anything but 1 to 3 turns leaves the area as it is.
    const std::vector<CellPicture> now = Picture();
    area->Rotate(4, nullptr);
    area->Rotate(0, nullptr);
    EXPECT_EQ(Picture(), now);
}

TEST_F(AreaRotateTest, PlacedObjectsAndTheStartLocationTurnThroughTheViewer) {
    MakeTurnArea();
    viewer.hasStartLocation = true;
    viewer.startPosition = Vector(12, 7, 3);
    // Calls recorded while the area was built are dropped, so the search below sees those of the
    // turn.
    viewer.calls.clear();
    area->RotateWithUndo(1);
    // The numbers are the turns, then the old width and height in world units, then the new ones:
    // 3 by 5 cells of 10 become 50 by 30.
    EXPECT_NE(std::find(viewer.calls.begin(), viewer.calls.end(), "RotateInstances 1 30 50 50 30"),
              viewer.calls.end());
    // Centre (15, 25) before, (25, 15) after: (12, 7) is (-3, -18) from it and turns to (18, -3).
    EXPECT_FLOAT_EQ(viewer.startPosition.x, 43.0f);
    EXPECT_FLOAT_EQ(viewer.startPosition.y, 12.0f);
    EXPECT_FLOAT_EQ(viewer.startPosition.z, 3.0f);
    // A quarter turn about z has a half angle of 45 degrees, so w and z of the quaternion are both
    // sqrt(0.5).
    EXPECT_NEAR(viewer.startOrientation.w, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(viewer.startOrientation.z, std::sqrt(0.5f), 1e-6);
    area->UndoWithHistory();  // three more quarter turns
    EXPECT_NEAR(viewer.startPosition.x, 12.0f, 1e-4);
    EXPECT_NEAR(viewer.startPosition.y, 7.0f, 1e-4);
    // Four quarter turns make 360 degrees, for which w can come out as -1. A quaternion and its
    // negative mean the same rotation, hence the absolute value.
    EXPECT_NEAR(std::fabs(viewer.startOrientation.w), 1.0f, 1e-6);
    EXPECT_NE(std::find(viewer.calls.begin(), viewer.calls.end(), "RotateInstances 3 50 30 30 50"),
              viewer.calls.end());
    // The geometry refresh has to be the last scene call, after the tiles have reached their final
    // places.
    EXPECT_EQ(scene.calls.back(), "RefreshStaticGeometry");
}

}  // namespace
