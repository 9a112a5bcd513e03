// The visibility pass of a tile scene: walks the BSP with the view volume into
// the program-wide render lists, sorts tile meshes by texture bucket and fade
// state, and advances the fading of tiles between the camera and its target.

#include <algorithm>
#include <cmath>

#include "veyra/model/modeldata.h"
#include "veyra/render/frameclock.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/texturebudget.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/nodedata.h"
#include "veyra/scene/part.h"
#include "veyra/scene/renderlists.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/tiledata.h"
#include "veyra/scene/tilefade.h"
#include "veyra/scene/viewculling.h"

// Read by CollectTileMeshes: kFadeNever makes every tile mesh solid, kFadeAll fades each fadable
// tile, and kFadeFollow fades by the fade plane when one was built this frame.
int FadeGeometryMode = kFadeFollow;

namespace {

// A tile must be wanted in the same direction for longer than this before its alpha moves, so a
// brief change of decision does not make it flicker.
constexpr float kFadeDelay = 0.1f;
constexpr float kFadeTime = 0.25f;
// Places the point where the two side planes meet at 1 - 0.3333, about two thirds of the way from
// camera to target.
constexpr float kFadePlaneFraction = 0.3333f;
constexpr float kFadeSideOffset = 1.0f;
constexpr float kFadeTargetOffset = 0.0f;
constexpr float kMinimumHorizontalView = 0.4f;
constexpr int kNoFadePlanes = 1;
constexpr int kFadePlanesBuilt = 2;

// Tile-fade values of meshes and nodes.
constexpr int kTileFadeFades = 1;
constexpr int kTileFadeNeighbour = 4;

// Fade decisions of a tile.
constexpr int kDecisionFade = 1;
constexpr int kDecisionKeep = 2;
constexpr int kDecisionUndecided = 4;

template <class T>
void AddOnce(List<T*>& list, T* item) {
    if (list.IndexOf(item) < 0) list.Add(item);
}

Plane PlaneThrough(const Vector& normal, const Vector& point) {
    Plane plane;
    plane.normal = normal;
    plane.d = -DotProduct(normal, point);
    return plane;
}

// A fading mesh: its fading bucket and, unless its node only fades in front
// of its neighbour, the lit meshes.
void AddFadingMesh(PartTriMesh* mesh) {
    AddToBucket(FadingMeshBuckets, mesh);
    if (NodeTileFade(mesh) != kTileFadeNeighbour) LitStaticMeshes.Add(mesh);
}

void RefileLight(BSPNode* root, PartLight* light) {
    if (BSPNode* node = BSPFindFirst(root, light->worldPosition, NodeHasLight, light))
        node->contents->lights.Remove(light);
    BSPNode* node = BSPFindNode(root, light->worldPosition, light->radius);
    if (node != nullptr && node->contents != nullptr) AddOnce(node->contents->lights, light);
}

}  // namespace

// The node's value wins over the part's own, which serves only when the part has no mesh node.
int NodeTileFade(const PartTriMesh* mesh) {
    if (mesh->node != nullptr && mesh->node->Is(kNodeTriMesh))
        return static_cast<const MdlNodeTriMesh*>(mesh->node)->tileFade;
    return mesh->tileFade;
}

