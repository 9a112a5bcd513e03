/*
 * Keeps a tree of text nodes and shows it as a scrolling list of rows. Nodes hang from their
 * parent's child list or from the root list, and a row is a node reached by walking only through
 * expanded nodes. Deletion takes a node out of those lists and marks it, but its memory stays
 * until the whole store goes, so a pointer held across an event handler can still be tested for
 * deletion. Structural changes run through attach and detach, then ask for a redraw and reposition
 * the inline editor. Input handlers share the selection, the scroll offsets and the node being
 * edited, and recheck them after code that can call out.
 */
#include "plat/ui/treeview.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <new>

#include "plat/rtl/exceptions.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/imglist.h"
#include "inplaceedit.h"
#include "scrollbars.h"
#include "ui_internal.h"

namespace plat::ui {

namespace {

// Testing a deleted node is valid because its memory lives in a NodeBlock that is released only
// with the whole store; the flag can be read long after Delete.
bool Usable(const TTreeNode* node) { return node && !node->Deleted(); }

// A node's text or pictures changed. Between BeginUpdate and EndUpdate the drawing waits for
// EndUpdate, which redraws the whole tree once.
void Redraw(const TTreeNode* node) {
    if (!node->Owner()->Updating()) node->TreeView()->Invalidate();
}

}  // namespace

// ---- TTreeNode ----

TTreeView* TTreeNode::TreeView() const { return owner_->Owner(); }

// Setting an equal text returns early, so it neither re-sorts nor redraws. A new text re-sorts
// only the node's own sibling list, and only under the two sort types that involve text; that sort
// cancels an edit running among those siblings.
void TTreeNode::SetText(UString text) {
    if (deleted_ || text == text_) return;
    text_ = std::move(text);
    TTreeView* tree = TreeView();
    if (tree->sortType_ == stText || tree->sortType_ == stBoth) tree->Resort(parent_);
    Redraw(this);
}

void TTreeNode::SetImageIndex(int i) { if (!deleted_) { imageIndex_ = i; Redraw(this); } }
void TTreeNode::SetSelectedIndex(int i) { if (!deleted_) { selectedIndex_ = i; Redraw(this); } }
void TTreeNode::SetStateIndex(int i) { if (!deleted_) { stateIndex_ = i; Redraw(this); } }
void TTreeNode::SetHasChildren(bool has) { if (!deleted_) { hasChildren_ = has; Redraw(this); } }

// The range test runs before the cast, so a negative index gives null instead of wrapping to a
// huge size_t.
TTreeNode* TTreeNode::Item(int index) const {
    return index >= 0 && index < Count() ? children_[static_cast<size_t>(index)] : nullptr;
}

// The stored index_ is only as good as the last Renumber: whatever reorders a sibling list must
// renumber it, since sibling lookup, Detach and insertion all rely on it.
int TTreeNode::Index() const { return deleted_ ? -1 : static_cast<int>(index_); }

// Counts the parent links, so a root is level 0 and its child level 1. Painting, hit testing and
// TextLeft multiply this by the indent.
int TTreeNode::Level() const {
    int level = 0;
    for (TTreeNode* p = parent_; p; p = p->parent_) ++level;
    return level;
}

// The position in a walk over all nodes, collapsed branches included, so the cost grows with the
// size of the tree. With roots A (child B) and C, the results are A 0, B 1, C 2.
int TTreeNode::AbsoluteIndex() const {
    if (deleted_) return -1;
    int index = 0;
    for (const TTreeNode* n = owner_->GetFirstNode(); n && n != this; n = n->GetNext()) ++index;
    return index;
}

TTreeNode* TTreeNode::getNextSibling() const {
    if (deleted_) return nullptr;
    const auto& siblings = parent_ ? parent_->children_ : owner_->roots_;
    // Adding one to index_ rather than subtracting one from the size keeps the unsigned arithmetic
    // from wrapping.
    return index_ + 1 < siblings.size() ? siblings[index_ + 1] : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
    if (deleted_) return nullptr;
    const auto& siblings = parent_ ? parent_->children_ : owner_->roots_;
    return index_ > 0 ? siblings[index_ - 1] : nullptr;
}

// Walks parents before their children, whether or not they are expanded: first child, else next
// sibling, else the next sibling of the nearest ancestor that has one. With roots A (child B) and
// C, B has no sibling, so the loop climbs to A and returns C.
TTreeNode* TTreeNode::GetNext() const {
    if (deleted_) return nullptr;
    if (!children_.empty()) return children_.front();
    for (const TTreeNode* n = this; n; n = n->parent_)
        if (TTreeNode* s = n->getNextSibling()) return s;
    return nullptr;
}

// The exact reverse of GetNext: the last, deepest descendant of the previous sibling, or the
// parent when there is no previous sibling. The first root has neither and gives null.
TTreeNode* TTreeNode::GetPrev() const {
    if (deleted_) return nullptr;
    TTreeNode* prev = getPrevSibling();
    if (!prev) return parent_;
    while (!prev->children_.empty()) prev = prev->children_.back();
    return prev;
}

// Like GetNext, but goes down only into an expanded node. It does not check that this node itself
// is visible, so a walk has to begin at a node that is, as VisibleRows does with the first root.
TTreeNode* TTreeNode::GetNextVisible() const {
    if (deleted_) return nullptr;
    if (expanded_ && !children_.empty()) return children_.front();
    for (const TTreeNode* n = this; n; n = n->parent_)
        if (TTreeNode* s = n->getNextSibling()) return s;
    return nullptr;
}

// Strict ancestry: a node is not its own parent here, so callers that must also catch the node
// itself, such as MoveTo and NodeRemoving, compare for it separately.
bool TTreeNode::HasAsParent(const TTreeNode* ancestor) const {
    if (!ancestor) return false;
    for (TTreeNode* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

// Visible means that every ancestor is expanded. It says nothing of scrolling: a visible node can
// lie above or below the client area.
bool TTreeNode::IsVisible() const {
    if (deleted_) return false;
    for (TTreeNode* p = parent_; p; p = p->parent_)
        if (!p->expanded_) return false;
    return true;
}

void TTreeNode::Expand(bool recurse) {
    if (deleted_) return;
    TTreeView* tree = TreeView();
    // HasChildren is asked rather than the child list, and the children are not read until after
    // OnExpanding, so a handler can fill the node at the moment it opens.
    if (!expanded_ && HasChildren()) {
        bool allow = true;
        rtl::Fire(tree->OnExpanding, tree, this, allow);
        // The handler may have refused, or deleted this very node; both leave the node closed.
        if (allow && !deleted_) {
            expanded_ = true;
            rtl::Fire(tree->OnExpanded, tree, this);
            tree->Invalidate();
            // Rows below this node have moved down, so an open editor must be placed over its
            // node's new position.
            tree->FollowEditor();
        }
    }
    if (recurse && !deleted_)
        for (TTreeNode* child : std::vector<TTreeNode*>(children_)) child->Expand(true);
}

// With recurse, descendants collapse before this node does, and they do so even when this node is
// already closed or its own OnCollapsing then refuses.
void TTreeNode::Collapse(bool recurse) {
    if (deleted_) return;
    TTreeView* tree = TreeView();
    if (recurse)
        for (TTreeNode* child : std::vector<TTreeNode*>(children_)) child->Collapse(true);
    if (!expanded_ || deleted_) return;
    bool allow = true;
    rtl::Fire(tree->OnCollapsing, tree, this, allow);
    if (!allow || deleted_) return;
    expanded_ = false;
    rtl::Fire(tree->OnCollapsed, tree, this);
    tree->Invalidate();
    // If the edited node has just been hidden by this collapse, FollowEditor cancels the edit
    // rather than moving the editor.
    tree->FollowEditor();
}

bool TTreeNode::Selected() const { return !deleted_ && TreeView()->selected_ == this; }

// Clearing acts only when this node holds the selection, so deselecting some other node leaves the
// current selection alone.
void TTreeNode::SetSelected(bool selected) {
    if (deleted_) return;
    if (selected) TreeView()->SetSelected(this);
    else if (Selected()) TreeView()->SetSelected(nullptr);
}

// Opens the ancestors, then scrolls as little as possible: a row above the view becomes the first,
// one below it the last. With a page of 5 rows and topRow_ 0, row 7 sets topRow_ to 3, which shows
// rows 3 to 7.
void TTreeNode::MakeVisible() {
    if (deleted_) return;
    for (TTreeNode* p = parent_; p; p = p->parent_) p->Expand(false);
    TTreeView* tree = TreeView();
    auto rows = tree->VisibleRows();
    int row = static_cast<int>(std::find(rows.begin(), rows.end(), this) - rows.begin());
    int page = std::max(1, tree->ClientHeight() / tree->ItemHeight());
    if (row < tree->topRow_) tree->topRow_ = row;
    else if (row >= tree->topRow_ + page) tree->topRow_ = row - page + 1;
    tree->Invalidate();
    tree->FollowEditor();
}

// A null destination stands for the root level. Nodes cannot move between trees, and a move under
// the node itself or one of its descendants is refused, as that would cut the branch off in a
// cycle.
bool TTreeNode::MoveTo(TTreeNode* destination, TNodeAttachMode mode) {
    if (deleted_ || (destination && (destination->deleted_ || destination->owner_ != owner_))) return false;
    if (destination == this || (destination && destination->HasAsParent(this))) return false;
    TTreeNode* parent = destination;
    size_t position = 0;
    // Detach comes before the position is worked out, since it renumbers the old siblings. Moving
    // A before C in A, B, C: once A is out, C has index 1, and inserting there gives B, A, C.
    owner_->Detach(this);
    switch (mode) {
        case naAddChild: case naAddChildFirst:
            position = mode == naAddChild ? owner_->SiblingsOf(parent).size() : 0;
            break;
        case naAdd: case naAddFirst:
            parent = destination ? destination->parent_ : nullptr;
            position = mode == naAdd ? owner_->SiblingsOf(parent).size() : 0;
            break;
        case naInsert:
            parent = destination ? destination->parent_ : nullptr;
            position = destination ? static_cast<size_t>(destination->Index()) : owner_->roots_.size();
            break;
    }
    owner_->Attach(this, parent, position);
    owner_->Changed();
    return true;
}

void TTreeNode::Delete() { if (!deleted_) owner_->Delete(this); }

void TTreeNode::DeleteChildren() {
    if (deleted_) return;
    // Delete erases from children_, so the loop runs over a copy. A child that a handler has
    // already deleted is skipped by the ownership test in Delete.
    for (TTreeNode* child : std::vector<TTreeNode*>(children_)) owner_->Delete(child);
}

// Copies the values and the whole subtree, replacing the present children. data_ is copied as a
// pointer, so both nodes then refer to the same object. The expanded state is not copied. An
// ancestor is refused as source because its branch contains this node, which is being rewritten.
void TTreeNode::Assign(const TTreeNode& source) {
    if (deleted_ || source.deleted_ || &source == this || HasAsParent(&source)) return;
    text_ = source.text_;
    data_ = source.data_;
    imageIndex_ = source.imageIndex_;
    selectedIndex_ = source.selectedIndex_;
    stateIndex_ = source.stateIndex_;
    hasChildren_ = source.hasChildren_;
    DeleteChildren();
    // Passing the text at creation lets a tree sorted by text place the new child at once; the
    // nested Assign then fills in the other fields, data_ included, and the deeper levels.
    for (TTreeNode* child : source.children_) owner_->AddChildObject(this, child->text_, nullptr)->Assign(*child);
    owner_->Changed();
}

bool TTreeNode::AlphaSort(bool recurse) {
    if (deleted_) return false;
    TTreeView* tree = TreeView();
    return tree->SortSiblings(this, [tree](TTreeNode* a, TTreeNode* b) { return tree->CompareForSort(a, b); }, recurse);
}

// Sorts this node's children. An empty compare function is refused here, whereas the tree's
// CustomSort falls back to AlphaSort.
bool TTreeNode::CustomSort(const std::function<int(TTreeNode*, TTreeNode*, intptr_t)>& compare, intptr_t data,
                           bool recurse) {
    if (deleted_ || !compare) return false;
    return TreeView()->SortSiblings(this, [&](TTreeNode* a, TTreeNode* b) { return compare(a, b, data); }, recurse);
}

bool TTreeNode::EditText() { return !deleted_ && TreeView()->BeginEdit(this); }

// ---- TTreeNodes ----

struct TTreeNodes::NodeBlock {
    // Nodes are built in raw storage, 256 to a block, and never move, so TTreeNode pointers stay
    // valid while the store grows. Copying is disabled because copied bytes would not be properly
    // constructed nodes.
    static constexpr size_t kNodes = 256;
    NodeBlock() = default;
    NodeBlock(const NodeBlock&) = delete;
    NodeBlock& operator=(const NodeBlock&) = delete;
    ~NodeBlock() {
        // Only the first `used` slots hold constructed objects; the rest is raw memory and must
        // not be destroyed. Deleted nodes are among them, as Delete only marks a node.
        for (size_t i = 0; i < used; ++i) At(i)->~TTreeNode();
    }
    TTreeNode* At(size_t i) { return std::launder(reinterpret_cast<TTreeNode*>(bytes + i * sizeof(TTreeNode))); }

    alignas(TTreeNode) unsigned char bytes[kNodes * sizeof(TTreeNode)];
    size_t used = 0;
};

TTreeNodes::TTreeNodes(TTreeView* tree) : tree_(tree) {}
// Defined here because destroying the stored blocks needs the complete NodeBlock type, which
// exists only in this source file.
TTreeNodes::~TTreeNodes() = default;

// Walks the tree rather than keeping a counter, so calling this or Item in a loop over all nodes
// takes quadratic time; stepping with GetNext does not.
int TTreeNodes::Count() const {
    int count = 0;
    for (const TTreeNode* n = GetFirstNode(); n; n = n->GetNext()) ++count;
    return count;
}

TTreeNode* TTreeNodes::Item(int index) const {
    TTreeNode* n = GetFirstNode();
    for (int i = 0; n && i < index; ++i) n = n->GetNext();
    return index >= 0 ? n : nullptr;
}

// Compares owner_ as well as the flag, so a node of another tree is turned away just like null or
// a deleted one.
bool TTreeNodes::Owns(const TTreeNode* node) const { return node && node->owner_ == this && !node->deleted_; }

TTreeNode* TTreeNodes::NewNode(const UString& text, void* data) {
    if (store_.empty() || store_.back()->used == NodeBlock::kNodes) store_.push_back(std::make_unique<NodeBlock>());
    NodeBlock& block = *store_.back();
    TTreeNode* node = new (block.bytes + block.used * sizeof(TTreeNode)) TTreeNode(this);
    // Counted only after construction has succeeded: if the constructor threw, the block's
    // destructor would not touch the slot. Slots of deleted nodes are not reused, so an old
    // pointer cannot come to mean a new node.
    ++block.used;
    node->text_ = text;
    node->data_ = data;
    return node;
}

void TTreeNodes::Renumber(std::vector<TTreeNode*>& siblings, size_t from) {
    for (size_t i = from; i < siblings.size(); ++i) siblings[i]->index_ = i;
}

// Inserts at the requested place, clamped to the end of the list, then renumbers from there. In a
// sorting tree the position is only provisional, since Resort puts the siblings in order straight
// afterwards. parent_ is set first so that a compare handler sees the node in its place.
void TTreeNodes::Attach(TTreeNode* node, TTreeNode* parent, size_t position) {
    auto& siblings = SiblingsOf(parent);
    position = std::min(position, siblings.size());
    siblings.insert(siblings.begin() + static_cast<ptrdiff_t>(position), node);
    Renumber(siblings, position);
    node->parent_ = parent;
    if (tree_->sortType_ == stText || tree_->sortType_ == stBoth || tree_->sortType_ == stData) tree_->Resort(parent);
}

// Relies on index_ being current to find the entry without a search, and closes the gap by
// renumbering from there. The node keeps its own children and its old index_ until Attach gives it
// a new one.
void TTreeNodes::Detach(TTreeNode* node) {
    auto& siblings = SiblingsOf(node->parent_);
    siblings.erase(siblings.begin() + static_cast<ptrdiff_t>(node->index_));
    Renumber(siblings, node->index_);
    node->parent_ = nullptr;
}

// All the add and insert methods end here. The reference is the parent for the child modes and a
// sibling for the others, and null means the root level. With siblings A, B, C and reference B,
// naAdd appends after C, naAddFirst goes before A and naInsert goes directly before B. A deleted
// or foreign reference gives null before a node is created.
TTreeNode* TTreeNodes::AddAt(TTreeNode* reference, TNodeAttachMode mode, const UString& text, void* data) {
    if (reference && !Owns(reference)) return nullptr;
    TTreeNode* node = NewNode(text, data);
    TTreeNode* parent = (mode == naAddChild || mode == naAddChildFirst) ? reference : reference ? reference->parent_ : nullptr;
    size_t position = SiblingsOf(parent).size();
    if (mode == naAddFirst || mode == naAddChildFirst) position = 0;
    if (mode == naInsert && reference) position = static_cast<size_t>(reference->Index());
    Attach(node, parent, position);
    Changed();
    return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const UString& text) { return AddAt(sibling, naAdd, text, nullptr); }
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const UString& text, void* data) { return AddAt(sibling, naAdd, text, data); }
TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const UString& text) { return AddAt(sibling, naAddFirst, text, nullptr); }
TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const UString& text) {
    return AddAt(parent, naAddChild, text, nullptr);
}
TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const UString& text, void* data) {
    return AddAt(parent, naAddChild, text, data);
}
TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const UString& text) {
    return AddAt(parent, naAddChildFirst, text, nullptr);
}
TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const UString& text) { return AddAt(sibling, naInsert, text, nullptr); }
TTreeNode* TTreeNodes::InsertObject(TTreeNode* sibling, const UString& text, void* data) {
    return AddAt(sibling, naInsert, text, data);
}

