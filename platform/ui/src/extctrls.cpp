/*
 * Implements simple visual controls on top of Qt widgets, plus a polled timer. Each control's
 * constructor creates its widget and hands it to AttachView; for the panel, bevel, shape and
 * image, SyncView then copies the control's fields into the widget, which paints from those
 * copies. The paint box works the other way round: its widget calls back for a freshly drawn
 * bitmap on each paint event. The splitter has a plain widget and turns mouse movement into a new
 * size for a neighbouring control. The timer has no widget and fires only when Poll is called with
 * a tick count.
 */
#include "plat/ui/extctrls.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "plat/rtl/exceptions.h"
#include "plat/sys/clock.h"
#include "plat/ui/forms.h"
#include "ui_internal.h"

namespace plat::ui {

namespace {

// Paints a panel's caption behind its children.
class PanelWidget : public QFrame {
public:
    // A copy filled in by TPanel::SyncView, so a caption change shows only after the next sync.
    UString caption;
    TAlignment alignment = taCenter;
protected:
    void paintEvent(QPaintEvent* e) override {
        QFrame::paintEvent(e);
        if (caption.empty()) return;
        QPainter p(this);
        int flags = Qt::AlignVCenter | (alignment == taLeftJustify ? Qt::AlignLeft : alignment == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter);
        p.drawText(rect().adjusted(4, 0, -4, 0), flags, ToQt(DisplayCaption(caption)));
    }
};

class ShapeWidget : public QWidget {
public:
    TShape* shape = nullptr;
    TShapeType type = stRectangle;
    QColor pen, brush;
    bool clearBrush = false;
    int penWidth = 1;
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(pen, penWidth));
        if (clearBrush) p.setBrush(Qt::NoBrush); else p.setBrush(brush);
        // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's width and
        // height, so the right and bottom edges would be cut off without this.
        QRect r = rect().adjusted(0, 0, -1, -1);
        if (type == stSquare || type == stCircle || type == stRoundSquare) {
            int side = std::min(r.width(), r.height());
            // Centres the largest square that fits: a 65 by 41 widget leaves 64 by 40, so the side
            // is 40 and x starts at 12.
            r = QRect(r.x() + (r.width() - side) / 2, r.y() + (r.height() - side) / 2, side, side);
        }
        if (type == stEllipse || type == stCircle) p.drawEllipse(r);
        else if (type == stRoundRect || type == stRoundSquare) p.drawRoundedRect(r, 8, 8);
        else p.drawRect(r);
    }
};

// Shows what the paint box's OnPaint drew.
class PaintBoxWidget : public QWidget {
public:
    TPaintBox* box = nullptr;  // not owned; the view dies with the box
protected:
    void paintEvent(QPaintEvent*) override {
        if (!box) return;
        ControlView* view = box->View();
        const TBitmap* drawn = nullptr;
        // The pointer is set only if PaintNow returns, so a drawing that did not complete leaves
        // it null and nothing is painted.
        FromQt(view, [&] { drawn = &box->PaintNow(); }, false);
        if (!drawn || drawn->Empty()) return;
        // The image wraps the bitmap's pixels without copying them; this holds because it is drawn
        // at once, while the box still owns the bitmap.
        QImage image(reinterpret_cast<const uchar*>(drawn->Pixels().data()), drawn->Width(), drawn->Height(),
                     drawn->Width() * 4, QImage::Format_ARGB32);
        QPainter(this).drawImage(0, 0, image);
    }
};

QFrame::Shadow ShadowOf(TBevelCut cut) { return cut == bvLowered ? QFrame::Sunken : QFrame::Raised; }

}  // namespace

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
    tabStop_ = false;
    auto* w = new PanelWidget();
    // Needed for the palette's window colour, set in SyncView, to be painted as the panel's
    // background.
    w->setAutoFillBackground(true);
    AttachView(this, w);
}

