// What the BSP nodes of a tile scene hold: filing parts and objects by kind,
// taking them out again, the tile record of a cell, the per-node segment test
// and the contents' deletion with the scene.

#include "veyra/model/modeldata.h"
#include "veyra/render/console.h"
#include "veyra/render/material.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/nodedata.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/tiledata.h"
#include "veyra/scene/wind.h"
#include "veymath/geometry.h"

// Files static parts and objects in the contents of BSP nodes, found by position and radius or by
// bounding box. AddStaticPart picks the list by the part's kind and takes a model use;
// RemoveStaticPart finds the node again through the NodeHas tests and takes the part out without
// deleting it. AddTileParts and RemoveTileAt do this for a whole tile, whose record sits on the
// leaf at its position. Contents must exist before anything is filed, and they delete the unowned
// parts left in them. NodeRayTest reads the two switches here.
int HitCheckStaticBSPParts = 1;
int HitCheckStaticTriMeshParts = 0;
// Passed to every HitTest made in this file; null unless set from outside.
CHitInfo* StaticHitInfo = nullptr;

namespace {

// The entries hold the addresses of the switches, which NodeRayTest reads on each call, so a
// change takes effect with the next test.
ConsoleFunc g_staticBSPPartsEntry("hitcheck_static_bsp_parts", &HitCheckStaticBSPParts);
ConsoleFunc g_staticTriMeshPartsEntry("hitcheck_static_trimesh_parts", &HitCheckStaticTriMeshParts);

// The model whose tree holds the part's node; null for parts made without one.
Model* PartModel(Part* part) {
    if (part == nullptr || part->node == nullptr || part->node->tree == nullptr) return nullptr;
    return MaxTree::AsModel(part->node->tree);
}

template <class T>
void AddOnce(List<T*>& list, T* item) {
    // A second entry for the same part would make DeleteUnowned delete it twice.
    if (list.IndexOf(item) < 0) list.Add(item);
}

// Deletes the part, then gives back the model use it was filed with (the
// part's node lives in the model, so the model goes last).
void ReleaseAndDelete(Part* part) {
    // Looked up while the part still exists, because the way to the model leads through the part's
    // node.
    Model* model = PartModel(part);
    // Keeps the address under which Model::AddUser recorded the use; after the delete it serves as
    // a key and is not read through.
    void* user = part;
    delete part;
    if (model != nullptr) Model::Release(model, user);
}

template <class T>
void DeleteUnowned(List<T*>& list, bool releaseModel) {
    for (int i = list.count - 1; i >= 0; --i) {
        T* part = list[i];
        // Parts with an owner are left for that owner to delete, yet they leave the list too when
        // it is emptied below.
        if (part->owner != nullptr) continue;
        if (releaseModel) {
            ReleaseAndDelete(part);
        } else {
            delete part;
        }
    }
    list.SetCount(0);
}

// The segment meets the box and the part's own test hits: end becomes the hit.
bool BoxedPartHit(Part* part, const Vector& boxMin, const Vector& boxMax, const Vector* start, Vector* end,
                  Vector* hit) {
    // The box test comes first so that the part's own test is skipped for segments that miss its
    // bounds.
    if (IntersectSegmentAABB(*start, *end, boxMin, boxMax) == 0) return false;
    Vector point = *end;
    if (part->HitTest(*start, *end, &point, StaticHitInfo, 1.0f) == nullptr) return false;
    *end = point;
    if (hit != nullptr) *hit = point;
    return true;
}

}  // namespace

// Handles what the node holds singly, the walk mesh and the tile record; the lists must already
// have been dealt with by DeleteNodeContents.
nodedata::~nodedata() {
    if (walkMesh != nullptr) {
        PartAABB* part = walkMesh;
        walkMesh = nullptr;
        ReleaseAndDelete(part);
    }
    delete tile;
    tile = nullptr;
}

