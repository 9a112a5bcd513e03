// Stencil shadow volumes: the light taken into each part's space, the
// silhouette of the faces that face it, the extrusion of the silhouette
// vertices away from the light, and the triangle strip that joins them.
// Volumes go into the scene's shadow batch, or into a collector from which
// static shadow and beam parts keep their own buffers.

#include <cmath>
#include <cstring>
#include <vector>

#include "veymath/geometry.h"
#include "veymath/matrix.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/part.h"
#include "veyra/scene/partrender.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/vertexprimitive.h"

// The scene's shadow-volume batch.
float* ShadowBatchVertices(Scene* scene);
// Indices are 16 bits wide, so a point number in the batch has to stay below 65536.
uint16_t* ShadowBatchIndices(Scene* scene);
void ShadowBatchAddVertices(Scene* scene, int n);
void ShadowBatchAddIndices(Scene* scene, int n);
void ShadowBatchAddCount(Scene* scene, int n);
// Asked before anything is written; on false the caster returns without touching the batch.
bool ShadowBatchReserve(Scene* scene, int edges);

namespace {

constexpr int kCapLighting = 5;
constexpr int kBlendSourceAlpha = 0;
constexpr int kBlendOne = 2;
constexpr int kStencilKeep = 0;
constexpr int kStencilIncrement = 3;
constexpr int kStencilDecrement = 4;
constexpr int kWindingClockwise = 0;
constexpr int kWindingCounterClockwise = 1;
constexpr int kPrimitiveStrip = 4;
constexpr int kLockWrite = 1;
constexpr int kLockCpuOnly = 24;
// Near points are pushed this far past their vertex, away from the light, so the volume starts
// just behind the surface that casts it.
constexpr float kNearOffset = 0.1f;
// Used only for the cap plane of a beam in BuildVolume.
constexpr float kBeamNearOffset = 20.0f;

// The shared index buffer of every collector, kept on the processor side.
int g_collectorIndices = -1;

// Every collector writes into this one buffer, and a fresh collector starts again at index 0. Its
// contents therefore last only until the next collection, and BuildVolume copies them out straight
// after the cast.
int CollectorIndexBuffer() {
    if (g_collectorIndices == -1 || veyBufferGetSize(g_collectorIndices) != kShadowCollectorBytes)
        g_collectorIndices = veyBufferCreate(1, kShadowCollectorBytes, 0, 0, nullptr);
    return g_collectorIndices;
}

// Signed distance: positive means beyond the cap, where volume points get cut.
float Distance(const Plane& plane, const Vector& p) { return DotProduct(plane.normal, p) + plane.d; }

// Moves p onto the plane along the line from the light when it lies beyond it.
Vector ClipToPlane(const Plane& plane, const Vector& light, const Vector& p) {
    if (Distance(plane, p) <= 0.0f) return p;
    const Vector direction = p - light;
    const float along = DotProduct(plane.normal, direction);
    // The line runs parallel to the plane and never meets it; the point is kept, which avoids a
    // division by zero.
    if (along == 0.0f) return p;
    // Solves n.(light + t * direction) + d = 0 for t. With the light at z = 10, p at z = -5,
    // normal (0, 0, -1) and d = -0.1, along is 15 and t is 10.1 / 15, which puts the point at z =
    // -0.1.
    const float t = -(DotProduct(plane.normal, light) + plane.d) / along;
    return light + direction * t;
}

// The positions the mesh is drawn with: an animated or dangly mesh's own copy, else the node's.
int PositionBuffer(PartTriMesh* part, MdlNodeTriMesh* mesh) {
    // The silhouette has to be extruded from the positions on screen, or the shadow of a moving
    // mesh would keep its rest pose. A handle of -1 falls through to the next choice.
    if (VertexPrimitive* primitive = part->vertexPrimitive) {
        if (VertexPrimitiveAnim* anim = primitive->AsAnim(); anim != nullptr && anim->positionBuffer != -1)
            return anim->positionBuffer;
        if (VertexPrimitiveDangly* dangly = primitive->AsDangly(); dangly != nullptr && dangly->positionBuffer != -1)
            return dangly->positionBuffer;
    }
    return mesh->positionBuffer;
}

// Makes the volume of a beaming mesh visible: colour writes on, white at 0.2 alpha, and no stencil
// writes, so it leaves no shadow mark.
void ShadowFillState() {
    veyBlendFunc(kBlendSourceAlpha, kBlendOne);
    veyColorMask(true, true, true, true);
    veyDisable(kCapLighting);
    veyColor4f(1.0f, 1.0f, 1.0f, 0.2f);
    veyStencilMask(0);
}

// The rigid matrix's inverse applied to a point and a plane.
Vector InverseRigidPoint(const Matrix4x4& m, const Vector& p) {
    const Vector d{p.x - m.m[12], p.y - m.m[13], p.z - m.m[14]};
    // Dot products with the matrix's columns multiply by its transpose, which equals the inverse
    // only for a pure rotation. A scaled matrix would give a wrong point.
    return {m.m[0] * d.x + m.m[1] * d.y + m.m[2] * d.z, m.m[4] * d.x + m.m[5] * d.y + m.m[6] * d.z,
            m.m[8] * d.x + m.m[9] * d.y + m.m[10] * d.z};
}

}  // namespace

