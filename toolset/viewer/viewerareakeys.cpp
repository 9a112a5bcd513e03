// The viewer's keys, wheel and camera: the key table with the command each key runs, Escape,
// the wheel's zoom and the Ctrl+wheel scaling of the selection, deleting the selection, and the
// camera operations (pan, orbit, zoom, reset, centring on the start location) with the held
// camera buttons.
#include <algorithm>
#include <cmath>

#include "module/area.h"
#include "objects/placeableinstance.h"
#include "objects/polygon.h"
#include "objects/startposition.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "veymath/geometry.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/hitinfo.h"
#include "viewer/viewerarea.h"
#include "viewerarea_internal.h"

using namespace plat::ui;
using namespace viewer_internal;

namespace {

// The values are compared directly with the key code that KeyDown and KeyUp receive, so each must
// equal the code the platform sends for that key.
enum Key : uint16_t {
    kBackspace = 8,
    kShift = 16,
    kCtrl = 17,
    kEscape = 27,
    kLeft = 37,
    kUp = 38,
    kRight = 39,
    kDown = 40,
    kDelete = 46,
    kA = 65,
    kPad1 = 97,
    kPad2 = 98,
    kPad3 = 99,
    kPad4 = 100,
    kPad5 = 101,
    kPad6 = 102,
    kPad7 = 103,
    kPad8 = 104,
    kPad9 = 105,
    kPadPlus = 107,
    kPadMinus = 109,
};

// ScaleSelection tests these limits before it multiplies, so a result can pass one by less than a
// step: 19.9 is still allowed to grow and becomes 20.895.
constexpr float kSmallestScale = 0.07f;
constexpr float kLargestScale = 20.0f;
// The two factors are not exact inverses: one notch up and one down turns a scale of 1 into
// 0.9975.
constexpr float kShrink = 0.95f;
constexpr float kGrow = 1.05f;
constexpr float kResetDistance = 50.0f;
// A pan step is MoveSpeed times CameraDistance times this, so a view from farther away moves
// faster: with MoveSpeed 1 and distance 50, up to 5 units.
constexpr float kPanFactor = 0.1f;
constexpr int kZoomFraction = 20;

// The camera methods test with this before storing a vector, because one NaN or infinity in
// CameraLookAt would spread to every later position computed from it.
bool Finite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Turns a direction in the camera's own frame into a world direction. As used below, x is the
// camera's right, y its up, and z points backwards, away from what it looks at.
Vector Axis(const Quaternion& orientation, float x, float y, float z) {
    return Quaternion::Rotate(orientation, Vector(x, y, z));
}

float Length(const Vector& v) { return std::sqrt(DotProduct(v, v)); }

}  // namespace

// The table is built on the first call and shared afterwards. KeyDown stops at the first row that
// fits, so order matters if a key is ever given two rows. Rows without an exact shift state fit
// whatever modifiers are held, so Ctrl+A also runs CameraWhileHeld.
const std::vector<TfrmViewerArea::TViewKey>& TfrmViewerArea::KeyBindings() {
    using C = TViewKeyCommand;
    // The arrow keys pan as the keypad's 8, 2, 4 and 6 do when the view itself has the keyboard
    // (in the contents tree or a list they belong to that control).
    static const std::vector<TViewKey> keys = {
        // The keyboard's right click: the view keeps its focus on this form, whose panel has the menu.
        {plat::ui::VK_APPS, C::ContextMenu, true, true, 0},
        {plat::ui::VK_F10, C::ContextMenu, true, true, plat::ui::ssShift},
        {kBackspace, C::RemoveOutlinePoint},
        {kEscape, C::Cancel},
        {kDelete, C::DeleteSelection},
        {kA, C::CameraWhileHeld},
        {kUp, C::PanForward, true},
        {kDown, C::PanBack, true},
        {kLeft, C::PanLeft, true},
        {kRight, C::PanRight, true},
        {kPad1, C::PitchUp},
        {kPad2, C::PanBack},
        {kPad3, C::PitchDown},
        {kPad4, C::PanLeft},
        {kPad5, C::ResetCamera},
        {kPad6, C::PanRight},
        {kPad7, C::TurnClockwise},
        {kPad8, C::PanForward},
        {kPad9, C::TurnCounterClockwise},
        {kPadPlus, C::ZoomIn},
        {kPadMinus, C::ZoomOut},
    };
    return keys;
}

