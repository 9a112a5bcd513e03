// Paths a designer takes while setting a module up, where the pointer, the keyboard and what is
// drawn matter:
// - JournalRename: a category renamed in the journal editor moves among its sorted siblings; the
//   node the designer goes on with (the renamed one after Apply, the one clicked next) stays on
//   the row of the tree where it was, so that the next click lands on it again.
// - EditString: the string editor takes the keyboard in its text box and draws what is typed.
// - TileTip: the area view's tool tip follows the tile under the pointer.
// - StoreWizard: the store set-up wizard, driven through to its end by the routes a designer
//   takes, writes what it says it makes.
// - PlotStep: the plot wizard takes its name as typed, and a plot step's cast type, however it is
//   chosen, shows its name list at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

class JournalRename : public EditorTest {
protected:
    // Opens the journal editor with its shortcut from the contents tree and gives its tree the
    // keyboard with a click below its rows.
    void OpenJournal() {
        const Box contents = Rect(State(), "contents");
        ASSERT_GT(contents.width, 0) << Last();
        x->Click(contents.CentreX(), contents.y + contents.height - 6);
        ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "tvMain"; }, 10s)) << Last();
        x->Key(XK_j, kControl | kAlt);
        ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgJournalEditor"; }, 20s))
            << "the journal did not open: " << Windows();
        // The root's row once the window manager has placed the window.
        int rx = 0, ry = 0;
        ASSERT_TRUE(WaitForSettledPoint([&](int& px, int& py) { return State().NodeAt("Root", px, py, "journalnodes"); },
                                        rx, ry, 10s)) << Last();
        x->Click(rx, ry);
        ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "tvMain" && State().Get("journalselected") == "Root"; },
                            10s)) << Last();
    }
    // Types `name` over the selected category's name.
    void TypeName(const std::string& name) {
        const Box box = Rect(State(), "journalname");
        ASSERT_GT(box.width, 0) << Last();
        x->Click(box.CentreX(), box.CentreY());
        ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "eCatName"; }, 10s)) << Last();
        x->Key(XK_End);
        for (int i = 0; i < 16; ++i) x->Key(XK_BackSpace);
        x->Type(name);
        ASSERT_TRUE(WaitFor([&] { return State().Get("text") == name; }, 10s)) << Last();
    }
    // The screen row of the journal's node with this label; -1 when it is not shown.
    int RowOf(const std::string& label) {
        int rx = 0, ry = 0;
        return State().NodeAt(label, rx, ry, "journalnodes") ? ry : -1;
    }
};

TEST_F(JournalRename, TheNodeWorkedOnStaysOnItsRow) {
    Start(true);
    OpenJournal();
    // Fifty categories beside the sample's two: far more rows than the tree shows.
    for (int i = 1; i <= 50; ++i) {
        x->Key(XK_a, kControl);
        ASSERT_TRUE(WaitFor([&] { return State().Get("journalcategories") == std::to_string(2 + i); }, 10s))
            << "Ctrl+A number " << i << " added no category: " << Last();
    }
    ASSERT_TRUE(WaitFor([&] { return RowOf("Category003") > 0 && RowOf("Category049") < 0; }, 20s))
        << "the new categories fill no more than the tree: " << Last();
    int rx = 0, ry = 0;
    ASSERT_TRUE(State().NodeAt("Category003", rx, ry, "journalnodes"));
    x->Click(rx, ry);
    ASSERT_TRUE(WaitFor([&] { return State().Get("journalselected") == "Category003"; }, 10s)) << Last();

    // Renamed and applied: it sorts seventeen rows further down, and stays selected on its row.
    TypeName("Category020b");
    int bx = 0, by = 0;
    ASSERT_TRUE(ButtonAt(State(), "bApply", bx, by)) << Last();
    x->Click(bx, by);
    ASSERT_TRUE(WaitFor([&] { return State().Get("journalselected") == "Category020b"; }, 10s)) << Last();
    x->SaveScreenshot(Screenshot("applied"));
    EXPECT_NEAR(RowOf("Category020b"), ry, 3) << "the renamed category left the row it was on: " << Last();

    // Renamed again, then the row below it clicked: the stored one moves away, and the clicked one
    // stays under the pointer.
    TypeName("Category025b");
    x->Click(rx, ry + 16);
    ASSERT_TRUE(WaitFor([&] { return State().Get("journalselected") == "Category021"; }, 10s)) << Last();
    x->SaveScreenshot(Screenshot("clicked"));
    EXPECT_NEAR(RowOf("Category021"), ry + 16, 3) << "the clicked category moved from under the pointer: " << Last();
    EXPECT_GT(RowOf("Category025b"), ry + 16) << Last();
}

