// Object scenes: naming, the per-scene console variables, the object list
// with its order and highlights, part trees with their lights, and the
// per-frame update.

#include "veyra/scene/scene.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "veyra/render/console.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/texture.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/nodedata.h"
#include "veyra/scene/part.h"
#include "veyra/scene/staticlighting.h"
#include "veyra/scene/tiledata.h"
#include "veyra/scene/trianglebin.h"
#include "veyra/scene/wind.h"

Scene* CurrentScene = nullptr;
Gob* PreferredLightObject = nullptr;

namespace {

constexpr int kMaxNameLength = Scene::kNameSize - 1;
constexpr float kGrassDistance = 900.0f;

bool NameTaken(const char* candidate) {
    return SceneRegistryFind(candidate) != nullptr || GobRegistry::Find(candidate) != nullptr;
}

// The wanted name, else the wanted name with 1, 2, 3... appended; the base is
// cut so that the number always fits and every candidate differs.
void MakeUniqueName(const char* wanted, char* out) {
    std::snprintf(out, Scene::kNameSize, "%.*s", kMaxNameLength, wanted);
    for (long n = 1; NameTaken(out); ++n) {
        const int digits = std::snprintf(nullptr, 0, "%ld", n);
        std::snprintf(out, Scene::kNameSize, "%.*s%ld", kMaxNameLength - digits, wanted, n);
    }
}

// Registers a console variable owned by the console; one the console refused
// is freed at once, so every entry left is one the prefix removal finds.
template <class Field>
void RegisterVariable(const char* sceneName, const char* suffix, Field* field) {
    const std::string entryName = std::string(sceneName) + "." + suffix;
    auto* entry = new ConsoleFunc(entryName.c_str(), field);
    if (!entry->IsRegistered()) delete entry;
}

// The preferred light object is forgotten when it dies, so no stale address
// is ever compared with a light's owner.
CallBack* g_preferredDyingCallback = nullptr;

void ForgetPreferredLightObject(CVeyObject*, const char*, void*) {
    PreferredLightObject = nullptr;
    g_preferredDyingCallback = nullptr;
}

}  // namespace

List<Scene*>& SceneRegistry() {
    static List<Scene*> scenes;
    return scenes;
}

Scene* SceneRegistryFind(const char* sceneName) {
    if (sceneName == nullptr) return nullptr;
    for (Scene* scene : SceneRegistry())
        if (strcasecmp(scene->name, sceneName) == 0) return scene;
    return nullptr;
}

Scene* Scene::Create(const char* sceneName) { return new Scene(sceneName); }

Vector* Scene::SampleWind(Vector* out, const Scene* scene, const Vector* position, float factor) {
    if (scene == nullptr || scene->windManager == nullptr || position == nullptr) {
        *out = Vector{0, 0, 0};
        return out;
    }
    *out = scene->windManager->Sample(position->x, position->y, position->z, factor);
    return out;
}

Scene::Scene(const char* sceneName) {
    lightManager = new LightManager;
    windManager = new WindManager;
    visitedNodes.count = 0;
    // An empty wanted name is no name: it would otherwise become "1", "2"...
    if (sceneName != nullptr && sceneName[0] != '\0') MakeUniqueName(sceneName, name);
    if (name[0] != '\0') {
        RegisterVariable(name, "ambient", &ambient);
        RegisterVariable(name, "fog", &fogOn);
        RegisterVariable(name, "fogcolor", &fogColor);
        RegisterVariable(name, "fogstart", &fogStart);
        RegisterVariable(name, "fogend", &fogEnd);
        RegisterVariable(name, "fogmode", &fogMode);
        RegisterVariable(name, "fogdensity", &fogDensity);
        RegisterVariable(name, "focus", &focus);
    }
    SceneRegistry().Add(this);
}

