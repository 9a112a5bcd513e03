/*
 * Tests a wind model in which two 16 by 16 noise tables scale and turn a global wind, the first
 * blending into the second over a period before they swap, while point sources add an outward
 * push. Tests of the random tables seed the shared generator, take the draws themselves, then seed
 * it again, so the manager has to consume numbers in exactly the same order. Most of the others
 * start from a manager with flat tables and no turning, then set the one table entry, source or
 * angle they are about, so the expected value can be worked out by hand.
 */
#include "veyra/scene/wind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "plat/sys/random.h"

namespace {

constexpr float kPi = 3.14159265f;

void ExpectVectorNear(const Vector& actual, const Vector& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void FillTable(WindNoiseTable& table, float value) {
    for (auto& row : table)
        for (float& entry : row) entry = value;
}

// The 341 draws of one table, block sizes 16, 8, 4, 2, 1 in turn.
std::vector<int> DrawsOfOneTable() {
    // One draw for the single 16-block, then 4, 16, 64 and 256 for the smaller sizes. They come
    // from the shared generator, so callers seed again before letting the manager draw.
    std::vector<int> draws(1 + 4 + 16 + 64 + 256);
    for (int& draw : draws) draw = plat::sys::CrtRand();
    return draws;
}

// Entry [r][c] from the draws: each block size contributes the draw of the
// block holding the entry, blocks numbered row by row.
float ExpectedEntry(const std::vector<int>& draws, int r, int c) {
    double sum = 0.0;
    int first = 0;
    // The largest contributions are 499, 249, 124, 61 and 30 thousandths, so an entry cannot
    // exceed 0.963.
    const int moduli[] = {500, 250, 125, 62, 31};
    for (int level = 0; level < 5; ++level) {
        const int blocksPerSide = 1 << level;
        const int blockSize = 16 / blocksPerSide;
        // Entry [5][9] at level 1 has blocks of 8 and falls in block 0 * 2 + 1 = 1; at level 2,
        // with blocks of 4, it is in block 1 * 4 + 2 = 6.
        const int block = (r / blockSize) * blocksPerSide + c / blockSize;
        sum += (draws[first + block] % moduli[level]) / 1000.0;
        // Moves past this level's draws: the levels begin at 0, 1, 5, 21 and 85.
        first += blocksPerSide * blocksPerSide;
    }
    return static_cast<float>(sum);
}

void ExpectTableFromDraws(const WindNoiseTable& table, const std::vector<int>& draws) {
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) ASSERT_NEAR(table[r][c], ExpectedEntry(draws, r, c), 1e-6f) << r << "," << c;
}

// A manager with flat tables, no variation and no point sources.
std::unique_ptr<WindManager> CalmManager(float noise) {
    // Both tables hold the same value, so the blend has no influence on a sample. The variation
    // must be zeroed because the constructor's 130 would turn the wind.
    auto wind = std::make_unique<WindManager>();
    FillTable(wind->noiseTableA, noise);
    FillTable(wind->noiseTableB, noise);
    wind->SetVariation(0.0f, 0.0f);
    return wind;
}

TEST(WindNoise, TablesAreDrawnInBlockOrderAThenB) {
    plat::sys::CrtSrand(7);
    const std::vector<int> drawsA = DrawsOfOneTable();
    const std::vector<int> drawsB = DrawsOfOneTable();
    plat::sys::CrtSrand(7);
    // The constructor itself draws both tables, so it has to run directly after the second
    // seeding.
    WindManager wind;
    ExpectTableFromDraws(wind.noiseTableA, drawsA);
    ExpectTableFromDraws(wind.noiseTableB, drawsB);
    EXPECT_EQ(wind.currentTable, &wind.noiseTableA);
    EXPECT_EQ(wind.nextTable, &wind.noiseTableB);
}

TEST(WindNoise, EntriesStayWithinTheOctaveSum) {
    // Started at the wrong ends on purpose, so that the first entries replace them.
    float lowest = 1.0f, highest = 0.0f;
    for (uint32_t seed : {1u, 2u, 99u, 12345u, 0xFFFFFFFFu}) {
        plat::sys::CrtSrand(seed);
        for (int round = 0; round < 20; ++round) {
            WindNoiseTable table;
            WindManager::FillNoise(table);
            for (const auto& row : table)
                for (float entry : row) {
                    lowest = std::min(lowest, entry);
                    highest = std::max(highest, entry);
                }
        }
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, kWindNoiseMax + 1e-6f);
    EXPECT_GT(highest, 0.5f);  // the draws really add up
}

TEST(WindManagerState, StartsAsDocumented) {
    WindManager wind;
    EXPECT_EQ(wind.globalWind, Vector());
    // An angle in radians, used as it stands; the variation test below samples with the same
    // value.
    EXPECT_EQ(wind.variationAboutZ, 130.0f);
    EXPECT_EQ(wind.variationAboutX, 0.0f);
    EXPECT_EQ(wind.blend, 0.0f);
    EXPECT_EQ(wind.time, 0.0f);
    EXPECT_EQ(wind.period, 0.5f);
    EXPECT_EQ(wind.pointSources.Count(), 0);
    EXPECT_EQ(wind.windUsers.Count(), 0);
    PointSourceWind source;
    EXPECT_EQ(source.position, Vector());
    EXPECT_EQ(source.radius + source.lifetime + source.strength, 0.0f);
}

TEST(WindCells, TruncateTimesFourModuloSixteen) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The coordinate is truncated toward zero, its sign dropped, then multiplied by four modulo
    // 16: -3.9 gives 3, then 12, and 5.2 gives 5, then 20, then 4. Values too large for an
    // integer, infinities and NaN give cell 0. The last case uses 123456792, the nearest float to
    // 123456789.
    const struct {
        float coordinate;
        int cell;
    } cases[] = {{0.0f, 0},  {0.5f, 0},  {0.99f, 0},  {1.0f, 4},    {-1.0f, 4},   {-1.5f, 4},     {2.0f, 8},
                 {3.9f, 12}, {-3.9f, 12}, {4.0f, 0},  {5.2f, 4},    {-0.7f, 0},   {1e30f, 0},     {-1e30f, 0},
                 {nan, 0},   {infinity, 0}, {123456789.0f, (4 * 123456792) % 16}};
    for (const auto& c : cases) EXPECT_EQ(WindManager::Cell(c.coordinate), c.cell) << c.coordinate;
}

