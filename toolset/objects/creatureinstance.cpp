/*
 * Builds a placed creature from a blueprint, moves it between memory and the area's instance file,
 * and replaces its scene object when asked. Both constructors set the pose and scene first and
 * stop there when the blueprint is not a creature's. Copying and model building are separate
 * steps, and the copy has to come first, because CreateModel reads the appearance, body parts and
 * equipment. LoadGIT changes the data and pose without calling RebuildModel.
 */
#include "objects/creatureinstance.h"

#include <cmath>
#include <cstring>

#include "exobase/resgff.h"
#include "objects/creaturetemplate.h"
#include "veymath/angles.h"
#include "veymath/quaternion.h"
#include "veyra/scene/gob.h"

namespace {

// The facing vector is scaled like an angle before its heading is taken; the heading does
// not depend on the scale.
constexpr float kDegreesPerRadian = 57.295776f;
constexpr float kRadiansPerDegree = 0.017453292f;

// Gives null both for no blueprint and for one of another kind, so callers need a single test.
TKRCreatureTemplate* CreatureBlueprint(TKRTemplate* blueprint) {
    return blueprint ? blueprint->AsCreature() : nullptr;
}

}  // namespace

TKRCreatureInstance::TKRCreatureInstance(Scene* scene, TKRTemplate* blueprint) : TKRCreature(kPlacedForm) {
    Orientation = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    OwnerScene = scene;
    const TKRCreatureTemplate* creature = CreatureBlueprint(blueprint);
    if (!creature) return;
    BodyPartCount = creature->BodyPartCount > 0 ? creature->BodyPartCount : 0;
    // make_unique on an array zero-fills it, so parts and colours start at 0 until the caller's
    // Assign.
    if (BodyPartCount > 0) BodyParts = std::make_unique<uint8_t[]>(static_cast<size_t>(BodyPartCount));
    Colors = std::make_unique<uint8_t[]>(kColorCount);
    TemplateResRef = creature->TemplateResRef;
    Race = creature->Race;
    Appearance = creature->Appearance;
    Gender = creature->Gender;
    Phenotype = creature->Phenotype;
    Portrait = creature->Portrait;
    Conversation = creature->Conversation;
    IsPC = creature->IsPC;
    FactionID = creature->FactionID;
}

TKRCreatureInstance::TKRCreatureInstance(Scene* scene, TKRTemplate* blueprint, const Quaternion& orientation,
                                         const Vector& position)
    : TKRCreature(kPlacedForm) {
    Orientation = orientation;
    Position = position;
    OwnerScene = scene;
    if (!CreatureBlueprint(blueprint)) return;
    CopyFromTemplate(blueprint);
    // During construction this virtual call runs this class's RebuildModel, even for a derived
    // object.
    RebuildModel();
}

TKRCreatureInstance::~TKRCreatureInstance() = default;

void TKRCreatureInstance::CopyFromTemplate(TKRTemplate* blueprint) {
    // Assign copies the random list once and makes placed items of the blueprint's inventory.
    if (const TKRCreatureTemplate* creature = CreatureBlueprint(blueprint)) Assign(*creature);
}

void TKRCreatureInstance::RebuildForTemplate(TKRTemplate* blueprint) {
    if (CreatureBlueprint(blueprint)) RebuildModel();
}

int32_t TKRCreatureInstance::GetEquippedCost() { return TKRCreature::GetEquippedCost(); }

void TKRCreatureInstance::RebuildModel() {
    delete SceneObject;
    // Nulled at once so that nothing called before the assignment below can reach the deleted
    // object. The name lists are emptied because CreateModel appends to them.
    SceneObject = nullptr;
    ClearNameLists();
    SceneObject = CreateModel(ModelNames.get(), ExtraNames.get());
    UpdateBoundingBox();
}

void TKRCreatureInstance::LoadGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) {
    if (!gff || !structure) return;
    bool found = false;
    const float x = gff->GetFloat(structure, "XPosition", found, 0.0f);
    const float y = gff->GetFloat(structure, "YPosition", found, 0.0f);
    const float z = gff->GetFloat(structure, "ZPosition", found, 0.0f);
    const float dx = gff->GetFloat(structure, "XOrientation", found, 0.0f) * kDegreesPerRadian;
    const float dy = gff->GetFloat(structure, "YOrientation", found, 0.0f) * kDegreesPerRadian;
    const Quaternion facing = EulerDegreesToQuaternion(VectorYawDegrees(Vector(dx, dy, 0.0f)), 0.0f, 0.0f);
    // The current comment is the default, so a struct without the field leaves it as it was.
    if (gicStructure && gic) Comment = gic->GetString(gicStructure, "Comment", found, Comment);
    SetPosition(x, y, z);
    SetOrientation(facing.w, facing.x, facing.y, facing.z);
    // The old items and equipment go before ReadInstanceLists reads the new ones; ReadGFF leaves
    // the item lists to its caller.
    ClearItems();
    ClearEquipment();
    // The creature fields append the random list; a second load must not double it.
    ClearResRefs();
    TKRCreature::ReadGFF(*gff, *structure);
    LoadVisualTransform(gff, structure);
    ReadInstanceLists(*gff, *structure);
}

void TKRCreatureInstance::SaveGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) {
    if (!gff || !structure) return;
    gff->SetFloat(structure, Position.x, "XPosition");
    gff->SetFloat(structure, Position.y, "YPosition");
    gff->SetFloat(structure, Position.z, "ZPosition");
    // The file holds the heading as a unit vector measured from the Y axis. Yaw 0 gives (0, 1);
    // yaw 90 gives an angle of -90 degrees and so (-1, 0).
    const float angle = -QuaternionYawDegrees(Orientation) * kRadiansPerDegree;
    gff->SetFloat(structure, std::sin(angle), "XOrientation");
    gff->SetFloat(structure, std::cos(angle), "YOrientation");
    if (gicStructure && gic) gic->SetString(gicStructure, Comment, "Comment");
    TKRCreature::WriteGFF(*gff, *structure);
    SaveVisualTransform(gff, structure);
    // A creature's equipment list always has its slots, so the lists are always written.
    WriteInstanceLists(*gff, *structure);
}
