/*
 * Runs the streaming thread for real and checks that it refills streams, sleeps when there are
 * none and lets streams and the whole system go while it works. The tests can't count passes
 * exactly as with a manual `ServeAll`, so they watch a stream's read position under the thread's
 * lock until it moves. Time limits are wide and only catch a hang.
 */
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "sound/exostreamingsoundsource.h"
#include "sound/exostreamingsoundsource_internal.h"
#include "sound/soundtest.h"
#include "support/soundbuilders.h"

namespace krtest {
namespace {

// Upper bounds only; ThreadSanitizer runs many times slower.
constexpr auto kGenerous = std::chrono::seconds(60);

class StreamThreadTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        if (HasFatalFailure()) return;
        AddFolderAlias("MUSICINSTALL", "install/music");
        AddFolderAlias("AMBIENTINSTALL", "install/ambient");
        temp.WriteFile("install/music/song.smu", support::SmuFile(40));
        temp.WriteFile("install/ambient/wind.wav", support::SilentPcmWave(2, 44100, 16, 2500));
        // The thread is started last, once the aliases and files it will read are in place.
        StartSound(8, 8, true);
    }
    // Waits until the thread has refilled the ambience stream at least once.
    bool WaitForRefill(CExoStreamingSoundSourceInternal& stream) {
        const auto deadline = std::chrono::steady_clock::now() + kGenerous;
        uint32_t first = 0;
        {
            CExoStreamLock lock(Internal().m_pStreamThread->m_cLock);
            first = stream.m_nReadPosition;
        }
        // A chunk of 4096 bytes lasts 1024 / 44100 s, about 23 ms, so the first refill is due soon
        // after `Play`. The test is for a different position, not a larger one, because a looping
        // clip goes back to its start.
        while (std::chrono::steady_clock::now() < deadline) {
            {
                // The lock is held only for the comparison and released before the sleep;
                // otherwise the thread would hardly get to refill.
                CExoStreamLock lock(Internal().m_pStreamThread->m_cLock);
                if (stream.m_nReadPosition != first) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

TEST_F(StreamThreadTest, ThreadRefillsAndStopsWhileStreamsPlay) {
    CExoStreamingSoundSource music;
    CExoStreamingSoundSource ambience;
    music.SetLooping(1);
    ambience.SetLooping(1);
    ASSERT_EQ(music.Play(CResRef("song"), 8), 1);
    ASSERT_EQ(ambience.Play(CResRef("wind"), 4), 1);
    EXPECT_TRUE(WaitForRefill(*ambience.m_pcExoStreamingSoundSourceInternal));
    sound->SetMusicVolume(0.3f);
    EXPECT_EQ(music.IsPlaying(), 1);
    // Shutdown runs on another thread so that one taking too long is reported as a failure. The
    // future is declared after the streams and destroyed before them, so `StopSound` has finished
    // by the time they go.
    auto stopped = std::async(std::launch::async, [this] { StopSound(); });
    EXPECT_EQ(stopped.wait_for(kGenerous), std::future_status::ready);
}

// With nothing to stream the thread sleeps (an editor at rest must not be woken every 10 ms);
// the first stream wakes it and is served.
TEST_F(StreamThreadTest, ThreadSleepsUntilAStreamIsAdded) {
    CExoSoundStreamThread& thread = *Internal().m_pStreamThread;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // past the pass at its start
    const uint64_t before = thread.Passes();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // One pass is allowed for a late wake-up; polling every 10 ms would make about 30.
    EXPECT_LE(thread.Passes() - before, 1u) << "serving passes over 300 ms with no stream";
    CExoStreamingSoundSource ambience;
    ambience.SetLooping(1);
    ASSERT_EQ(ambience.Play(CResRef("wind"), 4), 1);
    EXPECT_TRUE(WaitForRefill(*ambience.m_pcExoStreamingSoundSourceInternal));
}

TEST_F(StreamThreadTest, StreamsCanBeDestroyedWhileServed) {
    for (int round = 0; round < 5; ++round) {
        auto ambience = std::make_unique<CExoStreamingSoundSource>();
        ambience->SetLooping(1);
        ASSERT_EQ(ambience->Play(CResRef("wind"), 4), 1);
        EXPECT_TRUE(WaitForRefill(*ambience->m_pcExoStreamingSoundSourceInternal));
        auto music = std::make_unique<CExoStreamingSoundSource>();
        music->Play(CResRef("song"), 8);
        // The ambience has just been refilled and the music has just started, so both are
        // destroyed while the thread is actively serving them. Each destructor has to take its
        // stream off the thread's list, which the check after the five rounds confirms.
        ambience.reset();
        music.reset();
    }
    EXPECT_TRUE(Internal().m_pStreamThread->m_lStreams.IsEmpty());
}

}  // namespace
}  // namespace krtest
