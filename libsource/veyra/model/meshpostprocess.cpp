/*
 * Turns the vertex, texture and face lists of a model's mesh nodes into merged vertices, face
 * planes, adjacency, bounds and filled render buffers, and makes small adjustments to light and
 * emitter nodes. A temporary record on the mesh carries the input lists and merged vertices
 * between steps; its face list runs parallel to the mesh's own, so a face must leave both or
 * neither. The order is fixed: drop unusable faces, assign normal indices, merge corners, compute
 * planes and adjacency, fill buffers, add tangents. Skins split this path: their first pass keeps
 * the record for a later merge and finish.
 */
#include "veyra/model/meshpostprocess.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "veyra/model/model_internal.h"
#include "veyra/model/modellists_internal.h"
#include "veyra/render/material.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/texture.h"

using namespace model_internal;

namespace {

constexpr int kVertexBufferKind = 0;
constexpr int kIndexBufferKind = 1;
constexpr int kStaticUsage = 64;
constexpr int kTangentUsage = 66;
constexpr int kWriteLock = 17;
constexpr int kReadLock = 24;
// Determinants of texture coordinates below this give no tangent.
constexpr float kMinTangentDeterminant = 1e-12f;

// For every text vertex index, the faces holding it, in face order: a search
// over these visits the same faces in the same order as a scan of all faces.
std::vector<std::vector<int>> FacesOfVertices(const List<MaxFace_PostProcess>& faces, int vertexCount) {
    std::vector<std::vector<int>> lists(static_cast<size_t>(vertexCount));
    for (int j = 0; j < faces.count; ++j) {
        for (int c = 0; c < 3; ++c) {
            const int v = faces[j].vertexIndices[c];
            if (v < 0 || v >= vertexCount) continue;
            std::vector<int>& list = lists[static_cast<size_t>(v)];
            // A face that names the same vertex twice is listed once, because its two visits come
            // one after the other and the last entry is still j. Without this, its cross product
            // would be summed twice into a smooth normal.
            if (list.empty() || list.back() != j) list.push_back(j);
        }
    }
    return lists;
}

bool InList(int index, int count) { return index >= 0 && index < count; }

// Face lines whose indices lie outside their lists are dropped with their face.
void DropFacesOutsideLists(MdlNodeTriMesh* mesh) {
    // This has to run before the normal and merge steps, which index verts and colors by these
    // values without a further check. A mesh with 4 vertices keeps a face using index 3 and loses
    // one using index 4.
    MdlNodeTriMesh_PostProcess* record = mesh->postProcess;
    int dropped = 0;
    // Walking from the last face down means a removal shifts only faces that were already tested.
    for (int f = record->faces.count - 1; f >= 0; --f) {
        const MaxFace_PostProcess& face = record->faces[f];
        bool inside = true;
        for (int c = 0; c < 3; ++c) {
            const int v = face.vertexIndices[c];
            const int t = face.texIndices[c];
            inside = inside && InList(v, record->verts.count);
            // Colors and supplied normals are looked up by the vertex index, so each non-empty
            // list must reach as far as verts does for this face. An empty list makes no demand.
            if (record->colors.count > 0) inside = inside && InList(v, record->colors.count);
            if (record->normals.count > 0) inside = inside && InList(v, record->normals.count);
            for (int set = 0; set < 4; ++set) {
                // One texture index per corner serves all four sets, so it has to lie inside every
                // set that has entries.
                const int count = record->TVerts(set).count;
                if (count > 0) inside = inside && InList(t, count);
            }
        }
        if (inside) continue;
        record->faces.RemoveAt(f);
        mesh->faces.RemoveAt(f);
        ++dropped;
    }
    if (dropped > 0) VeyModelWarning("%s: %d faces index outside their lists; dropped", mesh->name, dropped);
}

Vector FaceCross(const List<Vector>& verts, const MaxFace_PostProcess& face) {
    const Vector& p0 = verts[face.vertexIndices[0]];
    const Vector& p1 = verts[face.vertexIndices[1]];
    const Vector& p2 = verts[face.vertexIndices[2]];
    // The second edge starts at p1, yet the result equals (p1 - p0) x (p2 - p0). Its length is
    // twice the face's area, so sums of these vectors weigh large faces more than small ones.
    return CrossProduct(p1 - p0, p2 - p1);
}

// The candidate merged vertex of one corner; the caller picks the kind.
void FillVertex(NodeVertex& vertex, MdlNodeTriMesh_PostProcess& record, const MaxFace_PostProcess& face, int corner,
                uint8_t mirror) {
    // Position and color go by the vertex index, normal and tangent by the normal index.
    // ComputeSmoothNormalsAndBounds must therefore have set normalIndices before any corner is
    // filled.
    const int v = face.vertexIndices[corner];
    const int n = face.normalIndices[corner];
    const int t = record.tverts0.count > 0 ? face.texIndices[corner] : 0;
    vertex.position = record.verts[v];
    for (int set = 0; set < 4; ++set) {
        const List<Vector>& list = record.TVerts(set);
        if (list.count > 0 && InList(t, list.count)) {
            vertex.texCoords[set] = list[t];
            // The flags record which attributes the corner really holds; BuildVertexBuffers later
            // reads them to decide which buffers to create.
            vertex.flags |= static_cast<uint16_t>(kVertexTexture0 << set);
        }
    }
    if (InList(n, record.normals.count)) vertex.normal = record.normals[n];
    if (record.colors.count > 0) {
        vertex.color = record.colors[v];
        vertex.flags |= kVertexColor;
    }
    vertex.mirror = mirror;
    if (record.tangents.count > 0 && InList(n, record.tangents.count)) {
        const Vector4& tangent = record.tangents[n];
        vertex.tangent[0] = tangent.x;
        vertex.tangent[1] = tangent.y;
        vertex.tangent[2] = tangent.z;
        vertex.tangent[3] = tangent.w;
        vertex.flags |= kVertexTangent;
    }
}

uint8_t MirrorOfFace(int face) {
    const List<int>& mirror = MeshScratch().mirrorList;
    // A mirror list shorter than the face list gives 0 for the faces past its end.
    if (mirror.count == 0 || face >= mirror.count) return 0;
    return static_cast<uint8_t>(mirror[face] & 0xFF);
}

// Over the limit of 16-bit vertex indices, a mesh keeps no merged data.
bool MergeTooLarge(MdlNodeTriMesh* mesh) {
    // The build loops test the count only at the start of a face, and a face appends at most three
    // vertices, so the list can end up to three past the limit. Exactly kMaxMergedVertices is
    // still accepted.
    return mesh->postProcess != nullptr && mesh->postProcess->vertices.count > kMaxMergedVertices;
}

void RefuseOversizedMesh(MdlNodeTriMesh* mesh) {
    VeyModelWarning("%s: more than %d merged vertices; the mesh is not drawn", mesh->name, kMaxMergedVertices);
    MdlNodeTriMesh_PostProcess* record = mesh->postProcess;
    for (NodeVertex* vertex : record->vertices) delete vertex;
    // The vertices are freed just above, so the count goes to zero to keep later steps off the
    // dead pointers. With both face lists empty too, BuildVertexBuffers, ComputeTangents and
    // ComputeSurfaceArea all return early for this mesh.
    record->vertices.count = 0;
    record->faces.SetCount(0);
    mesh->faces.SetCount(0);
    mesh->render = 0;
    mesh->vertexCount = 0;
}

// Returns -1 when creation fails. The data pointer is null both then and when only the lock fails,
// so callers test data before writing and the handle before unlocking.
int CreateLockedBuffer(int kind, int size, int usage, uint8_t*& data) {
    const int handle = veyBufferCreate(kind, size, usage, 0, nullptr);
    data = handle != -1 ? static_cast<uint8_t*>(veyBufferLock(handle, 0, 0, kWriteLock)) : nullptr;
    return handle;
}

void PutFloats(uint8_t* data, int index, const float* values, int count) {
    // The stride is the element itself, count floats of 4 bytes: index 5 with count 3 writes 12
    // bytes at offset 60. A null pointer makes the call do nothing, which lets callers pass
    // buffers that were not created.
    if (data != nullptr) std::memcpy(data + static_cast<size_t>(index) * count * 4, values, static_cast<size_t>(count) * 4);
}

uint8_t ColorByte(float value) {
    // Rounds to the nearest step: 1.0 gives 255.5 and so 255, 0.5 gives 128. Values outside 0 to 1
    // wrap rather than clamp, because only the low byte is kept: 2.0 gives 510, which becomes 254.
    const float scaled = value * 255.0f + 0.5f;
    // Converting a float beyond the range of int64_t is undefined, so huge values become 0. NaN
    // fails the comparison and becomes 0 as well.
    const int64_t whole = std::fabs(scaled) < 9.0e18f ? static_cast<int64_t>(scaled) : 0;
    return static_cast<uint8_t>(whole & 0xFF);
}

// Merged vertices by the fields every kind compares (the seven vectors and
// the mirror byte). Floats are hashed by value (-0 as 0), so vertices that
// compare equal share a bucket; a bucket lists its vertices in merged order,
// so the first equal one found there is the first in the whole list.
class MergedVertexIndex {
public:
    explicit MergedVertexIndex(const List<NodeVertex*>& merged) : merged_(merged) {}

