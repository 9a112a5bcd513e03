// The object list window: the tree filled from placed objects of the object model (kinds,
// sorting, spawn points under one encounter node, unlisted kinds skipped), and double-clicks
// on present and deleted objects through the test area viewer and the recording main window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "areaview/frmobjectlist.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/soundinstance.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "support/objects/recordinginstancetree.h"
#include "support/objects/testareaviewer.h"
#include "viewwindowfixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Match;

// Fills the object list window from objects placed in an instance file and follows double-clicks
// on its nodes to the viewer and the main window. SetUp puts the objects into the file's lists,
// Fill turns lists of raw pointers into kind nodes with sorted children, and a node keeps the
// pointer of its object as data. A double-click looks for that object in the file again before
// selecting and centring it, so the tests can delete objects while their nodes remain. The viewer
// and the main window record what they are asked to do, and the tests read those records.
CExoLocString Name(const char* text) {
    CExoLocString name;
    name.AddString(0, CExoString(text));
    return name;
}

// The instance file owns the objects; the members for them are plain pointers that go stale once a
// test clears a list.
class ObjectListTest : public krtest::ViewWindowTest {
protected:
    void SetUp() override {
        ViewWindowTest::SetUp();
        if (HasFatalFailure()) return;
        file = std::make_unique<TGITFile>(&viewer, nullptr);
        // The file was built with the viewer and is now made known to it, so each can reach the
        // other. The window below is created on this prepared viewer.
        viewer.Attach(file.get(), nullptr);

        creature = Add<TKRCreatureInstance>(file->CreatureList, nullptr, nullptr);
        creature->FirstName = Name("Zed");
        creature->LastName = Name("Surname");
        item = Add<TKRItemInstance>(file->ItemList, nullptr, nullptr);
        item->LocName = Name("Axe");
        placeable = Add<TKRPlaceableInstance>(file->PlaceableList);
        placeable->LocName = Name("Barrel");
        ambush = Add<TKREncounterInstance>(file->EncounterList);
        ambush->LocName = Name("Ambush");
        bandits = Add<TKREncounterInstance>(file->EncounterList);
        bandits->LocName = Name("Bandits");
        trigger = Add<TKRTriggerInstance>(file->TriggerList);
        trigger->LocName = Name("Gate");
        waypoint = Add<TKRWaypointInstance>(file->WaypointList);
        waypoint->LocName = Name("Post");
        door = Add<TKRDoorInstance>(file->DoorList);
        door->LocName = Name("Door");
        sound = Add<TKRSoundInstance>(file->SoundList);
        sound->LocName = Name("Wind");
        spawn1 = ambush->AddSpawnPoint(1, 0, 0, 0, 10, 11, 0);
        spawn2 = ambush->AddSpawnPoint(1, 0, 0, 0, 12, 13, 0);
        spawn3 = bandits->AddSpawnPoint(1, 0, 0, 0, 14, 15, 0);
        creature->Position = Vector(1, 2, 3);
        waypoint->Position = Vector(4, 5, 0);

        window = new TfrmObjectList(nullptr, &viewer);
    }
    void TearDown() override {
        // The window is still null when SetUp stopped early. It is freed before the file, since
        // its nodes point at objects the file owns.
        if (window != nullptr) {
            window->Hide();
            window->Free();
        }
        file.reset();
        ViewWindowTest::TearDown();
    }
    // Hands the new object to the list and returns a plain pointer for the test to use. The list
    // stores base pointers, whatever the type T.
    template <class T, class... Args> T* Add(TInstanceList& list, Args... args) {
        auto* object = new T(args...);
        list.push_back(std::unique_ptr<TKRBase>(object));
        return object;
    }
    // The tree as text: "caption[children]" with siblings joined by ", ".
    static std::string Tree(TTreeNode* first) {
        std::string text;
        for (TTreeNode* node = first; node != nullptr; node = node->getNextSibling()) {
            if (!text.empty()) text += ", ";
            text += plat::rtl::ToAnsi(node->Text());
            // Brackets appear only around children, so a leaf is just its caption and a kind
            // without objects reads as "Items".
            if (node->Count() > 0) text += "[" + Tree(node->getFirstChild()) + "]";
        }
        return text;
    }
    // Searches the nodes of all levels and compares addresses without following them. A null
    // argument finds the first node without data.
    TTreeNode* NodeOf(const TKRBase* object) {
        for (int i = 0; i < window->tvObjectList->Items().Count(); ++i) {
            TTreeNode* node = window->tvObjectList->Items().Item(i);
            if (node->Data() == object) return node;
        }
        return nullptr;
    }
    void DoubleClick(TTreeNode* node) {
        ASSERT_NE(node, nullptr);
        node->MakeVisible();  // the user opens the kind node first
        driver.SelectNode(node);
        driver.DoubleClick(window->tvObjectList);
    }
    void FillWithEverything() {
        // Null, the door and the sound must be left out. Neither list holds bandits, so its node
        // can only come from spawn3, and spawn2 has to join the ambush node made from the other
        // list.
        const std::vector<TKRBase*> first{creature, door, item, nullptr, ambush, spawn1};
        const std::vector<TKRBase*> second{sound, spawn2, waypoint, trigger, placeable, spawn3};
        window->Fill(&first, &second);
        window->Show();
    }

