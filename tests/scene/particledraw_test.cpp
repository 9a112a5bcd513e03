// Particle drawing, read back from the shared buffer's CPU copy: the frame
// grid, colours and sizes by life with percent keys, billboards of every render
// mode against a fixed camera, linked strips, motion-blur tails, tint, tile fade
// and object alpha, the buffer's growth, and pixels on llvmpipe for the blends.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scenetestsupport.h"
#include "veyra/render/glrender.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/particlebuffer.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/tiledata.h"

namespace {

constexpr int kBlend = 0;
constexpr int kFog = 2;

std::string EmitterNode(const std::string& model, const std::string& render, const std::string& blend,
                        const std::string& extra) {
    return "node emitter fx\n  parent " + model + "\n  update Fountain\n  render " + render + "\n  blend " + blend +
           "\n  texture pd_spark\n" + extra + "endnode\n";
}

Vector At(const ParticleVertex& v) { return {v.x, v.y, v.z}; }
int Channel(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFFu); }

class ParticleDrawTest : public scenetest::GlSceneTest {
protected:
    void SetUp() override {
        GlSceneTest::SetUp();
        scenetest::InstallModelHook(&files_);
        ResetParticleBufferForTesting();
        CurrentScene = nullptr;
        CurrentCamera = nullptr;
    }
    void PutModel(const std::string& name, const std::string& text) { files_[name + ".mdl"] = text; }
    void TearDown() override {
        CurrentScene = nullptr;
        delete scene_;
        scene_ = nullptr;
        ResetParticleBufferForTesting();
        GlSceneTest::TearDown();
        scenetest::RemoveModelHook();
    }

    // An emitter of a fresh object with plain settings: lifeExp 2, white, opaque, size 1.
    PartEmitter* MakeEmitter(const std::string& render = "Normal", const std::string& blend = "Normal",
                             const std::string& extra = "") {
        // Models are cached by name: each emitter gets a model of its own.
        const std::string model = "pd" + std::to_string(++models_);
        Gob* object = Make(model.c_str(), EmitterNode(model, render, blend, extra));
        if (object == nullptr) return nullptr;
        PartEmitter* e = object->FindPart("fx")->AsEmitter();
        e->lifeExp = 2.0f;
        e->colorStart = e->colorMid = e->colorEnd = Vector(1, 1, 1);
        e->alphaStart = e->alphaMid = e->alphaEnd = 1.0f;
        e->sizeStart = e->sizeMid = e->sizeEnd = 1.0f;
        return e;
    }
    static Particle* AddParticle(PartEmitter* e, const Vector& position, float age = 0.0f) {
        auto* particle = new Particle(e, 0.0f);
        particle->position = position;
        particle->previousPosition = position;
        particle->age = age;
        particle->frameAge = age;
        e->liveParticles.Add(particle);
        return particle;
    }
    static const ParticleVertex* Vertices() {
        return static_cast<const ParticleVertex*>(veyBufferLock(ParticleBufferHandle(), 0, 0, 0));
    }
    // A scene made current with a camera turned a quarter turn about X.
    void UseTurnedCamera() {
        scene_ = Scene::Create("pd_scene");
        scene_->frameView.orientation = Quaternion(std::cos(0.7853982f), std::sin(0.7853982f), 0, 0);
        CurrentScene = scene_;
    }

    Scene* scene_ = nullptr;
    int models_ = 0;
    std::map<std::string, std::string> files_;  // chunk models by lower-case file name
};

TEST_F(ParticleDrawTest, FrameGridCellsFollowTheFrameNumber) {
    struct Case {
        int xgrid, ygrid, frame;
        float u0, u1, v0, v1;
    };
    const Case cases[] = {
        {4, 2, 5, 0.25f, 0.5f, 0.0f, 0.5f}, {4, 2, 0, 0.0f, 0.25f, 0.5f, 1.0f},
        {4, 2, 7, 0.75f, 1.0f, 0.0f, 0.5f}, {0, 0, 0, 0.0f, 1.0f, 0.0f, 1.0f},
        {2, 0, 3, 0.5f, 1.0f, -1.0f, 0.0f},  // a frame past the grid reads the next row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        PartEmitter* e = MakeEmitter("Normal", "Normal",
                                     "  xgrid " + std::to_string(c.xgrid) + "\n  ygrid " + std::to_string(c.ygrid) + "\n");
        ASSERT_NE(e, nullptr);
        AddParticle(e, {0, 0, 0})->frame = c.frame;
        e->DrawParticles();
        const ParticleVertex* v = Vertices();
        EXPECT_FLOAT_EQ(v[0].u, c.u0);
        EXPECT_FLOAT_EQ(v[0].v, c.v0);
        EXPECT_FLOAT_EQ(v[2].u, c.u1);
        EXPECT_FLOAT_EQ(v[2].v, c.v1);
        scenetest::FreeAllObjectsAndModels();
    }
}

