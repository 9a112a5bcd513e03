// The tile eraser and the erasing of selected tiles, tile selection by a click and by a band,
// and the clearing of a shrinking area's last row or column.
#include <algorithm>
#include <cmath>
#include <set>

#include "module/area.h"
#include "module/areageometry.h"
#include "module/areatile.h"
#include "module/tileset.h"
#include "module/undomanager.h"
#include "objects/encounterinstance.h"
#include "objects/polygon.h"
#include "viewer/tilepainter.h"
#include "viewer/viewerarea.h"

namespace {

// Truncates towards zero: 3.9 gives 3 and -0.5 gives 0. Infinity, NaN and values beyond a million
// either way come back as -1, because casting a float that does not fit an int32_t is undefined
// behaviour.
int32_t Trunc(float value) {
    if (!std::isfinite(value) || value > 1.0e6f || value < -1.0e6f) return -1;
    return static_cast<int32_t>(value);
}

bool Contains(const std::vector<TAreaTile*>& list, const TAreaTile* tile) {
    return std::find(list.begin(), list.end(), tile) != list.end();
}

// Drops null and duplicates, so the members of a group, which may include null, can be passed
// straight in. The order of first insertion is kept.
void AppendOnce(std::vector<TAreaTile*>& list, TAreaTile* tile) {
    if (tile != nullptr && !Contains(list, tile)) list.push_back(tile);
}

// Keeps the list sorted and free of duplicates. ChangedCellList depends on this, since
// EraseSelectedTiles looks cells up in it by binary search. Putting 32 into {14, 50} gives {14,
// 32, 50}; putting it in again changes nothing.
void InsertSorted(std::vector<int32_t>& list, int32_t value) {
    const auto at = std::lower_bound(list.begin(), list.end(), value);
    if (at == list.end() || *at != value) list.insert(at, value);
}

// A tile counts as grouped through its own m_pGroup or through that of its tileset tile, so a null
// m_pGroup on the tile alone does not settle the question.
bool Grouped(const TAreaTile* tile) {
    if (tile == nullptr) return false;
    return tile->m_pGroup != nullptr || (tile->m_pTileSetTile != nullptr && tile->m_pTileSetTile->m_pGroup != nullptr);
}

}  // namespace

// Positions are divided by the tile edge of 10, so x = 25, y = 15 gives column 2, row 1. The
// result is not checked against the size of the area.
void TfrmViewerArea::TileCellOf(const TAreaTile* tile, int32_t& row, int32_t& column) const {
    const Vector at = tile->GetPosition();
    column = Trunc(at.x / 10.0f);
    row = Trunc(at.y / 10.0f);
}

// Builds the key the tileset is asked for: the four corners clockwise from the top left, each as
// code then height, followed by the top, right, bottom and left edges. The codes come from the
// grid passed in, so a half-finished erase can be tested before anything is stored. The row and
// column must lie inside the area, as the indices are not checked.
TTileDescriptor TfrmViewerArea::EraseConfiguration(const std::vector<int16_t>& grid, int32_t row,
                                                   int32_t column) const {
    // The code grid interleaves corners, edges and tile centres, 2 * Width + 1 entries to a row;
    // the height grid has corners alone, Width + 1 to a row. With Width 4, L is 9 and the tile at
    // row 1, column 2 has its centre at 3 * 9 + 5 = 32, its left and right edges at 31 and 33, its
    // bottom and top edges at 23 and 41.
    const int32_t L = 2 * Area->Width + 1, H = Area->Width + 1;
    const int32_t z = (2 * row + 1) * L + 2 * column + 1;
    const TAreaTile* tile = Area->GetTile(row, column);
    const int32_t level = tile != nullptr ? tile->m_nHeightLevel : 0;
    // Heights are taken relative to the tile's own level, so a raised tile gives the same key as
    // one of the same shape on the ground.
    auto h = [&](int32_t r, int32_t c) {
        return static_cast<int16_t>(HeightGrid[static_cast<size_t>(r * H + c)] - level);
    };
    auto k = [&](int32_t offset) { return grid[static_cast<size_t>(z + offset)]; };
    return {k(L - 1), h(row + 1, column), k(L + 1), h(row + 1, column + 1), k(1 - L), h(row, column + 1),
            k(-L - 1), h(row, column), k(L), k(1), k(-L), k(-1)};
}

