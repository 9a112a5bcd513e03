// The window rule: with another window of the editor open beside (the instance search, or a
// module-wide editor, which runs modally), a window a command opens takes the keyboard and stands
// above its owner and above what is open beside it; a window that a modal editor blocks opens no
// menu and no window; a window that points at something in the view leaves it in sight. The
// commands come from the tables the running editor reports (the sweep's), so that a command added
// later is covered without a new case.
#include <gtest/gtest.h>

#include <X11/keysym.h>  // the key names only (macros)

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "sweep.h"

using namespace realinput;
using namespace std::chrono_literals;

namespace {

// The module-wide editors, each opened modally with the main window's shortcut (Ctrl+Alt+key).
struct Editor {
    unsigned long key;
    const char* title;
};
const Editor kEditors[] = {{XK_v, "Conversation Editor"},
                           {XK_j, "Journal Editor"},
                           {XK_s, "Script Editor"},
                           {XK_f, "Faction Editor"}};

class WindowRule : public Sweep {
protected:
    // The editor's window whose title starts with this; 0 when none.
    Window Titled(const std::string& title) {
        for (Window w : x->Stacking())
            if (x->Pid(w) == editor_->Pid() && x->Title(w).rfind(title, 0) == 0) return w;
        return 0;
    }

    // Whether `upper` stands above `lower` on the screen.
    bool Above(Window upper, Window lower) {
        const std::vector<Window> stack = x->Stacking();
        const auto u = std::find(stack.begin(), stack.end(), upper), l = std::find(stack.begin(), stack.end(), lower);
        return u != stack.end() && l != stack.end() && u > l;
    }

    // A click on the main window's contents pane gives it the keyboard (its shortcuts are the
    // main window's), leaving a window beside it open.
    void FocusContents() {
        const Box contents = Rect(State(), "contents");
        ASSERT_GT(contents.width, 0) << Last();
        x->Click(contents.CentreX(), contents.y + contents.height - 6);
        ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "tvMain" && x->ActiveWindow() == main_; }, 10s))
            << "the contents pane did not take the keyboard: " << Windows();
    }

    // Opens a window with the main window's shortcut (Ctrl+Alt+key) and waits until it has the
    // keyboard.
    Window OpenByShortcut(unsigned long keysym, const std::string& title) {
        FocusContents();
        if (HasFatalFailure()) return 0;
        x->Key(keysym, kControl | kAlt);
        Window window = 0;
        EXPECT_TRUE(WaitFor([&] { return (window = Titled(title)) != 0 && x->ActiveWindow() == window; }, 20s))
            << "the " << title << " did not open with the keyboard: " << Windows();
        // And the program counts it active: what the state report says of its buttons is its own.
        EXPECT_TRUE(WaitFor([&] {
            const EditorState state = State();
            const std::string modal = state.Get("modal");
            return modal != "-" && modal.substr(modal.rfind(',') + 1) == state.Get("form");
        }, 10s)) << "the " << title << " is not the active form: " << Last();
        return window;
    }

    // Edit > Find Instance with the mouse, as a person opens the search beside the view.
    Window OpenFindInstance() {
        bool checked = false;
        if (!ChooseFromMainMenu(MenuPath("Edit > Find Instance"), kMouse, checked)) {
            ADD_FAILURE() << "Edit > Find Instance could not be chosen: " << Last();
            return 0;
        }
        Window search = 0;
        EXPECT_TRUE(WaitFor([&] { return (search = Titled("Find Instance")) != 0 && x->ActiveWindow() == search; }, 10s))
            << "Find Instance did not open with the keyboard: " << Windows();
        return search;
    }

    // The main menu's item a person names "Menu > Item" (without the dots of a command that asks
    // more), as the menu table lists it; empty when it has none.
    std::vector<std::string> MenuPath(const std::string& named) {
        for (const std::vector<std::string>& path : MenuLeaves()) {
            std::string name = Named(path);
            if (name.size() > 3 && name.compare(name.size() - 3, 3, "...") == 0) name.resize(name.size() - 3);
            if (name == named) return path;
        }
        return {};
    }

    // A click on the menu bar's title of each menu of the main window.
    void ClickEveryMenuTitle(const std::string& blockedBy) {
        for (const MenuEntry& title : EntriesOf(State().Get("menubar"))) {
            if (!title.shown) continue;
            x->Click(title.x, title.y);
            EXPECT_EQ(MenuCount(Settled()), 0) << "the main window's " << Plain(title.caption)
                                             << " menu opened behind the " << blockedBy << ": " << Last();
            EXPECT_EQ(x->MappedPopupCount(), 0) << Plain(title.caption);
            CloseMenus();
        }
    }
};

