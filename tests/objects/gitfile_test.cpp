// The area instance file: the layout of both files, the audio block, the load modes with their
// pass-through lists, doors without a model, and the names of the saved files.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exobase/resgff.h"
#include "gitfilefixture.h"
#include "module/scriptvariables.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/gitfile.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"

namespace {

using krtest::DumpList;
using krtest::FieldLabels;

// Both saved files list their object lists in exactly this order. In the instance file they follow
// AreaProperties and VarTable, while in the comment file they are the whole top level. The labels
// are compared as complete vectors, so adding, dropping or moving a list in the writer means
// changing this array too.
constexpr const char* kSaveOrder[] = {"Creature List", "Door List",   "Encounter List", "List",          "SoundList",
                                      "StoreList",     "TriggerList", "WaypointList",   "Placeable List"};

// One object list as it must appear in both files: the same label and struct id in each, with the
// tags read from the instance file and the comments from the comment file. Entry n of one belongs
// to entry n of the other, so both vectors need the same length.
struct ListExpectation {
    const char* label;
    // Carried by every element of the list in both files. It is not the kind code that
    // GetInstanceList takes: creatures have struct id 4 but kind 1, and triggers have struct id 1
    // but kind 5.
    uint32_t structId;
    std::vector<std::string> comments;
    std::vector<std::string> tags;
};

// The lists of the filled area, in the order they are written.
std::vector<ListExpectation> FilledLists() {
    // These texts must match what FillArea puts into the area, one object per list. The items are
    // the ones under the bare label "List".
    return {
        {"Creature List", 4, {"creature note"}, {"CREATURE_1"}},
        {"Door List", 8, {"door note"}, {"DOOR_1"}},
        {"Encounter List", 7, {"encounter note"}, {"ENCOUNTER_1"}},
        {"List", 0, {"item note"}, {"ITEM_1"}},
        {"SoundList", 6, {"sound note"}, {"SOUND_1"}},
        {"StoreList", 11, {"store note"}, {"STORE_1"}},
        {"TriggerList", 1, {"trigger note"}, {"TRIGGER_1"}},
        {"WaypointList", 5, {"waypoint note"}, {"WAYPOINT_1"}},
        {"Placeable List", 9, {"placeable note"}, {"PLACEABLE_1"}},
    };
}

// Shares its name with the fixture it derives from, so the tests here can use TEST_F with the
// plain name. The work folder, FillArea, Rescan and OpenWritten are inherited.
class GitFileTest : public krtest::GitFileTest {};

// Saves a filled area, lets the TGITFile go, and then inspects the two written files field by
// field through CResGFF. What is checked is therefore the content on disk and not the state of the
// object that wrote it.
TEST_F(GitFileTest, SavedLayoutMatchesTheListedFieldsOrderAndStructIds) {
    {
        TGITFile file(nullptr, nullptr);
        FillArea(file);
        ASSERT_TRUE(file.Save(CExoString(WorkPath("layout.git").c_str())));
        // Nothing was loaded here, so the name can only come from the save: the file takes the
        // saved name, without folder and extension, as its area resref.
        CResRef resRef;
        file.GetAreaResRef(resRef);
        EXPECT_STREQ(CExoString(resRef).Text(), "layout");
    }
    auto git = OpenWritten("layout", TGITFile::kInstanceType, "GIT ");
    auto gic = OpenWritten("layout", TGITFile::kCommentType, "GIC ");
    ASSERT_TRUE(git->IsLoaded() && gic->IsLoaded());

    CResStruct top;
    ASSERT_TRUE(git->GetTopLevelStruct(&top));
    // The complete top level is two fixed fields and then the nine lists, eleven labels in all. An
    // extra field would fail the comparison just as a missing one would.
    std::vector<std::string> expectedTop = {"AreaProperties", "VarTable"};
    expectedTop.insert(expectedTop.end(), std::begin(kSaveOrder), std::end(kSaveOrder));
    EXPECT_EQ(FieldLabels(*git, top), expectedTop);
    EXPECT_EQ(git->GetFieldType(&top, "AreaProperties"), CResGFF::FIELD_STRUCT);

    CResStruct properties;
    ASSERT_TRUE(git->GetStruct(&properties, &top, "AreaProperties"));
    EXPECT_EQ(git->GetStructID(&properties), 100u);
    // This table serves twice: each pair gives a field's expected value, and the order of the
    // pairs is the order in which the fields must stand in the struct. Keep new fields at the
    // position where they are written.
    const std::vector<std::pair<std::string, int32_t>> audio = {
        {"AmbientSndDay", 2}, {"AmbientSndNight", 3}, {"AmbientSndDayVol", 90}, {"AmbientSndNitVol", 40},
        {"EnvAudio", 4},      {"MusicBattle", 5},     {"MusicDay", 6},          {"MusicNight", 7},
        {"MusicDelay", 8000}};
    std::vector<std::string> audioLabels;
    for (const auto& [label, value] : audio) {
        audioLabels.push_back(label);
        EXPECT_EQ(git->GetFieldType(&properties, label.c_str()), CResGFF::FIELD_INT) << label;
        bool found = false;
        EXPECT_EQ(git->GetInt(&properties, label.c_str(), found), value) << label;
    }
    EXPECT_EQ(FieldLabels(*git, properties), audioLabels);

    CResList variables;
    ASSERT_TRUE(git->GetList(&variables, &top, "VarTable"));
    EXPECT_EQ(git->GetListCount(&variables), 1u);

    CResStruct commentTop;
    ASSERT_TRUE(gic->GetTopLevelStruct(&commentTop));
    // The comment file has the same nine lists but neither AreaProperties nor VarTable, so the
    // audio values and variables exist in the instance file alone.
    EXPECT_EQ(FieldLabels(*gic, commentTop), std::vector<std::string>(std::begin(kSaveOrder), std::end(kSaveOrder)));
    for (const ListExpectation& list : FilledLists()) {
        SCOPED_TRACE(list.label);
        EXPECT_EQ(git->GetFieldType(&top, list.label), CResGFF::FIELD_LIST);
        EXPECT_EQ(gic->GetFieldType(&commentTop, list.label), CResGFF::FIELD_LIST);
        const krtest::ListDump instances = DumpList(*git, list.label, "Tag");
        const krtest::ListDump comments = DumpList(*gic, list.label, "Comment");
        EXPECT_EQ(instances.texts, list.tags);
        EXPECT_EQ(comments.texts, list.comments);
        // The expected ids are the list's struct id repeated once per tag, so {"CREATURE_1"} with
        // id 4 gives {4}. The next check uses the tag count for the comment file as well, which
        // ties the number of comments to the number of objects.
        EXPECT_EQ(instances.structIds, std::vector<uint32_t>(list.tags.size(), list.structId));
        EXPECT_EQ(comments.structIds, std::vector<uint32_t>(list.tags.size(), list.structId));
    }
    // The encounter's spawn points and the trigger's corners travel inside their entries.
    CResList encounters;
    CResStruct encounter;
    ASSERT_TRUE(git->GetList(&encounters, &top, "Encounter List"));
    ASSERT_TRUE(git->GetListElement(&encounter, &encounters, 0));
    CResList spawnPoints;
    ASSERT_TRUE(git->GetList(&spawnPoints, &encounter, "SpawnPointList"));
    EXPECT_EQ(git->GetListCount(&spawnPoints), 2u);
}

// Round trip: save, load by name, save under a second name, and compare bytes. Equality holds only
// if the load loses nothing the writer emits, the order is stable, and neither file stores its own
// name, since "first" and "second" differ.
TEST_F(GitFileTest, LoadedAreaSavesAgainByteForByte) {
    {
        TGITFile file(nullptr, nullptr);
        FillArea(file);
        ASSERT_TRUE(file.Save(CExoString(WorkPath("first.git").c_str())));
    }
    // The load asks for the area by resource name and not by path, so the rescan has to come
    // between writing the files and loading them.
    Rescan();
    TGITFile loaded(nullptr, nullptr);
    loaded.Load(CExoString("first"));
    CResRef resRef;
    loaded.GetAreaResRef(resRef);
    EXPECT_STREQ(CExoString(resRef).Text(), "first");
    EXPECT_EQ(loaded.CreatureList.size(), 1u);
    EXPECT_EQ(loaded.DoorList.size(), 1u);
    ASSERT_EQ(loaded.EncounterList.size(), 1u);
    EXPECT_EQ(loaded.EncounterList[0]->AsEncounter()->SpawnPoints.size(), 2u);
    EXPECT_EQ(loaded.TriggerList[0]->AsTrigger()->Vertices.Count(), 4);
    EXPECT_STREQ(loaded.WaypointList[0]->AsWaypoint()->Comment.Text(), "waypoint note");
    EXPECT_EQ(loaded.Variables->Count(), 1);
    // A full load turns every list into objects and keeps no source documents. A partial load does
    // keep them, because its save still needs the entries that it passed through.
    EXPECT_FALSE(loaded.HoldsLoadedDocuments());
    ASSERT_TRUE(loaded.Save(CExoString(WorkPath("second.git").c_str())));
    EXPECT_EQ(temp.ReadFile("work/second.git"), temp.ReadFile("work/first.git"));
    EXPECT_EQ(temp.ReadFile("work/second.gic"), temp.ReadFile("work/first.gic"));
}

// Writes an instance file of three waypoints and a comment file with the given comments.
void WriteWaypoints(const std::string& path, const std::vector<const char*>& comments,
                    bool withCommentList) {
    // The files are built directly with CResGFF because a save writes one comment per object and
    // so could not produce lists of unequal length. An ASSERT that fails here leaves only this
    // helper; the calling test carries on.
    CResGFF git;
    CResStruct top;
    ASSERT_TRUE(git.CreateFile(&top, "GIT ", "V3.2"));
    CResList list;
    ASSERT_TRUE(git.AddList(&list, &top, "WaypointList"));
    for (const char* tag : {"WP_A", "WP_B", "WP_C"}) {
        CResStruct element;
        // Struct id 5 is the id that saved waypoint entries carry in both files, as FilledLists
        // shows.
        ASSERT_TRUE(git.AddListElement(&element, &list, 5));
        git.SetString(&element, CExoString(tag), "Tag");
    }
    ASSERT_TRUE(git.WriteFile((path + ".git").c_str()));
    CResGFF gic;
    // From here on top and list refer to the comment file. The instance file must already be
    // written by now, because its handles are overwritten.
    ASSERT_TRUE(gic.CreateFile(&top, "GIC ", "V3.2"));
    // Without the list the comment file is valid but has an empty top level, which is a different
    // input from a list that is present and has no elements.
    if (withCommentList) {
        ASSERT_TRUE(gic.AddList(&list, &top, "WaypointList"));
        for (const char* comment : comments) {
            CResStruct element;
            ASSERT_TRUE(gic.AddListElement(&element, &list, 5));
            gic.SetString(&element, CExoString(comment), "Comment");
        }
    }
    ASSERT_TRUE(gic.WriteFile((path + ".gic").c_str()));
}

// Three waypoints meet comment lists of three, one and four entries, and no list at all. With only
// "one" given, the result is "one" and two empty comments; with four given, "four" belongs to no
// object and is dropped, also from the file saved afterwards.
TEST_F(GitFileTest, CommentsPairByPositionAndShortCommentListsLeaveTheRestWithout) {
    struct Case {
        std::vector<const char*> comments;
        bool withList;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"one", "two", "three"}, true, {"one", "two", "three"}},
        {{"one"}, true, {"one", "", ""}},
        {{"one", "two", "three", "four"}, true, {"one", "two", "three"}},
        {{}, false, {"", "", ""}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // The counter goes up here, after the trace has taken its value, so the number in a
        // failure message is the one in the file name. Each case gets its own files, pairs0 to
        // pairs3.
        const std::string name = "pairs" + std::to_string(n++);
        WriteWaypoints(WorkPath(name), c.comments, c.withList);
        Rescan();
        TGITFile file(nullptr, nullptr);
        file.Load(CExoString(name.c_str()));
        std::vector<std::string> got;
        for (const auto& object : file.WaypointList) got.emplace_back(object->AsWaypoint()->Comment.Text());
        EXPECT_EQ(got, c.expected);
        // Saved again, the comment file holds one element per object.
        ASSERT_TRUE(file.Save(CExoString(WorkPath(name + "_saved").c_str())));
        auto gic = OpenWritten(name + "_saved", TGITFile::kCommentType, "GIC ");
        EXPECT_EQ(DumpList(*gic, "WaypointList", "Comment").texts, c.expected);
    }
}

