// The placed objects of one area, its audio settings and its local variables, kept on disk as
// the area's instance file (GFF "GIT ") and comment file ("GIC "), whose lists pair element by
// element. An instance file loads every list as objects, or in a partial mode only some of
// them, copying the others through unchanged when it is saved; module-wide passes run a
// callback over the placed objects of every area of the open module.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"
#include "module/area.h"
#include "veymath/vector.h"
// Edits with undo.
#include <unordered_set>

#include "module/useraction.h"
#include "veymath/quaternion.h"

class CExoStringList;
class CResGFF;
struct CResList;
struct CResStruct;
class Scene;
class TInstanceViewerLink;
class TKRBase;
class TKRScriptVariableTable;
// Edits with undo.
class TKRCreatureInstance;
class TKRDoorInstance;
class TKREncounterInstance;
class TKREncounterSpawnPoint;
class TKRItemInstance;
class TKRPlaceableInstance;
class TKRSoundInstance;
class TKRStoreInstance;
class TKRTemplate;
class TKRTriggerInstance;
class TKRWaypointInstance;
// Used by the area-wide operations.
class TdlgProgress;

// The area audio block of an instance file.
using AreaAudio = TAreaAudio;

// The placed objects of one kind, in file order; the list owns them.
using TInstanceList = std::vector<std::unique_ptr<TKRBase>>;

// Instance kind codes, as the module contents tree and the area viewer name kinds.
enum TInstanceKind : int32_t {
    kInstanceCreature = 1,
    kInstanceItem = 2,
    kInstanceEncounter = 4,
    kInstanceTrigger = 5,
    kInstanceWaypoint = 6,
    kInstanceDoor = 8,
    kInstancePlaceable = 9,
    kInstanceStore = 12,
    kInstanceSound = 15,
};

// Load modes: 0 every list as objects; 1 doors and triggers as objects, waypoints without
// models, the rest passed through; 15 encounters only. The single-list codes set one list.
enum TGITLoadMode : int32_t {
    kGitLoadAll = 0,
    kGitLoadDoorsAndTriggers = 1,
    kGitCreaturesFull = 2,
    kGitCreaturesPass = 3,
    kGitItemsFull = 5,
    kGitItemsPass = 6,
    kGitTriggersFull = 7,
    kGitTriggersPass = 8,
    kGitWaypointsFull = 9,
    kGitWaypointsPass = 10,
    kGitSoundsFull = 11,
    kGitSoundsPass = 12,
    kGitEncountersFull = 13,
    kGitEncountersPass = 14,
    kGitLoadEncounters = 15,
    kGitDoorsFull = 16,
    kGitDoorsPass = 17,
    kGitPlaceablesFull = 18,
    kGitPlaceablesPass = 19,
    kGitStoresFull = 21,
    kGitStoresPass = 22,
};

class TGITFile;

// Run by the module-wide passes on each area's instance file: true when it changed the file.
// The user list is the caller's, passed through unchanged (may be null); setting `stop` ends
// the pass before the next area.
using GitFileCallback = bool (*)(void* userData, TGITFile* file, CExoStringList* userList, bool& stop);

class TGITFile {
public:
    static constexpr uint16_t kInstanceType = 2023;  // "git"
    static constexpr uint16_t kCommentType = 2046;   // "gic"
    static constexpr uint32_t kAreaPropertiesStructId = 100;

    // Handlers of one list: (instance document, instance list, comment list, comment document or
    // null, entry count) to load; (instance document, new instance list, new comment list,
    // comment document) to save.
    using LoadHandler = void (TGITFile::*)(CResGFF*, CResList*, CResList*, CResGFF*, uint32_t);
    using SaveHandler = void (TGITFile::*)(CResGFF*, CResList*, CResList*, CResGFF*);
    struct ListHandlers {
        LoadHandler Load = nullptr;
        SaveHandler Save = nullptr;
    };
    // The order of the handler pairs.
    enum ListSlot : int {
        kSlotCreature = 0,
        kSlotDoor,
        kSlotEncounter,
        kSlotItem,
        kSlotPlaceable,
        kSlotSound,
        kSlotStore,
        kSlotTrigger,
        kSlotWaypoint,
        kSlotCount
    };

    // Empty lists and variables, no documents, audio 0 but MusicDelay 5000, load mode 0. Neither
    // the viewer nor the scene is owned; either may be null.
    TGITFile(TInstanceViewerLink* viewer, Scene* scene);
    ~TGITFile();
    TGITFile(const TGITFile&) = delete;
    TGITFile& operator=(const TGITFile&) = delete;

