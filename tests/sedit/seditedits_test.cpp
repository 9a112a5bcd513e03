// User edits with their undo records: each edit's own result, and undo and
// redo replaying a scripted sequence of every edit kind exactly.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plat/rtl/exceptions.h"
#include "sedit/seditmodel.h"

namespace {

using Lines = std::vector<std::u16string>;

// Copies the rows out by value, so one EXPECT_EQ compares a whole text, including its row count,
// and a snapshot taken before an edit stays good for comparing after the undo.
Lines Rows(const TSEditModel& m) {
    Lines rows;
    for (int i = 0; i < m.GetLineCount(); ++i) rows.push_back(m.GetLine(i));
    return rows;
}

// Each character goes through its own EditInsertCharacter call and so leaves its own undo record:
// typing "abc" takes three undos to remove.
void Type(TSEditModel& m, const std::u16string& text) {
    for (char16_t c : text) m.EditInsertCharacter(c);
}

// Counts the change notifications of a model. The handler captures this object's address, so the
// object has to stay where it was constructed; the tests keep it as a local and do not copy it.
struct Counted : TSEditModel {
    int changes = 0;
    Counted() { OnModelChange = [this] { ++changes; }; }
};

TEST(SEditEdits, EnterKeepsIndentationAndUndoesExactly) {
    Counted m;
    m.SetText(u"    foo(bar)");
    // Column 8 of "    foo(bar)" is the 'b': four blanks, then "foo(" in columns 4 to 7. Enter
    // splits before it and gives the new row the same four blanks, which puts the caret at column
    // 4 of row 1.
    m.SetCaretXY({8, 0});
    m.EditNewLine();
    EXPECT_EQ(Rows(m), (Lines{u"    foo(", u"    bar)"}));
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{4, 1}));
    EXPECT_TRUE(m.Modified());
    // SetText and SetCaretXY notify nobody, and Enter notifies once although it both splits the
    // row and indents the new one.
    EXPECT_EQ(m.changes, 1);
    m.EditUndo();
    EXPECT_EQ(Rows(m), (Lines{u"    foo(bar)"}));
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{8, 0}));
    m.EditRedo();
    EXPECT_EQ(Rows(m), (Lines{u"    foo(", u"    bar)"}));
    // One notification each for the Enter, the undo and the redo.
    EXPECT_EQ(m.changes, 3);

    // Beyond the end of an indented row: an empty row, the caret at the indentation.
    m.SetText(u"  ab");
    // The row has four characters, so column 9 is in virtual space. The old row must not be padded
    // up to the caret, and the new row stays empty although the caret stands at column 2.
    m.SetCaretXY({9, 0});
    m.EditNewLine();
    EXPECT_EQ(Rows(m), (Lines{u"  ab", u""}));
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{2, 1}));
    m.EditUndo();
    EXPECT_EQ(Rows(m), (Lines{u"  ab"}));

    // The blanks Enter moves off the front of the new row come back with undo.
    m.SetText(u"  a   b");
    // The tail cut off at column 3 is "   b" with three blanks, and the new row gets the old row's
    // indentation of two instead. Undo therefore has to restore three blanks; joining the two rows
    // as they stand would give only two.
    m.SetCaretXY({3, 0});
    m.EditNewLine();
    EXPECT_EQ(Rows(m), (Lines{u"  a", u"  b"}));
    m.EditUndo();
    EXPECT_EQ(Rows(m), (Lines{u"  a   b"}));
    m.EditRedo();
    EXPECT_EQ(Rows(m), (Lines{u"  a", u"  b"}));
}

// Calls that find nothing to do must leave no undo record, send no notification and keep Modified
// false. Otherwise an undo would appear to do nothing, or an untouched text would count as
// changed.
TEST(SEditEdits, NothingToActOnPushesNothing) {
    Counted m;
    EXPECT_FALSE(m.CanUndo());
    EXPECT_FALSE(m.CanRedo());
    m.EditUndo();
    m.EditRedo();
    m.SetText(u"ab\ncd");
    m.EditBackSpace();
    // The end of the last row: there is no character to delete and no following row to join.
    m.SetCaretXY({2, 1});
    m.EditDeleteChar();
    // Virtual space beyond the end of the last row; Delete must not pad the row before it finds
    // that there is nothing to delete.
    m.SetCaretXY({7, 1});
    m.EditDeleteChar();
    // No selection exists, so Cut and Copy have nothing to take, and the Paste after them inserts
    // nothing.
    m.ClipboardCut();
    m.ClipboardCopy();
    m.ClipboardPaste();
    // A carriage return is not accepted as a typed character; new rows come from EditNewLine.
    m.EditInsertCharacter(u'\r');
    EXPECT_EQ(m.changes, 0);
    EXPECT_FALSE(m.CanUndo());
    EXPECT_FALSE(m.Modified());
    EXPECT_EQ(Rows(m), (Lines{u"ab", u"cd"}));
}

