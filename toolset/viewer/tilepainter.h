// Painting on an area's tile grid without a window: terrain onto tile corners (by a press and
// by dragging), raising and lowering corners, crossers onto tile edges and whole tile groups.
// Each operation works on the viewer's working copies of the area's code and height grids,
// spreads the change ring by ring through the tileset's rules until every tile fits, and hands
// the changed tiles to the viewer's tile application. A test run only finds out whether the
// operation would succeed and changes nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "module/area.h"
#include "module/areaviewerlink.h"
#include "module/tileset.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

class TAreaTile;
class TTileSetTile;

// Tile doors and tile sounds in world terms are kept as the tileset's own records, compared by
// the tileset's comparison.
using TWorldTileDoor = TTileDoor;
using TWorldTileSound = TTileSound;

class TTilePainter {
public:
    static constexpr int32_t kHeightLimit = 32;

    TTilePainter(TArea& area, TAreaViewerLink& link);

    // ---- The operations; each returns true on success. Points are already snapped: corners for
    // terrain and heights, edge midpoints for crossers, tile centres for groups.
    bool PaintTerrain(const Vector& corner, bool left, bool ctrl, bool test);
    // One move of a terrain drag; nothing when no paint index is set.
    void DragTerrain(const Vector& corner);
    bool RaiseLower(const Vector& corner, bool left, bool shift, bool ctrl, bool test);
    bool PaintCrosser(const Vector& edge, bool leftHeld, bool test);
    bool PaintGroup(const Vector& centre, bool left, bool ctrl, bool test);
    // A pasted block: its tiles row by row over `width` columns, laid out by the quarter turns
    // from the anchor cell like a group. Fits when the turned footprint lies inside the area over
    // no grouped tile.
    struct TBlockTile {
        const TTileSetTile* Tile = nullptr;  // not owned
        int32_t Orientation = 0;
        float Z = 0.0f;  // the height offset in world units
    };
    bool BlockFits(int32_t width, int32_t rows, int32_t turns, const Vector& centre) const;
    // Stamps the block at the anchor cell and base height and spreads from the anchor's corner;
    // on success `placed` runs while the changed cells are still listed.
    bool StampBlock(const std::vector<TBlockTile>& tiles, int32_t width, int32_t rows, int32_t turns, int32_t row,
                    int32_t column, float base, const std::function<void()>& placed);
    // The corner to an absolute height (the tile cut): applied with or without a new step.
    bool SetCornerHeight(int16_t height, bool newStep, const Vector& corner);

    // ---- Grid helpers on the working copies.
    void CopyGrids();
    int32_t CodeRowLength() const { return 2 * area_.Width + 1; }
    int32_t CornerIndex(const Vector& corner) const;
    bool CornerFree(int32_t corner) const;
    bool TileFits(int32_t centre) const;         // heights relative to their average
    bool TileFitsAtLevel(int32_t centre) const;  // heights relative to the centre's level
    bool CanMatchTileAt(int32_t centre, const Vector& point) const;
    bool TileGroupedAt(int32_t centre) const;
    int16_t& HeightAt(int32_t corner);
    void MarkTilesAround(int32_t corner);
    void MarkChanged(int32_t centre);
    void Settle(int32_t cell);
    bool Settled(int32_t cell) const;
    // Runs the spreading from the origin corner; false when some tile does not fit.
    bool Spread(int32_t depth, int32_t origin, bool mark, bool group);
    void SetMarkerAt(int32_t cell);
    void ClearMarker() { MarkerSet = false; }
    // The tile application: the descriptor a placed tile has in its orientation.
    TTileDescriptor OwnDescriptor(const TAreaTile& tile) const;
    // The wanted descriptor of the tile from the working grids, heights relative to their average m.
    TTileDescriptor WantedDescriptor(int32_t row, int32_t column, int32_t& average) const;

    // Places the changed tiles into the area (ascending), the old and new tile doors and
    // sounds collected around each change.
    void ApplyChanges(int32_t flags, std::vector<TWorldTileDoor>& oldDoors, std::vector<TWorldTileDoor>& newDoors,
                      std::vector<TWorldTileSound>& oldSounds, std::vector<TWorldTileSound>& newSounds);
    // The doors and sounds of the placed tile at (row, column) in world terms, appended unless
    // an equal one is already there.
    void CollectTileObjects(int32_t row, int32_t column, std::vector<TWorldTileDoor>& doors,
                            std::vector<TWorldTileSound>& sounds) const;
    // The same over a group footprint, cell by cell in the order of the orientation.
    void CollectFootprint(int32_t columns, int32_t rows, int32_t orientation, int32_t column, int32_t row,
                          std::vector<TWorldTileDoor>& doors, std::vector<TWorldTileSound>& sounds) const;

    // ---- What the viewer installs.
    // Applies the changed tiles (TAreaViewerLink::ApplyTileChanges by default).
    std::function<void(int32_t flags)> Apply;
    // The height-limit warning.
    std::function<void()> WarnHeightLimit;
    // Places the chosen group at the anchor (its doors and sounds reconciled) and applies the
    // changed tiles into that step.
    std::function<void(int32_t row, int32_t column, int32_t orientation, const Vector& position)> PlaceGroup;

    // ---- State.
    int16_t PaintIndex = -1;
    TTileSetTile* ChosenTile = nullptr;  // not owned; kind 0
    int32_t GroupOrientation = 0;
    int32_t PaintTestResult = 1;
    // The last raise or lower was refused because the corner already lies at height 0.
    bool AtLowestHeight = false;
    bool MarkerSet = false;
    Vector Marker;
    bool StrokeOpen = false;
    int32_t LastEdge = -1;
    Vector LastEdgePoint;
    std::vector<int32_t> Work, Settle_, Neighbours;

private:
    // `grouped`, when given, takes the centre cell of the first grouped tile the footprint covers
    // (-1 when it covers none).
    bool FootprintFits(int32_t width, int32_t rows, int32_t orientation, int32_t row, int32_t column,
                       int32_t& firstRow, int32_t& lastRow, int32_t& firstColumn, int32_t& lastColumn,
                       int32_t* grouped = nullptr) const;
    bool EdgeChange(int32_t edge, int16_t oldCode, const Vector& first, const Vector& second, bool apply, bool test);
    void TilesBesideEdge(const Vector& edge, Vector& first, Vector& second) const;
    bool InsideArea(const Vector& point) const;
    bool CornerInsideArea(const Vector& point) const;
    int32_t CentreOfPoint(const Vector& point) const;
    bool AroundCornerCheck(int32_t corner, bool mark);
    void ClearCrossersAround(int32_t corner);
    void InsertByHeight(int32_t corner);
    void SettleRing(int32_t depth, int32_t origin);
    const TTileDescriptor DescriptorAt(int32_t centre, int32_t relativeTo) const;
    void EndOperation(bool emptySettled);

    TArea& area_;
    TAreaViewerLink& link_;
    // The group footprint of the first spreading pass: its first corner and turned size.
    int32_t footRow_ = 0, footColumn_ = 0, footWidth_ = 0, footHeight_ = 0;
};
