// The editor's start as the program's main routine runs it, for the start-up benchmark: the main
// window with the module named on the command line, then its entry area opened as a designer
// opens it. When the first frame of that area has been drawn, one line ("frame") goes to the
// descriptor named by KR_PROBE_REPORT_FD and the program shuts down as it always does.
// KR_PROBE_PROGRAM_FOLDER names the program folder (the installation is two folders above it).
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "conversation/dlgconversationsearch.h"
#include "editor/dlgscriptsearch.h"
#include "frame/dlgfindinstance.h"
#include "frame/frame.h"
#include "plat/rtl/exceptions.h"
#include "plat/sys/clock.h"
#include "plat/sys/paths.h"
#include "plat/sys/thread.h"
#include "plat/ui/forms.h"
#include "services/helpwindow.h"
#include "veyra/render/frameclock.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

// Set when the main window's idle pass ticked the frame clock with an area viewer to draw: that
// pass draws the viewer's frame right after the tick.
bool g_tickedWithArea = false;

uint32_t WatchingTick() {
    if (frmFrame != nullptr && frmFrame->AreaViewer != nullptr && frmFrame->AreaViewer->GLContext != nullptr)
        g_tickedWithArea = true;
    return plat::sys::TimeGetTime();
}

void Report(const char* line) {
    const char* fd = std::getenv("KR_PROBE_REPORT_FD");
    if (fd == nullptr) return;
    const std::string text = std::string(line) + "\n";
    if (write(std::atoi(fd), text.data(), text.size()) < 0) std::_Exit(3);
}

}  // namespace

int main(int argc, char** argv) {
    frmFrame = nullptr;
    std::unique_ptr<plat::sys::SingleInstance> instance = plat::sys::SingleInstance::TryAcquire("HalcyteToolsetMutex");
    if (!instance) {
        Report("busy");
        return 2;
    }

    TApplication application(argc, argv);
    for (int i = 1; i < argc; ++i) StartUpArguments.Arguments.emplace_back(argv[i]);
    const char* programFolder = std::getenv("KR_PROBE_PROGRAM_FOLDER");
    StartUpArguments.ProgramFolder = programFolder != nullptr ? plat::sys::FromHost(programFolder) : std::string();
    VeySetFrameClockSource(&WatchingTick);
    int status = 0;
    try {
        application.Initialize();
        application.CreateForm(frmFrame);
        application.CreateForm(dlgFindInstance);
        application.CreateForm(frmHelp);
        application.CreateForm(dlgScriptSearch);
        application.CreateForm(dlgConversationSearch);
        // The message loop of Run, watching for the module, its entry area and the first frame.
        frmFrame->Show();
        bool areaAsked = false;
        for (;;) {
            application.HandleMessage();
            if (g_tickedWithArea) break;
            if (!areaAsked && frmFrame->Module != nullptr) {
                areaAsked = true;
                CExoString entry;
                frmFrame->GetModuleEntryArea(entry);
                if (!frmFrame->SelectArea(entry)) {
                    status = 4;
                    break;
                }
            }
            if (!areaAsked && !frmFrame->StartUpPending && frmFrame->Module == nullptr) {
                status = 5;  // the module did not open
                break;
            }
        }
        Report(status == 0 ? "frame" : "failed");
        instance.reset();
    } catch (const plat::rtl::Exception& e) {
        Report("failed");
        application.ShowException(e);
        status = 6;
    }
    VeySetFrameClockSource(nullptr);
    frmHelp = nullptr;
    dlgScriptSearch = nullptr;
    dlgConversationSearch = nullptr;
    if (frmFrame) frmFrame->Shutdown();
    return status;
}
