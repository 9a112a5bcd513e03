/*
 * Turns placeable data into an object standing in an area, and moves it to and from the area's
 * instance and comment files. Building from a blueprint copies the fields, makes the placed items,
 * and only then creates the model, because the model depends on the copied appearance and state.
 * RebuildModel replaces the scene object with what CreateModel returns, which may be null. Loading
 * only fills in data; the scene object is made later, when GetGob finds none.
 */
#include "objects/placeableinstance.h"

#include "exobase/exostringlist.h"
#include "exobase/resgff.h"
#include "objects/placeabletemplate.h"
#include "objects/situatedmodel_internal.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"


void PlayPlaceableState(CVeyObject* object, uint8_t animationState) {
    if (!object) return;
    switch (animationState) {
        case TKRPlaceable::kOpen: object->PlayAnimation("open", 1.0f, 0, 0.0f); break;
        case TKRPlaceable::kClose: object->PlayAnimation("close", 1.0f, 0, 0.0f); break;
        case TKRPlaceable::kDestroyed:
            // Run "off" fast to its end, then hold that pose under "dead".
            object->PlayAnimation("off", 4.0f, 0, 0.0f);
            // The update must stand between the two animations, since it is what moves "off"
            // forward before "dead" starts.
            object->Update(2.0f);
            object->PlayAnimation("dead", 1.0f, 0, 0.0f);
            break;
        case TKRPlaceable::kOn: object->PlayAnimation("on", 1.0f, 0, 0.0f); break;
        case TKRPlaceable::kOff: object->PlayAnimation("off", 1.0f, 0, 0.0f); break;
        // Takes kDefault as well as values outside the enum, such as 6 or 255 from a file.
        default: object->PlayAnimation("default", 1.0f, 0, 0.0f); break;
    }
}

CExoString PlaceableEnvironmentMap(const CExoString& reflection) {
    // Case-sensitive on purpose: only the table's own "default" stands for the chrome map.
    if (reflection == "default") return CExoString("chrome1");
    // "Default" with a capital comes back unchanged, and so does an empty text, for which the
    // callers set no texture.
    return reflection;
}

TKRPlaceableInstance::TKRPlaceableInstance() : TKRPlaceable(kPlacedForm) {}

TKRPlaceableInstance::TKRPlaceableInstance(Scene* scene, TKRTemplate* blueprint) : TKRPlaceable(kPlacedForm) {
    OwnerScene = scene;
    // Virtual calls made during construction, such as CastTemplate and RebuildModel, run this
    // class's versions even when a derived type is being built. A blueprint of another kind leaves
    // a default placeable that knows its scene but has no model.
    const TKRPlaceableTemplate* placeable = CastTemplate(blueprint);
    if (!placeable) return;
    CopyFromTemplate(blueprint);
    LoadInstancesFromResRefs(*placeable);
    AppendResRefs(*placeable);
    RebuildModel();
    UpdateBoundingBox();
}

TKRPlaceableInstance::TKRPlaceableInstance(Scene* scene, TKRTemplate* blueprint, const Quaternion& /*orientation*/,
                                           const Vector& position)
    : TKRPlaceable(kPlacedForm) {
    // Set before the model is built, because CreateModel hands Position to the new object;
    // assigning the member afterwards would not move it.
    Position = position;
    OwnerScene = scene;
    const TKRPlaceableTemplate* placeable = CastTemplate(blueprint);
    if (!placeable) return;
    CopyFromTemplate(blueprint);
    LoadInstancesFromResRefs(*placeable);
    AppendResRefs(*placeable);
    RebuildModel();
    UpdateBoundingBox();
}

TKRPlaceableInstance::~TKRPlaceableInstance() = default;

TKRPlaceableTemplate* TKRPlaceableInstance::CastTemplate(TKRTemplate* blueprint) {
    return blueprint ? blueprint->AsPlaceable() : nullptr;
}

