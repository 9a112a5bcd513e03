// Emitter parts: made from their nodes, fed by their controllers, driven once
// a frame, with their reach, their target and the "Detonate" event.

#include "veyra/scene/emitter.h"

#include <cmath>
#include <cstring>

#include "plat/sys/random.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/material.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/renderlists.h"
#include "veyra/scene/wind.h"

namespace {

// Particle collisions look at walk meshes of every surface kind but 30.
constexpr int kEmitterHitMode = 1;
constexpr int kEmitterHitBoxMode = 0;
constexpr float kMaxFrameTime = 0.5f;
constexpr float kEffectReach = 1000.0f;
constexpr float kGravity = -9.81f;

// A controller whose value count differs from the field's gets an empty result instead of a partly
// written field: a colour needs 3 values, so a one-value controller for it is refused.
ControllerField FloatField(float* values, int count, int valueCount) {
    if (valueCount != count) return {};
    return {values, count, false};
}

ControllerField ByteField(uint8_t* value, int valueCount) {
    if (valueCount != 1) return {};
    ControllerField field;
    field.byteValue = value;
    field.count = 1;
    return field;
}

// The hook is one static slot shared by all emitters. Every constructor stores the same
// capture-free function again, so repeating it is harmless.
void InstallReachHook() {
    WindManager::EmitterReachHook = [](PartEmitter* emitter) {
        if (emitter != nullptr) emitter->ComputeReach();
    };
}

}  // namespace

int RandomModulo(int k) {
    const int drawn = plat::sys::CrtRand();
    // The test on k also keeps a zero from data away from the modulo, which would be undefined. A
    // draw of 12 with k 5 gives 2.
    return k > 0 ? drawn % k : 0;
}

Gob* EmitterTargetObject(PartEmitter* emitter) {
    // The watch is tested before the raw pointer is handed out, because only the watch is cleared
    // when the target dies; emitterTarget itself would keep the old address.
    if (emitter == nullptr || !emitter->targetWatch) return nullptr;
    return emitter->emitterTarget;
}

PartEmitter::PartEmitter(MdlNode* partNode, Gob* partOwner) : Part(partNode, partOwner) {
    hitQuery = new CHitInfo(kEmitterHitMode, kAllWalkSurfaces, kEmitterHitBoxMode);
    InstallReachHook();
}

PartEmitter::~PartEmitter() {
    delete hitQuery;
    hitQuery = nullptr;
    // Both lists own their particles and both are deleted here, so a particle must sit in one list
    // at a time; being in both would delete it twice.
    for (int i = liveParticles.count - 1; i >= 0; --i) delete liveParticles[i];
    liveParticles.count = 0;
    for (int i = sparePool.count - 1; i >= 0; --i) delete sparePool[i];
    sparePool.count = 0;
    if (windManager) windManager->UnregisterEmitter(this);
    // A tile's emitter can be in this frame's list as well as an object's.
    ForgetVisibleEmitter(this);
    if (owner != nullptr) {
        if (targetCallback != nullptr) owner->UnregisterCallback(targetCallback);
        // The object outlives a detached emitter: its "Detonate" record must not
        // point at a dead part.
        if (detonateCallback != nullptr) owner->UnregisterCallback(detonateCallback);
    }
    targetCallback = nullptr;
    detonateCallback = nullptr;
    // The Part base deletes the material.
}

Part* PartEmitter::CreateFromNode(MdlNode* partNode, Gob* partOwner) {
    MdlNodeEmitter* node = MdlNode::AsEmitter(partNode);
    const char* update = node != nullptr ? node->update : "";
    PartEmitter* emitter = nullptr;
    if (std::strcmp(update, "Fountain") == 0) {
        emitter = new FountainEmitter(partNode, partOwner);
    } else if (std::strcmp(update, "Explosion") == 0) {
        emitter = new ExplosionEmitter(partNode, partOwner);
        // The record is kept so that the destructor can remove it. The data pointer goes in as a
        // PartEmitter*, the same type OnDetonate casts back to; the two must stay in step.
        if (partOwner != nullptr)
            emitter->detonateCallback =
                partOwner->RegisterCallback(&ExplosionEmitter::OnDetonate, "Detonate", emitter);
    } else if (std::strcmp(update, "Single") == 0) {
        emitter = new SingleEmitter(partNode, partOwner);
    } else {
        emitter = new LightningEmitter(partNode, partOwner);
    }
    emitter->owner = partOwner;
    // Called here and not from the constructor, since a virtual call during base construction
    // would miss LightningEmitter's override.
    emitter->Initialise();
    return emitter;
}

