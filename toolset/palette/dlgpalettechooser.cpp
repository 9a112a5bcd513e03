/*
 * Shows a palette's categories as a tree and turns the selected leaf into the id kept in ChosenId.
 * LoadPalette has to run first, because it creates the Loader that both the choice and the name
 * lookup depend on. Selection changes only decide whether Ok is enabled; StoreChoice does the
 * actual recording. GetCategoryName searches the visible tree and, when that fails, hidden trees
 * that are loaded on the first miss and kept for later lookups.
 */
#include "palette/dlgpalettechooser.h"

#include "plat/rtl/sysutils.h"
#include "services/localize.h"
#include "services/tlkstrings.h"

using namespace plat::ui;

namespace {

constexpr uint32_t kStrRefNoCategory = 67426;
constexpr uint32_t kStrRefUnknownCategory = 67427;

// Tag 2 Ok, 3 Cancel, 4 the tree, 5 the dialog.
constexpr LocalizationEntry kChooserLocalization[] = {
    {-1, -1, -1}, {-1, -1, -1}, {5197, 7205, 7206}, {67, 7207, 7208}, {-1, 7779, 7779}, {7872, -1, -1}};

}  // namespace

TdlgPaletteChooser::TdlgPaletteChooser(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgPaletteChooser");
    SetCaption(u"Select Category");
    SetTag(5);
    SetPosition(poOwnerFormCenter);
    SetBorderIcons(0);
    SetClientWidth(266);
    SetClientHeight(359);
    SetConstraints({266, 359, 0, 0});
    tvPalette = New<TTreeView>(this, this, "tvPalette");
    tvPalette->SetTag(4);
    tvPalette->SetBounds(8, 8, 250, 306);
    tvPalette->SetAnchors(akLeft | akTop | akRight | akBottom);
    tvPalette->SetReadOnly(true);
    tvPalette->SetHotTrack(true);
    tvPalette->OnClick = [this](TObject* s) { tvPaletteClick(s); };
    // Selection moves made without the mouse, such as by the arrow keys, must update Ok as well.
    tvPalette->OnChange = [this](TObject* s, TTreeNode*) { tvPaletteClick(s); };
    tvPalette->OnDblClick = [this](TObject* s) { tvPaletteDblClick(s); };
    bOk = New<TButton>(this, this, "bOk");
    bOk->SetTag(2);
    bOk->SetCaption(u"Ok");
    bOk->SetBounds(102, 324, 75, 25);
    bOk->SetAnchors(akRight | akBottom);
    bOk->SetDefault(true);
    bOk->OnClick = [this](TObject* s) { bOkClick(s); };
    bCancel = New<TButton>(this, this, "bCancel");
    bCancel->SetTag(3);
    bCancel->SetCaption(u"Cancel");
    bCancel->SetBounds(183, 324, 75, 25);
    bCancel->SetAnchors(akRight | akBottom);
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);
    bOk->SetEnabled(false);
    LocalizeControls(this, kChooserLocalization);
    SetBorderStyle(bsSizeable);
}

// The loaders work on trees that the form owns. They are cleared here, while those trees still
// exist; the base class frees them after this class's members are gone.
TdlgPaletteChooser::~TdlgPaletteChooser() {
    if (Loader) Loader->Clear();
    for (const auto& other : others_) other->Loader.Clear();
}

void TdlgPaletteChooser::LoadPalette(int32_t index) {
    paletteIndex_ = index;
    Loader = std::make_unique<TKRPaletteLoader>();
    Loader->Init(tvPalette, &Categories);
    // The module's saved palette, as the palette pane shows it: a category named there is
    // named the same here.
    Loader->LoadPalette(index, nullptr, true, nullptr);
    // A saved palette files the module's blueprints under its categories; only the categories
    // are choices, and a category with blueprints must stay a leaf to be chosen.
    std::vector<TTreeNode*> blueprints;
    // A node with data is a blueprint. The nodes are collected first because deleting one during
    // the walk would break the step to the next.
    for (TTreeNode* node = tvPalette->Items().GetFirstNode(); node; node = node->GetNext())
        if (NodeData(node) != nullptr) blueprints.push_back(node);
    // GetNext visits a parent before its children, so going backwards deletes children first and
    // no pointer in the list refers to a node already freed with its parent.
    for (auto it = blueprints.rbegin(); it != blueprints.rend(); ++it) DeletePaletteNode(*it);
    Loader->PruneEmptyCategories();
}

// Const because it only fills the mutable cache for GetCategoryName. The flag is set first, so an
// index without a palette kind is not tried again on each lookup.
void TdlgPaletteChooser::LoadOtherPalettes() const {
    othersLoaded_ = true;
    const PaletteKind* kind = PaletteKindOfIndex(paletteIndex_);
    if (kind == nullptr) return;
    auto* self = const_cast<TdlgPaletteChooser*>(this);
    // The game's default custom palette (when the module's saved one is shown), then its
    // standard palette, whose ids the game's own blueprints hold.
    for (const int32_t index : {kind->CustomIndex, kind->StandardIndex}) {
        // Allocated singly because the loader is given the address of Categories, which must not
        // move when the vector grows.
        auto other = std::make_unique<OtherPalette>();
        other->Tree = New<TTreeView>(self, self);
        other->Tree->SetVisible(false);
        other->Loader.Init(other->Tree, &other->Categories);
        other->Loader.LoadPalette(index, nullptr, false, nullptr);
        others_.push_back(std::move(other));
    }
}

void TdlgPaletteChooser::ClearSelection() {
    tvPalette->SetSelected(nullptr);
    bOk->SetEnabled(false);
}

// The first match wins: the shown palette, then the default custom one, then the standard one. An
// id found in the shown palette never causes the others to load. Before LoadPalette, every id but
// 255 gets the unknown text.
CExoString TdlgPaletteChooser::GetCategoryName(uint8_t id) const {
    if (id == kNoCategory) return FormatTlkString(kStrRefNoCategory);
    TTreeNode* node = Loader ? Loader->FindCategoryNode(id) : nullptr;
    if (node == nullptr && Loader) {
        if (!othersLoaded_) LoadOtherPalettes();
        for (auto other = others_.begin(); node == nullptr && other != others_.end(); ++other)
            node = (*other)->Loader.FindCategoryNode(id);
    }
    if (node == nullptr) return FormatTlkString(kStrRefUnknownCategory);
    const std::string text = plat::rtl::ToAnsi(node->Text());
    return CExoString(text.c_str(), static_cast<int>(text.size()));
}

// A node with children is only a grouping and is ignored. A leaf whose id is 255 also leaves
// ChosenId at its earlier value.
void TdlgPaletteChooser::StoreChoice() {
    TTreeNode* node = tvPalette->Selected();
    if (node == nullptr || node->HasChildren() || !Loader) return;
    const uint8_t id = Loader->GetNodeCategoryId(node);
    if (id != kNoCategory) ChosenId = id;
}

// Uses the same leaf test as StoreChoice, so Ok is not offered for a grouping node.
void TdlgPaletteChooser::tvPaletteClick(TObject*) {
    TTreeNode* node = tvPalette->Selected();
    bOk->SetEnabled(node != nullptr && !node->HasChildren());
}

void TdlgPaletteChooser::tvPaletteDblClick(TObject*) { StoreChoice(); }

void TdlgPaletteChooser::bOkClick(TObject*) {
    StoreChoice();
    SetModalResult(mrOk);
}
