/*
 * Splits an engine object into an abstract interface and a struct that holds its state in public
 * fields. Callers work through CVeyObject, while engine code uses Gob directly and reaches the
 * extra calls for events, scale, bounds and scenes. Many fields depend on others, such as the
 * scale, the material facts and the paired lists of attached models and parts, so changes belong
 * in the methods that keep them in step. Listeners register a CallBack and are called with the
 * object, the event name and a data pointer.
 */
#pragma once

// Engine objects: the editor holds them through CVeyObject; Gob is the one
// implementation, owning the part tree built from its model, its place in a
// scene, its transform, bounds, callbacks, behaviour and running animations.

#include <cstdint>

#include "veylist/list.h"
#include "veylist/safepointer.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"
#include "veyra/render/texture.h"

// These types appear here just as pointers, so declaring them is enough and their headers need not
// be included.
class CVeyCamera;
class CVeyBehavior;
class CVeyBehaviorAttach;
class Material;
class Scene;
struct AnimRun;
struct Animation;
struct Camera;
struct CHitInfo;
struct Gob;
struct LookAtAnimation;
struct Model;
struct Part;
struct PartLight;
struct TileData;

class CVeyObject;
// Called with the firing object, the event name and the data.
using VeyEventCallback = void (*)(CVeyObject* object, const char* event, void* data);
using PartFilter = bool (*)(Part* part);

// One registered callback. "" and "*" listen to every event.
struct CallBack {
    // Holds 31 characters and the terminator; longer event names are cut at registration.
    static constexpr int kEventNameSize = 32;
    VeyEventCallback function = nullptr;
    char event[kEventNameSize] = {};
    // Handed to the function when the event itself is fired without data.
    void* data = nullptr;
};

// The path record a "GetPath" handler fills for debug drawing.
class CVeyPathInfo {
public:
    CVeyPathInfo() = default;
    virtual ~CVeyPathInfo() = default;
    int32_t first = 0;
    int32_t second = 0;
};

