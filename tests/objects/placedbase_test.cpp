// The placed-object base on the real engine: defaults and casts, placement
// handed to the engine object, the building rules of GetGob and SetVisible,
// the model data size through the resource bridge, and the step of an object
// list that advances each object once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/placedbase.h"
#include "placedtestkind.h"
#include "support/placedfixture.h"
#include "support/placedmodels.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/scene.h"

namespace {

using krtest::BoxMeshNode;
using krtest::DummyNode;
using krtest::PlacedModelText;

// A box with a "hand" node one unit up, idling five seconds.
std::string IdlingModelText(const std::string& name) {
    // The mesh gives the model something to draw, and "hand" is the node that other objects are
    // attached to, one unit above the root.
    const std::string body = BoxMeshNode(name + "_mesh", name, {-1, -1, 0}, {1, 1, 2}) +
                             DummyNode("hand", name, "  position 0 0 1\n");
    // The animation has no keys, so time passes without moving any part. Positions checked while
    // it runs come from attachment alone.
    const std::string idle = "newanim idle " + name + "\n  length 5\n  animroot " + name + "\n  node dummy " + name +
                             "\n    parent NULL\n  endnode\ndoneanim idle " + name + "\n";
    std::string text = PlacedModelText(name, body);
    // The animation block has to stand inside the model, so it goes in just before the closing
    // "donemodel" line. Without that word in the text, insert would throw.
    text.insert(text.find("donemodel"), idle);
    return text;
}

// Returns -1 when the object gives no such animation, which keeps a missing one apart from one
// that stands at time 0.
float IdleTime(Gob* object) {
    float time = -1.0f;
    float length = 0.0f;
    return object->GetAnimation("idle", &time, &length) ? time : -1.0f;
}

// An engine object that counts the calls the base must or must not make.
struct CountingGob : Gob {
    // Each override counts the call and then passes it on to Gob, so the object still behaves like
    // a real one while the test sees which route was taken.
    CountingGob() : Gob("counting") {}
    Vector SetPosition(Vector newPosition) override {
        ++setPositionCalls;
        return Gob::SetPosition(newPosition);
    }
    bool SetVisualTransform(const float* block) override {
        ++visualTransformCalls;
        return Gob::SetVisualTransform(block);
    }
    int setPositionCalls = 0;
    int visualTransformCalls = 0;
};

class PlacedBase : public krtest::PlacedObjectTest {
protected:
    void SetUp() override {
        krtest::PlacedObjectTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the model would be written into a setup that is not ready.
        if (HasFatalFailure()) return;
        // These corners are where the expected bounds of (1, 1, 2) in the tests below come from.
        WriteModel("pb_box", PlacedModelText("pb_box", BoxMeshNode("pb_box_mesh", "pb_box", {-1, -1, 0}, {1, 1, 2})));
    }
};

// A bare TKRBase belongs to no kind, so each cast gives null, and it names no model, so GetGob has
// nothing to build.
TEST_F(PlacedBase, FreshObjectHasTheDefaultsAndEveryCastIsNull) {
    TKRBase object;
    EXPECT_EQ(object.Orientation, (Quaternion{1, 0, 0, 0}));
    EXPECT_EQ(object.Position, (Vector{0, 0, 0}));
    EXPECT_EQ(object.BoundsMin, (Vector{0, 0, 0}));
    EXPECT_EQ(object.BoundsMax, (Vector{0, 0, 0}));
    EXPECT_EQ(object.SceneObject, nullptr);
    EXPECT_EQ(object.OwnerScene, nullptr);
    EXPECT_EQ(object.SparePointer, nullptr);
    EXPECT_EQ(object.UndoAge, 0);
    const float neutral[10] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 1};
    // Starts as zeros, so an element that should be 1 but is never filled in would show.
    float transform[10] = {};
    object.GetVisualTransform(transform);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(transform[i], neutral[i]) << i;
    EXPECT_EQ(object.ObjectList->count, 0);
    EXPECT_EQ(object.ModelNames->GetCount(), 0);
    EXPECT_EQ(object.ExtraNames->GetCount(), 0);

