// The work directory a crashed run left behind: recovered, deleted or kept,
// by itself and as the first of the start-up actions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "frame/dlgmoduleselect.h"
#include "module/ifo.h"
#include "module/module.h"
#include "modulefixture.h"
#include "plat/rtl/streams.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/fakes.h"
#include "services/tlkstrings.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class RecoveryTest : public krtest::ModuleFrameTest {
protected:
    std::string Temp0() const { return UserModule("temp0"); }
    // The recovery question names the module it offers.
    static UString RecoverQuestion(const std::string& name) {
        return plat::rtl::ToUString(std::string(FormatTlkString(8098, name).Text()));
    }
    void WriteLeftover(bool withInfo) {
        if (!withInfo) {
            fs::create_directories(Temp0() + "/sub");
            std::ofstream(Temp0() + "/sub/kr_note.txt") << "left over";
            return;
        }
        fs::create_directories(Temp0());
        TIFO info;
        info.MinGameVersion = "1.77";
        info.Tag = "RECOVERED";
        info.ModuleName.AddString(0, CExoString("Lost Mill"));
        info.Areas.push_back(std::make_unique<CResRef>("kr_area"));
        info.EntryArea = CResRef("kr_area");
        ASSERT_NE(info.WriteGFF(CExoString((Win(Temp0()) + "\\module.ifo").c_str())), 0);
        std::ofstream(Temp0() + "/kr_unsaved.utc") << "unsaved blueprint";
    }
};

