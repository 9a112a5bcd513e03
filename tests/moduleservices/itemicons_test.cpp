// Item icons: the layers chosen from the item's base item, model type, parts and
// properties against fixture resources in a folder source, and one composed icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "objects/baseitems.h"
#include "objects/item.h"
#include "plat/rtl/streams.h"
#include "plat/ui/graphics.h"
#include "servicesfixture.h"
#include "moduleservices/itemicons.h"
#include "services/layeredimages.h"
#include "moduleservices/itemicons_internal.h"
#include "services/pictures.h"
#include "support/mediabuilders.h"
#include "support/objectmodelfixture.h"
#include "support/palettebuilders.h"
#include "support/tlkwriter.h"
#include "veyra/render/veyrainterface.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Names = std::vector<std::string>;

// Checks which picture layers make up an item's icon and, for a few items, the pixels that result.
// PlanItemIcon chooses the layer names and the size, ComposeItemIcon draws them into a bitmap, and
// two further functions do the same for a single armour part. The fixture writes small tables,
// loads the base items from them and publishes these through a global pointer. The values here are
// row numbers in that base item table, so a new one has to fit the rows the fixture writes.
enum Row : int32_t { kBlade = 0, kRing = 1, kArmour = 2, kHelm = 3, kScroll = 54, kWand = 75, kCloak = 80 };

