// The instance file's undo steps: Insert, Remove and Retract per placed kind (the undo of a
// removal puts the object back in its place), the two keep lists that hold removed objects alive
// while an action can bring them back, their aging against the undo depth, the recording of a
// new action, and the module contents tree told of every object that appears or disappears.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

#include "services/funcp.h"
#include "module/area.h"
#include "module/undomanager.h"
#include "module/useraction.h"
#include "objects/gitfileundo_internal.h"
#include "services/tlkstrings.h"

using namespace gitfile_undo;

namespace {

// The viewer step of a replayed spawn point: its encounter alone selected and made the
// polygon being edited, the viewer in object selection, the properties command refreshed.
constexpr int32_t kObjectSelectionMode = 7;

}  // namespace

// ---- Recording.

void TGITFile::RecordAction(TUserAction* action) {
    if (action == nullptr) return;
    DeletePendingInstances();
    TArea* area = Viewer != nullptr ? Viewer->GetArea() : nullptr;
    if (area != nullptr) {
        area->PurgeRedoTiles();
        // Ages the kept objects through the area's viewer, and the area's kept tiles.
        area->TrimTileHistory();
    } else {
        // Without an area the kept objects still age with every action recorded.
        AgeKeptInstances();
    }
    if (g_pUndoManager == nullptr) {
        // Nothing keeps it; steps recorded after the push still go into it, so it lives until
        // the next one.
        UnrecordedAction.reset(action);
        return;
    }
    g_pUndoManager->Push(action);
    if (Viewer != nullptr) Viewer->SetUndoPosition(g_pUndoManager->GetUndoCount());
}

TUserAction* TGITFile::NewestAction() {
    if (g_pUndoManager == nullptr) {
        if (!UnrecordedAction) UnrecordedAction = std::make_unique<TUserAction>();
        return UnrecordedAction.get();
    }
    if (g_pUndoManager->GetUndoCount() == 0) g_pUndoManager->Push(new TUserAction);
    return g_pUndoManager->GetNewestUndo();
}

// ---- The keep lists.

void TGITFile::DeletePendingInstances() {
    if (KeptForRedo.empty()) return;
    TInstanceList dying;
    dying.swap(KeptForRedo);
    DestroyInstances(dying);
}

void TGITFile::AgeKeptInstances() {
    const int32_t depth = g_pUndoManager != nullptr ? g_pUndoManager->GetDepth() : 1;
    TInstanceList dying;
    for (size_t i = KeptForUndo.size(); i-- > 0;) {
        TKRBase* object = KeptForUndo[i].get();
        ++object->UndoAge;
        if (object->UndoAge <= depth) continue;
        dying.push_back(std::move(KeptForUndo[i]));
        KeptForUndo.erase(KeptForUndo.begin() + static_cast<std::ptrdiff_t>(i));
    }
    DestroyInstances(dying);
}

void TGITFile::RejuvenateKeptInstances() {
    for (const std::unique_ptr<TKRBase>& object : KeptForUndo)
        if (object->UndoAge > 0) --object->UndoAge;
}

