// Placeables: the Static rule, the placed struct with its visual transform and
// inventory written or not, the model with its reflection and the animation of
// each state, and the inventory copied across container forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exobase/resgff.h"
#include "module/scriptvariables.h"
#include "objects/itemtemplate.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/placeabletemplate.h"
#include "situatedfixture.h"
#include "veyra/render/texture.h"
#include "veyra/scene/gob.h"

namespace {

using krtest::SituatedTest;

// Adds one writer to the shared fixture. The tests write blueprints as resources first and then
// load them by name, so every Load call below depends on an earlier write in the same test.
class PlaceableTest : public SituatedTest {
protected:
    // A placeable blueprint "name" holding the item blueprints and random list resrefs.
    void WritePlaceable(const char* name, const std::vector<const char*>& items,
                        const std::vector<const char*>& randomList = {}) {
        krtest::BlueprintBuilder builder("UTP ");
        // Useable is stored as 1 and Static is not stored at all, so a template loaded from this
        // blueprint works out Static as 0.
        builder.String("Tag", name).Dword("Appearance", krtest::kPlcStone).Byte("Useable", 1);
        builder.Byte("HasInventory", items.empty() ? 0 : 1).Byte("PaletteID", 3).String("Comment", "chest");
        CResList list;
        // An empty list is never added, so the field is missing from the file rather than present
        // with no elements.
        if (!randomList.empty() && builder.Gff().AddList(&list, &builder.Top(), "RandomList")) {
            for (const char* resRef : randomList) {
                CResStruct element;
                builder.Gff().AddListElement(&element, &list, 0);
                builder.Gff().SetResRef(&element, CResRef(resRef), "RandomResRef");
            }
        }
        // Reuses the list handle, which is fine because the random list is complete by now. A
        // resref given twice becomes two elements.
        if (!items.empty() && builder.Gff().AddList(&list, &builder.Top(), "ItemList")) {
            for (const char* item : items) {
                CResStruct element;
                builder.Gff().AddListElement(&element, &list, 0);
                builder.Gff().SetResRef(&element, CResRef(item), "InventoryRes");
            }
        }
        // 2044 is the same number that TKRPlaceable reports as its ResourceType.
        WriteBlueprint(builder, name, 2044);
    }
};

// When the file has no Static, it becomes the opposite of Useable as it stands after the read. A
// stored Static wins, even where it contradicts that rule.
TEST_F(PlaceableTest, StaticMissingFollowsUseable) {
    struct Case {
        int useable;  // -1: not stored
        int stored;   // -1: not stored
        uint8_t heldUseable;
        uint8_t useableAfter, staticAfter;
    };
    // In row {0, -1, 1} the stored 0 replaces the held Useable 1, so Static becomes 1. In {-1, -1,
    // 1} nothing is stored, the held 1 stays and Static becomes 0. The last two rows store Static
    // equal to Useable, which the rule alone would never give.
    const Case cases[] = {{1, -1, 0, 1, 0}, {0, -1, 1, 0, 1}, {-1, -1, 1, 1, 0}, {-1, -1, 0, 0, 1},
                          {1, 1, 0, 1, 1},  {0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.useable << " " << c.stored << " " << int(c.heldUseable));
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateFile(&top, "UTP ", "V3.2"));
        if (c.useable >= 0) gff.SetByte(&top, static_cast<uint8_t>(c.useable), "Useable");
        if (c.stored >= 0) gff.SetByte(&top, static_cast<uint8_t>(c.stored), "Static");
        TKRPlaceable placeable(TKRContainer::kBlueprintForm);
        placeable.Useable = c.heldUseable;
        // 7 is no expected result, so a read that left Static untouched would fail in every row.
        placeable.Static = 7;
        placeable.BodyBag = 3;
        placeable.ReadGFF(gff, top);
        EXPECT_EQ(placeable.Useable, c.useableAfter);
        EXPECT_EQ(placeable.Static, c.staticAfter);
        EXPECT_EQ(placeable.BodyBag, 0);  // a missing BodyBag reads as 0
    }
}

