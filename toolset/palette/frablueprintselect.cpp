/*
 * Displays copies of the standard and custom palette trees for one blueprint type and reports the
 * selected blueprint's ResRef to a callback. SetBlueprintType fetches the source trees from
 * g_pPaletteTreeSource and copies them. Selection, page change, double-click, Enter and the Select
 * item all end in SelectionChanged, which updates chosen_, the commands and then the callback. New
 * and Edit Copy work through the source and afterwards recopy its custom tree. A copy has the same
 * node order as its source, so an absolute index identifies the same node in both.
 */
#include "palette/frablueprintselect.h"

#include "palette/paletteloader.h"
#include "services/localize.h"

using namespace plat::ui;

// Not freed here. While it is null, SetBlueprintType leaves both trees empty and both commands
// stay disabled.
TPaletteTreeSource* g_pPaletteTreeSource = nullptr;

namespace {

constexpr uint16_t kEnter = 13;

// Tag 1 Standard, 2 Custom, 3 Select, 4 New, 5 Edit Copy.
constexpr LocalizationEntry kSelectLocalization[] = {
    {-1, -1, -1}, {5835, 7221, 7221}, {6593, 7222, 7222}, {7863, -1, -1}, {67380, -1, -1}, {7840, -1, -1}};

// Both trees share the frame's handlers, which ignore the sender and ask VisibleTree which tree is
// meant.
TTreeView* AddTree(TfraBlueprintSelect* frame, TTabSheet* page, const char* name) {
    auto* tree = New<TTreeView>(frame, page, name);
    tree->SetTag(-1);
    tree->SetAlign(alClient);
    tree->SetReadOnly(true);
    tree->SetRightClickSelect(true);
    tree->OnChange = [frame](TObject* s, TTreeNode*) { frame->tvChange(s); };
    tree->OnDblClick = [frame](TObject* s) { frame->tvDblClick(s); };
    tree->OnKeyDown = [frame](TObject* s, uint16_t& key, TShiftState shift) { frame->tvKeyDown(s, key, shift); };
    tree->OnMouseDown = [frame](TObject* s, TMouseButton b, TShiftState shift, int x, int y) {
        frame->tvMouseDown(s, b, shift, x, y);
    };
    return tree;
}

TTabSheet* AddPage(TfraBlueprintSelect* frame, TPageControl* control, const char* name, int tag) {
    auto* page = new TTabSheet(frame);
    page->SetName(name);
    page->SetTag(tag);
    page->SetPageControl(control);
    return page;
}

}  // namespace

