// Activation kept in line with the display's keyboard.
#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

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

}  // namespace

void SyncActivationWithDisplay() {
    if (!qApp) return;
    // After the events of the change itself, and again once the window manager has had time to
    // hand the keyboard on.
    QTimer::singleShot(0, qApp, [] { Sync(); });
    QTimer::singleShot(250, qApp, [] { Sync(); });
}

}  // namespace plat::ui
