// Levels per second of automatic levelling over the fixture game of support/creaturetables.h: a
// blueprint levelled to 20 in a fighting class and 20 in a casting class, beside the construction
// of the rules object alone (its six tables and name lists loaded once).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "creature/creaturelistfiles.h"
#include "exobase/c2da.h"
#include "objects/creaturetemplate.h"
#include "objects/ruletables.h"
#include "support/creaturetables.h"
#include "support/scratchfolder.h"
#include "support/tlkwriter.h"

namespace {

// A fixture shared by both benchmarks writes the rule tables to a scratch folder, loads them
// through the resource services and publishes them in the globals g_pTwoDimArrays and SkillCount.
// Each benchmark calls TheFixture before its loop, so that setup stays out of the timings. The
// levelling rate includes constructing a rules object every round, and the second benchmark shows
// that share by itself.
constexpr int kLevelsPerClass = 20;

struct Fixture {
    krtest::ScratchFolder folder;
    // Built from folder, so it must stay declared after it.
    krtest::BaseServices services{folder};
    TTwoDimArrays cache;
    Fixture() {
        const std::string tables = folder.MakeSubfolder("tables");
        for (const auto& [name, text] : krtest::CreatureRuleTables())
            krtest::WriteBytesToFile(tables + "/" + name + ".2da", {text.begin(), text.end()});
        for (const auto& [name, text] : krtest::CreatureRuleIniResources())
            krtest::WriteBytesToFile(tables + "/" + name + ".ini", {text.begin(), text.end()});
        // Registered once all the files are in place; the loads below find them by bare name.
        services.AddResourceFolder("TABLES", tables);
        auto load = [](const char* name) {
            auto* table = new C2DA(CResRef(name));
            table->Load();
            return table;
        };
        cache.AppearanceTable = load("appearance");
        cache.RacialTypesTable = load("racialtypes");
        cache.GenderTable = load("gender");
        cache.ClassesTable = load("classes");
        // Points at a member, which stays valid because the fixture is a function static.
        g_pTwoDimArrays = &cache;
        cache.SkillsTable = load("skills");
        // Needs the skills table loaded; the levelling benchmark sizes each blueprint's Skills
        // from it.
        SkillCount = TableRowCount(cache.SkillsTable);
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_LevelTwoClassesToForty(benchmark::State& state) {
    TheFixture();
    int64_t levels = 0;
    for (auto _ : state) {
        // A fresh blueprint each round, or levels from earlier rounds would pile up.
        TKRCreatureTemplate blueprint;
        // One zero entry per row of the skills table, in place before the rules object receives
        // the blueprint.
        blueprint.Skills.assign(static_cast<size_t>(SkillCount), 0);
        TCreatureListFiles rules(&blueprint, nullptr);
        float total = 0.0f;
        benchmark::DoNotOptimize(rules.LevelUpClass(CExoString("Warrior"), kLevelsPerClass, total, 1));
        // Continues on the blueprint the first call has levelled, so full runs give 20 + 20 = 40
        // levels.
        benchmark::DoNotOptimize(rules.LevelUpClass(CExoString("Priest"), kLevelsPerClass, total, 2));
        benchmark::DoNotOptimize(total);
        // Adds the levels actually reached: a round that ended at 30 would count 30, not 40.
        levels += blueprint.LevelCount;
    }
    state.SetItemsProcessed(levels);
}
BENCHMARK(BM_LevelTwoClassesToForty)->Unit(benchmark::kMillisecond);

void BM_RulesObjectTablesLoadedOnce(benchmark::State& state) {
    TheFixture();
    for (auto _ : state) {
        // Constructed without a blueprint, so the round holds no levelling work; one item here is
        // one object, not one level.
        TCreatureListFiles rules(nullptr, nullptr);
        benchmark::DoNotOptimize(rules.FeatLabels.size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RulesObjectTablesLoadedOnce)->Unit(benchmark::kMillisecond);

}  // namespace
