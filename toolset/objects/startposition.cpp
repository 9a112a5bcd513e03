/*
 * Keeps an area view's start marker and a stored placement together. Both constructors create the
 * marker object, which the destructor deletes, and AddToScene has to be called afterwards to put
 * it in the scene. The setters write to the object and the stored values, but the getters prefer
 * the object, so a move made directly on the object shows in the getters and not in the stored
 * values.
 */
#include "objects/startposition.h"

#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

TKRStartPositionInstance::TKRStartPositionInstance(Scene* scene) {
    // The object is not moved to these values, so GetPosition returns (-1, -1, -1) only when the
    // marker model could not be created.
    TKRBase::SetPosition(-1.0f, -1.0f, -1.0f);
    TKRBase::SetOrientation(0.0f, 0.0f, 0.0f, 0.0f);
    OwnerScene = scene;
    SceneObject = CreateModel(ModelNames.get(), ExtraNames.get());
    UpdateBoundingBox();
}

TKRStartPositionInstance::TKRStartPositionInstance(Scene* scene, float w, float x, float y, float z, float positionX,
                                                   float positionY, float positionZ) {
    TKRBase::SetPosition(positionX, positionY, positionZ);
    TKRBase::SetOrientation(w, x, y, z);
    OwnerScene = scene;
    SceneObject = CreateModel(ModelNames.get(), ExtraNames.get());
    if (scene != nullptr && SceneObject != nullptr) {
        SceneObject->SetPosition(Position);
        SceneObject->SetOrientation(Orientation);
    }
    UpdateBoundingBox();
}

TKRStartPositionInstance::~TKRStartPositionInstance() {
    delete SceneObject;
    // Cleared because the base destructor still runs after this one and must not find a dangling
    // pointer.
    SceneObject = nullptr;
}

CVeyObject* TKRStartPositionInstance::CreateModel(CExoStringList*, CExoStringList*) {
    Gob* marker = VeyObjectCreate(kStartMarkerModel, "", nullptr);
    if (marker == nullptr) return nullptr;
    marker->SetUserTag(kStartMarkerUserTag);
    marker->SetUserData(this);
    return marker;
}

void TKRStartPositionInstance::AddToScene() {
    if (OwnerScene != nullptr && SceneObject != nullptr) SceneObject->AddToScene(OwnerScene);
}

void TKRStartPositionInstance::SetPosition(float x, float y, float z) {
    if (SceneObject != nullptr) SceneObject->SetPosition(Vector{x, y, z});
    TKRBase::SetPosition(x, y, z);
}

void TKRStartPositionInstance::SetOrientation(float w, float x, float y, float z) {
    if (SceneObject != nullptr) SceneObject->SetOrientation(Quaternion{w, x, y, z});
    TKRBase::SetOrientation(w, x, y, z);
}

Vector TKRStartPositionInstance::GetPosition() {
    return SceneObject != nullptr ? SceneObject->GetPosition() : Position;
}

Quaternion TKRStartPositionInstance::GetOrientation() {
    return SceneObject != nullptr ? SceneObject->GetOrientation() : Orientation;
}
