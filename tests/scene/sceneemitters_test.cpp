// Emitters in scenes: tile emitters filed in the BSP with their tile and the
// wind, object emitters filed again by every visibility pass, the emitter
// pass's order, update switches and deletions, and the sample lamp's sparks
// drawn through a camera.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/sys/random.h"
#include "scenetestsupport.h"
#include "support/samplebridgefixture.h"
#include "support/tilemodels.h"
#include "veyra/render/frameclock.h"
#include "veyra/render/glrender.h"
#include "veyra/model/modelcache.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/shaderprograms.h"
#include "veyra/render/veyra.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/nodedata.h"
#include "veyra/scene/particlebuffer.h"
#include "veyra/scene/renderlists.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/scenedraw.h"
#include "veyra/scene/tiledata.h"
#include "veyra/scene/viewculling.h"
#include "veyra/scene/wind.h"

namespace {

// The caller's lines go in last, straight before endnode, so each must end with its own newline;
// the parent is the model's name, which hangs the emitter on the model's root.
std::string Emitter(const std::string& name, const std::string& parent, const std::string& lines) {
    return "node emitter " + name + "\n  parent " + parent +
           "\n  update Fountain\n  render Normal\n  blend Normal\n  texture se_spark\n" + lines + "endnode\n";
}

// The planes here face outwards: a point is outside when normal · point + d is positive. With (1,
// 0, 0, -15), x 5 gives -10 and is inside, x 18 gives 3 and is outside.
Plane MakePlane(float a, float b, float c, float d) {
    Plane plane;
    plane.normal = Vector(a, b, c);
    plane.d = d;
    return plane;
}

// The search goes by sceneFilePosition, the place the emitter was last filed under, not by its
// current world position. A true result therefore means that the stored position and the tree
// agree.
bool Filed(Scene* scene, PartEmitter* emitter) {
    return BSPFindFirst(scene->bspRoot, emitter->sceneFilePosition, NodeHasEmitter, emitter) != nullptr;
}

class SceneEmitterTest : public scenetest::SceneTest {
protected:
    // The fixed random seed makes particle births repeatable. Two by two tiles of 10 put the cell
    // centres at 5 and 15 on both axes, which is where the tests place their tiles.
    void SetUp() override {
        SceneTest::SetUp();
        plat::sys::CrtSrand(3);
        scene_ = Scene::Create("se_scene");
        scene_->CreateTileGrid(2, 2, 0, 0, 10.0f);
    }
    // Objects and their models go while the scene they may still stand in exists. scene_ may
    // already be null here, since one test deletes it itself, and TileSize is a global that must
    // not leak into later tests.
    void TearDown() override {
        CurrentScene = nullptr;
        scenetest::FreeAllObjectsAndModels();
        delete scene_;
        TileSize = 10.0f;
        SceneTest::TearDown();
    }
    // An object of its own model with emitter "fx" of the lines, in the scene at the position.
    PartEmitter* PlaceEmitter(const std::string& model, const Vector& at, const std::string& lines = "") {
        // The emitter is always called "fx", so the model name alone keeps the test objects apart.
        // Null comes back when the object can't be made, and callers must check it.
        Gob* object = MakeObject(model, Emitter("fx", model, lines));
        if (object == nullptr) return nullptr;
        // The position is set before the object joins the scene, so the emitter is filed at the
        // right place without waiting for a visibility pass.
        object->SetPosition(at);
        object->AddToScene(scene_);
        return object->FindPart("fx")->AsEmitter();
    }

