#include "plat/ui/forms.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QUrl>
#include <QFrame>
#include <QGuiApplication>
#include <QMenuBar>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <clocale>
#include <mutex>

#include "plat/rtl/sysutils.h"
#include "plat/sys/clock.h"
#include "plat/sys/process.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/glhost.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/windowstate.h"
#include "scrollbars.h"
#include "ui_internal.h"

namespace plat::ui {

// A line of text the keyboard moved to is selected whole, so that what is typed replaces the
// text proposed there.
static void SelectProposedText(TWinControl* control) {
    if (auto* edit = dynamic_cast<TCustomEdit*>(control); edit && !edit->Is<TMemo>()) edit->SelectAll();
    else if (auto* combo = dynamic_cast<TComboBox*>(control); combo && combo->Style() != csDropDownList)
        combo->SelectAll();
}

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

QMenuBar* MenuBarOf(TMainMenu* menu, QWidget* parent, TCustomForm* form);  // menus.cpp

void Beep() { QApplication::beep(); }

// ---- TScrollBox / TFrame ----

namespace {
constexpr int kScrollBoxLine = 8;
}

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner) {
    auto* frame = new QFrame();
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    AttachView(this, frame);
    // The children go on a content widget that moves inside a clipping viewport.
    auto* viewport = new QWidget(frame);
    auto* content = new QWidget(viewport);
    View()->container = content;
    EnsureScrollBars(this, [this](int bar, int code, int pos) { BarScroll(bar, code, pos); });
    PlaceContent();
}

TRect TScrollBox::ClientRect() const {
    EnsureLayout();
    if (ScrollBars* bars = ScrollBarsOf(this)) return bars->Client(width_, height_);
    return Rect(0, 0, width_, height_);
}

TRect TScrollBox::LayoutArea() const {
    ScrollBars* bars = ScrollBarsOf(this);
    return bars ? bars->Client(width_, height_) : Rect(0, 0, width_, height_);
}

void TScrollBox::LayoutDone() { UpdateScrollBars(); }

void TScrollBox::GeometryChanged() { UpdateScrollBars(); }

void TScrollBox::UpdateScrollBars() {
    ScrollBars* bars = ScrollBarsOf(this);
    if (updatingBars_ || !bars || Destroying()) return;
    updatingBars_ = true;
    extent_ = {};
    for (TControl* c : controls_) {
        if (!c->Visible()) continue;
        const TRect r = c->BoundsRectNoLayout();
        extent_.cx = std::max(extent_.cx, r.Right);
        extent_.cy = std::max(extent_.cy, r.Bottom);
    }
    bool changed = false;
    // Each bar narrows the other's room: twice settles it.
    for (int pass = 0; pass < 2; ++pass) {
        const TRect client = bars->Client(width_, height_);
        changed |= bars->Set(SB_HORZ, 0, extent_.cx - 1, client.Width(), scrollX_);
        changed |= bars->Set(SB_VERT, 0, extent_.cy - 1, client.Height(), scrollY_);
    }
    // Aligned children fill the area inside the bars.
    if (changed) LayoutEngine::Layout(this);
    updatingBars_ = false;
    ScrollTo(scrollX_, scrollY_);
    PlaceContent();
}

void TScrollBox::ScrollTo(int x, int y) {
    ScrollBars* bars = ScrollBarsOf(this);
    const TRect client = bars ? bars->Client(width_, height_) : Rect(0, 0, width_, height_);
    x = std::clamp(x, 0, std::max(0, extent_.cx - client.Width()));
    y = std::clamp(y, 0, std::max(0, extent_.cy - client.Height()));
    if (x == scrollX_ && y == scrollY_) return;
    scrollX_ = x;
    scrollY_ = y;
    if (bars) {
        bars->SetPos(SB_HORZ, x);
        bars->SetPos(SB_VERT, y);
    }
    PlaceContent();
}

void TScrollBox::PlaceContent() {
    QWidget* content = ContainerOf(this);
    QWidget* viewport = content ? content->parentWidget() : nullptr;
    ScrollBars* bars = ScrollBarsOf(this);
    if (!viewport || !bars) return;
    const TRect client = bars->Client(width_, height_);
    viewport->setGeometry(0, 0, client.Width(), client.Height());
    content->setGeometry(-scrollX_, -scrollY_, std::max(extent_.cx, client.Width()), std::max(extent_.cy, client.Height()));
    bars->Place();
}

// Every thumb move scrolls.
void TScrollBox::BarScroll(int bar, int code, int pos) {
    const bool vert = bar == SB_VERT;
    const int at = vert ? scrollY_ : scrollX_;
    const TRect client = ClientRect();
    const int page = std::max(1, vert ? client.Height() : client.Width());
    int to = at;
    switch (code) {
        case SB_LINEUP: to = at - kScrollBoxLine; break;
        case SB_LINEDOWN: to = at + kScrollBoxLine; break;
        case SB_PAGEUP: to = at - page; break;
        case SB_PAGEDOWN: to = at + page; break;
        case SB_THUMBTRACK: case SB_THUMBPOSITION: to = pos; break;
        case SB_TOP: to = 0; break;
        case SB_BOTTOM: to = vert ? extent_.cy : extent_.cx; break;
        default: return;
    }
    if (vert) ScrollTo(scrollX_, to);
    else ScrollTo(to, scrollY_);
}

bool TScrollBox::MouseWheelDefault(TShiftState, int delta, TPoint) {
    ScrollBars* bars = ScrollBarsOf(this);
    if (!bars || !bars->Shown(SB_VERT)) return false;
    const int lines = std::min(SystemWheelScrollLines(), std::max(1, ClientHeight() / kScrollBoxLine));
    ScrollTo(scrollX_, scrollY_ - WheelLines(delta, lines) * kScrollBoxLine);
    return true;
}

TFrame::TFrame(TComponent* owner) : TScrollingWinControl(owner) {
    AttachView(this, new QWidget());
}

// ---- TCustomForm ----

namespace {
constexpr int kMenuBarHeight = 20;
std::mutex g_postMutex;
}

TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner) {
    visible_ = false;
    // A form owned by another form is its transient window, so it stays above it.
    auto* ownerForm = dynamic_cast<TCustomForm*>(owner);
    auto* w = new QWidget(ownerForm ? WidgetOf(ownerForm) : nullptr, Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ToQtColor(clBtnFace));
    w->setPalette(pal);
    AttachView(this, w);
    if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
    if (Screen) Screen->RemoveForm(this);
    if (Application) {
        Application->PopModal(this);
        if (Application->MainForm() == this) Application->SetMainForm(nullptr);
    }
}

void TCustomForm::BeforeDestruction() {
    if (shown_) SetShowing(false);
    rtl::Fire(OnDestroy, this);
    TScrollingWinControl::BeforeDestruction();
}

