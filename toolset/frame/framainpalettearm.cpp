// The palette pane's input: arming the area viewer from a tree, the tool buttons, the terrain
// tree, selecting and finding nodes, the keys and the popup menu.
#include <algorithm>

#include "frame/frame.h"
#include "frame/framainpalette.h"
#include "module/area.h"
#include "module/tileset.h"
#include "objects/dialogs/instanceupdater.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "services/messageboxes.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "viewer/frmpreview.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

constexpr uint32_t kStrRefTilePicked = 63293;
constexpr uint32_t kStrRefNotFound = 67232;
constexpr uint32_t kStrRefNotFoundCaption = 67233;
// The terrain palette's category of the eraser, raise/lower, terrain and crosser leaves.
constexpr uint8_t kTerrainCategory = 2;
constexpr uint16_t kDelete = 46, kEnter = 13, kEscape = 27, kF = 70, kF3 = 114;

// Only A to Z are folded. An accented capital keeps its form, so a search for "étoile" does not
// find "Étoile".
std::u16string Lowered(const UString& text) {
    std::u16string lowered(text.begin(), text.end());
    for (char16_t& c : lowered)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return lowered;
}

CExoString Narrow(const UString& text) {
    const std::string ansi = plat::rtl::ToAnsi(text);
    return CExoString(ansi.c_str(), static_cast<int>(ansi.size()));
}

// The kind position (the order of kPaletteKinds) of a palette index; -1 for the terrain.
int KindOfIndex(int32_t index) {
    // The distance from the start of kPaletteKinds is the position, the same number that indexes
    // StandardPages, CustomPages and KindButton.
    const PaletteKind* kind = PaletteKindOfIndex(index);
    return kind ? static_cast<int>(kind - kPaletteKinds) : -1;
}

}  // namespace

// Puts the main window into object mode by pressing its mode button and running the mode change by
// hand. The palette buttons pass true to force a fresh mode change; tvChange passes false, so a
// window already in object mode, with an edit mode of 7 or more, is left as it is.
void TfraMainPalette::EnterObjectMode(bool again) {
    TfrmFrame* frame = Frame();
    if (frame == nullptr) return;
    // From a tree, running the mode change again while objects are selected would drop the
    // armed blueprint, so that the same blueprint chosen twice could never be kept.
    if (!again && frame->sbModeObject->Down() && frame->AreaViewer != nullptr && frame->AreaViewer->EditMode >= 7)
        return;
    frame->sbModeObject->SetDown(true);
    frame->sbModeChange(nullptr);
}

// Unlike EnterObjectMode this has no early return, so every terrain choice runs the mode change
// again. Callers therefore set paint tile, index and edit mode after it, not before.
void TfraMainPalette::EnterTerrainMode() {
    TfrmFrame* frame = Frame();
    if (frame == nullptr) return;
    frame->sbModeTerrain->SetDown(true);
    frame->sbModeChange(nullptr);
}

// Arms the area viewer with the chosen blueprint. SuppressSelection is the guard: while it is not
// 0 the selection moves without arming, as after a right click or a text search. Object mode comes
// first because the mode change can drop an armed blueprint. A category node is passed on too, but
// only a node with data moves the status to 2.
void TfraMainPalette::tvChange(TObject* sender, TTreeNode* node) {
    TfrmFrame* frame = Frame();
    if (SuppressSelection != 0 || frame == nullptr || frame->AreaViewer == nullptr) return;
    const int kind = KindOfIndex(IndexOfTree(dynamic_cast<TControl*>(sender)));
    if (kind < 0) return;
    EnterObjectMode(false);
    frame->PaletteSelectionChanged(kPaletteKinds[kind].ResourceType, node);
    if (NodeData(node) != nullptr) frame->SetStatusMode(2);
}

// Clicking the node that is already selected changes no selection, so the click hands the current
// node to tvChange itself and the same blueprint can be armed again.
void TfraMainPalette::tvClick(TObject* sender) {
    if (auto* tree = dynamic_cast<TTreeView*>(sender)) tvChange(tree, tree->Selected());
}

