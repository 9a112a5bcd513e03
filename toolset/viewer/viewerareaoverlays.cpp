// What the area view draws besides the scene: the visibility of the kinds, the outlines of
// triggers and encounters with the spawn markers, sound ranges, door and placeable arrows,
// creatures' walk paths, and the half-transparent ghosts of what is being placed or painted.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "module/area.h"
#include "module/areageometry.h"
#include "module/areatile.h"
#include "module/tileset.h"
#include "areaview/areaoverlays.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/placeableinstance.h"
#include "objects/soundinstance.h"
#include "objects/startposition.h"
#include "objects/template.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"
#include "services/krtoptions.h"
#include "services/messagequeue.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/texture.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/hitinfo.h"
#include "viewer/viewerarea.h"
#include "viewerarea_internal.h"

using namespace viewer_internal;

namespace {

// Goes into the alpha of the colour shift that MakeGhost sets. With the blend function chosen in
// UpdateGhosts, 0.5 mixes the model and the scene behind it in equal parts.
constexpr float kGhostAlpha = 0.5f;
constexpr int kVertexArrayTexture0 = 0;
constexpr int kVertexArrayNormal = 4;
constexpr int kVertexArrayPosition = 7;
constexpr int kCapabilityBlend = 0;
constexpr int kBlendSourceAlpha = 0;
constexpr int kBlendOneMinusSourceAlpha = 1;

// Compares addresses, so it asks whether this very object is in the list, not one that looks like
// it.
bool Contains(const std::vector<TKRBase*>& list, const TKRBase* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

void MakeGhost(CVeyObject* object) {
    if (object != nullptr) object->SetColorShift(1.0f, 1.0f, 1.0f, kGhostAlpha, true);
}

}  // namespace

// The bit is stored before anything else, so IsKindVisible gives the new answer even when there is
// no marker or list to update. Hiding also takes the objects out of the selection, because later
// commands and drawing work on SelectionList and would otherwise act on something the user can't
// see.
void TfrmViewerArea::SetKindVisible(int32_t bit, bool visible) {
    if (visible)
        VisibilityBits |= bit;
    else
        VisibilityBits &= ~bit;
    // The start location is a single marker reached through the frame, not an entry of an instance
    // list, so it is handled before the switch and returns there.
    if (bit == kShowStartLocation) {
        if (FrameLink == nullptr) return;
        TKRStartPositionInstance* marker = FrameLink->StartLocationMarker();
        // The marker may belong to another scene than the one this view shows; then only the bit
        // changes and the marker is left as it is.
        if (marker == nullptr || marker->OwnerScene != ViewScene) return;
        marker->SetVisible(visible);
        if (!visible) std::erase(SelectionList, static_cast<TKRBase*>(marker));
        return;
    }
    // Translates the visibility bit to the code by which the instance file finds its list. A bit
    // without a case changes VisibilityBits and nothing more.
    int32_t kind = 0;
    switch (bit) {
        case kShowCreatures: kind = kInstanceCreature; break;
        case kShowDoors: kind = kInstanceDoor; break;
        case kShowEncounters: kind = kInstanceEncounter; break;
        case kShowItems: kind = kInstanceItem; break;
        case kShowPlaceables: kind = kInstancePlaceable; break;
        case kShowSounds: kind = kInstanceSound; break;
        case kShowStores: kind = kInstanceStore; break;
        case kShowTriggers: kind = kInstanceTrigger; break;
        case kShowWaypoints: kind = kInstanceWaypoint; break;
        default: return;
    }
    TInstanceList* list = InstanceFile->GetInstanceList(kind);
    if (list == nullptr) return;
    for (const auto& object : *list) {
        object->SetVisible(visible);
        if (visible) continue;
        std::erase(SelectionList, object.get());
        // Spawn points can be selected on their own although they are not entries of the list, so
        // hiding an encounter has to drop them one by one.
        if (TKREncounterInstance* encounter = object->AsEncounter())
            for (const auto& point : encounter->SpawnPoints) std::erase(SelectionList, static_cast<TKRBase*>(point.get()));
        // Without this a hidden polygon would stay the current one, and the drawing code would go
        // on treating it as such.
        if (CurrentPolygon == object.get()) CurrentPolygon = nullptr;
    }
}

// Ties picking to visibility: an object can be selected by its tag only while its kind is shown. A
// tag without a case is refused whatever the bits say.
bool TfrmViewerArea::IsTagSelectable(intptr_t tag) const {
    switch (tag) {
        case 1: return IsKindVisible(kShowCreatures);
        case 2: return IsKindVisible(kShowItems);
        case 6: return IsKindVisible(kShowWaypoints);
        case 7: return IsKindVisible(kShowEncounters);
        case 8: return IsKindVisible(kShowDoors);
        case 9: return IsKindVisible(kShowPlaceables);
        case 12: return IsKindVisible(kShowStores);
        case 14: return IsKindVisible(kShowStartLocation);
        case 15: return IsKindVisible(kShowSounds);
        default: return false;
    }
}

// Shared by triggers and encounters. Besides drawing, it refreshes GroundPoint and HitPoint from
// the mouse, and UpdateGhosts places its ghosts by GroundPoint. Entries that are not polygons or
// are invisible are skipped and cause no pick.
void TfrmViewerArea::DrawPolygonList(int32_t objectKind, TKRPolygon* currentPolygon, const Vector& colour,
                                     const Vector& selectedColour, TInstanceList& list) {
    for (const auto& entry : list) {
        auto* polygon = dynamic_cast<TKRPolygon*>(entry.get());
        if (polygon == nullptr || polygon->Visible == 0) continue;
        const bool selected = polygon == currentPolygon || Contains(SelectionList, polygon);
        // Open means that the user is still adding corners to this polygon. The outline call then
        // gets 1 as its last argument, and the pick below is left out, so the hit point already
        // held in HitInfo is the one passed on.
        const bool open = polygon == currentPolygon && (objectKind == kKindTrigger || objectKind == kKindEncounter) &&
                          PolygonBeingDrawn == 1;
        if (!open && ViewCamera != nullptr) {
            Vector hit;
            const int height = GLPanel->ClientHeight();
            // Mouse Y grows downwards and the pick counts from the bottom edge, hence the
            // subtraction: in a panel 600 high, a mouse at Y 100 is picked at 500.
            ViewCamera->Pick(LastMouse.X, height - LastMouse.Y, &hit, HitInfo.get());
            GroundPoint = hit;
            HitPoint = HitInfo->hitPoint;
        }
        DrawPolygonOutline(polygon, polygon->Position, polygon->Orientation, HitInfo->hitPoint,
                           selected ? selectedColour : colour, open ? 1 : 0);
    }
}

void TfrmViewerArea::DrawTriggerOverlays(int32_t objectKind, TKRPolygon* currentPolygon) {
    DrawPolygonList(objectKind, currentPolygon, kTriggerColours.normal, kTriggerColours.selected,
                    InstanceFile->TriggerList);
}

// Outlines come first, then the spawn points. Only the current encounter can show its points, and
// only while nothing foreign is selected. The pass also changes state: it sets the visibility of
// spawn points and removes those of other encounters from the selection.
void TfrmViewerArea::DrawEncounterOverlays(int32_t objectKind, TKRPolygon* currentPolygon) {
    DrawPolygonList(objectKind, currentPolygon, kEncounterColours.normal, kEncounterColours.selected,
                    InstanceFile->EncounterList);
    for (const auto& entry : InstanceFile->EncounterList) {
        TKREncounterInstance* encounter = entry->AsEncounter();
        if (encounter == nullptr || encounter->Visible == 0) continue;
        if (encounter != currentPolygon) {
            // Runs for every visible encounter that is not current, so moving to another encounter
            // hides the former one's points and deselects them at the next draw.
            encounter->SetSpawnPointsVisible(false);
            for (const auto& point : encounter->SpawnPoints)
                std::erase(SelectionList, static_cast<TKRBase*>(point.get()));
            continue;
        }
        // True when each selected object is this encounter or one of its own spawn points. An
        // empty selection passes too, since all_of holds for an empty range.
        const bool alone = std::all_of(SelectionList.begin(), SelectionList.end(), [&](TKRBase* object) {
            if (object == encounter) return true;
            for (const auto& point : encounter->SpawnPoints)
                if (point.get() == object) return true;
            return false;
        });
        // With something else selected too, the points keep the visibility they had and no markers
        // are drawn.
        if (!alone) continue;
        encounter->SetSpawnPointsVisible(true);
        // The setting governs only the arrows; the spawn points themselves have been made visible
        // by now.
        if (!Settings->ShowSpawnpointMarkers) continue;
        const float length = static_cast<float>(Settings->SpawnpointMarkerHeight);
        const float width = static_cast<float>(Settings->SpawnpointMarkerWidth);
        const Quaternion down = EulerDegreesToQuaternion(0.0f, -90.0f, 0.0f);
        const Quaternion up = EulerDegreesToQuaternion(0.0f, 90.0f, 0.0f);
        const Quaternion quarterY = EulerDegreesToQuaternion(0.0f, 0.0f, 90.0f);
        for (const auto& point : encounter->SpawnPoints) {
            const Vector& colour = Contains(SelectionList, point.get()) ? kEncounterColours.selected
                                                                         : kEncounterColours.normal;
            const Quaternion& facing = point->Orientation;
            // The arrows start beyond their own length: with a marker height of 10 the upper pair
            // starts 12 above the point and the lower pair 12 below it.
            const Vector above = point->Position + Vector(0.0f, 0.0f, length + 2.0f);
            const Vector below = point->Position - Vector(0.0f, 0.0f, length + 2.0f);
            // The point's orientation is the left factor, so the tilt is applied within the
            // point's own frame and the markers turn along with it.
            const Quaternion downFacing = Quaternion::Multiply(facing, down);
            const Quaternion upFacing = Quaternion::Multiply(facing, up);
            DrawDirectionArrow(above, downFacing, colour, length, width);
            // A second arrow from the same place, turned by a further 90 degrees, gives each
            // marker a crossed pair. The lower marker is built the same way.
            DrawDirectionArrow(above, Quaternion::Multiply(downFacing, quarterY), colour, length, width);
            DrawDirectionArrow(below, upFacing, colour, length, width);
            DrawDirectionArrow(below, Quaternion::Multiply(upFacing, quarterY), colour, length, width);
        }
    }
}

void TfrmViewerArea::DrawSoundRanges(TKRBase* firstSelectedSound) {
    (void)firstSelectedSound;
    for (const auto& entry : InstanceFile->SoundList) {
        TKRSoundInstance* sound = entry->AsSound();
        // A sound that is not positional has no place to draw a range around.
        if (sound == nullptr || sound->Positional == 0) continue;
        const Vector& colour = Contains(SelectionList, entry.get()) ? kSoundColours.selected : kSoundColours.normal;
        // Elevation is held apart from the position, so it is added here; both spheres and the box
        // share this raised centre.
        const Vector centre = entry->Position + Vector(0.0f, 0.0f, sound->Elevation);
        DrawRadiusSphere(centre, sound->MinDistance, colour);
        DrawRadiusSphere(centre, sound->MaxDistance, colour);
        // One range above zero is enough: the box then collapses to a line along that axis. With
        // both at zero there is no area to show.
        if (sound->RandomPosition == 1 && (sound->RandomRangeX != 0.0f || sound->RandomRangeY != 0.0f)) {
            // The ranges are full widths, while the box is given by corners relative to the
            // centre. Ranges of 10 and 6 give corners (-5, -3) and (5, 3), flat at the height of
            // the centre.
            const Vector half(sound->RandomRangeX / 2.0f, sound->RandomRangeY / 2.0f, 0.0f);
            DrawObjectBox(Vector(-half.x, -half.y, 0.0f), half, centre, Quaternion(), colour);
        }
    }
}

void TfrmViewerArea::DrawDoorArrows() {
    if (!Settings->ShowDoorOrientation) return;
    for (const auto& entry : InstanceFile->DoorList) {
        const Vector& colour = Contains(SelectionList, entry.get()) ? kDoorColours.selected : kDoorColours.normal;
        // Raised one unit above the door's position, so that the arrow does not start at the level
        // of the door's origin.
        DrawDirectionArrow(entry->Position + Vector(0.0f, 0.0f, 1.0f), entry->Orientation, colour, -2.0f, 2.0f);
    }
}

void TfrmViewerArea::DrawPlaceableArrow(TKRPlaceableInstance* placeable) {
    if (placeable == nullptr) return;
    DrawDirectionArrow(placeable->Position + Vector(0.0f, 0.0f, 0.5f), placeable->Orientation,
                       kPlaceableArrowColour, -2.0f, 1.0f);
}

// Finds the waypoints that belong to a creature by tag alone: "WP_", the creature's tag, "_" and
// exactly two more characters. Matches are appended in list order, neither sorted nor cleared
// first, and the pointers stay owned by the list. Without a list of its own the caller gets the
// open area's waypoints.
void TfrmViewerArea::CollectCreatureWaypoints(TKRCreatureInstance* creature, std::vector<TKRBase*>* target,
                                              const TInstanceList* waypoints) {
    if (creature == nullptr || target == nullptr) return;
    const TInstanceList& list = waypoints != nullptr ? *waypoints : InstanceFile->WaypointList;
    const std::string prefix = "WP_" + TextOf(creature->Tag) + "_";
    for (const auto& entry : list) {
        TKRWaypointInstance* waypoint = entry->AsWaypoint();
        if (waypoint == nullptr) continue;
        const std::string tag = TextOf(waypoint->Tag);
        // For a creature tagged "guard" the prefix has 9 characters, so "WP_guard_01" with 11
        // matches and "WP_guard_001" with 12 does not. The last two characters are not checked for
        // being digits; WalkPathPoints simply never asks for others.
        if (tag.size() == prefix.size() + 2 && tag.compare(0, prefix.size(), prefix) == 0) target->push_back(entry.get());
    }
}

// Returns the creature's position followed by its waypoints in number order, whatever their order
// in the list. Waypoints 01, 02 and 04 give three points: the creature, 01 and 02. Without a 01
// only the creature's position comes back, and a null creature gives an empty path.
std::vector<Vector> TfrmViewerArea::WalkPathPoints(TKRCreatureInstance* creature) {
    std::vector<Vector> points;
    if (creature == nullptr) return points;
    std::vector<TKRBase*> own;
    CollectCreatureWaypoints(creature, &own);
    points.push_back(creature->Position);
    // The loop has no bound of its own but ends at 100 at the latest: that suffix has three
    // characters and can't equal the two compared.
    for (int n = 1;; ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), "%02d", n);
        TKRBase* next = nullptr;
        for (TKRBase* candidate : own) {
            const std::string tag = TextOf(candidate->AsWaypoint()->Tag);
            // Taking size() - 2 can't underflow, because CollectCreatureWaypoints admits only tags
            // longer than two characters. If two waypoints share a number, the first in the list
            // is used.
            if (tag.compare(tag.size() - 2, 2, suffix) == 0) {
                next = candidate;
                break;
            }
        }
        // The path ends at the first number without a waypoint.
        if (next == nullptr) break;
        points.push_back(next->Position);
    }
    return points;
}