// A bevel affects both the frame and the inset in LayoutArea, so the view and the layout are
// refreshed; the border width changes only the inset.
void TPanel::SetBevelOuter(TBevelCut b) { bevelOuter_ = b; SyncView(); RequestLayout(); }
void TPanel::SetBevelInner(TBevelCut b) { bevelInner_ = b; SyncView(); RequestLayout(); }
void TPanel::SetBorderWidth(int w) { borderWidth_ = w; RequestLayout(); }

// The area left for children. With one bevel and a border width of 5 the inset is 6, so a 185 by
// 41 panel gives 6 to 179 across and 6 to 35 down.
TRect TPanel::LayoutArea() const {
    int inset = (bevelOuter_ != bvNone ? 1 : 0) + (bevelInner_ != bvNone ? 1 : 0) + borderWidth_;
    return Rect(inset, inset, width_ - inset, height_ - inset);
}

// Without children, each dimension falls back to its default separately unless it was set
// explicitly; with children the base class decides.
TSize TPanel::NaturalSize(int availableWidth) const {
    if (controls_.empty()) return {explicitWidth_ ? width_ : 185, explicitHeight_ ? height_ : 41};
    return TCustomControl::NaturalSize(availableWidth);
}

void TPanel::SyncView() {
    TCustomControl::SyncView();
    auto* w = static_cast<PanelWidget*>(WidgetOf(this));
    if (!w) return;
    w->caption = caption_;
    w->alignment = alignment_;
    if (bevelOuter_ == bvNone && bevelInner_ == bvNone) w->setFrameStyle(QFrame::NoFrame);
    else w->setFrameStyle(QFrame::Panel | ShadowOf(bevelOuter_ != bvNone ? bevelOuter_ : bevelInner_));
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ToQtColor(color_));
    w->setPalette(pal);
    w->update();
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { AttachView(this, new QFrame()); }

TSize TBevel::NaturalSize(int) const {
    bool line = shape_ == bsTopLine || shape_ == bsBottomLine;
    return {50, line ? 2 : 50};
}

void TBevel::SyncView() {
    TGraphicControl::SyncView();
    auto* f = static_cast<QFrame*>(WidgetOf(this));
    if (!f) return;
    QFrame::Shadow shadow = style_ == bsLowered ? QFrame::Sunken : QFrame::Raised;
    switch (shape_) {
        case bsTopLine: case bsBottomLine: f->setFrameStyle(QFrame::HLine | shadow); break;
        case bsLeftLine: case bsRightLine: f->setFrameStyle(QFrame::VLine | shadow); break;
        case bsSpacer: f->setFrameStyle(QFrame::NoFrame); break;
        default: f->setFrameStyle(QFrame::Box | shadow); break;
    }
}

TShape::TShape(TComponent* owner) : TGraphicControl(owner) {
    auto* w = new ShapeWidget();
    w->shape = this;
    AttachView(this, w);
}

TSize TShape::NaturalSize(int) const { return {65, 65}; }

void TShape::SyncView() {
    TGraphicControl::SyncView();
    auto* w = static_cast<ShapeWidget*>(WidgetOf(this));
    if (!w) return;
    w->type = shape_;
    w->pen = ToQtColor(pen_.Color);
    w->penWidth = pen_.Width;
    w->brush = ToQtColor(brush_.Color);
    w->clearBrush = brush_.Style == bsClear;
    w->update();
}

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner), surface_(std::make_unique<TBitmap>()) {
    auto* w = new PaintBoxWidget();
    w->box = this;
    AttachView(this, w);
}

// Cuts the widget's link to the box, so a paint event arriving afterwards returns early instead of
// calling into a destroyed control.
TPaintBox::~TPaintBox() {
    if (auto* w = static_cast<PaintBoxWidget*>(WidgetOf(this))) w->box = nullptr;
}