void TCustomForm::Notification(TComponent* component, rtl::TOperation operation) {
    TScrollingWinControl::Notification(component, operation);
    if (operation == rtl::opRemove && component == menu_) menu_ = nullptr;
}

void TCustomForm::SetMenu(TMainMenu* menu) {
    if (menu_ == menu) return;
    menu_ = menu;
    if (menu) menu->FreeNotification(this);
    if (QWidget* w = WidgetOf(this)) {
        if (auto* old = w->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
        if (menu) MenuBarOf(menu, w, this)->show();
    }
    RequestLayout();
}

TRect TCustomForm::LayoutArea() const {
    const int b = borderWidth_;
    return Rect(b, (menu_ ? kMenuBarHeight : 0) + b, std::max(width_ - b, b), std::max(height_ - b, b));
}

void TCustomForm::SetBorderWidth(int width) {
    width = std::max(width, 0);
    if (width == borderWidth_) return;
    borderWidth_ = width;
    RequestLayout();
}

TSize TCustomForm::NaturalSize(int availableWidth) const {
    (void)availableWidth;
    int w = explicitWidth_ ? width_ : std::max(320, LayoutEngine::ContentWidth(this));
    int top = menu_ ? kMenuBarHeight : 0;
    int h = explicitHeight_ ? height_ : std::max(120, LayoutEngine::ContentHeight(this, w) + top);
    return {w, h};
}

void TCustomForm::SetClientWidth(int v) { SetWidth(v); }
void TCustomForm::SetClientHeight(int v) { SetHeight(v); }

void TCustomForm::PrepareShow() {
    if (inLayout_) return;
    inLayout_ = true;
    layoutDirty_ = false;
    TSize size = NaturalSize(0);
    width_ = ConstrainWidth(size.cx);
    height_ = ConstrainHeight(size.cy);
    if (QWidget* w = WidgetOf(this)) {
        w->resize(std::max(width_, 1), std::max(height_, 1));
        if (auto* bar = w->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
            bar->setGeometry(0, 0, width_, kMenuBarHeight);
    }
    LayoutEngine::Layout(this);
    inLayout_ = false;
}

void TCustomForm::SyncView() {
    TScrollingWinControl::SyncView();
    QWidget* w = WidgetOf(this);
    if (!w) return;
    w->setWindowTitle(ToQt(DisplayCaption(caption_)));
    Qt::WindowFlags flags = Qt::Window;
    if (borderStyle_ == bsDialog) flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) flags = Qt::Tool;
    if (borderStyle_ == bsNone) flags = Qt::Window | Qt::FramelessWindowHint;
    // A window that belongs to another is a dialog-type window, its frame's buttons kept, so
    // that it is transient for that window (see SetShowing).
    if (flags == Qt::Window && w->property("krTransient").toBool())
        flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                Qt::WindowCloseButtonHint;
    // A stay-on-top form that belongs to a window stays on top of that window as its transient
    // (see SetShowing): stacked above every window of the screen it would cover the windows the
    // program opens after it, the modal forms and their boxes among them.
    if (formStyle_ == fsStayOnTop && !w->property("krTransient").toBool()) flags |= Qt::WindowStaysOnTopHint;
    // A form placed inside another control (a document window in a host panel) is a child
    // widget there, not a window of its own.
    if (Parent() != nullptr) flags = Qt::Widget;
    // Compared with the flags last asked for, not with windowFlags(): Qt adds hints of its own
    // to a window's flags, and setting flags again makes a new native window, which drops the
    // window manager's state (maximised, the place, the stacking above a modal dialog's owner).
    const QVariant applied = w->property("krWindowFlags");
    const int wanted = static_cast<int>(flags);
    if (applied.isValid() ? applied.toInt() != wanted : w->windowFlags() != flags) {
        w->setProperty("krWindowFlags", wanted);
        bool wasVisible = w->isVisible();
        w->setWindowFlags(flags);
        if (wasVisible) w->show();
    }
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style) {
    if (style == borderStyle_) return;
    borderStyle_ = style;
    SyncView();
}

void TCustomForm::SetFormStyle(TFormStyle style) {
    if (style == formStyle_) return;
    formStyle_ = style;
    SyncView();
}

bool TCustomForm::Active() const { return active_; }

bool WindowExposed(const TCustomForm* form) {
    QWidget* w = form ? WidgetOf(form) : nullptr;
    if (!w || !form->Showing()) return false;
    QWidget* window = w->window();
    return window->isVisible() && !window->isMinimized();
}

void TCustomForm::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    SetShowing(visible);
}

