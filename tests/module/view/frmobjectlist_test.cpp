// The object list window: the tree filled from placed objects of the object model (kinds,
// sorting, spawn points under one encounter node, unlisted kinds skipped), and double-clicks
// on present and deleted objects through recording viewer and main-window doubles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "module/view/frmobjectlist.h"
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
#include "viewwindowfixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Match;

// Fills the object list window from real placed objects and checks the tree it builds and what a
// double-click on a node does. The fixture owns an instance file with one or two objects of each
// kind and puts recording doubles in place of the area viewer and the main window. A double-click
// travels from the tree through the window to both doubles, whose records the tests compare. Tree
// nodes point at the objects themselves, which is why the tests also delete objects while their
// nodes are still shown.
const char* ButtonName(TAreaViewButton button) {
    switch (button) {
    case TAreaViewButton::sbModeObject: return "sbModeObject";
    case TAreaViewButton::sbDrawCreatures: return "sbDrawCreatures";
    case TAreaViewButton::sbDrawItems: return "sbDrawItems";
    case TAreaViewButton::sbDrawPlaceables: return "sbDrawPlaceables";
    case TAreaViewButton::sbDrawEncounters: return "sbDrawEncounters";
    case TAreaViewButton::sbDrawTriggers: return "sbDrawTriggers";
    case TAreaViewButton::sbDrawWaypoints: return "sbDrawWaypoints";
    }
    return "?";
}

// Records the area-view calls of the object list, in order.
class RecordingViewer : public TInstanceViewerLink {
public:
    TGITFile* GetInstanceFile() override { return file; }
    TArea* GetArea() override { return nullptr; }
    plat::rtl::TComponent* OwnerWindow() override { return nullptr; }
    // Handed out by reference, so the window changes this vector directly and the tests read the
    // result from it.
    std::vector<TKRBase*>& Selection() override { return selection; }
    TKRPolygon* GetCurrentPolygon() override { return polygon; }
    void SetCurrentPolygon(TKRPolygon* p) override { polygon = p; }
    bool GetModified() override { return false; }
    void SetModified(bool) override {}
    int32_t GetUndoPosition() override { return 0; }
    void SetUndoPosition(int32_t) override {}
    void SetEditModeAndResetGhosts(int32_t) override {}
    void UpdateObjectPropertiesItem() override {}
    // Appends instead of overwriting, so a test can tell one centring from none or two.
    void CenterCameraOn(const Vector& position) override { centredOn.push_back(position); }

    // Set by the fixture once the file exists. A null here stands for a viewer without an instance
    // file.
    TGITFile* file = nullptr;  // not owned
    std::vector<TKRBase*> selection;
    TKRPolygon* polygon = nullptr;
    std::vector<Vector> centredOn;
};

// Records the two button calls alone; the remaining overrides do nothing, or return null, and
// leave no trace in the text.
class RecordingFrame : public TInstanceFrameLink {
public:
    TInstanceViewerLink* GetCurrentViewer() override { return nullptr; }
    void InstanceNodeAdd(const CResRef&, int32_t, const CExoString&, const CExoString&, int32_t) override {}
    void InstanceNodeAddLocalized(const CResRef&, int32_t, const CExoString&, const CExoLocString&, int32_t) override {}
    void InstanceNodeRemove(int32_t, int32_t) override {}
    void MarkCurrentAreaModified() override {}
    void MarkModuleModified() override {}
    void ClickAreaViewButton(TAreaViewButton button) override { calls += std::string("click ") + ButtonName(button) + "; "; }
    void SetAreaViewButtonDown(TAreaViewButton button, bool down) override {
        calls += std::string(down ? "down " : "up ") + ButtonName(button) + "; ";
    }
    std::string calls;
};

CExoLocString Name(const char* text) {
    CExoLocString name;
    name.AddString(0, CExoString(text));
    return name;
}