void TfrmViewerArea::DrawCreatureWalkPaths() {
    if (SelectionList.empty() || ObjectKind == kKindTileGroup || ObjectKind == kKindTerrain) return;
    if (EditMode < 7 || EditMode > 11) return;
    for (TKRBase* selected : SelectionList) {
        TKRCreatureInstance* creature = selected->AsCreature();
        if (creature == nullptr) continue;
        bool listed = false;
        // A creature can be selected without being placed in the area, so only those found in the
        // open area's list get a path.
        for (const auto& entry : InstanceFile->CreatureList) listed = listed || entry.get() == selected;
        if (!listed) continue;
        const std::vector<Vector> path = WalkPathPoints(creature);
        // Starts at 1 so that each step has a predecessor: n points give n - 1 lines, and a path
        // of just the creature draws nothing.
        for (size_t k = 1; k < path.size(); ++k) {
            const Vector segment[2] = {path[k - 1], path[k]};
            // The points are area coordinates already, hence the zero offset and the default
            // orientation.
            DrawOutlineShape(segment, 2, false, Vector(0.0f, 0.0f, 0.0f), Quaternion(), kWalkPathColour, 1.0f, 1.0f);
        }
    }
}

// Entering mode 0 moves the ghosts out of sight, so that they don't linger where the last mode
// left them. They are kept, not freed, and UpdateGhosts brings a tile group's back to the mouse.
void TfrmViewerArea::SetEditModeAndResetGhosts(int32_t mode) {
    SetEditMode(mode);
    if (mode != 0) return;
    for (Gob* ghost : Ghosts)
        if (ghost != nullptr) ghost->SetPosition(Vector(kHiddenX, kHiddenY, 100000.0f));
}