MdlNodeEmitter* PartEmitter::EmitterNode() const { return MdlNode::AsEmitter(node); }

uint32_t PartEmitter::Flags() const {
    const MdlNodeEmitter* emitterNode = EmitterNode();
    return emitterNode != nullptr ? emitterNode->emitterFlags : 0;
}

bool PartEmitter::HasChunks() const {
    const MdlNodeEmitter* emitterNode = EmitterNode();
    return emitterNode != nullptr && emitterNode->chunkName[0] != '\0';
}

float PartEmitter::ObjectScale() const { return owner != nullptr ? owner->scale : 1.0f; }

// Reads the byte at the lowest address, not the float's value. On a little-endian machine 1.0f is
// stored as 00 00 80 3F, so this gives 0 although the float is not zero.
uint8_t PartEmitter::DetonateByte() const {
    uint8_t bytes[sizeof detonate];
    std::memcpy(bytes, &detonate, sizeof detonate);
    return bytes[0];
}

// Replaces the first byte and keeps the other bytes as the controller left them, so the float may
// end up as a tiny odd number that is meaningful only through DetonateByte.
void PartEmitter::SetDetonateByte(uint8_t value) {
    uint8_t bytes[sizeof detonate];
    std::memcpy(bytes, &detonate, sizeof detonate);
    bytes[0] = value;
    std::memcpy(&detonate, bytes, sizeof detonate);
}

ControllerField PartEmitter::FindKindControllerField(uint32_t code, int valueCount) {
    struct Entry {
        uint32_t code;
        float* values;
        int count;
    };
    // The table holds addresses inside this emitter, so it is built anew on each call. Colour
    // entries point at x with a count of 3 and rely on x, y and z lying next to each other.
    const Entry entries[] = {
        {kEmitterCodeAlphaEnd, &alphaEnd, 1},
        {kEmitterCodeAlphaStart, &alphaStart, 1},
        {kEmitterCodeBirthrate, &birthrate, 1},
        {kEmitterCodeBounceCo, &bounceCo, 1},
        {kEmitterCodeColorEnd, &colorEnd.x, 3},
        {kEmitterCodeColorStart, &colorStart.x, 3},
        {kEmitterCodeCombineTime, &combineTime, 1},
        {kEmitterCodeDrag, &drag, 1},
        {kEmitterCodeFps, &fps, 1},
        {kEmitterCodeFrameEnd, &frameEnd, 1},
        {kEmitterCodeFrameStart, &frameStart, 1},
        {kEmitterCodeGrav, &grav, 1},
        {kEmitterCodeLifeExp, &lifeExp, 1},
        {kEmitterCodeMass, &mass, 1},
        {kEmitterCodeP2PBezier2, &p2pBezier2, 1},
        {kEmitterCodeP2PBezier3, &p2pBezier3, 1},
        {kEmitterCodeParticleRot, &particleRot, 1},
        {kEmitterCodeRandVel, &randVel, 1},
        {kEmitterCodeSizeStart, &sizeStart, 1},
        {kEmitterCodeSizeEnd, &sizeEnd, 1},
        {kEmitterCodeSizeStartY, &sizeStartY, 1},
        {kEmitterCodeSizeEndY, &sizeEndY, 1},
        {kEmitterCodeSpread, &spread, 1},
        {kEmitterCodeThreshold, &threshold, 1},
        {kEmitterCodeVelocity, &velocity, 1},
        {kEmitterCodeXSize, &xSize, 1},
        {kEmitterCodeYSize, &ySize, 1},
        {kEmitterCodeBlurLength, &blurLength, 1},
        {kEmitterCodeLightningDelay, &lightningDelay, 1},
        {kEmitterCodeLightningRadius, &lightningRadius, 1},
        {kEmitterCodeLightningScale, &lightningScale, 1},
        {kEmitterCodeDetonate, &detonate, 1},
        {kEmitterCodeAlphaMid, &alphaMid, 1},
        {kEmitterCodeColorMid, &colorMid.x, 3},
        {kEmitterCodeSizeMid, &sizeMid, 1},
        {kEmitterCodeSizeMidY, &sizeMidY, 1},
    };
    // A matching code ends the search even when the value count is wrong; the empty field from
    // FloatField is then the answer.
    for (const Entry& entry : entries)
        if (entry.code == code) return FloatField(entry.values, entry.count, valueCount);
    switch (code) {
        case kEmitterCodePercentStart:
            return ByteField(&percentStart, valueCount);
        case kEmitterCodePercentMid:
            return ByteField(&percentMid, valueCount);
        case kEmitterCodePercentEnd:
            return ByteField(&percentEnd, valueCount);
        default:
            return {};
    }
}

