// Quarter turns of an area about the vertical axis: how a point of the area and the facing of
// an object placed in it turn when the area is rotated by 90, 180 or 270 degrees
// counter-clockwise seen from above.
#pragma once
#include <cstdint>

#include "veymath/quaternion.h"

// Whether the count is one the area rotation uses: 1, 2 or 3.
inline bool IsQuarterTurnCount(int32_t turns) { return turns >= 1 && turns <= 3; }

// The angle of the turn in single precision: 1.5707964, 3.1415927 or 4.712389 radians; 0 for
// any other count.
float QuarterTurnAngle(int32_t turns);

// (cos(a/2), 0, 0, sin(a/2)) for the turn's angle a; the identity for any other count.
Quaternion QuarterTurnRotation(int32_t turns);

// The point (x, y) of an area of oldWidth x oldHeight, turned about the area's centre and
// moved into the area of newWidth x newHeight (extents in world units; the half extents are
// integer halves). Any other count leaves the point as it is.
void TurnAreaPoint(int32_t turns, int32_t oldWidth, int32_t oldHeight, int32_t newWidth, int32_t newHeight, float& x,
                   float& y);