// The order of the written fields is part of what is checked, so moving a write in WriteGFF breaks
// this test even when the values stay right.
TEST_F(PlaceableTest, DefaultsAndTheStoredOrder) {
    TKRPlaceable placeable(TKRContainer::kBlueprintForm);
    EXPECT_EQ(placeable.ResourceType, 2044);
    EXPECT_EQ(placeable.Static, 1);
    EXPECT_EQ(placeable.ContainerKind, TKRContainer::kPlaceable);
    EXPECT_EQ(placeable.AsPlaceable(), &placeable);
    EXPECT_EQ(placeable.AsDoor(), nullptr);
    placeable.RandomList->push_back(CResRef("kr_rig_common"));
    placeable.VarTable->GetList().push_back(new TKRScriptVariable("count", int32_t(3)));
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTP ", "V3.2"));
    placeable.WriteGFF(gff, top);
    const std::vector<std::string> labels = krtest::FieldLabels(gff, top);
    // With fewer than eight labels, end() - 8 below would point before the start of the vector, so
    // the test has to stop here.
    ASSERT_GE(labels.size(), 8u);
    // Compares only the end of the struct, so fields written ahead of VarTable can change without
    // touching this test.
    const std::vector<std::string> tail(labels.end() - 8, labels.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"RandomList", "HasInventory", "BodyBag", "Static", "Type", "Useable",
                                              "OnInvDisturbed", "OnUsed"}));
    EXPECT_EQ(labels[labels.size() - 9], "VarTable");
}

// Two independent conditions: the transform is written only for a placeable that is not static,
// the item list only when there are items. The four rows cover every combination.
TEST_F(PlaceableTest, VisualTransformAndInventoryWrittenByStaticAndContents) {
    WriteItemBlueprint("kr_ring");
    struct Case {
        uint8_t isStatic;
        bool withItem;
        bool transformWritten, itemsWritten;
    };
    const Case cases[] = {{1, false, false, false}, {0, false, true, false}, {1, true, false, true}, {0, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "static " << int(c.isStatic) << " item " << c.withItem);
        TKRPlaceableInstance placeable;
        placeable.Static = c.isStatic;
        // Differs from the neutral block only in the three scales, so 3 or 1 in the first element
        // after loading tells whether the transform made the round trip.
        float transform[kVisualTransformCount] = {3, 3, 3, 0, 0, 0, 0, 0, 0, 1};
        placeable.SetVisualTransform(transform);
        if (c.withItem) {
            TKRItemTemplate ring;
            ASSERT_TRUE(ring.Load("kr_ring", -1));
            // The item is built through a smart pointer and released in the call, so the test
            // gives up ownership there and must not delete the item afterwards.
            std::unique_ptr<TKRBase> item = std::make_unique<TKRItemInstance>(nullptr, &ring);
            ASSERT_TRUE(placeable.AddItemInstance(item.release()));
        }
        CResGFF git;
        CResStruct top;
        ASSERT_TRUE(git.CreateFile(&top, "GIT ", "V3.2"));
        placeable.SaveGIT(&git, &top, nullptr, nullptr);
        // GetFieldType answers 0xFFFFFFFF for a label that the struct does not hold, which makes
        // this a test for presence.
        EXPECT_EQ(git.GetFieldType(&top, "VisualTransform") != 0xFFFFFFFFu, c.transformWritten);
        EXPECT_EQ(git.GetFieldType(&top, "ItemList") != 0xFFFFFFFFu, c.itemsWritten);

        // Loads into a fresh object, so a field left out of the file shows up as its default:
        // scale 1 and no items.
        TKRPlaceableInstance back;
        back.LoadGIT(&git, &top, nullptr, nullptr);
        EXPECT_EQ(back.VisualTransform[0], c.transformWritten ? 3.0f : 1.0f);
        EXPECT_EQ(back.Items->size(), c.withItem ? 1u : 0u);
    }
}

TEST_F(PlaceableTest, StaticTransformIsNotReadBack) {
    // A file that carries a transform for a static placeable: the transform is not read.
    CResGFF git;
    CResStruct top, transform;
    ASSERT_TRUE(git.CreateFile(&top, "GIT ", "V3.2"));
    // Static has to be in the struct, because it is what makes the loader pass over the transform.
    git.SetByte(&top, 1, "Static");
    ASSERT_TRUE(git.AddStruct(&transform, &top, "VisualTransform", kVisualTransformStructId));
    git.SetFloat(&transform, 5.0f, "ScaleX");
    TKRPlaceableInstance placeable;
    placeable.LoadGIT(&git, &top, nullptr, nullptr);
    EXPECT_EQ(placeable.VisualTransform[0], 1.0f);
}

