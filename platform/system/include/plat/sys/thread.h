// Locks, events, threads and the single-instance guard.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace plat::sys {

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// Recursive: the owning thread may enter again; each Enter needs its Leave.
class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    void Enter();
    bool TryEnter();
    void Leave();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Remembers a Set until a wait takes it (auto-reset), or until Reset (manual).
class Event {
public:
    explicit Event(bool manual = false, bool set = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    void Set();
    void Reset();
    // True when signalled within `ms` (kInfinite waits for ever).
    bool Wait(uint32_t ms);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A thread running `body`; it starts at Resume (or at once when not suspended).
// The destructor joins a started thread; the body must be made to finish first.
class Thread {
public:
    explicit Thread(std::function<uint32_t()> body, bool suspended = true);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    void Resume();
    // Waits for the body to end and returns its result; 0 when never started.
    uint32_t Join();
    bool Started() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// An exclusive per-user lock file, released when the object or the process dies.
class SingleInstance {
public:
    // Null when another holder has it.
    static std::unique_ptr<SingleInstance> TryAcquire(std::string_view name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

private:
    explicit SingleInstance(int fd);
    int fd_;
};

}  // namespace plat::sys
