// Attach behaviours: the owner sits on a part of its parent object and
// follows it, with an offset, a turn, without the part's orientation or in
// interface scale.

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "veyra/render/veyra.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/behaviour_internal.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/part.h"

using namespace behaviour_internal;

namespace {

// Indexes into the callbacks array of CVeyBehaviorAttach; a new slot needs a larger array there.
enum CallbackSlot { kAnyEvent, kDependentPosition, kColorShift, kIllumination, kRender, kViewVolume };

// Null comes back both for a null object and for one that isn't a Gob, so callers need a single
// test.
Gob* AsGob(CVeyObject* object) { return dynamic_cast<Gob*>(object); }

// Searches depth first and compares addresses only, so a part that no longer exists is never read
// through the pointer. A null part is never found.
bool TreeHolds(Part* root, const Part* part) {
    if (root == nullptr) return false;
    if (root == part) return true;
    for (Part* child : root->children)
        if (TreeHolds(child, part)) return true;
    return false;
}

// "diewithoutparent": an integer, or TRUE or FALSE in any case.
bool ReadFlag(const char* text, int* out) {
    int value = 0;
    // A number is tried first: " 1" gives 1 here, while " TRUE" fails the number scan and is read
    // as a word below.
    if (std::sscanf(text, "%d", &value) == 1) {
        *out = value;
        return true;
    }
    // Seven characters plus the terminator fill the buffer exactly, hence the width in %7s.
    char word[8] = {};
    if (std::sscanf(text, "%7s", word) != 1) return false;
    if (strcasecmp(word, "TRUE") == 0) {
        *out = 1;
        return true;
    }
    if (strcasecmp(word, "FALSE") == 0) {
        *out = 0;
        return true;
    }
    return false;
}

// The result says whether the keyword matched, not whether the values were good. "m_vRotation 10
// 20" returns true but leaves out unchanged, since the numbers go to a local array first and are
// copied only when all three were read.
bool ReadThreeFloats(const char* line, const char* keyword, float* out) {
    if (!IsCommand(line, keyword)) return false;
    float values[3];
    if (std::sscanf(CommandValue(line, keyword), "%f %f %f", &values[0], &values[1], &values[2]) != 3) return true;
    std::memcpy(out, values, sizeof values);
    return true;
}

// The parent's events, each registered with the behaviour or the owner as data.
void OnParentEvent(CVeyObject*, const char* event, void* data) {
    // This handler is registered for "*", so it picks its events by name and ignores the rest.
    if (strcasecmp(event, "UpdateScenes") == 0) {
        static_cast<CVeyBehaviorAttach*>(data)->UpdateScenes();
    } else if (strcasecmp(event, "Dying") == 0) {
        auto* behaviour = static_cast<CVeyBehaviorAttach*>(data);
        // Deleting the owner may take this behaviour with it, so nothing is read from data
        // afterwards.
        if (behaviour->dieWithoutParent != 0) delete behaviour->owner;
    }
}

void OnParentMoved(CVeyObject*, const char*, void* data) {
    static_cast<CVeyBehaviorAttach*>(data)->UpdateDependentPosition();
}

// Copies the parent's four colour components to an owner that inherits colour; inheritColor 0
// keeps the owner's own.
void OnParentColorShift(CVeyObject* parent, const char*, void* data) {
    auto* owner = static_cast<Gob*>(data);
    Gob* from = AsGob(parent);
    if (from == nullptr || owner->inheritColor == 0) return;
    owner->SetColorShift(from->colorShift[0], from->colorShift[1], from->colorShift[2], from->colorShift[3], true);
}

void OnParentIllumination(CVeyObject* parent, const char*, void* data) {
    auto* owner = static_cast<Gob*>(data);
    Gob* from = AsGob(parent);
    if (from == nullptr || owner->inheritColor == 0) return;
    owner->SetIllumination(from->illumination[0], from->illumination[1], from->illumination[2], true);
}

void OnParentRender(CVeyObject*, const char*, void* data) {
    auto* owner = static_cast<Gob*>(data);
    SafePointer<CVeyObject> alive(owner);
    // Zero seconds places the owner for this draw without advancing time. The update may delete
    // the owner, so the SafePointer is tested before rendering.
    if (owner->behaviour != nullptr) owner->behaviour->Update(0.0f);
    if (alive) owner->Render(true);
}

void OnParentViewVolume(CVeyObject* parent, const char*, void* data) {
    Gob* from = AsGob(parent);
    // Only ever marks the owner as visible; a parent outside the view volume leaves the owner's
    // state alone.
    if (from != nullptr && from->IsInViewVolume()) static_cast<Gob*>(data)->SetInViewVolume();
}

}  // namespace

