// Where the keyboard goes as windows show and controls are left: a window opens on its first
// control that takes input; Tab leaves a form placed in another as a window's own controls.
#include <gtest/gtest.h>

#include <string>

#include "plat/testkit/uitest.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"

namespace {

using namespace plat::ui;

class FocusOrderTest : public plat::testkit::UiTest {};

// A chooser on its own form placed in a dialog's panel: Tab and Shift+Tab go on through the
// dialog's controls, round the whole window, and never stay inside the chooser.
TEST_F(FocusOrderTest, TabLeavesAFormPlacedInAnother) {
    auto* window = new TForm(Application);
    auto* before = New<TEdit>(window, window, "eBefore");
    auto* panel = New<TPanel>(window, window, "pChooser");
    auto* chooser = new TForm(window);
    chooser->SetParent(panel);
    chooser->SetAlign(alClient);
    auto* tree = New<TTreeView>(chooser, chooser, "tvChoices");
    auto* filter = New<TEdit>(chooser, chooser, "eFilter");
    auto* add = New<TButton>(window, window, "bAdd");
    auto* ok = New<TButton>(window, window, "bOK");
    chooser->Show();
    window->Show();
    driver.Focus(tree);
    const auto focus = [] { return Screen->ActiveControl() ? Screen->ActiveControl()->Name() : std::string("-"); };
    std::string walk;
    for (int tab = 0; tab < 5; ++tab) {
        driver.Tab(Screen->ActiveControl());
        walk += focus() + " ";
    }
    EXPECT_EQ(walk, "eFilter bAdd bOK eBefore tvChoices ");
    driver.Tab(Screen->ActiveControl(), false);
    EXPECT_EQ(focus(), "eBefore");
    driver.Tab(Screen->ActiveControl());
    driver.Tab(Screen->ActiveControl(), false);
    EXPECT_EQ(focus(), "eBefore") << "Shift+Tab from the chooser's first control";
    EXPECT_EQ(window->ActiveControl(), before);
    (void)add;
    (void)ok;
    (void)filter;
    window->Hide();
    window->Free();
}

// Buttons and a page control's tabs before the fields are passed over; a control named by code
// on a page not shown counts as none; a window of buttons only opens on its first.
TEST_F(FocusOrderTest, AWindowOpensOnItsFirstControlThatTakesInput) {
    struct Case {
        const char* name;
        bool namesHidden, buttonsOnly;
        const char* focus;
    };
    for (const Case& c : {Case{"buttons and tabs first", false, false, "eName"},
                          Case{"named on a page not shown", true, false, "eName"},
                          Case{"only buttons", false, true, "bFirst"}}) {
        SCOPED_TRACE(c.name);
        auto* window = new TForm(Application);
        New<TButton>(window, window, "bFirst");
        if (!c.buttonsOnly) {
            auto* pages = New<TPageControl>(window, window, "pcPages");
            auto* basic = New<TTabSheet>(window, pages, "tsBasic");
            basic->SetPageControl(pages);
            auto* other = New<TTabSheet>(window, pages, "tsOther");
            other->SetPageControl(pages);
            New<TEdit>(window, basic, "eName");
            auto* hidden = New<TEdit>(window, other, "eHidden");
            pages->SetActivePage(basic);
            if (c.namesHidden) window->SetActiveControl(hidden);
        }
        New<TButton>(window, window, "bLast");
        window->Show();
        ASSERT_NE(Screen->ActiveControl(), nullptr);
        EXPECT_EQ(Screen->ActiveControl()->Name(), c.focus);
        window->Hide();
        window->Free();
    }
}

}  // namespace
