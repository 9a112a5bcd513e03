// The module cycle of the main window: Close with its question, the open's
// results and refusals, the save with its lock, backup and name checks, and
// the recent files of the File menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/tlktable.h"
#include "frame/dlgmoduleselect.h"
#include "modulefixture.h"
#include "module/module.h"
#include "plat/rtl/streams.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "plat/sys/freespace.h"
#include "services/krtoptions.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using krtest::ModuleFrameTest;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Binary mode keeps each byte as it is on disk. A file that can't be opened gives an empty string,
// not an error, so two reads of a missing file would compare equal.
std::string ReadAll(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next step opens it. An existing file is cut to the new content; a failed write is not reported.
void WriteAll(const std::string& hostPath, const std::string& bytes) {
    std::ofstream(hostPath, std::ios::binary) << bytes;
}

// A second opener that denies others the right to write, as another program would.
std::unique_ptr<plat::rtl::TFileStream> HoldFile(const std::string& windowsPath) {
    // The hold lasts as long as the returned pointer: resetting it lets others write again.
    // Opening throws when somebody else already denies the write, which one test below relies on.
    return std::make_unique<plat::rtl::TFileStream>(windowsPath,
                                                    plat::rtl::fmOpenReadWrite | plat::rtl::fmShareDenyWrite);
}

// Each test here starts its own frame and works on files in the user's modules folder, so a test
// that leaves a module open or a file held spoils its own later steps.
class ModuleCycleTest : public ModuleFrameTest {
protected:
    // A host path, as ReadAll and std::filesystem take it. Calls into the frame need it turned by
    // Win first.
    std::string Sample() const { return UserModule("kr_sample.mod"); }
};

// Runs CloseModule over the module's state, the answer to the save question and the outcome of the
// save, then checks that the frame is either wholly closed or still holds the modified module.
TEST_F(ModuleCycleTest, CloseFollowsTheDecisionTable) {
    StartFrame();
    struct Case {
        const char* name;
        bool modified;
        bool ask;
        std::optional<int> answer;  // the save question, when it is asked
        bool saveFails;             // another program holds the file while it is saved
        bool closed;
    };
    // Only two rows keep the module open: Cancel, and a Yes whose save fails. The last row passes
    // false to CloseModule, so the change is dropped without a question.
    const Case cases[] = {
        {"unmodified", false, true, std::nullopt, false, true},
        {"modified, Cancel", true, true, IDCANCEL, false, false},
        {"modified, No", true, true, IDNO, false, true},
        {"modified, Yes, saved", true, true, IDYES, false, true},
        {"modified, Yes, save fails", true, true, IDYES, true, false},
        {"modified, without the question", true, false, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenSampleModule(Sample());
        // Set after the open, so that only the rows marked modified reach the save question.
        if (c.modified) frame->SetModified(1);
        const std::string before = ReadAll(Sample());
        // Declared outside the script's block, so the file is still held when the checks after the
        // close read it.
        std::unique_ptr<plat::rtl::TFileStream> holder;
        {
            ModalScript script;
            if (c.answer) script.Box(Match::Exact(Tlk(67395)), Match::Exact(Tlk(63391)), *c.answer);
            if (c.saveFails) {
                // The editor's own lock goes first, so the other opener can take the file.
                frame->LockStream.reset();
                holder = HoldFile(Win(Sample()));
                // Comes after the save question in the script because the save, and with it the
                // attempt to lock, starts only once Yes has been answered.
                script.Box(Match::Contains(u"could not be locked"), Match::Exact(Tlk(63838)), IDOK);
            }
            frame->CloseModule(c.ask);
        }
        // CloseAllowed is what tells a caller whether the close went through: 1 when the module is
        // gone, 0 after Cancel or a failed save.
        EXPECT_EQ(frame->CloseAllowed, c.closed ? 1 : 0);
        EXPECT_EQ(frame->Module == nullptr, c.closed);
        if (c.closed) {
            EXPECT_EQ(frame->Caption(), ProgramCaption);
            EXPECT_TRUE(frame->ModuleFileName.IsEmpty());
            EXPECT_EQ(frame->LockStream, nullptr);
            EXPECT_FALSE(frame->actClose->Enabled());
        } else {
            EXPECT_EQ(frame->Modified, 1);
            EXPECT_TRUE(frame->actClose->Enabled());
        }
        // An empty answer compares unequal to IDYES, so rows without a question skip this. The
        // backup stays on disk for the later rows, which is why its absence is not checked there.
        if (c.answer == IDYES && !c.saveFails) {
            EXPECT_TRUE(fs::exists(UserModule("kr_sample.BackupMod")));
        }
        // The module file must come through a refused save byte for byte.
        if (c.saveFails) {
            EXPECT_EQ(ReadAll(Sample()), before);
        }
        // The hold ends before the clean-up. A module still open is then marked unmodified and
        // closed without a question, so that the next row opens the sample from an empty frame.
        holder.reset();
        if (frame->Module) {
            frame->SetModified(0);
            frame->CloseModule(false);
        }
    }
}

// Writes a differently spoiled file for each row, opens it, and checks the messages in their order
// and that a refused open leaves no module, lock, file name or work directory behind.
TEST_F(ModuleCycleTest, OpenResultsShowTheirMessagesAndLeaveNoModule) {
    StartFrame();
    const std::string good = UserModule("kr_fixture.mod");
    // A plain module with nothing changed in it. Its bytes are the base that the truncated and
    // newer-version rows spoil.
    WriteModuleFile(good, {});
    const std::string goodBytes = ReadAll(good);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        std::vector<Match> boxes;
        bool opens;
    };
    const Case cases[] = {
        {"not a module", [](const std::string& p) { WriteAll(p, "This is no module at all."); },
         {Match::Contains(u"is not a module file, or it is damaged")}, false},
        {"truncated", [&](const std::string& p) { WriteAll(p, goodBytes.substr(0, 100)); },
         {Match::Contains(u"is not a module file, or it is damaged")}, false},
        {"newer file version",
         [&](const std::string& p) {
             std::string bytes = goodBytes;
             // The first eight bytes are the type and the version, four each: "MOD V1.0" becomes
             // "MOD V2.0", and the rest of the file stays valid.
             bytes.replace(4, 4, "V2.0");
             WriteAll(p, bytes);
         },
         {Match::Contains(u"this editor knows version 1.77")}, false},
        {"newer game version",
         [&](const std::string& p) { WriteModuleFile(p, [](TIFO& info) { info.MinGameVersion = "9.99"; }); },
         {Match::Contains(u"9.99")}, false},
        // The module opens (modulehaks_test); the question every module with haks asks,
        // answered No here, closes it again.
        {"missing hak",
         [&](const std::string& p) { WriteModuleFile(p, [](TIFO& info) { info.Haks = {CExoString("kr_nohak")}; }); },
         {Match::Contains(u"kr_nohak"), Match::Exact(Tlk(67422))}, false},
        {"missing custom talk table",
         [&](const std::string& p) { WriteModuleFile(p, [](TIFO& info) { info.CustomTlk = "kr_notlk"; }); },
         {Match::Contains(u"kr_notlk")}, true},
        {"missing file", [](const std::string& p) { fs::remove(p); }, {Match::Exact(Tlk(67405))}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = UserModule("kr_case.mod");
        // All rows use the same path, so the file of the row before must be gone or replaceable by
        // now. The missing-file row removes a file that is already gone, which std::filesystem
        // allows.
        c.write(file);
        {
            ModalScript script;
            // One answer serves every box. For the question about haks IDOK is not IDYES, so that
            // row ends without a module, while the talk table message only informs and its module
            // stays open.
            for (const Match& box : c.boxes) script.Box(box, Match::Any(), IDOK);
            frame->OpenModule(CExoString(Win(file).c_str()));
        }
        // Module, lock and file name go together: all three are set after an open that succeeds,
        // and none after one that is refused.
        EXPECT_EQ(frame->Module != nullptr, c.opens);
        EXPECT_EQ(frame->LockStream != nullptr, c.opens);
        EXPECT_EQ(frame->ModuleFileName.IsEmpty(), !c.opens);
        if (!c.opens) {
            EXPECT_FALSE(fs::exists(UserModule("temp0"))) << "the work directory outlived a failed open";
        }
        if (c.opens) frame->CloseModule(false);
        // The lock is gone: the file can be replaced by the next case.
        std::error_code error;
        // The error_code form does not throw, so a removal that fails does not end the test at
        // this point.
        fs::remove(file, error);
    }
}

// A damaged file is refused before anything is closed: the module open stays open and
// unchanged, and the message names the file.
TEST_F(ModuleCycleTest, ADamagedFileLeavesTheOpenModuleOpen) {
    StartFrame();
    const std::string sampleBytes = ReadAll(Sample());
    const std::string bare = UserModule("kr_bare.mod");
    WriteModuleFile(bare, {});
    std::string bareBytes = ReadAll(bare);
    // Only the bytes are needed from here on; they are changed in memory and written under another
    // name.
    fs::remove(bare);
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string noise(4096, '\0');
    // The same noise on every run: byte 0 is 13, byte 1 is (7919 + 13) % 251 = 151. Values stay
    // within 0 to 250 and repeat after 251 bytes.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    // The information's key renamed: the module unpacks, but to nothing that opens.
    const size_t info = bareBytes.find("module");
    // Without this, a search that finds nothing would make the replace below throw instead of
    // failing with a clear message.
    ASSERT_NE(info, std::string::npos);
    std::string noInfo = bareBytes;
    // Six letters for six, so every byte after the name keeps its position and only the name
    // differs.
    noInfo.replace(info, 6, "modula");
    const Case cases[] = {
        {"cut at half its length", sampleBytes.substr(0, sampleBytes.size() / 2)},
        {"random bytes", noise},
        {"without its module information", noInfo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenSampleModule(Sample());
        frame->SetModified(1);
        // Kept to compare the object itself afterwards: the open module must be the same one, not
        // a copy loaded again.
        TModule* open = frame->Module;
        const std::string file = UserModule("kr_damaged.mod");
        WriteAll(file, c.bytes);
        {
            ModalScript script;
            script.Box(Match::Regex(u"The file .*kr_damaged\\.mod is not a module file, or it is damaged.*"),
                       Match::Any(), IDOK);
            frame->OpenModule(CExoString(Win(file).c_str()));
        }
        // Modified still being 1 shows that the refusal neither saved nor dropped the change, and
        // the lock must still be on the sample, not on the damaged file.
        EXPECT_EQ(frame->Module, open);
        EXPECT_EQ(frame->Modified, 1);
        EXPECT_EQ(frame->ModuleFileName, CExoString(Win(Sample()).c_str()));
        EXPECT_NE(frame->LockStream, nullptr);
        frame->SetModified(0);
        frame->CloseModule(false);
        fs::remove(file);
    }
}

TEST_F(ModuleCycleTest, FileHeldByAnotherProgramAsksBeforeOpeningUnlocked) {
    StartFrame();
    const std::string file = UserModule("kr_fixture.mod");
    // The area and the entry area are there for the save further down, which is refused for a
    // module without them.
    WriteModuleFile(file, [](TIFO& info) {
        info.Areas.push_back(std::make_unique<CResRef>("kr_area"));
        info.EntryArea = CResRef("kr_area");
    });
    // Taken before the first open, so the frame never gets its own lock while this lives.
    auto holder = HoldFile(Win(file));
    {
        ModalScript script;
        // MB_DEFBUTTON2 makes No the default button, so pressing Enter does not open the file
        // unlocked.
        script.Box(Match::Contains(u"in use by another program"), Match::Any(), IDNO, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        frame->OpenModule(CExoString(Win(file).c_str()));
    }
    EXPECT_EQ(frame->Module, nullptr);
    {
        ModalScript script;
        script.Box(Match::Contains(u"in use by another program"), Match::Any(), IDYES);
        frame->OpenModule(CExoString(Win(file).c_str()));
    }
    ASSERT_NE(frame->Module, nullptr);
    // Saving needs the lock, which the other program still keeps from the editor.
    frame->SetModified(1);
    const std::string before = ReadAll(file);
    {
        ModalScript script;
        script.Box(Match::Contains(u"could not be locked"), Match::Exact(Tlk(63838)), IDOK);
        EXPECT_FALSE(frame->SaveModule());
    }
    EXPECT_EQ(ReadAll(file), before);
    // With the other opener gone the same save succeeds, and it leaves the frame holding the lock
    // it could not get at the open.
    holder.reset();
    EXPECT_TRUE(frame->SaveModule());
    EXPECT_NE(frame->LockStream, nullptr);
    EXPECT_EQ(frame->Modified, 0);
    // Now the editor holds the file: a second opener is refused.
    EXPECT_THROW(HoldFile(Win(file)), std::exception);
    frame->CloseModule(false);
}

TEST_F(ModuleCycleTest, SameNameFolderWithModuleInformationIsOfferedInstead) {
    StartFrame();
    const std::string file = UserModule("kr_fixture.mod");
    WriteModuleFile(file, {});
    const std::string folderPath = UserModule("kr_fixture");
    fs::create_directories(folderPath);
    {
        // The folder's information carries the tag FOLDER, the file's the tag fixture, so the tag
        // read after the open tells which of the two was used.
        TIFO info;
        info.MinGameVersion = "1.77";
        info.Tag = "FOLDER";
        ASSERT_NE(info.WriteGFF(CExoString((Win(folderPath) + "\\module.ifo").c_str())), 0);
    }
    const Match question = Match::Exact(
        u"A directory with the same name has been found.\nDo you want to open this directory as a module?\n\n"
        u"YES - open directory\nNO - open .mod file");
    // No comes first and opens the file, Yes opens the folder. Each round closes its module, so
    // the second starts from the same state as the first.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        {
            ModalScript script;
            script.Box(question, Match::Exact(u"Open directory as a module"), answer, MB_YESNO | MB_ICONWARNING);
            frame->OpenModule(CExoString(Win(file).c_str()));
        }
        ASSERT_NE(frame->Module, nullptr);
        // A module opened from its file is unpacked into a work directory it owns. One opened from
        // a folder works in that folder and must not own it, or closing would take the user's
        // folder away.
        EXPECT_EQ(frame->Module->OwnsWorkDirectory == 0, answer == IDYES);
        EXPECT_EQ(std::string(frame->Module->ModuleInfo->Tag.Text()), answer == IDYES ? "FOLDER" : "fixture");
        frame->CloseModule(false);
    }
    // The folder edited in place outlives its module.
    EXPECT_TRUE(fs::exists(folderPath + "/module.ifo"));
}

TEST_F(ModuleCycleTest, TooLittleFreeSpaceRefusesTheOpen) {
    StartFrame();
    std::string asked;
    // Stands in for the real disk: notes the path it is asked about and reports 100 bytes free,
    // too few for the sample.
    plat::sys::SetDiskFreeHook([&](const std::string& path) {
        asked = path;
        return int64_t{100};
    });
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(67437)), Match::Exact(Tlk(63838)), IDOK, MB_OK);
        frame->OpenModule(CExoString(Win(Sample()).c_str()));
    }
    // The hook refers to a local variable, so it has to be taken out before the test ends.
    plat::sys::SetDiskFreeHook(nullptr);
    EXPECT_EQ(frame->Module, nullptr);
    // The space is asked for where the module is unpacked, the modules folder. Both sides get a
    // trailing delimiter, so its presence or absence makes no difference.
    EXPECT_EQ(plat::rtl::IncludeTrailingPathDelimiter(asked), plat::rtl::IncludeTrailingPathDelimiter(Win(user + "/modules")));
}

