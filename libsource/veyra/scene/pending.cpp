// Scene operations of the tile grid, the hit tests and the drawing passes,
// which are not built yet: they do nothing and return zero or null, so that
// callers of the scene interface link and a scene without tiles behaves as
// an empty one.

#include "veyra/scene/animation.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/part.h"
#include "veyra/scene/renderlists.h"
#include "veyra/scene/scene.h"

void Scene::DrawEmitters() { }
