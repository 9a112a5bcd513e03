// Test doubles of the clock, installed for every test by plat_testkit_main.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plat/sys/clock.h"
#include "plat/sys/error.h"

namespace plat::testkit {

// Time that moves only when a test says so. Starts at one hour after boot on
// 2020-01-01 00:00 UTC.
class FakeClock : public sys::ClockSource {
public:
    uint64_t MonotonicNs() override { return monotonicNs_; }
    int64_t WallNs() override { return wallNs_; }
    void Advance(uint32_t ms) {
        monotonicNs_ += uint64_t(ms) * 1000000u;
        wallNs_ += int64_t(ms) * 1000000;
    }

private:
    uint64_t monotonicNs_ = 3600ull * 1000000000ull;
    int64_t wallNs_ = 1577836800ll * 1000000000ll;
};

// The clock installed by the test main.
FakeClock& Clock();

// Captures ShellOpen and program starts (LaunchGame, SpawnDetached) while
// alive. Outside a recorder, the test main makes either one fail the test.
class ShellRecorder {
public:
    struct Spawn {
        std::string program;  // host form
        std::vector<std::string> argv;
    };
    ShellRecorder();
    ~ShellRecorder();
    ShellRecorder(const ShellRecorder&) = delete;
    ShellRecorder& operator=(const ShellRecorder&) = delete;
    const std::vector<std::string>& Opened() const { return opened_; }
    const std::vector<Spawn>& Spawned() const { return spawned_; }
    // What the recorded calls report, and the error a failing program start leaves.
    bool succeed = true;
    uint32_t failure = sys::kErrorFileNotFound;

private:
    std::vector<std::string> opened_;
    std::vector<Spawn> spawned_;
};

// Installs the failing opener and spawn hook used outside recorders.
void InstallStrictShell();

}  // namespace plat::testkit
