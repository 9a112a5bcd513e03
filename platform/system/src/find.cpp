/*
 * Lists the entries of one folder that match a DOS-style mask. FindFiles splits the pattern into
 * folder and mask, resolves the folder to a host path, then reads it entry by entry. Names are
 * converted to ANSI and upper-cased before matching, so case is ignored, and survivors are
 * filtered by attribute and sorted. Failures are reported through the last-error value together
 * with the return value.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "paths_internal.h"
#include "plat/sys/codepage.h"
#include "plat/sys/error.h"
#include "plat/sys/file.h"

namespace plat::sys {

namespace {

// '*' any run, '?' one character; both sides already folded.
bool WildcardMatch(std::string_view mask, std::string_view name) {
    size_t m = 0;
    size_t n = 0;
    // Position of the latest '*' and the name index its run currently ends at. Mask "*AB" on
    // "AAB": the first A matches, B fails against the second A, so the run grows to one character
    // and AB then matches the rest.
    size_t starMask = std::string_view::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            // Only the latest '*' is ever widened; an earlier one need not be retried, as the
            // later one can absorb whatever it would have taken.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

bool MaskMatches(const std::string& foldedMask, std::string_view name) {
    // "*.*" must also match names without a dot, such as "README", which WildcardMatch would
    // reject.
    if (foldedMask == "*.*" || foldedMask == "*") return true;
    const std::string folded = AnsiUpperCase(name);
    // A trailing '.' asks for names without an extension.
    if (foldedMask.size() > 1 && foldedMask.back() == '.') {
        // "READ*." accepts "README" but not "README.TXT". The dot entries are exempt because their
        // dots are no extension.
        if (folded.find('.') != std::string::npos && name != "." && name != "..") return false;
        return WildcardMatch(std::string_view(foldedMask).substr(0, foldedMask.size() - 1), folded);
    }
    return WildcardMatch(foldedMask, folded);
}

bool IsRefusedMask(std::string_view mask) {
    for (char ch : mask) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|') return true;
    }
    return false;
}

bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }

}  // namespace

// Returns nullopt when the search could not run, but an empty vector when it ran and nothing
// matched.
std::optional<std::vector<FindEntry>> FindFiles(std::string_view pattern, uint32_t include) {
    const size_t split = pattern.find_last_of("\\/");
    std::string folder;
    std::string_view mask = pattern;
    if (split != std::string_view::npos) {
        // The separator stays, so "\*.TXT" searches "\" and not an empty folder.
        folder.assign(pattern.substr(0, split + 1));
        mask = pattern.substr(split + 1);
    } else if (pattern.size() >= 2 && pattern[1] == ':') {
        // "C:*.TXT" searches "C:\".
        folder.assign(pattern.substr(0, 2));
        folder += '\\';
        mask = pattern.substr(2);
    } else {
        folder = ".";
    }
    if (IsRefusedMask(mask)) {
        SetLastError(kErrorInvalidName);
        return std::nullopt;
    }
    detail::ResolvedPath resolved;
    if (!detail::Resolve(folder, resolved)) return std::nullopt;
    struct stat st {};
    if (!resolved.exists || stat(resolved.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(kErrorPathNotFound);
        return std::nullopt;
    }
    DIR* dir = opendir(resolved.host.c_str());
    if (!dir) {
        SetLastError(kErrorAccessDenied);
        return std::nullopt;
    }
    const std::string foldedMask = AnsiUpperCase(mask);
    std::vector<FindEntry> dots;
    std::vector<FindEntry> entries;
    while (dirent* item = readdir(dir)) {
        const std::string hostName(item->d_name);
        FindEntry entry;
        entry.name = IsDotEntry(hostName) ? hostName : HostToAnsi(hostName);
        // A pattern ending in a separator has an empty mask and matches nothing.
        if (mask.empty() || !MaskMatches(foldedMask, entry.name)) continue;
        const std::string full = resolved.host + (resolved.host.back() == '/' ? "" : "/") + hostName;
        struct stat info {};
        const bool listed = lstat(full.c_str(), &info) == 0;
        const bool isLink = listed && S_ISLNK(info.st_mode);
        // A link reports what it names (a dangling one, itself); anything else is what lstat said.
        if ((!listed || isLink) && stat(full.c_str(), &info) != 0 && lstat(full.c_str(), &info) != 0) continue;
        entry.attributes = S_ISDIR(info.st_mode) ? kAttrDirectory : kAttrArchive;
        if (isLink) entry.attributes |= kAttrReparsePoint;
        // Without this test the leading dot would mark "." and ".." as hidden.
        if (!IsDotEntry(hostName)) {
            if ((info.st_mode & S_IWUSR) == 0) entry.attributes |= kAttrReadOnly;
            if (hostName.front() == '.') entry.attributes |= kAttrHidden;
            entry.size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
        }
        entry.lastWriteNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000ll + info.st_mtim.tv_nsec;
        // Only these three bits need permission from the caller: a hidden folder needs both its
        // bits in `include`, while a read-only file is listed even when `include` is 0.
        const uint32_t needsBit = entry.attributes & (kAttrHidden | kAttrSystem | kAttrDirectory);
        if ((needsBit & ~include) != 0) continue;
        (IsDotEntry(hostName) ? dots : entries).push_back(std::move(entry));
    }
    closedir(dir);
    // "." before "..", then the upper-cased byte order, raw bytes breaking ties.
    std::sort(dots.begin(), dots.end(), [](const FindEntry& a, const FindEntry& b) { return a.name < b.name; });
    std::vector<std::pair<std::string, FindEntry>> keyed;
    keyed.reserve(entries.size());
    // Folds each name once instead of in every comparison. The key is built before the entry's
    // contents move, which happens inside emplace_back.
    for (FindEntry& entry : entries) keyed.emplace_back(AnsiUpperCase(entry.name), std::move(entry));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second.name < b.second.name;
    });
    std::vector<FindEntry> result = std::move(dots);
    for (auto& [key, entry] : keyed) result.push_back(std::move(entry));
    if (result.empty()) SetLastError(kErrorFileNotFound);
    return result;
}

}  // namespace plat::sys
