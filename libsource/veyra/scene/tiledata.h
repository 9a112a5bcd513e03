#pragma once

// One placed tile of a tile scene. The BSP leaf that holds the tile position
// owns the record; the record owns its tile object, its parts are deleted by
// the scene when the tile is removed or the scene goes.

#include "veylist/list.h"
#include "veymath/vector.h"

struct Gob;
struct Part;
struct PartLight;
struct PartTriMesh;

struct TileData {
    TileData() = default;
    // Deletes the tile object and the record's own fade meshes, each giving back
    // the model use it holds.
    ~TileData();
    TileData(const TileData&) = delete;
    TileData& operator=(const TileData&) = delete;

    PartLight* mainLight1 = nullptr;
    PartLight* mainLight2 = nullptr;
    Part* sourceMarker1 = nullptr;
    Part* sourceMarker2 = nullptr;
    Gob* sourceLight1 = nullptr;
    Gob* sourceLight2 = nullptr;
    List<Part*> parts;
    Gob* tileObject = nullptr;  // owned
    Vector position;
    int meshesOnly = 0;  // non-zero: no static vertex lighting nor static shadows
    Vector boundsMin{1e6f, 1e6f, 1e6f};
    Vector boundsMax{1e6f, 1e6f, 1e6f};
    float alpha = 1.0f;
    float nextAlpha = 1.0f;
    float fadeTimer = 0.0f;
    List<TileData*> neighbours;
    List<PartTriMesh*> replacementMeshes;
    List<PartTriMesh*> neighbourMeshes;
    List<PartTriMesh*> fadeMeshes;
    int fadeDecision = 4;
};
