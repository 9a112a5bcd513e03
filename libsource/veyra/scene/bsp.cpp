/*
 * Builds a tree that halves a box of tiles until single cells remain, and walks it for point,
 * sphere, box, segment and view-volume queries. Most public functions only start a private
 * recursive walk at depth 0; the two node searches are plain loops. The walks share one idea: the
 * signed distance to a node's plane decides which child is entered, and in which order. The
 * view-volume walk also keeps plane lists inside the nodes, so it changes the tree while it runs,
 * and two such walks must not overlap on one tree.
 */
#include "veyra/scene/bsp.h"

#include <cmath>

#include "veymath/geometry.h"

BSPNode::BSPNode(float a, float b, float c, float dValue) {
    normal = Vector(a, b, c);
    d = dValue;
}

// Recursive through the children's own destructors; a null child ends it.
BSPNode::~BSPNode() {
    delete back;
    delete front;
}

void AddPlane(List<Plane>& planes, float a, float b, float c, float d) {
    Plane plane;
    plane.normal = Vector(a, b, c);
    plane.d = d;
    planes.Add(plane);
}

namespace {

// The points go around the rectangle in order, so consecutive ones share an edge.
void AddPortalPoints(BSPNode* node, const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3) {
    node->portal.Add(p0);
    node->portal.Add(p1);
    node->portal.Add(p2);
    node->portal.Add(p3);
}

}  // namespace

// Every split halves a cell count, so the recursion is as deep as the binary
// logarithms of nx and ny together.
BSPNode* BuildAreaBSP(const Vector& min, const Vector& max, int nx, int ny) {
    // Counts of 0 or 1 both end the division. Past this test the larger count is at least 2, so
    // each half gets at least one cell.
    if (nx < 2 && ny < 2) {
        BSPNode* leaf = new BSPNode(0.0f, 0.0f, 0.0f, 0.0f);
        leaf->kind = kBSPCellLeaf;
        leaf->boxMin = min;
        leaf->boxMax = max;
        return leaf;
    }
    BSPNode* node;
    if (nx < ny) {
        // Rounding down to a tile boundary matches the integer division of the count. With
        // TileSize 10, y from 0 to 30 and ny = 3, the middle 15 becomes 10: the back gets 3 / 2 =
        // 1 cell (0 to 10), the front the other 2 (10 to 30).
        const float y = std::floor(((min.y + max.y) / 2.0f) / TileSize) * TileSize;
        // With d = -y the distance of a point is its y minus the split, so a point exactly on the
        // boundary has distance 0 and belongs to the back.
        node = new BSPNode(0.0f, 1.0f, 0.0f, -y);
        AddPortalPoints(node, {min.x, y, min.z}, {max.x, y, min.z}, {max.x, y, max.z}, {min.x, y, max.z});
        node->back = BuildAreaBSP(min, {max.x, y, max.z}, nx, ny / 2);
        node->front = BuildAreaBSP({min.x, y, min.z}, max, nx, ny - ny / 2);
    } else {
        // Equal counts also split here, so a square area is divided along x first.
        const float x = std::floor(((min.x + max.x) / 2.0f) / TileSize) * TileSize;
        node = new BSPNode(1.0f, 0.0f, 0.0f, -x);
        AddPortalPoints(node, {x, min.y, min.z}, {x, max.y, min.z}, {x, max.y, max.z}, {x, min.y, max.z});
        node->back = BuildAreaBSP(min, {x, max.y, max.z}, nx / 2, ny);
        node->front = BuildAreaBSP({x, min.y, min.z}, max, nx - nx / 2, ny);
    }
    node->kind = kBSPSplitNode;
    node->boxMin = min;
    node->boxMax = max;
    return node;
}

