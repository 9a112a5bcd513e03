// Small operations the viewer's commands share: kinds of the selection and the caption of the
// object-properties command, tile frames and tile door hooks, centring the camera, and the
// viewer's answers to the area and its instance file.
#include <cmath>

#include "module/area.h"
#include "module/areatile.h"
#include "module/tileset.h"
#include "objects/startposition.h"
#include "plat/ui/menus.h"
#include "services/tlkstrings.h"
#include "veymath/geometry.h"
#include "veyra/scene/camera.h"
#include "viewer/viewerarea.h"
#include "viewerarea_internal.h"

using namespace viewer_internal;

namespace {

// Tiles are 10 units wide, so their diagonal is about 14.1. At equal height a hook in the opposite
// corner is still in reach.
constexpr float kDoorHookReach = 15.0f;

// The tile's orientation counts quarter turns: 3 gives 270 degrees. The tile must not be null; the
// callers test that.
Quaternion TileTurn(const TAreaTile* tile) {
    return EulerDegreesToQuaternion(static_cast<float>(tile->m_nOrientation) * 90.0f, 0.0f, 0.0f);
}

}  // namespace

// The first conversion that succeeds decides the kind. 0 stands both for a null object and for one
// that is none of these kinds.
int32_t TfrmViewerArea::KindCodeOf(TKRBase* object) {
    if (object == nullptr) return 0;
    if (object->AsCreature() != nullptr) return kInstanceCreature;
    if (object->AsItem() != nullptr) return kInstanceItem;
    if (object->AsEncounter() != nullptr) return kInstanceEncounter;
    if (object->AsTrigger() != nullptr) return kInstanceTrigger;
    if (object->AsWaypoint() != nullptr) return kInstanceWaypoint;
    if (object->AsDoor() != nullptr) return kInstanceDoor;
    if (object->AsPlaceable() != nullptr) return kInstancePlaceable;
    if (object->AsStore() != nullptr) return kInstanceStore;
    if (object->AsSound() != nullptr) return kInstanceSound;
    return 0;
}

int32_t TfrmViewerArea::CountOfKind(int32_t kind, const std::vector<TKRBase*>& list) {
    int32_t count = 0;
    for (TKRBase* object : list)
        if (KindCodeOf(object) == kind) ++count;
    return count;
}

// An empty list gives true, since 0 equals 0. Callers that need at least one object must test for
// that first, as ObjectPropertiesStrRef does.
bool TfrmViewerArea::AllOfKind(int32_t kind, const std::vector<TKRBase*>& list) {
    return CountOfKind(kind, list) == static_cast<int32_t>(list.size());
}

uint32_t TfrmViewerArea::ObjectPropertiesStrRef(const std::vector<TKRBase*>& selection) {
    if (selection.empty()) return 0;
    if (selection.size() == 1) {
        switch (KindCodeOf(selection[0])) {
            case kInstanceCreature: return 7867;
            case kInstanceEncounter: return 7256;
            case kInstanceItem: return 7090;
            case kInstancePlaceable: return 67325;
            case kInstanceSound: return 7300;
            case kInstanceStore: return 7873;
            // A single door, trigger or waypoint goes on to the tests below, where one object and
            // several share a caption. A single placeable has already returned, so the placeable
            // test below is reached only by two or more.
            default: break;
        }
    }
    const int32_t first = KindCodeOf(selection[0]);
    if (first == kInstanceDoor && AllOfKind(kInstanceDoor, selection)) return 7302;
    if (first == kInstanceTrigger && AllOfKind(kInstanceTrigger, selection)) return 7301;
    if (first == kInstanceWaypoint && AllOfKind(kInstanceWaypoint, selection)) return 7492;
    // Several placeables: the multi-object editor.
    if (first == kInstancePlaceable && AllOfKind(kInstancePlaceable, selection)) return 7691;
    // Mixed kinds end here, and so do several creatures, items, encounters, sounds or stores.
    // UpdateObjectPropertiesItem hides the command for 0.
    return 0;
}

void TfrmViewerArea::UpdateObjectPropertiesItem() {
    if (FrameLink == nullptr) return;
    plat::ui::TMenuItem* item = FrameLink->Items().miObjectProperties;
    if (item == nullptr) return;
    const uint32_t strRef = ObjectPropertiesStrRef(SelectionList);
    if (strRef == 0) {
        item->SetVisible(false);
        return;
    }
    item->SetCaption(Wide(GetTlkString(strRef)));
    // The command may be visible but disabled: it needs both a bound handler and a selection that
    // has a property dialog.
    item->SetEnabled(item->OnClick != nullptr && SelectionHasPropertyDialog());
    item->SetVisible(true);
}

// Local coordinates start at the tile's centre and at its height level. For column 2 and row 1 the
// centre is (25, 15), so the world point (27, 15) on an unturned tile becomes (2, 0). Without a
// tile the point comes back unchanged.
Vector TfrmViewerArea::WorldToTileLocal(const TAreaTile* tile, int32_t row, int32_t column, const Vector& world) const {
    if (tile == nullptr) return world;
    const Vector origin(static_cast<float>(column) * 10.0f + 5.0f, static_cast<float>(row) * 10.0f + 5.0f,
                        static_cast<float>(tile->m_nHeightLevel) * HeightStep);
    return Quaternion::Rotate(Quaternion::Inverse(TileTurn(tile)), world - origin);
}