Scene::~Scene() {
    // The last object leaves first. One listed here but living in another scene
    // (or in none) is only taken off the list, so the loop always shrinks it.
    while (objects.count > 0) {
        Gob* object = objects[objects.count - 1];
        const int before = objects.count;
        if (object->scene == this) object->SetScene(nullptr);
        if (objects.count >= before && objects.IndexOf(object) >= 0) RemoveObject(object);
    }
    if (name[0] != '\0') VeyConsoleUnregisterPrefix((std::string(name) + ".").c_str());
    SceneRegistry().Remove(this);
    delete lightManager;
    lightManager = nullptr;
    BSPVisitAll(bspRoot, DeleteNodeContents, nullptr);
    delete bspRoot;
    bspRoot = nullptr;
    delete windManager;
    windManager = nullptr;
    DeleteGrassBinGrid(this);
    CVeyTexture* texture = highlightTexture.Get();
    highlightTexture = nullptr;
    CVeyTexture::Release(texture);
    for (int& handle : bufferHandles) {
        if (handle != -1) veyBufferFree(handle);
        handle = -1;
    }
    // The dirty leaves may be this scene's nodes, which are gone now.
    DirtyLightLeaves.SetCount(0);
    if (CurrentScene == this) CurrentScene = nullptr;
    if (VeyGetCurrentScene() == this) VeySetCurrentScene(nullptr);
}

uint32_t Scene::FrameNumber() const { return static_cast<uint32_t>(frameCounter); }

int Scene::WindPointSourceCount() const { return windManager != nullptr ? windManager->pointSources.count : 0; }

VeyWindPointSource Scene::WindPointSource(int index) const {
    VeyWindPointSource source;
    if (windManager == nullptr || index < 0 || index >= windManager->pointSources.count) return source;
    const PointSourceWind& wind = windManager->pointSources[index];
    source.position[0] = wind.position.x;
    source.position[1] = wind.position.y;
    source.position[2] = wind.position.z;
    source.radius = wind.radius;
    source.timeRemaining = wind.lifetime;
    source.intensity = wind.strength;
    return source;
}

Gob* Scene::FindObject(const char* objectName) {
    if (objectName == nullptr) return nullptr;
    for (Gob* object : objects)
        if (strcasecmp(object->GetName(), objectName) == 0) return object;
    return nullptr;
}

// Walks from the last object down, re-checking the index against the current
// count, so that an update may remove objects from the list. An update that
// deletes the scene itself ends the walk (the destructor clears the current
// scene).
void Scene::Update(float seconds) {
    SafePointer<CVeyScene> alive(this);
    CurrentScene = this;
    VeySetCurrentScene(this);
    for (int i = objects.count - 1; i >= 0; --i) {
        if (i < objects.count) objects[i]->Update(seconds);
        if (!alive) return;
    }
    CurrentScene = nullptr;
    VeySetCurrentScene(nullptr);
}

void Scene::EnableEmitterUpdates() { emitterUpdates = 1; }
void Scene::DisableEmitterUpdates() { emitterUpdates = 0; }
uint8_t Scene::AreEmitterUpdatesEnabled() { return emitterUpdates; }
uint8_t Scene::GetGrassFlag() { return 0; }
float Scene::GetGrassDistance() { return kGrassDistance; }

void Scene::SetPreferredLightObject(Gob* object) {
    if (object == PreferredLightObject) return;
    if (PreferredLightObject != nullptr && g_preferredDyingCallback != nullptr)
        PreferredLightObject->UnregisterCallback(g_preferredDyingCallback);
    g_preferredDyingCallback = nullptr;
    PreferredLightObject = object;
    if (object != nullptr) g_preferredDyingCallback = object->RegisterCallback(&ForgetPreferredLightObject, "Dying", nullptr);
}

void Scene::SetStoredObject(Gob* object) { storedObject = object; }
Gob* Scene::GetStoredObject() { return storedObject; }

void Scene::MoveObjectToFront(Gob* object) {
    if (objects.IndexOf(object) < 0) return;
    objects.Remove(object);
    objects.InsertAt(0, object);
}

void Scene::MoveObjectToBack(Gob* object) {
    if (objects.IndexOf(object) < 0) return;
    objects.Remove(object);
    objects.Add(object);
}

// Without `other` in the list the object goes to the front.
void Scene::MoveObjectAfter(Gob* object, Gob* other) {
    if (object == other || objects.IndexOf(object) < 0) return;
    objects.Remove(object);
    objects.InsertAt(objects.IndexOf(other) + 1, object);
}

