/*
 * Works on raw pixel arrays whose rows are packed without padding: flips, copies, rotates, shrinks
 * and gamma-corrects them, sizes and trims block-compressed mip chains, and turns heights into
 * normal maps. Some functions rewrite the caller's array in place; those that yield a new image
 * return a malloc buffer that the caller must free, or null on bad input or failed allocation. One
 * byte-count helper validates the dimensions for the uncompressed work, and its 0 means there is
 * nothing to do. The normal map halver also takes over its input and frees it. The last function
 * settles a height map's size and passes it to the render API for upload.
 */
#include "veyra/render/imageops.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "veyra/render/renderapi.h"

namespace {

// Each factor is widened before multiplying, because 30000 by 30000 by 4 is 3.6 billion and would
// overflow a 32-bit int. Callers rely on 0 for a zero or negative dimension.
size_t ImageBytes(int width, int height, int bytes) {
    if (width <= 0 || height <= 0 || bytes <= 0) return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytes);
}

// malloc(0) may return null, so at least one byte is requested; null then means only that
// allocation failed.
uint8_t* Allocate(size_t bytes) { return static_cast<uint8_t*>(std::malloc(bytes > 0 ? bytes : 1)); }

// A power of two has a single set bit, so clearing the lowest one leaves 0: 8 & 7 is 0, but 12 &
// 11 is 8. The sign test keeps out 0, which would pass the bit test.
bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// A power of two stays; one more than a power of two loses one; 0 otherwise.
int BumpSide(int n) {
    if (IsPowerOfTwo(n)) return n;
    if (n > 2 && IsPowerOfTwo(n - 1)) return n - 1;
    return 0;
}

}  // namespace

// Swaps rows from both ends towards the middle; with 5 rows, 0 and 4 then 1 and 3 change places
// and row 2 stays. If the scratch row can't be allocated, the image is left as it was.
void VeyFlipImageRows(uint8_t* pixels, int width, int height, int bytes) {
    if (pixels == nullptr || ImageBytes(width, height, bytes) == 0) return;
    const size_t row = static_cast<size_t>(width) * static_cast<size_t>(bytes);
    uint8_t* scratch = Allocate(row);
    if (scratch == nullptr) return;
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels + static_cast<size_t>(top) * row;
        uint8_t* b = pixels + static_cast<size_t>(bottom) * row;
        std::memcpy(scratch, a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, scratch, row);
    }
    std::free(scratch);
}

void VeySwapRedBlue(uint8_t* pixels, int width, int height, int bytes) {
    // The swap touches the byte two past the pixel's start, so pixels of fewer than three bytes
    // are left alone. A fourth byte is never changed.
    if (pixels == nullptr || bytes < 3) return;
    const size_t total = ImageBytes(width, height, bytes);
    for (size_t i = 0; i < total; i += static_cast<size_t>(bytes)) {
        const uint8_t red = pixels[i];
        pixels[i] = pixels[i + 2];
        pixels[i + 2] = red;
    }
}

// The two buffers must not overlap, since memcpy does the work.
void VeyCopyImage(uint8_t* target, const uint8_t* source, int width, int height, int bytes) {
    const size_t total = ImageBytes(width, height, bytes);
    if (target != nullptr && source != nullptr && total > 0) std::memcpy(target, source, total);
}

// Cuts out a rectangle and packs its rows tightly. The source height isn't passed, so the caller
// must ensure that rows y to y + height - 1 exist. With a source 8 wide, 4 bytes a pixel, x 2 and
// y 1, copying starts at byte 1 * 32 + 8 = 40.
uint8_t* VeyCopySubImage(const uint8_t* source, int sourceWidth, int bytes, int x, int y, int width, int height) {
    if (source == nullptr || x < 0 || y < 0 || x + width > sourceWidth) return nullptr;
    const size_t total = ImageBytes(width, height, bytes);
    if (total == 0) return nullptr;
    uint8_t* out = Allocate(total);
    if (out == nullptr) return nullptr;
    const size_t row = static_cast<size_t>(width) * static_cast<size_t>(bytes);
    const size_t sourceRow = static_cast<size_t>(sourceWidth) * static_cast<size_t>(bytes);
    for (int i = 0; i < height; ++i)
        std::memcpy(out + static_cast<size_t>(i) * row,
                    source + static_cast<size_t>(y + i) * sourceRow + static_cast<size_t>(x) * bytes, row);
    return out;
}

