/*
 * Derives tick counts, the performance counter and local time from one replaceable ClockSource.
 * The counters read its monotonic time and Now its wall time; gClock is atomic and never null, as
 * SetClockSource turns null into the system clock.
 */
#include "plat/sys/clock.h"

#include <atomic>
#include <ctime>

namespace plat::sys {

namespace {

class SystemClock final : public ClockSource {
public:
    uint64_t MonotonicNs() override {
        timespec ts{};
        clock_gettime(CLOCK_BOOTTIME, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
    }
    int64_t WallNs() override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<int64_t>(ts.tv_sec) * 1000000000ll + ts.tv_nsec;
    }
};

SystemClock gSystemClock;
std::atomic<ClockSource*> gClock{&gSystemClock};

constexpr double kSecondsPerDay = 86400.0;
constexpr double kDaysFrom1899To1970 = 25569.0;

}  // namespace

void SetClockSource(ClockSource* source) { gClock.store(source ? source : &gSystemClock); }

uint32_t GetTickCount() { return static_cast<uint32_t>(gClock.load()->MonotonicNs() / 1000000ull); }

uint32_t TimeGetTime() { return GetTickCount(); }

int64_t QueryPerformanceCounter() { return static_cast<int64_t>(gClock.load()->MonotonicNs()); }

int64_t QueryPerformanceFrequency() { return 1000000000ll; }

double Now() {
    const int64_t wallNs = gClock.load()->WallNs();
    time_t seconds = static_cast<time_t>(wallNs / 1000000000ll);
    // Division truncates towards zero, so times before 1970 need a step down: -1.5 s divides to -1
    // but lies in second -2.
    if (wallNs % 1000000000ll < 0) --seconds;
    tm local{};
    localtime_r(&seconds, &local);
    // tm_gmtoff is seconds east of UTC: at UTC+1 the epoch gives 3600 / 86400 + 25569, about
    // 25569.04.
    const double localSeconds = static_cast<double>(wallNs) / 1e9 + static_cast<double>(local.tm_gmtoff);
    return localSeconds / kSecondsPerDay + kDaysFrom1899To1970;
}

}  // namespace plat::sys