TEST(SEditEdits, UndoRedoCaretAndSelectionRules) {
    TSEditModel m;
    m.SetText(u"hello world");
    m.SetCaretXY({5, 0});
    Type(m, u"abc");
    // Typed characters are not merged into one record, so three characters need three undos.
    EXPECT_EQ(m.History().Count(), 3);
    for (int i = 0; i < 3; ++i) m.EditUndo();
    EXPECT_EQ(m.GetLine(0), u"hello world");
    EXPECT_TRUE(m.CanRedo());
    for (int i = 0; i < 3; ++i) m.EditRedo();
    EXPECT_EQ(m.GetLine(0), u"helloabc world");
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{8, 0}));
    EXPECT_FALSE(m.SelectionExists());

    // A one-character Backspace comes back unselected.
    m.EditBackSpace();
    m.EditUndo();
    EXPECT_EQ(m.GetLine(0), u"helloabc world");
    EXPECT_FALSE(m.SelectionExists());
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{8, 0}));

    // A two-character deletion comes back selected.
    m.SetSelection(0, 0, 1, 0, true);
    m.EditDeleteChar();
    EXPECT_EQ(m.GetLine(0), u"lloabc world");
    m.EditUndo();
    EXPECT_TRUE(m.SelectionExists());
    EXPECT_EQ(m.GetSelectedText(), u"he");

    // A replaced three-character selection comes back selected, the caret after it.
    m.SetSelection(5, 0, 7, 0, true);
    m.EditInsertCharacter(u'Z');
    EXPECT_EQ(m.GetLine(0), u"helloZ world");
    m.EditUndo();
    EXPECT_EQ(m.GetSelectedText(), u"abc");
    // The selection ends on column 7 inclusive, so the caret after it is at column 8.
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{8, 0}));

    // An edit after undo drops the redo steps.
    m.EditUndo();
    EXPECT_TRUE(m.CanRedo());
    m.ClearSelection();
    m.EditInsertCharacter(u'q');
    EXPECT_FALSE(m.CanRedo());
    // SetText empties the history but does not reset Modified: it is still true from the typing,
    // whereas on the fresh model of the test above it stayed false.
    m.SetText(u"new");
    EXPECT_FALSE(m.CanUndo());
    EXPECT_TRUE(m.Modified());
}

TEST(SEditEdits, TypingInVirtualSpaceAndOverstrike) {
    TSEditModel m;
    m.SetText(u"abc");
    // "abc" ends at column 3, so typing at column 10 first pads the row with seven blanks. The
    // record covers the typed character alone, from column 10 to column 10 inclusive, so undo
    // removes the 'x' and leaves the padding.
    m.SetCaretXY({10, 0});
    m.EditInsertCharacter(u'x');
    EXPECT_EQ(m.GetLine(0), u"abc       x");
    const TSEditDiff* r = m.History().Current();
    EXPECT_EQ(r->InsertedStart, (TSEditPoint{10, 0}));
    EXPECT_EQ(r->InsertedEnd, (TSEditPoint{10, 0}));
    m.EditUndo();
    EXPECT_EQ(m.GetLine(0), u"abc       ");

    m.SetText(u"abc");
    m.InsertMode = false;
    m.SetCaretXY({1, 0});
    m.EditOverstrikeCharacter(u'Q');
    EXPECT_EQ(m.GetLine(0), u"aQc");
    // The row "aQc" is three long, so two blanks fill columns 3 and 4 before the 'R'. The two
    // undos take back 'R' and then 'Q', and the blanks outlive both.
    m.SetCaretXY({5, 0});
    m.EditOverstrikeCharacter(u'R');
    EXPECT_EQ(m.GetLine(0), u"aQc  R");
    m.EditUndo();
    EXPECT_EQ(m.GetLine(0), u"aQc  ");
    m.EditUndo();
    EXPECT_EQ(m.GetLine(0), u"abc  ");
    // The record holds the character as the code page has it; the row as typed.
    m.SetText(u"abc");
    m.SetCaretXY({0, 0});
    m.EditOverstrikeCharacter(u'\u4E00');
    EXPECT_EQ(m.GetLine(0), u"\u4E00bc");
    EXPECT_EQ(m.History().Current()->InsertedLines.Get(0), u"?");
    // Plain insertion puts the converted character into the row as well, so here the text itself
    // shows '?', unlike the overstrike before it.
    m.EditInsertCharacter(u'\u4E01');
    EXPECT_EQ(m.GetLine(0), u"\u4E00?bc");
}

