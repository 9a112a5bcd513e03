/*
 * Backs a self-drawn control with a Qt widget, turning painting, scrolling and the text caret into
 * canvas calls and window messages. A paint enters at PaintTo, which lends its bitmap to Canvas
 * while Paint runs, then draws the caret over the result. Scroll bar actions and the mouse wheel
 * both become WM_HSCROLL or WM_VSCROLL messages, which WndProc unpacks into Scroll. Caret changes
 * only update fields and call Invalidate, so the next paint shows them.
 */
#include <QWidget>
#include <algorithm>

#include "plat/rtl/exceptions.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/graphics.h"
#include "scrollbars.h"
#include "ui_internal.h"

namespace plat::ui {

namespace {
constexpr uint32_t kCaretBlink = 500;
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

TCustomControl::~TCustomControl() {
    // Only the default view paints through this control.
    if (auto* w = dynamic_cast<BitmapWidget*>(WidgetOf(this)); w && w->control == this) DetachBitmapView(this);
}

void TCustomControl::SetParent(TWinControl* parent) {
    // A subclass that attached no widget of its own draws itself.
    if (!View()) {
        BitmapWidget* widget = AttachBitmapView(this);
        widget->setFocusPolicy(Qt::StrongFocus);
        widget->setMouseTracking(true);
    }
    TWinControl::SetParent(parent);
    if (!created_ && View()) {
        // Set before the message goes out, so a WM_CREATE handler that sets the parent again does
        // not cause a second one.
        created_ = true;
        Perform(WM_CREATE, 0, 0);
    }
}

// Works only while PaintTo has set paintTarget_; a call at another time throws.
TCanvas& TCustomControl::Canvas() {
    if (!paintTarget_) throw rtl::Exception(u"Canvas does not allow drawing");
    return paintTarget_->Canvas();
}

void TCustomControl::PaintTo(TBitmap& bitmap) {
    bitmap.SetSize(std::max(ClientWidth(), 0), std::max(ClientHeight(), 0));
    bitmap.Fill(color_);
    bitmap.Canvas().Font().Assign(font_);
    bitmap.Canvas().Brush().Color = color_;
    paintTarget_ = &bitmap;
    struct Reset { TBitmap*& target; ~Reset() { target = nullptr; } } reset{paintTarget_};
    ViewLink link = LinkOf(this);
    Paint();
    if (!Alive(link) || !CaretDrawn()) return;
    // The caret inverts the drawing under it.
    const int right = std::min(caretX_ + caretW_, bitmap.Width()), bottom = std::min(caretY_ + caretH_, bitmap.Height());
    // The caret is clipped to the bitmap: at x -1 with width 3, only columns 0 and 1 are inverted.
    for (int y = std::max(caretY_, 0); y < bottom; ++y)
        for (int x = std::max(caretX_, 0); x < right; ++x) bitmap.SetPixel(x, y, bitmap.Pixel(x, y) ^ 0xFFFFFF);
}

TRect TCustomControl::ClientRect() const {
    EnsureLayout();
    if (ScrollBars* bars = ScrollBarsOf(this)) return bars->Client(width_, height_);
    return Rect(0, 0, width_, height_);
}

// The answer to WM_GETDLGCODE is or-ed into the base's keys, so a handler can add keys but not
// remove them.
unsigned TCustomControl::WantedKeys() const {
    auto* self = const_cast<TCustomControl*>(this);
    return TWinControl::WantedKeys() | static_cast<unsigned>(self->Perform(WM_GETDLGCODE, 0, 0));
}

void TCustomControl::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_HSCROLL:
        case WM_VSCROLL:
            Scroll(message.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ, static_cast<int>(message.WParam & 0xFFFF),
                   static_cast<int>((message.WParam >> 16) & 0xFFFF));
            return;
        default:
            TWinControl::WndProc(message);
    }
}

void TCustomControl::DoEnter() {
    ViewLink link = LinkOf(this);
    TWinControl::DoEnter();
    // The base's enter handling may destroy the control or move the focus on, so both are checked
    // before the message is sent.
    if (Alive(link) && Focused()) Perform(WM_SETFOCUS, 0, 0);
    if (Alive(link) && caretExists_) Invalidate();
}

void TCustomControl::DoExit() {
    ViewLink link = LinkOf(this);
    TWinControl::DoExit();
    if (Alive(link)) Perform(WM_KILLFOCUS, 0, 0);
    // CaretDrawn needs the focus, so this repaint wipes a caret left on screen.
    if (Alive(link) && caretExists_) Invalidate();
}

