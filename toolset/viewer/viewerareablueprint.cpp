// Add to Palette: whether an instance still equals the blueprint it was made from, a new
// blueprint carrying its data with the source blueprint's category, the item blueprints of
// changed inventory items, and the command that files the result in the custom palette and
// re-points the instance to it.
#include <memory>
#include <string>
#include <type_traits>

#include "creature/dlgcreatureedit.h"
#include "dialogs/dlgencounteredit.h"
#include "dialogs/dlgsoundedit.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "item/dlgitemedit.h"
#include "module/area.h"
#include "objects/creatureinstance.h"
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
#include "plat/ui/dialogs.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"
#include "viewer/viewerarea.h"
#include "viewerarea_internal.h"
#include "viewerareapending.h"

using namespace plat::ui;

namespace {

// Takes one placed instance through comparison, naming, editing and filing. AddInstanceToPalette
// drives it: changed inventory items are offered first, then the instance is compared with its
// loaded blueprint, and if something differs the kind's dialog opens under a free name. A
// confirmed dialog writes the chosen name back into the instance and updates the palette node. The
// kind table supplies resource types and palette number, while the templates near the top do the
// loading, comparing and copying for the small per-kind methods. InventoryBlueprintsMade is shared
// state for one run: once inventory items were agreed to, the outer dialog may no longer be
// cancelled.
struct BlueprintKind {
    int32_t KindCode;
    uint16_t StandardType;  // 0: none
    // The type a new blueprint is given and under which its palette node is updated. It also
    // serves for the name check when the standard type does not hold the name.
    uint16_t ModuleType;
    // Handed to UpdateBlueprintNode as the palette to file under. AddItemBlueprint passes the
    // item's value, 10, as a literal, so the two must stay in step.
    int32_t Palette;
};

// Rows are found by KindCode, so their order carries no meaning. The waypoint row has 0 as its
// standard type, which makes BlueprintName go straight to the module type 2058.
constexpr BlueprintKind kBlueprintKinds[] = {
    {kInstanceItem, 2024, 2025, 10},     {kInstanceCreature, 2026, 2027, 11}, {kInstanceEncounter, 2039, 2040, 12},
    {kInstanceDoor, 2041, 2042, 13},     {kInstanceSound, 2034, 2035, 14},    {kInstanceTrigger, 2031, 2032, 15},
    {kInstanceWaypoint, 0, 2058, 16},    {kInstancePlaceable, 2043, 2044, 17}, {kInstanceStore, 2050, 2051, 18},
};

// The result points into the static table, so it stays valid and must not be freed. An unknown
// code gives nullptr, which AddInstanceToPalette treats as nothing to do.
const BlueprintKind* KindOf(int32_t kindCode) {
    for (const BlueprintKind& kind : kBlueprintKinds)
        if (kind.KindCode == kindCode) return &kind;
    return nullptr;
}

// Makes an empty template of the kind, owned by the caller. SourceCategory and the store's branch
// use it where the concrete class is known only from the code. An unknown code gives nullptr, so
// callers that pass a variable code must test the result.
std::unique_ptr<TKRTemplate> NewTemplate(int32_t kindCode) {
    switch (kindCode) {
        case kInstanceCreature: return std::make_unique<TKRCreatureTemplate>();
        case kInstanceItem: return std::make_unique<TKRItemTemplate>();
        case kInstanceEncounter: return std::make_unique<TKREncounterTemplate>();
        case kInstanceTrigger: return std::make_unique<TKRTriggerTemplate>();
        case kInstanceWaypoint: return std::make_unique<TKRWaypointTemplate>();
        case kInstanceDoor: return std::make_unique<TKRDoorTemplate>();
        case kInstancePlaceable: return std::make_unique<TKRPlaceableTemplate>();
        case kInstanceStore: return std::make_unique<TKRStoreTemplate>();
        case kInstanceSound: return std::make_unique<TKRSoundTemplate>();
        default: return nullptr;
    }
}

// Type 0 means that the kind has no such type and is never looked up. Without a resource manager
// the answer is false too, so a name then counts as free.
bool Exists(const CResRef& name, uint16_t type) {
    return type != 0 && g_pExoResMan != nullptr && g_pExoResMan->Exists(name, type);
}

// The folder given to the dialogs for the new blueprint. It is an empty string when the base
// object or its alias list is not there.
CExoString WorkFolder() {
    if (g_pExoBase == nullptr || g_pExoBase->Aliases == nullptr) return CExoString();
    return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
}

// The blueprint loaded for a comparison, with the two fields that never count as differences
// taken from the instance. A missing blueprint stays empty. A placed item computes its cost as
// it loads; the blueprint's stored cost may be an older result of the same rule, so the
// blueprint's is computed too.
template <class Template, class Data>
bool SameAs(const Data& instance, bool (Data::*equals)(const Data&) const) {
    // The load result is dropped on purpose: with a missing blueprint the instance is compared
    // with an empty template. The instance itself is const here, so the adjustments below are made
    // to the temporary blueprint.
    Template blueprint;
    (void)blueprint.Load(CExoString(instance.TemplateResRef).Text(), -1);
    // The compile-time test keeps this call out of the other instantiations, so their templates
    // need no CalculateCost.
    if constexpr (std::is_same_v<Template, TKRItemTemplate>) blueprint.CalculateCost();
    blueprint.ResourceType = instance.ResourceType;
    blueprint.Comment = instance.Comment;
    // Template and instance meet at their common base Data, so the comparison sees just what that
    // base compares. The caller picks the member function, as the kinds differ in its name and in
    // whether inventory counts.
    return (instance.*equals)(static_cast<const Data&>(blueprint));
}

// A new blueprint holding the instance's data, with the source blueprint's category.
template <class Template, class Data>
std::unique_ptr<Template> BuiltFrom(const Data& instance, int32_t kindCode) {
    // The cast selects the Assign of the shared base, whatever the template class declares itself.
    // The category has to be fetched separately because it belongs to the template and the
    // instance has none to copy. If the source blueprint cannot be loaded, it becomes
    // kNoPaletteCategory.
    auto blueprint = std::make_unique<Template>();
    static_cast<Data&>(*blueprint).Assign(instance);
    blueprint->PaletteID = TfrmViewerArea::SourceCategory(instance.TemplateResRef, kindCode);
    return blueprint;
}

}  // namespace

