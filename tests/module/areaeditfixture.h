// Area edit tests: the area fixture with the fixture tileset "tfix" loaded into a 4 x 4 area
// of a recording scene, a talk table for the edit messages, the message queue collecting lines
// and helpers that fill cells and take pictures of the grid.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "areafixture.h"
#include "plat/rtl/strings.h"
#include "services/messagequeue.h"

namespace krtest {

// What a cell holds: the tile object, its orientation and level.
struct CellPicture {
    TAreaTile* tile = nullptr;
    int32_t orientation = 0;
    int32_t level = 0;
    bool operator==(const CellPicture& other) const = default;
};

class AreaEditTest : public AreaTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A new area of the size on the scene and viewer, owning a loaded tileset ("tfix" unless
    // named); the undo manager bound to it with depth 8.
    void MakeArea(int16_t width, int16_t height, const char* tileSet = "tfix");
    // A tile of tileset tile `id` standing in the cell, its codes stamped.
    TAreaTile* Put(int32_t row, int32_t column, int32_t id, int32_t orientation = 0);
    void Fill(int32_t id);
    std::vector<CellPicture> Picture() const;
    TTileSetTile* Kit(int32_t id) const { return area->m_pTileSet->m_lTiles[static_cast<size_t>(id)]; }
    static Vector Centre(int32_t row, int32_t column) { return Vector(10.0f * column + 5, 10.0f * row + 5, 0); }
    std::string MessageLines() const;

    RecordingScene scene;
    RecordingViewer viewer;
    std::unique_ptr<TArea> area;
    plat::rtl::TStringList messages;
    TMessageQueue queue;
};

}  // namespace krtest
