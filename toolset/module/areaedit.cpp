// Tile edits: placing, replacing, raising and lowering, cycling and re-matching tiles, placing
// tileset groups and pasted tiles, each recorded as step pairs whose replays put the very same
// tile objects back; and the placed groups rebuilt from the grid.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "services/funcp.h"
#include "module/area.h"
#include "module/areatile.h"
#include "module/areaviewerlink.h"
#include "module/tileset.h"
#include "module/undomanager.h"
#include "plat/ui/dialogs.h"
#include "services/dlgprogress.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

namespace {

using PlaceStep = TBMemFuncP7<TArea, void, int32_t, int32_t, Vector, int32_t, TUserAction*>;
using RemoveStep = TBMemFuncP6<TArea, void, TAreaTile*, int32_t, int32_t, TUserAction*>;
using LevelStep = TBMemFuncP4<TArea, void, TAreaTile*, TUserAction*>;

// A whole number of units toward zero, kept within what a cell index can use.
int32_t TruncatedUnits(float value) {
    // The limits keep the cast to int32_t defined for huge values. Divided by the tile size they
    // still give 100000 or -100000, far outside a grid of at most 255 cells a side, so the
    // callers' range tests reject them.
    if (!std::isfinite(value)) return -1;
    const double whole = std::trunc(static_cast<double>(value));
    if (whole > 1.0e6) return 1000000;
    if (whole < -1.0e6) return -1000000;
    return static_cast<int32_t>(whole);
}

// The current tile for the length of an operation.
class CurrentTileScope {
public:
    // Restoring in the destructor covers the early returns of the operations that set
    // m_pCurrentTile and then find no candidate.
    explicit CurrentTileScope(TArea& area) : area_(area), saved_(area.GetCurrentTile()) {}
    ~CurrentTileScope() { area_.SetCurrentTile(saved_); }
    CurrentTileScope(const CurrentTileScope&) = delete;
    CurrentTileScope& operator=(const CurrentTileScope&) = delete;

private:
    TArea& area_;
    TTileSetTile* saved_;
};

// Copies the stored values and nothing else. MatchTile and PlaceGroupTiles call
// SetupLightsAndAnimations on the placed tile afterwards.
void CopyLightsAndLoops(const TAreaTile& from, TAreaTile& to) {
    to.m_nMainLight1 = from.m_nMainLight1;
    to.m_nMainLight2 = from.m_nMainLight2;
    to.m_nSourceLight1 = from.m_nSourceLight1;
    to.m_nSourceLight2 = from.m_nSourceLight2;
    to.m_nAnimLoop1 = from.m_nAnimLoop1;
    to.m_nAnimLoop2 = from.m_nAnimLoop2;
    to.m_nAnimLoop3 = from.m_nAnimLoop3;
}

}  // namespace

// With the minimum at 0, position (25, 13) gives row 1 and column 2. The result may lie outside
// the grid; CellIndexOf is the variant that checks it.
void TArea::CellOf(const Vector& position, int32_t& row, int32_t& column) const {
    row = TruncatedUnits(position.y - static_cast<float>(m_nMinY)) / 10;
    column = TruncatedUnits(position.x - static_cast<float>(m_nMinX)) / 10;
}

// Row and column are tested separately, so a position past the right edge gives -1 and not a cell
// of the next row. In an area 8 wide, row 1 and column 2 give 10.
int32_t TArea::CellIndexOf(const Vector& position) const {
    int32_t row = 0, column = 0;
    CellOf(position, row, column);
    if (row < 0 || column < 0 || row >= Height || column >= Width) return -1;
    return row * Width + column;
}

// With an even number of columns the centre falls on the line between two of them, and truncation
// picks the right one: 4 columns give x = 20 and column 2. Rows likewise pick the upper one. An
// index of -1 is passed on, since GetTileByIndex answers it with null.
Vector TArea::GroundCentre() const {
    Vector centre(static_cast<float>(m_nMinX + m_nMaxX) / 2.0f, static_cast<float>(m_nMinY + m_nMaxY) / 2.0f, 0.0f);
    if (const TAreaTile* tile = GetTileByIndex(CellIndexOf(centre))) centre.z = tile->GetPosition().z;
    return centre;
}

