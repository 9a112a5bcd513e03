// The passes drawn over the scene: the pulsing highlight boxes of selected
// objects and the lens flares of lights, hidden behind static geometry.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "veymath/geometry.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/frameclock.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/renderstates_internal.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/scenedraw.h"

namespace {

using namespace renderstate;

// Both passes write textured quads into a locked vertex buffer and draw them at once, so one small
// buffer serves object after object or flare after flare. DrawHighlights advances a pulse and
// hands the part trees of the listed objects and their attachments to DrawHighlightBoxes, which
// calls PutQuad three times per mesh. DrawLensFlares asks HitTest whether a light is in view,
// eases the intensity stored in that light up or down, and sets its quads on a plane ahead of the
// eye. Either buffer is created on first use, with -1 marking a missing one.
constexpr int kVertexBytes = 24;
constexpr int kHighlightSlot = 2;
constexpr float kTwoPi = 6.2831853f;
constexpr float kHighlightSpeed = 1.0f;
constexpr float kHighlightGrowth = 1.0f;
constexpr float kHighlightSize = 1.75f;
constexpr float kHighlightFaceFactor = 1.0f;
constexpr float kFadedHighlightAlpha = 0.4f;
constexpr float kCameraNudge = 0.001f;
constexpr uint8_t kModelEffect = 1;
constexpr int kFlareVertices = 4;
constexpr float kFlareRiseRate = 3.0f;
constexpr float kMinimumFlareStep = 0.02f;

int g_flareBuffer = -1;
Vector g_flareScratchPoint;

// Clamps before the cast because converting a float outside the range of uint8_t is undefined. The
// fraction is cut off, so 0.5 gives 127.
uint8_t ColourByte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f); }

// Texture coordinates sit at byte 0, colour at 8 and position at 12; the total of 24 must stay
// equal to kVertexBytes.
void PutVertex(uint8_t* out, float u, float v, const uint8_t colour[4], const Vector& p) {
    const float uv[2] = {u, v};
    const float xyz[3] = {p.x, p.y, p.z};
    std::memcpy(out, uv, sizeof uv);
    std::memcpy(out + 8, colour, 4);
    std::memcpy(out + 12, xyz, sizeof xyz);
}

// One quad: corners in the part's frame, turned to world space.
void PutQuad(uint8_t* vertices, int* count, const Vector corners[4], const Vector& position,
             const Quaternion& orientation, const Vector& colour, const Vector& toCamera) {
    Vector world[4];
    for (int i = 0; i < 4; ++i) world[i] = position + Quaternion::Rotate(orientation, corners[i]);
    // Squared below, the product ignores which side is seen. With unit vectors, a quad turned 60
    // degrees from the camera gives 0.5, then 0.25, and so alpha 63; an edge-on quad gives 0.
    const float facing = DotProduct(TriangleNormal(world[0], world[1], world[2]), toCamera);
    const uint8_t rgba[4] = {ColourByte(colour.x), ColourByte(colour.y), ColourByte(colour.z),
                             ColourByte(facing * facing * kHighlightFaceFactor)};
    static const float kCornerUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Nothing checks for room here: the caller guarantees four free vertices from *count on.
    for (int i = 0; i < 4; ++i)
        PutVertex(vertices + (*count + i) * kVertexBytes, kCornerUV[i][0], kCornerUV[i][1], rgba, world[i]);
    *count += 4;
}

// A part still to visit, with the world placement of its parent.
struct HighlightStep {
    Part* part;
    Vector position;
    Quaternion orientation;
};

}  // namespace