    // The vertex must already be in the merged list, and its hashed fields must not change
    // afterwards, or a search would look in the wrong bucket. Adding indices in ascending order is
    // what keeps each bucket in merged order.
    void Add(int index) { buckets_[Hash(*merged_[index])].push_back(index); }

    // Every merged index whose vertex the predicate accepts, in merged order.
    template <class Accept>
    void ForEachEqual(const NodeVertex& vertex, Accept accept) const {
        // A bucket may also hold vertices that differ but hash alike, and the tangent is not
        // hashed at all, so the predicate has to make the full comparison itself. It returns false
        // to stop the walk.
        const auto found = buckets_.find(Hash(vertex));
        if (found == buckets_.end()) return;
        for (int index : found->second)
            if (!accept(index)) return;
    }

private:
    static uint64_t Mix(uint64_t hash, float value) {
        if (value == 0.0f) value = 0.0f;
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return (hash ^ bits) * 0x100000001B3ull;
    }
    static uint64_t Hash(const NodeVertex& vertex) {
        uint64_t hash = 0xCBF29CE484222325ull;
        auto mixVector = [&](const Vector& v) {
            hash = Mix(hash, v.x);
            hash = Mix(hash, v.y);
            hash = Mix(hash, v.z);
        };
        mixVector(vertex.position);
        for (const Vector& set : vertex.texCoords) mixVector(set);
        mixVector(vertex.normal);
        mixVector(vertex.color);
        return (hash ^ vertex.mirror) * 0x100000001B3ull;
    }

    // Held by reference, so the list must outlive the index; vertices appended to it later are
    // seen here without a copy.
    const List<NodeVertex*>& merged_;
    std::unordered_map<uint64_t, std::vector<int>> buckets_;
};

// Dangly and animated meshes merge a corner with the first equal merged
// vertex of all so far, or append it.
template <class VertexKind, class AsKind>
int MergeWithFirstEqual(List<NodeVertex*>& merged, MergedVertexIndex& index, VertexKind* candidate, AsKind asKind) {
    int found = -1;
    index.ForEachEqual(*candidate, [&](int i) {
        if (!asKind(merged[i])->Equals(*candidate)) return true;
        found = i;
        return false;
    });
    if (found != -1) {
        delete candidate;
        return found;
    }
    merged.Add(candidate);
    index.Add(merged.count - 1);
    return merged.count - 1;
}

// Shared steps of the mesh kinds once their merged vertices exist.
void FinishMergedMesh(MdlNodeTriMesh* mesh) {
    // The narrowing relies on the caller having ruled out an oversized mesh. A count above zero
    // also marks the mesh as processed, which is what the PostProcess functions test before doing
    // the work again.
    mesh->vertexCount = static_cast<int16_t>(mesh->postProcess->vertices.count);
    ComputeFaceNormalsAndAdjacency(mesh);
    BuildIndexBuffers(mesh);
}

}  // namespace

