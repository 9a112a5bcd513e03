// Particles of fountain, explosion and single emitters: their start state,
// taking and retiring them, and the per-frame steps of the three kinds.

#include <cmath>
#include <cstdint>
#include <limits>

#include "plat/sys/random.h"
#include "veyra/model/modeldata.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/emitter_internal.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/wind.h"

using namespace emitter_internal;

namespace {

// Creates, recycles and ages emitter particles and runs the per-frame update of the three emitter
// kinds. Fountains and explosions retire old particles, update blur and spin, run the motion
// routine and then spawn, so a new particle first moves in the following update. Retired particles
// wait in sparePool and are set up again by Init when taken. A single emitter instead keeps one
// particle at index 0, which it builds, ages and deletes itself. Random amounts are drawn as
// integers and scaled back afterwards.
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
// The spread cone's second angle is drawn in hundredths of a radian up to 6.28.
constexpr int kFullTurnHundredths = 628;
// Deadspace trials stop here: beyond about 0.785 radians the search need not end.
constexpr int kMaxDeadspaceTrials = 16;

// The axis must have unit length. The cosine of half the angle comes first, then the axis times
// its sine.
Quaternion AxisAngle(const Vector& axis, float angle) {
    const float s = std::sin(angle * 0.5f);
    return {std::cos(angle * 0.5f), axis.x * s, axis.y * s, axis.z * s};
}

// The second column of the rotation matrix of q, which must have unit length; the identity gives
// (0, 1, 0).
Vector AxisYOf(const Quaternion& q) {
    return {2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x)};
}

// Where the spread cone's deadspace looks from: the camera being rendered.
bool CameraPosition(Vector* out) {
    // Without a camera out keeps its value, so the result must be checked first.
    if (CurrentCamera == nullptr) return false;
    *out = CurrentCamera->GetPosition();
    return true;
}

}  // namespace

namespace emitter_internal {

// Casting a float outside the range of int is undefined behaviour, so NaN becomes 0 and large
// values saturate. 2147483520 is the largest float below 2^31. In range the fraction is dropped,
// so -2.7 gives -2.
int TruncateToInt(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483520.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

Vector AxisZOf(const Quaternion& q) {
    return {2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)};
}

// Equals the inverse for a quaternion of unit length.
Quaternion Conjugate(const Quaternion& q) { return {q.w, -q.x, -q.y, -q.z}; }

}  // namespace emitter_internal

// Sets up the base state; the chunk of a ChunkyParticle does not exist yet here. SpawnParticles
// calls Init again with the real scale, while SingleEmitter relies on this call.
Particle::Particle(PartEmitter* owner, float dt) : emitter(owner) { Particle::Init(dt, 1.0f); }

// The order of steps matters: the position feeds both the inherited velocity and the view
// direction of the spread, and the spread changes the orientation from which the emission
// direction is read.
void Particle::Init(float dt, float scale) {
    if (emitter == nullptr) return;
    PartEmitter& e = *emitter;
    stuck = 0;
    rotation = 0.0f;
    frameAge = 0.0f;
    age = 0.0f;
    orientation = e.worldOrientation;
    inheritedSpeed = 0.0f;
    inheritedDirection = Vector{};
    frame = TruncateToInt(e.frameStart);
    int dv = 0;
    if (e.randVel > 0.01f) {
        // A randVel of 2.5 gives a modulus of 250, and a draw of 120 then changes the speed by 1.2
        // up or down.
        dv = RandomModulo(TruncateToInt(e.randVel * 100.0f));
        if ((plat::sys::CrtRand() & 1) != 0) dv = -dv;
    }
    const int xs = TruncateToInt(e.xSize * 100.0f * scale);
    const int ys = TruncateToInt(e.ySize * 100.0f * scale);
    if (xs == 0 && ys == 0)
        position = e.worldPosition;
    else
        PlaceInRect(xs, ys);
    previousPosition = position;
    if (e.HasFlag(kEmitterFlagInheritVelocity)) InheritVelocity(dt);
    if (e.spread != 0.0f) ApplySpread();
    emitDirection = AxisZOf(orientation);
    velocity = emitDirection * (e.velocity + static_cast<float>(dv) * 0.01f);
}

