/*
 * Places a sound in a scene as a visible marker and lets it be heard through a playback source.
 * RebuildModel creates both from the current settings, and UpdatePlayback configures the source
 * and resets the counters; neither starts a sound, which only Tick does, by waiting out a pause,
 * choosing an entry and playing it. PlayIndex, Delay and Elapsed carry the progress from one Tick
 * to the next. RebuildModel has to run again after a change of marker kind or Priority, since
 * those are applied only there. Code using the source tolerates its absence, as without a sound
 * system none is made.
 */
#include "objects/soundinstance.h"

#include <algorithm>

#include "exobase/resgff.h"
#include "objects/soundtemplate.h"
#include "plat/sys/random.h"
#include "services/textconversion.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace {

constexpr const char* kEnvironmentMap = "Chrome1";
// Each tick counts as this many seconds, however often the viewer repaints.
constexpr float kTickSeconds = 0.1f;

// a + g mod (b - a + 1) in 64 bits, so ranges near 2^32 neither wrap nor divide by 0.
// A value is drawn even for a range of one, so the sequence does not depend on the range.
int64_t RandomInRange(int64_t low, int64_t high) {
    const int64_t g = plat::sys::CrtRand();
    // An empty range gives its lower end; without this test, high = low - 1 would make the modulus
    // 0.
    if (high < low) return low;
    return low + g % (high - low + 1);
}

// Both ends can be reached. From 10 to 30, a draw halfway through the generator's range gives 20.
float RandomBetween(float low, float high) {
    const float g = static_cast<float>(plat::sys::CrtRand()) / static_cast<float>(plat::sys::kCrtRandMax);
    return low + g * (high - low);
}

CResRef NarrowResRef(const plat::rtl::UString& text) { return CResRef(WideToNarrow(text).c_str()); }

}  // namespace

// Positional is tested first, so a sound that is not positional gets the area marker even with
// RandomPosition set.
const char* SoundMarkerModel(const TKRSound& sound) {
    if (sound.Positional == 0) return "GI_sound_area";
    return sound.RandomPosition != 0 ? "GI_sound_rndm" : "GI_sound_pos";
}

TKRSoundInstance::TKRSoundInstance() = default;

// The settings must be copied before RebuildModel, which picks the marker and configures playback
// from them. Without a blueprint neither is created until RebuildModel is called.
TKRSoundInstance::TKRSoundInstance(Scene* scene, TKRTemplate* blueprint) {
    OwnerScene = scene;
    if (blueprint != nullptr) {
        CopyFromTemplate(blueprint);
        RebuildModel();
    }
}

// The four unnamed floats are ignored. Position is set first so that the marker and the source are
// created at the right place.
TKRSoundInstance::TKRSoundInstance(Scene* scene, TKRTemplate* blueprint, float, float, float, float,
                                   float positionX, float positionY, float positionZ) {
    Position = Vector{positionX, positionY, positionZ};
    OwnerScene = scene;
    if (blueprint != nullptr) {
        CopyFromTemplate(blueprint);
        RebuildModel();
    }
}

TKRSoundInstance::~TKRSoundInstance() { SoundSource.reset(); }

TKRSoundTemplate* TKRSoundInstance::CastTemplate(TKRTemplate* blueprint) {
    return blueprint != nullptr ? blueprint->AsSound() : nullptr;
}

void TKRSoundInstance::CopyFromTemplate(TKRTemplate* blueprint) {
    if (TKRSoundTemplate* sound = CastTemplate(blueprint)) TKRSound::Assign(*sound);
}

// Ignores both name lists. The caller owns the marker, which keeps a plain pointer to this
// instance and so must not be used after the instance is gone.
CVeyObject* TKRSoundInstance::CreateModel(CExoStringList*, CExoStringList*) {
    Gob* marker = VeyObjectCreate(SoundMarkerModel(*this), "", nullptr);
    if (marker == nullptr) return nullptr;
    marker->SetPosition(Position);
    marker->SetOrientation(Orientation);
    marker->AddToScene(OwnerScene);
    marker->SetUserTag(kSoundUserTag);
    marker->SetUserData(this);
    marker->SetEnvironmentTexture(kEnvironmentMap);
    return marker;
}