// Works in fixed stages: move the selection, collect the subtree, unlink it, mark it all deleted,
// fire the events, then release the contents. Handlers therefore see a tree that no longer reaches
// the nodes being deleted.
void TTreeNodes::Delete(TTreeNode* node) {
    if (!Owns(node)) return;
    // Must run while the node is still linked, because the new selection is chosen from its
    // siblings and parent.
    tree_->NodeRemoving(node);
    if (node->deleted_) return;  // a handler deleted it meanwhile
    // OnDeletion for the whole subtree, children before their parent.
    // Walked with a stack of its own: a long chain of single children must not exhaust the call stack.
    std::vector<TTreeNode*> order;
    // Each entry pairs a node with the index of the child to visit next. The index is advanced
    // before push_back, which may reallocate the vector. For A with children B and C the resulting
    // order is B, C, A.
    std::vector<std::pair<TTreeNode*, size_t>> pending{{node, 0}};
    while (!pending.empty()) {
        TTreeNode* n = pending.back().first;
        const size_t next = pending.back().second;
        if (next < n->children_.size()) {
            pending.back().second = next + 1;
            pending.push_back({n->children_[next], 0});
        } else {
            order.push_back(n);
            pending.pop_back();
        }
    }
    Detach(node);
    // The whole subtree is marked before the first OnDeletion, so a handler that tries to delete
    // or select one of these nodes has no effect. The tree's own pointers to them are dropped in
    // the same pass, and an edit is cancelled without storing its text.
    for (TTreeNode* n : order) {
        if (tree_->editNode_ == n) tree_->EndEdit(true);
        if (tree_->clickEditNode_ == n) tree_->CancelClickEdit();
        n->deleted_ = true;
        if (tree_->hot_ == n) tree_->hot_ = nullptr;
        if (tree_->dropTarget_ == n) tree_->dropTarget_ = nullptr;
        if (tree_->dragged_ == n) tree_->dragged_ = nullptr;
    }
    for (TTreeNode* n : order) rtl::Fire(tree_->OnDeletion, tree_, n);
    for (TTreeNode* n : order) {
        // Freed only now because OnDeletion handlers may still read the text. Swapping with an
        // empty temporary gives the memory back, which matters as the node object itself stays
        // until the store goes.
        std::vector<TTreeNode*>().swap(n->children_);
        UString().swap(n->text_);
    }
    Changed();
}