TEST(WindSample, ReadsTheCellsOfXAndY) {
    auto wind = CalmManager(0.0f);
    // Each entry gets its own value, so the result tells which cell was read: (3.9, 0.5) reads
    // [12][0], which is 0.192.
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) wind->noiseTableA[i][j] = (i * 16 + j) / 1000.0f;
    // The noise only scales the global wind, so without one the sample is zero whatever the cell
    // holds.
    ExpectVectorNear(wind->Sample(0.5f, 3.9f, 0.0f, 1.0f), Vector());  // no global wind
    wind->SetGlobalWind(1.0f, 0.0f, 0.0f);
    const struct {
        float x, y;
        int i, j;
    } cases[] = {{0.5f, 0.5f, 0, 0}, {3.9f, 0.5f, 12, 0}, {0.5f, 3.9f, 0, 12}, {-1.0f, 1.0f, 4, 4},
                 {2.5f, -2.5f, 8, 8}, {7.0f, 13.0f, 12, 4}};
    for (const auto& c : cases) {
        const float n = (c.i * 16 + c.j) / 1000.0f;
        // With no sources around, z has no effect; the last argument is a plain factor on the
        // result.
        ExpectVectorNear(wind->Sample(c.x, c.y, 50.0f, 1.0f), Vector(n, 0.0f, 0.0f));
        ExpectVectorNear(wind->Sample(c.x, c.y, 0.0f, 2.0f), Vector(2.0f * n, 0.0f, 0.0f));
    }
}

TEST(WindUpdate, BlendsTowardTheNextTableThenSwaps) {
    auto wind = CalmManager(0.2f);
    FillTable(wind->noiseTableB, 0.6f);
    wind->SetGlobalWind(1.0f, 0.0f, 0.0f);

    wind->Update(0.25f);
    // 0.25 of a 0.5 period is half way, so the sample is the mean of 0.2 and 0.6.
    EXPECT_FLOAT_EQ(wind->blend, 0.5f);
    EXPECT_NEAR(wind->Sample(1.0f, 2.0f, 0.0f, 1.0f).x, 0.4f, 1e-6f);
    wind->Update(0.25f);  // time == period: no swap yet
    EXPECT_FLOAT_EQ(wind->blend, 1.0f);
    EXPECT_EQ(wind->currentTable, &wind->noiseTableA);

    // Seeded only now, just before the swap, so that the refill of the old table takes exactly
    // these draws.
    plat::sys::CrtSrand(31);
    const std::vector<int> draws = DrawsOfOneTable();
    plat::sys::CrtSrand(31);
    wind->Update(0.01f);
    EXPECT_EQ(wind->currentTable, &wind->noiseTableB);
    EXPECT_EQ(wind->nextTable, &wind->noiseTableA);
    // Time restarts at zero; the 0.01 by which it ran past the period is not carried over.
    EXPECT_EQ(wind->time, 0.0f);
    EXPECT_EQ(wind->blend, 0.0f);
    ExpectTableFromDraws(wind->noiseTableA, draws);
    EXPECT_NEAR(wind->Sample(1.0f, 2.0f, 0.0f, 1.0f).x, 0.6f, 1e-6f);
}

