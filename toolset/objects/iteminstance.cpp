/*
 * Places items in a scene: it copies a blueprint or reads a placement struct, works out the
 * orientation on the ground, and builds the scene object. Item fields have to be filled before
 * pricing or building, since both depend on base item, model type and parts. Loading and saving
 * undo each other's ground rotation, so that the stored direction is a plain heading. SceneObject
 * belongs to the instance and is replaced as a whole on each rebuild.
 */
#include "objects/iteminstance.h"

#include <cmath>
#include <cstring>

#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "exobase/resgff.h"
#include "module/scriptvariables.h"
#include "objects/baseitems.h"
#include "objects/itemtemplate.h"
#include "services/krtoptions.h"
#include "veymath/angles.h"
#include "veymath/quaternion.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace {

constexpr uint16_t kResTypeMdl = 2002;
constexpr int32_t kCloakBaseItem = 80;
constexpr intptr_t kItemUserTag = 2;
constexpr float kDegreesPerUnit = 57.2957763671875f;
constexpr float kRadiansPerDegree = 0.01745329238474369f;
constexpr const char* kEnvironmentMap = "Chrome1";

const CKRBaseItem* BaseItemRow(int32_t row) { return g_pBaseItemArray ? g_pBaseItemArray->GetBaseItem(row) : nullptr; }

bool ModelExists(const CResRef& name) { return g_pExoResMan && g_pExoResMan->Exists(name, kResTypeMdl); }

// A null list means that the caller does not want the names.
void AppendName(CExoStringList* names, const CExoString& name) {
    if (!names) return;
    auto copy = std::make_unique<CExoString>(name);
    names->Add(copy);
}

TKRItemTemplate* ItemBlueprint(TKRTemplate* blueprint) { return blueprint ? blueprint->AsItem() : nullptr; }

}  // namespace

// A quaternion holds half the angle, so the cosine and sine of 45 degrees make a turn of 90
// degrees: about y for RotateOnGround 1, about x for 2. Other rows get the default quaternion.
Quaternion GroundRotation(int32_t baseItem) {
    const CKRBaseItem* row = BaseItemRow(baseItem);
    const float c = std::cos(static_cast<float>(M_PI / 4.0));
    const float s = std::sin(static_cast<float>(M_PI / 4.0));
    if (row && row->RotateOnGround == 1) return Quaternion(c, 0.0f, s, 0.0f);
    if (row && row->RotateOnGround == 2) return Quaternion(c, s, 0.0f, 0.0f);
    return Quaternion();
}

// LoadGIT sets orientation = facing * ground rotation, so multiplying by the inverse on the right
// recovers the facing.
float GroundHeading(const Quaternion& orientation, int32_t baseItem) {
    const Quaternion facing = Quaternion::Multiply(orientation, Quaternion::Inverse(GroundRotation(baseItem)));
    const Vector forward = Quaternion::Rotate(facing, Vector(0.0f, 1.0f, 0.0f));
    // If the facing points almost straight up or down, its yaw means nothing, and the yaw of the
    // full orientation is used instead.
    if (std::fabs(forward.x) + std::fabs(forward.y) > 1e-3f) return QuaternionYawDegrees(facing);
    return QuaternionYawDegrees(orientation);
}

TKRItemInstance::TKRItemInstance(Scene* scene) {
    ContainerForm = kPlacedForm;
    SetPosition(-1.0f, -1.0f, -1.0f);
    SetOrientation(0.0f, 0.0f, 0.0f, 0.0f);
    OwnerScene = scene;
}

// The order matters: CopyPropertiesFromBlueprint ends by pricing the item, which needs the base
// item, stack size and parts from CopyFromTemplate. A blueprint that is not an item leaves the
// instance as the first constructor made it.
TKRItemInstance::TKRItemInstance(Scene* scene, TKRTemplate* blueprint) : TKRItemInstance(scene) {
    CopyFromTemplate(blueprint);
    CopyPropertiesFromBlueprint(blueprint);
    if (TKRItemTemplate* item = ItemBlueprint(blueprint)) LoadInstancesFromResRefs(*item);
}

// The placement is set before RebuildModel because BuildModel hands Position and Orientation to
// the scene object.
TKRItemInstance::TKRItemInstance(Scene* scene, TKRTemplate* blueprint, const Quaternion& orientation,
                                 const Vector& position)
    : TKRItemInstance(scene, blueprint) {
    SetPosition(position.x, position.y, position.z);
    SetOrientation(orientation.w, orientation.x, orientation.y, orientation.z);
    CalculateCost();
    RebuildModel();
}

