// The tile grid of a scene: the closed BSP over the grid's cells, placing and
// removing tiles, their main and source lights and neighbour links.

#include <algorithm>
#include <cstring>

#include "veyra/model/modeldata.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/nodedata.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/staticlighting.h"
#include "veyra/scene/tiledata.h"
#include "veyra/scene/tilegrid.h"

float TileSize = 10.0f;

namespace {

// The height of the grid box grows with the larger cell count by this much a cell.
constexpr float kGridHeightPerCell = 10.0f;
constexpr float kGridFloor = -30.0f;

// One face of the grid box: the axis's unit vector (min face: its negative) as
// normal through the face, the face's four box corners in ascending corner number.
BSPNode* MakeFaceNode(int axis, bool maxFace, const Vector& min, const Vector& max) {
    float n[3] = {0.0f, 0.0f, 0.0f};
    n[axis] = maxFace ? 1.0f : -1.0f;
    const Vector normal(n[0], n[1], n[2]);
    auto* face = new BSPNode(n[0], n[1], n[2], -DotProduct(normal, maxFace ? max : min));
    face->boxMin = min;
    face->boxMax = max;
    for (int corner = 0; corner < 8; ++corner) {
        const bool high = ((corner >> axis) & 1) != 0;
        if (high != maxFace) continue;
        face->portal.Add({(corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y, (corner & 4) ? max.z : min.z});
    }
    face->front = new BSPNode(0.0f, 0.0f, 0.0f, 0.0f);
    face->front->kind = kBSPSolidLeaf;
    return face;
}

}  // namespace

void Scene::CreateTileGrid(int width, int height, int border, uint8_t grass, float tileSize) {
    TileSize = tileSize;
    const int columns = width + 2 * border;
    const int rows = height + 2 * border;
    // A grid made again replaces the old one with everything filed in it.
    if (bspRoot != nullptr) {
        BSPVisitAll(bspRoot, DeleteNodeContents, nullptr);
        delete bspRoot;
        bspRoot = nullptr;
        DirtyLightLeaves.SetCount(0);  // they were leaves of the old tree
    }
    const float t = tileSize;
    const Vector min(-t * static_cast<float>(border), -t * static_cast<float>(border), kGridFloor);
    const Vector max(static_cast<float>(width + border) * t, static_cast<float>(height + border) * t,
                     static_cast<float>(std::max(columns, rows) + 1) * kGridHeightPerCell);
    BSPNode* previous = nullptr;
    BSPNode* xMinFace = nullptr;
    for (int axis = 0; axis < 3; ++axis) {
        for (int maxFace = 0; maxFace < 2; ++maxFace) {
            BSPNode* face = MakeFaceNode(axis, maxFace != 0, min, max);
            face->back = previous;
            if (xMinFace == nullptr) xMinFace = face;
            previous = face;
        }
    }
    xMinFace->back = BuildAreaBSP(min, max, columns, rows);
    bspRoot = previous;
    BSPVisitAll(bspRoot, Scene::CreateNodeContents, nullptr);
    if (grass != 0) CreateGrassBinGrid(columns, rows);
}

namespace {

void MarkObjectLightsDirty(Scene* scene, Gob* object) {
    if (object == nullptr) return;
    List<PartLight*> lights;
    object->CollectLights(&lights);
    for (PartLight* light : lights) {
        // The leaves are found from where the light is now.
        Quaternion orientation;
        light->GetWorldTransform(&light->worldPosition, &orientation);
        scene->MarkLightDirty(light);
    }
}

template <class T>
void AddMissing(List<T*>& list, T* item) {
    if (list.IndexOf(item) < 0) list.Add(item);
}

// The four cells across an edge, in the order tiles are linked.
void NeighbourPositions(const Vector& p, Vector out[4]) {
    out[0] = p - Vector(TileSize, 0.0f, 0.0f);
    out[1] = p + Vector(TileSize, 0.0f, 0.0f);
    out[2] = p - Vector(0.0f, TileSize, 0.0f);
    out[3] = p + Vector(0.0f, TileSize, 0.0f);
}

}  // namespace

void AttachTileObject(Scene* scene, TileData* tile, Gob* object, const Vector& position,
                      const Quaternion& orientation) {
    if (tile == nullptr || object == nullptr) return;
    // A tile placed again in its cell: the record owns one object, so the old one goes.
    if (tile->tileObject != nullptr && tile->tileObject != object) delete tile->tileObject;
    tile->tileObject = object;
    object->SetPosition(position);
    object->SetOrientation(orientation);
    object->tile = tile;
    object->SetScene(scene);
    object->RegisterCallback(OnStaticLightChanged, "AnimateStaticLight", nullptr);
}

Gob* Scene::AddTile(const char* modelName, const Vector* tilePosition, int rotation, int meshesOnly,
                    const Quaternion* tileOrientation) {
    // Without a grid no node could own the tile record: nothing is built.
    if (bspRoot == nullptr || tilePosition == nullptr) return nullptr;
    const Vector p = *tilePosition;
    BSPNode* leaf = BSPFindNode(bspRoot, p, 0.0f);
    if (leaf == nullptr || leaf->contents == nullptr) return nullptr;
    const Quaternion q = tileOrientation != nullptr ? *tileOrientation
                                                    : EulerDegreesToQuaternion(static_cast<float>(rotation) * 90.0f, 0.0f, 0.0f);
    List<Part*> parts;
    Gob* object = BuildTileParts(modelName, p, q, rotation, meshesOnly, &parts);
    TileData* tile = GetTileDataAt(&p);
    if (tile == nullptr) {
        tile = new TileData;
        tile->position = p;
        tile->meshesOnly = meshesOnly;
    }
    if (object != nullptr) AttachTileObject(this, tile, object, p, q);
    if (parts.count > 0 && parts[0]->node != nullptr && parts[0]->node->tree != nullptr) {
        Model* model = MaxTree::AsModel(parts[0]->node->tree);
        if (model != nullptr && model->tilePrepared == 0) {
            MergeTileMeshes(&parts);
            model->tilePrepared = 1;
        }
    }
    DistributeTileParts(this, &parts, tile, modelName, meshesOnly);
    bool first = true;
    for (Part* part : tile->parts) {
        if (PartEmitter* emitter = part->AsEmitter()) {
            emitter->GetWorldTransform(&emitter->worldPosition, &emitter->worldOrientation);
            continue;
        }
        PartTriMesh* mesh = part->AsTriMesh();
        if (mesh == nullptr) continue;
        if (first) {
            tile->boundsMin = mesh->worldBoundsMin;
            tile->boundsMax = mesh->worldBoundsMax;
            first = false;
        } else {
            tile->boundsMin = Vector::Min(tile->boundsMin, mesh->worldBoundsMin);
            tile->boundsMax = Vector::Max(tile->boundsMax, mesh->worldBoundsMax);
        }
    }
    AddTileParts(tile, &parts, &p);
    // Links are made once: a tile placed again in its cell must not list a
    // neighbour twice, since removal undoes one link per neighbour.
    Vector around[4];
    NeighbourPositions(p, around);
    for (const Vector& at : around) {
        TileData* other = GetTileDataAt(&at);
        if (other == nullptr || other == tile) continue;
        AddMissing(tile->neighbours, other);
        AddMissing(other->neighbours, tile);
        for (PartTriMesh* mesh : tile->fadeMeshes) AddMissing(other->neighbourMeshes, mesh);
        for (PartTriMesh* mesh : other->fadeMeshes) AddMissing(tile->neighbourMeshes, mesh);
    }
    return object;
}

void Scene::RemoveTile(const Vector* tilePosition) {
    TileData* tile = GetTileDataAt(tilePosition);
    if (tile == nullptr) return;
    // Links are symmetric, so the record's own list names every tile that lists
    // it, also when it was linked from a position that is not one of its four
    // (records of the solid leaves outside the grid stand for many positions).
    for (TileData* other : tile->neighbours) {
        if (other == tile) continue;
        other->neighbours.Remove(tile);
        for (PartTriMesh* mesh : tile->fadeMeshes) other->neighbourMeshes.Remove(mesh);
    }
    // The source lights belong to the editor and outlive the record.
    for (Gob* light : {tile->sourceLight1, tile->sourceLight2})
        if (light != nullptr && light->tile == tile) light->tile = nullptr;
    RemoveTileAt(tilePosition);
}

void Scene::SetTileLightColors(const Vector* tilePosition, const Vector* color1, const Vector* color2) {
    TileData* tile = GetTileDataAt(tilePosition);
    if (tile == nullptr) return;
    const struct {
        PartLight* light;
        const Vector* color;
        float shadowRadius;
        float radius;
    } lights[] = {{tile->mainLight1, color1, 12.0f, 10.0f}, {tile->mainLight2, color2, 8.0f, 5.0f}};
    for (const auto& entry : lights) {
        PartLight* light = entry.light;
        if (light == nullptr || entry.color == nullptr) continue;
        const Vector& c = *entry.color;
        if (light->color.x == c.x && light->color.y == c.y && light->color.z == c.z) continue;
        light->color = c;
        MarkLightDirty(light);
        light->shadow = 1;
        light->shadowRadius = entry.shadowRadius;
        light->affectDynamic = 1;
        light->priority = 4;
        light->radius = entry.radius;
    }
}

Gob* Scene::SetTileSourceLights(const Vector* tilePosition, Gob* object1, Gob* object2) {
    TileData* tile = GetTileDataAt(tilePosition);
    if (tile == nullptr) return object2;
    const struct {
        Gob* object;
        Gob** holder;
        Part* marker;
    } slots[] = {{object1, &tile->sourceLight1, tile->sourceMarker1}, {object2, &tile->sourceLight2, tile->sourceMarker2}};
    for (const auto& slot : slots) {
        Gob* before = *slot.holder;
        SetTileSourceLight(slot.object, slot.holder, slot.marker);
        if (slot.object != nullptr) slot.object->tile = tile;
        // A light let go of no longer names the record, which may go before it.
        if (before != nullptr && before != *slot.holder && before != slot.object && before->tile == tile)
            before->tile = nullptr;
    }
    return object2;
}

void Scene::SetTileSourceLight(Gob* object, Gob** holder, Part* marker) {
    if (holder == nullptr || object == *holder) return;
    MarkObjectLightsDirty(this, *holder);
    *holder = nullptr;
    if (object == nullptr || marker == nullptr) return;
    Vector position;
    Quaternion orientation;
    marker->GetWorldTransform(&position, &orientation);
    object->SetPosition(position);
    object->SetOrientation(orientation);
    object->SetScene(this);
    MarkObjectLightsDirty(this, object);
    *holder = object;
}

int Scene::CountTileSourceLights(const Vector* tilePosition) {
    TileData* tile = GetTileDataAt(tilePosition);
    if (tile == nullptr) return 0;
    return (tile->sourceMarker1 != nullptr ? 1 : 0) + (tile->sourceMarker2 != nullptr ? 1 : 0);
}

int Scene::CountTileMainLights(const Vector* tilePosition) {
    TileData* tile = GetTileDataAt(tilePosition);
    if (tile == nullptr) return 0;
    return (tile->mainLight1 != nullptr ? 1 : 0) + (tile->mainLight2 != nullptr ? 1 : 0);
}

bool Scene::ReplaceTileTexture(const Vector* tilePosition, const char* newName, const char* oldName) {
    return VeyReplaceSceneTexture(this, tilePosition, newName, oldName);
}
