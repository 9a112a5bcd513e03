// What the two panel controllers share: the five saved mouse handlers, the
// watch that tells whether the panel still exists, one presented frame, and
// the small rotation helpers of the orbit and turntable models.
#pragma once

#include <functional>

#include "plat/rtl/classes.h"
#include "plat/ui/types.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

class TFuncP;
class TVeyraPanel;

namespace cameras_internal {

// The panel's five mouse events and its expose frame as they were before a controller took them.
struct SavedMouseHandlers {
    std::function<void()> exposeFrame;
    plat::ui::TMouseEvent mouseDown;
    plat::ui::TMouseEvent mouseUp;
    plat::ui::TMouseMoveEvent mouseMove;
    plat::ui::TMouseWheelUpDownEvent wheelDown;
    plat::ui::TMouseWheelUpDownEvent wheelUp;

    void Save(const TVeyraPanel& panel);
    void Restore(TVeyraPanel& panel) const;
};

// Told by the panel when it is destroyed, so that a controller outliving its
// panel (an owner fault) never writes into freed memory.
class PanelWatch : public plat::rtl::TComponent {
public:
    explicit PanelWatch(TVeyraPanel* panel);
    bool PanelGone() const { return panelGone_; }

protected:
    void Notification(plat::rtl::TComponent* component, plat::rtl::TOperation operation) override;

private:
    plat::rtl::TComponent* panel_;  // not owned
    bool panelGone_ = false;
};

// One frame: tick the frame clock, advance and render the scene by the time just
// measured, let the owner draw over it, present. A panel without a context draws nothing.
void RenderPanelFrame(TVeyraPanel* panel, TFuncP* afterRender);

// Points the panel's five mouse events at the controller's handlers of the same names, and its
// expose frames at the controller's Render, so that an exposed panel shows the owner's overlay.
template <class Panel, class Controller>
void RouteMouseEvents(Panel& panel, Controller* controller) {
    panel.OnExposeFrame = [controller] { controller->Render(); };
    panel.OnMouseDown = [controller](plat::rtl::TObject* sender, plat::ui::TMouseButton button,
                                     plat::ui::TShiftState shift, int x, int y) {
        controller->PanelMouseDown(sender, button, shift, x, y);
    };
    panel.OnMouseUp = [controller](plat::rtl::TObject* sender, plat::ui::TMouseButton button,
                                   plat::ui::TShiftState shift, int x, int y) {
        controller->PanelMouseUp(sender, button, shift, x, y);
    };
    panel.OnMouseMove = [controller](plat::rtl::TObject* sender, plat::ui::TShiftState shift, int x, int y) {
        controller->PanelMouseMove(sender, shift, x, y);
    };
    panel.OnMouseWheelDown = [controller](plat::rtl::TObject* sender, plat::ui::TShiftState shift,
                                          plat::ui::TPoint mousePos, bool& handled) {
        controller->PanelMouseWheelDown(sender, shift, mousePos, handled);
    };
    panel.OnMouseWheelUp = [controller](plat::rtl::TObject* sender, plat::ui::TShiftState shift,
                                        plat::ui::TPoint mousePos, bool& handled) {
        controller->PanelMouseWheelUp(sender, shift, mousePos, handled);
    };
}

// (cos(a/2), axis sin(a/2)): `radians` about a unit axis.
Quaternion AxisRotation(const Vector& axis, float radians);

// The orientation of a camera that looks along `direction` (a zero direction
// looks straight down): yaw from the horizontal part, pitch from the vertical.
Quaternion OrientationFromDirection(const Vector& direction);

// What a right drag of (dx, dz) on the turntable's picking plane does.
enum class TurntableTurn { None, Tilt, Spin };
// Mostly vertical travel tilts; otherwise, equal travel included, any horizontal travel spins.
TurntableTurn ChooseTurntableTurn(float dx, float dz);

}  // namespace cameras_internal
