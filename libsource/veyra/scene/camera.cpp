/*
 * Stores a camera's pose, lens and viewport, and uses them both to draw its scene and to convert
 * between screen points and world rays. Render turns the stored values into a projection, a view
 * and six world-space planes, then publishes the camera as CurrentCamera while the scene draws. An
 * orthographic Pick reads the scale, and IntersectFrustumSides the planes, that the last Render
 * left, so changed settings reach them only after another Render. Calls to the object's base are
 * qualified with Gob, because the virtual versions are overridden here and would come straight
 * back.
 */
#include "veyra/scene/camera.h"

#include <cmath>

#include "veyra/render/renderapi.h"
#include "veyra/render/texture.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/scene.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr int kFrustumPlaneCount = 6;
constexpr int kProjectionStack = 0;
constexpr int kModelStack = 2;

// Half the view's height at distance 1 from the eye: 90 degrees give about 1, so the view is 2
// high there.
float HalfAngleTangent(float fieldOfView) { return std::tan(fieldOfView / 2.0f * kDegreesToRadians); }

Plane MakePlane(float a, float b, float c, float d) {
    Plane plane;
    plane.normal = Vector{a, b, c};
    plane.d = d;
    return plane;
}

// The side plane through the eye (the origin) and two far corners; the normal
// is the triangle's, normalised, or (1, 0, 0) for a degenerate triangle (also
// one whose corners are not numbers, from an infinite field of view).
Plane CornerPlane(const Vector& corner1, const Vector& corner2) {
    const Vector normal = CrossProduct(corner1, corner2 - corner1);
    const float length = normal.Magnitude();
    // Written as a negation because a NaN fails every comparison; testing length < 1e-9f would let
    // it through to the divisions below.
    if (!(length >= 1e-9f)) return MakePlane(1.0f, 0.0f, 0.0f, 0.0f);
    return MakePlane(normal.x / length, normal.y / length, normal.z / length, 0.0f);
}

// Positive means outside, as the normals point outward. With a near distance of 0.1, the eye-space
// point z = -5 gives -4.9 (inside) and z = 0 gives 0.1 (outside).
float PlaneDistance(const Plane& plane, const Vector& point) { return DotProduct(plane.normal, point) + plane.d; }

}  // namespace

Camera* Camera::Create(const char* cameraName) { return new Camera(cameraName); }

// The list has its six entries from the start, so the index and count checks pass before the first
// Render, but only Render computes the planes.
Camera::Camera(const char* cameraName) : Gob(cameraName) { frustum.SetCount(kFrustumPlaneCount); }

Camera::~Camera() {
    for (int& texture : screenTextures) {
        if (texture == -1) continue;
        const uint32_t textureName = static_cast<uint32_t>(texture);
        veyDeleteTextures(1, &textureName);
        texture = -1;
    }
    // The pointer is taken out first, since the cleared textureRef could no longer supply it; the
    // member then refers to nothing by the time the texture is released.
    CVeyTexture* held = textureRef.Get();
    textureRef = nullptr;
    CVeyTexture::Release(held);
}

Gob* Camera::GetObject() { return this; }
void Camera::Update(float seconds) { Gob::Update(seconds); }
int Camera::GetReserved() { return 0; }

int Camera::SetScene(Scene* newScene) {
    Gob::SetScene(newScene);
    return 1;
}

// The Gob qualifier is essential: the Vector overload is overridden to call this method, so an
// unqualified call would recurse without end.
Vector Camera::SetPosition(float x, float y, float z) { return Gob::SetPosition(Vector{x, y, z}); }
Quaternion Camera::SetOrientation(Quaternion newOrientation) { return Gob::SetOrientation(newOrientation); }
Vector Camera::GetPosition() { return Gob::GetPosition(); }
Quaternion Camera::GetOrientation() { return Gob::GetOrientation(); }
Vector Camera::GetPreviousPosition() { return Gob::GetPreviousPosition(); }

void Camera::SetViewport(int x, int y, int width, int height) {
    viewport[0] = x;
    viewport[1] = y;
    // Sides below 1 are stored as 1, because a stored 0 means "use the render layer's viewport" to
    // Render and GetEffectiveViewport.
    viewport[2] = width > 0 ? width : 1;
    viewport[3] = height > 0 ? height : 1;
}

// The stored height, not the effective one, so it is 0 until a viewport has been set.
int Camera::GetViewportHeight() { return viewport[3]; }

void Camera::GetNearFar(float* nearOut, float* farOut) {
    if (nearOut != nullptr) *nearOut = nearPlane;
    if (farOut != nullptr) *farOut = farPlane;
}

