// The main window's side of the palette pane: the blueprint armed for placing, the reaction to a
// palette selection per kind, and the trees the resource choosers copy.
#include <exception>

#include "frame/frame.h"
#include "frame/framainpalette.h"
#include "objects/itemtemplate.h"
#include "objects/template.h"
#include "services/messagequeue.h"
#include "viewer/frmpreview.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

// How the main window arms the viewer for each blueprint kind.
struct PlacingKind {
    uint16_t ResourceType;
    int32_t ObjectKind;
    // An outline being drawn is cancelled first.
    bool CancelsOutline;
    // The same resref armed again is not loaded again while the view holds it.
    bool KeepsSameResRef;
};
constexpr PlacingKind kPlacingKinds[] = {
    {2025, TfrmViewerArea::kKindItem, false, true},       {2027, TfrmViewerArea::kKindCreature, false, true},
    {2040, TfrmViewerArea::kKindEncounter, true, false},  {2042, TfrmViewerArea::kKindDoor, true, false},
    {2035, TfrmViewerArea::kKindSound, false, true},      {2032, TfrmViewerArea::kKindTrigger, true, false},
    {2058, TfrmViewerArea::kKindWaypoint, false, true},   {2044, TfrmViewerArea::kKindPlaceable, true, false},
    {2051, TfrmViewerArea::kKindStore, true, false},
};

const PlacingKind* PlacingKindOf(uint16_t type) {
    for (const PlacingKind& kind : kPlacingKinds)
        if (kind.ResourceType == type) return &kind;
    return nullptr;
}

}  // namespace

TToolButton* TfrmFrame::FilterButtonOfType(uint16_t resourceType) const {
    switch (resourceType) {
        case 2025: return sbDrawItems;
        case 2027: return sbDrawCreatures;
        case 2040: return sbDrawEncounters;
        case 2042: return sbDrawDoors;
        case 2035: return sbDrawSounds;
        case 2032: return sbDrawTriggers;
        case 2058: return sbDrawWaypoints;
        case 2044: return sbDrawPlaceables;
        case 2051: return sbDrawStores;
        default: return nullptr;
    }
}

TTreeView* TfrmFrame::GetActivePaletteTree() { return fraPalettes ? fraPalettes->GetActiveTreeView() : nullptr; }

void TfrmFrame::FreePlacementBlueprint() {
    // Every viewer that may point at it (the tabs' too) lets it go first.
    for (TfrmViewerArea* viewer : OpenViewers())
        if (viewer->PlacementBlueprint == PlacementBlueprint.get()) viewer->PlacementBlueprint = nullptr;
    PlacementBlueprint.reset();
}

void TfrmFrame::SelectPlacementBlueprint(const PaletteData* data) {
    if (data == nullptr) {
        if (AreaViewer != nullptr) {
            AreaViewer->SetPlacementTemplate(nullptr);
        }
        FreePlacementBlueprint();
        PlacementResRef = "";
        return;
    }
    if (AreaViewer == nullptr) return;
    FreePlacementBlueprint();
    try {
        TMousePtr wait;
        std::unique_ptr<TKRTemplate> blueprint = NewBlueprintOfType(data->ResourceType);
        if (blueprint != nullptr) {
            blueprint->Load(data->ResRef.CopyToString().Text(), -1);
            if (TfrmPreview* preview = PreviewForm()) {
                switch (data->ResourceType) {
                    case 2025: preview->ShowItemModel(blueprint->AsItem()); break;
                    case 2027:
                    case 2042:
                    case 2035:
                    case 2058: preview->ShowTemplateModel(blueprint.get(), false); break;
                    case 2044: preview->ShowTemplateModel(blueprint.get(), true); break;
                    default: preview->Clear(); break;
                }
                preview->ShowTemplate(blueprint.get());
            }
            AreaViewer->SetPlacementTemplate(blueprint.get());
            AreaViewer->PlacementBlueprint = blueprint.get();
            PlacementBlueprint = std::move(blueprint);
        }
    } catch (const std::exception&) {
        // A blueprint that fails to load leaves the viewer with none to place.
        FreePlacementBlueprint();
    }
    PlacementResRef = data->ResRef.CopyToString();
}

void TfrmFrame::PaletteSelectionChanged(uint16_t resourceType, TTreeNode* node) {
    const PlacingKind* kind = PlacingKindOf(resourceType);
    if (kind == nullptr || AreaViewer == nullptr) return;
    if (kind->CancelsOutline) AreaViewer->CancelPendingPolygon();
    const PaletteData* data = NodeData(node);
    if (data == nullptr) {
        AreaViewer->SetEditMode(7);
        SelectPlacementBlueprint(nullptr);
        return;
    }
    if (TToolButton* filter = FilterButtonOfType(resourceType)) {
        filter->SetDown(true);
        sbDrawModeChange(filter);
    }
    AreaViewer->SetObjectKind(kind->ObjectKind);
    AreaViewer->SetEditMode(10);
    // Escape and the blueprint editors take the blueprint from the view and keep its name: the
    // name alone does not say the view still holds it.
    if (kind->KeepsSameResRef && PlacementResRef == data->ResRef.CopyToString() && PlacementBlueprint != nullptr &&
        AreaViewer->PlacementBlueprint == PlacementBlueprint.get())
        return;
    SelectPlacementBlueprint(data);
}

void TfrmFrame::CopyPaletteTree(uint16_t type, bool custom, TTreeView& tree) {
    TTreeView* source = fraPalettes ? fraPalettes->PaletteTree(type, custom) : nullptr;
    if (source != nullptr)
        tree.Items().Assign(source->Items());
    else
        tree.Items().Clear();
}

TTreeView* TfrmFrame::CreaturePaletteTree(bool custom) {
    constexpr uint16_t kCreatureBlueprintType = 2027;
    return fraPalettes ? fraPalettes->PaletteTree(kCreatureBlueprintType, custom) : nullptr;
}

void TfrmFrame::RefreshContentsConversations() {
    if (fraInventory != nullptr) fraInventory->RefreshConversations();
}

void TfrmFrame::RefreshContentsScripts() {
    if (fraInventory != nullptr) fraInventory->RefreshScripts();
}

TGITFile* TfrmFrame::OpenAreaInstanceFile(const CResRef& area) {
    for (TfrmViewerArea* viewer : OpenViewers())
        if (viewer->GetArea() != nullptr && viewer->GetArea()->ResRef == area) return viewer->GetInstanceFile();
    return nullptr;
}

void TfrmFrame::RenameInstanceNode(const CResRef& area, int32_t kind, const CExoString& text, int32_t index) {
    if (fraInventory != nullptr) fraInventory->RenameInstanceNode(area, kind, text, index);
}

void TfrmFrame::AddScriptToInventory(const CResRef& script) { ::AddScriptToInventory(script); }
