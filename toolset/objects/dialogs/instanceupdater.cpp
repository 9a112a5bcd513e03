/*
 * Copies one prototype's data over the placed instances whose TemplateResRef equals the
 * prototype's, then rebuilds their models. UpdateFromBlueprint loads a blueprint into a prototype,
 * or a caller hands one over through a setter; Run then asks its questions and either calls
 * UpdateArea once or walks the area files, with UpdateAreaCallback leading back to UpdateArea.
 * UpdateArea picks the list that fits the prototype and passes it through an UpdateInstanceList
 * overload to the UpdateList template. The steps share the updater's fields: the answers,
 * areaName, progress and cancelled, which carries a cancelled selection dialog back to the walk. A
 * prototype must be set before Run and stay alive until it returns.
 */
#include "objects/dialogs/instanceupdater.h"

#include <cstdint>
#include <memory>

#include "exobase/exobase.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exolocstring.h"
#include "module/areafile.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/dialogs/dlgmultiselect.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "objects/encounterinstance.h"
#include "objects/encountertemplate.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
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
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/forms.h"
#include "services/dlgprogress.h"
#include "services/fileservices.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using plat::ui::IDNO;
using plat::ui::IDYES;

namespace {

constexpr uint32_t kEveryFileAttribute = 511;

// A null text pointer is turned into an empty string first, so the conversion is never given null.
plat::rtl::UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }

// Uses the language being edited, the same one UpdateArea reads the area name in, so the dialog's
// rows and its instructions agree.
CExoString LocalizedText(const CExoLocString& name) {
    CExoString text;
    name.GetText(EditingLanguage, text);
    return text;
}

// A creature by its first and last name, each alone when the other is empty.
CExoString DisplayName(const TKRCreature& creature) {
    const CExoString first = LocalizedText(creature.FirstName);
    const CExoString last = LocalizedText(creature.LastName);
    // The early returns keep the joining space out when one part is missing: "Ana" and "" give
    // "Ana", not "Ana ".
    if (first.IsEmpty()) return last;
    if (last.IsEmpty()) return first;
    return first + CExoString(" ") + last;
}
// Used for the kinds other than creatures; for a TKRCreature the overload above is the exact match
// and wins.
CExoString DisplayName(const TKRObject& object) { return LocalizedText(object.LocName); }

// The kind's data part is assigned whole; the placement stays.
void AssignData(TKRCreatureInstance& instance, const TKRCreature& prototype) { instance.TKRCreature::Assign(prototype); }
// The qualified call runs the data class's own Assign and bypasses any override in the instance
// class. One overload per kind lets UpdateList and BuildPrototype stay single templates.
void AssignData(TKRDoorInstance& instance, const TKRDoor& prototype) { instance.TKRDoor::Assign(prototype); }
void AssignData(TKREncounterInstance& instance, const TKREncounter& prototype) {
    instance.TKREncounter::Assign(prototype);
}
void AssignData(TKRItemInstance& instance, const TKRItem& prototype) { instance.TKRItem::Assign(prototype); }
void AssignData(TKRPlaceableInstance& instance, const TKRPlaceable& prototype) {
    instance.TKRPlaceable::Assign(prototype);
}
void AssignData(TKRSoundInstance& instance, const TKRSound& prototype) { instance.TKRSound::Assign(prototype); }
void AssignData(TKRStoreInstance& instance, const TKRStore& prototype) { instance.TKRStore::Assign(prototype); }
void AssignData(TKRTriggerInstance& instance, const TKRTrigger& prototype) { instance.TKRTrigger::Assign(prototype); }
void AssignData(TKRWaypointInstance& instance, const TKRWaypoint& prototype) {
    instance.TKRWaypoint::Assign(prototype);
}

// The instances of one kind list whose cast gives the kind.
template <class Instance, class Cast>
std::vector<Instance*> InstancesOf(TInstanceList& list, Cast cast) {
    // Keeps the list's order and drops empty holders and objects of another kind. The pointers are
    // borrowed: the list still owns the objects, so the result is valid only while the list keeps
    // them.
    std::vector<Instance*> instances;
    for (const std::unique_ptr<TKRBase>& held : list)
        if (Instance* instance = held ? (held.get()->*cast)() : nullptr) instances.push_back(instance);
    return instances;
}

