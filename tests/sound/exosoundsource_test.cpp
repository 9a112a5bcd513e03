/*
 * Plays short waves through `CExoSoundSource` and checks both the state the source keeps and what
 * OpenAL holds for its voice. A typical test writes a wave into the served work folder, builds a
 * source from the resource name, calls `Play` and compares the returned length in milliseconds,
 * the list state and the voice. The wave has to be written before the source asks for it. The
 * sound system is started without its streaming thread, so lists change only through the calls a
 * test makes, such as `Update`.
 */
#include <AL/al.h>

#include <gtest/gtest.h>

#include "sound/reshelperwave.h"
#include "sound/soundtest.h"
#include "support/mediabuilders.h"
#include "support/soundbuilders.h"

namespace krtest {
namespace {

class SoundSourceTest : public SoundTest {
protected:
    // A failed `ASSERT` in the base `SetUp` only leaves that function, so the failure is tested
    // here before a sound system is built on a half-made resource system.
    void SetUp() override {
        SoundTest::SetUp();
        if (HasFatalFailure()) return;
        StartSound();
    }
    // The buffer attached to the source's voice: its format as OpenAL holds it.
    static void BufferFormat(CExoSoundSource& source, ALint& channels, ALint& bits, ALint& rate) {
        ALint buffer = 0;
        alGetSourcei(VoiceSource(source), AL_BUFFER, &buffer);
        alGetBufferi(static_cast<ALuint>(buffer), AL_CHANNELS, &channels);
        alGetBufferi(static_cast<ALuint>(buffer), AL_BITS, &bits);
        alGetBufferi(static_cast<ALuint>(buffer), AL_FREQUENCY, &rate);
    }
};

TEST_F(SoundSourceTest, LengthComesFromTheHeader) {
    struct Case {
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        uint32_t dataBytes;
        uint32_t expected;
    };
    // Length is whole frames times 1000 divided by the rate, rounded down. The first row has 44100
    // bytes / 2 = 22050 frames, so 1000 ms. The third has 100001 / 4 = 25000 whole frames, and
    // 25000 * 1000 / 44100 = 566.9 gives 566.
    const Case cases[] = {
        {1, 22050, 16, 44100, 1000},
        {1, 11025, 8, 1000, 90},      // 90.70 truncated
        {2, 44100, 16, 100001, 566},  // odd size: whole frames only
        {2, 8000, 8, 16000, 1000},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string name = "len" + std::to_string(index++);
        WriteResource(name + ".wav", support::PcmWave(c.channels, c.rate, c.bits, std::vector<uint8_t>(c.dataBytes, 0x80)));
        CExoSoundSource source(CResRef(name.c_str()));
        EXPECT_EQ(source.Play(), c.expected) << name;
    }
}

// A refused source still reports its length: 22050 frames at 22050 Hz give 1000 ms. Being refused
// must leave nothing behind, neither a list entry that a later `Update` could pick up, nor a
// voice, nor a demand on the resource. Looping is set so that the source has no natural end that
// could explain the empty state.
TEST_F(SoundSourceTest, PositionalSourcesMustBeMono) {
    WriteResource("stereo.wav", support::SilentPcmWave(2, 22050, 16, 22050));
    CExoSoundSource source(CResRef("stereo"));
    source.SetPositional(1);
    source.SetLooping(1);
    EXPECT_EQ(source.Play(), 1000u);
    EXPECT_EQ(source.GetIsPlaying(), 0);
    EXPECT_EQ(Of(source).m_nListState, CExoSoundInternal::kListNone);
    EXPECT_EQ(source.Play(), 1000u);  // the second try is refused too
    EXPECT_EQ(VoiceSource(source), 0u);
    EXPECT_EQ(Of(source).m_bDemanded, 0);
}

// Twenty seconds of tone keep the voice busy during the whole test. The stored length is
// overwritten with 1234, a value the header can't produce, so getting it back proves that the
// second `Play` used the stored one. The group count must stay at 1, because a restart keeps its
// voice and isn't a second playing source.
TEST_F(SoundSourceTest, PlayingAgainRestartsInPlace) {
    WriteResource("tone.wav", support::ToneWave(1, 8000, 8000 * 20, 440.0, 0.5));
    CExoSoundSource source(CResRef("tone"));
    EXPECT_EQ(source.Play(), 20000u);
    const ALuint voice = VoiceSource(source);
    ASSERT_NE(voice, 0u);
    // A length already known is not read again, even when the data changed.
    Of(source).m_nLength = 1234;
    EXPECT_EQ(source.Play(), 1234u);
    EXPECT_EQ(VoiceSource(source), voice);
    EXPECT_EQ(source.GetIsPlaying(), 1);
    EXPECT_EQ(Internal().GetGroup(21).m_nPlaying, 1);
}

// The thirty second wave keeps the source listed while the setters are called. Both flags are
// dropped rather than stored for later, so a caller has to call `Stop` first and then set them.
TEST_F(SoundSourceTest, LoopingAndPositionalAreIgnoredWhileListed) {
    WriteResource("quiet.wav", support::SilentPcmWave(1, 4000, 16, 4000 * 30));
    CExoSoundSource source(CResRef("quiet"));
    source.Play();
    source.SetLooping(1);
    source.SetPositional(1);
    EXPECT_EQ(Of(source).m_bLooping, 0);
    EXPECT_EQ(Of(source).m_bPositional, 0);
    source.Stop();
    source.SetLooping(1);
    source.SetPositional(1);
    EXPECT_EQ(Of(source).m_bLooping, 1);
    EXPECT_EQ(Of(source).m_bPositional, 1);
    source.SetVolume(200);
    EXPECT_EQ(Of(source).m_nVolume, 127);
    // The fourth argument is added to the height: 3.0 + 0.5 = 3.5.
    source.SetPosition(1.0f, 2.0f, 3.0f, 0.5f);
    EXPECT_FLOAT_EQ(Of(source).m_fZ, 3.5f);
}

TEST_F(SoundSourceTest, GainFollowsCategoryBiasAndVoiceKind) {
    WriteResource("quiet.wav", support::SilentPcmWave(1, 4000, 16, 4000 * 30));
    struct Case {
        uint8_t group;
        uint8_t volume;
        bool positional;
        float music, effects, voice, bias;
        float expected;
    };
    // The gain is the volume times the category volume, divided by 127 for a 2-D voice and by 255
    // for a 3-D one. Bias acts on one kind at a time. In the first row 1.25 scales the 2-D voice
    // by 2 - 1.25 = 0.75, so 0.75 * 0.75 = 0.5625; in the second 0.8 scales the 3-D voice
    // directly. The later rows give the three categories different volumes, so a group read from
    // the wrong category shows up.
    const Case cases[] = {
        {1, 127, false, 0.75f, 1.0f, 1.0f, 1.25f, 0.5625f},
        {3, 100, true, 1.0f, 0.75f, 1.0f, 0.8f, 100 * 0.75f * 0.8f / 255},
        {3, 127, true, 1.0f, 1.0f, 1.0f, 1.0f, 127.0f / 255},
        {3, 127, true, 1.0f, 1.0f, 1.0f, 1.5f, 127.0f / 255},   // bias above 1 leaves 3-D alone
        {3, 127, false, 1.0f, 1.0f, 1.0f, 0.5f, 1.0f},          // bias below 1 leaves 2-D alone
        {6, 127, false, 0.1f, 0.2f, 0.5f, 1.0f, 0.5f},
        {7, 127, false, 0.1f, 0.2f, 0.4f, 1.0f, 0.4f},
        {14, 127, false, 0.1f, 0.2f, 0.3f, 1.0f, 0.3f},
        {15, 127, false, 0.1f, 0.2f, 0.6f, 1.0f, 0.6f},
        {21, 127, false, 0.1f, 0.2f, 0.6f, 1.0f, 0.2f},
    };
    for (const Case& c : cases) {
        sound->SetMusicVolume(c.music);
        sound->SetSoundFXVolume(c.effects);
        sound->SetVoiceVolume(c.voice);
        sound->Set2D3DBias(c.bias);
        CExoSoundSource source(CResRef("quiet"));
        source.SetPriorityGroup(c.group);
        source.SetVolume(c.volume);
        source.SetPositional(c.positional);
        source.Play();
        EXPECT_NEAR(VoiceGain(source), c.expected, 1e-5) << int(c.group) << " " << c.bias;
    }
    // A category change reaches the voices that play.
    sound->Set2D3DBias(1.0f);
    // The bias is back at 1 before this source plays, so its gain equals the music volume alone.
    CExoSoundSource source(CResRef("quiet"));
    source.SetPriorityGroup(1);
    source.Play();
    sound->SetMusicVolume(0.5f);
    EXPECT_NEAR(VoiceGain(source), 0.5f, 1e-5);
    // The bias setter does not reapply.
    sound->Set2D3DBias(1.5f);
    // Reapplying a bias of 1.5 would have halved the gain to 0.25.
    EXPECT_NEAR(VoiceGain(source), 0.5f, 1e-5);
}

// The buffer must keep the channel count and rate of the wave on both paths. Only the ADPCM row
// changes its sample size, since its compressed samples are expanded to 16 bits.
TEST_F(SoundSourceTest, DecodesThroughSdlOrFallsBackToTheHeader) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        ALint channels, bits, rate;
    };
    const Case cases[] = {
        {"mono16", support::SilentPcmWave(1, 22050, 16, 22050), 1, 16, 22050},
        {"stereo16", support::SilentPcmWave(2, 44100, 16, 44100), 2, 16, 44100},
        {"mono8", support::SilentPcmWave(1, 11025, 8, 11025), 1, 8, 11025},  // SDL gives U8: header path
        {"stereo8", support::SilentPcmWave(2, 11025, 8, 11025), 2, 8, 11025},
        {"adpcm", support::ImaAdpcmWave(1, 22050, 40), 1, 16, 22050},
    };
    for (const Case& c : cases) {
        WriteResource(std::string(c.name) + ".wav", c.bytes);
        CExoSoundSource source(CResRef(c.name));
        source.Play();
        // Without a voice the format query would run on source 0, so the test ends here instead.
        ASSERT_NE(VoiceSource(source), 0u) << c.name;
        ALint channels = 0, bits = 0, rate = 0;
        BufferFormat(source, channels, bits, rate);
        EXPECT_EQ(channels, c.channels) << c.name;
        EXPECT_EQ(bits, c.bits) << c.name;
        EXPECT_EQ(rate, c.rate) << c.name;
    }
}

