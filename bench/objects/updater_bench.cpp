// The updater's per-area step without selection and the area rotation, on a generated area of
// 2,000 placed waypoints of which a quarter match the prototype, objects per second, beside the
// instance file's own load and save of the same area.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "exobase/exostring.h"
#include "objects/dialogs/instanceupdater.h"
#include "objects/gitfile.h"
#include "objects/waypointinstance.h"
#include "support/scratchfolder.h"

namespace {

constexpr int kObjects = 2000;

// Holds the area file that BM_LoadArea reads. The folder is registered while still empty and the
// file is saved into it afterwards, so the directory has to be refreshed before the file can be
// found by name.
struct Fixture {
    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    std::string work;
    CExoString path;
    Fixture() {
        work = folder.MakeSubfolder("work");
        services.AddResourceFolder("WORKTEMP", work);
        path = CExoString((folder.Path() + "\\work\\kr_bench.git").c_str());
        TGITFile file(nullptr, nullptr);
        Fill(file);
        file.Save(path);
        services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:"));
    }
    // Every fourth waypoint is made from the blueprint the benchmark updates.
    static void Fill(TGITFile& file) {
        // The waypoints fill a grid of 40 columns and 50 rows: number 85 goes to (5, 2). With i %
        // 4 == 0, 500 of the 2,000 get the kr_post blueprint.
        for (int i = 0; i < kObjects; ++i) {
            auto* waypoint = new TKRWaypointInstance(nullptr, nullptr);
            waypoint->TemplateResRef = CResRef(i % 4 == 0 ? "kr_post" : "kr_other");
            waypoint->Tag = CExoString(("WP_" + std::to_string(i)).c_str());
            waypoint->SetPosition(static_cast<float>(i % 40), static_cast<float>(i / 40), 0.0f);
            file.WaypointList.emplace_back(waypoint);
        }
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_UpdateAreaWithoutSelection(benchmark::State& state) {
    Shared();
    TGITFile file(nullptr, nullptr);
    Fixture::Fill(file);
    // The updater is given the prototype's address, so the prototype is declared first and
    // outlives it.
    TKRWaypointInstance prototype(nullptr, nullptr);
    prototype.TemplateResRef = CResRef("kr_post");
    prototype.Tag = CExoString("WP_UPDATED");
    TKRInstanceUpdater updater;
    updater.SetWaypoint(&prototype);
    updater.selectInstances = 0;
    for (auto _ : state) {
        bool stop = false;
        // The same area is updated on every pass, so later passes meet waypoints that an earlier
        // one has already handled. The stop flag is made anew, so one pass can't carry it into the
        // next.
        benchmark::DoNotOptimize(updater.UpdateArea(&file, nullptr, stop));
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_UpdateAreaWithoutSelection)->Unit(benchmark::kMillisecond);

void BM_RotateInstances(benchmark::State& state) {
    Shared();
    TGITFile file(nullptr, nullptr);
    Fixture::Fill(file);
    // The turns add up: each pass starts from the positions the last one left, not from the grid
    // Fill laid out.
    for (auto _ : state) file.RotateInstances(1, 400, 400, 400, 400, nullptr);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_RotateInstances)->Unit(benchmark::kMillisecond);

void BM_LoadArea(benchmark::State& state) {
    Shared();
    TGITFile file(nullptr, nullptr);
    for (auto _ : state) {
        file.Load(CExoString("kr_bench"));
        // The file object is reused, so the count also shows whether Load replaces the old list.
        // If it appended, the second pass would hold 4,000 waypoints and be reported.
        if (file.WaypointList.size() != kObjects) state.SkipWithError("the area did not load");
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_LoadArea)->Unit(benchmark::kMillisecond);

void BM_SaveArea(benchmark::State& state) {
    Fixture& fixture = Shared();
    TGITFile file(nullptr, nullptr);
    Fixture::Fill(file);
    // Saved under a name of its own, so that kr_bench.git stays as BM_LoadArea expects it. Passes
    // after the first write over an existing file.
    const CExoString path((fixture.folder.Path() + "\\work\\kr_saved.git").c_str());
    for (auto _ : state) benchmark::DoNotOptimize(file.Save(path));
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_SaveArea)->Unit(benchmark::kMillisecond);

}  // namespace
