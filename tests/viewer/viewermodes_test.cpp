// The viewer's edit modes and mouse on the sample area, through the test driver: the mode
// transitions of press, move and release as a table, the double-click guard, the half-drawn
// outline deleted when an object mode is left, the move record of mode 9, the ground point and
// the search for the ground under a dropped object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "module/area.h"
#include "module/areatile.h"
#include "module/tileset.h"
#include "objects/doorinstance.h"
#include "plat/rtl/sysutils.h"
#include "module/undomanager.h"
#include "objects/placeableinstance.h"
#include "objects/polygon.h"
#include "objects/startposition.h"
#include "plat/ui/forms.h"
#include "support/objects/recordinginstancetree.h"
#include "veyra/render/console.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/hitinfo.h"
#include "viewerfixture.h"

namespace {

using plat::ui::mbLeft;
using plat::ui::mbMiddle;
using plat::ui::mbRight;
using plat::ui::ssAlt;
using plat::ui::ssCtrl;
using plat::ui::ssLeft;
using plat::ui::ssMiddle;
using plat::ui::ssRight;
using plat::ui::ssShift;

// Fixture of the mode tests. Tests open the sample area with OpenClearing, or call NewViewer alone
// where no area is needed, then act on the panel through the driver and read the viewer's fields
// directly.
class ViewerModesTest : public krtest::ViewerTest {
protected:
    // The sample area in a 320 x 240 panel, the camera 50 above its centre.
    void OpenClearing() {
        // The camera strip takes its height out of the form, so that height is added to the 240
        // wanted for GLPanel. The two resize handlers are called by hand, form first and then
        // panel.
        OpenArea("kr_clearing");
        viewer->SetClientWidth(320);
        viewer->SetClientHeight(240 + viewer->pCameraControls->Height());
        viewer->FormResize(viewer);
        viewer->GLPanelResize(viewer);
    }
    // Read before and after an action and compared as a difference, so a test does not depend on
    // how many steps were recorded earlier.
    int32_t UndoCount() const { return g_pUndoManager->GetUndoCount(); }
};

enum class Step { Press, Move, Release };

// One mouse event for GLPanel. A press carries its own button in shift, as in ssCtrl | ssLeft,
// while the release carries only what is still held. The button of a Move goes unused, since the
// driver's MouseMove takes none.
struct Event {
    Step step;
    plat::ui::TMouseButton button;
    plat::ui::TShiftState shift;
    int x, y;
};

// One row of the transition table: the mode and object kind to start from, the events to send, and
// the values expected in EditMode and PreviousMode afterwards. The name only labels a failure.
struct ModeCase {
    const char* name;
    int32_t mode, kind;
    std::vector<Event> events;
    int32_t mode_after, previous_after;
    plat::ui::TCursor cursor;  // of GLPanel after the events
};

// Every row starts afresh from mode 7. As an example, the middle button in mode 7 enters mode 2
// with 7 as the previous mode, and its release goes back to 7 and leaves 2 as the previous one.
TEST_F(ViewerModesTest, PressMoveAndReleaseMoveBetweenTheModesAsTabled) {
    OpenClearing();
    const plat::ui::TCursor paint = TfrmViewerArea::kPaintCursor;
    // A band started by a drag does not touch PreviousMode: tile selection reached from mode 7
    // goes from 1 to 6 and still has 7 there. Ending the band does, so the row with the release
    // expects mode 1 and previous 6.
    const std::vector<ModeCase> cases = {
        {"Ctrl+left drags the camera until Ctrl goes",
         7, 3, {{Step::Press, mbLeft, ssCtrl | ssLeft, 160, 120}, {Step::Release, mbLeft, ssCtrl, 160, 120}}, 2, 7,
         plat::ui::crDefault},
        {"Ctrl+right from tile selection",
         1, 3, {{Step::Press, mbRight, ssCtrl | ssRight, 160, 120}}, 2, 1, plat::ui::crDefault},
        {"the middle button drags and its release returns",
         7, 3, {{Step::Press, mbMiddle, ssMiddle, 160, 120}, {Step::Move, mbMiddle, ssMiddle, 170, 120},
                {Step::Release, mbMiddle, 0, 170, 120}}, 7, 2, plat::ui::crDefault},
        {"the middle button returns to painting with its cursor",
         0, 1, {{Step::Press, mbMiddle, ssMiddle, 160, 120}, {Step::Release, mbMiddle, 0, 160, 120}}, 0, 2, paint},
        {"Alt+left moves the selection until the release",
         7, 3, {{Step::Press, mbLeft, ssAlt | ssLeft, 160, 120}}, 9, 7, plat::ui::crDefault},
        {"a drag in tile selection starts the tile band, assigned",
         1, 3, {{Step::Press, mbLeft, ssLeft, 160, 120}, {Step::Move, mbLeft, ssLeft, 200, 150}}, 6, 7,
         plat::ui::crDefault},
        {"the tile band ends in tile selection",
         1, 3, {{Step::Press, mbLeft, ssLeft, 160, 120}, {Step::Move, mbLeft, ssLeft, 200, 150},
                {Step::Release, mbLeft, 0, 200, 150}}, 1, 6, plat::ui::crDefault},
        {"a press without a move keeps tile selection",
         1, 3, {{Step::Press, mbLeft, ssLeft, 160, 120}, {Step::Release, mbLeft, 0, 160, 120}}, 1, 7,
         plat::ui::crDefault},
        {"a drag in object selection starts the object band",
         7, 3, {{Step::Press, mbLeft, ssLeft, 200, 150}, {Step::Move, mbLeft, ssLeft, 240, 180}}, 8, 7,
         plat::ui::crDefault},
        {"the object band ends in object selection",
         7, 3, {{Step::Press, mbLeft, ssLeft, 200, 150}, {Step::Move, mbLeft, ssLeft, 240, 180},
                {Step::Release, mbLeft, 0, 240, 180}}, 7, 8, plat::ui::crDefault},
        {"placing a creature ends with the release",
         10, 3, {{Step::Press, mbLeft, ssLeft, 160, 120}, {Step::Release, mbLeft, 0, 160, 120}}, 7, 10,
         plat::ui::crDefault},
        {"drawing a trigger outline goes on after the release",
         10, 7, {{Step::Press, mbLeft, ssLeft, 160, 120}, {Step::Release, mbLeft, 0, 160, 120}}, 10, 7, paint},
        {"pasting objects ends with the release",
         11, 3, {{Step::Release, mbLeft, 0, 160, 120}}, 7, 11, plat::ui::crDefault},
        {"a group tile placed by the left button leaves for tile selection",
         0, 0, {{Step::Release, mbLeft, 0, 160, 120}}, 1, 0, plat::ui::crDefault},
        {"with Shift the group painting goes on",
         0, 0, {{Step::Release, mbLeft, ssShift, 160, 120}}, 0, 7, paint},
        {"raise and lower stays",
         3, 1, {{Step::Press, mbLeft, ssLeft, 160, 120}, {Step::Release, mbLeft, 0, 160, 120}}, 3, 7, paint},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Going through mode 7 gives PreviousMode a known value for rows that start elsewhere,
        // which is why "raise and lower stays" expects 7. It also leaves the mode of a row that
        // stopped in mid-drag, such as 6, 8 or 9. The kind is set before the row's own mode is
        // entered.
        viewer->SetEditMode(7);
        viewer->SetObjectKind(c.kind);
        viewer->SetEditMode(c.mode);
        // Both fields are set again for each row, so that a row does not inherit what the one
        // before it left in them.
        viewer->PaintTestResult = 1;
        viewer->FailureMarkerSet = true;
        for (const Event& event : c.events) {
            switch (event.step) {
                case Step::Press: driver.MouseDown(viewer->GLPanel, event.button, event.shift, event.x, event.y); break;
                case Step::Move: driver.MouseMove(viewer->GLPanel, event.shift, event.x, event.y); break;
                case Step::Release: driver.MouseUp(viewer->GLPanel, event.button, event.shift, event.x, event.y); break;
            }
        }
        EXPECT_EQ(viewer->EditMode, c.mode_after);
        EXPECT_EQ(viewer->PreviousMode, c.previous_after);
        EXPECT_EQ(viewer->GLPanel->Cursor(), c.cursor);
        // Rows that stop after a press or a move still hold a button, so the flags and the mouse
        // capture are checked only where the last event is a release.
        if (c.events.back().step == Step::Release) {
            EXPECT_FALSE(viewer->LeftDown || viewer->RightDown || viewer->MiddleDown);
            EXPECT_FALSE(viewer->GLPanel->MouseCapture());
        }
        // Mode 2 entered with Ctrl ends when Ctrl goes.
        uint16_t ctrl = plat::ui::VK_CONTROL;
        viewer->KeyUp(viewer, ctrl, 0);
        // Only the two Ctrl rows are in mode 2 at this point, and they return to 7 and 1. In the
        // second the right button has not been released, so the loss of Ctrl alone ends the mode.
        // The middle button's mode 2 has already ended with its own release.
        if (c.mode_after == 2) {
            EXPECT_EQ(viewer->EditMode, c.mode);
        }
    }
}

// Runs through modes 0 to 11 without an area and compares the recorded calls to the main window
// with what IsObjectMode says of each mode.
TEST_F(ViewerModesTest, EveryObjectModePressesTheObjectModeButton) {
    krtest::RecordingInstanceTree mainWindow;
    NewViewer();
    for (int32_t mode = 0; mode <= 11; ++mode) {
        SCOPED_TRACE(mode);
        // Each round enters its mode from mode 1, and the log is cleared after that step, so it
        // holds only what the second SetEditMode sent.
        viewer->SetEditMode(1);
        mainWindow.calls.clear();
        viewer->SetEditMode(mode);
        // The whole log is compared, so a second press of the button or a call for a mode that is
        // no object mode fails as well.
        EXPECT_EQ(mainWindow.Calls(), TfrmViewerArea::IsObjectMode(mode) ? "Down sbModeObject" : "");
    }
}

TEST_F(ViewerModesTest, ThePressSetsTheButtonFlagsAndTheBandEndsWithTheSelectionPerShift) {
    OpenClearing();
    TKRBase* placeable = viewer->InstanceFile->PlaceableList[0].get();
    // The same small drag is made twice, without and with Shift, each time with one placeable
    // selected beforehand.
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        viewer->SetEditMode(7);
        viewer->SelectionList = {placeable};
        // On the ground between the objects: with Shift the selection stays, else it goes.
        const plat::ui::TShiftState held = shift ? ssShift : 0;
        driver.MouseDown(viewer->GLPanel, mbLeft, held | ssLeft, 200, 150);
        EXPECT_TRUE(viewer->LeftDown);
        EXPECT_FALSE(viewer->RightDown);
        EXPECT_TRUE(viewer->GLPanel->MouseCapture());
        // Two pixels each way are enough to turn the press into the object band, mode 8. A band
        // this small encloses no object, so the selection count at the end shows only what the
        // press and Shift did to the old selection.
        driver.MouseMove(viewer->GLPanel, held | ssLeft, 202, 152);
        ASSERT_EQ(viewer->EditMode, 8);
        driver.MouseUp(viewer->GLPanel, mbLeft, held, 202, 152);
        EXPECT_EQ(viewer->EditMode, 7);
        EXPECT_EQ(viewer->SelectionList.size(), shift ? 1u : 0u);
    }
}

