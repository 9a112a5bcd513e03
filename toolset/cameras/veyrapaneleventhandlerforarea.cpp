/*
 * Keeps an orbit described by a target, a distance, a yaw and a pitch, and derives the camera from
 * it. Mouse events reach the controller through handlers it installs on the panel; each one
 * changes the orbit or the drag state, then calls the handler that was there before. Moves and
 * wheel turns also present a frame. Drags are measured against the previous cursor position, which
 * is therefore updated only after the drag has been applied.
 */
#include "veyrapaneleventhandlerforarea.h"

#include <cassert>

#include "cameras_internal.h"
#include "plat/ui/forms.h"
#include "veymath/geometry.h"
#include "veyra/scene/camera.h"
#include "veyrapanel.h"

using namespace plat;
using cameras_internal::PanelWatch;
using cameras_internal::SavedMouseHandlers;

namespace {

constexpr float kFarthest = 350.0f;  // the panel's far plane
constexpr float kNearest = 1.0f;
const Vector kGroundNormal{0.0f, 0.0f, 1.0f};

}  // namespace

TVeyraPanelEventHandlerForArea::TVeyraPanelEventHandlerForArea(TVeyraPanel* panel, ui::TCustomForm* form,
                                                               TFuncP* afterRender)
    : panel_(panel),
      form_(form),
      camera_(panel->GetCamera()),
      saved_(std::make_unique<SavedMouseHandlers>()),
      watch_(std::make_unique<PanelWatch>(panel)) {
    // Only Render presents: the panel's own frames (an expose) never swap.
    panel_->AutoSwap = false;
    // The view is set before the handlers are routed, so no event can meet a half-prepared
    // controller.
    ResetView();
    afterRender_ = afterRender;
    // Saving must come before routing; otherwise the saved handlers would be the controller's own,
    // and each event would call itself without end.
    saved_->Save(*panel_);
    cameras_internal::RouteMouseEvents(*panel_, this);
}

TVeyraPanelEventHandlerForArea::~TVeyraPanelEventHandlerForArea() {
    assert(!watch_->PanelGone() && "the owner destroys the controller before its panel");
    // The assert disappears in builds with NDEBUG, so this test alone then prevents a write into a
    // destroyed panel.
    if (!watch_->PanelGone()) saved_->Restore(*panel_);
}

void TVeyraPanelEventHandlerForArea::Render() { cameras_internal::RenderPanelFrame(panel_, afterRender_); }

void TVeyraPanelEventHandlerForArea::ResetView() {
    zoomFactor_ = 1.1f;
    orbitStep_ = 5.0f;
    leftHeld_ = middleHeld_ = rightHeld_ = false;
    lastX_ = lastY_ = 0;
    distance_ = 100.0f;
    target_ = Vector{};
    yaw_ = 0.0f;
    pitch_ = 0.0f;
    camera_->SetOrientation(EulerDegreesToQuaternion(0.0f, 0.0f, 0.0f));
    // With both angles 0 the camera ends 100 units straight above the origin, looking down.
    PlaceCamera();
}

void TVeyraPanelEventHandlerForArea::PlaceCamera() {
    camera_->SetOrientation(EulerDegreesToQuaternion(yaw_, pitch_, 0.0f));
    // The camera looks along its own -Z, so stepping from the target along its +Z puts the target
    // in the centre of the view. The orientation must be set first because it decides this
    // direction.
    const Vector backward = Quaternion::Rotate(camera_->GetOrientation(), kUnitZ);
    const Vector position = target_ + backward * distance_;
    camera_->SetPosition(position.x, position.y, position.z);
}

Vector TVeyraPanelEventHandlerForArea::GroundPoint(int x, int y) {
    // Mouse y grows downwards while the ray is asked for with y counted from the bottom: in a
    // panel 400 high, y = 100 becomes 300.
    const int flippedY = panel_->ClientHeight() - y;
    const Vector start = camera_->GetPosition();
    const Vector direction = camera_->ScreenToDirection(x, flippedY);
    // A ray parallel to the ground gives its start.
    return IntersectLinePlane(kGroundNormal, 0.0f, start, start + direction);
}

void TVeyraPanelEventHandlerForArea::MakePanelActive() {
    if (form_ != nullptr) form_->SetActiveControl(panel_);
}

void TVeyraPanelEventHandlerForArea::PanelMouseDown(rtl::TObject* sender, ui::TMouseButton button,
                                                    ui::TShiftState shift, int x, int y) {
    MakePanelActive();
    panel_->CaptureMouse();
    // All three flags are assigned, so a second button pressed during a drag takes the drag over
    // from the first.
    leftHeld_ = button == ui::mbLeft;
    middleHeld_ = button == ui::mbMiddle;
    rightHeld_ = button == ui::mbRight;
    lastX_ = x;
    lastY_ = y;
    rtl::Fire(saved_->mouseDown, sender, button, shift, x, y);
}

