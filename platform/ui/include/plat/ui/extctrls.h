// Panels, bevels, shapes, images and timers.
#pragma once
#include <cstdint>

#include "plat/ui/controls.h"

namespace plat::ui {

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public TCustomControl {
    PLAT_CLASS(TPanel, TCustomControl)
public:
    explicit TPanel(TComponent* owner);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut b);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut b);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) { alignment_ = a; SyncView(); }
    TRect LayoutArea() const override;
    TSize NaturalSize(int availableWidth) const override;
    void SyncView() override;
    bool ClicksOnRelease() const override { return true; }

protected:
    void CaptionChanged() override { SyncView(); }

private:
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int borderWidth_ = 0;
    TAlignment alignment_ = taCenter;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
    PLAT_CLASS(TBevel, TGraphicControl)
public:
    explicit TBevel(TComponent* owner);
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape s) { shape_ = s; SyncView(); }
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle s) { style_ = s; SyncView(); }
    TSize NaturalSize(int availableWidth) const override;
    void SyncView() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
    PLAT_CLASS(TShape, TGraphicControl)
public:
    explicit TShape(TComponent* owner);
    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType s) { shape_ = s; SyncView(); }
    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    // Call after changing Pen or Brush.
    void Changed() { SyncView(); }
    TSize NaturalSize(int availableWidth) const override;
    void SyncView() override;

private:
    TShapeType shape_ = stRectangle;
    TPen pen_;
    TBrush brush_;
};

class TImage : public TGraphicControl {
    PLAT_CLASS(TImage, TGraphicControl)
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    TPicture& Picture() { return *picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool s) { stretch_ = s; SyncView(); }
    bool Center() const { return center_; }
    void SetCenter(bool c) { center_ = c; SyncView(); }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool t) { transparent_ = t; SyncView(); }
    // Picture size, else 100 x 100.
    TSize NaturalSize(int availableWidth) const override;
    void SyncView() override;

private:
    std::unique_ptr<TPicture> picture_;
    bool stretch_ = false, center_ = false, transparent_ = false;
};

// Draws through OnPaint. Canvas() is valid only while OnPaint runs; the
// painting goes into a bitmap of the client size, which the widget shows.
class TPaintBox : public TGraphicControl {
    PLAT_CLASS(TPaintBox, TGraphicControl)
public:
    explicit TPaintBox(TComponent* owner);
    ~TPaintBox() override;
    TCanvas& Canvas();
    // Fills the client area with Color, runs OnPaint and returns the result.
    const TBitmap& PaintNow();
    TSize NaturalSize(int availableWidth) const override { (void)availableWidth; return {105, 105}; }
    TNotifyEvent OnPaint;

private:
    std::unique_ptr<TBitmap> surface_;
    bool painting_ = false;
};

using TCanResizeEvent = std::function<void(TObject* sender, int& newSize, bool& accept)>;

// Resizes the control aligned to the same side just before it. The neighbour
// and the client control beyond keep at least MinSize pixels. Its cursor is
// crHSplit when aligned left or right, crVSplit when top or bottom; dragging
// it with the left button resizes the neighbour through UserDrag.
class TSplitter : public TGraphicControl {
    PLAT_CLASS(TSplitter, TGraphicControl)
public:
    explicit TSplitter(TComponent* owner);
    int MinSize() const { return minSize_; }
    void SetMinSize(int m) { minSize_ = std::max(m, 1); }
    // The neighbour it resizes; null when there is none.
    TControl* ResizedControl() const;
    // The user drags the splitter by `delta` pixels (right or down positive).
    // Returns the neighbour's new size, or -1 when nothing moved.
    int UserDrag(int delta);
    TSize NaturalSize(int availableWidth) const override { (void)availableWidth; return {3, 3}; }
    TCanResizeEvent OnCanResize;
    TNotifyEvent OnMoved;

protected:
    void AlignChanged() override;
    void MouseDownDefault(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMoveDefault(TShiftState shift, int x, int y) override;

private:
    int minSize_ = 30;
    bool tracking_ = false;  // the left button went down on the splitter
    int pressAt_ = 0;        // press position along the drag axis, in the parent
    int pressSize_ = 0;      // the neighbour's size at the press
};

// Runs from the message loop on the system clock, so a fake clock drives it.
class TTimer : public rtl::TComponent {
    PLAT_CLASS(TTimer, rtl::TComponent)
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    // Restarts the count.
    void SetEnabled(bool enabled);
    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t ms);
    // Called by the loop: fires OnTimer when the interval has passed.
    void Poll(uint32_t nowTicks);
    // Milliseconds until Poll would fire it (0 when due); UINT32_MAX when it never fires as it is
    // (off, no interval or no handler).
    uint32_t DueIn(uint32_t nowTicks) const;
    TNotifyEvent OnTimer;

private:
    bool enabled_ = true;
    uint32_t interval_ = 1000;
    uint32_t start_ = 0;
};

}  // namespace plat::ui
