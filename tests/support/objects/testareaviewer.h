// An area viewer for instance-file tests: the instance file's viewer link and the area's viewer
// link at once, so that the area's tile history runs the file's aging, rejuvenation and pending
// deletes as the real viewer does. Every call is recorded in order; tile work is not done.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "module/areaviewerlink.h"
#include "objects/instancelinks.h"

class TArea;
class TGITFile;

namespace krtest {

class TestAreaViewer : public TInstanceViewerLink, public TAreaViewerLink {
public:
    TestAreaViewer() = default;
    // Unbinds itself from the area when it is still bound.
    ~TestAreaViewer() override;
    TestAreaViewer(const TestAreaViewer&) = delete;
    TestAreaViewer& operator=(const TestAreaViewer&) = delete;

    // Shows this file and area (neither owned) and binds itself as the area's viewer; null for
    // either is allowed.
    void Attach(TGITFile* file, TArea* area);

    // Both links.
    int32_t GetUndoPosition() override { return undoPosition; }
    void SetUndoPosition(int32_t position) override;
    plat::rtl::TComponent* OwnerWindow() override { return nullptr; }

    // The instance file's link.
    TGITFile* GetInstanceFile() override { return file; }
    TArea* GetArea() override { return area; }
    std::vector<TKRBase*>& Selection() override { return selection; }
    TKRPolygon* GetCurrentPolygon() override { return currentPolygon; }
    void SetCurrentPolygon(TKRPolygon* polygon) override;
    bool GetModified() override { return modified; }
    void SetModified(bool on) override;
    void SetEditModeAndResetGhosts(int32_t mode) override;
    void UpdateObjectPropertiesItem() override;

    // The area's link: the instance history goes to the file, the tile work is only recorded.
    void UpdateUndoRedo(int32_t undoCount, int32_t redoCount) override;
    std::vector<TAreaTile*>& TileSelection() override { return tileSelection; }
    bool GetRematch() override { return rematch; }
    void SetRematch(bool on) override { rematch = on; }
    std::vector<int32_t>& ChangedCells() override { return changedCells; }
    std::vector<TAreaTile*>& StrokeTiles() override { return strokeTiles; }
    std::vector<int16_t>& WorkingCodeGrid() override { return codeGrid; }
    std::vector<int16_t>& WorkingHeightGrid() override { return heightGrid; }
    void ApplyTileChanges(int32_t flags) override;
    void DissolveGroupsInTopRow(int32_t flags) override;
    void DissolveGroupsInRightColumn(int32_t flags) override;
    void CenterCameraOn(const Vector& position) override;
    // TGITFile::DeletePendingInstances, AgeKeptInstances and RejuvenateKeptInstances.
    void DeletePendingInstances() override;
    void TrimHistory() override;
    void RewindHistory() override;
    // Recorded only.
    void RotateInstances(int32_t quarterTurns, float oldWidth, float oldHeight, float newWidth, float newHeight,
                         TdlgProgress* progress) override;
    bool GetStartLocation(Vector& position, Quaternion& orientation) override;
    void SetStartLocation(const Vector& position, const Quaternion& orientation) override;

    // Every call in order, e.g. "SetUndoPosition 1", "SetEditModeAndResetGhosts 7",
    // "TrimHistory", "UpdateUndoRedo 1 0".
    std::vector<std::string> calls;
    TGITFile* file = nullptr;  // not owned
    TArea* area = nullptr;     // not owned
    std::vector<TKRBase*> selection;       // not owned
    TKRPolygon* currentPolygon = nullptr;  // not owned
    bool modified = false;
    int32_t undoPosition = 0;
    int32_t editMode = 0;
    std::vector<TAreaTile*> tileSelection, strokeTiles;
    std::vector<int32_t> changedCells;
    std::vector<int16_t> codeGrid, heightGrid;
    bool rematch = false;
    bool hasStartLocation = false;
    Vector startPosition;
    Quaternion startOrientation;
    // Where CenterCameraOn was asked to look, in order.
    std::vector<Vector> centredOn;
};

}  // namespace krtest