// The string editor a "..." button beside a localized name opens: what is typed shows in its text
// box as it is typed, at once when the dialog opens and after a click in the box, with no click
// after it.
class EditString : public JournalRename {};

TEST_F(EditString, TypedTextShowsAsItIsTyped) {
    Start(true);
    OpenJournal();
    for (const bool clickFirst : {false, true}) {
        SCOPED_TRACE(clickFirst ? "typed after a click in the box" : "typed as the dialog opens");
        int rx = 0, ry = 0;
        ASSERT_TRUE(State().NodeAt("Crossing_the_river", rx, ry, "journalnodes")) << Last();
        x->Click(rx, ry);
        ASSERT_TRUE(WaitFor([&] { return State().Get("journalselected") == "Crossing_the_river"; }, 10s)) << Last();
        int bx = 0, by = 0;
        ASSERT_TRUE(ButtonAt(State(), "bCatEdit", bx, by)) << Last();
        x->Click(bx, by);
        // Settled where the window manager put it: its OK button stays put.
        ASSERT_TRUE(WaitForSettledPoint([&](int& px, int& py) {
            const EditorState state = State();
            return state.Get("form") == "dlgNewEditStringExternal" && ButtonAt(state, "OKButton", px, py);
        }, bx, by, 10s)) << "the string editor did not open: " << Last();
        if (clickFirst) {
            // The text box fills the dialog above its gender row: 60 pixels above OK.
            x->Click(bx, by - 60);
            ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "StringMemo"; }, 10s)) << Last();
            x->Key(XK_End, kControl);
        }
        EXPECT_TRUE(WaitFor([&] { return State().Get("focus") == "StringMemo"; }, 5s))
            << "the text box does not have the keyboard: " << Last();
        const Box box = Rect(State(), "focusrect");
        const std::vector<unsigned> before = x->Pixels(box);
        x->Type(" at dawn");
        EXPECT_TRUE(WaitFor([&] { return State().Get("text").find("at_dawn") != std::string::npos; }, 5s)) << Last();
        EXPECT_TRUE(WaitFor([&] { return !before.empty() && x->Pixels(box) != before; }, 5s))
            << "the text box drew nothing of what was typed";
        x->SaveScreenshot(Screenshot(clickFirst ? "clicked" : "opened"));
        x->Key(XK_Escape);
        ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgJournalEditor"; }, 10s)) << Last();
    }
}

// The area view's tool tip names the tile under the pointer as the pointer moves over the view
// with no button held, and no longer once the pointer has left the view.
class TileTip : public EditorTest {};