// Order matters: scale, then rotate, then move. ApplyInverse undoes the same steps backwards.
Vector PartTransform::Apply(const Vector& local) const {
    return position + Quaternion::Rotate(orientation, local * scale);
}

Vector PartTransform::ApplyInverse(const Vector& world) const {
    const Vector turned = Quaternion::Rotate(Quaternion::Inverse(orientation), world - position);
    // A zero scale cannot be undone, so the division is left out and the result stays finite.
    return scale != 0.0f ? turned * (1.0f / scale) : turned;
}

// Places a child given in this transform's space. With no rotation, a parent at x = 10 with scale
// 2 puts a child at x = 1 with scale 3 at x = 12 with scale 6.
PartTransform PartTransform::Then(const Vector& childPosition, const Quaternion& childOrientation,
                                  float childScale) const {
    PartTransform out;
    out.position = Apply(childPosition);
    out.orientation = Quaternion::Multiply(orientation, childOrientation);
    out.scale = scale * childScale;
    return out;
}

Plane PartTransform::PlaneToLocal(const Plane& world) const {
    // n.(P + R s x) + d = s (R^T n).x + (n.P + d); divide by s to keep a unit normal.
    Plane local;
    local.normal = Quaternion::Rotate(Quaternion::Inverse(orientation), world.normal);
    // With normal (0, 0, -1), d = -0.1, a part at z = 4, scale 2 and no rotation, the local d is
    // (-4 - 0.1) / 2 = -2.05. Local z = -2.05 maps back to world z = -0.1.
    local.d = DotProduct(world.normal, position) + world.d;
    if (scale != 0.0f) local.d /= scale;
    return local;
}

// Writes one silhouette edge as six strip indices, four triangles: near cap, two for the side, far
// cap. na and nb count from 1, and each vertex owns two points, near then far; the two cap points
// follow all n pairs. With base 0, n = 3 and edge 0 from vertex 1 to 2, the result is 6, 0, 2, 1,
// 3, 7.
void ShadowEdgeIndices(int edge, int na, int nb, int n, int base, uint16_t out[6]) {
    const int nearCap = base + 2 * n;
    const int farCap = base + 2 * n + 1;
    const int aNear = base + 2 * na - 2, aFar = base + 2 * na - 1;
    const int bNear = base + 2 * nb - 2, bFar = base + 2 * nb - 1;
    const int even[6] = {nearCap, aNear, bNear, aFar, bFar, farCap};
    // Odd edges run backwards, so neighbouring edges meet at the same cap point and the two
    // joining triangles have no area. Six indices an edge also keep the strip's winding the same
    // from edge to edge.
    const int odd[6] = {farCap, bFar, aFar, bNear, aNear, nearCap};
    const int* chosen = edge % 2 == 0 ? even : odd;
    // The cast drops high bits, so base + 2 * n + 1 must fit in 16 bits.
    for (int i = 0; i < 6; ++i) out[i] = static_cast<uint16_t>(chosen[i]);
}

