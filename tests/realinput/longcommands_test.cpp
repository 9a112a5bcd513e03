// Long commands run to their end as a person runs them: the Build with each of its boxes ticked in
// turn, the module's saving, export and import, the wizards, resizing and rotating an area. Each
// must end within a generous bound with at most one progress box on the screen at a time, and a
// click on a progress box's Cancel must cancel the command, say so and keep the module open.
// Input goes only through the X server; the lists (the Build dialog's boxes among them) come from
// the running editor's state report.
#include <gtest/gtest.h>

#include <X11/keysym.h>  // the key names only (macros)

#include <algorithm>
#include <fstream>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "editortest.h"

using namespace realinput;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// One entry of a list the report gives as "name|enabled|checked|submenu|x,y[|caption]".
struct Listed {
    std::string name, caption;
    bool enabled = false, checked = false, shown = false;
    int x = 0, y = 0;
};

std::vector<std::string> Fields(const std::string& text, char by) {
    std::vector<std::string> fields;
    std::stringstream in(text);
    for (std::string field; std::getline(in, field, by);) fields.push_back(field);
    return fields;
}

std::vector<Listed> ListOf(const std::string& value) {
    std::vector<Listed> list;
    if (value == "-") return list;
    for (const std::string& entry : Fields(value, ';')) {
        const std::vector<std::string> f = Fields(entry, '|');
        if (f.size() < 4) continue;
        Listed l{f[0], f.size() > 5 ? f[5] : f[0], f[1] == "1", f[2] == "1"};
        if (f.size() > 4 && f[4].find(',') != std::string::npos) {
            l.shown = true;
            l.x = std::atoi(f[4].c_str());
            l.y = std::atoi(f[4].c_str() + f[4].find(',') + 1);
        }
        list.push_back(l);
    }
    return list;
}