TEST(WindUpdate, PeriodOfZeroKeepsTheBlendFinite) {
    auto wind = CalmManager(0.3f);
    wind->SetPeriod(0.0f);
    wind->SetGlobalWind(0.0f, 1.0f, 0.0f);
    // A step of 0 leaves time at 0, where dividing by the period would give 0 / 0; a step of 0.1
    // runs past the period and swaps. The blend has to be 0 in both cases.
    for (float dt : {0.0f, 0.1f, 0.0f}) {
        wind->Update(dt);
        EXPECT_EQ(wind->blend, 0.0f);
        EXPECT_TRUE(std::isfinite(wind->Sample(0.0f, 0.0f, 0.0f, 1.0f).y));
    }
}

TEST(WindPointSources, PushOutwardByTheLargestAxisDistance) {
    auto wind = CalmManager(0.5f);
    // Radius 2, lifetime 10, strength 3. The push is 3 * (1 - d / 2), where d is the largest
    // offset on one axis: 1.5 at distance 1, 2.25 at 0.5 and nothing from 2 outward. On the
    // diagonal d is 1 and not 1.41, so the length is again 1.5.
    wind->AddPointSource(0.0f, 0.0f, 0.0f, 2.0f, 10.0f, 3.0f);
    const float diagonal = 1.5f / std::sqrt(2.0f);
    const struct {
        Vector at;
        Vector expected;
    } cases[] = {
        {{1.0f, 0.0f, 0.0f}, {1.5f, 0.0f, 0.0f}},
        {{0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, -2.5f}, {0.0f, 0.0f, 0.0f}},
        {{1.0f, 1.0f, 0.0f}, {diagonal, diagonal, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}},  // a zero offset pushes along +x
        {{0.0f, -0.5f, 0.0f}, {0.0f, -2.25f, 0.0f}},
    };
    for (const auto& c : cases) {
        ExpectVectorNear(wind->SamplePointSources(c.at.x, c.at.y, c.at.z), c.expected);
        ExpectVectorNear(wind->SamplePointSourcesAt(&c.at), c.expected);
        // Without global wind or variation a sample is the sources' push alone.
        ExpectVectorNear(wind->Sample(c.at.x, c.at.y, c.at.z, 1.0f), c.expected);
    }
    wind->AddPointSource(1.0f, 0.0f, 0.0f, 1.0f, 10.0f, 2.0f);
    // Pushes add up: the first source gives 3 * (1 - 1.5 / 2) = 0.75, the second 2 * (1 - 0.5 / 1)
    // = 1.
    ExpectVectorNear(wind->SamplePointSources(1.5f, 0.0f, 0.0f), Vector(0.75f + 1.0f, 0.0f, 0.0f));
    const Vector at(1.0f, 0.0f, 0.0f);
    ExpectVectorNear(wind->SampleGlobal(&at, 1.0f), Vector());  // the global sample skips sources
}

TEST(WindPointSources, ExpireWhenTheirLifetimeFallsBelowZero) {
    auto wind = CalmManager(0.5f);
    wind->AddPointSource(0.0f, 0.0f, 0.0f, 1.0f, 0.1f, 1.0f);
    wind->Update(0.06f);
    ASSERT_EQ(wind->pointSources.Count(), 1);
    EXPECT_NEAR(wind->pointSources[0].lifetime, 0.04f, 1e-6f);
    // 0.04 - 0.06 is below zero, so the source is removed in this same update.
    wind->Update(0.06f);
    EXPECT_EQ(wind->pointSources.Count(), 0);

    // Neighbours expiring together: the gap closes and the same index is read again.
    for (float lifetime : {0.01f, 0.02f, 1.0f, 0.03f, 2.0f}) wind->AddPointSource(lifetime, 0, 0, 1, lifetime, 1);
    // Each source's x equals its lifetime, which identifies the survivors: 0.01, 0.02 and 0.03 run
    // out, while 1 and 2 remain in their order.
    wind->Update(0.05f);
    ASSERT_EQ(wind->pointSources.Count(), 2);
    EXPECT_EQ(wind->pointSources[0].position.x, 1.0f);
    EXPECT_EQ(wind->pointSources[1].position.x, 2.0f);

    for (int i = 0; i < 40; ++i) wind->AddPointSource(0, 0, 0, 1, 1, 1);  // grows past 16 and 32
    EXPECT_EQ(wind->pointSources.Count(), 42);
    EXPECT_EQ(wind->pointSources.capacity, 64);
}

