/*
 * Builds a populated area instance file for tests and reads saved files back for checking. SetUp
 * registers the work directory with the resource manager, and OpenWritten rescans it before
 * loading, so a file written in the middle of a test can be found. FillArea supplies the content,
 * and DumpList reduces one list of a loaded GFF to struct ids and one text field, which a test can
 * compare directly.
 */
#include "gitfilefixture.h"

#include <gtest/gtest.h>

#include "module/scriptvariables.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/soundinstance.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"

namespace krtest {

// The two vectors run in parallel: an entry in structIds and the one at the same index in texts
// come from the same element. A missing list gives an empty dump, just as a list without elements
// does.
ListDump DumpList(CResGFF& gff, const char* label, const char* field) {
    ListDump dump;
    CResStruct top;
    CResList list;
    if (!gff.GetTopLevelStruct(&top) || !gff.GetList(&list, &top, label)) return dump;
    for (uint32_t i = 0; i < gff.GetListCount(&list); ++i) {
        CResStruct element;
        // A skipped element leaves no gap, so later entries sit at a lower index than in the file.
        if (!gff.GetListElement(&element, &list, i)) continue;
        dump.structIds.push_back(gff.GetStructID(&element));
        bool found = false;
        // The found flag is not consulted, so an element lacking the field still adds a text and
        // the vectors stay equal in length.
        dump.texts.emplace_back(gff.GetString(&element, field, found).Text());
    }
    return dump;
}

void GitFileTest::SetUp() {
    ResManTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so it has to be checked here
    // before resman is used.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
}

void GitFileTest::Rescan() { ASSERT_TRUE(resman->RefreshResourceDirectory(CExoString("WORKTEMP:"))); }

std::string GitFileTest::WorkPath(const std::string& file) const { return temp.PathOf("work/" + file); }

std::unique_ptr<CResGFF> GitFileTest::OpenWritten(const std::string& file, uint16_t type, const char* fileType) {
    Rescan();
    auto gff = std::make_unique<CResGFF>(type, fileType, CResRef(CExoString(file.c_str())));
    // This check is not fatal: the caller gets a non-null object even when loading failed.
    EXPECT_TRUE(gff->IsLoaded()) << file;
    return gff;
}

namespace {

// Returns the concrete type, so that calls such as SetPosition can be chained.
template <class Kind>
Kind& Tagged(Kind& object, const char* tag, const char* comment) {
    object.Tag = CExoString(tag);
    object.Comment = CExoString(comment);
    return object;
}

// Corners are offsets from the polygon's position: size 6 at (20, 20) covers 20 to 26 on both
// axes.
void AddCorners(TKRPolygon& polygon, float size) {
    polygon.Vertices.Add(new Vector{0, 0, 0});
    polygon.Vertices.Add(new Vector{size, 0, 0});
    polygon.Vertices.Add(new Vector{size, size, 0});
    polygon.Vertices.Add(new Vector{0, size, 0});
}

}  // namespace

void GitFileTest::FillArea(TGITFile& file) {
    auto creature = std::make_unique<TKRCreatureInstance>(nullptr, nullptr);
    Tagged(*creature, "CREATURE_1", "creature note").SetPosition(2, 3, 0);
    creature->Orientation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);  // a facing that reads back exactly
    file.CreatureList.push_back(std::move(creature));

    auto door = std::make_unique<TKRDoorInstance>();
    Tagged(*door, "DOOR_1", "door note").SetPosition(10, 12, 0);
    door->AnimationState = 1;  // what a door without a visible model reads back
    file.DoorList.push_back(std::move(door));

    auto encounter = std::make_unique<TKREncounterInstance>();
    Tagged(*encounter, "ENCOUNTER_1", "encounter note").SetPosition(20, 20, 0);
    AddCorners(*encounter, 6);
    // Spawn points take area coordinates, unlike the corners, so (21, 22) lies inside the square.
    encounter->AddSpawnPoint(1, 0, 0, 0, 21, 22, 0);
    encounter->AddSpawnPoint(1, 0, 0, 0, 24, 23, 0);
    file.EncounterList.push_back(std::move(encounter));

    auto item = std::make_unique<TKRItemInstance>(nullptr);
    Tagged(*item, "ITEM_1", "item note").SetPosition(5, 6, 0);
    file.ItemList.push_back(std::move(item));

    auto placeable = std::make_unique<TKRPlaceableInstance>();
    Tagged(*placeable, "PLACEABLE_1", "placeable note").SetPosition(7, 8, 0);
    file.PlaceableList.push_back(std::move(placeable));

    auto sound = std::make_unique<TKRSoundInstance>();
    Tagged(*sound, "SOUND_1", "sound note").SetPosition(3, 4, 1);
    file.SoundList.push_back(std::move(sound));

    auto store = std::make_unique<TKRStoreInstance>(nullptr);
    Tagged(*store, "STORE_1", "store note").SetPosition(9, 9, 0);
    file.StoreList.push_back(std::move(store));

    auto trigger = std::make_unique<TKRTriggerInstance>();
    Tagged(*trigger, "TRIGGER_1", "trigger note").SetPosition(30, 30, 0);
    AddCorners(*trigger, 4);
    file.TriggerList.push_back(std::move(trigger));

    auto waypoint = std::make_unique<TKRWaypointInstance>();
    Tagged(*waypoint, "WAYPOINT_1", "waypoint note").SetPosition(1, 1, 0);
    file.WaypointList.push_back(std::move(waypoint));

    file.Variables->GetList().push_back(new TKRScriptVariable("nVisits", 3));
    // No two values set here are equal, so fields swapped in saving or loading show up.
    AreaAudio audio;
    audio.AmbientSndDay = 2;
    audio.AmbientSndNight = 3;
    audio.AmbientSndDayVol = 90;
    audio.AmbientSndNitVol = 40;
    audio.EnvAudio = 4;
    audio.MusicBattle = 5;
    audio.MusicDay = 6;
    audio.MusicNight = 7;
    audio.MusicDelay = 8000;
    file.SetAreaAudio(audio);
}

}  // namespace krtest
