// Cameras: frustum planes of perspective and orthographic views in any
// orientation, screen and world conversions, pick segments (also through a
// tile scene), the side-plane crossing, viewport clamping, follow getters,
// post-effect parameters, the scene frame's view, and how a camera takes part
// as an object of its scene.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "scenetestsupport.h"
#include "support/tilemodels.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/console.h"
#include "veyra/render/glrender.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/frameview.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

namespace {

// Pi / 180 in float precision, so 90 degrees becomes about 1.5708 radians.
constexpr float kDegreesToRadians = 0.017453292f;

// Compares the components one by one instead of measuring a length. A difference equal to the
// tolerance already fails, and so does a NaN in either vector, because comparisons with NaN are
// false. Tests that work with coordinates near 100 pass 1e-3 to leave room for larger float
// rounding.
bool NearVector(const Vector& a, const Vector& b, float tolerance = 1e-4f) {
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

// Signed distance for a plane of unit normal: positive on the side the normal points to. The
// frustum tests expect inside points at or below zero, so frustum normals point out of the view.
float Distance(const Plane& plane, const Vector& point) { return DotProduct(plane.normal, point) + plane.d; }

// Builds the quaternion with the real part first, from half the angle: 90 degrees about z gives
// about (0.7071, 0, 0, 0.7071). The axis is taken by value because it is normalised in place, so
// callers may pass one of any non-zero length.
Quaternion AxisAngle(Vector axis, float degrees) {
    axis.Normalize();
    const float half = degrees * kDegreesToRadians / 2.0f;
    const float s = std::sin(half);
    return Quaternion{std::cos(half), axis.x * s, axis.y * s, axis.z * s};
}

// A scene that records what its camera does with it instead of drawing.
class ProbeScene : public Scene {
public:
    explicit ProbeScene(const char* sceneName) : Scene(sceneName) {}

    // Notes which camera is current while the scene renders, then passes the draw on to every
    // object in the scene. That includes the rendering camera itself, which lets a test see
    // whether a camera skips its own draw.
    void Render() override {
        ++renders;
        cameraDuringRender = CurrentCamera;
        for (Gob* object : objects) object->Render(true);
    }

    // Keeps the segment it was given and returns the preset answer without testing geometry. The
    // segment's end serves as the hit point, so a test can tell that the caller's hit pointer was
    // handed through. Both hit and info may be null.
    int HitTest(const float* start, const float* end, Vector* hit, CHitInfo* info) override {
        segmentStart = Vector{start[0], start[1], start[2]};
        segmentEnd = Vector{end[0], end[1], end[2]};
        ++hitTests;
        if (hit != nullptr) *hit = segmentEnd;
        if (info != nullptr) info->kind = answer;
        return answer;
    }

    int renders = 0;
    Gob* cameraDuringRender = nullptr;
    int hitTests = 0;
    // The kind reported for a hit. The tile scene tests below use 1 for the walk mesh, 2 for an
    // object and 0 for a miss.
    int answer = 2;
    Vector segmentStart;
    Vector segmentEnd;
};

class CameraTest : public ::testing::Test {
protected:
    // The scene goes first, while cameras may still be listed in it. Cameras and targets that a
    // test does not delete itself are left to the call after it.
    void TearDown() override {
        delete scene;
        scenetest::FreeAllObjectsAndModels();
    }

    // Gives the camera a stored viewport with an aspect of 4 / 3, so the expected values don't
    // depend on the renderer's current viewport. Tests about an unset viewport call Camera::Create
    // directly.
    Camera* MakeCamera(const char* cameraName = "camera") {
        Camera* camera = Camera::Create(cameraName);
        camera->SetViewport(0, 0, 640, 480);
        return camera;
    }

    // The test framework builds a new fixture for each test, so the counters and the recorded
    // segment start fresh every time.
    ProbeScene* scene = new ProbeScene("probe");
};

// Points into the renderer's live state rather than a copy, so tests can plant marker values
// through it and then see which ones a call overwrote.
float* EffectParameters() { return GLRender::GetState().effectParameters; }

// ---- Interfaces and object operations ----

TEST_F(CameraTest, NewCameraHasItsDefaultsAndAnswersBothCasts) {
    Camera* camera = Camera::Create("viewer");
    float nearDistance = 0, farDistance = 0;
    camera->GetNearFar(&nearDistance, &farDistance);
    EXPECT_FLOAT_EQ(nearDistance, 0.1f);
    EXPECT_FLOAT_EQ(farDistance, 100.0f);
    EXPECT_FLOAT_EQ(camera->GetFieldOfView(), 45.0f);
    EXPECT_EQ(camera->WasRendered(), 0);
    EXPECT_EQ(camera->GetReserved(), 0);
    EXPECT_EQ(camera->frustum.count, 6);

    CVeyCamera* asInterface = camera;
    Gob* asObject = camera;
    // The camera is reached through two base classes, whose pointers may hold different addresses
    // for the same object. Each cast is therefore compared with a pointer already converted to the
    // type it should return.
    EXPECT_EQ(asInterface->GetCamera(), asInterface);
    EXPECT_EQ(asInterface->GetObject(), asObject);
    EXPECT_EQ(asObject->AsCamera(), asInterface);
    EXPECT_EQ(asObject->AsCameraObject(), camera);
    EXPECT_EQ(asObject->AsPlainObject(), asObject);
    EXPECT_STREQ(asObject->GetName(), "viewer");
    EXPECT_EQ(GobRegistry::Find("viewer"), asObject);

    // A plain object answers both camera casts with null, which is how calling code tells the two
    // apart. It lives on the stack and is gone before TearDown frees the remaining objects.
    Gob plain("plain");
    EXPECT_EQ(plain.AsCamera(), nullptr);
    EXPECT_EQ(plain.AsCameraObject(), nullptr);
    EXPECT_EQ(plain.AsPlainObject(), &plain);
}

// Alternates between the camera pointer and the object pointer, so that a value set through one
// must be read back through the other.
TEST_F(CameraTest, ObjectOperationsReachTheCamera) {
    Camera* camera = MakeCamera();
    Gob* object = camera;
    EXPECT_EQ(object->AddToScene(scene), 1);
    EXPECT_EQ(camera->GetObject()->GetScene(), scene);
    EXPECT_EQ(scene->objects.count, 1);

    EXPECT_TRUE(NearVector(camera->SetPosition(1, 2, 3), {1, 2, 3}));
    EXPECT_TRUE(NearVector(object->GetPosition(), {1, 2, 3}));
    object->SetPosition(Vector{4, 5, 6});
    EXPECT_TRUE(NearVector(camera->GetPosition(), {4, 5, 6}));
    const Quaternion turned = AxisAngle({0, 0, 1}, 30);
    object->SetOrientation(turned);
    EXPECT_EQ(camera->GetOrientation(), turned);

    // A camera has no bounds: the callers' values stay.
    Vector centre{7, 7, 7};
    float radius = 9;
    object->GetBoundingSphere(&centre, &radius);
    Vector low{1, 1, 1}, high{2, 2, 2};
    object->GetUpdatedBoundingBox(&low, &high);
    EXPECT_TRUE(NearVector(centre, {7, 7, 7}));
    EXPECT_FLOAT_EQ(radius, 9);
    EXPECT_TRUE(NearVector(low, {1, 1, 1}));
    EXPECT_TRUE(NearVector(high, {2, 2, 2}));

    // No model, so nothing to hit; the fade side planes are kept as given.
    Vector hit{5, 5, 5};
    EXPECT_EQ(camera->HitTest(Vector{0, 0, 10}, Vector{0, 0, -10}, &hit), nullptr);
    const float left[4] = {1, 2, 3, 4}, right[4] = {-1, -2, -3, -4};
    // The left plane is stored in row 0 and the right one in row 1, with the four numbers in the
    // order given.
    camera->SetFadeSidePlanes(left, right);
    EXPECT_FLOAT_EQ(camera->fadeSidePlanes[0][3], 4);
    EXPECT_FLOAT_EQ(camera->fadeSidePlanes[1][0], -1);

    // A null scene takes the camera out of its current one and still counts as success.
    EXPECT_EQ(camera->SetScene(nullptr), 1);
    EXPECT_EQ(scene->objects.count, 0);

    // Deleting through the object interface removes the camera everywhere.
    object->AddToScene(scene);
    // Deleting through this base pointer relies on a virtual destructor to run the camera's own
    // cleanup. Afterwards camera and object dangle, so only the scene and the registry are looked
    // at.
    CVeyObject* held = object;
    delete held;
    EXPECT_EQ(scene->objects.count, 0);
    EXPECT_EQ(GobRegistry::Find("camera"), nullptr);
}

// The corner is stored as given, while a width of 0 and a height of -5 both become 1. This keeps
// the aspect ratio, width over height, finite.
TEST_F(CameraTest, ViewportSidesNeverDropBelowOne) {
    Camera* camera = Camera::Create("viewer");
    camera->SetViewport(3, 4, 0, -5);
    EXPECT_EQ(camera->viewport[0], 3);
    EXPECT_EQ(camera->viewport[1], 4);
    EXPECT_EQ(camera->viewport[2], 1);
    EXPECT_EQ(camera->viewport[3], 1);
    EXPECT_EQ(camera->GetViewportHeight(), 1);
    camera->SetViewport(0, 0, 640, 480);
    EXPECT_EQ(camera->GetViewportHeight(), 480);
}

// SetNearFar sets both distances at once, so changing only the far one means reading the near one
// first and passing it back. The renderer's clip distances follow at once, without a render.
TEST_F(CameraTest, NewFarDistanceKeepsTheNearOne) {
    Camera* camera = Camera::Create("viewer");
    float nearDistance = 0, farDistance = 0;
    camera->GetNearFar(&nearDistance, &farDistance);
    camera->SetNearFar(nearDistance, 250.0f);
    camera->GetNearFar(&nearDistance, &farDistance);
    EXPECT_FLOAT_EQ(nearDistance, 0.1f);
    EXPECT_FLOAT_EQ(farDistance, 250.0f);
    EXPECT_FLOAT_EQ(GLRender::GetState().nearClip, 0.1f);
    EXPECT_FLOAT_EQ(GLRender::GetState().farClip, 250.0f);
}

// ---- Frustum planes ----

struct Orientation {
    const char* name;
    Quaternion turn;
};

// The quarter turn swaps axes, while the oblique turn mixes all three, so a sign or axis error has
// nowhere to hide. The oblique components have a squared length of 0.93 and must be normalised
// before they can serve as a pure rotation.
std::vector<Orientation> Orientations() {
    return {{"unturned", Quaternion{}},
            {"yaw 90", AxisAngle({0, 0, 1}, 90)},
            {"looking down", AxisAngle({1, 0, 0}, -80)},
            {"oblique", Quaternion::Normalized(Quaternion{0.8f, 0.3f, -0.4f, 0.2f})}};
}

// One pair of points straddling a single plane. Both points are in eye space, where the camera
// sits at the origin and looks along -z, so the same probes serve for any position and
// orientation.
struct PlaneProbe {
    int plane;
    Vector inside;   // eye space, just inside the plane and inside all others
    Vector outside;  // eye space, just outside the plane
};

// Probes 0.01 to either side of each plane at depth 10 of a 640 x 480 view.
std::vector<PlaneProbe> PerspectiveProbes(float fieldOfView) {
    // At 90 degrees t is 1, so at depth 10 the view reaches 10 up and down and 13.333 to either
    // side. The far plane's probes sit 0.1 away rather than 0.01, as float rounding is coarser
    // near 100.
    const float e = 0.01f, depth = 10.0f;
    // The field of view is the vertical angle: its half gives the half height per unit of depth,
    // and the aspect ratio widens that to the half width.
    const float t = std::tan(fieldOfView / 2.0f * kDegreesToRadians), a = 640.0f / 480.0f;
    const float x = t * a * depth, y = t * depth;
    return {{0, {0, 0, -0.1f - e}, {0, 0, -0.1f + e}},     {1, {0, 0, -100 + e * 10}, {0, 0, -100 - e * 10}},
            {2, {-x + e, 0, -depth}, {-x - e, 0, -depth}}, {3, {x - e, 0, -depth}, {x + e, 0, -depth}},
            {4, {0, y - e, -depth}, {0, y + e, -depth}},   {5, {0, -y + e, -depth}, {0, -y - e, -depth}}};
}

// The orthographic view spans x 0..6.4 and y 0..4.8 from the camera's corner.
std::vector<PlaneProbe> OrthographicProbes() {
    // Planes 4 and 5 trade places compared with the perspective view: here 4 bounds the lower edge
    // at y = 0 and 5 the upper edge at y = 4.8. Code that needs the top or the bottom by index
    // must know which kind of view it has.
    const float e = 0.01f, depth = 10.0f;
    return {{0, {3.2f, 2.4f, -0.1f - e}, {3.2f, 2.4f, -0.1f + e}},
            {1, {3.2f, 2.4f, -100 + e * 10}, {3.2f, 2.4f, -100 - e * 10}},
            {2, {e, 2.4f, -depth}, {-e, 2.4f, -depth}},
            {3, {6.4f - e, 2.4f, -depth}, {6.4f + e, 2.4f, -depth}},
            {4, {3.2f, e, -depth}, {3.2f, -e, -depth}},
            {5, {3.2f, 4.8f - e, -depth}, {3.2f, 4.8f + e, -depth}}};
}

// Each setting is rendered before anything is read, so the planes and the matrices belong to the
// same view. An off-origin eye makes the planes' offsets count as well as their normals.
TEST_F(CameraTest, FrustumPlanesBoundTheViewInWorldSpace) {
    Camera* camera = MakeCamera();
    camera->SetScene(scene);
    const Vector eye{12, -4, 3};
    camera->SetPosition(eye.x, eye.y, eye.z);
    // The last two values are both orthographic: zero and any negative field of view choose that
    // projection.
    for (const float fieldOfView : {45.0f, 90.0f, 0.0f, -5.0f}) {
        camera->SetFieldOfView(fieldOfView);
        const std::vector<PlaneProbe> probes =
            fieldOfView > 0 ? PerspectiveProbes(fieldOfView) : OrthographicProbes();
        for (const Orientation& orientation : Orientations()) {
            camera->SetOrientation(orientation.turn);
            camera->Render();
            // Takes world points straight to clip space. It is read after Render, which leaves the
            // view's matrices current on these two stacks.
            const Matrix4x4 toClip =
                MultiplyMatrix4x4(GLRender::GetState().stacks[0].current, GLRender::GetState().stacks[1].current);
            for (const PlaneProbe& probe : probes) {
                // Turns the eye-space probe first and then moves it by the eye. The other order
                // would swing the eye's position around the origin too.
                const Vector inside = eye + Quaternion::Rotate(orientation.turn, probe.inside);
                const Vector outside = eye + Quaternion::Rotate(orientation.turn, probe.outside);
                // An inside point must satisfy all six planes. The outside point is only required
                // to violate its own.
                for (int i = 0; i < 6; ++i)
                    EXPECT_LE(Distance(camera->GetFrustumPlane(i), inside), 0.0f)
                        << orientation.name << " fov " << fieldOfView << " probe " << probe.plane << " plane " << i;
                EXPECT_GT(Distance(camera->GetFrustumPlane(probe.plane), outside), 0.0f)
                    << orientation.name << " fov " << fieldOfView << " plane " << probe.plane;
                // The projection agrees: the inside point lands in the clip volume.
                const Vector4 clip = Matrix4x4TimesVector4(toClip, Vector4{inside.x, inside.y, inside.z, 1.0f});
                // A point is in the clip volume when x, y and z are each no larger than w in
                // magnitude. The 0.1 percent of slack absorbs rounding for probes that lie close
                // to a plane.
                const float w = std::fabs(clip.w) * 1.001f;
                EXPECT_TRUE(std::fabs(clip.x) <= w && std::fabs(clip.y) <= w && std::fabs(clip.z) <= w)
                    << orientation.name << " fov " << fieldOfView << " probe " << probe.plane;
            }
        }
    }
    // The loop ended on an orthographic view, whose height is the viewport height / 100: 480
    // pixels give 4.8. An index past the last plane yields a zero normal.
    EXPECT_FLOAT_EQ(camera->orthoScale, 4.8f);
    EXPECT_EQ(camera->GetFrustumPlane(6).normal, Vector{});
}

// The tangent of an infinite angle is NaN, so the corners give no usable normals. The four side
// planes then fall back to the x axis through the origin, which keeps NaN out of later plane
// tests.
TEST_F(CameraTest, SidePlanesOfADegenerateViewPointAlongX) {
    Camera* camera = MakeCamera();
    camera->SetScene(scene);
    camera->SetFieldOfView(std::numeric_limits<float>::infinity());  // corners without a number
    camera->Render();
    for (int i = 2; i < 6; ++i) {
        EXPECT_TRUE(NearVector(camera->GetFrustumPlane(i).normal, {1, 0, 0})) << i;
        EXPECT_FLOAT_EQ(camera->GetFrustumPlane(i).d, 0.0f) << i;
    }
}

TEST_F(CameraTest, RenderUsesTheCurrentViewportWhileNoneIsStored) {
    Camera* camera = Camera::Create("viewer");
    camera->SetScene(scene);
    // This camera has no viewport of its own, so its render takes these sizes. The height of 100
    // gives a scale of 1, and the aspect of 2 makes the view 2 wide; with the camera at the origin
    // the right plane therefore lies at x = 2.
    veyViewport(0, 0, 200, 100);
    camera->SetFieldOfView(0.0f);
    camera->Render();
    EXPECT_FLOAT_EQ(camera->orthoScale, 1.0f);
    EXPECT_FLOAT_EQ(camera->GetFrustumPlane(3).d, -2.0f);  // width 2 x scale 1
    // A zero-sized view is taken as one pixel, never a division by zero.
    veyViewport(0, 0, 0, 0);
    camera->SetFieldOfView(45.0f);
    camera->Render();
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(std::isfinite(camera->GetFrustumPlane(i).normal.x)) << i;
    // Screen conversion meets the same empty viewport on its own path, separate from the render,
    // and must guard its divisions too.
    EXPECT_TRUE(std::isfinite(camera->ScreenToDirection(0, 0).x));
}

// ---- Side-plane crossings ----

TEST_F(CameraTest, IntersectFrustumSidesFindsTheNearestSideCrossing) {
    Camera* camera = MakeCamera();
    camera->SetScene(scene);
    // At 90 degrees the half height equals the depth and the half width is 4 / 3 of it. With the
    // eye at z = 5 looking down -z, the depth of a point is 5 - z, so z = 1 lies at depth 4.
    camera->SetFieldOfView(90.0f);
    camera->SetPosition(0, 0, 5);
    camera->Render();
    const float a = 640.0f / 480.0f;
    struct Case {
        const char* name;
        Vector from, to;
        int found;
        // Measured along the view axis, not along the line. When no crossing is found it is the
        // far distance, here 100.
        float depth;
        Vector crossing;  // from the camera
    };
    // The two points define an endless line, not a segment. In the third case y = s and depth = 3
    // - 0.2s, which meet at s = 2.5, well past the second point at s = 1; x is then 0.25. In the
    // first case left and right are equally deep, and the left crossing is the one reported.
    const Case cases[] = {
        // A horizontal line at depth 4 crosses the left and right sides at x = -+4a.
        {"across at depth 4", {-50, 0, 1}, {50, 0, 1}, 1, 4.0f, {-4 * a, 0, -4}},
        // Along the view axis it meets no side inside the view.
        {"along the axis", {0, 0, 1}, {0, 0, -10}, 0, 100.0f, {}},
        // A rising line meets the top at depth 2.5, the bottom deeper, and the
        // other sides outside the view.
        {"through the top", {0, 0, 2}, {0.1f, 1, 2.2f}, 1, 2.5f, {0.25f, 2.5f, -2.5f}},
        // Beyond the far distance nothing counts.
        {"beyond far", {-500, 0, -195}, {500, 0, -195}, 0, 100.0f, {}},
    };
    for (const Case& c : cases) {
        // The method takes pointers to non-const points, so it gets copies of the table's entries.
        // The crossing starts at 9, 9, 9 to show that a miss leaves it untouched.
        Vector from = c.from, to = c.to, crossing{9, 9, 9};
        int found = -1;
        const float depth = camera->IntersectFrustumSides(&from, &to, &crossing, &found);
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_NEAR(depth, c.depth, 1e-3f) << c.name;
        if (c.found == 1) EXPECT_TRUE(NearVector(crossing, c.crossing, 1e-3f)) << c.name;
        else EXPECT_TRUE(NearVector(crossing, {9, 9, 9})) << c.name;
    }
    Vector from{-50, 0, 1}, to{50, 0, 1};
    // Both outputs are optional; the depth is returned either way.
    EXPECT_NEAR(camera->IntersectFrustumSides(&from, &to, nullptr, nullptr), 4.0f, 1e-3f);
}

// ---- Screen and world ----

TEST_F(CameraTest, ScreenDirectionsRoundTripThroughWorldToScreen) {
    // No scene is set and nothing is rendered: these conversions need only the camera's position,
    // orientation, field of view and viewport.
    Camera* camera = MakeCamera();
    camera->SetViewport(10, 20, 640, 480);
    camera->SetPosition(5, -3, 2);
    // Window coordinates in a view whose corner is (10, 20). The first point is its centre, 10 +
    // 320 and 20 + 240; the next two are the first and last pixels inside it.
    const int points[][2] = {{330, 260}, {10, 20}, {649, 499}, {100, 400}, {600, 30}};
    for (const Orientation& orientation : Orientations()) {
        camera->SetOrientation(orientation.turn);
        for (const auto& point : points) {
            const Vector direction = camera->ScreenToDirection(point[0], point[1]);
            EXPECT_NEAR(direction.Magnitude(), 1.0f, 1e-5f) << orientation.name;
            // Any positive distance along the direction projects back to the same screen point, so
            // 7.5 has no special meaning.
            const Vector world = camera->GetPosition() + direction * 7.5f;
            const Vector screen = camera->WorldToScreen(world, false);
            EXPECT_NEAR(screen.x, static_cast<float>(point[0]), 2e-3f) << orientation.name;
            EXPECT_NEAR(screen.y, static_cast<float>(point[1]), 2e-3f) << orientation.name;
            // The normalised form divides by the viewport's size without taking off its corner,
            // and flips y. The centre (330, 260) therefore gives about (0.5156, 0.4583), not (0.5,
            // 0.5).
            const Vector normalised = camera->WorldToScreen(world, true);
            EXPECT_NEAR(normalised.x, screen.x / 640.0f, 1e-5f) << orientation.name;
            EXPECT_NEAR(normalised.y, 1.0f - screen.y / 480.0f, 1e-5f) << orientation.name;
        }
    }
}

TEST_F(CameraTest, ScreenDirectionsFollowTheFieldOfViewAndTheTurn) {
    Camera* camera = MakeCamera();
    // At this angle the top edge is one unit up per unit of depth. Coordinates are taken as exact
    // positions, not pixel centres: 320, 240 gives the view axis itself, and 480 and 640 are the
    // outer edges, one past the last pixel.
    camera->SetFieldOfView(90.0f);
    // Centre, the top edge's middle (y up) and the right edge's middle at 90 degrees.
    EXPECT_TRUE(NearVector(camera->ScreenToDirection(320, 240), {0, 0, -1}));
    EXPECT_TRUE(NearVector(camera->ScreenToDirection(320, 480), Vector{0, 1, -1}.Normalized()));
    EXPECT_TRUE(NearVector(camera->ScreenToDirection(640, 240), Vector{640.0f / 480.0f, 0, -1}.Normalized()));
    // A quarter turn about z carries the camera's right side from +x to +y, so the direction
    // (1.3333, 0, -1) becomes (0, 1.3333, -1) before normalising.
    camera->SetOrientation(AxisAngle({0, 0, 1}, 90));
    EXPECT_TRUE(NearVector(camera->ScreenToDirection(640, 240), Vector{0, 640.0f / 480.0f, -1}.Normalized()));
}

TEST_F(CameraTest, WorldToScreenOfAnOrthographicCameraIsZero) {
    Camera* camera = MakeCamera();
    // A field of view of 0 makes the camera orthographic. WorldToScreen then returns zeros for any
    // point, so its result can't be used as a position in such a view.
    camera->SetFieldOfView(0.0f);
    EXPECT_TRUE(NearVector(camera->WorldToScreen(Vector{1, 2, -5}, false), {0, 0, 0}));
    // A point level with the eye has no crossing: it lands on the centre.
    camera->SetFieldOfView(45.0f);
    EXPECT_TRUE(NearVector(camera->WorldToScreen(Vector{3, 0, 0}, false), {320, 240, 0}));
}

// ---- Picks ----

TEST_F(CameraTest, PerspectivePickCastsFromNearToFar) {
    Camera* camera = MakeCamera();
    camera->SetScene(scene);
    camera->SetPosition(1, 2, 3);
    Vector hit;
    // The first argument is the test mode. Mode 0 lets objects be hit as well as the static
    // geometry, while mode 1, used further below, leaves the objects out.
    CHitInfo info(0, kAllWalkSurfaces, 0);
    EXPECT_EQ(camera->Pick(320, 240, &hit, &info), 2);
    // The segment starts at the near distance rather than at the eye, and it ends at the far
    // distance measured from the eye. Objects closer than the near plane are thus never picked.
    EXPECT_TRUE(NearVector(scene->segmentStart, {1, 2, 3 - 0.1f}));
    EXPECT_TRUE(NearVector(scene->segmentEnd, {1, 2, 3 - 100.0f}, 1e-3f));
    EXPECT_TRUE(NearVector(hit, scene->segmentEnd));

    // Turned, the segment runs along the direction through the point.
    camera->SetOrientation(AxisAngle({1, 0, 0}, 90));
    scene->answer = 0;
    // Null outputs are accepted, and whatever the scene answers is returned as it is.
    EXPECT_EQ(camera->Pick(100, 50, nullptr, nullptr), 0);
    const Vector direction = camera->ScreenToDirection(100, 50);
    EXPECT_TRUE(NearVector(scene->segmentStart, Vector{1, 2, 3} + direction * 0.1f));
    EXPECT_TRUE(NearVector(scene->segmentEnd, Vector{1, 2, 3} + direction * 100.0f, 1e-3f));
    // A point outside the viewport is cast all the same.
    EXPECT_EQ(camera->Pick(-50, 900, nullptr, nullptr), 0);
    EXPECT_EQ(scene->hitTests, 3);
}

TEST_F(CameraTest, OrthographicPickCastsStraightAndRejectsPointsOutside) {
    Camera* camera = MakeCamera();
    camera->SetViewport(10, 20, 640, 480);
    camera->SetFieldOfView(0.0f);
    camera->SetScene(scene);
    camera->SetPosition(1, 2, 3);
    // Rendering would set this scale from the viewport. No render happens here, so it is set by
    // hand; the pick needs it to turn pixels into world units.
    camera->orthoScale = 4.8f;
    struct Outside {
        int x, y;
    };
    // The view covers x from 10 to 649 and y from 20 to 499, and each point lies one pixel beyond
    // a different side. The hit test count stays at zero because such points are turned away
    // before the scene is asked.
    for (const Outside point : {Outside{9, 100}, Outside{100, 19}, Outside{650, 100}, Outside{100, 500}})
        EXPECT_EQ(camera->Pick(point.x, point.y, nullptr, nullptr), 0) << point.x << "," << point.y;
    EXPECT_EQ(scene->hitTests, 0);

    // Pixel (0, 0) of the view: its centre is 0.5 / 480 of the height 4.8 in.
    EXPECT_EQ(camera->Pick(10, 20, nullptr, nullptr), 2);
    EXPECT_TRUE(NearVector(scene->segmentStart, {1.005f, 2.005f, 2.9f}));
    // The end lies 100 beyond the segment's start: 2.9 - 100 = -97.1. A perspective pick measures
    // the far distance from the eye and would end at -97.
    EXPECT_TRUE(NearVector(scene->segmentEnd, {1.005f, 2.005f, -97.1f}, 1e-3f));

    // A turned camera casts along its own view axis from its own corner.
    const Quaternion turn = AxisAngle({1, 0, 0}, 90);
    camera->SetOrientation(turn);
    EXPECT_EQ(camera->Pick(10 + 319, 20 + 239, nullptr, nullptr), 2);
    // The pixel's centre is half a pixel in, so 319 becomes 319.5 and gives x = 3.195. Both axes
    // are scaled by the height, since pixels are square. The whole offset, near distance included,
    // turns with the camera.
    const Vector offset{319.5f / 480.0f * 4.8f, 239.5f / 480.0f * 4.8f, -0.1f};
    const Vector start = Vector{1, 2, 3} + Quaternion::Rotate(turn, offset);
    EXPECT_TRUE(NearVector(scene->segmentStart, start));
    EXPECT_TRUE(NearVector(scene->segmentEnd, start + Quaternion::Rotate(turn, {0, 0, -100}), 1e-3f));
}

TEST_F(CameraTest, CameraWithoutSceneRendersAndPicksNothing) {
    Camera* camera = MakeCamera();
    // Without a scene the render stops before it counts as one, and the pick returns the value of
    // a miss.
    camera->Render();
    EXPECT_EQ(camera->WasRendered(), 0);
    EXPECT_EQ(camera->Pick(320, 240, nullptr, nullptr), 0);
}

// ---- Follow ----

TEST_F(CameraTest, FollowGettersReadOnlyACameraFollow) {
    Camera* camera = MakeCamera();
    Gob* target = new Gob("target");
    EXPECT_FLOAT_EQ(camera->GetFollowYaw(), 0.0f);
    EXPECT_FLOAT_EQ(camera->GetFollowPitch(), 0.0f);
    EXPECT_FLOAT_EQ(camera->GetFollowDistance(), 0.0f);
    // With no behaviour attached there is nothing to take the parameter, which is reported as 0.
    // The getters likewise answer 0 instead of failing.
    EXPECT_EQ(camera->SetBehaviourParameter("yaw 30"), 0);

    camera->Follow(target);
    // Follow installs the behaviour at once, starting with a pitch of 45 and a distance of 8.
    // Later commands change single values and leave the rest alone.
    ASSERT_NE(camera->GetBehaviour(kBehaviourCameraFollow), nullptr);
    EXPECT_FLOAT_EQ(camera->GetFollowPitch(), 45.0f);
    EXPECT_FLOAT_EQ(camera->GetFollowDistance(), 8.0f);
    EXPECT_EQ(camera->SetBehaviourParameter("yaw 30"), 1);
    Gob* object = camera;
    EXPECT_EQ(object->SendBehaviourCommand("dist 12.5"), 1);
    EXPECT_FLOAT_EQ(camera->GetFollowYaw(), 30.0f);
    EXPECT_FLOAT_EQ(camera->GetFollowDistance(), 12.5f);

    // The camera's update runs the follow: with spring 1 and one second it
    // turns half way from its own orientation toward yaw 30, pitch 45.
    const Quaternion goal = EulerDegreesToQuaternion(30.0f, 45.0f, 0.0f);
    // Slerp starts from the identity because the camera has not been turned yet, so this must
    // match its orientation before the update.
    const Quaternion halfWay = Quaternion::Normalized(QuaternionSlerp(Quaternion{}, goal, 0.5f));
    object->Update(1.0f);
    const Quaternion turned = camera->GetOrientation();
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped. A value of 1 means equal orientations.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(turned, halfWay)), 1.0f, 1e-5f);

