/*
 * Checks a TGA header against the bytes present, expands run-length packets and exchanges red and
 * blue. The layout must be accepted first: its offsets and sizes are what the decoder and the swap
 * rely on to stay inside their buffers.
 */
#include "exobase/mediabytes_internal.h"
#include "exobase/restga_internal.h"

#include <utility>

namespace exobase_media {

bool ReadTgaLayout(const uint8_t* data, size_t size, TgaLayout& layout) {
  layout = TgaLayout();
  if (data == nullptr || size < kTgaHeaderSize) return false;
  layout.idLength = data[0];
  layout.imageType = data[2];
  const uint16_t mapLength = ReadU16LE(data + 5);
  const uint8_t entryBits = data[7];
  layout.width = ReadU16LE(data + 12);
  layout.height = ReadU16LE(data + 14);
  layout.depth = data[16];

  const uint64_t mapBytes = static_cast<uint64_t>(mapLength) * (entryBits / 8);
  // A 5-byte id and 256 map entries of 24 bits put the pixels at 18 + 5 + 768 = 791.
  const uint64_t pixelOffset = kTgaHeaderSize + layout.idLength + mapBytes;
  if (pixelOffset > size) return false;  // id or colour map past the end
  layout.colourMapOffset = kTgaHeaderSize + layout.idLength;
  layout.pixelOffset = static_cast<size_t>(pixelOffset);
  const uint64_t rest = size - pixelOffset;
  if (rest > UINT32_MAX) return false;
  const uint64_t pixels = static_cast<uint64_t>(layout.width) * layout.height;
  const uint64_t expanded = pixels * (layout.depth / 8);

  switch (layout.imageType) {
    case 1:
    case 2:
    case 3:
      // The pixels must all be present in the data.
      if (expanded > rest) return false;
      // Counts everything after the pixel offset, so bytes trailing the image are included.
      layout.pixelSize = static_cast<uint32_t>(rest);
      layout.colourMapped = layout.imageType == 1;
      return true;
    case 9:
    case 10: {
      if (layout.imageType == 9) {
        layout.packetPixelBytes = 1;
        layout.colourMapped = true;
      } else if (layout.depth == 24) {
        layout.packetPixelBytes = 3;
      } else if (layout.depth == 32) {
        layout.packetPixelBytes = 4;
      } else {
        return false;
      }
      layout.runLength = true;
      // A packet of 1 + pixel bytes expands to at most 128 pixels, so a small file cannot
      // claim a huge buffer.
      const uint64_t bytes = static_cast<uint64_t>(layout.packetPixelBytes);
      // With 8 bytes left and 3-byte pixels, two whole packets fit, giving at most 2 * 128 * 3 =
      // 768 bytes.
      const uint64_t limit = rest / (1 + bytes) * 128 * bytes;
      if (expanded > limit || expanded > UINT32_MAX - kTgaSpareBytes) return false;
      layout.packedSize = static_cast<uint32_t>(rest);
      layout.pixelSize = static_cast<uint32_t>(expanded);
      return true;
    }
    default:
      return false;
  }
}

void DecodeTgaRunLength(const uint8_t* packed, size_t packedSize, int pixelBytes, uint8_t* out,
                        size_t pixelSize) {
  const size_t bytesPerPixel = static_cast<size_t>(pixelBytes);
  size_t in = 0;
  size_t written = 0;
  while (written < pixelSize && in < packedSize) {
    const uint8_t header = packed[in++];
    // The low seven bits hold the count less one: 0x83 repeats one pixel 4 times, 0x02 is followed
    // by 3 literal pixels.
    const size_t count = (header & 0x7Fu) + 1;
    if ((header & 0x80u) != 0) {
      if (packedSize - in < bytesPerPixel) return;  // the repeated pixel is cut off
      const uint8_t* value = packed + in;
      in += bytesPerPixel;
      // A packet that runs beyond the image is clipped, as the output limit is tested for each
      // byte.
      for (size_t i = 0; i < count && written < pixelSize; ++i) {
        for (size_t b = 0; b < bytesPerPixel && written < pixelSize; ++b) out[written++] = value[b];
      }
    } else {
      const size_t bytes = count * bytesPerPixel;
      for (size_t b = 0; b < bytes && written < pixelSize; ++b) {
        // A literal packet cut short keeps the bytes that were there, unlike a cut-off repeated
        // pixel, which writes nothing.
        if (in >= packedSize) return;
        out[written++] = packed[in++];
      }
    }
  }
}

void SwapTgaRedBlue(uint8_t* pixels, uint64_t count, size_t step) {
  if (step == 0) {
    // Every step swaps the same two bytes: only the parity of the count matters.
    if ((count & 1) != 0) std::swap(pixels[0], pixels[2]);
    return;
  }
  uint8_t* p = pixels;
  // For 24-bit pixels the step is 3, so bytes 0 and 2, then 3 and 5, change places; the fourth
  // byte of a 32-bit pixel stays.
  for (uint64_t i = 0; i < count; ++i, p += step) std::swap(p[0], p[2]);
}

}  // namespace exobase_media
