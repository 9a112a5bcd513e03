#pragma once

// Normals, plane distances, intersection tests and Bezier curves.

#include "veymath/plane.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

// Unit vector of (b - a) x (c - b); (1, 0, 0) when that cross product is exactly 0.
Vector TriangleNormal(const Vector& a, const Vector& b, const Vector& c);

// n.p + d - margin
float PlanePointDistance(const Vector& p, float margin, const Plane& plane);

// n.p + d for the corner taking cornerA's component where the normal's component is above 0
// and cornerB's otherwise.
float PlaneBoxCornerDistance(const Vector& cornerA, const Vector& cornerB, const Plane& plane);

// Where the line through p0 and p1 meets n.p + d = 0; p0 when the line is parallel.
Vector& IntersectLinePlane(Vector& result, const Vector& normal, float d, const Vector& p0,
                           const Vector& p1);
Vector IntersectLinePlane(const Vector& normal, float d, const Vector& p0, const Vector& p1);

// The point of the line (segment) through a and b nearest to p; a when a and b coincide.
Vector ClosestPointOnLine(const Vector& a, const Vector& b, const Vector& p);
Vector ClosestPointOnSegment(const Vector& a, const Vector& b, const Vector& p);

// Re-expresses the plane, in place, in the frame of an object at position with orientation q.
void TransformPlaneToLocal(Plane& plane, const Vector& position, const Quaternion& q);

// A segment running from the front of the polygon's plane to its back, hitting inside the
// polygon (wound counter-clockwise about the normal). The hit is written only on success and
// only when an out place is given.
bool IntersectSegmentPolygonPlane(const Vector* points, int count, const Vector& normal, float d,
                                  const Vector& p0, const Vector& p1, Vector* hit);
// The same with the plane derived from the polygon; also gives its unit normal.
bool IntersectSegmentPolygon(const Vector* points, int count, const Vector& p0, const Vector& p1,
                             Vector* hit, Vector* normal);

// -1 when p0 lies inside the box, 0 for a miss, else the face entered: 1 -x, 2 +x, 3 -y,
// 4 +y, 5 -z, 6 +z.
int IntersectSegmentAABB(const Vector& p0, const Vector& p1, const Vector& boxMin,
                         const Vector& boxMax);
// The same; the hit point is written when a face is returned.
int IntersectSegmentAABBWithPoint(const Vector& p0, const Vector& p1, const Vector& boxMin,
                                  const Vector& boxMax, Vector& hit);

// True when the segment passes strictly closer to the centre than the radius.
bool SegmentSphereIntersects(const Vector& p0, const Vector& p1, const Vector& centre,
                             float radius);

// Cubic Bezier curve through start and end with two control points, by de Casteljau.
Vector BezierPoint(const Vector& start, const Vector& end, const Vector& control1,
                   const Vector& control2, float t);
float BezierValue(float start, float end, float control1, float control2, float t);
