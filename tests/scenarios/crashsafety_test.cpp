// A designer's session ended by SIGKILL with changes not saved into the module file: the next
// start offers the work folder left behind, recovering brings the area saved into it back, and
// the module file is the one saved last, byte for byte. The killed session is this program run
// again on the same folders (CrashSafety.KilledSession), talking to the test through two pipes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/framainpalette.h"
#include "objects/gitfile.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "scenariofixture.h"
#include "services/krtoptions.h"
#include "services/tlkstrings.h"
#include "viewer/viewerarea.h"

extern char** environ;

namespace {

using namespace plat::ui;
using plat::testkit::Match;
using plat::testkit::ModalScript;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One line from the other side; empty when it is gone.
std::string ReadLine(int fd) {
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1) {
        if (c == '\n') return line;
        line += c;
    }
    return line;
}

void WriteLine(int fd, const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

class CrashSafety : public krtest::ScenarioTest {
protected:
    void SetUp() override {
        const char* child = std::getenv("KR_SCENARIO_CHILD");
        if (child == nullptr) {
            ScenarioTest::SetUp();
            return;
        }
        // The killed session works on the folders of the test that started it.
        const std::string folders = child;
        install = folders.substr(0, folders.find('|'));
        user = folders.substr(folders.find('|') + 1);
        StartUpArguments.Arguments = {"-userdirectory", user};
        StartUpArguments.ProgramFolder = Win(install + "/bin/linux");
    }
    size_t Placeables() { return viewer->InstanceFile->PlaceableList.size(); }
};

// The session the test kills: the sample module opened, a chest placed and the module saved;
// then a second chest placed and the area saved into the work folder as the designer opens
// another area, a third chest placed before a tick of the backup timer and a fourth after it,
// left in the view. It then waits to be killed.
TEST_F(CrashSafety, KilledSession) {
    if (std::getenv("KR_SCENARIO_CHILD") == nullptr) GTEST_SKIP() << "the session CrashSafety.RecoversAfterSigkill kills";
    const int in = std::atoi(std::getenv("KR_SCENARIO_IN")), out = std::atoi(std::getenv("KR_SCENARIO_OUT"));
    // The session's own scratch folder outlives it; the test removes it after the kill.
    WriteLine(out, folder.HostPath());
    StartShown();
    {
        ModalScript script;
        AnswerModuleSelect(script, "kr_sample");
        ExpectHakQuestion(script, IDYES);
        driver.Choose(frame->miFileOpen);
    }
    ASSERT_NE(frame->Module, nullptr);
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    viewer = frame->AreaViewer;
    driver.ProcessMessages();
    TfraMainPalette* pane = frame->fraPalettes;
    ChoosePalette(pane->tbPlaceables, pane->tvStandardPlaceables, "Chest");
    ClickGround(40.0f, 20.0f);
    driver.Choose(frame->miFileSave);
    ASSERT_FALSE(viewer->IsModified());
    WriteLine(out, "saved " + std::to_string(Placeables()));
    ASSERT_EQ(ReadLine(in), "go");

    ChoosePalette(pane->tbPlaceables, pane->tvStandardPlaceables, "Chest");
    ClickGround(44.0f, 24.0f);
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(67396)), Match::Any(), IDYES);
        ASSERT_TRUE(frame->SelectArea(CExoString("kr_ridge")));
    }
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    viewer = frame->AreaViewer;
    driver.ProcessMessages();
    ChoosePalette(pane->tbPlaceables, pane->tvStandardPlaceables, "Chest");
    ClickGround(36.0f, 16.0f);
    ASSERT_TRUE(viewer->IsModified());
    // The backup timer's tick: the area as it stands goes into the work folder.
    driver.AdvanceTime(static_cast<uint32_t>(KRTOptions->AutoBackupInterval) * 60000u);
    ChoosePalette(pane->tbPlaceables, pane->tvStandardPlaceables, "Chest");
    ClickGround(32.0f, 12.0f);
    Milestone("before-kill");
    WriteLine(out, "ready");
    ReadLine(in);  // never answered: the test kills the session here
    FAIL() << "the session was not killed";
}

