// The program-wide render lists, the texture buckets and the shadow-volume batch.

#include "veyra/scene/renderlists.h"

#include "veyra/render/material.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

// Keeps the program-wide lists that drawing works from, files meshes under their texture bucket,
// and gathers shadow volumes into one index and one position buffer per scene. The batch state
// lives in the scene: handles, locked pointers, two running counts and one index count per entry.
// A caller begins the batch, reserves room for an entry, writes at the free places, then adds what
// it wrote to the counts. Unlocking comes before the flush, which draws the entries in order.
List<RenderBucket> SolidMeshBuckets;
List<RenderBucket> FadingMeshBuckets;
List<PartTriMesh*> TileFadeMeshes;
List<PartTriMesh*> LitStaticMeshes;
List<PartShadow*> VisibleShadows;
List<PartBeam*> VisibleBeams;
List<PartEmitter*> VisibleEmitters;
List<PartTrigger*> VisibleTriggers;
List<Gob*> VisibleObjects;
List<CVeyTriangleBin*> VisibleGrassBins;
List<TileData*> FadeOutTiles;
List<TileData*> FadeInTiles;

namespace {

// Scene buffer slots and counters of the batch.
constexpr int kIndexSlot = 0;
constexpr int kPositionSlot = 1;
// The counters are numbered the other way round from the buffer slots (positions are 0 here, 1
// there), so the two sets of constants must not be mixed.
constexpr int kPositionCount = 0;
constexpr int kIndexCount = 1;
constexpr int kIndexBytes = kShadowBatchCapacity * 2;
constexpr int kPositionBytes = kShadowBatchCapacity * 12;
// One past the capacity, so the >= tests in ShadowBatchReserve still accept a batch filled to
// exactly 65520.
constexpr int kBatchLimit = kShadowBatchCapacity + 1;
constexpr int kIndicesPerEdge = 6;
constexpr int kStaticUsage = 2;
constexpr int kLockWrite = 1;
constexpr int kTriangles = 3;

// Bucket 12000 in an unused array takes the size from 5000 through 10000 to 20000.
void GrowBuckets(List<RenderBucket>& buckets, int bucket) {
    if (bucket < buckets.count) return;
    int wanted = buckets.count == 0 ? kMinimumBucketCount : buckets.count;
    while (bucket >= wanted) wanted *= 2;
    const int old = buckets.count;
    buckets.SetCount(wanted);
    // Only the new tail is emptied; meshes already filed in the lower buckets stay.
    for (int i = old; i < wanted; ++i) buckets[i].meshes.count = 0;
}

bool BatchOpen(const Scene* scene) {
    return scene != nullptr && scene->shadowBatchPointers[kIndexSlot] != nullptr &&
           scene->shadowBatchPointers[kPositionSlot] != nullptr;
}

}  // namespace

void GrowRenderBuckets(int bucket) {
    if (bucket < 0) return;
    GrowBuckets(SolidMeshBuckets, bucket);
    GrowBuckets(FadingMeshBuckets, bucket);
}

int MeshBucket(PartTriMesh* mesh) {
    if (mesh == nullptr || mesh->material == nullptr) return 0;
    const int bucket = mesh->material->GetTextureBucket();
    // A negative bucket number also becomes 0, so the result can be used as an index.
    return bucket > 0 ? bucket : 0;
}

void AddToBucket(List<RenderBucket>& buckets, PartTriMesh* mesh) {
    const int bucket = MeshBucket(mesh);
    // Grows only the two program-wide arrays, so the list passed in must be one of them for the
    // index below to be valid.
    GrowRenderBuckets(bucket);
    buckets[bucket].meshes.Add(mesh);
}

void ForgetVisibleObject(Gob* object) {
    if (object != nullptr && VisibleObjects.IndexOf(object) >= 0) VisibleObjects.Remove(object);
}

void ForgetVisibleEmitter(PartEmitter* emitter) {
    if (emitter != nullptr && VisibleEmitters.IndexOf(emitter) >= 0) VisibleEmitters.Remove(emitter);
}

