/*
 * Gives controls their common behaviour: parents and children, geometry, focus, and mouse, wheel
 * and keyboard input. Qt events enter at ControlEvents::eventFilter and pass through FromQt, which
 * checks that the control may take input and catches exceptions, to the User methods that run
 * default handling and event handlers. Setters change fields and push them to the widget. Layout
 * is lazy: RequestLayout marks the root dirty, and a geometry getter or a posted call runs it. A
 * handler may destroy its control, so much of the input code takes a ViewLink beforehand and tests
 * it afterwards.
 */
#include "plat/ui/controls.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "plat/rtl/exceptions.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/forms.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "ui_internal.h"

namespace plat::ui {

namespace {
// Counts nested FromQt calls; above zero means code is running inside a Qt event.
int g_qtCallbackDepth = 0;

// The control that has the mouse, and whether code asked for it.
ViewLink g_capture;
// False while the hold comes from a mere button press, which ends with the last button's release.
// A capture the program asked for stays until it is given back or cancelled.
bool g_captureExplicit = false;

// One wheel turn on its way up the parents.
struct WheelRoute {
    TControl* control = nullptr;    // the control WM_MOUSEWHEEL is sent to now
    TShiftState shift = 0;          // the full state (the message's keys have no Alt)
    TControl* formAsked = nullptr;  // its handlers ran already
    bool passOn = false;            // the default handling left it to the parent
};
// Set only while UserMouseWheel sends its message. A wheel message sent by other code finds no
// route for its control, and is then handled without going on to the parent.
WheelRoute* g_wheel = nullptr;

// Packs the signed delta into the high word and the keys into the low one: -120 becomes 0xFF88,
// which WndProc casts back to -120. The message has no bit for Alt, so that travels in the
// WheelRoute.
uintptr_t WheelWParam(TShiftState shift, int delta) {
    unsigned keys = ((shift & ssLeft) ? MK_LBUTTON : 0) | ((shift & ssRight) ? MK_RBUTTON : 0) |
                    ((shift & ssShift) ? MK_SHIFT : 0) | ((shift & ssCtrl) ? MK_CONTROL : 0) |
                    ((shift & ssMiddle) ? MK_MBUTTON : 0);
    return (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16) | keys;
}

TShiftState ShiftOfKeys(unsigned keys) {
    return ((keys & MK_LBUTTON) ? ssLeft : 0) | ((keys & MK_RBUTTON) ? ssRight : 0) |
           ((keys & MK_SHIFT) ? ssShift : 0) | ((keys & MK_CONTROL) ? ssCtrl : 0) |
           ((keys & MK_MBUTTON) ? ssMiddle : 0);
}
}  // namespace

int SystemWheelScrollLines() { return 3; }

int QtCallbackDepth() { return g_qtCallbackDepth; }

// The part before the first bar, or the whole hint without one: "Save|Writes the file" gives
// "Save" here and "Writes the file" in LongHint.
UString ShortHint(const UString& hint) {
    size_t bar = hint.find(u'|');
    // A hint is often a menu caption too: its access-key mark is for the menu only.
    return StripHotkey(bar == UString::npos ? hint : hint.substr(0, bar));
}

bool ShowsKeyboardFocus(const TControl* control) {
    const auto* windowed = dynamic_cast<const TWinControl*>(control);
    QWidget* w = WidgetOf(control);
    // Qt sets this attribute on the window when the focus moved by keyboard, so a control focused
    // by a click shows no frame.
    return windowed && windowed->Focused() && w && w->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void DrawFocusFrame(TBitmap& bitmap, const TRect& r) {
    const TRect in = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    // After moving in by one pixel on each side, a rectangle narrower or lower than two pixels has
    // no room for a frame.
    if (in.Right - in.Left < 2 || in.Bottom - in.Top < 2) return;
    // Every other pixel, in the colour that stands out from what lies under it.
    const auto dot = [&](int x, int y) {
        const TColor under = bitmap.Pixel(x, y);
        // The sum of the three colour channels stands for brightness, so the limit is three times
        // 128. White gives 765 and gets a black dot; a grey of 128 gives 384, which is not above
        // the limit, and gets a white one.
        const int light = (under & 0xFF) + ((under >> 8) & 0xFF) + ((under >> 16) & 0xFF);
        bitmap.SetPixel(x, y, light > 3 * 128 ? clBlack : clWhite);
    };
    for (int x = in.Left; x < in.Right; x += 2) {
        dot(x, in.Top);
        dot(x, in.Bottom - 1);
    }
    for (int y = in.Top; y < in.Bottom; y += 2) {
        dot(in.Left, y);
        dot(in.Right - 1, y);
    }
}

UString LongHint(const UString& hint) {
    size_t bar = hint.find(u'|');
    return StripHotkey(bar == UString::npos ? hint : hint.substr(bar + 1));
}

QString CaptionToQt(const UString& caption) { return ToQt(caption); }

// Drops access-key marks and turns a doubled one into a plain ampersand: "&Save && Close" becomes
// "Save & Close". A single mark at the very end is dropped too.
UString DisplayCaption(const UString& caption) {
    UString out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') out += u'&', ++i;
            continue;
        }
        out += caption[i];
    }
    return out;
}

// Keeps an exception from a handler from unwinding through Qt's event code by giving it to the
// application object. Without one it goes on to the caller.
void SafeCall(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        if (Application)
            Application->HandleException();
        else
            throw;
    }
}

// Runs the body only if the view still has a control. With needsInput it also requires the whole
// parent chain to be enabled and the form not to be blocked, for instance by a modal one.
// Painting, hints and window changes pass false, since they must arrive regardless.
void FromQt(ControlView* view, const std::function<void()>& body, bool needsInput) {
    if (!view || !view->control) return;
    TControl* control = view->control;
    if (needsInput) {
        if (!control->EnabledChain()) return;
        if (Application && !Application->FormAcceptsInput(control->ParentForm())) return;
    }
    ++g_qtCallbackDepth;
    SafeCall(body);
    // Neither view nor control is touched after the body, which may have destroyed both.
    --g_qtCallbackDepth;
}

void FromQt(const ViewLink& link, const std::function<void()>& body, bool needsInput) {
    if (!Alive(link)) return;
    // The view is looked up again through the control, so the link may be kept for long, as signal
    // connections do.
    FromQt(link->Control()->View(), body, needsInput);
}

// The container starts out as the widget itself; children are placed in the container, so a
// control with an inner area can set another one.
ControlView::ControlView(TControl* c, QWidget* w) : widget(w), container(w), control(c) {
    events = new ControlEvents(c, w);
    w->installEventFilter(events);
}