// The axes are the columns of the rotation matrix, which holds only for a unit quaternion; nothing
// is normalised here. A quarter turn about Z (w and z about 0.7071) gives axisX (0, 1, 0) and
// axisY (-1, 0, 0).
void PartEmitter::ComputeAxes() {
    const Quaternion& q = worldOrientation;
    axisX = Vector{1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z), 2.0f * (q.x * q.z - q.w * q.y)};
    axisY = Vector{2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x)};
    axisZ = Vector{2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)};
}

void PartEmitter::Initialise() {
    MdlNodeEmitter* emitterNode = EmitterNode();
    drawRoutine = &PartEmitter::DrawBillboards;
    struct RenderWord {
        const char* word;
        int mode;
        DrawRoutine routine;
    };
    const RenderWord renderWords[] = {
        {"Normal", kRenderModeNormal, nullptr},
        {"Billboard_to_World_Z", kRenderModeBillboardToWorldZ, nullptr},
        {"Billboard_to_Local_Z", kRenderModeBillboardToLocalZ, nullptr},
        {"Linked", kRenderModeLinked, &PartEmitter::DrawLinked},
        {"Aligned_to_World_Z", kRenderModeAlignedToWorldZ, nullptr},
        {"Aligned_to_Particle_Dir", kRenderModeAlignedToParticleDir, nullptr},
        {"Motion_Blur", kRenderModeMotionBlur, &PartEmitter::DrawMotionBlur},
    };
    // A render word that is not in the table leaves this mode and the billboard routine in place.
    renderMode = kRenderModeNone;
    if (emitterNode != nullptr) {
        for (const RenderWord& word : renderWords) {
            if (std::strcmp(emitterNode->render, word.word) != 0) continue;
            renderMode = word.mode;
            if (word.routine != nullptr) drawRoutine = word.routine;
            break;
        }
    }
    // Comes after the render words so that a chunk model wins over the linked and motion blur
    // routines; renderMode still keeps the word's value.
    if (HasChunks()) drawRoutine = &PartEmitter::DrawChunks;
    // Makes the next Advance take fresh anchors before it steps.
    started = 0;
    lifeParameter = kLifeByAge;
    motionRoutine = &PartEmitter::MoveParticles;
    if (HasFlag(kEmitterFlagP2P)) {
        // The null test keeps a second Initialise from registering the event twice, which would
        // lose the first record.
        if (owner != nullptr && targetCallback == nullptr)
            targetCallback = owner->RegisterCallback(&PartEmitter::OnEmitterTarget, "_EmitterTarget", this);
        // The Bezier flag counts only together with the P2P flag; alone it leaves the plain motion
        // routine.
        motionRoutine =
            HasFlag(kEmitterFlagP2PBezier) ? &PartEmitter::MoveParticlesBezier : &PartEmitter::MoveParticlesToTarget;
    }
    const char* blend = emitterNode != nullptr ? emitterNode->blend : "";
    if (std::strcmp(blend, "Normal") == 0)
        blendMode = kEmitterBlendNormal;
    else if (std::strcmp(blend, "Punch-Through") == 0)
        blendMode = kEmitterBlendPunchThrough;
    else
        blendMode = kEmitterBlendAdditive;
    // Initialise may find a material from an earlier run, so that one is freed before it is
    // replaced.
    delete material;
    material = new Material();
    if (emitterNode != nullptr) material->InitFromPart(*emitterNode);
    spawnClock = 0.0f;
    trailRemainder = Vector{};
    kindTimer = 0.0f;
    GetWorldTransform(&worldPosition, &worldOrientation);
    // Previous and current start out equal, so there is no apparent travel from a stale position.
    previousPosition = worldPosition;
    previousOrientation = worldOrientation;
    ComputeAxes();
}

