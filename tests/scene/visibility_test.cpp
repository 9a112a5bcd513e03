// The visibility pass of tile scenes: what lands in the render lists, the
// three fade modes under a stepped frame clock, bucket growth, the culling
// tests, the wind console commands and the shadow-volume batch.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scenetestsupport.h"
#include "support/rendertestsupport.h"
#include "veyra/render/console.h"
#include "veyra/render/frameclock.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/nodedata.h"
#include "veyra/scene/part.h"
#include "veyra/scene/renderlists.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/tiledata.h"
#include "veyra/scene/tilefade.h"
#include "veyra/scene/viewculling.h"
#include "veyra/scene/wind.h"

namespace {

// Milliseconds handed to the frame clock in place of real time, so a test decides exactly how long
// a frame lasts.
uint32_t g_ticks = 0;
uint32_t FakeTicks() { return g_ticks; }

// A point lies in front of the plane, which the culling tests count as outside, where normal ·
// point + d is above zero. MakePlane(1, 0, 0, -12) rejects x > 12: at x = 15 the sum is 3.
Plane MakePlane(float a, float b, float c, float d) {
    Plane plane;
    plane.normal = Vector(a, b, c);
    plane.d = d;
    return plane;
}

bool Holds(const List<PartTriMesh*>& list, PartTriMesh* mesh) { return list.IndexOf(mesh) >= 0; }

// A scene of four cells driven frame by frame. Much of what the tests touch is global (render
// lists, fade mode, culling starts, clock), so SetUp and TearDown both put such state back.
class VisibilityTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene_ = Scene::Create("visibility");
        TileSize = 10.0f;
        // Two by two cells of 10.
        scene_->bspRoot = BuildAreaBSP({0, 0, -30}, {20, 20, 50}, 2, 2);
        // Runs over the finished tree before a test files tiles or static parts into it.
        BSPVisitAll(scene_->bspRoot, Scene::CreateNodeContents, nullptr);
        scene_->frameView.position = Vector(10, -30, 20);
        g_ticks = 1000;
        VeySetFrameClockSource(&FakeTicks);
        VeyFrameClockResetForTesting();
        // The tick after the reset takes 1000 as the starting time, so the first Frame measures
        // its own 40 ms and not the time since zero.
        VeyFrameClockTick();
        FadeGeometryMode = kFadeFollow;
        CullingStarts = {};
    }
    void TearDown() override {
        delete scene_;
        // One test switches shadows off; they are switched on again here, which also covers a test
        // that stops early at a failed ASSERT.
        VeyShadowsOn();
        FadeGeometryMode = kFadeFollow;
        VeySetFrameClockSource(nullptr);
        VeyFrameClockResetForTesting();
        SceneTest::TearDown();
    }

    // One frame of `ms` milliseconds: the pass, then the draw passes' commit.
    void Frame(uint32_t ms = 40) {
        g_ticks += ms;
        VeyFrameClockTick();
        scene_->PrepareFrame();
        // The pass works with the alpha the previous frame left, and the commit then stores the
        // new one. A change of alpha therefore reaches the render lists one frame later.
        Scene::CommitTileFades(scene_->tilesSeen);
    }

    // A tile record in the cell holding (x, y), with its meshes filed.
    TileData* AddTile(float x, float y, const std::vector<PartTriMesh*>& meshes) {
        auto* tile = new TileData;
        tile->position = Vector(x, y, 0);
        List<Part*> parts;
        for (PartTriMesh* mesh : meshes) {
            // Mesh and tile point at each other, and the same meshes go to the scene through a
            // separate list, so the pass can get from a mesh to its tile's fade state.
            mesh->tile = tile;
            tile->parts.Add(mesh);
            parts.Add(mesh);
        }
        scene_->AddTileParts(tile, &parts, &tile->position);
        return tile;
    }

    // The world bounds are given directly and there is no model node behind the mesh. A tileFade
    // of 1 makes it fade with its tile; 0 keeps it solid.
    static PartTriMesh* Mesh(Vector min, Vector max, int tileFade = 0) {
        auto* mesh = new PartTriMesh(nullptr, nullptr);
        mesh->worldBoundsMin = min;
        mesh->worldBoundsMax = max;
        mesh->tileFade = tileFade;
        return mesh;
    }

    Gob* Object(const char* name, Vector position) {
        Gob* object = MakeObject(name, "");
        // The position is set before the object enters the scene, so it is filed from its final
        // place.
        object->position = position;
        object->AddToScene(scene_);
        return object;
    }

    Scene* scene_ = nullptr;
};

