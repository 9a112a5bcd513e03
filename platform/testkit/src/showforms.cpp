// Shows the sample dialog, or with "gallery" the control gallery, as a real
// window (run under Xvfb or a desktop).
#include <cstdio>
#include <cstring>

#include "plat/testkit/sampleforms.h"

int main(int argc, char** argv) {
    plat::ui::TApplication app(argc, argv);
    plat::ui::TForm* form = nullptr;
    if (argc > 1 && std::strcmp(argv[1], "gallery") == 0) form = new plat::testkit::TfrmGallery(&app);
    else form = new plat::testkit::TfrmSample(&app);
    int result = form->ShowModal();
    std::printf("modal result %d\n", result);
    return 0;
}
