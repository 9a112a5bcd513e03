// Pack and unpack of a generated work directory (3000 files, about 30 MB) in bytes per second,
// beside copying the same files; erf reading beside reading the package's bytes whole. The unpack
// runs at 1,000, 3,000 and 10,000 files beside `tar -xf` of the same files, in a watched folder and
// in one without a change watch (as where the host has none left, or on a shared file system), and
// the pack beside `tar -cf`, in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exoaliaslist.h"
#include "folderindex_internal.h"
#include "hosttool.h"
#include "module/erffile.h"
#include "module/module.h"
#include "plat/rtl/streams.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "support/scratchfolder.h"

namespace {

constexpr int kFiles = 3000;
constexpr size_t kFileSize = 10 * 1024;
const char* const kExtensions[] = {"utc", "uti", "dlg", "git", "are", "kss"};

// The work directory's files are written with host calls, so that making them costs the same
// whatever the layer's own speed.
struct Workspace {
    explicit Workspace(int count = kFiles) : services(folder) {
        work = folder.MakeSubfolder("work");
        modules = folder.MakeSubfolder("modules");
        copies = folder.MakeSubfolder("copies");
        services.AddFolderAlias("MODULES", modules);
        std::vector<uint8_t> bytes(kFileSize);
        for (int i = 0; i < count; ++i) {
            for (size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<uint8_t>(b * 31 + i);
            const std::string name = "res" + std::to_string(i) + "." + kExtensions[i % 6];
            std::ofstream(work + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            files.push_back(name);
        }
        workPath = plat::sys::FromHost(work);
        modPath = plat::sys::FromHost(folder.HostPath() + "/bench.mod");
        erfPath = plat::sys::FromHost(folder.HostPath() + "/bench.erf");
        tarHost = folder.HostPath() + "/bench.tar";
        TERFFile::PackDirectory(CExoString(erfPath.c_str()), CExoString(workPath.c_str()));
        TModule module;
        module.OwnsWorkDirectory = 0;
        module.WorkDirectory = CExoString(workPath.c_str());
        plat::rtl::TFileStream stream(modPath, plat::rtl::fmCreate);
        module.WriteModFile(stream);
        krbench::RunHostTool({"tar", "-cf", tarHost, "-C", work, "."});
    }

    krtest::ScratchFolder folder;
    krtest::BaseServices services;
    std::string work, modules, copies, workPath, modPath, erfPath, tarHost;
    std::vector<std::string> files;
};

// One workspace at a time: each holds its own services, which are process-wide.
Workspace& Shared(int count = kFiles) {
    // The layer's current directory is made first, so that it is still there when the workspace
    // goes at exit and gives back the directory it entered.
    static const std::string entered = plat::sys::GetCurrentDirectory();
    static std::unique_ptr<Workspace> workspace;
    static int made = 0;
    if (!workspace || made != count) {
        workspace.reset();
        workspace = std::make_unique<Workspace>(count);
        made = count;
    }
    return *workspace;
}

constexpr int64_t kTotalBytes = int64_t{kFiles} * kFileSize;

void RemoveHostFolder(const std::string& host) {
    std::error_code ignored;
    std::filesystem::remove_all(host, ignored);
}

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

void BM_TarCreate(benchmark::State& state) {
    Workspace& w = Shared();
    const std::string archive = w.folder.HostPath() + "/created.tar";
    for (auto _ : state) {
        if (!krbench::RunHostTool({"tar", "-cf", archive, "-C", w.work, "."})) state.SkipWithError("tar failed");
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

void UnpackModule(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Workspace& w = Shared(count);
    for (auto _ : state) {
        plat::rtl::TFileStream stream(w.modPath, plat::rtl::fmOpenRead);
        TModule module;
        module.Stream = &stream;
        if (module.ReadModFile() != kModuleOk) state.SkipWithError("unpack failed");
        state.PauseTiming();
        module.Close();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{count} * int64_t{kFileSize});
}

void BM_UnpackModule(benchmark::State& state) { UnpackModule(state); }

// Without a watch the folder's index cannot know that nobody else wrote beside the unpack.
void BM_UnpackModuleUnwatched(benchmark::State& state) {
    plat::sys::detail::SetFolderWatching(false);
    UnpackModule(state);
    plat::sys::detail::SetFolderWatching(true);
}

void BM_TarExtract(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Workspace& w = Shared(count);
    const std::string target = w.folder.HostPath() + "/extracted";
    for (auto _ : state) {
        std::filesystem::create_directory(target);
        if (!krbench::RunHostTool({"tar", "-xf", w.tarHost, "-C", target})) state.SkipWithError("tar failed");
        state.PauseTiming();
        RemoveHostFolder(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{count} * int64_t{kFileSize});
}

void BM_CopyFiles(benchmark::State& state) {
    Workspace& w = Shared();
    const std::string target = plat::sys::FromHost(w.copies);
    for (auto _ : state) {
        for (const std::string& name : w.files)
            plat::sys::CopyFile(w.workPath + "\\" + name, target + "\\" + name, false);
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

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

// Each size's workspace is made once: its unpack and tar's extraction run one after the other.
BENCHMARK(BM_UnpackModule)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackModuleUnwatched)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TarExtract)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackModule)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackModuleUnwatched)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TarExtract)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackModule)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackModuleUnwatched)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TarExtract)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackWorkDirectory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TarCreate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadErfPackage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPackageBytesWhole)->Unit(benchmark::kMillisecond);

}  // namespace
