// What an area asks of the window that edits it. The area viewer implements this and binds
// itself with TArea::SetViewer; an area without a bound viewer skips every one of these calls.
#pragma once
#include <cstdint>
#include <vector>

#include "veymath/quaternion.h"
#include "veymath/vector.h"

namespace plat::rtl { class TComponent; }

class TAreaTile;
class TdlgProgress;

// The flags of TAreaViewerLink::ApplyTileChanges: a new undo step, and recording at all (without
// it the tiles are placed with no undo).
inline constexpr int32_t kApplyNewStep = 1;
inline constexpr int32_t kApplyRecorded = 2;

class TAreaViewerLink {
public:
    virtual ~TAreaViewerLink() = default;

    // Enables the Undo command when `undoCount` is above 0, Redo likewise.
    virtual void UpdateUndoRedo(int32_t undoCount, int32_t redoCount) = 0;
    // The undo position: the undo count after the last recorded edit.
    virtual int32_t GetUndoPosition() = 0;
    virtual void SetUndoPosition(int32_t position) = 0;

    // The selected placed tiles (not owned by the list).
    virtual std::vector<TAreaTile*>& TileSelection() = 0;
    // The re-match switch: on while more than one tile is selected.
    virtual bool GetRematch() = 0;
    virtual void SetRematch(bool on) = 0;
    // Code-grid indices of the tile centres changed by the current edit.
    virtual std::vector<int32_t>& ChangedCells() = 0;
    // The tiles changed in the current stroke (not owned by the list).
    virtual std::vector<TAreaTile*>& StrokeTiles() = 0;
    // The working copies of the area's code and height grids that painting edits; the area
    // resizes and refills them after it changes size.
    virtual std::vector<int16_t>& WorkingCodeGrid() = 0;
    virtual std::vector<int16_t>& WorkingHeightGrid() = 0;

    // Applies the changed cells to the area, choosing tiles by the tileset's rules, and records
    // one undo step.
    virtual void ApplyTileChanges(int32_t flags) = 0;
    // Removes every placed tile group with a tile in the top row, or in the right column.
    virtual void DissolveGroupsInTopRow(int32_t flags) = 0;
    virtual void DissolveGroupsInRightColumn(int32_t flags) = 0;
    // Brings the camera's look-at point on the ground to the position, keeping height and angles.
    virtual void CenterCameraOn(const Vector& position) = 0;

    // The instance file's undo history, kept in step with the area's tile history.
    virtual void DeletePendingInstances() = 0;
    virtual void TrimHistory() = 0;
    virtual void RewindHistory() = 0;
    virtual void RotateInstances(int32_t quarterTurns, float oldWidth, float oldHeight, float newWidth,
                                 float newHeight, TdlgProgress* progress) = 0;

    // The main window's start-location marker when it lies in this area: false when it does not.
    virtual bool GetStartLocation(Vector& position, Quaternion& orientation) = 0;
    virtual void SetStartLocation(const Vector& position, const Quaternion& orientation) = 0;

    // The window that owns the area's progress dialogs and message boxes; null for none.
    virtual plat::rtl::TComponent* OwnerWindow() = 0;
};
