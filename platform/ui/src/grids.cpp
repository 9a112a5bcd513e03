/*
 * Implements a scrollable cell grid with fixed rows and columns, check cells and one in-place
 * editor, and a string grid that stores a text and an object per cell. Mouse and keyboard input
 * ends in MoveTo, UserToggleCell or ShowEditor, which ask the event handlers first and then change
 * the state; PaintTo draws the cells from that state. The editor stores its text on each change,
 * so closing it with cancel has to write the starting text back. Scroll bars are recalculated
 * lazily through barsDirty_. An event handler may destroy the grid, so code that goes on after an
 * event checks its ViewLink first.
 */
#include "plat/ui/grids.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "plat/rtl/exceptions.h"
#include "plat/ui/forms.h"
#include "inplaceedit.h"
#include "ui_internal.h"

namespace plat::ui {

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner) {
    color_ = clWindow;
    AttachBitmapView(this)->setFocusPolicy(Qt::StrongFocus);
}

TCustomGrid::~TCustomGrid() {
    // Clearing the flag first makes HideEditor and FollowEditor return at once if taking down the
    // editor leads back into the grid. No text is stored at this point.
    editing_ = false;
    editor_.reset();
    DetachBitmapView(this);
}

TSize TCustomGrid::NaturalSize(int) const { return {320, 120}; }

// Marking a column is not enough to show boxes: a cell in it also needs an entry in marks_, which
// SetCellChecked creates.
void TCustomGrid::SetCheckColumn(int col, bool check) {
    if (check == CheckColumn(col)) return;
    if (check) checkCols_.insert(col);
    else checkCols_.erase(col);
    Invalidate();
}

// An entry in marks_ makes the cell a check cell whether it is checked or not. Fixed cells and
// cells beyond the current counts do not qualify, even if they have an entry.
bool TCustomGrid::IsCheckCell(int col, int row) const {
    return CheckColumn(col) && col >= fixedCols_ && col < colCount_ && row >= fixedRows_ && row < rowCount_ && marks_.count({col, row}) != 0;
}

bool TCustomGrid::CellChecked(int col, int row) const {
    const auto it = marks_.find({col, row});
    return it != marks_.end() && it->second;
}

// Creates the entry if there is none, which turns a cell of a check column into a check cell. A
// new entry is therefore repainted even when it is unchecked; an existing one only when its state
// changes.
void TCustomGrid::SetCellChecked(int col, int row, bool checked) {
    const auto [it, fresh] = marks_.emplace(std::pair{col, row}, checked);
    if (!fresh && it->second == checked) return;
    it->second = checked;
    Invalidate();
}

void TCustomGrid::ClearCheckCell(int col, int row) {
    if (marks_.erase({col, row}) != 0) Invalidate();
}

bool TCustomGrid::UserToggleCell(int col, int row) {
    if (!EnabledChain() || !IsCheckCell(col, row)) return false;
    ViewLink link = LinkOf(this);
    // The state is read before the event, so the cell ends up opposite to what it was, even if the
    // handler sets it meanwhile. The handler can refuse through allow.
    const bool was = CellChecked(col, row);
    bool allow = true;
    rtl::Fire(OnCheckCell, this, col, row, allow);
    if (!Alive(link) || !allow) return false;
    SetCellChecked(col, row, !was);
    rtl::Fire(OnClick, this);
    return true;
}

// A check cell's box: a sunken frame, and the tick when it is checked.
static void DrawCheckBox(TCanvas& canvas, const TRect& cell, bool checked) {
    // The box sits two pixels in from the cell's top left corner and is not clipped, so a cell
    // smaller than 15 pixels lets it run over the edge.
    constexpr int kSize = 13;
    const int left = cell.Left + 2, top = cell.Top + 2, right = left + kSize, bottom = top + kSize;
    canvas.Brush().Color = clWindow;
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(Rect(left, top, right, bottom));
    // LineTo leaves out the end pixel of a one-pixel line, so the strokes below end one step past
    // the last pixel wanted. The final highlight goes to top - 1 in order to paint top.
    const auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
        canvas.Pen().Color = color;
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    // Shadow and dark shadow above and left, light and highlight below and right.
    line(clBtnShadow, left, bottom - 1, left, top);
    line(clBtnShadow, left, top, right, top);
    line(cl3DDkShadow, left + 1, bottom - 2, left + 1, top + 1);
    line(cl3DDkShadow, left + 1, top + 1, right - 1, top + 1);
    line(cl3DLight, left + 1, bottom - 2, right - 2, bottom - 2);
    line(cl3DLight, right - 2, bottom - 2, right - 2, top);
    line(clBtnHighlight, left, bottom - 1, right - 1, bottom - 1);
    line(clBtnHighlight, right - 1, bottom - 1, right - 1, top - 1);
    if (!checked) return;
    // Three parallel strokes down to the right, then up.
    for (int stroke = 0; stroke < 3; ++stroke) {
        line(clBtnText, left + 3, top + 5 + stroke, left + 5, top + 7 + stroke);
        line(clBtnText, left + 5, top + 7 + stroke, left + 10, top + 2 + stroke);
    }
}

