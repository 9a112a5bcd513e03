// The file layer's look-ups that every open pays: a file opened by its Windows name beside the
// same open by host path, a settings file read key by key, and a look-up of a missing name in a
// watched folder of 3,000 files right after another program made and removed a file there.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "benchfolder.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "plat/sys/profile.h"

namespace {

constexpr int kFolderFiles = 3000;
constexpr int kIniKeys = 200;

struct Tree {
    Tree() {
        std::filesystem::create_directories(deep);
        std::ofstream(deep + "/module.ifo") << "IFO V3.2";
        std::filesystem::create_directories(wide);
        for (int i = 0; i < kFolderFiles; ++i) std::ofstream(wide + "/Res" + std::to_string(i) + ".uti") << i;
        std::ofstream ini(root + "/krv.ini");
        ini << "[Alias]\r\n";
        for (int i = 0; i < kIniKeys; ++i) ini << "KEY" << i << "=value" << i << "\r\n";
    }
    krbench::BenchFolder folder{"plat-lookup-bench"};
    const std::string root = folder.Root();
    const std::string deep = root + "/install/lang/en/data/modules/temp0";
    const std::string wide = root + "/override";
};

Tree& Shared() {
    static Tree tree;
    return tree;
}

void BM_OpenByWindowsName(benchmark::State& state) {
    const std::string name = plat::sys::FromHost(Shared().deep + "/module.ifo");
    for (auto _ : state) {
        auto file = plat::sys::File::Open(name, "rb");
        benchmark::DoNotOptimize(file.get());
    }
}
BENCHMARK(BM_OpenByWindowsName)->Unit(benchmark::kMicrosecond);

// The floor: the host's own open and close of the same file.
void BM_OpenByHostPath(benchmark::State& state) {
    const std::string host = Shared().deep + "/module.ifo";
    for (auto _ : state) {
        const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(fd);
        if (fd >= 0) ::close(fd);
    }
}
BENCHMARK(BM_OpenByHostPath)->Unit(benchmark::kMicrosecond);

// Every key of one section read by its own call, as the settings are read at start-up.
void BM_ReadSettingsKeyByKey(benchmark::State& state) {
    const std::string ini = plat::sys::FromHost(Shared().root + "/krv.ini");
    std::string value;
    for (auto _ : state) {
        for (int i = 0; i < kIniKeys; ++i) plat::sys::ProfileRead(ini, "Alias", "key" + std::to_string(i), value);
        benchmark::DoNotOptimize(value.data());
    }
    state.SetItemsProcessed(state.iterations() * kIniKeys);
}
BENCHMARK(BM_ReadSettingsKeyByKey)->Unit(benchmark::kMicrosecond);

// Another program makes and removes a file in the folder, then a name missing from it is looked
// up: the folder's change watch has reported both changes, so the look-up need not list it.
void BM_MissAfterAChangeBehindTheLayer(benchmark::State& state) {
    const std::string wide = Shared().wide;
    const std::string missing = plat::sys::FromHost(wide) + "\\missing.uti";
    benchmark::DoNotOptimize(plat::sys::FileExists(missing));
    for (auto _ : state) {
        std::ofstream(wide + "/Behind.uti") << "x";
        std::filesystem::remove(wide + "/Behind.uti");
        benchmark::DoNotOptimize(plat::sys::FileExists(missing));
    }
}
BENCHMARK(BM_MissAfterAChangeBehindTheLayer)->Unit(benchmark::kMicrosecond);

}  // namespace
