// Copy, Cut and Paste of the main window: placed objects or a block of tiles of the current area
// viewer into the program's one clipboard, and the paste list the viewer then places.
#include <algorithm>

#include "frame/frame.h"
#include "module/area.h"
#include "module/tileset.h"
#include "objects/placedbase.h"
#include "services/dlgprogress.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"
#include "viewer/clipboard.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

constexpr uint32_t kStrRefOtherTileSet = 67419;
constexpr uint32_t kStrRefOtherTileSetCaption = 63838;
// These are the two modes Copy and Cut work in; in any other HasCopyableSelection answers false.
constexpr int32_t kModeSelectTiles = 1;
constexpr int32_t kModeSelectObjects = 7;

// Frees the progress dialog on each way out of a paste, including the early return for a different
// tile set. The destructor uses the pointer unchecked, so it must be set to a real dialog at
// creation.
struct TProgressHolder {
    TdlgProgress* Dialog;
    ~TProgressHolder() { Dialog->Free(); }
};

}  // namespace

void TfrmFrame::CopySelectedObjects() {
    if (AreaViewer == nullptr || ClipBoard == nullptr) return;
    // Zero marks the contents as placed objects, and actPasteExecute chooses its branch by it. The
    // loop below appends, so callers empty the clipboard first.
    ClipBoard->Terrain = 0;
    for (TKRBase* object : AreaViewer->SelectionList) {
        if (object == nullptr || !IsCopyableObject(*object)) continue;
        // An object that could not be copied is left out and the rest still go in.
        if (TKRBase* copy = CopyPlacedObject(*object, nullptr)) ClipBoard->Objects.emplace_back(copy);
    }
}

// Gives the middle of the box around all positions, not their average: objects at x 0, 0 and 30
// give 15, not 10. An empty or absent clipboard gives the zero vector, because the starting bounds
// 10000 and -10000 cancel out.
Vector TfrmFrame::GetClipboardCenter() const {
    Vector low(10000.0f, 10000.0f, 10000.0f), high(-10000.0f, -10000.0f, -10000.0f);
    // Starting from the first object keeps the result right even for positions beyond the 10000
    // bounds.
    if (ClipBoard != nullptr && !ClipBoard->Objects.empty()) low = high = ClipBoard->Objects.front()->Position;
    if (ClipBoard != nullptr)
        for (const auto& object : ClipBoard->Objects) {
            const Vector& at = object->Position;
            low = Vector(std::min(low.x, at.x), std::min(low.y, at.y), std::min(low.z, at.z));
            high = Vector(std::max(high.x, at.x), std::max(high.y, at.y), std::max(high.z, at.z));
        }
    return Vector((low.x + high.x) / 2.0f, (low.y + high.y) / 2.0f, (low.z + high.z) / 2.0f);
}

namespace {

// Whether the viewer's mode copies and has something selected to copy.
bool HasCopyableSelection(TfrmViewerArea& viewer) {
    // Only the list belonging to the current mode counts; tiles left selected do not enable
    // copying in object mode.
    if (viewer.EditMode == kModeSelectObjects) return !viewer.SelectionList.empty();
    if (viewer.EditMode == kModeSelectTiles) return !viewer.TileSelectionList.empty();
    return false;
}

}  // namespace

void TfrmFrame::actCopyCutUpdate(TObject* sender) {
    auto* action = dynamic_cast<TAction*>(sender);
    if (action != nullptr) action->SetEnabled(AreaViewer != nullptr && HasCopyableSelection(*AreaViewer));
}

void TfrmFrame::actCopyExecute(TObject*) {
    // Checked before anything is cleared, so a Copy with nothing selected leaves the earlier
    // clipboard contents alone.
    if (AreaViewer == nullptr || ClipBoard == nullptr || !HasCopyableSelection(*AreaViewer)) return;
    // Paste lists of every viewer point at the copies about to go.
    for (TfrmViewerArea* viewer : OpenViewers()) viewer->ClearPasteGhosts();
    ClipBoard->Clear();
    if (AreaViewer->EditMode == kModeSelectObjects) {
        CopySelectedObjects();
    } else {
        ClipBoard->Terrain = 1;
        AreaViewer->CopyTiles(*ClipBoard);
    }
    actPaste->SetEnabled(true);
}

void TfrmFrame::actCutExecute(TObject*) {
    if (AreaViewer == nullptr || ClipBoard == nullptr || !HasCopyableSelection(*AreaViewer)) return;
    for (TfrmViewerArea* viewer : OpenViewers()) viewer->ClearPasteGhosts();
    ClipBoard->Clear();
    if (AreaViewer->EditMode == kModeSelectObjects) {
        CopySelectedObjects();
        // The copies are made first, since the deletion takes the originals out of the area.
        AreaViewer->DeleteSelection(true, true, true);
    } else {
        // The viewer's tile questions are switched off for the cut alone, then put back to their
        // earlier value, which may already have been false.
        const bool questions = AreaViewer->TileQuestions;
        AreaViewer->TileQuestions = false;
        ClipBoard->Terrain = 1;
        AreaViewer->CutSelection(*ClipBoard);
        AreaViewer->TileQuestions = questions;
    }
    actPaste->SetEnabled(true);
}

void TfrmFrame::actPasteExecute(TObject*) {
    if (AreaViewer == nullptr || ClipBoard == nullptr || ClipBoard->Empty()) {
        // The action switches itself off when there is nothing to paste; a later Copy or Cut
        // switches it on again.
        actPaste->SetEnabled(false);
        return;
    }
    TfrmViewerArea& viewer = *AreaViewer;
    TProgressHolder progress{new TdlgProgress(this, true)};
    viewer.SelectionList.clear();
    viewer.ClearPasteGhosts();
    const Vector centre = GetClipboardCenter();
    if (ClipBoard->Terrain == 0) {
        progress.Dialog->SetTitle(FormatTlkString(TfrmViewerArea::kPasteObjectsTitleStrRef));
        progress.Dialog->SetTaskRange(0, static_cast<int>(ClipBoard->Objects.size()));
        progress.Dialog->Show();
        if (OnPasteProgressShown) OnPasteProgressShown(*progress.Dialog);
        viewer.BeginObjectPaste(*ClipBoard, centre, progress.Dialog);
    } else {
        TArea* area = viewer.GetArea();
        const CExoString tileSet =
            area != nullptr && area->m_pTileSet != nullptr ? area->m_pTileSet->GetResRef() : CExoString();
        // Tiles can only go into an area with the same tile set. The test for an empty name is
        // needed as well, because two missing tile sets would compare as equal.
        if (!(ClipBoard->TileSet == tileSet) || ClipBoard->TileSet.IsEmpty()) {
            ShowMessageBoxHidePreview(this, GetTlkString(kStrRefOtherTileSet).Text(),
                                      GetTlkString(kStrRefOtherTileSetCaption).Text(), MB_OK | MB_ICONWARNING);
            return;
        }
        progress.Dialog->SetTitle(GetTlkString(TfrmViewerArea::kPasteTilesTaskStrRef));
        // Doors count as steps of their own: 12 tiles and 3 doors make a range of 15.
        progress.Dialog->SetTaskRange(0, static_cast<int>(ClipBoard->Tiles.size() + ClipBoard->Doors.size()));
        progress.Dialog->Show();
        if (OnPasteProgressShown) OnPasteProgressShown(*progress.Dialog);
        // Each tile paste begins unturned, whatever rotation the previous one ended with.
        ClipBoard->PasteRotation = 0;
        viewer.BeginTilePaste(*ClipBoard, progress.Dialog);
    }
    viewer.Invalidate();
}
