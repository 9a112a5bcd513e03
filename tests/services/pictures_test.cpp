// Game pictures composed into a BMP stream: whole streams against bytes laid
// out by hand, TGA resources from a folder source, and bitmaps loaded from them.
#include <gtest/gtest.h>

#include <vector>

#include "exobase/exoresman.h"
#include "plat/rtl/streams.h"
#include "plat/ui/graphics.h"
#include "servicesfixture.h"
#include "services/pictures.h"
#include "support/mediabuilders.h"
#include "support/tlkwriter.h"

namespace {

using plat::rtl::TMemoryStream;
using Bytes = std::vector<uint8_t>;

// The two headers of a 24-bit BMP, little-endian.
Bytes Headers(uint32_t fileSize, uint32_t width, uint32_t height) {
    Bytes out = {'B', 'M'};
    support::AppendU32LE(out, fileSize);
    support::AppendU32LE(out, 0);  // two reserved words
    support::AppendU32LE(out, 54);
    support::AppendU32LE(out, 40);
    support::AppendU32LE(out, width);
    support::AppendU32LE(out, height);
    support::AppendU16LE(out, 1);
    support::AppendU16LE(out, 24);
    out.resize(54, 0);
    return out;
}

Bytes Join(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

class PicturesTest : public krtest::ServicesTest {
protected:
    // Writes "<name>.tga" into the resource folder and rescans it.
    void PutTga(const std::string& name, const support::TgaSpec& spec) {
        ASSERT_TRUE(krtest::WriteBytesToFile(tables + "/" + name + ".tga", support::BuildTga(spec)));
        ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("TABLES:")));
    }
    TMemoryStream stream;
};

TEST_F(PicturesTest, A24BitSourceInANewImageHasBothHeadersAndPaddedRowsBottomFirst) {
    // Source rows as the resource gives them: red, green, blue.
    const Bytes source = {1, 2, 3, 4, 5, 6,       // row 0
                          7, 8, 9, 10, 11, 12};   // row 1
    EXPECT_TRUE(ComposeBMP(&stream, 2, 2, source.data(), 24, 2, 2, source.size()));
    const Bytes expected = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                     // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,                   // sizes, planes, depth
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        3, 2, 1, 6, 5, 4, 0, 0,        // source row 0 is the bottom row
        9, 8, 7, 12, 11, 10, 0, 0};
    EXPECT_EQ(stream.Bytes(), expected);
    EXPECT_EQ(Headers(70, 2, 2), Bytes(expected.begin(), expected.begin() + 54));
}

TEST_F(PicturesTest, OddWidthsGetABlackColumnAndAlphaIsASwitch) {
    const Bytes rgba = {10, 20, 30, 255, 40, 50, 60, 1, 70, 80, 90, 0};
    // New image: the transparent pixel and the extra column are black.
    EXPECT_TRUE(ComposeBMP(&stream, 3, 1, rgba.data(), 32, 1, 3, rgba.size()));
    EXPECT_EQ(stream.Bytes(), Join(Headers(66, 4, 1), {30, 20, 10, 60, 50, 40, 0, 0, 0, 0, 0, 0}));

    // Over an existing image: alpha 1 replaces as fully as 255, alpha 0 keeps
    // the pixel, and the extra column is drawn black again.
    TMemoryStream over;
    const Bytes grey(9, 100);
    EXPECT_TRUE(ComposeBMP(&over, 3, 1, grey.data(), 24, 1, 3, grey.size()));
    EXPECT_EQ(over.Bytes(), Join(Headers(66, 4, 1), {100, 100, 100, 100, 100, 100, 100, 100, 100, 0, 0, 0}));
    EXPECT_TRUE(ComposeBMP(&over, 3, 1, rgba.data(), 32, 1, 3, rgba.size()));
    EXPECT_EQ(over.Bytes(), Join(Headers(66, 4, 1), {30, 20, 10, 60, 50, 40, 100, 100, 100, 0, 0, 0}));
}

TEST_F(PicturesTest, ALargerSourceGivesItsLastRowsAndRightColumns) {
    // 3 x 3 source, pixel (x, y) = (x, y, 7); a 2 x 2 request takes rows 1-2 and columns 1-2.
    Bytes source;
    for (uint8_t y = 0; y < 3; ++y)
        for (uint8_t x = 0; x < 3; ++x) source.insert(source.end(), {x, y, 7});
    EXPECT_TRUE(ComposeBMP(&stream, 2, 2, source.data(), 24, 3, 3, source.size()));
    EXPECT_EQ(stream.Bytes(), Join(Headers(70, 2, 2), {7, 1, 1, 7, 1, 2, 0, 0,     // source row 1
                                                       7, 2, 1, 7, 2, 2, 0, 0}));  // source row 2

    // 64 pixels make 192-byte rows with no padding.
    TMemoryStream wide;
    const Bytes big(64 * 64 * 3, 9);
    EXPECT_TRUE(ComposeBMP(&wide, 64, 64, big.data(), 24, 64, 64, big.size()));
    EXPECT_EQ(wide.Size(), 54 + 192 * 64);
    EXPECT_EQ(Bytes(wide.Bytes().begin(), wide.Bytes().begin() + 54), Headers(54 + 192 * 64, 64, 64));
}

