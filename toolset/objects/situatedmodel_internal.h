// Shared by the door, placeable and store models: the model names a rule table
// may hand to the engine, and the conversions of a stored heading.
#pragma once

#include "exobase/exostring.h"
#include "exobase/resgff.h"
#include "objects/placedbase.h"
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

// "X", "Y", "Z" and "Bearing" of a placed door or placeable.
inline void ReadPlacement(CResGFF& gff, CResStruct* structure, TKRBase& placed) {
    bool found = false;
    const float x = gff.GetFloat(structure, "X", found, 0.0f);
    const float y = gff.GetFloat(structure, "Y", found, 0.0f);
    const float z = gff.GetFloat(structure, "Z", found, 0.0f);
    placed.SetPosition(x, y, z);
    const Quaternion orientation = OrientationFromBearing(gff.GetFloat(structure, "Bearing", found, 0.0f));
    placed.SetOrientation(orientation.w, orientation.x, orientation.y, orientation.z);
}
inline void WritePlacement(CResGFF& gff, CResStruct* structure, const TKRBase& placed) {
    gff.SetFloat(structure, placed.Position.x, "X");
    gff.SetFloat(structure, placed.Position.y, "Y");
    gff.SetFloat(structure, placed.Position.z, "Z");
    gff.SetFloat(structure, BearingFromOrientation(placed.Orientation), "Bearing");
}

}  // namespace situated_internal
