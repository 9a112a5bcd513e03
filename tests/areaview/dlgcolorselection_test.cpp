// The colour swatch dialog: swatches from the rule tables in each mode, selection frames,
// and the modal run as a user clicks through it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exobase/tlktable.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/uitest.h"
#include "services/tlkstrings.h"
#include "support/scratchfolder.h"
#include "support/tlkwriter.h"
#include "areaview/dlgcolorselection.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;

// A table of `rows` rows; row r has TOOLSETRED r / 32, TOOLSETGREEN 0.5, TOOLSETBLUE 1 - r / 32
// (all exact in binary); `firstRow`, when given, holds row 0's three swatch cells.
std::string SwatchTable(int rows, const std::string& firstRow = "") {
    // The header names seven columns while a row has an index, a label and six cells. RED, GREEN
    // and BLUE stay 0 in each row, so a swatch filled from them instead of the TOOLSET columns
    // would come out black and fail the comparisons.
    std::string text = "2DA V2.0\n\n   LABEL RED GREEN BLUE TOOLSETRED TOOLSETGREEN TOOLSETBLUE\n";
    for (int r = 0; r < rows; ++r) {
        if (r == 0 && !firstRow.empty()) {
            text += "0 first 0 0 0 " + firstRow + "\n";
            continue;
        }
        // std::to_string writes six decimals and a multiple of 1/32 needs at most five (1/32 =
        // 0.03125), so no cell is rounded. From row 33 on the cells leave 0..1: row 40 would hold
        // 1.25 and -0.25.
        text += std::to_string(r) + " c" + std::to_string(r) + " 0 0 0 " + std::to_string(r / 32.0) + " 0.5 " +
                std::to_string(1.0 - r / 32.0) + "\n";
    }
    return text;
}

// The colour FillSwatches gives row r of SwatchTable.
TColor RowColor(int r) {
    // The cast truncates, so row 1 gives red 7 (7.97) and blue 247 (247.03), and row 16 gives 127
    // (127.5) in both. Red sits in the lowest byte.
    const int red = static_cast<int>((r / 32.0) * 255.0);
    const int green = 127;
    const int blue = static_cast<int>((1.0 - r / 32.0) * 255.0);
    return red + green * 256 + blue * 65536;
}

// Builds a table folder and a talk table in a scratch folder and keeps at most one dialog at a
// time. Tests change the rules by rewriting a table and then making a new dialog, since SetMode is
// what fills the swatches.
class ColorSelectionTest : public plat::testkit::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        tables = folder.MakeSubfolder("tables");
        ASSERT_TRUE(services.AddResourceFolder("TABLES", tables));
        const std::string data = folder.MakeSubfolder("data");
        // The alias has to exist before OpenFile resolves the HD0 path below.
        services.AddFolderAlias("HD0", data);
        ASSERT_TRUE(krtest::WriteTlkPair(data, "dialog",
                                         krtest::TlkFromTexts({{7888, "Select Color"}, {5197, "OK"},
                                                               {7205, "Accept"}, {7206, "Use this colour"},
                                                               {67, "Cancel"}, {7207, "Close"}, {7208, "Keep"}}),
                                         nullptr));
        tlk = std::make_unique<CTlkTable>();
        ASSERT_TRUE(tlk->OpenFile(CExoString("HD0:dialog")));
        // The global only borrows the table that tlk owns. It must be set before a test makes a
        // dialog, because the captions and hints come from these strings.
        g_pTlkTable = tlk.get();
        // Row 0 differs between the two tables (255, 127, 0 here and 0, 127, 255 in tilecolor), so
        // the colour of swatch 0 tells which table a mode has read.
        WriteTable("lightcolor", SwatchTable(32, "1.0 0.5 0.0"));
        WriteTable("tilecolor", SwatchTable(32));
    }
    // The dialog goes first, while the talk table and the user interface of the base class still
    // stand. The global is cleared before tlk is destroyed with the fixture, so it does not
    // outlive its table.
    void TearDown() override {
        FreeDialog();
        driver.ProcessMessages();
        g_pTlkTable = nullptr;
        UiTest::TearDown();
    }
    void WriteTable(const std::string& name, const std::string& text) {
        // A failed assertion leaves only this helper, not the calling test, and then skips the
        // rescan.
        ASSERT_TRUE(krtest::WriteBytesToFile(tables + "/" + name + ".2da", {text.begin(), text.end()}));
        Rescan();
    }
    // Picks up the changed files; the loaded copies of released tables are dropped.
    void Rescan() {
        ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("TABLES:")));
        services.ResMan().DumpAll();
    }
    // A dialog in `mode`, freed by the test's end.
    TdlgColorSelection* Make(int mode) {
        // Frees the dialog of an earlier call, so pointers returned before are dead from here on;
        // the tests assign dlg anew each time.
        FreeDialog();
        dialog = new TdlgColorSelection(nullptr);
        dialog->SetMode(mode);
        return dialog;
    }
    void FreeDialog() {
        if (dialog != nullptr) dialog->Free();
        dialog = nullptr;
    }
    // The colour a swatch has before any table filled it.
    static TColor FormColor() {
        // SetMode is not called on this form, so no table touches its swatches. It is separate
        // from the member dialog, which a test may still be using.
        auto* fresh = new TdlgColorSelection(nullptr);
        const TColor color = fresh->Panels[0]->Color();
        fresh->Free();
        return color;
    }

    // The services are built on the folder, so it is declared first. Destruction runs the other
    // way: the talk table goes before the services, and they go before the folder.
    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    std::unique_ptr<CTlkTable> tlk;
    std::string tables;
    TdlgColorSelection* dialog = nullptr;  // owned
};

