// TGA images: the header, colour map and (run-length) pixel checks and decoding, then the image
// information and every pixel byte the reader reports.
#include <cstdint>

#include "exobase/restga.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  CResTGA image;
  if (krfuzz::LoadBytes(image, data, size)) {
    int width = 0, height = 0, bits = 0;
    image.GetImageInfo(width, height, bits);
    if (const uint8_t* pixels = image.GetPixels()) {
      uint32_t sum = 0;
      for (uint32_t i = 0; i < image.GetPixelDataSize(); ++i) sum += pixels[i];
      if (sum == 0xFFFFFFFF) image.GetHeader();
    }
  }
  krfuzz::ReleaseBytes(image);
  return 0;
}