    krtest::TestAreaViewer viewer;
    krtest::RecordingInstanceTree frame;  // the main window while it lives
    std::unique_ptr<TGITFile> file;
    TfrmObjectList* window = nullptr;  // owned
    TKRCreatureInstance* creature = nullptr;
    TKRItemInstance* item = nullptr;
    TKRPlaceableInstance* placeable = nullptr;
    TKREncounterInstance *ambush = nullptr, *bandits = nullptr;
    TKRTriggerInstance* trigger = nullptr;
    TKRWaypointInstance* waypoint = nullptr;
    TKRDoorInstance* door = nullptr;
    TKRSoundInstance* sound = nullptr;
    TKREncounterSpawnPoint *spawn1 = nullptr, *spawn2 = nullptr, *spawn3 = nullptr;
};

TEST_F(ObjectListTest, FillsKindNodesSortedWithSpawnPointsUnderTheirEncounter) {
    EXPECT_EQ(window->Caption(), u"Inaccessable Objects");
    // An empty list and a null one are both accepted, and the six kind nodes appear even without
    // objects.
    const std::vector<TKRBase*> none;
    window->Fill(&none, nullptr);
    EXPECT_EQ(Tree(window->tvObjectList->Items().GetFirstNode()),
              "Creatures, Encounters, Items, Placeables, Triggers, Waypoints");

    FillWithEverything();
    EXPECT_EQ(Tree(window->tvObjectList->Items().GetFirstNode()),
              "Creatures[Zed], Encounters[Ambush[Ambush, Ambush], Bandits[Bandits]], Items[Axe], Placeables[Barrel], "
              "Triggers[Gate], Waypoints[Post]");
    ASSERT_NE(NodeOf(ambush), nullptr);
    EXPECT_EQ(NodeOf(ambush)->Count(), 2);
    EXPECT_EQ(NodeOf(spawn3)->Parent(), NodeOf(bandits));
    EXPECT_EQ(NodeOf(door), nullptr);
    EXPECT_EQ(NodeOf(sound), nullptr);
    EXPECT_EQ(NodeOf(nullptr), window->tvObjectList->Items().GetFirstNode());  // kind nodes carry no data

    // A spawn point listed before its encounter makes the encounter's node; the encounter
    // itself then finds that node.
    const std::vector<TKRBase*> spawnFirst{spawn1, ambush, spawn2};
    // Filling again replaces the old tree: Zed and the others are gone from the expected text.
    window->Fill(&spawnFirst, nullptr);
    EXPECT_EQ(Tree(window->tvObjectList->Items().GetFirstNode()),
              "Creatures, Encounters[Ambush[Ambush, Ambush]], Items, Placeables, Triggers, Waypoints");
}

