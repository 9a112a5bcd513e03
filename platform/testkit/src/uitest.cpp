/*
 * Routes shell opens and process starts into hooks that fail the test or, while a ShellRecorder is
 * installed, note the request and answer with its chosen result. Each UiTest works in a folder
 * under HOME, and its teardown drains messages before reporting forms still visible.
 */
#include "plat/testkit/uitest.h"

#include <cstdlib>

#include "plat/rtl/sysutils.h"
#include "plat/sys/error.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "plat/sys/process.h"
#include "plat/ui/forms.h"

namespace plat::testkit {

FakeClock& Clock() {
    static FakeClock clock;
    return clock;
}

void InstallStrictShell() {
    sys::SetShellOpener([](const std::string& url) {
        ADD_FAILURE() << "Unexpected ShellOpen of " << url << " (no ShellRecorder)";
        return false;
    });
    sys::SetSpawnHook([](const std::string& program, const std::vector<std::string>&) {
        ADD_FAILURE() << "Unexpected start of " << program << " (no ShellRecorder)";
        return false;
    });
}

ShellRecorder::ShellRecorder() {
    sys::SetShellOpener([this](const std::string& url) {
        opened_.push_back(url);
        return succeed;
    });
    sys::SetSpawnHook([this](const std::string& program, const std::vector<std::string>& argv) {
        spawned_.push_back(Spawn{program, argv});
        // Set before returning false, so the caller can read the simulated error code.
        if (!succeed) sys::SetLastError(failure);
        return succeed;
    });
}

// The recorder's lambdas capture this, so they must be replaced before it dies.
ShellRecorder::~ShellRecorder() { InstallStrictShell(); }

int CheckNoFormsLeftOpen() {
    int open = 0;
    if (!ui::Screen) return 0;
    for (int i = 0; i < ui::Screen->FormCount(); ++i) {
        ui::TCustomForm* form = ui::Screen->Forms(i);
        if (!form->Visible()) continue;
        ++open;
        ADD_FAILURE() << "Form " << form->ClassName() << " \"" << rtl::ToUtf8(form->Caption()) << "\" was left open";
        // Hidden once reported, so a later check does not count it again.
        form->Hide();
    }
    return open;
}

void UiTest::SetUp() {
    // Created before the directory changes below; TearDown releases it last.
    savedDirectory_ = std::make_unique<sys::ScopedCurrentDirectory>();
    const char* home = std::getenv("HOME");
    // Without HOME this gives /tmp/work.
    folder_ = sys::FromHost(std::string(home ? home : "/tmp") + "/work");
    sys::ForceDirectories(folder_);
    sys::SetCurrentDirectory(folder_);
}

void UiTest::TearDown() {
    driver.ProcessMessages();
    CheckNoFormsLeftOpen();
    savedDirectory_.reset();
}

}  // namespace plat::testkit