// A null text gives an empty string. The lambda takes unsigned char because tolower is undefined
// for negative values.
std::string Lower(const CExoString& text) {
    std::string out = text.Text() != nullptr ? text.Text() : "";
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

class ItemIconsTest : public krtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        OpenTalkTable({{63838, "Picture problem"}});
        // 81 rows make kCloak, 80, the last one. Rows not filled in below keep empty cells, and
        // the tests use row 40 as such an item.
        std::vector<std::vector<std::string>> rows(81, std::vector<std::string>(6, ""));
        // InvSlotWidth InvSlotHeight ModelType ItemClass GenderSpecific Label
        rows[kBlade] = {"1", "3", "2", "w_blade", "0", "Blade"};
        rows[kRing] = {"1", "1", "0", "ring", "0", "Ring"};
        rows[kArmour] = {"2", "3", "3", "armour", "1", "Armour"};
        rows[kHelm] = {"2", "2", "1", "helm", "0", "Helm"};
        rows[kScroll] = {"1", "1", "0", "scroll", "0", "Scroll"};
        rows[kWand] = {"1", "2", "0", "wand", "0", "Wand"};
        rows[kCloak] = {"2", "3", "1", "cloak", "1", "Cloak"};
        WriteTable("baseitems",
                   krtest::TwoDaText({"InvSlotWidth", "InvSlotHeight", "ModelType", "ItemClass", "GenderSpecific", "Label"}, rows));
        // The position in this array is the part number the tests use: 6 is the pelvis, 8 the
        // belt, 18 the robe. The entries must match kArmorParts, since a missing one would be a
        // null pointer that the loop below turns into a string.
        const char* parts[TKRItem::kArmorParts] = {"footr", "footl", "shinr", "shinl", "legl",  "legr",  "pelvis",
                                                   "chest", "belt",  "neck",  "forer", "forel", "bicepr", "bicepl",
                                                   "shor",  "shol",  "handr", "handl", "robe"};
        std::vector<std::vector<std::string>> names;
        for (const char* part : parts) names.push_back({"1", part});
        WriteTable("capart", krtest::TwoDaText({"NAME", "MDLNAME"}, names));
        // Robe 1 hides the chest.
        WriteTable("parts_robe", krtest::TwoDaText({"ACBONUS", "HIDEpelvis", "HIDEchest"}, {{"0", "0", "0"}, {"0", "0", "1"}}));
        // Model 1 has icon 2, so a result shows whether the table cell or the model number itself
        // was used.
        WriteTable("cloakmodel", krtest::TwoDaText({"LABEL", "ICON"}, {{"None", ""}, {"Travel", "2"}}));
        WriteTable("iprp_spells", krtest::TwoDaText({"Label", "ICON"}, {{"Fire", "is_fire"}, {"Blank", ""}}));
        // The array reads the tables, so loading comes after they are written.
        baseItems.Load();
        g_pBaseItemArray = &baseItems;
    }
    void TearDown() override {
        bridge.reset();
        // The array is a member of the fixture and dies with it, so the global must not go on
        // pointing there.
        g_pBaseItemArray = nullptr;
        ServicesTest::TearDown();
    }
    void Put(const std::string& file, const Bytes& bytes) {
        ASSERT_TRUE(krtest::WriteBytesToFile(tables + "/" + file, bytes));
        // The folder is scanned again after each write, so that the new file can be found.
        ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("TABLES:")));
    }
    // A 1 x 1 layered texture: only its presence matters to the name choices.
    void PutPlt(const std::string& name) {
        support::PltSpec spec;
        spec.width = 1;
        spec.height = 1;
        spec.pixels = {0, 0};
        Put(name + ".plt", support::BuildPlt(spec));
    }
    // A width x height TGA of one colour (blue, green, red[, alpha]) in the left
    // `opaqueColumns` columns; 32-bit pixels further right are transparent.
    void PutTga(const std::string& name, int width, int height, Bytes colour, int opaqueColumns) {
        support::TgaSpec spec;
        spec.width = static_cast<uint16_t>(width);
        spec.height = static_cast<uint16_t>(height);
        // Three colour bytes give a 24-bit picture and four a 32-bit one.
        spec.depth = static_cast<uint8_t>(colour.size() * 8);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Bytes pixel = colour;
                // The last byte is alpha only in a 32-bit colour. With three bytes it would be
                // red, so 24-bit callers pass the full width as opaqueColumns.
                if (x >= opaqueColumns) pixel.back() = 0;
                spec.pixels.insert(spec.pixels.end(), pixel.begin(), pixel.end());
            }
        Put(name + ".tga", support::BuildTga(spec));
    }
    // The pairs are a part number and its model number; parts not listed keep the value a new item
    // has.
    static std::unique_ptr<TKRItem> Item(int32_t baseItem, int32_t modelType, std::vector<std::pair<int, uint8_t>> parts) {
        auto item = std::make_unique<TKRItem>();
        item->BaseItem = baseItem;
        item->SetModelType(modelType);
        for (auto [part, number] : parts) item->Parts[part] = number;
        return item;
    }
    // The suffix records whether a layer is marked as layered (".plt") or plain (".tga"), so one
    // comparison covers names, order and kind.
    static Names Plan(const TKRItem& item, char gender) {
        ItemIconPlan plan;
        EXPECT_TRUE(PlanItemIcon(item, gender, plan));
        Names names;
        for (const ItemIconLayer& layer : plan.layers) names.push_back(Lower(layer.name) + (layer.layered ? ".plt" : ".tga"));
        return names;
    }
    // The seven palettes of a master palette whose entries are all distinct: red the
    // row's low byte, green its high byte, blue the shade; shade 0 is transparent.
    void LoadDistinctPalettes() {
        // Seven palettes of 256 rows make 1792 rows, more than one byte can number, so the row is
        // split over two channels: row 808 = 3 * 256 + 40 becomes red 40 and green 3.
        const Bytes master = support::BuildMasterPalette(7 * 256, [](int row, int shade) {
            return support::Rgba{static_cast<uint8_t>(row), static_cast<uint8_t>(row >> 8), static_cast<uint8_t>(shade),
                                 static_cast<uint8_t>(shade == 0 ? 0 : 255)};
        });
        for (int slot = 0; slot < 7; ++slot)
            Put(support::PaletteSlotNames()[static_cast<size_t>(slot)] + ".tga", support::BuildPaletteSlotTga(master, slot));
        bridge = std::make_unique<CVeyraInterface>();
    }
    CKRBaseItemArray baseItems;
    // Empty in tests that do not call LoadDistinctPalettes.
    std::unique_ptr<CVeyraInterface> bridge;
};

