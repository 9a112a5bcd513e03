/*
 * Walks the references of one resource and checks each name it reaches against the resource
 * manager and the work and import folders. Collect sets the output lists and hands the resource to
 * AddResource, which picks a walker by type. The walkers load the object and pass its
 * conversations, scripts, portraits and contained blueprints on, and these end in CheckResource,
 * which writes to the found or missing list. The current parent is shared state: a walker replaces
 * it with Enter and puts it back with Leave, so a missing record names the object that held the
 * reference. The output lists must be set before a walk, because without them nothing is recorded.
 */
#include "verify/objectdependencies.h"

#include <memory>

#include "exobase/c2da.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "module/area.h"
#include "module/ifo.h"
#include "module/resourcefilename.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/encounterinstance.h"
#include "objects/encountertemplate.h"
#include "objects/gitfile.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/soundinstance.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"
#include "objects/soundtemplate.h"
#include "objects/storetemplate.h"
#include "objects/triggertemplate.h"
#include "objects/waypointtemplate.h"
#include "plat/sys/file.h"
#include "plot/plotfile.h"
#include "plot/plotsummary.h"
#include "plat/rtl/sysutils.h"
#include "services/resrefrules.h"

using plat::rtl::TDuplicates;
using plat::rtl::TStringList;
using plat::rtl::ToUString;

namespace {

// Resource type numbers as stored with names in the lists. Those ending in Old serve only as
// fallbacks in AddBlueprintOrFallback: a resource of such a type counts as present, but is not
// opened there.
constexpr uint16_t kTypeTga = 3;
constexpr uint16_t kTypeWav = 4;
constexpr uint16_t kTypeScript = 2009;
constexpr uint16_t kTypeArea = 2012;
constexpr uint16_t kTypeModuleInfo = 2014;
constexpr uint16_t kTypeInstances = 2023;
constexpr uint16_t kTypeItemOld = 2024;
constexpr uint16_t kTypeItem = 2025;
constexpr uint16_t kTypeCreatureOld = 2026;
constexpr uint16_t kTypeCreature = 2027;
constexpr uint16_t kTypeConversation = 2029;
constexpr uint16_t kTypeTrigger = 2032;
constexpr uint16_t kTypeSound = 2035;
constexpr uint16_t kTypeEncounter = 2040;
constexpr uint16_t kTypeDoor = 2042;
constexpr uint16_t kTypePlaceable = 2044;
constexpr uint16_t kTypeComments = 2046;
constexpr uint16_t kTypeStore = 2051;
constexpr uint16_t kTypeGeneratorOld = 2054;
constexpr uint16_t kTypeGenerator = 2055;
constexpr uint16_t kTypeWaypoint = 2058;
constexpr uint16_t kTypeModulePlot = 2065;
constexpr uint16_t kTypePlotTemplate = 2066;

// The string lists have one object pointer per name, and the type number is stored in it directly.
// Type 2009 becomes a pointer with the value 2009 and ObjectType turns it back. Such a pointer
// must never be dereferenced or freed.
void* TypeObject(uint16_t type) { return reinterpret_cast<void*>(static_cast<intptr_t>(type)); }
uint16_t ObjectType(void* object) { return static_cast<uint16_t>(reinterpret_cast<intptr_t>(object)); }

// Without a resource manager the answer is false, so every name checked then counts as missing.
bool ResourceExists(const CExoString& name, uint16_t type) {
    return g_pExoResMan && g_pExoResMan->Exists(CResRef(name), type);
}

bool ResourceExists(const CResRef& resRef, uint16_t type) { return g_pExoResMan && g_pExoResMan->Exists(resRef, type); }

// A new blueprint object of the kind, null for a type that has none.
std::unique_ptr<TKRTemplate> MakeBlueprint(uint16_t type) {
    // The older blueprint types have no case and give null, and AddBlueprint then only checks the
    // name.
    switch (type) {
    case kTypeCreature: return std::make_unique<TKRCreatureTemplate>();
    case kTypeDoor: return std::make_unique<TKRDoorTemplate>();
    case kTypeEncounter: return std::make_unique<TKREncounterTemplate>();
    case kTypeItem: return std::make_unique<TKRItemTemplate>();
    case kTypeGenerator: return std::make_unique<TKRItemGeneratorTemplate>();
    case kTypePlaceable: return std::make_unique<TKRPlaceableTemplate>();
    case kTypeSound: return std::make_unique<TKRSoundTemplate>();
    case kTypeStore: return std::make_unique<TKRStoreTemplate>();
    case kTypeTrigger: return std::make_unique<TKRTriggerTemplate>();
    case kTypeWaypoint: return std::make_unique<TKRWaypointTemplate>();
    default: return nullptr;
    }
}

// The creature's scripts in the order they are followed, by their stored labels.
constexpr const char* kCreatureScriptOrder[TKRCreature::kScriptCount] = {
    "ScriptOnBlocked", "ScriptDamaged",  "ScriptDeath",  "ScriptDialogue", "ScriptDisturbed",
    "ScriptEndRound",  "ScriptHeartbeat", "ScriptAttacked", "ScriptOnNotice", "ScriptRested",
    "ScriptSpawn",     "ScriptSpellAt",  "ScriptUserDefine"};

// The module scripts that are checked, in order; the others are left alone.
constexpr const char* kCheckedModuleScripts[] = {
    "Mod_OnAcquirItem", "Mod_OnActvtItem", "Mod_OnClientEntr", "Mod_OnClientLeav", "Mod_OnHeartbeat",
    "Mod_OnModLoad",    "Mod_OnModStart",  "Mod_OnPlrDeath",   "Mod_OnPlrDying",   "Mod_OnPlrLvlUp",
    "Mod_OnSpawnBtnDn", "Mod_OnPlrRest",   "Mod_OnUnAqreItem", "Mod_OnUsrDefined"};

}  // namespace

