#pragma once

// RIFF WAVE chunk walking and the conversion of SMU music (an MP3 stream) into 16-bit PCM
// WAVE data, over byte buffers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exobase/reswaveformat.h"

namespace exobase_media {

// Walks the chunks of RIFF WAVE data; false when the data is not RIFF WAVE or a "fmt "
// chunk is shorter than 4 bytes.
bool ParseWaveBytes(const uint8_t* data, size_t size, WaveFormat& format, uint32_t& dataSize,
                    uint32_t& dataOffset, uint32_t& factValue);

// True when the data begins "SMU V1.0"; the MP3 stream follows from byte 8.
bool IsSmuData(const uint8_t* data, size_t size);
inline constexpr size_t kSmuHeaderSize = 8;

struct SmuFrameInfo {
  int channelMode = 0;  // 3 is single channel
  int sampleRate = 0;
  int samples = 0;      // samples per channel, 0 to 1152
};

// Yields decoded frames; the real source runs the MP3 decoder, tests give fixed frames.
class SmuFrameSource {
 public:
  virtual ~SmuFrameSource() = default;
  // Fills up to 1152 samples per channel; false at the end of the stream or on an error.
  virtual bool NextFrame(SmuFrameInfo& frame, float* left, float* right) = 0;
};

// A frame source over an MP3 stream in memory; one decoder handle per source.
class Mp3SmuFrameSource : public SmuFrameSource {
 public:
  Mp3SmuFrameSource(const uint8_t* stream, size_t size);
  ~Mp3SmuFrameSource() override;
  bool NextFrame(SmuFrameInfo& frame, float* left, float* right) override;

 private:
  struct State;
  State* state_;  // owned
};

inline constexpr size_t kConvertedWaveHeaderSize = 46;

// Converts every frame of the source into a WAVE image (46-byte header, then the samples).
// Single-channel frames give (left + right) * 16384 per sample, other frames interleaved
// left and right * 32767; the stream is mono only when every frame is single-channel.
// False only when the samples outgrow a 32-bit RIFF size or memory runs out.
bool ConvertSmuFrames(SmuFrameSource& source, std::vector<uint8_t>& wave);

// One float sample to 16 bits: clamped to -32768..32767, then truncated toward zero.
int16_t SmuSampleToPcm(float value);

}  // namespace exobase_media
