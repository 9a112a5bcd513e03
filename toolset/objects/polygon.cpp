/*
 * Keeps two lists of separately allocated points, the drawn corners and the outline fitted to the
 * ground, and derives bounds, inside tests and winding from them. Copies between lists or objects
 * duplicate the points, because each polygon deletes its own. The box is measured from the ground
 * outline and not from the corners, so the outline has to be refilled before the box is updated,
 * as StartFromTemplate and UpdateGroundOutline do.
 */
#include "objects/polygon.h"

#include <cmath>

namespace {

// Keeps the box about 0.05 wide in x and y even when the outline is a single point or a straight
// line along an axis.
constexpr float kBoxPadding = 0.025f;

void AppendCopies(List<Vector*>& to, const List<Vector*>& from) {
    for (const Vector* point : from) to.Add(new Vector(*point));
}

}  // namespace

TKRPolygon::TKRPolygon() = default;

TKRPolygon::TKRPolygon(Scene* scene) : Visible(1) { OwnerScene = scene; }

TKRPolygon::TKRPolygon(Scene* scene, float w, float x, float y, float z, float positionX, float positionY,
                       float positionZ)
    : TKRPolygon(scene) {
    Orientation = Quaternion{w, x, y, z};
    Position = Vector{positionX, positionY, positionZ};
}

TKRPolygon::TKRPolygon(const TKRPolygon* source) {
    if (source != nullptr) CopyFrom(*source);
    // The qualified call runs the base version, which returns at once because a new polygon has no
    // scene object, so the bounds taken over by CopyFrom stay.
    TKRBase::UpdateBoundingBox();
}

TKRPolygon::~TKRPolygon() {
    ClearPointList(Vertices);
    ClearPointList(GroundOutline);
}

void TKRPolygon::CopyFrom(const TKRPolygon& source) {
    // Without this test the clearing below would delete the very points that are to be copied.
    if (&source == this) return;
    OwnerScene = source.OwnerScene;
    Visible = source.Visible;
    Order = source.Order;
    Position = source.Position;
    Orientation = source.Orientation;
    ClearPointList(Vertices);
    ClearPointList(GroundOutline);
    AppendCopies(Vertices, source.Vertices);
    AppendCopies(GroundOutline, source.GroundOutline);
    BoundsMax = source.BoundsMax;
    BoundsMin = source.BoundsMin;
}

void TKRPolygon::AssignGeometry(const TKRPolygon& source) {
    // Appending a list to itself would grow it while it is being walked.
    if (&source == this) return;
    CopyPlacement(source);
    Order = source.Order;
    Visible = source.Visible;
    AppendCopies(Vertices, source.Vertices);
    AppendCopies(GroundOutline, source.GroundOutline);
}

void TKRPolygon::StartFromTemplate(TKRTemplate* blueprint) {
    if (blueprint == nullptr) return;
    // In a constructor this virtual call reaches the override of the class being constructed, not
    // that of a class derived from it.
    CopyFromTemplate(blueprint);
    ResetWorkingPoints();
    UpdateBoundingBox();
}

void TKRPolygon::ResetWorkingPoints() {
    ClearPointList(GroundOutline);
    AppendCopies(GroundOutline, Vertices);
}

void TKRPolygon::UpdateGroundOutline(Scene* scene, CHitInfo* query) {
    ComputeGroundOutline(scene, query);
    UpdateBoundingBox();
}

void TKRPolygon::UpdateBoundingBox() {
    if (GroundOutline.count == 0) return;
    Vector low = *GroundOutline[0];
    Vector high = low;
    for (const Vector* point : GroundOutline) {
        low = Vector::Min(low, *point);
        high = Vector::Max(high, *point);
    }
    low.x -= kBoxPadding;
    low.y -= kBoxPadding;
    high.x += kBoxPadding;
    high.y += kBoxPadding;
    BoundsMin = low;
    BoundsMax = high;
}

bool TKRPolygon::ContainsPoint(const List<Vector*>& points, const Vector& origin, const Vector& point) {
    const float qx = point.x - origin.x;
    const float qy = point.y - origin.y;
    bool inside = false;
    const int n = points.count;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const Vector& pi = *points[i];
        const Vector& pj = *points[j];
        // Each edge includes its lower end and excludes its upper one, so a ray through a shared
        // corner is not counted twice. Horizontal edges never match, which keeps the division
        // below from being by zero. In the square (0,0) to (4,4), the point (1,2) has only the
        // right edge beyond it: one toggle, inside.
        if ((pj.y <= qy && qy < pi.y) || (pi.y <= qy && qy < pj.y)) {
            const float x = (pi.x - pj.x) * (qy - pj.y) / (pi.y - pj.y) + pj.x;
            if (x > qx) inside = !inside;
        }
    }
    return inside;
}

bool TKRPolygon::IsCounterClockwise(const List<Vector*>* points) const {
    if (points == nullptr || points->count <= 2) return false;
    // A point just left of the middle of an edge lies inside when the interior is on the left.
    auto leftOfEdge = [&](const Vector& a, const Vector& b) {
        // Turning the edge direction a quarter counter-clockwise gives its left side. For (0,0) to
        // (4,0) at height 0 the tested point is (2, 0.01). Position is added below because
        // ContainsPoint subtracts it again.
        const Vector offset = Vector{-(b.y - a.y), b.x - a.x, a.z}.Normalized() * 0.01f;
        const Vector middle = (a + b) * 0.5f;
        return ContainsPoint(*points, Position, middle + Position + offset);
    };
    const List<Vector*>& list = *points;
    if (!leftOfEdge(*list[0], *list[1])) return false;
    return leftOfEdge(*list[1], *list[2]);
}

void TKRPolygon::ReverseWinding(List<Vector*>& points) {
    const int n = points.count;
    // With 5 points k is 3, so 1 swaps with 4 and 2 with 3; with 4 points the last swap exchanges
    // index 2 with itself.
    const int k = n / 2 + 1;
    for (int i = 1; i < k; ++i) {
        Vector* kept = points[i];
        points[i] = points[n - i];
        points[n - i] = kept;
    }
}

void ClearPointList(List<Vector*>& points) {
    for (Vector* point : points) delete point;
    points.SetCount(0);
}

float Distance2D(const Vector& a, const Vector& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool PointsNear2D(const Vector& a, const Vector& b) {
    // The axes are compared separately, so points about 0.028 apart on a diagonal still count as
    // near.
    return std::fabs(a.x - b.x) <= 0.02f && std::fabs(a.y - b.y) <= 0.02f;
}
