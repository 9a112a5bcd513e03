// Bookmarks and the special row: numbering, reuse, limits, and how edits move them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "sedit/seditmodel.h"

namespace {

// Pins down how the model numbers bookmarks and keeps them on their rows while the text changes. A
// bookmark's number is its slot, and the slots are read back in order with -1 for a free one, so a
// single comparison shows both the numbers in use and the rows they point to. The tests work on
// ten short rows, 0 to 9, directly on the model with no control or form.
std::vector<int> Marks(const TSEditModel& m) {
    std::vector<int> rows;
    for (int i = 0; i < m.BookmarkSlotCount(); ++i) rows.push_back(m.BookmarkGetLine(i));
    return rows;
}

TSEditModel& TenRows(TSEditModel& m) {
    m.SetText(u"r0\nr1\nr2\nr3\nr4\nr5\nr6\nr7\nr8\nr9");
    return m;
}

TEST(SEditBookmarks, NumbersAreReusedAndTheListShrinksAtItsEnd) {
    TSEditModel m;
    TenRows(m);
    EXPECT_EQ(m.BookmarkAdd(3), 0);
    EXPECT_EQ(m.BookmarkAdd(5), 1);
    EXPECT_EQ(m.BookmarkAdd(7), 2);
    // Row 5 already has a bookmark, so its number comes back and no second slot is made.
    EXPECT_EQ(m.BookmarkAdd(5), 1);
    EXPECT_EQ(m.BookmarkAdd(-1), -1);
    EXPECT_TRUE(m.BookmarkRemove(1));
    // Slot 1 stays as a gap because slot 2 behind it is in use; the next add fills the gap before
    // the list grows.
    EXPECT_EQ(Marks(m), (std::vector<int>{3, -1, 7}));
    EXPECT_EQ(m.BookmarkAdd(8), 1);
    EXPECT_TRUE(m.BookmarkRemove(2));
    EXPECT_EQ(Marks(m), (std::vector<int>{3, 8}));
    EXPECT_FALSE(m.BookmarkRemove(2));
    EXPECT_FALSE(m.BookmarkRemove(-1));
    EXPECT_EQ(m.BookmarkIndexAtLine(8), 1);
    EXPECT_EQ(m.BookmarkIndexAtLine(4), -1);
    EXPECT_TRUE(m.BookmarkRemoveAtLine(8));
    EXPECT_FALSE(m.BookmarkRemoveAtLine(8));

    m.BookmarkRemoveAll();
    EXPECT_TRUE(m.BookmarkAssign(5, 9));
    // Assigning number 5 to an empty list creates the five slots below it as free ones.
    EXPECT_EQ(Marks(m), (std::vector<int>{-1, -1, -1, -1, -1, 9}));
    EXPECT_FALSE(m.BookmarkAssign(-1, 2));
    EXPECT_FALSE(m.BookmarkAssign(TSEditModel::kMaxBookmarks, 2));
    // A huge number has to be refused before the list is grown to hold it; the slot count of 6
    // below shows that none of the refused calls added slots.
    EXPECT_FALSE(m.BookmarkAssign(2000000000, 2));
    EXPECT_EQ(m.BookmarkSlotCount(), 6);
    EXPECT_EQ(m.BookmarkGetLine(77), -1);

    m.SetCaretXY({1, 0});
    // Slot 2 exists but is free, and 60 lies past the end; neither jump may move the caret.
    EXPECT_FALSE(m.BookmarkJumpTo(2));
    EXPECT_FALSE(m.BookmarkJumpTo(60));
    EXPECT_TRUE(m.BookmarkJumpTo(5));
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{1, 9}));
}

