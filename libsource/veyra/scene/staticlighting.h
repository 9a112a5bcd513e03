#pragma once

// Static vertex lighting of tile and other static meshes: per-vertex colours
// summed from the static lights that reach a mesh, and per-vertex light
// directions for normal-mapped meshes, kept in the mesh part's vertex-colour
// buffer and its static-light-direction buffer.

#include "veylist/list.h"

class CVeyObject;
struct BSPNode;
struct PartLight;
struct PartTriMesh;

// The nodes whose tile meshes are lit again at the next visibility pass; that
// pass empties the list after relighting.
extern List<BSPNode*> DirtyLightLeaves;

// Lights one mesh with the given lights (in order); with no light and a black
// self-illumination its buffers are freed instead.
void LightMeshVertices(PartTriMesh* mesh, const List<PartLight*>& lights);
// The mesh with the scene's static lights whose sphere overlaps its node's sphere.
void LightMeshFromScene(PartTriMesh* mesh, void* scene);
// Every mesh filed at the node and its walk mesh; `scene` is the Scene (a BSPVisitAll step).
void LightNodeMeshes(BSPNode* node, void* scene);
// The mesh parts of the node's tile record; nothing without contents or tile.
void LightNodeTileMeshes(BSPNode* node, void* scene);
// Rebuilds every built triangle list of the node's grass bins, for new colours.
void RefreshNodeGrassBins(BSPNode* node, void* context = nullptr);
// An "AnimateStaticLight" handler: marks the light's leaves dirty in the object's scene.
void OnStaticLightChanged(CVeyObject* object, const char* event, void* light);

// Packs a colour of components 0..1 (clamped) as 0xFF000000 + blue << 16 + green << 8 + red.
unsigned int PackVertexColor(float red, float green, float blue);