void Particle::PlaceInRect(int xs, int ys) {
    const PartEmitter& e = *emitter;
    int a = 0;
    // Below 4 the halved size would give a modulus of at most 1, which leaves nothing to draw, so
    // the offset stays 0. An xs of 20000 gives a modulus of 10000 and, after scaling, an offset of
    // less than 1 to either side.
    if (xs >= 4) a = RandomModulo(TruncateToInt(static_cast<float>(xs) * 0.5f));
    int b = 0;
    if (ys >= 4) b = RandomModulo(TruncateToInt(static_cast<float>(ys) * 0.5f));
    if ((plat::sys::CrtRand() & 1) != 0) a = -a;
    if ((plat::sys::CrtRand() & 1) != 0) b = -b;
    position = e.worldPosition + e.axisX * (static_cast<float>(a) * 0.0001f) + e.axisY * (static_cast<float>(b) * 0.0001f);
}

void Particle::InheritVelocity(float dt) {
    const PartEmitter& e = *emitter;
    // A zero frame time must not divide, so a fixed factor replaces it. An emitter that moved 0.2
    // in 0.1 seconds gives k = 10 and a speed of 2.
    const float k = dt > 0.0f ? 1.0f / dt : 0.01f;
    const float r = (e.worldPosition - position).Magnitude();
    const Vector previousZ = AxisZOf(e.previousOrientation);
    // The second term adds the swing of the emitter's z axis at the particle's distance; a
    // particle born at the centre gets none.
    const Vector v = (e.worldPosition - e.previousPosition) * k + (e.axisZ - previousZ) * (r * k);
    inheritedSpeed = v.Magnitude();
    inheritedDirection = inheritedSpeed != 0.0f ? v * (1.0f / inheritedSpeed) : Vector{};
}

void Particle::ApplySpread() {
    const PartEmitter& e = *emitter;
    // A negative spread opens the same cone.
    const float h = std::fabs(e.spread * 0.5f);
    Vector camera;
    const bool haveCamera = CameraPosition(&camera);
    const Vector view = haveCamera ? (position - camera).Normalized() : Vector{};
    // The added 1 keeps the modulus above 0 and lets the edge be drawn: spread 1.0 gives h = 0.5,
    // a modulus of 51 and a tilt of at most 0.50.
    const int a = RandomModulo(TruncateToInt(h * 100.0f) + 1);
    orientation = Quaternion::Multiply(AxisAngle(e.axisX.Normalized(), static_cast<float>(a) * 0.01f), orientation);
    const int b = RandomModulo(kFullTurnHundredths);
    // The spin has to follow the tilt, because it sweeps the tilted axis around the cone. Spinning
    // first would leave the z axis in place and put the tilts in one plane.
    orientation = Quaternion::Multiply(AxisAngle(e.axisZ.Normalized(), static_cast<float>(b) * 0.01f), orientation);
    const MdlNodeEmitter* node = e.EmitterNode();
    const float d = node != nullptr ? node->deadspace : 0.0f;
    if (d == 0.0f || !haveCamera) return;
    float m = DotProduct(view, AxisYOf(orientation));
    Quaternion candidate = orientation;
    // This equals the sine of d, so d = 0.2 asks for a dot product of at least about 0.199 in
    // size.
    const float limit = std::cos(1.57079632f - d);
    for (int trial = 0; trial < kMaxDeadspaceTrials && std::fabs(m) < limit; ++trial) {
        const float angle = m >= 0.0f ? m - kHalfPi + d : d + kHalfPi - m;
        const Vector axis = CrossProduct(view, AxisYOf(orientation)).Normalized();
        // A trial turns the original orientation, not the previous candidate; what changes between
        // trials is m, which feeds the angle. If the trials run out, the last candidate is used.
        candidate = Quaternion::Multiply(AxisAngle(axis, angle), orientation);
        m = std::fabs(DotProduct(view, AxisYOf(candidate)));
    }
    orientation = candidate;
}

ChunkyParticle::ChunkyParticle(PartEmitter* owner, float dt) : Particle(owner, dt) {
    if (owner == nullptr) return;
    const MdlNodeEmitter* node = owner->EmitterNode();
    if (node == nullptr || node->chunkName[0] == '\0') return;
    chunk = VeyObjectCreate(node->chunkName, "", nullptr);
    chunkWatch = chunk;
    if (chunk != nullptr) chunk->AddToScene(CurrentScene);
}

ChunkyParticle::~ChunkyParticle() {
    // Fetched before the watch is cleared, since LiveChunk returns null afterwards. The particle
    // owns its chunk, and deleting null does nothing.
    Gob* alive = LiveChunk();
    chunkWatch = nullptr;
    chunk = nullptr;
    delete alive;
}

