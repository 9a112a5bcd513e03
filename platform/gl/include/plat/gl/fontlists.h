// GL display lists of font glyphs, drawn from the GUI's font engine.
#pragma once

#include <cstdint>
#include <string>

namespace plat::gl {

struct FontSpec {
    std::string family;
    int pixelHeight = 16;
    bool bold = false;
    bool italic = false;
};

// Compiles list base + i for the ANSI code first + i: the glyph as a glBitmap
// of 1-bit pixels that advances the raster position by the glyph's width.
// Needs the GUI application and a current context; false without them.
bool UseFontBitmaps(const FontSpec& font, uint32_t first, uint32_t count, uint32_t base);

}  // namespace plat::gl