// Only square images are accepted, so the result keeps the same dimensions. Even a rotation of
// zero turns returns a new buffer.
uint8_t* VeyRotateImage(const uint8_t* pixels, int width, int height, int bytes, int quarterTurns) {
    if (pixels == nullptr || width != height) return nullptr;
    const size_t total = ImageBytes(width, height, bytes);
    if (total == 0) return nullptr;
    uint8_t* out = Allocate(total);
    if (out == nullptr) return nullptr;
    const int n = width;
    // C++ remainders keep the sign, so 4 is added before the second remainder: -1 becomes 3 and 5
    // becomes 1.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            int row = i, column = j;
            // With n = 3, the pixel at row 0, column 0 goes to (0, 2) after one turn, (2, 2) after
            // two and (2, 0) after three.
            if (turns == 1) row = j, column = n - 1 - i;
            if (turns == 2) row = n - 1 - i, column = n - 1 - j;
            if (turns == 3) row = n - 1 - j, column = i;
            std::memcpy(out + (static_cast<size_t>(row) * n + column) * bytes,
                        pixels + (static_cast<size_t>(i) * n + j) * bytes, static_cast<size_t>(bytes));
        }
    }
    return out;
}

// Averages factor by factor squares of four-byte pixels, rounding down. Leftover columns and rows
// are ignored: width 10 with factor 4 gives 2 columns, and source columns 8 and 9 are not read.
uint8_t* VeyBoxFilterImage(int width, int height, const uint8_t* pixels, int factor) {
    if (pixels == nullptr || factor <= 0) return nullptr;
    const int newWidth = width / factor, newHeight = height / factor;
    const size_t total = ImageBytes(newWidth, newHeight, 4);
    if (total == 0) return nullptr;
    uint8_t* out = Allocate(total);
    if (out == nullptr) return nullptr;
    const uint32_t area = static_cast<uint32_t>(factor) * static_cast<uint32_t>(factor);
    for (int i = 0; i < newHeight; ++i) {
        for (int j = 0; j < newWidth; ++j) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int di = 0; di < factor; ++di) {
                const uint8_t* row = pixels + (static_cast<size_t>(i * factor + di) * width + j * factor) * 4;
                for (int dj = 0; dj < factor; ++dj)
                    for (int c = 0; c < 4; ++c) sum[c] += row[dj * 4 + c];
            }
            uint8_t* target = out + (static_cast<size_t>(i) * newWidth + j) * 4;
            for (int c = 0; c < 4; ++c) target[c] = static_cast<uint8_t>(sum[c] / area);
        }
    }
    return out;
}

// Averages each 2 by 2 square into one pixel. An odd last row or column is dropped, and a side of
// 1 halves to 0, which returns null.
uint8_t* VeyHalveImage(int width, int height, int bytes, const uint8_t* pixels) {
    if (pixels == nullptr || bytes < 1 || bytes > 4) return nullptr;
    const int newWidth = width / 2, newHeight = height / 2;
    const size_t total = ImageBytes(newWidth, newHeight, bytes);
    if (total == 0) return nullptr;
    uint8_t* out = Allocate(total);
    if (out == nullptr) return nullptr;
    const size_t row = static_cast<size_t>(width) * bytes;
    for (int i = 0; i < newHeight; ++i) {
        for (int j = 0; j < newWidth; ++j) {
            const uint8_t* a = pixels + static_cast<size_t>(2 * i) * row + static_cast<size_t>(2 * j) * bytes;
            const uint8_t* b = a + bytes;
            const uint8_t* c = a + row;
            const uint8_t* d = c + bytes;
            uint8_t* target = out + (static_cast<size_t>(i) * newWidth + j) * bytes;
            for (int k = 0; k < bytes; ++k) {
                // In two-byte pixels each byte holds two four-bit values, averaged apart so that
                // one can't spill into the other. For 0x10, 0x20, 0x20, 0x20 the high halves give
                // 7 / 4 = 1 and the result is 0x10; averaging whole bytes would give 0x1C.
                if (bytes == 2) {
                    const int low = ((a[k] & 15) + (b[k] & 15) + (c[k] & 15) + (d[k] & 15)) / 4;
                    const int high = ((a[k] >> 4) + (b[k] >> 4) + (c[k] >> 4) + (d[k] >> 4)) / 4;
                    target[k] = static_cast<uint8_t>((high << 4) | low);
                } else {
                    target[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k]) >> 2);
                }
            }
        }
    }
    return out;
}

