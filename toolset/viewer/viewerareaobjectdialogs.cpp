// The property dialog of the selected instance chosen by its kind, the inventory editor of one
// instance, the level-up and store set-up wizards, and the animations of the selection.
#include <cctype>
#include <memory>
#include <string>

#include "creature/dlgcreatureedit.h"
#include "creature/frmcreaturelevelupwizard.h"
#include "dialogs/dlgencounteredit.h"
#include "dialogs/dlgsoundedit.h"
#include "dialogs/dlgstoresetupwizard.h"
#include "item/dlginventory.h"
#include "item/dlgitemedit.h"
#include "module/area.h"
#include "module/undomanager.h"
#include "module/useraction.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/ruletables.h"
#include "objects/soundinstance.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"
#include "exobase/exobase.h"
#include "exobase/exoaliaslist.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/gob.h"
#include "viewer/viewerarea.h"
#include "viewerarea_internal.h"
#include "viewerareapending.h"

using namespace plat::ui;

namespace {

// Gives an empty string while the application base or its alias list does not exist, so the
// dialogs then get an empty folder instead of a null dereference.
CExoString WorkFolder() {
    if (g_pExoBase == nullptr || g_pExoBase->Aliases == nullptr) return CExoString();
    return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
}

// Reads the text in the current editing language. The string starts empty, so it stays empty if
// GetText writes nothing to it.
CExoString Localized(const CExoLocString& text) {
    CExoString shown;
    text.GetText(EditingLanguage, shown, 0);
    return shown;
}

// Finds an object by its address, not by its content, so two instances with equal data are never
// confused. The position found is what the frame needs to name a node; -1 stands for a missing
// list as well as for an object that is not in it.
int32_t IndexIn(const TInstanceList* list, const TKRBase* object) {
    if (list == nullptr) return -1;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == object) return static_cast<int32_t>(i);
    return -1;
}

// One side of a property edit: the object's data as it stood before or after the dialog, put
// back on the object itself, which keeps its place in its list and in the view. The object
// outlives the step: a delete recorded later keeps it until that delete has left the history.
class TRestoreInstanceData : public TFuncP {
public:
    // Takes over the data copy, which lives as long as the step; the viewer and the target are
    // only borrowed. The same step can run again and again as the user goes back and forth, so the
    // data must stay as it was recorded.
    TRestoreInstanceData(TfrmViewerArea* viewer, TKRBase* target, std::unique_ptr<TKRBase> data)
        : viewer_(viewer), target_(target), data_(std::move(data)) {}
    void Call() override { viewer_->RestoreInstanceData(*target_, *data_); }

private:
    TfrmViewerArea* viewer_;
    TKRBase* target_;
    std::unique_ptr<TKRBase> data_;
};

// The dialogs whose OK becomes a property step edit the object in place; this copy is what
// the step gives back.
std::unique_ptr<TKRBase> DataCopy(TKRBase& object) { return std::unique_ptr<TKRBase>(CopyPlacedObject(object, nullptr)); }

}  // namespace

// Undo and redo both end here. The data must be of the same kind as the target, because the result
// of its As... call is dereferenced without a check. Creatures, items and placeables are handled;
// for another kind the code stays -1 and nothing is changed or marked as modified.
void TfrmViewerArea::RestoreInstanceData(TKRBase& target, const TKRBase& data) {
    if (!InstanceFile || !Area) return;
    int32_t kindCode = -1;
    CExoString caption;
    if (TKRCreatureInstance* creature = target.AsCreature()) {
        // Assign is reached through the TKRCreature part of the instance, not through the instance
        // type. The const_cast is there to call AsCreature on the const data. The model is rebuilt
        // and the caption read only afterwards, so both come from the restored data.
        static_cast<TKRCreature&>(*creature).Assign(*const_cast<TKRBase&>(data).AsCreature());
        creature->RebuildModel();
        kindCode = kInstanceCreature;
        caption = Localized(creature->FirstName);
    } else if (TKRItemInstance* item = target.AsItem()) {
        static_cast<TKRItem&>(*item).Assign(*const_cast<TKRBase&>(data).AsItem());
        item->RebuildModel();
        kindCode = kInstanceItem;
        caption = Localized(item->LocName);
    } else if (TKRPlaceableInstance* placeable = target.AsPlaceable()) {
        static_cast<TKRPlaceable&>(*placeable).Assign(*const_cast<TKRBase&>(data).AsPlaceable());
        placeable->RebuildModel();
        kindCode = kInstancePlaceable;
        caption = Localized(placeable->LocName);
    }
    if (kindCode < 0) return;
    // The index is looked up at the time of the call, since adding or deleting instances between
    // the edit and its undo shifts positions. An object not found in its list gets no new caption,
    // but the area still counts as modified.
    const int32_t index = IndexIn(InstanceFile->GetInstanceList(kindCode), &target);
    if (FrameLink != nullptr && index >= 0) FrameLink->RenameInstanceNode(Area->ResRef, kindCode, caption, index);
    SetModified(true);
}

