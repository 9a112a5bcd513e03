// How the control answers the user: caret moves, selection gestures, the
// key map, typed characters, the mouse and the drop of a dragged selection.
#include <climits>

#include "sedit/seditmodel.h"

using namespace sedit_input;

// ---- caret movement ----

void TSEditModel::MoveForwardChar() {
    // Without wrapping the caret runs on past the end of the row into virtual space; the test
    // keeps the column from overflowing. With wrapping it goes to the start of the next row, and
    // at the end of the last row it stays.
    if (!EndOfLineCaretWrap) {
        if (caretX_ < INT_MAX) ++caretX_;
        return;
    }
    if (caretX_ < GetLineLength(caretY_)) {
        ++caretX_;
    } else if (caretY_ < GetLineCount() - 1) {
        caretX_ = 0;
        ++caretY_;
    }
}

void TSEditModel::MoveBackwardChar() {
    // Going back over the start of a row always lands at the end of the row above, whatever
    // EndOfLineCaretWrap says.
    if (caretX_ == 0 && caretY_ > 0) {
        --caretY_;
        caretX_ = GetLineLength(caretY_);
    } else {
        caretX_ = std::max(caretX_ - 1, 0);
    }
}

// Passes the rest of the current identifier and then what separates it from the next: in "foo
// bar" the caret goes from 1 to 5. From the end of a row it goes to the first non-blank of the
// next row.
void TSEditModel::MoveForwardWord() {
    const std::u16string& row = lines_.Ref(caretY_);
    const int n = static_cast<int>(row.size());
    if (caretX_ < n) {
        int x = caretX_;
        while (x < n && IsIdentChar(row[static_cast<size_t>(x)])) ++x;
        while (x < n && !IsIdentChar(row[static_cast<size_t>(x)])) ++x;
        caretX_ = x;
        return;
    }
    if (caretY_ >= GetLineCount() - 1) return;
    ++caretY_;
    const std::u16string& next = lines_.Ref(caretY_);
    int x = 0;
    while (x < static_cast<int>(next.size()) && next[static_cast<size_t>(x)] <= 32) ++x;
    caretX_ = x;
}

// Walks back over separators and then to the start of the identifier before them: in "foo  bar"
// the caret goes from 5 to 0. At column 0 it goes to the end of the row above.
void TSEditModel::MoveBackwardWord() {
    if (caretX_ == 0) {
        if (caretY_ > 0) {
            --caretY_;
            caretX_ = GetLineLength(caretY_);
        }
        return;
    }
    const std::u16string& row = lines_.Ref(caretY_);
    const int n = static_cast<int>(row.size());
    // Columns past the end of the row count as separators, so a caret in virtual space can walk
    // back into the text.
    auto ident = [&](int x) { return x < n && IsIdentChar(row[static_cast<size_t>(x)]); };
    int x = caretX_ - 1;
    while (x > 0 && !ident(x)) --x;
    while (x > 0 && ident(x - 1)) --x;
    caretX_ = x;
}

void TSEditModel::MoveForwardLine() {
    if (caretY_ >= GetLineCount() - 1) return;
    ++caretY_;
    if (caretY_ >= lastRow_) ScrollForwardLine(false);
}

void TSEditModel::MoveBackwardLine() {
    if (caretY_ <= 0) return;
    --caretY_;
    if (caretY_ < topRow_) ScrollBackwardLine(false);
}

void TSEditModel::MoveForwardPage() {
    const int before = topRow_;
    ScrollForwardPage();
    // The caret moves by as many rows as the view did, which keeps its height in the view: when
    // the top goes from 10 to 30, a caret on 12 goes to 32. If the view could not scroll, the
    // caret goes to the last row instead.
    if (topRow_ != before) SetCaretY(caretY_ + (topRow_ - before));
    else caretY_ = GetLineCount() - 1;
}

void TSEditModel::MoveBackwardPage() {
    const int before = topRow_;
    ScrollBackwardPage();
    if (topRow_ != before) SetCaretY(caretY_ - (before - topRow_));
    else caretY_ = 0;
}

void TSEditModel::MoveToEndOfText() {
    caretY_ = GetLineCount() - 1;
    caretX_ = GetLineLength(caretY_);
}

// ---- selection gestures ----