// A caption as it reads on the screen: no access mark, the report's '_' for a space.
std::string Reads(const std::string& caption) {
    std::string text;
    for (char c : caption)
        if (c != '&') text += c == '_' ? ' ' : c;
    return text;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What one run of a command showed.
struct Outcome {
    explicit Outcome(std::string named) : what(std::move(named)) {}
    std::string what;
    double seconds = 0;
    int mostBoxes = 0;        // progress boxes on the screen at once, at most
    bool cancelled = false;   // its progress box's Cancel was clicked
    bool cancelShown = false; // a progress box offered a Cancel
    bool ended = false;
    std::vector<std::string> notices;  // the titles of the notices it gave, answered OK
};

class LongCommands : public EditorTest {
protected:
    // The editor's windows other than the main window, bottom to top.
    std::vector<Window> Others() {
        std::vector<Window> others;
        for (Window w : x->Stacking())
            if (w != main_ && x->Pid(w) == editor_->Pid()) others.push_back(w);
        return others;
    }

    // The editor's window on top, or 0; whether the window is one of the editor's still.
    Window Top() {
        const std::vector<Window> others = Others();
        return others.empty() ? 0 : others.back();
    }
    bool Shown(Window window) {
        const std::vector<Window> others = Others();
        return std::find(others.begin(), others.end(), window) != others.end();
    }

    // Chooses the main menu's item by the mouse: a click on the menu's title, then on each item
    // of the path, by the captions as they read.
    void Choose(const std::vector<std::string>& path) {
        bool found = false;
        for (const Listed& title : ListOf(State().Get("menubar")))
            if (Reads(title.name) == path[0]) {
                x->Click(title.x, title.y);
                found = true;
                break;
            }
        ASSERT_TRUE(found) << "no menu " << path[0] << ": " << State().Get("menubar");
        for (size_t depth = 1; depth < path.size(); ++depth) {
            Listed item;
            ASSERT_TRUE(WaitFor([&] {
                const EditorState state = State();
                const int menus = std::atoi(state.Get("menus").c_str());
                if (menus < static_cast<int>(depth)) return false;
                for (const Listed& l : ListOf(state.Get("menu" + std::to_string(menus - 1))))
                    if (Reads(l.name) == path[depth] && l.shown) item = l;
                return item.shown;
            }, 5s)) << "no item " << path[depth] << " in its menu: " << Last();
            ASSERT_TRUE(item.enabled) << path[depth] << " is disabled";
            x->Click(item.x, item.y);
        }
    }

    // Waits for a window of the editor above the main window with this title part, and for it to
    // have the keyboard; 0 when none comes.
    Window WindowTitled(const std::string& part, std::chrono::milliseconds timeout = 20s) {
        Window found = 0;
        WaitFor([&] {
            for (Window w : Others())
                if (x->Title(w).find(part) != std::string::npos) found = w;
            return found != 0 && x->ActiveWindow() == found && State().ok;
        }, timeout);
        return found;
    }

    // A click on the active form's button or check box with this report name.
    bool ClickNamed(const std::string& name) {
        for (const std::string& entry : Fields(State().Get("buttons"), ';'))
            if (entry.substr(0, entry.find('@')) == name) {
                const std::string at = entry.substr(entry.find('@') + 1);
                x->Click(std::atoi(at.c_str()), std::atoi(at.c_str() + at.find(',') + 1));
                return true;
            }
        for (const Listed& box : ListOf(State().Get("checks")))
            if (box.name == name && box.shown) {
                x->Click(box.x, box.y);
                return true;
            }
        return false;
    }

    // A click on the active window's button that reads so (message boxes included).
    bool ClickButton(const std::string& text) {
        for (const Listed& b : ListOf(State().Get("windowbuttons")))
            if (b.enabled && b.shown && Reads(b.name) == text) {
                x->Click(b.x, b.y);
                return true;
            }
        return false;
    }

    // Watches a command from the click that started it until `done` holds, `bound` at most: the
    // most progress boxes on the screen at once, and with `cancel` a click on the first one's
    // Cancel as soon as it takes one.
    Outcome Watch(const std::string& what, const std::function<bool()>& done, bool cancel,
              std::chrono::seconds bound = 120s) {
        Outcome run(what);
        const auto start = Clock::now();
        const Window started = Top();  // the window the command was started from
        run.ended = WaitFor([&] {
            const EditorState state = State();
            run.mostBoxes = std::max(run.mostBoxes, std::atoi(state.Get("progress").c_str()));
            const std::string at = state.Get("progresscancel");
            run.cancelShown = run.cancelShown || !at.empty();
            // Clicked once the box is on the screen above that window, or the click would land
            // on the window below.
            if (cancel && !run.cancelled && !at.empty() && Top() != started && Top() != 0) {
                x->Click(std::atoi(at.c_str()), std::atoi(at.c_str() + at.find(',') + 1));
                // Judged once the click has been handled: a box that grew after it was shown
                // moved its Cancel from under the pointer, and is clicked again where it is now.
                const std::string now = Settled().Get("progresscancel");
                run.cancelled = now.empty() || now == at;
            }
            // A notice the command gives on its way (OK its only answer) is read and answered.
            const Window active = x->ActiveWindow();
            if (state.ok && active != main_ && x->Pid(active) == editor_->Pid() && state.Get("form") == "-") {
                const std::vector<Listed> buttons = ListOf(state.Get("windowbuttons"));
                if (buttons.size() == 1 && Reads(buttons[0].name) == "OK") {
                    run.notices.push_back(x->Title(active));
                    x->Click(buttons[0].x, buttons[0].y);
                    WaitFor([&] { return x->ActiveWindow() != active; }, 5s);
                    return false;
                }
            }
            return state.ok && state.Get("progress") == "0" && done();
        }, bound);
        run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::cout << "[ long     ] " << what << ": " << (run.ended ? "ended" : "did not end") << " in "
                  << run.seconds << " s, " << run.mostBoxes << " progress boxes at most"
                  << (run.cancelShown ? " (with Cancel)" : "") << (run.cancelled ? ", cancelled" : "");
        for (const std::string& notice : run.notices) std::cout << "; notice \"" << notice << "\"";
        std::cout << std::endl;
        EXPECT_TRUE(run.ended) << what << " did not end within " << bound.count() << " s: " << Windows() << "; "
                               << Last();
        EXPECT_LE(run.mostBoxes, 1) << what << " showed more than one progress box at once";
        if (!run.ended) x->SaveScreenshot(Screenshot("stuck"));
        return run;
    }

    // What an area command changes: the tiles, the terrain and where the objects stand.
    std::string AreaShape() {
        const EditorState state = State();
        return state.Get("tiles") + " " + state.Get("terrain") + " " + state.Get("placed");
    }

    // Chooses the command, waits for its dialog (the title part), lets `fill` fill it in and
    // clicks its button `accept`; then watches the command until `done`.
    Outcome RunDialog(const std::string& what, const std::vector<std::string>& path, const std::string& title,
                      const std::function<void()>& fill, const std::string& accept, const std::function<bool()>& done) {
        Choose(path);
        const Window dialog = WindowTitled(title);
        EXPECT_NE(dialog, 0u) << what << " opened no window titled " << title << ": " << Windows();
        if (dialog == 0) return Outcome(what);
        x->SaveScreenshot(Screenshot(Fields(what, ' ')[0] + ".dialog"));
        fill();
        EXPECT_TRUE(ClickNamed(accept)) << "no " << accept << " in " << title << ": " << State().Get("buttons");
        return Watch(what, [&] { return Others().empty() && done(); }, false);
    }

    // The enabled button of the active window that reads so, or none.
    bool Offers(const std::string& text) {
        for (const Listed& b : ListOf(State().Get("windowbuttons")))
            if (b.enabled && b.shown && Reads(b.name) == text) return true;
        return false;
    }

    // Walks a wizard to its end as a person does: a name typed into an empty name box, Next while
    // it goes on, then Finish; a notice on the way is answered OK. Then watches what Finish
    // started until `done`.
    Outcome RunWizard(const std::string& what, const std::function<void()>& open, const std::string& title,
                      const std::string& name, const std::function<bool()>& done) {
        open();
        const Window wizard = WindowTitled(title);
        EXPECT_NE(wizard, 0u) << what << " opened no window titled " << title << ": " << Windows();
        if (wizard == 0) return Outcome(what);
        const int pages = Walk(what, wizard, name);
        if (pages < 0) return Outcome(what);
        Outcome run = Watch(what + " (" + std::to_string(pages) + " pages)", [&] { return !Shown(wizard) && done(); },
                            false);
        // A notice may still follow what the wizard made.
        BackTo(what, main_);
        return run;
    }

    // Waits until the wizard (or the main window) has the keyboard again and keeps it a moment (a notice may follow
    // a notice), answering the notices over it (OK their only answer); a progress box is waited
    // out.
    void BackTo(const std::string& what, Window wizard) {
        const auto present = [&] { return wizard == main_ || Shown(wizard); };
        for (int round = 0; round < 12 && present(); ++round) {
            Window notice = 0;
            WaitFor([&] {
                const EditorState state = State();
                if (!present()) return true;
                // The program counts the wizard active too (it may lag the window manager).
                if (x->ActiveWindow() == wizard && state.ok && state.Get("form") != "-" &&
                    state.Get("windowbuttons") != "-") {
                    std::this_thread::sleep_for(400ms);
                    return x->ActiveWindow() == wizard;
                }
                const std::vector<Listed> buttons = ListOf(state.Get("windowbuttons"));
                notice = state.Get("progress") == "0" && buttons.size() == 1 && Reads(buttons[0].name) == "OK"
                             ? x->ActiveWindow()
                             : 0;
                return notice != 0;
            }, 30s);
            if (notice == 0) return;
            std::cout << "[ notice   ] " << what << ": \"" << x->Title(notice) << "\"" << std::endl;
            ClickButton("OK");
            WaitFor([&] { return x->ActiveWindow() != notice; }, 5s);
        }
    }

    // The pages of the wizard up to its Finish, clicked; the number of pages, or -1 when one
    // could not go on. A page that needs what another wizard makes (a module's first area)
    // offers one button besides the wizard's own: it is clicked and that wizard walked too.
    int Walk(const std::string& what, Window wizard, const std::string& name) {
        for (int pages = 1; pages <= 20; ++pages) {
            BackTo(what, wizard);
            if (State().Get("focuskind") == "TEdit" && State().Get("text") == "-") {
                x->Type(name);
                WaitFor([&] { return State().Get("text") == name; }, 5s);
            }
            // A page that wants a choice: the first entry of each list Tab reaches, chosen
            // with Down, until the wizard goes on.
            for (int tab = 0; tab < 10 && !Offers("Next") && !Offers("Finish"); ++tab) {
                const std::string focus = State().Get("focus");
                x->Key(XK_Tab);
                WaitFor([&] { return State().Get("focus") != focus; }, 1s);
                const std::string kind = State().Get("focuskind");
                if (kind.find("List") != std::string::npos || kind.find("Tree") != std::string::npos ||
                    kind.find("Combo") != std::string::npos) {
                    x->Key(XK_Down);
                    WaitFor([&] { return x->ActiveWindow() != wizard || Offers("Next") || Offers("Finish"); }, 1s);
                    BackTo(what, wizard);
                }
            }
            // A notice the choice brought, answered.
            BackTo(what, wizard);
            if (!Offers("Next") && !Offers("Finish")) {
                std::vector<std::string> others;
                for (const Listed& b : ListOf(State().Get("windowbuttons"))) {
                    const std::string text = Reads(b.name);
                    if (b.enabled && b.shown && text != "Back" && text != "Cancel" && text != "Help" &&
                        text != "OK")
                        others.push_back(text);
                }
                if (others.size() == 1 && ClickButton(others[0])) {
                    Window inner = 0;
                    WaitFor([&] { return (inner = Top()) != 0 && inner != wizard; }, 10s);
                    if (inner != 0 && inner != wizard) {
                        WaitFor([&] { return x->ActiveWindow() == inner && State().ok; }, 10s);
                        std::cout << "[ inner    ] " << what << ": \"" << others[0] << "\" opened \"" << x->Title(inner)
                                  << "\"" << std::endl;
                        if (Walk(what + " > " + x->Title(inner), inner, name + "_inner") < 0) return -1;
                        BackTo(what, wizard);
                    }
                    continue;
                }
            }
            const std::string page = State().Get("pages") + State().Get("buttons");
            const bool last = !Offers("Next");
            if (!ClickButton(last ? "Finish" : "Next")) {
                ADD_FAILURE() << what << " offers neither Next nor Finish on page " << pages << ": "
                              << State().Get("windowbuttons") << "; the focus on " << State().Get("focus") << " \""
                              << State().Get("text") << "\"";
                x->SaveScreenshot(Screenshot(Fields(what, ' ')[0] + ".stuck"));
                return -1;
            }
            if (last) return pages;
            WaitFor([&] {
                return State().Get("pages") + State().Get("buttons") != page || Top() != wizard;
            }, 5s);
        }
        ADD_FAILURE() << what << " did not end in 20 pages";
        return -1;
    }

    bool ModuleOpen() { return editor_->Running() && x->Title(main_).find("kr_sample") != std::string::npos; }

    int Messages() { return std::atoi(State().Get("messages").c_str()); }

};

// ---- The Build: every box the dialog shows, ticked alone in turn, then all together, then all
// together and cancelled at its progress box.
class Build : public LongCommands {
protected:
    Window OpenDialog() {
        Choose({"Build", "Build Module"});
        const Window dialog = WindowTitled("Build");
        EXPECT_NE(dialog, 0u) << "Build Module opened no window: " << Windows();
        return dialog;
    }

    std::vector<Listed> Boxes() { return ListOf(State().Get("checks")); }

    // Writes the scripts into the work folder and saves the module, which lists them in it.
    void MakeTheBuildLong() {
        const std::string folder = editor_->UserFolder() + "/modules/temp0/";
        std::ofstream include(folder + "kr_long_inc.kss");
        for (int f = 0; f < 3000; ++f)
            include << "int LongStep" << f << "(int n) { int m = n * " << f << " + 1; if (m > 9) { m = m - 9; } return m; }\n";
        include.close();
        for (int n = 0; n < 400; ++n)
            std::ofstream(folder + "kr_long_" + std::to_string(n) + ".kss")
                << "#include \"kr_long_inc\"\nvoid main() { int n = LongStep" << n << "(" << n << "); }\n";
        const long long saved = ModifiedTime(ModulePath());
        Choose({"File", "Save"});
        ASSERT_TRUE(WaitFor([&] {
            return ModifiedTime(ModulePath()) != saved && State().Get("modal") == "-" && Others().empty();
        }, 60s)) << "the module was not saved: " << Windows() << "; " << Last();
    }
    // The boxes a click reaches now, by their names.
    std::vector<std::string> Reachable() {
        std::vector<std::string> names;
        for (const Listed& box : Boxes())
            if (box.enabled && box.shown) names.push_back(box.name);
        return names;
    }

    // Ticks or unticks the box, and waits until the report says so.
    void Set(const std::string& name, bool checked) {
        for (const Listed& box : Boxes())
            if (box.name == name && box.checked != checked) {
                ASSERT_TRUE(box.enabled && box.shown) << name << " cannot be clicked: " << State().Get("checks");
                x->Click(box.x, box.y);
                // Judged once the editor has handled the click.
                bool now = !checked;
                for (const Listed& after : ListOf(Settled().Get("checks")))
                    if (after.name == name) now = after.checked;
                ASSERT_EQ(now, checked) << "a click on " << name << " did not " << (checked ? "tick" : "untick")
                                        << " it: " << Last();
            }
    }

    // Unticks every box a click reaches, but `keep`, until none is ticked.
    void UntickAllBut(const std::vector<std::string>& keep) {
        for (bool again = true; again;) {
            again = false;
            for (const Listed& box : Boxes())
                if (box.enabled && box.shown && box.checked &&
                    std::find(keep.begin(), keep.end(), box.name) == keep.end()) {
                    Set(box.name, false);
                    again = true;
                    break;  // unticking it may disable others: look again
                }
        }
    }

    // Ticks every box a click reaches, those that ticking another shows too.
    void TickEverything() {
        for (bool again = true; again;) {
            again = false;
            for (const Listed& box : Boxes())
                if (box.enabled && box.shown && !box.checked) {
                    Set(box.name, true);
                    again = true;
                    break;
                }
        }
    }

    // Clicks Build and watches it to its end: the Build button takes a click again. `answer`
    // answers what the Build asks before it starts.
    Outcome RunBuild(const std::string& what, bool cancel, const std::function<void()>& answer = {}) {
        const int before = Messages();
        const Window dialog = x->ActiveWindow();
        EXPECT_TRUE(ClickButton("Build")) << "no Build button: " << State().Get("windowbuttons");
        if (answer) answer();
        const Outcome run = Watch(what, [&] {
            return Messages() >= before + 2 && State().Get("modal") == "dlgVerifyModule";  // "Building" and its end
        }, cancel, 30s);
        // The dialog has the keyboard again, its Build ready for another run.
        EXPECT_TRUE(WaitFor([&] {
            if (x->ActiveWindow() != dialog) return false;
            for (const Listed& b : ListOf(State().Get("windowbuttons")))
                if (Reads(b.name) == "Build") return b.enabled;
            return false;
        }, 10s)) << what << ": the Build dialog did not get the keyboard back: " << Windows() << "; " << Last();
        return run;
    }
};

TEST_F(Build, EachBoxInTurnThenAllThenCancelled) {
    Start(true);
    ASSERT_NE(OpenDialog(), 0u);
    std::cout << "[ boxes    ] " << State().Get("checks") << "\n";
    // The boxes that stand alone: those a click reaches once nothing is ticked.
    UntickAllBut({});
    const std::vector<std::string> alone = Reachable();
    ASSERT_GE(alone.size(), 3u) << "the Build dialog shows too few boxes: " << State().Get("checks");
    std::string advanced;  // the box that shows the others
    const auto shown = [&] {
        size_t count = 0;
        for (const Listed& box : Boxes()) count += box.shown ? 1 : 0;
        return count;
    };
    for (const std::string& name : alone) {
        const size_t before = shown();
        Set(name, true);
        if (advanced.empty() && shown() > before) advanced = name;
        RunBuild("Build with " + Reads(name), false);
        ASSERT_TRUE(ModuleOpen());
        UntickAllBut({});
    }
    // With the box that shows them, each box that depends on another alone with it.
    ASSERT_FALSE(advanced.empty()) << "no box showed the others: " << State().Get("checks");
    Set(advanced, true);
    for (const std::string& name : alone) {
        if (name == advanced) continue;
        const std::vector<std::string> before = Reachable();
        Set(name, true);
        for (const std::string& sub : Reachable()) {
            if (std::find(before.begin(), before.end(), sub) != before.end()) continue;
            UntickAllBut({advanced, name, sub});
            Set(sub, true);
            RunBuild("Build with " + Reads(name) + " > " + Reads(sub), false);
            ASSERT_TRUE(ModuleOpen());
        }
        UntickAllBut({advanced});
    }
    TickEverything();
    RunBuild("Build with every box", false);
    // A Build long enough for Cancel, whatever the machine's pace: 400 scripts more, each
    // including 3,000 functions, saved into the module so that the Build compiles them all.
    ASSERT_TRUE(ClickButton("Done") || ClickButton("Close")) << State().Get("windowbuttons");
    ASSERT_TRUE(WaitFor([&] { return Others().empty() && State().Get("modal") == "-"; }, 10s)) << Windows();
    MakeTheBuildLong();
    ASSERT_NE(OpenDialog(), 0u);
    const Outcome run = RunBuild("Build with every box, cancelled", true);
    const bool cancelled = run.cancelled && Lower(State().Get("lastmessage")).find("cancel") != std::string::npos;
    x->SaveScreenshot(Screenshot("cancelled"));
    EXPECT_TRUE(cancelled) << "a click on the progress box's Cancel never cancelled the Build: "
                           << State().Get("lastmessage");
    EXPECT_TRUE(ModuleOpen()) << "the module is not open after the cancelled Build: " << x->Title(main_);
    ASSERT_TRUE(ClickButton("Done") || ClickButton("Close")) << State().Get("windowbuttons");
    EXPECT_TRUE(WaitFor([&] { return Others().empty() && State().Get("modal") == "-"; }, 10s)) << Windows();
}

// An area with unsaved changes, then a Build with every box (Check Spelling too, which reads the
// saved areas): the designer asked for a Build, not for the area to close. The save question
// comes first; No builds, and the area stays open with its changes, still unsaved.
class BuildAreas : public Build {};

TEST_F(BuildAreas, NoToTheSaveQuestionBuildsAndKeepsTheAreaOpenWithItsChanges) {
    Start(true);
    OpenArea("Sample_Clearing");
    const std::string before = AreaShape();
    RunDialog("Rotate Area", {"Edit", "Rotate Area"}, "Rotate", [] {}, "bOk", [&] { return AreaShape() != before; });
    const std::string rotated = AreaShape();
    ASSERT_EQ(State().Get("areamodified"), "1") << Last();
    ASSERT_NE(OpenDialog(), 0u);
    TickEverything();
    const Window dialog = x->ActiveWindow();
    bool asked = false;
    RunBuild("Build over the unsaved area", false, [&] {
        Window question = 0;
        asked = WaitFor([&] {
            question = Top();
            return question != 0 && question != dialog && x->ActiveWindow() == question && State().ok;
        }, 20s);
        if (!asked) return;
        x->SaveScreenshot(Screenshot("question"));
        x->Key(XK_n);
        WaitFor([&] { return Top() != question; }, 10s);
    });
    EXPECT_TRUE(asked) << "the Build did not ask about the unsaved area: " << Windows();
    EXPECT_EQ(State().Get("area"), "kr_clearing") << "the Build closed the area: " << Last();
    ASSERT_TRUE(ClickButton("Done")) << State().Get("windowbuttons");
    EXPECT_TRUE(WaitFor([&] { return Others().empty() && State().Get("modal") == "-"; }, 10s)) << Windows();
    EXPECT_EQ(State().Get("area"), "kr_clearing") << "the area closed with the Build: " << Last();
    EXPECT_EQ(State().Get("areamodified"), "1") << "the area's changes are no longer unsaved";
    EXPECT_EQ(AreaShape(), rotated) << "the area lost its changes";
    EXPECT_NE(x->Title(main_).find('*'), std::string::npos) << "the module lost its mark: " << x->Title(main_);
}

// A resource of a type the module file does not pack, put in the work folder behind the editor:
// the Build names it in its results, where the designer reads it before a save drops it. Saved
// after that Build, the module is unmarked; a second Build has nothing to make, so it leaves the
// mark off and every file of the work folder as it was.
TEST_F(BuildAreas, NamesWhatASaveLeavesOutAndABuildWithNothingToMakeMarksNothing) {
    Start(true);
    const std::string work = editor_->UserFolder() + "/modules/temp0";
    std::ofstream(work + "/kr_ri_oldkin.btc", std::ios::binary) << "GFF body";
    ASSERT_NE(OpenDialog(), 0u);
    RunBuild("Build with a resource a save leaves out", false);
    // The keyboard walks to the results and down their lines to the one that names the file.
    for (int tab = 0; tab < 60 && State().Get("focus") != "lbResults"; ++tab) {
        const std::string focus = State().Get("focus");
        x->Key(XK_Tab);
        WaitFor([&] { return State().Get("focus") != focus; }, 2s);
    }
    ASSERT_EQ(State().Get("focus"), "lbResults") << Last();
    x->Key(XK_Home);
    const int lines = std::atoi(Fields(State().Get("focusstate"), '|').back().c_str());
    bool named = false;
    for (int line = 0; line < lines && !named; ++line) {
        if (line > 0) x->Key(XK_Down);
        WaitFor([&] { return State().Get("focusstate") == "list|" + std::to_string(line) + "|" + std::to_string(lines); }, 5s);
        // The report gives a space as '_', as the name has it too.
        named = State().Get("text").find("kr_ri_oldkin.btc_will_be_left_out") != std::string::npos;
    }
    x->SaveScreenshot(Screenshot("left-out"));
    EXPECT_TRUE(named) << "no line of the " << lines << " results names the resource a save leaves out: " << Last();
    ASSERT_TRUE(ClickButton("Done")) << State().Get("windowbuttons");
    ASSERT_TRUE(WaitFor([&] { return Others().empty() && State().Get("modal") == "-"; }, 10s)) << Windows();

    const long long saved = ModifiedTime(ModulePath());
    Choose({"File", "Save"});
    Watch("Save", [&] {
        return x->Title(main_).find('*') == std::string::npos && ModifiedTime(ModulePath()) != saved;
    }, false);
    std::map<std::string, long long> times;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(work))
        if (entry.is_regular_file()) times[entry.path().string()] = ModifiedTime(entry.path().string());
    ASSERT_NE(OpenDialog(), 0u);
    RunBuild("Build with nothing to make", false);
    EXPECT_EQ(x->Title(main_).find('*'), std::string::npos) << "a Build that made nothing marked the module";
    for (const auto& [path, time] : times) EXPECT_EQ(ModifiedTime(path), time) << path << " was written again";
    ASSERT_TRUE(ClickButton("Done")) << State().Get("windowbuttons");
    EXPECT_TRUE(WaitFor([&] { return Others().empty() && State().Get("modal") == "-"; }, 10s)) << Windows();
}