void TCustomForm::Show() {
    SetVisible(true);
    BringToFront();
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::SetShowing(bool showing) {
    QWidget* w = WidgetOf(this);
    if (showing) {
        if (shown_) return;
        PrepareShow();
        const bool embedded = Parent() != nullptr;
        if (w && !placed_ && !embedded) {
            placed_ = true;
            QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                            : QRect(0, 0, 1920, 1080);
            QRect ref = screen;
            // Centred on a window the user sees: the window a control sits in (a pane or a page
            // owns the editor it opens, a viewer's form is placed in the main window), and
            // without a shown owner, the main window.
            const auto shownWindow = [this](const TControl* c) -> QWidget* {
                QWidget* widget = c && c != this ? WidgetOf(c) : nullptr;
                return widget && widget->window()->isVisible() ? widget->window() : nullptr;
            };
            QWidget* main = shownWindow(Application ? Application->MainForm() : nullptr);
            QWidget* owner = shownWindow(dynamic_cast<TControl*>(Owner()));
            if (!owner) owner = main;
            if (position_ == poMainFormCenter && main) ref = main->geometry();
            if (position_ == poOwnerFormCenter && owner) ref = owner->geometry();
            if (position_ == poDesigned && explicitPos_)
                w->move(left_, top_);
            else if (position_ != poDesigned)
                w->move(ref.center().x() - width_ / 2, ref.center().y() - height_ / 2);
            // A window opens wholly on the screen it opens on, its frame included: a size stored
            // on a larger screen (or a design larger than this one) is cut to the screen, and
            // a window centred on one that reaches past the screen would lose its title bar.
            if (QScreen* on = QGuiApplication::screenAt(QPoint(w->x(), w->y())); on && position_ == poDesigned)
                screen = on->availableGeometry();
            const QMargins frame = FrameMarginsOf(w);
            const int fitWidth = screen.width() - frame.left() - frame.right();
            const int fitHeight = screen.height() - frame.top() - frame.bottom();
            if (width_ > fitWidth || height_ > fitHeight) {
                width_ = std::max(1, std::min(width_, fitWidth));
                height_ = std::max(1, std::min(height_, fitHeight));
                w->resize(width_, height_);
                LayoutEngine::Layout(this);
            }
            // A window without a place of its own is placed by the window manager.
            if (position_ != poDesigned || explicitPos_) {
                const int outerWidth = width_ + frame.left() + frame.right();
                const int outerHeight = height_ + frame.top() + frame.bottom();
                const int x = std::max(screen.left(), std::min(w->x(), screen.right() + 1 - outerWidth));
                const int y = std::max(screen.top(), std::min(w->y(), screen.bottom() + 1 - outerHeight));
                w->move(x, y);
            }
            left_ = w->x();
            top_ = w->y();
            // Until the window manager has framed it, its frame is not known: it is checked again
            // once it is (see KeepFramedWindowOnScreen).
            if (frame.isNull()) w->setProperty("krKeepOnScreen", true);
        }
        shown_ = true;
        if (w && !embedded) {
            // Every window but the main one is transient for the window it belongs to, so the
            // window manager keeps it above that window through clicks there and raises them
            // together. A Qt parent alone does not make a window transient on X. A modal form
            // belongs to the window it blocks; a modeless one to its owner's window, else to the
            // main window.
            TCustomForm* owner = nullptr;
            if (modal_ && Application)
                for (TCustomForm* m : Application->ModalForms())
                    if (m != this && m->shown_) owner = m;
            if (!owner)
                if (auto* control = dynamic_cast<TControl*>(Owner()))
                    owner = control->ParentForm() != this ? control->ParentForm() : nullptr;
            if (!owner && Application && Application->MainForm() != this) owner = Application->MainForm();
            QWidget* ownerWidget = owner ? WidgetOf(owner) : nullptr;
            if (ownerWidget && ownerWidget->window() != w && ownerWidget->window()->isVisible()) {
                // The X platform writes the owner only for dialog-type windows.
                if (!w->property("krTransient").toBool()) {
                    w->setProperty("krTransient", true);
                    SyncView();
                }
                w->winId();
                if (QWindow* own = ownerWidget->window()->windowHandle(); own && w->windowHandle())
                    w->windowHandle()->setTransientParent(own);
            }
        }
        if (w) {
            if (embedded) w->show();
            else if (windowState_ == wsMaximized) w->showMaximized();
            else if (windowState_ == wsMinimized) w->showMinimized();
            else w->show();
        }
        // A window opens showing where the keyboard is, however it was opened.
        if (w && !embedded) w->setAttribute(Qt::WA_KeyboardFocusChange, true);
        DoShow();
        GiveAccessKeys();
        // A form placed in a window leaves the keyboard to the window; a window whose keyboard
        // control is not shown (on a page not shown) opens as one without.
        if (!embedded && (!activeControl_ || !activeControl_->Showing())) {
            if (TWinControl* first = FirstInputStop()) {
                TCustomForm* holder = first->ParentForm();
                (holder ? holder : this)->SetActiveControl(first);
            }
            SelectProposedText(activeControl_);
        }
        if (activeControl_ && WidgetOf(activeControl_) && !embedded) WidgetOf(activeControl_)->setFocus();
        // An embedded form shows inside its host window, which stays the active one.
        if (!embedded) UserActivate(true);
        if (!firstShowDone_) {
            firstShowDone_ = true;
            // The first OnResize runs after OnShow, with the window visible.
            if (Application)
                Application->Post([this] {
                    if (shown_) rtl::Fire(OnResize, this);
                }, this);
        }
    } else {
        if (!shown_) return;
        shown_ = false;
        if (w) {
            left_ = w->x();  // a form shown again comes back where it was
            top_ = w->y();
            w->hide();
        }
        if (active_) {
            UserActivate(false);
            // The window the display activates now may have been active for it all along (a
            // dialog shown briefly never took the focus), so no activation event comes: the
            // form under it is active again at once.
            if (TCustomForm* under = Screen ? Screen->DisplayActiveForm() : nullptr; under && under != this)
                under->UserActivate(true);
        }
        // The window the display gives the keyboard to next may be one Qt counts inactive.
        if (w && Parent() == nullptr) SyncActivationWithDisplay();
        DoHide();
    }
}

void TCustomForm::SetWindowState(TWindowState state) {
    windowState_ = state;
    QWidget* w = WidgetOf(this);
    if (!w || !shown_ || Parent() != nullptr || !w->isWindow()) return;
    if (state == wsMaximized && !w->isMaximized()) w->showMaximized();
    if (state == wsMinimized && !w->isMinimized()) w->showMinimized();
    if (state == wsNormal && (w->isMaximized() || w->isMinimized())) w->showNormal();
}

QMargins FrameMarginsOf(QWidget* window) {
    if (QWindow* handle = window->windowHandle(); handle && handle->isVisible()) {
        const QMargins own = handle->frameMargins();
        if (!own.isNull()) return own;
    }
    // A window not yet framed will be framed as the program's other windows of its kind are.
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && other->windowHandle() &&
            other->windowType() == window->windowType())
            if (const QMargins m = other->windowHandle()->frameMargins(); !m.isNull()) return m;
    return {};
}

void KeepFramedWindowOnScreen(QWidget* window) {
    if (!window->property("krKeepOnScreen").toBool() || !window->isVisible()) return;
    if (window->isMaximized() || window->isMinimized() || window->isFullScreen()) {
        window->setProperty("krKeepOnScreen", false);
        return;
    }
    const QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) return;
    window->setProperty("krKeepOnScreen", false);
    QScreen* on = window->screen();
    if (!on) return;
    const QRect screen = on->availableGeometry();
    const QRect outer = window->frameGeometry();
    const int width = std::min(window->width(), screen.width() - frame.left() - frame.right());
    const int height = std::min(window->height(), screen.height() - frame.top() - frame.bottom());
    if (width != window->width() || height != window->height()) window->resize(std::max(width, 1), std::max(height, 1));
    const int outerWidth = width + frame.left() + frame.right(), outerHeight = height + frame.top() + frame.bottom();
    const int x = std::max(screen.left(), std::min(outer.x(), screen.right() + 1 - outerWidth));
    const int y = std::max(screen.top(), std::min(outer.y(), screen.bottom() + 1 - outerHeight));
    if (x != outer.x() || y != outer.y()) window->move(x, y);
}

