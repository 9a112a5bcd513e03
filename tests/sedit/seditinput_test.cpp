// The control's answers to keys, typed characters and the mouse, headless:
// the key map as a table, selection gestures, panning and the drop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sedit/seditmodel.h"

namespace {

using namespace sedit_input;
using Lines = std::vector<std::u16string>;

// Returns the text as a vector with one string per row, so a single comparison covers both the row
// count and the contents.
Lines RowsOf(const TSEditModel& m) {
    Lines rows;
    for (int i = 0; i < m.GetLineCount(); ++i) rows.push_back(m.GetLine(i));
    return rows;
}

// Replaces the window side of the control: the overrides count what the model reports and answer
// the focus questions without a window. The tests then drive the real input handlers through Key,
// Press and the mouse calls.
struct Input : TSEditModel {
    int keyDowns = 0, changes = 0, mouseUps = 0;
    bool swallow = false, focused = true;
    int begins = 0, ends = 0;
    Input() { OnModelChange = [this] { ++changes; }; }
    // The key comes by reference, and setting it to 0 keeps the control from acting on it. The
    // count goes up either way.
    void FireKeyDown(uint16_t& key, uint16_t) override {
        ++keyDowns;
        if (swallow) key = 0;
    }
    void FireMouseUp(int, uint16_t, int, int) override { ++mouseUps; }
    bool HasFocus() const override { return focused; }
    void TakeFocus() override { focused = true; }
    void BeginDragCursor() override { ++begins; }
    void EndDragCursor() override { ++ends; }
    void Key(uint16_t key, uint16_t shift = 0) { HandleKeyDown(key, shift); }
    void Press(char16_t ch) { HandleKeyPress(ch); }
    // Pixels of the left edge of a cell in view.
    int PX(int column) const { return GetXYPixelsFromCaret(column, 0).X; }
    int PY(int row) const { return GetXYPixelsFromCaret(0, row).Y; }
};

// Gives the model a fixed geometry of cells 8 by 10 pixels. Five rows make a view 53 pixels high:
// the three spare pixels do not amount to another whole row. The update comes last because it
// works from the text, cell size and view size set before it.
void Prepare(Input& m, const std::u16string& text, int rows = 5) {
    m.SetText(text);
    m.SetCharacterSize(8, 10);
    m.SetViewSize(400, rows * 10 + 3);
    m.UpdateVisibleAreaAndScrollBars();
}

// The rows are 7, 10, 0 and 9 characters long, and row 1 is indented by two. The expected
// positions in the key table rest on these numbers, so a change here means reworking the table.
const char16_t* const kText = u"foo bar\n  baz(qux)\n\nlast line";

// One row of the key table: the key and modifiers, the caret before and after, and the expected
// selection. An empty text list means that the text is not compared, so a case that checks it must
// give all its rows.
struct KeyCase {
    const char* name;
    uint16_t key, shift;
    TSEditPoint from, caret;
    TSEditPoint selStart, selEnd;  // {-1,-1} for none
    bool readOnly = false;
    Lines text = {};
};

TEST(SEditKeys, KeyMapTable) {
    const TSEditPoint none{-1, -1};
    // Selection ends are inclusive while the caret stands after the last character:
    // ctrl+shift+right puts the caret at 4 and ends the selection at 3. An end of {-1, 2} means
    // the line break of row 1 is selected. Right passes the end of a row into virtual space, while
    // ctrl+right from there goes to the next row's first word.
    const std::vector<KeyCase> cases = {
        {"right into virtual space", kRight, 0, {7, 0}, {8, 0}, none, none},
        {"left at column 0 wraps up", kLeft, 0, {0, 1}, {7, 0}, none, none},
        {"left stops at 0", kLeft, 0, {0, 0}, {0, 0}, none, none},
        {"down", kDown, 0, {3, 0}, {3, 1}, none, none},
        {"up on row 0", kUp, 0, {3, 0}, {3, 0}, none, none},
        {"home", kHome, 0, {5, 1}, {0, 1}, none, none},
        {"end", kEnd, 0, {0, 1}, {10, 1}, none, none},
        {"ctrl+right over a word", kRight, kCtrl, {0, 0}, {4, 0}, none, none},
        {"ctrl+right to the row end", kRight, kCtrl, {5, 0}, {7, 0}, none, none},
        {"ctrl+right past the end skips indentation", kRight, kCtrl, {7, 0}, {2, 1}, none, none},
        {"ctrl+left to the word start", kLeft, kCtrl, {6, 1}, {2, 1}, none, none},
        {"ctrl+left at column 0", kLeft, kCtrl, {0, 1}, {7, 0}, none, none},
        {"ctrl+home", kHome, kCtrl, {4, 3}, {0, 0}, none, none},
        {"ctrl+end", kEnd, kCtrl, {1, 0}, {9, 3}, none, none},
        {"shift+down takes the line break", kDown, kShift, {0, 1}, {0, 2}, {0, 1}, {-1, 2}},
        {"ctrl+shift+right", kRight, kCtrl | kShift, {0, 0}, {4, 0}, {0, 0}, {3, 0}},
        {"ctrl+shift+end", kEnd, kCtrl | kShift, {5, 3}, {9, 3}, {5, 3}, {8, 3}},
        {"alt is not handled", kRight, kAlt, {1, 0}, {1, 0}, none, none},
        {"ctrl+alt is not handled", kRight, kCtrl | kAlt, {1, 0}, {1, 0}, none, none},
        {"backspace", kBack, 0, {1, 0}, {0, 0}, none, none, false, {u"oo bar", u"  baz(qux)", u"", u"last line"}},
        {"delete", kDelete, 0, {0, 3}, {0, 3}, none, none, false, {u"foo bar", u"  baz(qux)", u"", u"ast line"}},
        {"enter", kReturn, 0, {3, 0}, {0, 1}, none, none, false, {u"foo", u"bar", u"  baz(qux)", u"", u"last line"}},
        {"read-only backspace", kBack, 0, {1, 0}, {1, 0}, none, none, true, {u"foo bar", u"  baz(qux)", u"", u"last line"}},
        {"read-only delete", kDelete, 0, {0, 3}, {0, 3}, none, none, true, {u"foo bar", u"  baz(qux)", u"", u"last line"}},
        {"read-only arrows", kDown, 0, {1, 0}, {1, 1}, none, none, true},
        {"letters are typed, not keyed", 'A', 0, {1, 0}, {1, 0}, none, none},
        {"ctrl+letters not listed do nothing", 'Q', kCtrl, {1, 0}, {1, 0}, none, none},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh control for each case, so neither the history, the selection nor the read-only
        // state carries over to the next one.
        Input m;
        Prepare(m, kText);
        m.ReadOnly = c.readOnly;
        m.SetCaretXY(c.from);
        m.Key(c.key, c.shift);
        EXPECT_EQ(m.GetCaretXY(), c.caret);
        EXPECT_EQ(m.GetSelStart(), c.selStart);
        EXPECT_EQ(m.GetSelEnd(), c.selEnd);
        if (!c.text.empty()) {
            EXPECT_EQ(RowsOf(m), c.text);
        }
    }
}

TEST(SEditKeys, ShiftArrowsGrowAndShrinkTheSelection) {
    Input m;
    Prepare(m, u"abcdefgh");
    m.SetCaretXY({2, 0});
    // The selection starts at column 2 and the caret moves to 5, so the inclusive end is column 4.
    // Three steps back bring the caret to the starting point, and a selection with nothing in it
    // must count as none.
    for (int i = 0; i < 3; ++i) m.Key(kRight, kShift);
    EXPECT_EQ(m.GetSelStart(), (TSEditPoint{2, 0}));
    EXPECT_EQ(m.GetSelEnd(), (TSEditPoint{4, 0}));
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{5, 0}));
    for (int i = 0; i < 3; ++i) m.Key(kLeft, kShift);
    EXPECT_FALSE(m.SelectionExists());
    // A plain arrow clears a selection.
    m.Key(kRight, kShift);
    m.Key(kRight);
    EXPECT_FALSE(m.SelectionExists());
}

