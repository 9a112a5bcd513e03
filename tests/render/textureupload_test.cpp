/*
 * Uploads textures built in memory and reads the result back from GL, so the checks see what the
 * driver holds. MakeTexture and MakeChain fill in the fields of the texture data, UploadToGL
 * creates the names in glNames, and the test binds one of them before it reads a level or a
 * parameter. The tests on compressed data are skipped when the driver lacks the formats.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/mediabuilders.h"
#include "texturetestsupport.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/texture.h"

namespace rendertest {
namespace {

using Bytes = std::vector<uint8_t>;

// Texture data built in the test, uploaded through the render API's upload entries.
CVeyTextureBasic* MakeTexture(int width, int height, int bytes, const Bytes& pixels) {
    auto* texture = new CVeyTextureBasic("uploaded", "uploaded");
    texture->width = width;
    texture->height = height;
    texture->bytesPerPixel = bytes;
    texture->mipmap = 0;
    texture->loaded = 1;
    // The texture gets a heap copy of its own, so the caller's vector may be a temporary.
    texture->pixels = static_cast<uint8_t*>(std::malloc(pixels.size()));
    std::memcpy(texture->pixels, pixels.data(), pixels.size());
    return texture;
}

using TextureUploadTest = TextureFixture;

// Frames are numbered along the rows of the sheet: frame n is column n % 4, row n / 4. Frame 3
// therefore starts at x 6, y 0 and reads 6, 7, 16, 17.
TEST_F(TextureUploadTest, EachFrameOfASheetGetsItsRectangle) {
    // 8 x 4 luminance, value x + 10 y; 4 x 2 frames of 2 x 2.
    Bytes pixels(32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) pixels[static_cast<size_t>(y * 8 + x)] = static_cast<uint8_t>(x + 10 * y);
    CVeyTextureBasic* sheet = MakeTexture(8, 4, 1, pixels);
    sheet->numx = 4;
    sheet->numy = 2;
    sheet->UploadToGL(0);
    ASSERT_EQ(sheet->glNames.size(), 8u);
    EXPECT_EQ(sheet->currentGLName, sheet->glNames[0]);
    glBindTexture(GL_TEXTURE_2D, sheet->glNames[5]);  // column 1, row 1: x 2, y 2
    int width = 0;
    EXPECT_EQ(ReadLevel(GL_TEXTURE_2D, 0, GL_LUMINANCE, &width), (Bytes{22, 23, 32, 33}));
    EXPECT_EQ(width, 2);
    glBindTexture(GL_TEXTURE_2D, sheet->glNames[3]);
    EXPECT_EQ(ReadLevel(GL_TEXTURE_2D, 0, GL_LUMINANCE), (Bytes{6, 7, 16, 17}));
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
    // Choosing a frame switches the current name to one that is already uploaded.
    sheet->SetFrame(5);
    EXPECT_EQ(sheet->currentGLName, sheet->glNames[5]);
    CVeyTexture::Release(sheet);
}

// The faces lie one below the other in a 2 x 12 strip. The tens digit of a value gives the face
// and the units the pixel, so each readback shows both which target a face went to and how it was
// turned.
TEST_F(TextureUploadTest, CubeFacesInOrderWithTheirTurns) {
    Bytes pixels(2 * 12);
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < 4; ++i) pixels[static_cast<size_t>(face * 4 + i)] = static_cast<uint8_t>(face * 10 + i);
    CVeyTextureBasic* cube = MakeTexture(2, 12, 1, pixels);
    cube->cube = 1;
    veyActiveTexture(0);
    cube->UploadToGL(0);
    // bound starts at -1, so a query that wrote nothing could not pass for the expected 0.
    GLint active = 0, bound = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    // The upload has to leave unit 0 active and no cube map bound there, since later GL calls
    // depend on both.
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_EQ(bound, 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube->glNames[0]);
    struct Face {
        GLenum target;
        Bytes expected;
    };
    // Turns run clockwise: face 1 is 10 11 over 12 13 and becomes 12 10 over 13 11. The negative
    // side comes first for X, but the positive side for Y and Z.
    const Face faces[] = {{GL_TEXTURE_CUBE_MAP_NEGATIVE_X, {1, 3, 0, 2}},      // 3 quarter turns
                          {GL_TEXTURE_CUBE_MAP_POSITIVE_X, {12, 10, 13, 11}},  // 1
                          {GL_TEXTURE_CUBE_MAP_POSITIVE_Y, {20, 21, 22, 23}},  // 0
                          {GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, {33, 32, 31, 30}},  // 2
                          {GL_TEXTURE_CUBE_MAP_POSITIVE_Z, {43, 42, 41, 40}},  // 2
                          {GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, {50, 51, 52, 53}}}; // 0
    for (const Face& face : faces) EXPECT_EQ(ReadLevel(face.target, 0, GL_LUMINANCE), face.expected);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    CVeyTexture::Release(cube);
}

// A height map of 257 x 257 is brought down to 256 and turned into normals. A constant height has
// no slope, so the normal points straight out: 128, 128, 255. At 300 x 300 the image is refused.
TEST_F(TextureUploadTest, BumpMapsBecomeNormalMapsWithAFullChain) {
    CVeyTextureBasic* bump = MakeTexture(257, 257, 1, Bytes(257 * 257, 40));
    bump->isBumpMap = 1;
    bump->mipmap = 1;
    bump->UploadToGL(0);
    glBindTexture(GL_TEXTURE_2D, bump->glNames[0]);
    int width = 0, height = 0;
    const Bytes top = ReadLevel(GL_TEXTURE_2D, 0, GL_RGBA, &width, &height);
    // Both sides in one number: 256 x 1000 + 256.
    EXPECT_EQ(width * 1000 + height, 256256);
    EXPECT_EQ(Bytes(top.begin(), top.begin() + 4), (Bytes{128, 128, 255, 255}));  // flat, stored as BGRA
    ReadLevel(GL_TEXTURE_2D, 8, GL_RGBA, &width, &height);
    EXPECT_EQ(width * 10 + height, 11);  // nine levels, 256 down to 1
    CVeyTexture::Release(bump);

    CVeyTextureBasic* refused = MakeTexture(300, 300, 1, Bytes(300 * 300, 40));
    refused->isBumpMap = 1;
    refused->clamp = 1;
    refused->UploadToGL(0);
    glBindTexture(GL_TEXTURE_2D, refused->glNames[0]);
    ReadLevel(GL_TEXTURE_2D, 0, GL_RGBA, &width);
    EXPECT_EQ(width, 0);  // nothing uploaded ...
    GLint wrapS = 0, wrapT = 0, minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    // clamp 1 affects S and leaves T repeating. A new GL texture starts with
    // GL_NEAREST_MIPMAP_LINEAR, so the GL_LINEAR below shows that the filter was really set.
    EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);  // ... but the parameters are set
    EXPECT_EQ(wrapT, GL_REPEAT);
    EXPECT_EQ(minFilter, GL_LINEAR);
    CVeyTexture::Release(refused);
}

// With mipmap set, GL must hold a level 1 although only the top level was given: half of 3,
// rounded down, is 1. filter 0 then picks the nearest variant of the mipmapped filters.
TEST_F(TextureUploadTest, PlainDepthsAndMipmaps) {
    CVeyTextureBasic* rgb = MakeTexture(3, 1, 3, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9});  // rows not 4-aligned
    rgb->mipmap = 1;
    rgb->filter = 0;
    rgb->UploadToGL(0);
    glBindTexture(GL_TEXTURE_2D, rgb->glNames[0]);
    EXPECT_EQ(ReadLevel(GL_TEXTURE_2D, 0, GL_RGB), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    int width = 0;
    ReadLevel(GL_TEXTURE_2D, 1, GL_RGB, &width);
    EXPECT_EQ(width, 1);  // generated level
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_NEAREST_MIPMAP_NEAREST);
    CVeyTexture::Release(rgb);
}

// Compressed chains need the driver's formats.
bool Offers(const char* extension) { return glewIsSupported(extension) != 0; }

// compressedSize is the top level alone: 8 x 8 pixels are four 4 x 4 blocks of 8 bytes, 32 in all.
// compressedBytes is the whole chain and limits how far the upload may walk.
CVeyTextureBasic* MakeChain(const Bytes& chain, int kind, int format) {
    CVeyTextureBasic* texture = MakeTexture(8, 8, 3, chain);
    texture->compressedKind = kind;
    texture->compressedSize = 32;
    texture->compressedBytes = static_cast<int64_t>(chain.size());
    texture->format = format;
    texture->mipmap = 1;
    return texture;
}

TEST_F(TextureUploadTest, CompressedChainsAndAShortChainStoppingEarly) {
    if (!Offers("GL_EXT_texture_compression_s3tc")) GTEST_SKIP() << "the driver offers no DXT formats";
    CVeyTextureBasic* full = MakeChain(support::BuildMipChain(8, 8, 3, false), 2, 7);
    full->UploadToGL(0);
    glBindTexture(GL_TEXTURE_2D, full->glNames[0]);
    GLint size = 0, width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &width);
    // Even a 1 x 1 level takes a whole block of 8 bytes.
    EXPECT_EQ(size, 8);
    EXPECT_EQ(width, 1);
    Bytes level1(8);
    glGetCompressedTexImage(GL_TEXTURE_2D, 1, level1.data());
    // Level 1 starts 32 bytes into the chain and is a single block filled with 2, so a wrong
    // offset would show here.
    EXPECT_EQ(level1, Bytes(8, 2));
    CVeyTexture::Release(full);

    // Two levels only: the walk stops before passing the bytes held.
    CVeyTextureBasic* shortChain = MakeChain(support::BuildMipChain(8, 8, 3, false, 2), 2, 7);
    // The chain holds 32 + 8 = 40 bytes, and level 2 would end at 48.
    shortChain->UploadToGL(0);
    glBindTexture(GL_TEXTURE_2D, shortChain->glNames[0]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 4);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0);
    GLint maxLevel = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    // The last level present has to be declared: with a mipmapped filter, GL treats a texture as
    // incomplete when levels up to its maximum are missing.
    EXPECT_EQ(maxLevel, 1);
    CVeyTexture::Release(shortChain);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A 4-byte header stands before each level, so the full chain is 4 x 4 + 32 + 8 + 8 + 8 = 72
// bytes, and the offset of a level has to count the headers in front of it.
TEST_F(TextureUploadTest, KtxChainsStepOverTheirLevelHeaders) {
    if (!Offers("GL_ARB_ES3_compatibility")) GTEST_SKIP() << "the driver offers no ETC2 formats";
    CVeyTextureBasic* ktx = MakeChain(support::BuildMipChain(8, 8, 3, true), 3, 12);
    EXPECT_EQ(ktx->GetMipHeaderSize(), 4);
    ktx->UploadToGL(0);
    glBindTexture(GL_TEXTURE_2D, ktx->glNames[0]);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 1);
    CVeyTexture::Release(ktx);
    // One byte short of the last level: three levels.
    Bytes cut = support::BuildMipChain(8, 8, 3, true);
    // With 71 bytes left, level 3 would end at 72, so the walk stops after level 2, which is 8 >>
    // 2 = 2 pixels wide.
    cut.pop_back();
    CVeyTextureBasic* shortKtx = MakeChain(cut, 3, 12);
    shortKtx->UploadToGL(0);
    glBindTexture(GL_TEXTURE_2D, shortKtx->glNames[0]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 2);
    CVeyTexture::Release(shortKtx);
    // A level passed with the wrong byte count would leave a GL error here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace rendertest