// Arms the viewer from the terrain tree in one of two ways. Leaves of category 2 are tools or
// single terrains and crossers, painted by index; leaves of the other categories are tile groups,
// painted by name.
void TfraMainPalette::tvTerrainChange(TObject*, TTreeNode* node) {
    TfrmFrame* frame = Frame();
    TfrmViewerArea* viewer = frame ? frame->AreaViewer : nullptr;
    // A node without a parent is a top-level category, which holds nothing to paint.
    if (SuppressSelection != 0 || viewer == nullptr || node == nullptr || node->Parent() == nullptr) return;
    // The loader is shared with NewBlueprint, which points it at a custom tree. It must be pointed
    // back at the terrain tree and its list before GetNodeCategoryId below is asked.
    if (Loader != nullptr) Loader->Init(tvTerrain, CategoryLists[kTerrainPalette]);
    EnterTerrainMode();
    const PaletteData* data = NodeData(node);
    if (data == nullptr) return;
    const CExoString name = data->ResRef.CopyToString();
    TTileSet* tileSet = viewer->GetArea() ? viewer->GetArea()->m_pTileSet : nullptr;
    if (Loader != nullptr && Loader->GetNodeCategoryId(node->Parent()) == kTerrainCategory) {
        // Drops the tile group name a previous choice may have left, so the index set below is not
        // mixed with it. The eraser and raiselower leaves then replace edit mode 0 with 4 and 3.
        viewer->SetPaintTile(CExoString());
        viewer->SetEditMode(0);
        if (name.LowerCase() == "eraser") {
            // The index -1 means that no terrain or crosser belongs to this tool.
            viewer->SetPaintIndex(-1);
            viewer->SetEditMode(4);
        } else if (name.LowerCase() == "raiselower") {
            viewer->SetPaintIndex(-1);
            viewer->SetEditMode(3);
        } else if (tileSet != nullptr) {
            // Terrains are looked up before crossers, so a name found in both lists paints the
            // terrain. A negative index means the tile set has no such name.
            if (const int16_t terrain = tileSet->IndexOfTerrain(name); terrain >= 0) {
                viewer->SetPaintIndex(terrain);
                viewer->SetObjectKind(TfrmViewerArea::kKindTerrain);
            } else if (const int16_t crosser = tileSet->IndexOfCrosser(name); crosser >= 0) {
                viewer->SetPaintIndex(crosser);
                viewer->SetObjectKind(TfrmViewerArea::kKindCrosser);
            }
        }
        // These tools have no tile group to show, so a picture left from an earlier choice is
        // removed.
        if (TfrmPreview* preview = PreviewForm()) preview->Clear();
        frame->SetStatusMode(2);
        return;
    }
    if (ToolsetGlobals.MessageQueue != nullptr) ToolsetGlobals.MessageQueue->Post(GetTlkString(kStrRefTilePicked), false);
    frame->SetStatusMode(2);
    viewer->SetEditMode(0);
    viewer->SetObjectKind(TfrmViewerArea::kKindTileGroup);
    // For a tile group the leaf's ResRef is the group's name, used both for painting and for the
    // preview below.
    viewer->SetPaintTile(name);
    if (TfrmPreview* preview = PreviewForm()) preview->ShowTerrain(viewer, name);
}

void TfraMainPalette::tvTerrainClick(TObject* sender) {
    if (auto* tree = dynamic_cast<TTreeView*>(sender)) tvTerrainChange(tree, tree->Selected());
}

// The number of the pressed button becomes the guard that tvTerrainChange reads. It has to be
// stored before SetSelected, which may run the change handler at once. A press beside the nodes
// returns early and leaves the guard as it was.
void TfraMainPalette::tvTerrainMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    TTreeNode* node = tvTerrain->GetNodeAt(x, y);
    if (node == nullptr) return;
    SuppressSelection = static_cast<uint8_t>(button);
    if (button == mbRight) tvTerrain->SetSelected(node);
}