TEST(SEditKeys, SettledSelectionsAndUndo) {
    Input m;
    Prepare(m, kText);
    m.Key('A', kCtrl);
    m.Key('C', kCtrl);
    ASSERT_TRUE(m.SelectionExists());
    // "last line" has nine characters, so select-all ends at column 8 inclusive, and Ctrl+C leaves
    // the selection in place for the cut that follows.
    EXPECT_EQ(m.GetSelEnd(), (TSEditPoint{8, 3}));
    // Shift+Delete cuts; the selection does not come back from the Shift.
    m.Key(kDelete, kShift);
    EXPECT_FALSE(m.SelectionExists());
    // A text emptied by a cut still has one empty row.
    EXPECT_EQ(RowsOf(m), (Lines{u""}));
    m.Key(kInsert, kShift);
    EXPECT_EQ(RowsOf(m), (Lines{u"foo bar", u"  baz(qux)", u"", u"last line"}));
    // Undoes the paste alone; the cut before it stays done, so the text is one empty row again.
    m.Key('Z', kCtrl);
    EXPECT_EQ(RowsOf(m), (Lines{u""}));
    m.ReadOnly = true;
    m.Key('Y', kCtrl);  // read-only: no redo by Ctrl+Y
    EXPECT_EQ(RowsOf(m), (Lines{u""}));
    m.Key('Z', kCtrl | kShift);  // but Ctrl+Shift+Z still redoes
    EXPECT_EQ(RowsOf(m), (Lines{u"foo bar", u"  baz(qux)", u"", u"last line"}));
}

