// Runs on the audio library's wave-output backend (ALSOFT_DRIVERS=wave): what
// the system plays ends up in a WAVE file, which the test reads back.
#include <stdlib.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "sound/exostreamingsoundsource.h"
#include "sound/soundtest.h"
#include "support/scratchfolder.h"
#include "support/soundbuilders.h"
#include "support/tempfolder.h"

namespace krtest {
namespace {

class WaveOutputTest : public SoundTest {
protected:
    // The backend settings are read once per process, so the output path is
    // fixed for the process; each test removes the file it read.
    static void SetUpTestSuite() {
        output = new TemporaryFolder();
        output->WriteFile("alsoft.conf",
                          "[general]\nsample-type = int16\ndither = false\n[wave]\nfile = " + output->HostPathOf("out.wav") + "\n");
        setenv("ALSOFT_CONF", output->HostPathOf("alsoft.conf").c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete output;
        output = nullptr;
    }

    void SetUp() override {
        SoundTest::SetUp();
        if (HasFatalFailure()) return;
        AddFolderAlias("AMBIENTINSTALL", "install/ambient");
        WriteResource("tone.wav", support::ToneWave(1, 22050, 22050 * 10, 440.0, 0.5));
        temp.WriteFile("install/ambient/hum.wav", support::ToneWave(2, 44100, 44100, 220.0, 0.5));
    }

    // Plays a tone source and a looping ambience stream until about 0.3 s of
    // output exists, shuts the system down and returns the file's content.
    support::WaveContent PlayAndRecord(float volume) {
        StartSound(8, 8, true);
        sound->SetSoundFXVolume(volume);
        CExoSoundSource source(CResRef("tone"));
        CExoStreamingSoundSource ambience;
        ambience.SetLooping(1);
        EXPECT_EQ(source.Play(), 10000u);
        EXPECT_EQ(ambience.Play(CResRef("hum"), 4), 1);
        const std::string path = output->HostPathOf("out.wav");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline && support::ReadHostFileSize(path) < 48000 * 4 * 3 / 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        source.Stop();
        ambience.Stop();
        StopSound();  // closing the device completes the file
        support::WaveContent content = support::ReadWaveContent(ReadHostFile(path));
        std::remove(path.c_str());
        return content;
    }

    static TemporaryFolder* output;
};

TemporaryFolder* WaveOutputTest::output = nullptr;

TEST_F(WaveOutputTest, PlayedSoundReachesTheOutput) {
    const support::WaveContent content = PlayAndRecord(1.0f);
    ASSERT_TRUE(content.valid);
    EXPECT_EQ(content.formatTag, 0xFFFE);
    EXPECT_EQ(content.channels, 2);
    EXPECT_EQ(content.bits, 16);
    EXPECT_GT(content.rate, 0u);
    EXPECT_GT(content.samples.size(), 1000u);
    EXPECT_GT(support::PeakLevel(content.samples), 2000);
}

TEST_F(WaveOutputTest, VolumeZeroIsSilent) {
    const support::WaveContent content = PlayAndRecord(0.0f);
    ASSERT_TRUE(content.valid);
    EXPECT_GT(content.samples.size(), 1000u);
    EXPECT_EQ(support::PeakLevel(content.samples), 0);
}

}  // namespace
}  // namespace krtest