    // Another kind of behaviour is no follow; null removes the behaviour.
    camera->SetBehaviour(new CVeyBehavior);
    EXPECT_FLOAT_EQ(camera->GetFollowYaw(), 0.0f);
    // An index of -1 asks for the behaviour whatever its kind. The plain one is found this way,
    // although the follow getters ignore it.
    EXPECT_NE(camera->GetBehaviour(-1), nullptr);
    camera->Follow(target);
    camera->Follow(nullptr);
    EXPECT_EQ(camera->GetBehaviour(-1), nullptr);
}

// ---- Post effects ----

TEST_F(CameraTest, DepthOfFieldFollowsTheDistanceBetweenItsLimits) {
    Camera* camera = MakeCamera();
    Gob* target = new Gob("target");
    struct Case {
        float dist, mindist, maxdist, amount, expected;
    };
    // The effect is strongest at the near limit and fades to zero half way to the far one. With
    // limits 2 and 10 that point is 6, so a distance of 4 gives 1 - 2 / 4 = 0.5, and an amount of
    // 0.5 halves it to 0.25. Closer than the near limit stays at full strength, and equal limits
    // give 0 instead of dividing by zero.
    const Case cases[] = {
        {2.0f, 2.0f, 10.0f, 1.0f, 1.0f},  {4.0f, 2.0f, 10.0f, 1.0f, 0.5f},  {4.0f, 2.0f, 10.0f, 0.5f, 0.25f},
        {6.0f, 2.0f, 10.0f, 1.0f, 0.0f},  {9.0f, 2.0f, 10.0f, 1.0f, 0.0f},  {0.0f, 2.0f, 10.0f, 1.0f, 1.0f},
        {5.0f, 5.0f, 5.0f, 1.0f, 0.0f},   {7.0f, 5.0f, 5.0f, 1.0f, 0.0f},
    };
    camera->Follow(target);
    // The pointer is kept across the loop, which works because the behaviour isn't replaced there.
    // It must not be used after the null Follow below, which removes the behaviour.
    CVeyBehaviorCameraFollow* follow = camera->GetBehaviour(-1)->AsCameraFollow();
    // The settings are shared by the whole program, so the changed amount has to be put back for
    // later tests.
    const float savedAmount = CameraSettings().dofAmount;
    for (const Case& c : cases) {
        follow->dist = c.dist;
        follow->mindist = c.mindist;
        follow->maxdist = c.maxdist;
        CameraSettings().dofAmount = c.amount;
        // A value the effect can't produce, so that a skipped write shows up instead of passing on
        // the previous case's result.
        EffectParameters()[7] = -1.0f;
        camera->SetPostEffectParameters();
        EXPECT_FLOAT_EQ(EffectParameters()[7], c.expected) << c.dist << " in " << c.mindist << ".." << c.maxdist;
    }
    CameraSettings().dofAmount = savedAmount;
    camera->Follow(nullptr);
    camera->SetPostEffectParameters();
    EXPECT_FLOAT_EQ(EffectParameters()[7], 0.0f);
}

