#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "build/resnames.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/forms.h"
#include "plat/ui/listview.h"

namespace {

constexpr int kNameCount = 20000;

// Names of one type as a large module and game hold them: most carry one of
// the filter's beginnings, some only further in.
const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = [] {
        const char* prefixes[] = {"kr_door", "x0_door", "x1_door", "x2_door", "plc_chest", "my_kr_door", "nw_misc", " kr_door"};
        std::vector<std::string> out;
        out.reserve(kNameCount);
        for (int i = 0; i < kNameCount; ++i) out.push_back(prefixes[i % 8] + std::to_string(i));
        return out;
    }();
    return names;
}

plat::ui::TApplication& App() {
    static plat::ui::TApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "resource_bench";
        static char* argv[] = {name, nullptr};
        return new plat::ui::TApplication(argc, argv);
    }();
    return *app;
}

// The baseline: the same strings copied without any test.
void BM_CopyNamesUnfiltered(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::string> copy;
        for (const std::string& name : Names()) copy.push_back(name);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * kNameCount);
}
BENCHMARK(BM_CopyNamesUnfiltered);

void BM_CollectWithPatternAndTypedText(benchmark::State& state) {
    TResNameQuery query{2009, kResLocationAll, "kr_door", "1", true};
    for (auto _ : state) {
        std::vector<std::string> kept = FilterResNames(Names(), query, [] {});
        benchmark::DoNotOptimize(kept.data());
    }
    state.SetItemsProcessed(state.iterations() * kNameCount);
}
BENCHMARK(BM_CollectWithPatternAndTypedText);

void BM_CollectWithoutFilter(benchmark::State& state) {
    TResNameQuery query{2009, kResLocationAll, "", "", false};
    for (auto _ : state) {
        std::vector<std::string> kept = FilterResNames(Names(), query, [] {});
        benchmark::DoNotOptimize(kept.data());
    }
    state.SetItemsProcessed(state.iterations() * kNameCount);
}
BENCHMARK(BM_CollectWithoutFilter);

// The list fill as the browser does it: a batch update, one item per name,
// messages pumped every 100 items.
void BM_FillListView(benchmark::State& state) {
    plat::ui::TApplication& app = App();
    for (auto _ : state) {
        // A fresh view each time: a view keeps its deleted items until it goes.
        state.PauseTiming();
        auto* view = new plat::ui::TListView(nullptr);
        state.ResumeTiming();
        plat::ui::TListItems& items = view->Items();
        items.BeginUpdate();
        const std::vector<std::string>& names = Names();
        for (size_t i = 0; i < names.size(); ++i) {
            items.Add()->SetCaption(plat::rtl::ToUString(names[i]));
            if (i % kResNamePumpInterval == 0) app.ProcessMessages();
        }
        items.EndUpdate();
        state.PauseTiming();
        view->Free();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kNameCount);
}
BENCHMARK(BM_FillListView);

}  // namespace