TEST_F(VisibilityTest, CollectsWhatLiesInsideThePlanes) {
    PartTriMesh* inside = Mesh({1, 1, 0}, {2, 2, 1});
    PartTriMesh* outside = Mesh({15, 1, 0}, {16, 2, 1});
    AddTile(5, 5, {inside});
    AddTile(15, 5, {outside});
    auto* shadow = new PartShadow(nullptr, nullptr);
    shadow->vectors[0] = {3, 3, 0};
    shadow->vectors[1] = {4, 4, 1};
    auto* beam = new PartBeam(nullptr, nullptr);
    beam->vectors[0] = {3, 13, 0};
    beam->vectors[1] = {4, 14, 1};
    ASSERT_TRUE(scene_->AddStaticPart(shadow, nullptr));
    ASSERT_TRUE(scene_->AddStaticPart(beam, nullptr));
    Gob* near = Object("v_near", {5, 5, 0});
    Gob* far = Object("v_far", {18, 5, 0});  // its sphere of 1 lies beyond x = 12
    // The frustum starts without planes, so this one does all the rejecting: x from 1 to 2 passes,
    // x from 15 to 16 does not.
    scene_->frameView.frustum.Add(MakePlane(1, 0, 0, -12));

    Frame();
    ASSERT_GE(SolidMeshBuckets.count, kMinimumBucketCount);
    EXPECT_TRUE(Holds(SolidMeshBuckets[0].meshes, inside));
    EXPECT_FALSE(Holds(SolidMeshBuckets[0].meshes, outside));
    EXPECT_TRUE(Holds(LitStaticMeshes, inside));
    EXPECT_FALSE(Holds(LitStaticMeshes, outside));
    ASSERT_EQ(VisibleObjects.count, 1);
    EXPECT_EQ(VisibleObjects[0], near);
    EXPECT_FALSE(far->IsInViewVolume());
    // From the view at (10, -30, 20) to (5, 5, 0) the offsets are 5, 35 and 20, which makes about
    // 40.62.
    EXPECT_NEAR(near->viewDistance, (Vector(5, 5, 0) - scene_->frameView.position).Magnitude(), 1e-4f);
    ASSERT_EQ(VisibleShadows.count, 1);
    EXPECT_EQ(VisibleShadows[0], shadow);
    ASSERT_EQ(VisibleBeams.count, 1);
    EXPECT_EQ(VisibleBeams[0], beam);
    EXPECT_EQ(scene_->tilesSeen.count, 2);  // the second leaf is cut by the plane

    // Switching shadows off empties only the shadow list; the beam is still collected.
    VeyShadowsOff();
    Frame();
    EXPECT_EQ(VisibleShadows.count, 0);
    EXPECT_EQ(VisibleBeams.count, 1);
    EXPECT_EQ(SolidMeshBuckets[0].meshes.count, 1);  // emptied by count, filled again

    // An object deleted after the pass leaves the list before anything draws it.
    ForgetVisibleObject(near);
    EXPECT_EQ(VisibleObjects.count, 0);
    // Forgetting an object that is no longer listed changes nothing, so a repeated call does no
    // harm.
    ForgetVisibleObject(near);
    EXPECT_EQ(VisibleObjects.count, 0);
}

TEST_F(VisibilityTest, WithoutBspRootThePassDoesNothing) {
    Scene* plain = Scene::Create("visibility_plain");
    // The null entry is a marker: a pass that went on past the missing root would have cleared the
    // list, so a count of 1 shows that it returned at once.
    VisibleObjects.Add(nullptr);
    plain->PrepareFrame();
    EXPECT_EQ(VisibleObjects.count, 1);
    // Emptied by hand so that no later code finds the null entry.
    VisibleObjects.count = 0;
    delete plain;
}

