#pragma once

// Operations on in-memory images: width x height pixels of a fixed number of
// bytes, bottom row first; colour bytes red, green, blue, alpha; two-byte
// pixels hold four 4-bit channels. Compressed images are mip chains of 4 x 4
// blocks (8 bytes a block for block kind 3, 16 for block kind 4), largest level
// first. Every new image comes from std::malloc; the caller frees it.

#include <cstddef>
#include <cstdint>

void VeyFlipImageRows(uint8_t* pixels, int width, int height, int bytes);
// Swaps the first and third byte of every pixel of 3 or more bytes.
void VeySwapRedBlue(uint8_t* pixels, int width, int height, int bytes);
void VeyCopyImage(uint8_t* target, const uint8_t* source, int width, int height, int bytes);
// width x height pixels from column x, row y of a source whose rows are sourceWidth long.
uint8_t* VeyCopySubImage(const uint8_t* source, int sourceWidth, int bytes, int x, int y, int width, int height);
// A square image turned by quarter turns (taken modulo 4); null for a non-square one.
uint8_t* VeyRotateImage(const uint8_t* pixels, int width, int height, int bytes, int quarterTurns);
// A 4-byte image reduced by the factor in both directions, each channel the
// integer mean of its factor x factor source pixels.
uint8_t* VeyBoxFilterImage(int width, int height, const uint8_t* pixels, int factor);
// Half the width and the height, each byte (each nibble of two-byte pixels) the
// mean of its four source values, rounded down.
uint8_t* VeyHalveImage(int width, int height, int bytes, const uint8_t* pixels);

// Bytes of one level of width x height (sides below 1 count as 1).
size_t VeyCompressedLevelSize(int width, int height, int blockKind);
// The levels of a whole chain from width x height down to 1 x 1.
int VeyCompressedLevelCount(int width, int height);
// The byte size of a whole chain, without level headers.
size_t VeyCompressedChainSize(int width, int height, int blockKind);
// A copy of the chain from the start of level `levels` (each level preceded by
// headerBytes) to the end of the chainBytes the caller holds. Null when the
// chain has no such level or its start lies beyond the bytes held.
uint8_t* VeyDropMipLevels(int width, int height, int blockKind, const uint8_t* chain, size_t chainBytes, int levels,
                          int headerBytes, size_t* newBytes);

// Every byte v becomes floor(255 (v / 255)^(1 / gamma)); gamma 1, or not a
// positive finite number, changes nothing.
void VeyGammaCorrect(int width, int height, int bytes, uint8_t* pixels, float gamma);
// The mean alpha in 0 ... 1; 1.0 below 4 bytes a pixel.
float VeyImageAlphaMean(const uint8_t* pixels, int width, int height, int bytes);
// A 4-byte normal map of width x height from one-byte heights in rows of
// rowLength, of which there are `rows`.
uint8_t* VeyHeightToNormalMap(const uint8_t* heights, int width, int height, int rowLength, int rows, float scale);
// A normal map of newWidth x newHeight from 2 x 2 blocks, the alpha telling how
// much the four normals agree. Frees the input.
uint8_t* VeyDownsampleNormalMap(uint8_t* normals, int width, int height, int newWidth, int newHeight);
// Checks a bump map's size (a power of two stays, one more loses its last
// column or row) and hands it to veyUploadNormalMap. 0 for any other size.
int VeyPrepareBumpMap(const uint8_t* heights, float scale, int& width, int& height, int mode);
