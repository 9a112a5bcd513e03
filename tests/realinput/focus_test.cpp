// Where the keyboard is, as a person sees it: Tab round four pages of the Options dialog, which
// hold check boxes, radio buttons, a tree, text boxes, a combo box, sliders and buttons, and
// each control that takes the focus shows it on the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

class FocusFrames : public EditorTest {};

TEST_F(FocusFrames, EveryControlTabbedToShowsTheFocus) {
    Start(true);
    // Tools > Options by the menus' access keys.
    x->Key(XK_t, kAlt);
    WaitFor([&] { return x->MappedPopupCount() > 0; }, 5s);
    x->Key(XK_o);
    Window options = 0;
    ASSERT_TRUE(WaitFor([&] {
        for (Window w : x->Stacking())
            if (x->Pid(w) == editor_->Pid() && x->Title(w) == "Options") options = w;
        return options != 0 && x->ActiveWindow() == options;
    }, 10s)) << "Options did not open: " << Windows();
    struct Stop {
        std::string name, kind;
        Box rect;
        std::vector<unsigned> focused;
    };
    const Box window = x->Geometry(options);
    const Box screen = x->Screen();
    // The part of the screen's pixels that lies in the box.
    const auto crop = [&](const std::vector<unsigned>& all, const Box& box) {
        std::vector<unsigned> part;
        for (int row = box.y; row < box.y + box.height; ++row)
            for (int col = box.x; col < box.x + box.width; ++col)
                part.push_back(all[static_cast<size_t>(row * screen.width + col)]);
        return part;
    };
    std::map<std::string, int> kinds;
    std::string before = State().Get("focus");
    // Tabs until the focus is back on the page list (or on it first), each stop checked.
    const auto tour = [&](const char* page) {
        std::vector<Stop> stops;
        for (int tab = 0; tab < 40 && (tab == 0 || before != "tvOptions"); ++tab) {
            SCOPED_TRACE(page);
            const std::vector<unsigned> shown = x->Pixels(screen);
            x->Key(XK_Tab);
            EditorState now;
            ASSERT_TRUE(WaitFor([&] { return (now = State()).Get("focus") != before; }, 5s))
                << "Tab " << tab << " left the focus on " << before;
            before = now.Get("focus");
            Stop stop{before, now.Get("focuskind"), Rect(now, "focusrect"), {}};
            ASSERT_GT(stop.rect.width, 0) << before << " is not shown";
            ASSERT_GE(stop.rect.x, window.x);
            ASSERT_GE(stop.rect.y, window.y);
            ASSERT_LE(stop.rect.x + stop.rect.width, window.x + window.width);
            ASSERT_LE(stop.rect.y + stop.rect.height, window.y + window.height);
            // The control the focus came to shows it: its pixels are no longer what they were.
            const std::vector<unsigned> without = crop(shown, stop.rect);
            EXPECT_TRUE(WaitFor([&] { return (stop.focused = x->Pixels(stop.rect)) != without; }, 3s))
                << "the focus on " << stop.name << " (" << stop.kind << ") changed no pixel of it";
            // The control it left shows its look without the focus again.
            if (!stops.empty()) {
                const Stop& left = stops.back();
                EXPECT_TRUE(WaitFor([&] { return x->Pixels(left.rect) != left.focused; }, 3s))
                    << "the focus left " << left.name << " (" << left.kind << ") and changed no pixel of it";
            }
            // The texture pack's list is open to choose once the game's pack is not used.
            if (stop.name == "xbUseGameTexturePack") {
                x->Key(XK_space);
                EXPECT_TRUE(WaitFor([&] { return x->Pixels(stop.rect) != stop.focused; }, 3s))
                    << "Space did not clear the box";
                std::vector<unsigned> last;
                WaitFor([&] { return std::exchange(last, x->Pixels(window)) == last; }, 3s);
                stop.focused = x->Pixels(stop.rect);
            }
            ++kinds[stop.kind];
            stops.push_back(stop);
        }
        x->SaveScreenshot(Screenshot(page));
        ASSERT_EQ(before, "tvOptions") << "Tab did not come round to the page list";
    };
    // The dialog opens on Spell Check; the arrows in the page list go to the others.
    ASSERT_NO_FATAL_FAILURE(tour("spellcheck"));
    for (const auto& [page, downs] : {std::pair{"area", 1}, {"sound", 5}, {"language", 6}}) {
        const std::vector<unsigned> shown = x->Pixels(window);
        x->Key(XK_Home);
        for (int i = 0; i < downs; ++i) x->Key(XK_Down);
        // The page is drawn in full before the tour compares its pixels.
        ASSERT_TRUE(WaitFor([&] { return x->Pixels(window) != shown; }, 5s)) << page << " was not shown";
        std::vector<unsigned> last;
        WaitFor([&] { return std::exchange(last, x->Pixels(window)) == last; }, 3s);
        ASSERT_NO_FATAL_FAILURE(tour(page));
    }
    std::string seen;
    for (const auto& [kind, count] : kinds) seen += kind + " ";
    // The tour met the kinds of control the dialog holds.
    for (const char* kind :
         {"TCheckBox", "TRadioButton", "TTreeView", "TMemo", "TButton", "TEdit", "TTrackBar", "TComboBox"})
        EXPECT_TRUE(kinds.count(kind)) << kind << " was not met; met: " << seen;
}

}  // namespace
