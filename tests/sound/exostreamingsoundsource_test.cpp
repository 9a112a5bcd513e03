/*
 * Plays music and ambience through `CExoStreamingSoundSource` and checks the OpenAL queue behind
 * each stream. `Play` finds the file, creates a source with ten buffers and fills them; later data
 * arrives only when the stream thread object's `ServeAll` runs. Here no thread is started, so a
 * test stops the OpenAL source to mark its buffers as used, calls `Serve` and counts what was
 * queued again. The end of the file covers a lost device, a device that isn't ready and a sound
 * system destroyed before its streams.
 */
#include <AL/al.h>
#include <AL/alc.h>

#include <gtest/gtest.h>

#include "sound/exostreamingsoundsource.h"
#include "sound/exostreamingsoundsource_internal.h"
#include "sound/soundtest.h"
#include "support/soundbuilders.h"

namespace krtest {
namespace {

// The kind passed to `Play` picks both folder and format: 8 reads .smu files from the music
// folders, 4 reads .wav files from the ambient ones. It also picks the category volume.
constexpr uint16_t kMusic = 8;
constexpr uint16_t kAmbience = 4;

class StreamTest : public SoundTest {
protected:
    using SoundTest::Of;
    void SetUp() override {
        SoundTest::SetUp();
        if (HasFatalFailure()) return;
        AddFolderAlias("MUSICINSTALL", "install/music");
        AddFolderAlias("MUSIC", "user/music");
        AddFolderAlias("AMBIENTINSTALL", "install/ambient");
        AddFolderAlias("AMBIENT", "user/ambient");
        StartSound();
    }
    // Declaring this overload would hide the base class's `Of` for plain sound sources, so the
    // using declaration above keeps both callable.
    static CExoStreamingSoundSourceInternal& Of(CExoStreamingSoundSource& stream) {
        return *stream.m_pcExoStreamingSoundSourceInternal;
    }
    // Runs one refill pass on the test's own thread. Streams advance only here, which makes the
    // queue counts below exact.
    void Serve() { Internal().m_pStreamThread->ServeAll(); }
    // OpenAL counts processed buffers as queued until they are unqueued, so after `RunDry` this
    // number changes only once `Serve` has run.
    static ALint Queued(CExoStreamingSoundSource& stream) {
        ALint queued = 0;
        alGetSourcei(Of(stream).m_nSource, AL_BUFFERS_QUEUED, &queued);
        return queued;
    }
    // Marks every queued buffer processed, as a source that ran dry.
    static void RunDry(CExoStreamingSoundSource& stream) { alSourceStop(Of(stream).m_nSource); }
    // Starts at -1 so that a failed query can't pass for a real size or rate.
    static ALint BufferValue(ALuint buffer, ALenum what) {
        ALint value = -1;
        alGetBufferi(buffer, what, &value);
        return value;
    }
    static float Gain(CExoStreamingSoundSource& stream) {
        ALfloat gain = -1.0f;
        alGetSourcef(Of(stream).m_nSource, AL_GAIN, &gain);
        return gain;
    }
};

// Both folders hold the piece, the install copy in lower case and the user copy in mixed case. The
// install copy wins while it exists. Once it is removed, the next `Play` has to search again
// rather than reuse the path it found before.
TEST_F(StreamTest, MusicIsLookedUpLowerCasedFirstThenAsGiven) {
    temp.WriteFile("install/music/mus_town.smu", support::SmuFile(20));
    temp.WriteFile("user/music/Mus_Town.SMU", support::SmuFile(20));
    CExoStreamingSoundSource stream;
    EXPECT_EQ(stream.Play(CResRef("Mus_Town"), kMusic), 1);
    EXPECT_NE(Of(stream).m_sPath.Find(CExoString("install")), -1) << Of(stream).m_sPath.Text();
    EXPECT_EQ(stream.IsPlaying(), 1);
    EXPECT_TRUE(stream.GetResRef() == CResRef("Mus_Town"));

    // Without the install copy the user folder's file, cased differently, is found.
    std::remove(temp.HostPathOf("install/music/mus_town.smu").c_str());
    EXPECT_EQ(stream.Play(CResRef("Mus_Town"), kMusic), 1);
    EXPECT_NE(Of(stream).m_sPath.Find(CExoString("user")), -1) << Of(stream).m_sPath.Text();

    // A failed `Play` still replaces what was there: the earlier piece stops and the new name is
    // kept.
    EXPECT_EQ(stream.Play(CResRef("nosuchmusic"), kMusic), 0);
    EXPECT_TRUE(stream.GetResRef() == CResRef("nosuchmusic"));
    EXPECT_EQ(stream.IsPlaying(), 0);
}

TEST_F(StreamTest, RefusesBadSignaturesAndNamesLeavingTheFolder) {
    std::vector<uint8_t> wrong = support::SmuFile(20);
    wrong[7] = '1';
    temp.WriteFile("install/music/wrong.smu", wrong);
    temp.WriteFile("install/music/short.smu", std::string("SMU V1"));
    temp.WriteFile("install/music/empty.smu", std::string());
    // This file is valid and lies one folder above the music, so following "../secret" would find
    // something playable. The 0 therefore can't be put down to absent or damaged data.
    temp.WriteFile("install/secret.smu", support::SmuFile(20));
    CExoStreamingSoundSource stream;
    for (const char* name : {"wrong", "short", "empty", "../secret", "..\\secret", "sub/x"}) {
        EXPECT_EQ(stream.Play(CResRef(name), kMusic), 0) << name;
        EXPECT_EQ(Of(stream).m_nSource, 0u) << name;
    }
}

// Twelve frames against ten buffers force exactly one refill across the end. `Play` queues frames
// 1 to 10. After running dry, a stream that doesn't loop adds 11 and 12 and has 2 queued; a
// looping one goes on with 1 to 8 and has 10. The next pass leaves the first with nothing, so it
// ends.
TEST_F(StreamTest, EachBufferHoldsOneFrameAndLoopingRestartsWithoutAGap) {
    temp.WriteFile("install/music/twelve.smu", support::SmuFile(12));
    for (int looping : {0, 1}) {
        SCOPED_TRACE(looping);
        CExoStreamingSoundSource stream;
        stream.SetLooping(looping);
        ASSERT_EQ(stream.Play(CResRef("twelve"), kMusic), 1);
        ASSERT_EQ(Queued(stream), 10);
        for (ALuint buffer : Of(stream).m_aBuffers) {
            EXPECT_EQ(BufferValue(buffer, AL_FREQUENCY), 44100);
            // One frame decodes to 1152 samples of 4 bytes each, two channels of 16 bits, or 4608
            // bytes.
            EXPECT_EQ(BufferValue(buffer, AL_SIZE), 1152 * 4);
            EXPECT_EQ(BufferValue(buffer, AL_CHANNELS), 2);
        }
        ALint sourceLooping = -1;
        alGetSourcei(Of(stream).m_nSource, AL_LOOPING, &sourceLooping);
        // Looping is done by refilling from the start of the file. OpenAL's own looping would
        // repeat the queued buffers and never mark them processed, so the flag has to stay off.
        EXPECT_EQ(sourceLooping, AL_FALSE);

        RunDry(stream);
        Serve();
        // Frames 11 and 12, then the end or a restart at frame 1.
        EXPECT_EQ(Queued(stream), looping ? 10 : 2);
        EXPECT_EQ(stream.IsPlaying(), 1);  // played again after running dry
        RunDry(stream);
        Serve();
        EXPECT_EQ(Queued(stream), looping ? 10 : 0);
        EXPECT_EQ(stream.IsPlaying(), looping ? 1 : 0);
    }
}

// With looping on, a file that yields no frame could send the refill back to the start for ever,
// so getting through the three passes is itself the check. "junk" has no frame at all, "cut" has
// two whole ones and a short third.
TEST_F(StreamTest, StreamsWithoutValidFramesEndInsteadOfHanging) {
    std::vector<uint8_t> cut = support::SmuFile(3);
    cut.resize(cut.size() - 200);  // a cut last frame
    temp.WriteFile("install/music/junk.smu", support::SmuFile(0, std::vector<uint8_t>(3000, 0x55)));
    temp.WriteFile("install/music/cut.smu", cut);
    for (const char* name : {"junk", "cut"}) {
        CExoStreamingSoundSource stream;
        stream.SetLooping(1);
        stream.Play(CResRef(name), kMusic);
        for (int pass = 0; pass < 3; ++pass) {
            // The result of `Play` is left open, so there may be no source to stop.
            if (Of(stream).m_nSource != 0) RunDry(stream);
            Serve();
        }
        stream.Stop();
        EXPECT_EQ(Of(stream).m_nSource, 0u) << name;
    }
}

// The clip is 2500 frames * 4 bytes = 10000 bytes, split into 4096 + 4096 + 1808. A chunk doesn't
// run across the end of the clip: when looping, the short one is followed by a fresh 4096 from the
// start. Ten buffers thus repeat the pattern by index modulo 3 and end on 4096.
TEST_F(StreamTest, AmbienceIsQueuedInChunksOf4096Bytes) {
    temp.WriteFile("install/ambient/wind.wav", support::SilentPcmWave(2, 44100, 16, 2500));  // 10000 bytes
    for (int looping : {0, 1}) {
        CExoStreamingSoundSource stream;
        stream.SetLooping(looping);
        ASSERT_EQ(stream.Play(CResRef("Wind"), kAmbience), 1);
        EXPECT_EQ(Of(stream).m_aAmbience.size(), 10000u);
        ASSERT_EQ(Queued(stream), looping ? 10 : 3);
        const int expected[] = {4096, 4096, 1808};
        for (int index = 0; index < Queued(stream); ++index) {
            EXPECT_EQ(BufferValue(Of(stream).m_aBuffers[index], AL_SIZE), expected[index % 3]) << index;
            EXPECT_EQ(BufferValue(Of(stream).m_aBuffers[index], AL_FREQUENCY), 44100);
        }
    }
}

// The three PCM rows last one second each, so they all become 44100 frames * 4 bytes = 176400
// bytes. The ADPCM row has 10 blocks of 505 frames, or 20200 bytes. Resampling may gain or lose a
// few frames at the ends, hence the 2% margin, but the size must stay a multiple of 4 to hold
// whole frames.
TEST_F(StreamTest, AmbienceIsConvertedTo16BitStereoAt44100) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t expected;  // bytes after conversion, about
    };
    const Case cases[] = {
        {"mono22k", support::SilentPcmWave(1, 22050, 16, 22050), 176400},
        {"mono8bit", support::SilentPcmWave(1, 11025, 8, 11025), 176400},
        {"stereo48k", support::SilentPcmWave(2, 48000, 16, 48000), 176400},
        {"adpcm", support::ImaAdpcmWave(2, 44100, 10), 10 * 505 * 4},
    };
    for (const Case& c : cases) {
        temp.WriteFile(std::string("install/ambient/") + c.name + ".wav", c.bytes);
        CExoStreamingSoundSource stream;
        ASSERT_EQ(stream.Play(CResRef(c.name), kAmbience), 1) << c.name;
        const size_t size = Of(stream).m_aAmbience.size();
        EXPECT_EQ(size % 4, 0u) << c.name;
        EXPECT_NEAR(static_cast<double>(size), static_cast<double>(c.expected), c.expected * 0.02) << c.name;
    }
    temp.WriteFile("install/ambient/broken.wav", std::vector<uint8_t>{'R', 'I', 'F', 'F', 1, 0, 0, 0, 'W'});
    CExoStreamingSoundSource broken;
    EXPECT_EQ(broken.Play(CResRef("broken"), kAmbience), 0);
}