// Does not touch the tile's parts: those are filed in node lists and are deleted from there or by
// RemoveTileAt.
TileData::~TileData() {
    delete tileObject;
    tileObject = nullptr;
    // The record's own meshes each hold one use of their model.
    for (int i = replacementMeshes.count - 1; i >= 0; --i) ReleaseAndDelete(replacementMeshes[i]);
    for (int i = fadeMeshes.count - 1; i >= 0; --i) ReleaseAndDelete(fadeMeshes[i]);
}

// One of the tests handed to BSPFindFirst, which passes the item as void*. The caller must pass a
// pointer of exactly the type cast back to here, such as PartLight*, not a pointer to its base.
bool NodeHasLight(BSPNode* node, void* light) {
    return node != nullptr && node->contents != nullptr &&
           node->contents->lights.IndexOf(static_cast<PartLight*>(light)) >= 0;
}

bool NodeHasEmitter(BSPNode* node, void* emitter) {
    return node != nullptr && node->contents != nullptr &&
           node->contents->emitters.IndexOf(static_cast<PartEmitter*>(emitter)) >= 0;
}

bool NodeHasProjection(BSPNode* node, void* projection) {
    if (node == nullptr || node->contents == nullptr) return false;
    auto* part = static_cast<PartProjection*>(projection);
    // A projection is one kind or the other, so one of the conversions yields null. Null is never
    // filed, so that search finds nothing and the other decides.
    return node->contents->shadows.IndexOf(part->AsShadow()) >= 0 ||
           node->contents->beams.IndexOf(part->AsBeam()) >= 0;
}

bool NodeHasMesh(BSPNode* node, void* mesh) {
    return node != nullptr && node->contents != nullptr &&
           node->contents->meshes.IndexOf(static_cast<PartTriMesh*>(mesh)) >= 0;
}

bool NodeHasTrigger(BSPNode* node, void* trigger) {
    return node != nullptr && node->contents != nullptr &&
           node->contents->triggers.IndexOf(static_cast<PartTrigger*>(trigger)) >= 0;
}

bool NodeHasWalkmesh(BSPNode* node, void* walkMesh) {
    // Without the null test, a null argument would match every node that has no walk mesh.
    return node != nullptr && node->contents != nullptr && walkMesh != nullptr &&
           node->contents->walkMesh == static_cast<PartAABB*>(walkMesh);
}

bool NodeHasPart(BSPNode* node, void* part) {
    return node != nullptr && node->contents != nullptr &&
           node->contents->otherParts.IndexOf(static_cast<Part*>(part)) >= 0;
}

bool NodeHasObject(BSPNode* node, void* object) {
    return node != nullptr && node->contents != nullptr &&
           node->contents->objects.IndexOf(static_cast<Gob*>(object)) >= 0;
}

void Scene::CreateNodeContents(BSPNode* node, void*) {
    // Contents already there are kept, so a repeated call loses nothing that was filed.
    if (node != nullptr && node->contents == nullptr) node->contents = new nodedata;
}