TEST_F(ModuleCycleTest, FailedSavesKeepTheOldFileAndRemoveTheNewOne) {
    StartFrame();
    // A new module never saved: its save fails, and the file the lock made goes again.
    frame->NewModule(CExoString("Fresh"));
    ASSERT_NE(frame->Module, nullptr);
    EXPECT_EQ(frame->Modified, 1);
    // An area and an entry area get the save past its entry checks, so that it fails at the pack,
    // the step under test.
    frame->Module->ModuleInfo->Areas.push_back(std::make_unique<CResRef>("kr_area"));
    frame->Module->ModuleInfo->EntryArea = CResRef("kr_area");
    const std::string fresh = UserModule("Fresh.mod");
    fs::create_directories(UserModule("Fresh.~mod"));  // the pack cannot be written
    {
        ModalScript script;
        // A module without a file yet asks for its name first, proposing the one given to
        // NewModule. The failure message follows only after the dialog is confirmed.
        script.Form("TdlgModuleSelect", Match::Any(), [](TForm& form, plat::testkit::Driver& driver) {
            auto& dialog = static_cast<TdlgModuleSelect&>(form);
            EXPECT_EQ(dialog.eModuleName->Text(), u"Fresh");
            driver.Click(dialog.bOK);
        });
        script.Box(Match::Exact(Tlk(67417)), Match::Exact(Tlk(63838)), IDOK);
        EXPECT_FALSE(frame->SaveModule());
    }
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(frame->Modified, 1);
    // std::filesystem removes a folder this way only when it is empty, so the failed save must not
    // have left anything in it.
    fs::remove(UserModule("Fresh.~mod"));
    frame->CloseModule(false);

    // An existing module whose save fails keeps its bytes.
    const std::string before = ReadAll(Sample());
    OpenSampleModule(Sample());
    frame->SetModified(1);
    fs::create_directories(UserModule("kr_sample.~mod"));
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(67417)), Match::Exact(Tlk(63838)), IDOK);
        EXPECT_FALSE(frame->SaveModule());
    }
    EXPECT_EQ(ReadAll(Sample()), before);
    EXPECT_NE(frame->LockStream, nullptr);  // locked again
    EXPECT_EQ(frame->Modified, 1);
    fs::remove(UserModule("kr_sample.~mod"));
    // With the obstacle gone the same module saves, so the earlier failure left it in a usable
    // state.
    EXPECT_TRUE(frame->SaveModule());
    frame->CloseModule(false);
}

