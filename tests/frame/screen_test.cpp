// The main window as the display server shows it, saved for a person to look at
// (MainWindowUnderXvfb runs this under Xvfb; offscreen there is no display to read).
#include <gtest/gtest.h>

#include <cstdlib>

#include "frame/dlgfindinstance.h"
#include "frame/dlgmoduleselect.h"
#include "framefixture.h"
#include "modulefixture.h"
#include "objects/gitfile.h"
#include "plat/testkit/displaygrab.h"

namespace {

// Starts the main window, shows it at a fixed client size, waits until the display server has
// exposed it, and writes what the display holds to image files. The first suite grabs the window
// with no module. The second opens the sample module and also grabs the module dialog, the
// contents pane and the find window. A test skips itself unless KRT_MAINWINDOW_XVFB is set. The
// checks cover only that a grab has a width and that its file could be written, so a wrong-looking
// window still passes.
class MainWindowScreen : public krtest::FrameTest {};

TEST_F(MainWindowScreen, SavesTheNoModuleWindow) {
    if (!std::getenv("KRT_MAINWINDOW_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    StartFrame();
    frame->SetClientWidth(1100);
    frame->SetClientHeight(760);
    frame->Show();
    ASSERT_TRUE(plat::testkit::WaitForExposed(frame));
    // Added after the window is exposed, so the messages have to be processed once more before the
    // grab, or the new line might not be painted yet.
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
        // The answers are registered before the menu command, because Choose returns only after
        // the dialogs it opens have been closed. The handler below therefore runs in the middle of
        // the Choose call, the one time the module dialog is on the display.
        plat::testkit::ModalScript script;
        script.Form("TdlgModuleSelect", plat::testkit::Match::Any(),
                    [](plat::ui::TForm& form, plat::testkit::Driver& driver) {
                        auto& dialog = static_cast<TdlgModuleSelect&>(form);
                        driver.ClickItem(dialog.lbModules, dialog.lbModules->Items().IndexOf(u"kr_sample"));
                        ASSERT_TRUE(plat::testkit::WaitForExposed(&dialog));
                        driver.ProcessMessages();
                        const plat::testkit::Image image = plat::testkit::GrabFromDisplay(&dialog);
                        // Not an ASSERT: a bad picture must still let the handler reach the OK
                        // click that closes the dialog.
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

// The contents pane with an expanded area, and the find window with the results of a search.
TEST_F(ModuleScreen, SavesTheContentsPaneAndTheFindWindow) {
    if (!std::getenv("KRT_MAINWINDOW_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    StartFrame();
    frame->SetClientWidth(1100);
    frame->SetClientHeight(760);
    frame->Show();
    ASSERT_TRUE(plat::testkit::WaitForExposed(frame));
    driver.ProcessMessages();
    OpenSampleModule(UserModule("kr_sample.mod"));
    TfraMainInventory* pane = frame->fraInventory;
    driver.ToggleNode(pane->AreasNode);
    plat::ui::TTreeNode* clearing = pane->FindAreaNode(CResRef("kr_clearing"));
    // The node is expanded and searched for its groups below, so a missing area has to stop the
    // test here.
    ASSERT_NE(clearing, nullptr);
    driver.ToggleNode(clearing);
    pane->ShowArea(CResRef("kr_clearing"));
    driver.ToggleNode(pane->FindGroupNode(clearing, kInstanceCreature));
    driver.ToggleNode(pane->FindGroupNode(clearing, kInstanceWaypoint));
    driver.ToggleNode(pane->ConversationsNode);
    driver.ProcessMessages();
    const plat::testkit::Image window = plat::testkit::GrabFromDisplay(frame);
    ASSERT_GT(window.width, 0);
    EXPECT_TRUE(plat::testkit::SaveImage(window, KR_CONTENTSPANE_SCREENSHOT));

    // The global is filled before the command is chosen. The window is not modal: Choose returns
    // while it is open, so the test types into it directly and needs no ModalScript.
    dlgFindInstance = plat::ui::Create<TdlgFindInstance>(plat::ui::Application);
    TdlgFindInstance* dialog = dlgFindInstance;
    driver.Choose(frame->miFindInstance);
    ASSERT_TRUE(plat::testkit::WaitForExposed(dialog));
    driver.Type(dialog->eTag, u"KR_AMULET001");
    driver.Click(dialog->bSearch);
    driver.ProcessMessages();
    const plat::testkit::Image find = plat::testkit::GrabFromDisplay(dialog);
    EXPECT_GT(find.width, 0);
    EXPECT_TRUE(plat::testkit::SaveImage(find, KR_FINDINSTANCE_SCREENSHOT));
    driver.Click(dialog->bDone);
    // Done leaves the object alive. The test created it and frees it here instead of leaving that
    // to its owner, Application.
    dialog->Free();
}

}  // namespace
