// Tree views: nodes with data and image indexes, selection, expansion,
// sorting, in-place editing, custom drawing and drag and drop.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "plat/ui/controls.h"

namespace plat::ui {

class TTreeView;
class TTreeNodes;
class TImageList;
class TTimer;
class InplaceEditor;  // private to the layer

enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };
enum TSortType { stNone, stData, stText, stBoth };
using TCustomDrawState = uint32_t;
inline constexpr TCustomDrawState cdsSelected = 1, cdsFocused = 0x10, cdsHot = 0x40;

// A node is owned by its tree. A deleted node stays allocated until the tree
// goes, marked deleted, so stale pointers are refused instead of dereferenced;
// it keeps no text and no children, only that mark.
class TTreeNode {
public:
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    bool Deleted() const { return deleted_; }
    TTreeNodes* Owner() const { return owner_; }
    TTreeView* TreeView() const;
    const UString& Text() const { return text_; }
    // Re-sorts the siblings when the tree sorts by text.
    void SetText(UString text);
    void* Data() const { return data_; }
    void SetData(void* data) { data_ = data; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int i);
    // Free for the program's own values; drawn from the state images when set.
    int StateIndex() const { return stateIndex_; }
    void SetStateIndex(int i);
    bool HasChildren() const { return hasChildren_ || !children_.empty(); }
    void SetHasChildren(bool has);

    TTreeNode* Parent() const { return parent_; }
    int Count() const { return static_cast<int>(children_.size()); }
    TTreeNode* Item(int index) const;
    int Index() const;
    int Level() const;
    int AbsoluteIndex() const;
    TTreeNode* getFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
    TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back(); }
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    // Depth first, through every node.
    TTreeNode* GetNext() const;
    TTreeNode* GetPrev() const;
    // The next node shown, skipping collapsed subtrees.
    TTreeNode* GetNextVisible() const;
    bool HasAsParent(const TTreeNode* ancestor) const;
    // Shown: every ancestor expanded.
    bool IsVisible() const;

    bool Expanded() const { return expanded_; }
    void SetExpanded(bool expanded) { if (expanded) Expand(false); else Collapse(false); }
    // Through OnExpanding/OnCollapsing, which may refuse.
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool Selected() const;
    void SetSelected(bool selected);
    void MakeVisible();
    // Moves the node; a move under itself or one of its descendants is refused.
    bool MoveTo(TTreeNode* destination, TNodeAttachMode mode);
    void Delete();
    void DeleteChildren();
    // Copies text, data, indexes and the children of `source`.
    void Assign(const TTreeNode& source);
    bool AlphaSort(bool recurse = false);
    bool CustomSort(const std::function<int(TTreeNode*, TTreeNode*, intptr_t)>& compare, intptr_t data, bool recurse = false);
    // Opens the in-place editor on the node as the user would (focusing the
    // tree); false when refused.
    bool EditText();

private:
    friend class TTreeNodes;
    friend class TTreeView;
    explicit TTreeNode(TTreeNodes* owner) : owner_(owner) {}

    TTreeNodes* owner_;  // not owned
    TTreeNode* parent_ = nullptr;  // not owned
    std::vector<TTreeNode*> children_;  // owned by the tree's node store
    size_t index_ = 0;  // the place among the siblings, kept by the tree
    UString text_;
    void* data_ = nullptr;
    int imageIndex_ = -1, selectedIndex_ = -1, stateIndex_ = -1;
    bool hasChildren_ = false;
    bool expanded_ = false;
    bool deleted_ = false;
};

class TTreeNodes {
public:
    explicit TTreeNodes(TTreeView* tree);
    ~TTreeNodes();
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    TTreeView* Owner() const { return tree_; }
    int Count() const;
    // Depth-first order.
    TTreeNode* Item(int index) const;
    TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }
    // As the last sibling of `sibling` (a root when null).
    TTreeNode* Add(TTreeNode* sibling, const UString& text);
    TTreeNode* AddObject(TTreeNode* sibling, const UString& text, void* data);
    TTreeNode* AddFirst(TTreeNode* sibling, const UString& text);
    TTreeNode* AddChild(TTreeNode* parent, const UString& text);
    TTreeNode* AddChildObject(TTreeNode* parent, const UString& text, void* data);
    TTreeNode* AddChildFirst(TTreeNode* parent, const UString& text);
    // Before `sibling` (at the end of the roots when null).
    TTreeNode* Insert(TTreeNode* sibling, const UString& text);
    TTreeNode* InsertObject(TTreeNode* sibling, const UString& text, void* data);
    void Delete(TTreeNode* node);
    // Empties the tree: OnDeletion per node, the selection cleared silently.
    void Clear();
    // Copies the structure with Data and indexes.
    void Assign(const TTreeNodes& source);
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return updateCount_ > 0; }
    bool Owns(const TTreeNode* node) const;

