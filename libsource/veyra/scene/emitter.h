#pragma once

// Particle emitters: the render part of an emitter node, its four kinds
// (fountain, explosion, single, lightning) and its particles. An emitter
// spawns, moves and retires its particles once per frame (Advance) and draws
// them through the draw routine its node's words chose.

#include <cstdint>

#include "veylist/list.h"
#include "veylist/safepointer.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"
#include "veyra/scene/part.h"

class CVeyObject;
class WindManager;
struct CallBack;
struct Gob;
struct MdlNodeEmitter;
struct TileData;
struct Particle;
struct ChunkyParticle;
struct PartEmitter;
struct LightningEmitter;

// Flag bits of the emitter node's flag keywords.
inline constexpr uint32_t kEmitterFlagP2P = 0x1;
inline constexpr uint32_t kEmitterFlagP2PBezier = 0x2;  // "p2p_sel"
inline constexpr uint32_t kEmitterFlagAffectedByWind = 0x4;
inline constexpr uint32_t kEmitterFlagTinted = 0x8;  // "m_isTinted"
inline constexpr uint32_t kEmitterFlagBounce = 0x10;
inline constexpr uint32_t kEmitterFlagRandomFrame = 0x20;  // "random"
inline constexpr uint32_t kEmitterFlagInherit = 0x40;
inline constexpr uint32_t kEmitterFlagInheritVelocity = 0x80;  // "inheritvel"
inline constexpr uint32_t kEmitterFlagInheritLocal = 0x100;
inline constexpr uint32_t kEmitterFlagSplat = 0x200;
inline constexpr uint32_t kEmitterFlagInheritPart = 0x400;

// Controller codes of the emitter settings (the model formats fix them).
inline constexpr uint32_t kEmitterCodeAlphaEnd = 80;
inline constexpr uint32_t kEmitterCodeAlphaStart = 84;
inline constexpr uint32_t kEmitterCodeBirthrate = 88;
inline constexpr uint32_t kEmitterCodeBounceCo = 92;
inline constexpr uint32_t kEmitterCodeColorEnd = 96;
inline constexpr uint32_t kEmitterCodeColorStart = 108;
inline constexpr uint32_t kEmitterCodeCombineTime = 120;
inline constexpr uint32_t kEmitterCodeDrag = 124;
inline constexpr uint32_t kEmitterCodeFps = 128;
inline constexpr uint32_t kEmitterCodeFrameEnd = 132;
inline constexpr uint32_t kEmitterCodeFrameStart = 136;
inline constexpr uint32_t kEmitterCodeGrav = 140;
inline constexpr uint32_t kEmitterCodeLifeExp = 144;
inline constexpr uint32_t kEmitterCodeMass = 148;
inline constexpr uint32_t kEmitterCodeP2PBezier2 = 152;
inline constexpr uint32_t kEmitterCodeP2PBezier3 = 156;
inline constexpr uint32_t kEmitterCodeParticleRot = 160;
inline constexpr uint32_t kEmitterCodeRandVel = 164;
inline constexpr uint32_t kEmitterCodeSizeStart = 168;
inline constexpr uint32_t kEmitterCodeSizeEnd = 172;
inline constexpr uint32_t kEmitterCodeSizeStartY = 176;
inline constexpr uint32_t kEmitterCodeSizeEndY = 180;
inline constexpr uint32_t kEmitterCodeSpread = 184;
inline constexpr uint32_t kEmitterCodeThreshold = 188;
inline constexpr uint32_t kEmitterCodeVelocity = 192;
inline constexpr uint32_t kEmitterCodeXSize = 196;
inline constexpr uint32_t kEmitterCodeYSize = 200;
inline constexpr uint32_t kEmitterCodeBlurLength = 204;
inline constexpr uint32_t kEmitterCodeLightningDelay = 208;
inline constexpr uint32_t kEmitterCodeLightningRadius = 212;
inline constexpr uint32_t kEmitterCodeLightningScale = 216;
inline constexpr uint32_t kEmitterCodeDetonate = 228;
inline constexpr uint32_t kEmitterCodeAlphaMid = 464;
inline constexpr uint32_t kEmitterCodeColorMid = 468;
inline constexpr uint32_t kEmitterCodePercentStart = 480;
inline constexpr uint32_t kEmitterCodePercentMid = 481;
inline constexpr uint32_t kEmitterCodePercentEnd = 482;
inline constexpr uint32_t kEmitterCodeSizeMid = 484;
inline constexpr uint32_t kEmitterCodeSizeMidY = 488;

enum class EmitterKind : uint8_t { Fountain, Explosion, Single, Lightning };

// The node's "render" word; None draws like Normal.
enum EmitterRenderMode : int {
    kRenderModeNone = 0,
    kRenderModeNormal = 1,
    kRenderModeBillboardToLocalZ = 2,
    kRenderModeBillboardToWorldZ = 3,
    kRenderModeLinked = 4,
    kRenderModeAlignedToWorldZ = 5,
    kRenderModeAlignedToParticleDir = 8,
    kRenderModeMotionBlur = 9,
};

