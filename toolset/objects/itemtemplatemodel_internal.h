// The colour table of a layered item preview, shared with its tests.
#pragma once
#include <cstdint>

class TKRItem;

// Ten entries of channel number times 256 plus colour: skin 0 and hair 0, metal 1 and 2,
// cloth 1 and 2, leather 1 and 2 of the item's colours (0 without them), no tattoos.
void LayeredItemColours(const TKRItem& item, uint16_t (&colours)[10]);
