#include "support/mp3frames.h"

namespace support {

std::vector<uint8_t> SilentMp3Frame(Mp3Version version, int channelMode) {
  // 144 * 32000 / 48000 (MPEG-1) and 72 * 32000 / 24000 (MPEG-2): 96 bytes, no padding.
  std::vector<uint8_t> frame(96, 0);
  frame[0] = 0xFF;
  // Sync bits, version (11 MPEG-1, 10 MPEG-2), layer III (01), no CRC (1).
  frame[1] = version == Mp3Version::kMpeg1 ? 0xFB : 0xF3;
  // Bit-rate index (MPEG-1: 1 = 32 kbit/s; MPEG-2: 4 = 32 kbit/s), sample-rate index 1.
  frame[2] = static_cast<uint8_t>((version == Mp3Version::kMpeg1 ? 0x10 : 0x40) | 0x04);
  frame[3] = static_cast<uint8_t>((channelMode & 3) << 6);
  return frame;
}

std::vector<uint8_t> SilentMp3Frames(Mp3Version version, int channelMode, int count) {
  std::vector<uint8_t> data;
  for (int i = 0; i < count; ++i) {
    const std::vector<uint8_t> frame = SilentMp3Frame(version, channelMode);
    data.insert(data.end(), frame.begin(), frame.end());
  }
  return data;
}

}  // namespace support
