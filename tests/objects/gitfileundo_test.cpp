// Undoable edits of the area instance file, as scenarios over the undo manager, the area's tile
// history (which ages the kept objects through the test viewer) and the recording tree: the very
// objects come back in their places (a redone add at the end), kept objects die when no action can reach them,
// spawn point replays show their encounter, and nothing destroyed stays reachable.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "module/area.h"
#include "module/undomanager.h"
#include "module/useraction.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/gitfile.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/soundinstance.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"
#include "objects/waypointtemplate.h"
#include "services/tlkstrings.h"
#include "support/objectmodelfixture.h"
#include "support/objects/recordinginstancetree.h"
#include "support/objects/testareaviewer.h"

namespace {

constexpr int32_t kDepth = 5;

class GitUndoTest : public krtest::ObjectModelTest {
protected:
    void SetUp() override {
        ObjectModelTest::SetUp();
        if (HasFatalFailure()) return;
        undo = std::make_unique<TCommand<TArea>>(nullptr, kDepth);
        g_pUndoManager = undo.get();
        area = std::make_unique<TArea>(nullptr, 2, 2, nullptr);
        undo->Reset(area.get(), kDepth);
        file = std::make_unique<TGITFile>(&viewer, nullptr);
        file->AreaResRef = CResRef("area001");
        viewer.Attach(file.get(), area.get());
        tree.viewer = &viewer;
        viewer.calls.clear();
    }
    void TearDown() override {
        // The recorded steps name the file's objects: the history goes first.
        if (undo) undo->Clear();
        file.reset();
        viewer.Attach(nullptr, nullptr);
        area.reset();
        g_pUndoManager = nullptr;
        undo.reset();
        ObjectModelTest::TearDown();
    }

    void Undo() { area->UndoWithHistory(); }
    void Redo() { area->RedoWithHistory(); }
    // A new edit of some other kind, recorded by the file.
    void RecordOther() { file->RecordAction(new TUserAction); }

    TKRWaypointInstance* NewWaypoint(const char* tag) {
        auto* waypoint = new TKRWaypointInstance(nullptr, nullptr, 1, 0, 0, 0, 0, 0, 0);
        waypoint->Tag = CExoString(tag);
        return waypoint;
    }
    TKRWaypointInstance* PasteWaypoint(const char* tag, bool newAction = true) {
        TKRWaypointInstance* waypoint = NewWaypoint(tag);
        file->AddWaypointInstanceUndoable(waypoint, newAction);
        return waypoint;
    }
    static bool Holds(const TInstanceList& list, const TKRBase* object) {
        for (const auto& held : list)
            if (held.get() == object) return true;
        return false;
    }
    // The tags of a list, in order.
    static std::string Tags(const TInstanceList& list) {
        std::string text;
        for (const auto& object : list) {
            const CExoString* tag = nullptr;
            if (TKRWaypointInstance* waypoint = object->AsWaypoint()) tag = &waypoint->Tag;
            if (TKRDoorInstance* door = object->AsDoor()) tag = &door->Tag;
            if (TKRTriggerInstance* trigger = object->AsTrigger()) tag = &trigger->Tag;
            if (TKRCreatureInstance* creature = object->AsCreature()) tag = &creature->Tag;
            text += (text.empty() ? "" : " ") + std::string(tag != nullptr && tag->Text() ? tag->Text() : "?");
        }
        return text;
    }
    int32_t NewestStepCount() const {
        TUserAction* newest = undo->GetNewestUndo();
        return newest != nullptr ? newest->GetStepCount() : -1;
    }