void TCustomForm::MoveClearOf(TPoint screenPoint, int margin) {
    QWidget* w = WidgetOf(this);
    if (!w || !shown_ || Parent() != nullptr || w->isMaximized() || w->isFullScreen()) return;
    const QRect outer = w->frameGeometry();
    const QRect keep(screenPoint.X - margin, screenPoint.Y - margin, 2 * margin + 1, 2 * margin + 1);
    if (!outer.intersects(keep)) return;
    QScreen* on = QGuiApplication::screenAt(QPoint(screenPoint.X, screenPoint.Y));
    if (!on) on = w->screen();
    if (!on) return;
    const QRect screen = on->availableGeometry();
    // Beside the point on each of its four sides, where that lies wholly on the screen.
    const QPoint places[] = {{keep.left() - outer.width(), outer.y()}, {keep.right() + 1, outer.y()},
                             {outer.x(), keep.top() - outer.height()}, {outer.x(), keep.bottom() + 1}};
    bool found = false;
    QPoint best;
    for (QPoint at : places) {
        at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - outer.width())));
        at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - outer.height())));
        if (QRect(at, outer.size()).intersects(keep)) continue;
        if (!found || (at - outer.topLeft()).manhattanLength() < (best - outer.topLeft()).manhattanLength()) best = at;
        found = true;
    }
    if (!found) return;
    w->move(best);
    left_ = best.x();
    top_ = best.y();
}

void TCustomForm::UserWindowResized(int width, int height) {
    if (!shown_ || (width == width_ && height == height_)) return;
    width_ = width;
    height_ = height;
    explicitWidth_ = explicitHeight_ = true;
    LayoutEngine::Layout(this);
    FireResize();
}

bool TakesInput(const TCustomForm* form) { return !Application || Application->FormAcceptsInput(form); }

void ReturnInputToModalForm() {
    if (!Application || Application->ModalForms().empty()) return;
    TCustomForm* modal = Application->ModalForms().back();
    if (!modal->Showing()) return;
    Application->Post([modal] {
        if (!modal->Showing()) return;
        QWidget* box = QApplication::activeModalWidget();
        if (box && box != WidgetOf(modal)) {
            box->raise();
            box->activateWindow();
            return;
        }
        modal->BringToFront();
        // When the display counted the modal form as active all along (the blocked window's
        // activation came late), no activation event comes back to say so.
        if (QApplication::activeWindow() == WidgetOf(modal)) modal->UserActivate(true);
    }, modal);
}

void TCustomForm::UserActivate(bool active) {
    if (active && Application && !Application->FormAcceptsInput(this) && !Application->ModalForms().empty()) {
        // The window manager activated a window a modal form blocks (one mapped or raised after
        // the form came up): the keyboard belongs to the modal form, which takes it back.
        // A message box or a file dialog over the modal form has it before the form does.
        if (Application->ModalForms().back() != this) ReturnInputToModalForm();
    }
    if (active == active_ || (active && neverActive_)) return;
    if (active && Screen) {
        TCustomForm* previous = Screen->ActiveForm();
        if (previous && previous != this) previous->UserActivate(false);
        Screen->SetActiveForm(this);
    }
    active_ = active;
    if (!active && Screen && Screen->ActiveForm() == this) Screen->SetActiveForm(nullptr);
    rtl::Fire(active ? OnActivate : OnDeactivate, this);
}

bool TCustomForm::CloseQuery() {
    bool can = true;
    rtl::Fire(OnCloseQuery, this, can);
    return can;
}

void TCustomForm::CheckModalClose() {
    if (!modal_ || modalFinished_ || modalResult_ == mrNone) return;
    if (!CloseQuery()) {
        modalResult_ = mrNone;
        return;
    }
    TCloseAction action = caHide;
    rtl::Fire(OnClose, this, action);
    if (action == caNone) {
        modalResult_ = mrNone;
        return;
    }
    modalFinished_ = true;
    if (action == caFree) Release();
}

