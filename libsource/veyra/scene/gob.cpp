/*
 * Runs the life of a scene object, from its unique registered name to the teardown that gives back
 * its models, parts, callbacks and texture. A model supplies a tree of parts; callers reach a part
 * by name through FindPart, then move, hide, recolour, extend or delete it. UpdateScale passes the
 * object's scale down to attached children, and FireEvent tells the registered callbacks of
 * changes. Attaching or detaching a model sets a dirty flag, from which UpdateMaterialState later
 * works out the mesh and material facts again. SetScene moves the object between scenes and keeps
 * the scene, the behaviour and the listeners in step.
 */
#include "veyra/scene/gob.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "plat/sys/random.h"
#include "veyra/model/meshpostprocess.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/console.h"
#include "veyra/render/material.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/texture.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/vertexprimitive.h"

// The destructor resets this when the current camera itself dies, so it does not point at a
// deleted object.
Gob* CurrentCamera = nullptr;

namespace {

// One byte of the name array is kept for the terminator, which leaves 63 characters.
constexpr int kMaxNameLength = Gob::kNameSize - 1;
// Longest animation-model name: the file name gains ".mdl".
constexpr int kMaxAnimationModelName = 59;
// Bounds the recursion of UpdateScale through attached children.
constexpr int kMaxAttachDepth = 256;

// Scenes and objects share one set of names, so an object cannot take the name of a registered
// scene either.
bool NameTaken(const char* candidate) {
    return SceneRegistryFind(candidate) != nullptr || GobRegistry::Find(candidate) != nullptr;
}

// The wanted name, else the wanted name with 1, 2, 3... appended; the base is
// cut so the number always fits, so every candidate differs.
void MakeUniqueName(const char* wanted, char* out) {
    // A null name counts as an empty base, so its numbered candidates are plain "1", "2" and so
    // on.
    const char* base = wanted != nullptr ? wanted : "";
    std::snprintf(out, Gob::kNameSize, "%.*s", kMaxNameLength, base);
    for (long n = 1; NameTaken(out); ++n) {
        // Printing into a null buffer of size 0 just counts the digits. A 63-character base keeps
        // 62 characters before "1" and 61 before "10".
        const int digits = std::snprintf(nullptr, 0, "%ld", n);
        std::snprintf(out, Gob::kNameSize, "%.*s%ld", kMaxNameLength - digits, base, n);
    }
}

// Accepts 1 to 59 letters, digits and underscores. SetAnimationModel builds a file name from the
// result, so dots and path separators must not get through.
bool IsResrefShaped(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    const size_t length = std::strlen(name);
    if (length > kMaxAnimationModelName) return false;
    for (size_t i = 0; i < length; ++i) {
        // isalnum is undefined for negative values, which a plain char above 127 can have; hence
        // the cast.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c) && c != '_') return false;
    }
    return true;
}

// Names compare without regard to case. A null event reaches just the callbacks that listen to
// everything.
bool EventMatches(const CallBack* callback, const char* event) {
    if (callback->event[0] == '\0' || std::strcmp(callback->event, "*") == 0) return true;
    return event != nullptr && strcasecmp(callback->event, event) == 0;
}

// Adds a parent before its children. A part the filter rejects is still descended into, so
// matching parts below it are found.
void CollectPartsOf(Part* part, PartFilter filter, List<Part*>* parts) {
    if (part == nullptr) return;
    if (filter == nullptr || filter(part)) parts->Add(part);
    for (Part* child : part->children) CollectPartsOf(child, filter, parts);
}

// Tells whether the part or anything below it is a mesh; the part must not be null.
bool SubtreeHoldsMesh(Part* part) {
    if (part->AsTriMesh() != nullptr) return true;
    for (Part* child : part->children)
        if (SubtreeHoldsMesh(child)) return true;
    return false;
}

// Can clear a visible flag but not set one, so a part hidden through ShowPart stays hidden. A part
// without a mesh of its own stays visible while a mesh hangs below it.
void HideMeshlessParts(Part* part) {
    part->visible = (part->visible && SubtreeHoldsMesh(part)) ? 1 : 0;
    for (Part* child : part->children) HideMeshlessParts(child);
}

}  // namespace

// The name has to be settled first, because the registry looks objects up by it.
Gob::Gob(const char* wantedName) {
    MakeUniqueName(wantedName, name);
    GobRegistry::Insert(this);
}

