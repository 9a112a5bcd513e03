// The area clipboard's lists and the copy of one placed object by its kind.
#include "viewer/clipboard.h"

#include "module/areatile.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/soundinstance.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"

// Defined here because the header only forward-declares the element types, and the unique_ptr
// members need them complete.
TMainClipBoard::TMainClipBoard() = default;

TMainClipBoard::~TMainClipBoard() { Clear(); }

// Afterwards Empty() is true whatever Terrain says, as both lists it may test are cleared.
void TMainClipBoard::Clear() {
    Objects.clear();
    Doors.clear();
    Tiles.clear();
    TileSet = CExoString();
}

// A door gives false here although CopyPlacedObject can copy one, so the two lists of kinds differ
// on purpose and must not be merged.
bool IsCopyableObject(TKRBase& object) {
    return object.AsCreature() != nullptr || object.AsItem() != nullptr || object.AsPlaceable() != nullptr ||
           object.AsSound() != nullptr || object.AsWaypoint() != nullptr || object.AsStore() != nullptr ||
           object.AsTrigger() != nullptr || object.AsEncounter() != nullptr;
}

namespace {

// Data first, then the placement; the copy keeps the scene it was made for.
template <class T, class Data>
TKRBase* Finish(std::unique_ptr<T> copy, TKRBase& source, Data& data, Scene* scene) {
    // The cast looks Assign up in the Data base class; the placement is left to the next call.
    static_cast<Data&>(*copy).Assign(data);
    copy->CopyPlacement(source);
    // Set after both copying steps, so that nothing they may have written to these two fields
    // survives.
    copy->OwnerScene = scene;
    copy->SceneObject = nullptr;
    // Until this point the unique_ptr frees the copy if a step throws; from here the caller owns
    // it.
    return copy.release();
}

}  // namespace

// The first As... call that returns non-null picks the class to build. The caller owns the result
// and has to delete it or wrap it.
TKRBase* CopyPlacedObject(TKRBase& source, Scene* scene) {
    if (TKRCreatureInstance* creature = source.AsCreature())
        return Finish(std::make_unique<TKRCreatureInstance>(scene, nullptr), source,
                      static_cast<TKRCreature&>(*creature), scene);
    if (TKRItemInstance* item = source.AsItem())
        return Finish(std::make_unique<TKRItemInstance>(scene), source, static_cast<TKRItem&>(*item), scene);
    if (TKRPlaceableInstance* placeable = source.AsPlaceable())
        return Finish(std::make_unique<TKRPlaceableInstance>(), source, static_cast<TKRPlaceable&>(*placeable),
                      scene);
    if (TKRSoundInstance* sound = source.AsSound())
        return Finish(std::make_unique<TKRSoundInstance>(), source, static_cast<TKRSound&>(*sound), scene);
    if (TKRWaypointInstance* waypoint = source.AsWaypoint())
        return Finish(std::make_unique<TKRWaypointInstance>(), source, static_cast<TKRWaypoint&>(*waypoint), scene);
    if (TKRStoreInstance* store = source.AsStore())
        return Finish(std::make_unique<TKRStoreInstance>(scene), source, static_cast<TKRStore&>(*store), scene);
    if (TKRDoorInstance* door = source.AsDoor())
        return Finish(std::make_unique<TKRDoorInstance>(), source, static_cast<TKRDoor&>(*door), scene);
    // Triggers do not go through Finish: AssignGeometry takes the place of CopyPlacement, and
    // ResetWorkingPoints runs last, once the outline and the scene are set.
    if (TKRTriggerInstance* trigger = source.AsTrigger()) {
        auto copy = std::make_unique<TKRTriggerInstance>();
        static_cast<TKRTrigger&>(*copy).Assign(*trigger);
        copy->AssignGeometry(*trigger);
        copy->OwnerScene = scene;
        copy->ResetWorkingPoints();
        return copy.release();
    }
    if (TKREncounterInstance* encounter = source.AsEncounter()) {
        auto copy = std::make_unique<TKREncounterInstance>();
        // Assign is called on the instance itself, not on a data base class, and no separate
        // geometry call follows as it does for triggers.
        copy->Assign(*encounter);
        copy->OwnerScene = scene;
        copy->ResetWorkingPoints();
        return copy.release();
    }
    return nullptr;
}
