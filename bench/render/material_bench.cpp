// Shared-material look-up and the bridge's image-type choice, each beside a
// baseline measured in the same run.

#include <benchmark/benchmark.h>

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/archivewriter.h"
#include "support/scratchfolder.h"
#include "veyra/render/material.h"
#include "veyra/render/renderres.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/veyrainterface.h"

namespace {

constexpr int kMaterialCount = 1000;

char g_mtrText[] = "renderhint NormalAndSpecMapped\nparameter float fShine 0.5\n";

// Answers any material name with the same text, so loading needs no files. Other extensions get
// null, and the size is then left untouched. The size leaves out the terminating zero that sizeof
// counts.
void* ServeAnyMtr(const char*, const char* extension, int* size) {
    if (std::string(extension) != "mtr") return nullptr;
    *size = static_cast<int>(sizeof(g_mtrText) - 1);
    return g_mtrText;
}
// Nothing to release, since the served text is a global array.
void CloseMtr(void*) {}

// A thousand shared materials loaded in shuffled order; their names in load order.
const std::vector<std::string>& LoadedMaterialNames() {
    // Runs once, for whichever benchmark asks first. The hooks have to be in place before the
    // first Get, or the materials would be looked for elsewhere; they stay installed afterwards.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> made;
        for (int i = 0; i < kMaterialCount; ++i) {
            char name[17];
            std::snprintf(name, sizeof(name), "mat_%04d", i);
            made.emplace_back(name);
        }
        // The fixed seed gives the same load order on each run, so results can be compared between
        // runs.
        std::shuffle(made.begin(), made.end(), std::mt19937(7));
        VeyResourceOpenHook = &ServeAnyMtr;
        VeyResourceCloseHook = &CloseMtr;
        for (const std::string& name : made) SharedMaterial::Get(name.c_str());
        return made;
    }();
    return names;
}

void SharedMaterialGet(benchmark::State& state) {
    const std::vector<std::string>& names = LoadedMaterialNames();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SharedMaterial::Get(names[i].c_str()));
        // 37 shares no factor with 1,000, so all the names are visited before one repeats: 0, 37,
        // 74 and so on to 999, then 36. Changing the count to a multiple of 37 would leave most
        // names out.
        i = (i + 37) % names.size();
    }
}
BENCHMARK(SharedMaterialGet);

// Baseline: a linear case-insensitive scan of the same names.
void SharedMaterialGetBaselineLinearScan(benchmark::State& state) {
    const std::vector<std::string>& names = LoadedMaterialNames();
    size_t i = 0;
    for (auto _ : state) {
        const char* wanted = names[i].c_str();
        const std::string* found = nullptr;
        // The scan stops at the first match. As all positions are visited equally often, it
        // compares about 500 names on average.
        for (const std::string& name : names)
            if (strcasecmp(name.c_str(), wanted) == 0) {
                found = &name;
                break;
            }
        benchmark::DoNotOptimize(found);
        i = (i + 37) % names.size();
    }
}
BENCHMARK(SharedMaterialGetBaselineLinearScan);

void WriteFile(const std::string& path, const krtest::Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

// A resource manager over a key archive, an encapsulated file and an override
// folder, each holding one image of a name and kind of its own.
class ImageSources {
public:
    // Writes the files first and registers them afterwards, so each source is complete when the
    // manager is told of it.
    ImageSources() {
        // The scratch folder becomes the current folder; the other benchmarks read relative paths.
        const std::filesystem::path previous = std::filesystem::current_path();
        const std::string install = folder_.MakeSubfolder("install");
        folder_.MakeSubfolder("install/data");
        const std::string hak = folder_.MakeSubfolder("hak");
        const std::string override = folder_.MakeSubfolder("override");
        const krtest::Bytes image = krtest::BytesOf("image bytes");
        krtest::KeySetFiles keySet =
            krtest::BuildKeySet({{"data\\krv_a.vlt", {{"img_key", kResTypeTGA, image}, {"img_key2", kResType4PC, image}}}});
        WriteFile(install + "/data/krv_base.key", keySet.key);
        // The key names its archive as data\krv_a.vlt, so the archive has to lie in the data
        // folder below the install folder.
        WriteFile(install + "/data/krv_a.vlt", keySet.archives.at(0).second);
        krtest::ErfContents erf;
        erf.signature = "HAK ";
        erf.entries = {{"img_erf", kResTypeDDS, image}, {"img_erf2", kResTypeTGA, image}};
        WriteFile(hak + "/pack.hak", krtest::WriteEncapsulatedFile(erf));
        WriteFile(override + "/img_ovr.tga", image);
        services_.AddFolderAlias("HD0INSTALL", install);
        services_.AddFolderAlias("HAK", hak);
        services_.AddFolderAlias("OVERRIDE", override);
        CExoResMan& resman = services_.ResMan();
        // The key table and the encapsulated file are registered without their extensions, though
        // the files on disk are krv_base.key and pack.hak.
        resman.AddKeyTable(CExoString("HD0INSTALL:data\\krv_base"));
        resman.AddEncapsulatedResourceFile(CExoString("HAK:pack"));
        resman.AddResourceDirectory(CExoString("OVERRIDE:"));
        std::filesystem::current_path(previous);
    }
    CExoResMan& ResMan() { return services_.ResMan(); }

private:
    krtest::ScratchFolder folder_;
    krtest::BaseServices services_{folder_};
};

ImageSources& Sources() {
    static ImageSources sources;
    return sources;
}

// One name for each of the three sources, then one that none of them holds, so the complete miss
// is measured too. The expected types in ChooseImageType follow this order.
const char* const kImageNames[] = {"img_key", "img_erf", "img_ovr", "img_none"};

void ChooseImageType(benchmark::State& state) {
    // Called only to set the sources up: ChooseImageType is given no manager, so they must be
    // registered before it is asked.
    Sources();
    const uint16_t expected[] = {kResTypeTGA, kResTypeDDS, kResTypeTGA, CVeyraInterface::kNoImageType};
    // Checks each answer once before timing. Otherwise a source that failed to register would turn
    // hits into misses and still give a believable number.
    for (size_t i = 0; i < std::size(kImageNames); ++i)
        if (CVeyraInterface::ChooseImageType(kImageNames[i], true, true, true, true) != expected[i]) {
            state.SkipWithError("the image sources are not as built");
            return;
        }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CVeyraInterface::ChooseImageType(kImageNames[i], true, true, true, true));
        i = (i + 1) % std::size(kImageNames);
    }
}
BENCHMARK(ChooseImageType);

// Baseline: one existence check of the same names.
void ChooseImageTypeBaselineOneExists(benchmark::State& state) {
    CExoResMan& resman = Sources().ResMan();
    size_t i = 0;
    for (auto _ : state) {
        uint32_t source = 0;
        // Asks for a single type, TGA. Two of the four names have one, img_key and img_ovr;
        // img_erf is stored only as DDS and img_none not at all.
        benchmark::DoNotOptimize(resman.Exists(CResRef(kImageNames[i]), kResTypeTGA, &source));
        i = (i + 1) % std::size(kImageNames);
    }
}
BENCHMARK(ChooseImageTypeBaselineOneExists);

}  // namespace
