// Nothing stale is left on the screen: once the window manager has shown, taken away or resized
// a window of the editor and the editor has had its events, the screen shows what the editor
// draws now, not what lay there before (the X server leaves a window's old pixels until its
// program paints them). The spelling module's hall is a view that nothing moves, drawn only when
// something changed, so what it shows can be compared with what it showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

class Paints : public EditorTest {
protected:
    // Opens the still hall and waits until its last frame is drawn.
    void OpenStillHall() {
        Start(true, "kr_spelling");
        if (HasFatalFailure()) return;
        OpenArea("Spelling_Hall");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitFor([&] { return State().Get("still") == "1"; }, 10s)) << "the hall keeps drawing";
    }

    // The part of a tree of the state report (`rect` with its rows in `rows`) below its last
    // shown row: blank in a drawn window.
    static Box BelowRows(const EditorState& state, const std::string& rect, const std::string& rows) {
        const Box tree = Rect(state, rect);
        int lowest = tree.y;
        std::string text = state.Get(rows);
        for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
            const size_t comma = text.find(',', at);
            if (comma != std::string::npos) lowest = std::max(lowest, std::atoi(text.c_str() + comma + 1));
        }
        const int top = lowest + 12, bottom = tree.y + tree.height - 4;
        return {tree.x + 4, top, tree.width - 8 - 20, bottom - top};  // not the scroll bar
    }
};

// The save's progress box goes when the save ends, and the view it covered is drawn again.
TEST_F(Paints, TheSavesProgressBoxLeavesNothingOnTheView) {
    OpenStillHall();
    ChooseLeaf("Terrain", "Rock", "0");
    // A painted corner of the hall (inside its 3 x 2 tiles) gives the save something to write.
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(10.0f, 10.0f, px, py)) << "the view does not show the point: " << Last();
    x->Click(px, py);
    ASSERT_TRUE(WaitFor([&] { return x->Title(main_).find('*') != std::string::npos; }, 10s))
        << "the painting did not mark the module modified";
    ASSERT_TRUE(WaitFor([&] { return State().Get("still") == "1"; }, 10s)) << "the view keeps drawing";
    const std::vector<unsigned> shown = ViewPixels();
    ASSERT_FALSE(shown.empty());
    const std::string module = editor_->UserFolder() + "/modules/kr_spelling.mod";
    const long long before = ModifiedTime(module);
    ASSERT_GT(before, 0) << module;
    x->Key(XK_s, kControl);
    ASSERT_TRUE(WaitFor([&] { return x->Title(main_).find('*') == std::string::npos; }, 60s))
        << "Ctrl+S did not save: " << x->Title(main_);
    EXPECT_TRUE(WaitFor([&] { return ModifiedTime(module) != before; }, 10s)) << "the module file was not written";
    size_t stale = 0;
    const auto same = [&] {
        const std::vector<unsigned> now = ViewPixels();
        stale = 0;
        for (size_t i = 0; i < now.size() && i < shown.size(); ++i) stale += now[i] != shown[i] ? 1 : 0;
        return now.size() == shown.size() && stale == 0;
    };
    EXPECT_TRUE(WaitFor(same, 10s)) << stale << " pixels of the view differ from before the save";
    x->SaveScreenshot(Screenshot("saved"));
}

// Another program's window over the view takes the keyboard: the inactive editor draws nothing
// in its idle time, and its view, with nothing moving, owes no frame.
TEST_F(Paints, TheViewIsStillWhileAnotherProgramHasTheKeyboard) {
    OpenStillHall();
    // Over the middle of the view: the editor's window is partly covered, and its view exposed
    // where the other window leaves.
    const Box place{view_.x + view_.width / 4, view_.y + view_.height / 4, view_.width / 2, view_.height / 2};
    struct Other {
        XSession* x;
        Window window;
        ~Other() { x->CloseWindow(window); }
    } other{x, x->OpenWindow("Another program", place)};
    ASSERT_TRUE(WaitFor([&] {
        if (x->ActiveWindow() == other.window) return true;
        const Box b = x->Geometry(other.window);
        if (b.width > 0) x->Click(b.CentreX(), b.y + b.height / 2);
        return false;
    }, 10s)) << "the other window did not take the keyboard";
    EXPECT_TRUE(WaitFor([&] { return State().Get("still") == "1"; }, 10s))
        << "the inactive editor's view owes a frame it does not draw";
}

