// Pictures of the sample game shown through bitmaps: a portrait, and the
// layered helmet icon coloured from the sample's palettes.
#include <gtest/gtest.h>

#include "exobase/exoresman.h"
#include "plat/ui/graphics.h"
#include "plat/rtl/streams.h"
#include "services/layeredimages.h"
#include "services/pictures.h"
#include "support/samplegamefixture.h"
#include "veyra/render/texture.h"
#include "veyra/render/veyrainterface.h"

namespace {

using plat::ui::RGB;

class SamplePictures : public krtest::SampleGameTest {};

TEST_F(SamplePictures, TheMediumPortraitOfARowLoadsWithItsPattern) {
    ASSERT_TRUE(services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
    // po_hu_m_01_m: 64 x 100, squares of 8 alternating 305880 and E0C8A8 from the top left.
    std::unique_ptr<plat::ui::TBitmap> portrait = LoadTGAToBitmap(0, 0, CExoString("po_hu_m_01_m"));
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->Width(), 64);
    EXPECT_EQ(portrait->Height(), 100);
    EXPECT_EQ(portrait->Pixel(0, 0), RGB(0x30, 0x58, 0x80));
    EXPECT_EQ(portrait->Pixel(8, 0), RGB(0xE0, 0xC8, 0xA8));
    EXPECT_EQ(portrait->Pixel(63, 99), RGB(0xE0, 0xC8, 0xA8));
    // The small one (32 x 50, rows stored bottom first) drawn at a 32 x 32
    // request keeps its top rows.
    std::unique_ptr<plat::ui::TBitmap> small = LoadTGAToBitmap(32, 32, CExoString("PO_HU_M_01_S"));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->Height(), 32);
    EXPECT_EQ(small->Pixel(0, 0), RGB(0x30, 0x58, 0x80));
    EXPECT_EQ(small->Pixel(0, 31), RGB(0xE0, 0xC8, 0xA8));
    EXPECT_EQ(small->Pixel(8, 31), RGB(0x30, 0x58, 0x80));
    EXPECT_EQ(LoadTGAToBitmap(0, 0, CExoString("po_nobody_m")), nullptr);
}

TEST_F(SamplePictures, TheLayeredHelmetTakesTheColoursOfItsItem) {
    ASSERT_TRUE(services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
    CVeyraInterface bridge;
    ASSERT_EQ(VeyPaletteRowCount(), 7 * 256);
    // kr_helm001: leather 5 and 6, cloth 3 and 4, metal 7 and 8.
    const uint8_t colours[kItemColourCount] = {5, 6, 3, 4, 7, 8};
    plat::rtl::TMemoryStream stream;
    ASSERT_TRUE(ComposeBMPFromPLT(&stream, colours, 64, 64, CExoString("ihelm_011")));
    plat::ui::TBitmap icon;
    LoadBitmapFromStream(&stream, &icon);
    ASSERT_EQ(icon.Width(), 64);
    ASSERT_EQ(icon.Height(), 64);
    // ihelm_011 has layer y x 10 / 64 in its row y and the shade 255 x x / 63 (rounded down)
    // in its column x; its rows are stored bottom first, as the icon's are.
    struct Probe {
        int x, y;  // top row 0
        int paletteRow, shade;
    };
    const Probe probes[] = {
        {10, 63, 0, 40},           // layer 9
        {10, 43, 1280 + 5, 40},    // layer 6, leather 1
        {63, 31, 1024 + 3, 255},   // layer 4, cloth 1
        {0, 13, 768 + 7, 0},       // layer 2, metal 1
        {30, 0, 0, 121},           // layer 0
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.y);
        const uint8_t* entry = VeyPaletteBuffer() + (static_cast<size_t>(p.paletteRow) * 256 + p.shade) * 4;
        EXPECT_EQ(icon.Pixel(p.x, p.y), RGB(entry[0], entry[1], entry[2]));
    }
}

}  // namespace