// "Dying" fires first, while the object still has its scene, parts and model for the listeners to
// read. Virtual calls from here reach the Gob versions, since any derived part is already gone.
Gob::~Gob() {
    FireEvent("Dying", nullptr);
    PlayAnimation(nullptr, 1.0f, 0, 0.0f);
    if (scene != nullptr) scene->ClearObjectHighlight(this);
    // Leaving the scene fires "UpdateScenes", so this has to come before the callbacks are deleted
    // below.
    SetScene(nullptr);
    SetBehaviour(nullptr);
    // The member is cleared before the tree is deleted, so a lookup by name made during the
    // deletion finds no part.
    Part* root = rootPart;
    rootPart = nullptr;
    delete root;
    // The models are given up after the part tree that was built from their nodes is gone.
    for (Model* attached : attachedModels) Model::RemoveUser(attached, this);
    attachedModels.SetCount(0);
    attachedParts.SetCount(0);
    if (model != nullptr) Model::RemoveUser(model, this);
    // With the main model null, ReleaseAnimationModel finds no main chain that could spare a run.
    model = nullptr;
    ReleaseAnimationModel();
    for (CallBack* callback : callbacks) delete callback;
    callbacks.SetCount(0);
    CVeyTexture* environment = environmentTexture.Get();
    environmentTexture = nullptr;
    CVeyTexture::Release(environment);
    GobRegistry::Remove(this);
    delete lookAt;
    lookAt = nullptr;
    // The dot belongs to the prefix: for an object "box1" it is "box1.", which does not match
    // entries beginning with "box10.".
    const std::string prefix = std::string(name) + ".";
    VeyConsoleUnregisterPrefix(prefix.c_str());
    if (CurrentCamera == this) CurrentCamera = nullptr;
}

CVeyCamera* Gob::AsCamera() { return nullptr; }
const char* Gob::GetName() { return name; }
const char* Gob::GetModelName() { return model != nullptr ? model->name : nullptr; }

// Returns 1 when the model is in place, also if it already was, and 0 for a malformed name or a
// model that cannot be loaded. On failure the former animation model stays.
int Gob::SetAnimationModel(const char* modelName) {
    if (!IsResrefShaped(modelName)) return 0;
    Model* found = Model::FindOrLoad(modelName);
    if (found == nullptr) {
        // Second attempt, reached when FindOrLoad finds nothing: the name plus ".mdl" is opened
        // relative to the working directory.
        const std::string fileName = std::string(modelName) + ".mdl";
        std::FILE* file = std::fopen(fileName.c_str(), "rb");
        if (file == nullptr) return 0;
        found = Model::LoadFromFile(file);
        if (found == nullptr) return 0;
        // Both the fresh model and the main model's own animations are bound against the main
        // model's tree. A model that FindOrLoad returned skips this step.
        if (model != nullptr) {
            MaxTree::BindNodeNumbers(found, model);
            for (Animation* animation : model->animations) MaxTree::BindNodeNumbers(animation, model);
        }
    }
    // Setting the same model again leaves its running animations and its user entry alone.
    if (found == animationModel) return 1;
    ReleaseAnimationModel();
    animationModel = found;
    Model::AddUser(found, this);
    return 1;
}

namespace {

// Whether the supermodel chain starting at `chain` holds `animation`.
bool ChainHoldsAnimation(const Model* chain, const Animation* animation) {
    // The limit of 64 supermodels ends the walk even if the chain loops. A null chain holds
    // nothing.
    for (int depth = 0; chain != nullptr && depth < 64; chain = chain->supermodel, ++depth)
        for (const Animation* held : chain->animations)
            if (held == animation) return true;
    return false;
}

}  // namespace

void Gob::ReleaseAnimationModel() {
    if (animationModel == nullptr) return;
    // Runs playing the animation model's animations would outlive the model:
    // they end with it, unless the main model's chain holds the same animation.
    for (int i = animRuns.count - 1; i >= 0; --i) {
        // The loop counts down so that RemoveAt does not shift a run that is still to be visited.
        AnimRun* run = animRuns[i];
        // The run that plays the look-at animation does not end here; it goes with the look-at
        // record.
        if (lookAt != nullptr && run->animation == lookAt->animation) continue;
        if (!ChainHoldsAnimation(animationModel, run->animation) || ChainHoldsAnimation(model, run->animation)) continue;
        animRuns.RemoveAt(i);
        // The look-at record must let go of the run before the run is deleted.
        if (lookAt != nullptr && lookAt->run == run) lookAt->run = nullptr;
        delete run;
    }
    Model::RemoveUser(animationModel, this);
    animationModel = nullptr;
}

// The returned record stays owned by the object and is valid until UnregisterCallback or the
// object's destruction.
CallBack* Gob::RegisterCallback(VeyEventCallback function, const char* event, void* data) {
    auto* callback = new CallBack;
    callback->function = function;
    // A null event becomes "", which listens to everything. Names longer than 31 characters are
    // cut here.
    std::snprintf(callback->event, sizeof(callback->event), "%s", event != nullptr ? event : "");
    callback->data = data;
    callbacks.Add(callback);
    return callback;
}

