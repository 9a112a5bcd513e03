// The three motion routines of emitter particles: free flight, a Bezier path
// to the target and homing on the target, each with inheritance of the
// emitter's or object's motion, wind, gravity and bouncing on the scene.

#include <cmath>

#include "veymath/geometry.h"
#include "veyra/model/modeldata.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/emitter_internal.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/scene.h"

using namespace emitter_internal;

namespace {

// Moves an emitter's live particles by one frame: in free flight, on a Bezier curve blended over
// free flight, or steered at a target object. The two target routines fall back to free flight
// when there is no target. A step first carries the particle along with its emitter or object,
// then adds velocity and wind, then applies gravity, and last tests the travelled segment for a
// bounce. The particles share the emitter's hitQuery, so the normal of a hit must be read before
// the next test. Free flight and homing measure the carry from anchors stored by an earlier pass.
constexpr float kGravity = -9.81f;
// A collision slower than this (squared speed) comes to rest.
constexpr float kStickEnergy = 0.5f;
// Holds a resting particle off the surface along its normal. After a target bounce it adds to
// kBounceLift, giving 0.025.
constexpr float kStickLift = 0.02f;
constexpr float kBounceLift = 0.005f;
// Free-flight bounces lose a quarter of the speed.
constexpr float kBounceLoss = 0.75f;
constexpr Vector kUp{0.0f, 0.0f, 1.0f};

// Mirrors v about the plane with normal n, which must have unit length. With n = (0, 0, 1), v =
// (1, 0, -2) has a dot product of -2 and comes out as (1, 0, 2).
Vector Reflect(const Vector& v, const Vector& n) { return v - n * (2.0f * DotProduct(n, v)); }

Vector SampleWindAt(const Vector& position, float dt) {
    Vector wind;
    Scene::SampleWind(&wind, CurrentScene, &position, dt);
    return wind;
}

// Gravity and the decay of the inherited speed after a move.
void ApplyGravityAndDecay(const PartEmitter& e, Particle* p, float dt) {
    // Callers move the particle first, so this change of speed shows in the next frame's step.
    p->velocity.z += dt * (e.mass * kGravity);
    // A frame longer than one second makes the factor negative, and the absolute value keeps the
    // inherited motion from reversing. A speed of 10 at dt 0.1 becomes 9.
    p->inheritedSpeed = std::fabs((1.0f - dt) * p->inheritedSpeed);
}

// The position and velocity after the "inherit" turn of the emitter.
Vector InheritEmitterTurn(const PartEmitter& e, Particle* p) {
    if (!e.HasFlag(kEmitterFlagInherit)) return p->position;
    // The conjugate inverts a unit quaternion, so turn is the rotation since the previous
    // orientation. The velocity is turned in place while the position is merely returned, so a
    // second call in the same frame would turn the velocity twice.
    const Quaternion turn = Quaternion::Multiply(e.worldOrientation, Conjugate(e.previousOrientation));
    p->velocity = Quaternion::Rotate(turn, p->velocity);
    return Quaternion::Rotate(turn, p->position - e.previousPosition) + e.worldPosition;
}

}  // namespace

// Tests old..end against the current scene with the emitter's query; on a hit
// the hit point lands in the particle's position.
bool PartEmitter::TestParticleHit(Particle* particle, const Vector& from, const Vector& to) {
    if (CurrentScene == nullptr || hitQuery == nullptr) return false;
    if (HasChunks()) {
        // The particle's own chunk is no obstacle.
        hitQuery->excluded.SetCount(0);
        if (ChunkyParticle* chunky = particle->AsChunky())
            if (Gob* chunk = chunky->LiveChunk()) hitQuery->excluded.Add(chunk);
    }
    // Callers pass the particle's own position by reference as the end point, so the result is
    // collected in a local and written back after the test. A miss leaves the position alone.
    Vector hit = particle->position;
    if (CurrentScene->HitTest(&from.x, &to.x, &hit, hitQuery) == 0) return false;
    particle->position = hit;
    return true;
}

void PartEmitter::StickParticle(Particle* particle, const Vector& normal) {
    // Free flight skips a particle with this mark until Init clears it.
    particle->stuck = 1;
    particle->orientation = RotationBetweenVectors(kUp, normal);
    particle->position += normal * kStickLift;
    particle->emitDirection = normal;
}

