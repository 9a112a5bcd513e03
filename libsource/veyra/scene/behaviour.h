/*
 * Gives an object one replaceable rule that decides each frame where it goes. The base Update runs
 * the objects in dependents first, then reports whether the owner still has this behaviour. The
 * attach kinds build on that step: they copy a part's world transform to the owner, and the
 * derived attach kinds then adjust the result. Text commands set the fields, and a line that a
 * derived attach kind doesn't know goes on to its base class. Because an update can delete the
 * owner or replace the behaviour, overrides keep local copies and check ownership again before
 * touching members.
 */
#pragma once

// Behaviours move one object (the owner) from others every frame: the attach
// kinds keep it on a part of a parent object, the camera follow swings a
// camera around a target.

#include "veylist/list.h"
#include "veylist/safepointer.h"
#include "veymath/vector.h"

class CVeyObject;
class CVeyBehaviorAttach;
class CVeyBehaviorCameraFollow;
class Scene;
struct CallBack;
struct Gob;
struct Part;

// Kind numbers of CVeyBehavior::GetKind.
inline constexpr int kBehaviourBase = 0;
// The numbers have gaps, so they identify a kind but can't index a table directly.
inline constexpr int kBehaviourAttach = 1001;
inline constexpr int kBehaviourAttachTranslate = 1002;
inline constexpr int kBehaviourAttachRotate = 1003;
inline constexpr int kBehaviourCameraFollow = 1005;
inline constexpr int kBehaviourAttachNoOrientation = 1008;
inline constexpr int kBehaviourAttachGUIScale = 1009;

class CVeyBehavior {
public:
    CVeyBehavior() = default;
    virtual ~CVeyBehavior();
    // Copying is off because dependents holds owning pointers; two copies would delete the same
    // entries twice.
    CVeyBehavior(const CVeyBehavior&) = delete;
    CVeyBehavior& operator=(const CVeyBehavior&) = delete;

    virtual void OnSceneChange(Scene* oldScene, Scene* newScene);
    virtual void UpdateScenes();
    // True when the owner still exists and still has this behaviour.
    virtual bool Update(float seconds);
    // Returns 1 when the line was taken and 0 when it is unknown; the base takes none.
    virtual int Command(const char* line);
    virtual int GetKind() { return kBehaviourBase; }
    // Null unless the object is an attach kind, so callers can test and convert in one call.
    virtual CVeyBehaviorAttach* AsAttach() { return nullptr; }
    virtual void* AsOther() { return nullptr; }
    virtual CVeyBehaviorCameraFollow* AsCameraFollow() { return nullptr; }

    // The list owns the SafePointer wrappers, not the objects they point to. Update removes an
    // entry once its object is gone.
    List<SafePointer<CVeyObject>*> dependents;  // owned
    // Not owned. With a null owner the base Update returns false at once.
    Gob* owner = nullptr;
};

class CVeyBehaviorAttach : public CVeyBehavior {
public:
    CVeyBehaviorAttach(Gob* attachedOwner, Gob* attachParent, Part* part);
    ~CVeyBehaviorAttach() override;

    void UpdateScenes() override;
    bool Update(float seconds) override;
    int Command(const char* line) override;
    int GetKind() override { return kBehaviourAttach; }
    CVeyBehaviorAttach* AsAttach() override { return this; }
    // Called when the parent reports a move, so the owner follows between frame updates too.
    virtual void UpdateDependentPosition();

    // Reads as null once the parent has died, which is how Update notices the loss.
    SafePointer<CVeyObject> parent;
    // A plain pointer that may outlive its part, so it is looked up in the parent's part tree
    // before use.
    Part* attachPart = nullptr;
    int reserved = 0;
    // Non-zero deletes the owner when the parent is gone; zero only ends the attachment.
    int dieWithoutParent = 0;
    CallBack* callbacks[6] = {};
};

class CVeyBehaviorAttachTranslate : public CVeyBehaviorAttach {
public:
    CVeyBehaviorAttachTranslate(Gob* attachedOwner, Gob* attachParent, Part* part);
    bool Update(float seconds) override;
    int Command(const char* line) override;
    int GetKind() override { return kBehaviourAttachTranslate; }

    // Measured along the owner's own axes after it has been placed, not along world axes.
    float m_vTranslation[3] = {0.0f, 0.0f, 0.0f};
};

class CVeyBehaviorAttachRotate : public CVeyBehaviorAttach {
public:
    CVeyBehaviorAttachRotate(Gob* attachedOwner, Gob* attachParent, Part* part);
    bool Update(float seconds) override;
    int Command(const char* line) override;
    int GetKind() override { return kBehaviourAttachRotate; }

    float m_vRotation[3] = {0.0f, 0.0f, 0.0f};  // degrees
};

class CVeyBehaviorAttachNoOrientation : public CVeyBehaviorAttach {
public:
    CVeyBehaviorAttachNoOrientation(Gob* attachedOwner, Gob* attachParent, Part* part);
    bool Update(float seconds) override;
    int GetKind() override { return kBehaviourAttachNoOrientation; }
};

class CVeyBehaviorAttachGUIScale : public CVeyBehaviorAttach {
public:
    CVeyBehaviorAttachGUIScale(Gob* attachedOwner, Gob* attachParent, Part* part);
    bool Update(float seconds) override;
    int GetKind() override { return kBehaviourAttachGUIScale; }
};

class CVeyBehaviorCameraFollow : public CVeyBehavior {
public:
    CVeyBehaviorCameraFollow(Gob* camera, Gob* followed);

    bool Update(float seconds) override;
    int Command(const char* line) override;
    int GetKind() override { return kBehaviourCameraFollow; }
    CVeyBehaviorCameraFollow* AsCameraFollow() override { return this; }
    Vector GetTargetPosition();

    // A SafePointer, so it doesn't keep the followed object alive.
    SafePointer<CVeyObject> target;
    float focus[3] = {0.0f, 0.0f, 0.0f};
    float offset[3] = {0.0f, 0.0f, 1.0f};
    float dist = 8.0f;
    float speed = 0.0f;
    float spring = 1.0f;
    float yaw = 0.0f;
    float turn = 0.0f;
    float pitch = 45.0f;
    float tilt = 0.0f;
    float clampyaw = 0.0f;
    float minyaw = 0.0f;
    float maxyaw = 360.0f;
    float clamppitch = 0.0f;
    float minpitch = 0.0f;
    float maxpitch = 360.0f;
    float clampdist = 0.0f;
    float mindist = 0.0f;
    float maxdist = 10.0f;
    float nonFPSturn = 0.0f;
    float nonFPStilt = 0.0f;
};
