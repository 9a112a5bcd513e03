/*
 * Builds and tears down the model of an area, and writes what a tile leaves in the two grids that
 * neighbouring cells share. The constructor fixes the side lengths and from them sizes the tile
 * list and both grids, which start out empty or zero. StampTileCodes then turns a tile's
 * definition by its orientation and writes terrains, crossers and heights around one cell, looking
 * the names up in the tileset. The destructor first drops the undo steps that point at this area,
 * then deletes the tiles from the grid and from the pools of parked ones, counting each for the
 * progress dialog.
 */
#include "module/area.h"

#include "exobase/c2da.h"
#include "module/areatile.h"
#include "module/areaviewerlink.h"
#include "module/tileset.h"
#include "module/undomanager.h"
#include "plat/ui/forms.h"
#include "services/dlgprogress.h"
#include "services/tlkstrings.h"
#include "veyra/scene/gob.h"

namespace {

// The closing progress of an area with a viewer; nothing for areas without one.
class ClosingProgress {
public:
    // Without a viewer or a running application dialog_ stays null. Step and the destructor then
    // do nothing, so the area's destructor needs no test of its own.
    ClosingProgress(TAreaViewerLink* viewer, int count) {
        if (viewer == nullptr || !plat::ui::Application) return;
        dialog_ = new TdlgProgress(viewer->OwnerWindow(), false);
        dialog_->SetTitle(GetTlkString(TArea::kClosingTitleStrRef));
        dialog_->SetTaskRange(0, count);
        dialog_->Show();
    }
    ~ClosingProgress() {
        if (dialog_ == nullptr) return;
        dialog_->Hide();
        dialog_->Free();
    }
    // A copy would hide and free the same dialog a second time.
    ClosingProgress(const ClosingProgress&) = delete;
    ClosingProgress& operator=(const ClosingProgress&) = delete;
    void Step() {
        // The position goes up before it is reported, so the first step shows 1 and the last one
        // reaches the count given to SetTaskRange.
        if (dialog_ != nullptr) dialog_->SetTaskPosition(++position_);
    }

private:
    TdlgProgress* dialog_ = nullptr;  // owned
    int position_ = 0;
};

}  // namespace

TArea::TArea(Scene* scene, int16_t width, int16_t height, std::vector<TAreaTile*>* selection)
    : m_pTileSelection(selection), m_pScene(scene) {
    // The grid sizes are kept to what the 8-bit size fields can say.
    const int32_t columns = width < 0 ? 0 : (width > 255 ? 255 : width);
    const int32_t rows = height < 0 ? 0 : (height > 255 ? 255 : height);
    Width = static_cast<uint8_t>(columns);
    Height = static_cast<uint8_t>(rows);
    m_nMaxX = 10 * columns;
    m_nMaxY = 10 * rows;
    m_lTiles.assign(static_cast<size_t>(columns * rows), nullptr);
    // A 3 x 2 area gets a code grid of 7 x 5 entries and a height grid of 4 x 3. The longest side,
    // 255, gives 511 codes in a row, which still fits the 16-bit length.
    m_nCodeRowLength = static_cast<int16_t>(2 * columns + 1);
    m_nCodeRowCount = static_cast<int16_t>(2 * rows + 1);
    m_lCodeGrid.assign(static_cast<size_t>(m_nCodeRowLength) * static_cast<size_t>(m_nCodeRowCount), 0);
    m_nHeightRowLength = static_cast<int16_t>(columns + 1);
    m_nHeightRowCount = static_cast<int16_t>(rows + 1);
    m_lHeightGrid.assign(static_cast<size_t>(m_nHeightRowLength) * static_cast<size_t>(m_nHeightRowCount), 0);
    m_pLightColors = std::make_unique<C2DA>(CResRef("lightcolor"));
    m_pLightColors->Load();
    if (g_pUndoManager != nullptr) g_pUndoManager->SetNotification(&TArea::NotifyUndoChange);
}

TArea::~TArea() {
    // Recorded steps name this area: none may outlive it.
    if (g_pUndoManager != nullptr && g_pUndoManager->GetData() == this)
        g_pUndoManager->Clear(nullptr, g_pUndoManager->GetDepth());

    // Empty cells are counted too, because the loop over m_lTiles steps once per cell whether or
    // not it holds a tile.
    const size_t count = m_lGroups.size() + m_lUnplacedTiles.size() + m_lReplacedTiles.size() + m_lRedoTiles.size() +
                         m_lTiles.size();
    ClosingProgress progress(m_pViewer, static_cast<int>(count));
    delete m_pTileSet;
    m_pTileSet = nullptr;
    delete m_pSun;
    m_pSun = nullptr;
    m_pLightColors.reset();
    for (TExpansion* expansion : m_lExpansions) delete expansion;
    m_lExpansions.clear();
    for (TAreaGroup* group : m_lGroups) {
        delete group;
        progress.Step();
    }
    m_lGroups.clear();
    // RemoveTile and ReplaceTile take a tile out of the scene when they park it, so unlike the
    // grid tiles below these are deleted straight away.
    for (std::vector<TAreaTile*>* pool : {&m_lUnplacedTiles, &m_lReplacedTiles, &m_lRedoTiles}) {
        for (TAreaTile* tile : *pool) {
            delete tile;
            progress.Step();
        }
        pool->clear();
    }
    for (TAreaTile*& tile : m_lTiles) {
        if (tile != nullptr) {
            tile->RemoveFromScene();
            delete tile;
            tile = nullptr;
        }
        progress.Step();
    }
    m_lTiles.clear();
    m_lCodeGrid.clear();
    m_lHeightGrid.clear();
}

