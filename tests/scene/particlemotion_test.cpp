// Particle motion: free flight with gravity, inherited velocity and the three
// inheritance modes; bouncing and sticking on a walk mesh; homing on a target
// and Bezier paths to it; p2p emitters without a target.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "emittertestsupport.h"
#include "support/groundscene.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/scene.h"

namespace {

using scenetest::EmitterTest;
using scenetest::ExpectNearVector;

// Fixture for calling the emitter's motion steps directly. Particles are placed by hand with a
// known position, velocity and age, so a single call gives a result that can be worked out on
// paper. Tests that go through Advance also cover emission and following the object.
class ParticleMotionTest : public EmitterTest {
protected:
    // A particle of the emitter placed by hand, already live.
    Particle* Place(PartEmitter* emitter, const Vector& position, const Vector& velocity, float age = 0.0f) {
        // The emitter's live list takes the raw pointer. A test that removes a particle from that
        // list has to delete it itself.
        auto* particle = new Particle(emitter, 0.0f);
        particle->position = position;
        // With both positions equal, the particle starts with no displacement left over from an
        // earlier frame.
        particle->previousPosition = position;
        particle->velocity = velocity;
        particle->age = age;
        emitter->liveParticles.Add(particle);
        return particle;
    }
    // A second object for the emitter to aim at.
    Gob* MakeTarget(const Vector& position) {
        Gob* target = MakeObject("em_aim", "");
        if (target != nullptr) target->SetPosition(position);
        return target;
    }
    void Aim(PartEmitter* emitter, Gob* target) {
        // Both fields must name the same object. Tests that need a target call this before the
        // first motion step, since a p2p emitter without one flies freely.
        emitter->emitterTarget = target;
        emitter->targetWatch = target;
    }
    // A ground of walk-mesh tiles at height 0 over 0..20, the current scene.
    void MakeGround() {
        // The tile model has to be registered before the ground scene is built, because the scene
        // asks for it by name.
        PutModel("em_groundtile", krtest::GroundTileModelText("em_groundtile"));
        ground_ = std::make_unique<krtest::GroundScene>("em_groundtile", 2, 2);
        // The global only borrows the scene; ground_ keeps ownership. Bounce tests need this set
        // before they move particles.
        CurrentScene = ground_->Get();
    }
    void TearDown() override {
        // The global is cleared before the scene it may point to is destroyed, and leftover
        // objects go before the base class tears down.
        CurrentScene = nullptr;
        ground_.reset();
        FreeEmitterObjects();
        EmitterTest::TearDown();
    }
    void FreeEmitterObjects() {
        // The list is held by reference and its count is read again on each turn. The loop ends
        // because deleting an object also takes it out of the registry.
        List<Gob*>& objects = GobRegistry::Objects();
        while (objects.count > 0) delete objects[objects.count - 1];
    }
    std::unique_ptr<krtest::GroundScene> ground_;
};

TEST_F(ParticleMotionTest, FreeFlightFallsWithGravityAndSkipsStuckParticles) {
    PartEmitter* emitter = MakeEmitter("em_fall", "  update Fountain\n  mass 1\n");
    ASSERT_NE(emitter, nullptr);
    Particle* flying = Place(emitter, {0, 0, 5}, {1, 0, 0});
    Particle* stuck = Place(emitter, {0, 0, 1}, {1, 0, 0});
    stuck->stuck = 1;
    // Position advances with the old velocity before gravity acts: z stays 5 while the velocity
    // gains -9.81 x 0.1 = -0.981. The stuck particle keeps its velocity too, not just its place.
    emitter->MoveParticles(0.1f);
    ExpectNearVector(flying->position, {0.1f, 0.0f, 5.0f});
    ExpectNearVector(flying->velocity, {1.0f, 0.0f, -0.981f});
    ExpectNearVector(stuck->position, {0.0f, 0.0f, 1.0f});
    ExpectNearVector(stuck->velocity, {1.0f, 0.0f, 0.0f});
}

TEST_F(ParticleMotionTest, WindDriftsOnlyParticlesAffectedByIt) {
    Scene* scene = Scene::Create("em_windscene");
    CurrentScene = scene;
    const Vector blowing{3.0f, 0.0f, 0.0f};
    scene->SetGlobalWind(&blowing, 0.0f, 0.0f);
    PartEmitter* drifting = MakeEmitter("em_drift", "  update Fountain\n  affectedByWind 1\n");
    PartEmitter* still = MakeEmitter("em_still", "  update Fountain\n");
    ASSERT_NE(drifting, nullptr);
    ASSERT_NE(still, nullptr);
    Particle* leaf = Place(drifting, {1, 2, 0}, {0, 0, 0});
    Particle* stone = Place(still, {1, 2, 0}, {0, 0, 0});
    Vector expected;
    const Vector start{1, 2, 0};
    // The expected drift is sampled at the leaf's own start and with the same time step, so the
    // test holds whatever the wind formula gives. The check for a length above zero keeps a
    // windless result from passing unnoticed.
    Scene::SampleWind(&expected, scene, &start, 0.1f);
    EXPECT_GT(expected.Magnitude(), 0.0f);
    drifting->MoveParticles(0.1f);
    still->MoveParticles(0.1f);
    ExpectNearVector(leaf->position, start + expected);
    ExpectNearVector(stone->position, start);
    // This scene belongs to the test and not to ground_, so it is deleted here, after the global
    // has let go of it.
    CurrentScene = nullptr;
    delete scene;
}

TEST_F(ParticleMotionTest, NewParticlesInheritTheEmittersVelocity) {
    PartEmitter* emitter = MakeEmitter("em_inheritvel", "  update Fountain\n  inheritvel 1\n  birthrate 10\n"
                                                        "  lifeExp -1\n");
    ASSERT_NE(emitter, nullptr);
    // Ten births a second over 0.1 s give one particle per step, and a lifeExp of -1 keeps the
    // first alive, so the second is at index 1.
    emitter->Advance(0.1f);
    // One unit in a 0.1 s step makes an emitter speed of 10, which the particle born in that step
    // inherits.
    object->SetPosition({1.0f, 0.0f, 0.0f});
    emitter->Advance(0.1f);
    ASSERT_EQ(emitter->liveParticles.count, 2);
    Particle* fresh = emitter->liveParticles[1];
    EXPECT_NEAR(fresh->inheritedSpeed, 10.0f, 1e-3f);
    ExpectNearVector(fresh->inheritedDirection, {1.0f, 0.0f, 0.0f});
    // The next step carries it along and decays the speed.
    emitter->Advance(0.1f);
    // The move uses the speed before its decay: 1 + 10 x 0.1 = 2. The speed then drops from 10 to
    // 9.
    EXPECT_NEAR(fresh->position.x, 2.0f, 1e-3f);
    EXPECT_NEAR(fresh->inheritedSpeed, 9.0f, 1e-3f);
}

TEST_F(ParticleMotionTest, InheritanceModesFollowTheMovedObject) {
    struct Case {
        const char* flag;
        Vector expected;
    };
    // Half-angle cosine and sine of a quarter turn. Under "inherit" the offset (1, 0, 0) turns to
    // (0, 1, 0) and the shift makes it (2, 1, 0). The local and part modes add only the shift,
    // giving (3, 0, 0), and "random" leaves the particle behind.
    const float h = std::sqrt(0.5f);
    // The object moves by (2, 0, 0) and turns a quarter about Z; the particle
    // started one unit along X from the emitter at the origin.
    const Case cases[] = {
        {"inherit_local", {3.0f, 0.0f, 0.0f}},
        {"inherit_part", {3.0f, 0.0f, 0.0f}},
        {"inherit", {2.0f, 1.0f, 0.0f}},
        {"random", {1.0f, 0.0f, 0.0f}},
    };
    int n = 0;
    for (const Case& c : cases) {
        PartEmitter* emitter =
            MakeEmitter("em_follow" + std::to_string(n++),
                        std::string("  update Fountain\n  lifeExp -1\n  ") + c.flag + " 1\n");
        ASSERT_NE(emitter, nullptr);
        // This step runs while the object is still at its starting pose, so the next one sees the
        // whole move and turn.
        emitter->Advance(0.1f);
        Particle* particle = Place(emitter, {1, 0, 0}, {0, 0, 0});
        object->SetPosition({2.0f, 0.0f, 0.0f});
        object->SetOrientation({h, 0.0f, 0.0f, h});
        emitter->Advance(0.1f);
        ExpectNearVector(particle->position, c.expected);
        FreeEmitterObjects();
    }
}

TEST_F(ParticleMotionTest, BouncesReflectAndSlowParticlesStickWithTheSurfaceNormal) {
    MakeGround();
    PartEmitter* dead = MakeEmitter("em_thud", "  update Fountain\n  bounce 1\n  bounce_co 0\n");
    ASSERT_NE(dead, nullptr);
    // At -10 for 0.1 s the stone would end at -0.5, so its path crosses the ground. With no bounce
    // left it rests 0.02 above the surface, and its emit direction is replaced by the surface
    // normal.
    Particle* stone = Place(dead, {5, 5, 0.5f}, {0, 0, -10});
    dead->MoveParticles(0.1f);
    EXPECT_EQ(stone->stuck, 1);
    ExpectNearVector(stone->position, {5.0f, 5.0f, 0.02f}, 1e-3f);
    ExpectNearVector(stone->emitDirection, {0.0f, 0.0f, 1.0f});
    ExpectNearVector(stone->velocity, {0.0f, 0.0f, 0.0f});
    // Stuck particles stay where they are.
    dead->MoveParticles(0.1f);
    ExpectNearVector(stone->position, {5.0f, 5.0f, 0.02f}, 1e-3f);

    PartEmitter* lively = MakeEmitter("em_ball", "  update Fountain\n  bounce 1\n  bounce_co 0.5\n");
    ASSERT_NE(lively, nullptr);
    // The step would reach 0.2 - 0.33 = -0.13, so the ball stops at the contact height for this
    // frame. Its velocity becomes (2, 0, 10) x 0.75 = (1.5, 0, 7.5), and halving the vertical part
    // gives 3.75.
    Particle* ball = Place(lively, {5, 5, 0.2f}, {2, 0, -10});
    lively->MoveParticles(0.033f);
    EXPECT_EQ(ball->stuck, 0);
    EXPECT_NEAR(ball->position.z, 0.0f, 1e-3f);
    // Reflected and scaled by 0.75, the vertical part by a further 0.5.
    ExpectNearVector(ball->velocity, {1.5f, 0.0f, 3.75f}, 1e-3f);

    // Without the bounce flag the ground is no obstacle.
    PartEmitter* ghost = MakeEmitter("em_ghost", "  update Fountain\n  bounce_co 0.5\n");
    ASSERT_NE(ghost, nullptr);
    Particle* through = Place(ghost, {5, 5, 0.5f}, {0, 0, -10});
    ghost->MoveParticles(0.1f);
    EXPECT_NEAR(through->position.z, -0.5f, 1e-4f);
}

TEST_F(ParticleMotionTest, TargetMotionEndsAtTheThresholdForTheRestOfTheFrame) {
    PartEmitter* emitter = MakeEmitter("em_home", "  update Fountain\n  p2p 1\n  threshold 0.5\n  lifeExp 3\n"
                                                  "  drag 1\n  grav 0\n");
    ASSERT_NE(emitter, nullptr);
    Gob* target = MakeTarget({10, 0, 0});
    ASSERT_NE(target, nullptr);
    Aim(emitter, target);
    // List order matters here. The first particle moves, the second is 0.2 from the target and so
    // inside the threshold of 0.5, and its arrival ends the loop before the third is reached.
    Particle* far = Place(emitter, {0, 0, 0}, {1, 0, 0});
    Particle* close = Place(emitter, {9.8f, 0, 0}, {1, 0, 0});
    Particle* later = Place(emitter, {5, 0, 0}, {1, 0, 0});
    emitter->MoveParticlesToTarget(0.1f);
    ExpectNearVector(far->position, {0.1f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(close->age, 3.0f);  // arrived
    ExpectNearVector(close->position, {9.8f, 0.0f, 0.0f});
    ExpectNearVector(later->position, {5.0f, 0.0f, 0.0f});  // not moved this frame

    // A step that would pass the target retires the particle next time.
    Particle* fast = Place(emitter, {8, 0, 0}, {40, 0, 0});
    // The arrived particle stands earlier in the list than the fast one and would end the loop
    // again, so it is taken out first. The fast one would cover 4 units with only 2 left to go.
    emitter->liveParticles.Remove(close);
    delete close;
    emitter->MoveParticlesToTarget(0.1f);
    EXPECT_FLOAT_EQ(fast->age, 3.0f);
    ExpectNearVector(fast->emitDirection, {1.0f, 0.0f, 0.0f});
}

TEST_F(ParticleMotionTest, TargetMotionPullsTowardsTheTarget) {
    PartEmitter* emitter = MakeEmitter("em_pull", "  update Fountain\n  p2p 1\n  lifeExp 3\n  drag 0.5\n"
                                                  "  grav 2\n");
    ASSERT_NE(emitter, nullptr);
    Gob* target = MakeTarget({0, 10, 0});
    Aim(emitter, target);
    Particle* particle = Place(emitter, {0, 0, 0}, {1, 0, 0});
    // The old x velocity carries the particle a full unit before drag shows, while the pull
    // already counts in this step and moves it 2 along Y.
    emitter->MoveParticlesToTarget(1.0f);
    // Velocity halved by the drag, then the pull of 2 along +Y.
    ExpectNearVector(particle->position, {1.0f, 2.0f, 0.0f});
    ExpectNearVector(particle->velocity, {0.5f, 2.0f, 0.0f});
}

TEST_F(ParticleMotionTest, BezierPathsRunFromTheEmitterToTheTarget) {
    PartEmitter* emitter = MakeEmitter("em_arc", "  update Fountain\n  p2p 1\n  p2p_sel 1\n  lifeExp 2\n"
                                                 "  combinetime 0\n  p2p_bezier2 4\n");
    ASSERT_NE(emitter, nullptr);
    Gob* target = MakeTarget({8, 0, 0});
    Aim(emitter, target);
    emitter->Advance(0.1f);
    // All three start off the curve at (3, 3, 3), so only the curve can explain where they end up.
    // Age over lifeExp gives the parameter: 0, 0.5, and 1.25 held at the end of the path.
    Particle* start = Place(emitter, {3, 3, 3}, {0, 0, 0}, 0.0f);
    Particle* middle = Place(emitter, {3, 3, 3}, {0, 0, 0}, 1.0f);
    Particle* end = Place(emitter, {3, 3, 3}, {0, 0, 0}, 2.5f);
    emitter->MoveParticlesBezier(0.1f);
    // combinetime 0 puts each particle on the curve: P0 (0,0,0), P1 (0,0,4), P2 = P3 = (8,0,0).
    ExpectNearVector(start->position, {0.0f, 0.0f, 0.0f});
    // At 0.5 the weights are 0.125, 0.375, 0.375 and 0.125. The last two points give x = 0.5 x 8 =
    // 4, and the second alone gives z = 0.375 x 4 = 1.5.
    ExpectNearVector(middle->position, {4.0f, 0.0f, 4.0f * 0.375f});
    ExpectNearVector(end->position, {8.0f, 0.0f, 0.0f});
}

TEST_F(ParticleMotionTest, P2PWithoutATargetFliesFreely) {
    int n = 0;
    // Both p2p variants, with and without p2p_sel 1, must fall back to plain flight.
    for (const char* lines : {"  update Fountain\n  p2p 1\n", "  update Fountain\n  p2p 1\n  p2p_sel 1\n"}) {
        PartEmitter* emitter = MakeEmitter("em_lost" + std::to_string(n++), lines);
        ASSERT_NE(emitter, nullptr);
        ASSERT_EQ(EmitterTargetObject(emitter), nullptr);
        Particle* particle = Place(emitter, {0, 0, 0}, {0, 2, 0});
        // RunMotion picks the kind of motion itself, unlike the direct calls in the other tests.
        // Free flight gives 2 x 0.5 = 1 along Y.
        emitter->RunMotion(0.5f);
        ExpectNearVector(particle->position, {0.0f, 1.0f, 0.0f});
        FreeEmitterObjects();
    }
}

}  // namespace
