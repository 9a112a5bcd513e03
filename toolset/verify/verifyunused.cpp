// The unused pass of the Build: every script, conversation and blueprint file of the work
// folder is a candidate; every name some part of the module uses is struck off; what is left
// is reported at the end of the Build.
#include <strings.h>

#include "build/buildhost.h"
#include "verify/verifymodule.h"
#include "verify/verifymodule_internal.h"
#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "module/area.h"
#include "module/ifo.h"
#include "objects/container.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "objects/encounterinstance.h"
#include "objects/encountertemplate.h"
#include "objects/gitfile.h"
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
#include "plat/rtl/sysutils.h"
#include "services/dlgprogress.h"
#include "services/fileservices.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using plat::rtl::TStringList;

namespace verify {

// Gives an empty string while the engine base or its alias list does not exist yet, so callers
// need no check of their own before asking for the folder.
CExoString WorkFolder() {
    if (!g_pExoBase || !g_pExoBase->Aliases) return CExoString();
    return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
}

// The caller owns the new object, which holds no file's data until Load is called on it. Callers
// test for null because types outside the nine kinds give none.
std::unique_ptr<TKRTemplate> MakeBlueprint(uint16_t type) {
    switch (type) {
    case kTypeCreature: return std::make_unique<TKRCreatureTemplate>();
    case kTypeDoor: return std::make_unique<TKRDoorTemplate>();
    case kTypeEncounter: return std::make_unique<TKREncounterTemplate>();
    case kTypeItem: return std::make_unique<TKRItemTemplate>();
    case kTypePlaceable: return std::make_unique<TKRPlaceableTemplate>();
    case kTypeSound: return std::make_unique<TKRSoundTemplate>();
    case kTypeStore: return std::make_unique<TKRStoreTemplate>();
    case kTypeTrigger: return std::make_unique<TKRTriggerTemplate>();
    case kTypeWaypoint: return std::make_unique<TKRWaypointTemplate>();
    default: return nullptr;
    }
}

}  // namespace verify

using namespace verify;

