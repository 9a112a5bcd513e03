#pragma once

// The sweep's fixture: every command the editor offers, reached as a person reaches it, from tables the
// running program reports (its main menu and submenus, its tool bars, the pop-up menus the area
// view and the contents pane show), so that a command added later is swept without a new case.
// Input goes only through the X server; the state report only says where things are and what
// they say. Whatever a command opens must take the keyboard and the mouse, stand above the main
// window wholly on the screen, close on Cancel or its close button, and leave the main window
// active with no modal form behind; a command that opens nothing must change something or say
// why it cannot. Every window and each of its pages, as the program sizes them, must pass the
// program's layout check. Every fault found is listed at the end of its group.
#include <gtest/gtest.h>

#include <X11/keysym.h>  // the key names only (macros)

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "editortest.h"

namespace realinput {

using namespace std::chrono_literals;

inline std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, by)) parts.push_back(part);
    return parts;
}

inline bool PointOf(const std::string& text, int& px, int& py) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    px = std::atoi(text.c_str());
    py = std::atoi(text.c_str() + comma + 1);
    return true;
}

// One item of a menu as the report lists it: "caption|enabled|checked|submenu[|x,y]".
struct MenuEntry {
    std::string caption;  // a path "File>Open" for the main menu's items
    bool enabled = false, checked = false, submenu = false;
    bool shown = false;
    int x = 0, y = 0;  // where a shown item is drawn
};

inline std::vector<MenuEntry> EntriesOf(const std::string& value) {
    std::vector<MenuEntry> entries;
    if (value.empty() || value == "-") return entries;
    for (const std::string& item : Split(value, ';')) {
        const std::vector<std::string> f = Split(item, '|');
        if (f.size() < 4) continue;
        MenuEntry e{f[0], f[1] == "1", f[2] == "1", f[3] == "1"};
        if (f.size() > 4) e.shown = PointOf(f[4], e.x, e.y);
        entries.push_back(e);
    }
    return entries;
}

// The caption as a person reads it: without the mnemonic's mark.
inline std::string Plain(const std::string& caption) {
    std::string plain;
    for (size_t i = 0; i < caption.size(); ++i)
        if (caption[i] != '&' || (i + 1 < caption.size() && caption[i + 1] == '&')) plain += caption[i];
    return plain;
}

// The key of a caption's mnemonic, lower case; 0 when it has none.
inline unsigned long MnemonicOf(const std::string& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == '&' && caption[i + 1] != '&') {
            const char c = caption[i + 1];
            return static_cast<unsigned long>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    return 0;
}

// A window's or page's name as a part of a file name.
inline std::string FileName(const std::string& name) {
    std::string file;
    for (const char c : name) file += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return file;
}

// The state words that say what a command changed (not where things are drawn or whether the
// view is still).
inline const std::set<std::string> kNotChanges = {"still", "buttons", "windowbuttons", "cancel", "pages", "form", "focus",
                                           "menus", "menubar", "text", "items", "nodes", "itemkinds"};

// The items whose change has no undo step, as they are made: by their captions as the menu reads.
inline const std::set<std::string> kNoUndoStep = {
    "Add to Palette",  // makes a blueprint in the module; blueprints are not area edits
    "Create Set",      // renames the waypoints as a set, with no undo step
    "Mute",            // the editor's playing of a sound, kept with the area's comments
    "Turn On",
};
// Items under this submenu set the object's state as they animate it, with no undo step.
inline const char* const kAnimateMenu = "Animate";

class Sweep : public EditorTest {
protected:
    enum Route { kMouse, kKeys };

    void Open() {
        Start(true);
        if (HasFatalFailure()) return;
        OpenArea("Sample_Clearing");
        if (HasFatalFailure()) return;
        // The main window itself, its area open, before any command.
        if (restarts_ == 0) Layout(x->Title(main_));
    }

    // Ends the editor and starts it again on the module, its area open: an item closed the
    // module or the program.
    void Restart() {
        editor_.reset();
        WaitFor([&] { return x->Stacking().empty(); }, 10s);
        ++restarts_;
        Open();
    }

