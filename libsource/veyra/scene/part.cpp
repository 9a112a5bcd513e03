/*
 * Works out where parts stand, how far they reach and which of their floats animation may write.
 * GetWorldTransform climbs from a part to the root and then applies the Gob, while WorldToLocal
 * starts at the Gob and comes down. Bounds, simulation and binding recurse through the children. A
 * part owns its children and its material, so deleting the root frees the tree, and the owner must
 * still be alive at that point. The helpers at the end walk a subtree and do nothing for a null
 * root.
 */
#include "veyra/scene/part.h"

#include <strings.h>

#include <cmath>

#include "veyra/model/modeldata.h"
#include "veyra/render/material.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/vertexprimitive.h"

namespace {

// The last serials given out, counted apart for meshes and projections. They are raised before
// use, so the first part gets 1 and 0 stays the unset value.
int g_meshSerial = 0;
int g_projectionSerial = 0;

// Refuses a value count that does not fit: one value for the three floats of a position gives an
// empty field, which tests false.
ControllerField Field(float* values, int count, int valueCount, bool orientation = false) {
    if (valueCount != count) return {};
    return {values, count, orientation};
}

}  // namespace

Part::Part(MdlNode* partNode, Gob* partOwner) : node(partNode), owner(partOwner) {}

// A derived destructor has already run by now, so a mesh's vertex primitive is gone before its
// children and its material are.
Part::~Part() {
    for (int i = children.count - 1; i >= 0; --i) delete children[i];
    children.count = 0;
    delete material;
    material = nullptr;
}

// Projections have no node, so their name is the empty string.
const char* Part::GetName() { return node != nullptr ? node->name : ""; }

// Starts at the part's origin and applies each part's scale, rotation and position on the way up.
// Without rotations, a child at (1,0,0) under a root at (0,0,5) with scale 2 comes to (2,0,5), and
// an owner scale of 3 makes that (6,0,15) before the owner's own rotation and position. Either
// output may be null.
void Part::GetWorldTransform(Vector* outPosition, Quaternion* outOrientation) {
    Vector p;
    Quaternion q;
    // Without an owner the part's own transform is taken as the world transform and its parents
    // are not asked.
    if (owner == nullptr) {
        p = position;
        q = orientation;
    } else {
        for (Part* part = this; part != nullptr; part = part->parent) {
            p = Quaternion::Rotate(part->orientation, p * part->scale) + part->position;
            q = Quaternion::Multiply(part->orientation, q);
        }
        if (owner->scale != 1.0f) p *= owner->scale;
        const Quaternion ownerOrientation = owner->GetWorldOrientation();
        p = Quaternion::Rotate(ownerOrientation, p) + owner->GetWorldPosition();
        q = Quaternion::Multiply(ownerOrientation, q);
    }
    if (outPosition != nullptr) *outPosition = p;
    if (outOrientation != nullptr) *outOrientation = q;
}

// Rewrites both arguments in place, so neither may be null. The recursion reaches the root first,
// which takes the owner's transform off before any part's.
void Part::WorldToLocal(Vector* point, Quaternion* pointOrientation) {
    float s = 1.0f;
    if (parent != nullptr) {
        parent->WorldToLocal(point, pointOrientation);
        s = parent->scale;
    } else if (owner != nullptr) {
        const Quaternion inverse = Quaternion::Inverse(owner->orientation);
        *pointOrientation = Quaternion::Multiply(inverse, *pointOrientation);
        *point = Quaternion::Rotate(inverse, *point - owner->position);
        s = owner->scale;
    }
    const Quaternion inverse = Quaternion::Inverse(orientation);
    *pointOrientation = Quaternion::Multiply(inverse, *pointOrientation);
    *point = Quaternion::Rotate(inverse, *point - position);
    if (s != 0.0f) *point *= 1.0f / s;
}


void Part::Simulate(float seconds) {
    for (Part* child : children) child->Simulate(seconds);
}