// Creatures and items are compared with their inventory, unlike the other kinds here. The pointer
// is dereferenced without a test in this whole family of methods, so callers must pass a real
// instance.
bool TfrmViewerArea::SameAsBlueprintCreature(TKRCreatureInstance* instance) {
    return SameAs<TKRCreatureTemplate, TKRCreature>(*instance, &TKRCreature::EqualsWithInventory);
}
bool TfrmViewerArea::SameAsBlueprintDoor(TKRDoorInstance* instance) {
    return SameAs<TKRDoorTemplate, TKRDoor>(*instance, &TKRDoor::Compare);
}
bool TfrmViewerArea::SameAsBlueprintEncounter(TKREncounterInstance* instance) {
    return SameAs<TKREncounterTemplate, TKREncounter>(*instance, &TKREncounter::Equals);
}
bool TfrmViewerArea::SameAsBlueprintItem(TKRItemInstance* instance) {
    return SameAs<TKRItemTemplate, TKRItem>(*instance, &TKRItem::EqualsWithInventory);
}
bool TfrmViewerArea::SameAsBlueprintPlaceable(TKRPlaceableInstance* instance) {
    return SameAs<TKRPlaceableTemplate, TKRPlaceable>(*instance, &TKRPlaceable::Equals);
}
bool TfrmViewerArea::SameAsBlueprintSound(TKRSoundInstance* instance) {
    return SameAs<TKRSoundTemplate, TKRSound>(*instance, &TKRSound::Equals);
}
bool TfrmViewerArea::SameAsBlueprintStore(TKRStoreInstance* instance) {
    return SameAs<TKRStoreTemplate, TKRStore>(*instance, &TKRStore::Equals);
}
bool TfrmViewerArea::SameAsBlueprintTrigger(TKRTriggerInstance* instance) {
    return SameAs<TKRTriggerTemplate, TKRTrigger>(*instance, &TKRTrigger::Equals);
}
bool TfrmViewerArea::SameAsBlueprintWaypoint(TKRWaypointInstance* instance) {
    return SameAs<TKRWaypointTemplate, TKRWaypoint>(*instance, &TKRWaypoint::Equals);
}

