// The load, save and pass-through handlers of the nine lists of an instance file.
#include <memory>

#include "exobase/resgff.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/gitfile.h"
#include "objects/gitfilelists_internal.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/soundinstance.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"

namespace {

using git_lists::ListInfo;

// An empty placed object of a kind in the scene, without a blueprint.
using Factory = std::unique_ptr<TKRBase> (*)(Scene* scene);
// What a kind does to an object once it is read.
using Finish = void (*)(TKRBase& object);

// Serves the kinds whose constructor takes a scene and a blueprint; the null stands for the
// blueprint, as LoadGIT fills the object afterwards.
template <class Kind>
std::unique_ptr<TKRBase> MakeWithScene(Scene* scene) {
    return std::make_unique<Kind>(scene, nullptr);
}
// Items and stores are built from the scene alone, so they cannot use the template and need
// factories of their own.
std::unique_ptr<TKRBase> MakeItem(Scene* scene) { return std::make_unique<TKRItemInstance>(scene); }
std::unique_ptr<TKRBase> MakeStore(Scene* scene) { return std::make_unique<TKRStoreInstance>(scene); }

// For kinds that need no work after reading, so that LoadEntries can call its finish function
// without testing for null.
void FinishNothing(TKRBase&) {}
// A door whose model cannot be built stays in its list without one, so that it is saved again.
void FinishDoor(TKRBase& object) {
    object.RebuildModel();
    // The bounding box is updated only when the rebuild has left a scene object.
    if (object.SceneObject != nullptr) object.UpdateBoundingBox();
}
void FinishPolygon(TKRBase& object) {
    // Encounters and triggers share the polygon base but are reached through different casts. For
    // any other kind AsTrigger gives null, the cast keeps it null, and the reset below is skipped.
    TKRPolygon* polygon = object.AsEncounter() != nullptr ? static_cast<TKRPolygon*>(object.AsEncounter())
                                                          : static_cast<TKRPolygon*>(object.AsTrigger());
    if (polygon != nullptr) polygon->ResetWorkingPoints();
    object.UpdateBoundingBox();
}
void FinishWithModel(TKRBase& object) {
    // The order matters: the bounding box is worked out once the model is there.
    object.RebuildModel();
    object.UpdateBoundingBox();
}

// Element n of the list, or null when it cannot be had.
CResStruct* ElementOf(CResGFF* gff, CResList* list, uint32_t n, CResStruct& element) {
    // A null file or list is an ordinary case here, which lets callers ask for a comment without
    // first checking that there is a comment file. On success the result points to the caller's
    // own element, so it is valid only as long as that variable.
    if (gff == nullptr || list == nullptr) return nullptr;
    return gff->GetListElement(&element, list, n) ? &element : nullptr;
}

// Reads up to count entries into new objects and appends them to the list. The kinds differ only
// in the factory and the finish function, which the load handlers below supply.
void LoadEntries(TInstanceList& list, Scene* scene, Factory make, Finish finish, CResGFF* git, CResList* gitList,
                 CResList* gicList, CResGFF* gic, uint32_t count) {
    // The instance file is required, while the comment file and its list may be missing: the
    // objects then load without comments.
    if (git == nullptr || gitList == nullptr) return;
    for (uint32_t n = 0; n < count; ++n) {
        CResStruct element;
        // An unreadable entry is skipped and the rest still load. With a count of 3 and entry 1
        // unreadable, the list gains entries 0 and 2, so a position in the list need not equal the
        // index in the file.
        if (ElementOf(git, gitList, n, element) == nullptr) continue;
        CResStruct commentElement;
        // Comments are matched by position: entry n of the comment list belongs to entry n of the
        // instance list. The file index is used for this and not the size of the list, which lags
        // behind after a skipped entry.
        CResStruct* comment = ElementOf(gic, gicList, n, commentElement);
        std::unique_ptr<TKRBase> object = make(scene);
        // The comment struct and its file are passed together or both as null, so LoadGIT never
        // gets one without the other.
        object->LoadGIT(git, &element, comment, comment != nullptr ? gic : nullptr);
        // Runs after LoadGIT, because models and bounding boxes depend on what was read, and
        // before the list takes the object over.
        finish(*object);
        list.push_back(std::move(object));
    }
}

// One instance element and one comment element of the struct id; false when either fails.
bool AddElements(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic, uint32_t structId,
                 CResStruct& gitElement, CResStruct& gicElement) {
    // Both files get their element in one place and under the same struct id, since LoadEntries
    // later pairs them by position.
    return git->AddListElement(&gitElement, gitList, structId) && gic->AddListElement(&gicElement, gicList, structId);
}

void SaveEntries(const TInstanceList& list, uint32_t structId, CResGFF* git, CResList* gitList, CResList* gicList,
                 CResGFF* gic) {
    for (const std::unique_ptr<TKRBase>& object : list) {
        // Empty places in the list are passed over and produce no element in either file.
        if (!object) continue;
        CResStruct gitElement;
        CResStruct gicElement;
        if (!AddElements(git, gitList, gicList, gic, structId, gitElement, gicElement)) continue;
        // The comment element is written even for an object that was loaded without a comment,
        // which keeps the two lists in step.
        object->SaveGIT(git, &gitElement, &gicElement, gic);
    }
}

// Every entry of the loaded list of that label, read into a temporary object without scene and
// written again, in order; nothing when the loaded file has no such list.
void CopyEntries(CResGFF* loadedGit, CResGFF* loadedGic, const ListInfo& list, Factory make, CResGFF* git,
                 CResList* gitList, CResList* gicList, CResGFF* gic) {
    CResStruct loadedTop;
    CResList loadedList;
    if (loadedGit == nullptr || !loadedGit->GetTopLevelStruct(&loadedTop) ||
        !loadedGit->GetList(&loadedList, &loadedTop, list.label))
        return;
    CResStruct commentTop;
    CResList commentList;
    // A missing comment file or list does not stop the copy: the objects are then read without
    // comments, but still get an element in the new comment list.
    const bool hasComments = loadedGic != nullptr && loadedGic->GetTopLevelStruct(&commentTop) &&
                             loadedGic->GetList(&commentList, &commentTop, list.label);
    const uint32_t count = loadedGit->GetListCount(&loadedList);
    for (uint32_t n = 0; n < count; ++n) {
        CResStruct element;
        if (ElementOf(loadedGit, &loadedList, n, element) == nullptr) continue;
        CResStruct commentElement;
        CResStruct* comment = hasComments ? ElementOf(loadedGic, &commentList, n, commentElement) : nullptr;
        // Each object lives for one round only and belongs to no list. No finish function is run
        // on it, so copying does not call for models or bounding boxes.
        std::unique_ptr<TKRBase> object = make(nullptr);
        // The entry goes through the object rather than being copied field by field, so the new
        // file receives what SaveGIT writes for that kind.
        object->LoadGIT(loadedGit, &element, comment, comment != nullptr ? loadedGic : nullptr);
        CResStruct gitElement;
        CResStruct gicElement;
        if (!AddElements(git, gitList, gicList, gic, list.structId, gitElement, gicElement)) continue;
        object->SaveGIT(git, &gitElement, &gicElement, gic);
    }
}

}  // namespace