ControlView::~ControlView() {
    // Detached before hide(), which sends events of its own that must not reach a control being
    // destroyed.
    if (events) events->Detach();
    control = nullptr;
    if (widget) {
        widget->hide();
        // Deleted later because this can run inside one of the widget's own event handlers.
        widget->deleteLater();
    }
}

QWidget* WidgetOf(const TControl* control) {
    return control && control->View() ? control->View()->widget.data() : nullptr;
}

QWidget* ContainerOf(const TControl* control) {
    return control && control->View() ? control->View()->container.data() : nullptr;
}

// SetView calls SyncView at once. From a constructor that is the SyncView of the class under
// construction, so an override in a derived class does not run yet.
void AttachView(TControl* control, QWidget* widget) {
    control->SetView(std::make_unique<ControlView>(control, widget));
}

// ---- TControl ----

TControl::TControl(TComponent* owner) : TComponent(owner) {
    // A font set after the caption (a title made bold, a bigger heading) shows at once, not only
    // when something else changes; its size may change the control's natural size.
    font_.OnChange = [this](TObject*) {
        SyncView();
        RequestLayout();
    };
}

// Everything that could still call this control lets go of it first: posted calls, the action, the
// parent. The view goes last.
TControl::~TControl() {
    if (Application) Application->CancelPosted(this);
    if (action_) action_->UnregisterClient(this);
    if (parent_) parent_->RemoveControl(this);
    view_.reset();
}

void TControl::BeforeDestruction() {
    TComponent::BeforeDestruction();
}

// Menu and action are not owned. Their pointers are cleared when they are freed, so later clicks
// do not reach a dead object.
void TControl::Notification(TComponent* component, rtl::TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == rtl::opRemove) {
        if (component == popupMenu_) popupMenu_ = nullptr;
        if (component == action_) action_ = nullptr;
    }
}

void TControl::SetView(std::unique_ptr<ControlView> view) {
    view_ = std::move(view);
    SyncView();
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_) {
        parent_->RequestLayout();
        parent_->RemoveControl(this);
    }
    parent_ = parent;
    if (parent_) parent_->InsertControl(this);
    if (QWidget* w = WidgetOf(this)) {
        // QWidget::setParent hides the widget, so its visibility has to be set again. Without a
        // parent it stays hidden.
        w->setParent(parent_ ? ContainerOf(parent_) : nullptr);
        w->setVisible(visible_ && parent_);
    }
    RequestLayout();
}

// Gives the nearest form, which is the control itself if it is one. For a form placed inside
// another that is the inner form, not the window's.
TCustomForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c) {
        if (c->Is<TCustomForm>()) return static_cast<TCustomForm*>(const_cast<TControl*>(c));
        c = c->parent_;
    }
    return nullptr;
}

void TControl::SetCaption(const UString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    CaptionChanged();
}

void TControl::SetHint(const UString& hint) {
    if (hint == hint_) return;
    hint_ = hint;
    if (QWidget* w = WidgetOf(this)) w->setToolTip(ToQt(ShortHint(hint_)));
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    VisibleChanged();
    RequestLayout();
}

void TControl::VisibleChanged() {
    // A Qt widget without a parent would open as a window of its own, hence the test for one.
    if (QWidget* w = WidgetOf(this)) w->setVisible(visible_ && parent_);
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (QWidget* w = WidgetOf(this)) w->setEnabled(enabled_);
}

// Walks up to the nearest form and takes that form's answer. A hidden control on the way or a
// chain that ends without a form gives false.
bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->parent_) {
        if (!c->visible_) return false;
        if (c->Is<TCustomForm>()) return static_cast<const TCustomForm*>(c)->Visible();
        if (!c->parent_) return false;  // parentless controls never show
    }
    return false;
}

// Goes up to the root, past inner forms, so disabling an outer form also blocks the controls of a
// form placed inside it.
bool TControl::EnabledChain() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->enabled_) return false;
    return true;
}

// Called by the geometry getters, so a position read right after a change is already the laid out
// one. Reads made during a layout pass return the fields as they are, since starting another pass
// from within would recurse.
void TControl::EnsureLayout() const {
    const TControl* root = this;
    while (root->parent_) root = root->parent_;
    if (auto* form = dynamic_cast<const TCustomForm*>(root)) {
        if (form->layoutDirty_ && !form->inLayout_) const_cast<TCustomForm*>(form)->PrepareShow();
    } else if (auto* wc = dynamic_cast<const TWinControl*>(root)) {
        if (wc->layoutDirty_ && !wc->inLayout_) const_cast<TWinControl*>(wc)->Realign();
    }
}

// A shown window is where the window manager put it (its frame's corner).
static QWidget* ShownWindow(const TControl* c) {
    QWidget* w = c->Parent() ? nullptr : WidgetOf(c);
    return w && w->isWindow() && w->isVisible() ? w : nullptr;
}
int TControl::Left() const {
    EnsureLayout();
    if (QWidget* w = ShownWindow(this)) return w->x();
    return left_;
}
int TControl::Top() const {
    EnsureLayout();
    if (QWidget* w = ShownWindow(this)) return w->y();
    return top_;
}
int TControl::Width() const { EnsureLayout(); return width_; }
int TControl::Height() const { EnsureLayout(); return height_; }
int TControl::ClientWidth() const { return ClientRect().Width(); }
int TControl::ClientHeight() const { return ClientRect().Height(); }
TRect TControl::BoundsRect() const { EnsureLayout(); return Bounds(left_, top_, width_, height_); }
TRect TControl::ClientRect() const { EnsureLayout(); return Rect(0, 0, width_, height_); }

// Adds up offsets to the root. A button at 10, 20 in a panel at 5, 30, with child origins of zero,
// on a shown window whose client area starts at 100, 200 turns 0, 0 into 115, 250.
TPoint TControl::ClientToScreen(TPoint p) const {
    EnsureLayout();
    for (const TControl* c = this; c; c = c->parent_) {
        // A shown window's client area starts inside its frame.
        if (QWidget* w = ShownWindow(c)) {
            p.X += w->geometry().x();
            p.Y += w->geometry().y();
        } else {
            p.X += c->left_;
            p.Y += c->top_;
            if (c->parent_) {
                const TPoint origin = c->parent_->ChildOrigin();
                p.X += origin.X;
                p.Y += origin.Y;
            }
        }
    }
    return p;
}

void PushGeometry(TControl* c, int l, int t, int w, int h) {
    if (QWidget* widget = WidgetOf(c)) {
        // A window gets only its size here; SetBounds moves it. It is kept at least 1 by 1, while
        // a child may shrink to zero.
        if (widget->isWindow()) {
            // A size the program gives a shown window is its own to keep.
            if (widget->isVisible()) widget->setProperty("krKeepOnScreen", false);
            widget->resize(std::max(w, 1), std::max(h, 1));
        } else
            widget->setGeometry(l, t, std::max(w, 0), std::max(h, 0));
    }
    // Runs without a widget too, so a subclass can rely on it for every push.
    c->GeometryChanged();
}