TEST_F(VisibilityTest, BucketArraysGrowByDoublingAndNeverShrink) {
    SolidMeshBuckets.SetCount(0);
    FadingMeshBuckets.SetCount(0);
    // Even an index of 0 brings the arrays up to the minimum size.
    GrowRenderBuckets(0);
    EXPECT_EQ(SolidMeshBuckets.count, 5000);
    // One doubling of 5000 is enough to make index 7000 valid.
    GrowRenderBuckets(7000);
    EXPECT_EQ(SolidMeshBuckets.count, 10000);
    EXPECT_EQ(FadingMeshBuckets.count, 10000);
    EXPECT_EQ(SolidMeshBuckets[9999].meshes.count, 0);
    // The count has to exceed the index: 10000 doubles to 20000, which still leaves out index
    // 20000, so it doubles once more.
    GrowRenderBuckets(20000);
    EXPECT_EQ(SolidMeshBuckets.count, 40000);
    // Clearing empties the lists inside the buckets but keeps the buckets, and a small request
    // afterwards does not cut them back.
    scene_->ClearRenderLists();
    GrowRenderBuckets(3);
    EXPECT_EQ(SolidMeshBuckets.count, 40000);
}

// Neighbouring boxes tend to fail at the same plane, so each test begins with the plane that
// rejected last and wraps round the list. A box is outside once it lies wholly in front of one
// plane.
TEST(ViewCulling, BoxTestsResumeAtTheRejectingPlane) {
    List<Plane> planes;
    planes.Add(MakePlane(-1, 0, 0, 0));   // x < 0 outside
    planes.Add(MakePlane(1, 0, 0, -10));  // x > 10 outside
    planes.Add(MakePlane(0, 0, 1, -5));   // z > 5 outside
    struct Case {
        Vector min, max;
        bool outside;
        int startAfter;
    };
    // The order of the cases matters, because the start index carries over. The second box (x from
    // 11 to 12) fails at plane 1, the third begins there and fails at plane 2, and the fourth
    // begins at 2 and wraps to 0. A box that passes leaves the start as it was.
    const Case cases[] = {
        {{1, 1, 1}, {2, 2, 2}, false, 0},
        {{11, 0, 0}, {12, 1, 1}, true, 1},
        {{1, 1, 6}, {2, 2, 7}, true, 2},
        {{-3, 0, 0}, {-2, 1, 1}, true, 0},  // from plane 2, wrapping to plane 0
        {{-1, 0, 0}, {2, 1, 1}, false, 0},  // straddles plane 0
        {{9, 0, 4}, {10, 1, 5}, false, 0},  // touches planes 1 and 2 from inside
    };
    // This test runs outside the fixture, so it has to clear starts left over from earlier tests
    // itself.
    CullingStarts = {};
    for (const Case& c : cases) {
        PartTriMesh mesh(nullptr, nullptr);
        mesh.worldBoundsMin = c.min;
        mesh.worldBoundsMax = c.max;
        EXPECT_EQ(MeshOutsidePlanes(&mesh, &planes), c.outside) << c.min.x << " " << c.min.z;
        EXPECT_EQ(CullingStarts.mesh, c.startAfter) << c.min.x << " " << c.min.z;
        // Triggers must give the same answers for the same boxes, although they do not share the
        // mesh test's start.
        EXPECT_EQ(TriggerOutsidePlanes(c.min, c.max, &planes), c.outside);
    }
    // Each kind keeps its own start; an empty list rejects nothing.
    EXPECT_EQ(CullingStarts.projection, 0);
    List<Plane> none;
    PartTriMesh anywhere(nullptr, nullptr);
    anywhere.worldBoundsMin = {100, 100, 100};
    anywhere.worldBoundsMax = {101, 101, 101};
    EXPECT_FALSE(MeshOutsidePlanes(&anywhere, &none));

    struct SphereCase {
        Vector centre;
        float radius;
        bool outside;
    };
    // A sphere is outside when its centre lies farther in front of a plane than its radius.
    // Against x = 10, a centre at 11.5 is 1.5 away and out, one at 10.5 only 0.5; z = 6.01 is 1.01
    // above plane 2 and just out.
    const SphereCase spheres[] = {
        {{5, 0, 0}, 1, false}, {{11.5f, 0, 0}, 1, true}, {{10.5f, 0, 0}, 1, false}, {{5, 0, 6.01f}, 1, true}};
    for (const SphereCase& s : spheres) EXPECT_EQ(SphereOutsidePlanes(s.centre, s.radius, &planes), s.outside);

    const Plane fade = MakePlane(0, 1, 0, -5);  // in front where y > 5
    // The whole box must be in front. The far-off z values have no effect, since the normal has no
    // z part.
    EXPECT_TRUE(RectInFrontOfPlane({0, 6, -100}, {1, 7, -90}, fade));
    EXPECT_FALSE(RectInFrontOfPlane({0, 4, 0}, {1, 7, 1}, fade));
    EXPECT_FALSE(RectInFrontOfPlane({0, 5, 0}, {1, 7, 1}, fade));  // on the plane is not in front
}

