// Numbered bookmarks and the special row, kept on their rows as text above
// them is inserted or removed.
#include "sedit/seditmodel.h"

// A row holds at most one bookmark through this method: a row already marked gives back its
// existing number. Otherwise the lowest freed slot, marked -1, is reused before a new one is
// appended, so with slots 5, -1, 9 the new bookmark gets number 1. It returns -1 for a negative
// row or when all slots are taken.
int TSEditModel::BookmarkAdd(int row) {
    if (row < 0) return -1;
    const int existing = BookmarkIndexAtLine(row);
    if (existing >= 0) return existing;
    int number = -1;
    for (size_t i = 0; i < bookmarks_.size(); ++i)
        if (bookmarks_[i] == -1) {
            number = static_cast<int>(i);
            break;
        }
    if (number < 0) {
        if (BookmarkSlotCount() >= kMaxBookmarks) return -1;
        number = BookmarkSlotCount();
        bookmarks_.push_back(-1);
    }
    bookmarks_[static_cast<size_t>(number)] = row;
    CalculateGutterColumns();
    PaintGutter(row);
    return number;
}

bool TSEditModel::BookmarkAssign(int number, int row) {
    if (number < 0 || number >= kMaxBookmarks || row < 0) return false;
    if (number < BookmarkSlotCount()) {
        const int old = bookmarks_[static_cast<size_t>(number)];
        if (old >= 0) PaintGutter(old);
        bookmarks_[static_cast<size_t>(number)] = row;
    } else {
        // Slots skipped on the way to the number are filled with -1, so they read as unset. With
        // one slot and number 4, slots 1 to 3 become -1 and the row lands in slot 4.
        bookmarks_.resize(static_cast<size_t>(number), -1);
        bookmarks_.push_back(row);
    }
    CalculateGutterColumns();
    if (row >= topRow_ && row <= lastRow_) {
        InvalidateRowCol(-1, row, lastColumn_, row);
        displayUpToDate_ = false;
        PaintIfOutOfDate();
    }
    return true;
}

int TSEditModel::BookmarkGetLine(int number) const {
    if (number < 0 || number >= BookmarkSlotCount()) return -1;
    return bookmarks_[static_cast<size_t>(number)];
}

int TSEditModel::BookmarkIndexAtLine(int row) const {
    if (row < 0) return -1;
    for (size_t i = 0; i < bookmarks_.size(); ++i)
        if (bookmarks_[i] == row) return static_cast<int>(i);
    return -1;
}

bool TSEditModel::BookmarkJumpTo(int number) {
    const int row = BookmarkGetLine(number);
    if (row < 0) return false;
    SetCaretY(row);
    ScrollToCaret();
    PaintIfOutOfDate();
    return true;
}

bool TSEditModel::BookmarkRemove(int number) {
    if (number < 0 || number >= BookmarkSlotCount()) return false;
    const int row = bookmarks_[static_cast<size_t>(number)];
    // Only the last slot may be dropped; an earlier one is set to -1, because erasing it would
    // renumber the bookmarks after it.
    if (number == BookmarkSlotCount() - 1) bookmarks_.pop_back();
    else bookmarks_[static_cast<size_t>(number)] = -1;
    if (row >= 0) PaintGutter(row);
    return true;
}

void TSEditModel::BookmarkRemoveAll() {
    // Going from the highest number down, each removal pops the last slot and the lower numbers
    // stay valid.
    for (int number = BookmarkSlotCount() - 1; number >= 0; --number) BookmarkRemove(number);
    bookmarks_.clear();
}

bool TSEditModel::BookmarkSpecialAssign(int row, bool on) {
    if (on) {
        if (row < 0 || row >= GetLineCount()) return false;
        if (row == specialLine_) return true;
        if (specialLine_ >= 0) PaintGutter(specialLine_);
        specialLine_ = row;
        PaintGutter(row);
        return true;
    }
    const int former = specialLine_;
    specialLine_ = -1;
    if (former >= 0) PaintGutter(former);
    return true;
}

bool TSEditModel::BookmarkSpecialJumpTo() {
    if (specialLine_ < 0) return false;
    SetCaretY(specialLine_);
    MoveToEndOfLine();
    ScrollToCaret();
    PaintIfOutOfDate();
    return true;
}

void TSEditModel::BookmarkUpdatePositions(int row, int delta, bool includeRow) {
    auto move = [&](int32_t& line) {
        if (line < 0) return;
        // A row inside a removed stretch falls back to the edited row and never above it: with row
        // 4 and delta -3, a bookmark on 5 goes to 4, not 2, while one on 9 goes to 6.
        if (line > row || (includeRow && line == row)) line = std::max(line + delta, row);
    };
    for (int32_t& line : bookmarks_) move(line);
    move(specialLine_);
}
