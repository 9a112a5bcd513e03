// Frames per second of the area viewer drawn offscreen: the scene update, render, grid,
// overlays and ghosts of one frame, on the sample area and on a generated 32 x 32 area with
// 1,000 placed waypoints, beside a plain clear-and-swap loop on the same surface.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "exobase/tlktable.h"
#include "module/area.h"
#include "module/erffile.h"
#include "module/undomanager.h"
#include "objects/baseitems.h"
#include "objects/ruletables.h"
#include "objects/waypointinstance.h"
#include "plat/sys/paths.h"
#include "plat/ui/forms.h"
#include "services/tlkstrings.h"
#include "support/modelcleanup.h"
#include "support/scratchfolder.h"
#include "veyra/render/frameclock.h"
#include "veyra/render/veyrainterface.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "viewer/viewerarea.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;

void EnsureApplication() {
    static TApplication* application = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Mesa then renders in software, so the figures do not depend on a graphics card; the null
        // OpenAL driver below removes the need for a sound device. Values already in the
        // environment win.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        static int argc = 1;
        static char name[] = "viewer_bench";
        static char* argv[] = {name, nullptr};
        return new TApplication(argc, argv);
    }();
    (void)application;
}

// The sample game copied into a scratch folder with the services the viewer reads, and a
// 640 x 480 viewer on kr_clearing; `generated` grows the area to 32 x 32 and places 1,000
// waypoints on it.
class ViewerScene {
public:
    // The order matters: folders and aliases first, then the tables and the globals pointing at
    // them, then the viewer, which opens its area by a path in the work folder. Everything here
    // runs before the timed loops.
    explicit ViewerScene(bool generated) {
        EnsureApplication();
        install_ = folder_.MakeSubfolder("install");
        // Not made beforehand: the recursive copy below creates it.
        user_ = folder_.HostPath() + "/user";
        for (const auto& entry : fs::directory_iterator(KR_SAMPLEGAME_DIR)) {
            if (entry.path().filename() == "bin") continue;
            fs::copy(entry.path(), fs::path(install_) / entry.path().filename(), fs::copy_options::recursive);
        }
        fs::copy(KR_SAMPLEUSER_DIR, user_, fs::copy_options::recursive);
        services_.AddFolderAlias("HD0INSTALL", install_);
        services_.AddFolderAlias("HD0LOCINSTALL", install_);
        services_.AddFolderAlias("OVERRIDEINSTALL", install_ + "/ovr");
        services_.AddFolderAlias("HD0", user_);
        // This name goes through the HD0INSTALL alias, so the alias has to be defined already.
        services_.ResMan().AddKeyTable("HD0INSTALL:data\\krv_base");
        bridge_ = std::make_unique<CVeyraInterface>();
        talk_.OpenFile(CExoString("HD0LOCINSTALL:data\\dialog"));
        g_pTlkTable = &talk_;
        baseItems_.Load();
        g_pBaseItemArray = &baseItems_;
        cache_.LoadAll();
        g_pTwoDimArrays = &cache_;
        const std::string workHost = folder_.MakeSubfolder("work");
        // The same folder in two forms: the host form registers the resource folder, the converted
        // one serves the extraction and the area's path.
        const std::string work = plat::sys::FromHost(workHost);
        TERFFile::ExtractToDirectory(CExoString(plat::sys::FromHost(user_ + "/modules/kr_sample.mod").c_str()),
                                     CExoString(work.c_str()));
        services_.AddResourceFolder("WORKTEMP", workHost);
        g_pUndoManager = &undo_;
        undo_.SetNotification(&TArea::NotifyUndoChange);

        viewer = Create<TfrmViewerArea>(nullptr);
        viewer->ApplyViewSettings();
        viewer->SetClientWidth(640);
        viewer->SetClientHeight(480);
        viewer->Show();
        // Doubles from 2 to 1024, which turns on ten kinds; bit 1 is left as the viewer has it.
        for (int32_t bit = 2; bit <= 1024; bit <<= 1) viewer->SetKindVisible(bit, true);
        viewer->OpenFile(CExoString((work + "\\kr_clearing.are").c_str()));
        viewer->FormResize(viewer);
        // Needs the opened file, since it works on the viewer's Area and InstanceFile.
        if (generated) Generate();
        viewer->SetEditMode(7);
    }
    // Takes things down in dependency order: the viewer, the scene objects left over, the cached
    // models, then the bridge. The globals are cleared last, before the members they point at are
    // destroyed.
    ~ViewerScene() {
        viewer->Hide();
        delete viewer;
        // The count is read again on each turn, so the loop relies on a deleted object taking
        // itself off this list.
        List<Gob*>& objects = GobRegistry::Objects();
        while (objects.count > 0) delete objects[objects.count - 1];
        krtest::FreeAllCachedModels();
        // Reset by hand because, left to member destruction, it would go only after the tables
        // declared below it.
        bridge_.reset();
        g_pUndoManager = nullptr;
        g_pTwoDimArrays = nullptr;
        g_pBaseItemArray = nullptr;
        g_pTlkTable = nullptr;
    }

