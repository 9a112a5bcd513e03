/*
 * Lays out a master palette as RGBA bytes, row after row, and cuts from it the 256-row image of
 * one slot. The cutting reverses the row order and swaps red and blue, so that loading the image
 * gives the master's rows again.
 */
#include "support/palettebuilders.h"

#include "support/mediabuilders.h"

namespace support {

std::vector<uint8_t> BuildMasterPalette(int rows, const std::function<Rgba(int row, int shade)>& colour) {
    std::vector<uint8_t> master;
    // The cast comes first so that the product is computed in size_t; a row takes 256 * 4 = 1024
    // bytes.
    master.reserve(static_cast<size_t>(rows) * kPaletteEntries * 4);
    for (int row = 0; row < rows; ++row)
        for (int shade = 0; shade < kPaletteEntries; ++shade) {
            const Rgba c = colour(row, shade);
            master.insert(master.end(), c.begin(), c.end());
        }
    return master;
}

std::vector<uint8_t> BuildPaletteSlotTga(const std::vector<uint8_t>& master, int slot) {
    TgaSpec spec;
    spec.width = kPaletteEntries;
    spec.height = kPaletteSlotRows;
    spec.depth = 32;
    spec.pixels.reserve(static_cast<size_t>(kPaletteEntries) * kPaletteSlotRows * 4);
    // The engine turns the image upside down: the file's last row is the slot's first.
    for (int fileRow = 0; fileRow < kPaletteSlotRows; ++fileRow) {
        // For slot 1, file row 0 takes master row 256 + 255 = 511 and file row 255 takes row 256.
        const size_t row = static_cast<size_t>(slot) * kPaletteSlotRows + (kPaletteSlotRows - 1 - fileRow);
        for (int shade = 0; shade < kPaletteEntries; ++shade) {
            const size_t at = (row * kPaletteEntries + static_cast<size_t>(shade)) * 4;
            // The whole entry must fit in the master; past its end all four bytes, alpha included,
            // become 0.
            const bool present = at + 4 <= master.size();
            // TGA pixels are blue, green, red, alpha.
            spec.pixels.push_back(present ? master[at + 2] : 0);
            spec.pixels.push_back(present ? master[at + 1] : 0);
            spec.pixels.push_back(present ? master[at] : 0);
            spec.pixels.push_back(present ? master[at + 3] : 0);
        }
    }
    return BuildTga(spec);
}

const std::array<std::string, kPaletteSlots>& PaletteSlotNames() {
    // Built once on the first call, so the returned reference stays valid for later use.
    static const std::array<std::string, kPaletteSlots> names = {
        "pal_skin01", "pal_hair01", "pal_armor01", "pal_armor02", "pal_cloth01", "pal_leath01", "pal_tattoo01"};
    return names;
}

}  // namespace support