// Without `other` in the list the object stays where it is.
void Scene::MoveObjectBefore(Gob* object, Gob* other) {
    if (object == other || objects.IndexOf(object) < 0 || objects.IndexOf(other) < 0) return;
    objects.Remove(object);
    objects.InsertAt(objects.IndexOf(other), object);
}

void Scene::SetObjectHighlight(Gob* object, const Vector* colour) {
    if (object == nullptr || colour == nullptr) return;
    const int index = HighlightObjects.IndexOf(object);
    if (index >= 0) {
        HighlightColors[index] = *colour;
        return;
    }
    HighlightObjects.Add(object);
    HighlightColors.Add(*colour);
}

void Scene::ClearObjectHighlight(Gob* object) {
    const int index = HighlightObjects.IndexOf(object);
    if (index < 0) return;
    HighlightObjects.RemoveAt(index);
    HighlightColors.RemoveAt(index);
}

void Scene::SetHighlightTexture(const char* textureName) {
    CVeyTexture* old = highlightTexture.Get();
    highlightTexture = nullptr;
    CVeyTexture::Release(old);
    highlightTexture = VeyTextureAcquire(textureName, nullptr, 0);
}

// In a tile scene the points take the base height of the tile under their
// centroid; a centroid on no tile leaves the heights as given.
void Scene::AddPolygon(List<Vector> points, List<int> indices) {
    if (bspRoot != nullptr) {
        Vector centroid;
        for (int i = 0; i < points.count; ++i) centroid = centroid + points[i];
        if (points.count > 0) {
            const float n = static_cast<float>(points.count);
            centroid = Vector(centroid.x / n, centroid.y / n, centroid.z / n);
        }
        if (TileData* tile = GetTileDataAt(&centroid))
            for (int i = 0; i < points.count; ++i) points[i].z = tile->position.z;
    }
    polygons.Add(points);
    polygonIndices.Add(indices);
}

void Scene::ClearPolygons() {
    polygons.SetCount(0);
    polygonIndices.SetCount(0);
}

void Scene::AddPartTreeForward(Part* part) { AddPartTree(part); }

void Scene::AddPartTree(Part* part) {
    if (part == nullptr) return;
    if (PartLight* light = part->AsLight()) {
        lightManager->AddLight(light);
        AddStaticPart(light, nullptr);
    }
    if (PartEmitter* emitter = part->AsEmitter()) {
        AddStaticPart(emitter, nullptr);
        if (emitters.IndexOf(emitter) < 0) emitters.Add(emitter);
    }
    for (int i = 0; i < part->children.count; ++i) AddPartTree(part->children[i]);
}

void Scene::VisitPartTree(Part* part) {
    if (part == nullptr) return;
    for (int i = 0; i < part->children.count; ++i) VisitPartTree(part->children[i]);
}

void Scene::RemovePartTree(Part* part) {
    if (part == nullptr) return;
    if (PartLight* light = part->AsLight()) {
        lightManager->RemoveLight(light, 1);
        RemoveStaticPart(light);
    }
    if (PartEmitter* emitter = part->AsEmitter()) {
        emitters.Remove(emitter);
        RemoveStaticPart(emitter);
    }
    for (int i = 0; i < part->children.count; ++i) RemovePartTree(part->children[i]);
}

void Scene::InsertObject(Gob* object) { AddObject(object); }

void Scene::AddObject(Gob* object) {
    if (object == nullptr) return;
    if (object->model != nullptr) {
        InsertObjectInNode(object);
        AddPartTreeForward(object->rootPart);
    }
    objects.Add(object);
}

// An object that is not in the list changes nothing, its part tree included.
void Scene::RemoveObject(Gob* object) {
    if (objects.IndexOf(object) < 0) return;
    if (object->model != nullptr) {
        RemoveObjectFromNode(object);
        RemovePartTree(object->rootPart);
    }
    objects.Remove(object);
}

void Scene::SetWindPeriod(float seconds) { windManager->SetPeriod(seconds); }
void Scene::BeforeDrawObjects() {}
void Scene::DrawExtras() {}
