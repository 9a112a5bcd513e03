/*
 * Packs one pixel's four bytes into a 32-bit value, the first stored byte lowest, and gives 0
 * outside the image.
 */
#include "plat/gl/context.h"

namespace plat::gl {

uint32_t Image::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    // Covers a buffer shorter than the dimensions imply.
    if (offset + 4 > rgba.size()) return 0;
    return static_cast<uint32_t>(rgba[offset]) | static_cast<uint32_t>(rgba[offset + 1]) << 8 |
           static_cast<uint32_t>(rgba[offset + 2]) << 16 | static_cast<uint32_t>(rgba[offset + 3]) << 24;
}

}  // namespace plat::gl