// ---- Load handlers -------------------------------------------------------------------

void TGITFile::LoadCreatureInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic,
                                     uint32_t count) {
    // Creatures get no model or bounding box at this point; the same holds for items and
    // placeables below.
    LoadEntries(CreatureList, OwnerScene, &MakeWithScene<TKRCreatureInstance>, &FinishNothing, git, gitList, gicList,
                gic, count);
}

void TGITFile::LoadDoorInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic, uint32_t count) {
    // Doors have their own finish function because a failed model must not cost them their place
    // in the list.
    LoadEntries(DoorList, OwnerScene, &MakeWithScene<TKRDoorInstance>, &FinishDoor, git, gitList, gicList, gic, count);
}

void TGITFile::LoadEncounterInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic,
                                      uint32_t count) {
    // Encounters and triggers are outlines, so their working points are reset and no model is
    // rebuilt.
    LoadEntries(EncounterList, OwnerScene, &MakeWithScene<TKREncounterInstance>, &FinishPolygon, git, gitList,
                gicList, gic, count);
}

void TGITFile::LoadItemInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic, uint32_t count) {
    LoadEntries(ItemList, OwnerScene, &MakeItem, &FinishNothing, git, gitList, gicList, gic, count);
}

void TGITFile::LoadPlaceableInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic,
                                      uint32_t count) {
    LoadEntries(PlaceableList, OwnerScene, &MakeWithScene<TKRPlaceableInstance>, &FinishNothing, git, gitList,
                gicList, gic, count);
}

void TGITFile::LoadSoundInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic, uint32_t count) {
    LoadEntries(SoundList, OwnerScene, &MakeWithScene<TKRSoundInstance>, &FinishWithModel, git, gitList, gicList, gic,
                count);
}

void TGITFile::LoadStoreInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic, uint32_t count) {
    LoadEntries(StoreList, OwnerScene, &MakeStore, &FinishWithModel, git, gitList, gicList, gic, count);
}

void TGITFile::LoadTriggerInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic,
                                    uint32_t count) {
    LoadEntries(TriggerList, OwnerScene, &MakeWithScene<TKRTriggerInstance>, &FinishPolygon, git, gitList, gicList,
                gic, count);
}

