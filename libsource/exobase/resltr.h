#pragma once

// CResLTR: a letter-table resource (type 2036) for the random name generator. Once read it
// holds owned copies of all nine tables.

#include <cstdint>

#include "exobase/res.h"
#include "exobase/resltr_internal.h"

class CResLTR : public CRes {
public:
    CResLTR();
    // Checks "LTR V1.0" and that the data holds 3N + 3N^2 + 3N^3 floats, then copies them.
    bool AfterRead() override;
    // Frees every table and clears the fields.
    bool BeforeFree() override;

    // The triple, pair and single tables of the start, the middle and the end of a name.
    exobase_media::LetterTables m_cTables;
    const uint8_t* m_pHeader = nullptr;       // into the data
    const uint8_t* m_pProbabilities = nullptr;  // into the data, after the 9-byte header
    uint32_t m_nDataLength = 0;               // resource size - 9
    bool m_bParsed = false;
};
