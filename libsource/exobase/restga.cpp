/*
 * Turns TGA data into red-green-blue pixels after a read and drops the results before the data is
 * freed. The layout check runs first and fixes the offsets; raw pixels are then used in place,
 * while run-length pixels are expanded into a separate buffer.
 */
#include "exobase/restga.h"

#include <new>

#include "exobase/restga_internal.h"

using exobase_media::kTgaSpareBytes;

// For pixels narrower than three bytes the swap reaches past the last one, so raw data needs room
// behind it.
CResTGA::CResTGA() { m_bRoomAfter = true; }

CResTGA::~CResTGA() {
    // The base destructor frees the data but cannot reach this class's buffer.
    CResTGA::BeforeFree();
}

bool CResTGA::AfterRead() {
    if (m_bParsed) return true;
    if (m_pHeader != nullptr || m_pPixels != nullptr || m_pColourMap != nullptr) return false;
    uint8_t* data = static_cast<uint8_t*>(m_pData);
    exobase_media::TgaLayout layout;
    if (!exobase_media::ReadTgaLayout(data, m_nSize, layout)) return false;

    m_pHeader = data;
    m_pColourMap = data + layout.colourMapOffset;
    m_bColourMapped = layout.colourMapped;
    m_bRunLength = layout.runLength;
    m_nPixelSize = layout.pixelSize;
    if (layout.runLength) {
        m_nPackedSize = layout.packedSize;
        // Zero-filled because the decoder leaves bytes it never reaches untouched when the packed
        // data ends early.
        uint8_t* pixels = new (std::nothrow) uint8_t[static_cast<size_t>(m_nPixelSize) + kTgaSpareBytes]();
        if (pixels == nullptr) {
            BeforeFree();
            return false;
        }
        exobase_media::DecodeTgaRunLength(data + layout.pixelOffset, m_nPackedSize, layout.packetPixelBytes,
                                          pixels, m_nPixelSize);
        m_pPixels = pixels;
        m_bDecoded = true;
    } else {
        m_pPixels = data + layout.pixelOffset;
    }
    // Blue-green-red becomes red-green-blue; grey images keep their bytes.
    if (layout.imageType != 3) {
        // A second swap would restore the old order, so the m_bParsed return above matters for raw
        // pixels.
        exobase_media::SwapTgaRedBlue(m_pPixels, static_cast<uint64_t>(layout.width) * layout.height,
                                      layout.depth / 8);
    }
    m_bParsed = true;
    return true;
}

bool CResTGA::BeforeFree() {
    // Raw pixels belong to the resource data, so only a decoded buffer is deleted, before its flag
    // is cleared.
    if (m_bDecoded) delete[] m_pPixels;
    m_bDecoded = false;
    m_bColourMapped = false;
    m_bRunLength = false;
    m_bParsed = false;
    m_nPixelSize = 0;
    m_nPackedSize = 0;
    m_pColourMap = nullptr;
    m_pPixels = nullptr;
    m_pHeader = nullptr;
    return true;
}

bool CResTGA::GetImageInfo(int& width, int& height, int& bitsPerPixel) const {
    if (!m_bParsed || m_pHeader == nullptr) return false;
    width = m_pHeader[12] | (m_pHeader[13] << 8);
    height = m_pHeader[14] | (m_pHeader[15] << 8);
    bitsPerPixel = m_pHeader[16];
    return true;
}
