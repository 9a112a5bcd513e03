// The base of every object placed in an area: its placement, the engine object
// that shows it, the box bounding its model in its own frame, the designer's
// visual transform and the names of the models it was built from. The nineteen
// virtual operations are the protocol every placed kind overrides, in this
// order; kinds append theirs after them.
#pragma once

#include <cstdint>
#include <memory>

#include "exobase/exostringlist.h"
#include "veylist/list.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

class CResGFF;
struct CResStruct;
class CVeyObject;
class Scene;
class TKRTemplate;
class TKRCreatureInstance;
class TKRDoorInstance;
class TKREncounterInstance;
class TKRItemInstance;
class TKRPlaceableInstance;
class TKRSoundInstance;
class TKRStoreInstance;
class TKRTriggerInstance;
class TKRWaypointInstance;
class TKREncounterSpawnPoint;

// Indices into TKRBase::VisualTransform.
enum VisualTransformIndex : int {
    kVisualScaleX = 0,
    kVisualScaleY,
    kVisualScaleZ,
    kVisualRotateX,
    kVisualRotateY,
    kVisualRotateZ,
    kVisualTranslateX,
    kVisualTranslateY,
    kVisualTranslateZ,
    kVisualAnimationSpeed,
    kVisualTransformCount
};

// The struct id of the "VisualTransform" struct.
inline constexpr uint32_t kVisualTransformStructId = 6;

class TKRBase {
public:
    TKRBase();
    TKRBase(const TKRBase&) = delete;
    TKRBase& operator=(const TKRBase&) = delete;

    // Slots 0 to 10: one cast per kind; each kind returns itself from its own.
    virtual TKRCreatureInstance* AsCreature() { return nullptr; }
    virtual TKRDoorInstance* AsDoor() { return nullptr; }
    virtual TKREncounterInstance* AsEncounter() { return nullptr; }
    virtual TKRItemInstance* AsItem() { return nullptr; }
    virtual TKRBase* AsReservedKind() { return nullptr; }  // no kind overrides it
    virtual TKRPlaceableInstance* AsPlaceable() { return nullptr; }
    virtual TKRSoundInstance* AsSound() { return nullptr; }
    virtual TKRStoreInstance* AsStore() { return nullptr; }
    virtual TKRTriggerInstance* AsTrigger() { return nullptr; }
    virtual TKRWaypointInstance* AsWaypoint() { return nullptr; }
    virtual TKREncounterSpawnPoint* AsSpawnPoint() { return nullptr; }
    // Slot 11. Most kinds: delete the scene object, make a new one with
    // CreateModel (ModelNames, ExtraNames), then UpdateBoundingBox.
    virtual void RebuildModel() {}
    // Slot 12: a new engine object owned by the caller, or null.
    virtual CVeyObject* CreateModel(CExoStringList* modelNames, CExoStringList* extraNames);
    // Slot 13: the union of the model's mesh boxes in the object's own frame;
    // the root part is not measured. No scene object, no root part or no mesh
    // keeps the previous bounds.
    virtual void UpdateBoundingBox();
    // Slot 14.
    virtual void CopyFromTemplate(TKRTemplate* blueprint);
    // Slots 15 and 16: the object's struct of the area instance file and of the
    // comment file; the comment document and struct may be null.
    virtual void SaveGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic);
    virtual void LoadGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic);
    // Slot 17: moves the scene object into the object's scene, or out of every
    // scene; showing builds the scene object first when a scene is set.
    virtual void SetVisible(bool visible);
    // Slot 18: the total size in bytes of the model resources in ModelNames.
    virtual int GetModelDataSize();

    // Objects of every kind are held and deleted as TKRBase*.
    virtual ~TKRBase();

    // Stores the position and writes it straight into the scene object's
    // position field (not through its set-position operation).
    void SetPosition(float x, float y, float z);
    // Stores the quaternion and hands it to the scene object.
    void SetOrientation(float w, float x, float y, float z);
    // Ten values in the order of VisualTransform; handed to the scene object,
    // followed by a bounding-box update, when there is one.
    void SetVisualTransform(const float* values);
    void GetVisualTransform(float* values) const;
    // Orientation, scene, both bounds corners and position; nothing else.
    void CopyPlacement(const TKRBase& other);
    // The scene object; built (RebuildModel, then UpdateBoundingBox) when there is none.
    CVeyObject* GetGob();

    // The "VisualTransform" struct of a parent struct: written only when some
    // value is not neutral, each group whole; loading without the struct keeps
    // the current values, absent or mistyped fields take their defaults.
    void SaveVisualTransform(CResGFF* gff, CResStruct* parent) const;
    void LoadVisualTransform(CResGFF* gff, CResStruct* parent);

    // Empties ModelNames and ExtraNames.
    void ClearNameLists();

    void* SparePointer = nullptr;        // not used by the base
    CVeyObject* SceneObject = nullptr;   // owned; built on demand
    Quaternion Orientation{1.0f, 0.0f, 0.0f, 0.0f};
    Scene* OwnerScene = nullptr;         // not owned; null for instance files without a view
    Vector BoundsMax;
    Vector BoundsMin;
    Vector Position;
    // ScaleX, ScaleY, ScaleZ, RotateX, RotateY, RotateZ, TranslateX, TranslateY,
    // TranslateZ, AnimationSpeed.
    float VisualTransform[kVisualTransformCount] = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    std::unique_ptr<List<CVeyObject*>> ObjectList;  // its elements are not owned
    std::unique_ptr<CExoStringList> ModelNames;     // the models the scene object was built from
    std::unique_ptr<CExoStringList> ExtraNames;     // handed to CreateModel beside ModelNames
    // While the object is kept for undo after a removal: actions pushed since.
    int32_t UndoAge = 0;
    // While the object is kept for undo after a removal: where it stood in its list, so that the
    // undo puts it back in its place and the saved area is the one before.
    int32_t UndoIndex = 0;
};

// Advances every non-null object by the time step once (Gob::Update), whether or not it is in a
// scene and even when its scene updated it in the current frame already. What an object depends
// on (the parent of an attached object) advances first and, like every object, at most once.
void UpdateAllObjects(const List<CVeyObject*>& objects, float seconds);
// Gob::PlayAnimation with the same arguments on every non-null object.
void PlayAnimationOnAll(const List<CVeyObject*>& objects, const char* animationName, float speed, int flags,
                        float startTime);
