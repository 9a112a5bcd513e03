// Layout, scrolling and repaint bookkeeping with a fixed character cell of 8 x 16 pixels.
#include <gtest/gtest.h>

#include "sedit/seditkrscript.h"
#include "sedit/seditmodel.h"

namespace {

// A view of 400 x 200 pixels. With 30 rows the gutter has 5 columns and the
// text starts at x = 5 * 8 + 12 = 52, so 44 columns and 13 rows (the last one
// partly) show.
struct View : TSEditModel {
    std::vector<std::pair<int, TSEditScrollInfo>> bars;
    View(int rows = 30) {
        SetViewSize(400, 200);
        SetCharacterSize(8, 16);
        CalculateDrawingOffsets();
        std::u16string text;
        for (int i = 0; i < rows; ++i) text += u"row\n";
        SetText(text);
    }
    void ApplyScrollInfo(int bar, const TSEditScrollInfo& info, bool) override { bars.push_back({bar, info}); }
};

TEST(SEditView, GutterGrowsWithDigitsAndNeverShrinks) {
    View v(9);
    v.FirstRowNumber = 1;
    v.CalculateGutterColumns();
    EXPECT_EQ(v.GutterColumns(), 4);
    v.AddLine(u"ten");
    EXPECT_EQ(v.GutterColumns(), 5);
    EXPECT_EQ(v.GutterSeparatorX(), 5 * 8 + 7);
    EXPECT_EQ(v.TextLeft(), 5 * 8 + 12);
    v.DeleteLine(9);
    EXPECT_EQ(v.GutterColumns(), 5);
    for (int i = 0; i < 10; ++i) v.BookmarkAdd(i);
    EXPECT_EQ(v.GutterColumns(), 5);
    v.BookmarkAdd(20);
    v.BookmarkAssign(100, 3);
    EXPECT_EQ(v.GutterColumns(), 3 + 2 + 1);
    v.SetMinGutterColumns(0);
    EXPECT_EQ(v.GutterMinColumns(), 1);

    v.SetGutterVisible(false);
    v.CalculateDrawingOffsets();
    EXPECT_EQ(v.TextLeft(), 7);
    EXPECT_EQ(v.GutterSeparatorX(), -1);
    EXPECT_EQ(v.GetRowColFromXYPixels(7 + 17, 3 + 33), (TSEditPoint{2, 2}));
}

TEST(SEditView, PixelsAndPositions) {
    View v;
    EXPECT_EQ(v.GutterColumns(), 5);
    EXPECT_EQ(v.VisibleColumns(), 44);
    EXPECT_EQ(v.VisibleRows(), 13);
    EXPECT_EQ(v.LastRow(), 12);
    EXPECT_EQ(v.GetXYPixelsFromRowCol(2, 1), (TSEditPoint{52 + 16, 3 + 16}));
    EXPECT_EQ(v.GetXYPixelsFromRowCol(-1, 0), (TSEditPoint{0, 3}));
    EXPECT_EQ(v.GetRowColFromXYPixels(52 + 15, 3 + 31), (TSEditPoint{1, 1}));
    // Left of the separator (x = 47) is column -1.
    EXPECT_EQ(v.GetRowColFromXYPixels(47, 20).X, -1);
    EXPECT_EQ(v.GetRowColFromXYPixels(48, 20).X, 0);
    EXPECT_TRUE(v.IsXYInsideTextArea(60, 10));
    EXPECT_FALSE(v.IsXYInsideTextArea(10, 10));
    EXPECT_EQ(v.GetXYRectangle({1, 1, 2, 2}), (TSEditRect{60, 19, 76, 51}));
}

TEST(SEditView, ScrollingMaths) {
    View v;
    v.HandleHorizontalScroll(7, 0);
    EXPECT_EQ(v.FirstColumn(), 1023);
    v.ScrollX(50);
    EXPECT_EQ(v.FirstColumn(), 1023);
    v.ScrollX(-5000);
    EXPECT_EQ(v.FirstColumn(), 0);
    EXPECT_EQ(v.ScrollInfo(0).Max, 1024);
    EXPECT_EQ(v.ScrollInfo(0).Page, 43);

    EXPECT_EQ(v.ScrollInfo(1).Max, 30);
    EXPECT_EQ(v.ScrollInfo(1).Page, 12);
    // Bottom puts the line count itself at the top.
    v.HandleVerticalScroll(7, 0);
    EXPECT_EQ(v.TopRow(), 30);
    v.HandleVerticalScroll(6, 0);
    EXPECT_EQ(v.TopRow(), 0);
    v.HandleVerticalScroll(3, 0);
    EXPECT_EQ(v.TopRow(), 13);
    v.HandleVerticalScroll(1, 0);
    EXPECT_EQ(v.TopRow(), 14);
    v.HandleVerticalScroll(5, 3);
    EXPECT_EQ(v.TopRow(), 3);

    // The wheel: 3 lines a notch, never more than the visible rows.
    v.HandleWheel(-120, 3);
    EXPECT_EQ(v.TopRow(), 6);
    v.HandleWheel(120, 3);
    EXPECT_EQ(v.TopRow(), 3);
    v.HandleWheel(-120, -1);
    EXPECT_EQ(v.TopRow(), 16);
    View small;
    small.SetViewSize(400, 3 + 2 * 16);
    small.UpdateVisibleAreaAndScrollBars();
    ASSERT_EQ(small.VisibleRows(), 2);
    small.HandleWheel(-120, 3);
    EXPECT_EQ(small.TopRow(), 2);

    // A caret on the last, partly visible row scrolls it fully into view.
    v.HandleVerticalScroll(6, 0);
    v.SetCaretXY({0, 12});
    v.ScrollToCaret();
    EXPECT_EQ(v.TopRow(), 1);
    v.SetCaretXY({60, 0});
    v.ScrollToCaret();
    EXPECT_EQ(v.TopRow(), 0);
    EXPECT_EQ(v.FirstColumn(), 60 - 43 + 1);

    // With the view past the text, the bar's maximum keeps the position reachable.
    v.ScrollY(-100);
    v.ScrollY(29);
    v.DeleteText(0, 2, 0, 29);
    EXPECT_EQ(v.GetLineCount(), 3);
    v.UpdateScrollBars(true);
    EXPECT_EQ(v.ScrollInfo(1).Max, 3 + 12 + 29);
}

TEST(SEditView, RepaintBookkeeping) {
    View v;
    v.ClearPendingRepaint();
    v.InvalidateRowCol(3, 2, 5, 2);
    v.InvalidateRowCol(1, 4, 2, 6);
    EXPECT_EQ(v.PendingRepaint(), (TSEditRect{1, 2, 5, 6}));
    v.InvalidateAll();
    EXPECT_TRUE(v.IsAllInvalid());

    // Typing inside a token repaints the row from the typed column on.
    TSEditSyntaxHighlighterKRScript krscript;
    v.SetSyntaxHighlighter(&krscript);
    v.SetText(u"in beta\ngamma");
    v.ClearPendingRepaint();
    v.SetCaretXY({6, 0});
    v.EditInsertCharacter(u'x');
    EXPECT_EQ(v.PendingRepaint(), (TSEditRect{6, 0, 43, 0}));
    // The token left of the edit turns into a keyword: from its start.
    v.ClearPendingRepaint();
    v.SetCaretXY({2, 0});
    v.EditInsertCharacter(u't');
    EXPECT_EQ(v.PendingRepaint(), (TSEditRect{0, 0, 43, 0}));
    // A line break repaints every row below, the gutter included.
    v.ClearPendingRepaint();
    v.EditNewLine();
    EXPECT_EQ(v.PendingRepaint(), (TSEditRect{-1, 0, 43, 12}));
}

TEST(SEditView, SelectionIsCutIntoTheRowsSpans) {
    View v;
    v.SetText(u"int abc = 1;\nxy\nlast");
    struct Case {
        int row;
        std::vector<TSEditSyntaxSpan> spans;
    } cases[] = {
        {0, {{4, 0, 1}, {9, 2, 43}}},
        {1, {{9, 0, 43}}},
        {2, {{4, 0, 3}}},
    };
    // From (2, 0) to (-1, 2): nothing of row 2 is selected.
    v.SetSelection(2, 0, -1, 2, true);
    for (const Case& c : cases) {
        TSEditSyntaxSequence s;
        v.GetSyntaxSequenceWithSelection(s, c.row, v.FirstColumn(), v.LastColumn());
        ASSERT_EQ(s.SpanCount(), static_cast<int>(c.spans.size())) << c.row;
        for (int i = 0; i < s.SpanCount(); ++i) {
            EXPECT_EQ(s.SpanAt(i).Type, c.spans[static_cast<size_t>(i)].Type) << c.row << " " << i;
            EXPECT_EQ(s.SpanAt(i).First, c.spans[static_cast<size_t>(i)].First) << c.row << " " << i;
            EXPECT_EQ(s.SpanAt(i).Last, c.spans[static_cast<size_t>(i)].Last) << c.row << " " << i;
        }
    }
    v.SetSelection(5, 0, 6, 0, true);
    TSEditSyntaxSequence s;
    v.GetSyntaxSequenceWithSelection(s, 0, 0, 43);
    ASSERT_EQ(s.SpanCount(), 7);
    EXPECT_EQ(s.SpanAt(2).Type, ttIdentifier);
    EXPECT_EQ(s.SpanAt(2).Last, 4);
    EXPECT_EQ(s.SpanAt(3).Type, ttSelection);
    EXPECT_EQ(s.SpanAt(4).First, 7);
    EXPECT_EQ(v.GetColorBack(ttSelection, true), v.ColorSelectedBack);
    EXPECT_EQ(v.GetColorBack(ttKeyword, true), v.ColorHighlight);
    EXPECT_EQ(v.GetColorText(ttLineComment), v.ColorComment);
    EXPECT_EQ(v.GetColorText(42), v.ColorText);
}

}  // namespace
