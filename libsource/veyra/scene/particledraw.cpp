// Particle drawing: billboards in every render mode, linked strips,
// motion-blurred streaks and chunk objects, with colour, alpha, size and
// texture frame following each particle's life, written as quads into the
// shared particle buffer and drawn with one call per emitter.

#include <cmath>
#include <cstdint>

#include "veyra/model/modeldata.h"
#include "veyra/render/material.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/particlebuffer.h"
#include "veyra/scene/renderstates_internal.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/tiledata.h"

namespace {

using namespace renderstate;

// A value of percentStart that marks an emitter with just two keys: LookAt then blends start to
// end over the whole life and ignores the middle key.
constexpr int kPercentTwoKeys = 255;
constexpr float kTileFadeHeight = 5.0f;
// Below this length a direction in the camera plane is not divided by its length; the camera's own
// axes are used instead.
constexpr float kShortVector = 0.00001f;

MdlNodeEmitter* NodeOf(PartEmitter* emitter) { return emitter->EmitterNode(); }

// Float to int towards zero, saturating (a frame number from data may be anything).
int TruncateToInt(double value) {
    // NaN is the one value that differs from itself. It is caught first because it would pass both
    // range tests and reach the cast, where the result is undefined.
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int>(value);
}

// AxisX, AxisY and AxisZ return the X, Y and Z unit vectors turned by q, which are the columns of
// its rotation matrix. They expect a unit quaternion; the default one gives back the plain axes.
Vector AxisX(const Quaternion& q) {
    return {1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z), 2.0f * (q.x * q.z - q.w * q.y)};
}
Vector AxisY(const Quaternion& q) {
    return {2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x)};
}
Vector AxisZ(const Quaternion& q) {
    return {2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)};
}

// The angle is in radians and the axis must have unit length, which is why callers normalise it;
// otherwise the quaternion would scale as well as turn.
Quaternion AxisAngle(const Vector& axis, float angle) {
    const float s = std::sin(angle * 0.5f);
    return {std::cos(angle * 0.5f), axis.x * s, axis.y * s, axis.z * s};
}

// The orientation of the camera being rendered: the scene's view while a scene
// draws, else the current camera's own.
Quaternion CameraOrientation() {
    if (CurrentScene != nullptr) return CurrentScene->frameView.orientation;
    if (CurrentCamera != nullptr) return CurrentCamera->GetWorldOrientation();
    return {};
}

// One texture cell of the frame grid.
struct FrameCell {
    float u0, u1, v0, v1;  // v0 the cell's bottom (1 - (r+1)/ygrid), v1 its top
};

// Finds the texture cell of a frame, counting left to right and from the top row down. In a 4 by 4
// grid, frame 5 is row 1, column 1: u runs from 0.25 to 0.5 and v from 0.5 to 0.75. A missing node
// or a grid size of zero counts as 1, which avoids a division by zero.
FrameCell CellOf(PartEmitter* emitter, int frame) {
    const MdlNodeEmitter* node = NodeOf(emitter);
    const int xgrid = node != nullptr && node->xgrid != 0 ? node->xgrid : 1;
    const int ygrid = node != nullptr && node->ygrid != 0 ? node->ygrid : 1;
    const int row = TruncateToInt(static_cast<double>(frame) * (1.0 / xgrid));
    const int column = TruncateToInt(static_cast<double>(frame) - static_cast<double>(row) * xgrid);
    const float fx = static_cast<float>(xgrid), fy = static_cast<float>(ygrid);
    return {static_cast<float>(column) / fx, static_cast<float>(column + 1) / fx,
            1.0f - static_cast<float>(row + 1) / fy, 1.0f - static_cast<float>(row) / fy};
}

// What the three quad routines share for one draw.
struct DrawSetup {
    float objectScale = 1.0f;
    float lifeFactor = 0.01f;
    float fade = 1.0f;
    float opacity = 1.0f;
    bool tinted = false;
    Vector light;
    bool fogWasOn = false;
    ParticleVertex* vertices = nullptr;
};

// A particle's colour, alpha and half extents at life fraction t.
struct ParticleLook {
    Vector colour;
    float alpha = 0.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
};

float Lerp(float a, float b, float t) { return a + t * (b - a); }
Vector Lerp(const Vector& a, const Vector& b, float t) { return a + (b - a) * t; }
float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

