// Random runs of the program's own commands, as a person gives them, over the sample clearing:
// placing, moving, turning and deleting objects, painting terrain, copying and pasting tiles,
// the view's pop-up menu on each kind of object (its property dialogs closed with Cancel), the
// tool-bar buttons, palette choices and Escape, mixed with Ctrl+Z and Ctrl+Shift+Z. The menu items
// and buttons come from the tables the running editor reports, as the result checks take them.
// After every command no mode or armed palette entry may be left that the screen does not show;
// after every run, undoing it all gives back the saved module byte for byte, redoing it gives
// what the run made, and saving and opening the module again changes nothing.
//
// The generator's seed is printed with every run and with every fault. By default the fixed runs
// (a run of 20 commands, then runs that once found a fault); KR_SEQUENCE_RUNS=n gives n runs of 20
// to 50 commands from a seed taken from the clock, KR_SEQUENCE_SEED=n a given seed again.
#include <gtest/gtest.h>

#include <X11/keysym.h>  // the key names only (macros)

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "sweep.h"

using namespace realinput;
using namespace std::chrono_literals;

namespace {

// Runs give Undo this much room below the history's depth, so that undoing a run takes back all
// of it.
constexpr int kMostSteps = 28;
// The runs `make test` gives: a seed and the commands taken from it. The later ones are runs that
// found a fault, cut after the command that showed it.
struct FixedRun {
    uint32_t seed;
    int commands;
};
constexpr FixedRun kFixedRuns[] = {
    {1887873011, 20},
    {3722610825, 4},  // a door turned, then moved onto a tile's hook: undone, it kept the hook's look
};
// The tool buttons that leave the module or the program's files (they are commands of their own).
const std::set<std::string> kFileButtons = {"sbFileNew", "sbFileOpen", "sbFileSave"};

class Sequences : public Sweep {
protected:
    struct Command {
        const char* name;
        bool edits;  // may add an undo step
        std::function<void()> run;
    };

    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
    // A ground point of the clearing's inner tiles, which the view shows whole.
    void GroundPoint(float& wx, float& wy) {
        wx = 12.0f + static_cast<float>(Pick(37));
        wy = 12.0f + static_cast<float>(Pick(37));
    }
    void ClickGround(float wx, float wy, unsigned button = 1) {
        int px = 0, py = 0;
        if (PixelOver(wx, wy, px, py)) x->Click(px, py, button);
    }
    // Waits until the editor shows the change or says why there is none, at most a moment.
    void Settle(const std::map<std::string, std::string>& before) {
        WaitFor([&] { return !Others().empty() || Snapshot() != before; }, 2s);
        // A change may come before the window: a progress box, then the dialog.
        WaitFor([&] { return !Others().empty(); }, 300ms);
    }
    // A placed object of a kind that stands on the ground (not an outline), clicked in the object
    // selection; false when the area has none left.
    bool SelectSomething(int& px, int& py) {
        std::vector<std::string> kinds;
        for (const std::string& entry : Split(State().Get("placed"), ';')) {
            const std::string kind = entry.substr(0, entry.find('@'));
            if (kind != "trigger" && kind != "encounter" && kind != "sound") kinds.push_back(kind);
        }
        if (kinds.empty() || !PressTool("sbModeObject")) return false;
        WaitFor([&] { return State().Get("mode") == "7"; }, 5s);
        if (!PlacedAt(kinds[static_cast<size_t>(Pick(static_cast<int>(kinds.size())))], px, py)) return false;
        std::this_thread::sleep_for(600ms);  // no double click with the click before
        x->Click(px, py);
        const bool selected = WaitFor([&] { return State().Get("selected") != "0"; }, 3s);
        std::this_thread::sleep_for(600ms);  // the next press there is no double click either
        return selected;
    }

