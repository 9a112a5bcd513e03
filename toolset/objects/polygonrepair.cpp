// Duplicate removal, edge crossings and the tracing of a corner list's outer
// boundary, which turns a drawn outline whose edges cross into a simple one.
#include <algorithm>
#include <cmath>

#include "objects/polygon.h"

namespace {

// A trace that has not come back to its start by then never will.
constexpr int kMaxTraceSteps = 7500;
// Below this the traced outline counts as a line.
constexpr float kMinDoubledArea = 1e-6f;

// Positive when b points to the left of a, zero when the two are parallel or one has no length.
float Cross2D(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

bool WithinRange(float value, float a, float b) { return std::min(a, b) <= value && value <= std::max(a, b); }

// Tests only the box around the edge, which is enough for a point already known to lie on the
// edge's line.
bool WithinEdgeBox(const Vector& point, const Vector& from, const Vector& to) {
    return WithinRange(point.x, from.x, to.x) && WithinRange(point.y, from.y, to.y);
}

// Twice the signed area of the closed outline through the points.
float DoubledArea(const List<Vector*>& points) {
    float area = 0.0f;
    for (int i = 0; i < points.count; ++i) {
        const Vector& a = *points[i];
        const Vector& b = *points[NextIndex(i, 0, points.count - 1)];
        // For the square (0,0), (2,0), (2,2), (0,2) the terms are 0, 4, 4 and 0: 8, twice its
        // area. Clockwise corners give a negative sum.
        area += Cross2D(a.x, a.y, b.x, b.y);
    }
    return area;
}

void DeletePointAt(List<Vector*>& points, int index) {
    delete points[index];
    points.RemoveAt(index);
}

}  // namespace

int RemoveDuplicatePoints(List<Vector*>& points) {
    if (points.count < 2) return 0;
    int removed = 0;
    if (PointsNear2D(*points[0], *points[points.count - 1])) {
        DeletePointAt(points, points.count - 1);
        ++removed;
    }
    // Going backwards, a deletion shifts only points already visited. A chain of near points
    // collapses onto its first: x = 0, 0.015, 0.03 leaves only 0.
    for (int i = points.count - 2; i >= 0; --i) {
        if (!PointsNear2D(*points[i], *points[i + 1])) continue;
        DeletePointAt(points, i + 1);
        ++removed;
    }
    return removed;
}

int FindNearestEdgeCrossing(Vector* crossing, const List<Vector*>& points, int edge) {
    const int n = points.count;
    const int last = n - 1;
    int found = -1;
    float nearest = 0.0f;
    Vector best;
    if (edge >= 0 && edge < n) {
        const Vector& p = *points[edge];
        const Vector& q = *points[NextIndex(edge, 0, last)];
        for (int m = 0; m < n; ++m) {
            // Skips the edge itself and the neighbours that meet at corner 0. Other neighbours are
            // compared, but their meeting point is a shared corner, which the nearness tests below
            // discard.
            if (m == edge || (edge == last && m == 0) || (edge == 0 && m == last)) continue;
            const int end = NextIndex(m, 0, last);
            const Vector& s = *points[m];
            const Vector& e = *points[end];
            const float den = Cross2D(q.x - p.x, q.y - p.y, e.x - s.x, e.y - s.y);
            if (den == 0.0f) continue;  // parallel
            // The fraction of the way from p to q at which the lines meet. For (0,0)-(4,0) and
            // (2,-2)-(2,2), den is 16 and t is 8 / 16 = 0.5, so x is (2,0). Its height is taken
            // from p.
            const float t = Cross2D(s.x - p.x, s.y - p.y, e.x - s.x, e.y - s.y) / den;
            const Vector x{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z};
            if (!WithinEdgeBox(x, p, q) || PointsNear2D(x, p) || PointsNear2D(x, q)) continue;
            if (!WithinEdgeBox(x, s, e) || PointsNear2D(x, s) || PointsNear2D(x, e)) continue;
            const float distance = Distance2D(p, x);
            // On equal distances the crossing found first is kept.
            if (found >= 0 && !(distance < nearest)) continue;
            found = end;
            nearest = distance;
            best = x;
        }
    }
    if (crossing != nullptr) *crossing = found >= 0 ? best : Vector{};
    return found;
}

// Walks along the edges from the leftmost corner and, at the nearest crossing, changes to the
// crossed edge and goes on to its end. The corners (0,0), (4,4), (4,0), (0,4) cross at (2,2),
// which leaves (0,0), (2,2), (0,4). Only Vertices changes; GroundOutline and the bounds stay as
// they were.
bool TKRPolygon::RemoveSelfIntersections() {
    if (Vertices.count == 0) return false;
    RemoveDuplicatePoints(Vertices);
    const int n = Vertices.count;
    const int last = n - 1;
    int start = 0;
    for (int i = 1; i < n; ++i)
        if (Vertices[i]->x < Vertices[start]->x) start = i;

    List<Vector*> traced;
    traced.Add(new Vector(*Vertices[start]));
    int k = start;
    int steps = 0;
    bool closed = false;
    // Changing edges can lead the walk into a loop that never meets the start corner again, so the
    // steps are limited. Closing on the very last step counts as not closed.
    while (steps < kMaxTraceSteps) {
        ++steps;
        Vector crossing;
        const int crossed = FindNearestEdgeCrossing(&crossing, Vertices, k);
        if (crossed < 0) {
            k = NextIndex(k, 0, last);
            traced.Add(new Vector(*Vertices[k]));
        } else {
            traced.Add(new Vector(crossing));
            k = crossed;
            traced.Add(new Vector(*Vertices[k]));
        }
        if (k == start) {
            closed = steps < kMaxTraceSteps;
            break;
        }
    }
    // An outline without area (corners on one line) is no polygon to draw.
    if (closed && !(std::fabs(DoubledArea(traced)) > kMinDoubledArea)) closed = false;
    // Vertices is replaced only now, since every step of the trace reads it.
    if (closed) {
        ClearPointList(Vertices);
        for (const Vector* point : traced) Vertices.Add(new Vector(*point));
        // The trace ends with a second copy of its start corner, which is removed here. This comes
        // before the winding test, which needs first edges that have a length.
        RemoveDuplicatePoints(Vertices);
        if (!IsCounterClockwise(&Vertices)) ReverseWinding(Vertices);
    }
    ClearPointList(traced);
    return closed && Vertices.count > 2;
}
