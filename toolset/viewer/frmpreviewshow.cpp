// What the preview window shows: the fields of a blueprint or placed object by kind, their
// models framed in the panel, tiles and tile groups of a tileset, and the item icon.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "veyrapaneleventhandlerforobject.h"
#include "exobase/c2da.h"
#include "exobase/exostringlist.h"
#include "module/area.h"
#include "module/tileset.h"
#include "objects/baseitems.h"
#include "objects/creatureinstance.h"
#include "services/windowtitle.h"
#include "objects/creaturetemplate.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "objects/encounterinstance.h"
#include "objects/encountertemplate.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "objects/placeableinstance.h"
#include "objects/placeabletemplate.h"
#include "objects/soundinstance.h"
#include "objects/soundtemplate.h"
#include "objects/storeinstance.h"
#include "objects/storetemplate.h"
#include "objects/triggerinstance.h"
#include "objects/triggertemplate.h"
#include "objects/waypointinstance.h"
#include "objects/waypointtemplate.h"
#include "module/factionsystem.h"
#include "moduleservices/itemicons.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"
#include "veymath/angles.h"
#include "veymath/quaternion.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyrapanel.h"
#include "viewer/frmpreview.h"
#include "viewer/viewerarea.h"
#include "viewerarea_internal.h"

using namespace plat::ui;
using viewer_internal::Wide;

namespace {

// Half a turn about +Z and about +Y, a quarter turn about +X.
constexpr Quaternion kHalfTurnZ{0.0f, 0.0f, 0.0f, 1.0f};
// Components run w, x, y, z and hold half the angle: a half turn has w = cos 90° = 0 and a 1 in
// the place of its axis.
constexpr Quaternion kHalfTurnY{0.0f, 0.0f, 1.0f, 0.0f};
// A quarter turn has half an angle of 45°, so w and x are both sqrt(0.5), about 0.7071.
const Quaternion kQuarterTurnX{std::sqrt(0.5f), std::sqrt(0.5f), 0.0f, 0.0f};
// Larger spheres are framed as this big, so that the camera stays at a finite place.
constexpr float kLargestRadius = 1.0e6f;
// World units along one side of a tile. A tile's centre therefore lies 5 units in from its sides,
// which is the 5.0f added to positions in ShowTerrain.
constexpr float kTileSize = 10.0f;

// A 64-bit number takes at most 20 characters with its sign, so the buffer cannot be too short.
// The cast to long long matches %lld on platforms where int64_t is another type.
CExoString Decimal(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return CExoString(text);
}

// The talk-table text of an integer cell naming a StrRef; "" when the row or cell is missing.
CExoString TableText(const char* table, int32_t row, const char* column) {
    // The table is loaded for this one lookup and unloaded again, so nothing is cached between
    // calls. A table that fails to load gives the same empty text as a missing row.
    C2DA rules{CResRef(table)};
    CExoString text;
    if (rules.Load()) {
        int32_t strRef = 0;
        // The row is checked before the table is asked. A negative StrRef is refused because the
        // cast below would turn -1 into 4294967295 and look up that entry.
        if (row >= 0 && rules.GetInteger(row, CExoString(column), strRef) && strRef >= 0)
            text = GetTlkString(static_cast<uint32_t>(strRef));
        rules.Unload();
    }
    return text;
}

// The fields take wide text while the object data is CExoString, so the Fill methods write their
// fields through this one conversion.
void ShowText(TCustomEdit* edit, const CExoString& text) { edit->SetText(Wide(text)); }

// A destination field: enabled with the tag, or disabled and empty.
void SetDestination(TLabel* label, TEdit* edit, bool enabled, const CExoString& tag) {
    // Label and field are switched together, and the text is emptied when disabled, so a tag still
    // stored in an object whose link is off does not appear.
    label->SetEnabled(enabled);
    edit->SetEnabled(enabled);
    ShowText(edit, enabled ? tag : CExoString());
}

// Not-a-number must be caught first, since std::clamp would hand it through unchanged and the
// camera position would be lost. A negative radius becomes 0, and 5.0e6 becomes 1.0e6.
float FramedRadius(float radius) {
    if (!std::isfinite(radius)) return kLargestRadius;
    return std::clamp(radius, 0.0f, kLargestRadius);
}

}  // namespace

