/*
 * Geometric queries on lines, planes, polygons, boxes, spheres and cubic curves. A plane is the
 * set of points where dot(normal, p) + d is zero, with positive values in front. Both polygon
 * tests find where the segment crosses the plane and then check that point against the edges; they
 * accept only segments running from front to back. The two box queries share one routine that
 * sorts endpoints by the faces they lie beyond.
 */
#include "veymath/geometry.h"

#include <cmath>

// The normal points to the side from which a, b, c run counter-clockwise. A triangle without area
// gets kUnitX, which avoids a division by zero.
Vector TriangleNormal(const Vector& a, const Vector& b, const Vector& c) {
  const Vector cross = CrossProduct(b - a, c - b);
  const float length = cross.Magnitude();
  if (length == 0.0f) return kUnitX;
  return cross * (1.0f / length);
}

// A signed distance when the normal has unit length; the result is positive only for points more
// than `margin` in front.
float PlanePointDistance(const Vector& p, float margin, const Plane& plane) {
  return DotProduct(plane.normal, p) + plane.d - margin;
}

// Picks the corner axis by axis from the normal's signs. With the maximum as cornerA and the
// minimum as cornerB this is the corner farthest along the normal; with the two swapped it is the
// nearest.
float PlaneBoxCornerDistance(const Vector& cornerA, const Vector& cornerB, const Plane& plane) {
  const Vector& n = plane.normal;
  const Vector corner(n.x > 0.0f ? cornerA.x : cornerB.x, n.y > 0.0f ? cornerA.y : cornerB.y,
                      n.z > 0.0f ? cornerA.z : cornerB.z);
  return DotProduct(n, corner) + plane.d;
}

Vector& IntersectLinePlane(Vector& result, const Vector& normal, float d, const Vector& p0,
                           const Vector& p1) {
  const Vector direction = p1 - p0;
  const float denominator = DotProduct(normal, direction);
  // A line parallel to the plane has no single crossing, so p0 is the answer.
  if (denominator == 0.0f) {
    result = p0;
    return result;
  }
  // The line is infinite: t may fall outside 0 to 1. For the plane z = 2 (d = -2) and a line from
  // z = 0 to z = 4, t = 2 / 4 = 0.5.
  const float t = -(DotProduct(normal, p0) + d) / denominator;
  result = p0 + direction * t;
  return result;
}

Vector IntersectLinePlane(const Vector& normal, float d, const Vector& p0, const Vector& p1) {
  Vector result;
  return IntersectLinePlane(result, normal, d, p0, p1);
}

// Projects p onto the infinite line, so the result may lie beyond a or b.
Vector ClosestPointOnLine(const Vector& a, const Vector& b, const Vector& p) {
  const Vector direction = b - a;
  const float lengthSquared = DotProduct(direction, direction);
  if (lengthSquared == 0.0f) return a;
  const float t = DotProduct(direction, p - a) / lengthSquared;
  return a + direction * t;
}

Vector ClosestPointOnSegment(const Vector& a, const Vector& b, const Vector& p) {
  if (a == b) return a;
  const Vector direction = b - a;
  const float lengthSquared = DotProduct(direction, direction);
  if (lengthSquared == 0.0f) return a;  // distinct points whose difference underflows
  float t = DotProduct(direction, p - a) / lengthSquared;
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  return a + direction * t;
}

void TransformPlaneToLocal(Plane& plane, const Vector& position, const Quaternion& q) {
  const Quaternion inverse = Quaternion::Inverse(q);
  const Vector normal = Quaternion::Rotate(inverse, plane.normal);
  // For a unit normal, normal * -d is the plane's point nearest the origin. It needs the old
  // normal, so plane.normal is overwritten only afterwards. With no rotation, the plane z = 5 seen
  // from position z = 2 gives a local point at z = 3 and d = -3.
  const Vector nearest = plane.normal * -plane.d - position;
  const Vector local = Quaternion::Rotate(inverse, nearest);
  plane.normal = normal;
  plane.d = -DotProduct(normal, local);
}

