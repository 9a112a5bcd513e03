// The object popup of the area view: its actions and entries, which of them a right click
// offers for what lies under the pointer and what is selected, the placeable Animate submenu
// from the models' animations, and the tile list the menu works on.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <set>

#include "module/area.h"
#include "module/areatile.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/placeableinstance.h"
#include "objects/polygon.h"
#include "objects/soundinstance.h"
#include "objects/triggerinstance.h"
#include "services/localize.h"
#include "services/tlkstrings.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/frameclock.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/hitinfo.h"
#include "viewer/viewerarea.h"
#include "viewerarea_internal.h"

using namespace plat::ui;
using viewer_internal::Wide;

namespace {

// The user tag of a model hanging on another object, whose user data is that object.
constexpr intptr_t kAttachedTag = 11;
// Limits the walk in ShowObjectPopup from an attached model to its owner. After 32 links an object
// that is still an attachment becomes null, so a chain that loops back on itself ends as "no
// object" instead of hanging the view.
constexpr int kMaxAttachmentDepth = 32;

// One command as data. The member pointer lets BuildObjectPopup store the action it creates in the
// form's own field, and lets ShowObjectPopup hide all commands in one loop, so a new row here is
// built and hidden without further code. Its handler and the cases that show it still have to be
// added by hand.
struct PopupAction {
    TAction* TfrmViewerArea::* member;
    const char* name;
    int tag;
    // A string table reference, resolved once with GetTlkString when the menu is built.
    uint32_t caption;
    // The access key of a command that other menus show too, so that it is the same there; the
    // rest take free keys of this menu.
    const char16_t* design = nullptr;
};

// The entries in the menu's order; the Tag picks the caption.
constexpr PopupAction kPopupActions[] = {
    {&TfrmViewerArea::actInstanceProperties, "actInstanceProperties", 14, 7095, u"P&roperties"},
    {&TfrmViewerArea::actNewTemplateFromInstance, "actNewTemplateFromInstance", 15, 63781, u"Add to Pa&lette"},
    {&TfrmViewerArea::actLocationAdjust, "actLocationAdjust", 43, 83298, u"&Adjust Location"},
    {&TfrmViewerArea::actWaypointCreateSet, "actWaypointCreateSet", 16, 63782},
    {&TfrmViewerArea::actPolygonRedraw, "actPolygonRedraw", 17, 63783},
    {&TfrmViewerArea::actAddPopupText, "actAddPopupText", 39, 2383},
    {&TfrmViewerArea::actCreatureAddWaypoint, "actCreatureAddWaypoint", 38, 67735},
    {&TfrmViewerArea::actConversationEdit, "actConversationEdit", 45, 7382},
    {&TfrmViewerArea::actInventoryEdit, "actInventoryEdit", 42, 6672},
    {&TfrmViewerArea::actWizardCreatureLevelup, "actWizardCreatureLevelup", 41, 40548},
    {&TfrmViewerArea::actEncounterAddSpawnPoint, "actEncounterAddSpawnPoint", 18, 63784},
    {&TfrmViewerArea::actWizardStoreSetup, "actWizardStoreSetup", 40, 2387},
    {&TfrmViewerArea::actDoorReverse, "actDoorReverse", 19, 63785},
    {&TfrmViewerArea::actSoundTurnOff, "actSoundTurnOff", 34, 63800},
    {&TfrmViewerArea::actSoundTurnOn, "actSoundTurnOn", 35, 63801},
    {&TfrmViewerArea::actInstanceDelete, "actInstanceDelete", 36, 69, u"&Delete"},
    {&TfrmViewerArea::actTileProperties, "actTileProperties", 37, 7909},
    {&TfrmViewerArea::actVariables, "actVariables", 44, 7922, u"&Variables"},
};

// The menu's item names, in the order above (the Animate submenus stand after Reverse Door).
constexpr const char* kPopupItemNames[] = {
    "pmiProperties",         "pmiAddToPalette",          "pmiLocationAdjust", "pmiWaypointCreateSet",
    "pmiPolygonRedraw",      "pmiAddPopupText",          "pmiCreatureAddWaypoint", "pmiConversationEdit",
    "pmiInventoryEdit",      "pmiWizardCreatureLevelup", "pmiEncounterAddSpawnPoint", "pmiSetupStore",
    "pmiReverseDoor",        "pmiMute",                  "pmiUnMute",         "pmiDelete",
    "pmiTileProperties",     "pmiVariables",
};

// One row of an Animate submenu, describing both the action and the menu item bound to it. The
// same row later supplies the arguments of the handler, so caption, animation and state cannot
// drift apart.
struct AnimationEntry {
    TAction* TfrmViewerArea::* action;
    // Kept only for placeables, because SetupPlaceableAnimationMenu shows, hides and checks their
    // items one by one; the door items are not touched after they are built.
    TMenuItem* TfrmViewerArea::* item;  // null: the item is not kept
    const char* actionName;
    const char* itemName;
    int tag;
    uint32_t caption;
    const char* animation;
    // The value handed to SetSelectionAnimationState once the animation has been started.
    int32_t state;
};

// The states here do not follow the row order: row 0 is state 1 and the last row is state 0. This
// table must therefore not be indexed by state, unlike the placeable one.
constexpr AnimationEntry kDoorAnimations[] = {
    {&TfrmViewerArea::actAnimateOpened1, nullptr, "actAnimateOpened1", "OpenedOutward1", 22, 63788, "opened1", 1},
    {&TfrmViewerArea::actAnimateOpened2, nullptr, "actAnimateOpened2", "OpenedInward1", 23, 63789, "opened2", 2},
    {&TfrmViewerArea::actAnimateClosed, nullptr, "actAnimateClosed", "miAnimateClosed", 24, 63790, "closed", 0},
};

// The row index has to equal the state. SetupPlaceableAnimationMenu checks row k when the common
// AnimationState is k, and PlaceableAnimations reports its flags by the same index. A row moved or
// inserted without renumbering would put the check mark on the wrong entry, and a seventh row also
// needs the arrays of six enlarged.
constexpr AnimationEntry kPlaceableAnimations[] = {
    {&TfrmViewerArea::actAnimatePlaceableDefault, &TfrmViewerArea::miPlaceableDefault, "actAnimatePlaceableDefault",
     "miPlaceableDefault", 29, 63795, "default", 0},
    {&TfrmViewerArea::actAnimatePlaceableOpen, &TfrmViewerArea::miPlaceableOpen, "actAnimatePlaceableOpen",
     "miPlaceableOpen", 30, 63796, "open", 1},
    {&TfrmViewerArea::actAnimatePlaceableClosed, &TfrmViewerArea::miPlaceableClosed, "actAnimatePlaceableClosed",
     "miPlaceableClosed", 24, 63790, "close", 2},
    {&TfrmViewerArea::actAnimatePlaceableDestroyed, &TfrmViewerArea::miPlaceableDestroyed,
     "actAnimatePlaceableDestroyed", "miPlaceableDestroyed", 31, 63797, "dead", 3},
    {&TfrmViewerArea::actAnimatePlaceableActivate, &TfrmViewerArea::miPlaceableActivated,
     "actAnimatePlaceableActivate", "miPlaceableActivated", 32, 63798, "on", 4},
    {&TfrmViewerArea::actAnimatePlaceableDeactivated, &TfrmViewerArea::miPlaceableDeactivated,
     "actAnimatePlaceableDeactivated", "miPlaceableDeactivated", 33, 63799, "off", 5},
};

// Compares without regard to case. The cast to unsigned char is needed because tolower is
// undefined for negative values, which a plain char above 127 may be.
bool NoCaseEqual(const char* a, const char* b) {
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // At least one string has ended here, so they are equal only if both have: "on" against "one"
    // compares the terminator with 'e' and fails.
    return *a == *b;
}

// Rejects a vector with a NaN or infinite component, so that such a hit cannot become the point
// where waypoints and spawn points are placed.
bool Finite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The test for an empty selection is needed because all_of answers true for an empty range. A null
// entry makes the answer false, which lets the caller use the result of AsPlaceable without
// checking it again.
bool AllPlaceables(const std::vector<TKRBase*>& selection) {
    return !selection.empty() && std::all_of(selection.begin(), selection.end(), [](TKRBase* object) {
        return object != nullptr && object->AsPlaceable() != nullptr;
    });
}

// Which of the six placeable animations the model and its supermodels carry.
std::array<bool, 6> PlaceableAnimations(TKRPlaceableInstance& placeable) {
    // All false, which is also the answer when the model has no usable name or cannot be created.
    std::array<bool, 6> found{};
    const CExoString modelName = placeable.GetModelName();
    // A name longer than a resource reference can hold cannot name a model, so no load is tried.
    if (modelName.IsEmpty() || modelName.GetLength() > CResRef::kMaxLength) return found;
    Gob* object = VeyObjectCreate(modelName.Text(), "", nullptr);
    if (object == nullptr) return found;
    std::set<const Model*> walked;
    // An animation counts wherever in the chain it is found, since flags are only ever set here
    // and not cleared. Inserting each model in the set ends the walk when a supermodel chain
    // returns to a model already visited.
    for (Model* model = object->model; model != nullptr && walked.insert(model).second; model = model->supermodel)
        for (int i = 0; i < model->animations.count; ++i) {
            const Animation* animation = model->animations[i];
            if (animation == nullptr) continue;
            for (size_t k = 0; k < found.size(); ++k)
                if (NoCaseEqual(animation->name, kPlaceableAnimations[k].animation)) found[k] = true;
        }
    // The object was created just to reach its model. The result holds plain flags and no pointers
    // into it, so it can go before the return.
    delete object;
    return found;
}

}  // namespace