// Never returns null. The fallback action stays with the area and is used again by later edits, so
// a caller must not delete what it gets here.
TUserAction* TArea::ContinuedAction() {
    if (TUserAction* newest = NewestAction()) return newest;
    if (m_pUnrecordedAction == nullptr) m_pUnrecordedAction = std::make_unique<TUserAction>();
    return m_pUnrecordedAction.get();
}

// The recording branches of PlaceTile and ReplaceTile do not touch the grids, so their callers
// stamp the cell afterwards with this. An empty cell writes nothing and the codes there stay as
// they were.
void TArea::StampCell(int32_t row, int32_t column) {
    if (row < 0 || column < 0 || row >= Height || column >= Width) return;
    const int32_t cell = row * Width + column;
    StampTileCodes(cell, GetTileByIndex(cell));
}

// m_pCurrentTile decides which tile is made, and callers check it for null first. The caller must
// store the result in m_lTiles, which owns it from then on.
TAreaTile* TArea::NewTileOfCurrent(const Vector& position, int32_t orientation) {
    const float step = m_pTileSet != nullptr ? m_pTileSet->m_fTransition : 0.0f;
    auto* tile = new TAreaTile(m_pCurrentTile, m_pScene, orientation, step, position.x, position.y, position.z);
    RandomizeTileLights(tile);
    return tile;
}

// Outside the grid the descriptor is all -1, the level is 0 and the position is left alone.
// Inside, x and y of the position are kept and z alone is set.
void TArea::ReadNeighbourhood(int32_t row, int32_t column, Vector& position, int32_t& level,
                              TTileDescriptor& descriptor) {
    descriptor.fill(-1);
    level = 0;
    if (row < 0 || column < 0 || row >= Height || column >= Width) return;
    const int32_t L = m_nCodeRowLength;
    auto code = [&](int32_t r, int32_t c) { return m_lCodeGrid[static_cast<size_t>(r * L + c)]; };
    const int32_t H = m_nHeightRowLength;
    auto height = [&](int32_t r, int32_t c) {
        return static_cast<int32_t>(m_lHeightGrid[static_cast<size_t>(r * H + c)]);
    };
    const int32_t r = 2 * row, c = 2 * column;
    const int32_t bottomLeft = height(row, column), bottomRight = height(row, column + 1);
    const int32_t topRight = height(row + 1, column + 1), topLeft = height(row + 1, column);
    // Corners 1, 1, 2, 2 add up to 6 and give level 1, with relative heights 0, 0, 1, 1. Integer
    // division rounds toward zero, so -1, 0, 0, 0 gives level 0 and one corner at -1.
    level = (bottomLeft + bottomRight + topRight + topLeft) / 4;
    const float step = m_pTileSet != nullptr ? m_pTileSet->m_fTransition : 0.0f;
    position.z = static_cast<float>(level) * step;
    // Pairs of terrain and height for top left, top right, bottom right and bottom left, then the
    // crossers of the top, right, bottom and left edges. Terrains thus sit at even indices 0 to 6
    // and heights at odd ones 1 to 7, which MatchTile relies on.
    descriptor = {code(r + 2, c),     static_cast<int16_t>(topLeft - level),
                  code(r + 2, c + 2), static_cast<int16_t>(topRight - level),
                  code(r, c + 2),     static_cast<int16_t>(bottomRight - level),
                  code(r, c),         static_cast<int16_t>(bottomLeft - level),
                  code(r + 2, c + 1), code(r + 1, c + 2),
                  code(r, c + 1),     code(r + 1, c)};
}

