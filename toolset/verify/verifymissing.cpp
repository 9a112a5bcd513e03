// The missing pass of the Build: the dependency collector follows the module information,
// the conversations and the blueprints of the module, and in the area walk every area; each
// new missing entry becomes a result line with the object that names it.
#include "verify/verifymodule.h"

#include <string>

#include "verify/verifymodule_internal.h"
#include "exobase/c2da.h"
#include "exobase/exobase.h"
#include "exobase/exostringlist.h"
#include "module/area.h"
#include "module/ifo.h"
#include "objects/creatureinstance.h"
#include "objects/displaynames.h"
#include "objects/gitfile.h"
#include "objects/placeableinstance.h"
#include "objects/ruletables.h"
#include "services/dlgprogress.h"
#include "services/tlkstrings.h"

using namespace verify;

namespace {

constexpr uint32_t kStrRefChecking = 67097;
constexpr uint32_t kStrRefConversations = 67099;
constexpr uint32_t kStrRefBlueprints = 67100;
constexpr uint32_t kStrRefMissingOfResource = 67104;
constexpr uint32_t kStrRefMissingOfPlaced = 67106;
constexpr uint32_t kStrRefAppearanceRowMissing = 114008;

// Whether the table has the row: a row past its end is one that a hak gone took with it.
bool HasRow(const C2DA* table, uint32_t row) { return table && row < static_cast<uint32_t>(table->m_nNumRows); }

}  // namespace

// Returns the line's text and fills the record beside it. A ParentIndex of -1 means the entry
// belongs to a resource of its own; other values are the object's place in an area, and then the
// record names the area, not the object.
CExoString MissingLineText(const TKRObjectDependencyMissing& entry, const CExoString& areaDisplayName,
                           const CExoString& areaResRef, VerifyReport& record) {
    const CExoString typeName = ResourceTypeDisplayName(static_cast<uint16_t>(entry.ParentType));
    const CExoString missingExt = ExoExtensionOfType(static_cast<uint16_t>(entry.Type & 0xFFFF));
    record.Kind = 1;
    record.Type = static_cast<int32_t>(entry.ParentType);
    if (entry.ParentIndex == -1) {
        record.Name = entry.ParentName;
        record.Index = -1;
        const CExoString ownerExt = ExoExtensionOfType(static_cast<uint16_t>(entry.ParentType));
        // A kind without a display name (the module information) is left out with the blank
        // that follows it, or the line would read "The  module.ifo".
        const CExoString talk = GetTlkString(kStrRefMissingOfResource);
        std::string format = talk.Text() ? talk.Text() : "";
        const size_t kind = format.find("%s ");
        if (typeName.IsEmpty() && kind != std::string::npos) {
            format.erase(kind, 3);
            // Erasing three characters takes out one placeholder and its blank, so the type name
            // is left out of the arguments as well; the other four keep their order.
            const std::string text = FormatTlkText(format, {entry.ParentName, ownerExt, entry.Name, missingExt});
            return CExoString(text.c_str(), static_cast<int>(text.size()));
        }
        return FormatTlkString(kStrRefMissingOfResource, typeName, entry.ParentName, ownerExt, entry.Name, missingExt);
    }
    record.Name = areaResRef;
    record.Index = entry.ParentIndex;
    return FormatTlkString(kStrRefMissingOfPlaced, areaDisplayName, typeName, entry.ParentIndex, entry.Name, missingExt);
}

void TdlgVerifyModule::CheckMissing() {
    stage = "missing";
    const VerifyOptions options = Options();
    SetStatus(kStrRefChecking);
    // One task for the conversations and one for each kind asked for, to match the AdvanceTask
    // call in each check: conversations and three kinds give 4.
    int count = options.missingConversations ? 1 : 0;
    for (bool kind : options.missingKinds) count += kind ? 1 : 0;
    progress->TaskCount = count;
    progress->CurrentTask = 0;
    progress->UpdateTotal();
    Pump();

    // The count is an index into missingEntries, so it goes back to zero together with the list.
    reportedMissing = 0;
    foundResources.Clear();
    DeleteListItems(&missingEntries);
    // Attaching again forgets what the collector saw in an earlier Build.
    dependencies->SetOutputLists(nullptr, nullptr);
    dependencies->SetOutputLists(&foundResources, &missingEntries);

    if (moduleInfo) dependencies->AddModuleScripts(CExoString("module"), *moduleInfo);
    // Reported after every step, so the lines show while the rest is still being followed.
    ReportNewMissing();

    if (options.missingConversations) {
        if (IsCancelled()) return;
        CheckConversationsMissing();
    }
    // Creatures, doors, encounters, items, placeables, sounds, stores, triggers, waypoints.
    constexpr int kOrder[kVerifyKindCount] = {kKindCreature,  kKindDoor,  kKindEncounter, kKindItem,    kKindPlaceable,
                                              kKindSound,     kKindStore, kKindTrigger,   kKindWaypoint};
    for (int kind : kOrder) {
        // Leaving here keeps both lists filled; actVerifyExecute empties them once the closing
        // steps run.
        if (IsCancelled()) return;
        if (options.missingKinds[kind]) CheckBlueprintsMissing(kVerifyKinds[kind]);
    }
}

