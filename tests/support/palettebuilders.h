#pragma once

// The master palette a test chooses: rows of 256 RGBA entries, and the seven
// palette images that load into exactly those rows.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace support {

inline constexpr int kPaletteEntries = 256;
inline constexpr int kPaletteSlotRows = 256;
inline constexpr int kPaletteSlots = 7;

using Rgba = std::array<uint8_t, 4>;

// `rows` rows of 256 RGBA entries, entry (row, shade) = colour(row, shade).
std::vector<uint8_t> BuildMasterPalette(int rows, const std::function<Rgba(int row, int shade)>& colour);

// The palette image of one slot: a 256 x 256 32-bit TGA, bottom row first, that
// loads into rows slot x 256 to slot x 256 + 255 of `master` (missing rows black).
std::vector<uint8_t> BuildPaletteSlotTga(const std::vector<uint8_t>& master, int slot);

// The names the engine loads the slots by: "pal_skin01" ... "pal_tattoo01".
const std::array<std::string, kPaletteSlots>& PaletteSlotNames();

}  // namespace support
