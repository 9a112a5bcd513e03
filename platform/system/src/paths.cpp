/*
 * Turns Windows path text into host paths and back. NormalizeInto makes the text absolute against
 * the current directory and reduces it to a drive letter and plain components. Resolve puts those
 * under the host root of the drive and matches them with the names on disk, first as spelled, then
 * case-folded. A path that does not exist still resolves, with flags telling how much of it is
 * there, so a caller can create the rest. When either step refuses a path, LastError holds the
 * reason.
 */
#include "plat/sys/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "folderindex_internal.h"
#include "paths_internal.h"
#include "plat/sys/codepage.h"
#include "plat/sys/error.h"
#include "plat/sys/platformfile.h"

namespace plat::sys {

namespace detail {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char UpperDrive(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

// Windows drops trailing dots and blanks from every name.
std::string_view StripTrailingDotsAndBlanks(std::string_view name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    return name;
}

bool FindFoldedEntry(const std::string& hostDir, std::string_view ansiName, std::string& hostNameOut) {
    struct stat st {};
    // The index compares this stat with the stamps it was taken at, so it is read right before the
    // look-up.
    if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return FindFoldedEntryIn(hostDir, st, ansiName, hostNameOut);
}

// Adds a name to a host folder path in place.
void AppendHostName(std::string& dir, std::string_view name) {
    // The root "/" already ends in a separator; a second one would give "//name".
    if (dir.empty() || dir.back() != '/') dir += '/';
    dir += name;
}

std::string JoinHost(const std::string& dir, const std::string& name) {
    std::string joined = dir;
    AppendHostName(joined, name);
    return joined;
}

}  // namespace

bool IsRefusedName(std::string_view component) {
    for (char ch : component) {
        // Unsigned, or bytes from 0x80 up would count as control characters where char is signed.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*') return true;
    }
    return false;
}

// `path` must not view `windowsOut`: the components still point into it while the output is
// written.
bool NormalizeInto(std::string_view path, char& drive, std::string& windowsOut, std::string* restOut) {
    std::string base;
    std::string_view rest;
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
        drive = UpperDrive(path[0]);
        rest = path.substr(2);
        if (!rest.empty() && !IsSeparator(rest.front())) {
            // "D:name" is relative to the current directory when D is its drive.
            const std::string current = CurrentDirectory();
            // With "D:\Work" current, "D:a" becomes "D:\Work\a". On another drive `base` stays
            // empty, so "E:a" becomes "E:\a".
            if (!current.empty() && UpperDrive(current[0]) == drive) base = current.substr(2);
        }
    } else if (!path.empty() && IsSeparator(path.front())) {
        const std::string current = CurrentDirectory();
        // A leading separator means the root of the current drive. Without a current directory it
        // is Z, which DriveRoot maps to the host root.
        drive = current.empty() ? 'Z' : UpperDrive(current[0]);
        rest = path;
    } else {
        const std::string current = CurrentDirectory();
        drive = current.empty() ? 'Z' : UpperDrive(current[0]);
        if (current.size() > 2) base = current.substr(2);
        rest = path;
    }

    std::vector<std::string_view> components;  // views of `base` and `path`
    const auto addComponents = [&](std::string_view text) {
        size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && IsSeparator(text[i])) ++i;
            size_t j = i;
            while (j < text.size() && !IsSeparator(text[j])) ++j;
            std::string_view name = text.substr(i, j - i);
            i = j;
            // "." and ".." are handled before trailing dots are dropped, which would leave nothing
            // of either.
            if (name.empty() || name == ".") continue;
            if (name == "..") {
                // Base and rest share one list, so ".." can climb out of the current directory. At
                // the root it does nothing: "C:\..\a" is "C:\a".
                if (!components.empty()) components.pop_back();
                continue;
            }
            name = StripTrailingDotsAndBlanks(name);
            // A name of dots and blanks alone, such as "...", is empty by now and is skipped.
            if (name.empty()) continue;
            if (IsRefusedName(name)) return false;
            components.emplace_back(name);
        }
        return true;
    };
    // The base goes first, so that the rest continues from it.
    if (!addComponents(base) || !addComponents(rest)) {
        SetLastError(kErrorInvalidName);
        return false;
    }
    windowsOut.assign(1, drive);
    windowsOut += ":\\";
    // Always 3, past "C:\": the rest handed back has no leading separator and is empty for a drive
    // root.
    const size_t restStart = windowsOut.size();
    for (size_t k = 0; k < components.size(); ++k) {
        if (k) windowsOut += '\\';
        windowsOut += components[k];
    }
    if (restOut) restOut->assign(windowsOut, restStart);
    return true;
}

