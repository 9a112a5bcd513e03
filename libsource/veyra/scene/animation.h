#pragma once

// Animation playback: the running animations of an object and the look-at
// animation that turns a part toward another object.

#include <cstdint>

#include "veylist/safepointer.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

class CVeyObject;
struct Animation;
struct Gob;
struct MdlNode;
struct Part;

// Play flags of Gob::PlayAnimation.
enum AnimFlags : int {
    AnimOnce = 0x1,
    AnimNoTransition = 0x2,
    AnimLoopEvents = 0x4,
    AnimOverlay = 0x8,
    AnimSync = 0x10,
    AnimQueued = 0x20,
    AnimNoReuse = 0x40,
    AnimStop = 0x80,
    AnimReportKeys = 0x100,
    AnimFinish = 0x200,
};

struct AnimRun {
    explicit AnimRun(Animation* played) : animation(played) {}

    Animation* animation = nullptr;  // owned by its model
    float speed = 1.0f;
    int flags = 0;
    float previousTime = 0.0f;
    float time = 0.0f;
    float weight = 1.0f;
    float transitionTime = 0.0f;
    float scale = 1.0f;
    int done = 0;
};

// Base of code-driven animations.
struct CustomAnimation {
    virtual ~CustomAnimation();
    virtual bool IsRunning() = 0;
    virtual void Stop() = 0;
    virtual void Update(float seconds) = 0;

    uint8_t stopFlag = 0;
    Animation* animation = nullptr;  // owned
    AnimRun* run = nullptr;          // not owned
};

struct LookAtAnimation : CustomAnimation {
    // Takes its run out of the looking object's list; the caller deletes the run.
    ~LookAtAnimation() override;
    bool IsRunning() override;
    void Stop() override;
    void Update(float seconds) override;
    virtual void Build();

    SafePointer<CVeyObject> target;
    Gob* lookingObject = nullptr;
    Part* targetPart = nullptr;
    Part* lookingPart = nullptr;
    float maxYaw = 0.0f;
    float maxPitch = 0.0f;
    float time = 0.0f;
    float maxDistance = 0.0f;
    float* secondKey = nullptr;
    float* firstKey = nullptr;
    uint8_t ended = 0;
};

// The record of a "ReportKey" event: one key passed by a run played with
// AnimReportKeys, or, with neither value, the rest of the frame time after
// the keys of one controller.
struct AnimKeyReport {
    float interval = 0.0f;  // seconds since the previous key (or the run's time before the frame)
    Vector* position = nullptr;
    Quaternion* orientation = nullptr;
    uint8_t isVector = 0;  // 1 for a position key, 0 for an orientation key
    float keyTime = 0.0f;
    int reserved = 0;
};

// The arguments of a node's Animate step.
struct AnimateArguments {
    float fromTime = 0.0f;
    float toTime = 0.0f;
    float weight = 1.0f;
};

// Runs the node's Animate step on the part (the node's installed step, else
// the controller evaluation).
void AnimateNode(MdlNode* node, Part* part, float fromTime, float toTime, float weight);
// The part tree and the node tree walked together.
void AnimatePartTree(Part* part, MdlNode* node, float fromTime, float toTime, float weight);

// The scale of the run being applied, read by the position keys.
extern float CurrentAnimationScale;