// Adapts the plain function pointer the walk takes to a member call. userData must be the updater
// itself, which is what Run passes.
bool UpdateAreaCallback(void* userData, TGITFile* file, CExoStringList* userList, bool& stop) {
    return static_cast<TKRInstanceUpdater*>(userData)->UpdateArea(file, userList, stop);
}

// Counts the .git files under WORKTEMP, only to size the progress range. Without the alias table
// or the folder it gives 0, which does not keep Run from starting the walk.
int CountInstanceFiles() {
    if (!g_pExoBase || !g_pExoBase->Aliases) return 0;
    const CExoString folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    if (folder.IsEmpty()) return 0;
    plat::rtl::TStringList files;
    FindFilesRecursive(folder, CExoString("*.git"), files, false, kEveryFileAttribute);
    return files.Count();
}

// Lets the progress window repaint while the walk keeps this thread busy. Other pending messages
// are handled too, so event handlers can run between two steps of an update.
void ProcessPendingMessages() {
    if (plat::ui::Application) plat::ui::Application->ProcessMessages();
}

}  // namespace

TKRInstanceUpdater::TKRInstanceUpdater() = default;

// hasOwnerForm records which constructor was used, not whether owner is set: UpdateFromBlueprint
// replaces owner later and leaves the flag alone, so the kind of message box stays the one chosen
// here.
TKRInstanceUpdater::TKRInstanceUpdater(plat::ui::TForm* ownerForm) : hasOwnerForm(1), owner(ownerForm) {}

// Releases no prototype, since the prototype pointers are borrowed; the progress window is deleted
// in Run.
TKRInstanceUpdater::~TKRInstanceUpdater() = default;

// Only forgets the pointers and deletes nothing. Each setter calls it first, which keeps at most
// one prototype set; UpdateArea takes the first non-null one it tests, so a leftover could win
// over the new one.
void TKRInstanceUpdater::ClearPrototypes() {
    creaturePrototype = nullptr;
    doorPrototype = nullptr;
    encounterPrototype = nullptr;
    itemPrototype = nullptr;
    placeablePrototype = nullptr;
    soundPrototype = nullptr;
    storePrototype = nullptr;
    triggerPrototype = nullptr;
    waypointPrototype = nullptr;
}

// The setters store one fixed code per kind, whichever of the kind's codes the caller began with:
// after UpdateFromBlueprint with 2026, resourceType ends as 2027.
void TKRInstanceUpdater::SetCreature(TKRCreatureInstance* prototype) {
    ClearPrototypes();
    creaturePrototype = prototype;
    resourceType = 2027;
}
void TKRInstanceUpdater::SetDoor(TKRDoorInstance* prototype) {
    ClearPrototypes();
    doorPrototype = prototype;
    resourceType = 2042;
}
void TKRInstanceUpdater::SetEncounter(TKREncounterInstance* prototype) {
    ClearPrototypes();
    encounterPrototype = prototype;
    resourceType = 2040;
}
// The code stored here, like the pointer itself, is what makes Run ask about containers.
void TKRInstanceUpdater::SetItem(TKRItemInstance* prototype) {
    ClearPrototypes();
    itemPrototype = prototype;
    resourceType = 2025;
}
void TKRInstanceUpdater::SetPlaceable(TKRPlaceableInstance* prototype) {
    ClearPrototypes();
    placeablePrototype = prototype;
    resourceType = 2044;
}
void TKRInstanceUpdater::SetSound(TKRSoundInstance* prototype) {
    ClearPrototypes();
    soundPrototype = prototype;
    resourceType = 2035;
}
void TKRInstanceUpdater::SetStore(TKRStoreInstance* prototype) {
    ClearPrototypes();
    storePrototype = prototype;
    resourceType = 2051;
}
void TKRInstanceUpdater::SetTrigger(TKRTriggerInstance* prototype) {
    ClearPrototypes();
    triggerPrototype = prototype;
    resourceType = 2032;
}
void TKRInstanceUpdater::SetWaypoint(TKRWaypointInstance* prototype) {
    ClearPrototypes();
    waypointPrototype = prototype;
    resourceType = 2058;
}