void TControl::FireResize() {
    TCustomForm* form = ParentForm();
    // Sizes set while the form is still hidden fire no OnResize.
    if (form && form->Visible()) rtl::Fire(OnResize, this);
}

// Takes the layout's rectangle only where code has not fixed a value. A position or size set by
// code stays, unless alignment overrides it below.
void TControl::PlaceByLayout(const TRect& r) {
    int oldW = width_, oldH = height_;
    if (!explicitPos_) {
        left_ = r.Left;
        top_ = r.Top;
    }
    // Alignment beats an explicit size in the direction it stretches. An alTop control with width
    // 100 and height 30 set by code gets the full width of the rectangle but keeps its height of
    // 30.
    if (!explicitWidth_ || align_ == alTop || align_ == alBottom || align_ == alClient) width_ = r.Width();
    if (!explicitHeight_ || align_ == alLeft || align_ == alRight || align_ == alClient) height_ = r.Height();
    // An aligned control has its place decided by the layout even if code gave it a position.
    if (align_ != alNone) {
        left_ = r.Left;
        top_ = r.Top;
    }
    PushGeometry(this, left_, top_, width_, height_);
    if (oldW != width_ || oldH != height_) FireResize();
}

// Goes through SetBounds, so moving a control also fixes its current size. A pending layout
// therefore runs first, or an outdated size would be fixed.
void TControl::SetLeft(int v) { EnsureLayout(); SetBounds(v, top_, width_, height_); }
void TControl::SetTop(int v) { EnsureLayout(); SetBounds(left_, v, width_, height_); }

// A maximum of zero means no limit. The minimum is applied last and so wins: with maximum 100 and
// minimum 120 the result is 120.
int TControl::ConstrainWidth(int w) const {
    if (constraints_.MaxWidth > 0) w = std::min(w, constraints_.MaxWidth);
    return std::max(w, constraints_.MinWidth);
}

int TControl::ConstrainHeight(int h) const {
    if (constraints_.MaxHeight > 0) h = std::min(h, constraints_.MaxHeight);
    return std::max(h, constraints_.MinHeight);
}

void TControl::SetConstraints(const TSizeConstraints& constraints) {
    constraints_ = constraints;
    // Gives a window its new limits before it is resized below; otherwise Qt would cut the new
    // size to the old ones.
    SyncView();
    const int w = ConstrainWidth(width_), h = ConstrainHeight(height_);
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    PushGeometry(this, left_, top_, width_, height_);
    FireResize();
    RequestLayout();
}

void TControl::SetWidth(int v) {
    EnsureLayout();
    // Set even if the width turns out the same, because from now on the layout must keep it
    // instead of computing one.
    explicitWidth_ = true;
    v = ConstrainWidth(v);
    if (v == width_) return;
    width_ = v;
    PushGeometry(this, left_, top_, width_, height_);
    FireResize();
    RequestLayout();
}

void TControl::SetHeight(int v) {
    EnsureLayout();
    explicitHeight_ = true;
    v = ConstrainHeight(v);
    if (v == height_) return;
    height_ = v;
    PushGeometry(this, left_, top_, width_, height_);
    FireResize();
    RequestLayout();
}

// Marks position and both sizes as set by code, so later layouts keep them where alignment does
// not decide. The sizes are constrained first, so OnResize compares what is really applied.
void TControl::SetBounds(int left, int top, int width, int height) {
    width = ConstrainWidth(width);
    height = ConstrainHeight(height);
    bool resized = width != width_ || height != height_;
    explicitPos_ = explicitWidth_ = explicitHeight_ = true;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    PushGeometry(this, left_, top_, width_, height_);
    // A window moves at once, shown or not, so a hidden one shows where it was
    // put (a form placed on its first show by its Position moves again then).
    if (QWidget* w = WidgetOf(this); w && w->isWindow()) w->move(left_, top_);
    if (resized) FireResize();
    RequestLayout();
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    AlignChanged();
    RequestLayout();
}

void TControl::SetAnchors(TAnchors anchors) {
    anchors_ = anchors;
    anchorsCaptured_ = false;
    RequestLayout();
}

void TControl::SetFlowJoin(bool join) {
    if (join == flowJoin_) return;
    flowJoin_ = join;
    RequestLayout();
}

void TControl::SetAutoSize(bool autoSize) {
    if (autoSize == autoSize_) return;
    autoSize_ = autoSize;
    RequestLayout();
}

void TControl::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    SyncView();
}

void TControl::SetCursor(TCursor cursor) {
    if (cursor == cursor_) return;
    cursor_ = cursor;
    SyncView();
}

// The menu is not owned. The free notification makes Notification clear the pointer when the menu
// is destroyed.
void TControl::SetPopupMenu(TPopupMenu* menu) {
    if (popupMenu_ == menu) return;
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = menu;
    if (menu) menu->FreeNotification(this);
}

void TControl::SetAction(TBasicAction* action) {
    if (action_ == action) return;
    if (action_) action_->UnregisterClient(this);
    action_ = action;
    if (action_) {
        action_->RegisterClient(this);
        ActionChanged();
    }
}

// Overwrites the control's own caption, hint, enabled state and visibility with the action's.
// Actions that are not a TAction carry none of these and leave the control as it is.
void TControl::ActionChanged() {
    auto* a = dynamic_cast<TAction*>(action_);
    if (!a) return;
    SetCaption(a->Caption());
    SetHint(a->Hint());
    SetEnabled(a->Enabled());
    SetVisible(a->Visible());
    if (auto* cb = dynamic_cast<TCheckBox*>(this)) {
        if (cb->Checked() != a->Checked()) cb->SetChecked(a->Checked());
    }
}

// With an action linked, the action takes the click and OnClick is not fired from here.
void TControl::Click() {
    if (action_ && !rtl::TComponent::Destroying()) {
        action_->ExecuteFrom(this);
        return;
    }
    rtl::Fire(OnClick, this);
}

// The user's entry point tests the state first; Click itself runs even on a disabled or hidden
// control.
void TControl::UserClick() {
    if (!EnabledChain() || !Showing()) return;
    Click();
}

void TControl::UserDblClick() {
    if (!EnabledChain() || !Showing()) return;
    DblClick();
}

