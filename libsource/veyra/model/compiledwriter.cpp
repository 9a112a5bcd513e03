// The compiled image writer: a size pass over the model, then a copy pass
// that emits every record field by field at its image offset, pointers as
// block offsets, and the contents of the mesh buffers (read through the render
// layer) into the raw block. The model is not changed.

#include <cstring>
#include <vector>

#include "veyra/model/compiledlayout_internal.h"
#include "veyra/model/compiledmodel.h"
#include "veyra/model/model_internal.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/renderapi.h"

using namespace compiled;

namespace {

constexpr int kReadLock = 24;
// Offsets and sizes in the image are 32-bit words, so neither block may grow past this. Measure
// enforces it before any writing, which is why the narrowing casts in Here, PutRaw and the list
// counts lose nothing.
constexpr uint64_t kMaxBlockBytes = 0xFFFFFFFFu;

// Walks the box tree with its own stack instead of recursion, so a lopsided tree costs heap and
// not call stack. The result must equal the number of records WriteBoxes emits for the same root;
// a null root gives 0.
uint64_t BoxCount(const AABB* root) {
    uint64_t boxes = 0;
    std::vector<const AABB*> pending;
    if (root != nullptr) pending.push_back(root);
    while (!pending.empty()) {
        const AABB* box = pending.back();
        pending.pop_back();
        ++boxes;
        if (box->left != nullptr) pending.push_back(box->left);
        if (box->right != nullptr) pending.push_back(box->right);
    }
    return boxes;
}

// A handle of -1 means no buffer and is tested before the size query. A buffer of size zero counts
// as absent too, so both passes skip it alike.
bool BufferExists(int handle) { return handle != -1 && veyBufferGetSize(handle) > 0; }

// A negative count is clamped before the cast, since widening it to uint64_t would yield an
// enormous byte total.
uint64_t VertexCount(const MdlNodeTriMesh* mesh) { return mesh->vertexCount > 0 ? static_cast<uint64_t>(mesh->vertexCount) : 0; }

// With a set count outside 1 to 4, no texture coordinate channel is measured or written. The loops
// that index texCoordBuffers rely on this bound.
bool WritesTexCoordSets(const MdlNodeTriMesh* mesh) { return mesh->texCoordSetCount >= 1 && mesh->texCoordSetCount <= 4; }

// Bytes an index buffer of the mesh takes in the raw block.
uint64_t IndexBufferBytes(const MdlNodeTriMesh* mesh, int group) {
    const unsigned long handle = mesh->indexBuffers.items[group];
    // The list of buffers and the list of counts have separate lengths, so the group is checked
    // against the second before its count is read. The cast to int turns a stored 0xFFFFFFFF back
    // into -1, which BufferExists recognises.
    if (!BufferExists(static_cast<int>(handle)) || group >= mesh->vertexIndicesCount.count) return 0;
    const int count = mesh->vertexIndicesCount.items[group];
    // Indices take two bytes each: a count of 36 gives 72 bytes.
    return count > 0 ? 2 * static_cast<uint64_t>(count) : 0;
}

uint64_t SingleIndexBytes(const MdlNodeTriMesh* mesh) {
    return BufferExists(mesh->indexBuffer) && mesh->indexCount > 0 ? 2 * static_cast<uint64_t>(mesh->indexCount) : 0;
}

// The vertex buffers of a mesh in raw-block order with their bytes a vertex.
struct VertexChannel {
    int handle;
    uint32_t stride;
};

// Must add up exactly what the PutRaw calls in WriteMeshRaw and WriteMeshArrays append, under the
// same conditions, or Copy rejects the image. For 100 vertices with positions, normals, one
// texture coordinate set and a group of 150 indices this is 1200 + 1200 + 800 + 300 = 3500 bytes.
uint64_t RawBytesOfMesh(const MdlNodeTriMesh* mesh) {
    const uint64_t vertices = VertexCount(mesh);
    // Without vertices the index buffers are not counted either; WriteMeshArrays follows the same
    // rule through hasVertices.
    if (vertices == 0) return 0;
    uint64_t bytes = 0;
    if (mesh->typeFlags == kNodeSkin) {
        const auto* skin = static_cast<const MdlNodeSkin*>(mesh);
        if (BufferExists(skin->boneWeightBuffer)) bytes += 16 * vertices;
        if (BufferExists(skin->boneIndexBuffer)) bytes += 8 * vertices;
    }
    if (BufferExists(mesh->positionBuffer)) bytes += 12 * vertices;
    if (WritesTexCoordSets(mesh))
        for (int set = mesh->texCoordSetCount - 1; set >= 0; --set)
            if (BufferExists(mesh->texCoordBuffers[set])) bytes += 8 * vertices;
    if (BufferExists(mesh->normalBuffer)) bytes += 12 * vertices;
    if (BufferExists(mesh->colorBuffer)) bytes += 4 * vertices;
    for (int group = 0; group < mesh->indexBuffers.count; ++group) bytes += IndexBufferBytes(mesh, group);
    bytes += SingleIndexBytes(mesh);
    for (int handle : mesh->extraBuffers)
        if (BufferExists(handle)) bytes += 12 * vertices;
    if (BufferExists(mesh->scalarBuffer)) bytes += 4 * vertices;
    return bytes;
}

// Both passes take the bone count from here, so a negative count means an empty map in each.
int SkinBoneMapCount(const MdlNodeSkin* skin) { return skin->boneMapCount > 0 ? skin->boneMapCount : 0; }

// Shared by the size pass and the copy pass. When it is false WriteNode stores no samples and also
// zeroes the sample count in the record, so that count never promises data the block lacks.
bool SamplesVertices(const MdlNodeAnimMesh* anim) {
    return anim->sampledVertices != nullptr && anim->vertexSampleCount > 0 && anim->vertexCount > 0;
}
bool SamplesTexCoords(const MdlNodeAnimMesh* anim) {
    return anim->sampledTexCoords != nullptr && anim->texCoordSampleCount > 0 && anim->vertexCount > 0;
}

// Model-block and raw-block bytes of a node and its subtree; false for a node
// of no kind or a tree deeper than the reader takes.
bool MeasureNode(const MdlNode* node, int depth, uint64_t& model, uint64_t& raw) {
    // Roots are measured at depth 1, so exactly kMaxNodeDepth levels are accepted. WriteNode
    // recurses without a check of its own and depends on this one having run first.
    if (depth > model_internal::kMaxNodeDepth) return false;
    const uint32_t recordSize = RecordSizeOfKind(node->typeFlags);
    // A record size of zero marks a kind that has no layout, and the whole model is then refused.
    if (recordSize == 0) return false;
    model += recordSize;
    if (node->typeFlags == kNodeLight) {
        const auto* light = static_cast<const MdlNodeLight*>(node);
        model += 4 * static_cast<uint64_t>(light->textureNames.count);
        // On top of its 4-byte table entry each name takes its characters plus a terminator, cut
        // to fit kFlareNameSize. A five-character name below that limit adds 4 + 6 = 10 bytes.
        for (const char* name : light->textureNames) model += strnlen(name, kFlareNameSize - 1) + 1;
        model += 4 * static_cast<uint64_t>(light->flareSizes.count) + 4 * static_cast<uint64_t>(light->flarePositions.count) +
                 12 * static_cast<uint64_t>(light->flareColorShifts.count);
    }
    if (IsMeshKind(node->typeFlags)) {
        const auto* mesh = static_cast<const MdlNodeTriMesh*>(node);
        switch (node->typeFlags) {
            case kNodeAABB: model += kBoxSize * BoxCount(static_cast<const MdlNodeAABB*>(node)->aabbTree); break;
            case kNodeAnimMesh: {
                const auto* anim = static_cast<const MdlNodeAnimMesh*>(node);
                // The first cast makes the whole sum 64-bit, so three large list counts cannot
                // overflow an int. Each vector is three floats, 12 bytes.
                model += 12 * (static_cast<uint64_t>(anim->animVerts.count) + anim->animTVerts.count + anim->workVectors.count);
                // Every sample holds one value for each vertex: 10 samples of 50 vertices take
                // 6000 bytes of positions, or 4000 bytes of texture coordinates at 8 bytes each.
                if (SamplesVertices(anim)) model += 12 * static_cast<uint64_t>(anim->vertexSampleCount) * VertexCount(anim);
                if (SamplesTexCoords(anim)) model += 8 * static_cast<uint64_t>(anim->texCoordSampleCount) * VertexCount(anim);
                break;
            }
            case kNodeDanglyMesh: model += 4 * static_cast<uint64_t>(static_cast<const MdlNodeDanglyMesh*>(node)->constraints.count); break;
            case kNodeSkin: {
                const auto* skin = static_cast<const MdlNodeSkin*>(node);
                // Bone map entries are two bytes wide and neither pass pads after them. Any
                // padding would have to be added here and in WriteNode together.
                model += 2 * static_cast<uint64_t>(SkinBoneMapCount(skin)) + 16 * static_cast<uint64_t>(skin->qBoneRefInv.count) +
                         12 * static_cast<uint64_t>(skin->tBoneRefInv.count) + 4 * static_cast<uint64_t>(skin->boneConstantIndices.count);
                break;
            }
            default: break;
        }
        // These are the arrays WriteMeshArrays puts in the model block. For index buffers only a
        // 4-byte entry per buffer is counted here; their contents belong to the raw total.
        model += kFaceSize * static_cast<uint64_t>(mesh->faces.count) + 4 * static_cast<uint64_t>(mesh->leftoverFaces.count) +
                 4 * static_cast<uint64_t>(mesh->vertexIndicesCount.count) + 4 * static_cast<uint64_t>(mesh->indexBuffers.count);
        raw += RawBytesOfMesh(mesh);
    }
    model += 4 * static_cast<uint64_t>(node->children.count) + kControllerSize * static_cast<uint64_t>(node->controllers.count) +
             4 * static_cast<uint64_t>(node->controllerData.count);
    // The totals accumulate through the references, so after a failure they hold a partial sum.
    // Measure drops them in that case.
    for (const MdlNode* child : node->children)
        if (!MeasureNode(child, depth + 1, model, raw)) return false;
    return true;
}

// The copy pass: appends to both blocks with running offsets.
class ImageWriter {
public:
    // Only references are kept, so both blocks and the offset map must outlive the writer.
    ImageWriter(std::vector<uint8_t>& model, std::vector<uint8_t>& raw, std::unordered_map<const void*, uint32_t>& offsets)
        : model_(model), raw_(raw), offsets_(offsets) {}

