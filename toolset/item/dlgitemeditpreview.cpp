// The item editor's 3-D preview: rendering from the application's idle handler, and the mouse:
// the left button moves the item on the ground plane, the right one turns it, the wheel moves
// the camera.
#include <cmath>

#include "item/dlgitemedit.h"
#include "item/itemappearance.h"
#include "panels/veyrapanel.h"
#include "veymath/geometry.h"
#include "veyra/render/frameclock.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTiltStep = kPi / 64.0f;  // about the world X axis
constexpr float kSpinStep = kPi / 32.0f;  // about the object's own axis

// The axis must have length 1, or the result is not a unit quaternion and no longer a pure
// rotation. The half angle is what the quaternion form calls for.
Quaternion AxisRotation(const Vector& unitAxis, float angle) {
    const float s = std::sin(angle / 2.0f);
    return {std::cos(angle / 2.0f), s * unitAxis.x, s * unitAxis.y, s * unitAxis.z};
}

float Sign(float value) { return value > 0.0f ? 1.0f : value < 0.0f ? -1.0f : 0.0f; }

}  // namespace

namespace item_appearance {

// The ground is the plane y = 0. IntersectLinePlane takes two points of the line, so the direction
// is added to the origin to get the second.
Vector PointOnGround(const Vector& origin, const Vector& direction) {
    const Vector far(origin.x + direction.x, origin.y + direction.y, origin.z + direction.z);
    return IntersectLinePlane(Vector(0.0f, 1.0f, 0.0f), 0.0f, origin, far);
}

TurnAxis TurnAxisOf(int32_t baseItem, int32_t modelType) {
    // Tested first, so base item 6 with model type 2 still gives ReversedZ, not Y.
    if (baseItem == 6 || baseItem == 7) return TurnAxis::ReversedZ;
    if (modelType == 2 || baseItem == 14 || baseItem == 56 || baseItem == 57) return TurnAxis::Y;
    return TurnAxis::Z;
}

// Only the signs of dx and dz set the direction and only their sizes choose the axis; the angle is
// one fixed step per call, however far the mouse went.
Quaternion TurnStep(const Quaternion& o, float dx, float dz, TurnAxis axis) {
    // The comparison is strict, so a tie such as dx = 1, dz = 1 falls through to the spin.
    if (dz != 0.0f && std::fabs(dz) > std::fabs(dx))
        return Quaternion::Multiply(AxisRotation(Vector(1.0f, 0.0f, 0.0f), Sign(dz) * kTiltStep), o);
    if (dx == 0.0f) return o;
    // Each case below is a column of the rotation matrix of o: the object's own axis in world
    // coordinates, which suits a step multiplied on the left. For the identity (1, 0, 0, 0), Z
    // gives (0, 0, 1) and ReversedZ gives (0, 0, -1).
    const float w = o.w, x = o.x, y = o.y, z = o.z;
    Vector own;
    switch (axis) {
    case TurnAxis::ReversedZ:
        own = Vector(-(2 * (x * z + w * y)), -(2 * (y * z - w * x)), -(1 - 2 * (x * x + y * y)));
        break;
    case TurnAxis::Y:
        own = Vector(2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x));
        break;
    case TurnAxis::Z:
        own = Vector(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y));
        break;
    }
    // Normalizing restores the unit length AxisRotation needs if rounding over many steps has
    // pulled o away from it.
    return Quaternion::Multiply(AxisRotation(own.Normalized(), -Sign(dx) * kSpinStep), o);
}

// Moving away has no upper limit; moving closer stops at kNearestCameraY.
float WheelCameraY(float y, bool closer) {
    if (!closer) return y + kCameraStep;
    const float next = y - kCameraStep;
    return next < kNearestCameraY ? kNearestCameraY : next;
}

}  // namespace item_appearance

void TdlgItemEdit::StartIdleAnimation() {
    // The handler captures this, so it must not outlive the dialog; FormClose clears it.
    Application->OnIdle = [this](TObject*, bool& done) { PreviewIdle(done); };
}

void TdlgItemEdit::PreviewIdle(bool& done) {
    if (!Application->Active()) {
        done = true;
        return;
    }
    // Leaving done false asks for further idle calls, which keeps the animation running without
    // input.
    done = false;
    FormPaint(this);
}

