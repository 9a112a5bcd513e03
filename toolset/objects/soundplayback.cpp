/*
 * Plays a placed sound by passing the calls of the playback interface on to a CExoSoundSource that
 * the playback object owns. Callers get a playback from MakeSoundPlayback, which runs whatever
 * maker gMaker holds at that moment, so installing a maker changes later playbacks and leaves
 * those already handed out alone.
 */
#include "objects/soundplayback.h"

#include "sound/exosound.h"
#include "sound/exosoundsource.h"

namespace {

class TExoSoundPlayback final : public TSoundPlayback {
public:
    void SetPriorityGroup(uint8_t group) override { source.SetPriorityGroup(group); }
    void SetPositional(bool positional) override { source.SetPositional(positional ? 1 : 0); }
    void SetDistances(float minimum, float maximum) override { source.SetDistances(minimum, maximum); }
    void SetPosition(float x, float y, float z, float heightOffset) override {
        source.SetPosition(x, y, z, heightOffset);
    }
    void SetLooping(bool looping) override { source.SetLooping(looping ? 1 : 0); }
    void SetVolume(uint8_t volume) override { source.SetVolume(volume); }
    void SetPitchVariance(float variance) override { source.SetPitchVariance(variance); }
    void SetResRef(const CResRef& sound) override { source.SetResRef(sound, 0); }
    uint32_t Play() override { return source.Play(); }
    void Stop() override { source.Stop(); }
    bool IsPlaying() override { return source.GetIsPlaying() != 0; }

private:
    CExoSoundSource source;
};

std::unique_ptr<TSoundPlayback> MakeExoSoundPlayback() { return std::make_unique<TExoSoundPlayback>(); }

// Not null at any time: it starts at the default, and SetSoundPlaybackMaker replaces a null with
// that default. MakeSoundPlayback relies on this and calls it unchecked.
SoundPlaybackMaker gMaker = MakeExoSoundPlayback;

}  // namespace

std::unique_ptr<TSoundPlayback> MakeSoundPlayback() { return gMaker(); }

void SetSoundPlaybackMaker(SoundPlaybackMaker maker) { gMaker = maker ? maker : MakeExoSoundPlayback; }

bool SoundSystemExists() { return g_pExoSound != nullptr; }