    // The offset at which the next record will land, counted from the start of the model block and
    // not from the image header.
    uint32_t Here() const { return static_cast<uint32_t>(model_.size()); }
    // Appends zeroed bytes and returns their offset. Growing the vector may move its storage, so
    // callers hold on to offsets and ask At for a pointer only once the space exists. The zero
    // fill also supplies name terminators.
    uint32_t Reserve(uint64_t bytes) {
        const uint32_t at = Here();
        model_.resize(model_.size() + bytes, 0);
        return at;
    }
    // The pointer holds only until the model block next grows.
    uint8_t* At(uint32_t offset) { return model_.data() + offset; }
    void PutWord(uint32_t value) { PutU32(At(Reserve(4)), value); }
    void PutFloat(float value) { PutWord(FloatBits(value)); }
    void PutVector(const Vector& v) {
        PutFloat(v.x);
        PutFloat(v.y);
        PutFloat(v.z);
    }
    // The offset is taken before the values are appended. An empty list gets offset 0, unless
    // always is set, in which case it gets the current position.
    ListRef PutFloats(const List<float>& values, bool always = false) {
        ListRef ref{Here(), static_cast<uint32_t>(values.count)};
        if (values.count == 0 && !always) ref.items = 0;
        for (float value : values) PutFloat(value);
        return ref;
    }
    // Unlike PutVectors, an empty list still records the current position here, with a count of 0.
    ListRef PutInts(const List<int>& values) {
        ListRef ref{Here(), static_cast<uint32_t>(values.count)};
        for (int value : values) PutWord(static_cast<uint32_t>(value));
        return ref;
    }
    ListRef PutVectors(const List<Vector>& values) {
        ListRef ref{values.count != 0 ? Here() : 0, static_cast<uint32_t>(values.count)};
        for (const Vector& value : values) PutVector(value);
        return ref;
    }