// With an action this creates a tile from the current one and records how to take it back. Without
// one it is the redo of a placement: the arguments are ignored and the tile last parked by
// RemoveTile returns to the cell its own position names. The pool works as a stack, so replays
// must run in the reverse order of the undos.
void TArea::PlaceTile(int32_t row, int32_t column, Vector position, int32_t orientation, TUserAction* action) {
    if (action != nullptr) {
        if (m_pCurrentTile == nullptr || row < 0 || column < 0 || row >= Height || column >= Width) return;
        const size_t cell = static_cast<size_t>(row * Width + column);
        // A cell that still holds a tile is a replacement: nothing may be lost.
        if (m_lTiles[cell] != nullptr) {
            ReplaceTile(row, column, position, orientation, action);
            return;
        }
        TAreaTile* tile = NewTileOfCurrent(position, orientation);
        m_lTiles[cell] = tile;
        // The undo step comes first, the redo step second. Both carry a null action, which is what
        // makes them replays that record nothing further.
        action->AddStep(new RemoveStep(this, &TArea::RemoveTile, tile, -1, -1, nullptr),
                        new PlaceStep(this, &TArea::PlaceTile, -1, -1, position, orientation, nullptr));
        return;
    }
    if (m_lUnplacedTiles.empty()) return;
    TAreaTile* tile = m_lUnplacedTiles.back();
    const int32_t cell = CellIndexOf(tile->GetPosition());
    // Tested before the pop, so a tile whose cell is taken or outside the grid stays parked and
    // keeps its owner.
    if (cell < 0 || m_lTiles[static_cast<size_t>(cell)] != nullptr) return;
    m_lUnplacedTiles.pop_back();
    tile->ClearMark();
    tile->AddToScene();
    m_lTiles[static_cast<size_t>(cell)] = tile;
}

// Undoes a placement by moving the tile from the grid to m_lUnplacedTiles, where the replay of
// PlaceTile finds it. The cell comes from the tile's position; the other arguments are there for
// the step's signature and are not read.
void TArea::RemoveTile(TAreaTile* tile, int32_t, int32_t, TUserAction*) {
    if (tile == nullptr) return;
    const int32_t cell = CellIndexOf(tile->GetPosition());
    // The slot is cleared only while it still holds this tile, so another tile that has taken the
    // cell is not lost.
    if (cell >= 0 && m_lTiles[static_cast<size_t>(cell)] == tile) m_lTiles[static_cast<size_t>(cell)] = nullptr;
    m_lUnplacedTiles.push_back(tile);
    tile->RemoveFromScene();
    // The selection may hold the tile that has just left the grid.
    if (m_pTileSelection != nullptr) m_pTileSelection->clear();
}

// Swaps the tile of a cell and keeps the old object so that undo restores that very tile. Say B
// replaces A: A goes to m_lReplacedTiles. Undo puts A back and parks B in m_lRedoTiles; redo puts
// B back and parks A in m_lReplacedTiles again. With a null action, any row and column other than
// -1, -1 are taken as a redo.
void TArea::ReplaceTile(int32_t row, int32_t column, Vector position, int32_t orientation, TUserAction* action) {
    if (action != nullptr) {
        if (m_pCurrentTile == nullptr || row < 0 || column < 0 || row >= Height || column >= Width) return;
        const size_t cell = static_cast<size_t>(row * Width + column);
        TAreaTile* old = m_lTiles[cell];
        // An empty cell has nothing to park: the edit is a placement.
        if (old == nullptr) {
            PlaceTile(row, column, position, orientation, action);
            return;
        }
        old->ClearMark();
        old->RemoveFromScene();
        m_lReplacedTiles.push_back(old);
        m_lTiles[cell] = NewTileOfCurrent(position, orientation);
        action->AddStep(new PlaceStep(this, &TArea::ReplaceTile, -1, -1, Vector(), orientation, nullptr),
                        new PlaceStep(this, &TArea::ReplaceTile, -2, -2, Vector(), orientation, nullptr));
        return;
    }
    const bool undo = row == -1 && column == -1;
    std::vector<TAreaTile*>& from = undo ? m_lReplacedTiles : m_lRedoTiles;
    std::vector<TAreaTile*>& to = undo ? m_lRedoTiles : m_lReplacedTiles;
    if (from.empty()) return;
    // Both pools are used from the end, so the replay depends on steps running in strict undo and
    // redo order. ReplaceTileInStroke reorders the pool first when it breaks that order.
    TAreaTile* restored = from.back();
    const int32_t cell = CellIndexOf(restored->GetPosition());
    if (cell < 0) return;
    from.pop_back();
    restored->ClearMark();
    if (TAreaTile* current = m_lTiles[static_cast<size_t>(cell)]) {
        current->RemoveFromScene();
        if (!undo) current->ClearMark();
        to.push_back(current);
    }
    m_lTiles[static_cast<size_t>(cell)] = restored;
    // A replay has no caller that stamps the cell, unlike the recording branch, so it does so
    // itself.
    StampTileCodes(cell, restored);
    restored->AddToScene();
}

