// A click on the palette's blueprint that is still selected arms the view with it again, as a
// click on any other: after Escape gave up the placing, after Edit Copy made a blueprint of it
// and after a wizard made a new one, each left selected in the palette with nothing armed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

class PaletteArming : public EditorTest {
protected:
    // How many objects of the kind the area holds; -1 when the report does not say.
    static int CountOf(const EditorState& state, const std::string& kind) {
        const std::string counts = ";" + state.Get("counts");
        const size_t at = counts.find(";" + kind + ":");
        return at == std::string::npos ? -1 : std::atoi(counts.c_str() + at + kind.size() + 2);
    }

    // The screen point of the menu bar's title with this caption.
    static bool MenuBarAt(const EditorState& state, const std::string& caption, int& mx, int& my) {
        const std::string titles = state.Get("menubar");
        const size_t at = titles.find(caption + "|");
        if (at == std::string::npos) return false;
        const size_t end = titles.find(';', at);
        const std::string title = titles.substr(at, end == std::string::npos ? std::string::npos : end - at);
        return std::sscanf(title.c_str() + title.rfind('|') + 1, "%d,%d", &mx, &my) == 2;
    }

    // A left click on the palette row that is selected already, with nothing armed: the view
    // places its blueprint.
    void ClickTheSelectedRowArms(const std::string& leaf, const char* after, const std::string& kind = "creature") {
        ASSERT_TRUE(WaitFor([&] {
            const EditorState state = State();
            return state.Get("mode") == "7" && state.Get("palettechosen") == leaf;
        }, 20s)) << "after " << after << ", " << leaf << " is not the selected row with nothing armed: " << Last();
        int rx = 0, ry = 0;
        ASSERT_TRUE(State().NodeAt(leaf, rx, ry)) << Last();
        // Away from where the row was last clicked: a click, not the second half of a double-click.
        x->Click(rx + 30, ry);
        ASSERT_TRUE(WaitFor([&] { return State().Get("mode") == "10"; }, 10s))
            << "after " << after << ", a click on the selected " << leaf << " did not arm the view: " << Last();
        // Armed with the blueprint itself: a click on the ground places it.
        const int placed = CountOf(State(), kind);
        int px = 0, py = 0;
        ASSERT_TRUE(PixelOver(50.0f, 25.0f, px, py)) << Last();
        x->Click(px, py);
        EXPECT_TRUE(WaitFor([&] { return CountOf(State(), kind) == placed + 1; }, 10s))
            << "after " << after << ", the click on the ground placed nothing: " << Last();
    }
};

TEST_F(PaletteArming, AClickOnTheSelectedBlueprintArmsIt) {
    Start(true);
    OpenArea("Sample_Clearing");
    const Box button = Rect(State(), "creaturebutton");
    ASSERT_GT(button.width, 0) << Last();
    x->Click(button.CentreX(), button.CentreY());
    ChooseLeaf("People", "Hesper_the_Merchant", "10");

    // Escape gives up the placing; the row stays selected.
    x->Key(XK_Escape);
    ASSERT_NO_FATAL_FAILURE(ClickTheSelectedRowArms("Hesper_the_Merchant", "Escape"));

    // Edit Copy: the copy made by the properties' OK (named by the first name) is selected in
    // the custom palette.
    int rx = 0, ry = 0;
    ASSERT_TRUE(State().NodeAt("Hesper_the_Merchant", rx, ry)) << Last();
    x->Click(rx, ry, 3);
    int mx = 0, my = 0;
    ASSERT_TRUE(WaitFor([&] { return MenuItemAt(State(), "Edit_Copy", mx, my); }, 10s)) << Last();
    x->Click(mx, my);
    // Clicked once the window manager has put the properties where they stay.
    ASSERT_TRUE(WaitForSettledPoint([&](int& bx, int& by) { return ButtonAt(State(), "bOK", bx, by); }, mx, my, 20s))
        << "Edit Copy opened nothing: " << Last();
    x->Click(mx, my);
    ASSERT_TRUE(WaitFor([&] { return State().Get("modal") == "-"; }, 20s)) << "OK left the properties: " << Last();
    ASSERT_NO_FATAL_FAILURE(ClickTheSelectedRowArms("Hesper", "Edit Copy"));

    // A wizard's new blueprint: the Waypoint Wizard from the main menu, each page taken as it
    // comes with Return.
    int wx = 0, wy = 0;
    ASSERT_TRUE(MenuBarAt(State(), "&Wizards", wx, wy)) << Last();
    x->Click(wx, wy);
    ASSERT_TRUE(WaitFor([&] { return MenuItemAt(State(), "Waypoint_Wizard", mx, my); }, 10s)) << Last();
    x->Click(mx, my);
    ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "eTag"; }, 20s)) << "no wizard: " << Last();
    // Its first page: the tag typed, the first appearance; its second: the first category.
    x->Type("KR_ARMED_WP");
    ASSERT_TRUE(WaitFor([&] { return State().Get("text") == "KR_ARMED_WP"; }, 10s)) << Last();
    x->Key(XK_Tab);
    ASSERT_TRUE(WaitFor([&] { return State().Get("focuskind") == "TComboBox"; }, 10s)) << Last();
    x->Key(XK_Down);
    ASSERT_TRUE(WaitFor([&] { return !State().Get("text").empty() && last_.Get("text") != "-"; }, 10s)) << Last();
    const std::string first = State().Get("wizardpage");
    x->Key(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return State().Get("wizardpage") != first; }, 10s)) << "Return kept page " << first;
    x->Key(XK_Tab, kShift);
    ASSERT_TRUE(WaitFor([&] { return State().Get("focuskind") == "TTreeView"; }, 10s)) << Last();
    x->Key(XK_Down);
    ASSERT_TRUE(WaitFor([&] { return State().Get("treeselected") == "Waypoints"; }, 10s)) << Last();
    x->Key(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return State().Get("modal") == "-"; }, 20s)) << "the wizard did not end: " << Last();
    ASSERT_NO_FATAL_FAILURE(ClickTheSelectedRowArms("KR_ARMED_WP", "the Waypoint Wizard", "waypoint"));
}

}  // namespace