    // Copies a buffer's contents (bytes wanted; a shorter buffer is padded
    // with zeros) into the raw block; kNoRaw when the buffer does not exist.
    uint32_t PutRaw(int handle, uint64_t bytes) {
        if (!BufferExists(handle) || bytes == 0) return kNoRaw;
        const uint32_t at = static_cast<uint32_t>(raw_.size());
        // The full size is claimed and zeroed before the lock, so a failed lock or a short buffer
        // still leaves the block as long as RawBytesOfMesh predicted.
        raw_.resize(raw_.size() + bytes, 0);
        const auto* data = static_cast<const uint8_t*>(veyBufferLock(handle, 0, 0, kReadLock));
        const uint64_t size = static_cast<uint64_t>(veyBufferGetSize(handle));
        // Copies the smaller of the two sizes. With 1200 bytes wanted and 1000 in the buffer, 1000
        // are copied and 200 stay zero; a longer buffer is cut off at the wanted size.
        if (data != nullptr) std::memcpy(raw_.data() + at, data, static_cast<size_t>(size < bytes ? size : bytes));
        veyBufferUnlock(handle);
        return at;
    }

    bool WriteTree(const MaxTree* tree, uint32_t treeOffset);
    bool WriteNode(const MdlNode* node, uint32_t treeOffset, uint32_t parentOffset);

private:
    void WriteMeshRaw(const MdlNodeTriMesh* mesh, MeshRefs& refs, SkinRefs* skinRefs);
    void WriteMeshArrays(const MdlNodeTriMesh* mesh, MeshRefs& refs);
    uint32_t WriteBoxes(const AABB* root);