// Call this after the dialog has returned OK and the object already holds the new values: the
// second copy is taken here, while the first must have been taken before the dialog opened. The
// modified mark comes first, so it is set even when no step can be recorded.
void TfrmViewerArea::RecordPropertyEdit(TKRBase* object, std::unique_ptr<TKRBase> before) {
    SetModified(true);
    if (object == nullptr || before == nullptr || !InstanceFile) return;
    std::unique_ptr<TKRBase> after = DataCopy(*object);
    if (after == nullptr) return;
    auto* action = new TUserAction();
    // One action holds both directions: the data from before the dialog first, the data from after
    // it second. Each side owns its own copy and works on the same live object.
    action->AddStep(new TRestoreInstanceData(this, object, std::move(before)),
                    new TRestoreInstanceData(this, object, std::move(after)));
    InstanceFile->RecordAction(action);
}

// Four kinds are answered here directly; the rest depend on what viewer_pending reports for the
// kind.
bool TfrmViewerArea::HasPropertyDialog(int32_t kindCode) {
    switch (kindCode) {
        case kInstanceCreature: case kInstanceItem: case kInstanceSound: case kInstanceEncounter: return true;
        default: return viewer_pending::HasDialog(kindCode);
    }
}

// The first selected object decides, just as ShowSelectedProperties opens the dialog of the first
// one. A door with at least one more object selected always counts, because ShowObjectProperties
// then takes the multi-object editor instead of the single door dialog.
bool TfrmViewerArea::SelectionHasPropertyDialog() const {
    if (SelectionList.empty()) return false;
    const int32_t kindCode = KindCodeOf(SelectionList.front());
    if (kindCode == kInstanceDoor && SelectionList.size() >= 2) return true;
    return HasPropertyDialog(kindCode);
}

// Has the same four fixed kinds as HasPropertyDialog but puts a separate question to
// viewer_pending, so the two answers can differ for the other kinds.
bool TfrmViewerArea::HasBlueprintDialog(int32_t kindCode) {
    switch (kindCode) {
        case kInstanceCreature: case kInstanceItem: case kInstanceSound: case kInstanceEncounter: return true;
        default: return viewer_pending::HasBlueprintDialog(kindCode);
    }
}

void TfrmViewerArea::ShowSelectedProperties() {
    if (!SelectionList.empty()) ShowObjectProperties(SelectionList.front());
}

