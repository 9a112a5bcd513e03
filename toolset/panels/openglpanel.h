// The OpenGL panel: a private GL context of its own, outside the engine, that
// a form draws into from the panel's OnInit, OnResize and OnPaint events;
// outline and bitmap fonts as display lists, BMP files as pixel buffers,
// printing, saving as a bitmap and extension queries.
//
// The context is made when the panel first gets a parent: assign the events
// and properties (and the bounds) before SetParent.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/gl/fontlists.h"
#include "plat/ui/glhost.h"
#include "plat/ui/graphics.h"

enum TPFDPixelTypes { f_PFD_TYPE_RGBA = 0, f_PFD_TYPE_COLORINDEX = 1 };

enum TPFDFlags {
    f_PFD_DRAW_TO_WINDOW = 0,
    f_PFD_DRAW_TO_BITMAP = 1,
    f_PFD_SUPPORT_GDI = 2,
    f_PFD_SUPPORT_OPENGL = 3,
    f_PFD_GENERIC_ACCELERATED = 4,
    f_PFD_GENERIC_FORMAT = 5,
    f_PFD_NEED_PALETTE = 6,
    f_PFD_NEED_SYSTEM_PALETTE = 7,
    f_PFD_DOUBLEBUFFER = 8,
    f_PFD_STEREO = 9,
    f_PFD_SWAP_LAYER_BUFFERS = 10,
};
using TPFDFlagSet = std::bitset<11>;
TPFDFlagSet PFDFlagSet(std::initializer_list<TPFDFlags> flags);

enum TOpenGLSwapBuffers { Auto, Manual };
enum TOpenGLPrintScale { pglNone, pglPrintToFit, pglProportional };
enum TFont3DFormat { f_WGL_FONT_LINES = 0, f_WGL_FONT_POLYGONS = 1 };

// The pixel-format descriptor the properties give; every field not listed is 0.
struct PixelFormatDescriptor {
    uint16_t size = 40;
    uint16_t version = 1;
    uint32_t flags = 0;
    uint8_t pixelType = 0;
    uint8_t colorBits = 0;
    uint8_t depthBits = 0;
};
// The descriptor flags of the set (support-GDI with element 2, else double buffer).
uint32_t DescriptorFlags(const TPFDFlagSet& flags);
// The set a panel keeps when `given` is assigned over `previous`: of elements
// 2 and 8 exactly one stays, the newly given one when both are given, the
// partner of the previous choice when neither is.
TPFDFlagSet AssignPFDFlags(const TPFDFlagSet& previous, const TPFDFlagSet& given);

struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
    bool operator==(const PaletteEntry&) const = default;
};
struct PaletteChannels {
    int redBits = 0, redShift = 0, greenBits = 0, greenShift = 0, blueBits = 0, blueShift = 0;
};
// Entry i of the logical palette of a palette-based format: each channel's
// field of i scaled to 0..255.
PaletteEntry PaletteColor(uint32_t index, const PaletteChannels& channels);
// The 2 ^ colorBits entries of that palette; empty above 16 bits (too large
// to allocate) or below 1.
std::vector<PaletteEntry> LogicalPalette(int colorBits, const PaletteChannels& channels);

struct OpenGLFont3D {
    int firstCode = 0;
    int glyphCount = 0;
    uint32_t listBase = 0;
    float extrusion = 0.0f;
    std::vector<plat::gl::GlyphMetrics> metrics;  // one per glyph
};
struct OpenGLFont2D {
    int firstCode = 0;
    int glyphCount = 0;
    uint32_t listBase = 0;
};
struct BMPTexture {
    uint32_t textureName = 0;  // for the caller
    int components = 3;
    int width = 0;
    int height = 0;
    uint32_t format = 0;  // GL_RGB or GL_RGBA
    uint32_t type = 0;    // GL_UNSIGNED_BYTE
    std::vector<uint8_t> pixels;  // bottom row first
};

// Where a panel's picture of bitmapWidth x bitmapHeight lands on a page.
struct PrintPage {
    int pageWidth = 0, pageHeight = 0;
    int pixelsPerInchX = 0, pixelsPerInchY = 0;
};
plat::ui::TRect PrintRect(TOpenGLPrintScale scale, int bitmapWidth, int bitmapHeight, const PrintPage& page,
                          int screenPixelsPerInch);

class TOpenGLPanel : public plat::ui::TGLHost {
    PLAT_CLASS(TOpenGLPanel, plat::ui::TGLHost)
public:
    explicit TOpenGLPanel(plat::rtl::TComponent* owner);
    ~TOpenGLPanel() override;

