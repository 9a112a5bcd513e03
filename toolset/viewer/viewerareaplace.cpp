// Placing instances in the area view: the dispatch of a press in mode 10 by object kind, each
// kind's pick and placement (placeables on the ground or on another placeable, doors at a tile's
// door hook, items in their lying pose, the start location on walkable ground), and the drawing
// of trigger and encounter outlines point by point with their validation.
#include <algorithm>
#include <cmath>

#include "module/area.h"
#include "module/areageometry.h"
#include "objects/baseitems.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "objects/placeableinstance.h"
#include "objects/polygon.h"
#include "objects/soundinstance.h"
#include "objects/startposition.h"
#include "objects/storeinstance.h"
#include "objects/template.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/treeview.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "viewer/viewerarea.h"
#include "viewerarea_internal.h"

using namespace plat::ui;
using namespace viewer_internal;

namespace {

// Base item rows 69 to 73 are creature weapons and hides, never placed in an area.
constexpr int32_t kFirstUnplaceableBaseItem = 69;
constexpr int32_t kLastUnplaceableBaseItem = 73;
// A door hook already holding a door this close takes no other.
constexpr float kDoorOnHook = 0.1f;
// Outline points lie this far above the surface clicked.
constexpr float kOutlineLift = 0.025f;
// PlacePointObject knows by this tag whether the object hit is one that a placeable may stand on.
constexpr intptr_t kPlaceableTag = 9;

bool Finite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

int32_t IndexIn(const TInstanceList& list, const TKRBase* object) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == object) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

// The common path of the point kinds: set up the query, pick, move GroundPoint, and call create
// only for a left press with a blueprint and a usable hit. Create may return null to refuse, and
// then nothing is selected or marked modified. Other buttons still update GroundPoint.
template <class Create>
void TfrmViewerArea::PlacePointObject(TMouseButton button, int x, int y, int32_t queryMode, bool meshParts,
                                      bool emptyFirst, Create create) {
    if (!InstanceFile || InstancesBusy()) return;
    // Emptied before the pick, so a press that places nothing also ends with no selection, unless
    // the kind passes false and clears for itself.
    if (emptyFirst) SelectionList.clear();
    HitInfo->Set(queryMode, kAllWalkSurfaces, 0);
    // The switch lasts until HitWalkMeshes at the end, so no return may be put in between, or
    // later picks would go on using these meshes.
    if (meshParts) HitMeshes();
    Vector hit;
    int kind = PickAt(x, y, hit);
    if (kind == 2 && queryMode == 0) {
        // A placeable lands on the ground or on another placeable, never on other objects.
        CVeyObject* object = HitInfo->hitObject.Get();
        if (object == nullptr || object->GetUserTag() != kPlaceableTag) {
            // A second pick in the ground mode looks past the object that was hit, so a click on a
            // creature can still put the placeable on the ground there.
            HitInfo->mode = 1;
            HitInfo->Reset();
            kind = PickAt(x, y, hit);
        }
    }
    // Mode 0 takes any hit that is left, ground or placeable; the other kinds take only kind 1,
    // the ground.
    const bool accepted = queryMode == 0 ? kind != 0 : kind == 1;
    // Set before create runs, because most of the create functions read GroundPoint and ignore the
    // hit they are given.
    if (accepted && Finite(hit)) GroundPoint = hit;
    // The missing blueprint is reported ahead of the missing ground, and the conditions exclude
    // each other, so one press gives one message at most.
    if (button == mbLeft && PlacementBlueprint == nullptr) SayWhyNothingChanged(kNoBlueprintStrRef);
    if (button == mbLeft && PlacementBlueprint != nullptr && !(accepted && Finite(hit)))
        SayWhyNothingChanged(kNoGroundStrRef);
    if (accepted && Finite(hit) && button == mbLeft && PlacementBlueprint != nullptr) {
        // Remembered before create runs, since adding an instance may move the selection in the
        // tree. Put back afterwards, it lets the next click place the same palette entry.
        TTreeView* tree = FrameLink != nullptr ? FrameLink->ActivePaletteTree() : nullptr;
        TTreeNode* node = tree != nullptr ? tree->Selected() : nullptr;
        if (TKRBase* placed = create(hit)) {
            SelectionList.push_back(placed);
            SetModified(true);
        }
        if (tree != nullptr && node != nullptr && tree->Selected() != node) tree->SetSelected(node);
    }
    if (meshParts) HitWalkMeshes();
}