// The base class lets a SafePointer notice the object's deletion, which FireEvent needs while
// callbacks run. The numbers count the virtual methods in order after the destructor; adding or
// moving one shifts the later ones, so code built against this class must be rebuilt.
class CVeyObject : public SafePointerList<CVeyObject> {
public:
    virtual ~CVeyObject() = default;
    // Serves as a cast: a plain Gob answers null.
    virtual CVeyCamera* AsCamera() = 0;  // 1
    virtual const char* GetName() = 0;  // 2
    // Null when the object has no model.
    virtual const char* GetModelName() = 0;  // 3
    virtual void Render(bool propagate) = 0;  // 4
    virtual void Update(float seconds) = 0;  // 5
    virtual int PlayAnimation(const char* name, float speed, int flags, float startTime) = 0;  // 6
    virtual AnimRun* GetAnimation(const char* name, float* time, float* length) = 0;  // 7
    virtual int SetAnimationModel(const char* name) = 0;  // 8
    virtual void ReleaseAnimationModel() = 0;  // 9
    // The object owns the returned record, so the caller must not delete it.
    virtual CallBack* RegisterCallback(VeyEventCallback function, const char* event, void* data) = 0;  // 10
    virtual int RenameTexture(const char* oldName, const char* newName) = 0;  // 11
    virtual int ReplaceTexture(const char* oldName, const char* newName, int count, const uint16_t* rows) = 0;  // 12
    virtual int ReplacePartTexture(const char* partName, const char* newName, int count, const uint16_t* rows) = 0;  // 13
    virtual int RestoreTextures() = 0;  // 14
    virtual void SetTextureSmoothing(bool smooth) = 0;  // 15
    virtual int SetTextureDownsample(uint8_t level) = 0;  // 16
    virtual int ReloadTextureDescription(const char* textureName, const char* descriptionName) = 0;  // 17
    virtual int SetEnvironmentTexture(const char* name) = 0;  // 18
    virtual int AddToScene(Scene* newScene) = 0;  // 19
    // Kind 0 is the plain attachment, 1 translates, 2 rotates, 3 leaves out the orientation and 4
    // scales for the GUI. A missing target or part ends the present attachment and returns null.
    virtual CVeyBehaviorAttach* AttachTo(Gob* target, const char* partName, int kind) = 0;  // 20
    // Takes the part directly, which also works for parts whose names are not unique. Kind 4 is
    // not accepted here and leaves the object without a behaviour.
    virtual CVeyBehaviorAttach* AttachToPart(Gob* target, Part* part, int kind) = 0;  // 21
    // The object takes ownership and deletes the behaviour it had; null just removes it.
    virtual void SetBehaviour(CVeyBehavior* newBehaviour) = 0;  // 22
    virtual Vector SetPosition(Vector newPosition) = 0;  // 23
    virtual Quaternion SetOrientation(Quaternion newOrientation) = 0;  // 24
    virtual Vector GetPosition() = 0;  // 25
    virtual Quaternion GetOrientation() = 0;  // 26
    virtual Vector GetPreviousPosition() = 0;  // 27
    // Expects ten floats in the order given at the visualTransform field.
    virtual bool SetVisualTransform(const float* block) = 0;  // 28
    virtual void SetMaterialParameter(const char* parameter, const char* value, const char* materialName) = 0;  // 29
    virtual void* GetUserData() = 0;  // 30
    virtual void SetUserData(void* data) = 0;  // 31
    virtual intptr_t GetUserTag() = 0;  // 32
    virtual void SetUserTag(intptr_t tag) = 0;  // 33
    // Copies the pointer and the tag, not what the pointer refers to, so both objects then share
    // that data.
    virtual void CopyUserData(const Gob* other) = 0;  // 34
    virtual Gob* Intersects(Vector start, Vector end, Vector* hit) = 0;  // 35
    virtual Gob* HitTestPart(Part* part, Vector start, Vector end, Vector* hit, CHitInfo* info) = 0;  // 36
    virtual Gob* HitTest(Vector start, Vector end, Vector* hit, CHitInfo* info) = 0;  // 37
    // The part calls by name return 0 when the name is unknown and 1 otherwise.
    virtual int SetPartWorldTransform(const char* partName, Vector worldPosition, Quaternion worldOrientation) = 0;  // 38
    virtual int GetPartWorldTransform(const char* partName, Vector* worldPosition, Quaternion* worldOrientation) = 0;  // 39
    virtual int SetPartLocalTransform(const char* partName, Vector localPosition, Quaternion localOrientation) = 0;  // 40
    virtual int GetPartLocalTransform(const char* partName, Vector* localPosition, Quaternion* localOrientation) = 0;  // 41
    virtual void ReattachReferences(Gob* target, const char* partName) = 0;  // 42
    virtual int SendBehaviourCommand(const char* line) = 0;  // 43
    virtual int AttachModel(const char* modelName, const char* partName) = 0;  // 44
    // Names the part to delete, which goes together with everything below it.
    virtual int DetachModel(const char* partName) = 0;  // 45
    virtual bool ShowPart(const char* partName, bool show) = 0;  // 46
    virtual void SetColorShift(float r, float g, float b, float a, bool propagate) = 0;  // 47
    virtual void SetIllumination(float r, float g, float b, bool propagate) = 0;  // 48
    virtual void SetInheritColor(bool inherit) = 0;  // 49
    virtual void DisableBlobShadow() = 0;  // 50
    virtual void EnableBlobShadow() = 0;  // 51
    virtual void SetLightPriority(int priority) = 0;  // 52
    virtual float GetMaxLightRadius() = 0;  // 53
    // Index 0 or 1 selects the factor; false means a wrong index or no model.
    virtual bool SetModelFactor(float value, int index) = 0;  // 54
    virtual void ShowBoundingBox(const float* colour) = 0;  // 55
    virtual void HideBoundingBox() = 0;  // 56
    virtual void SetMovementWind(bool on, float strength) = 0;  // 57
    virtual void SetAlwaysUpdate() = 0;  // 58
    virtual void ClearAlwaysUpdate() = 0;  // 59
    virtual void EnableAnimation() = 0;  // 60
    virtual void DisableAnimation() = 0;  // 61
    virtual void DisableFog() = 0;  // 62
    virtual void EnableFog() = 0;  // 63
    virtual void GetBoundingBox(Vector* min, Vector* max) = 0;  // 64
    // Measures the parts again before answering, unlike the call above, which gives the stored
    // box.
    virtual void GetUpdatedBoundingBox(Vector* min, Vector* max) = 0;  // 65
    virtual void GetBoundingSphere(Vector* centre, float* radius) = 0;  // 66
    virtual void SetPartLightColor(const char* partName, float r, float g, float b) = 0;  // 67
    virtual void MarkAsCharacter() = 0;  // 68
    virtual Scene* GetScene() = 0;  // 69
    // Appends to the list given; objects already in it are skipped along with their own children.
    virtual void CollectAttachedObjects(List<CVeyObject*>* objects) = 0;  // 70
    // Null when the behaviour is of another kind; -1 accepts whichever is set.
    virtual CVeyBehavior* GetBehaviour(int kind) = 0;  // 71
    virtual Part* FindPart(const char* name) = 0;  // 72
    // A null filter accepts every part.
    virtual void CollectParts(PartFilter filter, List<Part*>* parts) = 0;  // 73
    virtual void ShowPersonalRadius(bool show) = 0;  // 74
    virtual void LookAt(CVeyObject* target, const char* targetPartName, const char* ownPartName, float maxYaw, float maxPitch, float time, float maxDistance) = 0;  // 75
    virtual void StopLookAt() = 0;  // 76
    virtual const char* GetRandomMeshPartName() = 0;  // 77
    virtual bool IsAnimationEnabled() = 0;  // 78
    virtual void SetSkinFlag() = 0;  // 79
};

