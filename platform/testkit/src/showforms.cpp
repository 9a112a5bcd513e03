// Shows the sample dialog, or with "gallery" the control gallery, as a real
// window (run under Xvfb or a desktop).
//
//   krt_show_forms [gallery] [--screenshot FILE.png]
//
// With --screenshot the form is shown modeless, its GL view renders a green
// frame, and the window's pixels are read back from the display server (so
// native child windows such as the GL surface are included) and saved. The
// exit code is 0 only when the picture shows the GL view's green, before and
// after the window grows (the window surface must follow the view). A second
// picture, FILE-floating.png, shows a tool bar floated out of the control bar.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <string>

#include <GL/gl.h>

#include "plat/testkit/sampleforms.h"

namespace {

using namespace plat::ui;

// The top-level Qt window that shows the form (or the floating window of a tool bar).
QWindow* WindowOf(TWinControl* form) {
    const TPoint origin = form->ClientToScreen({0, 0});
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->geometry().topLeft() == QPoint(origin.X, origin.Y)) return w;
    return nullptr;
}

// The display server's picture of the form's client area.
QImage GrabClient(QWindow* window, TForm* form) {
    const TPoint origin = form->ClientToScreen({0, 0});
    return window->screen()->grabWindow(0, origin.X, origin.Y, form->ClientWidth(), form->ClientHeight()).toImage();
}

// True when the GL view's pixel at (x, y) of its client area shows the cleared green.
bool GreenAt(const QImage& shot, TForm* form, TGLHost* view, int x, int y) {
    const TPoint at = view->ClientToScreen({x, y});
    const TPoint origin = form->ClientToScreen({0, 0});
    const QColor c = shot.pixelColor(at.X - origin.X, at.Y - origin.Y);
    std::printf("GL view %d,%d of %dx%d: %d,%d,%d\n", x, y, view->ClientWidth(), view->ClientHeight(), c.red(),
                c.green(), c.blue());
    return c.red() == 0 && c.green() == 128 && c.blue() == 0;
}

int ShootGallery(plat::testkit::TfrmGallery* form, const std::string& path) {
    TGLHost* view = form->glView;
    view->OnPaint = [](TObject*) {
        glClearColor(0.0f, 0.5f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    form->Show();
    QWindow* window = WindowOf(form);
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "the gallery window was not exposed\n");
        return 2;
    }
    Application->ProcessMessages();
    if (!view->Render()) {
        std::fprintf(stderr, "the GL view did not render\n");
        return 3;
    }
    Application->ProcessMessages();
    QImage shot = GrabClient(window, form);
    if (shot.isNull() || !shot.save(QString::fromStdString(path))) {
        std::fprintf(stderr, "could not save %s\n", path.c_str());
        return 4;
    }
    std::printf("%s on %s\n", path.c_str(), qPrintable(QGuiApplication::platformName()));
    if (!GreenAt(shot, form, view, view->ClientWidth() / 2, view->ClientHeight() / 2)) return 1;
    // The window surface follows the view when the window grows: its new bottom rows are drawn too.
    window->resize(window->width(), window->height() + 120);
    for (int i = 0; i < 20 && form->ClientHeight() != window->height(); ++i) Application->ProcessMessages();
    if (!view->Render()) return 3;
    Application->ProcessMessages();
    shot = GrabClient(window, form);
    if (!GreenAt(shot, form, view, view->ClientWidth() - 2, view->ClientHeight() - 2)) return 1;
    // A tool bar floated out of the control bar is a window of its own over the form.
    const TPoint origin = form->ClientToScreen({0, 0});
    ManualFloat(form->tbView, Bounds(origin.X + 420, origin.Y + 300, 0, 0));
    Application->ProcessMessages();
    TWinControl* host = HostDockSite(form->tbView);
    QWindow* floating = host ? WindowOf(host) : nullptr;
    if (!floating || floating == window || !QTest::qWaitForWindowExposed(floating)) {
        std::fprintf(stderr, "the floating tool bar has no window of its own\n");
        return 5;
    }
    Application->ProcessMessages();
    const QString floatingPath = QString::fromStdString(path).replace(".png", "-floating.png");
    if (!GrabClient(window, form).save(floatingPath)) return 4;
    std::printf("%s: tool bar floating at %d,%d\n", qPrintable(floatingPath), floating->x(), floating->y());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    bool gallery = false;
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "gallery") == 0) gallery = true;
        else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
    }
    if (!screenshot.empty()) {
        if (!gallery) {
            std::fprintf(stderr, "--screenshot needs the gallery\n");
            return 2;
        }
        return ShootGallery(new plat::testkit::TfrmGallery(&app), screenshot);
    }
    TForm* form = gallery ? static_cast<TForm*>(new plat::testkit::TfrmGallery(&app))
                          : static_cast<TForm*>(new plat::testkit::TfrmSample(&app));
    int result = form->ShowModal();
    std::printf("modal result %d\n", result);
    return 0;
}
