// Forms, frames, the application object and the screen.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "plat/rtl/exceptions.h"
#include "plat/ui/controls.h"

namespace plat::ui {

class TMainMenu;
class TButton;
class TActionList;

class TScrollingWinControl : public TWinControl {
    PLAT_CLASS(TScrollingWinControl, TWinControl)
public:
    explicit TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}
};

// Scrolls its children: scroll bars appear while the children reach past the
// client area (a line is 8 pixels); the wheel scrolls it vertically.
class TScrollBox : public TScrollingWinControl {
    PLAT_CLASS(TScrollBox, TScrollingWinControl)
public:
    explicit TScrollBox(TComponent* owner);
    FlowKind Flow() const override { return FlowKind::Stretch; }
    TRect ClientRect() const override;
    TRect LayoutArea() const override;
    TPoint ChildOrigin() const override { return {-scrollX_, -scrollY_}; }
    // How far the children are scrolled, in pixels.
    int ScrollX() const { return scrollX_; }
    int ScrollY() const { return scrollY_; }
    void ScrollTo(int x, int y);

protected:
    void LayoutDone() override;
    void GeometryChanged() override;
    bool MouseWheelDefault(TShiftState shift, int delta, TPoint mousePos) override;

private:
    void UpdateScrollBars();
    void BarScroll(int bar, int code, int pos);
    void PlaceContent();
    int scrollX_ = 0, scrollY_ = 0;
    TSize extent_;  // the children's right and bottom edges
    bool updatingBars_ = false;
};

class TCustomForm : public TScrollingWinControl {
    PLAT_CLASS(TCustomForm, TScrollingWinControl)
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    void Show();
    void Hide();
    // Gives the window's buttons, check boxes and radio buttons access keys of their own (marks
    // their captions carry are kept where no menu title or earlier control holds the key); done
    // as the window shows and whenever such a caption changes.
    void GiveAccessKeys();
    void SetVisible(bool visible) override;
    void Close();
    // Runs the form modally through the modal host; returns its ModalResult.
    virtual int ShowModal();
    // Posts the form's destruction to the message loop.
    void Release();
    bool CloseQuery();

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    bool Modal() const { return modal_; }
    // True once a modal run has passed its close checks.
    bool ModalFinished() const { return modalFinished_; }
    // The message loop's check of a non-zero ModalResult: OnCloseQuery, OnClose, hide.
    void CheckModalClose();
    // Ends a modal run without the close checks (the test kit's safe unwinding).
    void AbortModal(TModalResult result) {
        modalResult_ = result;
        modalFinished_ = true;
    }

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    uint8_t BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(uint8_t icons) { borderIcons_ = icons; }
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    TWindowState WindowState() const { return windowState_; }
    // Maximises, minimises or restores the window once it is shown (at once when it is).
    void SetWindowState(TWindowState state);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool preview) { keyPreview_ = preview; }
    bool Active() const;
    // Moves the shown window, frame and all, the shortest way that leaves this screen point (and
    // a margin around it) in sight and keeps the window on the screen, when it covers the point:
    // a window that has just pointed the view at something must not stand over it.
    void MoveClearOf(TPoint screenPoint, int margin);
    void SetClientWidth(int v) override;
    void SetClientHeight(int v) override;
    // Pixels between the client edge and the aligned controls, on every side.
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);
    int PixelsPerInch() const { return 96; }
    bool Scaled() const { return false; }

    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);
    // Moves the focus to the next (or previous) tab stop.
    void SelectNext(TWinControl* current, bool forward);
    // The stop the window opens with the keyboard on when code named none: its first control
    // that takes input (not a button, the tabs of a page control or a 3-D view), else its first.
    TWinControl* FirstInputStop();
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);
    // Enabled, showing Default / Cancel buttons of the form.
    TButton* DefaultButton() const;
    TButton* CancelButton() const;

    // The keyboard order for a key pressed in `control`. True when taken.
    bool DispatchKeyDown(TWinControl* control, uint16_t& key, TShiftState shift);
    bool IsShortCut(uint16_t key, TShiftState shift);
    // Runs OnUpdate of the form's (and its frames') actions.
    void UpdateActions();
    // The window is activated or deactivated by the user or the window manager.
    void UserActivate(bool active);
    // The close button of the title bar.
    void UserClose();
    // The window's client area was resized by the user or the window manager:
    // the form is laid out again and OnResize fires.
    void UserWindowResized(int width, int height);
    // The window manager maximised, minimised or restored the window.
    void UserWindowStateChanged(TWindowState state) { windowState_ = state; }

    TNotifyEvent OnCreate, OnDestroy, OnShow, OnHide, OnActivate, OnDeactivate, OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TShortCutEvent OnShortCut;
    THelpEvent OnHelp;

    TRect LayoutArea() const override;
    TSize NaturalSize(int availableWidth) const override;
    void SyncView() override;
    // Lays out and places the window; called before show, paint and grab.
    void PrepareShow();