// Maximised, the Build dialog fills the screen: its results have the whole width.
TEST_F(BuildAreas, MaximisedItFillsTheScreen) {
    Start(true);
    const Window dialog = OpenDialog();
    ASSERT_NE(dialog, 0u);
    x->Maximise(dialog);
    Box frame;
    EXPECT_TRUE(WaitFor([&] { return x->FrameCoversScreen(dialog, frame); }, 10s))
        << "maximised, the Build dialog's frame is at " << frame.x << "," << frame.y << " " << frame.width << "x"
        << frame.height << " on a " << x->Screen().width << "x" << x->Screen().height << " screen";
    x->SaveScreenshot(Screenshot("maximised"));
    ASSERT_TRUE(ClickButton("Done")) << State().Get("windowbuttons");
    EXPECT_TRUE(WaitFor([&] { return Others().empty() && State().Get("modal") == "-"; }, 10s)) << Windows();
}

// ---- The open area resized and rotated, the module saved and saved under a new name; areas
// switched from the contents pane.
class Area : public LongCommands {
protected:
    // Double-clicks the area's contents row and waits until the view shows `area`, or the view
    // stays after a No; a question on the way ("The view shows another area. Open this one
    // instead?") is answered `answer`, and `asked` says whether one came.
    bool SwitchTo(const std::string& row, const std::string& area, unsigned long answer, bool& asked) {
        int rx = 0, ry = 0;
        EXPECT_TRUE(WaitFor([&] { return State().NodeAt(row, rx, ry, "items"); }, 20s)) << "no row " << row;
        x->Click(rx, ry);
        x->Click(rx, ry);
        asked = false;
        WaitFor([&] {
            const Window top = Top();
            if (!asked && top != 0 && x->ActiveWindow() == top && x->Title(top) == "Open Area") {
                asked = true;
                x->Key(answer);
            }
            return Others().empty() && (State().Get("area") == area || (asked && answer == XK_n));
        }, 30s);
        return State().Get("area") == area;
    }
};

