/*
 * Implements the drawing layer over Qt: colors, fonts, an in-memory bitmap, the canvas that draws
 * into it and a picture that wraps one. A bitmap keeps its pixels as 0xAARRGGBB words in pixels_;
 * a 24-bit one also hands out packed rows through ScanLine, and TakeRows has to run before pixels_
 * is used, so that writes made through those rows are not lost. The canvas draws lines, rectangles
 * and copied bitmaps pixel by pixel, while ellipses, polygons and text are painted by a QPainter
 * over the same memory. Fonts are turned into a QFont afresh for measuring and drawing, with point
 * sizes taken at 96 pixels per inch.
 */
#include "plat/ui/graphics.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QPolygon>
#include <algorithm>
#include <bit>
#include <cstdlib>

#include "plat/rtl/streams.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "ui_internal.h"

namespace plat::ui {

// A top byte of 0x80 marks a system color, which is looked up in a fixed palette; any other value
// just loses its top byte. A system color without an entry comes out as the same grey as
// clBtnFace.
TColor ColorToRGB(TColor color) {
    if ((color & int32_t(0xFF000000)) != int32_t(0x80000000)) return color & 0x00FFFFFF;
    switch (color) {
        case clBtnFace: return RGB(240, 240, 240);
        case clWindow: case clHighlightText: case clBtnHighlight: return RGB(255, 255, 255);
        case clWindowText: case clInfoText: case clBtnText: return RGB(0, 0, 0);
        case clHighlight: return RGB(0, 120, 215);
        case clInfoBk: return RGB(255, 255, 225);
        case clBtnShadow: return RGB(160, 160, 160);
        case cl3DLight: return RGB(227, 227, 227);
        case cl3DDkShadow: return RGB(105, 105, 105);
        case clInactiveBorder: return RGB(244, 247, 252);
        case clGrayText: return RGB(109, 109, 109);
        default: return RGB(240, 240, 240);
    }
}

// TColor has red in its lowest byte and blue in the third, so 0x0000FF is pure red. System colors
// are resolved before the bytes are split.
QColor ToQtColor(TColor color) {
    TColor c = ColorToRGB(color);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TColor FromQtColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// Maps common Windows family names, whatever their case, to the Liberation fonts. A name not
// listed goes to Qt unchanged, which then does its own matching.
static QString FamilyFor(const UString& name) {
    QString n = ToQt(name);
    if (n.compare("Arial", Qt::CaseInsensitive) == 0 || n.compare("MS Sans Serif", Qt::CaseInsensitive) == 0 ||
        n.compare("Tahoma", Qt::CaseInsensitive) == 0 || n.compare("Microsoft Sans Serif", Qt::CaseInsensitive) == 0 ||
        n.compare("Segoe UI", Qt::CaseInsensitive) == 0)
        return "Liberation Sans";
    if (n.compare("Courier New", Qt::CaseInsensitive) == 0 || n.compare("Courier", Qt::CaseInsensitive) == 0)
        return "Liberation Mono";
    if (n.compare("Times New Roman", Qt::CaseInsensitive) == 0) return "Liberation Serif";
    return n;
}

QFont ToQtFont(const TFont& font) {
    QFont f(FamilyFor(font.Name()));
    // Points become pixels at 96 per inch, with 36 (half of 72) added to round: size 8 gives (768
    // + 36) / 72 = 11. The lower bound of 1 is there because Qt rejects a pixel size of zero or
    // less.
    f.setPixelSize(std::max(1, (font.Size() * 96 + 36) / 72));
    f.setBold(font.Style() & fsBold);
    f.setItalic(font.Style() & fsItalic);
    f.setUnderline(font.Style() & fsUnderline);
    f.setStrikeOut(font.Style() & fsStrikeOut);
    // Plain text keeps the crisp unsmoothed look; at dialog sizes the hinted bold face then draws
    // the same one-pixel stems as the regular one, so bold text is smoothed to read as bold.
    f.setStyleStrategy(f.bold() ? QFont::PreferAntialias : QFont::NoAntialias);
    // Unsmoothed glyphs are drawn fitted to whole pixels; placed at their unfitted advances they
    // lose the gap of a space after a wide letter ("Asmall") and open one inside a word ("sam
    // ple"). Fully hinted, each advance is the fitted glyph's own.
    if (!f.bold()) f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// Measures the text as DisplayCaption returns it, whereas TCanvas::TextWidth measures the string
// as given. The two can differ for the same text.
int TextWidth(const TFont& font, const UString& text) {
    return QFontMetrics(ToQtFont(font)).horizontalAdvance(ToQt(DisplayCaption(text)));
}

int TextHeight(const TFont& font) { return QFontMetrics(ToQtFont(font)).height(); }

// Lets Qt wrap the text in a box of the given width and a height too large to matter, then takes
// the height used. Empty text still counts as one line, and a width below 1 is treated as 1.
int WrappedTextHeight(const TFont& font, const UString& text, int width) {
    if (text.empty()) return TextHeight(font);
    QRect r = QFontMetrics(ToQtFont(font))
                  .boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, ToQt(DisplayCaption(text)));
    return std::max(r.height(), TextHeight(font));
}

// ---- TFont ----

TFont::TFont() = default;
void TFont::Changed() { rtl::Fire(OnChange, this); }
// Like the setters below, fires OnChange only when the value really differs, so a handler that
// sets the same value again does not loop.
void TFont::SetName(const UString& name) { if (name != name_) { name_ = name; Changed(); } }
void TFont::SetSize(int points) { if (points != size_) { size_ = points; Changed(); } }
// The pixel height as a negative number, rounded the same way as in ToQtFont: size 8 gives -804 /
// 72 = -11.
int TFont::Height() const { return -(size_ * 96 + 36) / 72; }
// The sign is dropped, so -11 and 11 both give (792 + 48) / 96 = 8 points. This undoes Height for
// that size.
void TFont::SetHeight(int height) { SetSize((std::abs(height) * 72 + 48) / 96); }
void TFont::SetColor(TColor color) { if (color != color_) { color_ = color; Changed(); } }
void TFont::SetStyle(TFontStyles style) { if (style != style_) { style_ = style; Changed(); } }
void TFont::SetCharset(uint8_t charset) { if (charset != charset_) { charset_ = charset; Changed(); } }

// Copies the fields directly instead of through the setters, so listeners get one OnChange after
// the font is complete, not one per field. A source of another type, or the font itself, is
// ignored without an event.
void TFont::Assign(const rtl::TPersistent& source) {
    auto* f = dynamic_cast<const TFont*>(&source);
    if (!f || f == this) return;
    name_ = f->name_;
    size_ = f->size_;
    color_ = f->color_;
    style_ = f->style_;
    charset_ = f->charset_;
    Changed();
}

bool TFont::operator==(const TFont& o) const {
    return name_ == o.name_ && size_ == o.size_ && color_ == o.color_ && style_ == o.style_ && charset_ == o.charset_;
}

// ---- TBitmap ----

static uint32_t ToArgb(TColor c) {
    // Swaps red and blue between the two layouts and sets full alpha: red, 0x0000FF as a TColor,
    // becomes 0xFFFF0000.
    c = ColorToRGB(c);
    return 0xFF000000u | (uint32_t(c & 0xFF) << 16) | (uint32_t(c) & 0xFF00) | ((uint32_t(c) >> 16) & 0xFF);
}
static TColor FromArgb(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

// Keeps the overlapping top left part and fills new area with opaque white. TakeRows must come
// first, because TakeRowsNow works out the layout of rows_ from the width and height about to
// change. Negative sizes count as zero, and an unchanged size leaves the pixels alone.
void TBitmap::SetSize(int w, int h) {
    TakeRows();
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w == width_ && h == height_) return;
    std::vector<uint32_t> next(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFFFFFFFFu);
    for (int y = 0; y < std::min(h, height_); ++y)
        for (int x = 0; x < std::min(w, width_); ++x)
            next[static_cast<size_t>(y) * w + x] = pixels_[static_cast<size_t>(y) * width_ + x];
    pixels_.swap(next);
    width_ = w;
    height_ = h;
}

// Rows are padded to a multiple of four bytes: five pixels at 24 bits take 15 bytes, and (15 + 3)
// & ~3 gives 16.
int TBitmap::RowBytes() const { return ((pixelFormat_ == pf24bit ? 3 : 4) * width_ + 3) & ~3; }

// Pending rows are taken back while the old format still holds, since RowBytes, and so the stride
// of rows_, depends on it.
void TBitmap::SetPixelFormat(TPixelFormat format) {
    TakeRows();
    pixelFormat_ = format;
}

// Gives direct access to a row, or null when y is out of range. In a 24-bit bitmap the pointer
// leads into rows_, and what is written there reaches pixels_ only when TakeRowsNow copies it
// back; in other formats it leads into pixels_ itself.
uint8_t* TBitmap::ScanLine(int y) {
    if (y < 0 || y >= height_) return nullptr;
    if (pixelFormat_ != pf24bit) {
        // 0xAARRGGBB words are B, G, R, A bytes in memory on the targets we build for.
        static_assert(std::endian::native == std::endian::little);
        return reinterpret_cast<uint8_t*>(&pixels_[static_cast<size_t>(y) * width_]);
    }
    // The rows of the whole bitmap are unpacked at once and kept while rowsLive_ is set, so
    // pointers from several calls belong to one buffer and earlier writes are not overwritten.
    if (!rowsLive_) {
        const size_t stride = static_cast<size_t>(RowBytes());
        rows_.assign(stride * height_, 0);
        for (int r = 0; r < height_; ++r)
            for (int x = 0; x < width_; ++x) {
                uint32_t p = pixels_[static_cast<size_t>(r) * width_ + x];
                uint8_t* d = &rows_[r * stride + x * 3];
                d[0] = p & 0xFF;
                d[1] = (p >> 8) & 0xFF;
                d[2] = (p >> 16) & 0xFF;
            }
        rowsLive_ = true;
    }
    return &rows_[static_cast<size_t>(y) * RowBytes()];
}

// Packs the rows back into pixels_ and marks them stale, so the next ScanLine builds them again
// and an older row pointer no longer affects the picture. Three-byte rows carry no alpha, so each
// pixel becomes opaque.
void TBitmap::TakeRowsNow() const {
    rowsLive_ = false;
    const size_t stride = static_cast<size_t>(RowBytes());
    for (int r = 0; r < height_; ++r)
        for (int x = 0; x < width_; ++x) {
            const uint8_t* s = &rows_[r * stride + x * 3];
            pixels_[static_cast<size_t>(r) * width_ + x] = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
        }
}

// Coordinates outside the bitmap give clNone, which CopyRect uses to skip them. The alpha of the
// pixel is not part of the result.
TColor TBitmap::Pixel(int x, int y) const {
    TakeRows();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
    return FromArgb(pixels_[static_cast<size_t>(y) * width_ + x]);
}

// Points outside are dropped silently; Draw and StretchDraw rely on this as their clipping. The
// pixel written is opaque.
void TBitmap::SetPixel(int x, int y, TColor color) {
    TakeRows();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = ToArgb(color);
}

// The bottom left pixel decides which color is treated as see-through; an empty bitmap has none.
TColor TBitmap::TransparentColor() const { return height_ > 0 ? Pixel(0, height_ - 1) : clNone; }

void TBitmap::Fill(TColor color) {
    TakeRows();
    std::fill(pixels_.begin(), pixels_.end(), ToArgb(color));
}

namespace {

// The rows of an image as 0xAARRGGBB, top row first.
std::vector<uint32_t> ArgbRows(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    std::vector<uint32_t> pixels(static_cast<size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(image.constScanLine(y)), image.width(),
                    &pixels[static_cast<size_t>(y) * image.width()]);
    return pixels;
}

}  // namespace

// Pixels and format are replaced only after the image has loaded, so a failure leaves the old
// picture in place.
bool TBitmap::LoadFromFile(std::string_view path) {
    QImage image;
    if (!image.load(QString::fromStdString(sys::ToHost(path)))) return false;
    TakePixels(image.width(), image.height(), image.hasAlphaChannel(), ArgbRows(image));
    return true;
}

// Reads from the current position to the end of the stream and accepts only BMP data. Anything
// stored after the bitmap is consumed too. On failure the bitmap keeps its old content, though the
// stream may have moved.
bool TBitmap::LoadFromStream(rtl::TStream& stream) {
    const int64_t start = stream.Position();
    const int64_t count = stream.Size() - start;
    if (count <= 0 || count > INT32_MAX) return false;
    QByteArray bytes(static_cast<qsizetype>(count), Qt::Uninitialized);
    if (stream.Read(bytes.data(), count) != count) return false;
    QImage image;
    if (!image.loadFromData(bytes, "BMP")) return false;
    TakePixels(image.width(), image.height(), image.hasAlphaChannel(), ArgbRows(image));
    return true;
}

// Takes over a finished pixel buffer, which must hold width times height words. Old rows are
// discarded rather than copied back, since they belong to the picture being replaced. An image
// with an alpha channel makes a 32-bit bitmap, any other a 24-bit one.
void TBitmap::TakePixels(int width, int height, bool alpha, std::vector<uint32_t> pixels) {
    rowsLive_ = false;
    pixelFormat_ = alpha ? pf32bit : pf24bit;
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
}

// Writes BMP whatever the extension of the path. A 24-bit bitmap is first converted to a format
// without alpha.
bool TBitmap::SaveToFile(std::string_view path) const {
    TakeRows();
    QImage image(width_, height_, QImage::Format_ARGB32);
    for (int y = 0; y < height_; ++y)
        std::copy_n(&pixels_[static_cast<size_t>(y) * width_], width_, reinterpret_cast<uint32_t*>(image.scanLine(y)));
    if (pixelFormat_ == pf24bit) image = image.convertToFormat(QImage::Format_RGB888);
    return image.save(QString::fromStdString(sys::ToHost(path)), "BMP");
}

// The canvas is made on first use and owned by the bitmap, so the reference must not outlive it.
TCanvas& TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TCanvas>(this);
    return *canvas_;
}

void TBitmap::Assign(const rtl::TPersistent& source) {
    auto* b = dynamic_cast<const TBitmap*>(&source);
    if (!b || b == this) return;
    // The source's pending row writes must be in its pixels_ before they are copied. This bitmap's
    // own rows are simply dropped, as they show the old picture.
    b->TakeRows();
    rowsLive_ = false;
    width_ = b->width_;
    height_ = b->height_;
    pixels_ = b->pixels_;
    pixelFormat_ = b->pixelFormat_;
    transparent_ = b->transparent_;
}

// ---- TCanvas ----

void TCanvas::FillRect(const TRect& r) {
    if (!target_ || brush_.Style == bsClear) return;
    // The loops are cut to the bitmap beforehand, so a huge rectangle costs no more than its
    // visible part. Right and Bottom are exclusive.
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, target_->Height()); ++y)
        for (int x = std::max(r.Left, 0); x < std::min(r.Right, target_->Width()); ++x)
            target_->SetPixel(x, y, brush_.Color);
}

