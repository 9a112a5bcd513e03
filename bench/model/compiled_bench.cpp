// Compiled images: loading a model from its image against loading the same
// model from its text (models per second), and writing images against a
// memcpy of the image bytes (bytes per second).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gridmeshtext.h"
#include "veyra/model/compiledmodel.h"
#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/resourcestream.h"

namespace {

constexpr int kGrid = 20;  // 20 x 20 quads in each of four meshes: 3200 faces

// Four grid meshes of 800 faces under a dummy root, with an animation.
std::string BenchModel() {
    std::string text = "newmodel cbench\nbeginmodelgeom cbench\nnode dummy cbench\n  parent NULL\nendnode\n";
    for (int mesh = 0; mesh < 4; ++mesh)
        text += modelbench::GridMeshNode("trimesh", "grid" + std::to_string(mesh), "cbench", kGrid, mesh);
    text += "endmodelgeom cbench\nnewanim go cbench\n event 0.5 hit\n node dummy cbench\n  parent NULL\n"
            "  positionkey 2\n   0 0 0 0\n   1 1 1 1\n endnode\ndoneanim go cbench\ndonemodel cbench\n";
    return text;
}

const std::string* g_served = nullptr;

// The bytes are handed out in place, so that neither load pays for a copy.
void* Serve(const char*, const char*, int* size) {
    *size = static_cast<int>(g_served->size());
    return const_cast<char*>(g_served->data());
}
void Close(void*) {}

void Install(const std::string& bytes) {
    g_served = &bytes;
    VeyResourceOpenHook = &Serve;
    VeyResourceCloseHook = &Close;
}

const std::string& TextOfModel() {
    static const std::string text = BenchModel();
    return text;
}

const std::string& ImageOfModel() {
    static const std::string image = [] {
        Install(TextOfModel());
        Model* model = Model::FindOrLoad("cbench");
        std::vector<uint8_t> bytes;
        VeyCompileModelImage(model, bytes);
        MaxTree::Free(model);
        return std::string(bytes.begin(), bytes.end());
    }();
    return image;
}

void LoadOnce() {
    Model* model = Model::FindOrLoad("cbench");
    benchmark::DoNotOptimize(model);
    MaxTree::Free(model);
}

void ModelLoadFromText(benchmark::State& state) {
    Install(TextOfModel());
    for (auto _ : state) LoadOnce();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ModelLoadFromText)->Unit(benchmark::kMillisecond);

void ModelLoadFromCompiledImage(benchmark::State& state) {
    Install(ImageOfModel());
    for (auto _ : state) LoadOnce();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ModelLoadFromCompiledImage)->Unit(benchmark::kMicrosecond);

void CompiledImageWrite(benchmark::State& state) {
    Install(TextOfModel());
    Model* model = Model::FindOrLoad("cbench");
    std::vector<uint8_t> image;
    for (auto _ : state) {
        VeyCompileModelImage(model, image);
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
    MaxTree::Free(model);
}
BENCHMARK(CompiledImageWrite)->Unit(benchmark::kMicrosecond);

void CompiledImageMemcpyBaseline(benchmark::State& state) {
    const std::string& image = ImageOfModel();
    std::vector<char> copy(image.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), image.data(), image.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
}
BENCHMARK(CompiledImageMemcpyBaseline);

}  // namespace
