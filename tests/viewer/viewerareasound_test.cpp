// The area view's ambience on the null sound device: which streams play for the sample area by
// day and night and by the switches, a stream that keeps playing its file, the placed sounds'
// steps, and the listener against the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "objects/soundinstance.h"
#include "services/krtoptions.h"
#include "sound/exosound.h"
#include "sound/exosound_internal.h"
#include "sound/exostreamingsoundsource.h"
#include "sound/exostreamingsoundsource_internal.h"
#include "veymath/quaternion.h"
#include "veyra/scene/camera.h"
#include "viewerfixture.h"

namespace {

using krtest::Near;

class AreaSoundTest : public krtest::ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        if (HasFatalFailure()) return;
        // The options are read through this pointer, so a test changes the member and the next
        // update of the viewer sees it.
        KRTOptions = &settings;
        services.AddFolderAlias("AMBIENTINSTALL", install + "/data/amb");
        services.AddFolderAlias("AMBIENT", user + "/ambient");
        services.AddFolderAlias("MUSICINSTALL", install + "/data/mus");
        services.AddFolderAlias("MUSIC", user + "/music");
        sound = std::make_unique<CExoSound>(8, 8, CExoString("provider"));
        // The sound system has to be in place before an area is opened: a viewer opened without
        // one has no AmbientStream, as the last test shows.
        g_pExoSound = sound.get();
        settings.EnableAreaAmbientSound = true;
        settings.EnableAreaMusic = true;
    }
    // The base closes the viewer first, because its streams and placed sounds use the sound
    // system. The global is cleared before the object behind it is destroyed.
    void FreeUsers() override {
        ViewerTest::FreeUsers();
        g_pExoSound = nullptr;
        sound.reset();
    }
    void TearDown() override {
        ViewerTest::TearDown();
        KRTOptions = nullptr;
    }

    // The stream is dereferenced unchecked, so this and Music() need a viewer that was opened
    // while a sound system existed.
    CExoStreamingSoundSource& Ambient() { return *viewer->AmbientStream; }
    CExoStreamingSoundSource& Music() { return *viewer->MusicStream; }
    static uint8_t VolumeOf(CExoStreamingSoundSource& stream) {
        return stream.m_pcExoStreamingSoundSourceInternal->m_nVolume;
    }
    static std::string FileOf(CExoStreamingSoundSource& stream) { return stream.GetResRef().CopyToString().Text(); }
    // The pointers are borrowed from the instance file's list and are good only while the viewer
    // keeps that file.
    std::vector<TKRSoundInstance*> PlacedSounds() {
        std::vector<TKRSoundInstance*> sounds;
        for (const auto& entry : viewer->InstanceFile->SoundList) sounds.push_back(entry->AsSound());
        return sounds;
    }
    // Reads the whole record and writes it back with two fields changed, so the night, music and
    // environment values stay. Nothing is heard until ApplyAreaSounds runs.
    void SetAudio(int32_t ambientDay, uint8_t dayVolume) {
        AreaAudio audio;
        viewer->InstanceFile->GetAreaAudio(audio);
        audio.AmbientSndDay = ambientDay;
        audio.AmbientSndDayVol = dayVolume;
        viewer->InstanceFile->SetAreaAudio(audio);
    }

    TKRTOptions settings;
    std::unique_ptr<CExoSound> sound;
};

