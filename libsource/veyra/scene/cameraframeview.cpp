// What a scene's frame reads of the camera being rendered, and what its fade
// pass hands back to it.

#include "veyra/scene/camera.h"
#include "veyra/scene/frameview.h"

namespace {

Plane PlaneOf(const float* values) {
    Plane plane;
    plane.normal = Vector{values[0], values[1], values[2]};
    plane.d = values[3];
    return plane;
}

}  // namespace

bool DescribeCameraView(Gob* camera, FrameView* view) {
    Camera* const described = camera != nullptr ? camera->AsCameraObject() : nullptr;
    if (described == nullptr || view == nullptr) return false;
    view->position = described->GetPosition();
    view->orientation = described->GetOrientation();
    view->frustum = described->frustum;
    view->fieldOfView = described->fieldOfView;
    view->nearPlane = described->nearPlane;
    view->farPlane = described->farPlane;
    // The fade planes belong to the camera: a scene seen through another
    // camera starts from that camera's own.
    view->fadePlane = described->fadePlane;
    view->fadeSidePlanes[0] = PlaneOf(described->fadeSidePlanes[0]);
    view->fadeSidePlanes[1] = PlaneOf(described->fadeSidePlanes[1]);
    return true;
}

void StoreCameraFadePlanes(Gob* camera, const Plane& fadePlane, const Plane& left, const Plane& right) {
    Camera* const stored = camera != nullptr ? camera->AsCameraObject() : nullptr;
    if (stored == nullptr) return;
    stored->fadePlane = fadePlane;
    const float leftValues[4] = {left.normal.x, left.normal.y, left.normal.z, left.d};
    const float rightValues[4] = {right.normal.x, right.normal.y, right.normal.z, right.d};
    stored->SetFadeSidePlanes(leftValues, rightValues);
}

void ApplyCameraPostEffects(Gob* camera) {
    Camera* const rendering = camera != nullptr ? camera->AsCameraObject() : nullptr;
    if (rendering != nullptr) rendering->ApplyPostEffects();
}
