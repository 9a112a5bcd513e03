// BMP files loaded into pixel buffers for textures.
#include <GL/glew.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "openglpanel.h"
#include "plat/rtl/classes.h"
#include "plat/rtl/exceptions.h"
#include "plat/rtl/streams.h"

using namespace plat;

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr uint32_t kUncompressed = 0, kBitFields = 3;

// Bytes are joined by shifts, so the result does not depend on the machine's byte order or on
// alignment. The caller must make sure that four bytes exist from `at` on.
uint32_t ReadU32LE(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

uint16_t ReadU16LE(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// True when the bytes hold a whole BMP: the headers, and for uncompressed
// rows every row of the image behind the pixel offset.
bool IsCompleteBmp(const std::vector<uint8_t>& bytes) {
    // This size check comes first because all header reads below lie within these 54 bytes.
    if (bytes.size() < kFileHeaderBytes + kInfoHeaderBytes || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const uint64_t pixelOffset = ReadU32LE(bytes, 10);
    const uint32_t infoBytes = ReadU32LE(bytes, 14);
    if (infoBytes < kInfoHeaderBytes) return false;
    const auto width = static_cast<int32_t>(ReadU32LE(bytes, 18));
    const auto height = static_cast<int32_t>(ReadU32LE(bytes, 22));
    const uint16_t bitCount = ReadU16LE(bytes, 28);
    const uint32_t compression = ReadU32LE(bytes, 30);
    // A negative height is allowed, as BMP uses it for rows stored top to bottom. INT32_MIN is
    // refused because its magnitude does not fit a 32-bit int.
    if (width <= 0 || height == 0 || height == INT32_MIN || bitCount == 0 || bitCount > 32) return false;
    if (compression != kUncompressed && compression != kBitFields) return true;  // the decoder checks the rest
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 gives 4
    // words, so 16 bytes. With the limits above, the 64-bit size sum below cannot overflow.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    const uint64_t rows = static_cast<uint64_t>(std::abs(static_cast<int64_t>(height)));
    return pixelOffset >= kFileHeaderBytes + infoBytes && pixelOffset + rowBytes * rows <= bytes.size();
}

}  // namespace

// The file is read whole and checked before the decoder sees it, and an rtl::Exception on the way,
// such as a failed open, turns into a null result.
std::unique_ptr<BMPTexture> TOpenGLPanel::LoadBMPTexture(std::string_view fileName, bool alpha) {
    ui::TBitmap bitmap;
    try {
        rtl::TFileStream stream(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(stream.Size(), 0)));
        if (stream.Read(bytes.data(), static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size()) ||
            !IsCompleteBmp(bytes))
            return nullptr;
        // The check consumed the stream, so it is rewound for the decoder to start at the file
        // header.
        stream.Seek(0, rtl::soBeginning);
        if (!bitmap.LoadFromStream(stream)) return nullptr;
    } catch (const rtl::Exception&) {
        return nullptr;
    }
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return nullptr;
    auto texture = std::make_unique<BMPTexture>();
    texture->components = alpha ? 4 : 3;
    texture->format = alpha ? GL_RGBA : GL_RGB;
    texture->type = GL_UNSIGNED_BYTE;
    texture->width = bitmap.Width();
    texture->height = bitmap.Height();
    // Rows are packed without padding: 5 RGB pixels take 15 bytes. An upload of such a width needs
    // GL_UNPACK_ALIGNMENT set to 1, as GL assumes 4 by default.
    texture->pixels.resize(static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) *
                           static_cast<size_t>(texture->components));
    size_t at = 0;
    // Starting at the last bitmap row puts the bottom row first in the buffer, the order in which
    // GL reads texture rows.
    for (int y = texture->height - 1; y >= 0; --y) {
        for (int x = 0; x < texture->width; ++x) {
            const auto colour = static_cast<uint32_t>(bitmap.Pixel(x, y));
            // The colour holds red in its low byte, so 0x00FF8040 is written as 0x40, 0x80, 0xFF,
            // the order GL_RGB expects.
            texture->pixels[at++] = static_cast<uint8_t>(colour & 0xFF);
            texture->pixels[at++] = static_cast<uint8_t>((colour >> 8) & 0xFF);
            texture->pixels[at++] = static_cast<uint8_t>((colour >> 16) & 0xFF);
            // Alpha is a constant 255, fully opaque; nothing from the file goes into it.
            if (alpha) texture->pixels[at++] = 255;
        }
    }
    return texture;
}