void TCustomForm::Close() {
    if (modal_) {
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = Application && Application->MainForm() == this ? caFree : caHide;
    rtl::Fire(OnClose, this, action);
    if (action == caNone) return;
    if (Application && Application->MainForm() == this) {
        Hide();
        Application->Terminate();
        return;
    }
    if (action == caHide || action == caMinimize) Hide();
    if (action == caFree) {
        Hide();
        Release();
    }
}

void TCustomForm::UserClose() {
    if (Application && !Application->FormAcceptsInput(this)) return;
    Close();
}

void TCustomForm::WndProc(TMessage& message) {
    if (message.Msg == WM_CLOSE) {
        Close();
        return;
    }
    TScrollingWinControl::WndProc(message);
}

int TCustomForm::ShowModal() {
    if (modal_ || shown_) throw rtl::EInvalidOperation(u"Cannot make a visible window modal");
    modalResult_ = mrNone;
    modalFinished_ = false;
    modal_ = true;
    Application->DisableTaskWindows(this);
    Application->PushModal(this);
    // The control that had the keyboard gets it back when the form closes, in its window, which
    // the window manager activates again.
    TWinControl* had = Screen ? Screen->ActiveControl() : nullptr;
    struct Restore {
        TCustomForm* form;
        TWinControl* had;
        ViewLink hadLink;
        ~Restore() {
            Application->PopModal(form);
            Application->EnableTaskWindows();
            form->modal_ = false;
            form->SetShowing(false);
            form->visible_ = false;
            if (!had || !Alive(hadLink) || had == static_cast<TWinControl*>(form) || !had->CanFocus()) return;
            if (TCustomForm* holder = had->ParentForm(); holder && holder != form) {
                holder->SetActiveControl(had);
                if (QWidget* w = WidgetOf(had)) w->setFocus(Qt::OtherFocusReason);
            }
        }
    } restore{this, had, LinkOf(had)};
    // A control of another window holding the mouse (a press whose release never came to it)
    // would take the form's every click.
    CancelMouseCapture();
    SetVisible(true);
    CurrentModalHost().RunModalForm(*this);
    return modalResult_;
}

void TCustomForm::Release() {
    if (!Application) return;
    Application->Post([this] { Free(); }, this);
}

void TCustomForm::SetActiveControl(TWinControl* control) {
    // In a form placed inside another (a view on its own form within the main window), the
    // keyboard moves for the outer forms too: what had it there, a tree beside the view, loses
    // it and no longer counts as focused.
    if (control)
        for (TCustomForm* inner = this; inner->Parent();) {
            TCustomForm* outer = inner->Parent()->ParentForm();
            if (!outer) break;
            TWinControl* before = outer->activeControl_;
            if (before != control) {
                outer->activeControl_ = control;
                bool withinInner = false;
                for (TControl* c = before; c && !withinInner; c = c->Parent()) withinInner = c == inner;
                // A control of the inner form leaves through the inner form's own change below.
                if (before && !withinInner) before->DoExit();
            }
            inner = outer;
        }
    if (control == activeControl_) return;
    TWinControl* old = activeControl_;
    activeControl_ = control;
    // The controls the program draws itself show the focus frame, or no longer.
    if (old) old->Invalidate();
    if (control) control->Invalidate();
    if (old) old->DoExit();
    // OnExit may have moved the focus elsewhere.
    if (activeControl_ != control) return;
    if (control) {
        control->DoEnter();
        if (QWidget* w = WidgetOf(control); w && shown_) {
            QSignalBlocker block(w);
            w->setFocus(Qt::OtherFocusReason);
        }
    }
}

static void CollectTabStops(TWinControl* container, std::vector<TWinControl*>& out) {
    for (TWinControl* c : container->TabList()) {
        if (!c->Visible() || !c->Enabled()) continue;
        bool isContainer = c->ControlCount() > 0 && !c->Is<TRadioGroup>() ? true : false;
        // A page control's tabs are a stop of their own, before the controls of its page.
        auto* pages = dynamic_cast<TPageControl*>(c);
        if (pages && pages->TabBarVisible()) isContainer = false;
        if (c->TabStop() && !isContainer) out.push_back(c);
        if (c->ControlCount() > 0) CollectTabStops(c, out);
    }
}

// The window's stops in Tab order: of a radio group only its checked button, unless none is
// checked (or `current` is one of them).
static std::vector<TWinControl*> TabStopsOf(TWinControl* container, TWinControl* current) {
    std::vector<TWinControl*> stops;
    CollectTabStops(container, stops);
    // Only the checked radio button of a group is a stop, unless none is checked.
    std::vector<TWinControl*> filtered;
    for (TWinControl* c : stops) {
        if (auto* rb = dynamic_cast<TRadioButton*>(c); rb && !rb->Checked() && rb != current) {
            bool anyChecked = false;
            for (int i = 0; i < rb->Parent()->ControlCount(); ++i)
                if (auto* peer = dynamic_cast<TRadioButton*>(rb->Parent()->Controls(i)); peer && peer->Checked())
                    anyChecked = true;
            if (anyChecked) continue;
        }
        filtered.push_back(c);
    }
    return filtered;
}

bool TakesInput(const TWinControl* stop) {
    return !dynamic_cast<const TButton*>(stop) && !dynamic_cast<const TPageControl*>(stop) &&
           !dynamic_cast<const TGLHost*>(stop);
}

TWinControl* TCustomForm::FirstInputStop() {
    const std::vector<TWinControl*> stops = TabStopsOf(this, nullptr);
    const auto input = std::find_if(stops.begin(), stops.end(), [](const TWinControl* c) { return TakesInput(c); });
    return input != stops.end() ? *input : stops.empty() ? nullptr : stops.front();
}

void TCustomForm::SelectNext(TWinControl* current, bool forward) {
    const std::vector<TWinControl*> filtered = TabStopsOf(this, current);
    if (filtered.empty()) return;
    auto it = std::find(filtered.begin(), filtered.end(), current);
    TWinControl* next;
    if (it == filtered.end())
        next = forward ? filtered.front() : filtered.back();
    else if (forward)
        next = (it + 1 == filtered.end()) ? filtered.front() : *(it + 1);
    else
        next = (it == filtered.begin()) ? filtered.back() : *(it - 1);
    // Through the form the control is on, which tells the forms it is placed in.
    TCustomForm* holder = next->ParentForm();
    (holder ? holder : this)->SetActiveControl(next);
}

// The window's shown buttons, check boxes and radio buttons in Tab order: hidden ones hold no
// key (a page or panel that shows gives the keys out again).
static void CollectKeyedControls(const TWinControl* container, std::vector<TButtonControl*>& out) {
    for (TWinControl* c : container->TabList()) {
        if (!c->Visible()) continue;
        if (auto* keyed = dynamic_cast<TButtonControl*>(c)) out.push_back(keyed);
        if (!dynamic_cast<TCustomForm*>(c)) CollectKeyedControls(c, out);
    }
}

static char16_t LowerKey(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The shown, enabled control whose access key this is (a virtual key: 'A'..'Z', '0'..'9').
static TButtonControl* ControlWithAccessKey(const TWinControl* container, uint16_t key) {
    std::vector<TButtonControl*> controls;
    CollectKeyedControls(container, controls);
    for (TButtonControl* c : controls)
        if (c->EnabledChain() && LowerKey(AccessKeyOf(c->ShownCaption())) == LowerKey(key)) return c;
    return nullptr;
}

void TCustomForm::GiveAccessKeys() {
    std::vector<TButtonControl*> controls;
    CollectKeyedControls(this, controls);
    if (controls.empty()) return;
    // The menu bar's titles hold their keys first: Alt and a title's key opens its menu.
    std::vector<UString> captions;
    if (menu_) captions = ShownCaptions(*menu_->Items());
    const size_t titles = captions.size();
    for (const TButtonControl* c : controls) captions.push_back(c->Caption());
    const std::vector<UString> shown = WithAccessKeys(captions);
    for (size_t i = 0; i < controls.size(); ++i) controls[i]->SetShownCaption(shown[titles + i]);
}

static TButton* FindButton(TWinControl* container, bool wantDefault) {
    for (int i = 0; i < container->ControlCount(); ++i) {
        TControl* c = container->Controls(i);
        if (auto* b = dynamic_cast<TButton*>(c)) {
            if ((wantDefault ? b->Default() : b->Cancel()) && b->EnabledChain() && b->Showing()) return b;
        }
        if (auto* wc = dynamic_cast<TWinControl*>(c); wc && wc->Visible())
            if (TButton* b = FindButton(wc, wantDefault)) return b;
    }
    return nullptr;
}

TButton* TCustomForm::DefaultButton() const { return FindButton(const_cast<TCustomForm*>(this), true); }
TButton* TCustomForm::CancelButton() const { return FindButton(const_cast<TCustomForm*>(this), false); }

void TCustomForm::CollectActionLists(TComponent* root, std::vector<TActionList*>& out) const {
    for (int i = 0; i < root->ComponentCount(); ++i) {
        TComponent* c = root->Components(i);
        if (auto* list = dynamic_cast<TActionList*>(c)) out.push_back(list);
        else if (c->Is<TFrame>()) CollectActionLists(c, out);
    }
}

bool TCustomForm::IsShortCut(uint16_t key, TShiftState shift) {
    bool handled = false;
    rtl::Fire(OnShortCut, key, shift, handled);
    if (handled) return true;
    if (menu_ && menu_->IsShortCut(key, shift)) return true;
    std::vector<TActionList*> lists;
    CollectActionLists(this, lists);
    for (TActionList* list : lists)
        if (list->IsShortCut(key, shift)) return true;
    return false;
}

void TCustomForm::UpdateActions() {
    std::vector<TActionList*> lists;
    CollectActionLists(this, lists);
    for (TActionList* list : lists) list->UpdateActions();
}

// The form this one is placed in (a document form in a window's panel); none for a window.
static TCustomForm* PlacedIn(TCustomForm* form) { return form->Parent() ? form->Parent()->ParentForm() : nullptr; }

// Whether the page control shows two tabs or more.
static bool TurnsPages(const TPageControl* pages) {
    int tabs = 0;
    for (int i = 0; i < pages->PageCount(); ++i) tabs += pages->Pages(i)->TabVisible() ? 1 : 0;
    return tabs > 1;
}

// The first shown page control with pages to turn at or below `container`.
static TPageControl* FirstPagesIn(TWinControl* container) {
    if (auto* pages = dynamic_cast<TPageControl*>(container); pages && pages->Showing() && TurnsPages(pages))
        return pages;
    for (int i = 0; i < container->ControlCount(); ++i)
        if (auto* inner = dynamic_cast<TWinControl*>(container->Controls(i)); inner && inner->Showing())
            if (TPageControl* found = FirstPagesIn(inner)) return found;
    return nullptr;
}

// The page control the page keys turn: the innermost one around the focused control that has
// pages to turn to, else the window's first.
static TPageControl* PagesForKeys(TWinControl* control) {
    for (TControl* c = control; c; c = c->Parent())
        if (auto* pages = dynamic_cast<TPageControl*>(c); pages && TurnsPages(pages)) return pages;
    TCustomForm* form = control->ParentForm();
    return form ? FirstPagesIn(form) : nullptr;
}

bool TCustomForm::DispatchKeyDown(TWinControl* control, uint16_t& key, TShiftState shift) {
    QPointer<QWidget> guard = WidgetOf(control);
    // 1. Shortcuts: this form's, then those of the forms it is placed in (a document form in
    // a host panel, such as a 3-D view, leaves the window's commands to the window's form).
    if (key != VK_TAB && key != VK_RETURN && key != VK_ESCAPE && key != VK_SHIFT && key != VK_CONTROL &&
        key != VK_MENU) {
        for (TCustomForm* form = this; form; form = PlacedIn(form))
            if (form->IsShortCut(key, shift)) {
                key = 0;
                return true;
            }
    }
    // Alt and a letter or digit open the window's menu that has it as its mnemonic, else press,
    // check or choose the window's control that has it as its access key.
    if ((shift & ssAlt) && !(shift & ssCtrl) && ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))) {
        for (TCustomForm* form = this; form; form = PlacedIn(form))
            if (form->menu_ && OpenMenuByMnemonic(form->menu_, WidgetOf(form), key)) {
                key = 0;
                return true;
            }
        for (TCustomForm* form = this; form; form = PlacedIn(form))
            if (TButtonControl* target = ControlWithAccessKey(form, key)) {
                key = 0;
                target->UserClick();
                return true;
            }
    }
    // 2. Dialog keys the control does not want.
    unsigned wanted = control->WantedKeys();
    if (key == VK_TAB && !(wanted & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) && !(shift & (ssCtrl | ssAlt))) {
        // The keyboard moved the focus: the window shows it from now on, until a click.
        if (QWidget* w = WidgetOf(this)) w->window()->setAttribute(Qt::WA_KeyboardFocusChange, true);
        // A form placed in another (a chooser in a dialog's page) is a part of its window's Tab
        // order: Tab leaves it for the window's next control.
        TCustomForm* window = this;
        while (TCustomForm* outer = PlacedIn(window)) window = outer;
        window->SelectNext(control, !(shift & ssShift));
        if (window->activeControl_ != control) SelectProposedText(window->activeControl_);
        key = 0;
        return true;
    }
    // Return and Escape press the default and the cancel button of this form or, where it has
    // none (a chooser placed in a wizard's page), of the forms it is placed in.
    if (key == VK_RETURN && !(wanted & (DLGC_WANTALLKEYS | DLGC_WANTRETURN))) {
        TButton* target = dynamic_cast<TButton*>(control);
        for (TCustomForm* form = this; form && !target; form = PlacedIn(form))
            target = form->DefaultButton();
        if (target && target->EnabledChain() && target->Showing()) {
            key = 0;
            target->Click();
            return true;
        }
    }
    if (key == VK_ESCAPE && !(wanted & DLGC_WANTALLKEYS)) {
        for (TCustomForm* form = this; form; form = PlacedIn(form))
            if (TButton* cancel = form->CancelButton()) {
                key = 0;
                cancel->Click();
                return true;
            }
    }
    if (key == VK_F1) {
        int context = 0;
        for (TControl* c = control; c && !context; c = c->Parent()) context = c->HelpContext();
        if (context && Application && Application->OnHelp) {
            bool callHelp = true;
            auto help = Application->OnHelp;
            help(1, context, callHelp);
            key = 0;
            return true;
        }
    }
    // 3. The form previews the key.
    if (keyPreview_ && control != static_cast<TWinControl*>(this)) {
        rtl::Fire(OnKeyDown, this, key, shift);
        if (!key) return true;
    }
    // 4. The control's handler, 5. its own handling.
    if (!guard && WidgetOf(control) == nullptr) return true;
    QPointer<QWidget> window = WidgetOf(this);
    control->KeyDown(key, shift);
    // 6. Ctrl+Tab and Ctrl+Page Down/Up that nothing took turn the pages of the page control the
    // focus is in, or of the window's first, even from a control that takes Tab.
    if ((shift & ssCtrl) && (key == VK_TAB || key == VK_NEXT || key == VK_PRIOR) && window)
        if (TPageControl* pages = PagesForKeys(control)) {
            bool onPage = false;
            for (TControl* c = control; c && !onPage; c = c->Parent()) onPage = c != pages && c->Parent() == pages;
            if (pages->UserSwitchPage(key, shift)) {
                key = 0;
                window->window()->setAttribute(Qt::WA_KeyboardFocusChange, true);
                // The focus was on the page that went: the tabs take it, showing where it is.
                if (onPage && pages->CanFocus()) SetActiveControl(pages);
                return true;
            }
        }
    return key == 0;
}

