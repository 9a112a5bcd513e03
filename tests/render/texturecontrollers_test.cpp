/*
 * Checks the procedural texture controllers at two levels. Some tests build a controller directly
 * on hand-made pixels and call its steps themselves, setting fields such as lastFrame so that an
 * update is due. The others serve an image with a TXI text, let a frame update load the texture
 * and attach the controller, and then drive it through Bind. On that second path VeyFrameTime sets
 * how far a step goes, and a new VeyTextureFrameUpdate has to come before each Bind that should
 * advance the animation.
 */
#include "veyra/render/texturecontrollers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plat/sys/random.h"
#include "texturetestsupport.h"
#include "veyra/render/frameclock.h"
#include "veyra/render/texture.h"
#include "veyra/render/texturebudget.h"

namespace rendertest {
namespace {

using Bytes = std::vector<uint8_t>;

// An acquired texture is a handle; its controller and GL names are found on the data it resolves
// to.
CVeyTextureBasic* BasicOf(CVeyTexture* texture) { return texture->Resolve()->AsBasic(); }

// Texture data with pixels of its own, outside any refresh.
CVeyTextureBasic* WithPixels(int width, int height, int bytes) {
    auto* texture = new CVeyTextureBasic("procedural", "procedural");
    texture->width = width;
    texture->height = height;
    texture->bytesPerPixel = bytes;
    texture->loaded = 1;
    const size_t size = static_cast<size_t>(width) * height * bytes;
    // Byte i holds i modulo 256, so in a small one-byte image each value tells its position. No
    // test frees this buffer; from here on it belongs to the texture.
    texture->pixels = static_cast<uint8_t*>(std::malloc(size));
    for (size_t i = 0; i < size; ++i) texture->pixels[i] = static_cast<uint8_t>(i);
    return texture;
}

using TextureControllerTest = TextureFixture;

// The first use of a numbered key fills its list to four neutral entries, 1 for scale and 0 for
// translation, and then sets its own. MapChannels spreads one field byte over the channels of a
// pixel and returns a heap block that the caller frees.
TEST_F(TextureControllerTest, ChannelKeysAndTheChannelMapping) {
    CVeyTextureBasic* texture = WithPixels(1, 1, 4);
    PerlinTextureController controller(texture);
    controller.ParseLine("channelscale1 0.5", nullptr);
    ASSERT_EQ(controller.channelscale.count, 4);
    EXPECT_FLOAT_EQ(controller.channelscale[0], 1.0f);
    EXPECT_FLOAT_EQ(controller.channelscale[1], 0.5f);
    // A negative scale is ignored, so the 0.5 from before stays.
    controller.ParseLine("channelscale1 -1", nullptr);
    EXPECT_FLOAT_EQ(controller.channelscale[1], 0.5f);
    controller.ParseLine("channeltranslate0 0.5", nullptr);
    ASSERT_EQ(controller.channeltranslate.count, 4);
    EXPECT_FLOAT_EQ(controller.channeltranslate[3], 0.0f);
    controller.ParseLine("distort TRUE", nullptr);
    controller.ParseLine("speed 2.5", nullptr);
    EXPECT_EQ(controller.distort, 1);
    EXPECT_FLOAT_EQ(controller.speed, 2.5f);

    // Four bytes: 200 x 1.0 + 0.5 x 255 wraps to 71; 200 x 0.5 = 100.
    const uint8_t field[1] = {200};
    // 0.5 x 255 is 127.5 and the sum 327.5; cut to 327, modulo 256, it gives 71. Channels 2 and 3
    // have neutral entries and pass 200 through.
    uint8_t* mapped = controller.MapChannels(field);
    EXPECT_EQ(Bytes(mapped, mapped + 4), (Bytes{71, 100, 200, 200}));
    std::free(mapped);
    // Two bytes: nibble channels from field >> 4.
    texture->bytesPerPixel = 2;
    // Emptying both lists drops the earlier settings, so only the translation set next applies.
    controller.channelscale.count = 0;
    controller.channeltranslate.count = 0;
    controller.ParseLine("channeltranslate0 1.0", nullptr);  // (15 + 15) & 15 = 14
    const uint8_t high[1] = {0xF0};
    mapped = controller.MapChannels(high);
    // Channel 0 sits in the low nibble of the first byte: it becomes 14 and the other three stay
    // 15, hence 0xFE and 0xFF.
    EXPECT_EQ(Bytes(mapped, mapped + 2), (Bytes{0xFE, 0xFF}));
    std::free(mapped);
    CVeyTexture::Release(texture);
}

// Distort makes each output pixel by reading the base copy at an offset taken from the field. As
// pixel values equal positions, an output value names its source: 5 is row 1, column 1.
TEST_F(TextureControllerTest, DistortOffsetsWithAndWithoutTheAngle) {
    CVeyTextureBasic* texture = WithPixels(4, 4, 1);  // pixel value = row x 4 + column
    WaveTextureController controller(texture);
    controller.CopyBase();
    auto distorted = [&](uint8_t value) {
        const Bytes field(16, value);
        // The caller does not own the result, so the bytes are copied out before the next call can
        // change them.
        const uint8_t* out = controller.Distort(field.data());
        return out != nullptr ? Bytes(out, out + 16) : Bytes{};
    };
    controller.distortangle = 0;
    controller.distortionamplitude = 1.5f;
    // 255: s = 1, offset trunc(1.5 - 0.5) = 1 in both directions.
    EXPECT_EQ(distorted(255)[0], 5);
    EXPECT_EQ(distorted(255)[15], 0);  // wraps to row 0, column 0
    // 0: s = -127 / 128, offset trunc(-1.99) = -1.
    EXPECT_EQ(distorted(0)[5], 0);
    // With the angle on, the field value picks a direction instead of a signed distance: 64 of 256
    // is a quarter turn.
    controller.distortangle = 1;
    controller.distortionamplitude = 2.0f;
    EXPECT_EQ(distorted(0)[0], 4);   // angle 0: one row down, the same column
    EXPECT_EQ(distorted(64)[0], 1);  // a quarter turn: the next column
    CVeyTexture::Release(texture);

    CVeyTextureBasic* odd = WithPixels(6, 4, 1);
    WaveTextureController refused(odd);
    refused.CopyBase();
    const Bytes field(24, 0);
    EXPECT_EQ(refused.Distort(field.data()), nullptr);  // not a power of two
    CVeyTexture::Release(odd);
    // Both sides are powers of two here, so the refusal comes from the size, 512 x 256 x 4 =
    // 524288 bytes.
    CVeyTextureBasic* large = WithPixels(512, 256, 4);
    WaveTextureController tooLarge(large);
    tooLarge.CopyBase();
    const Bytes bigField(512 * 256, 0);
    EXPECT_EQ(tooLarge.Distort(bigField.data()), nullptr);  // beyond the shared buffer
    CVeyTexture::Release(large);
}

TEST_F(TextureControllerTest, PerlinOctavesBlendingAndOneUpdateAFrame) {
    CVeyTextureBasic* square = WithPixels(64, 64, 4);
    PerlinTextureController noise(square);
    plat::sys::CrtSrand(7);
    std::free(noise.Generate(64));
    const int afterGenerate = plat::sys::CrtRand();
    // Seeding again and drawing the expected 5456 values must leave the generator where Generate
    // left it; a different count would show in the next value.
    plat::sys::CrtSrand(7);
    for (int i = 0; i < 16 + 64 + 256 + 1024 + 4096; ++i) plat::sys::CrtRand();  // grids of 4 ... 64 cells
    EXPECT_EQ(afterGenerate, plat::sys::CrtRand());
    CVeyTexture::Release(square);

    CVeyTextureBasic* wide = WithPixels(8, 4, 4);
    PerlinTextureController refused(wide);
    refused.Init();
    EXPECT_EQ(refused.initialised, 0);  // not square
    CVeyTexture::Release(wide);

    AddRgba("noise", 4, 4);
    Txi()["noise"] = "proceduretype perlin\n";
    CVeyTexture* texture = VeyTextureAcquire("noise", nullptr, 0);
    VeyTextureFrameUpdate();
    auto* perlin = dynamic_cast<PerlinTextureController*>(BasicOf(texture)->controller);
    ASSERT_NE(perlin, nullptr);
    ASSERT_EQ(perlin->initialised, 1);
    // Known fields replace the generated noise, one byte for each of the 4 x 4 pixels, so that the
    // blend can be worked out by hand.
    std::memset(perlin->noiseA, 0, 16);
    std::memset(perlin->noiseB, 200, 16);
    perlin->phase = 0.0f;
    VeyFrameTime = 0.0625f;  // phase + 0.25
    VeyTextureFrameUpdate();
    texture->Bind(-1);
    texture->Bind(-1);  // the same texture frame: no second update
    EXPECT_FLOAT_EQ(perlin->phase, 0.25f);
    glBindTexture(GL_TEXTURE_2D, VeyTextureGLName(texture));
    const Bytes pixels = ReadLevel(GL_TEXTURE_2D, 0, GL_RGBA);
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 4), (Bytes{50, 50, 50, 50}));  // 0.75 x 0 + 0.25 x 200
    // The frame update below would make a new step due, so an unchanged phase shows that the
    // switch works.
    VeyTextureSetAnimated(texture, false);
    VeyTextureFrameUpdate();
    texture->Bind(-1);
    EXPECT_FLOAT_EQ(perlin->phase, 0.25f);  // switched off
    CVeyTexture::Release(texture);
}