// Looks up model and reflection by appearance, then turns the reflection into an environment map
// name. The reflection argument is optional, and the model name is the same without it.
TEST_F(PlaceableTest, ModelNamesAndReflections) {
    struct Case {
        uint32_t appearance;
        const char* model;
        const char* reflection;
        const char* environmentMap;
    };
    // The map lookup is case sensitive: "default" turns into "chrome1", while "Default" comes back
    // unchanged. Appearances without a model, 99 and 0xFFFFFFFF among them, give empty strings and
    // no failure.
    const Case cases[] = {{krtest::kPlcStone, "p_stone", "", ""},
                          {krtest::kPlcMirror, "p_mirror", "default", "chrome1"},
                          {krtest::kPlcShiny, "p_shiny", "Default", "Default"},
                          {krtest::kPlcNothing, "", "", ""},
                          {99, "", "", ""},
                          {0xFFFFFFFFu, "", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appearance);
        TKRPlaceable placeable(TKRContainer::kBlueprintForm);
        placeable.Appearance = c.appearance;
        // Starts with text in it to show that the lookup overwrites the string in every case,
        // clearing it when there is no reflection.
        CExoString reflection("before");
        EXPECT_STREQ(placeable.GetModelName(&reflection).Text(), c.model);
        EXPECT_STREQ(reflection.Text(), c.reflection);
        EXPECT_STREQ(placeable.GetModelName().Text(), c.model);
        EXPECT_STREQ(PlaceableEnvironmentMap(reflection).Text(), c.environmentMap);
    }
    // Without any table object the name is simply empty. This has to follow the loop, whose rows
    // need the tables.
    g_pTwoDimArrays = nullptr;
    TKRPlaceable placeable(TKRContainer::kBlueprintForm);
    EXPECT_TRUE(placeable.GetModelName().IsEmpty());
}

