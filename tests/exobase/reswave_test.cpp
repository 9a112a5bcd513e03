/*
 * Checks how CResWave reads RIFF/WAVE headers and how it turns SMU data, an MP3 stream behind an
 * 8-byte tag, into a 16-bit PCM wave. The header tests load bytes and walk the chunks through
 * Parse. The conversion tests first feed ConvertSmuFrames with made-up frames to pin down the
 * sample arithmetic, then run the real decoder on silent frames. The last test loads through the
 * resource manager and follows its memory count from demand to dump.
 */
#include "exobase/reswave.h"

#include <cstring>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "exobase/exoresman.h"
#include "exobase/reshelper.h"
#include "exobase/reswave_internal.h"
#include "support/exobasefixture.h"
#include "support/mediabuilders.h"
#include "support/mp3frames.h"

namespace {

using support::LoadResourceBytes;
using exobase_media::ConvertSmuFrames;
using exobase_media::SmuFrameInfo;
using exobase_media::SmuFrameSource;
using support::BuildRiff;
using support::RiffChunk;
using support::WaveFormatBody;

// Holds what ParseWaveHeader reported. dataOffset counts from the start of the file, so it keeps
// its meaning after the wave inside Parse is gone.
struct Parsed {
  bool ok = false;
  WaveFormat format;
  uint32_t dataSize = 0, dataOffset = 0, fact = 0;
};

// Loading and header parsing are judged apart: a load failure is reported here, while a refused
// header shows up as ok being false.
Parsed Parse(const std::vector<uint8_t>& bytes) {
  CResWave wave;
  EXPECT_TRUE(LoadResourceBytes(wave, bytes));  // data that is not SMU is kept and accepted
  Parsed p;
  p.ok = wave.ParseWaveHeader(p.format, p.dataSize, p.dataOffset, p.fact);
  return p;
}

// Reads a little-endian value; four bytes must exist from at. The last byte is widened to unsigned
// first, because shifting 128 or more left by 24 would overflow a signed int.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST(ResWaveTest, HandWrittenWave) {
  const std::vector<uint8_t> bytes = {
      'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E',
      'f', 'm', 't', ' ', 16, 0, 0, 0,
      1, 0, 2, 0, 0x22, 0x56, 0, 0, 0x88, 0x58, 1, 0, 4, 0, 16, 0,  // PCM, 2 ch, 22050 Hz
      'd', 'a', 't', 'a', 4, 0, 0, 0, 1, 2, 3, 4};
  const Parsed p = Parse(bytes);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.format.formatTag, 1);
  EXPECT_EQ(p.format.channels, 2);
  EXPECT_EQ(p.format.samplesPerSecond, 22050u);
  EXPECT_EQ(p.format.averageBytesPerSecond, 88200u);
  EXPECT_EQ(p.format.blockAlignment, 4);
  EXPECT_EQ(p.format.bitsPerSample, 16);
  EXPECT_EQ(p.format.extraSize, 0);
  EXPECT_EQ(p.dataSize, 4u);
  // 12 bytes of RIFF header, 8 + 16 for the fmt chunk and 8 for the data chunk's own header make
  // 44.
  EXPECT_EQ(p.dataOffset, 44u);
  EXPECT_EQ(p.fact, 0u);
}