TEST(SEditKeys, KeyDownHandlerSwallowsAndTypingRules) {
    Input m;
    Prepare(m, u"ab");
    m.SetCaretXY({1, 0});
    m.swallow = true;
    m.Key(kDelete);
    // The handler was called and then zeroed the key, so the count is 1 but the 'b' after the
    // caret is still there.
    EXPECT_EQ(m.keyDowns, 1);
    EXPECT_EQ(RowsOf(m), (Lines{u"ab"}));
    m.swallow = false;
    m.Press(u'x');
    m.Press(u'\x7f');    // DEL is not printable
    m.Press(u'\x1b');    // nor a control character
    m.Press(u'\x17f');   // low byte 127
    m.Press(u'\x20ac');  // low byte 0xAC: printable
    // The literal is split because a \x escape takes all the hex digits that follow: without the
    // break the 'b' would become part of the escape. The 'y' further down is not a hex digit and
    // needs no split.
    EXPECT_EQ(RowsOf(m), (Lines{u"ax\x20ac" u"b"}));
    // Insert without modifiers switches to overstrike, so the 'y' replaces the 'b' instead of
    // moving it along.
    m.Key(kInsert);
    m.Press(u'y');
    EXPECT_EQ(RowsOf(m), (Lines{u"ax\x20acy"}));
    m.ReadOnly = true;
    m.Press(u'z');
    m.Press(u' ');
    EXPECT_EQ(RowsOf(m), (Lines{u"ax\x20acy"}));
}

TEST(SEditKeys, PagesAndViewMoves) {
    Input m;
    std::u16string text;
    // Thirty rows of "row" and an empty last one, far more than the view of five can show, so the
    // page keys have room to scroll.
    for (int i = 0; i < 30; ++i) text += u"row\n";
    Prepare(m, text, 5);
    m.Key(kNext);
    EXPECT_GT(m.TopRow(), 0);
    // A page down moves the view and puts the caret on its new top row.
    EXPECT_EQ(m.GetCaretXY().Y, m.TopRow());
    m.Key(kPrior);
    EXPECT_EQ(m.TopRow(), 0);
    EXPECT_EQ(m.GetCaretXY().Y, 0);
    m.Key(kPrior);  // the view did not move: the caret goes to row 0
    EXPECT_EQ(m.GetCaretXY().Y, 0);
    // With Ctrl the caret goes to the bottom of the view and the view itself stays: the Ctrl+Down
    // that follows still finds the top row at 0 and moves it to 1.
    m.Key(kNext, kCtrl);
    EXPECT_EQ(m.GetCaretXY().Y, m.LastRow() - 1);
    m.Key(kDown, kCtrl);
    EXPECT_EQ(m.TopRow(), 1);
    m.Key(kEnd, kCtrl);
    // Ctrl+End has put the caret on the last row, and a page down from there must keep it on that
    // row.
    const int last = m.GetCaretXY().Y;
    m.Key(kNext);  // at the end the view cannot move: the last row
    EXPECT_EQ(m.GetCaretXY().Y, last);
}

