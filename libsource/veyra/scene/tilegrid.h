#pragma once

// The tile side of a scene: how a placed tile's parts are built from its model,
// flattened into world coordinates, merged, sorted into the tile record and
// measured. The scene operations of the tile grid use these; tests reach them
// directly.

#include "veylist/list.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

class CVeyObject;
class Scene;
struct Gob;
struct MdlNode;
struct MdlNodeTriMesh;
struct Part;
struct PartTriMesh;
struct TileData;

// A node's vertex count is signed 16-bit and its indices are 16-bit: a group of
// merged meshes stays below this many vertices.
inline constexpr int kMaxMergedVertices = 32768;
// Reference parts expanded inside referenced models at most this deep.
inline constexpr int kMaxTileReferenceDepth = 8;

// Loads the model and fills `parts` with its parts in world coordinates; the
// tile's animated object, or null (also when the model cannot be loaded).
Gob* BuildTileParts(const char* modelName, const Vector& position, const Quaternion& orientation, int rotation,
                    int meshesOnly, List<Part*>* parts);
// Moves the tree's parts into world coordinates and lists them breadth first,
// root first; with an object, its animated child stays on the object's root.
void FlattenPartTree(Gob* object, Part* root, List<Part*>* parts, const Vector& position,
                     const Quaternion& orientation);
// Makes the object the tile's own, places it and puts it into the scene.
void AttachTileObject(Scene* scene, TileData* tile, Gob* object, const Vector& position,
                      const Quaternion& orientation);
// Whether the two mesh nodes may be drawn as one.
bool TileMeshesCompatible(const MdlNodeTriMesh* a, const MdlNodeTriMesh* b);
// Sorts the mergeable meshes into groups (each below kMaxMergedVertices) and
// leaves the other parts, in order, in the list. Meshes without vertices leave
// the list and are deleted.
void GroupCompatibleMeshes(List<Part*>* parts, List<List<PartTriMesh*>>* groups);
// Merges every group of more than one mesh into its first mesh; the list becomes
// the other parts, then per group its first mesh followed by the merged ones.
void MergeTileMeshes(List<Part*>* parts);
// Sorts the parts into the record, last first: markers, fade meshes and the parts
// kept by the scene; the rest are deleted.
void DistributeTileParts(Scene* scene, List<Part*>* parts, TileData* tile, const char* modelName, int meshesOnly);
// The part named after the model's main lights or source markers becomes that
// entry of the record; true when the name matched.
bool MatchTileLightPart(Part* part, TileData* tile, const char* modelName);
// The mesh's world box, vertices rounded to 0.001.
void ComputeMeshWorldBounds(PartTriMesh* mesh);
// Turns the textures of the tree's meshes that rotate with the tile.
void SetTileMeshTextureRotation(Part* root, int rotation);
// Gives every reference part the part tree of its model as its last child.
void AttachReferencedModels(Part* root);
// Depth first, exact and case-sensitive name.
MdlNode* FindNodeByName(MdlNode* root, const char* name);
// Each component to the nearest multiple of step.
Vector RoundVectorToStep(const Vector& value, float step);

// The tile-texture replacement: the first texture of the tile at the position
// that is the old texture becomes the new one; true when one changed.
bool VeyReplaceSceneTexture(Scene* scene, const Vector* position, const char* newName, const char* oldName);
