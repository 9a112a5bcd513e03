// Dialogs, menus and wizards under a person's hands: a dialog opened from the area view's own
// right-click menu takes the mouse, a menu opened from the keyboard starts on its first item, the
// Welcome dialog has the keyboard when it comes up, the Area Wizard goes from its first box to a
// new area with the keyboard alone, the module build shows one progress box, and the conversation
// editor stays under its search's question. Input only through the X server; what the editor
// shows is read from the server and the read-only state report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

class DialogInput : public EditorTest {
protected:
    // The modal forms open now, innermost last ("-" when none).
    std::string Modal() { return State().Get("modal"); }
    bool ModalIs(const std::string& names) { return Modal() == names; }

    // A click on the active form's Cancel, judged once it has been handled: a window the window
    // manager was still placing may have moved the button from under the pointer, and it is
    // clicked again where it stands now.
    void ClickCancel() {
        for (int attempt = 0; attempt < 3 && !ModalIs("-"); ++attempt) {
            int bx = 0, by = 0;
            ASSERT_TRUE(WaitFor([&] { return ModalIs("-") || ButtonAt("bCancel", bx, by); }, 10s))
                << "no Cancel: " << State().Get("buttons");
            if (ModalIs("-")) return;
            x->Click(bx, by);
            Settled();
        }
    }

    // The screen point of a button of the active form, from the state report; false when the
    // active form has no such button.
    bool ButtonAt(const std::string& name, int& bx, int& by) {
        const std::string buttons = State().Get("buttons");
        const size_t at = buttons.find(name + "@");
        if (at == std::string::npos || (at > 0 && buttons[at - 1] != ';')) return false;
        const char* numbers = buttons.c_str() + at + name.size() + 1;
        bx = std::atoi(numbers);
        const char* comma = std::strchr(numbers, ',');
        if (comma == nullptr) return false;
        by = std::atoi(comma + 1);
        return true;
    }

    // A window of the editor other than the main window that the window manager has active.
    bool ADialogIsActive() {
        const Window active = x->ActiveWindow();
        return active != 0 && active != main_ && x->Pid(active) == editor_->Pid();
    }
};

// The area view holds the mouse from the press that opens its menu; the dialog the menu's first
// item (Properties) opens must take the clicks on it, here on its Cancel button, rather than
// hand them to the view behind it.
TEST_F(DialogInput, APropertiesDialogOpenedFromTheViewsMenuTakesTheMouse) {
    Start(true);
    OpenArea("Sample_Clearing");
    // Object mode (F10 from the view), then a right press on the clearing's last creature.
    x->Click(view_.CentreX(), view_.CentreY(), 2);
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "frmFrame"; }, 10s)) << Last();
    const std::string terrain = State().Get("mode");
    x->Key(XK_F10);
    ASSERT_TRUE(WaitFor([&] { return State().Get("mode") != terrain; }, 10s)) << "F10 did not change the mode";
    const std::vector<double> at = State().Numbers("creature");
    ASSERT_EQ(at.size(), 2u) << "the clearing has no creature";
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(static_cast<float>(at[0]), static_cast<float>(at[1]), px, py)) << Last();
    // (A click the starting view did not take yet is given again.)
    bool menu = false;
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
        x->Click(px, py, 3);
        menu = WaitFor([&] { return x->MappedPopupCount() > 0; }, 4s);
    }
    ASSERT_TRUE(menu) << "the view's menu did not open";
    x->Key(XK_Down);
    x->Key(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return !ModalIs("-") && ADialogIsActive(); }, 30s))
        << "the properties dialog did not open active: modal " << Modal() << "; " << Windows();
    const std::string dialog = Modal();
    int bx = 0, by = 0;
    ASSERT_TRUE(WaitFor([&] { return ButtonAt("bCancel", bx, by); }, 10s)) << "no Cancel: " << State().Get("buttons");
    x->SaveScreenshot(Screenshot("dialog"));
    ClickCancel();
    EXPECT_TRUE(WaitFor([&] { return ModalIs("-"); }, 10s))
        << "the click on Cancel did not reach " << dialog << "; active: " << x->Title(x->ActiveWindow());
    // The mouse is the dialogs' again afterwards, not the view's: another one opened from the
    // main window closes by a click too.
    x->Key(XK_a, kControl | kAlt);  // the Area Wizard
    ASSERT_TRUE(WaitFor([&] { return ModalIs("dlgAreaWizard"); }, 10s)) << "no Area Wizard: " << Modal();
    ClickCancel();
    EXPECT_TRUE(WaitFor([&] { return ModalIs("-"); }, 10s)) << "the click on Cancel did not reach the wizard";
}