// Returns false just for a missing tree or part. True does not mean that the part was filed: the
// node may be missing or have no contents, and trigger parts are passed over.
bool Scene::AddStaticPart(Part* part, Model* model) {
    if (bspRoot == nullptr || part == nullptr) return false;
    // A walk mesh is also a mesh: it is told first so that it is filed as a walk mesh.
    if (PartLight* light = part->AsLight()) {
        Quaternion orientation;
        // The world position is stored in the light because RemoveStaticPart later searches with
        // the same field.
        light->GetWorldTransform(&light->worldPosition, &orientation);
        BSPNode* node = BSPFindNode(bspRoot, light->worldPosition, light->radius);
        if (node != nullptr && node->contents != nullptr) AddOnce(node->contents->lights, light);
        lightManager->AddLight(light);
    } else if (PartAABB* walkMesh = part->AsAABB()) {
        BSPNode* node = BSPFindNode(bspRoot, walkMesh->position, 0.0f);
        // A node has room for one walk mesh; a later one takes the place of the earlier.
        if (node != nullptr && node->contents != nullptr) node->contents->walkMesh = walkMesh;
    } else if (PartTriMesh* mesh = part->AsTriMesh()) {
        BSPNode* node = BSPFindBoxNode(bspRoot, mesh->worldBoundsMin, mesh->worldBoundsMax);
        // Added without a search for duplicates, so a mesh must not be filed twice without being
        // removed in between.
        if (node != nullptr && node->contents != nullptr) node->contents->meshes.Add(mesh);
    } else if (PartProjection* projection = part->AsProjection()) {
        // The first two vectors serve as the minimum and maximum corners of the projection's box.
        BSPNode* node = BSPFindBoxNode(bspRoot, projection->vectors[0], projection->vectors[1]);
        if (node != nullptr && node->contents != nullptr) {
            if (PartShadow* shadow = projection->AsShadow()) {
                node->contents->shadows.Add(shadow);
            } else if (PartBeam* beam = projection->AsBeam()) {
                node->contents->beams.Add(beam);
            }
        }
    } else if (PartEmitter* emitter = part->AsEmitter()) {
        Quaternion orientation;
        emitter->GetWorldTransform(&emitter->sceneFilePosition, &orientation);
        // The reach is given as radius so that the node is chosen for the whole sphere of the
        // emitter and not just its centre.
        BSPNode* node = BSPFindNode(bspRoot, emitter->sceneFilePosition, emitter->reach);
        if (node != nullptr && node->contents != nullptr) AddOnce(node->contents->emitters, emitter);
        if (emitter->HasFlag(kEmitterFlagAffectedByWind) && windManager != nullptr) {
            emitter->windManager = windManager;
            windManager->RegisterEmitter(emitter);
        }
    } else if (part->AsTrigger() != nullptr) {
        // Trigger parts are filed by their own kind's box, which that kind
        // brings; until then they are not filed at all.
    } else {
        BSPNode* node = BSPFindNode(bspRoot, part->position, 0.0f);
        if (node != nullptr && node->contents != nullptr) AddOnce(node->contents->otherParts, part);
    }
    // Taken even if no node accepted the part, because ReleaseAndDelete gives a use back without
    // asking where the part was filed. The model passed in should therefore be the one PartModel
    // finds.
    if (model != nullptr) Model::AddUser(model, part);
    return true;
}

// Undoes the filing only: the part stays alive and its model use stays taken, so a caller that
// wants it gone follows with ReleaseAndDelete. As in AddStaticPart, the walk mesh test must come
// before the mesh test.
void Scene::RemoveStaticPart(Part* part) {
    if (bspRoot == nullptr || part == nullptr) return;
    if (PartLight* light = part->AsLight()) {
        if (BSPNode* node = BSPFindFirst(bspRoot, light->worldPosition, NodeHasLight, light)) {
            node->contents->lights.Remove(light);
            lightManager->RemoveLight(light, 0);
        }
    } else if (PartEmitter* emitter = part->AsEmitter()) {
        Vector position;
        Quaternion orientation;
        // Worked out from the part's transform, as when filing, since the emitter's own position
        // field need not be in world space.
        part->GetWorldTransform(&position, &orientation);
        if (BSPNode* node = BSPFindFirst(bspRoot, position, NodeHasEmitter, emitter))
            node->contents->emitters.Remove(emitter);
    } else if (PartProjection* projection = part->AsProjection()) {
        if (BSPNode* node = BSPFindFirst(bspRoot, part->position, NodeHasProjection, projection)) {
            if (PartShadow* shadow = projection->AsShadow()) node->contents->shadows.Remove(shadow);
            if (PartBeam* beam = projection->AsBeam()) node->contents->beams.Remove(beam);
        }
    } else if (PartAABB* walkMesh = part->AsAABB()) {
        if (BSPNode* node = BSPFindFirst(bspRoot, part->position, NodeHasWalkmesh, walkMesh))
            node->contents->walkMesh = nullptr;
    } else if (PartTriMesh* mesh = part->AsTriMesh()) {
        if (BSPNode* node = BSPFindFirst(bspRoot, part->position, NodeHasMesh, mesh))
            node->contents->meshes.Remove(mesh);
    } else if (PartTrigger* trigger = part->AsTrigger()) {
        if (BSPNode* node = BSPFindFirst(bspRoot, part->position, NodeHasTrigger, trigger))
            node->contents->triggers.Remove(trigger);
    } else {
        if (BSPNode* node = BSPFindFirst(bspRoot, part->position, NodeHasPart, part))
            node->contents->otherParts.Remove(part);
    }
}

