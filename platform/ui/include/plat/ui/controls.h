// The control tree: TControl, TWinControl, focus, keyboard order and layout.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/rtl/classes.h"
#include "plat/ui/graphics.h"
#include "plat/ui/types.h"

namespace plat::ui {

class TWinControl;
class TCustomForm;
class TPopupMenu;
class TBasicAction;
class TTimer;
class TBitmap;
struct ControlView;  // the Qt side of a control, private to the layer

// How the layout treats a flow child.
enum class FlowKind { Other, Label, Button, Check, Edit, Stretch, Container, UpDown };

// Size limits in pixels; 0 leaves a limit out.
struct TSizeConstraints {
    int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
};

class TControl : public rtl::TComponent {
    PLAT_CLASS(TControl, rtl::TComponent)
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    // The form this control is on (itself for a form); null when parentless.
    TCustomForm* ParentForm() const;

    UString Caption() const { return caption_; }
    void SetCaption(const UString& caption);
    // Edits and combos keep their text here too.
    virtual UString Text() const { return caption_; }
    virtual void SetText(const UString& text) { SetCaption(text); }
    UString Hint() const { return hint_; }
    void SetHint(const UString& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show) { showHint_ = show; }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    // Visible with every parent visible (forms: shown).
    bool Showing() const;
    // Enabled with every parent enabled: input is accepted.
    bool EnabledChain() const;

    // Reading geometry lays out first.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    int ClientWidth() const;
    int ClientHeight() const;
    TRect BoundsRect() const;
    // The last laid-out bounds, without laying out.
    TRect BoundsRectNoLayout() const { return Bounds(left_, top_, width_, height_); }
    // The area inside the control's scroll bars.
    virtual TRect ClientRect() const;
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    void SetBounds(int left, int top, int width, int height);
    virtual void SetClientWidth(int v) { SetWidth(v); }
    virtual void SetClientHeight(int v) { SetHeight(v); }
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors);
    // Continue the previous flow row instead of starting a new one.
    bool FlowJoin() const { return flowJoin_; }
    void SetFlowJoin(bool join);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);  // shown over the control's widget
    // Sizes set from now on, and the current one, are kept within the limits;
    // a form's window cannot be resized past them either.
    const TSizeConstraints& Constraints() const { return constraints_; }
    void SetConstraints(const TSizeConstraints& constraints);
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);
    TBasicAction* Action() const { return action_; }
    void SetAction(TBasicAction* action);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }

    // Fires OnClick, or the linked action.
    virtual void Click();
    intptr_t Perform(uint32_t msg, uintptr_t wparam, intptr_t lparam);
    void BringToFront();
    // Controls with scroll bars bring them up to date here too.
    virtual void Invalidate();
    void Repaint() { Invalidate(); }
    void Update() {}

    // User entry points: the widgets and the test driver come in here.
    virtual void UserClick();
    virtual void UserDblClick();
    // While a drag runs, moves and the release go to the drag instead of the
    // control's handlers. UserMouseUp answers whether the control took the
    // release (false when it ended a drag).
    void UserMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    bool UserMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void UserMouseMove(TShiftState shift, int x, int y);
    // The pointer rests on the control: its long hint becomes the application's.
    void UserHover();
    // The wheel turned by `delta` (WHEEL_DELTA per notch, positive away from
    // the user) with the pointer at (x, y) on this control. The wheel handlers
    // of the window's form see it first; then WM_MOUSEWHEEL goes to this control and up
    // its parents until one takes it (a handler sets `handled`, or the control
    // scrolls). True when something took it.
    bool UserMouseWheel(TShiftState shift, int delta, int x, int y);

    // While a button is held the control has the mouse; SetMouseCapture(true)
    // keeps it until SetMouseCapture(false) or the control dies.
    bool MouseCapture() const;
    void SetMouseCapture(bool capture);

    // Called by the linked action when its properties change.
    virtual void ActionChanged();

    TNotifyEvent OnClick, OnDblClick, OnResize;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    // OnMouseWheel first; unless it set `handled`, OnMouseWheelDown (delta < 0)
    // or OnMouseWheelUp (delta > 0).
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown, OnMouseWheelUp;

    // With dmAutomatic a left press starts a drag of the control.
    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode mode) { dragMode_ = mode; }
    // Starts a drag of this control at once, or (not immediate) once the
    // pointer has moved 5 pixels from where it is now, in either axis, before
    // the release. Ignored while another drag waits or runs.
    void BeginDrag(bool immediate);
    // Runs when the drag loop starts dragging this control, before OnStartDrag
    // (a tree forgets a pending click-to-edit).
    virtual void DragStarted() {}
    // Drag and drop runs its own loop in the layer, fed by the mouse entry
    // points: the control under the pointer gets OnDragOver (enter, moves,
    // leave; no handler refuses) and the screen cursor shows crDrag or
    // crNoDrop. A release over an accepting target fires OnDragDrop on it, in
    // its client coordinates, then OnEndDrag on the source with the target;
    // otherwise, or on Escape, OnEndDrag gets a null target and (0, 0).
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;
    // Whether this control takes a drop of `source` at (x, y): the control's
    // own refusals first, then OnDragOver.
    virtual bool DragOverAccepts(TControl* source, int x, int y, TDragState state);

    // Layout interface.
    virtual FlowKind Flow() const { return FlowKind::Other; }
    // Size the control wants; `availableWidth` matters to wrapping text.
    virtual TSize NaturalSize(int availableWidth) const;
    bool ExplicitLeft() const { return explicitPos_; }
    bool ExplicitWidth() const { return explicitWidth_; }
    bool ExplicitHeight() const { return explicitHeight_; }
    // Places the control without making the geometry explicit.
    void PlaceByLayout(const TRect& r);
    void RequestLayout();
    // The bounds changed (by layout or code); the widget has its new geometry.
    virtual void GeometryChanged() {}

    ControlView* View() const { return view_.get(); }
    void SetView(std::unique_ptr<ControlView> view);
    // Pushes the whole state to the widget.
    virtual void SyncView();

