// Object scenes: unique names, the eight live console variables and their
// removal, the update walk, object order, highlights, lights of part trees,
// the scene seen by the render core during an update, and destruction.

#include "veyra/scene/scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scenetestsupport.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/console.h"
#include "veyra/render/enginehooks.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/part.h"
#include "veyra/scene/wind.h"

namespace {

// An object whose update runs a test's step.
struct StepGob : Gob {
    using Gob::Gob;
    // Replaces Gob's update without calling it, so a scene update only counts, stores the time and
    // runs the step. The fields are written before the step because a step may delete this object.
    void Update(float seconds) override {
        ++updates;
        lastSeconds = seconds;
        if (step) step(this);
    }
    std::function<void(StepGob*)> step;
    int updates = 0;
    float lastSeconds = 0.0f;
};

// Runs the bare entry name, which for a variable replies with its value and changes nothing. The
// entry counts as present unless the reply is exactly the not-found message, so the name must be
// passed without arguments.
bool ConsoleHas(const std::string& entry) {
    const std::string reply = VeyConsoleExecute(entry.c_str());
    return reply != "Function " + entry + " not found";
}

std::vector<std::string> Names(const List<Gob*>& objects) {
    std::vector<std::string> names;
    for (Gob* object : objects) names.emplace_back(object->GetName());
    return names;
}

// One suffix for each variable a named scene registers, as in "area.fog" for a scene called
// "area".
constexpr const char* kSuffixes[] = {"ambient", "fog",     "fogcolor",   "fogstart",
                                     "fogend",  "fogmode", "fogdensity", "focus"};

// Names are compared without regard to case, but the requested spelling is kept: "SCENE" clashes
// with "scene" and becomes "SCENE1", and the next "scene" becomes "scene2".
TEST(SceneNames, RepeatedNamesGetNumbers) {
    Scene* a = Scene::Create("scene");
    Scene* b = Scene::Create("SCENE");
    Scene* c = Scene::Create("scene");
    EXPECT_STREQ(a->name, "scene");
    EXPECT_STREQ(b->name, "SCENE1");
    EXPECT_STREQ(c->name, "scene2");
    EXPECT_EQ(SceneRegistryFind("Scene1"), b);
    // Objects take up names too: with an object "meadow" alive, the scene asked for as "Meadow"
    // becomes "Meadow1".
    Gob* object = new Gob("meadow");
    Scene* named = Scene::Create("Meadow");
    EXPECT_STREQ(named->name, "Meadow1");
    // A null name gives an empty one, with no number added.
    Scene* unnamed = Scene::Create(nullptr);
    EXPECT_STREQ(unnamed->name, "");
    delete unnamed;
    delete named;
    delete object;
    delete c;
    delete b;
    delete a;
    EXPECT_EQ(SceneRegistryFind("scene"), nullptr);
}

// A number has to fit within the 63 characters, so it replaces the tail of a long name instead of
// being appended and cut off, which would make the names equal.
TEST(SceneNames, LongNamesStayUniqueWithinSixtyThreeCharacters) {
    const std::string wanted(80, 'w');
    std::vector<Scene*> scenes;
    for (int i = 0; i < 12; ++i) scenes.push_back(Scene::Create(wanted.c_str()));
    for (size_t i = 0; i < scenes.size(); ++i) {
        const std::string nameOf = scenes[i]->name;
        EXPECT_LE(nameOf.size(), 63u);
        // Compares with every earlier scene, ignoring case as the registry does.
        for (size_t j = 0; j < i; ++j) EXPECT_STRCASENE(scenes[j]->name, scenes[i]->name);
        // Every scene's variables are its own.
        EXPECT_TRUE(ConsoleHas(nameOf + ".fogend")) << nameOf;
    }
    EXPECT_EQ(std::string(scenes[0]->name), wanted.substr(0, 63));
    // The twelfth scene gets number 11: 61 letters plus two digits make 63 characters. The first
    // has no number and keeps 63 letters.
    EXPECT_EQ(std::string(scenes[11]->name), wanted.substr(0, 61) + "11");
    for (auto it = scenes.rbegin(); it != scenes.rend(); ++it) delete *it;
}

TEST(SceneConsole, EightVariablesAreTheLiveFields) {
    Scene* scene = Scene::Create("area");
    EXPECT_STREQ(VeyConsoleExecute("area.fogstart"), "5.000000");
    EXPECT_STREQ(VeyConsoleExecute("area.fogend"), "40.000000");
    EXPECT_STREQ(VeyConsoleExecute("area.fogdensity"), "0.100000");
    EXPECT_STREQ(VeyConsoleExecute("area.fogcolor"), "1.000000 1.000000 1.000000");
    VeyConsoleExecute("area.fog 1");
    VeyConsoleExecute("area.fogmode 2");
    VeyConsoleExecute("area.ambient 0.5 0.25 1");
    VeyConsoleExecute("area.focus 1 2 3");
    EXPECT_EQ(scene->fogOn, 1);
    EXPECT_EQ(scene->fogMode, 2);
    EXPECT_FLOAT_EQ(scene->ambient.y, 0.25f);
    EXPECT_FLOAT_EQ(scene->focus.z, 3.0f);
    // Written straight to the field, past the console. The reply still follows, so the console
    // reads the scene's own memory and not a copy; this is why the entries must go when the scene
    // does.
    scene->fogEnd = 12.5f;
    EXPECT_STREQ(VeyConsoleExecute("area.fogend"), "12.500000");
    delete scene;
}

TEST(SceneConsole, DestructionRemovesExactlyItsEntries) {
    Scene* scene = Scene::Create("area");
    Scene* other = Scene::Create("area");  // area1
    int unrelatedValue = 3;
    // Shares the letters "areafog" with "area.fog" but has no dot. Together with "area1" it shows
    // that removal must not match on the bare prefix "area".
    ConsoleFunc unrelated("areafog", &unrelatedValue);
    for (const char* suffix : kSuffixes) EXPECT_TRUE(ConsoleHas(std::string("area.") + suffix)) << suffix;
    delete scene;
    for (const char* suffix : kSuffixes) {
        EXPECT_FALSE(ConsoleHas(std::string("area.") + suffix)) << suffix;
        EXPECT_TRUE(ConsoleHas(std::string("area1.") + suffix)) << suffix;
    }
    EXPECT_STREQ(VeyConsoleExecute("areafog"), "3");
    delete other;
    EXPECT_FALSE(ConsoleHas("area1.fog"));
    // A scene without a name registers nothing and removes nothing.
    Scene* unnamed = Scene::Create(nullptr);
    delete unnamed;
    EXPECT_STREQ(VeyConsoleExecute("areafog"), "3");
}

// Gives each test a fresh scene and owns the objects placed in it. A test that deletes an object
// must call Forget first, and one that deletes the scene must set scene_ to null, or TearDown
// deletes it a second time.
class ObjectSceneTest : public ::testing::Test {
protected:
    // The scene goes first, so the objects have already left it when they are deleted, newest
    // first.
    void TearDown() override {
        delete scene_;
        for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) delete *it;
    }
    StepGob* Add(const char* objectName) {
        auto* object = new StepGob(objectName);
        objects_.push_back(object);
        object->AddToScene(scene_);
        return object;
    }
    // Only drops the pointer from the fixture's list; deleting the object remains the caller's
    // job.
    void Forget(Gob* object) { std::erase(objects_, object); }

