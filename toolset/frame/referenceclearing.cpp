/*
 * Resets resource fields that match a given name, comparing in lower case, and writes back what it
 * changed. Both public functions lower the name once and pass it down to ClearField, which does
 * the comparing and resetting. Small helpers per object kind call ClearField on their own fields
 * and return whether something changed, and that result decides most of the writes. The helpers
 * take base types, so a placed instance and a blueprint share the same code. Placed objects are
 * reached through a callback given to TGITFile, blueprints and conversations through file searches
 * in the work folder, and areas through the resource manager.
 */
#include "frame/referenceclearing.h"

#include <exception>
#include <memory>
#include <string>

#include "conversation/datafile.h"
#include "conversation/dialogue.h"
#include "conversation/dlgfile.h"
#include "exobase/exoresman.h"
#include "module/area.h"
#include "module/ifo.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "objects/encounterinstance.h"
#include "objects/encountertemplate.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
#include "objects/placeableinstance.h"
#include "objects/placeabletemplate.h"
#include "objects/triggerinstance.h"
#include "objects/triggertemplate.h"
#include "exobase/exostringlist.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "services/fileservices.h"

namespace {

constexpr uint16_t kResTypeArea = 2012;
// ListWorkFiles takes this bit out of its attribute mask, so a folder whose name happens to match
// the mask is not taken for a resource file.
constexpr uint32_t kFolderAttribute = 16;

// A null text counts as an empty string, since a std::string must not be built from a null
// pointer.
std::string Lower(const CExoString& text) { return plat::sys::LowerCase(text.Text() ? text.Text() : ""); }

// Clears the field when it names the resource; true when it did.
bool ClearField(CResRef& field, const std::string& lowerName) {
    // Only the field is lowered here, so the caller must pass a name that is already in lower
    // case. An empty field is turned away first: otherwise an empty name would match every unset
    // field and report changes where nothing was cleared.
    if (field.IsEmpty() || Lower(field.CopyToString()) != lowerName) return false;
    field = CResRef();
    return true;
}

// Failed may be empty, and calling an empty std::function throws. The check matters most in the
// catch block of ClearScriptReferences, where such an exception would escape to the caller.
void Fail(const ReferenceClearingScope& scope, const CExoString& file) {
    if (scope.Failed) scope.Failed(file);
}

// The files of the work folder matching the mask, as Windows paths.
void ListWorkFiles(const ReferenceClearingScope& scope, const char* mask, plat::rtl::TStringList& files) {
    // With an empty folder the search would start at "\", the root of a drive, and match files
    // that have nothing to do with the module.
    if (scope.WorkFolder.IsEmpty()) return;
    const CExoString folder((std::string(scope.WorkFolder.Text()) + "\\").c_str());
    FindFilesRecursive(folder, CExoString(mask), files, false, kAllFileAttributes & ~kFolderAttribute);
}

// The resource name of a work file's path: the bare name without extension.
std::string BareName(const std::string& path) {
    // The folder is cut off before the dot is searched, so a dot in a folder name does no harm.
    // Only the last extension goes: "C:\work\guard.utc" gives "guard", and "a.b.utc" gives "a.b".
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// ---- Conversations.

bool ClearCreatureConversation(TKRCreature& creature, const std::string& name) {
    return ClearField(creature.Conversation, name);
}
bool ClearSituatedConversation(TKRSituated& object, const std::string& name) {
    return ClearField(object.Conversation, name);
}

// Carries the name through the untyped userData pointer of ProcessGitFiles. The script pass uses
// it too, and in both cases the name must already be in lower case.
struct ConversationPass {
    std::string name;
};

// Callback for ProcessGitFiles; userData must point to a ConversationPass, as the cast is
// unchecked. The result tells whether this file's objects were changed. Triggers and encounters
// are not visited because no conversation field is cleared on them.
bool ClearConversationInArea(void* userData, TGITFile* file, CExoStringList*, bool&) {
    const std::string& name = static_cast<ConversationPass*>(userData)->name;
    // The result is gathered with |=, which still makes the call when changed is already true. A
    // short-circuiting || would stop clearing after the first hit and leave later references in
    // place.
    bool changed = false;
    for (auto& object : file->CreatureList)
        if (TKRCreatureInstance* creature = object->AsCreature()) changed |= ClearCreatureConversation(*creature, name);
    for (auto& object : file->DoorList)
        if (TKRDoorInstance* door = object->AsDoor()) changed |= ClearSituatedConversation(*door, name);
    for (auto& object : file->PlaceableList)
        if (TKRPlaceableInstance* placeable = object->AsPlaceable())
            changed |= ClearSituatedConversation(*placeable, name);
    return changed;
}

// ---- Scripts.

bool ClearCreatureScripts(TKRCreature& creature, const std::string& name) {
    bool changed = false;
    for (CResRef& script : creature.Scripts) changed |= ClearField(script, name);
    return changed;
}
bool ClearSituatedScripts(TKRSituated& object, const std::string& name) {
    bool changed = false;
    for (CResRef& script : object.Scripts) changed |= ClearField(script, name);
    return changed;
}
// Doors have the scripts common to situated objects and one of their own. Both calls must run, so
// the results are combined with |= and not returned early.
bool ClearDoorScripts(TKRDoor& door, const std::string& name) {
    bool changed = ClearSituatedScripts(door, name);
    changed |= ClearField(door.OnFailToOpen, name);
    return changed;
}
bool ClearPlaceableScripts(TKRPlaceable& placeable, const std::string& name) {
    bool changed = ClearSituatedScripts(placeable, name);
    changed |= ClearField(placeable.OnInvDisturbed, name);
    changed |= ClearField(placeable.OnUsed, name);
    return changed;
}
bool ClearTriggerScripts(TKRTrigger& trigger, const std::string& name) {
    bool changed = false;
    // The list holds pointers, so ClearField resets the trigger's own members. A list of CResRef
    // values would hold copies, and the trigger would stay as it was.
    for (CResRef* field : {&trigger.OnDisarm, &trigger.OnTrapTriggered, &trigger.OnClick, &trigger.ScriptHeartbeat,
                           &trigger.ScriptOnEnter, &trigger.ScriptOnExit, &trigger.ScriptUserDefine})
        changed |= ClearField(*field, name);
    return changed;
}
bool ClearEncounterScripts(TKREncounter& encounter, const std::string& name) {
    bool changed = false;
    for (CResRef* field : {&encounter.OnEntered, &encounter.OnExhausted, &encounter.OnExit, &encounter.OnHeartbeat,
                           &encounter.OnUserDefined})
        changed |= ClearField(*field, name);
    return changed;
}
bool ClearAreaScripts(TArea& area, const std::string& name) {
    bool changed = false;
    for (CResRef* field : {&area.OnEnter, &area.OnExit, &area.OnHeartbeat, &area.OnUserDefined})
        changed |= ClearField(*field, name);
    return changed;
}

// Works like ClearConversationInArea, with the same userData type, but also visits triggers and
// encounters, since those carry scripts.
bool ClearScriptsInArea(void* userData, TGITFile* file, CExoStringList*, bool&) {
    const std::string& name = static_cast<ConversationPass*>(userData)->name;
    bool changed = false;
    for (auto& object : file->CreatureList)
        if (TKRCreatureInstance* creature = object->AsCreature()) changed |= ClearCreatureScripts(*creature, name);
    for (auto& object : file->DoorList)
        if (TKRDoorInstance* door = object->AsDoor()) changed |= ClearDoorScripts(*door, name);
    for (auto& object : file->PlaceableList)
        if (TKRPlaceableInstance* placeable = object->AsPlaceable())
            changed |= ClearPlaceableScripts(*placeable, name);
    for (auto& object : file->TriggerList)
        if (TKRTriggerInstance* trigger = object->AsTrigger()) changed |= ClearTriggerScripts(*trigger, name);
    for (auto& object : file->EncounterList)
        if (TKREncounterInstance* encounter = object->AsEncounter())
            changed |= ClearEncounterScripts(*encounter, name);
    return changed;
}

// The casts are tried in turn and the first that yields an object decides which fields are
// cleared. A blueprint of another kind returns false, so it counts as unchanged.
bool ClearBlueprintScripts(TKRTemplate& blueprint, const std::string& name) {
    if (TKRCreatureTemplate* creature = blueprint.AsCreature()) return ClearCreatureScripts(*creature, name);
    if (TKRDoorTemplate* door = blueprint.AsDoor()) return ClearDoorScripts(*door, name);
    if (TKRPlaceableTemplate* placeable = blueprint.AsPlaceable()) return ClearPlaceableScripts(*placeable, name);
    if (TKRTriggerTemplate* trigger = blueprint.AsTrigger()) return ClearTriggerScripts(*trigger, name);
    if (TKREncounterTemplate* encounter = blueprint.AsEncounter()) return ClearEncounterScripts(*encounter, name);
    return false;
}

bool ClearBlueprintConversation(TKRTemplate& blueprint, const std::string& name) {
    if (TKRCreatureTemplate* creature = blueprint.AsCreature()) return ClearCreatureConversation(*creature, name);
    if (TKRDoorTemplate* door = blueprint.AsDoor()) return ClearSituatedConversation(*door, name);
    if (TKRPlaceableTemplate* placeable = blueprint.AsPlaceable()) return ClearSituatedConversation(*placeable, name);
    return false;
}

// Pairs the mask that finds the files with the resource type that loads them. The two must agree,
// because the type also selects the class in NewBlueprint.
struct BlueprintKind {
    const char* mask;
    int32_t type;
};

// Every type without a case of its own becomes an encounter, which is how 2040 is handled. A new
// entry in a kinds table therefore needs a case here too, or its files would be loaded into an
// encounter template.
std::unique_ptr<TKRTemplate> NewBlueprint(int32_t type) {
    switch (type) {
    case 2027: return std::make_unique<TKRCreatureTemplate>();
    case 2042: return std::make_unique<TKRDoorTemplate>();
    case 2044: return std::make_unique<TKRPlaceableTemplate>();
    case 2032: return std::make_unique<TKRTriggerTemplate>();
    default: return std::make_unique<TKREncounterTemplate>();
    }
}

// Loads each blueprint of the kinds that the work folder holds, clears its fields and writes it
// back: always, or only when something was cleared.
template <class Clear>
void ClearBlueprints(const ReferenceClearingScope& scope, const BlueprintKind* kinds, size_t count, bool always,
                     Clear clear) {
    for (size_t kind = 0; kind < count; ++kind) {
        plat::rtl::TStringList files;
        ListWorkFiles(scope, kinds[kind].mask, files);
        for (int i = 0; i < files.Count(); ++i) {
            const std::string path = plat::rtl::ToAnsi(files.Get(i));
            const std::string resRef = BareName(path);
            // A new object for each file keeps values of the previous blueprint from being carried
            // into this one. It is loaded by name and type but saved to the path that the search
            // found.
            std::unique_ptr<TKRTemplate> blueprint = NewBlueprint(kinds[kind].type);
            // The name must fit a CResRef. Files with an empty or too long name, and blueprints
            // that do not load, are passed over without a call to Failed.
            if (resRef.empty() || resRef.size() > CResRef::kMaxLength ||
                !blueprint->Load(resRef.c_str(), kinds[kind].type))
                continue;
            const bool changed = clear(*blueprint);
            // A failed write is reported and the loop goes on, so one bad file does not keep the
            // others from being cleared.
            if ((always || changed) && !blueprint->SaveToFile(path.c_str())) Fail(scope, CExoString(path.c_str()));
        }
    }
}

void ClearAreaEvents(const std::string& name, const ReferenceClearingScope& scope) {
    // The unique_ptr takes over the list and frees it on every way out. Without a resource manager
    // there is no list, and the step ends with nothing done.
    std::unique_ptr<CExoStringList> areas(g_pExoResMan ? g_pExoResMan->GetResOfType(kResTypeArea) : nullptr);
    if (!areas) return;
    TArea* open = scope.Viewer != nullptr ? scope.Viewer->GetArea() : nullptr;
    for (int32_t i = 0; i < areas->GetCount(); ++i) {
        const CExoString areaName = *areas->GetString(i);
        // The open area is changed through its live object and not through its file, so the
        // viewer's copy cannot later bring the reference back. The continue applies even when
        // nothing was cleared, which keeps this area from being read and written below.
        if (open != nullptr && Lower(open->ResRef.CopyToString()) == Lower(areaName)) {
            if (ClearAreaScripts(*open, name)) scope.Viewer->SetModified(true);
            continue;
        }
        auto area = std::make_unique<TArea>(nullptr, 2, 2, nullptr);
        if (!area->ReadGFF(areaName.Text(), false)) continue;
        // Only an area that lost a reference is written, to the work folder under its own name:
        // "C:\work" and "cave" give "C:\work\cave.are".
        if (!ClearAreaScripts(*area, name)) continue;
        const std::string path = std::string(scope.WorkFolder.Text() ? scope.WorkFolder.Text() : "") + "\\" +
                                 areaName.Text() + ".are";
        if (!area->WriteGFF(path.c_str())) Fail(scope, CExoString(path.c_str()));
    }
}

bool ClearDialogueScripts(TDialogueList& list, const std::string& name) {
    bool changed = false;
    for (int32_t i = 0; i < list.Count(); ++i) {
        SyncStruct* node = list.Get(i);
        // A list place may be null or have no dialogue attached; both are skipped before their
        // fields are touched.
        if (node == nullptr || !node->Dialogue) continue;
        changed |= ClearField(node->Dialogue->Active, name);
        changed |= ClearField(node->Dialogue->Script, name);
    }
    return changed;
}

void ClearConversationScripts(const std::string& name, const ReferenceClearingScope& scope) {
    plat::rtl::TStringList files;
    ListWorkFiles(scope, "*.dlg", files);
    for (int i = 0; i < files.Count(); ++i) {
        const std::string path = plat::rtl::ToAnsi(files.Get(i));
        // Reading and writing go by the bare name; the full path serves only the failure report.
        const CExoString conversation(BareName(path).c_str());
        TDataFile file;
        // Read from the work folder itself, without the offer of a newer backup.
        if (!ReadWorkFolderConversationFile(&file, conversation)) continue;
        // The two scripts that belong to the conversation as a whole come first, then those on the
        // nodes of both lists. All results are joined, so the file is written at most once.
        bool changed = ClearField(file.EndConversation, name);
        changed |= ClearField(file.EndConverAbort, name);
        changed |= ClearDialogueScripts(file.Entries, name);
        changed |= ClearDialogueScripts(file.Replies, name);
        if (changed && !WriteConversationFile(&file, conversation)) Fail(scope, CExoString(path.c_str()));
    }
}

}  // namespace

void ClearConversationReferences(const CExoString& name, const ReferenceClearingScope& scope) {
    ConversationPass pass{Lower(name)};
    // This pass runs outside the try below. An exception from it reaches the caller, and the
    // blueprints are then not touched.
    TGITFile::ProcessGitFiles(kGitLoadAll, nullptr, true, &ClearConversationInArea, &pass);
    static constexpr BlueprintKind kKinds[] = {{"*.UTC", 2027}, {"*.UTD", 2042}, {"*.UTP", 2044}};
    try {
        // The count must match the length of kKinds. The true asks for every loaded blueprint to
        // be written, whatever the lambda returns.
        ClearBlueprints(scope, kKinds, 3, true,
                        [&](TKRTemplate& blueprint) { return ClearBlueprintConversation(blueprint, pass.name); });
    } catch (const std::exception&) {
        // A blueprint that breaks off the pass leaves the others as they are; the deletion goes on.
    }
}

bool ClearScriptReferences(const CExoString& name, const ReferenceClearingScope& scope) {
    const std::string lower = Lower(name);
    // The steps capture this and the other locals by reference, which holds because all of them
    // run before the function returns.
    ConversationPass pass{lower};
    static constexpr BlueprintKind kKinds[] = {
        {"*.UTC", 2027}, {"*.UTD", 2042}, {"*.UTP", 2044}, {"*.UTT", 2032}, {"*.UTE", 2040}};
    // Keeping the steps in an array lets one try block guard each of them in turn, and the order
    // here is the order in which they run.
    const std::function<void()> steps[] = {
        [&] {
            // The module information is changed in memory only. The result of ClearField is
            // dropped, so nothing here records whether an event script was cleared.
            if (scope.ModuleInfo != nullptr)
                for (CResRef& script : scope.ModuleInfo->EventScripts) ClearField(script, lower);
        },
        [&] { ClearAreaEvents(lower, scope); },
        [&] { TGITFile::ProcessGitFiles(kGitLoadAll, nullptr, true, &ClearScriptsInArea, &pass); },
        [&] {
            ClearBlueprints(scope, kKinds, 5, false,
                            [&](TKRTemplate& blueprint) { return ClearBlueprintScripts(blueprint, lower); });
        },
        [&] { ClearConversationScripts(lower, scope); },
    };
    for (const std::function<void()>& step : steps) {
        try {
            step();
        } catch (const std::exception&) {
            // The exception does not say which file was being handled, so the work folder is
            // reported in its place. What earlier steps cleared stays cleared.
            Fail(scope, scope.WorkFolder);
            return false;
        }
    }
    // True means that no step broke off. Single files that could not be written were reported
    // through Failed and do not change this result.
    return true;
}