namespace {

void VisitAll(BSPNode* node, BSPNodeVisitor function, void* context, int depth) {
    if (node == nullptr || depth > kBSPMaxDepth) return;
    // The children are read after this call, so the visitor must not delete the node.
    function(node, context);
    VisitAll(node->back, function, context, depth + 1);
    VisitAll(node->front, function, context, depth + 1);
}

void CollectLeaves(BSPNode* node, const Vector& point, float radius, List<BSPNode*>& leaves, int depth) {
    if (node == nullptr || depth > kBSPMaxDepth) return;
    if (node->IsLeaf()) {
        leaves.Add(node);
        return;
    }
    const float s = node->Distance(point);
    // For radius 2, a distance of -2 goes to the back only, 1 to both sides and 2 to the front
    // only. With radius 0 exactly one side is taken, so a point yields a single leaf.
    if (s <= -radius) {
        CollectLeaves(node->back, point, radius, leaves, depth + 1);
        return;
    }
    if (s < radius) CollectLeaves(node->back, point, radius, leaves, depth + 1);
    CollectLeaves(node->front, point, radius, leaves, depth + 1);
}

void VisitSphere(BSPNode* node, const Vector& point, float radiusSquared, float radius, BSPSphereVisitor function,
                 int depth) {
    if (node == nullptr || depth > kBSPMaxDepth) return;
    function(node, &point, radiusSquared);
    const float s = node->Distance(point);
    // Both comparisons are strict: a sphere that just touches the plane from the front, such as
    // distance 2 with radius 2, doesn't enter the back. Leaves need no special case, as their null
    // children end the walk.
    if (s > -radius) VisitSphere(node->front, point, radiusSquared, radius, function, depth + 1);
    if (s < radius) VisitSphere(node->back, point, radiusSquared, radius, function, depth + 1);
}

BSPNode* FindFirst(BSPNode* node, const Vector& point, BSPNodePredicate predicate, void* context, int depth) {
    if (node == nullptr || depth > kBSPMaxDepth) return nullptr;
    if (predicate(node, context)) return node;
    if (node->IsLeaf()) return nullptr;
    // This only sets the order; the other side is still searched when the first finds nothing. A
    // point on the plane takes the front first.
    const bool backFirst = node->Distance(point) < 0.0f;
    BSPNode* first = backFirst ? node->back : node->front;
    BSPNode* second = backFirst ? node->front : node->back;
    if (BSPNode* found = FindFirst(first, point, predicate, context, depth + 1)) return found;
    return FindFirst(second, point, predicate, context, depth + 1);
}

// end is shortened in place by every hit, so later tests only see the part of
// the segment before the nearest hit so far.
int SegmentTest(BSPNode* node, const Vector& start, Vector& end, Vector* endOut, BSPNodeSegmentTest test,
                int depth) {
    if (node == nullptr || depth > kBSPMaxDepth) return 0;
    int result = 0;
    if (test(node, &start, &end, &end)) {
        // Later hits lie on the shortened segment, so overwriting leaves the nearest one here.
        if (endOut != nullptr) *endOut = end;
        result = 1;
    }
    if (node->IsLeaf()) return result;

    // Measured after the node's own test, so a hit above can already have pulled the end back to
    // one side and spared the other child.
    const float startDistance = node->Distance(start);
    const float endDistance = node->Distance(end);
    if (startDistance <= 0.0f && endDistance <= 0.0f)
        return SegmentTest(node->back, start, end, endOut, test, depth + 1) | result;
    if (startDistance > 0.0f && endDistance > 0.0f)
        return SegmentTest(node->front, start, end, endOut, test, depth + 1) | result;

    // One distance is above 0 and the other isn't, so the segment really crosses the plane. With
    // distances 3 and -1 the crossing lies three quarters of the way along.
    Vector middle = IntersectLinePlane(node->normal, node->d, start, end);
    BSPNode* nearSide = startDistance > 0.0f ? node->front : node->back;
    BSPNode* farSide = startDistance > 0.0f ? node->back : node->front;
    if (SegmentTest(nearSide, start, middle, endOut, test, depth + 1) != 0) {
        // A hit on the near side is closer than anything beyond the plane, so the far side is
        // skipped and the caller's end moves to the hit.
        end = middle;
        return 1;
    }
    // The far part starts at the crossing; or-ing in result keeps this node's own hit when nothing
    // deeper is hit.
    return SegmentTest(farSide, middle, end, endOut, test, depth + 1) | result;
}

// One shared list that lives until the program ends, so visitors get a valid pointer rather than
// null.
const List<Plane>& EmptyPlaneList() {
    static const List<Plane> empty;
    return empty;
}

void VisitFarToNear(BSPNode* node, const Vector& eye, BSPFrustumVisitor function, Scene* scene, int depth) {
    if (node == nullptr || depth > kBSPMaxDepth) return;
    function(node, scene, &EmptyPlaneList());
    // With the eye in front of the plane the back is the farther side, so it goes first.
    if (node->Distance(eye) > 0.0f) {
        VisitFarToNear(node->back, eye, function, scene, depth + 1);
        VisitFarToNear(node->front, eye, function, scene, depth + 1);
    } else {
        VisitFarToNear(node->front, eye, function, scene, depth + 1);
        VisitFarToNear(node->back, eye, function, scene, depth + 1);
    }
}

void VisitFrustum(BSPNode* node, const Vector& eye, const List<Plane>* planes, BSPFrustumVisitor function,
                  Scene* scene, int depth);

void VisitFrustumSide(BSPNode* child, const Vector& eye, const List<Plane>& sidePlanes, BSPFrustumVisitor function,
                      Scene* scene, int depth) {
    // No planes left means the subtree lies wholly inside the view volume, so it is walked without
    // further plane tests.
    if (sidePlanes.Count() > 0)
        VisitFrustum(child, eye, &sidePlanes, function, scene, depth);
    else
        VisitFarToNear(child, eye, function, scene, depth);
}

// The portal is the boundary between the two children, so a plane that leaves
// the portal wholly inside can only cut the side its outside faces, and a plane
// with the portal outside culls the side facing its outside.
void VisitFrustum(BSPNode* node, const Vector& eye, const List<Plane>* planes, BSPFrustumVisitor function,
                  Scene* scene, int depth) {
    if (node == nullptr || depth > kBSPMaxDepth) return;
    function(node, scene, planes);
    if (node->IsLeaf()) return;

    // The lists belong to the node and are refilled on every walk. The pointer a visitor receives
    // is the parent's list, so it must not be kept for later.
    node->frontPlanes.count = 0;
    node->backPlanes.count = 0;
    bool frontCulled = false;
    bool backCulled = false;
    for (int i = planes->Count() - 1; i >= 0; --i) {
        const Plane& plane = (*planes)[i];
        const int side = ClassifyPolygonAgainstPlane(node->portal, plane);
        // The sign tells which child the plane's outside faces: above 0 the front, otherwise the
        // back.
        const float k = DotProduct(plane.normal, node->normal);
        if (side == 3) {
            node->backPlanes.Add(plane);
            node->frontPlanes.Add(plane);
        } else if (side == 1) {
            // Example: the node splits at x = 5 with normal (1, 0, 0) and the plane's outside is x
            // > 10. The portal's distance is -5, so the back is wholly inside and drops the plane,
            // while the front keeps it.
            if (k <= 0.0f) {
                if (!backCulled) node->backPlanes.Add(plane);
            } else if (!frontCulled) {
                node->frontPlanes.Add(plane);
            }
        } else if (side == 2) {
            // With the split at x = 20 and the same plane, the portal's distance is 10: everything
            // in front is outside and culled, and the back still needs the plane.
            if (k <= 0.0f) {
                if (!frontCulled) node->frontPlanes.Add(plane);
                backCulled = true;
            } else {
                if (!backCulled) node->backPlanes.Add(plane);
                frontCulled = true;
            }
        }
        if (frontCulled && backCulled) return;
    }

    // While planes still cut the region, the eye's side is visited first, the reverse of
    // VisitFarToNear.
    const bool backIsNear = node->Distance(eye) <= 0.0f;
    if (backIsNear) {
        if (!backCulled) VisitFrustumSide(node->back, eye, node->backPlanes, function, scene, depth + 1);
        if (!frontCulled) VisitFrustumSide(node->front, eye, node->frontPlanes, function, scene, depth + 1);
    } else {
        if (!frontCulled) VisitFrustumSide(node->front, eye, node->frontPlanes, function, scene, depth + 1);
        if (!backCulled) VisitFrustumSide(node->back, eye, node->backPlanes, function, scene, depth + 1);
    }
}

}  // namespace