TEST(SEditEdits, TabsAndBlockIndent) {
    TSEditModel m;
    m.SetText(u"abcdefgh");
    // A selection within one row is replaced by blanks up to the next tab stop. Without "bc" the
    // caret is at column 1, and three blanks take it to column 4.
    m.SetSelection(1, 0, 2, 0, true);
    m.EditTab(true);
    EXPECT_EQ(m.GetLine(0), u"a   defgh");
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{4, 0}));
    m.SetCaretXY({6, 0});
    // Without a selection a backward tab only moves the caret to the previous stop, 6 to 4 and
    // then 4 to 0. The text is untouched, and the history still holds just the one record of the
    // forward tab.
    m.EditTab(false);
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{4, 0}));
    m.EditTab(false);
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{0, 0}));
    EXPECT_EQ(m.History().Count(), 1);

    m.SetText(u"r0\nr1\n  r2\n      r3\nr4\nr5");
    const Lines original = Rows(m);
    // Rows 2 to 4 selected from the bottom up: the caret at the start.
    m.SetSelection(1, 2, 0, 4, false);
    m.EditTab(true);
    EXPECT_EQ(Rows(m), (Lines{u"r0", u"r1", u"      r2", u"          r3", u"    r4", u"r5"}));
    EXPECT_TRUE(m.SelectionSettled());
    m.EditUndo();
    EXPECT_EQ(Rows(m), original);
    m.SetSelection(1, 2, 0, 4, false);
    // Each row gives up at most four blanks and never a character of its text: r2 loses its two,
    // r3 goes from six to two, and r4 has none to lose. Undo has to give back a different number
    // for each row.
    m.EditTab(false);
    EXPECT_EQ(Rows(m), (Lines{u"r0", u"r1", u"r2", u"  r3", u"r4", u"r5"}));
    m.EditUndo();
    EXPECT_EQ(Rows(m), original);
    // From the top down, ending at column -1 of row 4: row 4 takes no part.
    m.SetSelection(1, 2, -1, 4, true);
    m.EditTab(true);
    EXPECT_EQ(Rows(m), (Lines{u"r0", u"r1", u"      r2", u"          r3", u"r4", u"r5"}));
    // After the indent the start has moved from column 1 to column 0, so the selection covers
    // whole rows, while the end keeps its column -1.
    EXPECT_EQ(m.GetSelStart(), (TSEditPoint{0, 2}));
    EXPECT_EQ(m.GetSelEnd(), (TSEditPoint{-1, 4}));
    m.EditUndo();
    EXPECT_EQ(Rows(m), original);
    m.EditRedo();
    EXPECT_EQ(m.GetLine(3), u"          r3");
}

TEST(SEditEdits, ClipboardAndReplacing) {
    TSEditModel m;
    m.SetText(u"one\ntwo\nthree");
    // From column 1 of "one" through its line break: the copied text is "ne" and a break, and
    // cutting it joins the 'o' to "two".
    m.SetSelection(1, 0, -1, 1, true);
    m.ClipboardCopy();
    EXPECT_TRUE(m.CanPaste());
    EXPECT_TRUE(m.SelectionSettled());
    m.ClipboardCut();
    EXPECT_EQ(Rows(m), (Lines{u"otwo", u"three"}));
    m.SetCaretXY({0, 1});
    // The break in the clipboard text ends the row "ne", so the caret lands at the start of the
    // row after it.
    m.ClipboardPaste();
    EXPECT_EQ(Rows(m), (Lines{u"otwo", u"ne", u"three"}));
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{0, 2}));
    m.EditUndo();
    EXPECT_EQ(Rows(m), (Lines{u"otwo", u"three"}));
    m.EditRedo();
    EXPECT_EQ(Rows(m), (Lines{u"otwo", u"ne", u"three"}));
    // The first undo takes back the paste and the second the cut, which returns with its
    // selection. The selected text gives the line break as CR LF although SetText was given a bare
    // LF.
    m.EditUndo();
    m.EditUndo();
    EXPECT_EQ(Rows(m), (Lines{u"one", u"two", u"three"}));
    EXPECT_EQ(m.GetSelectedText(), u"ne\r\n");

    // The numbers are start column, start row, end column and end row, the end inclusive. What
    // remains is the 't' of "two" and the "ee" after column 2 of "three", joined as "tee".
    m.EditReplaceText(u"", 1, 1, 2, 2);
    EXPECT_EQ(Rows(m), (Lines{u"one", u"tee"}));
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{1, 1}));
    m.EditReplaceText(u"X\r\nY", 0, 0, 1, 0);
    EXPECT_EQ(Rows(m), (Lines{u"X", u"Ye", u"tee"}));
    // Takes all of "Ye", its break and the 't' of "tee". The break at the end of the inserted
    // "ab\n" keeps "ee" on a row of its own.
    m.SetSelection(0, 1, 0, 2, true);
    m.EditReplaceSelection(u"ab\n");
    EXPECT_EQ(Rows(m), (Lines{u"X", u"ab", u"ee"}));
    m.EditUndo();
    m.EditUndo();
    m.EditUndo();
    EXPECT_EQ(Rows(m), (Lines{u"one", u"two", u"three"}));
}