namespace {

constexpr uint32_t kStrRefCollecting = 67109;
constexpr uint32_t kStrRefConversations = 7908;
constexpr uint32_t kStrRefScripts = 2302;

// The file masks of the nine kinds, in kVerifyKinds order.
constexpr const char* kKindMasks[kVerifyKindCount] = {"*.UTC", "*.UTD", "*.UTE", "*.UTI", "*.UTP",
                                                      "*.UTS", "*.UTM", "*.UTT", "*.UTW"};
// The unused lines of the nine kinds.
constexpr uint32_t kKindUnusedStrRefs[kVerifyKindCount] = {61828, 61829, 61830, 61831, 61832,
                                                           61833, 61834, 61835, 61836};

// The file names of the matching files of the work folder, without folder and extension.
void FillFromMask(TStringList& list, const char* mask) {
    // The search fills the list with paths, which are then cut down in place:
    // "C:\work\Guard01.UTC" becomes "Guard01". Every entry of the list is rewritten, so callers
    // pass one that is new or just cleared.
    FindFilesRecursive(WorkFolder(), CExoString(mask), list, false, kAllFileAttributes);
    for (int i = 0; i < list.Count(); ++i) {
        const std::string name = plat::rtl::ExtractFileName(plat::rtl::ToAnsi(list[i]));
        // Only the part after the last dot is cut, and a name without a dot stays whole.
        const size_t dot = name.rfind('.');
        list.Put(i, plat::rtl::ToUString(dot == std::string::npos ? name : name.substr(0, dot)));
    }
}

// A missing list counts as empty. This lets the striking methods run before CollectUnused has made
// the lists or after FreeUnusedLists has dropped them.
bool Empty(const TStringList* list) { return !list || list->Count() == 0; }

// Strikes the name off the list, ignoring case; an empty name or one not listed changes nothing.
void RemoveName(TStringList* list, const CExoString& name) {
    if (Empty(list) || name.IsEmpty()) return;
    for (int i = 0; i < list->Count(); ++i) {
        // Names on disk and names inside module data may differ in case, so "Guard01" is struck
        // off by a use written as "guard01". The search returns right after the deletion, so the
        // shifted indexes do no harm.
        if (strcasecmp(plat::rtl::ToAnsi((*list)[i]).c_str(), name.Text()) == 0) {
            list->Delete(i);
            return;
        }
    }
}
void RemoveName(TStringList* list, const CResRef& resRef) {
    // An unset resref names nothing, so it is dropped before it is turned into text.
    if (resRef.IsSet()) RemoveName(list, ResRefToString(resRef));
}

// The scripts each kind names.
void RemoveScripts(TStringList* scripts, const TKRCreature& creature) {
    // These overloads take the data class that blueprints and placed objects have in common, so
    // RemoveBlueprintScriptsOf and RemoveAreaScripts strike the same fields. A new event field has
    // to be added in one place for both.
    for (const CResRef& script : creature.Scripts) RemoveName(scripts, script);
}
void RemoveScripts(TStringList* scripts, const TKRSituated& situated) {
    for (const CResRef& script : situated.Scripts) RemoveName(scripts, script);
}
void RemoveScripts(TStringList* scripts, const TKRDoor& door) {
    // The cast picks the overload for the shared base, which strikes the common scripts. Without
    // it the call would choose this same function again and recurse without end.
    RemoveScripts(scripts, static_cast<const TKRSituated&>(door));
    RemoveName(scripts, door.OnFailToOpen);
}
void RemoveScripts(TStringList* scripts, const TKRPlaceable& placeable) {
    // As with doors, the cast reaches the base overload and keeps this one from calling itself.
    RemoveScripts(scripts, static_cast<const TKRSituated&>(placeable));
    RemoveName(scripts, placeable.OnInvDisturbed);
    RemoveName(scripts, placeable.OnUsed);
}
void RemoveScripts(TStringList* scripts, const TKREncounter& encounter) {
    // The loop runs over addresses, so no resref is copied. An event left out of such a list would
    // let a script used only there be reported as unused.
    for (const CResRef* script : {&encounter.OnEntered, &encounter.OnExhausted, &encounter.OnExit,
                                  &encounter.OnHeartbeat, &encounter.OnUserDefined})
        RemoveName(scripts, *script);
}
void RemoveScripts(TStringList* scripts, const TKRStore& store) {
    RemoveName(scripts, store.OnOpenStore);
    RemoveName(scripts, store.OnStoreClosed);
}
void RemoveScripts(TStringList* scripts, const TKRTrigger& trigger) {
    for (const CResRef* script : {&trigger.OnClick, &trigger.OnDisarm, &trigger.OnTrapTriggered, &trigger.ScriptHeartbeat,
                                  &trigger.ScriptOnEnter, &trigger.ScriptOnExit, &trigger.ScriptUserDefine})
        RemoveName(scripts, *script);
}

// Asks the blueprint which kind it is and hands it to the matching overload. Items, sounds and
// waypoints match no branch and strike nothing.
void RemoveBlueprintScriptsOf(TStringList* scripts, TKRTemplate& blueprint) {
    if (TKRCreatureTemplate* creature = blueprint.AsCreature()) RemoveScripts(scripts, *creature);
    else if (TKRDoorTemplate* door = blueprint.AsDoor()) RemoveScripts(scripts, static_cast<const TKRDoor&>(*door));
    else if (TKREncounterTemplate* encounter = blueprint.AsEncounter()) RemoveScripts(scripts, *encounter);
    else if (TKRPlaceableTemplate* placeable = blueprint.AsPlaceable())
        RemoveScripts(scripts, static_cast<const TKRPlaceable&>(*placeable));
    else if (TKRStoreTemplate* store = blueprint.AsStore()) RemoveScripts(scripts, *store);
    else if (TKRTriggerTemplate* trigger = blueprint.AsTrigger()) RemoveScripts(scripts, *trigger);
}

}  // namespace

// After this the pointers are null, which Empty treats as nothing left to strike. ReportUnused
// ends with it, so the lists don't outlive one Build.
void TdlgVerifyModule::FreeUnusedLists() {
    for (auto& list : unusedBlueprints) list.reset();
    unusedConversations.reset();
    unusedScripts.reset();
}

