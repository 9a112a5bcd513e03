#pragma once

// Decoding of MPEG-1/2 Audio Layer III streams held in memory, frame by frame.

#include <cstddef>
#include <cstdint>

namespace plat::mp3 {

// Largest number of samples per channel in one frame (MPEG-1 Layer III).
inline constexpr int kMaxFrameSamples = 1152;

// Frame channel modes.
inline constexpr int kModeStereo = 0;
inline constexpr int kModeJointStereo = 1;
inline constexpr int kModeDualChannel = 2;
inline constexpr int kModeSingleChannel = 3;

// Initialises the decoder library; every Library object shares one initialisation.
class Library {
 public:
  Library();
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  bool Ok() const { return ok_; }

 private:
  bool ok_ = false;
};

struct Frame {
  int channelMode = 0;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
  int sampleRate = 0;
  int samplesPerChannel = 0;
};

struct FrameIteratorInternal;

// Walks the Layer III frames of a memory block; the data must outlive the iterator. Junk
// bytes and tags between frames are skipped.
class FrameIterator {
 public:
  FrameIterator(Library& library, const uint8_t* data, size_t size);
  ~FrameIterator();
  FrameIterator(const FrameIterator&) = delete;
  FrameIterator& operator=(const FrameIterator&) = delete;

  // The next frame's description; false when no further valid Layer III frame follows.
  bool Next(Frame& frame);
  // True when at most 4 bytes of the block remain after the last frame found.
  bool AtEnd() const;

 private:
  friend class Decoder;
  FrameIteratorInternal* internal_;  // owned
};

class Decoder {
 public:
  explicit Decoder(Library& library);

  // Decodes the frame the iterator's last Next() gave into samples in -1..1; a
  // single-channel frame fills both arrays. Returns the samples per channel, or -1 when
  // the frame cannot be decoded.
  int Process(FrameIterator& iterator, float left[kMaxFrameSamples],
              float right[kMaxFrameSamples]);

 private:
  Library* library_;  // not owned
};

}  // namespace plat::mp3
