/*
 * Compiles glyph outlines into display lists, as line loops or as solid letters. UseFontOutlines
 * gets a Qt path for a code, Flatten turns it into closed polygons in em units, and these are
 * drawn directly or handed to Face and Sides. Face feeds a GLU tessellator whose callbacks issue
 * glBegin, glVertex and glEnd, so the triangles land in the list that is open at that moment.
 * Vertex memory has to live until gluTessEndPolygon returns, because GLU holds pointers to it.
 */
#include <GL/glew.h>
#include <GL/glu.h>
#include <EGL/egl.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "plat/gl/fontlists.h"
#include "plat/sys/codepage.h"

namespace plat::gl {
namespace {

// Outlines are taken at this size and scaled to an em of 1.
constexpr double kOutlinePixels = 256.0;
// Stops the halving at depth 12, so one curve yields at most 2^12 = 4096 segments.
constexpr int kMaxSubdivision = 12;

using Point = std::array<double, 2>;
using Contour = std::vector<Point>;

// Appends the curve's points except p0, which the caller has already stored. p0 may be a reference
// to the last element of out, so it must not be read after a point has been pushed: the vector may
// have moved.
void FlattenCubic(const Point& p0, const Point& p1, const Point& p2, const Point& p3, double deviation, int depth,
                  Contour& out) {
    // The control points' distance from the chord bounds the curve's.
    const double dx = p3[0] - p0[0], dy = p3[1] - p0[1];
    const double length = std::hypot(dx, dy);
    auto distance = [&](const Point& p) {
        // Start and end coincide, so the distance to that point stands in for the distance to the
        // chord, whose length would be a zero divisor.
        if (length == 0.0) return std::hypot(p[0] - p0[0], p[1] - p0[1]);
        return std::fabs((p[0] - p0[0]) * dy - (p[1] - p0[1]) * dx) / length;
    };
    if (depth >= kMaxSubdivision || std::max(distance(p1), distance(p2)) <= deviation) {
        out.push_back(p3);
        return;
    }
    auto mid = [](const Point& a, const Point& b) { return Point{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2}; };
    // Halves the curve by de Casteljau's method; f is the point at its middle, where the two
    // halves meet.
    const Point a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
    const Point d = mid(a, b), e = mid(b, c), f = mid(d, e);
    FlattenCubic(p0, a, d, f, deviation, depth + 1, out);
    FlattenCubic(f, e, c, p3, deviation, depth + 1, out);
}

// The path in em units with y up, as closed contours without the repeated first point.
std::vector<Contour> Flatten(const QPainterPath& path, double deviation) {
    std::vector<Contour> contours;
    auto at = [&](int i) {
        const QPainterPath::Element e = path.elementAt(i);
        // Qt's y axis points down, hence the sign: (128, -64) becomes (0.5, 0.25).
        return Point{e.x / kOutlinePixels, -e.y / kOutlinePixels};
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo()) {
            contours.emplace_back();
            contours.back().push_back(at(i));
        } else if (element.isLineTo()) {
            if (!contours.empty()) contours.back().push_back(at(i));
        } else if (element.isCurveTo() && i + 2 < path.elementCount() && !contours.empty()) {
            FlattenCubic(contours.back().back(), at(i), at(i + 1), at(i + 2), deviation, 0, contours.back());
            i += 2;
        }
    }
    // Dropping a closing point equal to the first spares Sides an edge of zero length;
    // GL_LINE_LOOP and GLU close the contour themselves.
    for (Contour& contour : contours)
        if (contour.size() > 1 && contour.front() == contour.back()) contour.pop_back();
    contours.erase(std::remove_if(contours.begin(), contours.end(), [](const Contour& c) { return c.size() < 3; }),
                   contours.end());
    return contours;
}

// Uses a deque because GLU keeps pointers to the elements while later ones are added.
struct Tessellation {
    std::deque<std::array<GLdouble, 3>> extra;  // vertices the tessellator made
};

void TessBegin(GLenum mode) { glBegin(mode); }
void TessVertex(void* data) { glVertex3dv(static_cast<const GLdouble*>(data)); }
void TessEnd() { glEnd(); }
// GLU calls this where contours cross or points merge, and without it crossing contours could not
// be tessellated. user is the state passed to gluTessBeginPolygon.
void TessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user) {
    auto& extra = static_cast<Tessellation*>(user)->extra;
    extra.push_back({coords[0], coords[1], coords[2]});
    *out = extra.back().data();
}

