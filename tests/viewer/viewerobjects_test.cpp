// Object editing in the area view on the sample area kr_clearing, through the test driver with a
// camera looking straight down: picking (an attached model selects its owner, hidden kinds,
// Shift, the pick behind the object, spawn points), overlapping outlines cycled by clicks, the
// rubber band by kind, rotating with snapping, moving outlines within the area, placing every
// kind with the hit-check lines it sends, and drawing, closing and validating outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "module/area.h"
#include "module/areatile.h"
#include "module/tileset.h"
#include "module/undomanager.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "objects/encounterinstance.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "objects/placeableinstance.h"
#include "objects/placeabletemplate.h"
#include "objects/polygon.h"
#include "objects/soundinstance.h"
#include "objects/soundtemplate.h"
#include "objects/startposition.h"
#include "objects/storeinstance.h"
#include "objects/storetemplate.h"
#include "objects/triggerinstance.h"
#include "objects/triggertemplate.h"
#include "objects/waypointinstance.h"
#include "objects/waypointtemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "services/tlkstrings.h"
#include "veyra/render/console.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/hitinfo.h"
#include "viewerfixture.h"

namespace {

using plat::testkit::Match;
using plat::testkit::ModalScript;
using plat::ui::mbLeft;
using plat::ui::mbRight;
using plat::ui::ssLeft;
using plat::ui::ssRight;
using plat::ui::ssShift;

// The middle of the 320 x 240 panel. With the camera looking straight down, a click here hits the
// ground exactly below the camera.
constexpr int kCentreX = 160, kCentreY = 120;

// A pure turn about the vertical axis, in degrees.
Quaternion Heading(float degrees) { return EulerDegreesToQuaternion(degrees, 0.0f, 0.0f); }

// Fixture of the object tests. Instead of working out pixels for a place in the area, ClickOver
// moves the camera above it and clicks the middle of the panel, so tests can name world
// coordinates.
class ViewerObjectsTest : public krtest::ViewerTest {
protected:
    void OpenClearing() {
        OpenArea("kr_clearing");
        viewer->SetClientWidth(320);
        viewer->SetClientHeight(240 + viewer->pCameraControls->Height());
        viewer->FormResize(viewer);
        viewer->GLPanelResize(viewer);
        // Every pixel used in these tests relies on a panel exactly 240 high, so a strip of
        // another height must not shift it unnoticed.
        ASSERT_EQ(viewer->GLPanel->ClientHeight(), 240);
        viewer->SetEditMode(7);
    }
    // Refers to the open area's own instance lists, so it may be used only once OpenClearing has
    // run.
    TGITFile& Git() { return *viewer->InstanceFile; }
    // The camera straight down over the point: the panel's centre looks at it.
    void Over(float x, float y, float height = 30.0f) {
        // An orientation of all zeros looks straight down. CameraYaw is set back along with it,
        // because the rubber band takes its turn from that field.
        viewer->ViewCamera->SetOrientation(EulerDegreesToQuaternion(0.0f, 0.0f, 0.0f));
        viewer->ViewCamera->SetPosition(x, y, height);
        viewer->CameraYaw = 0.0f;
    }
    // The pointer is moved to the spot before the press, as a real mouse would be. The press has
    // ssLeft added to its shift state and the release does not.
    void Click(int x, int y, plat::ui::TShiftState shift = 0) {
        driver.MouseMove(viewer->GLPanel, shift, x, y);
        driver.MouseDown(viewer->GLPanel, mbLeft, shift | ssLeft, x, y);
        driver.MouseUp(viewer->GLPanel, mbLeft, shift, x, y);
    }
    void ClickOver(float x, float y, plat::ui::TShiftState shift = 0) {
        Over(x, y);
        Click(kCentreX, kCentreY, shift);
    }
    int32_t UndoCount() const { return g_pUndoManager->GetUndoCount(); }
    // Finds the first trigger or encounter with the tag, or returns null. Objects of other kinds
    // leave text null and are passed over. The list keeps ownership of what is returned.
    TKRBase* Tagged(TInstanceList& list, const char* tag) {
        for (const auto& object : list) {
            const CExoString* text = nullptr;
            if (auto* trigger = object->AsTrigger()) text = &trigger->Tag;
            if (auto* encounter = object->AsEncounter()) text = &encounter->Tag;
            if (text != nullptr && *text == CExoString(tag)) return object.get();
        }
        return nullptr;
    }
    // Copies the console history with the oldest line first, so index 0 is the first line sent
    // since the history was cleared.
    std::vector<std::string> ConsoleLines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < VeyConsoleHistoryCount(); ++i) lines.push_back(VeyConsoleHistoryLine(i));
        return lines;
    }
};