// Two refusals in turn: a module with no area at all, then one that has an area but no entry area.
TEST_F(ModuleCycleTest, EntryStateRefusesTheSave) {
    StartFrame();
    frame->NewModule(CExoString("Empty"));
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(67400)), Match::Exact(Tlk(63838)), IDOK, MB_OK);
        EXPECT_FALSE(frame->SaveModule());
    }
    // EntryArea is left unset on purpose, which moves the save from the first refusal on to the
    // second.
    frame->Module->ModuleInfo->Areas.push_back(std::make_unique<CResRef>("kr_area"));
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(67401)), Match::Exact(Tlk(63838)), IDOK, MB_OK);
        EXPECT_FALSE(frame->SaveModule());
    }
    frame->CloseModule(false);
}

TEST_F(ModuleCycleTest, BackupAnswersRetryNoAndCancel) {
    StartFrame();
    OpenSampleModule(Sample());
    const std::string backup = UserModule("kr_sample.BackupMod");
    // A folder in the backup's place cannot be replaced by the copy.
    fs::create_directories(backup);
    struct Case {
        const char* name;
        std::vector<int> answers;
        bool saved;
    };
    // Yes tries the backup again, and as the folder is still in the way the box returns; No then
    // saves without a backup. Cancel gives up the save and leaves the module modified.
    const Case cases[] = {
        {"Cancel", {IDCANCEL}, false},
        {"Retry, then No", {IDYES, IDNO}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->SetModified(1);
        {
            ModalScript script;
            for (int answer : c.answers)
                script.Box(Match::Contains(u"BackupMod"), Match::Exact(Tlk(63838)), answer, MB_YESNOCANCEL | MB_ICONERROR);
            EXPECT_EQ(frame->SaveModule(), c.saved);
        }
        EXPECT_EQ(frame->Modified, c.saved ? 0 : 1);
        // The lock must be held after either outcome, the abandoned save as well as the finished
        // one.
        EXPECT_NE(frame->LockStream, nullptr);
    }
    fs::remove(backup);
    frame->SetModified(1);
    EXPECT_TRUE(frame->SaveModule());
    // The backup is now a real module file, which its type and version at the start show.
    EXPECT_EQ(ReadAll(backup).substr(0, 8), "MOD V1.0");
    frame->CloseModule(false);
}

TEST_F(ModuleCycleTest, CopyFileBlocksCopiesWholeAndRefusesWhatItMust) {
    StartFrame();
    const std::string source = user + "/copy_source.bin";
    std::string bytes;
    // The values run through all 256 bytes, zero included: i = 37 gives 259, stored as 3. As 3000
    // is 8 * 375, copying in blocks of 16 bytes or a larger power of two ends with a partial
    // block.
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7);
    WriteAll(source, bytes);
    const std::string target = user + "/copy_target.bin";
    EXPECT_TRUE(TfrmFrame::CopyFileBlocks(CExoString(Win(source).c_str()), CExoString(Win(target).c_str()), false));
    EXPECT_EQ(ReadAll(target), bytes);
    // The last argument allows replacing: with false an existing target is refused, with true it
    // is overwritten.
    EXPECT_FALSE(TfrmFrame::CopyFileBlocks(CExoString(Win(source).c_str()), CExoString(Win(target).c_str()), false));
    WriteAll(source, "short");
    EXPECT_TRUE(TfrmFrame::CopyFileBlocks(CExoString(Win(source).c_str()), CExoString(Win(target).c_str()), true));
    // Five bytes over 3000: nothing of the longer old content may remain behind the new.
    EXPECT_EQ(ReadAll(target), "short");
    EXPECT_FALSE(TfrmFrame::CopyFileBlocks(CExoString(Win(user + "/none.bin").c_str()),
                                           CExoString(Win(target).c_str()), true));
}

