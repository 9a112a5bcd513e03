/*
 * Shows items in report, list or icon style, painting them into a bitmap and turning mouse and
 * keyboard input into selection, checks, scrolling and caption edits. The item collection keeps
 * the display order in one vector and ownership in another, so a removed item stays allocated and
 * is recognised by its deleted_ flag. Changes to content or scroll position go through Invalidate,
 * which also refreshes the scroll bars, and FollowEditor keeps an open caption editor over its
 * cell. Event handlers may delete items or the view itself, so code that continues after an event
 * tests deleted_ or a ViewLink first.
 */
#include "plat/ui/listview.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "plat/rtl/exceptions.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/imglist.h"
#include "inplaceedit.h"
#include "scrollbars.h"
#include "ui_internal.h"

namespace plat::ui {

// ---- TListColumn ----

void TListColumn::SetCaption(const UString& c) { caption_ = c; view_->Invalidate(); }
// A negative width becomes 0. The editor follows because in report style its rectangle depends on
// the first column's width.
void TListColumn::SetWidth(int w) {
    width_ = std::max(w, 0);
    view_->Invalidate();
    view_->FollowEditor();
}
// The index is searched for on each call rather than stored, and is -1 when the view no longer
// holds the column.
int TListColumn::Index() const {
    for (int i = 0; i < view_->ColumnCount(); ++i)
        if (view_->Column(i) == this) return i;
    return -1;
}

// ---- TListItem ----

void TListItem::SetCaption(const UString& c) {
    // An equal text stops here, so setting the same caption again causes no repaint.
    if (deleted_ || c == caption_) return;
    caption_ = c;
    view_->Invalidate();
}
void TListItem::SetImageIndex(int i) { if (!deleted_) { imageIndex_ = i; view_->Invalidate(); } }
void TListItem::SetChecked(bool c) { if (!deleted_) { checked_ = c; view_->Invalidate(); } }
bool TListItem::Selected() const { return !deleted_ && selected_; }
void TListItem::SetSelected(bool s) { if (!deleted_) view_->Select(this, s); }
bool TListItem::Focused() const { return !deleted_ && view_->focused_ == this; }
void TListItem::SetFocused(bool f) {
    if (deleted_) return;
    // Taking the focus away works only on the item that has it, so SetFocused(false) on another
    // item leaves the current focus alone.
    if (f) view_->SetItemFocused(this);
    else if (Focused()) view_->SetItemFocused(nullptr);
}
int TListItem::Index() const { return deleted_ ? -1 : view_->items_->IndexOf(this); }
void TListItem::Delete() { if (!deleted_) view_->items_->Delete(Index()); }

// Scrolls just far enough to show the item, and the parameter has no effect. Each view style has
// its own unit: grid rows for icons, pixels for the list, item rows for the report.
void TListItem::MakeVisible(bool) {
    if (deleted_) return;
    if (view_->viewStyle_ == vsIcon) {
        // In a grid of four columns, item 10 is in row 2. Only rows scroll, so the column does not
        // matter.
        const int row = Index() / view_->IconColumns();
        const int page = std::max(1, view_->ClientHeight() / view_->IconCellHeight());
        if (row < view_->topRow_) view_->ScrollTo(row, 0);
        else if (row >= view_->topRow_ + page) view_->ScrollTo(row - page + 1, 0);
        return;
    }
    if (view_->viewStyle_ == vsList) {
        const TRect r = view_->ListItemRect(Index());
        int x = view_->scrollX_;
        // A column hidden on the left scrolls back by the hidden part. One sticking out on the
        // right scrolls by the smaller of two amounts, so its left edge stays in view: at 150..270
        // in a 200 px client it moves 70, but at 50..350 only 50.
        if (r.Left < 0) x += r.Left;
        else if (r.Right > view_->ClientWidth()) x += std::min(r.Left, r.Right - view_->ClientWidth());
        view_->ScrollTo(0, x);
        return;
    }
    int row = Index();
    int page = std::max(1, (view_->ClientHeight() - view_->HeaderHeight()) / view_->RowHeight());
    // An item below the page becomes its last row: with ten rows shown from the top, row 12 makes
    // row 3 the first one.
    if (row < view_->topRow_) view_->topRow_ = row;
    else if (row >= view_->topRow_ + page) view_->topRow_ = row - page + 1;
    view_->Invalidate();
    view_->FollowEditor();
}

// The rectangle is in client coordinates and is not clipped, so an item scrolled out of view gets
// one above or below the visible rows. A deleted item gives an empty rectangle.
TRect TListItem::DisplayRect() const {
    if (deleted_) return {};
    if (view_->viewStyle_ == vsList) return view_->ListItemRect(Index());
    if (view_->viewStyle_ == vsIcon) return view_->IconItemRect(Index());
    int top = view_->HeaderHeight() + (Index() - view_->topRow_) * view_->RowHeight();
    return Rect(0, top, view_->ClientWidth(), top + view_->RowHeight());
}

bool TListItem::EditCaption() { return !deleted_ && view_->BeginEdit(this); }

// ---- TListItems ----

TListItem* TListItems::Item(int index) const {
    // An index out of range gives null. Hit testing, TopItem and the key handling rely on this
    // instead of checking the range themselves.
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : nullptr;
}

int TListItems::IndexOf(const TListItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TListItem* TListItems::Add() { return Insert(Count()); }

// The item is owned by store_, while items_ holds only the order. The index is clamped, so a
// negative one inserts at the front and one past the end appends.
TListItem* TListItems::Insert(int index) {
    store_.push_back(std::unique_ptr<TListItem>(new TListItem(view_)));
    TListItem* item = store_.back().get();
    items_.insert(items_.begin() + std::clamp(index, 0, Count()), item);
    if (updateCount_ == 0) view_->Invalidate();
    // Rows below the new item move down, so an open editor has to move along.
    view_->FollowEditor();
    return item;
}

// The item is deselected first, while it is still in the list, so the selection handlers see a
// valid item. It is out of the list and marked deleted before OnDeletion fires, so a handler that
// deletes it again does nothing.
void TListItems::Delete(int index) {
    TListItem* item = Item(index);
    if (!item) return;
    if (item->selected_) view_->Select(item, false);
    if (item->deleted_ || IndexOf(item) < 0) return;  // a handler deleted it meanwhile
    // The edit is cancelled rather than stored, so OnEdited does not fire for an item that is
    // about to go.
    if (view_->editItem_ == item) view_->EndEdit(true);
    if (view_->clickEditItem_ == item) view_->CancelClickEdit();
    items_.erase(items_.begin() + IndexOf(item));
    item->deleted_ = true;
    if (view_->focused_ == item) view_->focused_ = nullptr;
    rtl::Fire(view_->OnDeletion, view_, item);
    if (updateCount_ == 0) view_->Invalidate();
    view_->FollowEditor();
}

// Works in two steps: all items are marked and taken out of the list, and only then does
// OnDeletion fire for each one. Handlers therefore see an empty list, and the loop runs over a
// local vector that items added meanwhile cannot disturb.
void TListItems::Clear() {
    view_->EndEdit(true);
    view_->CancelClickEdit();
    // Silently: no selection events while everything goes.
    for (TListItem* item : std::vector<TListItem*>(items_)) {
        item->selected_ = false;
        item->deleted_ = true;
    }
    std::vector<TListItem*> gone;
    gone.swap(items_);
    view_->focused_ = nullptr;
    view_->topRow_ = 0;
    for (TListItem* item : gone) rtl::Fire(view_->OnDeletion, view_, item);
    view_->Invalidate();
}

void TListItems::EndUpdate() {
    // With nested updates only the outermost call repaints, and a surplus call changes nothing.
    if (updateCount_ > 0 && --updateCount_ == 0) view_->Invalidate();
}

// ---- TListView ----

TListView::TListView(TComponent* owner) : TWinControl(owner), items_(std::make_unique<TListItems>(this)) {
    color_ = clWindow;
    AttachBitmapView(this)->setFocusPolicy(Qt::StrongFocus);
    EnsureScrollBars(this, [this](int bar, int code, int pos) { BarScroll(bar, code, pos); });
}

// The edit is dropped without EndEdit, so no OnEdited fires from a view that is being destroyed.
// The editor goes before the bitmap view is detached, and OnDeletion is cleared so that nothing
// later in the teardown can call it.
TListView::~TListView() {
    editItem_ = nullptr;
    editor_.reset();
    DetachBitmapView(this);
    OnDeletion = nullptr;
}

TListColumn* TListView::Column(int index) const {
    return index >= 0 && index < ColumnCount() ? columns_[static_cast<size_t>(index)].get() : nullptr;
}

// The view owns the column. Columns are allocated one by one, so the returned pointer stays valid
// when more are added.
TListColumn* TListView::AddColumn(const UString& caption, int width) {
    columns_.push_back(std::unique_ptr<TListColumn>(new TListColumn(this)));
    columns_.back()->caption_ = caption;
    columns_.back()->width_ = width;
    Invalidate();
    return columns_.back().get();
}

// With several items selected, the first in display order is returned.
TListItem* TListView::Selected() const {
    for (TListItem* item : items_->items_)
        if (item->selected_) return item;
    return nullptr;
}

int TListView::SelCount() const {
    return static_cast<int>(std::count_if(items_->items_.begin(), items_->items_.end(),
                                          [](TListItem* i) { return i->selected_; }));
}

// Null clears the whole selection. The loop runs over a copy because the handlers called by Select
// may change the list. In multi-select mode an item is added to the selection and the others stay
// selected.
void TListView::SetSelected(TListItem* item) {
    if (item && (item->deleted_ || item->view_ != this)) return;
    if (!item) {
        for (TListItem* i : std::vector<TListItem*>(items_->items_)) Select(i, false);
        return;
    }
    Select(item, true);
}

// All selection changes with events come through here. Without multi-select the other items are
// deselected first, each with its own events, and a handler may delete the new item meanwhile,
// hence the second deleted_ test. An unchanged state returns at once and fires nothing.
void TListView::Select(TListItem* item, bool selected) {
    if (item->deleted_ || item->selected_ == selected) return;
    if (selected && !multiSelect_)
        for (TListItem* other : std::vector<TListItem*>(items_->items_))
            if (other != item && other->selected_) Select(other, false);
    if (item->deleted_) return;
    item->selected_ = selected;
    if (selected) focused_ = item;
    Invalidate();
    rtl::Fire(OnChange, this, item, ctState);
    // OnChange may have deleted the item, in which case OnSelectItem is left out.
    if (!item->deleted_) rtl::Fire(OnSelectItem, this, item, selected);
}

void TListView::SetItemFocused(TListItem* item) {
    if (item && (item->deleted_ || item->view_ != this)) return;
    focused_ = item;
    Invalidate();
}

// Sorts a copy, because the comparison can run user code that changes the list. The new order is
// taken over only if it still holds exactly the current items: if a handler deletes one of five
// items while sorting, the sizes differ and the list keeps its order.
bool TListView::Sort(const std::function<int(TListItem*, TListItem*)>& compare) {
    std::vector<TListItem*> sorted = items_->items_;
    StableMergeSort<TListItem>(sorted, compare);
    if (sorted.size() == items_->items_.size() &&
        std::is_permutation(sorted.begin(), sorted.end(), items_->items_.begin()))
        items_->items_ = sorted;
    Invalidate();
    FollowEditor();
    return true;
}

bool TListView::AlphaSort() {
    return Sort([this](TListItem* a, TListItem* b) {
        // Zero is the default, so a handler that sets no result makes the two items count as
        // equal.
        int result = 0;
        if (OnCompare) rtl::Fire(OnCompare, this, a, b, intptr_t(0), result);
        else result = rtl::AnsiCompareStr(a->caption_, b->caption_);
        return result;
    });
}

bool TListView::CustomSort(const std::function<int(TListItem*, TListItem*, intptr_t)>& compare, intptr_t data) {
    if (!compare) return AlphaSort();
    return Sort([&](TListItem* a, TListItem* b) { return compare(a, b, data); });
}

// The reverse of the item rectangles, style by style. Points in the report header, right of the
// last icon column or behind the last item give null.
TListItem* TListView::GetItemAt(int x, int y) const {
    if (viewStyle_ == vsIcon) {
        if (x < 0 || y < 0 || x >= IconColumns() * IconCellWidth()) return nullptr;
        // With four columns of 60 px and topRow_ 1, a point at x 130 in the second visible row
        // gives (1 + 1) * 4 + 2 = item 10.
        const int index = (topRow_ + y / IconCellHeight()) * IconColumns() + x / IconCellWidth();
        return index < items_->Count() ? items_->Item(index) : nullptr;
    }
    if (viewStyle_ == vsList) {
        if (x < 0 || y < 0 || y >= PageRows() * RowHeight()) return nullptr;
        // List items run down before they run right. With ten rows, 100 px columns and scrollX_
        // 50, x 170 falls in column 2, so the fourth row there is item 23.
        const int index = (x + scrollX_) / listColumnWidth_ * PageRows() + y / RowHeight();
        return index < items_->Count() ? items_->Item(index) : nullptr;
    }
    if (y < HeaderHeight()) return nullptr;
    return items_->Item(topRow_ + (y - HeaderHeight()) / RowHeight());
}

TListItem* TListView::TopItem() const { return items_->Item(topRow_); }

// Both distances are in pixels, but vertically the view moves by whole rows: with 18 px rows a dy
// of 40 moves two rows and a dy of 10 none.
void TListView::Scroll(int dx, int dy) {
    scrollX_ = std::max(0, scrollX_ + dx);
    topRow_ = std::clamp(topRow_ + dy / RowHeight(), 0, std::max(0, items_->Count() - 1));
    Invalidate();
    FollowEditor();
}

TRect TListView::ClientRect() const {
    EnsureLayout();
    if (ScrollBars* bars = ScrollBarsOf(this)) return bars->Client(width_, height_);
    return Rect(0, 0, width_, height_);
}

// What needs a repaint may also have changed the extent of the content, so the scroll bars are
// brought up to date first.
void TListView::Invalidate() {
    UpdateScrollBars();
    TWinControl::Invalidate();
}

void TListView::GeometryChanged() {
    UpdateScrollBars();
    FollowEditor();
}

// Only fully visible rows count. The result is at least 1 even in a tiny view, which the divisions
// in the list style depend on.
int TListView::PageRows() const {
    if (viewStyle_ == vsIcon) return std::max(1, ClientHeight() / IconCellHeight());
    return std::max(1, (ClientHeight() - HeaderHeight()) / RowHeight());
}

// Room for the caption beside and below the image.
int TListView::IconCellWidth() const { return std::max(largeImages_ ? largeImages_->Width() : 32, 32) + 28; }
int TListView::IconCellHeight() const { return (largeImages_ ? largeImages_->Height() : 32) + RowHeight() + 8; }

int TListView::IconColumns() const { return std::max(1, ClientWidth() / IconCellWidth()); }

// Rounds up, so a partly filled last row counts: ten items in four columns take three rows.
int TListView::IconRows() const { return (items_->Count() + IconColumns() - 1) / IconColumns(); }

int TListView::ScrollRows() const { return viewStyle_ == vsIcon ? IconRows() : items_->Count(); }

// The position is relative to the first visible row, so icons above it get a negative top.
TRect TListView::IconItemRect(int index) const {
    const int left = index % IconColumns() * IconCellWidth();
    const int top = (index / IconColumns() - topRow_) * IconCellHeight();
    return Rect(left, top, left + IconCellWidth(), top + IconCellHeight());
}

void TListView::PaintIcons(TCanvas& canvas) {
    const int imageWidth = largeImages_ ? largeImages_->Width() : 32;
    const int imageHeight = largeImages_ ? largeImages_->Height() : 32;
    // Starts with the first icon of the top row and stops at the first cell below the view, so
    // only visible rows are drawn.
    for (int index = topRow_ * IconColumns(); index < items_->Count(); ++index) {
        const TRect r = IconItemRect(index);
        if (r.Top >= ClientHeight()) break;
        TListItem* item = items_->Item(index);
        const int imageLeft = r.Left + (r.Right - r.Left - imageWidth) / 2;
        if (item->selected_) {
            canvas.Brush().Color = clHighlight;
            canvas.FillRect(Rect(imageLeft - 2, r.Top + 2, imageLeft + imageWidth + 2, r.Top + imageHeight + 6));
        }
        if (largeImages_ && item->imageIndex_ >= 0 && item->imageIndex_ < largeImages_->Count())
            largeImages_->Draw(canvas, imageLeft, r.Top + 4, item->imageIndex_);
        const int textTop = r.Top + imageHeight + 6;
        // A caption wider than its cell is limited to the cell less 4 px before centring. In a 60
        // px cell a 90 px text counts as 56 and starts 2 px in, so its beginning stays visible.
        const int textWidth = std::min(TextWidth(font_, item->caption_), r.Right - r.Left - 4);
        const int textLeft = r.Left + (r.Right - r.Left - textWidth) / 2;
        canvas.Brush().Color = item->selected_ ? clHighlight : color_;
        canvas.Font().SetColor(item->selected_ ? clHighlightText : font_.Color());
        canvas.TextRect(Rect(r.Left + 2, textTop, r.Right - 2, textTop + RowHeight()), textLeft, textTop + 1,
                        item->caption_);
    }
}

void TListView::SetViewStyle(TViewStyle style) {
    viewStyle_ = style;
    // Both offsets go back to zero because their units and limits differ between the styles.
    topRow_ = 0;
    scrollX_ = 0;
    Invalidate();
    FollowEditor();
}

void TListView::SetListColumnWidth(int width) {
    // The width must stay positive, since GetItemAt divides by it.
    listColumnWidth_ = std::max(1, width);
    Invalidate();
    FollowEditor();
}

// Items fill a column from top to bottom before the next one starts: with ten rows, item 23 is in
// column 2, row 3. A change of the view's height therefore moves items between columns.
TRect TListView::ListItemRect(int index) const {
    const int rows = PageRows();
    const int left = index / rows * listColumnWidth_ - scrollX_;
    const int top = index % rows * RowHeight();
    return Rect(left, top, left + listColumnWidth_, top + RowHeight());
}

// The width that can be scrolled sideways. Icons return 0 because they wrap to the view, and the
// list rounds up to whole columns, so 23 items at ten rows take three.
int TListView::ColumnsWidth() const {
    if (viewStyle_ == vsIcon) return 0;
    if (viewStyle_ == vsList) return (items_->Count() + PageRows() - 1) / PageRows() * listColumnWidth_;
    int width = 0;
    for (const auto& column : columns_) width += column->width_;
    return width;
}

void TListView::UpdateScrollBars() {
    auto* widget = static_cast<BitmapWidget*>(WidgetOf(this));
    ScrollBars* bars = ScrollBarsOf(this);
    // The flag blocks a nested call while the bars are being set, and the other tests cover a view
    // whose widget or bars are already detached.
    if (updatingBars_ || !widget || !widget->control || !bars) return;  // not while the view goes
    updatingBars_ = true;
    // Each bar narrows the other's room: twice settles it.
    for (int pass = 0; pass < 2; ++pass) {
        bars->Set(SB_HORZ, 0, ColumnsWidth() - 1, ClientWidth(), scrollX_);
        // The list style scrolls sideways only, so its vertical range is empty. Otherwise the
        // range ends at the last row, counted from zero.
        bars->Set(SB_VERT, 0, viewStyle_ == vsList ? 0 : ScrollRows() - 1, PageRows(), topRow_);
    }
    updatingBars_ = false;
}

// The limits keep the last page full: 100 rows at ten per page stop at row 90. An unchanged
// position returns without a repaint.
void TListView::ScrollTo(int row, int x) {
    row = viewStyle_ == vsList ? 0 : std::clamp(row, 0, std::max(0, ScrollRows() - PageRows()));
    x = std::clamp(x, 0, std::max(0, ColumnsWidth() - ClientWidth()));
    if (row == topRow_ && x == scrollX_) return;
    topRow_ = row;
    scrollX_ = x;
    Invalidate();
    FollowEditor();
}

// Every thumb move scrolls (the view tracks the thumb).
void TListView::BarScroll(int bar, int code, int pos) {
    // The vertical bar counts rows and the horizontal one pixels, which is why a line is 1 or 10.
    // Targets may lie out of range, as the item count does for SB_BOTTOM, because ScrollTo clamps
    // them.
    const bool vert = bar == SB_VERT;
    const int at = vert ? topRow_ : scrollX_;
    const int line = vert ? 1 : 10, page = vert ? PageRows() : std::max(1, ClientWidth());
    int to = at;
    switch (code) {
        case SB_LINEUP: to = at - line; break;
        case SB_LINEDOWN: to = at + line; break;
        case SB_PAGEUP: to = at - page; break;
        case SB_PAGEDOWN: to = at + page; break;
        case SB_THUMBTRACK: case SB_THUMBPOSITION: to = pos; break;
        case SB_TOP: to = 0; break;
        case SB_BOTTOM: to = vert ? items_->Count() : ColumnsWidth(); break;
        default: return;
    }
    if (vert) ScrollTo(to, scrollX_);
    else ScrollTo(topRow_, to);
}

bool TListView::MouseWheelDefault(TShiftState, int delta, TPoint) {
    ScrollBars* bars = ScrollBarsOf(this);
    // Without a visible vertical bar the wheel is reported as not handled.
    if (!bars || !bars->Shown(SB_VERT)) return false;
    // The system's line count is capped at one page, so in a small view a wheel step does not skip
    // rows unseen.
    ScrollTo(topRow_ - WheelLines(delta, std::min(SystemWheelScrollLines(), PageRows())), scrollX_);
    return true;
}

// The canvas exists only while PaintItems runs, so drawing is possible from code called during
// painting; at other times this throws.
TCanvas& TListView::Canvas() {
    if (!paintTarget_) throw rtl::Exception(u"Canvas does not allow drawing");
    return paintTarget_->Canvas();
}

void TListView::PaintTo(TBitmap& bitmap) {
    PaintItems(bitmap);
    // Where the keyboard is: the focused item, or the whole view when none is.
    if (ShowsKeyboardFocus(this)) {
        TRect frame = Rect(0, 0, bitmap.Width(), bitmap.Height());
        if (focused_ && !focused_->Deleted()) frame = focused_->DisplayRect();
        DrawFocusFrame(bitmap, frame);
    }
}

void TListView::PaintItems(TBitmap& bitmap) {
    bitmap.SetSize(std::max(ClientWidth(), 0), std::max(ClientHeight(), 0));
    bitmap.Fill(color_);
    TCanvas& canvas = bitmap.Canvas();
    paintTarget_ = &bitmap;
    // Clears the target however the function ends, including the early returns below and
    // exceptions.
    struct Reset { TBitmap*& target; ~Reset() { target = nullptr; } } reset{paintTarget_};
    canvas.Font().Assign(font_);
    if (viewStyle_ == vsList) {
        PaintList(canvas);
        return;
    }
    if (viewStyle_ == vsIcon) {
        PaintIcons(canvas);
        return;
    }
    // Header.
    int x = -scrollX_;
    for (const auto& column : columns_) {
        canvas.Brush().Color = clBtnFace;
        canvas.Pen().Color = clBtnShadow;
        canvas.Rectangle(Rect(x, 0, x + column->width_, HeaderHeight()));
        canvas.TextRect(Rect(x + 1, 1, x + column->width_ - 1, HeaderHeight() - 1), x + 4, 3, column->caption_);
        x += column->width_;
    }
    for (int row = topRow_; row < items_->Count(); ++row) {
        TListItem* item = items_->Item(row);
        int top = HeaderHeight() + (row - topRow_) * RowHeight();
        if (top >= bitmap.Height()) break;
        canvas.Font().Assign(font_);
        canvas.Brush().Color = color_;
        x = -scrollX_;
        // A report without columns still makes one pass, so the captions are drawn across the
        // whole width.
        for (int c = 0; c < std::max(ColumnCount(), 1); ++c) {
            int width = c < ColumnCount() ? columns_[static_cast<size_t>(c)]->width_ : bitmap.Width();
            // Column 0 shows the caption and column c the sub-item c - 1. Missing sub-items are
            // drawn as empty text.
            UString text = c == 0 ? item->caption_ : c - 1 < item->subItems_.Count() ? item->subItems_[c - 1] : UString();
            int textLeft = x + 2;
            if (c == 0) {
                if (checkboxes_) {
                    canvas.Brush().Color = clWindow;
                    canvas.Pen().Color = clBlack;
                    // The box covers 13 px from 2 px inside the cell and the text moves on by 16.
                    // MouseDownDefault tests the same 13 px and EditorRect skips the same 16, so
                    // the three have to change together.
                    canvas.Rectangle(Rect(textLeft, top + 2, textLeft + 13, top + 15));
                    if (item->checked_) {
                        canvas.MoveTo(textLeft + 3, top + 8);
                        canvas.LineTo(textLeft + 5, top + 11);
                        canvas.LineTo(textLeft + 10, top + 5);
                    }
                    textLeft += 16;
                }
                if (smallImages_ && item->imageIndex_ >= 0 && item->imageIndex_ < smallImages_->Count()) {
                    smallImages_->Draw(canvas, textLeft, top, item->imageIndex_);
                    textLeft += smallImages_->Width() + 2;
                }
            }
            // Without rowSelect_ only the caption cell is highlighted.
            bool highlighted = item->selected_ && (c == 0 || rowSelect_);
            canvas.Brush().Color = highlighted ? clHighlight : color_;
            canvas.Font().SetColor(highlighted ? clHighlightText : font_.Color());
            canvas.TextRect(Rect(textLeft, top, x + width, top + RowHeight()), textLeft + 2, top + 2, text);
            x += width;
        }
    }
}

void TListView::PaintList(TCanvas& canvas) {
    for (int index = 0; index < items_->Count(); ++index) {
        const TRect r = ListItemRect(index);
        // Columns scrolled out to the left or right are skipped, but the loop still visits every
        // item.
        if (r.Right <= 0 || r.Left >= ClientWidth()) continue;
        TListItem* item = items_->Item(index);
        int textLeft = r.Left + 2;
        if (smallImages_ && item->imageIndex_ >= 0 && item->imageIndex_ < smallImages_->Count()) {
            smallImages_->Draw(canvas, textLeft, r.Top, item->imageIndex_);
            textLeft += smallImages_->Width() + 2;
        }
        canvas.Brush().Color = item->selected_ ? clHighlight : color_;
        canvas.Font().SetColor(item->selected_ ? clHighlightText : font_.Color());
        canvas.TextRect(Rect(textLeft, r.Top, r.Right - 2, r.Bottom), textLeft + 2, r.Top + 2, item->caption_);
    }
}

// Applies a click or key to the selection: Shift selects a range, Ctrl toggles one item, and
// otherwise the item becomes the only one selected. The result tells whether the item ended up
// selected, so a Ctrl click that deselects it returns false.
bool TListView::UserSelectItem(TListItem* item, TShiftState shift) {
    if (!EnabledChain() || !item || item->deleted_ || item->view_ != this) return false;
    auto alive = [this](TListItem* i) { return i && !i->deleted_ && i->view_ == this; };
    if (multiSelect_ && (shift & ssShift)) {
        // The range from the anchor (the last click without Shift) to the item;
        // with Ctrl it is added to the selection, otherwise it replaces it.
        TListItem* anchor = alive(anchor_) ? anchor_ : alive(focused_) ? focused_ : item;
        // The range works in both directions: an anchor at 5 and a click on 2 select items 2 to 5.
        // anchor_ is not changed here, so the next Shift click starts from the same item.
        const int a = anchor->Index(), b = item->Index();
        const int lo = std::min(a, b), hi = std::max(a, b);
        // Select fires handlers that may delete or move items, so the loops run over a copy and
        // ask for each item's state and index anew.
        const std::vector<TListItem*> items(items_->items_);
        if (!(shift & ssCtrl))
            for (TListItem* other : items) {
                const int i = alive(other) ? other->Index() : -1;
                if (alive(other) && (i < lo || i > hi) && other->selected_) Select(other, false);
            }
        for (TListItem* inRange : items)
            if (alive(inRange) && inRange->Index() >= lo && inRange->Index() <= hi && !inRange->selected_) Select(inRange, true);
        if (alive(item)) focused_ = item;
        return alive(item) && item->selected_;
    }
    anchor_ = item;
    if (multiSelect_ && (shift & ssCtrl)) {
        Select(item, !item->selected_);
    } else {
        // Select clears the other items by itself only without multi-select, so a plain click in
        // multi-select mode has to do it here.
        for (TListItem* other : std::vector<TListItem*>(items_->items_))
            if (other != item && other->selected_) Select(other, false);
        Select(item, true);
    }
    // The focus moves to the clicked item even when Ctrl has just deselected it.
    if (!item->deleted_) focused_ = item;
    return !item->deleted_ && item->selected_;
}

// Checking is independent of selection: the selection stays as it was, and OnChange fires after
// the new state is set.
void TListView::UserToggleCheck(TListItem* item) {
    if (!EnabledChain() || !checkboxes_ || !item || item->deleted_ || item->view_ != this) return;
    item->checked_ = !item->checked_;
    Invalidate();
    rtl::Fire(OnChange, this, item, ctState);
}

void TListView::UserColumnClick(int column) {
    if (!EnabledChain() || !Column(column)) return;
    rtl::Fire(OnColumnClick, this, Column(column));
}

// Runs a whole edit the way a user would: open the editor, replace all its text and press Enter.
// The callback reports whether this item's edit is still the open one. The result says only that
// the view and the item survived, not that the text was accepted.
bool TListView::UserEditCaption(TListItem* item, const UString& text) {
    ViewLink link = LinkOf(this);
    if (!BeginEdit(item) || !Alive(link)) return false;
    editor_->SelectAll();
    TypeAndEnter(this, text, [&] { return editItem_ == item; });
    return Alive(link) && !item->deleted_;
}

// The point for a context menu opened without the mouse: 8 px into the first selected item and
// halfway down, after scrolling it into view. Without a selection or a usable rectangle the base
// class decides.
TPoint TListView::DefaultContextPoint() const {
    TListItem* item = Selected();
    if (item == nullptr) return TWinControl::DefaultContextPoint();
    item->MakeVisible(false);
    const TRect rect = item->DisplayRect();
    if (rect.Bottom <= rect.Top) return TWinControl::DefaultContextPoint();
    return TPoint{std::min(rect.Left + 8, ClientWidth() - 1), (rect.Top + rect.Bottom) / 2};
}

void TListView::MouseDownDefault(TMouseButton button, TShiftState shift, int x, int y) {
    CancelClickEdit();
    if (editItem_) {
        // A press in the view outside the editor ends the edit.
        ViewLink link = LinkOf(this);
        // The text is stored, not discarded. OnEdited may destroy the view, so the link is tested
        // before any member is used again.
        EndEdit(false);
        if (!Alive(link)) return;
    }
    if (y < HeaderHeight()) {
        if (button != mbLeft) return;
        // Walks the columns in scrolled coordinates. With widths of 100 and 50 and scrollX_ 30
        // they span -30..70 and 70..120, so a press at x 80 hits the second one.
        int left = -scrollX_;
        for (int c = 0; c < ColumnCount(); ++c) {
            int width = columns_[static_cast<size_t>(c)]->width_;
            if (x >= left && x < left + width) { UserColumnClick(c); return; }
            left += width;
        }
        return;
    }
    TListItem* item = GetItemAt(x, y);
    if (!item) return;
    // A press on the check box toggles it and leaves the selection as it is.
    if (button == mbLeft && checkboxes_ && x >= 2 - scrollX_ && x < 15 - scrollX_) {
        UserToggleCheck(item);
        return;
    }
    // Must be read before UserSelectItem, which normally selects the item. A click that first
    // selects an item therefore does not arm the caption edit; only a further click on the sole
    // selected item does.
    const bool wasSelected = item->selected_ && SelCount() == 1;
    UserSelectItem(item, shift);
    if (button == mbLeft && wasSelected && !item->deleted_ && item->selected_ &&
        !(shift & (ssShift | ssCtrl | ssAlt | ssDouble)))
        ArmClickEdit(item);
}

void TListView::UserDblClick() {
    // The first click may have armed the caption edit, which must not open after a double click.
    CancelClickEdit();
    TWinControl::UserDblClick();
}

void TListView::MouseMoveDefault(TShiftState shift, int, int) {
    if (shift & ssLeft) CancelClickEdit();  // a drag, not a click
}

// An open editor gets the keys before the list does. After that, keys the list uses are set to 0
// to mark them as handled, and the others are left unchanged.
void TListView::KeyDownDefault(uint16_t& key, TShiftState shift) {
    CancelClickEdit();
    if (editItem_) {
        EditorKeyDown(*editor_, this, key, shift, [this](bool cancel) { EndEdit(cancel); });
        return;
    }
    if (key == VK_F2 && !(shift & (ssShift | ssCtrl | ssAlt))) {
        if (focused_ && BeginEdit(focused_)) key = 0;
        return;
    }
    // Without a focused item the index starts at -1, so Down goes to the first item in report and
    // list style. Up goes below zero and is raised to 0 before use.
    int index = focused_ ? focused_->Index() : -1;
    const bool icons = viewStyle_ == vsIcon;
    switch (key) {
        // Going past the last item finds none below, so nothing moves although the key counts as
        // handled. Right stops at the last item instead.
        case VK_DOWN: index += icons ? IconColumns() : 1; break;
        case VK_UP: index -= icons ? IconColumns() : 1; break;
        case VK_RIGHT:
            if (icons) {
                index = std::min(index + 1, items_->Count() - 1);
                break;
            }
            if (viewStyle_ != vsList) return;
            index = std::min(index + PageRows(), items_->Count() - 1);
            break;
        case VK_LEFT:
            if (icons) {
                --index;
                break;
            }
            if (viewStyle_ != vsList) return;
            index -= PageRows();
            break;
        case VK_HOME: index = 0; break;
        case VK_END: index = items_->Count() - 1; break;
        case VK_SPACE:
            if (checkboxes_ && focused_) UserToggleCheck(focused_);
            key = 0;
            return;
        default: return;
    }
    key = 0;
    if (TListItem* item = items_->Item(std::max(index, 0))) {
        // Ctrl is removed so that an arrow key selects the item it reaches instead of toggling it;
        // Shift still extends the range.
        UserSelectItem(item, shift & ~ssCtrl);
        item->MakeVisible();
    }
}

void TListView::KeyPressDefault(char16_t& key) {
    if (editItem_ && editor_->KeyPress(key)) key = 0;
}

// While editing, Enter, Escape and Tab belong to the editor.
unsigned TListView::WantedKeys() const { return DLGC_WANTARROWS | DLGC_WANTCHARS | (editItem_ ? DLGC_WANTALLKEYS : 0); }

// Losing the focus stores the edited text. The base class is called only if the view survived the
// OnEdited handler.
void TListView::DoExit() {
    CancelClickEdit();
    ViewLink link = LinkOf(this);
    if (editItem_) EndEdit(false);
    if (Alive(link)) TWinControl::DoExit();
}

// Ends another edit, asks OnEditing, scrolls the item into view and takes the focus before the
// editor opens. Each of these can run handlers, so the view and the item are tested again in
// between. An item already being edited returns true and keeps its typed text.
bool TListView::BeginEdit(TListItem* item) {
    if (!EnabledChain() || readOnly_ || !item || item->deleted_ || item->view_ != this) return false;
    if (editItem_ == item) return true;
    ViewLink link = LinkOf(this);
    if (editItem_) {
        EndEdit(false);
        if (!Alive(link) || item->deleted_) return false;
    }
    CancelClickEdit();
    bool allow = true;
    rtl::Fire(OnEditing, this, item, allow);
    if (!Alive(link) || !allow || item->deleted_) return false;
    item->MakeVisible();
    if (!Focused()) UserFocus();
    if (!Alive(link) || item->deleted_) return false;
    if (editItem_) return editItem_ == item;  // a handler started another edit
    if (!editor_) {
        // The editor is created on first use and kept for later edits. Its change event calls
        // FollowEditor, so the box grows with the text.
        editor_ = std::make_unique<InplaceEditor>(this);
        editor_->OnChange = [this] { FollowEditor(); };
    }
    // Must be set before Open, because EditorRect reads the item's rectangle and image through it.
    editItem_ = item;
    editor_->Open(EditorRect(), item->caption_);
    return true;
}

// Returns true only if the new caption was stored. The text is fetched before the editor closes,
// and editItem_ is cleared before that as well, so a nested EndEdit or FollowEditor returns at
// once.
bool TListView::EndEdit(bool cancel) {
    if (!editItem_) return false;
    TListItem* item = editItem_;
    UString text = editor_->Text();
    editItem_ = nullptr;
    editor_->Close();
    Invalidate();
    if (cancel || item->deleted_) return false;
    ViewLink link = LinkOf(this);
    rtl::Fire(OnEdited, this, item, text);
    if (!Alive(link) || item->deleted_) return false;
    // The caption changes only after OnEdited, so a handler still finds the old one in the item.
    item->SetCaption(text);
    return true;
}

// Over the caption's cell (past the check box and the image), at least as wide as the text.
TRect TListView::EditorRect() const {
    TRect row = editItem_->DisplayRect();
    if (viewStyle_ == vsIcon) {
        // Over the caption below the image.
        const int top = row.Bottom - RowHeight() - 2;
        return Rect(row.Left, top, std::max(row.Right, row.Left + TextWidth(font_, editor_->EditText()) + 16), top + RowHeight());
    }
    // Adds up the same offsets as the painting: unscrolled, with check boxes and a 16 px image,
    // the editor starts at 2 + 16 + 18 = 36.
    int left = -scrollX_ + 2;
    if (checkboxes_) left += 16;
    if (smallImages_ && editItem_->imageIndex_ >= 0 && editItem_->imageIndex_ < smallImages_->Count())
        left += smallImages_->Width() + 2;
    int right = ColumnCount() > 0 ? -scrollX_ + columns_.front()->width_ : ClientWidth();
    right = std::max(right, left + TextWidth(font_, editor_->EditText()) + 16);
    // The right edge stops at the client area, but the editor keeps at least 16 px even when its
    // cell is almost out of view.
    return Rect(left, row.Top, std::max(std::min(right, ClientWidth()), left + 16), row.Bottom);
}

// Called after scrolling, sorting, inserting and resizing, and does nothing while no edit is open.
void TListView::FollowEditor() {
    if (!editItem_) return;
    if (editItem_->deleted_) {
        EndEdit(true);
        return;
    }
    editor_->Place(EditorRect());
}

void TListView::ArmClickEdit(TListItem* item) {
    plat::ui::ArmClickEdit<TListItem>(this, clickEditTimer_, clickEditItem_, item, [this](TListItem* target) {
        // The edit opens only after a delay, so everything is tested again then: the item may be
        // gone or deselected, the button may be down, or the focus may have moved.
        if (target && !target->deleted_ && target->selected_ && !mouseDown_ && !editItem_ && Focused())
            BeginEdit(target);
    });
}

// Called on any new press, key, deletion of the item or loss of focus, so an armed edit does not
// open after the user has gone on to something else.
void TListView::CancelClickEdit() { plat::ui::CancelClickEdit(clickEditTimer_, clickEditItem_); }

}  // namespace plat::ui
