// List views: columns, items with sub-items, check boxes, selection events,
// compare-event sorting and in-place caption editing; report style (rows
// under a header), list style (captions flowing down columns) or icon style
// (large images with their captions below, in rows across the view).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "plat/rtl/classes.h"
#include "plat/rtl/strings.h"
#include "plat/ui/controls.h"

namespace plat::ui {

class TListView;
class TImageList;
class TTimer;
class InplaceEditor;  // private to the layer

class TListColumn {
public:
    const UString& Caption() const { return caption_; }
    void SetCaption(const UString& c);
    int Width() const { return width_; }
    void SetWidth(int w);
    int Index() const;

private:
    friend class TListView;
    TListColumn(TListView* view) : view_(view) {}
    TListView* view_;  // not owned
    UString caption_;
    int width_ = 50;
};

// Owned by its list view; a deleted item stays allocated, marked deleted,
// until the view goes, so stale pointers are refused instead of dereferenced.
class TListItem {
public:
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;
    bool Deleted() const { return deleted_; }
    TListView* ListView() const { return view_; }
    const UString& Caption() const { return caption_; }
    void SetCaption(const UString& c);
    // Texts of columns 1 and up.
    rtl::TStringList& SubItems() { return subItems_; }
    void* Data() const { return data_; }
    void SetData(void* d) { data_ = d; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i);
    // Fires nothing.
    bool Checked() const { return checked_; }
    void SetChecked(bool c);
    bool Selected() const;
    // Single select: the old item is deselected first; OnSelectItem and OnChange for each.
    void SetSelected(bool s);
    bool Focused() const;
    void SetFocused(bool f);
    int Index() const;
    void Delete();
    void MakeVisible(bool partialOK = false);
    TRect DisplayRect() const;
    // Opens the in-place editor on the caption as the user would (focusing the
    // view); false when refused.
    bool EditCaption();

private:
    friend class TListView;
    friend class TListItems;
    explicit TListItem(TListView* view) : view_(view) {}
    TListView* view_;  // not owned
    UString caption_;
    rtl::TStringList subItems_;
    void* data_ = nullptr;
    int imageIndex_ = -1;
    bool checked_ = false, selected_ = false, deleted_ = false;
};

class TListItems {
public:
    explicit TListItems(TListView* view) : view_(view) {}
    int Count() const { return static_cast<int>(items_.size()); }
    TListItem* Item(int index) const;
    TListItem* operator[](int index) const { return Item(index); }
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    int IndexOf(const TListItem* item) const;

private:
    friend class TListView;
    friend class TListItem;
    TListView* view_;  // not owned
    std::vector<TListItem*> items_;
    std::vector<std::unique_ptr<TListItem>> store_;  // every item ever made
    int updateCount_ = 0;
};

enum TItemChange { ctText, ctImage, ctState };
enum TViewStyle { vsReport, vsList, vsIcon };
using TLVSelectItemEvent = std::function<void(TObject* sender, TListItem* item, bool selected)>;
using TLVChangeEvent = std::function<void(TObject* sender, TListItem* item, TItemChange change)>;
using TLVCompareEvent = std::function<void(TObject* sender, TListItem* a, TListItem* b, intptr_t data, int& compare)>;
using TLVColumnClickEvent = std::function<void(TObject* sender, TListColumn* column)>;
using TLVEditingEvent = std::function<void(TObject* sender, TListItem* item, bool& allow)>;
using TLVEditedEvent = std::function<void(TObject* sender, TListItem* item, UString& text)>;
using TLVDeletedEvent = std::function<void(TObject* sender, TListItem* item)>;

class TListView : public TWinControl {
    PLAT_CLASS(TListView, TWinControl)
public:
    explicit TListView(TComponent* owner);
    ~TListView() override;

