/*
 * Gives a panel its own OpenGL context and runs the owner's handlers with that context current.
 * The context is made when the window is created, after OnPreInit and before the fonts and OnInit;
 * resizing, painting and extension queries then need it to exist. These steps save the pair that
 * was current, switch to the panel's and put the old one back on leaving. The same paint handler
 * also serves printing and saving, which read the drawn pixels into a bitmap.
 */
#include "openglpanel.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/forms.h"
#include "plat/ui/printers.h"

using namespace plat;

namespace {

// The descriptor flag of each set element.
constexpr uint32_t kDescriptorFlag[11] = {
    0x00000004,  // draw to window
    0x00000008,  // draw to bitmap
    0x00000010,  // support GDI
    0x00000020,  // support OpenGL
    0x00001000,  // generic accelerated
    0x00000040,  // generic format
    0x00000080,  // need palette
    0x00000100,  // need system palette
    0x00000001,  // double buffer
    0x00000002,  // stereo
    0x00000800,  // swap layer buffers
};

// Restores the pair that was current before a panel made its own current,
// so that a panel drawing inside an engine frame leaves that frame drawing.
class CurrentPairGuard {
public:
    // Notes the current pair at construction, so a guard must be declared before the panel makes
    // its own context current.
    CurrentPairGuard() : surface_(gl::CurrentSurface()), context_(gl::CurrentContext()) {}
    ~CurrentPairGuard() {
        // If nothing was current before, or the old pair can no longer be made current, everything
        // is released so that the panel's context does not stay current by accident.
        if (context_ == nullptr || !gl::MakeCurrent(surface_, context_)) gl::MakeCurrent(nullptr, nullptr);
    }
    // A copy would restore the pair a second time, possibly after something else had become
    // current.
    CurrentPairGuard(const CurrentPairGuard&) = delete;
    CurrentPairGuard& operator=(const CurrentPairGuard&) = delete;

private:
    gl::Surface* surface_;
    gl::Context* context_;
};

}  // namespace

TPFDFlagSet PFDFlagSet(std::initializer_list<TPFDFlags> flags) {
    TPFDFlagSet set;
    for (TPFDFlags flag : flags) set.set(static_cast<size_t>(flag));
    return set;
}

// Combines the table's bits for the set elements, which works only while the enumerators keep the
// table's order. Draw to window, OpenGL support and double buffer give 0x04, 0x20 and 0x01,
// together 0x25.
uint32_t DescriptorFlags(const TPFDFlagSet& flags) {
    uint32_t result = 0;
    for (size_t element = 0; element < flags.size(); ++element) {
        if (element == f_PFD_SUPPORT_GDI || element == f_PFD_DOUBLEBUFFER) continue;
        if (flags.test(element)) result |= kDescriptorFlag[element];
    }
    // Exactly one of the two goes in: GDI support if it is set, even beside double buffer, and
    // double buffer otherwise, even when neither is set.
    result |= flags.test(f_PFD_SUPPORT_GDI) ? kDescriptorFlag[f_PFD_SUPPORT_GDI] : kDescriptorFlag[f_PFD_DOUBLEBUFFER];
    return result;
}

// Keeps GDI support and double buffer mutually exclusive, with one of them set in every result. If
// double buffer was on and GDI is added, double buffer is dropped; if double buffer is then the
// one taken away with nothing in its place, GDI support comes on.
TPFDFlagSet AssignPFDFlags(const TPFDFlagSet& previous, const TPFDFlagSet& given) {
    TPFDFlagSet result = given;
    const bool gdi = given.test(f_PFD_SUPPORT_GDI);
    const bool doubleBuffer = given.test(f_PFD_DOUBLEBUFFER);
    if (gdi && doubleBuffer) {
        // The one that was already there goes.
        if (previous.test(f_PFD_SUPPORT_GDI))
            result.reset(f_PFD_SUPPORT_GDI);
        else
            result.reset(f_PFD_DOUBLEBUFFER);
    } else if (!gdi && !doubleBuffer) {
        // The one that was not there comes.
        if (previous.test(f_PFD_SUPPORT_GDI))
            result.set(f_PFD_DOUBLEBUFFER);
        else
            result.set(f_PFD_SUPPORT_GDI);
    }
    return result;
}

// Cuts each channel out of the index and stretches it to 0 to 255. A 3-bit channel holding 5 gives
// 5 * 255 / 7, which is 182.
PaletteEntry PaletteColor(uint32_t index, const PaletteChannels& channels) {
    auto channel = [index](int bits, int shift) -> uint8_t {
        // Zero bits would make the mask 0 and divide by it, and a shift above 31 is undefined for
        // 32 bits. With at most 16 bits the product with 255 also fits.
        if (bits <= 0 || bits > 16 || shift < 0 || shift > 31) return 0;
        const uint32_t mask = (1u << bits) - 1u;
        return static_cast<uint8_t>(((index >> shift) & mask) * 255u / mask);
    };
    PaletteEntry entry;
    entry.red = channel(channels.redBits, channels.redShift);
    entry.green = channel(channels.greenBits, channels.greenShift);
    entry.blue = channel(channels.blueBits, channels.blueShift);
    return entry;
}

