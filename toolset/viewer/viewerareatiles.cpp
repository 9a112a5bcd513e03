// Tile editing in the area view: the painter bound to the open area, the paint operations the
// mouse starts, the changed tiles placed into the area, and the door and sound instances that
// follow the tiles' own doors and sounds.
#include <algorithm>
#include <cmath>

#include "exobase/c2da.h"
#include "module/area.h"
#include "module/areageometry.h"
#include "module/areatile.h"
#include "module/scriptvariables.h"
#include "module/tileset.h"
#include "objects/door.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "objects/soundinstance.h"
#include "objects/soundtemplate.h"
#include "plat/ui/dialogs.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"
#include "viewer/tilepainter.h"
#include "viewer/viewerarea.h"
#include "viewerarea_internal.h"

using namespace plat::ui;

namespace {

// An instance at this distance or more from a tile's own door or sound is not taken for it, so one
// the designer has moved away survives a change of the tile.
constexpr float kTileObjectRadius = 0.1f;

float Distance(const Vector& a, float x, float y, float z) {
    const float dx = a.x - x, dy = a.y - y, dz = a.z - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Keeps the first of equal records and the order of the rest. Every record is compared with those
// already kept, which suits the short lists of a stroke.
template <class Record>
void DropLaterDuplicates(std::vector<Record>& list) {
    std::vector<Record> kept;
    for (const Record& record : list)
        if (std::none_of(kept.begin(), kept.end(), [&](const Record& k) { return k.Equals(record); }))
            kept.push_back(record);
    list.swap(kept);
}

// Removes the pairs that stayed where they were, one of each list at a time.
template <class Record>
void DropPairs(std::vector<Record>& before, std::vector<Record>& after) {
    // Both lists must be free of duplicates first. With A twice before and once after, one pair
    // would cancel and the leftover A would have its instance deleted although the tile still has
    // it.
    DropLaterDuplicates(before);
    DropLaterDuplicates(after);
    // Walks backwards so that erasing entry i does not shift the entries still to be visited.
    for (size_t i = before.size(); i-- > 0;) {
        const auto same =
            std::find_if(after.begin(), after.end(), [&](const Record& r) { return r.Equals(before[i]); });
        if (same == after.end()) continue;
        after.erase(same);
        before.erase(before.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Compares the sound with its blueprint as it loads now. The variable tables count only when both
// sides have one. ReconcileTileSounds uses the answer to decide whether the designer must be asked
// before the sound goes.
bool SoundEqualsBlueprint(TKRSoundInstance& sound) {
    TKRSoundTemplate blueprint;
    const CExoString resRef = sound.TemplateResRef.CopyToString();
    blueprint.Load(resRef.Text(), -1);
    if (!sound.TKRSound::Equals(blueprint)) return false;
    if (sound.VarTable != nullptr && blueprint.VarTable != nullptr) return sound.VarTable->Equals(*blueprint.VarTable);
    return true;
}

}  // namespace

// The painter is built on a reference to the area, so another area needs a new painter;
// PainterArea remembers which one it was built for. The callers must have checked that Area is
// set.
TTilePainter& TfrmViewerArea::Painter() {
    if (!PainterState || PainterArea != Area.get()) {
        PainterState = std::make_unique<TTilePainter>(*Area, *this);
        PainterArea = Area.get();
        PainterState->WarnHeightLimit = [this] {
            ShowMessageBox(this, GetTlkString(kHeightLimitStrRef).Text(), GetTlkString(kErrorCaptionStrRef).Text(),
                           MB_OK | MB_ICONWARNING, nullptr);
        };
        PainterState->PlaceGroup = [this](int32_t row, int32_t column, int32_t orientation, const Vector& position) {
            PlaceTileGroup(row, column, orientation, position);
        };
    }
    TTilePainter& painter = *PainterState;
    // Copied on every call, so the painter works with the current choice. Code that goes straight
    // to PainterState gets the values of the last call.
    painter.PaintIndex = PaintIndex;
    painter.ChosenTile = PaintTile;
    painter.GroupOrientation = GroupOrientation;
    return painter;
}

// Copies the painter's verdict and failure marker into the viewer. It has to follow every paint
// operation, since EndPaintStroke decides by the viewer's copy of the result.
void TfrmViewerArea::TakePainterResults() {
    if (!PainterState) return;
    PaintTestResult = PainterState->PaintTestResult;
    FailureMarkerSet = PainterState->MarkerSet;
    FailureMarker = PainterState->Marker;
}

// Handles terrain and tile groups; another kind paints nothing and returns false. Terrain snaps to
// a point of the tile under the pointer, a group to the tile's centre.
bool TfrmViewerArea::PaintAt(const Vector& point, bool left, bool shift, bool ctrl, bool test) {
    if (!Area || Area->m_pTileSet == nullptr) return false;
    (void)shift;
    TTilePainter& painter = Painter();
    bool result = false;
    if (ObjectKind == kKindTerrain) {
        result = painter.PaintTerrain(SnapPointToTile(point, SnapToTileCentre(point.x, point.y)), left, ctrl, test);
    } else if (ObjectKind == kKindTileGroup) {
        result = painter.PaintGroup(SnapToTileCentre(point.x, point.y), left, ctrl, test);
    }
    TakePainterResults();
    return result;
}

// The edge must already be snapped, as it goes to the painter unchanged. The button state comes
// from LeftDown and not from a parameter, unlike in PaintAt.
bool TfrmViewerArea::PaintCrosserAt(const Vector& edge, bool test) {
    if (!Area || Area->m_pTileSet == nullptr) return false;
    const bool result = Painter().PaintCrosser(edge, LeftDown, test);
    TakePainterResults();
    return result;
}

bool TfrmViewerArea::RaiseLowerAt(const Vector& point, bool left, bool shift, bool ctrl, bool test) {
    if (!Area || Area->m_pTileSet == nullptr) return false;
    const bool result =
        Painter().RaiseLower(SnapPointToTile(point, SnapToTileCentre(point.x, point.y)), left, shift, ctrl, test);
    TakePainterResults();
    return result;
}

void TfrmViewerArea::DragTerrainAt(const Vector& corner) {
    if (!Area || Area->m_pTileSet == nullptr) return;
    Painter().DragTerrain(corner);
    TakePainterResults();
}

void TfrmViewerArea::DragTerrainAlong(const Vector& from, const Vector& to) {
    // The starting corner counts as the last one painted, so the walk does not paint it again
    // until it has been at another corner.
    WalkDrag(from, to, SnapPointToTile(from, SnapToTileCentre(from.x, from.y)),
             [](const Vector& ground, const Vector&) { return SnapPointToTile(ground, SnapToTileCentre(ground.x, ground.y)); },
             [this](const Vector& corner) {
                 // Corners outside the area are skipped without ending the walk, so a stroke that
                 // leaves the area and comes back goes on painting.
                 if (InsideArea(corner.x, corner.y)) DragTerrainAt(corner);
             });
}

// LastSnapped is read here but not written: the edge the stroke ended on is the return value, for
// the caller to keep as the start of the next stretch.
Vector TfrmViewerArea::DragCrosserAlong(const Vector& from, const Vector& to) {
    // Near a tile's centre the way is at no edge: the last edge stands, as it does for the pointer.
    return WalkDrag(from, to, LastSnapped,
             [](const Vector& ground, const Vector& last) {
                 return SnapPointToTileEdge(ground, last, SnapToTileCentre(ground.x, ground.y));
             },
             [this](const Vector& edge) { PaintCrosserAt(edge, false); });
}

// A move of three tiles in x and one in y has a length of three tiles, which makes 24 steps of an
// eighth of a tile in x and a twenty-fourth in y. Each step is snapped, and a point is painted
// when it differs from the one before. The last snapped point is returned.
Vector TfrmViewerArea::WalkDrag(const Vector& from, const Vector& to, Vector last,
                              const std::function<Vector(const Vector& ground, const Vector& last)>& snap,
                              const std::function<void(const Vector& point)>& paint) {
    // The pointer's moves come once a frame at most, and a quick hand crosses many tiles between
    // two of them: the way is walked in steps finer than the narrowest reach of an edge or corner
    // along it, so that a stroke paints what it passes over, however few its events.
    constexpr float kStep = TArea::kTileSize / 8.0f;
    constexpr int kLongestWalk = 8192;
    const float dx = to.x - from.x, dy = to.y - from.y;
    // Measured along the longer axis, so that neither coordinate moves by more than kStep in one
    // step, up to the limit on steps.
    const float length = std::max(std::fabs(dx), std::fabs(dy));
    if (!std::isfinite(length)) return last;
    // At least one step, so a move of no length still tests its end point and the division below
    // has no zero. The upper limit covers 1024 tiles; a longer move gets wider steps.
    const int steps = std::clamp(static_cast<int>(std::ceil(length / kStep)), 1, kLongestWalk);
    for (int i = 1; i <= steps; ++i) {
        // Worked out from i and not summed up, so rounding does not build up and the last step
        // lands at t = 1.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const Vector point = snap(Vector(from.x + dx * t, from.y + dy * t, 0.0f), last);
        // Neighbouring steps often snap to the same point, which is painted once. Coming back to
        // an earlier point after another one paints it again.
        if (point.x == last.x && point.y == last.y) continue;
        last = point;
        paint(point);
    }
    return last;
}

// Tries the current tool at the point as a test. Without force, a point equal to LastSnapped is
// skipped, because the pointer has not reached a new place. Edit mode 3 takes precedence over the
// object kind.
void TfrmViewerArea::TestPaintAt(bool force, const Vector& point) {
    if (!Area || Area->m_pTileSet == nullptr) return;
    if (!force && point.x == LastSnapped.x && point.y == LastSnapped.y) return;
    bool result = false;
    if (EditMode == 3) result = RaiseLowerAt(point, true, false, false, true);
    else if (ObjectKind == kKindCrosser) result = PaintCrosserAt(point, true);
    else result = PaintAt(point, true, false, false, true);
    if (result) ClearFailureMarker();
    PaintTestResult = result ? 1 : 0;
    // Written back so that both copies agree; the next TakePainterResults copies the painter's
    // value over the viewer's.
    if (PainterState) PainterState->PaintTestResult = PaintTestResult;
}

void TfrmViewerArea::EndPaintStroke() {
    // Closed before the return below, so that a refused stroke ends as well.
    if (PainterState) PainterState->StrokeOpen = false;
    // After a refused paint the marker stays until a paint test passes: cleared with the release
    // that ends the refused press, it would never be seen.
    if (PaintTestResult == 0) return;
    ClearFailureMarker();
}

// Both copies must go: a marker left in the painter would come back with the next
// TakePainterResults.
void TfrmViewerArea::ClearFailureMarker() {
    FailureMarkerSet = false;
    if (PainterState) PainterState->ClearMarker();
}

// The painter calls this through the PlaceGroup callback set in Painter, so PainterState exists
// here. The footprint is collected before and after the placement, and the difference tells which
// doors and sounds came and went.
void TfrmViewerArea::PlaceTileGroup(int32_t row, int32_t column, int32_t orientation, const Vector& position) {
    if (PaintTile == nullptr || PaintTile->m_pGroup == nullptr) return;
    TTilePainter& painter = *PainterState;
    const TTileGroup& kit = *PaintTile->m_pGroup;
    std::vector<TWorldTileDoor> oldDoors, newDoors;
    std::vector<TWorldTileSound> oldSounds, newSounds;
    painter.CollectFootprint(kit.m_nColumns, kit.m_nRows, orientation, column, row, oldDoors, oldSounds);
    // The area's placement records the new undo step; it deletes the pending instances and
    // purges the redo tiles first.
    Area->SetCurrentTile(PaintTile);
    Area->PlaceGroup(row, column, orientation, position);
    painter.CollectFootprint(kit.m_nColumns, kit.m_nRows, orientation, column, row, newDoors, newSounds);
    ReconcileTileDoors(oldDoors, newDoors);
    ReconcileTileSounds(oldSounds, newSounds);
    ApplyTileChanges(kApplyRecorded);
}

// Doors and sounds are only queued by the two reconcile calls. Instances are made and deleted
// later, when CommitTileObjects runs.
void TfrmViewerArea::ApplyTileChanges(int32_t flags) {
    if (!Area || Area->m_pTileSet == nullptr) return;
    std::vector<TWorldTileDoor> oldDoors, newDoors;
    std::vector<TWorldTileSound> oldSounds, newSounds;
    TTilePainter& painter = Painter();
    painter.ApplyChanges(flags, oldDoors, newDoors, oldSounds, newSounds);
    ReconcileTileDoors(oldDoors, newDoors);
    ReconcileTileSounds(oldSounds, newSounds);
    SetModified(true);
}

// Turns the difference between the two lists into work for CommitTileObjects: doors that came go
// to PendingTileDoors, and the instances of doors that went go to InstancesToDelete. Both lists
// are used up and come back empty.
void TfrmViewerArea::ReconcileTileDoors(std::vector<TWorldTileDoor>& before, std::vector<TWorldTileDoor>& after) {
    DropPairs(before, after);
    for (const TWorldTileDoor& door : after)
        if (door.m_nType != 0) PendingTileDoors.push_back(door);
    if (InstanceFile && !InstanceFile->DoorList.empty()) {
        for (const TWorldTileDoor& door : before) {
            for (const auto& object : InstanceFile->DoorList) {
                TKRDoorInstance* instance = object ? object->AsDoor() : nullptr;
                if (instance == nullptr ||
                    Distance(instance->Position, door.m_fX, door.m_fY, door.m_fZ) >= kTileObjectRadius)
                    continue;
                // Several changes within a stroke can lead to the same instance; it is queued
                // once, as the list is later handed over for deletion.
                if (std::find(InstancesToDelete.begin(), InstancesToDelete.end(), instance) ==
                    InstancesToDelete.end()) {
                    InstancesToDelete.push_back(instance);
                    // An instance that differs from its blueprint holds the designer's own work,
                    // so CommitTileObjects asks before going on.
                    if (!instance->EqualsBlueprint()) ModifiedDoor = true;
                }
                // One tile door accounts for one instance at most, even if others stand within the
                // radius.
                break;
            }
        }
    }
    before.clear();
    after.clear();
}

// Works like ReconcileTileDoors, but settles the pending sounds first. If a stroke puts tile B
// over A and then C over B, B's sound is still pending when it turns up in before, so it is struck
// from both lists and no instance is looked for.
void TfrmViewerArea::ReconcileTileSounds(std::vector<TWorldTileSound>& before, std::vector<TWorldTileSound>& after) {
    DropPairs(before, after);
    // A tile replaced again before its stroke ends takes away sounds that are still pending: they
    // never became instances, so no instance stands for them.
    std::erase_if(before, [&](const TWorldTileSound& sound) {
        const auto pending = std::find_if(PendingTileSounds.begin(), PendingTileSounds.end(),
                                          [&](const TWorldTileSound& other) { return other.Equals(sound); });
        if (pending == PendingTileSounds.end()) return false;
        PendingTileSounds.erase(pending);
        return true;
    });
    PendingTileSounds.insert(PendingTileSounds.end(), after.begin(), after.end());
    if (InstanceFile && !InstanceFile->SoundList.empty()) {
        for (const TWorldTileSound& sound : before) {
            for (const auto& object : InstanceFile->SoundList) {
                TKRSoundInstance* instance = object ? object->AsSound() : nullptr;
                if (instance == nullptr ||
                    Distance(instance->Position, sound.m_fX, sound.m_fY, sound.m_fZ) >= kTileObjectRadius)
                    continue;
                if (std::find(InstancesToDelete.begin(), InstancesToDelete.end(), instance) ==
                    InstancesToDelete.end()) {
                    InstancesToDelete.push_back(instance);
                    if (!SoundEqualsBlueprint(*instance)) ModifiedSound = true;
                }
                break;
            }
        }
    }
    before.clear();
    after.clear();
}

// Carries out what the reconcile calls have queued. It returns false when the designer answers No,
// and then no new doors or sounds are added. All three queues are empty afterwards whatever the
// answer.
bool TfrmViewerArea::CommitTileObjects() {
    bool refused = false;
    if (!InstancesToDelete.empty()) {
        // With TileQuestions off, or with all the instances still equal to their blueprints, the
        // commit goes on without asking.
        if (TileQuestions && (ModifiedDoor || ModifiedSound)) {
            const uint32_t text = ModifiedDoor && ModifiedSound ? kTileObjectsChangedStrRef
                                  : ModifiedDoor                ? kTileDoorsChangedStrRef
                                                                : kTileSoundsChangedStrRef;
            const int answer =
                ShowMessageBox(this, GetTlkString(text).Text(), GetTlkString(kTileQuestionCaptionStrRef).Text(),
                               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, nullptr);
            refused = answer == IDNO;
        }
        // Reset whether or not the question was shown, so that the next commit asks about its own
        // changes alone.
        ModifiedDoor = ModifiedSound = false;
        if (!InstancesBusy()) InstanceFile->DeleteInstancesWithUndo(&InstancesToDelete, 0);
        // Emptied in either case, because the pointers must not be used again once their instances
        // are deleted.
        InstancesToDelete.clear();
    }
    if (!refused && InstanceFile && !InstancesBusy()) {
        // DropPairs removes duplicates within one call, but a stroke can queue the same door in
        // several calls.
        DropLaterDuplicates(PendingTileDoors);
        for (const TWorldTileDoor& door : PendingTileDoors) {
            TKRDoorTemplate blueprint;
            const CExoString resRef = GetDoorTypeTemplateResRef(door.m_nType);
            blueprint.Load(resRef.Text(), -1);
            TKRDoorInstance* instance = InstanceFile->AddDoorInstance(
                &blueprint, true, Vector(door.m_fX, door.m_fY, door.m_fZ), door.m_qOrientation);
            if (instance != nullptr) {
                // The tile's door type decides the appearance, over the one from the blueprint.
                // The model is rebuilt afterwards so that it shows the change.
                instance->Appearance = static_cast<uint32_t>(door.m_nType);
                instance->RebuildModel();
            }
        }
        DropLaterDuplicates(PendingTileSounds);
        if (!PendingTileSounds.empty()) {
            C2DA soundTypes{CResRef("soundtypes")};
            soundTypes.Load();
            for (const TWorldTileSound& sound : PendingTileSounds) {
                CExoString resRef;
                // A row without a template, marked by an empty cell or the table's "****", is
                // skipped and the remaining sounds are still placed.
                if (!soundTypes.GetString(sound.m_nType, CExoString("TemplateResRef"), resRef) || resRef.IsEmpty() ||
                    resRef == CExoString("****"))
                    continue;
                TKRSoundTemplate blueprint;
                if (!blueprint.Load(resRef.Text(), -1)) continue;
                auto* instance = new TKRSoundInstance(ViewScene, &blueprint, 1.0f, 0.0f, 0.0f, 0.0f, sound.m_fX,
                                                      sound.m_fY, sound.m_fZ);
                InstanceFile->AddSoundInstanceUndoable(instance, false);
                instance->RebuildModel();
            }
        }
    }
    PendingTileDoors.clear();
    PendingTileSounds.clear();
    return !refused;
}
