// Every wizard of the Wizards menu, and the script wizard, by the keyboard alone: the menu's items
// are read from the running editor, so a wizard added later is walked too. On each page the
// keyboard is on one of the page's controls or on the button that goes on, never on Back or
// Cancel (a second Return would go back or close), and every stop Tab reaches is a control the
// designer sees.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

// The enabled items of the main menu's Wizards menu, as the state report lists them (the keyboard
// passes over the others).
std::vector<std::string> WizardItems(const EditorState& state) {
    std::vector<std::string> items;
    std::stringstream all(state.Get("mainmenu"));
    for (std::string entry; std::getline(all, entry, ';');) {
        const std::string prefix = "&Wizards>";
        if (entry.rfind(prefix, 0) != 0) continue;
        const std::string rest = entry.substr(prefix.size());
        const size_t bar = rest.find('|');
        if (bar == std::string::npos || rest.find('>') < bar) continue;
        if (rest.compare(bar, 3, "|1|") == 0) items.push_back(rest.substr(0, bar));
    }
    return items;
}

class WizardKeys : public EditorTest {
protected:
    Window Top() {
        Window top = 0;
        for (Window w : x->Stacking())
            if (w != main_ && x->Pid(w) == editor_->Pid()) top = w;
        return top;
    }
    // The wizard's pages by Return as far as the keyboard alone goes on: on each page the keyboard
    // is where Return goes on, and Tab comes round over controls that show it.
    void Walk(Window wizard) {
        for (int page = 0; page < 12; ++page) {
            EditorState now = State();
            const std::string focus = now.Get("focus");
            SCOPED_TRACE("page " + std::to_string(page));
            std::printf("[ page     ] %d: %s\n", page, focus.c_str());
            // Return goes on from here, Space presses what has the keyboard: neither goes back or closes.
            for (const char* away : {"bBack", "bCancel", "bClose"})
                EXPECT_NE(focus, away) << "the page opened with the keyboard on " << away;
            // A Tab round the page, back to where it began: every stop shown.
            std::string stops;
            for (int tab = 0; tab < 30; ++tab) {
                const std::string before = State().Get("focus");
                x->Key(XK_Tab);
                WaitFor([&] { return State().Get("focus") != before; }, 1s);
                now = State();
                const std::string at = now.Get("focus");
                stops += at + " ";
                // A 3-D view answers the mouse and shows no focus: a stop there is lost to the eye.
                EXPECT_EQ(now.Get("focuskind").find("VeyraPanel"), std::string::npos) << "Tab stops on " << at;
                if (at == focus) break;
            }
            EXPECT_EQ(now.Get("focus"), focus) << "Tab did not come round: " << stops;
            // A page that wants a choice: the first entries of the list the keyboard is on.
            for (int down = 0; down < 3 && now.Get("windowbuttons").find("Next|1") == std::string::npos; ++down) {
                const std::string kind = now.Get("focuskind");
                if (kind.find("List") == std::string::npos && kind.find("Tree") == std::string::npos) break;
                x->Key(XK_Down);
                WaitFor([&] { return (now = State()).Get("windowbuttons").find("Next|1") != std::string::npos; }, 1s);
            }
            // On with Return while Next goes on.
            if (now.Get("windowbuttons").find("Next|1") == std::string::npos) break;
            const std::string shown = now.Get("windowbuttons") + now.Get("wizardpage");
            x->Key(XK_Return);
            const bool turned = WaitFor([&] {
                now = State();
                return now.ok && now.Get("windowbuttons") + now.Get("wizardpage") != shown;
            }, 3s);
            if (!turned || Top() != wizard) break;
        }
    }
    // The window has the keyboard and the program answers with it as the active form.
    bool Settled(Window window) {
        const EditorState state = State();
        return x->ActiveWindow() == window && x->KeyboardWindow() == window && state.ok && state.Get("form") != "-" &&
               state.Get("form") != "frmFrame";
    }
};

TEST_F(WizardKeys, EveryPageGoesOnByReturn) {
    Start(true);
    // The blueprint wizards are offered once an area is open.
    OpenArea("Sample_Clearing");
    const std::vector<std::string> items = WizardItems(State());
    ASSERT_FALSE(items.empty()) << "no Wizards menu: " << Last();
    for (size_t index = 0; index < items.size(); ++index) {
        const std::string item = items[index];
        SCOPED_TRACE(item);
        ASSERT_TRUE(WaitFor([&] { return x->ActiveWindow() == main_ && Top() == 0; }, 10s)) << Windows();
        x->Key(XK_w, kAlt);
        ASSERT_TRUE(WaitFor([&] { return x->MappedPopupCount() > 0; }, 5s)) << "Alt+W opened no menu";
        for (size_t i = 0; i < index; ++i) x->Key(XK_Down);
        x->Key(XK_Return);
        Window wizard = 0;
        ASSERT_TRUE(WaitFor([&] { return (wizard = Top()) != 0 && Settled(wizard); }, 20s))
            << item << " opened no window: " << Windows();
        const std::string form = State().Get("form");
        std::printf("[ wizard   ] %s: %s \"%s\"\n", item.c_str(), form.c_str(), x->Title(wizard).c_str());
        Walk(wizard);
        while (Top() != 0 && Top() != wizard) {
            x->Key(XK_Escape);
            WaitFor([&] { return Top() == wizard; }, 3s);
        }
        int cx = 0, cy = 0;
        if (std::sscanf(State().Get("cancel").c_str(), "%d,%d", &cx, &cy) == 2) x->Click(cx, cy);
        else x->Key(XK_Escape);
        ASSERT_TRUE(WaitFor([&] { return Top() == 0; }, 10s)) << "the wizard did not close: " << item << ": " << Windows();
    }
}

// The script wizard, which a conversation line's condition opens: the same keyboard on each page.
TEST_F(WizardKeys, TheScriptWizardGoesOnByReturn) {
    Start(true);
    x->Key(XK_v, kControl | kAlt);
    Window editor = 0;
    ASSERT_TRUE(WaitFor([&] { return (editor = Top()) != 0 && Settled(editor); }, 20s)) << Windows();
    // A line to condition: Ctrl+A on the root, its text as proposed.
    x->Key(XK_a, kControl);
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgConversationInput"; }, 10s)) << Last();
    x->Key(XK_Return);
    int bx = 0, by = 0;
    ASSERT_TRUE(WaitFor([&] {
        const EditorState now = State();
        return now.Get("form") == "dlgConversationEditor" && now.NodeAt("bConditionWizard", bx, by, "buttons");
    }, 10s)) << Last();
    x->Click(bx, by);
    Window wizard = 0;
    ASSERT_TRUE(WaitFor([&] { return (wizard = Top()) != editor && wizard != 0 && Settled(wizard); }, 20s))
        << "the condition's wizard did not open: " << Windows();
    std::printf("[ wizard   ] %s \"%s\"\n", State().Get("form").c_str(), x->Title(wizard).c_str());
    Walk(wizard);
}

}  // namespace
