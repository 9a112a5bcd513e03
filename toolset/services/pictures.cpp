/*
 * Composes pixel layers into a 24-bit BMP held in a memory stream and loads bitmaps from it.
 * ComposeBMPChecked does the drawing: the first call on an empty stream creates the image, and
 * later calls with the same size draw over it. ComposeBMPFromTGA feeds it from a game resource,
 * and LoadTGAToBitmap chains that with LoadBitmapFromStream for a single picture. The stream is
 * the only state between layers, so its headers are compared with the requested layout before
 * anything is drawn over it.
 */
#include "services/pictures.h"

#include "exobase/exoresman.h"
#include "plat/rtl/streams.h"
#include "plat/ui/graphics.h"
#include "services/imageres.h"
#include "services/pictures_internal.h"

using plat::rtl::TMemoryStream;
using plat::ui::TBitmap;

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kPixelOffset = kFileHeaderBytes + kInfoHeaderBytes;

void WriteU16LE(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}

void WriteU32LE(uint8_t* out, uint32_t value) {
    // Shifting fixes the byte order to the little-endian one of BMP, whatever the host uses.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t ReadU32LE(const uint8_t* in) {
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 | static_cast<uint32_t>(in[2]) << 16 |
           static_cast<uint32_t>(in[3]) << 24;
}

// The layout of a 24-bit BMP of this size: rows padded to 4 bytes.
struct BmpLayout {
    uint32_t width = 0;  // even
    uint32_t height = 0;
    uint32_t rowBytes = 0;
    uint32_t fileSize = 0;
};

BmpLayout LayoutOf(int width, int height) {
    BmpLayout layout;
    // An odd width gains one column: 5 becomes 6, which takes 18 bytes and is padded to 20 per
    // row.
    layout.width = static_cast<uint32_t>(width) + (static_cast<uint32_t>(width) & 1u);
    layout.height = static_cast<uint32_t>(height);
    layout.rowBytes = (layout.width * 3 + 3) & ~3u;
    layout.fileSize = kPixelOffset + layout.rowBytes * layout.height;  // at most 54 + 12288 x 4096
    return layout;
}

void WriteHeaders(uint8_t* out, const BmpLayout& layout) {
    out[0] = 'B';
    out[1] = 'M';
    WriteU32LE(out + 2, layout.fileSize);
    WriteU16LE(out + 6, 0);
    WriteU16LE(out + 8, 0);
    WriteU32LE(out + 10, kPixelOffset);
    WriteU32LE(out + 14, kInfoHeaderBytes);
    WriteU32LE(out + 18, layout.width);
    // A positive height in a BMP means that rows are stored bottom up, so row 0 of the pixel data
    // is the lowest line of the picture.
    WriteU32LE(out + 22, layout.height);
    WriteU16LE(out + 26, 1);
    WriteU16LE(out + 28, 24);
    for (uint32_t at = 30; at < kPixelOffset; ++at) out[at] = 0;  // compression, image size, resolutions, colours
}

// An image drawn earlier into the stream must be the one this call would create.
bool HoldsImageOf(TMemoryStream& stream, const BmpLayout& layout) {
    // Comparing the size first also guarantees that the header bytes read below exist, since
    // fileSize is always more than the 54 header bytes.
    if (static_cast<uint64_t>(stream.Size()) != layout.fileSize) return false;
    const uint8_t* in = stream.Memory();
    return in[0] == 'B' && in[1] == 'M' && ReadU32LE(in + 10) == kPixelOffset && ReadU32LE(in + 18) == layout.width &&
           ReadU32LE(in + 22) == layout.height && in[28] == 24 && in[29] == 0;
}

}  // namespace