void Part::Bind(Part* root) {
    for (Part* child : children) child->Bind(root);
}

// Only widens min and max, so the caller must seed them. Factor carries the scales gathered above
// this part; it is needed because GetWorldTransform returns no scale for the vertices. Only
// vertices used by a face count.
void Part::AccumulateBounds(Vector* min, Vector* max, float factor) {
    const float f = factor * scale;
    PartTriMesh* mesh = AsTriMesh();
    MdlNodeTriMesh* meshNode = mesh != nullptr ? MdlNode::AsTriMesh(node) : nullptr;
    if (meshNode != nullptr) {
        Vector worldPosition;
        Quaternion worldOrientation;
        GetWorldTransform(&worldPosition, &worldOrientation);
        const auto* positions = static_cast<const float*>(veyBufferLock(meshNode->positionBuffer, 0, 0, 24));
        // A position is three floats, 12 bytes, so a 120-byte buffer holds 10 vertices and indices
        // 0 to 9 pass the check below. A failed lock gives 0, and every corner is skipped.
        const int available = positions != nullptr ? veyBufferGetSize(meshNode->positionBuffer) / 12 : 0;
        const Quaternion ownerInverse =
            owner != nullptr ? Quaternion::Inverse(owner->orientation) : Quaternion{};
        const Vector ownerPosition = owner != nullptr ? owner->position : Vector{};
        for (const MaxFace& face : meshNode->faces) {
            for (int corner = 0; corner < 3; ++corner) {
                const int index = face.vertexIndices[corner];
                if (index < 0 || index >= available) continue;
                const float* v = positions + static_cast<size_t>(index) * 3;
                Vector point = Quaternion::Rotate(worldOrientation, Vector{v[0], v[1], v[2]} * f) + worldPosition;
                // Brings the point from world space back into the owner's frame, in which the
                // bounds are kept.
                point = Quaternion::Rotate(ownerInverse, point - ownerPosition);
                *min = Vector::Min(*min, point);
                *max = Vector::Max(*max, point);
            }
        }
        veyBufferUnlock(meshNode->positionBuffer);
    }
    for (Part* child : children) child->AccumulateBounds(min, max, f);
}

void MergeSpheres(Vector* c1, float* r1, const Vector& c2, float r2) {
    const float d = (*c1 - c2).Magnitude();
    const float smaller = *r1 < r2 ? *r1 : r2;
    const float larger = *r1 > r2 ? *r1 : r2;
    // When one sphere holds the other, the larger one is the result. Equal centres end here too,
    // so the division by 2d below cannot meet zero.
    if (smaller + d <= larger || d == 0.0f) {
        if (r2 > *r1) {
            *c1 = c2;
            *r1 = r2;
        }
        return;
    }
    // The new sphere spans both far ends. With centres at 0 and 6 on one axis and radii 1 and 3,
    // the radius is (6 + 1 + 3) / 2 = 5 and the centre 6 - 6 * 4 / 12 = 4, which covers -1 to 9.
    // The radius waits in a local because the centre still needs the old one.
    const float radius = (d + *r1 + r2) * 0.5f;
    *c1 = c2 + (*c1 - c2) * ((d + *r1 - r2) / (2.0f * d));
    *r1 = radius;
}

// The result is in this part's own frame. It grows from a sphere of radius 0 at the origin, so the
// origin stays inside: one child sphere of radius 1 at distance 10 gives radius 5.5 centred at
// 5.5, not the child's sphere alone.
void Part::GetBoundingSphere(Vector* centre, float* radius) {
    Vector c;
    float r = 0.0f;
    // An effect's emitters start with their reach.
    if (PartEmitter* emitter = AsEmitter())
        if (owner != nullptr && owner->model != nullptr && (owner->model->classification & 1) != 0) r = emitter->reach;
    for (Part* child : children) {
        Vector childCentre;
        float childRadius = 0.0f;
        child->GetBoundingSphere(&childCentre, &childRadius);
        // Moves the child's centre from the child's frame into this one before merging.
        childCentre = Quaternion::Rotate(child->orientation, childCentre) + child->position;
        MergeSpheres(&c, &r, childCentre, childRadius);
    }
    *centre = c;
    *radius = r;
}

