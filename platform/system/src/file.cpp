/*
 * Implements Windows-style file calls over POSIX: opening with sharing modes, binary and text
 * streams, and copying, moving, deleting and querying by path. Paths go through detail::Resolve,
 * and the calls then act on the host path it yields. Opening and copying share OpenShared, which
 * opens the descriptor, takes the sharing locks and only then truncates. An open File wraps a
 * stdio stream, but a gathered write goes straight to the descriptor, so reads, writes, seeks and
 * position queries first bring the stream level with it. Calls that add or remove a name pass that
 * on through NoteEntryMade and NoteEntryRemoved.
 */
#include "plat/sys/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

#include "folderindex_internal.h"
#include "paths_internal.h"
#include "plat/sys/codepage.h"
#include "plat/sys/error.h"
#include "plat/sys/format.h"
#include "plat/sys/freespace.h"
#include "plat/sys/paths.h"

namespace plat::sys {

namespace {

// Sharing is two open-file-description locks on bytes past any real file end:
// A marks openers that deny writing, B marks writers.
constexpr off_t kLockByteA = std::numeric_limits<off_t>::max() - 2;
constexpr off_t kLockByteB = std::numeric_limits<off_t>::max() - 1;

// True when another open file description holds a lock on `byte` that would
// conflict with one of `type` (F_WRLCK: any lock; F_RDLCK: a write lock).
bool LockHeldElsewhere(int fd, off_t byte, short type) {
    // The zero fill matters: open-file-description lock commands require l_pid to be 0.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
    // The query rewrites l_type to F_UNLCK when the lock could be placed; otherwise the structure
    // describes the lock in the way.
    return lock.l_type != F_UNLCK;
}

// Does not wait: a conflict fails at once. The lock belongs to the open file description and goes
// when that is closed, which is why there is no unlock function here.
bool TakeLock(int fd, off_t byte, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EBADF) return false;
    // A file the user may not write is open read-only: its opener can only
    // take read locks, and a read lock marks the byte just as well.
    if (type != F_WRLCK) return false;
    // Read locks can coexist, so the substitute is taken only when nobody else holds any lock on
    // the byte, as a real write lock would demand.
    if (LockHeldElsewhere(fd, byte, F_WRLCK)) return false;
    lock.l_type = F_RDLCK;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Write locks on both bytes, in one call where the descriptor allows it.
bool TakeBothLocks(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLockByteA;
    lock.l_len = 2;
    // The request above covers two bytes from A, so it reaches B only while the two are
    // neighbours.
    static_assert(kLockByteB == kLockByteA + 1);
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EBADF) return false;
    // If A is taken and B is refused, A stays locked until the caller closes the descriptor, as
    // OpenShared does on a refusal.
    return TakeLock(fd, kLockByteA, F_WRLCK) && TakeLock(fd, kLockByteB, F_WRLCK);
}

// Turns a sharing mode into locks. For example, a DenyWrite reader holds a read lock on A: a
// second DenyWrite reader can share it, while a DenyNone writer finds A held and is refused. False
// means the open must be refused.
bool AcquireShare(int fd, bool writer, Share share) {
    switch (share) {
        case Share::Exclusive:
        case Share::DenyRead:
            return TakeBothLocks(fd);
        case Share::DenyWrite:
            // Any lock on B means a writer already has the file open, which DenyWrite cannot
            // accept.
            if (LockHeldElsewhere(fd, kLockByteB, F_WRLCK)) return false;
            // The write lock on A keeps out other writers and other DenyWrite openers, while the
            // read lock on B still lets DenyNone readers in.
            if (writer) return TakeLock(fd, kLockByteA, F_WRLCK) && TakeLock(fd, kLockByteB, F_RDLCK);
            return TakeLock(fd, kLockByteA, F_RDLCK);
        case Share::DenyNone:
            // Writers that deny nothing share B through read locks, so several can be open
            // together as long as nobody holds A.
            if (writer) return !LockHeldElsewhere(fd, kLockByteA, F_WRLCK) && TakeLock(fd, kLockByteB, F_RDLCK);
            // This reader takes no lock; it only checks that B is not write-locked, as it is under
            // Exclusive or DenyRead.
            return !LockHeldElsewhere(fd, kLockByteB, F_RDLCK);
    }
    return false;
}

// What ParseMode makes of a mode string: flags go to open and stdioMode to fdopen. Truncation is a
// separate field rather than O_TRUNC in the flags, because OpenShared must delay it until the
// locks are held.
struct OpenMode {
    int flags = 0;
    const char* stdioMode = "r";
    bool writer = false;
    bool truncate = false;
    bool text = true;
};

// The first character picks the access and the rest may hold only '+', 'b' and 't' in whatever
// order, so "rb+" and "r+b" mean the same and "rw" is refused. Text is the default; 't' is
// accepted but changes nothing.
bool ParseMode(std::string_view mode, OpenMode& out) {
    if (mode.empty()) return false;
    const bool plus = mode.find('+') != std::string_view::npos;
    out.text = mode.find('b') == std::string_view::npos;
    switch (mode.front()) {
        case 'r':
            out.flags = plus ? O_RDWR : O_RDONLY;
            out.stdioMode = plus ? "r+" : "r";
            out.writer = plus;
            break;
        case 'w':
            out.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT;
            // fdopen truncates in neither mode, so the old contents survive until OpenShared cuts
            // them.
            out.stdioMode = plus ? "r+" : "w";
            out.writer = true;
            out.truncate = true;
            break;
        case 'a':
            // O_APPEND acts on the descriptor, so gathered writes, which bypass the stream, also
            // land at the end of the file.
            out.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            out.stdioMode = plus ? "a+" : "a";
            out.writer = true;
            break;
        default: return false;
    }
    for (char c : mode.substr(1)) {
        if (c != '+' && c != 'b' && c != 't') return false;
    }
    return true;
}

// Tells a missing name in an existing folder from a missing folder.
uint32_t MissingError(const detail::ResolvedPath& resolved) {
    return resolved.parentExists ? kErrorFileNotFound : kErrorPathNotFound;
}

std::string LastComponent(const std::string& windows) {
    const size_t slash = windows.rfind('\\');
    return slash == std::string::npos ? windows : windows.substr(slash + 1);
}

// "/a/b" gives "/a" and "/a" gives "/". DiskFreeBytes climbs with this and relies on reaching "/"
// in the end.
std::string HostParent(const std::string& host) {
    const size_t slash = host.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return host.substr(0, slash);
}

std::string HostName(const std::string& host) {
    const size_t slash = host.rfind('/');
    return slash == std::string::npos ? host : host.substr(slash + 1);
}

// Common start of the calls that need an existing name. A missing one sets LastError here, so
// callers just return their own failure value.
bool ResolveExisting(std::string_view path, detail::ResolvedPath& resolved) {
    if (!detail::Resolve(path, resolved)) return false;
    if (!resolved.exists) {
        SetLastError(MissingError(resolved));
        return false;
    }
    return true;
}

// Seconds and nanoseconds joined in one number: 2 s and 5 ns give 2000000005.
int64_t MtimeNs(const struct stat& st) {
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000ll + st.st_mtim.tv_nsec;
}

}  // namespace

