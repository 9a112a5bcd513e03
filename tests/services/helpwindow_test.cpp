// The help window: its text, staying on top, and bounds, visibility and text
// kept through the settings across re-creation.
#include <gtest/gtest.h>

#include "plat/rtl/sysutils.h"
#include "plat/ui/stdctrls.h"
#include "servicesfixture.h"
#include "services/helpwindow.h"
#include "services/krtoptions.h"

namespace {

using namespace plat::ui;

class HelpWindowTest : public krtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Text 500 mixes CR LF pairs, an empty line and a lone CR, so the test can tell removing
        // CR from splitting at it.
        OpenTalkTable({{71, "Close"}, {7906, "Help"}, {500, "First line\r\nSecond line\r\n\r\nLast\rline"},
                       {501, "Other text\n"}});
        // The window takes its bounds from this global, so it has to be set before a form is
        // created.
        KRTOptions = &options;
    }
    void TearDown() override {
        // The window goes first because its destructor still stores its bounds in the options.
        if (frmHelp) {
            frmHelp->Hide();
            frmHelp->Free();
        }
        KRTOptions = nullptr;
        ServicesTest::TearDown();
    }
    TKRTOptions options;
};

TEST_F(HelpWindowTest, ShowsTheTextWithoutCarriageReturnsAndStaysOnTop) {
    // The size lies above the 320 by 240 minimum, so the constraints do not alter it.
    options.HelpLeft = 30;
    options.HelpTop = 40;
    options.HelpWidth = 350;
    options.HelpHeight = 260;
    Application->CreateForm(frmHelp);
    EXPECT_EQ(frmHelp->Caption(), u"Help");
    EXPECT_EQ(frmHelp->bClose->Caption(), u"Close");
    EXPECT_EQ(frmHelp->FormStyle(), fsStayOnTop);
    EXPECT_EQ(frmHelp->BorderStyle(), bsSizeable);
    EXPECT_EQ(frmHelp->Constraints().MinWidth, 320);
    EXPECT_EQ(frmHelp->Constraints().MinHeight, 240);
    // -1 means that no text has been chosen yet.
    EXPECT_EQ(frmHelp->GetHelpStrRef(), -1);
    EXPECT_EQ(frmHelp->Left(), 30);
    EXPECT_EQ(frmHelp->Width(), 350);
    frmHelp->ShowHelp(500);
    EXPECT_EQ(frmHelp->GetHelpStrRef(), 500);
    // Lines break at LF only. The lone CR vanishes without a break, so "Last\rline" becomes
    // "Lastline" and the count is 4.
    ASSERT_EQ(frmHelp->mHelp->Lines().Count(), 4);
    EXPECT_EQ(frmHelp->mHelp->Lines()[0], u"First line");
    EXPECT_EQ(frmHelp->mHelp->Lines()[1], u"Second line");
    EXPECT_EQ(frmHelp->mHelp->Lines()[2], u"");
    EXPECT_EQ(frmHelp->mHelp->Lines()[3], u"Lastline");
    frmHelp->Show();
    driver.Click(frmHelp->bClose);  // Close only hides
    // The form object must survive the click, since only its visibility changes.
    ASSERT_NE(frmHelp, nullptr);
    EXPECT_FALSE(frmHelp->Visible());
}

TEST_F(HelpWindowTest, RecreationKeepsBoundsVisibilityAndText) {
    RecreateHelpWindow();  // no window: nothing
    EXPECT_EQ(frmHelp, nullptr);
    // Both states are tried, because a re-creation that always showed the window would pass with
    // true alone.
    for (bool visible : {true, false}) {
        Application->CreateForm(frmHelp);
        frmHelp->ShowHelp(501);
        frmHelp->SetBounds(70, 80, 420, 330);
        frmHelp->SetVisible(visible);
        RecreateHelpWindow();
        ASSERT_NE(frmHelp, nullptr);
        EXPECT_EQ(frmHelp->Visible(), visible);
        EXPECT_EQ(frmHelp->GetHelpStrRef(), 501);
        EXPECT_EQ(frmHelp->mHelp->Lines()[0], u"Other text");
        EXPECT_EQ(frmHelp->Left(), 70);
        EXPECT_EQ(frmHelp->Top(), 80);
        EXPECT_EQ(frmHelp->Width(), 420);
        EXPECT_EQ(frmHelp->Height(), 330);
        frmHelp->Hide();
        frmHelp->Free();
        // Freeing the window also clears the global pointer, which is what lets the next round
        // create it anew.
        EXPECT_EQ(frmHelp, nullptr);
        EXPECT_EQ(options.HelpWidth, 420);  // the destructor stored the bounds
    }
}

}  // namespace
