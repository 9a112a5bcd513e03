/*
 * Checks how an area box is cut into a tree of tile cells, and which nodes the lookups and walks
 * over that tree pick and in what order. The tests build a small grid, closed off by outer faces
 * where points outside the box matter, and name each node by its xy bounds, so expected results
 * read as lists of regions. Walks report through captureless callbacks, which record into a
 * context object or into static and global vectors. Those shared vectors keep their contents from
 * one walk to the next, so they are cleared before a walk whose records are compared.
 */
#include "veyra/scene/bsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Region of a node as "minx,miny-maxx,maxy" (z left out: every node spans the same heights).
std::string Region(const BSPNode* node) {
    // Rounds to the nearest integer before converting, since a plain cast would name a bound of
    // 9.9999 as 9.
    auto number = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
    return number(node->boxMin.x) + "," + number(node->boxMin.y) + "-" + number(node->boxMax.x) + "," +
           number(node->boxMax.y);
}

std::unique_ptr<BSPNode> Grid(int nx, int ny) {
    // A global that outlives the test, so it is set before each build and not left to whatever ran
    // earlier. It has to match the box below, where nx cells of 10 units fill nx * 10.
    TileSize = 10.0f;
    return std::unique_ptr<BSPNode>(BuildAreaBSP({0, 0, -30}, {nx * 10.0f, ny * 10.0f, 50}, nx, ny));
}

// The six faces of the grid box chained above the subdivision, axis by axis, min
// face then max face, each with a solid leaf in front; the z max face is the root.
std::unique_ptr<BSPNode> ClosedGrid(int nx, int ny) {
    const Vector min(0, 0, -30), max(nx * 10.0f, ny * 10.0f, 50);
    TileSize = 10.0f;
    BSPNode* previous = nullptr;
    BSPNode* xMinFace = nullptr;
    for (int axis = 0; axis < 3; ++axis) {
        for (int maxFace = 0; maxFace < 2; ++maxFace) {
            float n[3] = {0, 0, 0};
            // Normals point out of the box, so the front of a face is outside and its back leads
            // further in.
            n[axis] = maxFace ? 1.0f : -1.0f;
            const Vector normal(n[0], n[1], n[2]);
            // Puts the plane through a corner lying on that face. With nx = 5 the x max face gets
            // normal (1, 0, 0) and d = -50, so x = 45 is at distance -5, behind it and inside the
            // box.
            auto* face = new BSPNode(n[0], n[1], n[2], -DotProduct(normal, maxFace ? max : min));
            face->boxMin = min;
            face->boxMax = max;
            face->front = new BSPNode(0, 0, 0, 0);
            face->front->kind = kBSPSolidLeaf;
            // Each new face goes on top of the chain, so a lookup meets the faces in reverse order
            // of building: z max, z min, y max, y min, x max, x min. The first face gets a null
            // back here, filled in after the loop.
            face->back = previous;
            if (previous == nullptr) xMinFace = face;
            previous = face;
        }
    }
    // The x min face is the lowest of the chain, so a point reaches the subdivision only after it
    // was found behind all six faces.
    xMinFace->back = BuildAreaBSP(min, max, nx, ny);
    return std::unique_ptr<BSPNode>(previous);
}

std::vector<BSPNode*> AllNodes(BSPNode* root) {
    std::vector<BSPNode*> nodes;
    // The lambda has to stay captureless to convert to a function pointer, so the vector travels
    // through the context argument.
    BSPVisitAll(root, [](BSPNode* node, void* context) { static_cast<std::vector<BSPNode*>*>(context)->push_back(node); },
                &nodes);
    return nodes;
}

// Keeps the order of the nodes, so comparing the result checks the visiting order as well as the
// set of nodes.
std::vector<std::string> Regions(const std::vector<BSPNode*>& nodes) {
    std::vector<std::string> regions;
    for (const BSPNode* node : nodes) regions.push_back(Region(node));
    return regions;
}