// The conversation editor, opened over the view, is drawn once the window manager shows it: the
// screen no longer shows what lay under its window.
TEST_F(Paints, TheConversationEditorIsDrawnAsItOpens) {
    OpenStillHall();
    const Box screen = x->Screen();
    const std::vector<unsigned> under = x->Pixels(screen);
    ASSERT_FALSE(under.empty());
    x->Key(XK_v, kControl | kAlt);
    Window editor = 0;
    ASSERT_TRUE(WaitFor([&] {
        editor = x->FindWindow(editor_->Pid(), "Conversation");
        return editor != 0 && x->ActiveWindow() == editor;
    }, 20s)) << "Ctrl+Alt+V opened no window";
    const Box client = x->Geometry(editor);
    ASSERT_GT(client.width * client.height, 0);
    size_t unchanged = 0, total = 0;
    const auto drawn = [&] {
        const std::vector<unsigned> now = x->Pixels(client);
        unchanged = total = 0;
        for (int row = 0; row < client.height; ++row)
            for (int column = 0; column < client.width; ++column) {
                const int sx = client.x + column, sy = client.y + row;
                if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height) continue;
                const size_t i = static_cast<size_t>(row) * static_cast<size_t>(client.width) + static_cast<size_t>(column);
                const size_t s = static_cast<size_t>(sy) * static_cast<size_t>(screen.width) + static_cast<size_t>(sx);
                ++total;
                unchanged += i < now.size() && now[i] == under[s] ? 1 : 0;
            }
        // A drawn editor shares a few pixels with the main window under it (the same face colour).
        return total > 0 && unchanged * 100 < total * 30;
    };
    EXPECT_TRUE(WaitFor(drawn, 10s)) << unchanged << " of the " << total
                                     << " pixels of the editor's window still show what lay under it";
    x->SaveScreenshot(Screenshot("drawn"));
}

// Maximised, the main window shows its new layout: the contents and palette trees are blank
// below their rows, with no copy of the old layout left in them.
TEST_F(Paints, AfterMaximisingTheWindowShowsItsNewLayout) {
    OpenStillHall();
    x->Maximise(main_);
    // The window manager moves and sizes the frame in steps: the new layout is read once the
    // frame covers the screen.
    Box frame;
    ASSERT_TRUE(WaitFor([&] {
        return x->HasState(main_, "_NET_WM_STATE_MAXIMIZED_VERT") && x->FrameCoversScreen(main_, frame);
    }, 10s)) << "the window was not maximised: its frame is at " << frame.x << "," << frame.y << " " << frame.width
             << "x" << frame.height;
    // The report's places are the new layout's once the program has taken the new size.
    const Box screen = x->Screen();
    EditorState state;
    ASSERT_TRUE(WaitFor([&] {
        state = State();
        const Box contents = Rect(state, "contents"), palette = Rect(state, "palette");
        return contents.width > 0 && palette.width > 0 && palette.x + palette.width > screen.width - 40 &&
               contents.y + contents.height <= screen.height && palette.y + palette.height <= screen.height;
    }, 10s)) << "the layout did not follow the window: " << Last();
    for (const auto& [rect, rows] : {std::pair<std::string, std::string>{"contents", "items"}, {"palette", "nodes"}}) {
        const Box blank = BelowRows(state, rect, rows);
        ASSERT_GT(blank.height, 100) << rect;
        int colours = 0;
        EXPECT_TRUE(WaitFor([&] { return (colours = x->ColourCount(blank)) == 1; }, 5s))
            << "the " << rect << " tree shows " << colours << " colours below its rows: a copy of the old layout";
    }
    x->SaveScreenshot(Screenshot("maximised"));
}

}  // namespace