TEST_F(ItemIconsTest, CompositeItemsDrawTheirThreePartIconsAtTheInventorySize) {
    const auto blade = Item(kBlade, 2, {{0, 11}, {1, 12}, {2, 13}});
    ItemIconPlan plan;
    ASSERT_TRUE(PlanItemIcon(*blade, 'f', plan));
    // One by three inventory slots at 32 pixels a slot gives 32 by 96.
    EXPECT_EQ(plan.width, 32);
    EXPECT_EQ(plan.height, 96);
    // Part 0 is the bottom, 1 the middle and 2 the top. No picture file exists yet, so plain names
    // are planned without looking for their textures.
    EXPECT_EQ(Plan(*blade, 'f'), (Names{"iw_blade_b_011.tga", "iw_blade_m_012.tga", "iw_blade_t_013.tga"}));

    // Bottom red, middle green in its left half only, top missing.
    PutTga("iw_blade_b_011", 32, 96, {0, 0, 255}, 32);
    PutTga("iw_blade_m_012", 32, 96, {0, 255, 0, 255}, 16);
    plat::ui::TBitmap bitmap;
    // The missing top picture does not make the composition fail.
    ASSERT_TRUE(ComposeItemIcon(*blade, &bitmap, 'm'));
    EXPECT_EQ(bitmap.Width(), 32);
    EXPECT_EQ(bitmap.Height(), 96);
    // Lime over red shows that later layers cover earlier ones. Column 15 is the last opaque one
    // of the middle part, and from column 16 the bottom shows through.
    EXPECT_EQ(bitmap.Pixel(0, 0), plat::ui::clLime);
    EXPECT_EQ(bitmap.Pixel(15, 95), plat::ui::clLime);
    EXPECT_EQ(bitmap.Pixel(16, 0), plat::ui::clRed);
    EXPECT_EQ(bitmap.Pixel(31, 95), plat::ui::clRed);
}

TEST_F(ItemIconsTest, ArmourDrawsItsVisiblePartsByGenderedThenCommonNames) {
    // Each name serves a rule: the pelvis exists for both letters, the chest for m alone, the belt
    // for m and without a letter, and the robe for f alone.
    for (const char* name : {"ipf_pelvis001", "ipm_pelvis001", "ipm_chest002", "ip_belt003", "ipm_belt003", "ipf_robe001"})
        PutPlt(name);
    // Shoulder 4 has no texture; shoulder 0 is no part.
    auto armour = Item(kArmour, 3, {{6, 1}, {7, 2}, {8, 3}, {14, 4}, {15, 0}, {18, 1}});
    // The belt has no f texture and takes the m one ahead of the common name. The chest is missing
    // because robe 1 hides it.
    EXPECT_EQ(Plan(*armour, 'f'), (Names{"ipf_pelvis001.plt", "ipm_belt003.plt", "ipf_robe001.plt"}));
    // There is no robe texture for m, so no robe layer appears, yet the chest stays hidden: the
    // robe's number decides, not its picture.
    EXPECT_EQ(Plan(*armour, 'm'), (Names{"ipm_pelvis001.plt", "ipm_belt003.plt"}));
    // Without a gender the order turns round: the belt takes its common name, and the pelvis,
    // which has none, falls back to m.
    EXPECT_EQ(Plan(*armour, '\0'), (Names{"ipm_pelvis001.plt", "ip_belt003.plt"}));
    // Without the robe nothing is hidden.
    armour->Parts[18] = 0;
    // With the chest visible again, the f icon borrows the m texture for it.
    EXPECT_EQ(Plan(*armour, 'f'), (Names{"ipf_pelvis001.plt", "ipm_chest002.plt", "ipm_belt003.plt"}));
}

