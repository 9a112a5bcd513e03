// A folder of 3,000 files of 10 KB copied file by file through the platform layer (the folder
// made, listed, and every file copied by its Windows name), beside `cp -r` of the same folder in
// the same run. Each pass copies into a folder that does not exist yet; its removal is not timed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchfolder.h"
#include "hosttool.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"

namespace {

constexpr int kFiles = 3000;
constexpr size_t kFileSize = 10 * 1024;
constexpr int64_t kTotalBytes = int64_t{kFiles} * kFileSize;

struct Folder {
    Folder() {
        source = root + "/source";
        std::filesystem::create_directories(source);
        std::vector<char> bytes(kFileSize);
        for (int i = 0; i < kFiles; ++i) {
            for (size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<char>(b * 31 + i);
            std::ofstream(source + "/Res" + std::to_string(i) + ".uti", std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
    krbench::BenchFolder folder{"plat-folder-bench"};
    const std::string root = folder.Root();
    std::string source;
};

Folder& Shared() {
    static Folder folder;
    return folder;
}

void RemoveCopy(const std::string& host) {
    std::error_code ignored;
    std::filesystem::remove_all(host, ignored);
}

void BM_CopyFolderThroughPlatform(benchmark::State& state) {
    Folder& f = Shared();
    const std::string from = plat::sys::FromHost(f.source);
    const std::string targetHost = f.root + "/platform-copy";
    for (auto _ : state) {
        const std::string to = plat::sys::FromHost(targetHost);
        bool ok = plat::sys::CreateDirectory(to);
        const auto entries = plat::sys::FindFiles(from + "\\*.*", 0);
        ok = ok && entries && entries->size() == kFiles;
        if (entries) {
            for (const plat::sys::FindEntry& entry : *entries)
                ok = plat::sys::CopyFile(from + "\\" + entry.name, to + "\\" + entry.name, true) && ok;
        }
        if (!ok) state.SkipWithError("copy failed");
        state.PauseTiming();
        RemoveCopy(targetHost);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}
BENCHMARK(BM_CopyFolderThroughPlatform)->Unit(benchmark::kMillisecond);

void BM_CopyFolderWithCp(benchmark::State& state) {
    Folder& f = Shared();
    const std::string targetHost = f.root + "/cp-copy";
    for (auto _ : state) {
        if (!krbench::RunHostTool({"cp", "-r", f.source, targetHost})) state.SkipWithError("cp failed");
        state.PauseTiming();
        RemoveCopy(targetHost);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}
BENCHMARK(BM_CopyFolderWithCp)->Unit(benchmark::kMillisecond);

}  // namespace