// Fills the candidate lists from the work folder and strikes off what blueprints, the module
// information and conversations use. Placed objects and area events are struck later, area by
// area, through CheckAreaUnused, and ReportUnused turns the remainder into lines. Until the last
// area is done the lists may still hold names that are in use.
void TdlgVerifyModule::CollectUnused() {
    if (IsCancelled()) return;
    stage = "unused";
    const VerifyOptions options = Options();
    // All the lists are made whatever the options say, because the code below dereferences them
    // without a check. An unwanted list just stays empty.
    for (auto& list : unusedBlueprints) list = std::make_unique<TStringList>();
    unusedConversations = std::make_unique<TStringList>();
    unusedScripts = std::make_unique<TStringList>();

    SetStatus(kStrRefCollecting);
    // One step for the scripts and one for each of the three blueprint kinds searched for
    // conversations, matching the calls of AdvanceTask below.
    progress->TaskCount = 4;
    progress->CurrentTask = 0;
    SetTask(GetTlkString(kStrRefConversations));
    progress->SetTaskPosition(0);
    progress->UpdateTotal();
    Pump();

    // The script search needs the blueprint names as well, since RemoveBlueprintScripts loads the
    // files they name. ReportUnused asks the options again, so names gathered for that purpose
    // alone are not reported.
    if (options.unusedBlueprints || options.unusedScripts)
        for (int k = 0; k < kVerifyKindCount; ++k) FillFromMask(*unusedBlueprints[k], kKindMasks[k]);
    if (options.unusedScripts) {
        FillFromMask(*unusedScripts, "*.KSS");
        // Here the conversation list serves as the list of files to read for script names. Nothing
        // is struck off it in this block.
        FillFromMask(*unusedConversations, "*.DLG");
        SetTask(GetTlkString(kStrRefScripts));
        RemoveBlueprintScripts();
        RemoveModuleScripts();
        for (int i = 0; i < unusedConversations->Count(); ++i) {
            RemoveConversationScripts(CExoString(plat::rtl::ToAnsi((*unusedConversations)[i]).c_str()));
            // Pump is called for the first conversation and then for every eighth, which keeps the
            // dialog responsive without the cost of a call per file.
            if (i % 8 == 0 && Pump()) break;
        }
        AdvanceTask();
    }
    if (IsCancelled() || !options.unusedConversations) return;

    // The script search may have filled the list already. Without the clearing each conversation
    // could be listed twice, and RemoveName takes off one entry per call, so used ones would stay
    // behind.
    unusedConversations->Clear();
    FillFromMask(*unusedConversations, "*.DLG");
    // These are the three kinds whose conversation field RemoveBlueprintConversations reads.
    const int kinds[] = {kKindCreature, kKindDoor, kKindPlaceable};
    for (int i = 0; i < 3; ++i) {
        RemoveBlueprintConversations(kinds[i]);
        AdvanceTask();
        // The cancel check is left out after the last kind because nothing follows it.
        if (i < 2 && IsCancelled()) return;
    }
}

// Loads every blueprint file of the six kinds that hold scripts and strikes off the scripts it
// names. A script counts as used even if its blueprint is placed nowhere. The name lists must
// still be whole at this point, so this has to run before RemoveAreaBlueprints starts taking names
// off them.
void TdlgVerifyModule::RemoveBlueprintScripts() {
    const int kinds[] = {kKindCreature, kKindDoor, kKindEncounter, kKindPlaceable, kKindStore, kKindTrigger};
    for (int kind : kinds) {
        const TStringList& names = *unusedBlueprints[kind];
        for (int i = 0; i < names.Count(); ++i) {
            if (std::unique_ptr<TKRTemplate> blueprint = MakeBlueprint(kVerifyKinds[kind])) {
                blueprint->Load(plat::rtl::ToAnsi(names[i]).c_str(), -1);
                RemoveBlueprintScriptsOf(unusedScripts.get(), *blueprint);
            }
            // With no candidate script left, further blueprints could change nothing, so the rest
            // are not loaded.
            if (Empty(unusedScripts.get())) return;
            if (i % 8 == 0 && Pump()) break;
        }
    }
}

void TdlgVerifyModule::RemoveModuleScripts() {
    // Every event script the module information holds, the chat script among them.
    if (!moduleInfo) return;
    for (const CResRef& script : moduleInfo->EventScripts) RemoveName(unusedScripts.get(), script);
}