TEST(SEditEdits, CaretBeyondTheEndGoesOnAtTheLastRow) {
    TSEditModel m;
    m.SetText(u"a\nb\nc");
    m.SetCaretXY({1, 2});
    // The caret was set on row 2, which this removes. Typing must then fall back to the last row,
    // 'b', and it records one debug message about the stale position.
    m.DeleteLine(2);
    m.EditInsertCharacter(u'z');
    EXPECT_EQ(m.DebugMessageCount(), 1);
    EXPECT_EQ(Rows(m), (Lines{u"a", u"bz"}));
}

// Every edit kind in turn; after the script, undoing step by step gives back
// each earlier text exactly and redoing gives back each later one.
TEST(SEditEdits, UndoAndRedoReplayEveryEditExactly) {
    TSEditModel m;
    m.SetText(u"void main()\n{\n    int n = 1;\n    foo(bar);   x\n}\n\n  tail");
    using Step = std::function<void()>;
    // Clears the selection first, because the replay after the previous step may have ended with
    // one, and the next edit would then act on it instead of on the caret.
    auto at = [&](int x, int y) { m.ClearSelection(); m.SetCaretXY({x, y}); };
    // Positions refer to the text left by the steps before, so adding, removing or reordering a
    // step shifts the meaning of the later ones. Each step must push exactly one record. A
    // character typed beyond a row's end does not fit here: its undo leaves the padding blanks,
    // and the exact comparison would fail.
    const std::vector<Step> steps = {
        [&] { at(4, 2); m.EditInsertCharacter(u'k'); },
        [&] { m.SetSelection(5, 2, 7, 2, true); m.EditInsertCharacter(u'Y'); },
        [&] { at(1, 1); m.InsertMode = false; m.EditOverstrikeCharacter(u'Q'); m.InsertMode = true; },
        [&] { m.SetSelection(0, 0, 2, 0, true); m.EditOverstrikeCharacter(u'V'); },
        [&] { at(8, 3); m.EditNewLine(); },
        [&] { at(10, 4); m.EditNewLine(); },
        [&] { at(0, 2); m.EditNewLine(); },
        [&] { m.SetSelection(1, 0, 0, 1, true); m.EditNewLine(); },
        [&] { at(3, 3); m.EditBackSpace(); },
        [&] { at(0, 4); m.EditBackSpace(); },
        [&] { at(20, 2); m.EditBackSpace(); },
        [&] { m.SetSelection(1, 1, -1, 2, true); m.EditBackSpace(); },
        [&] { at(1, 0); m.EditDeleteChar(); },
        [&] { at(m.GetLineLength(1), 1); m.EditDeleteChar(); },
        [&] { at(m.GetLineLength(2) + 3, 2); m.EditDeleteChar(); },
        [&] { m.SetSelection(0, 3, 1, 4, true); m.EditDeleteChar(); },
        [&] { at(2, 0); m.EditTab(true); },
        [&] { m.SetSelection(1, 1, 2, 1, true); m.EditTab(true); },
        [&] { m.SetSelection(2, 0, 1, 3, true); m.EditTab(true); },
        [&] { m.SetSelection(2, 1, 1, 3, false); m.EditTab(false); },
        [&] { m.SetSelection(0, 1, -1, 3, true); m.EditTab(true); },
        [&] { at(3, 1); m.EditReplaceSelection(u"p\r\nq\rr\n"); },
        [&] { m.EditReplaceText(u"RT", 2, 0, 1, 2); },
        [&] { m.SetSelection(0, 1, -1, 2, true); m.ClipboardCut(); },
        [&] { at(1, 0); m.ClipboardPaste(); },
        [&] { m.SetSelection(0, 0, 3, 0, true); m.ClipboardPaste(); },
    };
    // texts[k] is the text after k steps, with texts[0] the starting text. Undoing step k must
    // therefore give texts[k - 1] and redoing it texts[k].
    std::vector<std::u16string> texts{m.GetText()};
    // Undoes everything, then redoes everything, checking each text on the way.
    auto replayAll = [&](size_t done) {
        for (size_t k = done; k > 0; --k) {
            // Taken before the undo, since afterwards Current no longer gives the record being
            // undone. It is read after the undo, which works because undone records are kept for
            // redo.
            const TSEditDiff* r = m.History().Current();
            m.EditUndo();
            ASSERT_EQ(m.GetText(), texts[k - 1]) << "undo of step " << k << " after " << done;
            // An undo that brings back no selection returns the caret to where it stood before the
            // edit; otherwise the restored selection must start where the removed text started.
            if (!m.SelectionExists()) EXPECT_EQ(m.GetCaretXY(), r->CaretBefore) << "undo of step " << k;
            else EXPECT_EQ(m.GetSelStart(), r->RemovedStart) << "undo of step " << k;
        }
        EXPECT_FALSE(m.CanUndo());
        for (size_t k = 1; k <= done; ++k) {
            m.EditRedo();
            ASSERT_EQ(m.GetText(), texts[k]) << "redo of step " << k << " after " << done;
            EXPECT_LT(m.GetCaretXY().Y, m.GetLineCount());
        }
        EXPECT_FALSE(m.CanRedo());
    };
    for (const Step& step : steps) {
        step();
        texts.push_back(m.GetText());
        // The replay ends with everything redone, so a new step adds one record and has no redo
        // steps to drop.
        ASSERT_EQ(m.History().Count(), static_cast<int>(texts.size() - 1));
        // Replaying the whole history after each step, and not just once at the end, shows which
        // step first breaks it. The 26 steps make 351 undos and as many redos.
        replayAll(texts.size() - 1);
        // A fatal assertion inside the lambda returns from the lambda alone, so the loop has to
        // stop itself; after a mismatch the later comparisons would mean nothing.
        if (HasFatalFailure()) return;
    }
}