void TfrmViewerArea::KeyDown(TObject* sender, uint16_t& key, TShiftState shift) {
    // Keys the view itself received (not forwarded by the window hosting it).
    const bool inView = sender == this;
    // The held flags are set before the table is searched. Neither key has a row there, and KeyUp
    // clears the flags again.
    if (key == kShift) ShiftHeld = true;
    if (key == kCtrl) CtrlHeld = true;
    for (const TViewKey& binding : KeyBindings()) {
        // An exactShift row needs the whole state to be equal: Shift+F10 opens the menu,
        // Ctrl+Shift+F10 does not.
        if (binding.key != key || (binding.onlyInView && !inView) || (binding.exactShift && binding.shift != shift))
            continue;
        // The key is passed by reference, so zeroing it tells the caller that it has been used up.
        // The other commands leave it as it was.
        if (binding.command == TViewKeyCommand::ContextMenu) key = 0;
        RunKeyCommand(binding.command);
        return;
    }
}

void TfrmViewerArea::RunKeyCommand(TViewKeyCommand command) {
    switch (command) {
        case TViewKeyCommand::ContextMenu: GLPanel->UserContextMenuKey(); break;
        case TViewKeyCommand::RemoveOutlinePoint: {
            // Only an outline still being drawn can lose a point. In any other mode, or for
            // another kind of object, Backspace does nothing.
            if (EditMode != 10 || (ObjectKind != kKindTrigger && ObjectKind != kKindEncounter) ||
                PolygonBeingDrawn == 0 || CurrentPolygon == nullptr)
                break;
            // Taking the last point from an outline of one would leave it empty, so the whole
            // pending outline is dropped instead. With three points, only the one at index 2 goes.
            if (CurrentPolygon->Vertices.Count() < 2) {
                CancelPendingPolygon();
            } else if (!InstancesBusy()) {
                const int last = CurrentPolygon->Vertices.Count() - 1;
                // The pointer is fetched before RemoveAt, since the index is no longer valid
                // afterwards, and the point is freed once the list has let go of it.
                Vector* point = CurrentPolygon->Vertices[last];
                CurrentPolygon->Vertices.RemoveAt(last);
                delete point;
            }
            break;
        }
        case TViewKeyCommand::Cancel: {
            PlacementBlueprint = nullptr;
            if (FrameLink != nullptr) FrameLink->SetStatusMode(1);
            LeftDown = RightDown = MiddleDown = false;
            // Modes 0, 3, 4 and 5 fall back to 1, and modes 10 and 11 to 7. Mode 9 ends through
            // FinishMove. Any other mode, the held camera mode 2 included, stays as it is.
            switch (EditMode) {
                case 0:
                case 3:
                case 4:
                    ClearFailureMarker();
                    PaintTestResult = 1;
                    SetEditMode(1);
                    break;
                case 10:
                    if ((ObjectKind == kKindTrigger || ObjectKind == kKindEncounter) && PolygonBeingDrawn != 0)
                        CancelPendingPolygon();
                    SetEditMode(7);
                    SetPlacementTemplate(nullptr);
                    if (FrameLink != nullptr) FrameLink->PlacementResRef() = CExoString();
                    if (ObjectKind == kKindStartLocation) SetObjectKind(kKindCreature);
                    break;
                case 11:
                    ClearPasteGhosts();
                    SetEditMode(7);
                    break;
                case 9: FinishMove(false); break;
                case 5:
                    ClearPasteGhosts();
                    SetEditMode(1);
                    break;
                default: break;
            }
            // Cleared only after the switch, because case 10 reads it to decide whether there is
            // an outline to cancel.
            PolygonBeingDrawn = 0;
            break;
        }
        case TViewKeyCommand::DeleteSelection:
            // Keys can also arrive forwarded from the hosting window, so the focus test keeps a
            // Delete pressed in another control from removing the selection.
            if (GLPanel->Focused()) DeleteSelection(true, true, true);
            break;
        case TViewKeyCommand::CameraWhileHeld:
            // A held key repeats its key-down event, and the test lets only the first one switch
            // the mode. KeyUp then goes back to PreviousMode.
            if (EditMode != 2) SetEditMode(2);
            break;
        case TViewKeyCommand::PanForward: CameraPanForward(false); break;
        case TViewKeyCommand::PanBack: CameraPanForward(true); break;
        case TViewKeyCommand::PanLeft: CameraPanSideways(false); break;
        case TViewKeyCommand::PanRight: CameraPanSideways(true); break;
        case TViewKeyCommand::PitchUp: CameraOrbit(-1, 0); break;
        case TViewKeyCommand::PitchDown: CameraOrbit(1, 0); break;
        case TViewKeyCommand::TurnClockwise: CameraOrbit(0, 1); break;
        case TViewKeyCommand::TurnCounterClockwise: CameraOrbit(0, -1); break;
        case TViewKeyCommand::ZoomIn: CameraZoom(true); break;
        case TViewKeyCommand::ZoomOut: CameraZoom(false); break;
        case TViewKeyCommand::ResetCamera: ResetCamera(); break;
    }
}