// Loads the whole source blueprint to read one field. It must run while the instance's old name is
// still at hand, since a fresh name has no blueprint to load a category from. An unknown kind or a
// failed load gives kNoPaletteCategory.
uint8_t TfrmViewerArea::SourceCategory(const CResRef& templateResRef, int32_t kindCode) {
    std::unique_ptr<TKRTemplate> blueprint = NewTemplate(kindCode);
    if (!blueprint) return kNoPaletteCategory;
    return blueprint->Load(CExoString(templateResRef).Text(), -1) ? blueprint->PaletteID : kNoPaletteCategory;
}

std::unique_ptr<TKRTemplate> TfrmViewerArea::MakeBlueprintDoor(TKRDoorInstance* instance) {
    return BuiltFrom<TKRDoorTemplate, TKRDoor>(*instance, kInstanceDoor);
}
std::unique_ptr<TKRTemplate> TfrmViewerArea::MakeBlueprintEncounter(TKREncounterInstance* instance) {
    return BuiltFrom<TKREncounterTemplate, TKREncounter>(*instance, kInstanceEncounter);
}
// Needs more than the plain copy because a blueprint's inventory refers to items by name. The
// inventory offer therefore has to come before this call: items that got new blueprints must
// already carry their new names when the list is built.
std::unique_ptr<TKRTemplate> TfrmViewerArea::MakeBlueprintPlaceable(TKRPlaceableInstance* instance) {
    std::unique_ptr<TKRPlaceableTemplate> blueprint =
        BuiltFrom<TKRPlaceableTemplate, TKRPlaceable>(*instance, kInstancePlaceable);
    // The placed items become the names of their blueprints.
    blueprint->AssignRandomList(*instance);
    blueprint->AssignFromInstances(*instance);
    return blueprint;
}
std::unique_ptr<TKRTemplate> TfrmViewerArea::MakeBlueprintSound(TKRSoundInstance* instance) {
    return BuiltFrom<TKRSoundTemplate, TKRSound>(*instance, kInstanceSound);
}
std::unique_ptr<TKRTemplate> TfrmViewerArea::MakeBlueprintTrigger(TKRTriggerInstance* instance) {
    return BuiltFrom<TKRTriggerTemplate, TKRTrigger>(*instance, kInstanceTrigger);
}
std::unique_ptr<TKRTemplate> TfrmViewerArea::MakeBlueprintWaypoint(TKRWaypointInstance* instance) {
    return BuiltFrom<TKRWaypointTemplate, TKRWaypoint>(*instance, kInstanceWaypoint);
}

// Returns the name unchanged when it is free for this type. Otherwise the resource manager writes
// a free one into the copy. Only the one given type is checked, so a name that must be free under
// two types needs two calls.
CResRef TfrmViewerArea::UniqueResRef(const CResRef& name, uint16_t type) {
    if (!Exists(name, type)) return name;
    CResRef unique = name;
    if (g_pExoResMan != nullptr) g_pExoResMan->MakeUniqueResRef(name, type, unique);
    return unique;
}

// Picks the type to check against. For a door, a name found under the standard type 2041 is made
// unique there; otherwise it is checked under the module type 2042. A kind missing from the table
// keeps its name.
CResRef TfrmViewerArea::BlueprintName(const CResRef& name, int32_t kindCode) {
    const BlueprintKind* kind = KindOf(kindCode);
    if (kind == nullptr) return name;
    if (kind->StandardType != 0 && Exists(name, kind->StandardType)) return UniqueResRef(name, kind->StandardType);
    return UniqueResRef(name, kind->ModuleType);
}

// Walks the inventory depth first and appends to the list without clearing it. The pointers are
// borrowed from the inventory entries, so the container must not change while the list is in use.
void TfrmViewerArea::CollectChangedItems(TKRContainer& container, std::vector<TKRItemInstance*>& items) {
    for (InventoryEntryList* list : {container.Items.get(), container.Equipment.get()}) {
        if (list == nullptr) continue;
        for (const std::unique_ptr<KRInventoryObjectRef>& entry : *list) {
            TKRItemInstance* item = entry != nullptr ? entry->Instance.get() : nullptr;
            if (item == nullptr) continue;
            // An item counts as changed when something inside it was collected, even if it equals
            // its own blueprint. For a bag holding one changed ring, the inner call grows the list
            // from 0 to 1, so the bag follows as second entry. Contents thus come before their
            // holder and have their new names when the holder's turn comes.
            const size_t before = items.size();
            CollectChangedItems(*item, items);
            if (items.size() != before || !SameAsBlueprintItem(item)) items.push_back(item);
        }
    }
}

