// The instance file's undoable edits: placing from a blueprint, pasting, deleting, moving,
// turning, scaling and adding spawn points, each recorded as steps of a user action; and laying a placed
// item into the area without undo.
#include <cmath>
#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

#include "services/funcp.h"
#include "module/undomanager.h"
#include "module/useraction.h"
#include "objects/gitfileundo_internal.h"

using namespace gitfile_undo;

namespace {

// An object's visual scale along X, Y and Z.
Vector VisualScaleOf(const TKRBase& object) {
    // The buffer has room for the whole visual transform, because GetVisualTransform takes no
    // count; only the three scale entries are handed on.
    float values[kVisualTransformCount];
    object.GetVisualTransform(values);
    return {values[kVisualScaleX], values[kVisualScaleY], values[kVisualScaleZ]};
}

}  // namespace

// ---- Placing from a blueprint: the new object as one new action.

template <class T>
T* TGITFile::PlaceNew(T* object) {
    // Null leaves before an action is made, so no empty action reaches the undo stack.
    if (object == nullptr) return nullptr;
    // Kind<T>::kInsert is the insert method for the object's type. It writes its step into the
    // action, which is recorded only once that step is in it.
    auto* action = new TUserAction;
    (this->*Kind<T>::kInsert)(object, 0, action);
    RecordAction(action);
    return object;
}

TKRCreatureInstance* TGITFile::AddCreatureInstance(TKRTemplate* blueprint, Vector position, Quaternion orientation) {
    // The constructor takes the orientation before the position, the reverse of this method's own
    // parameters.
    return PlaceNew(new TKRCreatureInstance(OwnerScene, blueprint, orientation, position));
}

TKREncounterInstance* TGITFile::AddEncounterInstance(TKRTemplate* blueprint, Vector position,
                                                     Quaternion orientation) {
    // This constructor takes seven separate numbers, the quaternion first and w leading. A swapped
    // pair would still compile and place the object wrongly.
    return PlaceNew(new TKREncounterInstance(OwnerScene, blueprint, orientation.w, orientation.x, orientation.y,
                                             orientation.z, position.x, position.y, position.z));
}

TKRItemInstance* TGITFile::AddItemInstance(TKRTemplate* blueprint, Vector position, Quaternion orientation) {
    return PlaceNew(new TKRItemInstance(OwnerScene, blueprint, orientation, position));
}

TKRPlaceableInstance* TGITFile::AddPlaceableInstance(TKRTemplate* blueprint, Vector position,
                                                     Quaternion orientation) {
    return PlaceNew(new TKRPlaceableInstance(OwnerScene, blueprint, orientation, position));
}

TKRSoundInstance* TGITFile::AddSoundInstance(TKRTemplate* blueprint, Vector position, Quaternion orientation) {
    return PlaceNew(new TKRSoundInstance(OwnerScene, blueprint, orientation.w, orientation.x, orientation.y,
                                         orientation.z, position.x, position.y, position.z));
}

TKRStoreInstance* TGITFile::AddStoreInstance(TKRTemplate* blueprint, Vector position, Quaternion orientation) {
    return PlaceNew(new TKRStoreInstance(OwnerScene, blueprint, orientation, position));
}

TKRTriggerInstance* TGITFile::AddTriggerInstance(TKRTemplate* blueprint, Vector position, Quaternion orientation) {
    return PlaceNew(new TKRTriggerInstance(OwnerScene, blueprint, orientation.w, orientation.x, orientation.y,
                                           orientation.z, position.x, position.y, position.z));
}

TKRWaypointInstance* TGITFile::AddWaypointInstance(TKRTemplate* blueprint, Vector position,
                                                   Quaternion orientation) {
    return PlaceNew(new TKRWaypointInstance(OwnerScene, blueprint, orientation.w, orientation.x, orientation.y,
                                            orientation.z, position.x, position.y, position.z));
}

TKRDoorInstance* TGITFile::AddDoorInstance(TKRTemplate* blueprint, bool append, Vector position,
                                           Quaternion orientation) {
    auto* door = new TKRDoorInstance(OwnerScene, blueprint, orientation, position);
    // Without append the door is an edit of its own, which one Undo takes back by itself.
    if (!append) return PlaceNew(door);
    // Part of the edit in progress: tile painting places the doors of its new tiles this way.
    InsertDoorInstance(door, 0, NewestAction());
    return door;
}

void TGITFile::AddSpawnPoint(TKREncounterInstance* encounter, Vector position, Quaternion orientation) {
    // The encounter is looked up by address in EncounterList before anything reads it, since the
    // constructor below takes the scene from it. An encounter that is not in the list gets no
    // point and no action.
    if (encounter == nullptr || gitfile_undo::IndexIn(EncounterList, encounter) < 0) return;
    auto* point = new TKREncounterSpawnPoint(encounter, position.x, position.y, position.z, orientation.w,
                                             orientation.x, orientation.y, orientation.z, encounter->OwnerScene);
    auto* action = new TUserAction;
    InsertSpawnPoint(point, 0, action);
    RecordAction(action);
}