void TfrmViewerArea::PlaceCreature(TMouseButton button, int x, int y) {
    PlacePointObject(button, x, y, 1, false, true, [&](const Vector&) -> TKRBase* {
        return InstanceFile->AddCreatureInstance(PlacementBlueprint, GroundPoint, Quaternion());
    });
    // The selection was emptied first, so a single entry is the creature just placed; a failed
    // placement resets ClickedCreature to null.
    ClickedCreature = SelectionList.size() == 1 ? SelectionList[0]->AsCreature() : nullptr;
}

void TfrmViewerArea::PlacePlaceable(TMouseButton button, int x, int y) {
    PlacePointObject(button, x, y, 0, true, true, [&](const Vector&) -> TKRBase* {
        return InstanceFile->AddPlaceableInstance(PlacementBlueprint, GroundPoint, Quaternion());
    });
}

// The click only chooses the hook: the position and orientation come from the hook, not from
// GroundPoint. Without a hook, or with a door already on it, nothing is placed.
void TfrmViewerArea::PlaceDoor(TMouseButton button, int x, int y) {
    PlacePointObject(button, x, y, 1, false, true, [&](const Vector&) -> TKRBase* {
        const TTileDoorHook hook = TileDoorHookAt(GroundPoint);
        if (hook.Door == nullptr) return nullptr;
        for (const auto& other : InstanceFile->DoorList) {
            if (!other) continue;
            const Vector offset = other->Position - hook.Position;
            // The distance is measured in all three axes. An offset of (0.06, 0.06, 0) is about
            // 0.085 long and blocks the hook; (0.08, 0.08, 0) is about 0.113 and does not.
            if (std::sqrt(DotProduct(offset, offset)) < kDoorOnHook) return nullptr;
        }
        TKRDoorInstance* door = InstanceFile->AddDoorInstance(PlacementBlueprint, false, hook.Position, hook.Orientation);
        // The type of the hook's door overrides the appearance from the blueprint. A negative type
        // is left out, as it would turn into a huge unsigned row. The model was built with the old
        // appearance and has to be rebuilt.
        if (door != nullptr && hook.Door->m_nType >= 0) {
            door->Appearance = static_cast<uint32_t>(hook.Door->m_nType);
            door->RebuildModel();
        }
        return door;
    });
}

void TfrmViewerArea::PlaceItem(TMouseButton button, int x, int y) {
    TKRItemTemplate* item = PlacementBlueprint != nullptr ? PlacementBlueprint->AsItem() : nullptr;
    const bool unplaceable =
        item != nullptr && item->BaseItem >= kFirstUnplaceableBaseItem && item->BaseItem <= kLastUnplaceableBaseItem;
    // Worked out once from the base item; a blueprint that is not an item gets the default
    // rotation.
    const Quaternion pose = item != nullptr ? GroundRotation(item->BaseItem) : Quaternion();
    bool refused = false;
    PlacePointObject(button, x, y, 1, true, true, [&](const Vector&) -> TKRBase* {
        if (unplaceable) {
            // Only noted here, so that the message box opens after PlacePointObject has returned
            // and switched the walk meshes back on.
            refused = true;
            return nullptr;
        }
        return InstanceFile->AddItemInstance(PlacementBlueprint, GroundPoint, pose);
    });
    if (!refused) return;
    ShowMessageBox(this, GetTlkString(kItemNotPlaceableStrRef).Text(), GetTlkString(kErrorCaptionStrRef).Text(), MB_OK,
                   nullptr);
    // After the refusal the view goes back to mode 7 and drops the blueprint, its name in the
    // frame and the template, so the next click does not try the same item again.
    SetEditMode(7);
    PlacementBlueprint = nullptr;
    if (FrameLink != nullptr) FrameLink->PlacementResRef() = CExoString();
    SetPlacementTemplate(nullptr);
}

void TfrmViewerArea::PlaceStore(TMouseButton button, int x, int y) {
    PlacePointObject(button, x, y, 1, false, true, [&](const Vector&) -> TKRBase* {
        return InstanceFile->AddStoreInstance(PlacementBlueprint, GroundPoint, Quaternion());
    });
}

void TfrmViewerArea::PlaceSound(TMouseButton button, int x, int y) {
    // Passes false for emptying first and clears the selection only once the sound exists, so a
    // failed placement keeps the old selection.
    PlacePointObject(button, x, y, 1, true, false, [&](const Vector& hit) -> TKRBase* {
        TKRSoundInstance* sound = InstanceFile->AddSoundInstance(PlacementBlueprint, hit, Quaternion());
        if (sound != nullptr) SelectionList.clear();
        return sound;
    });
}