    Scene* scene_ = Scene::Create("objectscene");
    std::vector<Gob*> objects_;
};

TEST_F(ObjectSceneTest, UpdateWalksFromTheLastObjectAndSurvivesRemovals) {
    StepGob* a = Add("a");
    StepGob* b = Add("b");
    StepGob* c = Add("c");
    StepGob* d = Add("d");
    std::vector<std::string> order;
    for (StepGob* object : {a, b, c, d})
        object->step = [&order](StepGob* self) { order.emplace_back(self->GetName()); };
    // d deletes b and c before they are reached. The walk re-checks the index
    // only: d, now at index 1, is visited again (an object's own update runs
    // once per scene frame), then a.
    d->step = [&](StepGob* self) {
        order.emplace_back(self->GetName());
        // Goes through pointers to the test's own variables b and c, so setting them to null is
        // remembered. On d's second visit both are null and nothing is deleted twice.
        for (StepGob** victim : {&b, &c}) {
            if (*victim == nullptr) continue;
            Forget(*victim);
            delete *victim;
            *victim = nullptr;
        }
    };
    // Four objects start the walk at index 3. After d's step the list is a, d, so index 2 is past
    // the end and is passed over, index 1 is d and index 0 is a.
    scene_->Update(0.25f);
    EXPECT_EQ(order, (std::vector<std::string>{"d", "d", "a"}));
    EXPECT_FLOAT_EQ(a->lastSeconds, 0.25f);
    EXPECT_EQ(Names(scene_->objects), (std::vector<std::string>{"a", "d"}));

    // An update that deletes every object, itself included, ends the walk.
    a->step = nullptr;
    d->step = [&](StepGob*) {
        Forget(a);
        Forget(d);
        delete a;
        delete d;
    };
    // Both objects are gone after the first visit, so the remaining index must be checked against
    // the emptied list before it is used.
    scene_->Update(0.1f);
    EXPECT_EQ(scene_->objects.count, 0);
}