void TSEditModel::SelectFromOldToNewCaret() {
    ClearSelection();
    const TSEditPoint caret = GetCaretXY(), old = GetCaretXYOld();
    const int order = ComparePoints(caret, old);
    if (order == 0) return;
    // Carets stand between characters while a selection end names its last character, hence the
    // minus one. Moving from 2 to 5 or from 5 to 2 selects columns 2 to 4 alike.
    if (order > 0) SetSelection(old.X, old.Y, caret.X - 1, caret.Y, true);
    else SetSelection(caret.X, caret.Y, old.X - 1, old.Y, false);
    selCaretX_ = caretX_;
    selCaretY_ = caretY_;
}

// Keeps the anchor in place and lets the other end follow the caret, whichever side of the anchor
// it is on. When no selection exists, the old caret becomes the anchor.
void TSEditModel::UpdateSelectionRange() {
    const TSEditPoint caret = GetCaretXY();
    TSEditPoint start, end;
    int firstRow, lastRow;
    if (SelectionExists()) {
        const TSEditPoint anchor = GetAnchor();
        // A caret back on its anchor spans nothing, so the selection is dropped.
        if (caret == anchor) {
            ClearSelection();
            return;
        }
        start = MinPoint(anchor, caret);
        end = MaxPoint(anchor, caret);
        // The anchor side does not change, so only the rows between the previous caret and the new
        // one need repainting.
        firstRow = std::min(selCaretY_, caret.Y);
        lastRow = std::max(selCaretY_, caret.Y);
    } else {
        const TSEditPoint old = GetCaretXYOld();
        anchorX_ = selCaretX_ = old.X;
        anchorY_ = selCaretY_ = old.Y;
        if (old == caret) {
            ClearSelection();
            return;
        }
        start = MinPoint(old, caret);
        end = MaxPoint(old, caret);
        firstRow = start.Y;
        lastRow = end.Y;
    }
    // Turns the later caret position into an inclusive end. At column 0 this gives -1: the line
    // break before that row is selected but none of its characters.
    end.X -= 1;
    InvalidateRows(std::max(firstRow, 0), lastRow);
    if (!(start == GetSelStart() && end == GetSelEnd())) displayUpToDate_ = false;
    selectionSettled_ = false;
    selCaretX_ = caret.X;
    selCaretY_ = caret.Y;
    selStartX_ = start.X;
    selStartY_ = start.Y;
    selEndX_ = end.X;
    selEndY_ = end.Y;
}

// Takes the identifier at the caret, or else the nearest one to the left, or else the first one to
// the right. In "(foo) " with the caret at 5 the search goes left to column 3 and selects 1 to 3.
// A row without identifiers leaves no selection.
void TSEditModel::SelectWordAtCaret() {
    const std::u16string& row = lines_.Ref(caretY_);
    const int n = static_cast<int>(row.size());
    caretX_ = std::min(caretX_, n);
    auto ident = [&](int x) { return x >= 0 && x < n && IsIdentChar(row[static_cast<size_t>(x)]); };
    int at = caretX_;
    if (!ident(at)) {
        int x = at - 1;
        while (x >= 0 && !ident(x)) --x;
        if (x < 0) {
            x = at;
            while (x < n && !ident(x)) ++x;
        }
        if (x >= n) {
            ClearSelection();
            return;
        }
        at = x;
    }
    int first = at, last = at;
    while (ident(first - 1)) --first;
    while (ident(last + 1)) ++last;
    SetSelection(first, caretY_, last, caretY_, true);
    ScrollToCaret();
    selectionSettled_ = false;
    PaintIfOutOfDate();
}

// ---- keyboard ----

void TSEditModel::HandleKeyDown(uint16_t& key, uint16_t shift) {
    const TSEditPoint remembered = GetCaretXY();
    // The key handler may destroy this control. The weak pointer shows that afterwards, and no
    // member may be touched once it has expired.
    const std::weak_ptr<int> alive = lifeToken_;
    FireKeyDown(key, shift);
    // The key is passed by reference, and a handler that sets it to 0 has consumed it.
    if (alive.expired() || key == 0) return;
    // The old caret is where UpdateSelectionRange puts the anchor of a new selection. It is set
    // again after the key has been handled, in case that work changed it.
    SetCaretXYOld(remembered);
    bool handled = false;
    if (!(shift & kAlt)) {
        const bool sh = shift & kShift, ctrl = shift & kCtrl;
        if (!sh && !ctrl) handled = KeyDownNoShiftState(key);
        else if (sh && !ctrl) handled = KeyDownShift(key);
        else if (!sh) handled = KeyDownCtrl(key);
        else handled = KeyDownCtrlShift(key);
    }
    if (handled) {
        SetCaretXYOld(remembered);
        UpdateCaretPosition();
        // A Shift key extends the selection to the moved caret and another handled key drops it,
        // unless the command has already settled the selection itself.
        if (!selectionSettled_) {
            if (shift & kShift) UpdateSelectionRange();
            else ClearSelection();
        }
        ScrollToCaret();
    }
    // The flag lasts for one key only; left set, it would keep the next movement from changing the
    // selection.
    selectionSettled_ = false;
    PaintIfOutOfDate();
}

