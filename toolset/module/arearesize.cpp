// Area resize: rows added and removed at the top, columns at the right, so that every tile,
// placed object and world coordinate stays where it is; removed tiles are parked so that
// undo and redo bring the very same tiles back.
#include "services/funcp.h"
#include "module/area.h"
#include "module/areatile.h"
#include "module/areaviewerlink.h"
#include "module/tileset.h"
#include "module/useraction.h"
#include "plat/ui/controls.h"
#include "plat/ui/dialogs.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

namespace {

using EdgeStep = TBMemFuncP5<TArea, void, uint8_t, int32_t, TUserAction*>;
using WarnStep = TBMemFuncP3<TArea, void, TUserAction*>;

// Copies the part of a grid of `fromColumns` columns that a grid of `toRows` x `toColumns`
// shares with it.
std::vector<int16_t> CopyGrid(const std::vector<int16_t>& from, int32_t fromRows, int32_t fromColumns,
                              int32_t toRows, int32_t toColumns) {
    std::vector<int16_t> to(static_cast<size_t>(toRows) * static_cast<size_t>(toColumns), 0);
    for (int32_t r = 0; r < toRows && r < fromRows; ++r)
        for (int32_t c = 0; c < toColumns && c < fromColumns; ++c)
            to[static_cast<size_t>(r * toColumns + c)] = from[static_cast<size_t>(r * fromColumns + c)];
    return to;
}

}  // namespace

void TArea::SyncViewerGrids() {
    if (m_pViewer == nullptr) return;
    m_pViewer->WorkingCodeGrid() = m_lCodeGrid;
    m_pViewer->WorkingHeightGrid() = m_lHeightGrid;
}

void TArea::ResizeRemoveEdge(uint8_t side, int32_t startAction) {
    TUserAction* action = nullptr;
    if (startAction == 1) {
        action = new TUserAction;
        RecordAction(action);
    } else {
        action = ContinuedAction();
    }
    RemoveEdge(side, 0, action);
}

void TArea::ResizeAddEdge(uint8_t side, int32_t startAction) {
    TUserAction* action = nullptr;
    if (startAction == 1) {
        action = new TUserAction;
        RecordAction(action);
    } else {
        action = ContinuedAction();
    }
    AddEdge(side, 0, action);
}

void TArea::RemoveEdge(uint8_t side, int32_t fromHistory, TUserAction* action) {
    // An edge at the smallest size stays, and records nothing.
    if ((side == 0 ? Height : Width) <= kMinSide) return;
    if (m_pViewer != nullptr) {
        if (side == 0) m_pViewer->DissolveGroupsInTopRow(0);
        else m_pViewer->DissolveGroupsInRightColumn(0);
    }
    const bool changed = side == 0 ? RemoveTopRow(fromHistory) : RemoveRightColumn(fromHistory);
    if (changed && action != nullptr)
        action->AddStep(new EdgeStep(this, &TArea::AddEdge, side, 1, nullptr),
                        new EdgeStep(this, &TArea::RemoveEdge, side, 0, nullptr));
    if (m_pViewer != nullptr) m_pViewer->SetRematch(false);
}

void TArea::AddEdge(uint8_t side, int32_t fromHistory, TUserAction* action) {
    if (action != nullptr) {
        // The pair goes first: the new cells are filled by steps recorded after it, which an
        // undo must take back before the edge goes.
        if ((side == 0 ? Height : Width) >= kMaxSide) return;
        action->AddStep(new EdgeStep(this, &TArea::RemoveEdge, side, 1, nullptr),
                        new EdgeStep(this, &TArea::AddEdge, side, 0, nullptr));
        if (side == 0) AddTopRow();
        else AddRightColumn();
        return;
    }
    if (side == 0) RestoreTopRow(fromHistory);
    else RestoreRightColumn(fromHistory);
}

bool TArea::RemoveTopRow(int32_t fromHistory) { return RemoveEdgeCells(true, fromHistory); }
bool TArea::RemoveRightColumn(int32_t fromHistory) { return RemoveEdgeCells(false, fromHistory); }
bool TArea::AddTopRow() { return AddEdgeCells(true, false, 0); }
bool TArea::AddRightColumn() { return AddEdgeCells(false, false, 0); }
bool TArea::RestoreTopRow(int32_t fromHistory) { return AddEdgeCells(true, true, fromHistory); }
bool TArea::RestoreRightColumn(int32_t fromHistory) { return AddEdgeCells(false, true, fromHistory); }

