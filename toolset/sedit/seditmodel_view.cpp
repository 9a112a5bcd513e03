// The view: gutter and text layout, pixels and positions, scrolling, the
// record of what needs repainting, token sequences with the selection cut in,
// and the caret.
#include <cstdio>
#include <string>

#include "sedit/seditmodel.h"

namespace {

// Counts characters of the decimal text, so 0 gives 1, 99 gives 2 and 100 gives 3; a minus sign
// would count as well.
int DecimalWidth(int value) { return static_cast<int>(std::to_string(value).size()); }

}  // namespace

// Setting the value it already has returns early and costs no repaint. Otherwise the whole view is
// marked stale before the paint call, the same sequence SetMarginVisible follows.
void TSEditModel::SetGutterVisible(bool visible) {
    if (visible == gutterVisible_) return;
    gutterVisible_ = visible;
    InvalidateAll();
    displayUpToDate_ = false;
    PaintIfOutOfDate();
}

void TSEditModel::SetMarginVisible(bool visible) {
    if (visible == marginVisible_) return;
    marginVisible_ = visible;
    InvalidateAll();
    displayUpToDate_ = false;
    PaintIfOutOfDate();
}

// Both sizes are kept at 1 or more because GetRowColFromXYPixels divides by them. Only the sizes
// are stored here; the offsets built from them change when CalculateDrawingOffsets runs.
void TSEditModel::SetCharacterSize(int width, int height) {
    charWidth_ = std::max(width, 1);
    charHeight_ = std::max(height, 1);
}

// The gutter only ever widens: each width is the maximum of its old and new value, so deleting
// rows does not shift the text back. With three-digit line numbers and one-digit bookmarks it
// wants 1 + 3 + 1 = 5 columns, unless gutterMinColumns_ is larger.
void TSEditModel::CalculateGutterColumns() {
    lineNumberDigits_ = std::max(lineNumberDigits_, DecimalWidth(GetLineCount() + FirstRowNumber - 1));
    bookmarkDigits_ = std::max(bookmarkDigits_, DecimalWidth(BookmarkSlotCount() - 1));
    const int wanted = std::max(bookmarkDigits_ + lineNumberDigits_ + 1, gutterMinColumns_);
    if (wanted > gutterColumns_) {
        gutterColumns_ = wanted;
        CalculateDrawingOffsets();
        UpdateVisibleAreaAndScrollBars();
    }
}

// With 5 gutter columns of 8 pixels, the gutter text ends at 43, the separator stands at 47 and
// the text begins at 52. For a hidden gutter the separator is -1, so that every x from 0 up counts
// as text in GetRowColFromXYPixels.
void TSEditModel::CalculateDrawingOffsets() {
    gutterTextRight_ = gutterColumns_ * charWidth_ + 3;
    if (gutterVisible_) {
        gutterSeparatorX_ = gutterTextRight_ + 4;
        textLeft_ = gutterTextRight_ + 9;
    } else {
        gutterSeparatorX_ = -1;
        textLeft_ = 7;
    }
    textTop_ = 3;
}

// Takes the cell under the client area's bottom right pixel as the last one, so the last row and
// column may be only partly in view. A 452 pixel wide client with text from 52 and 8 pixel
// characters gives (451 - 52) / 8 = 49, hence 50 columns; scrolled to column 10, lastColumn_ is
// 59.
void TSEditModel::CalculateVisibleArea() {
    const TSEditPoint cell = GetRowColFromXYPixels(ViewClientWidth() - 1, ViewClientHeight() - 1);
    visibleColumns_ = cell.X + 1;
    visibleRows_ = cell.Y + 1;
    firstColumn_ = scrollColumn_;
    topRow_ = scrollRow_;
    lastColumn_ = scrollColumn_ + cell.X;
    lastRow_ = scrollRow_ + cell.Y;
}