// ---- TApplication ----

namespace {
int g_fallbackArgc = 1;
char g_fallbackName[] = "krtoolset";
char* g_fallbackArgv[] = {g_fallbackName, nullptr};

// Counts the events after which a window may show something else: input, and changes of a
// window's exposure, size, state or activation. Paints, timers and Qt's own bookkeeping are not
// counted, so a view that draws when the count moves does not keep itself drawing.
// It also passes the keys Qt hands a closed window on to the window that holds the keyboard.
uint64_t g_activity = 0;

class ActivityFilter : public QObject {
protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (ForwardKeyOfClosedWindow(receiver, event)) return true;
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::Expose:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::WindowStateChange:
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate:
            case QEvent::ApplicationStateChange:
                NoteDisplayActivity();
                break;
            default:
                break;
        }
        return false;
    }
};
ActivityFilter* g_activityFilter = nullptr;  // the application's
}

uint64_t DisplayActivity() { return g_activity; }
void NoteDisplayActivity() { ++g_activity; }

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr) {
    if (!QApplication::instance()) {
        if (argc <= 0 || !argv) new QApplication(g_fallbackArgc, g_fallbackArgv);
        else new QApplication(argc, argv);
        ownsQtApp_ = true;
    }
    // QApplication sets the process locale; numbers stay in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [this](Qt::ApplicationState state) {
        SafeCall([&] { UserSetActive(state == Qt::ApplicationActive); });
    });
    // The display's focus moved: Qt's and the forms' activation follow the display's keyboard.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow*) { SyncActivationWithDisplay(); });
    if (!g_activityFilter) {
        g_activityFilter = new ActivityFilter();
        qApp->installEventFilter(g_activityFilter);
    }
    Application = this;
    if (!Screen) Screen = new TScreen();
    // Documents and URLs open through Qt's opener.
    sys::SetShellOpener([](const std::string& url) { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); });
}