void TGITFile::LoadWaypointInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic,
                                     uint32_t count, bool buildModels) {
    LoadEntries(WaypointList, OwnerScene, &MakeWithScene<TKRWaypointInstance>,
                buildModels ? &FinishWithModel : &FinishNothing, git, gitList, gicList, gic, count);
}

// This and the next method fix the flag, which gives waypoints two handlers with the same
// parameters as those of the other lists.
void TGITFile::LoadWaypointInstancesWithModels(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic,
                                               uint32_t count) {
    LoadWaypointInstances(git, gitList, gicList, gic, count, true);
}

void TGITFile::LoadWaypointInstancesWithoutModels(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic,
                                                  uint32_t count) {
    LoadWaypointInstances(git, gitList, gicList, gic, count, false);
}

// ---- Save handlers -------------------------------------------------------------------

void TGITFile::SaveCreatureInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    // The struct id comes from the same table entry that CopyCreatureInstances uses, 4 for
    // creatures, so saved and copied lists carry the same id. The other kinds follow this pattern.
    SaveEntries(CreatureList, git_lists::kCreatures.structId, git, gitList, gicList, gic);
}
void TGITFile::SaveDoorInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    SaveEntries(DoorList, git_lists::kDoors.structId, git, gitList, gicList, gic);
}
void TGITFile::SaveEncounterInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    SaveEntries(EncounterList, git_lists::kEncounters.structId, git, gitList, gicList, gic);
}
void TGITFile::SaveItemInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    // Items have struct id 0, which is a regular id here and does not mean that one is lacking.
    SaveEntries(ItemList, git_lists::kItems.structId, git, gitList, gicList, gic);
}
void TGITFile::SavePlaceableInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    SaveEntries(PlaceableList, git_lists::kPlaceables.structId, git, gitList, gicList, gic);
}
void TGITFile::SaveSoundInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    SaveEntries(SoundList, git_lists::kSounds.structId, git, gitList, gicList, gic);
}
void TGITFile::SaveStoreInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    SaveEntries(StoreList, git_lists::kStores.structId, git, gitList, gicList, gic);
}
void TGITFile::SaveTriggerInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    SaveEntries(TriggerList, git_lists::kTriggers.structId, git, gitList, gicList, gic);
}
void TGITFile::SaveWaypointInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    SaveEntries(WaypointList, git_lists::kWaypoints.structId, git, gitList, gicList, gic);
}

// ---- Pass-through handlers ---------------------------------------------------------------

void TGITFile::CopyCreatureInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    // Reads from the files kept in LoadedGit and LoadedGic and not from CreatureList, so changes
    // to the placed objects do not show up in what is written. If no instance file is kept,
    // nothing is written. The other copy handlers work the same way.
    CopyEntries(LoadedGit.get(), LoadedGic.get(), git_lists::kCreatures, &MakeWithScene<TKRCreatureInstance>, git,
                gitList, gicList, gic);
}
void TGITFile::CopyDoorInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    CopyEntries(LoadedGit.get(), LoadedGic.get(), git_lists::kDoors, &MakeWithScene<TKRDoorInstance>, git, gitList,
                gicList, gic);
}
void TGITFile::CopyEncounterInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    CopyEntries(LoadedGit.get(), LoadedGic.get(), git_lists::kEncounters, &MakeWithScene<TKREncounterInstance>, git,
                gitList, gicList, gic);
}
void TGITFile::CopyItemInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    // Uses the same factory as loading, here with a null scene.
    CopyEntries(LoadedGit.get(), LoadedGic.get(), git_lists::kItems, &MakeItem, git, gitList, gicList, gic);
}
void TGITFile::CopyPlaceableInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    CopyEntries(LoadedGit.get(), LoadedGic.get(), git_lists::kPlaceables, &MakeWithScene<TKRPlaceableInstance>, git,
                gitList, gicList, gic);
}
void TGITFile::CopySoundInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    CopyEntries(LoadedGit.get(), LoadedGic.get(), git_lists::kSounds, &MakeWithScene<TKRSoundInstance>, git, gitList,
                gicList, gic);
}
void TGITFile::CopyStoreInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    CopyEntries(LoadedGit.get(), LoadedGic.get(), git_lists::kStores, &MakeStore, git, gitList, gicList, gic);
}
void TGITFile::CopyTriggerInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    CopyEntries(LoadedGit.get(), LoadedGic.get(), git_lists::kTriggers, &MakeWithScene<TKRTriggerInstance>, git,
                gitList, gicList, gic);
}
void TGITFile::CopyWaypointInstances(CResGFF* git, CResList* gitList, CResList* gicList, CResGFF* gic) {
    // Waypoints are copied alike whether or not they were loaded with models, since CopyEntries
    // builds none.
    CopyEntries(LoadedGit.get(), LoadedGic.get(), git_lists::kWaypoints, &MakeWithScene<TKRWaypointInstance>, git,
                gitList, gicList, gic);
}