TEST_F(SoundSourceTest, MalformedWavesAreRefusedSilently) {
    using support::BuildRiff;
    using support::WaveFormatBody;
    const std::vector<uint8_t> samples(400, 0);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t length;
        bool plays;
    };
    // Length and playability are judged separately. "absurd" has 9 * 3 = 27 bytes per frame, so
    // 400 bytes hold 14 frames, or 1.75 ms, cut to 1. "unknowntag" has 200 frames at 8000 Hz, or
    // 25 ms, although its format tag can't be played. The rows before them lack a usable header or
    // data and give 0.
    const Case cases[] = {
        {"notriff", std::vector<uint8_t>{'R', 'I', 'F', 'X', 0, 0, 0, 0}, 0, false},
        {"zerochannels", BuildRiff("WAVE", {{"fmt ", WaveFormatBody(1, 0, 8000, 16, false)}, {"data", samples}}), 0, false},
        {"zerobits", BuildRiff("WAVE", {{"fmt ", WaveFormatBody(1, 1, 8000, 0, false)}, {"data", samples}}), 0, false},
        {"zerorate", BuildRiff("WAVE", {{"fmt ", WaveFormatBody(1, 1, 0, 16, false)}, {"data", samples}}), 0, false},
        {"nodata", BuildRiff("WAVE", {{"fmt ", WaveFormatBody(1, 1, 8000, 16, false)}}), 0, false},
        {"shortfmt", BuildRiff("WAVE", {{"fmt ", {1, 0}}, {"data", samples}}), 0, false},
        {"absurd", BuildRiff("WAVE", {{"fmt ", WaveFormatBody(1, 9, 8000, 24, false)}, {"data", samples}}), 1, false},
        {"unknowntag", BuildRiff("WAVE", {{"fmt ", WaveFormatBody(0x55, 1, 8000, 16, false)}, {"data", samples}}), 25, false},
    };
    for (const Case& c : cases) {
        WriteResource(std::string(c.name) + ".wav", c.bytes);
        CExoSoundSource source(CResRef(c.name));
        EXPECT_EQ(source.Play(), c.length) << c.name;
        EXPECT_EQ(source.GetIsPlaying(), c.plays ? 1 : 0) << c.name;
        // A refused source must not be left waiting for the next update to try it again.
        sound->Update();
        EXPECT_EQ(Of(source).m_nListState, CExoSoundInternal::kListNone) << c.name;
    }
    // A data chunk claiming more than the file holds plays only the bytes present.
    std::vector<uint8_t> oversized = support::PcmWave(1, 8000, 16, std::vector<uint8_t>(800, 0));
    // The chunk's size field is the four bytes just before the samples, lowest byte first. Setting
    // the lower three to 00 00 10 leaves the top byte at 0 and gives 0x00100000.
    const size_t dataSize = oversized.size() - 800 - 4;
    oversized[dataSize] = 0x00;
    oversized[dataSize + 1] = 0x00;
    oversized[dataSize + 2] = 0x10;  // 1 MiB claimed
    WriteResource("oversized.wav", oversized);
    CExoSoundSource source(CResRef("oversized"));
    EXPECT_EQ(source.Play(), 50u);  // 800 bytes present
    ALint size = 0, buffer = 0;
    alGetSourcei(VoiceSource(source), AL_BUFFER, &buffer);
    alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &size);
    EXPECT_LE(size, 800);
    // Truncated ADPCM and a missing resource give no crash.
    std::vector<uint8_t> adpcm = support::ImaAdpcmWave(1, 22050, 4);
    adpcm.resize(adpcm.size() - 300);
    WriteResource("cutadpcm.wav", adpcm);
    CExoSoundSource cut(CResRef("cutadpcm"));
    // The result isn't checked, since returning from the call is what is tested here.
    cut.Play();
    CExoSoundSource missing(CResRef("nosuchwave"));
    EXPECT_EQ(missing.Play(), 0u);
}