// The caption is a talk-table number looked up here, while the text arrives already looked up or
// formatted. `hide` has an effect only with an owner form. The result is the identifier of the
// button pressed, which the Ask methods compare.
int TKRInstanceUpdater::ShowBox(const CExoString& text, uint32_t caption, unsigned flags, plat::ui::TForm* hide) {
    const CExoString captionText = GetTlkString(caption);
    if (hasOwnerForm) return ShowMessageBox(owner, text.Text(), captionText.Text(), flags, hide);
    return ShowMessageBoxHidePreview(owner, text.Text(), captionText.Text(), flags);
}

// `allAreas` is written only for Yes or No; with any other answer it keeps the caller's value and
// the method returns false, which makes Run stop.
bool TKRInstanceUpdater::AskAllAreas(bool& allAreas) {
    const int answer = ShowBox(GetTlkString(kAskAllAreasText), kQuestionCaption, kQuestionFlags, nullptr);
    if (answer != IDYES && answer != IDNO) return false;
    allAreas = answer == IDYES;
    return true;
}

// Asked for items only. Yes makes UpdateArea gather items through CollectInventoryItems; No limits
// it to the area's own ItemList.
bool TKRInstanceUpdater::AskIncludeContainers(bool& include) {
    const int answer = ShowBox(GetTlkString(kAskContainersText), kQuestionCaption, kQuestionFlags, nullptr);
    if (answer != IDYES && answer != IDNO) return false;
    include = answer == IDYES;
    return true;
}

// Yes makes UpdateList open a selection dialog for each area that has a matching instance; No
// updates the matches without asking again.
bool TKRInstanceUpdater::AskSelectInstances(bool& select) {
    const int answer = ShowBox(GetTlkString(kAskSelectText), kQuestionCaption, kQuestionFlags, nullptr);
    if (answer != IDYES && answer != IDNO) return false;
    select = answer == IDYES;
    return true;
}

// All the questions come before the first change, so cancelling one of them leaves every area as
// it was.
void TKRInstanceUpdater::Run(TGITFile* openArea) {
    // Clears the mark of an earlier run; if it stayed set, the first area of a new walk would
    // already report stop.
    cancelled = 0;
    bool allAreas = false;
    if (!AskAllAreas(allAreas)) return;
    if (resourceType == 2025 || resourceType == 2024 || itemPrototype) {
        bool include = false;
        if (!AskIncludeContainers(include)) return;
        includeContainers = include ? 1 : 0;
    } else {
        // The field starts as 1, so kinds other than items have to clear it here.
        includeContainers = 0;
    }
    bool select = false;
    if (!AskSelectInstances(select)) return;
    selectInstances = select ? 1 : 0;

    // Must be set before any area is processed, because UpdateArea compares each file with it to
    // decide what to mark as modified.
    openAreaFile = openArea;
    if (allAreas) {
        // Counted before the walk so the bar has its full range from the start: 12 files give 0 to
        // 12, and UpdateArea steps once for each file it is given.
        const int count = CountInstanceFiles();
        // A non-null `progress` is also how UpdateArea and ReportArea know that a walk is running.
        progress = new TdlgProgress(owner, false);
        progress->SetTitle(GetTlkString(kProgressTitle));
        progress->SetTaskRange(0, count);
        progress->SetTaskPosition(0);
        progress->Show();
        TGITFile::ProcessGitFiles(0, nullptr, true, &UpdateAreaCallback, this);
        delete progress;
        // Cleared along with the deletion, since UpdateArea and ReportArea test this pointer and
        // would otherwise use a window that is gone.
        progress = nullptr;
    } else if (openArea) {
        // With a single area there is nothing left to stop, so the value that comes back is not
        // read.
        bool stop = false;
        UpdateArea(openArea, nullptr, stop);
    }
    ShowBox(GetTlkString(kDoneText), kDoneCaption, kMessageFlags, nullptr);
    // The file belongs to the caller and may not outlive this call, so the pointer is dropped. The
    // early returns above happen before it is set.
    openAreaFile = nullptr;
}

