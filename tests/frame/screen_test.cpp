// The main window as the display server shows it, saved for a person to look at
// (MainWindowUnderXvfb runs this under Xvfb; offscreen there is no display to read).
#include <gtest/gtest.h>

#include <cstdlib>

#include "frame/dlgmoduleselect.h"
#include "framefixture.h"
#include "modulefixture.h"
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

namespace {

class ModuleScreen : public krtest::ModuleFrameTest {};

// Run under Xvfb with the suite above (the filter names both).
TEST_F(ModuleScreen, SavesTheModuleDialogAndTheWindowWithTheModuleOpen) {
    if (!std::getenv("KRT_MAINWINDOW_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    StartFrame();
    frame->SetClientWidth(1100);
    frame->SetClientHeight(760);
    frame->Show();
    ASSERT_TRUE(plat::testkit::WaitForExposed(frame));
    {
        plat::testkit::ModalScript script;
        script.Form("TdlgModuleSelect", plat::testkit::Match::Any(),
                    [](plat::ui::TForm& form, plat::testkit::Driver& driver) {
                        auto& dialog = static_cast<TdlgModuleSelect&>(form);
                        driver.ClickItem(dialog.lbModules, dialog.lbModules->Items().IndexOf(u"kr_sample"));
                        ASSERT_TRUE(plat::testkit::WaitForExposed(&dialog));
                        driver.ProcessMessages();
                        const plat::testkit::Image image = plat::testkit::GrabFromDisplay(&dialog);
                        EXPECT_GT(image.width, 0);
                        EXPECT_TRUE(plat::testkit::SaveImage(image, KR_MODULESELECT_SCREENSHOT));
                        driver.Click(dialog.bOK);
                    });
        ExpectHakQuestion(script, plat::ui::IDYES);
        driver.Choose(frame->miFileOpen);
    }
    ASSERT_NE(frame->Module, nullptr);
    driver.ProcessMessages();
    const plat::testkit::Image image = plat::testkit::GrabFromDisplay(frame);
    ASSERT_GT(image.width, 0);
    EXPECT_TRUE(plat::testkit::SaveImage(image, KR_MAINWINDOW_MODULE_SCREENSHOT));
}

}  // namespace
