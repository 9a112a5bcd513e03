/*
 * Fetches the X11 connection Qt already holds as an untyped pointer, giving null without an
 * application, under another platform plugin or without xcb support.
 */
#include "x11_display.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

namespace plat::gl::detail {

void* GuiX11Display() {
#if QT_CONFIG(xcb)
    auto* app = qGuiApp;
    if (app == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? static_cast<void*>(x11->display()) : nullptr;
#else
    return nullptr;
#endif
}

}  // namespace plat::gl::detail
