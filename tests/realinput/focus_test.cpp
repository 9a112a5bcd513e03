// Where the keyboard is, as a person sees it: Tab through the Options dialog, whose pages hold
// every kind of control, and each control that takes the focus shows it on the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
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
    std::vector<Stop> stops;
    std::string before = State().Get("focus");
    for (int tab = 0; tab < 20; ++tab) {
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
        if (tab == 0) x->SaveScreenshot(Screenshot("first"));
        stops.push_back(stop);
    }
    x->SaveScreenshot(Screenshot("last"));
    std::map<std::string, int> kinds;
    for (const Stop& s : stops) ++kinds[s.kind];
    std::string seen;
    for (const auto& [kind, count] : kinds) seen += kind + " ";
    // The tour met the kinds of control the dialog holds.
    for (const char* kind : {"TCheckBox", "TRadioButton", "TTreeView", "TMemo", "TButton"})
        EXPECT_TRUE(kinds.count(kind)) << kind << " was not met; met: " << seen;
}

}  // namespace
