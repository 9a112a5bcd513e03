// An editor left alone costs next to nothing: with the sample clearing open (its grass tiles play
// animation loops) and no input, edit or camera move for a few seconds, the view stops drawing;
// the next input draws it again, and it rests again after it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

class Rest : public EditorTest {
protected:
    // The share of one core the editor used over the span.
    double CoreShare(std::chrono::seconds span) {
        const double start = editor_->CpuSeconds();
        const auto begin = std::chrono::steady_clock::now();
        WaitFor([&] { return std::chrono::steady_clock::now() - begin >= span; }, span + 1s);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        return (editor_->CpuSeconds() - start) / seconds;
    }
    bool Resting() {
        return WaitFor([&] { return State().Get("still") == "1"; }, 15s);
    }
};

TEST_F(Rest, AnAnimatedAreaLeftAloneRestsUntilTheNextInput) {
    Start(true);
    OpenArea("Sample_Clearing");
    ASSERT_TRUE(Resting()) << "the animated clearing keeps drawing with nothing touched: " << Last();
    const double rest = CoreShare(10s);
    RecordProperty("rest_core_share", std::to_string(rest));
    std::printf("the resting clearing used %.1f%% of a core over 10 s\n", rest * 100.0);
    EXPECT_LT(rest, 0.05) << "a resting open area used " << rest * 100 << "% of a core";

    // The middle button only drags the camera: it gives the view the keyboard and changes nothing.
    x->Click(view_.CentreX(), view_.CentreY(), 2);
    const std::vector<unsigned> shown = ViewPixels();
    x->Key(XK_KP_Subtract);
    EXPECT_TRUE(WaitFor([&] { return ViewPixels() != shown; }, 10s)) << "the zoom did not reach the screen";
    EXPECT_TRUE(Resting()) << "the view does not rest again after the zoom: " << Last();
    x->SaveScreenshot(Screenshot("rested"));
}

}  // namespace
