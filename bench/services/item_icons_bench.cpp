// Icons per second of ComposeBMP drawing five decoded 32-bit layers (an armour
// icon of 64 x 96 pixels: pelvis, chest, belt and both shoulders) into a new stream.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "plat/rtl/streams.h"
#include "services/pictures.h"

namespace {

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
                p[3] = y * kLayers / kIconHeight == n ? 255 : 0;
            }
    }
    return layers;
}

void BM_ComposeBMPFiveLayers(benchmark::State& state) {
    const std::array<std::vector<uint8_t>, kLayers> layers = DecodedLayers();
    for (auto _ : state) {
        plat::rtl::TMemoryStream stream;
        for (const std::vector<uint8_t>& layer : layers)
            ComposeBMP(&stream, kIconWidth, kIconHeight, layer.data(), 32, kIconHeight, kIconWidth, layer.size());
        benchmark::DoNotOptimize(stream.Memory());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("icons");
}
BENCHMARK(BM_ComposeBMPFiveLayers);

}  // namespace
