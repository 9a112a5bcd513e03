// The engine resource bridge over a copy of the built sample game: the seven
// palettes, the sample's texture description and material, and the layered
// image recoloured through palette rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exobase/reshelper.h"
#include "recordingprograms.h"
#include "support/samplegamefixture.h"
#include "veyra/render/material.h"
#include "veyra/render/texture.h"
#include "veyra/render/veyrainterface.h"

namespace {

struct Rgba {
    uint8_t red, green, blue, alpha;
};

// The palettes' colours in img/images.txt: the top row's and the bottom row's.
struct PaletteSource {
    const char* name;
    // Both colours are packed as 0xRRGGBB, so red is read with a shift of 16, green with 8 and
    // blue with 0.
    uint32_t top, bottom;
};
// The order is part of the test data: an absolute row divided by 256 is an index into this table.
// Row 300, for example, is row 44 of pal_hair01.
constexpr PaletteSource kPalettes[] = {
    {"pal_skin01", 0xF0C8A0, 0x603020},  {"pal_hair01", 0xF0E060, 0x201008}, {"pal_armor01", 0xC0C8D0, 0x303840},
    {"pal_armor02", 0xD0A040, 0x402810}, {"pal_cloth01", 0x4060C0, 0xC04040}, {"pal_leath01", 0xA06830, 0x301808},
    {"pal_tattoo01", 0x2040A0, 0x80C040},
};
// Serves as both the rows in a palette and the entries in a row, so the seven palettes together
// have 1792 rows.
constexpr int kPaletteSide = 256;

// The cast drops everything above the low eight bits, so 0xF0C8A0 shifted by 16 gives 0xF0.
uint8_t Channel(uint32_t rgb, int shift) { return static_cast<uint8_t>(rgb >> shift); }

// Entry x of row y of a palette as the builder paints it.
Rgba Expected(const PaletteSource& palette, int row, int x) {
    // Blends top into bottom down the rows, then darkens towards entry 0. Both divisions truncate,
    // and the results are compared exactly, so the order of the operations matters. Row 0 is the
    // pure top colour and row 255 the pure bottom one. For red in row 0 of pal_skin01, entry 100
    // gives 240 * 101 / 256 = 94, and entry 255 gives the full 240.
    const auto channel = [&](int shift) {
        const int top = Channel(palette.top, shift), bottom = Channel(palette.bottom, shift);
        const int mixed = (top * (kPaletteSide - 1 - row) + bottom * row) / (kPaletteSide - 1);
        return static_cast<uint8_t>(mixed * (x + 1) / kPaletteSide);
    };
    return {channel(16), channel(8), channel(0), 255};
}

// Reads four consecutive bytes in the order red, green, blue, alpha; the caller must pass a
// pointer with that many left.
Rgba Entry(const uint8_t* rgba) { return {rgba[0], rgba[1], rgba[2], rgba[3]}; }

// EXPECT_EQ and ASSERT_EQ on Rgba values need this operator.
bool operator==(const Rgba& a, const Rgba& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// GoogleTest prints failing values through this operator. The casts to int matter because a stream
// would write uint8_t as a character.
std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << int(c.red) << "," << int(c.green) << "," << int(c.blue) << "," << int(c.alpha) << ")";
}

// Fixture that owns one bridge per test and checks on the way out that no shared material or
// texture outlives it.
class SampleBridge : public krtest::SampleGameTest {
protected:
    void SetUp() override {
        krtest::SampleGameTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be checked for here before going on.
        if (HasFatalFailure()) return;
        // The key table is registered before the bridge is created, so the sample's resources can
        // already be found when the bridge starts.
        ASSERT_TRUE(services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
        bridge = std::make_unique<CVeyraInterface>();
    }
    void TearDown() override {
        // Materials local to a test body are gone by now. The bridge is destroyed before the
        // counts are read, so whatever it still held is released too.
        bridge.reset();
        EXPECT_EQ(SharedMaterial::Loaded().count, 0);
        EXPECT_EQ(VeyAllTextures().size(), 0u);
    }
    std::unique_ptr<CVeyraInterface> bridge;
};

TEST_F(SampleBridge, LoadsTheSevenPalettesInOrder) {
    ASSERT_EQ(VeyPaletteRowCount(), 7 * kPaletteSide);
    const uint8_t* buffer = VeyPaletteBuffer();
    for (int p = 0; p < 7; ++p) {
        SCOPED_TRACE(kPalettes[p].name);
        for (int row : {0, 1, 128, 255})
            for (int x : {0, 100, 255}) {
                // Palettes lie one after another, each 256 rows of 256 four-byte entries. Palette
                // 1, row 0, entry 0 is therefore at byte 262144.
                const size_t at = ((static_cast<size_t>(p) * kPaletteSide + row) * kPaletteSide + x) * 4;
                EXPECT_EQ(Entry(buffer + at), Expected(kPalettes[p], row, x)) << "row " << row << " entry " << x;
            }
    }
}

TEST_F(SampleBridge, ReadsTheDescriptionAndTheMaterialWithItsProgram) {
    // Must be installed before Init, which asks for the custom program. With false it makes no GL
    // calls, and being declared outside the inner block it outlives the material.
    rendertest::RecordingPrograms recorder(false);
    {
        Material material;
        material.Init("kr_alpha", nullptr, nullptr, "kr_metal");
        EXPECT_EQ(material.blendSource, 0);
        EXPECT_EQ(material.blendDestination, 2);
        CVeyTextureBasic* alpha = material.textures[0]->Resolve()->AsBasic();
        ASSERT_NE(alpha, nullptr);
        EXPECT_EQ(alpha->mipmap, 0) << "the texture reads its own keys from the same description";

        SharedMaterial* metal = material.sharedMaterial;
        ASSERT_NE(metal, nullptr);
        EXPECT_STREQ(metal->name, "kr_metal");
        EXPECT_EQ(metal->renderHint, 2);
        EXPECT_STREQ(metal->textureNames[0], "kr_swatch");
        EXPECT_STREQ(metal->textures[0]->GetName(), "kr_swatch");
        EXPECT_STREQ(metal->customShaderVS, "vskrmetal");
        EXPECT_STREQ(metal->customShaderFS, "fskrmetal");
        // The size is asserted, not just expected, because the next lines index the first request.
        ASSERT_EQ(recorder.requests.size(), 1u);
        EXPECT_EQ(recorder.requests[0].first, "vskrmetal");
        EXPECT_EQ(recorder.requests[0].second, "fskrmetal");
        // The recorder hands out an unbuilt record here, so this proves that the material kept the
        // pointer, not that a program was linked.
        EXPECT_NE(metal->program, nullptr);
        ASSERT_EQ(material.parameters.count, 2);
        EXPECT_STREQ(material.parameters[0].name, "fMetalShine");
        EXPECT_EQ(material.parameters[0].kind, MaterialParameter::kFloat);
        EXPECT_EQ(material.parameters[0].count, 1);
        // An exact comparison works because 0.5 has an exact float representation.
        EXPECT_EQ(material.parameters[0].values[0], 0.5f);
        EXPECT_STREQ(material.parameters[1].name, "iMetalMode");
        EXPECT_EQ(material.parameters[1].kind, MaterialParameter::kInt);
        EXPECT_EQ(material.parameters[1].intValue, 2);
    }
    EXPECT_EQ(CVeyraInterface::OpenModelCount(), 0);
}

// The stored bytes of a resource.
std::vector<uint8_t> ResourceBytes(const char* name) {
    CResHelper<CRes, 6> holder{CResRef(name)};
    // A failed demand yields an empty vector, which the callers' size assertions turn into a test
    // failure.
    if (holder.m_pRes->Demand() == nullptr) return {};
    const auto* data = static_cast<const uint8_t*>(holder.m_pRes->GetData());
    // The bytes are copied before Release, so the result does not depend on the resource staying
    // loaded.
    std::vector<uint8_t> bytes(data, data + holder.m_pRes->GetSize());
    holder.m_pRes->Release();
    return bytes;
}

TEST_F(SampleBridge, LayeredImagesAreStoredRawAndRunLengthEncoded) {
    const std::vector<uint8_t> raw = ResourceBytes("kr_layered_raw");
    const std::vector<uint8_t> packed = ResourceBytes("kr_layered");
    // The 24 header bytes: the eight-character signature, the compression word, another zero word,
    // then width 32 and height 20 as little-endian words.
    const uint8_t header[] = {'P', 'L', 'T', ' ', 'V', '1', ' ', ' ', 0, 0, 0, 0, 0, 0, 0, 0,
                              32, 0, 0, 0, 20, 0, 0, 0};
    // Two bytes per pixel, value then layer: 24 + 1280 = 1304 bytes.
    ASSERT_EQ(raw.size(), 24u + 32 * 20 * 2);
    EXPECT_TRUE(std::equal(header, header + 24, raw.begin()));
    // The bottom row comes first: band 9; pixel 1 has the value 255 / 31.
    EXPECT_EQ(raw[24], 0);
    EXPECT_EQ(raw[25], 9);
    EXPECT_EQ(raw[26], 8);
    EXPECT_EQ(raw[27], 9);
    ASSERT_GT(packed.size(), 25u);
    // Only the first twelve bytes can match the raw header, because the compression word that
    // follows is 0 there and 1 here.
    EXPECT_TRUE(std::equal(header, header + 12, packed.begin()));
    EXPECT_EQ(packed[12], 1) << "compression word";
    // The first packet: a literal run of all 128 bytes, as no two neighbouring bytes are equal.
    EXPECT_EQ(packed[24], 0x7F);
    EXPECT_EQ(packed[25], 0);
    EXPECT_EQ(packed[26], 9);
}

TEST_F(SampleBridge, RecoloursTheLayeredImageThroughPaletteRows) {
    // Both encodings hold value x * 255 / 31 and layer row * 10 / 20, rows from the top.
    int width = 0, height = 0, rawWidth = 0, rawHeight = 0;
    uint32_t third = 0;
    uint8_t* pairs = CVeyraInterface::LoadPLT("kr_layered", &width, &height, &third);
    uint8_t* rawPairs = CVeyraInterface::LoadPLT("kr_layered_raw", &rawWidth, &rawHeight, &third);
    ASSERT_NE(pairs, nullptr);
    ASSERT_NE(rawPairs, nullptr);
    ASSERT_EQ(width, 32);
    ASSERT_EQ(height, 20);
    EXPECT_EQ(rawWidth, 32);
    EXPECT_EQ(rawHeight, 20);
    EXPECT_EQ(std::memcmp(pairs, rawPairs, 32 * 20 * 2), 0);
    // Rows are stored from the bottom up, so row 0 from the top is stored row 19 and starts at
    // byte 19 * 32 * 2 = 1216.
    const auto pairAt = [&](int x, int rowFromTop) { return pairs + ((height - 1 - rowFromTop) * width + x) * 2; };
    for (int rowFromTop : {0, 1, 2, 9, 10, 19})
        for (int x : {0, 1, 31}) {
            EXPECT_EQ(pairAt(x, rowFromTop)[0], x * 255 / 31);
            EXPECT_EQ(pairAt(x, rowFromTop)[1], rowFromTop * 10 / 20);
        }
    // The pairs are copied because both buffers are freed before the recoloured texture is checked
    // against them.
    std::vector<uint8_t> expectedPairs(pairs, pairs + 32 * 20 * 2);
    CVeyraInterface::FreePLT(pairs, width, height);
    CVeyraInterface::FreePLT(rawPairs, rawWidth, rawHeight);

    // One absolute palette row per layer, counted across all palettes: 520 is row 8 of palette 2,
    // and 1791 is the last row of palette 6.
    const int rows[10] = {3, 300, 520, 770, 1000, 1290, 1540, 1791, 0, 255};
    Material material;
    material.Init("kr_swatch", nullptr, nullptr, nullptr);
    material.ReplaceTextureScheme(nullptr, "kr_layered", nullptr, rows, 10);
    ASSERT_EQ(material.schemeValueCount, 10);
    // A scheme value is the absolute row divided by the total of 1792 rows.
    EXPECT_FLOAT_EQ(material.schemeValues[7], 1791 / 1792.0f);
    CVeyTextureBasic* texture = material.textures[0]->Resolve()->AsBasic();
    ASSERT_NE(texture, nullptr);
    // The scheme changes where the pixels come from, while the texture keeps the name given to
    // Init.
    EXPECT_EQ(texture->name, "kr_swatch");
    texture->LoadPixels();
    ASSERT_NE(texture->pixels, nullptr);
    ASSERT_EQ(texture->width, 32);
    ASSERT_EQ(texture->height, 20);
    ASSERT_EQ(texture->bytesPerPixel, 4);
    for (int p = 0; p < 32 * 20; ++p) {
        // The layer selects the palette row and the value selects the entry in it. Pixel 1 holds
        // value 8 and layer 9, so it uses row 255 of palette 0 at entry 8, and its red is 96 * 9 /
        // 256 = 3.
        const int value = expectedPairs[2 * p], layer = expectedPairs[2 * p + 1];
        const int row = rows[layer];
        const Rgba expected = Expected(kPalettes[row / kPaletteSide], row % kPaletteSide, value);
        // An assertion stops at the first wrong pixel instead of reporting up to 640 of them.
        ASSERT_EQ(Entry(texture->pixels + 4 * p), expected) << "pixel " << p;
    }
}

}  // namespace
