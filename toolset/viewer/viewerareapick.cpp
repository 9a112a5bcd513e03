// Picking and selection in the area view: a click on an instance (an attached model selects
// its owner), inside a trigger or encounter outline with the pick order that cycles through
// overlapping ones, on an encounter's spawn point, and the rubber band by kind.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "module/area.h"
#include "objects/encounterinstance.h"
#include "objects/polygon.h"
#include "objects/startposition.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "viewer/frmpreview.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

// The user tag of a model hanging on another object, whose user data is that object.
constexpr intptr_t kAttachedTag = 11;
// Attachments never nest deeper than this; a longer chain is a loop.
constexpr int kMaxAttachmentDepth = 32;

// One infinite or NaN component rejects the whole point, since it would carry into every reference
// point and band worked out from it.
bool Finite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsSelected(const std::vector<TKRBase*>& selection, const TKRBase* object) {
    return std::find(selection.begin(), selection.end(), object) != selection.end();
}

// Tags whose user data is a placed instance of the object model.
bool IsInstanceTag(intptr_t tag) {
    // PickAndSelectObject casts the user data to TKRBase without a check on the strength of this
    // list, so a tag may be added only if its user data really is a TKRBase.
    switch (tag) {
        case 1: case 2: case 6: case 7: case 8: case 9: case 12: case 14: case 15: return true;
        default: return false;
    }
}

// Compares by identity and gives -1 for an object that is not in the list; callers test for that
// before they pass the index on as a tree node.
int32_t IndexIn(const TInstanceList& list, const TKRBase* object) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == object) return static_cast<int32_t>(i);
    return -1;
}

// The band's rectangle in the ground frame turned by the camera yaw, relative to its origin.
struct Band {
    // The origin is zero in the local frame, so only the opposite corner has to be turned, and min
    // and max against zero allow a drag in any direction. With yaw 90, origin (10, 10) and corner
    // (8, 13), the offset (-2, 3) turns into (3, 2), and the band spans 0 to 3 by 0 to 2.
    Band(const Vector& origin, const Vector& corner, float yawDegrees) : origin_(origin) {
        const double yaw = static_cast<double>(yawDegrees) * M_PI / 180.0;
        cos_ = static_cast<float>(std::cos(yaw));
        sin_ = static_cast<float>(std::sin(yaw));
        // Local reads origin_, cos_ and sin_, so all three have to be set before this call.
        const Vector far = Local(corner);
        minX_ = std::min(0.0f, far.x), maxX_ = std::max(0.0f, far.x);
        minY_ = std::min(0.0f, far.y), maxY_ = std::max(0.0f, far.y);
    }
    // Turned back by the yaw; Z is ignored.
    Vector Local(const Vector& world) const {
        const float x = world.x - origin_.x, y = world.y - origin_.y;
        return Vector(x * cos_ + y * sin_, -x * sin_ + y * cos_, 0.0f);
    }
    // Strictly inside: a point on the edge stays out, and so does anything not a number.
    bool Inside(const Vector& world) const {
        const Vector p = Local(world);
        // A band without width or depth holds nothing, because no coordinate lies strictly between
        // two equal limits.
        return minX_ < p.x && p.x < maxX_ && minY_ < p.y && p.y < maxY_;
    }

    Vector origin_;
    float cos_ = 1.0f, sin_ = 0.0f;
    float minX_ = 0.0f, maxX_ = 0.0f, minY_ = 0.0f, maxY_ = 0.0f;
};

// The pointers are borrowed: the list stays the owner, and the result must not outlive its
// entries. Null entries are passed along, and BandSelectObjects skips them.
std::vector<TKRBase*> Raw(const TInstanceList& list) {
    std::vector<TKRBase*> objects;
    objects.reserve(list.size());
    for (const auto& object : list) objects.push_back(object.get());
    return objects;
}

}  // namespace

// Returns the kind of hit, 0 for none; the callers here treat 1 as ground and 2 as an object. The
// mode and the excluded objects are read from HitInfo, so they must be set beforehand, and the
// details of the hit are left there. Without a camera, hit is not touched.
int TfrmViewerArea::PickAt(int x, int y, Vector& hit) {
    if (ViewCamera == nullptr) return 0;
    hit = Vector();
    // The mouse counts y down from the top while the pick is given the distance from the bottom: y
    // = 10 in a panel 600 high becomes 590.
    return ViewCamera->Pick(x, GLPanel->ClientHeight() - y, &hit, HitInfo.get());
}

