/*
 * Shows that the thread holding the section can enter it again, and that another thread gets in
 * only after as many leaves as there were enters.
 */
#include "exobase/exocriticalsection.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(ExoCriticalSectionTest, OwnerEntersAgainAndOthersWait) {
    CExoCriticalSection section;
    section.EnterCriticalSection();
    section.EnterCriticalSection();  // re-entry by the owner must not deadlock

    std::atomic<bool> otherEntered{false};
    // The section is already held twice when this thread starts, so it can't slip in early.
    std::thread other([&] {
        section.EnterCriticalSection();
        otherEntered = true;
        section.LeaveCriticalSection();
    });
    section.LeaveCriticalSection();
    EXPECT_FALSE(otherEntered.load());  // still held once
    section.LeaveCriticalSection();
    other.join();
    EXPECT_TRUE(otherEntered.load());
}

}  // namespace