void TfrmViewerArea::KeyUp(TObject*, uint16_t& key, TShiftState) {
    if (key == kShift) {
        ShiftHeld = false;
    } else if (key == kCtrl) {
        CtrlHeld = false;
        // Releasing Ctrl ends the camera mode as releasing A does, whichever of the two is let go
        // first. The second release then finds another mode and changes nothing.
        if (EditMode == 2) SetEditMode(PreviousMode);
    } else if (key == kA && EditMode == 2) {
        SetEditMode(PreviousMode);
    }
}

void TfrmViewerArea::MouseWheelDown(TObject*, TShiftState shift, bool& handled, TPoint) {
    if ((shift & ssCtrl) == 0) {
        CameraZoom(false);
    } else if (EditMode == 7) {
        ScaleSelection(false);
        handled = true;
    }
}

void TfrmViewerArea::MouseWheelUp(TObject*, TShiftState shift, bool& handled, TPoint) {
    if ((shift & ssCtrl) == 0) {
        CameraZoom(true);
    } else if (EditMode == 7) {
        ScaleSelection(true);
        handled = true;
    }
}

bool TfrmViewerArea::ScaleSelection(bool up) {
    if (InstancesBusy()) return false;
    // Each notch is an undo step of its own (with a turn still in progress, that turn too).
    OpenTurnRecord();
    bool changed = false;
    for (TKRBase* object : SelectionList) {
        TKRPlaceableInstance* placeable = object->AsPlaceable();
        // Creatures, doors, items and placeables that are not static can be scaled. Everything
        // else in the selection is skipped without stopping the loop.
        const bool scalable = object->AsCreature() != nullptr || object->AsDoor() != nullptr ||
                              object->AsItem() != nullptr || (placeable != nullptr && placeable->Static == 0);
        if (!scalable) continue;
        float values[kVisualTransformCount];
        object->GetVisualTransform(values);
        // Points into the array at three consecutive scale values. The whole array is read and
        // written back, so the other parts of the transform keep their values.
        float* scale = values + kVisualScaleX;
        // All three axes must be inside the limit or the object is left alone, so its proportions
        // never change: scales of 20, 5 and 5 do not grow at all.
        const bool allowed = up ? (scale[0] < kLargestScale && scale[1] < kLargestScale && scale[2] < kLargestScale)
                                : (scale[0] > kSmallestScale && scale[1] > kSmallestScale && scale[2] > kSmallestScale);
        if (!allowed) continue;
        for (int i = 0; i < 3; ++i) scale[i] *= up ? kGrow : kShrink;
        object->SetVisualTransform(values);
        changed = true;
    }
    // The loop has no early exit, so the record opened above is closed even when no object could
    // be scaled.
    CloseMoveRecord();
    if (changed) SetModified(true);
    return changed;
}

