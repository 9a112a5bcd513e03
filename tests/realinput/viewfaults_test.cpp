// The area view under a person's hands where it once let the designer down: a cut tile group
// pasted somewhere else, a refused group stamp that must leave the painting mode armed and show
// where it failed, the keyboard's menu on an encounter just drawn, the middle button's drag, the
// turn buttons' tooltips, Resize Area's rows box and its question before objects go, Undo at the
// end of its history, a refused paste's box closed by a click.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "editortest.h"
#include "sweep.h"  // Split

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

// The failure marker's colour on the screen.
constexpr unsigned kMarkerColour = 0xFFFF00;

class ViewFaults : public EditorTest {
protected:
    void OpenClearing() { OpenClearingWithStrip(); }
    void ClickGround(float wx, float wy) {
        int px = 0, py = 0;
        ASSERT_TRUE(PixelOver(wx, wy, px, py)) << "the view does not show " << wx << "," << wy << ": " << Last();
        x->Click(px, py);
    }
    // Pixels of the view drawn in exactly this colour (0xRRGGBB).
    size_t PixelsOf(unsigned colour) {
        size_t count = 0;
        for (unsigned pixel : ViewPixels()) count += pixel == colour ? 1 : 0;
        return count;
    }
    // The captions of the pop-up menu shown now, with the enabled flag; empty when none is shown.
    std::vector<std::string> ShownMenu() {
        std::vector<std::string> items;
        WaitFor([&] { return std::atoi(State().Get("menus").c_str()) > 0; }, 5s);
        for (const std::string& item : Split(State().Get("menu0"), ';'))
            items.push_back(item.substr(0, item.find('|', item.find('|') + 1)));
        return items;
    }
    void CloseMenu() {
        x->Key(XK_Escape);
        WaitFor([&] { return State().Get("menus") == "0"; }, 5s);
    }
    // The editor's windows other than the main window.
    bool BoxShown() {
        for (Window w : x->Stacking())
            if (w != main_ && x->Pid(w) == editor_->Pid()) return true;
        return false;
    }
};

// The pond cut in the terrain selection and pasted on free grass in the clearing's far corner
// lands there: the tiles of the block match among themselves, only its border meets the grass.
TEST_F(ViewFaults, ACutTileGroupPastesOnFreeGrass) {
    ASSERT_NO_FATAL_FAILURE(OpenClearing());
    ASSERT_NO_FATAL_FAILURE(SelectionMode("1"));
    const std::string tiles = State().Get("tiles");
    ASSERT_NE(tiles.find("tsm_pond0"), std::string::npos) << "the clearing has no pond: " << tiles;
    // A band over the pond's four tiles.
    int ax = 0, ay = 0, bx = 0, by = 0;
    ASSERT_TRUE(PixelOver(22.0f, 22.0f, ax, ay) && PixelOver(38.0f, 38.0f, bx, by)) << Last();
    x->MoveTo(ax, ay);
    x->Press();
    for (int i = 1; i <= 8; ++i) x->MoveTo(ax + (bx - ax) * i / 8, ay + (by - ay) * i / 8);
    x->Release();
    std::this_thread::sleep_for(300ms);
    x->Key(XK_x, kControl);
    std::string cut;
    ASSERT_TRUE(WaitFor([&] { return (cut = State().Get("tiles")).find("tsm_pond") == std::string::npos; }, 10s))
        << "Ctrl+X cut no pond: " << Last();
    x->Key(XK_v, kControl);
    ASSERT_TRUE(WaitFor([&] { return State().Get("mode") == "5"; }, 10s)) << "Ctrl+V gave no paste: " << Last();
    ASSERT_NO_FATAL_FAILURE(ClickGround(45.0f, 45.0f));
    std::string pasted;
    ASSERT_TRUE(WaitFor([&] {
        return BoxShown() || (pasted = State().Get("tiles")).find("tsm_pond") != std::string::npos;
    }, 10s)) << Last();
    x->SaveScreenshot(Screenshot("pasted"));
    EXPECT_FALSE(BoxShown()) << "the paste was refused: " << x->Title(x->ActiveWindow());
}

