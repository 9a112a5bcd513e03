// The multi-select chooser in both modes, driven as a user would.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "exobase/tlktable.h"
#include "objects/dialogs/dlgmultiselect.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "plat/rtl/sysutils.h"
#include "services/tlkstrings.h"
#include "support/scratchfolder.h"
#include "support/tlkwriter.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using namespace krtest;

// Gives each test a small talk table for the dialog's captions, and helpers to build and show the
// dialog. The table has to be installed before a dialog is created. Dialogs have no owner, so each
// test frees its own, and TearDown checks that no form is left open.
class MultiSelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = folder.MakeSubfolder("data");
        services.AddFolderAlias("HD0", data);
        TlkFileContent content;
        const std::map<uint32_t, std::string> texts = {
            {67, "Cancel"}, {5197, "OK"}, {61627, "Select All"}, {65992, "Select None"}};
        // Entries are indexed by string reference, and the map is sorted, so its last key is the
        // highest. With 65992 as that key the vector needs 65993 entries; without the added one,
        // the last assignment would run past the end.
        content.entries.resize(texts.rbegin()->first + 1);
        for (auto& [strRef, text] : texts) content.entries[strRef].text = text;
        ASSERT_TRUE(WriteTlkPair(data, "dialog", content, nullptr));
        tlk = std::make_unique<CTlkTable>();
        ASSERT_TRUE(tlk->OpenFile(CExoString("HD0:dialog")));
        g_pTlkTable = tlk.get();
    }
    void TearDown() override {
        // Queued messages are handled first, so that the check for open forms sees the final
        // state. The global is cleared last, while the table it points to still exists.
        driver.ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        g_pTlkTable = nullptr;
    }
    // A grid of `rows` rows with names and tags, set up in the callers' order.
    TdlgMultiSelect* GridDialog(int rows) {
        auto* dlg = new TdlgMultiSelect(nullptr);
        dlg->SetCaption(u"Update Instances");
        dlg->SetInstructions(u"Tick the placed objects to update from the blueprint in this area.");
        dlg->SetColumnCount(2);
        dlg->SetColumnTitle(0, u"Name");
        dlg->SetColumnTitle(1, u"Tag");
        // The row count must precede SetColumn, which fills nothing while no rows are set.
        dlg->SetRowCount(rows);
        plat::rtl::TStringList names, tags;
        for (int i = 0; i < rows; ++i) {
            names.Add(u"Chair " + plat::rtl::IntToStr(i));
            tags.Add(u"CHAIR" + plat::rtl::IntToStr(i));
        }
        dlg->SetColumn(0, &names);
        dlg->SetColumn(1, &tags);
        return dlg;
    }
    // Shows the dialog modally with `act` as the user; returns the modal result.
    int Run(TdlgMultiSelect* dlg, const std::function<void(TdlgMultiSelect&, Driver&)>& act) {
        // The script must exist before ShowModal, which does not return until the form closes.
        // Capturing `act` by reference is fine because the call ends within this function.
        plat::testkit::ModalScript script;
        script.Form("TdlgMultiSelect", Match::Any(),
                    [&](TForm& form, Driver& d) { act(static_cast<TdlgMultiSelect&>(form), d); });
        // Closing does not destroy the dialog, so callers can still read its ticks and must free
        // it themselves.
        return dlg->ShowModal();
    }

    // Declared before `services`, which is constructed from it; members are initialised in
    // declaration order and destroyed in reverse.
    ScratchFolder folder;
    BaseServices services{folder};
    std::unique_ptr<CTlkTable> tlk;
    std::string data;
    Driver driver;
};

TEST_F(MultiSelectTest, GridRowsTickByClickAndSpaceAndOkReturnsThem) {
    auto* dlg = GridDialog(4);
    EXPECT_TRUE(dlg->sgItems->Visible());
    EXPECT_FALSE(dlg->lbItems->Visible());
    EXPECT_EQ(dlg->bSelectAll->Caption(), u"Select All");
    int result = Run(dlg, [](TdlgMultiSelect& d, Driver& u) {
        // Arguments are column, then row. Column 0 holds the check boxes and row 0 the titles, so
        // grid row n is data row n - 1.
        EXPECT_FALSE(u.SelectCell(d.sgItems, 1, 0));  // the header row is refused
        u.SelectCell(d.sgItems, 0, 1);                // the check box ticks row 0
        u.SelectCell(d.sgItems, 2, 3);                // a text cell only selects
        // The current row is grid row 3 from the previous step, so this ticks data row 2.
        u.Key(d.sgItems, VK_SPACE);                   // Space ticks the current row
        u.SelectCell(d.sgItems, 0, 4);
        u.SelectCell(d.sgItems, 0, 4);                // a second click unticks
        u.Screenshot(&d, "grid");
        auto image = u.Grab(&d);
        TRect tickedBox = d.sgItems->CellRect(0, 1), emptyBox = d.sgItems->CellRect(0, 2);
        // Cell rectangles are relative to the grid while the image covers the whole form, so the
        // grid's offset is added to each probe.
        int gx = d.sgItems->Left(), gy = d.sgItems->Top();
        // The check mark of a ticked row, the window colour inside an empty box, the 3-D rims.
        EXPECT_EQ(image.Pixel(gx + tickedBox.Left + 5, gy + tickedBox.Top + 8), clBlack);
        EXPECT_EQ(image.Pixel(gx + emptyBox.Left + 5, gy + emptyBox.Top + 8), clWhite);
        // System colours are resolved through ColorToRGB because the image holds actual pixel
        // values. Offsets 2 and 3 probe the two shades of the left rim, and 13 the light right
        // rim.
        EXPECT_EQ(image.Pixel(gx + emptyBox.Left + 2, gy + emptyBox.Top + 6), ColorToRGB(clBtnShadow));
        EXPECT_EQ(image.Pixel(gx + emptyBox.Left + 3, gy + emptyBox.Top + 6), ColorToRGB(cl3DDkShadow));
        EXPECT_EQ(image.Pixel(gx + emptyBox.Left + 13, gy + emptyBox.Top + 6), ColorToRGB(cl3DLight));
        u.Click(d.bOK);
    });
    EXPECT_EQ(result, mrOk);
    std::vector<bool> ticks;
    // Probes from -1 to 4, one step outside the four rows at either end. Out-of-range indexes must
    // read as unticked; in between, rows 0 and 2 are ticked.
    for (int i = -1; i < 5; ++i) ticks.push_back(dlg->IsSelected(i));
    EXPECT_EQ(ticks, (std::vector<bool>{false, true, false, true, false, false}));
    dlg->Free();
}