    std::vector<uint8_t>& model_;
    std::vector<uint8_t>& raw_;
    std::unordered_map<const void*, uint32_t>& offsets_;
};

// The order of the PutRaw calls fixes the order of the channels in the raw block. WriteMeshArrays
// appends the index data after them, so it has to run later for the same mesh.
void ImageWriter::WriteMeshRaw(const MdlNodeTriMesh* mesh, MeshRefs& refs, SkinRefs* skinRefs) {
    const uint64_t vertices = VertexCount(mesh);
    if (vertices == 0) return;
    // The caller passes skinRefs only for a node of kind kNodeSkin, which is what makes the
    // downcast valid.
    if (skinRefs != nullptr) {
        const auto* skin = static_cast<const MdlNodeSkin*>(mesh);
        skinRefs->boneWeights = PutRaw(skin->boneWeightBuffer, 16 * vertices);
        skinRefs->boneIndices = PutRaw(skin->boneIndexBuffer, 8 * vertices);
    }
    refs.position = PutRaw(mesh->positionBuffer, 12 * vertices);
    // Sets go out from the highest to the lowest: with three sets the raw block holds set 2, then
    // 1, then 0, while each offset is still filed under its own set number.
    if (WritesTexCoordSets(mesh))
        for (int set = mesh->texCoordSetCount - 1; set >= 0; --set)
            refs.texCoords[set] = PutRaw(mesh->texCoordBuffers[set], 8 * vertices);
    refs.normal = PutRaw(mesh->normalBuffer, 12 * vertices);
    refs.color = PutRaw(mesh->colorBuffer, 4 * vertices);
    // Holds until WriteMeshArrays knows whether the single index buffer has data and where it
    // lands.
    refs.indexBuffer = kNoRaw;
}

// Appends to both blocks: faces, leftover faces, index counts and the index buffer table go to the
// model block, the remaining buffer contents to the raw block.
void ImageWriter::WriteMeshArrays(const MdlNodeTriMesh* mesh, MeshRefs& refs) {
    refs.faces = {mesh->faces.count != 0 ? Here() : 0, static_cast<uint32_t>(mesh->faces.count)};
    for (const MaxFace& face : mesh->faces) {
        FieldWriter out(At(Reserve(kFaceSize)));
        FaceFields(out, face);
    }
    refs.leftoverFaces = {mesh->leftoverFaces.count != 0 ? Here() : 0, static_cast<uint32_t>(mesh->leftoverFaces.count)};
    for (unsigned int face : mesh->leftoverFaces) PutWord(face);
    // The list is written out as empty; the indices are reached through the index buffer entries
    // filled in below.
    refs.vertexIndices = {0, 0};
    refs.vertexIndicesCount = PutInts(mesh->vertexIndicesCount);
    refs.indexBuffers = {Here(), static_cast<uint32_t>(mesh->indexBuffers.count)};
    // The table is claimed in one piece and then filled with raw-block offsets. PutRaw grows only
    // the raw block, so the entries stay contiguous.
    const uint32_t entries = Reserve(4 * static_cast<uint64_t>(mesh->indexBuffers.count));
    // The index buffers follow the vertex channels in the raw block, then the
    // single index buffer, the extra buffers and the scalar buffer.
    const bool hasVertices = VertexCount(mesh) > 0;
    for (int group = 0; group < mesh->indexBuffers.count; ++group) {
        const uint64_t bytes = hasVertices ? IndexBufferBytes(mesh, group) : 0;
        // A group without data gets kNoRaw in its slot instead of being left out, so the table
        // keeps the same numbering as the list.
        const uint32_t raw = bytes != 0 ? PutRaw(static_cast<int>(mesh->indexBuffers.items[group]), bytes) : kNoRaw;
        PutU32(At(entries + 4 * static_cast<uint32_t>(group)), raw);
    }
    // A mesh without vertices still gets its table, with kNoRaw in each entry, but nothing in the
    // raw block, as RawBytesOfMesh assumes.
    if (!hasVertices) return;
    const uint64_t vertices = VertexCount(mesh);
    refs.indexBuffer = SingleIndexBytes(mesh) != 0 ? PutRaw(mesh->indexBuffer, SingleIndexBytes(mesh)) : kNoRaw;
    for (int extra = 0; extra < 5; ++extra) refs.extras[extra] = PutRaw(mesh->extraBuffers[extra], 12 * vertices);
    refs.scalar = PutRaw(mesh->scalarBuffer, 4 * vertices);
}

// Boxes depth first (a box, its left subtree, its right subtree); a right
// child's offset is known only after the left subtree, so it is patched in.
uint32_t ImageWriter::WriteBoxes(const AABB* root) {
    if (root == nullptr) return 0;
    const uint32_t first = Here();
    struct Pending {
        const AABB* box;
        uint32_t patch;  // offset of the parent's right field, 0 for none
    };
    std::vector<Pending> pending{{root, 0}};
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        const uint32_t at = Reserve(kBoxSize);
        // Offset 0 can stand for no patch because Copy puts the model record at the start of the
        // block, so no box field lies there. The parent's fields were written earlier, so nothing
        // overwrites the patched value.
        if (next.patch != 0) PutU32(At(next.patch), at);
        BoxRefs refs;
        // The left child is pushed last and popped next, so its record directly follows this one
        // and its offset is known already. If the root is at a with a childless left box, that box
        // is at a + kBoxSize and the right one at a + 2 * kBoxSize.
        refs.left = next.box->left != nullptr ? at + kBoxSize : 0;
        FieldWriter out(At(at));
        BoxFields(out, *next.box, refs);
        // The right child must be pushed before the left, or the left offset computed above would
        // be wrong. The 28 is the position of the right field within a box record and has to agree
        // with BoxFields.
        if (next.box->right != nullptr) pending.push_back({next.box->right, at + 28});
        if (next.box->left != nullptr) pending.push_back({next.box->left, 0});
    }
    return first;
}

