// The check before a save that placed objects stand on ground creatures can walk on: a
// creature off it stops the save, any other object only warns; the offenders are listed in the
// object list window.
#include <string>

#include "areaview/frmobjectlist.h"
#include "objects/encounterinstance.h"
#include "objects/polygon.h"
#include "plat/ui/dialogs.h"
#include "services/messageboxes.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/scene.h"
#include "viewer/viewerarea.h"
#include "viewerarea_internal.h"

namespace {

// The test line runs from one unit above the point to 100 below. A point at height 5 is tested
// from 6 down to -95, so an object sunk slightly into the ground still finds it.
constexpr float kPointTestAbove = 1.0f;
constexpr float kPointTestBelow = 100.0f;

void Post(const CExoString& text) {
    if (ToolsetGlobals.MessageQueue != nullptr) ToolsetGlobals.MessageQueue->Post(text, false);
}

}  // namespace

// Without a scene no point counts as walkable. Otherwise the answer rests on the surface bit that
// the hit test leaves in HitInfo, matched against WalkableMask, and not on the return value of
// HitTest.
bool TfrmViewerArea::PointWalkable(const Vector& point) {
    if (ViewScene == nullptr) return false;
    // HitInfo is shared between calls, so it is set up anew before each test.
    HitInfo->Set(0, kAllWalkSurfaces, 0);
    HitInfo->mode = 1;
    const float start[3] = {point.x, point.y, point.z + kPointTestAbove};
    const float end[3] = {point.x, point.y, point.z - kPointTestBelow};
    Vector hit;
    ViewScene->HitTest(start, end, &hit, HitInfo.get());
    return (static_cast<uint32_t>(HitInfo->hitSurfaceBit) & WalkableMask) != 0;
}

// Adds to failures without clearing it, which lets CheckWalkablePlacement gather several lists
// into one. Null entries are skipped, and an empty list passes.
bool TfrmViewerArea::CheckPointsWalkable(const TInstanceList& list, std::vector<TKRBase*>& failures) {
    bool all = true;
    for (const auto& object : list) {
        if (!object || PointWalkable(object->Position)) continue;
        failures.push_back(object.get());
        all = false;
    }
    return all;
}

// An outline passes as soon as one of its corners is walkable, so a trigger partly over a wall is
// accepted. One without corners fails.
bool TfrmViewerArea::CheckOutlinesWalkable(const TInstanceList& list, std::vector<TKRBase*>& failures) {
    bool all = true;
    for (const auto& object : list) {
        auto* polygon = dynamic_cast<TKRPolygon*>(object.get());
        if (polygon == nullptr) continue;
        bool passed = false;
        for (int i = 0; i < polygon->Vertices.Count() && !passed; ++i) {
            const Vector* vertex = polygon->Vertices[i];
            // Corners are stored relative to the object's position, so the two are added to get
            // the point in the area.
            if (vertex != nullptr) passed = PointWalkable(polygon->Position + *vertex);
        }
        if (passed) continue;
        failures.push_back(polygon);
        all = false;
    }
    return all;
}

// Returns false only when a creature is off the ground. With interactive set, the text for
// creatures changes and the object list also opens for mere warnings.
bool TfrmViewerArea::CheckWalkablePlacement(bool interactive) {
    WalkErrors.clear();
    WalkWarnings.clear();
    CheckPointsWalkable(InstanceFile->CreatureList, WalkErrors);
    CheckPointsWalkable(InstanceFile->ItemList, WalkWarnings);
    CheckPointsWalkable(InstanceFile->PlaceableList, WalkWarnings);
    CheckOutlinesWalkable(InstanceFile->EncounterList, WalkWarnings);
    for (const auto& entry : InstanceFile->EncounterList) {
        TKREncounterInstance* encounter = entry->AsEncounter();
        if (encounter == nullptr) continue;
        // Spawn points are tested one by one besides the outline, so a single encounter can add
        // several warnings. Their positions are used as they stand, without adding the
        // encounter's.
        for (const auto& point : encounter->SpawnPoints)
            if (point && !PointWalkable(point->Position)) WalkWarnings.push_back(point.get());
    }
    CheckOutlinesWalkable(InstanceFile->TriggerList, WalkWarnings);
    CheckPointsWalkable(InstanceFile->WaypointList, WalkWarnings);

    const bool errors = !WalkErrors.empty();
    const bool warnings = !WalkWarnings.empty();
    if (!errors && !warnings) return true;
    std::string text;
    CExoString caption = GetTlkString(kErrorCaptionStrRef);
    if (errors) {
        const uint32_t strRef = interactive ? kCreaturesOffGroundAskedStrRef : kCreaturesOffGroundStrRef;
        text = viewer_internal::TextOf(FormatTlkString(strRef, static_cast<int>(WalkErrors.size())));
    }
    if (warnings) {
        // The caption says warning only when there are no errors; with both, the warning text
        // follows the errors after a blank line.
        if (!errors)
            caption = GetTlkString(kWarningCaptionStrRef);
        else
            text += "\r\n\r\n";
        const CExoString warning = FormatTlkString(kObjectsOffGroundStrRef, static_cast<int>(WalkWarnings.size()));
        text += viewer_internal::TextOf(warning);
    }
    Post(CExoString(text.c_str()));
    // Warnings alone go to the message queue without a box to interrupt the user.
    if (errors) ShowMessageBox(this, text.c_str(), caption.Text(), plat::ui::MB_OK | plat::ui::MB_ICONWARNING, nullptr);
    if (errors || interactive) {
        if (ObjectListWindow == nullptr) ObjectListWindow = new TfrmObjectList(this, this);
        // The lists are members, so the pointers handed over stay valid after this method returns;
        // the next check clears and refills them.
        ObjectListWindow->Fill(&WalkErrors, &WalkWarnings);
        ObjectListWindow->Show();
    }
    return !errors;
}