// A second pond stamped onto the first is refused: the view stays in the painting mode with the
// group armed (a left release switches to the selection only after a stamp that was placed), and
// the failure marker stays on the screen, in a colour the red grid and cursor do not have.
TEST_F(ViewFaults, ARefusedGroupStampKeepsThePaintingModeAndShowsWhere) {
    ASSERT_NO_FATAL_FAILURE(OpenClearing());
    ASSERT_NO_FATAL_FAILURE(ChooseLeaf("Groups", "Pond", "0"));
    const std::string tiles = State().Get("tiles");
    // On free grass, the first stamp is placed and switches to the selection, as it should.
    ASSERT_NO_FATAL_FAILURE(ClickGround(45.0f, 12.0f));
    ASSERT_TRUE(WaitFor([&] { return State().Get("tiles") != tiles && State().Get("mode") == "1"; }, 10s))
        << "the pond was not placed: " << Last();
    const size_t markerPixels = PixelsOf(kMarkerColour);
    // The pond again, by way of another leaf: the palette keeps the chosen leaf selected.
    ASSERT_NO_FATAL_FAILURE(ChooseLeaf("Terrain", "Grass", "0"));
    int rx = 0, ry = 0;
    ASSERT_TRUE(State().NodeAt("Pond", rx, ry)) << Last();
    x->Click(rx, ry);
    ASSERT_TRUE(WaitFor([&] { return State().Get("treeselected") == "Pond"; }, 10s)) << Last();
    const std::string placed = State().Get("tiles"), messages = State().Get("messages");
    // Again at the same place, the pointer coming back to the tile it left: no hover test runs.
    ASSERT_NO_FATAL_FAILURE(ClickGround(45.0f, 12.0f));
    ASSERT_TRUE(WaitFor([&] { return State().Get("messages") != messages; }, 10s))
        << "the refused stamp said nothing: " << Last();
    EXPECT_EQ(State().Get("tiles"), placed) << "the second stamp changed the tiles";
    EXPECT_EQ(State().Get("mode"), "0") << "the refused stamp left the painting mode: " << Last();
    EXPECT_NE(State().Get("marker"), "-") << "no failure marker after the refused stamp: " << Last();
    EXPECT_TRUE(WaitFor([&] { return PixelsOf(kMarkerColour) > markerPixels + 20; }, 10s))
        << "the failure marker is not to be seen: " << PixelsOf(kMarkerColour) << " pixels of its colour";
    x->SaveScreenshot(Screenshot("refused"));
}

// An encounter just drawn is selected: Shift+F10 opens the same menu on it as a right click inside
// its outline, not the spawn point entry alone.
TEST_F(ViewFaults, TheKeyboardsMenuOnAJustDrawnEncounterIsTheWholeMenu) {
    ASSERT_NO_FATAL_FAILURE(OpenClearing());
    const Box button = Rect(State(), "encounterbutton");
    ASSERT_GT(button.width, 0) << Last();
    x->Click(button.CentreX(), button.CentreY());
    ASSERT_NO_FATAL_FAILURE(ChooseLeaf("Wild_Encounters", "Beasts_of_the_Wood", "10"));
    const int encounters = std::atoi(State().Get("counts").substr(State().Get("counts").find("encounter:") + 10).c_str());
    int px = 0, py = 0;
    for (const auto& [wx, wy] : {std::pair{14.0f, 14.0f}, {24.0f, 14.0f}}) {
        ASSERT_TRUE(PixelOver(wx, wy, px, py)) << Last();
        x->Click(px, py);
        std::this_thread::sleep_for(600ms);  // two clicks, not a double click
    }
    ASSERT_TRUE(PixelOver(24.0f, 24.0f, px, py)) << Last();
    x->Click(px, py);
    x->Click(px, py);
    ASSERT_TRUE(WaitFor([&] { return State().Get("mode") == "7"; }, 10s)) << "the outline did not end: " << Last();
    const std::string counts = State().Get("counts");
    ASSERT_EQ(std::atoi(counts.substr(counts.find("encounter:") + 10).c_str()), encounters + 1) << Last();
    x->Key(XK_F10, kShift);
    const std::vector<std::string> byKeys = ShownMenu();
    CloseMenu();
    ASSERT_TRUE(PixelOver(21.0f, 16.0f, px, py)) << Last();
    std::this_thread::sleep_for(600ms);
    x->Click(px, py, 3);
    const std::vector<std::string> byMouse = ShownMenu();
    CloseMenu();
    ASSERT_GT(byMouse.size(), 1u) << "a right click in the outline showed no whole menu: " << Last();
    EXPECT_EQ(byKeys, byMouse) << "Shift+F10 and the right click show different menus";
}