// Moves a tile by delta levels, sets z to the new level times the height step and stamps the grids
// anew. With a step of 5, raising from level 2 gives level 3 and z = 15. At the end of the range
// it returns before anything is changed or recorded.
void TArea::ChangeLevel(TAreaTile* tile, int32_t delta, TUserAction* action) {
    if (tile == nullptr) return;
    // A level read from a file may sit at the end of the range: it goes no further.
    if ((delta > 0 && tile->m_nHeightLevel == INT32_MAX) || (delta < 0 && tile->m_nHeightLevel == INT32_MIN)) return;
    const float step = m_pTileSet != nullptr ? m_pTileSet->m_fTransition : 0.0f;
    const int32_t level = tile->m_nHeightLevel + delta;
    const Vector at = tile->GetPosition();
    tile->SetPosition(step, at.x, at.y, static_cast<float>(level) * step);
    // A height step of zero keeps every tile at level 0: the level itself still moves.
    tile->m_nHeightLevel = level;
    tile->RemoveFromScene();
    tile->AddToScene();
    if (action != nullptr) {
        auto raise = &TArea::RaiseTile, lower = &TArea::LowerTile;
        // The undo step is the opposite move and the redo step the same one. Both come back
        // through ChangeLevel with a null action, so a replay updates the grids too but adds no
        // steps.
        action->AddStep(new LevelStep(this, delta > 0 ? lower : raise, tile, nullptr),
                        new LevelStep(this, delta > 0 ? raise : lower, tile, nullptr));
    }
    const int32_t row = TruncatedUnits(at.y) / 10, column = TruncatedUnits(at.x) / 10;
    if (row >= 0 && column >= 0 && row < Height && column < Width) StampTileCodes(row * Width + column, tile);
}

void TArea::RaiseTile(TAreaTile* tile, TUserAction* action) { ChangeLevel(tile, 1, action); }

void TArea::LowerTile(TAreaTile* tile, TUserAction* action) { ChangeLevel(tile, -1, action); }

// Three calls in a row, the first alone with newAction, leave one action with three step pairs
// when there is an undo manager. RecordAction follows the edit, so the action already holds its
// step when it is pushed.
void TArea::ChangeTileHeight(TAreaTile* tile, bool raise, bool newAction) {
    TUserAction* action = newAction ? new TUserAction : ContinuedAction();
    if (raise) RaiseTile(tile, action);
    else LowerTile(tile, action);
    if (newAction) RecordAction(action);
}

// Searches from the end, so the tile parked most recently for the cell is the one moved. The
// others keep their order: with B on the cell, A, B, C becomes A, C, B. Without a match the pool
// is unchanged.
void TArea::BringParkedTileLast(int32_t cellIndex) {
    for (size_t i = m_lReplacedTiles.size(); i-- > 0;) {
        if (CellIndexOf(m_lReplacedTiles[i]->GetPosition()) != cellIndex) continue;
        TAreaTile* tile = m_lReplacedTiles[i];
        m_lReplacedTiles.erase(m_lReplacedTiles.begin() + static_cast<std::ptrdiff_t>(i));
        m_lReplacedTiles.push_back(tile);
        return;
    }
}