ComposeResult ComposeBMPChecked(TMemoryStream* stream, int width, int height, const uint8_t* pixels,
                                int bitsPerPixel, int sourceHeight, int sourceWidth, uint64_t sourceBytes) {
    if (stream == nullptr || pixels == nullptr) return ComposeResult::kRefused;
    // The limits have to hold before LayoutOf, whose 32-bit arithmetic relies on them.
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        return ComposeResult::kRefused;
    const BmpLayout layout = LayoutOf(width, height);
    bool created = false;
    // From here an empty stream has its full size and headers, even if the source is then refused
    // or too small.
    if (stream->Size() == 0) {
        stream->SetSize(layout.fileSize);
        WriteHeaders(stream->Memory(), layout);
        created = true;
    } else if (!HoldsImageOf(*stream, layout)) {
        return ComposeResult::kRefused;
    }
    stream->SetPosition(kPixelOffset);

    if (bitsPerPixel != 24 && bitsPerPixel != 32) return ComposeResult::kRefused;
    if (sourceWidth < 0 || sourceHeight < 0) return ComposeResult::kRefused;
    const uint64_t bytesPerPixel = static_cast<uint64_t>(bitsPerPixel) / 8;
    const uint64_t w = static_cast<uint64_t>(sourceWidth);
    const uint64_t h = static_cast<uint64_t>(sourceHeight);
    // The product fits: two non-negative int sides times at most 4 bytes stay below 2^64. This
    // test bounds the reads in the loop below.
    if (w * h * bytesPerPixel > sourceBytes) return ComposeResult::kRefused;
    if (h < static_cast<uint64_t>(height) || w < static_cast<uint64_t>(width)) return ComposeResult::kTooSmall;

    uint8_t* out = stream->Memory() + kPixelOffset;
    // Aligns the ends of source and request. An 8 x 8 source drawn as 5 x 4 starts at row 4 and
    // column 3; the width rounded to 6 then asks for columns 3 to 8, and column 8 no longer
    // exists.
    const uint64_t firstRow = h - static_cast<uint64_t>(height);
    const uint64_t firstColumn = w - static_cast<uint64_t>(width);
    for (uint32_t row = 0; row < layout.height; ++row) {
        uint8_t* pixel = out + static_cast<size_t>(row) * layout.rowBytes;
        const uint64_t sourceRow = firstRow + row;
        for (uint32_t column = 0; column < layout.width; ++column, pixel += 3) {
            const uint64_t sourceColumn = firstColumn + column;
            uint8_t red = 0, green = 0, blue = 0, alpha = 255;
            // Fails only for the column added to an odd width. The defaults then apply, opaque
            // black, which also covers an earlier layer there. Without the test the read would run
            // into the next row.
            if (sourceColumn < w) {
                const uint8_t* in = pixels + (w * sourceRow + sourceColumn) * bytesPerPixel;
                red = in[0];
                green = in[1];
                blue = in[2];
                if (bytesPerPixel == 4) alpha = in[3];
            }
            if (alpha != 0) {
                // BMP stores blue first, the source red first.
                pixel[0] = blue;
                pixel[1] = green;
                pixel[2] = red;
            } else if (created) {
                // A new image has no earlier layer to show through, so its transparent pixels need
                // a defined colour.
                pixel[0] = pixel[1] = pixel[2] = 0;
            }
        }
        // Clears the bytes that fill the row up to a multiple of 4; with 6 columns these are bytes
        // 18 and 19.
        for (uint32_t pad = layout.width * 3; pad < layout.rowBytes; ++pad) out[static_cast<size_t>(row) * layout.rowBytes + pad] = 0;
    }
    stream->SetPosition(layout.fileSize);
    return ComposeResult::kDrawn;
}

bool ComposeBMP(TMemoryStream* stream, int width, int height, const uint8_t* pixels, int bitsPerPixel,
                int sourceHeight, int sourceWidth, uint64_t sourceBytes) {
    return ComposeBMPChecked(stream, width, height, pixels, bitsPerPixel, sourceHeight, sourceWidth, sourceBytes) ==
           ComposeResult::kDrawn;
}

bool ComposeBMPFromTGA(TMemoryStream* stream, int width, int height, const CExoString& resRef) {
    TKRTGARes image{CResRef(resRef)};
    const uint8_t* pixels = image.GetTGAPixels();
    if (pixels == nullptr) return false;
    const int sourceWidth = image.GetTGAWidth();
    const int sourceHeight = image.GetTGAHeight();
    const ComposeResult result =
        ComposeBMPChecked(stream, width != 0 ? width : sourceWidth, height != 0 ? height : sourceHeight, pixels,
                          image.GetTGABitsPerPixel(), sourceHeight, sourceWidth, image.GetTGAPixelBytes());
    // The pixels are in use until the drawing is done, so they are released only now. The early
    // return above has none to release.
    image.ReleaseTGAPixels();
    return result != ComposeResult::kRefused;
}

std::unique_ptr<TBitmap> LoadTGAToBitmap(int width, int height, const CExoString& resRef) {
    if (g_pExoResMan == nullptr || !g_pExoResMan->Exists(CResRef(resRef), 3)) return nullptr;
    TMemoryStream stream;
    ComposeBMPFromTGA(&stream, width, height, resRef);
    auto bitmap = std::make_unique<TBitmap>();
    LoadBitmapFromStream(&stream, bitmap.get());
    return bitmap;
}

void LoadBitmapFromStream(TMemoryStream* stream, TBitmap* bitmap) {
    if (stream == nullptr || bitmap == nullptr) return;
    // Composing leaves the position at the end of the image, where a load would find nothing.
    stream->SetPosition(0);
    bitmap->LoadFromStream(*stream);
}
