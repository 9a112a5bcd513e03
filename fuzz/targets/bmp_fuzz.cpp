// BMP images: the file and info header checks, palette and pixel placement, then every palette
// entry and pixel row the reader reports.
#include <cstdint>
#include <cstdlib>

#include "exobase/resbmp.h"
#include "fuzzsupport.h"

namespace {

uint32_t ReadU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  CResBmp image;
  if (krfuzz::LoadBytes(image, data, size) && image.m_bParsed) {
    uint32_t sum = 0;
    for (int32_t i = 0; image.m_pPalette != nullptr && i < image.m_nPaletteEntries * 4; ++i)
      sum += image.m_pPalette[i];
    // Every row the headers describe, as a user of the pixels walks them.
    const int32_t height = static_cast<int32_t>(ReadU32(image.m_pInfoHeader + 8));
    const uint64_t rows = static_cast<uint64_t>(std::llabs(static_cast<long long>(height)));
    const uint64_t rowBytes = static_cast<uint64_t>(image.m_nRowLength) * 4;
    for (uint64_t i = 0; image.m_pPixels != nullptr && i < rows * rowBytes; ++i) sum += image.m_pPixels[i];
    if (sum == 0xFFFFFFFF) image.m_pFileHeader = nullptr;
  }
  krfuzz::ReleaseBytes(image);
  return 0;
}