// Alt+F, Down, Return runs the File menu's second item (Open), as the menu starts on its first.
TEST_F(DialogInput, AMenuOpenedFromTheKeyboardStartsOnItsFirstItem) {
    Start(true);
    x->Key(XK_f, kAlt);
    ASSERT_TRUE(WaitFor([&] { return x->MappedPopupCount() > 0; }, 10s)) << "Alt+F opened no menu";
    x->Key(XK_Down);
    x->Key(XK_Return);
    EXPECT_TRUE(WaitFor([&] { return ModalIs("dlgModuleSelect"); }, 20s))
        << "Alt+F, Down, Return did not run Open: modal " << Modal() << "; " << Windows();
    ASSERT_TRUE(WaitFor([&] { return ADialogIsActive() && State().Get("form") == "dlgModuleSelect"; }, 10s))
        << "the Open dialog does not have the keyboard: " << Windows();
    x->Key(XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return ModalIs("-"); }, 10s)) << Modal();
}

// The Welcome dialog of a start without a module has the keyboard: Escape closes it.
TEST_F(DialogInput, TheWelcomeDialogHasTheKeyboardWhenItComesUp) {
    const std::string folder = std::string(KR_REALINPUT_FOLDER) + "/" + Leaf();
    editor_ = std::make_unique<EditorProcess>(folder, std::vector<std::string>{});  // no module
    ASSERT_TRUE(WaitFor([&] { return (main_ = x->FindWindow(editor_->Pid(), "Module Editor")) != 0; }, 60s))
        << "the main window did not appear";
    ASSERT_TRUE(WaitFor([&] { return ModalIs("dlgWelcome"); }, 60s)) << "no Welcome dialog: " << Modal();
    EXPECT_TRUE(WaitFor([&] { return ADialogIsActive() && State().Get("form") == "dlgWelcome"; }, 10s))
        << "the Welcome dialog came up without the keyboard: " << Windows() << "; form " << State().Get("form");
    x->Key(XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return ModalIs("-"); }, 10s)) << "Escape did not close the Welcome dialog";
}

// The Area Wizard from the keyboard: the name box has it at open (a typed space presses no
// Cancel), Return before a tileset is chosen says so and keeps the wizard, and Return goes on
// from every page to the new area.
TEST_F(DialogInput, TheAreaWizardGoesFromItsNameToANewAreaByTheKeyboard) {
    Start(true);
    x->Key(XK_a, kControl | kAlt);
    ASSERT_TRUE(WaitFor([&] { return ModalIs("dlgAreaWizard") && ADialogIsActive(); }, 10s)) << Modal();
    EXPECT_TRUE(WaitFor([&] { return State().Get("focus") == "eName"; }, 10s))
        << "the wizard opened with the keyboard on " << State().Get("focus");
    x->Type("North Road");
    ASSERT_TRUE(WaitFor([&] { return State().Get("text") == "North_Road"; }, 10s))
        << "the name box shows " << State().Get("text") << "; modal " << Modal();
    const Window wizard = x->ActiveWindow();
    x->Key(XK_Return);  // no tileset chosen yet
    ASSERT_TRUE(WaitFor([&] { return ADialogIsActive() && x->ActiveWindow() != wizard; }, 10s))
        << "Return on the incomplete page said nothing: " << Windows();
    x->SaveScreenshot(Screenshot("missing"));
    x->Key(XK_Return);  // OK on the box
    ASSERT_TRUE(WaitFor([&] { return x->ActiveWindow() == wizard; }, 10s)) << Windows();
    EXPECT_EQ(Modal(), "dlgAreaWizard");
    // The tileset list is the next stop after the name; Down chooses its first tileset.
    x->Key(XK_Tab);
    ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "lbTileSets"; }, 10s)) << State().Get("focus");
    x->Key(XK_Down);
    for (const char* page : {"size", "finish"}) {
        const std::string before = State().Get("focus");
        x->Key(XK_Return);
        EXPECT_TRUE(WaitFor([&] { return State().Get("focus") != before; }, 10s))
            << "Return did not go on to the " << page << " page: " << State().Get("focus");
        ASSERT_EQ(Modal(), "dlgAreaWizard") << "Return closed the wizard before its last page";
    }
    x->Key(XK_Return);
    // The sample's first tileset has the older layout, which the editor reads after a notice.
    EXPECT_TRUE(WaitFor([&] {
        if (x->Title(x->ActiveWindow()) == "Older tileset layout") x->Key(XK_Return);
        // The state report answers while the notice runs its own loop: it is no modal form.
        return ModalIs("-") && x->ActiveWindow() == main_;
    }, 30s)) << "Return on the last page did not finish: " << Windows();
    int rx = 0, ry = 0;
    EXPECT_TRUE(WaitFor([&] {
        if (x->Title(x->ActiveWindow()) == "Older tileset layout") x->Key(XK_Return);
        return State().NodeAt("North_Road", rx, ry, "items");
    }, 30s))
        << "no new area in the contents: " << State().Get("items");
}

