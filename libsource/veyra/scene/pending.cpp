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

List<BSPNode*> DirtyLightLeaves;

void Scene::CreateTileGrid(int, int, int, uint8_t, float) { }
Gob* Scene::AddTile(const char*, const Vector*, int, int, const Quaternion*) { return nullptr; }
void Scene::SetTileLightColors(const Vector*, const Vector*, const Vector*) { }
Gob* Scene::SetTileSourceLights(const Vector*, Gob*, Gob*) { return nullptr; }
bool Scene::ReplaceTileTexture(const Vector*, const char*, const char*) { return false; }
void Scene::RemoveTile(const Vector*) { }
int Scene::HitTest(const float*, const float*, Vector*, CHitInfo*) { return 0; }
int Scene::CountTileSourceLights(const Vector*) { return 0; }
int Scene::CountTileMainLights(const Vector*) { return 0; }
void Scene::DrawEmitters() { }
void Scene::SetTileSourceLight(Gob*, Gob**, Part*) { }

