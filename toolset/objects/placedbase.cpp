#include "objects/placedbase.h"

#include <cstring>
#include <deque>

#include "veyra/render/veyrainterface.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/scene.h"

namespace {

// Model names keep the order in which the models were loaded.
std::unique_ptr<CExoStringList> NewNameList() { return std::make_unique<CExoStringList>(1, 0, 0); }

// One step of a group of objects in which each object advances once. An object's behaviour
// updates the objects it depends on (an attached object's parent) before the object itself;
// within a scene the frame counter keeps a second update of the same frame out, outside one
// nothing does, so every attached object would advance its parent once more. The step runs
// what an object depends on first, each only once, then the object with its dependents held
// back from its behaviour for that one update.
class StepOnce {
public:
    StepOnce(const List<CVeyObject*>& objects, float seconds) : seconds_(seconds) {
        for (CVeyObject* object : objects)
            if (object != nullptr) listed_.emplace_back(object);
    }

    // An update may delete a listed object (one that dies with its parent): each is read
    // through its safe pointer.
    void StepAll() {
        for (const SafePointer<CVeyObject>& object : listed_) Step(object.Get());
    }

private:
    void Step(CVeyObject* object) {
        if (object == nullptr || Contains(stepped_, object)) return;
        stepped_.emplace_back(object);
        SafePointer<CVeyObject> alive(object);
        // An update may delete objects or change the behaviour: read it afresh after each one.
        while (CVeyObject* next = NextDependent(object)) {
            Step(next);
            if (!alive) return;
        }
        CVeyBehavior* behaviour = object->GetBehaviour(-1);
        List<SafePointer<CVeyObject>*> held;
        if (behaviour != nullptr) {
            held = behaviour->dependents;
            behaviour->dependents.count = 0;
        }
        // A listed object of a scene may have been updated in this frame already; it steps all the
        // same. Others are left to the frame counter.
        Gob* gob = dynamic_cast<Gob*>(object);
        if (gob != nullptr && gob->scene != nullptr && Contains(listed_, object))
            gob->lastUpdateFrame = gob->scene->frameCounter - 1;
        object->Update(seconds_);
        if (alive && behaviour != nullptr && object->GetBehaviour(-1) == behaviour) {
            List<SafePointer<CVeyObject>*> added = behaviour->dependents;
            behaviour->dependents = held;
            for (SafePointer<CVeyObject>* dependent : added) behaviour->dependents.Add(dependent);
        } else {
            // The behaviour went with the update.
            for (SafePointer<CVeyObject>* dependent : held) delete dependent;
        }
    }

    static bool Contains(const std::deque<SafePointer<CVeyObject>>& objects, const CVeyObject* object) {
        for (const SafePointer<CVeyObject>& entry : objects)
            if (entry.Get() == object) return true;
        return false;
    }
    // The first object the behaviour updates (it goes from the back) that has not stepped yet.
    CVeyObject* NextDependent(CVeyObject* object) const {
        CVeyBehavior* behaviour = object->GetBehaviour(-1);
        if (behaviour == nullptr) return nullptr;
        for (int i = behaviour->dependents.count - 1; i >= 0; --i) {
            CVeyObject* dependent = behaviour->dependents[i]->Get();
            if (dependent != nullptr && !Contains(stepped_, dependent)) return dependent;
        }
        return nullptr;
    }

    float seconds_;
    // Deleted objects read as null.
    std::deque<SafePointer<CVeyObject>> listed_;
    std::deque<SafePointer<CVeyObject>> stepped_;
};

}  // namespace

TKRBase::TKRBase()
    : ObjectList(std::make_unique<List<CVeyObject*>>()), ModelNames(NewNameList()), ExtraNames(NewNameList()) {}

TKRBase::~TKRBase() {
    delete SceneObject;
    SceneObject = nullptr;
}

CVeyObject* TKRBase::CreateModel(CExoStringList*, CExoStringList*) { return nullptr; }

void TKRBase::CopyFromTemplate(TKRTemplate*) {}

void TKRBase::SaveGIT(CResGFF*, CResStruct*, CResStruct*, CResGFF*) {}

void TKRBase::LoadGIT(CResGFF*, CResStruct*, CResStruct*, CResGFF*) {}

void TKRBase::SetPosition(float x, float y, float z) {
    Position = Vector{x, y, z};
    if (Gob* object = dynamic_cast<Gob*>(SceneObject)) object->position = Position;
}

void TKRBase::SetOrientation(float w, float x, float y, float z) {
    Orientation = Quaternion{w, x, y, z};
    if (SceneObject != nullptr) SceneObject->SetOrientation(Orientation);
}

void TKRBase::SetVisualTransform(const float* values) {
    if (values == nullptr) return;
    std::memcpy(VisualTransform, values, sizeof VisualTransform);
    if (SceneObject == nullptr) return;
    SceneObject->SetVisualTransform(VisualTransform);
    UpdateBoundingBox();
}

void TKRBase::GetVisualTransform(float* values) const {
    if (values != nullptr) std::memcpy(values, VisualTransform, sizeof VisualTransform);
}

void TKRBase::CopyPlacement(const TKRBase& other) {
    Orientation = other.Orientation;
    OwnerScene = other.OwnerScene;
    BoundsMax = other.BoundsMax;
    BoundsMin = other.BoundsMin;
    Position = other.Position;
}

CVeyObject* TKRBase::GetGob() {
    if (SceneObject == nullptr) {
        RebuildModel();
        UpdateBoundingBox();
    }
    return SceneObject;
}

void TKRBase::SetVisible(bool visible) {
    Scene* target = visible ? OwnerScene : nullptr;
    if (SceneObject == nullptr && target != nullptr) GetGob();
    if (SceneObject != nullptr) SceneObject->AddToScene(target);
}

int TKRBase::GetModelDataSize() {
    int total = 0;
    for (int32_t i = 0; i < ModelNames->GetCount(); ++i) {
        const CExoString* name = ModelNames->GetString(i);
        if (name == nullptr) continue;
        int size = 0;
        void* data = CVeyraInterface::OpenResource(name->Text(), "MDL", &size);
        if (data == nullptr) continue;
        total += size;
        CVeyraInterface::CloseResource(data);
    }
    return total;
}

void TKRBase::ClearNameLists() {
    ModelNames = NewNameList();
    ExtraNames = NewNameList();
}

void UpdateAllObjects(const List<CVeyObject*>& objects, float seconds) { StepOnce(objects, seconds).StepAll(); }

void PlayAnimationOnAll(const List<CVeyObject*>& objects, const char* animationName, float speed, int flags,
                        float startTime) {
    for (CVeyObject* object : objects)
        if (object != nullptr) object->PlayAnimation(animationName, speed, flags, startTime);
}
