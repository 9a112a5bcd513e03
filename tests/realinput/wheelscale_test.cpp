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
    // The middle button in the view only drags the camera: the view takes the keyboard.
    x->Click(view_.CentreX(), view_.CentreY(), 2);
    if (State().Get("mode") != "7") x->Key(XK_F10);
    ASSERT_TRUE(WaitFor([&] { return State().Get("mode") == "7"; }, 10s)) << "F10 gave mode " << Last();
    // The clearing's last creature selected by a click, then turned by a Shift+right drag: an
    // earlier edit that the undo of the scaling must leave alone.
    const std::vector<double> at = State().Numbers("creature");
    ASSERT_EQ(at.size(), 2u) << "the clearing has no creature: " << Last();
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(static_cast<float>(at[0]), static_cast<float>(at[1]), px, py)) << Last();
    x->Click(px, py);
    ASSERT_TRUE(WaitFor([&] { return State().Get("selected") == "1"; }, 10s)) << "the click selected nothing: " << Last();
    const std::string facing = State().Get("facing");
    x->HoldModifiers(kShift, true);
    x->MoveTo(px, py);
    x->Press(3);
    for (int i = 1; i <= 6; ++i) x->MoveTo(px + 6 * i, py);
    x->Release(3);
    x->HoldModifiers(kShift, false);
    std::string turned;
    ASSERT_TRUE(WaitFor([&] {
        const EditorState state = State();
        turned = state.Get("facing");
        return turned != facing && state.Get("selected") == "1";
    }, 10s)) << "the drag did not turn the creature: " << Last();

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
    EXPECT_EQ(State().Get("facing"), turned) << "Ctrl+Z took back the turn made before the scaling";
    x->Key(XK_z, kControl | kShift);
    EXPECT_TRUE(WaitFor([&] { return State().Get("creaturescale") == scaled; }, 10s))
        << "Ctrl+Shift+Z did not give the scaling again: " << Last();
}

}  // namespace