void TControl::DblClick() { rtl::Fire(OnDblClick, this); }
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    rtl::Fire(OnMouseDown, this, button, shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    rtl::Fire(OnMouseUp, this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) { rtl::Fire(OnMouseMove, this, shift, x, y); }

bool TControl::MouseCapture() const { return Alive(g_capture) && g_capture->Control() == this; }

void TControl::SetMouseCapture(bool capture) {
    if (!capture) {
        if (!MouseCapture()) return;
        // Released only if this widget is the grabber, so a grab held by another one is left
        // alone.
        if (QWidget* w = WidgetOf(this); w && QWidget::mouseGrabber() == w) w->releaseMouse();
        g_capture = nullptr;
        g_captureExplicit = false;
        return;
    }
    // The former holder gives up first, which also ends its widget's grab.
    if (Alive(g_capture) && !MouseCapture()) g_capture->Control()->SetMouseCapture(false);
    g_capture = LinkOf(this);
    g_captureExplicit = true;
    // Qt sends the pointer's events to the grabbing widget, wherever the pointer is.
    if (QWidget* w = WidgetOf(this); w && w->isVisible()) w->grabMouse();
}

// Ends the hold of a button press or a requested capture, and also a Qt grab that belongs to no
// tracked control.
void CancelMouseCapture() {
    if (Alive(g_capture)) {
        // Its release goes elsewhere: the control no longer counts a button as held.
        g_capture->Control()->mouseDown_ = false;
        g_capture->Control()->SetMouseCapture(false);
    }
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

// The order matters: the drag code learns of the press, the hold is recorded, then the default
// handling runs before OnMouseDown. An automatic drag begins last, once the handler has seen the
// press.
void TControl::UserMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!EnabledChain()) return;
    DragPointerPressed(this, button, x, y);
    mouseDown_ = true;
    // The pressed widget gets the moves and the release (Qt's implicit grab).
    if (!Alive(g_capture) || !g_captureExplicit) {
        g_capture = LinkOf(this);
        g_captureExplicit = false;
    }
    ViewLink link = LinkOf(this);
    // A control without a view has no live link even while it exists, so a dead link means
    // destruction only if there was a view before.
    const bool hasView = View() != nullptr;
    MouseDownDefault(button, shift, x, y);
    if (hasView && !Alive(link)) return;
    MouseDown(button, shift, x, y);
    if (hasView && !Alive(link)) return;
    if (button == mbLeft && dragMode_ == dmAutomatic) BeginDrag(true);
}

// True means that the release may still count as a click. It is false when a drag took the
// release, or the control is gone or disabled before OnMouseUp would run.
bool TControl::UserMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // The last button up ends the hold (also when the release ends a drag).
    if (MouseCapture() && !g_captureExplicit && !(shift & (ssLeft | ssRight | ssMiddle))) g_capture = nullptr;
    ViewLink link = LinkOf(this);
    const bool hasView = View() != nullptr;
    if (DragPointerReleased(this, button, x, y)) {
        // The drop may have destroyed this control, so the flag is written only while it lives.
        if (!hasView || Alive(link)) mouseDown_ = false;
        return false;
    }
    if (hasView && !Alive(link)) return false;
    if (!EnabledChain()) return false;
    mouseDown_ = false;
    TPopupMenu* menu = popupMenu_;
    MouseUp(button, shift, x, y);
    if (button == mbRight && menu && menu->AutoPopup()) {
        menu->SetPopupComponent(this);
        TPoint p = ClientToScreen({x, y});
        menu->Popup(p.X, p.Y);
    }
    return true;
}

void TControl::UserMouseMove(TShiftState shift, int x, int y) {
    ViewLink link = LinkOf(this);
    const bool hasView = View() != nullptr;
    // A running drag takes the move, so neither the default handling nor OnMouseMove sees it.
    if (DragPointerMoved(this, x, y)) return;
    if (hasView && !Alive(link)) return;
    if (!EnabledChain()) return;
    MouseMoveDefault(shift, x, y);
    if (hasView && !Alive(link)) return;
    MouseMove(shift, x, y);
}

// Sends one turn upwards from the control under the pointer until something takes it. The result
// is true when it was taken, which includes a handler that destroyed the control, and false when
// it ran out of parents or met a disabled one.
bool TControl::UserMouseWheel(TShiftState shift, int delta, int x, int y) {
    if (!EnabledChain() || delta == 0) return false;
    const TPoint screen = ClientToScreen({x, y});
    // Screen coordinates travel as signed 16-bit halves, y above x. An x of -5 is stored as
    // 0xFFFB, and WndProc's cast makes it -5 again.
    const intptr_t lparam = static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(screen.Y)) << 16) |
                                                  static_cast<uint16_t>(screen.X));
    ViewLink link = LinkOf(this);
    const bool hasView = View() != nullptr;
    // The window's form sees every turn in it first (a main window forwards it
    // to a focused panel), also over a form placed inside it.
    TControl* root = this;
    while (root->parent_) root = root->parent_;
    auto* form = dynamic_cast<TCustomForm*>(root);
    if (!form) form = ParentForm();
    TControl* asked = nullptr;
    if (form && form != static_cast<TControl*>(this)) {
        if (form->DoMouseWheel(shift, delta, screen)) return true;
        if (hasView && !Alive(link)) return true;
        // Remembered so that the form's handlers do not run a second time when the turn climbs up
        // to the form itself.
        asked = form;
    }
    WheelRoute* outer = g_wheel;
    // Puts the outer route back even when a handler throws. Without it g_wheel would point at a
    // route that no longer exists.
    struct Restore { WheelRoute* outer; ~Restore() { g_wheel = outer; } } restore{outer};
    for (TControl* c = this; c;) {
        if (!c->EnabledChain()) return false;
        WheelRoute route{c, shift, asked, false};
        g_wheel = &route;
        ViewLink alive = LinkOf(c);
        const bool viewed = c->View() != nullptr;
        c->Perform(WM_MOUSEWHEEL, WheelWParam(shift, delta), lparam);
        // The route lives for one pass of the loop only, so it is unhooked before anything else
        // runs.
        g_wheel = outer;
        // If c was destroyed, its parent can no longer be read, so the turn ends here as taken.
        if (!route.passOn || (viewed && !Alive(alive))) return true;
        c = c->parent_;
    }
    return false;
}

// Turns wheel movement into whole lines and carries the rest to the next call, so small steps add
// up. At 3 lines a notch, a delta of 50 gives 150: one line, with 30 kept. % keeps the sign, so
// -50 gives -1 and keeps -30.
int TControl::WheelLines(int delta, int linesPerNotch) {
    const int total = wheelRemainder_ + delta * linesPerNotch;
    wheelRemainder_ = total % WHEEL_DELTA;
    return total / WHEEL_DELTA;
}