private:
    friend class TTreeNode;
    friend class TTreeView;
    TTreeNode* NewNode(const UString& text, void* data);
    std::vector<TTreeNode*>& SiblingsOf(TTreeNode* parent) { return parent ? parent->children_ : roots_; }
    void Attach(TTreeNode* node, TTreeNode* parent, size_t position);
    void Detach(TTreeNode* node);
    // Gives the siblings from `from` on their places.
    static void Renumber(std::vector<TTreeNode*>& siblings, size_t from);
    TTreeNode* AddAt(TTreeNode* reference, TNodeAttachMode mode, const UString& text, void* data);
    void Changed();

    TTreeView* tree_;  // not owned
    std::vector<TTreeNode*> roots_;
    // Every node ever made, deleted ones included (see TTreeNode), in blocks
    // so that a long tree is not one allocation a node.
    struct NodeBlock;
    std::vector<std::unique_ptr<NodeBlock>> store_;
    int updateCount_ = 0;
};

using TTVChangingEvent = std::function<void(TObject* sender, TTreeNode* node, bool& allow)>;
using TTVChangedEvent = std::function<void(TObject* sender, TTreeNode* node)>;
using TTVExpandingEvent = std::function<void(TObject* sender, TTreeNode* node, bool& allow)>;
using TTVEditingEvent = std::function<void(TObject* sender, TTreeNode* node, bool& allow)>;
using TTVEditedEvent = std::function<void(TObject* sender, TTreeNode* node, UString& text)>;
using TTVCompareEvent = std::function<void(TObject* sender, TTreeNode* a, TTreeNode* b, intptr_t data, int& compare)>;
using TTVCustomDrawItemEvent =
    std::function<void(TObject* sender, TTreeNode* node, TCustomDrawState state, bool& defaultDraw)>;

class TTreeView : public TWinControl {
    PLAT_CLASS(TTreeView, TWinControl)
public:
    explicit TTreeView(TComponent* owner);
    ~TTreeView() override;

    TTreeNodes& Items() { return *items_; }
    TTreeNode* Selected() const { return selected_; }
    // Through OnChanging, which may refuse, then OnChange.
    void SetSelected(TTreeNode* node);
    TSortType SortType() const { return sortType_; }
    void SetSortType(TSortType type);
    bool AlphaSort(bool recurse = true);
    bool CustomSort(const std::function<int(TTreeNode*, TTreeNode*, intptr_t)>& compare, intptr_t data, bool recurse = true);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool r) { readOnly_ = r; }
    bool RightClickSelect() const { return rightClickSelect_; }
    void SetRightClickSelect(bool r) { rightClickSelect_ = r; }
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool h) { hotTrack_ = h; }
    TTreeNode* HotNode() const { return hot_; }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images) { images_ = images; Invalidate(); }
    TImageList* StateImages() const { return stateImages_; }
    void SetStateImages(TImageList* images) { stateImages_ = images; Invalidate(); }
    int ItemHeight() const { return 16; }
    int Indent() const { return 19; }
    // The node on the row at client y (x is not checked); null below the last row.
    TTreeNode* GetNodeAt(int x, int y) const;
    // The node's whole row across the client area; empty when it is not shown.
    TRect NodeRect(const TTreeNode* node) const;
    // Pixels the drawing is scrolled to the left.
    int ScrollX() const { return scrollX_; }
    TTreeNode* TopItem() const;
    void SetTopItem(TTreeNode* node);
    // The canvas of the custom-draw handler; valid only while it runs.
    TCanvas& Canvas();
    // Draws the visible rows as the widget shows them.
    void PaintTo(TBitmap& bitmap);
    TTreeNode* DropTarget() const { return dropTarget_; }
    // The node a drag from this tree carries.
    TTreeNode* DraggedNode() const { return dragged_; }

    // User entry points.
    bool UserSelect(TTreeNode* node);
    void UserToggle(TTreeNode* node);
    // In-place edit through the editor: opens it (OnEditing may refuse), types
    // `text` over the old one and presses Enter (OnEdited may change the text).
    bool UserEdit(TTreeNode* node, const UString& text);
    // Whether the in-place editor is open.
    bool IsEditing() const { return editNode_ != nullptr; }
    void UserHot(TTreeNode* node);
    void UserDblClick() override;
    // A left press and release fire OnClick, also on the node already selected, whose selection
    // (and so OnChange) does not change.
    bool ClicksOnRelease() const override { return true; }

    // Inside the scroll bars: the vertical one shows while the rows exceed the
    // client height, the horizontal one while the widest shown row (indent,
    // expand box, images and text) exceeds the client width.
    TRect ClientRect() const override;
    void Invalidate() override;
    bool DragOverAccepts(TControl* source, int x, int y, TDragState state) override;
    unsigned WantedKeys() const override;
    FlowKind Flow() const override { return FlowKind::Stretch; }
    TSize NaturalSize(int availableWidth) const override;

    TTVChangingEvent OnChanging;
    TTVChangedEvent OnChange;
    TTVChangedEvent OnDeletion;
    TTVExpandingEvent OnExpanding, OnCollapsing;
    TTVChangedEvent OnExpanded, OnCollapsed;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    TTVCompareEvent OnCompare;
    TTVCustomDrawItemEvent OnCustomDrawItem;