TEST(BSPBuild, SplitsOnTileBoundariesDownToSingleCells) {
    const struct {
        int nx, ny;
        // The side with more cells is split, x on a tie, and an odd count leaves the smaller half
        // at the back. 5x1 is cut at x = 20 into 2 and 3 cells, and the 3 at x = 30 into 1 and 2.
        std::vector<std::string> preOrder;  // node, back subtree, front subtree
    } cases[] = {
        {1, 1, {"0,0-10,10"}},
        {5, 1, {"0,0-50,10", "0,0-20,10", "0,0-10,10", "10,0-20,10", "20,0-50,10", "20,0-30,10", "30,0-50,10",
                "30,0-40,10", "40,0-50,10"}},
        {1, 3, {"0,0-10,30", "0,0-10,10", "0,10-10,30", "0,10-10,20", "0,20-10,30"}},
        {2, 2, {"0,0-20,20", "0,0-10,20", "0,0-10,10", "0,10-10,20", "10,0-20,20", "10,0-20,10", "10,10-20,20"}},
    };
    for (const auto& c : cases) {
        auto root = Grid(c.nx, c.ny);
        EXPECT_EQ(Regions(AllNodes(root.get())), c.preOrder) << c.nx << "x" << c.ny;
    }

    // First split plane and the cell counts on each side.
    const struct {
        int nx, ny;
        Vector normal;
        float position;
        int backCells, frontCells;
    } splits[] = {
        {5, 1, {1, 0, 0}, 20, 2, 3},   {1, 3, {0, 1, 0}, 10, 1, 2},  {3, 2, {1, 0, 0}, 10, 2, 4},
        {2, 5, {0, 1, 0}, 20, 4, 6},   {32, 32, {1, 0, 0}, 160, 512, 512},
    };
    for (const auto& s : splits) {
        auto root = Grid(s.nx, s.ny);
        EXPECT_EQ(root->kind, kBSPSplitNode);
        EXPECT_EQ(root->normal, s.normal);
        // A plane holds the points where dot(normal, p) + d is 0, so a split at x = 20 has d =
        // -20.
        EXPECT_EQ(root->d, -s.position);
        int back = 0, front = 0;
        // Only cell leaves count, each comparison adding 0 or 1. For 2x5 the cut at y = 20 leaves
        // 2 * 2 = 4 cells behind and 2 * 3 = 6 in front.
        for (BSPNode* n : AllNodes(root->back)) back += n->kind == kBSPCellLeaf;
        for (BSPNode* n : AllNodes(root->front)) front += n->kind == kBSPCellLeaf;
        EXPECT_EQ(back, s.backCells) << s.nx << "x" << s.ny;
        EXPECT_EQ(front, s.frontCells) << s.nx << "x" << s.ny;
    }
}

