// Static vertex lighting: every vertex of a static mesh sums the colour of the
// static lights that reach it once, on the processor; a changed static light
// marks the leaves its sphere reaches, whose tile meshes are lit again.

#include "veyra/scene/staticlighting.h"

#include <cstdint>
#include <cstring>

#include "veyra/model/modeldata.h"
#include "veyra/render/material.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/nodedata.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/tiledata.h"
#include "veyra/scene/trianglebin.h"
#include "veyra/scene/vertexprimitive.h"

// One list for the whole program. MarkLightDirty adds a leaf only when it is not yet present, so
// overlapping lights do not cause a leaf to be lit twice in a pass.
List<BSPNode*> DirtyLightLeaves;

namespace {

constexpr int kVertexBufferKind = 0;
constexpr int kStaticUsage = 64;
constexpr int kLockWrite = 1;
constexpr int kLockReadCpuOnly = 24;
constexpr int kColorBytes = 4;
constexpr int kDirectionBytes = 12;
constexpr int kDirectionsRenderHint = 2;

// The hint the mesh draws with: its node's own, else its shared material's, else 1.
int RenderHintOf(const MdlNodeTriMesh* node, const Material* material) {
    if (node->renderHint != 0) return node->renderHint;
    if (material != nullptr && material->sharedMaterial != nullptr) return material->sharedMaterial->renderHint;
    return 1;
}

// The buffer holds at least `bytes` bytes (sizes checked in 64 bits).
bool Holds(int buffer, int64_t bytes) { return buffer != -1 && static_cast<int64_t>(veyBufferGetSize(buffer)) >= bytes; }

// Clearing ownsBuffer along with the handles makes the next EnsureLightBuffers call create new
// buffers instead of resizing freed ones.
void FreeLightBuffers(PartTriMesh* mesh) {
    veyBufferFree(mesh->ownedBuffer);
    veyBufferFree(mesh->extraBuffer);
    mesh->ownedBuffer = -1;
    mesh->extraBuffer = -1;
    mesh->ownsBuffer = 0;
}

// Makes the colour buffer (and the direction buffer when wanted) fit the
// vertex count; a buffer of an earlier, smaller vertex count grows.
void EnsureLightBuffers(PartTriMesh* mesh, int64_t vertexCount, bool directions) {
    // 100 vertices need 400 bytes of colour and 1200 bytes of direction.
    const auto colorBytes = static_cast<int>(vertexCount * kColorBytes);
    const auto directionBytes = static_cast<int>(vertexCount * kDirectionBytes);
    if (mesh->ownsBuffer == 0) {
        veyBufferCreate(kVertexBufferKind, colorBytes, kStaticUsage, 0, &mesh->ownedBuffer);
        // The direction buffer is created only together with the colour buffer; later calls grow
        // it if it exists.
        if (directions) veyBufferCreate(kVertexBufferKind, directionBytes, kStaticUsage, 0, &mesh->extraBuffer);
        mesh->ownsBuffer = 1;
        // The primitive is told whenever the set of buffers changes, here and when they are freed.
        if (mesh->vertexPrimitive != nullptr) mesh->vertexPrimitive->MarkDirty();
        return;
    }
    if (!Holds(mesh->ownedBuffer, colorBytes)) veyBufferResize(mesh->ownedBuffer, colorBytes);
    if (mesh->extraBuffer != -1 && !Holds(mesh->extraBuffer, directionBytes))
        veyBufferResize(mesh->extraBuffer, directionBytes);
}

const float* ReadVectors(int buffer, int64_t vertexCount) {
    // Null without a lock when the buffer is too small, so a caller may unlock only what came back
    // non-null.
    if (!Holds(buffer, vertexCount * 12)) return nullptr;
    return static_cast<const float*>(veyBufferLock(buffer, 0, 0, kLockReadCpuOnly));
}

int ToByte(float component) {
    // The negated test catches not-a-number as well as zero and below.
    if (!(component > 0.0f)) return 0;  // also for not a number
    if (component > 1.0f) component = 1.0f;
    // Rounds to nearest: 0.5 gives 128, and anything above 1 gives 255.
    return static_cast<int>(component * 255.0f + 0.5f);
}

// The lighting of one vertex at P with normal N: the colour sum and, in
// `direction`, the weighted light direction turned into the mesh's frame.
Vector LightVertex(const Vector& point, const Vector& normal, const Quaternion& inverseOrientation,
                   const Vector& selfIllumination, const List<PartLight*>& lights, Vector* direction) {
    Vector sum = selfIllumination;
    Vector accumulator;
    float total = 0.0f;
    for (PartLight* light : lights) {
        // A zero radius would divide by zero in the attenuation.
        if (light->radius == 0.0f) continue;
        const Vector toLight = light->worldPosition - point;
        float distance = toLight.Magnitude();
        // A light exactly on the vertex gets a tiny distance, so the division below stays finite.
        if (distance == 0.0f) distance = 1e-6f;
        // Falls in a straight line from 1 at the light to 0 at its radius and goes negative
        // beyond: distance 4 with radius 10 gives 0.6.
        const float attenuation = 1.0f - distance / light->radius;
        const Vector unit = (toLight * (1.0f / distance)).Normalized();
        // An ambient-only light shines on the vertex whichever way the normal points.
        const float facing = light->ambientOnly != 0 ? 1.0f : DotProduct(normal, unit);
        if (facing < 0.0f) continue;
        const Vector contribution = light->color * (facing * attenuation);
        // A light out of reach adds no colour but still goes on to the direction below, with the
        // smallest weight.
        if (attenuation > 0.0f) sum += contribution;
        // Facing counts a second time here, which favours lights met head-on. White light at
        // attenuation 0.6 and facing 0.5 contributes 0.3 a channel, and its weight is 0.9 * 0.5 =
        // 0.45.
        float weight = (contribution.x + contribution.y + contribution.z) * (facing > 0.0f ? facing : 0.0f);
        if (weight < 0.001f) weight = 0.001f;
        const Vector local = Quaternion::Rotate(inverseOrientation, toLight.Normalized());
        // A running weighted mean, made unit length after each light. The first light is taken as
        // it is, since there is nothing to mix it with.
        accumulator = total != 0.0f ? (local * weight + accumulator * total).Normalized() : local;
        total += weight;
    }
    *direction = accumulator;
    return sum;
}

void LightMeshList(const List<PartTriMesh*>& meshes, void* scene) {
    for (PartTriMesh* mesh : meshes) LightMeshFromScene(mesh, scene);
}

}  // namespace

