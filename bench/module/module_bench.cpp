// Pack and unpack of a generated work directory (3000 files, about 30 MB) in bytes per second,
// beside copying the same files; erf reading beside reading the package's bytes whole.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "exobase/exoaliaslist.h"
#include "module/erffile.h"
#include "module/module.h"
#include "plat/rtl/streams.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "support/scratchfolder.h"

namespace {

constexpr int kFiles = 3000;
constexpr size_t kFileSize = 10 * 1024;
const char* const kExtensions[] = {"utc", "uti", "dlg", "git", "are", "kss"};

struct Workspace {
    Workspace() : services(folder) {
        work = folder.MakeSubfolder("work");
        modules = folder.MakeSubfolder("modules");
        copies = folder.MakeSubfolder("copies");
        services.AddFolderAlias("MODULES", modules);
        std::vector<uint8_t> bytes(kFileSize);
        for (int i = 0; i < kFiles; ++i) {
            for (size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<uint8_t>(b * 31 + i);
            const std::string name = "res" + std::to_string(i) + "." + kExtensions[i % 6];
            auto file = plat::sys::File::Open(plat::sys::FromHost(work + "/" + name), "wb");
            file->Write(bytes.data(), 1, bytes.size());
            files.push_back(name);
        }
        workPath = plat::sys::FromHost(work);
        modPath = plat::sys::FromHost(folder.HostPath() + "/bench.mod");
        erfPath = plat::sys::FromHost(folder.HostPath() + "/bench.erf");
        TERFFile::PackDirectory(CExoString(erfPath.c_str()), CExoString(workPath.c_str()));
    }

    krtest::ScratchFolder folder;
    krtest::BaseServices services;
    std::string work, modules, copies, workPath, modPath, erfPath;
    std::vector<std::string> files;
};

Workspace& Shared() {
    static Workspace workspace;
    return workspace;
}

constexpr int64_t kTotalBytes = int64_t{kFiles} * kFileSize;

void BM_PackWorkDirectory(benchmark::State& state) {
    Workspace& w = Shared();
    TModule module;
    module.OwnsWorkDirectory = 0;
    module.WorkDirectory = CExoString(w.workPath.c_str());
    for (auto _ : state) {
        plat::rtl::TFileStream stream(w.modPath, plat::rtl::fmCreate);
        if (module.WriteModFile(stream) != kModuleOk) state.SkipWithError("pack failed");
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}
BENCHMARK(BM_PackWorkDirectory)->Unit(benchmark::kMillisecond);

void BM_UnpackModule(benchmark::State& state) {
    Workspace& w = Shared();
    {
        TModule module;
        module.OwnsWorkDirectory = 0;
        module.WorkDirectory = CExoString(w.workPath.c_str());
        plat::rtl::TFileStream stream(w.modPath, plat::rtl::fmCreate);
        module.WriteModFile(stream);
    }
    for (auto _ : state) {
        plat::rtl::TFileStream stream(w.modPath, plat::rtl::fmOpenRead);
        TModule module;
        module.Stream = &stream;
        if (module.ReadModFile() != kModuleOk) state.SkipWithError("unpack failed");
        state.PauseTiming();
        module.Close();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}
BENCHMARK(BM_UnpackModule)->Unit(benchmark::kMillisecond);

void BM_CopyFiles(benchmark::State& state) {
    Workspace& w = Shared();
    const std::string target = plat::sys::FromHost(w.copies);
    for (auto _ : state) {
        for (const std::string& name : w.files)
            plat::sys::CopyFile(w.workPath + "\\" + name, target + "\\" + name, false);
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}
BENCHMARK(BM_CopyFiles)->Unit(benchmark::kMillisecond);

void BM_ReadErfPackage(benchmark::State& state) {
    Workspace& w = Shared();
    for (auto _ : state) {
        plat::rtl::TFileStream stream(w.erfPath, plat::rtl::fmOpenRead);
        TERFFile erf;
        if (!erf.Read(stream)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(erf.GetEntryCount());
    }
    state.SetBytesProcessed(state.iterations() * plat::sys::FileSize(w.erfPath));
}
BENCHMARK(BM_ReadErfPackage)->Unit(benchmark::kMillisecond);

void BM_ReadPackageBytesWhole(benchmark::State& state) {
    Workspace& w = Shared();
    const int64_t size = plat::sys::FileSize(w.erfPath);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (auto _ : state) {
        auto file = plat::sys::File::Open(w.erfPath, "rb");
        benchmark::DoNotOptimize(file->Read(bytes.data(), 1, bytes.size()));
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_ReadPackageBytesWhole)->Unit(benchmark::kMillisecond);

}  // namespace
