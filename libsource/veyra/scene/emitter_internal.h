#pragma once

// Small helpers shared by the emitter, particle and motion code.

#include "veymath/quaternion.h"
#include "veymath/vector.h"

namespace emitter_internal {

// A float truncated towards zero; NaN gives 0 and values beyond int saturate.
int TruncateToInt(float value);
// The Z axis (third column) of a unit quaternion's rotation.
Vector AxisZOf(const Quaternion& q);
Quaternion Conjugate(const Quaternion& q);

}  // namespace emitter_internal
