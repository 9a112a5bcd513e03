// Shared by the door, placeable and store models: the model names a rule table
// may hand to the engine, and the conversions of a stored heading.
#pragma once

#include "exobase/exostring.h"
#include "veymath/quaternion.h"

namespace situated_internal {

// Table cells name models by resref; a longer cell names no model rather than another one.
inline constexpr int kMaxModelNameLength = 16;
inline CExoString ModelResRefOrEmpty(const CExoString& cell) {
    return cell.GetLength() > kMaxModelNameLength ? CExoString() : cell;
}

// "Bearing": radians in files, degrees in the orientation helpers.
inline constexpr float kDegreesPerRadian = 57.295776f;
inline constexpr float kRadiansPerDegree = 0.017453292f;
inline Quaternion OrientationFromBearing(float bearing) {
    return EulerDegreesToQuaternion(bearing * kDegreesPerRadian, 0.0f, 0.0f);
}
inline float BearingFromOrientation(const Quaternion& orientation) {
    return QuaternionYawDegrees(orientation) * kRadiansPerDegree;
}

}  // namespace situated_internal
