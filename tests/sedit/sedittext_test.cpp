// The edit control's text model: setting and reading the text, copying,
// deleting and inserting ranges, selection state, loading and saving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/sys/codepage.h"
#include "sedit/seditmodel.h"
#include "support/tempfolder.h"

namespace {

// Checks TSEditModel as plain data: a test usually sets a text, runs one operation and compares
// the rows, positions or selection that result. Positions are zero-based pairs of column and row;
// the end column of a range is inclusive, so -1 there means before the first character of that
// row. TextRows and Items turn a model or a string list into a vector, so that a whole result is
// compared at once. The table tests that insert or delete also compare the highlighter's sequence
// count with the line count, as the two must stay in step.
std::vector<std::u16string> TextRows(const TSEditModel& m) {
    std::vector<std::u16string> rows;
    for (int i = 0; i < m.GetLineCount(); ++i) rows.push_back(m.GetLine(i));
    return rows;
}

std::vector<std::u16string> Items(const plat::rtl::TStrings& list) {
    std::vector<std::u16string> rows;
    for (int i = 0; i < list.Count(); ++i) rows.push_back(list.Get(i));
    return rows;
}

using Lines = std::vector<std::u16string>;

// A final line break closes the last row and opens no new one: "a\r\n" is one row, "a\r\n\r\n"
// two. CR LF counts as one break, but LF CR as two. GetText ends rows with CR LF, so even the
// empty text reads back as one break. Tabs become blanks up to the next multiple of 4: in
// "ab\tc\td" the c lands in column 4 and the d in column 8.
TEST(SEditText, SetTextSplitsAndGetTextJoins) {
    struct Case {
        std::u16string text;
        bool keepTrailing;
        Lines rows;
        std::u16string joined;
    } cases[] = {
        {u"", false, {u""}, u"\r\n"},
        {u"a\r\nb\nc\rd", false, {u"a", u"b", u"c", u"d"}, u"a\r\nb\r\nc\r\nd\r\n"},
        {u"a\r\n", false, {u"a"}, u"a\r\n"},
        {u"a\r\n\r\n", false, {u"a", u""}, u"a\r\n\r\n"},
        {u"\n\r", false, {u"", u""}, u"\r\n\r\n"},
        {u"x  \t \ny\x01", false, {u"x", u"y"}, u"x\r\ny\r\n"},
        {u"x  \ny ", true, {u"x  ", u"y "}, u"x  \r\ny \r\n"},
        {u"\ta\t", false, {u"    a"}, u"    a\r\n"},
        {u"\ta\t", true, {u"    a   "}, u"    a   \r\n"},
        {u"ab\tc\td", false, {u"ab  c   d"}, u"ab  c   d\r\n"},
        {std::u16string(u"ab\0cd", 5), false, {u"ab"}, u"ab\r\n"},
    };
    for (const Case& c : cases) {
        TSEditModel m;
        // Must be set before the text, because trailing blanks are cut while SetText splits it;
        // switching it on later brings none back.
        m.KeepTrailingSpaces = c.keepTrailing;
        m.SetText(c.text);
        EXPECT_EQ(TextRows(m), c.rows);
        EXPECT_EQ(m.GetText(), c.joined);
    }
}

TEST(SEditText, SettingsAndReadingOutOfRange) {
    TSEditModel m;
    // Lengths below 1 are raised to 1, so 0 and -3 read back alike.
    m.SetTabLength(0);
    EXPECT_EQ(m.TabLength(), 1);
    m.SetTabLength(-3);
    EXPECT_EQ(m.TabLength(), 1);
    m.SetTabLength(4);
    EXPECT_EQ(m.GetDistanceToNextTabStop(0), 4);
    // With stops at multiples of 4, column 5 is 3 short of 8, while column 0, itself on a stop, is
    // a full 4 from the next one.
    EXPECT_EQ(m.GetDistanceToNextTabStop(5), 3);
    m.SetText(u"abc\n  d");
    EXPECT_EQ(m.GetLine(-1), u"");
    EXPECT_EQ(m.GetLine(2), u"");
    // GetLine answers a missing row with an empty text, so the length -1 is what tells that row
    // from an empty one.
    EXPECT_EQ(m.GetLineLength(9), -1);
    EXPECT_EQ(m.CharAt(1, 0), u'b');
    // Columns past the end of an existing row read as blanks, since the caret may stand there. A
    // negative column or a missing row gives -1 instead.
    EXPECT_EQ(m.CharAt(7, 0), u' ');
    EXPECT_EQ(m.CharAt(-1, 0), -1);
    EXPECT_EQ(m.CharAt(0, 2), -1);
    EXPECT_EQ(m.GetLeadingWhiteSpace(1), 2);
    EXPECT_EQ(m.GetLeadingWhiteSpace(-4), 0);
    EXPECT_EQ(m.GetLineProperty(5), nullptr);
    // Highlighters set again, the control's own or a shared one, stay usable.
    m.SetSyntaxHighlighter(nullptr);
    m.SetSyntaxHighlighter(m.SyntaxHighlighter());
    TSEditSyntaxHighlighter shared;
    m.SetSyntaxHighlighter(&shared);
    m.SetSyntaxHighlighter(&shared);
    EXPECT_EQ(m.SyntaxHighlighter(), &shared);
    EXPECT_EQ(m.GetSyntaxSequence(0)->SpanAt(0).Type, ttIdentifier);
    // The shared highlighter is declared after the model and so destroyed before it; the model
    // must let go of the pointer first.
    m.SetSyntaxHighlighter(nullptr);
    m.SetHighlight(1, true);
    EXPECT_TRUE(m.GetHighlight(1));
    EXPECT_FALSE(m.GetHighlight(0));
    EXPECT_FALSE(m.GetHighlight(99));
}

// From "abcd", columns 1 to 2 give "bc", both ends included. An end column of -1 takes the line
// break before that row but none of its characters, which shows as a last empty item. Columns past
// a row's end and rows past the last are cut to the text; a start row outside the text, or an end
// row above the start, gives an empty list.
TEST(SEditText, CopyTextShapes) {
    TSEditModel m;
    m.SetText(u"abcd\nefgh\nijkl\nmnop");
    struct Case {
        int x1, y1, x2, y2;
        Lines copied;
    } cases[] = {
        {1, 0, 2, 0, {u"bc"}},
        {1, 0, 0, 0, {u""}},
        {6, 0, 8, 0, {u""}},
        {2, 0, 1, 1, {u"cd", u"ef"}},
        {2, 0, -1, 2, {u"cd", u"efgh", u""}},
        {4, 0, -1, 1, {u"", u""}},
        {0, 3, 9, 3, {u"mnop"}},
        {0, 2, 5, 9, {u"ijkl", u"mnop"}},
        {0, -1, 2, 0, {}},
        {0, 5, 2, 6, {}},
        {0, 2, 0, 1, {}},
    };
    for (const Case& c : cases) {
        plat::rtl::TStringList list;
        m.CopyText(&list, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Items(list), c.copied) << c.x1 << "," << c.y1 << ".." << c.x2 << "," << c.y2;
    }
}

// The same inclusive ranges as for copying, with what is left of the first and last row joined.
// From (2, 1) to (0, 3) keeps "ef" and "nop", giving "efnop"; from (4, 0) to (-1, 1) removes just
// the line break. A start past the row's end is pulled back without padding, so (9, 0) to (1, 1)
// gives "abcdgh". Reversed ranges and start rows outside the text change nothing.
TEST(SEditText, DeleteTextShapes) {
    struct Case {
        int x1, y1, x2, y2;
        Lines rows;
    } cases[] = {
        {2, 1, 0, 3, {u"abcd", u"efnop"}},
        {1, 0, 2, 0, {u"ad", u"efgh", u"ijkl", u"mnop"}},
        {2, 0, 1, 0, {u"abcd", u"efgh", u"ijkl", u"mnop"}},
        {4, 0, -1, 1, {u"abcdefgh", u"ijkl", u"mnop"}},
        {0, 0, -1, 3, {u"mnop"}},
        {1, 2, 99, 99, {u"abcd", u"efgh", u"i"}},
        {9, 0, 1, 1, {u"abcdgh", u"ijkl", u"mnop"}},
        {0, 7, 1, 8, {u"abcd", u"efgh", u"ijkl", u"mnop"}},
        {0, -2, 1, 1, {u"abcd", u"efgh", u"ijkl", u"mnop"}},
    };
    for (const Case& c : cases) {
        TSEditModel m;
        m.SetText(u"abcd\nefgh\nijkl\nmnop");
        m.DeleteText(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(TextRows(m), c.rows) << c.x1 << "," << c.y1 << ".." << c.x2 << "," << c.y2;
        EXPECT_EQ(m.SyntaxManager()->SequenceCount(), m.GetLineCount());
    }
}

// The returned point lies just behind the inserted text. "Q" at column 10 of "abc" first adds 7
// blanks and returns column 11. Unlike in SetText, a final break does split the row: "1\n" at
// column 1 leaves "a1" and "bc" and returns (0, 1). A negative column counts as 0, and a missing
// row takes no text and returns the point unchanged.
TEST(SEditText, InsertTextAtRowColShapes) {
    struct Case {
        std::u16string base, text;
        int x, y;
        Lines rows;
        TSEditPoint result;
    } cases[] = {
        {u"xyz", u"a\r\nb", 2, 0, {u"xya", u"bz"}, {1, 1}},
        {u"abc", u"Q", 10, 0, {u"abc       Q"}, {11, 0}},
        {u"abc", u"1\n", 1, 0, {u"a1", u"bc"}, {0, 1}},
        {u"abc", u"\r\n\r\n", 3, 0, {u"abc", u"", u""}, {0, 2}},
        {u"abc\ndef", u"x\ry\nz", 0, 1, {u"abc", u"x", u"y", u"zdef"}, {1, 3}},
        {u"abc", u"", 1, 0, {u"abc"}, {1, 0}},
        {u"abc", u"q", 0, 4, {u"abc"}, {0, 4}},
        {u"abc", u"q", -3, 0, {u"qabc"}, {1, 0}},
    };
    for (const Case& c : cases) {
        TSEditModel m;
        m.SetText(c.base);
        const TSEditPoint p = m.InsertTextAtRowCol(c.text, c.x, c.y);
        EXPECT_EQ(TextRows(m), c.rows);
        EXPECT_EQ(p, c.result);
        EXPECT_EQ(m.SyntaxManager()->SequenceCount(), m.GetLineCount());
    }
    TSEditModel m;
    m.SetText(u"abc");
    plat::rtl::TStringList none, two;
    // With a list, breaks go between the items and none after the last, so two items make one
    // break and an empty list changes nothing.
    EXPECT_EQ(m.InsertTextAtRowCol(&none, 1, 0), (TSEditPoint{1, 0}));
    two.Add(u"1");
    two.Add(u"22");
    EXPECT_EQ(m.InsertTextAtRowCol(&two, 1, 0), (TSEditPoint{2, 1}));
    EXPECT_EQ(TextRows(m), (Lines{u"a1", u"22bc"}));
    // A caret far out in virtual space does not grow the row without limit.
    EXPECT_EQ(m.InsertTextAtRowCol(u"x", 2000000000, 0), (TSEditPoint{2000000000, 0}));
    EXPECT_EQ(m.GetLine(0), u"a1");
}

TEST(SEditText, LineOperationsAndTrailingBlanks) {
    TSEditModel m;
    m.SetText(u"a\nb\nc");
    // A text with a line break goes in as two rows. Row 9 below does not exist, so that insertion
    // is dropped.
    m.InsertLine(u"x\ny", 1);
    EXPECT_EQ(TextRows(m), (Lines{u"a", u"x", u"y", u"b", u"c"}));
    m.InsertLine(u"never", 9);
    m.AddLine(u"end");
    // SetLine replaces one row and never adds any: what follows the first break is dropped.
    m.SetLine(u"B\r\nlost", 3);
    m.SetLine(u"nothing", -1);
    EXPECT_EQ(TextRows(m), (Lines{u"a", u"x", u"y", u"B", u"c", u"end"}));
    m.DeleteLine(0);
    m.DeleteLine(40);
    EXPECT_EQ(m.GetLine(0), u"x");
    // Five rows are left for ten deletions. The last row is emptied instead of removed, so the
    // model still has one line and one sequence.
    for (int i = 0; i < 10; ++i) m.DeleteLine(0);
    EXPECT_EQ(TextRows(m), (Lines{u""}));
    EXPECT_EQ(m.SyntaxManager()->SequenceCount(), 1);

    m.SetText(u"pad");
    m.PadSpacesFromEOLToCol(0, 6);
    EXPECT_EQ(m.GetLine(0), u"pad   ");
    // Padding only lengthens: the row already reaches past column 2 and keeps its six characters.
    m.PadSpacesFromEOLToCol(0, 2);
    EXPECT_EQ(m.GetLine(0), u"pad   ");
    m.RemoveTrailingSpaces();
    EXPECT_EQ(m.GetLine(0), u"pad");
    m.SetText(u"tail   \nnext");
    // Old caret on row 0, new one on row 1: the state after the caret has left a row.
    // UpdateCaretPosition then cuts the trailing blanks of row 0, unless KeepTrailingSpaces is on,
    // as it is for the first of the two calls.
    m.SetCaretXYOld({0, 0});
    m.SetCaretXY({0, 1});
    m.KeepTrailingSpaces = true;
    m.InsertTextAtRowCol(u"  ", 4, 0);
    m.UpdateCaretPosition();
    EXPECT_EQ(m.GetLine(0), u"tail  ");
    m.KeepTrailingSpaces = false;
    m.UpdateCaretPosition();
    EXPECT_EQ(m.GetLine(0), u"tail");
    // Inserting and trimming directly on the model record no undo step and leave Modified unset;
    // the Edit methods are the ones that can be undone.
    EXPECT_FALSE(m.CanUndo());
    EXPECT_FALSE(m.Modified());
}

TEST(SEditText, SelectionState) {
    TSEditModel m;
    m.SetText(u"abcd\nefgh\n");
    EXPECT_FALSE(m.SelectionExists());
    EXPECT_EQ(m.GetSelectedText(), u"");
    m.SetText(u"abcd\nefgh\r\n\r\n");
    m.SelectAll();
    // The last row is empty, so its last character would be in column -1.
    EXPECT_EQ(m.GetSelEnd(), (TSEditPoint{-1, 2}));
    EXPECT_TRUE(m.SelectionSettled());
    EXPECT_EQ(m.GetSelectedText(), u"abcd\r\nefgh\r\n");
    // The last argument chooses the end that gets the caret: false puts it at the start, true
    // behind the end. The position behind an inclusive end is one column further, so -1 becomes 0
    // and 2 becomes 3.
    m.SetSelection(1, 0, -1, 1, false);
    EXPECT_EQ(m.GetSelectedText(), u"bcd\r\n");
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{1, 0}));
    EXPECT_EQ(m.GetAnchor(), (TSEditPoint{0, 1}));
    m.SetSelection(1, 0, 2, 1, true);
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{3, 1}));
    EXPECT_EQ(m.GetAnchor(), (TSEditPoint{1, 0}));
    // A start column is raised to 0, but an end column may stay at -1, where it has a meaning.
    m.SetSelStartX(-5);
    m.SetSelEndX(-1);
    EXPECT_EQ(m.GetSelStartX(), 0);
    EXPECT_EQ(m.GetSelEndX(), -1);
    // Rows are compared before columns, so (1, 2) comes after (5, 1).
    EXPECT_EQ(TSEditModel::ComparePoints({1, 2}, {5, 1}), 1);
    EXPECT_EQ(TSEditModel::ComparePoints({1, 1}, {5, 1}), -1);
    EXPECT_TRUE(TSEditModel::IsPointInRange({0, 1}, {2, 0}, {0, 1}));
    m.SetText(u"x");
    EXPECT_FALSE(m.SelectionExists());
    m.SetCaretXY({-4, 9});
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{0, 0}));
}