// The bases are default-constructed and fields are copied one by one, so a new member has to be
// added here by hand. Cost and the counters are taken over, not worked out again, and no model is
// built.
TKRItemInstance::TKRItemInstance(const TKRItemInstance& other) : TKRBase(), TKRItem() {
    ContainerForm = kPlacedForm;
    CopyPlacement(other);
    Property15Count = other.Property15Count;
    Property44Count = other.Property44Count;
    BaseItem = other.BaseItem;
    ModelType = other.ModelType;
    TemplateResRef = other.TemplateResRef;
    Tag = other.Tag;
    PartCount = other.PartCount;
    ResourceType = other.ResourceType;
    Description = other.Description;
    DescIdentified = other.DescIdentified;
    LocName = other.LocName;
    Charges = other.Charges;
    Comment = other.Comment;
    Stolen = other.Stolen;
    StackSize = other.StackSize;
    Plot = other.Plot;
    AddCost = other.AddCost;
    Identified = other.Identified;
    Cursed = other.Cursed;
    Cost = other.Cost;
    CopyModelData(other);
    Properties = other.Properties;
    CopyInstancesClearingFlags(other);
    VarTable->Assign(*other.VarTable);
}

TKRItemInstance::~TKRItemInstance() = default;

void TKRItemInstance::LeaveScene() {
    if (SceneObject) {
        // Taken out of the scene before it is deleted, so the scene does not keep a pointer to a
        // dead object.
        SceneObject->AddToScene(nullptr);
        delete SceneObject;
        SceneObject = nullptr;
    }
    OwnerScene = nullptr;
}

// Leaves out properties and Cost; CopyPropertiesFromBlueprint supplies both afterwards.
void TKRItemInstance::CopyFromTemplate(TKRTemplate* blueprint) {
    const TKRItemTemplate* item = ItemBlueprint(blueprint);
    if (!item) return;
    BaseItem = item->BaseItem;
    ModelType = item->ModelType;
    TemplateResRef = item->TemplateResRef;
    Tag = item->Tag;
    PartCount = item->PartCount;
    ResourceType = item->ResourceType;
    Description = item->Description;
    DescIdentified = item->DescIdentified;
    LocName = item->LocName;
    Charges = item->Charges;
    Comment = item->Comment;
    Stolen = item->Stolen;
    StackSize = item->StackSize;
    Plot = item->Plot;
    AddCost = item->AddCost;
    Identified = item->Identified;
    Cursed = item->Cursed;
    // The part table follows the copied count, zeroed when the blueprint has none.
    Parts = std::make_unique<uint8_t[]>(static_cast<size_t>(PartCount > 0 ? PartCount : 0));
    if (item->Parts && PartCount > 0) std::memcpy(Parts.get(), item->Parts.get(), static_cast<size_t>(PartCount));
    // These two types carry colours. A blueprint without a colour block leaves a newly made one at
    // zero.
    if (ModelType == 1 || ModelType == 3) {
        EnsureColors();
        if (item->Colors) std::memcpy(Colors.get(), item->Colors.get(), kColorCount);
    }
    VarTable->Assign(*item->VarTable);
}

void TKRItemInstance::CopyPropertiesFromBlueprint(TKRTemplate* blueprint) {
    const TKRItemTemplate* item = ItemBlueprint(blueprint);
    if (!item) return;
    // Adds to the list without clearing it, so a second call on the same item would double its
    // properties.
    for (const KRItemPropertyDef& property : item->Properties) AppendProperty(property);
    CalculateCost();
}

// Picks a main model, falls back to the default one, then adds parts, colours, environment map and
// placement. Returns null without a base item row or when the main object cannot be created.
Gob* TKRItemInstance::BuildModel(CExoStringList* modelNames, int attachMode) {
    const CKRBaseItem* baseItem = BaseItemRow(BaseItem);
    if (BaseItem == -1 || !baseItem) return nullptr;

    CResRef mainModel;
    if (ModelType == 3) {
        const int32_t armorClass = GetArmorClass();
        // Armour is shown by class, not by its parts: below 2 gives gi_armor01, 2 and 3 give
        // gi_armor04, 4 and 5 give gi_armor03, and 6 or more gives gi_armor02.
        mainModel = armorClass < 2 ? "gi_armor01" : armorClass < 4 ? "gi_armor04" : armorClass < 6 ? "gi_armor03" : "gi_armor02";
    } else if (BaseItem == kCloakBaseItem) {
        mainModel = "gi_cloak01";
    } else {
        mainModel = baseItem->GetModelResRef(0, Part(0), 'm');
    }
    bool usesDefaultModel = false;
    if (!ModelExists(mainModel)) {
        mainModel = baseItem->DefaultModel;
        // Remembered so that the other parts of a three-part item are not hung on the default
        // model.
        usesDefaultModel = true;
    }
    const CExoString mainName = mainModel.CopyToString();
    Gob* gob = VeyObjectCreate(mainName.Text(), nullptr, nullptr);
    AppendName(modelNames, mainName);
    if (!gob) return nullptr;

    if (ModelType == 2 && PartCount > 1 && !usesDefaultModel) {
        for (int i = 1; i < PartCount; ++i) {
            const CExoString part = baseItem->GetModelResRef(i, Part(i), 'm').CopyToString();
            if (attachMode == 0) {
                gob->AttachModel(part.Text(), mainName.Text());
            } else if (Gob* partObject = VeyObjectCreate(part.Text(), nullptr, nullptr)) {
                // In this mode the part is an object of its own. If attaching fails nothing else
                // holds it, so it is deleted here.
                if (partObject->AttachTo(gob, mainName.Text(), 0)) partObject->DieWithoutParent();
                else delete partObject;
            }
            AppendName(modelNames, part);
        }
    }

    if (ModelType == 1) {
        // The cloak names its texture; other coloured items recolour their main model's own.
        const CExoString texture = BaseItem == kCloakBaseItem ? CExoString("gi_cloak01") : mainName;
        // Colors may be null, in which case all six colours count as 0.
        const uint8_t* c = Colors.get();
        auto colour = [c](int i) { return static_cast<uint16_t>(c ? c[i] : 0); };
        // A colour byte is added to a fixed start per material: a Metal1 byte of 7 gives 519 and a
        // Leather1 byte of 3 gives 1283. The starts lie at least 256 apart, so a byte cannot reach
        // into the next range.
        const uint16_t values[10] = {0,
                                     256,
                                     static_cast<uint16_t>(512 + colour(4)),
                                     static_cast<uint16_t>(512 + colour(5)),
                                     static_cast<uint16_t>(1024 + colour(2)),
                                     static_cast<uint16_t>(1024 + colour(3)),
                                     static_cast<uint16_t>(1280 + colour(0)),
                                     static_cast<uint16_t>(1280 + colour(1)),
                                     0,
                                     0};
        gob->ReplacePartTexture(mainName.Text(), texture.Text(), 10, values);
    }

    if (KRTOptions && KRTOptions->UseEnvironmentMapping &&
        (ModelType == 1 || ModelType == 2 || ModelType == 3 || (ModelType == 0 && baseItem->Part1EnvMap != 0)))
        gob->SetEnvironmentTexture(kEnvironmentMap);

    gob->SetPosition(Position);
    gob->SetOrientation(Orientation);
    gob->SetVisualTransform(VisualTransform);
    gob->AddToScene(OwnerScene);
    gob->SetUserTag(kItemUserTag);
    // Stored as a TKRBase pointer. With several base classes that address can differ from this, so
    // a reader has to cast back to TKRBase.
    gob->SetUserData(static_cast<TKRBase*>(this));
    return gob;
}

