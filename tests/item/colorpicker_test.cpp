// The part colour picker on the sample game's palette images: the layer sets of items and
// creatures, the cell arithmetic of clicks and drags, the palettes of odd sizes, and the demand
// counts of the palette holder.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "item/colorpicker.h"
#include "item/itemtexts.h"
#include "itemsamplefixture.h"
#include "objects/creaturetemplate.h"
#include "objects/itemtemplate.h"

namespace {

using namespace plat::ui;
using Picks = std::vector<std::pair<int, int>>;

struct RecordingOwner : TColorPickerOwner {
    void OnColorPicked(int slot, uint8_t color) override { picks.emplace_back(slot, color); }
    Picks picks;
};

std::vector<std::string> Lines(TComboBox* combo) {
    std::vector<std::string> lines;
    for (int i = 0; i < combo->Items().Count(); ++i) lines.push_back(ItemAnsi(combo->Items()[i]));
    return lines;
}

class ColorPickerTest : public SampleItemEditor {
protected:
    void TearDown() override {
        if (picker) picker->Free();
        SampleItemEditor::TearDown();
    }
    TColorPicker* Picker(int kind) {
        picker = new TColorPicker(nullptr, kind, owner);
        picker->Show();
        return picker;
    }
    // The highlight's cell.
    std::pair<int, int> Marked() const {
        return {(picker->HighLight->Left() - picker->Image->Left() - 1) / picker->FCellWidth,
                (picker->HighLight->Top() - picker->Image->Top() - 1) / picker->FCellHeight};
    }