    // The casts return different pointer types; holding them as void pointers lets one loop check
    // them all and name the one that fails.
    struct Cast {
        const char* name;
        const void* result;
    };
    const Cast casts[] = {
        {"AsCreature", object.AsCreature()},   {"AsDoor", object.AsDoor()},
        {"AsEncounter", object.AsEncounter()}, {"AsItem", object.AsItem()},
        {"AsReservedKind", object.AsReservedKind()}, {"AsPlaceable", object.AsPlaceable()},
        {"AsSound", object.AsSound()},         {"AsStore", object.AsStore()},
        {"AsTrigger", object.AsTrigger()},     {"AsWaypoint", object.AsWaypoint()},
        {"AsSpawnPoint", object.AsSpawnPoint()},
    };
    for (const Cast& cast : casts) EXPECT_EQ(cast.result, nullptr) << cast.name;
    // Nothing to build and nothing named: no object, no size.
    EXPECT_EQ(object.GetGob(), nullptr);
    EXPECT_EQ(object.GetModelDataSize(), 0);
}

TEST_F(PlacedBase, PlacementIsStoredAndHandedToTheEngineObject) {
    auto* counting = new CountingGob;
    TKRBase object;
    // Put in place directly, so GetGob builds nothing. The placed object deletes its engine
    // object, so the test must not.
    object.SceneObject = counting;
    object.SetPosition(3, 4, 5);
    // The squares add up to 4 * 0.25 = 1, a unit quaternion with values that floats hold exactly,
    // so exact comparison works.
    object.SetOrientation(0.5f, 0.5f, 0.5f, 0.5f);
    const float transform[10] = {2, 1, 1, 0, 0, 90, 0, 0, 1, 1.5f};
    object.SetVisualTransform(transform);

    EXPECT_EQ(object.Position, (Vector{3, 4, 5}));
    EXPECT_EQ(counting->position, (Vector{3, 4, 5}));
    EXPECT_EQ(counting->setPositionCalls, 0);  // the field is written directly
    EXPECT_EQ(object.Orientation, (Quaternion{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(counting->orientation, (Quaternion{0.5f, 0.5f, 0.5f, 0.5f}));
    // Unlike the position, the transform goes through the virtual call, and exactly once.
    EXPECT_EQ(counting->visualTransformCalls, 1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(counting->visualTransform[i], transform[i]) << i;
}

TEST_F(PlacedBase, VisualTransformRescalesTheModelAndItsBox) {
    ModelKind object("pb_box");
    // GetGob builds the model on first use and measures it, so the bounds are valid straight after
    // this call.
    Gob* built = static_cast<Gob*>(object.GetGob());
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(object.BoundsMax, (Vector{1, 1, 2}));
    // Only the first scale is doubled, yet it works on all three axes: (-1, -1, 0)..(1, 1, 2)
    // becomes (-2, -2, 0)..(2, 2, 4). SetVisualTransform measures again by itself.
    const float doubled[10] = {2, 1, 1, 0, 0, 0, 0, 0, 0, 1};
    object.SetVisualTransform(doubled);
    EXPECT_EQ(built->factors[1], 2.0f);  // ScaleX is the engine object's second model factor
    EXPECT_EQ(object.BoundsMin, (Vector{-2, -2, 0}));
    EXPECT_EQ(object.BoundsMax, (Vector{2, 2, 4}));
}

// With no engine object the setters keep the values in the placed object and must not build one as
// a side effect; the null pointer and the empty registry both show this.
TEST_F(PlacedBase, PlacementWithoutEngineObjectOnlyStores) {
    TKRBase object;
    const float transform[10] = {1, 1, 1, 0, 0, 0, 0, 0, 2, 1};
    object.SetPosition(1, 2, 3);
    object.SetOrientation(0, 0, 0, 1);
    object.SetVisualTransform(transform);
    EXPECT_EQ(object.Position, (Vector{1, 2, 3}));
    EXPECT_EQ(object.Orientation, (Quaternion{0, 0, 0, 1}));
    EXPECT_EQ(object.VisualTransform[kVisualTranslateZ], 2.0f);
    EXPECT_EQ(object.SceneObject, nullptr);
    EXPECT_EQ(GobRegistry::Objects().count, 0);
}

TEST_F(PlacedBase, GetGobAndSetVisibleBuildOnlyWhenTheyShould) {
    // Declared ahead of the placed objects so that it is destroyed after them, while their engine
    // objects may still be in it.
    std::unique_ptr<Scene> scene(Scene::Create("pb_scene"));
    {
        ModelKind object("pb_box");
        object.SetVisible(false);  // hiding never builds
        EXPECT_EQ(object.rebuilds, 0);
        object.SetVisible(true);  // no scene: nothing to show in
        EXPECT_EQ(object.rebuilds, 0);
        EXPECT_EQ(object.SceneObject, nullptr);

        // With a scene to show in, the same call that did nothing above now builds the model once
        // and adds it.
        object.OwnerScene = scene.get();
        object.SetVisible(true);
        EXPECT_EQ(object.rebuilds, 1);
        ASSERT_NE(object.SceneObject, nullptr);
        Gob* built = static_cast<Gob*>(object.SceneObject);
        EXPECT_EQ(built->scene, scene.get());
        EXPECT_EQ(object.BoundsMax, (Vector{1, 1, 2}));

        object.SetVisible(false);  // out of the scene, but kept
        EXPECT_EQ(object.SceneObject, built);
        EXPECT_EQ(built->scene, nullptr);
        // A hidden object is still the one GetGob returns, so hiding and showing again costs no
        // rebuild.
        EXPECT_EQ(object.GetGob(), built);
        EXPECT_EQ(object.rebuilds, 1);
        object.SetVisible(true);
        EXPECT_EQ(built->scene, scene.get());
        EXPECT_EQ(object.rebuilds, 1);
    }
    EXPECT_EQ(GobRegistry::Objects().count, 0);  // deleted with the placed object

    // GetGob needs no scene: it builds the object and leaves it outside any scene. The second call
    // returns the same pointer and the count stays at 1.
    ModelKind lazy("pb_box");
    CVeyObject* made = lazy.GetGob();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<Gob*>(made)->scene, nullptr);
    EXPECT_EQ(lazy.GetGob(), made);
    EXPECT_EQ(lazy.rebuilds, 1);

    // A failed load is no fatal error. SceneObject stays null, and asking again through GetGob
    // gives null too.
    ModelKind missing("pb_nothing");
    missing.OwnerScene = scene.get();
    missing.SetVisible(true);  // a model that does not load leaves no object
    EXPECT_EQ(missing.SceneObject, nullptr);
    EXPECT_EQ(missing.GetGob(), nullptr);
}

TEST_F(PlacedBase, ModelDataSizeAddsTheModelsThatOpen) {
    const std::string first = PlacedModelText("pb_one", BoxMeshNode("pb_one_mesh", "pb_one", {0, 0, 0}, {1, 1, 1}));
    // A model without any nodes still counts with the full length of its text.
    const std::string second = PlacedModelText("pb_two", "");
    WriteModel("pb_one", first);
    WriteModel("pb_two", second);
    TKRBase object;
    // The missing name adds nothing and does not stop the sum. "PB_TWO" finds the model written as
    // "pb_two", so case does not matter here.
    for (const char* name : {"pb_one", "pb_missing", "PB_TWO"}) {
        auto text = std::make_unique<CExoString>(name);
        object.ModelNames->Add(text);
    }
    // The size is the number of bytes in the model files, here the two text lengths added
    // together.
    EXPECT_EQ(object.GetModelDataSize(), static_cast<int>(first.size() + second.size()));
    EXPECT_EQ(CVeyraInterface::OpenModelCount(), 0);  // each was closed again
    object.ClearNameLists();
    EXPECT_EQ(object.GetModelDataSize(), 0);
}

// Position, orientation, owner scene and bounds are copied. The visual transform is not, so the
// copy keeps its neutral scale of 1.
TEST_F(PlacedBase, CopyPlacementCopiesOnlyThePlacement) {
    Scene* scene = Scene::Create("pb_copy");
    TKRBase source;
    source.SetPosition(1, 2, 3);
    source.SetOrientation(0, 1, 0, 0);
    source.OwnerScene = scene;
    // Set by hand because there is no model to measure, with values that differ on each axis so
    // that a mixed-up component would show.
    source.BoundsMin = {-1, -2, -3};
    source.BoundsMax = {4, 5, 6};
    source.VisualTransform[kVisualScaleZ] = 3;
    TKRBase copy;
    copy.CopyPlacement(source);
    EXPECT_EQ(copy.Position, source.Position);
    EXPECT_EQ(copy.Orientation, source.Orientation);
    EXPECT_EQ(copy.OwnerScene, scene);
    EXPECT_EQ(copy.BoundsMin, source.BoundsMin);
    EXPECT_EQ(copy.BoundsMax, source.BoundsMax);
    EXPECT_EQ(copy.VisualTransform[kVisualScaleZ], 1.0f);
    delete scene;
}

TEST_F(PlacedBase, ObjectListHelpersSkipNullEntries) {
    Gob* a = VeyObjectCreate("pb_box", "pb_a", nullptr);
    ASSERT_NE(a, nullptr);
    List<CVeyObject*> objects;
    // The null entry comes first, so both helpers meet it before they reach the real object.
    objects.Add(nullptr);
    objects.Add(a);
    UpdateAllObjects(objects, 0.5f);
    PlayAnimationOnAll(objects, "nothing", 1.0f, 1, 0.0f);
    EXPECT_EQ(a->animRuns.count, 0);  // the model has no such animation
}

// Runs the same attachment tree in and out of a scene, and with the list in both orders, because
// neither may change the result.
TEST_F(PlacedBase, UpdateAllObjectsAdvancesEveryObjectOnceAndParentsFirst) {
    WriteModel("pb_idle", IdlingModelText("pb_idle"));
    struct Case {
        const char* name;
        bool inScene;
        bool childrenFirst;
    };
    const Case cases[] = {
        {"outside a scene", false, false},
        {"outside a scene, children listed first", false, true},
        {"in a scene", true, false},
        {"in a scene, children listed first", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = c.inScene ? Scene::Create("pb_step") : nullptr;
        // A body with wings and a tail, a tip on the tail, and a held object that is not listed.
        Gob* body = VeyObjectCreate("pb_idle", "pb_body", nullptr);
        ASSERT_NE(body, nullptr);
        std::vector<Gob*> attached;
        for (const char* name : {"pb_wings", "pb_tail", "pb_tip", "pb_held"}) {
            attached.push_back(VeyObjectCreate("pb_idle", name, nullptr));
            ASSERT_NE(attached.back(), nullptr);
        }
        Gob* wings = attached[0];
        Gob* tail = attached[1];
        Gob* tip = attached[2];
        Gob* held = attached[3];
        // Every attachment sits on a "hand" node one unit up. The tip hangs on the tail, not on
        // the body, which gives a chain of two steps where the order of updates matters.
        ASSERT_TRUE(wings->AttachTo(body, "hand", 0));
        ASSERT_TRUE(tail->AttachTo(body, "hand", 0));
        ASSERT_TRUE(tip->AttachTo(tail, "hand", 0));
        ASSERT_TRUE(held->AttachTo(body, "hand", 0));
        // Adding the body brings along what is attached to it, the tip included. Outside a scene
        // this passes null.
        body->AddToScene(scene);
        EXPECT_EQ(tip->GetScene(), scene);
        // Moved after attaching, so the attached objects reach their new places only through the
        // updates below.
        body->SetPosition({5, 0, 0});
        List<CVeyObject*> objects;
        for (Gob* object : {body, wings, tail, tip}) {
            object->PlayAnimation("idle", 1.0f, 1, 0.0f);
            // Inserting at the front turns the list into tip, tail, wings, body, so each child
            // stands before its parent.
            if (c.childrenFirst) objects.InsertAt(0, object);
            else objects.Add(object);
        }
        held->PlayAnimation("idle", 1.0f, 1, 0.0f);

        // The steps add up to 0.9 + 1.0 = 1.9, well inside the five second animation. An object
        // advanced twice per step, once from the list and once through its parent, would stand at
        // 3.8.
        UpdateAllObjects(objects, 0.9f);
        UpdateAllObjects(objects, 1.0f);
        for (Gob* object : {body, wings, tail, tip}) EXPECT_NEAR(IdleTime(object), 1.9f, 1e-4f) << object->GetName();
        // Being attached to a listed object is not enough to be advanced: the held object has to
        // be in the list itself.
        EXPECT_LT(IdleTime(held), 0.1f);
        // Each follows its parent as it stood after its own step.
        EXPECT_EQ(wings->GetPosition(), (Vector{5, 0, 1}));
        // The body at (5, 0, 0) puts the tail at height 1 and the tail puts the tip at height 2. A
        // tip updated before its tail would follow the tail's earlier place.
        EXPECT_EQ(tip->GetPosition(), (Vector{5, 0, 2}));
        // The behaviours keep what they depend on.
        for (Gob* object : {wings, tail, tip}) {
            ASSERT_NE(object->behaviour, nullptr);
            // Still one entry after two updates, so the ordering work neither adds to the list nor
            // empties it.
            ASSERT_EQ(object->behaviour->dependents.count, 1);
            EXPECT_EQ(object->behaviour->dependents[0]->Get(), object == tip ? tail : body);
        }
        // The scene's own update of the same frame still leaves what was updated in it.
        if (scene) {
            // Advancing the body again here would bring it to 2.4.
            scene->Update(0.5f);
            EXPECT_NEAR(IdleTime(body), 1.9f, 1e-4f);
        }
        // Attached objects go before what they hang on, the tip before the tail and the body after
        // them all; the scene is deleted last.
        for (Gob* object : {held, tip, wings, tail}) delete object;
        delete body;
        delete scene;
    }
}

}  // namespace
