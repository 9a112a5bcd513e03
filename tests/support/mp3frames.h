#pragma once

// Silent MPEG audio Layer III frames built byte by byte: a frame header followed by zero
// side information and zero main data, which decodes to silence.

#include <cstdint>
#include <vector>

namespace support {

enum class Mp3Version { kMpeg1, kMpeg2 };

// channelMode: 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel.
// MPEG-1 frames are 48000 Hz, MPEG-2 frames 24000 Hz, both 32 kbit/s and 96 bytes long.
std::vector<uint8_t> SilentMp3Frame(Mp3Version version, int channelMode);

// count frames of one kind, one after the other.
std::vector<uint8_t> SilentMp3Frames(Mp3Version version, int channelMode, int count);

}  // namespace support