// The search compares pointers and does not read the record, so one that is already unregistered
// is ignored.
void Gob::UnregisterCallback(CallBack* callback) {
    const int index = callbacks.IndexOf(callback);
    if (index < 0) return;
    callbacks.RemoveAt(index);
    delete callback;
}

// Calls the matching callbacks from the newest to the oldest. Callers that go on using the object
// afterwards must allow for a callback having deleted it.
void Gob::FireEvent(const char* event, void* data) {
    SafePointer<CVeyObject> self(this);
    // Callbacks may unregister others or delete this object: the visit runs
    // over the callbacks registered when it began, each only while it is
    // still registered.
    const List<CallBack*> registered = callbacks;
    for (int i = registered.count - 1; i >= 0; --i) {
        // This test comes before the member list is read, because that list dies with the object.
        if (!self) return;
        CallBack* callback = registered[i];
        // The copied pointer may belong to a deleted record, so it is looked up by address before
        // its fields are read.
        if (callbacks.IndexOf(callback) < 0) continue;
        if (!EventMatches(callback, event) || callback->function == nullptr) continue;
        // Data given with the event takes precedence over the data stored at registration.
        callback->function(this, event, data != nullptr ? data : callback->data);
    }
}

// Reports 1 in every case; a null scene just takes the object out of its present one.
int Gob::AddToScene(Scene* newScene) {
    SetScene(newScene);
    return 1;
}

// Moves the object between scenes, where null means none. Setting the present scene again does
// nothing and fires no event.
void Gob::SetScene(Scene* newScene) {
    if (newScene == scene) return;
    Scene* oldScene = scene;
    // The behaviour hears of the change while the object is still in the old scene.
    if (behaviour != nullptr) behaviour->OnSceneChange(oldScene, newScene);
    if (oldScene != nullptr) {
        oldScene->RemoveObject(this);
        oldScene->ClearObjectHighlight(this);
    }
    scene = newScene;
    if (scene != nullptr) scene->AddObject(this);
    // Fired last, so listeners see the move completed; it also fires on leaving for no scene.
    FireEvent("UpdateScenes", nullptr);
}

// A null target or an unknown part name ends in AttachWithKind, which then removes the present
// behaviour.
CVeyBehaviorAttach* Gob::AttachTo(Gob* target, const char* partName, int kind) {
    Part* part = target != nullptr ? target->FindPart(partName) : nullptr;
    return AttachWithKind(target, part, kind);
}

CVeyBehaviorAttach* Gob::AttachToPart(Gob* target, Part* part, int kind) {
    // Through a given part only the kinds 0 to 3 attach.
    return AttachWithKind(target, part, kind == 4 ? -1 : kind);
}

CVeyBehaviorAttach* Gob::AttachWithKind(Gob* target, Part* part, int kind) {
    if (target == nullptr || part == nullptr) {
        SetBehaviour(nullptr);
        return nullptr;
    }
    // The object jumps to the part at once and does not wait for the behaviour's first update.
    part->GetWorldTransform(&position, &orientation);
    CVeyBehaviorAttach* attach = nullptr;
    switch (kind) {
        case 0: attach = new CVeyBehaviorAttach(this, target, part); break;
        case 1: attach = new CVeyBehaviorAttachTranslate(this, target, part); break;
        case 2: attach = new CVeyBehaviorAttachRotate(this, target, part); break;
        case 3: attach = new CVeyBehaviorAttachNoOrientation(this, target, part); break;
        case 4: attach = new CVeyBehaviorAttachGUIScale(this, target, part); break;
        // An unknown kind yields no behaviour, yet the object has already moved to the part and
        // still joins the target's scene below.
        default: break;
    }
    SetBehaviour(attach);
    SetScene(target->scene);
    return attach;
}

// Takes ownership of the new behaviour. The member is switched before the old one is deleted, so
// code run by that deletion sees the new one. The scale follows last, because an attachment's
// parent contributes to it.
void Gob::SetBehaviour(CVeyBehavior* newBehaviour) {
    CVeyBehavior* old = behaviour;
    behaviour = newBehaviour;
    if (old != newBehaviour) delete old;
    UpdateScale();
}

Vector Gob::SetPosition(Vector newPosition) {
    position = newPosition;
    return position;
}

Quaternion Gob::SetOrientation(Quaternion newOrientation) {
    orientation = newOrientation;
    return orientation;
}

Vector Gob::GetPosition() { return position; }
Quaternion Gob::GetOrientation() { return orientation; }
Vector Gob::GetPreviousPosition() { return previousPosition; }

// The block must hold ten floats. The first one also becomes scale factor 1, and the result is
// false without a model even though the block has been stored.
bool Gob::SetVisualTransform(const float* block) {
    if (block == nullptr) return false;
    std::memcpy(visualTransform, block, sizeof(visualTransform));
    return SetModelFactor(visualTransform[0], 1);
}

