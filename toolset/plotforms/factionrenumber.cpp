/*
 * Keeps a table from the faction ids stored in the module's files to the ids in force after
 * removals, and rewrites those files through it. FactionIdMap is filled by Reset and brought up to
 * date by RecordRemoval once per removal, in the order they happen. RenumberModuleFactions then
 * runs the area files through a callback and the five kinds of blueprint through a loop, both
 * sharing one Pass that carries the map and the progress dialog. The map must be complete before
 * that run, and a run must not be repeated with the same map, since the files then already hold
 * the new ids.
 */
#include "plotforms/factionrenumber.h"

#include <memory>
#include <string>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "objects/encounterinstance.h"
#include "objects/encountertemplate.h"
#include "objects/gitfile.h"
#include "objects/placeableinstance.h"
#include "objects/placeabletemplate.h"
#include "objects/triggerinstance.h"
#include "objects/triggertemplate.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/forms.h"
#include "services/dlgprogress.h"
#include "services/fileservices.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"

void FactionIdMap::Reset(const std::vector<int32_t>& ids) { Reset(ids, ids); }

// Pairs the two lists by position; the surplus of the longer one is ignored, and a stored id that
// occurs twice keeps its last partner.
void FactionIdMap::Reset(const std::vector<int32_t>& stored, const std::vector<int32_t>& current) {
    current_.clear();
    for (size_t i = 0; i < stored.size() && i < current.size(); ++i) current_[stored[i]] = current[i];
}

// Both arguments are ids as numbered just before this removal, not the stored ones, so successive
// removals chain. Removing 5 with parent 7 gives target 6: entries at 5 go to 6, those at 6 drop
// to 5 and those at 7 drop to 6, where they meet the removed faction's members.
void FactionIdMap::RecordRemoval(int32_t removed, int32_t parent) {
    // The parent's id after the removal; a parent above the removed faction moves down too.
    int32_t target = parent < 0 ? kOrphanFactionTarget : parent;
    if (target > removed) --target;
    for (auto& [stored, current] : current_) {
        // Compares the current id, so factions merged into this one by an earlier removal move on
        // with it.
        if (current == removed) current = target;
        else if (current > removed) --current;
    }
}

// An id the table doesn't know comes back unchanged.
int32_t FactionIdMap::Map(int32_t stored) const {
    const auto found = current_.find(stored);
    return found == current_.end() ? stored : found->second;
}

// Also true for an empty table, as Map then changes nothing.
bool FactionIdMap::IsIdentity() const {
    for (const auto& [stored, current] : current_)
        if (stored != current) return false;
    return true;
}