    bool ModuleOpen() { return editor_->Running() && x->Title(main_).find("kr_sample") != std::string::npos; }

    void Fault(const std::string& item, const std::string& what) {
        faults_.push_back(item + ": " + what);
        x->SaveScreenshot(Screenshot("fault" + std::to_string(faults_.size())));
    }

    // Windows of the editor other than the main window and those open beside it, bottom to top.
    std::vector<Window> Others() {
        std::vector<Window> others;
        for (Window w : x->Stacking())
            if (w != main_ && x->Pid(w) == editor_->Pid() &&
                std::find(beside_.begin(), beside_.end(), w) == beside_.end())
                others.push_back(w);
        return others;
    }

    // The topmost of them, 0 for none: one look at the list, which may change between two.
    Window TopOther() {
        const std::vector<Window> others = Others();
        return others.empty() ? 0 : others.back();
    }

    std::vector<MenuEntry> Shown(const EditorState& state, int index) {
        return EntriesOf(state.Get("menu" + std::to_string(index)));
    }
    int MenuCount(const EditorState& state) { return std::atoi(state.Get("menus").c_str()); }

    // Waits until `depth` menus are shown, one of them with this item (the deepest that has it:
    // a submenu may share a caption with its parent's items, and a highlighted item's submenu may
    // open by itself); that menu's index, or -1.
    int MenuWith(const std::string& caption, MenuEntry& found, int depth = 1) {
        int at = -1;
        WaitFor([&] {
            const EditorState state = State();
            if (MenuCount(state) < depth) return false;
            for (int m = MenuCount(state) - 1; m >= 0; --m)
                for (const MenuEntry& e : Shown(state, m))
                    if (e.caption == caption) {
                        found = e;
                        at = m;
                        return true;
                    }
            return false;
        }, 5s);
        return at;
    }

    // Escape closes the shown menus, the innermost first.
    void CloseMenus() {
        for (int i = 0; i < 4 && MenuCount(State()) > 0; ++i) {
            const int shown = MenuCount(State());
            x->Key(XK_Escape);
            WaitFor([&] { return MenuCount(State()) < shown; }, 1s);
        }
    }