void PartEmitter::Advance(float dt) {
    // A longer frame is cut, not split into steps: 2 seconds advance the emitter by 0.5.
    if (dt > kMaxFrameTime) dt = kMaxFrameTime;
    const bool inheritLocal = HasFlag(kEmitterFlagInheritLocal);
    const bool inheritPart = HasFlag(kEmitterFlagInheritPart);
    Vector delta;
    // How far the object has moved since the anchor was taken. On the first step there is no
    // anchor yet, so the difference is not formed.
    if (inheritLocal && owner != nullptr && started != 0) delta = owner->GetPosition() - anchorPosition;
    if (started == 0) {
        GetWorldTransform(&worldPosition, &worldOrientation);
        if (owner != nullptr && (inheritPart || inheritLocal)) {
            anchorPosition = owner->GetPosition();
            anchorOrientation = owner->GetOrientation();
        }
        // Written after the object's anchor so that the part's own transform wins when both
        // inherit flags are set.
        if (inheritPart) {
            anchorPosition = worldPosition;
            anchorOrientation = worldOrientation;
        }
        started = 1;
    }
    // The old transform must be saved before the refresh below, or the step would see no emitter
    // movement.
    previousPosition = worldPosition;
    // Takes the object's own motion out of the emitter's travel. If the object went from x 10 to
    // 12 and carried the emitter from 15 to 17, the previous x becomes 17 and the travel is zero.
    if (inheritLocal) previousPosition += delta;
    previousOrientation = worldOrientation;
    if (owner != nullptr) GetWorldTransform(&worldPosition, &worldOrientation);
    // The axes depend on the orientation just fetched and must be current before the kind's step
    // runs.
    ComputeAxes();
    Update(dt);
}

void PartEmitter::OnEmitterTarget(CVeyObject*, const char*, void* data) {
    auto* emitter = static_cast<PartEmitter*>(data);
    if (emitter == nullptr) return;
    PartReference* reference = nullptr;
    // Only direct children are searched, and the first reference among them decides.
    for (Part* child : emitter->children) {
        reference = child->AsReference();
        if (reference != nullptr) break;
    }
    if (reference == nullptr) {
        // The record was registered on the emitter's own object.
        if (emitter->owner != nullptr && emitter->targetCallback != nullptr)
            emitter->owner->UnregisterCallback(emitter->targetCallback);
        // Cleared along with the record, or the destructor would unregister it again.
        emitter->targetCallback = nullptr;
        return;
    }
    Gob* target = reference->LiveObject();
    emitter->emitterTarget = target;
    // Pointer and watch are set together, also to null, so EmitterTargetObject never pairs a new
    // watch with an old target. A null target leaves reach as it was.
    emitter->targetWatch = target;
    if (target == nullptr) return;
    Vector position;
    emitter->GetWorldTransform(&position, nullptr);
    const Vector targetPosition = target->GetPosition();
    emitter->reach = (targetPosition - position).Magnitude();
    if (LightningEmitter* lightning = emitter->AsLightning()) {
        // Both values are measured from worldPosition, the transform stored by the last Initialise
        // or Advance, whereas reach above uses a freshly fetched position.
        lightning->targetOffset = targetPosition - emitter->worldPosition;
        lightning->followOrigin = emitter->worldPosition;
    }
}