void* Gob::GetUserData() { return userData; }
void Gob::SetUserData(void* data) { userData = data; }
intptr_t Gob::GetUserTag() { return userTag; }
void Gob::SetUserTag(intptr_t tag) { userTag = tag; }

void Gob::CopyUserData(const Gob* other) {
    if (other == nullptr) return;
    userData = other->userData;
    userTag = other->userTag;
}

// Zeroes the part's local transform to read the frame it hangs in, then expresses the wanted place
// in that frame. Returns 0 when there is no such part.
int Gob::SetPartWorldTransform(const char* partName, Vector worldPosition, Quaternion worldOrientation) {
    Part* part = FindPart(partName);
    if (part == nullptr) return 0;
    part->position = Vector{};
    part->orientation = Quaternion{};
    Vector w;
    Quaternion q;
    part->GetWorldTransform(&w, &q);
    const Quaternion inverse = Quaternion::Inverse(q);
    // The local position is scaled by the ancestors' and the object's scales
    // on its way to the world; divided here so the place round-trips.
    float chainScale = scale;
    for (const Part* ancestor = part->parent; ancestor != nullptr; ancestor = ancestor->parent) chainScale *= ancestor->scale;
    // With the frame at x = 10, no rotation and a scale of 2, a wanted x = 14 gives an offset of 4
    // and a local x of 2.
    part->position = Quaternion::Rotate(inverse, worldPosition - w);
    // A zero scale cannot be divided out, so the offset is then left as it is.
    if (chainScale != 0.0f && chainScale != 1.0f) part->position *= 1.0f / chainScale;
    part->orientation = Quaternion::Normalized(Quaternion::Multiply(inverse, worldOrientation));
    part->manualTransform = 1;
    return 1;
}

int Gob::GetPartWorldTransform(const char* partName, Vector* worldPosition, Quaternion* worldOrientation) {
    Part* part = FindPart(partName);
    if (part == nullptr) return 0;
    part->GetWorldTransform(worldPosition, worldOrientation);
    return 1;
}

int Gob::SetPartLocalTransform(const char* partName, Vector localPosition, Quaternion localOrientation) {
    Part* part = FindPart(partName);
    if (part == nullptr) return 0;
    part->position = localPosition;
    part->orientation = localOrientation;
    part->manualTransform = 1;
    return 1;
}

// Either output may be null when the caller wants just the other.
int Gob::GetPartLocalTransform(const char* partName, Vector* localPosition, Quaternion* localOrientation) {
    Part* part = FindPart(partName);
    if (part == nullptr) return 0;
    if (localPosition != nullptr) *localPosition = part->position;
    if (localOrientation != nullptr) *localOrientation = part->orientation;
    return 1;
}

// Attaches the live objects of the reattachable references to the named part of the target.
// Without a target each goes back to its own reference part on this object.
void Gob::ReattachReferences(Gob* target, const char* partName) {
    List<Part*> queue;
    if (rootPart != nullptr) queue.Add(rootPart);
    // The queue grows while it is walked, so the loop uses an index and reads the count anew each
    // time.
    for (int i = 0; i < queue.count; ++i) {
        Part* part = queue[i];
        for (Part* child : part->children) queue.Add(child);
        PartReference* reference = part->AsReference();
        if (reference == nullptr || reference->LiveObject() == nullptr) continue;
        MdlNodeReference* node = MdlNode::AsReference(reference->node);
        if (node == nullptr || node->reattachable == 0) continue;
        Gob* referenced = reference->LiveObject();
        if (target != nullptr)
            referenced->AttachTo(target, partName, 0);
        else
            referenced->AttachTo(this, reference->GetName(), 0);
        const Quaternion& q = orientation;
        // This is the object's local z axis in world space, the third column of the rotation
        // matrix of q.
        const Vector up{2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
                        1.0f - 2.0f * (q.x * q.x + q.y * q.y)};
        // AttachTo has just moved the referenced object to the found part, and this turns the z
        // axis toward that place. With several references the turns add up, and the last one
        // decides the direction.
        const Quaternion turn = RotationBetweenVectors(up, referenced->position - position);
        orientation = Quaternion::Multiply(turn, orientation);
    }
}

int Gob::SendBehaviourCommand(const char* line) { return behaviour != nullptr ? behaviour->Command(line) : 0; }

