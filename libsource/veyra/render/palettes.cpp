// The palette buffer (rows of 256 RGBA entries, 256 rows per palette image)
// and the master palette texture that holds all of it.

#include <cstdlib>
#include <cstring>

#include "veyra/render/imageops.h"
#include "veyra/render/imagereaders.h"
#include "veyra/render/texture.h"
#include "veyra/render/texture_internal.h"

namespace {

constexpr int kPaletteSide = 256;
// The highest index gives 64 palettes, that is 16384 rows or 16 MB of entries.
constexpr int kMaxPaletteIndex = 63;

// The master palette lives until the program ends.
CVeyTextureBasic* g_masterPalette = nullptr;

}  // namespace

// The pointer holds only until VeyLoadPalette grows the buffer, which may move it, or
// VeyFreePalettes releases it. It is null while no palette has been given room.
const uint8_t* VeyPaletteBuffer() { return TextureSystem().palette; }
int VeyPaletteRowCount() { return TextureSystem().paletteRows; }

// Loads an image into the block of 256 rows that belongs to index and answers the index, or -1 on
// failure. The buffer grows before the image is read, so a failed load can still leave new zeroed
// rows behind. Loading index 2 first makes 768 rows, with blocks 0 and 1 all zero.
int VeyLoadPalette(int index, const char* imageName) {
    if (index < 0 || index > kMaxPaletteIndex || imageName == nullptr) return -1;
    TextureSystemState& state = TextureSystem();
    const int rows = (index + 1) * kPaletteSide;
    if (state.paletteRows < rows) {
        const size_t bytes = static_cast<size_t>(rows) * kPaletteSide * 4;
        // The result is kept apart from state.palette because a failed realloc leaves the old
        // block allocated and in use.
        auto* grown = static_cast<uint8_t*>(std::realloc(state.palette, bytes));
        if (grown == nullptr) return -1;
        // Only the added rows are cleared; realloc keeps the older ones but leaves the rest
        // undefined.
        const size_t old = static_cast<size_t>(state.paletteRows) * kPaletteSide * 4;
        std::memset(grown + old, 0, bytes - old);
        state.palette = grown;
        state.paletteRows = rows;
    }
    int width = 0, height = 0, bytesPerPixel = 0, compressedSize = 0, compressedKind = 0, format = 0;
    float alphaMean = -1.0f;
    int64_t compressedBytes = 0;
    uint8_t* image = VeyLoadImage(imageName, &width, &height, &bytesPerPixel, &compressedSize, &compressedKind,
                                  &format, &alphaMean, false, &compressedBytes);
    if (image == nullptr) return -1;
    uint8_t fromHook = VeyFreeImageHook != nullptr ? 1 : 0;
    const VeyImageSize size{width, height, bytesPerPixel, 0, 0};
    // A palette image is exactly one block of 256 rows of 256 RGBA entries.
    if (width != kPaletteSide || height != kPaletteSide || bytesPerPixel != 4) {
        VeyFreeImage(image, size, fromHook, false);
        return -1;
    }
    VeyFlipImageRows(image, width, height, bytesPerPixel);
    // One block is 256 x 256 x 4 = 262144 bytes, so palette 2 starts at byte 524288. An earlier
    // palette at the same index is overwritten.
    std::memcpy(state.palette + static_cast<size_t>(index) * kPaletteSide * kPaletteSide * 4, image,
                static_cast<size_t>(width) * height * bytesPerPixel);
    VeyFreeImage(image, size, fromHook, false);
    return index;
}

void VeyFreePalettes() {
    TextureSystemState& state = TextureSystem();
    std::free(state.palette);
    state.palette = nullptr;
    // The row count must fall to 0 together with the pointer, or the next VeyLoadPalette would
    // take the freed rows for existing ones and skip the allocation.
    state.paletteRows = 0;
}

// Builds the texture once, from the rows present at that moment; a second call returns at once.
// Palettes therefore have to be loaded before the first call to be part of it.
void VeyCreateMasterPaletteTexture() {
    if (g_masterPalette != nullptr) return;
    TextureSystemState& state = TextureSystem();
    auto* texture = new CVeyTextureBasic("masterPalette", "masterPalette");
    g_masterPalette = texture;
    texture->width = kPaletteSide;
    texture->height = state.paletteRows;
    texture->bytesPerPixel = 4;
    texture->filter = 1;
    texture->clamp = 1;
    texture->downsampleMax = 0;
    texture->format = 0;
    texture->builtIn = 1;
    texture->loaded = 1;
    if (state.paletteRows > 0) {
        // The texture gets its own copy of the rows, so VeyFreePalettes can release the buffer
        // without affecting the texture's pixels.
        const size_t bytes = static_cast<size_t>(state.paletteRows) * kPaletteSide * 4;
        texture->pixels = static_cast<uint8_t*>(std::malloc(bytes));
        if (texture->pixels != nullptr) std::memcpy(texture->pixels, state.palette, bytes);
    }
    texture->UploadToGL(0);
}
