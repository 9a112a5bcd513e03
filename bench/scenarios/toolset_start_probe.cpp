// The editor's start as the program's main routine runs it, for the start-up benchmark: the main
// window with the module named on the command line, then its entry area opened as a designer
// opens it. When the first frame of that area has been drawn, one line ("frame") goes to the
// descriptor named by KR_PROBE_REPORT_FD and the program shuts down as it always does.
// KR_PROBE_PROGRAM_FOLDER names the program folder (the installation is two folders above it).
// With KR_PROBE_PALETTE_ROUNDS=N the Build's palette stage (every custom palette reloaded from
// the module and written into its work folder) then runs N times with that area open, and the
// line is "palettes STAGE FLOOR": the nanoseconds of the N stages, and of writing the same nine
// palette files N times with the GFF writer alone (the documents read once beforehand). With
// KR_PROBE_BUILD=1 the whole Build runs once instead (every pass but the spell check, without
// its dialog's questions), and the line is "build NANOSECONDS".
// With KR_PROBE_VIEW_SIZE=WxH the main window is then given that size at the screen's corner (on a
// display of that size it is maximised). With KR_PROBE_CAMERA_FRAMES=N the view draws N frames,
// each after one orbit step of the camera, and the line is "frames NANOSECONDS WIDTH HEIGHT" (the
// N frames and the view's size); with KR_PROBE_STAY=1 the line is "view LEFT TOP WIDTH HEIGHT"
// (the view on the screen) once the window has its size, and the program goes on as a designer's
// editor does until the benchmark closes the report pipe. With KR_PROBE_AREA_SWITCHES=N it
// switches between the module's areas N times (see AreaSwitches).
#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "conversationeditor/dlgconversationsearch.h"
#include "editor/dlgscriptsearch.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "frame/dlgfindinstance.h"
#include "frame/frame.h"
#include "module/module.h"
#include "plat/rtl/exceptions.h"
#include "plat/sys/clock.h"
#include "plat/sys/paths.h"
#include "plat/sys/thread.h"
#include "plat/ui/forms.h"
#include "services/dlgprogress.h"
#include "services/helpwindow.h"
#include "verify/verifymodule.h"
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

// The Build's palette stage `rounds` times under a box like the Build's, then the floor: the nine files it wrote, read once,
// written as often by the GFF writer alone into the work folder's own copies.
std::string PaletteStage(int rounds) {
    using Clock = std::chrono::steady_clock;
    const CExoString work = frmFrame->Module->WorkDirectory;
    // The Build runs the stage under the box it shows for its whole run, as here.
    TdlgProgress build(frmFrame, true);
    build.ShowCancel(true);
    build.Show();
    const auto begin = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        frmFrame->ReloadCustomPalettes();
        frmFrame->SaveCustomPalettes(work);
    }
    const auto stage = Clock::now() - begin;
    build.Hide();
    static const char* const kFiles[] = {"creaturepalcus", "doorpalcus",      "encounterpalcus",
                                         "itempalcus",     "placeablepalcus", "soundpalcus",
                                         "storepalcus",    "triggerpalcus",   "waypointpalcus"};
    std::vector<std::unique_ptr<CResGFF>> documents;
    // The files the stage wrote first are new to the work folder's source.
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    for (const char* name : kFiles) {
        auto gff = std::make_unique<CResGFF>(ExoTypeOfExtension(CExoString("itp")), "ITP ", CResRef(name));
        if (!gff->IsLoaded()) return "failed";
        documents.push_back(std::move(gff));
    }
    const auto floorBegin = Clock::now();
    for (int i = 0; i < rounds; ++i)
        for (size_t f = 0; f < documents.size(); ++f) {
            const std::string path = std::string(work.Text()) + "\\floor_" + kFiles[f] + ".itp";
            if (!documents[f]->WriteFile(path.c_str())) return "failed";
        }
    const auto floor = Clock::now() - floorBegin;
    const auto ns = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count(); };
    return "palettes " + std::to_string(ns(stage)) + " " + std::to_string(ns(floor));
}

// The Build of the open module as its dialog runs it, every pass on but the spell check.
std::string WholeBuild() {
    TdlgVerifyModule dialog(frmFrame, false, frmFrame->Module->ModuleInfo.get());
    for (int i = 0; i < kVerifyBoxCount; ++i)
        if (i != kBoxAdvanced) dialog.Box(static_cast<VerifyBox>(i))->SetChecked(true);
    dialog.xbSpellCheck->SetChecked(false);
    const auto begin = std::chrono::steady_clock::now();
    dialog.Run(true);
    const auto took = std::chrono::steady_clock::now() - begin;
    return "build " + std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count());
}