// MergedVertexIndex hashes exactly the fields compared here. A field that was hashed but left out
// of this comparison would send equal vertices to different buckets, and they would no longer
// merge.
bool NodeVertex::SameVectors(const NodeVertex& other) const {
    for (int set = 0; set < 4; ++set)
        if (!(texCoords[set] == other.texCoords[set])) return false;
    return position == other.position && normal == other.normal && color == other.color && mirror == other.mirror;
}

bool NodeVertex::Equals(const NodeVertex& other) const {
    return SameVectors(other) && tangent[0] == other.tangent[0] && tangent[1] == other.tangent[1] &&
           tangent[2] == other.tangent[2] && tangent[3] == other.tangent[3];
}

// The cast rests on the kind tag alone, so whoever allocates a NodeVertexAnim or NodeVertexDangly
// must set kind before the vertex is compared or read back.
NodeVertexAnim* NodeVertex::AsAnim() { return kind == NodeVertexKind::Animated ? static_cast<NodeVertexAnim*>(this) : nullptr; }
NodeVertexDangly* NodeVertex::AsDangly() {
    return kind == NodeVertexKind::Dangly ? static_cast<NodeVertexDangly*>(this) : nullptr;
}

int FindVertexInFace(const MaxFace_PostProcess& face, int vertexIndex) {
    // Searches from the last corner, so a face with corners 5, 5, 7 answers 1 for vertex 5.
    for (int corner = 2; corner >= 0; --corner)
        if (face.vertexIndices[corner] == vertexIndex) return corner;
    return -1;
}

void ComputeSmoothNormalsAndBounds(MdlNodeTriMesh* mesh) {
    MdlNodeTriMesh_PostProcess* record = MdlNodeTriMesh::EnsurePostProcess(mesh);
    List<MaxFace_PostProcess>& faces = record->faces;
    // Supplied normals are one per vertex, so the normal index is simply the vertex index and
    // smoothing groups play no part.
    if (record->normals.count > 0) {
        for (MaxFace_PostProcess& face : faces)
            for (int c = 0; c < 3; ++c) face.normalIndices[c] = face.vertexIndices[c];
    } else if (faces.count > 0) {
        std::vector<Vector> crosses(static_cast<size_t>(faces.count));
        for (int j = 0; j < faces.count; ++j) crosses[static_cast<size_t>(j)] = FaceCross(record->verts, faces[j]);
        const std::vector<std::vector<int>> facesOf = FacesOfVertices(faces, record->verts.count);
        // Faces are handled in ascending order because each corner may take over a normal index
        // from an earlier face, whose indices must be final by then.
        for (int i = 0; i < faces.count; ++i) {
            for (int c = 0; c < 3; ++c) {
                const int v = faces[i].vertexIndices[c];
                int n = -1;
                Vector sum;
                for (int j : facesOf[static_cast<size_t>(v)]) {
                    const int k = FindVertexInFace(faces[j], v);
                    // The face itself always counts, even with a smoothing group of 0. Other faces
                    // at this vertex count only if they share a group bit: groups 1 and 3 smooth
                    // together, 1 and 2 do not.
                    if (j != i && (faces[j].smoothGroup & faces[i].smoothGroup) == 0) continue;
                    sum += crosses[static_cast<size_t>(j)];
                    // The last smoothed face before this one supplies the index, and the sum
                    // worked out here is then not stored. For two faces sharing a group at v, face
                    // 0 adds a normal built from both and face 1 reuses its index.
                    if (j < i) n = faces[j].normalIndices[k];
                }
                // Opposed or zero-area faces can cancel to a zero vector, which is stored as it is
                // instead of being divided by its zero length.
                if (sum.Magnitude() != 0.0f) sum.Normalize();
                if (n == -1) {
                    n = record->normals.count;
                    record->normals.Add(sum);
                }
                faces[i].normalIndices[c] = n;
            }
        }
    }
    // The box grows from the bounds the mesh already has and never shrinks; the same holds for the
    // radius below.
    for (const Vector& vertex : record->verts) {
        mesh->bmin = Vector::Min(mesh->bmin, vertex);
        mesh->bmax = Vector::Max(mesh->bmax, vertex);
    }
    // The center is the mean of the vertices, not the middle of the box, so it leans towards dense
    // areas. With no vertices it stays the default vector and nothing is divided by zero.
    Vector center;
    for (const Vector& vertex : record->verts) center += vertex;
    if (record->verts.count > 0) center /= static_cast<float>(record->verts.count);
    mesh->center = center;
    for (const Vector& vertex : record->verts) mesh->radius = std::max(mesh->radius, (vertex - center).Magnitude());
}

void ComputeFaceNormalsAndAdjacency(MdlNodeTriMesh* mesh) {
    MdlNodeTriMesh_PostProcess* record = mesh->postProcess;
    if (record == nullptr) return;
    const List<MaxFace_PostProcess>& lines = record->faces;
    // Adjacency is worked out on the original vertex indices, not the merged ones. Two faces along
    // a texture or smoothing seam have different merged vertices but still count as neighbours
    // here.
    const std::vector<std::vector<int>> facesOf = FacesOfVertices(lines, record->verts.count);
    for (int k = 0; k < lines.count && k < mesh->faces.count; ++k) {
        const MaxFace_PostProcess& line = lines[k];
        MaxFace& face = mesh->faces[k];
        Vector normal = FaceCross(record->verts, line);
        normal.Normalize();
        face.normal = normal;
        // Plane offset, chosen so that normal . p + distance is 0 on the face. For normal (0, 0,
        // 1) and a corner at height 5 it is -5.
        face.distance = -DotProduct(normal, record->verts[line.vertexIndices[0]]);
        for (int e = 0; e < 3; ++e) {
            const int a = line.vertexIndices[e];
            const int b = line.vertexIndices[(e + 1) % 3];
            int adjacent = -1;
            // Only faces holding a need a look, since a neighbour must contain both ends of the
            // edge. The list is in face order, so where several faces share an edge the
            // lowest-numbered one wins.
            for (int j : facesOf[static_cast<size_t>(a)]) {
                if (j == k) continue;
                const MaxFace_PostProcess& other = lines[j];
                bool shares = false;
                // The other face may run along the edge in either direction, hence the test of
                // both the next and the previous corner around a.
                for (int c = 0; c < 3 && !shares; ++c)
                    shares = other.vertexIndices[c] == a &&
                             (other.vertexIndices[(c + 1) % 3] == b || other.vertexIndices[(c + 2) % 3] == b);
                if (shares) {
                    adjacent = j;
                    break;
                }
            }
            // Face numbers are stored in 16 bits. A neighbour numbered 40000 does not fit and is
            // recorded as -1, the same as no neighbour.
            face.adjacentFaces[e] = static_cast<int16_t>(adjacent <= INT16_MAX ? adjacent : -1);
        }
    }
}

