// Runs with a backend list naming no existing backend: no device opens.
#include <filesystem>

#include <gtest/gtest.h>

#include "exobase/exobase.h"
#include "exobase/exodebug.h"
#include "sound/exostreamingsoundsource.h"
#include "sound/exostreamingsoundsource_internal.h"
#include "sound/soundtest.h"
#include "support/soundbuilders.h"

namespace krtest {
namespace {

using NoDeviceTest = SoundTest;

// The files are all valid, so the zeros returned below come from the absent device alone. Setters
// and frame calls must work as usual without one.
TEST_F(NoDeviceTest, EverythingIsNeutralAndQuiet) {
    // The logs are opened before the sound system starts, so that a message written while the
    // device fails to open would be caught.
    base->Log->OpenLogFiles(CExoString("sound"), 1 << 20);
    AddFolderAlias("MUSICINSTALL", "install/music");
    AddFolderAlias("AMBIENTINSTALL", "install/ambient");
    temp.WriteFile("install/music/song.smu", support::SmuFile(20));
    temp.WriteFile("install/ambient/wind.wav", support::SilentPcmWave(2, 44100, 16, 2500));
    WriteResource("quiet.wav", support::SilentPcmWave(1, 4000, 16, 4000));
    CExoSoundInternal& system = StartSound(8, 8, true);
    EXPECT_EQ(system.m_bInitialised, 0);
    EXPECT_EQ(sound->GetDeviceReady(), 0);

    CExoSoundSource source(CResRef("quiet"));
    source.SetPriorityGroup(3);
    source.SetLooping(1);
    EXPECT_EQ(source.Play(), 0u);
    EXPECT_EQ(source.GetIsPlaying(), 0);
    // Even a looping source isn't put on the waiting list, since no device could ever serve it.
    EXPECT_EQ(Of(source).m_nListState, CExoSoundInternal::kListNone);
    CExoStreamingSoundSource music;
    CExoStreamingSoundSource ambience;
    EXPECT_EQ(music.Play(CResRef("song"), 8), 0);
    EXPECT_EQ(ambience.Play(CResRef("wind"), 4), 0);
    EXPECT_EQ(music.IsPlaying(), 0);
    music.SetVolume(100);
    music.SetLooping(1);
    sound->SetMusicVolume(0.5f);
    sound->SetListenerPosition(1, 2, 3);
    sound->SetListenerOrientation(0, 1, 0, 0, 0, 1);
    for (int frame = 0; frame < 3; ++frame) {
        sound->CheckDevice();
        sound->Update();
        // The stream thread object exists without a device too, and a pass over it has to do
        // nothing.
        system.m_pStreamThread->ServeAll();
    }
    EXPECT_EQ(sound->GetDeviceReady(), 0);
    StopSound();
    music.Stop();
    source.Stop();
    // Closing the logs writes out anything still buffered, so the file sizes read next are final.
    base->Log->CloseLogFiles();
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp.HostPathOf("user/logs"))) {
        ++files;
        EXPECT_EQ(std::filesystem::file_size(entry.path()), 0u) << entry.path();
    }
    // With no log file at all the loop above would check nothing and still pass.
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace krtest