// Builds the other model's parts below the named part. Nothing is changed when the part or the
// model is missing.
int Gob::AttachModel(const char* modelName, const char* partName) {
    Part* part = FindPart(partName);
    if (part == nullptr) return 0;
    Model* attached = Model::FindOrLoad(modelName);
    if (attached == nullptr) return 0;
    Model::AddUser(attached, this);
    Part* root = BuildPartTree(attached->root, this, false);
    // Both lists must grow together: DetachModel uses the index of a part to find its model.
    attachedModels.Add(attached);
    attachedParts.Add(root);
    if (root != nullptr) {
        root->parent = part;
        part->children.Add(root);
        CreateVertexPrimitives(this, root);
        // The scene knows the object's lights and emitters by its part tree.
        if (scene != nullptr) scene->AddPartTree(root);
    }
    MarkDirty();
    // UpdateMaterialState may have hidden this part or its parents for having no mesh below them,
    // so the whole path up to the root is shown again.
    for (Part* shown = part; shown != nullptr; shown = shown->parent) shown->visible = 1;
    if (root != nullptr) CreateReferenceObjects(this, root);
    FireEvent("_EmitterTarget", nullptr);
    return 1;
}

// Deletes the named part itself together with what hangs below it, including models attached
// deeper down. Naming "root" removes the whole tree.
int Gob::DetachModel(const char* partName) {
    Part* part = FindPart(partName);
    if (part == nullptr) return 0;
    List<Part*> work;
    work.Add(part);
    // An explicit stack visits the subtree and gives up each model whose attached root lies in it.
    while (work.count > 0) {
        Part* visited = work[work.count - 1];
        work.RemoveAt(work.count - 1);
        for (Part* child : visited->children) work.Add(child);
        const int index = attachedParts.IndexOf(visited);
        if (index < 0) continue;
        Model::RemoveUser(attachedModels[index], this);
        attachedModels.RemoveAt(index);
        attachedParts.RemoveAt(index);
    }
    // The scene lets go of the subtree's lights and emitters before they die.
    if (scene != nullptr) scene->RemovePartTree(part);
    // The parent must drop the part before the deletion, or its child list would keep a dead
    // pointer.
    if (part->parent != nullptr) part->parent->children.Remove(part);
    part->parent = nullptr;
    if (part == rootPart) rootPart = nullptr;
    delete part;
    MarkDirty();
    return 1;
}

// Changes just this part's own flag. A part shown here is hidden again by the next material update
// if no mesh lies below it.
bool Gob::ShowPart(const char* partName, bool show) {
    Part* part = FindPart(partName);
    if (part == nullptr) return false;
    part->visible = show ? 1 : 0;
    return true;
}

// The values are stored before the event fires, so a listener that copies them reads the new ones.
void Gob::SetColorShift(float r, float g, float b, float a, bool propagate) {
    colorShiftSet = 1;
    colorShift[0] = r;
    colorShift[1] = g;
    colorShift[2] = b;
    colorShift[3] = a;
    if (propagate) FireEvent("propagatecolorshift", nullptr);
}

void Gob::SetIllumination(float r, float g, float b, bool propagate) {
    illuminationSet = 1;
    illumination[0] = r;
    illumination[1] = g;
    illumination[2] = b;
    if (propagate) FireEvent("propagateillumination", nullptr);
}

void Gob::SetInheritColor(bool inherit) { inheritColor = inherit ? 1 : 0; }
void Gob::DisableBlobShadow() { castsBlobShadow = 0; }
void Gob::EnableBlobShadow() { castsBlobShadow = 1; }

void Gob::SetLightPriority(int priority) {
    List<PartLight*> found;
    CollectLightParts(rootPart, &found);
    for (PartLight* light : found) light->priority = priority;
}

// Walks the part tree on every call, so lights of attached models count too; the result is 0
// without lights.
float Gob::GetMaxLightRadius() {
    List<PartLight*> found;
    CollectLights(&found);
    float largest = 0.0f;
    for (PartLight* light : found)
        if (light->radius > largest) largest = light->radius;
    return largest;
}

void Gob::CollectLights(List<PartLight*>* found) { CollectLightParts(rootPart, found); }

// Takes index 0 or 1 and needs a model. Factor 1 is also written by SetVisualTransform.
bool Gob::SetModelFactor(float value, int index) {
    if (model == nullptr || index < 0 || index > 1) return false;
    factors[index] = value;
    UpdateScale();
    return true;
}

void Gob::UpdateScale() {
    // Attachments form a tree; the depth bound keeps a mistaken cycle finite.
    static int depth = 0;
    // The counter is static and shared by all objects, so updates must not run on several threads
    // at once.
    if (depth > kMaxAttachDepth) return;
    ++depth;
    scale = 1.0f;
    if (behaviour != nullptr)
        if (CVeyBehaviorAttach* attach = behaviour->AsAttach())
            if (CVeyObject* parentObject = attach->parent.Get())
                scale = static_cast<Gob*>(parentObject)->scale;
    // A parent scale of 2 with factors 1.5 and 0.5 gives 1.5. Without an attach parent the product
    // starts from 1.
    scale *= factors[0] * factors[1];
    // The children read this object's scale as their parent's, so they follow after it is final.
    for (Gob* child : children)
        if (child != this) child->UpdateScale();
    --depth;
}