void TVeyraPanelEventHandlerForArea::PanelMouseMove(rtl::TObject* sender, ui::TShiftState shift, int x, int y) {
    MakePanelActive();
    const Vector groundPoint = GroundPoint(x, y);
    if (leftHeld_)
        Pan(groundPoint);
    else if (rightHeld_)
        RotateByMouse(x, y);
    else if (middleHeld_)
        ZoomByMouse(x, y);
    lastX_ = x;
    lastY_ = y;
    rtl::Fire(saved_->mouseMove, sender, shift, x, y);
    Render();
}

void TVeyraPanelEventHandlerForArea::PanelMouseUp(rtl::TObject* sender, ui::TMouseButton button,
                                                  ui::TShiftState shift, int x, int y) {
    // SetFocus raises on a hidden or disabled panel, and nothing may escape an event.
    if (panel_->CanFocus()) panel_->SetFocus();
    panel_->UncaptureMouse();
    // Releasing any button ends the drag, even if another one is still down.
    leftHeld_ = middleHeld_ = rightHeld_ = false;
    lastX_ = lastY_ = 0;
    rtl::Fire(saved_->mouseUp, sender, button, shift, x, y);
}

void TVeyraPanelEventHandlerForArea::PanelMouseWheelDown(rtl::TObject* sender, ui::TShiftState shift,
                                                         ui::TPoint mousePos, bool& handled) {
    // A step outwards from 100 gives 110; from 340 it would give 374 and stops at 350. The camera
    // is placed before the saved handler runs, so that handler sees the new view.
    distance_ *= zoomFactor_;
    if (distance_ > kFarthest) distance_ = kFarthest;
    PlaceCamera();
    rtl::Fire(saved_->wheelDown, sender, shift, mousePos, handled);
    Render();
}

void TVeyraPanelEventHandlerForArea::PanelMouseWheelUp(rtl::TObject* sender, ui::TShiftState shift,
                                                       ui::TPoint mousePos, bool& handled) {
    distance_ /= zoomFactor_;
    if (distance_ < kNearest) distance_ = kNearest;
    PlaceCamera();
    rtl::Fire(saved_->wheelUp, sender, shift, mousePos, handled);
    Render();
}

void TVeyraPanelEventHandlerForArea::Pan(const Vector& groundPoint) {
    // Both points are taken with the camera not yet moved, so their difference is pure cursor
    // travel. If the cursor went from ground point (10, 5) to (12, 5), the shift is (-2, 0), and
    // the grabbed ground stays under the cursor.
    const Vector previous = GroundPoint(lastX_, lastY_);
    const Vector shift{previous.x - groundPoint.x, previous.y - groundPoint.y, 0.0f};
    target_ += shift;
    // Target and camera move by the same shift, so distance and angles still hold and PlaceCamera
    // is not needed.
    const Vector position = camera_->GetPosition() + shift;
    camera_->SetPosition(position.x, position.y, position.z);
}

void TVeyraPanelEventHandlerForArea::RotateByMouse(int x, int y) {
    // One step per axis and event, however far the cursor went.
    if (x > lastX_)
        Orbit(0, -1);
    else if (x < lastX_)
        Orbit(0, 1);
    if (y > lastY_)
        Orbit(-1, 0);
    else if (y < lastY_)
        Orbit(1, 0);
}

void TVeyraPanelEventHandlerForArea::Orbit(int pitchSteps, int yawSteps) {
    yaw_ += static_cast<float>(yawSteps) * orbitStep_;
    pitch_ += static_cast<float>(pitchSteps) * orbitStep_;
    // A yaw of 365 becomes 5, while exactly 360 or -360 is left as it is.
    if (yaw_ < -360.0f)
        yaw_ += 360.0f;
    else if (yaw_ > 360.0f)
        yaw_ -= 360.0f;
    // Pitch 0 looks straight down and 90 is level, so the camera never sinks below the height of
    // its target.
    if (pitch_ < 0.0f) pitch_ = 0.0f;
    if (pitch_ > 90.0f) pitch_ = 90.0f;
    PlaceCamera();
}

void TVeyraPanelEventHandlerForArea::ZoomByMouse(int x, int y) {
    (void)x;
    // Only the direction of vertical travel counts: downwards moves away by one factor, upwards
    // moves closer, and level travel changes nothing.
    if (y > lastY_)
        distance_ *= zoomFactor_;
    else if (y < lastY_)
        distance_ /= zoomFactor_;
    if (distance_ > kFarthest)
        distance_ = kFarthest;
    else if (distance_ < kNearest)
        distance_ = kNearest;
    PlaceCamera();
}

void TVeyraPanelEventHandlerForArea::LookAt(Vector target, Vector eye) {
    camera_->SetPosition(eye.x, eye.y, eye.z);
    // Towards the world origin, not the target: the orbit below starts from this orientation.
    camera_->SetOrientation(cameras_internal::OrientationFromDirection(-eye));
    target_ = target;
    const Vector offset = camera_->GetPosition() - target_;
    // The eye gives the distance and the viewing direction. The angles are read back from the
    // orientation so that later orbit steps continue from it, and the last call centres the target
    // at that distance.
    distance_ = offset.Magnitude();
    const Quaternion orientation = camera_->GetOrientation();
    yaw_ = QuaternionYawDegrees(orientation);
    pitch_ = QuaternionPitchDegrees(orientation);
    PlaceCamera();
}