TEST(ResWaveTest, ChunkWalk) {
  std::vector<uint8_t> fmt18 = WaveFormatBody(2, 1, 8000, 4, false);
  support::AppendU16LE(fmt18, 32);  // extra size
  const std::vector<uint8_t> fmt16 = WaveFormatBody(1, 1, 11025, 8, false);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint16_t formatTag;
    uint16_t extraSize;
    uint32_t dataSize;
    // Each sum is the 12-byte RIFF header, the chunks before data with their 8-byte headers, and 8
    // for the header of data itself. The junk chunk counts 12: 8 + 3 bytes plus one of padding.
    uint32_t dataOffset;
    // Read as a little-endian number, so 7, 1, 0, 0 gives 7 + 256 = 263. A fact chunk below 4
    // bytes leaves it 0.
    uint32_t fact;
  } cases[] = {
      {"fmt of 18 bytes and fact", BuildRiff("WAVE", {{"fmt ", fmt18}, {"fact", {7, 1, 0, 0}},
                                                      {"data", {1, 2, 3}}}),
       2, 32, 3, 12 + 26 + 12 + 8, 263},
      {"odd chunk padded", BuildRiff("WAVE", {{"fmt ", fmt16}, {"junk", {9, 9, 9}},
                                              {"data", {5, 6}}}),
       1, 0, 2, 12 + 24 + 12 + 8, 0},
      {"fact shorter than 4 bytes", BuildRiff("WAVE", {{"fmt ", fmt16}, {"fact", {7, 1}},
                                                       {"data", {5}}}),
       1, 0, 1, 12 + 24 + 10 + 8, 0},
      {"RIFF size past the data", BuildRiff("WAVE", {{"fmt ", fmt16}, {"data", {5, 6}}}, 5000),
       1, 0, 2, 12 + 24 + 8, 0},
      {"RIFF size ends before data", BuildRiff("WAVE", {{"fmt ", fmt16}, {"data", {5, 6}}}, 4 + 24),
       1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Parsed p = Parse(c.bytes);
    // A missing data chunk is no reason to refuse. When the RIFF size stops after fmt (4 + 24),
    // data lies outside the walk and both its size and offset stay 0. A size of 5000 is held to
    // the bytes really there.
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.format.formatTag, c.formatTag);
    EXPECT_EQ(p.format.extraSize, c.extraSize);
    EXPECT_EQ(p.dataSize, c.dataSize);
    EXPECT_EQ(p.dataOffset, c.dataOffset);
    EXPECT_EQ(p.fact, c.fact);
  }
}

TEST(ResWaveTest, MendedWalkBounds) {
  const std::vector<uint8_t> fmt16 = WaveFormatBody(1, 2, 44100, 16, false);
  // A data chunk claiming more than is present is recorded with the bytes present.
  std::vector<uint8_t> longData = BuildRiff("WAVE", {{"fmt ", fmt16}, {"data", {1, 2, 3, 4}}});
  // Index 40 is the low byte of the data chunk's size, after the 12-byte RIFF header, the 24-byte
  // fmt chunk and the 4-letter name.
  longData[12 + 24 + 4] = 200;
  Parsed p = Parse(longData);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.dataSize, 4u);
  EXPECT_EQ(p.dataOffset, 44u);

  // A fmt chunk of 4 bytes at the very end: only those bytes are read, the rest is 0.
  std::vector<uint8_t> shortFmt = BuildRiff("WAVE", {{"fmt ", {1, 0, 2, 0}}});
  shortFmt[16] = 16;  // claims 16 bytes
  p = Parse(shortFmt);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.format.channels, 2);
  EXPECT_EQ(p.format.samplesPerSecond, 0u);

  // A chunk header cut off at the end ends the walk.
  std::vector<uint8_t> cut = BuildRiff("WAVE", {{"fmt ", fmt16}});
  support::AppendBytes(cut, "dat");
  p = Parse(cut);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.dataSize, 0u);
}