// Lets a stroke pass over a cell again and still leave one step pair for it. The tile comes from
// the candidates the tileset already holds; unlike RematchTiles this does not search for them.
void TArea::ReplaceTileInStroke(int32_t row, int32_t column, int32_t stepIndex, Vector position) {
    if (row < 0 || column < 0 || row >= Height || column >= Width || m_pTileSet == nullptr) return;
    TUserAction* action = ContinuedAction();
    CurrentTileScope scope(*this);
    int32_t orientation = 0;
    m_pCurrentTile = m_pTileSet->RandomCandidate(orientation);
    const int32_t cell = row * Width + column;
    if (m_lTiles[static_cast<size_t>(cell)] == nullptr) {
        PlaceTile(row, column, position, orientation, action);
    } else if (stepIndex == -1) {
        ReplaceTile(row, column, position, orientation, action);
    } else {
        // The replay takes the replaced pool's last tile: other cells of the stroke may have
        // parked theirs after this cell's, so this cell's tile is brought last first.
        BringParkedTileLast(cell);
        // Undoing the earlier pair puts the original tile back in the cell, and ReplaceTile then
        // parks it again under a new pair. If A became B and now becomes C, undo leads straight to
        // A. The new pair is appended, so stepIndex may no longer name this cell's pair
        // afterwards.
        action->RunStep(false, stepIndex);
        action->RemoveStep(stepIndex);
        ReplaceTile(row, column, position, orientation, action);
    }
    StampCell(row, column);
}

// Fills an empty cell without recording a step, so undo knows nothing of it. As in the stroke
// edit, the tileset's candidates must already have been found.
void TArea::PlaceNewTile(int32_t row, int32_t column, Vector position) {
    if (row < 0 || column < 0 || row >= Height || column >= Width || m_pTileSet == nullptr) return;
    // A tile in the cell would be lost here: it is replaced instead.
    if (GetTile(row, column) != nullptr) {
        ReplaceTileDirect(row, column, position);
        return;
    }
    CurrentTileScope scope(*this);
    int32_t orientation = 0;
    m_pCurrentTile = m_pTileSet->RandomCandidate(orientation);
    if (m_pCurrentTile == nullptr) return;
    m_lTiles[static_cast<size_t>(row * Width + column)] = NewTileOfCurrent(position, orientation);
    StampCell(row, column);
}

void TArea::ReplaceTileDirect(int32_t row, int32_t column, Vector position) {
    if (row < 0 || column < 0 || row >= Height || column >= Width || m_pTileSet == nullptr) return;
    CurrentTileScope scope(*this);
    int32_t orientation = 0;
    m_pCurrentTile = m_pTileSet->RandomCandidate(orientation);
    if (m_pCurrentTile == nullptr) return;
    const size_t cell = static_cast<size_t>(row * Width + column);
    if (TAreaTile* old = m_lTiles[cell]) {
        // The cell is emptied and the tile taken out of the scene first, because DestroyParkedTile
        // expects a tile that is no longer in the grid.
        m_lTiles[cell] = nullptr;
        old->RemoveFromScene();
        DestroyParkedTile(old);
    }
    m_lTiles[cell] = NewTileOfCurrent(position, orientation);
    StampCell(row, column);
}