// Puts a tile in the queue together with the rest of its group, since a group is not erased in
// part here. Tiles waiting in EraseQueue or already in TileSelectionList are passed over, which is
// what lets the loop in EraseQueuedTiles come to an end.
void TfrmViewerArea::QueueTileForErase(TAreaTile* tile) {
    if (tile == nullptr || Contains(EraseQueue, tile) || Contains(TileSelectionList, tile)) return;
    EraseQueue.push_back(tile);
    if (tile->m_pGroup == nullptr) return;
    for (TAreaTile* member : tile->m_pGroup->m_lMembers)
        if (member != nullptr && !Contains(EraseQueue, member) && !Contains(TileSelectionList, member))
            EraseQueue.push_back(member);
}

// Called once the tile at this cell fits its changed edges. Its group no longer holds together, so
// the other members are tested one by one: a member whose configuration the tileset has is listed
// for rematching, any other is queued for erasing. A tile without a group needs none of this and
// is not added to TileSelectionList.
void TfrmViewerArea::RecheckTileGroup(std::vector<int16_t>& grid, int32_t row, int32_t column) {
    TAreaTile* tile = Area->GetTile(row, column);
    if (tile == nullptr || tile->m_pGroup == nullptr) return;
    const int32_t L = 2 * Area->Width + 1;
    for (TAreaTile* member : tile->m_pGroup->m_lMembers) {
        if (member == nullptr || member == tile) continue;
        int32_t r = 0, c = 0;
        TileCellOf(member, r, c);
        if (r < 0 || c < 0 || r >= Area->Height || c >= Area->Width) continue;
        if (Area->m_pTileSet->HasTileConfiguration(EraseConfiguration(grid, r, c))) {
            InsertSorted(ChangedCellList, (2 * r + 1) * L + 2 * c + 1);
            AppendOnce(TileSelectionList, member);
        } else {
            QueueTileForErase(member);
        }
    }
    // The tile itself needs no test, as the caller has just found a configuration for it and
    // entered its cell in ChangedCellList.
    AppendOnce(TileSelectionList, tile);
}

