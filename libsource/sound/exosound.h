// CExoSound: the one sound system of the program. It opens the audio device,
// owns the voice pools and priority groups, the volume categories, the
// 2-D/3-D balance and the listener. Without an audio device every operation
// does nothing.
#pragma once

#include <cstdint>

#include "exobase/exostring.h"

class CExoSoundInternal;

class CExoSound {
public:
    CExoSound(uint8_t voices2D, uint8_t voices3D, const CExoString& providerName);
    ~CExoSound();
    CExoSound(const CExoSound&) = delete;
    CExoSound& operator=(const CExoSound&) = delete;

    // 0.0..1.0; a value that is not a number becomes 0.0.
    void SetMusicVolume(float volume);
    float GetMusicVolume() const;
    void SetSoundFXVolume(float volume);
    float GetSoundFXVolume() const;
    void SetVoiceVolume(float volume);
    float GetVoiceVolume() const;
    // 0.1..1.9; 1.0 balances positional and non-positional sounds equally.
    void Set2D3DBias(float bias);
    float Get2D3DBias() const;

    // The per-frame update: ends finished voices and retries waiting sounds.
    void Update();
    void SetListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ);
    void SetListenerPosition(float x, float y, float z);

    int32_t GetDeviceReady() const;
    void SetSpeakerType(int32_t type);
    int32_t GetSpeakerType() const;
    // Stored for the callers; none of these changes what is heard.
    void SetEnvironment(uint8_t preset);
    void SetEnvironmentEffects(int32_t enabled);
    int32_t GetEnvironmentEffects() const;
    // -1.0 stays -1.0, anything else is clamped to 0.0..1.0.
    void SetEnvironmentEffectsLevel(float level);
    float GetEnvironmentEffectsLevel() const;

    // Checks at most every 3 s that the device is still connected and opens
    // the default device again when it is not.
    void CheckDevice();

    CExoSoundInternal* m_pcExoSoundInternal;  // owned; null when its creation failed
};

// The program-wide sound system read by every sound source at its creation;
// set by whoever creates the system, cleared by its destructor.
extern CExoSound* g_pExoSound;