// Handles one area from name to modified mark. A null file returns false at once, with `stop`
// untouched and no progress step.
bool TKRInstanceUpdater::UpdateArea(TGITFile* file, CExoStringList* /*userList*/, bool& stop) {
    if (!file) return false;
    CResRef area;
    file->GetAreaResRef(area);
    // Read before the update because the selection dialog's instructions and the area report, like
    // the progress text, take the name from this field.
    ReadAreaName(area.CopyToString(), EditingLanguage, areaName);
    if (progress) {
        progress->SetTaskText(areaName);
        ProcessPendingMessages();
    }

    int updated = 0;
    plat::ui::TWinControl* ownerWindow = owner;
    // Exactly one branch runs, or none when no prototype is set, and then `updated` stays 0. Each
    // branch pairs the kind's list with the cast that filters it.
    if (creaturePrototype) {
        updated = UpdateInstanceList(ownerWindow, InstancesOf<TKRCreatureInstance>(file->CreatureList, &TKRBase::AsCreature),
                                     *creaturePrototype);
    } else if (doorPrototype) {
        updated = UpdateInstanceList(ownerWindow, InstancesOf<TKRDoorInstance>(file->DoorList, &TKRBase::AsDoor),
                                     *doorPrototype);
    } else if (encounterPrototype) {
        updated = UpdateInstanceList(
            ownerWindow, InstancesOf<TKREncounterInstance>(file->EncounterList, &TKRBase::AsEncounter),
            static_cast<const TKREncounter&>(*encounterPrototype));
    } else if (itemPrototype) {
        if (includeContainers) {
            // `items` receives the items to update and `holders` the creatures whose models are
            // rebuilt afterwards.
            std::vector<TKRItemInstance*> items;
            std::vector<TKRCreatureInstance*> holders;
            file->CollectInventoryItems(items, &holders, nullptr, nullptr, nullptr, true);
            updated = UpdateInstanceList(ownerWindow, items, *itemPrototype);
            // Updating an item rebuilds only that item's model. The creatures are rebuilt after
            // all their items have the new data, and only when the file has a viewer.
            if (file->GetViewer())
                for (TKRCreatureInstance* creature : holders) creature->RebuildModel();
        } else {
            updated = UpdateInstanceList(ownerWindow, InstancesOf<TKRItemInstance>(file->ItemList, &TKRBase::AsItem),
                                         *itemPrototype);
        }
    } else if (storePrototype) {
        updated = UpdateInstanceList(ownerWindow, InstancesOf<TKRStoreInstance>(file->StoreList, &TKRBase::AsStore),
                                     *storePrototype);
    } else if (placeablePrototype) {
        updated = UpdateInstanceList(
            ownerWindow, InstancesOf<TKRPlaceableInstance>(file->PlaceableList, &TKRBase::AsPlaceable),
            *placeablePrototype);
    } else if (soundPrototype) {
        updated = UpdateInstanceList(ownerWindow, InstancesOf<TKRSoundInstance>(file->SoundList, &TKRBase::AsSound),
                                     *soundPrototype);
    } else if (triggerPrototype) {
        updated = UpdateInstanceList(
            ownerWindow, InstancesOf<TKRTriggerInstance>(file->TriggerList, &TKRBase::AsTrigger), *triggerPrototype);
    } else if (waypointPrototype) {
        updated = UpdateInstanceList(
            ownerWindow, InstancesOf<TKRWaypointInstance>(file->WaypointList, &TKRBase::AsWaypoint),
            *waypointPrototype);
    }

    // An area without updates marks nothing. The open area is recognised by pointer; any other
    // file marks the module instead, and so does every changed file when no area is open, because
    // `file` is not null here.
    if (updated > 0 && g_pInstanceFrame) {
        if (file == openAreaFile) g_pInstanceFrame->MarkCurrentAreaModified();
        else g_pInstanceFrame->MarkModuleModified();
    }
    // Steps even when nothing was updated, so the bar counts areas visited rather than areas
    // changed.
    if (progress) {
        progress->StepTask();
        ProcessPendingMessages();
    }
    // Set when the selection dialog of this area was cancelled. Updates made in earlier areas
    // stay.
    stop = cancelled != 0;
    return updated > 0;
}