void Scene::PrepareFrame() {
    // Without a BSP the function leaves before clearing anything, so the render lists keep their
    // earlier contents.
    if (bspRoot == nullptr) return;
    tilesSeen.count = 0;
    // The flags must be cleared before the BSP walk, because CollectNode only ever sets them and
    // VisibleObjects is built from them afterwards.
    for (Gob* object : objects) object->ClearInViewVolume();
    // Has to precede the walk too: the tile decisions made in CollectNode read the fade plane and
    // its state.
    UpdateFadePlanes();
    RelightDirtyNodes();
    ClearRenderLists();

    lightManager->ClearVisibleLights();
    lightManager->UpdateLightPositions();
    lightManager->CollectNearbyLights(&focus, frameView.farPlane);
    // Lights of objects move with them: each is filed again, once, in the node
    // of its current position. Only the node contents change: the light stays
    // among the lights collected for this frame.
    const List<PartLight*> objectLights = lightManager->objectLights;
    for (PartLight* light : objectLights) RefileLight(bspRoot, light);
    // Emitters of objects likewise, in the node of their current position and reach.
    for (PartEmitter* emitter : emitters) {
        if (emitter->owner == nullptr) continue;
        // The emitter is taken out before it is filed again; otherwise it could stand in two nodes
        // and be collected twice.
        RemoveStaticPart(emitter);
        AddStaticPart(emitter, nullptr);
    }
    for (Gob* object : objects) {
        if (object->model == nullptr) continue;
        RemoveObjectFromNode(object);
        InsertObjectInNode(object);
    }

    BSPVisitFrustum(bspRoot, frameView.position, &frameView.frustum, &Scene::CollectNode, this);
    lightManager->Update(&focus);
    // The list is built from the flags after the walk, so its order is that of the scene's object
    // list and not that of the nodes visited.
    for (Gob* object : objects)
        if (object->IsInViewVolume()) VisibleObjects.Add(object);
    if (frameView.camera != nullptr) frameView.camera->SetInViewVolume();
    // Both fade steps need the finished walk, which fills FadeInTiles and FadeOutTiles, and they
    // add further meshes to the render lists.
    AdvanceFadeIn();
    AdvanceFadeOut();
}

void Scene::ClearRenderLists() {
    VisibleObjects.count = 0;
    VisibleEmitters.count = 0;
    TileFadeMeshes.count = 0;
    const int highest = static_cast<int>(VeyGetMaxTextureName());
    // The buckets are grown before they are indexed by texture name. The highest name is itself a
    // valid index, hence the inclusive loops below.
    GrowRenderBuckets(highest);
    for (int i = 0; i <= highest && i < SolidMeshBuckets.count; ++i) SolidMeshBuckets[i].meshes.count = 0;
    for (int i = 0; i <= highest && i < FadingMeshBuckets.count; ++i) FadingMeshBuckets[i].meshes.count = 0;
    VisibleShadows.count = 0;
    VisibleBeams.count = 0;
    LitStaticMeshes.count = 0;
    VisibleTriggers.count = 0;
    DirtyLightLeaves.count = 0;
    VisibleGrassBins.count = 0;
    FadeOutTiles.count = 0;
    FadeInTiles.count = 0;
}

void Scene::UpdateFadePlanes() {
    Gob* camera = frameView.camera;
    CVeyBehaviorCameraFollow* follow =
        camera != nullptr && camera->behaviour != nullptr ? camera->behaviour->AsCameraFollow() : nullptr;
    CVeyObject* target = follow != nullptr ? follow->target.Get() : nullptr;
    if (target == nullptr) {
        fadePlaneState = kNoFadePlanes;
        return;
    }
    const Vector t = target->GetPosition();
    const Vector c = frameView.position;
    Vector d = t - c;
    Vector u = d.Normalized();
    // The horizontal share of the unit view direction. An offset of (3, 0, -4) gives 0.6 and
    // planes are built; (1, 0, -4) gives about 0.24, too steep a view, and tiles are then drawn
    // solid in follow mode.
    const float h = std::sqrt(u.x * u.x + u.y * u.y);
    if (h < kMinimumHorizontalView) {
        fadePlaneState = kNoFadePlanes;
        return;
    }
    d.z = 0.0f;
    u.z = 0.0f;
    // Points to the left of the view. As u was not normalised again after losing its z, the length
    // is h times the offset and not the full offset.
    const Vector side = Vector(-u.y, u.x, 0.0f) * kFadeSideOffset;
    const Vector up(0.0f, 0.0f, 1.0f);
    const float k = 1.0f - kFadePlaneFraction;
    // The side planes run from c + side and c - side to a common point at c + d * k, with normals
    // pointing out of the wedge. For d = (3, 0, 0) and side = (0, 0.6, 0) the left normal lies
    // along (0.6, 2, 0) and the right one along (0.6, -2, 0).
    const Plane left = PlaneThrough(CrossProduct(up, d * k - side).Normalized(), c + side);
    const Plane right = PlaneThrough(CrossProduct(d * k + side, up).Normalized(), c - side);
    // A vertical plane through the target, its normal pointing away from the camera. Dividing by h
    // restores unit length after z was dropped.
    frameView.fadePlane = PlaneThrough(Vector(u.x / h, u.y / h, 0.0f), t - d * kFadeTargetOffset);
    frameView.fadeSidePlanes[0] = left;
    frameView.fadeSidePlanes[1] = right;
    StoreCameraFadePlanes(camera, frameView.fadePlane, left, right);
    fadePlaneState = kFadePlanesBuilt;
}