TEST_F(CameraTest, PostEffectParametersComeFromTheConsole) {
    Camera* camera = MakeCamera();
    // A full copy, because the console commands write into the shared settings. The defaults
    // checked at the end are right only if earlier tests have restored theirs as well.
    const CameraPostEffectSettings saved = CameraSettings();
    struct Case {
        const char* line;
        int parameter;
        float value;
    };
    const Case cases[] = {
        {"ssao_radius 0.25", 1, 0.25f},       {"ssao_intensity 0.75", 2, 0.75f},
        {"ssao_color 0.5", 3, 0.5f},          {"levels_blackpoint 20", 4, 20.0f},
        {"levels_whitepoint 200", 5, 200.0f}, {"vibrance_vibrance 0.125", 6, 0.125f},
    };
    // All the commands run before the parameters are set once, so a command that overwrote
    // another's setting would be caught.
    for (const Case& c : cases) VeyConsoleExecute(c.line);
    // One command carries three numbers, which end up together in the effect vector instead of in
    // the numbered parameters.
    VeyConsoleExecute("vibrance_rgbbalance 0.5 0.25 2");
    camera->SetPostEffectParameters();
    for (const Case& c : cases) EXPECT_FLOAT_EQ(EffectParameters()[c.parameter], c.value) << c.line;
    EXPECT_TRUE(NearVector(GLRender::GetState().effectVector, {0.5f, 0.25f, 2.0f}));
    CameraSettings() = saved;

    // The defaults.
    camera->SetPostEffectParameters();
    const float defaults[] = {0.03f, 0.5f, 1.0f, 16.0f, 235.0f, 0.7f};
    // Entry i of the list belongs to parameter i + 1; parameter 0 is not covered here.
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(EffectParameters()[i + 1], defaults[i]);
    EXPECT_TRUE(NearVector(GLRender::GetState().effectVector, {1, 1, 1}));
    EXPECT_EQ(CameraSettings().enableFBeffects, 1);
    EXPECT_EQ(CameraSettings().glFinishBeforeFBO, 0);
}