TEST_F(ModuleCycleTest, NameChecksRefuseLongAndInstalledNames) {
    StartFrame();
    ModalScript script;
    // The expected text is the talk table's own, with its %d filled in by the limit of 260; the
    // name checked has 300 letters.
    script.Box(Match::Exact(Tlk(66497).replace(Tlk(66497).find(u"%d"), 2, u"260")), Match::Exact(Tlk(58000)), IDOK);
    EXPECT_FALSE(frame->CheckModulePathLength(CExoString(("C:\\x\\" + std::string(300, 'n') + ".mod").c_str())));
    // The bare name ends at its first ".": what follows does not count.
    EXPECT_TRUE(frame->CheckModulePathLength(CExoString(("C:\\x\\short." + std::string(300, 'e')).c_str())));
    script.Box(Match::Contains(u"kr_crossing is the name of a module of the installed game"), Match::Exact(Tlk(63838)),
               IDOK);
    EXPECT_FALSE(frame->CheckModuleName(CExoString(Win(UserModule("kr_crossing.mod")).c_str())));
    script.Box(Match::Contains(u"chapter named Prelude"), Match::Exact(Tlk(63838)), IDOK);
    EXPECT_FALSE(frame->CheckModuleName(CExoString(Win(UserModule("Prelude.mod")).c_str())));
    EXPECT_TRUE(frame->CheckModuleName(CExoString(Win(Sample()).c_str())));
}

