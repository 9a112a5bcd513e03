/*
 * Checks texture handles and the data behind them, from lookup and descriptions to decoded pixels,
 * palettes, GL upload and replacement. A test fills in-memory image and description tables such as
 * Tga() and Txi(), then acquires a handle, which applies the description at once but loads no
 * image. Pixels arrive either through a direct LoadPixels, which leaves them in memory to inspect,
 * or through VeyTextureFrameUpdate, which also uploads them. Table entries therefore have to be in
 * place before the acquire or load that reads them. Registered textures and the palette buffer are
 * shared state, so tests release their handles and free the palettes they loaded.
 */
#include "veyra/render/texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "support/mediabuilders.h"
#include "texturetestsupport.h"
#include "veyra/render/texturebudget.h"
#include "veyra/render/texturecontrollers.h"

namespace rendertest {
namespace {

// Goes through the handle to the shared data so tests can read fields directly. Only a null handle
// is checked for: a handle that reaches no data must not be passed here, which is why the empty
// handle below is queried through its own methods.
CVeyTextureBasic* DataOf(CVeyTexture* texture) { return texture != nullptr ? texture->Resolve()->AsBasic() : nullptr; }

using TextureTest = TextureFixture;

// The body acquires nothing, so the lookup succeeds only if the palette was registered before the
// test began.
TEST_F(TextureTest, MasterPaletteComesFromAPlainEngineInit) {
    CVeyTextureBasic* palette = VeyTextureFind("masterPalette", nullptr, nullptr, 0, 1);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->builtIn, 1);
    EXPECT_EQ(palette->width, 256);
    EXPECT_EQ(palette->downsampleMax, 0);
    EXPECT_FALSE(palette->IsMissing());
}

TEST_F(TextureTest, HandlesShareOneTextureDataUntilTheLastRelease) {
    AddRgba("brick", 4, 4);
    CVeyTexture* first = VeyTextureAcquire("brick", nullptr, 0);
    CVeyTexture* second = VeyTextureAcquire("BRICK", nullptr, 0);
    ASSERT_NE(first, nullptr);
    // Each acquire makes a new handle even when the name matches. The spelling BRICK reaches the
    // same data because names compare without regard to case.
    ASSERT_NE(first, second);
    CVeyTextureBasic* data = DataOf(first);
    EXPECT_EQ(DataOf(second), data);
    EXPECT_EQ(data->SafePointerCount(), 2);
    CVeyTexture::Release(data);  // still referred to: nothing happens
    EXPECT_EQ(VeyAllTextures().size(), 2u);
    CVeyTexture::Release(first);
    EXPECT_EQ(second->GetWidth(), 2);  // not loaded yet: the initial size
    // Acquiring only registers the texture. The frame update loads the 4 x 4 image and gives it a
    // GL name, so the width changes from 2 to 4 here.
    VeyTextureFrameUpdate();
    EXPECT_EQ(second->GetWidth(), 4);
    EXPECT_NE(VeyTextureGLName(second), 0u);
    CVeyTexture::Release(second);
    // Releasing the second handle dropped the count to zero, which also takes the data out of the
    // registry.
    EXPECT_EQ(VeyTextureFind("brick", nullptr, nullptr, 0, 1), nullptr);

    // A handle that reaches no texture data answers 0, false or null.
    CVeyTexture empty;
    EXPECT_TRUE(empty.IsMissing());
    EXPECT_EQ(empty.GetName(), nullptr);
    EXPECT_EQ(empty.GetWidth(), 0);
    // The format is not 0 without data but 7, the same value a texture with a missing image
    // reports in the load test.
    EXPECT_EQ(empty.GetFormat(), 7);
    empty.DisableDistortion();
    empty.Bind(0);
    EXPECT_EQ(VeyTextureGLName(nullptr), 0u);
    EXPECT_EQ(VeyTextureAcquire(std::string(32, 'n').c_str(), nullptr, 0), nullptr);  // names beyond 31
}

TEST_F(TextureTest, KeysWrapIn32BitsAndFindsCompareRows) {
    // The key is a product of lower-cased character codes and row terms, taken modulo 2141413141.
    // The case has to be folded first, or names that compare equal would get different keys.
    EXPECT_EQ(VeyTextureKey("ab", nullptr, 0), 9506u);  // 97 x 98
    const int rows[2] = {5, 2};
    // A row's term is 1024 times its index plus its value, so the order of rows matters: here 5
    // and 1024 + 2 = 1026. The product 9506 x 5 x 1026 = 48765780 is below the modulus and stays
    // as it is.
    EXPECT_EQ(VeyTextureKey("ab", rows, 2), 9506u * 5u * (1024u + 2u) % 2141413141u);
    // 122^5 wraps at 2^32 before the modulus: 27027081632 - 6 x 2^32 = 1257277856.
    EXPECT_EQ(VeyTextureKey("ZZZZZ", nullptr, 0), 1257277856u);
    const int zeroRow[1] = {0};
    EXPECT_EQ(VeyTextureKey("", zeroRow, 1), 0u);  // a zero term leaves the key 0 ...
    const int rowsAfterZero[2] = {0, 3};
    EXPECT_EQ(VeyTextureKey("", rowsAfterZero, 2), 1027u);  // ... and the next term restarts it

    CVeyTexture* plain = VeyTextureAcquire("cloth", nullptr, 0);
    // A different file name gives this handle data of its own. SetPaletteRows then moves that data
    // to the file cloth with rows 5 and 2, so two textures share a file and differ only in rows.
    CVeyTexture* coloured = VeyTextureAcquire("cloth_red", "cloth2", 0);
    CVeyTexture::SetPaletteRows(coloured, "cloth", rows, 2);
    EXPECT_EQ(DataOf(coloured)->paletteRowCount, 2);
    // With a last argument of 0 the search goes by file name and rows, and the name x plays no
    // part. With 1, as for cloth_red below, it goes by name and finds the data although no rows
    // are given.
    EXPECT_EQ(VeyTextureFind("x", "CLOTH", rows, 2, 0), DataOf(coloured));
    EXPECT_EQ(VeyTextureFind("x", "cloth", nullptr, 0, 0), DataOf(plain));
    const int otherRows[2] = {5, 3};
    EXPECT_EQ(VeyTextureFind("x", "cloth", otherRows, 2, 0), nullptr);
    EXPECT_EQ(VeyTextureFind("cloth_red", nullptr, nullptr, 0, 1), DataOf(coloured));
    // Registration keeps the list ordered by key.
    const auto& all = VeyAllTextures();
    // This runs after SetPaletteRows has changed registered data, so the order must survive that
    // change too. Equal keys may stand next to each other.
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LE(all[i - 1]->key, all[i]->key);
    CVeyTexture::Release(plain);
    CVeyTexture::Release(coloured);
}

TEST_F(TextureTest, DescriptionKeysFontKeysAndLists) {
    int mapping[2] = {7, 9};
    // One text covers the syntax the parser must accept: leading blanks, keys in mixed case, and
    // flags written as numbers or words. A coordinate list either gives its count, as
    // upperleftcoords 2, or runs until endlist.
    std::string text =
        "  filerange 0\nDefaultWidth 16\ndefaultheight 8\ndownsamplemax 5\ndownsamplemin 2\nmipmap 0\nfilter false\n"
        "maptexelstopixels 1\ngamma 2.2\nisbumpmap 0\nclamp 3\nalphamean 0.5\nisdiffusebumpmap 0\n"
        "isspecularbumpmap FALSE\nbumpmapscaling 3.5\nspecularcolor 0.1 0.2 0.3\nnumx 4\nnumy 2\ncube 0\n"
        "bumpintensity 0.75\ntemporary 1\nuseglobalalpha 1\nisenvironmentmapped 1\npltreplacement 1\n"
        "numchars TRUE\nfontheight 0.5\nbaselineheight 0.25\nspacingR 0.125\nupperleftcoords 2\n0 1 0\n1 1 0\n"
        "lowerrightcoords\n1 0 0\nendlist\ncols 16\ndbmapping 2 r\n";
    // The r form of dbmapping is followed by raw ints, here 8 bytes for two entries. They contain
    // zero bytes, and the 9 is a tab when read as text, so they are appended with an explicit
    // length and the parser must step over them by count.
    text.append(reinterpret_cast<const char*>(mapping), sizeof mapping);
    text += "rows 8\n";
    Txi()["sheet"] = text;
    CVeyTexture* texture = VeyTextureAcquire("sheet", nullptr, 0);
    CVeyTextureBasic* data = DataOf(texture);
    EXPECT_EQ(data->defaultWidth, 16);
    EXPECT_EQ(data->defaultHeight, 8);
    EXPECT_EQ(data->downsampleMax, 5);
    EXPECT_EQ(data->downsampleMin, 2);
    // A downsamplemin above the current level raises the level as well. A later case relies on
    // this 2.
    EXPECT_EQ(data->currentLevel, 2);
    EXPECT_EQ(data->mipmap, 0);
    EXPECT_EQ(data->filter, 0);
    EXPECT_EQ(data->mapTexelsToPixels, 1);
    EXPECT_FLOAT_EQ(data->gamma, 2.2f);
    EXPECT_EQ(data->clamp, 3);
    EXPECT_FLOAT_EQ(data->alphaMean, 0.5f);
    EXPECT_EQ(data->isDiffuseBumpMap, 0);
    EXPECT_EQ(data->isSpecularBumpMap, 0);
    EXPECT_FLOAT_EQ(data->bumpMapScaling, 3.5f);
    EXPECT_FLOAT_EQ(data->specularColor.z, 0.3f);
    EXPECT_EQ(data->numx, 4);
    EXPECT_EQ(data->numy, 2);
    EXPECT_FLOAT_EQ(data->bumpIntensity, 0.75f);
    // The four flags are checked in one sum, where each contributes 1.
    EXPECT_EQ(data->temporary + data->useGlobalAlpha + data->isEnvironmentMapped + data->pltReplacement, 4);
    ASSERT_NE(data->fontInfo, nullptr);
    // The word TRUE is stored as 1 even in this numeric field.
    EXPECT_EQ(data->fontInfo->numchars, 1);
    EXPECT_FLOAT_EQ(data->fontInfo->spacingR, 0.125f);
    ASSERT_EQ(data->fontInfo->upperleftcoords.count, 2);
    EXPECT_FLOAT_EQ(data->fontInfo->upperleftcoords[1].x, 1.0f);
    ASSERT_EQ(data->fontInfo->lowerrightcoords.count, 1);
    ASSERT_EQ(data->fontInfo->dbmapping.count, 2);
    EXPECT_EQ(data->fontInfo->dbmapping[1], 9);
    EXPECT_EQ(data->fontInfo->cols, 16);
    EXPECT_EQ(data->fontInfo->rows, 8);  // the line after the raw bytes

    // One line at a time: values from data stay in range.
    struct Case {
        const char* line;
        // A pointer to member lets one loop check a different field in each row.
        int16_t CVeyTextureBasic::*field;
        int expected;
    };
    // The rows are applied in order to the same texture. Values outside a field's range are pulled
    // to its nearest limit, such as 30000 to 2048, but 70000 is first cut to 16 bits: 70000 -
    // 65536 = 4464.
    const Case cases[] = {
        {"numx 0", &CVeyTextureBasic::numx, 1},
        {"numy -7", &CVeyTextureBasic::numy, 1},
        {"numx 70000", &CVeyTextureBasic::numx, 4464},  // low 16 bits of 70000
        {"downsamplemax 99", &CVeyTextureBasic::downsampleMax, 15},
        {"downsamplemin -3", &CVeyTextureBasic::downsampleMin, 0},
        {"downsamplemin 0", &CVeyTextureBasic::currentLevel, 2},  // 0 does not lower the level
        {"filerange -4", &CVeyTextureBasic::fileRange, 0},
        {"defaultwidth 0", &CVeyTextureBasic::defaultWidth, 1},
        {"defaultheight 30000", &CVeyTextureBasic::defaultHeight, 2048},
    };
    for (const Case& c : cases) {
        VeyTextureApplyDescriptionLine(texture, c.line);
        EXPECT_EQ(data->*c.field, c.expected) << c.line;
    }
    CVeyTexture::Release(texture);

    // A description without font coordinates loses its font metrics.
    Txi()["plain"] = "mipmap 1\n";
    CVeyTexture* plain = VeyTextureAcquire("plain", nullptr, 0);
    EXPECT_EQ(DataOf(plain)->fontInfo, nullptr);
    CVeyTexture::Release(plain);
    // Names holding path characters never open a description.
    Txi()["a/b"] = "numx 3\n";
    CVeyTexture* pathLike = VeyTextureAcquire("a/b", nullptr, 0);
    // numx keeps its initial 1 rather than the 3 in the table, which shows the description was not
    // read.
    EXPECT_EQ(DataOf(pathLike)->numx, 1);
    CVeyTexture::Release(pathLike);
}

TEST_F(TextureTest, ProcedureTypesAttachAndRemoveControllers) {
    CVeyTexture* texture = VeyTextureAcquire("flame", nullptr, 0);
    CVeyTextureBasic* data = DataOf(texture);
    struct Case {
        const char* line;
        const char* kind;  // expected controller after the line, null for none
    };
    // The rows build on each other, as all of them act on one texture. A bare proceduretype keeps
    // the perlin controller from the row before, while an unknown type removes the current one.
    // Types are case-sensitive, unlike keys, so Wave counts as unknown.
    const Case cases[] = {{"proceduretype perlin", "perlin"}, {"proceduretype", "perlin"},
                          {"proceduretype Wave", nullptr},    {"proceduretype wave", "wave"},
                          {"proceduretype life", "life"},     {"proceduretype varrow", "varrow"},
                          {"proceduretype cycle", "cycle"},   {"proceduretype water", nullptr}};
    for (const Case& c : cases) {
        VeyTextureApplyDescriptionLine(texture, c.line);
        // Read again on each pass, since the line just applied may have replaced or removed the
        // controller. A null pointer fails every cast and leaves kind empty.
        TextureController* controller = data->controller;
        std::string kind;
        if (dynamic_cast<PerlinTextureController*>(controller)) kind = "perlin";
        if (dynamic_cast<WaveTextureController*>(controller)) kind = "wave";
        if (dynamic_cast<LifeTextureController*>(controller)) kind = "life";
        if (dynamic_cast<VarrowTextureController*>(controller)) kind = "varrow";
        if (dynamic_cast<CycleTIDTextureController*>(controller)) kind = "cycle";
        EXPECT_EQ(kind, c.kind != nullptr ? c.kind : "") << c.line;
        EXPECT_EQ(texture->HasController(), c.kind != nullptr);
    }
    texture->EnableDistortion();  // without a controller: nothing
    CVeyTexture::Release(texture);
}

TEST_F(TextureTest, LoadPixelsPathsThroughTheImageHooks) {
    Tga()["grey"] = TestImage{2, 2, 1, {1, 2, 3, 4}};
    TestImage fourPc{2, 2, 2, std::vector<uint8_t>(8, 0x11)};
    fourPc.format = 9;
    FourPc()["glow"] = fourPc;
    struct Case {
        const char* name;
        const char* txi;
        int bytes, format, width;
        bool missing;
    };
    // A missing image still gets the 2 x 2 size and format 7, and one byte a pixel if it is
    // declared a bump map. The blank row has no image either, but its controller makes it a valid
    // 8 x 4 canvas of four bytes a pixel instead of a missing texture.
    const Case cases[] = {
        {"grey", "", 1, 3, 2, false},
        {"glow", "", 2, 9, 2, false},
        {"nothing", "", 0, 7, 2, true},
        {"nothingbump", "isbumpmap 1\n", 1, 7, 2, true},
        {"blank", "proceduretype life\ndefaultwidth 8\ndefaultheight 4\n", 4, 0, 8, false},
    };
    for (const Case& c : cases) {
        Txi()[c.name] = c.txi;
        CVeyTexture* texture = VeyTextureAcquire(c.name, nullptr, 0);
        CVeyTextureBasic* data = DataOf(texture);
        data->LoadPixels();
        EXPECT_EQ(data->bytesPerPixel, c.bytes) << c.name;
        EXPECT_EQ(data->format, c.format) << c.name;
        EXPECT_EQ(data->width, c.width) << c.name;
        EXPECT_EQ(texture->IsMissing(), c.missing) << c.name;
        // Loaded means that the attempt is over, not that an image was found, so missing textures
        // answer true as well.
        EXPECT_TRUE(texture->IsLoaded()) << c.name;
        if (std::string(c.name) == "blank") {
            ASSERT_NE(data->pixels, nullptr);
            // Index 127 is the last of 8 x 4 x 4 = 128 bytes, so both ends of the generated buffer
            // are read.
            EXPECT_EQ(data->pixels[0] + data->pixels[8 * 4 * 4 - 1], 254);
        }
        // Pixels from a direct LoadPixels are still in memory, so they are freed before the handle
        // goes.
        texture->FreePixels();
        CVeyTexture::Release(texture);
    }
    // A bump map must be one byte a pixel: a colour image becomes a flat 2 x 2 one.
    AddRgba("bumpy", 8, 8);
    Txi()["bumpy"] = "isbumpmap 1\n";
    CVeyTexture* bump = VeyTextureAcquire("bumpy", nullptr, 0);
    DataOf(bump)->LoadPixels();
    // Width and depth in one number: 2 x 100 + 1 = 201.
    EXPECT_EQ(DataOf(bump)->width * 100 + DataOf(bump)->bytesPerPixel, 201);
    EXPECT_TRUE(bump->IsBumpMap());
    EXPECT_EQ(DataOf(bump)->pixels[3], 0);
    bump->FreePixels();
    CVeyTexture::Release(bump);
    // Gamma applies to the loaded pixels.
    Tga()["dim"] = TestImage{1, 1, 1, {64}};
    Txi()["dim"] = "gamma 2\n";
    CVeyTexture* dim = VeyTextureAcquire("dim", nullptr, 0);
    DataOf(dim)->LoadPixels();
    // Each value is raised to 1 / gamma on a 0 to 1 scale and the result is cut, not rounded: the
    // square root of 64 / 255 times 255 is 127.75, which gives 127.
    EXPECT_EQ(DataOf(dim)->pixels[0], 127);
    dim->FreePixels();
    CVeyTexture::Release(dim);
}

TEST_F(TextureTest, FileRangesStackEqualFramesAndRefuseOthers) {
    Tga()["fire0"] = TestImage{1, 1, 1, {10}};
    Tga()["fire01"] = TestImage{1, 1, 1, {11}};  // fire1 is missing: fire01 stands in
    Tga()["fire2"] = TestImage{1, 1, 1, {12}};
    Txi()["fire"] = "filerange 3\n";
    CVeyTexture* fire = VeyTextureAcquire("fire", nullptr, 0);
    DataOf(fire)->LoadPixels();
    ASSERT_FALSE(fire->IsMissing());
    // Frames are stacked vertically in index order, so three 1 x 1 images become one image 1 wide
    // and 3 high.
    EXPECT_EQ(DataOf(fire)->height, 3);
    EXPECT_EQ(std::vector<uint8_t>(DataOf(fire)->pixels, DataOf(fire)->pixels + 3), (std::vector<uint8_t>{10, 11, 12}));
    fire->FreePixels();
    CVeyTexture::Release(fire);

    Tga()["odd0"] = TestImage{1, 1, 1, {1}};
    Tga()["odd1"] = TestImage{2, 1, 1, {1, 2}};
    Txi()["odd"] = "filerange 2\n";
    Txi()["gap"] = "filerange 2\n";
    Tga()["gap0"] = TestImage{1, 1, 1, {1}};
    Txi()["many"] = "filerange 30000\n";
    // One bad frame makes the whole texture missing: odd has frames of widths 1 and 2, gap has no
    // second frame, and many asks for 30000 frames with no images to fill them.
    for (const char* name : {"odd", "gap", "many"}) {
        CVeyTexture* texture = VeyTextureAcquire(name, nullptr, 0);
        DataOf(texture)->LoadPixels();
        EXPECT_TRUE(texture->IsMissing()) << name;
        CVeyTexture::Release(texture);
    }
}

TEST_F(TextureTest, PalettesAndRecolouringThroughPaletteRows) {
    // Palette image row y, column x = (y, x, 9, 255), bottom row first.
    TestImage palette{256, 256, 4, std::vector<uint8_t>(256 * 256 * 4)};
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = &palette.pixels[(static_cast<size_t>(y) * 256 + x) * 4];
            // Each pixel records its own row and column, so a recoloured result shows which
            // palette entry it came from. Both fit a byte because they stop at 255.
            p[0] = static_cast<uint8_t>(y), p[1] = static_cast<uint8_t>(x), p[2] = 9, p[3] = 255;
        }
    Tga()["pal_one"] = palette;
    Tga()["pal_small"] = TestImage{16, 16, 4, std::vector<uint8_t>(16 * 16 * 4)};
    // Success returns the index and failure -1. A palette takes 256 rows and the buffer has to
    // reach the highest index, so index 4 gives 5 x 256 = 1280 rows. Loading index 0 later fills
    // space that is already there.
    EXPECT_EQ(VeyLoadPalette(4, "pal_one"), 4);
    EXPECT_EQ(VeyPaletteRowCount(), 1280);  // index 4 loaded first grows to five palettes
    EXPECT_EQ(VeyLoadPalette(0, "pal_small"), -1);
    EXPECT_EQ(VeyLoadPalette(1, "pal_none"), -1);
    EXPECT_EQ(VeyLoadPalette(0, "pal_one"), 0);
    EXPECT_EQ(VeyPaletteRowCount(), 1280);
    // Flipped: buffer row 10 is image row 245.
    EXPECT_EQ(VeyPaletteBuffer()[(10 * 256 + 5) * 4], 245);