TEST_F(RecoveryTest, LeftoverFolderDecisions) {
    StartFrame();
    enum Contents { kNone, kEmpty, kFiles, kModule };
    struct Case {
        const char* name;
        Contents contents;
        std::optional<int> answer;
        bool goOn;
        bool folderStays;
        bool recovered;
    };
    const Case cases[] = {
        {"no folder", kNone, std::nullopt, true, false, false},
        {"empty folder", kEmpty, std::nullopt, true, false, false},
        {"files, delete", kFiles, IDYES, true, false, false},
        {"files, keep", kFiles, IDNO, false, true, false},
        {"module, recover", kModule, IDYES, true, true, true},
        {"module, delete", kModule, IDNO, true, false, false},
        {"module, cancel", kModule, IDCANCEL, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code error;
        fs::remove_all(Temp0(), error);
        if (c.contents == kEmpty) fs::create_directories(Temp0());
        if (c.contents == kFiles) WriteLeftover(false);
        if (c.contents == kModule) WriteLeftover(true);
        bool goOn = false;
        {
            ModalScript script;
            if (c.answer && c.contents == kModule)
                script.Box(Match::Exact(RecoverQuestion("Lost Mill")), Match::Exact(Tlk(63391)), *c.answer,
                           MB_YESNOCANCEL | MB_ICONQUESTION);
            if (c.answer && c.contents == kFiles)
                script.Box(Match::Exact(Tlk(12337)), Match::Exact(Tlk(63391)), *c.answer, MB_YESNO | MB_ICONQUESTION);
            goOn = frame->CheckInterruptedWorkDirectory();
        }
        EXPECT_EQ(goOn, c.goOn);
        EXPECT_EQ(fs::exists(Temp0()), c.folderStays);
        EXPECT_EQ(frame->Module != nullptr, c.recovered);
        if (c.recovered) {
            EXPECT_EQ(std::string(frame->Module->ModuleInfo->Tag.Text()), "RECOVERED");
            EXPECT_TRUE(fs::exists(Temp0() + "/kr_unsaved.utc"));
            EXPECT_TRUE(frame->actClose->Enabled());
            // Saved nowhere yet: marked modified, Save offered, and closing asks first.
            EXPECT_EQ(frame->Modified, 1);
            EXPECT_TRUE(frame->actSave->Enabled());
            EXPECT_EQ(frame->Caption().back(), u'*');
            {
                ModalScript ask;
                ask.Box(Match::Exact(Tlk(67395)), Match::Any(), IDCANCEL);
                frame->actClose->Execute();
                ask.VerifyAllUsed();
            }
            ASSERT_NE(frame->Module, nullptr) << "Cancel keeps the recovered module open";
            frame->CloseModule(false);
            EXPECT_FALSE(fs::exists(Temp0()));  // the recovered module's work directory goes with it
        }
    }
}

TEST_F(RecoveryTest, HeldFileStopsTheDeletionWithItsMessage) {
    StartFrame();
    WriteLeftover(false);
    bool goOn = true;
    {
        plat::rtl::TFileStream holder(Win(Temp0() + "/sub/kr_note.txt"),
                                      plat::rtl::fmOpenReadWrite | plat::rtl::fmShareExclusive);
        ModalScript script;
        script.Box(Match::Exact(Tlk(12337)), Match::Any(), IDYES);
        script.Box(Match::Contains(plat::rtl::ToUString(Win(Temp0()))), Match::Exact(Tlk(63838)), IDOK,
                   MB_OK | MB_ICONERROR);
        goOn = frame->CheckInterruptedWorkDirectory();
    }
    EXPECT_FALSE(goOn);
    EXPECT_TRUE(fs::exists(Temp0()));
}

TEST_F(RecoveryTest, UnreadableModuleInformationLeavesTheFolder) {
    StartFrame();
    fs::create_directories(Temp0());
    std::ofstream(Temp0() + "/module.ifo") << "not a module information file";
    ModalScript script;
    // Without a readable name the question names the folder.
    script.Box(Match::Contains(u"temp0\""), Match::Any(), IDYES);
    EXPECT_TRUE(frame->CheckInterruptedWorkDirectory());
    EXPECT_EQ(frame->Module, nullptr);
    EXPECT_TRUE(fs::exists(Temp0() + "/module.ifo"));
}

// A run killed with a module open whose name is empty (its tag the wizard's "MODULE001"): the
// question names the module file the work belonged to, whether it was opened or saved as.
// The same work is named the same way every time: after the module file it belonged to (as the
// main window's title names it), whether the module has a name of its own or not; a module
// never saved has no file and is named by its own name.
TEST_F(RecoveryTest, LeftoverWorkIsNamedAfterItsModuleFile) {
    StartFrame();
    for (const bool named : {false, true})
    for (const bool savedAs : {false, true}) {
        SCOPED_TRACE(std::string(named ? "named, " : "no name, ") + (savedAs ? "saved as" : "opened"));
        WriteModuleFile(UserModule("kr_big.mod"), [&](TIFO& info) {
            info.Tag = "MODULE001";
            if (named) info.ModuleName.AddString(0, CExoString("Big Valley"));
        });
        const std::string file = savedAs ? "kr_renamed.mod" : "kr_big.mod";
        {
            TModule killed;
            plat::rtl::TFileStream lock(Win(UserModule("kr_big.mod")), plat::rtl::fmOpenRead | plat::rtl::fmShareDenyNone);
            ASSERT_EQ(killed.Open(CExoString(Win(UserModule("kr_big.mod")).c_str()), &lock), kModuleOk);
            ASSERT_EQ(std::string(killed.WorkDirectory.Text()), Win(Temp0()));
            if (savedAs) {
                ASSERT_EQ(killed.SaveAs(CExoString(Win(UserModule(file)).c_str()), nullptr), kModuleOk);
            }
            // Nothing of the work is cleaned up, as after a kill.
            killed.OwnsWorkDirectory = 0;
        }
        ModalScript script;
        script.Box(Match::Exact(RecoverQuestion(file)), Match::Any(), IDNO);
        EXPECT_TRUE(frame->CheckInterruptedWorkDirectory());
        script.VerifyAllUsed();
        EXPECT_FALSE(fs::exists(Temp0()));
    }
}

TEST_F(RecoveryTest, StartUpChecksBeforeTheCommandLineModule) {
    WriteLeftover(true);
    StartUpArguments.Arguments = {"-userdirectory", user, Win(UserModule("kr_crossing.mod"))};
    StartFrame();
    {
        // Cancel: neither the recovered module nor the named one.
        ModalScript script;
        script.Box(Match::Exact(RecoverQuestion("Lost Mill")), Match::Any(), IDCANCEL);
        frame->Show();
        driver.ProcessMessages();
    }
    EXPECT_FALSE(frame->StartUpPending);
    EXPECT_EQ(frame->Module, nullptr);
    EXPECT_TRUE(fs::exists(Temp0()));
    CloseFrame();

    // Delete: the named module opens after it.
    StartFrame();
    {
        ModalScript script;
        script.Box(Match::Exact(RecoverQuestion("Lost Mill")), Match::Any(), IDNO);
        frame->Show();
        driver.ProcessMessages();
    }
    ASSERT_NE(frame->Module, nullptr);
    EXPECT_EQ(std::string(frame->ModuleFileName.Text()), Win(UserModule("kr_crossing.mod")));
    EXPECT_EQ(frame->Caption(), ProgramCaption + u" - kr_crossing.mod");
}

// Each way out of a recovered module, never saved under a name, asks before the work goes:
// kept by its Cancel (a test run, which must save first, by No), the module and its work folder
// stay as they were.
TEST_F(RecoveryTest, EveryWayOutAsksBeforeTheRecoveredModuleGoes) {
    StartFrame();
    frame->Show();
    driver.ProcessMessages();
    WriteLeftover(true);
    {
        ModalScript script;
        script.Box(Match::Exact(RecoverQuestion("Lost Mill")), Match::Any(), IDYES);
        ASSERT_TRUE(frame->CheckInterruptedWorkDirectory());
    }
    ASSERT_NE(frame->Module, nullptr);
    struct Case {
        const char* name;
        TMenuItem* item;
        int answer;
        unsigned buttons;
    };
    const Case cases[] = {
        {"Close", frame->miFileClose, IDCANCEL, MB_YESNOCANCEL},
        {"New", frame->miFileNew, IDCANCEL, MB_YESNOCANCEL},
        {"Open", frame->miFileOpen, IDCANCEL, MB_YESNOCANCEL},
        {"Test Module", frame->miTestModule, IDNO, MB_YESNO},
        {"Exit", frame->miFileExit, IDCANCEL, MB_YESNOCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::testkit::ShellRecorder recorder;
        {
            ModalScript script;
            if (c.item == frame->miFileOpen)
                script.Form("TdlgModuleSelect", Match::Any(), [](TForm& form, Driver& d) {
                    auto& dialog = static_cast<TdlgModuleSelect&>(form);
                    const int index = dialog.lbModules->Items().IndexOf(u"kr_sample");
                    ASSERT_GE(index, 0);
                    d.ClickItem(dialog.lbModules, index);
                    d.Click(dialog.bOK);
                });
            script.Box(Match::Exact(Tlk(67395)), Match::Any(), c.answer, c.buttons | MB_ICONWARNING);
            driver.Choose(c.item);
            script.VerifyAllUsed();
        }
        ASSERT_NE(frame->Module, nullptr) << "the recovered module went without its question";
        EXPECT_EQ(std::string(frame->Module->ModuleInfo->Tag.Text()), "RECOVERED");
        EXPECT_EQ(frame->Modified, 1);
        EXPECT_TRUE(frame->Visible());
        EXPECT_TRUE(fs::exists(Temp0() + "/kr_unsaved.utc"));
        EXPECT_TRUE(recorder.Spawned().empty());
    }
    frame->CloseModule(false);
}

}  // namespace
