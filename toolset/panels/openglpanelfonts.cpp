// The OpenGL panel's fonts: glyph display lists from the GUI's font engine,
// text drawn by calling them, and text extents from the outline metrics.
#include <GL/glew.h>

#include <cstdlib>

#include "openglpanel.h"
#include "plat/rtl/sysutils.h"

using namespace plat;

namespace {

constexpr int kCodeCount = 256;  // text is ANSI bytes

// The glyph range that character codes can reach; false when none.
bool ClampRange(int firstCode, int& glyphCount) {
    // A first code of 200 with 96 glyphs is cut to 56, the codes 200 to 255, because one text byte
    // cannot name a higher code. The count is changed in the caller's variable, so list
    // allocation, glyph building and the font record all use the cut value.
    if (firstCode < 0 || firstCode >= kCodeCount || glyphCount <= 0) return false;
    glyphCount = std::min(glyphCount, kCodeCount - firstCode);
    return true;
}

// The sign of the height is dropped, so -16 and 16 both ask for 16 pixels.
gl::FontSpec SpecOf(const ui::TFont& font) {
    gl::FontSpec spec;
    spec.family = rtl::ToUtf8(font.Name());
    spec.pixelHeight = std::abs(font.Height());
    spec.bold = (font.Style() & ui::fsBold) != 0;
    spec.italic = (font.Style() & ui::fsItalic) != 0;
    return spec;
}

// True when every character of the text has a glyph in the range.
bool InRange(std::string_view text, int firstCode, int glyphCount) {
    // Empty text counts as out of range, so the draw methods return before they touch GL state.
    if (text.empty()) return false;
    for (char c : text) {
        // Going through unsigned char keeps bytes above 127 positive. Where char is signed, byte
        // 0xE9 would otherwise become -23 and fail the range test.
        const int code = static_cast<unsigned char>(c);
        if (code < firstCode || code >= firstCode + glyphCount) return false;
    }
    return true;
}

// GL adds the list base to each byte, so the base is moved down by firstCode: with listBase 101
// and firstCode 32 it becomes 69, and 'A' (65) calls list 134, the 34th of the font. If firstCode
// is the larger, the unsigned subtraction wraps and GL's addition wraps it back. The base stays
// changed afterwards, so callers save it first.
void CallLists(std::string_view text, uint32_t listBase, int firstCode) {
    glListBase(listBase - static_cast<uint32_t>(firstCode));
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
}

}  // namespace

// The lists go into whichever GL context is current. This method does not select the panel's own,
// so the caller has to do that first.
std::unique_ptr<OpenGLFont3D> TOpenGLPanel::Create3DFont(const ui::TFont* font, int firstCode, TFont3DFormat format,
                                                         float extrusion, float deviation, int glyphCount) {
    if (font == nullptr || !ClampRange(firstCode, glyphCount)) return nullptr;
    const GLuint base = glGenLists(glyphCount);
    if (base == 0) return nullptr;
    auto record = std::make_unique<OpenGLFont3D>();
    record->firstCode = firstCode;
    record->glyphCount = glyphCount;
    record->listBase = base;
    record->extrusion = extrusion;
    // The array gets its full size before the outlines are built, because only its raw pointer is
    // passed on, with no length of its own.
    record->metrics.resize(static_cast<size_t>(glyphCount));
    const auto outline = format == f_WGL_FONT_LINES ? gl::OutlineFormat::Lines : gl::OutlineFormat::Polygons;
    if (!gl::UseFontOutlines(SpecOf(*font), static_cast<uint32_t>(firstCode), static_cast<uint32_t>(glyphCount), base,
                             deviation, extrusion, outline, record->metrics.data())) {
        glDeleteLists(base, glyphCount);
        return nullptr;
    }
    return record;
}