// A double-click comes as press, release, double-click, release: the guard goes with that last
// release. When a dialog the double-click opened took the release, the next press is a new one
// and acts, here Alt's move.
TEST_F(ViewerModesTest, TheDoubleClickGuardGoesWithTheReleaseOrTheNextPress) {
    OpenClearing();
    viewer->SetEditMode(7);
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "released" : "release taken by a dialog");
        driver.MouseDown(viewer->GLPanel, mbLeft, ssLeft, 200, 150);
        driver.MouseUp(viewer->GLPanel, mbLeft, 0, 200, 150);
        // The click on open ground has just emptied the selection, and the double-click needs
        // exactly one selected object, so the object is put there by hand.
        viewer->SelectionList = {viewer->InstanceFile->PlaceableList[0].get()};
        viewer->GLPanelDblClick(viewer->GLPanel);
        EXPECT_TRUE(viewer->DoubleClickGuard);
        // The double-click also drops the left button flag, so moves that follow are not taken for
        // a drag even when the release goes to a dialog.
        EXPECT_FALSE(viewer->LeftDown);
        if (released) {
            driver.MouseUp(viewer->GLPanel, mbLeft, 0, 200, 150);
            EXPECT_FALSE(viewer->DoubleClickGuard);
        }
        // In the first round the guard is already gone. In the second this press has to clear it
        // and still be handled as a press, which LeftDown and mode 9 show.
        driver.MouseDown(viewer->GLPanel, mbLeft, ssAlt | ssLeft, 100, 100);
        EXPECT_FALSE(viewer->DoubleClickGuard);
        EXPECT_TRUE(viewer->LeftDown);
        EXPECT_EQ(viewer->EditMode, 9);
        driver.MouseUp(viewer->GLPanel, mbLeft, 0, 100, 100);
        viewer->SetEditMode(7);
    }

    // Without exactly one selected object the double-click sets nothing.
    viewer->SelectionList.clear();
    viewer->GLPanelDblClick(viewer->GLPanel);
    EXPECT_FALSE(viewer->DoubleClickGuard);
}