// The bounce of the two p2p routines.
void PartEmitter::BounceTowardsTarget(Particle* particle, const Vector& old) {
    if (!HasFlag(kEmitterFlagBounce)) return;
    const bool chunks = HasChunks();
    // A chunk is tested beyond its centre by a share of the step: with sizeStart 0.5, a step of
    // 0.2 is tested over 0.3.
    const Vector end = chunks ? particle->position + (particle->position - old) * sizeStart : particle->position;
    if (!TestParticleHit(particle, old, end)) return;
    const Vector n = hitQuery->hitNormal;
    particle->velocity = Reflect(particle->velocity, n) * bounceCo;
    // TestParticleHit has put the position on the surface, and this lift keeps the next segment
    // from starting there.
    particle->position += n * kBounceLift;
    // The limit applies to the speed left after bounceCo, about 0.71 units per second.
    if (DotProduct(particle->velocity, particle->velocity) < kStickEnergy) StickParticle(particle, n);
    if (chunks) particle->position += n * sizeStart;
}

// Stores the pose from which the next carry is measured, so it runs after the particles have
// moved. The object's pose takes precedence over the emitter's. Homing asks for the object's
// orientation together with the emitter's position, because it turns particles by the object's
// rotation in both cases.
void PartEmitter::UpdateAnchors(bool partOrientationFromObject) {
    if (owner != nullptr && HasFlag(kEmitterFlagInheritLocal)) {
        anchorPosition = owner->GetPosition();
        anchorOrientation = owner->GetOrientation();
    } else if (HasFlag(kEmitterFlagInheritPart)) {
        if (partOrientationFromObject) {
            if (owner == nullptr) return;
            anchorPosition = worldPosition;
            anchorOrientation = owner->GetOrientation();
            return;
        }
        anchorPosition = worldPosition;
        anchorOrientation = worldOrientation;
    }
}

void PartEmitter::MoveParticles(float dt) {
    const bool inherit = HasFlag(kEmitterFlagInherit);
    // The inherit flag already carries the particle through InheritEmitterTurn, so the object's
    // shift is left out then.
    const bool inheritLocal = HasFlag(kEmitterFlagInheritLocal) && !inherit && owner != nullptr;
    const bool inheritPart = HasFlag(kEmitterFlagInheritPart);
    const bool wind = HasFlag(kEmitterFlagAffectedByWind);
    const bool bounce = HasFlag(kEmitterFlagBounce);
    const bool chunks = HasChunks();
    for (Particle* p : liveParticles) {
        if (p->stuck != 0) continue;
        const Vector old = p->position;
        Vector w = InheritEmitterTurn(*this, p);
        if (inheritLocal) {
            const Vector delta = owner->GetPosition() - anchorPosition;
            w += delta;
            // The tail end shifts along, so being carried does not stretch the blur.
            p->previousPosition += delta;
        }
        if (inheritPart) {
            const Vector delta = worldPosition - anchorPosition;
            w += delta;
            p->previousPosition += delta;
        }
        p->position = w + p->velocity * dt + p->inheritedDirection * (p->inheritedSpeed * dt);
        // Wind moves the position without entering the velocity, so it does not build up over
        // frames.
        if (wind) p->position += SampleWindAt(w, dt);
        ApplyGravityAndDecay(*this, p, dt);
        if (hitQuery != nullptr) hitQuery->Reset();
        if (!bounce || !TestParticleHit(p, old, p->position)) continue;
        const Vector n = hitQuery->hitNormal;
        float energy = 0.0f;
        if (bounceCo != 0.0f) {
            // Long frames damp the vertical rebound more: dt 0.033 gives 1, dt 0.05 gives 0.66,
            // and dt 0.1 gives 0.33, which is raised to 0.5.
            float f = dt > 0.0f ? 0.033f / dt : 1.0f;
            if (f < 0.5f) f = 0.5f;
            if (f > 1.0f) f = 1.0f;
            p->velocity = Reflect(p->velocity, n) * kBounceLoss;
            p->velocity.z *= bounceCo * f;
            energy = DotProduct(p->velocity, p->velocity);
        } else {
            // The energy stays 0 here, below kStickEnergy, so the particle sticks at its first
            // hit.
            p->velocity = Vector{};
        }
        if (energy < kStickEnergy) {
            StickParticle(p, n);
            if (chunks) p->position += n * sizeStart;
        }
    }
    UpdateAnchors(false);
}