    // A palette leaf chosen as ChooseLeaf chooses it; false when it did not arm the view (a leaf
    // chosen already is not chosen again by a click on it).
    bool Arm(const std::string& folder, const std::string& leaf, const std::string& mode) {
        int rx = 0, ry = 0;
        if (!State().NodeAt(leaf, rx, ry)) {
            if (!WaitFor([&] { return State().NodeAt(folder, rx, ry); }, 5s)) return false;
            x->Click(rx, ry);
            x->Click(rx, ry);
        }
        if (!WaitFor([&] { return State().NodeAt(leaf, rx, ry); }, 5s)) return false;
        x->Click(rx, ry);
        return WaitFor([&] { return State().Get("mode") == mode; }, 3s);
    }

    std::vector<Command> Commands() {
        return {
            {"Ctrl+Z", false, [&] { if (Steps(0) > 0) x->Key(XK_z, kControl); }},
            {"Ctrl+Shift+Z", true, [&] { if (Steps(1) > 0) x->Key(XK_z, kControl | kShift); }},
            {"Escape", false, [&] { x->Key(XK_Escape); }},
            {"paint", true, [&] {
                 if (!Arm("Terrain", Pick(2) == 0 ? "Rock" : "Grass", "0")) return;
                 ClickGround(10.0f * static_cast<float>(1 + Pick(5)), 10.0f * static_cast<float>(1 + Pick(5)));
             }},
            {"place", true, [&] {
                 const Box button = Rect(State(), "creaturebutton");
                 if (button.width > 0) x->Click(button.CentreX(), button.CentreY());
                 if (!Arm("People", "Hesper_the_Merchant", "10")) return;
                 float wx = 0, wy = 0;
                 GroundPoint(wx, wy);
                 ClickGround(wx, wy);
             }},
            {"move", true, [&] {
                 int px = 0, py = 0;
                 if (!SelectSomething(px, py)) return;
                 const int dx = Pick(61) - 30, dy = Pick(61) - 30;
                 x->MoveTo(px, py);
                 x->Press();
                 for (int i = 1; i <= 6; ++i) x->MoveTo(px + dx * i / 6, py + dy * i / 6);
                 x->Release();
             }},
            {"turn", true, [&] {
                 int px = 0, py = 0;
                 if (!SelectSomething(px, py)) return;
                 const int dx = Pick(2) == 0 ? -6 : 6;
                 x->HoldModifiers(kShift, true);
                 x->MoveTo(px, py);
                 x->Press(3);
                 for (int i = 1; i <= 5; ++i) x->MoveTo(px + dx * i, py);
                 x->Release(3);
                 x->HoldModifiers(kShift, false);
             }},
            {"delete", true, [&] {
                 int px = 0, py = 0;
                 if (SelectSomething(px, py)) x->Key(XK_Delete);
             }},
            {"tile paste", true, [&] {
                 if (!PressTool("sbModeTerrain")) return;
                 WaitFor([&] { return State().Get("mode") == "1"; }, 5s);
                 float wx = 0, wy = 0;
                 GroundPoint(wx, wy);
                 ClickGround(wx, wy);
                 std::this_thread::sleep_for(600ms);
                 x->Key(XK_c, kControl);
                 x->Key(XK_v, kControl);
                 if (!WaitFor([&] { return State().Get("mode") == "5"; }, 3s)) return;
                 GroundPoint(wx, wy);
                 ClickGround(wx, wy);
             }},
            {"view menu", true, [&] {
                 std::vector<std::string> kinds;
                 for (const std::string& entry : Split(State().Get("placed"), ';'))
                     kinds.push_back(entry.substr(0, entry.find('@')));
                 if (kinds.empty() || !PressTool("sbModeObject")) return;
                 WaitFor([&] { return State().Get("mode") == "7"; }, 5s);
                 const std::string kind = kinds[static_cast<size_t>(Pick(static_cast<int>(kinds.size())))];
                 const Where at = [&, kind](int& px, int& py) { return PlacedAt(kind, px, py); };
                 auto known = popups_.find(kind);
                 if (known == popups_.end()) {
                     std::vector<std::vector<std::string>> paths;
                     for (const auto& path : PopupPaths(at, "the view's menu on a " + kind))
                         if (kNoUndoStep.count(Plain(path.back())) == 0 && Plain(path.front()) != kAnimateMenu)
                             paths.push_back(path);
                     known = popups_.emplace(kind, paths).first;
                 }
                 if (known->second.empty()) return;
                 const auto& path = known->second[static_cast<size_t>(Pick(static_cast<int>(known->second.size())))];
                 log_.back() += " " + Named(path) + " on a " + kind;
                 bool checked = false, opened = false;
                 ChooseFromPopup(at, path, checked, opened);
             }},
            {"tool button", true, [&] {
                 std::vector<MenuEntry> buttons;
                 for (const MenuEntry& b : EntriesOf(State().Get("toolbuttons")))
                     if (b.shown && b.enabled && kFileButtons.count(b.caption) == 0) buttons.push_back(b);
                 if (buttons.empty()) return;
                 const MenuEntry& b = buttons[static_cast<size_t>(Pick(static_cast<int>(buttons.size())))];
                 log_.back() += " " + b.caption;
                 x->Click(b.x, b.y);
             }},
        };
    }