// Position, orientation and scale are settled here for every kind; other codes go to the kind's
// own table. The returned pointer leads into the part and dies with it.
ControllerField Part::FindControllerField(uint32_t code, int valueCount) {
    switch (code) {
        case kControllerCodePosition:
            return Field(&position.x, 3, valueCount);
        case kControllerCodeOrientation:
            return Field(&orientation.w, 4, valueCount, true);
        case kControllerCodeScale:
            return Field(&scale, 1, valueCount);
        default:
            return FindKindControllerField(code, valueCount);
    }
}

ControllerField Part::FindKindControllerField(uint32_t, int) { return {}; }

PartTriMesh::PartTriMesh(MdlNode* partNode, Gob* partOwner) : Part(partNode, partOwner) {
    // Fog is on unless the owner has a model whose flag is not 1. The owner's model must therefore
    // be set before its parts are made.
    fogEnabled = (partOwner == nullptr || partOwner->model == nullptr || partOwner->model->fogEnabled == 1) ? 1 : 0;
    serial = ++g_meshSerial;
    material = new Material();
}

PartTriMesh::~PartTriMesh() {
    delete vertexPrimitive;
    vertexPrimitive = nullptr;
    // The part's own buffer goes by its flag, the extra one by its number, where -1 means none.
    if (ownsBuffer) veyBufferFree(ownedBuffer);
    if (extraBuffer != -1) veyBufferFree(extraBuffer);
}


void PartTriMesh::GetBoundingSphere(Vector* centre, float* radius) {
    Part::GetBoundingSphere(centre, radius);
    // The node's own sphere is merged last, over what the children have given.
    if (MdlNodeTriMesh* meshNode = MdlNode::AsTriMesh(node)) MergeSpheres(centre, radius, meshNode->center, meshNode->radius);
}

ControllerField PartTriMesh::FindKindControllerField(uint32_t code, int valueCount) {
    switch (code) {
        // This code has the same number, 100, as a light's vertical displacement. The virtual call
        // keeps them apart, since each kind looks only at its own codes.
        case kControllerCodeSelfIllumColor:
            return Field(&selfIllumColor.x, 3, valueCount);
        case kControllerCodeAlpha:
            return Field(&alpha, 1, valueCount);
        default:
            return {};
    }
}

bool PartTriMesh::IsNear(float x, float y, float z, float within) {
    // The comparison is strict: with within at 10, a distance of 11.9 is near and 12 is not.
    return (position - Vector{x, y, z}).Magnitude() < within + 2.0f;
}


PartLight::PartLight(MdlNode* partNode, Gob* partOwner) : Part(partNode, partOwner) {
    // For a node that is not a light the flags keep their default 0.
    if (MdlNodeLight* light = MdlNode::AsLight(partNode)) {
        shadow = light->shadow;
        affectDynamic = light->affectDynamic;
        isDynamic = light->isDynamic;
        ambientOnly = light->ambientOnly;
    }
}

PartLight::~PartLight() {
    // Reads the owner, so the owner's light list must outlive its light parts.
    if (owner != nullptr) owner->lights.Remove(this);
}

ControllerField PartLight::FindKindControllerField(uint32_t code, int valueCount) {
    switch (code) {
        case kControllerCodeColor:
            return Field(&color.x, 3, valueCount);
        case kControllerCodeRadius:
            return Field(&radius, 1, valueCount);
        case kControllerCodeShadowRadius:
            return Field(&shadowRadius, 1, valueCount);
        case kControllerCodeVerticalDisplacement:
            return Field(&verticalDisplacement, 1, valueCount);
        case kControllerCodeMultiplier:
            return Field(&multiplier, 1, valueCount);
        default:
            return {};
    }
}

