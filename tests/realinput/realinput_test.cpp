// The editor under a person's hands: the built program on the sample user folder, under a real
// window manager, driven through the X server's XTest extension (key codes, the keypad with and
// without Num Lock, pointer clicks) and watched from outside: the windows' titles, states,
// geometry, owners and stacking, the files it saves, its CPU time, the screen, and its read-only
// state report for what no window shows (the camera, the focused control, the terrain).
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

class RealInputTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        if (HasFatalFailure()) return;
        x->SetNumLock(true);
    }

    // A window of the editor other than the main window; 0 when none.
    Window OtherWindow() {
        for (Window w : x->Stacking())
            if (w != main_ && x->Pid(w) == editor_->Pid()) return w;
        return 0;
    }

    EditorState State() {
        EditorState state = EditorTest::State();
        EXPECT_TRUE(state.ok) << "the editor did not answer its state report";
        return state;
    }

    // Opens an area of the module with double-clicks on the contents rows, and waits for its view.
    void OpenArea(const std::string& rowText) {
        int rx = 0, ry = 0;
        if (!State().NodeAt(rowText, rx, ry, "items")) {
            ASSERT_TRUE(WaitFor([&] { return State().NodeAt("Areas", rx, ry, "items"); }, 30s)) << State().Get("items");
            x->Click(rx, ry);
            x->Click(rx, ry);
        }
        ASSERT_TRUE(WaitFor([&] { return State().NodeAt(rowText, rx, ry, "items"); }, 30s))
            << "no contents row " << rowText << ": " << State().Get("items");
        x->Click(rx, ry);
        x->Click(rx, ry);
        ASSERT_TRUE(WaitFor([&] { return !State().Get("view").empty(); }, 60s)) << "the area view did not open";
        view_ = Rect(State(), "view");
    }

    // Clicks into the area view, the contents tree or the palette, where a click changes nothing
    // of the module, and waits until it has the keyboard.
    void FocusOn(const std::string& where) {
        const EditorState state = State();
        const Box box = Rect(state, where);
        ASSERT_GT(box.width, 0) << where << " is not shown";
        // The middle button in the view only drags the camera; below a tree's last row is no row.
        if (where == "view") x->Click(box.CentreX(), box.CentreY(), 2);
        else x->Click(box.CentreX(), box.y + box.height - 6);
        // The program itself has taken the activation back from a dialog that just closed.
        ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "frmFrame"; }, 10s))
            << "the main window is not the active form: " << State().Get("form");
        // The layer keeps the view's focus on the viewer's own form, which the report does not
        // see: the view's cases show it by what its keys do.
        if (where == "view") {
            State();
            return;
        }
        const std::string focus = where == "contents" ? "tvMain" : "";
        ASSERT_TRUE(WaitFor([&] {
            const std::string now = State().Get("focus");
            return focus.empty() ? now.rfind("tv", 0) == 0 && now != "tvMain" : now == focus;
        }, 10s)) << where << " did not take the keyboard: " << State().Get("focus");
    }

    // The area view's pixels on the screen.
    std::vector<unsigned> ViewPixels() { return x->Pixels(view_); }
    // Waits until the view shows something other than `before`: it was drawn again.
    bool Redrawn(const std::vector<unsigned>& before) {
        return WaitFor([&] { return ViewPixels() != before; }, 10s);
    }

    // The screen point over a ground point, from the camera the state report gives: the area
    // view opens looking straight down (no yaw, no pitch) with a 45 degree field of view.
    bool PixelOver(float wx, float wy, int& px, int& py) {
        const std::vector<double> camera = State().Numbers("camera");
        if (camera.size() != 6 || camera[4] != 0.0 || camera[5] != 0.0) return false;
        const double perUnit = (view_.height / 2.0) / (camera[3] * std::tan(22.5 * M_PI / 180.0));
        px = view_.x + static_cast<int>(std::lround(view_.width / 2.0 + (wx - camera[0]) * perUnit));
        py = view_.y + static_cast<int>(std::lround(view_.height / 2.0 - (wy - camera[1]) * perUnit));
        return px > view_.x && px < view_.x + view_.width && py > view_.y && py < view_.y + view_.height;
    }

    int Creatures() { return std::atoi(State().Get("creatures").c_str()); }
    // In object mode, a click on the clearing's last creature selects it alone.
    void SelectLastCreature() {
        const std::vector<double> at = State().Numbers("creature");
        ASSERT_EQ(at.size(), 2u) << "the clearing has no creature";
        int px = 0, py = 0;
        ASSERT_TRUE(PixelOver(static_cast<float>(at[0]), static_cast<float>(at[1]), px, py))
            << "the view does not show the creature: " << State().Get("camera");
        x->Click(px, py);
        ASSERT_TRUE(WaitFor([&] { return State().Get("selected") == "1"; }, 10s)) << "the click selected nothing";
    }

    Box view_;
};

}  // namespace

// The pixels of two pictures of one region that differ.
size_t Differing(const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += a[i] != b[i] ? 1 : 0;
    return count;
}

bool Overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The part of a picture of the whole screen that lies in the region.
std::vector<unsigned> Part(const std::vector<unsigned>& screen, const Box& whole, const Box& region) {
    std::vector<unsigned> part;
    for (int row = region.y; row < region.y + region.height; ++row)
        for (int column = region.x; column < region.x + region.width; ++column)
            if (row >= 0 && row < whole.height && column >= 0 && column < whole.width)
                part.push_back(screen[static_cast<size_t>(row) * static_cast<size_t>(whole.width) + static_cast<size_t>(column)]);
    return part;
}