// A modal editor blocks the main window: its menus do not open, so nothing of it (Find Instance
// among the rest) comes up to take no input beside the editor; a click there gives the editor
// the keyboard back.
TEST_F(WindowRule, AModalEditorBlocksTheMainWindowsMenus) {
    Start(true);
    ASSERT_FALSE(HasFatalFailure());
    for (const Editor& e : kEditors) {
        const Window editor = OpenByShortcut(e.key, e.title);
        ASSERT_NE(editor, 0u);
        ClickEveryMenuTitle(e.title);
        EXPECT_EQ(Titled("Find Instance"), 0u) << "a window opened behind the " << e.title << ": " << Windows();
        EXPECT_TRUE(WaitFor([&] { return x->ActiveWindow() == editor; }, 5s))
            << "the " << e.title << " did not get the keyboard back: " << Windows();
        EXPECT_TRUE(Above(editor, main_)) << Windows();
        CloseWindow(e.title, editor);
        ASSERT_TRUE(WaitFor([&] { return Titled(e.title) == 0; }, 10s)) << Windows();
        ASSERT_TRUE(WaitFor([&] { return x->ActiveWindow() == main_; }, 10s)) << Windows();
    }
    EXPECT_TRUE(faults_.empty());
}

// Each modal editor opened while Find Instance is open beside comes up above it, with the
// keyboard; once it is closed, Find Instance is above the main window again.
TEST_F(WindowRule, EveryModalEditorOpensAboveFindInstance) {
    Start(true);
    ASSERT_FALSE(HasFatalFailure());
    const Window search = OpenFindInstance();
    ASSERT_NE(search, 0u);
    beside_.push_back(search);
    for (const Editor& e : kEditors) {
        const Window editor = OpenByShortcut(e.key, e.title);
        ASSERT_NE(editor, 0u);
        EXPECT_TRUE(Above(editor, search)) << "the " << e.title << " opened under Find Instance: " << Windows();
        CloseWindow(e.title, editor);
        ASSERT_TRUE(WaitFor([&] { return Titled(e.title) == 0; }, 10s)) << Windows();
        EXPECT_EQ(Titled("Find Instance"), search) << "closing the " << e.title << " closed Find Instance";
        EXPECT_TRUE(Above(search, main_)) << Windows();
    }
    EXPECT_TRUE(faults_.empty());
}

// Find Instance stays on top of the main window, but not of a modal editor opened after it nor of
// the boxes that editor asks: the conversation editor's Input Text box comes up above both, with
// the keyboard.
TEST_F(WindowRule, AModalEditorAndItsBoxesStandAboveFindInstance) {
    Start(true);
    ASSERT_FALSE(HasFatalFailure());
    const Window search = OpenFindInstance();
    ASSERT_NE(search, 0u);
    beside_.push_back(search);
    const Window editor = OpenByShortcut(XK_v, "Conversation Editor");
    ASSERT_NE(editor, 0u);
    EXPECT_TRUE(Above(editor, search)) << "the conversation editor opened under Find Instance: " << Windows();
    int ax = 0, ay = 0;
    for (const std::string& b : Split(State().Get("buttons"), ';'))
        if (b.rfind("tbAdd@", 0) == 0) PointOf(b.substr(6), ax, ay);
    ASSERT_GT(ax, 0) << "the editor shows no Add button: " << Last();
    x->Click(ax, ay);
    Window box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = Titled("Input Text")) != 0 && x->ActiveWindow() == box; }, 10s))
        << "Add raised no Input Text box with the keyboard: " << Windows();
    x->SaveScreenshot(Screenshot("inputtext"));
    EXPECT_TRUE(Above(box, search)) << "the Input Text box lies under Find Instance: " << Windows();
    EXPECT_TRUE(Above(box, editor)) << Windows();
    x->Type("Well met");
    EXPECT_TRUE(WaitFor([&] { return State().Get("text").find("Well") != std::string::npos; }, 5s))
        << "the Input Text box took no typing: " << Last();
    x->Key(XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return Titled("Input Text") == 0 && x->ActiveWindow() == editor; }, 10s))
        << "the Input Text box did not take Escape: " << Windows();
    // Once the editor is closed, Find Instance is on top of the main window again, taking input.
    CloseWindow("Conversation Editor", editor);
    ASSERT_TRUE(WaitFor([&] { return Titled("Conversation Editor") == 0; }, 10s)) << Windows();
    WaitFor([&] { return false; }, 500ms);
    EXPECT_TRUE(Above(search, main_)) << Windows();
    const Box client = x->Geometry(search);
    x->Click(client.x + 250, client.y + 128);
    EXPECT_TRUE(WaitFor([&] { return State().Get("focus") == "eTag"; }, 10s))
        << "Find Instance took no click after the editor closed: " << Last();
}