// Creates the actions first, then binds their handlers. The order matters: binding goes through
// the form's action fields, which are filled by the table loop. Items follow the rows of
// kPopupActions, so that table alone decides the order of the menu. What is visible is left to
// ShowObjectPopup.
void TfrmViewerArea::BuildObjectPopup() {
    alViewerArea = new TActionList(this);
    alViewerArea->SetName("alViewerArea");
    pmViewerArea = new TPopupMenu(this);
    pmViewerArea->SetName("pmViewerArea");
    // The menu is opened by PopUpObjectMenu, after the pick has decided its entries, so it must
    // not open by itself on a right click.
    pmViewerArea->SetAutoPopup(false);
    pmViewerArea->OnPopup = [this](TObject* sender) { pmViewerAreaPopup(sender); };
    auto action = [this](const char* name, int tag, uint32_t caption) {
        auto* made = new TAction(this);
        made->SetName(name);
        made->SetTag(tag);
        made->SetCaption(Wide(GetTlkString(caption)));
        made->SetActionList(alViewerArea);
        return made;
    };
    // Adds an item under the given parent. The bound action is null for the head of a submenu,
    // which has no command and gets its caption separately.
    auto item = [this](TMenuItem* parent, const char* name, int tag, TAction* bound) {
        auto* made = new TMenuItem(this);
        made->SetName(name);
        made->SetTag(tag);
        parent->Add(made);
        if (bound != nullptr) made->SetAction(bound);
        return made;
    };
    // Builds one Animate submenu from a table. Both submenus carry the same caption and tag; this
    // does not confuse the user because ShowObjectPopup shows one for doors and the other for
    // placeables, in branches that exclude each other.
    auto submenu = [&](const char* name, const AnimationEntry* entries, size_t count) {
        TMenuItem* menu = item(pmViewerArea->Items(), name, 20, nullptr);
        menu->SetCaption(Wide(GetTlkString(63786)));
        for (size_t i = 0; i < count; ++i) {
            const AnimationEntry& entry = entries[i];
            TAction* made = action(entry.actionName, entry.tag, entry.caption);
            this->*entry.action = made;
            TMenuItem* child = item(menu, entry.itemName, entry.tag, made);
            if (entry.item != nullptr) this->*entry.item = child;
        }
        return menu;
    };
    for (size_t i = 0; i < std::size(kPopupActions); ++i) {
        const PopupAction& entry = kPopupActions[i];
        TAction* made = action(entry.name, entry.tag, entry.caption);
        // Runs after the action has its string table caption, as that text is what the access
        // letter of the design caption is applied to.
        if (entry.design != nullptr) made->SetCaption(KeepAccessLetter(entry.design, made->Caption()));
        this->*entry.member = made;
        // The name is taken by position, so kPopupItemNames must keep the length and order of
        // kPopupActions. Index 12, for example, is actDoorReverse in one and "pmiReverseDoor" in
        // the other.
        item(pmViewerArea->Items(), kPopupItemNames[i], entry.tag, made);
        if (entry.member == &TfrmViewerArea::actDoorReverse) {
            pmiAnimate = submenu("pmiAnimate", kDoorAnimations, std::size(kDoorAnimations));
            pmiAnimatePlaceable = submenu("pmiAnimatePlaceable", kPlaceableAnimations, std::size(kPlaceableAnimations));
        }
    }
    const auto bind = [](TAction* target, auto handler) { target->SetOnExecute(handler); };
    bind(actInstanceProperties, [this](TObject* s) { actInstancePropertiesExecute(s); });
    bind(actNewTemplateFromInstance, [this](TObject* s) { actNewTemplateFromInstanceExecute(s); });
    bind(actLocationAdjust, [this](TObject* s) { actLocationAdjustExecute(s); });
    bind(actWaypointCreateSet, [this](TObject* s) { actWaypointCreateSetExecute(s); });
    bind(actPolygonRedraw, [this](TObject* s) { actPolygonRedrawExecute(s); });
    bind(actAddPopupText, [this](TObject* s) { actAddPopupTextExecute(s); });
    bind(actCreatureAddWaypoint, [this](TObject* s) { actCreatureAddWaypointExecute(s); });
    bind(actInventoryEdit, [this](TObject*) { EditInventory(); });
    bind(actWizardCreatureLevelup, [this](TObject*) { RunLevelUpWizard(); });
    bind(actEncounterAddSpawnPoint, [this](TObject* s) { actEncounterAddSpawnPointExecute(s); });
    bind(actWizardStoreSetup, [this](TObject*) { RunStoreSetupWizard(); });
    bind(actDoorReverse, [this](TObject* s) { actDoorReverseExecute(s); });
    bind(actSoundTurnOff, [this](TObject* s) { actSoundTurnOffExecute(s); });
    bind(actSoundTurnOn, [this](TObject* s) { actSoundTurnOnExecute(s); });
    bind(actInstanceDelete, [this](TObject* s) { actInstanceDeleteExecute(s); });
    bind(actTileProperties, [this](TObject* s) { actTilePropertiesExecute(s); });
    bind(actVariables, [this](TObject* s) { actVariablesExecute(s); });
    bind(actConversationEdit, [this](TObject*) { EditConversation(); });
    for (const AnimationEntry* list : {kDoorAnimations, kPlaceableAnimations}) {
        // The arrays have decayed to pointers in the loop's list and lost their lengths, so the
        // count is looked up again by comparing the pointer.
        const size_t count = list == kDoorAnimations ? std::size(kDoorAnimations) : std::size(kPlaceableAnimations);
        for (size_t i = 0; i < count; ++i) {
            const AnimationEntry& entry = list[i];
            // Destroyed has its own handler because it plays another animation first. The other
            // rows share one handler that captures name and state by value; the name points at a
            // string literal, so it stays valid as long as the action does.
            if (entry.action == &TfrmViewerArea::actAnimatePlaceableDestroyed)
                bind(this->*entry.action, [this](TObject* s) { actAnimatePlaceableDestroyedExecute(s); });
            else
                bind(this->*entry.action,
                     [this, name = entry.animation, state = entry.state](TObject*) { actAnimateExecute(name, state); });
        }
    }
}