protected:
    void BeforeDestruction() override;
    void Notification(TComponent* component, rtl::TOperation operation) override;
    virtual void WndProc(TMessage& message);
    // Shows the new caption (window titles, button texts, group box frames).
    virtual void CaptionChanged() { SyncView(); }
    virtual void AlignChanged() {}
    virtual void VisibleChanged();
    void EnsureLayout() const;
    void FireResize();

    TWinControl* parent_ = nullptr;  // not owned; the parent frees its children
    UString caption_;
    UString hint_;
    bool visible_ = true;
    bool enabled_ = true;
    bool showHint_ = true;
    bool autoSize_ = false;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool explicitPos_ = false, explicitWidth_ = false, explicitHeight_ = false;
    bool anchorsCaptured_ = false;
    int anchorRight_ = 0, anchorBottom_ = 0;
    TAlign align_ = alNone;
    TAnchors anchors_ = akLeft | akTop;
    bool flowJoin_ = false;
    TFont font_;
    TColor color_ = clBtnFace;
    TCursor cursor_ = crDefault;
    TSizeConstraints constraints_;
    int ConstrainWidth(int w) const;
    int ConstrainHeight(int h) const;
    TPopupMenu* popupMenu_ = nullptr;  // not owned
    TBasicAction* action_ = nullptr;   // not owned
    int helpContext_ = 0;
    bool mouseDown_ = false;
    TDragMode dragMode_ = dmManual;
    // Runs on a press before OnMouseDown (a tree selects the pressed node first).
    virtual void MouseDownDefault(TMouseButton button, TShiftState shift, int x, int y) {
        (void)button; (void)shift; (void)x; (void)y;
    }
    // Runs on a move before OnMouseMove (a tree tracks the node under the pointer).
    virtual void MouseMoveDefault(TShiftState shift, int x, int y) { (void)shift; (void)x; (void)y; }
    // Input handlers an owner-drawn control overrides; they fire the events.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void DblClick();
    // Fires the wheel events; true when a handler set `handled`.
    virtual bool DoMouseWheel(TShiftState shift, int delta, TPoint mousePos);
    // The control's own wheel action after the events: scrolls by
    // SystemWheelScrollLines() lines (at most a page) per notch; true when the
    // control can scroll that way (it then keeps the turn). Memos and list
    // boxes scroll their Qt view.
    virtual bool MouseWheelDefault(TShiftState shift, int delta, TPoint mousePos);
    // Whole wheel lines from `delta` (remainders of small turns add up).
    int WheelLines(int delta, int linesPerNotch);

