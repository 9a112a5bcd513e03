// The area-wide operations of an instance file: the sounds generated for the ambience, the
// quarter turns of every placed object, and the items gathered from the area's inventories.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "areaopsfixture.h"
#include "objects/container.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "module/area.h"
#include "module/undomanager.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/soundinstance.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"
#include "plat/testkit/modalscript.h"
#include "support/objects/recordinginstancetree.h"
#include "support/objects/testareaviewer.h"
#include "plat/ui/forms.h"
#include "plat/rtl/sysutils.h"
#include "services/dlgprogress.h"

namespace {

// Where the callers put new preset sounds: the middle of the area's ground.
const Vector kPresetPlace(25.0f, 15.0f, 2.5f);

using plat::testkit::Match;

plat::rtl::UString Text(uint32_t strRef) { return plat::rtl::ToUString(krtest::AreaOpsText(strRef)); }

struct SoundSeen {
    std::string name;
    int generatedType;
    bool operator==(const SoundSeen&) const = default;
};

std::vector<SoundSeen> SoundsOf(const TGITFile& file) {
    std::vector<SoundSeen> seen;
    for (const auto& held : file.SoundList) {
        TKRSoundInstance* sound = held->AsSound();
        seen.push_back({sound->TemplateResRef.Text(), sound->GeneratedType});
    }
    return seen;
}

std::string Describe(const std::vector<SoundSeen>& sounds) {
    std::string text;
    for (const SoundSeen& s : sounds) text += s.name + "/" + std::to_string(s.generatedType) + " ";
    return text;
}

class PresetSounds : public krtest::AreaOpsTest {
protected:
    void SetUp() override {
        AreaOpsTest::SetUp();
        if (HasFatalFailure()) return;
        WriteSoundBlueprint("snd_old", 70);
        WriteSoundBlueprint("snd_day", 100);
        WriteSoundBlueprint("snd_night", 90);
        WriteSoundBlueprint("snd_both", 80);
        // Row 1 names a sound twice, one in odd case and one that does not exist; row 2 names
        // a sound of row 1 again.
        WriteTable("ambientsound",
                   krtest::TwoDaText({"Label", "PresetInstance0", "PresetInstance1", "PresetInstance2",
                                      "PresetInstance3", "PresetInstance4", "PresetInstance5", "PresetInstance6",
                                      "PresetInstance7"},
                                     {{"None", "****", "****", "****", "****", "****", "****", "****", "****"},
                                      {"Meadow", "snd_day", "SND_Both", "snd_gone", "snd_day", "****", "****", "****",
                                       "****"},
                                      {"Cave", "snd_night", "snd_both", "****", "****", "****", "****", "****",
                                       "snd_gone"}}));
    }
    void SetAmbience(TGITFile& file, int32_t day, int32_t night) {
        AreaAudio audio;
        file.GetAreaAudio(audio);
        audio.AmbientSndDay = day;
        audio.AmbientSndNight = night;
        file.SetAreaAudio(audio);
    }
};

TEST_F(PresetSounds, GeneratedSoundsGiveWayToThePresetsOfTheTable) {
    struct Case {
        const char* name;
        bool edited;           // one generated sound differs from its blueprint
        int answer;            // to the question, asked only with an edited sound
        bool table;            // the ambient sound table exists
        int32_t day, night;    // ambience rows
        std::vector<SoundSeen> expected;
        bool result;
    };
    const std::vector<SoundSeen> presets = {{"snd_day", 1}, {"SND_Both", 1}, {"snd_night", 2}};
    auto with = [&](std::vector<SoundSeen> kept) {
        kept.insert(kept.end(), presets.begin(), presets.end());
        return kept;
    };
    const Case cases[] = {
        {"untouched sounds are replaced", false, 0, true, 1, 2, with({{"snd_old", 0}}), true},
        {"Yes keeps the edited sound", true, plat::ui::IDYES, true, 1, 2, with({{"snd_old", 0}, {"snd_old", 2}}), true},
        {"No removes the edited sound", true, plat::ui::IDNO, true, 1, 2, with({{"snd_old", 0}}), true},
        {"without the table only the removals happen", false, 0, false, 1, 2, {{"snd_old", 0}}, true},
        {"rows the table lacks place nothing", false, 0, true, 99, -5, {{"snd_old", 0}}, true},
        {"row 0 places nothing", false, 0, true, 0, 0, {{"snd_old", 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.table) RemoveTable("ambientsound");
        TGITFile file(nullptr, nullptr);
        SetAmbience(file, c.day, c.night);
        file.SoundList.push_back(PlacedSound("snd_old", 0));  // placed by the designer
        file.SoundList.push_back(PlacedSound("snd_old", 1));
        if (c.edited) {
            auto edited = PlacedSound("snd_old", 2);
            edited->Volume = 12;
            file.SoundList.push_back(std::move(edited));
        }
        plat::testkit::ModalScript script;
        if (c.edited) script.Box(Match::Exact(Text(66902)), Match::Exact(Text(63391)), c.answer, 0x34u);
        EXPECT_EQ(file.CreatePresetSoundInstances(kPresetPlace), c.result);
        const std::vector<SoundSeen> seen = SoundsOf(file);
        EXPECT_EQ(seen, c.expected) << Describe(seen);
        for (const auto& held : file.SoundList) {
            if (held->AsSound()->GeneratedType == 0) continue;
            // A kept sound stays where it stood; a new one stands where the caller places it.
            const bool kept = held->AsSound()->TemplateResRef == CResRef("snd_old");
            EXPECT_EQ(held->Position, kept ? Vector(0.0f, 0.0f, 0.0f) : kPresetPlace);
            EXPECT_EQ(held->Orientation, Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        }
    }
}

TEST_F(PresetSounds, NothingToRemoveAndNoTableChangesNothing) {
    RemoveTable("ambientsound");
    TGITFile file(nullptr, nullptr);
    SetAmbience(file, 1, 2);
    file.SoundList.push_back(PlacedSound("snd_old", 0));
    EXPECT_FALSE(file.CreatePresetSoundInstances(kPresetPlace));
    EXPECT_EQ(SoundsOf(file), (std::vector<SoundSeen>{{"snd_old", 0}}));
}

TEST_F(PresetSounds, WithAViewerEachChangeIsAnUndoableAction) {
    struct Case {
        const char* name;
        bool edited;
        int answer;
        int actions;  // pushed by the run
        std::vector<SoundSeen> expected;
    };
    const std::vector<SoundSeen> presets = {{"snd_day", 1}, {"SND_Both", 1}, {"snd_night", 2}};
    const Case cases[] = {
        // One action removes the old sounds (the edited one on its own first), one adds the new.
        {"untouched", false, 0, 2, presets},
        {"edited, No", true, plat::ui::IDNO, 3, presets},
        {"edited, Yes", true, plat::ui::IDYES, 2, {{"snd_old", 2}, {"snd_day", 1}, {"SND_Both", 1}, {"snd_night", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCommand<TArea> undo(nullptr, 10);
        g_pUndoManager = &undo;
        krtest::TestAreaViewer viewer;
        krtest::RecordingInstanceTree tree;
        tree.viewer = &viewer;
        TArea area(nullptr, 1, 1, nullptr);
        TGITFile file(&viewer, nullptr);
        viewer.Attach(&file, &area);
        SetAmbience(file, 1, 2);
        file.SoundList.push_back(PlacedSound("snd_old", 1));
        if (c.edited) {
            auto edited = PlacedSound("snd_old", 2);
            edited->Volume = 12;
            file.SoundList.push_back(std::move(edited));
        }
        const std::vector<SoundSeen> before = SoundsOf(file);
        viewer.selection.push_back(file.SoundList.front().get());
        plat::testkit::ModalScript script;
        if (c.edited) script.Box(Match::Exact(Text(66902)), Match::Exact(Text(63391)), c.answer, 0x34u);
        EXPECT_TRUE(file.CreatePresetSoundInstances(kPresetPlace));
        EXPECT_TRUE(viewer.selection.empty());
        EXPECT_EQ(SoundsOf(file), c.expected) << Describe(SoundsOf(file));
        EXPECT_EQ(undo.GetUndoCount(), c.actions);
        EXPECT_EQ(viewer.undoPosition, c.actions);
        // The module contents tree hears of each sound placed.
        EXPECT_EQ(tree.LeavesOf(15).size(), presets.size());
        // Undoing every action brings back the sounds that were there (an undo puts an object
        // back at the end of its list).
        for (int i = 0; i < c.actions; ++i) undo.Undo();
        std::vector<SoundSeen> after = SoundsOf(file), expectedAfter = before;
        const auto order = [](const SoundSeen& a, const SoundSeen& b) {
            return a.name != b.name ? a.name < b.name : a.generatedType < b.generatedType;
        };
        std::sort(after.begin(), after.end(), order);
        std::sort(expectedAfter.begin(), expectedAfter.end(), order);
        EXPECT_EQ(after, expectedAfter) << Describe(after);
        undo.Clear();
        g_pUndoManager = nullptr;
    }
}

TEST_F(PresetSounds, WithAViewerAndNothingToPlaceNoEmptyActionIsRecorded) {
    RemoveTable("ambientsound");
    TCommand<TArea> undo(nullptr, 10);
    g_pUndoManager = &undo;
    krtest::TestAreaViewer viewer;
    TArea area(nullptr, 1, 1, nullptr);
    TGITFile file(&viewer, nullptr);
    viewer.Attach(&file, &area);
    SetAmbience(file, 1, 2);
    file.SoundList.push_back(PlacedSound("snd_old", 1));
    EXPECT_TRUE(file.CreatePresetSoundInstances(kPresetPlace));
    EXPECT_TRUE(file.SoundList.empty());
    EXPECT_EQ(undo.GetUndoCount(), 1);
    undo.Clear();
    g_pUndoManager = nullptr;
}

// Turns per case and the extents before and after.
struct TurnCase {
    int turns;
    int oldWidth, oldHeight, newWidth, newHeight;
};

// (dx, dy) turned by the count, as the offsets of a turned polygon must be.
Vector TurnOffset(int turns, const Vector& offset) {
    switch (turns) {
        case 1: return {-offset.y, offset.x, offset.z};
        case 2: return {-offset.x, -offset.y, offset.z};
        default: return {offset.y, -offset.x, offset.z};
    }
}

Quaternion Heading(float degrees) {
    const float half = degrees * 3.14159265f / 360.0f;
    return {std::cos(half), 0.0f, 0.0f, std::sin(half)};
}

void ExpectNear(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation.
    const float sign = Quaternion::Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(a.w, sign * b.w, 1e-5f);
    EXPECT_NEAR(a.x, sign * b.x, 1e-5f);
    EXPECT_NEAR(a.y, sign * b.y, 1e-5f);
    EXPECT_NEAR(a.z, sign * b.z, 1e-5f);
}

class RotateArea : public krtest::AreaOpsTest {
protected:
    // One object of every point kind at (10, 5, 1) facing 30 degrees, a trigger and an
    // encounter at (10, 5, 2) with a 4 x 2 box of corners, and two spawn points.
    void Fill(TGITFile& file) {
        auto place = [&](TKRBase* object, TInstanceList& list) {
            object->SetPosition(10.0f, 5.0f, 1.0f);
            const Quaternion q = Heading(30.0f);
            object->SetOrientation(q.w, q.x, q.y, q.z);
            list.emplace_back(object);
        };
        place(new TKRItemInstance(nullptr), file.ItemList);
        place(new TKRCreatureInstance(nullptr, nullptr), file.CreatureList);
        place(new TKRDoorInstance(nullptr, nullptr), file.DoorList);
        place(new TKRPlaceableInstance(nullptr, nullptr), file.PlaceableList);
        place(new TKRSoundInstance(), file.SoundList);
        place(new TKRStoreInstance(nullptr), file.StoreList);
        place(new TKRWaypointInstance(nullptr, nullptr), file.WaypointList);
        auto box = [](TKRPolygon& polygon) {
            polygon.SetPosition(10.0f, 5.0f, 2.0f);
            for (const Vector& v : Corners()) polygon.Vertices.Add(new Vector(v));
            polygon.ResetWorkingPoints();
        };
        auto* trigger = new TKRTriggerInstance(nullptr, nullptr);
        box(*trigger);
        file.TriggerList.emplace_back(trigger);
        auto* encounter = new TKREncounterInstance(nullptr, nullptr);
        box(*encounter);
        encounter->AddSpawnPoint(1.0f, 0.0f, 0.0f, 0.0f, 10.0f, 5.0f, 0.5f);
        encounter->AddSpawnPoint(1.0f, 0.0f, 0.0f, 0.0f, 2.0f, 3.0f, 0.5f);
        file.EncounterList.emplace_back(encounter);
    }
    static std::vector<Vector> Corners() { return {{0, 0, 0}, {4, 0, 0.5f}, {4, 2, 0}, {0, 2, 0}}; }
};

TEST_F(RotateArea, EveryObjectTurnsWithTheArea) {
    struct Case {
        TurnCase turn;
        Vector expected;       // where (10, 5) goes
        Vector expectedSpawn;  // where (2, 3) goes
    };
    const Case cases[] = {
        {{1, 40, 20, 20, 40}, {15, 10, 0}, {17, 2, 0}},
        {{2, 40, 20, 40, 20}, {30, 15, 0}, {38, 17, 0}},
        {{3, 40, 20, 20, 40}, {5, 30, 0}, {3, 38, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("turns " + std::to_string(c.turn.turns));
        TGITFile file(nullptr, nullptr);
        Fill(file);
        file.RotateInstances(c.turn.turns, c.turn.oldWidth, c.turn.oldHeight, c.turn.newWidth, c.turn.newHeight,
                             nullptr);
        const Quaternion heading = Heading(30.0f + 90.0f * static_cast<float>(c.turn.turns));
        for (TInstanceList* list : {&file.ItemList, &file.CreatureList, &file.DoorList, &file.PlaceableList,
                                    &file.SoundList, &file.StoreList, &file.WaypointList}) {
            const TKRBase& object = *list->front();
            EXPECT_FLOAT_EQ(object.Position.x, c.expected.x);
            EXPECT_FLOAT_EQ(object.Position.y, c.expected.y);
            EXPECT_FLOAT_EQ(object.Position.z, 1.0f);
            ExpectNear(object.Orientation, heading);
        }
        for (TInstanceList* list : {&file.TriggerList, &file.EncounterList}) {
            TKRBase* held = list->front().get();
            const TKRPolygon& polygon = held->AsTrigger() ? static_cast<TKRPolygon&>(*held->AsTrigger())
                                                          : static_cast<TKRPolygon&>(*held->AsEncounter());
            EXPECT_FLOAT_EQ(polygon.Position.x, c.expected.x);
            EXPECT_FLOAT_EQ(polygon.Position.y, c.expected.y);
            EXPECT_FLOAT_EQ(polygon.Position.z, 2.0f);
            ExpectNear(polygon.Orientation, Heading(0.0f));
            ASSERT_EQ(polygon.Vertices.Count(), 4);
            ASSERT_EQ(polygon.GroundOutline.Count(), 4);
            for (int i = 0; i < 4; ++i) {
                const Vector expected = TurnOffset(c.turn.turns, Corners()[static_cast<size_t>(i)]);
                EXPECT_NEAR(polygon.Vertices[i]->x, expected.x, 1e-5f) << "corner " << i;
                EXPECT_NEAR(polygon.Vertices[i]->y, expected.y, 1e-5f) << "corner " << i;
                EXPECT_EQ(polygon.Vertices[i]->z, expected.z) << "corner " << i;
                EXPECT_NEAR(polygon.GroundOutline[i]->x, expected.x, 1e-5f) << "outline " << i;
            }
        }
        const auto& spawns = file.EncounterList.front()->AsEncounter()->SpawnPoints;
        ASSERT_EQ(spawns.size(), 2u);
        EXPECT_FLOAT_EQ(spawns[0]->Position.x, c.expected.x);
        EXPECT_FLOAT_EQ(spawns[0]->Position.y, c.expected.y);
        EXPECT_FLOAT_EQ(spawns[1]->Position.x, c.expectedSpawn.x);
        EXPECT_FLOAT_EQ(spawns[1]->Position.y, c.expectedSpawn.y);
        EXPECT_FLOAT_EQ(spawns[1]->Position.z, 0.5f);
        ExpectNear(spawns[1]->Orientation, Heading(90.0f * static_cast<float>(c.turn.turns)));
    }
}

// An area turned, turned back (as Undo does) and turned again (as Redo does): the turn back gives
// every place and facing back to the bit, the turn again what the first turn made, so that the
// saved area is the one before, then the one the command made.
TEST_F(RotateArea, ATurnBackGivesTheVeryValuesBackAndATurnAgainWhatTheTurnMade) {
    TGITFile file(nullptr, nullptr);
    Fill(file);
    const auto values = [&] {
        std::vector<float> all;
        const auto add = [&](const TKRBase& object) {
            for (float v : {object.Position.x, object.Position.y, object.Position.z, object.Orientation.w,
                            object.Orientation.x, object.Orientation.y, object.Orientation.z})
                all.push_back(v);
        };
        for (TInstanceList* list : {&file.ItemList, &file.CreatureList, &file.DoorList, &file.PlaceableList,
                                    &file.SoundList, &file.StoreList, &file.WaypointList})
            add(*list->front());
        for (const auto& point : file.EncounterList.front()->AsEncounter()->SpawnPoints) add(*point);
        return all;
    };
    for (const int turns : {1, 2, 3}) {
        SCOPED_TRACE("turns " + std::to_string(turns));
        const std::vector<float> before = values();
        file.RotateInstances(turns, 40, 20, turns == 2 ? 40 : 20, turns == 2 ? 20 : 40, nullptr);
        const std::vector<float> made = values();
        file.RotateInstances(4 - turns, turns == 2 ? 40 : 20, turns == 2 ? 20 : 40, 40, 20, nullptr);
        EXPECT_EQ(values(), before);
        file.RotateInstances(turns, 40, 20, turns == 2 ? 40 : 20, turns == 2 ? 20 : 40, nullptr);
        EXPECT_EQ(values(), made);
        file.RotateInstances(4 - turns, turns == 2 ? 40 : 20, turns == 2 ? 20 : 40, 40, 20, nullptr);
        EXPECT_EQ(values(), before);
    }
}

TEST_F(RotateArea, OtherTurnCountsChangeNothing) {
    for (int turns : {0, 4, -1}) {
        TGITFile file(nullptr, nullptr);
        Fill(file);
        TdlgProgress progress(nullptr, true);
        progress.SetTaskText(CExoString("before"));
        file.RotateInstances(turns, 40, 20, 20, 40, &progress);
        EXPECT_EQ(file.ItemList.front()->Position, Vector(10.0f, 5.0f, 1.0f));
        ExpectNear(file.ItemList.front()->Orientation, Heading(30.0f));
        EXPECT_EQ(file.TriggerList.front()->Position, Vector(10.0f, 5.0f, 2.0f));
        EXPECT_EQ(progress.lTask->Caption(), u"before");
    }
}

// The progress window as each message pass finds it.
struct ProgressSeen {
    int task, min, max, position;
    bool operator==(const ProgressSeen&) const = default;
};

TEST_F(RotateArea, ProgressShowsOneTaskPerListAndStepsPerObject) {
    TGITFile file(nullptr, nullptr);
    Fill(file);
    // A second item and a second waypoint, so the lists differ in length.
    file.ItemList.emplace_back(new TKRItemInstance(nullptr));
    file.WaypointList.emplace_back(new TKRWaypointInstance(nullptr, nullptr));
    TdlgProgress progress(nullptr, true);
    progress.TaskCount = 11;
    // Every message pass runs the recorder, which posts itself again; a pass may run it several
    // times, so only changes are kept.
    std::vector<ProgressSeen> seen;
    const auto keep = [](std::vector<ProgressSeen>& states, const ProgressSeen& state) {
        if (states.empty() || !(states.back() == state)) states.push_back(state);
    };
    std::function<void()> record = [&]() {
        keep(seen, {progress.CurrentTask, progress.pbTask->Min(), progress.pbTask->Max(), progress.pbTask->Position()});
        plat::ui::Application->Post(record, &seen);
    };
    plat::ui::Application->Post(record, &seen);
    file.RotateInstances(1, 40, 20, 20, 40, &progress);
    plat::ui::Application->CancelPosted(&seen);
    EXPECT_EQ(progress.lTask->Caption(), Text(53176));

    // Each list: its task number, the range 0 to count + 1 and the list's index as position
    // (held within the range), then one step per object.
    std::vector<ProgressSeen> expected;
    const struct {
        int task, index, count;
    } lists[] = {{1, 0, 2}, {2, 1, 1}, {3, 2, 1}, {4, 3, 1}, {5, 4, 1}, {6, 5, 1}, {7, 6, 2}, {9, 8, 1}, {10, 9, 1}};
    for (const auto& list : lists) {
        const int max = list.count + 1;
        int position = std::min(list.index, max);
        keep(expected, {list.task, 0, max, position});
        for (int i = 0; i < list.count; ++i) {
            position = std::min(position + 1, max);
            keep(expected, {list.task, 0, max, position});
        }
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(RotateArea, HandlersRunningDuringTheTurnCannotEditTheLists) {
    TGITFile file(nullptr, nullptr);
    Fill(file);
    auto* progress = new TdlgProgress(nullptr, true);
    bool ran = false;
    plat::ui::Application->Post([&]() {
        ran = true;
        // A nested turn and the ambience update are refused while the walk runs; the handler
        // then destroys the progress window, which the walk must notice.
        file.RotateInstances(1, 40, 20, 20, 40, nullptr);
        file.SoundList.front()->AsSound()->GeneratedType = 1;
        EXPECT_FALSE(file.CreatePresetSoundInstances(kPresetPlace));
        delete progress;
    });
    file.RotateInstances(1, 40, 20, 20, 40, progress);
    EXPECT_TRUE(ran);
    for (TInstanceList* list : {&file.ItemList, &file.SoundList, &file.WaypointList}) {
        EXPECT_FLOAT_EQ(list->front()->Position.x, 15.0f);
        EXPECT_FLOAT_EQ(list->front()->Position.y, 10.0f);
    }
    EXPECT_EQ(file.SoundList.size(), 1u);
}

class CollectItems : public krtest::AreaOpsTest {
protected:
    // A named placed item; its Tag tells it apart.
    static TKRItemInstance* Item(const char* tag) {
        auto* item = new TKRItemInstance(nullptr);
        item->Tag = CExoString(tag);
        return item;
    }
    static void Hold(TKRContainer& container, TKRItemInstance* item) {
        auto entry = std::make_unique<KRInventoryObjectRef>();
        entry->Instance.reset(item);
        container.Items->push_back(std::move(entry));
    }
    static std::string Tags(const std::vector<TKRItemInstance*>& items) {
        std::string text;
        for (const TKRItemInstance* item : items) text += std::string(item->Tag.Text()) + " ";
        return text;
    }
};

TEST_F(CollectItems, HoldersFollowTheirItemsInListAndPageOrder) {
    TGITFile file(nullptr, nullptr);
    // A creature with a bag in a bag in its backpack and a blade in its right hand.
    auto* creature = new TKRCreatureInstance(nullptr, nullptr);
    TKRItemInstance* outer = Item("outer");
    TKRItemInstance* inner = Item("inner");
    Hold(*inner, Item("gem"));
    Hold(*outer, inner);
    Hold(*creature, outer);
    auto blade = std::make_unique<KRInventoryObjectRef>();
    blade->Instance.reset(Item("blade"));
    (*creature->Equipment)[4] = std::move(blade);
    file.CreatureList.emplace_back(creature);
    auto* emptyHanded = new TKRCreatureInstance(nullptr, nullptr);
    file.CreatureList.emplace_back(emptyHanded);
    // A chest holding a coin.
    auto* chest = new TKRPlaceableInstance(nullptr, nullptr);
    Hold(*chest, Item("coin"));
    file.PlaceableList.emplace_back(chest);
    // A bag on the ground holding a ring, and an empty bag.
    TKRItemInstance* bag = Item("bag");
    Hold(*bag, Item("ring"));
    file.ItemList.emplace_back(bag);
    TKRItemInstance* emptyBag = Item("empty");
    file.ItemList.emplace_back(emptyBag);
    // A store with stock on the pages of ids 3, 0 and 1.
    auto* store = new TKRStoreInstance(nullptr);
    Hold(*store->Page(3), Item("page3"));
    Hold(*store->Page(0), Item("page0"));
    Hold(*store->Page(1), Item("page1"));
    file.StoreList.emplace_back(store);
    file.StoreList.emplace_back(new TKRStoreInstance(nullptr));

    std::vector<TKRItemInstance*> items, placedItems;
    std::vector<TKRCreatureInstance*> creatures;
    std::vector<TKRPlaceableInstance*> placeables;
    std::vector<TKRStoreInstance*> stores;
    file.CollectInventoryItems(items, &creatures, &placedItems, &placeables, &stores, true);
    EXPECT_EQ(Tags(items), "gem inner outer blade coin ring bag empty page0 page1 page3 ");
    EXPECT_EQ(creatures, std::vector<TKRCreatureInstance*>{creature});
    EXPECT_EQ(placeables, std::vector<TKRPlaceableInstance*>{chest});
    EXPECT_EQ(placedItems, std::vector<TKRItemInstance*>{bag});
    EXPECT_EQ(stores, std::vector<TKRStoreInstance*>{store});

    // Without the flag the items on the ground are left out; the holder lists may be null.
    items.clear();
    file.CollectInventoryItems(items, nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(Tags(items), "gem inner outer blade coin ring page0 page1 page3 ");
}

}  // namespace