// Claims the record first, then appends the node's arrays and whole child subtrees, and fills in
// the record last, when the offsets it stores are known. The tree offset passes unchanged down the
// recursion; a root gets parent offset 0.
bool ImageWriter::WriteNode(const MdlNode* node, uint32_t treeOffset, uint32_t parentOffset) {
    const int kind = node->typeFlags;
    const uint32_t recordSize = RecordSizeOfKind(kind);
    if (recordSize == 0) return false;
    const uint32_t at = Reserve(recordSize);
    offsets_[node] = at;
    NodeRefs nodeRefs;
    nodeRefs.tree = treeOffset;
    nodeRefs.parent = parentOffset;
    nodeRefs.typeFlags = kind;
    LightRefs lightRefs;
    MeshRefs meshRefs;
    SkinRefs skinRefs;
    AnimMeshRefs animRefs;
    DanglyRefs danglyRefs;
    AABBRefs aabbRefs;

    if (kind == kNodeLight) {
        const auto* light = static_cast<const MdlNodeLight*>(node);
        const int names = light->textureNames.count;
        if (names != 0) {
            lightRefs.textureNames = {Here(), static_cast<uint32_t>(names)};
            // The offset table comes first and the strings follow it. Two names with the table at
            // 1000 put the first string at 1008; if that is three characters long it takes 4
            // bytes, and the second starts at 1012.
            const uint32_t entries = Reserve(4 * static_cast<uint64_t>(names));
            for (int i = 0; i < names; ++i) {
                const size_t length = strnlen(light->textureNames[i], kFlareNameSize - 1);
                // The extra byte is already zero from Reserve and ends the string, so a name cut
                // at the limit is terminated too.
                const uint32_t nameAt = Reserve(length + 1);
                std::memcpy(At(nameAt), light->textureNames[i], length);
                PutU32(At(entries + 4 * static_cast<uint32_t>(i)), nameAt);
            }
        }
        lightRefs.flareSizes = PutFloats(light->flareSizes);
        lightRefs.flarePositions = PutFloats(light->flarePositions);
        lightRefs.flareColorShifts = PutVectors(light->flareColorShifts);
    }
    if (IsMeshKind(kind)) {
        const auto* mesh = static_cast<const MdlNodeTriMesh*>(node);
        // The vertex channels have to enter the raw block before WriteMeshArrays adds the index
        // data.
        WriteMeshRaw(mesh, meshRefs, kind == kNodeSkin ? &skinRefs : nullptr);
        if (kind == kNodeAABB) aabbRefs.tree = WriteBoxes(static_cast<const MdlNodeAABB*>(node)->aabbTree);
        if (kind == kNodeAnimMesh) {
            const auto* anim = static_cast<const MdlNodeAnimMesh*>(node);
            animRefs.animVerts = PutVectors(anim->animVerts);
            animRefs.animTVerts = PutVectors(anim->animTVerts);
            animRefs.workVectors = PutVectors(anim->workVectors);
            const uint64_t vertices = VertexCount(anim);
            if (SamplesVertices(anim)) {
                animRefs.sampledVertices = Here();
                const uint64_t samples = static_cast<uint64_t>(anim->vertexSampleCount) * vertices;
                for (uint64_t i = 0; i < samples; ++i) PutVector(anim->sampledVertices[i]);
            }
            if (SamplesTexCoords(anim)) {
                animRefs.sampledTexCoords = Here();
                const uint64_t values = 2 * static_cast<uint64_t>(anim->texCoordSampleCount) * vertices;
                for (uint64_t i = 0; i < values; ++i) PutFloat(anim->sampledTexCoords[i]);
            }
        }
        // Passing true gives an empty constraint list the current position instead of 0.
        if (kind == kNodeDanglyMesh) danglyRefs.constraints = PutFloats(static_cast<const MdlNodeDanglyMesh*>(node)->constraints, true);
        if (kind == kNodeSkin) {
            const auto* skin = static_cast<const MdlNodeSkin*>(node);
            skinRefs.boneMap = Here();
            for (int i = 0; i < SkinBoneMapCount(skin); ++i) {
                // Without a map in the model each entry is written as -1, stored as 0xFFFF, so the
                // entry count still matches the measured size.
                const int16_t entry = skin->boneMap != nullptr ? skin->boneMap[i] : int16_t{-1};
                PutU16(At(Reserve(2)), static_cast<uint16_t>(entry));
            }
            skinRefs.qBoneRefInv = {Here(), static_cast<uint32_t>(skin->qBoneRefInv.count)};
            for (const Quaternion& q : skin->qBoneRefInv) {
                // The scalar part goes first: the image order is w, x, y, z.
                PutFloat(q.w);
                PutFloat(q.x);
                PutFloat(q.y);
                PutFloat(q.z);
            }
            skinRefs.tBoneRefInv = {Here(), static_cast<uint32_t>(skin->tBoneRefInv.count)};
            for (const Vector& t : skin->tBoneRefInv) PutVector(t);
            skinRefs.boneConstantIndices = PutInts(skin->boneConstantIndices);
        }
        WriteMeshArrays(mesh, meshRefs);
    }

    nodeRefs.children = {Here(), static_cast<uint32_t>(node->children.count)};
    const uint32_t entries = Reserve(4 * static_cast<uint64_t>(node->children.count));
    for (int i = 0; i < node->children.count; ++i) {
        // Here() is the child's offset because the first thing WriteNode does for a valid child is
        // to reserve its record. The child's descendants and arrays follow before the next
        // sibling, so siblings are not adjacent and need this table.
        PutU32(At(entries + 4 * static_cast<uint32_t>(i)), Here());
        if (!WriteNode(node->children.items[i], treeOffset, at)) return false;
    }
    // Controllers and their data come after all child subtrees.
    nodeRefs.controllers = {node->controllers.count != 0 ? Here() : 0, static_cast<uint32_t>(node->controllers.count)};
    for (const NewController& controller : node->controllers) {
        FieldWriter out(At(Reserve(kControllerSize)));
        ControllerFields(out, controller);
    }
    nodeRefs.controllerData = PutFloats(node->controllerData);

    // The pointer is taken only now because the appends above could have moved the block. One
    // writer runs through the node fields, then the mesh fields, then those of the kind, so the
    // order of these calls follows the record layout.
    FieldWriter out(At(at));
    NodeFields(out, *node, nodeRefs);
    switch (kind) {
        case kNodeLight: LightFields(out, *static_cast<const MdlNodeLight*>(node), lightRefs); break;
        case kNodeEmitter: EmitterFields(out, *static_cast<const MdlNodeEmitter*>(node)); break;
        case kNodeReference: ReferenceFields(out, *static_cast<const MdlNodeReference*>(node)); break;
        default: break;
    }
    if (IsMeshKind(kind)) {
        const auto* mesh = static_cast<const MdlNodeTriMesh*>(node);
        MeshFields(out, *mesh, meshRefs);
        if (kind == kNodeSkin) SkinFields(out, *static_cast<const MdlNodeSkin*>(node), skinRefs);
        if (kind == kNodeAnimMesh) {
            // Samples that are not stored are counted as none.
            const auto* anim = static_cast<const MdlNodeAnimMesh*>(node);
            AnimMeshFields(out, *anim, animRefs);
            // These two writes must come after AnimMeshFields, which would otherwise put the
            // model's own counts back. The positions count from the start of the node record and
            // must change with its layout.
            if (!SamplesVertices(anim)) PutU32(At(at + 672), 0);
            if (!SamplesTexCoords(anim)) PutU32(At(at + 676), 0);
        }
        if (kind == kNodeDanglyMesh) DanglyFields(out, *static_cast<const MdlNodeDanglyMesh*>(node), danglyRefs);
        if (kind == kNodeAABB) AABBFields(out, *static_cast<const MdlNodeAABB*>(node), aabbRefs);
    }
    return true;
}

}  // namespace

