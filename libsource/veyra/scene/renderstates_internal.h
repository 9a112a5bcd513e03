// The render layer's numbers for the states, blend factors, comparisons and vertex arrays
// that the drawing passes set.
#pragma once

namespace renderstate {

// Capabilities of veyEnable/veyDisable.
inline constexpr int kBlend = 0;
inline constexpr int kAlphaTest = 1;
inline constexpr int kFog = 2;
inline constexpr int kCulling = 3;
inline constexpr int kNoEffect = 4;
inline constexpr int kLighting = 5;
inline constexpr int kStencilTest = 10;
inline constexpr int kDepthTest = 11;
// Blend factors.
inline constexpr int kSourceAlpha = 0;
inline constexpr int kOneMinusSourceAlpha = 1;
inline constexpr int kOne = 2;
inline constexpr int kZero = 3;
// Comparisons.
inline constexpr int kLessOrEqual = 3;
inline constexpr int kGreater = 4;
// Vertex arrays.
inline constexpr int kTexCoords = 0;
inline constexpr int kNormals = 4;
inline constexpr int kColours = 5;
inline constexpr int kPositions = 7;

}  // namespace renderstate