// The node's "blend" word.
enum EmitterBlendMode : int {
    kEmitterBlendNormal = 0,
    kEmitterBlendPunchThrough = 1,
    kEmitterBlendAdditive = 2,
};

// How a particle's life fraction is found (`lifeParameter`).
inline constexpr int16_t kLifeByIndex = 6;  // index along the live list (lightning)
inline constexpr int16_t kLifeByAge = 7;

// The most particles one emitter keeps alive: far above any real effect, it
// bounds the memory and the shared vertex buffer that data can ask for; the
// live list of every kind stays within it.
inline constexpr int kMaxLiveParticles = 16384;

// rand() % k for a k that comes from data: the number is always drawn, so the
// sequence of draws stays the same, and a k of 0 or below gives 0.
int RandomModulo(int k);

struct Particle {
    // Position and vectors zero, orientation identity, then this class's Init (dt, 1).
    Particle(PartEmitter* owner, float dt);
    virtual ~Particle() = default;
    Particle(const Particle&) = delete;
    Particle& operator=(const Particle&) = delete;

    virtual ChunkyParticle* AsChunky() { return nullptr; }
    // Restarts the particle at the emitter; scale is the object's scale.
    virtual void Init(float dt, float scale);

    // Steps of Init: a random place in the spawn rectangle (hundredths of a
    // unit times 100), the emitter's motion taken over, the spread cone.
    void PlaceInRect(int xs, int ys);
    void InheritVelocity(float dt);
    void ApplySpread();

    PartEmitter* emitter = nullptr;  // not owned
    Vector position;
    float rotation = 0.0f;  // spin angle, radians
    float inheritedSpeed = 0.0f;
    Vector inheritedDirection;  // unit or zero
    Quaternion orientation;
    int frame = 0;  // texture frame
    float frameAge = 0.0f;  // age at the last texture frame step
    Vector emitDirection;  // Z axis of the orientation at spawn; the surface normal once stuck
    Vector velocity;
    Vector previousPosition;  // position at spawn, moved by inheritance and the blur tail
    uint8_t stuck = 0;
    float age = 0.0f;
};

// A particle that carries a small engine object made from the node's "chunkName".
struct ChunkyParticle : Particle {
    ChunkyParticle(PartEmitter* owner, float dt);
    ~ChunkyParticle() override;
    ChunkyParticle* AsChunky() override { return this; }
    void Init(float dt, float scale) override;

    // The chunk object while it lives (it can be deleted by whoever deletes all objects).
    Gob* LiveChunk() const;

    Gob* chunk = nullptr;  // owned
    SafePointer<CVeyObject> chunkWatch;
};

struct PartEmitter : Part {
    using MotionRoutine = void (PartEmitter::*)(float dt);
    using DrawRoutine = void (PartEmitter::*)();

    PartEmitter(MdlNode* partNode, Gob* partOwner);
    ~PartEmitter() override;

    // The create-part operation of emitter nodes: the kind the node's "update"
    // word names (exactly; any other word makes a lightning emitter), initialised.
    static Part* CreateFromNode(MdlNode* partNode, Gob* partOwner);

    PartEmitter* AsEmitter() override { return this; }
    ControllerField FindKindControllerField(uint32_t code, int valueCount) override;

    virtual void Initialise();
    // The kind's step.
    virtual void Update(float dt) { (void)dt; }
    virtual LightningEmitter* AsLightning() { return nullptr; }
    EmitterKind Kind() const { return kind; }

    // The per-frame driver: caps the frame time, moves the anchors and the
    // world transform along, then runs the kind's step.
    void Advance(float dt);
    // Recomputes `reach` from the settings, the wind and the target.
    void ComputeReach();
    // Draws the particles with the draw routine the node's words chose.
    void DrawParticles() { (this->*drawRoutine)(); }

    // "_EmitterTarget": takes the object of the first reference child as target.
    static void OnEmitterTarget(CVeyObject* object, const char* event, void* data);

    // Spawning and motion steps. Taking gives a pooled or new particle, or null
    // at the live bound; spawning takes, initialises, appends and gives a random
    // frame to up to n particles and returns how many it spawned.
    Particle* TakeParticle(float dt);
    int SpawnParticles(int n, float dt, float scale);
    void RetireParticles(float dt);
    void RandomizeFrame(Particle* particle);
    // Blur tails and spin of the live particles, last first.
    void UpdateParticleHousekeeping(float dt);
    // How far a blur tail moves towards its position in dt (1 without a lag).
    float BlurFactor(float dt) const;
    void StepSpin(Particle* particle, float dt);
    void RunMotion(float dt);
    bool TestParticleHit(Particle* particle, const Vector& from, const Vector& to);
    void StickParticle(Particle* particle, const Vector& normal);
    void BounceTowardsTarget(Particle* particle, const Vector& old);
    // The anchors after a motion step; the target routine takes the part
    // anchor's orientation from the object.
    void UpdateAnchors(bool partOrientationFromObject);
    void MoveParticles(float dt);
    void MoveParticlesBezier(float dt);
    void MoveParticlesToTarget(float dt);
    void ComputeAxes();