// A double-click on a result of Find Instance centres the object in the view; the window,
// opened in the middle of the screen, then stands aside so the object is in sight.
TEST_F(WindowRule, AFoundObjectIsNotUnderFindInstance) {
    Start(true);
    ASSERT_FALSE(HasFatalFailure());
    OpenArea("Sample_Clearing");
    ASSERT_FALSE(HasFatalFailure());
    const Window search = OpenFindInstance();
    ASSERT_NE(search, 0u);
    const std::string camera = State().Get("camera");
    GoToFirstFoundByTag(search, "KR_WAYFARER_HOLLOW");
    ASSERT_TRUE(WaitFor([&] { return State().Get("selected") == "1" && State().Get("camera") != camera; }, 20s))
        << "the result was not gone to: " << Last();
    // The window manager has moved the window once two looks agree.
    Box frame;
    WaitFor([&] {
        const Box before = x->FrameGeometry(search);
        std::this_thread::sleep_for(300ms);
        frame = x->FrameGeometry(search);
        return frame.x == before.x && frame.y == before.y;
    }, 5s);
    const Box view = Rect(State(), "view");
    x->SaveScreenshot(Screenshot("found"));
    const int ox = view.CentreX(), oy = view.CentreY();
    EXPECT_FALSE(ox >= frame.x && ox < frame.x + frame.width && oy >= frame.y && oy < frame.y + frame.height)
        << "the found object, at " << ox << "," << oy << " in the middle of the view, lies under Find Instance at "
        << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height;
    const Box screen = x->Screen();
    EXPECT_TRUE(frame.x >= 0 && frame.y >= 0 && frame.x + frame.width <= screen.width &&
                frame.y + frame.height <= screen.height)
        << "Find Instance left the screen: " << Windows();
    EXPECT_TRUE(Above(search, main_)) << Windows();
}

// Every item of the main menu by the mouse, as the sweep chooses them, with Find Instance open
// beside: what an item opens takes the keyboard and stands above the main window and above Find
// Instance, and once it is closed nothing it opened stays. The menus in two halves, then the
// tool bars.
class BesideFindInstance : public WindowRule {
protected:
    void OpenBeside() override {
        const Window search = Titled("Find Instance");
        if (search != 0 && !beside_.empty() && beside_.front() == search) return;
        beside_.clear();
        const Window opened = OpenFindInstance();
        ASSERT_NE(opened, 0u);
        beside_.push_back(opened);
        EXPECT_TRUE(Others().empty()) << "a window no command asked for opened with Find Instance: " << Windows();
    }
    // Choosing Find Instance again hides it.
    bool SkippedBeside(const std::vector<std::string>& path) override {
        return Named(path).rfind("Edit > Find Instance", 0) == 0;
    }
};

TEST_F(BesideFindInstance, A) { SweepMainMenu(kMouse, 0, 2); }
TEST_F(BesideFindInstance, B) { SweepMainMenu(kMouse, 1, 2); }
// Every tool-bar button, clicked, with Find Instance open beside.
TEST_F(BesideFindInstance, ToolBar) { SweepToolBar(); }

}  // namespace