    // A pixel is two bytes, a palette column and a layer, and the layer picks an entry of rows.
    // The first pixel (5, 1) uses rows[1] = 10, which is image row 245 after the flip, and gives
    // 245, 5, 9, 255. The second (7, 0) uses rows[0] = 3 and so image row 252.
    Plt()["armour"] = TestImage{2, 1, 2, {5, 1, 7, 0}};
    CVeyTexture* armour = VeyTextureAcquire("armour", nullptr, 0);
    const int rows[2] = {3, 10};
    // The rows must be set before the load, because recolouring happens while the pixels are
    // loaded. The null file name keeps the current file.
    CVeyTexture::SetPaletteRows(armour, nullptr, rows, 2);
    DataOf(armour)->LoadPixels();
    ASSERT_FALSE(armour->IsMissing());
    EXPECT_EQ(DataOf(armour)->bytesPerPixel, 4);
    EXPECT_FLOAT_EQ(DataOf(armour)->alphaMean, 1.0f);
    const uint8_t* p = DataOf(armour)->pixels;
    EXPECT_EQ(std::vector<uint8_t>(p, p + 8), (std::vector<uint8_t>{245, 5, 9, 255, 252, 7, 9, 255}));
    armour->FreePixels();
    CVeyTexture::Release(armour);

