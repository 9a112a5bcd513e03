// The turntable: its starting view, the spin axis of each rotation mode, tilt
// against spin, moving the object, the camera's height floor, the wheel switch,
// a null object, the button flags, FitCamera framing, the handler chain with an
// area controller on the same panel, and a screenshot of a drag under Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "camerafixture.h"
#include "cameras_internal.h"
#include "plat/testkit/displaygrab.h"
#include "veymath/angles.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyrapaneleventhandlerforarea.h"
#include "veyrapaneleventhandlerforobject.h"

namespace {

using namespace cameratest;
using namespace plat::ui;
using cameras_internal::AxisRotation;

constexpr float kPi = 3.14159265f;

// An object whose bounding sphere is whatever the test says.
struct SphereGob : Gob {
    SphereGob(Vector sphereCentre, float sphereRadius) : Gob("sphere"), centre(sphereCentre), radius(sphereRadius) {}
    void GetBoundingSphere(Vector* centreOut, float* radiusOut) override {
        *centreOut = centre;
        *radiusOut = radius;
    }
    Vector centre;
    float radius;
};

class ObjectControllerTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        controller = std::make_unique<TVeyraPanelEventHandlerForObject>(panel, form, nullptr);
        controller->Render();  // the camera takes the panel's viewport
        box = VeyObjectCreate("kr_box", nullptr, nullptr);
        ASSERT_NE(box, nullptr);
    }
    void TearDown() override {
        controller.reset();
        CameraTest::TearDown();
    }

    // The travel on the picking plane between two client points, as the camera is now.
    Vector Travel(TPoint from, TPoint to) { return PlaneUnder(panel, to.X, to.Y) - PlaneUnder(panel, from.X, from.Y); }

    std::unique_ptr<TVeyraPanelEventHandlerForObject> controller;
    Gob* box = nullptr;
};

TEST_F(ObjectControllerTest, StartsLookingDownAtTheTurntableFromTheFront) {
    Camera* camera = panel->GetCamera();
    EXPECT_EQ(camera->GetPosition(), (Vector{0, 8, 4}));
    EXPECT_TRUE(VectorsNear(ViewDirection(camera->GetOrientation()), Vector{0, -8, -2.5f}.Normalized(), 1e-5f));
    EXPECT_GT(Quaternion::Rotate(camera->GetOrientation(), kUnitY).z, 0.9f);  // +Z is up on the screen
    EXPECT_FALSE(panel->AutoSwap);
    EXPECT_TRUE(controller->WheelZoom);
    EXPECT_EQ(controller->Object(), nullptr);
    EXPECT_EQ(controller->SpinAxis(), (Vector{0, 0, 0}));
}

TEST_F(ObjectControllerTest, EachRotationModeSpinsAboutItsAxisOfTheObject) {
    const Quaternion turned = EulerDegreesToQuaternion(30, 20, 10);
    const Vector up = Quaternion::Rotate(turned, kUnitZ);
    const Vector ahead = Quaternion::Rotate(turned, kUnitY);
    struct Case {
        int mode;
        Vector axis;
    };
    const Case cases[] = {{0, up}, {1, -up}, {2, ahead}, {3, -ahead}, {4, up}, {-1, up}};
    for (const Case& c : cases) {
        box->SetOrientation(turned);
        controller->SetObject(box, c.mode);
        EXPECT_EQ(box->GetScene(), panel->GetScene());
        EXPECT_EQ(controller->RotationMode(), c.mode);
        EXPECT_TRUE(VectorsNear(controller->SpinAxis(), c.axis, 1e-6f)) << c.mode;
        // A level drag spins by -pi radians per unit of travel along X.
        const Vector travel = Travel({80, 60}, {100, 60});
        ASSERT_GT(std::fabs(travel.x), std::fabs(travel.z) + 0.1f);
        Drag(mbRight, {{80, 60}, {100, 60}});
        const Quaternion expected = Quaternion::Multiply(AxisRotation(c.axis, -kPi * travel.x), turned);
        EXPECT_TRUE(SameRotation(box->GetOrientation(), expected, 1e-5f)) << c.mode;
        // The spin axis is the object's own: it does not move.
        EXPECT_TRUE(VectorsNear(Quaternion::Rotate(box->GetOrientation(), Quaternion::Rotate(Quaternion::Inverse(turned),
                                                                                              c.axis)),
                                c.axis, 1e-4f))
            << c.mode;
    }
    // Null keeps the mode and the axis.
    controller->SetObject(nullptr, 2);
    EXPECT_EQ(controller->Object(), nullptr);
    EXPECT_EQ(controller->RotationMode(), -1);
    EXPECT_TRUE(VectorsNear(controller->SpinAxis(), up, 1e-6f));
}