TEST_F(AreaSoundTest, TheAreaPlaysItsDayAmbienceAndMusicLooping) {
    OpenArea("kr_clearing");
    EXPECT_EQ(Ambient().IsPlaying(), 1);
    EXPECT_EQ(FileOf(Ambient()), "as_meadow");
    EXPECT_EQ(VolumeOf(Ambient()), 100);
    EXPECT_EQ(Ambient().m_pcExoStreamingSoundSourceInternal->m_bLooping.load(), 1);
    EXPECT_EQ(Music().IsPlaying(), 1);
    EXPECT_EQ(FileOf(Music()), "mus_kr_clearing");
    EXPECT_EQ(VolumeOf(Music()), 92);

    // Night: the night row and volume; the area has no night music.
    viewer->DayNight = 2;
    // Setting DayNight alone changes no stream; this call picks the row and volume again. With no
    // night music given, it stops the music that was playing.
    viewer->ApplyAreaSounds();
    EXPECT_EQ(Ambient().IsPlaying(), 1);
    EXPECT_EQ(FileOf(Ambient()), "as_cave");
    EXPECT_EQ(VolumeOf(Ambient()), 80);
    EXPECT_EQ(Music().IsPlaying(), 0);
}

// The area asks for preset 2 in both halves. With the option at 0 the sound system stays at 0, and
// with the option at 1 the same area value gets through.
TEST_F(AreaSoundTest, TheEnvironmentPresetFollowsTheAreaOnlyWithEnvironmentEffects) {
    OpenArea("kr_clearing");
    AreaAudio audio;
    viewer->InstanceFile->GetAreaAudio(audio);
    audio.EnvAudio = 2;
    viewer->InstanceFile->SetAreaAudio(audio);
    settings.EnvironmentEffects = 0;
    viewer->ApplyAreaSounds();
    EXPECT_EQ(sound->m_pcExoSoundInternal->m_nEnvironment, 0);
    settings.EnvironmentEffects = 1;
    viewer->ApplyAreaSounds();
    EXPECT_EQ(sound->m_pcExoSoundInternal->m_nEnvironment, 2);
}

TEST_F(AreaSoundTest, AStreamAlreadyOnTheRightFileIsNotRestarted) {
    OpenArea("kr_clearing");
    ASSERT_EQ(Ambient().IsPlaying(), 1);
    // Were it started again it would find no file and stay silent.
    std::filesystem::remove(install + "/data/amb/as_meadow.wav");
    // Row 1 is the ambience already playing, so just the volume differs. It has to reach the
    // running stream even though the file is not opened again.
    SetAudio(1, 40);
    viewer->ApplyAreaSounds();
    EXPECT_EQ(Ambient().IsPlaying(), 1);
    EXPECT_EQ(VolumeOf(Ambient()), 40);
    // Another file stops it and starts that one.
    SetAudio(3, 50);
    viewer->ApplyAreaSounds();
    EXPECT_EQ(FileOf(Ambient()), "as_lostwind");
    EXPECT_EQ(Ambient().IsPlaying(), 1);
    EXPECT_EQ(VolumeOf(Ambient()), 50);
}

TEST_F(AreaSoundTest, ARowMissingFromTheTableLeavesTheStreamAsItWas) {
    OpenArea("kr_clearing");
    ASSERT_EQ(Ambient().IsPlaying(), 1);
    // Row 44 does not exist, so the whole change is dropped: the volume stays at 100 rather than
    // becoming 10 beside the old file.
    SetAudio(44, 10);
    viewer->ApplyAreaSounds();
    EXPECT_EQ(Ambient().IsPlaying(), 1);
    EXPECT_EQ(FileOf(Ambient()), "as_meadow");
    EXPECT_EQ(VolumeOf(Ambient()), 100);
    // A row whose file is missing is the sound system's concern: nothing plays, nothing fails.
    AreaAudio audio;
    viewer->InstanceFile->GetAreaAudio(audio);
    audio.MusicDay = 2;
    viewer->InstanceFile->SetAreaAudio(audio);
    viewer->ApplyAreaSounds();
    // Unlike a missing row, a row with a missing file does replace the old music: the stream takes
    // the new name and falls silent.
    EXPECT_EQ(Music().IsPlaying(), 0);
    EXPECT_EQ(FileOf(Music()), "mus_kr_missing");
}