// A programmatic edit that keeps the history shortens the text under stored
// records: replaying them stays inside the text.
TEST(SEditEdits, StaleRecordsReplayInsideTheText) {
    TSEditModel m;
    m.SetText(u"a\nb\nc\nd\ne");
    m.SetCaretXY({1, 4});
    m.EditNewLine();
    Type(m, u"xyz");
    // The Enter and "xyz" have made six rows, the last one "xyz". Deleting from "c" through the
    // 'e' leaves an empty row 2, so four rows remain and the history holds five records.
    m.SetSelection(0, 2, 0, 4, true);
    m.EditDeleteChar();
    ASSERT_EQ(m.GetLineCount(), 4);
    // DeleteLine adds no undo record. Going from the bottom up keeps the remaining indices valid,
    // and only row "a" is left under records that name rows up to 5.
    m.DeleteLine(3);
    m.DeleteLine(2);
    m.DeleteLine(1);
    // Six calls for five records: the extra one must do nothing, and the same holds for redo.
    for (int i = 0; i < 6; ++i) m.EditUndo();
    EXPECT_FALSE(m.CanUndo());
    for (int i = 0; i < 6; ++i) m.EditRedo();
    // The records no longer describe this text, so the exact result is left open. What must hold
    // is that one row or more exists and that the caret and selection lie on existing rows.
    EXPECT_GE(m.GetLineCount(), 1);
    EXPECT_LT(m.GetCaretXY().Y, m.GetLineCount());
    if (m.SelectionExists()) {
        EXPECT_LT(m.GetSelEndY(), m.GetLineCount());
    }
    // The syntax manager keeps one sequence per row, and the count must stay in step even when
    // stale records are replayed.
    EXPECT_EQ(m.SyntaxManager()->SequenceCount(), m.GetLineCount());
    m.DeleteAll();
    m.EditUndo();
    m.EditUndo();
    EXPECT_EQ(m.SyntaxManager()->SequenceCount(), m.GetLineCount());
}