TEST_F(ObjectControllerTest, MostlyVerticalDragsTiltAboutWorldXAndTheRestSpin) {
    using cameras_internal::ChooseTurntableTurn;
    using cameras_internal::TurntableTurn;
    struct Case {
        float dx, dz;
        TurntableTurn turn;
    };
    const Case cases[] = {
        {0, 0, TurntableTurn::None},    {0.5f, 0, TurntableTurn::Spin},  {0, -0.5f, TurntableTurn::Tilt},
        {1, 1, TurntableTurn::Spin},    {-1, 1, TurntableTurn::Spin},    {0.5f, -0.5f, TurntableTurn::Spin},
        {1, -1.01f, TurntableTurn::Tilt}, {-0.2f, 0.1f, TurntableTurn::Spin}, {0.01f, 2, TurntableTurn::Tilt},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseTurntableTurn(c.dx, c.dz), c.turn) << c.dx << " " << c.dz;

    // Driven: an upward drag tilts by 3/4 pi radians per unit of travel, about
    // world X whatever the object's own turn.
    const Quaternion turned = EulerDegreesToQuaternion(40, 0, 0);
    box->SetOrientation(turned);
    controller->SetObject(box, 0);
    const Vector travel = Travel({80, 60}, {80, 40});
    ASSERT_GT(std::fabs(travel.z), std::fabs(travel.x));
    Drag(mbRight, {{80, 60}, {80, 40}});
    const Quaternion expected = Quaternion::Multiply(AxisRotation(kUnitX, 2.35619455575943f * travel.z), turned);
    EXPECT_TRUE(SameRotation(box->GetOrientation(), expected, 1e-5f));
}

TEST_F(ObjectControllerTest, LeftDragMovesTheObjectOverThePickingPlane) {
    controller->SetObject(box, 0);
    box->SetPosition(Vector{1, 0, 0.5f});
    const Vector travel = Travel({60, 50}, {110, 80});
    Drag(mbLeft, {{60, 50}, {110, 80}});
    EXPECT_TRUE(VectorsNear(box->GetPosition(), Vector{1 + travel.x, 0, 0.5f + travel.z}, 1e-5f));
    EXPECT_EQ(panel->GetCamera()->GetPosition(), (Vector{0, 8, 4}));
}

TEST_F(ObjectControllerTest, MiddleDragAndWheelMoveTheCameraNoLowerThanHalfAUnit) {
    controller->SetObject(box, 0);
    // One upward middle drag: the camera comes nearer by 1.5 per unit of travel.
    const Vector travel = Travel({80, 60}, {80, 30});
    Drag(mbMiddle, {{80, 60}, {80, 30}});
    EXPECT_NEAR(panel->GetCamera()->GetPosition().y, 8.0f - 1.5f * travel.z, 1e-4f);
    for (int i = 0; i < 40; ++i) Drag(mbMiddle, {{80, 110}, {80, 0}});
    EXPECT_EQ(panel->GetCamera()->GetPosition(), (Vector{0, 0.5f, 4}));

    struct Case {
        bool wheelZoom;
        std::vector<int> deltas;
        float y;
    };
    const Case cases[] = {
        {true, {-120}, 8.3f},       {true, {120}, 7.7f},          {true, {-120, -120, -120}, 8.9f},
        {true, std::vector<int>(30, 120), 0.5f},                  {false, {-120, 120, 120}, 8.0f},
    };
    for (const Case& c : cases) {
        panel->GetCamera()->SetPosition(0, 8, 4);
        controller->WheelZoom = c.wheelZoom;
        const int presented = panel->presented;
        for (int delta : c.deltas) driver.Wheel(panel, delta, 0, 80, 60);
        EXPECT_NEAR(panel->GetCamera()->GetPosition().y, c.y, 1e-4f) << c.deltas.size();
        EXPECT_EQ(panel->presented, presented + (c.wheelZoom ? static_cast<int>(c.deltas.size()) : 0));
    }
}

