#pragma once

// The object half of the scene's segment test (Scene::HitTest runs the static
// half first). Hit tests do not nest: the static half reaches its query through
// the one program-wide StaticHitInfo.

#include "veymath/vector.h"

class CVeyObject;
class Scene;
struct CHitInfo;

// Tests the scene's objects first to last along start-end, skipping effects,
// characters when the query asks, objects of alpha 0 or below and the excluded
// ones; every hit shortens end. The nearest object hit, or null; out receives
// the hit point when given.
CVeyObject* HitTestObjects(Scene* scene, const Vector& start, Vector* end, Vector* out, CHitInfo* info);
