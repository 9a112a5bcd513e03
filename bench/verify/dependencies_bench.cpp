/*
 * Measures collecting the dependencies of 2,000 creature blueprints against merely loading them.
 * Both benchmarks work on one generated module, written to a scratch folder on first use and
 * registered as a resource folder. Each asks for that module before its loop, so generating it is
 * not timed. They then go through the blueprints by name, and since both count blueprints as
 * items, their rates can be compared directly.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "verify/objectdependencies.h"
#include "exobase/resgff.h"
#include "objects/creaturetemplate.h"
#include "support/scratchfolder.h"

namespace {

constexpr int kBlueprintCount = 2000;
constexpr int kScriptCount = 200;

// A generated module: creatures naming a conversation that is missing and two of 200 scripts,
// each script including the next ten along.
struct GeneratedModule {
    // Must be declared before the services, which are built on it and so have to be destroyed
    // first.
    krtest::ScratchFolder folder;
    std::unique_ptr<krtest::BaseServices> services;

    GeneratedModule() {
        services = std::make_unique<krtest::BaseServices>(folder);
        const std::string work = folder.MakeSubfolder("work");
        for (int i = 0; i < kScriptCount; ++i) {
            std::ofstream script(work + "/bs_" + std::to_string(i) + ".kss");
            // The numbers wrap, so script 195 includes 196 to 199 and then 0 to 5. The includes
            // therefore form a ring, and whatever follows them has to cope with coming back to a
            // script it has already met.
            for (int k = 1; k <= 10; ++k) script << "#include \"bs_" << (i + k) % kScriptCount << "\"\n";
            script << "void main() {}\n";
        }
        services->AddResourceFolder("WORKTEMP", work);
        for (int i = 0; i < kBlueprintCount; ++i) {
            CResGFF gff;
            CResStruct top;
            gff.CreateFile(&top, "UTC ", "V3.2");
            // Blueprint 30 names script 30 here and script 210 % 200 = 10 below. At multiples of
            // 100 both fields name the same script.
            gff.SetResRef(&top, CResRef(("bs_" + std::to_string(i % kScriptCount)).c_str()), "ScriptHeartbeat");
            gff.SetResRef(&top, CResRef(("bs_" + std::to_string((i * 7) % kScriptCount)).c_str()), "ScriptDeath");
            gff.SetResRef(&top, CResRef("bc_nowhere"), "Conversation");
            gff.WriteFile((work + "/bc_" + std::to_string(i) + ".utc").c_str());
        }
        // The blueprints were written after the folder was registered, so the directory is read
        // again before they are looked up.
        services->ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:"));
    }
};

GeneratedModule& Module() {
    static GeneratedModule module;
    return module;
}

// The baseline: loading every blueprint without following what it names.
void BM_LoadBlueprintsOnly(benchmark::State& state) {
    Module();
    for (auto _ : state) {
        for (int i = 0; i < kBlueprintCount; ++i) {
            TKRCreatureTemplate creature;
            creature.Load(("bc_" + std::to_string(i)).c_str(), -1);
            benchmark::DoNotOptimize(creature.Conversation);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlueprintCount);
}
BENCHMARK(BM_LoadBlueprintsOnly)->Unit(benchmark::kMillisecond);

// Collecting the dependencies of every blueprint into one found and missing list, as the
// Build does for a whole module.
void BM_CollectEveryBlueprint(benchmark::State& state) {
    Module();
    for (auto _ : state) {
        // Lists and collector are new in each iteration, so nothing found in one pass shortens the
        // next.
        plat::rtl::TStringList found;
        TMissingList missing;
        TKRObjectDependencies collector;
        collector.SetReportEveryReference(false);
        collector.SetOutputLists(&found, &missing);
        for (int i = 0; i < kBlueprintCount; ++i) collector.AddResource(CResRef(("bc_" + std::to_string(i)).c_str()), 2027);
        // Detaches the lists before the missing items are deleted, so the collector holds no
        // pointer to them while they are released.
        collector.SetOutputLists(nullptr, nullptr);
        benchmark::DoNotOptimize(found.Count());
        DeleteListItems(&missing);
    }
    state.SetItemsProcessed(state.iterations() * kBlueprintCount);
}
BENCHMARK(BM_CollectEveryBlueprint)->Unit(benchmark::kMillisecond);

}  // namespace