// Computes the look from the emitter's start, middle and end keys, before tint and object scale.
// The percentages are tested from the latest to the earliest, so the first match is the segment
// the particle is in. Life runs 0 .. 1 here while the keys are in percent, so t = 0.3 is compared
// as 30.
ParticleLook LookAt(PartEmitter* e, float t, bool motionBlur) {
    ParticleLook look;
    // A negative lifeExp marks endless particles: they keep the start key and t is not used. This
    // return skips the clamping at the end, so larger colours pass through and are limited when
    // packed.
    if (e->lifeExp < 0.0f) {
        look.colour = e->colorStart;
        look.alpha = e->alphaStart;
        look.halfWidth = e->sizeStart * 0.5f;
        const bool heights = motionBlur ? (e->sizeStartY != 0.0f || e->sizeEndY != 0.0f)
                                        : (e->sizeStartY != 0.0f || e->sizeMidY != 0.0f || e->sizeEndY != 0.0f);
        look.halfHeight = heights ? e->sizeStartY * 0.5f : look.halfWidth;
        return look;
    }
    const float p = 100.0f * t;
    // Two zero Y sizes mean that no height was given, and the particle is then as high as it is
    // wide. The lambda reads look.halfWidth by reference, so the width has to be assigned before
    // it is called. With one key to test, zero is passed as the second.
    const auto height = [&look](float a, float b, float value) {
        return a == 0.0f && b == 0.0f ? look.halfWidth : value * 0.5f;
    };
    if (e->percentStart == kPercentTwoKeys) {
        look.colour = Lerp(e->colorStart, e->colorEnd, t);
        look.alpha = Lerp(e->alphaStart, e->alphaEnd, t);
        look.halfWidth = Lerp(e->sizeStart, e->sizeEnd, t) * 0.5f;
        look.halfHeight = height(e->sizeStartY, e->sizeEndY, Lerp(e->sizeStartY, e->sizeEndY, t));
    } else if (p >= static_cast<float>(e->percentEnd)) {
        look.colour = e->colorEnd;
        look.alpha = e->alphaEnd;
        look.halfWidth = e->sizeEnd * 0.5f;
        look.halfHeight = height(e->sizeEndY, 0.0f, e->sizeEndY);
    } else if (p >= static_cast<float>(e->percentMid)) {
        look.colour = Lerp(e->colorMid, e->colorEnd, t);
        look.alpha = Lerp(e->alphaMid, e->alphaEnd, t);
        look.halfWidth = Lerp(e->sizeMid, e->sizeEnd, t) * 0.5f;
        look.halfHeight = height(e->sizeMidY, e->sizeEndY, Lerp(e->sizeMidY, e->sizeEndY, t));
    } else if (p >= static_cast<float>(e->percentStart)) {
        look.colour = Lerp(e->colorStart, e->colorMid, t);
        look.alpha = Lerp(e->alphaStart, e->alphaMid, t);
        look.halfWidth = Lerp(e->sizeStart, e->sizeMid, t) * 0.5f;
        look.halfHeight = height(e->sizeStartY, e->sizeMidY, Lerp(e->sizeStartY, e->sizeMidY, t));
    } else {
        look.colour = e->colorStart;
        look.alpha = e->alphaStart;
        look.halfWidth = e->sizeStart * 0.5f;
        look.halfHeight = height(e->sizeStartY, 0.0f, e->sizeStartY);
    }
    look.colour = Vector(Clamp01(look.colour.x), Clamp01(look.colour.y), Clamp01(look.colour.z));
    look.alpha = Clamp01(look.alpha);
    return look;
}

// Gives the fraction of life that LookAt expects, taken from the particle's place in the list or
// from its age. In a linked strip of ten particles ordered by index, lifeFactor is 0.1 and
// particle 3 gets 0.3.
float LifeFraction(PartEmitter* e, Particle* particle, int index, const DrawSetup& setup) {
    if (e->lifeParameter == kLifeByIndex) return static_cast<float>(index) * setup.lifeFactor;
    return particle->age * setup.lifeFactor;
}

// Runs after LookAt and before packing. The tint can push a colour above 1, since the clamping is
// already done; PackParticleColour limits it.
void ApplyTintAndScale(ParticleLook* look, const DrawSetup& setup) {
    if (setup.tinted)
        look->colour = Vector(look->colour.x * setup.light.x, look->colour.y * setup.light.y,
                              look->colour.z * setup.light.z);
    if (setup.objectScale != 1.0f) {
        look->halfWidth *= setup.objectScale;
        look->halfHeight *= setup.objectScale;
    }
}