// Cycles a tile through the candidates that fit its surroundings: NextCandidate starts from the
// present model and orientation and may change the orientation. Without a next candidate nothing
// is changed or recorded.
void TArea::MatchTile(int32_t row, int32_t column, TAreaTile* tile) {
    if (tile == nullptr || m_pTileSet == nullptr || row < 0 || column < 0 || row >= Height || column >= Width) return;
    Vector position = tile->GetPosition();
    int32_t level = 0;
    TTileDescriptor wanted;
    // The heights come back relative to the corner average and are then shifted to the tile's
    // level. With average 1, a corner at 1 and the tile at level 0, the wanted height is 1 + 1 - 0
    // = 2.
    ReadNeighbourhood(row, column, position, level, wanted);
    // Heights relative to the tile's own level, not to the corner average.
    for (int corner = 0; corner < 4; ++corner)
        wanted[2 * corner + 1] = static_cast<int16_t>(wanted[2 * corner + 1] + level - tile->m_nHeightLevel);
    int32_t orientation = tile->m_nOrientation;
    TTileSetTile* next = m_pTileSet->NextCandidate(wanted, orientation, CResRef(tile->m_sModel));
    if (next == nullptr) return;
    m_pCurrentTile = next;
    auto* action = new TUserAction;
    // Holds the old tile's lights and loops across the replacement. The new tile gets random light
    // colours in NewTileOfCurrent, and these values then overwrite them.
    TAreaTile remembered(nullptr);
    CopyLightsAndLoops(*tile, remembered);
    ReplaceTile(row, column, tile->GetPosition(), orientation, action);
    if (TAreaTile* placed = GetTile(row, column)) {
        CopyLightsAndLoops(remembered, *placed);
        placed->SetupLightsAndAnimations(m_pScene, nullptr);
    }
    StampCell(row, column);
    RecordAction(action);
}

// Replaces the selected tiles and the cells behind changed code grid entries with random
// candidates that fit the codes now around them. Each cell is stamped before the next is read, so
// later cells are matched against the earlier results. A cell without candidates keeps its tile.
void TArea::RematchTiles(std::vector<int32_t>* changedCells, bool newAction) {
    TUserAction* action = newAction ? new TUserAction : ContinuedAction();
    bool matched = false;
    if (m_pViewer != nullptr && m_pViewer->GetRematch() && m_pTileSet != nullptr && Width > 0) {
        TTileSetTile* saved = m_pCurrentTile;
        auto rematch = [&](int32_t row, int32_t column) {
            if (row < 0 || column < 0 || row >= Height || column >= Width) return;
            Vector position(static_cast<float>(10 * column + 5 + m_nMinX), static_cast<float>(10 * row + 5 + m_nMinY),
                            0.0f);
            int32_t level = 0;
            TTileDescriptor wanted;
            ReadNeighbourhood(row, column, position, level, wanted);
            m_pTileSet->FindCandidates(wanted);
            if (m_pTileSet->GetCandidateCount() == 0) return;
            matched = true;
            int32_t orientation = 0;
            m_pCurrentTile = m_pTileSet->RandomCandidate(orientation);
            if (m_pCurrentTile == nullptr) return;
            ReplaceTile(row, column, position, orientation, action);
            StampCell(row, column);
        };
        // Loops over a copy, since the vector belongs to the viewer and could change during the
        // edits. The tiles stay valid, because ReplaceTile parks them instead of deleting them.
        const std::vector<TAreaTile*> selected =
            m_pTileSelection != nullptr ? *m_pTileSelection : std::vector<TAreaTile*>();
        for (TAreaTile* tile : selected) {
            if (tile == nullptr) continue;
            int32_t row = 0, column = 0;
            CellOf(tile->GetPosition(), row, column);
            rematch(row, column);
        }
        if (changedCells != nullptr) {
            const int32_t rowLength = m_nCodeRowLength;
            const std::vector<int32_t> cells = *changedCells;
            for (int32_t index : cells) {
                // These are indices into the code grid, not cells; the bottom code row is skipped.
                // In an area 4 wide a row has 9 codes, and the centre of cell (1, 2) is index 3 *
                // 9 + 5 = 32. That gives row 32 / 18 = 1 and column (23 % 9) / 2 = 2.
                if (index < rowLength) continue;
                rematch(index / (2 * rowLength), ((index - rowLength) % rowLength) / 2);
            }
        }
        // The current tile is changed only after matched is set, so without a match there is
        // nothing to restore.
        if (matched) m_pCurrentTile = saved;
    }
    if (matched) {
        if (newAction) RecordAction(action);
    } else if (newAction) {
        // An action without any match is dropped and does not reach the undo stack. A continued
        // action belongs to someone else and is left alone.
        delete action;
    }
}