// Enter opens the editor; while it is open Escape and Tab are the editor's too.
unsigned TCustomGrid::WantedKeys() const {
    // Without goTabs, Tab is asked for only while the editor is open; KeyDownDefault then stores
    // the text and moves the focus on.
    return DLGC_WANTARROWS | DLGC_WANTCHARS | ((options_ & goTabs) ? DLGC_WANTTAB : 0) |
           ((options_ & goEditing) ? DLGC_WANTRETURN : 0) | (editing_ ? DLGC_WANTALLKEYS : 0);
}

void TCustomGrid::SetOptions(TGridOptions o) {
    options_ = o;
    Invalidate();
    // An open editor that the new options no longer permit is closed with its text stored, not
    // cancelled. Otherwise goAlwaysShowEditor may open one right away.
    if (editing_ && (!(o & goEditing) || (o & goRowSelect))) HideEditor(false);
    else ShowEditorIfAlways();
}

// At least one column remains, and at least one is not fixed. The fixed count is cut first because
// the other two clamps use it as their lower bound: three columns with five fixed give two fixed,
// and col_ becomes 2. Individual widths of removed columns are kept.
void TCustomGrid::SetColCount(int n) {
    colCount_ = std::max(n, 1);
    fixedCols_ = std::min(fixedCols_, colCount_ - 1);
    col_ = std::clamp(col_, fixedCols_, colCount_ - 1);
    leftCol_ = std::clamp(leftCol_, fixedCols_, colCount_ - 1);
    Invalidate();
    FollowEditor();
}

// Follows the same rules and order as SetColCount, for rows.
void TCustomGrid::SetRowCount(int n) {
    rowCount_ = std::max(n, 1);
    fixedRows_ = std::min(fixedRows_, rowCount_ - 1);
    row_ = std::clamp(row_, fixedRows_, rowCount_ - 1);
    topRow_ = std::clamp(topRow_, fixedRows_, rowCount_ - 1);
    Invalidate();
    FollowEditor();
}

// The current cell jumps to the first scrolling column without OnSelectCell being asked or OnClick
// fired.
void TCustomGrid::SetFixedCols(int n) {
    fixedCols_ = std::clamp(n, 0, colCount_ - 1);
    // With fewer fixed columns the current cell and the first scrolled column move left with them.
    col_ = fixedCols_;
    leftCol_ = fixedCols_;
    Invalidate();
    FollowEditor();
}

void TCustomGrid::SetFixedRows(int n) {
    fixedRows_ = std::clamp(n, 0, rowCount_ - 1);
    row_ = fixedRows_;
    topRow_ = fixedRows_;
    Invalidate();
    FollowEditor();
}

// A new default also discards the widths set for single columns.
void TCustomGrid::SetDefaultColWidth(int w) { defaultColWidth_ = w; colWidths_.clear(); Invalidate(); FollowEditor(); }
void TCustomGrid::SetDefaultRowHeight(int h) { defaultRowHeight_ = h; rowHeights_.clear(); Invalidate(); FollowEditor(); }

int TCustomGrid::ColWidths(int col) const {
    auto it = colWidths_.find(col);
    return it == colWidths_.end() ? defaultColWidth_ : it->second;
}
void TCustomGrid::SetColWidths(int col, int w) {
    if (col < 0 || col >= colCount_) return;
    colWidths_[col] = w;
    Invalidate();
    FollowEditor();
}
int TCustomGrid::RowHeights(int row) const {
    auto it = rowHeights_.find(row);
    return it == rowHeights_.end() ? defaultRowHeight_ : it->second;
}
void TCustomGrid::SetRowHeights(int row, int h) {
    if (row < 0 || row >= rowCount_) return;
    rowHeights_[row] = h;
    Invalidate();
    FollowEditor();
}