void TfraMainPalette::tvCustomMouseDown(TObject* sender, TMouseButton button, TShiftState, int x, int y) {
    auto* tree = dynamic_cast<TTreeView*>(sender);
    if (tree == nullptr) return;
    // Stored before the node is looked up, so a press on empty space updates the guard as well.
    SuppressSelection = static_cast<uint8_t>(button);
    if (button != mbRight) return;
    // Going through no selection first makes even a right click on the selected node a change of
    // selection.
    tree->SetSelected(nullptr);
    TTreeNode* node = tree->GetNodeAt(x, y);
    tree->SetSelected(node);
    if (node == nullptr) return;
    // PreparePopupMenu reads the popup component to decide which items fit, and Edit, Copy and
    // Refresh find their tree through it later, so it must be set before either.
    pmFrame->SetPopupComponent(tree);
    PreparePopupMenu();
    // A category node has no blueprint to act on. New and Refresh are not in this list and keep
    // the state PreparePopupMenu gave them.
    if (NodeData(node) == nullptr)
        for (TMenuItem* item : {miEdit, miCopy, miDelete, miUpdateInstances, miExport}) item->SetVisible(false);
    // The mouse position is relative to the tree, while the menu opens at screen coordinates.
    const TPoint at = tree->ClientToScreen(TPoint{x, y});
    pmFrame->Popup(at.X, at.Y);
}

// Sets the items for the tree that was right-clicked. The broad settings come first and the later
// steps only switch items off, so the order of the blocks matters.
void TfraMainPalette::PreparePopupMenu() {
    const bool custom = IsCustomTree(dynamic_cast<TControl*>(pmFrame->PopupComponent()));
    for (TMenuItem* item : {miCopy, N2, miUpdateInstances}) {
        item->SetVisible(true);
        item->SetEnabled(true);
    }
    for (TMenuItem* item : {miImport, N3, miDefault}) {
        item->SetVisible(false);
        item->SetEnabled(false);
    }
    // N2 was shown by the first loop and is decided again here, so a standard tree ends without
    // it. Edit, New, Delete and Export are shown for custom trees only.
    for (TMenuItem* item : {miNew, miEdit, miDelete, N2, miExport}) {
        item->SetVisible(custom);
        item->SetEnabled(custom);
    }
    miRefreshPalette->SetVisible(custom);
    if (!miExport->OnClick) miExport->SetEnabled(false);
    // A kind whose editor or wizard is not in the program keeps those commands off.
    const PaletteKind* kind = PaletteKindOfIndex(IndexOfTree(dynamic_cast<TControl*>(pmFrame->PopupComponent())));
    // Type 0 stands for a tree that belongs to no blueprint kind.
    const auto type = static_cast<uint16_t>(kind ? kind->ResourceType : 0);
    for (TMenuItem* item : {miEdit, miCopy})
        if (!TfrmFrame::HasBlueprintEditor(type)) item->SetEnabled(false);
    if (!TfrmFrame::HasBlueprintWizard(type)) miNew->SetEnabled(false);
}

// Setting key to 0 marks the key as handled, so the tree does not act on it too. The branch for
// trees that are not custom must stay above the Delete and Enter branches: it swallows both keys
// there, which keeps standard blueprints from being deleted or edited in place.
void TfraMainPalette::tvKeyDown(TObject* sender, uint16_t& key, TShiftState shift) {
    if (key == kF && (shift & ssCtrl)) {
        ShowFindBox();
        key = 0;
    } else if (key == kF3) {
        // F3 goes on from the node after the selected one, using the text still held by the find
        // box even when its panel is hidden.
        FindText(Narrow(eFindText->Text()), true, true);
        key = 0;
    } else if ((key == kDelete || key == kEnter) && !IsCustomTree(dynamic_cast<TControl*>(sender))) {
        key = 0;
    } else if (key == kDelete) {
        key = 0;
        miDeleteClick(sender);
    } else if (key == kEnter) {
        key = 0;
        EditSelected();
    }
}

// Turns both page controls to one kind and undoes what sbTerrainClick did to the custom tab. The
// kind must be a valid position from 0 to kPaletteKindCount - 1, as it is not checked here. The
// choice between the standard and custom tab stays with the user.
void TfraMainPalette::ShowKindPages(int kind) {
    tsCustom->SetEnabled(true);
    tsStandard->SetTabVisible(true);
    tsCustom->SetTabVisible(true);
    pcStandard->SetActivePage(StandardPages[kind]);
    pcCustom->SetActivePage(CustomPages[kind]);
}

void TfraMainPalette::tbPaletteClick(TObject* sender) {
    int kind = -1;
    // The sender is matched by address against each kind button. SelectBlueprint relies on this
    // when it passes a button to imitate a click.
    for (int k = 0; k < kPaletteKindCount; ++k)
        if (KindButton(k) == sender) kind = k;
    if (kind < 0) return;
    ShowKindPages(kind);
    sbTerrain->SetDown(false);
    sbStartLocation->SetDown(false);
    // A fresh mode change is forced, so a blueprint armed from another kind does not stay active
    // behind the new pages.
    EnterObjectMode(true);
    if (TfrmFrame* frame = Frame()) frame->SetStatusMode(1);
    // Pressed last, so the button ends down whatever the mode change did to it.
    KindButton(kind)->SetDown(true);
}