// The list owns its models, so they are deleted before it is emptied. Null entries for empty group
// cells are harmless to delete.
void TfrmViewerArea::ClearGhosts() {
    for (Gob* ghost : Ghosts) delete ghost;
    Ghosts.clear();
}

// Replaces whatever was being placed with one ghost built from the blueprint. Null ends placing
// and goes to mode 7. If no model can be built the list stays empty, which UpdateGhosts accepts.
void TfrmViewerArea::SetPlacementTemplate(TKRTemplate* blueprint) {
    ClearGhosts();
    if (blueprint == nullptr) {
        SetEditMode(7);
        return;
    }
    // The inner scope ends the life of the wait object as soon as the model is built, before the
    // ghost is set up.
    Gob* ghost = nullptr;
    {
        TMousePtr wait;
        ghost = blueprint->BuildModel();
    }
    if (ghost == nullptr) return;
    MakeGhost(ghost);
    Ghosts.push_back(ghost);
}

void TfrmViewerArea::SetPaintTile(const CExoString& modelName) {
    TTileSetTile* tile = nullptr;
    if (Area->m_pTileSet != nullptr && !modelName.IsEmpty()) tile = FindTileByModel(Area->m_pTileSet, modelName);
    // Choosing the same tile again keeps its ghosts and the rotation the user has given the group,
    // and spares loading the models again.
    if (tile == PaintTile) return;
    Area->SetCurrentTile(tile);
    PaintTile = tile;
    GroupOrientation = 0;
    ClearGhosts();
    // Only a tile that belongs to a group gets ghosts here; otherwise the list stays empty.
    if (tile == nullptr || tile->m_pGroup == nullptr) return;
    // Must be matched by the end call after the loop, so don't leave the loop early with a return.
    VeyBatchLoadBegin();
    for (TTileSetTile* member : tile->m_pGroup->m_lMembers) {
        if (member == nullptr) {
            // An empty cell of the group keeps its place in the list.
            Ghosts.push_back(nullptr);
            continue;
        }
        const std::string model = TextOf(member->GetModelString());
        Gob* ghost = VeyObjectCreate(model.c_str(), model.c_str(), nullptr);
        if (ghost != nullptr) {
            ghost->SetPosition(Vector(kHiddenX, kHiddenY, HeightStep));
            MakeGhost(ghost);
        }
        // A model that failed to load is stored as null as well. UpdateGhosts works out row and
        // column from the index, so a left-out entry would shift all the cells after it.
        Ghosts.push_back(ghost);
    }
    VeyBatchLoadEnd();
}

