// One frame of a scene: the render entry, the pass sequence of a tile scene,
// the object scene's draw, fog, the sky, static geometry by texture bucket,
// fading meshes and the sorted object pass.

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "veyra/model/modeldata.h"
#include "veyra/render/frameclock.h"
#include "veyra/render/material.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/texturebudget.h"
#include "veyra/scene/renderstates_internal.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/particlebuffer.h"
#include "veyra/scene/part.h"
#include "veyra/scene/partrender.h"
#include "veyra/scene/renderlists.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/scenedraw.h"
#include "veyra/scene/scenesettings.h"
#include "veyra/scene/tiledata.h"
#include "veyra/scene/wind.h"

float ShadowOpacity = 0.5f;
int BeamsOn = 1;
int EmittersAndTriggersOn = 1;

namespace {

using namespace renderstate;

constexpr int kStencilClearValue = 127;
constexpr float kSkyFarPlane = 1000.0f;
constexpr size_t kMainSceneNameLength = 9;

// Model classifications.
constexpr uint8_t kModelEffect = 1;
constexpr uint8_t kModelCharacter = 4;
constexpr uint8_t kModelDoor = 8;

// Classification is a bit mask, so a value of 5 is both character and effect; an object without a
// model matches no kind.
bool Classified(Gob* object, uint8_t kind) {
    return object != nullptr && object->model != nullptr && (object->model->classification & kind) != 0;
}

void SetMaterialColours() {
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    veyMaterialfv(0, 1, white);
    veyMaterialfv(0, 2, white);
    veyMaterialfv(0, 4, black);
    VeyInvalidateMaterialColors();
}

// The bucket of the list, in draw order: bucket numbers of the texture-name
// list first, then bucket 0. Empty and unknown buckets give null.
List<PartTriMesh*>* BucketAt(List<RenderBucket>& buckets, int bucket) {
    if (bucket < 0 || bucket >= buckets.count || buckets[bucket].meshes.count == 0) return nullptr;
    return &buckets[bucket].meshes;
}

// Calls draw(meshes, withBlend) for every bucket in draw order.
template <class Draw>
void ForEachBucket(List<RenderBucket>& buckets, Draw draw) {
    const List<int> order = VeyGetTextureNameList();
    for (const int bucket : order)
        if (bucket != 0)
            if (List<PartTriMesh*>* meshes = BucketAt(buckets, bucket)) draw(*meshes, true);
    // Bucket 0 is skipped in the loop and drawn here, so it comes last, once, and without the
    // material's blend.
    if (List<PartTriMesh*>* meshes = BucketAt(buckets, 0)) draw(*meshes, false);
}

// Binds the first mesh's material on behalf of the whole list, which must not be empty because
// element 0 is read unchecked.
void BindFirst(List<PartTriMesh*>& meshes, bool withBlend) {
    Material* material = meshes[0]->material;
    if (material == nullptr) return;
    material->Bind();
    if (withBlend) material->ApplyBlend();
}

void DrawSkyObject(Gob* sky, const Vector& focus) {
    sky->SetPosition(focus);
    sky->Render(false);
}

}  // namespace

// Puts characters first, then plain objects, then doors, then effects, with the farther object
// first inside a group: a plain object at 20 precedes one at 5, and both precede a door at 50.
// Characters that are also doors or effects go behind the other characters by the same rules. Both
// pointers must be valid, since viewDistance is read in the end.
bool VisibleObjectBefore(Gob* a, Gob* b) {
    const bool aCharacter = Classified(a, kModelCharacter), bCharacter = Classified(b, kModelCharacter);
    if (aCharacter != bCharacter) return aCharacter;
    const bool aEffect = Classified(a, kModelEffect), bEffect = Classified(b, kModelEffect);
    if (aEffect != bEffect) return bEffect;
    const bool aDoor = Classified(a, kModelDoor), bDoor = Classified(b, kModelDoor);
    if (aDoor != bDoor) return bDoor;
    return a->viewDistance > b->viewDistance;
}