// One entry for each possible pixel value, so 8 bits give 256. A depth outside 1 to 16 gives an
// empty palette, which BuildPalette treats as failure.
std::vector<PaletteEntry> LogicalPalette(int colorBits, const PaletteChannels& channels) {
    std::vector<PaletteEntry> entries;
    if (colorBits < 1 || colorBits > 16) return entries;
    entries.resize(size_t{1} << colorBits);
    for (uint32_t i = 0; i < entries.size(); ++i) entries[i] = PaletteColor(i, channels);
    return entries;
}

// Places the bitmap at a margin of 0.18 inch, which is 54 dots at 300 per inch. A scale other than
// the two handled below keeps one printer dot per bitmap pixel.
ui::TRect PrintRect(TOpenGLPrintScale scale, int bitmapWidth, int bitmapHeight, const PrintPage& page,
                    int screenPixelsPerInch) {
    const int marginX = static_cast<int>(page.pixelsPerInchX * 0.18);
    const int marginY = static_cast<int>(page.pixelsPerInchY * 0.18);
    int width = bitmapWidth;
    int height = bitmapHeight;
    // Returning here also keeps the divisions below away from a zero width or height.
    if (bitmapWidth <= 0 || bitmapHeight <= 0) return ui::Bounds(marginX, marginY, 0, 0);
    if (scale == pglPrintToFit) {
        // The largest size of the bitmap's shape inside the printable area.
        const double availableWidth = std::max(0, page.pageWidth - 2 * marginX);
        const double availableHeight = std::max(0, page.pageHeight - 2 * marginY);
        // The tighter direction decides, so the shape is kept. For 800 by 600 on a page of 2400 by
        // 3000 dots at 300 per inch, 2292 by 2892 are available, the factor is 2.865 and the
        // result 2292 by 1719.
        const double factor = std::min(availableWidth / bitmapWidth, availableHeight / bitmapHeight);
        // The small addition stops a product that falls just short of a whole number from losing a
        // dot to floor.
        width = static_cast<int>(std::floor(bitmapWidth * factor + 1e-9));
        height = static_cast<int>(std::floor(bitmapHeight * factor + 1e-9));
    } else if (scale == pglProportional) {
        const int screen = screenPixelsPerInch < 1 ? 96 : screenPixelsPerInch;
        // Keeps the size the bitmap has on screen: 800 pixels at 96 per inch become 2500 dots at
        // 300 per inch.
        width = static_cast<int>(static_cast<double>(bitmapWidth) * page.pixelsPerInchX / screen);
        height = static_cast<int>(static_cast<double>(bitmapHeight) * page.pixelsPerInchY / screen);
    }
    return ui::Bounds(marginX, marginY, width, height);
}

// Starts with a double-buffered window format and no context; that comes with WM_CREATE, once
// OnPreInit has run.
TOpenGLPanel::TOpenGLPanel(rtl::TComponent* owner)
    : TGLHost(owner), pfdFlags_(PFDFlagSet({f_PFD_DRAW_TO_WINDOW, f_PFD_SUPPORT_OPENGL, f_PFD_DOUBLEBUFFER})) {
    // Floating-point exceptions are masked on this platform already.
    for (ui::TFont* font : {&Font3D_Type, &Font2D_Type}) {
        font->SetName(u"Arial");
        font->SetHeight(-9);
        font->SetCharset(0);
    }
}

TOpenGLPanel::~TOpenGLPanel() { DestroyContext(); }

// Reads the last error itself, so it has to be called straight after the failing call, before
// another one can replace the error.
void TOpenGLPanel::ShowFailure(const char* call) {
    ui::ShowMessage(rtl::FromUtf8(std::string(call) + std::to_string(gl::LastError())));
}

// Built afresh from the current properties, so a change made in OnPreInit still counts, while one
// made after the context exists does not alter it.
PixelFormatDescriptor TOpenGLPanel::Descriptor() const {
    PixelFormatDescriptor descriptor;
    descriptor.pixelType = static_cast<uint8_t>(PixelType);
    descriptor.colorBits = cColorBits;
    descriptor.depthBits = cDepthBits;
    descriptor.flags = DescriptorFlags(pfdFlags_);
    return descriptor;
}

