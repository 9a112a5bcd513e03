// A full Build of generated modules of 200 blueprints and 5 areas and of 2,000 blueprints and 50
// areas with the unused and the missing passes on (compile and spell check off), against the
// dependency collector alone over the same blueprints and areas, run next to it at each size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "verify/objectdependencies.h"
#include "verify/verifymodule.h"
#include "exobase/resgff.h"
#include "module/area.h"
#include "module/ifo.h"
#include "objects/gitfile.h"
#include "plat/ui/forms.h"
#include "services/krtoptions.h"
#include "support/scratchfolder.h"

namespace {

constexpr int kPlacedPerArea = 10;
constexpr int kBlueprintsPerArea = 40;

void EnsureApplication() {
    static plat::ui::TApplication* application = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "verify_bench";
        static char* argv[] = {name, nullptr};
        return new plat::ui::TApplication(argc, argv);
    }();
    (void)application;
}

std::string Name(const char* prefix, int i) { return prefix + std::to_string(i); }

// Creature blueprints naming a missing conversation, areas placing ten of them each.
struct GeneratedModule {
    krtest::ScratchFolder folder;
    std::unique_ptr<krtest::BaseServices> services;
    TKRTOptions settings;
    TIFO info;

    int blueprintCount;
    int areaCount;

    explicit GeneratedModule(int blueprints) : blueprintCount(blueprints), areaCount(blueprints / kBlueprintsPerArea) {
        EnsureApplication();
        KRTOptions = &settings;
        services = std::make_unique<krtest::BaseServices>(folder);
        const std::string work = folder.MakeSubfolder("work");
        services->AddFolderAlias("HD0", folder.MakeSubfolder("user"));
        services->AddResourceFolder("WORKTEMP", work);
        for (int i = 0; i < blueprintCount; ++i) {
            CResGFF gff;
            CResStruct top;
            gff.CreateFile(&top, "UTC ", "V3.2");
            gff.SetResRef(&top, CResRef("vb_nowhere"), "Conversation");
            gff.SetResRef(&top, CResRef(Name("vb_s", i % 100).c_str()), "ScriptHeartbeat");
            gff.WriteFile((work + "/" + Name("vb_", i) + ".utc").c_str());
        }
        CResGFF ifo;
        CResStruct top, element;
        CResList areas;
        ifo.CreateFile(&top, "IFO ", "V3.2");
        ifo.SetResRef(&top, CResRef("vb_area0"), "Mod_Entry_Area");
        ifo.AddList(&areas, &top, "Mod_Area_list");
        for (int a = 0; a < areaCount; ++a) {
            ifo.AddListElement(&element, &areas, 6);
            ifo.SetResRef(&element, CResRef(Name("vb_area", a).c_str()), "Area_Name");
            CResGFF are;
            CResStruct areTop;
            are.CreateFile(&areTop, "ARE ", "V3.2");
            are.SetResRef(&areTop, CResRef(Name("vb_area", a).c_str()), "ResRef");
            are.SetInt(&areTop, 2, "Width");
            are.SetInt(&areTop, 2, "Height");
            are.WriteFile((work + "/" + Name("vb_area", a) + ".are").c_str());
            CResGFF git;
            CResStruct gitTop, placed;
            CResList creatures;
            git.CreateFile(&gitTop, "GIT ", "V3.2");
            git.AddList(&creatures, &gitTop, "Creature List");
            for (int p = 0; p < kPlacedPerArea; ++p) {
                git.AddListElement(&placed, &creatures, 4);
                git.SetResRef(&placed, CResRef(Name("vb_", (a * kPlacedPerArea + p) % blueprintCount).c_str()),
                              "TemplateResRef");
            }
            git.WriteFile((work + "/" + Name("vb_area", a) + ".git").c_str());
        }
        ifo.WriteFile((work + "/module.ifo").c_str());
        services->ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:"));
        info.SetResRef(CResRef("module"));
        info.ReadGFF();
    }
};

// The module of that many blueprints; the one made for another size is dropped first, so that
// only one set of services stands at a time. The last is left to the end of the process: torn
// down among the other statics at exit it would outlive the services it was built on.
GeneratedModule& Module(const benchmark::State& state) {
    static GeneratedModule* module = nullptr;
    const int blueprints = static_cast<int>(state.range(0));
    if (!module || module->blueprintCount != blueprints) {
        delete module;
        module = new GeneratedModule(blueprints);
    }
    return *module;
}

void BM_BuildUnusedAndMissing(benchmark::State& state) {
    GeneratedModule& module = Module(state);
    TdlgVerifyModule dialog(nullptr, false, &module.info);
    for (int i = 0; i < kVerifyBoxCount; ++i) dialog.Box(static_cast<VerifyBox>(i))->SetChecked(true);
    dialog.xbAdvanced->SetChecked(false);
    dialog.xbCompile->SetChecked(false);
    dialog.xbSpellCheck->SetChecked(false);
    for (auto _ : state) {
        dialog.actVerifyExecute(nullptr);
        benchmark::DoNotOptimize(dialog.lbResults->Items().Count());
    }
    state.SetItemsProcessed(state.iterations() * (module.blueprintCount + module.areaCount));
}

// The collector alone over the same blueprints and areas.
void BM_CollectorAlone(benchmark::State& state) {
    GeneratedModule& module = Module(state);
    for (auto _ : state) {
        plat::rtl::TStringList found;
        TMissingList missing;
        TKRObjectDependencies collector;
        collector.SetSorted(false);
        collector.SetOutputLists(&found, &missing);
        for (int i = 0; i < module.blueprintCount; ++i) collector.AddBlueprint(CExoString(Name("vb_", i).c_str()), 2027);
        for (int a = 0; a < module.areaCount; ++a) collector.AddArea(CResRef(Name("vb_area", a).c_str()), nullptr, nullptr);
        collector.SetOutputLists(nullptr, nullptr);
        benchmark::DoNotOptimize(missing.size());
        DeleteListItems(&missing);
    }
    state.SetItemsProcessed(state.iterations() * (module.blueprintCount + module.areaCount));
}
// Each size's pair side by side, so one module serves both.
BENCHMARK(BM_BuildUnusedAndMissing)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectorAlone)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildUnusedAndMissing)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectorAlone)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
