/*
 * Lays out real files, folders and symbolic links below a host folder through std::filesystem, and
 * opens their permissions again afterwards. Both builders make the parent folders before a file is
 * written and report file system failures by exception, while the unlocking walk collects them in
 * an error code. A tree with read-only entries goes through MakeTreeWritable before its removal.
 */
#include "support/foldertree.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace krtest {

namespace fs = std::filesystem;

void BuildFolderTree(const std::string& hostRoot, const std::vector<std::string>& entries) {
    // Taken by value because the read-only mark is cut off the entry below.
    for (std::string entry : entries) {
        const fs::path root(hostRoot);
        const size_t arrow = entry.find(" -> ");
        if (arrow != std::string::npos) {
            const fs::path link = root / entry.substr(0, arrow);
            fs::create_directories(link.parent_path());
            // For "a/l -> ../x" the arrow is at 3, so the link is a/l and the target is the text
            // from 7 on, "../x". The target need not exist.
            fs::create_symlink(entry.substr(arrow + 4), link);
            continue;
        }
        if (!entry.empty() && entry.back() == '/') {
            fs::create_directories(root / entry);
            continue;
        }
        const bool readOnly = !entry.empty() && entry.back() == '!';
        if (readOnly) entry.pop_back();
        const fs::path file = root / entry;
        fs::create_directories(file.parent_path());
        // The file holds its own entry text without the mark, so "a/r.txt!" contains "a/r.txt".
        // The temporary stream closes at the end of this statement, before write permission is
        // taken away.
        std::ofstream(file, std::ios::binary) << entry;
        if (readOnly)
            fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
    }
}

int BuildGeneratedTree(const std::string& hostRoot, int folders, int filesPerFolder) {
    int made = 0;
    char name[32];
    for (int d = 0; d < folders; ++d) {
        // The width is a minimum: 7 gives d007 and 1000 gives d1000.
        std::snprintf(name, sizeof name, "d%03d", d);
        const fs::path folder = fs::path(hostRoot) / name;
        fs::create_directories(folder / "sub");
        for (int f = 0; f < filesPerFolder; ++f) {
            std::snprintf(name, sizeof name, "f%04d.mod", f);
            std::ofstream(folder / name, std::ios::binary) << 'm';
            std::snprintf(name, sizeof name, "f%04d.txt", f);
            std::ofstream(folder / "sub" / name, std::ios::binary) << 't';
            made += 2;
        }
    }
    return made;
}

void MakeTreeWritable(const std::string& hostRoot) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(hostRoot, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // Setting permissions follows links, so a link is passed over to leave its target alone.
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
}

}  // namespace krtest