// Returns the instance under the cursor, or null so that the caller can go on to the outlines. A
// plain press on a selectable instance also enters mode 9 and opens the move record; with Shift
// the press only toggles membership, and the instance is returned even if it was just removed.
TKRBase* TfrmViewerArea::PickAndSelectObject(int x, int y, TShiftState shift) {
    HitInfo->mode = 0;
    Vector hit;
    const int kind = PickAt(x, y, hit);
    if (kind != 0 && Finite(hit)) GroundPoint = hit;
    // BandStart and GroundPoint are equal after the press, also when the pick missed and both keep
    // the older point. ObjectModeMove starts a band only once they differ.
    BandStart = GroundPoint;
    TKRBase* result = nullptr;
    if (kind == 0) {
        SelectionList.clear();
        HitInfo->excluded.SetCount(0);
    } else if (kind == 2) {
        CVeyObject* object = HitInfo->hitObject.Get();
        // Climbs from an attachment to its owner. If the object reached after 32 steps is still an
        // attachment, it is replaced by null, which ends the loop and counts as hitting no
        // instance.
        for (int depth = 0; object != nullptr && object->GetUserTag() == kAttachedTag; ++depth)
            object = depth < kMaxAttachmentDepth ? static_cast<CVeyObject*>(object->GetUserData()) : nullptr;
        // -1 is not an instance tag, so the user data of a null object is never read below.
        const intptr_t tag = object != nullptr ? object->GetUserTag() : -1;
        // Only the object model's own tags carry an instance as their user data.
        TKRBase* instance = IsInstanceTag(tag) ? static_cast<TKRBase*>(object->GetUserData()) : nullptr;
        // Something was hit that is no instance. With Shift the selection survives, so that a near
        // miss does not lose a group being collected.
        if (instance == nullptr) {
            if ((shift & ssShift) == 0) {
                SelectionList.clear();
                HitInfo->excluded.SetCount(0);
            }
        } else if ((shift & ssShift) != 0) {
            // Removal does not ask whether the kind is selectable, so an object can still be taken
            // out after its kind was barred; only adding is checked.
            if (IsSelected(SelectionList, instance))
                std::erase(SelectionList, instance);
            else if (IsTagSelectable(tag))
                SelectionList.push_back(instance);
            result = instance;
            if (FrameLink != nullptr) FrameLink->SelectInstanceNode(-1, -1);
        } else if (IsTagSelectable(tag)) {
            // Pressing on a member of a group keeps the group, so that the drag moves all of it.
            // Only an object from outside replaces the selection.
            if (!IsSelected(SelectionList, instance)) {
                SelectionList.clear();
                CurrentPolygon = nullptr;
                SelectionList.push_back(instance);
                ClickedCreature = instance->AsCreature();
            }
            // Once more behind the object, so that the drag follows what lies under it.
            HitInfo->excluded.SetCount(0);
            // The entry remains after the return, so later picks also pass through this object
            // until the list is emptied.
            HitInfo->excluded.Add(object);
            if (PickAt(x, y, hit) != 0 && Finite(hit)) GroundPoint = hit;
            BandStart = GroundPoint;
            // Both references start at the point under the object, so the move is measured from
            // the ground and not from the spot hit on the model.
            MoveReference = PolygonReference = GroundPoint;
            EditMode = 9;
            // The tree shows one node, so a group is not passed on. The tag doubles as the number
            // of the instance list in which the index is looked up.
            if (SelectionList.size() == 1 && FrameLink != nullptr && InstanceFile) {
                if (const TInstanceList* list = InstanceFile->GetInstanceList(static_cast<int32_t>(tag)))
                    if (const int32_t index = IndexIn(*list, instance); index >= 0)
                        FrameLink->SelectInstanceNode(static_cast<int32_t>(tag), index);
            }
            // A record left open by an earlier move is closed first, so that MoveRecordOpen stands
            // for just the one begun here.
            CloseMoveRecord();
            if (!SelectionList.empty() && !InstancesBusy()) {
                InstanceFile->BeginMove(&SelectionList);
                MoveRecordOpen = true;
            }
            result = instance;
        } else {
            // An instance of a barred kind counts as empty space: the result stays null, and the
            // press goes on to triggers and encounters.
            SelectionList.clear();
            HitInfo->excluded.SetCount(0);
        }
    }
    UpdateObjectPropertiesItem();
    return result;
}