    RecordingOwner owner;
    TColorPicker* picker = nullptr;
};

TEST(ColorPickerGrid, CellsAndColours) {
    using namespace color_picker;
    struct Case {
        int x, y, column, row;
    };
    // 16 x 16 cells of 32 pixels.
    const Case cases[] = {{0, 0, 0, 0}, {3 * 32 + 5, 2 * 32 + 31, 3, 2}, {-40, -1, 0, 0}, {5000, 511, 15, 15},
                          {511, 9000, 15, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(CellColumn(c.x, 32, 16), c.column) << c.x;
        EXPECT_EQ(CellRow(c.y, 32, 16), c.row) << c.y;
    }
    EXPECT_EQ(CellColor(3, 2, 16), 35);
    EXPECT_EQ(CellColor(15, 15, 16), 255);
    EXPECT_EQ(CellColor(16, 15, 17), 255);  // 271 stops at the largest colour index
    EXPECT_STREQ(LayerPalette(5), "mvpal_armor01");
    EXPECT_STREQ(LayerPalette(6), "mvpal_skin");
    EXPECT_EQ(LayerPalette(10), nullptr);
}

TEST_F(ColorPickerTest, ItemLayersPickByClickAndDrag) {
    TKRItemTemplate item;
    ASSERT_TRUE(item.Load("kr_helm001", -1));
    const uint8_t colours[6] = {35, 7, 19, 16, 200, 8};
    Picker(TColorPicker::kItemOwner)->SetTarget(&item, nullptr, colours);
    EXPECT_EQ(Lines(picker->TexLayerList),
              (std::vector<std::string>{"Leather 1", "Leather 2", "Cloth 1", "Cloth 2", "Metal 1", "Metal 2"}));
    EXPECT_EQ(ItemAnsi(picker->Caption()), "Character Colors");
    // A 256 x 256 palette: 16 x 16 cells shown 32 pixels wide, the current colour marked.
    EXPECT_EQ(picker->FColumns, 16);
    EXPECT_EQ(picker->FRows, 16);
    EXPECT_EQ(picker->FCellWidth, 32);
    EXPECT_EQ(picker->Image->Picture().Width(), 256);
    EXPECT_TRUE(picker->HighLight->Visible());
    EXPECT_EQ(Marked(), std::make_pair(3, 2));
    EXPECT_EQ(picker->HighLight->Width(), 30);

    // Press and release on one cell: the owner hears both.
    driver.MouseDown(picker->Image, mbLeft, ssLeft, 3 * 32 + 4, 2 * 32 + 4);
    driver.MouseUp(picker->Image, mbLeft, 0, 3 * 32 + 8, 2 * 32 + 8);
    EXPECT_EQ(owner.picks, (Picks{{0, 35}, {0, 35}}));
    // A drag past the right and bottom edges and back past the top and left ones clamps.
    owner.picks.clear();
    driver.MouseDown(picker->Image, mbLeft, ssLeft, 10, 10);
    driver.MouseMove(picker->Image, ssLeft, 900, 900);
    driver.MouseMove(picker->Image, ssLeft, -20, 40);
    driver.MouseUp(picker->Image, mbLeft, 0, 40, -20);
    EXPECT_EQ(owner.picks, (Picks{{0, 0}, {0, 255}, {0, 16}, {0, 1}}));
    EXPECT_EQ(picker->FColors[0], 1);
    // Moving without a button picks nothing.
    driver.MouseMove(picker->Image, 0, 100, 100);
    EXPECT_EQ(owner.picks.size(), 4u);

    // Another layer shows its palette with that slot's colour marked; picks go to its slot.
    driver.Pick(picker->TexLayerList, 4);
    EXPECT_EQ(std::string(picker->FPalette->GetResRef().CopyToString().Text()), "mvpal_armor01");
    EXPECT_EQ(Marked(), std::make_pair(200 % 16, 200 / 16));
    owner.picks.clear();
    driver.MouseDown(picker->Image, mbLeft, ssLeft, 33, 1);
    driver.MouseUp(picker->Image, mbLeft, 0, 33, 1);
    EXPECT_EQ(owner.picks, (Picks{{4, 1}, {4, 1}}));
}

// The mark of a pick is drawn while messages run; a later pick among them is the one that stays,
// and the older one does not reach the owner after it.
TEST_F(ColorPickerTest, APickOvertakenWhileItsMarkIsDrawnIsDropped) {
    TKRItemTemplate item;
    ASSERT_TRUE(item.Load("kr_helm001", -1));
    const uint8_t colours[6] = {35, 7, 19, 16, 200, 8};
    Picker(TColorPicker::kItemOwner)->SetTarget(&item, nullptr, colours);
    driver.MouseDown(picker->Image, mbLeft, ssLeft, 4, 4);
    owner.picks.clear();
    Application->Post([this] { picker->ImageMouseMove(picker->Image, ssLeft, 2 * 32 + 4, 4); });
    picker->ImageMouseMove(picker->Image, ssLeft, 4, 4);
    EXPECT_EQ(owner.picks, (Picks{{0, 2}}));
    EXPECT_EQ(picker->FColors[0], 2);
    EXPECT_EQ(Marked(), std::make_pair(2, 0));
    driver.MouseUp(picker->Image, mbLeft, 0, 2 * 32 + 4, 4);
    EXPECT_EQ(picker->FColors[0], 2);
}

TEST_F(ColorPickerTest, CreatureLayersStartWithTheSkin) {
    TKRCreatureTemplate creature;
    const uint8_t colours[4] = {2, 3, 4, 5};
    Picker(TColorPicker::kCreatureOwner)->SetTarget(&creature, nullptr, colours);
    EXPECT_EQ(picker->FOwnerKind, 1);
    EXPECT_EQ(Lines(picker->TexLayerList), (std::vector<std::string>{"Skin", "Hair", "Tattoo 1", "Tattoo 2"}));
    EXPECT_EQ(std::string(picker->FPalette->GetResRef().CopyToString().Text()), "mvpal_skin");
    EXPECT_EQ(picker->FRows, 11);
    EXPECT_EQ(Marked(), std::make_pair(2, 0));
    driver.Pick(picker->TexLayerList, 3);
    driver.MouseDown(picker->Image, mbLeft, ssLeft, 64, 32);
    driver.MouseUp(picker->Image, mbLeft, 0, 64, 32);
    EXPECT_EQ(owner.picks, (Picks{{3, 18}, {3, 18}}));
}

TEST_F(ColorPickerTest, OddPaletteSizesKeepTheGridOrStopAtTheLastColour) {
    TKRItemTemplate item;
    const uint8_t colours[6] = {};
    Picker(TColorPicker::kItemOwner)->SetTarget(&item, nullptr, colours);
    // Narrower than one cell: the previous image and grid stay.
    picker->FPalette->SetResRef(CExoString("kr_pal_narrow"));
    picker->ShowPalette();
    EXPECT_EQ(picker->FColumns, 16);
    EXPECT_EQ(picker->Image->Picture().Width(), 256);
    // A missing palette too.
    picker->FPalette->SetResRef(CExoString("kr_pal_missing"));
    picker->ShowPalette();
    EXPECT_EQ(picker->FColumns, 16);
    // 272 pixels: 17 columns, and the last cells give 255.
    picker->FPalette->SetResRef(CExoString("kr_pal_wide"));
    picker->ShowPalette();
    EXPECT_EQ(picker->FColumns, 17);
    driver.MouseDown(picker->Image, mbLeft, ssLeft, 2000, 2000);
    driver.MouseUp(picker->Image, mbLeft, 0, 2000, 2000);
    EXPECT_EQ(owner.picks, (Picks{{0, 255}, {0, 255}}));
}

TEST_F(ColorPickerTest, ThePaletteHolderDemandsOnceAndReleases) {
    TBitMapRes first;
    first.SetResRef(CExoString("mvpal_leather"));
    CResBmp* leather = first.GetRes();
    ASSERT_NE(leather, nullptr);
    EXPECT_EQ(leather->GetDemands(), 1);
    EXPECT_GT(first.GetSize(), 256 * 256 * 3);
    ASSERT_NE(first.GetData(), nullptr);
    {
        TBitMapRes second;
        second.SetResRef(CExoString("mvpal_leather"));
        EXPECT_EQ(leather->GetDemands(), 2);
        second.SetResRef(CExoString("mvpal_leather"));  // the same name again keeps one demand
        EXPECT_EQ(leather->GetDemands(), 2);
        second.SetResRef(CExoString("mvpal_cloth"));
        EXPECT_EQ(leather->GetDemands(), 1);
        EXPECT_EQ(second.Demands(), 1);
        second.SetResRef(CExoString("mvpal_leather"));
        EXPECT_EQ(leather->GetDemands(), 2);
    }
    EXPECT_EQ(leather->GetDemands(), 1);
    TBitMapRes none;
    EXPECT_EQ(none.GetData(), nullptr);
    EXPECT_EQ(none.GetSize(), 0);
}

}  // namespace