TEST_F(ObjectSceneTest, UpdateThatDeletesTheSceneEndsTheWalk) {
    StepGob* first = Add("first");
    StepGob* last = Add("last");
    last->step = [&](StepGob*) {
        delete scene_;
        scene_ = nullptr;
    };
    scene_->Update(0.1f);
    // "first" sits at index 0 and would have been next; zero updates show that the walk did not
    // touch the scene again after its deletion. "last" survives, since a scene does not delete its
    // objects.
    EXPECT_EQ(first->updates, 0);
    EXPECT_EQ(last->GetScene(), nullptr);
    EXPECT_EQ(VeyGetCurrentScene(), nullptr);
    EXPECT_EQ(CurrentScene, nullptr);
}

TEST_F(ObjectSceneTest, RenderCoreSeesTheSceneDuringItsUpdate) {
    // The arguments are position 1, 2, 3, then radius 4, time remaining 5 and intensity 6; the
    // checks below read them back through the view.
    scene_->windManager->AddPointSource(1, 2, 3, 4, 5, 6);
    scene_->frameCounter = 41;
    StepGob* watcher = Add("watcher");
    const VeyCurrentSceneView* seen = nullptr;
    VeyWindPointSource source;
    int count = -1;
    uint32_t frame = 0;
    // The current scene is set only while Update runs, so the values are copied out here and
    // compared afterwards. A count still at -1 would mean the step never saw a scene.
    watcher->step = [&](StepGob*) {
        seen = VeyGetCurrentScene();
        if (seen == nullptr) return;
        count = seen->WindPointSourceCount();
        source = seen->WindPointSource(0);
        frame = seen->FrameNumber();
        EXPECT_EQ(CurrentScene, scene_);
        EXPECT_EQ(seen->WindPointSource(1).radius, 0.0f);  // out of range: none
    };
    EXPECT_EQ(VeyGetCurrentScene(), nullptr);
    scene_->Update(0.02f);
    EXPECT_EQ(seen, static_cast<const VeyCurrentSceneView*>(scene_));
    EXPECT_EQ(count, 1);
    // The counter still reads 41 inside the update, so updating an object scene does not advance
    // it before its objects run.
    EXPECT_EQ(frame, 41u);
    EXPECT_FLOAT_EQ(source.position[2], 3.0f);
    EXPECT_FLOAT_EQ(source.radius, 4.0f);
    EXPECT_FLOAT_EQ(source.timeRemaining, 5.0f);
    EXPECT_FLOAT_EQ(source.intensity, 6.0f);
    EXPECT_EQ(VeyGetCurrentScene(), nullptr);
    EXPECT_EQ(CurrentScene, nullptr);
    // The wind of an object scene is not advanced by its updates.
    EXPECT_FLOAT_EQ(scene_->windManager->pointSources[0].lifetime, 5.0f);
}

