// A turntable for one engine object in an engine panel: the left button moves
// the object over the picking plane y = 0, the right button tilts it about the
// world X axis or spins it about an axis of its own, the middle button and the
// wheel move the camera nearer or farther.
#pragma once

#include <cstdint>
#include <memory>

#include "plat/ui/types.h"
#include "veymath/vector.h"

class CVeyCamera;
class TFuncP;
class TVeyraPanel;
struct Gob;
namespace plat::ui {
class TCustomForm;
}
namespace cameras_internal {
struct SavedMouseHandlers;
class PanelWatch;
}  // namespace cameras_internal

class TVeyraPanelEventHandlerForObject {
public:
    // As the area controller: takes the five mouse events (calling the handlers
    // found there on, the wheel's excepted) and the buffer swap over, and
    // resets the view. The owner destroys the controller while the panel
    // exists; controllers on one panel go in the reverse order of their making.
    TVeyraPanelEventHandlerForObject(TVeyraPanel* panel, plat::ui::TCustomForm* form, TFuncP* afterRender);
    // Gives the panel its five mouse handlers back.
    ~TVeyraPanelEventHandlerForObject();
    TVeyraPanelEventHandlerForObject(const TVeyraPanelEventHandlerForObject&) = delete;
    TVeyraPanelEventHandlerForObject& operator=(const TVeyraPanelEventHandlerForObject&) = delete;

    // Draws and presents one frame, the after-render callback between the two.
    void Render();
    // The object shown (not owned; null shows none); a non-null one joins the
    // panel's scene and spins about the axis of `mode`: 1 its -Z, 2 its +Y,
    // 3 its -Y, any other its +Z. A null object keeps the previous mode and axis.
    void SetObject(Gob* object, int mode);
    // Looks along -Y with +Z up from 2.2 bounding radii away, at the height of
    // the object's centre. An object must be set.
    void FitCamera();

    // The wheel moves the camera only while this is on (it is after construction).
    bool WheelZoom = true;

    void PanelMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x,
                        int y);
    void PanelMouseUp(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x,
                      int y);
    void PanelMouseMove(plat::rtl::TObject* sender, plat::ui::TShiftState shift, int x, int y);
    void PanelMouseWheelDown(plat::rtl::TObject* sender, plat::ui::TShiftState shift, plat::ui::TPoint mousePos,
                             bool& handled);
    void PanelMouseWheelUp(plat::rtl::TObject* sender, plat::ui::TShiftState shift, plat::ui::TPoint mousePos,
                           bool& handled);

    Gob* Object() const { return object_; }
    int RotationMode() const { return rotationMode_; }
    // World space, as last chosen for the rotation mode; (0, 0, 0) before any.
    Vector SpinAxis() const { return spinAxis_; }

private:
    void ResetView();
    void UpdateRotationAxis(int mode);
    // Where the line from the camera through client point (x, y) meets y = 0.
    Vector PlanePoint(int x, int y);
    void MakePanelActive();
    void MoveCameraHeight(float change);

    static constexpr uint32_t kLeftHeld = 0x80, kRightHeld = 0x100, kMiddleHeld = 0x200;
    uint32_t buttons_ = 0;
    float lastX_ = 0.0f, lastZ_ = 0.0f;  // on the picking plane
    int rotationMode_ = 0;
    Vector spinAxis_;
    TVeyraPanel* panel_;             // not owned
    plat::ui::TCustomForm* form_;    // not owned; may be null
    CVeyCamera* camera_;             // the panel's
    Gob* object_ = nullptr;          // not owned
    TFuncP* afterRender_ = nullptr;  // not owned; may be null
    std::unique_ptr<cameras_internal::SavedMouseHandlers> saved_;
    std::unique_ptr<cameras_internal::PanelWatch> watch_;
};
