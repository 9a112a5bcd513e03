/*
 * Exercises the lock, event, thread and single-instance types, alone and then combined in Worker.
 * There a request is handed over under the lock, the event wakes the thread, and the test polls
 * Done through WaitFor before it posts the next one. Values that cross threads are atomic, guarded
 * by the lock, or read after a join.
 */
#include "plat/sys/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "system_fixture.h"

namespace plat::sys {
namespace {

using testing::SystemTest;

// Generous bound for conditions another thread brings about; never a timing assertion.
constexpr auto kPatience = std::chrono::seconds(30);

// Polls the condition, giving up the time slice between tries, and returns false once the deadline
// has passed. The steady clock keeps changes of the system time from shortening or stretching the
// wait.
template <class Predicate>
bool WaitFor(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(CriticalSectionTest, OwnerEntersAgainOthersWait) {
    CriticalSection lock;
    lock.Enter();
    EXPECT_TRUE(lock.TryEnter());
    lock.Enter();
    // Starts at -1 so that a thread that never ran differs from one that was refused (0).
    std::atomic<int> otherGot{-1};
    std::thread([&] { otherGot = lock.TryEnter() ? 1 : 0; }).join();
    EXPECT_EQ(otherGot, 0);
    // One Leave for each of the three entries; the successful TryEnter counts as one.
    lock.Leave();
    lock.Leave();
    lock.Leave();
    std::thread([&] {
        otherGot = lock.TryEnter() ? 1 : 0;
        if (otherGot) lock.Leave();
    }).join();
    EXPECT_EQ(otherGot, 1);
}

TEST(EventTest, RemembersASetUntilAWaitTakesIt) {
    Event autoReset;
    EXPECT_FALSE(autoReset.Wait(0));
    autoReset.Set();
    autoReset.Set();  // not counted: one wait takes it
    EXPECT_TRUE(autoReset.Wait(0));
    EXPECT_FALSE(autoReset.Wait(0));

    // Starts set and stays set through waits until Reset, so even the unlimited wait returns at
    // once.
    Event manual(true, true);
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(kInfinite));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(1));
}

TEST(ThreadTest, StartsOnResumeAndJoinsWithItsResult) {
    std::atomic<bool> ran{false};
    Thread thread([&] {
        ran = true;
        return 7u;
    });
    EXPECT_FALSE(thread.Started());
    EXPECT_FALSE(ran);
    thread.Resume();
    EXPECT_EQ(thread.Join(), 7u);
    EXPECT_TRUE(ran);
    EXPECT_EQ(thread.Join(), 7u);

    // Joining a thread that was never resumed returns 0 without running its function or blocking.
    Thread never([] { return 1u; });
    EXPECT_EQ(never.Join(), 0u);
}

// The request/worker shape of the base library's file-read worker: one request
// at a time, posted under the lock, the worker woken by an event.
class Worker {
public:
    Worker() : thread_([this] { return Run(); }, true) { thread_.Resume(); }
    ~Worker() {
        // The flag must be set before the wake. In the other order the worker could wake, still
        // see false and wait forever.
        stop_ = true;
        wake_.Set();
        thread_.Join();
    }
    // Holds a single request, so the caller waits for Done before posting again; an earlier post
    // would overwrite one still pending.
    void Post(int value) {
        lock_.Enter();
        done_ = false;
        request_ = value;
        pending_ = true;
        lock_.Leave();
        // If the worker is not waiting yet, the event stays set and its next wait returns at once,
        // so the request is not missed.
        wake_.Set();
    }
    bool Done() {
        lock_.Enter();
        const bool done = done_;
        lock_.Leave();
        return done;
    }
    long long Sum() const { return sum_; }
    int Performed() const { return performed_; }

private:
    uint32_t Run() {
        while (!stop_) {
            lock_.Enter();
            // A wake can outlast its request when the loop has already picked the request up; this
            // test keeps it from being performed twice.
            if (pending_) {
                sum_ += request_;
                ++performed_;
                pending_ = false;
                done_ = true;
            }
            lock_.Leave();
            wake_.Wait(kInfinite);
        }
        return 0;
    }

    CriticalSection lock_;
    Event wake_;
    std::atomic<bool> stop_{false};
    bool pending_ = false;
    bool done_ = false;
    int request_ = 0;
    std::atomic<long long> sum_{0};
    std::atomic<int> performed_{0};
    // Declared last, so the lock, event and flags exist before the thread that uses them.
    Thread thread_;
};

TEST(ThreadTest, BackToBackRequestsAreNeverLost) {
    constexpr int kRequests = 20000;
    {
        Worker worker;
        for (int i = 1; i <= kRequests; ++i) {
            worker.Post(i);
            ASSERT_TRUE(WaitFor([&] { return worker.Done(); })) << "request " << i << " was not performed";
        }
        EXPECT_EQ(worker.Performed(), kRequests);
        // 20000 * 20001 / 2 = 200010000; together with the count this shows up skipped and
        // repeated values.
        EXPECT_EQ(worker.Sum(), 1ll * kRequests * (kRequests + 1) / 2);
    }  // the destructor wakes and joins the idle worker
}

class SingleInstanceTest : public SystemTest {};

TEST_F(SingleInstanceTest, SecondHolderIsRefusedUntilTheFirstGoes) {
    // Destroyed after the holder but before TearDown, so the variable is restored while the folder
    // still exists.
    testing::ScopedEnv runtime("XDG_RUNTIME_DIR", Host());
    auto first = SingleInstance::TryAcquire("ToolsetInstance");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SingleInstance::TryAcquire("ToolsetInstance"), nullptr);
    EXPECT_NE(SingleInstance::TryAcquire("Other"), nullptr);
    first.reset();
    // The holder returned here is a temporary and is released at the end of the statement, as for
    // "Other" above.
    EXPECT_NE(SingleInstance::TryAcquire("ToolsetInstance"), nullptr);
}

}  // namespace
}  // namespace plat::sys