TEST_F(VisibilityTest, FadeModeNeverDrawsEverythingSolid) {
    // In this mode a mesh marked for fading is handled like any other: solid when in view, culled
    // when not, and its tile enters neither fade list.
    ASSERT_TRUE(scene_->SetFadeGeometryMode(kFadeNever));
    PartTriMesh* fading = Mesh({1, 1, 0}, {2, 2, 1}, 1);
    PartTriMesh* hidden = Mesh({9, 1, 0}, {9.5f, 2, 1}, 1);
    AddTile(5, 5, {fading, hidden});
    // Cuts at x = 8, so the mesh from 9 to 9.5 is out of view.
    scene_->frameView.frustum.Add(MakePlane(1, 0, 0, -8));
    Frame();
    EXPECT_EQ(FadeOutTiles.count, 0);
    EXPECT_EQ(FadeInTiles.count, 0);
    EXPECT_TRUE(Holds(SolidMeshBuckets[0].meshes, fading));
    EXPECT_FALSE(Holds(SolidMeshBuckets[0].meshes, hidden));
    EXPECT_FALSE(scene_->IsFadeGeometryFollowMode());
    for (const int refused : {0, 3, 5, -1}) EXPECT_FALSE(scene_->SetFadeGeometryMode(refused)) << refused;
    // A refused value leaves the mode that was set before.
    EXPECT_EQ(FadeGeometryMode, kFadeNever);
}

