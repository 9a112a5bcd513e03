// Bodies still to be written, one section per owner; each is replaced by
// the real body in its own file. They do nothing and return zero or null.

#include "veyra/scene/animation.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

// ANIM

float CurrentAnimationScale = 1.0f;

void AnimateNode(MdlNode*, Part*, float, float, float) {}
void AnimatePartTree(Part*, MdlNode*, float, float, float) {}

CustomAnimation::~CustomAnimation() = default;
bool LookAtAnimation::IsRunning() { return false; }
void LookAtAnimation::Stop() {}
void LookAtAnimation::Update(float) {}
void LookAtAnimation::Build() {}

void Gob::Update(float) {}
int Gob::PlayAnimation(const char*, float, int, float) { return 0; }
AnimRun* Gob::GetAnimation(const char*, float*, float*) { return nullptr; }
void Gob::LookAt(CVeyObject*, const char*, const char*, float, float, float, float) {}
void Gob::StopLookAt() {}
void Gob::FireAnimationEvents(Gob*, Animation*, float, float, bool) {}
void Gob::DieWithoutParent() {}

CVeyBehavior::~CVeyBehavior() = default;
void CVeyBehavior::OnSceneChange(Scene*, Scene*) {}
void CVeyBehavior::UpdateScenes() {}
bool CVeyBehavior::Update(float) { return false; }
int CVeyBehavior::Command(const char*) { return 0; }

CVeyBehaviorAttach::CVeyBehaviorAttach(Gob* attachedOwner, Gob* attachParent, Part* part)
    : parent(attachParent), attachPart(part) {
    owner = attachedOwner;
}
CVeyBehaviorAttach::~CVeyBehaviorAttach() = default;
void CVeyBehaviorAttach::UpdateScenes() {}
bool CVeyBehaviorAttach::Update(float) { return false; }
int CVeyBehaviorAttach::Command(const char*) { return 0; }
void CVeyBehaviorAttach::UpdateDependentPosition() {}

CVeyBehaviorAttachTranslate::CVeyBehaviorAttachTranslate(Gob* attachedOwner, Gob* attachParent, Part* part)
    : CVeyBehaviorAttach(attachedOwner, attachParent, part) {}
bool CVeyBehaviorAttachTranslate::Update(float) { return false; }
int CVeyBehaviorAttachTranslate::Command(const char*) { return 0; }

CVeyBehaviorAttachRotate::CVeyBehaviorAttachRotate(Gob* attachedOwner, Gob* attachParent, Part* part)
    : CVeyBehaviorAttach(attachedOwner, attachParent, part) {}
bool CVeyBehaviorAttachRotate::Update(float) { return false; }
int CVeyBehaviorAttachRotate::Command(const char*) { return 0; }

CVeyBehaviorAttachNoOrientation::CVeyBehaviorAttachNoOrientation(Gob* attachedOwner, Gob* attachParent, Part* part)
    : CVeyBehaviorAttach(attachedOwner, attachParent, part) {}
bool CVeyBehaviorAttachNoOrientation::Update(float) { return false; }

CVeyBehaviorAttachGUIScale::CVeyBehaviorAttachGUIScale(Gob* attachedOwner, Gob* attachParent, Part* part)
    : CVeyBehaviorAttach(attachedOwner, attachParent, part) {}
bool CVeyBehaviorAttachGUIScale::Update(float) { return false; }

CVeyBehaviorCameraFollow::CVeyBehaviorCameraFollow(Gob* camera, Gob*) { owner = camera; }
bool CVeyBehaviorCameraFollow::Update(float) { return false; }
int CVeyBehaviorCameraFollow::Command(const char*) { return 0; }
Vector CVeyBehaviorCameraFollow::GetTargetPosition() { return {}; }

// SCENE

float Scene::GetObjectScale(Gob*) { return 0; }
void Scene::Render() { }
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
int Scene::CountTileSourceLights(const Vector*) { return 0; }
int Scene::CountTileMainLights(const Vector*) { return 0; }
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
void Scene::CreateGrassBinGrid(int, int) { }
void Scene::SetTileSourceLight(Gob*, Gob**, Part*) { }
void Scene::RenderObjects() { }
void Scene::ApplyFog() { }
uint8_t Scene::HasTriangleBins() { return 0; }
void Scene::AddMeshToGrassBins(PartTriMesh*) { }

