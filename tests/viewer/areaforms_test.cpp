// The Area Wizard and the Resize/Rotate Area form on the sample game: their form models as
// tables (default name, resref and tag derivations, side clamps, presets, rotation map,
// captions, finish options), then the two forms shown modally and driven as a designer would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "services/windowtitle.h"
#include "module/area.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "services/tlkstrings.h"
#include "viewer/arearesizemodel.h"
#include "viewer/areawizardmodel.h"
#include "viewer/dlgareawizard.h"
#include "viewer/frmarearesize.h"
#include "viewerfixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Text() may return null, and building a std::string from a null pointer is undefined, so null
// becomes an empty string here.
std::string FormText(const CExoString& text) { return text.Text() ? text.Text() : ""; }
std::string FormText(const UString& text) { return plat::rtl::ToAnsi(text); }
UString FormTlk(uint32_t strRef) { return plat::rtl::ToUString(FormText(GetTlkString(strRef))); }
// The cast to unsigned char matters because std::tolower is undefined for negative values, which
// bytes such as 0xDC become where char is signed.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The tile columns the size picture draws: the grid's vertical lines crossed by a row of pixels
// that lies on no horizontal line at any preset size.
int PictureColumns(Driver& d, TWinControl* parent, TControl* picture) {
    // The grab is of the parent because Left and Top of the picture are measured in the parent's
    // coordinates.
    const plat::testkit::Image image = d.Grab(parent);
    const int y = picture->Top() + 52;
    int lines = 0;
    bool onLine = false;
    for (int x = picture->Left(); x < picture->Left() + picture->Width(); ++x) {
        // The mask drops the top byte, so only the three colour bytes are compared.
        const bool grid = (static_cast<uint32_t>(image.Pixel(x, y)) & 0xFFFFFFu) == 0xC0D8C0u;
        // Counts a line only on entering it, so a grid line several pixels wide still counts once.
        if (grid && !onLine) ++lines;
        onLine = grid;
    }
    // N columns are bounded by N + 1 vertical lines, so 9 lines mean 8 columns. A picture with no
    // grid pixels on this row gives -1, which matches no expected size.
    return lines - 1;
}

using AreaFormModels = krtest::ViewerTest;

// The lowest free counter wins: with 001, 002 and 004 taken the gap at 003 is filled. Both a
// missing list and an exhausted one give the bare base name, while an empty list still starts at
// 001.
TEST_F(AreaFormModels, DefaultNameSkipsTakenCountersIgnoringCase) {
    plat::rtl::TStringList someTaken, allTaken, empty;
    someTaken.Add(u"Area 001");
    someTaken.Add(u"area 002");
    someTaken.Add(u"Area 004");
    // Pads to three digits, so 7 becomes "AREA 007" and 42 becomes "AREA 042". The upper case
    // makes the exhausted row depend on case being ignored as well.
    for (int i = 1; i <= 999; ++i) allTaken.Add(plat::rtl::ToUString("AREA " + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i)));
    struct Case {
        const char* what;
        const plat::rtl::TStrings* names;
        std::string expected;
    } cases[] = {
        {"names differing only in case", &someTaken, "Area 003"},
        {"an empty list", &empty, "Area 001"},
        {"no list", nullptr, "Area"},
        {"every counter taken", &allTaken, "Area"},
    };
    for (const Case& c : cases) EXPECT_EQ(TAreaWizardModel::DefaultName("Area", c.names), c.expected) << c.what;
}

// The two derivations differ: "North Gate!" falls back to "area" as a resref, yet its tag keeps
// the letters as "NorthGate". The long name is cut to 16 characters for the resref and 32 for the
// tag, and the "001" added to avoid a taken resref does not reach the tag.
TEST_F(AreaFormModels, ResRefAndTagFromTypedNames) {
    // kr_clearing is an area of the work folder, so its resref takes the first free variant.
    struct Case {
        // The name starting with \xDC is split into two literals because a hex escape takes in
        // every hex digit after it, and the "be" of "ber" would be read as part of the number.
        const char* name;
        std::string resRef, tag;
    } cases[] = {
        {"Area 001", "area001", "Area001"},
        {"North Gate!", "area", "NorthGate"},
        {"   ", "area", "area"},
        {"!?%", "area", "area"},
        {"\xDC" "ber Tal", "area", "berTal"},
        {"a_very_long_area_name_indeed_for_a_tag_of_its_own", "a_very_long_area", "a_very_long_area_name_indeed_for"},
        {"kr_clearing", "kr_clearing001", "kr_clearing"},
    };
    for (const Case& c : cases) {
        // The resref is derived first because TagFromName takes it as an argument; names that
        // leave no usable characters, such as "!?%", end up with a tag equal to it.
        const CResRef resRef = TAreaWizardModel::ResRefFromName(CExoString(c.name));
        EXPECT_EQ(Lower(FormText(resRef.CopyToString())), c.resRef) << c.name;
        EXPECT_EQ(FormText(TAreaWizardModel::TagFromName(CExoString(c.name), resRef)), c.tag) << c.name;
    }
}

