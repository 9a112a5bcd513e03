// CExoStreamingSoundSource: area music (SMU, resource type 8) or ambience
// (WAV, any other kind) played as a stream that a background thread refills.
#pragma once

#include <cstdint>

#include "exobase/exostring.h"

class CExoStreamingSoundSourceInternal;

class CExoStreamingSoundSource {
public:
    CExoStreamingSoundSource();
    ~CExoStreamingSoundSource();
    CExoStreamingSoundSource(const CExoStreamingSoundSource&) = delete;
    CExoStreamingSoundSource& operator=(const CExoStreamingSoundSource&) = delete;

    // 1 when the stream plays, 0 otherwise. Kind 8 is music, others ambience.
    int32_t Play(const CResRef& name, uint16_t kind);
    void Stop();
    int32_t IsPlaying() const;
    // The name last passed to Play, whether or not it played.
    CResRef GetResRef() const;
    // Only the value 1 loops.
    void SetLooping(int32_t looping);
    // Values above 127 become 127.
    void SetVolume(uint8_t volume);

    CExoStreamingSoundSourceInternal* m_pcExoStreamingSoundSourceInternal;  // owned
};