void BuildIndexBuffers(MdlNodeTriMesh* mesh) {
    const int faceIndices = 3 * mesh->faces.count;
    // At least one element is allocated even without faces, so the group list receives a real
    // array that the loop below can delete.
    auto* group = new unsigned int[static_cast<size_t>(faceIndices > 0 ? faceIndices : 1)]();
    // Copies the merged indices from the mesh's faces, so the merge, and the removal of collapsed
    // faces, must be finished before this runs.
    for (int f = 0; f < mesh->faces.count; ++f)
        for (int c = 0; c < 3; ++c) group[3 * f + c] = static_cast<unsigned int>(mesh->faces[f].vertexIndices[c]);
    mesh->vertexIndices.Add(group);
    mesh->vertexIndicesLength.Add(faceIndices);
    mesh->primitiveKind = 3;
    mesh->vertexIndicesCount.count = 0;
    // Each group in the list gets its own index buffer, including groups that were there before
    // this call. A group without a recorded length counts as empty.
    for (int g = 0; g < mesh->vertexIndices.count; ++g) {
        const int length = g < mesh->vertexIndicesLength.count ? mesh->vertexIndicesLength[g] : 0;
        uint8_t* data = nullptr;
        const int handle = CreateLockedBuffer(kIndexBufferKind, length * 2, kStaticUsage, data);
        mesh->indexBuffers.Add(static_cast<unsigned long>(handle));
        for (int i = 0; i < length && data != nullptr; ++i) {
            // Only the low 16 bits are written, 2 bytes per index, which matches the length * 2
            // size of the buffer.
            const uint16_t index = static_cast<uint16_t>(mesh->vertexIndices[g][i] & 0xFFFFu);
            std::memcpy(data + 2 * i, &index, 2);
        }
        if (handle != -1) veyBufferUnlock(handle);
        mesh->vertexIndicesCount.Add(length);
        // The group has been copied to its buffer and is owned here, so it is freed now; the count
        // is set to zero after the loop so that the dead pointers are out of reach.
        delete[] mesh->vertexIndices[g];
    }
    mesh->vertexIndices.count = 0;
    mesh->vertexIndicesLength.count = 0;
    mesh->indexBuffer = -1;
    mesh->indexCount = 0;
}

void BuildVertexBuffers(MdlNodeTriMesh* mesh) {
    MdlNodeTriMesh_PostProcess* record = mesh->postProcess;
    if (record == nullptr || mesh->faces.count == 0 || record->vertices.count == 0) return;
    const int n = record->vertices.count;
    // The first merged vertex speaks for the whole mesh: its flags decide which optional buffers
    // exist for all vertices.
    const uint16_t flags = record->vertices[0]->flags;
    uint8_t* positions = nullptr;
    uint8_t* normals = nullptr;
    uint8_t* colors = nullptr;
    uint8_t* tangents = nullptr;
    uint8_t* handedness = nullptr;
    uint8_t* texCoords[4] = {};
    mesh->positionBuffer = CreateLockedBuffer(kVertexBufferKind, n * 12, kStaticUsage, positions);
    mesh->normalBuffer = CreateLockedBuffer(kVertexBufferKind, n * 12, kStaticUsage, normals);
    if ((flags & kVertexColor) != 0) mesh->colorBuffer = CreateLockedBuffer(kVertexBufferKind, n * 4, kStaticUsage, colors);
    if ((flags & kVertexTangent) != 0) {
        mesh->extraBuffers[3] = CreateLockedBuffer(kVertexBufferKind, n * 12, kStaticUsage, tangents);
        mesh->scalarBuffer = CreateLockedBuffer(kVertexBufferKind, n * 4, kStaticUsage, handedness);
    }
    for (int set = 0; set < 4; ++set) {
        if ((flags & (kVertexTexture0 << set)) == 0) continue;
        mesh->texCoordBuffers[set] = CreateLockedBuffer(kVertexBufferKind, n * 8, kStaticUsage, texCoords[set]);
        // Counts up from the value already there, and the handles above are overwritten, so this
        // must run once per mesh. The vertexCount test in the PostProcess functions ensures that
        // for meshes that already have vertices.
        ++mesh->texCoordSetCount;
    }
    for (int i = 0; i < n; ++i) {
        const NodeVertex& vertex = *record->vertices[i];
        PutFloats(positions, i, &vertex.position.x, 3);
        PutFloats(normals, i, &vertex.normal.x, 3);
        if (colors != nullptr) {
            const uint8_t bytes[4] = {ColorByte(vertex.color.x), ColorByte(vertex.color.y), ColorByte(vertex.color.z), 255};
            std::memcpy(colors + 4 * i, bytes, 4);
        }
        // Streams that were not created still have null pointers, so these calls skip them. The
        // tangent is split in two: xyz in one buffer, the fourth component in its own.
        PutFloats(tangents, i, vertex.tangent, 3);
        PutFloats(handedness, i, &vertex.tangent[3], 1);
        for (int set = 0; set < 4; ++set) PutFloats(texCoords[set], i, &vertex.texCoords[set].x, 2);
    }
    const int handles[] = {mesh->positionBuffer, mesh->normalBuffer, mesh->colorBuffer, mesh->extraBuffers[3],
                           mesh->scalarBuffer, mesh->texCoordBuffers[0], mesh->texCoordBuffers[1],
                           mesh->texCoordBuffers[2], mesh->texCoordBuffers[3]};
    for (int handle : handles)
        if (handle != -1) veyBufferUnlock(handle);
}

