// The viewer's edit modes and the mouse on its 3-D panel: the mode and kind setters, the
// half-drawn outline, the press, move, release and double-click of every mode, the camera drag,
// the ground point under the pointer and the search for the ground under a dropped object.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "module/area.h"
#include "module/areageometry.h"
#include "module/areatile.h"
#include "module/tileset.h"
#include "objects/doorinstance.h"
#include "objects/polygon.h"
#include "objects/startposition.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "veymath/geometry.h"
#include "veyra/render/console.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/scene.h"
#include "viewer/tilepainter.h"
#include "viewer/viewerarea.h"
#include "viewerarea_internal.h"

using namespace plat::ui;
using namespace viewer_internal;

namespace {

// A door closer to a hook than this counts as standing on it, so SnapMovedDoor leaves the hook
// alone.
constexpr float kDoorStandsOnHook = 0.1f;

// A view ray parallel to the ground has no crossing point, and the division behind it can give
// infinity or NaN. Callers use this to drop such a point before it reaches GroundPoint or the
// camera.
bool Finite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Exact comparison is meant: a pointer that has not moved gives the same ground point again, and
// any other point starts the rubber band.
bool Same(const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

namespace viewer_internal {

// These switches belong to the engine, not to one test: they hold for every later hit test until
// changed. FindDropPoint therefore returns to this setting on each way out after it has touched
// them.
void HitWalkMeshes() {
    VeyConsoleExecute("hitcheck_static_trimesh_parts 0");
    VeyConsoleExecute("hitcheck_static_bsp_parts 1");
}

void HitMeshes() {
    VeyConsoleExecute("hitcheck_static_trimesh_parts 1");
    VeyConsoleExecute("hitcheck_static_bsp_parts 0");
}

}  // namespace viewer_internal

bool TfrmViewerArea::InstancesBusy() const { return InstanceFile && InstanceFile->WalkingInstances; }

// Both borders count as inside, so a point on the far border passes although its column equals
// Width. The callers here that go on to fetch a tile therefore check row and column as well.
bool TfrmViewerArea::InsideArea(float x, float y) const {
    return static_cast<float>(Area->GetMinX()) <= x && x <= static_cast<float>(Area->GetMaxX()) &&
           static_cast<float>(Area->GetMinY()) <= y && y <= static_cast<float>(Area->GetMaxY());
}

// Every change of mode that must clean up goes through here: it notes the former mode, drops a
// half-drawn outline, sets the cursor and opens or closes the move record. Setting the present
// mode again keeps PreviousMode and the outline.
void TfrmViewerArea::SetEditMode(int32_t mode) {
    if (mode != EditMode) {
        PreviousMode = EditMode;
        if (PolygonBeingDrawn != 0 && IsObjectMode(EditMode)) {
            // The outline being drawn goes; without one, the selection that holds it.
            const std::vector<TKRBase*> drawn{CurrentPolygon};
            // While the instance lists are being walked nothing may be removed from them, so the
            // deletion is skipped; the pointers to the outline are cleared in either case.
            if (!InstancesBusy())
                InstanceFile->DeleteInstancesWithUndo(CurrentPolygon != nullptr ? &drawn : &SelectionList, 1);
            SelectionList.clear();
            CurrentPolygon = nullptr;
            RedrawnPolygon = nullptr;
        }
        PolygonBeingDrawn = 0;
    }
    EditMode = mode;
    if (mode == 0 || mode == 3 || mode == 4 || mode == 10)
        GLPanel->SetCursor(kPaintCursor);
    else if (mode != 2)
        GLPanel->SetCursor(crDefault);
    if (IsObjectMode(mode) && g_pInstanceFrame != nullptr)
        g_pInstanceFrame->SetAreaViewButtonDown(TAreaViewButton::sbModeObject, true);
    if (mode == 9) {
        // A record left open by a drag whose release never came is ended first, once.
        CloseMoveRecord();
        // A record is opened only for a selection with something in it, and MoveRecordOpen
        // remembers whether there is one to close.
        MoveRecordOpen = !SelectionList.empty();
        if (MoveRecordOpen) InstanceFile->BeginMove(&SelectionList);
    } else if (PreviousMode == 9) {
        // EditMode has already been overwritten at this point, so the mode being left is read from
        // PreviousMode.
        CloseMoveRecord();
    }
}

// Drops an unfinished encounter or trigger outline; for other kinds the outline state is left
// alone. The object properties item is hidden whatever the kind.
void TfrmViewerArea::CancelPendingPolygon() {
    if (ObjectKind == kKindEncounter || ObjectKind == kKindTrigger) {
        if (PolygonBeingDrawn != 0) {
            if (!InstancesBusy()) InstanceFile->DeleteInstancesWithUndo(&SelectionList, 1);
            SelectionList.clear();
            CurrentPolygon = nullptr;
            PolygonBeingDrawn = 0;
        }
        RedrawnPolygon = nullptr;
    }
    if (FrameLink != nullptr && FrameLink->Items().miObjectProperties != nullptr)
        FrameLink->Items().miObjectProperties->SetVisible(false);
}

void TfrmViewerArea::UpdateGroundPoint(int x, int y) {
    if (ViewCamera == nullptr) return;
    HitInfo->Reset();
    // Modes 7 and 9 work on objects and use hit mode 0, which takes objects in; the others use 1,
    // so that an object in the way does not become the ground.
    HitInfo->mode = (EditMode == 7 || EditMode == 9) ? 0 : 1;
    // The camera counts rows from the bottom and the mouse from the top: in a panel 600 high, y =
    // 100 becomes 500.
    const int screenY = GLPanel->ClientHeight() - y;
    Vector hit;
    if (ViewCamera->Pick(x, screenY, &hit, HitInfo.get()) != 0 && Finite(hit)) {
        GroundPoint = hit;
        return;
    }
    // With nothing hit, the view ray is cut with the plane z = 0, so the pointer has a ground
    // point beside the area too. If that fails as well, GroundPoint keeps its last value.
    const Vector from = ViewCamera->GetPosition();
    const Vector direction = ViewCamera->ScreenToDirection(x, screenY);
    const Vector ground = IntersectLinePlane(Vector(0.0f, 0.0f, 1.0f), 0.0f, from, from + direction);
    if (Finite(ground)) GroundPoint = ground;
}

// Returns 0 when there is no ground, 1 for a point on the ground or a mesh, and 2 when the segment
// meets the object tagged stopTag. The result is written only for 1 and 2. HitInfo is shared with
// the mouse code and is overwritten here.
int32_t TfrmViewerArea::FindDropPoint(Vector start, Vector end, intptr_t stopTag, bool staticOnly, Vector& result) {
    if (ViewScene == nullptr || !Finite(start) || !Finite(end)) return 0;
    // Reads what the latest hit test left in HitInfo, so it has to be called right after that test
    // and before the next Reset.
    const auto stopsHere = [&] {
        if (staticOnly || HitInfo->kind != 2) return false;
        CVeyObject* object = HitInfo->hitObject.Get();
        return object != nullptr && object->GetUserTag() == stopTag;
    };
    // 1. The walk mesh under the segment.
    HitWalkMeshes();
    HitInfo->mode = 1;
    HitInfo->Reset();
    Vector walkPoint;
    // No walk mesh under the segment means the point is off the area's ground, and the search ends
    // without looking at the meshes.
    if (ViewScene->HitTest(&start.x, &end.x, &walkPoint, HitInfo.get()) == 0) {
        HitWalkMeshes();
        return 0;
    }
    // Must be read now, as the next Reset and hit test overwrite the surface bit.
    const bool walkable = (static_cast<uint32_t>(HitInfo->hitSurfaceBit) & WalkableMask) != 0;
    // 2. The meshes (and objects, unless static only) along the same segment.
    HitMeshes();
    HitInfo->mode = staticOnly ? 1 : 0;
    HitInfo->Reset();
    Vector hit;
    int kind = ViewScene->HitTest(&start.x, &end.x, &hit, HitInfo.get());
    if (stopsHere()) {
        result = hit;
        HitWalkMeshes();
        return 2;
    }
    bool haveFirst = false, haveLast = false;
    Vector firstMesh, lastMesh;
    if (kind == 1) {
        firstMesh = hit;
        haveFirst = true;
    }
    // 3. Down through every surface the segment still crosses, while the start stays above
    // the end.
    while ((walkable || !staticOnly) && kind != 0) {
        lastMesh = hit;
        haveLast = true;
        // Each new test starts 1 below the last hit, so that it does not hit the same surface
        // again and the loop must end. From z = 10 to -10 with surfaces at 5, 3 and 0, the starts
        // are 4, 2 and -1, and lastMesh ends at 0. A surface less than 1 below another is passed
        // over.
        start = hit - Vector(0.0f, 0.0f, 1.0f);
        if (start.z <= end.z) break;
        HitInfo->Reset();
        kind = ViewScene->HitTest(&start.x, &end.x, &hit, HitInfo.get());
        if (stopsHere()) {
            result = hit;
            HitWalkMeshes();
            return 2;
        }
    }
    HitWalkMeshes();
    // 4. Off walkable ground the first mesh hit; nothing to give without one.
    if (!walkable) {
        if (!haveFirst) return 0;
        result = firstMesh;
        return 1;
    }
    // The visible mesh wins unless it lies under the walk mesh. With the walk point at 2.0, a last
    // mesh at 2.3 gives 2.3, while one at 1.5 gives 2.0.
    result = (haveLast && lastMesh.z >= walkPoint.z) ? lastMesh : walkPoint;
    return 1;
}

void TfrmViewerArea::SayWhyNothingChanged(uint32_t strRef) {
    if (ToolsetGlobals.MessageQueue != nullptr) ToolsetGlobals.MessageQueue->Post(GetTlkString(strRef), false);
}

void TfrmViewerArea::GLPanelMouseDown(TObject*, TMouseButton button, TShiftState shift, int x, int y) {
    // With the capture, the release reaches the panel even when the pointer has left it;
    // GLPanelMouseUp gives it back.
    GLPanel->SetMouseCapture(true);
    // The guard waits for the release that ends a double-click; a double-click comes without a
    // press of its own, so a press finding it set is a new one, after a release that a dialog
    // the double-click opened took. Kept, it would swallow this press and let its release end
    // the placing mode unseen.
    DoubleClickGuard = false;
    // Only the newest press counts: a right press while the left button is held clears LeftDown.
    LeftDown = button == mbLeft;
    RightDown = button == mbRight;
    MiddleDown = button == mbMiddle;
    PressPosition = LastMouse = TPoint{x, y};
    HitInfo->Set(0, kAllWalkSurfaces, 0);
    UpdateGroundPoint(x, y);
    // The painting below may move LastSnapped, which the hover code uses for its next edge snap,
    // so the old value is put back at the end.
    const Vector keptSnapped = LastSnapped;
    const bool ctrl = (shift & ssCtrl) != 0;
    // Ctrl with left or right, or the middle button alone, turns to the camera in mode 2.
    // GLPanelMouseUp ends a middle drag by going back to PreviousMode.
    if ((ctrl && (button == mbLeft || button == mbRight)) || button == mbMiddle) {
        SetEditMode(2);
        return;
    }
    switch (EditMode) {
        case 0: {
            const Vector centre = SnapToTileCentre(GroundPoint.x, GroundPoint.y);
            // A crosser lies on a tile's edge and the other kinds on the tile itself, so the
            // crosser has its own snap and its own paint call.
            if (ObjectKind == kKindCrosser) {
                if (!PaintCrosserAt(SnapPointToTileEdge(GroundPoint, LastSnapped, centre), false) && button == mbLeft &&
                    PaintIndex >= 0)
                    SayWhyNothingChanged(kNothingPaintedStrRef);
            } else if (!PaintAt(GroundPoint, button == mbLeft, (shift & ssShift) != 0, ctrl, false)) {
                // The press's own result, not the hover test's before it: the pointer may not
                // have left the tile since that test, whose result the release goes by.
                PaintTestResult = 0;
                if (PainterState) PainterState->PaintTestResult = 0;
                if (button == mbLeft && (PaintIndex >= 0 || ObjectKind == kKindTileGroup))
                    SayWhyNothingChanged(kNothingPaintedStrRef);
            } else {
                TestPaintAt(true, SnapPointToTile(GroundPoint, centre));
                // The test above was made after the group had been laid, so its answer is replaced
                // by 1. GLPanelMouseUp takes that 1 as the sign that the group was placed and
                // leaves paint mode; with Shift held the designer goes on placing.
                if (ObjectKind == kKindTileGroup && (shift & ssShift) == 0) {
                    ClearFailureMarker();
                    PaintTestResult = 1;
                    if (FrameLink != nullptr) FrameLink->SetStatusMode(1);
                }
            }
            break;
        }
        case 1: {
            if (button == mbLeft) {
                TileSelectionList.clear();
                BandStart = GroundPoint;
            }
            const Vector centre = SnapToTileCentre(GroundPoint.x, GroundPoint.y);
            const int32_t row = static_cast<int32_t>(centre.y / TArea::kTileSize);
            const int32_t column = static_cast<int32_t>(centre.x / TArea::kTileSize);
            // The sign is tested on the floats because the casts cut towards zero: a centre
            // slightly below 0 would give row or column 0 and pass for a real tile.
            if (!InsideArea(centre.x, centre.y) || centre.x < 0.0f || centre.y < 0.0f || row >= Area->Height ||
                column >= Area->Width) {
                TileSelectionList.clear();
            } else {
                // A tile that is already selected leaves the list as it is, so a right press
                // inside a larger selection opens the popup for all of it. A left press has
                // emptied the list above and ends with this one tile.
                if (TAreaTile* tile = Area->GetTile(row, column);
                    tile != nullptr &&
                    std::find(TileSelectionList.begin(), TileSelectionList.end(), tile) == TileSelectionList.end())
                    TileSelectionList.assign(1, tile);
                if (button == mbRight && (shift & (ssShift | ssCtrl)) == 0) ShowObjectPopup(x, y, shift);
            }
            break;
        }
        case 3:
            if (!RaiseLowerAt(GroundPoint, button == mbLeft, (shift & ssShift) != 0, ctrl, false) &&
                (button == mbLeft || button == mbRight) && (shift & ssShift) == 0)
                SayWhyNothingChanged(Painter().AtLowestHeight ? kAtLowestHeightStrRef : kNotRaisedStrRef);
            break;
        case 4:
            if (button == mbLeft) {
                const Vector centre = SnapToTileCentre(GroundPoint.x, GroundPoint.y);
                EraseTileAt(true, centre.x, centre.y);
            }
            break;
        case 5:
            // Kept for the release, which leaves mode 5 only when the paste worked; a failed one
            // can be tried again.
            if (button == mbLeft) TilePasted = PasteTiles();
            break;
        case 7:
        case 10:
            ObjectModePress(button, shift, x, y);
            break;
        case 11:
            if (button == mbLeft) PasteObjects(x, y);
            break;
        default:
            break;
    }
    LastSnapped = keptSnapped;
}

void TfrmViewerArea::CameraDrag(TShiftState, int x, int y) {
    if (ViewCamera == nullptr) return;
    const int height = GLPanel->ClientHeight();
    const Vector from = ViewCamera->GetPosition();
    const Vector plane(0.0f, 0.0f, 1.0f);
    // Both pointer positions are projected from the same camera position, and the camera moves by
    // their difference, so the grabbed ground stays under the pointer. From (10, 5) to (12, 5) the
    // camera shifts by (-2, 0).
    const Vector before =
        IntersectLinePlane(plane, 0.0f, from, from + ViewCamera->ScreenToDirection(LastMouse.X, height - LastMouse.Y));
    const Vector now = IntersectLinePlane(plane, 0.0f, from, from + ViewCamera->ScreenToDirection(x, height - y));
    if (Finite(now)) GroundPoint = now;
    if (LeftDown) {
        // A pointer above the horizon has no ground point, and a shift worked out from one would
        // throw the camera out of the scene.
        if (!Finite(before) || !Finite(now)) return;
        ShiftCamera(Vector(before.x - now.x, before.y - now.y, 0.0f));
    } else if (RightDown || MiddleDown) {
        // The camera turns one step for each event and direction, however far the pointer went:
        // from x = 100 to 130 is one step of -1.
        const int32_t yawSteps = x > LastMouse.X ? -1 : (x < LastMouse.X ? 1 : 0);
        const int32_t pitchSteps = y > LastMouse.Y ? -1 : (y < LastMouse.Y ? 1 : 0);
        if (yawSteps != 0 || pitchSteps != 0) CameraOrbit(pitchSteps, yawSteps);
    }
}

void TfrmViewerArea::GLPanelMouseMove(TObject*, TShiftState shift, int x, int y) {
    // Over the view while the main window is the active one, the panel takes the keys.
    if (!Active() && Application != nullptr && Application->MainForm() != nullptr &&
        Application->MainForm()->Active() && GLPanel->CanFocus())
        GLPanel->SetFocus();
    if (EditMode == 2) {
        CameraDrag(shift, x, y);
        // The next step of the drag is measured from here; without it each event would repeat the
        // whole way from the press.
        LastMouse = TPoint{x, y};
        return;
    }
    // Taken before the update, as the strokes below paint along the way from this point to the new
    // one.
    const Vector previousGround = GroundPoint;
    UpdateGroundPoint(x, y);
    Vector paint = SnapToTileCentre(GroundPoint.x, GroundPoint.y);
    // What the pointer snaps to depends on what is being painted: terrain and mode 3 use
    // SnapPointToTile, a crosser uses a tile edge, and the rest keep the tile's centre.
    if ((EditMode == 0 && ObjectKind == kKindTerrain) || EditMode == 3)
        paint = SnapPointToTile(GroundPoint, paint);
    else if (EditMode == 0 && ObjectKind == kKindCrosser)
        paint = SnapPointToTileEdge(GroundPoint, LastSnapped, paint);

    if (InsideArea(paint.x, paint.y)) {
        const int32_t column = static_cast<int32_t>(paint.x / TArea::kTileSize);
        const int32_t row = static_cast<int32_t>(paint.y / TArea::kTileSize);
        std::string name;
        if (column >= 0 && row >= 0 && column < Area->Width && row < Area->Height) {
            const TAreaTile* tile = Area->GetTile(row, column);
            if (tile != nullptr) name = tile->m_sModel;
        }
        SetHint(Wide(FormatTlkString(kAreaHintStrRef, static_cast<int>(GroundPoint.x),
                                     static_cast<int>(GroundPoint.y), static_cast<int>(row),
                                     static_cast<int>(column), name)));
    } else {
        SetHint(UString());
    }

    switch (EditMode) {
        case 0:
            if (LeftDown && (shift & (ssShift | ssCtrl)) == 0) {
                // The way from the last event is walked even when this one ends where the last
                // did, outside the area or (for a crosser) at no edge: the hand passed over more.
                if (ObjectKind == kKindTerrain) {
                    DragTerrainAlong(previousGround, GroundPoint);
                } else if (ObjectKind == kKindCrosser) {
                    CrosserDrag = true;
                    // The stroke returns the snapped point it ended at, which becomes LastSnapped
                    // for the next event.
                    paint = DragCrosserAlong(previousGround, GroundPoint);
                }
            } else if (!LeftDown) {
                TestPaintAt(false, paint);
            }
            break;
        case 3:
            TestPaintAt(false, paint);
            break;
        case 1:
            // A BandStart of -1 in all three parts means that no band was begun. The mode is
            // written directly, so PreviousMode and the cursor stay as they are; the release
            // finishes the band and returns to mode 1.
            if (LeftDown && !(BandStart.x == -1.0f && BandStart.y == -1.0f && BandStart.z == -1.0f) &&
                !Same(BandStart, GroundPoint))
                EditMode = 6;
            break;
        case 7:
        case 9:
            ObjectModeMove(shift, x, y);
            break;
        default:
            break;
    }
    LastSnapped = paint;
    LastMouse = TPoint{x, y};
}

// The start marker is moved like any other object, but the module's entry is kept apart from it,
// so it is written again when the selection holds the marker.
void TfrmViewerArea::UpdateStartLocationFromSelection() {
    if (FrameLink == nullptr) return;
    TKRStartPositionInstance* marker = FrameLink->StartLocationMarker();
    if (marker == nullptr) return;
    for (TKRBase* object : SelectionList)
        if (object == marker) {
            SetStartLocation(marker->GetPosition(), marker->GetOrientation());
            return;
        }
}

// Puts a single dragged door onto the tile's door hook under its ghost, with the hook's position,
// facing and door type. Without a free hook the door and its ghost are left as they are.
void TfrmViewerArea::SnapMovedDoor() {
    if (SelectionList.size() != 1 || Ghosts.size() != 1 || Ghosts[0] == nullptr) return;
    TKRDoorInstance* door = SelectionList[0]->AsDoor();
    if (door == nullptr || InstancesBusy()) return;
    const TTileDoorHook hook = TileDoorHookAt(Ghosts[0]->GetPosition());
    if (hook.Door == nullptr) return;
    for (const auto& other : InstanceFile->DoorList) {
        if (!other) continue;
        const Vector offset = other->Position - hook.Position;
        // A hook with a door on it is taken. An offset of (0.06, 0.06, 0) is about 0.085 long and
        // blocks it; (0.1, 0.1, 0) is about 0.141 and does not.
        if (std::sqrt(DotProduct(offset, offset)) < kDoorStandsOnHook) return;
    }
    door->SetPosition(hook.Position.x, hook.Position.y, hook.Position.z);
    door->SetOrientation(hook.Orientation.w, hook.Orientation.x, hook.Orientation.y, hook.Orientation.z);
    // A negative type names no appearance and is tested before the cast, which would turn it into
    // a huge number. The model is rebuilt only when the appearance really changes.
    if (hook.Door->m_nType >= 0 && static_cast<uint32_t>(hook.Door->m_nType) != door->Appearance) {
        door->Appearance = static_cast<uint32_t>(hook.Door->m_nType);
        door->RebuildModel();
    }
    door->SetVisible(true);
    HitInfo->excluded.SetCount(0);
    ClearGhosts();
}

void TfrmViewerArea::GLPanelMouseUp(TObject*, TMouseButton button, TShiftState shift, int, int) {
    if (GLPanel->CanFocus()) GLPanel->SetFocus();
    StrokeTileList.clear();
    if (GLPanel->MouseCapture()) GLPanel->SetMouseCapture(false);
    // Has to come before the flags are cleared below; the switch then works with the mode that was
    // restored.
    if (MiddleDown) SetEditMode(PreviousMode);
    LeftDown = RightDown = MiddleDown = false;
    CrosserDrag = false;
    if (EditMode == 7 || EditMode == 9) UpdateStartLocationFromSelection();
    const bool withShift = (shift & ssShift) != 0;
    switch (EditMode) {
        case 0: {
            PolygonBeingDrawn = 0;
            EndPaintStroke();
            const Vector centre = SnapToTileCentre(GroundPoint.x, GroundPoint.y);
            if (button == mbRight && PaintTile != nullptr && PaintTile->m_pGroup != nullptr) {
                // Quarter turns modulo 4, where adding 3 is one step back without going negative:
                // from 0, Shift gives 3 and a plain release gives 1. The ghosts are turned by the
                // same 90 degrees, so the picture and the number stay together.
                GroupOrientation = withShift ? (GroupOrientation + 3) % 4 : (GroupOrientation + 1) % 4;
                const Quaternion turn = EulerDegreesToQuaternion(withShift ? -90.0f : 90.0f, 0.0f, 0.0f);
                for (Gob* ghost : Ghosts)
                    if (ghost != nullptr)
                        ghost->SetOrientation(Quaternion::Multiply(turn, ghost->GetOrientation()));
                TestPaintAt(true, centre);
            } else if (button == mbLeft && !withShift && ObjectKind == kKindTileGroup && PaintTestResult == 1) {
                SetEditMode(1);
            }
            // When the objects that go with the painted tiles cannot be committed, the tile change
            // is taken back as well. The selection is emptied first, so that it keeps no tile from
            // the undone state.
            if (!CommitTileObjects() && Area) {
                TileSelectionList.clear();
                Area->UndoWithHistory();
            }
            break;
        }
        case 3:
            TestPaintAt(false, SnapToTileCentre(GroundPoint.x, GroundPoint.y));
            ClearFailureMarker();
            break;
        case 1: {
            const Vector centre = SnapToTileCentre(GroundPoint.x, GroundPoint.y);
            if (!InsideArea(centre.x, centre.y)) break;
            if (button == mbRight && withShift) {
                const int32_t row = static_cast<int32_t>(centre.y / TArea::kTileSize);
                const int32_t column = static_cast<int32_t>(centre.x / TArea::kTileSize);
                if (row < Area->Height && column < Area->Width && Area->GetTile(row, column) != nullptr) {
                    Area->MatchTile(row, column, Area->GetTile(row, column));
                    SetModified(true);
                }
            } else if (button == mbLeft) {
                SelectTileAt(false);
            }
            break;
        }
        case 6:
            FinishTileRubberBand();
            SetEditMode(1);
            break;
        case 7:
            // A Shift+right drag that turned the selection ends with its button.
            CloseMoveRecord();
            break;
        case 8:
        case 9:
            ObjectModeRelease(button, shift);
            break;
        case 10:
            // Placing ends after one object unless Shift is held. Encounters and triggers need
            // several clicks for their outline, so for them a single release does not end it, but
            // the release after a double-click does.
            if ((!ShiftHeld && ObjectKind != kKindTrigger && ObjectKind != kKindEncounter) || DoubleClickGuard) {
                SetEditMode(7);
                PlacementBlueprint = nullptr;
                if (FrameLink != nullptr) FrameLink->PlacementResRef() = CExoString();
                ClearGhosts();
                DoubleClickGuard = false;
            }
            break;
        case 5:
            if (button == mbLeft && TilePasted) {
                TilePasted = false;
                SetEditMode(1);
            } else if (button == mbRight) {
                RotatePasteBlock();
            }
            break;
        case 11:
            // A press that missed the ground keeps the ghosts for another try.
            if (button != mbLeft || PasteList.empty()) {
                ClearPasteGhosts();
                SetEditMode(7);
            }
            break;
        default:
            break;
    }
    DoubleClickGuard = false;
}

void TfrmViewerArea::GLPanelDblClick(TObject*) {
    if (ObjectModeDoubleClick()) return;
    if (SelectionList.size() != 1) return;
    // Set before the call, because the properties may open a dialog that takes the release of this
    // double-click.
    DoubleClickGuard = true;
    ObjectPropClick(this);
    // For the same reason the release may never arrive here, and a LeftDown left set would make
    // the next move look like a drag.
    LeftDown = false;
}