    std::unique_ptr<TCommand<TArea>> undo;
    std::unique_ptr<TArea> area;
    krtest::TestAreaViewer viewer;
    krtest::RecordingInstanceTree tree;
    std::unique_ptr<TGITFile> file;
};

TEST_F(GitUndoTest, RecordingPurgesPendingObjectsAgesThroughTheAreaPushesAndStoresTheCount) {
    TKRWaypointInstance* placed = PasteWaypoint("WP_A");
    Undo();  // kept for redo
    ASSERT_TRUE(Holds(file->KeptForRedo, placed));
    viewer.calls.clear();
    RecordOther();
    EXPECT_TRUE(file->KeptForRedo.empty());
    const std::vector<std::string> expected = {"TrimHistory", "UpdateUndoRedo 1 0", "SetUndoPosition 1"};
    EXPECT_EQ(viewer.calls, expected);
    EXPECT_EQ(viewer.undoPosition, 1);
}

TEST_F(GitUndoTest, PlaceUndoRedoBringsTheSameObjectBackAtTheEndOfItsList) {
    TKRWaypointTemplate blueprint;
    blueprint.Tag = CExoString("WP_A");
    PasteWaypoint("WP_X");
    TKRWaypointInstance* placed = file->AddWaypointInstance(&blueprint, Vector{1, 2, 3}, Quaternion{1, 0, 0, 0});
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(Tags(file->WaypointList), "WP_X WP_A");
    EXPECT_EQ(undo->GetUndoCount(), 2);
    EXPECT_FLOAT_EQ(placed->Position.y, 2.0f);

    Undo();
    EXPECT_EQ(Tags(file->WaypointList), "WP_X");
    EXPECT_TRUE(Holds(file->KeptForRedo, placed));
    // Joins the newest action on the undo stack; the redo stack stays.
    PasteWaypoint("WP_Y", false);
    EXPECT_EQ(undo->GetRedoCount(), 1);

    Redo();
    EXPECT_EQ(Tags(file->WaypointList), "WP_X WP_Y WP_A");
    EXPECT_EQ(file->WaypointList.back().get(), placed);
    EXPECT_TRUE(file->KeptForRedo.empty());
    EXPECT_EQ(tree.Calls(),
              "Add area001 6 WP_X WP_X 0; Add area001 6 WP_A WP_A 1; Remove 6 1; Add area001 6 WP_Y WP_Y 1; "
              "Add area001 6 WP_A WP_A 2");
    ASSERT_EQ(tree.LeavesOf(6).size(), 3u);
    EXPECT_EQ(tree.LeavesOf(6).back().index, 2);
}

// The undo of a deletion gives back the lists as they were, so the area saves as before it: the
// objects from the middle and the front of their lists back in their places, in one action or two.
TEST_F(GitUndoTest, UndoingADeletionPutsEachObjectBackInItsPlace) {
    for (const char* tag : {"WP_A", "WP_B", "WP_C", "WP_D"}) PasteWaypoint(tag);
    const auto nth = [&](size_t i) -> TKRBase* { return file->WaypointList[i].get(); };
    const std::vector<TKRBase*> together = {nth(2), nth(0)};
    file->DeleteInstancesWithUndo(&together, 1);
    EXPECT_EQ(Tags(file->WaypointList), "WP_B WP_D");
    const std::vector<TKRBase*> alone = {nth(1)};
    file->DeleteInstancesWithUndo(&alone, 1);
    EXPECT_EQ(Tags(file->WaypointList), "WP_B");
    tree.calls.clear();
    Undo();
    EXPECT_EQ(Tags(file->WaypointList), "WP_B WP_D");
    Undo();
    EXPECT_EQ(Tags(file->WaypointList), "WP_A WP_B WP_C WP_D");
    EXPECT_EQ(tree.Calls(), "Add area001 6 WP_D WP_D 1; Add area001 6 WP_A WP_A 0; Add area001 6 WP_C WP_C 2");
    Redo();
    EXPECT_EQ(Tags(file->WaypointList), "WP_B WP_D");
    Undo();
    EXPECT_EQ(Tags(file->WaypointList), "WP_A WP_B WP_C WP_D");
}

TEST_F(GitUndoTest, PlacingAfterAnUndoDestroysTheObjectKeptForRedo) {
    TKRWaypointInstance* first = PasteWaypoint("WP_A");
    viewer.selection = {first};
    file->BeginMove(&viewer.selection);
    Undo();
    EXPECT_TRUE(viewer.selection.empty());  // hidden objects leave the selection
    viewer.selection = {first};             // as a viewer that kept it would
    PasteWaypoint("WP_B");
    EXPECT_FALSE(file->HoldsAnywhere(first));
    EXPECT_TRUE(file->KeptForRedo.empty());
    EXPECT_EQ(undo->GetRedoCount(), 0);
    EXPECT_TRUE(viewer.selection.empty());
    ASSERT_TRUE(file->MoveObjects);
    EXPECT_TRUE(file->MoveObjects->empty());
    EXPECT_TRUE(file->MovePositions.empty());
    const int32_t steps = undo->GetUndoCount();
    file->EndMove();  // nothing left to compare; touches no destroyed object
    EXPECT_EQ(undo->GetUndoCount(), steps);
}

TEST_F(GitUndoTest, OneDeleteOfThreeKindsIsOneActionUndoneInReverseOrder) {
    auto* creature = new TKRCreatureInstance(nullptr, nullptr);
    creature->Tag = CExoString("CR");
    auto* door = new TKRDoorInstance();
    door->Tag = CExoString("DO");
    auto* trigger = new TKRTriggerInstance();
    trigger->Tag = CExoString("TR");
    auto* otherDoor = new TKRDoorInstance();
    otherDoor->Tag = CExoString("DO2");
    file->AddCreatureInstanceUndoable(creature, true);
    file->AddDoorInstanceUndoable(door, true);
    file->AddDoorInstanceUndoable(otherDoor, false);
    file->AddTriggerInstanceUndoable(trigger, false);
    ASSERT_EQ(undo->GetUndoCount(), 2);
    tree.calls.clear();

    TKRWaypointInstance stranger;  // not the file's: skipped
    const std::vector<TKRBase*> doomed = {creature, &stranger, door, trigger};
    file->DeleteInstancesWithUndo(&doomed, 1);
    EXPECT_EQ(undo->GetUndoCount(), 3);
    EXPECT_EQ(NewestStepCount(), 3);
    ASSERT_EQ(file->KeptForUndo.size(), 3u);
    EXPECT_EQ(file->KeptForUndo[0].get(), creature);
    EXPECT_EQ(trigger->Visible, 0);
    EXPECT_EQ(tree.Calls(), "Remove 1 0; Remove 8 0; Remove 5 0");

    tree.calls.clear();
    Undo();
    EXPECT_TRUE(file->KeptForUndo.empty());
    // Each in its old place: the first door first again.
    EXPECT_EQ(Tags(file->DoorList), "DO DO2");
    EXPECT_EQ(trigger->Visible, 1);
    EXPECT_EQ(tree.Calls(), "Add area001 5 TR TR 0; Add area001 8 DO DO 0; Add area001 1 CR  0");
    Redo();
    EXPECT_EQ(file->KeptForUndo.size(), 3u);
    EXPECT_TRUE(file->CreatureList.empty());
}

TEST_F(GitUndoTest, KeptObjectsLiveExactlyAsLongAsAnActionCanReachThem) {
    struct Case {
        const char* name;
        int32_t depth;
        int32_t recordedAfter;  // actions recorded after the delete
        int32_t undos;          // then undone
        bool kept;              // still alive afterwards
        bool back;              // in its list again
    };
    const Case cases[] = {
        {"one above, two undos bring it back", 2, 1, 2, false, true},
        {"the delete fell off, the object lingers", 2, 2, 0, true, false},
        {"one push after it fell off destroys it", 2, 3, 0, false, false},
        {"depth 0 is kept as 1", 0, 1, 0, true, false},
        {"depth 0: the next push destroys it", 0, 2, 0, false, false},
        {"depth 0: the delete itself can be undone", 0, 0, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        undo->Reset(area.get(), c.depth);
        file->CreatureList.clear();
        file->WaypointList.clear();
        file->KeptForUndo.clear();
        EXPECT_EQ(undo->GetDepth(), c.depth < 1 ? 1 : c.depth);
        TKRWaypointInstance* object = NewWaypoint("WP");
        file->WaypointList.emplace_back(object);
        const std::vector<TKRBase*> doomed = {object};
        file->DeleteInstancesWithUndo(&doomed, 1);
        ASSERT_EQ(NewestStepCount(), 1);
        for (int32_t i = 0; i < c.recordedAfter; ++i) {
            // Alternately through the file and through the area's own tile recording.
            if (i % 2 == 0)
                RecordOther();
            else
                area->RecordAction(new TUserAction);
        }
        for (int32_t i = 0; i < c.undos; ++i) Undo();
        EXPECT_EQ(file->HoldsAnywhere(object), c.kept || c.back);
        EXPECT_EQ(Holds(file->WaypointList, object), c.back);
        EXPECT_EQ(Holds(file->KeptForUndo, object), c.kept);
        undo->Clear();
    }
}

TEST_F(GitUndoTest, AgingCountsRedosAndUndosAroundTheRemovingAction) {
    undo->Reset(area.get(), 2);
    TKRWaypointInstance* object = NewWaypoint("WP");
    file->WaypointList.emplace_back(object);
    const std::vector<TKRBase*> doomed = {object};
    file->DeleteInstancesWithUndo(&doomed, 1);
    RecordOther();
    RecordOther();  // the delete leaves the stack
    EXPECT_EQ(object->UndoAge, 2);
    Undo();
    EXPECT_EQ(object->UndoAge, 1);
    Redo();
    EXPECT_EQ(object->UndoAge, 2);
    EXPECT_TRUE(Holds(file->KeptForUndo, object));
    area->RecordAction(new TUserAction);  // a tile edit ages it too
    EXPECT_FALSE(file->HoldsAnywhere(object));
}

TEST_F(GitUndoTest, EndMoveRecordsOnlyTheObjectsThatMoved) {
    TKRWaypointInstance* a = PasteWaypoint("A");
    TKRWaypointInstance* b = PasteWaypoint("B");
    TKRWaypointInstance* c = PasteWaypoint("C");
    a->SetPosition(1, 1, 0);
    b->SetPosition(2, 2, 0);
    c->SetPosition(3, 3, 0);
    file->EndMove();  // no snapshot yet
    EXPECT_EQ(undo->GetUndoCount(), 3);

    const std::vector<TKRBase*> moving = {a, b, c};
    // A press that moved nothing (a click that selects) is no step, and what Redo holds stays.
    Undo();
    ASSERT_EQ(undo->GetRedoCount(), 1);
    file->BeginMove(&moving);
    file->EndMove();
    EXPECT_EQ(undo->GetUndoCount(), 2);
    EXPECT_EQ(undo->GetRedoCount(), 1);
    Redo();

    file->BeginMove(&moving);
    a->SetPosition(1, 1, 0.5f);
    c->SetPosition(7, 3, 0);
    // A turn during the record (a door snapped to a hook, the selection turned) is a step too.
    const Quaternion facing = c->Orientation;
    c->Orientation = Quaternion{0, 0, 0, 1};
    file->EndMove();
    EXPECT_EQ(NewestStepCount(), 3);
    Undo();
    EXPECT_EQ(a->Position, (Vector{1, 1, 0}));
    EXPECT_EQ(b->Position, (Vector{2, 2, 0}));
    EXPECT_EQ(c->Position, (Vector{3, 3, 0}));
    EXPECT_EQ(c->Orientation, facing);
    Redo();
    EXPECT_EQ(a->Position, (Vector{1, 1, 0.5f}));
    EXPECT_EQ(c->Position, (Vector{7, 3, 0}));
    EXPECT_EQ(c->Orientation, (Quaternion{0, 0, 0, 1}));

    // A turn alone is one step.
    file->BeginMove(&moving);
    b->Orientation = Quaternion{0, 0, 1, 0};
    file->EndMove();
    EXPECT_EQ(NewestStepCount(), 1);
    Undo();
    EXPECT_EQ(b->Orientation, facing);
}

// A scaling (the view's Ctrl+wheel) between the snapshot and its end is a step of its own, which
// an undo takes back exactly and leaves the earlier steps alone.
TEST_F(GitUndoTest, EndMoveRecordsAScaling) {
    TKRWaypointInstance* a = PasteWaypoint("A");
    TKRWaypointInstance* b = PasteWaypoint("B");
    const int32_t steps = undo->GetUndoCount();
    const std::vector<TKRBase*> scaling = {a, b};
    file->BeginMove(&scaling);
    float values[kVisualTransformCount];
    b->GetVisualTransform(values);
    values[kVisualScaleX] *= 0.95f;
    values[kVisualScaleY] *= 0.95f;
    values[kVisualScaleZ] *= 0.95f;
    const float before[3] = {1.0f, 1.0f, 1.0f};
    const float scaled[3] = {values[kVisualScaleX], values[kVisualScaleY], values[kVisualScaleZ]};
    b->SetVisualTransform(values);
    file->EndMove();
    EXPECT_EQ(undo->GetUndoCount(), steps + 1);
    EXPECT_EQ(NewestStepCount(), 1);  // the object left as it was records nothing
    const auto scaleOf = [](const TKRBase* object, int axis) {
        float now[kVisualTransformCount];
        object->GetVisualTransform(now);
        return now[kVisualScaleX + axis];
    };
    Undo();
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(scaleOf(b, axis), before[axis]) << axis;
    EXPECT_EQ(Tags(file->WaypointList), "A B");
    Redo();
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(scaleOf(b, axis), scaled[axis]) << axis;
}

// A door moved onto a tile's hook takes the hook's appearance: the move's action gives back the
// appearance it had with its place, and gives the hook's again on a redo.
TEST_F(GitUndoTest, EndMoveRecordsADoorsNewAppearance) {
    auto* door = new TKRDoorInstance();
    door->Tag = CExoString("DO");
    door->Appearance = 1;
    file->AddDoorInstanceUndoable(door, true);
    const std::vector<TKRBase*> moving = {door};
    file->BeginMove(&moving);
    door->SetPosition(30, 20, 0);
    door->Appearance = 0;
    file->EndMove();
    EXPECT_EQ(NewestStepCount(), 2);
    Undo();
    EXPECT_EQ(door->Appearance, 1u);
    EXPECT_EQ(door->Position, (Vector{0, 0, 0}));
    Redo();
    EXPECT_EQ(door->Appearance, 0u);
    EXPECT_EQ(door->Position, (Vector{30, 20, 0}));

    // The appearance alone is a step too.
    file->BeginMove(&moving);
    door->Appearance = 2;
    file->EndMove();
    EXPECT_EQ(NewestStepCount(), 1);
    Undo();
    EXPECT_EQ(door->Appearance, 0u);
}

TEST_F(GitUndoTest, SpawnPointReplaysShowTheirEncounterInTheViewer) {
    auto* encounter = new TKREncounterInstance();
    encounter->Tag = CExoString("EN");
    file->AddEncounterInstanceUndoable(encounter, true);
    file->AddSpawnPoint(encounter, Vector{4, 5, 0}, Quaternion{1, 0, 0, 0});
    ASSERT_EQ(encounter->SpawnPoints.size(), 1u);
    TKREncounterSpawnPoint* point = encounter->SpawnPoints[0].get();
    EXPECT_EQ(point->Position, (Vector{4, 5, 0}));
    EXPECT_EQ(point->Owner, encounter);
    EXPECT_EQ(undo->GetUndoCount(), 2);
    tree.calls.clear();
    TKRWaypointInstance* other = PasteWaypoint("WP");
    viewer.selection = {other};
    viewer.calls.clear();

    Undo();  // the waypoint
    Undo();  // the spawn point
    EXPECT_TRUE(encounter->SpawnPoints.empty());
    EXPECT_TRUE(Holds(file->KeptForRedo, point));
    EXPECT_EQ(viewer.selection, (std::vector<TKRBase*>{encounter}));
    EXPECT_EQ(viewer.currentPolygon, encounter);
    EXPECT_EQ(viewer.editMode, 7);
    const std::vector<std::string> expected = {"UpdateUndoRedo 2 1", "RewindHistory", "SetCurrentPolygon",
                                               "SetEditModeAndResetGhosts 7", "UpdateObjectPropertiesItem",
                                               "UpdateUndoRedo 1 2", "RewindHistory"};
    EXPECT_EQ(viewer.calls, expected);

    viewer.selection.clear();
    viewer.currentPolygon = nullptr;
    Redo();
    ASSERT_EQ(encounter->SpawnPoints.size(), 1u);
    EXPECT_EQ(encounter->SpawnPoints[0].get(), point);
    EXPECT_EQ(viewer.currentPolygon, encounter);
    EXPECT_EQ(tree.Calls(), "Add area001 6 WP WP 0; Remove 6 0");  // spawn points never

    // Deleting it: kept for undo, and back in the same encounter on undo.
    const std::vector<TKRBase*> doomed = {point};
    file->DeleteInstances(doomed);  // has no spawn point case
    EXPECT_EQ(encounter->SpawnPoints.size(), 1u);
    file->DeleteInstancesWithUndo(&doomed, 1);
    EXPECT_TRUE(encounter->SpawnPoints.empty());
    EXPECT_TRUE(Holds(file->KeptForUndo, point));
    Undo();
    ASSERT_EQ(encounter->SpawnPoints.size(), 1u);
    EXPECT_EQ(encounter->SpawnPoints[0].get(), point);

    file->AddSpawnPoint(nullptr, Vector{}, Quaternion{1, 0, 0, 0});
    TKREncounterInstance stranger;
    file->AddSpawnPoint(&stranger, Vector{}, Quaternion{1, 0, 0, 0});
    EXPECT_TRUE(stranger.SpawnPoints.empty());
}

TEST_F(GitUndoTest, AKeptSpawnPointDiesWithItsEncounter) {
    undo->Reset(area.get(), 1);
    auto* encounter = new TKREncounterInstance();
    file->AddEncounterInstanceUndoable(encounter, true);
    file->AddSpawnPoint(encounter, Vector{}, Quaternion{1, 0, 0, 0});
    TKREncounterSpawnPoint* point = encounter->SpawnPoints[0].get();
    // One delete of the point, then of its encounter.
    const std::vector<TKRBase*> doomed = {point, encounter};
    file->DeleteInstancesWithUndo(&doomed, 1);
    ASSERT_EQ(file->KeptForUndo.size(), 2u);
    viewer.selection = {point, encounter};
    RecordOther();
    RecordOther();
    EXPECT_TRUE(file->KeptForUndo.empty());
    EXPECT_TRUE(viewer.selection.empty());
}

TEST_F(GitUndoTest, ObjectsGoneWithAClearAreNeverTouchedByLaterSteps) {
    auto* encounter = new TKREncounterInstance();
    file->AddEncounterInstanceUndoable(encounter, true);
    file->AddSpawnPoint(encounter, Vector{}, Quaternion{1, 0, 0, 0});
    TKREncounterSpawnPoint* point = encounter->SpawnPoints[0].get();
    const std::vector<TKRBase*> doomed = {point};
    file->DeleteInstancesWithUndo(&doomed, 1);
    TKRWaypointInstance* moved = PasteWaypoint("WP");
    const std::vector<TKRBase*> moving = {moved};
    file->BeginMove(&moving);
    // A reload without clearing the history: the encounter and the waypoint are gone.
    file->Clear();
    moved = nullptr;
    const int32_t steps = undo->GetUndoCount();
    file->EndMove();
    EXPECT_EQ(undo->GetUndoCount(), steps);  // nothing it held moved
    Undo();  // the waypoint: nothing to take back
    Undo();  // the spawn point: its encounter is gone, so the point stays kept
    EXPECT_TRUE(Holds(file->KeptForUndo, point));
    EXPECT_TRUE(file->EncounterList.empty());
    EXPECT_TRUE(file->WaypointList.empty());
}

TEST_F(GitUndoTest, AppendedDoorsAndPastesJoinTheNewestAction) {
    struct Case {
        const char* name;
        bool pushedBefore;  // an action on the stack already
        int32_t undoCount;
        int32_t steps;
    };
    const Case cases[] = {{"on an empty stack one empty action is pushed", false, 1, 2},
                          {"else the newest action takes them", true, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        undo->Clear();
        file->DoorList.clear();
        file->WaypointList.clear();
        if (c.pushedBefore) undo->Push(new TUserAction);
        viewer.calls.clear();
        TKRDoorInstance* door = file->AddDoorInstance(nullptr, true, Vector{1, 0, 0}, Quaternion{1, 0, 0, 0});
        PasteWaypoint("WP", false);
        EXPECT_EQ(undo->GetUndoCount(), c.undoCount);
        EXPECT_EQ(NewestStepCount(), c.steps);
        // No recording: no aging, no stored undo count.
        for (const std::string& call : viewer.calls) EXPECT_EQ(call.find("SetUndoPosition"), std::string::npos);
        EXPECT_TRUE(Holds(file->DoorList, door));
        Undo();
        EXPECT_TRUE(file->DoorList.empty());
        EXPECT_TRUE(file->WaypointList.empty());
    }

    undo->Clear();
    file->AddDoorInstance(nullptr, false, Vector{}, Quaternion{1, 0, 0, 0});
    PasteWaypoint("WP2", true);
    EXPECT_EQ(undo->GetUndoCount(), 2);
    // Null and objects the file holds already are refused.
    file->AddWaypointInstanceUndoable(nullptr, true);
    file->AddWaypointInstanceUndoable(static_cast<TKRWaypointInstance*>(file->WaypointList[0].get()), true);
    EXPECT_EQ(undo->GetUndoCount(), 2);
    EXPECT_EQ(file->WaypointList.size(), 1u);
}

TEST_F(GitUndoTest, TreeCaptionsByKind) {
    EditingLanguage = 0;
    auto* creature = new TKRCreatureInstance(nullptr, nullptr);
    creature->Tag = CExoString("CR_T");
    creature->FirstName.AddString(0, CExoString("Aldo"));
    auto* item = new TKRItemInstance(nullptr);
    item->Tag = CExoString("IT_T");
    item->LocName.AddString(0, CExoString("Lamp"));
    auto* placeable = new TKRPlaceableInstance();
    placeable->Tag = CExoString("PL_T");
    placeable->LocName.AddString(0, CExoString("Chest"));
    auto* sound = new TKRSoundInstance();
    sound->Tag = CExoString("SO_T");
    sound->LocName.AddString(0, CExoString("unused"));
    auto* store = new TKRStoreInstance(nullptr);
    store->Tag = CExoString("ST_T");
    auto* encounter = new TKREncounterInstance();
    encounter->Tag = CExoString("EN_T");
    file->AddCreatureInstanceUndoable(creature, true);
    file->AddItemInstanceUndoable(item, true);
    file->AddPlaceableInstanceUndoable(placeable, true);
    file->AddSoundInstanceUndoable(sound, true);
    file->AddStoreInstanceUndoable(store, true);
    file->AddEncounterInstanceUndoable(encounter, true);
    EXPECT_EQ(tree.Calls(),
              "Add area001 1 CR_T Aldo 0; Add area001 2 IT_T Lamp 0; Add area001 9 PL_T Chest 0; "
              "Add area001 15 SO_T SO_T 0; Add area001 12 ST_T ST_T 0; Add area001 4 EN_T EN_T 0");

    // Without a main window nothing is told and nothing fails.
    g_pInstanceFrame = nullptr;
    PasteWaypoint("WP");
    Undo();
    g_pInstanceFrame = &tree;
    EXPECT_EQ(tree.calls.size(), 6u);
}

TEST_F(GitUndoTest, DroppedItemsLieOnTheirSideWithoutAnAction) {
    auto* item = new TKRItemInstance(nullptr);
    file->DropItemInstance(item, Vector{3, 4, 5});
    file->DropItemInstance(nullptr, Vector{});
    file->DropItemInstance(item, Vector{});  // held already
    ASSERT_EQ(file->ItemList.size(), 1u);
    EXPECT_EQ(file->ItemList[0].get(), item);
    EXPECT_EQ(item->Position, (Vector{3, 4, 5}));
    const float half = std::sqrt(0.5f);
    EXPECT_NEAR(item->Orientation.w, half, 1e-6f);
    EXPECT_NEAR(item->Orientation.y, half, 1e-6f);
    EXPECT_EQ(item->Orientation.x, 0.0f);
    EXPECT_EQ(item->Orientation.z, 0.0f);
    EXPECT_EQ(undo->GetUndoCount(), 0);
    EXPECT_TRUE(tree.calls.empty());
}

TEST_F(GitUndoTest, EndMoveClosesTheRecordSoASecondCallRecordsNothing) {
    TKRWaypointInstance* a = PasteWaypoint("A");
    const Vector start = a->Position;
    const std::vector<TKRBase*> moving = {a};
    file->BeginMove(&moving);
    a->SetPosition(start.x + 4, start.y + 4, start.z);
    file->EndMove();
    const int32_t recorded = undo->GetUndoCount();
    EXPECT_EQ(NewestStepCount(), 1);
    // A second end, as a cancelled drag might send, adds no copy of the move.
    file->EndMove();
    EXPECT_EQ(undo->GetUndoCount(), recorded);
    EXPECT_FALSE(file->MoveObjects);
    Undo();
    EXPECT_EQ(a->Position, start);
    EXPECT_EQ(undo->GetUndoCount(), recorded - 1);
}

TEST_F(GitUndoTest, WithoutAnUndoManagerEditsStillWork) {
    undo->Clear();
    g_pUndoManager = nullptr;
    TKRWaypointInstance* object = PasteWaypoint("WP");
    const std::vector<TKRBase*> doomed = {object};
    file->DeleteInstancesWithUndo(&doomed, 1);
    EXPECT_TRUE(Holds(file->KeptForUndo, object));
    file->BeginMove(&doomed);
    file->EndMove();
    g_pUndoManager = undo.get();
}

}  // namespace
