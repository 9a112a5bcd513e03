// The drawing passes: the object order, highlight quads within their buffer,
// fog modes, lens-flare occlusion steps, and frames of object and tile scenes
// drawn through a camera on llvmpipe.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "scenetestsupport.h"
#include "support/tilemodels.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/console.h"
#include "veyra/render/frameclock.h"
#include "veyra/render/glrender.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/part.h"
#include "veyra/scene/partrender.h"
#include "veyra/scene/renderlists.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/scenedraw.h"
#include "veyra/scene/tiledata.h"
#include "veyra/scene/tilefade.h"

namespace {

TEST(ObjectSort, OrdersByKindThenFartherFirstAndKeepsTies) {
    Model character("s_char"), effect("s_fx"), door("s_door"), plain("s_plain");
    character.classification = 4;
    effect.classification = 1;
    door.classification = 8;
    struct Entry {
        const char* name;
        Model* model;
        float distance;
    };
    const Entry entries[] = {
        {"fx_near", &effect, 1}, {"door_far", &door, 30}, {"plain_a", &plain, 5},  {"char_near", &character, 2},
        {"plain_b", &plain, 5},  {"plain_c", &plain, 9},  {"char_far", &character, 20}, {"none", nullptr, 5},
        {"fx_far", &effect, 50}, {"door_near", &door, 3},
    };
    std::vector<Gob*> made;
    List<Gob*> list;
    for (const Entry& e : entries) {
        Gob* object = new Gob(e.name);
        object->model = e.model;
        object->viewDistance = e.distance;
        made.push_back(object);
        list.Add(object);
    }
    SortVisibleObjects(&list);
    const char* expected[] = {"char_far", "char_near", "plain_c", "plain_a", "plain_b", "none",
                              "door_far", "door_near", "fx_far",   "fx_near"};
    ASSERT_EQ(list.count, 10);
    for (int i = 0; i < list.count; ++i) EXPECT_STREQ(list[i]->name, expected[i]) << i;
    // Never both before each other, and an object is never before itself.
    for (Gob* a : made) {
        EXPECT_FALSE(VisibleObjectBefore(a, a));
        for (Gob* b : made) EXPECT_FALSE(VisibleObjectBefore(a, b) && VisibleObjectBefore(b, a));
    }
    for (Gob* object : made) {
        object->model = nullptr;
        delete object;
    }
    // Models enter the cache when made: these stack ones must leave it before they go.
    for (Model* model : {&character, &effect, &door, &plain}) Model::RemoveFromCache(model);
}

// A mesh part with a node box of (-1, -1, -1) to (1, 1, 1).
PartTriMesh* BoxMesh(MdlNodeTriMesh* node) {
    node->bmin = {-1, -1, -1};
    node->bmax = {1, 1, 1};
    return new PartTriMesh(node, nullptr);
}

TEST(HighlightBoxes, QuadsStayInsideTheBufferAndFadeEdgeOn) {
    MdlNodeTriMesh node("box");
    Part root(nullptr, nullptr);
    for (int i = 0; i < 100; ++i) root.children.Add(BoxMesh(&node));
    constexpr int kCapacity = kHighlightVertexCapacity;
    std::vector<uint8_t> buffer((kCapacity + 4) * 24, 0xCD);
    int count = 0;
    const Vector above(0, 0, 50);
    DrawHighlightBoxes(&root, 1.0f, {}, {}, {1, 0.5f, 0}, 2.0f, above, buffer.data(), kCapacity, &count);
    EXPECT_EQ(count, 85 * 12);  // whole meshes only, 1020 of 1024 vertices
    for (size_t i = static_cast<size_t>(count) * 24; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xCD) << i;

    // The first mesh: x-quad and y-quad seen edge-on from above, the z-quad face on.
    auto alphaOf = [&buffer](int vertex) { return buffer[static_cast<size_t>(vertex) * 24 + 11]; };
    auto xOf = [&buffer](int vertex) {
        float x;
        std::memcpy(&x, &buffer[static_cast<size_t>(vertex) * 24 + 12], 4);
        return x;
    };
    EXPECT_EQ(alphaOf(0), 0);
    EXPECT_EQ(alphaOf(4), 0);
    EXPECT_EQ(alphaOf(8), 255);
    EXPECT_EQ(buffer[8 * 24 + 8], 255);  // red
    EXPECT_EQ(buffer[8 * 24 + 9], 127);  // green 0.5
    EXPECT_NEAR(xOf(8), -2.0f, 1e-5f);   // the box grown by the size factor about its centre

    for (Part* child : root.children) delete child;
    root.children.count = 0;
}

TEST(HighlightBoxes, DeepPartTreesUseNoNativeStack) {
    MdlNodeTriMesh node("deep");
    Part root(nullptr, nullptr);
    Part* tip = &root;
    std::vector<Part*> chain;
    for (int i = 0; i < 200000; ++i) {
        Part* child = i % 4000 == 0 ? BoxMesh(&node) : new Part(nullptr, nullptr);
        tip->children.Add(child);
        chain.push_back(child);
        tip = child;
    }
    std::vector<uint8_t> buffer(kHighlightVertexCapacity * 24);
    int count = 0;
    DrawHighlightBoxes(&root, 1.0f, {}, {}, {1, 1, 1}, 1.75f, {0, 0, 50}, buffer.data(), kHighlightVertexCapacity,
                       &count);
    EXPECT_EQ(count, 50 * 12);
    // Freed from the tip, so no destructor recurses either.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->children.count = 0;
        delete *it;
    }
    root.children.count = 0;
}