void SortVisibleObjects(List<Gob*>* objects) {
    std::stable_sort(objects->begin(), objects->end(), &VisibleObjectBefore);
}

namespace {

// The keys an emitter is drawn by, taken once per sort.
struct EmitterOrder {
    PartEmitter* emitter = nullptr;
    float distanceSquared = 0.0f;
    int renderOrder = 0;
};

EmitterOrder OrderOf(PartEmitter* emitter, const Vector& camera) {
    EmitterOrder order;
    order.emitter = emitter;
    const Vector position = emitter->owner != nullptr ? emitter->owner->GetPosition() : emitter->worldPosition;
    const Vector offset = position - camera;
    // NaN is the only value unequal to itself; left in, it would break the consistent ordering
    // that std::stable_sort requires.
    const float d = DotProduct(offset, offset);
    // A position that is not a number sorts as the camera's own.
    order.distanceSquared = d == d ? d : 0.0f;
    if (const MdlNodeEmitter* node = MdlNode::AsEmitter(emitter->node)) order.renderOrder = node->renderOrder;
    return order;
}

}  // namespace

// Farthest first, so nearer particles blend over those behind them; on equal distance the lower
// renderOrder draws first. With squared distances 100, 25, 25 and render orders 0, 2, 1, the
// result is the first, the third, then the second.
void SortEmittersByDistance(List<PartEmitter*>* emitters, const Vector& camera) {
    if (emitters == nullptr || emitters->count < 2) return;
    std::vector<EmitterOrder> orders;
    orders.reserve(static_cast<size_t>(emitters->count));
    for (PartEmitter* emitter : *emitters) orders.push_back(OrderOf(emitter, camera));
    // Emitters of one object share its position, so their render order decides.
    std::stable_sort(orders.begin(), orders.end(), [](const EmitterOrder& a, const EmitterOrder& b) {
        if (a.distanceSquared != b.distanceSquared) return a.distanceSquared > b.distanceSquared;
        return a.renderOrder < b.renderOrder;
    });
    for (size_t i = 0; i < orders.size(); ++i) (*emitters)[static_cast<int>(i)] = orders[i].emitter;
}

// The write mask is opened before the clear because, as in OpenGL, a clear changes only the bits
// the mask lets through.
void ResetStencil() {
    veyClearStencil(kStencilClearValue);
    veyStencilMask(255);
    veyClear(4);
}

bool StencilShadowsOn() { return VeyShadows.drawStaticShadows; }

// Draws one frame as seen by CurrentCamera. The scene is made current for the length of this call,
// so that code reached from the passes can find it, and both current-scene pointers are null again
// afterwards.
void Scene::Render() {
    ++frameCounter;
    VeyTextureFrameUpdate();
    CurrentScene = this;
    VeySetCurrentScene(this);
    VeyInvalidateMaterialColors();
    // Without a camera, or when it cannot be described, frameView.camera keeps its previous value
    // and the frame still runs.
    if (CurrentCamera != nullptr && DescribeCameraView(CurrentCamera, &frameView)) frameView.camera = CurrentCamera;
    VeyInvalidateMaterialColors();
    // Must come before the passes: it fills the render lists they walk, using the frameView just
    // taken.
    PrepareFrame();

    const float ambientLight[4] = {ambient.x, ambient.y, ambient.z, 1.0f};
    veySetAmbientLight(ambientLight);
    veyEnableVertexArray(kNormals);
    veyEnableVertexArray(kTexCoords);
    veyEnableVertexArray(kPositions);
    veyEnable(kAlphaTest);
    veyAlphaFunc(kGreater, 0.2f);
    veyDepthFunc(kLessOrEqual);
    if (bspRoot != nullptr) {
        windManager->Update(VeyFrameTime);
        RenderTileScene();
        veyEnable(kNoEffect);
        veyEnable(kLighting);
    } else {
        veyReservedCall2(0, 0);
        veyReservedCall1();
        veyEnable(kBlend);
        veyBlendFunc(kSourceAlpha, kOneMinusSourceAlpha);
        veyEnable(kLighting);
        RenderObjects();
    }
    CurrentScene = nullptr;
    VeySetCurrentScene(nullptr);
}

