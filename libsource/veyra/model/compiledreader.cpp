// The compiled image reader. Images come from haks, modules and override
// folders, so the reader trusts nothing: it parses the model block in writing
// order into native records, requiring every stored offset to name exactly
// the place where the writer puts that item (so nothing is reached twice, no
// record overlaps another and no offset leaves its block), and checks every
// count, name, controller, face, index and raw range before it builds
// anything. Only a fully checked image gets buffers, flare textures, a place
// in the cache and its supermodel; any failure refuses the whole image with
// one line naming the model.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "veyra/model/compiledlayout_internal.h"
#include "veyra/model/model_internal.h"
#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/texture.h"

using namespace compiled;
using model_internal::CopyField;

namespace {

// These values are handed on unchanged: the kinds and usages to veyBufferCreate through
// PendingBuffer, kWriteLock to veyBufferLock in Build.
constexpr int kVertexBufferKind = 0;
constexpr int kIndexBufferKind = 1;
constexpr int kBufferUsage = 64;
constexpr int kSingleIndexUsage = 2;
constexpr int kWriteLock = 17;

// Marks a tree loaded from a compiled image.
char g_compiledMarker;

// A buffer to create once the image is known to be sound.
struct PendingBuffer {
    // A Pend call sets either handle or listEntry and leaves the other null. Both point into a
    // parsed node, so that node must stay alive, and its indexBuffers list must not be resized,
    // until Build has written the handles.
    int* handle;              // the native field receiving the handle
    unsigned long* listEntry;  // or the indexBuffers entry
    // Counted from the start of the raw block, not of the model block. Build copies from there, so
    // the raw block must outlive Build.
    uint32_t rawOffset;
    uint32_t size;
    int kind;
    int usage;
};

// Parse walks the model block once with cursor_, which only moves forward, and notes in pending_
// and lights_ what needs the renderer. Build then works through those two lists. It may run only
// after Parse returned a model, since a refused parse has deleted the nodes that the lists point
// at.
class ImageReader {
public:
    ImageReader(const uint8_t* block, uint32_t blockSize, const uint8_t* raw, uint32_t rawSize)
        : block_(block), size_(blockSize), raw_(raw), rawSize_(rawSize) {}

    // The checked model, not yet in the cache, without buffers or textures; null on failure.
    Model* Parse();
    // Creates the buffers and acquires the flare textures of a parsed model.
    void Build(Model* model);
    // Points at a string literal, so the text stays valid after the reader itself is gone.
    const char* failure() const { return failure_; }
    // The model name of the image, when its record can be read.
    const char* name() const { return name_[0] != '\0' ? name_ : nullptr; }

private:
    // Keeps the first reason only, so the report names the cause and not a later consequence. It
    // returns false so that a check can fail and leave in one statement.
    bool Fail(const char* why) {
        if (failure_ == nullptr) failure_ = why;
        return false;
    }
    // The sum is made in 64 bits. With cursor_ at 100 and 0xFFFFFFFF items of 4 bytes it gives
    // 17179869280, which is refused, where a 32-bit sum would wrap to a small number.
    bool Remains(uint64_t bytes) const { return static_cast<uint64_t>(cursor_) + bytes <= size_; }
    // A list of count items of itemSize bytes starting at the cursor.
    bool ListHere(const ListRef& list, uint32_t itemSize, const char* what) {
        // Checks without moving the cursor; the caller takes the bytes afterwards. An empty list
        // passes whatever offset it stores, since nothing is read through it.
        if (!Remains(static_cast<uint64_t>(list.count) * itemSize)) return Fail(what);
        if (list.count != 0 && list.items != cursor_) return Fail(what);
        return true;
    }
    // Does no checking of its own: the caller must first have passed Remains or ListHere for these
    // bytes. That also keeps the narrowing to 32 bits exact, as the new cursor is at most size_.
    const uint8_t* Take(uint64_t bytes) {
        const uint8_t* at = block_ + cursor_;
        cursor_ += static_cast<uint32_t>(bytes);
        return at;
    }
    bool ReadFloats(const ListRef& list, List<float>& out, const char* what);
    bool ReadInts(const ListRef& list, List<int>& out, const char* what);
    bool ReadVectors(const ListRef& list, List<Vector>& out, const char* what);
    // kNoRaw stands for an absent buffer and passes, so code that goes on to read the raw bytes
    // must test for it again. Only the range is checked, not the order: with 100 raw bytes, 12
    // bytes at offset 88 just fit and at 89 they fail.
    bool Raw(uint32_t rawOffset, uint64_t bytes, const char* what) {
        if (rawOffset == kNoRaw) return true;
        if (static_cast<uint64_t>(rawOffset) + bytes > rawSize_) return Fail(what);
        return true;
    }
    // An absent or empty buffer is not queued, so its native field keeps the value it has. The
    // callers check the range with Raw first, which is why the size fits in 32 bits.
    void Pend(int* handle, unsigned long* entry, uint32_t rawOffset, uint64_t bytes, int kind, int usage) {
        if (rawOffset == kNoRaw || bytes == 0) return;
        pending_.push_back({handle, entry, rawOffset, static_cast<uint32_t>(bytes), kind, usage});
    }

    MdlNode* ReadNode(MaxTree* tree, uint32_t treeOffset, MdlNode* parent, uint32_t parentOffset, int depth);
    bool ReadLight(MdlNodeLight* light, const LightRefs& refs);
    bool ReadMesh(MdlNodeTriMesh* mesh, const MeshRefs& refs);
    bool ReadBoxes(MdlNodeAABB* aabb, uint32_t first);
    bool CheckController(const MdlNode* node);
    bool CheckMesh(MdlNodeTriMesh* mesh, const MeshRefs& refs);
    bool CheckSkin(MdlNodeSkin* skin, const SkinRefs& refs);