struct File::Impl {
    // Null once Close has run. The File methods that use the stream test this first, so the
    // destructor's Close after an explicit one does nothing.
    FILE* stream = nullptr;
    bool text = true;
    bool writer = false;  // opened for writing (the descriptor is always read-write, for the locks)
    // A gathered write moved the descriptor past the stream, whose buffers are empty: the stream
    // is moved to the descriptor's position before it is used again.
    bool streamBehind = false;
    std::string path;
    std::string host;

    void CatchUp() {
        if (!streamBehind) return;
        streamBehind = false;
        // An lseek by 0 from the current position only reports it. A descriptor that cannot seek
        // gives -1, and the stream is then left as it is.
        const off_t position = lseek(fileno(stream), 0, SEEK_CUR);
        if (position >= 0) fseeko(stream, position, SEEK_SET);
    }

    // Turns "\r\n" into "\n" and keeps a lone "\r". The count is of bytes delivered, not consumed:
    // reading 3 bytes from "a\r\nb" yields 'a', '\n', 'b' and uses up 4 bytes of the file.
    size_t ReadText(unsigned char* out, size_t bytes) {
        size_t n = 0;
        while (n < bytes) {
            int c = getc(stream);
            if (c == EOF) break;
            if (c == '\r') {
                // Looking ahead here, even when the output is about to be full, keeps a pair from
                // being split between two calls.
                const int next = getc(stream);
                if (next == '\n') {
                    c = '\n';
                } else if (next != EOF) {
                    // One pushed-back character is all that stdio guarantees, and one is all this
                    // needs.
                    ungetc(next, stream);
                }
            }
            out[n++] = static_cast<unsigned char>(c);
        }
        return n;
    }