TEST_F(ViewerObjectsTest, AClickSelectsTheOwnerOfAnAttachedModelAndTheGroundBehindIt) {
    OpenClearing();
    TKRBase* wayfarer = Git().CreatureList[0].get();
    // Some pixel of a side view hits the blade it carries, once its body lets the pick through
    // (the caller's exclusions stand for the pick).
    viewer->FormPaint(viewer);
    Gob* blade = nullptr;
    // An attached model carries the user tag 11 and has its owner's scene object as user data;
    // that link is how the blade is found. The registry can hold empty entries, hence the null
    // check.
    for (Gob* object : GobRegistry::Objects())
        if (object != nullptr && object->GetUserTag() == 11 && object->GetUserData() == wayfarer->SceneObject)
            blade = object;
    ASSERT_NE(blade, nullptr);
    const Vector held = blade->GetWorldPosition();
    // Sets up the viewer's hit record with the creature's body excluded. It is run again before
    // every pick, because a pick writes its result into the same record.
    const auto throughTheBody = [&] {
        viewer->HitInfo->Set(0, kAllWalkSurfaces, 0);
        viewer->HitInfo->excluded.Add(wayfarer->SceneObject);
    };
    int bladeX = -1, bladeY = -1;
    // Tries four sides, as the blade may be covered or seen edge-on from some of them, and stops
    // at the first pixel that shows it.
    for (const float turn : {0.0f, 90.0f, 180.0f, 270.0f}) {
        // Looking level at the blade from three units away.
        const Quaternion facing = EulerDegreesToQuaternion(turn, 90.0f, 0.0f);
        // The camera looks along its own negative Z. Turning (0, 0, -3) by the facing gives three
        // units forwards, and subtracting that from the blade's position puts the eye three units
        // back from it.
        const Vector eye = held - Quaternion::Rotate(facing, Vector(0.0f, 0.0f, -3.0f));
        viewer->ViewCamera->SetOrientation(facing);
        viewer->ViewCamera->SetPosition(eye.x, eye.y, eye.z);
        // Every second pixel in both directions is tried, at most 160 x 120 picks for a side. The
        // camera counts rows from the bottom, so row j is passed as 240 - j.
        for (int j = 0; j < 240 && bladeX < 0; j += 2)
            for (int i = 0; i < 320 && bladeX < 0; i += 2) {
                throughTheBody();
                Vector hit;
                if (viewer->ViewCamera->Pick(i, 240 - j, &hit, viewer->HitInfo.get()) == 2 &&
                    viewer->HitInfo->hitObject.Get() == blade)
                    bladeX = i, bladeY = j;
            }
        if (bladeX >= 0) break;
    }
    ASSERT_GE(bladeX, 0) << "no pixel shows the blade";
    // The search loop left the record filled by its last pick, so it is set up once more for the
    // call under test.
    throughTheBody();
    // The ray hits the blade, yet the creature that carries it must be returned and selected. The
    // selection holds the owner alone.
    EXPECT_EQ(viewer->PickAndSelectObject(bladeX, bladeY, 0), wayfarer);
    EXPECT_EQ(viewer->SelectionList, std::vector<TKRBase*>{wayfarer});
    EXPECT_EQ(viewer->ClickedCreature, wayfarer->AsCreature());
    EXPECT_EQ(viewer->EditMode, 9);
    // The second pick looked past the creature's body.
    ASSERT_EQ(viewer->HitInfo->excluded.Count(), 1);
    EXPECT_EQ(viewer->HitInfo->excluded[0], wayfarer->SceneObject);
    // Selecting by a press goes straight on into mode 9 with an open move record; the release
    // below closes it even though nothing was moved.
    EXPECT_TRUE(viewer->MoveRecordOpen);
    ASSERT_TRUE(frame.items.miObjectProperties->Visible());
    EXPECT_EQ(plat::rtl::ToAnsi(frame.items.miObjectProperties->Caption()), "Creature Properties...");
    viewer->GLPanelMouseUp(viewer, mbLeft, 0, bladeX, bladeY);
    EXPECT_FALSE(viewer->MoveRecordOpen);
}

TEST_F(ViewerObjectsTest, HiddenKindsShiftAndSpawnPointsDecideWhatAClickSelects) {
    OpenClearing();
    TKRBase* chest = Git().PlaceableList[0].get();
    TKRBase* store = Git().StoreList[0].get();
    // Shift adds and takes away; the tree's selection goes.
    ClickOver(chest->Position.x, chest->Position.y);
    ASSERT_EQ(viewer->SelectionList, std::vector<TKRBase*>{chest});
    // Adding with Shift puts the new object behind those already selected, so the expected order
    // is chest, then store.
    ClickOver(store->Position.x, store->Position.y, ssShift);
    EXPECT_EQ(viewer->SelectionList, (std::vector<TKRBase*>{chest, store}));
    EXPECT_FALSE(frame.items.miObjectProperties->Visible());  // mixed kinds
    // With Shift, a click on an object already selected takes it out and leaves the others.
    ClickOver(chest->Position.x, chest->Position.y, ssShift);
    EXPECT_EQ(viewer->SelectionList, std::vector<TKRBase*>{store});

    // A hidden kind: Shift leaves the selection, a plain click empties it.
    viewer->VisibilityBits &= ~TfrmViewerArea::kShowPlaceables;
    ClickOver(chest->Position.x, chest->Position.y, ssShift);
    EXPECT_EQ(viewer->SelectionList, std::vector<TKRBase*>{store});
    ClickOver(chest->Position.x, chest->Position.y);
    EXPECT_TRUE(viewer->SelectionList.empty());
    viewer->VisibilityBits |= TfrmViewerArea::kShowPlaceables;

    // A spawn point: its encounter becomes the polygon being edited.
    auto* encounter = Git().EncounterList[0]->AsEncounter();
    // Spawn points can be clicked only while they are shown, so they are switched on before the
    // click.
    encounter->SetSpawnPointsVisible(true);
    ASSERT_FALSE(encounter->SpawnPoints.empty());
    TKRBase* point = encounter->SpawnPoints[0].get();
    ClickOver(point->Position.x, point->Position.y);
    EXPECT_EQ(viewer->SelectionList, std::vector<TKRBase*>{point});
    // The point itself is selected, but the polygon being edited is the encounter that owns it.
    EXPECT_EQ(viewer->CurrentPolygon, static_cast<TKRPolygon*>(encounter));
}