// Fitting the rows takes a walk over them: the bars catch up when the client
// size is next read, or on the next pass of the loop.
void TCustomGrid::Invalidate() {
    // Only the first call since the last update posts a task, so many changes in a row cost one
    // recalculation. The task tests the flag again, since ClientRect may have updated the bars by
    // then.
    if (!barsDirty_) {
        barsDirty_ = true;
        if (Application) Application->Post([this] { if (barsDirty_) UpdateScrollBars(); }, this);
    }
    TCustomControl::Invalidate();
}

TRect TCustomGrid::ClientRect() const {
    // The bars take room from the client area, so a pending update has to be done before the size
    // is read.
    if (barsDirty_) const_cast<TCustomGrid*>(this)->UpdateScrollBars();
    return TCustomControl::ClientRect();
}

void TCustomGrid::GeometryChanged() {
    UpdateScrollBars();
    TCustomControl::GeometryChanged();
    FollowEditor();
}

// Finds the first scrolling row at which the last row is still fully shown, by adding rows upwards
// from the bottom. With 100 pixels of room, 24-pixel rows and a one-pixel line, the sums are 24,
// 49, 74 and 99, so ten rows give row 6. The last row counts even if it is taller than the room.
int TCustomGrid::MaxTopRow() const {
    int room = ClientHeight();
    for (int r = 0; r < fixedRows_; ++r) room -= RowHeights(r) + GridLineWidth();
    int top = rowCount_ - 1, used = RowHeights(top);
    while (top > fixedRows_ && used + GridLineWidth() + RowHeights(top - 1) <= room) used += GridLineWidth() + RowHeights(--top);
    return std::max(top, fixedRows_);
}

// The same walk as MaxTopRow, from the last column to the left.
int TCustomGrid::MaxLeftCol() const {
    int room = ClientWidth();
    for (int c = 0; c < fixedCols_; ++c) room -= ColWidths(c) + GridLineWidth();
    int left = colCount_ - 1, used = ColWidths(left);
    while (left > fixedCols_ && used + GridLineWidth() + ColWidths(left - 1) <= room) used += GridLineWidth() + ColWidths(--left);
    return std::max(left, fixedCols_);
}

void TCustomGrid::UpdateScrollBars() {
    auto* widget = static_cast<BitmapWidget*>(WidgetOf(this));
    if (updatingBars_ || !widget || !widget->control) return;  // not while the grid goes
    // Both flags are set before any measuring: ClientRect would otherwise start another update,
    // and a bar that changes the geometry would lead back in here.
    updatingBars_ = true;
    barsDirty_ = false;
    // Each bar narrows the other's room: twice settles it.
    for (int pass = 0; pass < 2; ++pass) {
        // The page is the number of columns in the last full view. By the usual scroll bar rule
        // the furthest position is then MaxLeftCol.
        SetScrollInfo(SB_HORZ, fixedCols_, colCount_ - 1, colCount_ - MaxLeftCol(), leftCol_, false);
        SetScrollInfo(SB_VERT, fixedRows_, rowCount_ - 1, rowCount_ - MaxTopRow(), topRow_, false);
    }
    updatingBars_ = false;
}

// Scrolls the view without moving the current cell. The clamp bounds are in order because
// MaxLeftCol and MaxTopRow do not go below the fixed counts.
void TCustomGrid::ScrollGridTo(int leftCol, int topRow) {
    leftCol = std::clamp(leftCol, fixedCols_, MaxLeftCol());
    topRow = std::clamp(topRow, fixedRows_, MaxTopRow());
    if (leftCol == leftCol_ && topRow == topRow_) return;
    leftCol_ = leftCol;
    topRow_ = topRow;
    Invalidate();
    UpdateScrollBars();  // the bars follow at once
    FollowEditor();
}

void TCustomGrid::Scroll(int bar, int code, int pos) {
    const bool vert = bar == SB_VERT;
    const int at = vert ? topRow_ : leftCol_;
    const int page = std::max(1, vert ? rowCount_ - MaxTopRow() : colCount_ - MaxLeftCol());
    int to = at;
    switch (code) {
        case SB_LINEUP: to = at - 1; break;
        case SB_LINEDOWN: to = at + 1; break;
        case SB_PAGEUP: to = at - page; break;
        case SB_PAGEDOWN: to = at + page; break;
        case SB_THUMBTRACK:
            // Without goThumbTracking the grid stays put during the drag and moves on
            // SB_THUMBPOSITION.
            if (!(options_ & goThumbTracking)) return;
            to = pos;
            break;
        case SB_THUMBPOSITION: to = pos; break;
        // Zero here and the full count below may lie outside the allowed range; ScrollGridTo
        // brings them back into it.
        case SB_TOP: to = 0; break;
        case SB_BOTTOM: to = vert ? rowCount_ : colCount_; break;
        default: return;
    }
    if (vert) ScrollGridTo(leftCol_, to);
    else ScrollGridTo(to, topRow_);
}