void TTreeNodes::Clear() {
    // Dropped first so that NodeRemoving has nothing to move; otherwise the selection would hop
    // from root to root, firing OnChanging and OnChange for each.
    tree_->selected_ = nullptr;
    for (TTreeNode* root : std::vector<TTreeNode*>(roots_)) {
        if (root->deleted_) continue;
        Delete(root);
    }
    tree_->selected_ = nullptr;
    tree_->topRow_ = 0;
}

// The update bracket reduces the redraws requested by Changed for all the deletions and additions
// to one at the end.
void TTreeNodes::Assign(const TTreeNodes& source) {
    if (&source == this) return;
    BeginUpdate();
    Clear();
    for (TTreeNode* root : source.roots_) AddObject(nullptr, root->text_, nullptr)->Assign(*root);
    EndUpdate();
}

// Calls nest: only the EndUpdate that brings the count back to zero refreshes the tree, and one
// without a matching BeginUpdate is ignored.
void TTreeNodes::BeginUpdate() { ++updateCount_; }
void TTreeNodes::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TTreeNodes::Changed() {
    if (updateCount_ > 0) return;
    tree_->Invalidate();
    tree_->FollowEditor();
}

// ---- TTreeView ----

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner), items_(std::make_unique<TTreeNodes>(this)) {
    color_ = clWindow;
    BitmapWidget* widget = AttachBitmapView(this);
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->setMouseTracking(true);
    EnsureScrollBars(this, [this](int bar, int code, int pos) {
        BarScroll(bar, code, pos);
    });
}