TEST_F(SoundSourceTest, SetResRefStopsAndForgetsTheLength) {
    WriteResource("one.wav", support::SilentPcmWave(1, 8000, 16, 8000 * 20));
    WriteResource("two.wav", support::SilentPcmWave(1, 8000, 16, 8000 * 2));
    CExoSoundSource source(CResRef("one"));
    EXPECT_EQ(source.Play(), 20000u);
    // Setting even the same name stops the source and clears its length. If the length were kept,
    // the next `Play` would return 20000 for "two" instead of 16000 frames / 8000 Hz = 2000 ms.
    source.SetResRef(CResRef("one"), 0);
    EXPECT_EQ(source.GetIsPlaying(), 0);
    EXPECT_EQ(Of(source).m_nLength, 0u);
    source.SetResRef(CResRef("two"), 0);
    EXPECT_EQ(source.Play(), 2000u);
}

TEST_F(SoundSourceTest, WaveHolderHoldsOneDemand) {
    WriteResource("held.wav", support::SilentPcmWave(1, 8000, 16, 800));
    {
        // The holder takes its demand in the constructor, which is why the data can be read at
        // once. For a name that isn't found, no demand may be recorded.
        CResHelperWave holder(CExoString("held"));
        ASSERT_NE(holder.m_pRes, nullptr);
        EXPECT_EQ(holder.m_bDemanded, 1);
        EXPECT_EQ(holder.m_pRes->GetDemands(), 1);
        EXPECT_NE(holder.m_pRes->GetData(), nullptr);
    }
    CResHelperWave missing(CExoString("nosuchwave"));
    EXPECT_EQ(missing.m_bDemanded, 0);
}

}  // namespace
}  // namespace krtest