// Without selection it updates each match directly; with selection it lists the matches in a
// dialog and updates the ticked rows. Either way it returns the number of instances updated, which
// UpdateArea uses to decide on the modified mark. `Data` is the part shared by instance and
// prototype, so placement is neither compared nor copied.
template <class Instance, class Data>
int TKRInstanceUpdater::UpdateList(plat::ui::TWinControl* ownerWindow, const std::vector<Instance*>& instances,
                                   const Data& prototype) {
    // Items are listed after the items inside them, so an update that replaces a holder's
    // inventory comes after the updates of what it held.
    const auto update = [&](Instance* instance) {
        // The data must be in place before the rebuild, or the model would be made from the old
        // values.
        AssignData(*instance, prototype);
        instance->RebuildModel();
    };
    // An instance belongs to the blueprint when both carry the same TemplateResRef. The
    // prototype's own field is therefore the search key, and a prototype with a different one
    // would match other objects.
    const auto matches = [&](const Instance* instance) {
        return static_cast<const Data&>(*instance).TemplateResRef == prototype.TemplateResRef;
    };

    int updated = 0;
    if (!selectInstances) {
        for (Instance* instance : instances)
            if (instance && matches(instance)) {
                update(instance);
                ++updated;
            }
        return updated;
    }

    // The two lists grow together, so entry r of each describes row r. An entry added to just one
    // of them would shift the tags against the names.
    plat::rtl::TStringList names, tags;
    for (size_t i = 0; i < instances.size(); ++i) {
        if (!instances[i] || !matches(instances[i])) continue;
        // Viewing the instance as its data part selects the DisplayName overload for the kind.
        const Data& data = *instances[i];
        // The row carries the instance's index in the list, never a pointer to it.
        names.AddObject(Wide(DisplayName(data)), reinterpret_cast<void*>(static_cast<intptr_t>(i)));
        tags.Add(Wide(data.Tag));
    }
    // An area without a match shows no dialog and leaves `cancelled` alone, so a walk passes over
    // it silently.
    if (names.Count() == 0) return 0;

    auto* dialog = new TdlgMultiSelect(ownerWindow);
    dialog->SetCaption(Wide(GetTlkString(kSelectCaption)));
    dialog->SetInstructions(Wide(FormatTlkString(kSelectInstructions, areaName)));
    // Two text columns, numbered from 0 without the check column: 0 holds the name and 1 the tag.
    dialog->SetColumnCount(2);
    dialog->SetColumnTitle(0, Wide(GetTlkString(kNameColumnTitle)));
    dialog->SetColumnTitle(1, Wide(GetTlkString(kTagColumnTitle)));
    // Must come before the SetColumn calls, which fill a column only when the list has one string
    // per data row.
    dialog->SetRowCount(names.Count());
    dialog->SetColumn(0, &names);
    dialog->SetColumn(1, &tags);
    // The answer is kept in a variable because it is needed again after the dialog has been
    // deleted.
    const bool accepted = dialog->ShowModal() == plat::ui::mrOk;
    if (accepted) {
        // Rows follow the order of `instances`, so ticked items inside a holder are still updated
        // before the holder. The ticks are read from the dialog, which therefore has to live until
        // this loop ends.
        for (int row = 0; row < names.Count(); ++row) {
            if (!dialog->IsSelected(row)) continue;
            // Turns the row back into a list position. If only instances 1 and 4 match, row 0
            // carries 1 and row 1 carries 4, so ticking just the second row updates instances[4].
            const auto index = static_cast<size_t>(reinterpret_cast<intptr_t>(names.Objects(row)));
            if (index >= instances.size() || !instances[index]) continue;
            update(instances[index]);
            ++updated;
        }
    } else {
        // Cancelling changes nothing in this area, and UpdateArea hands the mark on as `stop`. OK
        // with no row ticked is different: it also updates nothing, but the walk goes on.
        cancelled = 1;
    }
    delete dialog;
    // Comes after the deletion, so the report does not appear while the dialog still exists. It is
    // shown for OK even when no row was ticked.
    if (accepted) ReportArea();
    return updated;
}