TEST_F(TileTip, TheTipNamesTheTileUnderThePointer) {
    Start(true);
    OpenArea("Sample_Clearing");
    // A ground point and what the tip says there; last, a point below the view (its camera
    // buttons), where no tile's tip stays.
    struct Stop { float x, y; const char* tip; };
    const Stop stops[] = {{15.0f, 15.0f, "row_1,_column_1:"}, {35.0f, 25.0f, "row_2,_column_3:"}, {0, 0, nullptr}};
    int fromX = view_.x + view_.width - 5, fromY = view_.y + 5;
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.tip != nullptr ? stop.tip : "off the view");
        int px = view_.CentreX(), py = view_.y + view_.height + 30;
        if (stop.tip != nullptr) {
            ASSERT_TRUE(PixelOver(stop.x, stop.y, px, py)) << Last();
        }
        // Moved there as a hand moves it, in steps, then held still.
        for (int i = 1; i <= 8; ++i) {
            x->MoveTo(fromX + (px - fromX) * i / 8, fromY + (py - fromY) * i / 8);
            WaitFor([] { return false; }, 30ms);
        }
        fromX = px;
        fromY = py;
        std::string tip;
        if (stop.tip != nullptr) {
            EXPECT_TRUE(WaitFor([&] { return (tip = State().Get("tooltip")).find(stop.tip) != std::string::npos; }, 5s))
                << "the tip says " << tip;
            x->SaveScreenshot(Screenshot(std::to_string(static_cast<int>(stop.x))));
        } else {
            EXPECT_TRUE(WaitFor([&] { return (tip = State().Get("tooltip")).find("row_") == std::string::npos; }, 5s))
                << "off the view the tip still says " << tip;
        }
    }
}

class StoreWizard : public EditorTest {
protected:
    // Selects the object standing at the ground point in object mode and opens the store wizard
    // from the view's right-click menu.
    void OpenWizardOn(float wx, float wy) {
        int bx = 0, by = 0;
        ASSERT_TRUE(WaitFor([&] { return ButtonAt(State(), "sbModeObject", bx, by); }, 10s)) << Last();
        x->Click(bx, by);
        ASSERT_TRUE(WaitFor([&] { return State().Get("mode") == "7"; }, 10s)) << "not in object mode: " << Last();
        int px = 0, py = 0;
        ASSERT_TRUE(PixelOver(wx, wy, px, py)) << Last();
        x->Click(px, py);
        ASSERT_TRUE(WaitFor([&] { return State().Get("selected") == "1"; }, 10s)) << "the click selected nothing";
        x->Click(px, py, 3);
        int mx = 0, my = 0;
        ASSERT_TRUE(WaitFor([&] { return MenuItemAt(State(), "Setup_Store", mx, my); }, 10s)) << Last();
        x->Click(mx, my);
        ASSERT_TRUE(WaitForSettledPoint([&](int& fx, int& fy) {
            const EditorState state = State();
            return state.Get("form") == "dlgStoreSetupWizard" && ButtonAt(state, "bCancel", fx, fy);
        }, mx, my, 20s)) << "the wizard did not open: " << Last();
    }
    std::string WorkFile(const std::string& name) const {
        return editor_->UserFolder() + "/modules/temp0/" + name;
    }
};

// From the merchant, through to a store of his own, the way a designer goes: whatever the route,
// the wizard closes only once the conversation and the script are written and the store placed.
struct StoreRoute {
    const char* name;
    const char* conversation;  // typed over the proposed name; null keeps it
    bool doubleClick;          // the store chosen with a double click, else a click and Return
};
const StoreRoute kStoreRoutes[] = {
    {"Return_through", nullptr, false},
    {"double_click_then_Return", nullptr, true},
    {"a_name_already_taken_refused_then_allowed", "kr_sample_talk", false},
};