    bool MakeOpenGLPanelCurrent();
    void MakeOpenGLPanelNotCurrent();
    void SwapBuffers();
    bool PanelShareLists(TOpenGLPanel* other);

    // The panel's own fonts, rebuilt from the properties.
    void Create3DFont();
    void Create2DFont();
    // New fonts; null for a null font, no display lists, or a range that holds
    // no character code (codes above 255 are cut off). Free with Delete3DFont.
    std::unique_ptr<OpenGLFont3D> Create3DFont(const plat::ui::TFont* font, int firstCode, TFont3DFormat format,
                                               float extrusion, float deviation, int glyphCount);
    std::unique_ptr<OpenGLFont2D> Create2DFont(const plat::ui::TFont* font, int firstCode, int glyphCount);
    void Delete3DFont(std::unique_ptr<OpenGLFont3D>& font);
    void Delete2DFont(std::unique_ptr<OpenGLFont2D>& font);
    const OpenGLFont3D* Font3D() const { return font3D_.get(); }
    const OpenGLFont2D* Font2D() const { return font2D_.get(); }

    // ANSI text; nothing for a null font, an empty text or any character
    // outside the font's range.
    void Draw3DText(std::string_view text);
    void Draw3DText(std::string_view text, const OpenGLFont3D* font);
    void Draw2DText(std::string_view text);
    void Draw2DText(std::string_view text, const OpenGLFont2D* font);
    // Width, height and depth in em units; unchanged for a null font or array
    // or an empty text, zeros for a character outside the range.
    void Get3DTextSize(std::string_view text, double size[3]);
    void Get3DTextSize(std::string_view text, const OpenGLFont3D* font, double size[3]);

    // Null when the file is no complete BMP.
    std::unique_ptr<BMPTexture> LoadBMPTexture(std::string_view fileName, bool alpha);
    // Prints the panel's picture as a PDF (Printer()); false when nothing was written.
    bool PrintOpenGLPanel();
    bool SaveOpenGLPanelToFile(std::string_view fileName);
    bool QueryOpenGLExtention(std::string_view extension);
    int GetDisplayBPP() const;
    // Display modes are never changed here: false.
    bool SetDisplayBPP(int bits);

    // The panel's picture: OnPaint drawn and read back.
    bool PaintToBitmap(plat::ui::TBitmap& bitmap);

    const TPFDFlagSet& PFDFlags() const { return pfdFlags_; }
    void SetPFDFlags(const TPFDFlagSet& flags) { pfdFlags_ = AssignPFDFlags(pfdFlags_, flags); }
    bool DoubleBuffered() const { return doubleBuffered_; }
    PixelFormatDescriptor Descriptor() const;
    // False until the context was made.
    bool HasContext() const { return context_ != nullptr; }

    bool Render() override;

    TPFDPixelTypes PixelType = f_PFD_TYPE_RGBA;
    uint8_t cColorBits = 32;
    uint8_t cDepthBits = 32;
    TOpenGLSwapBuffers GLSwapBuffers = Auto;
    TOpenGLPrintScale PrintScale = pglProportional;
    int PixelsPerInch = 96;
    bool Font3D_Enabled = false;
    plat::ui::TFont Font3D_Type;
    int Font3D_FirstGylph = 32;
    int Font3D_NumGylph = 96;
    float Font3D_MaxDeviation = 0.0f;
    float Font3D_Extrustion = 0.1f;
    TFont3DFormat Font3D_Format = f_WGL_FONT_POLYGONS;
    bool Font2D_Enabled = false;
    plat::ui::TFont Font2D_Type;
    int Font2D_FirstGylph = 32;
    int Font2D_NumGylph = 96;

    plat::ui::TNotifyEvent OnPreInit, OnInit, OnResize;  // OnPaint is the host's

protected:
    // Only the private context of CreateContext is used.
    plat::gl::Context* MakeContext(plat::gl::Surface*) override { return nullptr; }
    void GeometryChanged() override;
    void WndProc(plat::ui::TMessage& message) override;

private:
    bool CreateContext();
    bool BuildPalette(const plat::gl::PixelFormatDescription& described);
    void DestroyContext();
    void ShowFailure(const char* call);

    plat::gl::Context* context_ = nullptr;  // private; the host holds and deletes it
    std::vector<PaletteEntry> palette_;  // empty: no palette (always, on this platform)
    TPFDFlagSet pfdFlags_;
    bool doubleBuffered_ = false;
    std::unique_ptr<OpenGLFont3D> font3D_;
    std::unique_ptr<OpenGLFont2D> font2D_;
    int lastWidth_ = -1, lastHeight_ = -1;
};
