// Entries per second of FindFilesRecursive over a generated tree of a few
// thousand files, beside plat::sys::FindFiles walking the same folders.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "plat/rtl/strings.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "services/fileservices.h"
#include "support/foldertree.h"
#include "support/tempfolder.h"

namespace {

constexpr int kFolders = 40;
constexpr int kFilesPerFolder = 50;  // 4000 files in 80 folders

// The folder is declared first, so it exists when the constructor body fills it, and the count
// comes from the builder itself.
struct Tree {
    krtest::TemporaryFolder folder;
    int files = 0;
    Tree() { files = krtest::BuildGeneratedTree(folder.HostPath(), kFolders, kFilesPerFolder); }
};

// The tree is generated on the first call and shared by both benchmarks. They call this ahead of
// their timing loops, so generating it isn't measured.
const Tree& TheTree() {
    static const Tree tree;
    return tree;
}

void BM_FindFilesRecursive(benchmark::State& state) {
    const Tree& tree = TheTree();
    const CExoString root(tree.folder.Path().c_str());
    int64_t entries = 0;
    for (auto _ : state) {
        // A new list for each pass keeps the results of one walk out of the next; its construction
        // and destruction are part of the measured time.
        plat::rtl::TStringList list;
        FindFilesRecursive(root, CExoString("*.*"), list, true, kAllFileAttributes);
        entries += list.Count();
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(entries);
    state.counters["files"] = tree.files;
}
BENCHMARK(BM_FindFilesRecursive)->Unit(benchmark::kMillisecond);

// The same walk straight over the platform search, without a string list.
int64_t WalkFolder(const std::string& folder) {
    int64_t entries = 0;
    auto found = plat::sys::FindFiles(folder + "\\*.*");
    // A folder whose search fails counts as empty, and the walk goes on with its siblings.
    if (!found) return 0;
    for (const plat::sys::FindEntry& entry : *found) {
        // Following these two entries would lead back to the same folder or its parent, and the
        // recursion would not end.
        if (entry.name == "." || entry.name == "..") continue;
        // A folder adds what it contains but not itself: three files beside a subfolder of two
        // files make 5.
        if (entry.IsDirectory()) entries += WalkFolder(folder + "\\" + entry.name);
        else ++entries;
    }
    return entries;
}

void BM_PlatformFindFiles(benchmark::State& state) {
    const Tree& tree = TheTree();
    const std::string root = tree.folder.Path();
    int64_t entries = 0;
    for (auto _ : state) {
        int64_t found = WalkFolder(root);
        entries += found;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(entries);
}
BENCHMARK(BM_PlatformFindFiles)->Unit(benchmark::kMillisecond);

}  // namespace
