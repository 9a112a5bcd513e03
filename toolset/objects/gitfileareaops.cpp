// Operations of an instance file over all the placed objects of its area at once: the sounds
// generated for the area's ambience, the quarter turns of an area rotation and the items held
// in the area's inventories.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "exobase/c2da.h"
#include "exobase/exoresman.h"
#include "exobase/exostring.h"
#include "module/useraction.h"
#include "objects/container.h"
#include "objects/creatureinstance.h"
#include "objects/encounterinstance.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/quarterturn.h"
#include "objects/soundinstance.h"
#include "objects/soundtemplate.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "plat/rtl/classes.h"
#include "plat/ui/forms.h"
#include "services/dlgprogress.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

namespace {

constexpr uint16_t kSoundBlueprintType = 2035;
constexpr int kPresetColumns = 8;
constexpr uint32_t kPresetQuestion = 66902;
constexpr uint32_t kQuestionCaption = 63391;
constexpr unsigned kYesNoWarning = 0x04 | 0x30;  // MB_YESNO | MB_ICONWARNING
// The Win32 result code for the No button, IDNO. It belongs to the same numbering as the style
// flags above.
constexpr int kAnswerNo = 7;
constexpr uint32_t kRotateTaskText = 53176;

// Compares without regard to case, treating a null text as empty. The walk stops at the end of the
// shorter name, and the names match only if both end there: "wind" and "Wind" are the same, "wind"
// and "winds" are not.
bool SameNameIgnoringCase(const CExoString& a, const CExoString& b) {
    const char* x = a.Text() ? a.Text() : "";
    const char* y = b.Text() ? b.Text() : "";
    // The casts to unsigned char are needed because tolower is undefined for negative values,
    // which a plain char above 127 can have.
    for (; *x && *y; ++x, ++y)
        if (std::tolower(static_cast<unsigned char>(*x)) != std::tolower(static_cast<unsigned char>(*y))) return false;
    return *x == *y;
}

// Takes the objects out of the list and destroys them.
void EraseObjects(TInstanceList& list, const std::vector<TKRBase*>& objects) {
    // The list owns its objects through unique_ptr, so erasing the tail destroys them. Afterwards
    // the pointers in the second argument dangle and must not be followed. The objects that stay
    // keep their order.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::unique_ptr<TKRBase>& held) {
                                  return std::find(objects.begin(), objects.end(), held.get()) != objects.end();
                              }),
               list.end());
}

// Watches the progress window while message processing may destroy it.
class ProgressWatch : public plat::rtl::TComponent {
public:
    explicit ProgressWatch(TdlgProgress* progress) : TComponent(nullptr), progress_(progress) {
        // Registers for the opRemove notice that the window sends when it is destroyed. The
        // destructor withdraws this, so a window that outlives the watch does not notify a dead
        // object.
        if (progress_) progress_->FreeNotification(this);
    }
    ~ProgressWatch() override {
        if (progress_) progress_->RemoveFreeNotification(this);
    }
    // Null once the window is gone. Ask again after every message pass instead of keeping the
    // result.
    TdlgProgress* Get() const { return progress_; }

protected:
    void Notification(plat::rtl::TComponent* component, plat::rtl::TOperation operation) override {
        // Removal notices can concern other components too, so the pointer is compared before it
        // is cleared.
        if (operation == plat::rtl::TOperation::opRemove && component == progress_) progress_ = nullptr;
    }

private:
    TdlgProgress* progress_;  // not owned; cleared when it is destroyed
};

void ProcessPendingMessages() {
    if (plat::ui::Application) plat::ui::Application->ProcessMessages();
}

// Sets the walk flag for the length of a walk over the lists.
class WalkGuard {
public:
    // The flag is neither counted nor restored to an earlier value: the end of a guard always
    // clears it. Callers must therefore check that it is down before making one, or an inner guard
    // would clear it while the outer walk still runs.
    explicit WalkGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~WalkGuard() { flag_ = false; }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

private:
    bool& flag_;
};

}  // namespace

// Returns true when the user answers No, and the caller then removes the edited sounds. Any other
// answer gives false and leaves them in place.
bool TGITFile::AskPresetSoundQuestion() {
    plat::ui::TWinControl* owner = nullptr;
    // Without a viewer, or if its owner is not a window control, the message box is shown with a
    // null owner.
    if (Viewer) owner = dynamic_cast<plat::ui::TWinControl*>(Viewer->OwnerWindow());
    const CExoString text = GetTlkString(kPresetQuestion);
    const CExoString caption = GetTlkString(kQuestionCaption);
    return ShowMessageBoxHidePreview(owner, text.Text(), caption.Text(), kYesNoWarning) == kAnswerNo;
}

