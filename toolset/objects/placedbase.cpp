#include "objects/placedbase.h"

#include <cstring>

#include "veyra/render/veyrainterface.h"
#include "veyra/scene/gob.h"

namespace {

// Model names keep the order in which the models were loaded.
std::unique_ptr<CExoStringList> NewNameList() { return std::make_unique<CExoStringList>(1, 0, 0); }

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

void UpdateAllObjects(const List<CVeyObject*>& objects, float seconds) {
    for (CVeyObject* object : objects)
        if (object != nullptr) object->Update(seconds);
}

void PlayAnimationOnAll(const List<CVeyObject*>& objects, const char* animationName, float speed, int flags,
                        float startTime) {
    for (CVeyObject* object : objects)
        if (object != nullptr) object->PlayAnimation(animationName, speed, flags, startTime);
}