// ---- Shortcuts: every shortcut of the main window's menus and actions works whichever of its
// controls has the keyboard, also right after a dialog closed; Alt and a menu's mnemonic open
// that menu.

// A shortcut that opens a window of the editor, and the key that closes that window again.
struct Opener {
    const char* name;
    unsigned long keysym;
    unsigned modifiers;
    unsigned long closeKeysym = XK_Escape;
    unsigned closeModifiers = 0;
    unsigned long confirmKeysym = 0;  // answers the question the closing asks; 0: it asks none
};

class Shortcuts : public RealInputTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Gives `where` the keyboard, presses the shortcut and waits for a window of the editor that
    // takes the activation; closes it with its key and waits until the main window is active
    // again. The window's title is returned; empty when any of it failed.
    std::string OpensAndCloses(const std::string& where, const Opener& o, const std::string& shot = "") {
        FocusOn(where);
        x->Key(o.keysym, o.modifiers);
        Window window = 0;
        EXPECT_TRUE(WaitFor([&] { return (window = OtherWindow()) != 0 && x->ActiveWindow() == window; }, 20s))
            << o.name << " opened no window that has the keyboard";
        if (window == 0) return {};
        const std::string title = x->Title(window);
        if (!shot.empty()) x->SaveScreenshot(Screenshot(shot));
        x->Key(o.closeKeysym, o.closeModifiers);
        if (o.confirmKeysym != 0) {
            Window question = 0;
            EXPECT_TRUE(WaitFor([&] {
                const Window active = x->ActiveWindow();
                return active != window && active != main_ && (question = active) != 0 && x->Pid(active) == editor_->Pid();
            }, 10s)) << "closing what " << o.name << " opened asked nothing";
            x->Key(o.confirmKeysym);
        }
        bool closed = WaitFor([&] { return OtherWindow() == 0; }, 10s);
        EXPECT_TRUE(closed) << "what " << o.name << " opened stayed: " << title;
        closed = closed && WaitFor([&] { return x->ActiveWindow() == main_; }, 10s);
        EXPECT_TRUE(closed) << "the main window is not active after " << o.name << " and " << title;
        // Gone from the screen, the window no longer holds the program in its modal loop.
        closed = closed && WaitFor([&] { return State().Get("modal") == "-"; }, 10s);
        EXPECT_TRUE(closed) << title << " is still modal: " << State().Get("modal");
        return closed ? title : std::string();
    }
    bool Marked() {
        const std::string title = x->Title(main_);
        return !title.empty() && title.back() == '*';
    }
};