    // What the run's faults name: the seed that gives the run again, and the commands so far.
    std::string Run() const {
        std::string commands;
        for (const std::string& command : log_) commands += "\n    " + command;
        return "seed " + std::to_string(seed_) + ", commands:" + commands;
    }

    // No mode the tool bar does not show, no placing or painting without its palette leaf shown
    // chosen, no window or menu left open.
    void CheckShownState(const std::string& after) {
        const EditorState state = State();
        const int mode = std::atoi(state.Get("mode").c_str());
        bool terrain = false, objects = false;
        for (const MenuEntry& b : EntriesOf(state.Get("toolbuttons"))) {
            if (b.caption == "sbModeTerrain") terrain = b.checked;
            if (b.caption == "sbModeObject") objects = b.checked;
        }
        const bool objectMode = mode >= 7;
        if (mode == 2 || objectMode != objects || objectMode == terrain)
            Fault(after, "mode " + state.Get("mode") + " with the terrain button " + (terrain ? "down" : "up") +
                             " and the object button " + (objects ? "down" : "up") + "; " + Run());
        if ((mode == 0 || mode == 10) && state.Get("palettechosen") == "-")
            Fault(after, "mode " + state.Get("mode") + " armed with no palette leaf shown chosen; " + Run());
        if (state.Get("modal") != "-" || state.Get("menus") != "0")
            Fault(after, "left open: modal " + state.Get("modal") + ", menus " + state.Get("menus") + "; " + Run());
    }