// The outline state is built by hand from a trigger of the sample area. Selection, CurrentPolygon
// and PolygonBeingDrawn are set together, as they stand in the middle of drawing, and leaving mode
// 10 must reset all three.
TEST_F(ViewerModesTest, LeavingAnObjectModeDeletesTheHalfDrawnOutlineAsOneUndoStep) {
    OpenClearing();
    TKRBase* trigger = viewer->InstanceFile->TriggerList[0].get();
    const size_t triggers = viewer->InstanceFile->TriggerList.size();
    viewer->SetObjectKind(TfrmViewerArea::kKindTrigger);
    viewer->SetEditMode(10);
    viewer->SelectionList = {trigger};
    viewer->CurrentPolygon = static_cast<TKRPolygon*>(trigger);
    viewer->PolygonBeingDrawn = 1;
    const int32_t before = UndoCount();
    // The same mode again changes nothing.
    viewer->SetEditMode(10);
    EXPECT_EQ(viewer->InstanceFile->TriggerList.size(), triggers);
    // Going from mode 10 to tile selection is what deletes the outline. The deletion counts as one
    // undo step, so a single UndoClick brings the trigger back into the list.
    viewer->SetEditMode(1);
    EXPECT_EQ(viewer->InstanceFile->TriggerList.size(), triggers - 1);
    EXPECT_EQ(UndoCount(), before + 1);
    EXPECT_TRUE(viewer->SelectionList.empty());
    EXPECT_EQ(viewer->CurrentPolygon, nullptr);
    EXPECT_EQ(viewer->PolygonBeingDrawn, 0);
    viewer->UndoClick(viewer);
    EXPECT_EQ(viewer->InstanceFile->TriggerList.size(), triggers);

    // Out of a tile mode the flag only goes.
    viewer->SetEditMode(0);
    viewer->PolygonBeingDrawn = 1;
    // A trigger is selected here on purpose: if leaving mode 0 deleted anything, the list would be
    // one shorter.
    viewer->SelectionList = {viewer->InstanceFile->TriggerList[0].get()};
    viewer->SetEditMode(1);
    EXPECT_EQ(viewer->InstanceFile->TriggerList.size(), triggers);
    EXPECT_EQ(viewer->PolygonBeingDrawn, 0);
}