bool TControl::MouseWheelDefault(TShiftState, int delta, TPoint) {
    auto* area = qobject_cast<QAbstractScrollArea*>(WidgetOf(this));
    QScrollBar* bar = area ? area->verticalScrollBar() : nullptr;
    // Nothing to scroll: false passes the turn to the parent. A bar that can scroll but is at its
    // end still takes it.
    if (!bar || bar->maximum() <= bar->minimum()) return false;
    // Lines that fit on a page, at least one, so that a notch does not jump past unseen content. A
    // page step of 40 with a single step of 20 gives 2, which limits the usual 3 lines.
    const int page = std::max(1, bar->pageStep() / std::max(1, bar->singleStep()));
    bar->setValue(bar->value() - WheelLines(delta, std::min(SystemWheelScrollLines(), page)) * bar->singleStep());
    return true;
}

// OnMouseWheel is asked first, the separate up and down events only if it left the turn unhandled.
// True is also returned when a handler destroyed the control, so the caller stops using it.
bool TControl::DoMouseWheel(TShiftState shift, int delta, TPoint mousePos) {
    ViewLink link = LinkOf(this);
    const bool hasView = View() != nullptr;
    bool handled = false;
    rtl::Fire(OnMouseWheel, this, shift, delta, mousePos, handled);
    if (hasView && !Alive(link)) return true;
    if (handled) return true;
    if (delta < 0) rtl::Fire(OnMouseWheelDown, this, shift, mousePos, handled);
    else if (delta > 0) rtl::Fire(OnMouseWheelUp, this, shift, mousePos, handled);
    return handled || (hasView && !Alive(link));
}

void TControl::UserHover() {
    if (Application) Application->SetHint(LongHint(hint_));
}

TPoint TControl::KeyboardContextPoint() {
    TPoint point = DefaultContextPoint();
    bool given = false;
    if (OnKeyboardContextPoint) {
        // The handler works on a copy: unless it sets the flag, whatever it wrote is dropped and
        // the default point stays.
        TPoint asked = point;
        OnKeyboardContextPoint(this, asked, given);
        if (given) point = asked;
    }
    return point;
}

// A menu asked for by key runs as a right press and release at the context point, so the mouse
// handlers and the popup menu work as they do for a click. The release passes no buttons, since
// none is held by then.
void TControl::UserContextMenuKey() {
    if (!EnabledChain()) return;
    const TPoint at = KeyboardContextPoint();
    ViewLink link = LinkOf(this);
    const bool hasView = View() != nullptr;
    // No modifier rides along: Shift+F10 is no Shift+right click.
    UserMouseDown(mbRight, ssRight, at.X, at.Y);
    if (hasView && !Alive(link)) return;
    UserMouseUp(mbRight, 0, at.X, at.Y);
}

intptr_t TControl::Perform(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    TMessage m{msg, wparam, lparam, 0};
    WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& message) {
    if (message.Msg != WM_MOUSEWHEEL) return;
    // The route counts only if it was made for this control; a message that a handler sends to
    // another control must not use it.
    WheelRoute* route = g_wheel && g_wheel->control == this ? g_wheel : nullptr;
    const int delta = static_cast<int16_t>(static_cast<uint16_t>(message.WParam >> 16));
    const TShiftState shift = route ? route->shift : ShiftOfKeys(static_cast<unsigned>(message.WParam & 0xFFFF));
    const TPoint pos{static_cast<int16_t>(static_cast<uint16_t>(message.LParam & 0xFFFF)),
                     static_cast<int16_t>(static_cast<uint16_t>((message.LParam >> 16) & 0xFFFF))};
    ViewLink link = LinkOf(this);
    const bool hasView = View() != nullptr;
    // A form that was asked before skips its handlers here but still gets the default handling
    // below.
    bool handled = !(route && route->formAsked == this) && DoMouseWheel(shift, delta, pos);
    if (hasView && !Alive(link)) return;
    if (!handled) handled = MouseWheelDefault(shift, delta, pos);
    // Not taken: the parent gets the turn.
    if (!handled && route) route->passOn = true;
}

void TControl::BringToFront() {
    if (QWidget* w = WidgetOf(this)) {
        w->raise();
        if (w->isWindow()) w->activateWindow();
    }
}

void TControl::Invalidate() {
    if (QWidget* w = WidgetOf(this)) w->update();
}

// The fallback of 65 by 21 applies to each side that code has not set.
TSize TControl::NaturalSize(int availableWidth) const {
    (void)availableWidth;
    return {explicitWidth_ ? width_ : 65, explicitHeight_ ? height_ : 21};
}

void TControl::RequestLayout() {
    TControl* root = this;
    while (root->parent_) root = root->parent_;
    auto* wc = dynamic_cast<TWinControl*>(root);
    // Requests made while the root is laying out are dropped, because they come from the layout's
    // own changes and would keep it dirty for good.
    if (!wc || wc->inLayout_) return;
    bool wasDirty = wc->layoutDirty_;
    wc->layoutDirty_ = true;
    // A visible window lays itself out again on the next pass of the loop.
    auto* form = dynamic_cast<TCustomForm*>(wc);
    // Posted only when the root turns from clean to dirty, so a hundred changes in a row cause one
    // layout.
    if (!wasDirty && form && form->Visible() && Application) {
        Application->Post([form] {
            // A geometry getter may have run the layout in the meantime, in which case nothing is
            // left to do.
            if (form->layoutDirty_) form->PrepareShow();
        }, form);
    }
}

void TControl::SyncView() {
    QWidget* w = WidgetOf(this);
    if (!w) return;
    w->setToolTip(ToQt(ShortHint(hint_)));
    w->setEnabled(enabled_);
    w->setFont(ToQtFont(font_));
    // Only windows need limits in Qt, since the user can resize them; child sizes are limited by
    // ConstrainWidth and ConstrainHeight before they are pushed.
    if (w->isWindow()) {
        w->setMinimumSize(constraints_.MinWidth, constraints_.MinHeight);
        w->setMaximumSize(constraints_.MaxWidth > 0 ? constraints_.MaxWidth : QWIDGETSIZE_MAX,
                          constraints_.MaxHeight > 0 ? constraints_.MaxHeight : QWIDGETSIZE_MAX);
    }
    if (cursor_ == crDefault) w->unsetCursor();
    else w->setCursor(CursorOf(cursor_));
    // The visibility of a window is left alone, so refreshing a form's look does not open or close
    // it.
    if (!w->isWindow()) w->setVisible(visible_ && parent_);
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // The forms this control's form is placed in may hold it as their active control too.
    for (TCustomForm* form = ParentForm(); form; form = form->Parent() ? form->Parent()->ParentForm() : nullptr)
        if (form != static_cast<TControl*>(this) && form->activeControl_ == this) form->activeControl_ = nullptr;
    // Freeing a child normally takes it out of the list through RemoveControl. The check
    // afterwards drops an entry that is still there, so the loop gets shorter on every pass and
    // ends.
    while (!controls_.empty()) {
        TControl* child = controls_.back();
        child->Free();  // removes itself from controls_
        if (!controls_.empty() && controls_.back() == child) controls_.pop_back();
    }
}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    // Only windowed controls take part in the tab order, and a new one comes last.
    if (auto* wc = dynamic_cast<TWinControl*>(control)) tabList_.push_back(wc);
}