// Replaces the area's generated sounds with new ones made from the preset columns of the two
// ambient table rows, placed at the given point. Returns true if any sound was removed or added.
// With a viewer the changes go through the undo functions; without one they are made directly in
// SoundList.
bool TGITFile::CreatePresetSoundInstances(const Vector& place) {
    // The question runs a message loop; a handler cannot start another area-wide operation.
    if (WalkingInstances) return false;
    WalkGuard guard(WalkingInstances);
    bool result = false;

    // Generated sounds, sorted into those still as their blueprint makes them and those edited.
    std::vector<TKRBase*> unchanged, edited;
    // This pass only sorts pointers. The removal comes later, so the list does not change while it
    // is iterated.
    for (const std::unique_ptr<TKRBase>& held : SoundList) {
        TKRSoundInstance* sound = held ? held->AsSound() : nullptr;
        // Type 0 marks a sound that was not generated, and such sounds are left alone.
        if (!sound || sound->GeneratedType == 0) continue;
        TKRSoundTemplate fresh;
        fresh.Load(sound->TemplateResRef.Text(), -1);
        // These three fields are copied from the placed sound so that a difference in them does
        // not make Equals report an edit.
        fresh.Comment = sound->Comment;
        fresh.ResourceType = sound->ResourceType;
        fresh.GeneratedType = sound->GeneratedType;
        // The priority follows from the other fields and every save rewrites it: a stale value
        // stored in the blueprint is no edit of the placed sound.
        fresh.ComputePriority();
        sound->ComputePriority();
        (static_cast<const TKRSound&>(fresh).Equals(*sound) ? unchanged : edited).push_back(sound);
    }

    // Cleared before any sound is removed, so the selection cannot keep pointers to objects that
    // are about to go.
    if (Viewer) Viewer->Selection().clear();

    const auto removeSounds = [&](const std::vector<TKRBase*>& sounds) {
        if (Viewer) {
            DeleteInstancesWithUndo(&sounds, 1);
        } else {
            EraseObjects(SoundList, sounds);
        }
    };
    // The question comes up only if there are edited sounds. Unchanged ones are removed without
    // asking, since the blueprint can produce them again.
    if (!edited.empty() && AskPresetSoundQuestion()) {
        removeSounds(edited);
        result = true;
    }
    if (!unchanged.empty()) {
        removeSounds(unchanged);
        result = true;
    }

    std::unique_ptr<TUserAction> action;
    // The action exists only with a viewer. It collects the insertions below, so that they are
    // recorded together.
    if (Viewer) action = std::make_unique<TUserAction>();
    bool actionReceived = false;

    C2DA table(CResRef("AmbientSound"));
    if (table.Load()) {
        // Names placed in this run, shared by both passes. A blueprint named in both the day and
        // the night row is placed once, with the day type.
        std::vector<CExoString> placed;
        const int32_t rows[2] = {Audio.AmbientSndDay, Audio.AmbientSndNight};
        for (int pass = 0; pass < 2; ++pass) {
            // Pass 0 (day) gives type 1 and pass 1 (night) gives type 2. Starting at 1 keeps 0
            // free for sounds that were not generated.
            const uint8_t generatedType = static_cast<uint8_t>(pass + 1);
            for (int column = 0; column < kPresetColumns; ++column) {
                // Columns are numbered from 0, so the labels run from PresetInstance0 to
                // PresetInstance7.
                const std::string label = "PresetInstance" + std::to_string(column);
                CExoString name;
                if (!table.GetString(rows[pass], CExoString(label.c_str()), name) || name.IsEmpty()) continue;
                // A longer name does not fit into a resource reference, so it is skipped before
                // one is built from it.
                if (name.GetLength() > CResRef::kMaxLength) continue;
                if (std::any_of(placed.begin(), placed.end(),
                                [&](const CExoString& done) { return SameNameIgnoringCase(done, name); }))
                    continue;
                if (!g_pExoResMan || !g_pExoResMan->Exists(CResRef(name), kSoundBlueprintType)) continue;
                TKRSoundTemplate blueprint;
                blueprint.Load(name.Text(), -1);
                auto sound = std::make_unique<TKRSoundInstance>(OwnerScene, &blueprint, 1.0f, 0.0f, 0.0f, 0.0f,
                                                                place.x, place.y, place.z);
                sound->GeneratedType = generatedType;
                placed.push_back(name);
                if (Viewer) {
                    // The unique_ptr gives up the sound here, while the action stays owned by this
                    // function until it is recorded.
                    InsertSoundInstance(sound.release(), 0, action.get());
                    actionReceived = true;
                } else {
                    SoundList.push_back(std::move(sound));
                    result = true;
                }
            }
        }
    }

    // The action is handed over only if it received an insertion. Otherwise the unique_ptr
    // destroys it and no empty step is recorded.
    if (Viewer && actionReceived) {
        RecordAction(action.release());
        result = true;
    }
    return result;
}