// Spreads the erase outwards from EraseQueue on a copy of CodeGrid and returns that copy; CodeGrid
// stays as it was until the caller assigns the result. Tiles to erase end up in TileSelectionList,
// and neighbours that can stay in another shape end up in ChangedCellList. Edges are only ever set
// to -1 and a finished tile is not queued again, so the spreading is bounded by the size of the
// area.
std::vector<int16_t> TfrmViewerArea::EraseQueuedTiles() {
    std::vector<int16_t> result = CodeGrid;
    const int32_t w = Area->Width, h = Area->Height, L = 2 * w + 1;
    TTileSet* set = Area->m_pTileSet;
    while (!EraseQueue.empty()) {
        TAreaTile* tile = EraseQueue.front();
        int32_t r = 0, c = 0;
        TileCellOf(tile, r, c);
        const int32_t z = (2 * r + 1) * L + 2 * c + 1;
        // Left, right, bottom, top: the edge's offset, the neighbour's cell, and the offsets of
        // the neighbour's two edges at right angles and of its opposite edge.
        struct Side {
            int32_t edge, dr, dc;
            bool has;
        };
        const Side sides[4] = {{-1, 0, -1, c > 0}, {1, 0, 1, c < w - 1}, {-L, -1, 0, r > 0}, {L, 1, 0, r < h - 1}};
        for (const Side& side : sides) {
            // An edge already at -1 was cleared from the other side or by an earlier tile, and its
            // neighbour was dealt with then.
            const int32_t edge = z + side.edge;
            if (r < 0 || c < 0 || edge < 0 || static_cast<size_t>(edge) >= result.size() ||
                result[static_cast<size_t>(edge)] == -1)
                continue;
            result[static_cast<size_t>(edge)] = -1;
            // On the rim of the area the edge is cleared but there is no neighbour to test.
            if (!side.has || set == nullptr) continue;
            const int32_t nr = r + side.dr, nc = c + side.dc;
            if (Area->GetTile(nr, nc) == nullptr) continue;
            const int32_t nz = (2 * nr + 1) * L + 2 * nc + 1;
            // First and mildest case: the tileset has a tile for the neighbour with just the
            // shared edge cleared, so the spreading stops here.
            if (set->HasTileConfiguration(EraseConfiguration(result, nr, nc))) {
                InsertSorted(ChangedCellList, nz);
                RecheckTileGroup(result, nr, nc);
                continue;
            }
            // The neighbour's edges at right angles to the shared one, and the tiles beyond them.
            const bool across = side.dr == 0;
            // For a neighbour to the left or right these are its top and bottom edges, otherwise
            // its right and left ones. With Width 4, erasing row 1, column 2 clears edge 33
            // towards the neighbour centred on 34; its perpendicular edges are 43 and 25, and the
            // tiles beyond them are at rows 2 and 0 of column 3.
            const int32_t perpendicular[2] = {across ? L : 1, across ? -L : -1};
            for (int32_t offset : perpendicular) {
                int16_t& cell = result[static_cast<size_t>(nz + offset)];
                if (cell == -1) continue;
                cell = -1;
                const int32_t br = nr + (across ? (offset > 0 ? 1 : -1) : 0);
                const int32_t bc = nc + (across ? 0 : (offset > 0 ? 1 : -1));
                if (br >= 0 && bc >= 0 && br < h && bc < w) QueueTileForErase(Area->GetTile(br, bc));
            }
            // Second try, now with up to three of the neighbour's edges cleared. The tiles beyond
            // the two perpendicular edges have been queued by now and are erased whether or not
            // this succeeds.
            if (set->HasTileConfiguration(EraseConfiguration(result, nr, nc))) {
                InsertSorted(ChangedCellList, nz);
                RecheckTileGroup(result, nr, nc);
                continue;
            }
            // Nothing fits, so the neighbour goes as well. Adding side.edge to its centre gives
            // the edge opposite the shared one: 34 + 1 = 35 in the example above.
            result[static_cast<size_t>(nz + side.edge)] = -1;
            QueueTileForErase(Area->GetTile(nr, nc));
        }
        // Listed as done before it leaves the queue, so that the tile is in one of the two lists
        // at any moment and QueueTileForErase cannot take it twice.
        AppendOnce(TileSelectionList, tile);
        EraseQueue.erase(EraseQueue.begin());
    }
    return result;
}

