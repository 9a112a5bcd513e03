// The sample game's door, placeable and store blueprints: loaded, shown on the
// engine from the sample models, placed, and saved again unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "exobase/exoresman.h"
#include "exobase/tlktable.h"
#include "objects/baseitems.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "objects/placeableinstance.h"
#include "objects/placeabletemplate.h"
#include "objects/ruletables.h"
#include "objects/storeinstance.h"
#include "objects/storetemplate.h"
#include "services/tlkstrings.h"
#include "support/objects/sampleobjectsfixture.h"
#include "veyra/model/modeldata.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/scene.h"

namespace {

// Binary mode keeps line endings untranslated, so two results can be compared byte for byte. A
// file that can't be opened gives "", which is why callers first assert that the save succeeded.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs are held newest first, so index 0 is the animation started last. A null object or one
// without runs gives "", so a wrong state shows up as a name mismatch.
std::string Newest(CVeyObject* object) {
    Gob* gob = static_cast<Gob*>(object);
    if (!gob || gob->animRuns.count == 0) return "";
    return gob->animRuns[0]->animation->name;
}

class SampleSituated : public krtest::SampleObjectsTest {
protected:
    // Saves twice and once more after reading the saved file back: all three alike.
    template <class Blueprint>
    void ExpectSavedUnchanged(Blueprint& blueprint, const char* extension) {
        // "second" is overwritten by the later save of the reloaded copy; "first" is read once
        // into bytes and stays the reference for both comparisons.
        const std::string first = folder.HostPath() + "/first", second = folder.HostPath() + "/second";
        ASSERT_TRUE(blueprint.SaveToFile(first.c_str()));
        ASSERT_TRUE(blueprint.SaveToFile(second.c_str()));
        const std::string bytes = Bytes(first);
        EXPECT_EQ(Bytes(second), bytes);
        // The extension picks the resource type the loader looks for, so it has to match the
        // Blueprint type: "utd", "utp" or "utm".
        const std::string copy = install + "/ovr/kr_resaved." + extension;
        {
            // The inner scope closes the stream, so the whole file is on disk before the resource
            // manager looks at the folder.
            std::ofstream out(copy, std::ios::binary);
            out << bytes;
        }
        // The directory is added only after the copy exists, and removed at the end so that the
        // next call starts without it.
        ASSERT_TRUE(services.ResMan().AddResourceDirectory(CExoString("OVERRIDEINSTALL:")));
        Blueprint again;
        ASSERT_TRUE(again.Load("kr_resaved", -1));
        // Load stores the name it was given, here "kr_resaved", and that name is written into the
        // file. The original one is put back, or the bytes would differ in this field alone.
        again.TemplateResRef = blueprint.TemplateResRef;
        ASSERT_TRUE(again.SaveToFile(second.c_str()));
        EXPECT_EQ(Bytes(second), bytes);
        services.ResMan().RemoveResourceDirectory(CExoString("OVERRIDEINSTALL:"));
    }
};

TEST_F(SampleSituated, Doors) {
    // The two rows cover both ways to a model: appearance 0 names none, so generic type 1 gives
    // gdr_gate01, while appearance 1 gives tsm_door01 by itself and its generic type stays 0.
    struct Case {
        const char* resRef;
        uint32_t appearance, genericType;
        const char* model;
    };
    // kr_door_normal keeps the older BYTE "GenericType".
    const Case cases[] = {{"kr_door_normal", 0, 1, "gdr_gate01"}, {"kr_door_tsample", 1, 0, "tsm_door01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resRef);
        TKRDoorTemplate door;
        ASSERT_TRUE(door.Load(c.resRef, -1));
        // 2042 is the "utd" form; type -1 leaves the choice of form to Load.
        EXPECT_EQ(door.ResourceType, 2042);
        EXPECT_EQ(door.Appearance, c.appearance);
        EXPECT_EQ(door.GenericType, c.genericType);
        EXPECT_EQ(door.HasVisibleModel, 1);
        EXPECT_EQ(door.PaletteID, 0);
        EXPECT_STREQ(door.GetModelName().Text(), c.model);
        // BuildModel hands the gob to the caller, so the unique_ptr frees it, also when an
        // assertion ends the test early.
        std::unique_ptr<Gob> preview(door.BuildModel());
        ASSERT_NE(preview, nullptr);
        EXPECT_STREQ(preview->GetModelName(), c.model);
        preview.reset();

        TKRDoorInstance placed(scene, &door, Quaternion(), Vector(10, 10, 0));
        ASSERT_NE(placed.SceneObject, nullptr);
        // A door with a visible model starts shut, in contrast to the arch below, which starts in
        // state 1 with "trans".
        EXPECT_EQ(Newest(placed.SceneObject), "closed");
        EXPECT_TRUE(placed.EqualsBlueprint());
        ExpectSavedUnchanged(door, "utd");
    }
    // The arch of the sample tileset has no visible model: it stands open.
    TKRDoorInstance arch;
    // This door has no blueprint, so the scene and the appearance are set by hand; both must be
    // there before RebuildModel, which makes the scene object and picks the animation from them.
    arch.OwnerScene = scene;
    arch.Appearance = 3;
    arch.RebuildModel();
    ASSERT_NE(arch.SceneObject, nullptr);
    EXPECT_EQ(arch.AnimationState, 1);
    EXPECT_EQ(Newest(arch.SceneObject), "trans");
    // Row 1 is the appearance kr_door_tsample was loaded with above, so the table leads from the
    // door type back to its blueprint.
    EXPECT_STREQ(GetDoorTypeTemplateResRef(1).Text(), "kr_door_tsample");
}

TEST_F(SampleSituated, Chest) {
    TKRPlaceableTemplate chest;
    ASSERT_TRUE(chest.Load("kr_chest001", -1));
    EXPECT_EQ(chest.Appearance, 1u);
    EXPECT_EQ(chest.Static, 0);
    EXPECT_EQ(chest.PaletteID, 1);
    // These are assertions rather than expectations because the list sizes are the ground for what
    // follows: the placed chest must carry the same single item.
    ASSERT_EQ(chest.Items->size(), 1u);
    ASSERT_EQ(chest.RandomList->size(), 1u);
    std::unique_ptr<Gob> preview(chest.BuildModel());
    ASSERT_NE(preview, nullptr);
    EXPECT_STREQ(preview->GetModelName(), "plc_chest01");
    preview.reset();

    TKRPlaceableInstance placed(scene, &chest, Quaternion(), Vector(3, 4, 0));
    ASSERT_NE(placed.SceneObject, nullptr);
    EXPECT_EQ(Newest(placed.SceneObject), "default");
    ASSERT_EQ(placed.Items->size(), 1u);
    // The blueprint's item entry only has to name an item; in the placed chest the entry must also
    // have its Instance made.
    EXPECT_TRUE((*placed.Items)[0]->Instance != nullptr);
    // Setting the state alone leaves the running animation as it is; RebuildModel turns kDestroyed
    // into "dead".
    placed.AnimationState = TKRPlaceable::kDestroyed;
    placed.RebuildModel();
    EXPECT_EQ(Newest(placed.SceneObject), "dead");
    ExpectSavedUnchanged(chest, "utp");

    // The mirror's "default" reflection is the chrome map.
    TKRPlaceableTemplate mirror;
    // Nothing is loaded here: the appearance row alone decides the model and its reflection.
    mirror.Appearance = 3;
    preview.reset(mirror.BuildModel());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->environmentTexture);
}

TEST_F(SampleSituated, Store) {
    TKRStoreTemplate store;
    ASSERT_TRUE(store.Load("kr_store001", -1));
    EXPECT_EQ(store.PaletteID, 1);
    EXPECT_EQ(store.MarkDown, 50);
    EXPECT_EQ(store.WillNotBuy, std::vector<int32_t>{73});
    // Indexed by page id: the first two pages hold two items each and the other three are empty.
    // The same counts are checked again on the placed store, so a page mixed up while copying
    // would show.
    const size_t counts[] = {2, 2, 0, 0, 0};  // armour and helmet; blade and staff
    for (uint32_t id = 0; id < 5; ++id) EXPECT_EQ(store.Page(id)->Items->size(), counts[id]) << id;
    std::unique_ptr<Gob> preview(store.BuildModel());
    ASSERT_NE(preview, nullptr);
    preview.reset();

    TKRStoreInstance placed(scene, &store, Quaternion(), Vector(1, 1, 0));
    ASSERT_NE(placed.SceneObject, nullptr);
    for (uint32_t id = 0; id < 5; ++id) EXPECT_EQ(placed.Page(id)->Items->size(), counts[id]) << id;
    ExpectSavedUnchanged(store, "utm");

    // One variable serves all three readers. The expected values alternate from the initial 0 to
    // 1, 0 and 1, so a reader that returned true without storing the category would fail.
    uint8_t category = 0;
    CExoLocString name;
    ASSERT_TRUE(TKRStoreTemplate::ReadPaletteInfo("kr_store001", category, name));
    EXPECT_EQ(category, 1);
    ASSERT_TRUE(TKRDoorTemplate::ReadPaletteInfo("kr_door_normal", category, name));
    EXPECT_EQ(category, 0);
    ASSERT_TRUE(TKRPlaceableTemplate::ReadPaletteInfo("kr_chest001", category, name));
    EXPECT_EQ(category, 1);
}

}  // namespace
