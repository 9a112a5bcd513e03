// Encounter data and placed encounters: the sorted insert, the creature list
// over the sample game's creature blueprints with one missing (kept on save
// until purged), the compare, the default difficulty, geometry and spawn
// points over a table of headings, and spawn point visibility on the engine.
#include <gtest/gtest.h>

#include <strings.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "exobase/resgff.h"
#include "exobase/tlktable.h"
#include "objects/creaturetemplate.h"
#include "objects/encounterinstance.h"
#include "objects/encountertemplate.h"
#include "services/tlkstrings.h"
#include "support/placedfixture.h"
#include "support/placedmodels.h"
#include "support/samplegamefixture.h"
#include "veymath/quaternion.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/scene.h"

namespace {

// A null name leaves the entry's Name as constructed, while "" assigns an empty string. The
// sorting table uses both forms to check that they tie as names.
std::unique_ptr<TKREncounterCreature> Entry(float cr, const char* name, const char* resRef) {
    auto entry = std::make_unique<TKREncounterCreature>();
    entry->CR = cr;
    if (name != nullptr) entry->Name = CExoString(name);
    entry->ResRef = CResRef(resRef);
    return entry;
}

// Puts a space after each resource name, the last one too, so the expected strings in the tests
// end in a space and an empty list gives "".
std::string Describe(const TKREncounterCreatureList& list) {
    std::string text;
    for (const auto& entry : list) text += std::string(CExoString(entry->ResRef).Text()) + " ";
    return text;
}

// Entries sort by rating, then by name, then by blueprint name, with case ignored in both texts.
// An entry that matches an existing one on the three keys is refused. In the wolf case the ratings
// and names tie, so KR_WOLF_A goes ahead of kr_wolf_b, and the later kr_wolf_a is turned away as a
// duplicate of the first despite its different case.
TEST(EncounterCreatures, SortedInsertRules) {
    struct Insert {
        float cr;
        const char* name;
        const char* resRef;
        bool inserted;
    };
    struct Case {
        std::vector<Insert> inserts;
        const char* order;
    };
    // The third row ties a missing name with an empty one at rating 1.0, leaving "empty" to
    // precede "unnamed" by blueprint name. The last row inserts ratings 3, 1, 2, 2, 4: the second
    // 2 differs from the first by the case of its blueprint name alone and is refused, so four
    // entries remain.
    const Case cases[] = {
        {{{2.0f, "x", "two", true}, {1.0f, "x", "one", true}}, "one two "},
        {{{1.0f, "b", "lower_b", true}, {1.0f, "A", "upper_a", true}}, "upper_a lower_b "},
        {{{1.0f, nullptr, "unnamed", true}, {1.0f, "", "empty", true}, {0.5f, "z", "first", true}},
         "first empty unnamed "},
        {{{1.0f, "Wolf", "kr_wolf_b", true}, {1.0f, "wolf", "KR_WOLF_A", true}, {1.0f, "WOLF", "kr_wolf_a", false}},
         "KR_WOLF_A kr_wolf_b "},
        {{{3.0f, "c", "c", true}, {1.0f, "a", "a", true}, {2.0f, "b", "b", true}, {2.0f, "b", "B", false},
          {4.0f, "d", "d", true}},
         "a b c d "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        TKREncounterCreatureList list;
        for (const Insert& insert : c.inserts) {
            auto entry = Entry(insert.cr, insert.name, insert.resRef);
            // The address is taken before the insert because a successful insert empties the
            // caller's pointer. A refusal must leave this same object in it.
            const TKREncounterCreature* raw = entry.get();
            EXPECT_EQ(InsertEncounterCreatureSorted(entry, list), insert.inserted) << insert.resRef;
            // A refused entry is handed back to the caller; an inserted one is the list's.
            EXPECT_EQ(entry.get(), insert.inserted ? nullptr : raw);
        }
        EXPECT_EQ(Describe(list), c.order);
        // Starts at a value no list here reaches, so the check below fails if the search leaves
        // the index unwritten.
        size_t index = 99;
        // A rating of 100 sorts behind the other entries. The search returns false because no
        // equal entry exists, and still reports the slot where the new one belongs, here the end
        // of the list.
        EXPECT_FALSE(FindEncounterCreatureSlot(*Entry(100.0f, "", "last"), list, index));
        EXPECT_EQ(index, list.size());
    }
}

TEST(EncounterCreatures, EqualsCases) {
    // Entries are pushed straight into the lists, bypassing the sorted insert, so the test itself
    // decides their order.
    TKREncounter a, b;
    a.CreatureList.push_back(Entry(1.0f, "x", "one"));
    b.CreatureList.push_back(Entry(1.0f, "x", "ONE"));
    b.CreatureList[0]->Tag = CExoString("other tag");  // not compared
    b.AllCreaturesValid = 0;                          // not compared
    EXPECT_TRUE(a.Equals(b));
    b.CreatureList.push_back(Entry(2.0f, "y", "two"));
    EXPECT_FALSE(a.Equals(b));  // lists differing only in length
    b.CreatureList.pop_back();
    b.CreatureList[0]->SingleSpawn = 1;
    EXPECT_FALSE(a.Equals(b));
    // Put back to 0 so that the respawn count is the sole difference in the next comparison.
    b.CreatureList[0]->SingleSpawn = 0;
    b.Respawns = 3;
    EXPECT_FALSE(a.Equals(b));
    // A copy is sorted, and equal to a sorted original.
    TKREncounter unsorted;
    unsorted.CreatureList.push_back(Entry(2.0f, "y", "two"));
    unsorted.CreatureList.push_back(Entry(1.0f, "x", "one"));
    TKREncounter copy;
    copy.Assign(unsorted);
    EXPECT_EQ(Describe(copy.CreatureList), "one two ");
    // The same two entries in another order compare unequal: the copy holds one, two and the
    // source still holds two, one. The comparison goes by position, so both lists need the same
    // ordering before it means anything.
    EXPECT_FALSE(copy.Equals(unsorted));
}

class SampleEncounters : public krtest::SampleGameTest {
protected:
    void SetUp() override {
        SampleGameTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the code below would go on with services that may not be ready.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
        ASSERT_TRUE(talk.OpenFile(CExoString("HD0LOCINSTALL:data\\dialog")));
        g_pTlkTable = &talk;
    }
    // The global points at this fixture's own table, which is destroyed with the fixture. Clearing
    // it here keeps it from dangling into the next test.
    void TearDown() override { g_pTlkTable = nullptr; }
    // The rating an entry made from that blueprint takes.
    static float RecomputedRating(const char* resRef) {
        TKRCreatureTemplate blueprint;
        // A non-fatal check, since GoogleTest's fatal assertions need a function returning void
        // and this one returns a float.
        EXPECT_TRUE(blueprint.Load(resRef, -1));
        blueprint.ComputeChallengeRating(nullptr, nullptr, nullptr);
        return blueprint.ChallengeRating;
    }
    CTlkTable talk;
};

TEST_F(SampleEncounters, MissingBlueprintsAreKeptUntilPurged) {
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTE ", "V3.2"));
    CResList list;
    ASSERT_TRUE(gff.AddList(&list, &top, "CreatureList"));
    struct Element {
        const char* resRef;
        int appearance;  // -1: not written
        float cr;        // < 0: not written
        uint8_t single;
    };
    // The two creatures whose blueprints exist are stored with an appearance and rating of 9 that
    // disagree with them, so a value merely copied from the file would show. The other two have no
    // blueprint, and each leaves out one field to bring out its default.
    const Element elements[] = {{"kr_wayfarer", 9, 9.0f, 1}, {"kr_lost_beast", 7, -1, 1}, {"kr_boulder", 9, 9.0f, 0},
                                {"kr_gone", -1, 2.5f, 0}};
    for (const Element& e : elements) {
        CResStruct element;
        ASSERT_TRUE(gff.AddListElement(&element, &list, 0));
        gff.SetResRef(&element, CResRef(e.resRef), "ResRef");
        if (e.appearance >= 0) gff.SetInt(&element, e.appearance, "Appearance");
        if (e.cr >= 0) gff.SetFloat(&element, e.cr, "CR");
        gff.SetByte(&element, e.single, "SingleSpawn");
    }
    TKREncounter encounter;
    encounter.ReadGFF(gff, top);
    // One entry without a blueprint is enough to clear this flag for the whole list; here there
    // are two.
    EXPECT_EQ(encounter.AllCreaturesValid, 0);
    ASSERT_EQ(encounter.CreatureList.size(), 4u);
    EXPECT_EQ(Describe(encounter.CreatureList), "kr_wayfarer kr_lost_beast kr_boulder kr_gone ");  // file order

    const TKREncounterCreature& wayfarer = *encounter.CreatureList[0];
    EXPECT_EQ(wayfarer.Valid, 1);
    EXPECT_STREQ(wayfarer.Name.Text(), "Ansel");
    EXPECT_STREQ(wayfarer.Tag.Text(), "KR_WAYFARER");
    EXPECT_EQ(wayfarer.Appearance, 0);  // the blueprint's, not the file's
    EXPECT_EQ(wayfarer.CR, RecomputedRating("kr_wayfarer"));
    EXPECT_EQ(wayfarer.SingleSpawn, 1);
    const TKREncounterCreature& boulder = *encounter.CreatureList[2];
    EXPECT_EQ(boulder.Appearance, 2);
    EXPECT_EQ(boulder.CR, RecomputedRating("kr_boulder"));
    const TKREncounterCreature& lost = *encounter.CreatureList[1];
    EXPECT_EQ(lost.Valid, 0);
    EXPECT_EQ(lost.Appearance, 7);
    EXPECT_EQ(lost.CR, 1.0f);  // absent: 1.0
    EXPECT_EQ(lost.SingleSpawn, 1);
    EXPECT_TRUE(lost.Name.IsEmpty());
    // The file gave no appearance for this entry and there is no blueprint to supply one, so it
    // falls back to 0.
    EXPECT_EQ(encounter.CreatureList[3]->Appearance, 0);
    EXPECT_EQ(encounter.CreatureList[3]->CR, 2.5f);

    // Written back, the missing creatures stay with the values they were read with.
    auto write = [](const TKREncounter& source, CResGFF& out, CResStruct& outTop) {
        // A fatal failure here leaves the lambda alone, and the test carries on after the call.
        ASSERT_TRUE(out.CreateFile(&outTop, "UTE ", "V3.2"));
        source.WriteGFF(out, outTop);
    };
    CResGFF out;
    CResStruct outTop;
    write(encounter, out, outTop);
    CResList written;
    ASSERT_TRUE(out.GetList(&written, &outTop, "CreatureList"));
    ASSERT_EQ(out.GetListCount(&written), 4u);
    CResStruct second;
    // Index 1 is the lost beast, as writing keeps the order of the list.
    ASSERT_TRUE(out.GetListElement(&second, &written, 1));
    bool found = false;
    EXPECT_STREQ(CExoString(out.GetResRef(&second, "ResRef", found)).Text(), "kr_lost_beast");
    EXPECT_EQ(out.GetInt(&second, "Appearance", found), 7);
    // The source file had no rating for this creature. The default of 1.0 taken while reading is
    // now written out as an ordinary field.
    EXPECT_EQ(out.GetFloat(&second, "CR", found), 1.0f);
    EXPECT_EQ(out.GetByte(&second, "SingleSpawn", found), 1);
    // GetFieldType gives 0xFFFFFFFF for a field that is absent, so this checks that no description
    // is written.
    EXPECT_EQ(out.GetFieldType(&outTop, "Description"), 0xFFFFFFFFu);

    // The return value is the number of entries removed. The remaining ones keep their relative
    // order.
    EXPECT_EQ(encounter.PurgeInvalidCreatures(), 2);
    EXPECT_EQ(Describe(encounter.CreatureList), "kr_wayfarer kr_boulder ");
    CResGFF purged;
    CResStruct purgedTop;
    write(encounter, purged, purgedTop);
    ASSERT_TRUE(purged.GetList(&written, &purgedTop, "CreatureList"));
    EXPECT_EQ(purged.GetListCount(&written), 2u);

    // The sample blueprint: its boulder entry is made from the creature blueprint.
    TKREncounterTemplate beasts;
    // Passing -1 leaves the resource type to the load, which settles on 2040 here. The failing
    // load at the end of the test passes 2039 explicitly and keeps it.
    ASSERT_TRUE(beasts.Load("kr_enc_beasts", -1));
    EXPECT_EQ(beasts.ResourceType, 2040);
    EXPECT_EQ(beasts.AllCreaturesValid, 1);
    ASSERT_EQ(beasts.CreatureList.size(), 1u);
    EXPECT_EQ(beasts.CreatureList[0]->Valid, 1);
    EXPECT_EQ(beasts.Respawns, -1);
    EXPECT_EQ(beasts.BuildModel(), nullptr);
    const std::string first = folder.HostPath() + "/beasts_1.ute", again = folder.HostPath() + "/beasts_2.ute";
    ASSERT_TRUE(beasts.SaveToFile(first.c_str()));
    ASSERT_TRUE(beasts.SaveToFile(again.c_str()));
    // Two saves in a row must give identical text, which shows that saving neither changes the
    // blueprint nor writes anything that varies between runs.
    EXPECT_EQ(krtest::ReadTextFile(first), krtest::ReadTextFile(again));
    uint8_t category = 0;
    CExoLocString name;
    ASSERT_TRUE(TKREncounterTemplate::ReadPaletteInfo("kr_enc_beasts", category, name));
    EXPECT_EQ(category, 1);
    EXPECT_EQ(name.StrRef, 90630u);
    TKREncounterTemplate missing;
    // A failed load still records the requested name and type, so the object can tell which
    // blueprint it stands for.
    EXPECT_FALSE(missing.Load("kr_enc_none", 2039));
    EXPECT_EQ(missing.ResourceType, 2039);
    EXPECT_STREQ(CExoString(missing.TemplateResRef).Text(), "kr_enc_none");
}

// Reading notes when an entry's rating or appearance came from its blueprint other than the file
// held: writing the list back then changes it. A missing blueprint's entry keeps the file's.
TEST_F(SampleEncounters, ReadingNotesCreaturesTakenAfreshOtherThanStored) {
    const float rating = RecomputedRating("kr_boulder");
    struct Case {
        const char* what;
        const char* resRef;
        int appearance;
        float cr;
        uint8_t refreshed;
    };
    const Case cases[] = {
        {"as stored", "kr_boulder", 2, rating, 0},
        {"another rating", "kr_boulder", 2, rating + 1.0f, 1},
        {"another appearance", "kr_boulder", 5, rating, 1},
        {"blueprint missing", "kr_gone", 5, 7.0f, 0},
    };
    for (const Case& c : cases) {
        CResGFF gff;
        CResStruct top, element;
        CResList list;
        ASSERT_TRUE(gff.CreateFile(&top, "UTE ", "V3.2"));
        ASSERT_TRUE(gff.AddList(&list, &top, "CreatureList"));
        ASSERT_TRUE(gff.AddListElement(&element, &list, 0));
        gff.SetResRef(&element, CResRef(c.resRef), "ResRef");
        gff.SetInt(&element, c.appearance, "Appearance");
        gff.SetFloat(&element, c.cr, "CR");
        TKREncounter encounter;
        // Set beforehand so that the rows expecting 0 prove that reading resets the flag, not just
        // that it leaves it alone.
        encounter.CreaturesRefreshed = 1;
        encounter.ReadGFF(gff, top);
        EXPECT_EQ(encounter.CreaturesRefreshed, c.refreshed) << c.what;
    }
}

TEST_F(SampleEncounters, DefaultDifficultyComesFromTheTable) {
    TKREncounter encounter;
    EXPECT_EQ(encounter.DifficultyIndex, 1);
    EXPECT_EQ(encounter.Difficulty, 2);  // "VALUE" of row 1 of the sample's EncDifficulty
    EXPECT_EQ(DefaultEncounterDifficulty(99), 0);
}

class PlacedEncounters : public krtest::PlacedObjectTest {
protected:
    void SetUp() override {
        krtest::PlacedObjectTest::SetUp();
        if (HasFatalFailure()) return;
        // The marker model has to exist before a spawn point is made in the scene, because the
        // point loads it by this name.
        WriteModel("SpawnPoint", krtest::PlacedModelText("SpawnPoint", krtest::BoxMeshNode("SpawnPoint_mesh", "SpawnPoint",
                                                                                            {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0.3f})));
        scene.reset(Scene::Create("encounter_scene"));
    }
    void TearDown() override {
        // The scene goes first, while the services set up by the base fixture are still there for
        // its teardown.
        scene.reset();
        krtest::PlacedObjectTest::TearDown();
    }
    std::unique_ptr<Scene> scene;
};

TEST_F(PlacedEncounters, GeometryAndSpawnPointsRoundTrip) {
    TKREncounterInstance encounter(scene.get(), nullptr, 1, 0, 0, 0, 10, 20, 0);
    // Gives the corners (0, 1, 0.5), (1, 0, 0.5) and (2, -1, 0.5), so a corner saved or read out
    // of order is noticed.
    for (int i = 0; i < 3; ++i) encounter.Vertices.Add(new Vector{float(i), float(1 - i), 0.5f});
    const float headings[] = {0.0f, 90.0f, 270.0f, 45.0f, -135.0f, 179.0f};
    for (float heading : headings) {
        const Quaternion q = EulerDegreesToQuaternion(heading, 0, 0);
        // The heading doubles as the X position, which lets the checks below tie a stored point to
        // the heading it was made from.
        encounter.AddSpawnPoint(q.w, q.x, q.y, q.z, heading, 1, 2);
    }
    encounter.Comment = CExoString("ambush");
    CResGFF git, gic;
    CResStruct gitTop, gicTop;
    ASSERT_TRUE(git.CreateFile(&gitTop, "GIT ", "V3.2"));
    ASSERT_TRUE(gic.CreateFile(&gicTop, "GIC ", "V3.2"));
    encounter.SaveGIT(&git, &gitTop, &gicTop, &gic);
    bool found = false;
    EXPECT_EQ(git.GetFloat(&gitTop, "YPosition", found), 20.0f);
    EXPECT_EQ(git.GetFieldType(&gitTop, "XOrientation"), 0xFFFFFFFFu);
    CResList geometry, points;
    ASSERT_TRUE(git.GetList(&geometry, &gitTop, "Geometry"));
    ASSERT_EQ(git.GetListCount(&geometry), 3u);
    CResStruct vertex;
    ASSERT_TRUE(git.GetListElement(&vertex, &geometry, 2));
    // Corners are written with struct ID 1 and spawn points with 2.
    EXPECT_EQ(git.GetStructID(&vertex), 1u);
    EXPECT_EQ(git.GetFloat(&vertex, "Y", found), -1.0f);
    ASSERT_TRUE(git.GetList(&points, &gitTop, "SpawnPointList"));
    ASSERT_EQ(git.GetListCount(&points), 6u);
    // Headings are stored in radians, wrapped to within half a turn either way: 270 degrees
    // becomes -90, or -1.5707964, while 179 stays positive at 3.1241393.
    const float stored[] = {0.0f, 1.5707964f, -1.5707964f, 0.7853982f, -2.3561945f, 3.1241393f};
    for (uint32_t i = 0; i < 6; ++i) {
        CResStruct point;
        ASSERT_TRUE(git.GetListElement(&point, &points, i));
        EXPECT_EQ(git.GetStructID(&point), 2u);
        EXPECT_NEAR(git.GetFloat(&point, "Orientation", found), stored[i], 1e-4f) << headings[i];
        EXPECT_EQ(git.GetFloat(&point, "X", found), headings[i]);
    }

    TKREncounterInstance back;
    // A corner held before loading shows that reading adds to the geometry without clearing it: 1
    // held plus 3 read makes 4.
    back.Vertices.Add(new Vector{9, 9, 9});
    back.LoadGIT(&git, &gitTop, &gicTop, &gic);
    EXPECT_EQ(back.Position, (Vector{10, 20, 0}));
    ASSERT_EQ(back.Vertices.count, 4);  // appended after the corner held
    EXPECT_EQ(*back.Vertices[3], (Vector{2, -1, 0.5f}));
    ASSERT_EQ(back.SpawnPoints.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const Quaternion expected = EulerDegreesToQuaternion(headings[i], 0, 0);
        // A quaternion and its negation are the same rotation, hence the absolute value. The
        // heading of 270 degrees is read back as -90, whose quaternion has the opposite sign, so
        // the plain dot product would be near -1.
        EXPECT_NEAR(std::fabs(Quaternion::Dot(back.SpawnPoints[i]->Orientation, expected)), 1.0f, 1e-5f);
        // Points that were read must refer to the encounter that loaded them, not to the one that
        // saved them.
        EXPECT_EQ(back.SpawnPoints[i]->Owner, &back);
    }
    EXPECT_STREQ(back.Comment.Text(), "ambush");

    // Copies: the data with geometry, or the data with spawn points appended.
    TKREncounterInstance copy;
    copy.Assign(back);
    EXPECT_EQ(copy.Vertices.count, 4);
    EXPECT_TRUE(copy.SpawnPoints.empty());
    copy.AssignWithSpawnPoints(back);
    copy.AssignWithSpawnPoints(back);
    // The plain copy brought no points, and the two calls append 6 each, giving 12. The corner
    // count stays at 4 because this form of copy leaves geometry alone.
    EXPECT_EQ(copy.SpawnPoints.size(), 12u);
    EXPECT_EQ(copy.Vertices.count, 4);
}

TEST_F(PlacedEncounters, SpawnPointsStayHiddenUntilAsked) {
    TKREncounterTemplate blueprint;
    blueprint.Tag = CExoString("ENC");
    TKREncounterInstance encounter(scene.get(), &blueprint, 1, 0, 0, 0, 5, 5, 0);
    EXPECT_STREQ(encounter.Tag.Text(), "ENC");
    EXPECT_EQ(encounter.CastTemplate(&blueprint), &blueprint);
    TKREncounterSpawnPoint* point = encounter.AddSpawnPoint(1, 0, 0, 0, 6, 7, 0);
    ASSERT_NE(point->SceneObject, nullptr);
    Gob* marker = static_cast<Gob*>(point->SceneObject);
    EXPECT_EQ(strcasecmp(marker->GetModelName(), "SpawnPoint"), 0);
    EXPECT_EQ(marker->GetUserTag(), kSpawnPointUserTag);
    // The user data is an untyped pointer, so it must be compared as the base pointer: with a
    // derived class, the base part may lie at a different address.
    EXPECT_EQ(marker->GetUserData(), static_cast<TKRBase*>(point));
    EXPECT_EQ(point->AsSpawnPoint(), point);
    EXPECT_EQ(point->CastTemplate(&blueprint), nullptr);
    // The marker is created and positioned at once, but a null scene shows that it has not been
    // added for drawing.
    EXPECT_EQ(marker->scene, nullptr);
    EXPECT_EQ(marker->GetPosition(), (Vector{6, 7, 0}));

    encounter.SetVisible(true);
    EXPECT_EQ(encounter.Visible, 1);
    EXPECT_EQ(marker->scene, nullptr);
    encounter.SetSpawnPointsVisible(true);
    EXPECT_EQ(marker->scene, scene.get());
    // Showing the encounter again takes its markers back out of the scene, even though it was
    // already visible. Code that wants both must call SetSpawnPointsVisible after SetVisible.
    encounter.SetVisible(true);
    EXPECT_EQ(marker->scene, nullptr);
    // A spawn point made while reading is not in the scene either.
    TKREncounterSpawnPoint direct(&encounter, 1, 1, 0, 1, 0, 0, 0, scene.get());
    EXPECT_EQ(static_cast<Gob*>(direct.SceneObject)->scene, nullptr);
    encounter.DeleteSpawnPoints();
    EXPECT_EQ(scene->objects.count, 0);
}

}  // namespace