// Starts from a menu with everything hidden and lets each case show its entries, then call open. A
// return without open means that no menu appears for this click. With popUp false the pick, the
// selection and the visibility are worked out just the same and only the menu stays away.
void TfrmViewerArea::ShowObjectPopup(int x, int y, TShiftState shift, bool popUp) {
    if (pmViewerArea == nullptr || !InstanceFile) return;
    // 1. Every entry hidden, both submenus included.
    for (const PopupAction& entry : kPopupActions) (this->*entry.member)->SetVisible(false);
    pmiAnimate->SetVisible(false);
    pmiAnimatePlaceable->SetVisible(false);
    const auto open = [&] {
        if (popUp) PopUpObjectMenu();
    };
    // 2. The pick, following attached parts to their owners.
    HitInfo->mode = EditMode == 1 ? 1 : 0;
    Vector hit;
    const int kind = PickAt(x, y, hit);
    // Stays 0 unless an object was hit and its owner found. Zero sends the click to the outlines
    // of encounters and triggers in step 4.
    intptr_t tag = 0;
    if (kind == 2) {
        CVeyObject* object = HitInfo->hitObject.Get();
        for (int depth = 0; object != nullptr && object->GetUserTag() == kAttachedTag; ++depth)
            object = depth < kMaxAttachmentDepth ? static_cast<CVeyObject*>(object->GetUserData()) : nullptr;
        tag = object != nullptr ? object->GetUserTag() : 0;
    }
    // A miss or a broken hit keeps the previous GroundPoint. PopupHitPoint then takes a copy, so
    // that Add Spawn Point and Add Waypoint use the point of this click even if GroundPoint
    // changes before the entry is chosen.
    if (kind != 0 && Finite(hit)) GroundPoint = hit;
    PopupHitPoint = GroundPoint;
    // 3. Tiles.
    if (EditMode == 1) {
        // This case leaves before toObjectMode, so EditMode is still 1 when the menu opens;
        // pmViewerAreaPopup relies on that to fill PopupTiles.
        actTileProperties->SetVisible(true);
        open();
        return;
    }
    const auto toObjectMode = [this] {
        // A right press never moves: the move record the pick opened goes without a step.
        if (MoveRecordOpen && InstanceFile) {
            InstanceFile->MoveObjects.reset();
            InstanceFile->MovePositions.clear();
        }
        MoveRecordOpen = false;
        EditMode = 7;
    };
    // 4. Nothing, or an encounter's spawn point: the outlines under the pointer.
    if (tag == 0 || tag == kSpawnPointUserTag) {
        TKRPolygon* encounter = PickEncounter(x, y, shift);
        // On a spawn point the trigger pick is skipped, so a trigger lying under it cannot take
        // the click away from the encounter.
        TKRPolygon* trigger = tag != kSpawnPointUserTag ? PickTrigger(x, y, shift) : nullptr;
        if (encounter != nullptr) {
            actInstanceDelete->SetVisible(true);
            CurrentPolygon = encounter;
        }
        // CurrentPolygon may be an encounter from an earlier click, as it is replaced only by a
        // new hit. A click on open ground therefore still offers Add Spawn Point for the current
        // encounter. A trigger under the pointer goes first: where both outlines are hit, this
        // branch is skipped and the trigger becomes current below.
        if (CurrentPolygon != nullptr && CurrentPolygon->AsEncounter() != nullptr && trigger == nullptr) {
            if (SelectionList.size() == 1)
                for (TAction* entry : {actInstanceProperties, actNewTemplateFromInstance, actPolygonRedraw, actVariables})
                    entry->SetVisible(true);
            if (tag == 0) {
                actEncounterAddSpawnPoint->SetVisible(true);
            } else {
                // On a spawn point, the entries for the encounter as a whole that were just shown
                // are hidden again, which leaves Delete.
                for (TAction* entry : {actInstanceProperties, actNewTemplateFromInstance, actPolygonRedraw, actVariables})
                    entry->SetVisible(false);
                actInstanceDelete->SetVisible(true);
            }
            toObjectMode();
            open();
            return;
        }
        if (trigger != nullptr) {
            actInstanceDelete->SetVisible(true);
            CurrentPolygon = trigger;
        }
        if (CurrentPolygon != nullptr && CurrentPolygon->AsTrigger() != nullptr) {
            if (trigger != nullptr) {
                // Properties can serve several triggers at once, so it asks only that all selected
                // objects are triggers; the other entries need a single one.
                actInstanceProperties->SetVisible(AllOfKind(kInstanceTrigger, SelectionList));
                if (SelectionList.size() == 1)
                    for (TAction* entry : {actNewTemplateFromInstance, actPolygonRedraw, actVariables})
                        entry->SetVisible(true);
                toObjectMode();
                open();
                return;
            }
            // The current trigger is not under the pointer, so it is dropped and the click can
            // still count for a creature below.
            CurrentPolygon = nullptr;
        }
        if (encounter == nullptr && trigger == nullptr && tag == 0 && ClickedCreature != nullptr) {
            // Add Waypoint takes its creature from SelectionList, so the creature clicked earlier
            // has to be in it. The search avoids a double entry.
            if (std::find(SelectionList.begin(), SelectionList.end(), ClickedCreature) == SelectionList.end())
                SelectionList.push_back(ClickedCreature);
            actCreatureAddWaypoint->SetVisible(true);
            toObjectMode();
            UpdateObjectPropertiesItem();
            open();
        }
        return;
    }
    // 5. An object of another kind.
    if (!IsTagSelectable(tag)) {
        // A kind that may not be selected now clears the selection and opens no menu.
        SelectionList.clear();
        UpdateObjectPropertiesItem();
        return;
    }
    if (PickAndSelectObject(x, y, shift) == nullptr) SelectionList.clear();
    toObjectMode();
    UpdateObjectPropertiesItem();
    // The start location has no entries here, and an empty selection gives nothing to act on. The
    // change to object mode above stays in force.
    if (tag == kTagStartLocation || SelectionList.empty()) return;
    const size_t count = SelectionList.size();
    TKRBase* first = SelectionList.front();
    if (count == 1) {
        for (TAction* entry : {actInstanceProperties, actNewTemplateFromInstance, actVariables}) entry->SetVisible(true);
        if (first->AsCreature() != nullptr) actCreatureAddWaypoint->SetVisible(true);
    }
    // Delete is offered for any number and mixture of objects. The branches further down need a
    // selection of one kind: a creature with a placeable gets Delete and Adjust Location, a
    // creature with a door only Delete.
    actInstanceDelete->SetVisible(true);
    // One door, trigger or encounter anywhere in the selection is enough to withhold Adjust
    // Location.
    if (CountOfKind(kInstanceDoor, SelectionList) == 0 && CountOfKind(kInstanceTrigger, SelectionList) == 0 &&
        CountOfKind(kInstanceEncounter, SelectionList) == 0)
        actLocationAdjust->SetVisible(true);
    if (AllOfKind(kInstanceCreature, SelectionList)) {
        if (count == 1)
            for (TAction* entry : {actWizardStoreSetup, actWizardCreatureLevelup, actInventoryEdit, actConversationEdit})
                entry->SetVisible(true);
    } else if (AllOfKind(kInstanceDoor, SelectionList)) {
        pmiAnimate->SetVisible(true);
        actInstanceProperties->SetVisible(true);
        // The first door answers for the whole selection: without a visible model there is nothing
        // to see move, so the submenu is hidden again.
        if (TKRDoorInstance* door = first->AsDoor(); door != nullptr && door->HasVisibleModel == 0)
            pmiAnimate->SetVisible(false);
        if (count == 1)
            for (TAction* entry : {actWizardStoreSetup, actConversationEdit}) entry->SetVisible(true);
    } else if (AllOfKind(kInstanceWaypoint, SelectionList)) {
        actInstanceProperties->SetVisible(true);
        actWaypointCreateSet->SetVisible(true);
    } else if (AllOfKind(kInstancePlaceable, SelectionList)) {
        // Decides Properties, the popup text entry and the whole Animate submenu for placeables,
        // so it must run before open.
        SetupPlaceableAnimationMenu();
        if (count == 1) {
            for (TAction* entry : {actWizardStoreSetup, actConversationEdit}) entry->SetVisible(true);
            if (first->AsPlaceable()->HasInventory != 0) actInventoryEdit->SetVisible(true);
        }
    } else if (AllOfKind(kInstanceStore, SelectionList)) {
        if (count == 1) actWizardStoreSetup->SetVisible(true);
    } else if (AllOfKind(kInstanceSound, SelectionList)) {
        // The first sound picks which of the two entries appears, and the command then sets all
        // selected sounds alike. With the first playing and the second muted, only Turn Off is
        // shown, and it mutes both.
        const bool playing = first->AsSound()->GetPlayInToolset();
        actSoundTurnOff->SetVisible(playing);
        actSoundTurnOn->SetVisible(!playing);
    }
    open();
}