bool TArea::RemoveEdgeCells(bool row, int32_t fromHistory) {
    if ((row ? Height : Width) <= kMinSide) return false;
    const int32_t width = Width, height = Height;
    const int32_t newWidth = row ? width : width - 1, newHeight = row ? height - 1 : height;
    if (row) m_nMaxY -= 10;
    else m_nMaxX -= 10;
    if (m_pViewer != nullptr) m_pViewer->ChangedCells().clear();

    std::vector<int16_t> codes = CopyGrid(m_lCodeGrid, 2 * height + 1, 2 * width + 1, 2 * newHeight + 1, 2 * newWidth + 1);
    std::vector<int16_t> heights = CopyGrid(m_lHeightGrid, height + 1, width + 1, newHeight + 1, newWidth + 1);
    std::vector<TAreaTile*> tiles(static_cast<size_t>(newWidth * newHeight), nullptr);
    for (int32_t r = 0; r < newHeight; ++r)
        for (int32_t c = 0; c < newWidth; ++c)
            tiles[static_cast<size_t>(r * newWidth + c)] = m_lTiles[static_cast<size_t>(r * width + c)];
    const int32_t edgeCount = row ? width : height;
    for (int32_t k = 0; k < edgeCount; ++k) {
        const int32_t cell = row ? (height - 1) * width + k : k * width + width - 1;
        TAreaTile* tile = m_lTiles[static_cast<size_t>(cell)];
        if (tile == nullptr) continue;
        tile->RemoveFromScene();
        if (fromHistory) {
            m_lRedoTiles.push_back(tile);
        } else {
            tile->ClearMark();
            tile->IncMark();
            m_lReplacedTiles.push_back(tile);
        }
    }
    m_lCodeGrid = std::move(codes);
    m_lHeightGrid = std::move(heights);
    m_lTiles = std::move(tiles);
    Width = static_cast<uint8_t>(newWidth);
    Height = static_cast<uint8_t>(newHeight);
    m_nCodeRowLength = static_cast<int16_t>(2 * newWidth + 1);
    m_nCodeRowCount = static_cast<int16_t>(2 * newHeight + 1);
    m_nHeightRowLength = static_cast<int16_t>(newWidth + 1);
    m_nHeightRowCount = static_cast<int16_t>(newHeight + 1);
    SyncViewerGrids();
    if (m_pViewer != nullptr) m_pViewer->StrokeTiles().clear();
    return true;
}

bool TArea::AddEdgeCells(bool row, bool restore, int32_t fromHistory) {
    if ((row ? Height : Width) >= kMaxSide) return false;
    const int32_t width = Width, height = Height;
    const int32_t newWidth = row ? width : width + 1, newHeight = row ? height + 1 : height;
    if (row) m_nMaxY += 10;
    else m_nMaxX += 10;
    if (m_pViewer != nullptr) m_pViewer->ChangedCells().clear();

    const int32_t L = 2 * newWidth + 1, HL = newWidth + 1;
    std::vector<int16_t> heights = CopyGrid(m_lHeightGrid, height + 1, width + 1, newHeight + 1, HL);
    std::vector<int16_t> codes = CopyGrid(m_lCodeGrid, 2 * height + 1, 2 * width + 1, 2 * newHeight + 1, L);
    auto heightAt = [&](int32_t r, int32_t c) -> int16_t& { return heights[static_cast<size_t>(r * HL + c)]; };
    auto codeAt = [&](int32_t r, int32_t c) -> int16_t& { return codes[static_cast<size_t>(r * L + c)]; };
    // The new corners repeat the old outer ones.
    if (row) {
        for (int32_t c = 0; c < HL; ++c) heightAt(newHeight, c) = heightAt(height, c);
        for (int32_t c = 0; c < L; ++c) codeAt(2 * newHeight, c) = codeAt(2 * height, c);
    } else {
        for (int32_t r = 0; r <= newHeight; ++r) heightAt(r, newWidth) = heightAt(r, width);
        for (int32_t r = 0; r < 2 * newHeight + 1; ++r) codeAt(r, 2 * newWidth) = codeAt(r, 2 * width);
    }
    // A rim of the border terrain (a new area's) moves out with the edge rather than staying
    // inside the grown area with a strip of border beyond it: the line it stood on takes the
    // corners of the line inside, and the tiles along it are matched again below.
    const bool moveRim = !restore && m_pViewer != nullptr && RimAlongOuterEdge(row);
    if (moveRim) {
        const int32_t lineLength = row ? 2 * width : 2 * height;
        for (int32_t k = 1; k < lineLength; ++k) {
            int16_t& outer = row ? codeAt(2 * height, k) : codeAt(k, 2 * width);
            outer = row ? codeAt(2 * height - 2, k) : codeAt(k, 2 * width - 2);
            if (k % 2 == 0) {
                int16_t& level = row ? heightAt(height, k / 2) : heightAt(k / 2, width);
                level = row ? heightAt(height - 1, k / 2) : heightAt(k / 2, width - 1);
            }
        }
    }
    // The middle line: -1 on its edges, the corner-height average at the new centres.
    std::vector<int32_t> centres;
    const int32_t count = row ? newWidth : newHeight;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t tr = row ? newHeight - 1 : k, tc = row ? k : newWidth - 1;
        const int32_t sum = heightAt(tr, tc) + heightAt(tr, tc + 1) + heightAt(tr + 1, tc + 1) + heightAt(tr + 1, tc);
        codeAt(2 * tr + 1, 2 * tc + 1) = static_cast<int16_t>(sum / 4);
        centres.push_back((2 * tr + 1) * L + 2 * tc + 1);
        if (row) codeAt(2 * tr + 1, 2 * tc) = -1;
        else codeAt(2 * tr, 2 * tc + 1) = -1;
    }
    if (row) codeAt(2 * newHeight - 1, 2 * newWidth) = -1;
    else codeAt(2 * newHeight, 2 * newWidth - 1) = -1;

    std::vector<TAreaTile*> tiles(static_cast<size_t>(newWidth * newHeight), nullptr);
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c)
            tiles[static_cast<size_t>(r * newWidth + c)] = m_lTiles[static_cast<size_t>(r * width + c)];
    m_lCodeGrid = std::move(codes);
    m_lHeightGrid = std::move(heights);
    m_lTiles = std::move(tiles);
    Width = static_cast<uint8_t>(newWidth);
    Height = static_cast<uint8_t>(newHeight);
    m_nCodeRowLength = static_cast<int16_t>(L);
    m_nCodeRowCount = static_cast<int16_t>(2 * newHeight + 1);
    m_nHeightRowLength = static_cast<int16_t>(HL);
    m_nHeightRowCount = static_cast<int16_t>(newHeight + 1);

    if (restore) {
        std::vector<TAreaTile*>& pool = fromHistory ? m_lReplacedTiles : m_lRedoTiles;
        // From the last new cell backwards; a parked tile goes only to the cell it was taken
        // from, so an edge that had empty cells, or a pool that ran out, leaves cells empty.
        for (int32_t k = count - 1; k >= 0; --k) {
            const int32_t cell = row ? (newHeight - 1) * newWidth + k : k * newWidth + newWidth - 1;
            if (pool.empty() || CellIndexOf(pool.back()->GetPosition()) != cell) continue;
            TAreaTile* tile = pool.back();
            pool.pop_back();
            tile->ClearMark();
            tile->AddToScene();
            m_lTiles[static_cast<size_t>(cell)] = tile;
            StampTileCodes(cell, tile);
        }
    } else if (m_pViewer != nullptr) {
        m_pViewer->ChangedCells().insert(m_pViewer->ChangedCells().end(), centres.begin(), centres.end());
    }
    SyncViewerGrids();
    if (!restore && m_pViewer != nullptr) m_pViewer->ApplyTileChanges(0);
    if (moveRim) {
        // The tiles the rim left are replaced within the resize's undo step, so that an undo
        // brings them back before the edge goes.
        std::vector<int32_t>& changed = m_pViewer->ChangedCells();
        changed.clear();
        const int32_t tileCount = row ? width : height;
        for (int32_t k = 0; k < tileCount; ++k)
            changed.push_back(row ? (2 * height - 1) * L + 2 * k + 1 : (2 * k + 1) * L + 2 * width - 1);
        m_pViewer->StrokeTiles().clear();
        m_pViewer->ApplyTileChanges(kApplyRecorded);
        changed.clear();
    }
    if (m_pViewer != nullptr) m_pViewer->StrokeTiles().clear();
    return true;
}