// Erases the tiles in TileSelectionList and fits their neighbours to the cleared edges. It works
// on CodeGrid first and writes to the area only after the checks have passed, so a refusal before
// that point leaves the area as it was. False means there was nothing to erase, a neighbour stood
// in the way, or CommitTileObjects refused; in that last case the area has already changed and is
// put back here only if undoOnRefusal is set.
bool TfrmViewerArea::EraseSelectedTiles(bool copyGrid, bool newStep, bool undoOnRefusal) {
    if (!Area || Area->m_pTileSet == nullptr || TileSelectionList.empty()) return false;
    TTilePainter& painter = Painter();
    const int32_t w = Area->Width, h = Area->Height, L = 2 * w + 1;
    std::vector<TWorldTileDoor> oldDoors, newDoors;
    std::vector<TWorldTileSound> oldSounds, newSounds;
    std::vector<std::pair<int32_t, int32_t>> places;
    for (TAreaTile* tile : TileSelectionList) {
        int32_t r = 0, c = 0;
        TileCellOf(tile, r, c);
        // The doors and sounds have to be gathered before the rematch, because they are compared
        // with the new ones afterwards.
        painter.CollectTileObjects(r, c, oldDoors, oldSounds);
        places.emplace_back(r, c);
    }
    if (copyGrid) {
        CodeGrid = Area->m_lCodeGrid;
        HeightGrid = Area->m_lHeightGrid;
    }
    if (HeightGrid.size() != Area->m_lHeightGrid.size()) HeightGrid = Area->m_lHeightGrid;
    std::vector<int32_t> rematch;
    bool ok = true;
    for (TAreaTile* tile : TileSelectionList) {
        if (!ok) break;
        int32_t r = 0, c = 0;
        TileCellOf(tile, r, c);
        if (r < 0 || c < 0 || r >= h || c >= w) continue;
        const int32_t z = (2 * r + 1) * L + 2 * c + 1;
        // A cell in ChangedCellList keeps a tile in a new shape, so its remaining edges must not
        // be cleared.
        if (std::binary_search(ChangedCellList.begin(), ChangedCellList.end(), z)) continue;
        const int32_t offsets[4][3] = {{-1, 0, -1}, {1, 0, 1}, {-L, -1, 0}, {L, 1, 0}};
        for (const auto& o : offsets) {
            int16_t& edge = CodeGrid[static_cast<size_t>(z + o[0])];
            // After EraseQueuedTiles the erased tiles' edges are already -1 and get skipped here;
            // the rest of the loop does its work for a selection erased directly.
            if (edge == -1) continue;
            const int32_t nr = r + o[1], nc = c + o[2];
            TAreaTile* neighbour = (nr >= 0 && nc >= 0 && nr < h && nc < w) ? Area->GetTile(nr, nc) : nullptr;
            // A grouped neighbour outside the selection cannot be reshaped alone, so the whole
            // erase is refused.
            if (neighbour != nullptr && !Contains(TileSelectionList, neighbour) && Grouped(neighbour)) {
                ok = false;
                break;
            }
            edge = -1;
            if (neighbour != nullptr && !Contains(TileSelectionList, neighbour))
                InsertSorted(rematch, (2 * nr + 1) * L + 2 * nc + 1);
        }
    }
    if (ok) {
        for (int32_t z : rematch) {
            // Tested after the last edge is cleared, since a neighbour can border on several
            // selected tiles and must fit with all of those edges gone.
            if (!painter.TileFits(z)) {
                ok = false;
                break;
            }
            // Turns a centre index back into a cell. With L = 9, z = 32 gives row (3 - 1) / 2 = 1
            // and column (5 - 1) / 2 = 2.
            const int32_t r = (z / L - 1) / 2, c = (z % L - 1) / 2;
            painter.CollectTileObjects(r, c, oldDoors, oldSounds);
            places.emplace_back(r, c);
        }
    }
    if (!ok) return false;
    // The area matches the selected tiles and the listed neighbours against the cleared edges.
    std::vector<TAreaTile*> placed;
    // Noted before the rematch and in the same order as places, so that an unchanged pointer at
    // index i afterwards shows that the tile there was not replaced.
    for (const auto& [r, c] : places) placed.push_back(Area->GetTile(r, c));
    Area->m_lCodeGrid = CodeGrid;
    const bool rematchWas = Rematch;
    // Set just for this call and then put back, as SelectTileAt and SelectTilesInRect keep their
    // own value in it.
    Rematch = true;
    Area->RematchTiles(&rematch, newStep);
    Rematch = rematchWas;
    // A tile the tileset had no match for stays: its cell keeps the codes the tile gives.
    for (size_t i = 0; i < places.size(); ++i) {
        const auto& [r, c] = places[i];
        TAreaTile* now = Area->GetTile(r, c);
        if (now != nullptr && now == placed[i]) Area->StampTileCodes(r * w + c, now);
    }
    for (const auto& [r, c] : places) painter.CollectTileObjects(r, c, newDoors, newSounds);
    ReconcileTileDoors(oldDoors, newDoors);
    ReconcileTileSounds(oldSounds, newSounds);
    const bool accepted = CommitTileObjects();
    if (!accepted && undoOnRefusal) Area->UndoWithHistory();
    SetModified(true);
    return accepted;
}