    // Bytes of `data` written, "\n" going out as "\r\n".
    size_t WriteText(const char* data, size_t bytes) {
        // Counts source bytes, so callers can compare it with what they passed: "a\nb" returns 3
        // although 4 bytes go out. A newline adds one to the count only after both of its output
        // bytes were accepted.
        size_t done = 0;
        while (done < bytes) {
            const char* newline = static_cast<const char*>(memchr(data + done, '\n', bytes - done));
            const size_t run = newline ? static_cast<size_t>(newline - (data + done)) : bytes - done;
            if (run && fwrite(data + done, 1, run, stream) != run) return done;
            done += run;
            if (!newline) break;
            if (fwrite("\r\n", 1, 2, stream) != 2) return done;
            ++done;
        }
        return done;
    }
};

File::File(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Impl has no destructor that closes the stream, so a File dropped without Close is flushed and
// closed here.
File::~File() { Close(); }

namespace {

// Opens a resolved path as `parsed` asks and takes the sharing locks: the descriptor, or -1 with
// LastError set.
int OpenShared(const detail::ResolvedPath& resolved, const OpenMode& parsed, Share share) {
    // A missing file may be opened only by a writing mode that creates, and only in an existing
    // folder. "r+" writes but lacks O_CREAT, so it fails here like "r".
    if (!resolved.exists && (!parsed.writer || (parsed.flags & O_CREAT) == 0 || !resolved.parentExists)) {
        SetLastError(MissingError(resolved));
        return -1;
    }
    struct stat st {};
    // What the resolution saw of anything but a symbolic link is what stat would say.
    const bool known = resolved.entryMode != 0 && !S_ISLNK(resolved.entryMode);
    if (known) st.st_mode = resolved.entryMode;
    // A folder cannot be opened, and read-only (no owner write bit) refuses
    // writers even when the host would let this user write.
    if (resolved.exists && (known || stat(resolved.host.c_str(), &st) == 0) &&
        (S_ISDIR(st.st_mode) || (parsed.writer && (st.st_mode & S_IWUSR) == 0))) {
        SetLastError(kErrorAccessDenied);
        return -1;
    }
    // Locks need a descriptor open for the kind of lock taken, so the file is
    // opened for reading and writing whenever the user may do both; the
    // stream's own mode still limits what the caller can do.
    int fd = -1;
    // A file made here is empty, so it needs no truncation, which on some file systems would also
    // make its close start writing it out. Any failure leaves it to the open below.
    bool made = false;
    if (!resolved.exists && parsed.truncate) {
        // O_EXCL proves the file is new. If another process has made it since the path was
        // resolved, this fails, made stays false, and the ftruncate further down still empties it.
        fd = open(resolved.host.c_str(), (parsed.flags & ~O_ACCMODE) | O_RDWR | O_EXCL | O_CLOEXEC, 0666);
        made = fd >= 0;
    }
    if (fd < 0) fd = open(resolved.host.c_str(), (parsed.flags & ~O_ACCMODE) | O_RDWR | O_CLOEXEC, 0666);
    // The user may lack write permission, the file system may be read-only or the file may be a
    // running program; the open is then retried with just the access that was asked for.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY))
        fd = open(resolved.host.c_str(), parsed.flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetLastError(detail::ErrorFromErrno(errno));
        return -1;
    }
    // Noted before the sharing check, because the file exists from here on even if the open is
    // then refused.
    if (!resolved.exists) detail::NoteEntryMade(HostParent(resolved.host), HostName(resolved.host));
    // Truncation waits for the sharing check, so a refused open destroys nothing.
    if (!AcquireShare(fd, parsed.writer, share)) {
        // Closing also drops whichever lock was taken before the refusal.
        close(fd);
        SetLastError(kErrorSharingViolation);
        return -1;
    }
    if (parsed.truncate && !made && ftruncate(fd, 0) != 0) {
        // errno is read before close, which could overwrite it.
        SetLastError(detail::ErrorFromErrno(errno));
        close(fd);
        return -1;
    }
    return fd;
}

// Copies what is left of `from` to `to`; false with LastError set.
bool CopyDescriptor(int from, int to) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetLastError(detail::ErrorFromErrno(errno));
            return false;
        }
        if (n == 0) return true;
        // write may accept fewer bytes than asked, so the rest of the block is offered again from
        // where it stopped.
        for (ssize_t done = 0; done < n;) {
            const ssize_t written = write(to, buffer + done, static_cast<size_t>(n - done));
            if (written < 0 && errno == EINTR) continue;
            // Zero counts as a failure too, since repeating a write that makes no progress could
            // loop for ever.
            if (written <= 0) {
                SetLastError(kErrorDiskFull);
                return false;
            }
            done += written;
        }
    }
}