// Each case sets an order, makes one move and compares names. Moving o after an object that is not
// in the scene puts it at the front, a, x, b, o becoming o, a, x, b; moving it before such an
// object changes nothing, nor does moving an outsider itself.
TEST_F(ObjectSceneTest, ObjectOrderOperations) {
    StepGob* o = Add("o");
    StepGob* a = Add("a");
    StepGob* x = Add("x");
    StepGob* b = Add("b");
    Gob outsider("outsider");
    struct Case {
        const char* what;
        std::vector<Gob*> start;
        std::function<void()> move;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"after, from before", {o, a, x, b}, [&] { scene_->MoveObjectAfter(o, x); }, {"a", "x", "o", "b"}},
        {"after, from the end", {a, x, b, o}, [&] { scene_->MoveObjectAfter(o, x); }, {"a", "x", "o", "b"}},
        {"after an outsider", {a, x, b, o}, [&] { scene_->MoveObjectAfter(o, &outsider); }, {"o", "a", "x", "b"}},
        {"before", {a, x, b, o}, [&] { scene_->MoveObjectBefore(o, x); }, {"a", "o", "x", "b"}},
        {"before an outsider", {a, x, o, b}, [&] { scene_->MoveObjectBefore(o, &outsider); }, {"a", "x", "o", "b"}},
        {"to front", {a, x, o, b}, [&] { scene_->MoveObjectToFront(o); }, {"o", "a", "x", "b"}},
        {"to back", {o, a, x, b}, [&] { scene_->MoveObjectToBack(o); }, {"a", "x", "b", "o"}},
        {"outsider to front", {o, a, x, b}, [&] { scene_->MoveObjectToFront(&outsider); }, {"o", "a", "x", "b"}},
    };
    for (const Case& c : cases) {
        // Refills the list directly, without AddToScene, so the objects' own scene pointers stay
        // as they are. Every start order holds all four objects, which keeps list and pointers in
        // agreement for TearDown.
        scene_->objects.count = 0;
        for (Gob* object : c.start) scene_->objects.Add(object);
        c.move();
        EXPECT_EQ(Names(scene_->objects), c.expected) << c.what;
    }
}

TEST_F(ObjectSceneTest, HighlightsKeepOneColourPerObject) {
    StepGob* a = Add("a");
    StepGob* b = Add("b");
    const Vector red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
    scene_->SetObjectHighlight(a, &red);
    scene_->SetObjectHighlight(b, &green);
    // A second highlight for the same object replaces its colour in place: a stays at index 0 with
    // blue and the count stays 2.
    scene_->SetObjectHighlight(a, &blue);
    ASSERT_EQ(scene_->HighlightObjects.count, 2);
    EXPECT_EQ(scene_->HighlightColors[0], blue);
    EXPECT_EQ(scene_->HighlightColors[1], green);
    scene_->ClearObjectHighlight(a);
    // Clearing an object that has no highlight is harmless; b's entry must survive it.
    scene_->ClearObjectHighlight(a);
    ASSERT_EQ(scene_->HighlightObjects.count, 1);
    EXPECT_EQ(scene_->HighlightObjects[0], b);
    // The two lists are matched by index, so removing a must take entry 0 from both. Otherwise b
    // would now be shown in blue.
    EXPECT_EQ(scene_->HighlightColors[0], green);
    // Leaving the scene clears the highlight.
    b->AddToScene(nullptr);
    EXPECT_EQ(scene_->HighlightObjects.count, 0);
    EXPECT_EQ(scene_->HighlightColors.count, 0);
}

