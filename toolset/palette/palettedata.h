// The data of a blueprint node of a palette tree; category nodes carry none. Owned by its node
// in the palette pane; copies of the pane's trees share it.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"

struct PaletteData {
    int32_t ResourceType = 0;
    CResRef ResRef;
};
