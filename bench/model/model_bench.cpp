// Reading and post-processing a generated text model of a few thousand faces
// (faces per second), and the text reading alone (bytes per second) against a
// memcpy of the same bytes.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gridmeshtext.h"
#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/resourcestream.h"

namespace {

constexpr int kGrid = 40;  // 40 x 40 quads: 3200 faces

// A grid of quads as one mesh of the given kind, one smoothing group.
std::string GridModel(const char* kind) {
    std::string text = "newmodel bench\nbeginmodelgeom bench\nnode dummy bench\n  parent NULL\nendnode\n";
    text += modelbench::GridMeshNode(kind, "grid", "bench", kGrid, 0);
    text += "endmodelgeom bench\ndonemodel bench\n";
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
