// The area view's object and tile commands under a person's hands, each taken back with Ctrl+Z
// and given again with Ctrl+Shift+Z: a turn by a Shift+right drag and by the held turn buttons
// of the camera strip, and Delete on a tile group; and the camera that a held arrow key moves,
// which stays over the area.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

// The sample clearing is 6 x 6 tiles of 10 units.
constexpr double kClearingSize = 60.0;

class ViewCommands : public EditorTest {
protected:
    void OpenClearing() { OpenClearingWithStrip(); }

    // The clearing's last creature selected by a click on it; its screen point in px, py.
    void SelectCreature(int& px, int& py) {
        ASSERT_NO_FATAL_FAILURE(SelectionMode("7"));
        const std::vector<double> at = State().Numbers("creature");
        ASSERT_EQ(at.size(), 2u) << "the clearing has no creature";
        ASSERT_TRUE(PixelOver(static_cast<float>(at[0]), static_cast<float>(at[1]), px, py)) << Last();
        x->Click(px, py);
        ASSERT_TRUE(WaitFor([&] { return State().Get("selected") == "1" && State().Get("mode") == "7"; }, 10s))
            << "the click selected nothing: " << Last();
    }

    // The screen point of a camera strip button.
    bool StripButton(const std::string& name, int& px, int& py) {
        std::stringstream strip(State().Get("strip"));
        std::string entry;
        while (std::getline(strip, entry, ';'))
            if (entry.rfind(name + "|", 0) == 0) {
                const size_t bar = entry.find('|'), comma = entry.find(',', bar);
                if (comma == std::string::npos) return false;
                px = std::stoi(entry.substr(bar + 1, comma - bar - 1));
                py = std::stoi(entry.substr(comma + 1));
                return true;
            }
        return false;
    }

    // Ctrl+Z gives back `before` of `key`, Ctrl+Shift+Z `after`.
    void UndoAndRedo(const std::string& key, const std::string& before, const std::string& after) {
        x->Key(XK_z, kControl);
        EXPECT_TRUE(WaitFor([&] { return State().Get(key) == before; }, 10s))
            << "Ctrl+Z did not give back " << key << "=" << before << ": " << State().Get(key);
        x->Key(XK_z, kControl | kShift);
        EXPECT_TRUE(WaitFor([&] { return State().Get(key) == after; }, 10s))
            << "Ctrl+Shift+Z did not give back " << key << "=" << after << ": " << State().Get(key);
    }
};

// A Shift+right drag turns the selected creature; Ctrl+Z turns it back exactly.
TEST_F(ViewCommands, AShiftRightDragTurnIsTakenBackAndGivenAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenClearing());
    int px = 0, py = 0;
    ASSERT_NO_FATAL_FAILURE(SelectCreature(px, py));
    const std::string facing = State().Get("facing");
    ASSERT_FALSE(facing.empty()) << Last();
    x->HoldModifiers(kShift, true);
    x->MoveTo(px, py);
    x->Press(3);
    for (int i = 1; i <= 6; ++i) x->MoveTo(px + 6 * i, py);
    x->Release(3);
    x->HoldModifiers(kShift, false);
    std::string turned;
    ASSERT_TRUE(WaitFor([&] { return (turned = State().Get("facing")) != facing; }, 10s))
        << "the drag did not turn the creature: " << Last();
    EXPECT_EQ(State().Get("modal"), "-") << "the drag opened something: " << Last();
    UndoAndRedo("facing", facing, turned);
    x->SaveScreenshot(Screenshot("turned"));
}

