// Building a placed tile's parts: the model's tree (or the tile's animated
// object), texture rotation, referenced models, flattening into world
// coordinates, sorting into the tile record and the meshes' world boxes.

#include <cmath>
#include <strings.h>

#include <cstring>
#include <string>

#include "veyra/model/modeldata.h"
#include "veyra/render/material.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/texture.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/tiledata.h"
#include "veyra/scene/tilegrid.h"

namespace {

constexpr int kLockReadCpuOnly = 24;
// World box corners are snapped to this step, so 1.23456 becomes 1.235.
constexpr float kBoundsStep = 0.001f;

// True when the node or a node below it, breadth first, is an emitter or an animated mesh.
bool SubtreeMoves(MdlNode* start) {
    // Nothing is removed from the queue: the index walks on while children are appended, and the
    // loop ends when it catches up with the count.
    List<MdlNode*> queue;
    queue.Add(start);
    for (int i = 0; i < queue.count; ++i) {
        MdlNode* node = queue[i];
        if (node->Is(kNodeEmitter) || node->Is(kNodeAnimMesh)) return true;
        for (MdlNode* child : node->children) queue.Add(child);
    }
    return false;
}

// The lights of the object's tree that its light list holds (the static ones).
void RebuildObjectLights(Gob* object) {
    object->lights.SetCount(0);
    List<PartLight*> found;
    CollectLightParts(object->rootPart, &found);
    for (PartLight* light : found)
        if (light->isDynamic == 0) object->lights.Add(light);
}

}  // namespace

Vector RoundVectorToStep(const Vector& value, float step) {
    if (step <= 0.0f) return value;
    return {std::round(value.x / step) * step, std::round(value.y / step) * step, std::round(value.z / step) * step};
}

// Searches depth first and compares case-sensitively. When names repeat, the first node in
// parent-before-children order wins; null arguments and a missing name both give null.
MdlNode* FindNodeByName(MdlNode* root, const char* name) {
    if (root == nullptr || name == nullptr) return nullptr;
    List<MdlNode*> stack;
    stack.Add(root);
    while (stack.count > 0) {
        MdlNode* node = stack[stack.count - 1];
        stack.SetCount(stack.count - 1);
        if (std::strcmp(node->name, name) == 0) return node;
        for (int i = node->children.count - 1; i >= 0; --i) stack.Add(node->children[i]);
    }
    return nullptr;
}

// The rotation counts quarter turns, so 3 sets 270 degrees. Meshes whose node has no rotateTexture
// flag are left alone.
void SetTileMeshTextureRotation(Part* root, int rotation) {
    List<Part*> stack;
    if (root != nullptr) stack.Add(root);
    while (stack.count > 0) {
        Part* part = stack[stack.count - 1];
        stack.SetCount(stack.count - 1);
        if (PartTriMesh* mesh = part->AsTriMesh()) {
            if (MdlNodeTriMesh* node = MdlNode::AsTriMesh(mesh->node)) {
                // The flag is set on the model's node, not on this part, so it also holds for
                // later parts built on the same node.
                if (mesh->material != nullptr && mesh->material->HasBumpyShinyMap()) node->rotateTexture = 1;
                if (node->rotateTexture != 0) mesh->SetTextureRotation(static_cast<float>(rotation) * 90.0f);
            }
        }
        for (int i = part->children.count - 1; i >= 0; --i) stack.Add(part->children[i]);
    }
}

// Builds a part tree under each reference part whose model can be found. New trees go onto the
// same stack, so references inside them expand too, until kMaxTileReferenceDepth references lie
// above a part.
void AttachReferencedModels(Part* root) {
    struct Entry {
        Part* part;
        int depth;  // references passed on the way down
    };
    List<Entry> stack;
    if (root != nullptr) stack.Add({root, 0});
    while (stack.count > 0) {
        const Entry entry = stack[stack.count - 1];
        stack.SetCount(stack.count - 1);
        int depth = entry.depth;
        if (PartReference* reference = entry.part->AsReference()) {
            // A model that refers to itself, directly or not, would expand without end.
            MdlNodeReference* node = MdlNode::AsReference(reference->node);
            Model* model = node != nullptr && depth < kMaxTileReferenceDepth ? Model::FindOrLoad(node->refModel) : nullptr;
            if (model != nullptr) {
                if (Part* tree = BuildPartTree(model->root, nullptr, true)) {
                    // The referenced meshes get their materials like the tile's own.
                    CreateVertexPrimitives(nullptr, tree);
                    tree->parent = reference;
                    reference->children.Add(tree);
                }
            }
            ++depth;
        }
        // The children are read after the attachment, so a tree just added is visited as well, one
        // level deeper than its reference.
        for (int i = entry.part->children.count - 1; i >= 0; --i) stack.Add({entry.part->children[i], depth});
    }
}

