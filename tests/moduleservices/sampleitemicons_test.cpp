// The icon of every item blueprint of the sample game, composed from its base
// item, model type and colours and loaded into a bitmap.
#include <gtest/gtest.h>

#include <cstdint>

#include "exobase/exoresman.h"
#include "exobase/tlktable.h"
#include "objects/baseitems.h"
#include "objects/itemtemplate.h"
#include "plat/ui/graphics.h"
#include "moduleservices/itemicons.h"
#include "support/samplegamefixture.h"
#include "veyra/render/texture.h"
#include "veyra/render/veyrainterface.h"

namespace {

using plat::ui::RGB;

class SampleItemIcons : public krtest::SampleGameTest {
protected:
    void SetUp() override {
        SampleGameTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
        baseItems.Load();
        g_pBaseItemArray = &baseItems;
    }
    void TearDown() override { g_pBaseItemArray = nullptr; }

    // The colour of master palette row `row` at shade `shade`.
    static plat::ui::TColor PaletteColour(int row, int shade) {
        const uint8_t* entry = VeyPaletteBuffer() + (static_cast<size_t>(row) * 256 + shade) * 4;
        return RGB(entry[0], entry[1], entry[2]);
    }
    // The shade the sample's gradient images hold in column x of a 64-wide image.
    static int Shade(int from, int to, int x) { return (from * (63 - x) + to * x) / 63; }

    CKRBaseItemArray baseItems;
};

struct Probe {
    int x, y;
    plat::ui::TColor colour;
};

struct IconCase {
    const char* resRef;
    char gender;
    int width, height;
};

TEST_F(SampleItemIcons, EverySampleItemHasItsIcon) {
    CVeyraInterface bridge;  // loads the seven palettes into the master palette
    ASSERT_EQ(VeyPaletteRowCount(), 7 * 256);
    const IconCase cases[] = {
        {"kr_blade001", 'm', 32, 96},    // composite: three stacked TGA parts
        {"kr_amulet001", 'm', 64, 128},  // composite with only its bottom part present
        {"kr_helm001", 'm', 64, 64},     // layered
        {"kr_armour001", 'm', 64, 96},   // armour: pelvis and chest
        {"kr_armour001", 'f', 64, 96},
        {"kr_cloak001", 'm', 64, 96},    // cloak: the icon of its cloak model row
        {"kr_cloak001", 'f', 64, 96},
    };
    for (const IconCase& c : cases) {
        SCOPED_TRACE(std::string(c.resRef) + " " + c.gender);
        TKRItemTemplate item;
        ASSERT_TRUE(item.Load(c.resRef, -1));
        plat::ui::TBitmap icon;
        ASSERT_TRUE(ComposeItemIcon(item, &icon, c.gender));
        EXPECT_EQ(icon.Width(), c.width);
        EXPECT_EQ(icon.Height(), c.height);
    }
}

TEST_F(SampleItemIcons, CompositeIconsStackTheirPartsThroughTransparency) {
    TKRItemTemplate blade;
    ASSERT_TRUE(blade.Load("kr_blade001", -1));
    plat::ui::TBitmap icon;
    ASSERT_TRUE(ComposeItemIcon(blade, &icon, 'm'));
    // The top part's opaque stripes win; through its clear stripes the middle part's
    // checker shows, and where all three are clear a new icon is black.
    const Probe probes[] = {
        {0, 0, RGB(0xE0, 0xE0, 0xF0)},
        {8, 8, RGB(0xC0, 0xC0, 0xD0)},
        {0, 8, RGB(0, 0, 0)},
        {16, 95, RGB(0, 0, 0)},
    };
    for (const Probe& p : probes) EXPECT_EQ(icon.Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;

    TKRItemTemplate amulet;
    ASSERT_TRUE(amulet.Load("kr_amulet001", -1));
    ASSERT_TRUE(ComposeItemIcon(amulet, &icon, 'm'));
    EXPECT_EQ(icon.Pixel(0, 0), RGB(0x70, 0x50, 0x30));
    EXPECT_EQ(icon.Pixel(8, 0), RGB(0, 0, 0));
}

TEST_F(SampleItemIcons, LayeredIconsTakeTheItemColoursAndGender) {
    CVeyraInterface bridge;
    ASSERT_EQ(VeyPaletteRowCount(), 7 * 256);
    // kr_cloak001: cloth 9 and 10, leather 11 and 12, metal 13 and 14; layer y x 10 / 96 in row y.
    TKRItemTemplate cloak;
    ASSERT_TRUE(cloak.Load("kr_cloak001", -1));
    plat::ui::TBitmap icon;
    ASSERT_TRUE(ComposeItemIcon(cloak, &icon, 'f'));  // icloak_f_001: shades 0x50 to 0xD0
    EXPECT_EQ(icon.Pixel(0, 40), PaletteColour(1024 + 9, Shade(0x50, 0xD0, 0)));       // layer 4, cloth 1
    EXPECT_EQ(icon.Pixel(63, 60), PaletteColour(1280 + 11, Shade(0x50, 0xD0, 63)));    // layer 6, leather 1
    EXPECT_EQ(icon.Pixel(20, 20), PaletteColour(768 + 13, Shade(0x50, 0xD0, 20)));     // layer 2, metal 1
    ASSERT_TRUE(ComposeItemIcon(cloak, &icon, 'm'));  // icloak_m_001: shades 0x30 to 0xF0
    EXPECT_EQ(icon.Pixel(0, 40), PaletteColour(1024 + 9, Shade(0x30, 0xF0, 0)));

    // kr_armour001 has pelvis and chest; the chest is drawn last and covers the pelvis. The
    // female icon has its own pelvis but falls back to the male chest.
    TKRItemTemplate armour;
    ASSERT_TRUE(armour.Load("kr_armour001", -1));  // cloth 3 and 4
    for (const char gender : {'m', 'f'}) {
        SCOPED_TRACE(gender);
        ASSERT_TRUE(ComposeItemIcon(armour, &icon, gender));
        EXPECT_EQ(icon.Pixel(10, 45), PaletteColour(1024 + 3, Shade(0x40, 0xFF, 10)));  // ipm_chest001
    }
}

}  // namespace
