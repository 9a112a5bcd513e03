// An orbit view over the ground plane z = 0 for an engine panel: the camera
// circles a target point at a distance; the left button drags the ground under
// the cursor, the right button orbits, the middle button and the wheel zoom.
#pragma once

#include <memory>

#include "plat/ui/types.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

class CVeyCamera;
class TFuncP;
class TVeyraPanel;
namespace plat::ui {
class TCustomForm;
}
namespace cameras_internal {
struct SavedMouseHandlers;
class PanelWatch;
}  // namespace cameras_internal

class TVeyraPanelEventHandlerForArea {
public:
    // Takes the panel's five mouse events over (calling the handlers it found
    // there on) and its buffer swap, and resets the view. None of the three is
    // owned. The owner destroys the controller while the panel exists; two
    // controllers on one panel go in the reverse order of their making.
    TVeyraPanelEventHandlerForArea(TVeyraPanel* panel, plat::ui::TCustomForm* form, TFuncP* afterRender);
    // Gives the panel its five mouse handlers back.
    ~TVeyraPanelEventHandlerForArea();
    TVeyraPanelEventHandlerForArea(const TVeyraPanelEventHandlerForArea&) = delete;
    TVeyraPanelEventHandlerForArea& operator=(const TVeyraPanelEventHandlerForArea&) = delete;

    // Draws and presents one frame, the after-render callback between the two.
    void Render();
    // Places the camera at `eye` looking towards the world origin, then orbits
    // `target` from there.
    void LookAt(Vector target, Vector eye);

    void PanelMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x,
                        int y);
    void PanelMouseUp(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x,
                      int y);
    void PanelMouseMove(plat::rtl::TObject* sender, plat::ui::TShiftState shift, int x, int y);
    void PanelMouseWheelDown(plat::rtl::TObject* sender, plat::ui::TShiftState shift, plat::ui::TPoint mousePos,
                             bool& handled);
    void PanelMouseWheelUp(plat::rtl::TObject* sender, plat::ui::TShiftState shift, plat::ui::TPoint mousePos,
                           bool& handled);

    // The view state: degrees, world units, the point circled.
    float Yaw() const { return yaw_; }
    float Pitch() const { return pitch_; }
    float Distance() const { return distance_; }
    Vector Target() const { return target_; }

private:
    void ResetView();
    // Where the line from the camera through client point (x, y) meets z = 0.
    Vector GroundPoint(int x, int y);
    void PlaceCamera();
    void Pan(const Vector& groundPoint);
    void Orbit(int pitchSteps, int yawSteps);
    void RotateByMouse(int x, int y);
    void ZoomByMouse(int x, int y);
    void MakePanelActive();

    bool leftHeld_ = false, middleHeld_ = false, rightHeld_ = false;
    float yaw_ = 0.0f, pitch_ = 0.0f, distance_ = 100.0f, zoomFactor_ = 1.1f, orbitStep_ = 5.0f;
    int lastX_ = 0, lastY_ = 0;  // client pixels, y downwards
    Vector target_;
    TVeyraPanel* panel_;                 // not owned
    plat::ui::TCustomForm* form_;        // not owned; may be null
    CVeyCamera* camera_;                 // the panel's
    TFuncP* afterRender_ = nullptr;      // not owned; may be null
    std::unique_ptr<cameras_internal::SavedMouseHandlers> saved_;
    std::unique_ptr<cameras_internal::PanelWatch> watch_;
};