void Scene::CollectNode(BSPNode* node, Scene* scene, const List<Plane>* planes) {
    nodedata* contents = node != nullptr ? node->contents : nullptr;
    if (contents == nullptr || scene == nullptr) return;
    if (node->IsLeaf() && contents->tile != nullptr) scene->tilesSeen.Add(contents->tile);
    if (scene->showWalkmesh != 0 && contents->walkMesh != nullptr) scene->AddSolidMesh(contents->walkMesh);
    for (Gob* object : contents->objects) {
        if (ObjectOutsidePlanes(object, planes)) continue;
        // The flag and the distance are set only for objects that pass the test, so viewDistance
        // of any other object is left from an earlier frame.
        object->SetInViewVolume();
        const Vector offset = ObjectSphereCentre(object) - scene->frameView.position;
        object->viewDistance = offset.Magnitude();
    }
    for (PartEmitter* emitter : contents->emitters)
        if (!EmitterOutsidePlanes(emitter, planes)) VisibleEmitters.Add(emitter);
    // The walk mesh, when shown, takes the place of the tile meshes.
    if (scene->showWalkmesh == 0) scene->CollectTileMeshes(contents, planes);
    if (VeyShadows.drawStaticShadows)
        for (PartShadow* shadow : contents->shadows)
            if (!ProjectionOutsidePlanes(shadow, planes)) VisibleShadows.Add(shadow);
    // No part kind answers as a trigger with a box of its own: every filed one is taken.
    for (PartTrigger* trigger : contents->triggers) VisibleTriggers.Add(trigger);
    for (PartBeam* beam : contents->beams)
        if (!ProjectionOutsidePlanes(beam, planes)) VisibleBeams.Add(beam);
    for (CVeyTriangleBin* bin : contents->grassBins)
        if (!GrassBinOutsidePlanes(bin, planes)) VisibleGrassBins.Add(bin);
}

void Scene::CollectTileMeshes(nodedata* contents, const List<Plane>* planes) {
    const int mode = FadeGeometryMode;
    // In follow mode without planes nothing can be decided, so the meshes are treated as if fading
    // were off.
    if (mode == kFadeNever || (mode == kFadeFollow && fadePlaneState != kFadePlanesBuilt)) {
        for (PartTriMesh* mesh : contents->meshes)
            if (!MeshOutsidePlanes(mesh, planes)) AddSolidMesh(mesh);
        return;
    }
    for (PartTriMesh* mesh : contents->meshes) {
        TileData* tile = mesh->tile;
        if (mesh->tileFade != kTileFadeFades || tile == nullptr) {
            if (!MeshOutsidePlanes(mesh, planes)) AddSolidMesh(mesh);
            continue;
        }
        if (mode == kFadeAll) {
            // Fading everywhere: collected without a view test.
            AddOnce(FadeOutTiles, tile);
            if (tile->alpha > 0.0f) AddFadingMesh(mesh);
            continue;
        }
        // One decision serves all meshes of the tile until CommitTileFades resets it. It is taken
        // before the view test because it also enters the tile in a fade list, which must happen
        // even if this mesh is out of view.
        if (tile->fadeDecision == kDecisionUndecided) tile->fadeDecision = DecideTileFade(mesh);
        if (MeshOutsidePlanes(mesh, planes)) continue;
        // A tile that is to be kept but has not yet regained full alpha still goes to the fading
        // bucket. At alpha 0 the mesh is not collected at all.
        if (tile->fadeDecision == kDecisionFade || tile->alpha < 1.0f) {
            if (tile->alpha > 0.0f) AddFadingMesh(mesh);
        } else if (tile->fadeDecision == kDecisionKeep) {
            AddSolidMesh(mesh);
        }
    }
}