TEST_F(ItemIconsTest, ArmourLayersAreColouredWithTheItemColoursOverEachOther) {
    LoadDistinctPalettes();
    // 64 x 96: the pelvis is skin shade 9 everywhere; the belt metal 1 shade 7 in its left
    // half and transparent to the right.
    support::PltSpec pelvis;
    pelvis.width = 64;
    pelvis.height = 96;
    support::PltSpec belt = pelvis;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 64; ++x) {
            // Each pixel is two bytes, the shade and then the colour layer: {9, 0} is skin at
            // shade 9. The belt's right half gets shade 0, which the palettes make transparent.
            pelvis.pixels.insert(pelvis.pixels.end(), {9, 0});
            belt.pixels.insert(belt.pixels.end(), {static_cast<uint8_t>(x < 32 ? 7 : 0), static_cast<uint8_t>(x < 32 ? 2 : 0)});
        }
    Put("ipm_pelvis001.plt", support::BuildPlt(pelvis));
    Put("ipm_belt002.plt", support::BuildPlt(belt));
    auto armour = Item(kArmour, 3, {{6, 1}, {8, 2}});
    armour->EnsureColors();
    armour->Colors[kMetal1] = 40;  // row 808
    plat::ui::TBitmap bitmap;
    // The two textures exist for m alone, so drawing for f also proves the fallback.
    ASSERT_TRUE(ComposeItemIcon(*armour, &bitmap, 'f'));
    ASSERT_EQ(bitmap.Width(), 64);
    ASSERT_EQ(bitmap.Height(), 96);
    // Row 808 at shade 7 comes out as RGB(40, 3, 7). Column 31 is the belt's last, and from column
    // 32 the pelvis shows as RGB(0, 0, 9), which is row 0 at shade 9.
    EXPECT_EQ(bitmap.Pixel(0, 0), plat::ui::RGB(808 % 256, 808 / 256, 7));
    EXPECT_EQ(bitmap.Pixel(31, 95), plat::ui::RGB(808 % 256, 808 / 256, 7));
    EXPECT_EQ(bitmap.Pixel(32, 0), plat::ui::RGB(0, 0, 9));
    EXPECT_EQ(bitmap.Pixel(63, 95), plat::ui::RGB(0, 0, 9));

    // The belt's picture alone, at its own size.
    plat::rtl::TMemoryStream stream;
    // Part 8 is the belt, so the pelvis must not appear in this picture.
    ASSERT_TRUE(ComposeItemPartIcon(&stream, 8, *armour, 0, 0));
    plat::ui::TBitmap part;
    LoadBitmapFromStream(&stream, &part);
    EXPECT_EQ(part.Pixel(0, 0), plat::ui::RGB(808 % 256, 808 / 256, 7));
    EXPECT_EQ(part.Pixel(32, 0), plat::ui::clBlack);  // transparent in a new image
}

TEST_F(ItemIconsTest, LayeredItemsAndTheCloakRule) {
    // With just these two textures, icon 2 can be found for f and icon 1 for m alone, so the
    // letter in the result tells which look-up succeeded.
    PutPlt("icloak_f_002");
    PutPlt("icloak_m_001");
    struct Case {
        uint8_t model;
        char gender;
        const char* icon;
    };
    const Case cases[] = {
        {1, 'f', "icloak_f_002.plt"},  // the row's ICON, gendered
        {1, 'm', "icloak_m_002.plt"},  // the letter m whether or not it exists
        {1, '\0', "icloak_m_002.plt"},
        {0, 'f', "icloak_m_001.plt"},  // no ICON cell: 1; no female texture: m
        {7, 'f', "icloak_m_001.plt"},  // no such row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>('0' + c.model)) + c.gender);
        EXPECT_EQ(Plan(*Item(kCloak, 1, {{0, c.model}}), c.gender), Names{c.icon});
    }
    // Other layered items: part 0 with the letter m.
    EXPECT_EQ(Plan(*Item(kHelm, 1, {{0, 11}}), 'f'), Names{"ihelm_011.plt"});
}