void TCustomControl::GeometryChanged() {
    if (ScrollBars* bars = ScrollBarsOf(this)) bars->Place();
}

bool TCustomControl::MouseWheelDefault(TShiftState shift, int delta, TPoint mousePos) {
    (void)shift;
    (void)mousePos;
    ScrollBars* bars = ScrollBarsOf(this);
    if (!bars || !bars->Shown(SB_VERT)) return false;
    // A page of 0 counts as 1, so it cannot bring the line limit below down to 0.
    const int page = std::max(1, bars->Get(SB_VERT).Page);
    int lines = WheelLines(delta, std::min(SystemWheelScrollLines(), page));
    ViewLink link = LinkOf(this);
    const uintptr_t code = lines > 0 ? SB_LINEUP : SB_LINEDOWN;
    // One message goes out per line, and a handler may destroy the control in between, hence the
    // check on each round.
    for (int i = std::abs(lines); i > 0 && Alive(link); --i) Perform(WM_VSCROLL, code, 0);
    if (lines != 0 && Alive(link)) Perform(WM_VSCROLL, SB_ENDSCROLL, 0);
    return true;
}

// Packs the position above the code as WndProc expects: position 300 with code 5 gives 300 * 65536
// + 5. Positions 0 to 65535 come through unchanged.
void TCustomControl::ScrollBarAction(int bar, int code, int pos) {
    Perform(bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
            (static_cast<uintptr_t>(static_cast<uint16_t>(pos)) << 16) | static_cast<uint16_t>(code), 0);
}

void TCustomControl::SetScrollInfo(int bar, int min, int max, int page, int pos, bool redraw) {
    if (bar != SB_HORZ && bar != SB_VERT) return;
    ScrollBars* bars = ScrollBarsOf(this);
    if (!bars) {
        // Nothing to show yet: no bars until a range exceeds its page.
        if (!View()) return;
        bars = EnsureScrollBars(this, [this](int b, int code, int p) { ScrollBarAction(b, code, p); });
    }
    // A change reported by Set repaints even when redraw is false.
    if (bars->Set(bar, min, max, page, pos) || redraw) Invalidate();
}

void TCustomControl::SetScrollPos(int bar, int pos, bool redraw) {
    // Range and page are read back and passed on unchanged, so only the position moves.
    const TScrollInfo info = GetScrollInfo(bar);
    SetScrollInfo(bar, info.Min, info.Max, info.Page, pos, redraw);
}

TScrollInfo TCustomControl::GetScrollInfo(int bar) const {
    ScrollBars* bars = ScrollBarsOf(this);
    return bars ? bars->Get(bar) : TScrollInfo{};
}

// ---- the caret ----

void TCustomControl::CreateCaret(int width, int height) {
    caretExists_ = true;
    caretW_ = std::max(width, 1);
    caretH_ = std::max(height, 1);
    // The count of hides starts at 1, so a single ShowCaret brings the caret up.
    caretHides_ = 1;  // created hidden
    if (!caretTimer_) {
        caretTimer_ = new TTimer(this);
        caretTimer_->SetInterval(kCaretBlink);
        caretTimer_->OnTimer = [this](TObject*) {
            caretOn_ = !caretOn_;
            Invalidate();
        };
    }
    RestartBlink();
}

void TCustomControl::DestroyCaret() {
    if (!caretExists_) return;
    caretExists_ = false;
    if (caretTimer_) caretTimer_->SetEnabled(false);
    Invalidate();
}

void TCustomControl::SetCaretPos(int x, int y) {
    caretX_ = x;
    caretY_ = y;
    // Each move restarts the blink, keeping the caret solid while it travels.
    if (caretExists_) RestartBlink();
}

void TCustomControl::ShowCaret() {
    // Hides nest: after two HideCaret calls it takes two ShowCaret calls, and extra ones are
    // ignored at 0.
    if (!caretExists_ || caretHides_ == 0) return;
    if (--caretHides_ == 0) RestartBlink();
}

void TCustomControl::HideCaret() {
    if (!caretExists_) return;
    if (caretHides_++ == 0) Invalidate();
}

bool TCustomControl::CaretDrawn() const { return caretExists_ && caretHides_ == 0 && caretOn_ && Focused(); }

void TCustomControl::RestartBlink() {
    caretOn_ = true;
    if (caretTimer_) {
        // Stopping the timer first begins a fresh interval; it stays stopped while the caret is
        // hidden.
        caretTimer_->SetEnabled(false);
        caretTimer_->SetEnabled(caretHides_ == 0);
    }
    Invalidate();
}

}  // namespace plat::ui
