// Stencil shadows of a tile scene: the object shadow volumes per light, the
// static shadow and beam volumes, and the shadow disc that darkens the marked
// ground around the shadow light.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "veyra/model/modeldata.h"
#include "veyra/render/console.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/renderstates_internal.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/part.h"
#include "veyra/scene/renderlists.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/scenedraw.h"

// Measured from the scene focus to an object's position: DrawObjectShadowVolumes skips an object
// whose distance is greater than this, and one at exactly 25 still casts.
float MaxShadowDistance = 25.0f;

namespace {

using namespace renderstate;

// Ties the console name to the variable's address, so both refer to the same float.
ConsoleFunc g_maxShadowDistanceEntry("maxshadowdist", &MaxShadowDistance);

constexpr int kNoEffectToo = 12;
// Lights above this radius are treated apart: they get a horizontal cap plane instead of a frustum
// plane, the disc keeps their full reach, and stage 0 stops after the first one.
constexpr float kLargeLightRadius = 100.0f;
// Nine steps of 40 degrees make the full circle, so the tenth rim vertex falls on the first again
// and closes the fan.
constexpr int kDiscRimVertices = 10;
constexpr int kDiscVertices = kDiscRimVertices + 1;
// Three position floats (12 bytes) followed by four colour bytes.
constexpr int kDiscVertexBytes = 16;
constexpr float kDiscStep = 0.69813174f;  // 40 degrees
constexpr uint8_t kModelCharacter = 4;
// Attach chains from model data are bounded by the objects that exist; this
// bound only stops a chain that loops.
constexpr int kMaxAttachChain = 4096;

int g_discBuffer = -1;

// A light without a positive shadow radius of its own casts as far as it shines.
float ShadowReach(const PartLight* light) { return light->shadowRadius > 0.0f ? light->shadowRadius : light->radius; }

Gob* AttachParent(Gob* object) {
    CVeyBehaviorAttach* attach = object->behaviour != nullptr ? object->behaviour->AsAttach() : nullptr;
    return attach != nullptr ? static_cast<Gob*>(attach->parent.Get()) : nullptr;
}

// The search starts at the parent, so an object does not count as reaching itself; the caller
// compares the object separately.
bool ChainReaches(Gob* object, Gob* wanted) {
    Gob* above = AttachParent(object);
    for (int i = 0; above != nullptr && i < kMaxAttachChain; ++i) {
        if (above == wanted) return true;
        above = AttachParent(above);
    }
    return false;
}

float Distance(const Vector& a, const Vector& b) { return (a - b).Magnitude(); }

// The fog switch back as the scene has it.
void RestoreFog(const Scene* scene) {
    if (scene->fogOn != 0)
        veyEnable(kFog);
    else
        veyDisable(kFog);
}

}  // namespace

