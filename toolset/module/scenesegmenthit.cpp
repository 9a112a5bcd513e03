/*
 * Tests a segment against a scene and, while nothing is hit, repeats the test with the segment
 * shifted slightly in x and y, so at most five tests run and the first nonzero result is returned.
 */
#include "module/scenesegmenthit.h"

#include "veyra/scene/hitinfo.h"
#include "veyra/scene/scene.h"

namespace {

// The sideways nudges, tried in this order; each from the given end points.
constexpr float kNudges[4][2] = {{0.04f, 0.1f}, {-0.1f, -0.04f}, {0.04f, -0.1f}, {-0.04f, 0.1f}};

int HitAlong(Scene* scene, const Vector& start, const Vector& end, Vector* hit, CHitInfo* query) {
    const float from[3] = {start.x, start.y, start.z};
    const float to[3] = {end.x, end.y, end.z};
    return scene->HitTest(from, to, hit, query);
}

}  // namespace

int SceneSegmentHit(Scene* scene, const Vector& start, const Vector& end, Vector* hit, CHitInfo* query) {
    if (scene == nullptr) return 0;
    // Reset happens once, so a retry gets the query as the previous test left it.
    if (query != nullptr) query->Reset();
    int result = HitAlong(scene, start, end, hit, query);
    for (int retry = 0; result == 0 && retry < 4; ++retry) {
        // Both ends take the same offset, which keeps the direction and length: a start at (1, 2,
        // 5) is first retried at (1.04, 2.1, 5).
        const Vector offset{kNudges[retry][0], kNudges[retry][1], 0.0f};
        result = HitAlong(scene, start + offset, end + offset, hit, query);
    }
    return result;
}
