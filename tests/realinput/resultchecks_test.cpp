// What the commands the mouse reaches do to the saved module, through the keys a person uses:
// every item of the area view's pop-up menu on the first placed object of each kind and every
// tool-bar button, each chosen as the sweep chooses it (what it opens closed with Cancel), then
// Ctrl+S; a command that changed the saved module must hold an undo step, Ctrl+Z and Ctrl+S must
// give back the module file byte for byte, Ctrl+Shift+Z and Ctrl+S what the command made. The
// rows come from the tables the running program reports, so a command added later is checked
// without a new case.
#include <gtest/gtest.h>

#include <X11/keysym.h>  // the key names only (macros)

#include <set>
#include <string>

#include "sweep.h"

using namespace realinput;
using namespace std::chrono_literals;

namespace {

// Rows a fault another change is mending still fails; each to be taken out once it is mended.
const std::set<std::string> kKnownFaults = {};

class ResultChecks : public Sweep {
protected:
    // A fresh editor on the module, its area saved once by the program, so that a save of the area
    // unchanged writes what `base_` holds (the first save writes what it derives of the sample).
    void Fresh() {
        if (editor_) Restart();
        else Open();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(SaveOnce());
        base_ = ModuleBytes();
    }

    // One row: `ready` puts the editor in the state for it (false: the thing to click is gone),
    // `choose` chooses the command (false: it is disabled now), whose item path is `path`.
    void Check(const std::string& row, const std::vector<std::string>& path, const std::function<bool()>& ready,
               const std::function<bool(bool&)>& choose) {
        if (kKnownFaults.count(Plain(path.back())) != 0) return;
        if (dirty_ || !ModuleOpen()) Fresh();
        dirty_ = false;
        if (!ready()) return;
        const int steps = Steps(0);
        const auto before = Snapshot();
        bool checked = false;
        if (!choose(checked)) return;
        ++rows_;
        // What it opens is closed, the top window first, as a person closes what they did not
        // mean to change; what will not close is the sweep's to judge, and a fresh editor goes on.
        WaitFor([&] { return !Others().empty() || Snapshot() != before; }, 3s);
        WaitFor([&] { return !Others().empty(); }, 500ms);
        for (int round = 0; round < 4 && !Others().empty(); ++round) {
            const Window top = Others().back();
            WaitFor([&] { return x->ActiveWindow() == top && State().ok; }, 5s);
            CloseWindow(row, top);
            WaitFor([&] { return Others().empty() || Others().back() != top; }, 3s);
        }
        if (!Others().empty() || !ModuleOpen()) {
            dirty_ = true;
            return;
        }
        SaveByKeys(row);
        const std::string made = ModuleBytes();
        // What marks nothing changed (a sound muted in the editor) is written by the next save:
        // the rows after it start afresh.
        if (const auto states = before.find("states"); states != before.end() && State().Get("states") != states->second)
            dirty_ = true;
        if (made == base_) return;
        dirty_ = true;
        if (Steps(0) <= steps) {
            if (kNoUndoStep.count(Plain(path.back())) == 0 && Plain(path.front()) != kAnimateMenu)
                Fault(row, "changed the saved module with no undo step");
            return;
        }
        x->Key(XK_z, kControl);
        if (!WaitFor([&] { return Steps(0) == steps; }, 5s)) Fault(row, "Ctrl+Z took back no step");
        SaveByKeys(row + ", undone");
        if (ModuleBytes() != base_) Fault(row, "Ctrl+Z did not give back the saved module byte for byte");
        x->Key(XK_z, kControl | kShift);
        if (!WaitFor([&] { return Steps(0) == steps + 1; }, 5s)) Fault(row, "Ctrl+Shift+Z gave back no step");
        SaveByKeys(row + ", redone");
        if (ModuleBytes() != made) Fault(row, "Ctrl+Shift+Z did not give back what the command made");
    }

    // Every `parts`-th item, from the `part`-th on, of the view's menus on the first object of
    // each kind, the items counted over all the kinds in turn.
    void ViewMenu(size_t part, size_t parts) {
        Fresh();
        ASSERT_FALSE(HasFatalFailure());
        std::vector<std::string> kinds;
        for (const std::string& entry : Split(State().Get("placed"), ';'))
            kinds.push_back(entry.substr(0, entry.find('@')));
        ASSERT_GT(kinds.size(), 3u) << "the area has too few kinds of object: " << Last();
        size_t index = 0;
        for (const std::string& kind : kinds) {
            const Where at = [&](int& px, int& py) { return PlacedAt(kind, px, py); };
            const auto ready = [&] {
                int px = 0, py = 0;
                return PressTool("sbModeObject") && WaitFor([&] { return State().Get("mode") != "1"; }, 5s) &&
                       PlacedAt(kind, px, py);
            };
            if (dirty_ || !ModuleOpen()) Fresh();
            dirty_ = false;
            if (!ready()) continue;
            const std::string name = "the view's menu on a " + kind;
            for (const auto& path : PopupPaths(at, name))
                if (index++ % parts == part)
                    Check(name + " > " + Named(path), path, ready, [&](bool& checked) {
                        bool opened = false;
                        return ChooseFromPopup(at, path, checked, opened);
                    });
        }
        EXPECT_GT(rows_, 3) << "too few items were chosen";
    }

    std::string base_;
    bool dirty_ = false;  // the module differs from base_: the next row starts a fresh editor
    int rows_ = 0;
};

// The items in five parts, each its own entry.
TEST_F(ResultChecks, ViewMenuA) { ViewMenu(0, 5); }
TEST_F(ResultChecks, ViewMenuB) { ViewMenu(1, 5); }
TEST_F(ResultChecks, ViewMenuC) { ViewMenu(2, 5); }
TEST_F(ResultChecks, ViewMenuD) { ViewMenu(3, 5); }
TEST_F(ResultChecks, ViewMenuE) { ViewMenu(4, 5); }

// Every third tool-bar button from the first, the second or the third, clicked with the placed
// creature selected, each part its own entry.
class ToolBarResults : public ResultChecks {
protected:
    void Buttons(size_t part, size_t parts) {
        Fresh();
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<MenuEntry> buttons = EntriesOf(State().Get("toolbuttons"));
        ASSERT_GT(buttons.size(), 10u) << "the tool bars show too few buttons: " << Last();
        for (size_t i = part; i < buttons.size(); i += parts) {
            const std::string caption = buttons[i].caption;
            const auto ready = [&] {
                int px = 0, py = 0;
                if (!PressTool("sbModeObject") || !PlacedAt("creature", px, py)) return false;
                x->Click(px, py);
                return WaitFor([&] { return State().Get("selected") == "1"; }, 3s);
            };
            Check("the tool button " + caption, {caption}, ready, [&](bool& checked) {
                for (const MenuEntry& b : EntriesOf(State().Get("toolbuttons")))
                    if (b.caption == caption && b.shown && b.enabled) {
                        checked = b.checked;
                        x->Click(b.x, b.y);
                        return true;
                    }
                return false;
            });
        }
    }
};

TEST_F(ToolBarResults, A) { Buttons(0, 3); }
TEST_F(ToolBarResults, B) { Buttons(1, 3); }
TEST_F(ToolBarResults, C) { Buttons(2, 3); }

}  // namespace