void Face(GLUtesselator* tess, const std::vector<Contour>& contours, double z, bool front) {
    std::deque<std::array<GLdouble, 3>> points;
    Tessellation state;
    glNormal3d(0, 0, front ? 1 : -1);
    // Turns the triangles' winding as well, so the back face is counter-clockwise seen from
    // behind. The non-zero rule is not affected by the reversed sign.
    gluTessNormal(tess, 0, 0, front ? 1 : -1);
    gluTessBeginPolygon(tess, &state);
    for (const Contour& contour : contours) {
        gluTessBeginContour(tess);
        for (const Point& p : contour) {
            points.push_back({p[0], p[1], z});
            gluTessVertex(tess, points.back().data(), points.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
}

void Sides(const std::vector<Contour>& contours, double depth) {
    for (const Contour& contour : contours) {
        glBegin(GL_QUADS);
        for (size_t i = 0; i < contour.size(); ++i) {
            const Point& a = contour[i];
            const Point& b = contour[(i + 1) % contour.size()];
            const double nx = b[1] - a[1], ny = -(b[0] - a[0]);
            const double length = std::hypot(nx, ny);
            if (length > 0) glNormal3d(nx / length, ny / length, 0);
            glVertex3d(a[0], a[1], 0);
            glVertex3d(a[0], a[1], -depth);
            glVertex3d(b[0], b[1], -depth);
            glVertex3d(b[0], b[1], 0);
        }
        glEnd();
    }
}

}  // namespace

bool UseFontOutlines(const FontSpec& request, uint32_t first, uint32_t count, uint32_t base, float deviation,
                     float extrusion, OutlineFormat format, GlyphMetrics* metrics) {
    if (qGuiApp == nullptr || eglGetCurrentContext() == EGL_NO_CONTEXT) return false;
    QFont font(QString::fromStdString(request.family));
    // The requested pixel height is not used: the lists are in em units, and the final size is
    // left to the caller's matrix.
    font.setPixelSize(static_cast<int>(kOutlinePixels));
    font.setBold(request.bold);
    font.setItalic(request.italic);
    const QFontMetricsF fontMetrics(font);
    // The default is 1/256 em, one pixel at the size the outline is taken.
    const double tolerance = deviation > 0 ? deviation : 1.0 / kOutlinePixels;
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr) return false;
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&TessBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(&TessVertex));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&TessEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&TessCombine));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t code = first + i;
        std::u16string text;
        if (code < 256) text = plat::sys::AnsiToUtf16(std::string(1, static_cast<char>(code)));
        const QString glyph = text.empty() ? QString() : QString::fromStdU16String(text);
        QPainterPath path;
        if (!glyph.isEmpty()) path.addText(0, 0, font, glyph);
        const double advance = glyph.isEmpty() ? 0.0 : fontMetrics.horizontalAdvance(glyph) / kOutlinePixels;
        const std::vector<Contour> contours = Flatten(path, tolerance);

        glNewList(base + i, GL_COMPILE);
        if (format == OutlineFormat::Lines) {
            for (const Contour& contour : contours) {
                glBegin(GL_LINE_LOOP);
                for (const Point& p : contour) glVertex3d(p[0], p[1], 0);
                glEnd();
            }
        } else if (!contours.empty()) {
            Face(tess, contours, 0.0, true);
            if (extrusion > 0) {
                Face(tess, contours, -extrusion, false);
                Sides(contours, extrusion);
            }
        }
        // Moves the matrix, so lists called one after another set their glyphs side by side. The
        // shift remains afterwards, so a caller who needs the old matrix has to save it.
        glTranslated(advance, 0, 0);
        glEndList();

        if (metrics != nullptr) {
            const QRectF box = path.boundingRect();
            GlyphMetrics& m = metrics[i];
            m.blackBoxX = static_cast<float>(box.width() / kOutlinePixels);
            m.blackBoxY = static_cast<float>(box.height() / kOutlinePixels);
            m.originX = static_cast<float>(box.left() / kOutlinePixels);
            // Qt's top is negative above the baseline: -180 gives 180 / 256 = 0.703125.
            m.originY = static_cast<float>(-box.top() / kOutlinePixels);
            m.cellIncX = static_cast<float>(advance);
            m.cellIncY = 0.0f;
        }
    }
    gluDeleteTess(tess);
    return true;
}

}  // namespace plat::gl