// The press with Alt opens the move record and the release closes it. The position is set directly
// between the two, so the recorded move does not depend on how mouse moves are turned into
// distances.
TEST_F(ViewerModesTest, ModeNineRecordsOneMoveAndClosesItOnce) {
    OpenClearing();
    TKRBase* placeable = viewer->InstanceFile->PlaceableList[0].get();
    const Vector start = placeable->Position;
    viewer->SetEditMode(7);
    viewer->SelectionList = {placeable};
    const int32_t before = UndoCount();
    driver.MouseDown(viewer->GLPanel, mbLeft, ssAlt | ssLeft, 160, 120);
    ASSERT_EQ(viewer->EditMode, 9);
    // The shift of 3 in x falls between the opening and the closing of the record, so undoing the
    // step has to bring back start.x.
    placeable->SetPosition(start.x + 3.0f, start.y, start.z);
    driver.MouseUp(viewer->GLPanel, mbLeft, 0, 160, 120);
    EXPECT_EQ(viewer->EditMode, 7);
    EXPECT_EQ(UndoCount(), before + 1);
    // Leaving mode 7 again closes nothing more.
    viewer->SetEditMode(1);
    // Changing modes after the release must leave the count at before + 1. A record still open
    // here would show up as a second step.
    viewer->SetEditMode(7);
    EXPECT_EQ(UndoCount(), before + 1);
    viewer->UndoClick(viewer);
    EXPECT_FLOAT_EQ(placeable->Position.x, start.x);

    // An empty selection opens no record, so no earlier snapshot is recorded again.
    viewer->SelectionList.clear();
    const int32_t again = UndoCount();
    // Mode 9 is entered directly with nothing selected. Were the closing in mode 7 to record
    // something, it could only be left over from the placeable's move.
    viewer->SetEditMode(9);
    viewer->SetEditMode(7);
    EXPECT_EQ(UndoCount(), again);
}

