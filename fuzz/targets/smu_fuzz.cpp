// SMU sounds: the MP3 stream behind the "SMU V1.0" header decoded through platform/mp3 into a
// WAVE image, then that image read as the sound sources read it. Inputs without the header get
// it put in front, so that every input reaches the decoder.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "exobase/reswave.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  static const char kHeader[] = "SMU V1.0";
  std::vector<uint8_t> bytes;
  if (size < 8 || std::memcmp(data, kHeader, 8) != 0) bytes.assign(kHeader, kHeader + 8);
  bytes.insert(bytes.end(), data, data + size);
  CResWave sound;
  if (krfuzz::LoadBytes(sound, bytes.data(), bytes.size())) {
    WaveFormat format;
    uint32_t dataSize = 0, dataOffset = 0, factValue = 0;
    if (sound.ParseWaveHeader(format, dataSize, dataOffset, factValue)) {
      const auto* wave = static_cast<const uint8_t*>(sound.GetData());
      const uint64_t present = sound.GetWaveSize();
      if (dataOffset <= present) {
        const uint64_t usable = std::min<uint64_t>(dataSize, present - dataOffset);
        uint32_t sum = 0;
        for (uint64_t i = 0; i < usable; ++i) sum += wave[dataOffset + i];
        if (sum == 0xFFFFFFFF) sound.GetWaveSize();
      }
    }
  }
  krfuzz::ReleaseBytes(sound);
  return 0;
}