void TWinControl::RemoveControl(TControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    // Searched by pointer, not by type: when this is called from ~TControl, the child is no longer
    // a TWinControl and a dynamic_cast would miss it.
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), control), tabList_.end());
    if (TCustomForm* form = ParentForm()) {
        if (form->activeControl_ == control) form->activeControl_ = nullptr;
    }
    RequestLayout();
}

void TWinControl::VisibleChanged() {
    TControl::VisibleChanged();
    // What shows in a shown window shares out its access keys again.
    if (TCustomForm* form = ParentForm(); form && form != static_cast<TControl*>(this) && form->Visible())
        form->GiveAccessKeys();
    if (!visible_) {
        TCustomForm* form = ParentForm();
        // If the form's active control is this one or lies anywhere inside it, the form lets go of
        // it, since a hidden control cannot keep the focus.
        if (form && form != static_cast<TControl*>(this) && form->activeControl_) {
            for (TControl* c = form->activeControl_; c; c = c->Parent())
                if (c == this) {
                    form->activeControl_ = nullptr;
                    break;
                }
        }
    }
}

int TWinControl::TabOrder() const {
    if (!parent_) return -1;
    auto& list = parent_->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The order counts places after the control is taken out and is clamped: moving B to 5 in A, B, C
// gives A, C, B.
void TWinControl::SetTabOrder(int order) {
    if (!parent_) return;
    auto& list = parent_->tabList_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    order = std::clamp(order, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + order, this);
}

// Each parent up to the root must be enabled and visible, because one hidden or disabled container
// is enough to rule out focus.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->parent_) {
        if (!c->enabled_ || !c->visible_) return false;
    }
    return true;
}

// Throws when the control cannot take the focus, so callers that are not sure test CanFocus first.
// On a form itself it brings the window to the front instead.
void TWinControl::SetFocus() {
    TCustomForm* form = ParentForm();
    if (!CanFocus()) throw rtl::EInvalidOperation(u"Cannot focus a disabled or invisible window");
    if (form && form != static_cast<TControl*>(this)) {
        form->SetActiveControl(this);
    } else if (form) {
        form->BringToFront();
    }
}

bool TWinControl::Focused() const {
    TCustomForm* form = ParentForm();
    if (!form || form->ActiveControl() != this) return false;
    // In a form placed inside another, the control has the keyboard only while the outer forms'
    // active control is this one as well, not a control beside the inner form.
    for (TCustomForm* outer = form->Parent() ? form->Parent()->ParentForm() : nullptr; outer;
         outer = outer->Parent() ? outer->Parent()->ParentForm() : nullptr)
        if (outer->ActiveControl() != this) return false;
    return true;
}

// Focus that came from Qt: unlike SetFocus, a control that cannot take it is passed over without
// an exception.
void TWinControl::UserFocus() {
    TCustomForm* form = ParentForm();
    if (form && form != static_cast<TControl*>(this) && CanFocus()) form->SetActiveControl(this);
}

unsigned TWinControl::WantedKeys() const { return wantReturn_ ? DLGC_WANTRETURN : 0; }

// True means the key is used up and must not go on as text. A disabled control swallows its keys
// this way. With a form, the form decides the order in which its parts see the key.
bool TWinControl::UserKeyDown(uint16_t& key, TShiftState shift) {
    if (DragKeyDown(key)) {  // Escape ends a running drag, whatever has the focus
        key = 0;
        return true;
    }
    if (!EnabledChain()) return true;
    if (TCustomForm* form = ParentForm()) return form->DispatchKeyDown(this, key, shift);
    KeyDown(key, shift);
    return key == 0;
}

// The handler goes first and can stop the default handling by setting the key to zero. Since it
// may also destroy the control, the link is tested before the default runs. KeyPress and KeyUp
// follow the same pattern.
void TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
    ViewLink link = LinkOf(this);
    const bool hasView = View() != nullptr;
    rtl::Fire(OnKeyDown, this, key, shift);
    if (key && (!hasView || Alive(link))) KeyDownDefault(key, shift);
}

void TWinControl::KeyPress(char16_t& key) {
    ViewLink link = LinkOf(this);
    const bool hasView = View() != nullptr;
    rtl::Fire(OnKeyPress, this, key);
    if (key && (!hasView || Alive(link))) KeyPressDefault(key);
}

void TWinControl::KeyUp(uint16_t& key, TShiftState shift) {
    ViewLink link = LinkOf(this);
    const bool hasView = View() != nullptr;
    rtl::Fire(OnKeyUp, this, key, shift);
    if (key && (!hasView || Alive(link))) KeyUpDefault(key, shift);
}

// Runs the handlers but not KeyPressDefault, for widgets that insert the text themselves.
// UserKeyPress is the full path for the others. In both, a form with KeyPreview sees the character
// first and can swallow it by setting zero.
void TWinControl::UserKeyPressHandlers(char16_t& key) {
    if (!EnabledChain()) {
        key = 0;
        return;
    }
    TCustomForm* form = ParentForm();
    if (form && form->KeyPreview() && form != static_cast<TControl*>(this)) rtl::Fire(form->OnKeyPress, form, key);
    if (key) rtl::Fire(OnKeyPress, this, key);
}

void TWinControl::UserKeyPress(char16_t& key) {
    if (!EnabledChain()) {
        key = 0;
        return;
    }
    TCustomForm* form = ParentForm();
    if (form && form->KeyPreview() && form != static_cast<TControl*>(this)) rtl::Fire(form->OnKeyPress, form, key);
    if (key) KeyPress(key);
}

void TWinControl::UserKeyUp(uint16_t& key, TShiftState shift) {
    // A disabled control ignores the release. Otherwise a form with KeyPreview again goes first
    // and can stop it with zero.
    if (!EnabledChain()) return;
    TCustomForm* form = ParentForm();
    if (form && form->KeyPreview() && form != static_cast<TControl*>(this)) rtl::Fire(form->OnKeyUp, form, key, shift);
    if (key) KeyUp(key, shift);
}

void TWinControl::Realign() {
    if (inLayout_) return;
    inLayout_ = true;
    // Cleared before the layout starts; requests made during the pass are ignored, so the flag
    // stays clear afterwards.
    layoutDirty_ = false;
    if (!parent_ && !Is<TCustomForm>()) {
        // A parentless container takes its natural size unless code set one.
        TSize natural = NaturalSize(explicitWidth_ ? width_ : 320);
        if (!explicitWidth_) width_ = natural.cx;
        if (!explicitHeight_) height_ = natural.cy;
    }
    LayoutEngine::Layout(this);
    inLayout_ = false;
}