TEST(SEditMouse, ClickShiftClickAndDoubleClick) {
    Input m;
    Prepare(m, u"alpha beta\ngamma");
    // A press on the right half of a cell goes to the boundary after it.
    m.HandleMouseDown(Left, kLeftButton, m.PX(2) + 5, m.PY(0) + 2);
    m.HandleMouseUp(Left, 0, m.PX(2) + 5, m.PY(0) + 2);
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{3, 0}));
    // The left edge of column 2 puts the caret at 2, so the inclusive end of the selection is
    // column 1. The start stays at the caret set by the click before.
    m.HandleMouseDown(Left, kLeftButton | kShift, m.PX(2), m.PY(1) + 2);
    m.HandleMouseUp(Left, kShift, m.PX(2), m.PY(1) + 2);
    EXPECT_EQ(m.GetSelStart(), (TSEditPoint{3, 0}));
    EXPECT_EQ(m.GetSelEnd(), (TSEditPoint{1, 1}));
    // A double-click on the space between two words selects the left one and
    // swallows the next button-up.
    m.HandleMouseDown(Left, kLeftButton, m.PX(5), m.PY(0) + 2);
    m.HandleMouseUp(Left, 0, m.PX(5), m.PY(0) + 2);
    m.HandleDblClick();
    const int ups = m.mouseUps;
    m.HandleMouseUp(Left, 0, m.PX(5), m.PY(0) + 2);
    EXPECT_EQ(m.mouseUps, ups);
    EXPECT_EQ(m.GetSelStart(), (TSEditPoint{0, 0}));
    EXPECT_EQ(m.GetSelEnd(), (TSEditPoint{4, 0}));
    // Positions far outside do not crash and stay in the text.
    m.HandleMouseDown(Left, kLeftButton, -1000000, 2000000000);
    // These values lie at the limits of a 32-bit int, so the conversion from pixels to cells has
    // to bound them before adding any offset; a plain sum could overflow.
    m.HandleMouseMove(kLeftButton, 2147483647, -2147483647);
    m.HandleMouseUp(Left, 0, 0, 0);
    EXPECT_GE(m.GetCaretXY().Y, 0);
    EXPECT_LT(m.GetCaretXY().Y, m.GetLineCount());
}

TEST(SEditMouse, DragSelectionScrollsPastTheBottom) {
    Input m;
    std::u16string text;
    for (int i = 0; i < 40; ++i) text += u"line\n";
    Prepare(m, text, 5);
    m.HandleMouseDown(Left, kLeftButton, m.PX(0), m.PY(1) + 2);
    // The point is far below the 53 pixel view, and each further move event lets the view scroll
    // on, so repeating the same move extends the selection.
    for (int i = 0; i < 6; ++i) m.HandleMouseMove(kLeftButton, m.PX(2), 5000);
    m.HandleMouseUp(Left, 0, m.PX(2), 5000);
    EXPECT_GT(m.TopRow(), 0);
    // The start is kept as a text position and not as a pixel, so it remains at row 1 while the
    // view scrolls away from it.
    EXPECT_EQ(m.GetSelStart(), (TSEditPoint{0, 1}));
    // The view first shows rows 0 to 4, so an end beyond row 5 cannot be reached without
    // scrolling.
    EXPECT_GT(m.GetSelEnd().Y, 5);
}

TEST(SEditMouse, MiddleButtonPans) {
    Input m;
    Prepare(m, std::u16string(300, u'x') + u"\n" + std::u16string(40, u'\n'));
    m.ScrollX(10);
    m.ScrollY(10);
    m.HandleMouseDown(Middle, kMiddleButton, 100, 20);
    // The text follows the pointer: three cells to the right bring the first column from 10 down
    // to 7, and two rows upwards take the top row from 10 to 12.
    m.HandleMouseMove(kMiddleButton, 100 + 3 * 8, 20);
    EXPECT_EQ(m.FirstColumn(), 7);
    m.HandleMouseMove(kMiddleButton, 100 + 3 * 8, 20 - 2 * 10);
    EXPECT_EQ(m.TopRow(), 12);
    // Some 200 cells to the right would give a negative first column; it must stop at 0.
    m.HandleMouseMove(kMiddleButton, 100 + 3 * 8 + 200 * 8, 20);
    EXPECT_EQ(m.FirstColumn(), 0);
    m.HandleMouseUp(Middle, 0, 0, 0);
}

// Presses inside the selection, drags to the target and releases there.
void DragTo(Input& m, TSEditPoint inside, TSEditPoint target, uint16_t shift) {
    m.HandleMouseDown(Left, kLeftButton, m.PX(inside.X), m.PY(inside.Y) + 2);
    m.HandleMouseMove(kLeftButton, m.PX(target.X), m.PY(target.Y) + 2);
    m.HandleMouseUp(Left, shift, m.PX(target.X), m.PY(target.Y) + 2);
}

