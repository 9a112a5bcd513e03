// The object modes' share of the pointer on the area view: the press that picks, cycles through
// overlapping outlines or places; the move that rotates, starts the band or moves the
// selection; the release that ends the band or the move; the double-click that closes an
// outline and validates it.
#include <algorithm>

#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/polygon.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"
#include "veyra/scene/hitinfo.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

// Exact comparison without tolerance: the smallest change of the ground point during a left drag
// starts the band.
bool Same(const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

// In mode 7 a left press tries models, then triggers, then encounters, and the first that answers
// takes it. In mode 10 it places. The picks themselves may switch to mode 9, so the move that
// follows drags.
void TfrmViewerArea::ObjectModePress(TMouseButton button, TShiftState shift, int x, int y) {
    const bool withShift = (shift & ssShift) != 0, ctrl = (shift & ssCtrl) != 0, alt = (shift & ssAlt) != 0;
    if (EditMode == 7) {
        if (button == mbLeft && alt) {
            // Alt skips picking and drags the present selection from the last ground point,
            // wherever the cursor is.
            MoveReference = PolygonReference = GroundPoint;
            SetEditMode(9);
        } else if (button == mbLeft) {
            ClickedCreature = nullptr;
            TKRBase* picked = PickAndSelectObject(x, y, shift);
            if (picked != nullptr) {
                if (TKREncounterSpawnPoint* point = picked->AsSpawnPoint()) {
                    CurrentPolygon = point->Owner;
                    // Reordering works on CurrentPolygon, so that has to be set first. It sinks to
                    // the bottom, and the next click reaches the outline beneath.
                    ReorderEncounters(1);
                } else {
                    CurrentPolygon = nullptr;
                }
            } else if (TKRPolygon* trigger = PickTrigger(x, y, shift)) {
                CurrentPolygon = trigger;
                ReorderTriggers(1);
            } else if (TKRPolygon* encounter = PickEncounter(x, y, shift)) {
                CurrentPolygon = encounter;
                ReorderEncounters(1);
            } else if (!ctrl && !withShift) {
                // With Shift or Ctrl a press on empty ground gets here without clearing, so the
                // band that may follow can add to the selection.
                SelectionList.clear();
                if (FrameLink != nullptr) FrameLink->SelectInstanceNode(-1, -1);
                UpdateObjectPropertiesItem();
            }
            if (picked != nullptr && picked->AsCreature() != nullptr && SelectionList.size() == 1)
                ClickedCreature = picked->AsCreature();
        } else if (button == mbRight && !withShift) {
            ShowObjectPopup(x, y, shift);
        }
    } else if (EditMode == 10 && button == mbLeft) {
        PlaceAtCursor(button, shift, y, x);
        // Makes both ends of the band equal again, so that a drag after the placement does not
        // start from an old point.
        BandStart = GroundPoint;
    }
}

void TfrmViewerArea::ObjectModeMove(TShiftState shift, int x, int y) {
    if (EditMode == 7) {
        if (RightDown && (shift & ssShift) != 0) {
            // Only the horizontal direction counts: leftward movement turns one way and rightward
            // the other, and a purely vertical one does nothing.
            if (x < LastMouse.X)
                RotateSelection(16, 0);
            else if (x > LastMouse.X)
                RotateSelection(16, 1);
        } else if (LeftDown && !RightDown && !Same(GroundPoint, BandStart)) {
            SetEditMode(8);
        }
    } else if (EditMode == 9 && (x != LastMouse.X || y != LastMouse.Y)) {
        MoveSelectionStep(x, y, (shift & ssAlt) != 0, GroundPoint.x, GroundPoint.y, GroundPoint.z);
    }
}

void TfrmViewerArea::ObjectModeRelease(TMouseButton, TShiftState shift) {
    if (EditMode == 8) {
        // Has to happen before the band is evaluated, because the band methods only add.
        if ((shift & ssShift) == 0) SelectionList.clear();
        FinishObjectRubberBand();
        UpdateObjectPropertiesItem();
        SetEditMode(7);
    } else if (EditMode == 9) {
        FinishMove(true);
    }
}

// Also ends a cancelled move, with snapDoor false. The record is closed last, so that the snapped
// position of a door still belongs to the move.
void TfrmViewerArea::FinishMove(bool snapDoor) {
    if (snapDoor) SnapMovedDoor();
    // A door that found no free hook, or whose move was cancelled, comes back where it stood.
    if (SelectionList.size() == 1 && SelectionList[0] != nullptr && !Ghosts.empty())
        if (TKRDoorInstance* door = SelectionList[0]->AsDoor()) {
            door->SetVisible(true);
            ClearGhosts();
        }
    EditMode = 7;
    CloseMoveRecord();
}

// Returns false when no outline is being drawn, leaving the double-click to the caller. Otherwise
// it closes the outline, validates it and settles which polygon survives.
bool TfrmViewerArea::ObjectModeDoubleClick() {
    if ((ObjectKind != kKindTrigger && ObjectKind != kKindEncounter) || PolygonBeingDrawn == 0) return false;
    DoubleClickGuard = true;
    TKRPolygon* drawn = CurrentPolygon;
    TInstanceList& list = ObjectKind == kKindTrigger ? InstanceFile->TriggerList : InstanceFile->EncounterList;
    // ReorderPolygons leaves a list of one alone, so the order is set here as well: a sole outline
    // gets 0, the fourth in a list gets 3.
    if (drawn != nullptr) drawn->Order = static_cast<int32_t>(list.size()) - 1;
    PlacePolygonPoint(LastMouse.X, LastMouse.Y, true);
    if (drawn == nullptr || InstancesBusy()) return true;
    TKRPolygon* redrawn = RedrawnPolygon;
    if (ValidatePolygon(drawn)) {
        if (redrawn != nullptr) {
            // The old outline is deleted only after the new one has proved valid, so a failed
            // redraw still has it to fall back on.
            const std::vector<TKRBase*> old{redrawn};
            InstanceFile->DeleteInstancesWithUndo(&old, 0);
            SelectionList.assign(1, drawn);
        }
        drawn->UpdateGroundOutline(ViewScene, HitInfo.get());
    } else {
        ShowMessageBox(this, GetTlkString(kBadOutlineStrRef).Text(), GetTlkString(kErrorCaptionStrRef).Text(),
                       MB_OK | MB_ICONWARNING, nullptr);
        const std::vector<TKRBase*> refused{drawn};
        InstanceFile->DeleteInstancesWithUndo(&refused, 1);
        // The refused polygon has left the instance lists, so neither the selection nor
        // CurrentPolygon may go on pointing to it.
        std::erase(SelectionList, static_cast<TKRBase*>(drawn));
        CurrentPolygon = nullptr;
        if (redrawn != nullptr) {
            // A failed redraw makes the old outline current again and refreshes its ground
            // outline.
            CurrentPolygon = redrawn;
            redrawn->UpdateGroundOutline(ViewScene, HitInfo.get());
        }
    }
    // Reset on both outcomes, so that the next click begins a new outline.
    PolygonBeingDrawn = 0;
    RedrawnPolygon = nullptr;
    UpdateObjectPropertiesItem();
    if (FrameLink != nullptr) FrameLink->SetStatusMode(1);
    return true;
}
