// Machine information: memory, processors, entropy.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace plat::sys {

// The 36-byte system-information record, fields in record order.
struct SystemInfo {
    uint16_t processorArchitecture = 0;  // 9 for x86-64, 0 for x86
    uint16_t reserved = 0;
    uint32_t pageSize = 0;
    uint32_t minimumApplicationAddress = 0;
    uint32_t maximumApplicationAddress = 0;
    uint32_t activeProcessorMask = 0;
    uint32_t numberOfProcessors = 0;
    uint32_t processorType = 0;
    uint32_t allocationGranularity = 0;
    uint16_t processorLevel = 0;
    uint16_t processorRevision = 0;

    static constexpr size_t kRecordSize = 36;
    // Little-endian, field by field.
    std::array<uint8_t, kRecordSize> Bytes() const;
};
SystemInfo GetSystemInfo();

// Fills `buffer` with unpredictable bytes; false when the system gives none.
bool RandomBytes(void* buffer, size_t size);

uint64_t PhysicalMemoryBytes();
uint64_t AvailableMemoryBytes();  // MemAvailable, else free pages
uint32_t ProcessorCount();        // processors this process may run on

}  // namespace plat::sys
