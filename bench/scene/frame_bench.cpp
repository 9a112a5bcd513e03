// Frames per second of a generated 32 x 32 tile scene with two hundred
// animated objects rendered through a camera into a 640 x 480 pbuffer (each
// frame finished with veyFinish), against frames that only clear the same
// pbuffer, and the visibility pass of that scene alone.

#include <benchmark/benchmark.h>

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat/gl/context.h"
#include "shaderfolder.h"
#include "support/modelcleanup.h"
#include "support/servedtext.h"
#include "support/tilemodels.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/veyra.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/frameview.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/renderlists.h"
#include "veyra/scene/scene.h"

namespace {

// Sets up an offscreen engine target and a generated scene, then times whole frames, bare clears
// and the visibility pass separately. Each benchmark calls StartEngine first and gives up if there
// is no context; the two that need a scene then build a TileFrame, which serves the model texts
// for as long as its objects live. Shaders are installed during static initialisation, ahead of
// any engine start. Set-up and teardown lie outside the timed loops.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kGrid = 32;
constexpr int kObjects = 200;
constexpr float kFrame = 1.0f / 60.0f;

class Target : public plat::gl::WindowTarget {
public:
    // There is no window behind this target: the handle is zero, the size is fixed and presented
    // images are dropped.
    unsigned long NativeWindow() const override { return 0; }
    plat::gl::Size ClientSize() const override { return {kWidth, kHeight}; }
    void Present(const plat::gl::Image&) override {}
};

std::string WalkerText() {
    std::string text = "newmodel bf_walker\nsetsupermodel bf_walker NULL\nclassification character\n"
                       "beginmodelgeom bf_walker\nnode dummy bf_walker\n  parent NULL\nendnode\n";
    text += "node dummy bf_body\n  parent bf_walker\n  position 0 0 1\nendnode\n";
    // The only visible geometry hangs on bf_body, the node the walk moves, so the animation shows
    // in what is drawn.
    text += krtest::TileSquareNode("trimesh", "bf_torso", "bf_body", -0.4f, -0.4f, 0.4f, 0.4f, 0.5f, 1,
                                   "  bitmap bf_cloth\n");
    text += "endmodelgeom bf_walker\nnewanim walk bf_walker\n  length 2\n"
            "  node dummy bf_walker\n    parent NULL\n  endnode\n"
            "  node dummy bf_body\n    parent bf_walker\n"
            "    positionkey 3\n      0 0 0 1\n      1 0 1 1\n      2 0 0 1\n"
            "    orientationkey 3\n      0 1 0 0 0\n      1 0 0 1 0.5\n      2 1 0 0 0\n  endnode\n"
            "doneanim walk bf_walker\ndonemodel bf_walker\n";
    return text;
}

// Answers for the two generated models, ignoring case, and returns null for other names. The texts
// are function statics, so the returned pointers stay valid until the process exits.
const std::string* Served(const char* name) {
    static const std::string tile = krtest::TileModelText("bf_tile");
    static const std::string walker = WalkerText();
    if (strcasecmp(name, "bf_tile") == 0) return &tile;
    if (strcasecmp(name, "bf_walker") == 0) return &walker;
    return nullptr;
}

// The engine builds its programs at the first Init of the process: the sample
// shaders are served from the start, and the models in front of them.
const bool g_shadersServed = [] {
    // Runs as a static initialiser, before main. The true it yields only gives the flag a value
    // for StartEngine to test.
    rendertest::InstallShaderFolder(KR_SAMPLE_SHADER_DIR);
    return true;
}();

// The scene, its walkers and a camera looking over the grid at 60 degrees.
struct TileFrame {
    TileFrame() {
        scene = Scene::Create("bench_frames");
        scene->CreateTileGrid(kGrid, kGrid, 0, 0, 10.0f);
        for (int y = 0; y < kGrid; ++y)
            for (int x = 0; x < kGrid; ++x) {
                // Centre of the cell: x = 3, y = 0 gives (35, 5).
                const Vector cell(x * 10.0f + 5.0f, y * 10.0f + 5.0f, 0.0f);
                // The third argument cycles through 0 to 3, so tiles side by side get different
                // values.
                scene->AddTile("bf_tile", &cell, (x + y) % 4, 0, nullptr);
            }
        for (int i = 0; i < kObjects; ++i) {
            Gob* walker = VeyObjectCreate("bf_walker", nullptr, nullptr);
            if (walker == nullptr) continue;
            // Rows of twenty, 6 units apart: walker 45 is in column 5 of row 2, at (130, 52). All
            // two hundred lie within x 100 to 214 and y 40 to 94, in front of the camera.
            walker->SetPosition(Vector(100.0f + (i % 20) * 6.0f, 40.0f + (i / 20) * 6.0f, 0.0f));
            walker->PlayAnimation("walk", 1.0f, 0, static_cast<float>(i % 20) * 0.1f);
            walker->AddToScene(scene);
            walkers.push_back(walker);
        }
        camera = Camera::Create("bench_camera");
        camera->SetScene(scene);
        camera->SetViewport(0, 0, kWidth, kHeight);
        camera->SetNearFar(0.1f, 300.0f);
        camera->SetPosition(160.0f, -20.0f, 80.0f);
        // 0.8660254 and 0.5 are the cosine and sine of 30 degrees, half of the 60-degree turn
        // about the x axis.
        camera->SetOrientation(Quaternion{0.8660254f, 0.5f, 0.0f, 0.0f});
        const Vector focus(160.0f, 100.0f, 0.0f);
        scene->SetFocus(&focus);
    }
    ~TileFrame() {
        // The camera and the walkers refer to the scene, so they go before it. The cached models
        // are freed last, once the objects made from them are gone.
        delete camera;
        for (Gob* walker : walkers) delete walker;
        delete scene;
        krtest::FreeAllCachedModels();
    }
    // Declared with an initialiser so that the texts are already served when the constructor body
    // asks for tiles and walkers. As the first member it is also destroyed last.
    krtest::ServeTextsInFront served{&Served};
    Scene* scene = nullptr;
    Camera* camera = nullptr;
    std::vector<Gob*> walkers;
};

// Returns false after marking the benchmark as skipped; the caller must then return without
// entering its timed loop. Target and engine are statics shared by the benchmarks, while Init is
// called again for each run.
bool StartEngine(benchmark::State& state) {
    static Target target;
    static CVeyra* engine = VeyAcquireEngine();
    if (!g_shadersServed || !engine->Init(&target, &target, kWidth, kHeight, 32, 60, false)) {
        state.SkipWithError("no GL context");
        return false;
    }
    veyViewport(0, 0, kWidth, kHeight);
    return true;
}

void TileSceneFrame(benchmark::State& state) {
    if (!StartEngine(state)) return;
    TileFrame frame;
    for (auto _ : state) {
        // The scene advances before it is drawn, so each iteration renders a new step of the walk.
        frame.scene->Update(kFrame);
        veyClear(3);
        frame.camera->Render();
        // Inside the timed loop, so that drawing still queued counts towards the frame that issued
        // it.
        veyFinish();
    }
    state.SetItemsProcessed(state.iterations());
    // Read after the loop, so it reports what the last frame left in the list and not a sum over
    // frames.
    state.counters["visible objects"] = static_cast<double>(VisibleObjects.count);
}
// Wall-clock time, because work done by the graphics driver or device does not show up fully in
// this thread's CPU time.
BENCHMARK(TileSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Needs no TileFrame: the clear and the finish are the fixed cost contained in each TileSceneFrame
// iteration.
void ClearOnlyFrame(benchmark::State& state) {
    if (!StartEngine(state)) return;
    for (auto _ : state) {
        veyClear(3);
        veyFinish();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ClearOnlyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void VisibilityPassOnly(benchmark::State& state) {
    if (!StartEngine(state)) return;
    TileFrame frame;
    // One full render has to come first, since the view description on the next line is taken from
    // the camera it leaves behind.
    frame.camera->Render();  // the frustum planes in world space
    DescribeCameraView(frame.camera, &frame.scene->frameView);
    frame.scene->frameView.camera = frame.camera;
    for (auto _ : state) {
        // Neither scene nor camera changes between iterations, so the pass gets the same view each
        // time.
        frame.scene->PrepareFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(VisibilityPassOnly)->Unit(benchmark::kMillisecond);

}  // namespace