// Drawing is allowed only while PaintNow runs OnPaint, because each paint refills the surface and
// would wipe anything drawn in between.
TCanvas& TPaintBox::Canvas() {
    if (!painting_) throw rtl::Exception(u"Canvas does not allow drawing");
    return surface_->Canvas();
}

// Sizes and clears the surface, then resets font, brush, pen and position so that nothing a
// handler changed carries over to the next paint. The returned reference is to the box's own
// surface, which the next call overwrites.
const TBitmap& TPaintBox::PaintNow() {
    surface_->SetSize(std::max(ClientWidth(), 0), std::max(ClientHeight(), 0));
    surface_->Fill(color_);
    TCanvas& canvas = surface_->Canvas();
    canvas.Font().Assign(font_);
    canvas.Brush().Color = color_;
    canvas.Brush().Style = bsSolid;
    canvas.Pen().Color = clBlack;
    canvas.Pen().Width = 1;
    canvas.Pen().Style = psSolid;
    canvas.MoveTo(0, 0);
    painting_ = true;
    // Clears the flag on leaving the scope, even when the handler's exception passes through, so
    // Canvas is locked again.
    struct Reset { bool& flag; ~Reset() { flag = false; } } reset{painting_};
    rtl::Fire(OnPaint, this);
    return *surface_;
}

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
    align_ = alLeft;
    cursor_ = crHSplit;
    AttachView(this, new QWidget());
}

// Finds the nearest visible control before the splitter in the parent's order that has the same
// alignment. With two left-aligned panels followed by a left-aligned splitter, the second panel is
// chosen. It is looked up afresh on each use, so no pointer to a neighbour is kept between events.
TControl* TSplitter::ResizedControl() const {
    if (!parent_) return nullptr;
    TControl* found = nullptr;
    for (int i = 0; i < parent_->ControlCount(); ++i) {
        TControl* c = parent_->Controls(i);
        if (c == this) return found;
        if (c->Align() == align_ && c->Visible()) found = c;
    }
    return nullptr;
}

void TSplitter::AlignChanged() {
    SetCursor(align_ == alTop || align_ == alBottom ? crVSplit : crHSplit);
}

void TSplitter::MouseDownDefault(TMouseButton button, TShiftState, int x, int y) {
    TControl* neighbour = ResizedControl();
    tracking_ = button == mbLeft && neighbour;
    if (!tracking_) return;
    const bool horizontal = align_ == alLeft || align_ == alRight;
    // Positions count in the parent: the splitter itself moves as the neighbour grows.
    pressAt_ = horizontal ? left_ + x : top_ + y;
    // Moves are measured against this size rather than added up, so rounding to limits or a
    // refused resize does not make the neighbour drift from the pointer.
    pressSize_ = horizontal ? neighbour->Width() : neighbour->Height();
}

void TSplitter::MouseMoveDefault(TShiftState, int x, int y) {
    if (!mouseDown_) tracking_ = false;
    if (!tracking_) return;
    const bool horizontal = align_ == alLeft || align_ == alRight;
    // The event's point is relative to the splitter's last placed position.
    const int moved = (horizontal ? left_ + x : top_ + y) - pressAt_;
    TControl* neighbour = ResizedControl();
    if (!neighbour) return;
    const bool grows = align_ == alLeft || align_ == alTop;
    const int size = horizontal ? neighbour->Width() : neighbour->Height();
    // Subtracts what has already been applied. Pressing at 102 with a left neighbour 100 wide and
    // moving to 132 gives 100 + 30 - 100 = 30; once it is 130 wide, the same pointer position
    // gives 0.
    const int grow = pressSize_ + (grows ? moved : -moved) - size;
    // UserDrag takes a delta in parent direction and flips it itself for right and bottom
    // alignment, so the growth is turned back here.
    if (grow != 0) UserDrag(grows ? grow : -grow);
}