// Tries the kinds in turn, and the first that matches opens its dialog and ends the call. Items,
// creatures and a single placeable are copied before their dialog and recorded as a step on OK;
// the other branches only mark the area as modified. Captions are the localized name for those
// three kinds and the tag for the rest.
void TfrmViewerArea::ShowObjectProperties(TKRBase* instance, const CExoString& textField) {
    if (instance == nullptr || !InstanceFile || !Area) return;
    // The descriptions (an item's identified one too) have a page of their own in the dialogs
    // that have one; other texts stay on the first page.
    const bool description = !textField.IsEmpty() && std::string(textField.Text()).rfind("Desc", 0) == 0;
    // Must stay a named local: it lives until the function returns, so the request is still in
    // force when a branch further down calls ShowRequestedPage. As a temporary it would end on
    // this line.
    const viewer_pending::ScopedPageRequest page(description ? "tsDescription" : "");
    // Gives the object's node in the frame its new caption. Without a frame, or for an object
    // missing from its list, it does nothing.
    const auto rename = [&](int32_t kindCode, const CExoString& text, TKRBase* object) {
        if (FrameLink == nullptr) return;
        const int32_t index = IndexIn(InstanceFile->GetInstanceList(kindCode), object);
        if (index >= 0) FrameLink->RenameInstanceNode(Area->ResRef, kindCode, text, index);
    };
    if (TKRItemInstance* item = instance->AsItem()) {
        auto* dialog = new TdlgItemEdit(this, item, GLPanel->Context(), false);
        dialog->SetInstanceMode(true);
        dialog->SetFolder(WorkFolder());
        dialog->SetArea(InstanceFile.get());
        SetEditMode(7);
        // Has to be taken before ShowModal, since the dialog edits the item in place. On cancel
        // the copy is simply freed and no step is recorded.
        std::unique_ptr<TKRBase> before = DataCopy(*item);
        viewer_pending::ShowRequestedPage(dialog);
        const int result = dialog->ShowModal();
        dialog->Free();
        // The dialog was given this panel's context, so the viewer makes its own context current
        // again before it goes on, whatever the result.
        MakeContextCurrent();
        if (result == mrOk) {
            RecordPropertyEdit(item, std::move(before));
            rename(kInstanceItem, Localized(item->LocName), item);
        }
        RestoreIdleHandler();
        // Cleared after OK and cancel alike, so that a right press from before the dialog is not
        // taken as still held.
        RightDown = false;
        return;
    }
    if (TKRTriggerInstance* trigger = instance->AsTrigger()) {
        // The rest of the selection goes along as a separate list, with the edited trigger taken
        // out so that it is not passed twice.
        std::vector<TKRBase*> others(SelectionList.begin(), SelectionList.end());
        std::erase(others, static_cast<TKRBase*>(trigger));
        const int result = viewer_pending::EditTrigger(this, FrameLink != nullptr ? FrameLink->Dialogs() : nullptr,
                                                       GLPanel->Context(), Area->ResRef, trigger, others, WorkFolder());
        // The area transition dialog draws with a context of its own.
        MakeContextCurrent();
        if (result == mrOk) {
            // Goes through the whole selection, not just the edited trigger, because the editor
            // was given the others too. Null entries and other kinds are skipped.
            for (TKRBase* object : SelectionList)
                if (TKRTriggerInstance* selected = object != nullptr ? object->AsTrigger() : nullptr)
                    rename(kInstanceTrigger, selected->Tag, selected);
            SetModified(true);
        }
        return;
    }
    if (TKREncounterInstance* encounter = instance->AsEncounter()) {
        auto* dialog = new TdlgEncounterEdit(this, FrameLink != nullptr ? FrameLink->Dialogs() : nullptr, false,
                                             encounter, CResRef());
        const int result = dialog->ShowModal();
        dialog->Free();
        if (result == mrOk) {
            rename(kInstanceEncounter, encounter->Tag, encounter);
            SetModified(true);
        }
        return;
    }
    if (TKRCreatureInstance* creature = instance->AsCreature()) {
        auto* dialog = new TdlgCreatureEdit(this, true, false, GLPanel->Context(), creature);
        dialog->SetFolder(WorkFolder());
        dialog->SetArea(InstanceFile.get());
        // Same order as for items: copy, edit in place, then record. RecordPropertyEdit also sets
        // the modified mark, so this branch needs no call of its own.
        std::unique_ptr<TKRBase> before = DataCopy(*creature);
        viewer_pending::ShowRequestedPage(dialog);
        const int result = dialog->ShowModal();
        dialog->Free();
        MakeContextCurrent();
        if (result == mrOk) {
            RecordPropertyEdit(creature, std::move(before));
            rename(kInstanceCreature, Localized(creature->FirstName), creature);
        }
        RestoreIdleHandler();
        return;
    }
    if (TKRDoorInstance* door = instance->AsDoor()) {
        // Counts all selected objects, not only doors. An empty selection also lands here, so a
        // door passed in directly gets the single dialog.
        if (SelectionList.size() < 2) {
            // An area without a tileset passes an empty resource name.
            const CResRef tileset =
                Area->m_pTileSet != nullptr ? CResRef(Area->m_pTileSet->GetResRef()) : CResRef();
            const int result = viewer_pending::EditDoor(this, FrameLink != nullptr ? FrameLink->Dialogs() : nullptr,
                                                        door, tileset, GLPanel->Context());
            MakeContextCurrent();
            if (result == mrOk) {
                rename(kInstanceDoor, door->Tag, door);
                // State 1 plays "opened1", 2 plays "opened2", and 0 or another value plays
                // "closed". The animation goes to the selection, not to the door pointer.
                PlaySelectionAnimation(door->AnimationState == 1   ? "opened1"
                                       : door->AnimationState == 2 ? "opened2"
                                                                   : "closed",
                                       true);
                door->RebuildModel();
                SetModified(true);
            }
            RestoreIdleHandler();
            return;
        }
        std::vector<TKRDoorInstance*> doors;
        // Only the doors are collected; other kinds in a mixed selection are left out of the edit.
        for (TKRBase* object : SelectionList)
            if (TKRDoorInstance* selected = object != nullptr ? object->AsDoor() : nullptr) doors.push_back(selected);
        if (viewer_pending::EditSituated(this, std::vector<TKRSituated*>(doors.begin(), doors.end())) == mrOk) {
            for (TKRDoorInstance* selected : doors) {
                selected->RebuildModel();
                rename(kInstanceDoor, selected->Tag, selected);
            }
            SetModified(true);
        }
        return;
    }
    if (TKRWaypointInstance* waypoint = instance->AsWaypoint()) {
        std::vector<TKRBase*> others(SelectionList.begin(), SelectionList.end());
        std::erase(others, static_cast<TKRBase*>(waypoint));
        if (viewer_pending::EditWaypoint(this, waypoint, others) == mrOk) {
            rename(kInstanceWaypoint, waypoint->Tag, waypoint);
            SetModified(true);
        }
        return;
    }
    if (TKRStoreInstance* store = instance->AsStore()) {
        if (viewer_pending::EditStore(this, store) == mrOk) {
            rename(kInstanceStore, store->Tag, store);
            SetModified(true);
        }
        return;
    }
    if (TKRSoundInstance* sound = instance->AsSound()) {
        // The ambient sound is off for as long as the dialog is open and comes back on before the
        // result is checked, so cancel restores it too.
        SetAmbientEnabled(false);
        auto* dialog = new TdlgSoundEdit(this, false, sound, CResRef());
        const int result = dialog->ShowModal();
        dialog->Free();
        SetAmbientEnabled(true);
        if (result == mrOk) {
            rename(kInstanceSound, sound->Tag, sound);
            SetModified(true);
            sound->RefreshBoundingBox();
        }
        return;
    }
    if (TKRPlaceableInstance* placeable = instance->AsPlaceable()) {
        // Several placeables go to the multi-object editor together.
        std::vector<TKRPlaceableInstance*> placeables;
        for (TKRBase* object : SelectionList)
            if (TKRPlaceableInstance* selected = object != nullptr ? object->AsPlaceable() : nullptr)
                placeables.push_back(selected);
        // Counts placeables only, so one placeable selected together with a creature still opens
        // the single editor below.
        if (placeables.size() >= 2) {
            if (viewer_pending::EditSituated(this, std::vector<TKRSituated*>(placeables.begin(), placeables.end())) ==
                mrOk) {
                for (TKRPlaceableInstance* selected : placeables) {
                    selected->RebuildModel();
                    rename(kInstancePlaceable, Localized(selected->LocName), selected);
                }
                SetModified(true);
            }
            return;
        }
        std::unique_ptr<TKRBase> before = DataCopy(*placeable);
        const int result = viewer_pending::EditPlaceable(this, FrameLink != nullptr ? FrameLink->Dialogs() : nullptr,
                                                         placeable, GLPanel->Context());
        MakeContextCurrent();
        if (result == mrOk) {
            RecordPropertyEdit(placeable, std::move(before));
            placeable->RebuildModel();
            rename(kInstancePlaceable, Localized(placeable->LocName), placeable);
        }
        RestoreIdleHandler();
    }
}

