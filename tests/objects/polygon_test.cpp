// Polygon geometry without a scene: point-in-polygon, winding, reversal,
// duplicate removal, crossings, the outline repair and the padded box.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "objects/polygon.h"

namespace {

using Points = std::vector<Vector>;

// An owned point list that frees its points.
struct PointList {
    // Each corner is copied to the heap because the list holds pointers; the destructor frees
    // whatever points are still listed when the test is done with it.
    explicit PointList(const Points& points) {
        for (const Vector& point : points) list.Add(new Vector(point));
    }
    ~PointList() { ClearPointList(list); }
    List<Vector*> list;
};

// Copies the points out by value, so comparisons look at coordinates and not at the addresses held
// in the list.
Points Contents(const List<Vector*>& list) {
    Points points;
    for (const Vector* point : list) points.push_back(*point);
    return points;
}

// Frees the vertices already there before adding fresh heap copies, so a polygon can be given a
// new outline at any time. Only Vertices changes; other state of the polygon has to be brought up
// to date separately.
void SetVertices(TKRPolygon& polygon, const Points& points) {
    ClearPointList(polygon.Vertices);
    for (const Vector& point : points) polygon.Vertices.Add(new Vector(point));
}

// Compares x and y within 1e-5 and leaves z unchecked.
void ExpectPointsNear(const Points& actual, const Points& expected, const char* what) {
    // A size mismatch leaves this helper before the loop could index past the shorter list. It
    // does not end the calling test, which goes on to its next case.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5f) << what << " point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5f) << what << " point " << i;
    }
}

// Counter-clockwise from the origin; the winding cases below rely on this order.
const Points kUnitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST(PolygonTests, ContainsPointIsEvenOddWithLowerAndLeftEdgesInside) {
    struct Case {
        Points corners;
        Vector origin;
        Vector point;
        bool inside;
    };
    // The corners are relative to the origin: with origin (10, 20) the point (10.5, 20.5) tests as
    // (0.5, 0.5) and is inside. In the notched shape, the line y = 3 is inside only from x = 0 to
    // 0.67 and from 3.33 to 4, so x = 2 is outside and x = 3.5 inside.
    const Case cases[] = {
        {kUnitSquare, {0, 0, 0}, {0, 0.5f, 0}, true},      // left edge
        {kUnitSquare, {0, 0, 0}, {1, 0.5f, 0}, false},     // right edge
        {kUnitSquare, {0, 0, 0}, {0.5f, 0, 0}, true},      // bottom edge
        {kUnitSquare, {0, 0, 0}, {0.5f, 1, 0}, false},     // top edge
        {kUnitSquare, {0, 0, 0}, {0.5f, 0.5f, 99}, true},  // z is ignored
        {kUnitSquare, {10, 20, 0}, {10.5f, 20.5f, 0}, true},
        {kUnitSquare, {10, 20, 0}, {0.5f, 0.5f, 0}, false},
        {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}}, {0, 0, 0}, {2, 3, 0}, false},  // in the notch
        {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}}, {0, 0, 0}, {3.5f, 3, 0}, true},
        {{}, {0, 0, 0}, {0, 0, 0}, false},
        {{{1, 1, 0}}, {0, 0, 0}, {1, 1, 0}, false},
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 0}, {1, 0, 0}, false},  // no area
    };
    for (const Case& c : cases) {
        PointList corners(c.corners);
        EXPECT_EQ(TKRPolygon::ContainsPoint(corners.list, c.origin, c.point), c.inside)
            << c.point.x << "," << c.point.y << " origin " << c.origin.x << "," << c.origin.y;
    }
}

