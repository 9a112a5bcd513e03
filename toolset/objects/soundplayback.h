// The narrow playback interface through which a placed sound plays in the
// editor. The product's playback forwards to a sound source of the sound
// system; tests install a maker of their own to watch every call.
#pragma once
#include <cstdint>
#include <memory>

#include "exobase/exostring.h"

class TSoundPlayback {
public:
    virtual ~TSoundPlayback() = default;
    virtual void SetPriorityGroup(uint8_t group) = 0;
    // Takes effect only while nothing is playing.
    virtual void SetPositional(bool positional) = 0;
    virtual void SetDistances(float minimum, float maximum) = 0;
    virtual void SetPosition(float x, float y, float z, float heightOffset) = 0;
    virtual void SetLooping(bool looping) = 0;
    virtual void SetVolume(uint8_t volume) = 0;
    virtual void SetPitchVariance(float variance) = 0;
    // Stops and points the playback at another WAV resource.
    virtual void SetResRef(const CResRef& sound) = 0;
    // The sound's length in milliseconds.
    virtual uint32_t Play() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
};

using SoundPlaybackMaker = std::unique_ptr<TSoundPlayback> (*)();

// A new playback through the installed maker (a sound source of the sound system by default).
std::unique_ptr<TSoundPlayback> MakeSoundPlayback();
// Installs a maker; null puts the product's back.
void SetSoundPlaybackMaker(SoundPlaybackMaker maker);
// Whether the program's sound system exists; placed sounds make no playback without it.
bool SoundSystemExists();
