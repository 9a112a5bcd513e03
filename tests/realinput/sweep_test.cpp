// The sweep's groups: the main menu by mouse and by keys, the tool bars, the view's and the
// contents pane's pop-up menus (the fixture is in sweep.h).
#include <gtest/gtest.h>

#include "sweep.h"

using namespace realinput;
using namespace std::chrono_literals;

namespace {

// The menu bar's menus in two halves (every other one), each by the mouse and by the keyboard.
TEST_F(Sweep, MenuByMouseA) { SweepMainMenu(kMouse, 0, 2); }
TEST_F(Sweep, MenuByMouseB) { SweepMainMenu(kMouse, 1, 2); }
TEST_F(Sweep, MenuByKeysA) { SweepMainMenu(kKeys, 0, 2); }
TEST_F(Sweep, MenuByKeysB) { SweepMainMenu(kKeys, 1, 2); }

// Every tool-bar button, clicked.
TEST_F(Sweep, ToolBar) { SweepToolBar(); }

// Every item of the area view's pop-up menu on the first placed object of each kind, in object
// mode, and on the ground in terrain mode: the kinds in two halves (every other one).
class ViewPopups : public Sweep {
protected:
    void SweepKinds(int part) {
        Open();
        ASSERT_FALSE(HasFatalFailure());
        std::vector<std::string> kinds;
        for (const std::string& entry : Split(State().Get("placed"), ';'))
            kinds.push_back(entry.substr(0, entry.find('@')));
        ASSERT_GT(kinds.size(), 3u) << "the area has too few kinds of object: " << Last();
        for (size_t k = static_cast<size_t>(part); k < kinds.size(); k += 2) {
            const std::string& kind = kinds[k];
            // A right click on the object selects it alone.
            SweepPopup("the view's menu on a " + kind, [&](int& px, int& py) { return PlacedAt(kind, px, py); }, [&] {
                int px = 0, py = 0;
                return PressTool("sbModeObject") && WaitFor([&] { return State().Get("mode") != "1"; }, 5s) &&
                       PlacedAt(kind, px, py);
            });
        }
        if (part == 1)
            SweepPopup("the view's menu on the ground", [&](int& px, int& py) {
                px = view_.CentreX();
                py = view_.CentreY();
                return true;
            }, [&] { return PressTool("sbModeTerrain") && WaitFor([&] { return State().Get("mode") == "1"; }, 5s); });
        Summary();
    }
};

TEST_F(ViewPopups, A) { SweepKinds(0); }
TEST_F(ViewPopups, B) { SweepKinds(1); }

// Every item of the contents pane's pop-up menu on the first row of each kind that has one:
// the roots, an area, a conversation and a script, a placed object of the open area.
TEST_F(Sweep, ContentsPopups) {
    Open();
    // The rows below the roots and the open area's groups, opened with double-clicks.
    const auto expand = [&] {
        for (const char* row : {"Conversations", "Scripts", "Creatures"}) {
            int px = 0, py = 0;
            if (!State().NodeAt(row, px, py, "items")) continue;
            const std::string before = State().Get("items");
            x->Click(px, py);
            x->Click(px, py);
            WaitFor([&] { return State().Get("items") != before; }, 3s);
        }
        return true;
    };
    expand();
    std::set<std::string> kinds;
    for (const std::string& kind : Split(State().Get("itemkinds"), ';'))
        if (kind != "6") kinds.insert(kind);  // group rows have no menu
    ASSERT_GE(kinds.size(), 3u) << "the contents pane shows too few kinds of row: " << Last();
    const char* const names[] = {"root", "area", "conversation or script", "placed object of the open area",
                                 "placed object of another area", "broken leaf"};
    for (const std::string& kind : kinds) {
        const int k = std::atoi(kind.c_str());
        SweepPopup(std::string("the contents menu on a ") + (k >= 0 && k < 6 ? names[k] : kind.c_str()),
                   [&](int& px, int& py) { return RowOfKind(kind, px, py); }, [&] {
                       int px = 0, py = 0;
                       if (!RowOfKind(kind, px, py)) expand();
                       return RowOfKind(kind, px, py);
                   });
    }
    Summary();
}

}  // namespace
