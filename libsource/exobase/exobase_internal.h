// The resource type table: 83 types and the sentinel 0xFFFF with "".
#pragma once

#include <cstdint>

#include "exobase/exostring.h"

class CExoBaseInternal {
public:
    static constexpr uint32_t kEntryCount = 84;

    CExoBaseInternal();

    uint32_t nEntryCount = kEntryCount;
    uint16_t pTypeIds[kEntryCount];
    CExoString pExtensions[kEntryCount];
};