// Accepts positions up to the last row, whereas ScrollGridTo stops at MaxTopRow, so empty space
// can show below the rows.
void TCustomGrid::SetTopRow(int row) {
    topRow_ = std::clamp(row, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
    Invalidate();
    FollowEditor();
}

// Left edge of a column as shown: fixed columns, then the scrolled ones from LeftCol.
int TCustomGrid::ColLeft(int col) const {
    int x = 0;
    for (int c = 0; c < fixedCols_ && c < col; ++c) x += ColWidths(c) + GridLineWidth();
    if (col < fixedCols_) return x;
    // A column scrolled out of view has no position, and -1 tells the caller so. With one fixed
    // column, LeftCol 3, widths of 64 and a one-pixel line, column 4 starts at 65 + 65 = 130.
    if (col < leftCol_) return -1;
    for (int c = leftCol_; c < col; ++c) x += ColWidths(c) + GridLineWidth();
    return x;
}

// Works as ColLeft does, with -1 for a row scrolled out of view.
int TCustomGrid::RowTop(int row) const {
    int y = 0;
    for (int r = 0; r < fixedRows_ && r < row; ++r) y += RowHeights(r) + GridLineWidth();
    if (row < fixedRows_) return y;
    if (row < topRow_) return -1;
    for (int r = topRow_; r < row; ++r) y += RowHeights(r) + GridLineWidth();
    return y;
}

// Gives an empty rectangle for a cell that does not exist or is scrolled away to the left or top.
// The grid line after the cell is not included, and the rectangle may reach past the client area.
TRect TCustomGrid::CellRect(int col, int row) const {
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return {};
    int x = ColLeft(col), y = RowTop(row);
    if (x < 0 || y < 0) return {};
    return Rect(x, y, x + ColWidths(col), y + RowHeights(row));
}

// A grid line belongs to the cell on its left or above it. If either direction finds nothing, both
// results are -1, so a caller does not see half a cell.
bool TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
    col = row = -1;
    for (int c = 0; c < colCount_; ++c)
        if (c < fixedCols_ || c >= leftCol_) {
            int left = ColLeft(c);
            if (x >= left && x < left + ColWidths(c) + GridLineWidth()) { col = c; break; }
        }
    for (int r = 0; r < rowCount_; ++r)
        if (r < fixedRows_ || r >= topRow_) {
            int top = RowTop(r);
            if (y >= top && y < top + RowHeights(r) + GridLineWidth()) { row = r; break; }
        }
    if (col < 0 || row < 0) { col = row = -1; return false; }
    return true;
}

// There is something to draw on only while PaintTo runs, so drawing code has to be called from
// there, for example from OnDrawCell.
TCanvas& TCustomGrid::Canvas() {
    if (!paintTarget_) throw rtl::Exception(u"Canvas does not allow drawing");
    return paintTarget_->Canvas();
}