TKRObjectDependencies::TKRObjectDependencies() {
    // Sorting keeps the index in name order, and accepting duplicates gives a name that is
    // referenced twice two entries. AddMissing needs one entry per record, since it uses the index
    // position as the record's position.
    missingNames.SetSorted(true);
    missingNames.SetDuplicates(TDuplicates::dupAccept);
    // Without an alias list the folder stays empty, and InWorkDirectory passes over empty folders.
    if (g_pExoBase && g_pExoBase->Aliases) workDirectory = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
}

TKRObjectDependencies::~TKRObjectDependencies() = default;

// Only the index of names is switched; AddMissing places each new record by it, so the setting
// should be chosen before records are added.
void TKRObjectDependencies::SetSorted(bool sorted) { missingNames.SetSorted(sorted); }

void TKRObjectDependencies::SetCallback(DependencyCallback newCallback, void* owner) {
    callback = newCallback;
    callbackOwner = owner;
}

// The index of names restarts together with a new missing list, because positions in the one are
// used as positions in the other. A null argument unsets that output and leaves its companion list
// as it was.
void TKRObjectDependencies::SetOutputLists(TStringList* found, TMissingList* missing) {
    foundList = found;
    missingList = missing;
    if (found) compileQueue.Clear();
    if (missing) missingNames.Clear();
}

// The saved parent is a full copy held by the caller, so walks can nest to any depth as long as
// each Enter is paired with a Leave in reverse order. The index becomes -1 because a resource
// entered by name has no place in an instance list.
TKRObjectDependencies::Parent TKRObjectDependencies::Enter(const CExoString& name, uint16_t type) {
    Parent saved{currentParentIndex, currentParentType, currentParentName};
    currentParentIndex = -1;
    currentParentType = type;
    currentParentName = name;
    return saved;
}

void TKRObjectDependencies::Leave(const Parent& saved) {
    currentParentIndex = saved.index;
    currentParentType = saved.type;
    currentParentName = saved.name;
}