// Erases the tile under a point along with whatever has to go or change with it: the queue is
// spread, the selected tiles are deleted, then the changed neighbours are applied. Coordinates run
// from 0 to ten times the area's size, and a point outside leaves the area untouched.
void TfrmViewerArea::EraseTileAt(bool newStep, float x, float y) {
    // Must be empty first, because QueueTileForErase takes a listed tile as already done and would
    // ignore it.
    TileSelectionList.clear();
    if (!Area || Area->m_pTileSet == nullptr) return;
    const int32_t savedMode = EditMode;
    EditMode = 1;
    const int32_t w = Area->Width, h = Area->Height;
    if (x < 0.0f || y < 0.0f || x > 10.0f * w || y > 10.0f * h) {
        EditMode = savedMode;
        return;
    }
    Painter().CopyGrids();
    // The far rim belongs to the last tile: with Width 4, x = 40 gives column 4, which is lowered
    // to 3.
    const int32_t row = std::min(Trunc(y / 10.0f), h - 1), column = std::min(Trunc(x / 10.0f), w - 1);
    QueueTileForErase(Area->GetTile(row, column));
    CodeGrid = EraseQueuedTiles();
    const int32_t before = g_pUndoManager != nullptr ? g_pUndoManager->GetUndoCount() : 0;
    // copyGrid is false because CodeGrid now holds the spread erase, and copying the area's codes
    // over it would lose that. The call may undo itself only when no changed cells are left to
    // apply after it.
    const bool deleted = EraseSelectedTiles(false, newStep, ChangedCellList.empty());
    const bool recorded = g_pUndoManager != nullptr && g_pUndoManager->GetUndoCount() != before;
    // A delete that failed recorded nothing: what follows must not land in an older step.
    if (!ChangedCellList.empty() && deleted) {
        ApplyTileChanges(kApplyRecorded);
        if (!CommitTileObjects()) {
            // With newStep false the work joins the caller's step, so an unchanged undo count does
            // not show that there is nothing to take back.
            if (recorded || !newStep) Area->UndoWithHistory();
            TileSelectionList.clear();
        }
    }
    SetModified(true);
    // Cells left in this list would be skipped by the next EraseSelectedTiles.
    ChangedCellList.clear();
    TileSelectionList.clear();
    StrokeTileList.clear();
    EditMode = savedMode;
}

// Selects the tile under the mouse and the rest of its group, and returns whether the point is on
// the area. With keep set the selection is not touched, so the call is a plain hit test. A cell
// without a tile still returns true, with an empty selection.
bool TfrmViewerArea::SelectTileAt(bool keep) {
    const Vector centre = SnapToTileCentre(GroundPoint.x, GroundPoint.y);
    if (!Area || !InsideArea(centre.x, centre.y)) return false;
    const int32_t row = Trunc(centre.y - static_cast<float>(Area->GetMinY())) / 10;
    const int32_t column = Trunc(centre.x - static_cast<float>(Area->GetMinX())) / 10;
    if (row < 0 || column < 0 || row >= Area->Height || column >= Area->Width) return false;
    if (keep) return true;
    TileSelectionList.clear();
    TAreaTile* tile = Area->GetTile(row, column);
    if (tile == nullptr) return true;
    TileSelectionList.push_back(tile);
    if (tile->m_pGroup != nullptr)
        for (TAreaTile* member : tile->m_pGroup->m_lMembers) AppendOnce(TileSelectionList, member);
    Rematch = true;
    return true;
}

void TfrmViewerArea::FinishTileRubberBand() {
    if (!Area) return;
    const float x0 = BandStart.x, y0 = BandStart.y, x1 = GroundPoint.x, y1 = GroundPoint.y;
    // A band of at most 3 units in both directions counts as no band and clears the selection.
    if (std::fabs(x0 - x1) <= 3.0f && std::fabs(y0 - y1) <= 3.0f) {
        TileSelectionList.clear();
        return;
    }
    const int32_t w = Area->Width, h = Area->Height;
    auto clampTo = [](int32_t v, int32_t hi) { return std::max(0, std::min(v, hi)); };
    // The band may be drawn in any direction and may end off the area. In an area 4 wide, dragging
    // from x = 57 back to x = 12 gives columns 5 and 1, clamped to 3 and 1.
    const int32_t firstColumn = clampTo(std::min(Trunc(x0 / 10.0f), Trunc(x1 / 10.0f)), w - 1);
    const int32_t lastColumn = clampTo(std::max(Trunc(x0 / 10.0f), Trunc(x1 / 10.0f)), w - 1);
    const int32_t firstRow = clampTo(std::min(Trunc(y0 / 10.0f), Trunc(y1 / 10.0f)), h - 1);
    const int32_t lastRow = clampTo(std::max(Trunc(y0 / 10.0f), Trunc(y1 / 10.0f)), h - 1);
    // Mind the order of the arguments: the last column comes before the first.
    SelectTilesInRect(firstRow, lastRow, lastColumn, firstColumn);
}

