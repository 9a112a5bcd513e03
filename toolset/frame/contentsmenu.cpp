// The contents pane's pop-up menu by node kind, its keys, and the in-place renaming of areas.
#include <memory>
#include <string>

#include "frame/contents_internal.h"
#include "frame/contentsrules.h"
#include "frame/framaininventory.h"
#include "module/area.h"
#include "module/module.h"
#include "objects/instancelinks.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/types.h"
#include "services/tlkstrings.h"

using namespace plat::ui;

namespace {

// Null for a null node, for one without data and for one whose data is of another class, since
// dynamic_cast of a null pointer gives null. Callers need only the one test.
TAreaInstanceData* LeafDataOf(const TTreeNode* node) {
    return node != nullptr ? dynamic_cast<TAreaInstanceData*>(static_cast<TContentsNodeData*>(node->Data())) : nullptr;
}

}  // namespace

bool TfraMainInventory::IsOpenAreaLeaf(TTreeNode* node) {
    TAreaInstanceData* leaf = LeafDataOf(node);
    // The test of CurrentAreaNode comes first, so that with no area open a null area node could
    // not pass as a match.
    return leaf != nullptr && CurrentAreaNode != nullptr && GetAreaNodeOf(node) == CurrentAreaNode;
}

TKRBase* TfraMainInventory::GetOpenAreaObject(TTreeNode* node) {
    return IsOpenAreaLeaf(node) ? GetInstanceOfNode(node) : nullptr;
}

// Roots, areas and resources are told by their place in the tree, and only then is the node's data
// read. The test for an invalid leaf comes before the one for the open area: a leaf of kind 8 with
// index -1 is InvalidLeaf even when its area is open, so the object commands are not offered for
// it.
contents::MenuNodeKind TfraMainInventory::MenuKindOf(TTreeNode* node) {
    using contents::MenuNodeKind;
    if (node == nullptr) return MenuNodeKind::Group;
    if (node == AreasNode || node == ConversationsNode || node == ScriptsNode) return MenuNodeKind::Root;
    if (IsChildOf(node, AreasNode)) return MenuNodeKind::Area;
    if (IsChildOf(node, ConversationsNode) || IsChildOf(node, ScriptsNode)) return MenuNodeKind::Resource;
    TAreaInstanceData* leaf = LeafDataOf(node);
    if (leaf == nullptr) return MenuNodeKind::Group;
    if (leaf->Kind == 0 || leaf->Index < 0) return MenuNodeKind::InvalidLeaf;
    if (IsOpenAreaLeaf(node) && CurrentInstanceViewer() != nullptr) return MenuNodeKind::OpenLeaf;
    return MenuNodeKind::OtherLeaf;
}

// Turns the rules' bit mask into item visibility, and tells the caller whether to open the menu. A
// Group node returns false before any item is touched. An item added to the menu needs a row in
// this table as well as a bit, or its visibility stays as it was.
bool TfraMainInventory::PrepareMenu(TTreeNode* node) {
    const TAreaInstanceData* leaf = LeafDataOf(node);
    const contents::MenuChoice choice = contents::MenuFor(MenuKindOf(node), leaf != nullptr ? leaf->Kind : 0);
    const std::pair<uint32_t, TMenuItem*> items[] = {
        {contents::kMiNew, miNew},
        {contents::kMiObjectFocus, miObjectFocus},
        {contents::kMiLocationAdjust, miLocationAdjust},
        {contents::kMiAreaView, miAreaView},
        {contents::kMiEdit, miEdit},
        {contents::kMiSeparatorClipboard, miSeparatorClipboard},
        {contents::kMiCopyResource, miCopyResource},
        {contents::kMiCut, miCut},
        {contents::kMiCopy, miCopy},
        {contents::kMiPaste, miPaste},
        {contents::kMiDelete, miDelete},
        {contents::kMiSeparatorResources, miSeparatorResources},
        {contents::kMiRefreshArea, miRefreshArea},
        {contents::kMiAddToPalette, miAddtoPalette},
        {contents::kMiAreaExport, miAreaExport},
        {contents::kMiVariables, miVariables},
        {contents::kMiProperties, miProperties},
    };
    if (!choice.Shown) return false;
    // An action's change hands its caption to its items; each item shows its own row's again.
    Localize();
    // Each item is set both ways, so nothing shown for the previous node stays visible for this
    // one.
    for (const auto& [bit, item] : items) item->SetVisible((choice.Visible & bit) != 0);
    return true;
}