// Alpha comes as a separate argument so that motion blur can pack a fainter tail from the same
// look. It is multiplied by the tile fade and the object's opacity: 0.5 with a fade of 0.5 and
// full opacity gives 63.75, stored as 63.
uint32_t Packed(const ParticleLook& look, float alpha, const DrawSetup& setup) {
    return PackParticleColour(look.colour.x * 255.0f, look.colour.y * 255.0f, look.colour.z * 255.0f,
                              alpha * setup.fade * setup.opacity * 255.0f);
}

void Put(ParticleVertex* vertex, const Vector& p, float u, float v, uint32_t colour) {
    vertex->u = u;
    vertex->v = v;
    vertex->colour = colour;
    vertex->x = p.x;
    vertex->y = p.y;
    vertex->z = p.z;
}

enum class Routine { Billboards, Linked, MotionBlur };

// The set-up common to the three quad routines; false when nothing is drawn
// (no particles, or more than the shared buffer can be grown to).
bool BeginQuads(PartEmitter* e, Routine routine, DrawSetup* setup) {
    const int n = e->liveParticles.count;
    if (n == 0) return false;
    if (!ReserveParticleQuads(static_cast<size_t>(n))) return false;
    if (e->owner != nullptr && e->owner->scale != 1.0f) setup->objectScale = e->owner->scale;
    if (e->material != nullptr) {
        e->material->Bind();
        e->material->ApplyBlend();
    }
    // With life taken from the index, strips and streaks spread the life over the live count. In
    // the other cases the factor is the inverse of the lifetime, or 0.01 when lifeExp is zero or
    // negative, which also avoids a division by zero.
    if (e->lifeParameter == kLifeByIndex && routine != Routine::Billboards)
        setup->lifeFactor = 1.0f / static_cast<float>(n);
    else
        setup->lifeFactor = e->lifeExp > 0.0f ? 1.0f / e->lifeExp : 0.01f;
    // The material was bound first because its ApplyBlend is then followed by the emitter's own
    // blend mode, whose settings are the ones in force for the draw.
    veyDepthMask(false);
    veyDisable(kLighting);
    veyEnable(kBlend);
    veyDisable(kAlphaTest);
    const MdlNodeEmitter* node = NodeOf(e);
    if (routine == Routine::Billboards && node != nullptr && node->twoSidedTex != 0) {
        veyPolygonMode(2, 2);
        veyDisable(kCulling);
    }
    if (routine == Routine::MotionBlur) veyDisable(kCulling);
    switch (e->blendMode) {
        case kEmitterBlendNormal: veyBlendFunc(kSourceAlpha, kOneMinusSourceAlpha); break;
        // Punch-through drops pixels by the alpha test instead of mixing them, so blending goes
        // off and the alpha test on.
        case kEmitterBlendPunchThrough:
            veyDisable(kBlend);
            veyEnable(kAlphaTest);
            break;
        default:  // additive
            veyBlendFunc(kSourceAlpha, kOne);
            // The state is read before fog is switched off; RestoreFog needs it to avoid turning
            // fog on in a scene that had none.
            setup->fogWasOn = veyIsEnabled(kFog);
            veyDisable(kFog);
            break;
    }
    // The period is the time one frame lasts, so 10 frames a second give 0.1. Zero stands for no
    // animation. This has to precede the quad loops, which read particle->frame for the texture
    // cell.
    e->AnimateFrames(e->fps > 0.0f ? 1.0f / e->fps : 0.0f);
    // Only the billboard routine pushes here, and DrawBillboards does the matching pop.
    if (routine == Routine::Billboards) veyPushMatrix();
    setup->vertices = LockParticleBuffer();
    setup->fade = e->TileFade();
    setup->opacity = e->ObjectAlpha();
    // Light is sampled once, at the emitter's position, and shared by all its particles. Without a
    // scene or a light manager the colours stay untinted.
    if (e->HasFlag(kEmitterFlagTinted) && CurrentScene != nullptr && CurrentScene->lightManager != nullptr) {
        setup->tinted = true;
        setup->light = CurrentScene->lightManager->GetLightingAt(e->worldPosition.x, e->worldPosition.y,
                                                                 e->worldPosition.z, nullptr);
    }
    return true;
}

// Draws the written quads and puts back what every quad routine restores.
void EndQuads(const DrawSetup& setup, int vertexCount) {
    // A failed lock leaves vertices null and the quad loops do not run, so nothing valid was
    // written; passing zero skips the draw but still unlocks the buffer.
    DrawParticleQuads(setup.vertices != nullptr ? vertexCount : 0);
}