// Calls ReadAreaProperties directly on a GFF built in memory, so no file is written or loaded and
// only the audio block is under test.
TEST_F(GitFileTest, AreaPropertiesFillTheAudioBlock) {
    struct Field {
        const char* label;
        int32_t value;
    };
    struct Case {
        const char* name;
        // Separates a missing AreaProperties struct, which leaves the audio block as it was, from
        // one that is present but empty, which resets every field to its default.
        bool withStruct;
        std::vector<Field> fields;
        AreaAudio expected;
    };
    // Nine different values, none of them a default, so a field that was left alone can be told
    // from one that was reset, and two swapped fields would show up.
    AreaAudio before;
    before.AmbientSndDay = 11;
    before.AmbientSndNight = 12;
    before.AmbientSndDayVol = 13;
    before.AmbientSndNitVol = 14;
    before.EnvAudio = 15;
    before.MusicBattle = 16;
    before.MusicDay = 17;
    before.MusicNight = 18;
    before.MusicDelay = 19;
    // Expected values follow the member order of AreaAudio. Once the struct exists, absent fields
    // become 0, except the two ambient volumes, which become 127. Volumes keep only their low
    // byte: 300 becomes 300 - 256 = 44, and -1 becomes 255.
    const Case cases[] = {
        {"none", false, {}, before},
        {"empty", true, {}, {0, 0, 127, 127, 0, 0, 0, 0, 0}},
        {"partial", true, {{"MusicDay", 4}, {"AmbientSndNitVol", 300}}, {0, 0, 127, 44, 0, 0, 4, 0, 0}},
        {"full",
         true,
         {{"AmbientSndDay", 1},
          {"AmbientSndNight", 2},
          {"AmbientSndDayVol", 3},
          {"AmbientSndNitVol", -1},
          {"EnvAudio", 5},
          {"MusicBattle", 6},
          {"MusicDay", 7},
          {"MusicNight", 8},
          {"MusicDelay", 9}},
         {1, 2, 3, 255, 5, 6, 7, 8, 9}},
        // A field of another type counts as missing.
        {"mistyped", true, {}, {0, 0, 127, 127, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResGFF git;
        CResStruct top;
        ASSERT_TRUE(git.CreateFile(&top, "GIT ", "V3.2"));
        if (c.withStruct) {
            CResStruct properties;
            ASSERT_TRUE(git.AddStruct(&properties, &top, "AreaProperties", 100));
            for (const Field& field : c.fields) git.SetInt(&properties, field.value, field.label);
            // MusicDay is stored as the string "7" here, and the expected result is the default 0:
            // the text is not converted to a number.
            if (std::string(c.name) == "mistyped") git.SetString(&properties, CExoString("7"), "MusicDay");
        }
        TGITFile file(nullptr, nullptr);
        file.SetAreaAudio(before);
        file.ReadAreaProperties(&git, &top);
        AreaAudio got;
        file.GetAreaAudio(got);
        EXPECT_EQ(got.AmbientSndDay, c.expected.AmbientSndDay);
        EXPECT_EQ(got.AmbientSndNight, c.expected.AmbientSndNight);
        EXPECT_EQ(got.AmbientSndDayVol, c.expected.AmbientSndDayVol);
        EXPECT_EQ(got.AmbientSndNitVol, c.expected.AmbientSndNitVol);
        EXPECT_EQ(got.EnvAudio, c.expected.EnvAudio);
        EXPECT_EQ(got.MusicBattle, c.expected.MusicBattle);
        EXPECT_EQ(got.MusicDay, c.expected.MusicDay);
        EXPECT_EQ(got.MusicNight, c.expected.MusicNight);
        EXPECT_EQ(got.MusicDelay, c.expected.MusicDelay);
    }
}

TEST_F(GitFileTest, NewFileAndClearKeepWhatTheyShould) {
    TGITFile file(nullptr, nullptr);
    AreaAudio audio;
    file.GetAreaAudio(audio);
    EXPECT_EQ(audio.AmbientSndDay, 0);
    EXPECT_EQ(audio.AmbientSndDayVol, 0);
    // A new file starts with a music delay of 5000 and volumes of 0. These differ from the
    // defaults for fields missing in a loaded struct, where the delay is 0 and the volumes are
    // 127.
    EXPECT_EQ(audio.MusicDelay, 5000);
    EXPECT_EQ(file.LoadMode, kGitLoadAll);
    FillArea(file);
    // KeptForUndo owns its objects separately from the nine instance lists, so clearing the area
    // must not destroy them.
    file.KeptForUndo.push_back(std::make_unique<TKRWaypointInstance>());
    // The mode can be changed although the area is full, because its objects were added by hand
    // and no partly loaded documents are held. Clear must then keep this mode.
    ASSERT_TRUE(file.SetLoadMode(kGitLoadEncounters));
    file.Clear();
    for (int32_t kind : {1, 2, 4, 5, 6, 8, 9, 12, 15}) EXPECT_TRUE(file.GetInstanceList(kind)->empty()) << kind;
    EXPECT_EQ(file.Variables->Count(), 0);
    EXPECT_EQ(file.KeptForUndo.size(), 1u);
    EXPECT_EQ(file.LoadMode, kGitLoadEncounters);
    file.GetAreaAudio(audio);
    // 8000 is the delay FillArea set. Clear empties the lists and variables but does not return
    // the audio block to the 5000 of a new file.
    EXPECT_EQ(audio.MusicDelay, 8000);
}

TEST_F(GitFileTest, KindCodesAndBlueprintTypesNameTheirLists) {
    TGITFile file(nullptr, nullptr);
    // The comparison is by address, so the lookup must return the member list itself, which
    // callers can change. Codes without a list, including 0 and negative ones, give null.
    const std::pair<int32_t, TInstanceList*> kinds[] = {
        {1, &file.CreatureList}, {2, &file.ItemList},     {4, &file.EncounterList}, {5, &file.TriggerList},
        {6, &file.WaypointList}, {8, &file.DoorList},     {9, &file.PlaceableList}, {12, &file.StoreList},
        {15, &file.SoundList},   {3, nullptr},            {7, nullptr},             {0, nullptr},
        {10, nullptr},           {-1, nullptr}};
    for (const auto& [kind, list] : kinds) EXPECT_EQ(file.GetInstanceList(kind), list) << kind;
    // Two resource types lead to each list, except for the waypoints, where 2058 finds the list
    // but its neighbour 2057 gives null.
    const std::pair<uint16_t, TInstanceList*> types[] = {
        {2024, &file.ItemList},      {2025, &file.ItemList},      {2026, &file.CreatureList},
        {2027, &file.CreatureList},  {2031, &file.TriggerList},   {2032, &file.TriggerList},
        {2034, &file.SoundList},     {2035, &file.SoundList},     {2039, &file.EncounterList},
        {2040, &file.EncounterList}, {2041, &file.DoorList},      {2042, &file.DoorList},
        {2043, &file.PlaceableList}, {2044, &file.PlaceableList}, {2050, &file.StoreList},
        {2051, &file.StoreList},     {2058, &file.WaypointList},  {2057, nullptr},
        {2023, nullptr},             {2033, nullptr},             {0, nullptr}};
    for (const auto& [type, list] : types) EXPECT_EQ(file.GetInstanceListByResType(type), list) << type;
}

// Which lists a mode loads as objects (by kind code), and which it passes through.
struct ModeCase {
    int32_t mode;
    // Kind codes as GetInstanceList takes them. Together with the passed kinds they must cover all
    // nine, with no kind in both.
    std::vector<int32_t> loaded;
    std::vector<int32_t> passed;
    // The FullLoad value expected right after SetLoadMode. It also decides whether documents are
    // held after the load: 0 means they are.
    int32_t fullLoad;
};

// Kind 15 has no case of its own and gets its label from the default, so any unknown code would
// also read as the sounds. Callers must pass only the nine valid kinds.
const char* LabelOfKind(int32_t kind) {
    switch (kind) {
        case 1: return "Creature List";
        case 2: return "List";
        case 4: return "Encounter List";
        case 5: return "TriggerList";
        case 6: return "WaypointList";
        case 8: return "Door List";
        case 9: return "Placeable List";
        case 12: return "StoreList";
        default: return "SoundList";
    }
}

// Loads one saved area in three modes and saves each result twice. Whatever a mode turned into
// objects, both saved files must again hold the tags and comments of all nine lists.
TEST_F(GitFileTest, LoadModesLoadSomeListsAndPassTheOthersThrough) {
    {
        TGITFile file(nullptr, nullptr);
        FillArea(file);
        ASSERT_TRUE(file.Save(CExoString(WorkPath("modes.git").c_str())));
    }
    const std::vector<int32_t> every = {1, 2, 4, 5, 6, 8, 9, 12, 15};
    // What the original file holds, read before the loads: a resource has one reader at a time.
    std::map<int32_t, std::vector<std::string>> originalTags;
    std::map<int32_t, std::vector<std::string>> originalComments;
    std::map<int32_t, std::vector<std::string>> originalFields;
    {
        auto original = OpenWritten("modes", TGITFile::kInstanceType, "GIT ");
        auto comments = OpenWritten("modes", TGITFile::kCommentType, "GIC ");
        CResStruct top;
        ASSERT_TRUE(original->GetTopLevelStruct(&top));
        for (int32_t kind : every) {
            originalTags[kind] = DumpList(*original, LabelOfKind(kind), "Tag").texts;
            originalComments[kind] = DumpList(*comments, LabelOfKind(kind), "Comment").texts;
            CResList list;
            CResStruct element;
            ASSERT_TRUE(original->GetList(&list, &top, LabelOfKind(kind)));
            ASSERT_TRUE(original->GetListElement(&element, &list, 0));
            // The labels of the first entry in each list, kept so that entries which never became
            // objects can be compared with the source, field by field.
            originalFields[kind] = FieldLabels(*original, element);
        }
    }
    // Mode 1 builds triggers, waypoints and doors, and mode 15 only the encounters. The 15 in the
    // first column is a mode, not the kind code of the sounds.
    const ModeCase cases[] = {
        {0, every, {}, 1},
        {1, {5, 6, 8}, {1, 2, 4, 9, 12, 15}, 0},
        {15, {4}, {1, 2, 5, 6, 8, 9, 12, 15}, 0},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        TGITFile file(nullptr, nullptr);
        ASSERT_TRUE(file.SetLoadMode(c.mode));
        EXPECT_EQ(file.FullLoad, c.fullLoad);
        file.Load(CExoString("modes"));
        for (int32_t kind : every) {
            const bool loaded = std::find(c.loaded.begin(), c.loaded.end(), kind) != c.loaded.end();
            EXPECT_EQ(file.GetInstanceList(kind)->size(), loaded ? 1u : 0u) << kind;
        }
        // Documents stay held exactly when some lists were passed through, since those entries
        // have no objects to be written from.
        EXPECT_EQ(file.HoldsLoadedDocuments(), c.fullLoad == 0);
        // Two saves of one load both carry the passed-through entries.
        for (int save = 0; save < 2; ++save) {
            SCOPED_TRACE(save);
            const std::string name = "modes" + std::to_string(c.mode) + "_" + std::to_string(save);
            ASSERT_TRUE(file.Save(CExoString(WorkPath(name).c_str())));
            auto git = OpenWritten(name, TGITFile::kInstanceType, "GIT ");
            auto gic = OpenWritten(name, TGITFile::kCommentType, "GIC ");
            for (int32_t kind : every) {
                const char* label = LabelOfKind(kind);
                EXPECT_EQ(DumpList(*git, label, "Tag").texts, originalTags[kind]) << label;
                EXPECT_EQ(DumpList(*gic, label, "Comment").texts, originalComments[kind]) << label;
            }
        }
        // The passed-through entries keep every field.
        auto git = OpenWritten("modes" + std::to_string(c.mode) + "_1", TGITFile::kInstanceType, "GIT ");
        CResStruct top;
        ASSERT_TRUE(git->GetTopLevelStruct(&top));
        // Mode 0 passes nothing, so this loop does work only for modes 1 and 15. It looks at the
        // second save, whose passed entries must be as complete as those of the first.
        for (int32_t kind : c.passed) {
            CResList list;
            CResStruct element;
            ASSERT_TRUE(git->GetList(&list, &top, LabelOfKind(kind)));
            ASSERT_TRUE(git->GetListElement(&element, &list, 0));
            EXPECT_EQ(FieldLabels(*git, element), originalFields[kind]) << kind;
        }
    }
}

// Each list has two codes, one that loads it as objects and one that does not, and neither may
// touch the other lists. Codes outside the known set change only the FullLoad flag.
TEST_F(GitFileTest, SingleListCodesSetOneListAndUnknownCodesSetTheFullLoadFlag) {
    struct Case {
        int32_t code;
        int slot;
        // True when the code installs a load handler. When false the Load handler is null, yet a
        // Save handler must still be set, so the list is not lost on saving.
        bool full;
    };
    const Case cases[] = {
        {2, TGITFile::kSlotCreature, true},   {3, TGITFile::kSlotCreature, false},
        {16, TGITFile::kSlotDoor, true},      {17, TGITFile::kSlotDoor, false},
        {13, TGITFile::kSlotEncounter, true}, {14, TGITFile::kSlotEncounter, false},
        {5, TGITFile::kSlotItem, true},       {6, TGITFile::kSlotItem, false},
        {18, TGITFile::kSlotPlaceable, true}, {19, TGITFile::kSlotPlaceable, false},
        {11, TGITFile::kSlotSound, true},     {12, TGITFile::kSlotSound, false},
        {21, TGITFile::kSlotStore, true},     {22, TGITFile::kSlotStore, false},
        {7, TGITFile::kSlotTrigger, true},    {8, TGITFile::kSlotTrigger, false},
        {9, TGITFile::kSlotWaypoint, true},   {10, TGITFile::kSlotWaypoint, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TGITFile file(nullptr, nullptr);
        ASSERT_TRUE(file.SetLoadMode(kGitLoadEncounters));
        TGITFile::ListHandlers before[TGITFile::kSlotCount];
        // The handlers are copied after a known mode is set and before the single-list code is
        // applied, so the loop below can prove that only the chosen slot changed.
        std::copy(std::begin(file.Handlers), std::end(file.Handlers), before);
        ASSERT_TRUE(file.SetLoadMode(c.code));
        EXPECT_EQ(file.FullLoad, 0);
        EXPECT_EQ(file.Handlers[c.slot].Load != nullptr, c.full);
        EXPECT_NE(file.Handlers[c.slot].Save, nullptr);
        for (int slot = 0; slot < TGITFile::kSlotCount; ++slot) {
            if (slot == c.slot) continue;
            EXPECT_EQ(file.Handlers[slot].Load, before[slot].Load) << slot;
            EXPECT_EQ(file.Handlers[slot].Save, before[slot].Save) << slot;
        }
    }
    TGITFile file(nullptr, nullptr);
    ASSERT_TRUE(file.SetLoadMode(kGitLoadAll));
    // Waypoints have two loaders: the full mode uses the one with models, the door and trigger
    // mode the one without. The saver is the same for both.
    EXPECT_EQ(file.Handlers[TGITFile::kSlotWaypoint].Load, &TGITFile::LoadWaypointInstancesWithModels);
    ASSERT_TRUE(file.SetLoadMode(kGitLoadDoorsAndTriggers));
    EXPECT_EQ(file.Handlers[TGITFile::kSlotWaypoint].Load, &TGITFile::LoadWaypointInstancesWithoutModels);
    EXPECT_EQ(file.Handlers[TGITFile::kSlotWaypoint].Save, &TGITFile::SaveWaypointInstances);
    for (int32_t code : {4, 20, 23, 99, -1}) {
        SCOPED_TRACE(code);
        TGITFile::ListHandlers before[TGITFile::kSlotCount];
        std::copy(std::begin(file.Handlers), std::end(file.Handlers), before);
        // Reset for each code, because the code before it has left the flag at 1 and the check
        // would then pass even if the call did nothing.
        file.FullLoad = 0;
        ASSERT_TRUE(file.SetLoadMode(code));
        EXPECT_EQ(file.FullLoad, 1);
        // The handlers remain those of the door and trigger mode although FullLoad is now 1, so
        // the flag alone does not tell which lists will be loaded.
        for (int slot = 0; slot < TGITFile::kSlotCount; ++slot) EXPECT_EQ(file.Handlers[slot].Load, before[slot].Load);
    }
}

TEST_F(GitFileTest, LoadModeIsRefusedWhileAPartialLoadIsHeld) {
    {
        TGITFile file(nullptr, nullptr);
        FillArea(file);
        ASSERT_TRUE(file.Save(CExoString(WorkPath("held.git").c_str())));
    }
    Rescan();
    TGITFile file(nullptr, nullptr);
    ASSERT_TRUE(file.SetLoadMode(kGitLoadDoorsAndTriggers));
    file.Load(CExoString("held"));
    // Switching now would separate the handlers from the documents that the pending save depends
    // on. The refused call must also leave the current mode in place.
    EXPECT_FALSE(file.SetLoadMode(kGitLoadAll));
    EXPECT_EQ(file.LoadMode, kGitLoadDoorsAndTriggers);
    ASSERT_TRUE(file.Save(CExoString(WorkPath("held_saved").c_str())));
    // Saving does not release the held documents, since a later save needs them again. Here it is
    // Clear that lets them go and makes the mode changeable.
    EXPECT_FALSE(file.SetLoadMode(kGitLoadAll));
    file.Clear();
    EXPECT_TRUE(file.SetLoadMode(kGitLoadAll));
    // A full load holds nothing afterwards; neither does a partial load of a missing area.
    file.Load(CExoString("held"));
    EXPECT_TRUE(file.SetLoadMode(kGitLoadDoorsAndTriggers));
    file.Load(CExoString("missing"));
    // The load before this one had filled the door list, so a load that finds no area still
    // discards the earlier objects.
    EXPECT_TRUE(file.DoorList.empty());
    EXPECT_TRUE(file.SetLoadMode(kGitLoadAll));
}

// What a partial load keeps for its save does not hide the area from another load, and the held
// documents still serve the save afterwards.
TEST_F(GitFileTest, ASecondLoadReadsAnAreaAPartialLoadHolds) {
    {
        TGITFile file(nullptr, nullptr);
        FillArea(file);
        ASSERT_TRUE(file.Save(CExoString(WorkPath("held.git").c_str())));
    }
    Rescan();
    TGITFile partial(nullptr, nullptr);
    ASSERT_TRUE(partial.SetLoadMode(kGitLoadDoorsAndTriggers));
    partial.Load(CExoString("held"));
    ASSERT_EQ(partial.DoorList.size(), 1u);
    {
        // This file keeps the default mode and so reads every list, while the partial load still
        // holds its documents. It is gone again before the partial file saves.
        TGITFile second(nullptr, nullptr);
        second.Load(CExoString("held"));
        EXPECT_EQ(second.AreaResRef, CResRef("held"));
        EXPECT_EQ(second.DoorList.size(), 1u);
        EXPECT_EQ(second.CreatureList.size(), 1u);
        EXPECT_EQ(second.PlaceableList.size(), 1u);
    }
    ASSERT_TRUE(partial.Save(CExoString(WorkPath("held_again").c_str())));
    Rescan();
    TGITFile again(nullptr, nullptr);
    again.Load(CExoString("held_again"));
    // The partial load never built creatures or placeables, so finding them here shows that they
    // were copied from the held documents.
    EXPECT_EQ(again.CreatureList.size(), 1u);
    EXPECT_EQ(again.PlaceableList.size(), 1u);
}

TEST_F(GitFileTest, DoorWithoutAModelIsKeptAndSavedAgain) {
    {
        TGITFile file(nullptr, nullptr);
        auto door = std::make_unique<TKRDoorInstance>();
        door->Tag = CExoString("NO_MODEL");
        door->Appearance = 77;  // no doortypes row
        file.DoorList.push_back(std::move(door));
        ASSERT_TRUE(file.Save(CExoString(WorkPath("doors.git").c_str())));
    }
    Rescan();
    TGITFile file(nullptr, nullptr);
    file.Load(CExoString("doors"));
    // The door stays in the list even though its appearance finds no row and it gets no scene
    // object. Dropping it at load would delete it from the area at the next save.
    ASSERT_EQ(file.DoorList.size(), 1u);
    EXPECT_EQ(file.DoorList[0]->SceneObject, nullptr);
    ASSERT_TRUE(file.Save(CExoString(WorkPath("doors_again").c_str())));
    auto git = OpenWritten("doors_again", TGITFile::kInstanceType, "GIT ");
    EXPECT_EQ(DumpList(*git, "Door List", "Tag").texts, std::vector<std::string>{"NO_MODEL"});
}

TEST_F(GitFileTest, SavedNamesReplaceTheLastExtensionWithTheTypesOwn) {
    // The dot in the folder name matters: in "dotted.folder/inside" the last dot of the whole path
    // is not the start of an extension, so the search must stop at the last separator.
    temp.CreateFolder("work/dotted.folder");
    struct Case {
        std::string path;
        std::string instance;
        std::string comment;
        std::string resRef;
    };
    // Whatever the extension is, it is replaced by the lower-case one of each type, and a name
    // without one gets it appended. Only the last extension goes, so "two.dots.git" gives the
    // resref "two.dots". Both kinds of slash separate folders.
    const Case cases[] = {
        {"plain.git", "plain.git", "plain.gic", "plain"},
        {"upper.GIT", "upper.git", "upper.gic", "upper"},
        {"bare", "bare.git", "bare.gic", "bare"},
        {"other.are", "other.git", "other.gic", "other"},
        {"dotted.folder/inside", "dotted.folder/inside.git", "dotted.folder/inside.gic", "inside"},
        {"dotted.folder\\back.git", "dotted.folder/back.git", "dotted.folder/back.gic", "back"},
        {"two.dots.git", "two.dots.git", "two.dots.gic", "two.dots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TGITFile file(nullptr, nullptr);
        FillArea(file);
        ASSERT_TRUE(file.Save(CExoString(WorkPath(c.path).c_str())));
        EXPECT_TRUE(temp.Exists("work/" + c.instance));
        EXPECT_TRUE(temp.Exists("work/" + c.comment));
        CResRef resRef;
        file.GetAreaResRef(resRef);
        EXPECT_STREQ(CExoString(resRef).Text(), c.resRef.c_str());
    }
}

// The instance file is written first, and only its success leads on to the comment file and the
// new area name. A failed save therefore leaves no lone comment file and keeps the name "kept".
TEST_F(GitFileTest, FailedInstanceWriteLeavesTheCommentFileAndResRefAlone) {
    TGITFile file(nullptr, nullptr);
    FillArea(file);
    ASSERT_TRUE(file.Save(CExoString(WorkPath("kept.git").c_str())));
    // A folder in the instance file's place cannot be replaced.
    temp.CreateFolder("work/blocked.git");
    EXPECT_FALSE(file.Save(CExoString(WorkPath("blocked.git").c_str())));
    EXPECT_FALSE(temp.Exists("work/blocked.gic"));
    CResRef resRef;
    file.GetAreaResRef(resRef);
    EXPECT_STREQ(CExoString(resRef).Text(), "kept");
    // A missing folder is a failure too: the save does not create the path.
    EXPECT_FALSE(file.Save(CExoString(WorkPath("no/such/folder/area.git").c_str())));
    file.GetAreaResRef(resRef);
    EXPECT_STREQ(CExoString(resRef).Text(), "kept");
}

TEST_F(GitFileTest, DamagedFilesGiveEmptyOrSkippedLists) {
    // Not a GFF at all.
    temp.WriteFile("work/junk.git", "this is no instance file");
    // Lists of the wrong type, and a comment file that is not one.
    CResGFF git;
    CResStruct top;
    ASSERT_TRUE(git.CreateFile(&top, "GIT ", "V3.2"));
    // Two lists are replaced by fields of other types, while the trigger list below is sound. The
    // wrong fields must be skipped without stopping the read of the rest.
    git.SetInt(&top, 5, "Door List");
    git.SetString(&top, CExoString("x"), "WaypointList");
    CResList triggers;
    ASSERT_TRUE(git.AddList(&triggers, &top, "TriggerList"));
    CResStruct trigger;
    ASSERT_TRUE(git.AddListElement(&trigger, &triggers, 1));
    git.SetString(&trigger, CExoString("T"), "Tag");
    ASSERT_TRUE(git.WriteFile(WorkPath("odd.git").c_str()));
    temp.WriteFile("work/odd.gic", "GIC V3.2 but broken");
    Rescan();
    for (const char* name : {"junk", "odd"}) {
        SCOPED_TRACE(name);
        TGITFile file(nullptr, nullptr);
        file.Load(CExoString(name));
        EXPECT_TRUE(file.DoorList.empty());
        EXPECT_TRUE(file.WaypointList.empty());
        // The one good list in "odd" still gives its trigger, although the comment file beside it
        // is broken; "junk" gives nothing.
        EXPECT_EQ(file.TriggerList.size(), std::string(name) == "odd" ? 1u : 0u);
    }
}

}  // namespace