// Makes the same drag twice, ended by the release alone or by Escape followed by the release. Each
// time exactly one undo step may come of it.
TEST_F(ViewerObjectsTest, ADragEndsItsMoveRecordOnceWhetherReleasedOrEscaped) {
    OpenClearing();
    TKRBase* chest = Git().PlaceableList[0].get();
    for (const bool escaped : {false, true}) {
        SCOPED_TRACE(escaped);
        const Vector start = chest->Position;
        Over(start.x, start.y);
        const int32_t steps = UndoCount();
        driver.MouseMove(viewer->GLPanel, 0, kCentreX, kCentreY);
        driver.MouseDown(viewer->GLPanel, mbLeft, ssLeft, kCentreX, kCentreY);
        ASSERT_EQ(viewer->EditMode, 9);
        // Three moves of 10 pixels, so the chest follows in several parts that must still make up
        // a single step.
        for (int k = 1; k <= 3; ++k) driver.MouseMove(viewer->GLPanel, ssLeft, kCentreX + 10 * k, kCentreY);
        EXPECT_GT(chest->Position.x, start.x + 1.0f);
        if (escaped) {
            uint16_t escape = 27;
            // Escape ends the drag and records the step itself, while the left button is still
            // down.
            viewer->KeyDown(viewer, escape, 0);
            EXPECT_EQ(viewer->EditMode, 7);
            EXPECT_EQ(UndoCount(), steps + 1);
        }
        // In the Escape round this release comes after the record was closed, so it must not
        // record the move a second time.
        driver.MouseUp(viewer->GLPanel, mbLeft, 0, kCentreX + 30, kCentreY);
        EXPECT_EQ(viewer->EditMode, 7);
        EXPECT_EQ(UndoCount(), steps + 1);
        // Leaving object selection later records nothing more.
        viewer->SetEditMode(1);
        viewer->SetEditMode(7);
        EXPECT_EQ(UndoCount(), steps + 1);
        // Besides checking the step, the undo puts the chest back for the next round.
        viewer->UndoClick(viewer);
        EXPECT_TRUE(krtest::Near(chest->Position, start, 1e-3f));
    }
}

TEST_F(ViewerObjectsTest, ClicksCycleThroughOverlappingOutlinesAndANewOneComesFirst) {
    OpenClearing();
    TKRBase* generic = Tagged(Git().TriggerList, "KR_TRG_GENERIC");
    TKRBase* second = Tagged(Git().TriggerList, "KR_TRG_SECOND");
    ASSERT_NE(generic, nullptr);
    ASSERT_NE(second, nullptr);
    std::vector<TKRBase*> picked;
    // The point (9, 7.5) lies in both triggers' outlines. Nothing but the clicks changes between
    // rounds, so the order picked shows the cycling alone.
    for (int i = 0; i < 4; ++i) {
        ClickOver(9.0f, 7.5f);
        ASSERT_EQ(viewer->SelectionList.size(), 1u);
        picked.push_back(viewer->SelectionList[0]);
    }
    // Equal orders: the later one first, then each goes to the back in turn.
    EXPECT_EQ(picked, (std::vector<TKRBase*>{second, generic, second, generic}));
    // The fourth click picked the generic trigger, and the polygon being edited has to follow the
    // selection.
    EXPECT_EQ(viewer->CurrentPolygon, static_cast<TKRPolygon*>(dynamic_cast<TKRPolygon*>(generic)));
    EXPECT_EQ(plat::rtl::ToAnsi(frame.items.miObjectProperties->Caption()), "Trigger Properties...");

    // A new outline over the spot, closed by a double-click, is picked first.
    TKRTriggerTemplate blueprint;
    ASSERT_TRUE(blueprint.Load("kr_trg_generic", -1));
    viewer->SetObjectKind(TfrmViewerArea::kKindTrigger);
    viewer->SetEditMode(10);
    viewer->PlacementBlueprint = &blueprint;
    for (const auto& [x, y] : {std::pair{8.0f, 6.5f}, {10.0f, 6.5f}, {10.0f, 8.5f}}) ClickOver(x, y);
    // The double-click closes the outline drawn by the three clicks. The release that follows
    // belongs to it and clears the double-click guard before the next click.
    viewer->GLPanelDblClick(viewer->GLPanel);
    driver.MouseUp(viewer->GLPanel, mbLeft, 0, kCentreX, kCentreY);
    TKRBase* drawn = Git().TriggerList.back().get();
    ASSERT_NE(drawn, second);
    viewer->SetEditMode(7);
    ClickOver(9.0f, 7.5f);
    EXPECT_EQ(viewer->SelectionList, std::vector<TKRBase*>{drawn});
}

// One band on the ground: two opposite corners, the camera's yaw, and whether the creature and the
// trigger outline are expected in the selection.
struct BandCase {
    const char* name;
    Vector start, end;
    float yaw;
    bool creature, trigger;
};

