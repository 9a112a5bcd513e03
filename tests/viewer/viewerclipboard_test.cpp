// The area view's share of the clipboard on the sample clearing (6 x 6 tiles of tsample, the
// door kr_door_tsample at (30, 20)): the base height of a block, the tile copy's order,
// reference point and doors, turning the ghost block, placing pasted objects at the area's edge,
// cutting a block as one undo step, and the ghosts given back with the viewer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "module/area.h"
#include "module/areatile.h"
#include "module/undomanager.h"
#include "objects/doorinstance.h"
#include "objects/placeableinstance.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/dialogs.h"
#include "viewer/clipboard.h"
#include "viewerfixture.h"

namespace {

class ViewerClipboardTest : public krtest::ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        if (HasFatalFailure()) return;
        OpenArea("kr_clearing");
        ASSERT_NE(viewer, nullptr);
        // The pointer is borrowed from the viewer, so a test that closes and reopens the viewer
        // has to fetch it again.
        area = viewer->GetArea();
    }
    void TearDown() override {
        // The tests leave edits behind, so the modified mark is dropped before the viewer is
        // closed. The viewer can be null here when SetUp stopped early.
        if (viewer != nullptr) viewer->AreaModified = false;
        ViewerTest::TearDown();
    }
    // The tiles of rows r0..r1 and columns c0..c1, listed from the last to the first.
    void SelectBlock(int32_t r0, int32_t r1, int32_t c0, int32_t c1) {
        // The reversed order is deliberate: a copy that merely kept the selection's order would
        // fail the position checks. The rows and columns must lie inside the 6 x 6 area.
        viewer->TileSelectionList.clear();
        for (int32_t r = r1; r >= r0; --r)
            for (int32_t c = c1; c >= c0; --c) viewer->TileSelectionList.push_back(area->GetTile(r, c));
    }
    // Finds a pixel whose ground point lies near (x, y) by trying every second pixel in both
    // directions and keeping the closest. With nothing nearer than 1.0 it returns false and leaves
    // px and py alone. GroundPoint is left at the last pixel tried, not at the one found.
    bool PixelOver(float x, float y, int& px, int& py) {
        const int saved = viewer->EditMode;
        viewer->EditMode = 10;
        const int width = viewer->GLPanel->ClientWidth(), height = viewer->GLPanel->ClientHeight();
        float best = 1.0f;
        bool found = false;
        for (int j = 0; j < height; j += 2)
            for (int i = 0; i < width; i += 2) {
                viewer->UpdateGroundPoint(i, j);
                const float d = std::hypot(viewer->GroundPoint.x - x, viewer->GroundPoint.y - y);
                if (d < best) best = d, px = i, py = j, found = true;
            }
        // The search borrows mode 10, so the mode must be put back or the paste that follows would
        // run in the wrong one.
        viewer->EditMode = saved;
        return found;
    }

    TArea* area = nullptr;
    TMainClipBoard clipboard;
};

