#pragma once

// CResBmp: a Windows bitmap resource (type 1), its headers, palette and rows located once
// the data is read. The pointers point into the resource data.

#include <cstdint>

#include "exobase/res.h"

class CResBmp : public CRes {
public:
    CResBmp();
    // Accepts "BM", compression 0 and 4, 8 or 24 bits per pixel, when the data holds both
    // headers, the palette and every row.
    bool AfterRead() override;
    bool BeforeFree() override;

    int32_t m_nPaletteEntries = 0;  // used colours for 4 and 8 bits, -1 for 24 bits
    int32_t m_nRowLength = 0;       // 32-bit words of one padded row
    const uint8_t* m_pPixels = nullptr;      // into the data
    const uint8_t* m_pFileHeader = nullptr;  // 14 bytes
    const uint8_t* m_pInfoHeader = nullptr;  // 40 bytes
    const uint8_t* m_pPalette = nullptr;     // null for 24 bits
    bool m_bParsed = false;

private:
    void ClearFields();
};