// Unusable arguments are refused before any setting of the found list is changed. Otherwise the
// result tells only whether the resource itself exists; a true result can still come with missing
// records for things it refers to.
bool TKRObjectDependencies::Collect(const CResRef& resRef, uint16_t type, TMissingList* missing, TStringList* found) {
    if (resRef.IsEmpty() || !missing || !found) return false;
    const bool wasSorted = found->Sorted();
    const TDuplicates wasDuplicates = found->Duplicates();
    // Duplicates are accepted because one name can occur with several types, such as an area and
    // its instance file. FindFound keeps out repeats of the same name and type.
    found->SetDuplicates(TDuplicates::dupAccept);
    found->SetSorted(true);
    // The pointers stay set after the return, so both lists must outlive any later call that
    // records something.
    SetOutputLists(found, missing);
    // Setting Sorted back to false keeps the order; true again would re-sort what was added.
    auto restore = [&] {
        found->SetSorted(wasSorted);
        found->SetDuplicates(wasDuplicates);
    };
    if (ResourceExists(resRef, type)) {
        g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        AddResource(resRef, type);
        restore();
        return true;
    }
    // The record gets an empty parent name and the resource's own type as parent type. A missing
    // area gives index -1, parent type 2012 and type 2012.
    const Parent saved = Enter(CExoString(), type);
    AddMissing(ResRefToString(resRef), type);
    Leave(saved);
    restore();
    return false;
}

// Type and text must both match, so a script and a conversation of the same name are separate
// entries.
int TKRObjectDependencies::FindFound(const CExoString& name, uint16_t type) const {
    if (!foundList) return -1;
    const plat::rtl::UString text = ToUString(name.Text());
    for (int i = 0; i < foundList->Count(); ++i)
        if (ObjectType(foundList->Objects(i)) == type && foundList->Get(i) == text) return i;
    return -1;
}

int TKRObjectDependencies::FindMissing(const CExoString& name, uint16_t type) const {
    if (!missingList) return -1;
    for (size_t i = 0; i < missingList->size(); ++i) {
        const TKRObjectDependencyMissing* record = (*missingList)[i];
        if (record && record->Type == type && record->Name == name) return static_cast<int>(i);
    }
    return -1;
}

// Looks for the file itself on disk, first in the work folder and then in the import folder, which
// is what separates the module's own files from game data that the resource manager also knows.
bool TKRObjectDependencies::InWorkDirectory(const CExoString& name, uint16_t type) const {
    // A name outside the resource-name rules never becomes part of a path.
    for (const CExoString* folder : {&workDirectory, &importFolder}) {
        if (folder->IsEmpty()) continue;
        CExoString path;
        // A name that gives no valid path ends the search at once instead of moving on to the
        // second folder.
        if (!ResourceFilePath(*folder, name, CExoString(".") + ExoExtensionOfType(type), path)) return false;
        if (plat::sys::FileExists(path.Text())) return true;
    }
    return false;
}

void TKRObjectDependencies::AddFound(const CExoString& name, uint16_t type) {
    if (foundList) foundList->AddObject(ToUString(name.Text()), TypeObject(type));
}

// Existence is asked first, so the found list takes only names the resource manager knows. A name
// that exists but has no file in either folder is left unrecorded. The list is searched before the
// disk, which spares a file lookup for names already found.
void TKRObjectDependencies::CheckResource(const CExoString& name, uint16_t type) {
    if (name.IsEmpty()) return;
    if (!ResourceExists(name, type)) {
        AddMissing(name, type);
        return;
    }
    if (FindFound(name, type) == -1 && InWorkDirectory(name, type)) AddFound(name, type);
}

void TKRObjectDependencies::CheckResource(const CResRef& resRef, uint16_t type) {
    if (resRef.IsEmpty()) return;
    CheckResource(ResRefToString(resRef), type);
}

// Puts the name in the index and the record at the same position in the missing list. In sorted
// mode, adding "b" gives position 0; adding "a" then also gives 0, and its record goes in before
// that of "b". When every reference is reported, a name used by three objects gets three records.
void TKRObjectDependencies::AddMissing(const CExoString& name, uint16_t type) {
    if (!missingList) return;
    if (!reportEveryReference && FindMissing(name, type) != -1) return;
    int position = missingNames.AddObject(ToUString(name.Text()), TypeObject(type));
    // An unsorted index appends, so the new entry is the last one: with two names already there,
    // the count becomes 3 and the position 2.
    if (!missingNames.Sorted()) position = missingNames.Count() - 1;
    // Records the caller had before this collector's index was cleared stay in front.
    if (position < 0 || static_cast<size_t>(position) > missingList->size()) position = static_cast<int>(missingList->size());
    // The parent is copied into the record at this moment, so callers must have set it before they
    // check a name. The record belongs to the list's owner from here on.
    auto* record = new TKRObjectDependencyMissing{currentParentIndex, currentParentName, currentParentType, name, type};
    missingList->insert(missingList->begin() + position, record);
}

