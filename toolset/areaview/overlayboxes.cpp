// The box overlays, the tile grid and the rubber band.
#include <cmath>
#include <cstdint>
#include <limits>

#include "module/areageometry.h"
#include "module/areatile.h"
#include "module/scenesegmenthit.h"
#include "areaview/areaoverlays.h"
#include "areaview/overlaybuffers_internal.h"
#include "veymath/geometry.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/hitinfo.h"

using overlay::BufferId;
using overlay::Vertex;

namespace {

constexpr uint8_t kGreen[4] = {0, 255, 0, 255};
constexpr uint8_t kRed[4] = {255, 0, 0, 255};
constexpr uint8_t kBlue[4] = {0, 0, 255, 255};
// Where a paint failed: the tile grid and the refused cursor are red already.
constexpr uint8_t kYellow[4] = {255, 255, 0, 255};
constexpr float kBoxLineWidth = 2.0f;
constexpr float kGridHeight = 0.005f;
// Must match the fixed capacity of the TileGrid buffer, because Draw drops any larger count
// without a message. With inner lines, 8 + 2 * (columns + rows) may reach 140, so columns and rows
// may add up to 66.
constexpr int kGridCapacity = 140;
constexpr float kRubberBandLift = 3.0f;
// Step by which ClearEdge lifts an edge that still hits the scene.
constexpr float kRubberBandRaise = 2.0f;

// The eight corners of a footprint A, C1, B, C2 (in order round it) at two heights.
struct BoxCorners {
    Vector a0, c10, b0, c20;  // at the bottom
    Vector ah, c1h, bh, c2h;  // at the top
};

// Takes the minimum corner, then the maximum. Corner a is (x0, y0), c1 is (x1, y0), b is (x1, y1)
// and c2 is (x0, y1), which keeps the footprint in the order the outline code relies on.
BoxCorners AxisBox(float x0, float y0, float z0, float x1, float y1, float z1) {
    return {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
            {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
}

// Twelve edges in two draws: a line loop through the eight corners and the four
// edges it misses as separate segments.
void DrawBoxOutline(BufferId id, const BoxCorners& c, const uint8_t colour[4]) {
    // The loop covers the four uprights, the bottom edges a-c1 and b-c2 and the top edges c1-b and
    // c2-a. The segments add top a-c1, bottom c1-b, bottom a-c2 and top c2-b, so a change to one
    // array needs a matching change to the other.
    const Vector loop[8] = {c.a0, c.c10, c.c1h, c.bh, c.b0, c.c20, c.c2h, c.ah};
    const Vector segments[8] = {c.ah, c.c1h, c.c10, c.b0, c.a0, c.c20, c.c2h, c.bh};
    Vertex vertices[8];
    for (int i = 0; i < 8; ++i) vertices[i] = overlay::MakeVertex(loop[i], colour);
    overlay::Draw(id, overlay::kLineLoop, vertices, 8);
    for (int i = 0; i < 8; ++i) vertices[i] = overlay::MakeVertex(segments[i], colour);
    overlay::Draw(id, overlay::kLines, vertices, 8);
}

// x and y are the centre of the footprint, while z is the bottom of the box. With x = 15 and halfX
// = 5 the box spans 10 to 20.
void DrawWorldBox(BufferId id, float x, float y, float z, float halfX, float halfY, float height,
                  const uint8_t colour[4]) {
    veyLineWidth(kBoxLineWidth);
    DrawBoxOutline(id, AxisBox(x - halfX, y - halfY, z, x + halfX, y + halfY, z + height), colour);
}

const uint8_t* ValidColour(int valid) { return valid != 0 ? kGreen : kRed; }

// Saturating truncation for tile positions far outside any area.
int TruncateCoordinate(float value) {
    // NaN fails both range tests below and would reach the cast, where converting it to int is
    // undefined.
    if (std::isnan(value)) return 0;
    // 2147483520 is the largest float below 2^31, so whatever passes this test and the next fits
    // an int.
    if (value >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// The grid line `index` tiles from the origin, in 64 bits so that no origin overflows.
float GridLine(int origin, int index) {
    return static_cast<float>(int64_t{origin} + int64_t{kTileWorldSize} * index);
}

Vector AtHeight(const Vector& point, float z) { return {point.x, point.y, z}; }

// Raises h while the edge at height h hits the scene, at most a fixed number of
// times: geometry that hits at every height must not hang the view.
float ClearEdge(Scene* scene, CHitInfo* query, const Vector& from, const Vector& to, float h) {
    Vector hit;
    int raises = 0;
    // Starting at 3 with hits at 3 and 5 and none at 7, the result is 7 after two raises. When the
    // limit is reached, the last height is returned even if it was never found clear.
    while (raises < kRubberBandMaxRaises &&
           SceneSegmentHit(scene, AtHeight(from, h), AtHeight(to, h), &hit, query) != 0) {
        // The query object is used again for the next height, so the previous hit is cleared out
        // first.
        if (query != nullptr) query->Reset();
        h += kRubberBandRaise;
        ++raises;
    }
    return h;
}

}  // namespace

void DrawTileGrid(int innerLines, int columns, int rows, int originX, int originY) {
    if (columns < 0 || rows < 0) return;
    // Four border segments take 8 vertices and each inner line takes 2: a grid of 4 by 3 needs 8 +
    // 8 + 6 = 22. addSegment does not check the array bound, so this sum must stay in step with
    // the segments added below. It is taken in 64 bits so that huge arguments cannot wrap round
    // the limit.
    const int64_t count = 8 + (innerLines != 0 ? 2 * int64_t{columns} + 2 * int64_t{rows} : 0);
    if (count > kGridCapacity) return;  // no area is this large
    const float x0 = static_cast<float>(originX);
    const float y0 = static_cast<float>(originY);
    const float x1 = GridLine(originX, columns);
    const float y1 = GridLine(originY, rows);
    const float z = kGridHeight;
    Vertex vertices[kGridCapacity];
    int n = 0;
    auto addSegment = [&](float fromX, float fromY, float toX, float toY) {
        vertices[n++] = overlay::MakeVertex({fromX, fromY, z}, kRed);
        vertices[n++] = overlay::MakeVertex({toX, toY, z}, kRed);
    };
    addSegment(x0, y0, x1, y0);
    addSegment(x1, y0, x1, y1);
    addSegment(x1, y1, x0, y1);
    addSegment(x0, y1, x0, y0);
    if (innerLines != 0) {
        for (int i = 0; i < columns; ++i) {
            const float x = GridLine(originX, i);
            addSegment(x, y0, x, y1);
        }
        for (int j = 0; j < rows; ++j) {
            const float y = GridLine(originY, j);
            addSegment(x0, y, x1, y);
        }
    }
    veyLineWidth(kBoxLineWidth);
    overlay::Draw(BufferId::TileGrid, overlay::kLines, vertices, n);
}

void DrawTileCursor(float x, float y, float z, float height, int valid) {
    DrawWorldBox(BufferId::TileCursor, x, y, z, 5.0f, 5.0f, height, ValidColour(valid));
}

// Differs from the tile cursor in its buffer and in using yellow for an invalid tile.
void DrawTileMarker(float x, float y, float z, float height, int valid) {
    DrawWorldBox(BufferId::TileMarker, x, y, z, 5.0f, 5.0f, height, valid != 0 ? kGreen : kYellow);
}

// The box is 10 units long in a direction whose coordinate lies on a tile boundary and 5 units
// long otherwise. With only x on a boundary it measures 10 by 5 and reaches equally far into both
// neighbouring tiles.
void DrawEdgeCursor(float x, float y, float z, float height, int valid) {
    const float halfX = IsOnTileBoundary(x) ? 5.0f : 2.5f;
    const float halfY = IsOnTileBoundary(y) ? 5.0f : 2.5f;
    DrawWorldBox(BufferId::EdgeCursor, x, y, z, halfX, halfY, height, ValidColour(valid));
}

void DrawSelectedTileBox(int x, int y, int z, float height) {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float fz = static_cast<float>(z);
    const BoxCorners c = AxisBox(fx - 5.0f, fy - 5.0f, fz, fx + 5.0f, fy + 5.0f, fz + height);
    // The loop runs along every y edge; the two faces y = y0 and y = y1 add the rest.
    const Vector loop[8] = {c.a0, c.c20, c.c2h, c.ah, c.c1h, c.bh, c.b0, c.c10};
    // Together the three loops draw 16 edges for the 12 of the box; the two x edges at y0 and the
    // two uprights at y1 are drawn twice.
    const Vector nearFace[4] = {c.a0, c.c10, c.c1h, c.ah};
    const Vector farFace[4] = {c.c20, c.b0, c.bh, c.c2h};
    Vertex vertices[8];
    for (int i = 0; i < 8; ++i) vertices[i] = overlay::MakeVertex(loop[i], kBlue);
    overlay::Draw(BufferId::SelectedTileBox, overlay::kLineLoop, vertices, 8);
    for (int i = 0; i < 4; ++i) vertices[i] = overlay::MakeVertex(nearFace[i], kBlue);
    overlay::Draw(BufferId::SelectedTileBox, overlay::kLineLoop, vertices, 4);
    for (int i = 0; i < 4; ++i) vertices[i] = overlay::MakeVertex(farFace[i], kBlue);
    overlay::Draw(BufferId::SelectedTileBox, overlay::kLineLoop, vertices, 4);
}

void DrawSelectedTileBoxes(const std::vector<TAreaTile*>& tiles, float height) {
    for (const TAreaTile* tile : tiles) {
        if (tile == nullptr) continue;
        const Vector p = tile->GetPosition();
        // Positions are cut toward zero to whole units, so 15.9 becomes 15 and -0.5 becomes 0.
        DrawSelectedTileBox(TruncateCoordinate(p.x), TruncateCoordinate(p.y), TruncateCoordinate(p.z), height);
    }
}

void DrawObjectBox(const Vector& boxMinimum, const Vector& boxMaximum, const Vector& position,
                   const Quaternion& orientation, const Vector& colour) {
    const uint8_t rgba[4] = {overlay::ColourByte(colour.x), overlay::ColourByte(colour.y),
                             overlay::ColourByte(colour.z), 255};
    // The corners are in the object's own space and this frame places them in the world. It has to
    // be a named local, because its destructor takes the transform off again and must not run
    // before the draw.
    const overlay::ModelFrame frame(position, orientation);
    veyLineWidth(kBoxLineWidth);
    DrawBoxOutline(BufferId::ObjectBox,
                   AxisBox(boxMinimum.x, boxMinimum.y, boxMinimum.z, boxMaximum.x, boxMaximum.y, boxMaximum.z), rgba);
}

void DrawSelectionBox(const Vector& boxMinimum, const Vector& boxMaximum, const Vector& position,
                      const Quaternion& orientation) {
    DrawObjectBox(boxMinimum, boxMaximum, position, orientation, {0.0f, 1.0f, 0.0f});
}

void DrawRubberBandBox(const Vector& start, const Vector& end, float angleDegrees, Scene* scene, CHitInfo* query) {
    const Vector& a = start;
    const Vector& b = end;
    // u is the x axis turned by the given angle. c1 is the point nearest b on the line through a
    // along u, and c2 the point nearest a on the parallel line through b. At angle 0, a = (0, 0)
    // and b = (10, 5) give c1 = (10, 0) and c2 = (0, 5).
    const Vector u = Quaternion::Rotate(EulerDegreesToQuaternion(angleDegrees, 0.0f, 0.0f), Vector{1.0f, 0.0f, 0.0f});
    const Vector c1 = ClosestPointOnLine(a, a + u, b);
    const Vector c2 = ClosestPointOnLine(b, b + u, a);
    float h = b.z + kRubberBandLift;
    // Each edge starts from the height the one before it reached, so h never drops and all four
    // top corners share the final value. With b.z = 1 it starts at 4, and a single raise makes it
    // 6.
    h = ClearEdge(scene, query, a, c1, h);
    h = ClearEdge(scene, query, a, c2, h);
    h = ClearEdge(scene, query, c2, b, h);
    h = ClearEdge(scene, query, c1, b, h);
    // The bottom is put at z = 0 whatever the heights of the two end points.
    const BoxCorners c{AtHeight(a, 0.0f), AtHeight(c1, 0.0f), AtHeight(b, 0.0f), AtHeight(c2, 0.0f),
                       AtHeight(a, h),    AtHeight(c1, h),    AtHeight(b, h),    AtHeight(c2, h)};
    veyLineWidth(kBoxLineWidth);
    DrawBoxOutline(BufferId::RubberBand, c, kGreen);
}
