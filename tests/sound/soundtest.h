// Fixture for the sound tests: the resource system over a temporary install
// tree (see ResManTest) with the work folder served as a resource folder, and a
// sound system created on demand. The streaming thread is not started unless a
// test asks for it; tests serve the streams by hand.
#pragma once

#include <AL/al.h>

#include <memory>
#include <string>
#include <vector>

#include "sound/exosound.h"
#include "sound/exosound_internal.h"
#include "sound/exosoundsource.h"
#include "sound/exosoundsource_internal.h"
#include "support/resmanfixture.h"

namespace krtest {

class SoundTest : public ResManTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the served work folder and rescans it.
    void WriteResource(const std::string& file, const std::vector<uint8_t>& bytes);
    void WriteResource(const std::string& file, const std::string& text);
    // Creates the system (installed as g_pExoSound); a system of the test is replaced.
    CExoSoundInternal& StartSound(uint8_t voices2D = 8, uint8_t voices3D = 8, bool streamThread = false);
    CExoSoundInternal& Internal() { return *sound->m_pcExoSoundInternal; }
    void StopSound();

    static CExoSoundSourceInternal& Of(CExoSoundSource& source) { return *source.m_pcExoSoundSourceInternal; }
    // The OpenAL source of a sound source's voice, or 0.
    static ALuint VoiceSource(CExoSoundSource& source);
    // The gain OpenAL holds for a sound source's voice.
    static float VoiceGain(CExoSoundSource& source);

    std::unique_ptr<CExoSound> sound;
};

}  // namespace krtest