private:
    friend class TWinControl;
    friend class TPageControl;
    friend void CancelMouseCapture();
    friend struct LayoutEngine;
    std::unique_ptr<ControlView> view_;
    int wheelRemainder_ = 0;
};

class TGraphicControl : public TControl {
    PLAT_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
};

class TWinControl : public TControl {
    PLAT_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }
    TWinControl* Handle() { return this; }
    bool HandleAllocated() const { return true; }

    void SetFocus();
    bool Focused() const;
    bool CanFocus() const;
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop) { tabStop_ = tabStop; }
    int TabOrder() const;
    void SetTabOrder(int order);
    // Windowed children in tab order.
    const std::vector<TWinControl*>& TabList() const { return tabList_; }
    // Lays the children out now.
    void Realign();
    // Inner area that aligned and flow children share.
    virtual TRect LayoutArea() const;
    TSize NaturalSize(int availableWidth) const override;
    FlowKind Flow() const override { return FlowKind::Container; }
    // A control that handles Enter itself, before the default button.
    void SetWantReturn(bool want) { wantReturn_ = want; }
    virtual unsigned WantedKeys() const;

    // User entry points for the keyboard. Return true when the key was taken.
    bool UserKeyDown(uint16_t& key, TShiftState shift);
    void UserKeyPress(char16_t& key);
    // OnKeyPress of the form (with KeyPreview) and the control, without the
    // control's own handling: for widgets that insert typed text themselves.
    void UserKeyPressHandlers(char16_t& key);
    void UserKeyUp(uint16_t& key, TShiftState shift);
    // The widget got the input focus.
    void UserFocus();
    // Where the children's coordinates start, in this control's client
    // coordinates (a scrolled scroll box moves it).
    virtual TPoint ChildOrigin() const { return {}; }

    TNotifyEvent OnEnter, OnExit;
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;

    void SyncView() override;

protected:
    friend class TControl;
    friend class TCustomForm;
    friend struct LayoutEngine;
    // The control's own handling after the handlers (step 5 of the keyboard order).
    virtual void KeyDownDefault(uint16_t& key, TShiftState shift) { (void)key; (void)shift; }
    virtual void KeyPressDefault(char16_t& key) { (void)key; }
    virtual void KeyUpDefault(uint16_t& key, TShiftState shift) { (void)key; (void)shift; }
    // Input handlers an owner-drawn control overrides: the event, then the
    // control's own handling above.
    virtual void KeyDown(uint16_t& key, TShiftState shift);
    virtual void KeyPress(char16_t& key);
    virtual void KeyUp(uint16_t& key, TShiftState shift);
    // After a layout pass placed the children.
    virtual void LayoutDone() {}
    virtual void DoEnter() { rtl::Fire(OnEnter, this); }
    virtual void DoExit() { rtl::Fire(OnExit, this); }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void VisibleChanged() override;

    std::vector<TControl*> controls_;  // children in creation order; freed with this
    std::vector<TWinControl*> tabList_;
    bool tabStop_ = true;
    bool wantReturn_ = false;
    bool layoutDirty_ = true;
    bool inLayout_ = false;
};

// Wheel lines per notch.
int SystemWheelScrollLines();