// Tries three sources in order: a fixed reach for models with the lowest classification bit, the
// distance to a live target, and else an estimate of how far particles can travel.
void PartEmitter::ComputeReach() {
    if (owner != nullptr && owner->model != nullptr && (owner->model->classification & 1) != 0) {
        reach = kEffectReach;
        return;
    }
    Vector position;
    GetWorldTransform(&position, nullptr);
    if (Gob* target = EmitterTargetObject(this)) {
        reach = (target->GetPosition() - position).Magnitude();
        return;
    }
    // The absolute value lets a negative mass, which turns the pull around, widen the reach as
    // well.
    const float g = std::fabs(mass * kGravity);
    const float w = windManager ? windManager->globalWind.Magnitude() : 0.0f;
    // Speed times life plus half the acceleration times life squared. With velocity 2, randVel 1,
    // no wind, life 2 and mass 0.5, that is 6 + 9.81 = 15.81.
    reach = (velocity + randVel + w) * lifeExp + lifeExp * (lifeExp * g * 0.5f);
    auto largest = [](float a, float b, float c) { return std::fmax(a, std::fmax(b, c)); };
    const float hx = largest(sizeStart, sizeEnd, sizeMid) * 0.5f;
    float hy = largest(sizeStartY, sizeEndY, sizeMidY) * 0.5f;
    // Without a Y size the particle counts as square: a largest size of 2 gives half sizes 1 and
    // 1, adding about 1.41.
    if (hy <= 0.0f) hy = hx;
    reach += std::sqrt(hx * hx + hy * hy);
    for (Particle* particle : liveParticles) {
        ChunkyParticle* chunky = particle->AsChunky();
        // The first particle without a chunk ends the scan, so the live list is taken to hold one
        // sort only.
        if (chunky == nullptr) break;
        Gob* chunk = chunky->LiveChunk();
        if (chunk == nullptr) continue;
        Vector centre;
        float radius = 0.0f;
        chunk->GetBoundingSphere(&centre, &radius);
        const float extent = (chunk->GetPosition() - position).Magnitude() + radius;
        // Chunks can only raise the estimate: one 20 away with radius 3 lifts 15.81 to 23.
        if (extent > reach) reach = extent;
    }
}

// The kind is set here because the base default is Fountain, which is also why FountainEmitter can
// simply inherit its constructor.
ExplosionEmitter::ExplosionEmitter(MdlNode* partNode, Gob* partOwner) : PartEmitter(partNode, partOwner) {
    kind = EmitterKind::Explosion;
}

// Only sets the trigger byte and spawns nothing itself; a null data pointer is ignored.
void ExplosionEmitter::OnDetonate(CVeyObject*, const char*, void* data) {
    if (auto* emitter = static_cast<PartEmitter*>(data)) emitter->SetDetonateByte(1);
}

SingleEmitter::SingleEmitter(MdlNode* partNode, Gob* partOwner) : PartEmitter(partNode, partOwner) {
    kind = EmitterKind::Single;
}

LightningEmitter::LightningEmitter(MdlNode* partNode, Gob* partOwner) : PartEmitter(partNode, partOwner) {
    kind = EmitterKind::Lightning;
    lightningScale = 0.0f;
}

void LightningEmitter::Initialise() {
    // Must run first: it resets lifeParameter to age, which would undo the setting at the end, and
    // it may already have registered the target event, hence the null test below.
    PartEmitter::Initialise();
    lifeExp = 1.0f;
    // A lightning bolt always needs its target, p2p or not.
    if (owner != nullptr && targetCallback == nullptr)
        targetCallback = owner->RegisterCallback(&PartEmitter::OnEmitterTarget, "_EmitterTarget", this);
    lifeParameter = kLifeByIndex;
}