TEST_P(Shortcuts, TheWindowsShortcutsWorkFromTheControl) {
    const std::string where = GetParam();
    Start(true);
    OpenArea("Sample_Clearing");

    // F11 hides the panes for the full-screen view and brings them back.
    FocusOn(where);
    x->Key(XK_F11);
    EXPECT_TRUE(WaitFor([&] { return State().Get("contents").empty(); }, 10s)) << "F11 did not hide the panes";
    x->Key(XK_F11);
    EXPECT_TRUE(WaitFor([&] { return !State().Get("contents").empty(); }, 10s)) << "F11 did not bring them back";

    // F5 refreshes the view's static geometry and reseats the objects on it.
    FocusOn(where);
    const std::string refreshed = State().Get("refreshed");
    ASSERT_FALSE(refreshed.empty()) << Last();
    x->Key(XK_F5);
    EXPECT_TRUE(WaitFor([&] { return State().Get("refreshed") != refreshed; }, 10s)) << "F5 did not refresh the view";

    // F10 toggles the selection mode between terrain and objects.
    FocusOn(where);
    const std::string mode = State().Get("mode");
    x->Key(XK_F10);
    EXPECT_TRUE(WaitFor([&] { return State().Get("mode") != mode; }, 10s)) << "F10 did not change the mode";
    x->Key(XK_F10);
    EXPECT_TRUE(WaitFor([&] { return State().Get("mode") == mode; }, 10s)) << "F10 did not change it back";

    // Ctrl+O opens the module chooser, a modal dialog; once Escape closed it, the window's
    // shortcuts work at once, without a click.
    FocusOn(where);
    for (const char* round : {"first", "right after the dialog closed"}) {
        x->Key(XK_o, kControl);
        Window dialog = 0;
        EXPECT_TRUE(WaitFor([&] { return (dialog = OtherWindow()) != 0; }, 20s)) << "Ctrl+O opened no window, " << round;
        EXPECT_TRUE(WaitFor([&] { return x->ActiveWindow() == dialog; }, 10s));
        x->Key(XK_Escape);
        EXPECT_TRUE(WaitFor([&] { return OtherWindow() == 0; }, 10s)) << "Escape did not close the chooser";
        EXPECT_TRUE(WaitFor([&] { return x->ActiveWindow() == main_; }, 10s));
    }

    // The wizards' and the editors' shortcuts open their windows, and Build's test run, with no
    // game beside the editor, says so in a box. Escape closes them; the conversation and script
    // editors and the plot wizard, which have no cancel button, are closed by the window manager.
    const std::pair<Opener, const char*> windows[] = {
        {{"Ctrl+Alt+A", XK_a, kControl | kAlt}, "Area Wizard"},
        {{"Ctrl+Alt+F", XK_f, kControl | kAlt}, "Faction Editor"},
        {{"Ctrl+Alt+J", XK_j, kControl | kAlt}, "Journal Editor"},
        {{"Ctrl+Alt+S", XK_s, kControl | kAlt, XK_F4, kAlt}, "Script Editor"},
        {{"Ctrl+Alt+C", XK_c, kControl | kAlt}, "Creature Wizard"},
        {{"Ctrl+Alt+I", XK_i, kControl | kAlt}, "Item Wizard"},
        {{"Ctrl+Alt+P", XK_p, kControl | kAlt, XK_F4, kAlt}, "Plot Wizard"},
        {{"Ctrl+Alt+V", XK_v, kControl | kAlt, XK_F4, kAlt}, "Conversation Editor"},
        {{"F9", XK_F9, 0}, "Warning"},
    };
    for (const auto& [o, title] : windows) {
        const std::string shown = OpensAndCloses(where, o);
        ASSERT_FALSE(shown.empty()) << o.name;
        EXPECT_NE(shown.find(title), std::string::npos) << o.name << " opened " << shown << ", not the " << title;
    }

    // Alt and each menu's mnemonic open that menu; Escape closes it.
    for (const char* menu : {"file", "edit", "view", "environment", "build", "tools", "wizards", "help"}) {
        const unsigned long mnemonic = std::string(menu) == "environment" ? XK_n : static_cast<unsigned long>(menu[0]);
        FocusOn(where);
        const Box screen = x->Screen();
        const std::vector<unsigned> before = x->Pixels(screen);
        x->Key(mnemonic, kAlt);
        // Open, and drawn: a menu not drawn yet still shows what was beneath it.
        EXPECT_TRUE(WaitFor([&] {
            const std::vector<Box> popups = x->MappedPopups();
            if (popups.empty()) return false;
            const std::vector<unsigned> beneath = Part(before, screen, popups.back());
            return beneath.size() == static_cast<size_t>(popups.back().width) * static_cast<size_t>(popups.back().height) &&
                   Differing(x->Pixels(popups.back()), beneath) * 100 > beneath.size() * 3;
        }, 10s)) << "Alt+" << menu[0] << " opened no menu";
        x->SaveScreenshot(Screenshot(std::string(menu) + "menu"));
        x->Key(XK_Escape);
        x->Key(XK_Escape);
        EXPECT_TRUE(WaitFor([&] { return x->MappedPopupCount() == 0; }, 10s)) << "the " << menu << " menu stayed open";
    }

    // The clipboard and the undo list, on the clearing's last creature chosen in the view: Ctrl+C
    // copies it (Paste was off until then), Ctrl+V starts placing the copy, Ctrl+X cuts it,
    // Ctrl+Z brings it back, Ctrl+Shift+Z cuts it again.
    FocusOn(where);
    x->Key(XK_F10);
    ASSERT_TRUE(WaitFor([&] { return State().Get("mode") != mode; }, 10s)) << "F10 did not change the mode";
    const std::string objects = State().Get("mode");
    const int count = Creatures();
    ASSERT_NO_FATAL_FAILURE(SelectLastCreature());
    FocusOn(where);
    ASSERT_EQ(State().Get("selected"), "1") << "giving " << where << " the keyboard changed the view's selection";
    x->Key(XK_c, kControl);
    x->Key(XK_v, kControl);
    EXPECT_TRUE(WaitFor([&] { return State().Get("mode") != objects; }, 10s))
        << "Ctrl+C then Ctrl+V did not start placing a copy: mode " << State().Get("mode");
    EXPECT_EQ(Creatures(), count) << "Ctrl+C or Ctrl+V changed the creatures";
    // The selection mode's buttons end the placing; the creature is chosen again.
    x->Key(XK_F10);
    ASSERT_TRUE(WaitFor([&] { return State().Get("mode") == mode; }, 10s)) << State().Get("mode");
    x->Key(XK_F10);
    ASSERT_TRUE(WaitFor([&] { return State().Get("mode") == objects; }, 10s)) << State().Get("mode");
    ASSERT_NO_FATAL_FAILURE(SelectLastCreature());
    FocusOn(where);
    x->Key(XK_x, kControl);
    EXPECT_TRUE(WaitFor([&] { return Creatures() == count - 1; }, 10s)) << "Ctrl+X cut nothing";
    EXPECT_TRUE(WaitFor([&] { return Marked(); }, 10s)) << "the cut did not mark the module: " << x->Title(main_);
    x->Key(XK_z, kControl);
    EXPECT_TRUE(WaitFor([&] { return Creatures() == count; }, 10s)) << "Ctrl+Z did not bring the creature back";
    x->Key(XK_z, kControl | kShift);
    EXPECT_TRUE(WaitFor([&] { return Creatures() == count - 1; }, 10s)) << "Ctrl+Shift+Z did not cut it again";

    // With the module modified, New, the module wizard, Exit and the test run first ask whether
    // to save it; Escape cancels and keeps the module and the work.
    for (const Opener& o : {Opener{"Ctrl+N", XK_n, kControl}, Opener{"Ctrl+Alt+M", XK_m, kControl | kAlt},
                            Opener{"Alt+X", XK_x, kAlt}, Opener{"F9", XK_F9, 0}}) {
        ASSERT_FALSE(OpensAndCloses(where, o).empty()) << o.name;
        EXPECT_TRUE(Marked()) << "cancelling what " << o.name << " asked dropped the work: " << x->Title(main_);
        EXPECT_EQ(Creatures(), count - 1) << o.name;
    }

    // Ctrl+S saves the module: the file is written and the title loses its mark.
    const long long before = ModifiedTime(ModulePath());
    FocusOn(where);
    x->Key(XK_s, kControl);
    EXPECT_TRUE(WaitFor([&] { return !Marked(); }, 60s)) << "Ctrl+S did not save: " << x->Title(main_);
    EXPECT_TRUE(WaitFor([&] { return ModifiedTime(ModulePath()) != before; }, 10s)) << "the module file was not written";

    // Saved, New closes the module and opens the module wizard; Escape cancels the wizard once
    // its question is answered Yes. The module wizard's own shortcut then opens it again, from the
    // contents pane, the one control left without a module.
    const Opener newModule{"Ctrl+N", XK_n, kControl, XK_Escape, 0, XK_y};
    const std::string wizard = OpensAndCloses(where, newModule, "newwizard");
    EXPECT_NE(wizard.find("Module Wizard"), std::string::npos) << "Ctrl+N opened " << wizard;
    EXPECT_EQ(State().Get("viewer"), "-") << "the module stayed open";
    const Opener moduleWizard{"Ctrl+Alt+M", XK_m, kControl | kAlt, XK_Escape, 0, XK_y};
    const std::string again = OpensAndCloses("contents", moduleWizard);
    EXPECT_NE(again.find("Module Wizard"), std::string::npos) << "Ctrl+Alt+M opened " << again;
}

