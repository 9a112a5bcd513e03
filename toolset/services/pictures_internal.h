// How a drawing into the stream's BMP ended, for the composers that tell a
// source too small to draw from one that cannot be drawn at all.
#pragma once
#include <cstdint>

namespace plat::rtl { class TMemoryStream; }

enum class ComposeResult { kDrawn, kTooSmall, kRefused };

ComposeResult ComposeBMPChecked(plat::rtl::TMemoryStream* stream, int width, int height, const uint8_t* pixels,
                                int bitsPerPixel, int sourceHeight, int sourceWidth, uint64_t sourceBytes);
