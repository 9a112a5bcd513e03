// Indexed draws per second through the lit textured program when one uniform
// group is dirty before each draw, against all groups dirty.

#include <benchmark/benchmark.h>
#include <GL/glew.h>

#include <cstring>

#include "plat/gl/context.h"
#include "shaderfolder.h"
#include "veyra/render/enginehooks.h"
#include "veyra/render/glrender.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/shaderprograms_internal.h"
#include "veyra/render/veyra.h"

namespace {

// The engine builds its programs on the first Init of the process, whichever
// benchmark makes it: the sample shaders are served from the start.
const bool g_shadersServed = [] {
    rendertest::InstallShaderFolder(KR_SAMPLE_SHADER_DIR);
    return true;
}();

class Target : public plat::gl::WindowTarget {
public:
    unsigned long NativeWindow() const override { return 0; }
    plat::gl::Size ClientSize() const override { return {64, 64}; }
    void Present(const plat::gl::Image&) override {}
};

class BenchScene : public VeyCurrentSceneView {
public:
    uint32_t FrameNumber() const override { return 1; }
    int WindPointSourceCount() const override { return 4; }
    VeyWindPointSource WindPointSource(int) const override { return {}; }
};

// Argument 0: only the current colour changes between draws; 1: every group.
void DrawLitWithDirtyGroups(benchmark::State& state) {
    static Target target;
    static CVeyra* engine = VeyAcquireEngine();
    if (!g_shadersServed || !engine->Init(&target, &target, 64, 64, 32, 60, false)) {
        state.SkipWithError("no GL context or no programs");
        return;
    }
    // Programs are built at their first use: the lit textured one is built here, outside the timing.
    shaderprograms::EnsureBuiltinProgram(7);
    if (GLRender::GetState().builtinPrograms[7].programName == 0) {
        state.SkipWithError("no GL context or no programs");
        return;
    }
    const int vertices = veyBufferCreate(0, 3 * 32, 0, 0, nullptr);
    const float corners[24] = {-1, -1, 0, 0, 0, 1, 0, 0, 1, -1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1};
    std::memcpy(veyBufferLock(vertices, 0, 0, 0), corners, sizeof corners);
    veyBufferUnlock(vertices);
    const int indices = veyBufferCreate(1, 6, 0, 0, nullptr);
    const uint16_t triangle[3] = {0, 1, 2};
    std::memcpy(veyBufferLock(indices, 0, 0, 0), triangle, sizeof triangle);
    veyBufferUnlock(indices);
    BenchScene scene;
    VeySetCurrentScene(&scene);
    veyEnable(5);
    veyEnableLight(0);
    for (int array : {0, 4, 7}) veyEnableVertexArray(array);
    const uint32_t groups = state.range(0) != 0 ? kDirtyNewProgram | kDirtySchemeRows : kDirtyColour;
    for (auto _ : state) {
        veyPositionPointer(32, vertices);
        veyNormalPointer(32, vertices);
        veyTexCoordPointer(32, vertices);
        GLRender::MarkDirty(groups);
        veyDrawElements(3, 3, 0, indices);
    }
    glFinish();
    for (int array : {0, 4, 7}) veyDisableVertexArray(array);
    veyDisable(5);
    VeySetCurrentScene(nullptr);
    veyBufferFree(vertices);
    veyBufferFree(indices);
    plat::gl::DeleteContext(engine->GetContext());
}
BENCHMARK(DrawLitWithDirtyGroups)->Arg(0)->Arg(1);

}  // namespace