    // Owned by this scene, which deletes it in the destructor.
    TfrmViewerArea* viewer = nullptr;

private:
    void Generate() {
        // Each loop adds one edge at a time until its side reaches 32; a side already that long is
        // left alone.
        TArea& area = *viewer->Area;
        while (area.Height < 32) area.ResizeAddEdge(0, 1);
        while (area.Width < 32) area.ResizeAddEdge(1, 1);
        TGITFile& file = *viewer->InstanceFile;
        for (int i = 0; i < 1000; ++i) {
            // Points lie 10 units apart, starting 5 in from the edge, 32 to a row. Waypoint 33
            // stands at (15, 15) and the last, 999, at (75, 315), so the final row holds only 8.
            const float x = 5.0f + static_cast<float>(i % 32) * 10.0f;
            const float y = 5.0f + static_cast<float>(i / 32) * 10.0f;
            auto waypoint = std::make_unique<TKRWaypointInstance>(viewer->ViewScene, nullptr, 1.0f, 0.0f, 0.0f, 0.0f,
                                                                  x, y, 0.0f);
            waypoint->SetVisible(true);
            // The list takes ownership, so the waypoint must be made visible before the move
            // empties the pointer.
            file.WaypointList.push_back(std::move(waypoint));
        }
        // The middle of 32 tiles of 10 units, 320 / 2 on both axes.
        viewer->CenterCameraOn(Vector(160.0f, 160.0f, 0.0f));
    }

    krtest::ScratchFolder folder_;
    // Initialised from folder_, which therefore has to stay declared above it.
    krtest::BaseServices services_{folder_};
    std::string install_, user_;
    std::unique_ptr<CVeyraInterface> bridge_;
    CTlkTable talk_;
    CKRBaseItemArray baseItems_;
    TTwoDimArrays cache_;
    TCommand<TArea> undo_{nullptr, 8};
};

// The library may call a benchmark several times while it settles the iteration count, and each
// call builds and destroys a whole scene. That is why the destructor must leave nothing behind for
// the next one.
void DrawFrames(benchmark::State& state, bool generated) {
    ViewerScene scene(generated);
    for (auto _ : state) {
        VeyFrameClockTick();
        // The paint handler is called directly, so each iteration draws exactly one frame without
        // waiting for an event loop.
        scene.viewer->FormPaint(scene.viewer);
    }
    // kIsRate divides the count by the measured time, CPU time by default: 120 frames in 2 seconds
    // show as 60.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SampleAreaFrame(benchmark::State& state) { DrawFrames(state, false); }
BENCHMARK(BM_SampleAreaFrame)->Unit(benchmark::kMillisecond);

void BM_GeneratedAreaFrame(benchmark::State& state) { DrawFrames(state, true); }
BENCHMARK(BM_GeneratedAreaFrame)->Unit(benchmark::kMillisecond);

// The same surface only cleared and swapped: the floor under every offscreen frame.
void BM_ClearAndSwap(benchmark::State& state) {
    ViewerScene scene(false);
    // One full paint before timing keeps first-use work out of the loop.
    scene.viewer->FormPaint(scene.viewer);
    for (auto _ : state) {
        // glClear acts on whichever context is current, so this comes first; its cost is part of
        // the measured floor.
        scene.viewer->GLPanel->MakeCurrent();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        plat::gl::SwapBuffers(scene.viewer->GLPanel->Surface());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond);

}  // namespace
