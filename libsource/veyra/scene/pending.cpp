// Scene operations of the tile grid, the hit tests and the drawing passes,
// which are not built yet: they do nothing and return zero or null, so that
// callers of the scene interface link and a scene without tiles behaves as
// an empty one.

#include "veyra/scene/animation.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

float Scene::GetObjectScale(Gob*) { return 0; }
void Scene::Render() { }
void CVeyScene::RefreshStaticGeometry() {}
void Scene::GetFogRange(float*, float*) { }
void Scene::SetFogRange(float, float) { }
void Scene::DisableFog() { }
void Scene::EnableFog() { }
void Scene::SetFogColor(const Vector*) { }
void Scene::SetFocus(const Vector*) { }
bool Scene::SetFadeGeometryMode(int) { return false; }
bool Scene::IsFadeGeometryFollowMode() { return false; }
Vector Scene::GetObjectLightSample(Gob*) { return {}; }
void Scene::SetSharedFloat(float) { }
void Scene::SetSharedInt(int) { }
void Scene::SetGlobalWind(const Vector*, float, float) { }
void Scene::SetSkyObjects(Gob*, Gob*, Gob*, Gob*) { }
void Scene::SetSkyBlend(float, int) { }
void Scene::SetSkyOverlay(Gob*) { }
void Scene::HideSky() { }
void Scene::ShowSky() { }
void Scene::ResetSky() { }
void Scene::SetShowWalkmesh(uint8_t) { }
uint8_t Scene::GetShowWalkmesh() { return 0; }
void Scene::DrawHighlights() { }
void Scene::DrawSolidMeshes() { }
void Scene::DrawVisibleObjects() { }
void Scene::DrawTileFadeMeshes() { }
void Scene::DrawGrass() { }
void Scene::DrawFadingMeshes() { }
void Scene::DrawObjectShadowVolumes(PartLight*) { }
void Scene::DrawStaticShadowParts() { }
void Scene::DrawBeams() { }
void Scene::DrawStaticShadowVolumes(PartLight*) { }
void Scene::DrawEmitters() { }
void Scene::DrawTriggers() { }
void Scene::DrawTriggerVolumes(uint8_t) { }
void Scene::RenderTileScene() { }
void Scene::DrawShadowVolumes(int, uint8_t) { }
void Scene::DrawShadowCasters() { }
void Scene::DrawStaticGeometry() { }
void Scene::DrawLensFlares() { }
void Scene::RebuildStaticLighting() { }
void Scene::RenderObjects() { }
void Scene::ApplyFog() { }
