#pragma once

// Every math type and operation.

#include "veymath/angles.h"
#include "veymath/geometry.h"
#include "veymath/matrix.h"
#include "veymath/plane.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"