    // Destroys the objects of the nine lists and those kept for redo, frees the loaded
    // documents, empties the area resref and the variables. The audio block, the load mode, the
    // objects kept for undo and the move snapshot stay.
    void Clear();

    // False, and nothing changes, while loaded documents are held (after a partial load, until
    // the next Load or Clear).
    bool SetLoadMode(int32_t mode);
    // Reads the area's instance and comment files through the resource manager. Without an
    // instance file the lists stay empty and the area resref "".
    void Load(const CExoString& areaName);
    // Writes the instance file (extension replaced by ".GIT") and then the comment file
    // (".GIC"); true when the instance file was written. In a partial mode the passed-through
    // lists are copied from the loaded documents, which stay held for further saves.
    bool Save(const CExoString& path);
    // Destroys every object kept for redo and empties that list.
    void DeletePendingInstances();

    void ReadAreaProperties(CResGFF* gff, CResStruct* owner);
    void WriteAreaProperties(CResGFF* gff, CResStruct* owner);

    // Load handlers.
    void LoadCreatureInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic, uint32_t count);
    void LoadDoorInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic, uint32_t count);
    void LoadEncounterInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic, uint32_t count);
    void LoadItemInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic, uint32_t count);
    void LoadPlaceableInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic, uint32_t count);
    void LoadSoundInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic, uint32_t count);
    void LoadStoreInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic, uint32_t count);
    void LoadTriggerInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic, uint32_t count);
    void LoadWaypointInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic, uint32_t count,
                               bool buildModels);
    void LoadWaypointInstancesWithModels(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic,
                                         uint32_t count);
    void LoadWaypointInstancesWithoutModels(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic,
                                            uint32_t count);

    // Save handlers from the objects.
    void SaveCreatureInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);
    void SaveDoorInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);
    void SaveEncounterInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);
    void SaveItemInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);
    void SavePlaceableInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);
    void SaveSoundInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);
    void SaveStoreInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);
    void SaveTriggerInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);
    void SaveWaypointInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);

    // Pass-through save handlers: the loaded list's entries, read and written again one by one.
    void CopyCreatureInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);
    void CopyDoorInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);
    void CopyEncounterInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);
    void CopyItemInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);
    void CopyPlaceableInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);
    void CopySoundInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);
    void CopyStoreInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);
    void CopyTriggerInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);
    void CopyWaypointInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic);

    // The list of a kind code; null for any other code.
    TInstanceList* GetInstanceList(int32_t kind);
    // The list of a blueprint resource type (UT or BT form; waypoints 2058 only); null otherwise.
    TInstanceList* GetInstanceListByResType(uint16_t resourceType);
    void GetAreaResRef(CResRef& resRef) const { resRef = AreaResRef; }
    void GetAreaAudio(AreaAudio& audio) const { audio = Audio; }
    void SetAreaAudio(const AreaAudio& audio) { Audio = audio; }
    TInstanceViewerLink* GetViewer() const { return Viewer; }
    Scene* GetScene() const { return OwnerScene; }
    // Whether loaded documents are held for the passed-through lists.
    bool HoldsLoadedDocuments() const { return LoadedGit != nullptr; }

    // Runs the callback on every area of the open module (the "*.git" files of the work
    // directory): the open area on the viewer's live file, saved whenever the callback reports
    // a change; the others loaded into a temporary file in the mode, saved only with the save
    // flag. An area whose load or callback throws is given up; the pass goes on. Without
    // `liveOpenArea` the open area is read from its saved file like the others, so that a pass
    // leaves the view's unsaved changes where they are.
    static void ProcessGitFiles(int32_t mode, CExoStringList* userList, bool save, GitFileCallback callback,
                                void* userData, bool liveOpenArea = true);
    // The same for one area of the work directory; a name holding path characters is refused.
    static void ProcessGitFile(const CResRef& area, int32_t mode, CExoStringList* userList, bool save,
                               GitFileCallback callback, void* userData);

    // ---- Edits with undo. Each undoable edit is one user action of step pairs; a step names the
    // very object, so removed objects stay alive, hidden, in a keep list until no action can
    // bring them back. An object is in exactly one place: its kind's list (a spawn point in its
    // encounter's list), KeptForUndo or KeptForRedo. The area's owner clears the undo manager
    // before the file goes away.

    // Pushes a new action for this file: the objects kept for redo destroyed, the area's redo
    // tiles purged, the kept objects and tiles aged, the push, the undo count stored in the
    // viewer. Takes the action over. Without an undo manager the file keeps the action itself
    // until the next one.
    void RecordAction(TUserAction* action);
    // The newest action of the undo stack, for an edit that continues it; an empty one is pushed
    // first when the stack is empty.
    TUserAction* NewestAction();
    // Every object kept for undo one action older, from the last to the first; those older
    // than the undo depth are destroyed. Run by the area before each push and each redo.
    void AgeKeptInstances();
    // Every object kept for undo one action younger, not below 0; run after each undo.
    void RejuvenateKeptInstances();

    // The steps, per kind. Insert with an action records an add (the file takes the new object
    // over); without one it is a replay that takes the object back from KeptForRedo (fromRedo
    // non-zero) or KeptForUndo and appends it at the end of its list. Remove takes the object
    // out into KeptForUndo, recording a delete when given an action; Retract (the undo of an
    // add) takes it out into KeptForRedo and records nothing. The module contents tree is told.
    void InsertCreatureInstance(TKRCreatureInstance* object, int fromRedo, TUserAction* action);
    void RemoveCreatureInstance(TKRCreatureInstance* object, TUserAction* action);
    void RetractCreatureInstance(TKRCreatureInstance* object, TUserAction* action);
    void InsertDoorInstance(TKRDoorInstance* object, int fromRedo, TUserAction* action);
    void RemoveDoorInstance(TKRDoorInstance* object, TUserAction* action);
    void RetractDoorInstance(TKRDoorInstance* object, TUserAction* action);
    void InsertEncounterInstance(TKREncounterInstance* object, int fromRedo, TUserAction* action);
    void RemoveEncounterInstance(TKREncounterInstance* object, TUserAction* action);
    void RetractEncounterInstance(TKREncounterInstance* object, TUserAction* action);
    void InsertItemInstance(TKRItemInstance* object, int fromRedo, TUserAction* action);
    void RemoveItemInstance(TKRItemInstance* object, TUserAction* action);
    void RetractItemInstance(TKRItemInstance* object, TUserAction* action);
    void InsertPlaceableInstance(TKRPlaceableInstance* object, int fromRedo, TUserAction* action);
    void RemovePlaceableInstance(TKRPlaceableInstance* object, TUserAction* action);
    void RetractPlaceableInstance(TKRPlaceableInstance* object, TUserAction* action);
    void InsertSoundInstance(TKRSoundInstance* object, int fromRedo, TUserAction* action);
    void RemoveSoundInstance(TKRSoundInstance* object, TUserAction* action);
    void RetractSoundInstance(TKRSoundInstance* object, TUserAction* action);
    void InsertStoreInstance(TKRStoreInstance* object, int fromRedo, TUserAction* action);
    void RemoveStoreInstance(TKRStoreInstance* object, TUserAction* action);
    void RetractStoreInstance(TKRStoreInstance* object, TUserAction* action);
    void InsertTriggerInstance(TKRTriggerInstance* object, int fromRedo, TUserAction* action);
    void RemoveTriggerInstance(TKRTriggerInstance* object, TUserAction* action);
    void RetractTriggerInstance(TKRTriggerInstance* object, TUserAction* action);
    void InsertWaypointInstance(TKRWaypointInstance* object, int fromRedo, TUserAction* action);
    void RemoveWaypointInstance(TKRWaypointInstance* object, TUserAction* action);
    void RetractWaypointInstance(TKRWaypointInstance* object, TUserAction* action);
    // Spawn points never touch the tree; replayed ones first show their encounter in the viewer
    // (alone selected, the polygon being edited, object selection mode).
    void InsertSpawnPoint(TKREncounterSpawnPoint* point, int fromRedo, TUserAction* action);
    void RemoveSpawnPoint(TKREncounterSpawnPoint* point, TUserAction* action);
    void RetractSpawnPoint(TKREncounterSpawnPoint* point, TUserAction* action);

    // Placing from a blueprint in the file's scene: the new object as one new action.
    TKRCreatureInstance* AddCreatureInstance(TKRTemplate* blueprint, Vector position, Quaternion orientation);
    TKREncounterInstance* AddEncounterInstance(TKRTemplate* blueprint, Vector position, Quaternion orientation);
    TKRItemInstance* AddItemInstance(TKRTemplate* blueprint, Vector position, Quaternion orientation);
    TKRPlaceableInstance* AddPlaceableInstance(TKRTemplate* blueprint, Vector position, Quaternion orientation);
    TKRSoundInstance* AddSoundInstance(TKRTemplate* blueprint, Vector position, Quaternion orientation);
    TKRStoreInstance* AddStoreInstance(TKRTemplate* blueprint, Vector position, Quaternion orientation);
    TKRTriggerInstance* AddTriggerInstance(TKRTemplate* blueprint, Vector position, Quaternion orientation);
    TKRWaypointInstance* AddWaypointInstance(TKRTemplate* blueprint, Vector position, Quaternion orientation);
    // With `append` the door joins the newest action (the edit in progress) and nothing is pushed
    // but an empty action on an empty stack.
    TKRDoorInstance* AddDoorInstance(TKRTemplate* blueprint, bool append, Vector position, Quaternion orientation);
    // A new spawn point of a placed encounter of this file as one new action; nothing otherwise.
    void AddSpawnPoint(TKREncounterInstance* encounter, Vector position, Quaternion orientation);

    // Pasting an existing object, which the file takes over: a new action, or a step of the
    // newest one. Nothing for null or for an object the file already holds.
    void AddCreatureInstanceUndoable(TKRCreatureInstance* object, bool newAction);
    void AddDoorInstanceUndoable(TKRDoorInstance* object, bool newAction);
    void AddEncounterInstanceUndoable(TKREncounterInstance* object, bool newAction);
    void AddItemInstanceUndoable(TKRItemInstance* object, bool newAction);
    void AddPlaceableInstanceUndoable(TKRPlaceableInstance* object, bool newAction);
    void AddSoundInstanceUndoable(TKRSoundInstance* object, bool newAction);
    void AddStoreInstanceUndoable(TKRStoreInstance* object, bool newAction);
    void AddTriggerInstanceUndoable(TKRTriggerInstance* object, bool newAction);
    void AddWaypointInstanceUndoable(TKRWaypointInstance* object, bool newAction);

    // Mode 1 records a new action first and removes into it; any other mode removes into the
    // newest action. Objects the file does not hold in its lists are skipped; the list may be
    // the viewer's selection.
    void DeleteInstancesWithUndo(const std::vector<TKRBase*>* list, int32_t mode);
    // Into the newest action, for the nine kinds (spawn points are skipped).
    void DeleteInstances(const std::vector<TKRBase*>& list);

    // The snapshot of the objects about to move, turn or scale: their positions, orientations,
    // visual scales and, of doors, the appearance (a door moved onto a tile's hook takes the
    // hook's).
    void BeginMove(const std::vector<TKRBase*>* list);
    // A new action with one move step per snapshot object whose position changed, one turn
    // step per object whose orientation changed, one scale step per object whose visual
    // scale changed (exactly) and one appearance step per door whose appearance changed; none
    // when nothing changed. The record closes: without a new BeginMove it does nothing.
    void EndMove();
    // Sets the position; given an action, records the move back and forth.
    void MoveInstance(TKRBase* object, Vector from, Vector to, TUserAction* action);
    // Sets the orientation; given an action, records the turn back and forth.
    void TurnInstance(TKRBase* object, Quaternion from, Quaternion to, TUserAction* action);
    // Sets the visual scale along X, Y and Z; given an action, records the scaling back and forth.
    void ScaleInstance(TKRBase* object, Vector from, Vector to, TUserAction* action);
    // Sets the door's appearance and rebuilds its model; given an action, records the change
    // back and forth.
    void SetDoorAppearance(TKRDoorInstance* door, uint32_t from, uint32_t to, TUserAction* action);

    // Lays a placed item on its side at the position in the file's scene, its model built, at
    // the end of the item list; the file takes it over. No action, no tree leaf.
    void DropItemInstance(TKRItemInstance* item, Vector position);

    // Whether the object is one of the file's placed objects (lists and spawn points), and
    // whether it is held anywhere (the keep lists too). Compared by address only.
    bool HoldsPlaced(const TKRBase* object) const;
    bool HoldsAnywhere(const TKRBase* object) const;

    // Area-wide operations (gitfileareaops.cpp).
    // Replaces the sounds generated for the ambience by the presets the "AmbientSound" rows of
    // the area audio name, asking before generated sounds the designer edited are removed; as
    // undoable actions with a viewer. The new sounds stand at `place`, the middle of the area's
    // ground, so that a positional one plays over the map and its ranges are drawn on it.
    // True when a sound was removed or placed.
    bool CreatePresetSoundInstances(const Vector& place);
    // The question about the edited generated sounds; true when the answer is No.
    bool AskPresetSoundQuestion();
    // Turns every placed object with the area by 1, 2 or 3 quarter turns counter-clockwise
    // (extents in world units before and after), one progress task per list; other counts
    // change nothing. Message handlers that run meanwhile cannot start another area-wide
    // operation on this file, and may destroy the progress window.
    void RotateInstances(int32_t turns, int32_t oldWidth, int32_t oldHeight, int32_t newWidth, int32_t newHeight,
                         TdlgProgress* progress);
    // One point-placed object: position and facing.
    void RotateInstance(TKRBase* object, int32_t turns, int32_t oldWidth, int32_t oldHeight, int32_t newWidth,
                        int32_t newHeight);
    // The placed items held by the creatures, placeables, placed items and stores (pages in
    // page-id order), each after the items inside it; with the flag the placed items
    // themselves follow their contents. A holder joins its list (any may be null) when it held
    // an item.
    void CollectInventoryItems(std::vector<TKRItemInstance*>& items, std::vector<TKRCreatureInstance*>* creatures,
                               std::vector<TKRItemInstance*>* placedItems,
                               std::vector<TKRPlaceableInstance*>* placeables, std::vector<TKRStoreInstance*>* stores,
                               bool includePlacedItems) const;
    // What the last area turn made of each point-placed object (spawn points too): its place and
    // facing before and after, and the quarter turns. The turn back (an undo's) gives the very
    // values back and a turn again (a redo's) the very values it made, where turning by
    // quarters through products would leave them a rounding apart.
    struct TurnRecord {
        const TKRBase* object = nullptr;  // compared by address only
        Vector position, turnedPosition;
        Quaternion orientation, turnedOrientation;
    };
    std::vector<TurnRecord> LastTurn;
    int32_t LastTurnCount = 0;
    // True while an area-wide operation walks the lists.
    bool WalkingInstances = false;

    // 1: every list loaded as objects and the documents freed after the load.
    int32_t FullLoad = 1;
    Scene* OwnerScene = nullptr;             // not owned; may be null
    std::unique_ptr<CResGFF> LoadedGit;      // held after a partial load; null otherwise
    std::unique_ptr<CResGFF> LoadedGic;      // likewise, when the area has a comment file
    TInstanceViewerLink* Viewer = nullptr;   // not owned; may be null
    AreaAudio Audio;
    TInstanceList ItemList;
    TInstanceList CreatureList;
    TInstanceList DoorList;
    TInstanceList EncounterList;
    TInstanceList PlaceableList;
    TInstanceList SoundList;
    TInstanceList StoreList;
    TInstanceList TriggerList;
    TInstanceList WaypointList;
    // Objects taken out by a delete, kept so that an undo brings the same object back.
    TInstanceList KeptForUndo;
    // Objects taken out by the undo of an add, kept so that a redo brings it back.
    TInstanceList KeptForRedo;
    // The objects of the move in progress (not owned); null until the first move begins.
    std::unique_ptr<std::vector<TKRBase*>> MoveObjects;
    std::vector<Vector> MovePositions;  // parallel to MoveObjects: where each was at the start
    std::vector<Quaternion> MoveOrientations;  // parallel to MoveObjects: how each faced at the start
    std::vector<Vector> MoveScales;            // parallel to MoveObjects: each one's visual scale at the start
    std::vector<uint32_t> MoveDoorAppearances;  // parallel to MoveObjects: a door's appearance at the start
    std::unique_ptr<TKRScriptVariableTable> Variables;
    CResRef AreaResRef;
    ListHandlers Handlers[kSlotCount];
    int32_t LoadMode = kGitLoadAll;

