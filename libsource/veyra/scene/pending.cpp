// Bodies still to be written, one section per owner; each is replaced by
// the real body in its own file. They do nothing and return zero or null.

#include "veyra/scene/animation.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

// ANIM

// SCENE

Scene* CurrentScene = nullptr;
Gob* PreferredLightObject = nullptr;

List<Scene*>& SceneRegistry() {
    static List<Scene*> scenes;
    return scenes;
}
Scene* SceneRegistryFind(const char*) { return nullptr; }

Scene* Scene::Create(const char* sceneName) { return new Scene(sceneName); }
Scene::Scene(const char*) {}
Scene::~Scene() = default;
uint32_t Scene::FrameNumber() const { return 0; }
int Scene::WindPointSourceCount() const { return 0; }
VeyWindPointSource Scene::WindPointSource(int) const { return {}; }
Gob* Scene::FindObject(const char*) { return nullptr; }
float Scene::GetObjectScale(Gob*) { return 0; }
void Scene::Render() { }
void Scene::Update(float) { }
void Scene::CreateTileGrid(int, int, int, uint8_t, float) { }
Gob* Scene::AddTile(const char*, const Vector*, int, int, const Quaternion*) { return nullptr; }
void Scene::SetTileLightColors(const Vector*, const Vector*, const Vector*) { }
Gob* Scene::SetTileSourceLights(const Vector*, Gob*, Gob*) { return nullptr; }
bool Scene::ReplaceTileTexture(const Vector*, const char*, const char*) { return false; }
void Scene::RemoveTile(const Vector*) { }
int Scene::HitTest(const float*, const float*, Vector*, CHitInfo*) { return 0; }
void CVeyScene::RefreshStaticGeometry() {}
void Scene::GetFogRange(float*, float*) { }
void Scene::SetFogRange(float, float) { }
void Scene::DisableFog() { }
void Scene::EnableFog() { }
void Scene::SetFogColor(const Vector*) { }
void Scene::SetFocus(const Vector*) { }
bool Scene::SetFadeGeometryMode(int) { return false; }
bool Scene::IsFadeGeometryFollowMode() { return false; }
void Scene::FinishGrassBins() { }
void Scene::EnableEmitterUpdates() { }
void Scene::DisableEmitterUpdates() { }
void Scene::SetPreferredLightObject(Gob*) { }
void Scene::SetStoredObject(Gob*) { }
int Scene::CountTileSourceLights(const Vector*) { return 0; }
int Scene::CountTileMainLights(const Vector*) { return 0; }
void Scene::MoveObjectToFront(Gob*) { }
void Scene::MoveObjectToBack(Gob*) { }
void Scene::MoveObjectAfter(Gob*, Gob*) { }
void Scene::MoveObjectBefore(Gob*, Gob*) { }
void Scene::SetObjectHighlight(Gob*, const Vector*) { }
void Scene::ClearObjectHighlight(Gob*) { }
void Scene::SetHighlightTexture(const char*) { }
Vector Scene::GetObjectLightSample(Gob*) { return {}; }
void Scene::SetSharedFloat(float) { }
void Scene::SetSharedInt(int) { }
void Scene::AddPolygon(List<Vector>, List<int>) { }
void Scene::ClearPolygons() { }
void Scene::SetGlobalWind(const Vector*, float, float) { }
void Scene::SetSkyObjects(Gob*, Gob*, Gob*, Gob*) { }
void Scene::SetSkyBlend(float, int) { }
void Scene::SetSkyOverlay(Gob*) { }
void Scene::HideSky() { }
void Scene::ShowSky() { }
void Scene::ResetSky() { }
void Scene::SetShowWalkmesh(uint8_t) { }
uint8_t Scene::GetShowWalkmesh() { return 0; }
void Scene::AddPartTreeForward(Part*) { }
void Scene::AddPartTree(Part*) { }
void Scene::VisitPartTree(Part*) { }
void Scene::RemovePartTree(Part*) { }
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
void Scene::InsertObject(Gob*) { }
void Scene::AddObject(Gob*) { }
void Scene::RemoveObject(Gob*) { }
void Scene::RenderTileScene() { }
void Scene::DrawShadowVolumes(int, uint8_t) { }
void Scene::DrawShadowCasters() { }
void Scene::DrawStaticGeometry() { }
void Scene::DrawLensFlares() { }
void Scene::SetWindPeriod(float) { }
void Scene::RebuildStaticLighting() { }
void Scene::BeforeDrawObjects() { }
void Scene::CreateGrassBinGrid(int, int) { }
void Scene::SetTileSourceLight(Gob*, Gob**, Part*) { }
void Scene::RenderObjects() { }
void Scene::ApplyFog() { }
uint8_t Scene::AreEmitterUpdatesEnabled() { return 0; }
uint8_t Scene::GetGrassFlag() { return 0; }
float Scene::GetGrassDistance() { return 0; }
uint8_t Scene::HasTriangleBins() { return 0; }
void Scene::AddMeshToGrassBins(PartTriMesh*) { }
Gob* Scene::GetStoredObject() { return nullptr; }
void Scene::DrawExtras() { }

LightManager::~LightManager() = default;
void LightManager::Update(const Vector*) {}
void LightManager::SetupLights() {}
void LightManager::SetupDynamicLights() {}
void LightManager::AddLight(PartLight*) {}
void LightManager::RemoveLight(PartLight*, int) {}
void LightManager::AddVisibleLight(PartLight*) {}
void LightManager::ClearVisibleLights() {}
void LightManager::UpdateLightPositions() {}
void LightManager::DisableShadowLights() {}
void LightManager::EnableShadowLights() {}
void LightManager::CollectNearbyLights(const Vector*, float) {}
void LightManager::BuildCandidates() {}
void LightManager::BuildShadowList() {}
void LightManager::BuildDynamicShadowList() {}
void LightManager::SelectPassLights(List<PartLight*>*, List<PartLight*>*, List<PartLight*>*, int) {}
void LightManager::SetupHeadLight() {}
List<PartLight*>* LightManager::SelectShadowLights(int) { return &result; }
Vector LightManager::GetLightingAt(float, float, float, List<PartLight*>*) { return {}; }
int LightManager::SetupLightsNear(float, float, float, float, int) { return 0; }
List<PartLight*>* LightManager::GetFlareLights() { return &result; }
void VeySetHeadLightColors(float, float, float, float, float, float) {}
