// What one resource of the open module depends on: the collector walks a script, area,
// blueprint, conversation, plot file or the module information and sorts every resource it
// names into found (its file lies in the module's work folder), missing (no source has it) or
// neither (game data and hak paks, not recorded), with the object that named each missing one.
// Scripts are followed into their includes, and the module's own scripts can be compiled in one
// batch so that their compiled files are checked too. The collector holds no form.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "exobase/exostring.h"
#include "plat/rtl/strings.h"

class TArea;
class TGITFile;
class TIFO;
class TKRBase;
class TKRContainer;
class TKRCreature;
class TKRDoor;
class TKREncounter;
class TKRItem;
class TKRItemGenerator;
class TKRPlaceable;
class TKRSound;
class TKRStore;
class TKRTrigger;

// One missing resource with the object that named it.
struct TKRObjectDependencyMissing {
    int32_t ParentIndex = -1;  // index in the referring object's instance list, -1 for none
    CExoString ParentName;     // empty for a placed object
    uint32_t ParentType = 0xFFFF;
    CExoString Name;
    uint32_t Type = 0xFFFF;
};

// Missing records; the list's owner frees them (DeleteListItems).
using TMissingList = std::vector<TKRObjectDependencyMissing*>;

// Stored, never called by the collector itself.
using DependencyCallback = void (*)(void* owner);

class TKRObjectDependencies {
public:
    static constexpr uint16_t kNoType = 0xFFFF;

    // Takes the "WORKTEMP" folder of the module open now.
    TKRObjectDependencies();
    // Never frees the output lists or their records.
    ~TKRObjectDependencies();
    TKRObjectDependencies(const TKRObjectDependencies&) = delete;
    TKRObjectDependencies& operator=(const TKRObjectDependencies&) = delete;

    // With false, a resource already in the missing list is not recorded again.
    void SetReportEveryReference(bool report) { reportEveryReference = report; }
    // Whether the missing list is kept in name order (ignoring case) or in discovery order.
    void SetSorted(bool sorted);
    void SetCallback(DependencyCallback callback, void* owner);
    // A folder whose files the found list takes as well as the work folder's: the folder a
    // single file is imported from, whose files travel with it.
    void SetImportFolder(const CExoString& folder) { importFolder = folder; }
    // A non-null found list clears the compile queue; a non-null missing list clears the
    // index of missing names. Neither list is owned.
    void SetOutputLists(plat::rtl::TStringList* found, TMissingList* missing);

    // The top-level entry for one resource: false when it is unset, a list is null or no
    // source has it (then one missing record without a parent name). The found list's
    // Sorted and Duplicates settings are the caller's again afterwards.
    bool Collect(const CResRef& resRef, uint16_t type, TMissingList* missing, plat::rtl::TStringList* found);
    // Follows one resource by its type.
    void AddResource(const CResRef& resRef, uint16_t type);
    // `area` and `instances` are both given (loaded) or both null.
    void AddArea(const CResRef& resRef, TArea* area, TGITFile* instances);
    void AddConversation(const CResRef& resRef);
    void AddBlueprint(const CExoString& name, uint16_t type);
    // Checks the module's event scripts without following them.
    void AddModuleScripts(const CExoString& name, const TIFO& info);
    // Follows one script: scans it for includes and, for a module script named by an object
    // (not an include line), queues it for compilation in the mode of its first reference.
    void AddScript(const CResRef& resRef, bool conditional, bool include);
    // Follows the include lines of script text.
    void AddIncludes(const std::vector<std::string>& lines);
    // Compiles the queued scripts into the work folder and checks their compiled files.
    void CompileScripts();

    // Exact (case-sensitive) linear scans; -1 when absent.
    int FindFound(const CExoString& name, uint16_t type) const;
    int FindMissing(const CExoString& name, uint16_t type) const;

    // The compile queue: script names, each with 1 (condition script) or 0 as its object.
    const plat::rtl::TStringList& CompileQueue() const { return compileQueue; }
    const CExoString& WorkDirectory() const { return workDirectory; }

private:
    struct Parent {
        int32_t index;
        uint16_t type;
        CExoString name;
    };
    // Saves the current parent and makes the object the parent; Leave restores the saved one.
    Parent Enter(const CExoString& name, uint16_t type);
    void Leave(const Parent& saved);

    void CheckResource(const CExoString& name, uint16_t type);
    void CheckResource(const CResRef& resRef, uint16_t type);
    void AddMissing(const CExoString& name, uint16_t type);
    bool InWorkDirectory(const CExoString& name, uint16_t type) const;
    void AddFound(const CExoString& name, uint16_t type);

    void AddPlot(const CResRef& resRef, uint16_t type);
    void AddPortrait(const CResRef& resRef);
    bool IsStandardPortrait(const CExoString& name) const;
    void AddInventory(const TKRContainer& inventory);
    // An item, creature or item generator reference with its older blueprint form as fallback.
    void AddBlueprintOrFallback(const CResRef& resRef, uint16_t type, uint16_t olderType);
    void AddAreaInstances(TGITFile& instances);
    void AddInstanceFile(const CResRef& resRef);
    void FollowInstance(TKRBase& object);

    void AddScriptRef(const CResRef& resRef) { AddScript(resRef, false, false); }
    void FollowCreature(const TKRCreature& creature, bool blueprintForm);
    void FollowDoor(const TKRDoor& door);
    void FollowPlaceable(const TKRPlaceable& placeable, bool blueprintForm);
    void FollowEncounter(const TKREncounter& encounter);
    void FollowItem(const TKRItem& item, bool blueprintForm);
    void FollowStore(const TKRStore& store, bool blueprintForm);
    void FollowTrigger(const TKRTrigger& trigger);
    void FollowSound(const TKRSound& sound);
    void FollowItemGenerator(const TKRItemGenerator& generator);

    plat::rtl::TStringList* foundList = nullptr;  // not owned
    plat::rtl::TStringList missingNames;          // parallel to the records this collector added
    TMissingList* missingList = nullptr;          // not owned, nor its records
    plat::rtl::TStringList compileQueue;
    bool reportEveryReference = true;
    int32_t currentParentIndex = -1;
    uint16_t currentParentType = kNoType;
    CExoString currentParentName;
    CExoString workDirectory;
    CExoString importFolder;
    DependencyCallback callback = nullptr;
    void* callbackOwner = nullptr;  // not owned

    // Blueprints being followed and scripts being scanned in the current walk: a reference
    // back to one of them is checked but not followed again, so cycles end.
    std::set<std::pair<std::string, uint16_t>> blueprintsInProgress;
    std::set<std::string> scriptsInProgress;
};

// Frees every record of the list (null entries skipped) and empties it; null is ignored.
void DeleteListItems(TMissingList* list);
// A new list of the records' names, each with its type as object, in list order; the caller
// owns it. Empty for a null list.
plat::rtl::TStringList* MakeResourceStringList(const TMissingList* list);
