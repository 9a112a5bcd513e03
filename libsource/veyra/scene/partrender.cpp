// The object render pass and the part walk: transforms, fog fades, light
// colours carried down subtrees, and the colour states mesh parts send
// before they draw.

#include "veyra/scene/partrender.h"

#include <cmath>
#include <vector>

#include "veyra/model/modeldata.h"
#include "veyra/render/material.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/texture.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/tiledata.h"
#include "veyra/scene/vertexprimitive.h"

namespace {

// Draws an object by walking its part tree, sending transforms, fog and material colours to the
// renderer before the parts draw. Gob::Render sets up the object's matrix, single material and
// fog, then hands the root to DrawPartTree, which calls ApplyLitState and Draw on the parts. Light
// parts leave their colour in the shared PartRenderState for the meshes beneath them, and the walk
// restores it on the way out. The same state remembers the last colours sent so that equal ones
// are not repeated; after changing them elsewhere, call VeyInvalidateMaterialColors.
constexpr int kCapFog = 2;
constexpr int kCapLighting = 5;
constexpr int kFogStart = 15;
constexpr int kFogEnd = 16;
constexpr int kFogDensity = 17;
constexpr int kFogColor = 18;
constexpr int kMaterialAmbient = 1;
constexpr int kMaterialDiffuse = 2;
constexpr int kMaterialEmissive = 3;
constexpr int kBlendSourceAlpha = 0;
constexpr int kBlendOneMinusSourceAlpha = 1;
// Tested as a bit of the classification, not compared with the whole value.
constexpr int kModelClassDoor = 8;

const Vector kWhite{1.0f, 1.0f, 1.0f};
const Vector kBlack{0.0f, 0.0f, 0.0f};

// The comparison is exact. A quaternion with w = -1 is the same rotation but fails it, which costs
// a needless matrix push and nothing else.
bool IsIdentity(const Quaternion& q) { return q.w == 1.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f; }

// Parts that leave the frame unchanged need no matrix push, which saves stack depth in deep trees.
bool MovesItsFrame(const Part* part) {
    return !(part->position == Vector{}) || !IsIdentity(part->orientation) || part->scale != 1.0f;
}

// The scene whose fog and walk-mesh display the parts follow.
Scene* RenderScene(const Gob* object) {
    // The object's own scene comes first. The result can still be null when there is no current
    // scene, so callers check it.
    if (object != nullptr && object->scene != nullptr) return object->scene;
    return CurrentScene;
}

// The part's alpha travels in the diffuse colour; ambient and emissive carry a fixed 1.
void SendMaterial(const Vector& ambient, const Vector& diffuse, const Vector& emissive, float alpha) {
    const float a[4] = {ambient.x, ambient.y, ambient.z, 1.0f};
    const float d[4] = {diffuse.x, diffuse.y, diffuse.z, alpha};
    const float e[4] = {emissive.x, emissive.y, emissive.z, 1.0f};
    veyMaterialfv(0, kMaterialAmbient, a);
    veyMaterialfv(0, kMaterialDiffuse, d);
    veyMaterialfv(0, kMaterialEmissive, e);
}

Vector Times(const Vector& a, const float* b) { return {a.x * b[0], a.y * b[1], a.z * b[2]}; }

}  // namespace

PartRenderState& PartRender() {
    // Built at the first call and shared by the whole render pass, so what one part stores affects
    // the parts after it.
    static PartRenderState state;
    return state;
}

// The next colour send goes out even if its values match the remembered ones, and it clears the
// flag.
void VeyInvalidateMaterialColors() { PartRender().cacheInvalid = true; }

void VeySetPartTreeAlpha(Part* part, float alpha) {
    if (part == nullptr) return;
    std::vector<Part*> pending{part};
    while (!pending.empty()) {
        Part* next = pending.back();
        pending.pop_back();
        // Replaces the mesh's alpha instead of multiplying it. Parts that are not meshes are
        // passed over, but their children are still visited.
        if (PartTriMesh* mesh = next->AsTriMesh()) mesh->alpha = alpha;
        for (Part* child : next->children) pending.push_back(child);
    }
}

