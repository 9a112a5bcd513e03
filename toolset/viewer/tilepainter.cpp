// Terrain, height, crosser and group painting on the working grids, the spreading through the
// tileset's rules, and the placing of the changed tiles into the area.
#include "viewer/tilepainter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "module/areatile.h"
#include "module/areaviewerlink.h"
#include "module/useraction.h"

namespace {

// Positions around a tile centre in the order top-left, top, top-right, right, bottom-right,
// bottom, bottom-left, left, as (row, column) offsets in code cells.
constexpr int32_t kAround[8][2] = {{1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}};

// Cuts toward zero and answers -1 for values that are not finite or exceed a million, so the cast
// to int32_t cannot overflow. A value of -0.5 becomes 0, not -1, so callers that must refuse
// negative coordinates have to test those themselves.
int32_t Trunc(float value) {
    if (!std::isfinite(value)) return -1;
    const double whole = std::trunc(static_cast<double>(value));
    if (whole > 1.0e6 || whole < -1.0e6) return -1;
    return static_cast<int32_t>(whole);
}

// Keeps the list ascending and free of duplicates. Settled relies on that order for its binary
// search.
void InsertSorted(std::vector<int32_t>& list, int32_t value) {
    const auto at = std::lower_bound(list.begin(), list.end(), value);
    if (at == list.end() || *at != value) list.insert(at, value);
}

// Keeps the order of arrival, unlike InsertSorted, because Spread works through its list in that
// order.
void AppendOnce(std::vector<int32_t>& list, int32_t value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// True when the code cell lies within the area's tiles: its row and column from 1 up to twice
// the tile count less one.
bool CellInside(const TArea& area, int32_t cell) {
    // A code row holds 2 * Width + 1 cells: corners at even rows and columns, tile centres at odd
    // ones, edges where one is odd and the other even. With a width of 4, L is 9.
    const int32_t L = 2 * area.Width + 1;
    const int32_t R = cell / L, C = cell % L;
    // Also catches a step across the side of the area, which lands in the neighbouring row. With L
    // = 9, going left from centre 28 (row 3, column 1) by two cells gives 26, which is row 2,
    // column 8, and 8 exceeds the limit of 7.
    return R >= 1 && C >= 1 && R <= 2 * area.Height - 1 && C <= 2 * area.Width - 1;
}

// The tile centres around a corner that lie within the area (at most four), top row first.
struct TCentresAround {
    std::array<int32_t, 4> Cells{};
    int32_t Count = 0;
    const int32_t* begin() const { return Cells.data(); }
    const int32_t* end() const { return Cells.data() + Count; }
};

// A corner inside the area has four tiles around it, one on a side has two and one at the area's
// own corner has one. The bounds are tested on row and column, before they are joined into an
// index that could wrap.
TCentresAround CentresAround(const TArea& area, int32_t corner) {
    const int32_t L = 2 * area.Width + 1;
    const int32_t R = corner / L, C = corner % L;
    TCentresAround around;
    for (int dr : {-1, 1})
        for (int dc : {-1, 1}) {
            const int32_t r = R + dr, c = C + dc;
            if (r < 1 || c < 1 || r > 2 * area.Height - 1 || c > 2 * area.Width - 1) continue;
            around.Cells[static_cast<size_t>(around.Count++)] = r * L + c;
        }
    return around;
}

// Descriptor positions (the order above) of the tileset tile's codes.
std::array<int16_t, 8> RingOf(const TTileSet& set, const TTileSetTile& tile) {
    // Terrain codes sit at the even places and crosser codes at the odd ones, in the order of
    // kAround. Turning the tile by a quarter is therefore a shift of two places.
    return {set.IndexOfTerrain(tile.m_sTopLeft),     set.IndexOfCrosser(tile.m_sTop),
            set.IndexOfTerrain(tile.m_sTopRight),    set.IndexOfCrosser(tile.m_sRight),
            set.IndexOfTerrain(tile.m_sBottomRight), set.IndexOfCrosser(tile.m_sBottom),
            set.IndexOfTerrain(tile.m_sBottomLeft),  set.IndexOfCrosser(tile.m_sLeft)};
}

std::array<int16_t, 4> CornerHeightsOf(const TTileSetTile& tile) {
    // The same order round the tile as the terrain entries of RingOf, so place i of the ring (i
    // even) belongs to height i / 2.
    return {tile.m_nTopLeftHeight, tile.m_nTopRightHeight, tile.m_nBottomRightHeight, tile.m_nBottomLeftHeight};
}

}  // namespace

TTilePainter::TTilePainter(TArea& area, TAreaViewerLink& link) : area_(area), link_(link) {
    // The painting methods apply through this callable. It captures this painter, so a copy of the
    // painter would still apply through the original.
    Apply = [this](int32_t flags) { link_.ApplyTileChanges(flags); };
}

// ---- Grids.

void TTilePainter::CopyGrids() {
    // Operations start from a fresh copy of the area's grids and change the copy alone. A test or
    // a failed attempt can thus leave the working grids half changed, since the next operation
    // overwrites them.
    link_.WorkingCodeGrid() = area_.m_lCodeGrid;
    link_.WorkingHeightGrid() = area_.m_lHeightGrid;
}

bool TTilePainter::InsideArea(const Vector& point) const {
    // The far sides count as inside, because corners and edges lie on them. Such a point belongs
    // to no tile, which CentreOfPoint checks for itself.
    return point.x >= 0.0f && point.y >= 0.0f && point.x <= 10.0f * area_.Width && point.y <= 10.0f * area_.Height;
}

bool TTilePainter::CornerInsideArea(const Vector& point) const { return InsideArea(point); }

// Expects a point on a tile corner, that is at multiples of 10. With a width of 4, (20, 10) gives
// column 4, row 2 and cell 2 * 9 + 4 = 22. A point at an odd multiple of 5 would yield an edge or
// a centre.
int32_t TTilePainter::CornerIndex(const Vector& corner) const {
    const int32_t column = Trunc(corner.x / 5.0f), row = Trunc(corner.y / 5.0f);
    return row * CodeRowLength() + column;
}

// The code cell of the tile under a point, or -1 outside the tiles. With a width of 4, (25, 15)
// lies in tile row 1, column 2, whose centre is 3 * 9 + 5 = 32.
int32_t TTilePainter::CentreOfPoint(const Vector& point) const {
    const int32_t column = Trunc(point.x / 10.0f), row = Trunc(point.y / 10.0f);
    // The sign is tested on the point itself, as -3 / 10 is cut to column 0 and would pass for the
    // first tile.
    if (point.x < 0.0f || point.y < 0.0f || column >= area_.Width || row >= area_.Height) return -1;
    return (2 * row + 1) * CodeRowLength() + 2 * column + 1;
}

// Corners are the even cells, so halving row and column gives the place in the height grid, which
// has Width + 1 entries a row. With a width of 4, corner 22 is row 1, column 2, entry 7. The
// reference points into the working grid and must not be kept across CopyGrids.
int16_t& TTilePainter::HeightAt(int32_t corner) {
    const int32_t L = CodeRowLength();
    const int32_t row = (corner / L) / 2, column = (corner % L) / 2;
    return link_.WorkingHeightGrid()[static_cast<size_t>(row * (area_.Width + 1) + column)];
}

// A tile counts as grouped if its tileset tile belongs to a group or if it was placed as part of
// one. Cells outside the area count as not grouped.
bool TTilePainter::TileGroupedAt(int32_t centre) const {
    const int32_t L = CodeRowLength();
    const int32_t row = (centre / L - 1) / 2, column = (centre % L - 1) / 2;
    if (row < 0 || column < 0 || row >= area_.Height || column >= area_.Width) return false;
    const TAreaTile* tile = area_.GetTile(row, column);
    return tile != nullptr && ((tile->m_pTileSetTile != nullptr && tile->m_pTileSetTile->m_pGroup != nullptr) ||
                               tile->m_pGroup != nullptr);
}

// Changing a corner changes all the tiles that meet there. One grouped tile among them is enough
// to bar the change, because group tiles are not exchanged singly.
bool TTilePainter::CornerFree(int32_t corner) const {
    for (int32_t centre : CentresAround(area_, corner))
        if (TileGroupedAt(centre)) return false;
    return true;
}

// Reads the wanted tile from the working grids: four pairs of terrain and height for top-left,
// top-right, bottom-right and bottom-left, then the crossers top, right, bottom and left. Heights
// are given relative to a level. There is no bounds check, so the cell must be a tile centre
// within the area.
const TTileDescriptor TTilePainter::DescriptorAt(int32_t centre, int32_t relativeTo) const {
    const int32_t L = CodeRowLength();
    const std::vector<int16_t>& code = link_.WorkingCodeGrid();
    const std::vector<int16_t>& height = link_.WorkingHeightGrid();
    const int32_t row = (centre / L - 1) / 2, column = (centre % L - 1) / 2;
    const int32_t H = area_.Width + 1;
    auto h = [&](int32_t r, int32_t c) { return static_cast<int32_t>(height[static_cast<size_t>(r * H + c)]); };
    auto k = [&](int32_t offset) { return code[static_cast<size_t>(centre + offset)]; };
    // Offsets from the centre: L is one code row up and 1 one column right. From centre 32 with L
    // = 9 the top-left corner is 32 + 8 = 40 and the bottom-right one 32 - 8 = 24.
    return {k(L - 1), static_cast<int16_t>(h(row + 1, column) - relativeTo),
            k(L + 1), static_cast<int16_t>(h(row + 1, column + 1) - relativeTo),
            k(1 - L), static_cast<int16_t>(h(row, column + 1) - relativeTo),
            k(-L - 1), static_cast<int16_t>(h(row, column) - relativeTo),
            k(L), k(1), k(-L), k(-1)};
}

TTileDescriptor TTilePainter::WantedDescriptor(int32_t row, int32_t column, int32_t& average) const {
    const int32_t H = area_.Width + 1;
    const std::vector<int16_t>& height = link_.WorkingHeightGrid();
    auto h = [&](int32_t r, int32_t c) { return static_cast<int32_t>(height[static_cast<size_t>(r * H + c)]); };
    // The level the tile will stand at is the average in whole numbers. Corners 1, 1, 2, 2 give 6
    // / 4 = 1 and relative heights 0, 0, 1, 1. While the corners differ by one level at most, this
    // equals the lowest of them.
    average = (h(row, column) + h(row, column + 1) + h(row + 1, column + 1) + h(row + 1, column)) / 4;
    return DescriptorAt((2 * row + 1) * CodeRowLength() + 2 * column + 1, average);
}

// Asks whether the tileset has any tile for the corners and edges now in the working grids, at the
// level those corners imply. It is the test for terrain and height changes, where the level may
// move.
bool TTilePainter::TileFits(int32_t centre) const {
    if (area_.m_pTileSet == nullptr) return false;
    const int32_t L = CodeRowLength();
    const int32_t row = (centre / L - 1) / 2, column = (centre % L - 1) / 2;
    int32_t average = 0;
    return area_.m_pTileSet->HasTileConfiguration(WantedDescriptor(row, column, average));
}

// Takes the level from the code grid's centre cell instead of averaging the corners. Crosser
// painting uses this, as it leaves the heights alone.
bool TTilePainter::TileFitsAtLevel(int32_t centre) const {
    if (area_.m_pTileSet == nullptr) return false;
    return area_.m_pTileSet->HasTileConfiguration(
        DescriptorAt(centre, link_.WorkingCodeGrid()[static_cast<size_t>(centre)]));
}

// Used for the neighbours of a stamped footprint, whose corners may already have been raised while
// the level at their centre is still the old one.
bool TTilePainter::CanMatchTileAt(int32_t centre, const Vector& point) const {
    if (!InsideArea(point) || area_.m_pTileSet == nullptr) return false;
    TTileDescriptor wanted = DescriptorAt(centre, link_.WorkingCodeGrid()[static_cast<size_t>(centre)]);
    // A tile raised by one whole level fits as a level tile.
    if (wanted[1] == 1 && wanted[3] == 1 && wanted[5] == 1 && wanted[7] == 1)
        wanted[1] = wanted[3] = wanted[5] = wanted[7] = 0;
    return area_.m_pTileSet->HasTileConfiguration(wanted);
}

void TTilePainter::MarkChanged(int32_t centre) {
    // Cells beyond the border are dropped here, so callers need not test them. ApplyChanges later
    // replaces the tiles of the cells listed.
    if (CellInside(area_, centre)) InsertSorted(link_.ChangedCells(), centre);
}

void TTilePainter::MarkTilesAround(int32_t corner) {
    for (int32_t centre : CentresAround(area_, corner)) MarkChanged(centre);
}

// A settled corner is no longer altered by Spread, and a settled centre is no longer tested for a
// fitting tile.
void TTilePainter::Settle(int32_t cell) { InsertSorted(Settle_, cell); }

bool TTilePainter::Settled(int32_t cell) const { return std::binary_search(Settle_.begin(), Settle_.end(), cell); }

void TTilePainter::SetMarkerAt(int32_t cell) {
    const int32_t L = CodeRowLength();
    MarkerSet = true;
    // Code cells are 5 units apart, so cell 32 with L = 9 (row 3, column 5) puts the marker at
    // (25, 15).
    Marker = Vector(5.0f * static_cast<float>(cell % L), 5.0f * static_cast<float>(cell / L), 0.0f);
}

// True when each tile around the corner either has a match in the tileset or is settled. It stops
// at the first tile that fails and, when asked, puts the marker on that one.
bool TTilePainter::AroundCornerCheck(int32_t corner, bool mark) {
    for (int32_t centre : CentresAround(area_, corner)) {
        if (TileFits(centre) || Settled(centre)) continue;
        if (mark) SetMarkerAt(centre);
        return false;
    }
    return true;
}

// Removes the crossers on the four edges that meet at the corner; -1 stands for no crosser. With L
// = 9, corner 22 clears cells 21, 23, 13 and 31. The bounds test keeps a corner on the border from
// reaching into the neighbouring row.
void TTilePainter::ClearCrossersAround(int32_t corner) {
    const int32_t L = CodeRowLength();
    const int32_t R = corner / L, C = corner % L;
    std::vector<int16_t>& code = link_.WorkingCodeGrid();
    const int32_t offsets[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& o : offsets) {
        const int32_t r = R + o[0], c = C + o[1];
        if (r < 0 || c < 0 || r > 2 * area_.Height || c > 2 * area_.Width) continue;
        code[static_cast<size_t>(r * L + c)] = -1;
    }
}

// Keeps the list from the highest corner to the lowest, with equal ones in order of arrival: 2 put
// into 3, 1 gives 3, 2, 1. The heights are read from the area's grid, because the stamping methods
// have already overwritten the working one.
void TTilePainter::InsertByHeight(int32_t corner) {
    if (std::find(Work.begin(), Work.end(), corner) != Work.end()) return;
    const int32_t L = CodeRowLength();
    const int32_t H = area_.Width + 1;
    auto areaHeight = [&](int32_t cell) {
        return area_.m_lHeightGrid[static_cast<size_t>(((cell / L) / 2) * H + (cell % L) / 2)];
    };
    const int16_t own = areaHeight(corner);
    auto at = std::find_if(Work.begin(), Work.end(), [&](int32_t other) { return areaHeight(other) < own; });
    Work.insert(at, corner);
}

// Settles the corners whose larger distance from the origin, by row or by column, is exactly the
// depth: a square outline of 8 corners at depth 1 and 16 at depth 2, less those refused by the
// bounds.
void TTilePainter::SettleRing(int32_t depth, int32_t origin) {
    const int32_t L = CodeRowLength();
    const int32_t originRow = (origin / L) / 2, originColumn = (origin % L) / 2;
    for (int32_t row = originRow - depth; row <= originRow + depth; ++row)
        for (int32_t column = originColumn - depth; column <= originColumn + depth; ++column) {
            if (std::max(std::abs(row - originRow), std::abs(column - originColumn)) != depth) continue;
            if (row < 0 || column < 0 || row > area_.Height - 1 || column > area_.Width - 1) continue;
            Settle(2 * row * L + 2 * column);
        }
}

// Carries a change outwards until the tiles fit. Work holds the corners changed last; each adjusts
// its unsettled neighbours, and those that changed form the next pass. Settling a ring after each
// pass stops later ones from undoing earlier results. An empty Work list succeeds at once, which
// callers rely on when the tiles fit already. On failure Work is cleared and the caller must not
// apply the grids.
bool TTilePainter::Spread(int32_t depth, int32_t origin, bool mark, bool group) {
    TTileSet* set = area_.m_pTileSet;
    std::vector<int16_t>& code = link_.WorkingCodeGrid();
    const int32_t L = CodeRowLength();
    const int32_t terrains = set != nullptr ? static_cast<int32_t>(set->m_lTerrainTypes.size()) : 0;
    // Every pass settles a ring; an area of at most 32 tiles a side is covered long before this.
    const int32_t lastDepth = 2 * (area_.Width + area_.Height) + 8;
    bool ok = true;
    std::vector<int32_t> next;
    while (!Work.empty()) {
        next.clear();
        for (size_t i = 0; i < Work.size() && ok; ++i) {
            const int32_t g = Work[i];
            // The change has reached a tile of a group, which cannot be altered, so the whole
            // operation fails.
            if (!CornerFree(g)) {
                if (mark) SetMarkerAt(g);
                ok = false;
                break;
            }
            // Marked even though a later corner may still fail; the callers empty the changed
            // cells when the operation ends.
            MarkTilesAround(g);
            const int32_t m = HeightAt(g);
            const int16_t l = code[static_cast<size_t>(g)];
            Neighbours.clear();
            const int32_t R = g / L, C = g % L;
            // Steps of two cells go from corner to corner, so edges and centres are skipped.
            for (int dr : {-2, 0, 2})
                for (int dc : {-2, 0, 2}) {
                    if (dr == 0 && dc == 0) continue;
                    const int32_t r = R + dr, c = C + dc;
                    if (r < 0 || c < 0 || r > 2 * area_.Height || c > 2 * area_.Width) continue;
                    if (!Settled(r * L + c)) Neighbours.push_back(r * L + c);
                }
            // Runs from the last neighbour to the first. The order matters, since it fixes the
            // order of the next pass, and corners handled later see the changes made by earlier
            // ones.
            for (size_t j = Neighbours.size(); j-- > 0;) {
                const int32_t n = Neighbours[j];
                int16_t& height = HeightAt(n);
                int32_t t = height;
                // Neighbouring corners may differ by one level at most. With this corner at 3, a
                // neighbour at 0 is lifted to 2; with this corner at 0, a neighbour at 3 is
                // lowered to 1.
                if (std::abs(t - m) >= 2) {
                    AppendOnce(next, n);
                    height = static_cast<int16_t>(t < m ? std::max(0, m - 1) : m + 1);
                }
                t = height;
                const int16_t r = code[static_cast<size_t>(n)];
                // The height step above applies regardless. The rules need a tileset and a known
                // terrain at both corners, so without them the neighbour's terrain stays.
                if (set == nullptr || l < 0 || r < 0 || l >= terrains || r >= terrains) continue;
                const bool lower = t < m, higher = t > m;
                // The rule is found by the two terrains and by whether the neighbour is now lower
                // or higher than this corner, so t must be read again after the height step.
                const int32_t index = set->GetRuleIndex(l, lower ? 1 : 0, higher ? 1 : 0, r);
                // The primary rules first; the secondary ones fill the entries they leave.
                TTileSetRule* rules = set->m_pPrimaryRules;
                if (rules == nullptr || rules->m_lEntries.count(index) == 0) rules = set->m_pSecondaryRules;
                if (rules == nullptr) continue;
                const int16_t terrain = rules->GetChangedTerrain(index);
                // -1 stands for no change. An equal terrain is left out too, because queuing an
                // unchanged corner would keep the passes going without need.
                if (terrain != -1 && terrain != r && terrain < terrains) {
                    code[static_cast<size_t>(n)] = terrain;
                    AppendOnce(next, n);
                }
                const int16_t flag = rules->GetChangedHeight(index);
                if (flag != -1 && flag != (higher ? 1 : 0)) {
                    // The flag says whether the neighbour is to be higher. A level neighbour at 1
                    // with flag 1 goes to 2, and a higher one at 2 with flag 0 goes to 1. The
                    // height never drops below 0.
                    height = static_cast<int16_t>(std::max(0, t + flag - (higher ? 1 : 0)));
                    AppendOnce(next, n);
                }
            }
            // New terrain wipes the crossers at the corner. The first pass of a stamp leaves them,
            // since they are part of the tiles just stamped.
            if (!group) ClearCrossersAround(g);
            // Tested after the neighbours were adjusted, because the tiles around this corner take
            // in their corners as well.
            if (!AroundCornerCheck(g, mark)) ok = false;
        }
        if (!ok || depth > lastDepth) {
            Work.clear();
            return false;
        }
        Work = next;
        // The first pass of a stamp settles corners along the footprint's first row and first
        // column in place of a ring. The later passes run as for a single corner, with rings from
        // depth 2.
        if (group) {
            for (int32_t j = 0; j <= footWidth_; ++j) {
                const int32_t row = footRow_, column = footColumn_ + j;
                if (row >= 0 && column >= 0 && row <= area_.Height && column <= area_.Width)
                    Settle(2 * row * L + 2 * column);
            }
            for (int32_t j = 1; j <= footHeight_; ++j) {
                const int32_t row = footRow_ + j, column = footColumn_;
                if (row >= 0 && column >= 0 && row <= area_.Height && column <= area_.Width)
                    Settle(2 * row * L + 2 * column);
            }
        } else {
            SettleRing(depth, origin);
        }
        ++depth;
        group = false;
    }
    return ok;
}

// Has to close an operation on success and on failure alike, or leftover cells would be taken up
// by the next one. Dragging keeps the settled cells; the other operations empty them.
void TTilePainter::EndOperation(bool emptySettled) {
    link_.ChangedCells().clear();
    Work.clear();
    if (emptySettled) Settle_.clear();
}

// ---- A. Terrain at a corner.

bool TTilePainter::PaintTerrain(const Vector& corner, bool left, bool ctrl, bool test) {
    // Nothing has been copied or queued yet, so this exit needs no EndOperation.
    if (!CornerInsideArea(corner) || !left || ctrl || PaintIndex == -1) return false;
    CopyGrids();
    const int32_t e = CornerIndex(corner);
    const bool free = CornerFree(e);
    int16_t& code = link_.WorkingCodeGrid()[static_cast<size_t>(e)];
    bool result = true;
    // If the corner is free and the tiles around it fit at once, they are just marked and Work
    // stays empty. Otherwise the corner is queued. A corner that touches a group is queued as
    // well, so that Spread fails on it and sets the marker.
    if (PaintIndex != code) {
        code = PaintIndex;
        if (!free) Work.push_back(e);
        else if (AroundCornerCheck(e, false)) MarkTilesAround(e);
        else Work.push_back(e);
    } else if (free) {
        // Painting the terrain that is already there still has an effect: it removes the crossers
        // around the corner.
        ClearCrossersAround(e);
        if (AroundCornerCheck(e, false)) MarkTilesAround(e);
        else Work.push_back(e);
    } else {
        // Same terrain at a group's corner: the result is a refusal, and the queued corner serves
        // to let Spread place the marker.
        result = false;
        Work.push_back(e);
    }
    // Settled before the spreading, so that no rule of a neighbour can change the painted corner
    // back.
    Settle(e);
    const bool spread = Spread(1, e, !test, false);
    result = result && spread;
    if (result && !test) {
        // With the stroke open, a following DragTerrain adds to this undo step and does not start
        // its own.
        StrokeOpen = true;
        Apply(kApplyRecorded | kApplyNewStep);
    }
    EndOperation(true);
    return result;
}

// ---- B. Terrain by dragging.

void TTilePainter::DragTerrain(const Vector& corner) {
    if (PaintIndex == -1 || !CornerInsideArea(corner)) return;
    CopyGrids();
    const int32_t e = CornerIndex(corner);
    int16_t& code = link_.WorkingCodeGrid()[static_cast<size_t>(e)];
    const int16_t old = code;
    // The corner is always queued, without first testing whether the tiles fit, so its neighbours
    // go through the rules each time.
    Work.push_back(e);
    code = PaintIndex;
    if (Spread(1, e, true, false)) {
        PaintTestResult = 1;
        ClearMarker();
        // Only the first successful change of a stroke starts an undo step; the rest of the drag
        // joins it.
        const bool newStep = !StrokeOpen;
        StrokeOpen = true;
        Apply(kApplyRecorded | (newStep ? kApplyNewStep : 0));
    } else {
        PaintTestResult = 0;
        link_.WorkingCodeGrid()[static_cast<size_t>(e)] = old;
    }
    EndOperation(false);
}

// ---- C. Raise or lower.

bool TTilePainter::RaiseLower(const Vector& corner, bool left, bool shift, bool ctrl, bool test) {
    AtLowestHeight = false;
    if (!CornerInsideArea(corner) || shift || ctrl) return false;
    // Remembered because applying the change can make another tile the current one, as
    // ApplyChanges does with its random pick. The designer's choice is put back at the end.
    TTileSetTile* current = area_.GetCurrentTile();
    CopyGrids();
    const int32_t e = CornerIndex(corner);
    if (!CornerFree(e)) {
        EndOperation(true);
        return false;
    }
    int16_t& height = HeightAt(e);
    if (!left && height <= 0) {
        // Nothing lies below height 0; lowering would record a step that changes nothing.
        AtLowestHeight = true;
        EndOperation(true);
        return false;
    }
    const int32_t wanted = std::max(0, height + (left ? 1 : -1));
    // At the limit a warning is given and true is returned although nothing was applied. A test
    // does not enter here and goes on to the spreading.
    if (!test && wanted > kHeightLimit) {
        if (WarnHeightLimit) WarnHeightLimit();
        EndOperation(true);
        return true;
    }
    height = static_cast<int16_t>(wanted);
    // As in PaintTerrain: if the tiles around the corner fit already, marking them is enough;
    // otherwise the neighbours have to give way.
    if (AroundCornerCheck(e, false)) MarkTilesAround(e);
    else Work.push_back(e);
    Settle(e);
    const bool result = Spread(1, e, !test, false);
    if (result && !test) {
        StrokeOpen = true;
        Apply(kApplyRecorded | kApplyNewStep);
    }
    area_.SetCurrentTile(current);
    EndOperation(true);
    return result;
}

// ---- The corner height of the tile cut.

bool TTilePainter::SetCornerHeight(int16_t height, bool newStep, const Vector& corner) {
    // Sets an absolute height, where RaiseLower moves by one level. The caller decides whether
    // this starts an undo step, so several corners can share one.
    if (!CornerInsideArea(corner)) return false;
    CopyGrids();
    const int32_t e = CornerIndex(corner);
    bool changed = false;
    const bool free = CornerFree(e);
    if (free) {
        int16_t& at = HeightAt(e);
        changed = at != height;
        at = height;
    }
    // A corner already at this height is still queued, so the tiles around it are marked and
    // applied. A corner at a group is queued too and makes Spread fail.
    if (free && changed && AroundCornerCheck(e, false)) MarkTilesAround(e);
    else Work.push_back(e);
    Settle(e);
    const bool result = Spread(1, e, false, false);
    if (result) {
        StrokeOpen = true;
        Apply(kApplyRecorded | (newStep ? kApplyNewStep : 0));
    }
    EndOperation(true);
    return result;
}

// ---- E. Crossers.

void TTilePainter::TilesBesideEdge(const Vector& edge, Vector& first, Vector& second) const {
    // An edge midpoint has one coordinate at a multiple of 10. (15, 20) lies on a horizontal edge
    // between the tiles centred at (15, 15) and (15, 25); (20, 15) lies on a vertical one between
    // (15, 15) and (25, 15). The exact comparison needs points snapped to the grid.
    if (std::fmod(edge.x, 10.0f) != 0.0f) {
        first = Vector(edge.x, edge.y - 5.0f, 0.0f);
        second = Vector(edge.x, edge.y + 5.0f, 0.0f);
    } else {
        first = Vector(edge.x - 5.0f, edge.y, 0.0f);
        second = Vector(edge.x + 5.0f, edge.y, 0.0f);
    }
}

// The caller must have written the new code into the working grid first; this tests the tiles on
// both sides against it and puts oldCode back if one fails. With apply false the changed cells are
// kept, so a second edge can be added and both applied together.
bool TTilePainter::EdgeChange(int32_t edge, int16_t oldCode, const Vector& first, const Vector& second, bool apply,
                              bool test) {
    // At the border one side lies outside the area and gives -1. It is then skipped, and the other
    // tile alone decides.
    const int32_t a = CentreOfPoint(first), b = CentreOfPoint(second);
    if (a < 0 && b < 0) {
        PaintTestResult = 0;
        if (apply) link_.ChangedCells().clear();
        return false;
    }
    int32_t failing = -1;
    const Vector* failingPoint = nullptr;
    if (a >= 0 && (TileGroupedAt(a) || !TileFitsAtLevel(a))) failing = a, failingPoint = &first;
    else if (b >= 0 && (TileGroupedAt(b) || !TileFitsAtLevel(b))) failing = b, failingPoint = &second;
    if (failing >= 0) {
        link_.WorkingCodeGrid()[static_cast<size_t>(edge)] = oldCode;
        if (!test) {
            MarkerSet = true;
            Marker = *failingPoint;
        }
        PaintTestResult = 0;
        if (apply) link_.ChangedCells().clear();
        return false;
    }
    if (!test) {
        if (a >= 0 && a != b) MarkChanged(a);
        if (b >= 0) MarkChanged(b);
    }
    // An undo step starts only if no tile was placed in this stroke yet, so a crosser drawn across
    // many tiles is undone as a whole.
    if (apply && !test) Apply(kApplyRecorded | (link_.StrokeTiles().empty() ? kApplyNewStep : 0));
    if (apply) link_.ChangedCells().clear();
    return true;
}

// First tries the edge by itself. If that fails during a drag, it tries this edge together with
// the previous one, since the tileset may have a tile crossed from side to side but none where the
// crosser ends.
bool TTilePainter::PaintCrosser(const Vector& point, bool leftHeld, bool test) {
    if (!InsideArea(point)) {
        PaintTestResult = 0;
        return false;
    }
    CopyGrids();
    std::vector<int16_t>& code = link_.WorkingCodeGrid();
    const int32_t L = CodeRowLength();
    // For an edge midpoint one of the two numbers is odd. With a width of 4, (20, 15) gives 9 * 3
    // + 4 = 31.
    const int32_t k = L * Trunc(point.y / 5.0f) + Trunc(point.x / 5.0f);
    const bool kInside = k >= 0 && static_cast<size_t>(k) < code.size();
    const bool lastInside = LastEdge >= 0 && static_cast<size_t>(LastEdge) < code.size();
    bool ok = false;
    if (kInside) {
        // Both old codes are saved before anything is written, so a failed attempt can restore the
        // two edges below.
        const int16_t old = code[static_cast<size_t>(k)];
        const int16_t lastOld = lastInside ? code[static_cast<size_t>(LastEdge)] : -1;
        code[static_cast<size_t>(k)] = PaintIndex;
        Vector first, second;
        TilesBesideEdge(point, first, second);
        ok = EdgeChange(k, old, first, second, true, test);
        if (!ok && leftHeld && lastInside && LastEdge != k) {
            // Written again because the failed attempt has just restored the old code. Both edges
            // have to be in place before either is tested.
            code[static_cast<size_t>(k)] = PaintIndex;
            code[static_cast<size_t>(LastEdge)] = PaintIndex;
            // Not applied yet: the cells marked here wait until the previous edge has passed as
            // well, and the next call applies them together.
            if (EdgeChange(k, old, first, second, false, test)) {
                Vector lastFirst, lastSecond;
                TilesBesideEdge(LastEdgePoint, lastFirst, lastSecond);
                ok = EdgeChange(LastEdge, lastOld, lastFirst, lastSecond, true, test);
            }
        }
        if (!ok) {
            code[static_cast<size_t>(k)] = old;
            if (lastInside) code[static_cast<size_t>(LastEdge)] = lastOld;
        }
    }
    if (ok) {
        ClearMarker();
        PaintTestResult = 1;
    }
    // Discards cells marked by a first edge whose partner then failed.
    link_.ChangedCells().clear();
    // Remembered after failures and tests too. That is what lets the next edge of a drag be tried
    // together with one that did not fit alone.
    LastEdge = k;
    LastEdgePoint = point;
    return ok;
}

// ---- F. Tile groups.

bool TTilePainter::FootprintFits(int32_t width, int32_t rows, int32_t orientation, int32_t row, int32_t column,
                                 int32_t& firstRow, int32_t& lastRow, int32_t& firstColumn, int32_t& lastColumn,
                                 int32_t* grouped) const {
    // Stays -1 when the footprint leaves the area, so the caller can tell that from a tile of
    // another group in the way.
    if (grouped != nullptr) *grouped = -1;
    if (width <= 0 || rows <= 0 || column < 0 || row < 0 || column >= area_.Width || row >= area_.Height) return false;
    firstRow = lastRow = row;
    firstColumn = lastColumn = column;
    // The given tile is the anchor, and the block extends from it in a direction set by the
    // quarter turns. Two columns by three rows, turned once at row 5, column 5, cover rows 5 to 6
    // and columns 3 to 5. The double modulo brings negative turns into range: -1 becomes 3.
    switch (((orientation % 4) + 4) % 4) {
        case 0: lastColumn = column + width - 1; lastRow = row + rows - 1; break;
        case 1: lastRow = row + width - 1; firstColumn = column - rows + 1; break;
        case 2: firstColumn = column - width + 1; firstRow = row - rows + 1; break;
        default: firstRow = row - width + 1; lastColumn = column + rows - 1; break;
    }
    if (firstRow < 0 || firstColumn < 0 || lastRow >= area_.Height || lastColumn >= area_.Width) return false;
    const int32_t L = CodeRowLength();
    for (int32_t r = firstRow; r <= lastRow; ++r)
        for (int32_t c = firstColumn; c <= lastColumn; ++c)
            if (TileGroupedAt((2 * r + 1) * L + 2 * c + 1)) {
                if (grouped != nullptr) *grouped = (2 * r + 1) * L + 2 * c + 1;
                return false;
            }
    return true;
}

// Stamps the group's codes and heights into the working grids, checks the tiles just outside,
// spreads the result and then has the group placed. A test takes the same path without a marker or
// any placing.
bool TTilePainter::PaintGroup(const Vector& centre, bool left, bool ctrl, bool test) {
    TTileSet* set = area_.m_pTileSet;
    if (ChosenTile == nullptr || ChosenTile->m_pGroup == nullptr || !left || ctrl || set == nullptr ||
        !InsideArea(centre))
        return false;
    const TTileGroup& kit = *ChosenTile->m_pGroup;
    const int32_t o = ((GroupOrientation % 4) + 4) % 4;
    const int32_t width = kit.m_nColumns, rows = kit.m_nRows;
    if (width <= 0 || rows <= 0 || width > TTileGroup::kMaxSide || rows > TTileGroup::kMaxSide) return false;
    const int32_t ac = Trunc(centre.x / 10.0f), ar = Trunc(centre.y / 10.0f);
    // 1. The turned footprint inside the area, over no grouped tile.
    int32_t firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0, grouped = -1;
    if (!FootprintFits(width, rows, o, ar, ac, firstRow, lastRow, firstColumn, lastColumn, &grouped)) {
        // The designer is shown which tile of another group stands in the way.
        if (!test && grouped >= 0) SetMarkerAt(grouped);
        return false;
    }
    const int32_t L = CodeRowLength();
    // Spread reads these four members in its first group pass, so they must be set before it is
    // called.
    footRow_ = firstRow;
    footColumn_ = firstColumn;
    footWidth_ = lastColumn - firstColumn + 1;
    footHeight_ = lastRow - firstRow + 1;
    // 2. The base height from the tile under the point.
    const float step = set->m_fTransition;
    float base = 0.0f;
    if (const TAreaTile* under = area_.GetTile(ar, ac)) {
        int32_t sum = 0;
        if (under->m_pTileSetTile != nullptr)
            for (int16_t h : CornerHeightsOf(*under->m_pTileSetTile)) sum += h;
        // The tile's level plus the average of its own corner heights. Level 2 with corner heights
        // adding up to 4 gives 3 levels, or 15 units at a step of 5.
        base = static_cast<float>(under->m_nHeightLevel + sum / 4) * step;
    }
    base = static_cast<float>(Trunc(base));
    // Back to levels, since the height grid counts levels. A step of 0 gives level 0 and avoids
    // the division.
    const float baseLevels = step > 0.0f ? base / step : 0.0f;
    // 3. The stamp, from the last group cell to the first.
    CopyGrids();
    std::vector<int16_t>& code = link_.WorkingCodeGrid();
    const int32_t anchor = (2 * ar + 1) * L + 2 * ac + 1;
    auto inFootprint = [&](int32_t cell) {
        const int32_t r = (cell / L - 1) / 2, c = (cell % L - 1) / 2;
        return r >= firstRow && r <= lastRow && c >= firstColumn && c <= lastColumn;
    };
    bool ok = true;
    // Adjacent members share corners and edges. Where they disagree the one stamped last wins,
    // which is the member with the lower index.
    for (int32_t s = rows - 1; s >= 0 && ok; --s)
        for (int32_t c = width - 1; c >= 0 && ok; --c) {
            const size_t member = static_cast<size_t>(s * width + c);
            const TTileSetTile* tile = member < kit.m_lMembers.size() ? kit.m_lMembers[member] : nullptr;
            if (tile == nullptr) continue;
            int32_t dr = 0, dc = 0;
            // Turns the member's place in the group, at two code cells a tile. After one quarter
            // turn the group's columns run up the rows and its rows run to the left, the same
            // extents FootprintFits has tested.
            switch (o) {
                case 0: dr = 2 * s; dc = 2 * c; break;
                case 1: dr = 2 * c; dc = -2 * s; break;
                case 2: dr = -2 * s; dc = -2 * c; break;
                default: dr = -2 * c; dc = 2 * s; break;
            }
            const int32_t cell = anchor + dr * L + dc;
            const std::array<int16_t, 8> ring = RingOf(*set, *tile);
            const std::array<int16_t, 4> heights = CornerHeightsOf(*tile);
            std::vector<std::pair<int32_t, int16_t>> changedEdges;
            for (int i = 0; i < 8; ++i) {
                const int32_t at = cell + kAround[i][0] * L + kAround[i][1];
                // Each quarter turn shifts the ring by two places. With o = 1 the top-left
                // position takes the tile's top-right code, as in a turn to the left.
                const int16_t value = ring[static_cast<size_t>((i + 2 * o) % 8)];
                int16_t& slot = code[static_cast<size_t>(at)];
                if (i % 2 == 0) {
                    const float sum = static_cast<float>(heights[static_cast<size_t>((i / 2 + o) % 4)]) + baseLevels;
                    int16_t& height = HeightAt(at);
                    const bool changed = slot != value || static_cast<float>(height) != sum;
                    slot = value;
                    height = static_cast<int16_t>(Trunc(sum));
                    // Only corners that really change are queued for spreading, the highest first,
                    // but all of them are settled so that the group's shape holds.
                    if (changed) InsertByHeight(at);
                    Settle(at);
                } else if (slot != value) {
                    // The old code is kept, and the neighbour beyond is tested later, once the
                    // whole ring is written; its match depends on the corners too.
                    changedEdges.emplace_back(at, slot);
                    slot = value;
                }
            }
            // Settling the centre exempts the group's own tiles from the fit test in
            // AroundCornerCheck.
            Settle(cell);
            for (const auto& [edge, old] : changedEdges) {
                // Mirrors the centre across the edge to reach the tile beyond: centre 32 and edge
                // 33 give 34.
                const int32_t beyond = cell + 2 * (edge - cell);
                const int32_t R = beyond / L, C = beyond % L;
                const bool beyondInside = CellInside(area_, beyond);
                // Another tile of the same footprint gets its codes from the stamp, so it needs no
                // match of its own.
                if (beyondInside && inFootprint(beyond)) continue;
                if (beyondInside && TileGroupedAt(beyond)) {
                    ok = false;
                    break;
                }
                if (!beyondInside) continue;
                const Vector point(5.0f * static_cast<float>(C), 5.0f * static_cast<float>(R), 0.0f);
                // The neighbour stays an ordinary tile and must have a match for its changed edge;
                // if it has none, the group cannot stand here.
                if (!CanMatchTileAt(beyond, point)) {
                    code[static_cast<size_t>(edge)] = old;
                    if (!test) SetMarkerAt(beyond);
                    ok = false;
                    break;
                }
                MarkChanged(beyond);
            }
        }
    // 4. The spreading from the footprint's first corner.
    if (ok) ok = Spread(1, 2 * firstRow * L + 2 * firstColumn, !test, true);
    // 5. The group placed, and the changed tiles applied into its step.
    if (ok && !test && PlaceGroup) {
        // PlaceGroup is called before EndOperation, which empties the changed cells it may still
        // need. The position passed is the centre of the anchor tile at the base height.
        area_.SetCurrentTile(ChosenTile);
        PlaceGroup(ar, ac, o, Vector(10.0f * ac + 5.0f, 10.0f * ar + 5.0f, base));
    }
    EndOperation(true);
    return ok;
}

// ---- A pasted block of tiles.

bool TTilePainter::BlockFits(int32_t width, int32_t rows, int32_t turns, const Vector& centre) const {
    // Tests the place only: size, borders and grouped tiles. Whether the neighbouring tiles can
    // match is found out by StampBlock. Note that x gives the column and y the row.
    if (width > 32 || rows > 32) return false;
    int32_t firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    return FootprintFits(width, rows, turns, Trunc(centre.y / 10.0f), Trunc(centre.x / 10.0f), firstRow, lastRow,
                         firstColumn, lastColumn);
}

// Works like PaintGroup, but every tile brings its own orientation and height. The turns move the
// tiles within the block and are not added to their orientations. The centres are not settled, so
// Spread tests the block's own tiles for a match as well.
bool TTilePainter::StampBlock(const std::vector<TBlockTile>& tiles, int32_t width, int32_t rows, int32_t turns,
                              int32_t row, int32_t column, float base, const std::function<void()>& placed) {
    TTileSet* set = area_.m_pTileSet;
    const int32_t o = ((turns % 4) + 4) % 4;
    int32_t firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    if (set == nullptr || !FootprintFits(width, rows, o, row, column, firstRow, lastRow, firstColumn, lastColumn))
        return false;
    footRow_ = firstRow;
    footColumn_ = firstColumn;
    footWidth_ = lastColumn - firstColumn + 1;
    footHeight_ = lastRow - firstRow + 1;
    const float step = set->m_fTransition;
    CopyGrids();
    std::vector<int16_t>& code = link_.WorkingCodeGrid();
    const int32_t L = CodeRowLength();
    const int32_t anchor = (2 * row + 1) * L + 2 * column + 1;
    auto inFootprint = [&](int32_t cell) {
        const int32_t r = (cell / L - 1) / 2, c = (cell % L - 1) / 2;
        return r >= firstRow && r <= lastRow && c >= firstColumn && c <= lastColumn;
    };
    bool ok = true;
    for (size_t j = 0; j < tiles.size() && ok; ++j) {
        const TBlockTile& entry = tiles[j];
        // An empty entry is a hole in the block; the ground there stays subject to the spreading.
        if (entry.Tile == nullptr) continue;
        // Entries are stored row by row. The division is sound because FootprintFits has refused a
        // width of 0, and entries beyond the last row are ignored.
        const int32_t s = static_cast<int32_t>(j) / width, c = static_cast<int32_t>(j) % width;
        if (s >= rows) break;
        int32_t dr = 0, dc = 0;
        switch (o) {
            case 0: dr = 2 * s; dc = 2 * c; break;
            case 1: dr = 2 * c; dc = -2 * s; break;
            case 2: dr = -2 * s; dc = -2 * c; break;
            default: dr = -2 * c; dc = 2 * s; break;
        }
        const int32_t cell = anchor + dr * L + dc;
        const int32_t turn = ((entry.Orientation % 4) + 4) % 4;
        const std::array<int16_t, 8> ring = RingOf(*set, *entry.Tile);
        const std::array<int16_t, 4> heights = CornerHeightsOf(*entry.Tile);
        // Whole levels from the block's base and the tile's own height: base 5 and Z 5 at a step
        // of 5 give level 2.
        const int32_t levels = step > 0.0f ? Trunc((base + entry.Z) / step) : 0;
        std::vector<std::pair<int32_t, int16_t>> changedEdges;
        for (int i = 0; i < 8; ++i) {
            const int32_t at = cell + kAround[i][0] * L + kAround[i][1];
            const int16_t value = ring[static_cast<size_t>((i + 2 * turn) % 8)];
            int16_t& slot = code[static_cast<size_t>(at)];
            if (i % 2 == 0) {
                const int32_t sum = heights[static_cast<size_t>((i / 2 + turn) % 4)] + levels;
                int16_t& height = HeightAt(at);
                // Tested before the two values are overwritten; afterwards the comparison could no
                // longer show a difference.
                const bool changed = slot != value || height != sum;
                slot = value;
                height = static_cast<int16_t>(sum);
                if (changed) InsertByHeight(at);
                Settle(at);
            } else if (slot != value) {
                changedEdges.emplace_back(at, slot);
                slot = value;
            }
        }
        for (const auto& [edge, old] : changedEdges) {
            const int32_t beyond = cell + 2 * (edge - cell);
            if (!CellInside(area_, beyond) || inFootprint(beyond)) continue;
            if (TileGroupedAt(beyond)) {
                ok = false;
                break;
            }
            const Vector point(5.0f * static_cast<float>(beyond % L), 5.0f * static_cast<float>(beyond / L), 0.0f);
            if (!CanMatchTileAt(beyond, point)) {
                code[static_cast<size_t>(edge)] = old;
                SetMarkerAt(beyond);
                ok = false;
                break;
            }
            MarkChanged(beyond);
        }
    }
    if (ok) ok = Spread(1, 2 * row * L + 2 * column, true, true);
    // The callback has to place the tiles and use the changed cells now, because EndOperation
    // empties them.
    if (ok && placed) placed();
    EndOperation(true);
    return ok;
}

// ---- Applying the changed tiles.

TTileDescriptor TTilePainter::OwnDescriptor(const TAreaTile& tile) const {
    // Builds what a placed tile offers in the layout DescriptorAt uses for what is wanted, so that
    // the two can be compared as a whole. Heights are the tile's own and do not include its level.
    TTileDescriptor own{};
    if (tile.m_pTileSetTile == nullptr || area_.m_pTileSet == nullptr) {
        // Cannot equal a wanted descriptor: relative to their own average, four corners never all
        // lie at -1.
        own.fill(-1);
        return own;
    }
    const int32_t o = ((tile.m_nOrientation % 4) + 4) % 4;
    const std::array<int16_t, 8> ring = RingOf(*area_.m_pTileSet, *tile.m_pTileSetTile);
    const std::array<int16_t, 4> heights = CornerHeightsOf(*tile.m_pTileSetTile);
    std::array<int16_t, 8> turned{};
    for (int i = 0; i < 8; ++i) turned[static_cast<size_t>(i)] = ring[static_cast<size_t>((i + 2 * o) % 8)];
    for (int j = 0; j < 4; ++j) {
        own[static_cast<size_t>(2 * j)] = turned[static_cast<size_t>(2 * j)];
        own[static_cast<size_t>(2 * j + 1)] = heights[static_cast<size_t>((j + o) % 4)];
    }
    own[8] = turned[1];
    own[9] = turned[3];
    own[10] = turned[5];
    own[11] = turned[7];
    return own;
}

// Adds the tile's doors and sounds in world coordinates. ApplyChanges calls it before and after a
// change, which gives the lists of old and new ones.
void TTilePainter::CollectTileObjects(int32_t row, int32_t column, std::vector<TWorldTileDoor>& doors,
                                      std::vector<TWorldTileSound>& sounds) const {
    if (row < 0 || column < 0 || row >= area_.Height || column >= area_.Width) return;
    const TAreaTile* tile = area_.GetTile(row, column);
    if (tile == nullptr || tile->m_pTileSetTile == nullptr) return;
    const int32_t o = ((tile->m_nOrientation % 4) + 4) % 4;
    const float step = area_.m_pTileSet != nullptr ? area_.m_pTileSet->m_fTransition : 0.0f;
    // A quaternion takes half the angle, so each quarter turn adds 45 degrees here.
    const float half = 0.5f * static_cast<float>(o) * static_cast<float>(M_PI / 2.0);
    const Quaternion turn(std::cos(half), 0.0f, 0.0f, std::sin(half));
    const Vector offset(10.0f * column + 5.0f, 10.0f * row + 5.0f, static_cast<float>(tile->m_nHeightLevel) * step);
    for (const TTileDoor* door : tile->m_pTileSetTile->m_lDoors) {
        if (door == nullptr) continue;
        TWorldTileDoor world;
        world.m_nType = door->m_nType;
        // Turned about the tile's centre first, then moved to the tile. A door at (5, 0, 0) on a
        // tile turned once, in row 1, column 2, lands at (25, 20) on the ground.
        const Vector at = Quaternion::Rotate(turn, Vector(door->m_fX, door->m_fY, door->m_fZ)) + offset;
        world.m_fX = at.x, world.m_fY = at.y, world.m_fZ = at.z;
        world.m_qOrientation = Quaternion::Multiply(turn, door->m_qOrientation);
        // The lists gather from several tiles, and an equal entry is added once only.
        if (std::none_of(doors.begin(), doors.end(), [&](const TWorldTileDoor& d) { return d.Equals(world); }))
            doors.push_back(world);
    }
    for (const TTileSound* sound : tile->m_pTileSetTile->m_lSounds) {
        if (sound == nullptr) continue;
        TWorldTileSound world;
        world.m_nType = sound->m_nType;
        const Vector at = Quaternion::Rotate(turn, Vector(sound->m_fX, sound->m_fY, sound->m_fZ)) + offset;
        world.m_fX = at.x, world.m_fY = at.y, world.m_fZ = at.z;
        if (std::none_of(sounds.begin(), sounds.end(), [&](const TWorldTileSound& d) { return d.Equals(world); }))
            sounds.push_back(world);
    }
}

// Index i runs over the group row by row, and the switch turns it in the same way as
// FootprintFits. Places outside the area are passed over by CollectTileObjects.
void TTilePainter::CollectFootprint(int32_t columns, int32_t rows, int32_t orientation, int32_t column, int32_t row,
                                    std::vector<TWorldTileDoor>& doors, std::vector<TWorldTileSound>& sounds) const {
    const int32_t o = ((orientation % 4) + 4) % 4;
    if (columns <= 0 || rows <= 0) return;
    for (int32_t i = 0; i < columns * rows; ++i) {
        int32_t c = column, r = row;
        switch (o) {
            case 0: c += i % columns; r += i / columns; break;
            case 1: c -= i / columns; r += i % columns; break;
            case 2: c -= i % columns; r -= i / columns; break;
            default: c += i / columns; r -= i % columns; break;
        }
        CollectTileObjects(r, c, doors, sounds);
    }
}

// Replaces the area's tiles in the changed cells by ones that match the working grids. A tile that
// differs only in level is moved, and others are chosen anew among the tileset's candidates. The
// flags decide whether this is recorded for undo and whether it opens a new step.
void TTilePainter::ApplyChanges(int32_t flags, std::vector<TWorldTileDoor>& oldDoors,
                                std::vector<TWorldTileDoor>& newDoors, std::vector<TWorldTileSound>& oldSounds,
                                std::vector<TWorldTileSound>& newSounds) {
    TTileSet* set = area_.m_pTileSet;
    if (set == nullptr || area_.Width == 0) return;
    bool newStep = (flags & kApplyNewStep) != 0;
    const bool noUndo = (flags & kApplyRecorded) == 0;
    const int32_t L = CodeRowLength();
    const float step = set->m_fTransition;
    // Works on a copy in ascending order, so the cells are handled row by row and no cell twice,
    // whatever happens to the link's list meanwhile.
    std::vector<int32_t> cells = link_.ChangedCells();
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    std::vector<TAreaTile*>& stroke = link_.StrokeTiles();
    for (const int32_t cell : cells) {
        const int32_t row = (cell / L - 1) / 2, column = (cell % L - 1) / 2;
        if (cell < 0 || row < 0 || column < 0 || row >= area_.Height || column >= area_.Width) continue;
        CollectTileObjects(row, column, oldDoors, oldSounds);
        TAreaTile* placed = area_.GetTile(row, column);
        // Grouped tiles are kept out of the level-only path, and a place without a tile has
        // nothing to move.
        const bool loose = placed != nullptr && placed->m_pGroup == nullptr;
        int32_t m = 0;
        const TTileDescriptor wanted = WantedDescriptor(row, column, m);
        const Vector point(10.0f * column + 5.0f, 10.0f * row + 5.0f, static_cast<float>(m) * step);
        // The tile already has the right codes and shape, and just stands at the wrong level.
        // Moving it keeps the tile, where the other branch could pick a different one.
        if (loose && OwnDescriptor(*placed) == wanted && m != placed->m_nHeightLevel) {
            // Only the height differs: the tile moves one level at a time.
            while (placed->m_nHeightLevel != m) {
                const bool raise = placed->m_nHeightLevel < m;
                if (noUndo) {
                    if (raise) area_.RaiseTile(placed, nullptr);
                    else area_.LowerTile(placed, nullptr);
                } else {
                    // From level 0 to 2 this runs twice. The first call may open the undo step,
                    // and the second has to join it, so the flag is dropped after use.
                    area_.ChangeTileHeight(placed, raise, newStep);
                    newStep = false;
                }
            }
        } else {
            set->FindCandidates(wanted);
            // Without a candidate the old tile stays where it is.
            if (set->GetCandidateCount() != 0) {
                const auto inStroke = std::find(stroke.begin(), stroke.end(), placed);
                // The first replacement of a new step picks the tile itself, records the placing
                // in an action of its own and stamps the codes. The flag is then cleared, so the
                // remaining cells take the branches below and join this step.
                if (newStep && !noUndo) {
                    int32_t orientation = 0;
                    TTileSetTile* chosen = set->RandomCandidate(orientation);
                    area_.SetCurrentTile(chosen);
                    auto* action = new TUserAction;
                    area_.PlaceTile(row, column, point, orientation, action);
                    area_.StampTileCodes(row * area_.Width + column, area_.GetTile(row, column));
                    area_.RecordAction(action);
                    newStep = false;
                    if (TAreaTile* now = area_.GetTile(row, column)) stroke.push_back(now);
                } else if (placed != nullptr && inStroke != stroke.end()) {
                    // The tile was already placed during this stroke, so it is not entered a
                    // second time. The stroke's pointer must be renewed to the tile now standing
                    // there, or the next search would miss it.
                    area_.ReplaceTileDirect(row, column, point);
                    *inStroke = area_.GetTile(row, column);
                } else if (noUndo) {
                    area_.PlaceNewTile(row, column, point);
                } else if (placed == nullptr || placed->m_pGroup == nullptr) {
                    // A tile first touched by a running stroke is replaced within that stroke and
                    // then remembered, so that passing over it again takes the branch above. Tiles
                    // of a group are left alone.
                    area_.ReplaceTileInStroke(row, column, -1, point);
                    if (TAreaTile* now = area_.GetTile(row, column)) stroke.push_back(now);
                }
            }
        }
        CollectTileObjects(row, column, newDoors, newSounds);
    }
}
