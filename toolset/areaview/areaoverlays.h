// The overlays the area view draws over its rendered scene each frame: the tile
// grid, tile and edge cursors, selected-tile and object boxes, the rubber band,
// trigger and encounter outlines, direction arrows, the listener symbol and
// sound radii. Each helper refills a vertex buffer of its own, made once.
// World units: a tile is 10 x 10, z points up. Colours are r, g, b from 0 to 1.
// Line width is state shared by every view: the boxes, the grid and the rubber
// band leave it at 2.0, the outlines, shapes and spheres at 1.0, and the
// selected-tile box draws with whatever width is current.
#pragma once

#include <vector>

#include "veymath/quaternion.h"
#include "veymath/vector.h"

class Scene;
class TAreaTile;
class TKRPolygon;
struct CHitInfo;

// Red grid lines at z 0.005 over columns x rows tiles from the origin: the
// border, then with innerLines a line at every column and row start.
void DrawTileGrid(int innerLines, int columns, int rows, int originX, int originY);

// A 10 x 10 box over the tile centred at (x, y) from z to z + height, green when
// valid, red otherwise.
void DrawTileCursor(float x, float y, float z, float height, int valid);
// The same box where a paint failed: yellow when not valid, so that it stands out from the red
// grid and the red cursor.
void DrawTileMarker(float x, float y, float z, float height, int valid);
// A box around a snapped point: 10 wide along an axis on which the point lies on
// a tile boundary, 5 wide otherwise.
void DrawEdgeCursor(float x, float y, float z, float height, int valid);

// A blue 10 x 10 box over the tile centred at (x, y).
void DrawSelectedTileBox(int x, int y, int z, float height);
void DrawSelectedTileBoxes(const std::vector<TAreaTile*>& tiles, float height);

// The outline of a box given in the frame of an object at position/orientation.
void DrawObjectBox(const Vector& boxMinimum, const Vector& boxMaximum, const Vector& position,
                   const Quaternion& orientation, const Vector& colour);
void DrawSelectionBox(const Vector& boxMinimum, const Vector& boxMaximum, const Vector& position,
                      const Quaternion& orientation);

// The green selection box between two ground points, its sides along the
// direction `angleDegrees` about z, raised until its top edges clear the scene.
void DrawRubberBandBox(const Vector& start, const Vector& end, float angleDegrees, Scene* scene, CHitInfo* query);
// The top edges are raised by 2 at most this many times each.
inline constexpr int kRubberBandMaxRaises = 256;

// A trigger's or encounter's outline: while it is being drawn its vertices and
// the segment from the last one to the current point, otherwise its
// ground-following outline.
void DrawPolygonOutline(const TKRPolygon* polygon, const Vector& position, const Quaternion& orientation,
                        const Vector& currentPoint, const Vector& colour, int beingDrawn);
// A shape of points in its own z = 0 plane, scaled (y, then x), turned and
// moved; one closed loop, or separate segments of point pairs.
void DrawOutlineShape(const Vector* points, int count, bool closed, const Vector& position,
                      const Quaternion& orientation, const Vector& colour, float scaleY, float scaleX);
void DrawDirectionArrow(const Vector& position, const Quaternion& orientation, const Vector& colour, float length,
                        float width);
void DrawListenerMarker(const Vector& position, const Quaternion& orientation, const Vector& colour, float scaleY,
                        float scaleX);
// A ground circle and a point sphere of the radius around the centre.
void DrawRadiusSphere(const Vector& centre, float radius, const Vector& colour);

// The shape tables: the arrow along +y (7 points, closed) and the listener
// symbol (16 points, 8 segments).
inline constexpr int kDirectionArrowPoints = 7;
inline constexpr int kListenerMarkerPoints = 16;
const Vector* DirectionArrowPoints();
const Vector* ListenerMarkerPoints();
// One shape point as drawn: scaled, turned and moved.
Vector OutlineShapePoint(const Vector& point, const Vector& position, const Quaternion& orientation, float scaleY,
                         float scaleX);