TRect TTreeView::ClientRect() const {
    EnsureLayout();
    // Bars appearing or vanishing change the client size, so pending work on them is finished
    // before the size is reported. The const_cast is needed because this happens inside a const
    // getter.
    if (barsDirty_) const_cast<TTreeView*>(this)->UpdateScrollBars();
    if (ScrollBars* bars = ScrollBarsOf(this)) return bars->Client(width_, height_);
    return Rect(0, 0, width_, height_);
}

// Counting the rows takes a walk over the tree: the bars catch up when the
// client size is next read, or on the next pass of the loop.
void TTreeView::Invalidate() {
    // The flag merges many invalidations into one posted update. The posted call tests it again,
    // as ClientRect may have brought the bars up to date in the meantime.
    if (!barsDirty_) {
        barsDirty_ = true;
        if (Application) Application->Post([this] { if (barsDirty_) UpdateScrollBars(); }, this);
    }
    TWinControl::Invalidate();
}

void TTreeView::GeometryChanged() {
    UpdateScrollBars();
    FollowEditor();
}

// Counts whole rows only: a height of 100 with rows of 16 gives 6. The minimum of 1 keeps paging
// moving in a very low control.
int TTreeView::PageRows() const { return std::max(1, ClientHeight() / ItemHeight()); }

void TTreeView::UpdateScrollBars() {
    auto* widget = static_cast<BitmapWidget*>(WidgetOf(this));
    ScrollBars* bars = ScrollBarsOf(this);
    // updatingBars_ stops recursion: setting a bar can change the geometry, and GeometryChanged
    // and ClientRect both lead back here.
    if (updatingBars_ || !widget || !widget->control || !bars) return;  // not while the tree goes
    updatingBars_ = true;
    barsDirty_ = false;
    const int rows = static_cast<int>(VisibleRows().size());
    const int width = RowsWidth();
    // Each bar narrows the other's room: twice settles it.
    for (int pass = 0; pass < 2; ++pass) {
        bars->Set(SB_HORZ, 0, width - 1, ClientWidth(), scrollX_);
        bars->Set(SB_VERT, 0, rows - 1, PageRows(), topRow_);
    }
    // Rows that got narrower, or a wider client, pull the drawing back.
    const int x = bars->Shown(SB_HORZ) ? bars->Get(SB_HORZ).Pos : 0;
    updatingBars_ = false;
    if (x != scrollX_) {
        scrollX_ = x;
        // The base class version is called on purpose: the tree's own Invalidate would mark the
        // bars dirty again and schedule another update.
        TWinControl::Invalidate();
        FollowEditor();
    }
}

// Measured as the canvas draws the text (no accelerator stripping), with one
// set of metrics for every row.
int TTreeView::RowsWidth() const {
    const QFontMetrics metrics(ToQtFont(font_));
    int width = 0;
    for (const TTreeNode* node : VisibleRows())
        width = std::max(width, TextLeft(node) + metrics.horizontalAdvance(ToQt(node->text_)) + 2);
    return width;
}

