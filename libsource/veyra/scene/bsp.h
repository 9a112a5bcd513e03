#pragma once

// The static-geometry BSP of a tile scene: axis-aligned planes only, the six
// faces of the grid box above a balanced subdivision of the box along tile
// boundaries down to single tile cells. The queries find the cell of a point,
// the deepest node holding a sphere or box, the leaves a sphere touches, and
// walk the tree along a segment or through a view volume.

#include "veylist/list.h"
#include "veymath/plane.h"
#include "veymath/vector.h"

class Scene;
struct nodedata;

// Edge of one tile cell; the tile grid sets it, every scene's tile functions read it.
extern float TileSize;

enum BSPNodeKind : int {
    kBSPSplitNode = 0,
    kBSPSolidLeaf = 1,  // outside the grid box
    kBSPCellLeaf = 2,   // one tile cell
};

// Walks deeper than this stop descending. A subdivision halves its cell count at
// every split, so trees built here stay far shallower (about 70 levels at most).
inline constexpr int kBSPMaxDepth = 256;

// The plane's back side is distance 0 or below, the front side above 0.
struct BSPNode : Plane {
    BSPNode(float a, float b, float c, float d);
    // Deletes the back subtree, then the front subtree; not the contents.
    ~BSPNode();
    BSPNode(const BSPNode&) = delete;
    BSPNode& operator=(const BSPNode&) = delete;

    float Distance(const Vector& p) const { return DotProduct(normal, p) + d; }
    bool IsLeaf() const { return kind != kBSPSplitNode; }

    BSPNode* back = nullptr;   // owned
    BSPNode* front = nullptr;  // owned
    int kind = kBSPSplitNode;
    Vector boxMin;  // the node's region
    Vector boxMax;
    // Scratch lists of the view-volume walk: planes that still cut each subtree.
    List<Plane> backPlanes;
    List<Plane> frontPlanes;
    List<Vector> portal;  // where the plane crosses the region; four points here
    nodedata* contents = nullptr;  // not owned: the scene deletes contents before the tree
};

using BSPNodeVisitor = void (*)(BSPNode* node, void* context);
using BSPNodePredicate = bool (*)(BSPNode* node, void* context);
using BSPSphereVisitor = void (*)(BSPNode* node, const Vector* point, float radiusSquared);
// The per-node step of a segment walk: start, end (in-out, shortened by a hit) and
// the hit point out (null: none wanted); true on a hit.
using BSPNodeSegmentTest = bool (*)(BSPNode* node, const Vector* start, Vector* end, Vector* hit);
// Called per node of a view-volume walk with the planes that still cut it.
using BSPFrustumVisitor = void (*)(BSPNode* node, Scene* scene, const List<Plane>* planes);

// Appends the plane (a, b, c, d).
void AddPlane(List<Plane>& planes, float a, float b, float c, float d);

// The subdivision of the box into nx by ny cells of TileSize.
BSPNode* BuildAreaBSP(const Vector& min, const Vector& max, int nx, int ny);

// The node, then its back subtree, then its front subtree; null does nothing.
void BSPVisitAll(BSPNode* node, BSPNodeVisitor function, void* context);
// The deepest node whose region wholly holds the sphere; radius 0 gives the point's leaf.
BSPNode* BSPFindNode(BSPNode* node, const Vector& point, float radius);
// The deepest node that wholly holds the box, within a tolerance of 0.02.
BSPNode* BSPFindBoxNode(BSPNode* node, const Vector& boxMin, const Vector& boxMax);
// Appends every leaf the sphere reaches, back sides first.
void BSPCollectLeaves(BSPNode* node, const Vector& point, float radius, List<BSPNode*>& leaves);
// Calls the function on every node whose region the sphere may reach, front sides first.
void BSPVisitSphere(BSPNode* node, const Vector& point, float radiusSquared, BSPSphereVisitor function);
// The first node, nearest side first, that the predicate accepts; null when none.
BSPNode* BSPFindFirst(BSPNode* node, const Vector& point, BSPNodePredicate predicate, void* context);
// Walks the segment nearest region first, shortening end at every hit; 1 when a
// node test hit (endOut then holds the nearest hit's end), else 0.
int BSPSegmentTest(BSPNode* node, const Vector& start, const Vector& end, Vector* endOut, BSPNodeSegmentTest test);
// The view-volume walk: planes are those that still cut the node's region (a point
// is outside a plane when its distance is above 0).
void BSPVisitFrustum(BSPNode* node, const Vector& eye, const List<Plane>* planes, BSPFrustumVisitor function,
                     Scene* scene);
// A whole subtree, far side first, each node with an empty plane list.
void BSPVisitFarToNear(BSPNode* node, const Vector& eye, BSPFrustumVisitor function, Scene* scene);

// Bit 1: a vertex lies behind the plane (distance below 0); bit 2: a vertex lies
// on or in front of it.
int ClassifyPolygonAgainstPlane(const List<Vector>& polygon, const Plane& plane);