// The steps depend on each other: a format is chosen, set on the surface and described before the
// context is created on it. context_ is assigned only at the end, so after any failure it is still
// null, which the other methods test.
bool TOpenGLPanel::CreateContext() {
    const PixelFormatDescriptor descriptor = Descriptor();
    gl::Surface* surface = ui::TGLHost::Surface();
    gl::PixelFormatRequest request;
    request.colorBits = descriptor.colorBits;
    request.depthBits = descriptor.depthBits;
    request.stencilBits = 0;
    // Of the descriptor's flags, double buffer is the one passed on in the request.
    request.doubleBuffer = (descriptor.flags & kDescriptorFlag[f_PFD_DOUBLEBUFFER]) != 0;
    const int format = gl::ChoosePixelFormat(surface, request);
    if (format == 0) {
        ShowFailure("ChoosePixelFormat:");
        return false;
    }
    if (!gl::SetPixelFormat(surface, format)) {
        ShowFailure("SetPixelFormat:");
        return false;
    }
    doubleBuffered_ = request.doubleBuffer;
    gl::PixelFormatDescription described;
    gl::DescribePixelFormat(surface, format, &described);
    // The platform's one format is never palette-based.
    if (described.needPalette && !BuildPalette(described)) return false;
    gl::Context* context = gl::CreatePrivateContext(surface);
    if (context == nullptr) {
        ShowFailure("wglRenderingContext:");
        return false;
    }
    context_ = context;
    AdoptContext(context);
    return true;
}

// Each shift is the sum of the widths below it. With 3, 3 and 2 bits, red starts at bit 0, green
// at 3 and blue at 6.
bool TOpenGLPanel::BuildPalette(const gl::PixelFormatDescription& described) {
    // Channels packed red lowest: red, then green, then blue.
    const PaletteChannels channels{described.redBits, 0, described.greenBits, described.redBits, described.blueBits,
                                   described.redBits + described.greenBits};
    palette_ = LogicalPalette(described.colorBits, channels);
    if (palette_.empty()) {
        ui::ShowMessage(u"ConstructPalette: Malloc failure");
        return false;
    }
    return true;
}

// Leaves the panel as it was before creation and does no harm when there is no context. The fonts
// are deleted with the panel's context current, since their OpenGL objects belong to it. The inner
// block ends the guard, and so restores the earlier pair, before the context is given up.
void TOpenGLPanel::DestroyContext() {
    if (context_ != nullptr) {
        CurrentPairGuard guard;
        if (gl::MakeCurrent(ui::TGLHost::Surface(), context_)) {
            Delete3DFont(font3D_);
            Delete2DFont(font2D_);
        }
    }
    font3D_.reset();
    font2D_.reset();
    AdoptContext(nullptr);
    context_ = nullptr;
    palette_.clear();
}

// The test of context_ keeps a repeated WM_CREATE from building a second context. The size is
// noted here so that GeometryChanged reports only later changes. The base class gets the message
// last, whether or not the context was made.
void TOpenGLPanel::WndProc(ui::TMessage& message) {
    if (message.Msg == ui::WM_CREATE && context_ == nullptr) {
        rtl::Fire(OnPreInit, this);
        lastWidth_ = ClientWidth();
        lastHeight_ = ClientHeight();
        if (!CreateContext()) {
            ui::ShowMessage(u"Open GL Context Create Failed");
        } else if (OnInit) {
            CurrentPairGuard guard;
            if (MakeOpenGLPanelCurrent()) {
                // The fonts come before OnInit so that the handler can already use them. Without
                // an OnInit handler this whole branch, fonts included, is not run.
                if (Font3D_Enabled) Create3DFont();
                if (Font2D_Enabled) Create2DFont();
                rtl::Fire(OnInit, this);
            }
        }
    }
    TGLHost::WndProc(message);
}

// A move without a change of size fires nothing. The new size is stored even when no OnResize
// handler is set, so one installed later hears only of the next change.
void TOpenGLPanel::GeometryChanged() {
    TGLHost::GeometryChanged();
    if (context_ == nullptr || (ClientWidth() == lastWidth_ && ClientHeight() == lastHeight_)) return;
    lastWidth_ = ClientWidth();
    lastHeight_ = ClientHeight();
    if (!OnResize) return;
    CurrentPairGuard guard;
    if (!MakeOpenGLPanelCurrent()) return;
    rtl::Fire(OnResize, this);
}

// Returns false without drawing if there is no OnPaint handler or the context cannot be made
// current. When swapping is not automatic, a double-buffered panel's owner must call SwapBuffers.
bool TOpenGLPanel::Render() {
    if (!OnPaint) return false;
    CurrentPairGuard guard;
    if (!MakeOpenGLPanelCurrent()) return false;
    rtl::Fire(OnPaint, this);
    // A single-buffered panel shows what it drew at once: the platform's
    // surfaces present through a swap either way.
    if (!doubleBuffered_ || GLSwapBuffers == Auto) gl::SwapBuffers(ui::TGLHost::Surface());
    return true;
}