protected:
    friend class TWinControl;
    friend class TControl;
    void BeforeDestruction() override;
    void Notification(TComponent* component, rtl::TOperation operation) override;
    void WndProc(TMessage& message) override;
    virtual void DoShow() { rtl::Fire(OnShow, this); }
    virtual void DoHide() { rtl::Fire(OnHide, this); }
    void SetShowing(bool showing);
    void CollectActionLists(TComponent* root, std::vector<TActionList*>& out) const;

    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool modalFinished_ = false;
    bool shown_ = false;
    bool firstShowDone_ = false;
    bool active_ = false;
    bool keyPreview_ = false;
    TFormBorderStyle borderStyle_ = bsSizeable;
    uint8_t borderIcons_ = 7;
    TPosition position_ = poDesigned;
    TFormStyle formStyle_ = fsNormal;
    TWindowState windowState_ = wsNormal;
    int borderWidth_ = 0;
    TWinControl* activeControl_ = nullptr;  // not owned
    TMainMenu* menu_ = nullptr;             // not owned
    bool placed_ = false;
    // Never becomes the active form (floating tool windows leave their owner active).
    bool neverActive_ = false;
};

// Whether a window should open with the keyboard on the stop: a control that holds something to
// enter or choose, not a button, a page control's tabs or a 3-D view.
bool TakesInput(const TWinControl* stop);

class TForm : public TCustomForm {
    PLAT_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// Creates a form and fires its OnCreate once the constructor has run.
template <class F, class... Args> F* Create(TComponent* owner, Args&&... args) {
    F* form = new F(owner, std::forward<Args>(args)...);
    rtl::Fire(form->OnCreate, form);
    return form;
}

class TFrame : public TScrollingWinControl {
    PLAT_CLASS(TFrame, TScrollingWinControl)
public:
    explicit TFrame(TComponent* owner);
};

// Handles a Qt-side wait when nothing is pending; tests replace it.
class TApplication : public rtl::TComponent {
    PLAT_CLASS(TApplication, rtl::TComponent)
public:
    // Creates the QApplication unless one exists, then resets LC_NUMERIC to "C".
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    template <class F> void CreateForm(F*& reference) {
        reference = new F(this);
        if (!mainForm_) mainForm_ = reference;
        rtl::Fire(reference->OnCreate, reference);
    }
    void Initialize() {}
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles every pending message (posted messages, timers, modal checks), no idle.
    void ProcessMessages();
    // One message, or Idle() when none is pending.
    void HandleMessage();
    void Idle();
    // Call inside a catch block.
    void HandleException(TObject* sender = nullptr);
    void ShowException(const rtl::Exception& e);
    int MessageBox(const UString& text, const UString& caption, unsigned flags);