// True as soon as one corner of the box lies on the positive side of the plane; false only when
// all eight lie on it or behind it. The bits of the corner number pick the maximum for x, y and z,
// so corner 5 is max x, min y, max z.
bool ShadowVolumeUsesDepthPass(const Vector& boxMin, const Vector& boxMax, const Plane& plane) {
    for (int corner = 0; corner < 8; ++corner) {
        const Vector p{(corner & 1) ? boxMax.x : boxMin.x, (corner & 2) ? boxMax.y : boxMin.y,
                       (corner & 4) ? boxMax.z : boxMin.z};
        if (Distance(plane, p) > 0.0f) return true;
    }
    return false;
}

// One shared set of hooks, made on the first call. PartShadow::Draw treats an unset frustumPlane
// as a reason to use the depth-pass method.
PartRenderCameraHooks& PartRenderCamera() {
    static PartRenderCameraHooks hooks;
    return hooks;
}

// Moves the light and cap plane into the matrix's frame, then lets the tree walk start from the
// object's world placement. Without an object the walk starts from a default transform and uses
// the current scene. The light radius becomes the extrusion length.
void CastPartTreeShadowVolume(Gob* object, Part* root, const Matrix4x4& transform, const Vector& lightPosition,
                              float lightRadius, const Plane& capPlane) {
    if (root == nullptr) return;
    Scene* scene = object != nullptr && object->scene != nullptr ? object->scene : CurrentScene;
    // The light and the cap plane in the frame the matrix places the object in.
    const Vector light = InverseRigidPoint(transform, lightPosition);
    Plane cap;
    cap.normal = Vector{transform.m[0] * capPlane.normal.x + transform.m[1] * capPlane.normal.y + transform.m[2] * capPlane.normal.z,
                        transform.m[4] * capPlane.normal.x + transform.m[5] * capPlane.normal.y + transform.m[6] * capPlane.normal.z,
                        transform.m[8] * capPlane.normal.x + transform.m[9] * capPlane.normal.y + transform.m[10] * capPlane.normal.z};
    // Putting R x + t into n.p + d leaves n.t as the addition to d, while the normal is only
    // rotated.
    cap.d = capPlane.d + DotProduct(capPlane.normal, Vector{transform.m[12], transform.m[13], transform.m[14]});
    PartTransform base;
    if (object != nullptr) {
        base.position = object->GetWorldPosition();
        base.orientation = object->GetWorldOrientation();
        base.scale = object->scale;
    }
    CastPartTreeShadowVolumes(object, root, base, light, lightRadius, cap, scene);
}

void CastPartTreeShadowVolumes(Gob* object, Part* root, const PartTransform& toWorld, const Vector& lightPosition,
                               float extrusion, const Plane& capPlane, Scene* scene) {
    (void)object;
    struct Item {
        Part* part;
        PartTransform parentToWorld;
    };
    // An explicit stack replaces recursion. Each entry carries its parent's finished transform, so
    // parts can be handled without looking back up the tree.
    std::vector<Item> pending{{root, toWorld}};
    while (!pending.empty()) {
        const Item item = pending.back();
        pending.pop_back();
        Part* part = item.part;
        // An invisible part is dropped before its children are pushed, so its whole subtree casts
        // nothing.
        if (part->visible == 0) continue;
        const PartTransform here = item.parentToWorld.Then(part->position, part->orientation, part->scale);
        ShadowCast cast;
        cast.toWorld = here;
        // Light and cap go into the part's own space, where the mesh's face planes and vertices
        // are; the results go back through toWorld.
        cast.light = here.ApplyInverse(lightPosition);
        cast.extrusion = extrusion;
        cast.clip = here.PlaneToLocal(capPlane);
        cast.scene = scene;
        if (part->AsTriMesh() != nullptr) {
            MdlNodeTriMesh* node = MdlNode::AsTriMesh(part->node);
            // Must come before the cast, since the state applies to what the beaming mesh draws.
            if (node != nullptr && node->beaming != 0) ShadowFillState();
        }
        part->CastShadowVolume(cast);
        // Pushed in reverse, so the first child is popped first and parts are visited in tree
        // order.
        for (int i = part->children.count - 1; i >= 0; --i) pending.push_back({part->children[i], here});
    }
}