INSTANTIATE_TEST_SUITE_P(FromEveryControl, Shortcuts, ::testing::Values("view", "contents", "palette"),
                         [](const auto& info) { return std::string(info.param); });

// ---- The view's selection and the module from the keyboard: Delete deletes what the view has
// selected only while the view has the keyboard, Ctrl+Z brings it back, Ctrl+S saves the module.

class ViewShortcuts : public RealInputTest {
protected:
    // Once the mark after them is answered, every key pressed before it was handled.
    void KeysHandled() { EXPECT_TRUE(Settled().ok) << "the editor did not answer the mark after the keys"; }
};

TEST_F(ViewShortcuts, DeleteUndoAndSaveFromTheKeyboard) {
    Start(true);
    OpenArea("Sample_Clearing");
    FocusOn("view");
    // Select Objects (F10), then a click on the clearing's last creature selects it.
    const std::string terrain = State().Get("mode");
    x->Key(XK_F10);
    ASSERT_TRUE(WaitFor([&] { return State().Get("mode") != terrain; }, 10s)) << "F10 did not change the mode";
    const int count = Creatures();
    ASSERT_NO_FATAL_FAILURE(SelectLastCreature());

    // The contents tree selects the creature's leaf with it, and Delete there deletes that leaf;
    // on a row that is no object, Delete is the tree's and leaves the view's selection alone.
    int rx = 0, ry = 0;
    ASSERT_TRUE(State().NodeAt("Areas", rx, ry, "items")) << State().Get("items");
    x->Click(rx, ry);
    ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "tvMain"; }, 10s)) << "the tree did not take the keyboard";
    ASSERT_EQ(State().Get("selected"), "1") << "choosing the Areas row changed the view's selection";
    x->Key(XK_Delete);
    KeysHandled();
    EXPECT_EQ(Creatures(), count) << "Delete in the contents tree deleted the view's selection";
    EXPECT_EQ(State().Get("selected"), "1");
    EXPECT_EQ(x->Title(main_).find('*'), std::string::npos) << "the module is marked modified";

    // Delete in the view deletes the selected creature; Ctrl+Z brings it back. The program says the
    // deletion is done by marking the module modified (a person waits for that, however long the
    // program takes: under the sanitizers beside the whole suite it took more than ten seconds);
    // the creatures are counted then.
    FocusOn("view");
    x->Key(XK_Delete);
    ASSERT_TRUE(WaitFor([&] { return x->Title(main_).find('*') != std::string::npos; }, 60s))
        << "Delete in the view did not mark the module modified: " << x->Title(main_);
    EXPECT_EQ(Creatures(), count - 1) << "Delete in the view deleted nothing";
    x->Key(XK_z, kControl);
    EXPECT_TRUE(WaitFor([&] { return Creatures() == count; }, 10s)) << "Ctrl+Z did not bring the creature back";

    // Ctrl+S saves the modified module: the file is written and the title loses its mark.
    const long long before = ModifiedTime(ModulePath());
    ASSERT_GT(before, 0) << ModulePath();
    ASSERT_NE(x->Title(main_).find('*'), std::string::npos) << x->Title(main_);
    x->Key(XK_s, kControl);
    EXPECT_TRUE(WaitFor([&] { return x->Title(main_).find('*') == std::string::npos; }, 60s))
        << "Ctrl+S did not save: " << x->Title(main_);
    EXPECT_TRUE(WaitFor([&] { return ModifiedTime(ModulePath()) != before; }, 10s)) << "the module file was not written";
    x->SaveScreenshot(Screenshot("saved"));
}

// ---- The camera: the keypad with and without Num Lock, and the arrow keys, with the view's focus.

struct CameraCase {
    const char* name;
    unsigned long keysym;
    bool numLock;
    const char* changes;  // "look", "distance", "yaw", "pitch" or "reset"
};

class Camera : public RealInputTest {};