void ComputeTangents(MdlNodeTriMesh* mesh) {
    MdlNodeTriMesh_PostProcess* record = mesh->postProcess;
    // A tangent buffer made by BuildVertexBuffers from supplied tangents takes priority, which is
    // why that function has to run first.
    if (mesh->extraBuffers[3] != -1 || record == nullptr || record->vertices.count == 0) return;
    const char* textureName = MdlNodeTriMesh::GetTextureName(mesh);
    // Get gives no material for an empty name or "NULL". The material is held for the look-up
    // only: one that nothing else uses goes again, so a read for its hint alone is not kept.
    SharedMaterial* material = SharedMaterial::Get(textureName);
    if (material != nullptr) material->AddUser();
    // The hint is copied before DropUser, since the material may be gone after it. Without a
    // material the hint is 1, which builds no tangents unless the mesh has a hint of its own.
    int hint = material != nullptr ? material->renderHint : 1;
    SharedMaterial::DropUser(material);
    // A non-zero hint on the mesh overrides the material's, in both directions: it can ask for
    // tangents or suppress them.
    if (mesh->renderHint != 0) hint = mesh->renderHint;
    if (hint != 2) return;
    const int n = record->vertices.count;
    uint8_t* tangents = nullptr;
    uint8_t* handedness = nullptr;
    mesh->extraBuffers[3] = CreateLockedBuffer(kVertexBufferKind, n * 12, kTangentUsage, tangents);
    mesh->scalarBuffer = CreateLockedBuffer(kVertexBufferKind, n * 4, kTangentUsage, handedness);
    const int faceCount = mesh->faces.count;
    std::vector<Vector> faceTangents(static_cast<size_t>(faceCount));
    std::vector<Vector> faceBitangents(static_cast<size_t>(faceCount));
    auto corner = [&](int face, int c) -> const NodeVertex& {
        return *record->vertices[mesh->faces[face].vertexIndices[c]];
    };
    for (int k = 0; k < faceCount; ++k) {
        const NodeVertex& v0 = corner(k, 0);
        const NodeVertex& v1 = corner(k, 1);
        const NodeVertex& v2 = corner(k, 2);
        const Vector e1 = v1.position - v0.position;
        const Vector e2 = v2.position - v0.position;
        const float ds1 = v1.texCoords[0].x - v0.texCoords[0].x;
        const float ds2 = v2.texCoords[0].x - v0.texCoords[0].x;
        const float dt1 = v1.texCoords[0].y - v0.texCoords[0].y;
        const float dt2 = v2.texCoords[0].y - v0.texCoords[0].y;
        // Solves e1 = ds1 * T + dt1 * B and e2 = ds2 * T + dt2 * B for T and B. With e1 = (1, 0,
        // 0), e2 = (0, 1, 0), ds1 = dt2 = 1 and dt1 = ds2 = 0, the determinant is 1, T is e1 and B
        // is e2.
        const float determinant = ds1 * dt2 - ds2 * dt1;
        if (std::fabs(determinant) < kMinTangentDeterminant) continue;  // degenerate mapping: no tangent
        const float r = 1.0f / determinant;
        faceTangents[static_cast<size_t>(k)] = r * (dt2 * e1 - dt1 * e2);
        faceBitangents[static_cast<size_t>(k)] = r * (ds1 * e2 - ds2 * e1);
    }
    // Color and mirror are left out, so tangents are smoothed across vertices that were kept apart
    // only by those fields.
    auto sameCorner = [](const NodeVertex& a, const NodeVertex& b) {
        return a.position == b.position && a.normal == b.normal && a.texCoords[0] == b.texCoords[0];
    };
    for (int k = 0; k < faceCount; ++k) {
        for (int c = 0; c < 3; ++c) {
            const int index = mesh->faces[k].vertexIndices[c];
            const NodeVertex& vertex = *record->vertices[index];
            Vector ts = faceTangents[static_cast<size_t>(k)];
            Vector bs = faceBitangents[static_cast<size_t>(k)];
            // Compares corner by corner with every other face, so the cost grows with the square
            // of the face count.
            for (int j = 0; j < faceCount; ++j) {
                if (j == k) continue;
                for (int d = 0; d < 3; ++d) {
                    if (!sameCorner(corner(j, d), vertex)) continue;
                    ts += faceTangents[static_cast<size_t>(j)];
                    bs += faceBitangents[static_cast<size_t>(j)];
                }
            }
            const Vector& normal = vertex.normal;
            // Takes out the part of the sum that lies along the normal, which for a unit normal
            // leaves a vector in the surface plane: normal (0, 0, 1) and sum (2, 0, 1) give (2, 0,
            // 0), then (1, 0, 0).
            Vector tangent = ts - normal * DotProduct(normal, ts);
            tangent.Normalize();
            // The sign tells whether normal x tangent points along the bitangent. For a mirrored
            // mapping with ds1 = -1 in the example above, T is (-1, 0, 0) and B is (0, 1, 0); with
            // normal (0, 0, 1) the cross product is (0, -1, 0), so w is -1.
            const float w = DotProduct(CrossProduct(normal, tangent), bs) < 0.0f ? -1.0f : 1.0f;
            // Faces sharing a merged vertex write the same slot in turn, and the last one stands.
            PutFloats(tangents, index, &tangent.x, 3);
            PutFloats(handedness, index, &w, 1);
        }
    }
    if (mesh->extraBuffers[3] != -1) veyBufferUnlock(mesh->extraBuffers[3]);
    if (mesh->scalarBuffer != -1) veyBufferUnlock(mesh->scalarBuffer);
}