void TKRSoundInstance::RebuildModel() {
    delete SceneObject;
    SceneObject = CreateModel(ModelNames.get(), ExtraNames.get());
    UpdateBoundingBox();
    if (!SoundSystemExists()) return;
    // An existing source is stopped and reused; a new one is made only the first time.
    if (SoundSource)
        SoundSource->Stop();
    else
        SoundSource = MakeSoundPlayback();
    if (!SoundSource) return;
    SoundSource->SetPriorityGroup(Priority);
    UpdatePlayback(Active != 0);
}

void TKRSoundInstance::SetVisible(bool visible) {
    if (SceneObject != nullptr) SceneObject->AddToScene(visible ? OwnerScene : nullptr);
    UpdatePlayback(visible);
}

// Re-arms playback even without a source: with PlayIndex back at 0, one-shot sounds may play
// again.
void TKRSoundInstance::UpdatePlayback(bool on) {
    PlayIndex = 0;
    Delay = 0.0f;
    Elapsed = 0.0f;
    if (!SoundSource) return;
    if (!on) {
        SoundSource->Stop();
        return;
    }
    if (Positional != 0) {
        SoundSource->SetPositional(true);
        SoundSource->SetDistances(MinDistance, MaxDistance);
        // With RandomPosition set, Tick chooses a new spot before each play instead.
        if (RandomPosition == 0) SoundSource->SetPosition(Position.x, Position.y, Position.z, 0.0f);
    } else {
        SoundSource->SetPositional(false);
    }
    SoundSource->SetLooping(Looping != 0);
    SoundSource->SetVolume(Volume);
    SoundSource->SetPitchVariance(PitchVariation);
}

void TKRSoundInstance::Tick(uint32_t timeBit, float extentY, float extentX) {
    if (!SoundSource || PlayInToolset == 0 || Active == 0) return;
    // Outside its times of day the sound is stopped but the counters stay, so a pause already
    // begun continues later.
    if ((Times & timeBit) == 0) {
        SoundSource->Stop();
        return;
    }
    // No time is counted while a sound plays, so Delay runs from the end of one sound to the start
    // of the next.
    if (SoundSource->IsPlaying()) return;
    // Elapsed is exactly 0 only at the start of a pause, so the random length is drawn once per
    // pause.
    if (Elapsed == 0.0f) {
        if (Interval == 0) {
            Delay = 0.0f;
        } else {
            const int64_t variation = IntervalVrtn;
            // The defaults 5000 and 2000 give 3000 to 7000 milliseconds. Signed 64-bit arithmetic
            // is needed because the variation may exceed the interval: 1000 and 3000 can reach
            // -2000, which the next line raises to 0.
            const int64_t milliseconds = static_cast<int64_t>(Interval) + RandomInRange(0, 2 * variation) - variation;
            Delay = static_cast<float>(std::max<int64_t>(milliseconds, 0)) / 1000.0f;
        }
    }
    Elapsed += kTickSeconds;
    if (Elapsed < Delay) return;
    const CResRef next = NextSoundResRef();
    // Elapsed is not reset here, so the next tick asks again without a new pause.
    if (next.IsEmpty()) return;
    if (RandomPosition != 0) {
        const Vector spot = RandomSourcePosition(extentY, extentX);
        SoundSource->SetPosition(spot.x, spot.y, spot.z, 0.0f);
    }
    SoundSource->SetResRef(next);
    SoundSource->Play();
    Elapsed = 0.0f;
}

// Looping outranks Continuous, and both outrank the one-shot modes. An empty result means there is
// nothing to play now.
CResRef TKRSoundInstance::NextSoundResRef() {
    const int64_t count = static_cast<int64_t>(Sounds.size());
    if (count == 0) return CResRef();
    if (Looping != 0) return NarrowResRef(Sounds[0]);
    if (Continuous != 0) {
        if (Random != 0) return NarrowResRef(Sounds[static_cast<size_t>(RandomInRange(0, count - 1))]);
        CResRef chosen;
        if (PlayIndex >= 0 && PlayIndex < count) chosen = NarrowResRef(Sounds[static_cast<size_t>(PlayIndex)]);
        // Wraps round, so three entries play as 0, 1, 2, 0. If the list has shrunk to 2 while
        // PlayIndex is 4, this call gives nothing and the next one continues at entry 1.
        PlayIndex = static_cast<int32_t>((static_cast<int64_t>(PlayIndex < 0 ? 0 : PlayIndex) + 1) % count);
        return chosen;
    }
    // One-shot sounds: counted up once each, until playback is re-armed.
    if (Random != 0) {
        // Here PlayIndex is only a flag: one random entry is played per arming, not the whole
        // list.
        if (PlayIndex != 0) return CResRef();
        PlayIndex = 1;
        return NarrowResRef(Sounds[static_cast<size_t>(RandomInRange(0, count - 1))]);
    }
    if (PlayIndex < 0 || PlayIndex >= count) return CResRef();
    return NarrowResRef(Sounds[static_cast<size_t>(PlayIndex++)]);
}