    const uint8_t* block_;
    uint32_t size_;
    const uint8_t* raw_;
    uint32_t rawSize_;
    // Offset of the next unread byte of the model block. A stored offset of a record or a filled
    // list is accepted only when it equals this value, which rules out loops and shared records.
    uint32_t cursor_ = 0;
    const char* failure_ = nullptr;
    // Stays empty until Parse has found a terminated name, and name() then reports null.
    char name_[kTreeNameSize] = {};
    // Creation order matters: Build appends the handles to the model's bufferHandles in this
    // order.
    std::vector<PendingBuffer> pending_;
    std::vector<MdlNodeLight*> lights_;  // in reading order; owned by their trees
};

// The class made here must match the kind, because ReadNode casts the node by that same kind.
// Unknown kinds do not get this far, as ReadNode refuses them when RecordSizeOfKind returns 0; the
// default serves the kinds without a case of their own.
MdlNode* NewNodeOfKind(int kind, const char* name) {
    switch (kind) {
        case kNodeLight: return new MdlNodeLight(name);
        case kNodeEmitter: return new MdlNodeEmitter(name);
        case kNodeCamera: return new MdlNodeCamera(name);
        case kNodeReference: return new MdlNodeReference(name);
        case kNodeTriMesh: return new MdlNodeTriMesh(name);
        case kNodeSkin: return new MdlNodeSkin(name);
        case kNodeAnimMesh: return new MdlNodeAnimMesh(name);
        case kNodeDanglyMesh: return new MdlNodeDanglyMesh(name);
        case kNodeAABB: return new MdlNodeAABB(name);
        case kNodeTrigger: return new MdlNodeTrigger(name);
        default: return new MdlNode(name);
    }
}

bool ImageReader::ReadFloats(const ListRef& list, List<float>& out, const char* what) {
    // The range check comes before SetCount, so a count that the block cannot hold is refused
    // before memory is reserved for it.
    if (!ListHere(list, 4, what)) return false;
    out.SetCount(static_cast<int>(list.count));
    for (uint32_t i = 0; i < list.count; ++i) out.items[i] = BitsFloat(GetU32(Take(4)));
    return true;
}

bool ImageReader::ReadInts(const ListRef& list, List<int>& out, const char* what) {
    if (!ListHere(list, 4, what)) return false;
    out.SetCount(static_cast<int>(list.count));
    // The stored bits are taken as signed, so 0xFFFFFFFF becomes -1. Callers that use the values
    // as counts must test for negatives, as CheckMesh does for the index counts.
    for (uint32_t i = 0; i < list.count; ++i) out.items[i] = static_cast<int>(GetU32(Take(4)));
    return true;
}

bool ImageReader::ReadVectors(const ListRef& list, List<Vector>& out, const char* what) {
    if (!ListHere(list, 12, what)) return false;
    out.SetCount(static_cast<int>(list.count));
    for (uint32_t i = 0; i < list.count; ++i) {
        // Takes all 12 bytes at once and reads at fixed distances. Three Take calls as constructor
        // arguments could run in any order and swap the coordinates.
        const uint8_t* at = Take(12);
        out.items[i] = Vector(BitsFloat(GetU32(at)), BitsFloat(GetU32(at + 4)), BitsFloat(GetU32(at + 8)));
    }
    return true;
}

// Follows the writing order: model record, table of animation offsets, then for each animation its
// record, events and node tree, and last the model's own tree. On failure all that was built is
// deleted, failure_ holds the reason and null is returned.
Model* ImageReader::Parse() {
    // FieldReader is given a start but no length, so the whole record must be known to be present
    // before a field is read.
    if (size_ < kModelRecordSize) {
        Fail("model block shorter than the model record");
        return nullptr;
    }
    FieldReader in(block_);
    char modelName[kTreeNameSize];
    // The name is read ahead of the other fields because the constructor needs it.
    in.Text(8, modelName);
    if (in.unterminated) {
        Fail("unterminated model name");
        return nullptr;
    }
    // From here on a refusal can name the model even when the caller has no label for the stream.
    std::memcpy(name_, modelName, sizeof name_);
    // The constructor files the model in the cache; it goes there only once built.
    Model* model = new Model(modelName);
    Model::RemoveFromCache(model);
    // Frees the node tree first and clears root, so that deleting the model afterwards cannot
    // reach nodes already freed.
    auto refuse = [&]() -> Model* {
        MdlNode::Delete(model->root);
        model->root = nullptr;
        delete model;  // frees the animations read so far
        return nullptr;
    };
    TreeRefs treeRefs;
    ModelRefs modelRefs;
    // Plain values go into the native model, while offsets and list counts go into the refs
    // structures. They are compared with the cursor there and are not used as pointers.
    TreeFields(in, *model, treeRefs);
    ModelFields(in, *model, modelRefs);
    if (in.unterminated) Fail("unterminated supermodel name");
    // The compiled bit is masked out, so a model record passes with or without it. Animation
    // records further down must match their type exactly.
    if ((treeRefs.type & ~kCompiledTreeBit) != kTreeModel) Fail("model record of another tree type");
    if (failure_ != nullptr) return refuse();
    cursor_ = kModelRecordSize;
    const ListRef& animations = modelRefs.animations;
    if (!ListHere(animations, 4, "animation offsets outside the block")) return refuse();
    // The pointer into the block stays valid while the cursor moves on through the animations, so
    // the entries can be compared one at a time.
    const uint8_t* table = Take(4 * static_cast<uint64_t>(animations.count));
    for (uint32_t i = 0; i < animations.count; ++i) {
        const uint32_t at = cursor_;
        // An entry must name the place where the previous animation ended. With two animations the
        // table takes 8 bytes, so the first entry has to be kModelRecordSize + 8.
        if (GetU32(table + 4 * i) != at || !Remains(kAnimationRecordSize)) {
            Fail("animation offset out of place");
            return refuse();
        }
        FieldReader record(Take(kAnimationRecordSize));
        char animationName[kTreeNameSize];
        record.Text(8, animationName);
        if (record.unterminated) {
            Fail("unterminated animation name");
            return refuse();
        }
        auto* animation = new Animation(animationName);
        // Added to the model before anything else is read into it, so that refuse() frees it
        // together with the model.
        model->animations.Add(animation);
        TreeRefs animationTree;
        AnimationRefs animationRefs;
        TreeFields(record, *animation, animationTree);
        AnimationFields(record, *animation, animationRefs);
        if (record.unterminated) Fail("unterminated animation root name");
        if (animationTree.type != kTreeAnimation) Fail("animation record of another tree type");
        if (failure_ != nullptr) return refuse();
        if (!ListHere(animationRefs.events, kEventSize, "events outside the block")) return refuse();
        animation->events.SetCount(static_cast<int>(animationRefs.events.count));
        for (ModelEvent& event : animation->events) {
            FieldReader eventIn(Take(kEventSize));
            EventFields(eventIn, event);
            if (eventIn.unterminated) {
                Fail("unterminated event name");
                return refuse();
            }
        }
        // Offset 0 means no tree. It cannot be a real node, because the model record lies at the
        // start of the block.
        if (animationTree.root != 0) {
            if (animationTree.root != cursor_) {
                Fail("animation root out of place");
                return refuse();
            }
            // The animation's own offset is passed down, and the nodes of this tree must store it
            // as their tree. The root has no parent, for which the image stores 0.
            animation->root = ReadNode(animation, at, nullptr, 0, 1);
            if (animation->root == nullptr) return refuse();
        }
    }
    if (treeRefs.root != 0) {
        if (treeRefs.root != cursor_) {
            Fail("model root out of place");
            return refuse();
        }
        // The model record is at offset 0, so that is the tree offset its nodes must carry.
        model->root = ReadNode(model, 0, nullptr, 0, 1);
        if (model->root == nullptr) return refuse();
    }
    // The cursor has passed all that the records account for, so a remainder would be bytes that
    // no record owns.
    if (cursor_ != size_) {
        Fail("bytes after the last record");
        return refuse();
    }
    return model;
}

// Reads one node with its whole subtree: the record, the lists of its kind, the children by
// recursion, then the controllers and their data. It returns null with failure_ set after freeing
// what it built, so a caller has only its own node to clean up.
MdlNode* ImageReader::ReadNode(MaxTree* tree, uint32_t treeOffset, MdlNode* parent, uint32_t parentOffset, int depth) {
    // A root counts as depth 1. The limit bounds the recursion, and with it the stack a deeply
    // nested image could use.
    if (depth > model_internal::kMaxNodeDepth) {
        Fail("node tree too deep");
        return nullptr;
    }
    const uint32_t at = cursor_;
    // Two checks are needed: the common record must fit before its type flags can be read, and
    // only the flags tell how long the full record is.
    if (!Remains(kNodeRecordSize)) {
        Fail("node record outside the block");
        return nullptr;
    }
    const int kind = static_cast<int>(GetU32(block_ + at + kTypeFlagsOffset));
    const uint32_t recordSize = RecordSizeOfKind(kind);
    if (recordSize == 0) {
        Fail("node of unknown type flags");
        return nullptr;
    }
    if (!Remains(recordSize)) {
        Fail("node record outside the block");
        return nullptr;
    }
    // The cursor now stands behind the whole record, where the node's first list has to begin,
    // although the fields are still to be read.
    FieldReader in(Take(recordSize));
    char nodeName[kNodeNameSize];
    in.Text(32, nodeName);
    if (in.unterminated) {
        Fail("unterminated node name");
        return nullptr;
    }
    MdlNode* node = NewNodeOfKind(kind, nodeName);
    // The links come from the arguments. The offsets stored in the image are only compared with
    // the expected ones further down.
    node->tree = tree;
    node->parent = parent;
    // Deletes the node with the children attached so far. A child that failed has already freed
    // itself and was not attached, so nothing is freed twice.
    auto refuse = [&]() -> MdlNode* {
        MdlNode::Delete(node);
        return nullptr;
    };
    NodeRefs nodeRefs;
    NodeFields(in, *node, nodeRefs);
    if (nodeRefs.tree != treeOffset) Fail("node of another tree");
    if (nodeRefs.parent != parentOffset) Fail("node of another parent");
    LightRefs lightRefs;
    MeshRefs meshRefs;
    SkinRefs skinRefs;
    AnimMeshRefs animRefs;
    DanglyRefs danglyRefs;
    AABBRefs aabbRefs;
    switch (kind) {
        case kNodeLight: LightFields(in, *static_cast<MdlNodeLight*>(node), lightRefs); break;
        case kNodeEmitter: EmitterFields(in, *static_cast<MdlNodeEmitter*>(node)); break;
        case kNodeReference: ReferenceFields(in, *static_cast<MdlNodeReference*>(node)); break;
        default: break;
    }
    if (IsMeshKind(kind)) {
        auto* mesh = static_cast<MdlNodeTriMesh*>(node);
        MeshFields(in, *mesh, meshRefs);
        // Fresh buffers are uploaded on the first draw.
        mesh->buffersUploaded = 0;
        if (kind == kNodeSkin) SkinFields(in, *static_cast<MdlNodeSkin*>(node), skinRefs);
        if (kind == kNodeAnimMesh) AnimMeshFields(in, *static_cast<MdlNodeAnimMesh*>(node), animRefs);
        if (kind == kNodeDanglyMesh) DanglyFields(in, *static_cast<MdlNodeDanglyMesh*>(node), danglyRefs);
        if (kind == kNodeAABB) AABBFields(in, *static_cast<MdlNodeAABB*>(node), aabbRefs);
    }
    if (in.unterminated) Fail("unterminated name in a node");
    // Covers the several checks above that only record a failure. No list is read until the record
    // as a whole has passed.
    if (failure_ != nullptr) return refuse();

    if (kind == kNodeLight && !ReadLight(static_cast<MdlNodeLight*>(node), lightRefs)) return refuse();
    // The reads below move the cursor and therefore must keep the writing order: boxes, animated
    // mesh lists and samples, constraints, bone data, then the common mesh lists. Swapping two of
    // them would make sound images fail their offset checks.
    if (IsMeshKind(kind)) {
        auto* mesh = static_cast<MdlNodeTriMesh*>(node);
        // Must come before the conversions to unsigned 64 bits below, where -1 would turn into an
        // enormous count.
        if (mesh->vertexCount < 0) {
            Fail("negative vertex count");
            return refuse();
        }
        if (kind == kNodeAABB && !ReadBoxes(static_cast<MdlNodeAABB*>(node), aabbRefs.tree)) return refuse();
        if (kind == kNodeAnimMesh) {
            auto* anim = static_cast<MdlNodeAnimMesh*>(node);
            if (!ReadVectors(animRefs.animVerts, anim->animVerts, "animated vertices outside the block") ||
                !ReadVectors(animRefs.animTVerts, anim->animTVerts, "animated texture vertices outside the block") ||
                !ReadVectors(animRefs.workVectors, anim->workVectors, "animated mesh vectors outside the block"))
                return refuse();
            if (anim->vertexSampleCount < 0 || anim->texCoordSampleCount < 0) {
                Fail("negative sample count");
                return refuse();
            }
            const uint64_t vertices = static_cast<uint64_t>(anim->vertexCount);
            // One position for each vertex in each sample: 3 samples of 10 vertices give 30
            // positions, or 360 bytes. With no positions the stored offset is not looked at and no
            // array is made.
            const uint64_t positions = static_cast<uint64_t>(anim->vertexSampleCount) * vertices;
            if (positions != 0) {
                if (animRefs.sampledVertices != cursor_ || !Remains(12 * positions)) {
                    Fail("vertex samples out of place");
                    return refuse();
                }
                anim->sampledVertices = new Vector[positions];
                for (uint64_t i = 0; i < positions; ++i) {
                    const uint8_t* v = Take(12);
                    anim->sampledVertices[i] = Vector(BitsFloat(GetU32(v)), BitsFloat(GetU32(v + 4)), BitsFloat(GetU32(v + 8)));
                }
            }
            // Two floats for each vertex in each sample: 3 samples of 10 vertices give 60 floats,
            // or 240 bytes.
            const uint64_t texValues = 2 * static_cast<uint64_t>(anim->texCoordSampleCount) * vertices;
            if (texValues != 0) {
                if (animRefs.sampledTexCoords != cursor_ || !Remains(4 * texValues)) {
                    Fail("texture-coordinate samples out of place");
                    return refuse();
                }
                anim->sampledTexCoords = new float[texValues];
                for (uint64_t i = 0; i < texValues; ++i) anim->sampledTexCoords[i] = BitsFloat(GetU32(Take(4)));
            }
        }
        if (kind == kNodeDanglyMesh &&
            !ReadFloats(danglyRefs.constraints, static_cast<MdlNodeDanglyMesh*>(node)->constraints, "constraints outside the block"))
            return refuse();
        // Runs before ReadMesh because the bone data precedes the face list in the block. It also
        // checks the raw ranges that are queued after ReadMesh.
        if (kind == kNodeSkin && !CheckSkin(static_cast<MdlNodeSkin*>(node), skinRefs)) return refuse();
        if (!ReadMesh(mesh, meshRefs)) return refuse();
        if (kind == kNodeSkin) {
            auto* skin = static_cast<MdlNodeSkin*>(node);
            const uint64_t vertices = static_cast<uint64_t>(skin->vertexCount);
            if (vertices != 0) {
                // Queued after ReadMesh, so the bone buffers are created after the mesh's own. A
                // vertex takes 16 bytes of weights and 8 bytes of indices: 100 vertices need 1600
                // and 800 bytes.
                Pend(&skin->boneWeightBuffer, nullptr, skinRefs.boneWeights, 16 * vertices, kVertexBufferKind, kBufferUsage);
                Pend(&skin->boneIndexBuffer, nullptr, skinRefs.boneIndices, 8 * vertices, kVertexBufferKind, kBufferUsage);
            }
        }
    }

    // Children: the offset array, then each subtree right where its entry says.
    const ListRef& children = nodeRefs.children;
    if (!ListHere(children, 4, "children outside the block")) return refuse();
    const uint8_t* entries = Take(4 * static_cast<uint64_t>(children.count));
    for (uint32_t i = 0; i < children.count; ++i) {
        if (GetU32(entries + 4 * i) != cursor_) {
            Fail("child offset out of place");
            return refuse();
        }
        // This node's offset goes down as the parent offset, which the child's record must repeat.
        MdlNode* child = ReadNode(tree, treeOffset, node, at, depth + 1);
        if (child == nullptr) return refuse();
        node->children.Add(child);
    }
    const ListRef& controllers = nodeRefs.controllers;
    // The controllers follow all the subtrees, so their offset can be checked only now that the
    // children have moved the cursor.
    if (!ListHere(controllers, kControllerSize, "controllers outside the block")) return refuse();
    node->controllers.SetCount(static_cast<int>(controllers.count));
    for (NewController& controller : node->controllers) {
        FieldReader controllerIn(Take(kControllerSize));
        ControllerFields(controllerIn, controller);
        // Whatever the image holds in the padding is dropped.
        controller.pad = 0;
    }
    if (!ReadFloats(nodeRefs.controllerData, node->controllerData, "controller data outside the block")) return refuse();
    // Needs controllerData already filled, because its count is the limit the controllers are
    // checked against.
    if (!CheckController(node)) return refuse();
    return node;
}

// Rows, key times and values of every controller inside the node's data.
bool ImageReader::CheckController(const MdlNode* node) {
    const uint64_t data = static_cast<uint64_t>(node->controllerData.count);
    for (const NewController& c : node->controllers) {
        // The low four bits give the columns, and the Bezier bit triples the values per column.
        // Five rows of 3 Bezier columns need 5 * 9 = 45 values, so with dataIndex 5 the node must
        // hold at least 50.
        const uint64_t columns = static_cast<uint64_t>(c.columns & 0x0F) * ((c.columns & kBezierColumnsBit) != 0 ? 3 : 1);
        if (static_cast<uint64_t>(c.timeIndex) + c.rowCount > data ||
            static_cast<uint64_t>(c.dataIndex) + static_cast<uint64_t>(c.rowCount) * columns > data)
            return Fail("controller past its data");
    }
    return true;
}

// Reads the table of name offsets, the names and the three flare lists. The textures themselves
// are acquired later in Build, so a refused image has acquired none.
bool ImageReader::ReadLight(MdlNodeLight* light, const LightRefs& refs) {
    const ListRef& names = refs.textureNames;
    if (!ListHere(names, 4, "flare names outside the block")) return false;
    const uint8_t* entries = Take(4 * static_cast<uint64_t>(names.count));
    for (uint32_t i = 0; i < names.count; ++i) {
        // Names are packed with their terminators and no fixed width. A two-letter name at offset
        // 500 takes 3 bytes, so the next entry must be 503.
        if (GetU32(entries + 4 * i) != cursor_) return Fail("flare name out of place");
        // The search for the terminator stops at the longest name allowed or at the end of the
        // block, whichever comes first. At the very end the room is 0 and the name is refused.
        const uint64_t room = std::min<uint64_t>(kFlareNameSize, size_ - cursor_);
        const void* end = std::memchr(block_ + cursor_, 0, room);
        if (end == nullptr) return Fail("unterminated flare name");
        const size_t length = static_cast<const uint8_t*>(end) - (block_ + cursor_);
        // The array starts zeroed and at most kFlareNameSize - 1 characters are copied, so the
        // name is terminated without copying the zero.
        auto* name = new char[kFlareNameSize]();
        light->textureNames.Add(name);
        std::memcpy(name, Take(length + 1), length);
    }
    if (!ReadFloats(refs.flareSizes, light->flareSizes, "flare sizes outside the block") ||
        !ReadFloats(refs.flarePositions, light->flarePositions, "flare positions outside the block") ||
        !ReadVectors(refs.flareColorShifts, light->flareColorShifts, "flare colour shifts outside the block"))
        return false;
    // Lights of the animation trees arrive here too, since all trees are read by ReadNode. The
    // pointers are good only if the whole parse succeeds.
    lights_.push_back(light);
    return true;
}

// The box tree in depth-first order, read without recursion: each stored
// child offset must be the place where that child follows.
bool ImageReader::ReadBoxes(MdlNodeAABB* aabb, uint32_t first) {
    struct Open {
        AABB* box;
        uint32_t right;
    };
    // Boxes whose right side is still to come. With a root holding leaves L and R, the root is
    // pushed, then L; L is popped without a right child, then the root is popped and its right
    // offset leads to R.
    std::vector<Open> open;
    // The pointer that receives the next box: first the tree's root, later the left or right field
    // of a box already read.
    AABB** slot = &aabb->aabbTree;
    uint32_t expected = first;
    for (;;) {
        // Offset 0 means no box here. If the first offset is 0 the stack is empty as well, and the
        // node is left without a tree.
        if (expected != 0) {
            if (expected != cursor_ || !Remains(kBoxSize)) return Fail("box out of place");
            auto* box = new AABB;
            *slot = box;  // owned by the tree from now on
            BoxRefs refs;
            FieldReader in(Take(kBoxSize));
            BoxFields(in, *box, refs);
            // Cleared until the children are read, so a tree abandoned halfway ends in nulls and
            // can still be deleted.
            box->left = box->right = nullptr;
            open.push_back({box, refs.right});
            slot = &box->left;
            expected = refs.left;
            continue;
        }
        if (open.empty()) return true;
        const Open next = open.back();
        open.pop_back();
        slot = &next.box->right;
        expected = next.right;
    }
}

// Reads the bone lists as well as checking them, moving the cursor past them. The raw ranges are
// only checked here.
bool ImageReader::CheckSkin(MdlNodeSkin* skin, const SkinRefs& refs) {
    if (skin->boneMapCount < 0) return Fail("negative bone map count");
    if (skin->boneMapCount != 0) {
        const uint64_t bytes = 2 * static_cast<uint64_t>(skin->boneMapCount);
        if (refs.boneMap != cursor_ || !Remains(bytes)) return Fail("bone map out of place");
        skin->boneMap = new int16_t[static_cast<size_t>(skin->boneMapCount)];
        for (int i = 0; i < skin->boneMapCount; ++i) {
            skin->boneMap[i] = static_cast<int16_t>(GetU16(Take(2)));
            // -1 is accepted beside the slots 0 to kBoneSlots - 1.
            if (skin->boneMap[i] < -1 || skin->boneMap[i] >= kBoneSlots) return Fail("bone map entry past the bone slots");
        }
    }
    if (!ListHere(refs.qBoneRefInv, 16, "bone rotations outside the block")) return false;
    skin->qBoneRefInv.SetCount(static_cast<int>(refs.qBoneRefInv.count));
    for (Quaternion& q : skin->qBoneRefInv) {
        const uint8_t* at = Take(16);
        q = Quaternion(BitsFloat(GetU32(at)), BitsFloat(GetU32(at + 4)), BitsFloat(GetU32(at + 8)), BitsFloat(GetU32(at + 12)));
    }
    if (!ReadVectors(refs.tBoneRefInv, skin->tBoneRefInv, "bone translations outside the block") ||
        !ReadInts(refs.boneConstantIndices, skin->boneConstantIndices, "bone constants outside the block"))
        return false;
    const uint64_t vertices = static_cast<uint64_t>(skin->vertexCount);
    // Without vertices there are no bone buffers, so their raw offsets are neither checked nor
    // used.
    if (vertices == 0) return true;
    if (!Raw(refs.boneWeights, 16 * vertices, "bone weights outside the raw block") ||
        !Raw(refs.boneIndices, 8 * vertices, "bone indices outside the raw block"))
        return false;
    // The test is needed because Raw lets kNoRaw pass, and reading from that offset would leave
    // the block. There are four 16-bit indices per vertex: the second index of vertex 3 is number
    // 13, at byte 26.
    if (refs.boneIndices != kNoRaw) {
        for (uint64_t i = 0; i < 4 * vertices; ++i) {
            const auto slot = static_cast<int16_t>(GetU16(raw_ + refs.boneIndices + 2 * i));
            if (slot < -1 || slot >= kBoneSlots) return Fail("bone index past the bone slots");
        }
    }
    return true;
}

// Reads the lists common to all mesh kinds, has CheckMesh test their values, checks the raw
// ranges, and queues buffers only when all of that has passed.
bool ImageReader::ReadMesh(MdlNodeTriMesh* mesh, const MeshRefs& refs) {
    if (!ListHere(refs.faces, kFaceSize, "faces outside the block")) return false;
    mesh->faces.SetCount(static_cast<int>(refs.faces.count));
    for (MaxFace& face : mesh->faces) {
        FieldReader in(Take(kFaceSize));
        FaceFields(in, face);
    }
    // Only images without these groups are accepted; there is no code here to read them.
    if (refs.vertexIndices.count != 0) return Fail("unprocessed vertex index groups");
    if (!ListHere(refs.leftoverFaces, 4, "leftover faces outside the block")) return false;
    mesh->leftoverFaces.SetCount(static_cast<int>(refs.leftoverFaces.count));
    for (unsigned int& face : mesh->leftoverFaces) face = GetU32(Take(4));
    if (!ReadInts(refs.vertexIndicesCount, mesh->vertexIndicesCount, "index counts outside the block")) return false;
    if (!ListHere(refs.indexBuffers, 4, "index buffers outside the block")) return false;
    mesh->indexBuffers.SetCount(static_cast<int>(refs.indexBuffers.count));
    // The raw offsets are kept aside while the native entries start as -1, the value Build also
    // stores when a buffer cannot be created. An entry without raw data therefore never holds an
    // offset that looks like a handle.
    std::vector<uint32_t> indexRaw(refs.indexBuffers.count);
    for (uint32_t j = 0; j < refs.indexBuffers.count; ++j) {
        indexRaw[j] = GetU32(Take(4));
        mesh->indexBuffers.items[j] = static_cast<unsigned long>(-1);
    }
    // Has to come before the loops below. It ensures that each index buffer has a count and that
    // no count is negative, and both are relied on when the byte sizes are worked out.
    if (!CheckMesh(mesh, refs)) return false;
    const uint64_t vertices = static_cast<uint64_t>(mesh->vertexCount);
    if (vertices == 0) return true;  // no buffers at all
    for (uint32_t j = 0; j < refs.indexBuffers.count; ++j) {
        const uint64_t bytes = 2 * static_cast<uint64_t>(mesh->vertexIndicesCount.items[j]);
        // An absent buffer is passed over before its contents are read.
        if (indexRaw[j] == kNoRaw) continue;
        if (!Raw(indexRaw[j], bytes, "index buffer outside the raw block")) return false;
        // The contents are checked as well as the range: in a mesh of 4 vertices only the indices
        // 0 to 3 pass.
        for (uint64_t i = 0; i < bytes / 2; ++i)
            if (GetU16(raw_ + indexRaw[j] + 2 * i) >= vertices) return Fail("index naming a vertex that does not exist");
    }
    if (refs.indexBuffer != kNoRaw) {
        const uint64_t bytes = 2 * static_cast<uint64_t>(mesh->indexCount);
        if (!Raw(refs.indexBuffer, bytes, "index buffer outside the raw block")) return false;
        for (uint64_t i = 0; i < bytes / 2; ++i)
            if (GetU16(raw_ + refs.indexBuffer + 2 * i) >= vertices) return Fail("index naming a vertex that does not exist");
    }
    // A set count outside 1 to 4 does not refuse the image; the mesh just gets no texture
    // coordinate buffers and their offsets are ignored.
    const bool texSets = mesh->texCoordSetCount >= 1 && mesh->texCoordSetCount <= 4;
    if (!Raw(refs.position, 12 * vertices, "positions outside the raw block") ||
        !Raw(refs.normal, 12 * vertices, "normals outside the raw block") ||
        !Raw(refs.color, 4 * vertices, "colours outside the raw block") ||
        !Raw(refs.scalar, 4 * vertices, "scalars outside the raw block"))
        return false;
    for (int set = 0; set < 4 && texSets; ++set)
        if (set < mesh->texCoordSetCount && !Raw(refs.texCoords[set], 8 * vertices, "texture coordinates outside the raw block"))
            return false;
    for (uint32_t extra : refs.extras)
        if (!Raw(extra, 12 * vertices, "extra buffer outside the raw block")) return false;

    // Buffers in the order the meshes keep them.
    Pend(&mesh->positionBuffer, nullptr, refs.position, 12 * vertices, kVertexBufferKind, kBufferUsage);
    // The sets go from last to first: with three sets the order is 2, 1, 0. This order shows in
    // the model's bufferHandles.
    if (texSets)
        for (int set = mesh->texCoordSetCount - 1; set >= 0; --set)
            Pend(&mesh->texCoordBuffers[set], nullptr, refs.texCoords[set], 8 * vertices, kVertexBufferKind, kBufferUsage);
    Pend(&mesh->normalBuffer, nullptr, refs.normal, 12 * vertices, kVertexBufferKind, kBufferUsage);
    Pend(&mesh->colorBuffer, nullptr, refs.color, 4 * vertices, kVertexBufferKind, kBufferUsage);
    // The addresses of the list entries are kept until Build, so indexBuffers must not grow or
    // shrink from here on.
    for (uint32_t j = 0; j < refs.indexBuffers.count; ++j)
        Pend(nullptr, &mesh->indexBuffers.items[j], indexRaw[j], 2 * static_cast<uint64_t>(mesh->vertexIndicesCount.items[j]),
             kIndexBufferKind, kBufferUsage);
    Pend(&mesh->indexBuffer, nullptr, refs.indexBuffer, 2 * static_cast<uint64_t>(mesh->indexCount), kIndexBufferKind,
         kSingleIndexUsage);
    for (int extra = 0; extra < 5; ++extra)
        Pend(&mesh->extraBuffers[extra], nullptr, refs.extras[extra], 12 * vertices, kVertexBufferKind, kBufferUsage);
    Pend(&mesh->scalarBuffer, nullptr, refs.scalar, 4 * vertices, kVertexBufferKind, kBufferUsage);
    return true;
}

// Every index the engine uses to address faces and vertices.
bool ImageReader::CheckMesh(MdlNodeTriMesh* mesh, const MeshRefs&) {
    const int faces = mesh->faces.count;
    const int vertices = mesh->vertexCount;
    for (const MaxFace& face : mesh->faces) {
        for (int k = 0; k < 3; ++k) {
            // With 12 faces the accepted neighbours are -1 to 11.
            if (face.adjacentFaces[k] < -1 || face.adjacentFaces[k] >= faces) return Fail("face neighbour that does not exist");
            // A mesh without merged vertices has no buffers for its faces to address.
            if (vertices > 0 && (face.vertexIndices[k] < 0 || face.vertexIndices[k] >= vertices))
                return Fail("face naming a vertex that does not exist");
        }
    }
    // More counts than buffers is accepted. The reverse is not, because ReadMesh looks up the
    // count by the number of the buffer.
    if (mesh->indexBuffers.count > mesh->vertexIndicesCount.count) return Fail("index buffer without its count");
    for (int count : mesh->vertexIndicesCount)
        if (count < 0) return Fail("negative index count");
    if (mesh->indexCount < 0) return Fail("negative index count");
    // The boxes are tested here and not in ReadBoxes because they precede the faces in the block,
    // and the number of faces was not known then. An explicit stack replaces recursion, so a
    // lopsided tree cannot exhaust the call stack.
    if (mesh->typeFlags == kNodeAABB) {
        const auto* aabb = static_cast<const MdlNodeAABB*>(mesh);
        std::vector<const AABB*> pending;
        if (aabb->aabbTree != nullptr) pending.push_back(aabb->aabbTree);
        while (!pending.empty()) {
            const AABB* box = pending.back();
            pending.pop_back();
            if (box->faceIndex < -1 || box->faceIndex >= faces) return Fail("box naming a face that does not exist");
            if (box->left != nullptr) pending.push_back(box->left);
            if (box->right != nullptr) pending.push_back(box->right);
        }
    }
    return true;
}

// Gives a parsed model its runtime state, then its buffers and flare textures. It must run while
// the raw block is still in memory, and it has no failure result.
void ImageReader::Build(Model* model) {
    model->compiledSource = &g_compiledMarker;
    // Sets the compiled bit whatever the image stored, since Parse accepts a record with or
    // without it.
    model->type = static_cast<uint8_t>(kTreeModel | kCompiledTreeBit);
    model->tilePrepared = 0;
    model->useCount = 0;
    // Stays null until ReadCompiled links the supermodel by name, after the model has entered the
    // cache.
    model->supermodel = nullptr;
    model->textureNodes.SetCount(0);
    model->bufferHandles.SetCount(0);
    for (const PendingBuffer& buffer : pending_) {
        const int handle = veyBufferCreate(buffer.kind, static_cast<int>(buffer.size), buffer.usage, 0, nullptr);
        // A buffer that could not be created does not refuse the model. Its field gets -1 below,
        // and bufferHandles lists only handles that exist.
        if (handle != -1) {
            if (void* data = veyBufferLock(handle, 0, 0, kWriteLock)) std::memcpy(data, raw_ + buffer.rawOffset, buffer.size);
            veyBufferUnlock(handle);
            model->bufferHandles.Add(static_cast<unsigned long>(handle));
        }
        if (buffer.handle != nullptr) *buffer.handle = handle;
        if (buffer.listEntry != nullptr) *buffer.listEntry = static_cast<unsigned long>(handle);
    }
    for (MdlNodeLight* light : lights_) {
        light->flareTextures.SetCount(light->textureNames.count);
        // Acquired from last to first, but each texture keeps the position of its name, so the two
        // lists match by index.
        for (int i = light->textureNames.count - 1; i >= 0; --i)
            light->flareTextures[i] = VeyTextureAcquire(light->textureNames[i], nullptr, 0);
        model->textureNodes.Add(light);
    }
}

}  // namespace

