// Fonts, pens, brushes, plain-image bitmaps and pictures.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/rtl/classes.h"
#include "plat/ui/types.h"

namespace plat::rtl { class TStream; }

namespace plat::ui {

using TFontStyles = uint8_t;
inline constexpr TFontStyles fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;

class TFont : public rtl::TPersistent {
    PLAT_CLASS(TFont, rtl::TPersistent)
public:
    TFont();
    const UString& Name() const { return name_; }
    void SetName(const UString& name);
    int Size() const { return size_; }
    void SetSize(int points);
    // -Size*96/72 pixels.
    int Height() const;
    void SetHeight(int height);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    // Stored only: the text is always shown through the ANSI code page.
    uint8_t Charset() const { return charset_; }
    void SetCharset(uint8_t charset);
    void Assign(const rtl::TPersistent& source) override;
    bool operator==(const TFont& other) const;

    TNotifyEvent OnChange;

private:
    void Changed();
    UString name_ = u"Liberation Sans";
    int size_ = 8;
    TColor color_ = clWindowText;
    TFontStyles style_ = 0;
    uint8_t charset_ = 1;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TBrushStyle { bsSolid, bsClear };

class TPen : public rtl::TPersistent {
    PLAT_CLASS(TPen, rtl::TPersistent)
public:
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
};

class TBrush : public rtl::TPersistent {
    PLAT_CLASS(TBrush, rtl::TPersistent)
public:
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

class TGraphic : public rtl::TPersistent {
    PLAT_CLASS(TGraphic, rtl::TPersistent)
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() == 0 || Height() == 0; }
};

enum TPixelFormat { pfDevice, pf24bit, pf32bit };

class TCanvas;

// A plain image: 32-bit pixels, top row first. New areas of a resize are white.
// ScanLine(y) gives row y in the pixel format's layout: pf24bit packs BGR, the
// other formats keep BGRA; rows are 4-byte aligned. A 24-bit bitmap's rows are
// read back into the pixels on the next other access, so call ScanLine again
// after drawing on the bitmap.
class TBitmap : public TGraphic {
    PLAT_CLASS(TBitmap, TGraphic)
public:
    TBitmap();
    ~TBitmap() override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetWidth(int w) { SetSize(w, height_); }
    void SetHeight(int h) { SetSize(width_, h); }
    // Keeps the top-left pixels.
    void SetSize(int w, int h);
    TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat format);
    uint8_t* ScanLine(int y);  // nullptr outside
    int RowBytes() const;
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool t) { transparent_ = t; }
    TColor TransparentColor() const;
    TColor Pixel(int x, int y) const;  // clNone outside
    void SetPixel(int x, int y, TColor color);
    void Fill(TColor color);
    // 0xAARRGGBB, width*height, top row first.
    const std::vector<uint32_t>& Pixels() const {
        TakeRows();
        return pixels_;
    }
    std::vector<uint32_t>& Pixels() {
        TakeRows();
        return pixels_;
    }
    // BMP (or any image Qt reads); a 24-bit file loads as pf24bit, and a
    // pf24bit bitmap saves 24-bit rows. False on failure.
    bool LoadFromFile(std::string_view path);
    // A BMP read from the stream's position to its end; false (the bitmap
    // unchanged) when that is no BMP.
    bool LoadFromStream(rtl::TStream& stream);
    bool SaveToFile(std::string_view path) const;
    TCanvas& Canvas();
    void Assign(const rtl::TPersistent& source) override;

private:
    void TakePixels(int width, int height, bool alpha, std::vector<uint32_t> pixels);
    int width_ = 0, height_ = 0;
    TPixelFormat pixelFormat_ = pfDevice;
    bool transparent_ = false;
    // Copies live 24-bit rows back into the pixels.
    void TakeRows() const {
        if (rowsLive_) TakeRowsNow();
    }
    void TakeRowsNow() const;
    mutable std::vector<uint32_t> pixels_;
    mutable std::vector<uint8_t> rows_;  // packed 24-bit rows while rowsLive_
    mutable bool rowsLive_ = false;
    std::unique_ptr<TCanvas> canvas_;
};

// Drawing onto a bitmap with GDI pixel rules (no anti-aliasing, exclusive right/bottom).
class TCanvas : public rtl::TPersistent {
    PLAT_CLASS(TCanvas, rtl::TPersistent)
public:
    explicit TCanvas(TBitmap* target) : target_(target) {}
    TFont& Font() { return font_; }
    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    TPoint PenPos() const { return penPos_; }
    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    void LineTo(int x, int y);  // leaves out the end pixel
    void FillRect(const TRect& r);
    // A one-pixel border in the brush colour.
    void FrameRect(const TRect& r);
    void Rectangle(const TRect& r);
    void Rectangle(int l, int t, int r, int b) { Rectangle(Rect(l, t, r, b)); }
    // Outlined with the pen and filled with the brush inside [L, R-1] x [T, B-1].
    void Ellipse(const TRect& r);
    void Polygon(const std::vector<TPoint>& points);
    void Polyline(const std::vector<TPoint>& points);
    // Top-left of the text at (x, y); fills behind it unless the brush is clear;
    // PenPos moves to (x + width, y).
    void TextOut(int x, int y, const UString& text);
    // Fills `clip` (unless the brush is clear) and draws the text at (x, y), cut to `clip`.
    void TextRect(const TRect& clip, int x, int y, const UString& text);
    int TextWidth(const UString& text) const;
    int TextHeight(const UString& text) const;
    TSize TextExtent(const UString& text) const { return {TextWidth(text), TextHeight(text)}; }
    void Draw(int x, int y, const TBitmap& graphic);
    // Nearest-pixel scaling of the whole graphic into `dest`; transparency as Draw.
    void StretchDraw(const TRect& dest, const TBitmap& graphic);
    // Copies `sourceRect` of `source` into `dest`, scaling to fit.
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);
    TColor Pixel(int x, int y) const { return target_ ? target_->Pixel(x, y) : clNone; }
    void SetPixel(int x, int y, TColor c) { if (target_) target_->SetPixel(x, y, c); }
    TBitmap* Target() const { return target_; }

private:
    TBitmap* target_;  // not owned
    TFont font_;
    TPen pen_;
    TBrush brush_;
    TPoint penPos_;
};

class TPicture : public rtl::TPersistent {
    PLAT_CLASS(TPicture, rtl::TPersistent)
public:
    TPicture();
    ~TPicture() override;
    TBitmap& Bitmap() { return *bitmap_; }
    const TBitmap& Bitmap() const { return *bitmap_; }
    int Width() const { return bitmap_->Width(); }
    int Height() const { return bitmap_->Height(); }
    bool LoadFromFile(std::string_view path);
    void Assign(const rtl::TPersistent& source) override;
    void Changed() { rtl::Fire(OnChange, this); }
    TNotifyEvent OnChange;

private:
    std::unique_ptr<TBitmap> bitmap_;
};

// Drops the pictures the toolkit keeps of drawn controls (button faces and the like, made
// again as they are drawn): what the windows of a closed document left there is given back.
void ReleaseDrawnPictures();

}  // namespace plat::ui