// The scroll bars are refreshed even when the visible range stays the same, since the line count
// may have changed. A changed range only marks the view stale; painting is left to the caller.
void TSEditModel::UpdateVisibleAreaAndScrollBars() {
    const int oldFirst = firstColumn_, oldTop = topRow_, oldLastColumn = lastColumn_, oldLastRow = lastRow_;
    CalculateVisibleArea();
    UpdateScrollBars(true);
    if (oldFirst != firstColumn_ || oldTop != topRow_ || oldLastColumn != lastColumn_ || oldLastRow != lastRow_) {
        InvalidateAll();
        displayUpToDate_ = false;
    }
}

// ---- pixels and positions ----

TSEditPoint TSEditModel::GetXYPixelsFromRowCol(int column, int row) const {
    // Column and row count from the view's corner here, not from the start of the text. A negative
    // column maps to x 0, the gutter's left edge.
    return {column < 0 ? 0 : column * charWidth_ + textLeft_, row * charHeight_ + textTop_};
}

// Pixels up to and including the separator give column -1. Those between the separator and the
// text give column 0, because integer division drops the fraction towards zero: (48 - 52) / 8 is
// 0.
TSEditPoint TSEditModel::GetRowColFromXYPixels(int x, int y) const {
    return {x > gutterSeparatorX_ ? (x - textLeft_) / charWidth_ : -1, (y - textTop_) / charHeight_};
}

// Adds the scroll origin, so firstColumn_ and topRow_ must be current. A gutter pixel comes out as
// firstColumn_ - 1.
TSEditPoint TSEditModel::GetCaretXYFromPixels(int x, int y) const {
    const TSEditPoint p = GetRowColFromXYPixels(x, y);
    return {p.X + firstColumn_, p.Y + topRow_};
}

TSEditRect TSEditModel::GetRowColRectangle(const TSEditRect& pixels) const {
    const TSEditPoint a = GetCaretXYFromPixels(pixels.Left, pixels.Top);
    const TSEditPoint b = GetCaretXYFromPixels(pixels.Right, pixels.Bottom);
    return {a.X, a.Y, b.X, b.Y};
}

// Position rectangles include their right and bottom cells, so the far corner is taken from the
// start of the next cell on each axis.
TSEditRect TSEditModel::GetXYRectangle(const TSEditRect& positions) const {
    const TSEditPoint a = GetXYPixelsFromCaret(positions.Left, positions.Top);
    const TSEditPoint b = GetXYPixelsFromCaret(positions.Right + 1, positions.Bottom + 1);
    return {a.X, a.Y, b.X, b.Y};
}

bool TSEditModel::IsXYInsideTextArea(int x, int y) const {
    const TSEditPoint p = GetRowColFromXYPixels(x, y);
    return p.X >= 0 && p.X < visibleColumns_ && p.Y >= 0 && p.Y < visibleRows_;
}

// ---- scrolling ----

void TSEditModel::ScrollX(int dx) {
    scrollColumn_ = std::clamp(scrollColumn_ + dx, 0, kMaxScrollColumn);
    UpdateVisibleAreaAndScrollBars();
}

void TSEditModel::ScrollY(int dy) {
    scrollRow_ = std::clamp(scrollRow_ + dy, 0, GetLineCount() - 1);
    UpdateVisibleAreaAndScrollBars();
}

void TSEditModel::ScrollForwardLine(bool moveCaret) {
    if (scrollRow_ >= GetLineCount() - 1) return;
    ++scrollRow_;
    // The caret is pulled along only when its row has just scrolled off the top.
    if (moveCaret && caretY_ < scrollRow_) SetCaretY(caretY_ + 1);
    UpdateVisibleAreaAndScrollBars();
}

void TSEditModel::ScrollBackwardLine(bool moveCaret) {
    if (scrollRow_ <= 0) return;
    --scrollRow_;
    // This has to come before the caret test, which needs the new lastRow_. Scrolling from rows 5
    // to 24 back to 4 to 23 moves a caret on row 23 or 24 up by one.
    UpdateVisibleAreaAndScrollBars();
    if (moveCaret && caretY_ >= lastRow_) SetCaretY(caretY_ - 1);
}

