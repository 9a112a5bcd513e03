#include <pthread.h>
#include <sched.h>
#include <sys/types.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "plat/sys/sysinfo.h"
#include "version_table.h"

namespace plat::sys {

namespace {

constexpr int kMaskBits = 64;

uint64_t MaskOf(const cpu_set_t& set) {
    uint64_t mask = 0;
    for (int cpu = 0; cpu < kMaskBits && cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) mask |= uint64_t{1} << cpu;
    return mask;
}

}  // namespace

bool GetProcessAffinityMask(uint64_t& processMask, uint64_t& systemMask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
    processMask = MaskOf(set);
    const long configured = sysconf(_SC_NPROCESSORS_CONF);
    const int count = configured > 0 ? static_cast<int>(configured < kMaskBits ? configured : kMaskBits) : 0;
    systemMask = count >= kMaskBits ? ~uint64_t{0} : ((uint64_t{1} << count) - 1);
    systemMask |= processMask;
    return true;
}

namespace {

cpu_set_t SetOf(uint64_t mask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < kMaskBits; ++cpu)
        if (mask & (uint64_t{1} << cpu)) CPU_SET(cpu, &set);
    return set;
}

// The processors new threads without attributes of their own get; null for the creator's.
void SetDefaultThreadProcessors(const cpu_set_t* set) {
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) != 0) return;
    if (set) {
        pthread_attr_setaffinity_np(&attributes, sizeof *set, set);
        pthread_setattr_default_np(&attributes);
    } else {
        // A fresh attribute object names no processors (new threads then take their creator's);
        // it keeps the default stack and guard sizes that were set.
        pthread_attr_t fresh;
        if (pthread_attr_init(&fresh) == 0) {
            size_t size = 0;
            if (pthread_attr_getstacksize(&attributes, &size) == 0) pthread_attr_setstacksize(&fresh, size);
            if (pthread_attr_getguardsize(&attributes, &size) == 0) pthread_attr_setguardsize(&fresh, size);
            pthread_setattr_default_np(&fresh);
            pthread_attr_destroy(&fresh);
        }
    }
    pthread_attr_destroy(&attributes);
}

}  // namespace

bool SetThreadAffinityMask(uint64_t mask) {
    uint64_t process = 0, system = 0;
    if (!GetProcessAffinityMask(process, system) || (mask & system) == 0 || (mask & ~system) != 0) return false;
    // The processors of the process before any thread was bound alone, taken once.
    static std::once_flag taken;
    static cpu_set_t whole;
    std::call_once(taken, [process] { whole = SetOf(process); });
    SetDefaultThreadProcessors(&whole);
    const cpu_set_t set = SetOf(mask);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

bool SetProcessAffinityMask(uint64_t mask) {
    uint64_t process = 0, system = 0;
    if (!GetProcessAffinityMask(process, system) || (mask & system) == 0 || (mask & ~system) != 0) return false;
    const cpu_set_t set = SetOf(mask);
    SetDefaultThreadProcessors(nullptr);
    // Linux binds threads, not processes: bind every thread there is now;
    // threads started later inherit the binding of the thread that starts them.
    bool ok = sched_setaffinity(0, sizeof set, &set) == 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
            const pid_t thread = static_cast<pid_t>(std::atoi(entry->d_name));
            if (sched_setaffinity(thread, sizeof set, &set) != 0) ok = false;
        }
        closedir(tasks);
    }
    return ok;
}

OsVersionInfo GetVersionEx() { return OsVersionInfo{}; }

std::string VersionString(std::string_view key) {
    for (const detail::VersionEntry& entry : detail::kVersionTable)
        if (key.size() == std::strlen(entry.key) && strncasecmp(key.data(), entry.key, key.size()) == 0)
            return entry.value;
    return std::string();
}

}  // namespace plat::sys