TileData* Scene::GetTileDataAt(const Vector* position) {
    if (bspRoot == nullptr || position == nullptr) return nullptr;
    // Radius 0 asks for the node of the bare point. AddTileParts and RemoveTileAt look up the same
    // way, so any position within the same leaf leads to the same tile.
    BSPNode* node = BSPFindNode(bspRoot, *position, 0.0f);
    return node != nullptr && node->contents != nullptr ? node->contents->tile : nullptr;
}

namespace {

void AppendFirstTexture(PartTriMesh* mesh, List<CVeyTexture*>* textures) {
    // Textures are not checked for repeats: two meshes with the same texture give two entries.
    if (mesh->material != nullptr) textures->Add(mesh->material->GetTexture(0));
}

// Each part before its children, with an explicit stack: trees come from model data.
void CollectPartTreeTextures(Part* root, List<CVeyTexture*>* textures) {
    List<Part*> stack;
    if (root != nullptr) stack.Add(root);
    while (stack.count > 0) {
        Part* part = stack[stack.count - 1];
        stack.SetCount(stack.count - 1);
        if (PartTriMesh* mesh = part->AsTriMesh()) AppendFirstTexture(mesh, textures);
        // Pushed last to first so that the first child is popped first: for children A and B the
        // stack gets B, then A, and A is visited next with its whole subtree before B.
        for (int i = part->children.count - 1; i >= 0; --i) stack.Add(part->children[i]);
    }
}

}  // namespace

// Hands the tile record to the leaf, which deletes it with its contents. The parts are filed one
// by one and may land in other nodes. The tile's own parts list is not filled here, though
// RemoveTileAt works from that list.
void Scene::AddTileParts(TileData* tile, List<Part*>* parts, const Vector* position) {
    if (bspRoot == nullptr || tile == nullptr || position == nullptr) return;
    BSPNode* leaf = BSPFindNode(bspRoot, *position, 0.0f);
    if (leaf == nullptr || leaf->contents == nullptr) return;
    // Overwrites the pointer, so a tile already on this leaf should be taken off with RemoveTileAt
    // beforehand.
    leaf->contents->tile = tile;
    if (parts == nullptr) return;
    for (int i = 0; i < parts->count; ++i) {
        Part* part = (*parts)[i];
        // AddStaticPart sets the emitter's sceneFilePosition but not its world position and
        // orientation, so these are brought up to date here.
        if (PartEmitter* emitter = part->AsEmitter())
            emitter->GetWorldTransform(&emitter->worldPosition, &emitter->worldOrientation);
        AddStaticPart(part, PartModel(part));
    }
}

// Takes the tile apart in a fixed order: its parts, its object, then the record. The pointers held
// in nodes are cleared before what they point to is deleted.
void Scene::RemoveTileAt(const Vector* position) {
    if (bspRoot == nullptr || position == nullptr) return;
    BSPNode* leaf = BSPFindNode(bspRoot, *position, 0.0f);
    if (leaf == nullptr || leaf->contents == nullptr || leaf->contents->tile == nullptr) return;
    TileData* tile = leaf->contents->tile;
    while (tile->parts.count > 0) {
        Part* part = tile->parts[tile->parts.count - 1];
        // Must precede the delete, since the search needs the part's kind and position, and a node
        // would otherwise keep a dangling pointer.
        RemoveStaticPart(part);
        ReleaseAndDelete(part);
        tile->parts.SetCount(tile->parts.count - 1);
    }
    Gob* object = tile->tileObject;
    // Cleared so that the tile's destructor does not delete the object again.
    tile->tileObject = nullptr;
    delete object;
    leaf->contents->tile = nullptr;
    delete tile;
}

