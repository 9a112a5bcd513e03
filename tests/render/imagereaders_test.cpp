/*
 * Writes small image files into a temporary folder and reads them back by name, so that name
 * lookup is tested together with decoding. The fixture makes the folder the current directory, and
 * the support builders produce the file bytes. Refusal cases start from a well-formed description
 * and spoil one aspect of it. The readers return malloc'd pixels or null; ReadTga copies and frees
 * them for the TGA and JPEG tests, while the 4PC and PLT test does so by hand.
 */
#include "veyra/render/imagereaders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/mediabuilders.h"
#include "support/tempfolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The current directory belongs to the whole process, so it is saved and put back around each
// test. TearDown runs before the members are destroyed, which means the process has left the
// folder by the time folder_ goes away.
class ImageReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.HostPath());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    struct Image {
        Bytes pixels;
        int width = 0, height = 0, bytes = 0;
        bool found = false;
    };
    // Despite its name this reads whatever VeyReadImageFile finds for the name, JPEG files
    // included. The pixel count comes from the sizes the reader reported, so a wrong size shows up
    // in the comparison. On failure pixels is null, for which std::free does nothing, and found
    // stays false.
    static Image ReadTga(const char* name) {
        Image image;
        uint8_t* pixels = VeyReadImageFile(name, &image.width, &image.height, &image.bytes);
        image.found = pixels != nullptr;
        if (pixels != nullptr) image.pixels.assign(pixels, pixels + image.width * image.height * image.bytes);
        std::free(pixels);
        return image;
    }

    krtest::TemporaryFolder folder_;
    std::filesystem::path previous_;
};

TEST_F(ImageReaderTest, TgaAtEveryDepthWithAndWithoutExtension) {
    struct Case {
        uint8_t imageType, depth;
        Bytes stored;    // as the file holds them: blue, green, red(, alpha)
        Bytes expected;  // red, green, blue(, alpha)
    };
    // Grey bytes pass through unchanged. For colour the first and third byte of each pixel are
    // exchanged and alpha stays fourth: 1, 2, 3, 4 becomes 3, 2, 1, 4.
    const Case cases[] = {
        {3, 8, {7, 9}, {7, 9}},
        {2, 24, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
        {2, 32, {1, 2, 3, 4, 5, 6, 7, 8}, {3, 2, 1, 4, 7, 6, 5, 8}},
    };
    for (const Case& c : cases) {
        support::TgaSpec spec;
        spec.imageType = c.imageType;
        spec.width = 2;
        spec.height = 1;
        spec.depth = c.depth;
        spec.pixels = c.stored;
        folder_.WriteFile("Stone" + std::to_string(c.depth) + ".TGA", support::BuildTga(spec));
        const std::string name = "stone" + std::to_string(c.depth);  // another case on disk
        Image image = ReadTga(name.c_str());
        ASSERT_TRUE(image.found) << name;
        EXPECT_EQ(image.bytes, c.depth / 8);
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.pixels, c.expected);
        EXPECT_TRUE(ReadTga((name + ".tga").c_str()).found) << "the name as given";
    }
    int w = 0, h = 0, b = 0;
    EXPECT_EQ(VeyReadImageInfoFile("stone32", &w, &h, &b), 1);
    // Folds three values into one check: 2 * 100 + 1 * 10 + 4 = 214.
    EXPECT_EQ(w * 100 + h * 10 + b, 214);
}

TEST_F(ImageReaderTest, RefusedTgaFilesAndNames) {
    support::TgaSpec good;
    good.width = 2;
    good.height = 2;
    good.pixels = Bytes(12, 1);
    // A well-formed file really exists under sub, so refusing "sub/inner" below is a matter of the
    // name and not of a missing file.
    folder_.WriteFile("sub/inner.tga", support::BuildTga(good));
    struct Case {
        const char* name;
        support::TgaSpec spec;
        size_t cut = 0;  // bytes removed from the end
    };
    // Each copy departs from good in one respect, so a refusal can be put down to that respect.
    support::TgaSpec sixteen = good, mapped = good, packed = good, zero = good, identified = good, lying = good;
    sixteen.depth = 16;
    sixteen.pixels = Bytes(8, 1);
    mapped.imageType = 1;
    mapped.colourMapLength = 2;
    mapped.colourMapEntryBits = 24;
    mapped.colourMap = Bytes(6, 0);
    packed.imageType = 10;
    zero.width = 0;
    identified.id = {'x'};
    // The header promises 60000 rows while the file still holds 12 bytes of pixels.
    lying.height = 60000;
    const Case cases[] = {{"sixteen", sixteen}, {"mapped", mapped}, {"packed", packed}, {"zero", zero},
                          {"identified", identified}, {"lying", lying}, {"short", good, 1}};
    for (const Case& c : cases) {
        Bytes bytes = support::BuildTga(c.spec);
        // Only "short" has a cut: its header is valid but the last pixel byte is missing.
        bytes.resize(bytes.size() - c.cut);
        folder_.WriteFile(std::string(c.name) + ".tga", bytes);
        EXPECT_FALSE(ReadTga(c.name).found) << c.name;
    }
    for (const char* name : {"sub/inner", "sub\\inner", "../inner", "c:inner", "in\nner", ""})
        EXPECT_FALSE(ReadTga(name).found) << name;
    EXPECT_FALSE(ReadTga(std::string(260, 'n').c_str()).found);
}