    // Layers beyond the rows, too many rows and rows beyond the buffer are refused.
    Plt()["bad"] = TestImage{1, 1, 2, {5, 2}};
    const int sixteen[16] = {};
    const int beyond[1] = {5000};
    struct Case {
        const char* name;
        const int* rows;
        int count;
    };
    // In the first case the pixel asks for layer 2 while two rows allow only 0 and 1. In the last,
    // row 5000 lies past the 1280 rows in the buffer.
    for (const Case& c : {Case{"bad", rows, 2}, Case{"armour", sixteen, 16}, Case{"armour", beyond, 1}}) {
        CVeyTexture* texture = VeyTextureAcquire(c.name, nullptr, 0);
        CVeyTexture::SetPaletteRows(texture, nullptr, c.rows, c.count);
        DataOf(texture)->LoadPixels();
        EXPECT_TRUE(texture->IsMissing()) << c.name << " " << c.count;
        CVeyTexture::Release(texture);
    }
    // The buffer is shared by all textures, so it is freed only after the last load that reads it.
    VeyFreePalettes();
    EXPECT_EQ(VeyPaletteRowCount(), 0);
}

TEST_F(TextureTest, DownsamplingAtEachDepth) {
    AddRgba("rgba4", 4, 4, 0x80402010u);
    AddRgba("rgba82", 8, 2);
    Tga()["rgb8"] = TestImage{8, 8, 3, std::vector<uint8_t>(8 * 8 * 3, 30)};
    Tga()["rgb4"] = TestImage{4, 4, 3, std::vector<uint8_t>(4 * 4 * 3, 30)};
    TestImage chain{8, 8, 3, support::BuildMipChain(8, 8, 3, false)};
    chain.kind = 2, chain.topLevelSize = 32;
    Compressed()["dxt"] = chain;
    struct Case {
        const char* name;
        int level;
        int width, height, currentAfter;
    };
    // Each level halves both sides, but halving stops once a side reaches 1: 8 x 2 at level 3 ends
    // at 4 x 1 and still reports level 3. The three-byte 4 x 4 image stops at 2 x 2, and there the
    // current level is lowered from 3 to 1.
    const Case cases[] = {{"rgba4", 2, 1, 1, 2}, {"rgba82", 3, 4, 1, 3}, {"rgb8", 2, 2, 2, 2},
                          {"rgb4", 3, 2, 2, 1},  {"dxt", 1, 4, 4, 1}};
    for (const Case& c : cases) {
        Txi()[c.name] = "downsamplemin " + std::to_string(c.level) + "\n";
        CVeyTexture* texture = VeyTextureAcquire(c.name, nullptr, 0);
        CVeyTextureBasic* data = DataOf(texture);
        data->LoadPixels();
        EXPECT_EQ(data->width, c.width) << c.name;
        EXPECT_EQ(data->height, c.height) << c.name;
        EXPECT_EQ(data->currentLevel, c.currentAfter) << c.name;
        // The two levels must agree after a load, even where the requested level was lowered.
        EXPECT_EQ(data->appliedLevel, data->currentLevel) << c.name;
        if (std::string(c.name) == "rgba4") {
            // The lowest byte of the colour 0x80402010 comes first in memory, and averaging equal
            // pixels does not change it.
            EXPECT_EQ(data->pixels[0], 0x10);
        }
        if (std::string(c.name) == "dxt") {
            EXPECT_EQ(data->compressedSize, 8);
            // Compressed images are reduced by skipping stored levels, not by averaging. Without
            // the 32-byte top level, the 4 x 4, 2 x 2 and 1 x 1 levels remain at 8 bytes each, 24
            // in all.
            EXPECT_EQ(data->compressedBytes, 24);
            EXPECT_EQ(data->pixels[0], 2);  // level 1 of the chain
            EXPECT_EQ(data->format, 7);
        }
        texture->FreePixels();
        CVeyTexture::Release(texture);
    }
}

