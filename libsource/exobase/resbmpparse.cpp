/*
 * Validates the headers of an uncompressed bitmap against the buffer size and reports where its
 * palette and rows lie.
 */
#include "exobase/mediabytes_internal.h"
#include "exobase/resbmp_internal.h"

namespace exobase_media {

bool ReadBmpLayout(const uint8_t* data, size_t size, BmpLayout& layout) {
  layout = BmpLayout();
  const size_t headers = kBmpFileHeaderSize + kBmpInfoHeaderSize;
  if (data == nullptr || size < headers) return false;
  if (data[0] != 'B' || data[1] != 'M') return false;
  if (ReadU32LE(data + 30) != 0) return false;  // compressed images are not read
  const uint16_t bits = ReadU16LE(data + 28);
  const int32_t width = ReadI32LE(data + 18);
  const int32_t height = ReadI32LE(data + 22);
  if (width < 0) return false;

  int64_t rowWords = 0;
  switch (bits) {
    // Rows are padded to whole 32-bit words. Width 5 takes 1 word at 4 bits, 2 at 8 bits, and (15
    // + 3) / 4 = 4 at 24 bits.
    case 4: rowWords = (static_cast<int64_t>(width) + 7) / 8; break;
    case 8: rowWords = (static_cast<int64_t>(width) + 3) / 4; break;
    case 24: rowWords = (static_cast<int64_t>(width) * 3 + 3) / 4; break;
    default: return false;
  }

  uint64_t paletteBytes = 0;
  if (bits != 24) {
    const uint32_t used = ReadU32LE(data + 46);
    // Larger counts would not fit the signed paletteEntries.
    if (used > INT32_MAX) return false;
    paletteBytes = static_cast<uint64_t>(used) * 4;
    if (headers + paletteBytes > size) return false;
    layout.paletteEntries = static_cast<int32_t>(used);
    layout.paletteOffset = headers;
  }

  const uint64_t pixelOffset = ReadU32LE(data + 10);
  // A negative height counts as its magnitude; widening before the negation keeps INT32_MIN from
  // overflowing.
  const uint64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
  const uint64_t pixelBytes = rows * static_cast<uint64_t>(rowWords) * 4;
  // The offset is tested first so that size - pixelOffset cannot wrap. On failure the palette
  // fields of layout may already be set.
  if (pixelOffset > size || pixelBytes > size - pixelOffset) return false;

  layout.rowWords = static_cast<int32_t>(rowWords);
  layout.pixelOffset = static_cast<size_t>(pixelOffset);
  return true;
}

}  // namespace exobase_media
