// Which window stands above which: the editor windows and the questions they ask stay in front of
// the main window through clicks, questions and their commands, as a person sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

class Stacking : public EditorTest {
protected:
    // The editor's window with this title; 0 when none.
    Window Titled(const std::string& title) {
        for (Window w : x->Stacking())
            if (x->Pid(w) == editor_->Pid() && x->Title(w) == title) return w;
        return 0;
    }
    // Whether `upper` stands above `lower` on the screen.
    bool Above(Window upper, Window lower) {
        const std::vector<Window> stack = x->Stacking();
        const auto u = std::find(stack.begin(), stack.end(), upper), l = std::find(stack.begin(), stack.end(), lower);
        return u != stack.end() && l != stack.end() && u > l;
    }
    // Opens an editor window with its shortcut (Ctrl+Alt+key) from the contents tree.
    Window OpenEditor(unsigned long keysym, const std::string& title) {
        const Box contents = Rect(State(), "contents");
        EXPECT_GT(contents.width, 0) << Last();
        x->Click(contents.CentreX(), contents.y + contents.height - 6);
        WaitFor([&] { return State().Get("focus") == "tvMain"; }, 10s);
        x->Key(keysym, kControl | kAlt);
        Window window = 0;
        EXPECT_TRUE(WaitFor([&] { return (window = Titled(title)) != 0 && x->ActiveWindow() == window; }, 20s))
            << "the " << title << " did not open: " << Windows();
        return window;
    }
};

// A click inside the faction editor leaves it in front of the main window, with the keyboard.
TEST_F(Stacking, TheFactionEditorStaysInFrontWhenClicked) {
    Start(true);
    const Window editor = OpenEditor(XK_f, "Faction Editor");
    ASSERT_NE(editor, 0u);
    const Box client = x->Geometry(editor);
    for (const auto& [fx, fy] : {std::pair{0.5, 0.3}, std::pair{0.2, 0.5}, std::pair{0.5, 0.5}}) {
        x->Click(client.x + static_cast<int>(client.width * fx), client.y + static_cast<int>(client.height * fy));
        WaitFor([&] { return false; }, 300ms);
        EXPECT_TRUE(Above(editor, main_)) << "a click at " << fx << "," << fy << " put the faction editor behind: "
                                          << Windows();
        EXPECT_EQ(x->ActiveWindow(), editor) << Windows();
    }
    // A click on the main window it blocks leaves it in front as well.
    const Box owner = x->Geometry(main_);
    x->Click(owner.x + 20, owner.y + owner.height - 20);
    WaitFor([&] { return false; }, 300ms);
    EXPECT_TRUE(Above(editor, main_)) << "a click on the main window put the faction editor behind: " << Windows();
    x->SaveScreenshot(Screenshot("clicked"));
}

// The journal's question about deleting stands above it, and once answered the journal is in
// front again, with the keyboard.
TEST_F(Stacking, TheJournalStaysInFrontAfterItsDeleteQuestion) {
    Start(true);
    const Window journal = OpenEditor(XK_j, "Journal Editor");
    ASSERT_NE(journal, 0u);
    // A click below the tree's rows gives it the keyboard; the first category under the root,
    // then Delete.
    const Box client = x->Geometry(journal);
    x->Click(client.x + 100, client.y + client.height - 120);
    ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "tvMain"; }, 10s)) << Last();
    x->Key(XK_Home);
    x->Key(XK_Down);
    x->Key(XK_Delete);
    Window box = 0;
    ASSERT_TRUE(WaitFor([&] {
        for (Window w : x->Stacking())
            if (x->Pid(w) == editor_->Pid() && w != main_ && w != journal) box = w;
        return box != 0 && x->ActiveWindow() == box;
    }, 10s)) << "Delete asked nothing: " << Windows() << " focus " << State().Get("focus");
    EXPECT_TRUE(Above(box, journal)) << Windows();
    x->SaveScreenshot(Screenshot("question"));
    x->Key(XK_n, kAlt);
    ASSERT_TRUE(WaitFor([&] { return x->ActiveWindow() == journal; }, 10s)) << Windows();
    WaitFor([&] { return false; }, 300ms);
    EXPECT_TRUE(Above(journal, main_)) << "the journal fell behind the main window: " << Windows();
}


// The instance search stays in front of the main window, and the question its result asks about
// the open area's changes stands above it, with the keyboard.
TEST_F(Stacking, TheInstanceSearchsQuestionStandsAboveIt) {
    Start(true);
    OpenArea("Sample_Clearing");
    ChooseLeaf("Terrain", "Rock", "0");
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(10.0f, 10.0f, px, py)) << Last();
    const std::string before = State().Get("tiles");
    x->Click(px, py);
    ASSERT_TRUE(WaitFor([&] { return State().Get("tiles") != before; }, 10s)) << "the click painted nothing";
    // Edit > Find Instance by the menu's access keys.
    x->Key(XK_e, kAlt);
    WaitFor([&] { return x->MappedPopupCount() > 0; }, 5s);
    x->Key(XK_f);
    Window search = 0;
    ASSERT_TRUE(WaitFor([&] { return (search = Titled("Find Instance")) != 0 && x->ActiveWindow() == search; }, 10s))
        << Windows();
    // A click on the main window leaves the search in front.
    const Box owner = x->Geometry(main_);
    x->Click(owner.x + 20, owner.y + owner.height - 20);
    WaitFor([&] { return false; }, 300ms);
    EXPECT_TRUE(Above(search, main_)) << "a click on the main window put the search behind: " << Windows();
    GoToFirstFoundByTag(search, "KR_WAYFARER_HOLLOW");
    Window box = 0;
    ASSERT_TRUE(WaitFor([&] {
        for (Window w : x->Stacking())
            if (x->Pid(w) == editor_->Pid() && w != main_ && x->Title(w) != "Find Instance") box = w;
        return box != 0 && x->ActiveWindow() == box;
    }, 20s)) << "the first result asked nothing: " << Windows();
    search = Titled("Find Instance");
    x->SaveScreenshot(Screenshot("question"));
    EXPECT_TRUE(Above(box, search)) << "the question " << x->Title(box) << " lies under the search: " << Windows();
    EXPECT_TRUE(Above(box, main_)) << Windows();
}

}  // namespace