float ComputeSurfaceArea(MdlNodeTriMesh* mesh, const List<MaxFace>& faces) {
    if (faces.count == 0 || mesh->positionBuffer == -1) return 0.0f;
    // Positions are read back from the filled buffer, because the faces now hold merged indices,
    // which do not fit the original vertex list. BuildVertexBuffers must have run and unlocked the
    // buffer.
    const auto* data = static_cast<const uint8_t*>(veyBufferLock(mesh->positionBuffer, 0, 0, kReadLock));
    if (data == nullptr) return 0.0f;
    const int vertices = veyBufferGetSize(mesh->positionBuffer) / 12;
    auto position = [&](int index) {
        Vector p;
        // An index beyond the buffer leaves a default vector instead of reading past its end.
        if (index >= 0 && index < vertices) std::memcpy(&p.x, data + 12 * index, 12);
        return p;
    };
    float area = 0.0f;
    for (const MaxFace& face : faces) {
        const Vector p0 = position(face.vertexIndices[0]);
        const Vector p1 = position(face.vertexIndices[1]);
        const Vector p2 = position(face.vertexIndices[2]);
        // Half the cross product's length is the triangle's area: legs of 3 and 4 at a right angle
        // give 12 and so 6.
        area += 0.5f * CrossProduct(p2 - p0, p1 - p0).Magnitude();
    }
    veyBufferUnlock(mesh->positionBuffer);
    return area;
}

