// Save To Savegame: the module's conversations, scripts and blueprints copied
// into a saved game, and the failures reported without writing it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "module/module.h"
#include "plat/sys/paths.h"
#include "modulefixture.h"
#include "plat/rtl/streams.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::testkit::Match;
using plat::testkit::ModalScript;

std::string ReadAll(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SavegameTest : public krtest::ModuleFrameTest {
protected:
    std::string Savegame() const { return user + "/saves/quick.sav"; }
    void WriteSavegame() {
        WriteModuleFile(Savegame(), [](TIFO& info) { info.Tag = "SAVEGAME"; },
                        {{"kr_sample_talk.dlg", "an old conversation"}, {"kr_saved_only.utc", "a saved creature"}});
    }
    void ExpectSavegameChosen(ModalScript& script) {
        script.File(Match::Exact(u"Save To Savegame"), Win(Savegame()));
    }
    // The menu item is hidden by design; the command runs through its action.
    void SaveToSavegame() { EXPECT_TRUE(frame->actSaveToSavegame->Execute()); }
    // The files of a module file, unpacked by a module of the test's own after the frame's is closed.
    std::string UnpackedFile(const std::string& moduleFile, const std::string& name) {
        plat::rtl::TFileStream stream(Win(moduleFile), plat::rtl::fmOpenRead | plat::rtl::fmShareDenyNone);
        TModule module;
        if (module.Open(CExoString(Win(moduleFile).c_str()), &stream) != kModuleOk) return "<not a module>";
        const std::string work = plat::sys::ToHost(module.WorkDirectory.Text());
        if (!fs::exists(work + "/" + name)) return "<missing>";
        return ReadAll(work + "/" + name);
    }
};

TEST_F(SavegameTest, CopiesConversationsScriptsAndBlueprintsOnly) {
    WriteSavegame();
    StartFrame();
    OpenSampleModule(UserModule("kr_sample.mod"));
    ASSERT_TRUE(frame->actSaveToSavegame->Enabled());
    // On the File menu, where a designer finds it.
    EXPECT_TRUE(frame->miFileSaveToSG->Visible());
    const std::string work = plat::sys::ToHost(frame->Module->WorkDirectory.Text());
    const std::string talk = ReadAll(work + "/kr_sample_talk.dlg");
    const std::string script = ReadAll(work + "/mod_onload.kss");
    ASSERT_FALSE(talk.empty());
    {
        ModalScript modal;
        ExpectSavegameChosen(modal);
        SaveToSavegame();
    }
    // The open module keeps its sources.
    EXPECT_TRUE(g_pExoResMan->Exists(CResRef("kr_sample_talk"), ExoTypeOfExtension("dlg")));
    frame->CloseModule(false);
    EXPECT_EQ(UnpackedFile(Savegame(), "kr_sample_talk.dlg"), talk);  // replaced
    EXPECT_EQ(UnpackedFile(Savegame(), "mod_onload.kss"), script);
    EXPECT_EQ(UnpackedFile(Savegame(), "kr_saved_only.utc"), "a saved creature");  // untouched
    EXPECT_EQ(UnpackedFile(Savegame(), "kr_clearing.are"), "<missing>");  // no areas
    EXPECT_NE(UnpackedFile(Savegame(), "module.ifo").find("SAVEGAME"), std::string::npos);
}

TEST_F(SavegameTest, FailuresAreReportedAndNothingIsWritten) {
    WriteSavegame();
    StartFrame();
    OpenSampleModule(UserModule("kr_sample.mod"));
    const std::string before = ReadAll(Savegame());
    const std::string work = plat::sys::ToHost(frame->Module->WorkDirectory.Text());
    {
        // Held by another program.
        plat::rtl::TFileStream holder(Win(Savegame()), plat::rtl::fmOpenReadWrite | plat::rtl::fmShareDenyWrite);
        ModalScript modal;
        modal.File(Match::Any(), Win(Savegame()));
        modal.Box(Match::Contains(u"quick.sav is in use"), Match::Exact(Tlk(63840)), IDOK, MB_OK | MB_ICONWARNING);
        SaveToSavegame();
    }
    EXPECT_EQ(ReadAll(Savegame()), before);
    {
        // A file of the module that cannot be read.
        plat::rtl::TFileStream holder(Win(work + "/kr_sample_talk.dlg"),
                                      plat::rtl::fmOpenReadWrite | plat::rtl::fmShareExclusive);
        ModalScript modal;
        ExpectSavegameChosen(modal);
        modal.Box(Match::Exact(Tlk(67418)), Match::Exact(Tlk(63840)), IDOK, MB_OK | MB_ICONWARNING);
        SaveToSavegame();
    }
    EXPECT_EQ(ReadAll(Savegame()), before);
    {
        // The packed savegame cannot be written.
        fs::create_directories(user + "/saves/quick.~sav");
        ModalScript modal;
        ExpectSavegameChosen(modal);
        modal.Box(Match::Exact(Tlk(67418)), Match::Exact(Tlk(63840)), IDOK);
        SaveToSavegame();
        fs::remove(user + "/saves/quick.~sav");
    }
    EXPECT_EQ(ReadAll(Savegame()), before);
    {
        // Not a saved game at all.
        std::ofstream(Savegame(), std::ios::binary) << "no savegame";
        ModalScript modal;
        ExpectSavegameChosen(modal);
        modal.Box(Match::Exact(Tlk(67409)), Match::Any(), IDOK);
        SaveToSavegame();
    }
    EXPECT_EQ(ReadAll(Savegame()), "no savegame");
    {
        // A new name: nothing to write into, and no empty file left behind.
        ModalScript modal;
        modal.File(Match::Any(), Win(user + "/saves/none.sav"));
        modal.Box(Match::Any(), Match::Any(), IDOK);
        SaveToSavegame();
    }
    EXPECT_FALSE(fs::exists(user + "/saves/none.sav"));
    EXPECT_TRUE(g_pExoResMan->Exists(CResRef("kr_sample_talk"), ExoTypeOfExtension("dlg")));
    frame->CloseModule(false);
}

}  // namespace
