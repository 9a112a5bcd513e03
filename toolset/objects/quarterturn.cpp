/*
 * Turns area points by swapping and negating centred coordinates, and facings by a rotation about
 * z.
 */
#include "objects/quarterturn.h"

#include <cmath>

float QuarterTurnAngle(int32_t turns) {
    switch (turns) {
        case 1: return 1.5707964f;
        case 2: return 3.1415927f;
        case 3: return 4.712389f;
        default: return 0.0f;
    }
}

Quaternion QuarterTurnRotation(int32_t turns) {
    if (!IsQuarterTurnCount(turns)) return Quaternion{};
    // A quaternion holds half the angle: one turn gives about (0.7071, 0, 0, 0.7071).
    const float half = QuarterTurnAngle(turns) * 0.5f;
    return Quaternion{std::cos(half), 0.0f, 0.0f, std::sin(half)};
}

void TurnAreaPoint(int32_t turns, int32_t oldWidth, int32_t oldHeight, int32_t newWidth, int32_t newHeight, float& x,
                   float& y) {
    if (!IsQuarterTurnCount(turns)) return;
    const float dx = x - static_cast<float>(oldWidth / 2);
    const float dy = y - static_cast<float>(oldHeight / 2);
    float rx = dx, ry = dy;
    switch (turns) {
        // One turn takes (10,0) of a 40 x 20 area to (-10,-10) from the centre, then (10,-10), and
        // so to (20,10) in the 20 x 40 area.
        case 1: rx = -dy; ry = dx; break;
        case 2: rx = -dx; ry = -dy; break;
        default: rx = dy; ry = -dx; break;
    }
    x = rx + static_cast<float>(newWidth / 2);
    y = ry + static_cast<float>(newHeight / 2);
}