TEST_F(StreamTest, StopDeletesSourceAndBuffersAndGivesTheBudgetBack) {
    temp.WriteFile("install/ambient/wind.wav", support::SilentPcmWave(2, 44100, 16, 2500));
    // The converted clip is charged to the resource manager's budget, 10000 bytes here. Had `Stop`
    // kept the charge, the second `Play` would leave `before` - 20000. Leaving the block while the
    // stream plays checks that the destructor gives it back too.
    const int64_t before = resman->GetAvailable();
    {
        CExoStreamingSoundSource stream;
        ASSERT_EQ(stream.Play(CResRef("wind"), kAmbience), 1);
        EXPECT_EQ(resman->GetAvailable(), before - 10000);
        const ALuint source = Of(stream).m_nSource;
        // The names are copied while the stream still plays, so that they can be tested once
        // `Stop` has deleted the buffers.
        std::vector<ALuint> buffers(std::begin(Of(stream).m_aBuffers), std::end(Of(stream).m_aBuffers));
        stream.Stop();
        EXPECT_FALSE(alIsSource(source));
        for (ALuint buffer : buffers) EXPECT_FALSE(alIsBuffer(buffer)) << buffer;
        EXPECT_EQ(Of(stream).m_nSource, 0u);
        // Playing the same name again reloads it.
        ASSERT_EQ(stream.Play(CResRef("wind"), kAmbience), 1);
        EXPECT_EQ(resman->GetAvailable(), before - 10000);
    }
    EXPECT_EQ(resman->GetAvailable(), before);
}

