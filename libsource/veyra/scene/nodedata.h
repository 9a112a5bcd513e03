#pragma once

// What one BSP node of a tile scene holds: the lights, objects, meshes,
// emitters, shadow and beam volumes, triggers, other parts and grass bins filed
// there, its walk-mesh part and, for a tile's leaf, the tile record. The parts
// listed belong to their tile or object; the lists hold them unowned.

#include "veylist/list.h"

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

// The fields only: the filing code that sets walkMesh and tile is also the code
// that deletes them with the record.
struct nodedata {
    nodedata() = default;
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