TfraBlueprintSelect::TfraBlueprintSelect(plat::rtl::TComponent* owner) : TFrame(owner) {
    SetName("fraBlueprintSelect");
    SetBounds(0, 0, 240, 300);
    pButtons = New<TPanel>(this, this, "pButtons");
    pButtons->SetTag(-1);
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(33);
    pButtons->SetCaption(u"");
    pcPalettes = New<TPageControl>(this, this, "pcPalettes");
    pcPalettes->SetTag(-1);
    pcPalettes->SetAlign(alClient);
    pcPalettes->OnChange = [this](TObject* s) { pcPalettesChange(s); };
    tsStandard = AddPage(this, pcPalettes, "tsStandard", 1);
    tsCustom = AddPage(this, pcPalettes, "tsCustom", 2);
    tvStandard = AddTree(this, tsStandard, "tvStandard");
    tvCustom = AddTree(this, tsCustom, "tvCustom");
    pcPalettes->SetActivePage(tsStandard);

    alBlueprints = new TActionList(this);
    alBlueprints->SetName("alBlueprints");
    actNew = new TAction(this);
    actNew->SetName("actNew");
    actNew->SetTag(4);
    actNew->SetCaption(u"New");
    actNew->SetActionList(alBlueprints);
    actNew->SetOnExecute([this](TObject* s) { actNewExecute(s); });
    actEditCopy = new TAction(this);
    actEditCopy->SetName("actEditCopy");
    actEditCopy->SetTag(5);
    actEditCopy->SetCaption(u"Edit Copy");
    actEditCopy->SetActionList(alBlueprints);
    actEditCopy->SetOnExecute([this](TObject* s) { actEditCopyExecute(s); });

    bNew = New<TButton>(this, pButtons, "bNew");
    bNew->SetTag(4);
    bNew->SetBounds(4, 4, 75, 25);
    bNew->SetAction(actNew);
    bEditCopy = New<TButton>(this, pButtons, "bEditCopy");
    bEditCopy->SetTag(5);
    bEditCopy->SetBounds(84, 4, 75, 25);
    bEditCopy->SetAction(actEditCopy);

    pmBlueprints = new TPopupMenu(this);
    pmBlueprints->SetName("pmBlueprints");
    // tvMouseDown opens the menu itself, after it has selected the node under the pointer.
    pmBlueprints->SetAutoPopup(false);
    auto addItem = [this](const char* name, const char16_t* caption, int tag, TAction* action) {
        auto* item = new TMenuItem(this);
        item->SetName(name);
        item->SetCaption(caption);
        item->SetTag(tag);
        pmBlueprints->Items()->Add(item);
        // An item with an action follows that action's state; miSelect has none and is handled by
        // its own OnClick.
        if (action) item->SetAction(action);
        return item;
    };
    miSelect = addItem("miSelect", u"Select", 3, nullptr);
    miSelect->SetDefault(true);
    miSelect->OnClick = [this](TObject* s) { miSelectClick(s); };
    miNew = addItem("miNew", u"New", 4, actNew);
    miEditCopy = addItem("miEditCopy", u"Edit Copy", 5, actEditCopy);

    LocalizeControls(this, kSelectLocalization);
    // A provisional state: SetBlueprintType narrows it to types that have a wizard, and
    // actNewExecute ignores a type without a palette kind.
    const bool commands = g_pPaletteTreeSource != nullptr && g_pPaletteTreeSource->BlueprintCommandsAvailable();
    actNew->SetEnabled(commands);
    // Edit Copy needs a selected blueprint, and SelectionChanged enables it.
    actEditCopy->SetEnabled(false);
}

TfraBlueprintSelect::~TfraBlueprintSelect() {
    // The copies share the pane's data: empty them without freeing it.
    tvStandard->OnChange = nullptr;
    // Both handlers are removed before the trees are cleared, so a selection lost by clearing
    // cannot reach callback_ while the frame is being destroyed.
    tvCustom->OnChange = nullptr;
    tvStandard->Items().Clear();
    tvCustom->Items().Clear();
}

// The callback receives data, a flag and the ResRef. The flag is 0 when the selection merely
// changed and 1 when the user picked it; the ResRef can be empty with either value.
void TfraBlueprintSelect::SetOnSelect(SelectCallback callback, void* data) {
    callback_ = std::move(callback);
    callbackData_ = data;
}

// Replaces the target's nodes, or empties it when there is no source. The sibling walk from the
// first node touches top-level nodes only, and Expand(false) opens just that one level.
void TfraBlueprintSelect::CopyTree(TTreeView* source, TTreeView* target) {
    target->Items().BeginUpdate();
    if (source != nullptr)
        target->Items().Assign(source->Items());
    else
        target->Items().Clear();
    for (TTreeNode* node = target->Items().GetFirstNode(); node != nullptr; node = node->getNextSibling())
        node->Expand(false);
    target->Items().EndUpdate();
}

void TfraBlueprintSelect::SetBlueprintType(uint16_t resourceType) {
    resourceType_ = resourceType;
    // Reset first, so that a type without a palette kind gives two empty trees rather than those
    // of the previous type.
    standardSource_ = customSource_ = nullptr;
    if (PaletteKindOfType(resourceType) != nullptr && g_pPaletteTreeSource != nullptr) {
        standardSource_ = g_pPaletteTreeSource->PaletteTree(resourceType, false);
        customSource_ = g_pPaletteTreeSource->PaletteTree(resourceType, true);
    }
    CopyTree(standardSource_, tvStandard);
    CopyTree(customSource_, tvCustom);
    // New runs the kind's wizard: inert for a type outside the nine kinds or without a wizard.
    actNew->SetEnabled(standardSource_ != nullptr && g_pPaletteTreeSource->BlueprintCommandsAvailable() &&
                       g_pPaletteTreeSource->HasBlueprintWizard(resourceType));
}

