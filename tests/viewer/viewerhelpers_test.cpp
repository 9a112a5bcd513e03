// The viewer's helpers against cases worked out by hand: walk-path waypoints, the caption of
// the object-properties command, tile frames, tile door hooks and centring the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "module/area.h"
#include "module/areatile.h"
#include "module/tileset.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/soundinstance.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"
#include "services/tlkstrings.h"
#include "veyra/scene/camera.h"
#include "viewerfixture.h"

namespace {

// Calls the viewer's calculations directly and compares them with tables of expected results. The
// static helpers run without a viewer, the others on a viewer with no area opened, and only the
// wayfarer's path needs the sample area. The objects are mostly locals that the viewer or a tile
// borrows through raw pointers, so a test empties those lists before its locals go.
class ViewerHelpersTest : public krtest::ViewerTest {};

// The tolerance takes up the rounding of quarter turns, whose sines and cosines do not come out
// exactly 0 or 1 in floats.
void ExpectNear(const Vector& actual, const Vector& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(ViewerHelpersTest, WalkPathWaypointsNeedTheCreaturesPrefixAndTwoCharacters) {
    NewViewer();
    TKRCreatureInstance creature(nullptr, nullptr);
    creature.Tag = CExoString("GUARD");
    // The tag must be WP_, the creature's tag, an underscore and exactly two characters, in
    // matching case. The two need not be digits, so xy passes, while 1 and 001 fail by their
    // length. The missing 03 does not stop the collecting, unlike in the path test below.
    const char* tags[] = {"WP_GUARD_01", "WP_GUARD_02", "WP_GUARD_04", "WP_GUARD_1",  "WP_GUARD_001",
                          "wp_GUARD_03", "WP_GUARDS_01", "WP_GUARD_xy", "POST_GUARD_01"};
    TInstanceList waypoints;
    for (const char* tag : tags) {
        auto waypoint = std::make_unique<TKRWaypointInstance>();
        waypoint->Tag = CExoString(tag);
        waypoints.push_back(std::move(waypoint));
    }
    // These pointers are borrowed from the waypoint list, which has to outlive them.
    std::vector<TKRBase*> found;
    viewer->CollectCreatureWaypoints(&creature, &found, &waypoints);
    std::vector<std::string> names;
    for (TKRBase* object : found) names.push_back(object->AsWaypoint()->Tag.Text());
    EXPECT_EQ(names, (std::vector<std::string>{"WP_GUARD_01", "WP_GUARD_02", "WP_GUARD_04", "WP_GUARD_xy"}));
    // Nothing without a creature or a target.
    viewer->CollectCreatureWaypoints(nullptr, &found, &waypoints);
    viewer->CollectCreatureWaypoints(&creature, nullptr, &waypoints);
    // The count is still 4, so the call with a null creature neither added to the earlier result
    // nor emptied it.
    EXPECT_EQ(found.size(), 4u);
}

TEST_F(ViewerHelpersTest, TheWayfarersPathStopsAtTheFirstMissingNumber) {
    OpenArea("kr_clearing");
    TKRCreatureInstance* wayfarer = viewer->InstanceFile->CreatureList[0]->AsCreature();
    // The path starts at the creature's own position, so it has one point more than the waypoints
    // it follows.
    const std::vector<Vector> path = viewer->WalkPathPoints(wayfarer);
    // The wayfarer, then WP_KR_WAYFARER_01 to _03; _05 lies past the gap.
    ASSERT_EQ(path.size(), 4u);
    ExpectNear(path[0], wayfarer->Position);
    ExpectNear(path[1], Vector(22.0f, 12.0f, 0.0f));
    ExpectNear(path[3], Vector(45.0f, 12.0f, 0.0f));
}

TEST_F(ViewerHelpersTest, TheObjectPropertiesCaptionFollowsTheSelection) {
    TKRCreatureInstance creature(nullptr, nullptr), otherCreature(nullptr, nullptr);
    TKRDoorInstance door, otherDoor;
    TKRTriggerInstance trigger, otherTrigger;
    TKRWaypointInstance waypoint;
    TKRItemInstance item(nullptr);
    TKRPlaceableInstance placeable, otherPlaceable;
    struct Case {
        std::vector<TKRBase*> selection;
        uint32_t strRef;
    };
    // Doors and triggers keep their caption for several of a kind, two creatures have none, and
    // two placeables get a different one from a single placeable. Mixed kinds give 0 in either
    // order, so the first object alone does not decide. 0 means no caption.
    const Case cases[] = {
        {{}, 0},
        {{&creature}, 7867},
        {{&item}, 7090},
        {{&door}, 7302},
        {{&door, &otherDoor}, 7302},
        {{&trigger, &otherTrigger}, 7301},
        {{&waypoint}, 7492},
        {{&door, &trigger}, 0},
        {{&creature, &otherCreature}, 0},
        {{&trigger, &door}, 0},
        {{&placeable}, 67325},
        {{&placeable, &otherPlaceable}, 7691},  // the multi-object editor
        {{&placeable, &door}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strRef);
        EXPECT_EQ(TfrmViewerArea::ObjectPropertiesStrRef(c.selection), c.strRef);
    }
    EXPECT_EQ(TfrmViewerArea::CountOfKind(kInstanceDoor, {&door, &trigger, &otherDoor}), 2);
    // An empty selection counts as all of one kind, so emptiness needs a test of its own; the
    // first row of the table expects 0 for it.
    EXPECT_TRUE(TfrmViewerArea::AllOfKind(kInstanceDoor, {}));
    EXPECT_FALSE(TfrmViewerArea::AllOfKind(kInstanceDoor, {&door, &trigger}));

    // The checks above are static and need no viewer; the menu item belongs to the frame link,
    // which a viewer has to be attached to.
    NewViewer();
    viewer->SelectionList = {&door, &otherDoor};
    viewer->UpdateObjectPropertiesItem();
    EXPECT_TRUE(frame.items.miObjectProperties->Visible());
    EXPECT_EQ(frame.items.miObjectProperties->Caption(), u"Door Properties...");
    viewer->SelectionList = {&door, &trigger};
    viewer->UpdateObjectPropertiesItem();
    EXPECT_FALSE(frame.items.miObjectProperties->Visible());
    // The selected doors and the trigger are locals that end before TearDown runs, so the viewer
    // must not keep pointers to them.
    viewer->SelectionList.clear();
}

TEST_F(ViewerHelpersTest, TileFramesTurnByTheTileAndRiseByItsLevel) {
    NewViewer();
    // Set by hand, as no area is opened; level 1 then lies at height 2 and level 2 at height 4.
    viewer->HeightStep = 2.0f;
    TAreaTile tile(nullptr);
    struct Case {
        int32_t orientation, level, row, column;
        Vector local;
        Vector world;
    };
    // The local point is turned a quarter counter-clockwise per orientation step, then moved to
    // the cell's centre. In the third row (1, 2) turned by a half is (-1, -2); row 2, column 3 has
    // its centre at (35, 25), which gives (34, 23), and the height is 1 x 2 + 0.5 = 2.5.
    const Case cases[] = {
        {0, 0, 0, 0, {1.0f, 2.0f, 0.0f}, {6.0f, 7.0f, 0.0f}},
        {1, 0, 0, 0, {1.0f, 2.0f, 0.0f}, {3.0f, 6.0f, 0.0f}},
        {2, 1, 2, 3, {1.0f, 2.0f, 0.5f}, {34.0f, 23.0f, 2.5f}},
        {3, 2, 1, 0, {4.0f, 0.0f, 0.0f}, {5.0f, 11.0f, 4.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        tile.m_nOrientation = c.orientation;
        tile.m_nHeightLevel = c.level;
        // The call overwrites the point it is given, so it works on a copy and the row keeps its
        // local point for the way back.
        Vector point = c.local;
        Quaternion facing;
        viewer->TileLocalToWorld(&tile, c.row, c.column, facing, point);
        ExpectNear(point, c.world);
        // The way back has to undo both the turn and the level, and must give the local point
        // again.
        ExpectNear(viewer->WorldToTileLocal(&tile, c.row, c.column, c.world), c.local);
        // The facing turns with the tile: +Y of the hook comes out along the turned axis.
        const Vector forward = Quaternion::Rotate(facing, Vector(0.0f, 1.0f, 0.0f));
        // Orientation 1 is a quarter turn, which takes +Y to -X: (-sin, cos) gives (-1, 0).
        const float angle = static_cast<float>(c.orientation) * 1.5707964f;
        ExpectNear(forward, Vector(-std::sin(angle), std::cos(angle), 0.0f));
    }
}

TEST_F(ViewerHelpersTest, TheNearestDoorHookMustLieWithinFifteen) {
    TTileSetTile tile;
    TTileDoor near, far;
    near.m_fX = 0.0f;
    near.m_fY = -5.0f;
    near.m_nType = 3;
    far.m_fX = 5.0f;
    far.m_fY = 5.0f;
    far.m_nType = 4;
    tile.m_lDoors = {&near, &far};
    struct Case {
        Vector point;
        const TTileDoor* expected;
    };
    // The limit itself is outside: the last point is exactly 15 from the near hook and about 25.5
    // from the far one, so it finds neither.
    const Case cases[] = {
        {{0.0f, -4.0f, 0.0f}, &near},
        {{4.0f, 4.0f, 0.0f}, &far},
        {{1.0f, 0.0f, 0.0f}, &near},   // 5.1 against 6.4
        {{0.0f, -19.9f, 0.0f}, &near},  // 14.9
        {{0.0f, -20.0f, 0.0f}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.y);
        EXPECT_EQ(TfrmViewerArea::NearestTileDoorHook(&tile, c.point).Door, c.expected);
    }
    EXPECT_EQ(TfrmViewerArea::NearestTileDoorHook(nullptr, Vector()).Door, nullptr);
    // The hooks are locals declared after the tile and end before it, so the tile must not still
    // point to them when it is destroyed.
    tile.m_lDoors.clear();
}

TEST_F(ViewerHelpersTest, CentringKeepsHeightAndAnglesAndMovesTheLookAtPoint) {
    NewViewer();
    viewer->CameraLookAt = Vector(30.0f, 30.0f, 0.0f);
    viewer->CameraPitch = 45.0f;
    viewer->CameraYaw = 0.0f;
    // Pitched 45 degrees about X: the camera stands back along its own Z axis.
    const Quaternion orientation = EulerDegreesToQuaternion(0.0f, 45.0f, 0.0f);
    // The axis comes out as about (0, -0.707, 0.707), so the camera starts near (30, -5.36,
    // 35.36), south of the point it looks at.
    const Vector axis = Quaternion::Rotate(orientation, Vector(0.0f, 0.0f, 1.0f));
    const Vector start = Vector(30.0f, 30.0f, 0.0f) + 50.0f * axis;
    viewer->ViewCamera->SetOrientation(orientation);
    viewer->ViewCamera->SetPosition(start.x, start.y, start.z);
    viewer->CenterCameraOn(Vector(12.0f, 8.0f, 3.0f));
    // The shift is the target less the old look-at point, 12 - 30 and 8 - 30. The target's height
    // of 3 moves neither the camera nor the look-at point.
    ExpectNear(viewer->ViewCamera->GetPosition(), start + Vector(-18.0f, -22.0f, 0.0f));
    ExpectNear(viewer->CameraLookAt, Vector(12.0f, 8.0f, 0.0f));
}

}  // namespace