TApplication::~TApplication() {
    // Forms first, while the application still answers their calls.
    DestroyComponents();
    posted_.clear();
    if (qApp) qApp->removeEventFilter(g_activityFilter);
    delete g_activityFilter;
    g_activityFilter = nullptr;
    if (Screen) {
        TScreen* s = Screen;
        Screen = nullptr;
        s->Free();
    }
    Application = nullptr;
    sys::SetShellOpener(nullptr);
    if (ownsQtApp_) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete QApplication::instance();
    }
}

void TApplication::Run() {
    if (mainForm_ && !mainForm_->Visible()) mainForm_->Show();
    while (!terminated_) HandleMessage();
}

void TApplication::Terminate() { terminated_ = true; }

void TApplication::Post(std::function<void()> work, const void* target) {
    {
        std::lock_guard<std::mutex> lock(g_postMutex);
        posted_.push_back(PostedWork{target, std::move(work)});
    }
    if (QThread::currentThread() != QCoreApplication::instance()->thread() && QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()))
        QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())->wakeUp();
}

void TApplication::CancelPosted(const void* target) {
    std::lock_guard<std::mutex> lock(g_postMutex);
    for (PostedWork& p : posted_)
        if (p.target == target) p.work = nullptr;
}

void TApplication::PostMessage(TControl* target, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    // A destroyed control drops it.
    Post([target, msg, wparam, lparam] { target->Perform(msg, wparam, lparam); }, target);
}

bool TApplication::RunPosted() {
    bool any = false;
    for (int budget = 10000; budget > 0; --budget) {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> lock(g_postMutex);
            if (posted_.empty()) break;
            work = std::move(posted_.front().work);
            posted_.pop_front();
        }
        any = true;
        NoteDisplayActivity();
        if (work) SafeCall(work);
    }
    return any;
}

void TApplication::RegisterTimer(TTimer* timer) {
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) timers_.push_back(timer);
}

void TApplication::UnregisterTimer(TTimer* timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void TApplication::RunTimers() {
    uint32_t now = sys::GetTickCount();
    std::vector<TTimer*> timers = timers_;
    for (TTimer* t : timers)
        if (std::find(timers_.begin(), timers_.end(), t) != timers_.end()) SafeCall([&] { t->Poll(now); });
}

uint32_t TApplication::TimerWait() const {
    const uint32_t now = sys::GetTickCount();
    uint32_t wait = 250;
    for (const TTimer* timer : timers_) wait = std::min(wait, timer->DueIn(now));
    return wait;
}

void TApplication::PopModal(TCustomForm* form) {
    modalForms_.erase(std::remove(modalForms_.begin(), modalForms_.end(), form), modalForms_.end());
}

void TApplication::CheckModalForms() {
    if (modalForms_.empty()) return;
    TCustomForm* top = modalForms_.back();
    SafeCall([&] { top->CheckModalClose(); });
}

void TApplication::ProcessMessages() {
    // Whoever lets the messages through has usually just changed something.
    NoteDisplayActivity();
    auto* dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 100; ++round) {
        bool any = false;
        if (dispatcher) any |= dispatcher->processEvents(QEventLoop::AllEvents);
        any |= RunPosted();
        RunTimers();
        CheckModalForms();
        if (QtCallbackDepth() == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!any) break;
    }
}

// Milliseconds between two runs of an idle handler that asks to run again: the primary
// screen's refresh period.
static uint32_t FrameInterval() {
    // 60 Hz where the screen does not say.
    QScreen* screen = QGuiApplication::primaryScreen();
    const double rate = screen ? screen->refreshRate() : 0.0;
    const double hz = rate >= 20.0 && rate <= 240.0 ? rate : 60.0;
    return static_cast<uint32_t>(1000.0 / hz);
}