void RestoreDepthAndBlend() {
    veyDepthMask(true);
    veyEnable(kLighting);
    veyBlendFunc(kSourceAlpha, kOneMinusSourceAlpha);
}

// An additive draw switched fog off: it comes back only when it was on.
void RestoreFog(const DrawSetup& setup) {
    if (setup.fogWasOn) veyEnable(kFog);
}

}  // namespace

// Writes one quad per particle, centred on its position and spanned by a right and an upward
// vector. The render mode decides which plane they lie in: facing the camera, flat to the world Z
// axis, following the emitter's own Z axis, or set by the particle.
void PartEmitter::DrawBillboards() {
    PartEmitter* e = this;
    DrawSetup setup;
    if (!BeginQuads(e, Routine::Billboards, &setup)) return;
    const int n = e->liveParticles.count;
    const Quaternion camera = CameraOrientation();
    Vector normal = AxisZ(camera);
    Quaternion frame = camera;
    Vector up(0.0f, 0.0f, 1.0f);
    if (e->renderMode == kRenderModeBillboardToWorldZ) {
        normal = Vector(0.0f, 0.0f, 1.0f);
        frame = Quaternion();
    } else if (e->renderMode == kRenderModeBillboardToLocalZ) {
        normal = e->axisZ;
        frame = e->worldOrientation;
    } else if (e->renderMode != kRenderModeNormal) {
        // World-aligned quads grow along world Z. When the camera's up axis points downwards, the
        // direction is reversed.
        if (DotProduct(AxisY(camera), Vector(0.0f, 0.0f, 1.0f)) < 0.0f) up = Vector(0.0f, 0.0f, -1.0f);
    }
    const bool splat = e->HasFlag(kEmitterFlagSplat);
    const Vector unitNormal = normal.Normalized();
    for (int k = 0; k < n && setup.vertices != nullptr; ++k) {
        Particle* particle = e->liveParticles[k];
        ParticleLook look = LookAt(e, LifeFraction(e, particle, k, setup), false);
        // Splats do not change size over their life: they use the end size once stuck and the
        // start size before that. A zero Y size falls back to the X size here too.
        if (splat) {
            if (particle->stuck != 0) {
                look.halfWidth = e->sizeEnd;
                look.halfHeight = e->sizeEndY != 0.0f ? e->sizeEndY : e->sizeEnd;
            } else {
                look.halfWidth = e->sizeStart;
                look.halfHeight = e->sizeStartY != 0.0f ? e->sizeStartY : e->sizeStart;
            }
        }
        ApplyTintAndScale(&look, setup);
        // Spins the quad by the particle's rotation. The right-hand quaternion acts first, so the
        // base orientation is applied and then the turn about the chosen axis: the emit direction
        // for a stuck particle, the facing normal otherwise.
        const Quaternion spin =
            particle->stuck != 0
                ? Quaternion::Multiply(AxisAngle(particle->emitDirection.Normalized(), particle->rotation),
                                       particle->orientation)
                : Quaternion::Multiply(AxisAngle(unitNormal, particle->rotation), frame);
        Vector right = AxisX(spin);
        Vector upward;
        if (e->renderMode == kRenderModeAlignedToParticleDir) {
            right = AxisX(particle->orientation);
            upward = AxisZ(particle->orientation).Normalized();
        } else if (e->renderMode == kRenderModeAlignedToWorldZ) {
            upward = up * look.halfHeight;
        } else if (splat) {
            upward = CrossProduct(particle->emitDirection, right) * look.halfHeight;
        } else {
            // Normal cross right gives the third axis of the quad: with the normal on Z and right
            // on X, upward is Y. Taking it after the spin keeps the two at right angles.
            upward = CrossProduct(normal, right) * look.halfHeight;
        }
        right *= look.halfWidth;
        const FrameCell cell = CellOf(e, particle->frame);
        const uint32_t colour = Packed(look, look.alpha, setup);
        const Vector& p = particle->position;
        // Fills the buffer from the back, so the last particle in the list is drawn first and the
        // first one ends up on top; depth writes are off, which makes drawing order matter. With
        // three particles, particle 0 goes to quad 2, starting at vertex 8.
        ParticleVertex* quad = setup.vertices + static_cast<size_t>(n - 1 - k) * 4;
        Put(quad + 0, p - right - upward, cell.u0, cell.v0, colour);
        Put(quad + 1, p + right - upward, cell.u1, cell.v0, colour);
        Put(quad + 2, p + right + upward, cell.u1, cell.v1, colour);
        Put(quad + 3, p - right + upward, cell.u0, cell.v1, colour);
    }
    EndQuads(setup, 4 * n);
    // The undoing follows the draw: the matrix pushed in BeginQuads, then depth and blending, then
    // the two-sided state under the same node test that set it, and fog last.
    veyPopMatrix();
    RestoreDepthAndBlend();
    const MdlNodeEmitter* node = NodeOf(e);
    if (node != nullptr && node->twoSidedTex != 0) {
        veyPolygonMode(0, 2);
        veyEnable(kCulling);
    }
    RestoreFog(setup);
}