void TfrmViewerArea::PopUpObjectMenu() {
    // Properties and Add to Palette only where the kind has a dialog for them.
    const int32_t kindCode = SelectionList.empty() ? 0 : KindCodeOf(SelectionList.front());
    // Enabled is kept apart from visible: an entry that ShowObjectPopup showed stays in the menu
    // but is greyed when the kind has no dialog.
    actInstanceProperties->SetEnabled(SelectionHasPropertyDialog());
    actNewTemplateFromInstance->SetEnabled(HasBlueprintDialog(kindCode));
    // The view is brought up to date before Popup, so the selection made by this click is drawn
    // before the menu opens.
    VeyFrameClockTick();
    FormPaint(this);
    FormPaint(this);
    const TPoint cursor = GLPanel->ClientToScreen(LastMouse);
    // Cleared before the menu opens, as the menu may receive the button's release in place of the
    // panel and the flag would then stay set.
    RightDown = false;
    pmViewerArea->Popup(cursor.X, cursor.Y);
}

// Runs as the menu opens. The list is cleared first, so outside tile mode no tiles from an earlier
// menu are left in it. Tile Properties works on this copy.
void TfrmViewerArea::pmViewerAreaPopup(TObject*) {
    PopupTiles.clear();
    if (EditMode != 1) return;
    // The tiles of a group go together: the popup's list is the selection grown by its groups.
    ExpandTileGroups();
    PopupTiles = TileSelectionList;
}

