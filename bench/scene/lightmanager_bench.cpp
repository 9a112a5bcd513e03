// One frame of light work for two hundred lights in view (collecting, ranking
// and selecting and loading the general pass) against copying the light list.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "veyra/model/modeldata.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/part.h"

namespace {

// Fills a LightManager with a regular field of lights of mixed kinds and runs the manager's
// per-frame steps on it while the viewpoint moves. LightField owns the model nodes and the lights,
// and hands the manager plain pointers to the lights. Both benchmarks build the same field outside
// their timed loops.
constexpr int kLightCount = 200;

struct LightField {
    LightField() {
        for (int i = 0; i < kLightCount; ++i) {
            auto* node = new MdlNodeLight("lamp");
            // The mix repeats every 12 lights. Fading goes with priorities 4 and 6, since both
            // follow the index's parity: light 5 is fading, has priority 4 and is not dynamic.
            node->fadingLight = i % 2;
            node->lightPriority = 3 + i % 4;
            auto* light = new PartLight(node, nullptr);
            // Twenty columns by ten rows at 4 units, so x runs to 76 and y to 36. The radius of 6
            // exceeds the spacing, so neighbouring lights overlap.
            light->position = {static_cast<float>(i % 20) * 4.0f, static_cast<float>(i / 20) * 4.0f, 2.0f};
            light->color = {0.5f, 0.4f, 0.3f};
            light->radius = 6.0f;
            light->isDynamic = i % 3 == 0 ? 1 : 0;
            nodes.push_back(node);
            lights.push_back(light);
            manager.AddLight(light);
        }
    }
    // Lights go first because each was built on its node.
    ~LightField() {
        for (PartLight* light : lights) delete light;
        for (MdlNodeLight* node : nodes) MdlNode::Delete(node);
    }
    LightManager manager;
    std::vector<MdlNodeLight*> nodes;
    std::vector<PartLight*> lights;
};

void BM_RankAndSelectLights(benchmark::State& state) {
    LightField field;
    float step = 0.0f;
    for (auto _ : state) {
        // The view wanders, so the ranking and the selection change.
        const Vector view{step, 20.0f, 10.0f};
        // Advances after the view was taken: x goes 0, 0.5 and so on up to 80.5, then starts again
        // at 0.
        step = step > 80.0f ? 0.0f : step + 0.5f;
        // The order matters: the last frame's visible lights are dropped before new ones are
        // collected, and ranking must precede selection.
        field.manager.ClearVisibleLights();
        field.manager.UpdateLightPositions();
        // The field is less than 100 units across, so a range of 1000 leaves no light out by
        // distance.
        field.manager.CollectNearbyLights(&view, 1000.0f);
        field.manager.Update(&view);
        field.manager.SetupLights();
        benchmark::DoNotOptimize(field.manager.selectedLights.count);
    }
}
BENCHMARK(BM_RankAndSelectLights);

void BM_CopyLightList(benchmark::State& state) {
    LightField field;
    for (auto _ : state) {
        // The list holds pointers, so no light is copied. The copy's destruction falls inside the
        // timed iteration as well.
        List<PartLight*> copy = field.manager.allLights;
        benchmark::DoNotOptimize(copy.items);
    }
}
BENCHMARK(BM_CopyLightList);

}  // namespace
