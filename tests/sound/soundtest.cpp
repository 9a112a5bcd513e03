/*
 * Builds and tears down what the sound tests share: the resource system with its served work
 * folder, and at most one sound system reachable through both `sound` and `g_pExoSound`. Static
 * hooks and flags outlive a test, so they are put back here.
 */
#include "sound/soundtest.h"

namespace krtest {

void SoundTest::SetUp() {
    ResManTest::SetUp();
    if (HasFatalFailure()) return;
    temp.CreateFolder("work");
    ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
    CExoSoundInternal::s_nLastDeviceCheck = 0;
}

// The sound system is destroyed while the resource system it reads from still exists.
void SoundTest::TearDown() {
    StopSound();
    CExoSoundInternal::s_pfnClock = nullptr;
    CExoSoundInternal::s_pfnDeviceConnected = nullptr;
    CExoSoundInternal::s_bStartStreamThread = true;
    ResManTest::TearDown();
}

void SoundTest::WriteResource(const std::string& file, const std::vector<uint8_t>& bytes) {
    temp.WriteFile("work/" + file, bytes);
    resman->RefreshResourceDirectory(CExoString("WORKTEMP:"));
}

void SoundTest::WriteResource(const std::string& file, const std::string& text) {
    WriteResource(file, std::vector<uint8_t>(text.begin(), text.end()));
}

CExoSoundInternal& SoundTest::StartSound(uint8_t voices2D, uint8_t voices3D, bool streamThread) {
    // The old system goes first; assigning over it would build the new one while the old was still
    // alive.
    StopSound();
    CExoSoundInternal::s_bStartStreamThread = streamThread;
    sound = std::make_unique<CExoSound>(voices2D, voices3D, CExoString("provider"));
    g_pExoSound = sound.get();
    return Internal();
}

void SoundTest::StopSound() {
    sound.reset();
    g_pExoSound = nullptr;
}

ALuint SoundTest::VoiceSource(CExoSoundSource& source) {
    CExoSoundSourceInternal& internal = Of(source);
    const CExoSoundVoice* voice = internal.m_pVoice3D != nullptr ? internal.m_pVoice3D : internal.m_pVoice2D;
    return voice != nullptr ? voice->m_nSource : 0;
}

float SoundTest::VoiceGain(CExoSoundSource& source) {
    ALfloat gain = -1.0f;
    const ALuint name = VoiceSource(source);
    // Without a voice the result stays -1, which no real gain can equal.
    if (name != 0) alGetSourcef(name, AL_GAIN, &gain);
    return gain;
}

}  // namespace krtest