void DrawHighlightBoxes(Part* root, float objectScale, const Vector& position, const Quaternion& orientation,
                        const Vector& colour, float size, const Vector& cameraPosition, uint8_t* vertices,
                        int capacity, int* count) {
    if (root == nullptr || vertices == nullptr || count == nullptr) return;
    const float s = objectScale;
    // Part trees come from model data: an explicit stack, not the native one.
    List<HighlightStep> pending;
    pending.Add({root, position, orientation});
    while (pending.count > 0) {
        // A copy, because the children added below reuse this slot of the list.
        const HighlightStep step = pending[pending.count - 1];
        --pending.count;
        Part* part = step.part;
        // An invisible part drops its whole subtree, as its children are not pushed.
        if (part == nullptr || part->visible == 0) continue;
        const Vector p = step.position + Quaternion::Rotate(step.orientation, part->position * s);
        const Quaternion q = Quaternion::Multiply(step.orientation, part->orientation);
        PartTriMesh* mesh = part->AsTriMesh();
        // Parts that fail this test draw nothing, but their children are still visited. Asking for
        // 12 free vertices gives a mesh all three quads or none: 1024 vertices hold 85 meshes,
        // 1020 vertices.
        if (mesh != nullptr && part->AsSkin() == nullptr && part->node != nullptr && part->node->Is(kNodeTriMesh) &&
            *count + 12 <= capacity) {
            const auto* node = static_cast<const MdlNodeTriMesh*>(part->node);
            const Vector toCamera = (cameraPosition - p).Normalized();
            const Vector mid = (node->bmin + node->bmax) * 0.5f;
            // The box grows about its own middle, so it stays centred on the mesh. Bounds 1 to 3
            // with size 2 have middle 2 and become 0 to 4, before the object's scale.
            const Vector lo = (mid + (node->bmin - mid) * size) * s;
            const Vector hi = (mid + (node->bmax - mid) * size) * s;
            const Vector m = mid * s - toCamera * kCameraNudge;
            const Vector xQuad[4] = {{m.x, lo.y, lo.z}, {m.x, hi.y, lo.z}, {m.x, hi.y, hi.z}, {m.x, lo.y, hi.z}};
            const Vector yQuad[4] = {{lo.x, m.y, lo.z}, {hi.x, m.y, lo.z}, {hi.x, m.y, hi.z}, {lo.x, m.y, hi.z}};
            const Vector zQuad[4] = {{lo.x, lo.y, m.z}, {hi.x, lo.y, m.z}, {hi.x, hi.y, m.z}, {lo.x, hi.y, m.z}};
            PutQuad(vertices, count, xQuad, p, q, colour, toCamera);
            PutQuad(vertices, count, yQuad, p, q, colour, toCamera);
            PutQuad(vertices, count, zQuad, p, q, colour, toCamera);
        }
        // Children are taken in their order: pushed last first.
        for (int i = part->children.count - 1; i >= 0; --i) pending.Add({part->children[i], p, q});
    }
}

