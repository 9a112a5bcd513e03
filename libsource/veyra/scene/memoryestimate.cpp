// The memory estimate of engine objects and cached models: records and
// arrays by their counts, without allocator overhead.

#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"

#include <cstring>

namespace {

// Adds up fixed record sizes and count-times-size arrays in 64 bits, and cuts the sum to an int at
// the very end. The model side goes from each cached model through its animations and node trees,
// where a node's own size depends on its kind and meshes add their vertex data and buffers. The
// object side adds the record, the attachment lists and the root part. Models are taken from the
// cache and not through objects, so several objects sharing one do not count it again.
int64_t MeshCount(const MdlNodeTriMesh* mesh) {
    const int64_t v = mesh->vertexCount > 0 ? mesh->vertexCount : 0;
    int64_t bytes = 4 * int64_t{mesh->vertexIndices.count} + 32 * int64_t{mesh->faces.count} +
                    4 * int64_t{mesh->vertexIndicesCount.count} + 4 * int64_t{mesh->leftoverFaces.count};
    bytes += v * 8 * mesh->texCoordSetCount + v * 24;
    if (mesh->colorBuffer != -1) bytes += v * 4;
    bytes += 4 * int64_t{mesh->indexBuffers.count};
    for (unsigned long handle : mesh->indexBuffers) bytes += veyBufferGetSize(static_cast<int>(handle));
    bytes += veyBufferGetSize(mesh->indexBuffer);
    for (int handle : mesh->extraBuffers)
        if (handle != -1) bytes += v * 12;
    if (mesh->scalarBuffer != -1) bytes += v * 4;
    return bytes;
}

int64_t BoxCount(const AABB* root) {
    int64_t boxes = 0;
    List<const AABB*> queue;
    if (root != nullptr) queue.Add(root);
    // The queue grows while it is walked, so count must be read anew on each pass. A root with two
    // leaves gives 3 boxes.
    for (int i = 0; i < queue.count; ++i) {
        ++boxes;
        if (queue[i]->left != nullptr) queue.Add(queue[i]->left);
        if (queue[i]->right != nullptr) queue.Add(queue[i]->right);
    }
    return boxes;
}

// The special meshes are also tri meshes, as their MeshCount calls show, so they must be tested
// before the plain tri mesh or their extra arrays would be left out.
int64_t OwnCount(MdlNode* node) {
    if (node->Is(kNodeTrigger) || node->Is(kNodeCamera)) return 112;
    if (MdlNodeAABB* aabb = MdlNode::AsAABB(node)) return 628 + 40 * BoxCount(aabb->aabbTree) + MeshCount(aabb);
    if (MdlNodeDanglyMesh* dangly = MdlNode::AsDanglyMesh(node))
        return 648 + 4 * int64_t{dangly->constraints.count} + MeshCount(dangly);
    if (MdlNodeAnimMesh* anim = MdlNode::AsAnimMesh(node)) {
        const int64_t v = anim->vertexCount > 0 ? anim->vertexCount : 0;
        // With 10 vertices, 3 vertex samples and 2 texture coordinate samples this part is 10 * 4
        // * (9 + 4) = 520 bytes.
        return 680 + v * 4 * (3 * int64_t{anim->vertexSampleCount} + 2 * int64_t{anim->texCoordSampleCount}) +
               MeshCount(anim);
    }
    if (MdlNodeSkin* skin = MdlNode::AsSkin(node)) {
        const int64_t v = skin->vertexCount > 0 ? skin->vertexCount : 0;
        return 724 + 4 * int64_t{skin->boneConstantIndices.count} + 12 * int64_t{skin->tBoneRefInv.count} +
               16 * int64_t{skin->qBoneRefInv.count} + 2 * int64_t{skin->boneMapCount} + 24 * v + MeshCount(skin);
    }
    if (MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(node)) return 624 + MeshCount(mesh);
    if (node->Is(kNodeReference)) return 180;
    if (node->Is(kNodeEmitter)) return 328;
    if (MdlNodeLight* light = MdlNode::AsLight(node)) {
        int64_t bytes = 204 + 4 * int64_t{light->textureNames.count};
        // The characters and the terminator come on top of the 4 bytes already counted per name.
        for (const char* name : light->textureNames) bytes += static_cast<int64_t>(std::strlen(name)) + 1;
        return bytes + 4 * int64_t{light->flareSizes.count} + 4 * int64_t{light->flarePositions.count} +
               12 * int64_t{light->flareColorShifts.count};
    }
    // Compares the whole flag word, so a node with further kind bits is not taken for a dummy.
    if (node->typeFlags == kNodeDummy) return 112;
    return -1;
}

int64_t NodeEstimate(MdlNode* node) {
    if (node == nullptr) return 0;
    int64_t bytes = OwnCount(node) + 12 * int64_t{node->controllers.count} + 4 * int64_t{node->controllerData.count} +
                    4 * int64_t{node->children.count};
    for (MdlNode* child : node->children) bytes += NodeEstimate(child);
    return bytes;
}

int64_t PartEstimate(Part* part) {
    if (part == nullptr) return 0;
    if (PartTriMesh* mesh = part->AsTriMesh()) {
        int64_t bytes = mesh->AsDanglyMesh() != nullptr ? 176 : 148;
        const MdlNodeTriMesh* node = MdlNode::AsTriMesh(mesh->node);
        // A part without a mesh node, or with a negative vertex count, counts as having no
        // vertices.
        const int64_t v = node != nullptr && node->vertexCount > 0 ? node->vertexCount : 0;
        // A plain mesh with a tile and 50 vertices gives 148 + 176 + 200 = 524 bytes; without a
        // tile it gives 172.
        return bytes + (mesh->tile != nullptr ? 176 + 4 * v : 24);
    }
    if (part->AsLight() != nullptr) return 160;
    if (part->AsEmitter() != nullptr) return 788;
    if (part->AsReference() != nullptr) return 84;
    return 76;
}

int64_t ModelEstimate(Model* model) {
    int64_t bytes = 232 + 4 * int64_t{model->animations.count};
    for (Animation* animation : model->animations)
        bytes += 196 + 36 * int64_t{animation->events.count} + NodeEstimate(animation->root);
    return bytes + NodeEstimate(model->root);
}

}  // namespace

int VeyGetModelMemoryUsage() {
    int64_t total = 0;
    for (Gob* object : GobRegistry::Objects())
        total += 496 + 4 * int64_t{object->attachedModels.count} + 4 * int64_t{object->attachedParts.count} +
                 PartEstimate(object->rootPart);
    for (Model* model : VeyModelCache()) total += ModelEstimate(model);
    // A total beyond the int range is reported as INT32_MAX instead of wrapping to a negative
    // number.
    return total > INT32_MAX ? INT32_MAX : static_cast<int>(total);
}
