// CResHelperWave: a wave holder that reads its resource afresh and holds one
// demand on it for its whole life.
#pragma once

#include <cstdint>

#include "exobase/exostring.h"
#include "exobase/reshelper.h"
#include "exobase/reswave.h"

class CResHelperWave : public CResHelper<CResWave, 4> {
public:
    explicit CResHelperWave(const CExoString& name);
    ~CResHelperWave() override;

    uint8_t m_bDemanded = 0;
};
