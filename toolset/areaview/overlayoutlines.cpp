// The outline overlays: trigger and encounter polygons, the outline shapes
// (direction arrow, listener symbol) and the radius sphere of sounds.
#include <GL/glew.h>
#include <GL/glu.h>

#include <vector>

#include "areaview/areaoverlays.h"
#include "areaview/overlaybuffers_internal.h"
#include "objects/polygon.h"
#include "veyra/render/renderapi.h"

using overlay::BufferId;
using overlay::Vertex;

namespace {

constexpr uint8_t kPolygonAlpha = 127;
// 204 / 255 is 0.8, the same opacity that kSphereAlpha gives as a float.
constexpr uint8_t kShapeAlpha = 204;
constexpr float kPolygonLineWidth = 1.5f;
constexpr float kThinLineWidth = 1.0f;
constexpr float kSphereAlpha = 0.8f;
// Added to the centre's z, so that the ring does not share a plane with ground at that height,
// where the depth test would flicker.
constexpr float kSphereLift = 0.01f;
constexpr int kSphereSlices = 45;
constexpr int kSphereStacks = 45;
constexpr int kGluProgram = 19;

void CallerColour(const Vector& colour, uint8_t alpha, uint8_t out[4]) {
    out[0] = overlay::ColourByte(colour.x);
    out[1] = overlay::ColourByte(colour.y);
    out[2] = overlay::ColourByte(colour.z);
    out[3] = alpha;
}

// The points of a list, missing entries left out.
std::vector<Vector> Points(const List<Vector*>& list) {
    std::vector<Vector> points;
    // A negative count is taken as zero: cast straight to size_t it would become huge and reserve
    // would throw.
    points.reserve(static_cast<size_t>(list.count > 0 ? list.count : 0));
    for (int i = 0; i < list.count; ++i)
        if (list[i] != nullptr) points.push_back(*list[i]);
    return points;
}

}  // namespace

void DrawPolygonOutline(const TKRPolygon* polygon, const Vector& position, const Quaternion& orientation,
                        const Vector& currentPoint, const Vector& colour, int beingDrawn) {
    const bool drawing = beingDrawn != 0;
    const List<Vector*>* list = nullptr;
    if (polygon != nullptr) list = drawing ? &polygon->Vertices : &polygon->GroundOutline;
    const std::vector<Vector> points = list != nullptr ? Points(*list) : std::vector<Vector>{};
    const int64_t count = static_cast<int64_t>(points.size());
    // Acquire stands first in the condition, so it is called even for an empty outline. At most 2
    // * count + 2 vertices are added below, which leaves two to spare.
    if (overlay::Acquire(BufferId::PolygonOutline, 2 * count + 4) == -1 || count == 0) return;

    // The polygon's points go in as they are and the frame below is given position, so
    // currentPoint has position subtracted to match them.
    const Vector current = currentPoint - position;
    uint8_t rgba[4];
    CallerColour(colour, kPolygonAlpha, rgba);
    std::vector<Vertex> vertices;
    vertices.reserve(static_cast<size_t>(2 * count + 2));
    auto add = [&](const Vector& p) { vertices.push_back(overlay::MakeVertex(p, rgba)); };
    const Vector& first = points.front();
    const Vector& last = points.back();
    auto addSegment = [&](const Vector& from, const Vector& to) {
        add(from);
        add(to);
    };
    // Segments are stored as pairs but drawn as one loop, where a repeated point only adds an edge
    // of no length. With points A, B, C and the current point P this gives P C A B B C: P-C, C-A,
    // A-B, B-C and back to P.
    if (drawing)
        addSegment(current, last);
    else
        addSegment(last, first);
    for (size_t k = 1; k < points.size(); ++k) addSegment(points[k - 1], points[k]);
    // A finished A, B, C becomes C A A B B C C A: 8 vertices, the 2 * 3 + 2 reserved above.
    if (!drawing) addSegment(last, first);

    const overlay::ModelFrame frame(position, orientation);
    veyLineWidth(kPolygonLineWidth);
    overlay::Draw(BufferId::PolygonOutline, overlay::kLineLoop, vertices.data(), static_cast<int>(vertices.size()));
    // Puts the thin width back, so that 1.5 does not carry over to later lines.
    veyLineWidth(kThinLineWidth);
}

// Scales first, then rotates, then moves, so the scales act along the shape's own axes and z keeps
// its size. Unrotated at (10, 0, 0), the point (0.5, 0.5, 0) with scaleY 3 and scaleX 2 becomes
// (11, 1.5, 0). Note that scaleY is passed before scaleX.
Vector OutlineShapePoint(const Vector& point, const Vector& position, const Quaternion& orientation, float scaleY,
                         float scaleX) {
    const Vector scaled{point.x * scaleX, point.y * scaleY, point.z};
    return Quaternion::Rotate(orientation, scaled) + position;
}

