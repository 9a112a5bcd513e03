/*
 * Turns sound bytes into something playable in two independent ways. ParseWaveBytes walks the
 * chunks of a RIFF WAVE image and reports its format and where the samples lie. ConvertSmuFrames
 * pulls decoded frames from a SmuFrameSource until it runs dry, gathers 16-bit samples, and only
 * then writes a header and the samples into one buffer. Mp3SmuFrameSource is the source backed by
 * the MP3 decoder, and since the converter sees only the interface, it works the same with fixed
 * frames.
 */
#include <cmath>
#include <cstring>
#include <new>

#include "exobase/mediabytes_internal.h"
#include "exobase/reswave_internal.h"
#include "plat/mp3/mp3.h"

namespace exobase_media {

namespace {

// Compares exactly four bytes with no terminator, so the caller must have checked that four bytes
// are there.
bool HasTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Reads the wave format from the first bytes of a chunk body; absent fields stay 0.
WaveFormat ReadWaveFormat(const uint8_t* body, uint64_t bytes) {
  // The zeroed copy lets a short body be decoded with fixed offsets: a 16-byte body fills
  // everything up to bitsPerSample and leaves extraSize 0.
  uint8_t copy[20] = {};
  std::memcpy(copy, body, static_cast<size_t>(bytes < 20 ? bytes : 20));
  WaveFormat format;
  format.formatTag = ReadU16LE(copy + 0);
  format.channels = ReadU16LE(copy + 2);
  format.samplesPerSecond = ReadU32LE(copy + 4);
  format.averageBytesPerSecond = ReadU32LE(copy + 8);
  format.blockAlignment = ReadU16LE(copy + 12);
  format.bitsPerSample = ReadU16LE(copy + 14);
  format.extraSize = ReadU16LE(copy + 16);
  return format;
}

}  // namespace

bool ParseWaveBytes(const uint8_t* data, size_t size, WaveFormat& format, uint32_t& dataSize,
                    uint32_t& dataOffset, uint32_t& factValue) {
  format = WaveFormat();
  dataSize = 0;
  dataOffset = 0;
  factValue = 0;
  if (data == nullptr || size < 12) return false;
  // The 12-byte minimum checked above covers the RIFF tag, the size and the WAVE tag read here.
  if (!HasTag(data, "RIFF") || !HasTag(data + 8, "WAVE")) return false;
  // The file's own RIFF size is trusted only as far as the data goes.
  uint64_t limit = static_cast<uint64_t>(ReadU32LE(data + 4)) + 8;
  if (limit > size) limit = size;
  uint64_t offset = 12;
  while (offset + 8 <= limit) {
    const uint8_t* chunk = data + offset;
    const uint32_t chunkSize = ReadU32LE(chunk + 4);
    const uint64_t body = offset + 8;
    // A chunk cut off by the end of the data counts only the bytes at hand: with size 100, body 44
    // and chunkSize 200, present is 56.
    const uint64_t present = size - body < chunkSize ? size - body : chunkSize;
    if (HasTag(chunk, "fmt ")) {
      if (chunkSize < 4) return false;
      format = ReadWaveFormat(data + body, present);
    } else if (HasTag(chunk, "data")) {
      dataSize = static_cast<uint32_t>(present);
      dataOffset = static_cast<uint32_t>(body);
    } else if (HasTag(chunk, "fact")) {
      factValue = present >= 4 ? ReadU32LE(data + body) : 0;
    }
    // A body at 20 with chunkSize 5 puts the next chunk at 26. The 64-bit offset cannot wrap on a
    // huge chunkSize, so the loop simply ends.
    offset = body + chunkSize + (chunkSize & 1u);  // bodies are padded to an even length
  }
  // Success does not mean that samples were found: without a "data" chunk, dataSize and dataOffset
  // are still 0.
  return true;
}

bool IsSmuData(const uint8_t* data, size_t size) {
  return data != nullptr && size >= kSmuHeaderSize && std::memcmp(data, "SMU V1.0", 8) == 0;
}

// Members are built in declaration order and destroyed in reverse, so library must stay first: the
// iterator and the decoder are both constructed from it.
struct Mp3SmuFrameSource::State {
  plat::mp3::Library library;
  plat::mp3::FrameIterator iterator;
  plat::mp3::Decoder decoder;
  State(const uint8_t* stream, size_t size)
      : iterator(library, stream, size), decoder(library) {}
};

Mp3SmuFrameSource::Mp3SmuFrameSource(const uint8_t* stream, size_t size)
    : state_(new State(stream, size)) {}

Mp3SmuFrameSource::~Mp3SmuFrameSource() { delete state_; }

bool Mp3SmuFrameSource::NextFrame(SmuFrameInfo& frame, float* left, float* right) {
  plat::mp3::Frame info;
  // The iterator must advance first, because the decoder then processes the frame it stands on.
  if (!state_->iterator.Next(info)) return false;
  const int samples = state_->decoder.Process(state_->iterator, left, right);
  if (samples < 0) return false;  // a decoder error ends the stream with what was decoded
  frame.channelMode = info.channelMode;
  frame.sampleRate = info.sampleRate;
  frame.samples = samples;
  return true;
}

int16_t SmuSampleToPcm(float value) {
  // NaN fails both range tests below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  if (value > 32767.0f) return 32767;
  if (value < -32768.0f) return -32768;
  return static_cast<int16_t>(value);  // truncation toward zero
}

bool ConvertSmuFrames(SmuFrameSource& source, std::vector<uint8_t>& wave) {
  constexpr int kFrameSamples = plat::mp3::kMaxFrameSamples;
  constexpr uint64_t kMaxSampleBytes = UINT32_MAX - 38;  // RIFF size total + 38 fits 32 bits
  std::vector<float> left(kFrameSamples), right(kFrameSamples);
  std::vector<int16_t> samples;
  // A source without frames leaves this true and lastRate 0, giving a valid mono image of 46 bytes
  // with no samples.
  bool mono = true;
  int lastRate = 0;
  SmuFrameInfo frame;
  try {
    while (true) {
      // Cleared on each pass so that fields a source leaves unset read as 0 rather than as the
      // previous frame's values.
      frame = SmuFrameInfo();
      if (!source.NextFrame(frame, left.data(), right.data())) break;
      int count = frame.samples;
      if (count < 0) count = 0;
      if (count > kFrameSamples) count = kFrameSamples;
      // The header has room for one rate, so the last frame's rate is the one written.
      lastRate = frame.sampleRate;
      if (frame.channelMode == plat::mp3::kModeSingleChannel) {
        for (int i = 0; i < count; ++i) {
          // Equals the average of both sides times 32768: 0.5 and 0.5 give 16384, while 1.0 and
          // 1.0 give 32768, which is clamped to 32767.
          samples.push_back(SmuSampleToPcm((left[i] + right[i]) * 16384.0f));
        }
      } else {
        mono = false;
        for (int i = 0; i < count; ++i) {
          samples.push_back(SmuSampleToPcm(left[i] * 32767.0f));
          samples.push_back(SmuSampleToPcm(right[i] * 32767.0f));
        }
      }
      // Tested before the byte count is narrowed to 32 bits below.
      if (samples.size() * 2 > kMaxSampleBytes) return false;
    }
    const uint32_t total = static_cast<uint32_t>(samples.size() * 2);
    const uint16_t channels = mono ? 1 : 2;
    const uint32_t rate = static_cast<uint32_t>(lastRate);
    wave.assign(kConvertedWaveHeaderSize + total, 0);
    uint8_t* p = wave.data();
    std::memcpy(p + 0, "RIFF", 4);
    // The RIFF size leaves out its own 8-byte tag and size: 46 - 8 = 38, plus the samples.
    WriteU32LE(p + 4, total + 38);
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    // An 18-byte format body starting at 20 ends at 38, where the "data" tag goes.
    WriteU32LE(p + 16, 18);
    WriteU16LE(p + 20, 1);
    WriteU16LE(p + 22, channels);
    WriteU32LE(p + 24, rate);
    WriteU32LE(p + 28, rate * channels * 2);
    WriteU16LE(p + 32, static_cast<uint16_t>(channels * 2));
    WriteU16LE(p + 34, 16);
    WriteU16LE(p + 36, 0);
    std::memcpy(p + 38, "data", 4);
    WriteU32LE(p + 42, total);
    uint8_t* out = p + kConvertedWaveHeaderSize;
    for (int16_t sample : samples) {
      WriteU16LE(out, static_cast<uint16_t>(sample));
      out += 2;
    }
  } catch (const std::bad_alloc&) {
    return false;  // no exception leaves the base library
  }
  return true;
}

}  // namespace exobase_media