// Holds raw owning pointers and a place in the global registry, so its lifetime matters: the
// constructor enters the registry and the destructor unwinds in a fixed order.
struct Gob : public CVeyObject {
    static constexpr int kNameSize = 64;

    // Makes the wanted name unique and enters the registry.
    explicit Gob(const char* wantedName);
    ~Gob() override;
    // A copy would delete the same parts, runs and callbacks a second time and carry a name that
    // is meant to be unique.
    Gob(const Gob&) = delete;
    Gob& operator=(const Gob&) = delete;

    CVeyCamera* AsCamera() override;
    const char* GetName() override;
    const char* GetModelName() override;
    void Render(bool propagate) override;
    void Update(float seconds) override;
    int PlayAnimation(const char* name, float speed, int flags, float startTime) override;
    AnimRun* GetAnimation(const char* name, float* time, float* length) override;
    int SetAnimationModel(const char* name) override;
    void ReleaseAnimationModel() override;
    CallBack* RegisterCallback(VeyEventCallback function, const char* event, void* data) override;
    int RenameTexture(const char* oldName, const char* newName) override;
    int ReplaceTexture(const char* oldName, const char* newName, int count, const uint16_t* rows) override;
    int ReplacePartTexture(const char* partName, const char* newName, int count, const uint16_t* rows) override;
    int RestoreTextures() override;
    void SetTextureSmoothing(bool smooth) override;
    int SetTextureDownsample(uint8_t level) override;
    int ReloadTextureDescription(const char* textureName, const char* descriptionName) override;
    int SetEnvironmentTexture(const char* name) override;
    int AddToScene(Scene* newScene) override;
    CVeyBehaviorAttach* AttachTo(Gob* target, const char* partName, int kind) override;
    CVeyBehaviorAttach* AttachToPart(Gob* target, Part* part, int kind) override;
    void SetBehaviour(CVeyBehavior* newBehaviour) override;
    Vector SetPosition(Vector newPosition) override;
    Quaternion SetOrientation(Quaternion newOrientation) override;
    Vector GetPosition() override;
    Quaternion GetOrientation() override;
    Vector GetPreviousPosition() override;
    bool SetVisualTransform(const float* block) override;
    void SetMaterialParameter(const char* parameter, const char* value, const char* materialName) override;
    void* GetUserData() override;
    void SetUserData(void* data) override;
    intptr_t GetUserTag() override;
    void SetUserTag(intptr_t tag) override;
    void CopyUserData(const Gob* other) override;
    Gob* Intersects(Vector start, Vector end, Vector* hit) override;
    Gob* HitTestPart(Part* part, Vector start, Vector end, Vector* hit, CHitInfo* info) override;
    Gob* HitTest(Vector start, Vector end, Vector* hit, CHitInfo* info) override;
    int SetPartWorldTransform(const char* partName, Vector worldPosition, Quaternion worldOrientation) override;
    int GetPartWorldTransform(const char* partName, Vector* worldPosition, Quaternion* worldOrientation) override;
    int SetPartLocalTransform(const char* partName, Vector localPosition, Quaternion localOrientation) override;
    int GetPartLocalTransform(const char* partName, Vector* localPosition, Quaternion* localOrientation) override;
    void ReattachReferences(Gob* target, const char* partName) override;
    int SendBehaviourCommand(const char* line) override;
    int AttachModel(const char* modelName, const char* partName) override;
    int DetachModel(const char* partName) override;
    bool ShowPart(const char* partName, bool show) override;
    void SetColorShift(float r, float g, float b, float a, bool propagate) override;
    void SetIllumination(float r, float g, float b, bool propagate) override;
    void SetInheritColor(bool inherit) override;
    void DisableBlobShadow() override;
    void EnableBlobShadow() override;
    void SetLightPriority(int priority) override;
    float GetMaxLightRadius() override;
    bool SetModelFactor(float value, int index) override;
    void ShowBoundingBox(const float* colour) override;
    void HideBoundingBox() override;
    void SetMovementWind(bool on, float strength) override;
    void SetAlwaysUpdate() override;
    void ClearAlwaysUpdate() override;
    void EnableAnimation() override;
    void DisableAnimation() override;
    void DisableFog() override;
    void EnableFog() override;
    void GetBoundingBox(Vector* min, Vector* max) override;
    void GetUpdatedBoundingBox(Vector* min, Vector* max) override;
    void GetBoundingSphere(Vector* centre, float* radius) override;
    void SetPartLightColor(const char* partName, float r, float g, float b) override;
    void MarkAsCharacter() override;
    Scene* GetScene() override;
    void CollectAttachedObjects(List<CVeyObject*>* objects) override;
    CVeyBehavior* GetBehaviour(int kind) override;
    Part* FindPart(const char* name) override;
    void CollectParts(PartFilter filter, List<Part*>* parts) override;
    void ShowPersonalRadius(bool show) override;
    void LookAt(CVeyObject* target, const char* targetPartName, const char* ownPartName, float maxYaw, float maxPitch, float time, float maxDistance) override;
    void StopLookAt() override;
    const char* GetRandomMeshPartName() override;
    bool IsAnimationEnabled() override;
    void SetSkinFlag() override;

