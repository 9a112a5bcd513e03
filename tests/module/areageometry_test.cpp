// The world geometry of a tile grid: extents, and snapping to tile centres,
// corners and edge midpoints, with negative coordinates, ties and wild input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "module/areageometry.h"

namespace {

// Compares exactly, without a tolerance, so it suits only results that floats hold exactly. The
// label tells which kind of snap failed.
void ExpectPoint(const Vector& actual, const Vector& expected, const char* what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
}

TEST(AreaGeometryTests, ExtentIsTenUnitsPerTileFromTheOrigin) {
    EXPECT_EQ(AreaWorldWidth(2), 20);
    EXPECT_EQ(AreaWorldWidth(32), 320);
    EXPECT_EQ(AreaWorldHeight(7), 70);
    EXPECT_EQ(AreaWorldOriginX(), 0);
    EXPECT_EQ(AreaWorldOriginY(), 0);
}

// The quotient by ten is cut toward zero, then five is added away from zero: 12 gives 1 and so 15,
// while -19.9 gives -1 and so -15.
TEST(AreaGeometryTests, SnapToTileCentreTruncatesTowardZero) {
    struct Case {
        float x, y;
        Vector expected;
    };
    const Case cases[] = {
        {0, 0, {5, 5, 0}},          {-3, 12, {-5, 15, 0}},       {9.99f, 10, {5, 15, 0}},
        {-0.5f, -0.5f, {-5, -5, 0}},  // truncated to 0 but negative: the negative side's centre
        {-10, -19.9f, {-15, -15, 0}}, {319.9f, 0.01f, {315, 5, 0}}, {10, 20, {15, 25, 0}},
    };
    for (const Case& c : cases) ExpectPoint(SnapToTileCentre(c.x, c.y), c.expected, "centre");
}

// The remainder by ten picks the side on each axis separately. For (14, 26), 4 is below 5 and
// gives 15 - 5 = 10, while 6 gives 25 + 5 = 30.
TEST(AreaGeometryTests, SnapPointToTileTakesTheCornerOnThePointsSide) {
    struct Case {
        Vector point, centre, expected;
    };
    const Case cases[] = {
        {{14, 26, 3}, {15, 25, 0}, {10, 30, 0}},
        {{15, 25, 0}, {15, 25, 0}, {20, 30, 0}},  // a remainder of exactly 5 goes up
        {{19.9f, 20.5f, 0}, {15, 25, 0}, {20, 20, 0}},
        {{-3, -7, 0}, {-5, -5, 0}, {-10, -10, 0}},  // remainders -3 and -7 are below 5
        {{4.99f, 5.01f, 0}, {5, 5, 0}, {0, 10, 0}},
    };
    for (const Case& c : cases) ExpectPoint(SnapPointToTile(c.point, c.centre), c.expected, "corner");
}

TEST(AreaGeometryTests, SnapPointToTileEdgeTakesTheNearestEdgeOrTheFallback) {
    const Vector centre{15, 25, 0};
    // The z of 3 is there to be dropped: the expected fallback results have z 0.
    const Vector fallback{1, 2, 3};
    struct Case {
        Vector point, expected;
    };
    // Distances are taken from the centre (15, 25). (19, 26) is 4 across and 1 up, so the right
    // edge wins; (16, 26) is only 1 away on both axes and falls back.
    const Case cases[] = {
        {{15, 29, 0}, {15, 30, 0}},  {{15, 21, 0}, {15, 20, 0}}, {{19, 26, 0}, {20, 25, 0}},
        {{11, 24, 0}, {10, 25, 0}},  {{18, 28, 0}, {20, 25, 0}},  // dx = dy: left or right wins
        {{12, 22, 0}, {10, 25, 0}},  {{16, 26, 0}, {1, 2, 0}},  {{17.5f, 25, 0}, {1, 2, 0}},  // 2.5 is not past
        {{15, 27.6f, 0}, {15, 30, 0}},
    };
    for (const Case& c : cases) ExpectPoint(SnapPointToTileEdge(c.point, fallback, centre), c.expected, "edge");
}

TEST(AreaGeometryTests, TileBoundaryToleranceIsOneHundredth) {
    struct Case {
        float coordinate;
        bool onBoundary;
    };
    // The tolerance differs by side: 0.009 above a boundary passes, but 0.008 below it fails while
    // 0.004 below passes. -10 does not count, although it is a multiple of ten.
    const Case cases[] = {{20, true},    {25, false},   {30.009f, true}, {29.996f, true}, {29.992f, false},
                          {0, true},     {-10, false},  {-0.004f, true}, {10.011f, false}, {2.5f, false}};
    for (const Case& c : cases) EXPECT_EQ(IsOnTileBoundary(c.coordinate), c.onBoundary) << c.coordinate;
}

TEST(AreaGeometryTests, WildCoordinatesSnapWithoutUndefinedConversions) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    // Converting NaN or an out-of-range float to an integer is undefined in C++. NaN must give the
    // same answer as -0.5 does above.
    ExpectPoint(SnapToTileCentre(nan, nan), {-5, -5, 0}, "NaN centre");
    const Vector far = SnapToTileCentre(huge, -huge);
    // Only the sign and rough size are checked, since 1e30 is far beyond any 32-bit tile index.
    EXPECT_GT(far.x, 2e9f);
    EXPECT_LT(far.y, -2e9f);
    EXPECT_EQ(far.z, 0.0f);
    const Vector corner = SnapPointToTile({nan, huge, 0}, {nan, huge, 0});
    EXPECT_EQ(corner.z, 0.0f);
    EXPECT_FALSE(IsOnTileBoundary(nan));
}

}  // namespace