class SceneDrawing : public scenetest::GlSceneTest {
protected:
    void SetUp() override {
        GlSceneTest::SetUp();
        scenetest::InstallModelHook(&files_);
        VeySetFrameClockSource(&Ticks);
        VeyFrameClockResetForTesting();
        ticks_ = 5000;
        VeyFrameClockTick();
    }
    void TearDown() override {
        for (Scene* scene : scenes_) delete scene;
        FadeGeometryMode = kFadeFollow;
        VeySetFrameClockSource(nullptr);
        VeyFrameClockResetForTesting();
        scenetest::RemoveModelHook();
        GlSceneTest::TearDown();
    }
    static uint32_t Ticks() { return ticks_; }
    static void Step(uint32_t ms) {
        ticks_ += ms;
        VeyFrameClockTick();
    }
    Scene* NewScene(const char* name) {
        scenes_.push_back(Scene::Create(name));
        return scenes_.back();
    }
    // A camera over the point looking straight down.
    Camera* CameraOver(Scene* scene, const Vector& at, float height) {
        Camera* camera = Camera::Create("d_camera");
        camera->SetScene(scene);
        camera->SetViewport(0, 0, kSize, kSize);
        camera->SetPosition(at.x, at.y, at.z + height);
        return camera;
    }
    void Frame(Camera* camera, uint32_t ms = 40) {
        Step(ms);
        veyClear(3);
        camera->Render();
        veyFinish();
    }
    bool Drawn(int x, int y) { return (PixelAt(x, y) >> 24) != 0; }
    // The pixel shows the walk-mesh colour of the surface or its inverse.
    static bool ShowsSurface(uint32_t pixel, int surface) {
        const Vector c = WalkmeshSurfaceColor(surface);
        auto near = [pixel](float r, float g, float b) {
            const float got[3] = {static_cast<float>(pixel & 0xFFu), static_cast<float>((pixel >> 8) & 0xFFu),
                                  static_cast<float>((pixel >> 16) & 0xFFu)};
            const float want[3] = {r * 255.0f, g * 255.0f, b * 255.0f};
            for (int i = 0; i < 3; ++i)
                if (std::fabs(got[i] - want[i]) > 2.0f) return false;
            return true;
        };
        return near(c.x, c.y, c.z) || near(1 - c.x, 1 - c.y, 1 - c.z);
    }

    std::map<std::string, std::string> files_;
    std::vector<Scene*> scenes_;
    static inline uint32_t ticks_ = 0;
};