bool TfrmViewerArea::DeleteSelection(bool copyGrid, bool newStep, bool undoOnRefusal) {
    // In these two modes the selection is made of tiles, and the tile code takes over completely,
    // its result included. The flags copyGrid and undoOnRefusal matter only there.
    if (EditMode == 1 || EditMode == 4) return EraseSelectedTiles(copyGrid, newStep, undoOnRefusal);
    if (InstancesBusy()) return true;
    if (EditMode == 7) {
        TKRStartPositionInstance* marker = FrameLink != nullptr ? FrameLink->StartLocationMarker() : nullptr;
        bool markerSelected = false;
        for (TKRBase* object : SelectionList) markerSelected = markerSelected || (marker != nullptr && object == marker);
        // One start location marker blocks the whole deletion: with the marker and two creatures
        // selected, all three stay in the area and a message is posted.
        if (markerSelected) {
            if (ToolsetGlobals.MessageQueue != nullptr)
                ToolsetGlobals.MessageQueue->Post(GetTlkString(kStartLocationDeleteStrRef), false);
        } else {
            InstanceFile->DeleteInstancesWithUndo(&SelectionList, newStep ? 1 : 0);
        }
    }
    // The selection and the current polygon are dropped together, so neither can go on pointing at
    // an instance that was just deleted.
    SelectionList.clear();
    CurrentPolygon = nullptr;
    SetModified(true);
    return true;
}

// Limits x and y to the area's bounds and leaves the height alone. Without an area the point comes
// back unchanged. The inner std::max is needed because std::clamp requires its lower bound not to
// exceed the upper one.
Vector TfrmViewerArea::OverArea(Vector point) const {
    if (!Area) return point;
    const float minX = static_cast<float>(Area->GetMinX()), maxX = static_cast<float>(Area->GetMaxX());
    const float minY = static_cast<float>(Area->GetMinY()), maxY = static_cast<float>(Area->GetMaxY());
    return Vector(std::clamp(point.x, minX, std::max(minX, maxX)), std::clamp(point.y, minY, std::max(minY, maxY)),
                  point.z);
}

void TfrmViewerArea::ShiftCamera(Vector step) {
    if (ViewCamera == nullptr || !Finite(step) || !Finite(CameraLookAt)) return;
    const Vector lookAt = OverArea(CameraLookAt + step);
    // The camera moves by what is left of the step after clamping, so its offset from the look-at
    // point is kept. With the look-at at x 78, a bound of 80 and a step of 5, both move 2.
    const Vector moved = lookAt - CameraLookAt;
    CameraLookAt = lookAt;
    const Vector position = ViewCamera->GetPosition() + moved;
    ViewCamera->SetPosition(position.x, position.y, position.z);
}

void TfrmViewerArea::CameraPanForward(bool backward) {
    if (ViewCamera == nullptr) return;
    const Quaternion orientation = ViewCamera->GetOrientation();
    const Vector up = Axis(orientation, 0.0f, 1.0f, 0.0f);
    const Vector ahead = -1.0f * Axis(orientation, 0.0f, 0.0f, 1.0f);
    // Looking straight down, the view direction has no horizontal part, and looking level, the up
    // axis has none. Taking the larger of the two on each axis gives a usable direction at any
    // tilt. It is not normalized: a 45 degree tilt gives a length of about 0.71.
    const Vector direction(std::fabs(up.x) > std::fabs(ahead.x) ? up.x : ahead.x,
                           std::fabs(up.y) > std::fabs(ahead.y) ? up.y : ahead.y, 0.0f);
    Vector step = direction * (MoveSpeed * CameraDistance * kPanFactor);
    if (backward) step = -1.0f * step;
    ShiftCamera(step);
}