TEST(SEditMouse, DropMovesRowsWithOneUndo) {
    Input m;
    // Ten rows of view hold all eight rows of text, so the drag cannot set off any scrolling.
    Prepare(m, u"r0\nr1\nr2\nr3\nr4\nr5\nr6\nr7", 10);
    // Whole rows r2 and r3, including the break of r3, as the end at column -1 of row 4 says.
    m.SetSelection(0, 2, -1, 4, true);
    DragTo(m, {1, 2}, {0, 6}, 0);
    EXPECT_EQ(m.begins, 1);
    EXPECT_EQ(m.ends, 1);
    const Lines moved{u"r0", u"r1", u"r4", u"r5", u"r2", u"r3", u"r6", u"r7"};
    EXPECT_EQ(RowsOf(m), moved);
    // The target was row 6, but taking out two rows above it moves the insertion up to row 4. The
    // moved rows stay selected at their new place.
    EXPECT_EQ(m.GetSelStart(), (TSEditPoint{0, 4}));
    EXPECT_EQ(m.GetSelEnd(), (TSEditPoint{-1, 6}));
    EXPECT_TRUE(m.Modified());
    m.EditUndo();
    EXPECT_EQ(RowsOf(m), (Lines{u"r0", u"r1", u"r2", u"r3", u"r4", u"r5", u"r6", u"r7"}));
    // A move is both a deletion and an insertion, yet one undo must take back the two together and
    // leave nothing more to undo.
    EXPECT_FALSE(m.CanUndo());
    m.EditRedo();
    EXPECT_EQ(RowsOf(m), moved);
}

TEST(SEditMouse, DropOnTheEndRowAndCopyCancelAndOntoSelection) {
    {
        Input m;
        Prepare(m, u"abcdef");
        m.SetSelection(1, 0, 2, 0, true);  // "bc"
        // Column 5 lies before the 'f'. Once "bc" is taken out, that place is column 3 of "adef",
        // which gives "adebcf".
        DragTo(m, {1, 0}, {5, 0}, 0);
        EXPECT_EQ(RowsOf(m), (Lines{u"adebcf"}));
        m.EditUndo();
        EXPECT_EQ(RowsOf(m), (Lines{u"abcdef"}));
    }
    {
        Input m;
        Prepare(m, u"abcdef");
        m.SetSelection(1, 0, 2, 0, true);
        // The copy leaves the source where it is, so the target column 6, the end of the row,
        // needs no adjustment.
        DragTo(m, {2, 0}, {6, 0}, kCtrl);
        EXPECT_EQ(RowsOf(m), (Lines{u"abcdefbc"}));
        m.EditUndo();
        EXPECT_EQ(RowsOf(m), (Lines{u"abcdef"}));
    }
    {
        Input m;
        Prepare(m, u"abcdef");
        m.SetSelection(1, 0, 2, 0, true);
        DragTo(m, {1, 0}, {5, 0}, kAlt);
        EXPECT_EQ(RowsOf(m), (Lines{u"abcdef"}));
        // Alt at the release drops nothing and leaves no undo record, but the selection is gone.
        EXPECT_FALSE(m.SelectionExists());
        EXPECT_FALSE(m.CanUndo());
    }
    {
        Input m;
        Prepare(m, u"abcdef");
        m.SetSelection(1, 0, 3, 0, true);
        // The target column 2 lies inside the selected columns 1 to 3, so the drop must change
        // nothing and record nothing.
        DragTo(m, {1, 0}, {2, 0}, 0);
        EXPECT_EQ(RowsOf(m), (Lines{u"abcdef"}));
        EXPECT_FALSE(m.CanUndo());
    }
    {
        Input m;
        Prepare(m, u"abcdef");
        m.ReadOnly = true;
        m.SetSelection(1, 0, 2, 0, true);
        DragTo(m, {1, 0}, {5, 0}, 0);
        EXPECT_EQ(RowsOf(m), (Lines{u"abcdef"}));
        // In a read-only text the drag does not even begin, which shows in the cursor count and
        // not just in the unchanged rows.
        EXPECT_EQ(m.begins, 0);
    }
    {
        // A click inside the selection without a move clears it.
        Input m;
        Prepare(m, u"abcdef");
        m.SetSelection(1, 0, 3, 0, true);
        // A press inside a selection may be the beginning of a drag, so only the release without a
        // move in between shows that it was a plain click.
        m.HandleMouseDown(Left, kLeftButton, m.PX(2), m.PY(0) + 2);
        m.HandleMouseUp(Left, 0, m.PX(2), m.PY(0) + 2);
        EXPECT_FALSE(m.SelectionExists());
    }
}

}  // namespace
