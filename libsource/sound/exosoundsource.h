// CExoSoundSource: one playable WAV sound (resource type 4) with volume,
// priority group, looping flag and optional 3-D position. It plays on a voice
// of the program-wide sound system.
#pragma once

#include <cstdint>

#include "exobase/exostring.h"

class CExoSoundSourceInternal;

class CExoSoundSource {
public:
    CExoSoundSource();
    explicit CExoSoundSource(const CResRef& name);
    virtual ~CExoSoundSource();
    CExoSoundSource(const CExoSoundSource&) = delete;
    CExoSoundSource& operator=(const CExoSoundSource&) = delete;

    // Stops the sound, forgets its length and attaches another wave.
    void SetResRef(const CResRef& name, int32_t request);
    // Length of the sound in ms (0 when it could not be read).
    uint32_t Play();
    void Stop();
    int32_t GetIsPlaying() const;
    // Values above 127 become 127.
    void SetVolume(uint8_t volume);
    // Takes volume, pitch variance and distances from the group.
    void SetPriorityGroup(uint8_t group);
    void SetPitchVariance(float variance);
    // Ignored while the source is playing or waiting for a voice.
    void SetLooping(int32_t looping);
    // Ignored while the source holds a voice or is playing.
    void SetPositional(int32_t positional);
    // The position becomes (x, y, z + heightOffset).
    void SetPosition(float x, float y, float z, float heightOffset);
    void SetDistances(float minimum, float maximum);

    CExoSoundSourceInternal* m_pcExoSoundSourceInternal;  // owned
};
