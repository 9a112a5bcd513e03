// The main window's side of the item dialogs: its palette trees copied into theirs, its idle
// handler and the area viewer's GL context.
#include "frame/frame.h"
#include "frame/framainpalette.h"
#include "palette/paletteloader.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

// Serves other windows from the main palette pane: it clones the pane's trees, reads their
// selection, opens or refreshes blueprints, and makes the area viewer's GL context current. A copy
// walks the source's top nodes, joins a category to one of the same text already in the target,
// and then recurses through the children. A node without data counts as a category. With no
// palette pane the palette methods do nothing or return false, 0 or -1.
TTreeNode* TopLevelCategory(TTreeView* tree, const UString& text) {
    for (TTreeNode* node = tree->Items().GetFirstNode(); node; node = node->getNextSibling())
        if (node->Data() == nullptr && node->Text() == text) return node;
    return nullptr;
}

void CopyChildren(TTreeView* target, const TTreeNode* source, TTreeNode* parent) {
    for (TTreeNode* child = source->getFirstChild(); child; child = child->getNextSibling()) {
        // The copy gets the source node's own Data pointer, not a duplicate of what it points at.
        TTreeNode* copy = target->Items().AddChildObject(parent, child->Text(), child->Data());
        copy->SetImageIndex(child->ImageIndex());
        copy->SetSelectedIndex(child->SelectedIndex());
        CopyChildren(target, child, copy);
    }
}

}  // namespace

void TfrmFrame::CopyPaletteTree(uint16_t resourceType, bool custom, TTreeView* target) {
    if (target == nullptr || MainPalettePane == nullptr) return;
    TTreeView* source = MainPalettePane->PaletteTree(resourceType, custom);
    if (source == nullptr) return;
    target->Items().BeginUpdate();
    for (TTreeNode* node = source->Items().GetFirstNode(); node; node = node->getNextSibling()) {
        // Joining by text lets several trees be copied into one target: if the first call made a
        // category "Misc", a second call adds its children under that node. A top node that
        // carries data gets a node of its own each time.
        TTreeNode* top = node->Data() == nullptr ? TopLevelCategory(target, node->Text()) : nullptr;
        if (top == nullptr) {
            top = target->Items().AddObject(nullptr, node->Text(), node->Data());
            top->SetImageIndex(node->ImageIndex());
            top->SetSelectedIndex(node->SelectedIndex());
        }
        CopyChildren(target, node, top);
    }
    target->Items().EndUpdate();
}

void TfrmFrame::MakeViewerContextCurrent() {
    if (AreaViewer != nullptr) AreaViewer->MakeContextCurrent();
}

bool TfrmFrame::UpdatePaletteBlueprint(const CResRef& resRef, uint8_t category, uint16_t resourceType) {
    const PaletteKind* kind = PaletteKindOfType(resourceType);
    if (MainPalettePane == nullptr || kind == nullptr) return false;
    TKRCustomPaletteDataStruct request;
    request.ResRef = &resRef;
    request.CategoryId = category;
    // The request holds the address of the caller's resRef, so it must not be kept beyond this
    // call.
    request.PaletteIndex = kind->CustomIndex;
    request.ResourceType = resourceType;
    return MainPalettePane->UpdateBlueprintNode(request) != nullptr;
}

// absoluteIndex is a position as SelectedPaletteNode returns it for the same tree; nodes added or
// removed in between shift it. A palette of 1 picks the custom tree, another value the other one.
int TfrmFrame::EditPaletteBlueprint(uint16_t resourceType, int palette, int absoluteIndex, bool copy) {
    TTreeView* tree = MainPalettePane ? MainPalettePane->PaletteTree(resourceType, palette == 1) : nullptr;
    TTreeNode* node = tree ? tree->Items().Item(absoluteIndex) : nullptr;
    if (node == nullptr) return 0;
    tree->SetSelected(node);
    return EditBlueprint(node, copy);
}

int TfrmFrame::SelectedPaletteNode(uint16_t resourceType, bool custom) {
    TTreeView* tree = MainPalettePane ? MainPalettePane->PaletteTree(resourceType, custom) : nullptr;
    TTreeNode* node = tree ? tree->Selected() : nullptr;
    return node ? node->AbsoluteIndex() : -1;
}