namespace model_internal {

void PostProcessNothing(MdlNode*) {}

void PostProcessLight(MdlNode* node) {
    auto* light = static_cast<MdlNodeLight*>(node);
    // Textures from an earlier pass are released before the list is resized and refilled, so slot
    // i ends up with the texture for name i.
    MdlNodeLight::ReleaseFlareTextures(light);
    light->flareTextures.SetCount(light->textureNames.count);
    for (int i = light->textureNames.count - 1; i >= 0; --i)
        light->flareTextures[i] = VeyTextureAcquire(light->textureNames[i], nullptr, 0);
}

void PostProcessEmitter(MdlNode* node) {
    Model* model = MaxTree::AsModel(node->tree);
    // Keeps the owning model's radius at 40 or more: 12 becomes 40, 55 stays. Nodes outside a
    // model are left alone.
    if (model != nullptr && model->radius < 40.0f) model->radius = 40.0f;
}

// Merges a corner only with vertices of one earlier face that shares at least two corners, so
// touching at a single point is not enough. Faces ABC and ACD give 0, 1, 2 and 0, 2, 3, four
// vertices in all; a third face that meets them only at A appends three new ones. Equal vertices
// can therefore occur several times in the merged list.
void BuildTriMeshVertices(MdlNodeTriMesh* mesh) {
    MdlNodeTriMesh_PostProcess& record = *mesh->postProcess;
    List<NodeVertex*>& merged = record.vertices;
    MergedVertexIndex index(merged);
    // The faces using each merged vertex, in face order.
    std::vector<std::vector<int>> facesUsing;
    for (int f = 0; f < record.faces.count && merged.count <= kMaxMergedVertices; ++f) {
        const uint8_t mirror = MirrorOfFace(f);
        NodeVertex* candidates[3];
        // The earlier faces holding a vertex equal to each candidate, ascending.
        std::vector<int> holders[3];
        for (int c = 0; c < 3; ++c) {
            candidates[c] = new NodeVertex;
            FillVertex(*candidates[c], record, record.faces[f], c, mirror);
            // All equal vertices are visited, not just the first, because copies of the same
            // corner may belong to different faces. None of this face's candidates is in the index
            // yet, so a face cannot match itself.
            index.ForEachEqual(*candidates[c], [&](int i) {
                if (merged[i]->Equals(*candidates[c]))
                    holders[c].insert(holders[c].end(), facesUsing[static_cast<size_t>(i)].begin(),
                                      facesUsing[static_cast<size_t>(i)].end());
                return true;
            });
            // The lists must be sorted and free of repeats for the binary searches below and for
            // stopping at the first usable face.
            std::sort(holders[c].begin(), holders[c].end());
            holders[c].erase(std::unique(holders[c].begin(), holders[c].end()), holders[c].end());
        }
        // The first earlier face sharing at least two corners with this one.
        int match = -1;
        for (int c = 0; c < 3; ++c) {
            for (int g : holders[c]) {
                // Face numbers ascend, so once g reaches the best match so far, the rest of this
                // list cannot improve it.
                if (match != -1 && g >= match) break;
                // Testing only later corners covers the pairs 0-1, 0-2 and 1-2 once each.
                for (int d = c + 1; d < 3; ++d) {
                    if (std::binary_search(holders[d].begin(), holders[d].end(), g)) {
                        match = g;
                        break;
                    }
                }
                if (match == g) break;
            }
        }
        for (int c = 0; c < 3; ++c) {
            int mergedIndex = -1;
            if (match != -1) {
                for (int k = 0; k < 3 && mergedIndex == -1; ++k) {
                    // The matched face comes earlier, so its entries are already merged indices. A
                    // corner that equals none of its three vertices is appended as new.
                    const int corner = mesh->faces[match].vertexIndices[k];
                    if (merged[corner]->Equals(*candidates[c])) mergedIndex = corner;
                }
            }
            if (mergedIndex != -1) {
                delete candidates[c];
            } else {
                mergedIndex = merged.count;
                merged.Add(candidates[c]);
                index.Add(mergedIndex);
                facesUsing.emplace_back();
            }
            mesh->faces[f].vertexIndices[c] = static_cast<int16_t>(mergedIndex);
            std::vector<int>& users = facesUsing[static_cast<size_t>(mergedIndex)];
            // Kept parallel to the merged list. A face whose corners collapse onto one vertex is
            // entered once.
            if (users.empty() || users.back() != f) users.push_back(f);
        }
    }
    if (MergeTooLarge(mesh)) return;
    // Faces whose corners merged into one vertex have no area and are removed here, after the
    // loop, because match and facesUsing refer to faces by number while it runs. Their vertices
    // stay in the merged list.
    for (int f = mesh->faces.count - 1; f >= 0; --f) {
        const int16_t* v = mesh->faces[f].vertexIndices;
        if (v[0] != v[1] && v[1] != v[2] && v[0] != v[2]) continue;
        mesh->faces.RemoveAt(f);
        record.faces.RemoveAt(f);
    }
}

void BuildDanglyVertices(MdlNodeTriMesh* mesh) {
    auto* dangly = static_cast<MdlNodeDanglyMesh*>(mesh);
    MdlNodeTriMesh_PostProcess& record = *mesh->postProcess;
    List<NodeVertex*>& merged = record.vertices;
    List<float> constraints;
    MergedVertexIndex index(merged);
    for (int f = 0; f < record.faces.count && merged.count <= kMaxMergedVertices; ++f) {
        for (int c = 0; c < 3; ++c) {
            auto* candidate = new NodeVertexDangly;
            candidate->kind = NodeVertexKind::Dangly;
            FillVertex(*candidate, record, record.faces[f], c, MirrorOfFace(f));
            const int v = record.faces[f].vertexIndices[c];
            // A vertex without an entry in the constraint list gets 0.
            candidate->constraint = InList(v, dangly->constraints.count) ? dangly->constraints[v] : 0.0f;
            const int before = merged.count;
            // Copied out first, because the merge may delete the candidate.
            const float constraint = candidate->constraint;
            const int mergedIndex =
                MergeWithFirstEqual(merged, index, candidate, [](NodeVertex* vertex) { return vertex->AsDangly(); });
            if (merged.count > before) constraints.Add(constraint);
            mesh->faces[f].vertexIndices[c] = static_cast<int16_t>(mergedIndex);
        }
    }
    // Replaces the list indexed by original vertex with one indexed by merged vertex. This waits
    // until the loop is done, since the loop still reads the old list.
    dangly->constraints = constraints;
}

void BuildAnimMeshVertices(MdlNodeTriMesh* mesh) {
    auto* anim = static_cast<MdlNodeAnimMesh*>(mesh);
    MdlNodeTriMesh_PostProcess& record = *mesh->postProcess;
    List<NodeVertex*>& merged = record.vertices;
    const int vertexTotal = record.verts.count;
    const int texTotal = record.tverts0.count;
    // The samples lie one after another, each a full set of vertices. With 4 vertices, 12 entries
    // make 3 samples, and 14 also make 3, the last two being ignored.
    anim->vertexSampleCount = vertexTotal > 0 ? anim->animVerts.count / vertexTotal : 0;
    anim->texCoordSampleCount = texTotal > 0 ? anim->animTVerts.count / texTotal : 0;
    MergedVertexIndex index(merged);
    for (int f = 0; f < record.faces.count && merged.count <= kMaxMergedVertices; ++f) {
        for (int c = 0; c < 3; ++c) {
            auto* candidate = new NodeVertexAnim;
            candidate->kind = NodeVertexKind::Animated;
            FillVertex(*candidate, record, record.faces[f], c, MirrorOfFace(f));
            const int v = record.faces[f].vertexIndices[c];
            const int t = texTotal > 0 ? record.faces[f].texIndices[c] : 0;
            for (int s = 0; s < anim->vertexSampleCount; ++s)
                candidate->sampledPositions.Add(anim->animVerts[s * vertexTotal + v]);
            for (int s = 0; s < anim->texCoordSampleCount; ++s)
                candidate->sampledTexCoords.Add(anim->animTVerts[s * texTotal + t]);
            const int mergedIndex =
                MergeWithFirstEqual(merged, index, candidate, [](NodeVertex* vertex) { return vertex->AsAnim(); });
            mesh->faces[f].vertexIndices[c] = static_cast<int16_t>(mergedIndex);
        }
    }
}

void DiscardTriMeshData(MdlNodeTriMesh* mesh) {
    if (mesh->postProcess == nullptr) return;
    MeshScratchLists& scratch = MeshScratch();
    // The scratch lists are shared between meshes, so they are emptied along with the record to
    // keep this mesh's mirror entries from reaching the next one.
    scratch.mirrorList.count = 0;
    for (List<Vector>& list : scratch.texIndices) list.count = 0;
    delete mesh->postProcess;
    mesh->postProcess = nullptr;
}

void DiscardAnimMeshData(MdlNodeTriMesh* mesh) {
    auto* anim = static_cast<MdlNodeAnimMesh*>(mesh);
    // The source samples are no longer needed once PostProcessAnimMesh has copied them into its
    // per-vertex tables.
    anim->animVerts.count = 0;
    anim->animTVerts.count = 0;
    anim->workVectors.count = 0;
    DiscardTriMeshData(mesh);
}

void PostProcessTriMesh(MdlNode* node) {
    auto* mesh = static_cast<MdlNodeTriMesh*>(node);
    // Vertices that already exist are not merged again; ComputeTangents returns by itself when
    // there is no record or a tangent buffer is present.
    if (mesh->vertexCount > 0) {
        ComputeTangents(mesh);
        return;
    }
    MdlNodeTriMesh::EnsurePostProcess(mesh);
    DropFacesOutsideLists(mesh);
    ComputeSmoothNormalsAndBounds(mesh);
    if (mesh->faces.count > 0) {
        mesh->BuildVertices(mesh);
        if (MergeTooLarge(mesh)) {
            RefuseOversizedMesh(mesh);
        } else {
            FinishMergedMesh(mesh);
            BuildVertexBuffers(mesh);
            ComputeTangents(mesh);
        }
    }
    mesh->surfaceArea = ComputeSurfaceArea(mesh, mesh->faces);
    // Comes last because every step above works from the record. An empty or refused mesh passes
    // through here too.
    mesh->DiscardPostProcessData(mesh);
}

void PostProcessDangly(MdlNode* node) {
    auto* mesh = static_cast<MdlNodeTriMesh*>(node);
    if (mesh->vertexCount > 0) return;
    MdlNodeTriMesh::EnsurePostProcess(mesh);
    DropFacesOutsideLists(mesh);
    ComputeSmoothNormalsAndBounds(mesh);
    if (mesh->faces.count > 0) {
        mesh->BuildVertices(mesh);
        if (MergeTooLarge(mesh))
            RefuseOversizedMesh(mesh);
        else
            FinishMergedMesh(mesh);
    }
    // Needs no check for an empty or refused mesh: without faces or merged vertices this call and
    // the next return at once.
    BuildVertexBuffers(mesh);
    ComputeTangents(mesh);
    mesh->DiscardPostProcessData(mesh);
}

void PostProcessAnimMesh(MdlNode* node) {
    auto* anim = static_cast<MdlNodeAnimMesh*>(node);
    if (anim->vertexCount > 0) return;
    MdlNodeTriMesh::EnsurePostProcess(anim);
    DropFacesOutsideLists(anim);
    ComputeSmoothNormalsAndBounds(anim);
    // Widens the box to cover every animated position; center and radius stay those of the base
    // vertices.
    for (const Vector& sample : anim->animVerts) {
        anim->bmin = Vector::Min(anim->bmin, sample);
        anim->bmax = Vector::Max(anim->bmax, sample);
    }
    anim->BuildVertices(anim);
    if (MergeTooLarge(anim)) {
        RefuseOversizedMesh(anim);
    } else {
        FinishMergedMesh(anim);
        BuildVertexBuffers(anim);
        const List<NodeVertex*>& merged = anim->postProcess->vertices;
        const int vertexSamples = anim->vertexSampleCount;
        const int texSamples = anim->texCoordSampleCount;
        if (vertexSamples > 0 && merged.count > 0) {
            // Turns the layout round from sample by sample to vertex by vertex: with 3 samples,
            // sample 1 of merged vertex 2 sits at 7. BuildVertices must have produced Animated
            // vertices, as AsAnim returns null for others.
            anim->sampledVertices = new Vector[static_cast<size_t>(merged.count) * static_cast<size_t>(vertexSamples)];
            for (int i = 0; i < merged.count; ++i)
                for (int s = 0; s < vertexSamples; ++s)
                    anim->sampledVertices[i * vertexSamples + s] = merged[i]->AsAnim()->sampledPositions[s];
        }
        if (texSamples > 0 && merged.count > 0) {
            anim->sampledTexCoords = new float[static_cast<size_t>(merged.count) * static_cast<size_t>(texSamples) * 2];
            for (int i = 0; i < merged.count; ++i) {
                for (int s = 0; s < texSamples; ++s) {
                    const Vector& uv = merged[i]->AsAnim()->sampledTexCoords[s];
                    // Two floats per sample: with 2 samples, sample 1 of vertex 3 takes slots 14
                    // and 15.
                    anim->sampledTexCoords[2 * (i * texSamples + s)] = uv.x;
                    anim->sampledTexCoords[2 * (i * texSamples + s) + 1] = uv.y;
                }
            }
        }
        ComputeTangents(anim);
    }
    anim->DiscardPostProcessData(anim);
}

void PostProcessSkin(MdlNode* node) {
    auto* skin = static_cast<MdlNodeSkin*>(node);
    if (skin->vertexCount > 0) return;
    MdlNodeTriMesh_PostProcess* record = MdlNodeTriMesh::EnsurePostProcess(skin);
    // The record gets its own copy of the mirror entries, because the shared scratch lists may be
    // emptied by another mesh before MergeSkinVertices runs. For the same reason the record is not
    // discarded here.
    for (int entry : MeshScratch().mirrorList) record->mirror.Add(entry);
    DropFacesOutsideLists(skin);
    ComputeSmoothNormalsAndBounds(skin);
}

}  // namespace model_internal