// The faction system is local to the call, so each fill that names a faction loads it again. A
// faction renamed in the module shows its new name at the next fill without any cache to reset.
CExoString TfrmPreview::GetFactionName(int32_t faction) {
    FactionSystem factions;
    factions.Load();
    return CExoString(factions.GetFactionName(faction).c_str());
}

CExoString TfrmPreview::GetTrapName(int32_t trapType) { return TableText("traps", trapType, "TrapName"); }

// Three decimals are always written: a rating of 0.25 reads "0.250" and 5 reads "5.000".
CExoString TfrmPreview::ChallengeRatingText(float rating) {
    CExoString text;
    text.Format("%.3f", static_cast<double>(rating));
    return text;
}

// Maps the stored range 0 to 127 onto 0 to 10 and drops the fraction: 127 gives 10, 100 gives 7
// (7.87 cut off) and 64 gives 5.
CExoString TfrmPreview::VolumeText(int volume) {
    return Decimal(static_cast<int64_t>(static_cast<float>(volume) / 127.0f * 10.0f));
}

// Takes the stored trigger type. A value outside 0 to 2 yields an empty text, so the type field of
// such a trigger is simply blank.
CExoString TfrmPreview::TriggerTypeText(int32_t type) {
    switch (type) {
        case 0: return GetTlkString(kTriggerGeneric);
        case 1: return GetTlkString(kTriggerTransition);
        case 2: return GetTlkString(kTriggerTrap);
        default: return CExoString();
    }
}

TTabSheet* TfrmPreview::PageForResourceType(int32_t type) const {
    // The range is checked before the narrowing below, which would otherwise fold 0x10000 plus a
    // valid type onto that valid type.
    if (type < 0 || type > 0xFFFF) return nullptr;
    // Both types of a kind show its page: a blueprint may come in either form.
    uint16_t current = BlueprintUTType(static_cast<uint16_t>(type));
    // 0xFFFF is the answer for a type with no counterpart. The type itself is then tried, and the
    // switch gives null if it matches no kind.
    if (current == 0xFFFF) current = static_cast<uint16_t>(type);
    switch (current) {
        case TKRCreatureTemplate::kTypeUt: return tsCreature;
        case TKRDoorTemplate::kTypeUt: return tsDoor;
        case TKREncounterTemplate::kTypeUt: return tsEncounter;
        case TKRItemTemplate::kTypeUt: return tsItem;
        case TKRPlaceableTemplate::kTypeUt: return tsPlaceable;
        case TKRSoundTemplate::kTypeUt: return tsSound;
        case TKRStoreTemplate::kTypeUt: return tsStore;
        case TKRTriggerTemplate::kTypeUt: return tsTrigger;
        case TKRWaypointTemplate::kTypeUt: return tsWaypoint;
        default: return nullptr;
    }
}

// Besides the texts, this deletes the models and forgets the terrain tile, so callers have to run
// it before they fill fields, take a model or set TerrainTile. The active page, the window caption
// and the visibility of the icon panel are left as they are.
void TfrmPreview::Clear() {
    seenActivity_ = ~uint64_t{0};  // what is shown changes: the next idle pass draws it
    for (Gob* object : Objects) delete object;
    Objects.clear();
    TerrainTile = nullptr;
    if (Controller) Controller->SetObject(nullptr, 0);
    Image2D.reset();
    // The picture's bitmap is emptied in place, so Changed has to follow to tell the picture about
    // it. SetImage follows the same pattern.
    img2D->Picture().Bitmap().SetSize(0, 0);
    img2D->Picture().Changed();
    // The casts give the list one element type: a braced list cannot be deduced from TEdit and
    // TMemo pointers mixed.
    for (TCustomEdit* edit : {static_cast<TCustomEdit*>(eName), static_cast<TCustomEdit*>(eTag),
                              static_cast<TCustomEdit*>(eResRef), static_cast<TCustomEdit*>(mComments)})
        edit->Clear();
    for (TEdit* edit : {eCreatureFaction, eChallengeRating, eDoorFaction, eDoorDestination, eEncounterFaction,
                        eDifficulty, eSpawnOption, eItemCost, ePlaceableFaction, ePlaceableTrap, eVolume,
                        eTriggerFaction, eTriggerType, eTriggerDestination})
        edit->Clear();
    for (TCheckBox* check : {xbDoorLocked, xbPlaceableLocked, xbActive}) check->SetChecked(false);
}