TEST_F(CameraTest, SwitchedOffPostEffectsChangeNothing) {
    Camera* camera = MakeCamera();
    camera->SetScene(scene);
    const CameraPostEffectSettings saved = CameraSettings();
    VeyConsoleExecute("enableFBeffects 0");
    EXPECT_EQ(CameraSettings().enableFBeffects, 0);
    for (int i = 0; i < 9; ++i) EffectParameters()[i] = -2.0f;
    // A copy is needed here, because the reference taken after the call sees the live state. Equal
    // stack depths then show that nothing was pushed and left behind.
    const GLRender::State before = GLRender::GetState();
    camera->ApplyPostEffects();
    const GLRender::State& after = GLRender::GetState();
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(after.effectParameters[i], -2.0f);
    EXPECT_EQ(after.currentStack, before.currentStack);
    for (int stack = 0; stack < 4; ++stack) EXPECT_EQ(after.stacks[stack].saved.size(), before.stacks[stack].saved.size());
    EXPECT_EQ(after.fogEnabled, before.fogEnabled);
    CameraSettings() = saved;
}

// ---- Rendering as an object ----

TEST_F(CameraTest, CurrentCameraIsSetOnlyAroundTheSceneRender) {
    Camera* camera = MakeCamera();
    camera->SetScene(scene);
    // Cleared first, so that finding it null afterwards says something about the render and not
    // about an earlier test.
    CurrentCamera = nullptr;
    camera->Render();
    EXPECT_EQ(scene->renders, 1);
    EXPECT_EQ(scene->cameraDuringRender, static_cast<Gob*>(camera));
    EXPECT_EQ(CurrentCamera, nullptr);
    EXPECT_EQ(camera->WasRendered(), 1);
}

