/*
 * Turns the offsets found by ReadBmpLayout into pointers into the resource data, and clears them
 * before that data is freed.
 */
#include "exobase/resbmp.h"

#include "exobase/resbmp_internal.h"

CResBmp::CResBmp() = default;

void CResBmp::ClearFields() {
    m_nPaletteEntries = 0;
    m_nRowLength = 0;
    m_pPixels = nullptr;
    m_pFileHeader = nullptr;
    m_pInfoHeader = nullptr;
    m_pPalette = nullptr;
    m_bParsed = false;
}

bool CResBmp::AfterRead() {
    if (m_bParsed) return true;
    const uint8_t* data = static_cast<const uint8_t*>(m_pData);
    exobase_media::BmpLayout layout;
    // Checked before the first assignment, so a rejected bitmap leaves the fields untouched.
    if (!exobase_media::ReadBmpLayout(data, m_nSize, layout)) return false;
    m_nPaletteEntries = layout.paletteEntries;
    m_nRowLength = layout.rowWords;
    m_pFileHeader = data;
    m_pInfoHeader = data + exobase_media::kBmpFileHeaderSize;
    // Offset 0 marks a bitmap without a palette.
    m_pPalette = layout.paletteOffset != 0 ? data + layout.paletteOffset : nullptr;
    m_pPixels = data + layout.pixelOffset;
    m_bParsed = true;
    return true;
}

bool CResBmp::BeforeFree() {
    ClearFields();
    return true;
}