void TSEditModel::ScrollForwardPage() {
    if (scrollRow_ >= GetLineCount() - (lastRow_ - topRow_) + 1) return;
    scrollRow_ += std::max(visibleRows_, 1);
    UpdateVisibleAreaAndScrollBars();
}

void TSEditModel::ScrollBackwardPage() {
    if (scrollRow_ <= 0) return;
    // Steps at least one row even when no row is visible, and stops at the first.
    scrollRow_ = std::max(scrollRow_ - std::max(visibleRows_, 1), 0);
    UpdateVisibleAreaAndScrollBars();
}

// A view without room for a cell (no window yet) scrolls nowhere.
void TSEditModel::ScrollToPoint(int column, int row) {
    // The comparisons below read the visible range, so it is brought up to date first.
    CalculateVisibleArea();
    bool changed = false;
    if (visibleRows_ > 0) {
        if (row < topRow_) {
            scrollRow_ = std::max(row, 0);
            changed = true;
        } else if (row >= lastRow_) {
            // The last row counts as out of view because it may be cut off. With rows 0 to 19
            // shown, asking for row 19 scrolls by 1 and asking for row 25 by 7, which leaves the
            // row just above the last one.
            scrollRow_ += row - lastRow_ + 1;
            changed = true;
        }
    }
    if (visibleColumns_ > 0) {
        if (column < firstColumn_) {
            scrollColumn_ = std::max(column, 0);
            changed = true;
        } else if (column > lastColumn_) {
            // Unlike rows, the last column itself still counts as visible. With columns 0 to 49
            // shown, column 50 scrolls by 2 and ends up next to last.
            scrollColumn_ = std::min(scrollColumn_ + column - lastColumn_ + 1, kMaxScrollColumn);
            changed = true;
        }
    }
    if (changed) {
        UpdateVisibleAreaAndScrollBars();
        DisplayCaret();
    }
}

void TSEditModel::SetTopLine(int row) {
    const int top = std::max(row, 0);
    lastRow_ += top - topRow_;
    topRow_ = top;
}

// A row in the middle third of the view leaves it alone. With 30 rows from 100, row 105 is too
// high and sets the top to 85, placing it 20 rows down; row 125 is too low and sets the top to
// 115, placing it 10 rows down.
void TSEditModel::FocusOnLine(int row) {
    const int n = GetNumLinesVisible();
    if (row < topRow_ + n / 3) SetTopLine(row - 2 * n / 3);
    else if (row > topRow_ + 2 * n / 3) SetTopLine(row - n / 3);
}

void TSEditModel::UpdateScrollBars(bool redraw) {
    UpdateScrollBarHorizontal(redraw);
    UpdateScrollBarVertical(redraw);
}

void TSEditModel::UpdateScrollBarHorizontal(bool redraw) {
    scrollInfo_[0] = {0, kMaxScrollColumn + 1, lastColumn_ - firstColumn_, scrollColumn_};
    ApplyScrollInfo(0, scrollInfo_[0], redraw);
}

void TSEditModel::UpdateScrollBarVertical(bool redraw) {
    const int page = lastRow_ - topRow_;
    // When a text shorter than a page is scrolled down, the range is stretched to leave room for
    // the position. Ten lines, a page of 19 and scrollRow_ 4 give e = 23 and a range up to 33;
    // without it the range would end at 18, a single page.
    const int e = scrollRow_ > 0 && GetLineCount() < page ? page + scrollRow_ : 0;
    scrollInfo_[1] = {0, std::max(GetLineCount() + e, page - 1), page, scrollRow_};
    ApplyScrollInfo(1, scrollInfo_[1], redraw);
}

