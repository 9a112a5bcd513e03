// The module cycle as a designer runs it in the main window on the sample
// game: File > Open through the module dialog, Save, the recent files, Close,
// a dropped file, Exit, and a module named on the command line.
#include <gtest/gtest.h>

#include <string>

#include "frame/dlgmoduleselect.h"
#include "modulefixture.h"
#include "module/module.h"
#include "module/progress_internal.h"
#include "plat/rtl/sysutils.h"
#include "services/dlgprogress.h"
#include "services/krtoptions.h"
#include "services/localize.h"
#include "services/windowtitle.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class FrameCycleTest : public krtest::ModuleFrameTest {
protected:
    // Picks the module by name in the shown dialog and presses OK.
    static void PickModule(TForm& form, Driver& driver, const char16_t* name) {
        auto& dialog = static_cast<TdlgModuleSelect&>(form);
        const int index = dialog.lbModules->Items().IndexOf(name);
        ASSERT_GE(index, 0);
        driver.ClickItem(dialog.lbModules, index);
        EXPECT_EQ(dialog.eModuleName->Text(), name);
        driver.Click(dialog.bOK);
    }
};

TEST_F(FrameCycleTest, OpenSaveCloseAndExitFromTheFileMenu) {
    StartFrame();
    frame->Show();
    driver.ProcessMessages();
    bool progressSeen = false;
    frame->OnReloadProgressShown = [&](TdlgProgress& progress) { progressSeen = progress.Visible(); };
    {
        ModalScript script;
        script.Form("TdlgModuleSelect", Match::Exact(WindowTitle(Tlk(67307))),
                    [](TForm& form, Driver& driver) { PickModule(form, driver, u"kr_sample"); });
        ExpectHakQuestion(script, IDYES);
        driver.Choose(frame->miFileOpen);
    }
    ASSERT_NE(frame->Module, nullptr);
    EXPECT_TRUE(progressSeen);
    EXPECT_EQ(frame->Caption(), ProgramCaption + u" - kr_sample.mod");
    for (TAction* a : {frame->actClose, frame->actSaveAs, frame->actOpen}) EXPECT_TRUE(a->Enabled()) << a->Name();
    EXPECT_FALSE(frame->actSave->Enabled());
    EXPECT_TRUE(frame->miTestModule->Enabled());
    EXPECT_TRUE(frame->sbFindStart->Enabled());
    // The recent file reads as the file system has it.
    EXPECT_EQ(frame->miFile->Items(11)->Caption(), u"&1 " + plat::rtl::ToUString(UserModule("kr_sample.mod")));

    frame->SetModified(1);
    EXPECT_EQ(frame->Caption(), ProgramCaption + u" - kr_sample.mod*");
    driver.Choose(frame->miFileSave);
    EXPECT_EQ(frame->Modified, 0);
    EXPECT_EQ(frame->Caption(), ProgramCaption + u" - kr_sample.mod");
    // The status panel says so until the next hint replaces it.
    frame->SetModified(1);
    EXPECT_TRUE(frame->SaveModule());
    EXPECT_EQ(frame->sbFrame->Panels(0)->Text(), u"Module saved: kr_sample.mod");
    EXPECT_EQ(KRTOptions->RecentFiles->Count(), 1);

    driver.Choose(frame->miFileClose);
    EXPECT_EQ(frame->Module, nullptr);
    EXPECT_EQ(frame->Caption(), ProgramCaption);
    EXPECT_FALSE(frame->actClose->Enabled());

    // Dropped on the window.
    {
        ModalScript script;
        ExpectHakQuestion(script, IDYES);
        driver.DropFiles(frame, {UserModule("kr_sample.mod")});
    }
    ASSERT_NE(frame->Module, nullptr);

    // Exit asks for the unsaved changes; Cancel keeps the program running.
    frame->SetModified(1);
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(67395)), Match::Exact(Tlk(63391)), IDCANCEL);
        driver.Choose(frame->miFileExit);
    }
    EXPECT_TRUE(frame->Visible());
    EXPECT_NE(frame->Module, nullptr);
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(67395)), Match::Exact(Tlk(63391)), IDNO);
        driver.Choose(frame->miFileExit);
    }
    EXPECT_FALSE(frame->Visible());
    EXPECT_EQ(frame->Module, nullptr);
}