void BSPVisitAll(BSPNode* node, BSPNodeVisitor function, void* context) {
    VisitAll(node, function, context, 0);
}

BSPNode* BSPFindNode(BSPNode* node, const Vector& point, float radius) {
    // The node must not be null. The descent stops where the sphere crosses the plane: radius 2 at
    // distance 1 returns this node, since neither child holds it whole.
    while (!node->IsLeaf()) {
        const float s = node->Distance(point);
        BSPNode* next = s <= -radius ? node->back : s >= radius ? node->front : nullptr;
        if (next == nullptr) return node;
        node = next;
    }
    return node;
}

BSPNode* BSPFindBoxNode(BSPNode* node, const Vector& boxMin, const Vector& boxMax) {
    constexpr float kTolerance = 0.02f;
    while (!node->IsLeaf()) {
        Plane negated;
        // Negating the plane turns the smallest corner distance into the largest, so one helper
        // gives both ends of the box's range.
        negated.normal = -node->normal;
        negated.d = -node->d;
        const float largest = -PlaneBoxCornerDistance(boxMin, boxMax, negated);
        const float smallest = PlaneBoxCornerDistance(boxMin, boxMax, *node);
        // The tolerance lets a box that slightly overlaps a boundary still sink into one cell: a
        // largest distance of 0.01 goes to the back. A range from -1 to 1 stays at this node.
        BSPNode* next = largest <= kTolerance ? node->back : smallest >= -kTolerance ? node->front : nullptr;
        if (next == nullptr) return node;
        node = next;
    }
    return node;
}

