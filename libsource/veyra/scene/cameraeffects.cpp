// The cameras' frame-buffer post effects: their console values, the effect
// parameters the render programs read, and the state the step sets around
// the effects.
//
// Nothing adds an entry to the loaded-effect list, so no effect is ever drawn:
// the per-effect drawing and the screen copies it would read (two textures of
// the screen's size and a quad buffer) are not made.

#include <algorithm>

#include "veyra/render/console.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/scene.h"

namespace {

constexpr int kFogCapability = 2;
constexpr int kTexture2D = 4;
constexpr int kEffectTextureUnits = 3;
constexpr int kMatrixStacks[] = {2, 1, 0};

ConsoleFunc g_ssaoRadius("ssao_radius", &CameraSettings().ssaoRadius);
ConsoleFunc g_ssaoIntensity("ssao_intensity", &CameraSettings().ssaoIntensity);
ConsoleFunc g_ssaoColor("ssao_color", &CameraSettings().ssaoColor);
ConsoleFunc g_levelsBlackpoint("levels_blackpoint", &CameraSettings().levelsBlackpoint);
ConsoleFunc g_levelsWhitepoint("levels_whitepoint", &CameraSettings().levelsWhitepoint);
ConsoleFunc g_vibranceVibrance("vibrance_vibrance", &CameraSettings().vibranceVibrance);
ConsoleFunc g_vibranceRgbBalance("vibrance_rgbbalance", &CameraSettings().vibranceRgbBalance);
ConsoleFunc g_dofAmount("dof_amount", &CameraSettings().dofAmount);
ConsoleFunc g_glFinishBeforeFBO("glFinishBeforeFBO", &CameraSettings().glFinishBeforeFBO);
ConsoleFunc g_enableFBeffects("enableFBeffects", &CameraSettings().enableFBeffects);

// Depth of field from where the follow distance lies between its limits:
// 1 at the near limit, 0 from the middle on. Equal limits give 0.
float DepthOfField(const CVeyBehaviorCameraFollow& follow) {
    const float range = follow.maxdist - follow.mindist;
    if (range == 0.0f) return 0.0f;
    const float f = 1.0f - 2.0f * (follow.dist - follow.mindist) / range;
    if (!(f > 0.0f)) return 0.0f;  // also a NaN from an unset distance
    return std::min(f, 1.0f) * CameraSettings().dofAmount;
}

}  // namespace

CameraPostEffectSettings& CameraSettings() {
    static CameraPostEffectSettings settings;
    return settings;
}

List<Camera::LoadedFBOEntry>& LoadedFBOEffects() {
    static List<Camera::LoadedFBOEntry> effects;
    return effects;
}

void Camera::SetPostEffectParameters() {
    const CameraPostEffectSettings& settings = CameraSettings();
    veySetEffectParameter(1, settings.ssaoRadius);
    veySetEffectParameter(2, settings.ssaoIntensity);
    veySetEffectParameter(3, settings.ssaoColor);
    veySetEffectParameter(4, settings.levelsBlackpoint);
    veySetEffectParameter(5, settings.levelsWhitepoint);
    veySetEffectParameter(6, settings.vibranceVibrance);
    veySetEffectVector(0, settings.vibranceRgbBalance);
    CVeyBehaviorCameraFollow* follow = behaviour != nullptr ? behaviour->AsCameraFollow() : nullptr;
    veySetEffectParameter(7, follow != nullptr ? DepthOfField(*follow) : 0.0f);
}

void Camera::ApplyPostEffects() {
    if (CameraSettings().enableFBeffects == 0) return;
    SetPostEffectParameters();
    if (scene != nullptr && scene->fogOn != 0) veyEnable(kFogCapability);
    for (const int stack : kMatrixStacks) {
        veyMatrixMode(stack);
        veyPushMatrix();
        veyLoadIdentity();
    }
    veyActiveTexture(0);

    for (int unit = 0; unit < kEffectTextureUnits; ++unit) {
        veyActiveTexture(unit);
        veyBindTexture(kTexture2D, 0);
    }
    veyActiveTexture(0);
    veyDepthMask(true);
    veyDisable(kFogCapability);
    for (const int stack : kMatrixStacks) {
        veyMatrixMode(stack);
        veyPopMatrix();
    }
}