// Whether a camera draws depends on CurrentCamera: it draws when another camera is current, and
// skips the draw when it is current itself or when there is none.
TEST_F(CameraTest, ACameraDrawsOtherCamerasButNeverItself) {
    // A bare part each, so that an object's draw runs and announces itself.
    MdlNode node("probe");
    Camera* a = MakeCamera("a");
    Camera* b = MakeCamera("b");
    a->rootPart = new Part(&node, a);
    b->rootPart = new Part(&node, b);
    a->SetScene(scene);
    b->SetScene(scene);
    int drawnA = 0, drawnB = 0;
    // Captures nothing, so it can be passed as a plain function pointer; the counter arrives
    // through the data argument. One function thus serves both cameras with separate counters.
    auto count = [](CVeyObject*, const char*, void* data) { ++*static_cast<int*>(data); };
    static_cast<Gob*>(a)->RegisterCallback(count, "propagaterender", &drawnA);
    static_cast<Gob*>(b)->RegisterCallback(count, "propagaterender", &drawnB);
    // The scene asks both objects to draw during this render, so the count of zero for the first
    // camera comes from its own refusal.
    a->Render();
    EXPECT_EQ(drawnA, 0);
    EXPECT_EQ(drawnB, 1);
    b->Render();
    EXPECT_EQ(drawnA, 1);
    EXPECT_EQ(drawnB, 1);
    // Outside any camera's render no camera draws.
    static_cast<Gob*>(a)->Render(true);
    EXPECT_EQ(drawnA, 1);
    // The cameras' parts were given the address of a node local to this function. The cameras are
    // therefore deleted here, while the node still exists, and not left to TearDown.
    delete a;
    delete b;
}

