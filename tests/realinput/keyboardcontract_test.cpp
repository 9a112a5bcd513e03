// The keyboard's contract, checked on every window the sweep opens, on each of its pages: each
// window opens with the keyboard drawn on its first control that takes input; Tab visits every
// stop once, each shown and drawing the focus, leaves every list and comes round; Shift+Tab goes
// back; Ctrl+Tab and Ctrl+Page Down turn the pages; each stop answers its class's keys (a number
// box steps by the arrows, a combo box opens by Alt+Down and changes nothing and its open list
// takes Escape and Return, tabs turn by the arrows, lists, trees and grids move their current
// item, a grid's check cells turn by a click and Space and not by the arrows, radio buttons move
// the choice); a name typed into a text box at 15 keys a second is what the box holds; the Menu
// key opens the stop's menu where it stands, its items each on an access key of their own; Escape
// closes a window that has Cancel or Close, and the keyboard goes back to the control of the main
// window that had it. The windows and their controls come from the program's own tables, so that
// one added later is checked without a new case.
#include <gtest/gtest.h>

#include <X11/keysym.h>  // the key names only (macros)

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sweep.h"

using namespace realinput;
using namespace std::chrono_literals;

namespace {

// The access key of a caption as the report gives it ("&" before it), lower case; 0 for none.
char AccessKeyOf(const std::string& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        const char c = caption[i + 1];
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return 0;
}

// Whether `part` can be had from `whole` by leaving characters out, the rest in order.
bool InOrderWithin(const std::string& part, const std::string& whole) {
    size_t at = 0;
    for (const char c : part) {
        at = whole.find(c, at);
        if (at == std::string::npos) return false;
        ++at;
    }
    return true;
}

class Contract : public Sweep {
protected:
    // A stop of the Tab order as the report names it: its name, class and place.
    struct Stop {
        std::string name, kind, state;
        Box rect;
        bool popup = false, takesTab = false;
        int windowX = 0, windowY = 0;  // where the window was: it may still be placed meanwhile
        std::string Id() const {
            return name + "@" + std::to_string(rect.x - windowX) + "," + std::to_string(rect.y - windowY);
        }
    };

    Stop StopOf(const EditorState& state) {
        Stop stop{state.Get("focus"), state.Get("focuskind"), state.Get("focusstate"), Rect(state, "focusrect"),
                  state.Get("focuspopup") == "1", state.Get("focustakestab") == "1"};
        if (const Window top = TopOther(); top != 0) {
            const Box at = x->Geometry(top);
            stop.windowX = at.x;
            stop.windowY = at.y;
        }
        return stop;
    }


    // The window is still the one on top and has the keyboard.
    bool Still(Window window) { return TopOther() == window && x->ActiveWindow() == window; }

    std::vector<unsigned> PixelsIn(const std::vector<unsigned>& screen, const Box& box) {
        std::vector<unsigned> part;
        const Box all = x->Screen();
        for (int row = std::max(box.y, 0); row < std::min(box.y + box.height, all.height); ++row)
            for (int col = std::max(box.x, 0); col < std::min(box.x + box.width, all.width); ++col)
                part.push_back(screen[static_cast<size_t>(row * all.width + col)]);
        return part;
    }

    // The items of every shown menu each on an access key of their own.
    void MenuKeys(const std::string& where) {
        const EditorState state = State();
        for (int m = 0; m < MenuCount(state); ++m) {
            ++menus_;
            std::map<char, std::string> holder;
            for (const MenuEntry& e : Shown(state, m)) {
                const char key = AccessKeyOf(e.caption);
                if (key == 0) {
                    if (menuFaults_.insert(where + e.caption).second)
                        Fault(where, "the menu item \"" + Plain(e.caption) + "\" has no access key");
                    continue;
                }
                const auto [it, fresh] = holder.emplace(key, e.caption);
                if (!fresh && it->second != e.caption && menuFaults_.insert(where + e.caption).second)
                    Fault(where, "\"" + Plain(it->second) + "\" and \"" + Plain(e.caption) + "\" share the access key " +
                                     std::string(1, key) + " in one menu");
            }
        }
    }

