// Sound, trigger and waypoint blueprints of the sample game: loading in each
// form, saving twice to identical files, the palette readers, and the marker
// models of previews and placed objects in a real engine scene.
#include <gtest/gtest.h>

#include <strings.h>

#include <memory>
#include <string>

#include "exobase/exoresman.h"
#include "exobase/tlktable.h"
#include "objects/soundinstance.h"
#include "objects/soundtemplate.h"
#include "objects/triggertemplate.h"
#include "objects/waypointinstance.h"
#include "objects/waypointtemplate.h"
#include "services/tlkstrings.h"
#include "support/samplebridgefixture.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/scene.h"

namespace {

// Loads sound, trigger and waypoint blueprints by name, saves them, reads their palette data and
// turns them into preview objects and placed instances. SetUp opens the talk table into a fixture
// member and publishes its address through g_pTlkTable before a test loads anything, and TearDown
// withdraws it. The tests then go from plain loading and saving, through the choice of resource
// type, to the markers, where the same blueprint feeds both a free-standing preview and an
// instance in a scene.
class SampleKindBlueprints : public krtest::SampleBridgeTest {
protected:
    void SetUp() override {
        SampleBridgeTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(talk.OpenFile(CExoString("HD0LOCINSTALL:data\\dialog")));
        g_pTlkTable = &talk;
    }
    void TearDown() override {
        // The global points at a member of this fixture, so it must be cleared before the fixture
        // is destroyed.
        g_pTlkTable = nullptr;
        SampleBridgeTest::TearDown();
    }
    // Saves twice and expects the same bytes both times.
    void ExpectStableSave(TKRTemplate& blueprint, const std::string& name) {
        const std::string first = folder.HostPath() + "/" + name + "_1.gff";
        const std::string second = folder.HostPath() + "/" + name + "_2.gff";
        // A failed ASSERT leaves only this helper; the calling test goes on with its next
        // blueprint.
        ASSERT_TRUE(blueprint.SaveToFile(first.c_str()));
        ASSERT_TRUE(blueprint.SaveToFile(second.c_str()));
        const std::string bytes = krtest::ReadTextFile(first);
        // Two files that both read back empty would compare equal, so the size is checked as well.
        EXPECT_GT(bytes.size(), 56u);
        EXPECT_EQ(bytes, krtest::ReadTextFile(second));
    }
    // Gives a missing object a printable name, since building a std::string from a null pointer is
    // undefined.
    static std::string ModelOf(CVeyObject* object) { return object ? object->GetModelName() : "(none)"; }