// Fills the four fields that all kinds share, with the name in the editing language. It runs
// before the kind's own Fill method, because FillCreature replaces the name written here.
void TfrmPreview::FillCommon(const TKRObject& data) {
    CExoString name;
    data.LocName.GetText(EditingLanguage, name);
    ShowText(eName, name);
    ShowText(eTag, data.Tag);
    ShowText(eResRef, data.TemplateResRef.CopyToString());
    ShowText(mComments, data.Comment);
}

// Activates the page and titles the window after the kind. The reference is a talk-table number,
// so the caption follows the language of the talk table.
void TfrmPreview::ShowPage(TTabSheet* page, uint32_t captionStrRef) {
    pcProperties->SetActivePage(page);
    SetCaption(WindowTitle(Wide(GetTlkString(captionStrRef))));
}

// Shared by doors and placeables. The trap type is looked up only when the trap flag is set, since
// an untrapped object may still store a type, and the lookup loads a table.
void TfrmPreview::FillTrap(const TKRSituated& situated, TLabel* label, TEdit* edit) {
    const bool trapped = situated.TrapFlag != 0;
    label->SetEnabled(trapped);
    edit->SetEnabled(trapped);
    ShowText(edit, trapped ? GetTrapName(situated.TrapType) : CExoString());
}

void TfrmPreview::FillCreature(const TKRCreature& creature) {
    ShowPage(tsCreature, kCreatureCaption);
    CExoString first;
    // A creature keeps its name in FirstName, so this overwrites the name FillCommon has just put
    // there from LocName.
    creature.FirstName.GetText(EditingLanguage, first);
    ShowText(eName, first);
    ShowText(eChallengeRating, ChallengeRatingText(creature.ChallengeRating));
    ShowText(eCreatureFaction, GetFactionName(creature.FactionID));
}

void TfrmPreview::FillDoor(const TKRDoor& door) {
    ShowPage(tsDoor, kDoorCaption);
    // The link flags decide whether the door leads anywhere. With flags of 0 the field is disabled
    // and empty even if LinkedTo still holds a tag.
    SetDestination(lDoorDestination, eDoorDestination, door.LinkedToFlags != 0, door.LinkedTo);
    ShowText(eDoorFaction, GetFactionName(static_cast<int32_t>(door.Faction)));
    FillTrap(door, lDoorTrap, eDoorTrap);
    xbDoorLocked->SetChecked(door.Locked != 0);
}

void TfrmPreview::FillEncounter(const TKREncounter& encounter) {
    ShowPage(tsEncounter, kEncounterCaption);
    ShowText(eDifficulty, TableText("EncDifficulty", encounter.DifficultyIndex, "STRREF"));
    ShowText(eEncounterFaction, GetFactionName(static_cast<int32_t>(encounter.Faction)));
    // The two tests cover options 0 and 1. Another value writes nothing, and the field keeps the
    // text it had.
    if (encounter.SpawnOption == 0) ShowText(eSpawnOption, GetTlkString(kSpawnSingleShot));
    if (encounter.SpawnOption == 1) ShowText(eSpawnOption, GetTlkString(kSpawnContinuous));
}

void TfrmPreview::FillItem(const TKRItem& item) {
    ShowPage(tsItem, kItemCaption);
    ShowText(eItemCost, Decimal(item.Cost));
}

void TfrmPreview::FillPlaceable(const TKRPlaceable& placeable) {
    ShowPage(tsPlaceable, kPlaceableCaption);
    ShowText(ePlaceableFaction, GetFactionName(static_cast<int32_t>(placeable.Faction)));
    FillTrap(placeable, lPlaceableTrap, ePlaceableTrap);
    xbPlaceableLocked->SetChecked(placeable.Locked != 0);
}