int Scene::DecideTileFade(PartTriMesh* mesh) {
    TileData* tile = mesh->tile;
    if (tile == nullptr) return kDecisionKeep;
    for (Part* part : tile->parts) {
        PartTriMesh* tileMesh = part != nullptr ? part->AsTriMesh() : nullptr;
        if (tileMesh == nullptr || NodeTileFade(tileMesh) != kTileFadeFades) continue;
        // One fading mesh that reaches the target's side of the plane fades the whole tile. With
        // the plane at x = 10, facing +x, a mesh from 12 to 14 is kept and one from 9 to 14 fades.
        if (!RectInFrontOfPlane(tileMesh->worldBoundsMin, tileMesh->worldBoundsMax, frameView.fadePlane)) {
            AddOnce(FadeOutTiles, tile);
            return kDecisionFade;
        }
    }
    AddOnce(FadeInTiles, tile);
    return kDecisionKeep;
}

void Scene::AdvanceFadeOut() {
    const float dt = VeyFrameTime;
    for (TileData* tile : FadeOutTiles) {
        // The timer is positive while fading out and negative while fading in; a change of
        // direction restarts it at 0. With dt = 0.04 it reads 0.04, 0.08, 0.12, so alpha starts to
        // fall in the third frame, from 1 to 0.84.
        if (tile->fadeTimer <= kFadeDelay) {
            if (tile->fadeTimer < 0.0f) tile->fadeTimer = 0.0f;
            tile->fadeTimer += dt;
        }
        // The result goes to nextAlpha, so alpha stays the same for the whole frame and every mesh
        // sorted by it sees one value.
        if (tile->fadeTimer > kFadeDelay) tile->nextAlpha = std::max(tile->alpha - dt / kFadeTime, 0.0f);
        DistributeTileMeshes(tile);
    }
}

void Scene::AdvanceFadeIn() {
    const float dt = VeyFrameTime;
    for (TileData* tile : FadeInTiles) {
        if (tile->fadeTimer >= -kFadeDelay) {
            if (tile->fadeTimer > 0.0f) tile->fadeTimer = 0.0f;
            tile->fadeTimer -= dt;
        }
        // The mirror of the fade-out: once the delay has passed, alpha climbs from 0 to 1 in
        // kFadeTime seconds.
        if (tile->fadeTimer < -kFadeDelay) tile->nextAlpha = std::min(tile->alpha + dt / kFadeTime, 1.0f);
        DistributeTileMeshes(tile);
    }
}

void Scene::DistributeTileMeshes(TileData* tile) {
    if (tile == nullptr || tile->alpha >= 1.0f) return;
    for (PartTriMesh* mesh : tile->replacementMeshes) AddTileFadeMesh(mesh);
    for (PartTriMesh* mesh : tile->neighbourMeshes) {
        // A neighbour's mesh follows the alpha of its own tile: at 1 it joins the tile-fade
        // meshes, between 0 and 1 the fading bucket, and at 0 it is left out.
        const float alpha = mesh->tile != nullptr ? mesh->tile->alpha : 1.0f;
        if (alpha >= 1.0f)
            AddTileFadeMesh(mesh);
        else if (alpha > 0.0f)
            AddFadingMesh(mesh);
    }
}

void Scene::AddSolidMesh(PartTriMesh* mesh) {
    if (mesh == nullptr) return;
    // Each call advances the simulation by a full frame, so a dangly mesh must be added only once
    // a frame; one that is culled stands still.
    if (PartDanglyMesh* dangly = mesh->AsDanglyMesh()) dangly->Simulate(VeyFrameTime);
    AddToBucket(SolidMeshBuckets, mesh);
    LitStaticMeshes.Add(mesh);
}

void Scene::AddTileFadeMesh(PartTriMesh* mesh) {
    if (mesh != nullptr) TileFadeMeshes.Add(mesh);
}

// Must run after the fade steps, which compute nextAlpha. A tile left uncommitted keeps its
// decision, so the next walk would not enter it in a fade list again and its fade would stop.
void Scene::CommitTileFades(const List<TileData*>& tiles) {
    for (TileData* tile : tiles) {
        tile->alpha = tile->nextAlpha;
        tile->fadeDecision = kDecisionUndecided;
    }
}