// The colour is three floats; null keeps the colour set before.
void Gob::ShowBoundingBox(const float* colour) {
    showBoundingBox = 1;
    if (colour != nullptr) std::memcpy(boundingBoxColor, colour, sizeof(boundingBoxColor));
}

void Gob::HideBoundingBox() { showBoundingBox = 0; }

void Gob::SetMovementWind(bool on, float strength) {
    movementWind = on ? 1 : 0;
    movementWindValue = strength;
}

void Gob::SetAlwaysUpdate() { alwaysUpdate = 1; }
void Gob::ClearAlwaysUpdate() { alwaysUpdate = 0; }
void Gob::EnableAnimation() { animationEnabled = 1; }
void Gob::DisableAnimation() { animationEnabled = 0; }
bool Gob::IsAnimationEnabled() { return animationEnabled != 0; }
void Gob::DisableFog() { SetMeshFogFlag(rootPart, false); }
void Gob::EnableFog() { SetMeshFogFlag(rootPart, true); }

// Returns the box as last computed; GetUpdatedBoundingBox measures it again first.
void Gob::GetBoundingBox(Vector* min, Vector* max) {
    if (min != nullptr) *min = boxMin;
    if (max != nullptr) *max = boxMax;
}

void Gob::GetUpdatedBoundingBox(Vector* min, Vector* max) {
    UpdateBoundingBox();
    GetBoundingBox(min, max);
}

void Gob::GetBoundingSphere(Vector* centre, float* radius) {
    UpdateBoundingSphere();
    if (centre != nullptr) *centre = sphereCenter;
    if (radius != nullptr) *radius = sphereRadius;
}

// The colour is parsed into a copy of the light's node, which is applied to the light and deleted.
// The node in the shared model keeps its own colour.
void Gob::SetPartLightColor(const char* partName, float r, float g, float b) {
    Part* part = FindPart(partName);
    PartLight* light = part != nullptr ? part->AsLight() : nullptr;
    if (light == nullptr || light->node == nullptr || light->node->Clone == nullptr) return;
    MdlNode* copy = light->node->Clone(light->node);
    if (copy == nullptr) return;
    char line[128];
    std::snprintf(line, sizeof(line), "color %f %f %f", r, g, b);
    copy->ParseLine(copy, line);
    AnimateNode(copy, light, 0.0f, 0.0f, 1.0f);
    MdlNode::Delete(copy);
}

void Gob::MarkAsCharacter() {
    // The classification is stored in the model, so the change shows for other objects that use
    // the same model.
    if (model != nullptr) model->classification = 4;
}

Scene* Gob::GetScene() { return scene; }

// Lists the attached objects depth first, each before its own children; this object does not add
// itself.
void Gob::CollectAttachedObjects(List<CVeyObject*>* objects) {
    if (objects == nullptr) return;
    // Objects already listed are skipped, so a mistaken cycle ends too.
    for (Gob* child : children) {
        CVeyObject* asObject = child;
        if (objects->IndexOf(asObject) >= 0) continue;
        objects->Add(asObject);
        child->CollectAttachedObjects(objects);
    }
}

// Kind -1 matches whatever behaviour is present.
CVeyBehavior* Gob::GetBehaviour(int kind) {
    if (behaviour == nullptr) return nullptr;
    return (kind == -1 || behaviour->GetKind() == kind) ? behaviour : nullptr;
}

Part* Gob::FindPart(const char* partName) {
    if (partName == nullptr) return nullptr;
    // "root" gives the root part whatever that part is called.
    if (strcasecmp(partName, "root") == 0) return rootPart;
    return FindPartByName(rootPart, partName);
}

void Gob::CollectParts(PartFilter filter, List<Part*>* parts) {
    if (parts != nullptr) CollectPartsOf(rootPart, filter, parts);
}

void Gob::ShowPersonalRadius(bool show) { showPersonalRadius = show ? 1 : 0; }

// Picks a mesh part at random, with larger surfaces being likelier. The result is null when there
// are no parts or no mesh area.
const char* Gob::GetRandomMeshPartName() {
    if (rootPart == nullptr) {
        meshArea = 0.0f;
        return nullptr;
    }
    // The value -1 means not yet summed; after that the total is kept and reused.
    if (meshArea == -1.0f) meshArea = SumMeshSurfaceArea(rootPart);
    if (meshArea == 0.0f) return nullptr;
    const int r = plat::sys::CrtRand() % 10000;
    // r runs from 0 to 9999, so the start stays below the total: with an area of 20, r = 2500
    // gives 5.
    float rest = static_cast<float>(r) * meshArea / 10000.0f;
    Part* chosen = PickMeshPartByArea(rootPart, &rest);
    // The root stands in when the walk ends without a choice.
    if (chosen == nullptr) chosen = rootPart;
    return chosen->GetName();
}