void TfrmViewerArea::CameraPanSideways(bool right) {
    if (ViewCamera == nullptr) return;
    Vector left = -1.0f * Axis(ViewCamera->GetOrientation(), 1.0f, 0.0f, 0.0f);
    // Dropping the height keeps a sideways pan level even if the camera is rolled.
    left.z = 0.0f;
    Vector step = left * (MoveSpeed * CameraDistance * kPanFactor);
    if (right) step = -1.0f * step;
    ShiftCamera(step);
}

// Changes only the two angles, and PlaceCameraOverLookAt then positions the camera from them. Yaw
// is wrapped by one turn, so 355 plus 10 becomes 5, while pitch stops at 0 and 90.
void TfrmViewerArea::CameraOrbit(int32_t pitchSteps, int32_t yawSteps) {
    CameraYaw += static_cast<float>(yawSteps) * RotateSpeed;
    CameraPitch += static_cast<float>(pitchSteps) * RotateSpeed;
    if (CameraYaw < -360.0f)
        CameraYaw += 360.0f;
    else if (CameraYaw > 360.0f)
        CameraYaw -= 360.0f;
    if (CameraPitch < 0.0f) CameraPitch = 0.0f;
    if (CameraPitch > 90.0f) CameraPitch = 90.0f;
    PlaceCameraOverLookAt();
}

void TfrmViewerArea::CameraZoom(bool in) {
    if (ViewCamera == nullptr) return;
    HitInfo->Set(0, kAllWalkSurfaces, 0);
    const Vector camera = ViewCamera->GetPosition();
    const Quaternion orientation = ViewCamera->GetOrientation();
    const Vector axis = Axis(orientation, 0.0f, 0.0f, 1.0f);
    Vector target;
    // The step depends on what lies at the middle of the view. If the pick hits nothing, the point
    // where the view line crosses the ground plane at height 0 is used.
    if (ViewCamera->Pick(GLPanel->ClientWidth() / 2, GLPanel->ClientHeight() / 2, &target, HitInfo.get()) == 0)
        target = IntersectLinePlane(Vector(0.0f, 0.0f, 1.0f), 0.0f, camera, camera + axis);
    // Each zoom covers a twentieth of the distance to that point, so steps shrink on approach:
    // from 40 units away it is 2, from 10 it is 0.5.
    const float step = Length(camera - target) / static_cast<float>(kZoomFraction);
    // A view line parallel to the ground may have no finite crossing. Leaving here keeps
    // CameraDistance and ZoomSpeed as they were.
    if (!std::isfinite(step)) return;
    ZoomSpeed = step;
    CameraDistance += in ? -step : step;
    // Every distance below the near limit is raised to it, so the camera never passes
    // through its look-at point.
    if (CameraDistance < kMinCameraDistance) CameraDistance = kMinCameraDistance;
    if (CameraDistance > kMaxCameraDistance) CameraDistance = kMaxCameraDistance;
    // The axis points backwards from the view, so a positive distance puts the camera behind the
    // look-at point without turning it.
    const Vector position = CameraLookAt + CameraDistance * axis;
    if (Finite(position)) ViewCamera->SetPosition(position.x, position.y, position.z);
}

void TfrmViewerArea::ResetCamera() {
    if (ViewCamera == nullptr) return;
    Vector hit;
    // The new look-at point is what the middle of the view shows. Failing that, it is the old one
    // brought back over the area, and without an area or a finite point, the origin.
    if (ViewCamera->Pick(GLPanel->ClientWidth() / 2, GLPanel->ClientHeight() / 2, &hit, HitInfo.get()) != 0 &&
        Finite(hit))
        CameraLookAt = hit;
    else if (Area && Finite(CameraLookAt))
        // Looking past the area, the view comes back to the point it circled, which lies over
        // the area, not to the area's corner.
        CameraLookAt = OverArea(CameraLookAt);
    else
        CameraLookAt = Vector(0.0f, 0.0f, 0.0f);
    CameraDistance = kResetDistance;
    CameraYaw = CameraPitch = 0.0f;
    PlaceCameraOverLookAt();
}