void TfraMainPalette::ReleasePaintButtons() {
    for (int k = 0; k < kPaletteKindCount; ++k) KindButton(k)->SetDown(false);
}

void TfraMainPalette::sbTerrainClick(TObject*) {
    EnterTerrainMode();
    sbTerrain->SetDown(true);
    sbStartLocation->SetDown(false);
    ReleasePaintButtons();
    if (TfrmFrame* frame = Frame()) frame->SetStatusMode(1);
    pcMain->SetActivePage(tsStandard);
    pcStandard->SetActivePage(tsTerrain);
    // Terrain has a page under the standard tab only, so the custom tab is disabled and hidden
    // until ShowKindPages brings it back.
    tsCustom->SetEnabled(false);
    tsCustom->SetTabVisible(false);
}

// The mode change and the palette buttons are handled even with no area open. The rest needs a
// viewer: ghosts of an earlier blueprint go first, then the draw button, edit mode 10 and the
// object kind are set. Status mode 2 follows directly, since nothing has to be picked from a tree.
void TfraMainPalette::sbStartLocationClick(TObject*) {
    TfrmFrame* frame = Frame();
    EnterObjectMode(true);
    sbTerrain->SetDown(false);
    ReleasePaintButtons();
    if (frame == nullptr || frame->AreaViewer == nullptr) return;
    frame->AreaViewer->ClearGhosts();
    frame->sbDrawStartLocation->SetDown(true);
    frame->sbDrawModeChange(frame->sbDrawStartLocation);
    frame->AreaViewer->SetEditMode(10);
    frame->AreaViewer->SetObjectKind(TfrmViewerArea::kKindStartLocation);
    frame->SetStatusMode(2);
}

// Only turns the pages; no mode changes and nothing is armed. Code 0 is the terrain page, and a
// code without a kind leaves the pages as they are.
void TfraMainPalette::cbPalettesChange(TObject*) {
    const int code = PaletteComboCode(cbPalettes->ItemIndex());
    tsCustom->SetEnabled(true);
    if (code == 0) {
        pcMain->SetActivePage(tsStandard);
        pcStandard->SetActivePage(tsTerrain);
        tsCustom->SetEnabled(false);
        return;
    }
    if (const int kind = PaletteKindOfCode(code); kind >= 0) {
        pcStandard->SetActivePage(StandardPages[kind]);
        pcCustom->SetActivePage(CustomPages[kind]);
    }
}

// Finds a blueprint by type and ResRef, custom tree first, so a custom blueprint wins over a
// standard one of the same name. With show false it only looks and changes nothing on screen. An
// unknown type or no match gives nullptr.
TTreeNode* TfraMainPalette::SelectBlueprint(int32_t resourceType, bool show, const CResRef& resRef) {
    const PaletteKind* kindEntry = PaletteKindOfType(resourceType);
    if (kindEntry == nullptr) return nullptr;
    const int kind = static_cast<int>(kindEntry - kPaletteKinds);
    auto search = [&resRef](TTreeView* tree) -> TTreeNode* {
        for (int i = 0; i < tree->Items().Count(); ++i) {
            TTreeNode* node = tree->Items().Item(i);
            if (const PaletteData* data = NodeData(node); data && data->ResRef == resRef) return node;
        }
        return nullptr;
    };
    TTreeView* custom = GetTreeView(kindEntry->CustomIndex);
    TTreeView* standard = GetTreeView(kindEntry->StandardIndex);
    for (TTreeView* tree : {custom, standard}) {
        TTreeNode* node = search(tree);
        if (node == nullptr) continue;
        if (!show) return node;
        pcMain->SetActivePage(tree == custom ? tsCustom : tsStandard);
        (tree == custom ? pcCustom : pcStandard)->SetActivePage(tree == custom ? CustomPages[kind] : StandardPages[kind]);
        // Runs as if the kind's button had been clicked. Its forced mode change would drop an
        // armed blueprint, so it has to come before the node is selected.
        tbPaletteClick(KindButton(kind));
        // An earlier right click or text search may have left the guard set, and tvChange would
        // then ignore the selection.
        SuppressSelection = 0;
        // Selecting the node that is already selected raises no change, so the handler is called
        // directly in that case.
        if (tree->Selected() == node)
            tvChange(tree, node);
        else
            tree->SetSelected(node);
        return node;
    }
    return nullptr;
}