// Reads one conversation and strikes off the two scripts for its ending and those of its nodes. A
// file that can't be read strikes nothing, so scripts used only there remain candidates.
void TdlgVerifyModule::RemoveConversationScripts(const CExoString& name) {
    if (Empty(unusedScripts.get())) return;
    TDataFile conversation;
    if (ReadConversationFile(&conversation, name, true) == kConversationReadFailed) return;
    RemoveName(unusedScripts.get(), conversation.EndConversation);
    RemoveName(unusedScripts.get(), conversation.EndConverAbort);
    // Entries and replies are separate lists of the same node type, and both have to be walked.
    // Each node can name two scripts, Active and Script, and either one counts as a use.
    for (const TDialogueList* list : {&conversation.Entries, &conversation.Replies}) {
        for (int32_t i = 0; i < list->Count(); ++i) {
            const SyncStruct* node = list->Get(i);
            // A slot without a node, or a node without dialogue data, names no scripts and must be
            // skipped before it is dereferenced.
            if (!node || !node->Dialogue) continue;
            RemoveName(unusedScripts.get(), node->Dialogue->Active);
            RemoveName(unusedScripts.get(), node->Dialogue->Script);
        }
    }
}

void TdlgVerifyModule::RemoveBlueprintConversations(int kind) {
    TStringList names;
    // The names are read from the folder again instead of from unusedBlueprints, because those
    // lists are empty when only the conversation search is switched on.
    FillFromMask(names, kKindMasks[kind]);
    for (int i = 0; i < names.Count(); ++i) {
        if (Empty(unusedConversations.get())) return;
        // A fresh blueprint per file, so that one that does not load names nothing.
        std::unique_ptr<TKRTemplate> blueprint = MakeBlueprint(kVerifyKinds[kind]);
        if (blueprint && blueprint->Load(plat::rtl::ToAnsi(names[i]).c_str(), kVerifyKinds[kind])) {
            // Each kind keeps the conversation in its own class, so the blueprint is asked for its
            // kind first. An empty field is ignored by RemoveName.
            if (TKRCreatureTemplate* creature = blueprint->AsCreature())
                RemoveName(unusedConversations.get(), creature->Conversation);
            else if (TKRDoorTemplate* door = blueprint->AsDoor())
                RemoveName(unusedConversations.get(), door->Conversation);
            else if (TKRPlaceableTemplate* placeable = blueprint->AsPlaceable())
                RemoveName(unusedConversations.get(), placeable->Conversation);
        }
        if (i % 8 == 0 && Pump()) return;
    }
}

// Strikes off what one area uses, running only the parts the options ask for. A cancel is told
// through stop and not through the return value, which is false on every path. The flag is set
// here but not cleared, so the caller must start it as false.
bool TdlgVerifyModule::CheckAreaUnused(TGITFile* instances, bool& stop) {
    if (!instances) return false;
    if (Pump()) {
        stop = true;
        return false;
    }
    const VerifyOptions options = Options();
    if (options.unusedConversations) RemoveAreaConversations(*instances, stop);
    if (options.unusedScripts) RemoveAreaScripts(*instances, stop);
    if (options.unusedBlueprints) RemoveAreaBlueprints(*instances, stop);
    return false;
}

void TdlgVerifyModule::RemoveAreaConversations(TGITFile& instances, bool& stop) {
    if (Pump()) {
        stop = true;
        return;
    }
    // Checked after Pump, so that a cancel is noticed even when no candidate is left.
    if (Empty(unusedConversations.get())) return;
    TStringList* conversations = unusedConversations.get();
    // Placed objects carry a conversation field of their own, so a conversation named by no
    // blueprint can still be in use here. The same walk follows for doors and placeables, with a
    // Pump between the lists.
    for (const auto& object : instances.CreatureList)
        if (TKRCreatureInstance* creature = object ? object->AsCreature() : nullptr)
            RemoveName(conversations, creature->Conversation);
    if (Pump()) {
        stop = true;
        return;
    }
    for (const auto& object : instances.DoorList)
        if (TKRDoorInstance* door = object ? object->AsDoor() : nullptr) RemoveName(conversations, door->Conversation);
    if (Pump()) {
        stop = true;
        return;
    }
    for (const auto& object : instances.PlaceableList)
        if (TKRPlaceableInstance* placeable = object ? object->AsPlaceable() : nullptr)
            RemoveName(conversations, placeable->Conversation);
}