// Opens a resolved path as `parsed` asks: the open file, or null with LastError set.
std::unique_ptr<File::Impl> OpenImpl(detail::ResolvedPath&& resolved, const OpenMode& parsed, Share share) {
    const int fd = OpenShared(resolved, parsed, share);
    if (fd < 0) return nullptr;
    // Once this succeeds the stream owns the descriptor and fclose releases both; only the failure
    // branch closes it by hand.
    FILE* stream = fdopen(fd, parsed.stdioMode);
    if (!stream) {
        SetLastError(detail::ErrorFromErrno(errno));
        close(fd);
        return nullptr;
    }
    auto impl = std::make_unique<File::Impl>();
    impl->stream = stream;
    impl->text = parsed.text;
    impl->writer = parsed.writer;
    impl->path = std::move(resolved.windows);
    impl->host = std::move(resolved.host);
    return impl;
}

}  // namespace

// The mode is checked before the path, so a bad mode touches nothing on disk and reports
// kErrorInvalidParameter.
std::unique_ptr<File> File::Open(std::string_view path, std::string_view mode, Share share) {
    OpenMode parsed;
    if (!ParseMode(mode, parsed)) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    detail::ResolvedPath resolved;
    if (!detail::Resolve(path, resolved)) return nullptr;
    std::unique_ptr<Impl> impl = OpenImpl(std::move(resolved), parsed, share);
    return impl ? std::unique_ptr<File>(new File(std::move(impl))) : nullptr;
}