// Stage 1 draws the static shadows and beams and one disc for the first shadow light. Stage 0
// takes the scene lights one at a time, each with its own volumes and disc. Another stage only
// sets and resets the render state.
void Scene::DrawShadowVolumes(int stage, uint8_t clear) {
    veyDisable(kNoEffect);
    veyDisable(kNoEffectToo);
    veyDisable(kAlphaTest);
    veyDisable(kLighting);
    // Stencil writes must be open before the clear below, because the stencil mask also limits
    // what a clear can change.
    veyStencilMask(255);
    veyEnable(kStencilTest);
    if (clear != 0) veyClear(4);
    // With depth and colour writes off, the volumes leave their mark in the stencil buffer only.
    veyDepthMask(false);
    veyColorMask(false, false, false, false);
    veyStencilFunc(7, 15, 15);
    // The volume buffers hold bare positions, 12 bytes a point, so the other arrays must be off
    // while they are drawn.
    veyDisableVertexArray(kNormals);
    veyDisableVertexArray(kTexCoords);
    veyDisableVertexArray(kColours);
    if (stage == 1) {
        DrawStaticShadowParts();
        DrawBeams();
        veyColorMask(true, true, true, true);
        // The disc reads the marks left by the volumes; a zero mask keeps its own drawing from
        // altering them.
        veyStencilMask(0);
        if (ShadowLights.count > 0) {
            shadowLight = ShadowLights[0];
            DrawShadowDisc(8);
        }
    } else if (stage == 0) {
        // Runs from the last light to the first. Begin, cast, unlock and flush must stay in this
        // order, since the casts write into the batch and the flush comes before the disc that
        // reads the marks.
        for (int i = SceneLights.count - 1; i >= 0; --i) {
            PartLight* light = SceneLights[i];
            ShadowBatchBegin(this);
            veyDisable(kFog);
            DrawObjectShadowVolumes(light);
            ShadowBatchUnlock(this);
            ShadowBatchFlush(this);
            // Leaves before the disc and the clear, so this light's marks stay in the stencil
            // buffer and the lights at lower indices are not visited.
            if (light->radius > kLargeLightRadius) break;
            RestoreFog(this);
            veyColorMask(true, true, true, true);
            veyStencilMask(0);
            shadowLight = light;
            DrawShadowDisc(8);
            // Reopens stencil writes and shuts colour writes again, so the next light starts with
            // cleared marks and the same state as the first.
            veyStencilMask(255);
            veyStencilFunc(7, 15, 15);
            veyColorMask(false, false, false, false);
            veyClear(4);
        }
        veyColorMask(true, true, true, true);
        veyStencilMask(0);
    }
    veyEnableVertexArray(kNormals);
    veyEnableVertexArray(kTexCoords);
    veyEnableVertexArray(kColours);
    veyDepthMask(true);
    veyEnable(kNoEffect);
    veyEnable(kAlphaTest);
    veyEnable(kLighting);
    veyDisable(kStencilTest);
}

// Draws a flat fan at the height of the focus: black at the centre under the light, fading to
// clear at the rim. The stencil test limits it to marked pixels. The caller must set shadowLight
// first and have colour writes on.
void Scene::DrawShadowDisc(int stencilBit) {
    PartLight* light = shadowLight;
    if (light == nullptr || stencilBit < 1 || stencilBit > 8) return;
    float r = ShadowReach(light);
    if (!(r > 0.0f)) return;
    const Vector& l = light->worldPosition;
    const float z = focus.z;
    float fadePitch = 55.0f;
    if (r <= kLargeLightRadius) {
        // Radius of the circle in which the light's sphere of reach cuts the focus plane. With
        // reach 10 and the light 6 above the focus, s is 0.6 and the radius 8. A light farther off
        // than its reach clamps to 1, which shrinks the radius to about zero.
        const float s = std::clamp((l.z - z) / r, -1.0f, 1.0f);
        r = r * std::cos(std::asin(s));
        fadePitch = 85.0f;
    }
    if (!(r > 0.0f)) return;
    // Bits count from 1, so bit 8 gives the reference value 128.
    veyStencilFunc(3, 1 << (stencilBit - 1), 0xFFFFFFFFu);
    veyStencilOp(0, 0, 0);
    veyDisable(kDepthTest);
    veyEnable(kBlend);
    veyBlendFunc(0, 1);
    veyDisable(kFog);
    // Created once and kept; each draw writes all eleven vertices anew.
    if (g_discBuffer == -1) veyBufferCreate(0, kDiscVertices * kDiscVertexBytes, 2, 0, &g_discBuffer);
    auto* out = static_cast<uint8_t*>(veyBufferLock(g_discBuffer, 0, 0, 1));
    if (out != nullptr) {
        const float opacity = std::clamp(ShadowOpacity * light->fade, 0.0f, 1.0f);
        auto put = [&out](float x, float y, float zz, uint8_t alpha) {
            const float xyz[3] = {x, y, zz};
            std::memcpy(out, xyz, sizeof xyz);
            const uint8_t colour[4] = {0, 0, 0, alpha};
            std::memcpy(out + 12, colour, sizeof colour);
            out += kDiscVertexBytes;
        };
        // An opacity of 0.5 with a fade of 1 gives a centre alpha of 127, as the cast drops the
        // fraction.
        put(l.x, l.y, z, static_cast<uint8_t>(opacity * 255.0f));
        for (int i = 0; i < kDiscRimVertices; ++i) {
            const float angle = static_cast<float>(i) * kDiscStep;
            put(l.x + r * std::cos(angle), l.y + r * std::sin(angle), z, 0);
        }
        veyBufferUnlock(g_discBuffer);
        // The fade pitch is shared with every coloured-vertex draw; the grid,
        // the outlines and the arrows drawn later need it back at 0 or they
        // fade out completely under a tilted camera.
        veySetEffectParameter(0, fadePitch);
        veyDrawColoredVertices(5, g_discBuffer, kDiscVertices);
        veySetEffectParameter(0, 0.0f);
    }
    veyEnable(kDepthTest);
    RestoreFog(this);
}

