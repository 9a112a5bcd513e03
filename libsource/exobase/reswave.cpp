/*
 * Replaces SMU sound data with a converted wave image after a read, and puts the original data
 * back before it is freed. While converted, m_pData points to the image and the source fields keep
 * what was read; other data passes through unchanged.
 */
#include "exobase/reswave.h"

#include <cstring>
#include <new>
#include <vector>

#include "exobase/exoresman.h"
#include "exobase/reswave_internal.h"

using exobase_media::kConvertedWaveHeaderSize;

CResWave::CResWave() = default;

CResWave::~CResWave() {
    // The base destructor frees the data as read; the converted image is ours.
    FreeConverted();
}

bool CResWave::AfterRead() {
    if (m_bParsed) return true;
    const uint8_t* data = static_cast<const uint8_t*>(m_pData);
    if (!exobase_media::IsSmuData(data, m_nSize)) {
        m_bParsed = true;  // WAVE data is checked by its users through ParseWaveHeader
        return true;
    }
    exobase_media::Mp3SmuFrameSource source(data + exobase_media::kSmuHeaderSize,
                                            m_nSize - exobase_media::kSmuHeaderSize);
    std::vector<uint8_t> wave;
    // No field has been changed yet, so a failure here or in the allocation leaves the data as
    // read.
    if (!exobase_media::ConvertSmuFrames(source, wave)) return false;
    uint8_t* image = new (std::nothrow) uint8_t[wave.size()];
    if (image == nullptr) return false;
    std::memcpy(image, wave.data(), wave.size());

    // Excludes the header, which GetWaveSize adds back; the same amount is charged here and
    // credited on release.
    m_nConvertedSize = static_cast<uint32_t>(wave.size() - kConvertedWaveHeaderSize);
    if (g_pExoResMan != nullptr) g_pExoResMan->ChargeMemory(m_nConvertedSize);
    m_pSourceData = m_pData;
    m_nSourceSize = m_nSize;
    m_pData = image;
    // Zero while the image is in place, so the length must come from GetWaveSize.
    m_nSize = 0;
    m_bConverted = true;
    m_bParsed = true;
    return true;
}

void CResWave::FreeConverted() {
    if (m_bConverted) {
        delete[] static_cast<uint8_t*>(m_pData);
        if (g_pExoResMan != nullptr) g_pExoResMan->CreditMemory(m_nConvertedSize);
        // The base class must find the buffer it read, not the image just deleted. Clearing
        // m_bConverted below makes a repeated call harmless.
        m_pData = m_pSourceData;
        m_nSize = m_nSourceSize;
    }
    m_pSourceData = nullptr;
    m_nSourceSize = 0;
    m_bConverted = false;
    m_bParsed = false;
    m_nConvertedSize = 0;
}

bool CResWave::BeforeFree() {
    FreeConverted();
    return true;
}

uint32_t CResWave::GetWaveSize() const {
    return m_bConverted ? m_nConvertedSize + static_cast<uint32_t>(kConvertedWaveHeaderSize) : m_nSize;
}

bool CResWave::ParseWaveHeader(WaveFormat& format, uint32_t& dataSize, uint32_t& dataOffset,
                               uint32_t& factValue) const {
    return exobase_media::ParseWaveBytes(static_cast<const uint8_t*>(m_pData), GetWaveSize(), format, dataSize,
                                         dataOffset, factValue);
}
