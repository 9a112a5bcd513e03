// Ground outlines per second for a 40 x 40 unit polygon over a tile terrain
// with steps of several heights, with the ray casts one outline makes, beside
// the same number of bare segment tests against the same terrain.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "module/scenesegmenthit.h"
#include "objects/polygon.h"
#include "support/groundscene.h"
#include "support/modelcleanup.h"
#include "support/servedtext.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/scene.h"

namespace {

constexpr int kColumns = 6;
constexpr int kRows = 6;
// Column heights: steps up and down, some within the outline's threshold, one above a cast's head start.
const std::vector<float> kHeights = {0.0f, 0.5f, 0.1f, 1.5f, 0.3f, 0.0f};

const std::string& TileText() {
    static const std::string text = krtest::GroundTileModelText("bench_ground");
    return text;
}

// A scene that counts its segment tests.
class CountingScene : public Scene {
public:
    CountingScene() : Scene("bench_counting") {}
    int HitTest(const float* start, const float* end, Vector* hit, CHitInfo* info) override {
        ++tests;
        return Scene::HitTest(start, end, hit, info);
    }
    long tests = 0;
};

struct Terrain {
    Terrain() : served(TileText()) {
        scene = new CountingScene;
        ground = new krtest::GroundScene(scene, "bench_ground", kColumns, kRows, kHeights);
        polygon.Position = {8, 9, 0};
        for (const Vector& corner : {Vector{0, 0, 0}, Vector{40, 0, 0}, Vector{40, 40, 0}, Vector{0, 40, 0}})
            polygon.Vertices.Add(new Vector(corner));
    }
    ~Terrain() {
        delete ground;
        krtest::FreeAllCachedModels();
    }
    krtest::ServeOneText served;
    CountingScene* scene = nullptr;  // owned by ground
    krtest::GroundScene* ground = nullptr;
    TKRPolygon polygon;
};

// The casts of one outline, counted once per run.
long CastsPerOutline(Terrain& terrain) {
    CHitInfo query(0, kAllWalkSurfaces, 0);
    terrain.scene->tests = 0;
    terrain.polygon.ComputeGroundOutline(terrain.scene, &query);
    return terrain.scene->tests;
}

void BM_GroundOutline(benchmark::State& state) {
    Terrain terrain;
    const long casts = CastsPerOutline(terrain);
    CHitInfo query(0, kAllWalkSurfaces, 0);
    for (auto _ : state) {
        terrain.polygon.ComputeGroundOutline(terrain.scene, &query);
        benchmark::DoNotOptimize(terrain.polygon.GroundOutline.count);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["casts"] = static_cast<double>(casts);
    state.counters["points"] = terrain.polygon.GroundOutline.count;
}
BENCHMARK(BM_GroundOutline);

// As many downward segment tests as one outline casts, spread over the polygon's edges.
void BM_BareSegmentHits(benchmark::State& state) {
    Terrain terrain;
    const long casts = CastsPerOutline(terrain);
    CHitInfo query(0, kAllWalkSurfaces, 0);
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (long i = 0; i < casts; ++i) {
            const float along = static_cast<float>(i % 160);
            const float x = 8.0f + (along < 40 ? along : along < 80 ? 40.0f : along < 120 ? 120.0f - along : 0.0f);
            const float y = 9.0f + (along < 40 ? 0.0f : along < 80 ? along - 40.0f : along < 120 ? 40.0f : 160.0f - along);
            Vector hit;
            hits += SceneSegmentHit(terrain.scene, {x, y, 3.0f}, {x, y, -10.0f}, &hit, &query) != 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["casts"] = static_cast<double>(casts);
    state.counters["hits"] = hits;
}
BENCHMARK(BM_BareSegmentHits);

}  // namespace