// Sums in 64 bits and publishes the sizes only on success, so a failed call leaves both at zero.
// Its walk has to cover the same records as Copy.
bool VeyOutput::Measure(const Model* model) {
    modelBlockSize = rawBlockSize = 0;
    if (model == nullptr) return false;
    uint64_t modelBytes = kModelRecordSize + 4 * static_cast<uint64_t>(model->animations.count);
    uint64_t rawBytes = 0;
    for (const Animation* animation : model->animations) {
        modelBytes += kAnimationRecordSize + kEventSize * static_cast<uint64_t>(animation->events.count);
        // A missing root is allowed and adds nothing. Animation trees and the model's own tree
        // share the two running totals.
        if (animation->root != nullptr && !MeasureNode(animation->root, 1, modelBytes, rawBytes)) return false;
    }
    if (model->root != nullptr && !MeasureNode(model->root, 1, modelBytes, rawBytes)) return false;
    // The two single checks come first, so the sum of both blocks and the header cannot wrap. The
    // sum is limited too, so the length of the whole image fits in 32 bits.
    if (modelBytes > kMaxBlockBytes || rawBytes > kMaxBlockBytes || modelBytes + rawBytes + kHeaderSize > kMaxBlockBytes)
        return false;
    modelBlockSize = modelBytes;
    rawBlockSize = rawBytes;
    return true;
}

