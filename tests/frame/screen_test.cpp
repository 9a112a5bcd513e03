// The main window as the display server shows it, saved for a person to look at
// (MainWindowUnderXvfb runs this under Xvfb; offscreen there is no display to read).
#include <gtest/gtest.h>

#include <cstdlib>

#include "framefixture.h"
#include "plat/testkit/displaygrab.h"

namespace {

class MainWindowScreen : public krtest::FrameTest {};

TEST_F(MainWindowScreen, SavesTheNoModuleWindow) {
    if (!std::getenv("KRT_MAINWINDOW_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    StartFrame();
    frame->SetClientWidth(1100);
    frame->SetClientHeight(760);
    frame->Show();
    ASSERT_TRUE(plat::testkit::WaitForExposed(frame));
    frame->mMessages->Lines().Add(u"The sample game is loaded.");
    driver.ProcessMessages();
    const plat::testkit::Image image = plat::testkit::GrabFromDisplay(frame);
    ASSERT_GT(image.width, 0);
    EXPECT_TRUE(plat::testkit::SaveImage(image, KR_MAINWINDOW_SCREENSHOT));
}

}  // namespace