void PartTriMesh::CastShadowVolume(const ShadowCast& cast) {
    // No collector means the volume goes to the scene's batch in world space.
    CastShadowVolumeInto(cast, nullptr);
}

// Builds the volume in three steps: find the edges between faces turned to the light and faces
// turned away, let ExtrudeSilhouette make a near and a far point for each vertex on them, then
// index every edge together with two shared cap points. Returns the number of edges, or 0 when no
// complete volume was made. A collector receives points in part space, the batch in world space.
int PartTriMesh::CastShadowVolumeInto(const ShadowCast& cast, CVeyShadowData* collector) {
    MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(node);
    if (mesh == nullptr || (mesh->shadow == 0 && mesh->beaming == 0) || mesh->vertexCount <= 0) return 0;
    // The cap points lie on the ray from the light through the part's origin. With the light at z
    // = 10 and an extrusion of 25, the near cap is at z = -0.1 and the far cap at z = -15.
    const Vector direction = (-cast.light).Normalized();
    Vector nearPoint = direction * kNearOffset;
    Vector farPoint = cast.light + direction * cast.extrusion;
    if (mesh->beaming == 0) {
        const bool nearBeyond = Distance(cast.clip, nearPoint) > 0.0f;
        const bool farBeyond = Distance(cast.clip, farPoint) > 0.0f;
        // Both ends beyond the cap plane leave nothing to draw; with one end beyond, that end
        // moves to where the ray crosses the plane. Beaming meshes are not cut.
        if (nearBeyond && farBeyond) return 0;
        if (nearBeyond || farBeyond) {
            const Vector cut = IntersectLinePlane(cast.clip.normal, cast.clip.d, nearPoint, farPoint);
            (nearBeyond ? nearPoint : farPoint) = cut;
        }
    }
    const int vertexCount = mesh->vertexCount;
    // Faces past the limit are ignored. Edges that border them count as open, by the neighbour
    // test below.
    const int faceCount = mesh->faces.count < kMaxShadowFaces ? mesh->faces.count : kMaxShadowFaces;
    std::vector<float> distances(static_cast<size_t>(faceCount));
    // Zero or positive means the face is turned to the light, negative that it is turned away.
    for (int f = 0; f < faceCount; ++f) distances[f] = DotProduct(mesh->faces[f].normal, cast.light) + mesh->faces[f].distance;
    std::vector<uint8_t> marked(static_cast<size_t>(vertexCount), 0);
    std::vector<std::pair<int, int>> edges;
    for (int f = 0; f < faceCount; ++f) {
        // Only faces turned to the light give edges, so an edge between a lit and an unlit face is
        // taken once, in the lit face's vertex order. That order sets the winding of the volume's
        // sides.
        if (distances[f] < 0.0f) continue;
        const MaxFace& face = mesh->faces[f];
        for (int e = 0; e < 3; ++e) {
            const int neighbour = face.adjacentFaces[e];
            // A missing neighbour makes the edge a border. Otherwise the signs decide: 2 and -3
            // give -6, a silhouette, while 2 and 3 give 6, an inner edge.
            const bool silhouette = neighbour < 0 || neighbour >= faceCount ||
                                    distances[neighbour] * distances[f] <= 0.0f;
            if (!silhouette) continue;
            const int a = face.vertexIndices[e];
            const int b = face.vertexIndices[(e + 1) % 3];
            if (a < 0 || a >= vertexCount || b < 0 || b >= vertexCount) continue;
            // A vertex shared by several edges is marked once and extruded once; the numbers array
            // later leads each edge to its points.
            marked[a] = marked[b] = 1;
            edges.emplace_back(a, b);
        }
    }
    if (edges.empty()) return 0;
    const int edgeCount = static_cast<int>(edges.size());
    if (collector == nullptr && (cast.scene == nullptr || !ShadowBatchReserve(cast.scene, edgeCount))) return 0;
    std::vector<int> numbers(static_cast<size_t>(vertexCount), 0);
    // Both bases must be read before the extrusion and the count updates, as they name the first
    // point this mesh adds.
    const int base = collector != nullptr ? collector->points.count : 0;
    const int batchBase = collector == nullptr ? cast.scene->shadowBatchCounts[0] : 0;
    const int n = ExtrudeSilhouette(cast, marked.data(), collector, numbers.data());
    if (n <= 0) return 0;
    // The two cap points follow the vertices' points.
    if (collector != nullptr) {
        collector->points.Add(nearPoint);
        collector->points.Add(farPoint);
    } else {
        // Each extruded vertex fills six floats, so with n = 4 the near cap starts at float 24 and
        // the far cap at 27.
        float* out = ShadowBatchVertices(cast.scene) + 6 * n;
        const Vector worldNear = cast.toWorld.Apply(nearPoint);
        const Vector worldFar = cast.toWorld.Apply(farPoint);
        std::memcpy(out, &worldNear, 12);
        std::memcpy(out + 3, &worldFar, 12);
        // Two points for each vertex and two for the caps; the next mesh's base depends on this
        // count.
        ShadowBatchAddVertices(cast.scene, 2 * n + 2);
    }
    uint16_t* indices;
    if (collector != nullptr) {
        collector->indexBuffer = CollectorIndexBuffer();
        indices = static_cast<uint16_t*>(veyBufferLock(collector->indexBuffer, 0, 0, kLockCpuOnly));
        if (indices == nullptr) return 0;
        // Several meshes may cast into one collector, so new indices go behind the earlier ones.
        indices += collector->indexCount;
    } else {
        indices = ShadowBatchIndices(cast.scene);
    }
    const int first = collector != nullptr ? base : batchBase;
    for (int e = 0; e < edgeCount; ++e)
        ShadowEdgeIndices(e, numbers[edges[e].first], numbers[edges[e].second], n, first, indices + 6 * e);
    if (collector != nullptr) {
        veyBufferUnlock(collector->indexBuffer);
        collector->indexCount += 6 * edgeCount;
        collector->edgeCount += edgeCount;
    } else {
        ShadowBatchAddIndices(cast.scene, 6 * edgeCount);
        ShadowBatchAddCount(cast.scene, 6 * edgeCount);
    }
    return edgeCount;
}