// Keys that move the caret alike with or without Shift.
static bool MoveKey(TSEditModel& m, uint16_t key) {
    switch (key) {
        case kPrior: m.MoveBackwardPage(); return true;
        case kNext: m.MoveForwardPage(); return true;
        case kEnd: m.MoveToEndOfLine(); return true;
        case kHome: m.MoveToStartOfLine(); return true;
        case kLeft: m.MoveBackwardChar(); return true;
        case kUp: m.MoveBackwardLine(); return true;
        case kRight: m.MoveForwardChar(); return true;
        case kDown: m.MoveForwardLine(); return true;
        default: return false;
    }
}

static bool CtrlMoveKey(TSEditModel& m, uint16_t key) {
    switch (key) {
        case kPrior: m.MoveToTopOfViewable(); return true;
        case kNext: m.MoveToBottomOfViewable(); return true;
        case kEnd: m.MoveToEndOfText(); return true;
        case kHome: m.MoveToStartOfText(); return true;
        case kLeft: m.MoveBackwardWord(); return true;
        case kRight: m.MoveForwardWord(); return true;
        default: return false;
    }
}

bool TSEditModel::KeyDownNoShiftState(uint16_t key) {
    // In read-only mode the editing keys are passed over, while Escape and the movement keys still
    // work.
    if (!ReadOnly) {
        switch (key) {
            case kBack: EditBackSpace(); return true;
            case kTab: EditTab(true); return true;
            case kReturn: EditNewLine(); return true;
            case kInsert: ToggleInsertAndOverstrike(); return true;
            case kDelete: EditDeleteChar(); return true;
            default: break;
        }
    }
    if (key == kEscape) {
        Escape();
        return true;
    }
    return MoveKey(*this, key);
}

bool TSEditModel::KeyDownShift(uint16_t key) {
    if (!ReadOnly) {
        switch (key) {
            // The key is held with Shift, so without settling the selection HandleKeyDown would
            // extend one from the old caret to the place where the deletion left it.
            case kBack: EditBackSpace(); selectionSettled_ = true; return true;
            case kTab: EditTab(false); return true;
            case kInsert: ClipboardPaste(); return true;
            case kDelete: ClipboardCut(); selectionSettled_ = true; return true;
            default: break;
        }
    }
    return MoveKey(*this, key);
}

bool TSEditModel::KeyDownCtrl(uint16_t key) {
    if (!ReadOnly) {
        switch (key) {
            case 'V': ClipboardPaste(); return true;
            case 'X': ClipboardCut(); return true;
            case 'Y': EditRedo(); return true;
            case 'Z': EditUndo(); return true;
            default: break;
        }
    }
    // Selecting, copying and scrolling change no text, so they are outside the read-only test.
    switch (key) {
        case 'A': SelectAll(); return true;
        case 'C': case kInsert: ClipboardCopy(); return true;
        case kBack: case kReturn: case kDelete: return true;
        case kUp: ScrollBackwardLine(true); return true;
        case kDown: ScrollForwardLine(true); return true;
        default: return CtrlMoveKey(*this, key);
    }
}

bool TSEditModel::KeyDownCtrlShift(uint16_t key) {
    if (key == 'Z') {
        EditRedo();
        return true;
    }
    return CtrlMoveKey(*this, key);
}

void TSEditModel::HandleKeyPress(char16_t& ch) {
    const TSEditPoint remembered = GetCaretXY();
    // As in HandleKeyDown, the handler may destroy the control or consume the character by setting
    // it to 0.
    const std::weak_ptr<int> alive = lifeToken_;
    FireKeyPress(ch);
    if (alive.expired() || ch == 0) return;
    SetCaretXYOld(remembered);
    const unsigned low = ch & 0xFFu;
    if (!ReadOnly && low >= 32 && low != 127) {
        if (InsertMode) EditInsertCharacter(ch);
        else EditOverstrikeCharacter(ch);
        SetCaretXYOld(remembered);
        UpdateCaretPosition();
        ScrollToCaret();
    }
    PaintIfOutOfDate();
}