// Places all members of the current tile's group, or just that tile when it has no group of usable
// size, and records everything in one action. The given row and column are the cell of member 0,
// from which the others spread according to the turn.
void TArea::PlaceGroup(int32_t row, int32_t column, int32_t orientation, Vector position) {
    if (m_pCurrentTile == nullptr) return;
    TTileSetTile* saved = m_pCurrentTile;
    auto* action = new TUserAction;
    const TTileGroup* kit = m_pCurrentTile->m_pGroup;
    TAreaGroup* group = nullptr;
    int32_t columns = 1, rows = 1;
    if (kit != nullptr && kit->m_nColumns > 0 && kit->m_nRows > 0 && kit->m_nColumns <= TTileGroup::kMaxSide &&
        kit->m_nRows <= TTileGroup::kMaxSide) {
        columns = kit->m_nColumns;
        rows = kit->m_nRows;
        group = new TAreaGroup;
        group->SetShape(rows, columns, 0);
        m_lGroups.push_back(group);
    }
    const int32_t turn = ((orientation % 4) + 4) % 4;
    for (int32_t k = 0; k < rows * columns; ++k) {
        const int32_t t = k % columns, o = k / columns;
        TTileSetTile* member = group == nullptr ? saved
                               : static_cast<size_t>(k) < kit->m_lMembers.size() ? kit->m_lMembers[static_cast<size_t>(k)]
                                                                                  : nullptr;
        // A null member implies a group, because without one the member is the saved tile, which
        // was checked above. The null entry keeps later members at their own index k.
        if (member == nullptr) {
            group->AddTile(nullptr);
            continue;
        }
        int32_t r = row, c = column;
        Vector at = position;
        // t counts along the group's columns and o along its rows, and each case turns that offset
        // counter-clockwise. With 2 columns, k = 3 gives t = 1 and o = 1; at turn 1 that member
        // lands one column left and one row up.
        switch (turn) {
            case 0: c += t; r += o; at.x += 10.0f * t; at.y += 10.0f * o; break;
            case 1: c -= o; r += t; at.x -= 10.0f * o; at.y += 10.0f * t; break;
            case 2: c -= t; r -= o; at.x -= 10.0f * t; at.y -= 10.0f * o; break;
            default: c += o; r -= t; at.x += 10.0f * o; at.y -= 10.0f * t; break;
        }
        if (r < 0 || c < 0 || r >= Height || c >= Width) {
            if (group != nullptr) group->AddTile(nullptr);
            continue;
        }
        m_pCurrentTile = member;
        if (GetTile(r, c) != nullptr) {
            ReplaceTile(r, c, at, orientation, action);
            // ReplaceTile has just pushed the old tile of this cell, so the last entry of the pool
            // is that tile.
            if (!m_lReplacedTiles.empty()) m_lReplacedTiles.back()->DecMark();
        } else {
            PlaceTile(r, c, at, orientation, action);
        }
        if (group != nullptr) group->AddTile(GetTile(r, c));
        StampCell(r, c);
    }
    m_pCurrentTile = saved;
    RecordAction(action);
}