void TTreeView::ScrollToX(int x) {
    // The largest offset puts the right end of the widest row at the client's edge: rows 300 wide
    // in a client of 200 allow 0 to 100. Callers may pass values out of range and rely on this.
    x = std::clamp(x, 0, std::max(0, RowsWidth() - ClientWidth()));
    if (x == scrollX_) return;
    scrollX_ = x;
    Invalidate();
    UpdateScrollBars();  // the bar follows at once
    FollowEditor();
}

// Only when the text start is out of view, so moving between visible nodes
// never scrolls; the node's expand box comes into view with it.
void TTreeView::KeepTextInView(const TTreeNode* node) {
    if (!Usable(node) || !node->IsVisible()) return;
    const int text = TextLeft(node);
    if (text >= scrollX_ && text < scrollX_ + ClientWidth()) return;
    // Lands 2 pixels left of the node's expand box, which is drawn at 2 plus level times indent.
    ScrollToX(node->Level() * Indent());
}

void TTreeView::ScrollToRow(int row) {
    const int rows = static_cast<int>(VisibleRows().size());
    // The last page stays full: 10 rows with 4 to a page allow a topRow_ of 0 to 6, and fewer rows
    // than a page allow only 0.
    row = std::clamp(row, 0, std::max(0, rows - PageRows()));
    if (row == topRow_) return;
    topRow_ = row;
    Invalidate();
    UpdateScrollBars();  // the bar follows at once
    FollowEditor();
}

// Every thumb move scrolls (the tree tracks the thumb).
void TTreeView::BarScroll(int bar, int code, int pos) {
    if (bar == SB_HORZ) {
        constexpr int kLine = 8;
        const int page = std::max(1, ClientWidth());
        switch (code) {
            case SB_LINEUP: ScrollToX(scrollX_ - kLine); break;
            case SB_LINEDOWN: ScrollToX(scrollX_ + kLine); break;
            case SB_PAGEUP: ScrollToX(scrollX_ - page); break;
            case SB_PAGEDOWN: ScrollToX(scrollX_ + page); break;
            case SB_THUMBTRACK: case SB_THUMBPOSITION: ScrollToX(pos); break;
            case SB_TOP: ScrollToX(0); break;
            case SB_BOTTOM: ScrollToX(RowsWidth()); break;
            default: break;
        }
        return;
    }
    switch (code) {
        case SB_LINEUP: ScrollToRow(topRow_ - 1); break;
        case SB_LINEDOWN: ScrollToRow(topRow_ + 1); break;
        case SB_PAGEUP: ScrollToRow(topRow_ - PageRows()); break;
        case SB_PAGEDOWN: ScrollToRow(topRow_ + PageRows()); break;
        case SB_THUMBTRACK: case SB_THUMBPOSITION: ScrollToRow(pos); break;
        case SB_TOP: ScrollToRow(0); break;
        case SB_BOTTOM: ScrollToRow(static_cast<int>(VisibleRows().size())); break;
        default: break;
    }
}

// Without a visible vertical bar the wheel is reported as not handled. The system's line count is
// capped at one page so that a large setting does not jump over rows.
bool TTreeView::MouseWheelDefault(TShiftState, int delta, TPoint) {
    ScrollBars* bars = ScrollBarsOf(this);
    if (!bars || !bars->Shown(SB_VERT)) return false;
    ScrollToRow(topRow_ - WheelLines(delta, std::min(SystemWheelScrollLines(), PageRows())));
    return true;
}

TTreeView::~TTreeView() {
    // Cleared before the editor goes, so that a late FollowEditor or EndEdit finds no edit running
    // and leaves the editor alone.
    editNode_ = nullptr;
    editor_.reset();
    DetachBitmapView(this);
    // Nodes go silently with the tree.
    OnDeletion = nullptr;
    OnChanging = nullptr;
    OnChange = nullptr;
}

TSize TTreeView::NaturalSize(int) const { return {121, 97}; }

// While editing, Enter, Escape and Tab belong to the editor.
unsigned TTreeView::WantedKeys() const { return DLGC_WANTARROWS | DLGC_WANTCHARS | (editNode_ ? DLGC_WANTALLKEYS : 0); }

// Asks OnChanging first and reports through OnChange afterwards. The node is tested again in
// between because the handler may have deleted it. A null node clears the selection and passes
// through the same two events.
void TTreeView::SetSelected(TTreeNode* node) {
    if (node && !items_->Owns(node)) return;
    if (node == selected_) return;
    bool allow = true;
    rtl::Fire(OnChanging, this, node, allow);
    if (!allow || (node && node->deleted_)) return;
    selected_ = node;
    Invalidate();
    rtl::Fire(OnChange, this, node);
}

// Before `node` goes: a selection inside its subtree moves to the next
// sibling, else the parent, else the previous sibling.
void TTreeView::NodeRemoving(TTreeNode* node) {
    if (!selected_ || (selected_ != node && !selected_->HasAsParent(node))) return;
    TTreeNode* next = node->getNextSibling();
    if (!next) next = node->parent_;
    if (!next) next = node->getPrevSibling();
    SetSelected(next);
    // The deleted node can never stay selected, even when the move was refused.
    if (selected_ == node || (selected_ && selected_->HasAsParent(node))) selected_ = nullptr;
}

// Switching to stNone leaves the current order as it is; any other new type sorts the whole tree
// at once.
void TTreeView::SetSortType(TSortType type) {
    if (type == sortType_) return;
    sortType_ = type;
    if (type != stNone) AlphaSort(true);
}

// An assigned OnCompare replaces the text comparison entirely, and a handler that leaves the
// result alone makes the two nodes equal.
int TTreeView::CompareForSort(TTreeNode* a, TTreeNode* b) {
    int result = 0;
    if (OnCompare) {
        rtl::Fire(OnCompare, this, a, b, intptr_t(0), result);
        return result;
    }
    return rtl::AnsiCompareStr(a->text_, b->text_);
}

void TTreeView::Resort(TTreeNode* parent) {
    if (sortType_ == stNone) return;
    SortSiblings(parent, [this](TTreeNode* a, TTreeNode* b) { return CompareForSort(a, b); }, false);
}

