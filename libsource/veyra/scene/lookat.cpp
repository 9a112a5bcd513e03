// The look-at animation: an overlay run whose one orientation controller
// turns a part of the object toward a part of another object.

#include <algorithm>
#include <cmath>

#include "veymath/angles.h"
#include "veyra/model/modeldata.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/animation_internal.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/part.h"

namespace {

// Keeps a two-key orientation track pointed at a moving target. Gob::LookAt checks the parts, ends
// an earlier look-at, and has Build make a small animation tree whose run joins the object's list.
// Update then rewrites the two keys in place, from the part's present orientation to the clamped
// aim, and rewinds the run. Stopping is a flag that Update acts on, so Update must still be called
// after Stop for the run to be wound up.
constexpr float kMaxLookAngle = 89.0f;
constexpr float kTurnKeyTime = 0.25f;

// Compares addresses without reading through part, so Update can ask about a part that may already
// have been deleted.
bool TreeHolds(Part* root, const Part* part) {
    if (root == nullptr) return false;
    if (root == part) return true;
    for (Part* child : root->children)
        if (TreeHolds(child, part)) return true;
    return false;
}

void StoreKey(float* key, const Quaternion& q) {
    key[0] = q.x;
    key[1] = q.y;
    key[2] = q.z;
    key[3] = q.w;
}

// Ends the object's look-at: its run leaves the list and is deleted with it.
void EndLookAt(Gob* object) {
    LookAtAnimation* lookAt = object->lookAt;
    if (lookAt == nullptr) return;
    AnimRun* run = lookAt->run;
    if (run != nullptr) object->animRuns.Remove(run);
    // Cleared first so that the destructor does not take the run out of the list a second time.
    lookAt->run = nullptr;
    object->lookAt = nullptr;
    delete lookAt;
    delete run;
}

}  // namespace

CustomAnimation::~CustomAnimation() { MaxTree::Free(animation); }

LookAtAnimation::~LookAtAnimation() {
    if (lookingObject != nullptr && run != nullptr) lookingObject->animRuns.Remove(run);
    target = nullptr;
}

bool LookAtAnimation::IsRunning() { return run != nullptr && run->done == 0; }

void LookAtAnimation::Stop() { stopFlag = 1; }