void TSEditModel::HandleHorizontalScroll(int code, int trackPos) {
    switch (code) {
        case 0: scrollColumn_ = std::max(scrollColumn_ - 1, 0); break;                             // line left
        case 1: scrollColumn_ = std::min(scrollColumn_ + 1, kMaxScrollColumn); break;              // line right
        // Paging moves one column less than is visible, so one column of the old view stays in
        // sight.
        case 2: scrollColumn_ = std::max(scrollColumn_ - (visibleColumns_ - 1), 0); break;        // page left
        case 3: scrollColumn_ = std::clamp(scrollColumn_ + (visibleColumns_ - 1), 0, kMaxScrollColumn); break;
        case 4:
        case 5: scrollColumn_ = std::clamp(trackPos, 0, kMaxScrollColumn); break;                 // thumb
        case 6: scrollColumn_ = 0; break;
        case 7: scrollColumn_ = kMaxScrollColumn; break;
        default: return;  // end of scrolling
    }
    UpdateVisibleAreaAndScrollBars();
    PaintIfOutOfDate();
}

void TSEditModel::HandleVerticalScroll(int code, int trackPos) {
    switch (code) {
        case 0: ScrollBackwardLine(false); break;
        case 1: ScrollForwardLine(false); break;
        case 2: ScrollBackwardPage(); break;
        case 3: ScrollForwardPage(); break;
        case 4:
        case 5: scrollRow_ = std::clamp(trackPos, 0, GetLineCount()); break;
        case 6: scrollRow_ = 0; break;
        case 7: scrollRow_ = GetLineCount(); break;
        default: return;
    }
    // Needed for the cases that set scrollRow_ directly; the helpers have already done this.
    UpdateVisibleAreaAndScrollBars();
    PaintIfOutOfDate();
}

void TSEditModel::HandleWheel(int delta, int linesPerNotch) {
    if (delta == 0) return;
    // Compared unsigned: the page-scroll setting (-1) gives one page.
    const unsigned rows = std::min(static_cast<unsigned>(linesPerNotch), static_cast<unsigned>(std::max(visibleRows_, 0)));
    // A notch is 120 units, and a smaller turn still counts as one. A delta of 240 at 3 lines per
    // notch scrolls up 6 rows in two steps, followed by a single paint.
    const int notches = std::max(std::abs(delta) / 120, 1);
    for (int i = 0; i < notches; ++i) ScrollY(delta < 0 ? static_cast<int>(rows) : -static_cast<int>(rows));
    PaintIfOutOfDate();
}

// ---- repaint bookkeeping ----

void TSEditModel::InvalidateRowCol(int left, int top, int right, int bottom) {
    // A default rectangle stands for nothing pending. Later requests grow one bounding box, so
    // rows 2 and 9 together also repaint the rows between them.
    if (pending_ == TSEditRect{}) {
        pending_ = {left, top, right, bottom};
        return;
    }
    pending_.Left = std::min(pending_.Left, left);
    pending_.Top = std::min(pending_.Top, top);
    pending_.Right = std::max(pending_.Right, right);
    pending_.Bottom = std::max(pending_.Bottom, bottom);
}

void TSEditModel::PaintGutter(int row) {
    if (row < topRow_ || row > lastRow_) return;
    // Column -1 brings in the gutter, and the range runs on to lastColumn_, so the whole row is
    // repainted.
    InvalidateRowCol(-1, row, lastColumn_, row);
    displayUpToDate_ = false;
    PaintIfOutOfDate();
}

// ---- token sequences ----

int TSEditModel::ParseLine(int row) { return syntaxManager_->ParseLine(row); }

int TSEditModel::ParseLines(int first, int last) { return syntaxManager_->ParseLines(first, last); }

TSEditSyntaxSequence* TSEditModel::GetSyntaxSequence(int row) const { return syntaxManager_->GetSequence(row); }

// On false, for a row without a sequence or an index out of range, the output arguments keep their
// old values.
bool TSEditModel::GetSyntaxSpan(int row, int index, int32_t& type, int32_t& first, int32_t& last) const {
    const TSEditSyntaxSequence* s = GetSyntaxSequence(row);
    return s && s->GetSpan(index, type, first, last);
}