// Counts 4 by 4 blocks, rounding up, so 5 by 3 takes two blocks: 32 bytes for kind 4, otherwise
// 16. Sides below 1 count as 1 because the chain loops let the shorter side reach 0 first.
size_t VeyCompressedLevelSize(int width, int height, int blockKind) {
    const size_t w = static_cast<size_t>(width < 1 ? 1 : width);
    const size_t h = static_cast<size_t>(height < 1 ? 1 : height);
    return (w + 3) / 4 * ((h + 3) / 4) * (blockKind == 4 ? 16 : 8);
}

int VeyCompressedLevelCount(int width, int height) {
    int levels = 0;
    // Runs until both sides are 0, so the longer side sets the count: 8 by 2 goes through 8x2,
    // 4x1, 2x0 and 1x0, four levels.
    for (int w = width, h = height; w != 0 || h != 0; w /= 2, h /= 2) ++levels;
    return levels;
}

// For 8 by 8 of kind 4 the levels take 64, 16, 16 and 16 bytes, 112 in all. No per-level headers
// are included.
size_t VeyCompressedChainSize(int width, int height, int blockKind) {
    if (width < 0 || height < 0) return 0;
    size_t total = 0;
    for (int w = width, h = height; w != 0 || h != 0; w /= 2, h /= 2) total += VeyCompressedLevelSize(w, h, blockKind);
    return total;
}

uint8_t* VeyDropMipLevels(int width, int height, int blockKind, const uint8_t* chain, size_t chainBytes, int levels,
                          int headerBytes, size_t* newBytes) {
    // Cleared first, so every failure below reports 0 bytes.
    if (newBytes != nullptr) *newBytes = 0;
    if (chain == nullptr || width < 0 || height < 0 || levels < 0 || headerBytes < 0) return nullptr;
    // At least one level must remain after the drop.
    if (levels >= VeyCompressedLevelCount(width, height)) return nullptr;
    size_t start = 0;
    int w = width, h = height;
    // Each skipped level counts its header as well as its data: dropping one level of an 8 by 8
    // kind 4 chain with 4-byte headers starts the copy at 4 + 64 = 68. The kept levels retain
    // their headers.
    for (int level = 0; level < levels; ++level, w /= 2, h /= 2)
        start += static_cast<size_t>(headerBytes) + VeyCompressedLevelSize(w, h, blockKind);
    if (start >= chainBytes) return nullptr;
    const size_t kept = chainBytes - start;
    uint8_t* out = Allocate(kept);
    if (out == nullptr) return nullptr;
    std::memcpy(out, chain + start, kept);
    if (newBytes != nullptr) *newBytes = kept;
    return out;
}

void VeyGammaCorrect(int width, int height, int bytes, uint8_t* pixels, float gamma) {
    if (pixels == nullptr || gamma == 1.0f || !(gamma > 0.0f) || !std::isfinite(gamma)) return;
    const size_t total = ImageBytes(width, height, bytes);
    uint8_t table[256];
    // The table saves a pow call per byte. Results are cut, not rounded: with gamma 2, 64 becomes
    // 127. Every byte of a pixel goes through it, a fourth one included.
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<uint8_t>(std::pow(static_cast<double>(v) / 255.0, 1.0 / gamma) * 255.0);
    for (size_t i = 0; i < total; ++i) pixels[i] = table[pixels[i]];
}

float VeyImageAlphaMean(const uint8_t* pixels, int width, int height, int bytes) {
    const size_t count = ImageBytes(width, height, 1);
    // An image without a fourth byte, or with no pixels, counts as fully opaque.
    if (bytes < 4 || pixels == nullptr || count == 0) return 1.0f;
    double sum = 0;
    for (size_t i = 0; i < count; ++i) sum += pixels[i * static_cast<size_t>(bytes) + 3] / 255.0;
    return static_cast<float>(sum / static_cast<double>(count));
}