TEST_F(ModuleCycleTest, SavingUnderAnInstalledNameAsksForAnotherOne) {
    StartFrame();
    const std::string crossing = UserModule("kr_crossing.mod");
    WriteModuleFile(crossing, [](TIFO& info) {
        info.Areas.push_back(std::make_unique<CResRef>("kr_area"));
        info.EntryArea = CResRef("kr_area");
    });
    // Opening a module under an installed name is allowed; only the save objects to it.
    frame->OpenModule(CExoString(Win(crossing).c_str()));
    ASSERT_NE(frame->Module, nullptr);
    frame->SetModified(1);
    // The name dialog must not leave the program in another current directory, so this is compared
    // after the save.
    const std::string cwd = plat::sys::GetCurrentDirectory();
    {
        ModalScript script;
        script.Box(Match::Contains(u"kr_crossing is the name"), Match::Any(), IDOK);
        script.Form("TdlgModuleSelect", Match::Any(), [](TForm& form, plat::testkit::Driver& driver) {
            auto& dialog = static_cast<TdlgModuleSelect&>(form);
            EXPECT_EQ(dialog.eModuleName->Text(), u"kr_crossing");
            // Typed without an extension; the save adds .mod, as the file, the caption and the
            // recent files show.
            dialog.eModuleName->SetText(u"kr_renamed");
            driver.Click(dialog.bOK);
        });
        EXPECT_TRUE(frame->SaveModule());
    }
    EXPECT_EQ(plat::sys::GetCurrentDirectory(), cwd);
    EXPECT_TRUE(fs::exists(UserModule("kr_renamed.mod")));
    EXPECT_EQ(frame->Caption(), ProgramCaption + u" - kr_renamed.mod");
    EXPECT_EQ(KRTOptions->RecentFiles->Get(0), plat::rtl::ToUString(Win(UserModule("kr_renamed.mod"))));
    frame->CloseModule(false);
}

