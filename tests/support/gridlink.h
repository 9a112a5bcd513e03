// A viewer link for driving the tile painter without a window: it keeps the grids and lists the
// painter works on, and does nothing else.
#pragma once
#include <cstdint>
#include <vector>

#include "module/areaviewerlink.h"

namespace krtest {

// The accessors return references to the public members, so what the painter writes lands where a
// test can read it, and a test can fill them beforehand. The remaining overrides have empty bodies
// or give fixed answers.
class GridLink : public TAreaViewerLink {
public:
    void UpdateUndoRedo(int32_t, int32_t) override {}
    int32_t GetUndoPosition() override { return 0; }
    void SetUndoPosition(int32_t) override {}
    std::vector<TAreaTile*>& TileSelection() override { return selection; }
    // Stays false even after SetRematch(true), which drops its value.
    bool GetRematch() override { return false; }
    void SetRematch(bool) override {}
    std::vector<int32_t>& ChangedCells() override { return changed; }
    std::vector<TAreaTile*>& StrokeTiles() override { return stroke; }
    std::vector<int16_t>& WorkingCodeGrid() override { return codes; }
    std::vector<int16_t>& WorkingHeightGrid() override { return heights; }
    void ApplyTileChanges(int32_t) override {}
    void DissolveGroupsInTopRow(int32_t) override {}
    void DissolveGroupsInRightColumn(int32_t) override {}
    void CenterCameraOn(const Vector&) override {}
    void DeletePendingInstances() override {}
    void TrimHistory() override {}
    void RewindHistory() override {}
    void RotateInstances(int32_t, float, float, float, float, TdlgProgress*) override {}
    // Reports no start location and leaves both output arguments untouched.
    bool GetStartLocation(Vector&, Quaternion&) override { return false; }
    void SetStartLocation(const Vector&, const Quaternion&) override {}
    plat::rtl::TComponent* OwnerWindow() override { return nullptr; }

    // Plain pointers that the link does not delete; the tiles must outlive their use here.
    std::vector<TAreaTile*> selection, stroke;
    std::vector<int32_t> changed;
    // Both grids start empty, so they have to be sized before cells are addressed by index.
    std::vector<int16_t> codes, heights;
};

}  // namespace krtest