// A type that BlueprintUTType maps to a blueprint type is followed as that type; others keep their
// own number. Types without a case, item generators among them, are only checked, and under the
// number passed in, not the mapped one.
void TKRObjectDependencies::AddResource(const CResRef& resRef, uint16_t type) {
    const uint16_t blueprintType = BlueprintUTType(type);
    const uint16_t mapped = blueprintType == kNoType ? type : blueprintType;
    switch (mapped) {
    case kTypeScript: AddScript(resRef, false, false); break;
    case kTypeArea: AddArea(resRef, nullptr, nullptr); break;
    case kTypeItem:
    case kTypeCreature:
    case kTypeTrigger:
    case kTypeSound:
    case kTypeEncounter:
    case kTypeDoor:
    case kTypePlaceable:
    case kTypeStore:
    case kTypeWaypoint: AddBlueprint(ResRefToString(resRef), mapped); break;
    case kTypeConversation: AddConversation(resRef); break;
    case kTypeModulePlot:
    case kTypePlotTemplate: AddPlot(resRef, mapped); break;
    default: CheckResource(resRef, type); break;
    }
}

// Loads the blueprint, follows what it refers to and checks the blueprint itself last. If item A
// holds B and B holds A, the inner A finds its key in the set and is only checked, so the
// recursion ends. The key is removed after the walk, so a blueprint used in two separate places is
// followed both times.
void TKRObjectDependencies::AddBlueprint(const CExoString& name, uint16_t type) {
    const auto key = std::make_pair(std::string(name.Text()), type);
    // A blueprint that leads back to itself is checked again but not followed again.
    if (!name.IsEmpty() && !blueprintsInProgress.count(key)) {
        blueprintsInProgress.insert(key);
        const Parent saved = Enter(name, type);
        if (std::unique_ptr<TKRTemplate> blueprint = MakeBlueprint(type)) {
            // The As... calls act as a type test, and the first one that gives a pointer decides
            // the walker. A waypoint matches none of them and has nothing to follow.
            blueprint->Load(name.Text(), -1);
            if (TKRCreatureTemplate* creature = blueprint->AsCreature()) FollowCreature(*creature, true);
            else if (TKRDoorTemplate* door = blueprint->AsDoor()) FollowDoor(*door);
            else if (TKRPlaceableTemplate* placeable = blueprint->AsPlaceable()) FollowPlaceable(*placeable, true);
            else if (TKREncounterTemplate* encounter = blueprint->AsEncounter()) FollowEncounter(*encounter);
            else if (TKRItemTemplate* item = blueprint->AsItem()) FollowItem(*item, true);
            else if (TKRStoreTemplate* store = blueprint->AsStore()) FollowStore(*store, true);
            else if (TKRTriggerTemplate* trigger = blueprint->AsTrigger()) FollowTrigger(*trigger);
            else if (TKRSoundTemplate* sound = blueprint->AsSound()) FollowSound(*sound);
            else if (TKRItemGeneratorTemplate* generator = blueprint->AsItemGenerator()) FollowItemGenerator(*generator);
        }
        // The parent is put back before the final check, so a missing blueprint is recorded under
        // the object that named it, while its contents were recorded under the blueprint.
        Leave(saved);
        blueprintsInProgress.erase(key);
    }
    CheckResource(name, type);
}

// There are three outcomes. If the newer form exists, it is followed; if only the older form
// exists, nothing is recorded or followed; if neither does, the newer type is reported. An item
// absent as both 2025 and 2024 is thus recorded once, as 2025.
void TKRObjectDependencies::AddBlueprintOrFallback(const CResRef& resRef, uint16_t type, uint16_t olderType) {
    if (resRef.IsEmpty()) return;
    const CExoString name = ResRefToString(resRef);
    if (ResourceExists(name, type)) AddBlueprint(name, type);
    else if (!ResourceExists(name, olderType)) AddMissing(name, type);
}