TEST_F(ModuleCycleTest, RecentFilesKeepOrderCapAndAmpersands) {
    StartFrame();
    KRTOptions->RecentFiles->Clear();
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
        const std::string file = user + "/recent/m&" + std::to_string(i) + ".mod";
        fs::create_directories(fs::path(file).parent_path());
        // The file has to exist, because a path without a file is not taken into the list, as
        // gone.mod shows below.
        WriteAll(file, "x");
        files.push_back(Win(file));
        frame->AddRecentFile(CExoString(files.back().c_str()));
    }
    frame->AddRecentFile(CExoString(files[5].c_str()));  // moves to the top, no second entry
    frame->AddRecentFile(CExoString(Win(user + "/recent/gone.mod").c_str()));  // no such file
    const plat::rtl::TStringList& list = *KRTOptions->RecentFiles;
    // Twelve files go in and ten stay, 11 down to 2. Adding 5 again gives 5, 11, 10, 9, 8, 7, 6,
    // 4, 3, 2, and so entry 9 is file 2.
    ASSERT_EQ(list.Count(), 10);
    EXPECT_EQ(plat::rtl::ToAnsi(list[0]), files[5]);
    EXPECT_EQ(plat::rtl::ToAnsi(list[1]), files[11]);
    EXPECT_EQ(plat::rtl::ToAnsi(list[9]), files[2]);
    // The menu: the entries after the Import and Export separator, then their own separator.
    TMenuItem* menu = frame->miFile;
    for (int i = 0; i < 10; ++i) {
        TMenuItem* item = menu->Items(11 + i);
        EXPECT_EQ(item->Name(), "MRU" + std::to_string(i));
        EXPECT_EQ(item->Tag(), -1);
    }
    // A person reads the host path as the file system has it, never the program's drive-letter form.
    const UString shown = plat::rtl::ToUString(user + "/recent/m&5.mod");
    // The first entry gets the access key 1. The ampersand of the file name is doubled, m&&5.mod,
    // since a single one would be read as marking an access key and not be shown.
    EXPECT_EQ(menu->Items(11)->Caption(), u"&1 " + UString(shown).replace(shown.rfind(u'&'), 1, u"&&"));
    for (int i = 0; i < 10; ++i) {
        const UString caption = menu->Items(11 + i)->Caption();
        EXPECT_EQ(caption.find(u'\\'), UString::npos) << plat::rtl::ToAnsi(caption);
        EXPECT_EQ(caption.find(u":"), UString::npos) << plat::rtl::ToAnsi(caption);
    }
    EXPECT_EQ(menu->Items(21)->Name(), "MRUSeparator");
    EXPECT_EQ(menu->Items(22), frame->miFileExitSeparator);
    EXPECT_EQ(menu->Items(23), frame->miFileExit);
    // Localising keeps the entries as they are.
    frame->Localize();
    EXPECT_EQ(menu->Items(12)->Caption().substr(0, 3), u"&2 ");
    KRTOptions->RecentFiles->Clear();
    // Clearing the list alone takes the ten entries and their separator out of the menu, so the
    // item after them moves up to position 11.
    EXPECT_EQ(menu->Items(11), frame->miFileExitSeparator);
}

TEST_F(ModuleCycleTest, RecentFileEntryOpensItsPathAndReportsAMissingOne) {
    StartFrame();
    // The ampersand in the folder makes caption and path differ, so the entry opens the file only
    // if it goes by the stored path and not by its caption.
    const std::string folder = user + "/a&b";
    fs::create_directories(folder);
    const std::string file = folder + "/kr_fixture.mod";
    WriteModuleFile(file, {});
    frame->AddRecentFile(CExoString(Win(file).c_str()));
    driver.Choose(frame->miFile->Items(11));
    ASSERT_NE(frame->Module, nullptr);
    EXPECT_EQ(std::string(frame->ModuleFileName.Text()), Win(file));
    frame->CloseModule(false);
    // The entry stays in the menu after its file is gone; choosing it gives the same message as
    // opening a missing file directly.
    fs::remove(file);
    ModalScript script;
    script.Box(Match::Exact(Tlk(67405)), Match::Any(), IDOK);
    driver.Choose(frame->miFile->Items(11));
    EXPECT_EQ(frame->Module, nullptr);
}

}  // namespace