TRect TWinControl::LayoutArea() const { return Rect(0, 0, width_, height_); }

TSize TWinControl::NaturalSize(int availableWidth) const {
    TRect area = LayoutArea();
    // What borders and the like take away from the area for children. A control 200 wide with a
    // layout area of 190 has an inset of 10, so content 100 wide asks for 110, or less if less is
    // available.
    int insetW = width_ - area.Width();
    int insetH = height_ - area.Height();
    int w = explicitWidth_ ? width_ : std::min(availableWidth, LayoutEngine::ContentWidth(this) + insetW);
    // Without any width from the content, the control takes all that is available.
    if (w <= 0) w = availableWidth;
    int h = explicitHeight_ ? height_ : LayoutEngine::ContentHeight(this, w - insetW) + insetH;
    return {w, h};
}

void TWinControl::SyncView() { TControl::SyncView(); }

// ---- Qt input routing ----

// The keypad's keys as virtual keys. With NumLock off X sends the keypad's navigation keys
// (KP_Up, KP_Begin, ...); they are still the keypad's digits, as the camera keys expect.
static uint16_t KeypadKeyOf(int k) {
    // With NumLock on the digit itself arrives, so 5 becomes VK_NUMPAD0 + 5. The cases below map
    // the navigation names of the same keys to the same result.
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<uint16_t>(VK_NUMPAD0 + (k - Qt::Key_0));
    switch (k) {
        case Qt::Key_Insert: return VK_NUMPAD0;
        case Qt::Key_End: return VK_NUMPAD0 + 1;
        case Qt::Key_Down: return VK_NUMPAD0 + 2;
        case Qt::Key_PageDown: return VK_NUMPAD0 + 3;
        case Qt::Key_Left: return VK_NUMPAD0 + 4;
        case Qt::Key_Clear: return VK_NUMPAD0 + 5;
        case Qt::Key_Right: return VK_NUMPAD0 + 6;
        case Qt::Key_Home: return VK_NUMPAD0 + 7;
        case Qt::Key_Up: return VK_NUMPAD0 + 8;
        case Qt::Key_PageUp: return VK_NUMPAD0 + 9;
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Period: case Qt::Key_Comma: return VK_DECIMAL;
        case Qt::Key_Slash: return VK_DIVIDE;
        default: return 0;  // Enter and Delete are the main block's keys
    }
}

// Zero means there is no virtual key for it; the key filter then skips the key-down step and looks
// only at the text. A keypad key missing from the keypad table falls through to the main one,
// which is how Enter and Delete get their codes.
uint16_t VirtualKeyOf(int k, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::KeypadModifier)
        if (uint16_t vk = KeypadKeyOf(k)) return vk;
    switch (k) {
        case Qt::Key_Backspace: return VK_BACK;
        // Qt reports Shift+Tab as a key of its own; here it is Tab again, with Shift given by
        // ShiftOf.
        case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: return VK_MENU;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        case Qt::Key_Menu: return VK_APPS;
        default: break;
    }
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<uint16_t>(VK_F1 + (k - Qt::Key_F1));
    // For digits and capital letters Qt's key codes and the virtual key codes are the same ASCII
    // values.
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) return static_cast<uint16_t>(k);
    return 0;
}

TShiftState ShiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
    TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

static TMouseButton ButtonOf(Qt::MouseButton b) {
    return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

// The window manager gives a form being shown modally the keyboard some time after it was asked
// to show it: what is typed meanwhile reaches the window under it, which the modal run blocks, and
// belongs to the new form. The widget that takes such a key, or null when the key is the
// control's own.
static QWidget* ModalKeyTarget(const TControl* control) {
    if (!Application || Application->ModalForms().empty()) return nullptr;
    TCustomForm* modal = Application->ModalForms().back();
    const TCustomForm* form = control->ParentForm();
    // Forwarding needs all of it: the key came to another form, that form is blocked, and the
    // topmost modal form is visible and takes input itself.
    if (!form || form == modal || Application->FormAcceptsInput(form) || !Application->FormAcceptsInput(modal) ||
        !modal->Visible())
        return nullptr;
    QWidget* window = WidgetOf(modal);
    if (!window) return nullptr;
    // The widget that has or would get the focus in that window; the window itself stands in while
    // there is none.
    QWidget* target = window->focusWidget();
    return target ? target : window;
}

// The key event again, for the widget that takes it.
static bool ForwardKey(QKeyEvent* key, QWidget* target) {
    // Qt owns the original event, so a copy is sent. sendEvent returns only after delivery, which
    // lets the copy live on the stack. The caller then reports the original as handled, so the key
    // does not act twice.
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                   key->nativeModifiers(), key->text(), key->isAutoRepeat(), static_cast<quint16>(key->count()));
    QCoreApplication::sendEvent(target, &copy);
    return true;
}

