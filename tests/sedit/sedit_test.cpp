// The edit control on a form: a few pixels of its drawing per colour, the
// caret, scroll bars, the wheel, dialog keys and the layer's clipboard.
#include <gtest/gtest.h>

#include "plat/testkit/uitest.h"
#include "plat/ui/forms.h"
#include "plat/ui/messages.h"
#include "sedit/sedit.h"
#include "sedit/seditkrscript.h"

namespace {

using namespace plat::ui;

// Checks the edit control on a live form, through its drawing and input as well as its text. Each
// test starts with a shown form of 480 by 240 client pixels that the control fills, acts through
// the driver or the control's own calls, then compares text, caret and scroll state or counts
// pixels in a grabbed image. Cell positions and colours are asked of the control, so the pixel
// checks follow its font and palette. The highlighter belongs to the fixture and has to outlive
// the control, so TearDown deletes the form before the members go.
class SEditControlTest : public plat::testkit::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form = new TForm(Application);
        form->SetClientWidth(480);
        form->SetClientHeight(240);
        edit = new TSEdit(form);
        edit->SetBounds(0, 0, 480, 240);
        edit->SetParent(form);
        edit->SetSyntaxHighlighter(&krscript);
        form->Show();
        driver.ProcessMessages();
    }
    void TearDown() override {
        form->Hide();
        // The control goes with its owner, the form, so it is not deleted here; a test may have
        // freed or replaced it by now.
        delete form;
        UiTest::TearDown();
    }
    // Pixels of `color` inside the character cells (first..last column) of a row.
    int CountInCells(const plat::testkit::Image& image, int row, int first, int last, TColor color) const {
        const TSEditPoint a = edit->GetXYPixelsFromCaret(first, row);
        // The corner one column and one row further on is an exclusive bound: for columns 4 to 5
        // the scan runs from the left of cell 4 up to, but not into, cell 6.
        const TSEditPoint b = edit->GetXYPixelsFromCaret(last + 1, row + 1);
        int n = 0;
        for (int y = a.Y; y < b.Y; ++y)
            for (int x = a.X; x < b.X; ++x) n += image.Pixel(x, y) == color;
        return n;
    }
    int CountInGutter(const plat::testkit::Image& image, int row, TColor color) const {
        const int top = edit->GetXYPixelsFromCaret(0, row).Y;
        int n = 0;
        // Limited to the height of one text row, so the colour of a neighbouring row's number does
        // not count.
        for (int y = top; y < top + edit->CharHeight(); ++y)
            for (int x = 0; x <= edit->GutterTextRight(); ++x) n += image.Pixel(x, y) == color;
        return n;
    }

    TSEditSyntaxHighlighterKRScript krscript;
    TForm* form = nullptr;
    TSEdit* edit = nullptr;
};

