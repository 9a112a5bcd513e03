// A portrait of the sample game shown through a bitmap.
#include <gtest/gtest.h>

#include "exobase/exoresman.h"
#include "plat/ui/graphics.h"
#include "services/pictures.h"
#include "support/samplegamefixture.h"

namespace {

using plat::ui::RGB;

class SamplePortraits : public krtest::SampleGameTest {};

TEST_F(SamplePortraits, TheMediumPortraitOfARowLoadsWithItsPattern) {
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

}  // namespace