TAreaTile* TArea::GetTileByIndex(int32_t index) const {
    // An index cannot tell a column past the right edge from the first cell of the next row, so
    // callers of GetTile must check the column themselves.
    if (index < 0 || index >= GetCellCount() || static_cast<size_t>(index) >= m_lTiles.size()) return nullptr;
    return m_lTiles[static_cast<size_t>(index)];
}

void TArea::GetAreaAudio(TAreaAudio& audio) const { audio = m_sAudio; }

void TArea::StampTileCodes(int32_t cellIndex, TAreaTile* tile) {
    if (tile == nullptr || Width == 0 || cellIndex < 0 || cellIndex >= GetCellCount()) return;
    const int32_t row = cellIndex / Width;
    const int32_t column = cellIndex % Width;
    // The remainder of a negative number is negative in C++; adding 4 brings -1 to 3.
    const int32_t orientation = ((tile->m_nOrientation % 4) + 4) % 4;
    const int32_t r = 4 - orientation;

    int16_t slots[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t heights[4] = {0, 0, 0, 0};
    if (const TTileSetTile* definition = tile->m_pTileSetTile) {
        auto terrain = [this](const CExoString& name) -> int16_t {
            return m_pTileSet != nullptr ? m_pTileSet->IndexOfTerrain(name) : -1;
        };
        auto crosser = [this](const CExoString& name) -> int16_t {
            return m_pTileSet != nullptr ? m_pTileSet->IndexOfCrosser(name) : -1;
        };
        slots[0] = terrain(definition->GetBottomLeft());
        slots[1] = crosser(definition->GetBottom());
        slots[2] = terrain(definition->GetBottomRight());
        slots[3] = crosser(definition->GetRight());
        slots[4] = terrain(definition->GetTopRight());
        slots[5] = crosser(definition->GetTop());
        slots[6] = terrain(definition->GetTopLeft());
        slots[7] = crosser(definition->GetLeft());
        heights[0] = definition->m_nBottomLeftHeight;
        heights[1] = definition->m_nBottomRightHeight;
        heights[2] = definition->m_nTopRightHeight;
        heights[3] = definition->m_nTopLeftHeight;
    }
    // Each quarter turn moves the eight slots round by two. With orientation 1, r is 3 and slot(0)
    // reads slots[6]: the definition's top left has turned counter-clockwise to the cell's bottom
    // left.
    auto slot = [&](int k) { return slots[(k + 2 * r) % 8]; };
    const int32_t rowLength = m_nCodeRowLength;
    auto code = [&](int32_t codeRow, int32_t codeColumn) -> int16_t& {
        return m_lCodeGrid[static_cast<size_t>(codeRow * rowLength + codeColumn)];
    };
    const int32_t baseRow = 2 * row, baseColumn = 2 * column;
    // Corners and edges are shared with the neighbours: row 2 * row + 2 here is the bottom row of
    // the cell above. Whichever cell is stamped last decides the shared entries.
    code(baseRow, baseColumn) = slot(0);
    code(baseRow, baseColumn + 1) = slot(1);
    code(baseRow, baseColumn + 2) = slot(2);
    code(baseRow + 1, baseColumn) = slot(7);
    code(baseRow + 1, baseColumn + 1) = static_cast<int16_t>(tile->m_nHeightLevel);
    code(baseRow + 1, baseColumn + 2) = slot(3);
    code(baseRow + 2, baseColumn) = slot(6);
    code(baseRow + 2, baseColumn + 1) = slot(5);
    code(baseRow + 2, baseColumn + 2) = slot(4);

    const int32_t heightRowLength = m_nHeightRowLength;
    // Heights in the definition are relative to the tile, so its level is added. A tile without a
    // definition leaves its plain level at all four corners.
    auto corner = [&](int32_t j) { return static_cast<int16_t>(heights[(j + r) % 4] + tile->m_nHeightLevel); };
    auto height = [&](int32_t heightRow, int32_t heightColumn) -> int16_t& {
        return m_lHeightGrid[static_cast<size_t>(heightRow * heightRowLength + heightColumn)];
    };
    height(row, column) = corner(0);
    height(row, column + 1) = corner(1);
    height(row + 1, column + 1) = corner(2);
    height(row + 1, column) = corner(3);
}