TEST_F(MultiSelectTest, SelectAllAndNoneInTheGridAndCancel) {
    auto* dlg = GridDialog(3);
    int result = Run(dlg, [](TdlgMultiSelect& d, Driver& u) {
        u.Click(d.bSelectAll);
        EXPECT_TRUE(d.IsSelected(0) && d.IsSelected(1) && d.IsSelected(2));
        u.Click(d.bSelectNone);
        EXPECT_FALSE(d.IsSelected(0) || d.IsSelected(1) || d.IsSelected(2));
        u.Click(d.bSelectAll);
        // Escape must cancel even with the grid as the key's target. All rows are ticked at this
        // point, so it is the modal result, not the ticks, that tells a caller the choice was
        // dropped.
        u.Key(d.sgItems, VK_ESCAPE);
    });
    EXPECT_EQ(result, mrCancel);
    dlg->Free();
}

TEST_F(MultiSelectTest, ListModeAsTheSoundCheckUsesIt) {
    auto* dlg = new TdlgMultiSelect(nullptr);
    plat::rtl::TStringList sounds;
    for (const char16_t* s : {u"as_an_bell1", u"as_an_crow2", u"as_cv_drip3"}) sounds.Add(s);
    // Supplying items instead of columns puts the dialog in list mode, where IsSelected follows
    // the list box's selection.
    dlg->SetItems(&sounds);
    dlg->SetInstructions(u"These sounds could not be loaded. Select the ones to keep.");
    dlg->lbItems->SetSelected(1, true);
    dlg->bSelectNone->Click();  // the caller's programmatic click
    EXPECT_FALSE(dlg->IsSelected(1));
    EXPECT_EQ(dlg->lbItems->ItemIndex(), -1);
    // The list has to start below the bottom edge of the instructions, so the two do not overlap.
    EXPECT_GT(dlg->lbItems->Top(), dlg->lInstructions->Top() + dlg->lInstructions->Height());
    int result = Run(dlg, [](TdlgMultiSelect& d, Driver& u) {
        u.Select(d.lbItems, 0);
        // Ctrl adds to the selection; a plain click would drop item 0.
        u.Select(d.lbItems, 2, ssCtrl);
        u.Click(d.bOK);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(dlg->IsSelected(0));
    EXPECT_FALSE(dlg->IsSelected(1));
    EXPECT_TRUE(dlg->IsSelected(2));
    // One past the last of the three sounds, so it reads as unselected.
    EXPECT_FALSE(dlg->IsSelected(3));
    // Select All then Cancel.
    result = Run(dlg, [](TdlgMultiSelect& d, Driver& u) {
        // The same dialog object is shown a second time here, so it must remain usable after an
        // earlier OK.
        u.Click(d.bSelectAll);
        EXPECT_TRUE(d.IsSelected(1));
        u.Click(d.bCancel);
    });
    EXPECT_EQ(result, mrCancel);
    dlg->Free();
}

TEST_F(MultiSelectTest, ColumnsNeedTheRowCountFirstAndRowsStartUnticked) {
    auto* dlg = new TdlgMultiSelect(nullptr);
    dlg->SetColumnCount(1);
    plat::rtl::TStringList names;
    names.Add(u"a");
    names.Add(u"b");
    dlg->SetColumn(0, &names);  // row count not set: nothing filled
    // Data column 0 sits in grid column 1, after the check boxes, and the first data row in grid
    // row 1, below the titles.
    EXPECT_EQ(dlg->sgItems->Cells(1, 1), u"");
    dlg->SetRowCount(2);
    dlg->SetColumn(0, &names);
    dlg->SetColumn(5, &names);  // out of range: ignored
    EXPECT_EQ(dlg->sgItems->Cells(1, 2), u"b");
    dlg->bSelectAll->Click();
    EXPECT_TRUE(dlg->IsSelected(1));
    // Setting the same count again still clears the ticks, so a caller must set the row count
    // before ticking anything.
    dlg->SetRowCount(2);
    EXPECT_FALSE(dlg->IsSelected(1));
    EXPECT_FALSE(dlg->IsSelected(2));
    dlg->Free();
}

TEST_F(MultiSelectTest, TheWindowKeepsItsMinimumSize) {
    auto* dlg = GridDialog(2);
    EXPECT_EQ(dlg->Width(), 323);
    // Each dimension is clamped separately: 100 becomes 240 in width and 120 becomes 300 in
    // height.
    dlg->SetWidth(100);
    dlg->SetHeight(120);
    EXPECT_EQ(dlg->Width(), 240);
    EXPECT_EQ(dlg->Height(), 300);
    // Sizes above the minimum pass through unchanged, also when set together through SetBounds.
    dlg->SetBounds(0, 0, 400, 500);
    EXPECT_EQ(dlg->Width(), 400);
    EXPECT_EQ(dlg->Height(), 500);
    dlg->Free();
}

}  // namespace