TEST(SEditText, LoadAndSaveBytesInTheCodePage) {
    krtest::TemporaryFolder folder;
    plat::sys::SetAnsiCodePage(1252);
    // CR LF, LF and CR mixed, a tab, trailing blanks, 0xE9 and an undefined 0x81; a NUL ends the text.
    const char raw[] = "int a;\r\n\tb = \"\xE9\x81\";  \nc\rd\x00 ignored";
    // The explicit size keeps the NUL inside the array, where a plain C string would end, and
    // leaves out the terminating one.
    folder.WriteFile("in.kss", std::string(raw, sizeof raw - 1));
    TSEditModel m;
    ASSERT_TRUE(m.LoadFromFile(folder.PathOf("in.kss")));
    EXPECT_EQ(TextRows(m), (Lines{u"int a;", u"    b = \"\u00E9\u0081\";", u"c", u"d"}));
    // This character has no place in code page 1252 and is saved as "?". The byte 0x81 is read as
    // U+0081 and so comes back unchanged.
    m.SetLine(u"d \u4E00", 3);
    ASSERT_TRUE(m.SaveToFile(folder.PathOf("out.kss")));
    EXPECT_EQ(folder.ReadFile("out.kss"), std::string("int a;\r\n    b = \"\xE9\x81\";\r\nc\r\nd ?\r\n"));

    folder.WriteFile("empty.kss", "");
    ASSERT_TRUE(m.LoadFromFile(folder.PathOf("empty.kss")));
    EXPECT_EQ(TextRows(m), (Lines{u""}));
    m.SetText(u"kept");
    // A failed load must leave the current text alone.
    EXPECT_FALSE(m.LoadFromFile(folder.PathOf("missing.kss")));
    EXPECT_EQ(m.GetText(), u"kept\r\n");
    EXPECT_FALSE(m.SaveToFile(folder.PathOf("no/such/folder/x.kss")));
}

}  // namespace

