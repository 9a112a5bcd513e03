// WAVE sounds: the RIFF chunk walk of the header parser, and the sample bytes it points at as the
// sound sources bound them.
#include <algorithm>
#include <cstdint>

#include "exobase/reswave.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  CResWave sound;
  if (krfuzz::LoadBytes(sound, data, size)) {
    WaveFormat format;
    uint32_t dataSize = 0, dataOffset = 0, factValue = 0;
    if (sound.ParseWaveHeader(format, dataSize, dataOffset, factValue)) {
      const auto* bytes = static_cast<const uint8_t*>(sound.GetData());
      const uint64_t present = sound.GetWaveSize();
      if (dataOffset <= present) {
        const uint64_t usable = std::min<uint64_t>(dataSize, present - dataOffset);
        uint32_t sum = 0;
        for (uint64_t i = 0; i < usable; ++i) sum += bytes[dataOffset + i];
        if (sum == 0xFFFFFFFF) sound.GetWaveSize();
      }
    }
  }
  krfuzz::ReleaseBytes(sound);
  return 0;
}