// Turns each marked vertex into a near and a far point and numbers them from 1 in vertex order; 0
// in numbers means not extruded. The caller must pass numbers zeroed and one entry for each mesh
// vertex. Returns how many vertices were extruded.
int PartTriMesh::ExtrudeSilhouette(const ShadowCast& cast, const uint8_t* marked, CVeyShadowData* collector,
                                   int* numbers) {
    MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(node);
    if (mesh == nullptr || marked == nullptr) return 0;
    const int handle = PositionBuffer(this, mesh);
    const auto* positions = static_cast<const float*>(veyBufferLock(handle, 0, 0, kLockCpuOnly));
    // 12 bytes a position. A failed lock counts as no positions, so the loop does not run and the
    // caller gets 0.
    const int available = positions != nullptr ? veyBufferGetSize(handle) / 12 : 0;
    const int vertexCount = mesh->vertexCount < available ? mesh->vertexCount : available;
    float* out = collector == nullptr ? ShadowBatchVertices(cast.scene) : nullptr;
    const bool clip = mesh->beaming == 0;
    int n = 0;
    for (int v = 0; v < vertexCount; ++v) {
        if (marked[v] == 0) continue;
        numbers[v] = ++n;
        const Vector vertex{positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]};
        const Vector direction = (vertex - cast.light).Normalized();
        Vector nearPoint = vertex + direction * kNearOffset;
        // The far point lies at the extrusion distance from the light, not from the vertex. With
        // the light at z = 10, a vertex at z = 6 and an extrusion of 25, near is z = 5.9 and far
        // is z = -15.
        Vector farPoint = cast.light + direction * cast.extrusion;
        if (clip) {
            nearPoint = ClipToPlane(cast.clip, cast.light, nearPoint);
            farPoint = ClipToPlane(cast.clip, cast.light, farPoint);
        }
        // A vertex farther away than the extrusion would put its far point on the light's side of
        // the near one and turn the volume inside out. At distance 30 with extrusion 25, near is
        // at 30.1 and far at 25, so far is pulled onto near and the side has no length.
        if (DotProduct(farPoint - nearPoint, direction) < 0.0f) farPoint = nearPoint;
        if (collector != nullptr) {
            collector->points.Add(nearPoint);
            collector->points.Add(farPoint);
        } else if (out != nullptr) {
            const Vector worldNear = cast.toWorld.Apply(nearPoint);
            const Vector worldFar = cast.toWorld.Apply(farPoint);
            std::memcpy(out + 6 * (n - 1), &worldNear, 12);
            std::memcpy(out + 6 * (n - 1) + 3, &worldFar, 12);
        }
    }
    veyBufferUnlock(handle);
    return n;
}

