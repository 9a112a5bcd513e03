#include "framefixture.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "plat/sys/paths.h"
#include "plat/sys/sysinfo.h"
#include "plat/testkit/displaygrab.h"
#include "plat/testkit/uitest.h"

namespace krtest {

namespace fs = std::filesystem;

void FrameTest::SetUp() {
    install = folder.MakeSubfolder("install");
    user = folder.HostPath() + "/user";
    const fs::path built(KR_SAMPLEGAME_DIR);
    ASSERT_TRUE(fs::is_directory(built / "data")) << "the sample game is not built";
    for (const auto& entry : fs::directory_iterator(built)) {
        if (entry.path().filename() == "bin") continue;
        fs::copy(entry.path(), fs::path(install) / entry.path().filename(), fs::copy_options::recursive);
    }
    fs::create_directories(fs::path(install) / "bin" / "linux");
    fs::copy(KR_SAMPLEUSER_DIR, user, fs::copy_options::recursive);
    // The welcome dialog stays off at start-up unless a test asks for it. The settings' processor
    // (by default the first) binds the user-interface thread, which here is the test's own:
    // test processes running side by side would all share that one processor, so none is named.
    // The window is of its design size, as a designer left it, not maximised as at a first start.
    std::ofstream(SettingsFile(), std::ios::binary)
        << "[Start Up]\r\nShow Welcome=0\r\nCPU Affinity=-1\r\n" << kNormalWindowSettings;
    uint64_t system = 0;
    plat::sys::GetProcessAffinityMask(processors_, system);
    StartUpArguments.Arguments = {"-userdirectory", user};
    StartUpArguments.ProgramFolder = plat::sys::FromHost(install + "/bin/linux");
}

void FrameTest::TearDown() {
    CloseFrame();
    driver.ProcessMessages();
    plat::testkit::CheckNoFormsLeftOpen();
    StartUpArguments = {};
    // A test that wrote settings of its own without "CPU Affinity=-1" may have bound the thread.
    uint64_t now = 0, system = 0;
    if (processors_ != 0 && plat::sys::GetProcessAffinityMask(now, system) && now != processors_)
        plat::sys::SetThreadAffinityMask(processors_);
}

std::string FrameTest::SettingsFile() const {
    return user + "/" + plat::rtl::ExtractFileName(plat::rtl::ChangeFileExt(plat::sys::ProgramFile(), ".ini"));
}

TfrmFrame* FrameTest::StartFrame() {
    frame = plat::ui::Create<TfrmFrame>(plat::ui::Application);
    return frame;
}

void FrameTest::CloseFrame() {
    if (!frame) return;
    frame->Shutdown();
    frame->Hide();
    frame->Free();
    frame = nullptr;
}

void SaveFormPicture(plat::ui::TForm* form, plat::testkit::Driver& d, const char* name) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* folder = std::getenv("KRT_SCREENSHOT_DIR");
    if (platform && std::string(platform) == "xcb" && folder && *folder && plat::testkit::WaitForExposed(form)) {
        for (int i = 0; i < 5; ++i) d.Idle();
        const plat::testkit::Image image = plat::testkit::GrabFromDisplay(form);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string file =
            std::string(folder) + "/" + info->test_suite_name() + "." + info->name() + "." + name + ".png";
        EXPECT_TRUE(image.width > 0 && plat::testkit::SaveImage(image, file)) << file;
        return;
    }
    d.Screenshot(form, name);
}

std::string WorkFolderPath() {
    return plat::sys::ToHost(g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")).Text());
}

std::string LowerAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace krtest