void TCanvas::LineTo(int x, int y) {
    // Bresenham from PenPos. A one-pixel line leaves out its end pixel; a wider
    // pen puts a round dot of its width on every point, both ends included.
    const int width = std::max(pen_.Width, 1);
    // The dot covers the offsets lo to lo + width - 1 around the point. For width 4 that is -2 to
    // 1 with centre -0.5 and r2 = 4; a corner lies at 1.5² + 1.5² = 4.5 and is left out, which
    // rounds the dot.
    const int lo = -(width / 2);
    const double centre = lo + (width - 1) / 2.0, r2 = width * width / 4.0;
    auto plot = [&](int px, int py) {
        if (pen_.Style == psClear) return;
        if (width == 1) return SetPixel(px, py, pen_.Color);
        for (int j = lo; j < lo + width; ++j)
            for (int i = lo; i < lo + width; ++i)
                if ((i - centre) * (i - centre) + (j - centre) * (j - centre) <= r2) SetPixel(px + i, py + j, pen_.Color);
    };
    int x0 = penPos_.X, y0 = penPos_.Y;
    int dx = std::abs(x - x0), dy = -std::abs(y - y0);
    int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1, err = dx + dy;
    // The loop below stops before the end point, so a wide pen gets its last dot here. With a
    // one-pixel pen, a line from a point to itself draws nothing.
    if (width > 1) plot(x, y);
    while (!(x0 == x && y0 == y)) {
        plot(x0, y0);
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
    penPos_ = {x, y};
}

// The brush fills inside a one-pixel border, and the pen draws that border one pixel thick
// whatever its width. With a clear pen the border pixels stay as they were.
void TCanvas::Rectangle(const TRect& r) {
    FillRect(Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
    if (pen_.Style == psClear) return;
    for (int x = r.Left; x < r.Right; ++x) { SetPixel(x, r.Top, pen_.Color); SetPixel(x, r.Bottom - 1, pen_.Color); }
    for (int y = r.Top; y < r.Bottom; ++y) { SetPixel(r.Left, y, pen_.Color); SetPixel(r.Right - 1, y, pen_.Color); }
}

void TCanvas::Draw(int x, int y, const TBitmap& g) {
    if (!target_) return;
    TColor transparent = g.Transparent() ? g.TransparentColor() : clNone;
    for (int sy = 0; sy < g.Height(); ++sy)
        for (int sx = 0; sx < g.Width(); ++sx) {
            uint32_t p = g.Pixels()[static_cast<size_t>(sy) * g.Width() + sx];
            // Alpha is tested on the raw word because Pixel drops it. Only fully transparent
            // pixels are skipped; partly transparent ones are written opaque, without blending.
            if ((p >> 24) == 0) continue;
            TColor c = g.Pixel(sx, sy);
            if (c == transparent) continue;
            target_->SetPixel(x + sx, y + sy, c);
        }
}

// Uses the brush color, not the pen's. An empty rectangle is refused, as Right - 1 would then lie
// left of Left.
void TCanvas::FrameRect(const TRect& r) {
    if (!target_ || r.Right <= r.Left || r.Bottom <= r.Top) return;
    for (int x = r.Left; x < r.Right; ++x) { SetPixel(x, r.Top, brush_.Color); SetPixel(x, r.Bottom - 1, brush_.Color); }
    for (int y = r.Top; y < r.Bottom; ++y) { SetPixel(r.Left, y, brush_.Color); SetPixel(r.Right - 1, y, brush_.Color); }
}

namespace {

// A QImage over the bitmap's own pixels, so Qt draws straight into them.
QImage ImageOver(TBitmap& bitmap) {
    // The image borrows the memory and does not own it, so it must be gone before the bitmap is
    // resized or destroyed. The callers keep it for one drawing call only.
    return QImage(reinterpret_cast<uchar*>(bitmap.Pixels().data()), bitmap.Width(), bitmap.Height(),
                  bitmap.Width() * 4, QImage::Format_ARGB32);
}

// Pen and brush as GDI draws them: aliased, a clear pen or brush draws nothing.
void SetUpPainter(QPainter& painter, const TPen& pen, const TBrush& brush) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (pen.Style == psClear) {
        painter.setPen(Qt::NoPen);
    } else {
        // Indexed by the pen style, so the order must match the enumeration, and psClear has to be
        // handled before this point.
        static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
        // Width 0 is Qt's cosmetic pen, which is one pixel wide.
        QPen qpen(ToQtColor(pen.Color), pen.Width <= 1 ? 0 : pen.Width, styles[pen.Style]);
        painter.setPen(qpen);
    }
    painter.setBrush(brush.Style == bsClear ? QBrush(Qt::NoBrush) : QBrush(ToQtColor(brush.Color)));
}

QPolygon ToQtPolygon(const std::vector<TPoint>& points) {
    QPolygon polygon;
    for (const TPoint& p : points) polygon << QPoint(p.X, p.Y);
    return polygon;
}

}  // namespace

// Qt's outline reaches one pixel past the width of its rectangle, hence the - 1: a box from 0 to
// 10 is passed with width 9 and covers columns 0 to 9.
void TCanvas::Ellipse(const TRect& r) {
    if (!target_ || target_->Empty() || r.Right - r.Left < 2 || r.Bottom - r.Top < 2) return;
    QImage image = ImageOver(*target_);
    QPainter painter(&image);
    SetUpPainter(painter, pen_, brush_);
    painter.drawEllipse(QRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1));
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    if (!target_ || target_->Empty() || points.empty()) return;
    QImage image = ImageOver(*target_);
    QPainter painter(&image);
    SetUpPainter(painter, pen_, brush_);
    painter.drawPolygon(ToQtPolygon(points));
}

