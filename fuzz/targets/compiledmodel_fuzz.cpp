// Compiled model images: the input, with its first byte set to 0 so that it is always taken as
// an image, is served by the resource-open hook as "fuzzimage.mdl" and read through the model
// cache (checked, then built with its buffers and flare textures), then freed with everything it
// loaded.
#include <cstdint>
#include <string>

#include "fuzzsupport.h"
#include "modelfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  std::string image(reinterpret_cast<const char*>(data), size);
  if (!image.empty()) image[0] = '\0';
  krfuzz::LoadAndFreeModel("fuzzimage", std::move(image));
  return 0;
}