// Depth first, iteratively: part trees come from model data and may be deeper
// than the native stack holds.
void DrawPartTree(Part* root) {
    struct Frame {
        Part* part;
        int nextChild;
        bool pushed;
        float light[3];
    };
    if (root == nullptr) return;
    PartRenderState& state = PartRender();
    std::vector<Frame> stack;
    auto enter = [&](Part* part) {
        // An invisible part puts no frame on the stack, so its whole subtree is skipped.
        if (part->visible == 0) return;
        // The light colour is saved before ApplyLitState can change it. Descendants then see a
        // light's colour, while the part's siblings get the old one back.
        Frame frame{part, 0, false, {state.lightColor[0], state.lightColor[1], state.lightColor[2]}};
        if (MovesItsFrame(part)) {
            veyPushMatrix();
            veyMultPositionOrientation(part->position, part->orientation);
            if (part->scale != 1.0f) veyScalef(part->scale, part->scale, part->scale);
            frame.pushed = true;
        }
        PartTriMesh* mesh = part->AsTriMesh();
        // A mesh with rendering switched off is not drawn, but its frame is still pushed, so its
        // children are.
        if (mesh == nullptr || mesh->renderEnabled == 1) {
            part->ApplyLitState();
            part->Draw();
        }
        stack.push_back(frame);
    };
    enter(root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.nextChild < top.part->children.count) {
            // The index advances before enter runs, because enter may push onto the vector and
            // leave top dangling. For the same reason top is not used again in this round.
            Part* child = top.part->children[top.nextChild++];
            enter(child);
            continue;
        }
        // Popping by the recorded flag keeps the matrix stack balanced even if the part's
        // transform changed during the walk.
        if (top.pushed) veyPopMatrix();
        state.lightColor[0] = top.light[0];
        state.lightColor[1] = top.light[1];
        state.lightColor[2] = top.light[2];
        stack.pop_back();
    }
}

void Gob::Render(bool propagate) {
    if (rootPart == nullptr) return;
    UpdateMaterialState();
    // An object with a colour alpha of 0 is skipped here, but the propagate event below still
    // fires.
    if (hasMesh != 0 && colorShift[3] > 0.0f) {
        ++PartRender().objectsDrawn;
        // The debug display of the personal radius asks the handlers for it and the path.
        if (showPersonalRadius != 0) {
            FireEvent("GetPersonalRadius", &personalRadius);
            FireEvent("GetPath", &pathInfo);
        }
        veyPushMatrix();
        veyMultPositionOrientation(GetWorldPosition(), GetWorldOrientation());
        if (scale != 1.0f) veyScalef(scale, scale, scale);
        // Bound once for the whole object; ApplyLitState leaves out its own binding when
        // singleMaterial is set.
        if (singleMaterial == 1 && sharedMaterial != nullptr) {
            sharedMaterial->Bind();
            sharedMaterial->ApplyShader();
            sharedMaterial->ApplyBlend();
        }
        Scene* fogScene = RenderScene(this);
        const float f = tile != nullptr ? tile->alpha : 1.0f;
        if (f < 1.0f && fogScene != nullptr) {
            // A fading object sinks into its scene's fog.
            veyEnable(kCapFog);
            // A tile alpha of 0.5 scales the fog colour by 0.25, doubles the density and halves
            // the start and end distances, which draws the fog closer.
            veyFogfv(kFogColor, fogScene->fogColor * (f * f));
            veyFogf(kFogDensity, 2.0f * fogScene->fogDensity);
            veyFogf(kFogStart, f * fogScene->fogStart);
            veyFogf(kFogEnd, f * fogScene->fogEnd);
            DrawPartTree(rootPart);
            // The fog values belong to the renderer and not to this object, so the scene's own are
            // put back for whatever is drawn next.
            if (fogScene->fogOn == 0) veyDisable(kCapFog);
            veyFogfv(kFogColor, fogScene->fogColor);
            veyFogf(kFogDensity, fogScene->fogDensity);
            veyFogf(kFogStart, fogScene->fogStart);
            veyFogf(kFogEnd, fogScene->fogEnd);
        } else {
            DrawPartTree(rootPart);
        }
        if (showBoundingBox != 0) veyReservedCall7(&boxMin, &boxMax, nullptr);
        veyPopMatrix();
    }
    if (propagate) FireEvent("propagaterender", nullptr);
}