void BSPCollectLeaves(BSPNode* node, const Vector& point, float radius, List<BSPNode*>& leaves) {
    CollectLeaves(node, point, radius, leaves, 0);
}

void BSPVisitSphere(BSPNode* node, const Vector& point, float radiusSquared, BSPSphereVisitor function) {
    // The root is taken once here; the walk compares plain distances, while the visitor gets the
    // squared radius. The value must not be negative.
    VisitSphere(node, point, radiusSquared, std::sqrt(radiusSquared), function, 0);
}

BSPNode* BSPFindFirst(BSPNode* node, const Vector& point, BSPNodePredicate predicate, void* context) {
    return FindFirst(node, point, predicate, context, 0);
}

int BSPSegmentTest(BSPNode* node, const Vector& start, const Vector& end, Vector* endOut, BSPNodeSegmentTest test) {
    // The walk shortens its end in place, so it works on a copy. Without a hit endOut is left as
    // it was.
    Vector shortenedEnd = end;
    return SegmentTest(node, start, shortenedEnd, endOut, test, 0);
}

// The planes pointer must not be null, since the walk reads its count; an empty list is allowed.
void BSPVisitFrustum(BSPNode* node, const Vector& eye, const List<Plane>* planes, BSPFrustumVisitor function,
                     Scene* scene) {
    VisitFrustum(node, eye, planes, function, scene, 0);
}

void BSPVisitFarToNear(BSPNode* node, const Vector& eye, BSPFrustumVisitor function, Scene* scene) {
    VisitFarToNear(node, eye, function, scene, 0);
}

int ClassifyPolygonAgainstPlane(const List<Vector>& polygon, const Plane& plane) {
    int bits = 0;
    for (const Vector& vertex : polygon) {
        // A vertex exactly on the plane counts as in front, so distances -1 and 0 give 3. An empty
        // polygon gives 0.
        bits |= DotProduct(plane.normal, vertex) + plane.d < 0.0f ? 1 : 2;
        if (bits == 3) break;
    }
    return bits;
}