TEST_F(ViewerModesTest, ReleasingWithTheStartMarkerSelectedStoresTheStartLocation) {
    frame.entryArea = CExoString("kr_clearing");
    // The module's entry point must be in this area before it is opened, since the start marker is
    // then there to be selected. The assertion on frame.marker guards the rest of the test.
    frame.entryPosition = Vector(25.0f, 25.0f, 0.0f);
    OpenClearing();
    ASSERT_NE(frame.marker, nullptr);
    viewer->SetEditMode(7);
    viewer->SelectionList = {frame.marker};
    // The marker is moved before the press, away from the entry position (25, 25). The stored
    // position of (31, 27) can therefore only come from the marker itself when the button is
    // released.
    frame.marker->SetPosition(31.0f, 27.0f, 0.5f);
    frame.calls.clear();
    driver.MouseDown(viewer->GLPanel, mbLeft, ssAlt | ssLeft, 160, 120);
    driver.MouseUp(viewer->GLPanel, mbLeft, 0, 160, 120);
    // Exactly one call is wanted for the whole press and release; the log was cleared just before
    // them.
    ASSERT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "SetStartLocation"), 1);
    EXPECT_STREQ(frame.entryArea.Text(), "kr_clearing");
    EXPECT_FLOAT_EQ(frame.entryPosition.x, 31.0f);
    EXPECT_FLOAT_EQ(frame.entryPosition.y, 27.0f);
    // Outside the object modes the release stores nothing.
    frame.calls.clear();
    viewer->SetEditMode(1);
    driver.MouseDown(viewer->GLPanel, mbLeft, ssLeft, 160, 120);
    driver.MouseUp(viewer->GLPanel, mbLeft, 0, 160, 120);
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "SetStartLocation"), 0);
    viewer->SelectionList.clear();
}

// Where the ray through the panel point meets z = 0, for the camera as it stands.
Vector PlaneUnder(TfrmViewerArea* viewer, int x, int y) {
    const Vector from = viewer->ViewCamera->GetPosition();
    // Panel coordinates run down from the top, while the camera counts y up from the bottom. In a
    // panel 240 high, the point y = 100 is passed as 140.
    const Vector direction = viewer->ViewCamera->ScreenToDirection(x, viewer->GLPanel->ClientHeight() - y);
    // Solves from.z + t * direction.z = 0. From a height of 50 with a direction z of -1 this gives
    // t = 50. The ray must not run level, or the division is by zero; the cameras used here look
    // down.
    const float t = -from.z / direction.z;
    return from + t * direction;
}