TEST_F(AreaFormModels, SideClampsPresetsRotationsAndCaptions) {
    struct Clamp {
        const char* text;
        int32_t remembered, expected;
    } clamps[] = {{"1", 8, 2}, {"33", 8, 32}, {"40", 8, 32}, {"12", 8, 12}, {"0", 9, 2},
                  {"-4", 9, 2}, {"abc", 7, 7}, {"", 7, 7}, {"16x", 7, 16}};
    // Numbers are held to 2..32, so "1" gives 2 and "40" gives 32. Text without a number returns
    // the remembered side, while "16x" counts as 16 because its leading digits are used.
    for (const Clamp& c : clamps) EXPECT_EQ(areaside::Clamp(c.text, c.remembered), c.expected) << c.text;

    // Indexed by preset row, so this table needs an entry for every row below
    // kAreaSizePresetCount.
    const int32_t sides[] = {2, 4, 8, 16};
    for (int row = 0; row < kAreaSizePresetCount; ++row) {
        // The starting values 5 and 7 match no preset side, so a value that ApplyPreset left
        // untouched would show up.
        int32_t rows = 5, columns = 7;
        TAreaResizeModel::ApplyPreset(row, rows, columns);
        EXPECT_EQ(rows, sides[row]);
        EXPECT_EQ(columns, sides[row]);
    }
    // Row 4 is past the last preset and must change neither side. Both are checked in one number:
    // 5 * 100 + 7 = 507.
    int32_t rows = 5, columns = 7;
    TAreaResizeModel::ApplyPreset(4, rows, columns);
    EXPECT_EQ(rows * 100 + columns, 507);

    // Quarter turns by button index, counted counter-clockwise: the form test below reads 1 for
    // counter-clockwise 90 and 3 for clockwise 90. The table must hold kRotationCount entries.
    const int32_t turns[] = {1, 2, 3, 3, 2, 1};
    for (int button = 0; button < TAreaResizeModel::kRotationCount; ++button)
        EXPECT_EQ(TAreaResizeModel::QuarterTurns(button), turns[button]) << button;
    EXPECT_EQ(TAreaResizeModel::QuarterTurns(TAreaResizeModel::kNoRotation), 0);

    EXPECT_EQ(TAreaResizeModel::CaptionStrRef(0), 53180u);
    EXPECT_EQ(TAreaResizeModel::CaptionStrRef(1), 10475u);
    // Modes 1 and 2 share a caption, yet only mode 1 resizes, so the caption cannot be used to
    // tell the modes apart.
    EXPECT_EQ(TAreaResizeModel::CaptionStrRef(2), 10475u);
    EXPECT_TRUE(TAreaResizeModel::IsResizeMode(1));
    EXPECT_FALSE(TAreaResizeModel::IsResizeMode(2));

    TAreaWizardModel model;
    EXPECT_FALSE(model.GetLaunchProperties());
    EXPECT_TRUE(model.GetOpenArea());
    // The arguments are launch properties first, then open area. Both are the reverse of the
    // defaults checked above, so an ignored or swapped argument would fail.
    model.TakeFinishOptions(true, false);
    EXPECT_TRUE(model.GetLaunchProperties());
    EXPECT_FALSE(model.GetOpenArea());
}

using AreaWizardForm = krtest::ViewerTest;