void Gob::SetSkinFlag() { skinFlag = 1; }

void Gob::SetInViewVolume() {
    inViewVolume = 1;
    FireEvent("propagateviewvolume", nullptr);
}

void Gob::UpdateBoundingBox() {
    // The box starts inside out, so that parts can widen it from both sides. Without a root part
    // it stays that way.
    boxMin = Vector{10000.0f, 10000.0f, 10000.0f};
    boxMax = Vector{-10000.0f, -10000.0f, -10000.0f};
    if (rootPart != nullptr) rootPart->AccumulateBounds(&boxMin, &boxMax, scale);
}

void Gob::UpdateBoundingSphere() {
    if (rootPart == nullptr) return;
    Vector centre;
    float radius = 0.0f;
    rootPart->GetBoundingSphere(&centre, &radius);
    // The root's offset is added before scaling: centre (1,0,0), offset (0,0,1) and scale 2 give
    // (2,0,2). The result leaves out the object's own position and orientation.
    centre += rootPart->position;
    sphereCenter = centre * scale;
    sphereRadius = radius * scale;
}

// Adds the visual translation, turned by the object's orientation; the stored position is not
// changed.
Vector Gob::GetWorldPosition() {
    return position + Quaternion::Rotate(orientation, Vector{visualTransform[6], visualTransform[7], visualTransform[8]});
}

Quaternion Gob::GetWorldOrientation() {
    return Quaternion::Multiply(orientation,
                                EulerDegreesToQuaternion(visualTransform[3], visualTransform[4], visualTransform[5]));
}

// Does nothing until MarkDirty has been called, so it can be asked for often.
void Gob::UpdateMaterialState() {
    if (!materialDirty) return;
    List<PartTriMesh*> meshes;
    CollectMeshParts(rootPart, &meshes);
    singleMaterial = 0;
    sharedMaterial = nullptr;
    // Handles on one texture share its data: compare what they resolve to.
    auto firstTextureOf = [](PartTriMesh* mesh) -> CVeyTexture* {
        CVeyTexture* texture = mesh->material != nullptr ? mesh->material->textures[0].Get() : nullptr;
        return texture != nullptr ? texture->Resolve() : nullptr;
    };
    if (meshes.count > 0) {
        Material* first = meshes[0]->material;
        CVeyTexture* firstTexture = firstTextureOf(meshes[0]);
        bool same = first != nullptr;
        for (PartTriMesh* mesh : meshes) {
            if (!same) break;
            // Meshes count as alike when they have materials whose first textures resolve to the
            // same data. Two materials without a texture are alike too.
            same = mesh->material != nullptr && firstTextureOf(mesh) == firstTexture;
        }
        if (same) {
            singleMaterial = 1;
            sharedMaterial = first;
        }
    }
    hasMesh = meshes.count > 0 ? 1 : 0;
    // Attached models may have added or removed meshes, so visibility is checked again along with
    // the materials.
    if (rootPart != nullptr) HideMeshlessParts(rootPart);
    materialDirty = 0;
}

// Null and an already listed child are ignored, so a child is updated once by UpdateScale.
void Gob::AddChild(Gob* child) {
    if (child != nullptr && children.IndexOf(child) < 0) children.Add(child);
}

void Gob::RemoveChild(Gob* child) { children.Remove(child); }

namespace {

// Appends count values of `size` bytes from a node buffer.
void AppendBuffer(int handle, int count, int size, std::string* out) {
    const auto* data = static_cast<const char*>(veyBufferLock(handle, 0, 0, 24));
    const int available = data != nullptr ? veyBufferGetSize(handle) : 0;
    // The product is taken in 64 bits, so a large count cannot overflow it.
    const int64_t wanted = int64_t{count} * size;
    if (data != nullptr) out->append(data, static_cast<size_t>(wanted < available ? wanted : available));
    // Zeroes fill what the buffer lacks, which keeps the merged arrays aligned by vertex: 10
    // vertices of 12 bytes with 96 available add 24 zero bytes.
    out->resize(out->size() + static_cast<size_t>(wanted - (wanted < available ? wanted : available)), '\0');
    veyBufferUnlock(handle);
}

int BufferOf(int kind, const std::string& bytes) {
    const int handle = veyBufferCreate(kind, static_cast<int>(bytes.size()), 64, 0, nullptr);
    if (void* data = veyBufferLock(handle, 0, 0, 17)) std::memcpy(data, bytes.data(), bytes.size());
    veyBufferUnlock(handle);
    return handle;
}

// A node's place in this list is the number that ConvertToSkin stores with its vertices, so the
// order matters.
void NodesDepthFirst(MdlNode* node, List<MdlNode*>* nodes) {
    if (node == nullptr) return;
    nodes->Add(node);
    for (MdlNode* child : node->children) NodesDepthFirst(child, nodes);
}

}  // namespace