void TdlgVerifyModule::RemoveAreaScripts(TGITFile& instances, bool& stop) {
    if (Pump()) {
        stop = true;
        return;
    }
    TStringList* scripts = unusedScripts.get();
    // The six kinds that hold scripts, the same ones RemoveBlueprintScripts goes through. Items,
    // sounds and waypoints are left out because they have no overload of RemoveScripts.
    const TInstanceList* lists[] = {&instances.CreatureList,  &instances.DoorList,  &instances.EncounterList,
                                    &instances.PlaceableList, &instances.StoreList, &instances.TriggerList};
    for (const TInstanceList* list : lists) {
        for (const auto& object : *list) {
            // This leaves the inner loop only, but the remaining lists then stop at their first
            // object for the same reason.
            if (Empty(scripts)) break;
            if (!object) continue;
            if (TKRCreatureInstance* creature = object->AsCreature()) RemoveScripts(scripts, *creature);
            else if (TKRDoorInstance* door = object->AsDoor()) RemoveScripts(scripts, static_cast<const TKRDoor&>(*door));
            else if (TKREncounterInstance* encounter = object->AsEncounter()) RemoveScripts(scripts, *encounter);
            else if (TKRPlaceableInstance* placeable = object->AsPlaceable())
                RemoveScripts(scripts, static_cast<const TKRPlaceable&>(*placeable));
            else if (TKRStoreInstance* store = object->AsStore()) RemoveScripts(scripts, *store);
            else if (TKRTriggerInstance* trigger = object->AsTrigger()) RemoveScripts(scripts, *trigger);
        }
    }
    RemoveAreaEventScripts(instances);
}

void TdlgVerifyModule::RemoveAreaEventScripts(TGITFile&) {
    if (Empty(unusedScripts.get())) return;
    // The viewer's own area when it shows this one, else (or when the Build reads the saved
    // copy of the open area) the area read from its file.
    TArea* area = buildFromSavedCopy ? nullptr : buildhost::ViewerArea();
    // Declared outside the block because area may point into it. The area read from the file has
    // to live until its event scripts have been struck off below.
    std::unique_ptr<TArea> temporary;
    // The viewer may show another area than the one being checked, so the resrefs are compared,
    // ignoring case. This relies on currentAreaResRef having been set to the area in hand.
    if (!area || strcasecmp(ResRefToString(area->ResRef).Text(), currentAreaResRef.Text()) != 0) {
        temporary = std::make_unique<TArea>(nullptr, 2, 2, nullptr);
        temporary->ReadGFF(currentAreaResRef.Text(), false);
        area = temporary.get();
    }
    for (const CResRef* script : {&area->OnEnter, &area->OnExit, &area->OnHeartbeat, &area->OnUserDefined})
        RemoveName(unusedScripts.get(), *script);
}

void TdlgVerifyModule::RemoveItems(const TKRContainer& container) {
    // The container lists what it holds in one go, and each entry is then struck off the item
    // candidates. It works for every TKRContainer: placed items, creatures, placeables and the
    // pages of a store.
    std::vector<CollectedItem> items;
    container.CollectItems(items);
    TStringList* list = unusedBlueprints[kKindItem].get();
    for (const CollectedItem& item : items) {
        if (Empty(list)) return;
        // An entry with an instance is known by the template that instance was made from, while
        // one without is known by its own resref.
        if (item.Instance) RemoveName(list, item.Instance->TemplateResRef);
        else RemoveName(list, item.ResRef);
    }
}