// Both objects must be non-null. The owner is placed before the callbacks are registered, so none
// of them can run on a half-built attachment.
CVeyBehaviorAttach::CVeyBehaviorAttach(Gob* attachedOwner, Gob* attachParent, Part* part) {
    owner = attachedOwner;
    // Listing the parent as a dependent makes the base Update run it first, so the owner copies
    // this frame's transform and not the last one.
    dependents.Add(new SafePointer<CVeyObject>(attachParent));
    parent = attachParent;
    attachPart = part;
    owner->SetScene(nullptr);
    owner->SetScene(attachParent->scene);
    if (TreeHolds(attachParent->rootPart, attachPart)) attachPart->GetWorldTransform(&owner->position, &owner->orientation);
    // Handlers of the event may delete the owner or the parent. Leaving early then keeps the
    // callback slots null, which the destructor skips.
    SafePointer<CVeyObject> self(owner);
    owner->FireEvent("UpdateDependentPosition", nullptr);
    if (!self || !parent) return;
    attachParent->AddChild(owner);
    // The first two callbacks carry this behaviour as data and the others carry the owner, so they
    // must be unregistered before either goes away.
    callbacks[kAnyEvent] = attachParent->RegisterCallback(&OnParentEvent, "*", this);
    callbacks[kDependentPosition] = attachParent->RegisterCallback(&OnParentMoved, "UpdateDependentPosition", this);
    callbacks[kColorShift] = attachParent->RegisterCallback(&OnParentColorShift, "propagatecolorshift", owner);
    callbacks[kIllumination] = attachParent->RegisterCallback(&OnParentIllumination, "propagateillumination", owner);
    callbacks[kRender] = attachParent->RegisterCallback(&OnParentRender, "propagaterender", owner);
    callbacks[kViewVolume] = attachParent->RegisterCallback(&OnParentViewVolume, "propagateviewvolume", owner);
}

// If the parent is already gone there is no child link or callback left to undo, and the owner
// isn't touched.
CVeyBehaviorAttach::~CVeyBehaviorAttach() {
    Gob* parentObject = AsGob(parent.Get());
    if (parentObject == nullptr) return;
    owner->UpdateScale();
    // The owner may already hold a new behaviour. When that one attaches to the same parent, the
    // child link stays, because removing it would break the new attachment.
    CVeyBehavior* next = owner->behaviour;
    CVeyBehaviorAttach* nextAttach = next != nullptr && next != this ? next->AsAttach() : nullptr;
    if (nextAttach == nullptr || nextAttach->parent.Get() != parentObject) parentObject->RemoveChild(owner);
    for (CallBack*& callback : callbacks) {
        if (callback != nullptr) parentObject->UnregisterCallback(callback);
        callback = nullptr;
    }
}

void CVeyBehaviorAttach::UpdateScenes() {
    if (Gob* parentObject = AsGob(parent.Get())) owner->SetScene(parentObject->scene);
}

// Passes a move down a chain: if A is attached to B and B to C, C's event places B, and B's own
// event then places A. Firing comes last because a handler may delete the owner.
void CVeyBehaviorAttach::UpdateDependentPosition() {
    Gob* parentObject = AsGob(parent.Get());
    if (parentObject != nullptr && TreeHolds(parentObject->rootPart, attachPart))
        attachPart->GetWorldTransform(&owner->position, &owner->orientation);
    owner->FireEvent("UpdateDependentPosition", nullptr);
}

bool CVeyBehaviorAttach::Update(float seconds) {
    // Copied before the base step, which can destroy this behaviour and with it the owner field.
    Gob* const ownerObject = owner;
    if (!CVeyBehavior::Update(seconds)) return false;
    if (Gob* parentObject = AsGob(parent.Get())) {
        if (TreeHolds(parentObject->rootPart, attachPart))
            attachPart->GetWorldTransform(&ownerObject->position, &ownerObject->orientation);
    } else if (dieWithoutParent != 0) {
        delete ownerObject;
    } else {
        // The owner stays where it was and just loses its behaviour. This object may be gone
        // afterwards, so derived updates test StillOwns before using their members.
        ownerObject->SetBehaviour(nullptr);
    }
    return true;
}