TEST_F(Camera, TheKeypadAndTheArrowKeysMoveTheCamera) {
    const CameraCase cases[] = {
        {"keypad 8", XK_KP_8, true, "look"},       {"keypad 8 without Num Lock", XK_KP_8, false, "look"},
        {"keypad 2", XK_KP_2, true, "look"},       {"keypad 2 without Num Lock", XK_KP_2, false, "look"},
        {"keypad 4", XK_KP_4, true, "look"},       {"keypad 6 without Num Lock", XK_KP_6, false, "look"},
        {"keypad 7", XK_KP_7, true, "yaw"},        {"keypad 9 without Num Lock", XK_KP_9, false, "yaw"},
        {"keypad 3", XK_KP_3, true, "pitch"},      {"keypad 1 without Num Lock", XK_KP_1, false, "pitch"},
        {"keypad +", XK_KP_Add, true, "distance"}, {"keypad -", XK_KP_Subtract, false, "distance"},
        {"Up", XK_Up, true, "look"},               {"Down", XK_Down, true, "look"},
        {"Left", XK_Left, false, "look"},          {"Right", XK_Right, false, "look"},
        {"keypad 5", XK_KP_5, true, "reset"},      {"keypad 3 again", XK_KP_3, false, "pitch"},
        {"keypad 5 without Num Lock", XK_KP_5, false, "reset"},
    };
    Start(true);
    OpenArea("Sample_Clearing");
    FocusOn("view");
    for (const CameraCase& c : cases) {
        x->SetNumLock(c.numLock);
        const std::vector<double> before = State().Numbers("camera");
        ASSERT_EQ(before.size(), 6u);
        const std::vector<unsigned> shown = ViewPixels();
        x->Key(c.keysym);
        std::vector<double> after;
        const bool moved = WaitFor([&] { return (after = State().Numbers("camera")) != before; }, 5s);
        if (std::string(c.changes) == "reset") {
            EXPECT_TRUE(moved) << c.name;
            EXPECT_TRUE(Redrawn(shown)) << c.name << " reset the camera but the view was not drawn again";
            ASSERT_EQ(after.size(), 6u);
            EXPECT_NEAR(after[3], 50.0, 1e-3) << c.name;
            EXPECT_EQ(after[4], 0.0) << c.name;
            EXPECT_EQ(after[5], 0.0) << c.name;
            continue;
        }
        ASSERT_TRUE(moved) << c.name << " did not move the camera";
        // The view draws only when something changed: the move must reach the screen.
        EXPECT_TRUE(Redrawn(shown)) << c.name << " moved the camera but the view was not drawn again";
        const bool look = after[0] != before[0] || after[1] != before[1];
        const std::string changes = c.changes;
        EXPECT_EQ(look, changes == "look") << c.name;
        EXPECT_EQ(after[3] != before[3], changes == "distance") << c.name;
        EXPECT_EQ(after[4] != before[4], changes == "yaw") << c.name;
        EXPECT_EQ(after[5] != before[5], changes == "pitch") << c.name;
    }
    x->SetNumLock(true);
}

// ---- Window state: maximised stays maximised through caption changes, and modal dialogs are
// owned by the main window, above it and on the screen.

class WindowState : public RealInputTest {
protected:
    void ExpectMaximised(const Box& maximised, const char* after) {
        EXPECT_TRUE(x->HasState(main_, "_NET_WM_STATE_MAXIMIZED_VERT")) << after;
        EXPECT_TRUE(x->HasState(main_, "_NET_WM_STATE_MAXIMIZED_HORZ")) << after;
        const Box now = x->Geometry(main_);
        EXPECT_EQ(now.width, maximised.width) << after;
        EXPECT_EQ(now.height, maximised.height) << after;
        EXPECT_EQ(now.y, maximised.y) << after;
    }
    // The modal dialog now open: owned by the main window, above it, wholly on the screen.
    void ExpectOwnedModal(Window dialog, const char* what) {
        EXPECT_EQ(x->TransientFor(dialog), main_) << what << " is not owned by the main window";
        const std::vector<Window> stack = x->Stacking();
        const auto mainAt = std::find(stack.begin(), stack.end(), main_);
        const auto dialogAt = std::find(stack.begin(), stack.end(), dialog);
        EXPECT_TRUE(dialogAt > mainAt) << what << " is below the main window";
        const Box frame = x->FrameGeometry(dialog), screen = x->Screen();
        EXPECT_GE(frame.x, 0) << what;
        EXPECT_GE(frame.y, 0) << what << "'s title bar is above the screen";
        EXPECT_LE(frame.x + frame.width, screen.width) << what;
        EXPECT_LE(frame.y + frame.height, screen.height) << what;
    }
};

// A first start, with no window size stored yet, opens the main window maximised; once the
// designer has left it in its normal state, the next start brings that back.
TEST_F(WindowState, TheFirstStartIsMaximisedANormalWindowComesBackNormal) {
    // A window section with no size in it: nothing stored yet.
    Start(false, "kr_sample", "[Start Up]\r\nShow Welcome=0\r\nCPU Affinity=-1\r\n[Application]\r\n");
    Box covered;
    ASSERT_TRUE(WaitFor([&] {
        return x->HasState(main_, "_NET_WM_STATE_MAXIMIZED_VERT") && x->HasState(main_, "_NET_WM_STATE_MAXIMIZED_HORZ") &&
               x->FrameCoversScreen(main_, covered);
    }, 10s)) << "the first start's window is at " << covered.x << "," << covered.y << " " << covered.width << "x"
             << covered.height << ", not maximised: " << Windows();
    x->SaveScreenshot(Screenshot("first"));
    // Restored with a double-click on its title bar, then closed.
    x->Maximise(main_);
    ASSERT_TRUE(WaitFor([&] { return !x->HasState(main_, "_NET_WM_STATE_MAXIMIZED_VERT"); }, 10s)) << Windows();
    x->Key(XK_F4, kAlt);
    ASSERT_TRUE(WaitFor([&] { return !editor_->Running(); }, 30s)) << "the editor did not end: " << Windows();
    const std::string settings = Settings();
    Start(false, "kr_sample", settings, ".again");
    WaitFor([&] { return false; }, 1s);
    EXPECT_FALSE(x->HasState(main_, "_NET_WM_STATE_MAXIMIZED_VERT")) << "a normal window came back maximised";
}

