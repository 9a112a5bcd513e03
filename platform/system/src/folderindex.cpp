#include "folderindex_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "plat/sys/codepage.h"

namespace plat::sys::detail {

namespace {

// Bounds that keep a long session from growing: the least recently used folders go first.
constexpr size_t kMaxIndexedFolders = 256;
constexpr size_t kMaxIndexedNames = size_t{1} << 18;
constexpr uint32_t kWatchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr size_t kLargestEvent = sizeof(inotify_event) + NAME_MAX + 1;
constexpr int64_t kSecondNs = 1000000000;

int64_t Nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * kSecondNs + t.tv_nsec; }

std::string JoinHost(const std::string& dir, std::string_view name) {
    std::string out = dir;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

std::string Folded(std::string_view hostName) { return AnsiUpperCase(HostToAnsi(hostName)); }

struct Stamps {
    dev_t device = 0;
    ino_t inode = 0;
    int64_t mtimeNs = 0;
    int64_t ctimeNs = 0;

    static Stamps Of(const struct stat& st) {
        return Stamps{st.st_dev, st.st_ino, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
    }
    bool SameFolder(const Stamps& other) const { return device == other.device && inode == other.inode; }
    bool operator==(const Stamps&) const = default;
};

// True when any change made after the coarse clock read `readNs` must move the stamps. The host
// stamps a change with its coarse clock cut to the file system's precision, so a change in the
// tick the listing was read in, or within that precision of it, may leave them as they were.
// The precision is taken as the largest power of ten dividing both stamps (whole seconds may be
// two, as some file systems keep).
bool Settled(const Stamps& stamps, int64_t readNs) {
    int64_t precision = 1;
    while (precision < kSecondNs && stamps.mtimeNs % (precision * 10) == 0 && stamps.ctimeNs % (precision * 10) == 0)
        precision *= 10;
    if (precision == kSecondNs) precision = 2 * kSecondNs;
    return readNs >= std::max(stamps.mtimeNs, stamps.ctimeNs) + precision;
}

struct FolderIndex {
    Stamps stamps;
    int codePage = 0;
    bool exact = false;          // a miss holds for as long as the stamps do
    bool stampsPending = false;  // the folder changed after the stamps were taken (by the process
                                 // or as its watch reported)
    int watch = -1;              // the change watch on the folder, or -1
    uint64_t lastUse = 0;
    size_t names = 0;
    // Folded ANSI name -> the host names that fold to it, in byte order.
    std::unordered_map<std::string, std::vector<std::string>> byFolded;

    bool Add(std::string_view hostName) {
        std::vector<std::string>& list = byFolded[Folded(hostName)];
        const auto at = std::lower_bound(list.begin(), list.end(), hostName);
        if (at != list.end() && *at == hostName) return false;
        list.insert(at, std::string(hostName));
        ++names;
        return true;
    }
    bool Remove(std::string_view hostName) {
        const auto it = byFolded.find(Folded(hostName));
        if (it == byFolded.end()) return false;
        std::vector<std::string>& list = it->second;
        const auto at = std::lower_bound(list.begin(), list.end(), hostName);
        if (at == list.end() || *at != hostName) return false;
        list.erase(at);
        if (list.empty()) byFolded.erase(it);
        --names;
        return true;
    }
    const std::string* First(const std::string& folded) const {
        const auto it = byFolded.find(folded);
        return it == byFolded.end() ? nullptr : &it->second.front();
    }
};

struct Indexes {
    std::unordered_map<std::string, FolderIndex> byFolder;
    std::unordered_map<int, std::string> folderOfWatch;
    int events = -1;  // the change-watch descriptor
    bool eventsTried = false;
    bool watching = true;
    uint64_t uses = 0;
    size_t listingsRead = 0;
    size_t names = 0;
};

// Guards everything below; the resource manager's read worker resolves names too.
std::mutex gIndexMutex;
// Never destroyed, so a thread still resolving names while the process exits finds it whole.
Indexes& State() {
    static Indexes& indexes = *new Indexes;
    return indexes;
}

using IndexIterator = std::unordered_map<std::string, FolderIndex>::iterator;

void Drop(Indexes& s, IndexIterator it) {
    if (it->second.watch >= 0) {
        inotify_rm_watch(s.events, it->second.watch);
        s.folderOfWatch.erase(it->second.watch);
    }
    s.names -= it->second.names;
    s.byFolder.erase(it);
}

void DropAll(Indexes& s) {
    while (!s.byFolder.empty()) Drop(s, s.byFolder.begin());
}

void Apply(Indexes& s, const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
        DropAll(s);
        return;
    }
    const auto watch = s.folderOfWatch.find(event.wd);
    if (watch == s.folderOfWatch.end()) return;
    const auto it = s.byFolder.find(watch->second);
    if (it == s.byFolder.end()) {
        s.folderOfWatch.erase(watch);
        return;
    }
    if (event.mask & IN_IGNORED) {
        // The host dropped the watch (the folder went): the index cannot be kept exact.
        it->second.watch = -1;
        s.folderOfWatch.erase(watch);
        Drop(s, it);
        return;
    }
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        Drop(s, it);
        return;
    }
    if (event.len == 0) return;
    const std::string_view name(event.name);  // padded with NULs
    FolderIndex& index = it->second;
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
        if (index.Add(name)) ++s.names;
    } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
        if (index.Remove(name)) --s.names;
    } else {
        return;
    }
    // The folder's stamps moved with the change, which the index now holds: as for a change the
    // process made, the next look-up takes the stamps it finds.
    index.stampsPending = true;
}

