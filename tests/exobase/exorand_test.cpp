/*
 * Checks the random generator from fixed starting states, so that its outputs, seeding rules and
 * entropy pool can be compared with exact values. Seed replaces those of the four component states
 * whose new value is large enough and then advances the generator one step. AddEntropy writes into
 * a 128-byte ring at poolPosition, and GetRandomString folds that ring into a string and feeds the
 * result back in. The last test builds the public class, whose seed comes from the system, so it
 * can check no exact output.
 */
#include "exobase/exorand.h"

#include <cstring>

#include <gtest/gtest.h>

#include "exobase/exorand_internal.h"

namespace {

using Start = CExoRandInternal::Start;

// Values computed once with an independent script of the component steps.
TEST(ExoRandTest, KnownSequenceFromInitialStates) {
    CExoRandInternal generator(Start::InitialStates);
    EXPECT_EQ(generator.Rand(), 0xD33115B8u);
    EXPECT_EQ(generator.Rand(), 0x7B19D0BDu);
    EXPECT_EQ(generator.Rand(), 0x8036B0CAu);
}

TEST(ExoRandTest, SeedTakesOneStep) {
    CExoRandInternal generator(Start::InitialStates);
    // All four values exceed their thresholds, so each state is replaced. Seed then uses up one
    // step, which makes the first Rand below the second step from these states.
    generator.Seed(0x12345678, 0x9ABCDEF0, 0x0FEDCBA9, 0x87654321);
    EXPECT_TRUE(generator.seeded);
    EXPECT_EQ(generator.Rand(), 0x4F13FFF5u);
    EXPECT_EQ(generator.Rand(), 0x1D9AF849u);
}

TEST(ExoRandTest, SeedThresholdsAreStrict) {
    struct Case {
        int component;
        uint32_t threshold;
    };
    const Case cases[] = {{0, 2048}, {1, 131072}, {2, 2097152}, {3, 1024}};
    for (const Case& c : cases) {
        for (uint32_t value : {c.threshold, c.threshold + 1}) {
            CExoRandInternal generator(Start::InitialStates);
            uint32_t seeds[4] = {0, 0, 0, 0};  // 0 never replaces a state
            seeds[c.component] = value;
            CExoRandInternal reference(Start::InitialStates);
            // A value equal to the threshold is ignored: 2048 leaves component 0 alone while 2049
            // replaces it. The reference then takes one step by hand to match the one inside Seed.
            if (value > c.threshold) reference.z[c.component] = value;
            reference.Rand();
            generator.Seed(seeds[0], seeds[1], seeds[2], seeds[3]);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(generator.z[i], reference.z[i]) << c.component << " " << value;
        }
    }
}

TEST(ExoRandTest, EntropyPoolWrapsAround) {
    CExoRandInternal generator(Start::InitialStates);
    uint8_t filler[120];
    memset(filler, 0x11, sizeof filler);
    generator.AddEntropy(filler, sizeof filler);
    EXPECT_EQ(generator.poolPosition, 120);
    uint8_t bytes[36];
    for (int i = 0; i < 36; ++i) bytes[i] = uint8_t(i + 1);
    generator.AddEntropy(bytes, sizeof bytes);
    // 120 + 36 = 156, which wraps to 28. Bytes 1 to 8 fill positions 120 to 127, bytes 9 to 36
    // start again at 0, and position 28 keeps the filler.
    EXPECT_EQ(generator.poolPosition, 28);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(generator.pool[120 + i], i + 1);
    for (int i = 0; i < 28; ++i) EXPECT_EQ(generator.pool[i], i + 9);
    EXPECT_EQ(generator.pool[28], 0x11);
}

TEST(ExoRandTest, RandomStringFoldsThePool) {
    CExoRandInternal generator(Start::InitialStates);
    for (uint32_t i = 0; i < 128; ++i) generator.pool[i] = uint8_t(i + 1);
    // n = 48: blocks 0 and 1, then the first 32 bytes of block 2.
    uint8_t expected[48];
    // Worked out before the call, because the result overwrites the start of the pool. Byte 0 is 1
    // ^ 49 ^ 97 = 81; byte 32 has no third block and is 33 ^ 81 = 112.
    for (int i = 0; i < 48; ++i) {
        expected[i] = generator.pool[i] ^ generator.pool[48 + i];
        if (i < 32) expected[i] ^= generator.pool[96 + i];
    }
    bool anyZero = false;
    for (uint8_t b : expected) anyZero |= b == 0;
    ASSERT_FALSE(anyZero);  // the pool chosen gives no zero to replace
    CExoString folded = generator.GetRandomString(48);
    ASSERT_EQ(folded.GetLength(), 48);
    EXPECT_EQ(memcmp(folded.Text(), expected, 48), 0);
    EXPECT_EQ(generator.poolPosition, 48);  // the result went back into the pool
}

TEST(ExoRandTest, RandomStringsHaveNoNulBytes) {
    CExoRandInternal generator(Start::InitialStates);  // an all-zero pool
    // Folding a pool of zeros gives zeros, so these bytes depend on the replacement of zero bytes.
    // 128 is the pool size and the longest string returned, as the request for 500 shows.
    for (uint32_t length : {1u, 16u, 48u, 100u, 128u}) {
        CExoString text = generator.GetRandomString(length);
        ASSERT_EQ(text.GetLength(), int(length));
        for (uint32_t i = 0; i < length; ++i) EXPECT_NE(text[int(i)], 0);
    }
    EXPECT_TRUE(generator.GetRandomString(0).IsEmpty());
    EXPECT_EQ(generator.GetRandomString(500).GetLength(), 128);
}

TEST(ExoRandTest, ConstructionSeedsFromTheSystem) {
    CExoRand generator;
    EXPECT_TRUE(generator.GetInternal()->seeded);
    EXPECT_EQ(generator.GetRandomString(16).GetLength(), 16);
}

}  // namespace