    Scene* scene_ = nullptr;
};

TEST_F(SceneEmitterTest, TileEmittersAreFiledWithTheirTileAndJoinTheWind) {
    krtest::TileModelOptions options;
    // On a tile at (5, 5, 0) these offsets come out at (6, 7, 3) and (4, 5, 1), both inside the
    // same 10-unit cell. Only the smoke asks for the wind.
    options.extraNodes = Emitter("se_fire_smoke", "se_fire", "  position 1 2 3\n  affectedByWind 1\n  velocity 1\n  lifeExp 2\n") +
                         Emitter("se_fire_spark", "se_fire", "  position -1 0 1\n");
    PutModel("se_fire", krtest::TileModelText("se_fire", options));
    const Vector at(5, 5, 0);
    EXPECT_EQ(scene_->AddTile("se_fire", &at, 0, 0, nullptr), nullptr);
    TileData* tile = scene_->GetTileDataAt(&at);
    ASSERT_NE(tile, nullptr);
    PartEmitter* smoke = nullptr;
    PartEmitter* spark = nullptr;
    for (Part* part : tile->parts)
        if (PartEmitter* emitter = part->AsEmitter())
            (std::string(emitter->GetName()) == "se_fire_smoke" ? smoke : spark) = emitter;
    ASSERT_NE(smoke, nullptr);
    ASSERT_NE(spark, nullptr);
    // A tile's emitter points to the tile and has no owning object, so code that reads owner must
    // expect null for it.
    for (PartEmitter* emitter : {smoke, spark}) {
        EXPECT_EQ(emitter->tile, tile);
        EXPECT_EQ(emitter->owner, nullptr);
        EXPECT_TRUE(Filed(scene_, emitter));
        EXPECT_EQ(emitter->worldPosition.x, emitter->sceneFilePosition.x);
    }
    EXPECT_NEAR(smoke->sceneFilePosition.x, 6.0f, 1e-4f);
    EXPECT_NEAR(smoke->sceneFilePosition.y, 7.0f, 1e-4f);
    EXPECT_NEAR(smoke->sceneFilePosition.z, 3.0f, 1e-4f);
    // Only the emitter the wind moves joins the wind manager; a new global wind re-estimates its reach.
    ASSERT_EQ(scene_->windManager->windUsers.count, 1);
    EXPECT_EQ(scene_->windManager->windUsers[0], smoke);
    EXPECT_EQ(smoke->windManager.Get(), scene_->windManager);
    EXPECT_FALSE(spark->windManager);
    // Taken before the wind changes, so that the exact comparison below shows the spark's reach
    // was left alone and not merely recomputed to something close.
    const float sparkReach = spark->reach;
    const Vector wind(3, 0, 0);
    scene_->SetGlobalWind(&wind, 0.0f, 0.0f);
    // Velocity 1 plus wind speed 3, over a life of 2 seconds, gives a reach of 8.
    EXPECT_NEAR(smoke->reach, (1.0f + 3.0f) * 2.0f, 1e-4f);
    EXPECT_EQ(spark->reach, sparkReach);
    // Removing the tile deletes its emitters, which leave the wind.
    scene_->RemoveTile(&at);
    // smoke, spark and tile all dangle from here on, so only the manager's count may be read.
    EXPECT_EQ(scene_->windManager->windUsers.count, 0);
}

TEST_F(SceneEmitterTest, ObjectEmittersAreFiledAgainByEveryVisibilityPass) {
    PartEmitter* emitter = PlaceEmitter("se_torch", {5, 5, 0}, "  position 0 0 1\n");
    ASSERT_NE(emitter, nullptr);
    // Joining the scene both lists the emitter in scene_->emitters and files it in the tree; the
    // end of the test checks that leaving undoes both.
    EXPECT_EQ(scene_->emitters.IndexOf(emitter), 0);
    EXPECT_TRUE(Filed(scene_, emitter));
    scene_->frameView.position = Vector(10, -30, 20);
    // The frustum holds this single plane, so x alone decides what is visible.
    scene_->frameView.frustum.Add(MakePlane(1, 0, 0, -15));  // everything beyond x 15 is outside
    scene_->PrepareFrame();
    EXPECT_EQ(VisibleEmitters.IndexOf(emitter), 0);
    // Moving the object doesn't refile its emitter by itself here; the next PrepareFrame brings
    // sceneFilePosition up to date and rebuilds the visible list.
    emitter->owner->SetPosition({18, 5, 0});
    scene_->PrepareFrame();
    EXPECT_NEAR(emitter->sceneFilePosition.x, 18.0f, 1e-4f);
    EXPECT_TRUE(Filed(scene_, emitter));
    // A negative index means the emitter isn't in the list: it stays filed in the tree although
    // the frustum culls it.
    EXPECT_LT(VisibleEmitters.IndexOf(emitter), 0);
    EXPECT_TRUE(EmitterOutsidePlanes(emitter, &scene_->frameView.frustum));
    // Its reach brings it back into view.
    emitter->reach = 4.0f;
    // The emitter sits 3 units beyond the plane, and a reach of 4 carries its particles back
    // across it. The test calls the check directly, as another PrepareFrame isn't needed to see
    // the effect.
    EXPECT_FALSE(EmitterOutsidePlanes(emitter, &scene_->frameView.frustum));
    // Leaving the scene takes the emitter out of both.
    emitter->owner->AddToScene(nullptr);
    EXPECT_EQ(scene_->emitters.count, 0);
    EXPECT_FALSE(Filed(scene_, emitter));
}

TEST_F(SceneEmitterTest, SortPutsFartherFirstAndOneObjectsEmittersByRenderOrder) {
    // The later render order is declared first, so keeping the declaration order would fail the
    // test.
    Gob* pair = MakeObject("se_pair", Emitter("late", "se_pair", "  renderorder 2\n") +
                                          Emitter("early", "se_pair", "  renderorder 1\n"));
    // Render order 5 is the highest here, yet this emitter must come out ahead of the pair and the
    // twin: the order counts only between emitters of one object, never against distance.
    Gob* far = MakeObject("se_far", Emitter("far", "se_far", "  renderorder 5\n"));
    Gob* twin = MakeObject("se_twin", Emitter("twin", "se_twin", ""));
    ASSERT_NE(pair, nullptr);
    ASSERT_NE(far, nullptr);
    ASSERT_NE(twin, nullptr);
    // Distances to the origin are 10 for the pair, 10 for the twin and 30 for the far object,
    // measured from the objects' positions.
    pair->SetPosition({10, 0, 0});
    twin->SetPosition({-10, 0, 0});  // as far as the pair
    far->SetPosition({0, 30, 0});
    auto find = [](Gob* object, const char* name) { return object->FindPart(name)->AsEmitter(); };
    PartEmitter* late = find(pair, "late");
    PartEmitter* early = find(pair, "early");
    PartEmitter* twinEmitter = find(twin, "twin");
    // Without an object the emitter's own position counts.
    PartEmitter loose(nullptr, nullptr);
    // At 40 units this is the farthest of the five, so it must be drawn first.
    loose.worldPosition = Vector(0, 0, 40);
    List<PartEmitter*> list;
    // The twin stands between the pair's two emitters on purpose. With equal distances the sort
    // must still keep one object's emitters together, not leave a stranger between them.
    for (PartEmitter* e : {late, twinEmitter, early, find(far, "far"), &loose}) list.Add(e);
    SortEmittersByDistance(&list, Vector(0, 0, 0));
    const std::vector<PartEmitter*> expected = {&loose, find(far, "far"), twinEmitter, early, late};
    ASSERT_EQ(list.count, 5);
    // The streamed index tells which place in the order went wrong.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i], expected[i]) << i;
    // Sorting again changes nothing.
    SortEmittersByDistance(&list, Vector(0, 0, 0));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i], expected[i]) << i;
}