// With an owner form the progress window is passed as the form to hide; `progress` is null when
// only the open area is updated, and then there is none to hide.
void TKRInstanceUpdater::ReportArea() {
    const CExoString text = FormatTlkString(kAreaReportText, areaName);
    if (hasOwnerForm) {
        ShowBox(text, kDoneCaption, kMessageFlags, progress);
        return;
    }
    // This path cannot name the progress window to the box, so its visibility is noted before and
    // put back after. A window that was hidden stays hidden.
    const bool wasVisible = progress && progress->Visible();
    ShowBox(text, kDoneCaption, kMessageFlags, nullptr);
    if (progress) progress->SetVisible(wasVisible);
}

// The public overloads give the template, whose body is in this source, one callable entry per
// kind. The element type of the vector selects the overload and, with it, the data class that is
// compared and copied.
int TKRInstanceUpdater::UpdateInstanceList(plat::ui::TWinControl* ownerWindow,
                                           const std::vector<TKRCreatureInstance*>& instances,
                                           const TKRCreature& prototype) {
    return UpdateList(ownerWindow, instances, prototype);
}
int TKRInstanceUpdater::UpdateInstanceList(plat::ui::TWinControl* ownerWindow,
                                           const std::vector<TKRDoorInstance*>& instances, const TKRDoor& prototype) {
    return UpdateList(ownerWindow, instances, prototype);
}
int TKRInstanceUpdater::UpdateInstanceList(plat::ui::TWinControl* ownerWindow,
                                           const std::vector<TKREncounterInstance*>& instances,
                                           const TKREncounter& prototype) {
    return UpdateList(ownerWindow, instances, prototype);
}
int TKRInstanceUpdater::UpdateInstanceList(plat::ui::TWinControl* ownerWindow,
                                           const std::vector<TKRItemInstance*>& instances, const TKRItem& prototype) {
    return UpdateList(ownerWindow, instances, prototype);
}
int TKRInstanceUpdater::UpdateInstanceList(plat::ui::TWinControl* ownerWindow,
                                           const std::vector<TKRPlaceableInstance*>& instances,
                                           const TKRPlaceable& prototype) {
    return UpdateList(ownerWindow, instances, prototype);
}
int TKRInstanceUpdater::UpdateInstanceList(plat::ui::TWinControl* ownerWindow,
                                           const std::vector<TKRSoundInstance*>& instances, const TKRSound& prototype) {
    return UpdateList(ownerWindow, instances, prototype);
}
int TKRInstanceUpdater::UpdateInstanceList(plat::ui::TWinControl* ownerWindow,
                                           const std::vector<TKRStoreInstance*>& instances, const TKRStore& prototype) {
    return UpdateList(ownerWindow, instances, prototype);
}
int TKRInstanceUpdater::UpdateInstanceList(plat::ui::TWinControl* ownerWindow,
                                           const std::vector<TKRTriggerInstance*>& instances,
                                           const TKRTrigger& prototype) {
    return UpdateList(ownerWindow, instances, prototype);
}
int TKRInstanceUpdater::UpdateInstanceList(plat::ui::TWinControl* ownerWindow,
                                           const std::vector<TKRWaypointInstance*>& instances,
                                           const TKRWaypoint& prototype) {
    return UpdateList(ownerWindow, instances, prototype);
}

namespace {

// Loads the blueprint and builds the prototype of its kind without a scene; null, after the
// missing-blueprint warning, when the blueprint cannot be loaded.
template <class Template, class Instance, class Data>
std::unique_ptr<Instance> BuildPrototype(const CExoString& resRef, uint32_t type, uint16_t warnType) {
    // The blueprint lives only until this function returns, while the prototype goes on to serve
    // the whole run.
    Template blueprint;
    // `type` is the code to load and `warnType` the one used in the warning. A creature asked for
    // as 2026 is loaded as 2026 but reported as 2027.
    if (!blueprint.Load(resRef.Text() ? resRef.Text() : "", static_cast<int32_t>(type))) {
        ShowMissingBlueprintWarning(resRef, warnType);
        return nullptr;
    }
    auto instance = std::make_unique<Instance>(nullptr, &blueprint);
    // Uses the same assignment that later fills the placed instances, so the prototype holds the
    // blueprint's whole data part, including the TemplateResRef that UpdateList matches on.
    AssignData(*instance, static_cast<const Data&>(blueprint));
    return instance;
}

}  // namespace

