/*
 * Draws glyphs with Qt and turns them into GL bitmap display lists. For one code after another,
 * the ANSI byte becomes UTF-16 text, is painted white on black, thresholded to one bit per pixel
 * and compiled into its list. The unpack alignment is shared GL state, so it is restored after the
 * loop.
 */
#include "plat/gl/fontlists.h"

#include <GL/glew.h>
#include <EGL/egl.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "plat/sys/codepage.h"

namespace plat::gl {

bool UseFontBitmaps(const FontSpec& request, uint32_t first, uint32_t count, uint32_t base) {
    if (qGuiApp == nullptr || eglGetCurrentContext() == EGL_NO_CONTEXT) return false;
    QFont font(QString::fromStdString(request.family));
    font.setPixelSize(request.pixelHeight > 0 ? request.pixelHeight : 16);
    font.setBold(request.bold);
    font.setItalic(request.italic);
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);
    const int height = metrics.height();
    const int descent = metrics.descent();

    GLint previousUnpack = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousUnpack);
    // Rows are packed to whole bytes: 10 pixels take 2 bytes, where an alignment of 4 would make
    // GL step 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t code = first + i;
        std::u16string text;
        // Codes from 256 up stay without text; their list still gets a blank bitmap one pixel wide
        // and advances by 0.
        if (code < 256) text = plat::sys::AnsiToUtf16(std::string(1, static_cast<char>(code)));
        const QString glyph = text.empty() ? QString() : QString::fromStdU16String(text);
        const int advance = glyph.isEmpty() ? 0 : metrics.horizontalAdvance(glyph);
        const int width = std::max(advance, 1);

        QImage image(width, height, QImage::Format_Grayscale8);
        image.fill(0);
        if (!glyph.isEmpty()) {
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(0, metrics.ascent(), glyph);
        }
        // glBitmap rows run bottom to top, most significant bit first.
        const int rowBytes = (width + 7) / 8;
        std::vector<GLubyte> bits(static_cast<size_t>(rowBytes) * static_cast<size_t>(height), 0);
        for (int y = 0; y < height; ++y) {
            const uchar* row = image.constScanLine(height - 1 - y);
            // Pixel x = 10 goes to byte 1 of its row as 0x80 >> 2 = 0x20.
            for (int x = 0; x < width; ++x)
                if (row[x] >= 128) bits[static_cast<size_t>(y * rowBytes + x / 8)] |= static_cast<GLubyte>(0x80 >> (x % 8));
        }
        glNewList(base + i, GL_COMPILE);
        // The origin lies descent rows above the bitmap's bottom, so the raster position marks the
        // baseline.
        glBitmap(width, height, 0.0f, static_cast<GLfloat>(descent), static_cast<GLfloat>(advance), 0.0f,
                 bits.data());
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousUnpack);
    return true;
}

}  // namespace plat::gl