TEST_F(VisibilityTest, FadeModeAllFadesOutAfterTheDelayEvenOutsideTheView) {
    ASSERT_TRUE(scene_->SetFadeGeometryMode(kFadeAll));
    PartTriMesh* fading = Mesh({1, 1, 0}, {2, 2, 1}, 1);
    PartTriMesh* hidden = Mesh({9, 1, 0}, {9.5f, 2, 1}, 1);
    PartTriMesh* solid = Mesh({3, 3, 0}, {4, 4, 1}, 0);
    TileData* tile = AddTile(5, 5, {fading, hidden, solid});
    scene_->frameView.frustum.Add(MakePlane(1, 0, 0, -8));

    // 40 ms frames: the timer passes 0.1 at the third frame; then 0.16 a frame.
    const float expected[] = {1.0f, 1.0f, 0.84f, 0.68f, 0.52f, 0.36f, 0.2f, 0.04f, 0.0f};
    // Timer after three frames: 0.04, 0.08, 0.12, so the third is the first beyond 0.1. A drop of
    // 0.16 in 0.04 s is a rate of 4 a second, and the last step stops at 0 instead of going to
    // -0.12.
    for (const float alpha : expected) {
        Frame();
        EXPECT_NEAR(tile->alpha, alpha, 1e-4f);
        // The tile stays in the fade-out list even after its alpha has reached 0.
        ASSERT_EQ(FadeOutTiles.count, 1);
    }
    // The frame that saw alpha 0.04 still collected both, the hidden one too.
    EXPECT_TRUE(Holds(FadingMeshBuckets[0].meshes, fading));
    EXPECT_TRUE(Holds(FadingMeshBuckets[0].meshes, hidden));
    EXPECT_TRUE(Holds(SolidMeshBuckets[0].meshes, solid));
    // This pass is the first to see alpha 0, and fully faded meshes are no longer collected.
    Frame();
    EXPECT_FALSE(Holds(FadingMeshBuckets[0].meshes, fading));
    EXPECT_FALSE(Holds(FadingMeshBuckets[0].meshes, hidden));

    // Both values are set so that the pass and the commit start from the same alpha.
    tile->alpha = tile->nextAlpha = 0.5f;
    Frame();
    EXPECT_TRUE(Holds(FadingMeshBuckets[0].meshes, fading));
    EXPECT_TRUE(Holds(FadingMeshBuckets[0].meshes, hidden));
    // While its tile fades, the mesh beyond x = 8 is kept in the lit list too and is not culled by
    // the view.
    EXPECT_TRUE(Holds(LitStaticMeshes, hidden));
    EXPECT_FALSE(Holds(FadingMeshBuckets[0].meshes, solid));
}

TEST_F(VisibilityTest, FollowModeFadesTilesBetweenCameraAndTarget) {
    Gob* target = Object("v_target", {5, 15, 0});
    Camera* camera = Camera::Create("v_camera");
    // The fade plane depends on a followed target; the end of this test takes the target away
    // again.
    camera->Follow(target);
    scene_->frameView.camera = camera;
    scene_->frameView.position = Vector(5, -20, 5);
    PartTriMesh* between = Mesh({2, 2, 0}, {8, 8, 3}, 1);
    PartTriMesh* beyond = Mesh({2, 16, 0}, {8, 19, 3}, 1);
    TileData* front = AddTile(5, 5, {between});
    TileData* back = AddTile(5, 15, {beyond});
    PartTriMesh* replacement = Mesh({2, 2, 0}, {8, 8, 1});
    replacement->tile = front;
    front->replacementMeshes.Add(replacement);

    Frame();
    // State 2 goes with a valid fade plane, state 1 below with none.
    EXPECT_EQ(scene_->fadePlaneState, 2);
    // The view direction (0, 35, -5) is flattened to (0, 1, 0), and the plane runs through the
    // target at y = 15, hence d = -15. The tile with y from 2 to 8 lies behind it and fades out;
    // the one from 16 to 19 lies in front.
    EXPECT_NEAR(scene_->frameView.fadePlane.normal.y, 1.0f, 1e-5f);
    EXPECT_NEAR(scene_->frameView.fadePlane.d, -15.0f, 1e-4f);
    EXPECT_EQ(camera->fadePlane.d, scene_->frameView.fadePlane.d);
    ASSERT_EQ(FadeOutTiles.count, 1);
    EXPECT_EQ(FadeOutTiles[0], front);
    ASSERT_EQ(FadeInTiles.count, 1);
    EXPECT_EQ(FadeInTiles[0], back);
    EXPECT_TRUE(Holds(SolidMeshBuckets[0].meshes, beyond));
    // A tile chosen for fading out uses the fading buckets from the first frame, while its alpha
    // is still 1.
    EXPECT_TRUE(Holds(FadingMeshBuckets[0].meshes, between));
    EXPECT_EQ(front->fadeDecision, 4);  // reset by the commit

    for (int i = 0; i < 2; ++i) Frame();
    EXPECT_LT(front->alpha, 1.0f);
    // The third frame lowers the alpha only in its commit, so its pass still saw 1 and had no
    // reason to draw the replacement.
    EXPECT_FALSE(Holds(TileFadeMeshes, replacement));
    Frame();
    EXPECT_TRUE(Holds(TileFadeMeshes, replacement));  // a fading tile draws its replacement

    // The target comes before the tile: it fades in after the delay.
    const float faded = front->alpha;
    // The plane moves to y = 1, which puts the mesh from y = 2 to 8 in front of it, so its tile
    // changes from fading out to fading in.
    target->position = Vector(5, 1, 0);
    Frame();
    ASSERT_GE(FadeInTiles.IndexOf(front), 0);
    EXPECT_TRUE(Holds(FadingMeshBuckets[0].meshes, between));
    EXPECT_NEAR(front->alpha, faded, 1e-5f);
    // The timer runs below zero while fading in. It gets there within one 40 ms frame, so the time
    // counted for fading out does not carry over.
    EXPECT_LT(front->fadeTimer, 0.0f);
    // Together with the frame above this makes 160 ms, enough to pass the delay and start raising
    // the alpha.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_GT(front->alpha, faded);

    // Looking almost straight down: no planes, every mesh solid.
    front->alpha = front->nextAlpha = 1.0f;
    // Only 0.1 to the side of the target and 40 above it, which leaves no usable horizontal
    // direction for a plane.
    scene_->frameView.position = Vector(5.1f, 1, 40);
    Frame();
    EXPECT_EQ(scene_->fadePlaneState, 1);
    EXPECT_EQ(FadeOutTiles.count + FadeInTiles.count, 0);
    EXPECT_TRUE(Holds(SolidMeshBuckets[0].meshes, between));
    EXPECT_TRUE(Holds(SolidMeshBuckets[0].meshes, beyond));

    // Without a follow behaviour there are no planes either.
    camera->Follow(nullptr);
    Frame();
    EXPECT_EQ(scene_->fadePlaneState, 1);
}