TEST_F(ParticleDrawTest, ColourAlphaAndSizeFollowLifeWithPercentKeys) {
    struct Case {
        int percentStart;
        float age;
        Vector colour;
        float alpha;
        float halfWidth;
    };
    // Start red, alpha 1, size 2; middle green, 0.5, 4; end blue, 0.2, 6; lifeExp 2.
    const Case cases[] = {
        {20, 0.2f, {1, 0, 0}, 1.0f, 1.0f},             // p 10: the start values
        {20, 0.6f, {0.7f, 0.3f, 0}, 0.85f, 1.3f},      // p 30: start to middle, t 0.3
        {20, 1.2f, {0, 0.4f, 0.6f}, 0.32f, 2.6f},      // p 60: middle to end, t 0.6
        {20, 1.7f, {0, 0, 1}, 0.2f, 3.0f},             // p 85: the end values
        {255, 0.5f, {0.75f, 0, 0.25f}, 0.8f, 1.5f},    // two keys, t 0.25
        {255, 3.0f, {0, 0, 1}, 0.0f, 4.0f},            // past the end: colour and alpha clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        PartEmitter* e = MakeEmitter();
        ASSERT_NE(e, nullptr);
        e->percentStart = static_cast<uint8_t>(c.percentStart);
        e->percentMid = 50;
        e->percentEnd = 80;
        e->colorStart = {1, 0, 0};
        e->colorMid = {0, 1, 0};
        e->colorEnd = {0, 0, 1};
        e->alphaStart = 1.0f;
        e->alphaMid = 0.5f;
        e->alphaEnd = c.age > 2.0f ? -1.0f : 0.2f;
        e->sizeStart = 2.0f;
        e->sizeMid = 4.0f;
        e->sizeEnd = 6.0f;
        AddParticle(e, {0, 0, 0}, c.age);
        e->DrawParticles();
        const ParticleVertex* v = Vertices();
        EXPECT_NEAR(Channel(v[0].colour, 0), c.colour.x * 255.0f, 1.0f);
        EXPECT_NEAR(Channel(v[0].colour, 8), c.colour.y * 255.0f, 1.0f);
        EXPECT_NEAR(Channel(v[0].colour, 16), c.colour.z * 255.0f, 1.0f);
        EXPECT_NEAR(Channel(v[0].colour, 24), c.alpha * 255.0f, 1.0f);
        // The height follows the width: every y size is 0.
        EXPECT_NEAR(v[1].x - v[0].x, 2.0f * c.halfWidth, 1e-4f);
        EXPECT_NEAR(v[3].y - v[0].y, 2.0f * c.halfWidth, 1e-4f);
        scenetest::FreeAllObjectsAndModels();
    }
}

TEST_F(ParticleDrawTest, EndlessParticlesKeepTheirStartAndSplatUsesWholeSizes) {
    PartEmitter* e = MakeEmitter("Normal", "Normal", "  splat 1\n");
    ASSERT_NE(e, nullptr);
    e->sizeStart = 1.0f;
    e->sizeStartY = 3.0f;
    e->sizeEnd = 5.0f;
    AddParticle(e, {0, 0, 0});
    AddParticle(e, {0, 0, 0})->stuck = 1;
    e->DrawParticles();
    const ParticleVertex* v = Vertices();
    // Newest first: the stuck particle lies along the surface with the end size, unhalved.
    EXPECT_NEAR((At(v[1]) - At(v[0])).Magnitude(), 10.0f, 1e-4f);
    EXPECT_NEAR((At(v[5]) - At(v[4])).Magnitude(), 2.0f, 1e-4f);
    EXPECT_NEAR((At(v[7]) - At(v[4])).Magnitude(), 6.0f, 1e-4f);

    PartEmitter* endless = MakeEmitter();
    endless->lifeExp = -1.0f;
    endless->colorStart = {0.5f, 0.5f, 0.5f};
    endless->colorEnd = {0, 0, 0};
    endless->sizeStart = 2.0f;
    endless->sizeEnd = 8.0f;
    AddParticle(endless, {0, 0, 0}, 50.0f);
    endless->DrawParticles();
    v = Vertices();
    EXPECT_EQ(Channel(v[0].colour, 0), 127);
    EXPECT_NEAR(v[1].x - v[0].x, 2.0f, 1e-4f);
}

