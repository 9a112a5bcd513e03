// Camera controllers on an engine panel of a shown form, with the engine reading
// the sample game's shader and model texts; the mouse comes through the test driver.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "services/funcp.h"
#include "panelfixture.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

namespace cameratest {

// An after-render callback that notes, at each call, how many frames the
// panel had presented and how many times the scene had been drawn.
class RecordingCallback : public TFuncP {
public:
    explicit RecordingCallback(const paneltest::CountingVeyraPanel* panel) : panel_(panel) {}
    void Call() override;
    std::vector<int> presentedAtCall;
    std::vector<int> drawsAtCall;
    int draws = 0;  // counted by the fixture's program hook

private:
    const paneltest::CountingVeyraPanel* panel_;  // not owned
};

class CameraTest : public paneltest::PanelTest {
protected:
    static constexpr int kPanelWidth = 160, kPanelHeight = 120;

    void SetUp() override;
    paneltest::CountingVeyraPanel* panel = nullptr;

    // A press, moves through `points` and the release, as the mouse sends them.
    void Drag(plat::ui::TMouseButton button, const std::vector<plat::ui::TPoint>& points);
};

plat::ui::TShiftState HeldState(plat::ui::TMouseButton button);

// Where the line from the panel's camera through the client point meets z = 0,
// with y flipped about the client height.
Vector GroundUnder(TVeyraPanel* panel, int x, int y);
// Where it meets y = 0, with y flipped about the panel's outer height.
Vector PlaneUnder(TVeyraPanel* panel, int x, int y);

// The camera's viewing direction: its orientation applied to (0, 0, -1).
Vector ViewDirection(const Quaternion& orientation);

::testing::AssertionResult VectorsNear(const Vector& actual, const Vector& expected, float tolerance);
// The same rotation: q and -q are both accepted.
::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected, float tolerance);

}  // namespace cameratest
