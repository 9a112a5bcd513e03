// The small settings of a scene that the frame passes read: fog, focus, fade
// mode, sky objects, walk-mesh display, global wind with its two console
// commands, and the light sample at the focus.

#include <cstdio>

#include "veylist/safepointer.h"
#include "veyra/render/console.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/scenesettings.h"
#include "veyra/scene/tilefade.h"
#include "veyra/scene/wind.h"

// Most setters here only store a value for later use, in the scene or in program-wide variables,
// and some ignore null or unknown input so that the old value stays. Wind goes further: the scene
// method and the two console commands both pass it to the scene's windManager, turning variation
// angles from degrees into radians on the way. The commands first look up their scene by name. The
// sky setters share a small state of current sky, next sky, blend and an off flag.
Vector FocusLightSample;
SafePointer<CVeyObject> LightSampleObject;
float SharedFloatValue = 90.0f;
int SharedIntValue = 0;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

char g_reply[64];

// All replies share one buffer of 64 bytes, so a reply holds only until the next command; longer
// text is cut to 63 characters.
char* Reply(const char* text) {
    std::snprintf(g_reply, sizeof g_reply, "%s", text);
    return g_reply;
}

// Prefers "mainscene" and falls back to "scene"; null when neither is registered.
Scene* WindScene() {
    Scene* scene = SceneRegistryFind("mainscene");
    return scene != nullptr ? scene : SceneRegistryFind("scene");
}

char* SetGlobalWindCommand(char* arguments) {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // All three numbers must be read before anything is set, so incomplete input leaves the wind
    // alone.
    if (arguments == nullptr || std::sscanf(arguments, "%f %f %f", &x, &y, &z) < 3)
        return Reply("eh? Need 3 floats as input....");
    Scene* scene = WindScene();
    if (scene == nullptr) return Reply("eh? Couldn't find scene...");
    scene->windManager->SetGlobalWind(x, y, z);
    return Reply("Done.");
}

char* SetGlobalWindVariationCommand(char* arguments) {
    float a = 0.0f, b = 0.0f;
    const int read = arguments != nullptr ? std::sscanf(arguments, "%f %f", &a, &b) : 0;
    // Empty input makes sscanf return EOF, which is negative, so the accepted counts are named
    // outright.
    if (read != 1 && read != 2) return Reply("eh? Need 1 or 2 floats as input...");
    if (read == 1) b = 0.0f;
    Scene* scene = WindScene();
    if (scene == nullptr) return Reply("eh? Couldn't find scene...");
    scene->windManager->SetVariation(a * kDegreesToRadians, b * kDegreesToRadians);
    return Reply("Done.");
}

ConsoleFunc g_setGlobalWindEntry("setglobalwind", &SetGlobalWindCommand);
ConsoleFunc g_setGlobalWindVariationEntry("setglobalwindvariation", &SetGlobalWindVariationCommand);

}  // namespace

float Scene::GetObjectScale(Gob* object) { return object != nullptr ? object->scale : 0.0f; }

void Scene::GetFogRange(float* start, float* end) {
    if (start != nullptr) *start = fogStart;
    if (end != nullptr) *end = fogEnd;
}

void Scene::SetFogRange(float start, float end) {
    fogStart = start;
    fogEnd = end;
}

void Scene::DisableFog() { fogOn = 0; }
void Scene::EnableFog() { fogOn = 1; }

void Scene::SetFogColor(const Vector* colour) {
    if (colour != nullptr) fogColor = *colour;
}

void Scene::SetFocus(const Vector* focusPosition) {
    if (focusPosition != nullptr) focus = *focusPosition;
}

// An unknown mode is refused with false and the current one stays.
bool Scene::SetFadeGeometryMode(int mode) {
    if (mode != kFadeFollow && mode != kFadeNever && mode != kFadeAll) return false;
    FadeGeometryMode = mode;
    return true;
}

bool Scene::IsFadeGeometryFollowMode() { return FadeGeometryMode == kFadeFollow; }

// Returns the sample stored so far; naming the object here does not take a new one.
Vector Scene::GetObjectLightSample(Gob* object) {
    LightSampleObject = object;
    return FocusLightSample;
}

void Scene::SetSharedFloat(float value) { SharedFloatValue = value; }
void Scene::SetSharedInt(int value) { SharedIntValue = value; }

// A null direction keeps the wind's direction and changes only its variation, given in degrees.
void Scene::SetGlobalWind(const Vector* direction, float angleA, float angleB) {
    if (direction != nullptr) windManager->SetGlobalWind(direction->x, direction->y, direction->z);
    windManager->SetVariation(angleA * kDegreesToRadians, angleB * kDegreesToRadians);
}

void Scene::SetSkyObjects(Gob* sky0, Gob* sky1, Gob* sky2, Gob* sky3) {
    Gob* skies[4] = {sky0, sky1, sky2, sky3};
    for (int i = 0; i < 4; ++i) {
        skyObjects[i] = skies[i];
        if (skies[i] != nullptr) skies[i]->skyObject = 1;
    }
    skyBlend = 0.0f;
    skyOff = 0;
}

// A fraction of 1 or more completes the change. From sky 0, (0.3, 2) sets nextSky 2 and blend 0.3;
// (1, 2) then makes 2 current with blend 0. Calls naming the current sky do nothing.
void Scene::SetSkyBlend(float fraction, int index) {
    if (index == currentSky) return;
    if (fraction < 0.0f) fraction = 0.0f;
    if (fraction >= 1.0f) {
        currentSky = index;
        skyBlend = 0.0f;
        return;
    }
    nextSky = index;
    skyBlend = fraction;
}

void Scene::SetSkyOverlay(Gob* overlay) {
    skyOverlay = overlay;
    if (overlay != nullptr) overlay->fogTinted = 1;
}

void Scene::HideSky() { skyOff = 1; }
void Scene::ShowSky() { skyOff = 0; }

// The sky objects stay set; ShowSky or SetSkyObjects clears the off flag again.
void Scene::ResetSky() {
    skyBlend = 0.0f;
    skyOff = 1;
}

void Scene::SetShowWalkmesh(uint8_t show) { showWalkmesh = show; }
uint8_t Scene::GetShowWalkmesh() { return showWalkmesh; }