bool TTreeView::SortSiblings(TTreeNode* parent, const std::function<int(TTreeNode*, TTreeNode*)>& compare, bool recurse) {
    // Re-sorting the node being edited ends its edit.
    if (editNode_ && editNode_->parent_ == parent) EndEdit(true);
    auto& siblings = items_->SiblingsOf(parent);
    // Sorting works on a copy because a compare handler can alter the live list. If the copy no
    // longer holds exactly the same nodes, it is dropped and the live list stays as the handler
    // left it.
    std::vector<TTreeNode*> sorted = siblings;
    StableMergeSort<TTreeNode>(sorted, compare);
    // A handler may have changed the tree while comparing: keep only a true permutation.
    if (sorted.size() == siblings.size() && std::is_permutation(sorted.begin(), sorted.end(), siblings.begin())) {
        siblings = sorted;
        TTreeNodes::Renumber(siblings, 0);
    }
    if (recurse)
        for (TTreeNode* child : std::vector<TTreeNode*>(siblings)) SortSiblings(child, compare, true);
    Invalidate();
    FollowEditor();
    return true;
}

bool TTreeView::AlphaSort(bool recurse) {
    return SortSiblings(nullptr, [this](TTreeNode* a, TTreeNode* b) { return CompareForSort(a, b); }, recurse);
}

bool TTreeView::CustomSort(const std::function<int(TTreeNode*, TTreeNode*, intptr_t)>& compare, intptr_t data,
                           bool recurse) {
    if (!compare) return AlphaSort(recurse);
    return SortSiblings(nullptr, [&](TTreeNode* a, TTreeNode* b) { return compare(a, b, data); }, recurse);
}

// Built afresh on each call, at a cost proportional to the rows shown when everything is scrolled
// through. The index in this list is the row number that topRow_ refers to.
std::vector<TTreeNode*> TTreeView::VisibleRows() const {
    std::vector<TTreeNode*> rows;
    for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextVisible()) rows.push_back(n);
    return rows;
}

TTreeNode* TTreeView::GetNodeAt(int, int y) const {
    // Needed because integer division rounds toward zero: a y of -1 would otherwise hit the top
    // row. With topRow_ 3 and rows of 16, a y of 40 gives row 3 + 2 = 5. The x position plays no
    // part.
    if (y < 0) return nullptr;
    auto rows = VisibleRows();
    size_t row = static_cast<size_t>(topRow_ + y / ItemHeight());
    return row < rows.size() ? rows[row] : nullptr;
}

// The rectangle is in client coordinates and spans the full width. A row scrolled out above has a
// negative top; a node hidden in a collapsed branch gives an empty rectangle.
TRect TTreeView::NodeRect(const TTreeNode* node) const {
    auto rows = VisibleRows();
    auto it = std::find(rows.begin(), rows.end(), node);
    if (it == rows.end()) return {};
    int top = (static_cast<int>(it - rows.begin()) - topRow_) * ItemHeight();
    return Rect(0, top, ClientWidth(), top + ItemHeight());
}

TTreeNode* TTreeView::TopItem() const {
    auto rows = VisibleRows();
    // topRow_ can lie past the end after rows have gone, hence the test before indexing.
    return static_cast<size_t>(topRow_) < rows.size() ? rows[static_cast<size_t>(topRow_)] : nullptr;
}

void TTreeView::SetTopItem(TTreeNode* node) {
    auto rows = VisibleRows();
    auto it = std::find(rows.begin(), rows.end(), node);
    if (it != rows.end()) topRow_ = static_cast<int>(it - rows.begin());
    Invalidate();
    FollowEditor();
}

TCanvas& TTreeView::Canvas() {
    if (!paintTarget_) throw rtl::Exception(u"Canvas does not allow drawing");
    return paintTarget_->Canvas();
}

void TTreeView::PaintTo(TBitmap& bitmap) {
    bitmap.SetSize(std::max(ClientWidth(), 0), std::max(ClientHeight(), 0));
    bitmap.Fill(color_);
    TCanvas& canvas = bitmap.Canvas();
    paintTarget_ = &bitmap;
    // Clears paintTarget_ on every way out, including an exception from a handler, so Canvas()
    // goes back to throwing once painting is over.
    struct Reset { TBitmap*& target; ~Reset() { target = nullptr; } } reset{paintTarget_};
    auto rows = VisibleRows();
    for (size_t i = static_cast<size_t>(std::max(topRow_, 0)); i < rows.size(); ++i) {
        TTreeNode* node = rows[i];
        int top = (static_cast<int>(i) - topRow_) * ItemHeight();
        if (top >= bitmap.Height()) break;
        int x = 2 + node->Level() * Indent() - scrollX_;
        bool selected = node == selected_;
        TCustomDrawState state = (selected ? cdsSelected : 0) | (selected && Focused() && !editNode_ ? cdsFocused : 0) |
                                 (hotTrack_ && node == hot_ ? cdsHot : 0);
        // Font and brush are set anew for each row, so what OnCustomDrawItem or a selected row
        // changed in them does not carry over to the next.
        canvas.Font().Assign(font_);
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = selected ? clHighlight : color_;
        if (selected) canvas.Font().SetColor(clHighlightText);
        bool defaultDraw = true;
        if (OnCustomDrawItem) {
            rtl::Fire(OnCustomDrawItem, this, node, state, defaultDraw);
            // The row list was taken before the handler ran and no longer matches the tree, so
            // painting stops here.
            if (node->deleted_) break;
        }
        if (!defaultDraw) continue;
        // The expand box, then the state image, the image and the text.
        if (node->HasChildren()) {
            canvas.Pen().Color = clBtnShadow;
            TColor savedBrush = canvas.Brush().Color;
            canvas.Brush().Color = clWindow;
            canvas.Rectangle(Rect(x, top + 4, x + 9, top + 13));
            canvas.Pen().Color = clBlack;
            canvas.MoveTo(x + 2, top + 8);
            canvas.LineTo(x + 7, top + 8);
            // The vertical stroke turns the minus into a plus for a closed node.
            if (!node->expanded_) { canvas.MoveTo(x + 4, top + 6); canvas.LineTo(x + 4, top + 11); }
            canvas.Brush().Color = savedBrush;
        }
        // From here to the text, the steps in x must match TextLeft, which the editor's position
        // and the scroll width are based on.
        x += 14;
        if (stateImages_ && node->stateIndex_ >= 0 && node->stateIndex_ < stateImages_->Count()) {
            stateImages_->Draw(canvas, x, top, node->stateIndex_);
            x += stateImages_->Width();
        }
        int image = selected ? node->selectedIndex_ : node->imageIndex_;
        if (images_ && image >= 0 && image < images_->Count()) {
            images_->Draw(canvas, x, top, image);
            x += images_->Width() + 2;
        }
        canvas.TextOut(x, top + (ItemHeight() - canvas.TextHeight(node->text_)) / 2, node->text_);
    }
    // Where the keyboard is: the selected row, or the whole tree when none is selected.
    if (ShowsKeyboardFocus(this)) {
        TRect frame = Rect(0, 0, bitmap.Width(), bitmap.Height());
        for (size_t i = static_cast<size_t>(std::max(topRow_, 0)); i < rows.size(); ++i)
            if (rows[i] == selected_) {
                const int top = (static_cast<int>(i) - topRow_) * ItemHeight();
                frame = Rect(0, top, bitmap.Width(), top + ItemHeight());
            }
        DrawFocusFrame(bitmap, frame);
    }
}