// Merges the plain meshes of the model into one skin node below the root, where each vertex
// carries the number of the node it came from. It changes the shared model as well as this
// object's parts.
void Gob::ConvertToSkin() {
    if (model == nullptr || model->root == nullptr || rootPart == nullptr) return;
    char skinName[kNodeNameSize];
    // Leaves room for "sk" and the terminator.
    std::snprintf(skinName, sizeof(skinName), "%.*ssk", kNodeNameSize - 3, model->name);
    // A root child of that name shows the model was converted before, so a second skin is not
    // added.
    for (MdlNode* child : model->root->children)
        if (strcasecmp(child->name, skinName) == 0) return;
    List<MdlNode*> nodes;
    NodesDepthFirst(model->root, &nodes);
    std::string positions, normals, texCoords, indices, numbers;
    int vertices = 0;
    MdlNodeTriMesh* last = nullptr;
    for (int number = 0; number < nodes.count; ++number) {
        MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(nodes[number]);
        if (mesh == nullptr || MdlNode::AsSkin(mesh) != nullptr || MdlNode::AsDanglyMesh(mesh) != nullptr) continue;
        const int count = mesh->vertexCount > 0 ? mesh->vertexCount : 0;
        // The merged indices are 16 bits wide, so the vertex total needs a limit; the merge ends
        // at the first mesh that would pass it.
        if (int64_t{vertices} + count > kMaxMergedVertices) break;
        AppendBuffer(mesh->positionBuffer, count, 12, &positions);
        AppendBuffer(mesh->normalBuffer, count, 12, &normals);
        AppendBuffer(mesh->texCoordBuffers[0], count, 8, &texCoords);
        if (mesh->indexBuffers.count > 0 && mesh->vertexIndicesCount.count > 0) {
            const int handle = static_cast<int>(mesh->indexBuffers[0]);
            const auto* group = static_cast<const uint16_t*>(veyBufferLock(handle, 0, 0, 24));
            const int available = group != nullptr ? veyBufferGetSize(handle) / 2 : 0;
            const int used = mesh->vertexIndicesCount[0] < available ? mesh->vertexIndicesCount[0] : available;
            for (int i = 0; i < used; ++i) {
                // Indices are moved past the vertices merged before: index 5 of a mesh that
                // follows 100 vertices becomes 105.
                const uint16_t index = static_cast<uint16_t>(group[i] + vertices);
                indices.append(reinterpret_cast<const char*>(&index), 2);
            }
            veyBufferUnlock(handle);
        }
        const uint16_t place = static_cast<uint16_t>(number);
        for (int v = 0; v < count; ++v) numbers.append(reinterpret_cast<const char*>(&place), 2);
        vertices += count;
        // The source mesh stops drawing itself, since the skin now draws its triangles.
        mesh->render = 0;
        last = mesh;
    }
    auto* skin = new MdlNodeConvertedSkin(skinName);
    // Texture and colours come from the last merged mesh.
    if (last != nullptr) {
        std::memcpy(skin->texture0, last->texture0, sizeof(skin->texture0));
        skin->diffuse = last->diffuse;
        skin->ambient = last->ambient;
    }
    skin->positionBuffer = BufferOf(0, positions);
    skin->normalBuffer = BufferOf(0, normals);
    skin->texCoordBuffers[0] = BufferOf(0, texCoords);
    skin->extraBuffers[kConvertedSkinNodeNumbers] = BufferOf(0, numbers);
    skin->indexBuffers.Add(static_cast<unsigned long>(BufferOf(1, indices)));
    skin->vertexIndicesCount.Add(static_cast<int>(indices.size() / 2));
    skin->vertexCount = static_cast<int16_t>(vertices);
    skin->primitiveKind = 3;
    skin->tree = model;
    skin->parent = model->root;
    skin->index = model->nodeCounter++;
    // As the root's last child the skin follows the listed nodes in depth-first order, so the
    // stored numbers stay right.
    model->root->children.Add(skin);
    // The old children are hidden before the new part is added, which is why that part stays
    // visible.
    for (Part* child : rootPart->children) child->visible = 0;
    auto* part = new PartConvertedSkin(skin, this);
    part->parent = rootPart;
    part->visible = 1;
    rootPart->children.Add(part);
    part->material->InitFromPart(*skin);
    part->vertexPrimitive = new VertexPrimitiveFlat(part);
    MarkDirty();
}