PartReference::~PartReference() {
    // Asks for the living object before the link is cleared; one that has already died elsewhere
    // comes back as null, and deleting null does nothing.
    Gob* made = LiveObject();
    SetObject(nullptr);
    delete made;
}

// The raw pointer can outlast its object, so it is given out only while the watch is still set.
Gob* PartReference::LiveObject() const { return objectWatch ? object : nullptr; }

// Does not delete an object held before; a caller must make sure that none is alive, as
// CreateReferenceObjects does.
void PartReference::SetObject(Gob* made) {
    object = made;
    objectWatch = made;
}

// Has no node and no owner, so its world transform is just its own. The source part and the light
// are not owned.
PartProjection::PartProjection(Part* source, PartLight* projectedLight)
    : Part(nullptr, nullptr), sourcePart(source), light(projectedLight) {
    serial = ++g_projectionSerial;
}

PartProjection::~PartProjection() {
    veyBufferFree(vertexBuffer);
    veyBufferFree(indexBuffer);
}

// The first match in depth-first order wins, ignoring case. A part without a node cannot match,
// but its children are still searched.
Part* FindPartByName(Part* root, const char* name) {
    if (root == nullptr || name == nullptr) return nullptr;
    if (root->node != nullptr && strcasecmp(root->node->name, name) == 0) return root;
    for (Part* child : root->children)
        if (Part* found = FindPartByName(child, name)) return found;
    return nullptr;
}

void CollectLightParts(Part* root, List<PartLight*>* lights) {
    if (root == nullptr) return;
    if (PartLight* light = root->AsLight()) lights->Add(light);
    for (Part* child : root->children) CollectLightParts(child, lights);
}

void CollectMeshParts(Part* root, List<PartTriMesh*>* meshes) {
    if (root == nullptr) return;
    if (PartTriMesh* mesh = root->AsTriMesh()) meshes->Add(mesh);
    for (Part* child : root->children) CollectMeshParts(child, meshes);
}

void CollectMaterials(Part* root, List<Material*>* materials) {
    if (root == nullptr) return;
    // The list is added to, not cleared, and the search keeps a material from entering twice, even
    // over several calls with one list.
    if (root->material != nullptr && materials->IndexOf(root->material) < 0) materials->Add(root->material);
    for (Part* child : root->children) CollectMaterials(child, materials);
}

void SetMeshFogFlag(Part* root, bool enabled) {
    List<PartTriMesh*> meshes;
    CollectMeshParts(root, &meshes);
    for (PartTriMesh* mesh : meshes) mesh->fogEnabled = enabled ? 1 : 0;
}

// Adds up the same areas that PickMeshPartByArea subtracts, so the total is the upper end of the
// values that one can be given.
float SumMeshSurfaceArea(Part* root) {
    List<PartTriMesh*> meshes;
    CollectMeshParts(root, &meshes);
    float total = 0.0f;
    for (PartTriMesh* mesh : meshes)
        if (MdlNodeTriMesh* meshNode = MdlNode::AsTriMesh(mesh->node)) total += meshNode->surfaceArea;
    return total;
}

// Uses up rest mesh by mesh, parents first, and picks the mesh in whose share it falls. With areas
// 2, 3 and 5 and rest 4, the first leaves 2 and the second is picked, as 3 > 2. A rest of 10 gives
// null, and rest is changed for the caller.
Part* PickMeshPartByArea(Part* root, float* rest) {
    if (root == nullptr) return nullptr;
    if (PartTriMesh* mesh = root->AsTriMesh()) {
        const MdlNodeTriMesh* meshNode = MdlNode::AsTriMesh(mesh->node);
        const float area = meshNode != nullptr ? meshNode->surfaceArea : 0.0f;
        if (area > *rest) return root;
        *rest -= area;
    }
    for (Part* child : root->children)
        if (Part* found = PickMeshPartByArea(child, rest)) return found;
    return nullptr;
}