// Uses only the first selected object. On every early return both arguments keep the caller's
// values, so given turns true only together with a point inside the view.
void TfrmViewerArea::SelectionContextPoint(plat::ui::TPoint& point, bool& given) {
    if (SelectionList.empty() || ViewCamera == nullptr || SelectionList.front() == nullptr) return;
    Vector at = SelectionList.front()->Position;
    // An outline's position is its first corner, on its edge, where a click picks nothing: the
    // menu opens over the middle of its corners instead, as a click inside it would.
    if (const auto* outline = dynamic_cast<const TKRPolygon*>(SelectionList.front());
        outline != nullptr && outline->Vertices.Count() > 0) {
        Vector sum(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < outline->Vertices.Count(); ++i)
            if (const Vector* corner = outline->Vertices[i]) sum = sum + *corner;
        const float count = static_cast<float>(outline->Vertices.Count());
        // The corners are stored relative to the outline's position, so their average is added to
        // it. With position (10, 10) and corners (0, 0), (4, 0), (4, 2) and (0, 2), the point is
        // (12, 11).
        at = Vector(at.x + sum.x / count, at.y + sum.y / count, at.z + sum.z / count);
    }
    const Vector onScreen = ViewCamera->WorldToScreen(at, true);
    // Screen coordinates are fractions of the panel, from 0 to 1: 0.5 on a panel 800 wide becomes
    // pixel 400. A point outside that range is not offered.
    if (!Finite(onScreen) || onScreen.x < 0.0f || onScreen.x > 1.0f || onScreen.y < 0.0f || onScreen.y > 1.0f) return;
    point = plat::ui::TPoint{static_cast<int>(onScreen.x * static_cast<float>(GLPanel->ClientWidth())),
                             static_cast<int>(onScreen.y * static_cast<float>(GLPanel->ClientHeight()))};
    given = true;
}

void TfrmViewerArea::CenterCameraOnStartLocation() {
    if (FrameLink == nullptr || ViewCamera == nullptr) return;
    const Vector entry = FrameLink->GetModuleEntryPosition();
    if (!Finite(entry)) return;
    const Vector camera = ViewCamera->GetPosition();
    const Vector axis = Axis(ViewCamera->GetOrientation(), 0.0f, 0.0f, 1.0f);
    // The plane lies at the height of the entry point, hence the negated z as its offset. The
    // crossing is the point at that height which the view is centred on now.
    const Vector crossing = IntersectLinePlane(Vector(0.0f, 0.0f, 1.0f), -entry.z, camera, camera + axis);
    const Vector shiftBy = entry - crossing;
    if (!Finite(shiftBy)) return;
    // Camera and look-at point shift by the same amount, so angle and distance are kept. Looking
    // straight down from (0, 0, 30) with the entry at (12, 8, 0), the camera goes to (12, 8, 30).
    // Unlike ShiftCamera, this does not clamp to the area.
    const Vector position = camera + shiftBy;
    ViewCamera->SetPosition(position.x, position.y, position.z);
    CameraLookAt = CameraLookAt + shiftBy;
}

// Each call makes one step, so a held button moves on only as long as this is called again.
// Buttons 1 to 10 use the same methods and step sizes as the keys, 11 and 12 turn the selection
// instead, and other values do nothing.
void TfrmViewerArea::PerformHeldCameraAction() {
    switch (HeldCameraButton) {
        case 1: CameraPanSideways(false); break;
        case 2: CameraPanSideways(true); break;
        case 3: CameraPanForward(false); break;
        case 4: CameraPanForward(true); break;
        case 5: CameraOrbit(0, 1); break;
        case 6: CameraOrbit(0, -1); break;
        case 7: CameraOrbit(-1, 0); break;
        case 8: CameraOrbit(1, 0); break;
        case 9: CameraZoom(true); break;
        case 10: CameraZoom(false); break;
        case 11: RotateSelection(128, 0); break;
        case 12: RotateSelection(128, 1); break;
        default: break;
    }
}
