// The ground outline of a polygon: each corner dropped onto the ground below
// it and the points along the edges where the ground steps up or down.
#include <cmath>

#include "module/scenesegmenthit.h"
#include "objects/polygon.h"
#include "veyra/scene/hitinfo.h"

namespace {

constexpr float kCastFloor = -10.0f;      // every cast ends at this height
constexpr float kCastAbove = 1.0f;        // casts start this far above the known height
constexpr float kRaiseOnMiss = 25.0f;     // a miss is tried once more from this much higher
constexpr float kGroundLift = 0.025f;     // outline points float this far above the ground
constexpr float kStepThreshold = 0.2f;    // smaller height changes along an edge add no point
// Edge samples are one unit apart; longer edges than any area can hold are
// sampled over this length only, so that damaged corners cannot stall the view.
constexpr int kMaxEdgeSamples = 4096;

enum CastResult { kMissed = 0, kGround = 1, kObject = 2 };

// A cast that looks through engine objects: each object hit joins the query's
// ignore list and the cast runs again (for a corner, on from the hit point);
// a miss runs the same once more from higher up.
int GroundCast(Scene* scene, CHitInfo* query, const Vector& start, const Vector& end, bool fromHitPoint) {
    Vector from = start;
    int result = kMissed;
    for (int pass = 0; pass < 2; ++pass) {
        Vector hit;
        result = SceneSegmentHit(scene, from, end, &hit, query);
        while (result == kObject) {
            CVeyObject* object = query->hitObject.Get();
            // An object that is hit although ignored would be hit for ever.
            if (object == nullptr || query->excluded.IndexOf(object) >= 0) return kObject;
            query->excluded.Add(object);
            if (fromHitPoint) from = hit;
            result = SceneSegmentHit(scene, from, end, &hit, query);
        }
        if (result != kMissed) return result;
        from = start;
        from.z += kRaiseOnMiss;
    }
    return result;
}

}  // namespace

void TKRPolygon::ComputeGroundOutline(Scene* scene, CHitInfo* query) {
    if (query == nullptr) return;
    query->mode = 0;
    const List<CVeyObject*> keptIgnoreList = query->excluded;
    ClearPointList(GroundOutline);

    const int last = Vertices.count - 1;
    for (int i = 0; i < Vertices.count; ++i) {
        Vector& corner = *Vertices[i];
        const Vector& next = *Vertices[NextIndex(i, 0, last)];
        auto* point = new Vector(corner);
        const float x = Position.x + corner.x;
        const float y = Position.y + corner.y;
        if (GroundCast(scene, query, {x, y, corner.z + kCastAbove}, {x, y, kCastFloor}, true) == kGround)
            point->z = query->hitPoint.z + kGroundLift;
        GroundOutline.Add(point);
        corner.z = point->z;

        float height = query->hitPoint.z;
        const float length = Distance2D(corner, next);
        if (!(length > 0.0f)) continue;
        for (int sample = 1; sample < kMaxEdgeSamples && static_cast<float>(sample) < length; ++sample) {
            const float t = static_cast<float>(sample) / length;
            const float px = corner.x + t * (next.x - corner.x);
            const float py = corner.y + t * (next.y - corner.y);
            query->Reset();
            const Vector top{Position.x + px, Position.y + py, height + kCastAbove};
            const Vector bottom{Position.x + px, Position.y + py, kCastFloor};
            if (GroundCast(scene, query, top, bottom, false) != kGround) continue;
            const float ground = query->hitPoint.z;
            if (!(std::fabs(ground - height) > kStepThreshold)) continue;
            GroundOutline.Add(new Vector(px, py, ground + kGroundLift));
            height = ground + kGroundLift;
        }
    }

    query->excluded.SetCount(0);
    query->excluded = keptIgnoreList;
}
