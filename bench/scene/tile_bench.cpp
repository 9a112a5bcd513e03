// Placing one tile: the first placement of a model, which merges its meshes,
// against a later placement of the same, already merged model.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "support/modelcleanup.h"
#include "support/tilemodels.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/resourcestream.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/tiledata.h"

namespace {

constexpr const char* kModel = "bt_court";

// A floor, walk mesh and lights, and sixteen paving stones of one texture.
const std::string& ModelText() {
    // Built on the first call and kept, so the opens that follow copy finished text and don't
    // generate it again.
    static const std::string text = [] {
        krtest::TileModelOptions options;
        for (int i = 0; i < 16; ++i) {
            // The stones form a 4 by 4 grid with a pitch of 2.0, each 1.5 wide, which leaves gaps
            // of 0.5. Stone 6 is in column 2, row 1, so it runs from x = 0.0 to 1.5 and from y =
            // -2.0 to -0.5.
            const float x = -4.0f + static_cast<float>(i % 4) * 2.0f;
            const float y = -4.0f + static_cast<float>(i / 4) * 2.0f;
            options.extraNodes += krtest::TileSquareNode("trimesh", "bt_stone" + std::to_string(i), kModel, x, y,
                                                         x + 1.5f, y + 1.5f, 0.1f, 1, "  bitmap bt_stone\n");
        }
        return krtest::TileModelText(kModel, options);
    }();
    return text;
}

// Answers for kModel in any letter case with a malloc copy of the text, which CloseModel must
// free. The copy has no terminating zero, so the reader depends on *size. For other names it
// returns null and leaves *size alone.
void* OpenModel(const char* name, const char*, int* size) {
    if (strcasecmp(name, kModel) != 0) return nullptr;
    const std::string& text = ModelText();
    void* data = std::malloc(text.size());
    std::memcpy(data, text.data(), text.size());
    *size = static_cast<int>(text.size());
    return data;
}

void CloseModel(void* data) { std::free(data); }

// Both benchmarks declare this before they make a scene and delete the scene themselves, so the
// hooks stay in place for as long as a scene exists.
struct HookScope {
    HookScope() {
        VeyResourceOpenHook = &OpenModel;
        VeyResourceCloseHook = &CloseModel;
    }
    ~HookScope() {
        VeyResourceOpenHook = nullptr;
        VeyResourceCloseHook = nullptr;
        krtest::FreeAllCachedModels();
    }
};

const Vector kFirstCell(5.0f, 5.0f, 0.0f);
const Vector kSecondCell(15.0f, 5.0f, 0.0f);

void BM_AddTileFirstPlacement(benchmark::State& state) {
    HookScope hooks;
    for (auto _ : state) {
        state.PauseTiming();
        Scene* scene = Scene::Create("bench_tiles");
        scene->CreateTileGrid(2, 1, 0, 0, 10.0f);
        // Loading here, with the clock stopped, keeps reading the model text out of the measured
        // AddTile.
        Model::FindOrLoad(kModel);  // loaded, not yet merged
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene->AddTile(kModel, &kFirstCell, 1, 0, nullptr));
        state.PauseTiming();
        delete scene;  // the model goes with its last tile
        // Empties the model cache so that the next round's FindOrLoad starts again from an
        // unmerged model.
        krtest::FreeAllCachedModels();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddTileFirstPlacement);

void BM_AddTileLaterPlacement(benchmark::State& state) {
    HookScope hooks;
    Scene* scene = Scene::Create("bench_tiles");
    scene->CreateTileGrid(2, 1, 0, 0, 10.0f);
    scene->AddTile(kModel, &kFirstCell, 0, 0, nullptr);  // merges once and keeps the model
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene->AddTile(kModel, &kSecondCell, 1, 0, nullptr));
        state.PauseTiming();
        // Frees the second cell for the next round. The tile in the first cell stays, so the
        // merged model still has a user.
        scene->RemoveTile(&kSecondCell);
        state.ResumeTiming();
    }
    delete scene;
}
BENCHMARK(BM_AddTileLaterPlacement);

}  // namespace
