// The area's lighting as a designer sets it: the area properties from the contents pane, the
// Visual page's Customize Environment, and its colour swatches, clicked and double-clicked with
// the mouse through the X server, each opening the colour dialog; the dialog laid out whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

class Environment : public EditorTest {
protected:
    // Waits until this form is the active one.
    void Active(const std::string& form) {
        ASSERT_TRUE(WaitFor([&] { return State().Get("form") == form; }, 30s))
            << form << " is not active: " << State().Get("form") << " modal " << State().Get("modal");
    }
    // The centre of a button, clickable panel or tab of the active form, by its name, once the
    // window has settled where the window manager puts it (two looks a moment apart agree).
    void Find(const std::string& name, const std::string& key, int& px, int& py) {
        ASSERT_TRUE(WaitForSettledPoint([&](int& ax, int& ay) { return State().NodeAt(name, ax, ay, key); }, px, py,
                                        20s))
            << "no " << name << " in " << key << ": " << State().Get(key);
    }
    // The editor's windows now on the screen.
    std::vector<Window> EditorWindows() {
        std::vector<Window> windows;
        for (Window w : x->Stacking())
            if (x->Pid(w) == editor_->Pid()) windows.push_back(w);
        return windows;
    }
    // A window of the editor that was not there before and has the keyboard; 0 when none comes.
    Window NewActiveWindow(const std::vector<Window>& before) {
        Window opened = 0;
        WaitFor([&] {
            const Window active = x->ActiveWindow();
            if (active != 0 && x->Pid(active) == editor_->Pid() &&
                std::find(before.begin(), before.end(), active) == before.end())
                opened = active;
            return opened != 0;
        }, 20s);
        return opened;
    }
};

TEST_F(Environment, TheColourSwatchesOpenTheColourDialogWhenClickedOrDoubleClicked) {
    Start(true, "kr_spelling");
    ASSERT_FALSE(HasFatalFailure());
    OpenArea("Spelling_Hall");
    ASSERT_FALSE(HasFatalFailure());

    // The area's properties: its contents row chosen, then Return.
    int px = 0, py = 0;
    ASSERT_TRUE(WaitFor([&] { return State().NodeAt("Spelling_Hall", px, py, "items"); }, 20s)) << Last();
    x->Click(px, py);
    ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "tvMain"; }, 10s)) << Last();
    x->Key(XK_Return);
    Active("dlgAreaProperties");
    Find("tsVisual", "tabs", px, py);
    x->Click(px, py);
    Find("bCustomize", "buttons", px, py);
    x->Click(px, py);
    Active("dlgEnvironment");

    struct Case {
        const char* swatch;
        bool twice;
    };
    for (const Case& c : {Case{"pSunAmbientColor", false}, Case{"pMoonDiffuseColor", true}}) {
        SCOPED_TRACE(c.swatch);
        Find(c.swatch, "buttons", px, py);
        const std::vector<Window> before = EditorWindows();
        x->Click(px, py);
        if (c.twice) x->Click(px, py);
        const Window colours = NewActiveWindow(before);
        x->SaveScreenshot(Screenshot(std::string(c.swatch) + "-colours"));
        ASSERT_NE(colours, 0u) << "the swatch opened no colour dialog: " << Windows();
        x->Key(XK_Escape);
        ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgEnvironment"; }, 20s))
            << "Escape did not close the colour dialog: " << Last();
        EXPECT_EQ(EditorWindows().size(), before.size()) << "a second colour dialog stayed: " << Windows();
    }
    // Laid out whole at the size the program gives it: the wind bar and its scale in their group.
    x->SaveScreenshot(Screenshot("environment"));
    EXPECT_EQ(State().Get("layout"), "-");
    Find("bCancel", "buttons", px, py);
    x->Click(px, py);
    Active("dlgAreaProperties");
    Find("m_bCancel", "buttons", px, py);
    x->Click(px, py);
    Active("frmFrame");
}

}  // namespace