    // One run of `steps` commands from a saved module, and the checks of its end.
    void OneRun(int steps) {
        if (editor_) Restart();
        else Open();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(SaveOnce());
        const std::string base = ModuleBytes();
        log_.clear();
        std::cout << "[ sequence ] seed " << seed_ << ", " << steps << " commands\n";
        const std::vector<Command> commands = Commands();
        for (int step = 0; step < steps && ModuleOpen(); ++step) {
            const Command* command = nullptr;
            while (command == nullptr || (command->edits && Steps(0) >= kMostSteps))
                command = &commands[static_cast<size_t>(Pick(static_cast<int>(commands.size())))];
            log_.push_back(command->name);
            const auto before = Snapshot();
            command->run();
            Settle(before);
            // What a command opened is closed as a person closes what they did not mean to change.
            for (int round = 0; round < 4 && !Others().empty(); ++round) {
                const Window top = Others().back();
                WaitFor([&] { return x->ActiveWindow() == top && State().ok; }, 5s);
                CloseWindow(log_.back(), top);
                WaitFor([&] { return Others().empty() || Others().back() != top; }, 3s);
            }
            CloseMenus();
            if (!Others().empty() || !ModuleOpen()) {
                Fault(log_.back(), "a window would not close: " + Windows() + "; " + Run());
                return;
            }
            CheckShownState("after " + log_.back());
        }
        // What the run made, saved; then all of it undone, and all of it redone.
        const int made = Steps(0);
        SaveByKeys("the run's end");
        const std::string madeBytes = ModuleBytes();
        for (int step = made; step > 0; --step) {
            x->Key(XK_z, kControl);
            if (!WaitFor([&] { return Steps(0) == step - 1; }, 5s)) Fault("undoing the run", "Ctrl+Z took back no step; " + Run());
        }
        SaveByKeys("the run undone");
        if (ModuleBytes() != base) Fault("the run undone", "the saved module differs from before the run; " + Run());
        for (int step = 0; step < made; ++step) {
            x->Key(XK_z, kControl | kShift);
            if (!WaitFor([&] { return Steps(0) == step + 1; }, 5s))
                Fault("redoing the run", "Ctrl+Shift+Z gave back no step; " + Run());
        }
        SaveByKeys("the run redone");
        if (ModuleBytes() != madeBytes) Fault("the run redone", "the saved module differs from what the run made; " + Run());
        // Closed and opened again from the recent files, the area shows what was saved, and the
        // module file stays as it was.
        const EditorState saved = State();
        std::string recent;
        for (const MenuEntry& e : EntriesOf(saved.Get("mainmenu"))) {
            const std::vector<std::string> path = Split(e.caption, '>');
            if (recent.empty() && path.size() == 2 && Plain(path[0]) == "File" && path[1].rfind("&1_", 0) == 0)
                recent = path[1];
        }
        ASSERT_FALSE(recent.empty()) << "the File menu lists no recent module: " << Last();
        bool checked = false;
        ASSERT_TRUE(ChooseFromMainMenu({"&File", "&Close"}, kMouse, checked)) << Last() << "; " << Run();
        ASSERT_TRUE(WaitFor([&] { return State().Get("viewer") == "-" && !Marked(); }, 15s))
            << "the module did not close: " << Windows();
        ASSERT_TRUE(ChooseFromMainMenu({"&File", recent}, kMouse, checked)) << Last();
        ASSERT_NO_FATAL_FAILURE(OpenedModule("kr_sample"));
        ASSERT_NO_FATAL_FAILURE(OpenArea("Sample_Clearing"));
        const EditorState reopened = State();
        for (const char* word : {"tiles", "terrain", "counts", "placed"})
            if (reopened.Get(word) != saved.Get(word))
                Fault("the module opened again", std::string(word) + " " + reopened.Get(word) + " where " +
                                                      saved.Get(word) + " was saved; " + Run());
        if (ModuleBytes() != madeBytes) Fault("the module opened again", "opening it changed the module file; " + Run());
    }

    uint32_t seed_ = 0;
    std::mt19937 random_;
    std::vector<std::string> log_;  // the run's commands as given
    std::map<std::string, std::vector<std::vector<std::string>>> popups_;  // the view menu's paths by kind
};

TEST_F(Sequences, RandomRunsOfCommandsUndoRedoAndSave) {
    const char* seed = std::getenv("KR_SEQUENCE_SEED");
    const char* runs = std::getenv("KR_SEQUENCE_RUNS");
    if (seed == nullptr && runs == nullptr) {
        for (const FixedRun& run : kFixedRuns) {
            if (HasFatalFailure()) return;
            seed_ = run.seed;
            random_.seed(seed_);
            OneRun(run.commands);
        }
        return;
    }
    seed_ = seed != nullptr ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10))
                            : static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
    random_.seed(seed_);
    const int count = runs != nullptr ? std::max(1, std::atoi(runs)) : 1;
    for (int run = 0; run < count && !HasFatalFailure(); ++run)
        OneRun(runs != nullptr ? 20 + Pick(31) : 20);
}

}  // namespace