TEST_F(SceneDrawing, FogFollowsTheSceneWithModesAboveOneAsTwo) {
    Scene* scene = NewScene("fogscene");
    scene->fogOn = 1;
    scene->fogColor = Vector(0.2f, 0.4f, 0.6f);
    struct Case {
        int mode;
        int applied;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{7, 2}}) {
        scene->fogMode = c.mode;
        scene->ApplyFog();
        EXPECT_EQ(GLRender::GetState().fogMode, c.applied) << c.mode;
        EXPECT_TRUE(GLRender::GetState().fogEnabled);
        EXPECT_FLOAT_EQ(GLRender::GetState().fogColour[1], 0.4f);
        EXPECT_FLOAT_EQ(GLRender::GetState().fogStart, scene->fogStart);
    }
    Gob* preferred = Make("d_preferred", "");
    scene->SetPreferredLightObject(preferred);
    scene->ApplyFog();
    EXPECT_FLOAT_EQ(GLRender::GetState().fogColour[1], 0.0f);  // black while a preferred light object is set
    scene->SetPreferredLightObject(nullptr);
    scene->fogOn = 0;
    scene->ApplyFog();
    EXPECT_FALSE(GLRender::GetState().fogEnabled);
}

TEST_F(SceneDrawing, ObjectSceneDrawsItsObjectsThroughTheCamera) {
    Scene* scene = NewScene("objectscene");
    Gob* object = Make("d_box", "node aabb pad\n  parent d_box\n  verts 4\n    -1 -1 0\n    1 -1 0\n    1 1 0\n"
                                "    -1 1 0\n  faces 2\n    0 1 2 1 0 0 0 7\n    0 2 3 1 0 0 0 7\nendnode\n");
    ASSERT_NE(object, nullptr);
    object->AddToScene(scene);
    scene->showWalkmesh = 1;
    Camera* camera = CameraOver(scene, {0, 0, 0}, 5);
    const uint32_t frameBefore = scene->FrameNumber();
    Frame(camera);
    EXPECT_EQ(scene->FrameNumber(), frameBefore + 1);
    EXPECT_EQ(CurrentScene, nullptr);
    EXPECT_TRUE(Drawn(32, 32));
    EXPECT_FALSE(Drawn(2, 2));
    object->SetPosition(Vector(20, 0, 0));  // out of sight
    Frame(camera);
    EXPECT_FALSE(Drawn(32, 32));
}

TEST_F(SceneDrawing, TileSceneDrawsItsBucketsAndCommitsTileFades) {
    krtest::TileModelOptions solid;
    solid.surface = 7;
    files_["d_solid.mdl"] = krtest::TileModelText("d_solid", solid);
    krtest::TileModelOptions roof;
    roof.floor = false;
    roof.fadeMesh = 1;
    roof.surface = 3;
    files_["d_roof.mdl"] = krtest::TileModelText("d_roof", roof);
    Scene* scene = NewScene("tilescene");
    scene->CreateTileGrid(2, 1, 0, 0, 10.0f);
    const Vector left(5, 5, 0), right(15, 5, 0);
    scene->AddTile("d_solid", &left, 0, 0, nullptr);
    scene->AddTile("d_roof", &right, 0, 0, nullptr);
    Camera* camera = CameraOver(scene, {10, 5, 0}, 30);
    veyEnable(3);  // the walk-mesh boxes show their front sides

    // Walk meshes drawn as solid meshes in their surface colours: 30 above with a
    // field of view of 45 the grid of 20 x 10 spans about 52 x 26 pixels.
    scene->SetShowWalkmesh(1);
    Frame(camera);
    // Which of the colour and its inverse shows depends on the winding the view gives.
    EXPECT_TRUE(ShowsSurface(PixelAt(20, 32), 7));
    EXPECT_TRUE(ShowsSurface(PixelAt(44, 32), 3));
    EXPECT_FALSE(ShowsSurface(PixelAt(44, 32), 7));
    EXPECT_TRUE(Drawn(44, 32));
    EXPECT_FALSE(Drawn(32, 54));
    EXPECT_FALSE(Drawn(2, 2));

    // Fading every marked mesh: the passes commit each frame's alpha, and a
    // tile at alpha 0 leaves the fading buckets.
    scene->SetShowWalkmesh(0);
    ASSERT_TRUE(scene->SetFadeGeometryMode(kFadeAll));
    TileData* fading = scene->GetTileDataAt(&right);
    ASSERT_NE(fading, nullptr);
    Frame(camera);
    EXPECT_EQ(fading->alpha, 1.0f);
    EXPECT_EQ(fading->fadeDecision, 4);
    const float expected[] = {1.0f, 0.84f, 0.68f, 0.52f, 0.36f, 0.2f, 0.04f, 0.0f};
    for (const float alpha : expected) {
        Frame(camera);
        EXPECT_NEAR(fading->alpha, alpha, 1e-4f);
    }
    int fadingMeshes = 0;
    for (const RenderBucket& bucket : FadingMeshBuckets) fadingMeshes += bucket.meshes.count;
    EXPECT_GT(fadingMeshes, 0);  // drawn at 0.04 in the last frame
    Frame(camera);
    fadingMeshes = 0;
    for (const RenderBucket& bucket : FadingMeshBuckets) fadingMeshes += bucket.meshes.count;
    EXPECT_EQ(fadingMeshes, 0);
    EXPECT_EQ(FadeOutTiles.count, 1);
    veyDisable(3);
}