void TfrmPreview::FillSound(const TKRSound& sound) {
    ShowPage(tsSound, kSoundCaption);
    xbActive->SetChecked(sound.Active != 0);
    ShowText(eVolume, VolumeText(sound.Volume));
}

void TfrmPreview::FillStore() { ShowPage(tsStore, kStoreCaption); }

void TfrmPreview::FillTrigger(const TKRTrigger& trigger) {
    ShowPage(tsTrigger, kTriggerCaption);
    // A destination belongs to type 1, the transition. For the other types the field is disabled,
    // whatever LinkedTo holds.
    SetDestination(lTriggerDestination, eTriggerDestination, trigger.Type == 1, trigger.LinkedTo);
    ShowText(eTriggerFaction, GetFactionName(static_cast<int32_t>(trigger.Faction)));
    // Repeats the steps of FillTrap by hand, as that method takes a TKRSituated and this one is
    // given a TKRTrigger.
    const bool trapped = trigger.TrapFlag != 0;
    lTriggerTrap->SetEnabled(trapped);
    eTriggerTrap->SetEnabled(trapped);
    ShowText(eTriggerTrap, trapped ? GetTrapName(trigger.TrapType) : CExoString());
    ShowText(eTriggerType, TriggerTypeText(trigger.Type));
}

void TfrmPreview::FillWaypoint() { ShowPage(tsWaypoint, kWaypointCaption); }

// Writes texts only and leaves a shown model alone, unless the blueprint has no page, in which
// case everything is cleared. ShowTemplateModel clears the fields as well, so where both are used
// the model has to be shown first and the fields filled afterwards.
void TfrmPreview::ShowTemplate(TKRTemplate* blueprint) {
    TTabSheet* page = nullptr;
    const TKRObject* data = nullptr;
    if (blueprint != nullptr) {
        if (auto* c = blueprint->AsCreature()) data = c;
        else if (auto* d = blueprint->AsDoor()) data = d;
        else if (auto* e = blueprint->AsEncounter()) data = e;
        else if (auto* i = blueprint->AsItem()) data = i;
        else if (auto* p = blueprint->AsPlaceable()) data = p;
        else if (auto* s = blueprint->AsSound()) data = s;
        else if (auto* m = blueprint->AsStore()) data = m;
        else if (auto* t = blueprint->AsTrigger()) data = t;
        else if (auto* w = blueprint->AsWaypoint()) data = w;
        // The data comes from the blueprint's class but the page from its stored resource type.
        // The two can disagree, which the checks below settle before a Fill method dereferences
        // the result of its As call.
        if (data != nullptr) page = PageForResourceType(data->ResourceType);
    }
    // A page whose kind the blueprint is not of shows nothing either.
    if (page == tsCreature && blueprint->AsCreature() == nullptr) page = nullptr;
    if (page == tsDoor && blueprint->AsDoor() == nullptr) page = nullptr;
    if (page == tsEncounter && blueprint->AsEncounter() == nullptr) page = nullptr;
    if (page == tsItem && blueprint->AsItem() == nullptr) page = nullptr;
    if (page == tsPlaceable && blueprint->AsPlaceable() == nullptr) page = nullptr;
    if (page == tsSound && blueprint->AsSound() == nullptr) page = nullptr;
    if (page == tsStore && blueprint->AsStore() == nullptr) page = nullptr;
    if (page == tsTrigger && blueprint->AsTrigger() == nullptr) page = nullptr;
    if (page == tsWaypoint && blueprint->AsWaypoint() == nullptr) page = nullptr;
    // Reached for a null blueprint, an unknown resource type, or a type that does not match the
    // blueprint's class.
    if (page == nullptr) {
        Clear();
        return;
    }
    // The common fields come first, so that a kind may replace one of them afterwards, as
    // creatures do with the name.
    FillCommon(*data);
    if (page == tsCreature) FillCreature(*blueprint->AsCreature());
    if (page == tsDoor) FillDoor(*blueprint->AsDoor());
    if (page == tsEncounter) FillEncounter(*blueprint->AsEncounter());
    if (page == tsItem) FillItem(*blueprint->AsItem());
    if (page == tsPlaceable) FillPlaceable(*blueprint->AsPlaceable());
    if (page == tsSound) FillSound(*blueprint->AsSound());
    if (page == tsStore) FillStore();
    if (page == tsTrigger) FillTrigger(*blueprint->AsTrigger());
    if (page == tsWaypoint) FillWaypoint();
}