// Must follow PostProcessSkin, which prepares the normal indices, and precede FinishSkinVertices,
// which builds buffers from the result. Nodes that are not skins, or have no record, are left
// untouched.
void MergeSkinVertices(MdlNodeTriMesh* mesh) {
    MdlNodeSkin* skin = MdlNode::AsSkin(mesh);
    if (skin == nullptr || skin->postProcess == nullptr) return;
    MdlNodeTriMesh_PostProcess& record = *skin->postProcess;
    List<NodeVertex*>& merged = record.vertices;
    MergedVertexIndex index(merged);
    List<SkinVertexWeight> weights;
    const SkinVertexWeight none;
    for (int f = 0; f < record.faces.count && f < skin->faces.count && merged.count <= kMaxMergedVertices; ++f) {
        const uint8_t mirror =
            record.mirror.count > 0 && f < record.mirror.count ? static_cast<uint8_t>(record.mirror[f] & 0xFF) : 0;
        for (int c = 0; c < 3; ++c) {
            auto* candidate = new NodeVertex;
            FillVertex(*candidate, record, record.faces[f], c, mirror);
            const int before = merged.count;
            const int mergedIndex = MergeWithFirstEqual(merged, index, candidate, [](NodeVertex* vertex) { return vertex; });
            // Weights take no part in the comparison, so a merged vertex keeps those of the first
            // corner that created it. A vertex with no entry gets the default weight.
            if (merged.count > before) {
                const int v = record.faces[f].vertexIndices[c];
                weights.Add(InList(v, skin->weights.count) ? skin->weights[v] : none);
            }
            skin->faces[f].vertexIndices[c] = static_cast<int16_t>(mergedIndex);
        }
    }
    // From here on the weights are indexed by merged vertex; assigning them earlier would destroy
    // the list the loop reads.
    skin->weights = weights;
}

void FinishSkinVertices(MdlNodeTriMesh* mesh) {
    if (mesh->postProcess == nullptr) return;
    if (MergeTooLarge(mesh)) {
        RefuseOversizedMesh(mesh);
        return;
    }
    // The record stays attached after this, unlike in the other mesh kinds, which discard it at
    // the end of their pass.
    FinishMergedMesh(mesh);
    BuildVertexBuffers(mesh);
    ComputeTangents(mesh);
    mesh->surfaceArea = ComputeSurfaceArea(mesh, mesh->faces);
}
