/*
 * Checks the geometry helpers on small shapes whose answers can be worked out by hand. A plane is
 * a normal and a number d, with dot(normal, p) + d = 0 for points on it, so z = 2 is stored with d
 * = -2. The polygon tests accept only segments that cross from the front, the side the normal
 * points to. Degenerate input, such as zero-length segments or collinear corners, has a fixed
 * answer in each helper tested with it.
 */
#include "veymath/geometry.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

void ExpectVectorNear(const Vector& a, const Vector& e, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, e.x, tolerance);
  EXPECT_NEAR(a.y, e.y, tolerance);
  EXPECT_NEAR(a.z, e.z, tolerance);
}

TEST(GeometryTest, TriangleNormal) {
  ExpectVectorNear(TriangleNormal(Vector(0, 0, 0), Vector(2, 0, 0), Vector(2, 3, 0)), kUnitZ);
  // Collinear corners have a zero cross product that cannot be normalised, so the X axis is
  // returned instead.
  EXPECT_EQ(TriangleNormal(Vector(0, 0, 0), Vector(1, 1, 1), Vector(2, 2, 2)), kUnitX);
}

TEST(GeometryTest, PlaneDistances) {
  const Plane plane{Vector(0, 0, 1), -2.0f};  // z = 2
  // The radius is subtracted from the centre's distance: 5 - 2 - 0.5 = 2.5.
  EXPECT_FLOAT_EQ(PlanePointDistance(Vector(5, 5, 5), 0.5f, plane), 2.5f);
  const Plane slanted{Vector(1, -1, 0), 0.0f};
  // Takes cornerA's x (normal x > 0) and cornerB's y and z.
  EXPECT_FLOAT_EQ(PlaneBoxCornerDistance(Vector(1, 2, 3), Vector(-4, -5, -6), slanted), 1 + 5);
}

TEST(GeometryTest, LinePlaneAndClosestPoints) {
  const Vector n(0, 0, 1);
  // The segment falls from z = 3 to 2, so the plane z = 1 is met at twice its length.
  ExpectVectorNear(IntersectLinePlane(n, -1.0f, Vector(1, 1, 3), Vector(1, 1, 2)),
                   Vector(1, 1, 1));  // not limited to the segment
  Vector out;
  // A segment parallel to the plane never meets it, and its first point is returned.
  EXPECT_EQ(IntersectLinePlane(out, n, -1.0f, Vector(0, 0, 3), Vector(4, 0, 3)), Vector(0, 0, 3));

  const Vector a(0, 0, 0), b(4, 0, 0);
  // The point projects to 6 / 4 = 1.5 lengths along; the line keeps that, while the segment stops
  // at 1 and gives b.
  ExpectVectorNear(ClosestPointOnLine(a, b, Vector(6, 2, 0)), Vector(6, 0, 0));
  ExpectVectorNear(ClosestPointOnSegment(a, b, Vector(6, 2, 0)), Vector(4, 0, 0));
  ExpectVectorNear(ClosestPointOnSegment(a, b, Vector(-3, 1, 0)), Vector(0, 0, 0));
  ExpectVectorNear(ClosestPointOnSegment(a, b, Vector(1, 5, 0)), Vector(1, 0, 0));
  // With equal ends there is no direction to divide by, so the end itself is the answer.
  EXPECT_EQ(ClosestPointOnLine(b, b, Vector(9, 9, 9)), b);
  EXPECT_EQ(ClosestPointOnSegment(b, b, Vector(9, 9, 9)), b);
}

TEST(GeometryTest, TransformPlaneToLocal) {
  // This is both sine and cosine of 45 degrees, half of the 90 degree turn, as a unit quaternion
  // stores the half angle; w comes first.
  const float h = std::sqrt(0.5f);
  Plane plane{Vector(1, 0, 0), -3.0f};  // x = 3
  // An object at (1, 0, 0) turned +90 about Z: world +X is its local -Y, two units away.
  TransformPlaneToLocal(plane, Vector(1, 0, 0), Quaternion(h, 0, 0, h));
  ExpectVectorNear(plane.normal, Vector(0, -1, 0));
  EXPECT_NEAR(plane.d, -2.0f, 1e-5f);
}

// The corners run anticlockwise seen from +Z, which gives the polygon its +Z normal and decides
// which side of each edge is inside.
const Vector kSquare[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};

TEST(GeometryTest, SegmentPolygonPlane) {
  const Vector n(0, 0, 1);
  Vector hit(9, 9, 9);
  // The ends lie 1 above and 3 below the plane, so the hit is a quarter of the way along.
  EXPECT_TRUE(IntersectSegmentPolygonPlane(kSquare, 4, n, 0.0f, Vector(1, 1, 1), Vector(1, 1, -3),
                                           &hit));
  ExpectVectorNear(hit, Vector(1, 1, 0));
  EXPECT_TRUE(IntersectSegmentPolygonPlane(kSquare, 4, n, 0.0f, Vector(1, 1, 1), Vector(1, 1, -3),
                                           nullptr));
  struct Miss {
    Vector p0, p1;
  } misses[] = {
      {{1, 1, -1}, {1, 1, 1}},  // back to front
      {{1, 1, 0}, {1, 1, 0}},   // lying in the plane, da = db = 0
      {{3, 1, 1}, {3, 1, -1}},  // outside an edge
      {{1, 1, 2}, {1, 1, 1}},   // does not reach the plane
  };
  for (const Miss& m : misses) {
    // The marker value is set again for each case to show that a miss leaves the output untouched.
    hit = Vector(9, 9, 9);
    EXPECT_FALSE(IntersectSegmentPolygonPlane(kSquare, 4, n, 0.0f, m.p0, m.p1, &hit));
    EXPECT_EQ(hit, Vector(9, 9, 9));
  }
  EXPECT_FALSE(IntersectSegmentPolygonPlane(kSquare, 0, n, 0.0f, Vector(1, 1, 1),
                                            Vector(1, 1, -1), &hit));
}