// Makes the window the owner of the model: it stays in Objects until Clear deletes it, so callers
// must not delete it. The bounding sphere is not read here; each caller measures the model itself
// and has to do so before FrameObject.
void TfrmPreview::TakeModel(Gob* model, int mode) {
    seenActivity_ = ~uint64_t{0};
    Objects.push_back(model);
    // The controller puts it into the panel's scene.
    Controller->SetObject(model, mode);
}

// Expects the model to have been moved to the origin already and BoundRadius to be set. It turns
// the camera first and then derives the position from that orientation. With a radius of 1.5 the
// camera stands 3 units from the origin.
void TfrmPreview::FrameObject() {
    Camera* camera = apPreview->GetCamera();
    if (camera == nullptr) return;
    const Vector down(0.0f, 0.0f, -1.0f);
    const Quaternion looking =
        Quaternion::Normalized(EulerDegreesToQuaternion(VectorYawDegrees(down), VectorPitchDegrees(down), 0.0f));
    camera->SetOrientation(Quaternion::Multiply(kHalfTurnY, looking));
    // The camera's own +Z axis in world space. The position along it comes from the new
    // orientation, so these lines cannot be placed before SetOrientation.
    const Vector back = Quaternion::Rotate(camera->GetOrientation(), Vector(0.0f, 0.0f, 1.0f));
    const Vector position = back * (2.0f * FramedRadius(BoundRadius));
    camera->SetPosition(position.x, position.y, position.z);
}

// Composes the icon into Image2D and shows a copy of it. A null item, or an icon that cannot be
// composed, leaves Image2D null and the shown bitmap 0 by 0.
void TfrmPreview::SetImage(const TKRItem* item) {
    Image2D.reset();
    TBitmap& shown = img2D->Picture().Bitmap();
    shown.SetSize(0, 0);
    if (item != nullptr) {
        Image2D = std::make_unique<TBitmap>();
        if (ComposeItemIcon(*item, Image2D.get(), '\0'))
            shown.Assign(*Image2D);
        else
            Image2D.reset();
    }
    img2D->Picture().Changed();
}

// The icon panel needs both conditions: the preview is an item and the 2-D button is checked. The
// first is remembered in ShowingItem, since it cannot be read from the controls later.
void TfrmPreview::UpdateImagePanel(bool item) {
    ShowingItem = item;
    p2D->SetVisible(item && rb2D->Checked());
}

