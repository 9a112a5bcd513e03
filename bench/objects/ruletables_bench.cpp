// Cell reads per second through the rule-table cache's typed helpers, beside
// C2DA::GetInteger and C2DA::GetString on the same loaded table: the cost of the
// helpers' checks and of the column lookup by name.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "exobase/c2da.h"
#include "objects/ruletables.h"
#include "support/scratchfolder.h"
#include "support/tlkwriter.h"

namespace {

// Reads one column of every row in four loops: integer and string, each through the cache helper
// and directly through C2DA. The fixture writes a skills table, loads it into the SkillsTable slot
// of a cache and keeps a second pointer to it, so both routes reach the same object. The paired
// loops differ only in the call being timed.
constexpr int kRows = 400;

// A skills-like table of kRows rows in a resource folder, loaded into a cache.
struct Fixture {
    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    TTwoDimArrays cache;
    C2DA* table = nullptr;
    Fixture() {
        const std::string tables = folder.MakeSubfolder("tables");
        std::string text = "2DA V2.0\n\n Label Name KeyAbility ArmorCheckPenalty Untrained Constant\n";
        // The Name cell is a number so that it can be read as an integer: row 10 holds 269 + 10 =
        // 279.
        for (int r = 0; r < kRows; ++r)
            text += std::to_string(r) + " Skill" + std::to_string(r) + " " + std::to_string(269 + r) +
                    " DEX 1 1 SKILL_NUMBER_" + std::to_string(r) + "\n";
        krtest::WriteBytesToFile(tables + "/skills.2da", {text.begin(), text.end()});
        services.AddResourceFolder("TABLES", tables);
        // Only this slot is filled, without LoadAll, since the benchmarks read no other table.
        cache.SkillsTable = new C2DA(CResRef("skills"));
        cache.SkillsTable->Load();
        table = cache.SkillsTable;
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// Built once at namespace scope, so the loops pay for the column lookup but not for constructing
// the name.
const CExoString kNameColumn("Name");
const CExoString kLabelColumn("Label");

void BM_HelperInteger(benchmark::State& state) {
    Fixture& f = TheFixture();
    int64_t reads = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) {
            int32_t value = 0;
            // The table is chosen by a pointer to member, which the helper applies to the cache on
            // each call; this is part of what the direct read avoids.
            benchmark::DoNotOptimize(ReadTableInteger(&f.cache, &TTwoDimArrays::SkillsTable, r, kNameColumn, value));
            benchmark::DoNotOptimize(value);
        }
        // Each pass counts 400 cells, so the reported rate is per cell and not per pass.
        reads += kRows;
    }
    state.SetItemsProcessed(reads);
}
BENCHMARK(BM_HelperInteger);

void BM_C2DAInteger(benchmark::State& state) {
    Fixture& f = TheFixture();
    int64_t reads = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) {
            int32_t value = 0;
            benchmark::DoNotOptimize(f.table->GetInteger(r, kNameColumn, value));
            benchmark::DoNotOptimize(value);
        }
        reads += kRows;
    }
    state.SetItemsProcessed(reads);
}
BENCHMARK(BM_C2DAInteger);

void BM_HelperString(benchmark::State& state) {
    Fixture& f = TheFixture();
    int64_t reads = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) {
            // A new string for each read, here and in the direct version, so its construction and
            // destruction weigh equally on both.
            CExoString value;
            benchmark::DoNotOptimize(ReadTableString(&f.cache, &TTwoDimArrays::SkillsTable, r, kLabelColumn, value));
            benchmark::DoNotOptimize(value.Text());
        }
        reads += kRows;
    }
    state.SetItemsProcessed(reads);
}
BENCHMARK(BM_HelperString);

void BM_C2DAString(benchmark::State& state) {
    Fixture& f = TheFixture();
    int64_t reads = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) {
            CExoString value;
            benchmark::DoNotOptimize(f.table->GetString(r, kLabelColumn, value));
            // Using the text as well as the return value keeps the compiler from dropping the
            // string result.
            benchmark::DoNotOptimize(value.Text());
        }
        reads += kRows;
    }
    state.SetItemsProcessed(reads);
}
BENCHMARK(BM_C2DAString);

}  // namespace