TEST(ResWaveTest, RefusedHeaders) {
  std::vector<uint8_t> notRiff = BuildRiff("WAVE", {});
  notRiff[0] = 'X';
  const std::vector<uint8_t> cases[] = {
      BuildRiff("AVI ", {{"data", {1, 2}}}),
      notRiff,
      BuildRiff("WAVE", {{"fmt ", {1, 0, 2}}}),  // fmt below 4 bytes
      {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'},
      {},
  };
  // A fmt chunk of 3 bytes is refused, whereas the 4-byte one in the test above is accepted with
  // the remaining fields at 0.
  for (const std::vector<uint8_t>& bytes : cases) EXPECT_FALSE(Parse(bytes).ok);
}

// Yields the frames it was given.
class FakeFrames : public SmuFrameSource {
 public:
  // One decoded frame. In these tests mode 3 is converted as mono and modes 0 and 1 as stereo.
  struct Frame {
    int mode;
    int rate;
    std::vector<float> left, right;
  };
  explicit FakeFrames(std::vector<Frame> frames) : frames_(std::move(frames)) {}
  // The sample count comes from left, so right should be equally long, and the caller's buffers
  // must have room for both. At the end it returns false and leaves info and the buffers
  // untouched.
  bool NextFrame(SmuFrameInfo& info, float* left, float* right) override {
    if (next_ >= frames_.size()) return false;
    const Frame& f = frames_[next_++];
    info.channelMode = f.mode;
    info.sampleRate = f.rate;
    info.samples = static_cast<int>(f.left.size());
    std::copy(f.left.begin(), f.left.end(), left);
    std::copy(f.right.begin(), f.right.end(), right);
    return true;
  }

 private:
  std::vector<Frame> frames_;
  size_t next_ = 0;
};

// Samples begin at 46, not 44, because the converter writes an 18-byte fmt chunk: 12 + 8 + 18 + 8.
std::vector<int16_t> Samples(const std::vector<uint8_t>& wave) {
  std::vector<int16_t> out;
  for (size_t at = 46; at + 1 < wave.size(); at += 2) out.push_back(static_cast<int16_t>(U16At(wave, at)));
  return out;
}

TEST(SmuConversionTest, SampleRules) {
  struct Case {
    const char* name;
    std::vector<FakeFrames::Frame> frames;
    uint16_t channels;
    uint32_t rate;
    // Stereo values are scaled by 32767, clamped, then cut toward zero: 0.99999 gives 32766.67 and
    // so 32766. Mono adds both sides before multiplying by 16384, so 1.0 + 1.0 gives 32768 and is
    // clamped to 32767. In the mixed row the mono frame still writes one value per sample,
    // although the header ends up stereo.
    std::vector<int16_t> samples;
  } cases[] = {
      {"stereo scaling, clamping and truncation",
       {{0, 44100, {1.0f, 2.0f, 0.99999f, 0.5f}, {-1.0f, -2.0f, -0.5f, -0.00001f}}},
       2, 44100, {32767, -32767, 32767, -32768, 32766, -16383, 16383, 0}},
      {"mono is left plus right times 16384",
       {{3, 22050, {0.5f, 1.0f, -1.0f, 0.25f, -0.00003f}, {0.5f, 1.0f, -1.0f, 0.0f, -0.00003f}}},
       1, 22050, {16384, 32767, -32768, 4096, 0}},
      {"mixed frames: stereo header, the last rate",
       {{3, 48000, {0.5f, 0.5f}, {0.5f, 0.5f}}, {1, 32000, {0.25f}, {-0.25f}}},
       2, 32000, {16384, 16384, 8191, -8191}},
      {"no frames", {}, 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFrames source(c.frames);
    std::vector<uint8_t> wave;
    ASSERT_TRUE(ConvertSmuFrames(source, wave));
    const uint32_t total = static_cast<uint32_t>(c.samples.size() * 2);
    // Asserted first, since the fixed offsets read below need the full 46-byte header.
    ASSERT_EQ(wave.size(), 46 + total);
    EXPECT_EQ(std::memcmp(wave.data(), "RIFF", 4), 0);
    // The RIFF size leaves out its own name and size field, so it is 46 - 8 = 38 plus the samples.
    EXPECT_EQ(U32At(wave, 4), total + 38);
    EXPECT_EQ(std::memcmp(wave.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(U32At(wave, 16), 18u);
    EXPECT_EQ(U16At(wave, 20), 1);
    EXPECT_EQ(U16At(wave, 22), c.channels);
    EXPECT_EQ(U32At(wave, 24), c.rate);
    EXPECT_EQ(U32At(wave, 28), c.rate * c.channels * 2);
    EXPECT_EQ(U16At(wave, 32), c.channels * 2);
    EXPECT_EQ(U16At(wave, 34), 16);
    EXPECT_EQ(U16At(wave, 36), 0);
    EXPECT_EQ(std::memcmp(wave.data() + 38, "data", 4), 0);
    EXPECT_EQ(U32At(wave, 42), total);
    EXPECT_EQ(Samples(wave), c.samples);
  }
}

TEST(SmuConversionTest, MonoFramesOfFullLength) {
  std::vector<FakeFrames::Frame> frames(3, {3, 44100, std::vector<float>(1152, 0.1f),
                                            std::vector<float>(1152, 0.1f)});
  FakeFrames source(frames);
  std::vector<uint8_t> wave;
  ASSERT_TRUE(ConvertSmuFrames(source, wave));
  EXPECT_EQ(U16At(wave, 22), 1);
  // 3 frames x 1152 samples x 2 bytes, with one channel.
  EXPECT_EQ(U32At(wave, 42), 6912u);
}

// Puts the tag that marks a resource for conversion in front of an MP3 stream.
std::vector<uint8_t> Smu(const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> bytes;
  support::AppendBytes(bytes, "SMU V1.0");
  bytes.insert(bytes.end(), stream.begin(), stream.end());
  return bytes;
}

TEST(SmuConversionTest, RealDecoderOnSilentFrames) {
  using support::Mp3Version;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint16_t channels;
    uint32_t rate;
    // An MPEG-1 frame holds 1152 samples per channel and an MPEG-2 one 576, so the stereo row
    // gives 2 x 576 x 2 channels x 2 bytes = 4608. Junk or an empty stream still converts, to a
    // bare header with one channel and rate 0.
    uint32_t dataSize;
  } cases[] = {
      {"mono MPEG-1", Smu(support::SilentMp3Frames(Mp3Version::kMpeg1, 3, 3)), 1, 48000, 6912},
      {"stereo MPEG-2", Smu(support::SilentMp3Frames(Mp3Version::kMpeg2, 0, 2)), 2, 24000, 4608},
      {"junk only", Smu(std::vector<uint8_t>(300, 0x41)), 1, 0, 0},
      {"header only", Smu({}), 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CResWave wave;
    ASSERT_TRUE(LoadResourceBytes(wave, c.bytes));
    EXPECT_TRUE(wave.m_bConverted);
    // While converted, the plain size reads 0 and GetWaveSize gives the length of the new wave.
    // BeforeFree must undo this, as the manager needs the size it originally read.
    EXPECT_EQ(wave.GetSize(), 0u);
    EXPECT_EQ(wave.m_nConvertedSize, c.dataSize);
    EXPECT_EQ(wave.GetWaveSize(), 46 + c.dataSize);
    Parsed p;
    ASSERT_TRUE(wave.ParseWaveHeader(p.format, p.dataSize, p.dataOffset, p.fact));
    EXPECT_EQ(p.format.channels, c.channels);
    EXPECT_EQ(p.format.samplesPerSecond, c.rate);
    EXPECT_EQ(p.format.bitsPerSample, 16);
    EXPECT_EQ(p.dataSize, c.dataSize);
    EXPECT_EQ(p.dataOffset, 46u);
    const uint8_t* samples = static_cast<const uint8_t*>(wave.GetData()) + 46;
    EXPECT_EQ(std::vector<uint8_t>(samples, samples + c.dataSize), std::vector<uint8_t>(c.dataSize, 0));
    wave.BeforeFree();
    EXPECT_FALSE(wave.m_bConverted);
    EXPECT_EQ(wave.GetSize(), c.bytes.size());  // the bytes as read go back to the manager
  }
}

class ResWaveManagerTest : public krtest::ExoBaseTest {};

TEST_F(ResWaveManagerTest, ConvertedBytesAreChargedAndCreditedBack) {
  AddFolderAlias("MEDIA", "media");
  const std::vector<uint8_t> smu = Smu(support::SilentMp3Frames(support::Mp3Version::kMpeg1, 3, 2));
  temp.WriteFile("media/theme.wav", smu);
  CExoResMan manager;
  ASSERT_TRUE(manager.AddResourceDirectory(CExoString("MEDIA:")));
  // Taken after the directory is added and before the demand, so the differences below come from
  // this one resource.
  const int64_t before = manager.GetAvailable();
  {
    CResHelper<CResWave, 4> holder(CResRef("theme"));
    CResWave* wave = holder.GetRes();
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(wave->Demand(), nullptr);
    EXPECT_TRUE(wave->m_bConverted);
    EXPECT_EQ(wave->m_nConvertedSize, 2u * 1152 * 2);
    // The charge is the file as read plus the sample bytes, 2 frames x 1152 x 2 = 4608; the 46
    // header bytes are not part of it. Sizes are cast because the count is signed.
    EXPECT_EQ(manager.GetAvailable(), before - static_cast<int64_t>(smu.size()) - 2 * 1152 * 2);
    // Release pairs with the Demand above and comes before the dump.
    wave->Release();
    wave->Dump();  // frees the data through BeforeFree
    EXPECT_FALSE(wave->m_bConverted);
    EXPECT_EQ(wave->GetData(), nullptr);
    // Returning to the starting figure shows that both charges, file and samples, were credited
    // back.
    EXPECT_EQ(manager.GetAvailable(), before);
  }
}

}  // namespace
