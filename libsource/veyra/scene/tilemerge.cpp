// Merging a tile model's compatible meshes into one mesh per group at the
// model's first placement: fewer draw calls for every tile of that model.

#include <strings.h>

#include <cstring>

#include "veyra/model/modeldata.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/part.h"
#include "veyra/scene/tilegrid.h"

namespace {

// Sorts a tile's meshes into groups that can be drawn as one, then appends the vertices and
// indices of each group's later meshes to the buffers of its first. Appended vertices are carried
// through world coordinates into the first mesh's frame, and their indices are shifted by the
// vertices already there. The mesh nodes themselves are changed, not just the parts, so AddTile
// runs this once per model, guarded by tilePrepared. Meshes merged away stay in the parts list,
// switched off and with no indices left.
constexpr int kLockWrite = 1;
constexpr int kLockReadCpuOnly = 24;

bool Present(int handle) { return handle != -1; }

bool SameVector(const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A plain mesh that is neither dangly nor a walk mesh, with the buffers a merge needs.
MdlNodeTriMesh* MergeableNode(Part* part) {
    PartTriMesh* mesh = part->AsTriMesh();
    if (mesh == nullptr || mesh->AsDanglyMesh() != nullptr || mesh->AsAABB() != nullptr) return nullptr;
    return MdlNode::AsTriMesh(mesh->node);
}

int IndexCount(const MdlNodeTriMesh* node) { return node->vertexIndicesCount.count > 0 ? node->vertexIndicesCount[0] : 0; }

// Returns -1 without an index buffer, the value Present takes as missing, so callers can pass the
// result straight on.
int FirstIndexBuffer(const MdlNodeTriMesh* node) {
    return node->indexBuffers.count > 0 ? static_cast<int>(node->indexBuffers[0]) : -1;
}

// The buffers of a mesh node, each with its bytes a vertex.
struct VertexStream {
    int MdlNodeTriMesh::*single = nullptr;
    int index = -1;  // into texCoordBuffers (0-3) or extraBuffers (3)
    bool extra = false;
    int stride = 0;
};

// With `single` set the handle is that member of the node; otherwise `index` picks an entry of one
// of the two buffer arrays.
int& StreamHandle(MdlNodeTriMesh* node, const VertexStream& stream) {
    if (stream.single != nullptr) return node->*stream.single;
    return stream.extra ? node->extraBuffers[stream.index] : node->texCoordBuffers[stream.index];
}

// Streams copied as they are; positions, normals and tangents are turned.
const VertexStream kCopiedStreams[] = {
    {nullptr, 0, false, 8},
    {nullptr, 1, false, 8},
    {nullptr, 2, false, 8},
    {nullptr, 3, false, 8},
    {&MdlNodeTriMesh::colorBuffer, -1, false, 4},
    {&MdlNodeTriMesh::scalarBuffer, -1, false, 4},
};

// Bytes of the buffer that hold whole vertices of the stride, at most count of them.
int UsableVertices(int handle, int stride, int count) {
    // Integer division drops a partial vertex at the end: 100 bytes at stride 12 hold 8 vertices,
    // so a count of 10 becomes 8.
    const int available = veyBufferGetSize(handle) / stride;
    return count < available ? count : available;
}

void CopyBytes(int from, int to, int stride, int base, int count) {
    if (!Present(from) || !Present(to) || count <= 0) return;
    const auto* source = static_cast<const uint8_t*>(veyBufferLock(from, 0, 0, kLockReadCpuOnly));
    auto* target = static_cast<uint8_t*>(veyBufferLock(to, 0, 0, kLockWrite));
    const int n = UsableVertices(from, stride, count);
    // The copy is all or nothing: the target must hold base + n whole vertices. At stride 8 with
    // base 100 and n 50 that is 1200 bytes, and writing starts at byte 800.
    if (source != nullptr && target != nullptr && UsableVertices(to, stride, base + n) == base + n)
        std::memcpy(target + static_cast<size_t>(base) * stride, source, static_cast<size_t>(n) * stride);
    if (source != nullptr) veyBufferUnlock(from);
    if (target != nullptr) veyBufferUnlock(to);
}

// Vectors of X's buffer into M's frame at the base: turned by `turn`, moved by
// `move` when given, normalised when asked.
void CopyTurned(int from, int to, int base, int count, const Quaternion& turnIn, const Vector* moveIn,
                const Quaternion& turnOut, const Vector* moveOut, bool normalise) {
    if (!Present(from) || !Present(to) || count <= 0) return;
    const auto* source = static_cast<const float*>(veyBufferLock(from, 0, 0, kLockReadCpuOnly));
    auto* target = static_cast<float*>(veyBufferLock(to, 0, 0, kLockWrite));
    const int n = UsableVertices(from, 12, count);
    if (source != nullptr && target != nullptr && UsableVertices(to, 12, base + n) == base + n) {
        for (int i = 0; i < n; ++i) {
            Vector v(source[3 * i], source[3 * i + 1], source[3 * i + 2]);
            // The first turn and move take the vector from its own mesh's frame to world
            // coordinates, the second pair from there into the first mesh's frame. Without
            // rotation, a vertex at x 1 of a mesh at x 10 is at 11 in the world, and at 7 in the
            // frame of a first mesh at x 4. Directions are passed without moves, since only their
            // turn matters.
            v = Quaternion::Rotate(turnIn, v);
            if (moveIn != nullptr) v = v + *moveIn;
            if (moveOut != nullptr) v = v - *moveOut;
            v = Quaternion::Rotate(turnOut, v);
            // A zero vector has no direction to normalise and is left as it is.
            if (normalise && v.Magnitude() != 0.0f) v.Normalize();
            float* out = target + 3 * static_cast<size_t>(base + i);
            out[0] = v.x;
            out[1] = v.y;
            out[2] = v.z;
        }
    }
    if (source != nullptr) veyBufferUnlock(from);
    if (target != nullptr) veyBufferUnlock(to);
}

void AppendIndices(int from, int to, int firstIndex, int count, int vertexBase) {
    if (!Present(from) || !Present(to) || count <= 0) return;
    const auto* source = static_cast<const uint8_t*>(veyBufferLock(from, 0, 0, kLockReadCpuOnly));
    auto* target = static_cast<uint8_t*>(veyBufferLock(to, 0, 0, kLockWrite));
    const int available = veyBufferGetSize(from) / 2;
    const int n = count < available ? count : available;
    if (source != nullptr && target != nullptr && veyBufferGetSize(to) / 2 >= firstIndex + n) {
        for (int i = 0; i < n; ++i) {
            uint16_t index = 0;
            std::memcpy(&index, source + 2 * i, 2);
            // The appended vertices start at vertexBase, so index 5 with a base of 300 becomes
            // 305. The sum fits 16 bits because GroupCompatibleMeshes keeps a merged group below
            // kMaxMergedVertices.
            const uint16_t moved = static_cast<uint16_t>(index + vertexBase);
            std::memcpy(target + 2 * static_cast<size_t>(firstIndex + i), &moved, 2);
        }
    }
    if (source != nullptr) veyBufferUnlock(from);
    if (target != nullptr) veyBufferUnlock(to);
}

// Expects a group from GroupCompatibleMeshes, whose members all have a mesh node. The first mesh
// keeps its place and frame, and the others are added to `parts` as they are merged.
void MergeGroup(const List<PartTriMesh*>& group, List<Part*>* parts) {
    PartTriMesh* first = group[0];
    MdlNodeTriMesh* n = MdlNode::AsTriMesh(first->node);
    int totalVertices = 0;
    int totalIndices = 0;
    for (PartTriMesh* mesh : group) {
        const MdlNodeTriMesh* node = MdlNode::AsTriMesh(mesh->node);
        totalVertices += node->vertexCount;
        totalIndices += IndexCount(node);
    }
    // The buffers grow to the group's total before anything is appended, since the copy helpers
    // write nothing into a target that is too small. The first mesh's own data is not written
    // again, so the merge relies on resizing to keep it.
    veyBufferResize(n->positionBuffer, totalVertices * 12);
    veyBufferResize(n->normalBuffer, totalVertices * 12);
    for (const VertexStream& stream : kCopiedStreams) {
        const int handle = StreamHandle(n, stream);
        if (Present(handle)) veyBufferResize(handle, totalVertices * stream.stride);
    }
    if (Present(n->extraBuffers[3])) veyBufferResize(n->extraBuffers[3], totalVertices * 12);
    const int indexBuffer = FirstIndexBuffer(n);
    if (Present(indexBuffer)) veyBufferResize(indexBuffer, totalIndices * 2);

    const Quaternion intoFirst = Quaternion::Inverse(first->orientation);
    // Both bases start behind the first mesh's own data and advance with each merged mesh: vertex
    // counts of 100, 50 and 30 give bases 100 and 150, and a total of 180.
    int vertexBase = n->vertexCount;
    int indexBase = IndexCount(n);
    for (int g = 1; g < group.count; ++g) {
        PartTriMesh* x = group[g];
        MdlNodeTriMesh* node = MdlNode::AsTriMesh(x->node);
        // The geometry is now drawn as part of the first mesh, so its source must not be drawn
        // too. TileMeshesCompatible also refuses a node whose render is not 1, which keeps it from
        // being merged again.
        node->render = 0;
        x->renderEnabled = 0;
        parts->Add(x);
        const int count = node->vertexCount;
        CopyTurned(node->positionBuffer, n->positionBuffer, vertexBase, count, x->orientation, &x->position,
                   intoFirst, &first->position, false);
        CopyTurned(node->normalBuffer, n->normalBuffer, vertexBase, count, x->orientation, nullptr, intoFirst,
                   nullptr, true);
        CopyTurned(node->extraBuffers[3], n->extraBuffers[3], vertexBase, count, x->orientation, nullptr, intoFirst,
                   nullptr, false);
        for (const VertexStream& stream : kCopiedStreams)
            CopyBytes(StreamHandle(node, stream), StreamHandle(n, stream), stream.stride, vertexBase, count);
        AppendIndices(FirstIndexBuffer(node), indexBuffer, indexBase, IndexCount(node), vertexBase);
        indexBase += IndexCount(node);
        vertexBase += count;
        // This must come after AppendIndices and the indexBase step, which both still read the
        // count.
        if (node->vertexIndicesCount.count > 0) node->vertexIndicesCount[0] = 0;
        // The radius grows by the distance plus the merged mesh's radius, added up and not taken
        // as a maximum: 5, with a mesh of radius 2 at distance 6, becomes 13.
        n->radius += (x->position - first->position).Magnitude() + node->radius;
    }
    n->vertexCount = static_cast<int16_t>(totalVertices);
    if (n->vertexIndicesCount.count > 0) n->vertexIndicesCount[0] = totalIndices;
    n->buffersUploaded = 1;
}

}  // namespace

bool TileMeshesCompatible(const MdlNodeTriMesh* a, const MdlNodeTriMesh* b) {
    if (a == nullptr || b == nullptr) return false;
    // Texture names match without regard to case.
    if (strcasecmp(a->texture0, b->texture0) != 0 || strcasecmp(a->texture1, b->texture1) != 0 ||
        strcasecmp(a->texture2, b->texture2) != 0)
        return false;
    if (a->renderHint != b->renderHint || a->tileFade != b->tileFade) return false;
    if (!SameVector(a->diffuse, b->diffuse) || !SameVector(a->ambient, b->ambient)) return false;
    if (a->shadow != b->shadow || a->render != 1 || b->render != 1) return false;
    // Both nodes must have the same optional buffers. The copy helpers skip a stream missing on
    // either side, so a mismatch would leave some of the merged vertices without data.
    for (int set = 0; set < 4; ++set)
        if (Present(a->texCoordBuffers[set]) != Present(b->texCoordBuffers[set])) return false;
    return Present(a->colorBuffer) == Present(b->colorBuffer) &&
           Present(a->extraBuffers[3]) == Present(b->extraBuffers[3]) &&
           Present(a->scalarBuffer) == Present(b->scalarBuffer);
}

// `groups` must come in empty, because groupVertices and closed are indexed in step with it.
// Meshes join groups in list order, and comparing with a group's first member is enough since each
// member matched that one.
void GroupCompatibleMeshes(List<Part*>* parts, List<List<PartTriMesh*>>* groups) {
    if (parts == nullptr || groups == nullptr) return;
    List<Part*> rest;
    List<int> groupVertices;
    List<uint8_t> closed;
    for (Part* part : *parts) {
        MdlNodeTriMesh* node = MergeableNode(part);
        // Without positions or a first index group a mesh cannot be merged; it stays as it is.
        if (node == nullptr || (node->vertexCount > 0 && (!Present(node->positionBuffer) ||
                                                          !Present(node->normalBuffer) || FirstIndexBuffer(node) == -1))) {
            rest.Add(part);
            continue;
        }
        if (node->vertexCount <= 0) {
            delete part;  // nothing to draw, and no list keeps it
            continue;
        }
        PartTriMesh* mesh = part->AsTriMesh();
        int joined = -1;
        for (int g = 0; g < groups->count; ++g) {
            if (closed[g] != 0) continue;
            if (!TileMeshesCompatible(MdlNode::AsTriMesh((*groups)[g][0]->node), node)) continue;
            // With 20000 vertices in the group, a mesh of 12767 still joins and makes 32767; one
            // of 12768 would reach the limit, so it closes the group and starts the next. The
            // first open match decides, as a second open group of the same kind is only started
            // once the earlier one is closed.
            if (groupVertices[g] + node->vertexCount < kMaxMergedVertices) {
                joined = g;
            } else {
                closed[g] = 1;  // full: the next compatible mesh starts a new group
            }
            break;
        }
        if (joined < 0) {
            groups->Add(List<PartTriMesh*>());
            groupVertices.Add(0);
            closed.Add(0);
            joined = groups->count - 1;
        }
        (*groups)[joined].Add(mesh);
        groupVertices[joined] += node->vertexCount;
    }
    // Emptying the list also drops the pointers to the meshes deleted above.
    parts->SetCount(0);
    for (Part* part : rest) parts->Add(part);
}

void MergeTileMeshes(List<Part*>* parts) {
    List<List<PartTriMesh*>> groups;
    GroupCompatibleMeshes(parts, &groups);
    // Each group's first mesh, then (merged into it) the others.
    for (const List<PartTriMesh*>& group : groups) {
        // The first mesh goes in ahead of those MergeGroup adds. From A, L, B, C, where A and C
        // are compatible, B is not and L is no mesh, the list becomes L, A, C, B.
        parts->Add(group[0]);
        if (group.count > 1) MergeGroup(group, parts);
    }
}