// ---- mouse ----

// A point far outside the control counts as one cell beyond its edge, so a
// drag there scrolls a step at a time and no sum overflows.
TSEditPoint TSEditModel::CaretFromMouse(int x, int y) const {
    const int w = ViewClientWidth(), h = ViewClientHeight();
    // With a width of 800 and cells of 8, x is kept between -8 and 808.
    x = std::clamp(x, -charWidth_, std::max(w, 0) + charWidth_);
    y = std::clamp(y, -charHeight_, std::max(h, 0) + charHeight_);
    TSEditPoint p = GetCaretXYFromPixels(x, y);
    // Above the text area the row is the one above the view.
    if (y < textTop_) p.Y = topRow_ - 1;
    // Left of the text in a scrolled view the column is the one just before the first visible one,
    // which lets ScrollToCaret move the view back during a drag.
    p.X = std::max(p.X, firstColumn_ > 0 && x < textLeft_ ? firstColumn_ - 1 : 0);
    // The row always ends up within the text. std::clamp needs an upper bound not below the lower
    // one, so there must be at least one row.
    p.Y = std::clamp(p.Y, 0, GetLineCount() - 1);
    return p;
}

void TSEditModel::HandleMouseDown(int button, uint16_t shift, int x, int y) {
    buttonDown_ = true;
    mouseDownX_ = x;
    mouseDownY_ = y;
    // During a double click the caret and the selection are left alone, so the word just selected
    // stays selected.
    if (!doubleClickPending_) {
        if (!HasFocus()) TakeFocus();
        if (button == Left || button == Right) {
            SetCaretXYOld(GetCaretXY());
            // Half a cell is added so that a click on the right half of a character puts the caret
            // after it: 5 pixels into a cell of 8 count as 13 - 8 more than half, and fall into
            // the next cell. The test keeps the sum from overflowing.
            const int half = charWidth_ / 2;
            SetCaretXY(CaretFromMouse(x > INT_MAX - half ? x : x + half, y));
            UpdateCaretPosition();
            if (shift & kShift) {
                if (SelectionExists()) UpdateSelectionRange();
                else SelectFromOldToNewCaret();
            } else if (SelectionExists() && IsPointInRange(GetCaretXY(), GetSelStart(), GetSelEnd())) {
                // A press inside the selection may start a drag, so the selection is kept;
                // HandleMouseUp clears it if no drag followed.
                dragPending_ = true;
            } else {
                dragPending_ = false;
                ClearSelection();
            }
        }
    }
    FireMouseDown(button, shift, x, y);
    PaintIfOutOfDate();
}

void TSEditModel::HandleMouseMove(uint16_t shift, int x, int y) {
    if (doubleClickPending_) return;
    if (!buttonDown_) {
        const int half = charWidth_ / 2;
        const TSEditPoint p = CaretFromMouse(x > INT_MAX - half ? x : x + half, y);
        const bool over = SelectionExists() && IsPointInRange(p, GetSelStart(), GetSelEnd());
        SetMouseCursor(over ? Arrow : IBeam);
    } else if (shift & kLeftButton) {
        // The old caret is cut to the length of its row, so a selection begun by dragging starts
        // at the text and not in virtual space.
        SetCaretXYOld(std::min(caretX_, GetLineLength(caretY_)), caretY_);
        SetCaretXY(CaretFromMouse(x, y));
        UpdateCaretPosition();
        // While the selected text is being dragged the caret only shows where it would drop, so
        // the selection must not follow it.
        if (!dragPending_) {
            if (SelectionExists()) UpdateSelectionRange();
            else SelectFromOldToNewCaret();
        } else if (!ReadOnly && !dragging_) {
            BeginDragCursor();
            dragging_ = true;
        }
        ScrollToCaret();
    } else if (shift & kMiddleButton) {
        SetMouseCursor(SizeAll);
        // The difference is taken in a wider type because two int coordinates far apart could
        // overflow, and the divisor is at least 1.
        const long long dx = (static_cast<long long>(x) - mouseDownX_) / std::max(charWidth_, 1);
        const long long dy = (static_cast<long long>(y) - mouseDownY_) / std::max(charHeight_, 1);
        // The reference point moves only when a whole cell has been covered, so small moves add
        // up: with cells of 8, two moves of 5 pixels scroll one column.
        if (dx != 0) {
            ScrollX(static_cast<int>(std::clamp<long long>(-dx, -kMaxScrollColumn, kMaxScrollColumn)));
            mouseDownX_ = x;
        }
        if (dy != 0) {
            ScrollY(static_cast<int>(std::clamp<long long>(-dy, -GetLineCount(), GetLineCount())));
            mouseDownY_ = y;
        }
        MarkDisplayOutOfDate();
        InvalidateAll();
    }
    FireMouseMove(shift, x, y);
    PaintIfOutOfDate();
}