void TdlgItemEdit::FormPaint(TObject*) {
    if (!vpItem) return;
    // The clock must tick before VeyFrameTime is read, or the animation would be given the
    // previous frame's time.
    VeyFrameClockTick();
    vpItem->VeyraAnimate(VeyFrameTime);
    vpItem->SwapBuffers();
}

void TdlgItemEdit::FormClose(TObject*, TCloseAction&) { Application->OnIdle = nullptr; }

Vector TdlgItemEdit::MousePointOnGround(int x, int y) const {
    Camera* camera = vpItem ? vpItem->GetCamera() : nullptr;
    if (!camera) return Vector();
    // Mouse y counts down from the top while the camera is given a height from the bottom: in a
    // panel 400 high, y = 100 becomes 300.
    const Vector direction = camera->ScreenToDirection(x, vpItem->Height() - y);
    return item_appearance::PointOnGround(camera->GetPosition(), direction);
}

void TdlgItemEdit::vpItemMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    // The form's wheel handlers forward only while vpItem is the active control, so a click here
    // is what turns the wheel on for the preview.
    SetActiveControl(vpItem);
    vpItem->CaptureMouse();
    FDragMode = button == mbLeft ? DragMode::Move : button == mbRight ? DragMode::Turn : DragMode::None;
    const Vector p = MousePointOnGround(x, y);
    // The anchor holds ground coordinates, not pixels: world x in [0] and world z in [1].
    FDragAnchor[0] = p.x;
    FDragAnchor[1] = p.z;
}

void TdlgItemEdit::vpItemMouseMove(TObject*, TShiftState, int x, int y) {
    if (!FPreview) return;
    const Vector p = MousePointOnGround(x, y);
    const float dx = p.x - FDragAnchor[0];
    const float dz = p.z - FDragAnchor[1];
    if (FDragMode == DragMode::Turn) {
        const auto axis = item_appearance::TurnAxisOf(FBaseItem, FModelType);
        FPreview->SetOrientation(item_appearance::TurnStep(FPreview->GetOrientation(), dx, dz, axis));
        FormPaint(this);
    } else if (FDragMode == DragMode::Move) {
        const Vector at = FPreview->GetPosition();
        // The height stays as it was. With the anchor at (1, 2) and the mouse now over (1.5, 1),
        // the item shifts by 0.5 in x and -1 in z.
        FPreview->SetPosition(Vector(at.x + dx, at.y, at.z + dz));
        FormPaint(this);
    }
    // Moving the anchor on each event makes the next dx and dz count from this point, not from the
    // button press.
    FDragAnchor[0] = p.x;
    FDragAnchor[1] = p.z;
}

void TdlgItemEdit::vpItemMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    FDragMode = DragMode::None;
    vpItem->UncaptureMouse();
}

// Raises the camera and leaves x and z alone. The event counts as handled even when there is no
// camera to move.
void TdlgItemEdit::vpItemMouseWheelDown(TObject*, TShiftState, TPoint, bool& handled) {
    handled = true;
    Camera* camera = vpItem ? vpItem->GetCamera() : nullptr;
    if (!camera) return;
    const Vector at = camera->GetPosition();
    camera->SetPosition(at.x, item_appearance::WheelCameraY(at.y, false), at.z);
    FormPaint(this);
}

void TdlgItemEdit::vpItemMouseWheelUp(TObject*, TShiftState, TPoint, bool& handled) {
    handled = true;
    Camera* camera = vpItem ? vpItem->GetCamera() : nullptr;
    if (!camera) return;
    const Vector at = camera->GetPosition();
    camera->SetPosition(at.x, item_appearance::WheelCameraY(at.y, true), at.z);
    FormPaint(this);
}

void TdlgItemEdit::FormMouseWheelDown(TObject* sender, TShiftState shift, TPoint mousePos, bool& handled) {
    if (ActiveControl() == vpItem) vpItemMouseWheelDown(sender, shift, mousePos, handled);
}

void TdlgItemEdit::FormMouseWheelUp(TObject* sender, TShiftState shift, TPoint mousePos, bool& handled) {
    if (ActiveControl() == vpItem) vpItemMouseWheelUp(sender, shift, mousePos, handled);
}