// Red is the lowest byte, then green and blue, with alpha fixed at 255: (1, 0.5, 0) packs to
// 0xFF0080FF.
unsigned int PackVertexColor(float red, float green, float blue) {
    return 0xFF000000u + static_cast<unsigned int>(ToByte(blue)) * 0x10000u +
           static_cast<unsigned int>(ToByte(green)) * 0x100u + static_cast<unsigned int>(ToByte(red));
}

// Writes the vertex colours, and the light directions when the render hint wants them, from just
// the lights given. Lights are not filtered here, so choosing them is the caller's task.
void LightMeshVertices(PartTriMesh* mesh, const List<PartLight*>& lights) {
    if (mesh == nullptr) return;
    if (mesh->tile != nullptr && mesh->tile->meshesOnly != 0) return;
    MdlNodeTriMesh* node = MdlNode::AsTriMesh(mesh->node);
    if (node == nullptr || node->vertexCount <= 0 || node->render == 0) return;
    const int64_t vertexCount = node->vertexCount;
    const bool directions = RenderHintOf(node, mesh->material) == kDirectionsRenderHint;

    // Without light or self-illumination every vertex would be black, so the mesh gives up its own
    // buffers instead of storing zeros.
    if (lights.count == 0 && mesh->selfIllumColor == Vector{}) {
        if (mesh->ownsBuffer != 0) {
            FreeLightBuffers(mesh);
            if (mesh->vertexPrimitive != nullptr) mesh->vertexPrimitive->MarkDirty();
        }
        return;
    }
    // A node whose buffers do not cover its vertex count is not lit at all.
    if (!Holds(node->positionBuffer, vertexCount * 12) || !Holds(node->normalBuffer, vertexCount * 12)) return;
    EnsureLightBuffers(mesh, vertexCount, directions);

    Vector worldPosition;
    Quaternion worldOrientation;
    mesh->GetWorldTransform(&worldPosition, &worldOrientation);
    const Quaternion inverseOrientation = Quaternion::Inverse(worldOrientation);
    const float* positions = ReadVectors(node->positionBuffer, vertexCount);
    const float* normals = ReadVectors(node->normalBuffer, vertexCount);
    auto* colors = static_cast<uint8_t*>(veyBufferLock(mesh->ownedBuffer, 0, 0, kLockWrite));
    float* directionOut = nullptr;
    if (directions && Holds(mesh->extraBuffer, vertexCount * kDirectionBytes))
        directionOut = static_cast<float*>(veyBufferLock(mesh->extraBuffer, 0, 0, kLockWrite));

    // All three locks must have succeeded before a vertex is written; a missing direction buffer
    // only leaves the directions out.
    if (positions != nullptr && normals != nullptr && colors != nullptr) {
        for (int64_t v = 0; v < vertexCount; ++v) {
            const float* p = positions + v * 3;
            const float* n = normals + v * 3;
            // Only rotation and position are applied, so the result matches the world positions of
            // the lights for an unscaled mesh.
            const Vector point = Quaternion::Rotate(worldOrientation, Vector{p[0], p[1], p[2]}) + worldPosition;
            const Vector normal = Quaternion::Rotate(worldOrientation, Vector{n[0], n[1], n[2]});
            Vector direction;
            const Vector sum = LightVertex(point, normal, inverseOrientation, mesh->selfIllumColor, lights, &direction);
            const uint32_t packed = PackVertexColor(sum.x, sum.y, sum.z);
            std::memcpy(colors + v * kColorBytes, &packed, sizeof packed);  // the pool's words are little-endian
            if (directionOut != nullptr) {
                directionOut[v * 3] = direction.x;
                directionOut[v * 3 + 1] = direction.y;
                directionOut[v * 3 + 2] = direction.z;
            }
        }
    }

    // Each unlock mirrors a lock that succeeded.
    if (directionOut != nullptr) veyBufferUnlock(mesh->extraBuffer);
    if (colors != nullptr) veyBufferUnlock(mesh->ownedBuffer);
    if (normals != nullptr) veyBufferUnlock(node->normalBuffer);
    if (positions != nullptr) veyBufferUnlock(node->positionBuffer);
    if (mesh->vertexPrimitive != nullptr) mesh->vertexPrimitive->OnVertexColorsChanged();
}