void Scene::GetTileTexturesAt(const Vector* position, List<CVeyTexture*>* textures) {
    if (textures == nullptr) return;
    // Emptied before the lookup, so a position without a tile yields an empty list and not the
    // previous result.
    textures->SetCount(0);
    TileData* tile = GetTileDataAt(position);
    if (tile == nullptr) return;
    for (int i = 0; i < tile->parts.count; ++i)
        if (PartTriMesh* mesh = tile->parts[i]->AsTriMesh()) AppendFirstTexture(mesh, textures);
    if (tile->tileObject != nullptr) CollectPartTreeTextures(tile->tileObject->rootPart, textures);
}

void Scene::InsertObjectInNode(Gob* object) {
    if (bspRoot == nullptr || object == nullptr || object->model == nullptr) return;
    // The model's radius picks a node for the whole object, which is why an object without a model
    // is not filed.
    BSPNode* node = BSPFindNode(bspRoot, object->position, object->model->radius);
    if (node != nullptr && node->contents != nullptr) AddOnce(node->contents->objects, object);
}

void Scene::RemoveObjectFromNode(Gob* object) {
    if (bspRoot == nullptr || object == nullptr) return;
    if (BSPNode* node = BSPFindFirst(bspRoot, object->position, NodeHasObject, object))
        node->contents->objects.Remove(object);
}

// Empties the owning lists first, then deletes the contents, whose destructor releases the walk
// mesh and the tile. Objects are merely forgotten, as the node does not own them.
void DeleteNodeContents(BSPNode* node, void*) {
    if (node == nullptr || node->contents == nullptr) return;
    nodedata* contents = node->contents;
    // Shadows and beams are deleted without giving back a model use; the four lists after them do
    // give one back.
    DeleteUnowned(contents->shadows, false);
    DeleteUnowned(contents->beams, false);
    DeleteUnowned(contents->lights, true);
    DeleteUnowned(contents->meshes, true);
    DeleteUnowned(contents->emitters, true);
    DeleteUnowned(contents->otherParts, true);
    node->contents = nullptr;
    delete contents;
}

// Deletes every shadow in the node, including those with an owner, which DeleteNodeContents would
// spare.
void DeleteNodeShadows(BSPNode* node, void*) {
    if (node == nullptr || node->contents == nullptr) return;
    List<PartShadow*>& shadows = node->contents->shadows;
    for (int i = shadows.count - 1; i >= 0; --i) delete shadows[i];
    shadows.SetCount(0);
}

void DeleteNodeBeams(BSPNode* node, void*) {
    if (node == nullptr || node->contents == nullptr) return;
    List<PartBeam*>& beams = node->contents->beams;
    for (int i = beams.count - 1; i >= 0; --i) delete beams[i];
    beams.SetCount(0);
}

// Tests the segment against this node's contents alone. A mesh hit pulls end in to the hit point,
// so what is tested later must lie nearer: on a segment of length 10, a hit at 6 leaves 6 for the
// next mesh.
bool NodeRayTest(BSPNode* node, const Vector* start, Vector* end, Vector* hit) {
    if (node == nullptr || node->contents == nullptr) return false;
    nodedata* contents = node->contents;
    bool result = false;
    // Trigger parts bring their boxes with their own kind; none is filed yet.
    if (HitCheckStaticTriMeshParts != 0) {
        for (int i = 0; i < contents->meshes.count; ++i) {
            PartTriMesh* mesh = contents->meshes[i];
            if (BoxedPartHit(mesh, mesh->worldBoundsMin, mesh->worldBoundsMax, start, end, hit)) result = true;
        }
    }
    // With the initial values of the switches, meshes are skipped and the walk mesh alone is
    // tested.
    if (HitCheckStaticBSPParts == 0) return result;
    if (contents->walkMesh != nullptr) {
        Vector point = *end;
        // Gives HitTest a place to write when the caller passed no hit.
        Vector* out = hit != nullptr ? hit : &point;
        if (contents->walkMesh->HitTest(*start, *end, out, StaticHitInfo, 1.0f) != nullptr) return true;
    }
    return result;
}