// Runs the passes in a fixed order: sky, static geometry, shadows and objects, fading meshes,
// emitters. Blended passes need what lies behind them already drawn, and the stencil passes depend
// on the resets between them.
void Scene::RenderTileScene() {
    const bool shadows = StencilShadowsOn();
    if (shadows) {
        ShadowLights = *lightManager->SelectShadowLights(1);
        SceneLights = *lightManager->SelectShadowLights(0);
    }
    ApplyFog();
    BeforeDrawObjects();
    veyEnable(kLighting);
    veyEnable(kBlend);
    veyBlendFunc(kSourceAlpha, kOneMinusSourceAlpha);
    DrawSky();
    veyReservedCall2(0, 0);
    veyReservedCall1();
    veyEnableVertexArray(kColours);
    DrawStaticGeometry();
    DrawHighlights();
    veyReservedCall3();
    ResetStencil();
    DrawTriggers();
    DrawTriggerVolumes(0);
    // Clears whatever the trigger passes left, so the shadow volumes start from the same clear
    // value that DrawShadowCasters later compares with.
    ResetStencil();
    if (shadows) DrawShadowVolumes(0, 1);
    DrawExtras();
    veyDisableVertexArray(kColours);
    DrawShadowCasters();

    List<PartLight*> leftOut;
    if (Gob* sampled = static_cast<Gob*>(LightSampleObject.Get())) leftOut = sampled->lights;
    FocusLightSample = lightManager->GetLightingAt(focus.x, focus.y, focus.z, leftOut.count > 0 ? &leftOut : nullptr);

    DrawFadingMeshes();
    if (shadows) DrawShadowVolumes(1, 0);
    ResetStencil();
    DrawTriggerVolumes(1);
    veyDisable(kStencilTest);
    // Only the first nine characters count, and case matters: mainscene and mainscene2 both match,
    // Mainscene does not.
    if (std::strncmp(name, "mainscene", kMainSceneNameLength) == 0) ApplyCameraPostEffects(frameView.camera);
    DrawEmitters();
    DrawLensFlares();

    veyDisable(kLighting);
    veyEnable(kAlphaTest);
    veyEnable(kDepthTest);
    veyEnable(kBlend);
    veyDisable(kFog);
    veyDisableVertexArray(kNormals);
    veyDisableVertexArray(kTexCoords);
    veyDisableVertexArray(kPositions);
    veyDisableVertexArray(kColours);
    veyReservedCall3();
}

// An object's update or render may take objects out of the list: the index is
// checked against the current count at every step.
void Scene::RenderObjects() {
    lightManager->SetupLights();
    veyDisable(kAlphaTest);
    for (int i = 0; i < objects.count; ++i) {
        Gob* object = objects[i];
        lightManager->SetupLightsNear(object->position.x, object->position.y, object->position.z, 2.0f, 0);
        object->Render(false);
    }
}

// Brings the renderer's fog back in line with the scene's members. Passes that switch fog off end
// by calling it, so it runs several times a frame and must not depend on the state it finds.
void Scene::ApplyFog() {
    if (fogOn == 0) {
        veyDisable(kFog);
        return;
    }
    veyEnable(kFog);
    // Any mode other than 0 or 1 is passed on as 2, so an odd value does not reach the renderer.
    veyFogMode(fogMode == 0 ? 0 : fogMode == 1 ? 1 : 2);
    veyFogfv(18, PreferredLightObject != nullptr ? Vector{0.0f, 0.0f, 0.0f} : fogColor);
    veyFogf(15, fogStart);
    veyFogf(16, fogEnd);
    veyFogf(17, fogDensity);
}

