// A placed sound: its marker in the area view and, while the viewer asks, its
// sounds played in the editor with the timing, order and spots the data gives.
#pragma once
#include <cstdint>
#include <memory>

#include "objects/placedbase.h"
#include "objects/sound.h"
#include "objects/soundplayback.h"

class TKRSoundTemplate;

// The user tag of a placed sound's marker.
inline constexpr int kSoundUserTag = 15;

// The marker model of a sound: area-wide, at a spot, or at random spots.
const char* SoundMarkerModel(const TKRSound& sound);

class TKRSoundInstance : public TKRBase, public TKRSound {
public:
    TKRSoundInstance();
    // With a blueprint its data is copied and the marker and playback built.
    TKRSoundInstance(Scene* scene, TKRTemplate* blueprint);
    // Placed at the position; the orientation stays the identity (a sound has no facing).
    TKRSoundInstance(Scene* scene, TKRTemplate* blueprint, float w, float x, float y, float z, float positionX,
                     float positionY, float positionZ);
    ~TKRSoundInstance() override;

    TKRSoundInstance* AsSound() override { return this; }
    // A new marker, then, while the sound system exists, the playback made or stopped and re-armed.
    void RebuildModel() override;
    CVeyObject* CreateModel(CExoStringList* modelNames, CExoStringList* extraNames) override;
    void CopyFromTemplate(TKRTemplate* blueprint) override;
    // "Elevation" is added to the stored "ZPosition" and taken off again on reading.
    void SaveGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic) override;
    void LoadGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic) override;
    // Moves the marker into or out of the scene (it is not built here) and re-arms playback.
    void SetVisible(bool visible) override;
    virtual TKRSoundTemplate* CastTemplate(TKRTemplate* blueprint);

    // Restarts the playing state, then configures the playback (on) or stops it.
    void UpdatePlayback(bool on);
    // One tenth of a second of in-editor playback at the time of day `timeBit`, in an area of
    // that size in metres.
    void Tick(uint32_t timeBit, float extentY, float extentX);
    void SetPlayInToolset(bool play);
    bool GetPlayInToolset() const { return PlayInToolset != 0; }
    void SetSourcePosition(float x, float y, float z);
    void RefreshBoundingBox() { UpdateBoundingBox(); }

    // The next sound by the looping, continuous and random rules; empty when none is due.
    CResRef NextSoundResRef();
    // A random spot within the sound's range, clipped to the area; the whole area without a range.
    Vector RandomSourcePosition(float extentY, float extentX) const;

    uint8_t PlayInToolset = 1;
    std::unique_ptr<TSoundPlayback> SoundSource;  // only while the sound system exists
    int32_t PlayIndex = 0;  // next position in Sounds, or how many were played
    float Delay = 0.0f;     // seconds to wait before the next sound
    float Elapsed = 0.0f;   // seconds counted since the last sound; 0 before counting begins
};