// Any active page other than tsCustom, or none, counts as the standard one.
TTreeView* TfraBlueprintSelect::VisibleTree() const {
    return pcPalettes->ActivePage() == tsCustom ? tvCustom : tvStandard;
}

// Reads the visible tree afresh, so a page change reports the other tree's selection. When the
// selection carries no blueprint data, chosen_ becomes empty, both menu items are hidden and the
// callback still runs. It runs last, when chosen_ and the commands already agree.
void TfraBlueprintSelect::SelectionChanged(uint8_t chosen) {
    TTreeNode* node = VisibleTree()->Selected();
    const PaletteData* data = NodeData(node);
    chosen_ = data ? CExoString(data->ResRef.Text(), data->ResRef.GetLength()) : CExoString();
    const bool any = !chosen_.IsEmpty();
    // The action first: changing it refreshes its menu item, visibility included.
    actEditCopy->SetEnabled(any && g_pPaletteTreeSource != nullptr &&
                            g_pPaletteTreeSource->BlueprintCommandsAvailable());
    miSelect->SetVisible(any);
    miEditCopy->SetVisible(any);
    if (callback_) callback_(callbackData_, chosen, chosen_);
}

void TfraBlueprintSelect::tvChange(TObject*) { SelectionChanged(0); }
void TfraBlueprintSelect::pcPalettesChange(TObject*) { SelectionChanged(0); }
void TfraBlueprintSelect::tvDblClick(TObject*) { SelectionChanged(1); }
void TfraBlueprintSelect::miSelectClick(TObject*) { SelectionChanged(1); }

void TfraBlueprintSelect::tvKeyDown(TObject*, uint16_t& key, TShiftState) {
    if (key == kEnter) SelectionChanged(1);
}

void TfraBlueprintSelect::tvMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    TTreeView* tree = VisibleTree();
    // Done for every button and before the popup, because the resulting tvChange decides which
    // menu items are visible. A click on empty space gives no node and clears the selection.
    tree->SetSelected(tree->GetNodeAt(x, y));
    if (button == mbRight) {
        // Popup expects screen coordinates, while the mouse event gives them relative to the tree.
        const TPoint at = tree->ClientToScreen(TPoint{x, y});
        pmBlueprints->Popup(at.X, at.Y);
    }
}

// Copying replaces the nodes, so the selection is taken over from the source by position: if its
// node 7 is selected, node 7 of the copy becomes selected.
void TfraBlueprintSelect::RecopyCustom() {
    if (customSource_ == nullptr) return;
    CopyTree(customSource_, tvCustom);
    if (TTreeNode* selected = customSource_->Selected())
        tvCustom->SetSelected(tvCustom->Items().Item(selected->AbsoluteIndex()));
}

void TfraBlueprintSelect::actNewExecute(TObject*) {
    if (g_pPaletteTreeSource == nullptr || PaletteKindOfType(resourceType_) == nullptr) return;
    g_pPaletteTreeSource->RunBlueprintWizard(resourceType_);
    if (g_pPaletteTreeSource->CustomPageShown()) {
        // The page changes before the recopy, so when the new selection triggers SelectionChanged,
        // VisibleTree already returns tvCustom.
        pcPalettes->SetActivePage(tsCustom);
        RecopyCustom();
    }
}

void TfraBlueprintSelect::actEditCopyExecute(TObject*) {
    TTreeView* tree = VisibleTree();
    TTreeNode* node = tree->Selected();
    if (NodeData(node) == nullptr || g_pPaletteTreeSource == nullptr) return;
    // The command must act on the source's own node, not the copy: the node at index 12 here
    // stands for the one at index 12 there.
    TTreeView* source = tree == tvCustom ? customSource_ : standardSource_;
    TTreeNode* twin = source ? source->Items().Item(node->AbsoluteIndex()) : nullptr;
    if (twin == nullptr) return;
    // The source's selection is moved to the same blueprint before the edit starts.
    source->SetSelected(twin);
    // Only mrOk switches to the custom page, but the custom tree is recopied after any answer, so
    // it matches the source again.
    if (g_pPaletteTreeSource->EditBlueprintCopy(twin) == mrOk) pcPalettes->SetActivePage(tsCustom);
    RecopyCustom();
}