TEST_F(CameraTest, FrameViewsCarryTheCameraAndItsFadePlanes) {
    Camera* camera = MakeCamera();
    camera->SetScene(scene);
    camera->SetPosition(1, 2, 3);
    camera->SetNearFar(0.5f, 80.0f);
    // Rendered after the position and the distances are set, so that the planes compared below
    // belong to these values.
    camera->Render();
    FrameView view;
    Gob plain("plain");
    // An object that is no camera, or a null one, yields false. Callers must check the result
    // before they read the view.
    EXPECT_FALSE(DescribeCameraView(&plain, &view));
    EXPECT_FALSE(DescribeCameraView(nullptr, &view));

    Plane fade, left, right;
    fade.normal = {0, 1, 0};
    fade.d = -4;
    left.normal = {1, 0, 0};
    left.d = 2;
    right.normal = {-1, 0, 0};
    right.d = 3;
    // The order of arguments is the fade plane, then left, then right; the two side planes come
    // back as entries 0 and 1 of the view. The distinct normals and offsets would expose a mix-up.
    StoreCameraFadePlanes(camera, fade, left, right);
    StoreCameraFadePlanes(&plain, left, left, left);  // no camera: ignored
    ASSERT_TRUE(DescribeCameraView(camera, &view));
    EXPECT_TRUE(NearVector(view.position, {1, 2, 3}));
    EXPECT_FLOAT_EQ(view.nearPlane, 0.5f);
    EXPECT_FLOAT_EQ(view.farPlane, 80.0f);
    EXPECT_FLOAT_EQ(view.fieldOfView, 45.0f);
    // Stops the test on a wrong count, because the loop indexes six entries.
    ASSERT_EQ(view.frustum.count, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(view.frustum[i].normal, camera->GetFrustumPlane(i).normal) << i;
        EXPECT_EQ(view.frustum[i].d, camera->GetFrustumPlane(i).d) << i;
    }
    EXPECT_EQ(view.fadePlane.normal, fade.normal);
    EXPECT_FLOAT_EQ(view.fadePlane.d, -4);
    EXPECT_EQ(view.fadeSidePlanes[0].normal, left.normal);
    EXPECT_FLOAT_EQ(view.fadeSidePlanes[1].d, 3);
}