// Failure brings up a message box, which is why GeometryChanged and PaintToBitmap test context_
// first and return quietly. It does not restore what was current before; that is left to the
// caller's guard.
bool TOpenGLPanel::MakeOpenGLPanelCurrent() {
    gl::Surface* surface = ui::TGLHost::Surface();
    if (context_ == nullptr || surface == nullptr || !gl::MakeCurrent(surface, context_)) {
        ShowFailure("wglMakeCurrent:");
        return false;
    }
    return true;
}

// Releases whatever context is current, even if it is not this panel's.
void TOpenGLPanel::MakeOpenGLPanelNotCurrent() { gl::MakeCurrent(nullptr, nullptr); }

// Does nothing for a single-buffered panel, which Render presents itself.
void TOpenGLPanel::SwapBuffers() {
    if (doubleBuffered_ && context_ != nullptr) gl::SwapBuffers(ui::TGLHost::Surface());
}

// Both panels must have created their contexts before this is called.
bool TOpenGLPanel::PanelShareLists(TOpenGLPanel* other) {
    return other != nullptr && gl::ShareLists(context_, other->context_);
}

// Compares whole names in the blank-separated list, because a plain substring search would find
// GL_EXT_texture inside GL_EXT_texture3D.
bool TOpenGLPanel::QueryOpenGLExtention(std::string_view extension) {
    if (context_ == nullptr || extension.empty()) return false;
    CurrentPairGuard guard;
    if (!MakeOpenGLPanelCurrent()) return false;
    const auto* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (all == nullptr) return false;
    std::string_view rest(all);
    while (!rest.empty()) {
        const size_t blank = rest.find(' ');
        // On the last name no blank is found, and the same call then takes all that is left.
        const std::string_view token = rest.substr(0, blank);
        if (token == extension) return true;
        if (blank == std::string_view::npos) break;
        rest.remove_prefix(blank + 1);
    }
    return false;
}

int TOpenGLPanel::GetDisplayBPP() const { return ui::Screen != nullptr ? ui::Screen->GetDisplayBPP() : 32; }

// The display's colour depth cannot be changed here, so the request is always refused.
bool TOpenGLPanel::SetDisplayBPP(int) { return false; }

// Draws through OnPaint and reads the pixels back before any swap of its own. The panel is brought
// to the front first, since OpenGL does not define the pixels of covered window areas.
bool TOpenGLPanel::PaintToBitmap(ui::TBitmap& bitmap) {
    if (context_ == nullptr) return false;
    BringToFront();
    CurrentPairGuard guard;
    if (!MakeOpenGLPanelCurrent()) return false;
    gl::Surface* surface = ui::TGLHost::Surface();
    rtl::Fire(OnPaint, this);
    const gl::Image image = gl::ReadPixels(surface);
    if (image.Empty()) return false;
    bitmap.SetPixelFormat(ui::pf24bit);
    bitmap.SetSize(image.width, image.height);
    std::vector<uint32_t>& pixels = bitmap.Pixels();
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* rgba = &image.rgba[i * 4];
        // Packs four bytes into one opaque pixel and drops the alpha that was read: 0x12, 0x34,
        // 0x56 becomes 0xFF123456.
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(rgba[0]) << 16 | static_cast<uint32_t>(rgba[1]) << 8 | rgba[2];
    }
    return true;
}

// The bitmap is painted before BeginDoc, so a failed paint starts no print job.
bool TOpenGLPanel::PrintOpenGLPanel() {
    ui::TBitmap bitmap;
    if (!PaintToBitmap(bitmap)) {
        ui::ShowMessage(u"Print: Malloc Error");
        return false;
    }
    ui::TPrinter* printer = ui::Printer();
    const PrintPage page{printer->PageWidth(), printer->PageHeight(), printer->PixelsPerInchX(),
                         printer->PixelsPerInchY()};
    // Stores the fallback in the property itself, so it stays 96 after printing.
    if (PrintScale == pglProportional && PixelsPerInch < 1) PixelsPerInch = 96;
    const ui::TRect dest = PrintRect(PrintScale, bitmap.Width(), bitmap.Height(), page, PixelsPerInch);
    if (!printer->BeginDoc()) return false;
    printer->StretchDraw(dest, bitmap);
    return printer->EndDoc();
}

bool TOpenGLPanel::SaveOpenGLPanelToFile(std::string_view fileName) {
    ui::TBitmap bitmap;
    // The file is written only if painting succeeded.
    return PaintToBitmap(bitmap) && bitmap.SaveToFile(fileName);
}