void TCustomGrid::PaintTo(TBitmap& bitmap) {
    bitmap.SetSize(std::max(ClientWidth(), 0), std::max(ClientHeight(), 0));
    bitmap.Fill(color_);
    TCanvas& canvas = bitmap.Canvas();
    paintTarget_ = &bitmap;
    // Clears paintTarget_ on leaving, also when a handler throws; otherwise Canvas would go on
    // returning a bitmap that may no longer exist.
    struct Reset { TBitmap*& target; ~Reset() { target = nullptr; } } reset{paintTarget_};
    auto shownRow = [&](int r) { return r < fixedRows_ || r >= topRow_; };
    auto shownCol = [&](int c) { return c < fixedCols_ || c >= leftCol_; };
    for (int r = 0; r < rowCount_; ++r) {
        if (!shownRow(r)) continue;
        // Rows further down start lower still, so the walk can end here instead of covering the
        // whole grid. Columns do the same at the right edge.
        if (RowTop(r) >= bitmap.Height()) break;
        for (int c = 0; c < colCount_; ++c) {
            if (!shownCol(c)) continue;
            TRect rect = CellRect(c, r);
            if (rect.Left >= bitmap.Width()) break;
            bool fixed = r < fixedRows_ || c < fixedCols_;
            bool selected = !fixed && r == row_ && ((options_ & goRowSelect) || c == col_);
            bool focused = !fixed && r == row_ && c == col_;
            TGridDrawState state = (fixed ? gdFixed : 0) | (selected ? gdSelected : 0) | (focused ? gdFocused : 0);
            // Font, brush and pen are set anew for each cell, so what an OnDrawCell handler
            // changed does not carry over to the next one.
            canvas.Font().Assign(font_);
            canvas.Brush().Style = bsSolid;
            canvas.Pen().Style = psSolid;
            canvas.Pen().Width = 1;
            canvas.Brush().Color = fixed ? clBtnFace : selected ? clHighlight : color_;
            if (selected) canvas.Font().SetColor(clHighlightText);
            if (defaultDrawing_) {
                canvas.FillRect(rect);
                if (!fixed && IsCheckCell(c, r)) DrawCheckBox(canvas, rect, CellChecked(c, r));
                else DrawCellText(c, r, rect, state);
            }
            // Grid lines right of and below the cell.
            bool vertical = (options_ & (fixed ? goFixedVertLine : goVertLine)) != 0;
            bool horizontal = (options_ & (fixed ? goFixedHorzLine : goHorzLine)) != 0;
            canvas.Pen().Color = fixed ? clBlack : clSilver;
            // The line lies on the first pixel past the cell, and + 1 makes up for the end pixel
            // that LineTo leaves out.
            if (vertical) { canvas.MoveTo(rect.Right, rect.Top); canvas.LineTo(rect.Right, rect.Bottom + 1); }
            if (horizontal) { canvas.MoveTo(rect.Left, rect.Bottom); canvas.LineTo(rect.Right + 1, rect.Bottom); }
            if (OnDrawCell) {
                // DrawCheckBox may have changed the brush, so the cell's background color is put
                // back for the handler, which draws over the default drawing.
                canvas.Brush().Color = fixed ? clBtnFace : selected ? clHighlight : color_;
                rtl::Fire(OnDrawCell, this, c, r, rect, state);
            }
        }
    }
    // Where the keyboard is: the current cell (its row where whole rows are chosen), over what
    // a cell's own drawing put there.
    if (ShowsKeyboardFocus(this) && row_ >= fixedRows_ && col_ >= fixedCols_ && shownRow(row_) && shownCol(col_)) {
        TRect frame = CellRect(col_, row_);
        if (options_ & goRowSelect) {
            // The frame leaves out the fixed columns: it starts one pixel past the line that
            // follows the last of them.
            frame.Left = fixedCols_ > 0 ? CellRect(fixedCols_ - 1, row_).Right + 1 : 0;
            frame.Right = bitmap.Width();
        }
        if (frame.Right > frame.Left && frame.Bottom > frame.Top) DrawFocusFrame(bitmap, frame);
    }
}

// A menu opened from the keyboard appears at the middle of the current cell, or at the inherited
// place when that cell is scrolled out of view.
TPoint TCustomGrid::DefaultContextPoint() const {
    const TRect cell = CellRect(col_, row_);
    if (cell.Right <= cell.Left || cell.Bottom <= cell.Top) return TCustomControl::DefaultContextPoint();
    return TPoint{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2};
}

// Asks OnSelectCell before anything changes, then moves, scrolls, stores the old cell's editor
// text and fires OnClick, in that order. The result is true once the cell has moved, even if a
// later handler destroys the grid, so callers must check that it is still alive.
bool TCustomGrid::MoveTo(int col, int row) {
    if (col < fixedCols_ || row < fixedRows_ || col >= colCount_ || row >= rowCount_) return false;
    if (col == col_ && row == row_) return true;
    ViewLink link = LinkOf(this);
    bool canSelect = true;
    rtl::Fire(OnSelectCell, this, col, row, canSelect);
    if (!Alive(link) || !canSelect) return false;
    col_ = col;
    row_ = row;
    // Keep the current cell in view.
    if (row_ < topRow_) topRow_ = row_;
    while (topRow_ < row_ && RowTop(row_) + RowHeights(row_) > ClientHeight()) ++topRow_;
    // Scrolls one column at a time until the cell's right edge fits. The loop ends at the latest
    // when the cell is the first scrolling column, so one wider than the view does not run on.
    if (col_ < leftCol_) leftCol_ = col_;
    while (leftCol_ < col_ && ColLeft(col_) + ColWidths(col_) > ClientWidth()) ++leftCol_;
    Invalidate();
    // The editor of the cell left behind stores its text.
    HideEditor(false);
    if (!Alive(link)) return true;
    rtl::Fire(OnClick, this);
    if (Alive(link)) ShowEditorIfAlways();
    return true;
}