TEST_F(ViewerObjectsTest, TheBandSelectsWhatLiesStrictlyInsideItsTurnedRectangle) {
    OpenClearing();
    TKRBase* wayfarer = Git().CreatureList[0].get();  // at (12, 14)
    TKRBase* generic = Tagged(Git().TriggerList, "KR_TRG_GENERIC");  // (5..11, 5..9)
    // A point on the edge does not count: the creature at x = 12 is left out by a band ending at
    // 12. An outline needs all its corners inside, so a band from x = 5.5 misses the one that
    // starts at 5.
    const std::vector<BandCase> cases = {
        {"around both", {4, 4, 0}, {13, 15, 0}, 0.0f, true, true},
        {"the corners swapped", {13, 15, 0}, {4, 4, 0}, 0.0f, true, true},
        {"the creature on the edge", {4, 4, 0}, {12, 15, 0}, 0.0f, false, true},
        {"one corner of the outline outside", {5.5f, 4, 0}, {13, 15, 0}, 0.0f, true, false},
        {"Z plays no part", {4, 4, -50}, {13, 15, 80}, 0.0f, true, true},
        // Turned a quarter: the band's X runs along the world's Y.
        {"turned by the camera", {13, 4, 0}, {4, 15, 0}, 90.0f, true, true},
        {"turned, the creature left out", {13, 4, 0}, {4, 13, 0}, 90.0f, false, true},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        viewer->SelectionList.clear();
        viewer->CurrentPolygon = nullptr;
        viewer->CameraYaw = c.yaw;
        // The band is described by the fields a drag would have filled: the start in BandStart and
        // PolygonReference, the current corner in GroundPoint. The finishing step is then called
        // without any mouse events.
        viewer->BandStart = viewer->PolygonReference = c.start;
        viewer->GroundPoint = c.end;
        viewer->FinishObjectRubberBand();
        const auto has = [&](TKRBase* o) {
            return std::find(viewer->SelectionList.begin(), viewer->SelectionList.end(), o) !=
                   viewer->SelectionList.end();
        };
        EXPECT_EQ(has(wayfarer), c.creature);
        EXPECT_EQ(has(generic), c.trigger);
    }

    // With the encounter being edited its spawn points come first, without it.
    auto* encounter = Git().EncounterList[0]->AsEncounter();
    // An encounter that is selected and being edited puts the band to work on its spawn points
    // first.
    viewer->SelectionList = {encounter};
    viewer->CurrentPolygon = encounter;
    viewer->CameraYaw = 0.0f;
    viewer->BandStart = viewer->PolygonReference = Vector(41, 40, 0);
    viewer->GroundPoint = Vector(47, 45, 0);
    viewer->BandSelectEncounters();
    // The equal count together with the search for each point shows that the selection holds the
    // spawn points and nothing else, the encounter included.
    ASSERT_EQ(viewer->SelectionList.size(), encounter->SpawnPoints.size());
    for (const auto& point : encounter->SpawnPoints)
        EXPECT_NE(std::find(viewer->SelectionList.begin(), viewer->SelectionList.end(), point.get()),
                  viewer->SelectionList.end());
    // A band of no spawn point selects encounters, and lets go of the one not selected.
    viewer->SelectionList.clear();
    // The band shrinks to half a unit each way, which holds neither a spawn point nor a whole
    // encounter.
    viewer->GroundPoint = Vector(41.5f, 40.5f, 0);
    viewer->BandSelectEncounters();
    EXPECT_TRUE(viewer->SelectionList.empty());
    EXPECT_EQ(viewer->CurrentPolygon, nullptr);
}

// One turn of the selection. The steps divide a half turn, so 16 means 11.25 degrees and 4 means
// 45. Direction 1 raises the heading and 0 lowers it.
struct TurnCase {
    float from;
    int32_t steps, direction;
    float to;
};

TEST_F(ViewerObjectsTest, RotatingSnapsTheHeadingKeepsTheLyingPoseAndLeavesDoors) {
    frame.entryArea = CExoString("kr_clearing");
    frame.entryPosition = Vector(20.0f, 20.0f, 0.0f);
    OpenClearing();
    TKRBase* chest = Git().PlaceableList[0].get();
    // The heading is first rounded to the nearest step and then moved by one. From 10 with steps
    // of 11.25 it goes to 11.25 and on to 22.5; from 100 with steps of 45 it goes to 90 and on to
    // 135.
    const std::vector<TurnCase> cases = {
        {10.0f, 16, 1, 22.5f}, {22.5f, 16, 1, 33.75f}, {0.0f, 128, 0, -1.40625f}, {100.0f, 4, 1, 135.0f},
        {-170.0f, 16, 0, -180.0f},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.from);
        const Quaternion q = Heading(c.from);
        chest->SetOrientation(q.w, q.x, q.y, q.z);
        viewer->SelectionList = {chest};
        viewer->RotateSelection(c.steps, c.direction);
        const float heading = QuaternionYawDegrees(chest->Orientation);
        // Wraps the difference into -180 to 180, so that 180 and -180 count as the same heading:
        // 180 + 180 + 540 is 900, which leaves 180 after the division by 360, and 0 after the
        // subtraction. Adding 540 keeps the dividend positive.
        EXPECT_NEAR(std::fmod(heading - c.to + 540.0f, 360.0f) - 180.0f, 0.0f, 1e-3f);
    }
    chest->SetOrientation(1.0f, 0.0f, 0.0f, 0.0f);

    // The camera strip's held buttons turn by a 128th of a half turn a frame.
    for (const auto& [held, to] : {std::pair{12, 1.40625f}, {11, 0.0f}}) {
        // Button 12 turns up by 180 / 128 = 1.40625 degrees, and button 11 then turns back by the
        // same amount to 0.
        viewer->HeldCameraButton = held;
        viewer->PerformHeldCameraAction();
        EXPECT_NEAR(QuaternionYawDegrees(chest->Orientation), to, 1e-3f);
    }
    viewer->HeldCameraButton = 0;

    // A facing that is not a number turns from heading 0.
    chest->SetOrientation(std::nanf(""), 0.0f, 0.0f, std::nanf(""));
    viewer->SelectionList = {chest};
    viewer->RotateSelection(16, 1);
    EXPECT_NEAR(QuaternionYawDegrees(chest->Orientation), 0.0f, 1e-3f);

    // A crossbow is placed lying on its side (its base item turns it about Y) and stays lying
    // while it turns.
    TKRItemTemplate crossbow;
    ASSERT_TRUE(crossbow.Load("kr_crossbow001", -1));
    ASSERT_EQ(crossbow.BaseItem, 6);
    viewer->SetObjectKind(TfrmViewerArea::kKindItem);
    viewer->SetEditMode(10);
    viewer->PlacementBlueprint = &crossbow;
    ClickOver(35.0f, 36.0f);
    auto* item = Git().ItemList.back()->AsItem();
    ASSERT_EQ(item->BaseItem, 6);
    EXPECT_NEAR(std::fabs(Quaternion::Dot(item->Orientation, GroundRotation(6))), 1.0f, 1e-4f);
    // The lying pose comes first and the heading is applied on top of it, so the item is turned by
    // 10 degrees about the vertical and still lies on its side.
    const Quaternion lying = Quaternion::Multiply(Heading(10.0f), GroundRotation(6));
    item->SetOrientation(lying.w, lying.x, lying.y, lying.z);
    // A door never turns.
    TKRBase* door = Git().DoorList[0].get();
    const Quaternion doorBefore = door->Orientation;
    // The door is selected together with the item. It must stay exactly as it was without keeping
    // the item from turning.
    viewer->SelectionList = {item, door};
    viewer->RotateSelection(16, 1);
    // The heading goes from 10 to 22.5, as in the first table row, and the ground rotation is
    // unchanged. If the turn rebuilt the orientation from the heading alone, the crossbow would
    // stand up.
    const Quaternion expected = Quaternion::Multiply(Heading(22.5f), GroundRotation(6));
    EXPECT_NEAR(std::fabs(Quaternion::Dot(item->Orientation, expected)), 1.0f, 1e-4f);
    EXPECT_EQ(door->Orientation, doorBefore);
    EXPECT_TRUE(viewer->IsModified());

    // The start marker sets the module's entry facing at once.
    TKRStartPositionInstance* marker = frame.marker;
    ASSERT_NE(marker, nullptr);
    viewer->SelectionList = {marker};
    frame.calls.clear();
    viewer->RotateSelection(16, 1);
    // From heading 0 one step of a sixteenth gives 11.25. The entry facing is read from the frame,
    // so it has been passed on without waiting for a mouse release.
    EXPECT_NEAR(QuaternionYawDegrees(frame.entryOrientation), 11.25f, 1e-3f);
    EXPECT_EQ(frame.calls.back(), "SetStartLocation");
}