    TCustomForm* MainForm() const { return mainForm_; }
    void SetMainForm(TCustomForm* form) { mainForm_ = form; }
    UString Title() const { return title_; }
    void SetTitle(const UString& title) { title_ = title; }
    UString Hint() const { return hint_; }
    void SetHint(const UString& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show) { showHint_ = show; }
    bool Active() const { return active_; }
    void UserSetActive(bool active);
    void BringToFront();
    // The main form goes to (and back from) the minimized state, its window with it.
    void Minimize();
    void Restore();

    // Messages posted for the loop; run in order by ProcessMessages.
    // With a target, the work is dropped if the target is destroyed first.
    void Post(std::function<void()> work, const void* target = nullptr);
    void CancelPosted(const void* target);
    void PostMessage(TControl* target, uint32_t msg, uintptr_t wparam, intptr_t lparam);

    TIdleEvent OnIdle;
    TNotifyEvent OnHint, OnActivate, OnDeactivate;
    THelpEvent OnHelp;
    std::function<void(TObject* sender, const rtl::Exception& e)> OnException;

    // Timers register here; they run from the loop on the system clock.
    void RegisterTimer(class TTimer* timer);
    void UnregisterTimer(class TTimer* timer);
    void RunTimers();
    // How long the loop may sleep waiting for input before a timer is due, in milliseconds (at
    // most 250, so that posted work from other threads is never held long).
    uint32_t TimerWait() const;
    // Forms being run modally, innermost last.
    const std::vector<TCustomForm*>& ModalForms() const { return modalForms_; }
    void PushModal(TCustomForm* form) { modalForms_.push_back(form); }
    void PopModal(TCustomForm* form);
    // Forms that disabled input for a modal run or a busy operation.
    void DisableTaskWindows(TCustomForm* except);
    void EnableTaskWindows();
    bool TaskWindowsDisabled() const { return taskDisableCount_ > 0; }
    // True when the form takes input now (not disabled by a modal run or busy state).
    bool FormAcceptsInput(const TCustomForm* form) const;

private:
    bool RunPosted();
    void CheckModalForms();
    bool ownsQtApp_ = false;
    bool terminated_ = false;
    bool active_ = true;
    bool showHint_ = true;
    TCustomForm* mainForm_ = nullptr;  // owned as a component
    UString title_;
    UString hint_;
    struct PostedWork {
        const void* target;
        std::function<void()> work;
    };
    std::deque<PostedWork> posted_;
    std::vector<class TTimer*> timers_;
    std::vector<TCustomForm*> modalForms_;
    std::vector<TCustomForm*> inputEnabledForms_;
    int taskDisableCount_ = 0;
    uint32_t lastIdleTick_ = 0;
    bool idleRepeat_ = false;
};

class TScreen : public rtl::TComponent {
    PLAT_CLASS(TScreen, rtl::TComponent)
public:
    TScreen();
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    // Fills numbered cursor slot `id` (positive) with an image whose
    // transparent pixels are see-through; controls and the screen then show it.
    void SetCursorImage(TCursor id, const TBitmap& image, TPoint hotSpot);
    const TBitmap* CursorImage(TCursor id, TPoint* hotSpot = nullptr) const;
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* Forms(int index) const { return forms_.at(static_cast<size_t>(index)); }
    TCustomForm* ActiveForm() const;
    // The shown form whose window the display has active; null when none of ours is.
    TCustomForm* DisplayActiveForm() const;
    TWinControl* ActiveControl() const;
    int PixelsPerInch() const { return 96; }
    int Width() const;
    int Height() const;
    // The primary screen's colour depth in bits per pixel (32 without a screen).
    int GetDisplayBPP() const;
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    void SetActiveForm(TCustomForm* form);

private:
    TCursor cursor_ = crDefault;
    struct CursorSlot { TCursor id; TPoint hotSpot; std::unique_ptr<TBitmap> image; };
    std::vector<CursorSlot> cursorImages_;
    std::vector<TCustomForm*> forms_;  // not owned
    TCustomForm* activeForm_ = nullptr;  // not owned
};

// The one application and screen, created in main (or the test main).
extern TApplication* Application;
extern TScreen* Screen;

void Beep();

}  // namespace plat::ui