TEST_F(TextureTest, RefreshUploadUnloadAndPixelsBackThroughTheFreeHook) {
    // The hooks have to be in place before the frame update, which hands the pixels back once they
    // are uploaded.
    InstallFreeHooks();
    AddRgba("wall", 4, 4);
    CVeyTexture* wall = VeyTextureAcquire("wall", nullptr, 0);
    VeyTextureFrameUpdate();
    CVeyTextureBasic* data = DataOf(wall);
    EXPECT_TRUE(wall->IsLoaded());
    EXPECT_EQ(data->pixels, nullptr);
    EXPECT_EQ(FreedThroughHook(), 1);
    // Kept in a local because the handle answers 0 after Unload, and the GL object must still be
    // checked by its old name.
    const uint32_t name = VeyTextureGLName(wall);
    ASSERT_NE(name, 0u);
    // GL reports a name as a texture only once it has been bound, so this shows more than that a
    // name was reserved.
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_FLOAT_EQ(data->alphaMean, 1.0f);
    const List<int>& names = VeyGetTextureNameList();
    EXPECT_NE(names.IndexOf(static_cast<int>(name)), -1);
    EXPECT_GE(VeyGetMaxTextureName(), name);
    // Unload drops the GL texture but not the data: the handle still works and is released as
    // usual.
    data->Unload();
    EXPECT_FALSE(wall->IsLoaded());
    EXPECT_EQ(VeyTextureGLName(wall), 0u);
    EXPECT_FALSE(glIsTexture(name));
    CVeyTexture::Release(wall);
}