    // The three As calls stand in for a dynamic cast; the defaults here describe a plain object,
    // and derived types override them.
    virtual Camera* AsCameraObject() { return nullptr; }
    virtual Gob* AsPlainObject() { return this; }
    virtual void* AsStringGob() { return nullptr; }
    virtual void UnregisterCallback(CallBack* callback);
    // A callback may delete the object, so callers should fire last or hold a SafePointer across
    // the call.
    virtual void FireEvent(const char* event, void* data);
    virtual bool IsAlwaysUpdate() { return alwaysUpdate != 0; }
    virtual void SetInViewVolume();
    virtual void ClearInViewVolume() { inViewVolume = 0; }
    virtual bool IsInViewVolume() { return inViewVolume != 0; }
    virtual void UpdateBoundingBox();
    virtual void UpdateBoundingSphere();
    virtual void ConvertToSkin();
    virtual Vector GetWorldPosition();
    virtual Quaternion GetWorldOrientation();

    // The way to change the scene field: it also updates the lists of both scenes and tells the
    // behaviour and the listeners.
    void SetScene(Scene* newScene);
    // Must run after a change to the factors, the behaviour or the parent's scale, and it carries
    // the result on to the children.
    void UpdateScale();
    void UpdateMaterialState();
    // Call it after adding or removing parts, or UpdateMaterialState keeps its old answers.
    void MarkDirty() { materialDirty = 1; }
    void CollectLights(List<PartLight*>* found);
    // AddChild and RemoveChild change this list alone; the child's own behaviour, which names its
    // parent, is not touched.
    void AddChild(Gob* child);
    void RemoveChild(Gob* child);
    // Places the object on the part and gives it the attach behaviour of the
    // kind (none for kinds outside 0 to 4); a missing part removes the behaviour.
    CVeyBehaviorAttach* AttachWithKind(Gob* target, Part* part, int kind);
    // Sends the behaviour "diewithoutparent 1".
    void DieWithoutParent();
    // Fires the animation's events between the two times.
    static void FireAnimationEvents(Gob* object, Animation* animation, float fromTime, float toTime, bool reverse);