// Picks the static lights whose sphere overlaps the mesh's bounding sphere and lights the mesh
// with them. The context must point to a Scene, since it is cast unchecked.
void LightMeshFromScene(PartTriMesh* mesh, void* context) {
    auto* scene = static_cast<Scene*>(context);
    if (mesh == nullptr || scene == nullptr || scene->lightManager == nullptr) return;
    MdlNodeTriMesh* node = MdlNode::AsTriMesh(mesh->node);
    if (node == nullptr || node->vertexCount == 0) return;
    Vector worldPosition;
    Quaternion worldOrientation;
    mesh->GetWorldTransform(&worldPosition, &worldOrientation);
    const Vector centre = worldPosition + Quaternion::Rotate(worldOrientation, node->center);
    List<PartLight*> reaching;
    for (PartLight* light : scene->lightManager->staticLights) {
        // Dynamic and black lights are left out, so a mesh reached only by those counts as unlit.
        if (light->isDynamic != 0 || light->color == Vector{}) continue;
        // A light of radius 10 reaches a mesh of radius 3 while their centres are less than 13
        // apart.
        if (light->radius + node->radius > (light->worldPosition - centre).Magnitude()) reaching.Add(light);
    }
    LightMeshVertices(mesh, reaching);
}

// Lights the node's own meshes and its walk mesh; the tile's parts are handled by
// LightNodeTileMeshes.
void LightNodeMeshes(BSPNode* node, void* scene) {
    if (node == nullptr || node->contents == nullptr) return;
    LightMeshList(node->contents->meshes, scene);
    if (node->contents->walkMesh != nullptr) LightMeshFromScene(node->contents->walkMesh, scene);
}

