/*
 * Measures the time between successive ticks of a millisecond source and publishes it in seconds.
 */
#include "veyra/render/frameclock.h"

#include "plat/sys/clock.h"

float VeyFrameTime = 0.1f;

namespace {

constexpr float kEqualTickFrameTime = 0.002f;

VeyTickSource g_source = nullptr;
uint32_t g_lastTick = 0;
bool g_started = false;

uint32_t Now() { return g_source != nullptr ? g_source() : plat::sys::TimeGetTime(); }

}  // namespace

void VeyFrameClockTick() {
    // The first tick takes its own baseline, so it measures only the gap between two reads.
    if (!g_started) {
        g_lastTick = Now();
        g_started = true;
    }
    const uint32_t now = Now();
    // Unsigned 32-bit difference: a wrap of the tick still gives the small value.
    const uint32_t elapsed = now - g_lastTick;
    // Equal ticks give 0.002, so the frame time is never zero; 16 ms give 0.016.
    VeyFrameTime = elapsed == 0 ? kEqualTickFrameTime : static_cast<float>(elapsed) / 1000.0f;
    g_lastTick = now;
}

void VeySetFrameClockSource(VeyTickSource source) { g_source = source; }

void VeyFrameClockResetForTesting() {
    g_started = false;
    g_lastTick = 0;
    VeyFrameTime = 0.1f;
}
