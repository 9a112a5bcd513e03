/*
 * Shows a control as a bitmap: on each paint the callback fills a TBitmap, which is then drawn at
 * the widget's top left corner. Detaching clears the control and the callback, so later paints
 * return at once.
 */
#include <QImage>
#include <QPainter>

#include "plat/ui/graphics.h"
#include "ui_internal.h"

namespace plat::ui {

void BitmapWidget::paintEvent(QPaintEvent*) {
    if (!control || !paint) return;
    TBitmap surface;
    // Runs without the input check, so a disabled control still paints.
    FromQt(control->View(), [&] { paint(surface); }, false);
    if (surface.Empty()) return;
    QImage image(reinterpret_cast<const uchar*>(surface.Pixels().data()), surface.Width(), surface.Height(),
                 surface.Width() * 4, QImage::Format_ARGB32);
    QPainter painter(this);
    // Beside a smaller client area (scroll bars), the corner between the bars.
    if (surface.Width() < width() || surface.Height() < height()) painter.fillRect(rect(), ToQtColor(clBtnFace));
    painter.drawImage(0, 0, image);
}

void DetachBitmapView(TControl* control) {
    if (auto* widget = static_cast<BitmapWidget*>(WidgetOf(control))) {
        widget->control = nullptr;
        widget->paint = nullptr;
    }
}

}  // namespace plat::ui