TEST_F(FrameCycleTest, CancelledDialogOpensNothingAndGivesSaveItsState) {
    StartFrame();
    ModalScript script;
    script.Form("TdlgModuleSelect", Match::Any(),
                [](TForm& form, Driver& driver) { driver.Click(static_cast<TdlgModuleSelect&>(form).bCancel); });
    driver.Choose(frame->miFileOpen);
    EXPECT_EQ(frame->Module, nullptr);
    EXPECT_TRUE(frame->actOpen->Enabled());
    EXPECT_FALSE(frame->actSave->Enabled());
}

TEST_F(FrameCycleTest, CommandLineModuleOpensOnTheFirstResize) {
    StartUpArguments.Arguments = {"-userdirectory", user, Win(UserModule("kr_sample.mod"))};
    StartFrame();
    ModalScript script;
    ExpectHakQuestion(script, IDYES);
    frame->Show();
    driver.ProcessMessages();
    ASSERT_NE(frame->Module, nullptr);
    EXPECT_EQ(frame->Caption(), ProgramCaption + u" - kr_sample.mod");
}

TEST_F(FrameCycleTest, SaveAsRenamesAndKeepsTheNewNameWhenTheSaveFails) {
    StartFrame();
    OpenSampleModule(UserModule("kr_sample.mod"));
    {
        ModalScript script;
        script.Form("TdlgModuleSelect", Match::Exact(WindowTitle(Tlk(10434))), [](TForm& form, Driver& driver) {
            auto& dialog = static_cast<TdlgModuleSelect&>(form);
            EXPECT_EQ(dialog.eModuleName->Text(), u"kr_sample");
            dialog.eModuleName->SetText(u"kr_copy");
            driver.Click(dialog.bOK);
        });
        driver.Choose(frame->miFileSaveAs);
    }
    EXPECT_EQ(frame->Caption(), ProgramCaption + u" - kr_copy.mod");
    EXPECT_EQ(std::string(frame->ModuleFileName.Text()), Win(UserModule("kr_copy.mod")));
    {
        ModalScript script;
        script.Form("TdlgModuleSelect", Match::Any(), [](TForm& form, Driver& driver) {
            auto& dialog = static_cast<TdlgModuleSelect&>(form);
            dialog.eModuleName->SetText(u"kr_crossing");
            driver.Click(dialog.bOK);
            EXPECT_FALSE(dialog.ModalFinished());
            driver.Click(dialog.bCancel);
        });
        script.Box(Match::Contains(u"kr_crossing is the name"), Match::Any(), IDOK);
        driver.Choose(frame->miFileSaveAs);
    }
    EXPECT_EQ(std::string(frame->ModuleFileName.Text()), Win(UserModule("kr_copy.mod")));
}

// The box the module's save and load show while they pack and unpack its files, on the sample
// game's talk table: its title names the pass, and its line belongs to it, none to another
// operation of the program (as the rotation of an area). It is as high as the bands it shows,
// and gone when the pass ends.
TEST_F(FrameCycleTest, TheModulePassesBoxSpeaksOfItsPassAndGoesWithIt) {
    StartShownWithSampleModule();
    // The rotation's box is titled "Rotating area": no line of these boxes speaks of rotating.
    const UString rotation = Tlk(53179);
    const UString rotating = rotation.substr(0, rotation.find(u' '));
    for (const uint32_t title : {53124u, 10337u}) {
        SCOPED_TRACE(plat::rtl::ToAnsi(Tlk(title)));
        TdlgProgress* box = nullptr;
        {
            ModuleProgress pass(title, 3);
            pass.SetPosition(1);
            pass.ShowEntry("module");
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (auto* progress = dynamic_cast<TdlgProgress*>(Screen->Forms(i)); progress && progress->Visible())
                    box = progress;
            ASSERT_NE(box, nullptr) << "the pass shows no box";
            driver.Screenshot(box, std::to_string(title));
            EXPECT_EQ(box->Caption(), ProgramCaption + u": " + Tlk(title));
            int lines = 0, bands = 0;
            for (TLabel* label : {box->lTask, box->lProgress}) {
                if (!label->Showing()) continue;
                ++lines;
                EXPECT_EQ(label->Caption().find(rotating), UString::npos)
                    << plat::rtl::ToAnsi(label->Caption()) << " speaks of another operation";
            }
            EXPECT_GT(lines, 0);
            for (TPanel* band : {box->pTask, box->pProgress, box->pButtons})
                if (band->Visible()) bands += band->Height();
            EXPECT_EQ(box->ClientHeight(), bands) << "the box has room below its bands";
        }
        for (int i = 0; i < Screen->FormCount(); ++i) EXPECT_NE(Screen->Forms(i), box) << "the box is still there";
    }
}

}  // namespace
