// The test run's decisions and the game it starts, and the texture packs the
// engine reads as the game's settings choose them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/reshelper.h"
#include "frame/dlgmoduleselect.h"
#include "module/module.h"
#include "modulefixture.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/error.h"
#include "plat/testkit/fakes.h"
#include "services/krtoptions.h"
#include "veyra/render/texturebudget.h"
#include "veyra/render/veyrainterface.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::testkit::Match;
using plat::testkit::ModalScript;
using plat::testkit::ShellRecorder;

// SetUp writes this path into the platform file as Executable, and the tests expect it back both
// as the program spawned and as the first argument. The starts are read from a ShellRecorder.
constexpr const char* kGame = "/opt/korvessa/krmain";

class TestRunTest : public krtest::ModuleFrameTest {
protected:
    void SetUp() override {
        ModuleFrameTest::SetUp();
        const char* platformFile = std::getenv("KRTOOLSET_PLATFORM_INI");
        ASSERT_NE(platformFile, nullptr);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test starts the frame.
        std::ofstream(platformFile) << "[Game]\nExecutable=" << kGame << "\nPathStyle=host\n";
    }
    // A saved module with a start, open in the frame.
    void OpenFixture(const std::string& file) {
        WriteModuleFile(UserModule(file), [](TIFO& info) {
            info.Areas.push_back(std::make_unique<CResRef>("kr_area"));
            info.EntryArea = CResRef("kr_area");
        });
        frame->OpenModule(CExoString(Win(UserModule(file)).c_str()));
        ASSERT_NE(frame->Module, nullptr);
    }
    // The module is passed by name without its extension: opening "kr test run.mod" must give "kr
    // test run" as the last argument.
    std::vector<std::string> Expected(const std::string& module) const {
        return {kGame, "-userdirectory", user, "+TestNewModule", module};
    }
};

TEST_F(TestRunTest, SavedModuleStartsAtOnceAndModifiedOneAsks) {
    StartFrame();
    OpenFixture("kr test run.mod");
    // An empty answer means that no question is expected. savedFirst tells Yes from No: both
    // launch, but only Yes clears the modified mark.
    struct Case {
        const char* name;
        bool modified;
        std::optional<int> answer;
        bool launched;
        bool savedFirst;
    };
    const Case cases[] = {
        {"saved", false, std::nullopt, true, false},
        {"modified, Cancel", true, IDCANCEL, false, false},
        {"modified, No", true, IDNO, true, false},
        {"modified, Yes", true, IDYES, true, true},
    };
    // One frame serves all cases, so the window state and the mark are set anew each time; a case
    // that launched leaves the window minimized.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->SetWindowState(wsNormal);
        frame->SetModified(c.modified ? 1 : 0);
        ShellRecorder recorder;
        {
            ModalScript script;
            // The box is scripted only where the case has an answer, so the saved module has to
            // start without one.
            if (c.answer)
                script.Box(Match::Exact(Tlk(67395)), Match::Exact(Tlk(63391)), *c.answer, MB_YESNOCANCEL | MB_ICONWARNING);
            driver.Choose(frame->miTestModule);
        }
        ASSERT_EQ(recorder.Spawned().size(), c.launched ? 1u : 0u);
        if (c.launched) {
            EXPECT_EQ(recorder.Spawned()[0].program, kGame);
            // The blank in the module name stays inside its one argument.
            EXPECT_EQ(recorder.Spawned()[0].argv, Expected("kr test run"));
        }
        // With Cancel and No the mark stays 1, although No launches; with Yes it falls to 0
        // because the module was saved before the start.
        EXPECT_EQ(frame->Modified, c.modified && !c.savedFirst ? 1 : 0);
        EXPECT_EQ(frame->WindowState(), c.launched ? wsMinimized : wsNormal);
    }
    frame->SetModified(0);
}

TEST_F(TestRunTest, NeverSavedModuleAsksYesOrNoAndTakesTheNewName) {
    StartFrame();
    // The new module has no file yet, so the area and the entry area that OpenFixture writes to
    // disk are put into its info directly.
    frame->NewModule(CExoString("kr_unsaved"));
    frame->Module->ModuleInfo->Areas.push_back(std::make_unique<CResRef>("kr_area"));
    frame->Module->ModuleInfo->EntryArea = CResRef("kr_area");
    // This recorder spans both attempts: empty after No and one start after Yes, so the start
    // belongs to the second.
    ShellRecorder recorder;
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(67395)), Match::Any(), IDNO, MB_YESNO | MB_ICONWARNING);
        frame->miTestModuleClick(frame);
    }
    EXPECT_TRUE(recorder.Spawned().empty());
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(67395)), Match::Any(), IDYES, MB_YESNO | MB_ICONWARNING);
        // Yes leads on to the module dialog. Its OK is clicked with the name left as offered, so
        // the module must be saved and started as kr_unsaved.
        script.Form("TdlgModuleSelect", Match::Any(), [](TForm& form, plat::testkit::Driver& driver) {
            driver.Click(static_cast<TdlgModuleSelect&>(form).bOK);
        });
        frame->miTestModuleClick(frame);
    }
    ASSERT_EQ(recorder.Spawned().size(), 1u);
    EXPECT_EQ(recorder.Spawned()[0].argv, Expected("kr_unsaved"));
    EXPECT_TRUE(fs::exists(UserModule("kr_unsaved.mod")));
}