TEST_F(StoreWizard, EveryRouteToFinishWritesTheStore) {
    for (const StoreRoute& route : kStoreRoutes) {
        SCOPED_TRACE(route.name);
        Start(true, "kr_sample", {}, route.name);
        OpenArea("Sample_Clearing");
        OpenWizardOn(20.0f, 40.0f);
        std::string conversation = "store001";
        const long long before = ModifiedTime(WorkFile("kr_sample_talk.dlg"));
        if (route.conversation != nullptr) {
            // Tab from the greeting over the two replies to the conversation's name.
            for (int i = 0; i < 3; ++i) x->Key(XK_Tab);
            ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "eConversationResRef"; }, 10s)) << Last();
            x->Key(XK_End);
            for (int i = 0; i < 16; ++i) x->Key(XK_BackSpace);
            x->Type(route.conversation);
            conversation = route.conversation;
            ASSERT_TRUE(WaitFor([&] { return State().Get("text") == conversation; }, 10s)) << Last();
        }
        int bx = 0, by = 0;
        ASSERT_TRUE(ButtonAt(State(), "bNext", bx, by)) << Last();
        x->Click(bx, by);
        if (route.conversation != nullptr) {
            // The question whether to write over the conversation, by its access keys: No keeps
            // the wizard open on its first page with nothing written; Next again, and Yes.
            for (const unsigned long answer : {XK_n, XK_y}) {
                Window question = 0;
                ASSERT_TRUE(WaitFor([&] {
                    question = x->FindWindow(editor_->Pid(), "Warning");
                    return question != 0 && x->ActiveWindow() == question;
                }, 10s)) << Windows();
                x->Key(answer, kAlt);
                if (answer == XK_y) break;
                ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgStoreSetupWizard"; }, 10s)) << Windows();
                EXPECT_EQ(State().Get("wizardpage"), "0");
                EXPECT_EQ(ModifiedTime(WorkFile(conversation + ".dlg")), before);
                ASSERT_TRUE(ButtonAt(State(), "bNext", bx, by)) << Last();
                x->Click(bx, by);
            }
        }
        int rx = 0, ry = 0;
        ASSERT_TRUE(WaitForSettledPoint([&](int& px, int& py) {
            const EditorState state = State();
            return state.Get("wizardpage") == "1" && state.NodeAt("General_Store", px, py, "storenodes");
        }, rx, ry, 10s)) << Last();
        x->Click(rx, ry);
        if (route.doubleClick) {
            x->Click(rx, ry);
        } else {
            ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "tvStandard"; }, 10s)) << Last();
            x->Key(XK_Return);
        }
        ASSERT_TRUE(WaitFor([&] { return State().Get("wizardpage") == "3"; }, 10s)) << "not on the last page: " << Last();
        x->SaveScreenshot(Screenshot(std::string(route.name) + "_last"));
        x->Key(XK_Return);
        ASSERT_TRUE(WaitFor([&] { return State().Get("modal") == "-"; }, 20s)) << "the wizard stays: " << Windows();
        EXPECT_NE(State().Get("counts").find("store:2"), std::string::npos) << "no store placed: " << Last();
        EXPECT_GT(ModifiedTime(WorkFile(conversation + ".dlg")), route.conversation != nullptr ? before : 0)
            << "the conversation was not written";
        EXPECT_GT(ModifiedTime(WorkFile("openstore001.kss")), 0) << "the script was not written";
        editor_.reset();
        WaitFor([&] { return x->Stacking().empty(); }, 5s);
    }
}

class PlotStep : public EditorTest {
protected:
    void ClickButton(const std::string& name) {
        int bx = 0, by = 0;
        ASSERT_TRUE(WaitFor([&] { return ButtonAt(State(), name, bx, by); }, 10s)) << "no button " << name << ": " << Last();
        x->Click(bx, by);
    }
    // Tabs until the control has the keyboard, then types the text over what it holds.
    void TypeInto(const std::string& control, const std::string& text) {
        for (int i = 0; i < 12 && !WaitFor([&] { return State().Get("focus") == control; }, 300ms); ++i) x->Key(XK_Tab);
        ASSERT_EQ(State().Get("focus"), control) << Last();
        x->Type(text);
    }
};