// Selects the tiles of a rectangle and widens it until no group sticks out. A group on columns 1
// and 2 widens a rectangle of columns 0 to 1 to column 2, which also brings in the other tiles of
// that column. Each widening starts the scan afresh, since the new cells may belong to further
// groups; the rectangle never shrinks, so this ends.
void TfrmViewerArea::SelectTilesInRect(int32_t firstRow, int32_t lastRow, int32_t lastColumn, int32_t firstColumn) {
    if (!Area) return;
    bool grown = true;
    while (grown) {
        grown = false;
        TileSelectionList.clear();
        for (int32_t r = firstRow; r <= lastRow && !grown; ++r)
            for (int32_t c = firstColumn; c <= lastColumn && !grown; ++c) {
                TAreaTile* tile = Area->GetTile(r, c);
                if (tile == nullptr) continue;
                if (tile->m_pGroup != nullptr)
                    for (TAreaTile* member : tile->m_pGroup->m_lMembers) {
                        if (member == nullptr) continue;
                        int32_t mr = 0, mc = 0;
                        TileCellOf(member, mr, mc);
                        if (mr < firstRow || mr > lastRow || mc < firstColumn || mc > lastColumn) {
                            firstRow = std::min(firstRow, mr);
                            lastRow = std::max(lastRow, mr);
                            firstColumn = std::min(firstColumn, mc);
                            lastColumn = std::max(lastColumn, mc);
                            grown = true;
                        }
                    }
                if (!grown) TileSelectionList.push_back(tile);
            }
    }
    Rematch = TileSelectionList.size() > 1;
}

// Breaks up groups that reach into the last column. Tiles are fetched anew for each row, because
// one erase can remove or ungroup those further up. TileQuestions is off during the loop and is
// always left on afterwards.
void TfrmViewerArea::EraseGroupedTilesOfLastColumn(bool newStep) {
    if (!Area || Area->Width == 0) return;
    TileQuestions = false;
    for (int32_t r = 0; r < Area->Height; ++r) {
        TAreaTile* tile = Area->GetTile(r, Area->Width - 1);
        if (tile == nullptr || tile->m_pGroup == nullptr) continue;
        const Vector at = tile->GetPosition();
        EraseTileAt(newStep, at.x, at.y);
    }
    TileQuestions = true;
}

void TfrmViewerArea::EraseGroupedTilesOfLastRow(bool newStep) {
    if (!Area || Area->Height == 0) return;
    TileQuestions = false;
    for (int32_t c = 0; c < Area->Width; ++c) {
        TAreaTile* tile = Area->GetTile(Area->Height - 1, c);
        if (tile == nullptr || tile->m_pGroup == nullptr) continue;
        const Vector at = tile->GetPosition();
        EraseTileAt(newStep, at.x, at.y);
    }
    TileQuestions = true;
}

void TfrmViewerArea::DissolveGroupsInTopRow(int32_t flags) { EraseGroupedTilesOfLastRow((flags & kApplyNewStep) != 0); }

void TfrmViewerArea::DissolveGroupsInRightColumn(int32_t flags) {
    EraseGroupedTilesOfLastColumn((flags & kApplyNewStep) != 0);
}