TEST(SEditBookmarks, SpecialRow) {
    TSEditModel m;
    TenRows(m);
    EXPECT_FALSE(m.BookmarkSpecialJumpTo());
    EXPECT_FALSE(m.BookmarkSpecialAssign(10, true));
    EXPECT_FALSE(m.BookmarkSpecialAssign(-1, true));
    EXPECT_TRUE(m.BookmarkSpecialAssign(4, true));
    EXPECT_EQ(m.SpecialLine(), 4);
    m.KeepTrailingSpaces = true;
    m.InsertTextAtRowCol(u"   ", 2, 4);
    m.SetCaretXY({0, 0});
    EXPECT_TRUE(m.BookmarkSpecialJumpTo());
    EXPECT_EQ(m.GetLine(4), u"r4");
    // Column 2 is the end of "r4" without the three inserted spaces; with them the row would end
    // at column 5.
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{2, 4}));
    // Switching off works although row 0 is named and the special row is 4.
    EXPECT_TRUE(m.BookmarkSpecialAssign(0, false));
    EXPECT_EQ(m.SpecialLine(), -1);
    m.BookmarkSpecialAssign(6, true);
    m.BookmarkAdd(1);
    m.SetText(u"new");
    EXPECT_EQ(m.SpecialLine(), -1);
    EXPECT_EQ(m.BookmarkSlotCount(), 0);
}

TEST(SEditBookmarks, EditsMoveBookmarksAndTheSpecialRow) {
    struct Case {
        const char* what;
        std::function<void(TSEditModel&)> edit;
        // Expected rows by slot. Two slots may share a row: deleting from row 3 to row 7 removes
        // four line breaks, so the marks of rows 5 and 7 fall on row 3 and row 9 becomes 5.
        std::vector<int> marks;
        int special;
    };
    // Before each edit: bookmarks on rows 3, 5, 7 and 9; the special row 5.
    const Case cases[] = {
        {"Enter at column 0 of row 5", [](TSEditModel& m) { m.SetCaretXY({0, 5}); m.EditNewLine(); }, {3, 6, 8, 10}, 6},
        {"Enter in the middle of row 5", [](TSEditModel& m) { m.SetCaretXY({1, 5}); m.EditNewLine(); }, {3, 5, 8, 10}, 5},
        {"range from row 3 to row 7", [](TSEditModel& m) { m.DeleteText(1, 3, 0, 7); }, {3, 3, 3, 5}, 3},
        {"Backspace at column 0 of row 5", [](TSEditModel& m) { m.SetCaretXY({0, 5}); m.EditBackSpace(); }, {3, 4, 6, 8}, 4},
        {"Delete at the end of row 4", [](TSEditModel& m) { m.SetCaretXY({2, 4}); m.EditDeleteChar(); }, {3, 4, 6, 8}, 4},
        {"two rows inserted in row 4", [](TSEditModel& m) { m.InsertTextAtRowCol(u"a\nb\nc", 1, 4); }, {3, 7, 9, 11}, 7},
        {"row 5 deleted", [](TSEditModel& m) { m.DeleteLine(5); }, {3, 5, 6, 8}, 5},
        {"undo of a row join", [](TSEditModel& m) { m.SetCaretXY({0, 5}); m.EditBackSpace(); m.EditUndo(); }, {3, 4, 7, 9}, 4},
    };
    for (const Case& c : cases) {
        TSEditModel m;
        TenRows(m);
        for (int row : {3, 5, 7, 9}) m.BookmarkAdd(row);
        m.BookmarkSpecialAssign(5, true);
        // Undo need not restore each mark: after the join and its undo, the mark moved from row 5
        // to row 4 stays there, while those behind it return to 7 and 9.
        c.edit(m);
        EXPECT_EQ(Marks(m), c.marks) << c.what;
        EXPECT_EQ(m.SpecialLine(), c.special) << c.what;
    }
    TSEditModel m;
    TenRows(m);
    m.BookmarkAdd(2);
    m.BookmarkUpdatePositions(4, -10, true);
    EXPECT_EQ(Marks(m), (std::vector<int>{2}));
    m.BookmarkUpdatePositions(2, -10, true);
    EXPECT_EQ(Marks(m), (std::vector<int>{2}));
    // 2 - 10 would be -8; the bookmark stops at row 1, where the change starts, so a mark never
    // gets a negative row here.
    m.BookmarkUpdatePositions(1, -10, false);
    EXPECT_EQ(Marks(m), (std::vector<int>{1}));
}

}  // namespace
