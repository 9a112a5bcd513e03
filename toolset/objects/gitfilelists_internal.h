// The nine lists of an instance file: label, element struct id and handler slot, in the order
// objects are loaded and in the order the lists are written.
#pragma once
#include <cstdint>

#include "objects/gitfile.h"

namespace git_lists {

struct ListSpec {
    const char* label;
    uint32_t structId;
    TGITFile::ListSlot slot;
};

inline constexpr ListSpec kCreatures{"Creature List", 4, TGITFile::kSlotCreature};
inline constexpr ListSpec kDoors{"Door List", 8, TGITFile::kSlotDoor};
inline constexpr ListSpec kEncounters{"Encounter List", 7, TGITFile::kSlotEncounter};
inline constexpr ListSpec kItems{"List", 0, TGITFile::kSlotItem};
inline constexpr ListSpec kPlaceables{"Placeable List", 9, TGITFile::kSlotPlaceable};
inline constexpr ListSpec kSounds{"SoundList", 6, TGITFile::kSlotSound};
inline constexpr ListSpec kStores{"StoreList", 11, TGITFile::kSlotStore};
inline constexpr ListSpec kTriggers{"TriggerList", 1, TGITFile::kSlotTrigger};
inline constexpr ListSpec kWaypoints{"WaypointList", 5, TGITFile::kSlotWaypoint};

// Objects are created in this order.
inline constexpr ListSpec kLoadOrder[] = {kCreatures, kDoors, kEncounters, kItems,    kPlaceables,
                                          kSounds,    kStores, kTriggers,  kWaypoints};
// Placeables are written last.
inline constexpr ListSpec kSaveOrder[] = {kCreatures, kDoors,    kEncounters, kItems,     kSounds,
                                          kStores,    kTriggers, kWaypoints,  kPlaceables};

}  // namespace git_lists