// Appends the tree's parts to the list in world coordinates, cut loose from parent and owner.
// Without an object the root is listed too. With one, the root stays the object's root part and
// keeps the child named after the model plus "a", whose subtree is not walked and stays in local
// coordinates.
void FlattenPartTree(Gob* object, Part* root, List<Part*>* parts, const Vector& position,
                     const Quaternion& orientation) {
    if (root == nullptr || parts == nullptr) return;
    std::string keptName;
    const Vector savedPosition = root->position;
    const Quaternion savedOrientation = root->orientation;
    if (object != nullptr) keptName = std::string(object->GetModelName()) + "a";
    root->position = position + Quaternion::Rotate(orientation, root->position);
    root->orientation = Quaternion::Multiply(orientation, root->orientation);
    // The tail of the list from here on doubles as a breadth-first queue, so a parent has its
    // world pose before its children are composed with it: an unrotated parent at (10, 0, 0) puts
    // a child at (1, 2, 0) to (11, 2, 0).
    const int first = parts->count;
    parts->Add(root);
    Part* animatedChild = nullptr;
    for (int i = first; i < parts->count; ++i) {
        Part* part = (*parts)[i];
        for (Part* child : part->children) {
            if (object == nullptr || strcasecmp(child->GetName(), keptName.c_str()) != 0) {
                child->position = part->position + Quaternion::Rotate(part->orientation, child->position);
                child->orientation = Quaternion::Multiply(part->orientation, child->orientation);
                parts->Add(child);
            } else {
                animatedChild = child;
            }
        }
        part->children.SetCount(0);
        part->parent = nullptr;
        if (object != nullptr && object->rootPart == part) object->rootPart = nullptr;
        part->owner = nullptr;
    }
    if (object == nullptr) return;
    // The root was listed only to start the walk; it stays with the object, so it must not be
    // handed out as a loose part too.
    parts->RemoveAt(first);
    if (animatedChild != nullptr) {
        root->children.Add(animatedChild);
        animatedChild->parent = root;
    }
    root->owner = object;
    object->rootPart = root;
    // The world pose served only to place the children, so the root returns to its pose within the
    // object.
    root->position = savedPosition;
    root->orientation = savedOrientation;
    RebuildObjectLights(object);
    object->UpdateBoundingSphere();
    object->MarkDirty();
}

// Returns the object of an animated tile. Null is also the normal result for a static tile, whose
// parts are then all in the list.
Gob* BuildTileParts(const char* modelName, const Vector& position, const Quaternion& orientation, int rotation,
                    int meshesOnly, List<Part*>* parts) {
    Model* model = Model::FindOrLoad(modelName);
    if (model == nullptr || parts == nullptr) return nullptr;
    VeyBatchLoadBegin();
    bool animated = false;
    if (meshesOnly == 0) {
        // For a model named tile01 this looks for a node tile01a. The tile becomes an object only
        // if that node exists and either the model has animations or the subtree holds an emitter
        // or animated mesh.
        const std::string subtreeName = std::string(model->name) + "a";
        if (MdlNode* subtree = FindNodeByName(model->root, subtreeName.c_str()))
            animated = model->animations.count > 0 || SubtreeMoves(subtree);
    }
    Gob* object = nullptr;
    Part* tree = nullptr;
    if (animated) {
        object = VeyObjectCreate(modelName, "", nullptr);
        tree = object != nullptr ? object->rootPart : nullptr;
    } else {
        tree = BuildPartTree(model->root, nullptr, true);
        CreateVertexPrimitives(nullptr, tree);
    }
    // The order matters: rotating before references are attached leaves referenced meshes
    // unrotated, and flattening last carries their trees into the list.
    SetTileMeshTextureRotation(tree, rotation);
    AttachReferencedModels(tree);
    FlattenPartTree(object, tree, parts, position, orientation);
    VeyBatchLoadEnd();
    return object;
}

