// What the instance file's edit operations share: per placed kind, the list that holds it, its
// step members, its tree kind code and its tree caption; and the moves of an object between a
// list, the two keep lists and destruction, each object having exactly one owner at a time.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/soundinstance.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"

namespace gitfile_undo {

// How the tree names a new leaf: from a localized name, or the tag as the caption.
enum class CaptionKind { kTag, kLocName, kFirstName };

template <class T>
struct Kind;

#define GITFILE_UNDO_KIND(Type, Name, ListMember, Code, Caption)                                  \
    template <>                                                                                  \
    struct Kind<Type> {                                                                          \
        static constexpr int32_t kTreeCode = Code;                                               \
        static constexpr CaptionKind kCaption = CaptionKind::Caption;                            \
        static auto& List(TGITFile& file) { return file.ListMember; }                            \
        static constexpr auto kInsert = &TGITFile::Insert##Name;                                 \
        static constexpr auto kRemove = &TGITFile::Remove##Name;                                 \
        static constexpr auto kRetract = &TGITFile::Retract##Name;                               \
    };

GITFILE_UNDO_KIND(TKRCreatureInstance, CreatureInstance, CreatureList, kInstanceCreature, kFirstName)
GITFILE_UNDO_KIND(TKRDoorInstance, DoorInstance, DoorList, kInstanceDoor, kTag)
GITFILE_UNDO_KIND(TKREncounterInstance, EncounterInstance, EncounterList, kInstanceEncounter, kTag)
GITFILE_UNDO_KIND(TKRItemInstance, ItemInstance, ItemList, kInstanceItem, kLocName)
GITFILE_UNDO_KIND(TKRPlaceableInstance, PlaceableInstance, PlaceableList, kInstancePlaceable, kLocName)
GITFILE_UNDO_KIND(TKRSoundInstance, SoundInstance, SoundList, kInstanceSound, kTag)
GITFILE_UNDO_KIND(TKRStoreInstance, StoreInstance, StoreList, kInstanceStore, kTag)
GITFILE_UNDO_KIND(TKRTriggerInstance, TriggerInstance, TriggerList, kInstanceTrigger, kTag)
GITFILE_UNDO_KIND(TKRWaypointInstance, WaypointInstance, WaypointList, kInstanceWaypoint, kTag)

#undef GITFILE_UNDO_KIND

// Every object the file has placed, in its lists and its encounters' spawn point lists.
template <class Visit>
void ForEachPlaced(const TGITFile& file, Visit&& visit) {
    for (const TInstanceList* list : {&file.CreatureList, &file.DoorList, &file.EncounterList, &file.ItemList,
                                      &file.PlaceableList, &file.SoundList, &file.StoreList, &file.TriggerList,
                                      &file.WaypointList}) {
        for (const std::unique_ptr<TKRBase>& object : *list) {
            if (!object) continue;
            visit(object.get());
            if (TKREncounterInstance* encounter = object->AsEncounter())
                for (const auto& point : encounter->SpawnPoints) visit(point.get());
        }
    }
}

// The index of an object in an owning list; -1 when the list does not hold it.
template <class List, class T>
std::ptrdiff_t IndexIn(const List& list, const T* object) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == object) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// Takes the object out of an owning list; null when the list does not hold it.
template <class Held, class T>
std::unique_ptr<T> TakeFrom(std::vector<std::unique_ptr<Held>>& list, T* object) {
    const std::ptrdiff_t index = IndexIn(list, object);
    if (index < 0) return nullptr;
    Held* held = list[static_cast<size_t>(index)].release();
    list.erase(list.begin() + index);
    return std::unique_ptr<T>(static_cast<T*>(held));
}

// Puts a kept object back into an owning list where it stood (its UndoIndex), or at the end when
// the list is shorter now; the index it took.
template <class Held, class T>
std::ptrdiff_t PutBack(std::vector<std::unique_ptr<Held>>& list, std::unique_ptr<T> object) {
    const std::ptrdiff_t index =
        std::clamp<std::ptrdiff_t>(object->UndoIndex, 0, static_cast<std::ptrdiff_t>(list.size()));
    list.insert(list.begin() + index, std::move(object));
    return index;
}

}  // namespace gitfile_undo