TEST(WindVariation, TurnsAboutXThenAboutZ) {
    auto wind = CalmManager(0.0f);
    // Cell pair (0, 4) gives n, the transposed pair (4, 0) gives n'.
    wind->noiseTableA[0][4] = 0.75f;
    // The other entries are 0, so reading a wrong cell would give no wind at all.
    wind->noiseTableA[4][0] = 0.25f;
    const float x = 0.5f, y = 1.0f;
    const struct {
        float aboutZ, aboutX;
        Vector globalWind;
    } cases[] = {
        {0.0f, 0.0f, {0.0f, 1.0f, 0.0f}},
        {kPi / 2, 0.0f, {0.0f, 1.0f, 0.0f}},
        {0.0f, kPi / 3, {0.0f, 1.0f, 0.0f}},
        {kPi / 2, kPi / 3, {0.0f, 1.0f, 0.0f}},
        {kPi / 2, kPi / 3, {1.0f, 0.0f, 0.0f}},
        {130.0f, 0.0f, {1.0f, 0.0f, 0.0f}},  // the constructor's amplitude, in radians
    };
    for (const auto& c : cases) {
        wind->SetVariation(c.aboutZ, c.aboutX);
        wind->SetGlobalWind(c.globalWind.x, c.globalWind.y, c.globalWind.z);
        // The angle is amplitude * (2n - 1), so noise from 0 to 1 swings from minus to plus the
        // amplitude. With n = 0.75 an amplitude of pi / 2 turns by pi / 4; with n' = 0.25 one of
        // pi / 3 turns by -pi / 6.
        const float az = c.aboutZ * 1.5f - c.aboutZ;  // n = 0.75
        const float ax = c.aboutX * 0.5f - c.aboutX;  // n' = 0.25
        // The wind's strength uses the same n as the turn about z; n' affects only the turn about
        // x.
        const Vector w = c.globalWind * 0.75f;
        // About x first: (x, y cos - z sin, y sin + z cos); then about z.
        const Vector afterX(w.x, w.y * std::cos(ax) - w.z * std::sin(ax), w.y * std::sin(ax) + w.z * std::cos(ax));
        const Vector expected(afterX.x * std::cos(az) - afterX.y * std::sin(az),
                              afterX.x * std::sin(az) + afterX.y * std::cos(az), afterX.z);
        // The tolerance is wider because an amplitude of 130 gives an angle of 65 radians, where
        // float rounding costs more digits.
        ExpectVectorNear(wind->Sample(x, y, 0.0f, 1.0f), expected, 1e-4f);
        const Vector at(x, y, 99.0f);
        ExpectVectorNear(wind->SampleGlobal(&at, 1.0f), expected, 1e-4f);
    }
    WindManager fresh;
    EXPECT_EQ(fresh.variationAboutZ, 130.0f);
}

// Stands in for an emitter: the manager only keeps and hands back the pointers.
struct FakeEmitter {
    int reachUpdates = 0;
};
// The result must not be used as a real emitter; it is valid only for storing, comparing and
// casting back, as the hook below does.
PartEmitter* AsEmitter(FakeEmitter* fake) { return reinterpret_cast<PartEmitter*>(fake); }

TEST(WindUsers, RegisteredOnceAndToldOfNewGlobalWind) {
    WindManager wind;
    FakeEmitter first, second;
    wind.RegisterEmitter(AsEmitter(&first));
    wind.RegisterEmitter(AsEmitter(&second));
    wind.RegisterEmitter(AsEmitter(&first));
    EXPECT_EQ(wind.windUsers.Count(), 2);

    // The hook is static and so shared by all managers, which is why it is set back to null before
    // the test ends.
    WindManager::EmitterReachHook = [](PartEmitter* emitter) { ++reinterpret_cast<FakeEmitter*>(emitter)->reachUpdates; };
    wind.SetGlobalWind(1.0f, 2.0f, 3.0f);
    wind.UnregisterEmitter(AsEmitter(&first));
    // Removing an emitter that is no longer registered does nothing.
    wind.UnregisterEmitter(AsEmitter(&first));
    wind.SetGlobalWind(0.0f, 0.0f, 0.0f);
    WindManager::EmitterReachHook = nullptr;
    wind.SetGlobalWind(1.0f, 0.0f, 0.0f);  // no hook: nothing to tell

    // The first emitter hears only of (1, 2, 3); the second also of the change to zero, which
    // counts as new wind too.
    EXPECT_EQ(first.reachUpdates, 1);
    EXPECT_EQ(second.reachUpdates, 2);
    EXPECT_EQ(wind.windUsers.Count(), 1);
}

TEST(WindManagerState, DeletionClearsWeakHolders) {
    auto wind = std::make_unique<WindManager>();
    // The holder registers with the manager, which is how deletion can reach it and set it to null
    // instead of leaving it dangling.
    SafePointer<WindManager> holder(wind.get());
    EXPECT_EQ(wind->SafePointerCount(), 1);
    wind.reset();
    EXPECT_EQ(holder.Get(), nullptr);
}

}  // namespace