    // What a command changes, from the state line and the main window's title.
    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> words;
        const EditorState state = State();
        for (const auto& [key, value] : state.values)
            if (!kNotChanges.count(key) && key.rfind("menu", 0) != 0) words[key] = value;
        words["title"] = x->Title(main_);
        // Only the main window's: not once the command's window is open, nor while the last one closes.
        if (state.Get("form") == state.Get("mainform") && Others().empty()) focusBefore_ = state.Get("focus");
        // An item's check mark is a change too.
        words["mainmenu"] = state.Get("mainmenu");
        return words;
    }

    // Closes a window the way a person does: a click on its Cancel (or Close) button, else on its
    // close button in the title bar. A question the closing asks is answered No, or Escape.
    void CloseWindow(const std::string& item, Window window) {
        EditorState state;
        WaitFor([&] { return (state = State()).ok; }, 10s);
        int cx = 0, cy = 0;
        bool button = x->ActiveWindow() == window && PointOf(state.Get("cancel"), cx, cy);
        // A message box is no form: its buttons by their texts, the one that changes least first.
        for (const char* text : {"Cancel", "No", "Close", "OK"})
            for (const MenuEntry& b : EntriesOf(state.Get("windowbuttons")))
                if (!button && x->ActiveWindow() == window && b.enabled && b.shown && Plain(b.caption) == text) {
                    cx = b.x;
                    cy = b.y;
                    button = true;
                }
        if (button) {
            x->Click(cx, cy);
        } else {
            const Box frame = x->FrameGeometry(window);
            const Box client = x->Geometry(window);
            const int bar = std::max(client.y - frame.y, 8);
            x->Click(frame.x + frame.width - bar / 2 - 2, frame.y + bar / 2);
        }
        // Gone for good: not shown in two looks a moment apart.
        const auto gone = [&] {
            if (!Others().empty()) return false;
            std::this_thread::sleep_for(200ms);
            return Others().empty();
        };
        if (WaitFor(gone, 3s)) return;
        // A question on the way out ("cancel the wizard?"): a person who clicked Cancel answers
        // Yes; a question that would change or close the module is answered No or Escape.
        for (int round = 0; round < 6; ++round) {
            const Window top = TopOther();
            if (top == 0) break;
            if (top == window) {
                if (round > 0) break;
                Fault(item, "\"" + x->Title(window) + "\" did not close on a click on Cancel or its close button");
                x->Key(XK_Escape);
            } else {
                Activate(top);
                const bool aboutTheModule = x->Title(top).find("Save") != std::string::npos;
                if (!ClickButton(aboutTheModule ? "No" : "Yes") && !ClickButton("No")) x->Key(XK_Escape);
            }
            WaitFor([&] { return TopOther() != top; }, 3s);
        }
    }

    // A click on the active window's button with this text; false when it has none.
    bool ClickButton(const std::string& text) {
        for (const MenuEntry& b : EntriesOf(State().Get("windowbuttons")))
            if (b.enabled && b.shown && Plain(b.caption) == text) {
                x->Click(b.x, b.y);
                return true;
            }
        return false;
    }

    // A click on the title bar of a box the window manager did not make active.
    void Activate(Window w) {
        if (x->ActiveWindow() == w) return;
        const Box frame = x->FrameGeometry(w);
        const Box client = x->Geometry(w);
        x->Click(frame.CentreX(), frame.y + std::max(client.y - frame.y, 2) / 2);
        WaitFor([&] { return x->ActiveWindow() == w; }, 2s);
    }

    // The judgement of one command once it was chosen: what opened, or what changed. An item
    // that was checked already may change nothing.
    void Judge(const std::string& item, const std::map<std::string, std::string>& before, bool wasChecked) {
        ++reached_;
        if (verbose_) std::cout << "[ reached  ] " << item << "\n";
        Window window = 0;
        bool changed = false;
        const auto opensOrChanges = [&] {
            window = TopOther();
            if (window != 0 || !editor_->Running()) return true;
            return changed = Snapshot() != before;
        };
        // An item checked already is a mode or a panel chosen again: once the editor has handled
        // it, it has changed what it changes, or nothing, unless it opened a modal form or works on.
        bool settledAlready = false;
        if (wasChecked) {
            const EditorState settled = Settled();
            settledAlready = settled.ok && settled.Get("modal") == "-" && settled.Get("progress") == "0";
        }
        if (!(settledAlready && !opensOrChanges())) WaitFor(opensOrChanges, 3s);
        if (!editor_->Running()) return;
        // A change may come before the window: a progress box, then the dialog. Once the editor
        // has handled the command, a window still to come is a modal form it has opened or long
        // work it is doing.
        if (window == 0 && changed) {
            const EditorState settled = Settled();
            if (settled.Get("modal") != "-" || settled.Get("progress") != "0")
                WaitFor([&] { return !Others().empty(); }, 10s);
        }
        if (Others().empty()) {
            if (!changed && !wasChecked && ModuleOpen()) Fault(item, "opened nothing and changed nothing");
            CloseMenus();
            return;
        }
        // Let it settle: a progress box may come before the dialog, which has the keyboard. The
        // window on top is the same before and after the editor has handled what came before,
        // with no progress box left.
        WaitFor([&] {
            const Window top = TopOther();
            const EditorState settled = Settled();
            return top != 0 && settled.ok && settled.Get("progress") == "0" && TopOther() == top &&
                   x->ActiveWindow() == top;
        }, 10s);
        window = TopOther();
        if (window == 0) return;
        const std::string title = x->Title(window);
        const std::string named = item + " (\"" + title + "\")";
        if (x->ActiveWindow() != window) Fault(named, "the window it opened does not have the keyboard");
        const std::vector<Window> stack = x->Stacking();
        const auto at = [&](Window w) { return std::find(stack.begin(), stack.end(), w) - stack.begin(); };
        if (at(window) < at(main_)) Fault(named, "the window it opened is behind the main window");
        for (Window b : beside_)
            if (at(b) < static_cast<long>(stack.size()) && at(window) < at(b))
                Fault(named, "the window it opened is under \"" + x->Title(b) + "\", open beside it");
        const Box frame = x->FrameGeometry(window), screen = x->Screen();
        if (frame.x < 0 || frame.y < 0 || frame.x + frame.width > screen.width ||
            frame.y + frame.height > screen.height)
            Fault(named, "the window it opened is not wholly on the screen");
        if (x->ActiveWindow() == window) Inspect(named, title, window);
        // Unless the inspection closed it already.
        const std::vector<Window> left = Others();
        if (std::find(left.begin(), left.end(), window) != left.end()) CloseWindow(named, window);
        if (!WaitFor([&] { return Others().empty(); }, 5s)) {
            // What a person cannot close ends the editor; the sweep goes on in a new one.
            Fault(named, "a window stayed behind when it closed: " + Windows());
            Restart();
            return;
        }
        if (!editor_->Running()) return;
        if (!WaitFor([&] { return State().Get("modal") == "-"; }, 5s))
            Fault(named, "a modal form stayed when it closed: " + State().Get("modal"));
        if (!WaitFor([&] { return x->ActiveWindow() == main_; }, 5s))
            Fault(named, "the main window did not get the activation back");
    }

    // What is checked of a window a command opened while it has the keyboard, before it is
    // closed: its layout and a click on each of its tabs. A group that checks more of each window
    // replaces it (and may close the window).
    virtual void Inspect(const std::string& named, const std::string& title, Window window) {
        (void)window;
        Layout(title);
        Tabs(named, title);
    }

    // What the program's layout check finds on the active window as it is shown now: text
    // running out of its box or under another control, controls on one another or cut off.
    // Each finding once, however many routes open the window.
    void Layout(const std::string& where) {
        ++layoutChecks_;
        const std::string found = State().Get("layout");
        if (shots_) x->SaveScreenshot(Screenshot(FileName(where)));
        if (found.empty() || found == "-") return;
        bool fresh = false;
        for (const std::string& fault : Split(found, ';')) fresh |= layout_.insert(where + ": " + fault).second;
        if (fresh) x->SaveScreenshot(Screenshot("layout." + FileName(where)));
    }

    // The name of the page whose tab is drawn at this point of the screen, or the point.
    std::string PageAt(const std::string& point) {
        for (const std::string& tab : Split(State().Get("tabs"), ';')) {
            const size_t at = tab.find('@');
            if (at != std::string::npos && tab.substr(at + 1) == point) return tab.substr(0, at);
        }
        return point;
    }

    // The active window's page controls once the editor has handled the input before and laid
    // the window out.
    std::map<std::string, std::vector<std::string>> Pages() {
        const std::string pages = Settled().Get("pages");
        std::map<std::string, std::vector<std::string>> byName;
        if (pages.empty() || pages == "-") return byName;
        for (const std::string& page : Split(pages, ';')) {
            std::vector<std::string> f = Split(page, '|');
            if (f.size() > 1) byName[f[0]] = {f.begin() + 1, f.end()};
        }
        return byName;
    }

    // A click on each tab of the active window's page controls selects that tab.
    void Tabs(const std::string& named, const std::string& title) {
        for (const auto& [name, first] : Pages())
            for (size_t t = 1; t < first.size(); ++t) {
                // Where the tab is now: choosing a tab may lay out the window anew.
                const auto now = Pages();
                const auto it = now.find(name);
                int px = 0, py = 0;
                if (it == now.end() || it->second.size() <= t || !PointOf(it->second[t], px, py)) continue;
                const std::string page = PageAt(it->second[t]);
                x->Click(px, py);
                const std::string want = std::to_string(t - 1);
                const bool selected = WaitFor([&] {
                    const auto after = Pages();
                    const auto at = after.find(name);
                    return at == after.end() || at->second[0] == want;
                }, 3s);
                ++tabs_;
                if (selected) Layout(title + " > " + page);
                if (!selected)
                    Fault(named, "a click on tab " + want + " of " + name + " at " + it->second[t] +
                                     " did not select it: pages " + State().Get("pages"));
            }
    }

    // The main menu's items: the leaves, by their paths.
    std::vector<std::vector<std::string>> MenuLeaves() {
        std::vector<std::vector<std::string>> leaves;
        for (const MenuEntry& e : EntriesOf(State().Get("mainmenu")))
            if (!e.submenu) leaves.push_back(Split(e.caption, '>'));
        return leaves;
    }

    // Opens the main menu's path by the route up to its last item and chooses that item when it
    // is enabled; false when it is disabled (the menus are closed again).
    bool ChooseFromMainMenu(const std::vector<std::string>& path, Route route, bool& checked) {
        const std::string name = Named(path);
        if (route == kMouse) {
            int tx = 0, ty = 0;
            bool found = false;
            for (const MenuEntry& t : EntriesOf(State().Get("menubar")))
                if (t.caption == path[0]) {
                    tx = t.x;
                    ty = t.y;
                    found = true;
                }
            if (!found) {
                Fault(name, "its menu's title is not on the menu bar");
                return false;
            }
            x->Click(tx, ty);
        } else {
            const unsigned long key = MnemonicOf(path[0]);
            if (key == 0) {
                Fault(name, "its menu's title has no mnemonic");
                return false;
            }
            x->Key(key, kAlt);
        }
        for (size_t depth = 1; depth < path.size(); ++depth) {
            MenuEntry entry;
            const int menu = MenuWith(path[depth], entry, static_cast<int>(depth));
            if (menu < 0) {
                const EditorState now = State();
                Fault(name, "\"" + Plain(path[depth]) + "\" was not shown in its menu: " + now.Get("menus") +
                                " menus: " + now.Get("menu0") + " / " + now.Get("menu1") + " / " + now.Get("menu2"));
                CloseMenus();
                return false;
            }
            if (!entry.enabled) {
                CloseMenus();
                return false;
            }
            checked = entry.checked;
            if (route == kMouse) {
                x->Click(entry.x, entry.y);
            } else if (!KeyTo(name, path[depth], depth == 1)) {
                CloseMenus();
                return false;
            }
            if (depth + 1 < path.size() && route == kKeys) {
                // Into the submenu, and wait until it is shown.
                const int shown = MenuCount(State());
                x->Key(XK_Right);
                WaitFor([&] { return MenuCount(State()) > shown; }, 2s);
            }
        }
        if (route == kKeys) x->Key(XK_Return);
        return true;
    }

    // Moves the highlight of the shown menu to the item with the arrow keys. A menu just opened
    // from the keyboard has its first enabled item highlighted. The menu is found by its item
    // each time: a highlighted item's submenu opening by itself reorders the shown menus.
    bool KeyTo(const std::string& name, const std::string& caption, bool justOpened) {
        int target = -1, first = -1, count = 0;
        const auto active = [&] {
            const EditorState state = State();
            for (int m = MenuCount(state) - 1; m >= 0; --m) {
                const std::vector<MenuEntry> items = Shown(state, m);
                for (size_t i = 0; i < items.size(); ++i)
                    if (items[i].caption == caption) {
                        target = static_cast<int>(i);
                        count = static_cast<int>(items.size());
                        first = -1;
                        for (size_t j = 0; j < items.size() && first < 0; ++j)
                            if (items[j].enabled) first = static_cast<int>(j);
                        return std::atoi(state.Get("menu" + std::to_string(m) + "active").c_str());
                    }
            }
            return -2;
        };
        // Once per menu, as the fault would repeat for each of its items.
        if (justOpened && !WaitFor([&] { return active() == first; }, 1s) &&
            keyFaults_.insert(name.substr(0, name.find(" > "))).second)
            Fault(name, "the menu opened from the keyboard does not highlight its first item (it highlights " +
                            std::to_string(active()) + ")");
        int now = active();
        for (int presses = 0; presses <= count + 1; ++presses) {
            if (now == target) return true;
            x->Key(XK_Down);
            WaitFor([&] { return active() != now; }, 500ms);
            now = active();
        }
        Fault(name, "the arrow keys did not reach it");
        return false;
    }

    static std::string Named(const std::vector<std::string>& path) {
        std::string name;
        for (const std::string& p : path) name += (name.empty() ? "" : " > ") + Plain(p);
        for (char& c : name)
            if (c == '_') c = ' ';
        return name;
    }

    // Whether an item is left out of the sweep: Exit ends the program (the route is the same as
    // every other item's, and its question is swept by the unsaved-work group), and the recent
    // files open another module.
    static bool Skipped(const std::vector<std::string>& path) {
        const std::string leaf = Plain(path.back());
        return leaf == "Exit" || (leaf.size() > 2 && leaf[0] >= '1' && leaf[0] <= '9' && leaf[1] == '_');
    }

    // What a group keeps open beside the commands (the window rule's): opened again (into
    // beside_) when a command or a restart closed it. None here.
    virtual void OpenBeside() {}
    // An item that would close what is open beside the commands.
    virtual bool SkippedBeside(const std::vector<std::string>& path) { return (void)path, false; }

    // The items of every `parts`-th menu of the menu bar, from the `part`-th on (`byItem`: every
    // `parts`-th item of the whole menu, for parts of a like length).
    void SweepMainMenu(Route route, int part, int parts, bool byItem = false) {
        Open();
        ASSERT_FALSE(HasFatalFailure());
        std::vector<std::string> titles;
        for (const MenuEntry& t : EntriesOf(State().Get("menubar"))) titles.push_back(t.caption);
        std::vector<std::vector<std::string>> leaves;
        size_t items = 0;
        for (const std::vector<std::string>& path : MenuLeaves()) {
            const auto title = std::find(titles.begin(), titles.end(), path[0]);
            if (title == titles.end()) continue;
            const long index = byItem ? static_cast<long>(++items) - 1 : title - titles.begin();
            if (index % parts == part) leaves.push_back(path);
        }
        ASSERT_GT(leaves.size(), byItem ? 3u : 10u) << "the main menu lists too few items: " << Last();
        const char* only = std::getenv("KR_SWEEP_ONLY");  // a part of the items' names, to sweep those alone
        for (const std::vector<std::string>& path : leaves) {
            if (Skipped(path) || SkippedBeside(path) ||
                (only != nullptr && Named(path).find(only) == std::string::npos))
                continue;
            if (!ModuleOpen()) Restart();
            OpenBeside();
            if (HasFatalFailure()) return;
            const auto before = Snapshot();
            bool checked = false;
            if (!ChooseFromMainMenu(path, route, checked)) {
                ++disabled_;
                continue;
            }
            Judge(Named(path), before, checked);
        }
        Summary();
    }

    // Every tool-bar button, clicked.
    void SweepToolBar() {
        Open();
        ASSERT_FALSE(HasFatalFailure());
        const char* only = std::getenv("KR_SWEEP_ONLY");
        const std::vector<MenuEntry> buttons = EntriesOf(State().Get("toolbuttons"));
        ASSERT_GT(buttons.size(), 10u) << "the tool bars show too few buttons: " << Last();
        for (const MenuEntry& listed : buttons) {
            if (only != nullptr && listed.caption.find(only) == std::string::npos) continue;
            if (!ModuleOpen()) Restart();
            OpenBeside();
            if (HasFatalFailure()) return;
            // Where it is and what it says now.
            MenuEntry button;
            for (const MenuEntry& b : EntriesOf(State().Get("toolbuttons")))
                if (b.caption == listed.caption) button = b;
            if (!button.shown) continue;
            if (!button.enabled) {
                ++disabled_;
                continue;
            }
            const auto before = Snapshot();
            x->Click(button.x, button.y);
            Judge("the tool button " + button.caption, before, button.checked);
        }
        Summary();
    }

    // ---- Pop-up menus: `at` says where the right click goes (false: nowhere now).
    using Where = std::function<bool(int&, int&)>;

    bool RightClick(const Where& at) {
        int px = 0, py = 0;
        if (!at(px, py)) return false;
        // Two right clicks in a row at one place would be a double click, which opens the object:
        // the next one comes a double click's time after the last at the earliest.
        const auto since = std::chrono::steady_clock::now() - lastRightClick_;
        if (since < 600ms) std::this_thread::sleep_for(600ms - since);
        x->Click(px, py, 3);
        lastRightClick_ = std::chrono::steady_clock::now();
        return WaitFor([&] { return MenuCount(State()) > 0; }, 5s);
    }

    // The pop-up menu's items, by their paths of captions, submenus opened with a click.
    std::vector<std::vector<std::string>> PopupPaths(const Where& at, const std::string& name) {
        std::vector<std::vector<std::string>> paths;
        if (!RightClick(at)) {
            // Some kinds have no menu; the summary says which.
            noMenu_.push_back(name);
            return paths;
        }
        const std::function<void(int, const std::vector<std::string>&)> walk = [&](int menu, const auto& prefix) {
            for (const MenuEntry& e : Shown(State(), menu)) {
                std::vector<std::string> path = prefix;
                path.push_back(e.caption);
                if (!e.submenu || !e.enabled) {
                    paths.push_back(path);
                    continue;
                }
                x->Click(e.x, e.y);
                if (WaitFor([&] { return MenuCount(State()) > menu + 1; }, 3s)) walk(menu + 1, path);
                else Fault(name + " > " + Named(path), "a click on the submenu showed no menu");
            }
        };
        walk(MenuCount(State()) - 1, {});
        CloseMenus();
        return paths;
    }

    // Right-clicks and chooses the path's item when it is enabled; `opened` says whether the
    // right click opened the menu.
    bool ChooseFromPopup(const Where& at, const std::vector<std::string>& path, bool& checked, bool& opened) {
        opened = RightClick(at);
        if (!opened) return false;
        for (size_t depth = 0; depth < path.size(); ++depth) {
            MenuEntry entry;
            if (MenuWith(path[depth], entry, static_cast<int>(depth) + 1) < 0 || !entry.enabled) {
                CloseMenus();
                return false;
            }
            checked = entry.checked;
            x->Click(entry.x, entry.y);
        }
        return true;
    }

    // Sweeps every item of the pop-up menu a right click there opens; `ready` puts the editor in
    // the state for it again (false: the thing to click is gone).
    void SweepPopup(const std::string& name, const Where& at, const std::function<bool()>& ready) {
        if (!ready()) return;
        const auto paths = PopupPaths(at, name);
        if (!paths.empty()) ++popups_[name];
        for (const auto& path : paths) {
            const std::string item = name + " > " + Named(path);
            if (!ModuleOpen() || !ready()) {
                Restart();
                if (HasFatalFailure() || !ready()) return;
            }
            auto before = Snapshot();
            bool checked = false, opened = false;
            bool chosen = ChooseFromPopup(at, path, checked, opened);
            if (!opened) {
                // The item before moved or hid the object (a door swung open): a fresh editor.
                Restart();
                if (HasFatalFailure() || !ready()) return;
                before = Snapshot();
                chosen = ChooseFromPopup(at, path, checked, opened);
                if (!opened) Fault(item, "a right click opened no menu");
            }
            if (!chosen) {
                if (verbose_) std::cout << "[ disabled ] " << item << "\n";
                ++disabled_;
                continue;
            }
            ++popupItems_;
            Judge(item, before, checked);
        }
    }

    // ---- The saved module and the undo history.
    std::string ModuleBytes() {
        std::ifstream in(ModulePath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool Marked() {
        const std::string title = x->Title(main_);
        return !title.empty() && title.back() == '*';
    }
    // Ctrl+S while the module is marked changed, and the wait until the file is written.
    void SaveByKeys(const std::string& row) {
        if (!Marked()) return;
        const long long before = ModifiedTime(ModulePath());
        x->Key(XK_s, kControl);
        if (!WaitFor([&] { return !Marked() && ModifiedTime(ModulePath()) != before; }, 15s))
            Fault(row, "Ctrl+S did not save the module");
    }
    // The steps Undo (0) or Redo (1) would take; -1 when the report has none.
    int Steps(int which) {
        const std::vector<std::string> counts = Split(State().Get("undo"), ',');
        return counts.size() == 2 ? std::atoi(counts[which].c_str()) : -1;
    }

    // The area saved once by the program, so that a save of the area unchanged writes what the
    // module file holds afterwards (the first save writes what it derives of the sample): a
    // creature deleted, the deletion undone, Ctrl+S.
    void SaveOnce() {
        int px = 0, py = 0;
        ASSERT_TRUE(PressTool("sbModeObject") && WaitFor([&] { return State().Get("mode") != "1"; }, 5s));
        ASSERT_TRUE(PlacedAt("creature", px, py)) << Last();
        x->Click(px, py);
        ASSERT_TRUE(WaitFor([&] { return State().Get("selected") == "1"; }, 5s)) << Last();
        x->Key(XK_Delete);
        ASSERT_TRUE(WaitFor([&] { return Steps(0) == 1; }, 5s)) << "Delete made no undo step: " << Last();
        x->Key(XK_z, kControl);
        ASSERT_TRUE(WaitFor([&] { return Steps(0) == 0; }, 5s)) << "Ctrl+Z took back nothing: " << Last();
        SaveByKeys("the first save");
    }

    // Clicks the tool-bar button of this name unless it is down already.
    bool PressTool(const std::string& name) {
        for (const MenuEntry& b : EntriesOf(State().Get("toolbuttons")))
            if (b.caption == name) {
                if (!b.checked) x->Click(b.x, b.y);
                return true;
            }
        return false;
    }

    // The first placed object of the kind, on the screen.
    bool PlacedAt(const std::string& kind, int& px, int& py) {
        for (const std::string& entry : Split(State().Get("placed"), ';')) {
            const size_t at = entry.find('@');
            if (at == std::string::npos || entry.substr(0, at) != kind) continue;
            const std::vector<std::string> xy = Split(entry.substr(at + 1), ',');
            return xy.size() == 2 && PixelOver(std::stof(xy[0]), std::stof(xy[1]), px, py);
        }
        return false;
    }

    // The first shown contents row of the kind (the tree's kinds as the report numbers them).
    bool RowOfKind(const std::string& kind, int& px, int& py) {
        const EditorState state = State();
        const std::vector<std::string> kinds = Split(state.Get("itemkinds"), ';');
        const std::vector<std::string> rows = Split(state.Get("items"), ';');
        for (size_t i = 0; i < kinds.size() && i < rows.size(); ++i)
            if (kinds[i] == kind) return PointOf(rows[i].substr(rows[i].rfind('@') + 1), px, py);
        return false;
    }

    void Summary() {
        std::cout << "[ sweep    ] " << reached_ << " items chosen (" << popupItems_ << " from pop-up menus), "
                  << disabled_ << " disabled, " << tabs_ << " tabs clicked, " << restarts_ << " restarts, "
                  << layoutChecks_ << " layouts checked";
        for (const auto& [name, count] : popups_) std::cout << "; " << name << " x" << count;
        for (const std::string& name : noMenu_) std::cout << "; no menu: " << name;
        std::cout << "\n";
        for (const std::string& fault : layout_) std::cout << "[ layout   ] " << fault << "\n";
    }

    void TearDown() override {
        std::string all;
        for (const std::string& f : faults_) all += "\n  " + f;
        EXPECT_TRUE(faults_.empty()) << faults_.size() << " faults:" << all;
        std::string layout;
        for (const std::string& line : layout_) layout += "\n  " + line;
        EXPECT_TRUE(layout_.empty()) << "the layout check found " << layout_.size() << " faults:" << layout;
        EditorTest::TearDown();
    }

    std::vector<std::string> faults_;
    std::string focusBefore_;  // where the keyboard was at the last snapshot, before a command
    std::vector<Window> beside_;  // windows left open beside the commands (the window rule's)
    int reached_ = 0, tabs_ = 0, layoutChecks_ = 0, restarts_ = 0, disabled_ = 0, popupItems_ = 0;
    std::map<std::string, int> popups_;
    std::vector<std::string> noMenu_;
    std::set<std::string> layout_;     // what the layout check found, by window and page
    std::set<std::string> keyFaults_;  // the menus whose opening from the keyboard was found wrong
    std::chrono::steady_clock::time_point lastRightClick_;
    const bool verbose_ = std::getenv("KR_SWEEP_VERBOSE") != nullptr;  // each item as it is reached
    const bool shots_ = std::getenv("KR_SWEEP_SHOTS") != nullptr;  // a screenshot of each window and page checked
};

}  // namespace realinput