// Translates Qt events into calls of the User methods. Returning true keeps the event from the
// widget, false lets the widget handle it as well. Actions run through FromQt with the default
// input check unless they pass false or a condition.
bool ControlEvents::eventFilter(QObject* watched, QEvent* event) {
    (void)watched;
    if (!control_) return false;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        if (QWidget* target = ModalKeyTarget(control_)) return ForwardKey(static_cast<QKeyEvent*>(event), target);
    ControlView* view = control_->View();
    auto* wc = dynamic_cast<TWinControl*>(control_);
    switch (event->type()) {
        case QEvent::KeyPress: {
            if (!wc) return false;
            auto* ke = static_cast<QKeyEvent*>(event);
            // Stays true if FromQt refuses to run the body, so a disabled or blocked control's
            // widget does not get the key either.
            bool eat = true;
            FromQt(view, [&] {
                uint16_t vk = VirtualKeyOf(ke->key(), ke->modifiers());
                TShiftState shift = ShiftOf(ke->modifiers());
                // Worked out before UserKeyDown, which takes the key by reference and may change
                // it.
                const bool menuKey = (vk == VK_APPS && shift == 0) || (vk == VK_F10 && shift == ssShift);
                bool taken = vk ? wc->UserKeyDown(vk, shift) : false;
                if (taken) return;
                if (menuKey) {
                    wc->UserContextMenuKey();
                    return;
                }
                QString text = ke->text();
                // Text that comes with Ctrl or Alt held is a command, not typing.
                bool chars = !text.isEmpty() && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
                // Alt and a key that types is an access key; one that nothing in the window took
                // is no typing, and an edit would insert its letter.
                const bool altLetter = !text.isEmpty() && text.at(0).isPrint() &&
                                       (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::AltModifier;
                if (altLetter) return;
                if (chars && qtInsertsText) {
                    // The widget inserts the text itself, unless a handler swallowed it.
                    for (QChar qc : text) {
                        char16_t ch = qc.unicode();
                        wc->UserKeyPressHandlers(ch);
                        // One swallowed character holds back the whole text, as the widget inserts
                        // it in one go.
                        if (!ch) return;
                    }
                    eat = false;
                    return;
                }
                if (chars) {
                    for (QChar qc : text) {
                        char16_t ch = qc.unicode();
                        // 127 is the DEL control character, not something typed.
                        if (ch == 127) continue;
                        wc->UserKeyPress(ch);
                    }
                    return;
                }
                // Reached by keys without text that no one took, such as arrows; they go to the
                // widget only if it is set up to have them.
                eat = !passNavigationKeys;
            });
            return eat;
        }
        case QEvent::KeyRelease: {
            if (!wc) return false;
            auto* ke = static_cast<QKeyEvent*>(event);
            FromQt(view, [&] {
                uint16_t vk = VirtualKeyOf(ke->key(), ke->modifiers());
                if (vk) wc->UserKeyUp(vk, ShiftOf(ke->modifiers()));
            });
            return true;
        }
        case QEvent::ShortcutOverride:
            event->accept();  // every key comes to KeyPress, where the keyboard order runs
            return true;
        case QEvent::FocusIn:
            if (wc) FromQt(view, [&] { wc->UserFocus(); });
            // Qt's own focus handling still has to run, for instance to show the caret.
            return false;
        case QEvent::Enter:
            // Without the input check, so disabled controls show their hint as well.
            FromQt(view, [&] { control_->UserHover(); }, false);
            return false;
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            QPoint p = me->position().toPoint();
            FromQt(view, [&] {
                control_->UserMouseDown(ButtonOf(me->button()), ShiftOf(me->modifiers(), me->buttons()), p.x(), p.y());
            });
            return !wc;  // graphic controls have no widget behaviour of their own
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            QPoint p = me->position().toPoint();
            TControl* c = control_;
            // A release that ends a drag is no click; a running drag takes it even
            // when the source was disabled meanwhile.
            const bool afterDoubleClick = doubleClickPressed_;
            doubleClickPressed_ = false;
            FromQt(view, [&] {
                bool released = c->UserMouseUp(ButtonOf(me->button()), ShiftOf(me->modifiers(), me->buttons()), p.x(), p.y());
                // A double click arrives as press, release, double click, release. For a windowed
                // control the second release must not add another click; a graphic control does
                // click on it.
                const bool clicks = !wc || (c->ClicksOnRelease() && !afterDoubleClick);
                if (released && clicks && me->button() == Qt::LeftButton) c->UserClick();
            }, !DragRunning());
            return !wc;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(event);
            QPoint p = me->position().toPoint();
            FromQt(view, [&] { control_->UserMouseMove(ShiftOf(me->modifiers(), me->buttons()), p.x(), p.y()); },
                   !DragRunning());
            return false;
        }
        case QEvent::MouseButtonDblClick:
            // Only the left button's second press is a double click: two quick right clicks
            // are two right clicks, each opening its menu on the release, never the object, and
            // a middle press soon after a middle click starts its drag. Qt sends this event in
            // place of the second press, so it is that press here.
            if (auto* me = static_cast<QMouseEvent*>(event); me->button() != Qt::LeftButton) {
                const QPoint p = me->position().toPoint();
                FromQt(view, [&] {
                    control_->UserMouseDown(ButtonOf(me->button()), ShiftOf(me->modifiers(), me->buttons()), p.x(), p.y());
                });
                return !wc;
            }
            // Read and cleared by the next release, which belongs to this second press.
            doubleClickPressed_ = true;
            FromQt(view, [&] { control_->UserDblClick(); });
            return !wc;
        case QEvent::Wheel: {
            // Taken here, never by the widget or its parents: the entry point routes it.
            auto* we = static_cast<QWheelEvent*>(event);
            // A turn reported only as sideways movement is used as a vertical one.
            const int delta = we->angleDelta().y() != 0 ? we->angleDelta().y() : we->angleDelta().x();
            const QPoint p = we->position().toPoint();
            FromQt(view, [&] { control_->UserMouseWheel(ShiftOf(we->modifiers(), we->buttons()), delta, p.x(), p.y()); });
            return true;
        }
        case QEvent::ContextMenu:
            return true;  // right clicks arrive through UserMouseUp
        case QEvent::Close:
            if (auto* form = dynamic_cast<TCustomForm*>(control_)) {
                // Qt must not close the window by itself: UserClose decides. If the form is
                // blocked, FromQt does not run the body and the window stays open.
                event->ignore();
                FromQt(view, [&] { form->UserClose(); });
                return true;
            }
            return false;
        case QEvent::Resize:
            if (auto* form = dynamic_cast<TCustomForm*>(control_); form && watched == form->View()->widget &&
                                                                    form->View()->widget->isWindow()) {
                QWidget* w = form->View()->widget;
                // Without the input check, because a window can be resized while a modal form
                // blocks it, and its layout must follow.
                FromQt(view, [&] { form->UserWindowResized(w->width(), w->height()); }, false);
                KeepFramedWindowOnScreen(w);
            }
            return false;
        case QEvent::Move:
            if (auto* form = dynamic_cast<TCustomForm*>(control_); form && watched == form->View()->widget &&
                                                                    form->View()->widget->isWindow())
                KeepFramedWindowOnScreen(form->View()->widget);
            return false;
        case QEvent::WindowStateChange:
            if (auto* form = dynamic_cast<TCustomForm*>(control_); form && watched == form->View()->widget &&
                                                                    form->View()->widget->isWindow()) {
                const Qt::WindowStates state = form->View()->widget->windowState();
                // Minimized is tested first, since a window minimized from the maximized state
                // carries both flags.
                form->UserWindowStateChanged(state & Qt::WindowMinimized   ? wsMinimized
                                             : state & Qt::WindowMaximized ? wsMaximized
                                                                           : wsNormal);
            }
            return false;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            // Qt tells every widget of the window; a form placed inside another is not a window
            // of its own and never the active form.
            if (auto* form = dynamic_cast<TCustomForm*>(control_); form && watched == form->View()->widget &&
                                                                    form->View()->widget->isWindow()) {
                bool active = event->type() == QEvent::WindowActivate;
                // Without the input check, so a form that a modal one has just blocked still
                // learns that it lost activation.
                FromQt(view, [&] { form->UserActivate(active); }, false);
            }
            return false;
        default:
            return false;
    }
}

}  // namespace plat::ui