// The render layer gets the new distances at once, while the frustum planes keep the old ones
// until the next Render.
void Camera::SetNearFar(float nearDistance, float farDistance) {
    nearPlane = nearDistance;
    farPlane = farDistance;
    veySetClipPlanes(nearDistance, farDistance);
}

void Camera::SetFieldOfView(float degrees) { fieldOfView = degrees; }
float Camera::GetFieldOfView() { return fieldOfView; }
int Camera::WasRendered() { return rendered; }

Plane Camera::GetFrustumPlane(int index) {
    // An index outside the list yields a default plane instead of reading past the end.
    if (index < 0 || index >= frustum.count) return Plane{};
    return frustum[index];
}

void Camera::GetEffectiveViewport(int* out) {
    if (viewport[2] != 0 && viewport[3] != 0) {
        for (int i = 0; i < 4; ++i) out[i] = viewport[i];
    } else {
        veyGetViewport(out);
    }
    // A zero-sized view would divide by zero in every conversion.
    if (out[2] < 1) out[2] = 1;
    if (out[3] < 1) out[3] = 1;
}

// Does nothing without a scene, not even marking the camera as rendered. The order matters: the
// planes must be in world space before the scene draws, since the scene's culling reads them.
void Camera::Render() {
    if (scene == nullptr) return;
    veyReservedCall5();
    float aspect = 1.0f;
    float viewHeight = 1.0f;
    // With no viewport of its own, the camera leaves the render layer's viewport alone and only
    // measures it. Heights are raised to 1 before dividing; 800 by 600 gives an aspect of about
    // 1.333.
    if (viewport[2] != 0 || viewport[3] != 0) {
        veyViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        aspect = static_cast<float>(viewport[2]) / static_cast<float>(viewport[3] > 0 ? viewport[3] : 1);
        viewHeight = static_cast<float>(viewport[3]);
    } else {
        int current[4] = {0, 0, 0, 0};
        veyGetViewport(current);
        const int height = current[3] > 0 ? current[3] : 1;
        aspect = static_cast<float>(current[2] > 0 ? current[2] : 1) / static_cast<float>(height);
        viewHeight = static_cast<float>(height);
    }
    // One world unit per 100 pixels: a 600 pixel high view shows 6 units. It is computed in
    // perspective too, but used only by the orthographic branches here and in Pick.
    orthoScale = viewHeight * 0.01f;

    veyMatrixMode(kProjectionStack);
    veyLoadIdentity();
    frustum.SetCount(kFrustumPlaneCount);
    // All six planes are first built in eye space, with the eye at the origin looking along -z;
    // the loop further down moves them into the world.
    frustum[0] = MakePlane(0.0f, 0.0f, 1.0f, nearPlane);
    frustum[1] = MakePlane(0.0f, 0.0f, -1.0f, -farPlane);
    if (fieldOfView > 0.0f) {
        veyPerspective(fieldOfView, aspect, nearPlane, farPlane);
        const float t = HalfAngleTangent(fieldOfView);
        const float ta = t * aspect;
        // The order of the corners decides which way the normal points. At 90 degrees and aspect 1
        // this left plane gets about (-0.707, 0, 0.707), out of the view; swapping the corners
        // would turn it inward.
        frustum[2] = CornerPlane({-ta, t, -1.0f}, {-ta, -t, -1.0f});
        frustum[3] = CornerPlane({ta, -t, -1.0f}, {ta, t, -1.0f});
        frustum[4] = CornerPlane({ta, t, -1.0f}, {-ta, t, -1.0f});
        frustum[5] = CornerPlane({-ta, -t, -1.0f}, {ta, -t, -1.0f});
    } else {
        // The camera position is the bottom-left corner of the view.
        const float s = orthoScale;
        // An 800 by 600 view with s = 6 is 8 units wide. Its right plane then has d = -8, so a
        // point at x = 9 lies 1 outside.
        veyOrtho(0.0, s * aspect, 0.0, s, nearPlane, farPlane);
        frustum[2] = MakePlane(-1.0f, 0.0f, 0.0f, 0.0f);
        frustum[3] = MakePlane(1.0f, 0.0f, 0.0f, -s * aspect);
        frustum[4] = MakePlane(0.0f, -1.0f, 0.0f, 0.0f);
        frustum[5] = MakePlane(0.0f, 1.0f, 0.0f, -s);
    }

    const Vector eye = position;
    const Quaternion turn = orientation;
    veySetViewFromCamera(eye, turn);
    for (Plane& plane : frustum) {
        // The normal is turned first because the shift of d needs the world-space normal. An
        // unturned camera at z = 10 with a near distance of 0.1 gets d = 0.1 - 10 = -9.9, a near
        // plane at z = 9.9.
        plane.normal = Quaternion::Rotate(turn, plane.normal);
        plane.d -= DotProduct(plane.normal, eye);
    }

    rendered = 1;
    // Set only while the scene draws; RenderAsObject compares against it to tell whether another
    // camera is looking.
    CurrentCamera = this;
    veyMatrixMode(kModelStack);
    scene->Render();
    CurrentCamera = nullptr;
    veyReservedCall6(0);
}