// Returns true only when the inventory dialog was closed with OK. It needs exactly one selected
// object, either a placeable or a creature.
bool TfrmViewerArea::EditInventory() {
    if (SelectionList.size() != 1) return false;
    TKRBase* object = SelectionList.front();
    if (TKRPlaceableInstance* placeable = object->AsPlaceable()) {
        auto* dialog = new TdlgInventory(this, true, TdlgInventory::kPlaceable, 0, nullptr, nullptr, placeable);
        const int result = dialog->ShowModal();
        dialog->Free();
        if (result != mrOk) return false;
        SetModified(true);
        return true;
    }
    TKRCreatureInstance* creature = object->AsCreature();
    if (creature == nullptr) return false;
    // The box gets the address of the setting, so it can itself change whether the warning is
    // shown next time.
    if (Settings != nullptr && Settings->Inventory != 0)
        ShowWarningDialog(GetTlkString(kInventoryWarningStrRef).Text(), GetTlkString(kWarningCaptionStrRef).Text(),
                          &Settings->Inventory, false, this);
    CExoString gender;
    ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::GenderTable, creature->Gender, CExoString("GENDER"), gender);
    // First letter of the gender name in lower case, so "Male" gives 'm'; an empty name gives 0.
    // The cast to unsigned char matters because tolower is undefined for negative values, which a
    // plain char can hold.
    const char letter =
        gender.IsEmpty() ? 0 : static_cast<char>(std::tolower(static_cast<unsigned char>(gender.Text()[0])));
    auto* dialog = new TdlgInventory(this, true, TdlgInventory::kCreature, letter, nullptr, nullptr, creature);
    // Starts at 0, which remains the size if the table read fills in nothing.
    int32_t size = 0;
    ReadTableInteger(g_pTwoDimArrays, &TTwoDimArrays::AppearanceTable, creature->Appearance,
                     CExoString("SIZECATEGORY"), size);
    dialog->SetSizeCategory(size);
    dialog->SetFeatList(&creature->Feats);
    CExoString modelType;
    ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::AppearanceTable, creature->Appearance, CExoString("MODELTYPE"),
                    modelType);
    const std::string type = viewer_internal::TextOf(modelType);
    // The first match in the order P, F, L wins, wherever the letters stand: "FL" gives 'F', "LP"
    // gives 'P'. The search is case-sensitive, and a type with none of them gives 0.
    dialog->SetModelLetter(type.find('P') != std::string::npos   ? 'P'
                           : type.find('F') != std::string::npos ? 'F'
                           : type.find('L') != std::string::npos ? 'L'
                                                                 : 0);
    const int result = dialog->ShowModal();
    dialog->Free();
    if (result != mrOk) return false;
    SetModified(true);
    // Runs after OK because the rating and the model can both depend on what the creature now
    // wears and carries.
    creature->ComputeChallengeRating(nullptr, nullptr, nullptr);
    creature->RebuildModel();
    return true;
}