// Creates or empties a file as "wb" does, with the last name's upper and lower case kept as given.
std::unique_ptr<File> File::CreateAsSpelled(std::string_view path, Share share) {
    char drive = 'Z';
    std::string normal, rest;
    if (!detail::NormalizeInto(path, drive, normal, &rest)) return nullptr;
    if (rest.empty()) {
        SetLastError(kErrorAccessDenied);  // the drive's root is a folder
        return nullptr;
    }
    // Only the folder is resolved ignoring case; the name is joined to it as it stands.
    const size_t slash = normal.rfind('\\');
    detail::ResolvedPath folder;
    // The minimum of 3 keeps the root's backslash: for "X:\a.txt" the last backslash is at 2, but
    // the folder must be "X:\" rather than "X:". For "X:\d\a.txt" it is at 4, giving "X:\d".
    if (!detail::Resolve(normal.substr(0, std::max<size_t>(slash, 3)), folder)) return nullptr;
    struct stat st {};
    // entryMode settles it when it already shows a folder; otherwise stat decides, which follows a
    // symbolic link to its target.
    if (!folder.exists || (!S_ISDIR(folder.entryMode) && (stat(folder.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))) {
        SetLastError(kErrorPathNotFound);
        return nullptr;
    }
    const std::string name = normal.substr(slash + 1);
    detail::ResolvedPath target;
    // A root folder already ends in a slash, so one is added only where it is missing; the Windows
    // form below is joined the same way.
    target.host = folder.host.back() == '/' ? folder.host : folder.host + '/';
    target.host += AnsiToHost(name);
    target.windows = std::move(folder.windows);
    if (target.windows.back() != '\\') target.windows += '\\';
    target.windows += name;
    target.parentExists = true;
    OpenMode parsed;
    ParseMode("wb", parsed);
    std::unique_ptr<Impl> impl = OpenImpl(std::move(target), parsed, share);
    return impl ? std::unique_ptr<File>(new File(std::move(impl))) : nullptr;
}

size_t File::Read(void* buffer, size_t itemSize, size_t count) {
    if (!impl_->stream || !buffer || itemSize == 0 || count == 0) return 0;
    impl_->CatchUp();
    // Lowers the count so that itemSize * count cannot overflow. Write returns 0 in the same case.
    if (count > std::numeric_limits<size_t>::max() / itemSize) count = std::numeric_limits<size_t>::max() / itemSize;
    if (!impl_->text) return fread(buffer, itemSize, count, impl_->stream);
    // Only whole items are reported: with 4-byte items and 10 bytes read the result is 2, though
    // all 10 bytes were consumed and stored.
    return impl_->ReadText(static_cast<unsigned char*>(buffer), itemSize * count) / itemSize;
}

size_t File::Write(const void* buffer, size_t itemSize, size_t count) {
    if (!impl_->stream || !buffer || itemSize == 0 || count == 0) return 0;
    impl_->CatchUp();
    if (count > std::numeric_limits<size_t>::max() / itemSize) return 0;
    if (!impl_->text) return fwrite(buffer, itemSize, count, impl_->stream);
    return impl_->WriteText(static_cast<const char*>(buffer), itemSize * count) / itemSize;
}

// Writes the pieces in order as if they were one block and returns the bytes accepted, which is
// less than the total after a failure. Text files go piece by piece through Write for the newline
// conversion; binary files go to the descriptor with writev.
size_t File::WriteGathered(const WritePiece* pieces, size_t count) {
    if (!impl_->stream || (!pieces && count != 0)) return 0;
    size_t done = 0;
    if (impl_->text) {
        for (size_t n = 0; n < count; ++n) {
            const size_t written = pieces[n].size ? Write(pieces[n].data, 1, pieces[n].size) : 0;
            done += written;
            // Stopping at the first short piece keeps the result an unbroken run from the start.
            if (written != pieces[n].size) break;
        }
        return done;
    }
    // The descriptor is read-write whatever the mode: a stream opened for reading writes nothing.
    if (!impl_->writer) return 0;
    // With its buffers empty the stream's position is the descriptor's.
    if (fflush(impl_->stream) != 0) return 0;
    // No CatchUp is needed first: after an earlier gathered write the stream's buffers are empty
    // and the descriptor already stands where the next bytes belong.
    const int fd = fileno(impl_->stream);
    // Each call writes at most 1 MB. The kernel caches a longer write that covers a 2 MB boundary
    // in 2 MB pages, and filling those fresh costs several times what smaller pages cost: a 5 MB
    // file took about twice as long to write in one call as in calls of 1 MB.
    constexpr size_t kMaxCall = 1 << 20;
    constexpr size_t kBatch = 64;
    iovec batch[kBatch];
    size_t next = 0;   // the first piece not wholly written
    size_t taken = 0;  // bytes of pieces[next] written
    // Each pass builds a batch from next and taken, writes it, and moves both on by what the
    // kernel accepted.
    for (;;) {
        size_t used = 0;
        size_t room = kMaxCall;
        for (size_t n = next; n < count && used < kBatch && room > 0; ++n) {
            const size_t skip = n == next ? taken : 0;
            // Passes over empty pieces, and over the first piece if nothing of it is left.
            if (pieces[n].size == skip) continue;
            const char* const data = static_cast<const char*>(pieces[n].data) + skip;
            const size_t size = std::min(pieces[n].size - skip, room);
            // iovec has no const form; writev only reads through the pointer.
            batch[used++] = iovec{const_cast<char*>(data), size};
            room -= size;
        }
        if (used == 0) break;
        const ssize_t written = writev(fd, batch, static_cast<int>(used));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        done += static_cast<size_t>(written);
        // With pieces of 10, 0 and 5 bytes and 12 written, the first uses 10, the empty one is
        // stepped over, and the third is left with taken at 2. The next batch then starts with its
        // last 3 bytes.
        for (size_t left = static_cast<size_t>(written); left > 0;) {
            const size_t rest = pieces[next].size - taken;
            if (left < rest) {
                taken += left;
                break;
            }
            left -= rest;
            taken = 0;
            ++next;
        }
    }
    impl_->streamBehind = true;
    return done;
}

int File::Seek(int64_t offset, int origin) {
    if (!impl_->stream) return -1;
    // Needed above all for SEEK_CUR, which would otherwise count from a stale stream position.
    impl_->CatchUp();
    if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) return -1;
    return fseeko(impl_->stream, static_cast<off_t>(offset), origin) == 0 ? 0 : -1;
}

// The position is in bytes of the file, so in text mode a line end stored as "\r\n" counts as two.
int64_t File::Tell() {
    if (!impl_->stream) return -1;
    impl_->CatchUp();
    return static_cast<int64_t>(ftello(impl_->stream));
}