class AreaSwitch : public Area {};

TEST_F(AreaSwitch, SwitchingAsksOnlyWhenTheViewHoldsChanges) {
    Start(true);
    OpenArea("Sample_Clearing");
    bool asked = false;
    EXPECT_TRUE(SwitchTo("Windy_Ridge", "kr_ridge", XK_y, asked)) << Last();
    EXPECT_FALSE(asked) << "switching from an unchanged view asked first";
    const std::string before = AreaShape();
    RunDialog("Rotate Area", {"Edit", "Rotate Area"}, "Rotate", [] {}, "bOk", [&] { return AreaShape() != before; });
    // With a change the switch asks; No stays.
    EXPECT_FALSE(SwitchTo("Sample_Clearing", "kr_clearing", XK_n, asked));
    EXPECT_TRUE(asked) << "switching from a changed view asked nothing: " << Windows();
    EXPECT_EQ(State().Get("area"), "kr_ridge") << Last();
    EXPECT_EQ(State().Get("areamodified"), "1") << Last();
}

TEST_F(Area, ResizedRotatedSavedAndSavedAs) {
    Start(true);
    OpenArea("Sample_Clearing");
    std::string before = AreaShape();
    RunDialog("Resize Area", {"Edit", "Resize Area"}, "Resize", [&] {
        // Two rows more, typed into the rows box, reached with Tab.
        for (int tab = 0; tab < 12 && State().Get("focus") != "eRows"; ++tab) {
            const std::string focus = State().Get("focus");
            x->Key(XK_Tab);
            WaitFor([&] { return State().Get("focus") != focus; }, 2s);
        }
        ASSERT_EQ(State().Get("focus"), "eRows") << Last();
        const int rows = std::atoi(State().Get("text").c_str());
        x->Key(XK_End);
        for (int i = 0; i < 3; ++i) x->Key(XK_BackSpace);
        x->Type(std::to_string(rows + 2));
        ASSERT_TRUE(WaitFor([&] { return State().Get("text") == std::to_string(rows + 2); }, 5s)) << Last();
    }, "bOk", [&] { return AreaShape() != before; });
    before = AreaShape();
    RunDialog("Rotate Area", {"Edit", "Rotate Area"}, "Rotate", [] {}, "bOk", [&] { return AreaShape() != before; });
    x->SaveScreenshot(Screenshot("rotated"));
    ASSERT_NE(x->Title(main_).find('*'), std::string::npos) << "the changed module is not marked: " << x->Title(main_);

    const long long saved = ModifiedTime(ModulePath());
    Choose({"File", "Save"});
    Watch("Save", [&] {
        return x->Title(main_).find('*') == std::string::npos && ModifiedTime(ModulePath()) != saved;
    }, false);

    const std::string copy = editor_->UserFolder() + "/modules/kr_saved_copy.mod";
    RunDialog("Save As", {"File", "Save As"}, "Save", [&] {
        ASSERT_EQ(State().Get("focus"), "eModuleName") << Last();
        x->Type("kr_saved_copy");
        ASSERT_TRUE(WaitFor([&] { return State().Get("text") == "kr_saved_copy"; }, 5s)) << Last();
    }, "bOK", [&] {
        return x->Title(main_).find("kr_saved_copy") != std::string::npos && ModifiedTime(copy) > 0;
    });
    EXPECT_GT(ModifiedTime(ModulePath()), 0) << "Save As lost the module it was saved from";
}

