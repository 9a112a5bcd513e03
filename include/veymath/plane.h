#pragma once

#include "veymath/vector.h"

// The plane n.p + d = 0; n.p + d is the signed distance of p when n is a unit vector,
// positive on the side the normal points to. Four floats: normal x, y, z, then d.
struct Plane {
  Vector normal;
  float d = 0.0f;
};