TEST_F(ViewerObjectsTest, OutlinesMoveBySteps_StayInsideTheAreaAndNotANumberIsClamped) {
    OpenClearing();
    auto* generic = dynamic_cast<TKRPolygon*>(Tagged(Git().TriggerList, "KR_TRG_GENERIC"));
    const Vector start = generic->Position;
    viewer->SelectionList = {generic};
    viewer->PolygonReference = Vector(8.0f, 7.0f, 0.0f);
    // A shift of half a unit is too small to be carried out. The reference also stays at 8, so the
    // next call to 9 counts as a full unit and moves the outline by 1.
    viewer->MovePolygons(8.5f, 7.0f, 0.0f);
    EXPECT_EQ(generic->Position, start);
    viewer->MovePolygons(9.0f, 7.0f, 0.0f);
    EXPECT_FLOAT_EQ(generic->Position.x, start.x + 1.0f);
    EXPECT_FLOAT_EQ(viewer->PolygonReference.x, 9.0f);

    // With a creature selected too, the creature's box keeps both inside the area.
    TKRBase* wayfarer = Git().CreatureList[0].get();
    const float maxY = static_cast<float>(viewer->Area->GetMaxY());
    // The free distance between the north side of the creature's box and the area's edge. It has
    // to be more than one unit, or the moves below could be held back for being too small.
    const float room = maxY - (wayfarer->Position.y + wayfarer->BoundsMax.y);
    ASSERT_GT(room, 1.0f);
    viewer->SelectionList = {wayfarer, generic};
    viewer->PolygonReference = Vector(9.0f, 7.0f, 0.0f);
    const Vector before = generic->Position;
    // Goes half a unit further than the creature has room for. The selection moves as a whole or
    // not at all, so the outline stays too, though it would have had space.
    viewer->MovePolygons(9.0f, 7.0f + room + 0.5f, 0.0f);
    EXPECT_EQ(generic->Position, before);
    viewer->SelectionList = {generic};
    viewer->PolygonReference = Vector(9.0f, 7.0f, 0.0f);
    // The same move with the outline alone goes through in full, which shows that it was the
    // creature that stopped it before.
    viewer->MovePolygons(9.0f, 7.0f + room + 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(generic->Position.y, before.y + room + 0.5f);

    // A waypoint a hostile file put nowhere lands inside the area when it is moved.
    TKRBase* waypoint = Git().WaypointList[0].get();
    waypoint->SetPosition(std::nanf(""), 1e30f, std::nanf(""));
    viewer->SelectionList = {waypoint};
    // The mode is written straight into the field, without SetEditMode, so only the move step
    // itself is exercised. It is put back the same way below.
    viewer->EditMode = 9;
    // Reference and ground point are equal, so the step has no distance of its own and the change
    // comes from the clamping: x and z go from not a number to 0, and y goes from 1e30 to the
    // area's upper edge.
    viewer->MoveReference = viewer->GroundPoint = Vector(5.0f, 5.0f, 0.0f);
    viewer->MoveSelectionStep(100, 100, false, 5.0f, 5.0f, 0.0f);
    EXPECT_TRUE(krtest::Near(waypoint->Position, Vector(0.0f, maxY, 0.0f), 0.5f));
    viewer->EditMode = 7;
}

// One kind to place. The list is a pointer to a member, applied to the open area's instance file
// in the loop, and meshParts tells whether the placing is expected to switch the hit check to mesh
// parts.
struct PlaceCase {
    const char* name;
    int32_t kind;
    std::function<std::unique_ptr<TKRTemplate>()> blueprint;
    TInstanceList TGITFile::*list;
    bool meshParts;
};

// Builds a function that loads a fresh blueprint of type T when called, so nothing is loaded while
// the table is set up. The lambda keeps only the pointer to the name, which must outlive it; the
// string literals passed here do.
template <class T>
std::function<std::unique_ptr<TKRTemplate>()> Load(const char* resRef) {
    return [resRef] {
        auto blueprint = std::make_unique<T>();
        EXPECT_TRUE(blueprint->Load(resRef, -1)) << resRef;
        return std::unique_ptr<TKRTemplate>(std::move(blueprint));
    };
}

TEST_F(ViewerObjectsTest, EveryKindPlacesOneInstanceAsOneUndoStepWithItsHitChecks) {
    OpenClearing();
    const std::vector<PlaceCase> cases = {
        {"creature", TfrmViewerArea::kKindCreature, Load<TKRCreatureTemplate>("kr_wayfarer"), &TGITFile::CreatureList,
         false},
        {"placeable", TfrmViewerArea::kKindPlaceable, Load<TKRPlaceableTemplate>("kr_chest001"),
         &TGITFile::PlaceableList, true},
        {"item", TfrmViewerArea::kKindItem, Load<TKRItemTemplate>("kr_blade001"), &TGITFile::ItemList, true},
        {"store", TfrmViewerArea::kKindStore, Load<TKRStoreTemplate>("kr_store001"), &TGITFile::StoreList, false},
        {"sound", TfrmViewerArea::kKindSound, Load<TKRSoundTemplate>("kr_snd_birds"), &TGITFile::SoundList, true},
        {"waypoint", TfrmViewerArea::kKindWaypoint, Load<TKRWaypointTemplate>("kr_wp_note"), &TGITFile::WaypointList,
         true},
    };
    VeyConsoleSetHistorySwitch(1);
    // Each placement goes two units further along x, so that the twelve objects, from x = 25 to
    // 47, do not land on one another.
    float x = 25.0f;
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop owns the blueprint and the viewer gets only a raw pointer to it, which is used
        // for both rounds of the kind.
        std::unique_ptr<TKRTemplate> blueprint = c.blueprint();
        for (const bool shift : {false, true}) {
            viewer->SetObjectKind(c.kind);
            viewer->SetEditMode(10);
            viewer->PlacementBlueprint = blueprint.get();
            // Shift is given twice: as the viewer's own flag and in the shift state of the mouse
            // events.
            viewer->ShiftHeld = shift;
            TInstanceList& list = Git().*c.list;
            const size_t count = list.size();
            const int32_t steps = UndoCount();
            VeyConsoleClearHistory();
            ClickOver(x, 20.0f, shift ? ssShift : 0);
            x += 2.0f;
            ASSERT_EQ(list.size(), count + 1);
            EXPECT_EQ(UndoCount(), steps + 1);
            EXPECT_EQ(viewer->SelectionList, std::vector<TKRBase*>{list.back().get()});
            // x has already been moved on for the next object, so the place of this click is x -
            // 2.
            EXPECT_NEAR(list.back()->Position.x, x - 2.0f, 0.3f);
            // The first pair of lines turns mesh parts on and bsp parts off for the search, and
            // the second pair puts both back.
            const std::vector<std::string> meshes = {"hitcheck_static_trimesh_parts 1", "hitcheck_static_bsp_parts 0",
                                                     "hitcheck_static_trimesh_parts 0", "hitcheck_static_bsp_parts 1"};
            const std::vector<std::string> lines = ConsoleLines();
            // Only the first four lines are compared, since more may follow. The minimum keeps the
            // range valid when fewer were sent, and the comparison then fails instead of reading
            // past the end.
            if (c.meshParts)
                EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + std::min<size_t>(4, lines.size())),
                          meshes);
            else
                EXPECT_TRUE(lines.empty() || lines[0] != meshes[0]);
            // Shift keeps placing; without it the release ends in object selection.
            EXPECT_EQ(viewer->EditMode, shift ? 10 : 7);
        }
        viewer->ShiftHeld = false;
        // The blueprint is destroyed at the end of this round, so the viewer must not go on
        // pointing to it.
        viewer->PlacementBlueprint = nullptr;
    }
    VeyConsoleSetHistorySwitch(0);
}

