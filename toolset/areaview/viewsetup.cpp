/*
 * Clears an area view, sets its viewport and puts in place the state it is drawn with.
 * SetUpAreaCamera is the full set-up: it places the camera if there is one, hands the light to
 * SetAreaViewLight, then sets switches in both the render layer and GL. Nothing is stored in an
 * object here, so later draws inherit this state until something changes it.
 */
#include "areaview/viewsetup.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>

#include "services/krtoptions.h"
#include "veyra/render/console.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/partrender.h"
#include "veyra/scene/scenedraw.h"

namespace {

constexpr float kDefaultLightLevel = 0.75f;
constexpr int kMaxShadowDistance = 400;
constexpr int kCapabilityAlphaTest = 1;
constexpr int kCapabilityCullFace = 3;
constexpr int kCapabilityLighting = 5;
constexpr int kCapabilityDepthTest = 11;
constexpr int kBlendSourceAlpha = 0;
constexpr int kBlendOneMinusSourceAlpha = 1;

void PlaceCamera(Camera* camera, Scene* scene, float distance) {
    camera->SetScene(scene);
    const float a = kAreaCameraHalfTilt;
    // A turn about x by 2a, 60 degrees, so the +z axis computed below is about (0, -0.866, 0.5). A
    // distance of 10 puts the camera at (0, -8.66, 5).
    camera->SetOrientation(Quaternion(std::cos(a), std::sin(a), 0.0f, 0.0f));
    const Quaternion q = camera->GetOrientation();
    // The camera's own +z axis: it stands back along it from the origin.
    const float x = 2.0f * (q.x * q.z + q.w * q.y);
    const float y = 2.0f * (q.y * q.z - q.w * q.x);
    const float z = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    camera->SetPosition(distance * x, distance * y, distance * z);
}

}  // namespace

// glClear obeys the depth write mask and the scissor box, so a full clear needs depth writes on
// and the scissor test off.
void ClearView() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SetViewport(int x, int y, int width, int height) { veyViewport(x, y, width, height); }

void SetAreaViewLight(int defaultLightOn) {
    const float l = kDefaultLightLevel;
    VeySetHeadLightColors(l, l, l, l, l, l);
    if (defaultLightOn != 0)
        VeyDefaultLightOn();
    else
        VeyDefaultLightOff();
}

void SetUpAreaCamera(Camera* camera, Scene* scene, float distance, int defaultLightOn) {
    if (camera != nullptr) PlaceCamera(camera, scene, distance);

    SetAreaViewLight(defaultLightOn);

    // Lighting is both the render layer's switch and GL's, for the fixed-function draws.
    veyEnable(kCapabilityLighting);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glCullFace(GL_BACK);
    veyEnable(kCapabilityCullFace);
    veyEnable(kCapabilityDepthTest);
    veyEnable(kCapabilityAlphaTest);
    veyBlendFunc(kBlendSourceAlpha, kBlendOneMinusSourceAlpha);

    PartRender().bumpPass = false;
    BeamsOn = 0;

    // Without settings the default applies: shadows shown.
    if (KRTOptions == nullptr || KRTOptions->DisplayShadows != 0)
        VeyShadowsOn();
    else
        VeyShadowsOff();

    // "maxshadowdist 400" takes 18 bytes with its terminator; a longer number must still fit in
    // the 32.
    char line[32];
    std::snprintf(line, sizeof line, "maxshadowdist %d", kMaxShadowDistance);
    VeyConsoleExecute(line);
}
