// The lightning emitter's step: a chain of points from the emitter to its
// target, struck anew by recursive midpoint displacement every lightningDelay
// seconds and, between strikes, turned rigidly with the emitter and target.

#include <cmath>

#include "plat/sys/random.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/emitter_internal.h"
#include "veyra/scene/gob.h"

using namespace emitter_internal;

namespace {

// The point at `index` of the chain, the index held to the chain: an even
// point count makes the first subdivision reach one past the last point,
// which then stands for the far end.
Particle* PointAt(List<Particle*>& points, int index) {
    if (index < 0) index = 0;
    if (index >= points.count) index = points.count - 1;
    return points[index];
}

bool IsZero(const Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace

void LightningEmitter::Subdivide(int index, int span, int depth, const Vector& side1, const Vector& side2,
                                 float objectScale) {
    List<Particle*>& points = liveParticles;
    const Vector a1 = (plat::sys::CrtRand() & 1) != 0 ? side1 : -side1;
    Vector midpoint = (PointAt(points, index - span)->position + PointAt(points, index + span)->position) * 0.5f;
    const bool displaced = lightningRadius >= 0.01f;
    const int range = TruncateToInt(lightningRadius * 100.0f);
    if (displaced) midpoint += a1 * (static_cast<float>(RandomModulo(range)) * 0.01f * objectScale);
    const Vector a2 = (plat::sys::CrtRand() & 1) != 0 ? side2 : -side2;
    if (displaced) midpoint += a2 * (static_cast<float>(RandomModulo(range)) * 0.01f * objectScale);
    // The two ends belong to the strike (emitter and target): a midpoint clamped
    // onto one of them is not stored.
    if (index > 0 && index < points.count - 1) points[index]->position = midpoint;
    if (span == 0) return;
    const int half = span / 2;
    Subdivide(index - half, half, depth + 1, side1, side2, objectScale);
    Subdivide(index + half, half, depth + 1, side1, side2, objectScale);
}

void LightningEmitter::Update(float dt) {
    int n = TruncateToInt(birthrate);
    if (n > kMaxLiveParticles) n = kMaxLiveParticles;
    const float s = owner != nullptr ? owner->scale : 1.0f;
    kindTimer += dt;
    Gob* target = EmitterTargetObject(this);
    if (n <= 0 || target == nullptr) {
        while (liveParticles.count > 0) {
            sparePool.Add(liveParticles[liveParticles.count - 1]);
            liveParticles.SetCount(liveParticles.count - 1);
        }
        return;
    }
    while (liveParticles.count < n) {
        Particle* particle = nullptr;
        if (sparePool.count > 0) {
            particle = sparePool[sparePool.count - 1];
            sparePool.SetCount(sparePool.count - 1);
        } else {
            particle = new Particle(this, dt);
        }
        RandomizeFrame(particle);
        liveParticles.Add(particle);
    }
    while (liveParticles.count > n) {
        sparePool.Add(liveParticles[liveParticles.count - 1]);
        liveParticles.SetCount(liveParticles.count - 1);
    }
    for (Particle* particle : liveParticles) {
        if (particle->age == particle->frameAge) {
            particle->age = 0.0f;
            particle->frameAge = 0.0f;
        }
        particle->age += dt;
        if (renderMode == kRenderModeMotionBlur) {
            const float k = BlurFactor(dt);
            particle->previousPosition = particle->previousPosition * (1.0f - k) + particle->position * k;
        }
    }
    const Vector targetPosition = target->GetPosition();
    if (kindTimer <= lightningDelay) {
        const Vector offset = targetPosition - worldPosition;
        // A zero direction on either side gives no turn (the bolt only moves).
        const Quaternion turn =
            IsZero(targetOffset) || IsZero(offset) ? Quaternion() : RotationBetweenVectors(targetOffset, offset);
        for (Particle* particle : liveParticles)
            particle->position = Quaternion::Rotate(turn, particle->position - followOrigin) + worldPosition;
        targetOffset = offset;
        followOrigin = worldPosition;
        return;
    }
    Particle* first = liveParticles[0];
    Particle* last = liveParticles[liveParticles.count - 1];
    if (xSize == 0.0f && ySize == 0.0f) {
        first->position = worldPosition;
    } else {
        first->PlaceInRect(TruncateToInt(xSize * 100.0f * s), TruncateToInt(ySize * 100.0f * s));
    }
    last->position = targetPosition;
    const Vector d = first->position - last->position;
    if (IsZero(d)) return;
    kindTimer = 0.0f;
    const int half = n / 2;
    const Vector u = d.Normalized();
    const Vector side1(-u.y, u.z, -u.x);
    const Vector side2 = CrossProduct(u, side1);
    Subdivide(half, half, 1, side1, side2, s);
    const float step = d.Magnitude() / static_cast<float>(liveParticles.count) * 0.5f;
    if (step < 0.01f) return;
    const int range = TruncateToInt(step * 100.0f);
    for (int i = 1; i <= liveParticles.count - 2; ++i) {
        const Vector direction = (plat::sys::CrtRand() & 1) != 0 ? u : -u;
        const float m = static_cast<float>(RandomModulo(range)) * 0.01f;
        liveParticles[i]->position += direction * (m * lightningScale * scale);
    }
}