Vector Camera::ScreenToDirection(int x, int y) {
    int view[4];
    GetEffectiveViewport(view);
    const float t = HalfAngleTangent(fieldOfView);
    const float halfWidth = static_cast<float>(view[2]) * 0.5f;
    const float halfHeight = static_cast<float>(view[3]) * 0.5f;
    // Both axes divide by half the height, because the field of view is vertical. In an 800 by 600
    // view at 90 degrees, the point (800, 300) gives (1.333, 0, -1), normalised to about (0.8, 0,
    // -0.6).
    const float dx = t * (static_cast<float>(x - view[0]) - halfWidth) / halfHeight;
    const float dy = t * (static_cast<float>(y - view[1]) - halfHeight) / halfHeight;
    return Quaternion::Rotate(orientation, Vector{dx, dy, -1.0f}).Normalized();
}

int Camera::Pick(int x, int y, Vector* hit, CHitInfo* info) {
    if (scene == nullptr) return 0;
    Vector start;
    Vector end;
    if (fieldOfView > 0.0f) {
        const Vector direction = ScreenToDirection(x, y);
        // The direction has length 1, so the near and far distances are measured along the ray
        // itself.
        start = position + direction * nearPlane;
        end = position + direction * farPlane;
    } else {
        int view[4];
        GetEffectiveViewport(view);
        const int relativeX = x - view[0];
        const int relativeY = y - view[1];
        // Only the orthographic pick rejects points outside the viewport; the perspective one
        // casts a ray for them as well.
        if (relativeX < 0 || relativeY < 0 || relativeX >= view[2] || relativeY >= view[3]) return 0;
        const float s = orthoScale;
        const float height = static_cast<float>(view[3]);
        // Adding 0.5 aims at the pixel's centre, and both axes divide by the height because s is
        // the world height. With s = 6 and 600 pixels, pixel 299 lands at 2.995.
        const Vector offset{(static_cast<float>(relativeX) + 0.5f) / height * s,
                            (static_cast<float>(relativeY) + 0.5f) / height * s, -nearPlane};
        // The offsets are turned with the camera, as its view and planes are,
        // so a turned camera picks what it shows.
        start = position + Quaternion::Rotate(orientation, offset);
        end = start + Quaternion::Rotate(orientation, Vector{0.0f, 0.0f, -farPlane});
    }
    return scene->HitTest(&start.x, &end.x, hit, info);
}

// The reverse of ScreenToDirection, for perspective views only; an orthographic camera gets a
// default vector.
Vector Camera::WorldToScreen(Vector point, bool normalised) {
    int view[4];
    GetEffectiveViewport(view);
    if (fieldOfView <= 0.0f) return Vector{};
    const Vector eyeSpace = Quaternion::Rotate(Quaternion::Inverse(orientation), point - position);
    // Where the line from the eye through the point crosses z = -1.
    Vector onPlane;
    // The test avoids dividing by zero for a point level with the eye, which leaves onPlane at its
    // default.
    if (eyeSpace.z != 0.0f) onPlane = eyeSpace * (-1.0f / eyeSpace.z);
    const float t = HalfAngleTangent(fieldOfView);
    const float width = static_cast<float>(view[2]);
    const float height = static_cast<float>(view[3]);
    // In an 800 by 600 view at 90 degrees, onPlane.x = 1.333 gives 300 * 1.333 + 400, about 800,
    // the pixel ScreenToDirection started from.
    const float sx = height / 2.0f * onPlane.x / t + width / 2.0f + static_cast<float>(view[0]);
    const float sy = height / 2.0f * onPlane.y / t + height / 2.0f + static_cast<float>(view[1]);
    // The normalised form flips y, so it grows downward from the top.
    if (normalised) return Vector{sx / width, 1.0f - sy / height, 0.0f};
    return Vector{sx, sy, 0.0f};
}

