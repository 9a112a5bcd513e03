// Pushes a blueprint's data into the placed objects made from it: in the open area or in every
// area of the module, optionally into items held in inventories, and optionally only into the
// instances the designer ticks area by area. Made on the stack for one update; records no undo
// step.
#pragma once
#include <cstdint>
#include <vector>

#include "exobase/exostring.h"

class CExoStringList;
class TdlgProgress;
class TGITFile;
class TKRCreature;
class TKRCreatureInstance;
class TKRDoor;
class TKRDoorInstance;
class TKREncounter;
class TKREncounterInstance;
class TKRItem;
class TKRItemInstance;
class TKRPlaceable;
class TKRPlaceableInstance;
class TKRSound;
class TKRSoundInstance;
class TKRStore;
class TKRStoreInstance;
class TKRTrigger;
class TKRTriggerInstance;
class TKRWaypoint;
class TKRWaypointInstance;

namespace plat::ui {
class TForm;
class TWinControl;
}  // namespace plat::ui

class TKRInstanceUpdater {
public:
    // Talk-table texts of the questions, the selection dialog and the messages.
    static constexpr uint32_t kAskAllAreasText = 67189;
    static constexpr uint32_t kAskContainersText = 67191;
    static constexpr uint32_t kAskSelectText = 67194;
    static constexpr uint32_t kQuestionCaption = 63391;
    static constexpr uint32_t kDoneText = 67196;
    static constexpr uint32_t kDoneCaption = 67198;
    static constexpr uint32_t kProgressTitle = 53301;
    static constexpr uint32_t kSelectCaption = 67179;
    static constexpr uint32_t kSelectInstructions = 67185;
    static constexpr uint32_t kAreaReportText = 67197;
    static constexpr uint32_t kNameColumnTitle = 154;
    static constexpr uint32_t kTagColumnTitle = 7123;
    // MB_YESNOCANCEL | MB_ICONQUESTION, and MB_OK | MB_ICONINFORMATION.
    static constexpr unsigned kQuestionFlags = 0x23;
    static constexpr unsigned kMessageFlags = 0x40;

    // Without an owner form: boxes hide the preview window.
    TKRInstanceUpdater();
    // With an owner form: boxes hide a given form (the progress window, for the area reports).
    explicit TKRInstanceUpdater(plat::ui::TForm* ownerForm);
    ~TKRInstanceUpdater();
    TKRInstanceUpdater(const TKRInstanceUpdater&) = delete;
    TKRInstanceUpdater& operator=(const TKRInstanceUpdater&) = delete;

    // Each makes the given instance the one prototype; it stays the caller's.
    void SetCreature(TKRCreatureInstance* prototype);
    void SetDoor(TKRDoorInstance* prototype);
    void SetEncounter(TKREncounterInstance* prototype);
    void SetItem(TKRItemInstance* prototype);
    void SetPlaceable(TKRPlaceableInstance* prototype);
    void SetSound(TKRSoundInstance* prototype);
    void SetStore(TKRStoreInstance* prototype);
    void SetTrigger(TKRTriggerInstance* prototype);
    void SetWaypoint(TKRWaypointInstance* prototype);

    // Asks the questions and updates. `openArea` is the instance file of the open area, or null
    // when none is open: then "open area only" changes nothing, and "every area" processes the
    // area files of the work directory.
    void Run(TGITFile* openArea);
    // Builds the prototype from the saved blueprint (either blueprint type of a kind), runs and
    // deletes it. A blueprint that cannot be loaded is reported and nothing is asked.
    void UpdateFromBlueprint(plat::ui::TWinControl* ownerWindow, TGITFile* openArea, uint32_t blueprintType,
                             const CResRef& resRef);

    // The three questions; false on Cancel (or a closed box).
    bool AskAllAreas(bool& allAreas);
    bool AskIncludeContainers(bool& include);
    bool AskSelectInstances(bool& select);
    // One area: true when it changed. `userList` is passed through by the walk and not used.
    bool UpdateArea(TGITFile* file, CExoStringList* userList, bool& stop);

    // One list of one kind: the number of instances updated.
    int UpdateInstanceList(plat::ui::TWinControl* ownerWindow, const std::vector<TKRCreatureInstance*>& instances,
                           const TKRCreature& prototype);
    int UpdateInstanceList(plat::ui::TWinControl* ownerWindow, const std::vector<TKRDoorInstance*>& instances,
                           const TKRDoor& prototype);
    int UpdateInstanceList(plat::ui::TWinControl* ownerWindow, const std::vector<TKREncounterInstance*>& instances,
                           const TKREncounter& prototype);
    int UpdateInstanceList(plat::ui::TWinControl* ownerWindow, const std::vector<TKRItemInstance*>& instances,
                           const TKRItem& prototype);
    int UpdateInstanceList(plat::ui::TWinControl* ownerWindow, const std::vector<TKRPlaceableInstance*>& instances,
                           const TKRPlaceable& prototype);
    int UpdateInstanceList(plat::ui::TWinControl* ownerWindow, const std::vector<TKRSoundInstance*>& instances,
                           const TKRSound& prototype);
    int UpdateInstanceList(plat::ui::TWinControl* ownerWindow, const std::vector<TKRStoreInstance*>& instances,
                           const TKRStore& prototype);
    int UpdateInstanceList(plat::ui::TWinControl* ownerWindow, const std::vector<TKRTriggerInstance*>& instances,
                           const TKRTrigger& prototype);
    int UpdateInstanceList(plat::ui::TWinControl* ownerWindow, const std::vector<TKRWaypointInstance*>& instances,
                           const TKRWaypoint& prototype);

    TGITFile* openAreaFile = nullptr;  // not owned; set only inside Run
    CResRef blueprintResRef;
    uint32_t resourceType = 0xFFFF;
    uint8_t includeContainers = 1;
    uint8_t selectInstances = 0;
    uint8_t hasOwnerForm = 0;
    uint8_t cancelled = 0;
    plat::ui::TWinControl* owner = nullptr;  // not owned
    TdlgProgress* progress = nullptr;        // owned while an every-area walk runs
    CExoString areaName;
    // At most one is set; not owned unless UpdateFromBlueprint made it.
    TKRCreatureInstance* creaturePrototype = nullptr;
    TKRDoorInstance* doorPrototype = nullptr;
    TKREncounterInstance* encounterPrototype = nullptr;
    TKRItemInstance* itemPrototype = nullptr;
    TKRPlaceableInstance* placeablePrototype = nullptr;
    TKRSoundInstance* soundPrototype = nullptr;
    TKRStoreInstance* storePrototype = nullptr;
    TKRTriggerInstance* triggerPrototype = nullptr;
    TKRWaypointInstance* waypointPrototype = nullptr;

private:
    void ClearPrototypes();
    // The box of a question or a message: with an owner form through the box that hides
    // `hide`, without one through the box that hides the preview window.
    int ShowBox(const CExoString& text, uint32_t caption, unsigned flags, plat::ui::TForm* hide);
    template <class Instance, class Data>
    int UpdateList(plat::ui::TWinControl* ownerWindow, const std::vector<Instance*>& instances, const Data& prototype);
    // After OK in a selection dialog.
    void ReportArea();
};