TEST_F(ParticleDrawTest, BillboardsOfEachRenderModeAgainstAFixedCamera) {
    UseTurnedCamera();
    // The camera's Z axis: a quarter turn about X takes (0, 0, 1) to (0, -1, 0).
    const Vector cameraZ(0, -1, 0);
    struct Case {
        const char* render;
        // 0 facing the camera, 1 flat in the world, 2 facing the emitter's Z, 3 upright,
        // 4 along the particle's own X and Z axes
        int check;
    };
    const Case cases[] = {{"Normal", 0}, {"none_of_them", 0}, {"Billboard_to_World_Z", 1},
                          {"Billboard_to_Local_Z", 2}, {"Aligned_to_World_Z", 3}, {"Aligned_to_Particle_Dir", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.render);
        PartEmitter* e = MakeEmitter(c.render);
        ASSERT_NE(e, nullptr);
        // The emitter leans a quarter turn about Y: its Z axis is (1, 0, 0).
        e->worldOrientation = Quaternion(std::cos(0.7853982f), 0, std::sin(0.7853982f), 0);
        e->ComputeAxes();
        AddParticle(e, {1, 2, 3});
        e->DrawParticles();
        const ParticleVertex* v = Vertices();
        const Vector across = At(v[1]) - At(v[0]), up = At(v[3]) - At(v[0]);
        const Vector centre = (At(v[0]) + At(v[2])) * 0.5f;
        EXPECT_NEAR((centre - Vector(1, 2, 3)).Magnitude(), 0.0f, 1e-4f);
        EXPECT_NEAR(across.Magnitude(), 1.0f, 1e-4f);
        if (c.check != 4) {
            EXPECT_NEAR(up.Magnitude(), 1.0f, 1e-4f);
        }
        switch (c.check) {
            case 0:
                EXPECT_NEAR(DotProduct(across, cameraZ), 0.0f, 1e-4f);
                EXPECT_NEAR(DotProduct(up, cameraZ), 0.0f, 1e-4f);
                break;
            case 1:
                for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i].z, 3.0f, 1e-4f);
                break;
            case 2:
                EXPECT_NEAR(across.x, 0.0f, 1e-4f);
                EXPECT_NEAR(up.x, 0.0f, 1e-4f);
                break;
            case 3:
                EXPECT_NEAR(up.z, 1.0f, 1e-4f);
                break;
            case 4:  // the particle took the emitter's orientation: X is (0, 0, -1), Z is (1, 0, 0)
                EXPECT_NEAR(across.z, -1.0f, 1e-4f);
                EXPECT_NEAR(up.y, 0.0f, 1e-4f);
                EXPECT_NEAR(up.z, 0.0f, 1e-4f);
                EXPECT_GT(up.x, 0.0f);
                break;
        }
        scenetest::FreeAllObjectsAndModels();
    }
}

TEST_F(ParticleDrawTest, LinkedStripsJoinNeighboursAndOneParticleDrawsNothing) {
    PartEmitter* e = MakeEmitter("Linked");
    ASSERT_NE(e, nullptr);
    AddParticle(e, {0, 0, 0});
    ASSERT_TRUE(ReserveParticleQuads(1));
    ParticleVertex* written = LockParticleBuffer();
    written[0].x = 99.0f;
    e->DrawParticles();
    EXPECT_EQ(Vertices()[0].x, 99.0f);  // 4 x 1 - 4 vertices

    AddParticle(e, {2, 0, 0});
    AddParticle(e, {2, 3, 0});
    e->DrawParticles();
    const ParticleVertex* v = Vertices();
    // Quad 0 runs from particle 0 to 1 along X, its side along Y (width 1 x 2 each way).
    EXPECT_NEAR(v[0].x, -0.25f, 1e-4f);
    EXPECT_NEAR(v[0].y, -1.0f, 1e-4f);
    EXPECT_NEAR(v[1].x, 2.25f, 1e-4f);
    EXPECT_NEAR(v[1].y, -1.0f, 1e-4f);
    // Quad 1 runs from particle 1 to 2 along Y.
    EXPECT_NEAR(v[5].y, 3.25f, 1e-4f);
    EXPECT_NEAR(v[5].x, 3.0f, 1e-4f);
}