// A null light means every scene light is tried on each object that passes the filters.
void Scene::DrawObjectShadowVolumes(PartLight* light) {
    if (SceneLights.count == 0) return;
    for (int i = 0; i < VisibleObjects.count; ++i) {
        Gob* object = VisibleObjects[i];
        if (object->castsBlobShadow == 0 || object->hasMesh == 0) continue;
        // With a stored object set, only that object and whatever is attached to it, directly or
        // through other objects, may cast.
        if (storedObject != nullptr && object != storedObject && !ChainReaches(object, storedObject)) continue;
        if (Distance(object->position, focus) > MaxShadowDistance) continue;
        const bool character = object->model != nullptr && (object->model->classification & kModelCharacter) != 0;
        // Other objects cast only while attached to something, such as an item carried by a
        // character.
        if (!character && AttachParent(object) == nullptr) continue;
        auto cast = [this, object](PartLight* caster) {
            if (Distance(caster->worldPosition, object->position) < ShadowReach(caster))
                DrawObjectShadowVolume(object, caster);
        };
        if (light != nullptr) {
            cast(light);
        } else {
            for (PartLight* each : SceneLights) cast(each);
        }
    }
}

void Scene::DrawObjectShadowVolume(Gob* object, PartLight* light) {
    Plane cap;
    if (light->radius > kLargeLightRadius || frameView.frustum.count < 2) {
        // Signed distance is -z - 0.1, so points below z = -0.1 lie beyond the cap and get cut.
        cap.normal = Vector(0.0f, 0.0f, -1.0f);
        cap.d = -0.1f;
    } else {
        cap = frameView.frustum[1];
        // Raising d moves the cut 0.05 earlier for a unit normal, so capped points stay just short
        // of the frustum plane itself.
        cap.d += 0.05f;
    }
    // The vertical displacement moves only the point the volume is cast from; the reach test in
    // the caller uses the light's plain position.
    const Vector lightPosition = light->worldPosition + Vector(0.0f, 0.0f, light->verticalDisplacement);
    CastPartTreeShadowVolume(object, object->rootPart, Matrix4x4{}, lightPosition, ShadowReach(light), cap);
}

void Scene::DrawStaticShadowParts() {
    // The static parts keep volumes built beforehand, so they are drawn only while the first
    // shadow light is the light manager's own.
    if (ShadowLights.count == 0 || ShadowLights[0] != lightManager->shadowLight) return;
    for (PartShadow* shadow : VisibleShadows) shadow->Draw();
}

void Scene::DrawBeams() {
    if (BeamsOn == 0) return;
    veyEnable(kBlend);
    veyBlendFunc(0, 1);
    for (PartBeam* beam : VisibleBeams) beam->Draw();
}

void Scene::DrawStaticShadowVolumes(PartLight*) {}