// The sign of the result tells the outcome: 0 for nothing to offer, a positive count when the
// designer agreed, a negative one when not. With three changed items that is 3 or -3. The count is
// of items offered, whatever their dialogs return.
int32_t TfrmViewerArea::OfferInventoryItems(TKRContainer& container) {
    std::vector<TKRItemInstance*> items;
    CollectChangedItems(container, items);
    if (items.empty()) return 0;
    const int32_t count = static_cast<int32_t>(items.size());
    // The count goes in at the text's "%d"; the talk table's text is never used as a format.
    std::string text = viewer_internal::TextOf(GetTlkString(kInventoryOfferStrRef));
    // With a count of 3, "Add %d items" becomes "Add 3 items", and a text without the marker gets
    // " 3" at its end. Just the first marker is replaced.
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(count));
    else text += " " + std::to_string(count);
    if (ShowMessageBox(this, text.c_str(), GetTlkString(kWarningCaptionStrRef).Text(), MB_YESNO | MB_ICONQUESTION,
                       nullptr) != IDYES)
        return -count;
    // The items take their fresh names only once the designer agreed.
    for (TKRItemInstance* item : items) {
        // Kept so that the item can be put back if its dialog is not confirmed. AddItemBlueprint
        // restores the name it found, which is by then the fresh one set below, so the restoring
        // here is still needed.
        const CResRef original = item->TemplateResRef;
        item->TemplateResRef = Exists(original, TdlgItemEdit::kResTypeBti)
                                   ? UniqueResRef(original, TdlgItemEdit::kResTypeBti)
                                   : UniqueResRef(original, TdlgItemEdit::kResTypeUti);
        // An item whose dialog saved nothing keeps the blueprint it had.
        if (!AddItemBlueprint(*item, false)) item->TemplateResRef = original;
    }
    return count;
}

// Lets the designer edit the item itself under a free name and files the result. It returns true
// when the dialog ended with OK, and the item then carries the chosen name; otherwise the name
// from before the call is back. Both the inventory offer and the item branch of
// AddInstanceToPalette end here.
bool TfrmViewerArea::AddItemBlueprint(TKRItemInstance& item, bool allowCancel) {
    CResRef name = item.TemplateResRef;
    constexpr uint16_t bti = TdlgItemEdit::kResTypeBti, uti = TdlgItemEdit::kResTypeUti;
    // A name found just under the standard type is first made unique there, and the outcome may
    // then be taken under the module type, hence the second check. A name already present under
    // the module type goes directly to that check. A name free under both stays as it is.
    if (Exists(name, bti) && !Exists(name, uti)) {
        name = UniqueResRef(name, bti);
        if (Exists(name, uti)) name = UniqueResRef(name, uti);
    } else if (Exists(name, uti)) {
        name = UniqueResRef(name, uti);
    }
    const CResRef original = item.TemplateResRef;
    const uint8_t category = SourceCategory(original, kInstanceItem);
    // The dialog works on the item through its pointer, so the item has to carry the new name
    // while the dialog is open.
    item.TemplateResRef = name;
    auto* dialog = new TdlgItemEdit(this, &item, GLPanel->Context(), false);
    dialog->SetResRefEditable(true);
    CResRef offered = name;
    dialog->CheckResRef(offered, true);
    dialog->SetResType(uti);
    dialog->SetFolder(WorkFolder());
    dialog->SetPaletteCategory(category);
    // False for inventory items, which were agreed to beforehand, and for an outer item whose
    // inventory has already received blueprints.
    dialog->bCancel->SetEnabled(allowCancel);
    SetEditMode(7);
    const bool added = dialog->ShowModal() == mrOk;
    // The choices are read before Free, as the dialog is gone after it.
    const CResRef chosen = dialog->ResRef();
    const uint8_t chosenCategory = dialog->PaletteCategory();
    dialog->Free();
    // The dialog was given the viewer's drawing context, so that context is made current here
    // again before the viewer goes on.
    MakeContextCurrent();
    if (added) {
        item.TemplateResRef = chosen;
        SetModified(true);
        if (FrameLink != nullptr) FrameLink->UpdateBlueprintNode(chosen, chosenCategory, 10, uti);
    } else {
        item.TemplateResRef = original;
    }
    RestoreIdleHandler();
    return added;
}

