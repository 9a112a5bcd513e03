// How far a preview camera stands from what it frames.
#pragma once
#include <algorithm>
#include <cmath>

// The distance from a bounding sphere's centre at which the whole sphere is in view: the
// narrower of the view's two angles decides (a panel higher than wide narrows the horizontal
// one). `fieldOfView` is the vertical angle in degrees, `aspect` width over height; without an
// angle, and for a view wide enough to need less, 2.2 radii.
inline float FramingDistance(float radius, float fieldOfView, float aspect) {
    constexpr float kMinimumRadii = 2.2f;
    constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
    if (fieldOfView <= 0.0f || aspect <= 0.0f) return radius * kMinimumRadii;
    const float vertical = fieldOfView * kDegreesToRadians / 2.0f;
    const float horizontal = std::atan(std::tan(vertical) * aspect);
    const float half = std::min(vertical, horizontal);
    return radius * std::max(kMinimumRadii, 1.0f / std::sin(half));
}
