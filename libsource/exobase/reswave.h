#pragma once

// CResWave: a sound resource (type 4). SMU music and ambience (an MP3 stream after the
// header "SMU V1.0") is converted into an in-memory RIFF WAVE of 16-bit PCM once read, so
// every sound resource holds WAVE data; other data is kept as it is.

#include <cstdint>

#include "exobase/res.h"
#include "exobase/reswaveformat.h"

class CResWave : public CRes {
public:
    CResWave();
    ~CResWave() override;

    bool AfterRead() override;
    // Frees a converted image and gives its byte count back to the manager.
    bool BeforeFree() override;

    // Walks the RIFF chunks of the data; false when it is not RIFF WAVE or its "fmt "
    // chunk is shorter than 4 bytes. The data offset counts from the data start.
    bool ParseWaveHeader(WaveFormat& format, uint32_t& dataSize, uint32_t& dataOffset,
                         uint32_t& factValue) const;

    // Bytes of the WAVE data: the converted image, or the data as read.
    uint32_t GetWaveSize() const;

    bool m_bConverted = false;
    bool m_bParsed = false;
    uint32_t m_nConvertedSize = 0;  // sample bytes of the converted image (46 bytes of header)

private:
    void FreeConverted();

    // The SMU bytes as read, kept aside while the data points at the converted image and
    // handed back before the manager frees the data.
    void* m_pSourceData = nullptr;
    uint32_t m_nSourceSize = 0;
};
