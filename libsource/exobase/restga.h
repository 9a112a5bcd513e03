#pragma once

// CResTGA: a TGA image resource (type 3). Once read, its pixels are in red-green-blue(-alpha)
// order: raw images in place (the data has spare bytes after it), run-length images in a
// buffer of its own. Rows are not flipped; users read the origin bit of the descriptor.

#include <cstdint>

#include "exobase/res.h"

class CResTGA : public CRes {
public:
    CResTGA();
    ~CResTGA() override;

    // Accepts image types 1, 2, 3, 9 and 10 (10 at 24 or 32 bits) whose data holds the
    // header, the id, the colour map and the pixels.
    bool AfterRead() override;
    // Frees a decoded pixel buffer and clears the fields.
    bool BeforeFree() override;

    // From the header; false before parsing.
    bool GetImageInfo(int& width, int& height, int& bitsPerPixel) const;
    uint8_t* GetPixels() const { return m_pPixels; }
    const uint8_t* GetHeader() const { return m_pHeader; }
    uint32_t GetPixelDataSize() const { return m_nPixelSize; }

    bool m_bDecoded = false;       // the pixels are our own buffer
    bool m_bColourMapped = false;  // types 1 and 9
    bool m_bRunLength = false;     // types 9 and 10
    bool m_bParsed = false;
    uint32_t m_nPixelSize = 0;
    uint32_t m_nPackedSize = 0;
    const uint8_t* m_pColourMap = nullptr;  // into the data, after the image id
    uint8_t* m_pPixels = nullptr;           // into the data, or owned when decoded
    const uint8_t* m_pHeader = nullptr;     // 18 bytes, the data start
};
