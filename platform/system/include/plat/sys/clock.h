// Clocks: the millisecond tick count, the performance counter and wall time.
#pragma once

#include <cstdint>

namespace plat::sys {

struct ClockSource {
    virtual ~ClockSource() = default;
    virtual uint64_t MonotonicNs() = 0;  // time since boot
    virtual int64_t WallNs() = 0;        // since 1970-01-01 UTC
};
// Null restores the system clock. The source is not owned and must outlive its use.
void SetClockSource(ClockSource* source);

// Milliseconds since boot, wrapping at 2^32.
uint32_t GetTickCount();
uint32_t TimeGetTime();
// Counts QueryPerformanceFrequency() units per second.
int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();
// Local time in days since 1899-12-30.
double Now();

}  // namespace plat::sys
