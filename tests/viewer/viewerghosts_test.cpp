// The ghosts of what is being painted or placed, and the tile door hooks of the sample area.
#include <gtest/gtest.h>

#include <cmath>

#include "module/area.h"
#include "module/areatile.h"
#include "module/tileset.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "viewerfixture.h"

namespace {

// Drives the viewer over the sample area and reads back where the ghosts stand. Choosing a tile
// builds the ghosts, a reset with the edit mode parks them far off, and FormPaint moves them to
// follow GroundPoint, so a test sets the mode and the point first, paints, and only then compares
// positions. The last test paints nothing: it works out a door hook's place from the tile data and
// asks the viewer for the same hook.
class ViewerGhostsTest : public krtest::ViewerTest {
protected:
    // Outlines pick under the mouse, which moves the ground point; the ghosts follow the one
    // the test sets.
    void HideOutlines() {
        viewer->SetKindVisible(TfrmViewerArea::kShowTriggers, false);
        viewer->SetKindVisible(TfrmViewerArea::kShowEncounters, false);
    }
    // The model of the first tile of the tileset's first group.
    CExoString GroupTileModel() {
        TTileSet* tileSet = viewer->Area->m_pTileSet;
        // An empty string stands for a missing tileset or group; the group test asserts on it
        // before it paints.
        if (tileSet == nullptr || tileSet->m_lGroups.empty()) return CExoString();
        return tileSet->m_lGroups[0]->m_lMembers[0]->GetModelString();
    }
};

// The checks are not fatal, so one call reports every coordinate that is off. A coordinate that is
// not a number fails too.
void ExpectClose(const Vector& actual, const Vector& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(ViewerGhostsTest, AGroupTileGetsOneGhostPerMemberPlacedByTheOrientation) {
    OpenArea("kr_clearing");
    const CExoString model = GroupTileModel();
    ASSERT_FALSE(model.IsEmpty());
    viewer->SetPaintTile(model);
    ASSERT_EQ(viewer->Ghosts.size(), 4u);
    for (Gob* ghost : viewer->Ghosts) {
        ASSERT_NE(ghost, nullptr);
        // Choosing a tile only builds the ghosts and parks them; they belong to no scene yet.
        EXPECT_EQ(ghost->GetScene(), nullptr);
        ExpectClose(ghost->GetPosition(), Vector(-500.0f, -500.0f, viewer->HeightStep));
    }
    // The same tile again keeps the ghosts and the turn.
    Gob* first = viewer->Ghosts[0];
    // A turn other than 0 is set first, so that a rebuild or a reset of the turn by the second
    // call would show.
    viewer->GroupOrientation = 2;
    viewer->SetPaintTile(model);
    EXPECT_EQ(viewer->Ghosts[0], first);
    EXPECT_EQ(viewer->GroupOrientation, 2);

    struct Case {
        int32_t orientation;
        Vector cells[4];
    };
    // The point (12, 13) lies in the cell centred on (15, 15), where member 0 stays in every turn.
    // Each orientation step turns the other offsets a quarter counter-clockwise: member 1 at (+10,
    // 0) goes to (0, +10) in orientation 1, which gives (15, 25).
    const Case cases[] = {
        {0, {{15, 15, 0}, {25, 15, 0}, {15, 25, 0}, {25, 25, 0}}},
        {1, {{15, 15, 0}, {15, 25, 0}, {5, 15, 0}, {5, 25, 0}}},
        {2, {{15, 15, 0}, {5, 15, 0}, {15, 5, 0}, {5, 5, 0}}},
        {3, {{15, 15, 0}, {15, 5, 0}, {25, 15, 0}, {25, 5, 0}}},
    };
    HideOutlines();
    viewer->SetEditModeAndResetGhosts(0);
    // The height of 100000 tells this reset from the first parking place at HeightStep.
    for (Gob* ghost : viewer->Ghosts) ExpectClose(ghost->GetPosition(), Vector(-500.0f, -500.0f, 100000.0f));
    viewer->GroundPoint = Vector(12.0f, 13.0f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        viewer->GroupOrientation = c.orientation;
        viewer->FormPaint(viewer);
        for (int k = 0; k < 4; ++k) ExpectClose(viewer->Ghosts[static_cast<size_t>(k)]->GetPosition(), c.cells[k]);
    }

    // Another tile, then none: the ghosts go.
    viewer->SetPaintTile(CExoString());
    EXPECT_TRUE(viewer->Ghosts.empty());
    EXPECT_EQ(viewer->PaintTile, nullptr);
}

TEST_F(ViewerGhostsTest, NoBlueprintMeansObjectSelection) {
    OpenArea("kr_clearing");
    viewer->SetPaintTile(GroupTileModel());
    viewer->SetEditMode(10);
    // A null template has to do two things: drop the ghosts left from the tile and leave mode 10
    // for mode 7.
    viewer->SetPlacementTemplate(nullptr);
    EXPECT_TRUE(viewer->Ghosts.empty());
    EXPECT_EQ(viewer->EditMode, 7);
}

TEST_F(ViewerGhostsTest, ADoorGhostAwayFromEveryHookTurnsAQuarterEachFrame) {
    OpenArea("kr_clearing");
    Gob* ghost = VeyObjectCreate("sol_start", "ghost", nullptr);
    ASSERT_NE(ghost, nullptr);
    viewer->Ghosts.push_back(ghost);
    viewer->ObjectKind = TfrmViewerArea::kKindDoor;
    HideOutlines();
    viewer->SetEditMode(10);
    // The point lies outside the area, so there is no tile whose hook could hold the door.
    viewer->GroundPoint = Vector(-30.0f, -30.0f, 0.0f);
    viewer->FormPaint(viewer);
    // The first paint only gives the yaw to measure from; the second one makes the turn that is
    // checked.
    const float before = QuaternionYawDegrees(ghost->GetOrientation());
    viewer->FormPaint(viewer);
    // The difference may wrap: from 270 to 0 it is -270, which the loop lifts to 90.
    float turned = QuaternionYawDegrees(ghost->GetOrientation()) - before;
    while (turned < 0.0f) turned += 360.0f;
    EXPECT_NEAR(turned, 90.0f, 0.01f);
    ExpectClose(ghost->GetPosition(), viewer->GroundPoint);
}

TEST_F(ViewerGhostsTest, TheHookUnderAPointComesFromItsTileInWorldCoordinates) {
    OpenArea("kr_clearing");
    TArea& area = *viewer->Area;
    // The first tile of the area that carries a door hook and is not turned.
    int found = -1;
    for (int index = 0; index < area.GetCellCount() && found < 0; ++index) {
        const TAreaTile* tile = area.GetTileByIndex(index);
        // With orientation 0 the hook's offset can be added to the tile's centre without turning
        // it.
        if (tile != nullptr && tile->m_nOrientation == 0 && tile->m_pTileSetTile != nullptr &&
            !tile->m_pTileSetTile->m_lDoors.empty())
            found = index;
    }
    ASSERT_GE(found, 0) << "no unturned tile with a door hook";
    const TAreaTile* tile = area.GetTileByIndex(found);
    const TTileDoor* door = tile->m_pTileSetTile->m_lDoors[0];
    const int row = found / area.Width, column = found % area.Width;
    // Cells are 10 wide and counted row by row, so column 2, row 1 has its centre at (25, 15). The
    // hook's offset counts from that centre, and its height from the tile's level.
    const Vector hook(column * 10.0f + 5.0f + door->m_fX, row * 10.0f + 5.0f + door->m_fY,
                      tile->m_nHeightLevel * viewer->HeightStep + door->m_fZ);
    const TTileDoorHook near = viewer->TileDoorHookAt(Vector(column * 10.0f + 5.0f, row * 10.0f + 5.0f, 0.0f));
    EXPECT_EQ(near.Door, door);
    ExpectClose(near.Position, hook);
    // x = -5 lies left of column 0, where there is no tile, and the answer is a hook with a null
    // Door.
    EXPECT_EQ(viewer->TileDoorHookAt(Vector(-5.0f, 5.0f, 0.0f)).Door, nullptr);
}

}  // namespace