void TGITFile::DestroyInstances(TInstanceList& dying) {
    // A kept spawn point whose encounter dies could never be put back: it dies with it.
    for (size_t i = 0; i < dying.size(); ++i) {
        TKREncounterInstance* encounter = dying[i]->AsEncounter();
        if (encounter == nullptr) continue;
        for (TInstanceList* kept : {&KeptForUndo, &KeptForRedo}) {
            for (size_t k = kept->size(); k-- > 0;) {
                TKREncounterSpawnPoint* point = (*kept)[k]->AsSpawnPoint();
                if (point == nullptr || point->Owner != encounter) continue;
                dying.push_back(std::move((*kept)[k]));
                kept->erase(kept->begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
    }
    for (const std::unique_ptr<TKRBase>& object : dying) {
        ForgetInstance(object.get());
        if (TKREncounterInstance* encounter = object->AsEncounter())
            for (const auto& point : encounter->SpawnPoints) ForgetInstance(point.get());
    }
    dying.clear();
}

void TGITFile::ForgetInstance(const TKRBase* object) {
    if (MoveObjects) {
        std::vector<TKRBase*>& objects = *MoveObjects;
        for (size_t i = objects.size(); i-- > 0;) {
            if (objects[i] != object) continue;
            objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
            const auto drop = [i](auto& parallel) {
                if (i < parallel.size()) parallel.erase(parallel.begin() + static_cast<std::ptrdiff_t>(i));
            };
            drop(MovePositions);
            drop(MoveOrientations);
            drop(MoveScales);
            drop(MoveDoorAppearances);
        }
    }
    DropFromViewer(object);
}

void TGITFile::DropFromViewer(const TKRBase* object) {
    if (Viewer == nullptr) return;
    std::vector<TKRBase*>& selection = Viewer->Selection();
    selection.erase(std::remove(selection.begin(), selection.end(), object), selection.end());
    if (Viewer->GetCurrentPolygon() == object) Viewer->SetCurrentPolygon(nullptr);
}

bool TGITFile::HoldsPlaced(const TKRBase* object) const {
    if (object == nullptr) return false;
    bool found = false;
    ForEachPlaced(*this, [&](TKRBase* placed) { found = found || placed == object; });
    return found;
}

bool TGITFile::HoldsAnywhere(const TKRBase* object) const {
    if (HoldsPlaced(object)) return true;
    for (const TInstanceList* kept : {&KeptForUndo, &KeptForRedo})
        for (const std::unique_ptr<TKRBase>& held : *kept)
            if (held.get() == object) return true;
    return false;
}

std::unordered_set<const TKRBase*> TGITFile::PlacedObjects() const {
    std::unordered_set<const TKRBase*> placed;
    ForEachPlaced(*this, [&](TKRBase* object) { placed.insert(object); });
    return placed;
}

std::unordered_set<const TKRBase*> TGITFile::HeldObjects() const {
    std::unordered_set<const TKRBase*> held = PlacedObjects();
    for (const TInstanceList* kept : {&KeptForUndo, &KeptForRedo})
        for (const std::unique_ptr<TKRBase>& object : *kept) held.insert(object.get());
    return held;
}

// ---- The module contents tree.

template <class T>
void TGITFile::ReportInserted(T* object, int32_t index) {
    TInstanceFrameLink* mainWindow = g_pInstanceFrame;
    if (mainWindow == nullptr) return;
    CResRef area;
    GetAreaResRef(area);
    if constexpr (Kind<T>::kCaption == CaptionKind::kFirstName) {
        mainWindow->InstanceNodeAddLocalized(area, Kind<T>::kTreeCode, object->Tag, object->FirstName, index);
    } else if constexpr (Kind<T>::kCaption == CaptionKind::kLocName) {
        mainWindow->InstanceNodeAddLocalized(area, Kind<T>::kTreeCode, object->Tag, object->LocName, index);
    } else {
        mainWindow->InstanceNodeAdd(area, Kind<T>::kTreeCode, object->Tag, object->Tag, index);
    }
}

void TGITFile::ReportRemoved(int32_t treeCode, int32_t index) {
    if (TInstanceFrameLink* mainWindow = g_pInstanceFrame) mainWindow->InstanceNodeRemove(treeCode, index);
}

// ---- The steps of the nine kinds.

template <class T>
void TGITFile::InsertInstance(T* object, int fromRedo, TUserAction* action) {
    if (object == nullptr) return;
    auto& list = Kind<T>::List(*this);
    if (action != nullptr) {
        // Recording an add: the object is new to the file, which takes it over.
        if (HoldsAnywhere(object)) return;
        list.emplace_back(object);
        using Step = TBMemFuncP4<TGITFile, void, T*, TUserAction*>;
        using InsertStep = TBMemFuncP5<TGITFile, void, T*, int, TUserAction*>;
        action->AddStep(new Step(this, Kind<T>::kRetract, object, nullptr),
                        new InsertStep(this, Kind<T>::kInsert, object, 1, nullptr));
    } else {
        std::unique_ptr<T> kept = gitfile_undo::TakeFrom(fromRedo != 0 ? KeptForRedo : KeptForUndo, object);
        // Not kept where the step expects it: the object is not this step's to put back.
        if (!kept) return;
        // The undo of a removal puts it back in its place; a redo of an add at the end, where
        // the add put it.
        if (fromRedo != 0) kept->UndoIndex = static_cast<int32_t>(list.size());
        const std::ptrdiff_t index = gitfile_undo::PutBack(list, std::move(kept));
        object->SetVisible(true);
        ReportInserted(object, static_cast<int32_t>(index));
        return;
    }
    object->SetVisible(true);
    ReportInserted(object, static_cast<int32_t>(list.size()) - 1);
}

template <class T>
void TGITFile::RemoveInstance(T* object, TUserAction* action) {
    auto& list = Kind<T>::List(*this);
    const std::ptrdiff_t index = gitfile_undo::IndexIn(list, object);
    if (index < 0) return;
    std::unique_ptr<T> removed = gitfile_undo::TakeFrom(list, object);
    removed->SetVisible(false);
    DropFromViewer(removed.get());
    // Counts the actions pushed on top of the one that removed it, which is the newest now.
    removed->UndoAge = 0;
    removed->UndoIndex = static_cast<int32_t>(index);
    KeptForUndo.push_back(std::move(removed));
    if (action != nullptr) {
        using Step = TBMemFuncP4<TGITFile, void, T*, TUserAction*>;
        using InsertStep = TBMemFuncP5<TGITFile, void, T*, int, TUserAction*>;
        action->AddStep(new InsertStep(this, Kind<T>::kInsert, object, 0, nullptr),
                        new Step(this, Kind<T>::kRemove, object, nullptr));
    }
    ReportRemoved(Kind<T>::kTreeCode, static_cast<int32_t>(index));
}

template <class T>
void TGITFile::RetractInstance(T* object) {
    auto& list = Kind<T>::List(*this);
    const std::ptrdiff_t index = gitfile_undo::IndexIn(list, object);
    if (index < 0) return;
    std::unique_ptr<T> retracted = gitfile_undo::TakeFrom(list, object);
    retracted->SetVisible(false);
    DropFromViewer(retracted.get());
    KeptForRedo.push_back(std::move(retracted));
    ReportRemoved(Kind<T>::kTreeCode, static_cast<int32_t>(index));
}

#define GITFILE_UNDO_STEPS(Type, Name)                                                                          \
    void TGITFile::Insert##Name(Type* object, int fromRedo, TUserAction* action) {                              \
        InsertInstance(object, fromRedo, action);                                                               \
    }                                                                                                           \
    void TGITFile::Remove##Name(Type* object, TUserAction* action) { RemoveInstance(object, action); }          \
    void TGITFile::Retract##Name(Type* object, TUserAction*) { RetractInstance(object); }

GITFILE_UNDO_STEPS(TKRCreatureInstance, CreatureInstance)
GITFILE_UNDO_STEPS(TKRDoorInstance, DoorInstance)
GITFILE_UNDO_STEPS(TKREncounterInstance, EncounterInstance)
GITFILE_UNDO_STEPS(TKRItemInstance, ItemInstance)
GITFILE_UNDO_STEPS(TKRPlaceableInstance, PlaceableInstance)
GITFILE_UNDO_STEPS(TKRSoundInstance, SoundInstance)
GITFILE_UNDO_STEPS(TKRStoreInstance, StoreInstance)
GITFILE_UNDO_STEPS(TKRTriggerInstance, TriggerInstance)
GITFILE_UNDO_STEPS(TKRWaypointInstance, WaypointInstance)

#undef GITFILE_UNDO_STEPS

// ---- Spawn points: held by their encounter, never in the tree; replays show the encounter.

void TGITFile::ShowSpawnPointEncounter(TKREncounterSpawnPoint* point) {
    if (Viewer == nullptr || point == nullptr) return;
    std::vector<TKRBase*>& selection = Viewer->Selection();
    selection.clear();
    selection.push_back(point->Owner);
    Viewer->SetCurrentPolygon(point->Owner);
    Viewer->SetEditModeAndResetGhosts(kObjectSelectionMode);
    Viewer->UpdateObjectPropertiesItem();
}

bool TGITFile::HoldsEncounter(const TKREncounterInstance* encounter) const {
    if (encounter == nullptr) return false;
    if (gitfile_undo::IndexIn(EncounterList, encounter) >= 0) return true;
    for (const TInstanceList* kept : {&KeptForUndo, &KeptForRedo})
        for (const std::unique_ptr<TKRBase>& held : *kept)
            if (held.get() == encounter) return true;
    return false;
}

void TGITFile::InsertSpawnPoint(TKREncounterSpawnPoint* point, int fromRedo, TUserAction* action) {
    // The encounter is compared by address only: a point whose encounter this file no longer
    // holds is not touched.
    if (point == nullptr || !HoldsEncounter(point->Owner)) return;
    if (action != nullptr) {
        if (HoldsAnywhere(point)) return;
        point->Owner->SpawnPoints.emplace_back(point);
        using Step = TBMemFuncP4<TGITFile, void, TKREncounterSpawnPoint*, TUserAction*>;
        using InsertStep = TBMemFuncP5<TGITFile, void, TKREncounterSpawnPoint*, int, TUserAction*>;
        action->AddStep(new Step(this, &TGITFile::RetractSpawnPoint, point, nullptr),
                        new InsertStep(this, &TGITFile::InsertSpawnPoint, point, 1, nullptr));
    } else {
        std::unique_ptr<TKREncounterSpawnPoint> kept =
            gitfile_undo::TakeFrom(fromRedo != 0 ? KeptForRedo : KeptForUndo, point);
        if (!kept) return;
        ShowSpawnPointEncounter(point);
        if (fromRedo != 0) kept->UndoIndex = static_cast<int32_t>(point->Owner->SpawnPoints.size());
        gitfile_undo::PutBack(point->Owner->SpawnPoints, std::move(kept));
    }
    point->SetVisible(true);
}

void TGITFile::RemoveSpawnPoint(TKREncounterSpawnPoint* point, TUserAction* action) {
    if (point == nullptr || !HoldsEncounter(point->Owner)) return;
    const std::ptrdiff_t index = gitfile_undo::IndexIn(point->Owner->SpawnPoints, point);
    std::unique_ptr<TKREncounterSpawnPoint> removed = gitfile_undo::TakeFrom(point->Owner->SpawnPoints, point);
    if (!removed) return;
    removed->UndoIndex = static_cast<int32_t>(index);
    if (action == nullptr) ShowSpawnPointEncounter(point);
    removed->SetVisible(false);
    DropFromViewer(point);
    removed->UndoAge = 0;
    KeptForUndo.push_back(std::move(removed));
    if (action != nullptr) {
        using Step = TBMemFuncP4<TGITFile, void, TKREncounterSpawnPoint*, TUserAction*>;
        using InsertStep = TBMemFuncP5<TGITFile, void, TKREncounterSpawnPoint*, int, TUserAction*>;
        action->AddStep(new InsertStep(this, &TGITFile::InsertSpawnPoint, point, 0, nullptr),
                        new Step(this, &TGITFile::RemoveSpawnPoint, point, nullptr));
    }
}

void TGITFile::RetractSpawnPoint(TKREncounterSpawnPoint* point, TUserAction*) {
    if (point == nullptr || !HoldsEncounter(point->Owner)) return;
    std::unique_ptr<TKREncounterSpawnPoint> retracted = gitfile_undo::TakeFrom(point->Owner->SpawnPoints, point);
    if (!retracted) return;
    ShowSpawnPointEncounter(point);
    retracted->SetVisible(false);
    KeptForRedo.push_back(std::move(retracted));
}