namespace {

// The hit lies on the left of every edge of a polygon wound counter-clockwise about n.
bool InsidePolygon(const Vector* points, int count, const Vector& n, const Vector& hit) {
  for (int i = 0; i < count; ++i) {
    const Vector& from = points[i];
    const Vector& to = points[(i + 1) % count];
    // Zero passes, so points on an edge count as inside. The polygon must be convex: at an inward
    // corner, an edge's line would cut off part of the interior.
    if (DotProduct(n, CrossProduct(to - from, hit - from)) < 0.0f) return false;
  }
  return true;
}

// Callers ensure da >= 0 >= db and da != db, which keeps t within 0 to 1. With da = 3 and db = -1,
// t is 0.75, three quarters of the way to p1.
Vector SegmentPoint(const Vector& p0, const Vector& p1, float da, float db) {
  const float t = da / (da - db);
  return p1 * t + p0 * (1.0f - t);
}

}  // namespace

// The given plane must match the polygon's winding, but its normal need not have unit length: the
// scale cancels in SegmentPoint, and InsidePolygon looks only at signs.
bool IntersectSegmentPolygonPlane(const Vector* points, int count, const Vector& normal, float d,
                                  const Vector& p0, const Vector& p1, Vector* hit) {
  if (points == nullptr || count <= 0) return false;
  const float da = DotProduct(normal, p0) + d;
  const float db = DotProduct(normal, p1) + d;
  // p0 must be on or in front of the plane and p1 on or behind it. Equal distances, as for a
  // segment lying in the plane, would divide by zero.
  if (da < 0.0f || db > 0.0f || da == db) return false;
  const Vector point = SegmentPoint(p0, p1, da, db);
  if (!InsidePolygon(points, count, normal, point)) return false;
  if (hit != nullptr) *hit = point;
  return true;
}

bool IntersectSegmentPolygon(const Vector* points, int count, const Vector& p0, const Vector& p1,
                             Vector* hit, Vector* normal) {
  if (points == nullptr || count <= 0) return false;
  Vector sum;
  // Adds the cross products of neighbouring edges; in a convex polygon they all point the same
  // way, so a few collinear points do not spoil the normal.
  for (int i = 0; i <= count - 3; ++i) {
    sum += CrossProduct(points[i + 1] - points[i], points[(i + 2) % count] - points[i + 1]);
  }
  // Rejects polygons with next to no area, and NaN through the negation. A square 0.00005 wide
  // sums two corners of 2.5e-9 each and is refused.
  if (!(sum.Magnitude() >= 1e-8f)) return false;
  const Vector n = sum.Normalized();
  const float d = -DotProduct(n, points[0]);
  const float da = DotProduct(n, p0) + d;
  const float db = DotProduct(n, p1) + d;
  if (da < 0.0f) return false;
  if (!(db <= 0.0f && da != db)) return false;
  const Vector point = SegmentPoint(p0, p1, da, db);
  if (!InsidePolygon(points, count, n, point)) return false;
  if (normal != nullptr) *normal = n;
  if (hit != nullptr) *hit = point;
  return true;
}