private:
    void SetListHandlers(int32_t code);

    // ---- Edits with undo.
    template <class T>
    void InsertInstance(T* object, int fromRedo, TUserAction* action);
    template <class T>
    void RemoveInstance(T* object, TUserAction* action);
    template <class T>
    void RetractInstance(T* object);
    template <class T>
    void ReportInserted(T* object, int32_t index);
    void ReportRemoved(int32_t kind, int32_t index);
    template <class T>
    T* PlaceNew(T* object);
    template <class T>
    void PasteInstance(T* object, bool newAction);
    void RemoveListed(const std::vector<TKRBase*>& objects, TUserAction* action, bool withSpawnPoints);
    void ShowSpawnPointEncounter(TKREncounterSpawnPoint* point);
    bool HoldsEncounter(const TKREncounterInstance* encounter) const;
    std::unordered_set<const TKRBase*> PlacedObjects() const;
    std::unordered_set<const TKRBase*> HeldObjects() const;
    // Destroys the objects with the kept spawn points of dying encounters; none of them stays
    // in the viewer's selection or the move snapshot.
    void DestroyInstances(TInstanceList& dying);
    void ForgetInstance(const TKRBase* object);
    void DropFromViewer(const TKRBase* object);

    // The action recorded while the program has no undo manager.
    std::unique_ptr<TUserAction> UnrecordedAction;
};

// Whether a name from module data may become a file name in a folder: not empty, and without
// "\", "/", ":" or "..".
bool IsSafeAreaFileName(const CExoString& name);