// ---- Pasting an existing object: a new action, or a step of the newest one.

template <class T>
void TGITFile::PasteInstance(T* object, bool newAction) {
    // The lists own their objects through unique_ptr, so a second entry for the same object would
    // delete it twice. A refused object is not taken over, and the caller is not told.
    if (object == nullptr || HoldsAnywhere(object)) return;
    // A group can be pasted as one edit by passing true for the first object and false for the
    // rest: the first call records the action, and the others add their steps to it while it is
    // still the newest.
    if (newAction) {
        PlaceNew(object);
        return;
    }
    (this->*Kind<T>::kInsert)(object, 0, NewestAction());
}

void TGITFile::AddCreatureInstanceUndoable(TKRCreatureInstance* object, bool newAction) {
    PasteInstance(object, newAction);
}
void TGITFile::AddDoorInstanceUndoable(TKRDoorInstance* object, bool newAction) { PasteInstance(object, newAction); }
void TGITFile::AddEncounterInstanceUndoable(TKREncounterInstance* object, bool newAction) {
    PasteInstance(object, newAction);
}
void TGITFile::AddItemInstanceUndoable(TKRItemInstance* object, bool newAction) { PasteInstance(object, newAction); }
void TGITFile::AddPlaceableInstanceUndoable(TKRPlaceableInstance* object, bool newAction) {
    PasteInstance(object, newAction);
}
void TGITFile::AddSoundInstanceUndoable(TKRSoundInstance* object, bool newAction) {
    PasteInstance(object, newAction);
}
void TGITFile::AddStoreInstanceUndoable(TKRStoreInstance* object, bool newAction) {
    PasteInstance(object, newAction);
}
void TGITFile::AddTriggerInstanceUndoable(TKRTriggerInstance* object, bool newAction) {
    PasteInstance(object, newAction);
}
void TGITFile::AddWaypointInstanceUndoable(TKRWaypointInstance* object, bool newAction) {
    PasteInstance(object, newAction);
}

// ---- Deleting.

void TGITFile::DeleteInstancesWithUndo(const std::vector<TKRBase*>* list, int32_t mode) {
    // Nothing to delete means no action at all, so Undo never meets an empty one from here.
    if (list == nullptr || list->empty()) return;
    // The list may be the viewer's selection, which the removals below edit.
    const std::vector<TKRBase*> objects = *list;
    TUserAction* action = nullptr;
    // Only mode 1 opens an action of its own; with every other value the removals become further
    // steps of the newest action.
    if (mode == 1) {
        // Recorded first, so the objects removed next start at age 0 on top of the stack.
        action = new TUserAction;
        RecordAction(action);
    } else {
        action = NewestAction();
    }
    RemoveListed(objects, action, true);
}

// Differs from DeleteInstancesWithUndo in two ways: the steps always join the newest action, and
// spawn points in the list are passed over.
void TGITFile::DeleteInstances(const std::vector<TKRBase*>& list) {
    if (list.empty()) return;
    // Copied for the same reason as above: a removal may change the caller's vector while it is
    // being walked.
    const std::vector<TKRBase*> objects = list;
    RemoveListed(objects, NewestAction(), false);
}

void TGITFile::RemoveListed(const std::vector<TKRBase*>& objects, TUserAction* action, bool withSpawnPoints) {
    // Only objects the file has placed are looked at: anything else may be gone. Removing does
    // not destroy, so a listed object stays alive through the loop.
    const std::unordered_set<const TKRBase*> placed = PlacedObjects();
    for (TKRBase* object : objects) {
        // The lookup compares addresses only, so a pointer to a destroyed object is dropped here
        // without being followed. The casts below do follow it, and must stay after this test.
        if (placed.count(object) == 0) continue;
        // Each cast gives null unless the object is of that kind, so the first match picks the
        // typed removal, which receives the shared action.
        if (TKRCreatureInstance* creature = object->AsCreature())
            RemoveCreatureInstance(creature, action);
        else if (TKRDoorInstance* door = object->AsDoor())
            RemoveDoorInstance(door, action);
        else if (TKREncounterInstance* encounter = object->AsEncounter())
            RemoveEncounterInstance(encounter, action);
        else if (TKRItemInstance* item = object->AsItem())
            RemoveItemInstance(item, action);
        else if (TKRSoundInstance* sound = object->AsSound())
            RemoveSoundInstance(sound, action);
        else if (TKRTriggerInstance* trigger = object->AsTrigger())
            RemoveTriggerInstance(trigger, action);
        else if (TKRWaypointInstance* waypoint = object->AsWaypoint())
            RemoveWaypointInstance(waypoint, action);
        else if (TKRPlaceableInstance* placeable = object->AsPlaceable())
            RemovePlaceableInstance(placeable, action);
        else if (TKRStoreInstance* store = object->AsStore())
            RemoveStoreInstance(store, action);
        else if (TKREncounterSpawnPoint* point = object->AsSpawnPoint(); point != nullptr && withSpawnPoints)
            RemoveSpawnPoint(point, action);
    }
}

