// A segment test against a scene that tolerates grazing misses: a segment
// that hits nothing is tried again nudged sideways in x and y.
#pragma once

#include "veymath/vector.h"

class Scene;
struct CHitInfo;

// 0 when neither the segment nor any of its four nudged copies hits, 1 for
// static geometry, 2 for an engine object. The query's result is reset once;
// the hit point and the query hold what the last test left. No scene: 0.
int SceneSegmentHit(Scene* scene, const Vector& start, const Vector& end, Vector* hit, CHitInfo* query);