// An undo record's rows take inserts, deletes and puts at either end and inside as a string list
// does, and refuse indices outside them.
TEST(SEditEdits, RecordRowsActAsAStringList) {
    // The plain string list serves as the model answer: both lists get the same operations and
    // must agree after each one.
    TSEditRecordLines rows;
    plat::rtl::TStringList expected;
    // A failed count check leaves just this lambda, before the loop could read a row that one list
    // lacks.
    const auto same = [&](const char* step) {
        ASSERT_EQ(rows.Count(), expected.Count()) << step;
        for (int i = 0; i < rows.Count(); ++i) EXPECT_EQ(rows.Get(i), expected.Get(i)) << step << " row " << i;
    };
    struct Step {
        const char* name;
        std::function<void(plat::rtl::TStrings&)> apply;
    };
    // The steps build on each other, so their order matters. The later ones treat 24 characters as
    // a short row and 25 as a long one, and put, insert and delete both kinds at the front to
    // cover a change of the first row's length class.
    const std::vector<Step> steps = {
        {"add to empty", [](plat::rtl::TStrings& l) { l.Add(u"one"); }},
        {"add after", [](plat::rtl::TStrings& l) { l.Add(u"two, a row too long to be kept in place"); }},
        {"insert first", [](plat::rtl::TStrings& l) { l.Insert(0, u"zero"); }},
        {"insert inside", [](plat::rtl::TStrings& l) { l.Insert(2, u"one and a half"); }},
        {"put first", [](plat::rtl::TStrings& l) { l.Put(0, u"nought"); }},
        {"put last", [](plat::rtl::TStrings& l) { l.Put(l.Count() - 1, l.Get(l.Count() - 1) + u"!"); }},
        {"delete inside", [](plat::rtl::TStrings& l) { l.Delete(1); }},
        {"delete first", [](plat::rtl::TStrings& l) { l.Delete(0); }},
        {"delete last", [](plat::rtl::TStrings& l) { l.Delete(l.Count() - 1); }},
        {"delete only", [](plat::rtl::TStrings& l) { l.Delete(0); }},
        {"insert into empty", [](plat::rtl::TStrings& l) { l.Insert(0, u""); }},
        {"add empty", [](plat::rtl::TStrings& l) { l.Add(u""); }},
        {"clear", [](plat::rtl::TStrings& l) { l.Clear(); }},
        {"add after clear", [](plat::rtl::TStrings& l) { l.Add(u"again"); }},
        {"put a long first row", [](plat::rtl::TStrings& l) { l.Put(0, std::u16string(25, u'a')); }},
        {"insert a short row before it", [](plat::rtl::TStrings& l) { l.Insert(0, std::u16string(24, u'b')); }},
        {"delete the short one", [](plat::rtl::TStrings& l) { l.Delete(0); }},
        {"insert a long row before it", [](plat::rtl::TStrings& l) { l.Insert(0, std::u16string(26, u'c')); }},
        {"add a short row", [](plat::rtl::TStrings& l) { l.Add(u"d"); }},
        {"delete the long first row", [](plat::rtl::TStrings& l) { l.Delete(0); }},
        {"put a short first row", [](plat::rtl::TStrings& l) { l.Put(0, u"e"); }},
        {"clear again", [](plat::rtl::TStrings& l) { l.Clear(); }},
        {"add after the second clear", [](plat::rtl::TStrings& l) { l.Add(u"again"); }},
    };
    for (const Step& step : steps) {
        // The functions take the common base class TStrings, so the very same call runs on both
        // lists.
        step.apply(rows);
        step.apply(expected);
        same(step.name);
    }
    // One row, "again", is left. Get, Delete and Put must refuse index 1, which equals the count;
    // Insert may append at the count, so its refusal is tested further out, at 3.
    EXPECT_THROW(rows.Get(1), plat::rtl::EStringListError);
    EXPECT_THROW(rows.Get(-1), plat::rtl::EStringListError);
    EXPECT_THROW(rows.Insert(3, u"x"), plat::rtl::EStringListError);
    EXPECT_THROW(rows.Delete(1), plat::rtl::EStringListError);
    EXPECT_THROW(rows.Put(1, u"x"), plat::rtl::EStringListError);
    plat::rtl::TStringList copy;
    // Assign has to work in both directions, reading the record rows through the base class and
    // filling them from another list.
    copy.Assign(rows);
    rows.Assign(expected);
    EXPECT_EQ(copy.Get(0), u"again");
    same("assigned");
}

}  // namespace