// The cases run on one viewer in this order, so they also check restarting: "music off" must bring
// back the ambience that the case before it stopped. The ambient switch silences the music too,
// although the music setting is still on.
TEST_F(AreaSoundTest, EachSwitchOffStopsItsStream) {
    struct Case {
        const char* name;
        bool ambientSetting, musicSetting, ambientSwitch;
        bool ambientPlays, musicPlays;
    };
    const Case cases[] = {
        {"all on", true, true, true, true, true},
        {"ambient sound off", false, true, true, false, true},
        {"music off", true, false, true, true, false},
        {"the ambient switch off", true, true, false, false, false},
    };
    OpenArea("kr_clearing");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.EnableAreaAmbientSound = c.ambientSetting;
        settings.EnableAreaMusic = c.musicSetting;
        // No ApplyAreaSounds follows, so this call itself must bring both streams in line with the
        // settings changed just above.
        viewer->SetAmbientEnabled(c.ambientSwitch);
        EXPECT_EQ(viewer->AmbientOn, c.ambientSwitch);
        EXPECT_EQ(Ambient().IsPlaying(), c.ambientPlays ? 1 : 0);
        EXPECT_EQ(Music().IsPlaying(), c.musicPlays ? 1 : 0);
    }
}

TEST_F(AreaSoundTest, AmbienceIsOffByDefault) {
    // The fixture turns both settings on, so the default values are copied back before the area
    // opens.
    const TKRTOptions defaults;
    settings.EnableAreaAmbientSound = defaults.EnableAreaAmbientSound;
    settings.EnableAreaMusic = defaults.EnableAreaMusic;
    OpenArea("kr_clearing");
    EXPECT_EQ(Ambient().IsPlaying(), 0);
    EXPECT_EQ(Music().IsPlaying(), 0);
}

TEST_F(AreaSoundTest, PlacedSoundsStepOncePerFrameUntilTheAmbienceGoesOff) {
    OpenArea("kr_clearing");
    const std::vector<TKRSoundInstance*> sounds = PlacedSounds();
    ASSERT_EQ(sounds.size(), 2u);
    for (TKRSoundInstance* placed : sounds) ASSERT_NE(placed->SoundSource, nullptr);
    // Each UpdateListener call counts as one frame. Two of them are expected to bring Elapsed to
    // 0.2, a tenth of a second each.
    viewer->UpdateListener();
    viewer->UpdateListener();
    // Both wait seconds between sounds, so two frames only count time.
    for (TKRSoundInstance* placed : sounds) EXPECT_NEAR(placed->Elapsed, 0.2f, 1e-5f);

    viewer->SetAmbientEnabled(false);
    EXPECT_NEAR(sounds[0]->Elapsed, 0.2f, 1e-5f);  // only from the next frame
    // The switch sets no counter itself. The next frame finds the ambience off, sets Elapsed back
    // to zero and leaves the sources silent.
    viewer->UpdateListener();
    for (TKRSoundInstance* placed : sounds) {
        EXPECT_EQ(placed->Elapsed, 0.0f);
        EXPECT_FALSE(placed->SoundSource->IsPlaying());
    }
    viewer->SetAmbientEnabled(true);
    // The ambience is on again here, so it is this separate option that holds the counters at
    // zero.
    settings.EnableAreaSounds = false;
    viewer->UpdateListener();
    for (TKRSoundInstance* placed : sounds) EXPECT_EQ(placed->Elapsed, 0.0f);
}

