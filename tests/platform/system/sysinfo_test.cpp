/*
 * Checks the system information layer against the machine the tests run on: record layout, memory
 * and processor figures, random bytes, affinity masks and version data. The affinity tests change
 * state that the whole test process shares, so they note the mask found at the start and bind the
 * process to it again before they finish. OwnMask reads the mask of the calling thread and
 * MaskOfNewThread that of a fresh one; comparing the two tells a thread binding from a process
 * binding.
 */
#include "plat/sys/sysinfo.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace plat::sys {
namespace {

TEST(SysInfoTest, RecordIsLittleEndianFieldByField) {
    SystemInfo info;
    info.processorArchitecture = 0x0109;
    info.reserved = 0x0203;
    info.pageSize = 0x00001000;
    info.minimumApplicationAddress = 0x00010000;
    info.maximumApplicationAddress = 0x7FFEFFFF;
    info.activeProcessorMask = 0x0000000F;
    info.numberOfProcessors = 4;
    // Decimal 8664 is 0x21D8, so the record holds it as D8 21 00 00.
    info.processorType = 8664;
    info.allocationGranularity = 0x10000;
    info.processorLevel = 6;
    info.processorRevision = 0x9E0A;
    // Two 16-bit fields, seven 32-bit fields and two more 16-bit fields give 4 + 28 + 4 = 36
    // bytes, without padding.
    const std::array<uint8_t, 36> expected = {
        0x09, 0x01, 0x03, 0x02, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
        0xFF, 0xFF, 0xFE, 0x7F, 0x0F, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,
        0xD8, 0x21, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x0A, 0x9E};
    EXPECT_EQ(info.Bytes(), expected);
}

TEST(SysInfoTest, DescribesThisMachine) {
    const SystemInfo info = GetSystemInfo();
    EXPECT_GT(info.pageSize, 0u);
    EXPECT_GE(info.numberOfProcessors, 1u);
    EXPECT_EQ(info.numberOfProcessors, ProcessorCount());
    EXPECT_GT(PhysicalMemoryBytes(), 0u);
    EXPECT_LE(AvailableMemoryBytes(), PhysicalMemoryBytes());
}

TEST(SysInfoTest, RandomBytesFillTheWholeBuffer) {
    uint8_t first[128];
    uint8_t second[128];
    std::memset(first, 0, sizeof first);
    std::memset(second, 0, sizeof second);
    ASSERT_TRUE(RandomBytes(first, sizeof first));
    ASSERT_TRUE(RandomBytes(second, sizeof second));
    // Two 1024-bit draws are equal, or all zero, with negligible probability.
    EXPECT_NE(std::memcmp(first, second, sizeof first), 0);
    // Bytes 120 to 127 are the last of the buffer; a fill that stopped short would leave the zeros
    // written by memset there.
    EXPECT_NE(std::memcmp(first + 120, "\0\0\0\0\0\0\0\0", 8), 0);
    EXPECT_TRUE(RandomBytes(first, 0));
}

TEST(SysInfoTest, AffinityBindsTheProcessAndComesBack) {
    uint64_t process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(process, system));
    EXPECT_NE(process, 0u);
    EXPECT_EQ(process & ~system, 0u);
    // An empty mask is refused, since a process must keep at least one processor.
    EXPECT_FALSE(SetProcessAffinityMask(0));
    if (__builtin_popcountll(process) < 2) GTEST_SKIP() << "one processor only";
    // Picks the highest processor of the mask: 0x0F has 60 leading zeros, so bit 3 is set and the
    // result is 0x08. The count above also rules out zero, for which __builtin_clzll is undefined.
    const uint64_t last = uint64_t{1} << (63 - __builtin_clzll(process));
    ASSERT_TRUE(SetProcessAffinityMask(last));
    uint64_t now = 0;
    ASSERT_TRUE(GetProcessAffinityMask(now, system));
    EXPECT_EQ(now, last);
    // The count follows the process's mask, not the processors the machine has.
    EXPECT_EQ(ProcessorCount(), 1u);
    ASSERT_TRUE(SetProcessAffinityMask(process));
    ASSERT_TRUE(GetProcessAffinityMask(now, system));
    EXPECT_EQ(now, process);
}

// The processors the calling thread may run on.
uint64_t OwnMask() {
    uint64_t process = 0, system = 0;
    GetProcessAffinityMask(process, system);
    return process;
}

uint64_t MaskOfNewThread() {
    uint64_t mask = 0;
    // Joining at once makes the result complete before it is read and keeps the captured local
    // alive.
    std::thread([&mask] { mask = OwnMask(); }).join();
    return mask;
}

// Binding one thread leaves the threads there are and the threads started later (without
// attributes of their own) on every processor; binding the process again binds them all.
TEST(SysInfoTest, ThreadAffinityBindsTheCallerAlone) {
    const uint64_t process = OwnMask();
    EXPECT_FALSE(SetThreadAffinityMask(0));
    if (__builtin_popcountll(process) < 2) GTEST_SKIP() << "one processor only";
    const uint64_t last = uint64_t{1} << (63 - __builtin_clzll(process));
    std::mutex mutex;
    std::condition_variable changed;
    bool bound = false;
    uint64_t earlierThread = 0;
    // Started before the binding but held back until after it, so that its mask shows whether a
    // running thread was affected.
    std::thread earlier([&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return bound; });
        earlierThread = OwnMask();
    });
    ASSERT_TRUE(SetThreadAffinityMask(last));
    {
        std::lock_guard lock(mutex);
        // Changed under the mutex, so the notification cannot slip between the waiter's test of
        // the flag and its sleep.
        bound = true;
    }
    changed.notify_all();
    earlier.join();
    EXPECT_EQ(OwnMask(), last);
    EXPECT_EQ(earlierThread, process);
    EXPECT_EQ(MaskOfNewThread(), process);
    ASSERT_TRUE(SetProcessAffinityMask(last));
    EXPECT_EQ(MaskOfNewThread(), last);
    ASSERT_TRUE(SetProcessAffinityMask(process));
    EXPECT_EQ(OwnMask(), process);
    EXPECT_EQ(MaskOfNewThread(), process);
}

TEST(SysInfoTest, VersionRecordAndGeneratedVersionStrings) {
    const OsVersionInfo version = GetVersionEx();
    EXPECT_EQ(version.platformId, kPlatformWin32Nt);
    EXPECT_EQ(version.majorVersion, 10u);
    EXPECT_EQ(version.minorVersion, 0u);
    EXPECT_EQ(VersionString("ProductName"), "krtoolset");
    // rfind with position 0 finds a match at the start only, so this tests for a prefix.
    EXPECT_EQ(VersionString("FileVersion").rfind("0.1.", 0), 0u);
    EXPECT_FALSE(VersionString("Build").empty());
    EXPECT_EQ(VersionString("productname"), "krtoolset");
    EXPECT_EQ(VersionString("Comments"), "");
}

}  // namespace
}  // namespace plat::sys