    CTlkTable talk;
};

// The two saves are compared with each other, not with the file that was loaded: saving must be
// repeatable and must not alter the blueprint.
TEST_F(SampleKindBlueprints, EveryBlueprintLoadsAndSavesUnchanged) {
    const char* sounds[] = {"kr_snd_birds", "kr_snd_drips", "kr_snd_wind"};
    for (const char* name : sounds) {
        SCOPED_TRACE(name);
        TKRSoundTemplate blueprint;
        // With -1 the loader picks the resource type itself and records what it found.
        ASSERT_TRUE(blueprint.Load(name, -1));
        EXPECT_EQ(blueprint.ResourceType, 2035);
        EXPECT_FALSE(blueprint.DisplayName.IsEmpty());
        EXPECT_FALSE(blueprint.Sounds.empty());
        ExpectStableSave(blueprint, name);
    }
    // kr_trg_old exists only in the older form, type 2031, so it loads here through the fallback
    // that -1 allows.
    const char* triggers[] = {"kr_trg_generic", "kr_trg_transit", "kr_trg_trap", "kr_trg_old"};
    for (const char* name : triggers) {
        SCOPED_TRACE(name);
        TKRTriggerTemplate blueprint;
        ASSERT_TRUE(blueprint.Load(name, -1));
        EXPECT_FALSE(blueprint.DisplayName.IsEmpty());
        // A trigger has no preview object, so a null result is the expected answer.
        EXPECT_EQ(blueprint.BuildModel(), nullptr);
        ExpectStableSave(blueprint, name);
    }
    TKRWaypointTemplate waypoint;
    ASSERT_TRUE(waypoint.Load("kr_wp_note", -1));
    EXPECT_STREQ(waypoint.DisplayName.Text(), "Old Well");
    EXPECT_EQ(waypoint.HasMapNote, 1);
    ExpectStableSave(waypoint, "kr_wp_note");

    TKRSoundTemplate wind;
    ASSERT_TRUE(wind.Load("kr_snd_wind", 2035));
    EXPECT_STREQ(wind.DisplayName.Text(), "Restless Wind");
    EXPECT_EQ(wind.PaletteID, 2);
    EXPECT_EQ(wind.Sounds.size(), 3u);
    EXPECT_EQ(wind.ComputePriority(), 19);
}

TEST_F(SampleKindBlueprints, LoadFormsAndPaletteReaders) {
    struct Case {
        const char* name;
        int32_t type;
        bool loaded;
        int32_t resourceType;
    };
    // An explicit type is recorded even when the load fails: kr_trg_none with 2032 ends at 2032.
    // With -1 nothing is recorded unless a file is found, so the same name keeps the starting 7.
    const Case cases[] = {{"kr_trg_trap", 2032, true, 2032}, {"kr_trg_old", 2031, true, 2031},
                          {"kr_trg_old", -1, true, 2031},    {"kr_trg_none", -1, false, 7},
                          {"kr_trg_none", 2032, false, 2032}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.type);
        TKRTriggerTemplate trigger;
        // A starting value that is neither trigger type, so an untouched field can be told from a
        // recorded one.
        trigger.ResourceType = 7;
        EXPECT_EQ(trigger.Load(c.name, c.type), c.loaded);
        EXPECT_EQ(trigger.ResourceType, c.resourceType);
        // The resref is stored whether or not the load succeeds.
        EXPECT_STREQ(CExoString(trigger.TemplateResRef).Text(), c.name);
    }
    TKRTriggerTemplate old;
    ASSERT_TRUE(old.Load("kr_trg_old", -1));
    EXPECT_EQ(old.PortraitId, 2);  // the older "Portrait" field names row 2
    // A waypoint has no older form: a BTT of that name is not read.
    TKRWaypointTemplate waypoint;
    EXPECT_FALSE(waypoint.Load("kr_trg_old", -1));
    // The value of a fresh object, still there because the search found nothing.
    EXPECT_EQ(waypoint.ResourceType, 0xFFFF);
    TKRSoundTemplate sound;
    EXPECT_FALSE(sound.Load("kr_snd_none", -1));

    uint8_t category = 99;
    CExoLocString name;
    ASSERT_TRUE(TKRSoundTemplate::ReadPaletteInfo("kr_snd_wind", category, name));
    EXPECT_EQ(category, 2);
    EXPECT_EQ(name.StrRef, 90642u);
    ASSERT_TRUE(TKRTriggerTemplate::ReadPaletteInfo("kr_trg_trap", category, name));
    EXPECT_EQ(name.StrRef, 90662u);
    ASSERT_TRUE(TKRWaypointTemplate::ReadPaletteInfo("kr_wp_note", category, name));
    EXPECT_EQ(name.StrRef, 90670u);
    EXPECT_EQ(category, 1);
    // A new marker value: a refused read must leave the caller's category alone.
    category = 42;
    EXPECT_FALSE(TKRTriggerTemplate::ReadPaletteInfo("kr_trg_old", category, name));  // UT only
    EXPECT_EQ(category, 42);
}

