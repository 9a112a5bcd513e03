/*
 * Finds the real Qt windows behind forms, then grabs, resizes and closes them on the display. A
 * form is tied to its window by screen position, and grabs copy that area of the screen into rows
 * of 32-bit ARGB pixels. The helpers for popups and modal windows work from timers, because the
 * call that opens such a window may not return until it closes.
 */
#include "plat/testkit/displaygrab.h"

#include "plat/ui/dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <memory>

namespace plat::testkit {
namespace {

// Matches by place: the window's geometry, which leaves out its frame, must start exactly at the
// screen point of the form's client corner. Hidden windows are passed over, and no match gives
// null.
QWindow* WindowOf(ui::TForm* form) {
    const ui::TPoint origin = form->ClientToScreen({0, 0});
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->geometry().topLeft() == QPoint(origin.X, origin.Y)) return w;
    return nullptr;
}

}  // namespace

bool WaitForExposed(ui::TForm* form) {
    QWindow* window = WindowOf(form);
    if (window == nullptr || !QTest::qWaitForWindowExposed(window)) return false;
    ui::Application->ProcessMessages();
    return true;
}

Image GrabFromDisplay(ui::TForm* form) {
    Image image;
    QWindow* window = WindowOf(form);
    if (window == nullptr) return image;
    const ui::TPoint origin = form->ClientToScreen({0, 0});
    const QImage q = window->screen()
                         ->grabWindow(0, origin.X, origin.Y, form->ClientWidth(), form->ClientHeight())
                         .toImage()
                         .convertToFormat(QImage::Format_ARGB32);
    // The size comes from the picture, not the form: with a pixel ratio of 2, a client area 100
    // wide may give 200 pixels.
    image.width = q.width();
    image.height = q.height();
    image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(q.constScanLine(y)), image.width,
                    &image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width)]);
    return image;
}

void WhenShown(bool popup, std::function<void()> whileShown) {
    auto* timer = new QTimer();
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, popup, whileShown]() {
        QWindow* shown = nullptr;
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            const bool wanted = popup ? w->type() == Qt::Popup : w->modality() != Qt::NonModal;
            if (w->isVisible() && wanted && w->isExposed()) shown = w;
        }
        // At one try each 20 ms, 250 tries give up after about 5 seconds, and whileShown is then
        // not called.
        if (shown == nullptr && ++*tries < 250) return;
        // Stopped before the wait below, which runs events and would otherwise let this timer fire
        // again and start a second round.
        timer->stop();
        timer->deleteLater();
        if (shown == nullptr) return;
        QTest::qWait(100);
        whileShown();
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    timer->start(20);
}

void ResizeWindow(ui::TForm* form, int clientWidth, int clientHeight) {
    QWindow* window = WindowOf(form);
    if (window == nullptr) return;
    window->resize(clientWidth, clientHeight);
    for (int i = 0; i < 50 && (form->ClientWidth() != clientWidth || form->ClientHeight() != clientHeight); ++i) {
        QTest::qWait(10);
        ui::Application->ProcessMessages();
    }
}

Image GrabWhilePopupOpen(ui::TForm* form, const std::function<void()>& open) {
    Image image;
    int polls = 0;
    std::function<void()> poll = [&] {
        QWidget* popup = QApplication::activePopupWidget();
        // A poll that finds the popup counts twice: this test sees 1, 3, then 5, so a popup
        // visible from the first poll is grabbed on the third.
        if (popup != nullptr && popup->isVisible() && ++polls > 3) {
            image = GrabFromDisplay(form);
            popup->close();
            return;
        }
        if (++polls < 100) QTimer::singleShot(50, poll);
    };
    QTimer::singleShot(50, poll);
    // The display's own host shows the menu; the scripted one is back afterwards.
    ui::ModalHost* scripted = ui::SetModalHost(nullptr);
    open();
    ui::SetModalHost(scripted);
    return image;
}

bool SaveImage(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0) return false;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    const QImage q(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height, image.width * 4,
                   QImage::Format_ARGB32);
    return q.save(QString::fromStdString(path), "PNG");
}

}  // namespace plat::testkit