namespace {

// Rows of tens of thousands of characters with tabs, and positions far outside.
TEST(SEditText, LongRowsAndPositionsOutside) {
    // 400 tabs and 19600 pairs. The first tab fills 4 columns and the later ones 2, as each of
    // those starts 98 columns after a stop, so the row is 40002 long.
    std::u16string row;
    for (int i = 0; i < 20000; ++i) row += i % 50 == 0 ? u"\t" : u"ab";
    TSEditModel m;
    m.SetText(row + u"\r\nshort");
    ASSERT_EQ(m.GetLineCount(), 2);
    EXPECT_EQ(m.GetLine(0).find(u'\t'), std::u16string::npos);
    const int length = m.GetLineLength(0);
    EXPECT_GT(length, 39000);
    m.SetCaretXY({length - 3, 0});
    m.EditNewLine();
    // The new row repeats the 4 leading blanks of the row it was split from, ahead of the last
    // three characters.
    EXPECT_EQ(m.GetLine(1), u"    bab");
    m.EditUndo();
    EXPECT_EQ(m.GetLineLength(0), length);
    // Three calls that must do nothing: a start row above the text, an end row above the start
    // row, and an insertion into a missing row.
    m.DeleteText(-50, -7, 3, 0);
    m.DeleteText(5, 1, -9, 0);
    m.InsertTextAtRowCol(u"x", -4, -4);
    EXPECT_EQ(m.GetLineLength(0), length);
    m.SetSelection(30000, 0, 2, 1, true);
    // The rest of row 0, 2 characters for CR LF and the 3 of "sho"; "rt" is what then moves up to
    // column 30000.
    EXPECT_EQ(m.GetSelectedText().size(), static_cast<size_t>(length - 30000 + 2 + 3));
    m.EditDeleteChar();
    EXPECT_EQ(m.GetLine(0), m.GetLine(0).substr(0, 30000) + u"rt");
    m.EditUndo();
    EXPECT_EQ(m.GetLineLength(0), length);
    EXPECT_EQ(m.SyntaxManager()->SequenceCount(), m.GetLineCount());
}

}  // namespace
