/*
 * Snaps world coordinates to the 10-unit tile grid, one axis at a time, and derives an area's
 * extent from its tile counts. Corner and edge snapping take the tile's centre from the caller,
 * which SnapToTileCentre can supply. Nothing here keeps state, so the calls may come in any order.
 */
#include "module/areageometry.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Truncation toward zero that saturates outside the int range (NaN gives 0),
// so a wild coordinate cannot make the conversion undefined.
int TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    // 2147483520 is the largest float below 2^31, so a value that passes this test and the next
    // fits an int.
    if (value >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// 37.2 truncates to 37, drops to base 30 and gives 35; -3 has base 0 and gives -5.
float SnapAxisToCentre(float value) {
    // In 64 bits: a saturated coordinate times ten stays representable.
    const int64_t base = static_cast<int64_t>(TruncateToInt(value)) / kTileWorldSize * kTileWorldSize;
    return static_cast<float>(value >= 0.0f ? base + 5 : base - 5);
}

float SnapAxisToCorner(float point, float centre) {
    const int remainder = TruncateToInt(point) % kTileWorldSize;  // sign of the dividend
    return static_cast<float>(remainder < 5 ? TruncateToInt(centre - 5.0f) : TruncateToInt(centre + 5.0f));
}

}  // namespace

int AreaWorldWidth(int columns) { return kTileWorldSize * columns; }
int AreaWorldHeight(int rows) { return kTileWorldSize * rows; }
int AreaWorldOriginX() { return 0; }
int AreaWorldOriginY() { return 0; }

Vector SnapToTileCentre(float x, float y) { return {SnapAxisToCentre(x), SnapAxisToCentre(y), 0.0f}; }

Vector SnapPointToTile(const Vector& point, const Vector& centre) {
    return {SnapAxisToCorner(point.x, centre.x), SnapAxisToCorner(point.y, centre.y), 0.0f};
}

Vector SnapPointToTileEdge(const Vector& point, const Vector& fallback, const Vector& centre) {
    const float dx = std::fabs(point.x - centre.x);
    const float dy = std::fabs(point.y - centre.y);
    // With centre (5, 5), the point (6, 9) has dx 1 and dy 4 and gives (5, 10). If dy leads but is
    // at most 2.5, dx is smaller still, so the fallback is returned.
    if (dy > dx && dy > 2.5f) return {centre.x, point.y > centre.y ? centre.y + 5.0f : centre.y - 5.0f, 0.0f};
    if (dx > 2.5f) return {point.x > centre.x ? centre.x + 5.0f : centre.x - 5.0f, centre.y, 0.0f};
    return {fallback.x, fallback.y, 0.0f};
}

bool IsOnTileBoundary(float coordinate) {
    // The 0.005 lifts a coordinate just short of a boundary over it before truncation: 19.998
    // becomes tile 2 and boundary 20, not 10.
    const int64_t tile = TruncateToInt((coordinate + 0.005f) / kTileWorldSize);
    const float boundary = static_cast<float>(tile * kTileWorldSize);
    return std::fabs(boundary - coordinate) < 0.01f;
}