// The small helpers are tested together, each with its own table of cases.
TEST(PolygonTests, WindingReversalDuplicatesAndNextIndex) {
    struct Winding {
        Points corners;
        Vector position;
        bool counterClockwise;
    };
    const Winding windings[] = {
        {kUnitSquare, {0, 0, 0}, true},
        {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, 0}, false},
        {kUnitSquare, {100, -50, 3}, true},  // tested where the polygon stands
        {{{0, 0, 0}, {3, 0, 0}}, {0, 0, 0}, false},
        {{}, {0, 0, 0}, false},
    };
    for (const Winding& w : windings) {
        // The corners go in as a separate list, so the polygon supplies only its position and its
        // own Vertices stay empty.
        TKRPolygon polygon;
        polygon.Position = w.position;
        PointList corners(w.corners);
        EXPECT_EQ(polygon.IsCounterClockwise(&corners.list), w.counterClockwise) << w.corners.size();
    }
    // A null list is answered like an outline without area.
    EXPECT_FALSE(TKRPolygon().IsCounterClockwise(nullptr));

    const Vector a{1, 0, 0}, b{2, 0, 0}, c{3, 0, 0}, d{4, 0, 0}, e{5, 0, 0};
    struct Reversal {
        Points before;
        Points after;
    };
    // The first corner stays in place and the rest swap end for end: a, b, c, d becomes a, d, c,
    // b. Four corners leave a middle one (c) unmoved, five leave none, and two or fewer come back
    // unchanged.
    const Reversal reversals[] = {
        {{a, b, c, d}, {a, d, c, b}}, {{a, b, c, d, e}, {a, e, d, c, b}}, {{a, b, c}, {a, c, b}},
        {{a, b}, {a, b}},             {{a}, {a}},                         {{}, {}},
    };
    for (const Reversal& r : reversals) {
        PointList list(r.before);
        TKRPolygon::ReverseWinding(list.list);
        EXPECT_EQ(Contents(list.list), r.after) << r.before.size();
    }

    struct Duplicates {
        const char* what;
        Points before;
        int removed;
        Points after;
    };
    // Neighbours count as duplicates when x and y each differ by at most 0.02, whatever their z,
    // so (0, 0, 5) goes after (0, 0, 0). The list is treated as closed: a last point near the
    // first is removed and the first stays. At least one point survives, as four equal points lose
    // three.
    const Duplicates duplicates[] = {
        {"last near first", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.01f, 0.02f, 0}}, 1,
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
        {"runs", {{0, 0, 0}, {0, 0, 5}, {1, 0, 0}, {1, 0.02f, 0}, {1, 1, 0}}, 2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
        {"just apart", {{0, 0, 0}, {0.03f, 0, 0}, {1, 1, 0}}, 0, {{0, 0, 0}, {0.03f, 0, 0}, {1, 1, 0}}},
        {"all alike", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, 3, {{1, 1, 0}}},
        {"one point", {{1, 1, 0}}, 0, {{1, 1, 0}}},
        {"empty", {}, 0, {}},
    };
    for (const Duplicates& dup : duplicates) {
        PointList list(dup.before);
        // The return value is the number of points removed; the survivors keep their order.
        EXPECT_EQ(RemoveDuplicatePoints(list.list), dup.removed) << dup.what;
        EXPECT_EQ(Contents(list.list), dup.after) << dup.what;
    }

    struct Next {
        int i, first, last, expected;
    };
    // The range includes its last index, and stepping past it wraps to the first: in 0 to 3, index
    // 2 gives 3 and index 3 gives 0. An index just below the range, -1, steps onto 0.
    for (const Next& n : {Next{0, 0, 3, 1}, Next{2, 0, 3, 3}, Next{3, 0, 3, 0}, Next{5, 2, 5, 2}, Next{-1, 0, 3, 0}})
        EXPECT_EQ(NextIndex(n.i, n.first, n.last), n.expected) << n.i;

    // The tolerance applies to each axis, not to the distance: (0.02, -0.02) lies about 0.028 away
    // and still counts as near. The z of 7 plays no part.
    EXPECT_TRUE(PointsNear2D({0, 0, 0}, {0.02f, -0.02f, 7}));
    EXPECT_FALSE(PointsNear2D({0, 0, 0}, {0.021f, 0, 0}));
    // A 3-4-5 triangle; the height difference of 10 is ignored.
    EXPECT_FLOAT_EQ(Distance2D({1, 1, 5}, {4, 5, -5}), 5.0f);
}

TEST(PolygonTests, EdgeCrossings) {
    PointList bowTie({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}});
    // Starts at a value no case produces, so the check shows that the call wrote it.
    Vector crossing{9, 9, 9};
    // Edge 0 runs from corner 0 to corner 1. It meets the edge from corner 2 to corner 3 at (1,
    // 1), and the result is the index of the crossed edge's end corner, 3.
    EXPECT_EQ(FindNearestEdgeCrossing(&crossing, bowTie.list, 0), 3);
    EXPECT_EQ(crossing, (Vector{1, 1, 0}));
    EXPECT_EQ(FindNearestEdgeCrossing(&crossing, bowTie.list, 1), -1);  // only shared corners
    // Finding nothing also resets the crossing to zero, replacing the (1, 1, 0) of the call
    // before.
    EXPECT_EQ(crossing, (Vector{0, 0, 0}));

    // The nearest of two crossings wins.
    PointList comb({{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, -1, 0}, {1, -1, 0}, {1, 0.5f, 0}});
    // Edge 0 is crossed at x = 3.5 by the edge ending at corner 3 and at x = 1 by the edge ending
    // at corner 5. Nearest means nearest to the start of edge 0, so the later edge wins.
    EXPECT_EQ(FindNearestEdgeCrossing(&crossing, comb.list, 0), 5);
    EXPECT_EQ(crossing, (Vector{1, 0, 0}));
    // Edge 0 along +X against edge 2 along +Y: a cross product of exactly 1.
    PointList unitCross({{0, 0, 0}, {1, 0, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}});
    EXPECT_EQ(FindNearestEdgeCrossing(&crossing, unitCross.list, 0), 3);
    EXPECT_EQ(crossing, (Vector{0.5f, 0, 0}));

    PointList tiny({{1, 1, 0}});
    // One point has no edges, and the next call adds a start index beyond the list; both report no
    // crossing.
    EXPECT_EQ(FindNearestEdgeCrossing(&crossing, tiny.list, 0), -1);
    EXPECT_EQ(FindNearestEdgeCrossing(&crossing, tiny.list, 4), -1);
}