    // The class's keys on the stop; false when the window went or lost the keyboard meanwhile.
    bool ClassKeys(const std::string& named, const Stop& stop, Window window, bool typing) {
        const std::vector<std::string> f = Split(stop.state, '|');
        if (f.empty()) return true;
        const std::string where = named + ", " + stop.name + " (" + stop.kind + ")";
        const auto field = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
        const auto moved = [&](unsigned long key, unsigned mods = 0) {
            const std::string before = State().Get("focusstate");
            x->Key(key, mods);
            return WaitFor([&] { return State().Get("focusstate") != before; }, 1500ms);
        };
        const std::string kind = field(0);
        if (kind == "edit" && field(1) == "0") {
            if (field(5) != "-") {
                // A number box steps by the arrows within its up-down's range.
                const int low = std::atoi(field(5).c_str());
                const int high = std::atoi(field(5).c_str() + field(5).find(',') + 1);
                const std::string before = State().Get("text");
                const int value = std::atoi(before.c_str());
                const bool up = value < high;
                x->Key(up ? XK_Up : XK_Down);
                const std::string want = std::to_string(up ? value + 1 : value - 1);
                if (high > low && !WaitFor([&] { return State().Get("text") == want; }, 1500ms))
                    Fault(where, std::string(up ? "Up" : "Down") + " did not step the number from " + before +
                                     " (it shows " + State().Get("text") + ")");
                x->Key(up ? XK_Down : XK_Up);
                WaitFor([&] { return State().Get("text") == before; }, 1500ms);
            } else if (typing) {
                // A name typed at 15 keys a second replaces what was proposed, every key in order;
                // into a box that holds a number, a number.
                const std::string proposed = State().Get("text");
                const bool number = !proposed.empty() && proposed != "-" &&
                                    std::all_of(proposed.begin(), proposed.end(), ::isdigit);
                const std::string name = number ? "1234567" : "kr_gate_guard";
                for (const char c : name) {
                    x->Type(std::string(1, c));
                    std::this_thread::sleep_for(66ms);
                }
                std::string want = name;
                const int limit = std::atoi(field(2).c_str());
                if (limit > 0 && static_cast<size_t>(limit) < want.size()) want.resize(static_cast<size_t>(limit));
                if (field(3) == "1")
                    for (char& c : want) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                const EditorState after = Settled();
                const std::string held = after.Get("text");
                // The box refused what was typed and the window says so (a box of its own, which
                // the window manager may map a moment later): answered as the window's word.
                if (after.Get("focus") != stop.name && WaitFor([&] { return TopOther() != window; }, 2s)) return false;
                if (!Still(window)) return false;
                const bool filtered = field(4) == "1";
                if (filtered ? !InOrderWithin(held, want) : held != want)
                    Fault(where, "typed \"" + name + "\" at 15 keys a second, the box holds \"" + held + "\"");
            }
        } else if (kind == "combo" && std::atoi(field(3).c_str()) > 0) {
            // Alt+Down opens the list and changes nothing; Escape closes the list only.
            const std::string text = State().Get("text");
            x->Key(XK_Down, kAlt);
            const bool open = WaitFor([&] { return Split(State().Get("focusstate"), '|').size() > 4 &&
                                                   Split(State().Get("focusstate"), '|')[4] == "1"; }, 2s);
            const EditorState now = State();
            const std::vector<std::string> g = Split(now.Get("focusstate"), '|');
            if (!open) Fault(where, "Alt+Down did not open the list");
            if (g.size() > 2 && (g[2] != field(2) || now.Get("text") != text))
                Fault(where, "Alt+Down changed the choice from " + field(2) + " \"" + text + "\" to " + g[2] + " \"" +
                                 now.Get("text") + "\"");
            // The open list takes Escape and Return: neither reaches the window (its Cancel, its
            // OK, a question about closing it).
            const auto closed = [&] {
                return WaitFor([&] { const auto h = Split(State().Get("focusstate"), '|');
                                     return h.size() > 4 && h[4] == "0"; }, 2s);
            };
            const auto stayed = [&](const char* key) {
                // Two looks a moment apart: what the key would press comes after the list closes.
                std::this_thread::sleep_for(200ms);
                if (Still(window) && State().Get("focus") == stop.name) return true;
                Fault(where, std::string(key) + " in the open list reached the window (" +
                                 (TopOther() == window ? "the keyboard left the box" : "\"" + x->Title(TopOther()) + "\" is on top") + ")");
                return false;
            };
            if (open) {
                x->Key(XK_Escape);
                closed();
                if (!stayed("Escape")) return false;
                x->Key(XK_Down, kAlt);
                if (WaitFor([&] { const auto h = Split(State().Get("focusstate"), '|');
                                  return h.size() > 4 && h[4] == "1"; }, 2s)) {
                    x->Key(XK_Return);
                    closed();
                    if (!stayed("Return")) return false;
                    const std::vector<std::string> after = Split(State().Get("focusstate"), '|');
                    if (after.size() > 2 && after[2] != field(2))
                        Fault(where, "Return in the open list changed the choice from " + field(2) + " to " + after[2]);
                }
            }
        } else if (kind == "pages" && std::atoi(field(2).c_str()) > 1) {
            const bool last = std::atoi(field(1).c_str()) + 1 >= std::atoi(field(2).c_str());
            if (!moved(last ? XK_Left : XK_Right)) Fault(where, "the arrow keys on the tabs did not turn the page");
            else moved(last ? XK_Right : XK_Left);
        } else if ((kind == "list" || kind == "tree" || kind == "listview") && std::atoi(field(2).c_str()) > 1) {
            const bool last = std::atoi(field(1).c_str()) + 1 >= std::atoi(field(2).c_str());
            if (!moved(last ? XK_Up : XK_Down))
                Fault(where, std::string(last ? "Up" : "Down") + " did not move the current item from " + field(1));
            else moved(last ? XK_Down : XK_Up);
        } else if (kind == "grid") {
            // The arrows move and change no check cell; a click on the row's check cell turns it,
            // the arrows after it still only move, and Space turns it back.
            const std::vector<std::string> cell = Split(field(1), ','), size = Split(field(2), ',');
            const bool down = cell.size() == 2 && size.size() == 2 &&
                              std::atoi(size[1].c_str()) - std::atoi(cell[1].c_str()) > 1;
            const auto marks = [&] { const auto g = Split(State().Get("focusstate"), '|');
                                     return g.size() > 4 ? g[4] : std::string(); };
            const auto downAndBack = [&](const std::string& want, const char* after) {
                if (!moved(XK_Down)) {
                    Fault(where, "Down did not move the current cell");
                    return;
                }
                if (marks() != want) Fault(where, std::string("Down") + after + " turned a check cell");
                moved(XK_Up);
            };
            if (down) downAndBack(field(4), "");
            int px = 0, py = 0;
            if (field(5) != "-" && PointOf(field(5), px, py)) {
                x->Click(px, py);
                if (!WaitFor([&] { return marks() != field(4); }, 1500ms)) {
                    Fault(where, "a click on a check cell did not turn it");
                } else {
                    const std::string clicked = marks();
                    if (down) downAndBack(clicked, " after a click on a check cell");
                    x->Key(XK_space);
                    if (!WaitFor([&] { return marks() == field(4); }, 1500ms))
                        Fault(where, "Space did not turn the check cell back");
                }
            }
        } else if (kind == "radio") {
            const std::string before = State().Get("focus");
            x->Key(XK_Down);
            if (WaitFor([&] { return State().Get("focus") != before; }, 1500ms)) {
                if (Split(State().Get("focusstate"), '|').back() != "1")
                    Fault(where, "Down moved to a radio button without choosing it");
                x->Key(XK_Up);
                WaitFor([&] { return State().Get("focus") == before; }, 1500ms);
            }
        }
        if (!Still(window)) return false;
        // The Menu key opens the stop's menu where the stop stands.
        if (stop.popup) {
            x->Key(XK_F10, kShift);
            if (!WaitFor([&] { return MenuCount(State()) > 0; }, 2s)) {
                Fault(where, "Shift+F10 opened no menu");
            } else {
                MenuKeys(where + "'s menu");
                const std::vector<MenuEntry> items = Shown(State(), 0);
                if (!items.empty() && items[0].shown &&
                    (items[0].x < stop.rect.x - 20 || items[0].x > stop.rect.x + stop.rect.width + 300 ||
                     items[0].y < stop.rect.y - 600 || items[0].y > stop.rect.y + stop.rect.height + 600))
                    Fault(where, "Shift+F10 opened the menu away from the control, at " + std::to_string(items[0].x) +
                                     "," + std::to_string(items[0].y));
                CloseMenus();
            }
        }
        return Still(window);
    }