void PartEmitter::MoveParticlesBezier(float dt) {
    Gob* target = EmitterTargetObject(this);
    // Without a target the particles fly freely.
    if (target == nullptr) {
        MoveParticles(dt);
        return;
    }
    const bool wind = HasFlag(kEmitterFlagAffectedByWind);
    const Vector targetPosition = target->GetPosition();
    const Vector targetZ = AxisZOf(target->GetOrientation());
    const Vector p0 = worldPosition;
    // The two inner control points lie on the z axes of the emitter and the target, so p2pBezier2
    // and p2pBezier3 set how far the curve bulges along them.
    const Vector p1 = worldPosition + axisZ * p2pBezier2;
    const Vector p2 = targetPosition + targetZ * p2pBezier3;
    const Vector p3 = targetPosition;
    for (Particle* p : liveParticles) {
        const Vector old = p->position;
        const Vector w = InheritEmitterTurn(*this, p);
        Vector free = w + p->velocity * dt;
        if (wind) free += SampleWindAt(w, dt);
        // An endless or zero life sits at the path's end instead of dividing by it.
        float t = lifeExp > 0.0f ? p->age / lifeExp : 1.0f;
        if (t > 1.0f) t = 1.0f;
        // The negated comparison also turns NaN into 0.
        if (!(t >= 0.0f)) t = 0.0f;
        const float s = 1.0f - t;
        const Vector curve = p0 * (s * s * s) + p1 * (3.0f * t * s * s) + p2 * (3.0f * t * t * s) + p3 * (t * t * t);
        // The curve's weight grows with age: halfway through life with combineTime 1 it is 0.125,
        // leaving 0.875 for free flight. At t = 1 it is 1, which puts the particle on the target
        // apart from inherited drift and bounces.
        const float b = std::pow(t * t * t, combineTime);
        const Vector next = free * (1.0f - b) + curve * b;
        p->position = next + p->inheritedDirection * (p->inheritedSpeed * dt);
        ApplyGravityAndDecay(*this, p, dt);
        if (hitQuery != nullptr) hitQuery->Reset();
        BounceTowardsTarget(p, old);
    }
}

void PartEmitter::MoveParticlesToTarget(float dt) {
    Gob* target = EmitterTargetObject(this);
    if (target == nullptr) {
        MoveParticles(dt);
        return;
    }
    const bool inherit = HasFlag(kEmitterFlagInherit);
    const bool inheritLocal = HasFlag(kEmitterFlagInheritLocal) && !inherit && owner != nullptr;
    const bool inheritPart = HasFlag(kEmitterFlagInheritPart) && owner != nullptr;
    const bool wind = HasFlag(kEmitterFlagAffectedByWind);
    const float thresholdSquared = threshold * threshold;
    const Vector targetPosition = target->GetPosition();
    for (Particle* p : liveParticles) {
        const Vector old = p->position;
        Vector w = InheritEmitterTurn(*this, p);
        // The object's turn since the anchors, about the object or about the emitter.
        const Vector origins[2] = {inheritLocal ? owner->GetPosition() : Vector{}, worldPosition};
        const bool follows[2] = {inheritLocal, inheritPart};
        for (int i = 0; i < 2; ++i) {
            if (!follows[i]) continue;
            // The anchors hold the pose of an earlier pass, so turn is the object's rotation since
            // then. The offset from the anchor is rotated and set down at the new origin.
            const Quaternion turn = Quaternion::Multiply(owner->GetOrientation(), Conjugate(anchorOrientation));
            w = Quaternion::Rotate(turn, w - anchorPosition) + origins[i];
            p->previousPosition += origins[i] - anchorPosition;
            p->velocity = Quaternion::Rotate(turn, p->velocity);
        }
        Vector next = w + p->velocity * dt;
        if (wind) next += SampleWindAt(w, dt);
        const Vector toTarget = targetPosition - w;
        if (DotProduct(toTarget, toTarget) <= thresholdSquared) {
            // Arrived: this particle retires, and the rest wait for the next frame.
            p->age = lifeExp;
            return;
        }
        // Raising drag to dt makes the loss independent of the frame rate: drag 0.5 halves the
        // speed over one second, in one step or in two steps of about 0.707. The move already in
        // next used the speed before drag.
        p->velocity *= std::pow(drag, dt);
        const Vector pull = toTarget.Normalized() * grav;
        next += pull * (dt * dt);
        p->velocity += pull * dt;
        // A particle that did not move keeps its old direction, since a zero vector has none.
        if (!(next == w)) p->emitDirection = (next - w).Normalized();
        // A fast particle could jump past the target between frames, so the nearest point of the
        // whole step is tested. With the age at a lifeExp of 0 or more, RetireParticles takes it
        // in the next update.
        const Vector closest = ClosestPointOnSegment(w, next, targetPosition);
        const Vector miss = targetPosition - closest;
        if (DotProduct(miss, miss) <= thresholdSquared) p->age = lifeExp;
        p->position = next + p->inheritedDirection * (p->inheritedSpeed * dt);
        ApplyGravityAndDecay(*this, p, dt);
        if (hitQuery != nullptr) hitQuery->Reset();
        BounceTowardsTarget(p, old);
    }
    UpdateAnchors(true);
}