TEST_F(ViewerObjectsTest, APlaceableLandsOnAnotherPlaceableButNeverOnACreature) {
    OpenClearing();
    TKRPlaceableTemplate chest;
    ASSERT_TRUE(chest.Load("kr_chest001", -1));
    TKRBase* standing = Git().PlaceableList[0].get();
    TKRBase* wayfarer = Git().CreatureList[0].get();
    // Places one chest by a click above the given point and returns the newest entry of the list.
    // The pointers taken earlier stay good while the list grows, because the list holds pointers
    // to the objects.
    const auto place = [&](const Vector& at) {
        viewer->SetObjectKind(TfrmViewerArea::kKindPlaceable);
        viewer->SetEditMode(10);
        viewer->PlacementBlueprint = &chest;
        ClickOver(at.x, at.y);
        return Git().PlaceableList.back().get();
    };
    // On top of the standing chest, whose lid is 0.7 above the ground.
    EXPECT_NEAR(place(standing->Position)->Position.z, standing->Position.z + standing->BoundsMax.z, 0.05f);
    // Through the creature to the ground under it.
    EXPECT_NEAR(place(wayfarer->Position)->Position.z, 0.0f, 0.05f);
}

TEST_F(ViewerObjectsTest, DoorsGoToFreeHooksItemsOfCreaturesAndWaterAreRefused) {
    OpenClearing();
    // A tile with a door hook, and the hook in the world.
    Vector hookPoint, tileCentre;
    bool found = false;
    // Looks for the first hook that no door of the area occupies yet. The point of the hook and
    // the centre of its tile are kept apart, since the click goes to the centre and the door must
    // go to the hook.
    for (int32_t row = 0; row < viewer->Area->Height && !found; ++row)
        for (int32_t column = 0; column < viewer->Area->Width && !found; ++column) {
            const TAreaTile* tile = viewer->Area->GetTile(row, column);
            if (tile == nullptr || tile->m_pTileSetTile == nullptr || tile->m_pTileSetTile->m_lDoors.empty())
                continue;
            const Vector centre(column * 10.0f + 5.0f, row * 10.0f + 5.0f, 0.0f);
            const TTileDoorHook hook = viewer->TileDoorHookAt(centre);
            if (hook.Door == nullptr) continue;
            // A hook counts as taken when a door stands within 0.1 of it, measured on the ground
            // without regard to height.
            bool taken = false;
            for (const auto& door : Git().DoorList)
                taken = taken || std::hypot(door->Position.x - hook.Position.x, door->Position.y - hook.Position.y) < 0.1f;
            if (taken) continue;
            hookPoint = hook.Position;
            tileCentre = centre;
            found = true;
        }
    ASSERT_TRUE(found);
    TKRDoorTemplate door;
    ASSERT_TRUE(door.Load("kr_door_tsample", -1));
    viewer->SetObjectKind(TfrmViewerArea::kKindDoor);
    // The same click is made twice. The first round fills the hook; the second finds it occupied
    // and must add no door.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        viewer->SetEditMode(10);
        viewer->PlacementBlueprint = &door;
        const size_t count = Git().DoorList.size();
        // On the tile, away from the hook: the door goes onto the hook, once.
        ClickOver(tileCentre.x, tileCentre.y);
        ASSERT_EQ(Git().DoorList.size(), round == 0 ? count + 1 : count);
        if (round == 0) {
            EXPECT_TRUE(krtest::Near(Git().DoorList.back()->Position, hookPoint, 1e-3f));
        }
    }

    // Creature claws and hides are no items to put on the ground.
    TKRItemTemplate claw;
    ASSERT_TRUE(claw.Load("kr_claw001", -1));
    viewer->SetObjectKind(TfrmViewerArea::kKindItem);
    viewer->SetEditMode(10);
    viewer->PlacementBlueprint = &claw;
    const size_t items = Git().ItemList.size();
    {
        // The script answers the error box with OK and lives only in this block, so it covers just
        // the click on the refused item.
        ModalScript script;
        script.Box(Match::Contains(u"cannot be placed"), Match::Exact(u"Error"), plat::ui::IDOK);
        ClickOver(25.0f, 25.0f);
    }
    EXPECT_EQ(Git().ItemList.size(), items);
    // The refusal also ends the placing: the mode returns to object selection and the blueprint is
    // let go.
    EXPECT_EQ(viewer->EditMode, 7);
    EXPECT_EQ(viewer->PlacementBlueprint, nullptr);

    // The start location: on the floor it moves and the area is not marked; off walkable
    // ground nothing happens.
    viewer->SetObjectKind(TfrmViewerArea::kKindStartLocation);
    // Cleared just before the click, so that the later check shows placing the start location does
    // not mark the area as changed.
    viewer->SetModified(false);
    viewer->SetEditMode(10);
    ClickOver(33.0f, 27.0f);
    ASSERT_NE(frame.marker, nullptr);
    EXPECT_TRUE(krtest::Near(frame.entryPosition, Vector(33.0f, 27.0f, 0.0f), 0.3f));
    EXPECT_EQ(std::string(frame.entryArea.Text()), "kr_clearing");
    EXPECT_EQ(viewer->SelectionList, std::vector<TKRBase*>{frame.marker});
    EXPECT_FALSE(viewer->IsModified());
    // The pond's water half (the lower right of the tile at row 2, column 2) is no floor.
    ASSERT_STREQ(viewer->Area->GetTile(2, 2)->m_sModel, "tsm_pond0");
    viewer->SetEditMode(10);
    // Tile row 2, column 2 covers 20 to 30 both ways, so (28, 22) is in its lower right half. The
    // entry position must keep the value from the click before.
    ClickOver(28.0f, 22.0f);
    EXPECT_TRUE(krtest::Near(frame.entryPosition, Vector(33.0f, 27.0f, 0.0f), 0.3f));
    // Its other half is.
    viewer->SetEditMode(10);
    // The point (22, 28) is in the upper left half of the same tile, so the refusal above depends
    // on the surface under the point and not on the tile.
    ClickOver(22.0f, 28.0f);
    EXPECT_TRUE(krtest::Near(frame.entryPosition, Vector(22.0f, 28.0f, 0.0f), 0.3f));
}

