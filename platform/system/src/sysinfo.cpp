#include "plat/sys/sysinfo.h"

namespace plat::sys {

std::array<uint8_t, SystemInfo::kRecordSize> SystemInfo::Bytes() const { return {}; }
SystemInfo GetSystemInfo() { return {}; }
bool RandomBytes(void*, size_t) { return false; }
uint64_t PhysicalMemoryBytes() { return 0; }
uint64_t AvailableMemoryBytes() { return 0; }
uint32_t ProcessorCount() { return 1; }

}  // namespace plat::sys