// The strip's two turn buttons turn the selected creature, clicked (a press and its release that
// come before the view's next frame still turn it by a step) or held; each press is one undo step.
TEST_F(ViewCommands, TheTurnButtonsTurnTheSelectionByAClickOrAHold) {
    ASSERT_NO_FATAL_FAILURE(OpenClearing());
    int px = 0, py = 0;
    ASSERT_NO_FATAL_FAILURE(SelectCreature(px, py));
    const struct {
        const char* button;
        std::chrono::milliseconds held;  // 0: a click
    } presses[] = {{"bGobRotateClockwise", 0ms},
                   {"bGobRotateCounter", 0ms},
                   {"bGobRotateClockwise", 700ms},
                   {"bGobRotateCounter", 700ms}};
    for (const auto& press : presses) {
        SCOPED_TRACE(std::string(press.button) + (press.held.count() == 0 ? " clicked" : " held"));
        int bx = 0, by = 0;
        ASSERT_TRUE(StripButton(press.button, bx, by)) << "the strip does not show the button: " << Last();
        const std::string facing = State().Get("facing");
        x->MoveTo(bx, by);
        x->Press();
        std::this_thread::sleep_for(press.held);
        x->Release();
        std::string turned;
        ASSERT_TRUE(WaitFor([&] { return (turned = State().Get("facing")) != facing; }, 5s))
            << "the button did not turn the creature: " << Last();
        EXPECT_EQ(State().Get("selected"), "1") << Last();
        UndoAndRedo("facing", facing, turned);
        // Redo drops the selection as Undo does: the next press needs the creature again.
        ASSERT_NO_FATAL_FAILURE(SelectCreature(px, py));
    }
}

// Delete on a tile of the pond group erases the whole group and leaves the area's objects as they
// were; Ctrl+Z brings the pond back.
TEST_F(ViewCommands, DeleteOnAPondTileIsTakenBackAndGivenAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenClearing());
    ASSERT_NO_FATAL_FAILURE(SelectionMode("1"));
    const std::string tiles = State().Get("tiles"), counts = State().Get("counts");
    ASSERT_NE(tiles.find("tsm_pond0"), std::string::npos) << "the clearing has no pond: " << tiles;
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(25.0f, 25.0f, px, py)) << Last();
    x->Click(px, py);
    Settled();
    x->Key(XK_Delete);
    std::string erased;
    ASSERT_TRUE(WaitFor([&] { return (erased = State().Get("tiles")) != tiles; }, 10s))
        << "Delete erased nothing: " << Last();
    EXPECT_EQ(erased.find("tsm_pond"), std::string::npos) << "a pond tile is left: " << erased;
    const std::string after = State().Get("counts");
    // The plain ground in the pond's place brings no doors of its own.
    EXPECT_EQ(after, counts) << "Delete placed or removed objects";
    UndoAndRedo("tiles", tiles, erased);
    x->Key(XK_z, kControl);
    EXPECT_TRUE(WaitFor([&] { return State().Get("tiles") == tiles && State().Get("counts") == counts; }, 10s))
        << "the undo left other objects than before: " << State().Get("counts") << " (before " << counts
        << ", after the delete " << after << ")";
}

// An arrow key held down for four seconds: the view stops at the area's edge; Reorient Camera
// (keypad 5) then looks straight down at a point of the area.
TEST_F(ViewCommands, AHeldArrowKeyKeepsTheViewOverTheArea) {
    ASSERT_NO_FATAL_FAILURE(OpenClearing());
    x->SetNumLock(true);
    const auto over = [](const std::vector<double>& camera) {
        return camera.size() == 6 && camera[0] >= 0.0 && camera[0] <= kClearingSize && camera[1] >= 0.0 &&
               camera[1] <= kClearingSize;
    };
    for (const unsigned long key : {XK_Up, XK_Left}) {
        SCOPED_TRACE(key == XK_Up ? "Up" : "Left");
        const std::vector<double> before = State().Numbers("camera");
        x->HoldKey(key, 4s);
        std::vector<double> after;
        ASSERT_TRUE(WaitFor([&] { return (after = State().Numbers("camera")) != before; }, 5s))
            << "the key did not move the camera";
        EXPECT_TRUE(over(after)) << "the view left the area: " << State().Get("camera");
        x->SaveScreenshot(Screenshot(key == XK_Up ? "up" : "left"));
    }
    x->Key(XK_KP_5);
    std::vector<double> reset;
    ASSERT_TRUE(WaitFor([&] { return (reset = State().Numbers("camera")).size() == 6 && reset[3] == 50.0; }, 5s))
        << "keypad 5 did not reorient the camera: " << State().Get("camera");
    EXPECT_TRUE(over(reset)) << State().Get("camera");
    EXPECT_EQ(reset[4], 0.0);
    EXPECT_EQ(reset[5], 0.0);
}

}  // namespace
