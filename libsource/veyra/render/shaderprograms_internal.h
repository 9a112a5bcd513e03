#pragma once

// The built-in shader programs' pieces: the uniform location table, building
// programs from SHD texts, and the uploads that feed them.

#include <cstddef>

#include "veyra/render/glrender.h"

namespace shaderprograms {

// Indexes into ShaderProgram::uniformLocations. The shaders declare each
// uniform with the type its upload sends: vec4 for colours, light positions
// and fogColor; vec3 for areaGlobalWind, cameraPosition, RGBBalance and
// windPointSourcesPosition[128]; ivec2 userinputMousePosition; int for
// numLights, sceneCurrentFrame, windPointSourcesCount, userinputMouseButtons,
// idxmap[128], fogMode, fogEnabled, texture%dBound and the samplers; mat4
// m_bones[128]; float for everything else (wind radius, intensity and time
// remaining are float[128]).
enum Uniform : int {
    kLightAmbient = 0,
    kLightDiffuse = kLightAmbient + GLRender::kLightCount,
    kLightPosition = kLightDiffuse + GLRender::kLightCount,
    kLightQuadraticAtten = kLightPosition + GLRender::kLightCount,
    kMaterialFrontAmbient = kLightQuadraticAtten + GLRender::kLightCount,
    kMaterialFrontDiffuse,
    kMaterialFrontSpecular,
    kMaterialFrontShininess,
    kMaterialFrontEmissive,
    kFrontLightModelProductSceneColor,
    kGlobalColor,
    kNumLights,
    kSceneCurrentFrame,
    kModuleDawnHour,
    kModuleDuskHour,
    kModuleMinutesPerHour,
    kModuleYear,
    kModuleMonth,
    kModuleDay,
    kModuleHour,
    kModuleTimeIntoTransition,
    kModuleTransitionTime,
    kAreaGlobalWind,
    kAreaWeatherType,
    kAreaWeatherDensity,
    kAreaFlags,
    kWindPointSourcesCount,
    kWindPointSourcesPosition,
    kWindPointSourcesRadius,
    kWindPointSourcesIntensity,
    kWindPointSourcesTimeRemaining,
    kWorldtimerTimeOfDay,
    kUserinputMousePosition,
    kUserinputMouseButtons,
    kCameraPosition,
    kCameraPitch,
    kCameraYaw,
    kCameraViewAngle,
    kCameraDialogState,
    kPlayerPosition,
    kPlayerOrientation,
    kPlayerInCutscene,
    kBones,
    kIndexMap = kBones + GLRender::kBoneCount,
    kTexUnit = kIndexMap + GLRender::kBoneCount,  // texUnit0 to texUnit14, then texUnitEnv
    kTextureBound = kTexUnit + GLRender::kTextureUnitCount,
    kSchemeRow = kTextureBound + GLRender::kTextureUnitCount,
    kFogMode = kSchemeRow + 15,
    kFogEnd,
    kFogStart,
    kFogColor,
    kFogEnabled,
    kStartFadePitch,
    kNearClip,
    kFarClip,
    kScreenWidth,
    kScreenHeight,
    kBlackPoint,
    kWhitePoint,
    kAORadius,
    kAOIntensity,
    kAOColor,
    kVibrance,
    kRGBBalance,
    kDOFAmount,
    kGamma,
    kUniformCount,
};
static_assert(kUniformCount == kUniformLocationCount);

inline constexpr int kMaxWindPointSources = 128;

// The GLSL name of a table entry ("lightDiffuse[3]", "texUnitEnv"); false for
// an index outside the table.
bool UniformName(int index, char* out, size_t size);

// Builds a program from two shader names; false leaves the record without a
// program (name 0) after reporting the shader that failed.
bool BuildProgram(ShaderProgram& record, const char* vertexShader, const char* fragmentShader);
// Deletes the record's GL program and makes it a fresh, unbuilt record.
void DeleteProgram(ShaderProgram& record);
// Builds built-in program `id` (0 to 19) into its record when it has not been tried since the
// programs were last readied; a failed build is not tried again until then.
void EnsureBuiltinProgram(int id);

void FullUpload(ShaderProgram& program);
void BuiltinUpload(int id);
void CustomUpload(ShaderProgram& program);
ShaderProgram* ChooseElementsProgram(unsigned* matrices);

}  // namespace shaderprograms