TEST(BSPBuild, LeavesAreTenByTenCellsAndPortalsCrossTheRegion) {
    auto root = Grid(32, 32);
    // The first cut at x = 160 leaves 16 by 32 cells on each side, so y is now the longer side.
    EXPECT_EQ(root->back->normal, Vector(0, 1, 0));  // then y = 160
    EXPECT_EQ(root->back->d, -160.0f);
    int leaves = 0;
    for (BSPNode* node : AllNodes(root.get())) {
        if (node->IsLeaf()) {
            ++leaves;
            EXPECT_EQ(node->kind, kBSPCellLeaf);
            EXPECT_EQ(node->boxMax.x - node->boxMin.x, 10.0f);
            EXPECT_EQ(node->boxMax.y - node->boxMin.y, 10.0f);
            EXPECT_EQ(std::fmod(node->boxMin.x, 10.0f), 0.0f);
            // Leaves have no split plane and therefore no portal; only the split nodes checked
            // below carry one.
            EXPECT_EQ(node->portal.Count(), 0);
            continue;
        }
        ASSERT_EQ(node->portal.Count(), 4);
        // Exact comparison with zero works because the planes and corners here are whole numbers
        // that a float holds without rounding.
        for (const Vector& p : node->portal) EXPECT_EQ(node->Distance(p), 0.0f);
        EXPECT_EQ(node->portal[0].z, -30.0f);
        EXPECT_EQ(node->portal[2].z, 50.0f);
    }
    EXPECT_EQ(leaves, 1024);

    auto wide = Grid(5, 1);  // portal corners in the built order
    // The corners run around the opening at x = 20: along y at the bottom, up, then back along y
    // at the top.
    const Vector expected[] = {{20, 0, -30}, {20, 10, -30}, {20, 10, 50}, {20, 0, 50}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(wide->portal[i], expected[i]);
}

TEST(BSPFind, NodesOfPointsSpheresAndBoxes) {
    // The closed grid is needed for the points outside the box: the bare subdivision has no solid
    // leaves, so every point would end in some cell.
    auto root = ClosedGrid(5, 2);
    const struct {
        Vector point;
        float radius;
        // A sphere descends while it lies wholly on one side of a plane, and the search returns
        // the split node it crosses. At (19, 5) with radius 2 the distance to x = 20 is -1, less
        // than the radius, so the root of the subdivision is returned.
        std::string region;
        int kind;
    } spheres[] = {
        {{5, 5, 0}, 0, "0,0-10,10", kBSPCellLeaf},
        {{10, 5, 0}, 0, "0,0-10,10", kBSPCellLeaf},      // on a split plane: the back side
        {{10.001f, 5, 0}, 0, "10,0-20,10", kBSPCellLeaf},
        {{45, 15, 49}, 0, "40,10-50,20", kBSPCellLeaf},
        {{5, 5, 0}, 4.9f, "0,0-10,10", kBSPCellLeaf},
        {{19, 5, 0}, 2, "0,0-50,20", kBSPSplitNode},     // crosses x = 20, the first split
        {{15, 9, 0}, 2, "10,0-20,20", kBSPSplitNode},    // crosses y = 10 inside x 10..20
        {{5, 5, -40}, 0, "", kBSPSolidLeaf},            // below the grid box
        {{-1, 5, 0}, 0, "", kBSPSolidLeaf},
        {{25, 25, 0}, 0, "", kBSPSolidLeaf},
    };
    for (const auto& s : spheres) {
        BSPNode* found = BSPFindNode(root.get(), s.point, s.radius);
        EXPECT_EQ(found->kind, s.kind) << s.point.x << "," << s.point.y << "," << s.point.z;
        // ClosedGrid gives its solid leaves no bounds, so there is no region to compare for them.
        if (s.kind != kBSPSolidLeaf) {
            EXPECT_EQ(Region(found), s.region);
        }
    }

    auto grid = Grid(5, 1);
    const struct {
        Vector min, max;
        std::string region;
    } boxes[] = {
        {{2, 2, 0}, {8, 8, 1}, "0,0-10,10"},
        {{12, 2, 0}, {20.01f, 8, 1}, "10,0-20,10"},     // over x = 20 by 0.01: still the back
        {{19.99f, 2, 0}, {28, 8, 1}, "20,0-30,10"},     // under x = 20 by 0.01: the front
        {{12, 2, 0}, {20.03f, 8, 1}, "0,0-50,10"},      // beyond the tolerance: the split node
        {{9.99f, 1, 0}, {10.01f, 2, 1}, "0,0-10,10"},   // straddles x = 10 within the tolerance
        {{5, 1, 0}, {15, 2, 1}, "0,0-20,10"},
    };
    // The box lookup returns the smallest node holding the box, give or take a small tolerance at
    // each plane. When both sides would accept the box, as for x from 9.99 to 10.01, the back side
    // is taken.
    for (const auto& b : boxes) EXPECT_EQ(Region(BSPFindBoxNode(grid.get(), b.min, b.max)), b.region) << b.region;
}

TEST(BSPSpheres, CollectLeavesAndVisitSphere) {
    auto root = Grid(2, 2);
    const struct {
        Vector point;
        float radius;
        // Back leaves come before front ones. At x = 9.5 with radius 1 the plane x = 10 is 0.5
        // away, so both sides are entered, while y = 10 is 5 away and only the back is.
        std::vector<std::string> leaves;
    } cases[] = {
        {{5, 5, 0}, 1, {"0,0-10,10"}},
        {{9.5f, 5, 0}, 1, {"0,0-10,10", "10,0-20,10"}},
        {{10, 10, 0}, 1, {"0,0-10,10", "0,10-10,20", "10,0-20,10", "10,10-20,20"}},
        {{10, 10, 0}, 0, {"0,0-10,10"}},  // on both planes: back sides only
        {{15, 15, 0}, 100, {"0,0-10,10", "0,10-10,20", "10,0-20,10", "10,10-20,20"}},
    };
    for (const auto& c : cases) {
        List<BSPNode*> leaves;
        BSPCollectLeaves(root.get(), c.point, c.radius, leaves);
        EXPECT_EQ(Regions({leaves.begin(), leaves.end()}), c.leaves) << c.point.x << "," << c.point.y;
    }

    // Static, so that the lambda below can use them without a capture and still be passed as a
    // function pointer.
    static std::vector<std::string> visited;
    static float seenRadiusSquared;
    auto record = [](BSPNode* node, const Vector*, float radiusSquared) {
        visited.push_back(Region(node));
        seenRadiusSquared = radiusSquared;
    };
    visited.clear();
    BSPVisitSphere(root.get(), {9.5f, 5, 0}, 1.0f, record);  // front sides first
    EXPECT_EQ(visited, (std::vector<std::string>{"0,0-20,20", "10,0-20,20", "10,0-20,10", "0,0-10,20", "0,0-10,10"}));
    // The callback receives the radius already squared. With radius 1 both values are equal, so
    // this does not tell the two apart.
    EXPECT_EQ(seenRadiusSquared, 1.0f);
    visited.clear();
    BSPVisitSphere(nullptr, {0, 0, 0}, 1.0f, record);
    EXPECT_TRUE(visited.empty());
}

TEST(BSPFindFirst, SearchesTheNearSideFirst) {
    auto root = Grid(2, 2);
    struct Search {
        std::vector<std::string> seen;
        std::string wanted;
    };
    // Every node asked is logged before the answer is given, so the log also shows where the
    // search stopped.
    auto predicate = [](BSPNode* node, void* context) {
        auto* search = static_cast<Search*>(context);
        search->seen.push_back(Region(node));
        return Region(node) == search->wanted;
    };
    const struct {
        Vector from;
        std::string wanted;
        // A node is asked before its children, then the child on the side of the starting point
        // goes first. From (15, 5) that is the front of x = 10, then the back of y = 10; the other
        // sides follow only while nothing has matched.
        std::vector<std::string> seen;
    } cases[] = {
        {{15, 5, 0}, "none", {"0,0-20,20", "10,0-20,20", "10,0-20,10", "10,10-20,20", "0,0-10,20", "0,0-10,10", "0,10-10,20"}},
        {{5, 15, 0}, "10,0-20,10", {"0,0-20,20", "0,0-10,20", "0,10-10,20", "0,0-10,10", "10,0-20,20", "10,10-20,20", "10,0-20,10"}},
        {{10, 10, 0}, "0,0-10,20", {"0,0-20,20", "10,0-20,20", "10,10-20,20", "10,0-20,10", "0,0-10,20"}},  // s = 0: front first
        {{1, 1, 0}, "0,0-20,20", {"0,0-20,20"}},
    };
    for (const auto& c : cases) {
        Search search{{}, c.wanted};
        BSPNode* found = BSPFindFirst(root.get(), c.from, predicate, &search);
        EXPECT_EQ(search.seen, c.seen) << c.wanted;
        EXPECT_EQ(found == nullptr, c.wanted == "none");
        if (found != nullptr) {
            EXPECT_EQ(Region(found), c.wanted);
        }
    }
}

// Hits at the middle of the marked cells' x range.
struct SegmentHits {
    static inline std::vector<std::string> hitCells;
    static inline std::vector<std::string> tested;
    // Stands in for a collision test: a marked cell is hit where the segment passes its middle x.
    // On a hit it moves the end back to that point, so whatever is tested later sees only the part
    // before it. The segment has to differ in x between start and end, as t divides by that
    // difference.
    static bool Test(BSPNode* node, const Vector* start, Vector* end, Vector* hit) {
        tested.push_back(Region(node));
        // Split nodes are logged but never hit, so the walk goes on to their children.
        if (node->kind != kBSPCellLeaf) return false;
        bool marked = false;
        for (const auto& cell : hitCells) marked |= cell == Region(node);
        if (!marked) return false;
        const float x = (node->boxMin.x + node->boxMax.x) / 2.0f;
        // The product is positive when both ends lie on the same side of x. From 1 to 12 with x =
        // 15 it is 14 * 3 = 42, so there is no hit; from 1 to 39 it is 14 * -24, and t becomes 14
        // / 38.
        if ((x - start->x) * (x - end->x) > 0.0f) return false;  // not on the remaining segment
        const float t = (x - start->x) / (end->x - start->x);
        *end = *start + (*end - *start) * t;
        if (hit != nullptr) *hit = *end;
        return true;
    }
};

TEST(BSPSegment, ReportsTheHitNearestTheStart) {
    auto root = Grid(4, 1);
    const struct {
        Vector start, end;
        std::vector<std::string> hitCells;
        int result;
        float endX;
        // Leaves are tested from the start of the segment outward and the walk ends once the
        // nearest hit is certain. Going from 39 to 1, the hit at 35 means that no other leaf is
        // tested.
        std::vector<std::string> leavesTested;
    } cases[] = {
        {{1, 5, 0}, {39, 5, 0}, {"10,0-20,10", "30,0-40,10"}, 1, 15, {"0,0-10,10", "10,0-20,10"}},
        {{39, 5, 0}, {1, 5, 0}, {"10,0-20,10", "30,0-40,10"}, 1, 35, {"30,0-40,10"}},
        {{1, 5, 0}, {39, 5, 0}, {}, 0, -1, {"0,0-10,10", "10,0-20,10", "20,0-30,10", "30,0-40,10"}},
        {{1, 5, 0}, {12, 5, 0}, {"10,0-20,10"}, 0, -1, {"0,0-10,10", "10,0-20,10"}},  // ends before the hit
        {{22, 5, 0}, {28, 5, 0}, {"20,0-30,10"}, 1, 25, {"20,0-30,10"}},
    };
    for (const auto& c : cases) {
        SegmentHits::hitCells = c.hitCells;
        SegmentHits::tested.clear();
        // Preset to a value no hit can give, so the cases without a hit also check that the output
        // is left untouched.
        Vector endOut(-1, -1, -1);
        EXPECT_EQ(BSPSegmentTest(root.get(), c.start, c.end, &endOut, &SegmentHits::Test), c.result);
        EXPECT_FLOAT_EQ(endOut.x, c.endX);
        std::vector<std::string> leavesTested;
        // Drops the split nodes from the log, since only the order of the single cells is
        // compared.
        for (const auto& region : SegmentHits::tested) {
            for (const auto& leaf : {"0,0-10,10", "10,0-20,10", "20,0-30,10", "30,0-40,10"})
                if (region == leaf) leavesTested.push_back(region);
        }
        EXPECT_EQ(leavesTested, c.leavesTested) << c.start.x << "->" << c.end.x;
    }
    EXPECT_EQ(BSPSegmentTest(nullptr, {0, 0, 0}, {1, 0, 0}, nullptr, &SegmentHits::Test), 0);
}

struct FrustumVisit {
    std::string region;
    // Serves to identify the planes, as the d values within each list of these tests differ.
    std::vector<float> planeDs;  // the d of each plane handed over, in list order
    bool operator==(const FrustumVisit&) const = default;
};
std::vector<FrustumVisit> frustumVisits;

void RecordFrustumVisit(BSPNode* node, Scene*, const List<Plane>* planes) {
    FrustumVisit visit{Region(node), {}};
    // Copies the values during the call, so the record does not depend on the list staying
    // unchanged afterwards.
    for (const Plane& plane : *planes) visit.planeDs.push_back(plane.d);
    frustumVisits.push_back(visit);
}

TEST(BSPFrustum, NarrowsPlaneListsThroughPortals) {
    auto root = Grid(4, 1);
    List<Plane> twoSides;  // outside beyond x = 28 and below x = 12, and above z = 100
    // A positive distance means outside: x = 30 gives 30 - 28 = 2. The next plane has its normal
    // reversed, so x = 10 gives -10 + 12 = 2, also outside.
    AddPlane(twoSides, 1, 0, 0, -28);
    AddPlane(twoSides, -1, 0, 0, 12);
    AddPlane(twoSides, 0, 0, 1, -100);
    List<Plane> oneSide;  // outside beyond x = 35
    AddPlane(oneSide, 1, 0, 0, -35);
    const struct {
        const List<Plane>* planes;
        Vector eye;
        // A child receives only planes that may still cut it, and a child wholly outside one is
        // not visited. With twoSides, 30..40 lies beyond x = 28 and 0..10 below x = 12, so neither
        // appears. The order of the planes is compared too: the 0..20 node expects -100 before 12.
        std::vector<FrustumVisit> visits;
    } cases[] = {
        {&twoSides,
         {25, 5, 0},
         {{"0,0-40,10", {-28, 12, -100}},
          {"20,0-40,10", {-28}},
          {"20,0-30,10", {-28}},
          {"0,0-20,10", {-100, 12}},
          {"10,0-20,10", {12}}}},
        {&oneSide,
         {25, 5, 0},
         {{"0,0-40,10", {-35}},
          {"20,0-40,10", {-35}},
          {"20,0-30,10", {}},
          {"30,0-40,10", {-35}},
          {"0,0-20,10", {}},  // no plane cuts it: far side first from here
          {"0,0-10,10", {}},
          {"10,0-20,10", {}}}},
        {&oneSide,
         {5, 5, 0},
         {{"0,0-40,10", {-35}},
          {"0,0-20,10", {}},  // the eye is behind its plane: front side first
          {"10,0-20,10", {}},
          {"0,0-10,10", {}},
          {"20,0-40,10", {-35}},
          {"20,0-30,10", {}},
          {"30,0-40,10", {-35}}}},
    };
    for (const auto& c : cases) {
        frustumVisits.clear();
        BSPVisitFrustum(root.get(), c.eye, c.planes, &RecordFrustumVisit, nullptr);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // same count.
        ASSERT_EQ(frustumVisits.size(), c.visits.size()) << c.eye.x;
        for (size_t i = 0; i < c.visits.size(); ++i) {
            EXPECT_EQ(frustumVisits[i].region, c.visits[i].region) << i;
            EXPECT_EQ(frustumVisits[i].planeDs, c.visits[i].planeDs) << i;
        }
    }
    frustumVisits.clear();
    BSPVisitFrustum(nullptr, {0, 0, 0}, &oneSide, &RecordFrustumVisit, nullptr);
    EXPECT_TRUE(frustumVisits.empty());
}

// Every leaf the walk reaches is one not wholly outside a plane, over a larger grid.
TEST(BSPFrustum, ReachesExactlyTheLeavesInsideTheVolume) {
    auto root = Grid(8, 8);
    List<Plane> planes;
    AddPlane(planes, 1, 0, 0, -43);   // x > 43 outside
    AddPlane(planes, -1, 0, 0, 17);   // x < 17 outside
    AddPlane(planes, 0, 1, 0, -61);   // y > 61 outside
    AddPlane(planes, 0, -1, 0, 4);    // y < 4 outside
    frustumVisits.clear();
    // The eye lies outside the grid, at y = -20, which must not change the set of leaves reached.
    BSPVisitFrustum(root.get(), {30, -20, 10}, &planes, &RecordFrustumVisit, nullptr);
    std::vector<std::string> reached;
    // A visit records no node kind, so its region is looked up among the leaves to sort out split
    // nodes. A leaf visited twice would be added twice and fail the comparison.
    for (const auto& visit : frustumVisits)
        for (BSPNode* leaf : AllNodes(root.get()))
            if (leaf->IsLeaf() && Region(leaf) == visit.region) reached.push_back(visit.region);
    std::vector<std::string> inside;
    for (BSPNode* leaf : AllNodes(root.get())) {
        if (!leaf->IsLeaf()) continue;
        // Cells that merely touch or straddle a limit count as inside, matching a walk that drops
        // only what is wholly outside.
        const bool outside = leaf->boxMin.x > 43 || leaf->boxMax.x < 17 || leaf->boxMin.y > 61 || leaf->boxMax.y < 4;
        if (!outside) inside.push_back(Region(leaf));
    }
    // The walk's order depends on the eye and the list of inside leaves follows the tree, so both
    // are sorted before comparing.
    std::sort(reached.begin(), reached.end());
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(reached, inside);
    // In x the cells starting at 10 to 40 remain, which is 4, and in y those starting at 0 to 60,
    // which is 7.
    EXPECT_EQ(inside.size(), 4u * 7u);
}

TEST(BSPFrustum, FarToNearVisitsTheFarSideFirst) {
    auto root = Grid(2, 2);
    frustumVisits.clear();
    BSPVisitFarToNear(root.get(), {15, 5, 0}, &RecordFrustumVisit, nullptr);
    std::vector<std::string> order;
    for (const auto& visit : frustumVisits) {
        order.push_back(visit.region);
        // This walk has no planes to narrow, yet the callback still needs a valid list to read,
        // and it is empty.
        EXPECT_TRUE(visit.planeDs.empty());
    }
    // The eye is in front of x = 10 and behind y = 10, so the far side is the back of the first
    // plane and the front of the second. Each node still comes before its children.
    EXPECT_EQ(order, (std::vector<std::string>{"0,0-20,20", "0,0-10,20", "0,10-10,20", "0,0-10,10", "10,0-20,20",
                                               "10,10-20,20", "10,0-20,10"}));
}

TEST(BSPPolygons, ClassifyAgainstAPlane) {
    const Plane plane{{1, 0, 0}, -5};  // x = 5
    const struct {
        std::vector<Vector> polygon;
        // Bit 1 is set by a vertex behind the plane and bit 2 by one in front or on it. For x = 6,
        // 4 and 9 against x = 5 both are set, giving 3, a polygon that crosses the plane; no
        // vertices give 0.
        int bits;
    } cases[] = {
        {{}, 0},
        {{{1, 0, 0}, {2, 0, 0}, {3, 1, 0}}, 1},
        {{{5, 0, 0}, {5, 1, 0}}, 2},  // on the plane counts as in front
        {{{6, 0, 0}, {9, 1, 0}}, 2},
        {{{6, 0, 0}, {4, 1, 0}, {9, 9, 9}}, 3},
    };
    for (const auto& c : cases) {
        List<Vector> polygon;
        for (const Vector& v : c.polygon) polygon.Add(v);
        EXPECT_EQ(ClassifyPolygonAgainstPlane(polygon, plane), c.bits);
    }
}

}  // namespace