// Joins each particle to the next with a quad that faces the camera. The quad takes its colour,
// size and frame from the first of the two.
void PartEmitter::DrawLinked() {
    PartEmitter* e = this;
    DrawSetup setup;
    if (!BeginQuads(e, Routine::Linked, &setup)) return;
    const int n = e->liveParticles.count;
    const Quaternion camera = CameraOrientation();
    const Vector cameraX = AxisX(camera), cameraY = AxisY(camera);
    // Stops one short of the end because each quad reads particle i + 1. Four particles make three
    // quads and 12 vertices; a single particle makes none, yet EndQuads still runs with a count of
    // zero to release the lock.
    for (int i = 0; i + 1 < n && setup.vertices != nullptr; ++i) {
        Particle* particle = e->liveParticles[i];
        const Vector& from = particle->position;
        const Vector& to = e->liveParticles[i + 1]->position;
        ParticleLook look = LookAt(e, LifeFraction(e, particle, i, setup), false);
        ApplyTintAndScale(&look, setup);
        const Vector d = to - from;
        // Measures the link in the camera's plane, ignoring depth. For a = 3 and b = 4 the length
        // is 5, so along is 0.6 X + 0.8 Y and side is 0.8 X - 0.6 Y, at right angles to it. A link
        // seen end-on has almost no length there and keeps the camera axes.
        float a = DotProduct(cameraX, d), b = DotProduct(cameraY, d);
        const float length = std::sqrt(a * a + b * b);
        Vector side = cameraX, along = cameraY;
        if (length > kShortVector) {
            a /= length;
            b /= length;
            side = cameraX * b - cameraY * a;
            along = cameraX * a + cameraY * b;
        }
        side *= look.halfWidth * 2.0f;
        // Lengthens the quad a little at both ends, so neighbouring links overlap at the joints.
        along *= look.halfHeight * 0.5f;
        const FrameCell cell = CellOf(e, particle->frame);
        const uint32_t colour = Packed(look, look.alpha, setup);
        ParticleVertex* quad = setup.vertices + static_cast<size_t>(i) * 4;
        Put(quad + 0, from + side - along, cell.u1, cell.v0, colour);
        Put(quad + 1, to + side + along, cell.u1, cell.v1, colour);
        Put(quad + 2, to - side + along, cell.u0, cell.v1, colour);
        Put(quad + 3, from - side - along, cell.u0, cell.v0, colour);
    }
    EndQuads(setup, 4 * n - 4);
    RestoreDepthAndBlend();
    RestoreFog(setup);
}