TEST_F(SceneEmitterTest, DeletingStaticEmittersWithTheSceneReleasesTheirModel) {
    krtest::TileModelOptions options;
    options.extraNodes = Emitter("se_glow_fx", "se_glow", "  position 0 0 1\n");
    PutModel("se_glow", krtest::TileModelText("se_glow", options));
    const Vector at(15, 5, 0);
    scene_->AddTile("se_glow", &at, 0, 0, nullptr);
    // Walks the cache by name instead of asking for the model, because a request could load it
    // again and hide its release.
    auto cached = [] {
        for (Model* model : VeyModelCache())
            if (std::string(model->name) == "se_glow") return true;
        return false;
    };
    // Without this check the last one would also pass if the model had never been cached at all.
    ASSERT_TRUE(cached());
    // Every static part gives back its use of the model, the emitter too: the model goes.
    delete scene_;
    // TearDown deletes scene_ too, so the pointer has to be cleared to prevent a second delete.
    scene_ = nullptr;
    EXPECT_FALSE(cached());
}

// The emitter pass on a current GL view.
class EmitterPassTest : public scenetest::GlSceneTest {
protected:
    // The GL fixture comes first because the pass needs its context. The particle buffer starts
    // afresh, and the seed fixes the random births.
    void SetUp() override {
        GlSceneTest::SetUp();
        ResetParticleBufferForTesting();
        plat::sys::CrtSrand(5);
        scene_ = Scene::Create("se_pass");
        scene_->CreateTileGrid(2, 2, 0, 0, 10.0f);
        CurrentScene = scene_;
    }
    void TearDown() override {
        CurrentScene = nullptr;
        // The switch and the visible list are globals. The list is emptied before the objects are
        // freed, so it holds no pointers to emitters that are gone.
        EmittersAndTriggersOn = 1;
        VisibleEmitters.count = 0;
        scenetest::FreeAllObjectsAndModels();
        delete scene_;
        ResetParticleBufferForTesting();
        GlSceneTest::TearDown();
    }
    // Puts the emitter straight into VisibleEmitters, standing in for the visibility pass, so that
    // the tests control exactly what DrawEmitters sees.
    PartEmitter* Visible(const std::string& model) {
        Gob* object = Make(model.c_str(), Emitter("fx", model, "  birthrate 50\n  lifeExp 1\n  sizeStart 1\n"));
        if (object == nullptr) return nullptr;
        PartEmitter* emitter = object->FindPart("fx")->AsEmitter();
        VisibleEmitters.Add(emitter);
        return emitter;
    }
    Scene* scene_ = nullptr;
};

