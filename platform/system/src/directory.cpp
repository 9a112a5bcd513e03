/*
 * Keeps a Windows-style current directory on top of the host's working directory, and reports the
 * running program and the documents folder in the same form. The Windows text and the host folder
 * it belongs to are stored as a pair under one mutex. A read compares that host folder with getcwd
 * and rebuilds the text through FromHost when they differ. Setting the directory resolves the
 * path, calls chdir and then stores both halves.
 */
#include "plat/sys/directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "paths_internal.h"
#include "plat/sys/error.h"
#include "plat/sys/paths.h"

namespace plat::sys {

namespace {

struct LogicalDirectory {
    std::string windows;
    std::string host;  // host directory the Windows form was set for
};

std::mutex gDirectoryMutex;
LogicalDirectory& Logical() {
    static LogicalDirectory directory;
    return directory;
}

// Doubles the buffer while getcwd answers ERANGE (4096, then 8192, and so on); another failure
// gives an empty string.
std::string HostWorkingDirectory() {
    std::string buffer(4096, '\0');
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

// Creates every missing level of a host folder.
bool MakeHostFolders(const std::string& host) {
    for (size_t i = 1; i <= host.size(); ++i) {
        // For "/home/a" the prefixes made are "/home" and "/home/a". EEXIST passes for a plain
        // file too, so the stat at the end decides.
        if (i != host.size() && host[i] != '/') continue;
        const std::string prefix = host.substr(0, i);
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

namespace detail {

// The logical directory follows the host one: a chdir made behind the layer's
// back (by a library or a test) replaces it.
std::string CurrentDirectory() {
    const std::string host = HostWorkingDirectory();
    std::lock_guard lock(gDirectoryMutex);
    // When getcwd fails, text that is already stored stays in use.
    if (Logical().windows.empty() || (!host.empty() && host != Logical().host)) {
        Logical().host = host;
        Logical().windows.clear();
        // Absolute host text: FromHost does not come back here.
        if (!host.empty()) Logical().windows = FromHost(host);
    }
    return Logical().windows.empty() ? std::string("Z:\\") : Logical().windows;
}

}  // namespace detail

std::string GetCurrentDirectory() { return detail::CurrentDirectory(); }

bool SetCurrentDirectory(std::string_view path) {
    detail::ResolvedPath resolved;
    if (!detail::Resolve(path, resolved)) return false;
    struct stat st {};
    if (!resolved.exists || stat(resolved.host.c_str(), &st) != 0) {
        SetLastError(resolved.parentExists ? kErrorFileNotFound : kErrorPathNotFound);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(kErrorInvalidName);
        return false;
    }
    // One lock covers chdir and both stores, so two threads setting the directory cannot leave a
    // mixed pair.
    std::lock_guard lock(gDirectoryMutex);
    if (chdir(resolved.host.c_str()) != 0) {
        SetLastError(detail::ErrorFromErrno(errno));
        return false;
    }
    Logical().windows = resolved.windows;
    // Read back from getcwd, which resolves symbolic links; storing resolved.host could make the
    // next read see a difference and drop the Windows text.
    Logical().host = HostWorkingDirectory();
    return true;
}

ScopedCurrentDirectory::ScopedCurrentDirectory() : saved_(GetCurrentDirectory()) {}

ScopedCurrentDirectory::ScopedCurrentDirectory(std::string_view enter) : saved_(GetCurrentDirectory()) {
    ok_ = SetCurrentDirectory(enter);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() { SetCurrentDirectory(saved_); }

std::string ProgramFile() {
    std::string buffer(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no terminator, so its result is the only length.
    if (n <= 0) return {};
    buffer.resize(static_cast<size_t>(n));
    return FromHost(buffer);
}

std::string DocumentsFolder() {
    std::string host;
    // A relative value is ignored and HOME is tried instead.
    if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR"); documents && *documents == '/') {
        host = documents;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        host = std::string(home) + "/Documents";
    } else {
        SetLastError(kErrorPathNotFound);
        return {};
    }
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    if (!MakeHostFolders(host)) {
        SetLastError(detail::ErrorFromErrno(errno));
        return {};
    }
    return FromHost(host);
}

}  // namespace plat::sys
