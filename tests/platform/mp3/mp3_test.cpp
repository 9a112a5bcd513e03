/*
 * Decodes generated silent MP3 frames and checks the header fields, sample counts and output. Data
 * runs from a byte vector through a FrameIterator, which finds the next frame, to a Decoder that
 * is given the iterator and decodes the frame it stands on. A Library must exist before either of
 * them and is passed to both.
 */
#include "plat/mp3/mp3.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/mp3frames.h"

namespace {

using plat::mp3::Decoder;
using plat::mp3::Frame;
using plat::mp3::FrameIterator;
using plat::mp3::Library;
using support::Mp3Version;

struct Decoded {
  Frame frame;
  int samples;
};

// Runs the whole input through one iterator and one decoder, and returns a record per frame found.
// The optional flag tells whether the iterator had reached the end of the data when it stopped.
std::vector<Decoded> DecodeAll(const std::vector<uint8_t>& data, bool* atEnd = nullptr) {
  Library library;
  EXPECT_TRUE(library.Ok());
  FrameIterator iterator(library, data.data(), data.size());
  Decoder decoder(library);
  std::vector<Decoded> result;
  Frame frame;
  // The buffers start at 5 so that the silence check fails if the decoder reports samples it did
  // not write. 1152 is the largest count per channel that the tests expect.
  std::vector<float> left(1152, 5.0f), right(1152, 5.0f);
  while (iterator.Next(frame)) {
    const int samples = decoder.Process(iterator, left.data(), right.data());
    // A result of -1 skips this loop but is still stored, so the caller's comparison of the sample
    // count exposes the failure.
    for (int i = 0; i < samples; ++i) {
      EXPECT_EQ(left[i], 0.0f);
      EXPECT_EQ(right[i], 0.0f);
    }
    result.push_back({frame, samples});
  }
  if (atEnd != nullptr) *atEnd = iterator.AtEnd();
  return result;
}

TEST(Mp3Test, SilentFramesGiveModeRateAndSamples) {
  struct Case {
    Mp3Version version;
    int mode;
    int rate;
    // The expected count is checked twice, once against the frame's header data and once against
    // what the decoder returned. MPEG-1 frames give 1152 samples and MPEG-2 frames 576.
    int samples;
  } cases[] = {
      {Mp3Version::kMpeg1, 0, 48000, 1152}, {Mp3Version::kMpeg1, 1, 48000, 1152},
      {Mp3Version::kMpeg1, 2, 48000, 1152}, {Mp3Version::kMpeg1, 3, 48000, 1152},
      {Mp3Version::kMpeg2, 0, 24000, 576},  {Mp3Version::kMpeg2, 3, 24000, 576},
  };
  for (const Case& c : cases) {
    bool atEnd = false;
    const std::vector<Decoded> frames = DecodeAll(support::SilentMp3Frames(c.version, c.mode, 3),
                                                  &atEnd);
    ASSERT_EQ(frames.size(), 3u) << c.mode;
    for (const Decoded& d : frames) {
      EXPECT_EQ(d.frame.channelMode, c.mode);
      EXPECT_EQ(d.frame.sampleRate, c.rate);
      EXPECT_EQ(d.frame.samplesPerChannel, c.samples);
      EXPECT_EQ(d.samples, c.samples);
    }
    EXPECT_TRUE(atEnd);
  }
}

TEST(Mp3Test, MixedFramesKeepTheirOwnModes) {
  // Two frames of mode 3 are followed by two of mode 0 in one stream, so a mode remembered from
  // the first frame would be wrong for the third.
  std::vector<uint8_t> data = support::SilentMp3Frames(Mp3Version::kMpeg1, 3, 2);
  const std::vector<uint8_t> stereo = support::SilentMp3Frames(Mp3Version::kMpeg1, 0, 2);
  data.insert(data.end(), stereo.begin(), stereo.end());
  const std::vector<Decoded> frames = DecodeAll(data);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].frame.channelMode, 3);
  EXPECT_EQ(frames[1].frame.channelMode, 3);
  EXPECT_EQ(frames[2].frame.channelMode, 0);
  EXPECT_EQ(frames[3].frame.channelMode, 0);
}

TEST(Mp3Test, JunkIsSkippedAndEmptyInputGivesNoFrames) {
  // The 0xFF near the end looks like the start of a frame sync, but the 0x00 after it breaks the
  // pattern. The search has to go on to the real frames.
  std::vector<uint8_t> data = {'j', 'u', 'n', 'k', 0x00, 0x12, 0xFF, 0x00};
  const std::vector<uint8_t> frames = support::SilentMp3Frames(Mp3Version::kMpeg1, 0, 3);
  data.insert(data.end(), frames.begin(), frames.end());
  EXPECT_EQ(DecodeAll(data).size(), 3u);

  // 0x41 repeated holds no sync pattern, so the search runs through all 500 bytes without yielding
  // a frame.
  EXPECT_TRUE(DecodeAll(std::vector<uint8_t>(500, 0x41)).empty());
  bool atEnd = false;
  EXPECT_TRUE(DecodeAll({}, &atEnd).empty());
  EXPECT_TRUE(atEnd);

  Library library;
  FrameIterator none(library, nullptr, 0);
  Frame frame;
  EXPECT_FALSE(none.Next(frame));
  Decoder decoder(library);
  float left[1152], right[1152];
  EXPECT_EQ(decoder.Process(none, left, right), -1);  // no frame to decode
}

}  // namespace