    // Drawing.
    void DrawBillboards();
    void DrawLinked();
    void DrawMotionBlur();
    void DrawChunks();
    void AnimateFrames(float period);
    float TileFade();
    float ObjectAlpha();

    // The node as an emitter node; null for a node of another kind.
    MdlNodeEmitter* EmitterNode() const;
    // The node's flag bits (0 without an emitter node).
    uint32_t Flags() const;
    bool HasFlag(uint32_t bit) const { return (Flags() & bit) != 0; }
    // Whether the node names a chunk model.
    bool HasChunks() const;
    // The object's scale, 1 without object.
    float ObjectScale() const;
    // The explosion trigger is the first byte of the "detonate" field.
    uint8_t DetonateByte() const;
    void SetDetonateByte(uint8_t value);

    EmitterKind kind = EmitterKind::Fountain;
    int blendMode = kEmitterBlendNormal;
    // Controller-fed settings.
    float alphaEnd = 0.0f;
    float alphaStart = 0.0f;
    float birthrate = 0.0f;
    float bounceCo = 0.0f;
    Vector colorEnd;
    Vector colorStart;
    float combineTime = 0.0f;
    float drag = 0.0f;
    float fps = 0.0f;
    float frameEnd = 0.0f;
    float frameStart = 0.0f;
    float grav = 0.0f;
    float lifeExp = 0.0f;
    float mass = 0.0f;
    float p2pBezier2 = 0.0f;
    float p2pBezier3 = 0.0f;
    float particleRot = 0.0f;
    float randVel = 0.0f;
    float sizeStart = 0.0f;
    float sizeEnd = 0.0f;
    float sizeStartY = 0.0f;
    float sizeEndY = 0.0f;
    float spread = 0.0f;
    float threshold = 0.0f;
    float velocity = 0.0f;
    float xSize = 0.0f;
    float ySize = 0.0f;
    float blurLength = 1.0f;
    float lightningDelay = 0.0f;
    float lightningRadius = 0.0f;
    float lightningScale = 0.0f;
    float detonate = 0.0f;  // a flag slot: only its first byte counts
    float alphaMid = 0.0f;
    Vector colorMid;
    uint8_t percentStart = 255;  // 255: only the start and end keys are used
    uint8_t percentMid = 255;
    uint8_t percentEnd = 255;
    float sizeMid = 0.0f;
    float sizeMidY = 0.0f;

    TileData* tile = nullptr;  // not owned; set when the scene files a tile's parts
    Vector anchorPosition;
    Quaternion anchorOrientation;
    CallBack* targetCallback = nullptr;  // the object's record, null when none
    CallBack* detonateCallback = nullptr;  // an explosion's "Detonate" record on its object
    List<Particle*> sparePool;  // owned; retired particles for reuse
    Vector axisX;
    Vector axisY;
    Vector axisZ;  // the emission direction
    Vector trailRemainder;  // travelled path not yet covered by trail spawning
    MotionRoutine motionRoutine = &PartEmitter::MoveParticles;
    Quaternion previousOrientation;
    List<Particle*> liveParticles;  // owned; oldest first
    float spawnClock = 0.0f;
    Vector previousPosition;
    int renderMode = kRenderModeNone;
    DrawRoutine drawRoutine = &PartEmitter::DrawBillboards;
    Gob* emitterTarget = nullptr;  // not owned
    // Cleared when the target dies.
    SafePointer<CVeyObject> targetWatch;
    float kindTimer = 0.0f;  // explosion: 1 after a detonating step; lightning: seconds since the strike
    int16_t lifeParameter = kLifeByAge;
    Quaternion worldOrientation;
    Vector worldPosition;
    CHitInfo* hitQuery = nullptr;  // owned
    SafePointer<WindManager> windManager;
    uint8_t started = 0;
    float reach = 1.0f;
    Vector sceneFilePosition;  // where the scene filed a static emitter
};

struct FountainEmitter : PartEmitter {
    using PartEmitter::PartEmitter;
    void Update(float dt) override;
};

struct ExplosionEmitter : PartEmitter {
    ExplosionEmitter(MdlNode* partNode, Gob* partOwner);
    void Update(float dt) override;
    // "Detonate": sets the trigger of the explosion given as data.
    static void OnDetonate(CVeyObject* object, const char* event, void* data);
};

struct SingleEmitter : PartEmitter {
    SingleEmitter(MdlNode* partNode, Gob* partOwner);
    void Update(float dt) override;
};

struct LightningEmitter : PartEmitter {
    LightningEmitter(MdlNode* partNode, Gob* partOwner);
    void Initialise() override;
    void Update(float dt) override;
    LightningEmitter* AsLightning() override { return this; }
    // One recursive step of a strike: displaces point `index` between its neighbours `span` away.
    void Subdivide(int index, int span, int depth, const Vector& side1, const Vector& side2, float scale);

    Vector targetOffset;  // target position minus worldPosition, as last followed
    Vector followOrigin;  // worldPosition at the same moment
};

// The emitter's target while it lives, else null.
Gob* EmitterTargetObject(PartEmitter* emitter);

// The particle pass around the emitter draws of one frame.
void BeginParticlePass();
void EndParticlePass();