void TdlgVerifyModule::CheckConversationsMissing() {
    if (IsCancelled()) return;
    std::unique_ptr<CExoStringList> names(ModuleResources(kTypeConversation));
    if (!names) return;
    AdvanceTask();
    progress->SetTaskRange(0, names->GetCount());
    SetTask(GetTlkString(kStrRefConversations));
    progress->SetTaskPosition(0);
    progress->UpdateTotal();
    Pump();
    for (int32_t i = 0; i < names->GetCount(); ++i) {
        dependencies->AddConversation(CResRef(*names->GetString(i)));
        progress->StepTask();
        // Three of every four, all but every fourth counting from the first.
        if (i % 4 != 3 && Pump()) break;
    }
    names.reset();
    // Reached after a break as well, so what was found before Cancel is still reported.
    ReportNewMissing();
}

// Same course as for the conversations, for one type. Messages are pumped on names 0, 4, 8 and so
// on, so Cancel is noticed after the first name and then after every fourth.
void TdlgVerifyModule::CheckBlueprintsMissing(uint16_t type) {
    if (IsCancelled()) return;
    std::unique_ptr<CExoStringList> names(ModuleResources(type));
    if (!names) return;
    AdvanceTask();
    progress->SetTaskRange(0, names->GetCount());
    SetTask(FormatTlkString(kStrRefBlueprints, ResourceTypeDisplayName(type)));
    progress->SetTaskPosition(0);
    progress->UpdateTotal();
    Pump();
    for (int32_t i = 0; i < names->GetCount(); ++i) {
        dependencies->AddBlueprint(*names->GetString(i), type);
        progress->StepTask();
        if (i % 4 == 0 && Pump()) break;
    }
    names.reset();
    ReportNewMissing();
}

// Returns false in every case, because following an area changes none of its instances; stop is
// set only when the Build was cancelled before the area began.
bool TdlgVerifyModule::CheckAreaMissing(TGITFile* instances, bool& stop) {
    if (IsCancelled()) {
        stop = true;
        return false;
    }
    if (Options().missingAreas) {
        TArea area(nullptr, 2, 2, nullptr);
        area.ReadGFF(currentAreaResRef.Text(), false);
        CExoString name;
        // When this gives no text, the name CheckArea read before the call stays.
        if (area.Name.GetText(EditingLanguage, name, 0)) currentAreaName = name;
        SetTask(currentAreaName);
        // Both or neither: an area without its instance file is followed by its resref.
        if (instances) dependencies->AddArea(CResRef(), &area, instances);
        else dependencies->AddArea(CResRef(currentAreaResRef), nullptr, nullptr);
    }
    ReportNewMissing();
    if (Options().missingAreas && instances) ReportMissingAppearances(*instances);
    return false;
}

// Looks for creatures and placeables whose appearance row lies beyond the end of the loaded table,
// as after a hak with more rows was taken away.
void TdlgVerifyModule::ReportMissingAppearances(TGITFile& instances) {
    if (!g_pTwoDimArrays) return;
    const struct {
        TInstanceList* list;
        uint16_t type;
        const C2DA* table;
        const char* tableName;
    } kinds[] = {
        {&instances.CreatureList, kTypeCreature, g_pTwoDimArrays->AppearanceTable, "appearance"},
        {&instances.PlaceableList, kTypePlaceable, g_pTwoDimArrays->PlaceablesTable, "placeables"},
    };
    for (const auto& kind : kinds) {
        // Without this test a table that is not there would make HasRow false for every object,
        // and each would be reported.
        if (!kind.table || !kind.table->m_bLoaded) continue;
        for (size_t i = 0; i < kind.list->size(); ++i) {
            TKRBase* object = (*kind.list)[i].get();
            // An empty slot is skipped but still counted, so i stays the object's position in the
            // instance list.
            if (!object) continue;
            uint32_t row = 0;
            if (TKRCreatureInstance* creature = object->AsCreature()) row = creature->Appearance;
            else if (TKRPlaceableInstance* placeable = object->AsPlaceable()) row = placeable->Appearance;
            else continue;
            // Rows count from zero: a table of 500 rows holds 0 to 499, and 500 is reported.
            if (HasRow(kind.table, row)) continue;
            auto record = std::make_unique<VerifyReport>();
            record->Kind = 1;
            record->Type = kind.type;
            record->Name = currentAreaResRef;
            // The index tells objects of one area with the same bad row apart, or AddLine would
            // fold their lines into one.
            record->Index = static_cast<int32_t>(i);
            AddLine(FormatTlkString(kStrRefAppearanceRowMissing, currentAreaName, ResourceTypeDisplayName(kind.type),
                                    static_cast<int32_t>(i), static_cast<int32_t>(row), kind.tableName),
                    std::move(record), false);
        }
    }
}

// reportedMissing remembers how far the list was reported: after 3 entries and growth to 5, the
// next call adds lines for indexes 3 and 4 alone. Null entries are passed over but counted.
void TdlgVerifyModule::ReportNewMissing() {
    for (; reportedMissing < missingEntries.size(); ++reportedMissing)
        if (const TKRObjectDependencyMissing* entry = missingEntries[reportedMissing]) AddMissingResult(*entry);
}

void TdlgVerifyModule::AddMissingResult(const TKRObjectDependencyMissing& entry) {
    auto record = std::make_unique<VerifyReport>();
    // Done in its own statement, because the record must be filled before it is moved; the area's
    // name and resref are used only for placed objects.
    const CExoString text = MissingLineText(entry, currentAreaName, currentAreaResRef, *record);
    AddLine(text, std::move(record), false);
}
