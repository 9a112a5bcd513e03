// Display names of the blueprint and document resource types, from the talk table.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"

// The talk-table text naming the type; empty for a type without a display name.
CExoString ResourceTypeDisplayName(uint16_t resourceType);