// ---- Moving.

void TGITFile::BeginMove(const std::vector<TKRBase*>* list) {
    if (list == nullptr || list->empty()) return;
    // The list is copied, so a selection that changes during the move does not disturb the
    // snapshot. The vectors filled below run parallel to it: index i means the same object in all
    // of them.
    MoveObjects = std::make_unique<std::vector<TKRBase*>>(*list);
    MovePositions.clear();
    MoveOrientations.clear();
    MoveScales.clear();
    MoveDoorAppearances.clear();
    for (TKRBase* object : *MoveObjects) {
        MovePositions.push_back(object->Position);
        MoveOrientations.push_back(object->Orientation);
        MoveScales.push_back(VisualScaleOf(*object));
        const TKRDoorInstance* door = object->AsDoor();
        // Objects that are not doors still add a 0, which keeps the indexes aligned. A creature
        // followed by a door of appearance 7 gives {0, 7}.
        MoveDoorAppearances.push_back(door != nullptr ? door->Appearance : 0);
    }
}

// Compares each object with its snapshot from BeginMove and records the differences as one action.
// The objects already have their final values by now, so the step methods called at the end set
// what is already there and serve mainly to record the way back.
void TGITFile::EndMove() {
    if (!MoveObjects) return;
    // The record closes here, so that a second call records nothing.
    const std::unique_ptr<std::vector<TKRBase*>> objects = std::move(MoveObjects);
    const std::vector<Vector> positions = std::move(MovePositions);
    const std::vector<Quaternion> orientations = std::move(MoveOrientations);
    const std::vector<Vector> scales = std::move(MoveScales);
    const std::vector<uint32_t> appearances = std::move(MoveDoorAppearances);
    // A moved-from vector is valid but its content is unspecified, so each is cleared explicitly.
    MovePositions.clear();
    MoveOrientations.clear();
    MoveScales.clear();
    MoveDoorAppearances.clear();
    // The snapshot outlives the move: objects the file no longer holds are left alone.
    const std::unordered_set<const TKRBase*> held = HeldObjects();
    // The comparison is exact, without a tolerance: an untouched object gives back the same
    // numbers, and even a tiny shift counts as an edit.
    const auto same = [](const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    // These hold indexes into the snapshot, one list for each kind of change. An object that was
    // both moved and turned stands in two of them.
    std::vector<size_t> moved, turned, scaled, restyled;
    for (size_t i = 0; i < objects->size() && i < positions.size() && i < orientations.size() && i < scales.size() &&
                       i < appearances.size();
         ++i) {
        TKRBase* object = (*objects)[i];
        // As in RemoveListed, the address is tested before the object is read.
        if (held.count(object) == 0) continue;
        if (!same(positions[i], object->Position)) moved.push_back(i);
        const Quaternion& was = orientations[i];
        const Quaternion& is = object->Orientation;
        // Compares the components and not the rotation they describe: q and -q turn an object the
        // same way but count as a change here.
        if (was.w != is.w || was.x != is.x || was.y != is.y || was.z != is.z) turned.push_back(i);
        if (!same(scales[i], VisualScaleOf(*object))) scaled.push_back(i);
        if (const TKRDoorInstance* door = object->AsDoor(); door != nullptr && door->Appearance != appearances[i])
            restyled.push_back(i);
    }
    // A click that only selected is no edit: it must neither add a step that undoes nothing nor
    // throw away what Redo would have given back.
    if (moved.empty() && turned.empty() && scaled.empty() && restyled.empty()) return;
    auto* action = new TUserAction;
    // All four kinds of change go into this one action, so a single Undo takes back a move
    // together with its turn, scale and door appearance.
    RecordAction(action);
    // For an object dragged from x = 2 to x = 5, from is 2 and to is 5. The call sets 5 again and
    // records a step back to 2 and a step forward to 5.
    for (size_t i : moved) MoveInstance((*objects)[i], positions[i], (*objects)[i]->Position, action);
    for (size_t i : turned) TurnInstance((*objects)[i], orientations[i], (*objects)[i]->Orientation, action);
    for (size_t i : scaled) ScaleInstance((*objects)[i], scales[i], VisualScaleOf(*(*objects)[i]), action);
    for (size_t i : restyled) {
        // Cannot be null: only indexes whose object passed the AsDoor test above were put into
        // restyled.
        TKRDoorInstance* door = (*objects)[i]->AsDoor();
        SetDoorAppearance(door, appearances[i], door->Appearance, action);
    }
}

void TGITFile::SetDoorAppearance(TKRDoorInstance* door, uint32_t from, uint32_t to, TUserAction* action) {
    if (door == nullptr) return;
    // The model is rebuilt only on a real change. From EndMove the door already has the new
    // appearance, so the rebuild is skipped there; it happens when a step later sets a different
    // one.
    if (door->Appearance != to) {
        door->Appearance = to;
        door->RebuildModel();
    }
    // The recorded steps call this same method with a null action, so replaying them changes the
    // door without recording further steps.
    if (action == nullptr) return;
    using Step = TBMemFuncP6<TGITFile, void, TKRDoorInstance*, uint32_t, uint32_t, TUserAction*>;
    // The first step has the two values swapped and goes back, the second repeats the change. For
    // a change from 3 to 8 they are (8, 3) and (3, 8), and each sets its second value.
    action->AddStep(new Step(this, &TGITFile::SetDoorAppearance, door, to, from, nullptr),
                    new Step(this, &TGITFile::SetDoorAppearance, door, from, to, nullptr));
}

// Only the target is applied; the start position is needed just for the step that goes back. A
// null action means a replay, which records nothing.
void TGITFile::MoveInstance(TKRBase* object, Vector from, Vector to, TUserAction* action) {
    if (object == nullptr) return;
    object->SetPosition(to.x, to.y, to.z);
    if (action == nullptr) return;
    using Step = TBMemFuncP6<TGITFile, void, TKRBase*, Vector, Vector, TUserAction*>;
    // Both steps keep the raw object pointer, so the object has to stay alive for as long as the
    // action can be undone or redone.
    action->AddStep(new Step(this, &TGITFile::MoveInstance, object, to, from, nullptr),
                    new Step(this, &TGITFile::MoveInstance, object, from, to, nullptr));
}

void TGITFile::TurnInstance(TKRBase* object, Quaternion from, Quaternion to, TUserAction* action) {
    if (object == nullptr) return;
    // SetOrientation takes w first, in the same order as the constructors used for placing.
    object->SetOrientation(to.w, to.x, to.y, to.z);
    if (action == nullptr) return;
    using Step = TBMemFuncP6<TGITFile, void, TKRBase*, Quaternion, Quaternion, TUserAction*>;
    action->AddStep(new Step(this, &TGITFile::TurnInstance, object, to, from, nullptr),
                    new Step(this, &TGITFile::TurnInstance, object, from, to, nullptr));
}

void TGITFile::ScaleInstance(TKRBase* object, Vector from, Vector to, TUserAction* action) {
    if (object == nullptr) return;
    float values[kVisualTransformCount];
    // The whole transform is read first and written back with only the scale replaced, so its
    // other entries keep their values.
    object->GetVisualTransform(values);
    values[kVisualScaleX] = to.x;
    values[kVisualScaleY] = to.y;
    values[kVisualScaleZ] = to.z;
    object->SetVisualTransform(values);
    if (action == nullptr) return;
    using Step = TBMemFuncP6<TGITFile, void, TKRBase*, Vector, Vector, TUserAction*>;
    // The steps store scales alone. Undoing one therefore leaves the rest of the transform as it
    // is at that moment, not as it was when the step was recorded.
    action->AddStep(new Step(this, &TGITFile::ScaleInstance, object, to, from, nullptr),
                    new Step(this, &TGITFile::ScaleInstance, object, from, to, nullptr));
}

// ---- Without undo.

void TGITFile::DropItemInstance(TKRItemInstance* item, Vector position) {
    // An item that is already held would get a second owner in ItemList. On either refusal the
    // item is left untouched and stays with the caller.
    if (item == nullptr || HoldsAnywhere(item)) return;
    // A quarter turn about the Y axis: the item lies on its side.
    const float half = static_cast<float>(std::sqrt(0.5));
    item->SetOrientation(half, 0.0f, half, 0.0f);
    item->SetPosition(position.x, position.y, position.z);
    item->OwnerScene = OwnerScene;
    // An item that already has its graphics object keeps it; only one without gets a model, and
    // its bounding box is computed after that.
    if (item->GetGob() == nullptr) {
        item->RebuildModel();
        item->UpdateBoundingBox();
    }
    // From here the list owns the item. No step is recorded, so Undo does not take it out again.
    ItemList.emplace_back(item);
}