// A walk-mesh box cube of side 2 about (0, 0, 0): it draws in a surface colour
// and casts like any mesh.
std::string WalkCube(const std::string& parent) {
    return scenetest::CubeNodeText("aabb", parent + "_cube", parent, 7, "  shadow 1\n");
}

TEST_F(SceneDrawing, ObjectShadowVolumesFollowTheirRules) {
    krtest::TileModelOptions ground;
    ground.floor = false;
    ground.mainLights = false;
    ground.sourceMarkers = false;
    ground.surface = 4;  // grey
    files_["d_ground.mdl"] = krtest::TileModelText("d_ground", ground);
    Scene* scene = NewScene("shadowscene");
    scene->CreateTileGrid(4, 1, 0, 0, 10.0f);
    for (int x = 0; x < 4; ++x) {
        const Vector cell(x * 10.0f + 5.0f, 5.0f, 0.0f);
        scene->AddTile("d_ground", &cell, 0, 0, nullptr);
    }
    scene->SetShowWalkmesh(1);
    const Vector focus(10, 5, 0);
    scene->SetFocus(&focus);
    Gob* lamp = Make("d_lamp", "node light d_sun\n  parent d_lamp\n  radius 90\n  shadow 1\n  isdynamic 1\n"
                               "  color 1 1 1\nendnode\n");
    Gob* near = Make("d_near", "classification character\n" + WalkCube("d_near"));
    Gob* far = Make("d_far", WalkCube("d_far"));
    ASSERT_TRUE(lamp != nullptr && near != nullptr && far != nullptr);
    near->MarkAsCharacter();
    far->MarkAsCharacter();
    lamp->SetPosition(Vector(25, 5, 15));
    near->SetPosition(Vector(10, 5, 4));
    far->SetPosition(Vector(35, 5, 4));  // 25.3 from the focus: beyond "maxshadowdist"
    for (Gob* object : {lamp, near, far}) object->AddToScene(scene);
    Camera* camera = CameraOver(scene, {20, 5, 0}, 60);
    veyEnable(3);
    for (int i = 0; i < 4; ++i) Frame(camera, 100);  // the shadow light fades in
    ASSERT_EQ(scene->SceneLights.count, 1);
    ASSERT_EQ(scene->ShadowLights.count, 1);
    EXPECT_EQ(scene->shadowLight, scene->SceneLights[0]);
    // One batch entry per casting mesh: the near cube only.
    EXPECT_EQ(scene->shadowBatchEntries.count, 1);
    const float savedDistance = MaxShadowDistance;
    VeyConsoleExecute("maxshadowdist 26");
    Frame(camera, 100);
    EXPECT_EQ(scene->shadowBatchEntries.count, 2);
    // An object that is no character casts only while attached to another.
    far->model->classification = 0;
    Frame(camera, 100);
    EXPECT_EQ(scene->shadowBatchEntries.count, 1);
    // With a stored object only it and what hangs on it cast.
    far->model->classification = 4;
    scene->SetStoredObject(far);
    Frame(camera, 100);
    EXPECT_EQ(scene->shadowBatchEntries.count, 1);
    scene->SetStoredObject(nullptr);
    MaxShadowDistance = savedDistance;

    // Without stencil shadows no volume is drawn and the light lists stay as they were.
    scene->shadowBatchEntries.count = 0;
    VeyShadowsOff();
    Frame(camera, 100);
    EXPECT_EQ(scene->shadowBatchEntries.count, 0);
    EXPECT_EQ(scene->SceneLights.count, 1);
    VeyShadowsOn();
    veyDisable(3);
}

