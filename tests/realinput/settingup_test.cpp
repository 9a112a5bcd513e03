// Setting a module up and scripting it by hand, where keys, the pointer and windows matter:
// - ContextMenus: the keyboard's right click, as on every desktop: the Menu key and Shift+F10 open
//   the right-click menu of the control that has the keyboard, at what the keyboard stands on: the
//   contents pane at its selected row, a palette at its selected row, the area view at its
//   selected object.
// - EditorWindows: an editor window opens wholly on the screen, over the main window, wide enough
//   for its tool bar's one row.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

// More than half of the pixels share one colour.
bool MostlyOneColour(const std::vector<unsigned>& pixels) {
    std::map<unsigned, size_t> counts;
    size_t most = 0;
    for (unsigned pixel : pixels) most = std::max(most, ++counts[pixel]);
    return !pixels.empty() && most * 2 > pixels.size();
}

struct MenuKey {
    const char* name;
    unsigned long keysym;
    unsigned modifiers;
};
const MenuKey kMenuKeys[] = {{"Menu", XK_Menu, 0}, {"Shift+F10", XK_F10, kShift}};

class ContextMenus : public EditorTest {
protected:
    // Each menu key opens one menu at the screen point (ax, ay) where the keyboard stands (the
    // menu's corner lies within a row of it); Escape closes it again.
    void EachKeyOpensAt(int ax, int ay, const std::string& where) {
        for (const MenuKey& key : kMenuKeys) {
            SCOPED_TRACE(where + ", " + key.name);
            x->Key(key.keysym, key.modifiers);
            std::vector<Box> menus;
            const bool opened = WaitFor([&] { return (menus = x->MappedPopups()).size() == 1; }, 10s);
            EXPECT_TRUE(opened) << "no menu opened: " << Last();
            if (!opened) continue;
            // Drawn: its plain background fills most of it, where the view or a pane showed before.
            EXPECT_TRUE(WaitFor([&] { return MostlyOneColour(x->Pixels(menus.front())); }, 10s))
                << "the menu was never drawn";
            x->SaveScreenshot(Screenshot(where + "_" + key.name));
            EXPECT_LE(std::abs(menus.front().x - ax), kNear) << "the menu opened away from " << where;
            EXPECT_LE(std::abs(menus.front().y - ay), kNear) << "the menu opened away from " << where;
            x->Key(XK_Escape);
            EXPECT_TRUE(WaitFor([&] { return x->MappedPopupCount() == 0; }, 10s)) << "the menu stayed";
        }
    }
    static constexpr int kNear = 24;  // a row and a little

    // Clicks the row of a tree (key "items" the contents, "nodes" the palette) and waits until
    // that tree has the keyboard.
    void ClickRow(const std::string& key, const std::string& row, const std::string& focus) {
        int rx = 0, ry = 0;
        ASSERT_TRUE(WaitFor([&] { return State().NodeAt(row, rx, ry, key); }, 20s)) << "no row " << row << ": " << Last();
        x->Click(rx, ry);
        ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == focus; }, 10s)) << Last();
    }
};

TEST_F(ContextMenus, TheMenuKeysOpenTheFocusedControlsMenu) {
    Start(true);
    OpenArea("Sample_Clearing");
    if (HasFatalFailure()) return;

    // The contents pane, at its selected area.
    int rx = 0, ry = 0;
    ClickRow("items", "Sample_Clearing", "tvMain");
    ASSERT_TRUE(State().NodeAt("Sample_Clearing", rx, ry, "items"));
    // Away, so that only the keyboard says where the menu goes: below the view, whose panel takes
    // the keys when the pointer passes over it.
    const int awayY = view_.y + view_.height + 60;
    x->MoveTo(rx + 300, awayY);
    EachKeyOpensAt(rx, ry, "the contents row");

    // A palette, at its selected category.
    const Box creatures = Rect(State(), "creaturebutton");
    ASSERT_GT(creatures.width, 0) << Last();
    const std::string terrain = State().Get("nodes");
    x->Click(creatures.CentreX(), creatures.CentreY());
    std::string nodes;
    ASSERT_TRUE(WaitFor([&] { return (nodes = State().Get("nodes")) != terrain && nodes != "-"; }, 10s))
        << "the creature palette shows no category: " << Last();
    const std::string category = nodes.substr(0, nodes.find('@'));
    ClickRow("nodes", category, "tvStandardCreatures");
    ASSERT_TRUE(State().NodeAt(category, rx, ry));
    x->MoveTo(rx - 300, awayY);
    EachKeyOpensAt(rx, ry, "the palette row");

    // The area view in object mode, at the creature chosen in it.
    const std::string buttons = State().Get("buttons");
    const size_t button = buttons.find("sbModeObject@");
    ASSERT_NE(button, std::string::npos) << Last();
    int bx = 0, by = 0;
    ASSERT_EQ(std::sscanf(buttons.c_str() + button, "sbModeObject@%d,%d", &bx, &by), 2);
    x->Click(bx, by);
    ASSERT_TRUE(WaitFor([&] { return State().Get("mode") == "7"; }, 10s)) << "not in object mode: " << Last();
    const std::vector<double> at = State().Numbers("creature");
    ASSERT_EQ(at.size(), 2u) << "the clearing has no creature";
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(static_cast<float>(at[0]), static_cast<float>(at[1]), px, py)) << Last();
    x->Click(px, py);
    ASSERT_TRUE(WaitFor([&] { return State().Get("selected") == "1"; }, 10s)) << "the click selected nothing";
    // Away from the creature, so that only the keyboard can say where the menu belongs.
    x->MoveTo(view_.x + 5, view_.y + 5);
    EachKeyOpensAt(px, py, "the creature");
    EXPECT_EQ(State().Get("selected"), "1") << "the menu keys changed the selection";
}