// Pastes copied tiles into the cells their own positions name, so the items must already have been
// moved to the target. The copies are read and not consumed. The returned group is never null but
// may be empty; it is not added to m_lGroups, which leaves it to the caller.
TAreaGroup* TArea::PlaceGroupTiles(std::vector<TAreaClipItem*>* items, TdlgProgress* progress) {
    auto* action = new TUserAction;
    auto* group = new TAreaGroup;
    TTileSetTile* saved = m_pCurrentTile;
    if (items != nullptr) {
        for (TAreaClipItem* item : *items) {
            if (item != nullptr && item->Kind == TAreaClipItem::kTileKind && item->Tile != nullptr) {
                const TAreaTile& copy = *item->Tile;
                m_pCurrentTile = copy.m_pTileSetTile;
                const Vector at = copy.GetPosition();
                const int32_t row = TruncatedUnits(at.y) / 10, column = TruncatedUnits(at.x) / 10;
                if (m_pCurrentTile != nullptr && row >= 0 && column >= 0 && row < Height && column < Width) {
                    if (GetTile(row, column) != nullptr) ReplaceTile(row, column, at, copy.m_nOrientation, action);
                    else PlaceTile(row, column, at, copy.m_nOrientation, action);
                    if (TAreaTile* placed = GetTile(row, column)) {
                        group->AddTile(placed);
                        StampCell(row, column);
                        CopyLightsAndLoops(copy, *placed);
                        placed->SetupLightsAndAnimations(m_pScene, nullptr);
                    }
                }
            }
            // Skipped items count as well, so the progress reaches the number of items.
            if (progress != nullptr) progress->StepTask();
        }
    }
    m_pCurrentTile = saved;
    RecordAction(action);
    return group;
}

// Finds the groups again from the tiles alone. Cells are scanned from the lower left, and the
// first tile of a kit without a group is taken as the lower left corner of its footprint.
void TArea::RebuildGroups() {
    for (TAreaGroup* group : m_lGroups) delete group;
    m_lGroups.clear();
    const int32_t width = Width, height = Height, count = GetCellCount();
    for (int32_t cell = 0; cell < count; ++cell) {
        TAreaTile* tile = m_lTiles[static_cast<size_t>(cell)];
        if (tile == nullptr || tile->m_pGroup != nullptr || tile->m_pTileSetTile == nullptr ||
            tile->m_pTileSetTile->m_pGroup == nullptr)
            continue;
        const TTileGroup& kit = *tile->m_pTileSetTile->m_pGroup;
        const int32_t orientation = ((tile->m_nOrientation % 4) + 4) % 4;
        const bool turned = orientation == 1 || orientation == 3;
        // An odd number of quarter turns swaps the sides: a kit of 2 columns and 3 rows then
        // covers 3 columns and 2 rows.
        const int32_t rows = turned ? kit.m_nColumns : kit.m_nRows;
        const int32_t columns = turned ? kit.m_nRows : kit.m_nColumns;
        // In an area 8 wide, a kit of 2 columns and 1 row at cell 7 reaches index 8, which exists
        // in the next row, but 7 + 2 exceeds the width and the kit is refused.
        const int32_t row = cell / width, column = cell % width;
        // The footprint must lie inside the area; a test on the cell index alone lets a group
        // wrap across the right edge into the next row.
        const bool fits = rows > 0 && columns > 0 && int64_t(cell) + int64_t(width) * (rows - 1) + columns - 1 < count &&
                          column + columns <= width && row + rows <= height;
        // The tile stays without a group and the scan goes on, so the message can appear again for
        // another tile of the same kit.
        if (!fits) {
            const CExoString text = FormatTlkString(kGroupMisfitStrRef, row, column);
            const CExoString caption = GetTlkString(kGroupMisfitCaptionStrRef);
            ShowMessageBoxHidePreview(nullptr, text.Text() ? text.Text() : "", caption.Text() ? caption.Text() : "",
                                      plat::ui::MB_OK);
            continue;
        }
        auto* group = new TAreaGroup;
        for (int32_t g = 0; g < rows; ++g)
            for (int32_t j = 0; j < columns; ++j) group->AddTile(m_lTiles[static_cast<size_t>(cell + width * g + j)]);
        // The tiles were added row by row as they lie in the area, so the shape passed here is the
        // turned one, together with its orientation.
        group->SetShape(rows, columns, orientation);
        m_lGroups.push_back(group);
    }
}