void PartLight::ApplyLitState() {
    veyColor4f(color.x, color.y, color.z, 1.0f);
    PartRenderState& state = PartRender();
    // Meshes below with inheritColor use this as their emissive colour.
    state.lightColor[0] = color.x;
    state.lightColor[1] = color.y;
    state.lightColor[2] = color.z;
}

void PartTriMesh::ApplyLitState() {
    MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(node);
    if (mesh == nullptr || material == nullptr) return;
    PartRenderState& state = PartRender();
    Gob* object = owner;
    Scene* scene = CurrentScene;
    const bool alphaMode = object != nullptr && object->skyObject != 0;
    const bool fogTint = object != nullptr && object->fogTinted != 0;
    float partAlpha = alpha;
    if (alphaMode) partAlpha *= object->skyAlpha;
    if (!alphaMode && !fogTint) {
        // Sky and fog-tinted objects do not use the material's own blend. A fogTinted value of 1
        // sets alpha blending in the scene's fog colour without lighting; the remaining cases set
        // white and leave the blend as it stands.
        material->ApplyBlend();
    } else if (fogTint && object->fogTinted == 1 && scene != nullptr) {
        veyColor4f(scene->fogColor.x, scene->fogColor.y, scene->fogColor.z, 1.0f);
        veyDisable(kCapLighting);
        veyBlendFunc(kBlendSourceAlpha, kBlendOneMinusSourceAlpha);
    } else {
        veyColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // With a single material, binding here would replace the one Gob::Render has bound.
    if (object == nullptr || object->singleMaterial == 0) {
        material->Bind();
        material->ApplyShader();
    }
    // Sky objects keep the current fog state. For other parts, fogEnabled has an effect only while
    // the scene's fog is on.
    if (!alphaMode && scene != nullptr && scene->fogOn != 0) {
        if (fogEnabled == 1)
            veyEnable(kCapFog);
        else
            veyDisable(kCapFog);
    }
    Vector diffuse = mesh->diffuse;
    const Vector ambient = mesh->ambient;
    Vector emissive;
    // A decal glows fully white, ahead of an inherited light colour, which in turn comes before
    // the part's own illumination.
    if (material->decal != 0)
        emissive = kWhite;
    else if (mesh->inheritColor != 0)
        emissive = {state.lightColor[0], state.lightColor[1], state.lightColor[2]};
    else
        emissive = selfIllumColor;
    if (object != nullptr) {
        if (object->colorShiftSet != 0) {
            // The alpha factors multiply: a part at 0.8 on a sky object with skyAlpha 0.5 and a
            // colour shift alpha of 0.5 ends at 0.2.
            partAlpha *= object->colorShift[3];
            diffuse = Times(diffuse, object->colorShift);
        }
        if (object->model != nullptr && (object->model->classification & kModelClassDoor) != 0)
            partAlpha *= object->secondAlpha;
        if (object->illuminationSet != 0)
            emissive = emissive + Vector{object->illumination[0], object->illumination[1], object->illumination[2]};
        // Comes after the colour shift, so it drops the tint while keeping the shift's alpha.
        if ((alphaMode || fogTint) && scene != nullptr) diffuse = kWhite;
    }
    // These values go out before the comparison below, so a bump-mapped part gets them even when
    // its material colours are unchanged.
    if (state.bumpPass && material->HasBumpMap()) {
        veyReservedCall10(0, ambient.x, ambient.y, ambient.z, partAlpha);
        veyReservedCall10(1, diffuse.x, diffuse.y, diffuse.z, partAlpha);
        veyReservedCall10(2, emissive.x, emissive.y, emissive.z, partAlpha);
    }
    // Both the colours and the final alpha must match, since the alpha is sent as part of the
    // diffuse colour.
    if (!state.cacheInvalid && ambient == state.lastAmbient && diffuse == state.lastDiffuse &&
        emissive == state.lastEmissive && partAlpha == state.lastAlpha)
        return;
    SendMaterial(ambient, diffuse, emissive, partAlpha);
    state.lastAmbient = ambient;
    state.lastDiffuse = diffuse;
    state.lastEmissive = emissive;
    state.lastAlpha = partAlpha;
    // Tells ApplyStaticState that colours other than its plain white may be loaded.
    state.lastNeededColors = true;
    state.cacheInvalid = false;
}

void PartTriMesh::ApplyStaticState() {
    MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(node);
    if (mesh == nullptr || material == nullptr) return;
    PartRenderState& state = PartRender();
    // The static pass sends black as emissive. The negative record matches no ordinary colour, so
    // a later lit pass sends its own emissive again.
    state.lastEmissive = {-1.0f, -1.0f, -1.0f};
    bool needs;
    bool decidedByFade = false;
    // A part without its own buffer on a fading tile uses the mesh's colours even when they are
    // plain white.
    if (ownsBuffer == 0 && tile != nullptr && tile->alpha < 1.0f) {
        needs = true;
        decidedByFade = true;
    } else {
        // A white mesh with full alpha and no glow, decal or bump map does not need its own
        // colours, so white is used for both diffuse and ambient.
        needs = !(mesh->diffuse == kWhite) || alpha != 1.0f || !(selfIllumColor == kBlack) || material->decal != 0 ||
                material->HasBumpMap();
    }
    material->Bind();
    material->ApplyShader();
    veyColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    const Vector diffuse = needs ? mesh->diffuse : kWhite;
    const Vector ambient = needs ? mesh->ambient : kWhite;
    // White after white sends nothing, unless a pass sent other colours meanwhile.
    if (!needs && !state.lastNeededColors && !state.cacheInvalid) return;
    // A change between fade and ordinary choice forces a send even when colours and alpha are
    // equal.
    if (!state.cacheInvalid && diffuse == state.lastDiffuse && ambient == state.lastAmbient &&
        alpha == state.lastAlpha && decidedByFade == state.lastDecidedByFade)
        return;
    SendMaterial(ambient, diffuse, kBlack, alpha);
    state.lastDiffuse = diffuse;
    state.lastAmbient = ambient;
    state.lastAlpha = alpha;
    state.lastNeededColors = needs;
    state.lastDecidedByFade = decidedByFade;
    state.cacheInvalid = false;
}

void PartTriMesh::PushTextureRotation() {
    // PopTextureRotation repeats this test, so the angle must not change between the two calls.
    if (textureRotation != 0.0f) veyPushTextureRotation(textureRotation);
}

void PartTriMesh::PopTextureRotation() {
    if (textureRotation != 0.0f) veyPopTextureRotation(textureRotation);
}

void PartTriMesh::PushLocalTransform() {
    // A part with an owner pushes nothing. PopLocalTransform tests the same field, so changing
    // owner between the two would unbalance the matrix stack.
    if (owner != nullptr) return;
    veyPushMatrix();
    veyMultPositionOrientation(position, orientation);
}

void PartTriMesh::PopLocalTransform() {
    if (owner == nullptr) veyPopMatrix();
}
