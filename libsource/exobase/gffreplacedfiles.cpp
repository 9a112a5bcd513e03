#include "exobase/gffreplacedfiles_internal.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

namespace gff {

namespace {

// Smaller files are freed quickly enough inside the rename.
constexpr int64_t kHeldFrom = 256 << 10;
// At most this many replaced files, holding at most this many bytes of disk between them, wait for
// their close; past that the caller closes, as if nothing had been held.
constexpr size_t kMaxWaiting = 8;
constexpr uint64_t kMaxWaitingBytes = 512ull << 20;

// Network and user-space file systems keep a replaced file that is still open under a hidden name
// in its folder; there the rename is left to free it.
bool KeepsOpenFilesVisible(int fd) {
  struct statfs fs {};
  if (fstatfs(fd, &fs) != 0) return true;
  switch (static_cast<uint32_t>(fs.f_type)) {
    case 0x6969u:      // NFS
    case 0xFF534D42u:  // CIFS
    case 0xFE534D42u:  // SMB2
    case 0x517Bu:      // SMB
    case 0x65735546u:  // FUSE
      return true;
    default:
      return false;
  }
}

struct WaitingFile {
  int fd;
  uint64_t bytes;
};

struct Closer {
  std::mutex lock;
  std::condition_variable work;  // a file is waiting
  std::condition_variable idle;  // nothing waits or is being closed
  WaitingFile waiting[kMaxWaiting];
  size_t first = 0;
  size_t count = 0;
  size_t closing = 0;  // taken by the thread, not closed yet
  uint64_t bytes = 0;  // of the files waiting or being closed
  bool started = false;
};

Closer* g_closer = nullptr;

// A child of fork has none of the parent's threads: what the parent's thread was to close is the
// parent's business, and the child starts afresh with its own thread when it needs one.
void LockForFork() { g_closer->lock.lock(); }
void UnlockAfterFork() { g_closer->lock.unlock(); }
void ResetInChild() {
  Closer& closer = *g_closer;
  for (size_t n = 0; n < closer.count; ++n) close(closer.waiting[(closer.first + n) % kMaxWaiting].fd);
  closer.first = closer.count = closer.closing = 0;
  closer.bytes = 0;
  closer.started = false;
  closer.lock.unlock();
}

// Never destroyed: the thread may be waiting on it while the process exits, and the kernel closes
// whatever is still waiting then.
Closer& TheCloser() {
  static Closer* const closer = [] {
    g_closer = new Closer;
    pthread_atfork(LockForFork, UnlockAfterFork, ResetInChild);
    return g_closer;
  }();
  return *closer;
}

void CloseWaitingFiles(Closer& closer) {
  std::unique_lock<std::mutex> guard(closer.lock);
  for (;;) {
    closer.work.wait(guard, [&] { return closer.count > 0; });
    const WaitingFile file = closer.waiting[closer.first];
    closer.first = (closer.first + 1) % kMaxWaiting;
    --closer.count;
    ++closer.closing;
    guard.unlock();
    close(file.fd);
    guard.lock();
    --closer.closing;
    closer.bytes -= file.bytes;
    if (closer.count == 0 && closer.closing == 0) closer.idle.notify_all();
  }
}

// Hands the file to the thread (started on first use); false when the caller must close it.
bool HandOver(int fd, uint64_t bytes) {
  Closer& closer = TheCloser();
  std::lock_guard<std::mutex> guard(closer.lock);
  if (closer.count == kMaxWaiting || closer.bytes + bytes > kMaxWaitingBytes) return false;
  if (!closer.started) {
    try {
      std::thread(CloseWaitingFiles, std::ref(closer)).detach();
    } catch (const std::system_error&) {
      return false;
    }
    closer.started = true;
  }
  closer.waiting[(closer.first + closer.count) % kMaxWaiting] = WaitingFile{fd, bytes};
  ++closer.count;
  closer.bytes += bytes;
  closer.work.notify_one();
  return true;
}

}  // namespace

HeldFile HoldReplacedFile(const std::string& hostPath) {
  // A path descriptor needs no read permission and opens a symbolic link itself, which is what a
  // rename over the path replaces.
  const int fd = open(hostPath.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return HeldFile{};
  struct stat st {};
  // Only the last name of a regular file takes its pages and blocks with it.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_size < kHeldFrom ||
      KeepsOpenFilesVisible(fd)) {
    close(fd);
    return HeldFile{};
  }
  return HeldFile{fd, static_cast<uint64_t>(st.st_size)};
}

void ReleaseReplacedFile(const HeldFile& held, bool replaced) {
  if (held.fd < 0) return;
  if (replaced && HandOver(held.fd, held.bytes)) return;
  close(held.fd);
}

void WaitForReplacedFiles() {
  Closer& closer = TheCloser();
  std::unique_lock<std::mutex> guard(closer.lock);
  closer.idle.wait(guard, [&] { return closer.count == 0 && closer.closing == 0; });
}

}  // namespace gff