void DrawOutlineShape(const Vector* points, int count, bool closed, const Vector& position,
                      const Quaternion& orientation, const Vector& colour, float scaleY, float scaleX) {
    if (points == nullptr || count <= 0) return;
    if (overlay::Acquire(BufferId::OutlineShape, count) == -1) return;
    veyLineWidth(kThinLineWidth);
    uint8_t rgba[4];
    CallerColour(colour, kShapeAlpha, rgba);
    std::vector<Vertex> vertices;
    vertices.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        vertices.push_back(overlay::MakeVertex(OutlineShapePoint(points[i], position, orientation, scaleY, scaleX), rgba));
    overlay::Draw(BufferId::OutlineShape, closed ? overlay::kLineLoop : overlay::kLines, vertices.data(), count);
}

// The arrow is 1 long and 1 wide, from the origin along +y, so DrawDirectionArrow can pass length
// and width directly as scales. Its base edge is not listed: closing the loop from (-0.25, 0, 0)
// to (0.25, 0, 0) draws it.
const Vector* DirectionArrowPoints() {
    static const Vector kArrow[kDirectionArrowPoints] = {
        {0.25f, 0.0f, 0.0f}, {0.25f, 0.5f, 0.0f},  {0.5f, 0.5f, 0.0f},  {0.0f, 1.0f, 0.0f},
        {-0.5f, 0.5f, 0.0f}, {-0.25f, 0.5f, 0.0f}, {-0.25f, 0.0f, 0.0f},
    };
    return kArrow;
}

// The points reach 0.3 from the origin on both axes, so at scale 1 the marker is 0.6 across.
const Vector* ListenerMarkerPoints() {
    static const Vector kListener[kListenerMarkerPoints] = {
        {0.0f, 0.1f, 0.0f},   {0.1f, 0.0f, 0.0f},   {-0.2f, -0.3f, 0.0f}, {-0.3f, -0.3f, 0.0f},
        {-0.3f, -0.2f, 0.0f}, {0.0f, 0.1f, 0.0f},   {0.0f, 0.2f, 0.0f},   {0.05f, 0.25f, 0.0f},
        {0.25f, 0.05f, 0.0f}, {0.05f, 0.25f, 0.0f}, {0.1f, 0.3f, 0.0f},   {0.2f, 0.3f, 0.0f},
        {0.3f, 0.2f, 0.0f},   {0.3f, 0.1f, 0.0f},   {0.2f, 0.0f, 0.0f},   {0.1f, 0.0f, 0.0f},
    };
    return kListener;
}

void DrawDirectionArrow(const Vector& position, const Quaternion& orientation, const Vector& colour, float length,
                        float width) {
    DrawOutlineShape(DirectionArrowPoints(), kDirectionArrowPoints, true, position, orientation, colour, length,
                     width);
}

void DrawListenerMarker(const Vector& position, const Quaternion& orientation, const Vector& colour, float scaleY,
                        float scaleX) {
    DrawOutlineShape(ListenerMarkerPoints(), kListenerMarkerPoints, false, position, orientation, colour, scaleY,
                     scaleX);
}

void DrawRadiusSphere(const Vector& centre, float radius, const Vector& colour) {
    const overlay::ModelFrame frame;
    // GLU supplies no colours of its own, so the colour has to be current before it draws.
    veyColor4f(colour.x, colour.y, colour.z, kSphereAlpha);
    veyLineWidth(kThinLineWidth);
    GLUquadric* quadric = gluNewQuadric();
    if (quadric != nullptr) {
        gluQuadricNormals(quadric, GLU_NONE);
        gluQuadricOrientation(quadric, GLU_OUTSIDE);
        gluQuadricTexture(quadric, GL_FALSE);
        veyTranslatef(centre.x, centre.y, centre.z + kSphereLift);
        veyUseBuiltinProgram(kGluProgram);
        gluQuadricDrawStyle(quadric, GLU_SILHOUETTE);
        // Equal inner and outer radii shrink the disk to a circle, the sphere's equator at
        // constant z. The sphere itself then adds points only.
        gluDisk(quadric, radius, radius, kSphereSlices, 1);
        gluQuadricDrawStyle(quadric, GLU_POINT);
        gluSphere(quadric, radius, kSphereSlices, kSphereStacks);
        gluDeleteQuadric(quadric);
    }
}