void TfrmViewerArea::PlaceWaypoint(TMouseButton button, int x, int y) {
    PlacePointObject(button, x, y, 1, true, true, [&](const Vector&) -> TKRBase* {
        return InstanceFile->AddWaypointInstance(PlacementBlueprint, GroundPoint, Quaternion());
    });
}

// Replaces the single start marker, which the frame holds. Works only on a plain left press; Shift
// or Ctrl makes it do nothing.
void TfrmViewerArea::PlaceStartLocation(TMouseButton button, TShiftState shift, int x, int y) {
    if (button != mbLeft || (shift & (ssShift | ssCtrl)) != 0 || FrameLink == nullptr || ViewScene == nullptr) return;
    // A reference to the frame's own pointer, so that deleting and replacing the marker below is
    // seen by the frame at once.
    TKRStartPositionInstance*& marker = FrameLink->StartLocationMarker();
    HitInfo->Set(1, kAllWalkSurfaces, 0);
    // Leaves the present marker out of the pick, so a click on it reaches the ground beneath and
    // the start can be moved by a small distance.
    if (marker != nullptr && marker->SceneObject != nullptr) HitInfo->excluded.Add(marker->SceneObject);
    Vector hit;
    const int kind = PickAt(x, y, hit);
    // Emptied before the checks that may return, so the exclusion does not last beyond this pick.
    HitInfo->excluded.SetCount(0);
    // The surface hit is a single bit tested against the mask: bit 8 passes a mask of 12 and fails
    // a mask of 4.
    if (kind != 1 || !Finite(hit) || (static_cast<uint32_t>(HitInfo->hitSurfaceBit) & WalkableMask) == 0) return;
    GroundPoint = hit;
    if (marker != nullptr) {
        // The selection must let go of the marker before it is deleted, or it would keep a
        // dangling pointer.
        std::erase(SelectionList, static_cast<TKRBase*>(marker));
        if (marker->SceneObject != nullptr) marker->SceneObject->AddToScene(nullptr);
        delete marker;
        marker = nullptr;
    }
    marker = new TKRStartPositionInstance(ViewScene, 1.0f, 0.0f, 0.0f, 0.0f, hit.x, hit.y, hit.z);
    marker->AddToScene();
    SetStartLocation(hit, Quaternion());
    SelectionList.assign(1, marker);
    if (!ShiftHeld) FrameLink->ReleaseStartLocationButton();
}

void TfrmViewerArea::ReportKindNotPlaceable() { ShowMessage(Wide(GetTlkString(kNothingToPlaceStrRef))); }