TEST_F(ViewerModesTest, CameraDragKeepsTheGroundUnderThePointerAndOrbitsByTheRightButton) {
    OpenClearing();
    viewer->SetEditMode(7);
    // Taken before the press, because the drag moves the camera and the same pixel shows another
    // point afterwards.
    const Vector grabbed = PlaneUnder(viewer, 160, 120);
    driver.MouseDown(viewer->GLPanel, mbLeft, ssCtrl | ssLeft, 160, 120);
    ASSERT_EQ(viewer->EditMode, 2);
    const Vector lookAt = viewer->CameraLookAt;
    // The pointer goes 30 pixels right and 20 up. The ground point grabbed at (160, 120) must now
    // lie under (190, 100), so the expected position is worked out with the moved camera.
    driver.MouseMove(viewer->GLPanel, ssCtrl | ssLeft, 190, 100);
    const Vector under = PlaneUnder(viewer, 190, 100);
    EXPECT_NEAR(under.x, grabbed.x, 0.05f);
    EXPECT_NEAR(under.y, grabbed.y, 0.05f);
    EXPECT_NE(viewer->CameraLookAt.x, lookAt.x);
    // The drag moves the point looked at within the plane only; its height stays as it was.
    EXPECT_FLOAT_EQ(viewer->CameraLookAt.z, lookAt.z);
    driver.MouseUp(viewer->GLPanel, mbLeft, ssCtrl, 190, 100);
    uint16_t ctrl = plat::ui::VK_CONTROL;
    viewer->KeyUp(viewer, ctrl, 0);
    EXPECT_EQ(viewer->EditMode, 7);

    // Right: one orbit step per axis and event; right turns the yaw down, up raises the pitch.
    viewer->CameraYaw = 0.0f;
    viewer->CameraPitch = 30.0f;
    driver.MouseDown(viewer->GLPanel, mbRight, ssCtrl | ssRight, 160, 120);
    // The step does not depend on the distance: 40 pixels in one event turn the yaw by 3 degrees,
    // just as the 10 pixels further down do.
    driver.MouseMove(viewer->GLPanel, ssCtrl | ssRight, 200, 120);
    EXPECT_FLOAT_EQ(viewer->CameraYaw, -3.0f);
    EXPECT_FLOAT_EQ(viewer->CameraPitch, 30.0f);
    driver.MouseMove(viewer->GLPanel, ssCtrl | ssRight, 200, 100);
    EXPECT_FLOAT_EQ(viewer->CameraYaw, -3.0f);
    EXPECT_FLOAT_EQ(viewer->CameraPitch, 33.0f);
    // Both axes change in one event, by 10 pixels left and 10 down, so yaw goes from -3 to 0 and
    // pitch from 33 to 30.
    driver.MouseMove(viewer->GLPanel, ssCtrl | ssRight, 190, 110);
    EXPECT_FLOAT_EQ(viewer->CameraYaw, 0.0f);
    EXPECT_FLOAT_EQ(viewer->CameraPitch, 30.0f);
    driver.MouseUp(viewer->GLPanel, mbRight, 0, 190, 110);
    viewer->KeyUp(viewer, ctrl, 0);
}

TEST_F(ViewerModesTest, TheHintNamesThePointAndTileInsideTheAreaOnly) {
    OpenClearing();
    viewer->SetEditMode(1);
    driver.MouseMove(viewer->GLPanel, 0, 160, 120);
    const std::string hint = plat::rtl::ToUtf8(viewer->Hint());
    // The centre of the view lies over the centre of the 60 x 60 area: row 3, column 3.
    EXPECT_NE(hint.find("X 30"), std::string::npos) << hint;
    EXPECT_NE(hint.find("row 3, column 3"), std::string::npos) << hint;
    // The point (500, 500) lies far outside the 60 x 60 area. The hint must be emptied there and
    // not keep the text of the last point inside.
    viewer->CenterCameraOn(Vector(500.0f, 500.0f, 0.0f));
    driver.MouseMove(viewer->GLPanel, 0, 160, 120);
    EXPECT_TRUE(viewer->Hint().empty());
}