TEST_F(SampleKindBlueprints, PreviewsAndPlacedMarkers) {
    // The scene is freed by hand at the end. The inner block closes before that, so previews,
    // instances and blueprints are gone when the object count is checked.
    Scene* scene = Scene::Create("sample_markers");
    {
        TKRSoundTemplate wind, birds;
        ASSERT_TRUE(wind.Load("kr_snd_wind", -1));
        ASSERT_TRUE(birds.Load("kr_snd_birds", -1));
        struct Case {
            TKRSoundTemplate* blueprint;
            uint8_t positional, random;
            const char* model;
        };
        // Positional decides first: at 0 the area marker is used and RandomPosition is ignored. At
        // 1, RandomPosition chooses between gi_sound_pos (0) and gi_sound_rndm (1).
        const Case cases[] = {{&wind, 0, 1, "gi_sound_area"}, {&birds, 1, 0, "gi_sound_pos"},
                              {&birds, 1, 1, "gi_sound_rndm"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.model);
            // Overwrites the loaded flags, which lets the birds blueprint serve two cases.
            c.blueprint->Positional = c.positional;
            c.blueprint->RandomPosition = c.random;
            std::unique_ptr<Gob> preview(c.blueprint->BuildModel());
            ASSERT_NE(preview, nullptr);
            EXPECT_EQ(strcasecmp(preview->GetModelName(), c.model), 0) << preview->GetModelName();
            EXPECT_EQ(preview->GetUserTag(), 0);
            // The preview carries its blueprint as a TKRTemplate pointer. The cast matters because
            // a base class pointer can differ in address from the derived one.
            EXPECT_EQ(preview->GetUserData(), static_cast<TKRTemplate*>(c.blueprint));
            // A preview belongs to no scene until someone adds it.
            EXPECT_EQ(preview->scene, nullptr);

            // The last three arguments are the position, as the waypoint check of (3, 4, 0) below
            // shows. The four before them are the facing, which a sound replaces with the
            // identity.
            TKRSoundInstance placed(scene, c.blueprint, 0, 0, 0, 1, 4, 5, 0);
            ASSERT_NE(placed.SceneObject, nullptr);
            EXPECT_EQ(strcasecmp(ModelOf(placed.SceneObject).c_str(), c.model), 0);
            EXPECT_EQ(placed.Orientation, (Quaternion{1, 0, 0, 0}));  // a sound has no facing
            EXPECT_EQ(placed.SceneObject->GetUserTag(), kSoundUserTag);
            EXPECT_EQ(static_cast<Gob*>(placed.SceneObject)->scene, scene);
            // Hiding takes the object out of the scene but keeps it alive, so its scene pointer
            // can still be read.
            placed.SetVisible(false);
            EXPECT_EQ(static_cast<Gob*>(placed.SceneObject)->scene, nullptr);
        }

        TKRWaypointTemplate note;
        ASSERT_TRUE(note.Load("kr_wp_note", -1));
        struct Appearance {
            uint8_t row;
            const char* model;
        };
        // Only row 1 yields a model of its own. Rows 2 and 200 give the same marker as row 0, so
        // an appearance number never leaves a waypoint without one here.
        const Appearance appearances[] = {{0, "gi_waypoint"}, {1, "wp_post01"}, {2, "gi_waypoint"}, {200, "gi_waypoint"}};
        for (const Appearance& a : appearances) {
            SCOPED_TRACE(a.model);
            note.Appearance = a.row;
            std::unique_ptr<Gob> preview(note.BuildModel());
            ASSERT_NE(preview, nullptr);
            EXPECT_EQ(strcasecmp(preview->GetModelName(), a.model), 0);
            // Unlike a sound preview, whose tag is 0, a waypoint preview already has the tag of a
            // placed waypoint.
            EXPECT_EQ(preview->GetUserTag(), kWaypointUserTag);
            TKRWaypointInstance placed(scene, &note, 0.7071068f, 0, 0, 0.7071068f, 3, 4, 0);
            ASSERT_NE(placed.SceneObject, nullptr);
            EXPECT_EQ(strcasecmp(ModelOf(placed.SceneObject).c_str(), a.model), 0);
            EXPECT_EQ(placed.SceneObject->GetUserTag(), kWaypointUserTag);
            // A placed object points back to its instance as a TKRBase, not to the blueprint as
            // the sound preview does.
            EXPECT_EQ(placed.SceneObject->GetUserData(), static_cast<TKRBase*>(&placed));
            EXPECT_EQ(static_cast<Gob*>(placed.SceneObject)->scene, scene);
            EXPECT_EQ(placed.SceneObject->GetPosition(), (Vector{3, 4, 0}));
        }
    }
    // Each instance must have removed its own object from the scene when it was destroyed.
    EXPECT_EQ(scene->objects.count, 0);
    delete scene;
}

}  // namespace
