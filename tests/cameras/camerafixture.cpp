/*
 * Gives the camera tests an engine panel, mouse drags sent through the driver, and geometry to
 * check the results with. The points under the cursor are worked out from the camera as it stands,
 * not from a controller's own state, so they are an independent measure of where the view went.
 * The comparison helpers return assertion results that print both values on failure and reject NaN
 * and infinity.
 */
#include "camerafixture.h"

#include <cmath>
#include <sstream>

#include "veymath/geometry.h"
#include "veyra/scene/camera.h"

namespace cameratest {

// Copies both counters at the moment of the call, so a test can tell afterwards whether the call
// came after the drawing and before the swap.
void RecordingCallback::Call() {
    presentedAtCall.push_back(panel_->presented);
    drawsAtCall.push_back(draws);
}

void CameraTest::SetUp() {
    PanelTest::SetUp();
    panel = NewEnginePanel(0, kPanelWidth, kPanelHeight);
    driver.ProcessMessages();
}

plat::ui::TShiftState HeldState(plat::ui::TMouseButton button) {
    switch (button) {
        case plat::ui::mbLeft:
            return plat::ui::ssLeft;
        case plat::ui::mbRight:
            return plat::ui::ssRight;
        case plat::ui::mbMiddle:
            return plat::ui::ssMiddle;
    }
    // Reached for a value that is none of the three buttons: no button counts as held.
    return 0;
}

void CameraTest::Drag(plat::ui::TMouseButton button, const std::vector<plat::ui::TPoint>& points) {
    if (points.empty()) return;
    driver.MouseDown(panel, button, HeldState(button), points.front().X, points.front().Y);
    // Starts at 1 because the first point went out with the press. A single point therefore gives
    // a press and a release with no move.
    for (size_t i = 1; i < points.size(); ++i) driver.MouseMove(panel, HeldState(button), points[i].X, points[i].Y);
    // The state is 0 because the button is already up when the release is reported.
    driver.MouseUp(panel, button, 0, points.back().X, points.back().Y);
}

namespace {

Vector RayOnPlane(TVeyraPanel* panel, int x, int flippedY, const Vector& normal) {
    Camera* camera = panel->GetCamera();
    const Vector start = camera->GetPosition();
    // The line runs through the camera and a second point one direction vector further on;
    // distance 0 puts the plane through the origin.
    return IntersectLinePlane(normal, 0.0f, start, start + camera->ScreenToDirection(x, flippedY));
}

std::string Text(const Vector& v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

}  // namespace

Vector GroundUnder(TVeyraPanel* panel, int x, int y) {
    // Client y grows downwards while the ray takes y from the bottom: with a client height of 120,
    // y = 90 becomes 30.
    return RayOnPlane(panel, x, panel->ClientHeight() - y, Vector{0, 0, 1});
}

Vector PlaneUnder(TVeyraPanel* panel, int x, int y) { return RayOnPlane(panel, x, panel->Height() - y, Vector{0, 1, 0}); }

Vector ViewDirection(const Quaternion& orientation) { return Quaternion::Rotate(orientation, Vector{0, 0, -1}); }

::testing::AssertionResult VectorsNear(const Vector& actual, const Vector& expected, float tolerance) {
    const bool finite = std::isfinite(actual.x) && std::isfinite(actual.y) && std::isfinite(actual.z);
    if (finite && std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Text(actual) << " is not within " << tolerance << " of " << Text(expected);
}

::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected, float tolerance) {
    const float dot = Quaternion::Dot(Quaternion::Normalized(actual), Quaternion::Normalized(expected));
    // Unit quaternions for one rotation have a dot product of 1 or -1, so the inner fabs lets both
    // signs through.
    if (std::isfinite(dot) && std::fabs(std::fabs(dot) - 1.0f) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.w << ", " << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") is not the rotation (" << expected.w << ", " << expected.x << ", "
                                         << expected.y << ", " << expected.z << ")";
}

}  // namespace cameratest
