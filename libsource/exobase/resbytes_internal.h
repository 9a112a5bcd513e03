// Little-endian field readers for the archive formats of the resource system.
// Resource data is not aligned, so fields are always decoded byte by byte.
#pragma once

#include <cstdint>
#include <cstring>

namespace resbytes {

inline uint16_t ReadU16LE(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline uint32_t ReadU32LE(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

inline bool HasTag(const uint8_t* bytes, const char (&tag)[5]) { return std::memcmp(bytes, tag, 4) == 0; }

// Whether [offset, offset + count * recordSize) lies inside a file of `fileSize` bytes.
inline bool RangeInFile(uint64_t offset, uint64_t count, uint64_t recordSize, uint64_t fileSize) {
    return offset <= fileSize && count * recordSize <= fileSize - offset;
}

}  // namespace resbytes
