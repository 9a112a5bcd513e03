// Particles advanced and drawn per second for fifty fountains of two hundred
// particles each in a 640 x 480 pbuffer (each frame finished with veyFinish),
// against the same number of quads written by a plain loop into one buffer
// and drawn with one veyDrawTexturedQuads.

#include <benchmark/benchmark.h>

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat/gl/context.h"
#include "plat/sys/random.h"
#include "shaderfolder.h"
#include "support/modelcleanup.h"
#include "support/servedtext.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/veyra.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/particlebuffer.h"

namespace {

// Times two ways of putting ten thousand small quads on an offscreen target: real emitters that
// advance and draw their particles, and a bare loop that fills one vertex buffer. StartEngine
// gives both the same projection and must succeed first. Fountains brings its emitters up to the
// full particle count before timing and then stops births, so the work per frame stays constant.
// Both loops clear, open a particle pass, draw, close it and finish.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFountains = 50;
constexpr int kParticlesEach = 200;
constexpr int kParticles = kFountains * kParticlesEach;
constexpr float kFrame = 1.0f / 60.0f;

// A target without a window: zero handle, fixed size, and presented images are dropped.
class Target : public plat::gl::WindowTarget {
public:
    unsigned long NativeWindow() const override { return 0; }
    plat::gl::Size ClientSize() const override { return {kWidth, kHeight}; }
    void Present(const plat::gl::Image&) override {}
};

// A fountain thrown upwards that falls back, drawn additively as billboards.
const std::string& FountainText() {
    static const std::string text =
        "newmodel bp_fountain\nbeginmodelgeom bp_fountain\nnode dummy bp_fountain\n  parent NULL\nendnode\n"
        "node emitter bp_spray\n  parent bp_fountain\n  update Fountain\n  render Normal\n  blend Additive\n"
        "  texture bp_spark\n  birthrate 1000\n  lifeExp -1\n  velocity 4\n  randvel 1\n  spread 0.8\n"
        "  mass 0.5\n  sizeStart 0.2\n  sizeEnd 0.05\n  colorStart 1 0.9 0.5\n  colorEnd 1 0.3 0\n"
        "  alphaStart 1\n  alphaEnd 0\nendnode\nendmodelgeom bp_fountain\ndonemodel bp_fountain\n";
    return text;
}

// The engine builds its programs at the first Init of the process: the sample
// shaders are served from the start, and the model in front of them.
const bool g_shadersServed = [] {
    // Runs during static initialisation, before main and so before the first Init.
    rendertest::InstallShaderFolder(KR_SAMPLE_SHADER_DIR);
    return true;
}();

// Answers for the fountain model only, ignoring case; null for other names.
const std::string* Served(const char* name) {
    return strcasecmp(name, "bp_fountain") == 0 ? &FountainText() : nullptr;
}

// On failure the benchmark is already marked as skipped and the caller must return before its
// timed loop.
bool StartEngine(benchmark::State& state) {
    static Target target;
    static CVeyra* engine = VeyAcquireEngine();
    if (!g_shadersServed || !engine->Init(&target, &target, kWidth, kHeight, 32, 60, false)) {
        state.SkipWithError("no GL context");
        return false;
    }
    veyViewport(0, 0, kWidth, kHeight);
    veyMatrixMode(0);
    veyLoadIdentity();
    // 80 by 60 units over 640 by 480 pixels makes one unit 8 pixels both ways. The fountains'
    // origins, x -30 to 28.5 and y -20 to 16, lie inside this area.
    veyOrtho(-40.0, 40.0, -30.0, 30.0, -100.0, 100.0);
    veyMatrixMode(1);
    veyLoadIdentity();
    veyMatrixMode(2);
    veyLoadIdentity();
    return true;
}

// Fifty fountains on a grid, each spawned up to two hundred endless particles.
struct Fountains {
    Fountains() {
        // A fixed seed, so that the particles start from the same random sequence in each run.
        plat::sys::CrtSrand(1);
        for (int i = 0; i < kFountains; ++i) {
            Gob* object = VeyObjectCreate("bp_fountain", nullptr, nullptr);
            // A fountain that cannot be created is left out here; the benchmark notices by the
            // number of emitters.
            if (object == nullptr) continue;
            // Ten to a row: fountain 23 is in column 3 of row 2, at (-10.5, -2).
            object->SetPosition(Vector(-30.0f + (i % 10) * 6.5f, -20.0f + (i / 10) * 9.0f, 0.0f));
            objects.push_back(object);
            PartEmitter* emitter = object->FindPart("bp_spray")->AsEmitter();
            while (emitter->liveParticles.count < kParticlesEach) emitter->Advance(kFrame);
            // A birthrate of 1000 is about 17 births per sixtieth of a second, so the loop above
            // can overshoot 200. The surplus is taken off the end, deleting each particle before
            // the count drops past its slot.
            while (emitter->liveParticles.count > kParticlesEach) {
                delete emitter->liveParticles[emitter->liveParticles.count - 1];
                emitter->liveParticles.SetCount(emitter->liveParticles.count - 1);
            }
            // From here on they only move and draw.
            emitter->birthrate = 0.0f;
            emitters.push_back(emitter);
        }
    }
    ~Fountains() {
        // Deleting the objects takes their emitter parts along; the cached model is freed after
        // its last user.
        for (Gob* object : objects) delete object;
        krtest::FreeAllCachedModels();
    }
    // Constructed before the constructor body runs, so the model text is available to the first
    // creation.
    krtest::ServeTextsInFront served{&Served};
    std::vector<Gob*> objects;
    // Borrowed from the objects, so these must not be deleted on their own.
    std::vector<PartEmitter*> emitters;
};

void FountainsAdvancedAndDrawn(benchmark::State& state) {
    if (!StartEngine(state)) return;
    Fountains fountains;
    // The item count below assumes all fifty fountains, so a partial set is rejected instead of
    // giving a wrong rate.
    if (fountains.emitters.size() != static_cast<size_t>(kFountains)) {
        state.SkipWithError("the fountain model did not load");
        return;
    }
    for (auto _ : state) {
        veyClear(3);
        BeginParticlePass();
        for (PartEmitter* emitter : fountains.emitters) {
            emitter->Advance(kFrame);
            emitter->DrawParticles();
        }
        EndParticlePass();
        // Within the timed loop, so the drawing is counted along with the advancing.
        veyFinish();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(FountainsAdvancedAndDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainLoopQuads(benchmark::State& state) {
    if (!StartEngine(state)) return;
    const int vertices = kParticles * 4;
    // Created once and refilled each iteration, so allocation is not timed. Room for 40,000
    // vertices, four to a quad.
    const int buffer = veyBufferCreate(0, vertices * static_cast<int>(sizeof(ParticleVertex)), 66, 4113, nullptr);
    for (auto _ : state) {
        veyClear(3);
        BeginParticlePass();
        auto* out = static_cast<ParticleVertex*>(veyBufferLock(buffer, 0, 0, 1));
        for (int i = 0; i < kParticles; ++i) {
            // A hundred quads to a row: quad 250 is in column 50 of row 2, at (0, -19.2).
            const float x = -30.0f + static_cast<float>(i % 100) * 0.6f;
            const float y = -20.0f + static_cast<float>(i / 100) * 0.4f;
            // Corners run anticlockwise from the lower left; their signs also pick the texture
            // coordinate, 0 or 1.
            const float corners[4][2] = {{-0.1f, -0.1f}, {0.1f, -0.1f}, {0.1f, 0.1f}, {-0.1f, 0.1f}};
            for (int k = 0; k < 4; ++k) {
                ParticleVertex& v = out[i * 4 + k];
                v.u = corners[k][0] > 0.0f ? 1.0f : 0.0f;
                v.v = corners[k][1] > 0.0f ? 1.0f : 0.0f;
                v.colour = PackParticleColour(255.0f, 200.0f, 100.0f, 255.0f);
                v.x = x + corners[k][0];
                v.y = y + corners[k][1];
                v.z = 0.0f;
            }
        }
        // Writing ends here: the buffer is unlocked before it is drawn from, and out must not be
        // used afterwards.
        veyBufferUnlock(buffer);
        veyDrawTexturedQuads(buffer, vertices);
        EndParticlePass();
        veyFinish();
    }
    veyBufferFree(buffer);
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(PlainLoopQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