bool TArea::RimAlongOuterEdge(bool row) const {
    if (m_pTileSet == nullptr) return false;
    const int16_t border = m_pTileSet->IndexOfTerrain(m_pTileSet->GetBorder());
    if (border < 0) return false;
    const int32_t L = m_nCodeRowLength;
    const int32_t corners = row ? Width : Height;
    auto corner = [&](int32_t line, int32_t k) {
        return row ? m_lCodeGrid[static_cast<size_t>(2 * line * L + 2 * k)]
                   : m_lCodeGrid[static_cast<size_t>(2 * k * L + 2 * line)];
    };
    const int32_t outer = row ? Height : Width;
    bool innerDiffers = false;
    for (int32_t k = 0; k <= corners; ++k) {
        if (corner(outer, k) != border) return false;
        if (k > 0 && k < corners && corner(outer - 1, k) != border) innerDiffers = true;
    }
    if (!innerDiffers) return false;
    // A group along the edge keeps its tiles: the rim stays where the group meets it.
    for (int32_t k = 0; k < corners; ++k) {
        const TAreaTile* tile = row ? GetTile(outer - 1, k) : GetTile(k, outer - 1);
        if (tile != nullptr && (tile->m_pGroup != nullptr ||
                                (tile->m_pTileSetTile != nullptr && tile->m_pTileSetTile->m_pGroup != nullptr)))
            return false;
    }
    return true;
}

void TArea::AddObjectsRemovedWarning(TUserAction* action) {
    if (action != nullptr) action->AddStep(nullptr, new WarnStep(this, &TArea::WarnObjectsRemoved, nullptr));
}

void TArea::WarnObjectsRemoved(TUserAction* action) {
    AddObjectsRemovedWarning(action);
    plat::ui::TWinControl* owner =
        m_pViewer != nullptr ? dynamic_cast<plat::ui::TWinControl*>(m_pViewer->OwnerWindow()) : nullptr;
    const CExoString text = GetTlkString(kObjectsRemovedStrRef);
    const CExoString caption = GetTlkString(kObjectsRemovedCaptionStrRef);
    ShowMessageBoxHidePreview(owner, text.Text() ? text.Text() : "", caption.Text() ? caption.Text() : "",
                              plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
}
