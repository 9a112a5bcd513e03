// The camera's side of the frame view: what the scene's passes read of the
// camera being rendered, and where they leave the fade planes.

#include "veyra/scene/camera.h"
#include "veyra/scene/frameview.h"

namespace {

// Copies a camera's placement, frustum and planes into a frame view, stores fade planes back on
// the camera and triggers its post effects. Each of these entry points does nothing when the
// object is null or not a camera.
void PlaneToFloats(const Plane& plane, float out[4]) {
    out[0] = plane.normal.x;
    out[1] = plane.normal.y;
    out[2] = plane.normal.z;
    out[3] = plane.d;
}

}  // namespace

bool DescribeCameraView(Gob* object, FrameView* view) {
    Camera* camera = object != nullptr ? object->AsCameraObject() : nullptr;
    // On false the view is left untouched, so its contents count only after a true result.
    if (camera == nullptr || view == nullptr) return false;
    view->position = camera->GetPosition();
    view->orientation = camera->GetOrientation();
    view->frustum = camera->frustum;
    view->fieldOfView = camera->fieldOfView;
    view->nearPlane = camera->nearPlane;
    view->farPlane = camera->farPlane;
    view->fadePlane = camera->fadePlane;
    return true;
}

void StoreCameraFadePlanes(Gob* object, const Plane& fadePlane, const Plane& left, const Plane& right) {
    Camera* camera = object != nullptr ? object->AsCameraObject() : nullptr;
    if (camera == nullptr) return;
    camera->fadePlane = fadePlane;
    float sides[2][4];
    PlaneToFloats(left, sides[0]);
    PlaneToFloats(right, sides[1]);
    // Each side plane goes over as four floats, normal first: (0, 1, 0) with d 5 becomes 0, 1, 0,
    // 5.
    camera->SetFadeSidePlanes(sides[0], sides[1]);
}

void ApplyCameraPostEffects(Gob* object) {
    if (Camera* camera = object != nullptr ? object->AsCameraObject() : nullptr) camera->ApplyPostEffects();
}