// A scene whose segment test answers as told, for the lens-flare occlusion.
class OccludingScene : public Scene {
public:
    OccludingScene() : Scene("flarescene") {}
    int HitTest(const float*, const float*, Vector*, CHitInfo*) override {
        ++tests;
        return blocked ? 1 : 0;
    }
    bool blocked = false;
    int tests = 0;
};

TEST_F(SceneDrawing, LensFlaresFadeOutBehindGeometryAndBackAtThreePerSecond) {
    OccludingScene scene;
    MdlNodeLight node("flare");
    node.flareRadius = 50.0f;
    node.flareSizes.Add(1.0f);
    node.flarePositions.Add(1.0f);
    node.flareColorShifts.Add(Vector());
    node.flareTextures.Add(SafePointer<CVeyTexture>());
    PartLight light(&node, nullptr);
    light.worldPosition = Vector(0, 0, -10);
    light.color = Vector(1, 1, 1);
    scene.lightManager->visibleLights.Add(&light);
    scene.frameView.position = Vector(0, 0, 0);
    VeyFrameTime = 0.1f;
    const float rising[] = {0.3f, 0.6f, 0.9f, 1.0f, 1.0f};
    for (const float expected : rising) {
        scene.DrawLensFlares();
        EXPECT_NEAR(light.flareIntensity, expected, 1e-5f);
    }
    scene.blocked = true;
    VeyFrameTime = 0.001f;  // steps of at least 0.02 a frame
    scene.DrawLensFlares();
    EXPECT_NEAR(light.flareIntensity, 0.94f, 1e-5f);
    VeyFrameTime = 0.1f;
    const float falling[] = {0.64f, 0.34f, 0.04f, 0.0f, 0.0f};
    for (const float expected : falling) {
        scene.DrawLensFlares();
        EXPECT_NEAR(light.flareIntensity, expected, 1e-5f);
    }
    // Beyond the flare radius no test runs and nothing changes.
    const int tests = scene.tests;
    light.worldPosition = Vector(0, 0, -60);
    scene.DrawLensFlares();
    EXPECT_EQ(scene.tests, tests);
    scene.lightManager->visibleLights.count = 0;
}

TEST_F(SceneDrawing, HighlightsPulseAndDimWithTheObjectsAlpha) {
    Scene* scene = NewScene("highlightscene");
    scene->SetHighlightTexture("d_glow");
    ASSERT_NE(scene->highlightTexture.Get(), nullptr);
    Gob* object = Make("d_lit", "node trimesh body\n  parent d_lit\n  verts 3\n    0 0 0\n    1 0 0\n    0 1 0\n"
                                "  faces 1\n    0 1 2 1 0 0 0 1\nendnode\n");
    ASSERT_NE(object, nullptr);
    const Vector green(0, 1, 0);
    scene->SetObjectHighlight(object, &green);
    scene->frameView.position = Vector(0, 0, 10);
    VeyFrameTime = 0.25f;  // a quarter turn of the pulse
    scene->DrawHighlights();
    EXPECT_NEAR(scene->highlightPhase, 1.5707963f, 1e-5f);
    EXPECT_EQ(scene->highlightVertexCount, 12);
    auto greenOf = [scene](int vertex) {
        auto* data = static_cast<uint8_t*>(veyBufferLock(scene->bufferHandles[2], 0, 0, 24));
        return data[vertex * 24 + 9];
    };
    EXPECT_EQ(greenOf(8), 255);
    object->colorShift[3] = 0.2f;  // half of 0.4: the colour is halved
    scene->DrawHighlights();
    EXPECT_EQ(greenOf(8), 127);
    EXPECT_NEAR(scene->highlightPhase, 3.1415926f, 1e-5f);
    scene->ClearObjectHighlight(object);
    scene->DrawHighlights();
    EXPECT_NEAR(scene->highlightPhase, 3.1415926f, 1e-5f);  // nothing highlighted: no pulse
}

}  // namespace
