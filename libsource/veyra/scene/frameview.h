#pragma once

// What the visibility and drawing passes of a scene read of the camera being
// rendered. `Scene::Render` fills it from the current camera; a scene frame
// without a camera keeps the view it holds, so that a caller (or a test) can
// set one directly.

#include "veylist/list.h"
#include "veymath/plane.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

struct Gob;

struct FrameView {
    Gob* camera = nullptr;  // the camera's own object; null for a set view
    Vector position;
    Quaternion orientation;
    // World space, the outside of each plane positive: near, far, left, right, top, bottom.
    List<Plane> frustum;
    float fieldOfView = 45.0f;
    float nearPlane = 0.1f;
    float farPlane = 100.0f;
    // Written by the fade pass (fade plane, then the left and right side planes).
    Plane fadePlane;
    Plane fadeSidePlanes[2];
};

// The camera module's side of it: fills the view from the camera object
// (position, orientation, frustum, field of view and clipping distances);
// false when the object is no camera.
bool DescribeCameraView(Gob* camera, FrameView* view);
// Stores the fade plane and the two side planes of the fade pass in the camera.
void StoreCameraFadePlanes(Gob* camera, const Plane& fadePlane, const Plane& left, const Plane& right);
// The camera's frame-buffer post-effect step (run for the main scene).
void ApplyCameraPostEffects(Gob* camera);