// Applies every change the watches reported. Each report is queued before the call that made the
// change returns, so once this has run every change made so far is in the indexes.
void DrainEvents(Indexes& s) {
    if (s.events < 0) return;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = read(s.events, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            Apply(s, *event);
        }
        // Room left for the largest report: the queue was empty when the read took it.
        if (static_cast<size_t>(n) + kLargestEvent <= sizeof buffer) return;
    }
}

// True for file systems whose other clients change folders without this host's watches seeing it.
bool IsShared(int folderFd) {
    struct statfs fs {};
    if (fstatfs(folderFd, &fs) != 0) return true;
    switch (static_cast<uint32_t>(fs.f_type)) {
        case 0x6969u:      // NFS
        case 0x517Bu:      // SMB
        case 0xFE534D42u:  // SMB2
        case 0xFF534D42u:  // CIFS
        case 0x65735546u:  // FUSE
        case 0x00C36400u:  // Ceph
        case 0x5346414Fu:  // AFS
        case 0x6B414653u:  // kAFS
        case 0x47504653u:  // GPFS
        case 0x0BD00BD0u:  // Lustre
            return true;
        default: return false;
    }
}

// A watch on the folder open as `folderFd` (the very folder, whatever its path now names), or -1.
int Watch(Indexes& s, int folderFd) {
    if (IsShared(folderFd)) return -1;
    if (!s.eventsTried) {
        s.eventsTried = true;
        s.events = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    }
    if (s.events < 0) return -1;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", folderFd);
    const int wd = inotify_add_watch(s.events, path, kWatchedEvents);
    // The same folder indexed under another path keeps the watch.
    if (wd < 0 || s.folderOfWatch.count(wd)) return -1;
    return wd;
}

// Reads the folder into `out`. The watch is set before the names are read, so a change the
// listing misses is reported.
bool ReadFolder(Indexes& s, const std::string& hostDir, FolderIndex& out) {
    timespec now {};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    const int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    DIR* dir = fstat(fd, &st) == 0 ? fdopendir(fd) : nullptr;
    if (!dir) {
        close(fd);
        return false;
    }
    ++s.listingsRead;
    out.stamps = Stamps::Of(st);
    out.codePage = AnsiCodePage();
    out.watch = s.watching ? Watch(s, fd) : -1;
    while (dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        out.Add(name);
    }
    closedir(dir);
    out.exact = out.watch >= 0 || Settled(out.stamps, Nanoseconds(now));
    return true;
}

