/*
 * Keeps a placed waypoint's data, its scene model and its entries in the GIT and GIC structs in
 * step. Blueprint data enters through CopyFromTemplate, while the model is built from the current
 * Appearance, Position, Orientation and OwnerScene. LoadGIT does not call RebuildModel, so a
 * caller that wants the loaded state shown rebuilds the model afterwards.
 */
#include "objects/waypointinstance.h"

#include <cmath>

#include "exobase/resgff.h"
#include "objects/waypointtemplate.h"
#include "veymath/angles.h"
#include "veymath/quaternion.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

TKRWaypointInstance::TKRWaypointInstance() {
    SetPosition(0.0f, 0.0f, 0.0f);
    SetOrientation(0.0f, 0.0f, 0.0f, 0.0f);
}

TKRWaypointInstance::TKRWaypointInstance(Scene* scene, TKRTemplate* blueprint) : TKRWaypointInstance() {
    OwnerScene = scene;
    if (blueprint != nullptr) CopyFromTemplate(blueprint);
}

TKRWaypointInstance::TKRWaypointInstance(Scene* scene, TKRTemplate* blueprint, float w, float x, float y, float z,
                                         float positionX, float positionY, float positionZ) {
    OwnerScene = scene;
    SetPosition(positionX, positionY, positionZ);
    SetOrientation(w, x, y, z);
    HasMapNote = 0;
    MapNoteEnabled = 0;
    if (blueprint != nullptr) {
        CopyFromTemplate(blueprint);
    } else {
        TemplateResRef = CResRef();
        Tag = CExoString();
        ResourceType = 2058;
        LinkedTo = CExoString();
        Appearance = 1;
    }
    // Comes last because CreateModel reads the scene, the placement and the appearance set above.
    // Called from a constructor, it runs this class's versions even when a derived class overrides
    // them.
    RebuildModel();
}

TKRWaypointInstance::~TKRWaypointInstance() = default;

TKRWaypointTemplate* TKRWaypointInstance::CastTemplate(TKRTemplate* blueprint) {
    return blueprint != nullptr ? blueprint->AsWaypoint() : nullptr;
}

void TKRWaypointInstance::CopyFromTemplate(TKRTemplate* blueprint) {
    // A blueprint that is null or yields no waypoint leaves the instance's data as it was.
    if (TKRWaypointTemplate* waypoint = CastTemplate(blueprint)) TKRWaypoint::Assign(*waypoint);
}

void TKRWaypointInstance::RebuildModel() {
    delete SceneObject;
    // Replaces the deleted pointer even when CreateModel fails, so SceneObject is then null and
    // not dangling.
    SceneObject = CreateModel(ModelNames.get(), ExtraNames.get());
    UpdateBoundingBox();
}

CVeyObject* TKRWaypointInstance::CreateModel(CExoStringList*, CExoStringList*) {
    const CExoString model(WaypointModelName(Appearance));
    Gob* object = VeyObjectCreate(model.Text(), "", nullptr);
    if (object == nullptr) return nullptr;
    object->SetPosition(Position);
    object->SetOrientation(Orientation);
    object->AddToScene(OwnerScene);
    object->SetUserTag(kWaypointUserTag);
    // A bare pointer back to this instance, so the object's user data must not be used once the
    // instance is gone.
    object->SetUserData(this);
    object->SetEnvironmentTexture("Chrome1");
    return object;
}

void TKRWaypointInstance::LoadGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic) {
    if (git == nullptr || gitStruct == nullptr) return;
    TKRWaypoint::ReadGFF(*git, *gitStruct);
    bool found = false;
    Position.x = git->GetFloat(gitStruct, "XPosition", found);
    Position.y = git->GetFloat(gitStruct, "YPosition", found);
    Position.z = git->GetFloat(gitStruct, "ZPosition", found);
    const float facingX = git->GetFloat(gitStruct, "XOrientation", found);
    const float facingY = git->GetFloat(gitStruct, "YOrientation", found);
    const Quaternion facing = EulerDegreesToQuaternion(VectorYawDegrees(Vector{facingX, facingY, 0.0f}), 0.0f, 0.0f);
    SetOrientation(facing.w, facing.x, facing.y, facing.z);
    // The GIC pair is optional: without it the placement above still loads and Comment keeps its
    // value.
    if (gic == nullptr || gicStruct == nullptr) return;
    const CExoString comment = gic->GetString(gicStruct, "Comment", found);
    if (found) Comment = comment;
}

void TKRWaypointInstance::SaveGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic) {
    if (git == nullptr || gitStruct == nullptr) return;
    TKRWaypoint::WriteGFF(*git, *gitStruct);
    git->SetFloat(gitStruct, Position.x, "XPosition");
    git->SetFloat(gitStruct, Position.y, "YPosition");
    git->SetFloat(gitStruct, Position.z, "ZPosition");
    const float angle = DegreesToRadians(QuaternionYawDegrees(Orientation));
    // Yaw 0 is written as (0, 1) and yaw 90 as (-1, 0), so zero yaw faces along +Y. Pitch and roll
    // are not written.
    git->SetFloat(gitStruct, std::sin(-angle), "XOrientation");
    git->SetFloat(gitStruct, std::cos(-angle), "YOrientation");
    if (gic != nullptr && gicStruct != nullptr) gic->SetString(gicStruct, Comment, "Comment");
}