// A middle drag turns the camera around the point it looks at, in the tile selection, the object
// selection and with a terrain armed: the camera's yaw changes, the point it looks at and the
// mode stay. The first drag's press comes soon after the middle click that gave the view the
// keyboard, as the toolkit's double click.
TEST_F(ViewFaults, AMiddleDragOrbitsTheCamera) {
    ASSERT_NO_FATAL_FAILURE(OpenClearing());
    for (const std::string mode : {"1", "7", "0"}) {
        SCOPED_TRACE("mode " + mode);
        if (mode == "7") {
            ASSERT_NO_FATAL_FAILURE(SelectionMode("7"));
        } else if (mode == "0") {
            ASSERT_NO_FATAL_FAILURE(ChooseLeaf("Terrain", "Grass", "0"));
        }
        const std::vector<double> before = State().Numbers("camera");
        ASSERT_EQ(before.size(), 6u) << Last();
        const int cx = view_.CentreX(), cy = view_.CentreY();
        x->MoveTo(cx, cy);
        x->Press(2);
        for (int i = 1; i <= 10; ++i) x->MoveTo(cx + 8 * i, cy);
        x->Release(2);
        std::vector<double> after;
        ASSERT_TRUE(WaitFor([&] {
            after = State().Numbers("camera");
            return after.size() == 6 && after[4] != before[4];
        }, 10s)) << "the drag did not turn the camera: " << Last();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], before[i], 0.01) << "the point looked at moved";
        EXPECT_TRUE(WaitFor([&] { return State().Get("mode") == mode; }, 10s)) << "the drag left the mode: " << Last();
    }
}

// The strip's selection turn buttons turn while held, a little every frame: their tooltips say
// so, as a click alone turns by a step too small to see.
TEST_F(ViewFaults, TheTurnButtonsTooltipsSayToHoldThem) {
    ASSERT_NO_FATAL_FAILURE(OpenClearing());
    for (const std::string name : {"bGobRotateClockwise", "bGobRotateCounter"}) {
        SCOPED_TRACE(name);
        const std::string strip = State().Get("strip");
        const size_t at = strip.find(name + "|");
        ASSERT_NE(at, std::string::npos) << "the strip does not show the button: " << Last();
        int bx = 0, by = 0;
        ASSERT_TRUE(PointOf(strip.substr(at + name.size() + 1), bx, by)) << strip;
        // A tip that did not come (seen once on a machine busy beside the whole suite) is asked
        // for again as a person does: the pointer away and back.
        std::string tip;
        bool says = false;
        for (int hover = 0; hover < 5 && !says; ++hover) {
            x->MoveTo(view_.CentreX(), view_.CentreY());
            x->MoveTo(bx, by);
            says = WaitFor([&] {
                tip = State().Get("tooltip");
                return tip.find("Turn") != std::string::npos && tip.find("held") != std::string::npos;
            }, 4s);
        }
        EXPECT_TRUE(says) << "the tooltip does not say to hold the button: " << tip;
    }
}

// Resize Area: the rows box cuts 40 to 32 as it is typed; a smaller area asks before the objects
// beyond its new edge are deleted, and Cancel there keeps the area and its objects as they were.
class ResizeArea : public Sweep {};

TEST_F(ResizeArea, TheRowsBoxKeepsItsRangeAndObjectsGoOnlyAfterAQuestion) {
    Open();
    ASSERT_FALSE(HasFatalFailure());
    const std::string tiles = State().Get("tiles"), counts = State().Get("counts"), undo = State().Get("undo");
    bool checked = false;
    ASSERT_TRUE(ChooseFromMainMenu({"&Edit", "Resi&ze_Area"}, kMouse, checked)) << Last();
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "frmAreaResize"; }, 10s)) << Last();
    for (int tab = 0; tab < 12 && State().Get("focus") != "eRows"; ++tab) {
        const std::string focus = State().Get("focus");
        x->Key(XK_Tab);
        WaitFor([&] { return State().Get("focus") != focus; }, 2s);
    }
    ASSERT_EQ(State().Get("focus"), "eRows") << Last();
    const auto typeRows = [&](const std::string& text) {
        x->Key(XK_End);
        for (int i = 0; i < 3; ++i) x->Key(XK_BackSpace);
        ASSERT_TRUE(WaitFor([&] { return State().Get("text").empty() || State().Get("text") == "-"; }, 5s)) << Last();
        x->Type(text);
    };
    ASSERT_NO_FATAL_FAILURE(typeRows("40"));
    std::string text;
    EXPECT_TRUE(WaitFor([&] { return (text = State().Get("text")) == "32"; }, 5s)) << "the rows box holds " << text;
    ASSERT_NO_FATAL_FAILURE(typeRows("3"));
    ASSERT_TRUE(WaitFor([&] { return State().Get("text") == "3"; }, 5s)) << Last();
    ASSERT_TRUE(ClickButton("OK")) << Last();
    // The form closes and a question stands in its place, nothing deleted yet.
    ASSERT_TRUE(WaitFor([&] {
        const Window top = TopOther();
        return top != 0 && State().Get("form") != "frmAreaResize" && x->ActiveWindow() == top;
    }, 10s)) << "no question after OK: " << Windows();
    EXPECT_EQ(State().Get("counts"), counts) << "objects were deleted before the question";
    EXPECT_EQ(State().Get("tiles"), tiles) << "the area changed before the question";
    ASSERT_TRUE(ClickButton("Cancel")) << "the question offers no Cancel: " << Last();
    ASSERT_TRUE(WaitFor([&] { return Others().empty(); }, 10s)) << Windows();
    EXPECT_EQ(State().Get("counts"), counts) << "Cancel did not keep the objects";
    EXPECT_EQ(State().Get("tiles"), tiles) << "Cancel did not keep the area";
    EXPECT_EQ(State().Get("undo"), undo) << "Cancel left an undo step";
}