void TApplication::HandleMessage() {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    bool any = dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
    any |= RunPosted();
    RunTimers();
    CheckModalForms();
    if (QtCallbackDepth() == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (any) return;
    // An idle handler that asks to run again (a view drawing frames) runs at most once a frame
    // of the display; in between, the loop sleeps until input arrives or the next frame is due,
    // so continuous drawing does not spin a core.
    const uint32_t frame = FrameInterval();
    uint32_t now = sys::GetTickCount();
    if (!idleRepeat_ || now - lastIdleTick_ >= frame) {
        lastIdleTick_ = now;
        Idle();
    }
    if (dispatcher && !terminated_ && (modalForms_.empty() || !modalForms_.back()->ModalFinished())) {
        // Sleep until input arrives or the first timer is due, waking at least every 250 ms for
        // posted work: a timer that is off or minutes away must not wake an editor left alone.
        int wait = static_cast<int>(TimerWait());
        {
            // Work a timer or the idle pass just posted runs at once.
            std::lock_guard<std::mutex> lock(g_postMutex);
            if (!posted_.empty()) wait = 0;
        }
        if (idleRepeat_) {
            const uint32_t since = sys::GetTickCount() - lastIdleTick_;
            wait = std::min<int>(wait, since >= frame ? 0 : static_cast<int>(frame - since));
        }
        if (wait > 0) {
            QTimer wake;
            wake.setSingleShot(true);
            wake.start(wait);
            dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }
}


void TApplication::Idle() {
    if (Screen)
        for (int i = 0; i < Screen->FormCount(); ++i) {
            TCustomForm* form = Screen->Forms(i);
            if (form->Visible()) SafeCall([&] { form->UpdateActions(); });
        }
    bool done = true;
    SafeCall([&] { rtl::Fire(OnIdle, this, done); });
    idleRepeat_ = !done;
}

void TApplication::HandleException(TObject* sender) {
    try {
        throw;
    } catch (const rtl::EAbort&) {
        // silent
    } catch (const rtl::Exception& e) {
        if (OnException) {
            auto handler = OnException;
            handler(sender ? sender : this, e);
        } else {
            ShowException(e);
        }
    } catch (const std::exception& e) {
        rtl::Exception wrapped(rtl::FromUtf8(e.what()));
        if (OnException) {
            auto handler = OnException;
            handler(sender ? sender : this, wrapped);
        } else {
            ShowException(wrapped);
        }
    } catch (...) {
        ShowException(rtl::Exception(u"Unknown exception"));
    }
}

void TApplication::ShowException(const rtl::Exception& e) {
    UString text = e.Message();
    if (!text.empty() && text.back() > u'.') text += u'.';
    MessageBox(text, title_.empty() ? UString(u"Error") : title_, MB_OK | MB_ICONERROR);
}

int TApplication::MessageBox(const UString& text, const UString& caption, unsigned flags) {
    return ui::MessageBox(mainForm_, text, caption, flags);
}

void TApplication::SetHint(const UString& hint) {
    hint_ = hint;
    rtl::Fire(OnHint, this);
}

void TApplication::UserSetActive(bool active) {
    if (active == active_) return;
    active_ = active;
    rtl::Fire(active ? OnActivate : OnDeactivate, this);
}

void TApplication::BringToFront() {
    if (mainForm_) mainForm_->BringToFront();
}

void TApplication::Minimize() {
    if (!mainForm_) return;
    mainForm_->SetWindowState(wsMinimized);
    if (QWidget* w = WidgetOf(mainForm_); w && mainForm_->Visible()) w->showMinimized();
}

void TApplication::Restore() {
    if (!mainForm_ || mainForm_->WindowState() != wsMinimized) return;
    mainForm_->SetWindowState(wsNormal);
    if (QWidget* w = WidgetOf(mainForm_); w && w->isMinimized()) w->showNormal();
}

void TApplication::DisableTaskWindows(TCustomForm* except) {
    ++taskDisableCount_;
    inputEnabledForms_.push_back(except);
}

void TApplication::EnableTaskWindows() {
    if (taskDisableCount_ == 0) return;
    --taskDisableCount_;
    inputEnabledForms_.pop_back();
}

bool TApplication::FormAcceptsInput(const TCustomForm* form) const {
    if (taskDisableCount_ == 0 || !form) return true;
    // Only the innermost exception (and the forms it owns) take input.
    const TCustomForm* allowed = inputEnabledForms_.back();
    for (const TComponent* c = form; c; c = c->Owner())
        if (c == allowed) return true;
    return false;
}

// ---- TScreen ----

TScreen::TScreen() : TComponent(nullptr) {}

QCursor CursorOf(TCursor cursor) {
    TPoint hot;
    if (const TBitmap* image = Screen ? Screen->CursorImage(cursor, &hot) : nullptr) {
        QImage copy(reinterpret_cast<const uchar*>(image->Pixels().data()), image->Width(), image->Height(),
                    image->Width() * 4, QImage::Format_ARGB32);
        return QCursor(QPixmap::fromImage(copy.copy()), hot.X, hot.Y);
    }
    switch (cursor) {
        case crHourGlass: case crSQLWait: return Qt::WaitCursor;
        case crAppStart: return Qt::BusyCursor;
        case crIBeam: return Qt::IBeamCursor;
        case crCross: return Qt::CrossCursor;
        case crHandPoint: return Qt::PointingHandCursor;
        case crSizeAll: return Qt::SizeAllCursor;
        case crSizeWE: case crHSplit: return Qt::SizeHorCursor;
        case crSizeNS: case crVSplit: return Qt::SizeVerCursor;
        case crNo: case crNoDrop: return Qt::ForbiddenCursor;
        case crDrag: case crMultiDrag: return Qt::DragMoveCursor;
        case crNone: return Qt::BlankCursor;
        default: return Qt::ArrowCursor;
    }
}

void TScreen::SetCursor(TCursor cursor) {
    if (cursor == cursor_) return;
    bool hadOverride = cursor_ != crDefault;
    cursor_ = cursor;
    if (hadOverride) QGuiApplication::restoreOverrideCursor();
    if (cursor != crDefault) QGuiApplication::setOverrideCursor(CursorOf(cursor));
}

void TScreen::SetCursorImage(TCursor id, const TBitmap& image, TPoint hotSpot) {
    if (id <= 0) return;  // the standard shapes stay
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(image);
    if (image.Transparent()) {
        // Pixels of the transparent colour become see-through.
        const uint32_t key = copy->Pixels().empty() ? 0 : copy->Pixels()[static_cast<size_t>(copy->Height() - 1) * copy->Width()];
        for (uint32_t& p : copy->Pixels())
            if (p == key) p &= 0x00FFFFFFu;
    }
    auto it = std::find_if(cursorImages_.begin(), cursorImages_.end(), [id](const CursorSlot& s) { return s.id == id; });
    if (it == cursorImages_.end()) cursorImages_.push_back({id, hotSpot, std::move(copy)});
    else *it = {id, hotSpot, std::move(copy)};
}

const TBitmap* TScreen::CursorImage(TCursor id, TPoint* hotSpot) const {
    for (const CursorSlot& s : cursorImages_)
        if (s.id == id) {
            if (hotSpot) *hotSpot = s.hotSpot;
            return s.image.get();
        }
    return nullptr;
}

TCustomForm* TScreen::ActiveForm() const { return activeForm_; }

TCustomForm* TScreen::DisplayActiveForm() const {
    QWidget* now = QApplication::activeWindow();
    if (!now) return nullptr;
    for (TCustomForm* form : forms_)
        if (form->Showing() && WidgetOf(form) == now) return form;
    return nullptr;
}

TWinControl* TScreen::ActiveControl() const { return activeForm_ ? activeForm_->ActiveControl() : nullptr; }

int TScreen::Width() const {
    return QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().width() : 1920;
}

int TScreen::Height() const {
    return QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().height() : 1080;
}

int TScreen::GetDisplayBPP() const {
    if (!QGuiApplication::primaryScreen()) return 32;
    // A true-colour display (a 24-bit X visual) keeps 32 bits a pixel, as a 32-bit desktop does.
    const int depth = QGuiApplication::primaryScreen()->depth();
    return depth >= 24 ? 32 : depth;
}

void TScreen::AddForm(TCustomForm* form) { forms_.push_back(form); }

void TScreen::RemoveForm(TCustomForm* form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    if (activeForm_ == form) activeForm_ = nullptr;
}

void TScreen::SetActiveForm(TCustomForm* form) { activeForm_ = form; }

}  // namespace plat::ui