void TfraMainInventory::tvMainMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    // The tree has selected the pressed node already; the menu opens on the release.
    TTreeNode* node = button == mbRight ? tvMain->GetNodeAt(x, y) : nullptr;
    if (button != mbRight) return;
    // Set on each right press. Over empty space or a Group node it keeps the menu shut, and the
    // next press on a node with a menu turns it on again.
    pmMainArea->SetAutoPopup(node != nullptr && PrepareMenu(node));
}

void TfraMainInventory::tvMainKeyDown(TObject*, uint16_t& key, TShiftState shift) {
    // While a name is edited in place the keys are the editor's.
    if (tvMain->IsEditing()) return;
    TTreeNode* selected = tvMain->Selected();
    // Rename comes back only when a node is selected, which is why its case uses `selected`
    // without a test.
    switch (contents::KeyCommandFor(key, (shift & ssShift) != 0, (shift & ssCtrl) != 0, (shift & ssAlt) != 0,
                                    EditActive, selected != nullptr)) {
    case contents::KeyCommand::Edit: actEdit->Execute(); break;
    case contents::KeyCommand::Delete: actRemove->Execute(); break;
    case contents::KeyCommand::Rename:
        selected->EditText();
        key = 0;
        break;
    // Called directly and not through actGoto, so the action's enabled state has no say here. The
    // handler itself tests for a missing selection and for a run already under way.
    case contents::KeyCommand::GoTo: actGotoExecute(this); break;
    case contents::KeyCommand::None: break;
    }
}

void TfraMainInventory::tvMainEditing(TObject*, TTreeNode* node, bool& allow) {
    allow = IsChildOf(node, AreasNode);
    if (allow) EditStarted = true;
}

// Follows the in-place editor by the way the selected node is drawn. tvMainEditing sets
// EditStarted; the first draw without focus after that means the editor has taken it, so
// EditActive goes on and KeyCommandFor stops treating Delete as a command. A draw with focus turns
// EditActive off again.
void TfraMainInventory::tvMainAdvancedCustomDrawItem(TTreeNode* node, TCustomDrawState state) {
    if (node == nullptr || node != tvMain->Selected()) return;
    if ((state & cdsFocused) != 0) {
        EditActive = false;
    } else if (EditStarted) {
        EditActive = true;
        EditStarted = false;
    }
}

void TfraMainInventory::tvMainEdited(TObject*, TTreeNode* node, plat::rtl::UString& text) {
    // A name that could not be written leaves the node as it was.
    if (IsChildOf(node, AreasNode) && !RenameArea(node, CExoString(plat::rtl::ToAnsi(text).c_str())))
        text = node->Text();
    EditActive = false;
    EditStarted = false;
}

// Renames in one of two ways. The area open in the viewer is changed in memory and marked
// modified, with no file written here; another area is read from its file, changed and written
// back at once. False means that the name was not changed.
bool TfraMainInventory::RenameArea(TTreeNode* areaNode, const CExoString& newName) {
    const CExoString resRef = GetAreaResRef(areaNode);
    if (resRef.IsEmpty()) return false;
    auto rename = [&](TArea& area) {
        // The old entry goes first, so the new name replaces it; the other languages' names are
        // not touched.
        area.Name.RemoveString(EditingLanguage);
        area.Name.AddString(EditingLanguage, newName, 0);
    };
    TInstanceViewerLink* viewer = CurrentInstanceViewer();
    if (areaNode == CurrentAreaNode && viewer != nullptr && viewer->GetArea() != nullptr) {
        rename(*viewer->GetArea());
        viewer->SetModified(true);
    } else {
        auto area = std::make_unique<TArea>(nullptr, 2, 2, nullptr);
        // An area whose file does not read keeps its file and its node's text.
        if (!area->ReadGFF(resRef.Text(), false)) return false;
        rename(*area);
        const std::string path = (Module != nullptr ? contents::Ansi(Module->WorkDirectory) : std::string()) + "\\" + resRef.Text() + ".are";
        if (!area->WriteGFF(path.c_str())) return false;
        if (g_pInstanceFrame != nullptr) g_pInstanceFrame->MarkModuleModified();
    }
    // Reached only after the name is stored, so a failed read or write leaves the node alone.
    RenameAreaNode(CResRef(resRef), newName);
    return true;
}