TEST_F(CrashSafety, RecoversAfterSigkill) {
    if (std::getenv("KR_SCENARIO_CHILD") != nullptr) GTEST_SKIP();
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const std::string folders = "KR_SCENARIO_CHILD=" + install + "|" + user;
    const std::string inVar = "KR_SCENARIO_IN=" + std::to_string(toChild[0]);
    const std::string outVar = "KR_SCENARIO_OUT=" + std::to_string(fromChild[1]);
    std::vector<std::string> environment{folders, inVar, outVar};
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe", filter = "--gtest_filter=CrashSafety.KilledSession";
    char* argv[] = {program.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    close(toChild[0]);
    close(fromChild[1]);

    const std::string leftBehind = ReadLine(fromChild[0]);
    const std::string saved = ReadLine(fromChild[0]);
    ASSERT_EQ(saved.rfind("saved ", 0), 0u) << "the session ended before its save";
    const size_t savedPlaceables = std::stoul(saved.substr(6));
    const std::string module = UserModule("kr_sample.mod");
    const std::string savedBytes = ReadAll(module);
    WriteLine(toChild[1], "go");
    const std::string ready = ReadLine(fromChild[0]);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(toChild[1]);
    close(fromChild[0]);
    std::error_code error;
    if (std::filesystem::path(leftBehind).filename().string().rfind("krtest-", 0) == 0)
        std::filesystem::remove_all(leftBehind, error);
    ASSERT_EQ(ready, "ready") << "the session ended before its unsaved changes";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(ReadAll(module), savedBytes) << "the module file is not the one saved last";

    // The next start offers the work folder, naming its module by its file as the title does;
    // Yes opens it as the module, saved nowhere yet.
    StartFrame();
    {
        ModalScript script;
        const UString question = plat::rtl::ToUString(std::string(FormatTlkString(8098, "kr_sample.mod").Text()));
        script.Box(Match::Exact(question), Match::Any(), IDYES, MB_YESNOCANCEL | MB_ICONQUESTION);
        ExpectHakQuestion(script, IDYES);
        ShowStarted();
        script.VerifyAllUsed();
    }
    ASSERT_NE(frame->Module, nullptr);
    EXPECT_EQ(frame->Modified, 1);
    EXPECT_TRUE(frame->actSave->Enabled());
    EXPECT_EQ(frame->Caption().back(), u'*');
    Milestone("recovery-offered-and-taken");
    Open("kr_clearing");
    EXPECT_EQ(Placeables(), savedPlaceables + 2) << "the area as at the backup timer's last tick is back";
    Milestone("recovered-area");
    EXPECT_EQ(ReadAll(module), savedBytes);

    // File > Exit asks before the recovered work goes; Cancel keeps it open.
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(67395)), Match::Any(), IDCANCEL);
        driver.Choose(frame->miFileExit);
        script.VerifyAllUsed();
    }
    ASSERT_NE(frame->Module, nullptr);
    EXPECT_TRUE(frame->Visible());

    // Save asks for a name, as for a new module; the saved file opens with the recovered area.
    SaveNewModuleAs(u"kr_rescued");
    EXPECT_EQ(frame->Modified, 0);
    ASSERT_TRUE(std::filesystem::exists(UserModule("kr_rescued.mod")));
    EXPECT_EQ(ReadAll(module), savedBytes) << "the old module file is left as it was";
    frame->CloseModule(true);
    ASSERT_EQ(frame->Module, nullptr);
    OpenSampleModule(UserModule("kr_rescued.mod"));
    Open("kr_clearing");
    EXPECT_EQ(Placeables(), savedPlaceables + 2) << "the saved module holds the recovered area";
}

}  // namespace