TEST_F(SEditControlTest, FontCellAndLayout) {
    // Ten points at 96 dots per inch are 10 * 96 / 72 = 13.3 pixels, rounded to 13; nine points
    // give exactly 12. The minus sign asks for a character height rather than a cell height.
    EXPECT_EQ(SEditFontHeight(10, 96), -13);
    EXPECT_EQ(SEditFontHeight(9, 96), -12);
    EXPECT_EQ(edit->TextFont().Name(), u"Courier New");
    EXPECT_EQ(edit->TextFont().Size(), 10);
    EXPECT_GT(edit->CharWidth(), 4);
    EXPECT_GT(edit->CharHeight(), 8);
    EXPECT_EQ(edit->TextLeft(), edit->GutterColumns() * edit->CharWidth() + 12);
    // A column cut off at the right edge counts as visible. With cells of 8 pixels, 32 pixels of
    // room give 31 / 8 + 1 = 4 columns, and 33 pixels give 32 / 8 + 1 = 5.
    EXPECT_EQ(edit->VisibleColumns(), (edit->ClientWidth() - 1 - edit->TextLeft()) / edit->CharWidth() + 1);
    // Dialogs pass arrows, Tab and characters to the control.
    EXPECT_EQ(edit->WantedKeys() & (DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS),
              DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS);
    // A nonzero answer tells the system that the background is dealt with, so it is not erased
    // before the paint.
    EXPECT_EQ(edit->Perform(WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(SEditControlTest, PaintsSyntaxColoursSelectionHighlightAndGutter) {
    edit->SetText(u"int nA; // note\n\"text\"\nabcdef\nghijkl\nrow four\nrow five");
    edit->BookmarkAdd(4);
    edit->BookmarkSpecialAssign(5, true);
    edit->SetHighlight(4, true);
    // The end column -1 lies before the first cell of row 4, which takes in row 3 whole without
    // naming its length.
    edit->SetSelection(2, 2, -1, 4, true);
    const plat::testkit::Image image = driver.Grab(edit);
    EXPECT_GT(CountInCells(image, 0, 0, 2, edit->ColorKeyword), 0);
    // Columns 4 and 5 hold the identifier "nA", which shows that the keyword colour ends with
    // "int".
    EXPECT_EQ(CountInCells(image, 0, 4, 5, edit->ColorKeyword), 0);
    EXPECT_GT(CountInCells(image, 0, 8, 14, edit->ColorComment), 0);
    EXPECT_GT(CountInCells(image, 1, 0, 5, edit->ColorString), 0);
    // The selection over two rows: from column 2 of row 2, all of row 3, nothing of row 4.
    EXPECT_EQ(CountInCells(image, 2, 0, 1, edit->ColorSelectedBack), 0);
    EXPECT_GT(CountInCells(image, 2, 2, 5, edit->ColorSelectedBack), 0);
    EXPECT_GT(CountInCells(image, 2, 2, 5, edit->ColorSelectedText), 0);
    EXPECT_GT(CountInCells(image, 3, 0, 5, edit->ColorSelectedBack), 0);
    // "ghijkl" ends at column 5, so the selection colour must stop with the text instead of
    // running on across the empty cells.
    EXPECT_EQ(CountInCells(image, 3, 6, 9, edit->ColorSelectedBack), 0);
    EXPECT_EQ(CountInCells(image, 4, 0, 7, edit->ColorSelectedBack), 0);
    // The highlighted row's characters stand on the highlight colour.
    EXPECT_GT(CountInCells(image, 4, 0, 7, edit->ColorHighlight), 0);
    // Bookmark number 0 in the keyword colour, the special row's number in the error colour.
    EXPECT_GT(CountInGutter(image, 4, edit->ColorKeyword), 0);
    EXPECT_GT(CountInGutter(image, 5, edit->ColorError), 0);
    EXPECT_EQ(CountInGutter(image, 3, edit->ColorError), 0);
    EXPECT_GT(CountInGutter(image, 3, edit->ColorText), 0);
    EXPECT_EQ(image.Pixel(edit->GutterSeparatorX(), 30), edit->ColorMargin);
}

TEST_F(SEditControlTest, RepaintsOnlyWhatChanged) {
    edit->SetText(u"int a;\nint b;");
    (void)driver.Grab(edit);
    EXPECT_TRUE(edit->DisplayUpToDate());
    edit->SetCaretXY({6, 1});
    edit->EditInsertCharacter(u'/');
    // One slash is no comment; the second turns both into one, so the cell already painted for the
    // first slash is out of date as well.
    edit->EditInsertCharacter(u'/');
    // Painted as soon as the edit left the display out of date.
    EXPECT_TRUE(edit->DisplayUpToDate());
    EXPECT_EQ(edit->PendingRepaint(), TSEditRect{});
    const plat::testkit::Image image = driver.Grab(edit);
    EXPECT_GT(CountInCells(image, 1, 6, 7, edit->ColorComment), 0);
    // Row 0 was not edited and must still show its keyword after the partial repaint.
    EXPECT_GT(CountInCells(image, 0, 0, 2, edit->ColorKeyword), 0);
}

TEST_F(SEditControlTest, ScrollBarsWheelAndMargin) {
    std::u16string text;
    for (int i = 0; i < 100; ++i) text += u"line\r\n";
    edit->SetText(text);
    driver.ProcessMessages();
    // -120 is one wheel notch towards the user, which scrolls down by the number of lines set in
    // the system.
    EXPECT_TRUE(driver.Wheel(edit, -120, 0, 50, 50));
    EXPECT_EQ(edit->TopRow(), SystemWheelScrollLines());
    driver.ScrollBar(edit, SB_VERT, SB_LINEDOWN);
    EXPECT_EQ(edit->TopRow(), SystemWheelScrollLines() + 1);
    driver.ScrollBar(edit, SB_VERT, SB_TOP);
    EXPECT_EQ(edit->TopRow(), 0);
    driver.ScrollBar(edit, SB_HORZ, SB_BOTTOM);
    // The longest row has four characters, so the end of the horizontal range does not come from
    // the text.
    EXPECT_EQ(edit->FirstColumn(), 1023);
    driver.ScrollBar(edit, SB_HORZ, SB_TOP);
    EXPECT_EQ(edit->FirstColumn(), 0);
    // The margin line at column 80 comes into view once the text scrolls across.
    edit->ScrollX(80 - edit->VisibleColumns() / 2);
    // The left edge of column 80 in client pixels: the columns scrolled away are taken off before
    // the gutter's width is added.
    const int x = (80 - edit->FirstColumn()) * edit->CharWidth() + edit->TextLeft();
    const plat::testkit::Image image = driver.Grab(edit);
    EXPECT_EQ(image.Pixel(x, 20), edit->ColorMargin);
    // The line is one pixel wide, so its right neighbour must already have another colour.
    EXPECT_NE(image.Pixel(x + 1, 20), edit->ColorMargin);
}

TEST_F(SEditControlTest, CaretFollowsFocus) {
    edit->SetText(u"abc");
    driver.Focus(edit);
    edit->SetCaretXY({2, 0});
    edit->UpdateCaretPosition();
    const TSEditPoint p = edit->GetXYPixelsFromCaret(2, 0);
    EXPECT_EQ(edit->GetCaretPos(), (TPoint{p.X, p.Y}));
    EXPECT_TRUE(edit->CaretDrawn());
}

TEST_F(SEditControlTest, ClipboardThroughTheLayer) {
    edit->SetText(u"one\ntwo\nthree");
    // From column 0 of row 0 to before row 1: the row is taken with its line break, so the copy
    // ends in "\r\n".
    edit->SetSelection(0, 0, -1, 1, true);
    edit->ClipboardCopy();
    EXPECT_EQ(Clipboard().AsText(), u"one\r\n");
    edit->ClipboardCut();
    // Every row is read back with a line break after it, even the last one, which was set without.
    EXPECT_EQ(edit->GetText(), u"two\r\nthree\r\n");
    int changes = 0;
    // Set only after the cut, so the counter sees the paste and the undo but not the cut.
    edit->OnChange = [&](plat::rtl::TObject* sender) {
        EXPECT_EQ(sender, edit);
        ++changes;
    };
    edit->SetCaretXY({0, 1});
    EXPECT_TRUE(edit->CanPaste());
    edit->ClipboardPaste();
    EXPECT_EQ(edit->GetText(), u"two\r\none\r\nthree\r\n");
    // The pasted text ends in a line break, so the caret lands at the start of the row after
    // "one".
    EXPECT_EQ(edit->GetCaretXY(), (TSEditPoint{0, 2}));
    EXPECT_EQ(changes, 1);
    edit->EditUndo();
    EXPECT_EQ(edit->GetText(), u"two\r\nthree\r\n");
    Clipboard().Clear();
    EXPECT_FALSE(edit->CanPaste());
    edit->ClipboardPaste();
    // Still 2, one for the paste and one for the undo: pasting from an empty clipboard is no
    // change.
    EXPECT_EQ(changes, 2);
}

TEST_F(SEditControlTest, KeysThroughTheDriver) {
    edit->SetText(u"alpha beta\ngamma");
    driver.Focus(edit);
    driver.Type(edit, u"x ");
    EXPECT_EQ(edit->GetLine(0), u"x alpha beta");
    driver.Key(edit, VK_RIGHT, ssCtrl | ssShift);
    EXPECT_EQ(edit->GetSelectedText(), u"alpha ");
    int seen = 0;
    edit->OnKeyDown = [&](plat::rtl::TObject*, uint16_t& key, TShiftState) {
        ++seen;
        // Setting the key to 0 swallows it, so the selected "alpha " survives Delete and is there
        // for Tab to replace.
        if (key == VK_DELETE) key = 0;
    };
    driver.Key(edit, VK_DELETE);
    EXPECT_EQ(edit->GetLine(0), u"x alpha beta");
    driver.Key(edit, VK_TAB);
    EXPECT_EQ(seen, 2);
    // Tab puts two spaces in place of "alpha "; with the space after "x" that makes three.
    EXPECT_EQ(edit->GetLine(0), u"x   beta");
    EXPECT_TRUE(edit->Focused());  // Tab stays in the control
}

TEST_F(SEditControlTest, MouseDragAndDropThroughTheLayer) {
    edit->SetText(u"one two three");
    driver.Focus(edit);
    const int y = edit->GetXYPixelsFromCaret(0, 0).Y + 2;
    auto px = [&](int column) { return edit->GetXYPixelsFromCaret(column, 0).X; };
    edit->UserMouseDown(mbLeft, ssLeft, px(4), y);
    edit->UserMouseMove(ssLeft, px(7), y);
    edit->UserMouseUp(mbLeft, 0, px(7), y);
    EXPECT_EQ(edit->GetSelectedText(), u"two");
    const TCursor before = Screen->Cursor();
    // A press inside the selection starts a drag of the text instead of a new selection.
    edit->UserMouseDown(mbLeft, ssLeft, px(5), y);
    edit->UserMouseMove(ssLeft, px(13), y);
    EXPECT_EQ(Screen->Cursor(), crDrag);
    edit->UserMouseUp(mbLeft, 0, px(13), y);
    EXPECT_EQ(Screen->Cursor(), before);
    // Column 13 is the end of the row as it was before the move; taking "two" out of columns 4 to
    // 6 must not shift the drop.
    EXPECT_EQ(edit->GetLine(0), u"one  threetwo");
    EXPECT_EQ(edit->Cursor(), crIBeam);
    // One undo takes back both halves of the move, the removal and the insertion.
    edit->EditUndo();
    EXPECT_EQ(edit->GetLine(0), u"one two three");
}

// A key handler that closes the window holding the control (a tab closed from
// its key) frees the control under the call; the control then stops.
TEST_F(SEditControlTest, AKeyHandlerMayFreeTheControl) {
    edit->SetText(u"text");
    driver.Focus(edit);
    bool closed = false;
    // The key is left as VK_DELETE, so the control cannot tell from a zeroed key that it must
    // stop; it has to notice that it was freed.
    edit->OnKeyDown = [&](plat::rtl::TObject*, uint16_t& key, TShiftState) {
        if (key != VK_DELETE) return;
        edit->Free();
        edit = nullptr;
        closed = true;
    };
    driver.Key(edit, VK_DELETE);
    EXPECT_TRUE(closed);
    EXPECT_EQ(edit, nullptr);
    // The fixture's form goes on with no editor on it.
    edit = new TSEdit(form);
    edit->SetParent(form);
}

}  // namespace
