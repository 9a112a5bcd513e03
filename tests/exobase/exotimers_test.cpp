/*
 * Checks with a hand-set clock that CExoTimers turns monotonic nanoseconds into a 32-bit
 * millisecond count.
 */
#include "exobase/exotimers.h"

#include <gtest/gtest.h>

#include "plat/sys/clock.h"

namespace {

class FixedClock : public plat::sys::ClockSource {
public:
    uint64_t MonotonicNs() override { return monotonicNs; }
    int64_t WallNs() override { return 0; }
    uint64_t monotonicNs = 0;
};

TEST(ExoTimersTest, MillisecondsWrapAtTwoToThe32) {
    FixedClock clock;
    plat::sys::SetClockSource(&clock);
    CExoTimers timers;
    struct Case {
        uint64_t milliseconds;
        uint32_t expected;
    };
    const Case cases[] = {{0, 0}, {1234, 1234}, {0xFFFFFFFFull, 0xFFFFFFFFu}, {(1ull << 32) + 5, 5}};
    for (const Case& c : cases) {
        // The extra 999999 ns, one short of a millisecond, must be rounded down: 1234 stays 1234.
        clock.monotonicNs = c.milliseconds * 1000000ull + 999999ull;
        EXPECT_EQ(timers.GetMilliseconds(), c.expected) << c.milliseconds;
    }
    // The clock is a local, so it must be uninstalled before it is destroyed.
    plat::sys::SetClockSource(nullptr);
}

}  // namespace
