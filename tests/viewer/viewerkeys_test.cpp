// The viewer's camera, keys and wheel with the real camera offscreen: pans, orbit, zoom with its
// limits, reset and centring as tables worked out by hand; the key table, Delete, Escape and
// Backspace through the driver; Ctrl+wheel scaling of the selection; the held camera buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "module/area.h"
#include "module/undomanager.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/polygon.h"
#include "objects/soundinstance.h"
#include "objects/startposition.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"
#include "plat/rtl/sysutils.h"
#include "services/tlkstrings.h"
#include "veyra/scene/camera.h"
#include "viewerarea_internal.h"
#include "viewerfixture.h"

namespace {

using plat::ui::ssCtrl;

void ExpectNear(const Vector& actual, const Vector& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class ViewerKeysTest : public krtest::ViewerTest {
protected:
    // An empty viewer 200 x 200: nothing to hit, so every pick falls back to z = 0.
    void EmptyView() {
        NewViewer();
        viewer->SetClientWidth(200);
        viewer->SetClientHeight(200 + viewer->pCameraControls->Height());
        viewer->FormResize(viewer);
        viewer->GLPanelResize(viewer);
    }
    // The camera `distance` from `lookAt` at the angles, as the viewer places it.
    void Aim(const Vector& lookAt, float yaw, float pitch, float distance) {
        viewer->CameraLookAt = lookAt;
        viewer->CameraYaw = yaw;
        viewer->CameraPitch = pitch;
        viewer->CameraDistance = distance;
        viewer->CameraOrbit(0, 0);
    }
    Vector Position() const { return viewer->ViewCamera->GetPosition(); }
    void Press(uint16_t key) { driver.Key(viewer->GLPanel, key); }
};

TEST_F(ViewerKeysTest, PansMoveTheLookAtPointAndTheCameraTogether) {
    EmptyView();
    struct Case {
        const char* name;
        float yaw, pitch;
        int action;  // 0 forward, 1 back, 2 left, 3 right
        Vector step;
    };
    // 0.25 x 50 x 0.1 = 1.25 per step.
    const Case cases[] = {
        {"looking down, forward is the screen's up", 0.0f, 0.0f, 0, {0.0f, 1.25f, 0.0f}},
        {"looking down, back", 0.0f, 0.0f, 1, {0.0f, -1.25f, 0.0f}},
        {"looking ahead, forward is the view", 0.0f, 90.0f, 0, {0.0f, 1.25f, 0.0f}},
        {"turned a quarter, forward runs along -x", 90.0f, 0.0f, 0, {-1.25f, 0.0f, 0.0f}},
        {"left", 0.0f, 0.0f, 2, {-1.25f, 0.0f, 0.0f}},
        {"right", 0.0f, 0.0f, 3, {1.25f, 0.0f, 0.0f}},
        {"turned a quarter, left runs along -y", 90.0f, 30.0f, 2, {0.0f, -1.25f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Aim(Vector(10.0f, 10.0f, 0.0f), c.yaw, c.pitch, 50.0f);
        const Vector before = Position();
        switch (c.action) {
            case 0: viewer->CameraPanForward(false); break;
            case 1: viewer->CameraPanForward(true); break;
            case 2: viewer->CameraPanSideways(false); break;
            default: viewer->CameraPanSideways(true); break;
        }
        ExpectNear(viewer->CameraLookAt, Vector(10.0f, 10.0f, 0.0f) + c.step);
        ExpectNear(Position(), before + c.step);
    }
}

TEST_F(ViewerKeysTest, TheOrbitWrapsTheYawOnceAndClampsThePitch) {
    EmptyView();
    struct Case {
        float yaw, pitch;
        int pitchSteps, yawSteps;
        float yawAfter, pitchAfter;
    };
    const Case cases[] = {
        {0.0f, 45.0f, 0, 1, 3.0f, 45.0f},    {359.0f, 45.0f, 0, 1, 2.0f, 45.0f},
        {-359.0f, 45.0f, 0, -1, -2.0f, 45.0f}, {360.0f, 45.0f, 0, 0, 360.0f, 45.0f},
        {0.0f, 89.0f, 1, 0, 0.0f, 90.0f},    {0.0f, 1.0f, -1, 0, 0.0f, 0.0f},
        {10.0f, 20.0f, 1, -1, 7.0f, 23.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.pitch);
        Aim(Vector(5.0f, 5.0f, 0.0f), c.yaw, c.pitch, 40.0f);
        viewer->CameraOrbit(c.pitchSteps, c.yawSteps);
        EXPECT_FLOAT_EQ(viewer->CameraYaw, c.yawAfter);
        EXPECT_FLOAT_EQ(viewer->CameraPitch, c.pitchAfter);
        // The camera stays at the distance along its own Z axis.
        const Quaternion orientation = EulerDegreesToQuaternion(c.yawAfter, c.pitchAfter, 0.0f);
        ExpectNear(Position(), Vector(5.0f, 5.0f, 0.0f) + 40.0f * Quaternion::Rotate(orientation, Vector(0, 0, 1)));
    }
}

TEST_F(ViewerKeysTest, ZoomStepsATwentiethOfTheWayAndStaysWithinItsLimits) {
    EmptyView();
    struct Case {
        const char* name;
        float lookAtZ, distance;
        bool in;
        float after, speed;
    };
    const Case cases[] = {
        {"in from 50", 0.0f, 50.0f, true, 47.5f, 2.5f},
        {"out from 50", 0.0f, 50.0f, false, 52.5f, 2.5f},
        {"in from 3.1 is raised to 3", 0.0f, 3.1f, true, 3.0f, 0.155f},
        {"out past 450 stops there", 0.0f, 449.0f, false, 450.0f, 22.45f},
        // The point under the view lies 104 away: the step of 5.2 would take the distance
        // below 0 and flip the camera under its look-at point.
        {"a step past the look-at point stops at 3", 100.0f, 4.0f, true, 3.0f, 5.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Aim(Vector(20.0f, 20.0f, c.lookAtZ), 0.0f, 0.0f, c.distance);
        viewer->CameraZoom(c.in);
        EXPECT_NEAR(viewer->CameraDistance, c.after, 1e-3f);
        EXPECT_NEAR(viewer_internal::ZoomSpeed, c.speed, 1e-3f);
        ExpectNear(Position(), Vector(20.0f, 20.0f, c.lookAtZ + c.after));
    }
    // Steps down to the limit never go below it.
    Aim(Vector(0.0f, 0.0f, 0.0f), 30.0f, 40.0f, 20.0f);
    for (int i = 0; i < 100; ++i) viewer->CameraZoom(true);
    EXPECT_FLOAT_EQ(viewer->CameraDistance, 3.0f);
}

TEST_F(ViewerKeysTest, ResetAndCentringOnTheStartLocation) {
    EmptyView();
    Aim(Vector(12.0f, 7.0f, 0.0f), 40.0f, 60.0f, 80.0f);
    viewer->ResetCamera();
    // Nothing under the view's middle: the camera comes back over the point it circled.
    ExpectNear(viewer->CameraLookAt, Vector(12.0f, 7.0f, 0.0f));
    EXPECT_FLOAT_EQ(viewer->CameraDistance, 50.0f);
    EXPECT_FLOAT_EQ(viewer->CameraYaw, 0.0f);
    EXPECT_FLOAT_EQ(viewer->CameraPitch, 0.0f);
    ExpectNear(Position(), Vector(12.0f, 7.0f, 50.0f));

    // Pitched 45 degrees: the start location ends on the camera's axis, the height kept.
    Aim(Vector(10.0f, 10.0f, 0.0f), 0.0f, 45.0f, 50.0f);
    const Vector before = Position();
    frame.entryPosition = Vector(20.0f, 30.0f, 2.0f);
    viewer->CenterCameraOnStartLocation();
    const Vector after = Position();
    EXPECT_NEAR(after.z, before.z, 1e-3f);
    const Vector axis = Quaternion::Rotate(viewer->ViewCamera->GetOrientation(), Vector(0.0f, 0.0f, 1.0f));
    const float t = (after.z - 2.0f) / axis.z;
    ExpectNear(after - t * axis, frame.entryPosition, 1e-2f);
    ExpectNear(viewer->CameraLookAt - Vector(10.0f, 10.0f, 0.0f), after - before);
    EXPECT_FLOAT_EQ(viewer->CameraPitch, 45.0f);
    EXPECT_FLOAT_EQ(viewer->CameraDistance, 50.0f);

    // A start location a damaged module made not a number moves nothing.
    frame.entryPosition = Vector(std::nanf(""), 1.0f, 0.0f);
    viewer->CenterCameraOnStartLocation();
    ExpectNear(Position(), after);
    viewer->CenterCameraOn(Vector(std::nanf(""), 3.0f, 0.0f));
    ExpectNear(Position(), after);
}

TEST_F(ViewerKeysTest, TheKeypadDrivesTheCamera) {
    EmptyView();
    struct Case {
        uint16_t key;
        Vector lookAtStep;
        float yaw, pitch, distance;
    };
    const Case cases[] = {
        {97, {}, 0.0f, 27.0f, 50.0f},  {99, {}, 0.0f, 33.0f, 50.0f},  {103, {}, 3.0f, 30.0f, 50.0f},
        {105, {}, -3.0f, 30.0f, 50.0f}, {100, {-1.25f, 0.0f, 0.0f}, 0.0f, 30.0f, 50.0f},
        {102, {1.25f, 0.0f, 0.0f}, 0.0f, 30.0f, 50.0f},
        // Nothing under the view: the axis meets the ground at the look-at point, 50 away.
        {107, {}, 0.0f, 30.0f, 47.5f},  {109, {}, 0.0f, 30.0f, 52.5f},
        {101, {}, 0.0f, 0.0f, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Aim(Vector(10.0f, 10.0f, 0.0f), 0.0f, 30.0f, 50.0f);
        Press(c.key);
        ExpectNear(viewer->CameraLookAt, Vector(10.0f, 10.0f, 0.0f) + c.lookAtStep);
        EXPECT_FLOAT_EQ(viewer->CameraYaw, c.yaw);
        EXPECT_FLOAT_EQ(viewer->CameraPitch, c.pitch);
        EXPECT_NEAR(viewer->CameraDistance, c.distance, 1e-2f);
    }
    // Forward and back at pitch 30 follow the screen's up direction.
    Aim(Vector(10.0f, 10.0f, 0.0f), 0.0f, 30.0f, 50.0f);
    Press(104);
    EXPECT_GT(viewer->CameraLookAt.y, 10.0f);
    Press(98);
    EXPECT_NEAR(viewer->CameraLookAt.y, 10.0f, 1e-4f);
    // A key repeat flood only steps: the pitch stops at the horizon.
    for (int i = 0; i < 200; ++i) Press(99);
    EXPECT_FLOAT_EQ(viewer->CameraPitch, 90.0f);
    EXPECT_TRUE(std::isfinite(Position().x) && std::isfinite(Position().z));
}

TEST_F(ViewerKeysTest, HoldingAEntersCameraDragUntilItsRelease) {
    EmptyView();
    viewer->SetEditMode(7);
    uint16_t key = 65;
    viewer->KeyDown(viewer, key, 0);
    EXPECT_EQ(viewer->EditMode, 2);
    viewer->KeyDown(viewer, key, 0);  // the repeat changes nothing
    EXPECT_EQ(viewer->PreviousMode, 7);
    viewer->KeyUp(viewer, key, 0);
    EXPECT_EQ(viewer->EditMode, 7);
    // Through the driver the press and release come together.
    Press(65);
    EXPECT_EQ(viewer->EditMode, 7);
    // Shift and Ctrl set and clear their flags.
    uint16_t shift = 16, ctrl = 17;
    viewer->KeyDown(viewer, shift, 0);
    viewer->KeyDown(viewer, ctrl, 0);
    EXPECT_TRUE(viewer->ShiftHeld && viewer->CtrlHeld);
    viewer->KeyUp(viewer, shift, 0);
    viewer->KeyUp(viewer, ctrl, 0);
    EXPECT_FALSE(viewer->ShiftHeld || viewer->CtrlHeld);
}

class ViewerAreaKeysTest : public ViewerKeysTest {
protected:
    void SetUp() override {
        ViewerKeysTest::SetUp();
        if (HasFatalFailure()) return;
        frame.entryArea = CExoString("kr_clearing");
        frame.entryPosition = Vector(25.0f, 25.0f, 0.0f);
        OpenArea("kr_clearing");
    }
    TGITFile& Git() { return *viewer->InstanceFile; }
};

// A pan key held down (its repeats) stops at the area's edge: the view keeps looking at the area
// instead of flying off into the void; a reset that finds nothing under the view's middle comes
// back to the point it circled.
TEST_F(ViewerAreaKeysTest, HeldPanKeysStopAtTheAreasEdgeAndAResetStaysOnIt) {
    const float maxX = static_cast<float>(viewer->Area->GetMaxX()), maxY = static_cast<float>(viewer->Area->GetMaxY());
    struct Case {
        const char* name;
        uint16_t key;
        float yaw;
        Vector stop;  // where the look-at point ends, from the middle (30, 30)
    };
    const Case cases[] = {
        {"Up", plat::ui::VK_UP, 0.0f, {30.0f, maxY, 0.0f}},
        {"Down", plat::ui::VK_DOWN, 0.0f, {30.0f, 0.0f, 0.0f}},
        {"Left", plat::ui::VK_LEFT, 0.0f, {0.0f, 30.0f, 0.0f}},
        {"Right", plat::ui::VK_RIGHT, 0.0f, {maxX, 30.0f, 0.0f}},
        {"keypad 8 turned a quarter", 104, 90.0f, {0.0f, 30.0f, 0.0f}},
        {"keypad 2 turned half", 98, 180.0f, {30.0f, maxY, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Aim(Vector(30.0f, 30.0f, 0.0f), c.yaw, 40.0f, 50.0f);
        for (int i = 0; i < 300; ++i) {
            uint16_t key = c.key;
            viewer->KeyDown(viewer, key, 0);
        }
        ExpectNear(viewer->CameraLookAt, c.stop, 0.05f);
        // The camera still circles its look-at point at its distance.
        const Vector offset = Position() - viewer->CameraLookAt;
        EXPECT_NEAR(std::sqrt(DotProduct(offset, offset)), 50.0f, 1e-2f);
    }
    // Looking at the horizon from the area's corner: the view's middle meets no ground.
    Aim(Vector(0.0f, 0.0f, 0.0f), 225.0f, 90.0f, 50.0f);
    for (int i = 0; i < 10; ++i) viewer->CameraPanForward(true);
    viewer->ResetCamera();
    EXPECT_GE(viewer->CameraLookAt.x, 0.0f);
    EXPECT_GE(viewer->CameraLookAt.y, 0.0f);
    EXPECT_LE(viewer->CameraLookAt.x, maxX);
    EXPECT_LE(viewer->CameraLookAt.y, maxY);
    EXPECT_FLOAT_EQ(viewer->CameraPitch, 0.0f);
}

TEST_F(ViewerAreaKeysTest, DeleteActsOnlyWithThePanelFocusedAndNeverOnTheStartMarker) {
    const size_t placeables = Git().PlaceableList.size();
    const int32_t steps = g_pUndoManager->GetUndoCount();
    viewer->SetEditMode(7);
    // With the console's command box focused Delete edits the text, not the area.
    viewer->ConsoleToggle();
    viewer->SelectionList = {Git().PlaceableList[0].get()};
    driver.Focus(viewer->CommandBox);
    driver.Key(viewer->CommandBox, plat::ui::VK_DELETE);
    EXPECT_EQ(Git().PlaceableList.size(), placeables);
    EXPECT_EQ(viewer->SelectionList.size(), 1u);
    viewer->ConsoleToggle();

    // The start marker in the selection refuses the whole delete.
    ASSERT_NE(frame.marker, nullptr);
    viewer->SelectionList = {Git().PlaceableList[0].get(), frame.marker};
    driver.Focus(viewer->GLPanel);
    driver.Key(viewer->GLPanel, plat::ui::VK_DELETE);
    EXPECT_EQ(Git().PlaceableList.size(), placeables);
    EXPECT_EQ(g_pUndoManager->GetUndoCount(), steps);
    EXPECT_TRUE(viewer->SelectionList.empty());
    ASSERT_FALSE(Posted().empty());
    const std::string refusal = viewer_internal::TextOf(GetTlkString(TfrmViewerArea::kStartLocationDeleteStrRef));
    ASSERT_FALSE(refusal.empty());
    EXPECT_NE(Posted().back().find(refusal), std::string::npos);

    // Otherwise one new undo step takes the selection.
    viewer->SelectionList = {Git().PlaceableList[0].get(), Git().WaypointList[0].get()};
    const size_t waypoints = Git().WaypointList.size();
    driver.Key(viewer->GLPanel, plat::ui::VK_DELETE);
    EXPECT_EQ(Git().PlaceableList.size(), placeables - 1);
    EXPECT_EQ(Git().WaypointList.size(), waypoints - 1);
    EXPECT_EQ(g_pUndoManager->GetUndoCount(), steps + 1);
    EXPECT_TRUE(viewer->SelectionList.empty());
    EXPECT_EQ(viewer->CurrentPolygon, nullptr);
    EXPECT_TRUE(viewer->IsModified());
    viewer->UndoClick(viewer);
    EXPECT_EQ(Git().PlaceableList.size(), placeables);
    EXPECT_EQ(Git().WaypointList.size(), waypoints);

    // While an area-wide pass walks the lists the key edits nothing.
    viewer->SelectionList = {Git().PlaceableList[0].get()};
    Git().WalkingInstances = true;
    driver.Key(viewer->GLPanel, plat::ui::VK_DELETE);
    Git().WalkingInstances = false;
    EXPECT_EQ(Git().PlaceableList.size(), placeables);
    viewer->SelectionList.clear();
}

TEST_F(ViewerAreaKeysTest, EscapeCancelsTheToolOfEveryMode) {
    struct Case {
        int32_t mode, kind;
        int32_t modeAfter, kindAfter;
    };
    const Case cases[] = {
        {0, 1, 1, 1}, {3, 1, 1, 1}, {4, 1, 1, 1}, {10, 3, 7, 3}, {10, 10, 7, 3},
        {11, 3, 7, 3}, {5, 1, 1, 1}, {7, 3, 7, 3}, {1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.kind);
        viewer->SetEditMode(c.mode);
        viewer->SetObjectKind(c.kind);
        viewer->PaintTestResult = 0;
        viewer->FailureMarkerSet = true;
        viewer->LeftDown = viewer->RightDown = viewer->MiddleDown = true;
        frame.placement = CExoString("kr_wolf");
        frame.calls.clear();
        Press(plat::ui::VK_ESCAPE);
        EXPECT_EQ(viewer->EditMode, c.modeAfter);
        EXPECT_EQ(viewer->ObjectKind, c.kindAfter);
        EXPECT_FALSE(viewer->LeftDown || viewer->RightDown || viewer->MiddleDown);
        EXPECT_NE(std::find(frame.calls.begin(), frame.calls.end(), "SetStatusMode 1"), frame.calls.end());
        const bool paintMode = c.mode == 0 || c.mode == 3 || c.mode == 4;
        EXPECT_EQ(viewer->PaintTestResult, paintMode ? 1 : 0);
        EXPECT_EQ(viewer->FailureMarkerSet, !paintMode);
        EXPECT_EQ(frame.placement.IsEmpty(), c.mode == 10);
    }
}

TEST_F(ViewerAreaKeysTest, EscapeAndBackspaceOnAHalfDrawnTrigger) {
    auto* trigger = static_cast<TKRPolygon*>(Git().TriggerList[0].get());
    const size_t triggers = Git().TriggerList.size();
    const int points = trigger->Vertices.Count();
    ASSERT_GE(points, 3);
    const auto drawing = [&] {
        viewer->SetObjectKind(TfrmViewerArea::kKindTrigger);
        viewer->SetEditMode(10);
        viewer->SelectionList = {trigger};
        viewer->CurrentPolygon = trigger;
        viewer->PolygonBeingDrawn = 1;
    };
    drawing();
    Press(plat::ui::VK_BACK);
    EXPECT_EQ(trigger->Vertices.Count(), points - 1);
    EXPECT_EQ(viewer->EditMode, 10);
    // Backspace outside the drawing removes nothing.
    viewer->PolygonBeingDrawn = 0;
    Press(plat::ui::VK_BACK);
    EXPECT_EQ(trigger->Vertices.Count(), points - 1);

    // Down to one point Backspace cancels the outline with undo.
    drawing();
    while (trigger->Vertices.Count() > 1) Press(plat::ui::VK_BACK);
    const int32_t steps = g_pUndoManager->GetUndoCount();
    Press(plat::ui::VK_BACK);
    EXPECT_EQ(Git().TriggerList.size(), triggers - 1);
    EXPECT_EQ(g_pUndoManager->GetUndoCount(), steps + 1);
    EXPECT_EQ(viewer->PolygonBeingDrawn, 0);
    viewer->UndoClick(viewer);
    ASSERT_EQ(Git().TriggerList.size(), triggers);

    // Escape cancels the drawing (one undo step) and leaves for object selection.
    drawing();
    const int32_t before = g_pUndoManager->GetUndoCount();
    Press(plat::ui::VK_ESCAPE);
    EXPECT_EQ(Git().TriggerList.size(), triggers - 1);
    EXPECT_EQ(g_pUndoManager->GetUndoCount(), before + 1);
    EXPECT_EQ(viewer->EditMode, 7);
    EXPECT_EQ(viewer->CurrentPolygon, nullptr);
    viewer->UndoClick(viewer);
    EXPECT_EQ(Git().TriggerList.size(), triggers);
}

TEST_F(ViewerAreaKeysTest, CtrlWheelScalesOnlyTheKindsThatScaleWithinTheLimits) {
    TKRBase* creature = Git().CreatureList[0].get();
    TKRBase* door = Git().DoorList[0].get();
    TKRBase* item = Git().ItemList[0].get();
    auto* placeable = Git().PlaceableList[0]->AsPlaceable();
    TKRBase* sound = Git().SoundList[0].get();
    TKRBase* waypoint = Git().WaypointList[0].get();
    TKRBase* trigger = Git().TriggerList[0].get();
    const auto scale = [](TKRBase* object) {
        float values[kVisualTransformCount];
        object->GetVisualTransform(values);
        return values[kVisualScaleX];
    };
    const auto setScale = [](TKRBase* object, float value) {
        float values[kVisualTransformCount];
        object->GetVisualTransform(values);
        values[kVisualScaleX] = values[kVisualScaleY] = values[kVisualScaleZ] = value;
        object->SetVisualTransform(values);
    };
    struct Case {
        const char* name;
        TKRBase* object;
        bool staticPlaceable;
        float start;
        int delta;
        float after;
    };
    const Case cases[] = {
        {"a creature shrinks", creature, false, 1.0f, -120, 0.95f},
        {"a door grows", door, false, 1.0f, 120, 1.05f},
        {"an item shrinks", item, false, 1.0f, -120, 0.95f},
        {"a movable placeable grows", placeable, false, 1.0f, 120, 1.05f},
        {"a static placeable stays", placeable, true, 1.0f, 120, 1.0f},
        {"a sound stays", sound, false, 1.0f, 120, 1.0f},
        {"a waypoint stays", waypoint, false, 1.0f, -120, 1.0f},
        {"a trigger stays", trigger, false, 1.0f, -120, 1.0f},
        {"just above the lower limit it shrinks once more", creature, false, 0.071f, -120, 0.071f * 0.95f},
        {"at the lower limit it stays", creature, false, 0.07f, -120, 0.07f},
        {"at the upper limit it stays", creature, false, 20.0f, 120, 20.0f},
        {"below the upper limit it grows past it", creature, false, 19.9f, 120, 19.9f * 1.05f},
    };
    viewer->SetEditMode(7);
    const float distance = viewer->CameraDistance;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeable->Static = c.staticPlaceable ? 1 : 0;
        setScale(c.object, c.start);
        viewer->SelectionList = {c.object};
        viewer->SetModified(false);
        EXPECT_TRUE(driver.Wheel(viewer->GLPanel, c.delta, ssCtrl, 100, 100));
        EXPECT_NEAR(scale(c.object), c.after, 1e-5f);
        // The change is marked, without an undo step; no change, no mark.
        EXPECT_EQ(viewer->IsModified(), c.after != c.start);
        EXPECT_FLOAT_EQ(viewer->CameraDistance, distance);
        setScale(c.object, 1.0f);
    }
    // In tile selection Ctrl+wheel neither scales nor zooms.
    viewer->SetEditMode(1);
    viewer->SelectionList = {creature};
    driver.Wheel(viewer->GLPanel, -120, ssCtrl, 100, 100);
    EXPECT_FLOAT_EQ(scale(creature), 1.0f);
    EXPECT_FLOAT_EQ(viewer->CameraDistance, distance);
    // Without Ctrl one notch zooms one step.
    driver.Wheel(viewer->GLPanel, 120, 0, 100, 100);
    EXPECT_LT(viewer->CameraDistance, distance);
    EXPECT_NEAR(viewer->CameraDistance, distance - viewer_internal::ZoomSpeed, 1e-4f);
    // Turns faster than frames only step the distance, within its limits.
    for (int i = 0; i < 500; ++i) driver.Wheel(viewer->GLPanel, -120, 0, 100, 100);
    EXPECT_FLOAT_EQ(viewer->CameraDistance, TfrmViewerArea::kMaxCameraDistance);
    // While an area-wide pass walks the lists nothing is scaled.
    viewer->SetEditMode(7);
    viewer->SelectionList = {creature};
    Git().WalkingInstances = true;
    driver.Wheel(viewer->GLPanel, 120, ssCtrl, 100, 100);
    Git().WalkingInstances = false;
    EXPECT_FLOAT_EQ(scale(creature), 1.0f);
    viewer->SelectionList.clear();
    placeable->Static = 1;
}

TEST_F(ViewerAreaKeysTest, HeldStripButtonsActEveryFrameUntilTheirRelease) {
    viewer->SetClientWidth(240);
    viewer->SetClientHeight(200);
    viewer->FormResize(viewer);
    ASSERT_TRUE(viewer->pCameraControls->Visible());
    viewer->SetEditMode(1);
    const Vector start = viewer->CameraLookAt;
    // The press takes the first step, every frame while held one more.
    driver.MouseDown(viewer->bPanForward, plat::ui::mbLeft, plat::ui::ssLeft, 4, 4);
    EXPECT_EQ(viewer->HeldCameraButton, 3);
    EXPECT_NEAR(viewer->CameraLookAt.y, start.y + 1.25f, 1e-3f);
    for (int i = 0; i < 4; ++i) viewer->FormPaint(viewer);
    EXPECT_NEAR(viewer->CameraLookAt.y, start.y + 5 * 1.25f, 1e-3f);
    driver.MouseUp(viewer->bPanForward, plat::ui::mbLeft, 0, 4, 4);
    EXPECT_EQ(viewer->HeldCameraButton, 0);
    viewer->FormPaint(viewer);
    EXPECT_NEAR(viewer->CameraLookAt.y, start.y + 5 * 1.25f, 1e-3f);

    // The space bar holds a button; its repeats keep it held, its release ends it.
    uint16_t space = plat::ui::VK_SPACE;
    for (int i = 0; i < 20; ++i) {
        uint16_t key = space;
        viewer->bZoomIn->UserKeyDown(key, 0);
    }
    EXPECT_EQ(viewer->HeldCameraButton, 9);
    viewer->bZoomIn->UserKeyUp(space, 0);
    EXPECT_EQ(viewer->HeldCameraButton, 0);

    // The selection-turning buttons start only in object selection.
    driver.MouseDown(viewer->bGobRotateClockwise, plat::ui::mbLeft, plat::ui::ssLeft, 4, 4);
    EXPECT_EQ(viewer->HeldCameraButton, 0);
    driver.MouseUp(viewer->bGobRotateClockwise, plat::ui::mbLeft, 0, 4, 4);
    viewer->SetEditMode(7);
    driver.MouseDown(viewer->bGobRotateCounter, plat::ui::mbLeft, plat::ui::ssLeft, 4, 4);
    EXPECT_EQ(viewer->HeldCameraButton, 12);
    driver.MouseUp(viewer->bGobRotateCounter, plat::ui::mbLeft, 0, 4, 4);
    EXPECT_EQ(viewer->HeldCameraButton, 0);
    // Every button shows a glyph of its own, and its hint comes from the talk table by its tag.
    const struct {
        plat::ui::TBitBtn* button;
        int tag;
        uint32_t hint;
    } strip[] = {{viewer->bPanLeft, 4, 63769},          {viewer->bPanRight, 5, 63770},
                 {viewer->bPanForward, 6, 63771},       {viewer->bPanBackwards, 7, 63772},
                 {viewer->bRotateCounterClockwise, 8, 63773}, {viewer->bRotateClockwise, 9, 63774},
                 {viewer->bPitchUp, 10, 63775},         {viewer->bPitchDown, 11, 63776},
                 {viewer->bZoomIn, 2, 63780},           {viewer->bZoomOut, 3, 63779},
                 {viewer->bGobRotateCounter, 12, 63777}, {viewer->bGobRotateClockwise, 13, 63778},
                 {viewer->bGobRotateRandom, 46, 110727}};
    std::vector<std::vector<uint32_t>> glyphs;
    for (const auto& entry : strip) {
        const std::string name = entry.button->Name();
        EXPECT_EQ(entry.button->Tag(), entry.tag) << name;
        const CExoString hint = GetTlkString(entry.hint);
        ASSERT_NE(hint.Text(), nullptr) << name;
        EXPECT_FALSE(std::string(hint.Text()).empty()) << name;
        EXPECT_EQ(entry.button->Hint(), plat::rtl::ToUString(hint.Text())) << name;
        ASSERT_FALSE(entry.button->Glyph().Empty()) << name;
        glyphs.push_back(entry.button->Glyph().Pixels());
    }
    for (size_t i = 0; i < glyphs.size(); ++i)
        for (size_t j = i + 1; j < glyphs.size(); ++j)
            EXPECT_NE(glyphs[i], glyphs[j]) << strip[i].button->Name() << " looks like " << strip[j].button->Name();
}

}  // namespace