TEST_F(PicturesTest, SourcesThatCannotBeDrawnDrawNothing) {
    const Bytes pixels(64, 200);
    struct Case {
        const char* name;
        int width, height, bits, sourceHeight, sourceWidth;
        uint64_t bytes;
        bool createsImage;
    };
    const Case cases[] = {
        {"source smaller than the request", 2, 2, 24, 1, 2, 6, true},
        {"16 bits per pixel", 2, 2, 16, 2, 2, 8, true},
        {"8 bits per pixel", 2, 2, 8, 2, 2, 4, true},
        {"fewer bytes than the size says", 2, 2, 32, 2, 2, 15, true},
        {"no width", 0, 2, 24, 2, 2, 12, false},
        {"negative height", 2, -1, 24, 2, 2, 12, false},
        {"wider than any picture", kMaxPictureSide + 1, 1, 24, 1, kMaxPictureSide + 1, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream target;
        EXPECT_FALSE(ComposeBMP(&target, c.width, c.height, pixels.data(), c.bits, c.sourceHeight, c.sourceWidth, c.bytes));
        // A created image keeps its pixel area zero.
        if (c.createsImage) EXPECT_EQ(target.Bytes(), Join(Headers(70, 2, 2), Bytes(16, 0)));
        else EXPECT_EQ(target.Size(), 0);
    }
    EXPECT_FALSE(ComposeBMP(nullptr, 2, 2, pixels.data(), 24, 2, 2, 12));
    EXPECT_FALSE(ComposeBMP(&stream, 2, 2, nullptr, 24, 2, 2, 12));
    EXPECT_EQ(stream.Size(), 0);

    // A stream holding an image of another size is left as it is.
    ASSERT_TRUE(ComposeBMP(&stream, 2, 2, pixels.data(), 24, 2, 2, 12));
    const Bytes before = stream.Bytes();
    EXPECT_FALSE(ComposeBMP(&stream, 4, 2, pixels.data(), 24, 2, 4, 24));
    EXPECT_FALSE(ComposeBMP(&stream, 2, 1, pixels.data(), 24, 1, 2, 6));
    EXPECT_EQ(stream.Bytes(), before);
}

TEST_F(PicturesTest, TgaResourcesDrawAtTheirOwnOrARequestedSize) {
    // 3 x 2, blue-green-red in the file; pixel (x, y) has red x + 1, green y + 1, blue 5.
    support::TgaSpec spec;
    spec.width = 3;
    spec.height = 2;
    for (uint8_t y = 1; y <= 2; ++y)
        for (uint8_t x = 1; x <= 3; ++x) spec.pixels.insert(spec.pixels.end(), {5, y, x});
    PutTga("po_test", spec);
    EXPECT_TRUE(ComposeBMPFromTGA(&stream, 0, 0, CExoString("PO_TEST")));
    EXPECT_EQ(stream.Bytes(), Join(Headers(78, 4, 2), {5, 1, 1, 5, 1, 2, 5, 1, 3, 0, 0, 0,
                                                       5, 2, 1, 5, 2, 2, 5, 2, 3, 0, 0, 0}));
    TMemoryStream small;
    EXPECT_TRUE(ComposeBMPFromTGA(&small, 2, 1, CExoString("po_test")));
    EXPECT_EQ(small.Bytes(), Join(Headers(62, 2, 1), {5, 2, 2, 5, 2, 3, 0, 0}));
    // Too small to draw from, yet there.
    TMemoryStream large;
    EXPECT_TRUE(ComposeBMPFromTGA(&large, 4, 4, CExoString("po_test")));
    EXPECT_EQ(large.Bytes(), Join(Headers(102, 4, 4), Bytes(48, 0)));

    // A 16-bit image and a missing one draw nothing.
    support::TgaSpec deep = spec;
    deep.depth = 16;
    deep.pixels.assign(12, 1);
    PutTga("po_deep", deep);
    TMemoryStream none;
    EXPECT_FALSE(ComposeBMPFromTGA(&none, 0, 0, CExoString("po_deep")));
    EXPECT_FALSE(ComposeBMPFromTGA(&none, 0, 0, CExoString("po_absent")));
    EXPECT_EQ(none.Bytes(), Join(Headers(78, 4, 2), Bytes(24, 0)));  // the 16-bit call created the image

    // An image of no width has nothing to draw.
    support::TgaSpec empty = spec;
    empty.width = 0;
    empty.pixels.clear();
    PutTga("po_empty", empty);
    TMemoryStream untouched;
    EXPECT_FALSE(ComposeBMPFromTGA(&untouched, 0, 0, CExoString("po_empty")));
    EXPECT_EQ(untouched.Size(), 0);
}

TEST_F(PicturesTest, BitmapsOfTgaNames) {
    EXPECT_EQ(LoadTGAToBitmap(0, 0, CExoString("po_absent")), nullptr);
    support::TgaSpec spec;
    spec.width = 2;
    spec.height = 2;
    spec.depth = 32;
    spec.pixels = {0, 0, 255, 255, 0, 255, 0, 255,   // bottom row: red, green
                   255, 0, 0, 255, 9, 9, 9, 0};      // top row: blue, transparent
    PutTga("po_pair", spec);
    std::unique_ptr<plat::ui::TBitmap> bitmap = LoadTGAToBitmap(0, 0, CExoString("po_pair"));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 2);
    EXPECT_EQ(bitmap->Height(), 2);
    EXPECT_EQ(bitmap->Pixel(0, 1), plat::ui::clRed);
    EXPECT_EQ(bitmap->Pixel(1, 1), plat::ui::clLime);
    EXPECT_EQ(bitmap->Pixel(0, 0), plat::ui::clBlue);
    EXPECT_EQ(bitmap->Pixel(1, 0), plat::ui::clBlack);

    // Loading rewinds first.
    TMemoryStream again;
    ASSERT_TRUE(ComposeBMPFromTGA(&again, 0, 0, CExoString("po_pair")));
    plat::ui::TBitmap reloaded;
    LoadBitmapFromStream(&again, &reloaded);
    EXPECT_EQ(reloaded.Pixel(0, 1), plat::ui::clRed);
}

}  // namespace
