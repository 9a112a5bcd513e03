// Small folder trees for tests of file services: files, folders, read-only
// files and symbolic links below a host folder, from one line per entry.
#pragma once
#include <string>
#include <vector>

namespace krtest {

// "a/b.mod" a file, "a/c/" a folder, "a/r.txt!" a read-only file,
// "a/l -> ../x" a symbolic link (target as written). Parents are made as needed.
void BuildFolderTree(const std::string& hostRoot, const std::vector<std::string>& entries);

// `folders` subfolders "dNNN" below the root, each holding `filesPerFolder`
// files "fNNNN.mod" and one nested folder "sub" with the same count of ".txt"
// files. Returns the number of files made.
int BuildGeneratedTree(const std::string& hostRoot, int folders, int filesPerFolder);

// Makes the host path writable again (and its contents) so it can be removed.
void MakeTreeWritable(const std::string& hostRoot);

}  // namespace krtest