// Names are the model name plus a suffix, ignoring case: for tile01, a part tile01ml2 fills
// mainLight2. The result reports the name match alone.
bool MatchTileLightPart(Part* part, TileData* tile, const char* modelName) {
    if (part == nullptr || tile == nullptr || modelName == nullptr) return false;
    const std::string base = modelName;
    const char* name = part->GetName();
    if (strcasecmp(name, (base + "ml1").c_str()) == 0) {
        tile->mainLight1 = part->AsLight();
    } else if (strcasecmp(name, (base + "ml2").c_str()) == 0) {
        tile->mainLight2 = part->AsLight();
    } else if (strcasecmp(name, (base + "sl1").c_str()) == 0) {
        tile->sourceMarker1 = part;
    } else if (strcasecmp(name, (base + "sl2").c_str()) == 0) {
        tile->sourceMarker2 = part;
    } else {
        return false;
    }
    return true;
}

// Takes the mesh's own position and orientation as its world pose, so it must run after
// FlattenPartTree.
void ComputeMeshWorldBounds(PartTriMesh* mesh) {
    if (mesh == nullptr) return;
    // The box starts inverted so that the first vertex sets both ends. With no vertices to read it
    // stays inverted and contains no point.
    Vector min(100000.0f, 100000.0f, 100000.0f);
    Vector max(-100000.0f, -100000.0f, -100000.0f);
    MdlNodeTriMesh* node = MdlNode::AsTriMesh(mesh->node);
    if (node != nullptr && node->positionBuffer != -1) {
        if (const auto* data = static_cast<const float*>(veyBufferLock(node->positionBuffer, 0, 0, kLockReadCpuOnly))) {
            // A vertex is three floats, 12 bytes. The smaller count wins: a 120-byte buffer with a
            // vertexCount of 8 reads 8 vertices, with 20 it reads 10.
            int count = veyBufferGetSize(node->positionBuffer) / 12;
            if (node->vertexCount < count) count = node->vertexCount;
            for (int i = 0; i < count; ++i) {
                const Vector local(data[3 * i], data[3 * i + 1], data[3 * i + 2]);
                const Vector world =
                    RoundVectorToStep(Quaternion::Rotate(mesh->orientation, local) + mesh->position, kBoundsStep);
                min = Vector::Min(min, world);
                max = Vector::Max(max, world);
            }
            veyBufferUnlock(node->positionBuffer);
        }
    }
    mesh->worldBoundsMin = min;
    mesh->worldBoundsMax = max;
}

void DistributeTileParts(Scene* scene, List<Part*>* parts, TileData* tile, const char* modelName, int meshesOnly) {
    if (parts == nullptr || tile == nullptr) return;
    // Walked from the back so that RemoveAt shifts only entries already handled. What stays ends
    // up in both lists, in reverse order in the tile record.
    for (int i = parts->count - 1; i >= 0; --i) {
        Part* part = (*parts)[i];
        const bool matched = MatchTileLightPart(part, tile, modelName);
        bool stays = false;
        if (PartTriMesh* mesh = part->AsTriMesh()) {
            mesh->tile = tile;
            if (scene != nullptr) scene->AddMeshToGrassBins(mesh);
            ComputeMeshWorldBounds(mesh);
            MdlNodeTriMesh* node = MdlNode::AsTriMesh(mesh->node);
            const int fade = node != nullptr ? node->tileFade : 0;
            if (fade == 2 || fade == 4) {
                (fade == 2 ? tile->replacementMeshes : tile->fadeMeshes).Add(mesh);
                // The record keeps the mesh: it holds one use of the model its node lives in.
                if (node->tree != nullptr)
                    if (Model* model = MaxTree::AsModel(node->tree)) Model::AddUser(model, mesh);
                // Fading meshes leave the general list and are reached through their own list in
                // the record.
                parts->RemoveAt(i);
                continue;
            }
            // A meshes-only tile keeps just the meshes without an AABB form. A full tile keeps its
            // meshes, emitters, lights and matched markers, and deletes plain parts.
            stays = meshesOnly == 0 || mesh->AsAABB() == nullptr;
        } else if (meshesOnly == 0) {
            PartEmitter* emitter = part->AsEmitter();
            stays = matched || emitter != nullptr || part->AsLight() != nullptr;
            if (emitter != nullptr) emitter->tile = tile;
        }
        if (stays) {
            tile->parts.Add(part);
        } else {
            // A marker that does not stay (meshes-only tiles) leaves the record too.
            if (tile->mainLight1 == part) tile->mainLight1 = nullptr;
            if (tile->mainLight2 == part) tile->mainLight2 = nullptr;
            if (tile->sourceMarker1 == part) tile->sourceMarker1 = nullptr;
            if (tile->sourceMarker2 == part) tile->sourceMarker2 = nullptr;
            parts->RemoveAt(i);
            delete part;
        }
    }
}
