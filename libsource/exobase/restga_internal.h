#pragma once

// TGA layout checks and run-length decoding over a byte buffer.

#include <cstddef>
#include <cstdint>

namespace exobase_media {

inline constexpr size_t kTgaHeaderSize = 18;
// Spare bytes after the pixels, so the red-blue swap may step past the last pixel.
inline constexpr size_t kTgaSpareBytes = 10;

struct TgaLayout {
  uint8_t idLength = 0;
  uint8_t imageType = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t depth = 0;
  size_t colourMapOffset = 0;  // 18 + id length
  size_t pixelOffset = 0;      // after the colour map: raw pixels or packed data
  uint32_t pixelSize = 0;      // bytes of (decoded) pixel data
  uint32_t packedSize = 0;     // bytes of run-length data (types 9 and 10)
  int packetPixelBytes = 0;    // bytes of one pixel in a run-length packet
  bool colourMapped = false;
  bool runLength = false;
};

// Reads and checks the header of an image of size bytes; false for refused types, depths
// and for sizes the data cannot hold.
bool ReadTgaLayout(const uint8_t* data, size_t size, TgaLayout& layout);

// Expands run-length packets into out (pixelSize bytes); stops when out is full or the
// packed data ends. Bytes not reached are left as they are.
void DecodeTgaRunLength(const uint8_t* packed, size_t packedSize, int pixelBytes, uint8_t* out,
                        size_t pixelSize);

// Exchanges bytes 0 and 2 of count pixels, step bytes apart. The buffer must have at least
// count * step + 2 bytes.
void SwapTgaRedBlue(uint8_t* pixels, uint64_t count, size_t step);

}  // namespace exobase_media