TEST(PolygonTests, RepairOfCrossingOutlines) {
    struct Case {
        const char* what;
        Points corners;
        bool result;
        Points after;
    };
    // The trace starts at the leftmost corner. In the bow tie it leaves (0, 0), turns off at the
    // crossing (1, 1) and goes on to (0, 2), dropping both corners at x = 2. Near duplicates are
    // removed first, even when the repair then fails: the outlines with a false result keep their
    // remaining corners in order.
    const Case cases[] = {
        {"bow tie", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, true, {{0, 0, 0}, {1, 1, 0}, {0, 2, 0}}},
        {"simple clockwise", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, true, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
        {"simple counter-clockwise, restarted at its leftmost corner",
         {{2, 0, 0}, {2, 2, 0}, {0, 1, 0}},
         true,
         {{0, 1, 0}, {2, 0, 0}, {2, 2, 0}}},
        {"closing duplicate", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0.01f, 0}}, true, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
        {"empty", {}, false, {}},
        {"one corner", {{3, 3, 0}}, false, {{3, 3, 0}}},
        {"two corners", {{0, 0, 0}, {1, 1, 0}}, false, {{0, 0, 0}, {1, 1, 0}}},
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
        {"all alike", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, false, {{1, 1, 0}}},
        // From the leftmost corner the trace falls into a loop that never comes back to it.
        {"cannot close",
         {{4, 6, 0}, {6, 0, 0}, {5, 3, 0}, {2, 5, 0}, {6, 1, 0}, {6, 1.01f, 0}},
         false,
         {{4, 6, 0}, {6, 0, 0}, {5, 3, 0}, {2, 5, 0}, {6, 1, 0}}},
    };
    for (const Case& c : cases) {
        TKRPolygon polygon;
        SetVertices(polygon, c.corners);
        EXPECT_EQ(polygon.RemoveSelfIntersections(), c.result) << c.what;
        // Compared with a tolerance because crossing points are computed, not copied from the
        // input.
        ExpectPointsNear(Contents(polygon.Vertices), c.after, c.what);
    }

    // Thousands of corners and damaged numbers end within the step bound.
    TKRPolygon many;
    Points zigzag;
    // The pattern repeats every 77 corners, so many edges lie exactly on top of each other.
    for (int i = 0; i < 3000; ++i) zigzag.push_back({static_cast<float>(i % 7), static_cast<float>(i % 11), 0});
    SetVertices(many, zigzag);
    // The result is not checked here or for the damaged outline below; the test is that the calls
    // return.
    many.RemoveSelfIntersections();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TKRPolygon damaged;
    // NaN compares false with everything, so a loop that waits for a coordinate to match might not
    // end by itself.
    SetVertices(damaged, {{nan, 0, 0}, {1, nan, 0}, {2, 2, 0}, {0, 3, 0}});
    damaged.RemoveSelfIntersections();
}

TEST(PolygonTests, BoxOfTheOutlineIsPaddedInXAndYOnly) {
    TKRPolygon polygon;
    // Recognisable bounds show that the call without an outline leaves them alone. They are also
    // wider than the square set later, so the final checks prove that the box is replaced and not
    // merely grown.
    polygon.BoundsMin = {-9, -9, -9};
    polygon.BoundsMax = {9, 9, 9};
    polygon.UpdateBoundingBox();  // no outline: unchanged
    EXPECT_EQ(polygon.BoundsMin, (Vector{-9, -9, -9}));
    SetVertices(polygon, {{0, 0, 1}, {3, 0, 2}, {3, 3, 0.5f}, {0, 3, 1}});
    // SetVertices touches only Vertices, so the working points are reset before the box is asked
    // for.
    polygon.ResetWorkingPoints();
    polygon.UpdateBoundingBox();
    // The outline spans 0 to 3 in x and y and gains 0.025 on each side; z keeps its exact range of
    // 0.5 to 2.
    EXPECT_EQ(polygon.BoundsMin, (Vector{-0.025f, -0.025f, 0.5f}));
    EXPECT_EQ(polygon.BoundsMax, (Vector{3.025f, 3.025f, 2}));
}

}  // namespace