TEST_F(ColorSelectionTest, TheFormIsLocalisedAndStartsWithNothingSelected) {
    TdlgColorSelection* dlg = Make(0);
    EXPECT_EQ(dlg->Caption(), u"Select Color");
    EXPECT_EQ(dlg->OKButton->Caption(), u"OK");
    EXPECT_EQ(dlg->OKButton->Hint(), u"Accept|Use this colour");
    EXPECT_EQ(dlg->CancelButton->Hint(), u"Close|Keep");
    // Arbitrary marks: with nothing selected both getters must return false and leave the caller's
    // variables as they were.
    int index = 7;
    TColor color = 5;
    EXPECT_FALSE(dlg->GetIndex(&index));
    EXPECT_FALSE(dlg->GetColor(&color));
    EXPECT_EQ(index, 7);
    EXPECT_EQ(color, 5);
    EXPECT_FALSE(dlg->SelectLeftShape->Visible());
    EXPECT_FALSE(dlg->SelectRightShape->Visible());
}

// Walks through modes 0, 1 and 2 and an unknown one, and checks that a change of mode on a living
// dialog differs from starting in that mode.
TEST_F(ColorSelectionTest, EachModeFillsItsSwatchesFromItsTable) {
    TdlgColorSelection* dlg = Make(0);
    EXPECT_TRUE(dlg->pExtra->Visible());
    EXPECT_EQ(dlg->ClientWidth(), 351);
    // Row 0 holds 1.0, 0.5, 0.0: 255 + 127 * 256.
    EXPECT_EQ(dlg->Panels[0]->Color(), 0x7FFF);
    EXPECT_EQ(dlg->Panels[0]->Hint(), u"255, 127, 0|");
    for (int n = 1; n < 32; ++n) EXPECT_EQ(dlg->Panels[n]->Color(), RowColor(n)) << n;
    EXPECT_EQ(dlg->Panels[16]->Hint(), u"127, 127, 127|");

    // Source lights: the even rows in the left half only.
    const TColor formColor = FormColor();
    dlg = Make(1);
    EXPECT_FALSE(dlg->pExtra->Visible());
    EXPECT_EQ(dlg->ClientWidth(), 175);
    EXPECT_EQ(dlg->Panels[0]->Color(), 0x7FFF);
    // In this mode swatch n shows row 2 * ((n / 8) * 4 + n % 8): swatch 8 shows row 8, and swatch
    // 27, fourth in its line, shows 2 * (3 * 4 + 3) = 30.
    EXPECT_EQ(dlg->Panels[1]->Color(), RowColor(2));
    EXPECT_EQ(dlg->Panels[2]->Color(), RowColor(4));
    EXPECT_EQ(dlg->Panels[3]->Color(), RowColor(6));
    EXPECT_EQ(dlg->Panels[8]->Color(), RowColor(8));
    EXPECT_EQ(dlg->Panels[27]->Color(), RowColor(30));
    // Swatch 4 is the first of the right half, which gets neither a colour nor a hint here.
    EXPECT_EQ(dlg->Panels[4]->Color(), formColor);
    EXPECT_EQ(dlg->Panels[4]->Hint(), u"");

    // Tile colours keep the half mode and the width the dialog had.
    dlg->SetMode(2);
    EXPECT_EQ(dlg->Panels[0]->Color(), RowColor(0));
    EXPECT_EQ(dlg->Panels[1]->Color(), RowColor(2));
    EXPECT_EQ(dlg->ClientWidth(), 175);
    dlg = Make(2);
    EXPECT_EQ(dlg->Panels[1]->Color(), RowColor(1));
    EXPECT_TRUE(dlg->pExtra->Visible());

    // Unknown modes change nothing.
    dlg = Make(7);
    EXPECT_EQ(dlg->Panels[0]->Color(), formColor);
    // The form's own width is 350, while mode 0 sets 351 and mode 1 sets 175, so this value shows
    // that no mode was applied.
    EXPECT_EQ(dlg->ClientWidth(), 350);
}