// ---- The wizards to their end: a new area, a plot in it, and a new module.
class Wizards : public LongCommands {};

TEST_F(Wizards, AreaPlotAndModuleToTheirEnd) {
    Start(true);
    RunWizard("Area Wizard", [&] { Choose({"Wizards", "Area Wizard"}); }, "Area", "kr_long_area", [&] {
        // The new area opens in the view.
        return !State().Get("view").empty();
    });
    x->SaveScreenshot(Screenshot("area"));
    // The plot wizard ends in Save, which writes the plot's files, and Close.
    Choose({"Wizards", "Plot Wizard"});
    const Window plot = WindowTitled("Plot");
    ASSERT_NE(plot, 0u) << Windows();
    EXPECT_EQ(State().Get("focus"), "ePlotName") << "the Plot Wizard opened with the keyboard elsewhere";
    x->Type("kr_long_plot");
    ASSERT_TRUE(WaitFor([&] { return State().Get("text") == "kr_long_plot"; }, 5s)) << Last();
    int pages = 1;
    for (; pages < 12 && Offers("Next"); ++pages) {
        const std::string before = State().Get("pages") + State().Get("buttons");
        ClickButton("Next");
        WaitFor([&] { return State().Get("pages") + State().Get("buttons") != before; }, 5s);
    }
    // Save asks the plot's resource name first.
    ASSERT_TRUE(ClickButton("Save")) << State().Get("windowbuttons");
    const Window name = WindowTitled("Save");
    ASSERT_NE(name, 0u) << "Save asked no name: " << Windows();
    // Typed the instant the box comes up: the name goes over the proposed one, not after it.
    x->Type("kr_long_plot");
    ASSERT_TRUE(WaitFor([&] { return State().Get("text") == "kr_long_plot"; }, 5s)) << Last();
    ASSERT_TRUE(ClickButton("Save")) << State().Get("windowbuttons");
    const auto written = [&] {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(editor_->UserFolder() + "/modules"))
            if (entry.path().filename() == "kr_long_plot.ptm") return true;
        return false;
    };
    Watch("Plot Wizard's Save (" + std::to_string(pages) + " pages)", [&] {
        return x->ActiveWindow() == plot && Top() == plot && written();
    }, false);
    ASSERT_TRUE(ClickButton("Close")) << State().Get("windowbuttons");
    // Closed on the screen and in the program: a click on the menu bar before the program has
    // ended the wizard's modal run meets a blocked window.
    EXPECT_TRUE(WaitFor([&] {
        const EditorState state = State();
        return Others().empty() && x->ActiveWindow() == main_ && state.Get("modal") == "-" &&
               state.Get("form") == "frmFrame";
    }, 10s)) << Windows() << "; " << Last();
    x->SaveScreenshot(Screenshot("plot"));
    RunWizard("Module Wizard", [&] {
        Choose({"File", "New"});
        // The changed module is not saved: the question before it closes is answered No.
        const Window question = WindowTitled("Question", 10s);
        ASSERT_NE(question, 0u) << "File > New asked nothing about the changed module: " << Windows();
        ASSERT_TRUE(ClickButton("No")) << State().Get("windowbuttons");
    }, "Module", "kr_long_module", [&] {
        // A new module, not yet saved, with the area made for it in the view.
        return x->Title(main_).find("kr_sample") == std::string::npos && x->ActiveWindow() == main_ &&
               !State().Get("view").empty();
    });
    x->SaveScreenshot(Screenshot("module"));
}

