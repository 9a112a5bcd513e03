// Ctrl and the wheel scale the selected object in the area view, each notch an edit that Ctrl+Z
// takes back, and no earlier edit with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

class WheelScale : public EditorTest {};

TEST_F(WheelScale, ACtrlWheelNotchIsOneUndoStep) {
    Start(true);
    OpenArea("Sample_Clearing");
    // An earlier edit that the undo of the scaling must leave alone: a corner painted with Rock.
    ChooseLeaf("Terrain", "Rock", "0");
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(10.0f, 10.0f, px, py)) << Last();
    const std::string ground = State().Get("terrain");
    x->Click(px, py);
    std::string painted;
    ASSERT_TRUE(WaitFor([&] { return (painted = State().Get("terrain")) != ground; }, 10s))
        << "the click painted nothing: " << Last();
    // The clearing's last creature selected by a click in object mode.
    x->Key(XK_F10);
    ASSERT_TRUE(WaitFor([&] { return State().Get("mode") == "7"; }, 10s)) << "F10 gave mode " << Last();
    const std::vector<double> at = State().Numbers("creature");
    ASSERT_EQ(at.size(), 2u) << "the clearing has no creature: " << Last();
    ASSERT_TRUE(PixelOver(static_cast<float>(at[0]), static_cast<float>(at[1]), px, py)) << Last();
    x->Click(px, py);
    ASSERT_TRUE(WaitFor([&] { return State().Get("selected") == "1"; }, 10s)) << "the click selected nothing: " << Last();

    const std::string scale = State().Get("creaturescale");
    ASSERT_FALSE(scale.empty()) << Last();
    x->HoldModifiers(kControl, true);
    x->Wheel(px, py, -1);
    x->HoldModifiers(kControl, false);
    std::string scaled;
    ASSERT_TRUE(WaitFor([&] { return (scaled = State().Get("creaturescale")) != scale; }, 10s))
        << "Ctrl and the wheel did not scale the creature: " << Last();
    x->Key(XK_z, kControl);
    EXPECT_TRUE(WaitFor([&] { return State().Get("creaturescale") == scale; }, 10s))
        << "Ctrl+Z did not take the scaling back: " << Last();
    EXPECT_EQ(State().Get("terrain"), painted) << "Ctrl+Z took back the painting done before the scaling";
    x->Key(XK_z, kControl | kShift);
    EXPECT_TRUE(WaitFor([&] { return State().Get("creaturescale") == scaled; }, 10s))
        << "Ctrl+Shift+Z did not give the scaling again: " << Last();
}

}  // namespace