// Moves the ghosts to the mouse and renders them. The light, arrays and blending are set first,
// since the ghosts' alpha shows only with blending on. GroundPoint has to be up to date by then.
void TfrmViewerArea::UpdateGhosts() {
    VeyDefaultLightOn();
    veyEnableVertexArray(kVertexArrayNormal);
    veyEnableVertexArray(kVertexArrayTexture0);
    veyEnableVertexArray(kVertexArrayPosition);
    veyEnable(kCapabilityBlend);
    veyBlendFunc(kBlendSourceAlpha, kBlendOneMinusSourceAlpha);

    if (EditMode == 10 || EditMode == 9) {
        const bool oneDoor = SelectionList.size() == 1 && SelectionList[0]->AsDoor() != nullptr;
        if ((ObjectKind == kKindDoor || oneDoor) && !Ghosts.empty() && Ghosts[0] != nullptr) {
            Gob* door = Ghosts[0];
            const TTileDoorHook hook = TileDoorHookAt(GroundPoint);
            if (hook.Door != nullptr) {
                door->SetPosition(hook.Position);
                door->SetOrientation(hook.Orientation);
                door->Render(true);
            } else {
                // Away from every hook the door turns a quarter a frame.
                door->SetOrientation(Quaternion::Multiply(door->GetOrientation(), EulerDegreesToQuaternion(90.0f, 0.0f, 0.0f)));
                door->SetPosition(GroundPoint);
            }
        }
        for (Gob* ghost : Ghosts) {
            if (ghost == nullptr) continue;
            ghost->SetPosition(GroundPoint);
            ghost->Render(true);
        }
    } else if (EditMode == 0 && PaintTile != nullptr && PaintTile->m_pGroup != nullptr) {
        const TTileGroup* group = PaintTile->m_pGroup;
        // Guards the remainder and the division below against a column count of zero.
        const int32_t columns = group->m_nColumns > 0 ? group->m_nColumns : 1;
        float height = 0.0f;
        for (size_t k = 0; k < Ghosts.size(); ++k) {
            const int32_t column = static_cast<int32_t>(k) % columns;
            const int32_t row = static_cast<int32_t>(k) / columns;
            float dx = 0.0f, dy = 0.0f;
            // Turns the cell's offset in quarter steps around the first cell, with tiles 10 units
            // apart. The second cell of the first row (column 1, row 0) lies at (10, 0), (0, 10),
            // (-10, 0) and (0, -10) for orientations 0 to 3.
            switch (GroupOrientation) {
                case 1: dx = -10.0f * row; dy = 10.0f * column; break;
                case 2: dx = -10.0f * column; dy = -10.0f * row; break;
                case 3: dx = 10.0f * row; dy = -10.0f * column; break;
                default: dx = 10.0f * column; dy = 10.0f * row; break;
            }
            Vector cell = SnapToTileCentre(GroundPoint.x + dx, GroundPoint.y + dy);
            // The group stands at the height of the tile under its first cell, 0 off the area.
            if (k == 0) height = TileBaseHeight(cell);
            cell.z = height;
            // Comes before the null check, so that empty cells of the group also show their
            // cursor.
            if (k > 0) DrawTileCursor(cell.x, cell.y, height, SelectorHeight, PaintTestResult);
            if (Ghosts[k] == nullptr) continue;
            Ghosts[k]->SetPosition(cell);
            Ghosts[k]->Render(true);
        }
    }
    if (EditMode == 5 || EditMode == 11) DrawPasteGhosts();

    // Undoes the default light only when the area's own lighting is in use; otherwise it stays on
    // after this call.
    if (Settings->UseAreaLighting != 0) VeyDefaultLightOff();
}