// The gain is volume / 127 times the category volume, music for one kind and effects for the
// other. A volume of 64 gives 64 * 0.5 / 127, about 0.252. The setters reach a playing stream at
// once, without a `Serve`.
TEST_F(StreamTest, VolumeRuleUsesTheKindsCategory) {
    temp.WriteFile("install/music/song.smu", support::SmuFile(20));
    temp.WriteFile("install/ambient/wind.wav", support::SilentPcmWave(2, 44100, 16, 2500));
    sound->SetMusicVolume(0.75f);
    sound->SetSoundFXVolume(0.5f);
    CExoStreamingSoundSource music;
    CExoStreamingSoundSource ambience;
    ASSERT_EQ(music.Play(CResRef("song"), kMusic), 1);
    ASSERT_EQ(ambience.Play(CResRef("wind"), kAmbience), 1);
    EXPECT_NEAR(Gain(music), 0.75f, 1e-6);
    EXPECT_NEAR(Gain(ambience), 0.5f, 1e-6);
    music.SetVolume(200);
    EXPECT_EQ(Of(music).m_nVolume, 127);
    ambience.SetVolume(64);
    EXPECT_NEAR(Gain(ambience), 64 * 0.5f / 127, 1e-6);
    sound->SetMusicVolume(0.25f);
    EXPECT_NEAR(Gain(music), 0.25f, 1e-6);
    music.SetLooping(1);
    ALint looping = -1;
    alGetSourcei(Of(music).m_nSource, AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_FALSE);
}