// Draws a spot from a box centred on Position and cut off at the area's edges. At x = 5 with a
// RandomRangeX of 20 in an area 100 wide, x lies between 0 and 15. If both ranges are 0 the whole
// area is used; if only one is, that axis stays at Position. Height is not random.
Vector TKRSoundInstance::RandomSourcePosition(float extentY, float extentX) const {
    const float halfX = RandomRangeX / 2.0f;
    const float halfY = RandomRangeY / 2.0f;
    float lowX = 0.0f, highX = extentX, lowY = 0.0f, highY = extentY;
    if (halfX != 0.0f || halfY != 0.0f) {
        lowX = std::max(0.0f, Position.x - halfX);
        highX = std::min(Position.x + halfX, extentX);
        lowY = std::max(0.0f, Position.y - halfY);
        highY = std::min(Position.y + halfY, extentY);
    }
    Vector spot;
    spot.x = RandomBetween(lowX, highX);
    spot.y = RandomBetween(lowY, highY);
    spot.z = Position.z + Elevation;
    return spot;
}

// Acts on the source only when its state has to change; turning play on re-arms it and leaves the
// start to Tick. The flag is stored even without a source.
void TKRSoundInstance::SetPlayInToolset(bool play) {
    if (SoundSource) {
        const bool playing = SoundSource->IsPlaying();
        if (play && !playing) UpdatePlayback(true);
        if (!play && playing) UpdatePlayback(false);
    }
    PlayInToolset = play ? 1 : 0;
}

void TKRSoundInstance::SetSourcePosition(float x, float y, float z) {
    if (SoundSource) SoundSource->SetPosition(x, y, z, 0.0f);
}

void TKRSoundInstance::LoadGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic) {
    if (git == nullptr || gitStruct == nullptr) return;
    TKRSound::ReadGFF(*git, *gitStruct);
    bool found = false;
    GeneratedType = static_cast<uint8_t>(git->GetDword(gitStruct, "GeneratedType", found));
    const float x = git->GetFloat(gitStruct, "XPosition", found);
    const float y = git->GetFloat(gitStruct, "YPosition", found);
    const float z = git->GetFloat(gitStruct, "ZPosition", found);
    // The file's height includes Elevation, so ReadGFF must have run first. A ZPosition of 4.5
    // with Elevation 3 gives 1.5, and SaveGIT adds the 3 again.
    SetPosition(x, y, z - Elevation);
    if (gic == nullptr || gicStruct == nullptr) return;
    PlayInToolset = gic->GetByte(gicStruct, "PlayInToolset", found, 1) != 0 ? 1 : 0;
    const CExoString comment = gic->GetString(gicStruct, "Comment", found);
    // A missing comment keeps the present one, whereas a missing "PlayInToolset" counts as 1.
    if (found) Comment = comment;
}

void TKRSoundInstance::SaveGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic) {
    if (git == nullptr || gitStruct == nullptr) return;
    TKRSound::WriteGFF(*git, *gitStruct);
    git->SetDword(gitStruct, GeneratedType, "GeneratedType");
    git->SetFloat(gitStruct, Position.x, "XPosition");
    git->SetFloat(gitStruct, Position.y, "YPosition");
    git->SetFloat(gitStruct, Position.z + Elevation, "ZPosition");
    if (gic == nullptr || gicStruct == nullptr) return;
    gic->SetByte(gicStruct, PlayInToolset, "PlayInToolset");
    gic->SetString(gicStruct, Comment, "Comment");
}