void Keep(Indexes& s, const std::string& hostDir, FolderIndex&& index) {
    if (index.names > kMaxIndexedNames) {
        if (index.watch >= 0) inotify_rm_watch(s.events, index.watch);
        return;
    }
    while (!s.byFolder.empty() &&
           (s.byFolder.size() >= kMaxIndexedFolders || s.names + index.names > kMaxIndexedNames)) {
        auto oldest = s.byFolder.begin();
        for (auto it = s.byFolder.begin(); it != s.byFolder.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        Drop(s, oldest);
    }
    index.lastUse = ++s.uses;
    if (index.watch >= 0) s.folderOfWatch[index.watch] = hostDir;
    s.names += index.names;
    s.byFolder.emplace(hostDir, std::move(index));
}

// Records a change the process made; the stamps it moved are taken at the next look-up.
template <typename Change>
void NoteChange(const std::string& hostDir, Change change) {
    std::lock_guard lock(gIndexMutex);
    Indexes& s = State();
    const auto it = s.byFolder.find(hostDir);
    if (it == s.byFolder.end()) return;
    FolderIndex& index = it->second;
    change(s, index);
    index.stampsPending = true;
    // Without a watch a change by someone else in the same tick would hide behind this one.
    if (index.watch < 0) index.exact = false;
}

}  // namespace

bool FindFoldedEntryIn(const std::string& hostDir, const struct stat& st, std::string_view ansiName,
                       std::string& hostNameOut) {
    const std::string wanted = AnsiUpperCase(ansiName);
    const Stamps current = Stamps::Of(st);
    std::lock_guard lock(gIndexMutex);
    Indexes& s = State();
    DrainEvents(s);
    if (const auto it = s.byFolder.find(hostDir); it != s.byFolder.end()) {
        FolderIndex& index = it->second;
        index.lastUse = ++s.uses;
        // The watch reported every change since the process's own, so the stamps now are the index's.
        if (index.stampsPending && index.watch >= 0 && index.stamps.SameFolder(current)) {
            index.stamps = current;
            index.stampsPending = false;
        }
        if (!index.stampsPending && index.stamps == current && index.codePage == AnsiCodePage()) {
            if (const std::string* name = index.First(wanted)) {
                struct stat entry {};
                if (lstat(JoinHost(hostDir, *name).c_str(), &entry) == 0) {
                    hostNameOut = *name;
                    return true;
                }
            } else if (index.exact) {
                return false;
            }
        }
        Drop(s, it);
    }
    FolderIndex fresh;
    if (!ReadFolder(s, hostDir, fresh)) return false;
    const std::string* name = fresh.First(wanted);
    if (name) hostNameOut = *name;
    const bool found = name != nullptr;
    Keep(s, hostDir, std::move(fresh));
    return found;
}

void NoteEntryMade(const std::string& hostDir, std::string_view hostName) {
    NoteChange(hostDir, [&](Indexes& s, FolderIndex& index) {
        if (index.Add(hostName)) ++s.names;
    });
}

void NoteEntryRemoved(const std::string& hostDir, std::string_view hostName) {
    InvalidateListing(JoinHost(hostDir, hostName));
    NoteChange(hostDir, [&](Indexes& s, FolderIndex& index) {
        if (index.Remove(hostName)) --s.names;
    });
}

void InvalidateListing(const std::string& hostDir) {
    std::lock_guard lock(gIndexMutex);
    Indexes& s = State();
    if (const auto it = s.byFolder.find(hostDir); it != s.byFolder.end()) Drop(s, it);
}

void SetFolderWatching(bool enabled) {
    std::lock_guard lock(gIndexMutex);
    Indexes& s = State();
    s.watching = enabled;
    DropAll(s);
}

size_t IndexedFolderCount() {
    std::lock_guard lock(gIndexMutex);
    return State().byFolder.size();
}

size_t IndexedNameCount() {
    std::lock_guard lock(gIndexMutex);
    return State().names;
}

size_t FolderListingsRead() {
    std::lock_guard lock(gIndexMutex);
    return State().listingsRead;
}

}  // namespace plat::sys::detail
