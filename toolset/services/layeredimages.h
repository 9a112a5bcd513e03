// Layered textures: pixels that name a colour layer and a shade, coloured
// from rows of the master palette chosen by an item's six colours.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "exobase/exostring.h"

namespace plat::rtl { class TMemoryStream; }

// Rows of the master palette a layer may be coloured from, at most.
inline constexpr int kMasterPaletteHeight = 10240;
inline constexpr int kLayerCount = 10;

// The six item colours, in this order.
enum ItemColourIndex { kLeather1, kLeather2, kCloth1, kCloth2, kMetal1, kMetal2, kItemColourCount };

// The master-palette row of each layer for these colours.
std::array<int, kLayerCount> LayerRowsOfColours(const uint8_t colours[kItemColourCount]);

// Colours width x height (shade, layer) pairs from a palette of 256 RGBA
// entries a row, `masterHeight` rows. A layer without a row, or whose row is
// not below `masterHeight`, shows a warning naming the pixel and fails:
// null. Null also for sizes beyond the largest picture.
std::unique_ptr<uint8_t[]> ImageDecode(const uint8_t* pixels, int width, int height, const uint8_t* palette,
                                       int masterHeight, const int rows[kLayerCount]);

// Draws the layered texture of that name, coloured with the six item colours
// from the master palette (a width or height of 0: the texture's own). False
// when it is missing or unreadable, or its decoding failed (after an error box).
bool ComposeBMPFromPLT(plat::rtl::TMemoryStream* stream, const uint8_t colours[kItemColourCount], int width,
                       int height, const CExoString& resRef);