class ObjectListTest : public krtest::ViewWindowTest {
protected:
    void SetUp() override {
        ViewWindowTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be
        // checked before going on.
        if (HasFatalFailure()) return;
        // The frame is a global pointer; the old value is kept so that TearDown can put it back.
        previousFrame = g_pInstanceFrame;
        g_pInstanceFrame = &frame;
        // The file is built with the viewer and the viewer then needs the file, so the second link
        // can be set only after construction.
        file = std::make_unique<TGITFile>(&viewer, nullptr);
        viewer.file = file.get();

        creature = Add<TKRCreatureInstance>(file->CreatureList, nullptr, nullptr);
        // The expected caption is "Zed" alone, so the last name set below must not reach the tree.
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
        // Each spawn point belongs to its encounter; the returned pointers are for look-ups and
        // become invalid when SpawnPoints is cleared.
        spawn1 = ambush->AddSpawnPoint(1, 0, 0, 0, 10, 11, 0);
        spawn2 = ambush->AddSpawnPoint(1, 0, 0, 0, 12, 13, 0);
        spawn3 = bandits->AddSpawnPoint(1, 0, 0, 0, 14, 15, 0);
        // The creature and the waypoint get different positions, so centring on the wrong one of
        // them would show.
        creature->Position = Vector(1, 2, 3);
        waypoint->Position = Vector(4, 5, 0);

        // Created without an owner, so TearDown has to free it.
        window = new TfrmObjectList(nullptr, &viewer);
    }
    void TearDown() override {
        // The window goes before the file, while the objects behind its nodes may still exist, and
        // before the recording frame is taken out of the global.
        if (window != nullptr) {
            window->Hide();
            window->Free();
        }
        file.reset();
        g_pInstanceFrame = previousFrame;
        ViewWindowTest::TearDown();
    }
    // The list takes ownership at once. The plain pointer returned stays valid until the list
    // drops the object.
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
            // A node without children gets no brackets, so an empty kind node reads as a bare
            // "Items".
            if (node->Count() > 0) text += "[" + Tree(node->getFirstChild()) + "]";
        }
        return text;
    }
    // Compares addresses without reading the object, and returns the first match, or null when the
    // object has no node.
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
        // The driver's double-click takes the tree and not a node, so the node has to be selected
        // first.
        driver.SelectNode(node);
        driver.DoubleClick(window->tvObjectList);
    }
    void FillWithEverything() {
        // The lists mix the cases: a null entry, a door and a sound that get no node, the spawn
        // points of one encounter split over both lists, and spawn3, whose encounter is in
        // neither.
        const std::vector<TKRBase*> first{creature, door, item, nullptr, ambush, spawn1};
        const std::vector<TKRBase*> second{sound, spawn2, waypoint, trigger, placeable, spawn3};
        // Both vectors end with this function, so the tree must need nothing from them after Fill
        // returns.
        window->Fill(&first, &second);
        window->Show();
    }

    RecordingViewer viewer;
    RecordingFrame frame;
    TInstanceFrameLink* previousFrame = nullptr;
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
    const std::vector<TKRBase*> none;
    // An empty first list and a null second one are both accepted, and the six kind nodes appear
    // even so.
    window->Fill(&none, nullptr);
    EXPECT_EQ(Tree(window->tvObjectList->Items().GetFirstNode()),
              "Creatures, Encounters, Items, Placeables, Triggers, Waypoints");

    FillWithEverything();
    // The tree is replaced, not added to. Bandits appears through spawn3 alone, and spawn points
    // carry the name of their encounter.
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
    window->Fill(&spawnFirst, nullptr);
    EXPECT_EQ(Tree(window->tvObjectList->Items().GetFirstNode()),
              "Creatures, Encounters[Ambush[Ambush, Ambush]], Items, Placeables, Triggers, Waypoints");
}

TEST_F(ObjectListTest, DoubleClickSelectsAndCentresThroughObjectModeAndTheKindFilter) {
    FillWithEverything();
    struct Case {
        TKRBase* object;
        const char* button;
        TKRPolygon* polygon;
        std::vector<TKRBase*> selection;
    };
    // Kinds with an outline also become the current polygon; the others leave it null. For a spawn
    // point the selection holds the point and then its encounter, and the polygon is the
    // encounter's.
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
        viewer.polygon = nullptr;
        viewer.centredOn.clear();
        // The door is selected beforehand, so a double-click that added to the selection, and did
        // not replace it, would fail.
        viewer.selection = {door};
        DoubleClick(NodeOf(c.object));
        // Object mode comes first and the filter of the object's kind second, each as a click
        // followed by setting the button down.
        EXPECT_EQ(frame.calls, std::string("click sbModeObject; down sbModeObject; click ") + c.button + "; down " +
                                   c.button + "; ");
        EXPECT_EQ(viewer.selection, c.selection);
        EXPECT_EQ(viewer.polygon, c.polygon);
        ASSERT_EQ(viewer.centredOn.size(), 1u);
        EXPECT_EQ(viewer.centredOn[0].x, c.object->Position.x);
        EXPECT_EQ(viewer.centredOn[0].y, c.object->Position.y);
    }

    // A kind node does nothing.
    frame.calls.clear();
    DoubleClick(window->tvObjectList->Items().GetFirstNode());
    EXPECT_EQ(frame.calls, "");
}

TEST_F(ObjectListTest, DeletedObjectsWarnAfterSwitchingToObjectMode) {
    FillWithEverything();
    // The nodes are looked up while their objects are alive. Nothing refills the tree afterwards,
    // so they stay valid when the objects go.
    TTreeNode* creatureNode = NodeOf(creature);
    TTreeNode* spawnNode = NodeOf(spawn3);
    TTreeNode* gateNode = NodeOf(trigger);
    file->CreatureList.clear();          // deletes the creature
    bandits->SpawnPoints.clear();        // and the spawn point
    // The trigger still exists in memory after this, yet it must count as gone: what matters is
    // whether the area's lists hold it.
    file->KeptForUndo.push_back(std::move(file->TriggerList[0]));  // kept for undo, out of the area
    // The move left a null entry in the list, which goes with this.
    file->TriggerList.clear();
    for (TTreeNode* node : {creatureNode, spawnNode, gateNode}) {
        frame.calls.clear();
        viewer.selection = {door};
        plat::testkit::ModalScript script;
        // The box opens during the double-click, so the answer has to be scripted before it.
        script.Box(Match::Exact(u"That object is gone."), Match::Exact(u"Error"), IDOK, 0x30u);
        DoubleClick(node);
        // The switch to object mode happens before the object is looked for; no kind filter
        // follows once it is not found.
        EXPECT_EQ(frame.calls, "click sbModeObject; down sbModeObject; ");
        EXPECT_EQ(viewer.selection, std::vector<TKRBase*>{door});
        // Never cleared in this loop, so it stays empty over all three passes.
        EXPECT_TRUE(viewer.centredOn.empty());
    }

    // Without an instance file every object counts as gone.
    viewer.file = nullptr;
    plat::testkit::ModalScript script;
    script.Box(Match::Exact(u"That object is gone."), Match::Exact(u"Error"), IDOK);
    // The item itself is alive and still in the fixture's file, so the message can come only from
    // the viewer having no file.
    DoubleClick(NodeOf(item));
}

}  // namespace
