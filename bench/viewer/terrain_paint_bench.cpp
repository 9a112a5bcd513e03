// Terrain painting on a 32 x 32 area without a window: raising the centre corner step by step to
// the height limit, each raise spreading ring by ring over the whole area through the tileset's
// rules, beside copying the working grids alone in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "module/area.h"
#include "module/areaviewerlink.h"
#include "module/tileset.h"
#include "support/gridlink.h"
#include "support/scratchfolder.h"
#include "viewer/tilepainter.h"

namespace {

using krtest::GridLink;

constexpr int kSide = 32;

// A grass tileset whose rule lifts every lower grass neighbour of a raised corner, with the
// level and the two slopes a one-level step leaves.
struct Workspace {
    Workspace() : services(folder) {
        area = std::make_unique<TArea>(nullptr, kSide, kSide, nullptr);
        auto* set = new TTileSet;
        area->m_pTileSet = set;
        auto* grass = new TTileSetTerrainType;
        grass->SetName("Grass");
        set->m_lTerrainTypes.push_back(grass);
        delete set->m_pPrimaryRules;
        delete set->m_pSecondaryRules;
        set->m_pPrimaryRules = new TTileSetRule(1);
        set->m_pSecondaryRules = new TTileSetRule(1);
        set->m_pPrimaryRules->SetEntry(set->GetRuleIndex(0, 1, 0, 0), 0, 1);
        const int16_t shapes[3][4] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {1, 0, 0, 0}};
        for (const auto& shape : shapes)
            set->AddTileConfiguration({0, shape[0], 0, shape[1], 0, shape[2], 0, shape[3], -1, -1, -1, -1});
        painter = std::make_unique<TTilePainter>(*area, link);
        // What the tile application leaves in the area's grids, without placing tiles.
        painter->Apply = [this](int32_t) {
            area->m_lCodeGrid = link.codes;
            area->m_lHeightGrid = link.heights;
        };
        Reset();
    }
    void Reset() {
        area->m_lCodeGrid.assign(static_cast<size_t>((2 * kSide + 1) * (2 * kSide + 1)), -1);
        for (int r = 0; r <= 2 * kSide; r += 2)
            for (int c = 0; c <= 2 * kSide; c += 2) area->m_lCodeGrid[static_cast<size_t>(r * (2 * kSide + 1) + c)] = 0;
        area->m_lHeightGrid.assign(static_cast<size_t>((kSide + 1) * (kSide + 1)), 0);
    }

    krtest::ScratchFolder folder;
    krtest::BaseServices services;
    std::unique_ptr<TArea> area;
    GridLink link;
    std::unique_ptr<TTilePainter> painter;
};

Workspace& Shared() {
    static Workspace workspace;
    return workspace;
}

void BM_RaiseTheCentreToTheLimit(benchmark::State& state) {
    Workspace& w = Shared();
    w.Reset();
    const Vector centre(10.0f * kSide / 2, 10.0f * kSide / 2, 0.0f);
    int level = 0;
    for (auto _ : state) {
        if (level == TTilePainter::kHeightLimit) {
            state.PauseTiming();
            w.Reset();
            level = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(w.painter->RaiseLower(centre, true, false, false, false));
        ++level;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaiseTheCentreToTheLimit)->Unit(benchmark::kMillisecond);

void BM_CopyTheWorkingGridsAlone(benchmark::State& state) {
    Workspace& w = Shared();
    for (auto _ : state) {
        w.painter->CopyGrids();
        benchmark::DoNotOptimize(w.link.codes.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyTheWorkingGridsAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
