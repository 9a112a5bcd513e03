// Text models: the input is served by the resource-open hook as "fuzzmodel.mdl" and read through
// the model cache (the model commands run as a console batch, node blocks straight from the
// stream), post-processed, then freed with everything it loaded.
#include <cstdint>
#include <string>

#include "fuzzsupport.h"
#include "modelfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::LoadAndFreeModel("fuzzmodel", std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