TEST_F(TestRunTest, MinimizeSettingAndAFailedStart) {
    StartFrame();
    OpenFixture("kr_fixture.mod");
    KRTOptions->MinimizeOnTest = false;
    {
        // The block ends this recorder before the failing one below is made.
        ShellRecorder recorder;
        frame->miTestModuleClick(frame);
        EXPECT_EQ(recorder.Spawned().size(), 1u);
        EXPECT_EQ(frame->WindowState(), wsNormal);
    }
    // The option has to be on again here. With it off the window would stay normal after any
    // start, and the last check could not show that a failed start does not minimize.
    KRTOptions->MinimizeOnTest = true;
    ShellRecorder recorder;
    recorder.succeed = false;
    ModalScript script;
    script.Box(Match::Contains(Tlk(112001)), Match::Exact(Tlk(63840)), IDOK, MB_OK | MB_ICONWARNING);
    frame->miTestModuleClick(frame);
    EXPECT_EQ(frame->WindowState(), wsNormal);
}

// A start that fails says which program was run, that the settings named it, and why it failed.
TEST_F(TestRunTest, AFailedStartNamesTheProgramAndTheReason) {
    StartFrame();
    OpenFixture("kr_fixture.mod");
    // SetUp has asserted that the variable is set, and gtest does not run the body after a fatal
    // failure there, so getenv does not return null here.
    const std::string platformFile = std::getenv("KRTOOLSET_PLATFORM_INI");
    struct Case {
        uint32_t error;
        std::string reason;
    };
    // The two named errors have sentences of their own; 8 stands for the rest, whose general
    // wording carries the number.
    const Case cases[] = {
        {plat::sys::kErrorFileNotFound, "there is no such file."},
        {plat::sys::kErrorAccessDenied, "the file is not a program that may be run."},
        {8, "the system refused to start it (error 8)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ShellRecorder recorder;
        recorder.succeed = false;
        recorder.failure = c.error;
        ModalScript script;
        script.Box(Match::Exact(plat::rtl::ToUString("The game could not be started.\n\nProgram: " + std::string(kGame) +
                                                     " (named by [Game] Executable in " + platformFile +
                                                     ")\nReason: " + c.reason)),
                   Match::Exact(Tlk(63840)), IDOK, MB_OK | MB_ICONWARNING);
        frame->miTestModuleClick(frame);
        script.VerifyAllUsed();
    }
}

TEST_F(TestRunTest, WithoutAModuleNothingStarts) {
    StartFrame();
    ShellRecorder recorder;
    // The handler is called directly because the menu item is disabled without a module; it has to
    // refuse by itself.
    frame->miTestModuleClick(frame);
    EXPECT_TRUE(recorder.Spawned().empty());
    EXPECT_FALSE(frame->miTestModule->Enabled());
}

class TexturePackTest : public krtest::ModuleFrameTest {
protected:
    // The file is rewritten whole on each call, and the choice takes effect when
    // SelectTexturePacks is called afterwards.
    void WriteGamePack(int pack) {
        std::ofstream(user + "/krv.ini") << "[Display Options]\nLanguage=en\nTexturePack=" << pack << "\n";
    }
    // The red, green and blue of the first pixel of tsm_grass as the resource manager serves it.
    std::vector<int> GrassPixel() {
        CResHelper<CRes, 3> grass{CResRef("tsm_grass")};
        // A missing resource or a failed Demand gives an empty vector, which is why callers check
        // for three values before indexing.
        const auto* data = static_cast<const uint8_t*>(grass.m_pRes ? grass.m_pRes->Demand() : nullptr);
        if (!data) return {};
        // The pixels follow 18 bytes plus as many as the first byte says, so a first byte of 4
        // puts them at 22. They are stored blue, green, red and are turned round here.
        const size_t first = 18 + data[0];
        std::vector<int> pixel = {data[first + 2], data[first + 1], data[first]};
        // The three values are copied out before this, as data belongs to the resource and Release
        // ends the Demand above.
        grass.m_pRes->Release();
        return pixel;
    }
};

TEST_F(TexturePackTest, PacksSetTheirSlotsAndMemory) {
    // Pack 2 and 3 files, copies of pack 1's.
    for (const char* name : {"tiles_tpb", "tiles_tpa", "textures_tpa"})
        fs::copy_file(install + "/data/txpk/textures_tpc.erf", install + "/data/txpk/" + std::string(name) + ".erf");
    StartFrame();
    // game goes into krv.ini and own into the toolset's options; useGame says which of the two
    // counts.
    struct Case {
        const char* name;
        int game;
        bool useGame;
        int own;
        std::vector<std::string> slots;  // slots 0, 1 and 2
        int limit;                       // -1: unchanged
    };
    // Packs 2 and 3 share textures_tpa and differ in their tiles. The limits are 14, 30 and 52
    // times 1048576. Pack 0 empties the slots yet sets the limit of pack 1, while pack 7 empties
    // them and leaves the limit alone.
    const Case cases[] = {
        {"game pack 1", 1, true, 0, {"TEXTUREINSTALL:tiles_tpc", "TEXTUREINSTALL:textures_tpc", ""}, 14680064},
        {"own pack 2, game ignored", 3, false, 2, {"TEXTUREINSTALL:tiles_tpb", "TEXTUREINSTALL:textures_tpa", ""},
         31457280},
        {"game pack 3", 3, true, 2, {"TEXTUREINSTALL:tiles_tpa", "TEXTUREINSTALL:textures_tpa", ""}, 54525952},
        {"pack 0", 0, true, 0, {"", "", ""}, 14680064},
        {"pack 7", 7, true, 0, {"", "", ""}, -1},
        {"own pack not loaded takes the game's", 1, false, kTexturePackNotLoaded,
         {"TEXTUREINSTALL:tiles_tpc", "TEXTUREINSTALL:textures_tpc", ""}, 14680064},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteGamePack(c.game);
        KRTOptions->UseGameTexturePack = c.useGame;
        KRTOptions->TexturePack = c.own;
        // This start value is 1048576, which no row expects as a limit, so a limit left unchanged
        // can be told from one that was set.
        VeySetMaxTextureMemory(1 << 20);
        frame->SelectTexturePacks();
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(std::string(CVeyraInterface::GetResourceFile(slot)), c.slots[static_cast<size_t>(slot)]) << slot;
        EXPECT_EQ(VeyGetMaxTextureMemory(), c.limit < 0 ? 1 << 20 : c.limit);
        // The option takes over the game's pack whenever that one was used: own 2 with game 3
        // becomes 3 if useGame is set and stays 2 if not.
        EXPECT_EQ(KRTOptions->TexturePack, c.useGame || c.own == kTexturePackNotLoaded ? c.game : c.own);
    }
    // The slots are the bridge's for the whole run: none is left to the next test.
    WriteGamePack(0);
    // The last case left this off and the option at pack 1, so without it the 0 just written would
    // not count and the slots would stay filled.
    KRTOptions->UseGameTexturePack = true;
    frame->SelectTexturePacks();
}

TEST_F(TexturePackTest, PackTextureWinsOverTheKeyArchive) {
    StartFrame();
    // The colour before this test selects a pack is kept, for the comparison at the end.
    const std::vector<int> base = GrassPixel();
    ASSERT_EQ(base.size(), 3u);
    EXPECT_GT(base[1], base[0]);  // green
    KRTOptions->UseGameTexturePack = true;
    WriteGamePack(1);
    frame->SelectTexturePacks();
    EXPECT_EQ(std::string(CVeyraInterface::GetResourceFile(1)), "TEXTUREINSTALL:textures_tpc");
    uint32_t kind = 0;
    ASSERT_TRUE(g_pExoResMan->Exists(CResRef("tsm_grass"), 3, &kind));
    EXPECT_EQ(kind, 3u);
    const std::vector<int> packed = GrassPixel();
    ASSERT_EQ(packed.size(), 3u);
    // The texture file of the pack is added last, so its blue copy is found first.
    EXPECT_GT(packed[2], packed[0]);
    EXPECT_GT(packed[2], packed[1]);
    // Pack 0 has to take the pack's file out again: the pixel must equal the first one exactly, so
    // the blue copy may no longer be served. It also leaves the slots empty.
    WriteGamePack(0);
    frame->SelectTexturePacks();
    EXPECT_EQ(GrassPixel(), base);
}

}  // namespace
