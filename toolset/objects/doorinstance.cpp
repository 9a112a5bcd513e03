/*
 * Ties the data of a placed door to an object in the scene. Constructing from a blueprint copies
 * the door data and then builds the model, whereas LoadGIT only fills the data, so the scene
 * object matches it only after a RebuildModel. RebuildModel replaces the object through
 * CreateModel, which copies the current placement into it and plays the door's state.
 */
#include "objects/doorinstance.h"

#include <memory>

#include "exobase/exostringlist.h"
#include "exobase/resgff.h"
#include "objects/doortemplate.h"
#include "objects/situatedmodel_internal.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"


void PlayDoorState(CVeyObject* object, TKRDoor& door) {
    if (!object) return;
    // Taken before UpdateVisibleModel, which may change it. A door in state 0 without a visible
    // model plays "closed", has its state set to 1, and then plays "trans".
    const uint8_t state = door.AnimationState;
    object->PlayAnimation(state == 1 ? "opened1" : state == 2 ? "opened2" : "closed", 1.0f, 0, 0.0f);
    door.UpdateVisibleModel();
    if (door.HasVisibleModel == 0) object->PlayAnimation("trans", 1.0f, 0, 0.0f);
}

TKRDoorInstance::TKRDoorInstance() = default;

TKRDoorInstance::TKRDoorInstance(Scene* scene, TKRTemplate* blueprint) {
    OwnerScene = scene;
    if (!blueprint) return;
    // During construction virtual calls run this class's versions, so overrides in a derived class
    // take no part in this copy or in the build below.
    CopyFromTemplate(blueprint);
    RebuildModel();
}

TKRDoorInstance::TKRDoorInstance(Scene* scene, TKRTemplate* blueprint, const Quaternion& orientation,
                                 const Vector& position) {
    // The placement and scene must be set before RebuildModel, because CreateModel hands them to
    // the new object.
    Orientation = orientation;
    Position = position;
    OwnerScene = scene;
    if (!blueprint) return;
    CopyFromTemplate(blueprint);
    RebuildModel();
}

TKRDoorInstance::~TKRDoorInstance() = default;

TKRDoorTemplate* TKRDoorInstance::CastTemplate(TKRTemplate* blueprint) {
    return blueprint ? blueprint->AsDoor() : nullptr;
}

void TKRDoorInstance::CopyFromTemplate(TKRTemplate* blueprint) {
    const TKRDoorTemplate* door = CastTemplate(blueprint);
    // The door data then stays as it was; a constructor still goes on to build a model from the
    // defaults.
    if (!door) return;
    Assign(static_cast<const TKRDoor&>(*door));
}

void TKRDoorInstance::RebuildModel() {
    delete SceneObject;
    // Cleared so that the member does not point at the deleted object while CreateModel runs,
    // which may also return null.
    SceneObject = nullptr;
    SceneObject = CreateModel(ModelNames.get(), ExtraNames.get());
    UpdateBoundingBox();
}

CVeyObject* TKRDoorInstance::CreateModel(CExoStringList* modelNames, CExoStringList* /*extraNames*/) {
    // The texts below are formatted for a debugger and dropped: nothing reaches the user or a log.
    CExoString diagnostic;
    const CExoString name = situated_internal::ModelResRefOrEmpty(GetModelName());
    if (name.IsEmpty()) {
        diagnostic.Format("TKRDoorInstance::CreateModel(): No model name for door appearance type %u, generic type %u.",
                          Appearance, GenericType);
        return nullptr;
    }
    Gob* gob = VeyObjectCreate(name.Text(), "", nullptr);
    if (modelNames) {
        auto copy = std::make_unique<CExoString>(name);
        modelNames->Add(copy);
    }
    if (!gob) {
        diagnostic.Format("TKRDoorInstance::CreateModel(): Cannot find model '%s'", name.Text());
        return nullptr;
    }
    gob->SetPosition(Position);
    gob->SetOrientation(Orientation);
    gob->SetVisualTransform(VisualTransform);
    gob->AddToScene(OwnerScene);
    gob->SetUserTag(kUserTag);
    // Stored as the TKRBase part. With two base classes the parts can have different addresses, so
    // whoever reads this back must treat it as a TKRBase.
    gob->SetUserData(static_cast<TKRBase*>(this));
    PlayDoorState(gob, *this);
    return gob;
}

void TKRDoorInstance::LoadGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) {
    if (!gff || !structure) return;
    TKRDoor::ReadGFF(*gff, *structure);
    situated_internal::ReadPlacement(*gff, structure, *this);
    bool found = false;
    LoadVisualTransform(gff, structure);
    // The comment lives in a second file; without it the present Comment stays.
    if (gicStructure && gic) Comment = gic->GetString(gicStructure, "Comment", found, Comment);
}

void TKRDoorInstance::SaveGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) {
    if (!gff || !structure) return;
    TKRDoor::WriteGFF(*gff, *structure);
    situated_internal::WritePlacement(*gff, structure, *this);
    SaveVisualTransform(gff, structure);
    if (gicStructure && gic) gic->SetString(gicStructure, Comment, "Comment");
}

bool TKRDoorInstance::EqualsBlueprint() {
    TKRDoorTemplate blueprint;
    const CExoString resRef = TemplateResRef.CopyToString();
    blueprint.Load(resRef.Text(), -1);
    // The load result is not needed: after a failed load the comparison runs against whatever the
    // fresh blueprint holds.
    return TKRDoor::Compare(blueprint);
}