// A trigger is drawn whatever came before: after a double-click that opened an object's
// dialog, which took the double-click's release, the first point is not lost and the placing
// mode stays. A click that places nothing says why.
TEST_F(ViewerObjectsTest, TriggerPlacingWorksAfterADialogsDoubleClickAndSaysWhyWhenItCannot) {
    OpenClearing();
    TKRTriggerTemplate blueprint;
    ASSERT_TRUE(blueprint.Load("kr_trg_generic", -1));
    // The double-click's own press and release, then the double-click; its release never comes.
    ClickOver(12.0f, 14.0f);
    viewer->SelectionList = {Git().PlaceableList[0].get()};
    viewer->GLPanelDblClick(viewer->GLPanel);
    const size_t triggers = Git().TriggerList.size();
    viewer->SetObjectKind(TfrmViewerArea::kKindTrigger);
    viewer->SetEditMode(10);
    viewer->PlacementBlueprint = &blueprint;
    // After each of the three clicks the mode must still be 10. A first click swallowed by the
    // leftover guard would also show in the corner count below, which would be 2.
    for (const auto& [x, y] : {std::pair{30.0f, 50.0f}, {36.0f, 50.0f}, {36.0f, 55.0f}}) {
        ClickOver(x, y);
        EXPECT_EQ(viewer->EditMode, 10);
    }
    viewer->GLPanelDblClick(viewer->GLPanel);
    driver.MouseUp(viewer->GLPanel, mbLeft, 0, kCentreX, kCentreY);
    ASSERT_EQ(Git().TriggerList.size(), triggers + 1);
    EXPECT_EQ(dynamic_cast<TKRPolygon*>(Git().TriggerList.back().get())->Vertices.count, 3);

    // One way for a click to place nothing: whether a blueprint is set, how high the camera
    // stands, and the number of the text that gives the reason.
    struct Case {
        const char* name;
        bool armed;
        float height;  // of the camera; looking up from below the ground it meets none
        uint32_t why;
    };
    const Case cases[] = {
        {"no ground under the pointer", true, -30.0f, TfrmViewerArea::kNoGroundStrRef},
        {"no blueprint chosen", false, 30.0f, TfrmViewerArea::kNoBlueprintStrRef},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer->SetObjectKind(TfrmViewerArea::kKindTrigger);
        viewer->SetEditMode(10);
        viewer->PlacementBlueprint = c.armed ? &blueprint : nullptr;
        const size_t before = Git().TriggerList.size();
        const size_t posted = Posted().size();
        // The camera keeps pointing down, so from a height of -30 its ray leads away from the
        // ground plane and never meets it.
        Over(30.0f, 50.0f, c.height);
        Click(kCentreX, kCentreY);
        EXPECT_EQ(Git().TriggerList.size(), before);
        EXPECT_EQ(viewer->PolygonBeingDrawn, 0);
        // Exactly one message for each refused click, so the reason is neither left out nor
        // repeated.
        ASSERT_EQ(Posted().size(), posted + 1);
        const CExoString why = GetTlkString(c.why);
        // The text may be a null pointer, which must not be passed to find; the question mark
        // stands in for it.
        EXPECT_NE(Posted().back().find(why.Text() ? why.Text() : "?"), std::string::npos) << Posted().back();
    }
}

