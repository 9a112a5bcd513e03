// Sound set files: the reader over the input's bytes, then every entry asked for its resref
// (and one past the end), and a second load over the first.
#include <cstdint>

#include "dialogs/soundsetfile.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  TSoundSetFile file;
  if (file.Load(data, size)) {
    char resRef[17];
    const uint32_t count = static_cast<uint32_t>(file.GetEntryCount());
    for (uint32_t i = 0; i <= count; ++i) file.GetResRef(i, resRef);
  }
  file.Load(data, size / 2);
  return 0;
}