// Draws each particle as a streak from its previous position to its present one, with full alpha
// at the head and less at the tail. The width is laid out across the direction of travel as seen
// by the camera.
void PartEmitter::DrawMotionBlur() {
    PartEmitter* e = this;
    DrawSetup setup;
    if (!BeginQuads(e, Routine::MotionBlur, &setup)) return;
    const int n = e->liveParticles.count;
    const Quaternion camera = CameraOrientation();
    const Vector cameraX = AxisX(camera), cameraY = AxisY(camera);
    for (int i = n - 1; i >= 0 && setup.vertices != nullptr; --i) {
        Particle* particle = e->liveParticles[i];
        ParticleLook look = LookAt(e, LifeFraction(e, particle, i, setup), true);
        const Vector d = particle->position - particle->previousPosition;
        float a = DotProduct(cameraX, d), b = DotProduct(cameraY, d);
        float length = std::sqrt(a * a + b * b);
        Vector side = cameraX, along = cameraY;
        if (length == 1.0f || length <= kShortVector) {
            // A particle that has not moved in the camera's plane would lead to a division by zero
            // in the tail formula below.
            if (length == 0.0f) length = 1.0f;
        } else {
            a /= length;
            b /= length;
            side = cameraX * b - cameraY * a;
            along = cameraX * a + cameraY * b;
        }
        // The further a particle travelled compared with its width, the fainter its tail: a half
        // width of 0.5 over a length of 4 gives 0.25. Short moves are limited to 1, so the tail is
        // not brighter than the head. It uses the width before the object's scale is applied.
        const float tail = std::fmin(1.0f, (look.halfWidth / length) * 2.0f);
        ApplyTintAndScale(&look, setup);
        side *= look.halfWidth * 2.0f;
        along *= look.halfHeight * 0.5f;
        const FrameCell cell = CellOf(e, particle->frame);
        const uint32_t head = Packed(look, look.alpha, setup);
        const uint32_t tailColour = Packed(look, look.alpha * tail, setup);
        const Vector& p = particle->position;
        const Vector& q = particle->previousPosition;
        ParticleVertex* quad = setup.vertices + static_cast<size_t>(i) * 4;
        Put(quad + 0, p + side + along, cell.u1, cell.v1, head);
        Put(quad + 1, p - side + along, cell.u0, cell.v1, head);
        Put(quad + 2, q - side - along, cell.u0, cell.v0, tailColour);
        Put(quad + 3, q + side - along, cell.u1, cell.v0, tailColour);
    }
    EndQuads(setup, 4 * n);
    RestoreDepthAndBlend();
    // Puts back the culling that BeginQuads turned off for this routine.
    veyEnable(kCulling);
    RestoreFog(setup);
}

// Writes no quads: it moves the object attached to each chunk particle to the particle's place.
// Particles of another kind, or without an object, are skipped. The orientation is touched only
// for rotating particles that are not stuck, so a stuck chunk keeps the one it had.
void PartEmitter::DrawChunks() {
    PartEmitter* e = this;
    for (Particle* particle : e->liveParticles) {
        ChunkyParticle* chunky = particle->AsChunky();
        if (chunky == nullptr || chunky->chunk == nullptr) continue;
        chunky->chunk->SetPosition(particle->position);
        if (e->particleRot != 0.0f && particle->stuck == 0)
            chunky->chunk->SetOrientation(AxisAngle(particle->emitDirection.Normalized(), particle->rotation));
    }
}

// Advances texture frames by the time since each particle's last change. With a period of 0.1 and
// 0.25 elapsed, the frame moves by 2. Passing frameEnd returns to frameStart, whatever the
// overshoot. An end below the start plays the range backwards.
void PartEmitter::AnimateFrames(float period) {
    if (period == 0.0f) return;
    for (Particle* particle : liveParticles) {
        const float elapsed = particle->age - particle->frameAge;
        if (!(elapsed >= period) || frameStart == frameEnd) continue;
        // Widened to 64 bits because both the stored frame and the step may sit at the limits of
        // int, and their sum would overflow.
        const int64_t frame = particle->frame;
        if (frameEnd < frameStart) {
            const int64_t next = frame + TruncateToInt(-elapsed / period);
            particle->frame = static_cast<double>(next) < frameEnd ? TruncateToInt(frameStart) : TruncateToInt(static_cast<double>(next));
        } else {
            const int64_t next = frame + TruncateToInt(elapsed / period);
            particle->frame = static_cast<double>(next) > frameEnd ? TruncateToInt(frameStart) : TruncateToInt(static_cast<double>(next));
        }
        // Endless particles restart their age at each frame change, so it does not keep growing;
        // LookAt does not use age for them. Particles with a lifetime need their age intact and
        // only record the time of the change.
        if (lifeExp >= 0.0f) {
            particle->frameAge = particle->age;
        } else {
            particle->frameAge = 0.0f;
            particle->age = 0.0f;
        }
    }
}

// Emitters more than 5 units above their tile take on the tile's alpha, so they fade with it;
// lower ones stay at 1. The emitter's own tile takes precedence over the owner's, and without
// either there is no fade.
float PartEmitter::TileFade() {
    TileData* record = tile != nullptr ? tile : (owner != nullptr ? owner->tile : nullptr);
    if (record != nullptr && worldPosition.z - record->position.z > kTileFadeHeight) return record->alpha;
    return 1.0f;
}

float PartEmitter::ObjectAlpha() { return owner != nullptr ? owner->colorShift[3] : 1.0f; }