// Asks the descriptor, so bytes still waiting in the stream's buffer are not included until they
// are flushed. A closed or non-regular file gives -1.
int64_t File::Size() const {
    struct stat st {};
    if (!impl_->stream || fstat(fileno(impl_->stream), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

// Follows fgets in text mode as well: at most size - 1 characters, stopping after a newline, which
// is kept. Null means nothing could be read.
char* File::GetS(char* buffer, int size) {
    if (!impl_->stream || !buffer || size <= 0) return nullptr;
    impl_->CatchUp();
    if (!impl_->text) return fgets(buffer, size, impl_->stream);
    int n = 0;
    while (n < size - 1) {
        unsigned char c = 0;
        if (impl_->ReadText(&c, 1) != 1) break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    // With size 1 there is room only for the terminator, so the result is an empty string and not
    // the end of the file.
    if (n == 0 && size > 1) return nullptr;
    buffer[n] = '\0';
    return buffer;
}

// Formats the whole text first and sends it through Write, so text mode converts its newlines. The
// result is the length before that conversion, or -1 if not all of it was written.
int File::Printf(const char* format, ...) {
    if (!impl_->stream || !format) return -1;
    va_list args;
    va_start(args, format);
    const std::string text = FormatAnsiV(format, args);
    va_end(args);
    if (Write(text.data(), 1, text.size()) != text.size()) return -1;
    return static_cast<int>(text.size());
}

int File::Flush() {
    if (!impl_->stream) return EOF;
    return fflush(impl_->stream) == 0 ? 0 : EOF;
}

int File::Truncate(int64_t size) {
    // The writer flag has to be checked because the descriptor may be read-write even for a stream
    // opened for reading, and ftruncate would then succeed.
    if (!impl_->stream || !impl_->writer || size < 0) return -1;
    // Buffered bytes go out before the cut; flushed later, they could make the file grow again.
    if (fflush(impl_->stream) != 0) return -1;
    return ftruncate(fileno(impl_->stream), static_cast<off_t>(size)) == 0 ? 0 : -1;
}

// As with feof, true only after a read has run into the end; a closed file also counts as ended.
bool File::Eof() const { return !impl_->stream || feof(impl_->stream) != 0; }

int File::Close() {
    if (!impl_->stream) return EOF;
    // fclose gives up the stream even when it fails, so the pointer is cleared either way. A
    // failure can mean that the last buffered bytes were not written.
    const int result = fclose(impl_->stream);
    impl_->stream = nullptr;
    return result == 0 ? 0 : EOF;
}

const std::string& File::Path() const { return impl_->path; }

const std::string& File::HostPath() const { return impl_->host; }

// Whatever is not a folder counts as a file. stat follows symbolic links, so a link whose target
// is gone gives false.
bool FileExists(std::string_view path) {
    detail::ResolvedPath resolved;
    struct stat st {};
    return detail::Resolve(path, resolved) && resolved.exists && stat(resolved.host.c_str(), &st) == 0 &&
           !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
    detail::ResolvedPath resolved;
    struct stat st {};
    return detail::Resolve(path, resolved) && resolved.exists && stat(resolved.host.c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

bool DeleteFile(std::string_view path) {
    detail::ResolvedPath resolved;
    if (!ResolveExisting(path, resolved)) return false;
    struct stat st {};
    // lstat looks at a symbolic link itself, so the link is removed and its target is left alone;
    // the checks below are skipped for it.
    if (lstat(resolved.host.c_str(), &st) != 0) {
        SetLastError(detail::ErrorFromErrno(errno));
        return false;
    }
    if (!S_ISLNK(st.st_mode)) {
        // unlink on the host depends on the folder's permissions, not the file's, so the read-only
        // rule has to be applied here.
        if (S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
            SetLastError(kErrorAccessDenied);
            return false;
        }
        // O_NONBLOCK keeps the open from waiting for a writer if the name is a FIFO. If the open
        // fails, the in-use check is skipped and unlink decides.
        const int fd = open(resolved.host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            const bool inUse = LockHeldElsewhere(fd, kLockByteA, F_WRLCK) || LockHeldElsewhere(fd, kLockByteB, F_WRLCK);
            close(fd);
            if (inUse) {
                SetLastError(kErrorSharingViolation);
                return false;
            }
        }
    }
    if (unlink(resolved.host.c_str()) != 0) {
        SetLastError(detail::ErrorFromErrno(errno));
        return false;
    }
    detail::NoteEntryRemoved(HostParent(resolved.host), HostName(resolved.host));
    return true;
}

bool MoveFile(std::string_view from, std::string_view to) {
    detail::ResolvedPath source;
    detail::ResolvedPath target;
    if (!ResolveExisting(from, source) || !detail::Resolve(to, target)) return false;
    std::string targetHost = target.host;
    if (target.exists) {
        struct stat a {};
        struct stat b {};
        // Resolving ignores case, so renaming "a.txt" to "A.TXT" finds the source as an existing
        // target. Equal device and inode numbers tell this from a different file, which must not
        // be replaced.
        const bool same = lstat(source.host.c_str(), &a) == 0 && lstat(target.host.c_str(), &b) == 0 &&
                          a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        if (!same) {
            SetLastError(kErrorAlreadyExists);
            return false;
        }
        // Only the case changes: rename to the name as given.
        targetHost = HostParent(target.host) + "/" + AnsiToHost(LastComponent(NormalizePath(to)));
    } else if (!target.parentExists) {
        SetLastError(kErrorPathNotFound);
        return false;
    }
    if (rename(source.host.c_str(), targetHost.c_str()) != 0) {
        // rename cannot cross file systems, and no copy is tried in its place.
        SetLastError(errno == EXDEV ? kErrorNotSameDevice : detail::ErrorFromErrno(errno));
        return false;
    }
    detail::NoteEntryRemoved(HostParent(source.host), HostName(source.host));
    detail::NoteEntryMade(HostParent(targetHost), HostName(targetHost));
    return true;
}

bool CopyFile(std::string_view from, std::string_view to, bool failIfExists) {
    detail::ResolvedPath source;
    detail::ResolvedPath target;
    if (!ResolveExisting(from, source) || !detail::Resolve(to, target)) return false;
    struct stat st {};
    // The mode found here serves twice: to refuse a folder now and to set the copy's permissions
    // at the end.
    if (source.entryMode != 0 && !S_ISLNK(source.entryMode)) {
        st.st_mode = source.entryMode;
    } else if (stat(source.host.c_str(), &st) != 0) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    if (target.exists && failIfExists) {
        SetLastError(kErrorFileExists);
        return false;
    }
    if (!target.exists && !target.parentExists) {
        SetLastError(kErrorPathNotFound);
        return false;
    }
    // Both ends are opened as File::Open would open them ("rb" and "wb"), by the paths already
    // resolved, and copied between the descriptors.
    OpenMode reading;
    OpenMode writing;
    ParseMode("rb", reading);
    ParseMode("wb", writing);
    const int input = OpenShared(source, reading, Share::DenyNone);
    if (input < 0) return false;
    const int output = OpenShared(target, writing, Share::DenyNone);
    if (output < 0) {
        close(input);
        return false;
    }
    bool copied = CopyDescriptor(input, output);
    close(input);
    // Done through the open descriptor after the data, so a read-only source gives a read-only
    // copy without hindering the writing. The mask drops the file type bits.
    fchmod(output, st.st_mode & 07777);
    // close can report a write error that was held back until now. If copying had already failed,
    // the error it set is kept.
    if (close(output) != 0 && copied) {
        SetLastError(kErrorDiskFull);
        copied = false;
    }
    return copied;
}

// Makes a single level: the parent must exist, and an existing name is refused whether it is a
// file or a folder.
bool CreateDirectory(std::string_view path) {
    detail::ResolvedPath resolved;
    if (!detail::Resolve(path, resolved)) return false;
    if (resolved.exists) {
        SetLastError(kErrorAlreadyExists);
        return false;
    }
    if (!resolved.parentExists) {
        SetLastError(kErrorPathNotFound);
        return false;
    }
    if (mkdir(resolved.host.c_str(), 0777) != 0) {
        SetLastError(detail::ErrorFromErrno(errno));
        return false;
    }
    detail::NoteEntryMade(HostParent(resolved.host), HostName(resolved.host));
    return true;
}

bool ForceDirectories(std::string_view path) {
    const std::string normal = NormalizePath(path);
    if (normal.empty()) return false;
    // Every prefix "X:\a", "X:\a\b", ... is made in turn.
    for (size_t i = 3; i <= normal.size(); ++i) {
        // For "X:\a\b" the loop stops at 4 and 6, giving "X:\a" and then the whole path. For "X:\"
        // it stops at 3 and only looks at the root.
        if (i != normal.size() && normal[i] != '\\') continue;
        const std::string prefix = normal.substr(0, i);
        if (DirectoryExists(prefix)) continue;
        // A plain file in the way is no directory, so it reaches this call and fails with
        // kErrorAlreadyExists.
        if (!CreateDirectory(prefix)) return false;
    }
    return DirectoryExists(normal);
}

bool RemoveDirectory(std::string_view path) {
    detail::ResolvedPath resolved;
    if (!ResolveExisting(path, resolved)) return false;
    // rmdir removes only an empty folder.
    if (rmdir(resolved.host.c_str()) != 0) {
        SetLastError(errno == ENOTDIR ? kErrorAccessDenied : detail::ErrorFromErrno(errno));
        return false;
    }
    detail::NoteEntryRemoved(HostParent(resolved.host), HostName(resolved.host));
    return true;
}

uint32_t GetFileAttributes(std::string_view path) {
    detail::ResolvedPath resolved;
    if (!ResolveExisting(path, resolved)) return kInvalidAttributes;
    struct stat st {};
    // What the resolution saw of anything but a symbolic link is what stat would say.
    if (resolved.entryMode != 0 && !S_ISLNK(resolved.entryMode)) {
        st.st_mode = resolved.entryMode;
    } else if (stat(resolved.host.c_str(), &st) != 0 && lstat(resolved.host.c_str(), &st) != 0) {
        SetLastError(detail::ErrorFromErrno(errno));
        return kInvalidAttributes;
    }
    uint32_t attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
    // The same owner write bit that OpenShared and DeleteFile check before writing or deleting.
    if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
    const std::string name = LastComponent(resolved.windows);
    // The host's convention of hiding names that start with a dot is shown as the hidden
    // attribute.
    if (!name.empty() && name.front() == '.') attributes |= kAttrHidden;
    return attributes;
}

bool SetFileAttributes(std::string_view path, uint32_t attributes) {
    detail::ResolvedPath resolved;
    if (!ResolveExisting(path, resolved)) return false;
    struct stat st {};
    if (stat(resolved.host.c_str(), &st) != 0) {
        SetLastError(detail::ErrorFromErrno(errno));
        return false;
    }
    mode_t mode = st.st_mode & 07777;
    // Only the read-only attribute has an effect. Setting it takes write permission from everyone,
    // and clearing it gives it back to the owner alone: 0664 becomes 0444 and then 0644.
    mode = (attributes & kAttrReadOnly) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    if (chmod(resolved.host.c_str(), mode) != 0) {
        SetLastError(detail::ErrorFromErrno(errno));
        return false;
    }
    return true;
}

int64_t FileSize(std::string_view path) {
    detail::ResolvedPath resolved;
    if (!ResolveExisting(path, resolved)) return -1;
    struct stat st {};
    if (stat(resolved.host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        SetLastError(kErrorAccessDenied);
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

// Nanoseconds since the Unix epoch. Failure is an empty optional because -1 would be a possible
// time, just before 1970.
std::optional<int64_t> LastWriteTime(std::string_view path) {
    detail::ResolvedPath resolved;
    if (!ResolveExisting(path, resolved)) return std::nullopt;
    struct stat st {};
    if (stat(resolved.host.c_str(), &st) != 0) {
        SetLastError(detail::ErrorFromErrno(errno));
        return std::nullopt;
    }
    return MtimeNs(st);
}

namespace {

std::mutex gDiskFreeMutex;
DiskFreeHook& InstalledDiskFreeHook() {
    static DiskFreeHook hook;
    return hook;
}

}  // namespace

// An empty hook brings back the real query in DiskFreeBytes.
void SetDiskFreeHook(DiskFreeHook hook) {
    std::lock_guard lock(gDiskFreeMutex);
    InstalledDiskFreeHook() = std::move(hook);
}

int64_t DiskFreeBytes(std::string_view path) {
    {
        DiskFreeHook hook;
        {
            std::lock_guard lock(gDiskFreeMutex);
            // Copied under the lock but called after its release, so a hook may itself call
            // SetDiskFreeHook without a deadlock.
            hook = InstalledDiskFreeHook();
        }
        if (hook) return hook(std::string(path));
    }
    detail::ResolvedPath resolved;
    if (!detail::Resolve(path, resolved)) return -1;
    std::string host = resolved.host;
    struct statvfs fs {};
    // The nearest existing folder answers for a path not made yet.
    while (statvfs(host.c_str(), &fs) != 0) {
        // The climb ends here: if even the root cannot be queried, there is no parent left to try.
        if (host == "/") {
            SetLastError(detail::ErrorFromErrno(errno));
            return -1;
        }
        host = HostParent(host);
    }
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes give 4096000.
    return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

}  // namespace plat::sys