// The hooks are plain function pointers and can't carry captured state, so the lost device and the
// clock's time live at file scope. The test sets both before the first check.
ALCdevice* g_lostDevice = nullptr;
uint32_t g_now = 0;
bool LostDeviceIsGone(ALCdevice* device) { return device != nullptr && device != g_lostDevice; }
uint32_t Now() { return g_now; }

TEST_F(StreamTest, ReconnectionRebuildsStreamsAndFreesVoices) {
    temp.WriteFile("install/music/song.smu", support::SmuFile(30));
    WriteResource("quiet.wav", support::SilentPcmWave(1, 4000, 16, 4000 * 30));
    sound->SetMusicVolume(0.5f);
    CExoStreamingSoundSource music;
    ASSERT_EQ(music.Play(CResRef("song"), kMusic), 1);
    CExoSoundSource looping(CResRef("quiet"));
    looping.SetLooping(1);
    looping.Play();
    ASSERT_EQ(looping.GetIsPlaying(), 1);

    // The pointer is saved before `CheckDevice` replaces the device, because the hook reports only
    // this one as gone and accepts the replacement.
    g_lostDevice = Internal().m_pDevice;
    CExoSoundInternal::s_pfnDeviceConnected = LostDeviceIsGone;
    CExoSoundInternal::s_pfnClock = Now;
    g_now = 5000;
    // This check notices the loss and opens another device, yet doesn't report it ready. Streams
    // lose their sources, and the voiced source is moved to the waiting list with its voice
    // released.
    sound->CheckDevice();
    EXPECT_EQ(sound->GetDeviceReady(), 0);
    EXPECT_NE(Internal().m_pDevice, g_lostDevice);
    EXPECT_EQ(Of(music).m_nSource, 0u);
    EXPECT_EQ(Of(looping).m_nListState, CExoSoundInternal::kListWaiting);
    EXPECT_EQ(Internal().m_pVoices2D[0].m_pOwner, nullptr);
    Serve();  // not ready: nothing is rebuilt
    EXPECT_EQ(Of(music).m_nSource, 0u);

    g_now = 9000;
    // The later check turns the device ready. Recovery then takes two calls: `Serve` rebuilds the
    // streams with a full queue and their gain, and `Update` gives waiting sources a voice.
    sound->CheckDevice();
    EXPECT_EQ(sound->GetDeviceReady(), 1);
    Serve();
    ASSERT_NE(Of(music).m_nSource, 0u);
    EXPECT_TRUE(alIsSource(Of(music).m_nSource));
    EXPECT_EQ(Queued(music), 10);
    EXPECT_NEAR(Gain(music), 0.5f, 1e-6);
    EXPECT_EQ(music.IsPlaying(), 1);
    sound->Update();
    EXPECT_EQ(looping.GetIsPlaying(), 1);
}

TEST_F(StreamTest, NoSourceWhileTheDeviceIsNotReady) {
    temp.WriteFile("install/music/song.smu", support::SmuFile(20));
    Internal().m_bDeviceReady = 0;
    CExoStreamingSoundSource music;
    EXPECT_EQ(music.Play(CResRef("song"), kMusic), 0);
    EXPECT_EQ(Of(music).m_nSource, 0u);
    // A stream that couldn't get a source must not stay on the thread's list, or later passes
    // would serve it.
    EXPECT_TRUE(Internal().m_pStreamThread->m_lStreams.IsEmpty());
}

TEST_F(StreamTest, ShutdownDetachesStreams) {
    temp.WriteFile("install/music/song.smu", support::SmuFile(20));
    CExoStreamingSoundSource music;
    ASSERT_EQ(music.Play(CResRef("song"), kMusic), 1);
    // The stream outlives the sound system here. Shutdown clears its back pointer, and the calls
    // that follow have to cope with having no system.
    StopSound();
    EXPECT_EQ(Of(music).m_pSystem, nullptr);
    EXPECT_EQ(music.Play(CResRef("song"), kMusic), 0);
    EXPECT_EQ(music.IsPlaying(), 0);
    music.SetVolume(10);
    music.Stop();
}

}  // namespace
}  // namespace krtest
