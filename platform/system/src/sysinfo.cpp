/*
 * Gathers machine facts from Linux: processor and memory figures come from sysconf, the scheduler
 * affinity mask and text under /proc, and random bytes from the kernel. The system record is
 * filled field by field, then can be serialised into a fixed byte layout that does not depend on
 * the host's byte order or struct padding. Queries that fail fall back to a second source or a
 * fixed value, or report 0 or false.
 */
#include "plat/sys/sysinfo.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace plat::sys {

namespace {

void PutU16(uint8_t* out, uint16_t v) {
    // Low byte first: 0x1234 is stored as 34 12.
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The first "name : number" value of /proc/cpuinfo, or 0.
uint32_t CpuInfoNumber(const char* name) {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    const size_t length = std::strlen(name);
    while (std::getline(in, line)) {
        // A prefix match, so the caller's text must be long enough to tell similar fields apart.
        if (line.compare(0, length, name) != 0) continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const char* first = line.c_str() + colon + 1;
        char* end = nullptr;
        const unsigned long value = std::strtoul(first, &end, 10);
        // When no digits follow the colon, strtoul leaves end at first and the search goes on to
        // later lines.
        if (end != first) return static_cast<uint32_t>(value);
    }
    return 0;
}

}  // namespace

std::array<uint8_t, SystemInfo::kRecordSize> SystemInfo::Bytes() const {
    // Offsets are written out by hand: two 16-bit fields, seven 32-bit fields from offset 4, then
    // two 16-bit fields ending at byte 36.
    std::array<uint8_t, kRecordSize> out{};
    PutU16(&out[0], processorArchitecture);
    PutU16(&out[2], reserved);
    PutU32(&out[4], pageSize);
    PutU32(&out[8], minimumApplicationAddress);
    PutU32(&out[12], maximumApplicationAddress);
    PutU32(&out[16], activeProcessorMask);
    PutU32(&out[20], numberOfProcessors);
    PutU32(&out[24], processorType);
    PutU32(&out[28], allocationGranularity);
    PutU16(&out[32], processorLevel);
    PutU16(&out[34], processorRevision);
    return out;
}

SystemInfo GetSystemInfo() {
    SystemInfo info;
#if defined(__x86_64__)
    info.processorArchitecture = 9;
    info.processorType = 8664;
#elif defined(__aarch64__)
    info.processorArchitecture = 12;
#else
    info.processorArchitecture = 0;
    info.processorType = 586;
#endif
    const long page = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 on failure, hence the fallback to 4096.
    info.pageSize = page > 0 ? static_cast<uint32_t>(page) : 4096;
    info.minimumApplicationAddress = 0x00010000u;
    info.maximumApplicationAddress = 0x7FFEFFFFu;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        // The mask has 32 bits, so CPUs numbered 32 and up are left out here, though
        // ProcessorCount still counts them.
        for (int cpu = 0; cpu < 32; ++cpu) {
            if (CPU_ISSET(cpu, &set)) info.activeProcessorMask |= 1u << cpu;
        }
    }
    info.numberOfProcessors = ProcessorCount();
    info.allocationGranularity = 65536;
    info.processorLevel = static_cast<uint16_t>(CpuInfoNumber("cpu family"));
    // Model goes in the high byte and stepping in the low one: model 158, stepping 10 gives
    // 0x9E0A. The tab in "model\t" keeps the "model name" line from matching.
    info.processorRevision =
        static_cast<uint16_t>((CpuInfoNumber("model\t") << 8) | (CpuInfoNumber("stepping") & 0xFF));
    return info;
}

bool RandomBytes(void* buffer, size_t size) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // resumes at done until the buffer is full.
    while (done < size) {
        const ssize_t n = getrandom(out + done, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (done == size) return true;
    // The device supplies only the bytes still lacking, since done carries over from the first
    // loop.
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    while (done < size) {
        const ssize_t n = read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    return done == size;
}

uint64_t PhysicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
}

uint64_t AvailableMemoryBytes() {
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        unsigned long long kilobytes = 0;
        // The kernel's figure is in units of 1024 bytes. Lines of other names fail the sscanf
        // match and are passed over.
        if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kilobytes) == 1) return kilobytes * 1024ull;
    }
    // Reached only when no MemAvailable line was read; free pages are the substitute.
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
}

uint32_t ProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        // Counts the CPUs this process may run on, which can be fewer than are online; the online
        // count is used only if the affinity query fails.
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<uint32_t>(count);
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<uint32_t>(online) : 1;
}

}  // namespace plat::sys