    void Inspect(const std::string& named, const std::string& title, Window window) override {
        if (!inspected_.insert(title).second) return;
        EditorState first = Settled();
        // A message box is the toolkit's own, not a form of the program: its keys are its own.
        if (first.Get("focus") == "-" && (first.Get("form") == "-" || first.Get("form") == first.Get("mainform")))
            return;
        ++windows_;
        const Box frame = x->Geometry(window);
        const bool cancels = !first.Get("cancel").empty();
        Stop start = StopOf(first);
        if (start.name == "-" || start.rect.width <= 0) {
            Fault(named, "it opened with no control holding the keyboard (" + start.name + ", form " +
                             first.Get("form") + ", main form " + first.Get("mainform") + ")");
            x->Key(XK_Tab);
            WaitFor([&] { return State().Get("focus") != "-"; }, 2s);
            start = StopOf(Settled());
        } else if (first.Get("focusinput") == "0" && first.Get("firstinput") != start.name) {
            // It opens on its first control that takes input, not on a button, tabs or a 3-D view.
            Fault(named, "it opened with the keyboard on " + start.name + " (" + start.kind + "), not on " +
                             first.Get("firstinput"));
        }
        // The focus it opened with is drawn: the control looks otherwise once the focus leaves it.
        const std::vector<unsigned> opened = x->Pixels(start.rect);
        const Stop openedOn = start;
        bool openedDrawn = start.rect.width <= 0;
        // Ctrl+Tab and Ctrl+Page Down turn the pages of a page control that shows tabs, and back.
        const auto pageIndexes = [&] {
            std::string pages;
            for (const auto& [name, fields] : Pages()) pages += name + "=" + fields[0] + ";";
            return pages;
        };
        const std::string pages = pageIndexes();
        bool turnable = false;
        for (const auto& [name, fields] : Pages()) turnable |= fields.size() > 2;
        if (turnable) {
            for (const auto& [key, back] : {std::pair{XK_Tab, kShift}, {XK_Next, 0u}}) {
                const std::string focus = State().Get("focus");
                x->Key(key, kControl);
                if (!WaitFor([&] { return pageIndexes() != pages; }, 2s)) {
                    // Ctrl+Tab may leave a control that takes Tab instead.
                    if (key == XK_Tab && State().Get("focus") != focus) break;
                    Fault(named, std::string(key == XK_Tab ? "Ctrl+Tab" : "Ctrl+Page Down") + " did not turn the page");
                    continue;
                }
                x->Key(key == XK_Tab ? XK_Tab : XK_Prior, kControl | (key == XK_Tab ? back : 0u));
                if (!WaitFor([&] { return pageIndexes() == pages; }, 2s))
                    Fault(named, std::string(key == XK_Tab ? "Ctrl+Shift+Tab" : "Ctrl+Page Up") +
                                     " did not turn the page back");
            }
            start = StopOf(Settled());
        }
        // Tab round the window, each stop checked by its class. A page control's other pages are
        // turned to by the arrows on its tabs where the walk meets them, and each is walked from
        // the tabs until Tab leaves it (comes to a stop met before): every page, those within
        // pages too, and each stop checked once.
        std::set<std::string> checked{start.Id()};  // the stops met, over every page
        std::function<size_t(const Stop&, bool)> walk;
        // Every page of the tabs that hold the keyboard, from the first, walked from the tabs; the
        // keyboard back on the tabs at the end.
        // A box the window showed as the keyboard left a control (a value it refuses) is
        // answered by Escape, and the walk goes on.
        const auto answer = [&](const std::string& where) {
            for (int tries = 0; tries < 3 && TopOther() != window && TopOther() != 0; ++tries) {
                const Window box = TopOther();
                if (verbose_) std::cout << "[ answered ] " << where << ": \"" << x->Title(box) << "\"\n";
                Activate(box);
                x->Key(XK_Escape);
                WaitFor([&] { return TopOther() != box; }, 3s);
            }
            return Still(window);
        };
        const auto turnPages = [&](const Stop& tabs) {
            const auto backToTabs = [&] {
                for (int back = 0; back < 200 && Still(window) && State().Get("focus") != tabs.name; ++back) {
                    const std::string was = State().Get("focus");
                    x->Key(XK_Tab, kShift);
                    if (!WaitFor([&] { return State().Get("focus") != was; }, 2s) && !answer(named)) break;
                }
                return State().Get("focus") == tabs.name;
            };
            const auto page = [&] {
                const std::vector<std::string> f = Split(State().Get("focusstate"), '|');
                return f.size() > 2 && f[0] == "pages" ? std::atoi(f[1].c_str()) : -1;
            };
            const auto turn = [&](unsigned long key) {
                const int was = page();
                x->Key(key);
                return WaitFor([&] { return page() != was; }, 1500ms);
            };
            // The page of these tabs as the report lists the window's pages, wherever the keyboard is.
            const auto shown = [&] {
                for (const std::string& entry : Split(State().Get("pages"), ';'))
                    if (entry.rfind(tabs.name + "|", 0) == 0) return std::atoi(entry.c_str() + tabs.name.size() + 1);
                return -1;
            };
            for (int left = 0; left < 40 && page() > 0 && turn(XK_Left); ++left) {
            }
            const int count = [&] { const auto f = Split(State().Get("focusstate"), '|');
                                    return f.size() > 2 ? std::atoi(f[2].c_str()) : 0; }();
            for (int turned = 0; turned < count && Still(window); ++turned) {
                walk(StopOf(Settled()), false);
                if (turned + 1 >= count) break;
                // On to the next page: Shift+Tab back onto the page walked, where Ctrl+Tab turns it
                // and gives the tabs the keyboard; else back over the page to the tabs and Right.
                const int was = shown();
                const std::string at = State().Get("focus");
                x->Key(XK_Tab, kShift);
                WaitFor([&] { return State().Get("focus") != at; }, 2s);
                if (!answer(named)) break;
                if (State().Get("focus") != tabs.name) {
                    x->Key(XK_Tab, kControl);
                    if (WaitFor([&] { return State().Get("focus") == tabs.name && shown() != was; }, 2s)) continue;
                    if (!answer(named)) break;
                }
                if (shown() != was) {
                    if (backToTabs()) continue;
                    break;
                }
                if (!backToTabs() || !turn(XK_Right)) break;
            }
            backToTabs();
        };
        const auto turns = [](const Stop& stop) {
            const std::vector<std::string> f = Split(stop.state, '|');
            return f.size() > 2 && f[0] == "pages" && std::atoi(f[2].c_str()) > 1;
        };
        walk = [&](const Stop& start, bool whole) -> size_t {
            if (verbose_) std::cout << "[ start    ] " << named << ", " << start.name << " (" << start.kind << ") " << start.Id() << "\n";
            const std::set<std::string> before = checked;  // a page's walk ends at a stop met before it
            std::map<char, std::string> keys;  // the access keys the stops show, and whose they are
            std::set<std::string> seen{start.Id()};
            std::string firstAfterStart;
            Stop at = start;
            bool typing = cancels;  // typed names are thrown away with the window
            if (whole && turns(start)) {
                turnPages(start);
                at = StopOf(Settled());
            }
            for (int tab = 0; tab < 80; ++tab) {
                if (!Still(window)) return seen.size();
                const std::vector<unsigned> screen = x->Pixels(x->Screen());
                // A control that takes Tab itself (a text that holds tabs) is left by Ctrl+Tab.
                const std::string pagesBefore = pageIndexes();
                x->Key(XK_Tab, at.takesTab ? kControl : 0u);
                EditorState now;
                const auto left = [&] {
                    return StopOf(now = State()).Id() != at.Id();
                };
                bool moved = WaitFor(left, 2s);
                if (!moved || now.Get("focus") == "-") {
                    // A box the control's exit showed holds the keyboard first (the window's
                    // keyboard is on no control meanwhile; the window manager may map the box a
                    // moment later).
                    WaitFor([&] { return TopOther() != window || State().Get("focus") != "-"; }, 2s);
                    if (!answer(named)) return seen.size();
                    moved = WaitFor([&] { return left() && now.Get("focus") != "-"; }, 2s);
                }
                if (!moved) {
                    if (at.Id() == start.Id() && seen.size() == 1) break;  // the window's one stop
                    // Ctrl+Tab may turn a page instead of leaving the text.
                    if (!at.takesTab || pageIndexes() == pagesBefore)
                        Fault(named, std::string(at.takesTab ? "Ctrl+Tab" : "Tab") + " left the keyboard on " + at.name +
                                         " (" + at.kind + ")");
                    break;
                }
                if (!openedDrawn) {
                    openedDrawn = true;
                    if (at.Id() == openedOn.Id() && !WaitFor([&] { return x->Pixels(openedOn.rect) != opened; }, 1500ms))
                        Fault(named, "the keyboard it opened with on " + openedOn.name + " (" + openedOn.kind +
                                         ") is not drawn: the control looks the same without it");
                }
                const bool met = checked.count(StopOf(now).Id()) != 0;
                if (!met) now = Settled();
                const Stop stop = StopOf(now);
                if (stop.Id() == start.Id()) {
                    if (whole) ++rounds_;
                    break;
                }
                const std::string where = named + ", " + stop.name + " (" + stop.kind + ")";
                if (verbose_) std::cout << "[ stop     ] " << where << " " << stop.state << " " << stop.Id() << "\n";
                if (!seen.insert(stop.Id()).second) {
                    // The start was a radio button whose group's choice the checks moved (a list that
                    // chooses its option): the group's stop is the button chosen now, and the walk has
                    // come round when it is back at the stop after the start.
                    if (start.kind == "TRadioButton" && stop.Id() == firstAfterStart) {
                        if (whole) ++rounds_;
                        break;
                    }
                    Fault(named, "Tab reached " + stop.name + " (" + stop.kind + ") twice before coming round");
                    break;
                }
                if (firstAfterStart.empty()) firstAfterStart = stop.Id();
                if (!whole && before.count(stop.Id())) break;  // Tab left the page
                // A button, check box or radio button shows an access key of its own in the window.
                const std::string caption = now.Get("focuscaption");
                if (!caption.empty() && caption != "-" &&
                    std::any_of(caption.begin(), caption.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })) {
                    const char key = AccessKeyOf(caption);
                    if (key == 0) Fault(where, "\"" + Plain(caption) + "\" has no access key");
                    else if (const auto [held, fresh] = keys.emplace(key, caption); !fresh && held->second != caption)
                        Fault(where, "\"" + Plain(held->second) + "\" and \"" + Plain(caption) + "\" share the access key " +
                                         std::string(1, key));
                }
                if (!checked.insert(stop.Id()).second) {
                    at = stop;
                    continue;
                }
                ++stops_;
                if (stop.rect.width <= 2 || stop.rect.height <= 2 || stop.rect.x < frame.x || stop.rect.y < frame.y ||
                    stop.rect.x + stop.rect.width > frame.x + frame.width ||
                    stop.rect.y + stop.rect.height > frame.y + frame.height) {
                    Fault(where, "a stop of the Tab order that is not shown in the window");
                    at = stop;
                    continue;
                }
                // The stop shows the focus: its pixels changed with it.
                const std::vector<unsigned> without = PixelsIn(screen, stop.rect);
                if (!WaitFor([&] { return x->Pixels(stop.rect) != without; }, 1500ms))
                    Fault(where, "the focus on it changed no pixel of it");
                // Its keys may make the window say something (a choice it refuses).
                if (!ClassKeys(named, stop, window, typing) && !answer(where)) return seen.size();
                at = StopOf(Settled());
                if (turns(at) && at.name == stop.name) {
                    turnPages(at);
                    at = StopOf(Settled());
                }
            }
            return seen.size();
        };
        const size_t firstPage = walk(start, true);
        // Shift+Tab goes back to the last stop before the first.
        if (Still(window) && firstPage > 1) {
            const std::string before = State().Get("focus");
            x->Key(XK_Tab, kShift);
            if (!WaitFor([&] { return State().Get("focus") != before; }, 2s))
                Fault(named, "Shift+Tab left the keyboard on " + before);
        }
        if (!Still(window)) return;
        // Escape closes a window that has a cancelling button; else its Cancel or Close is
        // clicked. A question on the way out is answered No: what the checks typed is not kept.
        // What is left is closed as the sweep closes every window.
        const auto there = [&] {
            const std::vector<Window> left = Others();
            return std::find(left.begin(), left.end(), window) != left.end();
        };
        if (!Still(window)) return;
        CloseMenus();
        int cx = 0, cy = 0;
        const bool escape = first.Get("cancelkey") == "1";
        if (escape) x->Key(XK_Escape);
        else if (PointOf(State().Get("cancel"), cx, cy)) x->Click(cx, cy);
        else return;
        if (!WaitFor([&] { return !there() || TopOther() != window; }, 3s)) {
            if (escape) Fault(named, "Escape did not close it, though it has a cancelling button");
        } else if (there()) {
            const Window question = TopOther();
            Activate(question);
            if (!ClickButton("No")) x->Key(XK_Escape);
            WaitFor([&] { return TopOther() != question; }, 3s);
        }
        // Closing it gives the keyboard back to the control of the main window that had it.
        if (!there() && Others().empty() && focusBefore_ != "-" && !focusBefore_.empty() &&
            !WaitFor([&] { return x->ActiveWindow() == main_ && State().Get("focus") == focusBefore_; }, 3s))
            Fault(named, "closing it left the keyboard on " + State().Get("focus") + ", not on " + focusBefore_ +
                             " that had it");
    }