TEST_F(ViewerObjectsTest, OutlinesAreDrawnPointByPointClosedValidatedAndRedrawn) {
    OpenClearing();
    TKRTriggerTemplate blueprint;
    ASSERT_TRUE(blueprint.Load("kr_trg_generic", -1));
    // Draws one outline from start to end: a click for each corner, then the double-click that
    // closes it and the release that goes with it. The double-click adds no corner, so three
    // points give three vertices.
    const auto draw = [&](const std::vector<std::pair<float, float>>& points) {
        viewer->SetObjectKind(TfrmViewerArea::kKindTrigger);
        viewer->SetEditMode(10);
        for (const auto& [x, y] : points) ClickOver(x, y);
        viewer->GLPanelDblClick(viewer->GLPanel);
        driver.MouseUp(viewer->GLPanel, mbLeft, 0, kCentreX, kCentreY);
    };
    const size_t triggers = Git().TriggerList.size();
    const int32_t steps = UndoCount();
    viewer->PlacementBlueprint = &blueprint;
    draw({{30.0f, 50.0f}, {36.0f, 50.0f}, {36.0f, 55.0f}});
    ASSERT_EQ(Git().TriggerList.size(), triggers + 1);
    // Three clicks and the closing together are one undo step, not one for each corner.
    EXPECT_EQ(UndoCount(), steps + 1);
    auto* drawn = dynamic_cast<TKRPolygon*>(Git().TriggerList.back().get());
    EXPECT_TRUE(krtest::Near(drawn->Position, Vector(30.0f, 50.0f, 0.0f), 0.3f));
    ASSERT_EQ(drawn->Vertices.count, 3);
    // Vertices are stored relative to the outline's position, which is its first corner. So the
    // first is (0, 0) and the third about (6, 5), each lifted 0.025 above the ground.
    EXPECT_TRUE(krtest::Near(*drawn->Vertices[0], Vector(0.0f, 0.0f, 0.025f), 0.05f));
    EXPECT_TRUE(krtest::Near(*drawn->Vertices[2], Vector(36.0f - drawn->Position.x, 55.0f - drawn->Position.y, 0.025f),
                             0.05f));
    EXPECT_EQ(viewer->PolygonBeingDrawn, 0);
    EXPECT_EQ(viewer->EditMode, 7);
    EXPECT_EQ(viewer->PlacementBlueprint, nullptr);
    // A new outline takes the last place in the order, equal to its index in the list.
    EXPECT_EQ(drawn->Order, static_cast<int32_t>(Git().TriggerList.size()) - 1);

    // Two corners cannot be closed: the outline goes again as an undo step of its own.
    viewer->PlacementBlueprint = &blueprint;
    {
        ModalScript script;
        script.Box(Match::Contains(u"cannot be closed"), Match::Exact(u"Error"), plat::ui::IDOK);
        draw({{20.0f, 50.0f}, {24.0f, 50.0f}});
    }
    EXPECT_EQ(Git().TriggerList.size(), triggers + 1);
    // One step from the first outline, one for the short outline's creation and one for its
    // removal.
    EXPECT_EQ(UndoCount(), steps + 3);

    // Redrawing: the new outline takes the old one's data and the old one goes.
    const CExoString tag = drawn->AsTrigger()->Tag;
    // The old outline is taken out when the new one is closed, so its tag was copied beforehand.
    // Later lines use the old pointer only to compare addresses.
    viewer->RedrawnPolygon = drawn;
    draw({{40.0f, 50.0f}, {46.0f, 50.0f}, {46.0f, 56.0f}, {40.0f, 56.0f}});
    // One outline came and one went, so the count does not change.
    ASSERT_EQ(Git().TriggerList.size(), triggers + 1);
    auto* redrawn = dynamic_cast<TKRPolygon*>(Git().TriggerList.back().get());
    ASSERT_NE(redrawn, drawn);
    EXPECT_EQ(redrawn->AsTrigger()->Tag, tag);
    EXPECT_EQ(redrawn->Vertices.count, 4);
    EXPECT_EQ(viewer->SelectionList, std::vector<TKRBase*>{redrawn});
    // Adding the new outline and removing the old one form a single step, so one undo swaps them
    // back and the list never holds both or neither.
    EXPECT_EQ(UndoCount(), steps + 4);
    viewer->UndoClick(viewer);
    EXPECT_EQ(Git().TriggerList.size(), triggers + 1);
    EXPECT_NE(Git().TriggerList.back().get(), redrawn);
}

}  // namespace