void LookAtAnimation::Build() {
    animation = new Animation("LookAtAnimation");
    animation->length = time;
    animation->transTime = time;
    MdlNode* looking = new MdlNode("looking");
    looking->tree = animation;
    looking->index = lookingPart->nodeIndex;
    // Two key times, then two identity quaternions: row 0 lies at items 2 to 5 and row 1 at 6 to
    // 9, which is what timeIndex 0, dataIndex 2 and four columns describe.
    const float data[] = {0.0f, kTurnKeyTime, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    for (float value : data) looking->controllerData.Add(value);
    NewController turn;
    turn.type = kControllerOrientation;
    turn.rowCount = 2;
    turn.timeIndex = 0;
    turn.dataIndex = 2;
    turn.columns = 4;
    looking->controllers.Add(turn);
    // Taken after the last Add, since growing the array could move its items; nothing may be added
    // to controllerData from here on.
    firstKey = looking->controllerData.items + 2;
    secondKey = looking->controllerData.items + 6;
    MdlNode* top = looking;
    // Wraps the node in one parent per ancestor, so the tree mirrors the path from the object's
    // root part down to the turned part.
    for (Part* ancestor = lookingPart->parent; ancestor != nullptr; ancestor = ancestor->parent) {
        MdlNode* parentNode = new MdlNode("lookingParent");
        parentNode->tree = animation;
        parentNode->index = ancestor->nodeIndex;
        parentNode->children.Add(top);
        top->parent = parentNode;
        top = parentNode;
    }
    animation->root = top;
}

void LookAtAnimation::Update(float) {
    if (run == nullptr || lookingObject == nullptr) return;
    const bool partsThere = TreeHolds(lookingObject->rootPart, lookingPart);
    Gob* followed = target ? dynamic_cast<Gob*>(target.Get()) : nullptr;
    // Tested before the parts are read: a lost target, a target that is no Gob or a part gone from
    // its tree ends the look-at.
    if (followed == nullptr || !partsThere || !TreeHolds(followed->rootPart, targetPart)) {
        Stop();
    } else {
        const Vector a = lookingObject->position, b = followed->position;
        const Vector apart(b.x - a.x, b.y - a.y, b.z - a.z);
        if (apart.Magnitude() > maxDistance) Stop();
    }
    if (stopFlag != 0) {
        // The closing state is written once; later calls leave the run to play out.
        if (ended != 0) return;
        ended = 1;
        if (partsThere) {
            // Both keys take the present orientation, so the part is held where it is instead of
            // turning on.
            StoreKey(firstKey, lookingPart->orientation);
            StoreKey(secondKey, lookingPart->orientation);
        }
        run->previousTime = 0.0f;
        run->time = 0.0f;
        run->weight = 1.0f;
        run->flags = AnimOnce | AnimOverlay;
        animation->length = 0.0f;
        return;
    }
    StoreKey(firstKey, lookingPart->orientation);
    Vector lookPosition, targetPosition;
    Quaternion lookOrientation, targetOrientation;
    lookingPart->GetWorldTransform(&lookPosition, &lookOrientation);
    targetPart->GetWorldTransform(&targetPosition, &targetOrientation);
    const Vector forward = Quaternion::Rotate(lookOrientation, Vector(0.0f, 1.0f, 0.0f));
    const Vector d(targetPosition.x - lookPosition.x, targetPosition.y - lookPosition.y,
                   targetPosition.z - lookPosition.z);
    // Heights are dropped so that this turn is purely horizontal; pitch comes from the elevation
    // below.
    const Quaternion r = RotationBetweenVectors(Vector(forward.x, forward.y, 0.0f), Vector(d.x, d.y, 0.0f));
    float yaw = QuaternionYawDegrees(Quaternion::Multiply(r, lookingPart->orientation));
    // The z of a unit vector is the sine of its elevation: d = (0, 3, 4) gives 0.8, about 53
    // degrees, cut to 30 if maxPitch is 30. The clamp keeps rounding from pushing asin out of its
    // range.
    const float elevation = std::clamp(d.Normalized().z, -1.0f, 1.0f);
    float pitch = std::asin(elevation) * kRadiansToDegrees;
    yaw = std::clamp(yaw, -maxYaw, maxYaw);
    pitch = std::clamp(pitch, -maxPitch, maxPitch);
    StoreKey(secondKey, Quaternion::Multiply(EulerDegreesToQuaternion(yaw, 0.0f, 0.0f),
                                             EulerDegreesToQuaternion(0.0f, pitch, 0.0f)));
    run->previousTime = 0.0f;
    run->time = 0.0f;
    run->weight = 1.0f;
    run->done = 0;
}

void Gob::LookAt(CVeyObject* target, const char* targetPartName, const char* ownPartName, float maxYaw,
                 float maxPitch, float time, float maxDistance) {
    Part* targetPart = target != nullptr ? target->FindPart(targetPartName) : nullptr;
    Part* ownPart = FindPart(ownPartName);
    // Returns before EndLookAt, so a failed request leaves a running look-at untouched.
    if (targetPart == nullptr || ownPart == nullptr) return;
    EndLookAt(this);
    auto* created = new LookAtAnimation;
    created->target = target;
    created->lookingObject = this;
    created->targetPart = targetPart;
    created->lookingPart = ownPart;
    // The absolute value keeps the lower bound of Update's clamp below the upper; -120 becomes 89.
    created->maxYaw = std::min(std::fabs(maxYaw), kMaxLookAngle);
    created->maxPitch = std::min(std::fabs(maxPitch), kMaxLookAngle);
    created->time = std::fabs(time);
    created->maxDistance = std::fabs(maxDistance);
    created->Build();
    auto* run = new AnimRun(created->animation);
    run->time = 0.0f;
    // No weight until the first Update has replaced the identity keys from Build.
    run->weight = 0.0f;
    run->transitionTime = created->animation->transTime;
    run->flags = AnimOverlay;
    animRuns.InsertAt(0, run);
    created->run = run;
    lookAt = created;
}

void Gob::StopLookAt() {
    if (lookAt != nullptr) lookAt->Stop();
}
