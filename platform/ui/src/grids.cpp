#include "plat/ui/grids.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "plat/rtl/exceptions.h"
#include "ui_internal.h"

namespace plat::ui {

namespace {


}  // namespace

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner) {
    color_ = clWindow;
    AttachBitmapView(this)->setFocusPolicy(Qt::StrongFocus);
}

TCustomGrid::~TCustomGrid() {
    DetachBitmapView(this);
}

TSize TCustomGrid::NaturalSize(int) const { return {320, 120}; }

unsigned TCustomGrid::WantedKeys() const {
    return DLGC_WANTARROWS | DLGC_WANTCHARS | ((options_ & goTabs) ? DLGC_WANTTAB : 0);
}

void TCustomGrid::SetColCount(int n) {
    colCount_ = std::max(n, 1);
    fixedCols_ = std::min(fixedCols_, colCount_ - 1);
    col_ = std::clamp(col_, fixedCols_, colCount_ - 1);
    leftCol_ = std::clamp(leftCol_, fixedCols_, colCount_ - 1);
    Invalidate();
}

void TCustomGrid::SetRowCount(int n) {
    rowCount_ = std::max(n, 1);
    fixedRows_ = std::min(fixedRows_, rowCount_ - 1);
    row_ = std::clamp(row_, fixedRows_, rowCount_ - 1);
    topRow_ = std::clamp(topRow_, fixedRows_, rowCount_ - 1);
    Invalidate();
}

void TCustomGrid::SetFixedCols(int n) {
    fixedCols_ = std::clamp(n, 0, colCount_ - 1);
    // With fewer fixed columns the current cell and the first scrolled column move left with them.
    col_ = fixedCols_;
    leftCol_ = fixedCols_;
    Invalidate();
}

void TCustomGrid::SetFixedRows(int n) {
    fixedRows_ = std::clamp(n, 0, rowCount_ - 1);
    row_ = fixedRows_;
    topRow_ = fixedRows_;
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int w) { defaultColWidth_ = w; colWidths_.clear(); Invalidate(); }
void TCustomGrid::SetDefaultRowHeight(int h) { defaultRowHeight_ = h; rowHeights_.clear(); Invalidate(); }

int TCustomGrid::ColWidths(int col) const {
    auto it = colWidths_.find(col);
    return it == colWidths_.end() ? defaultColWidth_ : it->second;
}
void TCustomGrid::SetColWidths(int col, int w) { if (col >= 0 && col < colCount_) { colWidths_[col] = w; Invalidate(); } }
int TCustomGrid::RowHeights(int row) const {
    auto it = rowHeights_.find(row);
    return it == rowHeights_.end() ? defaultRowHeight_ : it->second;
}
void TCustomGrid::SetRowHeights(int row, int h) { if (row >= 0 && row < rowCount_) { rowHeights_[row] = h; Invalidate(); } }