bool TCustomGrid::UserSelectCell(int col, int row) {
    if (!EnabledChain()) return false;
    ViewLink link = LinkOf(this);
    bool selected = false;
    if (col == col_ && row == row_) {
        // Clicking the current cell asks again.
        bool canSelect = true;
        rtl::Fire(OnSelectCell, this, col, row, canSelect);
        if (!Alive(link)) return false;
        if (canSelect) {
            Invalidate();
            rtl::Fire(OnClick, this);
        }
        selected = canSelect;
    } else {
        selected = MoveTo(col, row);
    }
    // The position is compared again because a handler may have moved the current cell elsewhere,
    // and then the clicked box must not turn.
    if (selected && Alive(link) && IsCheckCell(col, row) && col == col_ && row == row_) UserToggleCell(col, row);
    return selected;
}

// Takes the same route as a user: focus, open the editor, type over the selected text and press
// Enter. Each step can run handlers, hence the repeated checks that the grid and the editor are
// still there.
bool TCustomGrid::UserEditCell(const UString& text) {
    if (!EnabledChain() || !(options_ & goEditing) || (options_ & goRowSelect)) return false;
    ViewLink link = LinkOf(this);
    if (!Focused()) UserFocus();
    if (!Alive(link) || !ShowEditor() || !Alive(link) || !editing_) return false;
    editor_->SelectAll();
    TypeAndEnter(this, text, [this] { return editing_; });
    return Alive(link);
}

bool TCustomGrid::ShowEditor() {
    if (editing_) return true;
    if (!EnabledChain() || !(options_ & goEditing) || (options_ & goRowSelect)) return false;
    ViewLink link = LinkOf(this);
    const int c = col_, r = row_;
    // The stored text is kept apart from the one the handler may rewrite: cancelling puts back
    // start, while the editor opens with value.
    const UString start = CellEditText(c, r);
    UString mask, value = start;
    rtl::Fire(OnGetEditMask, this, c, r, mask);
    if (!Alive(link)) return false;
    rtl::Fire(OnGetEditText, this, c, r, value);
    // A handler may have moved the current cell or opened the editor itself. The text fetched
    // would then belong to the wrong cell, so the current state is returned instead.
    if (!Alive(link) || editing_ || c != col_ || r != row_) return editing_;
    if (!editor_) {
        editor_ = std::make_unique<InplaceEditor>(this);
        editor_->OnChange = [this] { EditorChanged(); };
    }
    // These are set before Open because a change event raised from there goes to EditorChanged,
    // which reads the edited cell from them.
    editCol_ = c;
    editRow_ = r;
    startText_ = start;
    editing_ = true;
    editor_->Open(CellRect(c, r), value, mask);
    return true;
}

void TCustomGrid::HideEditor(bool cancel) {
    if (!editing_) return;
    const int c = editCol_, r = editRow_;
    // Earlier changes are already in the cell, so cancelling means storing the starting text
    // again, not just skipping the store.
    const UString text = cancel ? startText_ : editor_->Text();
    // Cleared before Close, so that a focus change during closing, which can reach DoExit, does
    // not store the text a second time.
    editing_ = false;
    editor_->Close();
    {
        storing_ = true;
        struct Reset { bool& flag; ~Reset() { flag = false; } } reset{storing_};
        StoreEditText(c, r, text);
    }
    Invalidate();
    // Comes last, since the handler may destroy the grid and nothing here touches it afterwards.
    rtl::Fire(OnSetEditText, this, c, r, text);
}

void TCustomGrid::ShowEditorIfAlways() {
    if ((options_ & goAlwaysShowEditor) && (options_ & goEditing) && !editing_ && Focused()) ShowEditor();
}

// Each change of the editor's text is stored and reported.
void TCustomGrid::EditorChanged() {
    const int c = editCol_, r = editRow_;
    const UString text = editor_->Text();
    {
        // While this is set, CellChanged does not write the text back into the editor the user is
        // typing in. The guard object clears it even if storing throws.
        storing_ = true;
        struct Reset { bool& flag; ~Reset() { flag = false; } } reset{storing_};
        StoreEditText(c, r, text);
    }
    rtl::Fire(OnSetEditText, this, c, r, text);
}

