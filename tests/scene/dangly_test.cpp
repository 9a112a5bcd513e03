// Dangly meshes: pinned and excluded vertices, the spring step at clamped frame
// times, teleports, no current scene, and the fall back of runaway vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "scenetestsupport.h"
#include "support/rendertestsupport.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/vertexprimitive.h"
#include "veyra/scene/wind.h"

namespace {

// Vertex 0 is excluded, 1 pinned, 2 and 3 free with constraint 100.
const char* kCurtain =
    "node danglymesh curtain\n  parent d_frame\n  verts 4\n    0 0 0\n    1 0 0\n    1 1 0\n    0 1 0\n"
    "  faces 2\n    0 1 2 1 0 0 0 0\n    0 2 3 1 0 0 0 0\n  constraints 4\n    0\n    255\n    100\n    100\n"
    "  displacement 0.5\n  tightness 1\n  period 1\nendnode\n";

// Must equal the constraint that kCurtain gives vertices 2 and 3, because the expected spring step
// is worked out from it.
constexpr float kFree = 100.0f;
constexpr float kOffset = 0.2f;

// Builds the curtain object and a windless scene; a test makes that scene current itself when it
// wants the simulation to run. The tests displace the vertices, step the part and read the result
// back through the primitive's position buffer, while velocities are set and read directly in
// primitive->state.
class DanglyMeshes : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        rendertest::RenderFixture::SetUp();
        object = scenetest::MakeObjectFromFile("d_frame", kCurtain);
        ASSERT_NE(object, nullptr);
        part = static_cast<PartDanglyMesh*>(object->FindPart("curtain"));
        ASSERT_NE(part, nullptr);
        // The static_cast above checks nothing at run time, so the part's own type query has to
        // confirm that it is a dangly mesh.
        ASSERT_NE(part->AsDanglyMesh(), nullptr);
        ASSERT_NE(part->vertexPrimitive, nullptr);
        primitive = part->vertexPrimitive->AsDangly();
        ASSERT_NE(primitive, nullptr);
        scene = Scene::Create("danglyscene");
        // Without wind, the expected values need to allow for the spring alone.
        if (scene->windManager != nullptr) scene->windManager->SetGlobalWind(0.0f, 0.0f, 0.0f);
    }
    void TearDown() override {
        // CurrentScene may still point at this scene, so it is cleared before the scene is
        // deleted.
        CurrentScene = nullptr;
        delete scene;
        scenetest::FreeAllObjectsAndModels();
        rendertest::RenderFixture::TearDown();
    }
    // Every vertex off its rest position by kOffset in x, at rest velocity.
    void Displace() {
        auto* positions = static_cast<float*>(veyBufferLock(primitive->positionBuffer, 0, 0, 1));
        ASSERT_NE(positions, nullptr);
        const float rest[4] = {0.0f, 1.0f, 1.0f, 0.0f};
        for (int v = 0; v < 4; ++v) {
            // Positions are packed three floats to a vertex, so v * 3 is the x component; y and z
            // keep their values.
            positions[v * 3] = rest[v] + kOffset;
            primitive->state[v] = Vector{};
        }
        veyBufferUnlock(primitive->positionBuffer);
    }
    // The x offsets of the simulated vertices from their rest positions.
    void Offsets(float* out) {
        auto* positions = static_cast<float*>(veyBufferLock(primitive->positionBuffer, 0, 0, 0));
        const float rest[4] = {0.0f, 1.0f, 1.0f, 0.0f};
        for (int v = 0; v < 4; ++v) out[v] = positions[v * 3] - rest[v];
        veyBufferUnlock(primitive->positionBuffer);
    }

    Gob* object = nullptr;
    PartDanglyMesh* part = nullptr;
    VertexPrimitiveDangly* primitive = nullptr;
    Scene* scene = nullptr;
};

TEST_F(DanglyMeshes, OneStepPullsFreeVerticesPinsAndExcludesAtClampedTimes) {
    CurrentScene = scene;
    const struct {
        float dt, h;
    } cases[] = {{1.0f, 0.035f}, {0.02f, 0.02f}, {0.001f, 0.0125f}};
    // Displacing before each step keeps the cases independent. For dt = 1 the step is cut to
    // 0.035, so vertex 2 ends at 0.2 - 10 * 0.001225 = 0.18775 with velocity -0.35; for dt = 0.001
    // it is raised to 0.0125, which gives 0.1984375.
    for (const auto& c : cases) {
        Displace();
        part->Simulate(c.dt);
        float offsets[4];
        Offsets(offsets);
        // v = -offset * c * 0.5 * tightness * h; x = offset + v * h.
        const float expected = kOffset - kOffset * kFree * 0.5f * c.h * c.h;
        EXPECT_NEAR(offsets[0], kOffset, 1e-6f) << c.dt;  // excluded
        EXPECT_NEAR(offsets[1], 0.0f, 1e-6f) << c.dt;     // pinned
        EXPECT_NEAR(offsets[2], expected, 1e-5f) << c.dt;
        EXPECT_NEAR(primitive->state[2].x, -kOffset * kFree * 0.5f * c.h, 1e-4f) << c.dt;
    }
}

TEST_F(DanglyMeshes, NothingMovesWithoutACurrentSceneAndTeleportsReset) {
    Displace();
    part->Simulate(0.02f);
    float offsets[4];
    Offsets(offsets);
    // With no current scene the step returns the vertices as they were, still 0.2 off.
    EXPECT_NEAR(offsets[2], kOffset, 1e-6f);
    EXPECT_EQ(part->lastWorldOrientation.w, Quaternion{}.w);
    CurrentScene = scene;
    // This step runs with the object at the origin, so the next one sees a jump of 3 units.
    part->Simulate(0.02f);
    object->SetPosition({3.0f, 0.0f, 0.0f});
    Displace();
    // Displace has just zeroed the velocities; a nonzero one shows whether the teleport clears
    // them.
    primitive->state[2] = Vector{1.0f, 0.0f, 0.0f};
    part->Simulate(0.02f);
    Offsets(offsets);
    // A teleport puts even the excluded vertex 0 back at rest, unlike an ordinary step, which
    // leaves it where it is.
    for (float offset : offsets) EXPECT_NEAR(offset, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(primitive->state[2].x, 1.0f);  // velocities stay
}

TEST_F(DanglyMeshes, RunawayAndNotANumberFallBackToRestWithoutVelocity) {
    CurrentScene = scene;
    Displace();
    // Two different failures: NaN makes every ordered comparison false, so a plain "too far" test
    // would miss it, while 1e15 is finite but moves the vertex about 2e13 in one step.
    primitive->state[2] = Vector{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
    primitive->state[3] = Vector{1e15f, 0.0f, 0.0f};
    part->Simulate(0.02f);
    float offsets[4];
    Offsets(offsets);
    EXPECT_NEAR(offsets[2], 0.0f, 1e-6f);
    EXPECT_NEAR(offsets[3], 0.0f, 1e-6f);
    for (int v = 2; v < 4; ++v) {
        // Exact equality also rejects a leftover NaN, which compares unequal to everything.
        EXPECT_EQ(primitive->state[v].x, 0.0f) << v;
        EXPECT_EQ(primitive->state[v].y, 0.0f) << v;
    }
    // The next step starts from rest and stays there.
    part->Simulate(0.02f);
    Offsets(offsets);
    EXPECT_NEAR(offsets[2], 0.0f, 1e-6f);
}

}  // namespace
