// Reading and post-processing a generated text model of a few thousand faces
// (faces per second), and the text reading alone (bytes per second) against a
// memcpy of the same bytes.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/resourcestream.h"

namespace {

constexpr int kGrid = 40;  // 40 x 40 quads: 3200 faces

// A grid of quads as one mesh of the given kind, one smoothing group.
std::string GridModel(const char* kind) {
    std::string text = "newmodel bench\nbeginmodelgeom bench\nnode dummy bench\n  parent NULL\nendnode\n";
    text += std::string("node ") + kind + " grid\n  parent bench\n  bitmap kr_swatch\n";
    const int side = kGrid + 1;
    text += "  verts " + std::to_string(side * side) + "\n";
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            text += "    " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string((x * y) % 3) + "\n";
    text += "  tverts " + std::to_string(side * side) + "\n";
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            text += "    " + std::to_string(x / double(kGrid)) + " " + std::to_string(y / double(kGrid)) + " 0\n";
    text += "  faces " + std::to_string(2 * kGrid * kGrid) + "\n";
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) {
            const int a = y * side + x, b = a + 1, c = a + side + 1, d = a + side;
            const std::string v1 = std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
            const std::string v2 = std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d);
            text += "    " + v1 + " 1 " + v1 + " 1\n    " + v2 + " 1 " + v2 + " 1\n";
        }
    }
    text += "endnode\nendmodelgeom bench\ndonemodel bench\n";
    return text;
}

const std::string* g_served = nullptr;

void* Serve(const char*, const char*, int* size) {
    void* data = std::malloc(g_served->size());
    std::memcpy(data, g_served->data(), g_served->size());
    *size = static_cast<int>(g_served->size());
    return data;
}
void Close(void* data) { std::free(data); }

void ReadOnce() {
    Model* model = Model::FindOrLoad("bench");
    benchmark::DoNotOptimize(model);
    MaxTree::Free(model);
}

void Install(const std::string& text) {
    g_served = &text;
    VeyResourceOpenHook = &Serve;
    VeyResourceCloseHook = &Close;
}

void ModelReadAndPostProcess(benchmark::State& state) {
    static const std::string text = GridModel("trimesh");
    Install(text);
    for (auto _ : state) ReadOnce();
    state.SetItemsProcessed(state.iterations() * 2 * kGrid * kGrid);
}
BENCHMARK(ModelReadAndPostProcess)->Unit(benchmark::kMillisecond);

// A skin defers its merge and buffers, so reading it is almost all text.
void ModelReadTextOnly(benchmark::State& state) {
    static const std::string text = GridModel("skin");
    Install(text);
    for (auto _ : state) ReadOnce();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(ModelReadTextOnly)->Unit(benchmark::kMillisecond);

void ModelTextMemcpyBaseline(benchmark::State& state) {
    static const std::string text = GridModel("skin");
    std::vector<char> copy(text.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(ModelTextMemcpyBaseline);

}  // namespace