TEST_F(ViewerClipboardTest, BaseHeightOfFlatSlopedAndPitBlocks) {
    // A 2 x 2 block at rows 1..2, columns 1..2: corners rows 1..3, columns 1..3 of the 7 x 7 grid.
    struct Case {
        const char* name;
        int16_t corners[3][3];  // corner row 1 first
        int16_t base;
    };
    // In the pit case the 0 lies in the middle only, so it is ignored and the last row (6, 4, 2)
    // and last column (4, 5, 2) give 2. In the last case a border corner is 0 as well, so 0 is the
    // true base.
    const Case cases[] = {
        {"flat", {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, 2},
        {"slope takes the lowest corner", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, 1},
        {"pit takes the lowest of the last row and column", {{4, 3, 4}, {3, 0, 5}, {6, 4, 2}}, 2},
        {"a border corner at the lowest is no pit", {{0, 3, 4}, {3, 0, 5}, {6, 4, 2}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 7 is higher than any corner in the table, so a corner outside the block can never supply
        // the lowest value.
        viewer->HeightGrid.assign(49, 7);
        // The block's first corner is at row 1, column 1, so r = 0 and k = 0 give index 1 * 7 + 1
        // = 8.
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) viewer->HeightGrid[static_cast<size_t>((r + 1) * 7 + k + 1)] = c.corners[r][k];
        EXPECT_EQ(viewer->ComputeBlockBaseHeight(1, 1, 2, 2), c.base);
    }
}

TEST_F(ViewerClipboardTest, CopyingSortsTheTilesAndTakesTheDoorsStrictlyInside) {
    struct Case {
        const char* name;
        int32_t r0, r1, c0, c1;
        size_t doors;
    };
    // Tiles are 10 wide. The first block spans x 20 to 40 and y 10 to 30, with the door at (30,
    // 20) inside. The second spans 0 to 30 and 0 to 20, so the same door sits on its corner and is
    // left out.
    const Case cases[] = {{"door inside", 1, 2, 2, 3, 1}, {"door on the edge", 0, 1, 0, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clipboard.Clear();
        SelectBlock(c.r0, c.r1, c.c0, c.c1);
        viewer->CopyTiles(clipboard);
        EXPECT_EQ(std::string(clipboard.TileSet.Text()), "tsample");
        EXPECT_EQ(clipboard.Width, c.c1 - c.c0 + 1);
        EXPECT_EQ(clipboard.Height, c.r1 - c.r0 + 1);
        ASSERT_EQ(clipboard.Tiles.size(), static_cast<size_t>(clipboard.Width * clipboard.Height));
        for (size_t j = 0; j < clipboard.Tiles.size(); ++j) {
            // The copy must run row by row from the lowest row and column. For the first block,
            // entry 3 is column 2 + 3 % 2 = 3 and row 1 + 3 / 2 = 2, so its centre is (35, 25).
            const Vector at = clipboard.Tiles[j].Tile->GetPosition();
            EXPECT_FLOAT_EQ(at.x, 10.0f * (c.c0 + static_cast<int32_t>(j) % clipboard.Width) + 5.0f) << j;
            EXPECT_FLOAT_EQ(at.y, 10.0f * (c.r0 + static_cast<int32_t>(j) / clipboard.Width) + 5.0f) << j;
            // Tiles on the clipboard hold no engine object, which lets a clipboard outlive the
            // viewer it was filled from.
            EXPECT_EQ(clipboard.Tiles[j].Tile->m_pObject, nullptr);
        }
        ASSERT_EQ(clipboard.Doors.size(), c.doors);
        if (c.doors == 1) {
            // From the first tile's centre (25, 15) to the door at (30, 20).
            EXPECT_FLOAT_EQ(clipboard.Doors[0].X, 5.0f);
            EXPECT_FLOAT_EQ(clipboard.Doors[0].Y, 5.0f);
            EXPECT_EQ(clipboard.Doors[0].Door->OwnerScene, nullptr);
        }
    }
}

TEST_F(ViewerClipboardTest, FourTurnsBringTheGhostBlockBack) {
    SelectBlock(0, 1, 0, 2);
    clipboard.Terrain = 1;
    viewer->CopyTiles(clipboard);
    viewer->BeginTilePaste(clipboard, nullptr);
    ASSERT_EQ(viewer->EditMode, 5);
    ASSERT_EQ(viewer->PasteList.size(), 6u);
    // Entry 4 of a block of three columns: row 1, column 1.
    EXPECT_FLOAT_EQ(viewer->PasteList[4].X, 10.0f);
    EXPECT_FLOAT_EQ(viewer->PasteList[4].Y, 10.0f);
    std::vector<TPasteItem> first = viewer->PasteList;
    // The orientations are saved as numbers because the copied items still lead to the same tiles,
    // which RotatePasteBlock turns in place.
    std::vector<int32_t> turns;
    for (const TPasteItem& item : first) turns.push_back(item.Tile->m_nOrientation);
    viewer->RotatePasteBlock();
    EXPECT_EQ(clipboard.PasteRotation, 1);
    // A quarter turn takes (x, y) to (-y, x) around the first tile, so (10, 10) becomes (-10, 10),
    // and the tile's own orientation goes up by one, wrapping at 4.
    EXPECT_FLOAT_EQ(viewer->PasteList[4].X, -10.0f);
    EXPECT_FLOAT_EQ(viewer->PasteList[4].Y, 10.0f);
    EXPECT_EQ(viewer->PasteList[4].Tile->m_nOrientation, (turns[4] + 1) % 4);
    // Three more turns make four, so PasteRotation has to wrap to 0 instead of reaching 4.
    for (int k = 0; k < 3; ++k) viewer->RotatePasteBlock();
    EXPECT_EQ(clipboard.PasteRotation, 0);
    for (size_t j = 0; j < first.size(); ++j) {
        EXPECT_NEAR(viewer->PasteList[j].X, first[j].X, 1e-4f) << j;
        EXPECT_NEAR(viewer->PasteList[j].Y, first[j].Y, 1e-4f) << j;
        EXPECT_EQ(viewer->PasteList[j].Tile->m_nOrientation, turns[j]) << j;
    }
    viewer->ClearPasteGhosts();
    EXPECT_TRUE(viewer->PasteList.empty());
}

TEST_F(ViewerClipboardTest, PastedObjectsStayInsideTheAreaAsOneUndoStep) {
    TGITFile& git = *viewer->InstanceFile;
    // A waypoint far beyond the right edge and a square trigger reaching past the top edge, both
    // offset from a click at (50, 50).
    auto waypoint = std::make_unique<TKRWaypointInstance>();
    waypoint->SetPosition(90.0f, 50.0f, 0.0f);
    auto trigger = std::make_unique<TKRTriggerInstance>();
    trigger->SetPosition(50.0f, 50.0f, 0.0f);
    // The vertices are relative to the trigger's position, so its top corners would land at 50 +
    // 30 = 80. The area ends at 60, so the whole trigger has to come down by 20, to y = 30. The
    // waypoint would land at x = 90 and is held at 60.
    for (const auto& [x, y] : {std::pair{-4.0f, -4.0f}, {4.0f, -4.0f}, {4.0f, 30.0f}, {-4.0f, 30.0f}})
        trigger->Vertices.Add(new Vector(x, y, 0.0f));
    clipboard.Objects.emplace_back(waypoint.release());
    clipboard.Objects.emplace_back(trigger.release());
    // Kept to show that pasting places a new object and leaves this one on the clipboard, ready
    // for another paste.
    TKRBase* waypointCopy = clipboard.Objects[0].get();
    viewer->SetEditMode(7);
    viewer->BeginObjectPaste(clipboard, Vector(50.0f, 50.0f, 0.0f), nullptr);
    ASSERT_EQ(viewer->EditMode, 11);
    ASSERT_EQ(viewer->PasteList.size(), 2u);
    EXPECT_EQ(viewer->PasteList[0].Kind, TPasteItem::kObject);
    EXPECT_EQ(viewer->PasteList[1].Kind, TPasteItem::kPolygon);

    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(50.0f, 50.0f, px, py));
    const size_t waypoints = git.WaypointList.size(), triggers = git.TriggerList.size();
    const int32_t steps = undo.GetUndoCount();
    viewer->PasteObjects(px, py);
    ASSERT_EQ(git.WaypointList.size(), waypoints + 1);
    ASSERT_EQ(git.TriggerList.size(), triggers + 1);
    // Two objects were placed, yet one step is added, so the single Undo below must take both
    // away.
    EXPECT_EQ(undo.GetUndoCount(), steps + 1);
    TKRBase* placedWaypoint = git.WaypointList.back().get();
    TKRBase* placedTrigger = git.TriggerList.back().get();
    EXPECT_EQ(viewer->SelectionList, (std::vector<TKRBase*>{placedWaypoint, placedTrigger}));
    EXPECT_NE(placedWaypoint, waypointCopy);
    // The waypoint on the edge line; the trigger moved down just enough for its top corners.
    EXPECT_NEAR(placedWaypoint->Position.x, 60.0f, 1e-3f);
    // The pixel found need not hit (50, 50) exactly, so the free coordinate is compared with the
    // ground point of the paste.
    EXPECT_NEAR(placedWaypoint->Position.y, viewer->GroundPoint.y, 1.0f);
    EXPECT_NEAR(placedTrigger->Position.y, 30.0f, 1e-3f);
    EXPECT_NEAR(placedTrigger->Position.x, viewer->GroundPoint.x, 1.0f);
    EXPECT_TRUE(viewer->PasteList.empty());
    EXPECT_EQ(clipboard.Objects.size(), 2u);
    EXPECT_EQ(waypointCopy->SceneObject, nullptr);
    undo.Undo();
    EXPECT_EQ(git.WaypointList.size(), waypoints);
    EXPECT_EQ(git.TriggerList.size(), triggers);
}

TEST_F(ViewerClipboardTest, AnObjectOverAHoleKeepsItsTargetPoint) {
    // The tile at row 5, column 5 leaves the scene: nothing is under (55, 55).
    TAreaTile* tile = area->GetTile(5, 5);
    ASSERT_NE(tile, nullptr);
    tile->RemoveFromScene();
    auto waypoint = std::make_unique<TKRWaypointInstance>();
    // From the reference point (45, 45, 0) this is an offset of (10, 10, 3). With no ground there
    // to set the height, the object must keep the offset on all three axes.
    waypoint->SetPosition(55.0f, 55.0f, 3.0f);
    clipboard.Objects.emplace_back(waypoint.release());
    viewer->SetEditMode(7);
    viewer->BeginObjectPaste(clipboard, Vector(45.0f, 45.0f, 0.0f), nullptr);
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(45.0f, 45.0f, px, py));
    viewer->PasteObjects(px, py);
    ASSERT_EQ(viewer->SelectionList.size(), 1u);
    const Vector at = viewer->SelectionList[0]->Position;
    EXPECT_NEAR(at.x, viewer->GroundPoint.x + 10.0f, 1e-3f);
    EXPECT_NEAR(at.y, viewer->GroundPoint.y + 10.0f, 1e-3f);
    EXPECT_NEAR(at.z, viewer->GroundPoint.z + 3.0f, 1e-3f);
    // The tile goes back into the scene so that the area is whole again when the viewer closes.
    tile->AddToScene();
}

TEST_F(ViewerClipboardTest, PastingABlockFitsTurnsAndIsRefusedOverAGroupOrAtTheBorder) {
    SelectBlock(0, 0, 0, 1);  // a 2 x 1 block of the bottom row
    clipboard.Terrain = 1;
    viewer->CopyTiles(clipboard);
    const std::string first = clipboard.Tiles[0].Tile->m_sModel, second = clipboard.Tiles[1].Tile->m_sModel;
    struct Case {
        const char* name;
        float x, y;
        int turns;
        bool placed;
        int32_t row, column;  // where the block's second tile lands
    };
    // The block's second tile starts 10 to the right of the first. One turn puts it above, so from
    // (15, 45) it lands at (15, 55), row 5, column 1. Two turns put it to the left and three
    // below, and four act like none. In the border case it would need x = 65, beyond 60.
    const Case cases[] = {
        {"flat ground", 45.0f, 5.0f, 0, true, 0, 5},
        {"one turn", 15.0f, 45.0f, 1, true, 5, 1},
        {"two turns", 55.0f, 15.0f, 2, true, 1, 4},
        {"three turns", 5.0f, 55.0f, 3, true, 4, 0},
        {"four turns", 5.0f, 45.0f, 4, true, 4, 1},
        {"over the pond", 15.0f, 25.0f, 0, false, 0, 0},
        {"past the border", 55.0f, 5.0f, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clipboard.PasteRotation = 0;  // as the main window's Paste sets it
        viewer->BeginTilePaste(clipboard, nullptr);
        for (int k = 0; k < c.turns; ++k) viewer->RotatePasteBlock();
        // The target is set directly, without a mouse position, because PasteTiles takes no
        // arguments and works from GroundPoint.
        viewer->GroundPoint = Vector(c.x, c.y, 0.0f);
        const int32_t steps = undo.GetUndoCount();
        plat::testkit::ModalScript script;
        if (!c.placed)
            script.Box(plat::testkit::Match::Contains(u"do not fit"), plat::testkit::Match::Any(), plat::ui::IDOK);
        EXPECT_EQ(viewer->PasteTiles(), c.placed);
        // A refusal must really have shown its message; returning false without a word would leave
        // the scripted box unused.
        script.VerifyAllUsed();
        if (c.placed) {
            EXPECT_EQ(undo.GetUndoCount(), steps + 1);
            EXPECT_TRUE(viewer->PasteList.empty());
            ASSERT_NE(area->GetTile(c.row, c.column), nullptr);
            EXPECT_EQ(std::string(area->GetTile(c.row, c.column)->m_sModel), second);
            // Each placed block is taken back so that the next case meets the original area.
            area->UndoWithHistory();
        } else {
            EXPECT_EQ(undo.GetUndoCount(), steps);
            // A refused paste stays in paste mode and keeps its ghosts, so another spot can be
            // tried.
            EXPECT_EQ(viewer->EditMode, 5);
            EXPECT_FALSE(viewer->PasteList.empty());
        }
        viewer->ClearPasteGhosts();
    }
    EXPECT_EQ(std::string(area->GetTile(0, 0)->m_sModel), first);
}

TEST_F(ViewerClipboardTest, CuttingABlockIsOneUndoStepAndLevelsItsCorners) {
    SelectBlock(4, 5, 0, 1);
    // No dialog is scripted in this test, so the cut has to run without asking.
    viewer->TileQuestions = false;
    const int32_t steps = undo.GetUndoCount();
    viewer->CutSelection(clipboard);
    EXPECT_EQ(undo.GetUndoCount(), steps + 1);
    EXPECT_EQ(clipboard.Tiles.size(), 4u);
    ASSERT_EQ(viewer->HeightGrid.size(), 49u);
    // Tiles in rows 4 to 5 and columns 0 to 1 touch the corners of rows 4 to 6 and columns 0 to 2,
    // the shared outer ones included. Each of these nine must be level at 0.
    for (int32_t r = 4; r <= 6; ++r)
        for (int32_t c = 0; c <= 2; ++c) EXPECT_EQ(area->m_lHeightGrid[static_cast<size_t>(r * 7 + c)], 0) << r << c;
}

TEST_F(ViewerClipboardTest, TheViewerGivesItsPasteGhostsBack) {
    CloseViewer();
    // The count is taken with no viewer open, so both later counts, also taken after closing, must
    // come back to exactly this number.
    const int before = krtest::LiveEngineObjects();
    OpenArea("kr_clearing");
    area = viewer->GetArea();
    TGITFile& git = *viewer->InstanceFile;
    for (const auto& placeable : git.PlaceableList) clipboard.Objects.emplace_back(CopyPlacedObject(*placeable, nullptr));
    viewer->BeginObjectPaste(clipboard, Vector(30.0f, 30.0f, 0.0f), nullptr);
    ASSERT_FALSE(viewer->PasteList.empty());
    // This second clipboard is filled from one viewer and pasted into the next, so its tiles and
    // door must not depend on the area they came from.
    TMainClipBoard tiles;
    SelectBlock(1, 2, 2, 3);
    viewer->CopyTiles(tiles);
    CloseViewer();
    EXPECT_EQ(krtest::LiveEngineObjects(), before);
    OpenArea("kr_clearing");
    viewer->BeginTilePaste(tiles, nullptr);
    ASSERT_EQ(viewer->PasteList.size(), 5u);  // four tiles and the door
    CloseViewer();
    EXPECT_EQ(krtest::LiveEngineObjects(), before);
    for (const auto& copy : clipboard.Objects) EXPECT_EQ(copy->SceneObject, nullptr);
}

}  // namespace