    void Report() {
        std::cout << "[ contract ] " << windows_ << " windows, " << stops_ << " stops checked, " << rounds_
                  << " Tab orders came round, " << menus_ << " menus' access keys checked\n";
        Summary();
    }

    std::set<std::string> inspected_;  // the windows checked, by title: each once however reached
    std::set<std::string> menuFaults_;
    int windows_ = 0, stops_ = 0, rounds_ = 0, menus_ = 0;
};

// The main menu's commands, by the mouse, in parts that run beside each other (every eighth
// item of the menu).
constexpr int kMenuParts = 8;
class ContractMenu : public Contract, public ::testing::WithParamInterface<int> {};

TEST_P(ContractMenu, EveryWindowItOpensKeepsTheContract) {
    SweepMainMenu(kMouse, GetParam(), kMenuParts, true);
    Report();
}

INSTANTIATE_TEST_SUITE_P(Part, ContractMenu, ::testing::Range(0, kMenuParts));

// The property windows of the placed objects, from the view's menu on the first object of each
// kind, in parts (every eighth kind: the creature's pages alone take long).
constexpr int kObjectParts = 8;
class ContractObjects : public Contract, public ::testing::WithParamInterface<int> {};

TEST_P(ContractObjects, EveryPropertyWindowKeepsTheContract) {
    Open();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> kinds;
    for (const std::string& entry : Split(State().Get("placed"), ';')) kinds.push_back(entry.substr(0, entry.find('@')));
    ASSERT_GT(kinds.size(), 3u) << "the area has too few kinds of object: " << Last();
    for (size_t k = static_cast<size_t>(GetParam()); k < kinds.size(); k += kObjectParts) {
        const std::string kind = kinds[k];
        const Where at = [&](int& px, int& py) { return PlacedAt(kind, px, py); };
        const auto ready = [&] {
            int px = 0, py = 0;
            return PressTool("sbModeObject") && WaitFor([&] { return State().Get("mode") != "1"; }, 5s) &&
                   PlacedAt(kind, px, py);
        };
        if (!ready()) continue;
        const std::string name = "the view's menu on a " + kind;
        for (const std::vector<std::string>& path : PopupPaths(at, name)) {
            if (Plain(path.back()).find("Propert") == std::string::npos) continue;
            if (!ModuleOpen() || !ready()) Restart();
            const auto before = Snapshot();
            bool checked = false, opened = false;
            if (ChooseFromPopup(at, path, checked, opened)) Judge(name + " > " + Named(path), before, checked);
        }
    }
    Report();
}

