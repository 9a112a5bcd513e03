// MakeUniqueCreatureTag on a generated module of 20 areas of 200 placed
// objects and 500 blueprints, beside the module-wide pass with an empty
// callback over the same areas: what the blueprints and the tag compare add.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "objects/creaturetemplate.h"
#include "objects/gitfile.h"
#include "objects/itemtemplate.h"
#include "objects/placeableinstance.h"
#include "objects/waypointinstance.h"
#include "moduleservices/uniquetags.h"
#include "support/scratchfolder.h"

namespace {

constexpr int kAreas = 20;
constexpr int kObjectsPerArea = 200;
constexpr int kBlueprints = 500;

std::string Numbered(const char* format, int n) {
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// The work folder with the areas (waypoints and placeables in turn, tagged
// with creature tags so the search must step past them) and the blueprints
// (creatures and items in turn).
struct Module {
    Module() : services(folder) {
        work = folder.MakeSubfolder("work");
        services.AddResourceFolder("WORKTEMP", work);
        int tag = 0;
        for (int a = 0; a < kAreas; ++a) {
            TGITFile file(nullptr, nullptr);
            for (int i = 0; i < kObjectsPerArea; ++i) {
                const CExoString text(Numbered("KR_CREATURE_%03d", tag++).c_str());
                if (i % 2 == 0) {
                    auto waypoint = std::make_unique<TKRWaypointInstance>();
                    waypoint->Tag = text;
                    file.WaypointList.push_back(std::move(waypoint));
                } else {
                    auto placeable = std::make_unique<TKRPlaceableInstance>();
                    placeable->Tag = text;
                    file.PlaceableList.push_back(std::move(placeable));
                }
            }
            file.Save(CExoString((folder.Path() + "\\work\\" + Numbered("area%03d", a) + ".git").c_str()));
        }
        for (int b = 0; b < kBlueprints; ++b) {
            const std::string path = work + "/" + Numbered("bp%03d", b);
            if (b % 2 == 0) {
                TKRCreatureTemplate creature;
                creature.Tag = CExoString(Numbered("KR_CREATURE_%03d", tag++).c_str());
                creature.SaveToFile((path + ".utc").c_str());
            } else {
                TKRItemTemplate item;
                item.Tag = CExoString(Numbered("KR_ITEM_%03d", b).c_str());
                item.SaveToFile((path + ".uti").c_str());
            }
        }
        services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:"));
    }
    krtest::ScratchFolder folder;
    krtest::BaseServices services;
    std::string work;
};

Module& TheModule() {
    static Module module;
    return module;
}

bool CountObjects(void* userData, TGITFile* file, CExoStringList* /*userList*/, bool& /*stop*/) {
    if (file) *static_cast<int64_t*>(userData) += static_cast<int64_t>(file->WaypointList.size() + file->PlaceableList.size());
    return false;
}

void BM_MakeUniqueCreatureTag(benchmark::State& state) {
    TheModule();
    for (auto _ : state) benchmark::DoNotOptimize(MakeUniqueCreatureTag());
}
BENCHMARK(BM_MakeUniqueCreatureTag)->Unit(benchmark::kMillisecond);

void BM_ProcessGitFilesEmptyCallback(benchmark::State& state) {
    TheModule();
    for (auto _ : state) {
        int64_t objects = 0;
        TGITFile::ProcessGitFiles(kGitLoadAll, nullptr, false, CountObjects, &objects);
        benchmark::DoNotOptimize(objects);
    }
}
BENCHMARK(BM_ProcessGitFilesEmptyCallback)->Unit(benchmark::kMillisecond);

}  // namespace