// Measures, then writes the model record, the animation table, each animation with its events and
// nodes, and finally the model's node tree. Earlier results are cleared at the start; a failure
// during writing leaves partial blocks, so they are usable only after a true result.
bool VeyOutput::Copy(const Model* model) {
    offsets_.clear();
    modelBlock.clear();
    rawBlock.clear();
    if (!Measure(model)) return false;
    // With the measured sizes reserved up front, the blocks do not reallocate as long as both
    // passes agree.
    modelBlock.reserve(modelBlockSize);
    rawBlock.reserve(rawBlockSize);
    ImageWriter writer(modelBlock, rawBlock, offsets_);
    // Claimed before anything else, so the model record is at offset 0. It is filled in at the
    // end, once the root node and the table are placed.
    const uint32_t modelAt = writer.Reserve(kModelRecordSize);
    offsets_[model] = modelAt;
    const int animations = model->animations.count;
    const uint32_t table = writer.Reserve(4 * static_cast<uint64_t>(animations));
    for (int i = 0; i < animations; ++i) {
        const Animation* animation = model->animations.items[i];
        const uint32_t at = writer.Reserve(kAnimationRecordSize);
        offsets_[animation] = at;
        PutU32(writer.At(table + 4 * static_cast<uint32_t>(i)), at);
        AnimationRefs animationRefs;
        animationRefs.events = {animation->events.count != 0 ? writer.Here() : 0, static_cast<uint32_t>(animation->events.count)};
        for (const ModelEvent& event : animation->events) {
            FieldWriter out(writer.At(writer.Reserve(kEventSize)));
            EventFields(out, event);
        }
        TreeRefs treeRefs;
        treeRefs.type = kTreeAnimation;
        if (animation->root != nullptr) {
            treeRefs.root = writer.Here();
            // Nodes of an animation name the animation record as their tree; those of the model's
            // own hierarchy name the model record.
            if (!writer.WriteNode(animation->root, at, 0)) return false;
        }
        FieldWriter out(writer.At(at));
        TreeFields(out, *animation, treeRefs);
        AnimationFields(out, *animation, animationRefs);
    }
    TreeRefs treeRefs;
    treeRefs.type = kTreeModel;
    if (model->root != nullptr) {
        treeRefs.root = writer.Here();
        if (!writer.WriteNode(model->root, modelAt, 0)) return false;
    }
    ModelRefs modelRefs;
    modelRefs.animations = {table, static_cast<uint32_t>(animations)};
    FieldWriter out(writer.At(modelAt));
    TreeFields(out, *model, treeRefs);
    ModelFields(out, *model, modelRefs);
    // Checks the two passes against each other. A field or array added to only one of them shows
    // up here as a size mismatch, and the result is refused.
    if (modelBlock.size() != modelBlockSize || rawBlock.size() != rawBlockSize) {
        VeyModelWarning("%s: compiled image sizes disagree (%zu of %llu, %zu of %llu bytes); not written", model->name,
                        modelBlock.size(), static_cast<unsigned long long>(modelBlockSize), rawBlock.size(),
                        static_cast<unsigned long long>(rawBlockSize));
        return false;
    }
    return true;
}