uint8_t* VeyHeightToNormalMap(const uint8_t* heights, int width, int height, int rowLength, int rows, float scale) {
    if (heights == nullptr || width > rowLength || height > rows) return nullptr;
    const size_t total = ImageBytes(width, height, 4);
    if (total == 0) return nullptr;
    uint8_t* out = Allocate(total);
    if (out == nullptr) return nullptr;
    auto at = [&](int i, int j) { return heights[static_cast<size_t>(i) * rowLength + j] / 255.0f; };
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            const float h0 = at(i, j);
            // Neighbours wrap at the source's full size, not the output's. With width 4 and
            // rowLength 5, column 3 reads the real column 4; with rowLength 4 it wraps to column
            // 0.
            const float hr = at(i, (j + 1) % rowLength);
            const float hd = at((i + 1) % rows, j);
            const float dx = (h0 - hr) * scale;
            const float dy = (h0 - hd) * scale;
            const float length = std::sqrt(dx * dx + dy * dy + 1.0f);
            uint8_t* target = out + (static_cast<size_t>(i) * width + j) * 4;
            // The component pointing out of the surface goes in the first byte. Components from -1
            // to 1 map to 1 to 255, so flat ground is stored as 255, 128, 128.
            target[0] = static_cast<uint8_t>(static_cast<int>(127.0f / length + 128.0f));
            target[1] = static_cast<uint8_t>(static_cast<int>(127.0f * -dx / length + 128.0f));
            target[2] = static_cast<uint8_t>(static_cast<int>(127.0f * dy / length + 128.0f));
            target[3] = 255;
        }
    }
    return out;
}

// Takes ownership of normals and frees it on every path, so the caller must not use it afterwards.
uint8_t* VeyDownsampleNormalMap(uint8_t* normals, int width, int height, int newWidth, int newHeight) {
    if (normals == nullptr) return nullptr;
    const size_t total = ImageBytes(newWidth, newHeight, 4);
    // The + 1 admits a side of 1 that stays 1, and odd sides rounded up; the remainders below then
    // wrap the missing neighbour to index 0.
    if (total == 0 || width <= 0 || height <= 0 || newWidth * 2 > width + 1 || newHeight * 2 > height + 1) {
        std::free(normals);
        return nullptr;
    }
    uint8_t* out = Allocate(total);
    if (out == nullptr) {
        std::free(normals);
        return nullptr;
    }
    for (int ni = 0; ni < newHeight; ++ni) {
        for (int nj = 0; nj < newWidth; ++nj) {
            const int i = ni * 2, j = nj * 2;
            const int rows[4] = {i, i, (i + 1) % height, (i + 1) % height};
            const int columns[4] = {j, (j + 1) % width, j, (j + 1) % width};
            float a = 0, b = 0, c = 0;
            for (int k = 0; k < 4; ++k) {
                const uint8_t* p = normals + (static_cast<size_t>(rows[k]) * width + columns[k]) * 4;
                const float weight = p[3] / 255.0f;
                a += (p[0] / 127.0f - 1.0f) * weight;
                b += (p[1] / 127.0f - 1.0f) * weight;
                c += (p[2] / 127.0f - 1.0f) * weight;
            }
            const float length = std::sqrt(a * a + b * b + c * c);
            float x = 1, y = 0, z = 0;
            // If the weighted normals cancel out, the straight-out normal set above stands,
            // avoiding a division by zero.
            if (length != 0.0f) x = a / length, y = b / length, z = c / length;
            uint8_t* target = out + (static_cast<size_t>(ni) * newWidth + nj) * 4;
            target[0] = static_cast<uint8_t>(static_cast<int>(x * 127.0f + 128.0f));
            target[1] = static_cast<uint8_t>(static_cast<int>(y * 127.0f + 128.0f));
            target[2] = static_cast<uint8_t>(static_cast<int>(z * 127.0f + 128.0f));
            // The fourth byte records how well the four normals agree: it falls as they diverge,
            // and later weights this texel if the map is halved again.
            target[3] = length / 4.0f > 1.0f ? 255 : static_cast<uint8_t>(static_cast<int>(length / 4.0f * 255.0f));
        }
    }
    std::free(normals);
    return out;
}

// Accepts sides that are a power of two or one more, so 65 becomes 64 and 66 is refused. Returns 0
// with width and height untouched on refusal; otherwise they receive the reduced size.
int VeyPrepareBumpMap(const uint8_t* heights, float scale, int& width, int& height, int mode) {
    const int newWidth = BumpSide(width), newHeight = BumpSide(height);
    if (heights == nullptr || newWidth == 0 || newHeight == 0) return 0;
    // The original size must be saved before the references are overwritten, since the upload
    // needs it to step through the source rows.
    const int sourceWidth = width, sourceHeight = height;
    width = newWidth;
    height = newHeight;
    veyUploadNormalMap(heights, newWidth, newHeight, sourceWidth, sourceHeight, scale, mode != 0);
    return 1;
}
