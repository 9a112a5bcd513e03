/*
 * Shows one object like a piece on a turntable. Cursor positions are projected onto the plane y =
 * 0, and their travel there, in world units, turns the object, moves it, or changes the camera's
 * distance from that plane, depending on the button held. The object is optional: without one,
 * moves still track the cursor, call the earlier handler and present a frame. SetObject has to
 * come before FitCamera, which frames the object's bounding sphere.
 */
#include "veyrapaneleventhandlerforobject.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "cameras_internal.h"
#include "framing.h"
#include "plat/ui/forms.h"
#include "veymath/angles.h"
#include "veymath/geometry.h"
#include "veymath/quaternion.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyrapanel.h"

using namespace plat;
using cameras_internal::PanelWatch;
using cameras_internal::SavedMouseHandlers;
using cameras_internal::TurntableTurn;

namespace {

const Vector kPlaneNormal{0.0f, 1.0f, 0.0f};
const Vector kResetPosition{0.0f, 8.0f, 4.0f};
const Vector kResetLookAt{0.0f, 0.0f, 1.5f};
constexpr float kTiltPerUnit = 2.35619455575943f;  // 3/4 pi radians per world unit
// Half a unit of sideways travel turns the object by a quarter turn; the sign sets the direction.
constexpr float kSpinPerUnit = -3.1415927f;
constexpr float kHeightStepPerUnit = -1.5f;
constexpr float kWheelStep = 0.3f;
// Keeps the camera on the positive side of the picking plane at y = 0, so it can neither reach nor
// cross it.
constexpr float kLowestCamera = 0.5f;

}  // namespace

TVeyraPanelEventHandlerForObject::TVeyraPanelEventHandlerForObject(TVeyraPanel* panel, ui::TCustomForm* form,
                                                                   TFuncP* afterRender)
    : panel_(panel),
      form_(form),
      camera_(panel->GetCamera()),
      saved_(std::make_unique<SavedMouseHandlers>()),
      watch_(std::make_unique<PanelWatch>(panel)) {
    object_ = nullptr;
    spinAxis_ = Vector{};
    WheelZoom = true;
    // Only Render presents: the panel's own frames (an expose) never swap.
    panel_->AutoSwap = false;
    ResetView();
    afterRender_ = afterRender;
    // Taken before routing, so that the panel's earlier handlers are kept and not the controller's
    // own. The wheel handlers are saved too: they are not called meanwhile, but the panel gets
    // them back at the end.
    saved_->Save(*panel_);
    cameras_internal::RouteMouseEvents(*panel_, this);
}

TVeyraPanelEventHandlerForObject::~TVeyraPanelEventHandlerForObject() {
    assert(!watch_->PanelGone() && "the owner destroys the controller before its panel");
    if (!watch_->PanelGone()) saved_->Restore(*panel_);
}

void TVeyraPanelEventHandlerForObject::Render() { cameras_internal::RenderPanelFrame(panel_, afterRender_); }

void TVeyraPanelEventHandlerForObject::ResetView() {
    camera_->SetPosition(kResetPosition.x, kResetPosition.y, kResetPosition.z);
    // The direction is (0, -8, -2.5) before normalizing, about 17 degrees below level, which makes
    // a camera pitch of about 73.
    const Vector direction = (kResetLookAt - camera_->GetPosition()).Normalized();
    // The camera looks along its -Z: pitch 90 of the camera is a horizontal view.
    camera_->SetOrientation(Quaternion::Normalized(
        EulerDegreesToQuaternion(VectorYawDegrees(direction), VectorPitchDegrees(direction) + 90.0f, 0.0f)));
    buttons_ = 0;
}

Vector TVeyraPanelEventHandlerForObject::PlanePoint(int x, int y) {
    // The outer height, where the area view uses the client height.
    const int flippedY = panel_->Height() - y;
    // The point found lies on y = 0, so callers use only its x and z.
    const Vector start = camera_->GetPosition();
    const Vector direction = camera_->ScreenToDirection(x, flippedY);
    // A ray parallel to the plane gives its start.
    return IntersectLinePlane(kPlaneNormal, 0.0f, start, start + direction);
}