// Picks the ground and tests that point against each outline in the list. Without Shift the
// polygon found is made ready for dragging; with Shift it is toggled, and null is returned when
// that removed it.
TKRPolygon* TfrmViewerArea::PickPolygon(int x, int y, TInstanceList& list, TShiftState shift) {
    HitInfo->mode = 1;
    Vector hit;
    const int kind = PickAt(x, y, hit);
    // Kept even if no polygon is found, because BandSelectPolygons measures its band from this
    // point.
    if (kind != 0 && Finite(hit)) PolygonReference = hit;
    TKRPolygon* found = nullptr;
    if (kind == 1 && Finite(hit)) {
        for (const auto& entry : list) {
            auto* polygon = dynamic_cast<TKRPolygon*>(entry.get());
            // A negative order keeps a polygon out of picking altogether.
            if (polygon == nullptr || polygon->Order < 0) continue;
            if (!TKRPolygon::ContainsPoint(polygon->Vertices, polygon->Position, hit)) continue;
            // The highest order wins; on a tie the later one.
            if (found == nullptr || polygon->Order >= found->Order) found = polygon;
        }
    }
    if (found != nullptr) {
        if ((shift & ssShift) == 0) {
            // As with objects, pressing inside an outline that is already selected keeps the group
            // for the drag.
            if (!IsSelected(SelectionList, found)) {
                SelectionList.clear();
                SelectionList.push_back(found);
            }
            EditMode = 9;
            // This method does not set GroundPoint; it relies on PickAndSelectObject having run
            // for the same press.
            MoveReference = GroundPoint;
            if (TfrmPreview* preview = PreviewForm()) {
                preview->ShowInstance(found);
                preview->Clear();
            }
            CloseMoveRecord();
            if (!InstancesBusy()) {
                InstanceFile->BeginMove(&SelectionList);
                MoveRecordOpen = true;
            }
        } else if (!IsSelected(SelectionList, found)) {
            SelectionList.push_back(found);
        } else {
            std::erase(SelectionList, static_cast<TKRBase*>(found));
            // A polygon just taken out must not become the current one, so unlike an instance it
            // is not returned.
            found = nullptr;
        }
    }
    MultiSelection = SelectionList.size() > 1;
    UpdateObjectPropertiesItem();
    return found;
}

// Hidden triggers cannot be clicked. The tree follows only a plain click that leaves a single
// trigger selected.
TKRPolygon* TfrmViewerArea::PickTrigger(int x, int y, TShiftState shift) {
    if (!IsKindVisible(kShowTriggers) || !InstanceFile) return nullptr;
    TKRPolygon* trigger = PickPolygon(x, y, InstanceFile->TriggerList, shift);
    if (trigger != nullptr && SelectionList.size() == 1 && (shift & ssShift) == 0 && FrameLink != nullptr)
        if (const int32_t index = IndexIn(InstanceFile->TriggerList, trigger); index >= 0)
            FrameLink->SelectInstanceNode(kInstanceTrigger, index);
    return trigger;
}