namespace {

constexpr uint32_t kPlacedObjectsTitle = 67107;
constexpr uint32_t kProgressText = 83837;  // name, position, maximum

// Borrows the map and the dialog; both must outlive the pass.
struct Pass {
    const FactionIdMap* map;
    TdlgProgress* progress;
    int position = 0;
    int maximum = 0;
};

// Empty when the base object or its alias list doesn't exist, in which case ListWorkFiles adds no
// files.
CExoString WorkFolder() {
    if (!g_pExoBase || !g_pExoBase->Aliases) return CExoString();
    return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
}

void ListWorkFiles(const char* mask, plat::rtl::TStringList& files) {
    const CExoString folder = WorkFolder();
    if (!folder.IsEmpty()) FindFilesRecursive(folder, CExoString(mask), files, false, kAllFileAttributes);
}

void ShowProgress(Pass& pass, const CExoString& name) {
    pass.progress->SetTaskText(FormatTlkString(kProgressText, name, pass.position, pass.maximum));
}

void StepProgress(Pass& pass) {
    ++pass.position;
    pass.progress->StepTask();
    // Painting and passing messages at every file would cost more than the renumbering.
    pass.progress->Refresh();
}

// Converts through int32_t, the type of the map, and back to whatever type the field has.
template <class Data, class Field> void MapField(const FactionIdMap& map, Field& field) {
    field = static_cast<Field>(map.Map(static_cast<int32_t>(field)));
}

// The callback of the pass over the areas.
bool RenumberInstances(void* userData, TGITFile* file, CExoStringList*, bool&) {
    Pass& pass = *static_cast<Pass*>(userData);
    CResRef area;
    file->GetAreaResRef(area);
    ShowProgress(pass, area.CopyToString());
    const FactionIdMap& map = *pass.map;
    for (auto& object : file->CreatureList)
        if (TKRCreatureInstance* creature = object->AsCreature()) MapField<TKRCreature>(map, creature->FactionID);
    for (auto& object : file->EncounterList)
        if (TKREncounterInstance* encounter = object->AsEncounter()) MapField<TKREncounter>(map, encounter->Faction);
    for (auto& object : file->DoorList)
        if (TKRDoorInstance* door = object->AsDoor()) MapField<TKRDoor>(map, door->Faction);
    for (auto& object : file->PlaceableList)
        if (TKRPlaceableInstance* placeable = object->AsPlaceable()) MapField<TKRPlaceable>(map, placeable->Faction);
    for (auto& object : file->TriggerList)
        if (TKRTriggerInstance* trigger = object->AsTrigger()) MapField<TKRTrigger>(map, trigger->Faction);
    StepProgress(pass);
    // True as soon as one of the five lists has an entry, whether or not an id changed.
    return !file->CreatureList.empty() || !file->EncounterList.empty() || !file->DoorList.empty() ||
           !file->PlaceableList.empty() || !file->TriggerList.empty();
}

struct BlueprintKind {
    const char* mask;
    uint32_t title;
    int32_t type;
};

void MapBlueprint(const FactionIdMap& map, TKRTemplate& blueprint) {
    if (TKRCreatureTemplate* creature = blueprint.AsCreature()) MapField<TKRCreature>(map, creature->FactionID);
    else if (TKREncounterTemplate* encounter = blueprint.AsEncounter()) MapField<TKREncounter>(map, encounter->Faction);
    else if (TKRDoorTemplate* door = blueprint.AsDoor()) MapField<TKRDoor>(map, door->Faction);
    else if (TKRPlaceableTemplate* placeable = blueprint.AsPlaceable()) MapField<TKRPlaceable>(map, placeable->Faction);
    else if (TKRTriggerTemplate* trigger = blueprint.AsTrigger()) MapField<TKRTrigger>(map, trigger->Faction);
}

// The numbers are positions in the kinds table of RenumberBlueprints, so the two must keep the
// same order; 4, the triggers, falls to the default.
std::unique_ptr<TKRTemplate> NewBlueprint(int kind) {
    switch (kind) {
    case 0: return std::make_unique<TKRCreatureTemplate>();
    case 1: return std::make_unique<TKREncounterTemplate>();
    case 2: return std::make_unique<TKRDoorTemplate>();
    case 3: return std::make_unique<TKRPlaceableTemplate>();
    default: return std::make_unique<TKRTriggerTemplate>();
    }
}

void RenumberBlueprints(Pass& pass) {
    const BlueprintKind kinds[] = {
        {"*.UTC", 6585, 2027}, {"*.UTE", 7367, 2040}, {"*.UTD", 7366, 2042},
        {"*.UTP", 7369, 2044}, {"*.UTT", 7371, 2032},
    };
    for (int kind = 0; kind < 5; ++kind) {
        plat::rtl::TStringList files;
        ListWorkFiles(kinds[kind].mask, files);
        ++pass.progress->CurrentTask;
        pass.progress->UpdateTotal();
        pass.progress->SetTitle(GetTlkString(kinds[kind].title));
        pass.progress->SetTaskRange(0, files.Count());
        // The Pass still holds the counts of the previous task, so both are set again for each
        // kind.
        pass.position = 0;
        pass.maximum = files.Count();
        for (int i = 0; i < files.Count(); ++i) {
            const std::string path = plat::rtl::ToAnsi(files.Get(i));
            const size_t slash = path.find_last_of("\\/");
            const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            ShowProgress(pass, CExoString(name.c_str()));
            // Cuts at the last dot only, so "a.b.utc" gives "a.b".
            const std::string resRef = name.substr(0, name.find_last_of('.'));
            std::unique_ptr<TKRTemplate> blueprint = NewBlueprint(kind);
            // A name too long for a resource reference, or a blueprint that fails to load, leaves
            // its file untouched but still counts as a step.
            if (resRef.size() <= CResRef::kMaxLength && blueprint->Load(resRef.c_str(), kinds[kind].type)) {
                MapBlueprint(*pass.map, *blueprint);
                blueprint->SaveToFile(path.c_str());
            }
            StepProgress(pass);
        }
    }
}

}  // namespace

void RenumberModuleFactions(plat::ui::TWinControl* owner, const FactionIdMap& map) {
    TMousePtr waitCursor;
    auto progress = std::make_unique<TdlgProgress>(owner, true);
    // One task for the areas plus one for each of the five blueprint kinds.
    progress->TaskCount = 6;
    progress->ShowCancel(false);
    progress->Show();
    Pass pass{&map, progress.get()};
    plat::rtl::TStringList areas;
    // This list only supplies the count for the progress range; ProcessGitFiles does the walk over
    // the areas itself.
    ListWorkFiles("*.git", areas);
    progress->SetTitle(GetTlkString(kPlacedObjectsTitle));
    progress->SetTaskRange(0, areas.Count());
    pass.maximum = areas.Count();
    TGITFile::ProcessGitFiles(0, nullptr, true, &RenumberInstances, &pass);
    RenumberBlueprints(pass);
    // Comes last, after the blueprints have been written to the folder.
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
}
