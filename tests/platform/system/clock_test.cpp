/*
 * Checks the clock functions against a fake source whose monotonic and wall readings the tests set
 * by hand, and the random sequence against fixed answers. The fixture puts its fake in place
 * before a test and takes it out after it, so the clock functions read whatever the test last
 * stored in the fake. The last two tests run without the fixture: one reads the source that is in
 * place when no fake is set, the other seeds the generator itself.
 */
#include "plat/sys/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "plat/sys/random.h"
#include "system_fixture.h"

namespace plat::sys {
namespace {

class FakeClock final : public ClockSource {
public:
    uint64_t MonotonicNs() override { return monotonicNs; }
    int64_t WallNs() override { return wallNs; }
    uint64_t monotonicNs = 0;
    int64_t wallNs = 0;
};

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { SetClockSource(&clock_); }
    // Null removes the pointer to clock_, which dies with the fixture.
    void TearDown() override { SetClockSource(nullptr); }
    FakeClock clock_;
};

TEST_F(ClockTest, TicksAreMillisecondsWrappingAt32Bits) {
    struct Case {
        uint64_t ns;
        uint32_t ticks;
    };
    // The count drops part milliseconds and keeps the low 32 bits: one nanosecond short of 2^32 ms
    // still gives 0xFFFFFFFF, and 2^32 + 5 ms gives 5.
    const Case cases[] = {
        {0, 0},
        {999999, 0},
        {1000000, 1},
        {(1ull << 32) * 1000000ull - 1, 0xFFFFFFFFu},
        {((1ull << 32) + 5) * 1000000ull, 5},
    };
    for (const Case& c : cases) {
        clock_.monotonicNs = c.ns;
        EXPECT_EQ(GetTickCount(), c.ticks) << c.ns;
        EXPECT_EQ(TimeGetTime(), c.ticks) << c.ns;
    }
    clock_.monotonicNs = 1234567890123ull;
    EXPECT_EQ(QueryPerformanceCounter(), 1234567890123ll);
    EXPECT_EQ(QueryPerformanceFrequency(), 1000000000ll);
}

TEST_F(ClockTest, NowCountsDaysFrom1899) {
    testing::ScopedEnv tz("TZ", "UTC");
    // The C library takes up the changed TZ here.
    tzset();
    clock_.wallNs = 0;
    // 1970-01-01 is day 25569 counted from 1899-12-30; a day and a half later is 25570.5.
    EXPECT_DOUBLE_EQ(Now(), 25569.0);
    clock_.wallNs = 86400ll * 1000000000ll * 3 / 2;  // 1970-01-02 12:00
    EXPECT_DOUBLE_EQ(Now(), 25570.5);
}

TEST(SystemClockTest, RunsForwards) {
    const uint64_t first = static_cast<uint64_t>(QueryPerformanceCounter());
    EXPECT_GE(static_cast<uint64_t>(QueryPerformanceCounter()), first);
}

// Known answers of the 0..32767 sequence, computed outside this code.
TEST(CrtRandTest, FollowsTheRuntimeSequence) {
    CrtSrand(1);
    const int fromOne[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int expected : fromOne) EXPECT_EQ(CrtRand(), expected);
    CrtSrand(0);
    EXPECT_EQ(CrtRand(), 38);
    EXPECT_EQ(CrtRand(), 7719);
    CrtSrand(0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i) {
        const int value = CrtRand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, kCrtRandMax);
    }
    // Seeding again leaves the shared sequence at the start of seed 1, not 1000 steps into
    // another.
    CrtSrand(1);
}

}  // namespace
}  // namespace plat::sys