// The form refills itself on show; a double-click on a tileset moves on without a name; presets,
// the exit clamp and Finish with both options changed; the area built from the entries.
TEST_F(AreaWizardForm, WalksThePagesAndBuildsTheArea) {
    // With "Area 001" taken, the form must offer "Area 002" when it shows.
    plat::rtl::TStringList names;
    names.Add(u"Area 001");
    auto* wizard = new TdlgAreaWizard(nullptr);
    wizard->SetAreaNames(&names);
    ModalScript script;
    // The steps are registered before ShowModal because that call does not return until the form
    // closes, so they have to run inside it. An ASSERT in the lambda leaves only the lambda, not
    // the whole test.
    script.Form("TdlgAreaWizard", Match::Exact(WindowTitle(FormTlk(7780))), [&](TForm& form, Driver& d) {
        auto& w = static_cast<TdlgAreaWizard&>(form);
        EXPECT_EQ(FormText(w.eName->Text()), "Area 002");
        ASSERT_EQ(w.lbTileSets->Items().Count(), 2);
        EXPECT_EQ(w.lbTileSets->Items()[0], u"Old Sample Hills");
        EXPECT_EQ(w.lbTileSets->Items()[1], u"Sample Hills");
        EXPECT_EQ(w.udWidth->Position(), 8);
        EXPECT_EQ(w.udHeight->Position(), 8);
        // Row 2 is the 8 by 8 preset, in step with the two positions checked above.
        EXPECT_EQ(w.lbSize->ItemIndex(), 2);
        EXPECT_EQ(w.lbSize->Items()[3], FormTlk(53152));
        EXPECT_FALSE(w.bNext->Enabled());
        EXPECT_FALSE(w.bFinish->Enabled());
        // Clearing the name keeps Next disabled even once a tileset is selected, and it also
        // decides the resref, tag and name of the area built at the end.
        d.Paste(w.eName, u"");
        d.Select(w.lbTileSets, 1);
        EXPECT_FALSE(w.bNext->Enabled());
        d.DoubleClick(w.lbTileSets);
        ASSERT_EQ(w.GetCurrentPage(), 1);
        // The picture shows the size each preset gives, not one fixed size.
        const int sides[] = {2, 4, 8, 16};
        for (int row = 0; row < 4; ++row) {
            d.ClickItem(w.lbSize, row);
            EXPECT_EQ(PictureColumns(d, w.tsSize, w.pbIllustration), sides[row]) << row;
        }
        EXPECT_EQ(w.udWidth->Position(), 16);
        EXPECT_EQ(w.udHeight->Position(), 16);
        // Moving the focus away is what applies the clamp: 40 becomes 32 when the height box takes
        // over. The later "x" holds no number, so the box goes back to the remembered 32.
        d.Focus(w.eWidth);
        d.Paste(w.eWidth, u"40");
        d.Focus(w.eHeight);
        EXPECT_EQ(w.eWidth->Text(), u"32");
        d.Focus(w.eWidth);
        d.Paste(w.eWidth, u"x");
        d.Focus(w.eHeight);
        EXPECT_EQ(w.eWidth->Text(), u"32");
        // Enter presses Next, which takes the box's clamped number first.
        d.Paste(w.eHeight, u"5x");
        d.Key(w.eHeight, VK_RETURN);
        ASSERT_EQ(w.GetCurrentPage(), 2);
        EXPECT_TRUE(w.bFinish->Enabled());
        EXPECT_FALSE(w.xbLaunchAreaDialog->Checked());
        EXPECT_TRUE(w.xbOpenNewArea->Checked());
        // Both boxes are flipped from the states just checked, so the getters read after closing
        // prove that Finish passed the choices on.
        d.Click(w.xbLaunchAreaDialog);
        d.Click(w.xbOpenNewArea);
        d.Click(w.bFinish);
    });
    ASSERT_EQ(wizard->ShowModal(), mrOk);
    EXPECT_TRUE(wizard->GetLaunchProperties());
    EXPECT_FALSE(wizard->GetOpenArea());
    TArea* created = nullptr;
    CExoString name;
    CResRef tileSet;
    wizard->CreateArea(created, name, tileSet);
    // Takes ownership at once, so the area is deleted even if a later ASSERT ends the test early.
    std::unique_ptr<TArea> area(created);
    ASSERT_NE(area, nullptr);
    // The width is the 32 left by the clamp and the height is the 5 read from "5x".
    EXPECT_EQ(area->Width, 32);
    EXPECT_EQ(area->Height, 5);
    // The name was cleared, so resref and tag both take the "area" fallback seen in the model
    // table.
    EXPECT_EQ(Lower(FormText(area->ResRef.CopyToString())), "area");
    EXPECT_EQ(FormText(area->Tag), "area");
    EXPECT_EQ(area->ModSpotCheck, 0);
    EXPECT_EQ(area->ModListenCheck, 0);
    EXPECT_EQ(FormText(name), "");
    EXPECT_EQ(Lower(FormText(tileSet.CopyToString())), "tsample");
    wizard->Free();
}