std::unique_ptr<OpenGLFont2D> TOpenGLPanel::Create2DFont(const ui::TFont* font, int firstCode, int glyphCount) {
    if (font == nullptr || !ClampRange(firstCode, glyphCount)) return nullptr;
    const GLuint base = glGenLists(glyphCount);
    if (base == 0) return nullptr;
    if (!gl::UseFontBitmaps(SpecOf(*font), static_cast<uint32_t>(firstCode), static_cast<uint32_t>(glyphCount),
                            base)) {
        // The reserved lists have no record yet, so they must be given back here or nothing could
        // free them later.
        glDeleteLists(base, glyphCount);
        return nullptr;
    }
    auto record = std::make_unique<OpenGLFont2D>();
    record->firstCode = firstCode;
    record->glyphCount = glyphCount;
    record->listBase = base;
    return record;
}

// The old font goes first, so a failed rebuild leaves font3D_ null and the text methods that use
// it do nothing.
void TOpenGLPanel::Create3DFont() {
    Delete3DFont(font3D_);
    font3D_ = Create3DFont(&Font3D_Type, Font3D_FirstGylph, Font3D_Format, Font3D_Extrustion, Font3D_MaxDeviation,
                           Font3D_NumGylph);
}

void TOpenGLPanel::Create2DFont() {
    Delete2DFont(font2D_);
    font2D_ = Create2DFont(&Font2D_Type, Font2D_FirstGylph, Font2D_NumGylph);
}

// The record is dropped and the caller's pointer becomes null even when GL no longer knows the
// lists. As with creation, the context that holds the lists must be current.
void TOpenGLPanel::Delete3DFont(std::unique_ptr<OpenGLFont3D>& font) {
    if (font && glIsList(font->listBase)) glDeleteLists(font->listBase, font->glyphCount);
    font.reset();
}

void TOpenGLPanel::Delete2DFont(std::unique_ptr<OpenGLFont2D>& font) {
    if (font && glIsList(font->listBase)) glDeleteLists(font->listBase, font->glyphCount);
    font.reset();
}

void TOpenGLPanel::Draw3DText(std::string_view text) { Draw3DText(text, font3D_.get()); }

void TOpenGLPanel::Draw3DText(std::string_view text, const OpenGLFont3D* font) {
    if (font == nullptr || !InRange(text, font->firstCode, font->glyphCount)) return;
    glPushAttrib(GL_LIST_BIT);
    GLint winding = GL_CCW;
    // GL_LIST_BIT covers the list base but not the front-face winding, so the winding is read and
    // put back by hand in case a glyph list changes it.
    glGetIntegerv(GL_FRONT_FACE, &winding);
    CallLists(text, font->listBase, font->firstCode);
    glFrontFace(static_cast<GLenum>(winding));
    glPopAttrib();
}

void TOpenGLPanel::Draw2DText(std::string_view text) { Draw2DText(text, font2D_.get()); }

void TOpenGLPanel::Draw2DText(std::string_view text, const OpenGLFont2D* font) {
    if (font == nullptr || !InRange(text, font->firstCode, font->glyphCount)) return;
    glPushAttrib(GL_LIST_BIT);
    CallLists(text, font->listBase, font->firstCode);
    glPopAttrib();
}

void TOpenGLPanel::Get3DTextSize(std::string_view text, double size[3]) { Get3DTextSize(text, font3D_.get(), size); }

void TOpenGLPanel::Get3DTextSize(std::string_view text, const OpenGLFont3D* font, double size[3]) {
    if (font == nullptr || size == nullptr || text.empty()) return;
    // Empty text has already returned above, so a failure here means a character without a glyph.
    // That also keeps the metrics index below within bounds.
    if (!InRange(text, font->firstCode, font->glyphCount)) {
        size[0] = size[1] = size[2] = 0.0;
        return;
    }
    double width = 0.0, height = 0.0;
    for (size_t i = 0; i < text.size(); ++i) {
        const gl::GlyphMetrics& glyph =
            font->metrics[static_cast<size_t>(static_cast<unsigned char>(text[i]) - font->firstCode)];
        // Every character but the last counts with its full advance, the last with its inked box,
        // so no trailing gap is added. For "AB" the width is the advance of A plus the box width
        // of B.
        if (i + 1 < text.size()) {
            width += glyph.cellIncX;
            height += glyph.cellIncY;
        } else {
            width += glyph.blackBoxX;
            height += glyph.blackBoxY;
        }
    }
    size[0] = width;
    size[1] = height;
    size[2] = font->extrusion;
}