// Resets the counts without drawing, so entries still waiting must be flushed first or they are
// lost.
void ShadowBatchBegin(Scene* scene) {
    if (scene == nullptr) return;
    scene->shadowBatchCounts[kPositionCount] = 0;
    scene->shadowBatchCounts[kIndexCount] = 0;
    scene->shadowBatchEntries.count = 0;
    int& indices = scene->bufferHandles[kIndexSlot];
    int& positions = scene->bufferHandles[kPositionSlot];
    if (indices == -1) veyBufferCreate(1, kIndexBytes, kStaticUsage, 0, &indices);
    if (positions == -1) veyBufferCreate(0, kPositionBytes, kStaticUsage, 0, &positions);
    scene->shadowBatchPointers[kIndexSlot] = veyBufferLock(indices, 0, 0, kLockWrite);
    scene->shadowBatchPointers[kPositionSlot] = veyBufferLock(positions, 0, 0, kLockWrite);
}

// The pointer moves on only through ShadowBatchAddVertices; without that call the next entry
// overwrites this one.
float* ShadowBatchVertices(Scene* scene) {
    if (!BatchOpen(scene)) return nullptr;
    return static_cast<float*>(scene->shadowBatchPointers[kPositionSlot]) +
           3 * scene->shadowBatchCounts[kPositionCount];
}

uint16_t* ShadowBatchIndices(Scene* scene) {
    if (!BatchOpen(scene)) return nullptr;
    return static_cast<uint16_t*>(scene->shadowBatchPointers[kIndexSlot]) + scene->shadowBatchCounts[kIndexCount];
}

void ShadowBatchAddVertices(Scene* scene, int n) {
    if (scene != nullptr && n > 0) scene->shadowBatchCounts[kPositionCount] += n;
}

void ShadowBatchAddIndices(Scene* scene, int n) {
    if (scene != nullptr && n > 0) scene->shadowBatchCounts[kIndexCount] += n;
}

void ShadowBatchAddCount(Scene* scene, int n) {
    if (scene != nullptr && n > 0) scene->shadowBatchEntries.Add(n);
}

bool ShadowBatchReserve(Scene* scene, int edges) {
    if (!BatchOpen(scene) || edges < 0) return false;
    // Widened to 64 bits so that a huge edge count cannot overflow the product.
    const int64_t need = static_cast<int64_t>(kIndicesPerEdge) * edges;
    if (need + scene->shadowBatchCounts[kIndexCount] >= kBatchLimit ||
        need + scene->shadowBatchCounts[kPositionCount] >= kBatchLimit) {
        // This relocks the buffers, so callers must fetch their write pointers after reserving,
        // not before.
        ShadowBatchUnlock(scene);
        ShadowBatchFlush(scene);
        ShadowBatchBegin(scene);
    }
    // 10920 edges need 65520 indices and fit; 10921 need 65526 and fail, though the earlier
    // entries have been drawn by then. The lock is tested again because reopening may not have
    // given both pointers.
    return need < kBatchLimit && BatchOpen(scene);
}

void ShadowBatchUnlock(Scene* scene) {
    if (scene == nullptr) return;
    veyBufferUnlock(scene->bufferHandles[kIndexSlot]);
    veyBufferUnlock(scene->bufferHandles[kPositionSlot]);
    scene->shadowBatchPointers[kIndexSlot] = nullptr;
    scene->shadowBatchPointers[kPositionSlot] = nullptr;
}

// Leaves the entries and counts in place; ShadowBatchBegin is what empties them.
void ShadowBatchFlush(Scene* scene) {
    if (scene == nullptr) return;
    const int indices = scene->bufferHandles[kIndexSlot];
    const int positions = scene->bufferHandles[kPositionSlot];
    int first = 0;
    for (const int n : scene->shadowBatchEntries) {
        veyPositionPointer(12, positions);
        veyFrontFace(0);
        veyStencilOp(0, 3, 0);
        veyDrawElements(kTriangles, n, first, indices);
        veyPositionPointer(12, positions);
        veyFrontFace(1);
        veyStencilOp(0, 4, 0);
        veyDrawElements(kTriangles, n, first, indices);
        // Entries lie back to back in the index buffer: after one of 36 indices the next starts at
        // 36. The counts must therefore be added in the order the indices were written.
        first += n;
    }
}
