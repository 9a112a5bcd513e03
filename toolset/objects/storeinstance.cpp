/*
 * Places a store in an area: it takes its data from a blueprint or from an instance file, turns
 * blueprint stock into placed items and shows a marker in the scene. Data and marker are separate
 * steps, since CopyFromTemplate fills only the data and RebuildModel makes the marker from the
 * stored placement. LoadGIT and SaveGIT add position, facing and comment to the fields and pages
 * handled by TKRStore.
 */
#include "objects/storeinstance.h"

#include <cmath>

#include "exobase/resgff.h"
#include "module/scriptvariables.h"
#include "objects/situatedmodel_internal.h"
#include "objects/storetemplate.h"
#include "veymath/angles.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace {

// Gives null both for no blueprint and for one of another kind, so callers need a single test.
TKRStoreTemplate* StoreBlueprint(TKRTemplate* blueprint) { return blueprint ? blueprint->AsStore() : nullptr; }

}  // namespace

TKRStoreInstance::TKRStoreInstance(Scene* scene) : TKRStore(TKRContainer::kPlacedForm) {
    Position = Vector(-1.0f, -1.0f, -1.0f);
    Orientation = Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
    OwnerScene = scene;
}

// Copies data only; no marker exists until RebuildModel is called, and the position is still (-1,
// -1, -1).
TKRStoreInstance::TKRStoreInstance(Scene* scene, TKRTemplate* blueprint) : TKRStoreInstance(scene) {
    if (StoreBlueprint(blueprint)) CopyFromTemplate(blueprint);
}

TKRStoreInstance::TKRStoreInstance(Scene* scene, TKRTemplate* blueprint, const Quaternion& orientation,
                                   const Vector& position)
    : TKRStoreInstance(scene) {
    // Set before RebuildModel because CreateModel places the marker from these members. They are
    // kept even when the blueprint turns out not to be a store, in which case no data is copied
    // and no marker is built.
    Position = position;
    Orientation = orientation;
    if (!StoreBlueprint(blueprint)) return;
    CopyFromTemplate(blueprint);
    RebuildModel();
}

TKRStoreInstance::~TKRStoreInstance() = default;

void TKRStoreInstance::CopyFromTemplate(TKRTemplate* blueprint) {
    const TKRStoreTemplate* store = StoreBlueprint(blueprint);
    if (!store) return;
    TemplateResRef = store->TemplateResRef;
    Tag = store->Tag;
    ResourceType = store->ResourceType;
    LocName = store->LocName;
    Description = store->Description;
    Comment = store->Comment;
    MarkUp = store->MarkUp;
    MarkDown = store->MarkDown;
    BlackMarket = store->BlackMarket;
    BM_MarkDown = store->BM_MarkDown;
    IdentifyPrice = store->IdentifyPrice;
    MaxBuyPrice = store->MaxBuyPrice;
    StoreGold = store->StoreGold;
    OnOpenStore = store->OnOpenStore;
    OnStoreClosed = store->OnStoreClosed;
    // Pages are paired by id, and each blueprint page is loaded as placed items, not copied.
    for (uint32_t id : kPageIds) {
        TKRContainer* page = Page(id);
        const TKRContainer* from = store->Page(id);
        if (page && from) page->LoadInstancesFromResRefs(*from);
    }
    WillNotBuy = store->WillNotBuy;
    WillOnlyBuy = store->WillOnlyBuy;
    VarTable->Assign(*store->VarTable);
}

void TKRStoreInstance::RebuildModel() {
    delete SceneObject;
    // Keeps the member from pointing at the deleted marker while CreateModel runs.
    SceneObject = nullptr;
    SceneObject = CreateModel(ModelNames.get(), ExtraNames.get());
    UpdateBoundingBox();
}

CVeyObject* TKRStoreInstance::CreateModel(CExoStringList* /*modelNames*/, CExoStringList* /*extraNames*/) {
    Gob* gob = VeyObjectCreate(kMarkerModel, "", nullptr);
    if (!gob) return nullptr;
    gob->SetPosition(Position);
    gob->SetOrientation(Orientation);
    gob->AddToScene(OwnerScene);
    gob->SetUserTag(kUserTag);
    // Stored as a TKRBase pointer, so code that reads it back must treat it as one; the address
    // may differ from that of the store object.
    gob->SetUserData(static_cast<TKRBase*>(this));
    gob->SetEnvironmentTexture(kMarkerEnvironmentMap);
    return gob;
}

void TKRStoreInstance::LoadGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) {
    if (!gff || !structure) return;
    TKRStore::ReadGFF(*gff, *structure);
    ReadInstancePages(*gff, *structure);
    bool found = false;
    const float x = gff->GetFloat(structure, "XPosition", found, 0.0f);
    const float y = gff->GetFloat(structure, "YPosition", found, 0.0f);
    const float z = gff->GetFloat(structure, "ZPosition", found, 0.0f);
    SetPosition(x, y, z);
    const float dx = gff->GetFloat(structure, "XOrientation", found, 0.0f);
    const float dy = gff->GetFloat(structure, "YOrientation", found, 0.0f);
    // The file holds the facing as a direction in the ground plane, which becomes a turn in yaw
    // alone.
    const Quaternion orientation = EulerDegreesToQuaternion(VectorYawDegrees(Vector(dx, dy, 0.0f)), 0.0f, 0.0f);
    SetOrientation(orientation.w, orientation.x, orientation.y, orientation.z);
    // The held comment is the fallback, so a missing field does not erase it.
    if (gicStructure && gic) Comment = gic->GetString(gicStructure, "Comment", found, Comment);
}

void TKRStoreInstance::SaveGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) {
    if (!gff || !structure) return;
    // Taken from the stored placement and not from the marker, so a move has to reach Position
    // before saving.
    gff->SetFloat(structure, Position.x, "XPosition");
    gff->SetFloat(structure, Position.y, "YPosition");
    gff->SetFloat(structure, Position.z, "ZPosition");
    // Yaw is negated so that sine and cosine give the direction from +Y: yaw 0 writes (0, 1) and
    // yaw 90 writes (-1, 0). Any pitch or roll is not saved.
    const float angle = -QuaternionYawDegrees(Orientation) * situated_internal::kRadiansPerDegree;
    gff->SetFloat(structure, std::sin(angle), "XOrientation");
    gff->SetFloat(structure, std::cos(angle), "YOrientation");
    if (gicStructure && gic) gic->SetString(gicStructure, Comment, "Comment");
    TKRStore::WriteGFF(*gff, *structure);
    WriteInstancePages(*gff, *structure);
}