TEST_F(EmitterPassTest, UpdateSwitchesDeletionsAndTheFogSwitch) {
    PartEmitter* first = Visible("se_first");
    PartEmitter* second = Visible("se_second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // At 50 births a second, 0.1 seconds yields 5 particles, and a life of 1 second means none has
    // expired by then.
    VeyFrameTime = 0.1f;
    scene_->DisableEmitterUpdates();
    // This exempts the second object from the scene-wide stop, so the same pass must skip the
    // update of one emitter and run that of the other.
    second->owner->SetAlwaysUpdate();
    scene_->DrawEmitters();
    EXPECT_EQ(first->started, 0);
    EXPECT_EQ(second->started, 1);
    EXPECT_EQ(second->liveParticles.count, 5);

    EmittersAndTriggersOn = 0;
    scene_->DrawEmitters();
    // Had the emitter been advanced again, another 0.1 seconds would have brought the count to 10.
    EXPECT_EQ(second->liveParticles.count, 5);  // neither advanced nor drawn
    EmittersAndTriggersOn = 1;

    scene_->EnableEmitterUpdates();
    scene_->fogOn = 1;
    scene_->DrawEmitters();
    // The first emitter starts only now, which shows that the earlier pass held it back and didn't
    // drop it from the list.
    EXPECT_EQ(first->started, 1);
    EXPECT_TRUE(GLRender::GetState().fogEnabled);  // the scene's fog is back after the pass

    // An emitter deleted between the visibility pass and the drawing is forgotten.
    delete first->owner;
    // Deleting the owner takes its emitter out of the global list. This must be an assert, since
    // the next line reads entry 0.
    ASSERT_EQ(VisibleEmitters.count, 1);
    EXPECT_EQ(VisibleEmitters[0], second);
    // Drawing once more shows that the pass runs with the shortened list and touches nothing of
    // the deleted emitter.
    scene_->DrawEmitters();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The sample game's lamp: its fountain of sparks through a few frames.
class SampleLampTest : public krtest::SampleBridgeTest {
protected:
    static constexpr int kSize = 64;
    void SetUp() override {
        krtest::SampleBridgeTest::SetUp();
        // A failed assert in the base SetUp only returns from that function, so without this check
        // the engine would be set up on a half-built fixture.
        if (HasFatalFailure()) return;
        GLRender::SetProgramBackend(&GLRender::BuiltinProgramBackend());
        engine_ = VeyAcquireEngine();
        ASSERT_TRUE(engine_->Init(&target_, &target_, kSize, kSize, 32, 60, false));
        // The sample game's programs, built as they are first used, not an earlier case's.
        rendertest::DeleteBuiltinPrograms();
        GLRender::ResetForTesting();
        ResetParticleBufferForTesting();
        ticks_ = 1000;
        // The source is installed before the clock is reset and ticked, so the first tick takes
        // 1000 as its base and the test's first frame measures just 100 ticks.
        VeySetFrameClockSource(&Ticks);
        VeyFrameClockResetForTesting();
        VeyFrameClockTick();
        plat::sys::CrtSrand(11);
    }
    // Camera and scene go first, while the engine and its GL context still exist. The clock must
    // let go of Ticks, and engine_ is null if SetUp stopped early.
    void TearDown() override {
        delete camera_;
        delete scene_;
        VeySetFrameClockSource(nullptr);
        VeyFrameClockResetForTesting();
        if (engine_ != nullptr) {
            plat::gl::DeleteContext(engine_->GetContext());
            plat::gl::ReleaseSurface(target_);
            VeyReleaseEngine();
        }
        ResetParticleBufferForTesting();
        krtest::SampleBridgeTest::TearDown();
    }
    void FreeUsers() override { scenetest::FreeAllObjectsAndModels(); }
    // The clock takes a plain function pointer, so this must be static, and so must the counter it
    // reads.
    static uint32_t Ticks() { return ticks_; }

    rendertest::FakeTarget target_{{kSize, kSize}};
    CVeyra* engine_ = nullptr;
    Scene* scene_ = nullptr;
    Camera* camera_ = nullptr;
    static inline uint32_t ticks_ = 0;
};

TEST_F(SampleLampTest, TheLampsSparksRiseAndDraw) {
    scene_ = Scene::Create("lampscene");
    scene_->CreateTileGrid(2, 2, 0, 0, 10.0f);
    Gob* lamp = VeyObjectCreate("kr_lamp", nullptr, nullptr);
    ASSERT_NE(lamp, nullptr);
    // The middle of the 20 by 20 grid, directly below the camera.
    lamp->SetPosition({10, 10, 0});
    lamp->AddToScene(scene_);
    camera_ = Camera::Create("lampeye");
    camera_->SetScene(scene_);
    camera_->SetViewport(0, 0, kSize, kSize);
    camera_->SetPosition(10.0f, 10.0f, 8.0f);  // looking down at the lamp
    PartEmitter* sparks = lamp->FindPart("kr_lamp_sparks")->AsEmitter();
    ASSERT_NE(sparks, nullptr);
    for (int frame = 0; frame < 10; ++frame) {
        // The counter moves before the clock ticks, so the particles' clock and scene_->Update
        // both advance by a tenth of a second. At eight births a second that is 0.8 of a spark per
        // frame: the first frame yields none, the second reaches 1.6 and yields one, and the 0.6
        // is lost.
        ticks_ += 100;
        VeyFrameClockTick();
        scene_->Update(0.1f);
        veyClear(3);
        camera_->Render();
        veyFinish();
    }
    // The emitter was never added by hand, so finding it here shows that the camera's own render
    // ran the visibility pass.
    EXPECT_EQ(VisibleEmitters.IndexOf(sparks), 0);
    // Eight a second spawned by time, the clock's fraction dropped: one every other frame.
    EXPECT_EQ(sparks->liveParticles.count, 5);
    for (Particle* spark : sparks->liveParticles) {
        EXPECT_GE(spark->position.z, 2.1f - 1e-4f);  // from the lamp's head, upwards
        EXPECT_NEAR(spark->position.x, 10.0f, 1.5f);
    }
    // At least half a unit above the starting height of 2.1, so the sparks really move and aren't
    // just spawned.
    EXPECT_GT(sparks->liveParticles[0]->position.z, 2.6f);
    // The newest spark is first in the buffer, in the start colour.
    const auto* v = static_cast<const ParticleVertex*>(veyBufferLock(ParticleBufferHandle(), 0, 0, 0));
    ASSERT_NE(v, nullptr);
    // Only the lowest and highest bytes of the packed colour are checked; the highest gets a
    // margin instead of an exact value.
    EXPECT_EQ(v[0].colour & 0xFFu, 255u);
    EXPECT_GT(v[0].colour >> 24, 200u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