// A positive delta means right or down. Returns the neighbour's new size, or -1 when nothing was
// resized.
int TSplitter::UserDrag(int delta) {
    TControl* neighbour = ResizedControl();
    if (!EnabledChain() || !neighbour || delta == 0) return -1;
    bool horizontal = align_ == alLeft || align_ == alRight;
    int size = horizontal ? neighbour->Width() : neighbour->Height();
    int grow = (align_ == alLeft || align_ == alTop) ? delta : -delta;
    int newSize = std::max(size + grow, minSize_);
    // The client control beyond keeps MinSize too.
    for (int i = 0; i < parent_->ControlCount(); ++i) {
        TControl* c = parent_->Controls(i);
        if (c->Align() == alClient && c->Visible()) {
            int room = horizontal ? c->Width() : c->Height();
            // The neighbour may take only what the client control can spare: at size 100, with 50
            // of room and a minimum of 30, growth stops at 120.
            newSize = std::min(newSize, size + std::max(room - minSize_, 0));
        }
    }
    if (newSize == size) return -1;
    bool accept = true;
    rtl::Fire(OnCanResize, this, newSize, accept);
    // The size is compared again because the handler may have put the old one back.
    if (!accept || newSize == size) return -1;
    if (horizontal) neighbour->SetWidth(newSize);
    else neighbour->SetHeight(newSize);
    rtl::Fire(OnMoved, this);
    return newSize;
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
    // A new picture can change the natural size as well as the pixels, so the layout is refreshed
    // too.
    picture_->OnChange = [this](TObject*) {
        SyncView();
        RequestLayout();
    };
    AttachView(this, new QLabel());
}

// Detaches the handler first, so a change raised while the picture is being destroyed cannot reach
// this half-destroyed control.
TImage::~TImage() { picture_->OnChange = nullptr; }

TSize TImage::NaturalSize(int) const {
    if (picture_->Width() > 0) return {picture_->Width(), picture_->Height()};
    return {100, 100};
}

void TImage::SyncView() {
    TGraphicControl::SyncView();
    auto* label = static_cast<QLabel*>(WidgetOf(this));
    if (!label) return;
    const TBitmap& b = picture_->Bitmap();
    if (b.Empty()) {
        label->setPixmap(QPixmap());
        return;
    }
    QImage image(reinterpret_cast<const uchar*>(b.Pixels().data()), b.Width(), b.Height(), b.Width() * 4, QImage::Format_ARGB32);
    // The copy gives the pixmap pixels of its own, independent of the bitmap's buffer.
    label->setPixmap(QPixmap::fromImage(image.copy()));
    label->setScaledContents(stretch_);
    label->setAlignment(center_ ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    start_ = sys::GetTickCount();
    if (Application) Application->RegisterTimer(this);
}

TTimer::~TTimer() {
    if (Application) Application->UnregisterTimer(this);
}

// Restarts the interval even if the timer was already enabled.
void TTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    start_ = sys::GetTickCount();
}

void TTimer::SetInterval(uint32_t ms) {
    interval_ = ms;
    start_ = sys::GetTickCount();
}

// Milliseconds until the timer is due, 0 when overdue, UINT32_MAX when it cannot fire. With
// interval 1000, a start of 0xFFFFFF00 and now at 0x100, 512 have passed and 488 remain.
uint32_t TTimer::DueIn(uint32_t now) const {
    if (!enabled_ || interval_ == 0 || !OnTimer) return UINT32_MAX;
    const uint32_t passed = now - start_;  // wraps correctly at 2^32
    return passed >= interval_ ? 0 : interval_ - passed;
}

void TTimer::Poll(uint32_t now) {
    if (!enabled_ || interval_ == 0 || !OnTimer) return;
    if (now - start_ < interval_) return;  // wraps correctly at 2^32
    // Restarted before the handler runs, so a nested Poll during it does not fire again at once.
    // Missed intervals are not made up: with interval 100, a poll 350 late fires once.
    start_ = now;
    rtl::Fire(OnTimer, this);
}

}  // namespace plat::ui