// The entry for selection by the user: it obeys the enabled state, which SetSelected does not. The
// result is false when OnChanging refused.
bool TTreeView::UserSelect(TTreeNode* node) {
    if (!EnabledChain() || !items_->Owns(node)) return false;
    SetSelected(node);
    return selected_ == node;
}

void TTreeView::UserToggle(TTreeNode* node) {
    if (!EnabledChain() || !items_->Owns(node)) return;
    if (node->expanded_) node->Collapse(false);
    else node->Expand(false);
}

// Plays a user's edit through the real editor: opens it, replaces the whole text and confirms. The
// link is tested because handlers run on the way can destroy the tree.
bool TTreeView::UserEdit(TTreeNode* node, const UString& text) {
    ViewLink link = LinkOf(this);
    if (!BeginEdit(node) || !Alive(link)) return false;
    editor_->SelectAll();
    TypeAndEnter(this, text, [&] { return editNode_ == node; });
    return Alive(link) && !node->deleted_;
}

void TTreeView::UserHot(TTreeNode* node) {
    if (!hotTrack_ || node == hot_) return;
    hot_ = items_->Owns(node) ? node : nullptr;
    Invalidate();
}

// The node is noted before the base class runs its double-click handling, which may change the
// selection or delete the node; that is why it is tested again before toggling.
void TTreeView::UserDblClick() {
    CancelClickEdit();
    TTreeNode* node = selected_;
    TControl::UserDblClick();
    if (Usable(node) && items_->Owns(node) && node->HasChildren()) UserToggle(node);
}

TPoint TTreeView::DefaultContextPoint() const {
    TTreeNode* node = Selected();
    if (node == nullptr) return TWinControl::DefaultContextPoint();
    node->MakeVisible();
    const TRect row = NodeRect(node);
    if (row.Bottom <= row.Top) return TWinControl::DefaultContextPoint();
    // A press on the expand button would fold the node instead.
    const int x = std::min(ClientWidth() - 1, Indent() * (node->Level() + 1) + 8);
    return TPoint{std::max(0, x), (row.Top + row.Bottom) / 2};
}

void TTreeView::MouseDownDefault(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) dragged_ = nullptr;  // a press off a node's text drags no node
    CancelClickEdit();
    if (editNode_) {
        // A press in the tree outside the editor ends the edit.
        ViewLink link = LinkOf(this);
        EndEdit(false);
        if (!Alive(link)) return;
    }
    TTreeNode* node = GetNodeAt(x, y);
    if (!node) return;
    int boxLeft = 2 + node->Level() * Indent() - scrollX_;
    // The sensitive strip is 12 pixels wide and as high as the row, somewhat more than the drawn
    // 9-pixel box. A press here toggles the node without selecting it.
    if (button == mbLeft && node->HasChildren() && x >= boxLeft && x < boxLeft + 12) {
        UserToggle(node);
        return;
    }
    if (button == mbLeft || (button == mbRight && rightClickSelect_)) {
        // Read before UserSelect changes it: only a plain press on a node that was already
        // selected may start a delayed edit, so the press that selects a node does not.
        const bool wasSelected = node == selected_;
        UserSelect(node);
        if (button == mbLeft) {
            // Stays null when the selection was refused, so such a node cannot be dragged.
            dragged_ = selected_ == node ? node : nullptr;
            if (wasSelected && dragged_ && !(shift & (ssShift | ssCtrl | ssAlt | ssDouble))) ArmClickEdit(node);
        }
    }
}

void TTreeView::MouseMoveDefault(TShiftState shift, int x, int y) {
    if (shift & ssLeft) CancelClickEdit();  // a drag, not a click
    UserHot(GetNodeAt(x, y));
}

// Setting key to 0 marks it as used. While an edit runs, keys go to the editor first; otherwise F2
// starts an edit and the arrow keys, Home and End move the selection or fold nodes.
void TTreeView::KeyDownDefault(uint16_t& key, TShiftState shift) {
    CancelClickEdit();
    if (editNode_) {
        EditorKeyDown(*editor_, this, key, shift, [this](bool cancel) { EndEdit(cancel); });
        return;
    }
    TTreeNode* node = selected_;
    if (key == VK_F2 && !(shift & (ssShift | ssCtrl | ssAlt))) {
        if (node && BeginEdit(node)) key = 0;
        return;
    }
    auto rows = VisibleRows();
    if (!node) {
        if ((key == VK_DOWN || key == VK_HOME) && !rows.empty()) UserSelect(rows.front());
        return;
    }
    // The selection can sit inside a collapsed branch and then has no row. Up and Down do nothing
    // in that case, while Home and End still work.
    auto it = std::find(rows.begin(), rows.end(), node);
    ViewLink link = LinkOf(this);
    // The selected node stays in view.
    struct Follow {
        TTreeView* tree;
        ViewLink& link;
        uint16_t& key;
        // Runs on leaving the method, after key has been set to 0. An unused key returns early
        // with key unchanged and so does not scroll. The link is tested before the tree is
        // touched, since a handler may have destroyed it.
        ~Follow() {
            if (!key && Alive(link) && tree->selected_ && tree->selected_->IsVisible()) {
                tree->selected_->MakeVisible();
                if (Alive(link)) tree->KeepTextInView(tree->selected_);
            }
        }
    } follow{this, link, key};
    switch (key) {
        case VK_DOWN: if (it != rows.end() && it + 1 != rows.end()) UserSelect(*(it + 1)); break;
        case VK_UP: if (it != rows.end() && it != rows.begin()) UserSelect(*(it - 1)); break;
        case VK_HOME: if (!rows.empty()) UserSelect(rows.front()); break;
        case VK_END: if (!rows.empty()) UserSelect(rows.back()); break;
        case VK_RIGHT:
            if (!node->expanded_ && node->HasChildren()) node->Expand(false);
            else if (node->getFirstChild()) UserSelect(node->getFirstChild());
            break;
        case VK_LEFT:
            if (node->expanded_) node->Collapse(false);
            else if (node->parent_) UserSelect(node->parent_);
            break;
        default: return;
    }
    key = 0;
}

