/*
 * Drives the frame clock from a fake millisecond tick and checks the frame time in seconds that it
 * derives from two successive ticks.
 */
#include "veyra/render/frameclock.h"

#include <gtest/gtest.h>

namespace {

uint32_t g_fakeTick = 0;
uint32_t FakeTick() { return g_fakeTick; }

class FrameClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        VeySetFrameClockSource(&FakeTick);
        VeyFrameClockResetForTesting();
    }
    void TearDown() override { VeySetFrameClockSource(nullptr); }
};

TEST_F(FrameClockTest, FrameTimeBeforeTheFirstTick) { EXPECT_FLOAT_EQ(VeyFrameTime, 0.1f); }

TEST_F(FrameClockTest, TicksMeasureTheTimeSinceThePrevious) {
    struct Case {
        const char* what;
        uint32_t previous;
        uint32_t now;
        float expected;
    };
    // Equal ticks give the lower limit of 0.002 s. In the wrap row, 0x10 - 0xFFFFFFF0 is 0x20 in
    // unsigned 32-bit arithmetic, so 32 ms.
    const Case cases[] = {
        {"40 ms apart", 1000, 1040, 0.04f},
        {"equal ticks", 5000, 5000, 0.002f},
        {"a long pause has no cap", 0, 5000, 5.0f},
        {"the 32-bit tick wraps", 0xFFFFFFF0u, 0x10u, 0.032f},
    };
    for (const Case& c : cases) {
        // Forgets the previous row's tick; the next one then counts as a first tick.
        VeyFrameClockResetForTesting();
        g_fakeTick = c.previous;
        VeyFrameClockTick();
        EXPECT_FLOAT_EQ(VeyFrameTime, 0.002f) << c.what << ": the first tick";
        g_fakeTick = c.now;
        VeyFrameClockTick();
        EXPECT_FLOAT_EQ(VeyFrameTime, c.expected) << c.what;
    }
}

}  // namespace