bool Resolve(std::string_view path, ResolvedPath& out) {
    char drive = 'Z';
    std::string normal;
    std::string rest;
    if (!NormalizeInto(path, drive, normal, &rest)) return false;
    const std::optional<std::string> root = DriveRoot(drive);
    if (!root) {
        SetLastError(kErrorPathNotFound);
        return false;
    }
    out = ResolvedPath{};
    if (!rest.empty()) {
        // A path whose every component exists as spelled takes one call: the host walked
        // every folder on the way, which is what the walk below would find one by one.
        std::string host = *root;
        host.reserve(host.size() + rest.size() + 1);
        std::string parentHost;
        size_t lastStart = 0;
        // Builds the host path as spelled and keeps the folder before the last component. For
        // "Data\Save\a.txt" `parentHost` ends in "Data/Save" and `lastStart` is 10.
        for (size_t start = 0;;) {
            const size_t end = std::min(rest.find('\\', start), rest.size());
            if (end == rest.size()) {
                parentHost = host;
                lastStart = start;
            }
            AppendHostName(host, AnsiToHost(std::string_view(rest).substr(start, end - start)));
            if (end == rest.size()) break;
            start = end + 1;
        }
        struct stat entry {};
        // lstat, not stat, so a link whose target is gone still counts as an existing entry; the
        // mode kept is that of the link itself.
        if (lstat(host.c_str(), &entry) == 0) {
            out.host = std::move(host);
            out.windows = std::move(normal);
            out.exists = true;
            out.parentExists = true;
            out.entryMode = entry.st_mode;
            return true;
        }
        // Only the last component missing as spelled (a file about to be made): the host walked the
        // folders on the way, so what is left is the case-folded search of that one folder.
        struct stat parent {};
        // stat follows links here, so a link to a folder serves as the parent.
        if (stat(parentHost.c_str(), &parent) == 0 && S_ISDIR(parent.st_mode)) {
            const std::string_view ansiName = std::string_view(rest).substr(lastStart);
            std::string found;
            out.parentExists = true;
            // Keeps the folder part with its separator: "C:\Data\New" less the 3 characters of
            // "New" leaves "C:\Data\".
            out.windows.assign(normal, 0, normal.size() - ansiName.size());
            if (FindFoldedEntryIn(parentHost, parent, ansiName, found)) {
                out.host = JoinHost(parentHost, found);
                out.windows += HostToAnsi(found);
                out.exists = true;
            } else {
                out.host = std::move(host);
                // A missing name keeps the spelling asked for, which is the one a new file will
                // get.
                out.windows += ansiName;
            }
            return true;
        }
    }
    // Reached for a drive root, or when the parent as spelled is not a folder. The walk goes down
    // from the root one component at a time and corrects the case of each.
    out.host = *root;
    out.windows.assign(1, drive);
    out.windows += ":\\";
    struct stat st {};
    // From here on `existing` means that everything walked so far is there and can be searched as
    // a folder.
    bool existing = stat(out.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    bool parentIsFolder = existing;
    size_t count = 0;
    size_t start = 0;
    while (start <= rest.size() && !rest.empty()) {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos) end = rest.size();
        const std::string ansiName = rest.substr(start, end - start);
        const bool last = end == rest.size();
        // Taken before this component is looked up, so after the loop it speaks of the last
        // component's parent.
        parentIsFolder = existing;
        std::string hostName = AnsiToHost(ansiName);
        std::string windowsName = ansiName;
        if (existing) {
            struct stat entry {};
            // The exact spelling wins over a folded match, which matters where a folder holds both
            // "a" and "A".
            if (lstat(JoinHost(out.host, hostName).c_str(), &entry) != 0) {
                std::string found;
                if (FindFoldedEntry(out.host, ansiName, found)) {
                    hostName = found;
                    windowsName = HostToAnsi(found);
                } else {
                    // The components after a missing one are appended as given, without touching
                    // the disk.
                    existing = false;
                }
            }
        }
        out.host = JoinHost(out.host, hostName);
        if (count++) out.windows += '\\';
        out.windows += windowsName;
        // A file in the middle of a path ends it, as nothing can lie below it. The last component
        // may be of any type.
        if (existing && !last) existing = stat(out.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        start = end + 1;
        if (last) break;
    }
    out.exists = existing;
    out.parentExists = parentIsFolder;
    if (rest.empty()) {
        // A drive root has no parent to report.
        out.parentExists = false;
        out.exists = existing;
    }
    return true;
}

uint32_t ErrorFromErrno(int error) {
    switch (error) {
        case ENOENT: return kErrorFileNotFound;
        case ENOTDIR: return kErrorPathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS: return kErrorAccessDenied;
        case EEXIST: return kErrorAlreadyExists;
        case ENOTEMPTY: return kErrorDirNotEmpty;
        case ENOSPC: return kErrorDiskFull;
        case ENAMETOOLONG: return kErrorInvalidName;
        case EBUSY:
        case ETXTBSY: return kErrorSharingViolation;
        // Any other value, 0 included, reads as access denied, so call this only after a failure.
        default: return kErrorAccessDenied;
    }
}

}  // namespace detail

// Works on the text alone, without checking that the path exists. Empty when a component is
// refused.
std::string NormalizePath(std::string_view path) {
    char drive = 'Z';
    std::string out;
    if (!detail::NormalizeInto(path, drive, out)) return {};
    return out;
}

// A result does not mean that the file exists; only a refused name or an unmapped drive gives an
// empty string.
std::string ToHost(std::string_view path) {
    detail::ResolvedPath resolved;
    if (!detail::Resolve(path, resolved)) return {};
    return resolved.host;
}

std::string FromHost(std::string_view hostPath) {
    std::string absolute;
    if (hostPath.empty() || hostPath.front() != '/') {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer)) absolute = buffer;
        absolute += '/';
    }
    absolute += hostPath;
    // Z is the host root, so an absolute host path needs no search through the drive mappings.
    std::string out = "Z:";
    const std::string ansi = HostToAnsi(absolute);
    for (char c : ansi) {
        const char mapped = c == '/' ? '\\' : c;
        // Runs of separators become one: "/a//b" gives "Z:\a\b".
        if (mapped == '\\' && !out.empty() && out.back() == '\\') continue;
        out += mapped;
    }
    char drive = 'Z';
    std::string normal;
    // Host names may hold characters that Windows refuses, such as "a:b"; those paths are returned
    // below without normalising.
    if (detail::NormalizeInto(out, drive, normal)) return normal;
    // The length test keeps the separator of "Z:\" itself.
    if (out.size() > 3 && out.back() == '\\') out.pop_back();
    return out;
}

}  // namespace plat::sys
