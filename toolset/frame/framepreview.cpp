// Start-up step 46: the main window's hidden preview window.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "frame/frame.h"
#include "frame/frameviewerlink.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/messages.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"
#include "viewer/frmpreview.h"

using namespace plat::ui;

namespace {

// Builds the preview window at start-up and keeps it hidden for later use, treating a thrown
// std::exception and a null result alike: an error box, then the end of the process.
constexpr uint32_t kStrRefPreviewFailed = 67739;
constexpr uint32_t kStrRefErrorCaption = 63838;

UString Tlk(uint32_t strRef) {
    const CExoString text = GetTlkString(strRef);
    return plat::rtl::ToUString(text.Text() ? text.Text() : "");
}

}  // namespace

void TfrmFrame::CreatePreviewWindow() {
    // The link is made before the window, which takes a pointer to it; one that already exists is
    // reused.
    if (!ViewerLink) ViewerLink = std::make_unique<TFrameViewerLink>(*this);
    TfrmPreview* preview = nullptr;
    try {
        preview = MakePreviewWindow(this, ViewerLink.get());
    } catch (const std::exception&) {
        preview = nullptr;
    }
    if (preview == nullptr) {
        StartUpPending = false;
        if (Application) Application->MessageBox(Tlk(kStrRefPreviewFailed), Tlk(kStrRefErrorCaption), MB_OK | MB_ICONERROR);
        // _Exit does not flush open streams as exit would, so that is done here first.
        std::fflush(nullptr);
        // As every failed start-up step: the process ends here.
        std::_Exit(1);
    }
    PreviewWindow = preview;
    preview->Hide();
}
