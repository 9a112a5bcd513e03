// TKRHakPakList::Contains per call on a 20,000-entry hak list, beside a
// binary search over a sorted vector of the same pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "build/hakpak.h"
#include "plat/sys/codepage.h"
#include "support/archivewriter.h"
#include "support/tempfolder.h"

namespace {

constexpr int kEntries = 20000;
constexpr int kQueries = 4096;

using Pair = std::pair<std::string, uint16_t>;

// Five padded digits give names of equal length. Index 42 becomes "Hak_Res_00042", 13 characters,
// which fits the buffer of 17 with its terminator.
std::string NameOf(int index) {
    char name[17];
    std::snprintf(name, sizeof name, "Hak_Res_%05d", index);
    return name;
}

// Cycles through 2017 to 2021, so index 7 gets 2019.
uint16_t TypeOf(int index) { return static_cast<uint16_t>(2017 + index % 5); }

// The hak, read once; the queries alternate between held pairs (in another
// letter case) and absent ones.
struct Fixture {
    // The folder is declared before the list, so it is destroyed after the list that was loaded
    // from a file in it.
    krtest::TemporaryFolder folder;
    TKRHakPakList list;
    std::vector<Pair> sorted;
    std::vector<Pair> queries;
    Fixture() {
        krtest::ErfContents contents;
        contents.signature = "HAK ";
        for (int i = 0; i < kEntries; ++i) {
            contents.entries.push_back({NameOf(i), TypeOf(i), {}});
            sorted.emplace_back(NameOf(i), TypeOf(i));
        }
        folder.WriteFile("bench.hak", krtest::WriteEncapsulatedFile(contents));
        list.AddHak(folder.PathOf("bench.hak"), nullptr);
        // Done during setup so that the first measured call doesn't pay for building the index.
        list.Contains(std::string("warm"), 0);  // builds the merged index once
        // Orders by name without regard to case, then by type. BM_SortedVectorSearch passes the
        // same comparison to lower_bound, so the two must change together or the search looks in
        // the wrong place.
        std::sort(sorted.begin(), sorted.end(), [](const Pair& a, const Pair& b) {
            const int order = plat::sys::AnsiCompareText(a.first, b.first);
            return order != 0 ? order < 0 : a.second < b.second;
        });
        for (int i = 0; i < kQueries; ++i) {
            // 7919 has no factor in common with 20,000, so the 4,096 indices are all different and
            // jump around the list. For example, i = 3 gives 23757 % 20000 = 3757.
            const int index = (i * 7919) % kEntries;
            // Even queries are held pairs in lower case. Odd ones add 5 to the type, giving 2022
            // to 2026, which no entry has, so half the lookups must miss.
            if (i % 2 == 0) queries.emplace_back(plat::sys::LowerCase(NameOf(index)), TypeOf(index));
            else queries.emplace_back(NameOf(index), static_cast<uint16_t>(TypeOf(index) + 5));
        }
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_HakListContains(benchmark::State& state) {
    Fixture& f = TheFixture();
    size_t next = 0, found = 0;
    for (auto _ : state) {
        // Wraps around after 4,096 queries. Both benchmarks take the queries in this same order.
        const Pair& query = f.queries[next++ % f.queries.size()];
        found += f.list.Contains(query.first, query.second);
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HakListContains);

void BM_SortedVectorSearch(benchmark::State& state) {
    Fixture& f = TheFixture();
    size_t next = 0, found = 0;
    for (auto _ : state) {
        const Pair& query = f.queries[next++ % f.queries.size()];
        auto at = std::lower_bound(f.sorted.begin(), f.sorted.end(), query, [](const Pair& a, const Pair& b) {
            const int order = plat::sys::AnsiCompareText(a.first, b.first);
            return order != 0 ? order < 0 : a.second < b.second;
        });
        // lower_bound gives the first pair not less than the query, which may be the end or a
        // different pair. The end test has to come first, then both name and type must match.
        found += at != f.sorted.end() && plat::sys::AnsiCompareText(at->first, query.first) == 0 &&
                 at->second == query.second;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SortedVectorSearch);

}  // namespace