// ---- Export of the module's resources to a package, and its import again.
class Exchange : public LongCommands {};

TEST_F(Exchange, ExportedAndImportedAgain) {
    Start(true);
    // The area's Export, from its row's menu in the contents pane.
    int px = 0, py = 0;
    ASSERT_TRUE(WaitFor([&] { return State().NodeAt("Areas", px, py, "items"); }, 20s)) << Last();
    x->Click(px, py);
    x->Click(px, py);
    ASSERT_TRUE(WaitFor([&] { return State().NodeAt("Sample_Clearing", px, py, "items"); }, 10s)) << Last();
    x->Click(px, py, 3);
    Listed item;
    ASSERT_TRUE(WaitFor([&] {
        const EditorState state = State();
        for (const Listed& l : ListOf(state.Get("menu0")))
            if (Reads(l.name).find("Export") != std::string::npos && l.shown && l.enabled) item = l;
        return item.shown;
    }, 5s)) << "no Export in the area's menu: " << State().Get("menu0");
    x->Click(item.x, item.y);
    ASSERT_TRUE(WaitFor([&] { return Top() != 0 && x->ActiveWindow() == Top() && State().ok; }, 10s)) << Windows();
    Settled();
    x->Key(XK_Return);  // the name the file box proposes, in the folder it proposes
    const auto package = [&] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(editor_->UserFolder() + "/erf", error))
            if (entry.path().extension() == ".erf") return entry.path().string();
        return std::string();
    };
    // What the package lacks is listed (the blueprints the area's objects come from in the
    // game's own files): going on anyway, then OK on its comments.
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgImportExport" && ClickNamed("bMissingContinueYes"); }, 10s))
        << Windows() << "; " << Last();
    ASSERT_TRUE(WaitFor([&] { return ClickNamed("bCommentsOK"); }, 10s)) << Last();
    // The export's closing notice comes a moment after the package is written: the export has
    // ended once nothing else has stood on the screen for a second (the notice answered).
    auto quietSince = Clock::now();
    Watch("Export", [&] {
        if (!Others().empty() || package().empty()) quietSince = Clock::now();
        return Clock::now() - quietSince >= 1s;
    }, false);
    const std::string exported = package();
    ASSERT_FALSE(exported.empty());

    // Its import again, the package's path typed into the file box.
    Choose({"File", "Import"});
    ASSERT_TRUE(WaitFor([&] { return Top() != 0 && x->ActiveWindow() == Top() && State().ok; }, 10s)) << Windows();
    Settled();
    x->Type(exported);
    x->Key(XK_Return);
    // Its pages as they come: going on past what it lacks, every resource it holds chosen over
    // the module's own, OK on its comments.
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgImportExport" && ClickNamed("bMissingContinueYes"); }, 10s))
        << Windows() << "; " << Last();
    bool overwrite = false;
    ASSERT_TRUE(WaitFor([&] {
        if (ClickNamed("bCommentsOK")) return true;
        if (!overwrite && ClickNamed("bOverwriteSelectAll")) {
            overwrite = true;
            std::this_thread::sleep_for(200ms);
            ClickNamed("bOverwriteOK");
        }
        return false;
    }, 10s)) << Last();
    Watch(std::string("Import") + (overwrite ? " over the module's own" : ""), [&] {
        return Others().empty() && x->Title(main_).find('*') != std::string::npos;
    }, false);
    x->SaveScreenshot(Screenshot("imported"));
    EXPECT_TRUE(ModuleOpen()) << x->Title(main_);
}

}  // namespace
