// main() of UI tests: offscreen Qt, C numbers, a fake clock, a strict modal
// host, and a private HOME, runtime folder and platform file for each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "plat/testkit/fakes.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/forms.h"

namespace {

void SetDefault(const char* name, const char* value) { setenv(name, value, 0); }

// Gives each test its own HOME, XDG_RUNTIME_DIR and platform file.
class PrivateFolders : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        char pattern[] = "/tmp/krt-ui-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) return;
        root_ = made;
        std::filesystem::create_directories(root_ + "/home/Documents");
        std::filesystem::create_directories(root_ + "/run");
        std::filesystem::permissions(root_ + "/run", std::filesystem::perms::owner_all);
        setenv("HOME", (root_ + "/home").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ + "/home/.config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root_ + "/home/Documents").c_str(), 1);
        setenv("KRTOOLSET_PLATFORM_INI", (root_ + "/platform.ini").c_str(), 1);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (root_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        root_.clear();
    }

private:
    std::string root_;
};

// The offscreen screen is 1280 x 1024 at 96 dpi, as the real-input suite's, rather than Qt's
// 800 x 600: windows open wholly on their screen, and the program's windows are designed for one
// that holds them. Given as the platform's argument, so the platform's name stays "offscreen".
std::string OffscreenScreenFile() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string(platform) != "offscreen") return {};
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("krt-ui-screen-" + std::to_string(getpid()) + ".json")).string();
    std::ofstream(path) << R"({"screens": [{"name": "kr", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
                        << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    SetDefault("QT_QPA_PLATFORM", "offscreen");
    SetDefault("TZ", "UTC");
    SetDefault("ALSOFT_DRIVERS", "null");
    SetDefault("LIBGL_ALWAYS_SOFTWARE", "1");
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    plat::sys::SetClockSource(&plat::testkit::Clock());
    const std::string screenFile = OffscreenScreenFile();
    std::vector<std::string> arguments(argv, argv + argc);
    if (!screenFile.empty()) {
        arguments.push_back("-platform");
        arguments.push_back("offscreen:configfile=" + screenFile);
    }
    std::vector<char*> qtArgv;
    for (std::string& a : arguments) qtArgv.push_back(a.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(arguments.size());
    auto* app = new plat::ui::TApplication(qtArgc, qtArgv.data());
    plat::testkit::InstallStrictShell();
    int result;
    {
        // Boxes no test scripted fail the test that opened them.
        plat::testkit::ModalScript strict;
        ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateFolders);
        result = RUN_ALL_TESTS();
    }
    delete app;
    if (!screenFile.empty()) std::filesystem::remove(screenFile);
    plat::sys::SetClockSource(nullptr);
    return result;
}