// Parses and builds in one call, so the caller may release both blocks as soon as it returns. On
// failure the result is null and failure holds the reason.
Model* IODispatcher::Relocate(uint32_t modelBlockSize, uint32_t rawBlockSize, const uint8_t* modelBlock,
                              const uint8_t* rawBlock, const char** failure, char (&nameOut)[64]) {
    ImageReader reader(modelBlock, modelBlockSize, rawBlock, rawBlockSize);
    Model* model = reader.Parse();
    *failure = reader.failure();
    // Copied out because the name lives inside the reader, which ends with this function. It is
    // set for refused images too, so that the warning can name them.
    if (reader.name() != nullptr) CopyField(nameOut, sizeof nameOut, reader.name());
    if (model != nullptr) reader.Build(model);
    return model;
}

// Expects the stream just past the leading zero, at the two block sizes. It closes the stream on
// success and failure alike, and returns a model that is already in the cache, or null after one
// warning line.
MaxTree* IODispatcher::ReadCompiled(OpenResource* stream, const char* label) {
    // Blocks are freed here only when the stream reads from a file; otherwise the memory is not
    // this function's to free.
    const bool fromFile = stream->file != nullptr;
    auto release = [fromFile](void* block) {
        if (fromFile) std::free(block);
    };
    const char* failure = nullptr;
    Model* model = nullptr;
    char name[kTreeNameSize] = {};
    const long left = VeyResourceBytesLeft(stream);
    // Fewer than 8 bytes left, or a negative answer, means there are no sizes to read. It also
    // keeps left - 8 below from going negative.
    auto* sizes = left >= 8 ? static_cast<uint8_t*>(VeyResourceReadBlock(8, stream)) : nullptr;
    if (sizes == nullptr) {
        failure = "no block sizes";
    } else {
        // Held in 64 bits so that the sum cannot wrap: 0xFFFFFFFF and 2 add up to 4294967297 and
        // are refused, where 32 bits would give 1.
        const uint64_t modelSize = GetU32(sizes);
        const uint64_t rawSize = GetU32(sizes + 4);
        release(sizes);
        // The second limit lets both sizes pass as int to VeyResourceReadBlock. Bytes left over
        // after the two blocks are accepted.
        if (modelSize + rawSize > static_cast<uint64_t>(left - 8) || modelSize + rawSize > 0x7FFFFFFFu) {
            failure = "block sizes larger than the stream";
        } else {
            auto* block = static_cast<uint8_t*>(VeyResourceReadBlock(static_cast<int>(modelSize), stream));
            auto* raw = block != nullptr ? static_cast<uint8_t*>(VeyResourceReadBlock(static_cast<int>(rawSize), stream)) : nullptr;
            if (block == nullptr || raw == nullptr)
                failure = "blocks could not be read";
            else
                model = Relocate(static_cast<uint32_t>(modelSize), static_cast<uint32_t>(rawSize), block, raw, &failure, name);
            // Relocate has finished by now: the records are native objects and the raw contents
            // have been copied into buffers.
            release(block);
            release(raw);
        }
    }
    VeyResourceClose(stream);
    if (model == nullptr) {
        // The caller's label comes first, then the name found in the image, and the fixed text
        // only when neither is there.
        const char* shown = label != nullptr ? label : name[0] != '\0' ? name : "Batch process";
        VeyModelWarning("%s: compiled image refused: %s", shown, failure != nullptr ? failure : "unreadable");
        return nullptr;
    }
    // Into the cache before the supermodel is linked, so a chain of images that
    // names this model again finds it and is refused as a cycle.
    Model::AddToCache(model);
    if (model->supermodelName[0] != '\0') {
        char supermodelName[kTreeNameSize];
        // Passes a local copy, so the argument does not point into the model that SetSupermodel is
        // working on.
        std::memcpy(supermodelName, model->supermodelName, sizeof supermodelName);
        Model::SetSupermodel(model, supermodelName);
    }
    return model;
}