// A plot set up in the plot wizard from its first page: the wizard takes the name as it is
// typed; the first step offers the plot giver; on the second step no member list shows before a
// type is chosen, and each way of choosing one (a pick from the dropped list, its first letter,
// an arrow key) shows that type's list at once.
TEST_F(PlotStep, ChoosingTheCastTypeShowsItsNameList) {
    Start(true);
    OpenArea("Sample_Clearing");
    // Wizards > Plot Wizard, the menu opened by its access key from the contents tree.
    const Box contents = Rect(State(), "contents");
    ASSERT_GT(contents.width, 0) << Last();
    x->Click(contents.CentreX(), contents.y + contents.height - 6);
    ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "tvMain"; }, 10s)) << Last();
    x->Key(XK_w, kAlt);
    int mx = 0, my = 0;
    ASSERT_TRUE(WaitFor([&] { return MenuItemAt(State(), "Plot_Wizard", mx, my); }, 10s)) << State().Get("menu0");
    x->Click(mx, my);
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgPlotWizard"; }, 20s)) << Last();
    EXPECT_EQ(State().Get("focus"), "ePlotName") << "the plot's name does not have the keyboard";
    TypeInto("ePlotName", "Ferry");
    TypeInto("ePlot_JournalName", "Ferry quest");
    ClickButton("bNext");
    ASSERT_TRUE(WaitFor([&] { return State().Get("plotpage") == "1"; }, 10s)) << Last();

    // The plot giver: a creature of the palette's people.
    ClickButton("bCast_PlotGiver_Browse");
    int rx = 0, ry = 0;
    ASSERT_TRUE(WaitForSettledPoint([&](int& px, int& py) { return State().NodeAt("People", px, py, "choosernodes"); },
                                    rx, ry, 10s)) << Last();
    x->Click(rx, ry);
    x->Click(rx, ry);
    ASSERT_TRUE(WaitFor([&] { return State().NodeAt("Hesper_the_Merchant", rx, ry, "choosernodes"); }, 10s)) << Last();
    x->Click(rx, ry);
    ClickButton("bOk");
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgPlotWizard"; }, 10s)) << Last();
    for (int page = 2; page <= 5; ++page) {
        ClickButton("bNext");
        ASSERT_TRUE(WaitFor([&] { return State().Get("plotpage") == std::to_string(page); }, 10s)) << Last();
    }

    // The first step: the giver offered; named, and on to its end.
    ClickButton("bPlot_NodeNew");
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgPlotNodeWizard"; }, 10s)) << Last();
    EXPECT_TRUE(WaitFor([&] { return State().Get("castlist") == "cbCreatures"; }, 5s)) << Last();
    TypeInto("ePlotNodeName", "Ask");
    for (int i = 0; i < 12 && State().Get("form") == "dlgPlotNodeWizard"; ++i) {
        const bool finish = State().Get("windowbuttons").find("Finish|1") != std::string::npos;
        ClickButton(finish ? "bFinish" : "bNext");
        Settled();
    }
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgPlotWizard"; }, 10s)) << Last();

    // The second step: no type yet, no list.
    ClickButton("bPlot_NodeNew");
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgPlotNodeWizard"; }, 10s)) << Last();
    EXPECT_EQ(State().Get("castlist"), "-") << Last();
    // The type box where a click reaches it once the wizard's window has settled in its place.
    int typeX = 0, typeY = 0;
    ASSERT_TRUE(WaitForSettledPoint([&](int& px, int& py) {
        const Box box = Rect(State(), "casttype");
        px = box.CentreX();
        py = box.CentreY();
        return box.width > 0;
    }, typeX, typeY, 10s)) << Last();
    struct Way { const char* name; const char* list; };
    for (const Way& way : {Way{"a pick from the dropped list", "cbCreatures"}, Way{"its first letter", "cbPlaceables"},
                           Way{"an arrow key", "cbDoors"}}) {
        SCOPED_TRACE(way.name);
        if (std::string(way.list) == "cbCreatures") {
            x->Click(typeX, typeY);
            std::vector<Box> dropped;
            ASSERT_TRUE(WaitFor([&] { return !(dropped = x->MappedPopups()).empty(); }, 10s)) << "the list did not drop";
            x->Click(dropped.front().x + 30, dropped.front().y + 10);  // its first entry
        } else if (std::string(way.list) == "cbPlaceables") {
            x->Key(XK_p);
        } else {
            x->Key(XK_Down);
        }
        EXPECT_TRUE(WaitFor([&] { return State().Get("castlist") == way.list; }, 5s)) << Last();
        const Box list = Rect(State(), "castlistrect");
        EXPECT_TRUE(WaitFor([&] { return list.width > 0 && x->ColourCount(list) > 2; }, 5s)) << "the list is not drawn";
    }
    x->SaveScreenshot(Screenshot("second"));
}

}  // namespace