INSTANTIATE_TEST_SUITE_P(Part, ContractObjects, ::testing::Range(0, kObjectParts));

// The window the editor opens with when its settings ask for it, before any module.
TEST_F(Contract, TheWelcomeWindowKeepsTheContract) {
    editor_ = std::make_unique<EditorProcess>(std::string(KR_REALINPUT_FOLDER) + "/" + Leaf(), std::vector<std::string>{},
                                              "[Start Up]\r\nShow Welcome=1\r\nCPU Affinity=-1\r\n");
    Window welcome = 0;
    ASSERT_TRUE(WaitFor([&] {
        main_ = x->FindWindow(editor_->Pid(), "Module Editor");
        welcome = TopOther();
        if (welcome == 0 || main_ == 0) return false;
        std::this_thread::sleep_for(300ms);
        return TopOther() == welcome && x->ActiveWindow() == welcome && State().Get("focus") != "-";
    }, 60s)) << "the welcome window did not open with the keyboard: " << Windows();
    const std::string title = x->Title(welcome);
    Inspect("the welcome window (\"" + title + "\")", title, welcome);
    EXPECT_EQ(windows_, 1);
    EXPECT_GT(stops_, 3);
    Report();
}

TEST_F(Contract, MenusGiveEachItemAKeyOfItsOwn) {
    Open();
    ASSERT_FALSE(HasFatalFailure());
    // Each menu of the menu bar and each of its submenus, opened by clicks.
    const std::function<void(int, const std::string&)> walk = [&](int menu, const std::string& path) {
        MenuKeys(path);
        for (const MenuEntry& e : Shown(State(), menu)) {
            if (!e.submenu || !e.enabled || !e.shown) continue;
            x->Click(e.x, e.y);
            if (WaitFor([&] { return MenuCount(State()) > menu + 1; }, 3s)) walk(menu + 1, path + " > " + Plain(e.caption));
        }
    };
    for (const MenuEntry& title : EntriesOf(State().Get("menubar"))) {
        x->Click(title.x, title.y);
        if (WaitFor([&] { return MenuCount(State()) > 0; }, 3s)) walk(0, Plain(title.caption));
        CloseMenus();
    }
    // The palette's menu on its first row.
    const std::vector<std::string> rows = Split(State().Get("nodes"), ';');
    int px = 0, py = 0;
    if (!rows.empty() && PointOf(rows[0].substr(rows[0].rfind('@') + 1), px, py) &&
        RightClick([&](int& rx, int& ry) { rx = px; ry = py; return true; })) {
        walk(MenuCount(State()) - 1, "the palette's menu");
        CloseMenus();
    }
    // The pop-up menus of the view on each kind of object.
    std::vector<std::string> kinds;
    for (const std::string& entry : Split(State().Get("placed"), ';')) kinds.push_back(entry.substr(0, entry.find('@')));
    for (const std::string& kind : kinds) {
        if (!PressTool("sbModeObject") || !WaitFor([&] { return State().Get("mode") != "1"; }, 5s)) continue;
        if (!RightClick([&](int& px, int& py) { return PlacedAt(kind, px, py); })) continue;
        walk(MenuCount(State()) - 1, "the view's menu on a " + kind);
        CloseMenus();
    }
    EXPECT_GT(menus_, 10) << "too few menus were shown to check";
    Report();
}

}  // namespace