// The tree is root with lamp and holder below it, and deepLamp below holder, so lights must be
// found at any depth and not just among the direct children.
TEST_F(ObjectSceneTest, PartTreesRegisterAndRemoveTheirLights) {
    MdlNodeLight lampNode("lamp");
    MdlNode rootNode("root");
    Part root(&rootNode, nullptr);
    auto* lamp = new PartLight(&lampNode, nullptr);
    auto* holder = new Part(&rootNode, nullptr);
    auto* deepLamp = new PartLight(&lampNode, nullptr);
    root.children.Add(lamp);
    root.children.Add(holder);
    holder->children.Add(deepLamp);
    scene_->AddPartTree(&root);
    // Adding the same tree again must not list its lights twice: the count stays 2.
    scene_->AddPartTree(&root);
    LightManager& lights = *scene_->lightManager;
    ASSERT_EQ(lights.allLights.count, 2);
    EXPECT_EQ(lights.allLights[0], lamp);
    EXPECT_EQ(lights.allLights[1], deepLamp);
    scene_->AddPartTree(nullptr);
    // Removing a branch takes out only the lights below it, here deepLamp; lamp hangs on root and
    // stays.
    scene_->RemovePartTree(holder);
    ASSERT_EQ(lights.allLights.count, 1);
    EXPECT_EQ(lights.allLights[0], lamp);
    scene_->RemovePartTree(&root);
    EXPECT_EQ(lights.allLights.count, 0);
}

TEST_F(ObjectSceneTest, DestructionMakesObjectsLeave) {
    StepGob* a = Add("a");
    StepGob* b = Add("b");
    const Vector white{1, 1, 1};
    scene_->SetObjectHighlight(a, &white);
    int sceneEvents = 0;
    // Registered after the object joined the scene, so joining is not counted and the single event
    // expected below comes from leaving.
    a->RegisterCallback([](CVeyObject*, const char*, void* data) { ++*static_cast<int*>(data); }, "UpdateScenes",
                        &sceneEvents);
    delete scene_;
    scene_ = nullptr;
    EXPECT_EQ(a->GetScene(), nullptr);
    EXPECT_EQ(b->GetScene(), nullptr);
    EXPECT_EQ(sceneEvents, 1);
    EXPECT_EQ(SceneRegistryFind("objectscene"), nullptr);
    EXPECT_FALSE(ConsoleHas("objectscene.fog"));
}

TEST_F(ObjectSceneTest, SimpleSlots) {
    StepGob* a = Add("Alpha");
    EXPECT_EQ(scene_->FindObject("ALPHA"), a);
    EXPECT_EQ(scene_->FindObject("beta"), nullptr);
    EXPECT_EQ(scene_->AreEmitterUpdatesEnabled(), 1);
    scene_->DisableEmitterUpdates();
    EXPECT_EQ(scene_->AreEmitterUpdatesEnabled(), 0);
    scene_->EnableEmitterUpdates();
    EXPECT_EQ(scene_->AreEmitterUpdatesEnabled(), 1);
    scene_->SetStoredObject(a);
    EXPECT_EQ(scene_->GetStoredObject(), a);
    EXPECT_EQ(scene_->GetGrassFlag(), 0);
    EXPECT_FLOAT_EQ(scene_->GetGrassDistance(), 900.0f);
    scene_->SetWindPeriod(2.0f);
    EXPECT_FLOAT_EQ(scene_->windManager->period, 2.0f);
    List<Vector> points;
    points.Add({1, 2, 3});
    List<int> indices;
    indices.Add(0);
    scene_->AddPolygon(points, indices);
    ASSERT_EQ(scene_->polygons.count, 1);
    EXPECT_EQ(scene_->polygons[0][0], (Vector{1, 2, 3}));
    scene_->ClearPolygons();
    EXPECT_EQ(scene_->polygons.count, 0);
    EXPECT_EQ(scene_->polygonIndices.count, 0);
}