TEST_F(ViewerModesTest, AMovedDoorSnapsToTheTileDoorHookUnderItsGhost) {
    OpenClearing();
    TArea& area = *viewer->Area;
    int found = -1;
    // Stops at the first tile whose tileset entry has a door hook. Cells without a tile or without
    // a tileset entry are passed over.
    for (int index = 0; index < area.GetCellCount() && found < 0; ++index) {
        const TAreaTile* tile = area.GetTileByIndex(index);
        if (tile != nullptr && tile->m_pTileSetTile != nullptr && !tile->m_pTileSetTile->m_lDoors.empty())
            found = index;
    }
    ASSERT_GE(found, 0) << "no tile with a door hook";
    // Cells are numbered row by row and are 10 units wide. In an area 6 cells wide, index 14 is
    // row 2, column 2, with its centre at (25, 25).
    const int row = found / area.Width, column = found % area.Width;
    const Vector centre(column * 10.0f + 5.0f, row * 10.0f + 5.0f, 0.0f);
    const TTileDoorHook hook = viewer->TileDoorHookAt(centre);
    ASSERT_NE(hook.Door, nullptr);
    TKRDoorInstance* door = viewer->InstanceFile->DoorList[0]->AsDoor();
    // Away from every hook, with another appearance than the hook's.
    door->SetPosition(1.0f, 1.0f, 0.0f);
    // One more than the hook's door type, so a snap that takes over the appearance can be told
    // from one that only moves the door.
    door->Appearance = static_cast<uint32_t>(hook.Door->m_nType) + 1;
    // Runs one complete Alt move of the door. The ghost is placed on the tile centre by hand
    // between press and release, so the release looks for a hook there and not where the door or
    // the pointer is.
    const auto snapOnce = [&] {
        viewer->SetEditMode(7);
        viewer->SelectionList = {door};
        driver.MouseDown(viewer->GLPanel, mbLeft, ssAlt | ssLeft, 160, 120);
        EXPECT_EQ(viewer->EditMode, 9);
        Gob* ghost = Camera::Create("doorghost");
        ghost->SetPosition(centre);
        viewer->Ghosts = {ghost};
        driver.MouseUp(viewer->GLPanel, mbLeft, 0, 160, 120);
        EXPECT_EQ(viewer->EditMode, 7);
    };
    snapOnce();
    EXPECT_NEAR(door->Position.x, hook.Position.x, 1e-4f);
    EXPECT_NEAR(door->Position.y, hook.Position.y, 1e-4f);
    EXPECT_EQ(door->Appearance, static_cast<uint32_t>(hook.Door->m_nType));
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(door->Orientation, hook.Orientation)), 1.0f, 1e-4f);
    EXPECT_TRUE(viewer->Ghosts.empty());
    // The snap is the move's undo step: its place, facing and appearance come back together.
    viewer->UndoClick(viewer);
    EXPECT_EQ(door->Position, (Vector{1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(door->Appearance, static_cast<uint32_t>(hook.Door->m_nType) + 1);
    viewer->RedoClick(viewer);
    EXPECT_EQ(door->Appearance, static_cast<uint32_t>(hook.Door->m_nType));
    // A door standing on the hook already keeps it: nothing changes, and the moved door is
    // shown where it stood again in place of its ghost.
    door->Appearance = static_cast<uint32_t>(hook.Door->m_nType) + 1;
    // The door is hidden first, so that finding its scene object in a scene afterwards proves the
    // release showed it again.
    door->SetVisible(false);
    snapOnce();
    EXPECT_EQ(door->Appearance, static_cast<uint32_t>(hook.Door->m_nType) + 1);
    EXPECT_TRUE(viewer->Ghosts.empty());
    EXPECT_NE(door->SceneObject->GetScene(), nullptr);
    viewer->ClearGhosts();
    viewer->SelectionList.clear();
}

TEST_F(ViewerModesTest, RotatingTheAreaIsOneUndoStep) {
    OpenClearing();
    const int32_t before = UndoCount();
    TKRBase* placeable = viewer->InstanceFile->PlaceableList[0].get();
    const Vector start = placeable->Position;
    viewer->RotateArea(1);
    EXPECT_EQ(UndoCount(), before + 1);
    EXPECT_TRUE(viewer->IsModified());
    // Shows that the objects turn with the tiles. Without it the comparison after the undo would
    // also pass if the rotation had left the placeable alone.
    EXPECT_FALSE(placeable->Position == start);
    viewer->UndoClick(viewer);
    EXPECT_NEAR(placeable->Position.x, start.x, 1e-3f);
    EXPECT_NEAR(placeable->Position.y, start.y, 1e-3f);
}

TEST_F(ViewerModesTest, TheGroundPointComesFromTheBottomEdgeAndFallsBackToTheGroundPlane) {
    NewViewer();
    viewer->SetClientWidth(200);
    viewer->SetClientHeight(200 + viewer->pCameraControls->Height());
    viewer->FormResize(viewer);
    viewer->GLPanelResize(viewer);
    ASSERT_EQ(viewer->GLPanel->ClientHeight(), 200);
    // Nothing in the scene: every point is where the ray meets z = 0.
    viewer->ViewCamera->SetOrientation(EulerDegreesToQuaternion(0.0f, 0.0f, 0.0f));
    // The camera looks straight down from (10, 10), so the middle of the 200 x 200 panel meets the
    // ground at that same x and y.
    viewer->ViewCamera->SetPosition(10.0f, 10.0f, 50.0f);
    viewer->UpdateGroundPoint(100, 100);
    EXPECT_NEAR(viewer->GroundPoint.x, 10.0f, 0.3f);
    EXPECT_NEAR(viewer->GroundPoint.y, 10.0f, 0.3f);
    EXPECT_FLOAT_EQ(viewer->GroundPoint.z, 0.0f);
    // The top of the panel is the far side in y: the screen's y runs up from the bottom.
    viewer->UpdateGroundPoint(100, 10);
    EXPECT_GT(viewer->GroundPoint.y, 10.0f);
    // Pixel rows 10 and 190 lie on either side of the middle. Checking both catches a y that is
    // not flipped, which the centre point alone would not show.
    viewer->UpdateGroundPoint(100, 190);
    EXPECT_LT(viewer->GroundPoint.y, 10.0f);
}

TEST_F(ViewerModesTest, TheDropSearchFindsTheGroundAndPutsTheHitSwitchesBack) {
    OpenClearing();
    // The search changes two console switches while it runs. The console history is switched on
    // and emptied so that the lines it sends can be read back.
    VeyConsoleSetHistorySwitch(1);
    VeyConsoleClearHistory();
    viewer->HitInfo->Set(0, kAllWalkSurfaces, 0);
    Vector point;
    const int32_t found =
        viewer->FindDropPoint(Vector(30.0f, 30.0f, 100.0f), Vector(30.0f, 30.0f, -100.0f), 0, true, point);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(point.z, 0.0f, 1.0f);
    // Only the last two lines matter, since they show the state the search leaves behind: mesh
    // parts off and bsp parts on. How many lines come before them is left open.
    const int lines = VeyConsoleHistoryCount();
    ASSERT_GE(lines, 2);
    EXPECT_STREQ(VeyConsoleHistoryLine(lines - 2), "hitcheck_static_trimesh_parts 0");
    EXPECT_STREQ(VeyConsoleHistoryLine(lines - 1), "hitcheck_static_bsp_parts 1");

    // Nothing under the segment, and segments a damaged file made not a number.
    VeyConsoleClearHistory();
    // This segment is outside the area and also ends at height 90, so it has nothing to hit. The
    // switches must be put back after a miss too.
    EXPECT_EQ(viewer->FindDropPoint(Vector(-500.0f, -500.0f, 100.0f), Vector(-500.0f, -500.0f, 90.0f), 0, true, point),
              0);
    const int missed = VeyConsoleHistoryCount();
    ASSERT_GE(missed, 2);
    EXPECT_STREQ(VeyConsoleHistoryLine(missed - 1), "hitcheck_static_bsp_parts 1");
    const float nan = std::nanf("");
    EXPECT_EQ(viewer->FindDropPoint(Vector(nan, 1.0f, 1.0f), Vector(1.0f, 1.0f, -1.0f), 0, true, point), 0);
    // The history switch belongs to the console and not to the viewer, so it is turned off again
    // for the tests that follow.
    VeyConsoleSetHistorySwitch(0);
}

}  // namespace