// Finds the nearest place, by depth, where the line through a and b passes a side of the view. The
// line is not limited to the stretch between the points. Without a crossing it returns farPlane,
// sets found to 0 and leaves crossing untouched.
float Camera::IntersectFrustumSides(Vector* a, Vector* b, Vector* crossing, int* found) {
    float result = farPlane;
    if (found != nullptr) *found = 0;
    if (a == nullptr || b == nullptr || frustum.count < kFrustumPlaneCount) return result;
    const Vector along = *b - *a;
    for (int i = 2; i <= 5; ++i) {
        const Plane& plane = frustum[i];
        const float slope = DotProduct(plane.normal, along);
        Vector q = *a;
        // If a lies at -2 from the plane and the slope is 4, the factor is 0.5, halfway to b. A
        // zero slope means the line runs parallel and has no crossing to compute.
        if (slope != 0.0f) q = *a + along * (-PlaneDistance(plane, *a) / slope);
        if (q == Vector{}) continue;
        bool inside = true;
        for (int j = 0; j < kFrustumPlaneCount && inside; ++j)
            if (j != i && PlaneDistance(frustum[j], q) > 0.0f) inside = false;
        if (!inside) continue;
        // The far plane's normal points along the view, so this is depth in front of the eye.
        // Starting from farPlane and keeping smaller values leaves the nearest: 40, then 25, gives
        // 25.
        const float depth = DotProduct(q - position, frustum[1].normal);
        if (depth <= 0.0f || depth >= result) continue;
        result = depth;
        // Reported relative to the camera's position, not as a world point.
        if (crossing != nullptr) *crossing = q - position;
        if (found != nullptr) *found = 1;
    }
    return result;
}

void Camera::Follow(Gob* target) {
    // The follow's constructor reads the target's position, so a null target must not reach it;
    // here null removes the current behaviour instead.
    SetBehaviour(target != nullptr ? new CVeyBehaviorCameraFollow(this, target) : nullptr);
}

// Qualified because the camera's SendBehaviourCommand calls this method; without it the two would
// call each other forever.
int Camera::SetBehaviourParameter(const char* line) { return Gob::SendBehaviourCommand(line); }

namespace {

CVeyBehaviorCameraFollow* FollowOf(Gob* object) {
    // Null both without a behaviour and with one of another kind; the getters below then return 0,
    // which callers can't tell from a real 0.
    return object->behaviour != nullptr ? object->behaviour->AsCameraFollow() : nullptr;
}

}  // namespace

float Camera::GetFollowYaw() {
    CVeyBehaviorCameraFollow* follow = FollowOf(this);
    return follow != nullptr ? follow->yaw : 0.0f;
}

float Camera::GetFollowPitch() {
    CVeyBehaviorCameraFollow* follow = FollowOf(this);
    return follow != nullptr ? follow->pitch : 0.0f;
}

float Camera::GetFollowDistance() {
    CVeyBehaviorCameraFollow* follow = FollowOf(this);
    return follow != nullptr ? follow->dist : 0.0f;
}

CVeyBehaviorAttach* Camera::AttachTo(Gob* target, const char* partName, int kind) {
    return Gob::AttachTo(target, partName, kind);
}

CVeyBehaviorAttach* Camera::AttachToPart(Gob* target, Part* part, int kind) {
    return Gob::AttachToPart(target, part, kind);
}

void Camera::SetBehaviour(CVeyBehavior* newBehaviour) { Gob::SetBehaviour(newBehaviour); }
CVeyBehavior* Camera::GetBehaviour(int kind) { return Gob::GetBehaviour(kind); }
Camera* Camera::AsCamera() { return this; }

void Camera::RenderAsObject(uint8_t flag) {
    // A camera never draws its own model while it renders.
    if (CurrentCamera != nullptr && CurrentCamera != static_cast<Gob*>(this)) Gob::Render(flag != 0);
}

Gob* Camera::HitTest(Vector start, Vector end, Vector* hit) { return Gob::HitTest(start, end, hit, nullptr); }

void Camera::SetFadeSidePlanes(const float* plane1, const float* plane2) {
    for (int i = 0; i < 4; ++i) {
        // A null pointer keeps the plane stored before, so either side can be set alone.
        if (plane1 != nullptr) fadeSidePlanes[0][i] = plane1[i];
        if (plane2 != nullptr) fadeSidePlanes[1][i] = plane2[i];
    }
}

// AsCameraObject goes through here, and with it the frame view and post-effect code, which do
// nothing when they get null.
Camera* Camera::GetOwningCamera() { return this; }
// Leaves both outputs as they are, as does the sphere below, so callers need to initialise them
// first.
void Camera::GetUpdatedBox(Vector*, Vector*) {}
void Camera::GetBoundingSphere(Vector*, float*) {}