// Carried and equipped items are followed as blueprints, so an item that is itself a container
// leads on to its own contents. Either list may be null, and so may an entry or its name.
void TKRObjectDependencies::AddInventory(const TKRContainer& inventory) {
    auto follow = [this](const InventoryEntryList* entries) {
        if (!entries) return;
        for (const auto& entry : *entries)
            if (entry && entry->ResRef) AddBlueprintOrFallback(*entry->ResRef, kTypeItem, kTypeItemOld);
    };
    follow(inventory.Items.get());
    follow(inventory.Equipment.get());
}

// Serves both blueprints and placed creatures; blueprintForm is false for a placed one, whose
// inventory is then not followed.
void TKRObjectDependencies::FollowCreature(const TKRCreature& creature, bool blueprintForm) {
    AddConversation(creature.Conversation);
    // The outer loop sets the order and the inner one finds the stored slot by its label, so the
    // order here does not depend on the order of storage. It shows in the results when the missing
    // list is unsorted. A label without a matching slot is passed over.
    for (const char* label : kCreatureScriptOrder)
        for (int i = 0; i < TKRCreature::kScriptCount; ++i)
            if (CExoString(TKRCreature::kScriptLabels[i]) == label) AddScriptRef(creature.Scripts[i]);
    if (blueprintForm) AddInventory(creature);
    AddPortrait(creature.Portrait);
}

void TKRObjectDependencies::FollowDoor(const TKRDoor& door) {
    AddConversation(door.Conversation);
    AddPortrait(door.Portrait);
    // OnClosed to OnUserDefined, then OnClick; OnFailToOpen is left out.
    for (int i = 0; i < TKRSituated::kScriptCount; ++i) AddScriptRef(door.Scripts[i]);
}

// Conversation, portrait and scripts are followed for blueprints and placed objects alike; only
// the inventory depends on the form.
void TKRObjectDependencies::FollowPlaceable(const TKRPlaceable& placeable, bool blueprintForm) {
    AddConversation(placeable.Conversation);
    AddPortrait(placeable.Portrait);
    // The last stored script, OnClick, is not followed for placeables.
    for (int i = 0; i < TKRSituated::kScriptCount - 1; ++i) AddScriptRef(placeable.Scripts[i]);
    // Inventory entries count only while the HasInventory flag is set, even if the lists hold
    // some.
    if (blueprintForm && placeable.HasInventory) AddInventory(placeable);
    AddScriptRef(placeable.OnInvDisturbed);
    AddScriptRef(placeable.OnUsed);
}

// There is no blueprintForm here: the creature list names blueprints to spawn, so it is followed
// for placed encounters as well.
void TKRObjectDependencies::FollowEncounter(const TKREncounter& encounter) {
    for (const auto& creature : encounter.CreatureList)
        if (creature) AddBlueprintOrFallback(creature->ResRef, kTypeCreature, kTypeCreatureOld);
    AddScriptRef(encounter.OnEntered);
    AddScriptRef(encounter.OnExhausted);
    AddScriptRef(encounter.OnExit);
    AddScriptRef(encounter.OnHeartbeat);
    AddScriptRef(encounter.OnUserDefined);
}

// A placed item adds nothing, since its contents are the only references followed here.
void TKRObjectDependencies::FollowItem(const TKRItem& item, bool blueprintForm) {
    if (blueprintForm) AddInventory(item);
}

// Stock is kept in pages, each a container of its own, and a page may be null. A placed store
// contributes only its OnOpenStore script.
void TKRObjectDependencies::FollowStore(const TKRStore& store, bool blueprintForm) {
    if (blueprintForm)
        for (uint32_t page = 0; page < TKRStore::kPageCount; ++page)
            if (const TKRContainer* inventory = store.Page(page)) AddInventory(*inventory);
    AddScriptRef(store.OnOpenStore);
}

void TKRObjectDependencies::FollowTrigger(const TKRTrigger& trigger) {
    AddScriptRef(trigger.OnClick);
    AddScriptRef(trigger.OnDisarm);
    AddScriptRef(trigger.OnTrapTriggered);
    AddScriptRef(trigger.ScriptHeartbeat);
    AddScriptRef(trigger.ScriptOnEnter);
    AddScriptRef(trigger.ScriptOnExit);
    AddScriptRef(trigger.ScriptUserDefine);
    AddPortrait(trigger.Portrait);
}