TEST_F(ObjectControllerTest, WithoutAnObjectDragsOnlyDrawAndFollowTheCursor) {
    const Quaternion orientation = box->GetOrientation();
    const int presented = panel->presented;
    driver.MouseDown(panel, mbLeft, ssLeft, 40, 40);
    driver.MouseMove(panel, ssLeft, 60, 50);
    driver.MouseMove(panel, ssLeft, 70, 55);
    EXPECT_EQ(panel->presented, presented + 2);  // one frame a move
    EXPECT_EQ(box->GetOrientation(), orientation);
    // The last point followed the cursor: an object set now moves from there.
    controller->SetObject(box, 0);
    const Vector start = box->GetPosition();
    const Vector travel = Travel({70, 55}, {90, 65});
    driver.MouseMove(panel, ssLeft, 90, 65);
    driver.MouseUp(panel, mbLeft, 0, 90, 65);
    EXPECT_EQ(panel->presented, presented + 4);  // one for the move, one after it
    EXPECT_TRUE(VectorsNear(box->GetPosition(), start + Vector{travel.x, 0, travel.z}, 1e-5f));
}

TEST_F(ObjectControllerTest, EachPressSetsTheButtonsAndOnlyTheReleaseClearsThem) {
    controller->SetObject(box, 0);
    const Vector position = box->GetPosition();
    driver.MouseDown(panel, mbLeft, ssLeft, 80, 60);
    EXPECT_TRUE(panel->MouseCapture());
    driver.MouseDown(panel, mbRight, ssLeft | ssRight, 80, 60);  // the right button now, not the left
    driver.MouseMove(panel, ssLeft | ssRight, 110, 60);
    EXPECT_EQ(box->GetPosition(), position);
    EXPECT_FALSE(SameRotation(box->GetOrientation(), Quaternion{}, 1e-4f));
    driver.MouseUp(panel, mbRight, ssLeft, 110, 60);
    EXPECT_FALSE(panel->MouseCapture());
    const Quaternion orientation = box->GetOrientation();
    driver.MouseMove(panel, ssLeft, 20, 20);
    EXPECT_EQ(box->GetPosition(), position);
    EXPECT_EQ(box->GetOrientation(), orientation);
}

// The camera stands on the world's Y axis at the sphere centre's height, just far enough for the
// whole sphere to be in view across the panel's narrower angle.
TEST_F(ObjectControllerTest, FitCameraLooksAlongMinusYFromWhereTheWholeSphereIsInView) {
    struct Case {
        Gob* object;
        Vector position;
    };
    const float halfHigh = panel->GetCamera()->GetFieldOfView() * 3.14159265f / 360.0f;
    const float aspect = static_cast<float>(panel->ClientWidth()) / static_cast<float>(panel->ClientHeight());
    const float radii = 1.0f / std::sin(std::min(halfHigh, std::atan(std::tan(halfHigh) * aspect)));
    ASSERT_GT(radii, 2.2f);
    // Real objects frame by the sphere they report: the crate's model, and the
    // sphere a bare object keeps without one.
    auto framed = [&](Gob* object) {
        Vector centre;
        float radius = -1;
        object->GetBoundingSphere(&centre, &radius);
        EXPECT_GE(radius, 0.0f);
        return Vector{0, radii * radius, centre.z};
    };
    Gob* bare = new Gob("bare");
    const Case cases[] = {
        {new SphereGob({3, 4, 5}, 2), {0, 2 * radii, 5}},
        {new SphereGob({-7, 0, -1}, 0.5f), {0, 0.5f * radii, -1}},
        {new SphereGob({2, 2, 3}, 0), {0, 0, 3}},
        {bare, framed(bare)},
        {box, framed(box)},
    };
    for (const Case& c : cases) {
        controller->SetObject(c.object, 0);
        controller->FitCamera();
        Camera* camera = panel->GetCamera();
        EXPECT_TRUE(VectorsNear(camera->GetPosition(), c.position, 1e-5f)) << c.object->GetName();
        EXPECT_TRUE(VectorsNear(ViewDirection(camera->GetOrientation()), Vector{0, -1, 0}, 1e-6f));
        EXPECT_TRUE(VectorsNear(Quaternion::Rotate(camera->GetOrientation(), kUnitY), Vector{0, 0, 1}, 1e-6f));
    }
}