// Collects the instances inside a rectangle as one batch per kind, empty ones included. Both
// bounds count as inside, so an instance on the line between two bands is found in both.
std::vector<std::vector<TKRBase*>> TfrmViewerArea::InstancesInBand(float minX, float maxX, float minY,
                                                                    float maxY) const {
    std::vector<std::vector<TKRBase*>> batches;
    if (!InstanceFile) return batches;
    auto inBand = [&](const Vector& p) { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; };
    auto outlineInBand = [&](TKRBase* object) {
        TKRPolygon* polygon = dynamic_cast<TKRPolygon*>(object);
        if (polygon == nullptr) return false;
        // Vertices are stored relative to the object's position. One vertex inside is enough; an
        // edge that merely crosses the band is not looked at.
        for (const Vector* vertex : polygon->Vertices)
            if (vertex != nullptr && inBand(object->Position + *vertex)) return true;
        return false;
    };
    for (TInstanceList* list : {&InstanceFile->ItemList, &InstanceFile->CreatureList, &InstanceFile->PlaceableList,
                                &InstanceFile->SoundList, &InstanceFile->StoreList, &InstanceFile->WaypointList}) {
        std::vector<TKRBase*>& batch = batches.emplace_back();
        for (const auto& object : *list)
            if (object && inBand(object->Position)) batch.push_back(object.get());
    }
    std::vector<TKRBase*>& triggers = batches.emplace_back();
    for (const auto& object : InstanceFile->TriggerList)
        if (object && outlineInBand(object.get())) triggers.push_back(object.get());
    // Both are filled in the same loop and therefore kept apart from batches: a reference to one
    // element would dangle once the next was added.
    std::vector<TKRBase*> encounters, spawnPoints;
    for (const auto& object : InstanceFile->EncounterList) {
        if (!object) continue;
        if (outlineInBand(object.get())) {
            encounters.push_back(object.get());
            // An encounter taken as a whole does not list its spawn points as well.
            continue;
        }
        if (TKREncounterInstance* encounter = object->AsEncounter())
            for (const auto& point : encounter->SpawnPoints)
                if (point && inBand(point->Position)) spawnPoints.push_back(point.get());
    }
    batches.push_back(std::move(encounters));
    batches.push_back(std::move(spawnPoints));
    std::vector<TKRBase*>& doors = batches.emplace_back();
    for (const auto& object : InstanceFile->DoorList)
        if (object && inBand(object->Position)) doors.push_back(object.get());
    return batches;
}

// Deletes the batches one after another and returns how many instances went. The first batch that
// is not empty opens the undo step if newStep is set, and clears the flag so that later batches,
// and later calls given the same variable, join that step.
int32_t TfrmViewerArea::DeleteInstancesInBand(bool& newStep, float minX, float maxX, float minY, float maxY) {
    if (!InstanceFile || InstancesBusy()) return 0;
    int32_t deleted = 0;
    for (const std::vector<TKRBase*>& batch : InstancesInBand(minX, maxX, minY, maxY)) {
        if (batch.empty()) continue;
        InstanceFile->DeleteInstancesWithUndo(&batch, newStep ? 1 : 0);
        newStep = false;
        deleted += static_cast<int32_t>(batch.size());
    }
    if (deleted > 0) SetModified(true);
    return deleted;
}

// Counts what shrinking to this size would delete, without deleting it. For a 4 by 3 area cut to 2
// rows and 3 columns, the bands are y 20 to 30 over the full width and x 30 to 40 below y = 20. An
// instance at (35, 20) lies in both, and the set counts it once.
int32_t TfrmViewerArea::CountInstancesBeyond(int32_t rows, int32_t columns) const {
    if (!Area) return 0;
    // The bands the shrinking deletes, rows first, then the columns of the lowered area.
    const float w = 10.0f * Area->Width, h = 10.0f * Area->Height;
    const float top = 10.0f * std::min<int32_t>(rows, Area->Height);
    const float right = 10.0f * std::min<int32_t>(columns, Area->Width);
    std::set<TKRBase*> doomed;
    if (top < h)
        for (const auto& batch : InstancesInBand(0.0f, w, top, h)) doomed.insert(batch.begin(), batch.end());
    if (right < w)
        for (const auto& batch : InstancesInBand(right, w, 0.0f, top)) doomed.insert(batch.begin(), batch.end());
    return static_cast<int32_t>(doomed.size());
}

// The band is measured from the area's present Height, so this has to run before the area is made
// smaller.
int32_t TfrmViewerArea::DeleteInstancesInLastRow(bool& newStep) {
    if (!Area) return 0;
    const float w = 10.0f * Area->Width, h = 10.0f * Area->Height;
    return DeleteInstancesInBand(newStep, 0.0f, w, h - 10.0f, h);
}

int32_t TfrmViewerArea::DeleteInstancesInLastColumn(bool& newStep) {
    if (!Area) return 0;
    const float w = 10.0f * Area->Width, h = 10.0f * Area->Height;
    return DeleteInstancesInBand(newStep, w - 10.0f, w, 0.0f, h);
}