// The entries are wide strings and are converted before the check; CheckResource ignores empty
// ones.
void TKRObjectDependencies::FollowSound(const TKRSound& sound) {
    for (const plat::rtl::UString& entry : sound.Sounds) CheckResource(CExoString(plat::rtl::ToAnsi(entry).c_str()), kTypeWav);
}

// A generator that names other generators is followed through AddBlueprint, whose set of
// blueprints in progress stops a loop among them.
void TKRObjectDependencies::FollowItemGenerator(const TKRItemGenerator& generator) {
    for (const CResRef& entry : generator.ResRefList) AddBlueprintOrFallback(entry, kTypeGenerator, kTypeGeneratorOld);
}

// Tells whether the portrait is listed in the portraits table, in which case AddPortrait does not
// check its image files. If the table can't be loaded the answer is false, so the files are
// checked.
bool TKRObjectDependencies::IsStandardPortrait(const CExoString& name) const {
    C2DA portraits(CResRef("portraits"));
    if (!portraits.Load()) return false;
    bool standard = false;
    // The table is compared without the first three characters of the name, whatever they are:
    // "po_abc" is looked up as "abc", ignoring case. A name of three characters or fewer leaves
    // nothing to compare and is never standard.
    const CExoString rest = name.GetLength() > 3 ? name.SubString(3) : CExoString();
    if (!rest.IsEmpty()) {
        const int column = portraits.GetColumnIndex(CExoString("BaseResRef"));
        for (int row = 0; row < portraits.m_nNumRows && !standard; ++row) {
            CExoString cell;
            if (portraits.GetString(row, column, cell) && cell.CompareNoCase(rest)) standard = true;
        }
    }
    portraits.Unload();
    return standard;
}

// A portrait is stored as five images that share a base name. For "po_abc" the names "po_abch",
// "po_abcl", "po_abcm", "po_abcs" and "po_abct" are checked one by one, so a single absent size
// gives its own missing record.
void TKRObjectDependencies::AddPortrait(const CResRef& resRef) {
    if (resRef.IsEmpty()) return;
    const CExoString name = ResRefToString(resRef);
    if (IsStandardPortrait(name)) return;
    for (const char* suffix : {"h", "l", "m", "s", "t"}) CheckResource(name + CExoString(suffix), kTypeTga);
}

// Uses the same walkers as blueprints, with blueprintForm false where they take it. A placed
// waypoint matches no branch.
void TKRObjectDependencies::FollowInstance(TKRBase& object) {
    if (TKRCreatureInstance* creature = object.AsCreature()) FollowCreature(*creature, false);
    else if (TKRDoorInstance* door = object.AsDoor()) FollowDoor(*door);
    else if (TKREncounterInstance* encounter = object.AsEncounter()) FollowEncounter(*encounter);
    else if (TKRItemInstance* item = object.AsItem()) FollowItem(*item, false);
    else if (TKRPlaceableInstance* placeable = object.AsPlaceable()) FollowPlaceable(*placeable, false);
    else if (TKRSoundInstance* sound = object.AsSound()) FollowSound(*sound);
    else if (TKRStoreInstance* store = object.AsStore()) FollowStore(*store, false);
    else if (TKRTriggerInstance* trigger = object.AsTrigger()) FollowTrigger(*trigger);
}

// Pairs each instance list with the blueprint type that is recorded as parent type.
void TKRObjectDependencies::AddAreaInstances(TGITFile& instances) {
    const std::pair<TInstanceList*, uint16_t> lists[] = {
        {&instances.CreatureList, kTypeCreature},   {&instances.DoorList, kTypeDoor},
        {&instances.EncounterList, kTypeEncounter}, {&instances.ItemList, kTypeItem},
        {&instances.PlaceableList, kTypePlaceable}, {&instances.SoundList, kTypeSound},
        {&instances.StoreList, kTypeStore},         {&instances.TriggerList, kTypeTrigger},
        {&instances.WaypointList, kTypeWaypoint}};
    for (const auto& [list, type] : lists) {
        for (size_t i = 0; i < list->size(); ++i) {
            // A placed object is identified by list and position instead of by name: the third
            // door becomes type 2042, index 2. Null entries still use up an index, so the number
            // fits the list as stored. The parent is not restored after the loops, which leaves
            // that to AddArea.
            currentParentIndex = static_cast<int32_t>(i);
            currentParentType = type;
            currentParentName = CExoString();
            if ((*list)[i]) FollowInstance(*(*list)[i]);
        }
    }
}

