// Shows the sample form as a real window (run under Xvfb or a desktop).
#include <cstdio>

#include "plat/testkit/sampleforms.h"

int main(int argc, char** argv) {
    plat::ui::TApplication app(argc, argv);
    auto* form = new plat::testkit::TfrmSample(&app);
    int result = form->ShowModal();
    std::printf("modal result %d\n", result);
    return 0;
}