TEST_F(ObjectControllerTest, PassesPressMoveAndReleaseOnButNotTheWheel) {
    controller.reset();
    std::vector<std::string> calls;
    auto line = [&](const char* what, TObject* sender, int button, TShiftState shift, int x, int y) {
        calls.push_back(std::string(what) + (sender == panel ? "" : " from another sender") + " " +
                        std::to_string(button) + " " + std::to_string(shift) + " " + std::to_string(x) + " " +
                        std::to_string(y));
    };
    panel->OnMouseDown = [&](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        line("down", sender, button, shift, x, y);
    };
    panel->OnMouseMove = [&](TObject* sender, TShiftState shift, int x, int y) { line("move", sender, -1, shift, x, y); };
    panel->OnMouseUp = [&](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        line("up", sender, button, shift, x, y);
    };
    panel->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool&) { calls.push_back("wheel down"); };
    panel->OnMouseWheelUp = [&](TObject*, TShiftState, TPoint, bool&) { calls.push_back("wheel up"); };

    // The area view first, the turntable over it.
    auto area = std::make_unique<TVeyraPanelEventHandlerForArea>(panel, form, nullptr);
    controller = std::make_unique<TVeyraPanelEventHandlerForObject>(panel, form, nullptr);
    controller->SetObject(box, 0);
    driver.MouseDown(panel, mbMiddle, ssMiddle | ssAlt, 7, 8);
    driver.MouseMove(panel, ssMiddle | ssAlt, 9, 10);
    driver.MouseUp(panel, mbMiddle, ssAlt, 11, 12);
    driver.Wheel(panel, -120, 0, 5, 5);
    driver.Wheel(panel, 120, 0, 5, 5);
    // The area view behind it saw the middle drag too (a zoom) but no wheel.
    EXPECT_EQ(calls, (std::vector<std::string>{"down 2 34 7 8", "move -1 34 9 10", "up 2 2 11 12"}));
    EXPECT_NEAR(area->Distance(), 110.0f, 1e-3f);

    // Gone in reverse order: the area view's handlers come back, then the found ones.
    controller.reset();
    calls.clear();
    Drag(mbRight, {{20, 20}, {10, 20}});
    driver.Wheel(panel, -120, 0, 5, 5);
    EXPECT_FLOAT_EQ(area->Yaw(), 5.0f);
    EXPECT_NEAR(area->Distance(), 121.0f, 1e-3f);
    EXPECT_EQ(calls.size(), 4u);  // down, move, up, wheel down
    area.reset();
    calls.clear();
    const Vector position = panel->GetCamera()->GetPosition();
    Drag(mbRight, {{20, 20}, {10, 20}});
    driver.Wheel(panel, 120, 0, 5, 5);
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_EQ(panel->GetCamera()->GetPosition(), position);
}

// The turntable on a sample crate in a real window: a drag through the driver
// turns the crate, and the picture is saved for a person to look at.
TEST_F(ObjectControllerTest, SavesATurnedCrateUnderXvfb) {
    if (!std::getenv("KRT_CAMERA_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    form->SetClientWidth(400);
    form->SetClientHeight(300);
    panel->SetBounds(0, 0, 400, 300);
    panel->BGRed = 0.2f, panel->BGGreen = 0.25f, panel->BGBlue = 0.35f;
    ASSERT_TRUE(plat::testkit::WaitForExposed(form));
    controller->SetObject(box, 0);
    box->SetPosition(Vector{0, 0, 0.5f});
    controller->FitCamera();
    panel->GetCamera()->SetPosition(0, 4, 1.0f);  // level with the crate's middle
    controller->Render();
    const Quaternion before = box->GetOrientation();
    Drag(mbRight, {{200, 150}, {230, 150}});
    Drag(mbRight, {{200, 150}, {200, 130}});
    EXPECT_FALSE(SameRotation(box->GetOrientation(), before, 1e-4f));
    controller->Render();
    driver.ProcessMessages();
    const plat::testkit::Image image = plat::testkit::GrabFromDisplay(form);
    ASSERT_GT(image.width, 0);
    // The crate stands out from the background in the middle of the view.
    const TColor background = RGB(51, 64, 89);
    EXPECT_NE(image.Pixel(200, 150) & 0xFFFFFF, background);
    EXPECT_TRUE(plat::testkit::SaveImage(image, KR_CAMERA_SCREENSHOT));
}

}  // namespace
