// Rotating and moving the selection in the area view: the turn about Z with its snapping (the
// lying pose of items kept, doors left alone, the start location following), the move step of
// mode 9 with the vertical move, the drop onto the ground and the door ghost, the outline move
// that keeps the selection inside the area, and the sound sources that follow their sounds.
#include <algorithm>
#include <cmath>
#include <limits>

#include "module/area.h"
#include "objects/doorinstance.h"
#include "objects/iteminstance.h"
#include "objects/polygon.h"
#include "objects/soundinstance.h"
#include "objects/startposition.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

// Outline moves smaller than this in both directions wait until they add up.
constexpr float kOutlineMoveThreshold = 0.6f;
// The drop search runs from this far above an object's height to this far below it.
constexpr float kDropAbove = 500.0f;
constexpr float kDropBelow = 100.0f;
// The vertical move: pointer pixels times the camera distance over this.
constexpr float kVerticalMoveScale = 1250.0f;
constexpr float kGhostAlpha = 0.5f;

Quaternion AboutZ(double radians) {
    return Quaternion(static_cast<float>(std::cos(radians / 2.0)), 0.0f, 0.0f,
                      static_cast<float>(std::sin(radians / 2.0)));
}

bool MovesWithPointer(TKRBase* object) {
    return object != nullptr && object->AsDoor() == nullptr && dynamic_cast<TKRPolygon*>(object) == nullptr;
}

}  // namespace

void TfrmViewerArea::CloseMoveRecord() {
    if (!MoveRecordOpen) return;
    MoveRecordOpen = false;
    if (InstanceFile) InstanceFile->EndMove();
}

void TfrmViewerArea::OpenTurnRecord() {
    if (MoveRecordOpen || !InstanceFile || SelectionList.empty() || InstancesBusy()) return;
    InstanceFile->BeginMove(&SelectionList);
    MoveRecordOpen = true;
}

void TfrmViewerArea::RotateSelection(int32_t steps, int32_t direction) {
    if (steps <= 0 || InstancesBusy()) return;
    OpenTurnRecord();
    TKRStartPositionInstance* marker = FrameLink != nullptr ? FrameLink->StartLocationMarker() : nullptr;
    const double step = (direction == 1 ? 1.0 : -1.0) * M_PI / static_cast<double>(steps);
    const double snap = 180.0 / static_cast<double>(steps);
    bool markerTurned = false;
    for (TKRBase* object : SelectionList) {
        if (object == nullptr || object->AsDoor() != nullptr || object->GetGob() == nullptr) continue;
        const TKRItemInstance* item = object->AsItem();
        const Quaternion pose = item != nullptr ? GroundRotation(static_cast<int32_t>(item->BaseItem)) : Quaternion();
        Quaternion q = Quaternion::Multiply(object->Orientation, Quaternion::Inverse(pose));
        q = Quaternion::Normalized(Quaternion::Multiply(AboutZ(step), q));
        // A facing a damaged file made not a number starts again from heading 0.
        const double heading = static_cast<double>(QuaternionYawDegrees(q));
        const double k = std::isfinite(heading) ? heading / snap : 0.0;
        const double fraction = k - std::floor(k);
        // Only the heading stays; exactly half-way between two steps is left as it is.
        if (fraction > 0.5)
            q = AboutZ(std::ceil(k) * snap * M_PI / 180.0);
        else if (fraction < 0.5)
            q = AboutZ(std::floor(k) * snap * M_PI / 180.0);
        const Quaternion turned = Quaternion::Multiply(q, pose);
        if (object == marker) {
            marker->SetOrientation(turned.w, turned.x, turned.y, turned.z);
            markerTurned = true;
        } else {
            object->SetOrientation(turned.w, turned.x, turned.y, turned.z);
        }
        SetModified(true);
    }
    if (markerTurned && (EditMode == 7 || EditMode == 9)) SetStartLocation(marker->GetPosition(), marker->GetOrientation());
}

