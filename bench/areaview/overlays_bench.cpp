// The area view's overlays per call under the headless GL view: the grid of a
// 32 x 32 area with inner lines and a 1,000-point polygon outline, each beside a
// bare lock and unlock of a buffer of the same byte count.
#include <benchmark/benchmark.h>

#include <memory>

#include "areaview/areaoverlays.h"
#include "objects/polygon.h"
#include "support/headlessview.h"
#include "veyra/render/renderapi.h"

namespace {

constexpr int kVertexBytes = 16;
constexpr int kGridVertices = 8 + 2 * 32 + 2 * 32;
constexpr int kOutlinePoints = 1000;
constexpr int kOutlineVertices = 2 * kOutlinePoints + 2;

krtest::HeadlessView& View() {
    static krtest::HeadlessView view;
    return view;
}

void FinishFrame() { glFinish(); }

void BM_DrawTileGrid32x32(benchmark::State& state) {
    if (!View().Ready()) return state.SkipWithError("no headless view");
    for (auto _ : state) DrawTileGrid(1, 32, 32, 0, 0);
    FinishFrame();
}
BENCHMARK(BM_DrawTileGrid32x32);

void BM_DrawPolygonOutline1000(benchmark::State& state) {
    if (!View().Ready()) return state.SkipWithError("no headless view");
    TKRPolygon polygon;
    for (int i = 0; i < kOutlinePoints; ++i)
        polygon.GroundOutline.Add(new Vector(static_cast<float>(i % 100), static_cast<float>(i / 100), 0.025f));
    for (auto _ : state) DrawPolygonOutline(&polygon, {10, 10, 0}, {}, {}, {1, 0, 0}, 0);
    FinishFrame();
}
BENCHMARK(BM_DrawPolygonOutline1000);

// The floor under both: refilling a dynamic buffer of the same size.
void BM_BareBufferLockUnlock(benchmark::State& state) {
    if (!View().Ready()) return state.SkipWithError("no headless view");
    const int bytes = static_cast<int>(state.range(0)) * kVertexBytes;
    int handle = -1;
    veyBufferCreate(0, bytes, 66, 17, &handle);
    for (auto _ : state) {
        void* data = veyBufferLock(handle, 0, 0, 1);
        benchmark::DoNotOptimize(data);
        veyBufferUnlock(handle);
    }
    veyBufferFree(handle);
    FinishFrame();
}
BENCHMARK(BM_BareBufferLockUnlock)->Arg(kGridVertices)->Arg(kOutlineVertices);

}  // namespace