TEST_F(WindowState, MaximisedStaysMaximisedAndDialogsStayAboveAndTakeTyping) {
    Start(true);
    OpenArea("Sample_Clearing");
    x->Maximise(main_);
    ASSERT_TRUE(WaitFor([&] { return x->HasState(main_, "_NET_WM_STATE_MAXIMIZED_VERT"); }, 10s))
        << "the window manager did not maximise the window";
    // The window manager moves and sizes the frame in steps: the maximised geometry is taken once
    // the frame covers the screen.
    Box covered;
    ASSERT_TRUE(WaitFor([&] { return x->FrameCoversScreen(main_, covered); }, 10s))
        << "the maximised frame is at " << covered.x << "," << covered.y << " " << covered.width << "x" << covered.height;
    const Box maximised = x->Geometry(main_);

    // From the area view, Ctrl+O opens the module chooser: a modal dialog owned by the main
    // window, above it, on the screen, whose name field takes the typing at once.
    FocusOn("view");
    x->Key(XK_o, kControl);
    Window dialog = 0;
    ASSERT_TRUE(WaitFor([&] { return (dialog = OtherWindow()) != 0; }, 20s)) << "Ctrl+O opened no window";
    ASSERT_TRUE(WaitFor([&] { return x->ActiveWindow() == dialog; }, 10s));
    ExpectOwnedModal(dialog, "the module chooser");
    ExpectMaximised(maximised, "opening the modal dialog");
    x->Type("kr_share");
    EXPECT_TRUE(WaitFor([&] { return State().Get("text") == "kr_share"; }, 10s))
        << "the typing did not reach the dialog's field: " << State().Get("focus") << " " << State().Get("text");
    x->SaveScreenshot(Screenshot("modal"));
    // A click on the main window leaves the dialog above it, and the activation the window
    // manager gives the blocked main window goes back to the dialog; so does a click on its title bar.
    x->Click(maximised.CentreX(), maximised.y + maximised.height - 40);
    EXPECT_TRUE(WaitFor([&] { return x->ActiveWindow() == dialog; }, 5s));
    ExpectOwnedModal(dialog, "the module chooser after a click on the main window");
    const Box frame = x->FrameGeometry(dialog), client = x->Geometry(dialog);
    x->Click(frame.x + frame.width / 3, frame.y + std::max(2, (client.y - frame.y) / 2));
    ASSERT_TRUE(WaitFor([&] { return x->ActiveWindow() == dialog; }, 5s));

    // Opening the module changes the caption; the window stays maximised where it was.
    x->Key(XK_Return);
    OpenedModule("kr_share");
    EXPECT_TRUE(WaitFor([&] { return OtherWindow() == 0; }, 10s));
    ExpectMaximised(maximised, "the caption's change to the new module");
    x->SaveScreenshot(Screenshot("maximised"));
}

// The editor windows of the Tools menu open over the main window, centred on it, not at the
// screen's corner.
TEST_F(WindowState, TheEditorWindowsOpenOverTheMainWindow) {
    Start(true);
    const Box owner = x->FrameGeometry(main_);
    struct Opener {
        const char* name;
        unsigned long keysym;
    };
    // The conversation editor comes last: Escape does not close it.
    for (const Opener& o : {Opener{"journal", XK_j}, Opener{"faction", XK_f}, Opener{"conversation", XK_v}}) {
        FocusOn("contents");
        x->Key(o.keysym, kControl | kAlt);
        Window window = 0;
        ASSERT_TRUE(WaitFor([&] { return (window = OtherWindow()) != 0 && x->ActiveWindow() == window; }, 20s))
            << "the " << o.name << " editor did not open";
        const Box frame = x->FrameGeometry(window);
        x->SaveScreenshot(Screenshot(o.name));
        EXPECT_GE(frame.x, owner.x) << "the " << o.name << " editor is left of the main window";
        EXPECT_GE(frame.y, owner.y) << "the " << o.name << " editor is above the main window";
        EXPECT_LE(frame.x + frame.width, owner.x + owner.width) << "the " << o.name << " editor";
        EXPECT_LE(frame.y + frame.height, owner.y + owner.height) << "the " << o.name << " editor";
        // Centred on the window, give or take the title bar.
        EXPECT_LE(std::abs(frame.CentreX() - owner.CentreX()), 40) << "the " << o.name << " editor";
        EXPECT_LE(std::abs(frame.CentreY() - owner.CentreY()), 40) << "the " << o.name << " editor";
        if (std::string(o.name) == "conversation") break;
        x->Key(XK_Escape);
        ASSERT_TRUE(WaitFor([&] { return OtherWindow() == 0; }, 10s)) << "Escape did not close the " << o.name << " editor";
        ASSERT_TRUE(WaitFor([&] { return x->ActiveWindow() == main_; }, 10s));
    }
}

// ---- Repaints: nothing stale is left on the screen. The spelling module's hall is a view that
// nothing moves, so it is drawn only when something changed.