// Acts on exactly one selected instance; an empty or a multiple selection does nothing.
void TfrmViewerArea::AddSelectedToPalette() {
    if (SelectionList.size() == 1) AddInstanceToPalette(SelectionList.front());
}

void TfrmViewerArea::AddInstanceToPalette(TKRBase* instance) {
    if (instance == nullptr || !Area) return;
    // Silent covers refusal, cancelling and an instance of no handled class: no message follows.
    // Unchanged and Added each lead to their own message at the end.
    enum class Ending { Silent, Unchanged, Added };
    Ending ending = Ending::Silent;
    const int32_t kindCode = KindCodeOf(instance);
    const BlueprintKind* kind = KindOf(kindCode);
    if (kind == nullptr) return;
    // Reset for each run, since a value left from an earlier instance would disable the cancel
    // button of this one.
    InventoryBlueprintsMade = false;
    // The steps run in a lambda called on the spot, so that a return in any of them leaves just
    // the steps. The edit mode and the final message below are then handled in one place for every
    // ending.
    [&] {
        // 1. Nothing new?
        bool changed = false;
        // Turns the signed count into "go on" or "stop". A result of 2 sets both flags and goes
        // on, 0 goes on with the flags as they were, and -2 stops the action. New item blueprints
        // mark the holder as changed too, because the names in its inventory are no longer those
        // of its blueprint.
        const auto offer = [&](TKRContainer& container) {
            const int32_t result = OfferInventoryItems(container);
            if (result > 0) InventoryBlueprintsMade = changed = true;
            return result >= 0;
        };
        // The same instance seen as TKRObject, through which the later steps read and set
        // TemplateResRef for every kind. It stays null if no branch matches.
        TKRObject* data = nullptr;
        if (TKRItemInstance* item = instance->AsItem()) {
            if (!offer(*item)) return;
            // If the inventory already made the holder changed, the comparison and its blueprint
            // load are skipped.
            changed = changed || !SameAsBlueprintItem(item);
            data = item;
        } else if (TKRCreatureInstance* creature = instance->AsCreature()) {
            if (!offer(*creature)) return;
            changed = changed || !SameAsBlueprintCreature(creature);
            data = creature;
        } else if (TKRPlaceableInstance* placeable = instance->AsPlaceable()) {
            if (!offer(*placeable)) return;
            changed = changed || !SameAsBlueprintPlaceable(placeable);
            data = placeable;
        } else if (TKRStoreInstance* store = instance->AsStore()) {
            // Each page is a container of its own and gets its own question. A refusal ends the
            // whole action at once, before the later pages are asked.
            for (const std::unique_ptr<TKRContainer>& page : store->Pages)
                if (page != nullptr && !offer(*page)) return;
            changed = changed || !SameAsBlueprintStore(store);
            data = store;
        } else if (TKRTriggerInstance* trigger = instance->AsTrigger()) {
            changed = !SameAsBlueprintTrigger(trigger), data = trigger;
        } else if (TKREncounterInstance* encounter = instance->AsEncounter()) {
            changed = !SameAsBlueprintEncounter(encounter), data = encounter;
        } else if (TKRDoorInstance* door = instance->AsDoor()) {
            changed = !SameAsBlueprintDoor(door), data = door;
        } else if (TKRSoundInstance* sound = instance->AsSound()) {
            changed = !SameAsBlueprintSound(sound), data = sound;
        } else if (TKRWaypointInstance* waypoint = instance->AsWaypoint()) {
            changed = !SameAsBlueprintWaypoint(waypoint), data = waypoint;
        }
        if (data == nullptr) return;
        if (!changed) {
            ending = Ending::Unchanged;
            return;
        }
        // 2 to 4 for an item: its own blueprint step.
        if (TKRItemInstance* item = instance->AsItem()) {
            // Naming, dialog, re-pointing and palette are all done inside AddItemBlueprint, so an
            // item must not run on into the steps below.
            if (AddItemBlueprint(*item, !InventoryBlueprintsMade)) ending = Ending::Added;
            return;
        }
        // 2. The name, without a reserved prefix for creatures and stores.
        CResRef name = data->TemplateResRef;
        // The prefix goes before the uniqueness check, because the shortened name may itself be
        // taken.
        if (kindCode == kInstanceCreature || kindCode == kInstanceStore)
            name = CResRef(StripReservedPrefix(CExoString(name)));
        name = BlueprintName(name, kindCode);
        // Read from the old name, before the instance is renamed. The creature and store branches
        // use it; the other kinds get theirs through BuiltFrom.
        const uint8_t category = SourceCategory(data->TemplateResRef, kindCode);
        // 3. The kind's dialog in new-blueprint mode.
        CResRef chosen;
        uint8_t chosenCategory = kNoPaletteCategory;
        bool ok = false;
        if (TKRCreatureInstance* creature = instance->AsCreature()) {
            // The creature dialog edits the placed creature directly, without a separate template.
            // The creature carries the new name while the dialog is open and gets the old one back
            // whatever the outcome; an OK sets the chosen name in the common step further down.
            const CResRef original = creature->TemplateResRef;
            creature->TemplateResRef = name;
            SetEditMode(7);
            auto* dialog = new TdlgCreatureEdit(this, true, false, GLPanel->Context(), creature);
            dialog->SetFolder(WorkFolder());
            dialog->AllowResRefEdit(true);
            dialog->CheckResRef(name, true);
            dialog->SetPaletteCategory(category);
            // By now items in the creature's inventory may point to new blueprints, so the
            // creature's own blueprint has to follow.
            if (InventoryBlueprintsMade) dialog->bCancel->SetEnabled(false);
            viewer_pending::CaptionAsNewBlueprint(dialog);
            ok = dialog->ShowModal() == mrOk;
            chosen = dialog->ResRef();
            chosenCategory = dialog->PaletteCategory();
            dialog->Free();
            MakeContextCurrent();
            RestoreIdleHandler();
            creature->TemplateResRef = original;
        } else if (TKRSoundInstance* sound = instance->AsSound()) {
            std::unique_ptr<TKRTemplate> built = MakeBlueprintSound(sound);
            TKRSoundTemplate& blueprint = *built->AsSound();
            blueprint.TemplateResRef = name;
            blueprint.SetResourceType(kind->ModuleType);
            // The area's ambient sound is off while the sound dialog is open and comes back once
            // it is freed. A new early exit between the two calls would leave it off.
            SetAmbientEnabled(false);
            auto* dialog = new TdlgSoundEdit(this, false, nullptr, CResRef());
            dialog->LoadFromObject(blueprint);
            // The dialog edits a blueprint of its own, filled from the built one, so the free name
            // is set on it as well. The final name and category are likewise read from the
            // dialog's blueprint, and before Free.
            dialog->Blueprint()->TemplateResRef = name;
            dialog->SetPaletteCategory(blueprint.PaletteID);
            viewer_pending::CaptionAsNewBlueprint(dialog);
            ok = dialog->ShowModal() == mrOk;
            chosen = dialog->Blueprint()->TemplateResRef;
            chosenCategory = dialog->Blueprint()->PaletteID;
            dialog->Free();
            SetAmbientEnabled(true);
        } else if (TKREncounterInstance* encounter = instance->AsEncounter()) {
            std::unique_ptr<TKRTemplate> built = MakeBlueprintEncounter(encounter);
            TKREncounterTemplate& blueprint = *built->AsEncounter();
            blueprint.TemplateResRef = name;
            blueprint.SetResourceType(kind->ModuleType);
            auto* dialog = new TdlgEncounterEdit(this, FrameLink != nullptr ? FrameLink->Dialogs() : nullptr, false,
                                                 nullptr, CResRef());
            dialog->EncounterToControls(blueprint);
            // As with sounds, the name goes to the dialog's own blueprint after the controls were
            // filled, and the results are taken from there.
            dialog->Blueprint()->TemplateResRef = name;
            dialog->SetPaletteCategory(blueprint.PaletteID);
            viewer_pending::CaptionAsNewBlueprint(dialog);
            ok = dialog->ShowModal() == mrOk;
            chosen = dialog->Blueprint()->TemplateResRef;
            chosenCategory = dialog->Blueprint()->PaletteID;
            dialog->Free();
        } else {
            // Doors, placeables, triggers, waypoints and stores (the door's dialog comes with other work).
            std::unique_ptr<TKRTemplate> built;
            if (TKRDoorInstance* door = instance->AsDoor()) built = MakeBlueprintDoor(door);
            else if (TKRPlaceableInstance* placeable = instance->AsPlaceable()) built = MakeBlueprintPlaceable(placeable);
            else if (TKRTriggerInstance* trigger = instance->AsTrigger()) built = MakeBlueprintTrigger(trigger);
            else if (TKRWaypointInstance* waypoint = instance->AsWaypoint()) built = MakeBlueprintWaypoint(waypoint);
            else if (TKRStoreInstance* store = instance->AsStore()) {
                // A store is built by hand instead of through BuiltFrom, so its category is still
                // unset after Assign and is filled in below.
                built = NewTemplate(kInstanceStore);
                static_cast<TKRStore&>(*built->AsStore()).Assign(*store);
            }
            if (!built) return;
            if (kindCode == kInstanceStore) built->PaletteID = category;
            built->SetResourceType(kind->ModuleType);
            // The request carries input and result in one: ResRef and Category go in as
            // suggestions and are read back after the dialog. Its pointers are borrowed, so the
            // built blueprint must live until NewBlueprint has returned, which its scope ensures.
            viewer_pending::BlueprintRequest request;
            request.Blueprint = built.get();
            request.Instance = instance;
            request.KindCode = kindCode;
            request.InstanceFile = InstanceFile.get();
            request.Host = FrameLink != nullptr ? FrameLink->Dialogs() : nullptr;
            request.Area = Area->ResRef;
            request.TileSet = Area->m_pTileSet != nullptr ? CResRef(Area->m_pTileSet->GetResRef()) : CResRef();
            request.Folder = WorkFolder();
            request.Share = GLPanel->Context();
            // The same rule as for creatures and items; it can matter here for placeables and
            // stores, the kinds in this branch whose inventory is offered.
            request.CancelEnabled = !InventoryBlueprintsMade;
            request.ResRef = name;
            request.Category = built->PaletteID;
            ok = viewer_pending::NewBlueprint(this, request) == mrOk;
            chosen = request.ResRef;
            chosenCategory = request.Category;
            // Doors and placeables need the viewer's context made current again after their
            // dialog. Stores need just the idle handler back, and triggers and waypoints neither.
            if (kindCode == kInstanceDoor || kindCode == kInstancePlaceable) MakeContextCurrent();
            if (kindCode == kInstanceDoor || kindCode == kInstancePlaceable || kindCode == kInstanceStore)
                RestoreIdleHandler();
        }
        // Nothing of the instance's own name has been altered up to this point, so a cancelled
        // dialog needs no undoing here.
        if (!ok) return;
        // 4. The instance points to its new blueprint, which joins the custom palette.
        data->TemplateResRef = chosen;
        SetModified(true);
        if (FrameLink != nullptr) FrameLink->UpdateBlueprintNode(chosen, chosenCategory, kind->Palette, kind->ModuleType);
        ending = Ending::Added;
    }();
    // Runs after every ending of the steps, including refusal and cancelling, because the item and
    // creature paths switch the edit mode for their dialogs. It comes before the message box, so
    // the mode is back while the message is shown.
    if (FrameLink != nullptr) FrameLink->ReapplyEditMode();
    if (ending == Ending::Unchanged)
        ShowMessageBox(this, GetTlkString(kNothingNewStrRef).Text(), GetTlkString(kWarningCaptionStrRef).Text(),
                       MB_OK | MB_ICONINFORMATION, nullptr);
    else if (ending == Ending::Added)
        ShowMessageBox(this, GetTlkString(kBlueprintAddedStrRef).Text(),
                       GetTlkString(kBlueprintAddedCaptionStrRef).Text(), MB_OK | MB_ICONINFORMATION, nullptr);
}