// The raw pointer is handed out only while chunkWatch tests true, so callers must check for null.
Gob* ChunkyParticle::LiveChunk() const { return chunkWatch ? chunk : nullptr; }

void ChunkyParticle::Init(float dt, float scale) {
    // The scale goes to the chunk's model, so the base gets 1 and the spawn rectangle keeps its
    // unscaled size.
    Particle::Init(dt, 1.0f);
    Gob* alive = LiveChunk();
    if (alive == nullptr) return;
    // RetireParticles took a recycled chunk out of the scene, so it has to be added again.
    alive->AddToScene(CurrentScene);
    alive->SetModelFactor(scale, 0);
    alive->PlayAnimation("impact", 1.0f, 1, 0.0f);
}

Particle* PartEmitter::TakeParticle(float dt) {
    // Null means the live bound is reached. A recycled particle comes back with its old state and
    // is in neither list until the caller initialises and adds it.
    if (liveParticles.count >= kMaxLiveParticles) return nullptr;
    if (sparePool.count > 0) {
        Particle* particle = sparePool[sparePool.count - 1];
        sparePool.RemoveAt(sparePool.count - 1);
        return particle;
    }
    if (HasChunks()) return new ChunkyParticle(this, dt);
    return new Particle(this, dt);
}

int PartEmitter::SpawnParticles(int n, float dt, float scale) {
    int spawned = 0;
    for (; spawned < n; ++spawned) {
        Particle* particle = TakeParticle(dt);
        if (particle == nullptr) break;
        particle->Init(dt, scale);
        liveParticles.Add(particle);
        // Follows Init, which sets the frame to frameStart and would undo the random choice.
        RandomizeFrame(particle);
    }
    return spawned;
}

void PartEmitter::RetireParticles(float dt) {
    const bool chunks = HasChunks();
    // Walking backwards keeps the unvisited indices valid when an entry is removed.
    for (int i = liveParticles.count - 1; i >= 0; --i) {
        Particle* particle = liveParticles[i];
        // A negative lifeExp means no expiry. The age is tested before dt is added: with lifeExp 1
        // and dt 0.4 a particle reaches 0.4, 0.8 and 1.2 and is retired on the fourth call.
        if (lifeExp >= 0.0f && particle->age >= lifeExp) {
            liveParticles.RemoveAt(i);
            sparePool.Add(particle);
            if (chunks)
                if (ChunkyParticle* chunky = particle->AsChunky())
                    if (Gob* chunk = chunky->LiveChunk()) chunk->AddToScene(nullptr);
            continue;
        }
        particle->age += dt;
        if (particle->age < 0.0f) {
            particle->age = 0.0f;
            particle->frameAge = 0.0f;
        }
    }
}

void PartEmitter::RandomizeFrame(Particle* particle) {
    if (particle == nullptr || !HasFlag(kEmitterFlagRandomFrame)) return;
    // Both ends count: frames 2 to 5 give n = 4.
    int n = TruncateToInt(frameEnd - frameStart) + 1;
    if (n < 0) n = -n;
    if (n == 0) return;
    particle->frame = TruncateToInt(static_cast<float>(RandomModulo(n)) + frameStart);
}

float PartEmitter::BlurFactor(float dt) const {
    // Without a lag the tail joins the position.
    if (!(blurLength > 0.0f)) return 1.0f;
    // The share of its lag that the tail makes up in this frame: dt 0.02 with a blurLength of 0.1
    // gives 0.2, and from dt 0.1 up it is 1.
    return (dt < blurLength ? dt : blurLength) / blurLength;
}

void PartEmitter::StepSpin(Particle* particle, float dt) {
    particle->rotation += particleRot * dt;
    // One turn is removed per call, which holds the angle within a full turn either way as long as
    // a single step is smaller than that.
    if (particle->rotation > kTwoPi)
        particle->rotation -= kTwoPi;
    else if (particle->rotation < -kTwoPi)
        particle->rotation += kTwoPi;
}

void PartEmitter::UpdateParticleHousekeeping(float dt) {
    for (int i = liveParticles.count - 1; i >= 0; --i) {
        Particle* particle = liveParticles[i];
        if (renderMode == kRenderModeMotionBlur) {
            const float k = BlurFactor(dt);
            particle->previousPosition = particle->previousPosition * (1.0f - k) + particle->position * k;
        }
        StepSpin(particle, dt);
    }
}