// A field that is level in both time steps has no slopes to move it, so the results show the clamp
// alone: 100 stays, 250 comes down to 215 and 0 rises to 40.
TEST_F(TextureControllerTest, WaveFieldsStayWithinTheirClamp) {
    CVeyTextureBasic* texture = WithPixels(4, 4, 4);
    WaveTextureController wave(texture);
    wave.Init();
    ASSERT_EQ(wave.initialised, 1);
    VeyFrameTime = 1.0f;  // limited to 0.04
    struct Case {
        float level;
        float expected;
    };
    for (const Case c : {Case{100.0f, 100.0f}, Case{250.0f, 215.0f}, Case{0.0f, 40.0f}}) {
        for (int i = 0; i < 16; ++i) wave.current[i] = wave.previous[i] = c.level;
        // Update works once per texture frame; setting lastFrame one back makes it due without a
        // frame update.
        wave.lastFrame = VeyTextureFrameCounter() - 1;
        wave.Update();
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(wave.current[i], c.expected, 1e-3f) << c.level;
    }
    CVeyTexture::Release(texture);
}

// The blinker must turn from row 2 to column 2 in one step. The first byte of a cell is its life,
// 255 or 0; the next two differ between living cells (4, 4) and one that just died (0, 128).
TEST_F(TextureControllerTest, LifeRuleEveryFifthFrame) {
    CVeyTextureBasic* texture = WithPixels(6, 6, 4);
    LifeTextureController life(texture);
    life.Init();
    ASSERT_EQ(life.initialised, 1);
    // A horizontal blinker on row 2, columns 1 to 3.
    auto cell = [&](int row, int column) { return &life.state[static_cast<size_t>(row * 6 + column) * 4]; };
    // All 36 cells are overwritten, so nothing that Init put there affects the neighbour counts.
    for (int i = 0; i < 36; ++i) std::memcpy(&life.state[static_cast<size_t>(i) * 4], "\0\0\0\xFF", 4);
    for (int column = 1; column <= 3; ++column) cell(2, column)[0] = 255;
    life.lastFrame = VeyTextureFrameCounter() - 4;
    life.Update();
    // This end cell dies in the first step, so finding it at 255 shows that no step was taken.
    EXPECT_EQ(cell(2, 1)[0], 255);  // four frames: nothing yet
    life.lastFrame = VeyTextureFrameCounter() - 5;
    life.Update();
    EXPECT_EQ(Bytes(cell(2, 2), cell(2, 2) + 4), (Bytes{255, 4, 4, 255}));  // two neighbours: lives
    EXPECT_EQ(Bytes(cell(1, 2), cell(1, 2) + 4), (Bytes{255, 4, 4, 255}));  // three: born
    EXPECT_EQ(Bytes(cell(2, 1), cell(2, 1) + 4), (Bytes{0, 0, 128, 255}));  // one: dies
    EXPECT_EQ(cell(0, 0)[0], 0);
    CVeyTexture::Release(texture);
}

