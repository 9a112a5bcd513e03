#include "plat/testkit/uitest.h"

#include <cstdlib>

#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "plat/ui/forms.h"

namespace plat::testkit {

FakeClock& Clock() {
    static FakeClock clock;
    return clock;
}

int CheckNoFormsLeftOpen() {
    int open = 0;
    if (!ui::Screen) return 0;
    for (int i = 0; i < ui::Screen->FormCount(); ++i) {
        ui::TCustomForm* form = ui::Screen->Forms(i);
        if (!form->Visible()) continue;
        ++open;
        ADD_FAILURE() << "Form " << form->ClassName() << " \"" << rtl::ToUtf8(form->Caption()) << "\" was left open";
        form->Hide();
    }
    return open;
}

void UiTest::SetUp() {
    savedDirectory_ = std::make_unique<sys::ScopedCurrentDirectory>();
    const char* home = std::getenv("HOME");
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