void TKRPlaceableInstance::CopyFromTemplate(TKRTemplate* blueprint) {
    const TKRPlaceableTemplate* placeable = CastTemplate(blueprint);
    if (!placeable) return;
    // The fields are copied one by one because TKRPlaceable::Assign would bring in the contents as
    // well, and the constructors fetch those in steps of their own.
    CopyFrom(*placeable);
    Type = placeable->Type;
    Useable = placeable->Useable;
    HasInventory = placeable->HasInventory;
    BodyBag = placeable->BodyBag;
    Static = placeable->Static;
    OnInvDisturbed = placeable->OnInvDisturbed;
    OnUsed = placeable->OnUsed;
}

void TKRPlaceableInstance::RebuildModel() {
    delete SceneObject;
    // Cleared so that the member does not point at the deleted object while CreateModel runs.
    SceneObject = nullptr;
    SceneObject = CreateModel(ModelNames.get(), ExtraNames.get());
    // Runs for a null result too, so the bounds are brought up to date after a model is lost.
    UpdateBoundingBox();
}

CVeyObject* TKRPlaceableInstance::CreateModel(CExoStringList* /*modelNames*/, CExoStringList* /*extraNames*/) {
    CExoString reflection;
    const CExoString name = situated_internal::ModelResRefOrEmpty(GetModelName(&reflection));
    if (name.IsEmpty()) return nullptr;
    Gob* gob = VeyObjectCreate(name.Text(), "", nullptr);
    if (!gob) {
        // Formatted for a debugger and dropped: nothing reaches the user or a log.
        CExoString diagnostic;
        diagnostic.Format("TKRPlaceableInstance::CreateModel(): Cannot find model '%s'", name.Text());
        return nullptr;
    }
    // A reflection of "default" sets "chrome1"; an empty one leaves the model's environment
    // texture untouched.
    const CExoString environmentMap = PlaceableEnvironmentMap(reflection);
    if (!environmentMap.IsEmpty()) gob->SetEnvironmentTexture(environmentMap.Text());
    gob->SetPosition(Position);
    gob->SetOrientation(Orientation);
    gob->SetVisualTransform(VisualTransform);
    // OwnerScene may be null, as after the default constructor; SetVisible passes null in the same
    // way to hide an object.
    gob->AddToScene(OwnerScene);
    gob->SetUserTag(kUserTag);
    // The cast fixes which base address is stored. With several base classes these addresses can
    // differ, so code reading the user data back must take it as a TKRBase pointer.
    gob->SetUserData(static_cast<TKRBase*>(this));
    // Played on every build, so a rebuilt model shows the stored state again.
    PlayPlaceableState(gob, AnimationState);
    return gob;
}

void TKRPlaceableInstance::LoadGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) {
    if (!gff || !structure) return;
    TKRPlaceable::ReadGFF(*gff, *structure);
    situated_internal::ReadPlacement(*gff, structure, *this);
    bool found = false;
    // Static is known only after ReadGFF above. For a static placeable the transform keeps the
    // values it had before loading.
    if (Static == 0) LoadVisualTransform(gff, structure);
    // Without a comment file, or without the field in it, the present comment stays.
    if (gicStructure && gic) Comment = gic->GetString(gicStructure, "Comment", found, Comment);
    ReadInstanceLists(*gff, *structure);
}

void TKRPlaceableInstance::SaveGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) {
    if (!gff || !structure) return;
    TKRPlaceable::WriteGFF(*gff, *structure);
    situated_internal::WritePlacement(*gff, structure, *this);
    // The same test as in LoadGIT, so a transform is written just where loading would look for it.
    if (Static == 0) SaveVisualTransform(gff, structure);
    if (gicStructure && gic) gic->SetString(gicStructure, Comment, "Comment");
    // An empty inventory writes no lists at all.
    if (HasEntries()) WriteInstanceLists(*gff, *structure);
}