void TCustomGrid::SetTopRow(int row) {
    topRow_ = std::clamp(row, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
    Invalidate();
}

// Left edge of a column as shown: fixed columns, then the scrolled ones from LeftCol.
int TCustomGrid::ColLeft(int col) const {
    int x = 0;
    for (int c = 0; c < fixedCols_ && c < col; ++c) x += ColWidths(c) + GridLineWidth();
    if (col < fixedCols_) return x;
    if (col < leftCol_) return -1;
    for (int c = leftCol_; c < col; ++c) x += ColWidths(c) + GridLineWidth();
    return x;
}

int TCustomGrid::RowTop(int row) const {
    int y = 0;
    for (int r = 0; r < fixedRows_ && r < row; ++r) y += RowHeights(r) + GridLineWidth();
    if (row < fixedRows_) return y;
    if (row < topRow_) return -1;
    for (int r = topRow_; r < row; ++r) y += RowHeights(r) + GridLineWidth();
    return y;
}

TRect TCustomGrid::CellRect(int col, int row) const {
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return {};
    int x = ColLeft(col), y = RowTop(row);
    if (x < 0 || y < 0) return {};
    return Rect(x, y, x + ColWidths(col), y + RowHeights(row));
}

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

TCanvas& TCustomGrid::Canvas() {
    if (!paintTarget_) throw rtl::Exception(u"Canvas does not allow drawing");
    return paintTarget_->Canvas();
}

void TCustomGrid::PaintTo(TBitmap& bitmap) {
    bitmap.SetSize(std::max(ClientWidth(), 0), std::max(ClientHeight(), 0));
    bitmap.Fill(color_);
    TCanvas& canvas = bitmap.Canvas();
    paintTarget_ = &bitmap;
    struct Reset { TBitmap*& target; ~Reset() { target = nullptr; } } reset{paintTarget_};
    auto shownRow = [&](int r) { return r < fixedRows_ || r >= topRow_; };
    auto shownCol = [&](int c) { return c < fixedCols_ || c >= leftCol_; };
    for (int r = 0; r < rowCount_; ++r) {
        if (!shownRow(r)) continue;
        if (RowTop(r) >= bitmap.Height()) break;
        for (int c = 0; c < colCount_; ++c) {
            if (!shownCol(c)) continue;
            TRect rect = CellRect(c, r);
            if (rect.Left >= bitmap.Width()) break;
            bool fixed = r < fixedRows_ || c < fixedCols_;
            bool selected = !fixed && r == row_ && ((options_ & goRowSelect) || c == col_);
            bool focused = !fixed && r == row_ && c == col_;
            TGridDrawState state = (fixed ? gdFixed : 0) | (selected ? gdSelected : 0) | (focused ? gdFocused : 0);
            canvas.Font().Assign(font_);
            canvas.Brush().Style = bsSolid;
            canvas.Pen().Style = psSolid;
            canvas.Pen().Width = 1;
            canvas.Brush().Color = fixed ? clBtnFace : selected ? clHighlight : color_;
            if (selected) canvas.Font().SetColor(clHighlightText);
            if (defaultDrawing_) {
                canvas.FillRect(rect);
                DrawCellText(c, r, rect, state);
            }
            // Grid lines right of and below the cell.
            bool vertical = (options_ & (fixed ? goFixedVertLine : goVertLine)) != 0;
            bool horizontal = (options_ & (fixed ? goFixedHorzLine : goHorzLine)) != 0;
            canvas.Pen().Color = fixed ? clBlack : clSilver;
            if (vertical) { canvas.MoveTo(rect.Right, rect.Top); canvas.LineTo(rect.Right, rect.Bottom + 1); }
            if (horizontal) { canvas.MoveTo(rect.Left, rect.Bottom); canvas.LineTo(rect.Right + 1, rect.Bottom); }
            if (OnDrawCell) {
                canvas.Brush().Color = fixed ? clBtnFace : selected ? clHighlight : color_;
                rtl::Fire(OnDrawCell, this, c, r, rect, state);
            }
        }
    }
}

bool TCustomGrid::MoveTo(int col, int row) {
    if (col < fixedCols_ || row < fixedRows_ || col >= colCount_ || row >= rowCount_) return false;
    if (col == col_ && row == row_) return true;
    bool canSelect = true;
    rtl::Fire(OnSelectCell, this, col, row, canSelect);
    if (!canSelect) return false;
    col_ = col;
    row_ = row;
    // Keep the current row in view.
    if (row_ < topRow_) topRow_ = row_;
    while (topRow_ < row_ && RowTop(row_) + RowHeights(row_) > ClientHeight()) ++topRow_;
    Invalidate();
    rtl::Fire(OnClick, this);
    return true;
}

bool TCustomGrid::UserSelectCell(int col, int row) {
    if (!EnabledChain()) return false;
    if (col == col_ && row == row_) {
        // Clicking the current cell asks again (a check column toggles on each click).
        bool canSelect = true;
        rtl::Fire(OnSelectCell, this, col, row, canSelect);
        if (canSelect) {
            Invalidate();
            rtl::Fire(OnClick, this);
        }
        return canSelect;
    }
    return MoveTo(col, row);
}

bool TCustomGrid::UserEditCell(const UString& text) {
    if (!EnabledChain() || !(options_ & goEditing) || (options_ & goRowSelect)) return false;
    int c = col_, r = row_;
    UString mask, value = CellEditText(c, r);
    rtl::Fire(OnGetEditMask, this, c, r, mask);
    rtl::Fire(OnGetEditText, this, c, r, value);
    editing_ = true;
    struct Reset { bool& flag; ~Reset() { flag = false; } } reset{editing_};
    // The typed text replaces the selected editor text one character at a time.
    UString typed;
    for (char16_t ch : text) {
        typed += ch;
        StoreEditText(c, r, typed);
        rtl::Fire(OnSetEditText, this, c, r, typed);
    }
    if (text.empty()) {
        StoreEditText(c, r, typed);
        rtl::Fire(OnSetEditText, this, c, r, typed);
    }
    Invalidate();
    return true;
}

void TCustomGrid::MouseDownDefault(TMouseButton button, TShiftState, int x, int y) {
    if (button != mbLeft) return;
    int c, r;
    if (MouseToCell(x, y, c, r)) UserSelectCell(c, r);
}

void TCustomGrid::KeyDownDefault(uint16_t& key, TShiftState shift) {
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
    key = 0;
    if (c >= fixedCols_ && c < colCount_ && r >= fixedRows_ && r < rowCount_) MoveTo(c, r);
}

// ---- TStringGrid ----

// One column or row of a string grid.
class TStringGrid::LineStrings : public rtl::TStrings {
public:
    LineStrings(TStringGrid* grid, bool column, int index) : grid_(grid), column_(column), index_(index) {}
    int Count() const override { return column_ ? grid_->RowCount() : grid_->ColCount(); }
    UString Get(int i) const override { return grid_->Cells(Col(i), Row(i)); }
    void Put(int i, const UString& text) override { grid_->SetCells(Col(i), Row(i), text); }
    void* GetObject(int i) const override { return grid_->Objects(Col(i), Row(i)); }
    void PutObject(int i, void* object) override { grid_->SetObjects(Col(i), Row(i), object); }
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
    void Clear() override {
        for (int i = 0; i < Count(); ++i) {
            Put(i, UString());
            PutObject(i, nullptr);
        }
    }

private:
    int Col(int i) const { return column_ ? index_ : i; }
    int Row(int i) const { return column_ ? i : index_; }
    TStringGrid* grid_;
    bool column_;
    int index_;
};

TStringGrid::TStringGrid(TComponent* owner) : TDrawGrid(owner) {}
TStringGrid::~TStringGrid() = default;

rtl::TStrings& TStringGrid::Line(bool column, int index) {
    auto& slot = lines_[{column, index}];
    if (!slot) slot = std::make_unique<LineStrings>(this, column, index);
    return *slot;
}

rtl::TStrings& TStringGrid::Cols(int col) { return Line(true, col); }
rtl::TStrings& TStringGrid::Rows(int row) { return Line(false, row); }

UString TStringGrid::Cells(int col, int row) const {
    auto it = cells_.find({col, row});
    return it == cells_.end() ? UString() : it->second.text;
}

void TStringGrid::SetCells(int col, int row, const UString& text) {
    if (col < 0 || row < 0) return;
    cells_[{col, row}].text = text;
    Invalidate();
}

void* TStringGrid::Objects(int col, int row) const {
    auto it = cells_.find({col, row});
    return it == cells_.end() ? nullptr : it->second.object;
}

void TStringGrid::SetObjects(int col, int row, void* object) {
    if (col >= 0 && row >= 0) cells_[{col, row}].object = object;
}

void TStringGrid::DrawCellText(int col, int row, const TRect& rect, TGridDrawState) {
    UString text = Cells(col, row);
    if (!text.empty()) Canvas().TextRect(rect, rect.Left + 2, rect.Top + 2, text);
}

}  // namespace plat::ui