TEST_F(ParticleDrawTest, MotionBlurTailsFadeByTheirLength) {
    PartEmitter* e = MakeEmitter("Motion_Blur");
    ASSERT_NE(e, nullptr);
    Particle* moved = AddParticle(e, {4, 0, 0});
    moved->previousPosition = {0, 0, 0};
    Particle* resting = AddParticle(e, {0, 5, 0});
    e->DrawParticles();
    const ParticleVertex* v = Vertices();
    EXPECT_EQ(Channel(v[0].colour, 24), 255);
    EXPECT_EQ(Channel(v[2].colour, 24), 63);  // 0.25 of the head
    EXPECT_NEAR(v[0].x, 4.25f, 1e-4f);
    EXPECT_NEAR(v[2].x, -0.25f, 1e-4f);
    // A particle that has not moved keeps a whole tail.
    EXPECT_EQ(Channel(v[6].colour, 24), 255);
    (void)resting;
}

TEST_F(ParticleDrawTest, TintTileFadeAndObjectAlphaScaleTheColour) {
    UseTurnedCamera();
    const int headLight = VeyGetDefaultLightState();
    VeyDefaultLightOff();
    auto* light = new PartLight(nullptr, nullptr);
    light->color = {0.5f, 1.0f, 1.0f};
    light->radius = 10.0f;
    light->weight = 1.0f;
    scene_->lightManager->selectedLights.Add(light);
    TileData tile;
    tile.position = {0, 0, 0};
    tile.alpha = 0.4f;
    struct Case {
        bool tinted;
        float height;  // of the emitter above its tile
        float objectAlpha;
        int red, alpha;
    };
    const Case cases[] = {{false, 0, 1, 255, 255}, {true, 0, 1, 127, 255}, {false, 6, 1, 255, 102},
                          {false, 4, 1, 255, 255}, {false, 0, 0.5f, 255, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.red * 1000 + c.alpha);
        PartEmitter* e = MakeEmitter("Normal", "Normal", c.tinted ? "  m_isTinted 1\n" : "");
        ASSERT_NE(e, nullptr);
        e->worldPosition = {0, 0, c.height};
        e->tile = &tile;
        e->owner->colorShift[3] = c.objectAlpha;
        AddParticle(e, {0, 0, 0});
        e->DrawParticles();
        EXPECT_EQ(Channel(Vertices()[0].colour, 0), c.red);
        EXPECT_EQ(Channel(Vertices()[0].colour, 24), c.alpha);
        scenetest::FreeAllObjectsAndModels();
    }
    scene_->lightManager->selectedLights.SetCount(0);
    delete light;
    if (headLight != 0) VeyDefaultLightOn();
}

TEST_F(ParticleDrawTest, ChunkObjectsFollowTheirParticles) {
    PutModel("pd_chunk", scenetest::ModelText("pd_chunk", ""));
    PartEmitter* e = MakeEmitter("Normal", "Normal", "  chunkName pd_chunk\n");
    ASSERT_NE(e, nullptr);
    e->particleRot = 1.0f;
    auto* flying = new ChunkyParticle(e, 0.0f);
    auto* stuck = new ChunkyParticle(e, 0.0f);
    ASSERT_NE(flying->chunk, nullptr);
    ASSERT_NE(stuck->chunk, nullptr);
    for (ChunkyParticle* particle : {flying, stuck}) {
        particle->emitDirection = {0, 0, 2};
        particle->rotation = 1.0f;
        e->liveParticles.Add(particle);
    }
    flying->position = {1, 2, 3};
    stuck->position = {4, 5, 6};
    stuck->stuck = 1;
    const Quaternion before = stuck->chunk->GetOrientation();
    e->DrawParticles();
    EXPECT_EQ(flying->chunk->GetPosition(), Vector(1, 2, 3));
    EXPECT_EQ(stuck->chunk->GetPosition(), Vector(4, 5, 6));
    // Spun about the normalised emit direction by the particle's angle; a stuck one keeps its turn.
    const Quaternion spun = flying->chunk->GetOrientation();
    EXPECT_NEAR(spun.w, std::cos(0.5f), 1e-5f);
    EXPECT_NEAR(spun.z, std::sin(0.5f), 1e-5f);
    EXPECT_EQ(stuck->chunk->GetOrientation(), before);
}