// Grid sizes from the TXI text are limited to 1 ... 256. Rendering is spread over texture frames:
// phase 0 fills the upper four rows, phase 1 the lower four. Phase and accumulator are global, not
// part of the controller, so the fixture resets them before each test.
TEST_F(TextureControllerTest, VarrowPhasesOverThreeTextureFrames) {
    AddRgba("ripple", 8, 8);
    Txi()["ripple"] = "proceduretype varrow\ndistort 1\nvarrowwidth 0\nvarrowheight 100000\n";
    CVeyTexture* texture = VeyTextureAcquire("ripple", nullptr, 0);
    VeyTextureFrameUpdate();
    auto* varrow = dynamic_cast<VarrowTextureController*>(BasicOf(texture)->controller);
    ASSERT_NE(varrow, nullptr);
    EXPECT_EQ(varrow->gridWidth, 1);
    EXPECT_EQ(varrow->gridHeight, 256);
    varrow->gridWidth = 15;  // the default grid again, for the rendering
    varrow->gridHeight = 15;
    // Cleared so that Init sets the controller up again for the changed grid.
    varrow->initialised = 0;
    varrow->Init();
    VeyFrameTime = 0.05f;
    auto rendered = [&](int firstRow, int lastRow) {
        for (int i = firstRow * 8; i < lastRow * 8; ++i)
            if (varrow->output[i] != 0) return true;
        return false;
    };
    VeyTextureFrameUpdate();
    texture->Bind(-1);
    EXPECT_EQ(VeyVarrowPhase(), 0);
    // 0.05 less one step of 0.03 leaves 0.02.
    EXPECT_NEAR(VeyVarrowAccumulator(), 0.02f, 1e-5f);
    EXPECT_TRUE(rendered(0, 4));
    EXPECT_FALSE(rendered(4, 8));
    VeyTextureFrameUpdate();
    texture->Bind(-1);
    EXPECT_EQ(VeyVarrowPhase(), 1);
    EXPECT_TRUE(rendered(4, 8));
    VeyTextureFrameUpdate();
    texture->Bind(-1);
    EXPECT_EQ(VeyVarrowPhase(), 2);
    VeyResetVarrowState();
    VeyFrameTime = 0.01f;  // below the step: the accumulator only grows
    VeyTextureFrameUpdate();
    texture->Bind(-1);
    EXPECT_EQ(VeyVarrowPhase(), -1);
    EXPECT_NEAR(VeyVarrowAccumulator(), 0.01f, 1e-6f);
    CVeyTexture::Release(texture);
}