// Drawn with LineTo, so PenPos ends on the last point and a one-pixel pen leaves that point's
// pixel out. A single point only moves the pen.
void TCanvas::Polyline(const std::vector<TPoint>& points) {
    if (points.empty()) return;
    MoveTo(points[0].X, points[0].Y);
    for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].X, points[i].Y);
}

int TCanvas::TextWidth(const UString& text) const {
    return QFontMetrics(ToQtFont(font_)).horizontalAdvance(ToQt(text));
}

int TCanvas::TextHeight(const UString&) const { return QFontMetrics(ToQtFont(font_)).height(); }

void TCanvas::TextRect(const TRect& clip, int x, int y, const UString& text) {
    if (!target_ || target_->Empty()) return;
    // The background has to be filled before the text goes over it. With a clear brush this does
    // nothing and the text lands on what is there.
    FillRect(clip);
    QImage image = ImageOver(*target_);
    QPainter painter(&image);
    painter.setClipRect(QRect(clip.Left, clip.Top, clip.Right - clip.Left, clip.Bottom - clip.Top));
    QFont font = ToQtFont(font_);
    painter.setFont(font);
    painter.setPen(ToQtColor(font_.Color()));
    // drawText expects the baseline, so the ascent is added to make y the top of the text.
    painter.drawText(x, y + QFontMetrics(font).ascent(), ToQt(text));
}