// Spawn points are models, so they are looked for first with an object pick, and a hit yields the
// owning encounter. Only otherwise are the outlines tested.
TKRPolygon* TfrmViewerArea::PickEncounter(int x, int y, TShiftState shift) {
    if (!IsKindVisible(kShowEncounters) || !InstanceFile) return nullptr;
    TKRPolygon* result = nullptr;
    TKRBase* picked = PickAndSelectObject(x, y, shift);
    if (TKREncounterSpawnPoint* point = picked != nullptr ? picked->AsSpawnPoint() : nullptr) {
        result = point->Owner;
        // Other encounters leave the selection when a spawn point is picked; its own encounter and
        // all other objects stay.
        std::erase_if(SelectionList, [&](TKRBase* object) {
            return object != nullptr && object->AsEncounter() != nullptr && object->AsEncounter() != point->Owner;
        });
    } else {
        result = PickPolygon(x, y, InstanceFile->EncounterList, shift);
        if (result != nullptr && SelectionList.size() == 1)
            if (TKREncounterInstance* encounter = dynamic_cast<TKREncounterInstance*>(result))
                encounter->SetSpawnPointsVisible(true);
    }
    // PickPolygon leaves the selection alone when it finds nothing, so a plain click that misses
    // is cleared here.
    if (result == nullptr && (shift & ssShift) == 0) {
        SelectionList.clear();
        UpdateObjectPropertiesItem();
    }
    if (result != nullptr && SelectionList.size() == 1 && (shift & ssShift) == 0 && FrameLink != nullptr)
        if (const int32_t index = IndexIn(InstanceFile->EncounterList, result); index >= 0)
            FrameLink->SelectInstanceNode(kInstanceEncounter, index);
    return result;
}

// Renumbers the pick order without gaps and puts CurrentPolygon at one end: mode 1 at the bottom,
// any other mode on top. Fewer than two entries are left untouched, whatever order they hold.
void TfrmViewerArea::ReorderPolygons(int32_t mode, TInstanceList& list) {
    if (list.size() < 2) return;
    std::vector<TKRPolygon*> others;
    TKRPolygon* current = nullptr;
    for (const auto& entry : list) {
        auto* polygon = dynamic_cast<TKRPolygon*>(entry.get());
        if (polygon == nullptr) continue;
        if (polygon == CurrentPolygon)
            current = polygon;
        else
            others.push_back(polygon);
    }
    // Ascending by the present order, equal orders keeping their list order.
    std::stable_sort(others.begin(), others.end(),
                     [](const TKRPolygon* a, const TKRPolygon* b) { return a->Order < b->Order; });
    int32_t next = 0;
    for (TKRPolygon* polygon : others) polygon->Order = next++;
    if (current == nullptr) return;
    // The highest order is picked, so sending the picked one to the bottom makes repeated clicks
    // cycle. With A, B, C at 0, 1, 2, a click takes C and leaves C, A, B at 0, 1, 2; the next
    // click takes B, then A.
    if (mode == 1) {
        current->Order = 0;
        for (TKRPolygon* polygon : others) ++polygon->Order;
    } else {
        current->Order = next;
    }
}

void TfrmViewerArea::ReorderTriggers(int32_t mode) {
    if (InstanceFile) ReorderPolygons(mode, InstanceFile->TriggerList);
}

void TfrmViewerArea::ReorderEncounters(int32_t mode) {
    if (InstanceFile) ReorderPolygons(mode, InstanceFile->EncounterList);
}

// Adds objects whose Position lies in the band and returns how many were new. It never removes
// any, so the caller decides whether to clear first. The extent of a model plays no part.
int32_t TfrmViewerArea::BandSelectObjects(const std::vector<TKRBase*>& list) {
    const Band band(BandStart, GroundPoint, CameraYaw);
    std::unordered_set<const TKRBase*> selected(SelectionList.begin(), SelectionList.end());
    int32_t added = 0;
    for (TKRBase* object : list) {
        if (object == nullptr || selected.count(object) != 0 || !band.Inside(object->Position)) continue;
        SelectionList.push_back(object);
        // Keeps an object that occurs twice in the list from being added twice.
        selected.insert(object);
        ++added;
    }
    UpdateObjectPropertiesItem();
    return added;
}