// ---- Picks through a tile scene ----

class CameraPickTest : public scenetest::SceneTest {
protected:
    // The base fixture is set up first, and the tile size is fixed before the grid is made. The
    // tile sits at (5, 5), the centre of the first 10-unit cell, which is the point the picks aim
    // at.
    void SetUp() override {
        SceneTest::SetUp();
        TileSize = 10.0f;
        PutModel("cp_floor", krtest::TileModelText("cp_floor"));
        scene_->CreateTileGrid(2, 2, 0, 0, 10.0f);
        const Vector at(5, 5, 0);
        scene_->AddTile("cp_floor", &at, 0, 0, nullptr);
        camera_ = Camera::Create("picker");
        camera_->SetViewport(0, 0, 640, 480);
        camera_->SetScene(scene_);  // the camera itself is an object of the scene
    }
    // Takes things down in the reverse order of setup: the camera leaves the scene before the
    // scene goes, and the base fixture comes last.
    void TearDown() override {
        delete camera_;
        delete scene_;
        SceneTest::TearDown();
    }
    // A two-unit square facing +z at (5, 5, height).
    Gob* AddBlock(const char* name, float height) {
        // The model is stored under the same name the object is then created by, so the store has
        // to come first. Callers give different blocks of one test different names.
        PutModel(name, scenetest::ModelText(name, krtest::TileSquareNode("trimesh", std::string(name) + "top", name,
                                                                          -1, -1, 1, 1, 0)));
        Gob* block = VeyObjectCreate(name, nullptr, nullptr);
        // Creation can fail, and the null is passed on so that the calling test can stop with its
        // own message.
        if (block == nullptr) return nullptr;
        block->SetPosition({5, 5, height});
        block->AddToScene(scene_);
        return block;
    }

    // Created together with the fixture object, before SetUp runs, so SetUp can use it straight
    // away.
    Scene* scene_ = Scene::Create("pickscene");
    Camera* camera_ = nullptr;
};

TEST_F(CameraPickTest, PicksFindTheWalkMeshAndTheNearestObject) {
    struct Case {
        const char* name;
        Vector eye;
        float blockHeight;  // 0: no block
        int kind;
        float hitZ;
    };
    // The nearer surface wins. From z = 20 a block at 4 is 16 away and the floor 20, so the block
    // is hit; a block at -3 is 23 away and stays hidden. The oblique eye looks along (0, 20, -15)
    // to reach the floor at (5, 5, 0).
    const Case cases[] = {
        {"floor", {5, 5, 20}, 0.0f, 1, 0.0f},
        {"object in front", {5, 5, 20}, 4.0f, 2, 4.0f},
        {"object behind the floor", {5, 5, 20}, -3.0f, 1, 0.0f},
        {"oblique view", {5, -15, 15}, 0.0f, 1, 0.0f},
        {"oblique over an object", {5, -15, 15}, 3.0f, 2, 3.0f},
    };
    int blocks = 0;
    for (const Case& c : cases) {
        Gob* block = nullptr;
        if (c.blockHeight != 0.0f) {
            const std::string name = "cp_block" + std::to_string(++blocks);
            block = AddBlock(name.c_str(), c.blockHeight);
            ASSERT_NE(block, nullptr) << c.name;
        }
        // Aim the view axis at the point above the cell's centre at the expected height.
        camera_->SetPosition(c.eye.x, c.eye.y, c.eye.z);
        // Any rotation that brings -z onto the aim will do: the pick uses the centre of the view,
        // where roll about the axis makes no difference.
        camera_->SetOrientation(RotationBetweenVectors({0, 0, -1}, Vector{5, 5, c.hitZ} - c.eye));
        CHitInfo info(0, kAllWalkSurfaces, 0);
        Vector hit{99, 99, 99};
        EXPECT_EQ(camera_->Pick(320, 240, &hit, &info), c.kind) << c.name;
        EXPECT_TRUE(NearVector(hit, {5, 5, c.hitZ}, 1e-3f)) << c.name << " " << hit.x << " " << hit.y << " " << hit.z;
        // The record names the object only for kind 2. A hit on the walk mesh leaves it null, even
        // when a block lies below.
        EXPECT_EQ(info.hitObject.Get(), c.kind == 2 ? static_cast<CVeyObject*>(block) : nullptr) << c.name;
        // Removes the block so that the next case starts with the floor alone. Deleting null, in
        // the cases without a block, does nothing.
        delete block;
    }
}

TEST_F(CameraPickTest, PicksBesideTheTilesOrOfStaticGeometryOnlyMissTheObjects) {
    Gob* block = AddBlock("cp_block", 4.0f);
    ASSERT_NE(block, nullptr);
    camera_->SetPosition(5, 5, 20);
    // Mode 1 tests the static geometry only: the floor under the block.
    CHitInfo staticOnly(1, kAllWalkSurfaces, 0);
    Vector hit;
    EXPECT_EQ(camera_->Pick(320, 240, &hit, &staticOnly), 1);
    EXPECT_NEAR(hit.z, 0.0f, 1e-3f);
    // Looking up, away from every tile, nothing is hit and the record says so.
    camera_->SetOrientation(AxisAngle({1, 0, 0}, 180));
    CHitInfo info(0, kAllWalkSurfaces, 0);
    EXPECT_EQ(camera_->Pick(320, 240, &hit, &info), 0);
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.hitObject.Get(), nullptr);
}

// ---- Post effects on a GL view ----

class CameraGlTest : public scenetest::GlSceneTest {};