void TCanvas::TextOut(int x, int y, const UString& text) {
    int width = TextWidth(text);
    TextRect(Rect(x, y, x + width, y + TextHeight(text)), x, y, text);
    // The pen moves to the right end of the text, so another piece can follow on from there.
    penPos_ = {x + width, y};
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& g) {
    int w = dest.Right - dest.Left, h = dest.Bottom - dest.Top;
    if (!target_ || g.Empty() || w <= 0 || h <= 0) return;
    TColor transparent = g.Transparent() ? g.TransparentColor() : clNone;
    for (int dy = 0; dy < h; ++dy)
        for (int dx = 0; dx < w; ++dx) {
            // Picks the nearest source pixel by proportion: stretching 4 columns to 10, dx = 9
            // reads column 36 / 10 = 3. The result stays below the source size, and 64-bit
            // products keep large sizes from overflowing.
            int sx = static_cast<int>(int64_t(dx) * g.Width() / w), sy = static_cast<int>(int64_t(dy) * g.Height() / h);
            if ((g.Pixels()[static_cast<size_t>(sy) * g.Width() + sx] >> 24) == 0) continue;
            TColor c = g.Pixel(sx, sy);
            if (c == transparent) continue;
            target_->SetPixel(dest.Left + dx, dest.Top + dy, c);
        }
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
    int w = dest.Right - dest.Left, h = dest.Bottom - dest.Top;
    int sw = sourceRect.Right - sourceRect.Left, sh = sourceRect.Bottom - sourceRect.Top;
    if (!target_ || !source.target_ || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    // Through a copy, so overlapping copies within one canvas read the old pixels.
    TBitmap from;
    from.Assign(*source.target_);
    for (int dy = 0; dy < h; ++dy)
        for (int dx = 0; dx < w; ++dx) {
            TColor c = from.Pixel(sourceRect.Left + static_cast<int>(int64_t(dx) * sw / w),
                                  sourceRect.Top + static_cast<int>(int64_t(dy) * sh / h));
            // Source points outside the bitmap read as clNone and leave the destination as it was.
            if (c != clNone) target_->SetPixel(dest.Left + dx, dest.Top + dy, c);
        }
}

// ---- TPicture ----

TPicture::TPicture() : bitmap_(std::make_unique<TBitmap>()) {}
TPicture::~TPicture() = default;

bool TPicture::LoadFromFile(std::string_view path) {
    bool ok = bitmap_->LoadFromFile(path);
    // Reported even when loading failed; the bitmap then still holds its earlier picture.
    Changed();
    return ok;
}

// Accepts a picture or a bare bitmap and copies the pixels, so the two stay independent. Any other
// source changes nothing, but Changed still runs.
void TPicture::Assign(const rtl::TPersistent& source) {
    if (auto* p = dynamic_cast<const TPicture*>(&source))
        bitmap_->Assign(*p->bitmap_);
    else if (auto* b = dynamic_cast<const TBitmap*>(&source))
        bitmap_->Assign(*b);
    Changed();
}

// Empties Qt's pixmap cache, which is shared by the whole application.
void ReleaseDrawnPictures() { QPixmapCache::clear(); }

}  // namespace plat::ui