void TfrmViewerArea::MovePolygons(float x, float y, float z) {
    if (!Area) return;
    const float areaMinX = static_cast<float>(Area->GetMinX()), areaMaxX = static_cast<float>(Area->GetMaxX());
    const float areaMinY = static_cast<float>(Area->GetMinY()), areaMaxY = static_cast<float>(Area->GetMaxY());
    if (!SelectionList.empty()) {
        const float dx = x - PolygonReference.x, dy = y - PolygonReference.y;
        if (std::fabs(dx) < kOutlineMoveThreshold && std::fabs(dy) < kOutlineMoveThreshold) return;
        float minX = std::numeric_limits<float>::max(), maxX = -minX, minY = minX, maxY = -minX;
        for (TKRBase* object : SelectionList) {
            if (object == nullptr) continue;
            minX = std::min(minX, object->Position.x + object->BoundsMin.x);
            maxX = std::max(maxX, object->Position.x + object->BoundsMax.x);
            minY = std::min(minY, object->Position.y + object->BoundsMin.y);
            maxY = std::max(maxY, object->Position.y + object->BoundsMax.y);
        }
        // Written so that a box that is not a number never counts as inside.
        const bool stays = minX + dx >= areaMinX && maxX + dx <= areaMaxX && minY + dy >= areaMinY &&
                           maxY + dy <= areaMaxY;
        if (stays) {
            for (TKRBase* object : SelectionList) {
                auto* polygon = dynamic_cast<TKRPolygon*>(object);
                if (polygon == nullptr) continue;
                polygon->SetPosition(polygon->Position.x + dx, polygon->Position.y + dy, polygon->Position.z);
                polygon->UpdateGroundOutline(ViewScene, HitInfo.get());
            }
        }
    }
    if (areaMinX <= x && x < areaMaxX && areaMinY <= y && y < areaMaxY) PolygonReference = Vector(x, y, z);
}

void TfrmViewerArea::UpdateSelectedSoundSources() {
    for (TKRBase* object : SelectionList)
        if (TKRSoundInstance* sound = object != nullptr ? object->AsSound() : nullptr)
            sound->SetSourcePosition(sound->Position.x, sound->Position.y, sound->Position.z);
}

void TfrmViewerArea::MovePointObjects(int y, bool height) {
    if (height) {
        const float rise = static_cast<float>(LastMouse.Y - y) * CameraDistance / kVerticalMoveScale;
        for (TKRBase* object : SelectionList)
            if (MovesWithPointer(object))
                object->SetPosition(object->Position.x, object->Position.y, object->Position.z + rise);
        return;
    }
    const float dx = GroundPoint.x - MoveReference.x, dy = GroundPoint.y - MoveReference.y;
    const float minX = static_cast<float>(Area->GetMinX()), maxX = static_cast<float>(Area->GetMaxX());
    const float minY = static_cast<float>(Area->GetMinY()), maxY = static_cast<float>(Area->GetMaxY());
    // Into the area: a coordinate that is not a number counts as below the minimum.
    const auto clamp = [](float value, float low, float high) {
        if (!(value >= low)) return low;
        return value > high ? high : value;
    };
    CVeyObject* kept = HitInfo->excluded.Count() > 0 ? HitInfo->excluded[0] : nullptr;
    for (size_t i = SelectionList.size(); i-- > 0;) {
        TKRBase* object = SelectionList[i];
        if (!MovesWithPointer(object)) continue;
        const float x = clamp(object->Position.x + dx, minX, maxX);
        const float yy = clamp(object->Position.y + dy, minY, maxY);
        const float z = std::isfinite(object->Position.z) ? object->Position.z : 0.0f;
        HitInfo->excluded.SetCount(0);
        if (kept != nullptr) HitInfo->excluded.Add(kept);
        if (object->SceneObject != nullptr && object->SceneObject != kept) HitInfo->excluded.Add(object->SceneObject);
        Vector dropped;
        if (FindDropPoint(Vector(x, yy, z + kDropAbove), Vector(x, yy, z - kDropBelow), 0, true, dropped) != 0)
            object->SetPosition(dropped.x, dropped.y, dropped.z);
        else
            object->SetPosition(x, yy, z);
    }
    HitInfo->excluded.SetCount(0);
    if (kept != nullptr) HitInfo->excluded.Add(kept);
    MoveReference = GroundPoint;
}

void TfrmViewerArea::FollowWithDoorGhost(int x, int y) {
    if (SelectionList.size() != 1 || !Ghosts.empty()) return;
    TKRDoorInstance* door = SelectionList[0] != nullptr ? SelectionList[0]->AsDoor() : nullptr;
    if (door == nullptr) return;
    HitInfo->mode = 0;
    Vector hit;
    if (PickAt(x, y, hit) == 2 && HitInfo->hitObject.Get() == door->SceneObject) return;
    Gob* ghost = static_cast<Gob*>(door->CreateModel(door->ModelNames.get(), door->ExtraNames.get()));
    if (ghost == nullptr) return;
    if (door->SceneObject == nullptr) ghost->PlayAnimation("trans", 1.0f, 1, 0.0f);
    ghost->SetColorShift(1.0f, 1.0f, 1.0f, kGhostAlpha, true);
    ghost->SetOrientation(door->Orientation);
    ghost->SetPosition(GroundPoint);
    door->SetVisible(false);
    Ghosts.push_back(ghost);
}

void TfrmViewerArea::MoveSelectionStep(int x, int y, bool height, float hitX, float hitY, float hitZ) {
    if (!Area || InstancesBusy()) return;
    MovePointObjects(y, height);
    FollowWithDoorGhost(x, y);
    MovePolygons(hitX, hitY, hitZ);
    UpdateSelectedSoundSources();
    SetModified(true);
}