// The start is 1.8 above the ground point, and a sixth of the way from there to the camera is
// added. In the first case z is 1.8 + 48.2 / 6 = 9.8333. In the second the raised point is already
// at the camera's height of 4.8, so only x and y move, by 12 / 6 = 2 and -6 / 6 = -1.
TEST_F(AreaSoundTest, TheListenerStandsASixthOfTheWayUpFromThePointUnderTheView) {
    struct Case {
        Vector point, camera, listener;
    };
    const Case cases[] = {
        {{10.0f, 10.0f, 0.0f}, {10.0f, 10.0f, 50.0f}, {10.0f, 10.0f, 1.8f + (50.0f - 1.8f) / 6.0f}},
        {{0.0f, 0.0f, 3.0f}, {12.0f, -6.0f, 4.8f}, {2.0f, -1.0f, 4.8f}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(TfrmViewerArea::ListenerPosition(c.point, c.camera), c.listener, 1e-4f));
}

TEST_F(AreaSoundTest, TheListenerFollowsTheCamera) {
    NewViewer();
    viewer->SetClientWidth(200);
    // The camera controls' height is added so that the view itself is left with 200 by 200.
    viewer->SetClientHeight(200 + viewer->pCameraControls->Height());
    viewer->FormResize(viewer);
    viewer->Area->m_nMaxX = viewer->Area->m_nMaxY = 20;
    viewer->CameraLookAt = Vector(10.0f, 10.0f, 0.0f);
    viewer->CameraYaw = viewer->CameraPitch = 0.0f;
    viewer->CenterCameraOn(Vector(10.0f, 10.0f, 0.0f));
    Camera* camera = viewer->ViewCamera;
    ASSERT_NE(camera, nullptr);
    // Straight down from 50 over empty ground.
    camera->SetOrientation(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    camera->SetPosition(10.0f, 10.0f, 50.0f);
    viewer->UpdateListener();
    const CExoSoundInternal& internal = *sound->m_pcExoSoundInternal;
    EXPECT_TRUE(Near(internal.m_vListenerPosition, Vector(10.0f, 10.0f, 9.8333f), 0.05f));
    EXPECT_TRUE(Near(internal.m_vListenerAt, Vector(0.0f, 0.0f, -1.0f), 1e-4f));
    EXPECT_TRUE(Near(internal.m_vListenerUp, Vector(0.0f, 1.0f, 0.0f), 1e-4f));

    // Tilted by 45 degrees about X from (10, -20, 30): it looks at (10, 10, 0).
    const float half = 3.14159265f / 8.0f;
    const Quaternion tilt(std::cos(half), std::sin(half), 0.0f, 0.0f);
    camera->SetOrientation(tilt);
    camera->SetPosition(10.0f, -20.0f, 30.0f);
    viewer->UpdateListener();
    // The camera is 30 behind and 30 above the point, so a 45 degree view meets the ground there.
    // The listener is expected at y = 10 - 30 / 6 = 5 and z = 1.8 + 28.2 / 6 = 6.5. The wide
    // tolerance of 0.5 allows for the ground point being found through the view.
    const Vector expected = TfrmViewerArea::ListenerPosition(Vector(10.0f, 10.0f, 0.0f), Vector(10.0f, -20.0f, 30.0f));
    EXPECT_TRUE(Near(internal.m_vListenerPosition, expected, 0.5f));
    EXPECT_TRUE(Near(internal.m_vListenerAt, Quaternion::Rotate(tilt, Vector(0.0f, 0.0f, -1.0f)), 1e-4f));
    EXPECT_TRUE(Near(internal.m_vListenerUp, Quaternion::Rotate(tilt, Vector(0.0f, 1.0f, 0.0f)), 1e-4f));
}

// The sound system made by SetUp is removed before the viewer exists. The calls at the end have no
// results to compare; the test is that each of them copes with the missing streams, even after the
// ambience is switched on.
TEST_F(AreaSoundTest, WithoutASoundSystemNothingHappens) {
    g_pExoSound = nullptr;
    sound.reset();
    OpenArea("kr_clearing");
    EXPECT_EQ(viewer->AmbientStream, nullptr);
    EXPECT_FALSE(viewer->AmbientOn);
    viewer->ApplyAreaSounds();
    viewer->SetAmbientEnabled(true);
    viewer->UpdateListener();
    viewer->FormPaint(viewer);
}

}  // namespace
