// The data of a sound object: the WAV sounds it plays, once, at intervals or
// continuously, at a spot or all over the area, at chosen times of day; shared
// by the sound blueprint and the placed sound.
#pragma once
#include <cstdint>
#include <vector>

#include "objects/objectdata.h"
#include "plat/rtl/strings.h"

class CResGFF;
struct CResStruct;

class TKRSound : public TKRObject {
public:
    // Struct id of each "Sounds" element.
    static constexpr uint32_t kSoundElementStructId = 0;

    TKRSound();
    ~TKRSound();

    // Every field to its default; the sound list emptied.
    void SetDefaults();
    TKRSound& Assign(const TKRSound& source);
    bool Equals(const TKRSound& other) const;
    // The priority group of the sound system the sound belongs to; stored and returned.
    uint8_t ComputePriority();
    void SetElevation(float value) { Elevation = value; }
    // A negative distance becomes 0.
    void SetMinDistance(float value) { MinDistance = value < 0.0f ? 0.0f : value; }
    // Above 127 becomes 127.
    void SetVolume(int value) { Volume = static_cast<uint8_t>(value > 127 ? 127 : (value < 0 ? 0 : value)); }

    // Missing fields after the names read 0, not their defaults.
    void ReadGFF(CResGFF& gff, const CResStruct& structure);
    // Derives Priority first.
    void WriteGFF(CResGFF& gff, const CResStruct& structure);

    uint8_t Active = 1;
    uint8_t Continuous = 1;
    float Elevation = 3.0f;
    uint8_t GeneratedType = 0;  // 0 placed by the designer, 1 or 2 made by a day or night preset
    uint32_t Interval = 5000;      // milliseconds between sounds
    uint32_t IntervalVrtn = 2000;  // milliseconds of random variation
    uint8_t Looping = 0;
    float MaxDistance = 8.0f;
    float MinDistance = 2.0f;
    float PitchVariation = 0.0f;
    uint8_t Positional = 1;
    uint8_t RandomPosition = 0;
    uint8_t Priority = 0;
    uint8_t Random = 1;
    float RandomRangeX = 0.0f;
    float RandomRangeY = 0.0f;
    std::vector<plat::rtl::UString> Sounds;  // WAV resrefs, in order
    uint32_t Hours = 0;
    uint8_t Times = 3;  // bits of the times of day it plays at
    uint8_t Volume = 127;
    uint8_t VolumeVrtn = 0;
};
