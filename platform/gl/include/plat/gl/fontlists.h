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

enum class OutlineFormat { Lines = 0, Polygons = 1 };

// The cell of one outline glyph in em units (an em is 1).
struct GlyphMetrics {
    float blackBoxX = 0, blackBoxY = 0;
    float originX = 0, originY = 0;  // top left of the black box
    float cellIncX = 0, cellIncY = 0;
};

// Compiles list base + i for the ANSI code first + i as the glyph outline in
// em units: curves flattened to within `deviation`, the front face tessellated
// with the non-zero winding rule at z = 0 and, with `extrusion` > 0, a back face
// at z = -extrusion and the sides; or each contour as a line loop. Each list
// ends by translating by the glyph's advance. metrics receives count entries
// when not null. Needs the GUI application and a current context.
bool UseFontOutlines(const FontSpec& font, uint32_t first, uint32_t count, uint32_t base, float deviation,
                     float extrusion, OutlineFormat format, GlyphMetrics* metrics);

}  // namespace plat::gl