protected:
    // On the selected row's text, past the expand button of a tree.
    TPoint DefaultContextPoint() const override;
    void MouseDownDefault(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMoveDefault(TShiftState shift, int x, int y) override;
    void DragStarted() override { CancelClickEdit(); }
    void KeyDownDefault(uint16_t& key, TShiftState shift) override;
    void KeyPressDefault(char16_t& key) override;
    void DoExit() override;
    void GeometryChanged() override;
    bool MouseWheelDefault(TShiftState shift, int delta, TPoint mousePos) override;

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    std::vector<TTreeNode*> VisibleRows() const;
    void NodeRemoving(TTreeNode* node);
    void Resort(TTreeNode* parent);
    bool SortSiblings(TTreeNode* parent, const std::function<int(TTreeNode*, TTreeNode*)>& compare, bool recurse);
    int CompareForSort(TTreeNode* a, TTreeNode* b);
    // In-place editing: Enter or focus loss commits, Escape cancels.
    bool BeginEdit(TTreeNode* node);
    bool EndEdit(bool cancel);
    // Where the node's text starts, unscrolled.
    int TextLeft(const TTreeNode* node) const;
    // The widest shown row, unscrolled.
    int RowsWidth() const;
    // Scrolls across so the node's text start shows, when it does not.
    void KeepTextInView(const TTreeNode* node);
    TRect EditorRect() const;
    // Keeps the editor over its node's text; ends the edit when the node is no longer shown.
    void FollowEditor();
    // A click on the selected node edits it once the double-click time has passed.
    void ArmClickEdit(TTreeNode* node);
    void CancelClickEdit();
    // Rows that fit the client area, at least 1.
    int PageRows() const;
    void ScrollToRow(int row);
    void ScrollToX(int x);
    void UpdateScrollBars();
    void BarScroll(int bar, int code, int pos);

    std::unique_ptr<TTreeNodes> items_;
    TTreeNode* selected_ = nullptr;    // not owned
    TTreeNode* hot_ = nullptr;         // not owned
    TTreeNode* dropTarget_ = nullptr;  // not owned
    TTreeNode* dragged_ = nullptr;     // not owned
    int topRow_ = 0;
    int scrollX_ = 0;
    TSortType sortType_ = stNone;
    bool readOnly_ = false, rightClickSelect_ = false, hotTrack_ = false;
    TImageList* images_ = nullptr;       // not owned
    TImageList* stateImages_ = nullptr;  // not owned
    TBitmap* paintTarget_ = nullptr;     // set while painting
    std::unique_ptr<InplaceEditor> editor_;
    TTreeNode* editNode_ = nullptr;       // not owned; the node being edited
    TTimer* clickEditTimer_ = nullptr;    // owned as a component
    TTreeNode* clickEditNode_ = nullptr;  // not owned
    bool updatingBars_ = false;
    bool barsDirty_ = false;
};

}  // namespace plat::ui