// Text that the program sets in the cell being edited shows up in the open editor, so that closing
// it does not store outdated text over it.
void TCustomGrid::CellChanged(int col, int row) {
    if (editing_ && !storing_ && col == editCol_ && row == editRow_) editor_->SetText(CellEditText(col, row));
}

void TCustomGrid::FollowEditor() {
    if (!editing_) return;
    if (editCol_ >= colCount_ || editRow_ >= rowCount_) {
        // The cell is gone: nothing to store it in.
        editing_ = false;
        editor_->Close();
        return;
    }
    // For a cell scrolled out of view this passes an empty rectangle, and the edit stays open.
    editor_->Place(CellRect(editCol_, editRow_));
}

void TCustomGrid::DoEnter() {
    ViewLink link = LinkOf(this);
    TCustomControl::DoEnter();
    if (Alive(link)) ShowEditorIfAlways();
}

void TCustomGrid::DoExit() {
    ViewLink link = LinkOf(this);
    // The edited text is stored before the inherited exit handling runs, so code reacting to the
    // exit sees the final cell value.
    HideEditor(false);
    if (Alive(link)) TCustomControl::DoExit();
}

void TCustomGrid::KeyPressDefault(char16_t& key) {
    if (!editing_ && key == u' ' && row_ >= fixedRows_) {
        // Space turns the row's check cell: the current cell, else the row's first.
        int col = IsCheckCell(col_, row_) ? col_ : -1;
        for (auto it = checkCols_.begin(); col < 0 && it != checkCols_.end(); ++it)
            if (*it >= fixedCols_ && *it < colCount_ && IsCheckCell(*it, row_)) col = *it;
        // The space is used up even if OnCheckCell refuses the change, so it does not open the
        // editor instead.
        if (col >= 0) {
            key = 0;
            UserToggleCell(col, row_);
            return;
        }
    }
    if (!editing_) {
        // A typed character opens the editor and replaces the cell text.
        if (key < u' ' || !(options_ & goEditing) || (options_ & goRowSelect)) return;
        ViewLink link = LinkOf(this);
        if (!ShowEditor() || !Alive(link) || !editing_) return;
    }
    // The character that opened the editor goes on into it, so the first letter typed is not lost.
    if (editor_->KeyPress(key)) key = 0;
}

void TCustomGrid::MouseDownDefault(TMouseButton button, TShiftState, int x, int y) {
    if (button != mbLeft) return;
    int c, r;
    if (MouseToCell(x, y, c, r)) UserSelectCell(c, r);
}

// Handles the keys of an open editor first, then those that open it, then movement. A key set to 0
// counts as used; one left alone stays for others. Up, Down and, with goTabs, Tab drop out of the
// first switch into the movement code, where MoveTo closes the editor.
void TCustomGrid::KeyDownDefault(uint16_t& key, TShiftState shift) {
    ViewLink link = LinkOf(this);
    if (editing_) {
        switch (key) {
            case VK_RETURN:
            case VK_ESCAPE:
                // Enter stores the text and Escape restores the one from before the edit.
                HideEditor(key == VK_ESCAPE);
                key = 0;
                if (Alive(link)) ShowEditorIfAlways();
                return;
            case VK_TAB:
                if (options_ & goTabs) break;  // to the next cell, below
                key = 0;
                HideEditor(false);
                if (!Alive(link)) return;
                if (TCustomForm* form = ParentForm()) form->SelectNext(this, !(shift & ssShift));
                return;
            case VK_UP:
            case VK_DOWN:
                break;  // to another cell, below
            default:
                if (editor_->KeyDown(key, shift)) key = 0;
                return;
        }
    } else if ((key == VK_F2 || key == VK_RETURN) && !(shift & (ssCtrl | ssAlt)) && (options_ & goEditing) &&
               !(options_ & goRowSelect)) {
        // The key stays unused if the editor did not open, so Return can still serve another
        // purpose.
        if (ShowEditor()) key = 0;
        return;
    }
    int c = col_, r = row_;
    switch (key) {
        case VK_UP: --r; break;
        case VK_DOWN: ++r; break;
        case VK_LEFT: if (!(options_ & goRowSelect)) --c; break;
        case VK_RIGHT: if (!(options_ & goRowSelect)) ++c; break;
        case VK_HOME: r = fixedRows_; break;
        case VK_END: r = rowCount_ - 1; break;
        case VK_TAB:
            if (!(options_ & goTabs)) return;
            c += (shift & ssShift) ? -1 : 1;
            break;
        default: return;
    }
    // The key is used up even at the border: Up on the first scrolling row gives fixedRows_ - 1,
    // which fails the test below, and nothing moves. Tab does not wrap to the next row either.
    key = 0;
    if (c >= fixedCols_ && c < colCount_ && r >= fixedRows_ && r < rowCount_) MoveTo(c, r);
}