TEST_F(ParticleDrawTest, TheSharedBufferGrowsToTwiceTheNeedAndRefusesSizesPastTheLayer) {
    ASSERT_TRUE(ReserveParticleQuads(10));
    EXPECT_EQ(ParticleBufferCapacity(), 1000);
    EXPECT_EQ(veyBufferGetSize(ParticleBufferHandle()), 24000);
    ASSERT_TRUE(ReserveParticleQuads(300));
    EXPECT_EQ(ParticleBufferCapacity(), 2400);
    EXPECT_EQ(veyBufferGetSize(ParticleBufferHandle()), 57600);
    ASSERT_TRUE(ReserveParticleQuads(200));
    EXPECT_EQ(ParticleBufferCapacity(), 2400);
    for (size_t quads : {size_t{12000000}, SIZE_MAX / 4, SIZE_MAX}) {
        EXPECT_FALSE(ReserveParticleQuads(quads));
        EXPECT_EQ(ParticleBufferCapacity(), 2400);
    }
    // The largest emitter fits.
    EXPECT_TRUE(ReserveParticleQuads(static_cast<size_t>(kMaxLiveParticles)));
}

// One quad over the whole view, drawn through identity matrices.
class ParticlePixelTest : public ParticleDrawTest {
protected:
    PartEmitter* Covering(const std::string& blend, const Vector& colour, float alpha) {
        PartEmitter* e = MakeEmitter("Billboard_to_World_Z", blend);
        e->colorStart = e->colorEnd = colour;
        e->alphaStart = e->alphaEnd = alpha;
        e->sizeStart = e->sizeEnd = 4.0f;
        AddParticle(e, {0, 0, 0});
        return e;
    }
    void Clear(float red, float green, float blue) {
        glClearColor(red, green, blue, 1.0f);
        veyClear(1 | 2);
    }
};

TEST_F(ParticlePixelTest, AdditiveNormalAndPunchThroughBlends) {
    BeginParticlePass();
    Clear(0.0f, 0.5f, 0.0f);
    veyEnable(kFog);
    Covering("Additive", {1, 0, 0}, 1.0f)->DrawParticles();
    uint32_t pixel = PixelAt(32, 32);
    EXPECT_NEAR(Channel(pixel, 0), 255, 2);
    EXPECT_NEAR(Channel(pixel, 8), 128, 2);
    EXPECT_FALSE(GLRender::GetState().fogEnabled);  // off while additive particles draw
    EXPECT_TRUE(veyIsEnabled(kBlend));

    Clear(0.0f, 0.5f, 0.0f);
    veyEnable(kFog);
    Covering("Normal", {1, 0, 0}, 0.5f)->DrawParticles();
    pixel = PixelAt(32, 32);
    EXPECT_NEAR(Channel(pixel, 0), 128, 2);
    EXPECT_NEAR(Channel(pixel, 8), 64, 2);
    EXPECT_TRUE(GLRender::GetState().fogEnabled);  // a normal draw leaves fog alone
    EXPECT_TRUE(veyIsEnabled(kBlend));

    // Punch-through draws unblended and leaves blending off.
    Clear(0.0f, 0.5f, 0.0f);
    Covering("Punch-Through", {0, 0, 1}, 0.6f)->DrawParticles();
    pixel = PixelAt(32, 32);
    EXPECT_EQ(Channel(pixel, 8), 0);
    EXPECT_EQ(Channel(pixel, 16), 255);
    EXPECT_FALSE(veyIsEnabled(kBlend));
    EndParticlePass();
    veyDisable(kFog);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
