// The palette pane's blueprint commands: Edit and Edit Copy of the popup menu, Enter on a custom
// tree, New through the kind's wizard, and what the blueprint selection frames ask of the pane.
#include "frame/frame.h"
#include "frame/framainpalette.h"

using namespace plat::ui;

void TfraMainPalette::miEditClick(TObject* sender) {
    auto* tree = dynamic_cast<TTreeView*>(pmFrame->PopupComponent());
    TfrmFrame* frame = Frame();
    if (tree == nullptr || frame == nullptr || NodeData(tree->Selected()) == nullptr) return;
    frame->EditBlueprint(tree->Selected(), sender == miCopy, false);
}

void TfraMainPalette::EditNode(TTreeNode* node) {
    TfrmFrame* frame = Frame();
    if (frame == nullptr || NodeData(node) == nullptr) return;
    frame->EditBlueprint(node, !IsCustomTree(GetActiveTreeView()), false);
}

void TfraMainPalette::EditSelected() {
    TTreeView* tree = GetActiveTreeView();
    if (tree != nullptr) EditNode(tree->Selected());
}

void TfraMainPalette::miNewClick(TObject*) { NewBlueprint(); }

void TfraMainPalette::NewBlueprint() {
    TfrmFrame* frame = Frame();
    // The kind of the active custom page, and the category of its selected node.
    int kind = -1;
    for (int k = 0; k < kPaletteKindCount; ++k)
        if (pcCustom->ActivePage() == CustomPages[k]) kind = k;
    if (frame == nullptr || kind < 0) return;
    TTreeView* tree = GetTreeView(kPaletteKinds[kind].CustomIndex);
    TTreeNode* node = tree->Selected();
    uint8_t category = kNoCategory;
    if (node != nullptr && Loader != nullptr) {
        Loader->Init(tree, CategoryLists[kPaletteKinds[kind].CustomIndex]);
        category = Loader->GetNodeCategoryId(node);
        if (category == kNoCategory && node->Parent() != nullptr) category = Loader->GetNodeCategoryId(node->Parent());
    }
    frame->RunBlueprintWizard(static_cast<uint16_t>(kPaletteKinds[kind].ResourceType), category, node);
}

bool TfraMainPalette::BlueprintCommandsAvailable() { return Frame() != nullptr; }

bool TfraMainPalette::HasBlueprintWizard(uint16_t resourceType) { return TfrmFrame::HasBlueprintWizard(resourceType); }

bool TfraMainPalette::RunBlueprintWizard(uint16_t resourceType) {
    TfrmFrame* frame = Frame();
    return frame != nullptr && frame->RunBlueprintWizard(resourceType, kNoCategory);
}

int TfraMainPalette::EditBlueprintCopy(TTreeNode* node) {
    TfrmFrame* frame = Frame();
    return frame != nullptr ? frame->EditBlueprint(node, true, false) : 0;
}