// Returns 1 for the keyword even when the value can't be read; the flag then keeps its old value.
int CVeyBehaviorAttach::Command(const char* line) {
    if (!IsCommand(line, "diewithoutparent")) return 0;
    ReadFlag(CommandValue(line, "diewithoutparent"), &dieWithoutParent);
    return 1;
}

CVeyBehaviorAttachTranslate::CVeyBehaviorAttachTranslate(Gob* attachedOwner, Gob* attachParent, Part* part)
    : CVeyBehaviorAttach(attachedOwner, attachParent, part) {}

bool CVeyBehaviorAttachTranslate::Update(float seconds) {
    Gob* const ownerObject = owner;
    SafePointer<CVeyObject> self(ownerObject);
    if (!CVeyBehaviorAttach::Update(seconds)) return false;
    // Without its parent the behaviour may just have been removed.
    if (!StillOwns(self, ownerObject, this)) return true;
    // The offset turns with the owner: a translation of (0, 0, 2) moves it 2 units along its own z
    // axis, whichever way that points in the world.
    const Vector offset = Quaternion::Rotate(ownerObject->GetOrientation(),
                                             Vector(m_vTranslation[0], m_vTranslation[1], m_vTranslation[2]));
    Vector moved = ownerObject->GetPosition();
    moved += offset;
    ownerObject->SetPosition(moved);
    return true;
}

int CVeyBehaviorAttachTranslate::Command(const char* line) {
    if (ReadThreeFloats(line, "m_vTranslation", m_vTranslation)) return 1;
    return CVeyBehaviorAttach::Command(line);
}

CVeyBehaviorAttachRotate::CVeyBehaviorAttachRotate(Gob* attachedOwner, Gob* attachParent, Part* part)
    : CVeyBehaviorAttach(attachedOwner, attachParent, part) {}

bool CVeyBehaviorAttachRotate::Update(float seconds) {
    Gob* const ownerObject = owner;
    SafePointer<CVeyObject> self(ownerObject);
    if (!CVeyBehaviorAttach::Update(seconds)) return false;
    if (!StillOwns(self, ownerObject, this)) return true;
    // The stored components are passed in the order third, first, second, so a change to the array
    // layout must be matched here.
    const Quaternion turn = EulerDegreesToQuaternion(m_vRotation[2], m_vRotation[0], m_vRotation[1]);
    ownerObject->SetOrientation(Quaternion::Multiply(ownerObject->GetOrientation(), turn));
    return true;
}

int CVeyBehaviorAttachRotate::Command(const char* line) {
    if (ReadThreeFloats(line, "m_vRotation", m_vRotation)) return 1;
    return CVeyBehaviorAttach::Command(line);
}

CVeyBehaviorAttachNoOrientation::CVeyBehaviorAttachNoOrientation(Gob* attachedOwner, Gob* attachParent, Part* part)
    : CVeyBehaviorAttach(attachedOwner, attachParent, part) {}

bool CVeyBehaviorAttachNoOrientation::Update(float seconds) {
    Gob* const ownerObject = owner;
    SafePointer<CVeyObject> self(ownerObject);
    // The base step overwrites position and orientation together, so the orientation is saved
    // first and put back after; only the position follows the part.
    const Quaternion kept = ownerObject->orientation;
    if (!CVeyBehaviorAttach::Update(seconds)) return false;
    if (!StillOwns(self, ownerObject, this)) return true;
    ownerObject->orientation = kept;
    return true;
}

CVeyBehaviorAttachGUIScale::CVeyBehaviorAttachGUIScale(Gob* attachedOwner, Gob* attachParent, Part* part)
    : CVeyBehaviorAttach(attachedOwner, attachParent, part) {}

bool CVeyBehaviorAttachGUIScale::Update(float seconds) {
    Gob* const ownerObject = owner;
    SafePointer<CVeyObject> self(ownerObject);
    const bool answer = CVeyBehaviorAttach::Update(seconds);
    // Only the owner is used from here on, so it is enough that the owner lives, even if the
    // behaviour was removed.
    if (!self) return answer;
    const int32_t interfaceScale = VeyGetGuiScale();
    // Converts x and y to interface units: at scale 2, x = 100 becomes 50. z is kept, and a scale
    // below 1 changes nothing, which also avoids a division by zero.
    if (interfaceScale >= 1) {
        Vector placed = ownerObject->GetPosition();
        placed.x /= static_cast<float>(interfaceScale);
        placed.y /= static_cast<float>(interfaceScale);
        ownerObject->SetPosition(placed);
    }
    return answer;
}