// Strikes off each blueprint that a placed object of the area was made from. Items need more than
// the other kinds, because they can lie on the ground or be held by another object.
void TdlgVerifyModule::RemoveAreaBlueprints(TGITFile& instances, bool& stop) {
    if (Pump()) {
        stop = true;
        return;
    }
    // The template resref of every placed object of the list.
    auto removeTemplates = [this](const TInstanceList& objects, int kind) {
        TStringList* list = unusedBlueprints[kind].get();
        for (const auto& object : objects) {
            if (Empty(list)) return;
            if (!object) continue;
            // Each branch gives a pointer to its own class, and TKRObject is the base in which all
            // nine meet, so the template is read in one place below. An object of no known kind
            // leaves it null and is passed over.
            const TKRObject* data = nullptr;
            if (auto* creature = object->AsCreature()) data = creature;
            else if (auto* door = object->AsDoor()) data = door;
            else if (auto* encounter = object->AsEncounter()) data = encounter;
            else if (auto* item = object->AsItem()) data = item;
            else if (auto* placeable = object->AsPlaceable()) data = placeable;
            else if (auto* sound = object->AsSound()) data = sound;
            else if (auto* store = object->AsStore()) data = store;
            else if (auto* trigger = object->AsTrigger()) data = trigger;
            else if (auto* waypoint = object->AsWaypoint()) data = waypoint;
            if (data) RemoveName(list, data->TemplateResRef);
        }
    };
    removeTemplates(instances.CreatureList, kKindCreature);
    removeTemplates(instances.DoorList, kKindDoor);
    removeTemplates(instances.EncounterList, kKindEncounter);
    // Opening inventories is the costly part, so it is skipped once no item blueprint is left to
    // strike.
    if (!Empty(unusedBlueprints[kKindItem].get())) {
        for (const auto& object : instances.ItemList) {
            if (TKRItemInstance* item = object ? object->AsItem() : nullptr) {
                // The contents are struck off first and then the item itself, since an item may be
                // a container too. For an item lying in the area both count as used.
                RemoveItems(*item);
                RemoveName(unusedBlueprints[kKindItem].get(), item->TemplateResRef);
            }
        }
        for (const auto& object : instances.CreatureList)
            if (TKRCreatureInstance* creature = object ? object->AsCreature() : nullptr) RemoveItems(*creature);
        for (const auto& object : instances.PlaceableList)
            if (TKRPlaceableInstance* placeable = object ? object->AsPlaceable() : nullptr) RemoveItems(*placeable);
        for (const auto& object : instances.StoreList)
            if (TKRStoreInstance* store = object ? object->AsStore() : nullptr)
                for (const auto& page : store->Pages)
                    if (page) RemoveItems(*page);
    }
    removeTemplates(instances.PlaceableList, kKindPlaceable);
    removeTemplates(instances.SoundList, kKindSound);
    removeTemplates(instances.StoreList, kKindStore);
    removeTemplates(instances.TriggerList, kKindTrigger);
    removeTemplates(instances.WaypointList, kKindWaypoint);
}

void TdlgVerifyModule::AddUnusedResult(const CExoString& name, int32_t type, uint32_t strRef) {
    auto record = std::make_unique<VerifyReport>();
    // With this kind a double click on an unused script opens it without the compiler messages
    // that other kinds bring up. The type decides which editor is opened.
    record->Kind = 0;
    record->Name = name;
    record->Type = type;
    AddLine(FormatTlkString(strRef, name), std::move(record), false);
}

// To be called once all areas have been through CheckAreaUnused. After a cancel nothing is
// reported, because names not yet struck off may well be in use, but the lists are freed either
// way.
void TdlgVerifyModule::ReportUnused(bool notCancelled) {
    const VerifyOptions options = Options();
    auto report = [this](const TStringList* list, int32_t type, uint32_t strRef) {
        // The lists are null if CollectUnused returned before making them, and then there is
        // nothing to report.
        if (!list) return;
        for (int i = 0; i < list->Count(); ++i)
            AddUnusedResult(CExoString(plat::rtl::ToAnsi((*list)[i]).c_str()), type, strRef);
    };
    if (notCancelled) {
        // The option is asked again because the list may have been filled just for the script
        // search. The same goes for the blueprints below.
        if (options.unusedConversations) report(unusedConversations.get(), kTypeConversation, 61837);
        if (options.unusedBlueprints)
            for (int k = 0; k < kVerifyKindCount; ++k) report(unusedBlueprints[k].get(), kVerifyKinds[k], kKindUnusedStrRefs[k]);
        if (options.unusedScripts) report(unusedScripts.get(), kTypeScript, 61838);
    }
    FreeUnusedLists();
}
