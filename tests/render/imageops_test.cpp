/*
 * Checks the pixel-buffer operations on images small enough for their results to be worked out by
 * hand. Operations that return a buffer hand back malloc'd memory, so a result normally goes
 * through Take, which turns it into a vector for comparison and frees it. Copy goes the other way
 * and makes the malloc'd input for the normal-map downsampling. Refused input is expected to give
 * a null pointer, compared directly. Only the bump-map test touches shared state: it plants a
 * recording function in the engine hooks and resets them at its end.
 */
#include "veyra/render/imageops.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "veyra/render/enginehooks.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A malloc'd copy, as the operations' own results are.
uint8_t* Copy(const Bytes& bytes) {
    auto* out = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(out, bytes.data(), bytes.size());
    return out;
}

// Takes over pixels: the block is freed here, so the caller must not use the pointer again. It
// must be non-null and hold at least size bytes.
Bytes Take(uint8_t* pixels, size_t size) {
    Bytes out(pixels, pixels + size);
    std::free(pixels);
    return out;
}

TEST(ImageOpsTest, FlipSwapCopyAndSubImage) {
    Bytes image = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2 x 3
    // Whole rows of 2 x 3 = 6 bytes change places; the order inside a row stays.
    VeyFlipImageRows(image.data(), 2, 2, 3);
    EXPECT_EQ(image, (Bytes{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
    // Bytes 0 and 2 of each pixel are exchanged, so 7, 8, 9 becomes 9, 8, 7.
    VeySwapRedBlue(image.data(), 2, 2, 3);
    EXPECT_EQ(image, (Bytes{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));
    Bytes grey = {1, 2, 3, 4};
    // One-byte pixels have no red and blue to exchange, so the buffer must come back unchanged.
    VeySwapRedBlue(grey.data(), 2, 2, 1);
    EXPECT_EQ(grey, (Bytes{1, 2, 3, 4}));
    Bytes target(12, 0);
    VeyCopyImage(target.data(), image.data(), 2, 2, 3);
    EXPECT_EQ(target, image);

    // 4 x 3 one-byte source, rows 0..2 of values row*10 + column.
    Bytes source = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23};
    // The 2 x 2 cut starts at column 1 of row 1, offset 1 * 4 + 1 = 5, and its second row one
    // source row further on, at offset 9.
    EXPECT_EQ(Take(VeyCopySubImage(source.data(), 4, 1, 1, 1, 2, 2), 4), (Bytes{11, 12, 21, 22}));
    EXPECT_EQ(VeyCopySubImage(source.data(), 4, 1, 3, 0, 2, 1), nullptr);  // passes the row
}

TEST(ImageOpsTest, QuarterTurnsIncludingNegativeOnes) {
    // 2 x 2 one-byte image: row 0 = a b, row 1 = c d.
    const Bytes image = {'a', 'b', 'c', 'd'};
    struct Case {
        int turns;
        Bytes expected;
    };
    // One positive turn is clockwise: the left column read upwards, c then a, becomes the first
    // row. Counts wrap modulo 4, so -1 equals 3 and 5 equals 1.
    const Case cases[] = {{0, {'a', 'b', 'c', 'd'}}, {1, {'c', 'a', 'd', 'b'}}, {2, {'d', 'c', 'b', 'a'}},
                          {3, {'b', 'd', 'a', 'c'}}, {-1, {'b', 'd', 'a', 'c'}}, {5, {'c', 'a', 'd', 'b'}}};
    for (const Case& c : cases)
        EXPECT_EQ(Take(VeyRotateImage(image.data(), 2, 2, 1, c.turns), 4), c.expected) << c.turns;
    EXPECT_EQ(VeyRotateImage(image.data(), 2, 1, 2, 1), nullptr);  // not square
}

TEST(ImageOpsTest, BoxFilterAndHalvingAtEveryDepth) {
    Bytes rgba(4 * 4 * 4);
    // Channel c of pixel p holds 4p + c, which makes the mean of channel c exactly 30 + c.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i);
    // One pixel: each channel the integer mean over the 16 source pixels.
    const Bytes one = Take(VeyBoxFilterImage(4, 4, rgba.data(), 4), 4);
    EXPECT_EQ(one, (Bytes{30, 31, 32, 33}));  // (0 + 4 + ... + 60) / 16 = 30

    struct Case {
        int bytes;
        Bytes source;  // 2 x 2
        Bytes expected;
    };
    // Means are truncated, not rounded: 1 + 2 + 3 + 5 = 11 gives 2. Two-byte pixels are averaged
    // nibble by nibble, so the low nibbles 1, 2, 3, 4 give 2 and the first byte becomes 0xE2. In
    // the last case alpha is (3 * 255 + 251) / 4 = 254.
    const Case cases[] = {
        {1, {1, 2, 3, 5}, {2}},
        {2, {0xF1, 0x00, 0xF2, 0x00, 0xF3, 0x00, 0xE4, 0x00}, {0xE2, 0x00}},  // high nibbles 15,15,15,14 -> 14
        {3, {10, 0, 255, 20, 0, 255, 30, 0, 255, 41, 3, 255}, {25, 0, 255}},
        {4, {4, 8, 12, 255, 4, 8, 12, 255, 4, 8, 12, 255, 4, 8, 12, 251}, {4, 8, 12, 254}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Take(VeyHalveImage(2, 2, c.bytes, c.source.data()), static_cast<size_t>(c.bytes)), c.expected)
            << c.bytes;
}

TEST(ImageOpsTest, ChainSizesAndDroppedLevelsForBothBlockKinds) {
    // Levels are stored in 4 x 4 blocks. Kind 3 takes 8 bytes a block and kind 4 takes 16, so the
    // four blocks of an 8 x 8 level need 32 or 64 bytes.
    EXPECT_EQ(VeyCompressedLevelSize(8, 8, 3), 32u);
    EXPECT_EQ(VeyCompressedChainSize(8, 8, 3), 56u);   // 32 + 8 + 8 + 8
    EXPECT_EQ(VeyCompressedChainSize(8, 8, 4), 112u);  // 64 + 16 + 16 + 16
    // A side shorter than a block still costs a whole one: 8 x 2 is two blocks, and each smaller
    // level is one. The chain goes on until both sides are 1, hence four levels.
    EXPECT_EQ(VeyCompressedChainSize(8, 2, 3), 16u + 8 + 8 + 8);  // 8x2, 4x1, 2x1, 1x1
    EXPECT_EQ(VeyCompressedLevelCount(8, 2), 4);

    Bytes chain(56);
    for (size_t i = 0; i < chain.size(); ++i) chain[i] = static_cast<uint8_t>(i);
    size_t kept = 0;
    // Dropping one level skips its 32 bytes. Byte i holds i, so the first byte kept must be 32,
    // and 56 - 32 = 24 bytes remain.
    uint8_t* dropped = VeyDropMipLevels(8, 8, 3, chain.data(), chain.size(), 1, 0, &kept);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(kept, 24u);
    EXPECT_EQ(dropped[0], 32);
    std::free(dropped);
    // With 4-byte level headers (KTX): level 2 starts after two headers and two levels.
    Bytes ktx(4 + 64 + 4 + 16 + 4 + 16 + 4 + 16, 0);
    // The mark sits at offset 88, on the header of level 2. Kept levels retain their headers, so
    // 128 - 88 = 40 bytes are left, two levels of 4 + 16.
    ktx[4 + 64 + 4 + 16] = 0xAB;
    dropped = VeyDropMipLevels(8, 8, 4, ktx.data(), ktx.size(), 2, 4, &kept);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped[0], 0xAB);
    EXPECT_EQ(kept, 40u);
    std::free(dropped);
    EXPECT_EQ(VeyDropMipLevels(8, 8, 3, chain.data(), chain.size(), 4, 0, &kept), nullptr);  // only 4 levels
    EXPECT_EQ(VeyDropMipLevels(8, 8, 3, chain.data(), 30, 1, 0, &kept), nullptr);           // chain held is short
}

TEST(ImageOpsTest, GammaAndAlphaMean) {
    Bytes pixels = {0, 64, 128, 255};
    VeyGammaCorrect(2, 2, 1, pixels.data(), 1.0f);
    EXPECT_EQ(pixels, (Bytes{0, 64, 128, 255}));
    // Results are truncated: 64 gives 127.7 and is stored as 127, 128 gives 180.7 and is stored as
    // 180. The ends 0 and 255 map to themselves.
    VeyGammaCorrect(2, 2, 1, pixels.data(), 2.0f);  // 255 sqrt(v / 255)
    EXPECT_EQ(pixels, (Bytes{0, 127, 180, 255}));
    VeyGammaCorrect(2, 2, 1, pixels.data(), -1.0f);  // refused
    EXPECT_EQ(pixels, (Bytes{0, 127, 180, 255}));
    VeyGammaCorrect(2, 2, 1, nullptr, 2.0f);  // an empty buffer is left alone

    const Bytes rgba = {0, 0, 0, 255, 0, 0, 0, 0};
    EXPECT_FLOAT_EQ(VeyImageAlphaMean(rgba.data(), 2, 1, 4), 0.5f);
    // Read as three-byte pixels the image has no alpha channel, and counts as fully opaque.
    EXPECT_FLOAT_EQ(VeyImageAlphaMean(rgba.data(), 2, 1, 3), 1.0f);
}

TEST(ImageOpsTest, HeightMapToNormalMapAndDownsampling) {
    const Bytes flat(9, 100);
    // A flat surface has no slope, so each normal is (1, 0, 0), stored as 127 * n + 128: 255, 128,
    // 128. The unsloped direction is therefore in the first channel, not the third.
    EXPECT_EQ(Take(VeyHeightToNormalMap(flat.data(), 2, 2, 3, 3, 4.0f), 16),
              (Bytes{255, 128, 128, 255, 255, 128, 128, 255, 255, 128, 128, 255, 255, 128, 128, 255}));
    // A step down to the right: h0 = 1, hr = 0, dx = scale 1, len = sqrt 2.
    const Bytes step = {255, 0};
    // The single row has no vertical difference, which leaves the third channel at 128.
    const Bytes normal = Take(VeyHeightToNormalMap(step.data(), 1, 1, 2, 1, 1.0f), 4);
    EXPECT_EQ(normal, (Bytes{217, 38, 128, 255}));  // 127 / 1.414 + 128, -127 / 1.414 + 128

    // Four agreeing normals keep full alpha; two opposite ones cancel to the default.
    Bytes agree = {254, 127, 127, 255, 254, 127, 127, 255, 254, 127, 127, 255, 254, 127, 127, 255};
    // Input bytes decode around 127: 254 is 1, 127 is 0 and 0 is -1, while output is written
    // around 128. The copy is handed over with the call; the test frees only the returned buffer.
    EXPECT_EQ(Take(VeyDownsampleNormalMap(Copy(agree), 2, 2, 1, 1), 4), (Bytes{255, 128, 128, 255}));
    Bytes disagree = {254, 127, 127, 255, 0, 127, 127, 255, 254, 127, 127, 0, 0, 127, 127, 0};
    // (1, 0, 0) + (-1, 0, 0) with the two others weighted 0: no direction, alpha 0.
    EXPECT_EQ(Take(VeyDownsampleNormalMap(Copy(disagree), 2, 2, 1, 1), 4), (Bytes{255, 128, 128, 0}));
    // Two agreeing of four with full weight: the alpha says half agreement.
    Bytes partly = {254, 127, 127, 255, 254, 127, 127, 255, 254, 127, 127, 0, 254, 127, 127, 0};
    // The two weighted normals add up to length 2, and 2 / 4 * 255 = 127.5 is truncated to 127.
    EXPECT_EQ(Take(VeyDownsampleNormalMap(Copy(partly), 2, 2, 1, 1), 4), (Bytes{255, 128, 128, 127}));
}

// The hook is set to a plain function, which has no state of its own, so what it sees is kept in
// globals.
int g_normalMapCalls = 0;
int g_normalWidth = 0, g_normalSourceWidth = 0;
void RecordNormalMap(const uint8_t*, int width, int, int sourceWidth, int, float, bool) {
    ++g_normalMapCalls;
    g_normalWidth = width;
    g_normalSourceWidth = sourceWidth;
}

TEST(ImageOpsTest, BumpMapSizes) {
    VeyHooks().uploadNormalMap = &RecordNormalMap;
    // Large enough for the biggest case; the smaller sides use only the beginning of it.
    const Bytes heights(300 * 300, 0);
    struct Case {
        int side;
        int result;
        int reduced;
    };
    // The result is also the number of uploads expected: a refused size must not reach the hook,
    // and an accepted one must reach it once. 257 is brought down to 256 and 3 to 2, while 300 is
    // refused with its size left as it was.
    const Case cases[] = {{256, 1, 256}, {257, 1, 256}, {300, 0, 300}, {1, 1, 1}, {3, 1, 2}};
    for (const Case& c : cases) {
        g_normalMapCalls = 0;
        int width = c.side, height = c.side;
        // Width and height are in-out arguments: the call writes the reduced size back, while the
        // hook is still told the source width.
        EXPECT_EQ(VeyPrepareBumpMap(heights.data(), 1.0f, width, height, 0), c.result) << c.side;
        EXPECT_EQ(width, c.reduced) << c.side;
        EXPECT_EQ(g_normalMapCalls, c.result) << c.side;
        if (c.result == 1) {
            EXPECT_EQ(g_normalSourceWidth, c.side);
        }
    }
    // Puts default hooks back so that later tests do not call RecordNormalMap.
    VeyHooks() = VeyEngineHooks{};
}

}  // namespace