void TfraMainPalette::SelectPlotBlueprint(int32_t resourceType, const CResRef& resRef) {
    EnterObjectMode(true);
    sbTerrain->SetDown(false);
    ReleasePaintButtons();
    SelectBlueprint(resourceType, true, resRef);
}

// The panel is shown before the test, because a control in a hidden panel cannot take the focus.
void TfraMainPalette::ShowFindBox() {
    pFind->SetVisible(true);
    if (eFindText->CanFocus()) eFindText->SetFocus();
}

// Searches the active tree downwards in display order and does not wrap at the end. With the fifth
// node selected, fromNext starts at the sixth, otherwise the fifth itself is tested; with no
// selection both start at the first node. Returns nullptr when nothing matches, and shows a
// message only if show is true.
TTreeNode* TfraMainPalette::FindText(const CExoString& text, bool fromNext, bool show) {
    TTreeView* tree = GetActiveTreeView();
    if (tree == nullptr) return nullptr;
    TTreeNode* node = tree->Selected();
    if (node != nullptr && fromNext)
        node = node->GetNext();
    else if (node == nullptr)
        node = tree->Items().GetFirstNode();
    // Null text becomes empty text, and empty text is found in any name, so the first blueprint
    // from the starting node matches.
    const std::u16string wanted = Lowered(plat::rtl::ToUString(text.Text() ? text.Text() : ""));
    for (; node != nullptr; node = node->GetNext()) {
        if (NodeData(node) == nullptr) continue;
        if (Lowered(node->Text()).find(wanted) != std::u16string::npos) break;
    }
    if (show && node != nullptr) {
        // The guard keeps a found node from being armed in the viewer: a search moves the
        // selection only.
        SuppressSelection = 1;
        tree->SetSelected(node);
        node->MakeVisible();
        if (tree->CanFocus()) tree->SetFocus();
    } else if (show) {
        ShowMessageBox(this, FormatTlkString(kStrRefNotFound, text).Text(), GetTlkString(kStrRefNotFoundCaption).Text(),
                       MB_OK | MB_ICONINFORMATION, nullptr);
    }
    return node;
}

// Enter and F3 search from the selected node itself, so a selected match is found again. FindText
// then moves the focus to the tree, where tvKeyDown takes the next F3 and goes on from there.
void TfraMainPalette::eFindTextKeyDown(TObject*, uint16_t& key, TShiftState) {
    if (key == kEnter || key == kF3) {
        key = 0;
        pFind->SetVisible(false);
        FindText(Narrow(eFindText->Text()), false, true);
    } else if (key == kEscape) {
        key = 0;
        pFind->SetVisible(false);
        if (TTreeView* tree = GetActiveTreeView(); tree && tree->CanFocus()) tree->SetFocus();
    }
}

void TfraMainPalette::miFindClick(TObject*) { ShowFindBox(); }

void TfraMainPalette::miRefreshPaletteClick(TObject*) {
    auto* tree = dynamic_cast<TTreeView*>(pmFrame->PopupComponent());
    if (tree == nullptr) return;
    if (TfrmFrame* frame = Frame()) frame->SetModified(1);
    RefreshCustomTree(tree);
}

// Brings the instances in the open area into line with the selected blueprint. The blueprint is
// read from the active tree, and without an area or a blueprint node nothing happens.
void TfraMainPalette::miUpdateInstancesClick(TObject*) {
    TfrmFrame* frame = Frame();
    if (frame == nullptr || frame->AreaViewer == nullptr) return;
    TTreeView* tree = GetActiveTreeView();
    const PaletteData* data = NodeData(tree ? tree->Selected() : nullptr);
    if (data == nullptr) return;
    TKRInstanceUpdater updater(nullptr);
    updater.UpdateFromBlueprint(this, frame->AreaViewer->GetInstanceFile(), static_cast<uint32_t>(data->ResourceType),
                                data->ResRef);
    frame->AreaViewer->SetEditMode(7);
}