TEST_F(WindowState, TheViewIsDrawnAgainWhereADialogCoveredIt) {
    Start(true, "kr_spelling");
    OpenArea("Spelling_Hall");
    FocusOn("view");
    ASSERT_TRUE(WaitFor([&] { return State().Get("still") == "1"; }, 10s)) << "the view keeps drawing";
    const std::vector<unsigned> shown = ViewPixels();
    ASSERT_FALSE(shown.empty());
    x->Key(XK_o, kControl);
    Window dialog = 0;
    ASSERT_TRUE(WaitFor([&] { return (dialog = OtherWindow()) != 0; }, 20s)) << "Ctrl+O opened no window";
    ASSERT_TRUE(Overlap(x->FrameGeometry(dialog), view_)) << "the module chooser does not cover the view";
    EXPECT_TRUE(WaitFor([&] { return ViewPixels() != shown; }, 10s)) << "the chooser was not drawn over the view";
    x->SaveScreenshot(Screenshot("covered"));
    x->Key(XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return OtherWindow() == 0; }, 10s)) << "Escape did not close the chooser";
    size_t stale = 0;
    EXPECT_TRUE(WaitFor([&] { return (stale = Differing(ViewPixels(), shown)) == 0; }, 10s))
        << stale << " pixels of the view still differ from before the chooser opened";
    x->SaveScreenshot(Screenshot("uncovered"));
}

TEST_F(WindowState, TheToolBarsAreDrawnWhileTheConversationEditorIsOpen) {
    Start(true, "kr_spelling");
    OpenArea("Spelling_Hall");
    FocusOn("contents");
    const Box bars = Rect(State(), "toolbars");
    ASSERT_GT(bars.width, 0);
    const std::vector<unsigned> before = x->Pixels(bars);
    // Ctrl+Alt+V opens the conversation editor on a new conversation, modally.
    x->Key(XK_v, kControl | kAlt);
    Window editor = 0;
    ASSERT_TRUE(WaitFor([&] { return (editor = OtherWindow()) != 0 && x->ActiveWindow() == editor; }, 20s))
        << "Ctrl+Alt+V opened no window";
    // Where the editor leaves them uncovered the bars show what they showed before it opened,
    // not a blank.
    const Box frame = x->FrameGeometry(editor);
    size_t stale = 0, uncovered = 0;
    const auto compare = [&] {
        const std::vector<unsigned> now = x->Pixels(bars);
        if (now.size() != before.size()) return false;
        stale = uncovered = 0;
        for (int row = 0; row < bars.height; ++row)
            for (int column = 0; column < bars.width; ++column) {
                const Box pixel{bars.x + column, bars.y + row, 1, 1};
                if (Overlap(pixel, frame)) continue;
                const size_t i = static_cast<size_t>(row) * static_cast<size_t>(bars.width) + static_cast<size_t>(column);
                ++uncovered;
                stale += now[i] != before[i] ? 1 : 0;
            }
        return stale * 100 <= uncovered;
    };
    EXPECT_TRUE(WaitFor(compare, 10s)) << stale << " of the " << uncovered
                                       << " uncovered pixels of the tool bars differ from before the editor opened";
    EXPECT_GT(uncovered, 2000u) << "the editor covers the tool bars";
    x->SaveScreenshot(Screenshot("editor"));
}

// ---- Idle: an open area that nothing changes costs little CPU; a minimised window none.

class Idle : public RealInputTest {
protected:
    // The share of one core the editor used over the next three seconds.
    double CoreShare() {
        const double start = editor_->CpuSeconds();
        const auto begin = std::chrono::steady_clock::now();
        WaitFor([&] { return std::chrono::steady_clock::now() - begin >= 3s; }, 4s);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        return (editor_->CpuSeconds() - start) / seconds;
    }
};

TEST_F(Idle, AnOpenAreaThatNothingChangesCostsLittle) {
    Start(true);
    OpenArea("Sample_Clearing");
    FocusOn("contents");
    const double open = CoreShare();
    RecordProperty("idle_core_share", std::to_string(open));
    // Every tile of the clearing plays its animation loops (the grass tile's turning marker), so
    // the view draws every display frame until it rests (the Rest group): the bound only catches
    // a loop that spins beyond that; minimised, nothing is drawn.
    EXPECT_LT(open, 1.0) << "an idle open area used " << open * 100 << "% of a core";
    x->Minimise(main_);
    ASSERT_TRUE(WaitFor([&] { return x->HasState(main_, "_NET_WM_STATE_HIDDEN"); }, 10s));
    const double minimised = CoreShare();
    RecordProperty("minimised_core_share", std::to_string(minimised));
    EXPECT_LT(minimised, 0.15) << "a minimised window used " << minimised * 100 << "% of a core";
}

TEST_F(Idle, AStillAreaIsDrawnOnlyWhenSomethingChanges) {
    // The spelling module's hall: no tile plays an animation loop, nothing in it moves.
    Start(true, "kr_spelling");
    OpenArea("Spelling_Hall");
    FocusOn("view");
    // The click's frames (and the fades they finish) end; then nothing is drawn.
    ASSERT_TRUE(WaitFor([&] { return State().Get("still") == "1"; }, 10s)) << "the still view keeps drawing";
    const double still = CoreShare();
    RecordProperty("still_core_share", std::to_string(still));
    EXPECT_LT(still, 0.15) << "a still open area used " << still * 100 << "% of a core";
    // A camera key reaches the screen, and the view is still again after it.
    const std::vector<unsigned> shown = ViewPixels();
    x->Key(XK_KP_Subtract);
    EXPECT_TRUE(Redrawn(shown)) << "the zoom did not reach the screen";
    EXPECT_TRUE(WaitFor([&] { return State().Get("still") == "1"; }, 10s)) << "the view keeps drawing after the zoom";
    x->SaveScreenshot(Screenshot("zoomed"));
}

// ---- Undo and redo from the keyboard, with the view's focus: a painted corner and a placed
// creature, each clicked on the ground through the server, then Ctrl+Z and Ctrl+Shift+Z.