void TVeyraPanelEventHandlerForObject::MakePanelActive() {
    if (form_ != nullptr) form_->SetActiveControl(panel_);
}

void TVeyraPanelEventHandlerForObject::MoveCameraHeight(float change) {
    Vector position = camera_->GetPosition();
    // Height here means world y, the distance from the picking plane, not z. From 0.7 a step of
    // -0.3 would give 0.4 and is held at 0.5.
    position.y += change;
    if (position.y < kLowestCamera) position.y = kLowestCamera;
    camera_->SetPosition(position.x, position.y, position.z);
}

void TVeyraPanelEventHandlerForObject::PanelMouseDown(rtl::TObject* sender, ui::TMouseButton button,
                                                      ui::TShiftState shift, int x, int y) {
    MakePanelActive();
    panel_->CaptureMouse();
    // The mask is replaced, not added to, so at most one button counts as held: the one pressed
    // last.
    buttons_ = (button == ui::mbLeft ? kLeftHeld : 0) | (button == ui::mbRight ? kRightHeld : 0) |
               (button == ui::mbMiddle ? kMiddleHeld : 0);
    const Vector point = PlanePoint(x, y);
    // The start of the drag is kept as a point on the plane, not in pixels, so that the first move
    // compares like with like.
    lastX_ = point.x;
    lastZ_ = point.z;
    rtl::Fire(saved_->mouseDown, sender, button, shift, x, y);
}

void TVeyraPanelEventHandlerForObject::PanelMouseMove(rtl::TObject* sender, ui::TShiftState shift, int x, int y) {
    MakePanelActive();
    const Vector point = PlanePoint(x, y);
    const float dx = point.x - lastX_;
    const float dz = point.z - lastZ_;
    if (object_ != nullptr) {
        if ((buttons_ & kRightHeld) != 0) {
            const Quaternion orientation = object_->GetOrientation();
            Quaternion rotation;
            bool turned = true;
            switch (cameras_internal::ChooseTurntableTurn(dx, dz)) {
                case TurntableTurn::Tilt:
                    // A dz of 0.5 tilts by 3/8 pi, which is 67.5 degrees, about the world's X
                    // axis.
                    rotation = cameras_internal::AxisRotation(kUnitX, kTiltPerUnit * dz);
                    break;
                case TurntableTurn::Spin:
                    // Earlier tilts have changed where the object's own axis points, so it is
                    // worked out again before each spin.
                    UpdateRotationAxis(rotationMode_);
                    rotation = cameras_internal::AxisRotation(spinAxis_.Normalized(), kSpinPerUnit * dx);
                    break;
                case TurntableTurn::None:
                    turned = false;
                    break;
            }
            // On the left: the turn is about a world axis, whatever the object's own turn.
            if (turned) object_->SetOrientation(Quaternion::Multiply(rotation, orientation));
            Render();
        } else if ((buttons_ & kLeftHeld) != 0) {
            // The object moves by the cursor's travel on the plane, so its points at y = 0 stay
            // under the cursor; its y does not change.
            object_->SetPosition(object_->GetPosition() + Vector{dx, 0.0f, dz});
            Render();
        } else if ((buttons_ & kMiddleHeld) != 0) {
            MoveCameraHeight(kHeightStepPerUnit * dz);
            Render();
        }
    }
    // Stored even without an object or a held button, so that the next move measures only its own
    // travel.
    lastX_ = point.x;
    lastZ_ = point.z;
    rtl::Fire(saved_->mouseMove, sender, shift, x, y);
    Render();
}

void TVeyraPanelEventHandlerForObject::PanelMouseUp(rtl::TObject* sender, ui::TMouseButton button,
                                                    ui::TShiftState shift, int x, int y) {
    // SetFocus raises on a hidden or disabled panel, and nothing may escape an event.
    if (panel_->CanFocus()) panel_->SetFocus();
    panel_->UncaptureMouse();
    buttons_ = 0;
    rtl::Fire(saved_->mouseUp, sender, button, shift, x, y);
}

