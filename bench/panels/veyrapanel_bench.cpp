/*
 * Measures how many frames per second an engine panel reaches offscreen, once animating a scene of
 * crates and once only clearing and swapping the same surface. Both benchmarks build a PanelScene
 * before their timed loop; it makes the application first, then the form, the panel and the
 * crates. The application is shared and outlives the scenes. GLEW's header stands first because it
 * has to come before any other OpenGL header.
 */
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "plat/ui/forms.h"
#include "support/modelcleanup.h"
#include "support/samplefolders.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyrapanel.h"

namespace {

using namespace plat::ui;

// The offscreen application every panel needs, made once.
void EnsureApplication() {
    static TApplication* application = [] {
        // The last argument 0 keeps a value already set in the environment, so a run can choose
        // another platform. Both variables have to be set before the application is made.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // Static, so that the arguments stay valid after the lambda returns, for as long as the
        // application lives.
        static int argc = 1;
        static char name[] = "panels_bench";
        static char* argv[] = {name, nullptr};
        return new TApplication(argc, argv);
    }();
    (void)application;
}

// A 640 x 480 engine panel on a shown form with nine sample crates ahead of its camera.
class PanelScene {
public:
    PanelScene() : served_(KR_SAMPLE_SHADER_DIR, KR_SAMPLE_MODEL_DIR) {
        EnsureApplication();
        form_ = new TForm(Application);
        form_->SetClientWidth(640);
        form_->SetClientHeight(480);
        panel = new TVeyraPanel(form_);
        panel->SetBounds(0, 0, 640, 480);
        form_->Show();
        for (int i = 0; i < 9; ++i) {
            Gob* crate = VeyObjectCreate("kr_box", nullptr, nullptr);
            if (crate == nullptr) continue;
            crate->AddToScene(panel->GetScene());
            // Three columns and three rows, 1.5 apart and centred on the axis: crate 5 stands at
            // (1.5, 0, 6).
            crate->SetPosition(Vector{static_cast<float>(i % 3 - 1) * 1.5f, static_cast<float>(i / 3 - 1) * 1.5f, 6.0f});
            crates_.push_back(crate);
        }
    }
    ~PanelScene() {
        // The crates go first, while the panel whose scene holds them still exists. The cached
        // models are freed last, when no crate can be using them.
        for (Gob* crate : crates_) delete crate;
        form_->Free();
        krtest::FreeAllCachedModels();
    }

    TVeyraPanel* panel = nullptr;

private:
    krtest::ServeSampleFolders served_;
    TForm* form_ = nullptr;
    std::vector<Gob*> crates_;
};

void BM_VeyraAnimate(benchmark::State& state) {
    PanelScene scene;
    for (auto _ : state) scene.panel->VeyraAnimate(0.016f);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VeyraAnimate)->Unit(benchmark::kMillisecond);

// The same surface only cleared and swapped: the floor under every offscreen frame.
void BM_ClearAndSwap(benchmark::State& state) {
    PanelScene scene;
    // One full frame is drawn up front, so that first-frame work stays out of the loop.
    scene.panel->VeyraAnimate(0.016f);
    for (auto _ : state) {
        scene.panel->MakeCurrent();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        plat::gl::SwapBuffers(scene.panel->Surface());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond);

}  // namespace