    TListItems& Items() { return *items_; }
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    TListColumn* Column(int index) const;
    TListColumn* AddColumn(const UString& caption, int width);
    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool c) { checkboxes_ = c; Invalidate(); }
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool m) { multiSelect_ = m; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool r) { readOnly_ = r; }
    TViewStyle ViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle style);
    // Width of one column of captions in list style.
    int ListColumnWidth() const { return listColumnWidth_; }
    void SetListColumnWidth(int width);
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool r) { rowSelect_ = r; Invalidate(); }
    TImageList* SmallImages() const { return smallImages_; }
    void SetSmallImages(TImageList* images) { smallImages_ = images; Invalidate(); }
    // The images of icon style.
    TImageList* LargeImages() const { return largeImages_; }
    void SetLargeImages(TImageList* images) { largeImages_ = images; Invalidate(); }
    // Icon style: the cell of one item (its image above, its caption below).
    int IconCellWidth() const;
    int IconCellHeight() const;
    TListItem* Selected() const;
    void SetSelected(TListItem* item);
    int SelCount() const;
    TListItem* ItemFocused() const { return focused_; }
    void SetItemFocused(TListItem* item);
    // Stable: equal items keep their order, whatever the compare event answers.
    bool AlphaSort();
    bool CustomSort(const std::function<int(TListItem*, TListItem*, intptr_t)>& compare, intptr_t data);
    TListItem* GetItemAt(int x, int y) const;
    TListItem* TopItem() const;
    // Scrolls by pixels; vertical scrolling moves whole rows.
    void Scroll(int dx, int dy);
    int RowHeight() const { return 17; }
    // No header in list style.
    int HeaderHeight() const { return viewStyle_ == vsReport ? 19 : 0; }
    TCanvas& Canvas();
    void PaintTo(TBitmap& bitmap);

    // User entry points.
    bool UserSelectItem(TListItem* item, TShiftState shift = 0);
    void UserToggleCheck(TListItem* item);
    void UserColumnClick(int column);
    void UserDblClick() override;
    // In-place edit through the editor: opens it (OnEditing may refuse), types
    // `text` over the caption and presses Enter (OnEdited may change the text).
    bool UserEditCaption(TListItem* item, const UString& text);

    FlowKind Flow() const override { return FlowKind::Stretch; }
    TSize NaturalSize(int availableWidth) const override { (void)availableWidth; return {250, 150}; }
    unsigned WantedKeys() const override;
    // Inside the scroll bars: vertical while the rows exceed the client
    // height, horizontal while the columns exceed its width.
    TRect ClientRect() const override;
    void Invalidate() override;

    TLVSelectItemEvent OnSelectItem;
    TLVChangeEvent OnChange;
    TLVCompareEvent OnCompare;
    TLVColumnClickEvent OnColumnClick;
    TLVEditingEvent OnEditing;
    TLVEditedEvent OnEdited;
    TLVDeletedEvent OnDeletion;

protected:
    // On the selected item.
    TPoint DefaultContextPoint() const override;
    void MouseDownDefault(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDownDefault(uint16_t& key, TShiftState shift) override;
    void KeyPressDefault(char16_t& key) override;
    void MouseMoveDefault(TShiftState shift, int x, int y) override;
    void DragStarted() override { CancelClickEdit(); }
    void DoExit() override;
    void GeometryChanged() override;
    bool MouseWheelDefault(TShiftState shift, int delta, TPoint mousePos) override;

private:
    friend class TListItem;
    friend class TListItems;
    friend class TListColumn;
    void Select(TListItem* item, bool selected);
    bool Sort(const std::function<int(TListItem*, TListItem*)>& compare);
    // In-place editing of captions: Enter or focus loss commits, Escape cancels.
    bool BeginEdit(TListItem* item);
    bool EndEdit(bool cancel);
    TRect EditorRect() const;
    // Keeps the editor over its item's caption.
    void FollowEditor();
    // A click on the selected item edits it once the double-click time has passed.
    void ArmClickEdit(TListItem* item);
    void CancelClickEdit();
    // Rows below the header that fit the client area, at least 1.
    int PageRows() const;
    // What scrolls across: the columns, or in list style the columns of captions.
    int ColumnsWidth() const;
    // List style: where an item lies, in client coordinates.
    TRect ListItemRect(int index) const;
    void PaintItems(TBitmap& bitmap);
    void PaintList(TCanvas& canvas);
    // Icon style: cells across the client width, rows scrolled by topRow_.
    int IconColumns() const;
    int IconRows() const;
    // The rows the vertical bar scrolls through: items, or rows of icons.
    int ScrollRows() const;
    TRect IconItemRect(int index) const;
    void PaintIcons(TCanvas& canvas);
    void ScrollTo(int row, int x);
    void UpdateScrollBars();
    void BarScroll(int bar, int code, int pos);

    std::unique_ptr<TListItems> items_;
    std::vector<std::unique_ptr<TListColumn>> columns_;
    TListItem* focused_ = nullptr;  // not owned
    TListItem* anchor_ = nullptr;   // not owned; start of Shift ranges
    bool checkboxes_ = false, multiSelect_ = false, readOnly_ = false, rowSelect_ = false;
    TViewStyle viewStyle_ = vsReport;
    int listColumnWidth_ = 120;
    int topRow_ = 0, scrollX_ = 0;
    TImageList* smallImages_ = nullptr;  // not owned
    TImageList* largeImages_ = nullptr;  // not owned
    TBitmap* paintTarget_ = nullptr;     // set while painting
    std::unique_ptr<InplaceEditor> editor_;
    TListItem* editItem_ = nullptr;       // not owned; the item being edited
    TTimer* clickEditTimer_ = nullptr;    // owned as a component
    TListItem* clickEditItem_ = nullptr;  // not owned
    bool updatingBars_ = false;
};

}  // namespace plat::ui