TEST_F(AreaWizardForm, CancelAndNoTilesetCreateNothing) {
    auto* wizard = new TdlgAreaWizard(nullptr);
    ModalScript script;
    script.Form("TdlgAreaWizard", Match::Any(), [&](TForm& form, Driver& d) {
        auto& w = static_cast<TdlgAreaWizard&>(form);
        // No name list was set, so the suggested name is the bare string without a counter, like
        // the null list case of DefaultName.
        EXPECT_EQ(FormText(w.eName->Text()), FormText(GetTlkString(7373)));
        d.Click(w.bCancel);
    });
    EXPECT_EQ(wizard->ShowModal(), mrCancel);
    EXPECT_FALSE(wizard->GetLaunchProperties());
    EXPECT_TRUE(wizard->GetOpenArea());
    // The outputs start as a non-null pointer and non-empty strings, so the checks below prove
    // that CreateArea resets them. The pointer is only a marker and must not be dereferenced.
    TArea* area = reinterpret_cast<TArea*>(1);
    CExoString name("x");
    CResRef tileSet("x");
    wizard->CreateArea(area, name, tileSet);
    EXPECT_EQ(area, nullptr);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_TRUE(tileSet.IsEmpty());
    wizard->Free();
}

using AreaResizeForm = krtest::ViewerTest;

TEST_F(AreaResizeForm, ModesPresetsClampAndRotation) {
    // Only mode 1 shows the resize panel. Mode 2 carries the same caption but shows the rotate
    // panel, as mode 0 does.
    struct Mode {
        int mode;
        UString caption;
        bool resize;
    } modes[] = {{1, WindowTitle(FormTlk(10475)), true},
                 {0, WindowTitle(FormTlk(53180)), false},
                 {2, WindowTitle(FormTlk(10475)), false}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.mode);
        auto* form = new TfrmAreaResize(nullptr, m.mode, nullptr);
        // 8 by 6 matches no preset, so the list must open with nothing selected. The unequal sides
        // also show that the picture's vertical lines follow the columns, not the rows.
        form->SetRows(8);
        form->SetColumns(6);
        ModalScript script;
        script.Form("TfrmAreaResize", Match::Exact(m.caption), [&](TForm&, Driver& d) {
            EXPECT_EQ(form->pResize->Visible(), m.resize);
            EXPECT_EQ(form->pRotate->Visible(), !m.resize);
            if (m.resize) {
                EXPECT_EQ(form->lbSize->Items().Count(), 4);
                EXPECT_EQ(form->lbSize->ItemIndex(), -1);
                EXPECT_EQ(form->GetRows(), 8);
                EXPECT_EQ(form->GetColumns(), 6);
                EXPECT_EQ(PictureColumns(d, form->pResize, form->pbIllustration), 6);
                d.ClickItem(form->lbSize, 1);
                EXPECT_EQ(form->GetRows(), 4);
                EXPECT_EQ(form->GetColumns(), 4);
                EXPECT_EQ(PictureColumns(d, form->pResize, form->pbIllustration), 4);
                // The clamp runs when the box loses focus: "zz" restores the 4 set by the preset,
                // and "1" is raised to 2.
                d.Focus(form->eRows);
                d.Paste(form->eRows, u"zz");
                d.Focus(form->eColumns);
                EXPECT_EQ(form->eRows->Text(), u"4");
                d.Focus(form->eRows);
                d.Paste(form->eRows, u"1");
                d.Focus(form->eColumns);
                EXPECT_EQ(form->eRows->Text(), u"2");
                // Enter presses OK, which takes the box's clamped number first.
                d.Paste(form->eColumns, u"33");
                d.Key(form->eColumns, VK_RETURN);
                // Enter has already pressed OK, so this path must skip the click on bOk below.
                return;
            } else {
                EXPECT_TRUE(form->rbCounterClockwise90->Checked());
                EXPECT_EQ(form->GetQuarterTurns(), 1);
                d.Click(form->rbClockwise90);
                // A clockwise quarter turn is stored as three counter-clockwise ones.
                EXPECT_EQ(form->GetQuarterTurns(), 3);
            }
            d.Click(form->bOk);
        });
        EXPECT_EQ(form->ShowModal(), mrOk);
        if (m.resize) {
            // The values stay readable after the form closes: rows hold the 2 raised from "1", and
            // columns hold 32, clamped from the "33" that Enter submitted.
            EXPECT_EQ(form->GetRows(), 2);
            EXPECT_EQ(form->GetColumns(), 32);
        }
        form->Free();
    }
}

}  // namespace