TEST_F(ObjectSceneTest, PreferredLightObjectIsForgottenWhenItDies) {
    StepGob* a = Add("focusobject");
    // The scene puts a callback on the preferred object, through which the global pointer is
    // cleared when the object dies.
    scene_->SetPreferredLightObject(a);
    EXPECT_EQ(PreferredLightObject, a);
    Forget(a);
    delete a;
    EXPECT_EQ(PreferredLightObject, nullptr);
    StepGob* b = Add("otherfocus");
    scene_->SetPreferredLightObject(b);
    scene_->SetPreferredLightObject(nullptr);
    // Unsetting the preference takes the callback off again, so an object no longer preferred
    // keeps no link to it.
    EXPECT_EQ(b->callbacks.count, 0);
}

// Objects made from a text model with two lights, one below a dummy.
class SceneObjects : public scenetest::SceneTest {
protected:
    // bulb is dynamic and hangs on the root; glow is static and hangs one level deeper, below arm.
    // With a null object name the object answers to the model's name.
    Gob* MakeLamp(const char* objectName) {
        return MakeObject("p_lamp",
                          "node light bulb\n  parent p_lamp\n  isdynamic 1\nendnode\n"
                          "node dummy arm\n  parent p_lamp\nendnode\n"
                          "node light glow\n  parent arm\n  isdynamic 0\nendnode\n",
                          objectName);
    }
};

TEST_F(SceneObjects, LightsFollowTheirObjectBetweenScenes) {
    Scene* first = Scene::Create("lampscene");
    Scene* second = Scene::Create("lampscene");
    Gob* lamp = MakeLamp("lamp");
    ASSERT_NE(lamp, nullptr);
    Part* bulb = lamp->FindPart("bulb");
    Part* glow = lamp->FindPart("glow");
    ASSERT_NE(bulb, nullptr);
    ASSERT_NE(glow, nullptr);
    lamp->AddToScene(first);
    const LightManager& lights = *first->lightManager;
    ASSERT_EQ(lights.allLights.count, 2);
    EXPECT_EQ(lights.allLights[0], bulb->AsLight());
    EXPECT_EQ(lights.allLights[1], glow->AsLight());
    // Only glow, with isdynamic 0, enters the static list, while both lights are in the lists of
    // all lights and of object lights.
    ASSERT_EQ(lights.staticLights.count, 1);
    EXPECT_EQ(lights.staticLights[0], glow->AsLight());
    EXPECT_EQ(lights.objectLights.count, 2);
    EXPECT_EQ(first->objects.count, 1);

    // Joining a second scene leaves the first: its object and both lights move over without an
    // explicit removal.
    lamp->AddToScene(second);
    EXPECT_EQ(first->lightManager->allLights.count, 0);
    EXPECT_EQ(first->objects.count, 0);
    EXPECT_EQ(second->lightManager->allLights.count, 2);

    // The object's death takes its lights out before its parts go.
    delete lamp;
    EXPECT_EQ(second->lightManager->allLights.count, 0);
    EXPECT_EQ(second->lightManager->objectLights.count, 0);
    EXPECT_EQ(second->objects.count, 0);
    delete second;
    delete first;
}

TEST_F(SceneObjects, DeletedSceneLeavesItsObjectsAlive) {
    Scene* scene = Scene::Create("lampscene");
    Gob* lamp = MakeLamp(nullptr);
    ASSERT_NE(lamp, nullptr);
    lamp->AddToScene(scene);
    // Made without a name, the lamp is found under its model's name "p_lamp", whatever the case.
    EXPECT_EQ(scene->FindObject("P_LAMP"), lamp);
    delete scene;
    EXPECT_EQ(lamp->GetScene(), nullptr);
    // The object goes into a new scene with its lights again.
    Scene* again = Scene::Create("lampscene");
    lamp->AddToScene(again);
    EXPECT_EQ(again->lightManager->allLights.count, 2);
    delete again;
}

}  // namespace