TEST_F(ImageReaderTest, JpegDecodesAndIsFlippedToBottomRowFirst) {
    // 8 x 8: the top half red, the bottom half blue.
    Bytes rgb(8 * 8 * 3, 0);
    // Offset 0 of a pixel is red and offset 2 is blue, so y decides which of them is set to 255.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) rgb[static_cast<size_t>(y * 8 + x) * 3 + (y < 4 ? 0 : 2)] = 255;
    const Bytes jpeg = support::BuildJpeg(8, 8, rgb, 100);
    folder_.WriteFile("sky.jpg", jpeg);
    Image image = ReadTga("sky");
    ASSERT_TRUE(image.found);
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.bytes, 3);
    // JPEG is lossy, so the colours are held against thresholds instead of exact values. Row 7
    // starts at byte 7 * 8 * 3 = 168.
    EXPECT_GT(image.pixels[2], 200);                         // first row now the blue bottom
    EXPECT_GT(image.pixels[(7 * 8) * 3], 200);               // last row the red top
    EXPECT_LT(image.pixels[(7 * 8) * 3 + 2], 60);

    Bytes corrupt = jpeg;
    // Overwrites the second half but spares the last two bytes, where a JPEG has its end marker.
    // The file thus looks complete from outside and the damage has to be noticed while decoding.
    for (size_t i = corrupt.size() / 2; i < corrupt.size() - 2; ++i) corrupt[i] = 0xFF;
    folder_.WriteFile("broken.jpg", corrupt);
    EXPECT_FALSE(ReadTga("broken").found);
    folder_.WriteFile("cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + 40));
    EXPECT_FALSE(ReadTga("cut").found);
    folder_.WriteFile("noise.jpg", Bytes(100, 0x5A));
    EXPECT_FALSE(ReadTga("noise").found);
}

TEST_F(ImageReaderTest, FourPcAndRawPlt) {
    support::FourPcSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.alphaMean = 0.25f;
    spec.format = 9;
    // Two pixels in four bytes: this format is stored here with two bytes a pixel.
    spec.pixels = {0x12, 0x34, 0x56, 0x78};
    folder_.WriteFile("Glow.4pc", support::Build4pc(spec));
    int w = 0, h = 0, format = 0;
    float alpha = 0;
    uint8_t* pixels = VeyRead4PCFile("glow", &w, &h, &alpha, &format);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(Bytes(pixels, pixels + 4), spec.pixels);
    EXPECT_FLOAT_EQ(alpha, 0.25f);
    EXPECT_EQ(format, 9);
    std::free(pixels);
    uint32_t words[4] = {};
    EXPECT_EQ(VeyRead4PCInfoFile("glow", words), 1);
    // 2 + 1 * 10 + 9 * 100 = 912, so word 0 is the width, word 1 the height and word 3 the format.
    // Word 2 is not part of the sum.
    EXPECT_EQ(words[0] + words[1] * 10 + words[3] * 100, 912u);
    // One byte fewer than width and height call for must be refused, not padded.
    spec.pixels.pop_back();
    folder_.WriteFile("short.4pc", support::Build4pc(spec));
    EXPECT_EQ(VeyRead4PCFile("short", &w, &h, &alpha, &format), nullptr);

    support::PltSpec plt;
    plt.width = 2;
    plt.height = 1;
    plt.thirdWord = 77;
    // Two bytes a pixel, handed back as stored.
    plt.pixels = {10, 0, 20, 1};
    folder_.WriteFile("armour.plt", support::BuildPlt(plt));
    uint32_t third = 0;
    pixels = VeyReadPLTFile("Armour", &w, &h, &third);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(Bytes(pixels, pixels + 4), plt.pixels);
    EXPECT_EQ(third, 77u);
    std::free(pixels);
    EXPECT_EQ(VeyReadPLTFile("armour.plt", &w, &h, &third), nullptr);  // always ".plt" added

    // As with the TGA files, each copy changes one thing: a missing pixel byte, a compression
    // flag, a foreign signature or an excessive width.
    support::PltSpec shortPlt = plt, packedPlt = plt, foreign = plt, huge = plt;
    shortPlt.pixels.pop_back();
    packedPlt.compression = 1;
    foreign.signature = "XYZ ";
    huge.width = 70000;
    for (auto [name, spec2] : {std::pair{"shortplt", shortPlt}, std::pair{"packedplt", packedPlt},
                               std::pair{"foreign", foreign}, std::pair{"huge", huge}}) {
        folder_.WriteFile(std::string(name) + ".plt", support::BuildPlt(spec2));
        EXPECT_EQ(VeyReadPLTFile(name, &w, &h, &third), nullptr) << name;
    }
    EXPECT_EQ(VeyReadPLTFile(std::string(28, 'p').c_str(), &w, &h, &third), nullptr);  // 32 with ".plt"
}

}  // namespace