// Builds the row's spans with the selected columns replaced by one ttSelection span. Spans 0-4 and
// 5-9 with columns 3 to 6 selected become 0-2, selection 3-6 and 7-9.
void TSEditModel::GetSyntaxSequenceWithSelection(TSEditSyntaxSequence& result, int row, int firstColumn,
                                                 int lastColumn) {
    result.Clear();
    const int length = GetLineLength(row);
    int s = -1, e = -1;
    bool selected = false;
    if (SelectionExists() && row >= selStartY_ && row <= selEndY_) {
        s = row > selStartY_ ? firstColumn : std::max(firstColumn, selStartX_);
        e = row < selEndY_ ? lastColumn : std::min(selEndX_, lastColumn);
        // A selection starting at or past the row's end is not drawn, nor is one whose end lies
        // before its start, as on a last row with selEndX_ -1.
        selected = s < length && e >= s;
    }
    const TSEditSyntaxSequence* own = GetSyntaxSequence(row);
    // Declared at this level because `own` may point to it until the method ends.
    TSEditSyntaxSequence plain;
    if (!own) {
        ShowDebugMessage("TSEdit::GetSyntaxSequenceWithSelection(): NULL sequence at line " + std::to_string(row));
        // Painted as plain text.
        if (length > 0) plain.AddSpan(ttText, 0, length - 1);
        own = &plain;
    }
    result.SetStartState(own->GetStartState());
    result.SetEndState(own->GetEndState());
    if (!selected) {
        for (const TSEditSyntaxSpan& span : own->Spans()) result.AddSpan(span);
        return;
    }
    // A span reaching past both ends of the selection is added twice, its left part here and its
    // right part in the loop below.
    for (const TSEditSyntaxSpan& span : own->Spans())
        if (span.First < s) result.AddSpan(span.Type, span.First, std::min(span.Last, s - 1));
    result.AddSpan(ttSelection, s, e);
    for (const TSEditSyntaxSpan& span : own->Spans())
        if (span.Last > e) result.AddSpan(span.Type, std::max(span.First, e + 1), span.Last);
}

// Selection takes precedence over the row highlight.
TSEditColor TSEditModel::GetColorBack(int32_t tokenType, bool highlighted) const {
    if (tokenType == ttSelection) return ColorSelectedBack;
    return highlighted ? ColorHighlight : ColorBack;
}

TSEditColor TSEditModel::GetColorText(int32_t tokenType) const {
    switch (tokenType) {
        case ttBlockComment:
        case ttLineComment: return ColorComment;
        case ttDirective: return ColorDirective;
        case ttIdentifier: return ColorIdentifier;
        case ttKeyword: return ColorKeyword;
        case ttNumber: return ColorNumber;
        case ttString: return ColorString;
        case ttError: return ColorError;
        case ttSelection: return ColorSelectedText;
        default: return ColorText;
    }
}

// ---- caret ----

void TSEditModel::DisplayCaret() {
    // Only the left edge is tested; a caret left of the view keeps its hidden state.
    if (caretX_ >= firstColumn_) caretHidden_ = false;
}

void TSEditModel::ConcealCaret() { caretHidden_ = true; }

void TSEditModel::UpdateCaretPosition() {
    if (caretX_ < firstColumn_) {
        if (!caretHidden_) ConcealCaret();
        return;
    }
    DisplayCaret();
    // Trims the row the caret has left. Its index is checked against the line count because that
    // row may have been deleted meanwhile.
    if (!KeepTrailingSpaces && oldCaretY_ >= 0 && oldCaretY_ < GetLineCount() && oldCaretY_ != caretY_)
        TrimRow(oldCaretY_);
}

void TSEditModel::ShowDebugMessage(const std::string& text) {
    ++debugMessages_;
    std::fprintf(stderr, "TSEdit internal error: %s\n", text.c_str());
}

// The visible area comes first, since the scroll bars take their page sizes from it.
void TSEditModel::WindowCreated() {
    CalculateVisibleArea();
    UpdateScrollBars(true);
    ScrollToCaret();
}
