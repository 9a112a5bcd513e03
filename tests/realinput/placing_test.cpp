// Placing through the display server: what a designer did in the view before (a double-click
// that opened a dialog, say) must not make the next placing click do nothing. The dialog a
// double-click opens takes that click's release, which the view then never sees.
#include <gtest/gtest.h>

#include <string>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

class Placing : public EditorTest {
protected:
    // Clicks the ground point; false when the view does not show it.
    bool ClickGround(float wx, float wy, int clicks = 1) {
        int px = 0, py = 0;
        if (!PixelOver(wx, wy, px, py)) return false;
        for (int i = 0; i < clicks; ++i) x->Click(px, py);
        return true;
    }

    void ChoosePalette(const char* button) {
        const Box rect = Rect(State(), button);
        ASSERT_GT(rect.width, 0) << button << ": " << Last();
        x->Click(rect.CentreX(), rect.CentreY());
    }
};

// A creature placed, then double-clicked: its properties open, and Escape closes them. The
// trigger palette's Generic Trigger then draws its outline point by point and ends with a
// double-click, and the area holds one trigger more.
TEST_F(Placing, ATriggerIsPlacedAfterADoubleClickOpenedADialog) {
    Start(true);
    OpenArea("Sample_Clearing");
    ChoosePalette("creaturebutton");
    ChooseLeaf("People", "Hesper_the_Merchant", "10");
    const std::string creatures = State().Get("creatures");
    ASSERT_TRUE(ClickGround(12.0f, 44.0f)) << "the view does not show the point: " << Last();
    ASSERT_TRUE(WaitFor([&] { return State().Get("creatures") != creatures && State().Get("mode") == "7"; }, 10s))
        << "the creature was not placed: " << Last();

    ASSERT_TRUE(ClickGround(12.0f, 44.0f, 2));
    ASSERT_TRUE(WaitFor([&] { return State().Get("modal") != "-"; }, 20s))
        << "the double-click on the creature opened no dialog: " << Last();
    x->SaveScreenshot(Screenshot("properties"));
    x->Key(XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return State().Get("modal") == "-"; }, 20s)) << "Escape left the dialog: " << Last();

    ChoosePalette("triggerbutton");
    ChooseLeaf("Triggers", "Generic_Trigger", "10");
    const std::string triggers = State().Get("triggers");
    ASSERT_FALSE(triggers.empty()) << Last();
    ASSERT_TRUE(ClickGround(20.0f, 20.0f));
    ASSERT_TRUE(WaitFor([&] { return State().Get("triggers") != triggers; }, 10s))
        << "the first click of the outline placed nothing: " << Last();
    EXPECT_EQ(State().Get("mode"), "10") << "the first click ended the placing";
    ASSERT_TRUE(ClickGround(28.0f, 20.0f));
    ASSERT_TRUE(ClickGround(28.0f, 28.0f, 2));
    EXPECT_TRUE(WaitFor([&] { return State().Get("mode") == "7"; }, 10s))
        << "the double-click did not end the outline: " << Last();
    EXPECT_EQ(std::stoi(State().Get("triggers")), std::stoi(triggers) + 1) << Last();
    EXPECT_EQ(State().Get("modal"), "-") << "the outline was refused: " << Last();
    x->SaveScreenshot(Screenshot("trigger"));
}

}  // namespace
