/*
 * Turns a layered texture into a bitmap in a stream. The six item colours become one
 * master-palette row for each layer, ImageDecode replaces each pixel's shade and layer with the
 * RGBA entry found in that row, and ComposeBMPChecked writes the result at the wanted size. The
 * palette comes from the renderer and is shared by all textures, so its loaded row count limits
 * which rows may be read. Failed decoding is reported in message boxes, while a missing or too
 * short texture only returns false.
 */
#include "services/layeredimages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "plat/rtl/streams.h"
#include "plat/ui/dialogs.h"
#include "services/imageres.h"
#include "services/messageboxes.h"
#include "services/pictures.h"
#include "services/pictures_internal.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "veyra/render/texture.h"

using plat::ui::MB_ICONERROR;
using plat::ui::MB_ICONWARNING;
using plat::ui::MB_OK;

namespace {

constexpr int kPaletteRowEntries = 256;
constexpr uint32_t kErrorCaption = 63838;
// Shown for a pixel whose layer has no row at all.
constexpr int kNoRow = -1;

void ShowDecodeWarning(int row, int masterHeight, int x, int y, int height, int width) {
    char text[160];
    std::snprintf(text, sizeof text, "row = %d < masterheight = %d\nx = %d, y = %d\nencodedheight = %d, encodedwidth = %d",
                  row, masterHeight, x, y, height, width);
    const CExoString caption = GetTlkString(kErrorCaption);
    ShowMessageBoxHidePreview(ToolsetGlobals.OwnerWindow, text, caption.Text(), MB_OK | MB_ICONWARNING);
}

}  // namespace

// The array index is the layer number stored in the pixels, so the order matters. A colour byte
// picks a row inside its block of 256: kCloth1 = 5 gives layer 4 row 1029, and 255 still stays
// below 1280, where the leather block starts.
std::array<int, kLayerCount> LayerRowsOfColours(const uint8_t colours[kItemColourCount]) {
    return {0,
            256,
            768 + colours[kMetal1],
            768 + colours[kMetal2],
            1024 + colours[kCloth1],
            1024 + colours[kCloth2],
            1280 + colours[kLeather1],
            1280 + colours[kLeather2],
            0,
            0};
}

std::unique_ptr<uint8_t[]> ImageDecode(const uint8_t* pixels, int width, int height, const uint8_t* palette,
                                       int masterHeight, const int rows[kLayerCount]) {
    if (pixels == nullptr || rows == nullptr || width <= 0 || height <= 0 || width > kMaxPictureSide ||
        height > kMaxPictureSide)
        return nullptr;
    // Without a palette no row is valid, so the first pixel fails the row test below before the
    // null pointer is read.
    if (palette == nullptr) masterHeight = 0;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::unique_ptr<uint8_t[]> decoded(new (std::nothrow) uint8_t[count * 4]);
    if (!decoded) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t shade = pixels[2 * i];
        const uint8_t layer = pixels[2 * i + 1];
        const int row = layer < kLayerCount ? rows[layer] : kNoRow;
        // The first bad pixel ends the decoding, so a broken texture shows one warning and not one
        // per pixel.
        if (row < 0 || row >= masterHeight || row >= kMasterPaletteHeight) {
            ShowDecodeWarning(row, masterHeight, static_cast<int>(i % static_cast<size_t>(width)),
                              static_cast<int>(i / static_cast<size_t>(width)), height, width);
            return nullptr;
        }
        // Row 1029 with shade 10 is entry 1029 * 256 + 10 = 263434, which starts at byte 1053736
        // of the palette.
        const size_t entry = static_cast<size_t>(row) * kPaletteRowEntries + shade;
        std::memcpy(&decoded[4 * i], palette + 4 * entry, 4);
    }
    return decoded;
}

bool ComposeBMPFromPLT(plat::rtl::TMemoryStream* stream, const uint8_t colours[kItemColourCount], int width,
                       int height, const CExoString& resRef) {
    if (colours == nullptr) return false;
    TKRPLTRes texture{CResRef(resRef)};
    const uint8_t* pixels = texture.GetPLTPixels();
    if (pixels == nullptr) return false;
    const int sourceWidth = texture.m_nWidth;
    const int sourceHeight = texture.m_nHeight;
    // The product is widened to 64 bits before the comparison. Each pixel takes two bytes, so a 64
    // x 32 texture needs at least 4096 bytes; ImageDecode gets no buffer length and relies on this
    // test.
    if (sourceWidth <= 0 || sourceHeight <= 0 || sourceWidth > kMaxPictureSide || sourceHeight > kMaxPictureSide ||
        static_cast<uint64_t>(sourceWidth) * static_cast<uint64_t>(sourceHeight) * 2 > texture.GetPLTPixelBytes())
        return false;
    const std::array<int, kLayerCount> rows = LayerRowsOfColours(colours);
    // The palette holds only the slots loaded: never index past them.
    const int masterHeight = std::min(kMasterPaletteHeight, VeyPaletteRowCount());
    std::unique_ptr<uint8_t[]> decoded =
        ImageDecode(pixels, sourceWidth, sourceHeight, VeyPaletteBuffer(), masterHeight, rows.data());
    // After a bad row this box follows the warning from ImageDecode and adds the texture's name,
    // which the decoder doesn't know.
    if (!decoded) {
        const std::string text = std::string("ComposeBMPFromPLT(): ImageDecode() failed. ResRef = ") +
                                 (resRef.Text() != nullptr ? resRef.Text() : "");
        const CExoString caption = GetTlkString(kErrorCaption);
        ShowMessageBoxHidePreview(ToolsetGlobals.OwnerWindow, text.c_str(), caption.Text(), MB_OK | MB_ICONERROR);
        return false;
    }
    const uint64_t decodedBytes = static_cast<uint64_t>(sourceWidth) * static_cast<uint64_t>(sourceHeight) * 4;
    // The source height is passed before the source width here, the reverse of the target size.
    const ComposeResult result =
        ComposeBMPChecked(stream, width != 0 ? width : sourceWidth, height != 0 ? height : sourceHeight, decoded.get(),
                          32, sourceHeight, sourceWidth, decodedBytes);
    return result != ComposeResult::kRefused;
}