// An outline is taken only when every corner is inside, so one that merely crosses the band stays
// out. The band starts at PolygonReference, not at BandStart.
void TfrmViewerArea::BandSelectPolygons(TInstanceList& list) {
    const Band band(PolygonReference, GroundPoint, CameraYaw);
    std::unordered_set<const TKRBase*> selected(SelectionList.begin(), SelectionList.end());
    for (const auto& entry : list) {
        auto* polygon = dynamic_cast<TKRPolygon*>(entry.get());
        // Without corners the loop below would leave inside true and select an empty outline, so
        // such polygons are skipped here.
        if (polygon == nullptr || selected.count(polygon) != 0 || polygon->Vertices.count <= 0) continue;
        bool inside = true;
        for (int i = 0; i < polygon->Vertices.count && inside; ++i) {
            // Corners are stored relative to Position: a corner (2, 1) of a polygon at (10, 20) is
            // tested at (12, 21).
            const Vector* vertex = polygon->Vertices[i];
            inside = vertex != nullptr &&
                     band.Inside(Vector(vertex->x + polygon->Position.x, vertex->y + polygon->Position.y, 0.0f));
        }
        if (!inside) continue;
        SelectionList.push_back(polygon);
        selected.insert(polygon);
    }
    MultiSelection = SelectionList.size() > 1;
    UpdateObjectPropertiesItem();
}

// This and the band methods after it use InstanceFile unchecked; FinishObjectRubberBand makes sure
// it exists before calling them.
int32_t TfrmViewerArea::BandSelectCreatures() { return BandSelectObjects(Raw(InstanceFile->CreatureList)); }
int32_t TfrmViewerArea::BandSelectDoors() { return BandSelectObjects(Raw(InstanceFile->DoorList)); }
int32_t TfrmViewerArea::BandSelectItems() { return BandSelectObjects(Raw(InstanceFile->ItemList)); }
int32_t TfrmViewerArea::BandSelectPlaceables() { return BandSelectObjects(Raw(InstanceFile->PlaceableList)); }
int32_t TfrmViewerArea::BandSelectSounds() { return BandSelectObjects(Raw(InstanceFile->SoundList)); }
int32_t TfrmViewerArea::BandSelectStores() { return BandSelectObjects(Raw(InstanceFile->StoreList)); }
int32_t TfrmViewerArea::BandSelectWaypoints() { return BandSelectObjects(Raw(InstanceFile->WaypointList)); }
void TfrmViewerArea::BandSelectTriggers() { BandSelectPolygons(InstanceFile->TriggerList); }

// With an encounter current, the band first goes for its spawn points, and the outlines are tried
// only if it added none.
void TfrmViewerArea::BandSelectEncounters() {
    auto* current = dynamic_cast<TKREncounterInstance*>(CurrentPolygon);
    if (current == nullptr) {
        BandSelectPolygons(InstanceFile->EncounterList);
        return;
    }
    std::vector<TKRBase*> points;
    for (const auto& point : current->SpawnPoints) points.push_back(point.get());
    if (BandSelectObjects(points) == 0) {
        BandSelectPolygons(InstanceFile->EncounterList);
        // The encounter stays current only while it is still selected; otherwise the next band
        // would again start with its spawn points.
        if (!IsSelected(SelectionList, current)) CurrentPolygon = nullptr;
    } else {
        // The points were chosen, so their encounter is taken out and the selection holds them
        // without their owner.
        std::erase(SelectionList, static_cast<TKRBase*>(current));
        UpdateObjectPropertiesItem();
    }
}

// Runs the band over each visible kind in turn, adding to whatever is selected. ObjectModeRelease
// has already emptied the selection unless Shift was down.
void TfrmViewerArea::FinishObjectRubberBand() {
    if (!InstanceFile || InstancesBusy()) return;
    if (FrameLink != nullptr) FrameLink->SelectInstanceNode(-1, -1);
    if (IsKindVisible(kShowCreatures)) BandSelectCreatures();
    if (IsKindVisible(kShowDoors)) BandSelectDoors();
    if (IsKindVisible(kShowEncounters)) BandSelectEncounters();
    if (IsKindVisible(kShowItems)) BandSelectItems();
    if (IsKindVisible(kShowPlaceables)) BandSelectPlaceables();
    if (IsKindVisible(kShowSounds)) BandSelectSounds();
    if (IsKindVisible(kShowStores)) BandSelectStores();
    if (IsKindVisible(kShowTriggers)) BandSelectTriggers();
    if (IsKindVisible(kShowWaypoints)) BandSelectWaypoints();
    // Set last, because BandSelectEncounters still needs the former CurrentPolygon to know whose
    // spawn points to try.
    if (SelectionList.size() == 1)
        if (auto* polygon = dynamic_cast<TKRPolygon*>(SelectionList[0])) CurrentPolygon = polygon;
}
