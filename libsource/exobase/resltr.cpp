/*
 * Parses letter tables after a read into owned copies plus pointers into the raw data, and drops
 * both before that data is freed.
 */
#include "exobase/resltr.h"

CResLTR::CResLTR() = default;

bool CResLTR::AfterRead() {
    if (m_bParsed) return true;
    const uint8_t* data = static_cast<const uint8_t*>(m_pData);
    if (!exobase_media::ReadLetterTables(data, m_nSize, m_cTables)) {
        BeforeFree();
        return false;
    }
    m_pHeader = data;
    m_pProbabilities = data + exobase_media::kLtrHeaderSize;
    // Cannot wrap: the table reader has already refused data shorter than the header.
    m_nDataLength = m_nSize - static_cast<uint32_t>(exobase_media::kLtrHeaderSize);
    m_bParsed = true;
    return true;
}

bool CResLTR::BeforeFree() {
    m_cTables = exobase_media::LetterTables();
    m_pHeader = nullptr;
    m_pProbabilities = nullptr;
    m_nDataLength = 0;
    m_bParsed = false;
    return true;
}