// The area view is a stop of the main window's Tab order: the keyboard reaches it, and with it
// its right-click menu, without a click on it first.
TEST_F(ContextMenus, TabReachesTheAreaView) {
    Start(true);
    OpenArea("Sample_Clearing");
    if (HasFatalFailure()) return;
    ClickRow("items", "Sample_Clearing", "tvMain");
    // Round the window once: a stop is its name and place (two trees share a name).
    const auto stop = [&] { const EditorState now = State(); return now.Get("focus") + "@" + now.Get("focusrect"); };
    const std::string start = stop();
    std::string stops;
    for (int tab = 0; tab < 60 && State().Get("focus") != "GLPanel"; ++tab) {
        const std::string before = stop();
        x->Key(XK_Tab);
        WaitFor([&] { return stop() != before; }, 2s);
        stops += stop() + " ";
        if (stop() == start) break;
    }
    ASSERT_EQ(State().Get("focus"), "GLPanel") << "Tab went round without the view: " << stops;
    const int menus = x->MappedPopupCount();
    x->Key(XK_F10, kShift);
    EXPECT_TRUE(WaitFor([&] { return x->MappedPopupCount() > menus; }, 5s)) << "Shift+F10 opened no menu on the view";
    x->Key(XK_Escape);
}

// The script editor's menu keys open its menu at the caret, wherever the pointer is, and F6 takes
// the keyboard from the script to the page below it (the compiler's messages) and back.
TEST_F(ContextMenus, TheScriptEditorsMenuAtItsCaretAndF6ToItsPages) {
    Start(true);
    x->Key(XK_s, kControl | kAlt);
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgScriptEditor" && x->KeyboardWindow() == x->ActiveWindow(); },
                        30s)) << "the script editor did not open: " << Last();
    const std::string script = State().Get("focus");
    const Box code = Rect(State(), "focusrect");
    ASSERT_GT(code.height, 200) << "the script's editor has not the keyboard: " << Last();
    const Box screen = x->Screen();
    x->MoveTo(screen.width - 5, screen.height - 5);
    x->Key(XK_Home, kControl);
    for (const MenuKey& key : kMenuKeys) {
        SCOPED_TRACE(key.name);
        const int before = x->MappedPopupCount();
        x->Key(key.keysym, key.modifiers);
        ASSERT_TRUE(WaitFor([&] { return x->MappedPopupCount() > before; }, 5s)) << key.name << " opened no menu";
        const Box menu = x->MappedPopups().back();
        // The caret stands at the script's first character.
        EXPECT_LT(std::abs(menu.x - code.x), 80) << "the menu opened at " << menu.x << "," << menu.y;
        EXPECT_LT(std::abs(menu.y - code.y), 60) << "the menu opened at " << menu.x << "," << menu.y;
        x->Key(XK_Escape);
        ASSERT_TRUE(WaitFor([&] { return x->MappedPopupCount() == before; }, 5s));
    }
    // The page shown below (help, at first), then the compiler's messages once they are shown, as
    // after a compile.
    x->Key(XK_F6);
    ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "seHelp"; }, 5s)) << "F6 did not reach the page: " << Last();
    x->Key(XK_F6);
    ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == script; }, 5s)) << "F6 did not go back: " << Last();
    int tx = 0, ty = 0;
    const std::string pages = State().Get("pages");
    const size_t info = pages.find("pcInfo|");
    ASSERT_NE(info, std::string::npos) << pages;
    ASSERT_EQ(std::sscanf(pages.c_str() + info, "pcInfo|%*d|%d,%d", &tx, &ty), 2) << pages;
    x->Click(tx, ty);
    ASSERT_TRUE(WaitFor([&] { return State().Get("pages").find("pcInfo|0|") != std::string::npos; }, 5s)) << Last();
    x->Key(XK_F6);
    ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "seCompiler"; }, 5s))
        << "F6 did not reach the compiler's messages: " << Last();
    x->Key(XK_F6);
    EXPECT_TRUE(WaitFor([&] { return State().Get("focus") == script; }, 5s)) << "F6 did not go back: " << Last();
}

class EditorWindows : public EditorTest {};

TEST_F(EditorWindows, TheScriptEditorOpensOverTheMainWindowWithItsToolsOnOneRow) {
    Start(true);
    const Box screen = x->Screen();
    x->Key(XK_s, kControl | kAlt);
    Window editor = 0;
    ASSERT_TRUE(WaitFor([&] {
        for (Window w : x->Stacking())
            if (w != main_ && x->Pid(w) == editor_->Pid() && x->ActiveWindow() == w) editor = w;
        return editor != 0 && State().Get("form") == "dlgScriptEditor";
    }, 30s)) << "the script editor did not open: " << Last();
    x->SaveScreenshot(Screenshot("scripteditor"));
    const Box frame = x->FrameGeometry(editor), owner = x->FrameGeometry(main_);
    EXPECT_GE(frame.x, screen.x);
    EXPECT_GE(frame.y, screen.y);
    EXPECT_LE(frame.x + frame.width, screen.x + screen.width);
    EXPECT_LE(frame.y + frame.height, screen.y + screen.height);
    // Over its owner: its middle lies on the main window, not in a corner of the screen.
    EXPECT_GT(frame.CentreX(), owner.x + owner.width / 4);
    EXPECT_LT(frame.CentreX(), owner.x + owner.width * 3 / 4);
    EXPECT_GT(frame.CentreY(), owner.y + owner.height / 4);
    EXPECT_LT(frame.CentreY(), owner.y + owner.height * 3 / 4);
    EXPECT_EQ(State().Get("toolrows"), "1") << "the tool bar wraps: " << Last();
}

}  // namespace