// Turns one object as a point of the area: x and y are mapped from the old area size to the new
// one, and the height is kept. A null object or an invalid turn count changes nothing.
void TGITFile::RotateInstance(TKRBase* object, int32_t turns, int32_t oldWidth, int32_t oldHeight, int32_t newWidth,
                              int32_t newHeight) {
    if (!object || !IsQuarterTurnCount(turns)) return;
    float x = object->Position.x, y = object->Position.y;
    TurnAreaPoint(turns, oldWidth, oldHeight, newWidth, newHeight, x, y);
    object->SetPosition(x, y, object->Position.z);
    // The turn is the left factor. Quaternion products do not commute, so swapping the factors
    // would give another orientation for an object that is tilted.
    const Quaternion turned = Quaternion::Multiply(QuarterTurnRotation(turns), object->Orientation);
    object->SetOrientation(turned.w, turned.x, turned.y, turned.z);
}

void TGITFile::RotateInstances(int32_t turns, int32_t oldWidth, int32_t oldHeight, int32_t newWidth, int32_t newHeight,
                               TdlgProgress* progressDialog) {
    if (!IsQuarterTurnCount(turns) || WalkingInstances) return;
    // Message handlers run between objects; while the flag is up the area-wide operations
    // refuse, and the walks below index the lists afresh after every message pass.
    WalkGuard guard(WalkingInstances);
    ProgressWatch progress(progressDialog);
    if (progress.Get()) progress.Get()->SetTaskText(GetTlkString(kRotateTaskText));

    const auto startTask = [&](int32_t taskNumber, int position, size_t count) {
        // The window is fetched anew on each call, because the message pass at the end of the
        // previous one may have destroyed it.
        if (TdlgProgress* dialog = progress.Get()) {
            dialog->CurrentTask = taskNumber;
            dialog->SetTaskRange(0, static_cast<int>(count) + 1);
            dialog->SetTaskPosition(position);
        }
        ProcessPendingMessages();
    };
    const auto stepTask = [&]() {
        if (TdlgProgress* dialog = progress.Get()) dialog->StepTask();
        ProcessPendingMessages();
    };

    // A turn that takes the last one back puts back what that one found, where it is as that one
    // left it; every turn remembers what it found and made.
    const bool back = LastTurnCount != 0 && (LastTurnCount + turns) % 4 == 0;
    std::vector<TurnRecord> made;
    const auto same = [](const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    const auto turn = [&](TKRBase* object) {
        if (!object) return;
        const Vector position = object->Position;
        const Quaternion orientation = object->Orientation;
        // A record counts only if the object still has exactly the position and orientation the
        // last turn gave it. An object moved since then finds no match and is turned by
        // calculation. The recorded pointer is compared, not followed.
        const auto last = std::find_if(LastTurn.begin(), LastTurn.end(), [&](const TurnRecord& r) {
            return r.object == object && same(r.turnedPosition, position) &&
                   r.turnedOrientation.w == orientation.w && r.turnedOrientation.x == orientation.x &&
                   r.turnedOrientation.y == orientation.y && r.turnedOrientation.z == orientation.z;
        });
        if (back && last != LastTurn.end()) {
            // Putting back the stored values instead of computing them avoids rounding errors that
            // would build up over repeated turns.
            object->SetPosition(last->position.x, last->position.y, last->position.z);
            object->SetOrientation(last->orientation.w, last->orientation.x, last->orientation.y,
                                   last->orientation.z);
        } else {
            RotateInstance(object, turns, oldWidth, oldHeight, newWidth, newHeight);
        }
        // Position and orientation are each stored as found and then as read back after the
        // change, which is what the exact comparison in the next turn needs. Restored objects are
        // recorded too, so turns of 1, 3 and 1 again can each undo the one before.
        made.push_back({object, position, object->Position, orientation, object->Orientation});
    };

    TInstanceList* pointLists[] = {&ItemList, &CreatureList, &DoorList,    &PlaceableList,
                                   &SoundList, &StoreList,   &WaypointList};
    for (int index = 0; index < 7; ++index) {
        TInstanceList& list = *pointLists[index];
        startTask(index + 1, index, list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            turn(list[i].get());
            stepTask();
        }
    }

    // Encounters and triggers have an outline besides their position, so they get a walk of their
    // own.
    TInstanceList* polygonLists[] = {&EncounterList, &TriggerList};
    for (int index = 0; index < 2; ++index) {
        TInstanceList& list = *polygonLists[index];
        startTask(index + 9, index + 8, list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            TKRBase* held = list[i].get();
            TKRPolygon* polygon = nullptr;
            if (held && held->AsEncounter()) polygon = held->AsEncounter();
            else if (held && held->AsTrigger()) polygon = held->AsTrigger();
            if (polygon) {
                // Copied before SetPosition, because the vertices below are still offsets from the
                // old position.
                const Vector oldPosition = polygon->Position;
                float x = oldPosition.x, y = oldPosition.y;
                TurnAreaPoint(turns, oldWidth, oldHeight, newWidth, newHeight, x, y);
                polygon->SetPosition(x, y, oldPosition.z);
                for (int32_t v = 0; v < polygon->Vertices.Count(); ++v) {
                    Vector* vertex = polygon->Vertices[v];
                    if (!vertex) continue;
                    // Vertices are relative to the polygon, but the turn works on area points. An
                    // offset of (2, 0) at position (10, 20) becomes the point (12, 20). That point
                    // is turned, and subtracting the polygon's new position makes it an offset
                    // again. The vertex height stays as it is.
                    float vx = vertex->x + oldPosition.x, vy = vertex->y + oldPosition.y;
                    TurnAreaPoint(turns, oldWidth, oldHeight, newWidth, newHeight, vx, vy);
                    vertex->x = vx - x;
                    vertex->y = vy - y;
                }
                polygon->ResetWorkingPoints();
                polygon->UpdateBoundingBox();
            }
            stepTask();
        }
    }

    // Spawn points are turned as area points, not as offsets from their encounter, and go through
    // the same lambda as the other objects, so they are recorded as well. No messages are
    // processed in this loop, so iterating over the points directly is possible.
    for (size_t i = 0; i < EncounterList.size(); ++i) {
        TKREncounterInstance* encounter = EncounterList[i] ? EncounterList[i]->AsEncounter() : nullptr;
        if (!encounter) continue;
        for (const std::unique_ptr<TKREncounterSpawnPoint>& point : encounter->SpawnPoints) turn(point.get());
    }
    // Replaced only after all the walks, because the lambda searches the old records until then.
    LastTurn = std::move(made);
    LastTurnCount = turns;
}

// Appends to the given vectors without clearing them. The pointers stay owned by the area's
// objects. The four optional vectors may be null; each receives the holders that contributed at
// least one item.
void TGITFile::CollectInventoryItems(std::vector<TKRItemInstance*>& items, std::vector<TKRCreatureInstance*>* creatures,
                                     std::vector<TKRItemInstance*>* placedItems,
                                     std::vector<TKRPlaceableInstance*>* placeables,
                                     std::vector<TKRStoreInstance*>* stores, bool includePlacedItems) const {
    // Gathers the placed items of one container; true when any was added.
    const auto collect = [&items](const TKRContainer& container) {
        std::vector<CollectedItem> found;
        // Entries without an instance are passed over, so a container holding only such entries
        // does not count as a contributor.
        container.CollectItems(found);
        const size_t before = items.size();
        for (const CollectedItem& entry : found)
            if (entry.Instance) items.push_back(entry.Instance);
        return items.size() > before;
    };

    for (const std::unique_ptr<TKRBase>& held : CreatureList) {
        TKRCreatureInstance* creature = held ? held->AsCreature() : nullptr;
        // The collecting call stands before the null test of the optional vector, so the items are
        // gathered even if the caller does not want the creatures.
        if (creature && collect(*creature) && creatures) creatures->push_back(creature);
    }
    for (const std::unique_ptr<TKRBase>& held : PlaceableList) {
        TKRPlaceableInstance* placeable = held ? held->AsPlaceable() : nullptr;
        if (placeable && collect(*placeable) && placeables) placeables->push_back(placeable);
    }
    for (const std::unique_ptr<TKRBase>& held : ItemList) {
        TKRItemInstance* item = held ? held->AsItem() : nullptr;
        if (!item) continue;
        // Only items with contents of their own go into placedItems. The item itself joins the
        // result after its contents, and only on request.
        if (collect(*item) && placedItems) placedItems->push_back(item);
        if (includePlacedItems) items.push_back(item);
    }
    for (const std::unique_ptr<TKRBase>& held : StoreList) {
        TKRStoreInstance* store = held ? held->AsStore() : nullptr;
        if (!store) continue;
        bool grew = false;
        for (uint32_t pageId = 0; pageId < TKRStore::kPageCount; ++pageId)
            if (const TKRContainer* page = store->Page(pageId)) grew = collect(*page) || grew;
        // Tested after all pages, so a store is listed once however many of its pages hold items.
        if (grew && stores) stores->push_back(store);
    }
}