// Casts the source mesh once from the light and keeps the result in world space, so Draw needs no
// transform. On false the earlier buffers, counts and box are left as they were.
bool PartProjection::BuildVolume() {
    PartTriMesh* source = sourcePart != nullptr ? sourcePart->AsTriMesh() : nullptr;
    MdlNodeTriMesh* mesh = source != nullptr ? MdlNode::AsTriMesh(source->node) : nullptr;
    if (mesh == nullptr || light == nullptr) return false;
    // The source's space: a static part keeps world space in its own transform.
    PartTransform toWorld;
    if (source->owner == nullptr) {
        toWorld = PartTransform{}.Then(source->position, source->orientation, source->scale);
    } else {
        Vector p;
        Quaternion q;
        source->GetWorldTransform(&p, &q);
        toWorld.position = p;
        toWorld.orientation = q;
    }
    ShadowCast cast;
    cast.toWorld = toWorld;
    // The scene is left unset because only the batch path reads it, and a collector is passed
    // here.
    cast.light = toWorld.ApplyInverse(light->worldPosition);
    cast.extrusion = light->radius;
    const float nearOffset = AsBeam() != nullptr ? kBeamNearOffset : kNearOffset - 0.0f;
    // The cap plane faces away along the source's -Z, nearOffset below its origin.
    cast.clip.normal = Vector{0.0f, 0.0f, -1.0f};
    cast.clip.d = -nearOffset;
    CVeyShadowData collector;
    const int edges = source->CastShadowVolumeInto(cast, &collector);
    if (edges <= 0 || collector.points.count == 0) return false;
    // Our own buffers: the indices copied from the shared collector, the points in world space.
    veyBufferFree(indexBuffer);
    veyBufferFree(vertexBuffer);
    indexCount = collector.indexCount;
    // Two bytes for each 16-bit index.
    indexBuffer = veyBufferCreate(1, 2 * indexCount, 0, 0, nullptr);
    const auto* from = static_cast<const uint16_t*>(veyBufferLock(collector.indexBuffer, 0, 0, kLockCpuOnly));
    auto* to = static_cast<uint16_t*>(veyBufferLock(indexBuffer, 0, 0, kLockWrite));
    if (from != nullptr && to != nullptr) std::memcpy(to, from, 2 * static_cast<size_t>(indexCount));
    veyBufferUnlock(collector.indexBuffer);
    veyBufferUnlock(indexBuffer);
    vertexCount = collector.points.count;
    vertexBuffer = veyBufferCreate(0, 12 * vertexCount, 0, 0, nullptr);
    auto* points = static_cast<float*>(veyBufferLock(vertexBuffer, 0, 0, kLockWrite));
    // Starts inside out, so the first point sets both corners. PartShadow::Draw tests this box
    // against the frustum plane.
    vectors[0] = Vector{1e30f, 1e30f, 1e30f};
    vectors[1] = Vector{-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < vertexCount; ++i) {
        const Vector world = toWorld.Apply(collector.points[i]);
        if (points != nullptr) std::memcpy(points + 3 * i, &world, 12);
        vectors[0] = Vector::Min(vectors[0], world);
        vectors[1] = Vector::Max(vectors[1], world);
    }
    veyBufferUnlock(vertexBuffer);
    return true;
}

