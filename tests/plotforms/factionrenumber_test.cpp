// Following faction removals into the module: the id map over removal sequences in every
// order, and the pass over a work folder's placed objects and blueprints.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "objects/encounterinstance.h"
#include "objects/encountertemplate.h"
#include "objects/gitfile.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "objects/placeableinstance.h"
#include "objects/placeabletemplate.h"
#include "objects/soundinstance.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "objects/triggertemplate.h"
#include "objects/waypointinstance.h"
#include "objects/waypointtemplate.h"
#include "plotforms/factionrenumber.h"
#include "module/factionsystem.h"
#include "support/modulefixture.h"

namespace {

// Factions 0..count-1 (the defaults and parentless additions), then the parents given.
void MakeFactions(FactionSystem& factions, int32_t count, const std::map<int32_t, int32_t>& parents) {
    // The defaults come first, so the loop only tops the list up to count; a count below the
    // number of defaults adds nothing.
    factions.LoadDefaults();
    while (factions.Count() < count) factions.AddFaction(-1, "Added", -1);
    // ParentId is written straight into the faction, after all of them exist. That lets a case
    // name a parent with a higher id than its child, such as 5 under 7.
    for (const auto& [id, parent] : parents) factions.GetFaction(factions.IndexOf(id))->ParentId = parent;
}

// The ids as they stand at the moment of the call. Taken before any removal, they are the stored
// ids that a map starts from.
std::vector<int32_t> Ids(const FactionSystem& factions) {
    std::vector<int32_t> ids;
    factions.GetFactionIds(&ids);
    return ids;
}

// Removes the faction with the current id as the editor does: its parent recorded first.
void Remove(FactionSystem& factions, FactionIdMap& map, int32_t id) {
    // The parent must be read and recorded while the faction still exists. After RemoveFaction the
    // same id can belong to the next faction up, so the map would follow the wrong one.
    map.RecordRemoval(id, factions.GetParentId(id));
    factions.RemoveFaction(id);
}

// Each case runs a list of removals through a real FactionSystem and a map side by side, then
// compares the map with a hand-worked table. An id in the table is what the objects on disk hold;
// an id in the removal list is what the faction is called at that step.
TEST(FactionIdMapTest, RemovalSequencesInEveryOrder) {
    struct Case {
        const char* name;
        int32_t count;
        std::map<int32_t, int32_t> parents;
        std::vector<int32_t> removals;  // current ids, in order
        std::map<int32_t, int32_t> moved;  // stored id -> new id; every other id stays
    };
    // In "three in a row" 6 goes to its parent 3, and 7 and 8 become 6 and 5's other followers 7.
    // Removing 5 sends it to 1 and lowers them to 5 and 6. The last removal of 6 is therefore the
    // stored 8, which goes to 4. A removed faction without a parent goes to 2, as 5 does in "no
    // parent".
    const Case cases[] = {
        {"one removal", 8, {{6, 2}}, {6}, {{6, 2}, {7, 6}}},
        {"highest first", 9, {{8, 1}, {6, 3}}, {8, 6}, {{8, 1}, {6, 3}, {7, 6}}},
        // The same factions the other way round: 8 has become 7 when it goes.
        {"lowest first", 9, {{8, 1}, {6, 3}}, {6, 7}, {{8, 1}, {6, 3}, {7, 6}}},
        // The parent goes later: its former children's objects follow it to its own target.
        {"parent after child", 8, {{6, 5}, {7, 5}}, {6, 5}, {{5, 2}, {6, 2}, {7, 5}}},
        {"parent before child", 9, {{8, 5}}, {5, 7}, {{5, 2}, {6, 5}, {7, 6}, {8, 2}}},
        // A parent above its child (possible in a file) moves down with the compaction.
        {"parent above", 8, {{5, 7}}, {5}, {{5, 6}, {6, 5}, {7, 6}}},
        {"no parent", 7, {}, {5}, {{5, 2}, {6, 5}}},
        {"three in a row", 9, {{5, 1}, {6, 3}, {8, 4}}, {6, 5, 6}, {{5, 1}, {6, 3}, {7, 5}, {8, 4}}},
        {"none", 8, {{6, 2}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FactionSystem factions;
        MakeFactions(factions, c.count, c.parents);
        FactionIdMap map;
        // The map has to take its starting ids before the first removal, since it is then told
        // only of the steps.
        map.Reset(Ids(factions));
        for (int32_t id : c.removals) Remove(factions, map, id);
        // Every stored id is checked, not only those in the table, so an id that moves without
        // being listed fails the case too.
        for (int32_t id = 0; id < c.count; ++id) {
            const auto moved = c.moved.find(id);
            EXPECT_EQ(map.Map(id), moved == c.moved.end() ? id : moved->second) << id;
        }
        // Only the case without removals leaves an empty table, and only there may the map call
        // itself an identity.
        EXPECT_EQ(map.IsIdentity(), c.moved.empty());
        EXPECT_EQ(map.Map(40), 40);  // an id no faction had stays
    }
}

// Here the stored ids are not consecutive: 10 is loaded as 5 and 12 as 6. The two lists given to
// Reset pair up by position.
TEST(FactionIdMapTest, StoredIdsWithGapsMapToTheirCompactedIds) {
    FactionIdMap map;
    map.Reset({0, 1, 2, 3, 4, 10, 12}, {0, 1, 2, 3, 4, 5, 6});
    // Not an identity even before a removal, because 10 already has to become 5.
    EXPECT_FALSE(map.IsIdentity());
    // Removals are given in current ids, so 5 means the stored 10. Without a parent it goes to 2,
    // and the stored 12 drops from 6 to 5.
    map.RecordRemoval(5, -1);
    EXPECT_EQ(map.Map(10), 2);
    EXPECT_EQ(map.Map(12), 5);
    // 11 lies in a gap and belonged to no faction, so it comes back as it is.
    EXPECT_EQ(map.Map(11), 11);
    EXPECT_EQ(map.Map(4), 4);
}

// A work folder holding a blueprint of every kind and an area with one placed object of
// every kind, faction ids 5, 6 and 7 where the kind has one.
class FactionRenumberTest : public krtest::ModuleTest {
protected:
    // A fatal failure in the base SetUp returns only from that function, hence the check before
    // resman is used. The work folder is added as a resource directory so that the tests can load
    // by name what they wrote as files.
    void SetUp() override {
        ModuleTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
    }
    std::string Work(const std::string& file) const { return temp.PathOf("work/" + file); }
    // The directory was added while these files did not exist yet, so it is read again after they
    // are written.
    void Rescan() { resman->RefreshResourceDirectory(CExoString("WORKTEMP:")); }

    // The ids are picked to cover each outcome once 6 is removed: the creature holds the removed
    // id, the encounter and trigger one above it, the door and placeable ones below it.
    void WriteBlueprints() {
        TKRCreatureTemplate creature;
        creature.FactionID = 6;
        ASSERT_TRUE(creature.SaveToFile(Work("kr_bandit.utc").c_str()));
        TKREncounterTemplate encounter;
        encounter.Faction = 7;
        ASSERT_TRUE(encounter.SaveToFile(Work("kr_enc.ute").c_str()));
        TKRDoorTemplate door;
        door.Faction = 5;
        ASSERT_TRUE(door.SaveToFile(Work("kr_gate.utd").c_str()));
        TKRPlaceableTemplate placeable;
        placeable.Faction = 3;
        ASSERT_TRUE(placeable.SaveToFile(Work("kr_chest.utp").c_str()));
        TKRTriggerTemplate trigger;
        trigger.Faction = 7;
        ASSERT_TRUE(trigger.SaveToFile(Work("kr_trap.utt").c_str()));
        TKRItemTemplate item;
        ASSERT_TRUE(item.SaveToFile(Work("kr_blade.uti").c_str()));
        TKRWaypointTemplate waypoint;
        ASSERT_TRUE(waypoint.SaveToFile(Work("kr_post.utw").c_str()));
        // Plain text under a creature's extension: the pass has to get past a blueprint it cannot
        // load and leave its bytes alone.
        temp.WriteFile("work/kr_broken.utc", std::string("GFF no more"));
    }
    // The placed objects hold other ids than the blueprints of the same kind, so a pass that mixed
    // up the two sources would show in the expected numbers.
    void WriteArea() {
        TGITFile file(nullptr, nullptr);
        auto creature = std::make_unique<TKRCreatureInstance>(nullptr, nullptr);
        creature->FactionID = 7;
        file.CreatureList.push_back(std::move(creature));
        auto door = std::make_unique<TKRDoorInstance>();
        door->Faction = 6;
        file.DoorList.push_back(std::move(door));
        auto encounter = std::make_unique<TKREncounterInstance>();
        encounter->Faction = 5;
        file.EncounterList.push_back(std::move(encounter));
        auto placeable = std::make_unique<TKRPlaceableInstance>();
        placeable->Faction = 7;
        file.PlaceableList.push_back(std::move(placeable));
        auto trigger = std::make_unique<TKRTriggerInstance>();
        trigger->Faction = 4;
        file.TriggerList.push_back(std::move(trigger));
        // These four kinds get no faction here. They are in the area to show that rewriting it
        // does not lose them.
        file.ItemList.push_back(std::make_unique<TKRItemInstance>(nullptr));
        file.SoundList.push_back(std::make_unique<TKRSoundInstance>());
        file.StoreList.push_back(std::make_unique<TKRStoreInstance>(nullptr));
        file.WaypointList.push_back(std::make_unique<TKRWaypointInstance>());
        ASSERT_TRUE(file.Save(CExoString(Work("kr_camp.git").c_str())));
        // An area with none of the five kinds is not written again.
        TGITFile quiet(nullptr, nullptr);
        quiet.WaypointList.push_back(std::make_unique<TKRWaypointInstance>());
        ASSERT_TRUE(quiet.Save(CExoString(Work("kr_quiet.git").c_str())));
    }
};

// Factions 0..7 with 6 and 7 children of 5; 6 removed: 6 -> 5 and 7 -> 6, the rest stays.
TEST_F(FactionRenumberTest, MovesTheFiveKindsInAreasAndBlueprintsAndNothingElse) {
    WriteBlueprints();
    WriteArea();
    Rescan();
    const std::vector<std::string> untouched = {"kr_blade.uti", "kr_post.utw", "kr_broken.utc", "kr_quiet.git"};
    std::map<std::string, std::string> before;
    // The bytes are taken before the pass, so that a file written again with different content is
    // noticed.
    for (const std::string& file : untouched) before[file] = temp.ReadFile("work/" + file);

    FactionSystem factions;
    MakeFactions(factions, 8, {{6, 5}, {7, 5}});
    FactionIdMap map;
    map.Reset(Ids(factions));
    Remove(factions, map, 6);
    RenumberModuleFactions(nullptr, map);

    TKRCreatureTemplate creature;
    ASSERT_TRUE(creature.Load("kr_bandit", 2027));
    // 6 was removed and its parent was 5, so the bandit joins 5. The 7 of the encounter and the
    // trigger closes the gap and becomes 6, while 5 and 3 lie below it and stay.
    EXPECT_EQ(creature.FactionID, 5);
    TKREncounterTemplate encounter;
    ASSERT_TRUE(encounter.Load("kr_enc", 2040));
    EXPECT_EQ(encounter.Faction, 6u);
    TKRDoorTemplate door;
    ASSERT_TRUE(door.Load("kr_gate", 2042));
    EXPECT_EQ(door.Faction, 5u);
    TKRPlaceableTemplate placeable;
    ASSERT_TRUE(placeable.Load("kr_chest", 2044));
    EXPECT_EQ(placeable.Faction, 3u);
    TKRTriggerTemplate trigger;
    ASSERT_TRUE(trigger.Load("kr_trap", 2032));
    EXPECT_EQ(trigger.Faction, 6u);

    TGITFile area(nullptr, nullptr);
    area.Load(CExoString("kr_camp"));
    // Fatal, because the next line indexes the list and would read past an empty one.
    ASSERT_EQ(area.CreatureList.size(), 1u);
    // In the area the creature and placeable go from 7 to 6 and the door from 6 to 5. The
    // encounter's 5 and the trigger's 4 stay.
    EXPECT_EQ(area.CreatureList[0]->AsCreature()->FactionID, 6);
    EXPECT_EQ(area.DoorList[0]->AsDoor()->Faction, 5u);
    EXPECT_EQ(area.EncounterList[0]->AsEncounter()->Faction, 5u);
    EXPECT_EQ(area.PlaceableList[0]->AsPlaceable()->Faction, 6u);
    EXPECT_EQ(area.TriggerList[0]->AsTrigger()->Faction, 4u);
    // One object in each of the four lists that have no faction to move.
    EXPECT_EQ(area.ItemList.size() + area.SoundList.size() + area.StoreList.size() + area.WaypointList.size(), 4u);
    for (const std::string& file : untouched) EXPECT_EQ(temp.ReadFile("work/" + file), before[file]) << file;
}

// Two ways of having nothing to do: a map that was never reset, run over a folder still empty, and
// a map reset from eight factions with no removal recorded.
TEST_F(FactionRenumberTest, WithoutRemovalsEveryIdStaysAndAnEmptyFolderIsFine) {
    RenumberModuleFactions(nullptr, FactionIdMap());  // nothing to do, nothing written
    WriteBlueprints();
    WriteArea();
    Rescan();
    FactionSystem factions;
    MakeFactions(factions, 8, {});
    FactionIdMap map;
    map.Reset(Ids(factions));
    RenumberModuleFactions(nullptr, map);
    TKRCreatureTemplate creature;
    ASSERT_TRUE(creature.Load("kr_bandit", 2027));
    EXPECT_EQ(creature.FactionID, 6);
    TGITFile area(nullptr, nullptr);
    area.Load(CExoString("kr_camp"));
    ASSERT_EQ(area.CreatureList.size(), 1u);
    EXPECT_EQ(area.CreatureList[0]->AsCreature()->FactionID, 7);
}

}  // namespace
