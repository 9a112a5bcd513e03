// The portrait picker on the fixture's portraits: the kind, race, gender and category
// filters, the thumbnail width rule, the large preview's place per available size, the
// presets taken when it shows, and the image names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dlgportrait.h"
#include "plat/testkit/modalscript.h"
#include "situatedframesfixture.h"

namespace {

using namespace plat::ui;
using krtest::SituatedFramesTest;
using plat::testkit::Driver;
using plat::testkit::Match;

// Each test builds its own picker without an owner, sets filters, resrefs or presets on it, and
// frees it at the end. Most tests call the dialog's methods directly and never show the form. The
// last one runs it modally, with a script working its controls. What the picker lists is read back
// through Listed, which compares captions in list order, so a changed row order fails as well as a
// missing row.
class PortraitPicker : public SituatedFramesTest {
protected:
    std::vector<std::string> Listed(TdlgPortrait* dlg) {
        std::vector<std::string> out;
        for (int i = 0; i < dlg->lvPortraits->Items().Count(); ++i) out.push_back(Text(dlg->lvPortraits->Items()[i]->Caption()));
        return out;
    }
};

TEST_F(PortraitPicker, FiltersPickTheRows) {
    struct Case {
        const char* name;
        bool characters, plotOnly;
        int race, gender, category;  // -1: that filter off
        std::vector<std::string> listed;
    };
    // Race 4 stands for more than its own row: it lists el_f_, which race 1 also finds, and hu_m_,
    // which race 6 finds. A plain comparison of race numbers would fail that case.
    const Case cases[] = {
        // A small image of another width is not listed; a row without one neither.
        {"all characters", true, false, -1, -1, -1, {"dw_m_", "el_f_", "hu_m_", "he_f_"}},
        {"race 4 shows 1 and 6", true, false, 4, -1, -1, {"el_f_", "hu_m_"}},
        {"humans", true, false, 6, -1, -1, {"hu_m_"}},
        {"women", true, false, -1, 1, -1, {"el_f_", "he_f_"}},
        {"elf women", true, false, 1, 1, -1, {"el_f_"}},
        {"plot characters", true, true, -1, -1, -1, {"hu_plot_"}},
        {"placeables", false, false, -1, -1, -1, {"chest_", "stone_"}},
        {"category 2", false, false, -1, -1, 2, {"stone_"}},
        // Character filters do nothing in the placeable mode.
        {"placeables, race set", false, false, 6, -1, -1, {"chest_", "stone_"}},
    };
    auto* dlg = new TdlgPortrait(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One dialog serves all the cases, so each case sets every filter again. A field left out
        // here would carry over from the case before.
        dlg->PlotOnly = c.plotOnly;
        dlg->SetMode(c.characters);
        // With a filter off its value is still written as -1, so the flag alone has to switch the
        // filter off.
        dlg->RaceFilterOn = c.race != -1;
        dlg->FilterRace = c.race;
        dlg->GenderFilterOn = c.gender != -1;
        dlg->FilterGender = c.gender;
        dlg->CategoryFilterOn = c.category != -1;
        dlg->FilterCategory = c.category;
        dlg->RefreshThumbnails();
        EXPECT_EQ(Listed(dlg), c.listed);
        // The image list must start afresh on each refresh. After the first two cases it holds 2
        // images, not 4 + 2.
        EXPECT_EQ(dlg->ilThumbnails->Count(), static_cast<int>(c.listed.size()));
    }
    EXPECT_EQ(dlg->ilThumbnails->Width(), 32);
    EXPECT_EQ(dlg->ilThumbnails->Height(), 50);
    // The rows the items carry.
    dlg->SetMode(false);
    dlg->CategoryFilterOn = false;
    dlg->RefreshThumbnails();
    ASSERT_EQ(dlg->lvPortraits->Items().Count(), 2);
    // The item's Data pointer carries the portrait's row number as an integer and must not be
    // dereferenced. Row 6 is chest_, the same number GetSelectedId gives after that row is picked.
    EXPECT_EQ(reinterpret_cast<intptr_t>(dlg->lvPortraits->Items()[0]->Data()), 6);
    // The lists: gender rows all, races with a name StrRef other than 0 and -1, categories with one.
    EXPECT_EQ(dlg->cbGender->Items().Count(), 5);
    std::vector<std::string> races;
    for (int i = 0; i < dlg->cbRace->Items().Count(); ++i) races.push_back(Text(dlg->cbRace->Items()[i]));
    // Because some races are left out, a position in this box is not a race number: Beast is
    // fourth here, yet it is the entry shown for FilterRace 7.
    EXPECT_EQ(races, (std::vector<std::string>{"Dwarf", "Elf", "Human", "Beast"}));
    EXPECT_EQ(dlg->cbInanimateCategory->Items().Count(), 2);
    dlg->Free();
}

TEST_F(PortraitPicker, TheLargePreviewTakesTheBiggestImageItMay) {
    struct Case {
        const char* base;
        int left, top, width, height, imageWidth;
    };
    auto* dlg = new TdlgPortrait(nullptr);
    // Smaller images are centred in a 256 by 400 area. For 128 by 200 that gives left (256 - 128)
    // / 2 = 64 and top (400 - 200) / 2 = 100; for 64 by 100 it gives 96 and 150. The order counts,
    // since the last case expects what chest_ left behind.
    const Case cases[] = {
        {"hu_m_", 0, 0, 256, 400, 256},
        {"el_f_", 64, 100, 128, 200, 128},
        // Not a character's name: its huge image is passed over.
        {"chest_", 96, 150, 64, 100, 64},
        // No image of the three sizes: the preview keeps what it showed.
        {"dw_m_", 96, 150, 64, 100, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        dlg->ShowLargePortrait(CExoString(c.base));
        EXPECT_EQ(dlg->imgPortrait->Left(), c.left);
        EXPECT_EQ(dlg->imgPortrait->Top(), c.top);
        EXPECT_EQ(dlg->imgPortrait->Width(), c.width);
        EXPECT_EQ(dlg->imgPortrait->Height(), c.height);
        // The picture's own width shows that the image was exchanged and the control not merely
        // resized.
        EXPECT_EQ(dlg->imgPortrait->Picture().Width(), c.imageWidth);
    }
    dlg->Free();
}

TEST_F(PortraitPicker, NamesAndSelection) {
    EXPECT_STREQ(PortraitResRef(CExoString("hu_m_"), CExoString("s")).Text(), "po_hu_m_s");
    EXPECT_STREQ(PortraitResRef(CExoString("hu_m_"), CExoString("m")).Text(), "");
    EXPECT_STREQ(PortraitResRef(CExoString("hu_m_"), CExoString("x")).Text(), "");
    EXPECT_STREQ(PortraitResRef(CExoString("hu_m_"), CExoString("sm")).Text(), "");
    auto* dlg = new TdlgPortrait(nullptr);
    struct Case {
        const char* text;
        const char* base;
    };
    // The first three characters are dropped whatever they are, so "xy_abc" gives "abc". A text
    // too short to have anything after them gives an empty base.
    for (const Case& c : {Case{"po_hu_m_", "hu_m_"}, Case{"xy_abc", "abc"}, Case{"po", ""}, Case{"", ""}}) {
        dlg->SetSelectedResRef(CExoString(c.text));
        EXPECT_STREQ(dlg->SelectedBaseResRef.Text(), c.base) << c.text;
    }
    dlg->SetSelectedId(3);
    // Choosing by id looks up the row's base name, and the resref comes back with its prefix but
    // without a size letter.
    EXPECT_STREQ(dlg->GetSelectedResRef().Text(), "po_hu_m_");
    EXPECT_EQ(dlg->GetSelectedId(), 3);
    dlg->SetSelectedResRef(CExoString("po_el_f_"));
    // The reverse does not hold: setting a resref leaves the id alone, so it stays 3 although the
    // name now belongs to another portrait.
    EXPECT_EQ(dlg->GetSelectedId(), 3);
    dlg->Free();
}

TEST_F(PortraitPicker, ShowingTakesThePresetsAndAPickCloses) {
    auto* dlg = new TdlgPortrait(nullptr);
    // Only the values are preset, not the filter flags. Showing the dialog is what ticks both
    // boxes.
    dlg->FilterRace = 7;
    dlg->FilterGender = 3;
    plat::testkit::ModalScript script;
    // ShowModal returns only once the dialog closes, so the steps have to be registered before it
    // is called.
    script.Form("dlgPortrait", Match::Any(), [&](TForm&, Driver& d) {
        EXPECT_TRUE(dlg->xbRace->Checked());
        EXPECT_TRUE(dlg->xbGender->Checked());
        // The entry's position is not the gender number: gender 3 sits at index 4.
        EXPECT_EQ(dlg->cbGender->ItemIndex(), 4);
        EXPECT_EQ(Text(dlg->cbRace->Text()), "Beast");
        EXPECT_TRUE(dlg->rbCreature->Checked());
        EXPECT_FALSE(dlg->bOK->Enabled());
        // No fixture portrait has both race 7 and gender 3, so the list starts empty until the two
        // clicks below untick the filters.
        EXPECT_EQ(dlg->lvPortraits->Items().Count(), 0);
        d.Click(dlg->xbRace);
        d.Click(dlg->xbGender);
        EXPECT_EQ(dlg->lvPortraits->Items().Count(), 4);
        d.Click(dlg->rbInanimate);
        EXPECT_FALSE(dlg->cbRace->Enabled());
        EXPECT_TRUE(dlg->xbInanimateCategory->Enabled());
        ASSERT_EQ(dlg->lvPortraits->Items().Count(), 2);
        d.SelectItem(dlg->lvPortraits->Items()[0]);
        EXPECT_TRUE(dlg->bOK->Enabled());
        EXPECT_EQ(dlg->imgPortrait->Width(), 64);
        // The double click alone ends the dialog with mrOk; the OK button is never pressed.
        d.DoubleClick(dlg->lvPortraits);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(dlg->GetSelectedId(), 6);
    EXPECT_STREQ(dlg->GetSelectedResRef().Text(), "po_chest_");
    dlg->Free();
}

}  // namespace
