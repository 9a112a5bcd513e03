// Helpers the Build dialog's passes share.
#pragma once
#include <cstdint>
#include <memory>

#include "exobase/exostring.h"

class TKRTemplate;

namespace verify {

inline constexpr uint16_t kTypeScript = 2009;
inline constexpr uint16_t kTypeArea = 2012;
inline constexpr uint16_t kTypeModuleInfo = 2014;
inline constexpr uint16_t kTypeInstances = 2023;
inline constexpr uint16_t kTypeItem = 2025;
inline constexpr uint16_t kTypeCreature = 2027;
inline constexpr uint16_t kTypeConversation = 2029;
inline constexpr uint16_t kTypeTrigger = 2032;
inline constexpr uint16_t kTypeSound = 2035;
inline constexpr uint16_t kTypeEncounter = 2040;
inline constexpr uint16_t kTypeDoor = 2042;
inline constexpr uint16_t kTypePlaceable = 2044;
inline constexpr uint16_t kTypeStore = 2051;
inline constexpr uint16_t kTypeJournal = 2056;
inline constexpr uint16_t kTypeWaypoint = 2058;

// Indexes into kVerifyKinds.
enum Kind : int {
    kKindCreature,
    kKindDoor,
    kKindEncounter,
    kKindItem,
    kKindPlaceable,
    kKindSound,
    kKindStore,
    kKindTrigger,
    kKindWaypoint
};

// The module's work folder ("WORKTEMP"), ending with a backslash; empty without one.
CExoString WorkFolder();
// An empty blueprint of a blueprint type; null for other types.
std::unique_ptr<TKRTemplate> MakeBlueprint(uint16_t type);

}  // namespace verify