// Hands the new object to the caller without storing it in SceneObject, unlike RebuildModel.
CVeyObject* TKRItemInstance::CreateModel(CExoStringList* modelNames, CExoStringList* /*extraNames*/) {
    return BuildModel(modelNames, 0);
}

void TKRItemInstance::RebuildModel() {
    delete SceneObject;
    // Set to null before building, so the deleted object cannot be reached during the build.
    SceneObject = nullptr;
    // The list names the models of this build only, so that a rebuild does not count them twice.
    ClearNameLists();
    SceneObject = BuildModel(ModelNames.get(), 0);
    // Comes last because it has to see the new SceneObject.
    UpdateBoundingBox();
}

// Reads the item fields first, since the ground rotation needs BaseItem. No model is built here.
void TKRItemInstance::LoadGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) {
    if (!gff || !structure) return;
    TKRItem::ReadGFF(*gff, *structure);
    bool found = false;
    const float x = gff->GetFloat(structure, "XPosition", found, 0.0f);
    const float y = gff->GetFloat(structure, "YPosition", found, 0.0f);
    const float z = gff->GetFloat(structure, "ZPosition", found, 0.0f);
    const float dx = gff->GetFloat(structure, "XOrientation", found, 0.0f);
    const float dy = gff->GetFloat(structure, "YOrientation", found, 0.0f);
    const float heading = VectorYawDegrees(Vector(dx * kDegreesPerUnit, dy * kDegreesPerUnit, 0.0f));
    const Quaternion facing = EulerDegreesToQuaternion(heading, 0.0f, 0.0f);
    SetPosition(x, y, z);
    // The ground rotation is on the right, so it lays the item down first and the heading then
    // turns it. GroundHeading relies on this order.
    const Quaternion orientation = Quaternion::Multiply(facing, GroundRotation(BaseItem));
    SetOrientation(orientation.w, orientation.x, orientation.y, orientation.z);
    // The present comment is passed as the default value.
    if (gicStructure && gic) Comment = gic->GetString(gicStructure, "Comment", found, Comment);
    ReadInstanceLists(*gff, *structure);
    // Replaces the Cost read from the file with one worked out from the loaded fields.
    CalculateCost();
    LoadVisualTransform(gff, structure);
}

void TKRItemInstance::SaveGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) {
    if (!gff || !structure) return;
    gff->SetFloat(structure, Position.x, "XPosition");
    gff->SetFloat(structure, Position.y, "YPosition");
    gff->SetFloat(structure, Position.z, "ZPosition");
    // Heading runs from +y towards -x, hence the minus sign: 90 degrees is saved as x = -1 and y =
    // 0, up to rounding.
    const float angle = -GroundHeading(Orientation, BaseItem) * kRadiansPerDegree;
    gff->SetFloat(structure, std::sin(angle), "XOrientation");
    gff->SetFloat(structure, std::cos(angle), "YOrientation");
    if (gicStructure && gic) gic->SetString(gicStructure, Comment, "Comment");
    TKRItem::WriteGFF(*gff, *structure);
    if (HasEntries()) WriteInstanceLists(*gff, *structure);
    SaveVisualTransform(gff, structure);
}