// An absent instance file is not loaded here; AddArea checks the same name afterwards and records
// it as missing.
void TKRObjectDependencies::AddInstanceFile(const CResRef& resRef) {
    if (resRef.IsEmpty() || !ResourceExists(resRef, kTypeInstances)) return;
    TGITFile instances(nullptr, nullptr);
    instances.Load(resRef.CopyToString());
    AddAreaInstances(instances);
}

// Works on an area already in memory or, if area or instances is null, reads the area by name. The
// scripts come first, then the placed objects, then the files that belong to the area.
void TKRObjectDependencies::AddArea(const CResRef& resRef, TArea* area, TGITFile* instances) {
    std::unique_ptr<TArea> temporary;
    CExoString areaName;
    if (area && instances) {
        areaName = ResRefToString(area->ResRef);
    } else {
        if (resRef.IsEmpty()) return;
        areaName = ResRefToString(resRef);
        temporary = std::make_unique<TArea>(nullptr, 0, 0, nullptr);
        temporary->ReadGFF(areaName.Text(), false);
        area = temporary.get();
        instances = nullptr;
    }
    const Parent saved = Enter(areaName, kTypeArea);
    AddScriptRef(area->OnEnter);
    AddScriptRef(area->OnExit);
    AddScriptRef(area->OnHeartbeat);
    AddScriptRef(area->OnUserDefined);
    // Frees an area read here before the instance file is loaded. In that case the area pointer is
    // invalid from this line on, so anything needed from the area must be read above it. An area
    // passed in by the caller is untouched.
    temporary.reset();
    if (instances) AddAreaInstances(*instances);
    else AddInstanceFile(resRef);
    // The instance walk leaves the last placed object as parent. The area is made the parent again
    // so that its instance and comment files are recorded under it.
    currentParentIndex = -1;
    currentParentName = areaName;
    currentParentType = kTypeArea;
    CheckResource(resRef, kTypeInstances);
    CheckResource(resRef, kTypeComments);
    Leave(saved);
    // Checked after Leave, so a missing area is recorded under whatever referred to it and not
    // under itself.
    CheckResource(resRef, kTypeArea);
}

void TKRObjectDependencies::AddModuleScripts(const CExoString& name, const TIFO& info) {
    const Parent saved{currentParentIndex, currentParentType, currentParentName};
    currentParentIndex = -1;
    currentParentType = kTypeModuleInfo;
    currentParentName = name;
    // The label is looked up in kModuleEventScripts, and the index found there selects the script
    // in info.EventScripts, so the two arrays must keep the same order.
    for (const char* label : kCheckedModuleScripts)
        for (int i = 0; i < kModuleEventCount; ++i)
            if (CExoString(kModuleEventScripts[i].label) == label) CheckResource(info.EventScripts[i], kTypeScript);
    Leave(saved);
}

// Follows the two ending scripts and then the nodes of both dialogue lists. If the file can't be
// read the walk is skipped, but the name is still checked at the end, under the parent that was
// current before the call.
void TKRObjectDependencies::AddConversation(const CResRef& resRef) {
    if (resRef.IsEmpty()) return;
    const CExoString name = ResRefToString(resRef);
    const Parent saved = Enter(name, kTypeConversation);
    TDataFile conversation;
    if (ReadConversationFile(&conversation, name, true) != kConversationReadFailed) {
        AddScriptRef(conversation.EndConversation);
        AddScriptRef(conversation.EndConverAbort);
        for (const TDialogueList* list : {&conversation.Entries, &conversation.Replies}) {
            for (int32_t i = 0; i < list->Count(); ++i) {
                const SyncStruct* node = list->Get(i);
                if (!node || !node->Dialogue) continue;
                // A node has two scripts with different roles: Script is passed as an ordinary
                // script and Active as a condition script, the mode in which it is queued for
                // compilation.
                AddScript(node->Dialogue->Script, false, false);
                AddScript(node->Dialogue->Active, true, false);
                CheckResource(node->Dialogue->Sound, kTypeWav);
            }
        }
    }
    Leave(saved);
    CheckResource(name, kTypeConversation);
}