// The reverse of WorldToTileLocal, so the steps run backwards: the turn first, then the shift to
// the tile's centre. Both arguments are changed in place, and a null tile leaves them as they are.
void TfrmViewerArea::TileLocalToWorld(const TAreaTile* tile, int32_t row, int32_t column, Quaternion& orientation,
                                      Vector& point) const {
    if (tile == nullptr) return;
    const Quaternion turn = TileTurn(tile);
    orientation = Quaternion::Multiply(turn, orientation);
    point = Quaternion::Rotate(turn, point) +
            Vector(static_cast<float>(column) * 10.0f + 5.0f, static_cast<float>(row) * 10.0f + 5.0f,
                   static_cast<float>(tile->m_nHeightLevel) * HeightStep);
}

// Takes and returns positions in the tile's own coordinates. A result whose Door is null means
// that there is no hook within reach.
TTileDoorHook TfrmViewerArea::NearestTileDoorHook(const TTileSetTile* tile, const Vector& local) {
    TTileDoorHook nearest;
    if (tile == nullptr) return nearest;
    float best = kDoorHookReach;
    for (const TTileDoor* door : tile->m_lDoors) {
        if (door == nullptr) continue;
        const Vector position(door->m_fX, door->m_fY, door->m_fZ);
        const Vector offset = position - local;
        const float distance = std::sqrt(DotProduct(offset, offset));
        // The distance includes height. A hook exactly at the limit is out, and of two equally
        // near hooks the first in the list stays.
        if (distance >= best) continue;
        best = distance;
        nearest.Door = door;
        nearest.Position = position;
        nearest.Orientation = door->m_qOrientation;
    }
    return nearest;
}

TTileDoorHook TfrmViewerArea::TileDoorHookAt(const Vector& world) const {
    TTileDoorHook hook;
    // Written so that a point that is not a number never becomes a cell.
    if (!Area || !(world.x >= 0.0f) || !(world.y >= 0.0f)) return hook;
    // Neither coordinate is negative here, so the cast rounds down. Without the test above, a
    // point just outside the area's edge would truncate to cell 0.
    const int32_t column = static_cast<int32_t>(world.x / TArea::kTileSize);
    const int32_t row = static_cast<int32_t>(world.y / TArea::kTileSize);
    if (column >= Area->Width || row >= Area->Height) return hook;
    const TAreaTile* tile = Area->GetTile(row, column);
    if (tile == nullptr) return hook;
    hook = NearestTileDoorHook(tile->m_pTileSetTile, WorldToTileLocal(tile, row, column, world));
    // The search worked in tile coordinates; the caller gave a world point and gets the hook back
    // in world coordinates.
    if (hook.Door != nullptr) TileLocalToWorld(tile, row, column, hook.Orientation, hook.Position);
    return hook;
}

void TfrmViewerArea::CenterCameraOn(const Vector& position) {
    // A position a damaged instance file made infinite or not a number moves nothing.
    if (ViewCamera == nullptr || !std::isfinite(position.x) || !std::isfinite(position.y)) return;
    // The camera moves by the ground distance from the old look-at point to the new one and keeps
    // its height and angle. From (10, 10) to (30, 15) it shifts by (20, 5).
    const Vector camera = ViewCamera->GetPosition() +
                          Vector(position.x - CameraLookAt.x, position.y - CameraLookAt.y, 0.0f);
    ViewCamera->SetPosition(camera.x, camera.y, camera.z);
    // The look-at point is where the camera's own z axis, drawn as a line through the camera,
    // meets the plane z = 0. It must be renewed here because the next call measures its shift from
    // it.
    const Vector axis = Quaternion::Rotate(ViewCamera->GetOrientation(), Vector(0.0f, 0.0f, 1.0f));
    CameraLookAt = IntersectLinePlane(Vector(0.0f, 0.0f, 1.0f), 0.0f, camera, camera - axis);
}


void TfrmViewerArea::DeletePendingInstances() {
    if (InstanceFile) InstanceFile->DeletePendingInstances();
}

void TfrmViewerArea::TrimHistory() {
    if (InstanceFile) InstanceFile->AgeKeptInstances();
}

void TfrmViewerArea::RewindHistory() {
    if (InstanceFile) InstanceFile->RejuvenateKeptInstances();
}

void TfrmViewerArea::RotateInstances(int32_t quarterTurns, float oldWidth, float oldHeight, float newWidth,
                                     float newHeight, TdlgProgress* progress) {
    if (!InstanceFile) return;
    // The instance file works in whole world units; extents truncate toward zero.
    InstanceFile->RotateInstances(quarterTurns, static_cast<int32_t>(oldWidth), static_cast<int32_t>(oldHeight),
                                  static_cast<int32_t>(newWidth), static_cast<int32_t>(newHeight), progress);
}

bool TfrmViewerArea::GetStartLocation(Vector& position, Quaternion& orientation) {
    if (FrameLink == nullptr) return false;
    TKRStartPositionInstance* marker = FrameLink->StartLocationMarker();
    // A marker standing in another view's scene does not belong to this area. On every false
    // return the two outputs are left untouched.
    if (marker == nullptr || marker->OwnerScene != ViewScene) return false;
    position = marker->GetPosition();
    orientation = marker->GetOrientation();
    return true;
}

void TfrmViewerArea::SetStartLocation(const Vector& position, const Quaternion& orientation) {
    if (FrameLink == nullptr || !Area) return;
    // The area's ResRef goes along with the position, since coordinates alone do not say which
    // area they belong to.
    FrameLink->SetStartLocation(CExoString(Area->ResRef), orientation, position.x, position.y, position.z);
}