// Owner-drawn controls. Unless a subclass attaches its own widget, the control
// draws itself: Paint() draws with Canvas() into a bitmap of the client size.
// The first SetParent sends WM_CREATE; focus changes send WM_SETFOCUS and
// WM_KILLFOCUS (after OnEnter/OnExit); WM_GETDLGCODE adds to WantedKeys.
class TCustomControl : public TWinControl {
    PLAT_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    virtual void Paint() {}
    // The canvas of Paint; throws outside a paint.
    TCanvas& Canvas();
    void SetParent(TWinControl* parent) override;
    TRect ClientRect() const override;
    unsigned WantedKeys() const override;

    // Scroll bars (SB_HORZ, SB_VERT) at the bottom and right edges, shown
    // while max - min + 1 exceeds the page (or, with page 0, max > min); a
    // shown bar takes 17 pixels off the client area. The position is kept in
    // [min, max - page + 1].
    void SetScrollInfo(int bar, int min, int max, int page, int pos, bool redraw = true);
    TScrollInfo GetScrollInfo(int bar) const;
    int GetScrollPos(int bar) const { return GetScrollInfo(bar).Pos; }
    void SetScrollPos(int bar, int pos, bool redraw = true);
    // The user acted on a bar: WM_HSCROLL/WM_VSCROLL reach WndProc, whose
    // default calls Scroll. The bar itself moves only when the control sets a
    // new position (a dragged thumb follows the pointer until released).
    virtual void Scroll(int bar, int code, int pos) { (void)bar; (void)code; (void)pos; }

    // The caret: a rectangle inverted over the drawing at its position, while
    // the control has the focus, shown (ShowCaret as often as HideCaret) and
    // in the visible half of its 500 ms blink. Moving or showing it restarts
    // the blink visible.
    void CreateCaret(int width, int height);
    void DestroyCaret();
    void SetCaretPos(int x, int y);
    TPoint GetCaretPos() const { return {caretX_, caretY_}; }
    void ShowCaret();
    void HideCaret();
    // Whether the caret is drawn now.
    bool CaretDrawn() const;

    // Draws the control (the default view calls it).
    void PaintTo(TBitmap& bitmap);

protected:
    void WndProc(TMessage& message) override;
    void DoEnter() override;
    void DoExit() override;
    void GeometryChanged() override;
    bool MouseWheelDefault(TShiftState shift, int delta, TPoint mousePos) override;

private:
    void ScrollBarAction(int bar, int code, int pos);
    void RestartBlink();
    TBitmap* paintTarget_ = nullptr;  // set while painting
    bool created_ = false;
    bool caretExists_ = false, caretOn_ = false;
    int caretW_ = 0, caretH_ = 0, caretX_ = 0, caretY_ = 0, caretHides_ = 0;
    TTimer* caretTimer_ = nullptr;  // owned as a component
};

// Creates a control of type T owned by `owner`, placed on `parent`, named `name`.
template <class T, class... Args>
T* New(TComponent* owner, TWinControl* parent, std::string_view name = {}, Args&&... args) {
    T* control = new T(owner, std::forward<Args>(args)...);
    if (!name.empty()) control->SetName(name);
    if (parent) control->SetParent(parent);
    return control;
}

// A whole drag as the mouse does it, through the entry points: a left press on
// `source` at `from`, a move past the threshold, a move to `at` on `target`
// (in the source's coordinates when the target is null), the release.
// Returns true when the drag ended in a drop. The source must start the drag
// itself (dmAutomatic, or BeginDrag from its OnMouseDown).
bool DragAndDrop(TControl* source, TPoint from, TControl* target, TPoint at);

// Ends the hold of whichever control has the mouse (from a press or SetMouseCapture) and any
// pointer grab of the widgets, as a popup menu or a modal form takes the pointer over: a hold
// left behind would send every later click, on a dialog or its frame, to the holding control.
void CancelMouseCapture();

// Runs `body`; an exception goes to Application->HandleException and stops there.
void SafeCall(const std::function<void()>& body);

}  // namespace plat::ui