// Gives the main window the size KR_PROBE_VIEW_SIZE asks for and lets it lay out; false when the
// variable is malformed.
bool SizeMainWindow(TApplication& application) {
    const char* size = std::getenv("KR_PROBE_VIEW_SIZE");
    if (size == nullptr) return true;
    int width = 0, height = 0;
    if (std::sscanf(size, "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) return false;
    // On a display the window takes the screen of that size as a designer's maximised one does.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && std::string(platform) == "xcb")
        frmFrame->SetWindowState(wsMaximized);
    else
        frmFrame->SetBounds(0, 0, width, height);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) application.HandleMessage();
    return true;
}

// `frames` frames of the open area, each after one orbit step, as the camera's drag draws them.
std::string CameraFrames(int frames) {
    TfrmViewerArea* view = frmFrame->AreaViewer;
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        view->CameraOrbit(0, 1);
        view->FormPaint(view);
    }
    const auto took = std::chrono::steady_clock::now() - begin;
    return "frames " + std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()) + " " +
           std::to_string(view->GLPanel->ClientWidth()) + " " + std::to_string(view->GLPanel->ClientHeight());
}

// The process's resident memory in kilobytes.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// `switches` switches between the module's areas as the contents pane's double-click makes them,
// each drawn; after each, one line "switch N RSS HEAP" (kilobytes) on the standard output, and the
// report line "switches RSS2 RSSN HEAP2 HEAPN" (after the second and the last).
std::string AreaSwitches(TApplication& application, int switches) {
    std::vector<CExoString> areas;
    for (const auto& area : frmFrame->Module->ModuleInfo->Areas) areas.push_back(area->CopyToString());
    if (areas.size() < 2) return "failed";
    long rss2 = 0, heap2 = 0, rss = 0, heap = 0;
    for (int i = 1; i <= switches; ++i) {
        if (!frmFrame->SelectArea(areas[static_cast<size_t>(i) % areas.size()])) return "failed";
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) application.HandleMessage();
        rss = ResidentKb();
        heap = static_cast<long>(mallinfo2().uordblks / 1024);
        std::printf("switch %d %ld %ld\n", i, rss, heap);
        std::fflush(stdout);
        if (i == 2) rss2 = rss, heap2 = heap;
    }
    return "switches " + std::to_string(rss2) + " " + std::to_string(rss) + " " + std::to_string(heap2) + " " +
           std::to_string(heap);
}

// Runs the editor's loop, once the view's place went out, until the benchmark is done with it.
void Stay(TApplication& application) {
    TfrmViewerArea* view = frmFrame->AreaViewer;
    const TPoint corner = view->GLPanel->ClientToScreen(TPoint{0, 0});
    const std::string line = "view " + std::to_string(corner.X) + " " + std::to_string(corner.Y) + " " +
                             std::to_string(view->GLPanel->ClientWidth()) + " " +
                             std::to_string(view->GLPanel->ClientHeight());
    Report(line.c_str());
    // Until the benchmark closes its end of the report pipe; the editor then shuts down as it
    // always does, leaving no work folder behind for the next start to ask about.
    const char* fd = std::getenv("KR_PROBE_REPORT_FD");
    pollfd report{fd != nullptr ? std::atoi(fd) : -1, 0, 0};
    while (report.fd >= 0 && !(poll(&report, 1, 0) == 1 && (report.revents & (POLLERR | POLLHUP)) != 0))
        application.HandleMessage();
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
        const char* paletteRounds = std::getenv("KR_PROBE_PALETTE_ROUNDS");
        const char* cameraFrames = std::getenv("KR_PROBE_CAMERA_FRAMES");
        if (status == 0 && !SizeMainWindow(application)) status = 7;
        const char* areaSwitches = std::getenv("KR_PROBE_AREA_SWITCHES");
        if (status == 0 && areaSwitches != nullptr) {
            Report(AreaSwitches(application, std::max(2, std::atoi(areaSwitches))).c_str());
        } else if (status == 0 && cameraFrames != nullptr) {
            Report(CameraFrames(std::max(1, std::atoi(cameraFrames))).c_str());
        } else if (status == 0 && std::getenv("KR_PROBE_STAY") != nullptr) {
            Stay(application);
        } else if (status == 0 && std::getenv("KR_PROBE_BUILD") != nullptr) {
            Report(WholeBuild().c_str());
            // The Build marked the module modified; this run saves nothing.
            frmFrame->CloseModule(false);
        } else if (status == 0 && paletteRounds != nullptr) {
            Report(PaletteStage(std::max(1, std::atoi(paletteRounds))).c_str());
            // The stage marked the module modified, as the Build does; this run saves nothing.
            frmFrame->CloseModule(false);
        } else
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