// Owns the prototype for the length of one run, while the fields only borrow it. `owner` is
// replaced here, but the kind of message box still follows the constructor.
void TKRInstanceUpdater::UpdateFromBlueprint(plat::ui::TWinControl* ownerWindow, TGITFile* openArea,
                                             uint32_t blueprintType, const CResRef& resRef) {
    blueprintResRef = resRef;
    resourceType = blueprintType;
    owner = ownerWindow;
    const CExoString text = resRef.CopyToString();
    // Done before loading, so a return on a failed load leaves no prototype from an earlier use.
    ClearPrototypes();

    // Only one of these holds the prototype; each is freed when this returns.
    std::unique_ptr<TKRItemInstance> item;
    std::unique_ptr<TKRCreatureInstance> creature;
    std::unique_ptr<TKRTriggerInstance> trigger;
    std::unique_ptr<TKRSoundInstance> sound;
    std::unique_ptr<TKREncounterInstance> encounter;
    std::unique_ptr<TKRDoorInstance> door;
    std::unique_ptr<TKRPlaceableInstance> placeable;
    std::unique_ptr<TKRStoreInstance> store;
    std::unique_ptr<TKRWaypointInstance> waypoint;
    // Except for waypoints, each kind accepts two codes. Both build the same classes, and the
    // setter then stores the second code of the pair.
    switch (blueprintType) {
        case 2024:
        case 2025:
            // Assigns and tests in one step: a null result means the warning has been shown, and
            // the method ends without asking anything.
            if (!(item = BuildPrototype<TKRItemTemplate, TKRItemInstance, TKRItem>(text, blueprintType, 2025))) return;
            SetItem(item.get());
            break;
        case 2026:
        case 2027:
            if (!(creature = BuildPrototype<TKRCreatureTemplate, TKRCreatureInstance, TKRCreature>(text, blueprintType,
                                                                                                  2027)))
                return;
            SetCreature(creature.get());
            break;
        case 2031:
        case 2032:
            if (!(trigger = BuildPrototype<TKRTriggerTemplate, TKRTriggerInstance, TKRTrigger>(text, blueprintType,
                                                                                              2032)))
                return;
            SetTrigger(trigger.get());
            break;
        case 2034:
        case 2035:
            if (!(sound = BuildPrototype<TKRSoundTemplate, TKRSoundInstance, TKRSound>(text, blueprintType, 2035)))
                return;
            SetSound(sound.get());
            break;
        case 2039:
        case 2040:
            if (!(encounter = BuildPrototype<TKREncounterTemplate, TKREncounterInstance, TKREncounter>(
                      text, blueprintType, 2040)))
                return;
            SetEncounter(encounter.get());
            break;
        case 2041:
        case 2042:
            if (!(door = BuildPrototype<TKRDoorTemplate, TKRDoorInstance, TKRDoor>(text, blueprintType, 2042))) return;
            SetDoor(door.get());
            break;
        case 2043:
        case 2044:
            if (!(placeable = BuildPrototype<TKRPlaceableTemplate, TKRPlaceableInstance, TKRPlaceable>(
                      text, blueprintType, 2044)))
                return;
            SetPlaceable(placeable.get());
            break;
        case 2050:
        case 2051:
            if (!(store = BuildPrototype<TKRStoreTemplate, TKRStoreInstance, TKRStore>(text, blueprintType, 2051)))
                return;
            SetStore(store.get());
            break;
        // Waypoints have a single code, so the load, the warning and the setter all use 2058.
        case 2058:
            if (!(waypoint = BuildPrototype<TKRWaypointTemplate, TKRWaypointInstance, TKRWaypoint>(text, blueprintType,
                                                                                                  2058)))
                return;
            SetWaypoint(waypoint.get());
            break;
        default:
            break;
    }
    // Everything, dialogs included, happens inside this call, so the local owner above keeps the
    // prototype alive long enough.
    Run(openArea);
    // The local owners free the prototype when the method ends; clearing first keeps the fields
    // from pointing at a deleted object if the updater is used again.
    ClearPrototypes();
}