// The step has to leave every matrix stack as it found it, in depth and in content. Fog is
// different: it is expected to be off afterwards, even though the scene asks for it.
TEST_F(CameraGlTest, PostEffectStepSetsParametersAndRestoresTheState) {
    Scene* scene = Scene::Create("mainscene");
    Camera* camera = Camera::Create("viewer");
    camera->SetScene(scene);
    scene->fogOn = 1;
    veyMatrixMode(2);
    // Moves the current matrix away from the identity, so that a step which reset it instead of
    // restoring it would be noticed.
    veyTranslatef(1, 2, 3);
    const GLRender::State before = GLRender::GetState();
    camera->ApplyPostEffects();
    const GLRender::State& after = GLRender::GetState();
    EXPECT_FLOAT_EQ(after.effectParameters[1], CameraSettings().ssaoRadius);
    EXPECT_FLOAT_EQ(after.effectParameters[6], CameraSettings().vibranceVibrance);
    EXPECT_FALSE(after.fogEnabled);
    EXPECT_EQ(after.activeUnit, 0);
    for (int stack = 0; stack < 3; ++stack) {
        EXPECT_EQ(after.stacks[stack].saved.size(), before.stacks[stack].saved.size()) << stack;
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(after.stacks[stack].current.m[i], before.stacks[stack].current.m[i]) << stack;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    delete camera;
    delete scene;
}

// What a camera shows is what it picks: a walk-mesh square drawn in its
// surface colour covers the pixels where picks hit it, perspective or
// orthographic, turned or not.
TEST_F(CameraGlTest, PixelsDrawnAndPicksAgree) {
    Scene* scene = Scene::Create("pixelscene");
    // Makes the square's walk mesh visible. Otherwise the pixels would have nothing to show for
    // the surface the picks hit.
    scene->showWalkmesh = 1;
    Gob* square = Make("cg_square", krtest::TileSquareNode("aabb", "cg_squarewalk", "cg_square", -0.5f, -0.5f, 0.5f,
                                                          0.5f, 0.0f, 7));
    ASSERT_NE(square, nullptr);
    square->AddToScene(scene);
    Camera* camera = Camera::Create("viewer");
    camera->SetScene(scene);
    struct Pixel {
        int x, y;
        bool covered;
    };
    struct Case {
        const char* name;
        float fieldOfView;
        Vector eye;
        Quaternion turn;
        std::vector<Pixel> pixels;  // empty: the screen points of the world probes below
    };
    // From the eye at (0, -2, 2) this direction leads through the origin, the centre of the
    // square.
    const Vector lookDown = Vector{0, 2, -2}.Normalized();
    // The square reaches 0.5 from the origin. In the straight orthographic view pixel 32 lies at
    // -0.1 + 0.32 = 0.22, inside, and pixel 62 at 0.52, just outside. In the turned view pixel
    // (32, 62) lies at (-0.52, 0.22) and misses through x.
    const Case cases[] = {
        {"perspective", 45.0f, {0.3f, 0.2f, 3}, Quaternion{}, {}},
        {"perspective oblique", 60.0f, {0, -2, 2}, RotationBetweenVectors({0, 0, -1}, lookDown), {}},
        // The view spans 0.64 from its corner: x and y from -0.1 to 0.54.
        {"orthographic", 0.0f, {-0.1f, -0.1f, 5}, Quaternion{}, {{32, 32, true}, {62, 32, false}, {32, 62, false}}},
        // Turned a quarter about z, pixel (x, y) lies at (0.1 - y / 100, -0.1 + x / 100).
        {"orthographic turned", 0.0f, {0.1f, -0.1f, 5}, AxisAngle({0, 0, 1}, 90),
         {{32, 32, true}, {32, 62, false}, {62, 32, false}, {5, 5, true}, {55, 5, true}}},
    };
    for (const Case& c : cases) {
        camera->SetFieldOfView(c.fieldOfView);
        camera->SetPosition(c.eye.x, c.eye.y, c.eye.z);
        camera->SetOrientation(c.turn);
        std::vector<Pixel> pixels = c.pixels;
        if (pixels.empty()) {
            // Two points on the square and one beside it. They are projected only after the camera
            // has been placed, and the cast drops the fraction to get the pixel that contains the
            // point.
            for (const Vector probe : {Vector{0.2f, 0.1f, 0}, Vector{-0.3f, -0.35f, 0}, Vector{0.9f, 0.1f, 0}}) {
                const Vector screen = camera->WorldToScreen(probe, false);
                pixels.push_back({static_cast<int>(screen.x), static_cast<int>(screen.y), probe.x < 0.5f});
            }
        }
        // Without this, pixels drawn in the previous case would still count as covered.
        veyClear(1 | 2);
        camera->Render();
        // Waits for the drawing to complete before the pixels are read back.
        veyFinish();
        for (const Pixel& pixel : pixels) {
            // Keeps the read inside the image; a probe that projects outside the view ends the
            // test with the case's name.
            ASSERT_TRUE(pixel.x >= 0 && pixel.x < kSize && pixel.y >= 0 && pixel.y < kSize) << c.name;
            // The mask ignores the top byte, so a pixel counts as drawn when any of the other
            // three is non-zero. This relies on the clear leaving those three at zero.
            const bool drawn = (PixelAt(pixel.x, pixel.y) & 0x00FFFFFFu) != 0;
            EXPECT_EQ(drawn, pixel.covered) << c.name << " pixel " << pixel.x << "," << pixel.y;
            CHitInfo info(0, kAllWalkSurfaces, 0);
            // The kind is 2 although a walk mesh is hit, because the mesh belongs to an object
            // placed in the scene and not to a tile.
            EXPECT_EQ(camera->Pick(pixel.x, pixel.y, nullptr, &info), pixel.covered ? 2 : 0)
                << c.name << " pick " << pixel.x << "," << pixel.y;
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    delete camera;
    delete scene;
}

TEST_F(CameraGlTest, RenderRunsTheSceneFrameThroughTheCamera) {
    Scene* scene = Scene::Create("cameraview");
    Camera* camera = Camera::Create("viewer");
    camera->SetScene(scene);
    camera->SetPosition(0, -10, 5);
    EXPECT_EQ(camera->WasRendered(), 0);
    camera->Render();
    EXPECT_EQ(camera->WasRendered(), 1);
    EXPECT_EQ(CurrentCamera, nullptr);
    // The fixture's 64 x 64 view stands in for the unset viewport.
    EXPECT_FLOAT_EQ(camera->orthoScale, 0.64f);
    // The scene keeps the frame's view after the render, with the camera recorded as an object.
    // The plane compared below is the far one.
    EXPECT_EQ(scene->frameView.camera, static_cast<Gob*>(camera));
    EXPECT_TRUE(NearVector(scene->frameView.position, {0, -10, 5}));
    ASSERT_EQ(scene->frameView.frustum.count, 6);
    EXPECT_FLOAT_EQ(scene->frameView.frustum[1].d, camera->GetFrustumPlane(1).d);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The camera goes first while the scene is still alive, so the scene can be seen to drop its
    // pointer to it instead of keeping one that dangles.
    delete camera;
    EXPECT_EQ(scene->frameView.camera, nullptr);
    delete scene;
}

}  // namespace
