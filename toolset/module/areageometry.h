// World geometry of an area's tile grid: its extent, and the snapping of world
// points to tile centres, corners and edge midpoints. Tiles are 10 x 10 units;
// tile (column c, row r) covers x 10c..10c+10 and y 10r..10r+10.
#pragma once

#include "veymath/vector.h"

inline constexpr int kTileWorldSize = 10;

int AreaWorldWidth(int columns);
int AreaWorldHeight(int rows);
int AreaWorldOriginX();
int AreaWorldOriginY();

// The centre of the tile holding (x, y), z 0. Coordinates are truncated toward
// zero first, so a negative coordinate snaps to the centre on the negative side.
Vector SnapToTileCentre(float x, float y);
// The corner of the tile centred at `centre` on the point's side, z 0; a
// remainder of exactly 5 goes to the upper corner.
Vector SnapPointToTile(const Vector& point, const Vector& centre);
// The midpoint of the edge of the tile centred at `centre` nearest to the
// point, or the fallback's x and y when the point lies within 2.5 of the centre
// on both axes; z 0. When the point is as far off in x as in y, the left or
// right edge wins.
Vector SnapPointToTileEdge(const Vector& point, const Vector& fallback, const Vector& centre);
// Whether the coordinate lies on a tile boundary (within 0.01).
bool IsOnTileBoundary(float coordinate);