// ---- TStringGrid ----

// One column or row of a string grid.
class TStringGrid::LineStrings : public rtl::TStrings {
public:
    // Holds no text of its own. Reads and writes go straight to the grid's cells, so the list
    // follows the grid, including changes to its counts.
    LineStrings(TStringGrid* grid, bool column, int index) : grid_(grid), column_(column), index_(index) {}
    int Count() const override { return column_ ? grid_->RowCount() : grid_->ColCount(); }
    UString Get(int i) const override { return grid_->Cells(Col(i), Row(i)); }
    void Put(int i, const UString& text) override { grid_->SetCells(Col(i), Row(i), text); }
    void* GetObject(int i) const override { return grid_->Objects(Col(i), Row(i)); }
    void PutObject(int i, void* object) override { grid_->SetObjects(Col(i), Row(i), object); }
    // The length of a line is given by the grid, so adding fills the first empty cell, fixed ones
    // included, and returns its index. When none is empty the text is dropped and the result is
    // -1.
    int Add(const UString& text) override {
        for (int i = 0; i < Count(); ++i)
            if (Get(i).empty()) {
                Put(i, text);
                return i;
            }
        return -1;
    }
    void Insert(int, const UString&) override { throw rtl::EInvalidOperation(u"Grid lines cannot be inserted"); }
    void Delete(int) override { throw rtl::EInvalidOperation(u"Grid lines cannot be deleted"); }
    // Empties the texts and objects but not the list: Count stays as it was.
    void Clear() override {
        for (int i = 0; i < Count(); ++i) {
            Put(i, UString());
            PutObject(i, nullptr);
        }
    }

private:
    // The fixed index goes to one axis and i to the other: item 5 of column 2 is cell (2, 5), item
    // 5 of row 2 is cell (5, 2).
    int Col(int i) const { return column_ ? index_ : i; }
    int Row(int i) const { return column_ ? i : index_; }
    TStringGrid* grid_;
    bool column_;
    int index_;
};

TStringGrid::TStringGrid(TComponent* owner) : TDrawGrid(owner) {}
TStringGrid::~TStringGrid() = default;

// Made on first request and then kept, so the returned reference stays good as long as the grid
// lives and repeated calls give the same object.
rtl::TStrings& TStringGrid::Line(bool column, int index) {
    auto& slot = lines_[{column, index}];
    if (!slot) slot = std::make_unique<LineStrings>(this, column, index);
    return *slot;
}

rtl::TStrings& TStringGrid::Cols(int col) { return Line(true, col); }
rtl::TStrings& TStringGrid::Rows(int row) { return Line(false, row); }

// A cell that was not set reads as empty text, and reading does not create an entry.
UString TStringGrid::Cells(int col, int row) const {
    auto it = cells_.find({col, row});
    return it == cells_.end() ? UString() : it->second.text;
}

// Negative positions are ignored, but there is no upper limit: text beyond the current counts is
// kept and appears if the grid grows. CellChanged comes after the store so that an open editor
// picks up the new text.
void TStringGrid::SetCells(int col, int row, const UString& text) {
    if (col < 0 || row < 0) return;
    cells_[{col, row}].text = text;
    Invalidate();
    CellChanged(col, row);
}

void* TStringGrid::Objects(int col, int row) const {
    auto it = cells_.find({col, row});
    return it == cells_.end() ? nullptr : it->second.object;
}

void TStringGrid::SetObjects(int col, int row, void* object) {
    // No repaint follows, as the default drawing here uses only the text.
    if (col >= 0 && row >= 0) cells_[{col, row}].object = object;
}

void TStringGrid::DrawCellText(int col, int row, const TRect& rect, TGridDrawState) {
    UString text = Cells(col, row);
    // Empty text needs no drawing because PaintTo has already filled the cell. The text starts two
    // pixels in and is clipped to the cell.
    if (!text.empty()) Canvas().TextRect(rect, rect.Left + 2, rect.Top + 2, text);
}

}  // namespace plat::ui