TEST_F(TextureTest, ReplaceAndSetPaletteRowsAnswers) {
    AddRgba("door", 2, 2);
    AddRgba("door2", 2, 2);
    CVeyTexture* handle = VeyTextureAcquire("door", nullptr, 0);
    CVeyTextureBasic* old = DataOf(handle);
    // Replace answers 1 when it has switched the handle to the new data. A name other than the
    // handle's own is refused with 0 and leaves the old data in place.
    EXPECT_EQ(CVeyTexture::Replace(handle, "window", nullptr, "door2", nullptr, 0), 0);  // another name
    EXPECT_EQ(DataOf(handle), old);
    EXPECT_EQ(CVeyTexture::Replace(handle, nullptr, nullptr, "door2", nullptr, 0), 1);
    EXPECT_EQ(DataOf(handle)->fileName, "door2");
    EXPECT_EQ(DataOf(handle)->name, "door");
    EXPECT_EQ(VeyTextureFind("door", "door", nullptr, 0, 0), nullptr);  // the old data went
    // The same file again: the old data is let go first and made anew.
    EXPECT_EQ(CVeyTexture::Replace(handle, nullptr, nullptr, "DOOR2", nullptr, 0), 1);
    // With rows and a loaded result the material sets the rows itself: 0.
    VeyTextureFrameUpdate();
    // This handle asks for the same name and file, so it keeps the loaded data referred to while
    // Replace works on the first handle.
    CVeyTexture* other = VeyTextureAcquire("door", "door2", 0);
    const int rows[1] = {1};
    EXPECT_EQ(CVeyTexture::Replace(handle, nullptr, nullptr, "door2", rows, 1), 0);
    CVeyTexture::Release(other);

    // PLT replacement ignores palette rows.
    Txi()["fixed"] = "pltreplacement 1\n";
    CVeyTexture* fixed = VeyTextureAcquire("fixed", nullptr, 0);
    CVeyTexture::SetPaletteRows(fixed, "other", rows, 1);
    // The whole call is ignored, so the file name stays as it was along with the rows.
    EXPECT_EQ(DataOf(fixed)->paletteRowCount, 0);
    EXPECT_EQ(DataOf(fixed)->fileName, "fixed");
    CVeyTexture::Release(fixed);
    CVeyTexture::Release(handle);
}

}  // namespace
}  // namespace rendertest
