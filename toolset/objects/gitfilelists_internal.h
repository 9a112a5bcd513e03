// The nine lists of an instance file: label, element struct id and handler slot, in the order
// objects are loaded and in the order the lists are written.
#pragma once
#include <cstdint>

#include "objects/gitfile.h"

namespace git_lists {

struct ListInfo {
    const char* label;
    uint32_t structId;
    TGITFile::ListSlot slot;
};

inline constexpr ListInfo kCreatures{"Creature List", 4, TGITFile::kSlotCreature};
inline constexpr ListInfo kDoors{"Door List", 8, TGITFile::kSlotDoor};
inline constexpr ListInfo kEncounters{"Encounter List", 7, TGITFile::kSlotEncounter};
inline constexpr ListInfo kItems{"List", 0, TGITFile::kSlotItem};
inline constexpr ListInfo kPlaceables{"Placeable List", 9, TGITFile::kSlotPlaceable};
inline constexpr ListInfo kSounds{"SoundList", 6, TGITFile::kSlotSound};
inline constexpr ListInfo kStores{"StoreList", 11, TGITFile::kSlotStore};
inline constexpr ListInfo kTriggers{"TriggerList", 1, TGITFile::kSlotTrigger};
inline constexpr ListInfo kWaypoints{"WaypointList", 5, TGITFile::kSlotWaypoint};

// Objects are created in this order.
inline constexpr ListInfo kLoadOrder[] = {kCreatures, kDoors, kEncounters, kItems,    kPlaceables,
                                          kSounds,    kStores, kTriggers,  kWaypoints};
// Placeables are written last.
inline constexpr ListInfo kSaveOrder[] = {kCreatures, kDoors,    kEncounters, kItems,     kSounds,
                                          kStores,    kTriggers, kWaypoints,  kPlaceables};

}  // namespace git_lists
