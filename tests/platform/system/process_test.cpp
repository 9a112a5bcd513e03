/*
 * Checks opening documents, launching the game, spawning programs and reading registry values from
 * settings. SetUp puts recorders in place of the shell opener and the spawn step, so a test can
 * inspect the address or argument list without starting anything. Tests that need a real spawn set
 * that hook back to null first. Settings are written to platform.ini, which the code under test
 * finds through an environment variable.
 */
#include "plat/sys/process.h"

#include <gtest/gtest.h>

#include "plat/sys/error.h"
#include "plat/sys/registry.h"
#include "system_fixture.h"

namespace plat::sys {
namespace {

using testing::SystemTest;

class ProcessTest : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        SetShellOpener([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
        SetSpawnHook([this](const std::string& program, const std::vector<std::string>& argv) {
            program_ = program;
            argv_ = argv;
            return true;
        });
    }
    void TearDown() override {
        // Both hooks capture this fixture, so they must be gone before it is destroyed.
        SetShellOpener(nullptr);
        SetSpawnHook(nullptr);
        SystemTest::TearDown();
    }
    // May be called again within a test: it rewrites the same file, and the next launch has to
    // follow the new text.
    void UsePlatformFile(const std::string& text) {
        WriteHostFile("platform.ini", text);
        platformIni_.emplace("KRTOOLSET_PLATFORM_INI", Host("platform.ini"));
    }

    std::vector<std::string> opened_;
    std::string program_;
    std::vector<std::string> argv_;
};

TEST_F(ProcessTest, ShellOpensOnlyWebAddressesAndExistingDocuments) {
    WriteHostFile("Help/Manual Page.html", "<html/>");
    EXPECT_TRUE(ShellOpen("https://example.org/a?b"));
    EXPECT_TRUE(ShellOpen("HTTP://example.org"));
    EXPECT_TRUE(ShellOpen(Win("help\\manual page.html") + "#scripts"));
    // The result uses the case found on disk, escapes the space as %20 and keeps the fragment
    // outside the file name.
    const std::string expectedFile = "file://" + Host("Help/Manual%20Page.html") + "#scripts";
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://example.org/a?b", "HTTP://example.org", expectedFile}));

    for (const std::string& refused : {std::string("javascript:alert(1)"), std::string("ftp://x"),
                                       Win("missing.html"), std::string("#anchor"), std::string("")}) {
        EXPECT_FALSE(ShellOpen(refused)) << refused;
    }
    // The count is still three, so no refused input reached the opener.
    EXPECT_EQ(opened_.size(), 3u);
}

TEST_F(ProcessTest, LaunchesTheConfiguredGameWithHostPaths) {
    UsePlatformFile("[Game]\r\nExecutable=/opt/game/run.sh\r\nArg1=--windowed\r\nPathStyle=host\r\n");
    MakeHostFolder("User Folder");
    ASSERT_TRUE(LaunchGame({"-userdirectory", Win("user folder"), "+TestNewModule", "My Module"}));
    EXPECT_EQ(program_, "/opt/game/run.sh");
    // The program comes first, then Arg1 from the settings, then the caller's arguments. The path
    // is translated, while "My Module" stays one argument despite its space.
    EXPECT_EQ(argv_, (std::vector<std::string>{"/opt/game/run.sh", "--windowed", "-userdirectory",
                                               Host("User Folder"), "+TestNewModule", "My Module"}));

    UsePlatformFile("[Game]\r\nExecutable=/opt/game/run.sh\r\n");
    ASSERT_TRUE(LaunchGame({Win("user folder")}));
    // Without PathStyle=host the Windows text is passed as it is.
    EXPECT_EQ(argv_, (std::vector<std::string>{"/opt/game/run.sh", Win("user folder")}));
}

TEST_F(ProcessTest, UnconfiguredLaunchLooksOnlyBesideTheProgram) {
    SetLastError(0);
    GameProgram tried;
    EXPECT_FALSE(LaunchGame({"+TestNewModule", "x"}, &tried));
    EXPECT_EQ(LastError(), kErrorFileNotFound);
    EXPECT_TRUE(program_.empty());
    EXPECT_FALSE(tried.fromSettings);
    // The substring starts at the last slash, so the folder is left open and the name is checked
    // whole. A program without a slash would make substr throw.
    EXPECT_EQ(tried.program.substr(tried.program.rfind('/')), "/krmain");
}

// A configured game that cannot run names the program and leaves the reason.
TEST_F(ProcessTest, AFailedLaunchNamesTheProgramAndWhy) {
    SetSpawnHook(nullptr);
    WriteHostFile("game.txt", "not a program");
    struct Case {
        std::string executable;
        uint32_t error;
    };
    // The first file exists but cannot be executed, the second is not there, and the two must give
    // different errors.
    const Case cases[] = {{Host("game.txt"), kErrorAccessDenied}, {Host("missing"), kErrorFileNotFound}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        UsePlatformFile("[Game]\r\nExecutable=" + c.executable + "\r\n");
        SetLastError(0);
        GameProgram tried;
        EXPECT_FALSE(LaunchGame({"x"}, &tried));
        EXPECT_EQ(LastError(), c.error);
        EXPECT_EQ(tried.program, c.executable);
        EXPECT_TRUE(tried.fromSettings);
    }
}

TEST_F(ProcessTest, SpawnsRealProgramsWithoutAShell) {
    SetSpawnHook(nullptr);
    // A shell would expand "$(not run)"; here it is handed over as plain text.
    EXPECT_TRUE(SpawnDetached("/bin/true", {"true", "$(not run)"}));
    SetLastError(0);
    EXPECT_FALSE(SpawnDetached(Win("no-such-program"), {"x"}));
    EXPECT_EQ(LastError(), kErrorFileNotFound);
}

TEST_F(ProcessTest, RegistryKeysComeFromThePlatformFile) {
    UsePlatformFile("[Registry\\HKLM\\SOFTWARE\\Maker\\Game]\r\nLocation=Z:\\opt\\game\r\n");
    // Callers leave out the HKLM part that the section name carries, and case does not matter.
    EXPECT_TRUE(RegistryKeyExists("software\\maker\\game"));
    std::string out;
    EXPECT_TRUE(RegistryReadString("SOFTWARE\\Maker\\Game", "location", out));
    EXPECT_EQ(out, "Z:\\opt\\game");
    SetLastError(0);
    EXPECT_FALSE(RegistryReadString("SOFTWARE\\Maker\\Game", "Missing", out));
    EXPECT_EQ(LastError(), kErrorFileNotFound);
    SetLastError(0);
    // A missing key leaves the same error as a missing value in a key that exists.
    EXPECT_FALSE(RegistryKeyExists("SOFTWARE\\Other"));
    EXPECT_EQ(LastError(), kErrorFileNotFound);
}

}  // namespace
}  // namespace plat::sys