TEST(SceneSky, BlendFollowsItsFractionRules) {
    Scene* scene = Scene::Create("skyscene");
    scene->SetSkyObjects(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(scene->skyOff, 0);
    // A fraction of 1 or more completes the change: the given sky becomes the current one and the
    // blend returns to 0.
    scene->SetSkyBlend(1.5f, 2);
    EXPECT_EQ(scene->currentSky, 2);
    EXPECT_EQ(scene->skyBlend, 0.0f);
    // A negative fraction still selects the next sky, but the blend is held at 0.
    scene->SetSkyBlend(-0.2f, 3);
    EXPECT_EQ(scene->nextSky, 3);
    EXPECT_EQ(scene->skyBlend, 0.0f);
    scene->SetSkyBlend(0.4f, 1);
    EXPECT_EQ(scene->nextSky, 1);
    EXPECT_FLOAT_EQ(scene->skyBlend, 0.4f);
    // Sky 2 has been current since the first call, so asking to blend toward it is ignored and 0.4
    // stays.
    scene->SetSkyBlend(0.9f, 2);  // the current sky: nothing changes
    EXPECT_FLOAT_EQ(scene->skyBlend, 0.4f);
    scene->ResetSky();
    EXPECT_EQ(scene->skyOff, 1);
    EXPECT_EQ(scene->skyBlend, 0.0f);
    delete scene;
}

TEST(WindCommands, ReplyWordForWord) {
    EXPECT_STREQ(VeyConsoleExecute("setglobalwind 1 2 3"), "eh? Couldn't find scene...");
    Scene* scene = Scene::Create("mainscene");
    // Checked first, because the commands below need a scene under exactly this name.
    ASSERT_STREQ(scene->name, "mainscene");
    struct Case {
        const char* line;
        const char* reply;
    };
    // The lines run in order on one scene. The malformed ones must leave the earlier values alone,
    // which is why the wind is still (1, 2, 3) after the loop.
    const Case cases[] = {
        {"setglobalwind 1 2 3", "Done."},
        {"setglobalwind 1 2", "eh? Need 3 floats as input...."},
        {"setglobalwind", "eh? Need 3 floats as input...."},
        {"setglobalwind x y z", "eh? Need 3 floats as input...."},
        {"setglobalwindvariation 45", "Done."},
        {"setglobalwindvariation", "eh? Need 1 or 2 floats as input..."},
        {"setglobalwindvariation north", "eh? Need 1 or 2 floats as input..."},
    };
    for (const Case& c : cases) EXPECT_STREQ(VeyConsoleExecute(c.line), c.reply) << c.line;
    EXPECT_EQ(scene->windManager->globalWind, Vector(1, 2, 3));
    // The command takes degrees and the manager stores radians: 45 becomes about 0.785. A single
    // argument sets the turn about z and leaves the one about x at 0.
    EXPECT_NEAR(scene->windManager->variationAboutZ, 45.0f * 0.017453292f, 1e-6f);
    EXPECT_EQ(scene->windManager->variationAboutX, 0.0f);
    EXPECT_STREQ(VeyConsoleExecute("setglobalwindvariation 10 20"), "Done.");
    // The second argument is the turn about x: 20 degrees, about 0.349.
    EXPECT_NEAR(scene->windManager->variationAboutX, 20.0f * 0.017453292f, 1e-6f);
    delete scene;
}

class ShadowBatch : public rendertest::RenderFixture {
protected:
    void TearDown() override {
        // The scene goes while the render fixture still stands.
        delete scene_;
        RenderFixture::TearDown();
    }
    Scene* scene_ = Scene::Create("batchscene");
};

// An edge takes six indices, so sizes here are edges times six. The limit lies above 65520 and no
// higher than 65526.
TEST_F(ShadowBatch, ReserveFlushesBeforeTheLimitAndSkipsWhatNeverFits) {
    EXPECT_FALSE(ShadowBatchReserve(scene_, 1));  // no batch open
    ShadowBatchBegin(scene_);
    ASSERT_NE(ShadowBatchIndices(scene_), nullptr);
    ASSERT_NE(ShadowBatchVertices(scene_), nullptr);
    EXPECT_TRUE(ShadowBatchReserve(scene_, 10920));  // 65520 fits an empty batch exactly
    ShadowBatchAddIndices(scene_, 60000);
    ShadowBatchAddVertices(scene_, 100);
    // Records the 60000 indices as one entry; the entry count below tells whether Reserve has
    // flushed.
    ShadowBatchAddCount(scene_, 60000);
    // The write pointer is the base plus the indices used so far, counted in 16-bit units.
    EXPECT_EQ(ShadowBatchIndices(scene_) - static_cast<uint16_t*>(scene_->shadowBatchPointers[0]), 60000);
    // 60000 + 920 * 6 = 65520, the same total that an empty batch accepted above.
    EXPECT_TRUE(ShadowBatchReserve(scene_, 920));  // 65520: no flush
    EXPECT_EQ(scene_->shadowBatchEntries.count, 1);
    // 60000 + 921 * 6 = 65526 is too much, but after the flush the 5526 indices fit easily, so the
    // answer is still true.
    EXPECT_TRUE(ShadowBatchReserve(scene_, 921));  // 65526 reaches the limit: flushed first
    EXPECT_EQ(scene_->shadowBatchEntries.count, 0);
    EXPECT_EQ(scene_->shadowBatchCounts[0], 0);
    EXPECT_EQ(scene_->shadowBatchCounts[1], 0);
    // 10922 edges flush an empty batch and still do not fit: the entry is skipped.
    EXPECT_FALSE(ShadowBatchReserve(scene_, 10922));
    // A refused entry leaves the batch open, so the caller can go on with the next one.
    EXPECT_NE(ShadowBatchIndices(scene_), nullptr);
    // Six times 1 << 29 does not fit in 32 signed bits and would wrap to a negative number that
    // looks small enough, so the size must be refused before that happens.
    EXPECT_FALSE(ShadowBatchReserve(scene_, 1 << 29));
    // The buffers are unlocked before the flush draws from them; afterwards no write pointer is
    // left.
    ShadowBatchUnlock(scene_);
    ShadowBatchFlush(scene_);
    EXPECT_EQ(ShadowBatchIndices(scene_), nullptr);
}

}  // namespace