class UndoRedo : public RealInputTest {
protected:
    // Chooses a palette leaf, opening its folder first, and waits until the view is armed.
    void ChooseLeaf(const std::string& folder, const std::string& leaf, const std::string& mode) {
        int rx = 0, ry = 0;
        if (!State().NodeAt(leaf, rx, ry)) {
            ASSERT_TRUE(WaitFor([&] { return State().NodeAt(folder, rx, ry); }, 10s)) << State().Get("nodes");
            x->Click(rx, ry);
            x->Click(rx, ry);
        }
        ASSERT_TRUE(WaitFor([&] { return State().NodeAt(leaf, rx, ry); }, 10s)) << State().Get("nodes");
        x->Click(rx, ry);
        ASSERT_TRUE(WaitFor([&] { return State().Get("mode") == mode; }, 10s))
            << leaf << " did not arm the view: mode " << State().Get("mode");
    }

    // Clicks the ground at the point; waits until `key` of the state report changes and `landed`
    // holds of the new state, then takes it back with Ctrl+Z and brings it again with
    // Ctrl+Shift+Z.
    void ClickThenUndoAndRedo(float wx, float wy, const std::string& key, const char* what,
                              const std::function<bool(const EditorState&)>& landed) {
        int px = 0, py = 0;
        ASSERT_TRUE(PixelOver(wx, wy, px, py)) << "the view does not show the point: " << State().Get("camera");
        const std::string before = State().Get(key);
        std::vector<unsigned> shown = ViewPixels();
        x->Click(px, py);
        EditorState now;
        ASSERT_TRUE(WaitFor([&] { return (now = State()).Get(key) != before; }, 10s))
            << "the click on the ground " << what << " nothing";
        EXPECT_TRUE(landed(now)) << "the click " << what << " elsewhere than clicked: " << key << "=" << now.Get(key)
            << " creature=" << now.Get("creature");
        const std::string done = now.Get(key);
        // The view draws only when something changed: each step must reach the screen. In a view
        // that nothing moves, the picture before each step is the settled one.
        EXPECT_TRUE(Redrawn(shown)) << "the view did not show what the click " << what;
        Settled();
        x->SaveScreenshot(Screenshot(key));
        shown = ViewPixels();
        x->Key(XK_z, kControl);
        EXPECT_TRUE(WaitFor([&] { return State().Get(key) == before; }, 10s))
            << "Ctrl+Z did not take it back: " << State().Get(key);
        EXPECT_TRUE(Redrawn(shown)) << "the view did not show the undo";
        Settled();
        shown = ViewPixels();
        x->Key(XK_z, kControl | kShift);
        EXPECT_TRUE(WaitFor([&] { return State().Get(key) == done; }, 10s))
            << "Ctrl+Shift+Z did not bring it again: " << State().Get(key);
        EXPECT_TRUE(Redrawn(shown)) << "the view did not show the redo";
    }

    // In a view that nothing moves, waits until its last frame is drawn.
    void Settled() {
        if (stillView_) {
            EXPECT_TRUE(WaitFor([&] { return State().Get("still") == "1"; }, 10s)) << "the view keeps drawing";
        }
    }
    bool stillView_ = false;
};

// The model of the tile in this row and column (rows from the area's origin, 6 to a row).
std::string TileModel(const EditorState& state, int row, int column) {
    std::stringstream tiles(state.Get("tiles"));
    std::string model;
    for (int i = 0; i <= row * 6 + column && std::getline(tiles, model, ','); ++i) {}
    return model;
}

TEST_F(UndoRedo, APaintedCornerAndAPlacedCreatureFromTheKeyboard) {
    Start(true);
    OpenArea("Sample_Clearing");
    ChooseLeaf("Terrain", "Rock", "0");
    // The corner (10, 10) is away from the pond group in the clearing's middle; Rock there
    // changes the four tiles around it and not those of the corner mirrored across the view.
    const EditorState start = State();
    ClickThenUndoAndRedo(10.0f, 10.0f, "tiles", "painted", [&](const EditorState& now) {
        return TileModel(now, 0, 0) != TileModel(start, 0, 0) && TileModel(now, 1, 1) != TileModel(start, 1, 1) &&
               TileModel(now, 4, 0) == TileModel(start, 4, 0) && TileModel(now, 5, 1) == TileModel(start, 5, 1);
    });

    const Box button = Rect(State(), "creaturebutton");
    ASSERT_GT(button.width, 0);
    x->Click(button.CentreX(), button.CentreY());
    ChooseLeaf("People", "Hesper_the_Merchant", "10");
    ClickThenUndoAndRedo(12.0f, 44.0f, "creatures", "placed", [](const EditorState& now) {
        const std::vector<double> at = now.Numbers("creature");
        return at.size() == 2 && std::abs(at[0] - 12.0) < 1.0 && std::abs(at[1] - 44.0) < 1.0;
    });
}

// The clearing's tiles turn their markers, so its view draws every frame anyway; in the spelling
// module's hall nothing moves, and each edit, undo and redo must still reach the screen.
TEST_F(UndoRedo, AStillViewShowsThePaintingItsUndoAndRedo) {
    Start(true, "kr_spelling");
    OpenArea("Spelling_Hall");
    stillView_ = true;
    ChooseLeaf("Terrain", "Rock", "0");
    Settled();
    const EditorState start = State();
    // The hall is 3 x 2 tiles: the corner (10, 10) is inside it, shared by its two left tiles.
    ClickThenUndoAndRedo(10.0f, 10.0f, "tiles", "painted", [&](const EditorState& now) {
        return TileModel(now, 0, 0) != TileModel(start, 0, 0) && TileModel(now, 0, 2) == TileModel(start, 0, 2);
    });
}




