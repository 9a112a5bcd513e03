/*
 * Holds the steps both panel controllers need: keeping and returning the panel's handlers,
 * noticing the panel's destruction, presenting a frame, and turning directions or angles into
 * quaternions. A controller saves the handlers before it installs its own and restores them at its
 * end, but only while the watch still reports a living panel.
 */
#include "cameras_internal.h"

#include <algorithm>
#include <cmath>

#include "services/funcp.h"
#include "veyra/render/frameclock.h"
#include "veyrapanel.h"
#include "veymath/angles.h"

namespace cameras_internal {

void SavedMouseHandlers::Save(const TVeyraPanel& panel) {
    exposeFrame = panel.OnExposeFrame;
    mouseDown = panel.OnMouseDown;
    mouseUp = panel.OnMouseUp;
    mouseMove = panel.OnMouseMove;
    wheelDown = panel.OnMouseWheelDown;
    wheelUp = panel.OnMouseWheelUp;
}

void SavedMouseHandlers::Restore(TVeyraPanel& panel) const {
    panel.OnExposeFrame = exposeFrame;
    panel.OnMouseDown = mouseDown;
    panel.OnMouseUp = mouseUp;
    panel.OnMouseMove = mouseMove;
    panel.OnMouseWheelDown = wheelDown;
    panel.OnMouseWheelUp = wheelUp;
}

PanelWatch::PanelWatch(TVeyraPanel* panel) : plat::rtl::TComponent(nullptr), panel_(panel) {
    // Without this registration the panel would not report its removal to a component that it does
    // not own.
    if (panel != nullptr) panel->FreeNotification(this);
}

void PanelWatch::Notification(plat::rtl::TComponent* component, plat::rtl::TOperation operation) {
    plat::rtl::TComponent::Notification(component, operation);
    if (component == panel_ && operation == plat::rtl::opRemove) panelGone_ = true;
}

void RenderPanelFrame(TVeyraPanel* panel, TFuncP* afterRender) {
    // The tick comes first because it measures the VeyFrameTime that the next line passes on.
    VeyFrameClockTick();
    panel->VeyraAnimate(VeyFrameTime);
    // The callback draws over the frame; without a context there is none to draw over.
    if (panel->Context() == nullptr) return;
    if (afterRender != nullptr) afterRender->Call();
    panel->SwapBuffers();
}

Quaternion AxisRotation(const Vector& axis, float radians) {
    const float s = std::sin(radians / 2.0f);
    return {std::cos(radians / 2.0f), axis.x * s, axis.y * s, axis.z * s};
}

// Yaw is counted from +Y and pitch from straight down. For (1, 0, 0) the yaw is acos(0) = 90,
// negated because x is positive, and the pitch is acos(0) = 90, a level view.
Quaternion OrientationFromDirection(const Vector& direction) {
    // Rounding can take a ratio of one component to a length just past 1;
    // acos would then give NaN.
    auto clampedAcosDegrees = [](float ratio) { return std::acos(std::clamp(ratio, -1.0f, 1.0f)) * kRadiansToDegrees; };
    const float horizontal = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    float yaw = 0.0f;
    if (horizontal != 0.0f) {
        yaw = clampedAcosDegrees(direction.y / horizontal);
        if (direction.x > 0.0f) yaw = -yaw;
    }
    const float length = direction.Magnitude();
    const float pitch = length != 0.0f ? clampedAcosDegrees(-direction.z / length) : 0.0f;
    return EulerDegreesToQuaternion(yaw, pitch, 0.0f);
}

TurntableTurn ChooseTurntableTurn(float dx, float dz) {
    // Travel of (1, -3) tilts; (2, 2) is not mostly vertical and spins.
    if (dz != 0.0f && std::fabs(dz) > std::fabs(dx)) return TurntableTurn::Tilt;
    if (dx != 0.0f) return TurntableTurn::Spin;
    return TurntableTurn::None;
}

}  // namespace cameras_internal