// Knows the model, its animations and their nodes as recorded by the latest Copy. The model itself
// sits at offset 0, so a result of 0 means either the model or a record that was not found.
uint32_t VeyOutput::OffsetOf(const void* record) const {
    const auto found = offsets_.find(record);
    return found != offsets_.end() ? found->second : 0;
}

// Joins header, model block and raw block in that order. Offsets inside the model block count from
// its own start, so model offset 0 is found at kHeaderSize in the image. On failure the image
// stays empty.
bool VeyCompileModelImage(const Model* model, std::vector<uint8_t>& image) {
    image.clear();
    VeyOutput output;
    if (!output.Copy(model)) return false;
    image.resize(kHeaderSize);
    PutU32(image.data(), 0);
    // The narrowing is lossless because Measure has already limited both sizes.
    PutU32(image.data() + 4, static_cast<uint32_t>(output.modelBlockSize));
    PutU32(image.data() + 8, static_cast<uint32_t>(output.rawBlockSize));
    image.insert(image.end(), output.modelBlock.begin(), output.modelBlock.end());
    image.insert(image.end(), output.rawBlock.begin(), output.rawBlock.end());
    return true;
}

// Accepts 1 to 16 characters, each an ASCII letter, digit or underscore, so dots and path
// separators are refused: model_01 passes, while a.mdl fails at the dot. A null or empty name is
// refused as well.
bool VeyIsCompiledOutputName(const char* name) {
    if (name == nullptr) return false;
    size_t length = 0;
    for (; name[length] != '\0'; ++length) {
        const char c = name[length];
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        // Here length is the index of the current character, so a 16-character name passes and a
        // seventeenth character, at index 16, ends the scan with false.
        if (!allowed || length >= 16) return false;
    }
    return length > 0;
}