namespace {

// One bit pair per axis: 48 for x, 12 for y, 3 for z, the higher bit meaning below the minimum.
// Points on a face count as inside, so 0 means inside or touching.
int OutsideCode(const Vector& p, const Vector& boxMin, const Vector& boxMax) {
  int code = 0;
  if (p.x < boxMin.x) code += 32;
  else if (p.x > boxMax.x) code += 16;
  if (p.y < boxMin.y) code += 8;
  else if (p.y > boxMax.y) code += 4;
  if (p.z < boxMin.z) code += 2;
  else if (p.z > boxMax.z) code += 1;
  return code;
}

bool InRange(float value, float low, float high) { return low <= value && value <= high; }

// Returns -1 when p0 is inside or touching, 0 for a miss, else the face entered: 1 and 2 for
// minimum and maximum x, 3 and 4 for y, 5 and 6 for z.
int SegmentBoxFace(const Vector& p0, const Vector& p1, const Vector& boxMin, const Vector& boxMax,
                   Vector* hit) {
  const int code0 = OutsideCode(p0, boxMin, boxMax);
  if (code0 == 0) return -1;
  const int code1 = OutsideCode(p1, boxMin, boxMax);
  // A shared bit puts both ends beyond the same face. Past this test p1 is not beyond any face
  // that p0 is beyond, so the divisions below never have a zero divisor.
  if ((code0 & code1) != 0) return 0;

  // Only faces that p0 lies beyond can be the entry. In a box from 0 to 1, going from (-1, 0.5,
  // 0.5) to (1, 0.5, 0.5) gives t = 0.5 and face 1. An entry exactly on an edge goes to the axis
  // tested first.
  if ((code0 & 48) != 0) {
    const bool low = (code0 & 32) != 0;
    const float plane = low ? boxMin.x : boxMax.x;
    const float t = (plane - p0.x) / (p1.x - p0.x);
    const float y = p0.y * (1.0f - t) + p1.y * t;
    const float z = p0.z * (1.0f - t) + p1.z * t;
    if (InRange(y, boxMin.y, boxMax.y) && InRange(z, boxMin.z, boxMax.z)) {
      if (hit != nullptr) *hit = Vector(plane, y, z);
      return low ? 1 : 2;
    }
  }
  if ((code0 & 12) != 0) {
    const bool low = (code0 & 8) != 0;
    const float plane = low ? boxMin.y : boxMax.y;
    const float t = (plane - p0.y) / (p1.y - p0.y);
    const float x = p0.x * (1.0f - t) + p1.x * t;
    const float z = p0.z * (1.0f - t) + p1.z * t;
    if (InRange(x, boxMin.x, boxMax.x) && InRange(z, boxMin.z, boxMax.z)) {
      if (hit != nullptr) *hit = Vector(x, plane, z);
      return low ? 3 : 4;
    }
  }
  if ((code0 & 3) != 0) {
    const bool low = (code0 & 2) != 0;
    const float plane = low ? boxMin.z : boxMax.z;
    const float t = (plane - p0.z) / (p1.z - p0.z);
    const float y = p0.y * (1.0f - t) + p1.y * t;
    const float x = p0.x * (1.0f - t) + p1.x * t;
    if (InRange(y, boxMin.y, boxMax.y) && InRange(x, boxMin.x, boxMax.x)) {
      if (hit != nullptr) *hit = Vector(x, y, plane);
      return low ? 5 : 6;
    }
  }
  // The ends lie beyond different faces, yet the segment passes the box by.
  return 0;
}

}  // namespace

int IntersectSegmentAABB(const Vector& p0, const Vector& p1, const Vector& boxMin,
                         const Vector& boxMax) {
  return SegmentBoxFace(p0, p1, boxMin, boxMax, nullptr);
}

// `hit` is written only for results 1 to 6; for -1 and 0 it keeps its old value.
int IntersectSegmentAABBWithPoint(const Vector& p0, const Vector& p1, const Vector& boxMin,
                                  const Vector& boxMax, Vector& hit) {
  return SegmentBoxFace(p0, p1, boxMin, boxMax, &hit);
}

// Compares the segment's nearest point with the radius, both squared to avoid a root. Merely
// touching does not count, and a segment shorter than about 0.00003 gives false wherever it lies.
bool SegmentSphereIntersects(const Vector& p0, const Vector& p1, const Vector& centre,
                             float radius) {
  const Vector e = p1 - p0;
  const float lengthSquared = DotProduct(e, e);
  if (lengthSquared < 1e-9f) return false;
  float t = DotProduct(e, centre - p0) / lengthSquared;
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  const Vector offset = p0 + e * t - centre;
  return radius * radius > DotProduct(offset, offset);
}

namespace {

// Blends neighbouring points three times, from four to three to two to one. Values 0, 0, 1, 1 at t
// = 0.5 give 0, 0.5, 1, then 0.25, 0.75, then 0.5.
template <typename T>
T DeCasteljau(const T& p0, const T& p1, const T& p2, const T& p3, float t) {
  const float s = 1.0f - t;
  const T a = p0 * s + p1 * t;
  const T b = p1 * s + p2 * t;
  const T c = p2 * s + p3 * t;
  const T d = a * s + b * t;
  const T e = b * s + c * t;
  return d * s + e * t;
}

}  // namespace

// The end point comes second in the parameters but last along the curve. t is not clamped; 0 gives
// start and 1 gives end.
Vector BezierPoint(const Vector& start, const Vector& end, const Vector& control1,
                   const Vector& control2, float t) {
  return DeCasteljau(start, control1, control2, end, t);
}

float BezierValue(float start, float end, float control1, float control2, float t) {
  return DeCasteljau(start, control1, control2, end, t);
}
