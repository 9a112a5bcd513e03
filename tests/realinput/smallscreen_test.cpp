// The main window on a 1024 x 768 screen, smaller than the window's design size: at the first
// start, restored from a size that does not fit, and maximised at exit, it opens wholly on the
// screen, its status bar included.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

// Sets the value of a key in a section of an ini text; false when the text has no such key.
bool SetValue(std::string& text, const std::string& section, const std::string& key, const std::string& value) {
    const size_t start = text.find("[" + section + "]");
    if (start == std::string::npos) return false;
    const size_t end = std::min(text.find("\n[", start), text.size());
    const size_t at = text.find("\n" + key + "=", start);
    if (at == std::string::npos || at > end) return false;
    const size_t from = at + 2 + key.size(), to = text.find_first_of("\r\n", from);
    text.replace(from, (to == std::string::npos ? text.size() : to) - from, value);
    return true;
}

class SmallScreen : public EditorTest {
protected:
    // Waits until the window manager has framed the main window wholly on the screen; false
    // (with the frame in the failure's message) when it stays off it.
    ::testing::AssertionResult WhollyOnTheScreen() {
        const Box screen = x->Screen();
        Box frame;
        const auto inside = [&] {
            frame = x->FrameGeometry(main_);
            return frame.width > 0 && frame.x >= 0 && frame.y >= 0 && frame.x + frame.width <= screen.width &&
                   frame.y + frame.height <= screen.height;
        };
        if (WaitFor(inside, 5s)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the main window's frame " << frame.x << "," << frame.y << " "
                                             << frame.width << "x" << frame.height << " is not wholly on the "
                                             << screen.width << "x" << screen.height << " screen";
    }
    // Closes the main window through the window manager and waits until the editor has ended.
    void Exit() {
        x->Key(XK_F4, kAlt);
        ASSERT_TRUE(WaitFor([&] { return !editor_->Running(); }, 30s)) << "the editor did not end: " << Windows();
    }
};

TEST_F(SmallScreen, TheFirstStartOpensWhollyOnTheScreen) {
    ASSERT_EQ(x->Screen().width, 1024) << "the suite did not start a 1024 x 768 screen";
    Start(true);
    EXPECT_TRUE(WhollyOnTheScreen());
    x->SaveScreenshot(Screenshot("first"));
}

// A stored size a full screen high, as a window maximised at exit once left it: the window comes
// back on the screen, not its frame's height below it.
TEST_F(SmallScreen, AStoredSizeTooLargeForTheScreenIsKeptOnIt) {
    Start(true);
    Exit();
    std::string settings = Settings();
    for (const auto& [key, value] : {std::pair{"State", "0"}, std::pair{"Top", "0"}, std::pair{"Left", "0"},
                                     std::pair{"Width", "1024"}, std::pair{"Height", "768"}})
        ASSERT_TRUE(SetValue(settings, "Application", key, value)) << key << " is not in the settings:\n" << settings;
    Start(true, "kr_sample", settings, ".again");
    EXPECT_TRUE(WhollyOnTheScreen());
    x->SaveScreenshot(Screenshot("restored"));
}

TEST_F(SmallScreen, AWindowMaximisedAtExitComesBackMaximised) {
    Start(true);
    x->Maximise(main_);
    Box covered;
    ASSERT_TRUE(WaitFor([&] { return x->FrameCoversScreen(main_, covered); }, 10s)) << "not maximised";
    Exit();
    const std::string settings = Settings();
    Start(true, "kr_sample", settings, ".again");
    EXPECT_TRUE(WaitFor([&] {
        return x->HasState(main_, "_NET_WM_STATE_MAXIMIZED_VERT") && x->HasState(main_, "_NET_WM_STATE_MAXIMIZED_HORZ");
    }, 10s)) << "the window came back not maximised";
    EXPECT_TRUE(WhollyOnTheScreen());
    x->SaveScreenshot(Screenshot("again"));
}

}  // namespace
