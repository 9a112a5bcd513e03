// Particle spawning: the guarded random modulo, time and trail spawning,
// explosions, single emitters, the pool, the spawn rectangle, spread and
// deadspace, and the bounds that data cannot pass.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "emittertestsupport.h"
#include "plat/sys/random.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/wind.h"

namespace {

using scenetest::EmitterTest;
using scenetest::ExpectNearVector;

// Seeds the generator and returns the first n values it will give from that seed. The vector is a
// forecast: a test reseeds with the same number, runs the code, and compares what was drawn. The
// generator is left n draws further on, so a caller has to reseed before using the forecast.
std::vector<int> Draws(uint32_t seed, int n) {
    plat::sys::CrtSrand(seed);
    std::vector<int> draws(n);
    for (int& d : draws) d = plat::sys::CrtRand();
    return draws;
}

TEST(RandomModulo, AlwaysDrawsAndGivesZeroForEmptyRanges) {
    const std::vector<int> draws = Draws(42, 4);
    // Draws has already consumed four values, so the seed is set again to line the calls up with
    // draws[0] to draws[3]. If an empty range skipped its draw, the last call would use draws[1]
    // and the comparison would normally fail.
    plat::sys::CrtSrand(42);
    EXPECT_EQ(RandomModulo(7), draws[0] % 7);
    EXPECT_EQ(RandomModulo(0), 0);
    EXPECT_EQ(RandomModulo(-3), 0);
    EXPECT_EQ(RandomModulo(1000), draws[3] % 1000);  // the two empty ranges drew theirs
}

TEST_F(EmitterTest, TimeSpawningDropsTheClocksFraction) {
    PartEmitter* emitter = MakeEmitter("em_time", "  update Fountain\n  birthrate 3\n  lifeExp -1\n");
    ASSERT_NE(emitter, nullptr);
    // At rate 3 the first step makes 0.6 of a particle, which is not enough for one. The second
    // brings the sum to 1.2.
    emitter->Advance(0.2f);
    EXPECT_EQ(emitter->liveParticles.count, 0);
    emitter->Advance(0.2f);
    EXPECT_EQ(emitter->liveParticles.count, 1);  // 3 x 0.4 = 1.2
    // The clock goes back to zero instead of keeping the 0.2 of a particle left over from 1.2.
    EXPECT_FLOAT_EQ(emitter->spawnClock, 0.0f);

    PartEmitter* slow = MakeEmitter("em_slow", "  update Fountain\n  birthrate 0.5\n  lifeExp -1\n");
    ASSERT_NE(slow, nullptr);
    // Rate times time comes to 2.5 over these five seconds, and a plain running sum would reach 1
    // at the fourth step. Still nothing may spawn at this rate.
    for (int i = 0; i < 10; ++i) slow->Advance(0.5f);
    EXPECT_EQ(slow->liveParticles.count, 0);
}

// With spawntype 1 the birthrate counts particles per unit of distance, so rate 2 means a spacing
// of 0.5. The first step has no movement behind it and spawns nothing, however much time passes.
TEST_F(EmitterTest, TrailSpawningPlacesParticlesAlongThePathAndCarriesTheRest) {
    PartEmitter* emitter = MakeEmitter("em_trail", "  update Fountain\n  spawntype 1\n  birthrate 2\n  lifeExp -1\n");
    ASSERT_NE(emitter, nullptr);
    emitter->Advance(0.1f);
    EXPECT_EQ(emitter->liveParticles.count, 0);
    object->SetPosition({0.5f, 0.0f, 0.0f});
    emitter->Advance(0.1f);
    ASSERT_EQ(emitter->liveParticles.count, 1);
    ExpectNearVector(emitter->liveParticles[0]->position, {0.0f, 0.0f, 0.0f});  // the path's start
    ExpectNearVector(emitter->trailRemainder, {0.0f, 0.0f, 0.0f});
    object->SetPosition({1.8f, 0.0f, 0.0f});
    emitter->Advance(0.1f);
    // The move from 0.5 to 1.8 covers 1.3, which holds two whole spacings. They use up 1.0 and put
    // particles at 1.0 and 1.5. The last 0.3 stays in trailRemainder for the next step.
    ASSERT_EQ(emitter->liveParticles.count, 3);
    ExpectNearVector(emitter->liveParticles[1]->position, {1.0f, 0.0f, 0.0f});
    ExpectNearVector(emitter->liveParticles[2]->position, {1.5f, 0.0f, 0.0f});
    ExpectNearVector(emitter->trailRemainder, {0.3f, 0.0f, 0.0f});
}

TEST_F(EmitterTest, ExplosionSpawnsOncePerDetonationWithItsWindBlast) {
    PartEmitter* emitter =
        MakeEmitter("em_boom", "  update Explosion\n  birthrate 4\n  lifeExp -1\n  blastRadius 3\n  blastLength 0.5\n");
    ASSERT_NE(emitter, nullptr);
    Scene* scene = Scene::Create("em_boomscene");
    // The blast is looked up in this scene's wind manager below, so the scene has to be current
    // before the detonation is processed.
    CurrentScene = scene;
    object->SetPosition({1.0f, 2.0f, 3.0f});
    emitter->Advance(0.1f);
    EXPECT_EQ(emitter->liveParticles.count, 0);

    // The event only raises the detonate byte. The particles and the wind source come from the
    // next Advance, which also puts the byte back to 0.
    object->FireEvent("Detonate", nullptr);
    EXPECT_EQ(emitter->DetonateByte(), 1);
    emitter->Advance(0.1f);
    EXPECT_EQ(emitter->liveParticles.count, 4);
    EXPECT_EQ(emitter->DetonateByte(), 0);
    ASSERT_EQ(scene->windManager->pointSources.count, 1);
    const PointSourceWind& blast = scene->windManager->pointSources[0];
    ExpectNearVector(blast.position, {1.0f, 2.0f, 3.0f});
    EXPECT_FLOAT_EQ(blast.radius, 3.0f);

    // The very next step ignores a detonation; the one after that spawns again.
    object->FireEvent("Detonate", nullptr);
    emitter->Advance(0.1f);
    EXPECT_EQ(emitter->liveParticles.count, 4);
    emitter->Advance(0.1f);
    object->FireEvent("Detonate", nullptr);
    emitter->Advance(0.1f);
    // Two more events and three more steps have added a single burst: 4 + 4 = 8.
    EXPECT_EQ(emitter->liveParticles.count, 8);

    // A controller value of 1.0 leaves the first byte 0: no detonation.
    emitter->detonate = 1.0f;
    // As a float 1.0 is stored as 00 00 80 3F on a little-endian machine, so its first byte reads
    // 0 although the value itself is not zero.
    emitter->Advance(0.1f);
    EXPECT_EQ(emitter->liveParticles.count, 8);
    // The global is cleared before the scene is deleted so that it does not point at freed memory.
    CurrentScene = nullptr;
    delete scene;
}

TEST_F(EmitterTest, SingleEmitterKeepsLoopsAndDropsItsOneParticle) {
    PartEmitter* emitter = MakeEmitter("em_single", "  update Single\n  birthrate 1\n  lifeExp 1\n  loop 1\n"
                                                    "  velocity 1\n");
    ASSERT_NE(emitter, nullptr);
    emitter->Advance(0.1f);
    ASSERT_EQ(emitter->liveParticles.count, 1);
    // This pointer is read again after the loop, so the test also relies on the particle being
    // restarted in place and not replaced by a new one.
    Particle* particle = emitter->liveParticles[0];
    ExpectNearVector(particle->position, {0.0f, 0.0f, 0.0f});  // not moved in its first step
    emitter->Advance(0.5f);
    EXPECT_FLOAT_EQ(particle->age, 0.5f);
    EXPECT_NEAR(particle->position.z, 0.5f, 1e-5f);
    emitter->Advance(0.5f);
    emitter->Advance(0.1f);  // age 1.1 is past the life: looped
    EXPECT_FLOAT_EQ(particle->age, 0.0f);
    EXPECT_EQ(emitter->liveParticles.count, 1);

    // A birthrate below 1 takes the single particle away, even though its life has not run out.
    emitter->birthrate = 0.9f;
    emitter->Advance(0.1f);
    EXPECT_EQ(emitter->liveParticles.count, 0);
    EXPECT_EQ(emitter->sparePool.count, 0);  // deleted, never pooled
}

TEST_F(EmitterTest, RetiredParticlesWaitInThePoolAndAreReused) {
    PartEmitter* emitter = MakeEmitter("em_pool", "  update Fountain\n  birthrate 10\n  lifeExp 0.25\n");
    ASSERT_NE(emitter, nullptr);
    // Rate 10 with steps of 0.1 gives one particle per step. The first one is 0.1, 0.2 and 0.3 old
    // after the second, third and fourth step, so the fifth finds it past its life of 0.25.
    emitter->Advance(0.1f);
    ASSERT_EQ(emitter->liveParticles.count, 1);
    Particle* first = emitter->liveParticles[0];
    emitter->Advance(0.1f);
    emitter->Advance(0.1f);
    emitter->Advance(0.1f);
    emitter->Advance(0.1f);  // the first is 0.3 old: retired before this step spawns
    // New particles go to the end of the live list. Finding the old pointer in the last place
    // shows that it left the list and came back through the pool, which is empty again afterwards.
    EXPECT_EQ(emitter->liveParticles.IndexOf(first), emitter->liveParticles.count - 1);
    EXPECT_FLOAT_EQ(first->age, 0.0f);  // restarted
    EXPECT_EQ(emitter->sparePool.count, 0);

    // A particle with a negative life never retires.
    PartEmitter* endless = MakeEmitter("em_endless", "  update Fountain\n  birthrate 10\n  lifeExp -1\n");
    ASSERT_NE(endless, nullptr);
    // Twenty steps with one particle each leave twenty alive, so none was retired on the way.
    for (int i = 0; i < 20; ++i) endless->Advance(0.1f);
    EXPECT_EQ(endless->liveParticles.count, 20);
    EXPECT_EQ(endless->sparePool.count, 0);
}

TEST_F(EmitterTest, SpawnRectangleDrawsInThePartsOrderAndTwiceForNewParticles) {
    PartEmitter* emitter =
        MakeEmitter("em_rect", "  update Fountain\n  birthrate 10\n  lifeExp -1\n  xsize 2\n  ysize 0.03\n");
    ASSERT_NE(emitter, nullptr);
    // One particle per step: construction and spawning each draw x's offset,
    // then the two signs (ysize 0.03 gives 3, below the 4 that draws an offset).
    const std::vector<int> draws = Draws(9, 7);
    plat::sys::CrtSrand(9);
    emitter->Advance(0.1f);
    ASSERT_EQ(emitter->liveParticles.count, 1);
    // Each pass takes three draws: the x offset, the x sign and the y sign. Indices 3 and 4
    // therefore belong to the second pass, which decides the final position. If draws[3] were 1234
    // and draws[4] odd, a would be -34 and x would be -0.0034.
    int a = draws[3] % 100;
    if (draws[4] & 1) a = -a;
    ExpectNearVector(emitter->liveParticles[0]->position, {a * 0.0001f, 0.0f, 0.0f}, 1e-6f);
    // The next value has to be the seventh, which proves that exactly six were used. One draw more
    // or less would shift every later random result for the same seed.
    const int next = plat::sys::CrtRand();
    EXPECT_EQ(next, draws[6]);
}

TEST_F(EmitterTest, SpreadTiltsWithinHalfTheConeAndZeroKeepsTheEmitters) {
    struct Case {
        const char* spread;
        float maxTilt;
    };
    // The limit is half the absolute spread: 1 and -1 both allow 0.5, and -0.02 allows 0.01 plus a
    // little slack.
    const Case cases[] = {{"0", 0.0f}, {"1", 0.5f}, {"-1", 0.5f}, {"-0.02", 0.0101f}};
    int n = 0;
    for (const Case& c : cases) {
        PartEmitter* emitter = MakeEmitter("em_spread" + std::to_string(n++),
                                           std::string("  update Fountain\n  birthrate 10\n  lifeExp -1\n  velocity 1\n"
                                                       "  spread ") + c.spread + "\n");
        ASSERT_NE(emitter, nullptr);
        for (int i = 0; i < 30; ++i) emitter->Advance(0.1f);
        ASSERT_EQ(emitter->liveParticles.count, 30);
        for (Particle* p : emitter->liveParticles) {
            // Rounding can leave z slightly above 1, where acos returns NaN, so it is clamped
            // first. Near 1 acos also magnifies rounding: z one float step below 1 already gives
            // about 0.00035, which the 0.001 tolerance below absorbs.
            const float tilt = std::acos(std::fmin(1.0f, p->emitDirection.z));
            EXPECT_LE(tilt, c.maxTilt + 1e-3f) << c.spread;
        }
    }
}

TEST_F(EmitterTest, LargeDeadspaceEndsItsSearch) {
    Gob* camera = MakeObject("em_camera", "");
    ASSERT_NE(camera, nullptr);
    camera->SetPosition({0.0f, -10.0f, 0.0f});
    CurrentCamera = camera;
    PartEmitter* emitter =
        MakeEmitter("em_dead", "  update Fountain\n  birthrate 20\n  lifeExp -1\n  spread 3\n  deadspace 1.5\n");
    ASSERT_NE(emitter, nullptr);
    // Half of spread 3 is 1.5, the same figure as the deadspace, which leaves a search for a
    // permitted direction little room. The loop has to finish and still deliver two particles per
    // step, 20 in all.
    for (int i = 0; i < 10; ++i) emitter->Advance(0.1f);
    EXPECT_EQ(emitter->liveParticles.count, 20);
    for (Particle* p : emitter->liveParticles) {
        const float length = std::sqrt(p->orientation.w * p->orientation.w + p->orientation.x * p->orientation.x +
                                       p->orientation.y * p->orientation.y + p->orientation.z * p->orientation.z);
        // However the search ended, the orientation must be a unit quaternion.
        EXPECT_NEAR(length, 1.0f, 1e-3f);
    }
}

TEST_F(EmitterTest, BadNumbersStayBounded) {
    // An enormous rate with endless lives stops at the live bound.
    PartEmitter* flood = MakeEmitter("em_flood", "  update Fountain\n  birthrate 1e9\n  lifeExp -1\n");
    ASSERT_NE(flood, nullptr);
    // Rate times time asks for 500 million particles in this step alone. The two further steps
    // check that a full list does not grow past the bound.
    flood->Advance(0.5f);
    flood->Advance(0.5f);
    flood->Advance(0.5f);
    EXPECT_EQ(flood->liveParticles.count, kMaxLiveParticles);

    PartEmitter* trail = MakeEmitter("em_floodtrail", "  update Fountain\n  spawntype 1\n  birthrate 1e30\n");
    ASSERT_NE(trail, nullptr);
    trail->Advance(0.1f);
    object->SetPosition({100.0f, 0.0f, 0.0f});
    // A distance of 100 at this rate asks for about 1e32 particles, far beyond what an int can
    // hold, so the count has to be bounded before it is used as one.
    trail->Advance(0.1f);
    EXPECT_LE(trail->liveParticles.count, kMaxLiveParticles);

    // Negative and zero rates spawn nothing; a zero blur length joins the tail.
    PartEmitter* blur = MakeEmitter("em_blur", "  update Fountain\n  render Motion_Blur\n  birthrate 10\n"
                                               "  lifeExp -1\n  velocity 3\n  blurlength 0\n");
    ASSERT_NE(blur, nullptr);
    blur->Advance(0.1f);
    blur->Advance(0.1f);
    ASSERT_EQ(blur->liveParticles.count, 2);
    Particle* moved = blur->liveParticles[0];
    // The tail lies one step's travel behind the particle, 3 x 0.1 = 0.3 against its velocity.
    ExpectNearVector(moved->previousPosition, moved->position - moved->velocity * 0.1f);
    blur->Advance(0.1f);
    ASSERT_GE(blur->liveParticles.count, 1);
    // A blur length of 0 must not turn the tail into infinity or NaN.
    EXPECT_TRUE(std::isfinite(blur->liveParticles[0]->previousPosition.z));

    // NaN compares false with everything, so a test such as rate <= 0 would not stop it. That is
    // why it stands beside the negative and zero rates.
    for (const char* rate : {"-5", "0", "nan"}) {
        PartEmitter* none = MakeEmitter(std::string("em_rate") + (rate[0] == '-' ? "neg" : rate),
                                        std::string("  update Fountain\n  birthrate ") + rate + "\n");
        ASSERT_NE(none, nullptr);
        none->Advance(0.5f);
        EXPECT_EQ(none->liveParticles.count, 0) << rate;
    }
}

TEST_F(EmitterTest, ChunkModelsThatDoNotExistGiveChunklessParticles) {
    PartEmitter* emitter = MakeEmitter("em_nochunk", "  update Fountain\n  birthrate 10\n  chunkName em_missing\n");
    ASSERT_NE(emitter, nullptr);
    emitter->Advance(0.1f);
    ASSERT_EQ(emitter->liveParticles.count, 1);
    // Naming a chunk model is enough to make the particle a chunky one. A model that cannot be
    // found leaves it without a live chunk.
    ASSERT_NE(emitter->liveParticles[0]->AsChunky(), nullptr);
    EXPECT_EQ(emitter->liveParticles[0]->AsChunky()->LiveChunk(), nullptr);

    // The model is registered before the emitter that names it is made, so that its particles can
    // find it.
    PutModel("em_rock", scenetest::ModelText("em_rock", ""));
    PartEmitter* rocks = MakeEmitter("em_rocks", "  update Fountain\n  birthrate 10\n  chunkName em_rock\n"
                                                 "  lifeExp 0.15\n");
    ASSERT_NE(rocks, nullptr);
    rocks->Advance(0.1f);
    ASSERT_EQ(rocks->liveParticles.count, 1);
    Gob* chunk = rocks->liveParticles[0]->AsChunky()->LiveChunk();
    ASSERT_NE(chunk, nullptr);
    EXPECT_STREQ(chunk->GetModelName(), "em_rock");
}

}  // namespace