void TSEditModel::HandleMouseUp(int button, uint16_t shift, int x, int y) {
    buttonDown_ = false;
    if (MouseCursor() != IBeam) SetMouseCursor(IBeam);
    // This release belongs to the double click; it only ends that state and raises no mouse-up
    // event.
    if (doubleClickPending_) {
        doubleClickPending_ = false;
        return;
    }
    if (button == Left && dragPending_) {
        // A press and release inside the selection without a move is a plain click, which drops
        // the selection.
        if (!dragging_) {
            ClearSelection();
        } else {
            DropSelection(shift);
            EndDragCursor();
        }
    }
    dragPending_ = dragging_ = false;
    SetMouseCursor(IBeam);
    FireMouseUp(button, shift, x, y);
    PaintIfOutOfDate();
}

void TSEditModel::HandleDblClick() {
    SelectWordAtCaret();
    // Stays set until the button is released, so mouse presses and moves before then do not
    // disturb the selected word.
    doubleClickPending_ = true;
    FireDblClick();
}

// Moves the selected text to the caret, or copies it when Ctrl is held; Alt abandons the drop and
// clears the selection. A drop inside the selection changes nothing.
void TSEditModel::DropSelection(uint16_t shift) {
    if (ReadOnly || !SelectionExists()) return;
    const TSEditPoint drop = GetCaretXY(), start = GetSelStart(), end = GetSelEnd();
    if (IsPointInRange(drop, start, end)) return;
    if (shift & kAlt) {
        ClearSelection();
        PaintIfOutOfDate();
        return;
    }
    if (drop.X > kMaxRowLength) return;
    plat::rtl::TStringList lines;
    // The text is copied while the selection still exists, since it is needed after the selection
    // has been cleared and its text deleted.
    CopySelectedText(&lines);
    const bool move = !(shift & kCtrl);
    std::unique_ptr<TSEditDiff> removal;
    TSEditPoint target = drop;
    if (move) {
        removal = std::make_unique<TSEditDiff>();
        removal->CaretBefore = drop;
        removal->Kind = dkDelete;
        removal->ClosesGroup = false;
        removal->RemovedStart = removal->InsertedStart = removal->InsertedEnd = start;
        removal->RemovedEnd = end;
        removal->RemovedLines.Assign(lines);
        // Deleting the text first shifts a drop point that lies after it. With rows 2 to 4
        // selected, a drop on row 7 becomes row 5. A drop before the selection needs no change.
        if (drop.Y > end.Y) {
            target.Y -= end.Y - start.Y;
        } else if (drop.Y == end.Y) {
            // On the last selected row the rest of the row joins the row where the selection
            // starts. With a selection from column 3 of row 2 to column 5 of row 4, a drop at
            // column 9 of row 4 goes to row 2, column 3 + (9 - 5 - 1) = 6.
            target.Y = start.Y;
            target.X = start.X + (drop.X - end.X - 1);
        }
    }
    ClearSelection();
    SetCaretXYOld(drop);
    // The padding uses the original drop point, so it has to come before the deletion renumbers
    // rows and columns.
    PadSpacesFromEOLToCol(drop.Y, drop.X);
    if (move) {
        DeleteText(start, end);
        // The removal goes straight into the history without a change event; FinishRecord fires
        // one event when the insertion is there too.
        history_.Add(removal.release());
    }
    SetCaretXY(target);
    InsertTextAtCaret(&lines);
    // The dropped text becomes the selection, and its end is read back below as the end of the
    // inserted range.
    SetSelection(target.X, target.Y, caretX_ - 1, caretY_, true);
    auto insertion = std::make_unique<TSEditDiff>();
    insertion->CaretBefore = drop;
    insertion->Kind = dkInsert;
    insertion->ClosesGroup = true;
    insertion->RemovedStart = insertion->RemovedEnd = start;
    insertion->InsertedStart = target;
    insertion->InsertedEnd = GetSelEnd();
    insertion->InsertedLines.Assign(lines);
    FinishRecord(std::move(insertion));
    MarkDisplayOutOfDate();
    InvalidateAll();
    PaintIfOutOfDate();
}
