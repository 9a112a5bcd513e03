// Game pictures (TGA images and layered textures) composed into an
// uncompressed 24-bit BMP in a memory stream, layer over layer, and loaded
// into bitmaps for ordinary image controls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "exobase/exostring.h"

namespace plat::rtl { class TMemoryStream; }
namespace plat::ui { class TBitmap; }

// The largest picture side the editor composes (loading-screen pictures are the largest).
inline constexpr int kMaxPictureSide = 4096;

// Draws width x height pixels of a source (`sourceWidth` x `sourceHeight`
// pixels of 24 or 32 bits, `sourceBytes` bytes) into the stream's BMP. An
// empty stream gets a new image of the requested size, the width rounded up
// to even; a stream that holds an image of another size is left alone. The
// source's last rows and right-hand columns are drawn; a column past its
// right edge is black. A 32-bit pixel of alpha 0 keeps the image's pixel
// (black in a new image); any other alpha replaces it. False when nothing was
// drawn: no stream or source, bad sizes, a source smaller than the request,
// too few source bytes, or another pixel depth.
bool ComposeBMP(plat::rtl::TMemoryStream* stream, int width, int height, const uint8_t* pixels, int bitsPerPixel,
                int sourceHeight, int sourceWidth, uint64_t sourceBytes);

// Draws the TGA of that name (a width or height of 0: the image's own); true
// when the image was there and readable, even when it was too small to draw.
bool ComposeBMPFromTGA(plat::rtl::TMemoryStream* stream, int width, int height, const CExoString& resRef);

// A new bitmap holding the TGA of that name, or null when no such TGA exists.
std::unique_ptr<plat::ui::TBitmap> LoadTGAToBitmap(int width, int height, const CExoString& resRef);

// Rewinds the stream and loads the bitmap from it.
void LoadBitmapFromStream(plat::rtl::TMemoryStream* stream, plat::ui::TBitmap* bitmap);