// Without objects or texture it returns before the phase moves, so the pulse stands still
// meanwhile. Both ways out leave the same current colour.
void Scene::DrawHighlights() {
    CVeyTexture* texture = highlightTexture.Get();
    if (HighlightObjects.count == 0 || texture == nullptr) {
        veyColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    veyActiveTexture(0);
    texture->Bind(-1);
    veyDisable(kFog);
    veyDisableVertexArray(kNormals);
    veyEnableVertexArray(kColours);
    veyEnableVertexArray(kTexCoords);
    veyEnableVertexArray(kPositions);
    highlightPhase += VeyFrameTime * kTwoPi * kHighlightSpeed;
    while (highlightPhase > kTwoPi) highlightPhase -= kTwoPi;
    // The sine is mapped to 0..1, so the factor swings between 1.75 and 1.75 * 1.25 = 2.1875; the
    // boxes are never smaller than the mesh bounds.
    const float k = ((std::sin(highlightPhase) * 0.5f + 0.5f) * (0.25f * kHighlightGrowth) + 1.0f) * kHighlightSize;
    // A reference, so that a newly created handle is kept in the scene. Creation must come before
    // the lambda below, which captures the handle by value.
    int& buffer = bufferHandles[kHighlightSlot];
    if (buffer == -1) veyBufferCreate(0, kHighlightVertexCapacity * kVertexBytes, 2, 0, &buffer);
    veyBlendFunc(0, 2);
    veyDisable(kLighting);
    veyDisable(kCulling);
    veyDisable(kAlphaTest);
    // Without depth writes the crossing quads cannot hide one another.
    veyDepthMask(false);
    const Vector camera = frameView.position;
    auto draw = [this, buffer, k, &camera](Gob* object, const Vector& colour) {
        auto* vertices = static_cast<uint8_t*>(veyBufferLock(buffer, 0, 0, 1));
        if (vertices == nullptr) return;
        // The count restarts for each object, so the vertex capacity limits one object and not the
        // whole pass.
        highlightVertexCount = 0;
        DrawHighlightBoxes(object->rootPart, object->scale, object->GetWorldPosition(), object->GetWorldOrientation(),
                           colour, k, camera, vertices, kHighlightVertexCapacity, &highlightVertexCount);
        veyBufferUnlock(buffer);
        if (highlightVertexCount > 0) veyDrawTexturedQuads(buffer, highlightVertexCount);
    };
    // The two lists run in parallel: entry i of HighlightColors belongs to object i, and the
    // objects must not be null.
    for (int i = 0; i < HighlightObjects.count; ++i) {
        Gob* object = HighlightObjects[i];
        Vector colour = HighlightColors[i];
        const float alpha = object->colorShift[3];
        // Fades the highlight along with its object: alpha 0.2 halves the colour, and at 0.4 the
        // factor reaches 1, so there is no jump.
        if (alpha < kFadedHighlightAlpha) colour = colour * (alpha / kFadedHighlightAlpha);
        draw(object, colour);
        List<CVeyObject*> attached;
        object->CollectAttachedObjects(&attached);
        for (CVeyObject* each : attached) {
            Gob* other = static_cast<Gob*>(each);
            // Attached objects take the colour already faded by their holder's alpha, not by their
            // own.
            if (other == nullptr || other == object || other->inheritColor == 0) continue;
            if (other->model != nullptr && (other->model->classification & kModelEffect) != 0) continue;
            draw(other, colour);
        }
    }
    veyDepthMask(true);
    veyEnable(kCulling);
    veyEnable(kLighting);
    veyEnable(kAlphaTest);
    veyBlendFunc(0, 1);
    veyEnableVertexArray(kNormals);
    ApplyFog();
    veyColor4f(0.0f, 0.0f, 0.0f, 1.0f);
}

void Scene::DrawLensFlares() {
    const List<PartLight*> lights = *lightManager->GetFlareLights();
    if (lights.count == 0) return;
    // The floor makes an intensity step at least 3 * 0.02 = 0.06, so a full rise or fall takes 17
    // frames at most.
    const float dt = std::max(VeyFrameTime, kMinimumFlareStep);
    if (g_flareBuffer == -1) veyBufferCreate(0, kFlareVertices * kVertexBytes, 2, 0, &g_flareBuffer);
    veyDisable(kLighting);
    // The quads lie on a near plane, not at the light's depth, so the depth test could not hide
    // them properly; the segment test does that instead.
    veyDisable(kDepthTest);
    veyEnable(kBlend);
    veyBlendFunc(2, 2);
    veyDisable(kFog);
    veyMatrixMode(1);
    veyPushMatrix();
    veyLoadIdentity();
    veyMatrixMode(2);
    veyPushMatrix();
    veyLoadIdentity();
    veyTranslatef(0.0f, 0.0f, -2.0f);
    const Vector eye = frameView.position;
    const Quaternion inverse = Quaternion::Inverse(frameView.orientation);
    for (PartLight* light : lights) {
        const MdlNodeLight* node = light->node != nullptr && light->node->Is(kNodeLight)
                                       ? static_cast<const MdlNodeLight*>(light->node)
                                       : nullptr;
        if (node == nullptr) continue;
        const float radius = node->flareRadius;
        const float e0 = (light->worldPosition - eye).Magnitude();
        // A light out of range keeps its intensity, as neither branch below is reached.
        if (e0 > radius) continue;
        // HitTest does not reset a record it is given, so each light gets a new one.
        CHitInfo query(0, kAllWalkSurfaces, 0);
        query.startInside = 1;
        const float start[3] = {light->worldPosition.x, light->worldPosition.y, light->worldPosition.z};
        const float end[3] = {eye.x, eye.y, eye.z};
        if (HitTest(start, end, &g_flareScratchPoint, &query) != 0) {
            // A light that has just become hidden is still drawn, dimmer each frame, until it
            // reaches 0.
            light->flareIntensity = std::max(light->flareIntensity - kFlareRiseRate * dt, 0.0f);
            if (light->flareIntensity <= 0.0f) continue;
        } else {
            light->flareIntensity = std::min(light->flareIntensity + kFlareRiseRate * dt, 1.0f);
        }
        const Vector v = Quaternion::Rotate(inverse, light->worldPosition - eye);
        const float e = v.Magnitude();
        const Vector n = e > 0.0f ? v * (1.0f / e) : v;
        // The view looks down negative z, so this is the cosine of the light's angle from the view
        // axis: 1 straight ahead, 0 at the side.
        const float f = std::max(-n.z, 0.0f);
        // Behind or beside the eye the flare has no strength (and no point on the plane).
        if (!(f > 0.0f) || !(radius > 0.0f)) continue;
        // Stretches the direction to the plane at z = -2 set up above. Direction (0.6, 0, -0.8) is
        // multiplied by 2.5 and gives (1.5, 0, -2).
        const Vector c = n * (-2.0f / n.z);
        const float reach = (radius - e) / radius;
        // The four lists are read with one index, so the shortest sets the number of flares.
        const int flares = std::min({node->flareTextures.count, node->flareSizes.count, node->flarePositions.count,
                                     node->flareColorShifts.count});
        for (int i = 0; i < flares; ++i) {
            if (CVeyTexture* texture = node->flareTextures[i].Get()) {
                veyActiveTexture(0);
                texture->Bind(-1);
            }
            const Vector tint = (light->color + node->flareColorShifts[i]) * (light->flareIntensity * f * f * reach);
            const uint8_t rgba[4] = {ColourByte(tint.x), ColourByte(tint.y), ColourByte(tint.z), 255};
            // Half the side of the quad, shrinking to 0 at the radius: radius 20, distance 5 and
            // size 2 give 0.15.
            const float h = (radius - e) * node->flareSizes[i] / radius * 0.1f;
            auto* out = static_cast<uint8_t*>(veyBufferLock(g_flareBuffer, 0, 0, 1));
            if (out == nullptr) continue;
            PutVertex(out, 0, 0, rgba, {-h, -h, 0});
            PutVertex(out + kVertexBytes, 1, 0, rgba, {h, -h, 0});
            PutVertex(out + 2 * kVertexBytes, 1, 1, rgba, {h, h, 0});
            PutVertex(out + 3 * kVertexBytes, 0, 1, rgba, {-h, h, 0});
            veyBufferUnlock(g_flareBuffer);
            veyPushMatrix();
            // Position 1 puts the flare over the light, 0 at the centre of the view, and a
            // negative value on the opposite side.
            veyTranslatef(c.x * node->flarePositions[i], c.y * node->flarePositions[i], 0.0f);
            veyDrawTexturedQuads(g_flareBuffer, kFlareVertices);
            veyPopMatrix();
        }
    }
    veyBlendFunc(0, 1);
    veyEnable(kDepthTest);
    veyEnable(kLighting);
    // Each push above needs its pop in the same matrix mode; the loop skips single lights but does
    // not leave the function.
    veyMatrixMode(1);
    veyPopMatrix();
    veyMatrixMode(2);
    veyPopMatrix();
}