// Draws the volume twice with opposite front faces, counting up in one pass and down in the other,
// so the stencil count stays raised where a surface lies inside the volume. The box test picks
// whether the count changes where the depth test passes or where it fails.
void PartShadow::Draw() {
    const int edges = indexCount / 6;
    if (edges <= 0 || CurrentCamera == nullptr || vertexBuffer == -1) return;
    Plane plane;
    // Stays true when no hook is set or the hook has no plane to give.
    bool depthPass = true;
    if (PartRenderCamera().frustumPlane != nullptr && PartRenderCamera().frustumPlane(1, &plane))
        depthPass = ShadowVolumeUsesDepthPass(vectors[0], vectors[1], plane);
    veyPositionPointer(12, vertexBuffer);
    veyEnableVertexArray(7);
    if (depthPass) {
        veyStencilOp(kStencilKeep, kStencilKeep, kStencilIncrement);
        veyDrawElements(kPrimitiveStrip, 6 * edges, 0, indexBuffer);
        veyStencilOp(kStencilKeep, kStencilKeep, kStencilDecrement);
        veyFrontFace(kWindingClockwise);
        veyDrawElements(kPrimitiveStrip, 6 * edges, 0, indexBuffer);
        veyFrontFace(kWindingCounterClockwise);
    } else {
        // The failing-depth method starts with the flipped winding, the reverse of the branch
        // above. Both branches end with counter-clockwise set, which later draws rely on.
        veyFrontFace(kWindingClockwise);
        veyStencilOp(kStencilKeep, kStencilIncrement, kStencilKeep);
        veyDrawElements(kPrimitiveStrip, 6 * edges, 0, indexBuffer);
        veyFrontFace(kWindingCounterClockwise);
        veyStencilOp(kStencilKeep, kStencilDecrement, kStencilKeep);
        veyDrawElements(kPrimitiveStrip, 6 * edges, 0, indexBuffer);
    }
    // Four triangles an edge, drawn twice: 10 edges add 80. The empty joining triangles are not
    // counted.
    PartRender().trianglesDrawn += 8 * edges;
}

// Draws the volume once in the blend and stencil state the caller has set, without touching the
// stencil operation or the winding.
void PartBeam::Draw() {
    const int edges = indexCount / 6;
    if (vertexCount > 0 && vertexBuffer != -1) {
        veyPositionPointer(12, vertexBuffer);
        veyEnableVertexArray(7);
    }
    if (edges <= 0) return;
    veyDrawElements(kPrimitiveStrip, 6 * edges, 0, indexBuffer);
    // One pass, so four triangles an edge, half of what a shadow adds.
    PartRender().trianglesDrawn += 4 * edges;
}
