/*
 * Finds the data part of a placed object by asking it for each of nine kinds in turn; the first
 * typed pointer that is not null converts implicitly to the data class on return.
 */
#include "objects/instancedata.h"

#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/soundinstance.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"

TKRObject* InstanceObjectData(TKRBase* object) {
    if (object == nullptr) return nullptr;
    if (TKRCreatureInstance* creature = object->AsCreature()) return creature;
    if (TKRDoorInstance* door = object->AsDoor()) return door;
    if (TKREncounterInstance* encounter = object->AsEncounter()) return encounter;
    if (TKRItemInstance* item = object->AsItem()) return item;
    if (TKRPlaceableInstance* placeable = object->AsPlaceable()) return placeable;
    if (TKRSoundInstance* sound = object->AsSound()) return sound;
    if (TKRStoreInstance* store = object->AsStore()) return store;
    if (TKRTriggerInstance* trigger = object->AsTrigger()) return trigger;
    if (TKRWaypointInstance* waypoint = object->AsWaypoint()) return waypoint;
    // Reached by an object of none of the nine kinds, such as an encounter's spawn point, so
    // callers must check for null.
    return nullptr;
}
