#pragma once

// Windows bitmap header checks over a byte buffer.

#include <cstddef>
#include <cstdint>

namespace exobase_media {

inline constexpr size_t kBmpFileHeaderSize = 14;
inline constexpr size_t kBmpInfoHeaderSize = 40;

struct BmpLayout {
  int32_t paletteEntries = -1;  // used-colour count for 4 and 8 bits, -1 for 24 bits
  int32_t rowWords = 0;         // 32-bit words of one padded pixel row
  size_t pixelOffset = 0;
  size_t paletteOffset = 0;     // 0 when there is no palette
};

// Accepts "BM", compression 0 and 4, 8 or 24 bits, when the data holds both headers, the
// palette and every row from the pixel-data offset.
bool ReadBmpLayout(const uint8_t* data, size_t size, BmpLayout& layout);

}  // namespace exobase_media
