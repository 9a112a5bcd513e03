// Icons per second of ComposeBMP drawing five decoded 32-bit layers (an armour
// icon of 64 x 96 pixels: pelvis, chest, belt and both shoulders) into a new stream,
// beside ComposeItemIcon of an armour item with those five layered textures in a
// folder source (the name look-ups and the decoding on top of the drawing).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "objects/baseitems.h"
#include "objects/item.h"
#include "plat/rtl/streams.h"
#include "plat/ui/graphics.h"
#include "moduleservices/itemicons.h"
#include "services/pictures.h"
#include "support/mediabuilders.h"
#include "support/objectmodelfixture.h"
#include "support/palettebuilders.h"
#include "support/scratchfolder.h"
#include "support/tlkwriter.h"
#include "veyra/render/veyrainterface.h"

namespace {

// Times the drawing of a five-layer icon, first from pixels already in memory and then through the
// whole item path. The first benchmark makes its layers once and draws them into a fresh stream
// each round. The second writes a base item table, palettes and five layer textures to a scratch
// folder, loads the table behind a global pointer and composes an armour item that uses them. Both
// split the icon into the same five bands, so the drawn areas match.
constexpr int kIconWidth = 64;
constexpr int kIconHeight = 96;
constexpr int kLayers = 5;

// Layer n covers the band of rows n of five and is transparent elsewhere.
std::array<std::vector<uint8_t>, kLayers> DecodedLayers() {
    std::array<std::vector<uint8_t>, kLayers> layers;
    for (int n = 0; n < kLayers; ++n) {
        std::vector<uint8_t>& pixels = layers[static_cast<size_t>(n)];
        pixels.resize(static_cast<size_t>(kIconWidth) * kIconHeight * 4);
        for (int y = 0; y < kIconHeight; ++y)
            for (int x = 0; x < kIconWidth; ++x) {
                uint8_t* p = &pixels[(static_cast<size_t>(y) * kIconWidth + x) * 4];
                p[0] = static_cast<uint8_t>(x * 4);
                p[1] = static_cast<uint8_t>(y * 2);
                p[2] = static_cast<uint8_t>(n * 50);
                // Integer division assigns each row to exactly one layer: rows 0 to 19 give 0, as
                // 19 * 5 / 96 = 0, and row 20 gives 100 / 96 = 1. Layer 0 thus has 20 rows and the
                // others 19 each.
                p[3] = y * kLayers / kIconHeight == n ? 255 : 0;
            }
    }
    return layers;
}

void BM_ComposeBMPFiveLayers(benchmark::State& state) {
    const std::array<std::vector<uint8_t>, kLayers> layers = DecodedLayers();
    for (auto _ : state) {
        plat::rtl::TMemoryStream stream;
        // The icon size is passed width first, but the layer size height first. Each layer holds
        // 64 * 96 * 4 = 24576 bytes.
        for (const std::vector<uint8_t>& layer : layers)
            ComposeBMP(&stream, kIconWidth, kIconHeight, layer.data(), 32, kIconHeight, kIconWidth, layer.size());
        benchmark::DoNotOptimize(stream.Memory());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("icons");
}
BENCHMARK(BM_ComposeBMPFiveLayers);

void Put(const std::string& folder, const std::string& file, const std::vector<uint8_t>& bytes) {
    krtest::WriteBytesToFile(folder + "/" + file, bytes);
}

void BM_ComposeItemIconArmour(benchmark::State& state) {
    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    const std::string tables = folder.MakeSubfolder("tables");
    const std::string table = krtest::TwoDaText({"InvSlotWidth", "InvSlotHeight", "ModelType", "ItemClass", "Label"},
                                                {{"2", "3", "3", "armour", "Armour"}});
    Put(tables, "baseitems.2da", {table.begin(), table.end()});
    // The 1792 rows do not fit one byte, so the row number is spread over two: row 300 becomes 44
    // and 1. Shade 0 has alpha 0, which is what makes the layers transparent outside their bands.
    const std::vector<uint8_t> master = support::BuildMasterPalette(7 * 256, [](int row, int shade) {
        return support::Rgba{static_cast<uint8_t>(row), static_cast<uint8_t>(row >> 8), static_cast<uint8_t>(shade),
                             static_cast<uint8_t>(shade == 0 ? 0 : 255)};
    });
    for (int slot = 0; slot < 7; ++slot)
        Put(tables, support::PaletteSlotNames()[static_cast<size_t>(slot)] + ".tga", support::BuildPaletteSlotTga(master, slot));
    // Layer n covers the band of rows n of five (shade 0, transparent, elsewhere).
    const char* parts[kLayers] = {"pelvis", "chest", "belt", "shor", "shol"};
    for (int n = 0; n < kLayers; ++n) {
        support::PltSpec spec;
        spec.width = kIconWidth;
        spec.height = kIconHeight;
        // Two bytes per pixel, row by row: the shade, then a value from 2 to 6 that differs by
        // layer. Inside the band the shade is x + 1, from 1 to 64, so it never meets the
        // transparent shade 0.
        for (int y = 0; y < kIconHeight; ++y)
            for (int x = 0; x < kIconWidth; ++x)
                spec.pixels.insert(spec.pixels.end(), {static_cast<uint8_t>(y * kLayers / kIconHeight == n ? x + 1 : 0),
                                                       static_cast<uint8_t>(n + 2)});
        Put(tables, std::string("ipm_") + parts[n] + "001.plt", support::BuildPlt(spec));
    }
    if (!services.AddResourceFolder("TABLES", tables)) {
        state.SkipWithError("no resource folder");
        return;
    }
    CKRBaseItemArray baseItems;
    baseItems.Load();
    // The global points at a local array, so it has to be cleared before this function ends.
    g_pBaseItemArray = &baseItems;
    CVeyraInterface bridge;

    TKRItem armour;
    armour.BaseItem = 0;
    armour.SetModelType(3);
    armour.EnsureColors();
    // These indices follow the order of the texture names above: pelvis, chest, belt, shor, shol.
    for (int part : {6, 7, 8, 14, 15}) armour.Parts[part] = 1;
    for (auto _ : state) {
        plat::ui::TBitmap bitmap;
        if (!ComposeItemIcon(armour, &bitmap, 'm')) {
            // Leaves the loop instead of returning, so that the global pointer is still cleared
            // below.
            state.SkipWithError("no icon");
            break;
        }
        benchmark::DoNotOptimize(bitmap.Pixels().data());
    }
    g_pBaseItemArray = nullptr;
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("icons");
}
BENCHMARK(BM_ComposeItemIconArmour);

}  // namespace
