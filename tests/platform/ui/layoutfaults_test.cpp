// The layout check on small shown forms: what it reports on a check box's caption and on the
// tabs of a page control, and what it leaves alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plat/testkit/uitest.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/layoutfaults.h"
#include "plat/ui/stdctrls.h"

namespace {

using namespace plat::ui;

class LayoutFaultsTest : public plat::testkit::UiTest {};

// A page control `width` wide with four pages of long captions.
void Pages(TForm* form, int width) {
    auto* pages = new TPageControl(form);
    pages->SetName("pcPages");
    pages->SetParent(form);
    pages->SetBounds(8, 8, width, 120);
    for (const char16_t* caption : {u"Functions of the game", u"Constants of the game", u"Variables in scope",
                                    u"Bookmarks of the script"}) {
        auto* page = new TTabSheet(form);
        page->SetPageControl(pages);
        page->SetCaption(caption);
    }
}

// A check box `width` wide.
void CheckBox(TForm* form, const char16_t* caption, int width) {
    auto* box = new TCheckBox(form);
    box->SetName("xbOption");
    box->SetParent(form);
    box->SetBounds(8, 8, width, 17);
    box->SetCaption(caption);
}

TEST_F(LayoutFaultsTest, ReportsCutOffCaptionsAndTabsAlone) {
    const struct {
        const char* name;
        std::function<void(TForm*)> build;
        const char* start;  // how every fault's line starts; empty: no fault
    } cases[] = {
        {"a caption wider than its check box", [](TForm* f) { CheckBox(f, u"Creature challenge rating", 60); },
         "xbOption's caption needs"},
        {"a caption that fits", [](TForm* f) { CheckBox(f, u"Creature challenge rating", 300); }, ""},
        {"a box without a caption", [](TForm* f) { CheckBox(f, u"", 10); }, ""},
        // The narrow page control scrolls its tabs: some lie beyond its bar or under the buttons.
        {"tabs wider than their bar", [](TForm* f) { Pages(f, 180); }, "the tab \""},
        {"tabs that fit", [](TForm* f) { Pages(f, 600); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* form = new TForm(Application);
        form->SetClientWidth(640);
        form->SetClientHeight(200);
        c.build(form);
        form->Show();
        Application->ProcessMessages();
        const std::vector<std::string> faults = LayoutFaults(*form);
        EXPECT_EQ(faults.empty(), *c.start == '\0') << ::testing::PrintToString(faults);
        for (const std::string& fault : faults) EXPECT_EQ(fault.rfind(c.start, 0), 0u) << fault;
        form->Hide();
        form->Free();
    }
}

}  // namespace