TEST_F(ColorSelectionTest, ShortLongMissingAndOutOfRangeTables) {
    const TColor formColor = FormColor();
    WriteTable("lightcolor", SwatchTable(3));
    TdlgColorSelection* dlg = Make(0);
    EXPECT_EQ(dlg->Panels[2]->Color(), RowColor(2));
    EXPECT_EQ(dlg->Panels[3]->Color(), formColor);

    // Rows 32 to 39 have no swatch and must be passed over without disturbing the last one.
    WriteTable("lightcolor", SwatchTable(40));
    dlg = Make(0);
    EXPECT_EQ(dlg->Panels[31]->Color(), RowColor(31));

    // Cells past 0..1, not numbers or "****" stay inside their channel.
    WriteTable("lightcolor", SwatchTable(2, "2.5 **** -1"));
    dlg = Make(0);
    EXPECT_EQ(dlg->Panels[0]->Color(), 255);
    EXPECT_EQ(dlg->Panels[0]->Hint(), u"255, 0, 0|");
    WriteTable("lightcolor", SwatchTable(2, "nan 0.5 1e30"));
    dlg = Make(0);
    EXPECT_EQ(dlg->Panels[0]->Color(), 127 * 256 + 255 * 65536);

    dlg = Make(2);
    EXPECT_EQ(dlg->Panels[5]->Color(), RowColor(5));
    // A file of no bytes still exists but holds no rows, so the swatches keep the form's colour.
    // It is written without WriteTable, hence the explicit rescan.
    ASSERT_TRUE(krtest::WriteBytesToFile(tables + "/tilecolor.2da", {}));
    Rescan();
    dlg = Make(2);
    EXPECT_EQ(dlg->Panels[5]->Color(), formColor);
}

TEST_F(ColorSelectionTest, SelectingMovesTheFrameOfTheSwatchHalf) {
    TdlgColorSelection* dlg = Make(0);
    dlg->SelectIndex(12);
    int index = -1;
    TColor color = 0;
    ASSERT_TRUE(dlg->GetIndex(&index));
    ASSERT_TRUE(dlg->GetColor(&color));
    EXPECT_EQ(index, 12);
    EXPECT_EQ(color, RowColor(12));
    EXPECT_TRUE(dlg->SelectRightShape->Visible());
    EXPECT_FALSE(dlg->SelectLeftShape->Visible());
    EXPECT_EQ(dlg->SelectRightShape->Parent(), dlg->pExtra);
    EXPECT_EQ(dlg->SelectRightShape->BoundsRect(), Bounds(8 - 4, 40 - 2, 38, 29));

    dlg->SelectIndex(3);
    EXPECT_TRUE(dlg->SelectLeftShape->Visible());
    EXPECT_FALSE(dlg->SelectRightShape->Visible());
    EXPECT_EQ(dlg->SelectLeftShape->BoundsRect(), Bounds(136 - 4, 8 - 2, 38, 29));

    // Indices outside the swatches, and clicks from anything but a swatch, change nothing.
    for (int bad : {-1, 32, 1000}) dlg->SelectIndex(bad);
    dlg->actHitPanelExecute(dlg->MainPanel);
    dlg->actHitPanelExecute(dlg->OKButton);
    dlg->actHitPanelExecute(nullptr);
    dlg->actHitPanel->Execute();
    ASSERT_TRUE(dlg->GetIndex(&index));
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(dlg->SelectLeftShape->Visible());
    // Swatch 3 is still selected here, so the false result comes from the null pointer alone.
    EXPECT_FALSE(dlg->GetIndex(nullptr));
    EXPECT_FALSE(dlg->GetColor(nullptr));
}

TEST_F(ColorSelectionTest, ShownModallyAsAUserClicks) {
    struct Case {
        const char* what;
        std::function<void(TdlgColorSelection&, Driver&)> act;
        int modalResult;
        int index;  // -1: nothing selected
    };
    const Case cases[] = {
        {"double-click closes with OK",
         [](TdlgColorSelection& d, Driver& drv) {
             drv.Click(d.Panels[12]);
             drv.Screenshot(&d, "swatches");
             // The double-click both moves the selection from 12 to 9 and closes the dialog.
             drv.DoubleClick(d.Panels[9]);
         },
         mrOk, 9},
        {"click then OK",
         [](TdlgColorSelection& d, Driver& drv) {
             drv.Click(d.Panels[25]);
             drv.Click(d.OKButton);
         },
         mrOk, 25},
        {"click then Cancel",
         [](TdlgColorSelection& d, Driver& drv) {
             drv.Click(d.Panels[1]);
             drv.Click(d.CancelButton);
         },
         mrCancel, 1},
        {"OK with nothing selected", [](TdlgColorSelection& d, Driver& drv) { drv.Click(d.OKButton); }, mrOk, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TdlgColorSelection* dlg = Make(0);
        // The script must be in place before ShowModal, which returns only when the dialog has
        // closed. A new dialog for each case keeps one selection from leaking into the next.
        plat::testkit::ModalScript script;
        script.Form("TdlgColorSelection", Match::Exact(u"Select Color"),
                    [&](TForm& form, Driver& d) { c.act(static_cast<TdlgColorSelection&>(form), d); });
        EXPECT_EQ(dlg->ShowModal(), c.modalResult);
        int index = -1;
        EXPECT_EQ(dlg->GetIndex(&index), c.index >= 0);
        if (c.index >= 0) {
            EXPECT_EQ(index, c.index);
        }
    }
}

}  // namespace