void LightNodeTileMeshes(BSPNode* node, void* scene) {
    if (node == nullptr || node->contents == nullptr || node->contents->tile == nullptr) return;
    // Parts that are not triangle meshes have no vertices to light and are passed over.
    for (Part* part : node->contents->tile->parts)
        if (PartTriMesh* mesh = part->AsTriMesh()) LightMeshFromScene(mesh, scene);
}

// Has the shape BSPVisitAll calls for; the second argument is unused, hence the null passed by
// RelightDirtyNodes.
void RefreshNodeGrassBins(BSPNode* node, void*) {
    if (node == nullptr || node->contents == nullptr) return;
    for (CVeyTriangleBin* bin : node->contents->grassBins)
        if (bin != nullptr) bin->RebuildBuilt();
}

// The last argument must be a PartLight, as it is cast unchecked. An object outside a scene has no
// leaves to mark.
void OnStaticLightChanged(CVeyObject* object, const char*, void* light) {
    auto* owner = static_cast<Gob*>(object);
    if (owner == nullptr || owner->scene == nullptr) return;
    owner->scene->MarkLightDirty(static_cast<PartLight*>(light));
}

// Only records the leaves within the light's radius; nothing is lit until RelightDirtyNodes runs.
void Scene::MarkLightDirty(PartLight* light) {
    if (light == nullptr || light->isDynamic != 0 || bspRoot == nullptr) return;
    List<BSPNode*> leaves;
    BSPCollectLeaves(bspRoot, light->worldPosition, light->radius, leaves);
    for (BSPNode* leaf : leaves)
        if (DirtyLightLeaves.IndexOf(leaf) < 0) DirtyLightLeaves.Add(leaf);
}

void Scene::RelightDirtyNodes() {
    for (int i = 0; i < DirtyLightLeaves.count; ++i) LightNodeTileMeshes(DirtyLightLeaves[i], this);
    // Once a leaf has been relit, the grass bins of the whole tree are refreshed, not just those
    // of the dirty leaves, and only after all tile meshes are done.
    if (DirtyLightLeaves.count > 0 && bspRoot != nullptr) BSPVisitAll(bspRoot, RefreshNodeGrassBins, nullptr);
}

bool Scene::AddGrassBin(CVeyTriangleBin* bin) {
    if (bspRoot == nullptr || bin == nullptr) return false;
    bin->centre = (bin->boxMin + bin->boxMax) * 0.5f;
    // Half the box diagonal, so the sphere encloses the box: from (0, 0, 0) to (2, 4, 4) the
    // diagonal is 6, the radius 3 and the centre (1, 2, 2).
    bin->radius = (bin->boxMax - bin->boxMin).Magnitude() / 2.0f;
    BSPNode* node = BSPFindNode(bspRoot, bin->centre, bin->radius);
    if (node != nullptr && node->contents != nullptr) node->contents->grassBins.Add(bin);
    // True tells that the centre and radius were set, not that a node took the bin.
    return true;
}