// Build Module with its default boxes (Compile ticked, which saves the palettes too) shows one
// progress box at a time, the palette save a stage of the build's, and none once it ends. The
// menu is opened from the keyboard: with no area open Verify Area is off, and the menu starts on
// Build Module.
TEST_F(DialogInput, TheModuleBuildShowsOneProgressBoxAndEnds) {
    Start(true);
    x->Key(XK_b, kAlt);
    ASSERT_TRUE(WaitFor([&] { return x->MappedPopupCount() > 0; }, 10s)) << "Alt+B opened no menu";
    x->Key(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return ModalIs("dlgVerifyModule") && ADialogIsActive(); }, 20s))
        << "Alt+B, Return did not open Build Module: " << Modal();
    const auto progressBoxes = [&] {
        std::vector<std::string> titles;
        for (Window w : x->Stacking())
            if (x->Pid(w) == editor_->Pid() && x->Title(w).rfind("Module Editor:", 0) == 0)
                titles.push_back(x->Title(w));
        return titles;
    };
    x->Key(XK_Return);  // Build, the default button
    size_t most = 0;
    std::string together;
    bool seen = false;
    int quiet = 0;  // polls in a row without a box, once one was seen
    const bool ended = WaitFor([&] {
        const std::vector<std::string> shown = progressBoxes();
        if (shown.size() > most) {
            most = shown.size();
            together.clear();
            for (const std::string& t : shown) together += "[" + t + "] ";
        }
        if (!seen && !shown.empty()) x->SaveScreenshot(Screenshot("progress"));
        // A Build of a few frames may show and hide its box between two looks at the screen; the
        // editor answers its state from within the Build's loop, so its count of boxes sees it.
        const int reported = std::atoi(State().Get("progress").c_str());
        most = std::max(most, static_cast<size_t>(std::max(reported, 0)));
        seen = seen || !shown.empty() || reported > 0;
        quiet = shown.empty() && reported == 0 ? quiet + 1 : 0;
        return seen && quiet > 100;
    }, 120s);
    EXPECT_TRUE(seen) << "no progress box was shown";
    EXPECT_TRUE(ended) << "the build's progress did not end: " << Windows();
    EXPECT_LE(most, 1u) << "progress boxes on the screen together: " << together;
    EXPECT_EQ(Modal(), "dlgVerifyModule");
    x->Key(XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return ModalIs("-"); }, 10s)) << Modal();
}

// The conversation editor stays on the screen while its search asks whether to search again.
TEST_F(DialogInput, TheConversationEditorStaysUnderItsSearchQuestion) {
    Start(true);
    x->Key(XK_v, kControl | kAlt);
    Window editor = 0;
    ASSERT_TRUE(WaitFor([&] {
        editor = x->FindWindow(editor_->Pid(), "Conversation");
        return editor != 0 && x->ActiveWindow() == editor;
    }, 20s)) << "Ctrl+Alt+V opened no window: " << Windows();
    const auto onScreen = [&] {
        for (Window w : x->Stacking())
            if (w == editor) return true;
        return false;
    };
    // A word the new conversation does not hold: Find finds nothing, and Find Next (F3) asks.
    x->Key(XK_f, kControl);
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgConversationSearch"; }, 10s))
        << "Ctrl+F opened no search: " << State().Get("form") << "; " << Windows();
    x->Type("zzz");
    // The search button once the window has settled where the window manager put it.
    int bx = 0, by = 0;
    ASSERT_TRUE(WaitForSettledPoint([&](int& ax, int& ay) { return ButtonAt("bOK", ax, ay); }, bx, by, 10s))
        << State().Get("buttons");
    x->Click(bx, by);
    // The question comes with the first search, or else with Find Next; No answers it.
    bool asked = false, stayed = true;
    for (int round = 0; round < 3 && !asked; ++round) {
        asked = WaitFor([&] {
            const Window active = x->ActiveWindow();
            return active != 0 && active != editor && active != main_ && x->Pid(active) == editor_->Pid() &&
                   State().Get("form") != "dlgConversationSearch";
        }, 5s);
        if (!asked) {
            if (x->ActiveWindow() == editor) x->Key(XK_F3);
            continue;
        }
        stayed = onScreen();
        x->SaveScreenshot(Screenshot("question"));
        x->Key(XK_n, kAlt);
        ASSERT_TRUE(WaitFor([&] { return x->ActiveWindow() == editor; }, 10s)) << Windows();
    }
    EXPECT_TRUE(asked) << "the search asked nothing: " << Windows();
    EXPECT_TRUE(stayed) << "the conversation editor left the screen while its search's question was up";
    EXPECT_TRUE(onScreen());
}

}  // namespace