// At 2 frames a second a picture stays for 0.5 s. One update of 0.3 s is too short and two make
// 0.6, so the sheet moves on at every second bind. The extra 0.1 is dropped; carried over, it
// would make some frames show only once. The eighth change wraps from 7 to 0.
TEST_F(TextureControllerTest, FrameCyclingShowsEachFrameInTurn) {
    AddRgba("torch", 8, 4);
    Txi()["torch"] = "proceduretype cycle\nnumx 4\nnumy 2\nfps 2\n";
    CVeyTexture* texture = VeyTextureAcquire("torch", nullptr, 0);
    VeyTextureFrameUpdate();
    CVeyTextureBasic* data = BasicOf(texture);
    ASSERT_EQ(data->glNames.size(), 8u);
    VeyFrameTime = 0.3f;
    std::vector<int> shown;
    for (int frame = 0; frame < 16; ++frame) {
        VeyTextureFrameUpdate();
        texture->Bind(-1);
        // GL names can be any numbers, so the position in glNames is recorded; a name not in the
        // list would give 8 and fail the comparison.
        const auto found = std::find(data->glNames.begin(), data->glNames.end(), data->currentGLName);
        shown.push_back(static_cast<int>(found - data->glNames.begin()));
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 0}));
    CVeyTexture::Release(texture);
}

}  // namespace
}  // namespace rendertest