TEST_F(PlaceableTest, SceneObjectsByAnimationState) {
    StartEngine();
    struct Case {
        uint8_t state;
        std::vector<std::string> played;
    };
    // State 3 is the only one that starts two animations, in this order. States 6 and 9 fall back
    // to "default", the same as state 0.
    const Case cases[] = {{0, {"default"}}, {1, {"open"}}, {2, {"close"}}, {3, {"off", "dead"}},
                          {4, {"on"}},      {5, {"off"}},  {6, {"default"}}, {9, {"default"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        TKRPlaceableInstance placeable;
        // Set before RebuildModel, since the new engine object is expected to be in this scene
        // already.
        placeable.OwnerScene = scene.get();
        placeable.Appearance = krtest::kPlcMirror;
        placeable.AnimationState = c.state;
        placeable.RebuildModel();
        Gob* gob = static_cast<Gob*>(placeable.SceneObject);
        ASSERT_NE(gob, nullptr);
        EXPECT_EQ(gob->GetUserTag(), 9);
        // The address kept is that of the TKRBase part, so code reading it back should take it as
        // a TKRBase pointer before casting further.
        EXPECT_EQ(gob->GetUserData(), static_cast<TKRBase*>(&placeable));
        EXPECT_EQ(gob->GetScene(), scene.get());
        ASSERT_TRUE(gob->environmentTexture);
        // The appearance's reflection is "default", which the map lookup turns into this texture
        // name.
        EXPECT_STREQ(gob->environmentTexture->GetName(), "chrome1");
        EXPECT_EQ(placeable.ModelNames->GetCount(), 0);
        // Only the last start can be seen on the finished object, so for state 3 this expects
        // "dead".
        EXPECT_EQ(NewestAnimation(gob), c.played.back());

        // A second, fresh object is needed because RebuildModel has already started the animations
        // of the first one. Recording begins before the state is played so that no start is
        // missed.
        Gob* probe = VeyObjectCreate("p_stone", "", nullptr);
        ASSERT_NE(probe, nullptr);
        RecordStarts(probe);
        PlayPlaceableState(probe, c.state);
        EXPECT_EQ(started, c.played);
        if (c.state == TKRPlaceable::kDestroyed) {
            // "dead" plays on the pose "off" reached after two seconds at speed 4.
            float time = 0.0f, length = 0.0f;
            EXPECT_NE(probe->GetAnimation("dead", &time, &length), nullptr);
        }
        delete probe;
    }
    // An appearance that gives no loadable model leaves SceneObject null.
    const uint32_t nothing[] = {krtest::kPlcNothing, krtest::kPlcMissing, 99};
    for (uint32_t appearance : nothing) {
        TKRPlaceableInstance placeable;
        placeable.Appearance = appearance;
        placeable.RebuildModel();
        EXPECT_EQ(placeable.SceneObject, nullptr) << appearance;
    }
    // No owner scene is set here: the object is built all the same, and an empty reflection leaves
    // it without an environment texture.
    TKRPlaceableInstance stone;
    stone.Appearance = krtest::kPlcStone;
    stone.RebuildModel();
    ASSERT_NE(stone.SceneObject, nullptr);
    EXPECT_FALSE(static_cast<Gob*>(stone.SceneObject)->environmentTexture);
}

TEST_F(PlaceableTest, MadeFromABlueprintWithItsItemsAndRandomList) {
    StartEngine();
    WriteItemBlueprint("kr_ring");
    // The same item twice must give two separate entries, not one merged entry.
    WritePlaceable("kr_chest", {"kr_ring", "kr_ring"}, {"kr_rig_a"});
    TKRPlaceableTemplate blueprint;
    ASSERT_TRUE(blueprint.Load("kr_chest", -1));
    ASSERT_EQ(blueprint.Items->size(), 2u);
    // A quarter turn differs from the default orientation, so the check below can tell an ignored
    // argument from one that was used.
    const Quaternion turned = EulerDegreesToQuaternion(90, 0, 0);
    TKRPlaceableInstance placeable(scene.get(), &blueprint, turned, Vector(1, 2, 3));
    EXPECT_EQ(placeable.Orientation, Quaternion());  // the orientation argument is not used
    EXPECT_EQ(placeable.Position, Vector(1, 2, 3));
    EXPECT_STREQ(placeable.Tag.Text(), "kr_chest");
    EXPECT_EQ(placeable.Static, 0);  // usable, no Static field
    ASSERT_EQ(placeable.Items->size(), 2u);
    // The blueprint holds only resrefs; a non-null Instance shows that the constructor made a real
    // item from each.
    EXPECT_TRUE((*placeable.Items)[0]->Instance != nullptr);
    ASSERT_EQ(placeable.RandomList->size(), 1u);
    EXPECT_EQ(krtest::NameOf((*placeable.RandomList)[0]), "kr_rig_a");
    EXPECT_NE(placeable.SceneObject, nullptr);
    // The box has a width only after the model was built and measured, so the constructor has done
    // both.
    EXPECT_LT(placeable.BoundsMin.x, placeable.BoundsMax.x);

    // Copying from a blueprint again leaves the inventory alone.
    placeable.CopyFromTemplate(&blueprint);
    // Adding the blueprint's items a second time would make this 4.
    EXPECT_EQ(placeable.Items->size(), 2u);
    // A blueprint of another kind fills nothing and builds nothing.
    TKRItemTemplate ring;
    TKRPlaceableInstance none(scene.get(), &ring);
    EXPECT_EQ(none.SceneObject, nullptr);
    EXPECT_TRUE(none.Tag.IsEmpty());
    EXPECT_EQ(none.CastTemplate(&ring), nullptr);
}

// Compare leaves the inventory out, while Equals includes it. That is why Compare can hold between
// a placed object and a blueprint whose items differ.
TEST_F(PlaceableTest, AssignAcrossContainerForms) {
    WriteItemBlueprint("kr_ring");
    WritePlaceable("kr_chest", {"kr_ring"}, {"kr_rig_a"});
    TKRPlaceableTemplate blueprint;
    ASSERT_TRUE(blueprint.Load("kr_chest", -1));

    // Blueprint form into placed form: placed items made from the blueprint's resrefs.
    TKRPlaceableInstance placed;
    placed.Assign(blueprint);
    EXPECT_TRUE(placed.Compare(blueprint));
    ASSERT_EQ(placed.Items->size(), 1u);
    ASSERT_TRUE((*placed.Items)[0]->Instance != nullptr);
    EXPECT_EQ(placed.RandomList->size(), 1u);

    // Placed form into blueprint form: the inventory stays as it is.
    TKRPlaceableTemplate other;
    other.Assign(placed);
    EXPECT_TRUE(other.Compare(placed));
    // The target began without items and still has none, yet the Compare above succeeds.
    EXPECT_TRUE(other.Items->empty());

    // Same form: a copy, equal with the inventory.
    TKRPlaceableInstance copy;
    copy.Assign(placed);
    EXPECT_TRUE(copy.Equals(placed));
    TKRPlaceableTemplate blueprintCopy;
    blueprintCopy.Assign(blueprint);
    EXPECT_TRUE(blueprintCopy.Equals(blueprint));
    // Emptying the items is the only difference at this point, so it separates the two
    // comparisons. The changed script afterwards makes Compare fail as well.
    blueprintCopy.Items->clear();
    EXPECT_TRUE(blueprintCopy.Compare(blueprint));
    EXPECT_FALSE(blueprintCopy.Equals(blueprint));
    blueprintCopy.OnUsed = CResRef("used");
    EXPECT_FALSE(blueprintCopy.Compare(blueprint));
}

}  // namespace