namespace {

// Carriage returns are dropped and blank lines inside the text are kept: "a\r\n\r\nb" gives "a",
// an empty line and "b". A final line without a newline still counts, while a closing newline adds
// no extra line. Empty text gives no lines.
std::vector<std::string> SplitLines(const CExoString& text) {
    std::vector<std::string> lines;
    std::string line;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = static_cast<char>(text[i]);
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

// A module plot lists resources by name and type, while a plot template holds its cast, props and
// script text within itself. Both are read into the same summary, and the plot is the parent for
// what they refer to.
void TKRObjectDependencies::AddPlot(const CResRef& resRef, uint16_t type) {
    if (resRef.IsEmpty()) return;
    const CExoString name = ResRefToString(resRef);
    const Parent saved = Enter(name, type);
    TPlotSummary plot;
    TPlotFile file;
    if (type == kTypeModulePlot) {
        file.ReadPTM(&plot, resRef);
        // The entry's value is its resource type, cut to 16 bits. AddResource picks the walker, so
        // a listed area or conversation is followed in full.
        for (const TPlotNamedValue& entry : plot.ResList) AddResource(CResRef(entry.Name), static_cast<uint16_t>(entry.Value));
    } else {
        file.ReadPTT(&plot, resRef);
        // Cast blueprints are part of the plot and have no resource name to check, so they go
        // straight to the walkers without AddBlueprint. What they lack is recorded under the plot.
        for (const auto& member : plot.CastList) {
            TKRTemplate* blueprint = member ? member->GetTemplate() : nullptr;
            if (!blueprint) continue;
            // Both the member's kind and the blueprint's actual class must agree before it is
            // followed; other kinds are left out.
            switch (member->GetKind()) {
            case kPlotKindCreature:
                if (TKRCreatureTemplate* creature = blueprint->AsCreature()) FollowCreature(*creature, true);
                break;
            case kPlotKindDoor:
                if (TKRDoorTemplate* door = blueprint->AsDoor()) FollowDoor(*door);
                break;
            case kPlotKindPlaceable:
                if (TKRPlaceableTemplate* placeable = blueprint->AsPlaceable()) FollowPlaceable(*placeable, true);
                break;
            default: break;
            }
        }
        // Only the contents of a prop are followed, not its other references.
        for (const auto& prop : plot.PropList)
            if (prop && prop->Template) AddInventory(*prop->Template);
        for (const auto& node : plot.NodeList) {
            if (!node) continue;
            const TPlotNodeConversation& conversation = node->Conversation;
            // These four fields hold script source, not script names, so their text is split into
            // lines and scanned for includes.
            for (const CExoString* text : {&conversation.ScriptCHGreet, &conversation.ScriptCHAccept,
                                           &conversation.ScriptAHAction, &conversation.ScriptAHReject})
                AddIncludes(SplitLines(*text));
        }
    }
    Leave(saved);
    CheckResource(name, type);
}

void DeleteListItems(TMissingList* list) {
    if (!list) return;
    // The records are freed before the list is cleared, so no freed pointer stays behind. The list
    // object itself remains with its owner.
    for (TKRObjectDependencyMissing* record : *list) delete record;
    list->clear();
}

TStringList* MakeResourceStringList(const TMissingList* list) {
    auto* names = new TStringList;
    if (!list) return names;
    // The record's type is cut to 16 bits to fit the form ObjectType reads back. Null records are
    // left out, so after one of them the positions no longer match those in the source list.
    for (const TKRObjectDependencyMissing* record : *list)
        if (record) names->AddObject(ToUString(record->Name.Text()), TypeObject(static_cast<uint16_t>(record->Type)));
    return names;
}
