// Keys typed while a window is being shown reach it, in order: the window manager gives a new
// dialog the keyboard only some time after it is asked to show it, and whatever is typed in
// between belongs to the dialog, not to the window under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

class Keys : public EditorTest {
protected:
    Window OtherWindow() {
        for (Window w : x->Stacking())
            if (w != main_ && x->Pid(w) == editor_->Pid()) return w;
        return 0;
    }
    // Gives the contents pane the keyboard: a click below its last row.
    void FocusContents() {
        const Box box = Rect(State(), "contents");
        ASSERT_GT(box.width, 0) << "the contents pane is not shown";
        x->Click(box.CentreX(), box.y + box.height - 6);
        ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "frmFrame"; }, 10s)) << Last();
    }
};

// Ctrl+O and, at once, a name: the module chooser opens with the whole name in its field.
TEST_F(Keys, TypingRightAfterADialogIsAskedForReachesItsField) {
    Start(true);
    FocusContents();
    x->Key(XK_o, kControl);
    x->Type("kr_share");
    Window dialog = 0;
    ASSERT_TRUE(WaitFor([&] { return (dialog = OtherWindow()) != 0; }, 20s)) << "Ctrl+O opened no window";
    EXPECT_TRUE(WaitFor([&] { return State().Get("text") == "kr_share"; }, 10s))
        << "the typing did not reach the dialog's field whole and in order: " << State().Get("focus") << " \""
        << State().Get("text") << "\"";
    x->SaveScreenshot(Screenshot("typed"));
    x->Key(XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return OtherWindow() == 0; }, 10s)) << "Escape did not close the module chooser";
}

// Ctrl+O then Escape at once: the Escape closes the dialog it was meant for, and nothing of it
// is left for a later key.
TEST_F(Keys, AnEscapeRightAfterADialogIsAskedForClosesIt) {
    Start(true);
    FocusContents();
    x->Key(XK_o, kControl);
    x->Key(XK_Escape);
    // The dialog may come and go between two looks: it has gone for good once neither the screen
    // nor the state report has shown it for three seconds.
    auto lastSeen = std::chrono::steady_clock::now();
    const auto gone = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (OtherWindow() != 0 || State().Get("modal") != "-") lastSeen = now;
        return now - lastSeen >= 3s;
    };
    EXPECT_TRUE(WaitFor(gone, 15s)) << "the Escape typed while the module chooser opened was lost: " << Last();
    EXPECT_EQ(State().Get("form"), "frmFrame") << Last();
}

// Alt and a letter that nothing in the dialog has as its access key types nothing into its field.
TEST_F(Keys, AltAndALetterNothingHasTypesNothing) {
    Start(true);
    FocusContents();
    x->Key(XK_o, kControl);
    ASSERT_TRUE(WaitFor([&] { return OtherWindow() != 0 && x->ActiveWindow() == OtherWindow(); }, 20s))
        << "Ctrl+O opened no window that has the keyboard";
    x->Type("kr_sha");
    ASSERT_TRUE(WaitFor([&] { return State().Get("text") == "kr_sha"; }, 10s)) << Last();
    ASSERT_EQ(State().Get("windowbuttons").find("&Y"), std::string::npos) << "a button has Y as its access key";
    x->Key(XK_y, kAlt);
    x->Type("r");
    EXPECT_TRUE(WaitFor([&] { return State().Get("text") == "kr_shar"; }, 10s))
        << "Alt+Y typed into the field: \"" << State().Get("text") << "\"";
    x->SaveScreenshot(Screenshot("typed"));
    x->Key(XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return OtherWindow() == 0; }, 10s)) << "Escape did not close the module chooser";
}

// The screen centre of an editor window's tool button, shown and enabled; false otherwise.
bool ToolAt(const EditorState& state, const std::string& name, int& bx, int& by) {
    const std::string tools = ";" + state.Get("windowtools");
    const size_t at = tools.find(";" + name + "|1|");
    return at != std::string::npos && std::sscanf(tools.c_str() + at + name.size() + 2, "1|%*d|0|%d,%d", &bx, &by) == 2;
}

// A name typed into the conversation editor's save box, fast or slow, is the name it saves under:
// the box refreshes its name list on every key, letting the user interface breathe meanwhile, and
// the keys that come in then go after the ones before them.
struct SaveRound {
    const char* button;  // the editor's tool button that asks for the name; null: the tree's menu's Save
    const char* name;
    int gapMs;  // between two keys
};
const SaveRound kSaveRounds[] = {
    {nullptr, "ko_gate_guard", 100},
    {"tbSaveAs", "ko_gate_warden", 60},
    {"tbSaveAs", "ko_gatewatch_01", 1},
};

TEST_F(Keys, ANameTypedIntoTheSaveBoxIsSavedAsTyped) {
    Start(true);
    x->Key(XK_v, kControl | kAlt);
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgConversationEditor"; }, 20s))
        << "Ctrl+Alt+V opened no conversation editor: " << Windows();
    for (const SaveRound& round : kSaveRounds) {
        SCOPED_TRACE(round.name);
        int bx = 0, by = 0;
        if (round.button != nullptr) {
            ASSERT_TRUE(WaitForSettledPoint([&](int& ax, int& ay) { return ToolAt(State(), round.button, ax, ay); }, bx,
                                            by, 10s)) << Last();
        } else {
            // The Menu key on the tree the editor opens with, then the menu's Save.
            ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "tvMain"; }, 10s)) << Last();
            x->Key(XK_Menu);
            ASSERT_TRUE(WaitFor([&] {
                // The caption with its access mark, wherever the mark is.
                std::string menu = ";" + State().Get("menu0");
                menu.erase(std::remove(menu.begin(), menu.end(), '&'), menu.end());
                const size_t at = menu.find(";Save|1|");
                return at != std::string::npos && std::sscanf(menu.c_str() + at + 8, "%*d|%*d|%d,%d", &bx, &by) == 2;
            }, 10s)) << "the tree's menu offers no Save: " << Last();
        }
        x->Click(bx, by);
        ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgResOpen" && State().Get("focus") == "cbResRef"; }, 10s))
            << (round.button ? round.button : "the menu's Save") << " asked for no name: " << Last();
        for (char c : std::string(round.name)) {
            x->Type(std::string(1, c));
            std::this_thread::sleep_for(std::chrono::milliseconds(round.gapMs));
        }
        EXPECT_TRUE(WaitFor([&] { return State().Get("text") == round.name; }, 10s))
            << "typed at " << round.gapMs << " ms a key, the box holds \"" << State().Get("text") << "\"";
        x->Key(XK_Return);
        const std::string file = editor_->UserFolder() + "/modules/temp0/" + round.name + ".dlg";
        EXPECT_TRUE(WaitFor([&] { return ModifiedTime(file) > 0; }, 10s)) << "nothing was saved as " << file;
        ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgConversationEditor"; }, 10s)) << Last();
    }
}

}  // namespace