// Called once per click of an outline. The first click creates the polygon with one corner, later
// ones add a corner each, and close ends the drawing without adding any. With RedrawnPolygon set
// and no blueprint, the new polygon takes over the data of the old one.
void TfrmViewerArea::PlacePolygonPoint(int x, int y, bool close) {
    if (!InstanceFile || InstancesBusy()) return;
    HitInfo->Set(1, kAllWalkSurfaces, 0);
    Vector hit;
    const int kind = PickAt(x, y, hit);
    // A click that adds no point says why; the closing double-click adds none anyway.
    if (PlacementBlueprint == nullptr && RedrawnPolygon == nullptr) {
        if (!close) SayWhyNothingChanged(kNoBlueprintStrRef);
        return;
    }
    if (kind != 1 || !Finite(hit)) {
        if (!close) SayWhyNothingChanged(kNoGroundStrRef);
        return;
    }
    GroundPoint = hit;
    const bool trigger = ObjectKind == kKindTrigger;
    if (PolygonBeingDrawn == 0) {
        // Position keeps a height of 0 and the corners carry the full height. A first hit at (12,
        // 8, 1.5) gives Position (12, 8, 0) and corner (0, 0, 1.525); a second at (15, 10, 1.5)
        // adds (3, 2, 1.525).
        const Vector position(hit.x, hit.y, 0.0f);
        TKRPolygon* polygon = nullptr;
        if (PlacementBlueprint != nullptr) {
            if (trigger)
                polygon = InstanceFile->AddTriggerInstance(PlacementBlueprint, position, Quaternion());
            else
                polygon = InstanceFile->AddEncounterInstance(PlacementBlueprint, position, Quaternion());
        } else if (trigger) {
            // The old trigger stays in the list while the new one is drawn; ObjectModeDoubleClick
            // removes one of the two once the outline has been validated.
            TKRTriggerInstance* old = RedrawnPolygon->AsTrigger();
            TKRTriggerInstance* fresh = old != nullptr ? InstanceFile->AddTriggerInstance(nullptr, position, Quaternion())
                                                       : nullptr;
            if (fresh != nullptr) {
                fresh->AssignFromInstance(*old);
                fresh->Order = old->Order;
                if (FrameLink != nullptr && Area)
                    FrameLink->RenameInstanceNode(Area->ResRef, kInstanceTrigger, fresh->Tag,
                                                  IndexIn(InstanceFile->TriggerList, fresh));
            }
            polygon = fresh;
        } else {
            TKREncounterInstance* old = RedrawnPolygon->AsEncounter();
            TKREncounterInstance* fresh =
                old != nullptr ? InstanceFile->AddEncounterInstance(nullptr, position, Quaternion()) : nullptr;
            if (fresh != nullptr) {
                // The data and the outline's settings; the corners are drawn anew.
                fresh->Assign(*old);
                // Without this the first click would add its corner behind those of the old
                // encounter.
                ClearPointList(fresh->Vertices);
                ClearPointList(fresh->GroundOutline);
                // Position and orientation are set again after Assign, because the new corners are
                // offsets from the first click and are not turned.
                fresh->SetPosition(position.x, position.y, position.z);
                fresh->SetOrientation(1.0f, 0.0f, 0.0f, 0.0f);
                if (FrameLink != nullptr && Area)
                    FrameLink->RenameInstanceNode(Area->ResRef, kInstanceEncounter, fresh->Tag,
                                                  IndexIn(InstanceFile->EncounterList, fresh));
            }
            polygon = fresh;
        }
        if (polygon == nullptr) return;
        CurrentPolygon = polygon;
        // The polygon being drawn is the sole selection, and CurrentPolygon is where the later
        // clicks add their corners.
        SelectionList.assign(1, polygon);
        polygon->Vertices.Add(new Vector(0.0f, 0.0f, hit.z + kOutlineLift));
        polygon->ResetWorkingPoints();
        PolygonBeingDrawn = 1;
        return;
    }
    if (CurrentPolygon == nullptr) return;
    if (close) {
        // Mode 0 lifts the finished outline, still CurrentPolygon, to the top of the pick order,
        // so the next click inside it finds it first.
        ReorderPolygons(0, trigger ? InstanceFile->TriggerList : InstanceFile->EncounterList);
        // A new outline uses up its blueprint, so another click cannot start a second one; a
        // redraw had the old polygon as its source.
        if (RedrawnPolygon == nullptr) {
            PlacementBlueprint = nullptr;
            if (FrameLink != nullptr) FrameLink->PlacementResRef() = CExoString();
        }
        PolygonBeingDrawn = 0;
        SetModified(true);
        return;
    }
    CurrentPolygon->Vertices.Add(new Vector(hit.x - CurrentPolygon->Position.x, hit.y - CurrentPolygon->Position.y,
                                            hit.z + kOutlineLift));
    CurrentPolygon->ResetWorkingPoints();
}

// A null polygon counts as valid. Otherwise the answer comes from RemoveSelfIntersections, which
// works on the polygon itself, so this is more than a test.
bool TfrmViewerArea::ValidatePolygon(TKRPolygon* polygon) {
    return polygon == nullptr || polygon->RemoveSelfIntersections();
}

// Takes y before x, unlike the methods it calls; both are plain int, so swapped arguments would
// compile without notice.
void TfrmViewerArea::PlaceAtCursor(TMouseButton button, TShiftState shift, int y, int x) {
    bool outlinePoint = false;
    switch (ObjectKind) {
        case kKindCreature: PlaceCreature(button, x, y); break;
        case kKindEncounter:
        case kKindTrigger:
            if (button == mbLeft) {
                PlacePolygonPoint(x, y, false);
                // An outline needs more clicks, so the status must not fall back after one corner.
                outlinePoint = true;
            }
            break;
        case kKindItem: PlaceItem(button, x, y); break;
        case kKindWaypoint: PlaceWaypoint(button, x, y); break;
        case kKindSound: PlaceSound(button, x, y); break;
        case kKindStartLocation: PlaceStartLocation(button, shift, x, y); break;
        case kKindPlaceable: PlacePlaceable(button, x, y); break;
        case kKindDoor: PlaceDoor(button, x, y); break;
        case kKindStore: PlaceStore(button, x, y); break;
        case kKindNotPlaceable: ReportKindNotPlaceable(); break;
        default: break;
    }
    UpdateObjectPropertiesItem();
    // After a single placement the frame returns to status 1; holding Shift prevents this, so that
    // several objects can be placed in a row.
    if (!outlinePoint && (shift & ssShift) == 0 && FrameLink != nullptr) FrameLink->SetStatusMode(1);
}