    uint8_t alwaysUpdate = 0;
    // Starts at 1, so a new object counts as in view until it is cleared.
    uint8_t inViewVolume = 1;
    uint8_t inheritColor = 1;
    uint8_t animationEnabled = 1;
    // Fixed in the constructor after checking both registries, and also used as the prefix of the
    // object's console entries.
    char name[kNameSize] = {};
    // Not owned: the object is entered as a user of the model and withdraws in its destructor.
    Model* model = nullptr;
    // Kept with a user entry of its own. Runs that play its animations must end before it is
    // released.
    Model* animationModel = nullptr;
    Scene* scene = nullptr;
    Part* rootPart = nullptr;  // owned
    Vector position;
    Quaternion orientation;
    Vector previousPosition;
    Quaternion previousOrientation;
    List<AnimRun*> animRuns;  // owned; index 0 is the newest
    int keepAnimating = 0;
    uint8_t textureDownsample = 1;
    int16_t castsBlobShadow = 1;
    // Stays 0 until SetColorShift stores a colour; illuminationSet works the same way for
    // SetIllumination.
    int16_t colorShiftSet = 0;
    int16_t illuminationSet = 0;
    int16_t showBoundingBox = 0;
    float colorShift[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float illumination[3] = {0.0f, 0.0f, 0.0f};
    // Paired with attachedParts by index: entry i here is the model from which part tree i was
    // built.
    List<Model*> attachedModels;
    // Roots of the attached trees. They are linked into the main tree and deleted with it, and an
    // entry may be null.
    List<Part*> attachedParts;
    float personalRadius = 0.0f;
    CVeyPathInfo pathInfo;
    // A unit box stands here until UpdateBoundingBox measures the parts.
    Vector boxMin{0.0f, 0.0f, 0.0f};
    Vector boxMax{1.0f, 1.0f, 1.0f};
    // Radius and centre already include the scale, but not the object's position or orientation.
    float sphereRadius = 1.0f;
    Vector sphereCenter;
    int16_t updateCounter = 0;
    float boundingBoxColor[3] = {0.0f, 0.0f, 1.0f};
    uint8_t showPersonalRadius = 0;
    uint8_t movementWind = 0;
    float movementWindValue = 0.0f;
    // Set together with sharedMaterial by UpdateMaterialState; 0 when the meshes differ or there
    // are none.
    uint8_t singleMaterial = 0;
    uint8_t hasMesh = 0;
    // Starts at 0, so a newly built part tree needs MarkDirty before the material facts are worked
    // out.
    uint8_t materialDirty = 0;
    // Borrowed from the first mesh, so it is valid no longer than that mesh; null while
    // singleMaterial is 0.
    Material* sharedMaterial = nullptr;
    TileData* tile = nullptr;
    LookAtAnimation* lookAt = nullptr;  // owned
    uint8_t skinFlag = 0;
    // ScaleX, ScaleY, ScaleZ, RotateX, RotateY, RotateZ (degrees),
    // TranslateX, TranslateY, TranslateZ, AnimationSpeed.
    float visualTransform[10] = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    CVeyBehavior* behaviour = nullptr;  // owned
    int lastUpdateFrame = -1;
    List<CallBack*> callbacks;  // owned
    List<PartLight*> lights;
    // The destructor clears this handle before it releases the texture.
    SafePointer<CVeyTexture> environmentTexture;
    void* userData = nullptr;
    intptr_t userTag = 0;
    // Derived by UpdateScale as the attach parent's scale times both factors; a value written here
    // directly is lost at the next update.
    float scale = 1.0f;
    // Factor 1 follows the ScaleX of the visual transform, while factor 0 is set through
    // SetModelFactor.
    float factors[2] = {1.0f, 1.0f};
    // Objects attached to this one; UpdateScale and CollectAttachedObjects descend through them.
    List<Gob*> children;  // not owned
    // Total mesh surface, summed on the first random pick; -1 marks it as not yet summed.
    float meshArea = -1.0f;
    // Camera to bounding-sphere centre, stored by the visibility pass for the object passes.
    float viewDistance = 0.0f;
    // Drawing state of sky and overlay objects, set by the scene's sky pass.
    uint8_t skyObject = 0;   // the alpha mode: mesh alphas are multiplied by skyAlpha
    uint8_t fogTinted = 0;   // 1: meshes are drawn in the scene's fog colour
    // The starting value of 1 leaves the mesh alphas as they are.
    float skyAlpha = 1.0f;
    // Multiplied into mesh alphas when the model is classified as a door.
    float secondAlpha = 1.0f;
};

// The object whose camera render runs; null otherwise.
extern Gob* CurrentCamera;