void TTreeView::KeyPressDefault(char16_t& key) {
    if (editNode_ && editor_->KeyPress(key)) key = 0;
}

void TTreeView::DoExit() {
    CancelClickEdit();
    ViewLink link = LinkOf(this);
    if (editNode_) EndEdit(false);
    if (Alive(link)) TWinControl::DoExit();
}

// Starts an edit only if the tree is enabled and not read-only and OnEditing agrees. Ending the
// previous edit, the event, scrolling and taking the focus can each run handlers, so the tree and
// the node are tested again before the editor opens. Asking for the node already being edited
// succeeds without a new event.
bool TTreeView::BeginEdit(TTreeNode* node) {
    if (!EnabledChain() || readOnly_ || !items_->Owns(node)) return false;
    if (editNode_ == node) return true;
    ViewLink link = LinkOf(this);
    if (editNode_) {
        EndEdit(false);
        if (!Alive(link) || node->deleted_) return false;
    }
    CancelClickEdit();
    bool allow = true;
    rtl::Fire(OnEditing, this, node, allow);
    if (!Alive(link) || !allow || node->deleted_) return false;
    if (!node->IsVisible()) node->MakeVisible();
    if (Alive(link)) KeepTextInView(node);
    if (Alive(link) && !Focused()) UserFocus();
    if (!Alive(link) || node->deleted_ || !node->IsVisible()) return false;
    if (editNode_) return editNode_ == node;  // a handler started another edit
    if (!editor_) {
        editor_ = std::make_unique<InplaceEditor>(this);
        editor_->OnChange = [this] { FollowEditor(); };
    }
    editNode_ = node;
    editor_->Open(EditorRect(), node->text_);
    Invalidate();
    return true;
}

bool TTreeView::EndEdit(bool cancel) {
    if (!editNode_) return false;
    TTreeNode* node = editNode_;
    UString text = editor_->Text();
    // Cleared before the editor closes, so that a nested EndEdit or FollowEditor caused by closing
    // it does nothing. The text has to be read before that.
    editNode_ = nullptr;
    editor_->Close();
    Invalidate();
    // A cancelled edit leaves the node's text as it was and fires no OnEdited.
    if (cancel || !Usable(node)) return false;
    ViewLink link = LinkOf(this);
    rtl::Fire(OnEdited, this, node, text);
    if (!Alive(link) || node->deleted_) return false;
    node->SetText(text);
    return true;
}

// Where the text begins, not counting horizontal scrolling; callers compare with scrollX_ or
// subtract it. With an indent of 19, a level 1 node without images starts at 2 + 19 + 14 = 35, and
// a 16-pixel image adds 18.
int TTreeView::TextLeft(const TTreeNode* node) const {
    int x = 2 + node->Level() * Indent() + 14;
    if (stateImages_ && node->stateIndex_ >= 0 && node->stateIndex_ < stateImages_->Count()) x += stateImages_->Width();
    int image = node == selected_ ? node->selectedIndex_ : node->imageIndex_;
    if (images_ && image >= 0 && image < images_->Count()) x += images_->Width() + 2;
    return x;
}

// Over the node's text as scrolled, growing with the edited text.
TRect TTreeView::EditorRect() const {
    TRect row = NodeRect(editNode_);
    int left = TextLeft(editNode_) - 2 - scrollX_;
    int width = std::max(TextWidth(font_, editor_->EditText()) + 16, 48);
    // Cut off at the client's right edge but at least 16 wide. With left 100 and width 48 the
    // right side is 148; in a client 120 wide it is 120, and in one 110 wide it is 116.
    return Rect(left, row.Top, std::max(std::min(left + width, ClientWidth()), left + 16), row.Bottom);
}

// To be called after whatever can move or hide rows. It moves the editor along with its node, or
// cancels the edit once the node is deleted or hidden in a collapsed branch.
void TTreeView::FollowEditor() {
    if (!editNode_) return;
    if (!Usable(editNode_) || !editNode_->IsVisible()) {
        EndEdit(true);
        return;
    }
    editor_->Place(EditorRect());
}

void TTreeView::ArmClickEdit(TTreeNode* node) {
    plat::ui::ArmClickEdit<TTreeNode>(this, clickEditTimer_, clickEditNode_, node, [this](TTreeNode* target) {
        // The conditions are checked when the delay has run out, because the selection, the focus
        // or the node itself may have changed since the press.
        if (Usable(target) && target == selected_ && !mouseDown_ && !editNode_ && Focused()) BeginEdit(target);
    });
}

void TTreeView::CancelClickEdit() { plat::ui::CancelClickEdit(clickEditTimer_, clickEditNode_); }

bool TTreeView::DragOverAccepts(TControl* source, int x, int y, TDragState state) {
    TTreeNode* target = GetNodeAt(x, y);
    // Set before the base class is asked, so that code run from there can already read the target.
    // It is cleared again when the drop is refused or the drag leaves.
    dropTarget_ = target;
    // A node never goes under itself or one of its own descendants.
    if (source == this && dragged_ && target && (target == dragged_ || target->HasAsParent(dragged_))) {
        dropTarget_ = nullptr;
        return false;
    }
    bool accept = TControl::DragOverAccepts(source, x, y, state);
    if (!accept || state == dsDragLeave) dropTarget_ = nullptr;
    return accept;
}

}  // namespace plat::ui
