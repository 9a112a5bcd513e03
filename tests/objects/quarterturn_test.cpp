// The point and facing maths of an area's quarter turns.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/quarterturn.h"

namespace {

// The offset from the old centre is turned counter-clockwise and added to the new centre. For one
// turn of 40 by 20, (10, 5) is (-10, -5) from (20, 10); that turns to (5, -10), and from the new
// centre (10, 20) gives (15, 10).
TEST(QuarterTurn, PointsTurnAboutTheCentreIntoTheNewExtents) {
    struct Case {
        int turns, oldWidth, oldHeight, newWidth, newHeight;
        float x, y, expectedX, expectedY;
    };
    const Case cases[] = {
        {1, 40, 20, 20, 40, 10.0f, 5.0f, 15.0f, 10.0f},
        {2, 40, 20, 40, 20, 10.0f, 5.0f, 30.0f, 15.0f},
        {3, 40, 20, 20, 40, 10.0f, 5.0f, 5.0f, 30.0f},
        // Odd extents: the half extents drop their fraction (15 / 2 = 7, 25 / 2 = 12).
        {1, 15, 25, 25, 15, 7.0f, 12.0f, 12.0f, 7.0f},
        {1, 15, 25, 25, 15, 8.5f, 12.0f, 12.0f, 8.5f},
        {3, 15, 25, 25, 15, 7.0f, 14.0f, 14.0f, 7.0f},
        // Other counts leave the point alone.
        {0, 40, 20, 20, 40, 10.0f, 5.0f, 10.0f, 5.0f},
        {4, 40, 20, 20, 40, 10.0f, 5.0f, 10.0f, 5.0f},
    };
    for (const Case& c : cases) {
        // The point is turned in place, so the call works on copies and the case keeps its start
        // values for the messages.
        float x = c.x, y = c.y;
        TurnAreaPoint(c.turns, c.oldWidth, c.oldHeight, c.newWidth, c.newHeight, x, y);
        EXPECT_FLOAT_EQ(x, c.expectedX) << "turns " << c.turns << " from (" << c.x << ", " << c.y << ")";
        EXPECT_FLOAT_EQ(y, c.expectedY) << "turns " << c.turns << " from (" << c.x << ", " << c.y << ")";
    }
}

TEST(QuarterTurn, RotationsAreHalfAnglesAboutZInSinglePrecision) {
    EXPECT_EQ(QuarterTurnAngle(1), 1.5707964f);
    EXPECT_EQ(QuarterTurnAngle(2), 3.1415927f);
    EXPECT_EQ(QuarterTurnAngle(3), 4.712389f);
    for (int turns = 1; turns <= 3; ++turns) {
        const Quaternion q = QuarterTurnRotation(turns);
        // A rotation quaternion holds half the angle: one quarter turn has w and z both near
        // 0.7071.
        const float half = QuarterTurnAngle(turns) / 2.0f;
        EXPECT_EQ(q.w, std::cos(half));
        EXPECT_EQ(q.x, 0.0f);
        EXPECT_EQ(q.y, 0.0f);
        EXPECT_EQ(q.z, std::sin(half));
        // A point on +X turns towards +Y.
        const Vector turned = Quaternion::Rotate(q, Vector(1.0f, 0.0f, 0.0f));
        // Rotating adds rounding of its own, so this check has a tolerance while the components
        // above must match exactly.
        EXPECT_NEAR(turned.x, std::cos(QuarterTurnAngle(turns)), 1e-6f);
        EXPECT_NEAR(turned.y, std::sin(QuarterTurnAngle(turns)), 1e-6f);
    }
    // Counts outside 1 to 3 give the default quaternion.
    EXPECT_EQ(QuarterTurnRotation(0), Quaternion{});
    EXPECT_EQ(QuarterTurnRotation(4), Quaternion{});
}

}  // namespace