// The wheel handlers found on the panel are not called on: the turn is the camera's.
void TVeyraPanelEventHandlerForObject::PanelMouseWheelDown(rtl::TObject*, ui::TShiftState, ui::TPoint, bool&) {
    // With WheelZoom off, a wheel turn changes nothing here, and no frame is drawn.
    if (!WheelZoom) return;
    MoveCameraHeight(kWheelStep);
    Render();
}

void TVeyraPanelEventHandlerForObject::PanelMouseWheelUp(rtl::TObject*, ui::TShiftState, ui::TPoint, bool&) {
    if (!WheelZoom) return;
    MoveCameraHeight(-kWheelStep);
    Render();
}

void TVeyraPanelEventHandlerForObject::SetObject(Gob* object, int mode) {
    object_ = object;
    // Null only detaches the object. It has to leave here because UpdateRotationAxis reads the
    // object without a check. An earlier object is not taken out of the scene by this method.
    if (object == nullptr) return;
    object->AddToScene(panel_->GetScene());
    rotationMode_ = mode;
    UpdateRotationAxis(mode);
}

// Needs an object. Takes the object's own Z or Y axis into world space, because the turn is later
// applied in world space. Modes 1 and 3 are the opposites of the default and of mode 2, so the
// same drag spins the other way; an unknown mode acts as the default, +Z.
void TVeyraPanelEventHandlerForObject::UpdateRotationAxis(int mode) {
    const Quaternion orientation = object_->GetOrientation();
    switch (mode) {
        case 1:
            spinAxis_ = -Quaternion::Rotate(orientation, kUnitZ);
            break;
        case 2:
            spinAxis_ = Quaternion::Rotate(orientation, kUnitY);
            break;
        case 3:
            spinAxis_ = -Quaternion::Rotate(orientation, kUnitY);
            break;
        default:
            spinAxis_ = Quaternion::Rotate(orientation, kUnitZ);
            break;
    }
}

void TVeyraPanelEventHandlerForObject::FitCamera() {
    assert(object_ != nullptr && "FitCamera frames the object set");
    if (object_ == nullptr) return;
    Vector centre;
    float radius = 0.0f;
    object_->GetBoundingSphere(&centre, &radius);
    const Vector down{0.0f, 0.0f, -1.0f};
    camera_->SetOrientation(
        Quaternion::Normalized(EulerDegreesToQuaternion(VectorYawDegrees(down), VectorPitchDegrees(down), 0.0f)));
    // Half a turn about world Y: from looking down to looking along -Y with +Z up.
    const Quaternion halfTurnAboutY = cameras_internal::AxisRotation(kUnitY, 3.14159265f);
    // As the left factor, the half turn is about the world's Y axis: a line of sight along -Y
    // stays as it is, and only the camera's up direction is reversed.
    camera_->SetOrientation(Quaternion::Multiply(halfTurnAboutY, camera_->GetOrientation()));
    // At least 1, so that a panel with no height does not divide by zero; a width of 0 gives an
    // aspect of 0, for which FramingDistance returns 2.2 radii.
    const int height = std::max(panel_->ClientHeight(), 1);
    // For a radius of 2, a 60 degree angle and a panel 300 by 600, the horizontal half angle is
    // about 16.1 degrees, so the reach is about 7.2; a square panel needs only the minimum of 4.4.
    const float reach =
        FramingDistance(radius, camera_->GetFieldOfView(), static_cast<float>(panel_->ClientWidth()) / height);
    const Vector backward = Quaternion::Rotate(camera_->GetOrientation(), kUnitZ);
    // Only the centre's height counts; the view stays on the world's Y axis.
    camera_->SetPosition(backward.x * reach, backward.y * reach, centre.z + backward.z * reach);
}