void TfrmPreview::ShowInstance(TKRBase* instance) {
    // Clearing comes before every exit below, so a null instance or an unknown kind leaves an
    // empty preview and not the one before it.
    Clear();
    if (instance == nullptr) return;
    const TKRItem* item = nullptr;
    // Encounters, stores and triggers switch this off: their fields are shown, but no model is
    // asked for.
    bool modelled = true;
    if (TKRCreatureInstance* c = instance->AsCreature()) {
        FillCommon(*c);
        FillCreature(*c);
    } else if (TKRDoorInstance* d = instance->AsDoor()) {
        FillCommon(*d);
        FillDoor(*d);
    } else if (TKREncounterInstance* e = instance->AsEncounter()) {
        FillCommon(*e);
        FillEncounter(*e);
        modelled = false;
    } else if (TKRItemInstance* i = instance->AsItem()) {
        FillCommon(*i);
        FillItem(*i);
        item = i;
    } else if (TKRPlaceableInstance* p = instance->AsPlaceable()) {
        FillCommon(*p);
        FillPlaceable(*p);
    } else if (TKRSoundInstance* s = instance->AsSound()) {
        FillCommon(*s);
        FillSound(*s);
    } else if (instance->AsStore() != nullptr) {
        FillCommon(*instance->AsStore());
        FillStore();
        modelled = false;
    } else if (TKRTriggerInstance* t = instance->AsTrigger()) {
        FillCommon(*t);
        FillTrigger(*t);
        modelled = false;
    } else if (TKRWaypointInstance* w = instance->AsWaypoint()) {
        FillCommon(*w);
        FillWaypoint();
    } else {
        return;
    }
    // Runs for all known kinds, with null for those that are not items, so that an icon panel left
    // open by an item is hidden again.
    SetImage(item);
    UpdateImagePanel(item != nullptr);
    if (!modelled) return;

    CExoStringList modelNames, extraNames;
    Gob* model = static_cast<Gob*>(instance->CreateModel(&modelNames, &extraNames));
    // Without a model the fields and the icon stay on display and the panel stays empty.
    if (model == nullptr) return;
    // Placeables are turned half round about the vertical axis; other kinds get no turn at all, so
    // the facing the object has in its area does not show in the preview.
    model->SetOrientation(instance->AsPlaceable() != nullptr ? kHalfTurnZ : Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    TakeModel(model, 0);
    model->GetBoundingSphere(&BoundCentre, &BoundRadius);
    // Moves the centre of the sphere onto the origin, where the camera looks. A sphere centred at
    // (0, 0, 1) puts the model at (0, 0, -1).
    model->SetPosition(-BoundCentre);
    FrameObject();
}

void TfrmPreview::ShowTemplateModel(TKRTemplate* blueprint, bool halfTurn) {
    Clear();
    // ShowTerrain switches the wheel zoom off, so the object previews switch it on again.
    Controller->WheelZoom = true;
    if (blueprint == nullptr) return;
    if (Gob* model = blueprint->BuildModel()) {
        TakeModel(model, 0);
        model->GetBoundingSphere(&BoundCentre, &BoundRadius);
        model->SetPosition(-BoundCentre);
        FrameObject();
        // The extra turn is applied after the model was measured and centred, and is multiplied
        // onto the orientation the model was built with.
        if (halfTurn) model->SetOrientation(Quaternion::Multiply(model->GetOrientation(), kHalfTurnZ));
    }
    // Outside the model branch on purpose of order: an item whose model cannot be built still gets
    // its icon, and other kinds hide the icon panel.
    const TKRItem* item = blueprint->AsItem();
    SetImage(item);
    UpdateImagePanel(item != nullptr);
}

void TfrmPreview::ShowItemModel(TKRItemTemplate* blueprint) {
    Clear();
    Controller->WheelZoom = true;
    if (blueprint == nullptr) return;
    if (Gob* model = blueprint->BuildModel()) {
        const int32_t base = blueprint->BaseItem;
        // The row may be null, as the base item table may not be loaded. The tests below allow for
        // that, while base items 6 and 7 are turned even without a row.
        const CKRBaseItem* row = g_pBaseItemArray != nullptr ? g_pBaseItemArray->GetBaseItem(base) : nullptr;
        if ((row != nullptr && row->RotateOnGround == 1) || base == 6 || base == 7)
            model->SetOrientation(
                Quaternion::Multiply(Quaternion::Multiply(kHalfTurnZ, kQuarterTurnX), model->GetOrientation()));
        // The mode is handed to the controller with the model. Base items 6 and 7 are tested
        // first, so they get mode 1 even when their ModelType is 2.
        int mode = 0;
        if (base == 6 || base == 7)
            mode = 1;
        else if (blueprint->ModelType == 2 || base == 16 || base == 14 || base == 56 || base == 57)
            mode = 2;
        // Measured after the turn above and before the visual effect is attached, so the effect
        // has no part in the radius used for framing.
        model->GetBoundingSphere(&BoundCentre, &BoundRadius);
        // Centred in height only (+Z is up here).
        model->SetPosition(Vector(0.0f, 0.0f, -BoundCentre.z));
        // FrameObject doubles the radius, so the camera ends up at three times the measured one: 1
        // becomes 1.5 and the distance 3.
        BoundRadius *= 1.5f;
        if (row != nullptr && row->WeaponType != 0 && row->RangedWeapon == 0 && row->PropColumn != 13 &&
            row->PropColumn != 14)
            AttachItemVisualEffect(*blueprint, model);
        TakeModel(model, mode);
        FrameObject();
    }
    SetImage(blueprint);
    UpdateImagePanel(true);
}

// Places the camera for a block of width by height tiles whose first corner is at the origin. The
// view is tilted to 45 degrees above the ground.
void TfrmPreview::FrameTerrain(int width, int height) {
    Camera* camera = apPreview->GetCamera();
    if (camera == nullptr) return;
    const float angle = 135.0f * 3.14159265358979f / 180.0f;
    const Quaternion tilt(std::cos(angle / 2.0f), std::sin(angle / 2.0f), 0.0f, 0.0f);
    camera->SetOrientation(Quaternion::Multiply(tilt, kHalfTurnY));
    // The middle of the block, at 5 units per half tile: 2 by 3 tiles give (10, 15, 0).
    LookAt = Vector(5.0f * static_cast<float>(width), 5.0f * static_cast<float>(height), 0.0f);
    // The longer side decides the distance: one tile is seen from 20 units, 2 by 3 tiles from 60.
    // BoundRadius is set to half of it, which keeps the rule that the camera stands at twice the
    // radius.
    const float distance = 20.0f * static_cast<float>(std::max(width, height));
    BoundRadius = distance / 2.0f;
    const Vector back = Quaternion::Rotate(camera->GetOrientation(), Vector(0.0f, 0.0f, 1.0f));
    const Vector position = LookAt + back * distance;
    camera->SetPosition(position.x, position.y, position.z);
}

void TfrmPreview::ShowTerrain(TfrmViewerArea* viewer, const CExoString& modelName) {
    // Set before the early returns, so the wheel zoom is off even when the tile is not found or is
    // already shown.
    Controller->WheelZoom = false;
    if (viewer == nullptr || !viewer->Area || viewer->Area->m_pTileSet == nullptr) return;
    TTileSetTile* tile = FindTileByModel(viewer->Area->m_pTileSet, modelName);
    // Choosing the tile already shown changes nothing, which spares the rebuild and keeps the view
    // as the user has turned it. Another member of the same group does rebuild the preview.
    if (tile == nullptr || tile == TerrainTile) return;
    ShowPage(tsTerrain, kTerrainCaption);
    Clear();
    // Must follow Clear, which resets this pointer; otherwise the test above could not recognise
    // the tile next time.
    TerrainTile = tile;
    int width = 1, height = 1;
    Scene* scene = apPreview->GetScene();
    const TTileGroup* group = tile->m_pGroup;
    // Both sides must be positive, since the width divides the member index below. Otherwise the
    // tile is shown alone.
    if (group != nullptr && group->m_nColumns > 0 && group->m_nRows > 0) {
        width = group->m_nColumns;
        height = group->m_nRows;
        for (size_t i = 0; i < group->m_lMembers.size(); ++i) {
            const TTileSetTile* member = group->m_lMembers[i];
            // A missing member leaves a gap. The index still advances, so the tiles after it keep
            // their places.
            if (member == nullptr) continue;
            const CExoString model = member->GetModelString();
            Gob* object = VeyObjectCreate(model.Text() != nullptr ? model.Text() : "", nullptr, nullptr);
            if (object == nullptr) continue;
            // Members are stored row by row. In a group 3 wide, member 4 falls in column 1 of row
            // 1 and stands at (15, 15).
            const int column = static_cast<int>(i) % width;
            const int row = static_cast<int>(i) / width;
            object->SetPosition(Vector(kTileSize * static_cast<float>(column) + 5.0f,
                                       kTileSize * static_cast<float>(row) + 5.0f, 0.0f));
            // Tiles go into the scene directly and not through TakeModel, as there may be many and
            // the controller holds a single object. Objects still owns them, so Clear deletes
            // them.
            object->AddToScene(scene);
            Objects.push_back(object);
        }
    } else {
        // Tile models are centred on their origin: the lone tile stands where a group's first
        // member would, so that the look-at point below is its centre.
        const CExoString model = tile->GetModelString();
        if (Gob* object = VeyObjectCreate(model.Text() != nullptr ? model.Text() : "", nullptr, nullptr)) {
            object->SetPosition(Vector(5.0f, 5.0f, 0.0f));
            object->AddToScene(scene);
            Objects.push_back(object);
        }
    }
    FrameTerrain(width, height);
}
