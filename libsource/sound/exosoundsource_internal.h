// The state of one sound source and its voice.
#pragma once

#include <cstdint>

#include "exobase/exolinkedlist.h"
#include "exobase/reshelper.h"
#include "exobase/reswave.h"

class CExoSoundInternal;
struct CExoSoundVoice;

class CExoSoundSourceInternal : public CResHelper<CResWave, 4> {
public:
    explicit CExoSoundSourceInternal(CExoSoundInternal* system);
    ~CExoSoundSourceInternal() override;

    uint32_t Play(bool retry);
    void Stop();
    bool IsPlaying() const;
    bool InRange() const;
    void SetVolume(uint8_t volume, bool applyOnly);
    void SetPriorityGroup(uint8_t group);
    void SetPosition(float x, float y, float z);
    void SetSoundResRef(const CResRef& name, bool request);
    // Called by the system's shutdown: stop and forget the system.
    void DetachFromSystem();

    uint32_t m_nLength = 0;  // ms
    int32_t m_bLooping = 0;
    int32_t m_bPositional = 0;
    float m_fX = 0.0f, m_fY = 0.0f, m_fZ = 0.0f;
    uint8_t m_nVolume = 127;
    float m_fPitchVariance = 0.0f;
    uint8_t m_nGroup = 21;
    CExoSoundVoice* m_pVoice3D = nullptr;  // not owned: a slot of the system
    CExoSoundVoice* m_pVoice2D = nullptr;  // not owned: a slot of the system
    float m_fMinDistance = 10.0f;
    float m_fMaxDistance = 20.0f;
    CExoSoundInternal* m_pSystem;  // not owned; null once detached
    CExoLinkedListPosition m_pListPosition = nullptr;
    uint8_t m_nListState = 0;
    int32_t m_bDemanded = 0;
    uint16_t m_nChannels = 0;  // of the wave, once its header was read

private:
    bool DemandWave();
    void ReleaseWave();
    uint32_t Refuse();
    // Checks the header against the resource; false when it is not a usable RIFF WAVE.
    bool ReadHeader(uint16_t& formatTag, uint16_t& channels, uint16_t& bits, uint32_t& rate,
                    uint32_t& dataOffset, uint32_t& dataSize) const;
    void StartVoice(CExoSoundVoice* voice, bool positional);
};