TEST_F(ItemIconsTest, SimpleItemsTakeTheSpellIconOfTheirFirstSpellProperty) {
    // Puts an unrelated property first, so the spell has to be searched for and not taken from the
    // front. A negative subtype adds no spell property.
    auto withSpell = [](int32_t baseItem, int subtype) {
        auto item = Item(baseItem, 0, {{0, 1}});
        KRItemPropertyDef other;
        other.PropertyName = 3;
        other.Subtype = 1;
        item->AppendProperty(other);
        if (subtype >= 0) {
            KRItemPropertyDef spell;
            spell.PropertyName = TKRItem::kCastSpellProperty;
            spell.Subtype = static_cast<uint16_t>(subtype);
            item->AppendProperty(spell);
        }
        return item;
    };
    struct Case {
        int32_t baseItem;
        int subtype;
        const char* icon;
    };
    // The subtype is a row of iprp_spells: 0 holds is_fire, 1 has an empty cell and 9 is past the
    // end. Where no icon comes from there, the item's own class and part number give the name.
    const Case cases[] = {
        {kScroll, -1, "iscroll_001.tga"}, {kScroll, 0, "is_fire.tga"}, {kWand, 0, "is_fire.tga"},
        {kScroll, 1, "iscroll_001.tga"},  // empty cell
        {kWand, 9, "iwand_001.tga"},      // no such row
        {kRing, 0, "iring_001.tga"},      // not a spell item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        EXPECT_EQ(Plan(*withSpell(c.baseItem, c.subtype), 'm'), Names{c.icon});
    }
}

TEST_F(ItemIconsTest, ItemsWithoutABaseItemOrAnyLayerGiveNoIcon) {
    plat::ui::TBitmap bitmap;
    ItemIconPlan plan;
    // The table ends at row 80, so 81 is the first index outside it.
    EXPECT_FALSE(PlanItemIcon(*Item(81, 0, {{0, 1}}), 'm', plan));
    // A picture exists under the name an empty item class would give, so the refusal of row 40
    // below cannot come from a missing file.
    PutTga("i_001", 32, 32, {0, 0, 255}, 32);
    EXPECT_FALSE(ComposeItemIcon(*Item(40, 0, {{0, 1}}), &bitmap, 'm'));  // an empty row: no inventory size
    EXPECT_FALSE(ComposeItemIcon(*Item(-1, 0, {{0, 1}}), &bitmap, 'm'));
    EXPECT_FALSE(ComposeItemIcon(*Item(kRing, 0, {{0, 1}}), &bitmap, 'm'));  // no iring_001
    EXPECT_FALSE(ComposeItemIcon(*Item(kRing, 0, {{0, 1}}), nullptr, 'm'));
    // None of the failed calls above may leave a size or pixels behind.
    EXPECT_TRUE(bitmap.Empty());
    // With no base item array published, even a ring with a valid row has no plan.
    g_pBaseItemArray = nullptr;
    EXPECT_FALSE(PlanItemIcon(*Item(kRing, 0, {{0, 1}}), 'm', plan));
}

TEST_F(ItemIconsTest, PartPicturesOfTheListedArmourParts) {
    // Parts 9 and 18 have model numbers too, yet they are expected to have no picture name, so a
    // number alone is not enough.
    const auto armour = Item(kArmour, 3, {{6, 1}, {7, 2}, {8, 3}, {9, 4}, {14, 5}, {15, 255}, {18, 6}});
    struct Case {
        int part;
        const char* name;
    };
    // The model number is padded to three digits: 5 becomes "005" and 255 stays as it is. Parts
    // run from 0 to 18, so -1 and 19 test both sides of the range.
    const Case cases[] = {{6, "ipm_pelvis001"}, {7, "ipm_chest002"}, {8, "ipm_belt003"}, {14, "ipm_shor005"},
                          {15, "ipm_shol255"},  {9, ""},             {18, ""},           {0, ""},
                          {-1, ""},             {19, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(Lower(ItemPartIconName(c.part, *armour)), c.name);
    }
    EXPECT_EQ(Lower(ItemPartIconName(6, *Item(kArmour, 3, {}))), "");  // model number 0

    plat::rtl::TMemoryStream stream;
    EXPECT_FALSE(ComposeItemPartIcon(&stream, 9, *armour, 0, 0));
    EXPECT_FALSE(ComposeItemPartIcon(&stream, 6, *armour, 0, 0));  // no such texture
    EXPECT_FALSE(ComposeItemPartIcon(nullptr, 6, *armour, 0, 0));
    // Each way of failing, an unlisted part as well as a missing texture, must leave the stream
    // without a single byte.
    EXPECT_EQ(stream.Size(), 0);
}

}  // namespace
