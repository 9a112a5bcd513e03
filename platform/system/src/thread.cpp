/*
 * Builds locks, events, threads and a single-instance guard on the C++ standard library and flock.
 * The first three keep their state in a heap-allocated Impl, and a thread's worker uses its Impl
 * directly, so the destructor joins before that memory goes. The instance guard is held through an
 * open file descriptor and ends when that is closed.
 */
#include "plat/sys/thread.h"

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "plat/sys/error.h"

namespace plat::sys {

struct CriticalSection::Impl {
    // Recursive, so the owning thread may enter again; each successful Enter or TryEnter needs its
    // own Leave.
    std::recursive_mutex mutex;
};

CriticalSection::CriticalSection() : impl_(std::make_unique<Impl>()) {}
CriticalSection::~CriticalSection() = default;
void CriticalSection::Enter() { impl_->mutex.lock(); }
bool CriticalSection::TryEnter() { return impl_->mutex.try_lock(); }
void CriticalSection::Leave() { impl_->mutex.unlock(); }

struct Event::Impl {
    std::mutex mutex;
    std::condition_variable changed;
    bool manual = false;
    bool signalled = false;
};

Event::Event(bool manual, bool set) : impl_(std::make_unique<Impl>()) {
    impl_->manual = manual;
    impl_->signalled = set;
}

Event::~Event() = default;

void Event::Set() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->signalled = true;
    }
    // A manual event stays signalled and can release all waiters; an automatic one is consumed by
    // a single waiter, so waking one is enough.
    if (impl_->manual) {
        impl_->changed.notify_all();
    } else {
        impl_->changed.notify_one();
    }
}

void Event::Reset() {
    std::lock_guard lock(impl_->mutex);
    impl_->signalled = false;
}

bool Event::Wait(uint32_t ms) {
    std::unique_lock lock(impl_->mutex);
    // Testing the flag covers spurious wakeups and a Set that came before the wait; with ms 0 this
    // is a plain poll.
    const auto isSignalled = [this] { return impl_->signalled; };
    if (ms == kInfinite) {
        impl_->changed.wait(lock, isSignalled);
    } else if (!impl_->changed.wait_for(lock, std::chrono::milliseconds(ms), isSignalled)) {
        return false;
    }
    // Cleared under the same lock that saw it set, so one Set of an automatic event releases at
    // most one waiter.
    if (!impl_->manual) impl_->signalled = false;
    return true;
}

struct Thread::Impl {
    std::function<uint32_t()> body;
    std::thread thread;
    std::mutex mutex;  // guards start and join
    // Written by the worker without the mutex; Join reads it after the thread has ended. It stays
    // 0 if the body never ran.
    uint32_t result = 0;
    bool started = false;
};

Thread::Thread(std::function<uint32_t()> body, bool suspended) : impl_(std::make_unique<Impl>()) {
    impl_->body = std::move(body);
    if (!suspended) Resume();
}

Thread::~Thread() { Join(); }

void Thread::Resume() {
    std::lock_guard lock(impl_->mutex);
    // A second Resume, or an empty body, does nothing, so the body runs at most once.
    if (impl_->started || !impl_->body) return;
    impl_->started = true;
    Impl* impl = impl_.get();
    impl->thread = std::thread([impl] { impl->result = impl->body(); });
}

uint32_t Thread::Join() {
    std::lock_guard lock(impl_->mutex);
    // A thread never resumed, or already joined, is not joinable, so repeated calls return at once
    // with the stored result.
    if (impl_->thread.joinable()) impl_->thread.join();
    return impl_->result;
}

bool Thread::Started() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->started;
}

SingleInstance::SingleInstance(int fd) : fd_(fd) {}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) close(fd_);
}

std::unique_ptr<SingleInstance> SingleInstance::TryAcquire(std::string_view name) {
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        folder = runtime;
    } else {
        folder = "/tmp";
    }
    std::string file(name);
    for (char& c : file) {
        // Separators are replaced so that the name stays one file directly inside the folder.
        if (c == '/' || c == '\\') c = '_';
    }
    // /tmp is shared between users, so the user id keeps their locks apart: "app" for user 1000
    // becomes /tmp/app-1000.lock.
    if (folder == "/tmp") file += "-" + std::to_string(getuid());
    const std::string lockPath = folder + "/" + file + ".lock";
    // O_CLOEXEC keeps a program started by exec from inheriting the descriptor and holding the
    // lock after this process ends.
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(kErrorAccessDenied);
        return nullptr;
    }
    // The lock, not the file's existence, marks a running instance, so a file left behind by an
    // earlier run does not block a new one.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        SetLastError(kErrorAlreadyExists);
        return nullptr;
    }
    return std::unique_ptr<SingleInstance>(new SingleInstance(fd));
}

}  // namespace plat::sys