void Scene::DrawSky() {
    if (skyOff == 1) return;
    veyDisable(kAlphaTest);
    veyReservedCall1();
    veyColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    veyDisable(kFog);
    int viewport[4] = {0, 0, 1, 1};
    veyGetViewport(viewport);
    const float aspect = viewport[3] > 0 ? static_cast<float>(viewport[2]) / static_cast<float>(viewport[3]) : 1.0f;
    // The projection is pushed here and popped after the sky, so the sky's own far plane does not
    // carry over to later passes.
    veyMatrixMode(0);
    veyPushMatrix();
    veyLoadIdentity();
    // An orthographic camera has no angle to widen: its sky keeps the identity projection.
    if (frameView.fieldOfView > 0.0f) veyPerspective(frameView.fieldOfView, aspect, frameView.nearPlane, kSkyFarPlane);
    veyMatrixMode(2);
    veyDisable(kLighting);
    // An index outside 0 to 3, such as the default -1, means there is no sky on that side of the
    // blend.
    Gob* current = currentSky >= 0 && currentSky < 4 ? skyObjects[currentSky] : nullptr;
    Gob* next = nextSky >= 0 && nextSky < 4 ? skyObjects[nextSky] : nullptr;
    if (current != nullptr) {
        // Source alpha over zero replaces the background, and the next sky is then added on top.
        // With skyBlend 0.25 the two get alphas 0.75 and 0.25, which sum to 1, so the cross-fade
        // keeps an even weight.
        veyBlendFunc(kSourceAlpha, kZero);
        current->skyAlpha = 1.0f - skyBlend;
        DrawSkyObject(current, focus);
    }
    if (skyBlend > 0.0f && next != nullptr) {
        veyBlendFunc(kSourceAlpha, kOne);
        next->skyAlpha = skyBlend;
        DrawSkyObject(next, focus);
    }
    if (skyOverlay != nullptr) {
        veyEnable(kBlend);
        veyBlendFunc(kSourceAlpha, kOneMinusSourceAlpha);
        DrawSkyObject(skyOverlay, focus);
    }
    veyEnable(kLighting);
    veyMatrixMode(0);
    veyPopMatrix();
    veyMatrixMode(2);
    if (fogOn != 0) veyEnable(kFog);
    veyBlendFunc(kSourceAlpha, kOneMinusSourceAlpha);
    veyColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    veyEnable(kAlphaTest);
}

void Scene::DrawStaticGeometry() {
    lightManager->SetupDynamicLights();
    veyColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    DrawSolidMeshes();
    DrawGrass();
    DrawTileFadeMeshes();
}

void Scene::DrawSolidMeshes() {
    ForEachBucket(SolidMeshBuckets, [](List<PartTriMesh*>& meshes, bool withBlend) {
        BindFirst(meshes, withBlend);
        for (PartTriMesh* mesh : meshes) {
            mesh->ApplyStaticState();
            mesh->Draw();
        }
    });
    veyEnableVertexArray(kTexCoords);
    // Committed only after the bucket loop has drawn. DrawFadingMeshes runs later in the frame, so
    // for tiles in this list it already reads the committed alpha.
    CommitTileFades(tilesSeen);
}

void Scene::DrawTileFadeMeshes() {
    ApplyFog();
    if (TileFadeMeshes.count > 0) {
        BindFirst(TileFadeMeshes, false);
        for (PartTriMesh* mesh : TileFadeMeshes) mesh->Draw();
    }
    ApplyFog();
}

// Grass is drawn only under the grass flag, which is never set: the bins are
// built and collected, and this pass draws nothing.
void Scene::DrawGrass() {}