void PartEmitter::RunMotion(float dt) {
    if (motionRoutine != nullptr) (this->*motionRoutine)(dt);
}

void FountainEmitter::Update(float dt) {
    const float s = ObjectScale();
    RetireParticles(dt);
    UpdateParticleHousekeeping(dt);
    RunMotion(dt);
    if (TruncateToInt(birthrate) < 1) return;
    const float interval = 1.0f / birthrate;
    const MdlNodeEmitter* node = EmitterNode();
    if (node != nullptr && node->spawnType != 0) {
        // Here birthrate counts particles per unit of path. At rate 4 a path of 1.1 gives n = 4,
        // spaced 0.25 apart, and leaves 0.1 for the next frame.
        const Vector t = (worldPosition - previousPosition) + trailRemainder;
        const float length = t.Magnitude();
        const Vector u = length > 0.0f ? t * (1.0f / length) : Vector{};
        const int n = TruncateToInt(birthrate * length);
        for (int k = 0; k < n; ++k) {
            if (SpawnParticles(1, dt, s) == 0) break;
            Particle* particle = liveParticles[liveParticles.count - 1];
            // With no other particle alive, the new one goes to the start of the path.
            if (liveParticles.count < 2)
                particle->position = worldPosition - u * length;
            else
                particle->position = (previousPosition - trailRemainder) + u * (interval * static_cast<float>(k + 1));
        }
        // The covered path counts whether or not the live bound stopped the spawning.
        trailRemainder = t - u * (interval * static_cast<float>(n));
        return;
    }
    spawnClock += dt;
    if (spawnClock < interval) return;
    const int64_t perSecond = TruncateToInt(birthrate);
    // The modulo limits a burst to perSecond particles: at rate 10 a clock of 0.25 gives 2, while
    // 1.2 gives 12 % 11 = 1. The 64-bit type leaves room for the added 1 when perSecond is the
    // largest int.
    const int64_t n = static_cast<int64_t>(TruncateToInt(birthrate * spawnClock)) % (perSecond + 1);
    SpawnParticles(static_cast<int>(n), dt, s);
    spawnClock = 0.0f;
}

void ExplosionEmitter::Update(float dt) {
    const int n = TruncateToInt(birthrate);
    const float s = ObjectScale();
    RetireParticles(dt);
    UpdateParticleHousekeeping(dt);
    RunMotion(dt);
    const bool detonated = DetonateByte() != 0;
    // kindTimer remembers whether the previous update was detonated, so a byte set in consecutive
    // frames causes one burst. An update without it rearms the emitter.
    if (n != 0 && detonated && kindTimer < 1.0f) {
        const MdlNodeEmitter* node = EmitterNode();
        if (node != nullptr && node->blastRadius != 0.0f && CurrentScene != nullptr &&
            CurrentScene->windManager != nullptr)
            CurrentScene->windManager->AddPointSource(worldPosition.x, worldPosition.y, worldPosition.z,
                                                     node->blastRadius, node->blastLength, 1.0f);
        SpawnParticles(n, dt, s);
    }
    kindTimer = detonated ? 1.0f : 0.0f;
    SetDetonateByte(0);
}

void SingleEmitter::Update(float dt) {
    const int n = TruncateToInt(birthrate);
    if (n < 1) {
        if (liveParticles.count > 0) {
            Particle* particle = liveParticles[0];
            liveParticles.RemoveAt(0);
            // This particle does not go through sparePool, so it is deleted here.
            delete particle;
        }
        return;
    }
    if (liveParticles.count == 0) {
        Particle* particle = HasChunks() ? static_cast<Particle*>(new ChunkyParticle(this, dt)) : new Particle(this, dt);
        liveParticles.Add(particle);
        RandomizeFrame(particle);
        return;
    }
    Particle* particle = liveParticles[0];
    particle->age += dt;
    if (lifeExp <= 0.0f && particle->age < 0.0f) particle->age = 0.0f;
    const MdlNodeEmitter* node = EmitterNode();
    // A looping particle starts over; otherwise it stays alive with its age past lifeExp, since
    // this update does not retire it.
    if (lifeExp > 0.0f && particle->age > lifeExp && node != nullptr && node->loop != 0) particle->age = 0.0f;
    StepSpin(particle, dt);
    if (renderMode == kRenderModeMotionBlur) {
        const float k = BlurFactor(dt);
        particle->previousPosition = particle->previousPosition * (1.0f - k) + particle->position * k;
    }
    RunMotion(dt);
}