// Objects without a scene object are skipped. A static placeable plays "default" whatever name was
// asked for, which fits the state 0 that SetSelectionAnimationState stores for it.
void TfrmViewerArea::PlaySelectionAnimation(const char* name, bool loop) {
    for (TKRBase* object : SelectionList) {
        if (object == nullptr || object->SceneObject == nullptr) continue;
        TKRPlaceableInstance* placeable = object->AsPlaceable();
        const char* played = placeable != nullptr && placeable->Static != 0 ? "default" : name;
        object->SceneObject->PlayAnimation(played, 1.0f, loop ? 0 : AnimOnce, 0.0f);
    }
}

// Stores the state without playing it; PlaySelectionAnimation does that. With value 2 a door and a
// movable placeable get 2, while a static placeable gets 0.
void TfrmViewerArea::SetSelectionAnimationState(uint8_t value) {
    for (TKRBase* object : SelectionList) {
        if (object == nullptr) continue;
        if (TKRDoorInstance* door = object->AsDoor()) door->AnimationState = value;
        if (TKRPlaceableInstance* placeable = object->AsPlaceable())
            placeable->AnimationState = placeable->Static != 0 ? 0 : value;
    }
    if (!SelectionList.empty()) SetModified(true);
}

// Needs exactly one selected creature. Rating and model are refreshed only on OK, but the wizard
// is freed either way.
void TfrmViewerArea::RunLevelUpWizard() {
    if (SelectionList.size() != 1) return;
    TKRCreatureInstance* creature = SelectionList.front()->AsCreature();
    if (creature == nullptr) return;
    auto* wizard = new TfrmCreatureLevelupWizard(this, nullptr, creature);
    if (wizard->ShowModal() == mrOk) {
        creature->ComputeChallengeRating(nullptr, nullptr, nullptr);
        creature->RebuildModel();
        SetModified(true);
    }
    wizard->Free();
}

// The leading :: in the body is needed: inside the class the plain name would find this member,
// which takes no arguments, instead of the free function.
void TfrmViewerArea::RunStoreSetupWizard() {
    ::RunStoreSetupWizard(this, this, FrameLink != nullptr ? FrameLink->Dialogs() : nullptr);
}