void TfrmViewerArea::ExpandTileGroups() {
    // Walks from the last entry: members appended on the way are not walked again.
    for (size_t i = TileSelectionList.size(); i-- > 0;) {
        TAreaTile* tile = TileSelectionList[i];
        if (tile == nullptr || tile->m_pGroup == nullptr) continue;
        for (TAreaTile* member : tile->m_pGroup->m_lMembers) {
            if (member == nullptr || member == tile) continue;
            // Two selected tiles of the same group would otherwise add its members twice.
            if (std::find(TileSelectionList.begin(), TileSelectionList.end(), member) != TileSelectionList.end())
                continue;
            TileSelectionList.push_back(member);
        }
    }
}

// Offers the animations that all selected placeables have in common and checks the one they are
// all in. It creates and deletes a model object per placeable, so its cost grows with the
// selection.
void TfrmViewerArea::SetupPlaceableAnimationMenu() {
    // Starts all true because each placeable can only take answers away: if the first carries
    // "open" and "close" and the second only "close", Closed alone remains.
    std::array<bool, 6> answers{true, true, true, true, true, true};
    // Matches no row index, so no entry is checked. It is also the result when the states differ:
    // 1, 1 and 2 end as -1.
    int32_t commonState = -1;
    bool single = false, submenuShown = false, popupTextShown = false;
    if (AllPlaceables(SelectionList)) {
        single = SelectionList.size() == 1;
        submenuShown = popupTextShown = true;
        bool firstOne = true;
        for (TKRBase* object : SelectionList) {
            TKRPlaceableInstance* placeable = object->AsPlaceable();
            if (firstOne) commonState = placeable->AnimationState;
            else if (commonState != placeable->AnimationState) commonState = -1;
            firstOne = false;
            const std::array<bool, 6> has = PlaceableAnimations(*placeable);
            for (size_t k = 0; k < answers.size(); ++k) answers[k] = answers[k] && has[k];
        }
    }
    bool any = false;
    for (size_t k = 0; k < answers.size(); ++k) {
        (this->*kPlaceableAnimations[k].item)->SetVisible(answers[k]);
        any = any || answers[k];
    }
    actInstanceProperties->SetVisible(single);
    pmiAnimatePlaceable->SetVisible(submenuShown);
    // With no animation in common the submenu still shows, but greyed, so it does not open on an
    // empty list.
    pmiAnimatePlaceable->SetEnabled(submenuShown && any);
    actAddPopupText->SetVisible(popupTextShown);
    for (size_t k = 0; k < answers.size(); ++k)
        (this->*kPlaceableAnimations[k].item)->SetChecked(static_cast<int32_t>(k) == commonState);
}

// Passes on only the kinds listed; for any other ObjectKind the click does nothing.
void TfrmViewerArea::ObjectPropClick(TObject*) {
    switch (ObjectKind) {
        case kKindCreature: case kKindEncounter: case kKindItem: case kKindTrigger: case kKindWaypoint:
        case kKindSound: case kKindPlaceable: case kKindDoor: case kKindStore:
            ShowSelectedProperties();
            break;
        default:
            break;
    }
}
