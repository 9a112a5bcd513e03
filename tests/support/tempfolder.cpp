/*
 * Gives a test its own folder on disk, created through MakeScratchFolder and deleted along with
 * the object. The member functions take paths relative to that folder, and HostPathOf turns them
 * into host paths for the file operations, while Path and PathOf convert the result with FromHost
 * for code that expects the program's form.
 */
#include "support/tempfolder.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "plat/sys/paths.h"
#include "support/scratchroot.h"

namespace krtest {

namespace {

std::string Slashed(std::string relative) {
    for (char& c : relative)
        if (c == '\\') c = '/';
    return relative;
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
    hostPath_ = MakeScratchFolder();
}

TemporaryFolder::~TemporaryFolder() {
    // With an empty path there is no folder to remove.
    if (hostPath_.empty()) return;
    // Filesystem errors land in this code instead of being thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(hostPath_, ignored);
}

std::string TemporaryFolder::Path() const { return plat::sys::FromHost(hostPath_); }

std::string TemporaryFolder::PathOf(const std::string& relative) const {
    return plat::sys::FromHost(HostPathOf(relative));
}

std::string TemporaryFolder::HostPathOf(const std::string& relative) const {
    return hostPath_ + "/" + Slashed(relative);
}

void TemporaryFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path path = HostPathOf(relative);
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    // Binary mode keeps the bytes as given, and an existing file is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

void TemporaryFolder::WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    WriteFile(relative, std::string(bytes.begin(), bytes.end()));
}

void TemporaryFolder::CreateFolder(const std::string& relative) const {
    std::error_code ignored;
    std::filesystem::create_directories(HostPathOf(relative), ignored);
}

std::string TemporaryFolder::ReadFile(const std::string& relative) const {
    std::ifstream in(HostPathOf(relative), std::ios::binary);
    // A missing file and an empty one both read as ""; Exists tells them apart.
    if (!in) return std::string();
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

bool TemporaryFolder::Exists(const std::string& relative) const {
    std::error_code ignored;
    return std::filesystem::exists(HostPathOf(relative), ignored);
}

}  // namespace krtest