void Scene::DrawFadingMeshes() {
    lightManager->SetupDynamicLights();
    ApplyFog();
    veyEnable(kBlend);
    veyReservedCall2(0, 0);
    veyReservedCall1();
    veyDisableVertexArray(kColours);
    veyColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    SetMaterialColours();
    VeyInvalidateMaterialColors();
    List<TileData*> drawnTiles;
    ForEachBucket(FadingMeshBuckets, [&drawnTiles](List<PartTriMesh*>& meshes, bool withBlend) {
        BindFirst(meshes, withBlend);
        for (PartTriMesh* mesh : meshes) {
            TileData* tile = mesh->tile;
            // The product of mesh and tile alpha is put in only for the draw: 0.5 times 0.4 draws
            // at 0.2. Without restoring the mesh's own 0.5, the next frame would start from 0.2
            // and draw at 0.08.
            const float own = mesh->alpha;
            const float product = own * (tile != nullptr ? tile->alpha : 1.0f);
            if (product > 0.0f) {
                mesh->alpha = product;
                mesh->ApplyStaticState();
                mesh->Draw();
                mesh->alpha = own;
            }
            // Tiles are gathered even when the mesh was skipped at zero alpha, so a tile fading in
            // from nothing still gets its commit; the lookup keeps a tile with several meshes from
            // being listed twice.
            if (tile != nullptr && drawnTiles.IndexOf(tile) < 0) drawnTiles.Add(tile);
        }
    });
    CommitTileFades(drawnTiles);
    veyDisableVertexArray(kColours);
    veyReservedCall3();
    veyDisable(kBlend);
    ApplyFog();
}

void Scene::DrawVisibleObjects() {
    SortVisibleObjects(&VisibleObjects);
    // Objects deleted while others draw leave the list (ForgetVisibleObject):
    // the index is checked against the current count at every step.
    for (int i = 0; i < VisibleObjects.count; ++i) {
        Gob* object = VisibleObjects[i];
        if (Classified(object, kModelEffect)) veyDisable(kAlphaTest);
        object->Render(false);
    }
    veyEnable(kAlphaTest);
    if (fogOn != 0) veyEnable(kFog);
}

void Scene::DrawShadowCasters() {
    if (StencilShadowsOn()) {
        veyEnable(kStencilTest);
        veyStencilMask(255);
        veyStencilFunc(7, kStencilClearValue, 0xFFFFFFFFu);
        veyStencilOp(0, 0, 2);
    }
    lightManager->SetupLights();
    veyColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    DrawVisibleObjects();
}

void Scene::DrawEmitters() {
    BeginParticlePass();
    veyDisable(kFog);
    SortEmittersByDistance(&VisibleEmitters, frameView.position);
    if (EmittersAndTriggersOn != 0) {
        // An advance may delete emitters (ForgetVisibleEmitter): the emitter is
        // looked up again before it draws.
        for (int i = 0; i < VisibleEmitters.count; ++i) {
            PartEmitter* emitter = VisibleEmitters[i];
            // With updates off an emitter still draws, without being advanced here, unless its
            // owner always updates.
            if (emitterUpdates != 0 || (emitter->owner != nullptr && emitter->owner->IsAlwaysUpdate()))
                emitter->Advance(VeyFrameTime);
            const int at = VisibleEmitters.IndexOf(emitter);
            if (at < 0) {
                // The emitter left the list during its own advance, and the next one took its
                // slot. In A, B, C, losing B at index 1 steps back to 0, and the loop's increment
                // then lands on 1, now C.
                --i;
                continue;
            }
            // Removing an earlier emitter shifts this one down. If A goes while B at index 1
            // advances, B is now at 0, and continuing from there reaches C at 1 instead of passing
            // over it.
            i = at;
            emitter->DrawParticles();
        }
    }
    ApplyFog();
    EndParticlePass();
}

void Scene::DrawTriggers() {}
void Scene::DrawTriggerVolumes(uint8_t) {}
