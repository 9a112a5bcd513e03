// Area tests: the module fixture with the fixture "lightcolor" and "environment" tables in a
// folder source, an undo manager installed as the program's, a viewer double that records
// what the area asks of it, and a scene double that records the tile-grid calls.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "module/area.h"
#include "module/areatile.h"
#include "module/areaviewerlink.h"
#include "module/tileset.h"
#include "module/undomanager.h"
#include "support/modulefixture.h"
#include "support/headlessview.h"
#include "veyra/render/veyrainterface.h"
#include "veyra/scene/scene.h"

namespace krtest {

class RecordingViewer : public TAreaViewerLink {
public:
    void UpdateUndoRedo(int32_t undoCount, int32_t redoCount) override;
    int32_t GetUndoPosition() override { return undoPosition; }
    void SetUndoPosition(int32_t position) override;
    std::vector<TAreaTile*>& TileSelection() override { return selection; }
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
    void DeletePendingInstances() override { calls.push_back("DeletePendingInstances"); }
    void TrimHistory() override { calls.push_back("TrimHistory"); }
    void RewindHistory() override { calls.push_back("RewindHistory"); }
    void RotateInstances(int32_t quarterTurns, float oldWidth, float oldHeight, float newWidth, float newHeight,
                         TdlgProgress* progress) override;
    bool GetStartLocation(Vector& position, Quaternion& orientation) override;
    void SetStartLocation(const Vector& position, const Quaternion& orientation) override;
    plat::rtl::TComponent* OwnerWindow() override { return nullptr; }

    // Every call in order, e.g. "UpdateUndoRedo 1 0", "SetUndoPosition 1", "Push".
    std::vector<std::string> calls;
    int32_t undoPosition = 0;
    std::vector<TAreaTile*> selection, strokeTiles;
    std::vector<int32_t> changedCells;
    std::vector<int16_t> codeGrid, heightGrid;
    bool rematch = false;
    // Run by ApplyTileChanges after it is recorded, e.g. to fill new cells as the viewer does.
    std::function<void()> onApplyTileChanges;
    // The start-location marker: only while `hasStartLocation`.
    bool hasStartLocation = false;
    Vector startPosition;
    Quaternion startOrientation;
};

// A scene whose tile-grid calls are recorded; AddTile answers `tileObject` (null by default),
// CountTileSourceLights answers `sourceLightPlaces`.
class RecordingScene : public Scene {
public:
    RecordingScene() : Scene("recording") {}
    Gob* AddTile(const char* modelName, const Vector* position, int rotation, int meshesOnly,
                 const Quaternion* orientation) override;
    void RemoveTile(const Vector* position) override;
    void SetTileLightColors(const Vector* position, const Vector* colour1, const Vector* colour2) override;
    Gob* SetTileSourceLights(const Vector* position, Gob* object1, Gob* object2) override;
    int CountTileSourceLights(const Vector* position) override;
    void RefreshStaticGeometry() override { calls.push_back("RefreshStaticGeometry"); }
    // The calls joined by "; ".
    std::string Calls() const;

    std::vector<std::string> calls;
    Gob* tileObject = nullptr;  // not owned
    int sourceLightPlaces = 0;
    Gob* heldSource1 = nullptr;  // what the last SetTileSourceLights left in the tile
    Gob* heldSource2 = nullptr;
};

class AreaTest : public ModuleTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes a file into the fixture folder source and rescans it.
    void WriteFixture(const std::string& fileName, const std::string& bytes);

    std::unique_ptr<TCommand<TArea>> undo;
};

// Engine objects of fixture models: the bridge over the resource manager, and the models
// "gidy_sun" (two light parts), "fx_flame01" (animations "1" to "15"), "tloop" (a tile with
// "tiledefault" and "AnimLoop01" to "AnimLoop03") and "tplain" (no animations).
class AreaEngineTest : public AreaTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<CVeyraInterface> bridge;
};

// Deletes every live engine object, then every cached model.
void FreeEngineObjects();

}  // namespace krtest
