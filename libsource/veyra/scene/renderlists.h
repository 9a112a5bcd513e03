#pragma once

// The per-frame render lists of tile scenes: one set for the whole program,
// filled by the visibility pass of the scene being rendered and drawn by its
// drawing passes. They hold pointers only and are emptied by count, so their
// arrays keep their capacity from frame to frame. Also the shadow-volume batch
// that stencil shadows of meshes are written into.

#include <cstdint>

#include "veylist/list.h"
#include "veymath/matrix.h"
#include "veymath/plane.h"
#include "veymath/vector.h"

class CVeyTriangleBin;
class Scene;
struct BSPNode;
struct Gob;
struct Part;
struct PartBeam;
struct PartEmitter;
struct PartShadow;
struct PartTrigger;
struct PartTriMesh;
struct TileData;

// The meshes of one texture bucket.
struct RenderBucket {
    List<PartTriMesh*> meshes;
};

// Indexed by texture bucket (a material's first-texture number).
extern List<RenderBucket> SolidMeshBuckets;
extern List<RenderBucket> FadingMeshBuckets;
extern List<PartTriMesh*> TileFadeMeshes;
extern List<PartTriMesh*> LitStaticMeshes;
extern List<PartShadow*> VisibleShadows;
extern List<PartBeam*> VisibleBeams;
extern List<PartEmitter*> VisibleEmitters;
extern List<PartTrigger*> VisibleTriggers;
extern List<Gob*> VisibleObjects;
extern List<CVeyTriangleBin*> VisibleGrassBins;
extern List<TileData*> FadeOutTiles;
extern List<TileData*> FadeInTiles;
// Nodes whose static vertex lighting is recomputed at the next visibility pass.
extern List<BSPNode*> DirtyLightLeaves;

// The bucket arrays never hold fewer than this many elements once used.
inline constexpr int kMinimumBucketCount = 5000;
// Grows both bucket arrays so that `bucket` is a valid index: a count of 0
// becomes 5000, then the count doubles until the index fits. Never shrinks.
void GrowRenderBuckets(int bucket);
// Appends the mesh to its bucket (its material's texture bucket, 0 without one).
void AddToBucket(List<RenderBucket>& buckets, PartTriMesh* mesh);
// The bucket number of a mesh: its material's texture bucket, 0 without a material.
int MeshBucket(PartTriMesh* mesh);

// Removes a dying object from VisibleObjects when it is there, so that an
// object deleted between the visibility pass and the drawing passes is not drawn.
void ForgetVisibleObject(Gob* object);
// Removes a dying emitter from VisibleEmitters when it is there.
void ForgetVisibleEmitter(PartEmitter* emitter);

// Shadow-volume batch: two pooled buffers of 65520 sixteen-bit indices and
// 65520 positions (three floats each), and one index count per entry.
inline constexpr int kShadowBatchCapacity = 65520;
// Counts written so far and both buffers locked for writing (made on first use).
void ShadowBatchBegin(Scene* scene);
// The next free position (three floats each) and index; null outside a batch.
float* ShadowBatchVertices(Scene* scene);
uint16_t* ShadowBatchIndices(Scene* scene);
void ShadowBatchAddVertices(Scene* scene, int n);
void ShadowBatchAddIndices(Scene* scene, int n);
// Appends one entry of n indices.
void ShadowBatchAddCount(Scene* scene, int n);
// Makes room for an entry of `edges` silhouette edges (six indices and at most
// six positions each): unlocks, draws and begins again when the batch would
// reach 65521. False when the entry does not fit even an empty batch (or no
// batch is open): the caller then writes nothing for it.
bool ShadowBatchReserve(Scene* scene, int edges);
// Uploads both buffers.
void ShadowBatchUnlock(Scene* scene);
// Draws every entry twice, increment on depth fail through clockwise faces
// and decrement through counter-clockwise ones.
void ShadowBatchFlush(Scene* scene);

// Adds the shadow volume of every mesh of the object's part tree for the light
// to the scene's shadow-volume batch (the part renderer's routine).
void CastPartTreeShadowVolume(Gob* object, Part* root, const Matrix4x4& transform, const Vector& lightPosition,
                              float lightRadius, const Plane& capPlane);