TEST(GeometryTest, SegmentPolygon) {
  Vector hit, normal;
  EXPECT_TRUE(IntersectSegmentPolygon(kSquare, 4, Vector(0.5f, 1.5f, 4), Vector(0.5f, 1.5f, -4),
                                      &hit, &normal));
  ExpectVectorNear(hit, Vector(0.5f, 1.5f, 0));
  ExpectVectorNear(normal, kUnitZ);
  // Starting on the plane's back side fails; so does a degenerate polygon.
  EXPECT_FALSE(IntersectSegmentPolygon(kSquare, 4, Vector(1, 1, -1), Vector(1, 1, 1), &hit,
                                       &normal));
  const Vector line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  // The corners lie on one line, so no normal can be derived; the next case has too few corners.
  EXPECT_FALSE(IntersectSegmentPolygon(line, 3, Vector(1, 0, 1), Vector(1, 0, -1), &hit, &normal));
  EXPECT_FALSE(IntersectSegmentPolygon(kSquare, 2, Vector(1, 1, 1), Vector(1, 1, -1), nullptr,
                                       nullptr));
}

TEST(GeometryTest, SegmentBox) {
  const Vector lo(0, 0, 0), hi(1, 1, 1);
  // The face code is -1 for a start inside the box and 0 for a miss; 1 and 2 are the low and high
  // x faces, 3 and 4 those of y, 5 and 6 those of z.
  struct Case {
    Vector p0, p1;
    int face;
    Vector hit;
  } cases[] = {
      {{0.5f, 0.5f, 0.5f}, {5, 5, 5}, -1, {}},
      {{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, 1, {0, 0.5f, 0.5f}},
      {{2, 0.25f, 0.5f}, {-1, 0.25f, 0.5f}, 2, {1, 0.25f, 0.5f}},
      {{0.5f, -1, 0.5f}, {0.5f, 2, 0.5f}, 3, {0.5f, 0, 0.5f}},
      {{0.5f, 3, 0.5f}, {0.5f, 0.5f, 0.5f}, 4, {0.5f, 1, 0.5f}},
      {{0.5f, 0.5f, -2}, {0.5f, 0.5f, 0.5f}, 5, {0.5f, 0.5f, 0}},
      {{0.5f, 0.5f, 2}, {0.5f, 0.5f, 0}, 6, {0.5f, 0.5f, 1}},
      {{2, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, 0, {}},   // entirely beyond one face
      {{-1, -1, 0.5f}, {0.5f, 3, 0.5f}, 0, {}},    // passes by a corner
      {{-1, 3, 0.5f}, {0.5f, 0.5f, 0.5f}, 4, {0.2f, 1, 0.5f}},  // x face misses, y face hits
  };
  // In the last case x = 0 is reached at 2/3 of the way, where y is about 1.33 and outside. The
  // face y = 1 is reached at 0.8, where x = -1 + 1.5 * 0.8 = 0.2.
  for (const Case& c : cases) {
    EXPECT_EQ(IntersectSegmentAABB(c.p0, c.p1, lo, hi), c.face);
    Vector hit(9, 9, 9);
    EXPECT_EQ(IntersectSegmentAABBWithPoint(c.p0, c.p1, lo, hi, hit), c.face);
    // The point is compared only when a face was hit; a start inside or a miss has none to expect.
    if (c.face > 0) ExpectVectorNear(hit, c.hit);
  }
}

TEST(GeometryTest, SegmentSphere) {
  const Vector centre(0, 0, 0);
  // The nearest point must be strictly closer than the radius: 0.5 against 1 here, while a
  // distance equal to the radius does not count.
  EXPECT_TRUE(SegmentSphereIntersects(Vector(-2, 0.5f, 0), Vector(2, 0.5f, 0), centre, 1.0f));
  EXPECT_FALSE(SegmentSphereIntersects(Vector(-2, 1, 0), Vector(2, 1, 0), centre, 1.0f));  // touching
  EXPECT_FALSE(SegmentSphereIntersects(Vector(2, 0, 0), Vector(3, 0, 0), centre, 1.5f));   // clamped
  EXPECT_FALSE(SegmentSphereIntersects(Vector(0, 0, 0), Vector(0, 0, 0), centre, 5.0f));   // no length
}

TEST(GeometryTest, Bezier) {
  const Vector start(0, 0, 0), end(3, 0, 0), c1(1, 3, 0), c2(2, 3, 0);
  // Both end points are passed before the two control points, not in curve order.
  ExpectVectorNear(BezierPoint(start, end, c1, c2, 0.0f), start);
  ExpectVectorNear(BezierPoint(start, end, c1, c2, 1.0f), end);
  // (1-t)^3 P0 + 3(1-t)^2 t P1 + 3(1-t) t^2 P2 + t^3 P3 at t = 0.5: y = 3 * 0.375 + 3 * 0.375.
  ExpectVectorNear(BezierPoint(start, end, c1, c2, 0.5f), Vector(1.5f, 2.25f, 0));
  // At t = 0.25 the sum is 0.84375 + 0.5625 + 0.125 = 1.53125.
  EXPECT_NEAR(BezierValue(0, 8, 2, 4, 0.25f),
              0.421875f * 0 + 0.421875f * 2 + 0.140625f * 4 + 0.015625f * 8, 1e-6f);
}

}  // namespace