TEST_F(ObjectListTest, DoubleClickSelectsAndCentresThroughObjectModeAndTheKindFilter) {
    FillWithEverything();
    struct Case {
        TKRBase* object;
        const char* button;
        // The polygon expected to become current: the object itself for encounters and triggers,
        // the owning encounter for a spawn point, and none for the rest.
        TKRPolygon* polygon;
        std::vector<TKRBase*> selection;
    };
    const Case cases[] = {
        {creature, "sbDrawCreatures", nullptr, {creature}},
        {item, "sbDrawItems", nullptr, {item}},
        {placeable, "sbDrawPlaceables", nullptr, {placeable}},
        {ambush, "sbDrawEncounters", ambush, {ambush}},
        {spawn2, "sbDrawEncounters", ambush, {spawn2, ambush}},
        {trigger, "sbDrawTriggers", trigger, {trigger}},
        {waypoint, "sbDrawWaypoints", nullptr, {waypoint}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        frame.calls.clear();
        viewer.currentPolygon = nullptr;
        viewer.centredOn.clear();
        // The door is selected beforehand so that the check shows the old selection being
        // replaced, not extended.
        viewer.selection = {door};
        DoubleClick(NodeOf(c.object));
        // The order matters: object mode is switched on first, and then the filter button of the
        // object's kind is pressed.
        EXPECT_EQ(frame.Calls(), std::string("Click sbModeObject; Down sbModeObject; Click ") + c.button + "; Down " +
                                     c.button);
        EXPECT_EQ(viewer.selection, c.selection);
        EXPECT_EQ(viewer.currentPolygon, c.polygon);
        // Exactly one centring is expected for each double-click, at the position of the clicked
        // object, even when its encounter is selected with it.
        ASSERT_EQ(viewer.centredOn.size(), 1u);
        EXPECT_EQ(viewer.centredOn[0].x, c.object->Position.x);
        EXPECT_EQ(viewer.centredOn[0].y, c.object->Position.y);
    }

    // A kind node does nothing.
    frame.calls.clear();
    DoubleClick(window->tvObjectList->Items().GetFirstNode());
    EXPECT_EQ(frame.Calls(), "");
}

TEST_F(ObjectListTest, DeletedObjectsWarnAfterSwitchingToObjectMode) {
    FillWithEverything();
    // The nodes are looked up while the objects still exist. After the lists are cleared two of
    // them carry addresses of deleted objects, which may be compared but not followed.
    TTreeNode* creatureNode = NodeOf(creature);
    TTreeNode* spawnNode = NodeOf(spawn3);
    TTreeNode* gateNode = NodeOf(trigger);
    file->CreatureList.clear();          // deletes the creature
    bandits->SpawnPoints.clear();        // and the spawn point
    // This trigger stays alive in the undo list, so being gone means missing from the area's
    // lists, not deleted. The move leaves an empty slot behind, which the clear removes.
    file->KeptForUndo.push_back(std::move(file->TriggerList[0]));  // kept for undo, out of the area
    file->TriggerList.clear();
    for (TTreeNode* node : {creatureNode, spawnNode, gateNode}) {
        frame.calls.clear();
        viewer.selection = {door};
        // One script for each node, so each of the three double-clicks has its own message box to
        // answer.
        plat::testkit::ModalScript script;
        script.Box(Match::Exact(u"That object is gone."), Match::Exact(u"Error"), IDOK, 0x30u);
        DoubleClick(node);
        // Only the switch to object mode happens. The filter button is not pressed, and the
        // selection and the view stay as they were.
        EXPECT_EQ(frame.Calls(), "Click sbModeObject; Down sbModeObject");
        EXPECT_EQ(viewer.selection, std::vector<TKRBase*>{door});
        EXPECT_TRUE(viewer.centredOn.empty());
    }

    // Without an instance file every object counts as gone.
    viewer.Attach(nullptr, nullptr);
    plat::testkit::ModalScript script;
    script.Box(Match::Exact(u"That object is gone."), Match::Exact(u"Error"), IDOK);
    DoubleClick(NodeOf(item));
}

}  // namespace