// The area keeps its 32 newest steps: 33 strokes leave 32 to undo, and once Ctrl+Z has taken them
// all back, Undo is greyed on the tool bar and in the Edit menu.
TEST_F(ResizeArea, UndoGreysOutAtTheEndOfItsKeptSteps) {
    Open();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(ChooseLeaf("Terrain", "Rock", "0"));
    const auto undoShown = [&](const EditorState& state) {
        bool button = false, item = false;
        for (const MenuEntry& b : EntriesOf(state.Get("toolbuttons")))
            if (b.caption == "sbUndo") button = b.enabled;
        for (const MenuEntry& e : EntriesOf(state.Get("mainmenu")))
            if (Plain(e.caption) == "Edit>Undo") item = e.enabled;
        return std::pair{button, item};
    };
    // A corner away from the pond, painted rock and grass in turn: each click one step.
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(10.0f, 40.0f, px, py)) << Last();
    for (int stroke = 1; stroke <= 33; ++stroke) {
        const std::string terrain = State().Get("terrain");
        if (stroke > 1) {
            ASSERT_NO_FATAL_FAILURE(ChooseLeaf("Terrain", stroke % 2 == 1 ? "Rock" : "Grass", "0"));
        }
        x->Click(px, py);
        ASSERT_TRUE(WaitFor([&] { return State().Get("terrain") != terrain; }, 10s))
            << "stroke " << stroke << " painted nothing: " << Last();
    }
    ASSERT_EQ(State().Get("undo"), "32,0") << "the history keeps other than its 32 newest steps";
    ASSERT_TRUE(WaitFor([&] { return undoShown(State()) == std::pair{true, true}; }, 5s))
        << "Undo is not enabled with steps to undo: " << Last();
    for (int step = 31; step >= 0; --step) {
        x->Key(XK_z, kControl);
        ASSERT_TRUE(WaitFor([&] { return State().Get("undo") == std::to_string(step) + "," + std::to_string(32 - step); },
                            10s)) << "Ctrl+Z took back no step: " << Last();
    }
    std::pair<bool, bool> shown{true, true};
    EXPECT_TRUE(WaitFor([&] { return (shown = undoShown(State())) == std::pair{false, false}; }, 5s))
        << "with nothing left to undo, Undo is enabled: tool button " << shown.first << ", menu item " << shown.second;
}

// A tile pasted over the pond is refused with a box, which the press that pasted opened while
// the view held the mouse: a click on its OK closes it, and the paste can go on.
TEST_F(ResizeArea, ARefusedPastesBoxClosesOnAClick) {
    Open();
    ASSERT_FALSE(HasFatalFailure());
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(45.0f, 45.0f, px, py)) << Last();
    x->Click(px, py);
    std::this_thread::sleep_for(600ms);
    x->Key(XK_c, kControl);
    x->Key(XK_v, kControl);
    ASSERT_TRUE(WaitFor([&] { return State().Get("mode") == "5"; }, 10s)) << "Ctrl+V gave no paste: " << Last();
    ASSERT_TRUE(PixelOver(25.0f, 25.0f, px, py)) << Last();
    x->Click(px, py);
    Window box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = TopOther()) != 0 && x->ActiveWindow() == box && State().ok; }, 10s))
        << "the paste over the pond was not refused: " << Windows();
    ASSERT_TRUE(ClickButton("OK")) << Last();
    EXPECT_TRUE(WaitFor([&] { return Others().empty(); }, 10s)) << "a click on OK left the box: " << Windows();
    EXPECT_EQ(State().Get("mode"), "5") << "the refused paste ended the paste mode";
    x->Key(XK_Escape);
}

}  // namespace
