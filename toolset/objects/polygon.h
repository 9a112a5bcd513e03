// The placed-object base of triggers and encounters: a corner list on the
// ground instead of a model, with an outline fitted to the scene by ray casts,
// the box around that outline, point-in-polygon and winding tests, and the
// repair of a corner list whose edges cross.
#pragma once

#include <cstdint>

#include "objects/placedbase.h"
#include "veylist/list.h"
#include "veymath/vector.h"

struct CHitInfo;

class TKRPolygon : public TKRBase {
public:
    TKRPolygon();
    explicit TKRPolygon(Scene* scene);
    TKRPolygon(Scene* scene, float w, float x, float y, float z, float positionX, float positionY, float positionZ);
    // Copies the source (when given), then updates the bounding box.
    explicit TKRPolygon(const TKRPolygon* source);
    ~TKRPolygon() override;

    // A polygon has no scene object.
    void RebuildModel() override {}
    CVeyObject* CreateModel(CExoStringList*, CExoStringList*) override { return nullptr; }
    // The ground outline's box, padded by 0.025 in x and y; an empty outline keeps the bounds.
    void UpdateBoundingBox() override;
    // The kinds read and write their own fields.
    void SaveGIT(CResGFF*, CResStruct*, CResStruct*, CResGFF*) override {}
    void LoadGIT(CResGFF*, CResStruct*, CResStruct*, CResGFF*) override {}
    // Stores the flag only.
    void SetVisible(bool visible) override { Visible = visible ? 1 : 0; }

    // Scene, visible flag, order, position, orientation, both point lists and
    // both bounds corners.
    void CopyFrom(const TKRPolygon& source);
    // CopyPlacement, order and visible flag, then appends copies of the source's
    // points to the (fresh, empty) own lists.
    void AssignGeometry(const TKRPolygon& source);
    // The ground outline becomes a copy of the vertices.
    void ResetWorkingPoints();
    // ComputeGroundOutline, then UpdateBoundingBox.
    void UpdateGroundOutline(Scene* scene, CHitInfo* query);
    // Sets every corner's height from the ground below it and fills the ground
    // outline with the corners and the points along the edges where the ground
    // height changes by more than 0.2. The query's ignore list is put back.
    // Without a query nothing changes.
    void ComputeGroundOutline(Scene* scene, CHitInfo* query);

    // Even-odd test in the x-y plane of a point against corners relative to origin.
    static bool ContainsPoint(const List<Vector*>& points, const Vector& origin, const Vector& point);
    // Whether the interior lies left of the first two edges (seen from above).
    bool IsCounterClockwise(const List<Vector*>* points) const;
    // Keeps the first point and reverses the order of the others.
    static void ReverseWinding(List<Vector*>& points);
    // Replaces the vertices with the outer boundary traced from the leftmost
    // corner, counter-clockwise. True when the trace closed and more than two
    // corners remain; a trace that does not close, or closes around no area,
    // leaves the corners as they were after the first duplicate removal.
    bool RemoveSelfIntersections();

    List<Vector*> Vertices;       // owned points; x and y relative to Position
    List<Vector*> GroundOutline;  // owned points; z is the ground height plus 0.025
    int32_t Order = 0;            // sequence among the area's polygons
    int32_t Visible = 0;          // whether the area view draws the polygon

protected:
    // What the kinds' constructors do with a blueprint (none: nothing): copy it, then reset
    // the working points and update the box.
    void StartFromTemplate(TKRTemplate* blueprint);
};

// Deletes every point and empties the list.
void ClearPointList(List<Vector*>& points);
// Deletes the last point when it is near the first, then every point near the
// one before it, scanning backwards; returns how many were deleted.
int RemoveDuplicatePoints(List<Vector*>& points);
// The crossing nearest to corner `edge` of that edge with another edge of the
// list, and the index of the crossed edge's end corner; -1 and (0, 0, 0) when
// there is none.
int FindNearestEdgeCrossing(Vector* crossing, const List<Vector*>& points, int edge);
// i + 1 when i < last, else first.
inline int NextIndex(int i, int first, int last) { return i < last ? i + 1 : first; }
float Distance2D(const Vector& a, const Vector& b);
// Within 0.02 of each other in both x and y.
bool PointsNear2D(const Vector& a, const Vector& b);
