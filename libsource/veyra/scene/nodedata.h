#pragma once

// What one BSP node of a tile scene holds: the lights, objects, meshes,
// emitters, shadow and beam volumes, triggers, other parts and grass bins filed
// there, its walk-mesh part and, for a tile's leaf, the tile record. The parts
// listed belong to their tile or object; the lists hold them unowned.

#include "veylist/list.h"
#include "veymath/vector.h"

class CVeyTriangleBin;
struct Gob;
struct Part;
struct PartAABB;
struct PartBeam;
struct PartEmitter;
struct PartLight;
struct PartShadow;
struct PartTrigger;
struct PartTriMesh;
struct TileData;
struct BSPNode;
struct CHitInfo;

// The record owns its walk-mesh part and its tile record.
struct nodedata {
    nodedata() = default;
    // Gives back the walk-mesh part's model use, deletes that part and the tile record.
    ~nodedata();
    nodedata(const nodedata&) = delete;
    nodedata& operator=(const nodedata&) = delete;

    List<PartLight*> lights;
    List<Gob*> objects;
    List<PartTriMesh*> meshes;
    List<PartEmitter*> emitters;
    List<PartShadow*> shadows;
    List<PartBeam*> beams;
    List<Part*> otherParts;
    List<PartTrigger*> triggers;
    List<CVeyTriangleBin*> grassBins;
    PartAABB* walkMesh = nullptr;
    TileData* tile = nullptr;
};

// Console switches of the static segment test: walk meshes stop a segment
// ("hitcheck_static_bsp_parts", 1) and static meshes do ("hitcheck_static_trimesh_parts", 0).
extern int HitCheckStaticBSPParts;
extern int HitCheckStaticTriMeshParts;
// The hit record the scene's segment test sets up before walking the BSP.
extern CHitInfo* StaticHitInfo;

// The scene destructor's step per node: deletes the volumes and parts that belong
// to no object (giving back their model uses), then the record.
void DeleteNodeContents(BSPNode* node, void* context);
// Delete every shadow (beam) volume of the node, last first, and empty the list.
void DeleteNodeShadows(BSPNode* node, void* context = nullptr);
void DeleteNodeBeams(BSPNode* node, void* context = nullptr);
// The per-node step of the segment walk: triggers, then (when switched on) meshes,
// then the walk mesh; every hit shortens end.
bool NodeRayTest(BSPNode* node, const Vector* start, Vector* end, Vector* hit);

// Search-walk tests for BSPFindFirst, the item as context; false for a null node.
bool NodeHasLight(BSPNode* node, void* light);
bool NodeHasEmitter(BSPNode* node, void* emitter);
bool NodeHasProjection(BSPNode* node, void* projection);
bool NodeHasMesh(BSPNode* node, void* mesh);
bool NodeHasTrigger(BSPNode* node, void* trigger);
bool NodeHasWalkmesh(BSPNode* node, void* walkMesh);
bool NodeHasPart(BSPNode* node, void* part);
bool NodeHasObject(BSPNode* node, void* object);
