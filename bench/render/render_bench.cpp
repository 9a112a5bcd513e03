// Console line execution, matrix stack work and indexed draws per second.

#include <benchmark/benchmark.h>
#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plat/gl/context.h"
#include "veyra/render/console.h"
#include "veyra/render/glrender.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/veyra.h"

namespace {

// All the console entries write to this one integer, as the benchmarks care about finding an entry
// and not about its value.
int g_value = 0;

// A table of a few thousand entries, as a module with many objects has.
std::vector<std::unique_ptr<ConsoleFunc>>& BigTable() {
    // Made once and kept in a static, so the entries live on while the benchmarks run. The
    // unique_ptrs keep each entry at a fixed address while the vector grows.
    static std::vector<std::unique_ptr<ConsoleFunc>> entries = [] {
        std::vector<std::unique_ptr<ConsoleFunc>> made;
        char name[32];
        for (int i = 0; i < 3000; ++i) {
            std::snprintf(name, sizeof name, "bench.entry%04d", i);
            made.push_back(std::make_unique<ConsoleFunc>(name, &g_value));
        }
        return made;
    }();
    return entries;
}

void ConsoleSetCacheHit(benchmark::State& state) {
    BigTable();
    // The line is the same on each pass, so from the second pass on the entry wanted is the one
    // used last.
    for (auto _ : state) benchmark::DoNotOptimize(VeyConsoleExecute("bench.entry2999 5"));
}
BENCHMARK(ConsoleSetCacheHit);

void ConsoleSetCacheMiss(benchmark::State& state) {
    BigTable();
    bool flip = false;
    for (auto _ : state) {
        // Two names take turns, so the entry wanted is never the one used just before, and
        // remembering the last entry doesn't help.
        benchmark::DoNotOptimize(VeyConsoleExecute(flip ? "bench.entry2999 5" : "bench.entry2998 5"));
        flip = !flip;
    }
}
BENCHMARK(ConsoleSetCacheMiss);

void MatrixPushMultiplyPop(benchmark::State& state) {
    veyMatrixMode(2);
    Matrix4x4 matrix;
    matrix.m[12] = 1.0f;
    for (auto _ : state) {
        // Push and pop are paired within a pass, so the stack keeps its depth however many passes
        // run, and the products don't build up.
        veyPushMatrix();
        veyMultMatrix(matrix);
        veyRotatef(10.0f, 0.0f, 0.0f, 1.0f);
        veyPopMatrix();
    }
}
BENCHMARK(MatrixPushMultiplyPop);

// A 64 x 64 target without a native window, whose Present throws the picture away, so no window
// system work enters the timing.
class Target : public plat::gl::WindowTarget {
public:
    unsigned long NativeWindow() const override { return 0; }
    plat::gl::Size ClientSize() const override { return {64, 64}; }
    void Present(const plat::gl::Image&) override {}
};

// A small grid mesh drawn through a 64 x 64 pbuffer, with texture-bind caching
// off (argument 0) and on (1).
void DrawElementsSmallMesh(benchmark::State& state) {
    // Target and engine are static because the function is called several times, at least once per
    // argument. Init is repeated on each call, since the context is deleted at the end.
    static Target target;
    static CVeyra* engine = VeyAcquireEngine();
    if (!engine->Init(&target, &target, 64, 64, 32, 60, false)) {
        state.SkipWithError("no GL context");
        return;
    }
    VeyConsoleExecute(state.range(0) != 0 ? "glCacheTextureBinds 1" : "glCacheTextureBinds 0");
    constexpr int kSide = 8;
    std::vector<float> positions;
    // 9 x 9 = 81 vertices for 8 x 8 cells. x / 4 - 1 maps 0..8 to -1..1.
    for (int y = 0; y <= kSide; ++y)
        for (int x = 0; x <= kSide; ++x) positions.insert(positions.end(), {x / 4.0f - 1, y / 4.0f - 1, 0.0f});
    std::vector<uint16_t> indices;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // A row holds 9 vertices, so the one above has index corner + 9. For x = 2, y = 1 the
            // corner is 11 and the triangles are 11, 12, 21 and 11, 21, 20. The 64 cells give 384
            // indices.
            const uint16_t corner = static_cast<uint16_t>(y * (kSide + 1) + x);
            indices.insert(indices.end(), {corner, static_cast<uint16_t>(corner + 1),
                                           static_cast<uint16_t>(corner + kSide + 2), corner,
                                           static_cast<uint16_t>(corner + kSide + 2),
                                           static_cast<uint16_t>(corner + kSide + 1)});
        }
    const int positionBuffer = veyBufferCreate(0, static_cast<int>(positions.size() * 4), 0, 0, nullptr);
    std::memcpy(veyBufferLock(positionBuffer, 0, 0, 0), positions.data(), positions.size() * 4);
    veyBufferUnlock(positionBuffer);
    const int indexBuffer = veyBufferCreate(1, static_cast<int>(indices.size() * 2), 0, 0, nullptr);
    std::memcpy(veyBufferLock(indexBuffer, 0, 0, 0), indices.data(), indices.size() * 2);
    veyBufferUnlock(indexBuffer);
    veyEnableVertexArray(7);
    for (auto _ : state) {
        // The position buffer is set again before each draw, so its cost is part of every pass.
        veyPositionPointer(12, positionBuffer);
        veyDrawElements(3, static_cast<int>(indices.size()), 0, indexBuffer);
    }
    // Waits for the queued draws before their buffers are freed. It stands after the loop, so this
    // wait is not timed.
    glFinish();
    veyDisableVertexArray(7);
    veyBufferFree(positionBuffer);
    veyBufferFree(indexBuffer);
    // Comes last, because freeing the buffers still needs the context.
    plat::gl::DeleteContext(engine->GetContext());
}
BENCHMARK(DrawElementsSmallMesh)->Arg(0)->Arg(1);

}  // namespace
