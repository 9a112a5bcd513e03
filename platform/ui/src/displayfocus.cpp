// Activation kept in line with the display's keyboard.
#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

#include "plat/ui/forms.h"
#include "ui_internal.h"

namespace plat::ui {

namespace {

// Our shown top-level window that holds the keyboard on an X display; null on any other
// display, or when the keyboard is elsewhere.
QWidget* KeyboardWindow() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return nullptr;
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!reply) return nullptr;
    const xcb_window_t focus = reply->focus;
    std::free(reply);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->internalWinId() == focus) return top;
    return nullptr;
}

void Sync() {
    if (!QApplication::activeWindow())
        if (QWidget* top = KeyboardWindow()) QApplication::setActiveWindow(top);
    if (Screen && !Screen->ActiveForm())
        if (TCustomForm* form = Screen->DisplayActiveForm()) form->UserActivate(true);
}

// The shown window that takes the keys Qt would give a closed one: the one holding the display's
// keyboard, else Qt's active window, else the active form's.
QWidget* KeysWindowInsteadOf(const QWidget* closed) {
    if (QWidget* top = KeyboardWindow(); top && top != closed) return top;
    if (QWidget* active = QApplication::activeWindow(); active && active != closed && active->isVisible()) return active;
    if (TCustomForm* form = Screen ? Screen->ActiveForm() : nullptr; form && form->Showing())
        if (QWidget* w = WidgetOf(form); w && w->isWindow() && w != closed) return w;
    return nullptr;
}

}  // namespace

bool ForwardKeyOfClosedWindow(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    // A key comes to a window first, then to the window's focus widget.
    auto* window = qobject_cast<QWindow*>(receiver);
    if (!window || window->isVisible()) return false;
    QWidget* closed = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window) closed = top;
    if (!closed || closed->isVisible()) return false;
    // A window shown for a moment (a progress box) may get the keyboard from the window manager
    // after the program has closed it; Qt counts it as holding the keyboard until the display says
    // otherwise, and keys typed meanwhile would reach no one.
    QWidget* target = KeysWindowInsteadOf(closed);
    if (!target) return false;
    // To the window's focus widget, as the window itself would pass it on; the copy carries the
    // key's accepted state there and back.
    const std::unique_ptr<QEvent> copy(event->clone());
    QWidget* focus = target->focusWidget() ? target->focusWidget() : target;
    QCoreApplication::sendEvent(focus, copy.get());
    event->setAccepted(copy->isAccepted());
    return true;
}

void SyncActivationWithDisplay() {
    if (!qApp) return;
    // After the events of the change itself, and again once the window manager has had time to
    // hand the keyboard on.
    QTimer::singleShot(0, qApp, [] { Sync(); });
    QTimer::singleShot(250, qApp, [] { Sync(); });
}

}  // namespace plat::ui
