// Feeding the render layer's state to the shader programs: the full upload by
// dirty group, the per-id uploads, the custom upload and the program choice of
// indexed draws.

#include <GL/glew.h>

#include <algorithm>

#include "veyra/render/enginehooks.h"
#include "veyra/render/glcodes_internal.h"
#include "veyra/render/shaderprograms_internal.h"
#include "veymath/quaternion.h"

namespace shaderprograms {
namespace {

using GLRender::GetState;
using GLRender::State;

// Each send skips a uniform the program does not have (location -1), which GL
// would ignore anyway, so that no call is spent on it.
int Location(const ShaderProgram& program, int index) { return program.uniformLocations[index]; }

// The record only supplies the location: GL writes the value to the program in use, so the caller
// must have made this one current. The same holds for the other senders below.
void Send1f(const ShaderProgram& program, int index, float value) {
    if (const int location = Location(program, index); location >= 0) glUniform1f(location, value);
}
void Send1i(const ShaderProgram& program, int index, int value) {
    if (const int location = Location(program, index); location >= 0) glUniform1i(location, value);
}
// Reads three floats from the pointer; Send4fv reads four.
void Send3fv(const ShaderProgram& program, int index, const float* values) {
    if (const int location = Location(program, index); location >= 0) glUniform3fv(location, 1, values);
}
void Send4fv(const ShaderProgram& program, int index, const float* values) {
    if (const int location = Location(program, index); location >= 0) glUniform4fv(location, 1, values);
}

// True when the group is dirty; clears it, since the caller uploads it now.
bool TakeDirty(ShaderProgram& program, uint32_t group) {
    if ((program.dirtyBits & group) == 0) return false;
    // The bits belong to one program, so the others still send the group when their own turn
    // comes. The group counts as sent even when the program has none of its uniforms.
    program.dirtyBits &= ~group;
    return true;
}

Quaternion CameraOrientation(const GLRender::WorldState& world) {
    const float* q = world.cameraOrientation;
    return Quaternion(q[0], q[1], q[2], q[3]);
}

// Sends the fog without looking at dirty bits. FullUpload calls it only when kDirtyFog is set,
// while built-in programs 0 and 4 get it on each upload.
void SendFog(const ShaderProgram& program, const State& state) {
    Send1i(program, kFogMode, state.fogMode);
    Send1f(program, kFogEnd, state.fogEnd);
    Send1f(program, kFogStart, state.fogStart);
    Send1i(program, kFogEnabled, state.fogEnabled ? 1 : 0);
    Send4fv(program, kFogColor, state.fogColour);
}

// The scene frame number and the scene's wind point sources, once per scene
// frame and program.
void SendSceneFrame(ShaderProgram& program, const VeyCurrentSceneView& scene, const State& state) {
    const uint32_t frame = scene.FrameNumber();
    if (frame == program.cachedSceneFrame) return;
    // Remembered per program, so further draws in the same frame stop at the comparison above.
    program.cachedSceneFrame = frame;
    Send1i(program, kSceneCurrentFrame, static_cast<int>(frame));
    // Has no dirty bit: a change within a frame reaches this program with the next frame number.
    Send1f(program, kWorldtimerTimeOfDay, state.world.worldtimerTimeOfDay);
    // The local buffers and the shader arrays hold 128 sources. With 200 in the scene the first
    // 128 are sent; a negative count becomes 0.
    const int count = std::clamp(scene.WindPointSourceCount(), 0, kMaxWindPointSources);
    // Sent even when it is 0, because the arrays in the program keep their old sources and only
    // the count tells the shader to ignore them.
    Send1i(program, kWindPointSourcesCount, count);
    if (count == 0) return;
    float positions[3 * kMaxWindPointSources];
    float radii[kMaxWindPointSources];
    float intensities[kMaxWindPointSources];
    float timesRemaining[kMaxWindPointSources];
    for (int i = 0; i < count; ++i) {
        const VeyWindPointSource source = scene.WindPointSource(i);
        // Positions are packed three floats to a source, as glUniform3fv reads them: source 2
        // fills elements 6 to 8.
        std::copy(source.position, source.position + 3, positions + 3 * i);
        radii[i] = source.radius;
        intensities[i] = source.intensity;
        // A source whose time has run out sends 0, not a negative time.
        timesRemaining[i] = source.timeRemaining > 0.0f ? source.timeRemaining : 0.0f;
    }
    // The location is that of element 0; one call fills the first count elements and leaves the
    // rest as they were.
    if (const int location = Location(program, kWindPointSourcesPosition); location >= 0)
        glUniform3fv(location, count, positions);
    if (const int location = Location(program, kWindPointSourcesRadius); location >= 0)
        glUniform1fv(location, count, radii);
    if (const int location = Location(program, kWindPointSourcesIntensity); location >= 0)
        glUniform1fv(location, count, intensities);
    if (const int location = Location(program, kWindPointSourcesTimeRemaining); location >= 0)
        glUniform1fv(location, count, timesRemaining);
}

void SendSceneGroups(ShaderProgram& program, const State& state) {
    const VeyCurrentSceneView* scene = VeyGetCurrentScene();
    // Returns before any TakeDirty, so without a scene the bits stay set and the groups go out
    // once there is one.
    if (scene == nullptr) return;
    const GLRender::WorldState& world = state.world;
    if (TakeDirty(program, kDirtyModuleTime)) {
        Send1f(program, kModuleHour, world.moduleHour);
        Send1f(program, kModuleDay, world.moduleDay);
        Send1f(program, kModuleMonth, world.moduleMonth);
        Send1f(program, kModuleYear, world.moduleYear);
        Send1f(program, kModuleTimeIntoTransition, world.moduleTimeIntoTransition);
        Send1f(program, kModuleTransitionTime, world.moduleTransitionTime);
        Send1f(program, kModuleDawnHour, world.moduleDawnHour);
        Send1f(program, kModuleDuskHour, world.moduleDuskHour);
        Send1f(program, kModuleMinutesPerHour, world.moduleMinutesPerHour);
    }
    if (TakeDirty(program, kDirtyArea)) {
        Send3fv(program, kAreaGlobalWind, world.areaGlobalWind);
        Send1f(program, kAreaWeatherType, world.areaWeatherType);
        Send1f(program, kAreaWeatherDensity, world.areaWeatherDensity);
        Send1f(program, kAreaFlags, world.areaFlags);
    }
    // The mouse position is an ivec2 in the shaders, so it needs glUniform2i and whole numbers; GL
    // rejects a float call on an integer uniform.
    if (TakeDirty(program, kDirtyUserInput)) {
        if (const int location = Location(program, kUserinputMousePosition); location >= 0)
            glUniform2i(location, static_cast<int>(world.userinputMousePosition[0]),
                        static_cast<int>(world.userinputMousePosition[1]));
        Send1i(program, kUserinputMouseButtons, static_cast<int>(world.userinputMouseButtons));
    }
    // Called on each pass, since it does its own check by frame number.
    SendSceneFrame(program, *scene, state);
}

// Packs the enabled lights into the first slots. With lights 0, 2 and 5 enabled they land in slots
// 0, 1 and 2 and numLights is 3, so a slot number in the shader is not the light's index in the
// state.
void SendLights(const ShaderProgram& program, const State& state) {
    const Matrix4x4& view = state.stacks[1].current;
    int slot = 0;
    for (const GLRender::Light& light : state.lights) {
        if (!light.enabled) continue;
        Send4fv(program, kLightAmbient + slot, light.ambient);
        Send4fv(program, kLightDiffuse + slot, light.diffuse);
        // Transformed at upload with the matrix current at that moment, so a light sent under
        // another matrix ends up elsewhere. A position with w 0 is a direction and ignores the
        // matrix's translation.
        const Vector4 position = Matrix4x4TimesVector4(
            view, Vector4(light.position[0], light.position[1], light.position[2], light.position[3]));
        const float eyePosition[4] = {position.x, position.y, position.z, position.w};
        Send4fv(program, kLightPosition + slot, eyePosition);
        Send1f(program, kLightQuadraticAtten + slot, light.quadraticAttenuation);
        ++slot;
    }
    // Slots past this count keep the values of earlier uploads.
    Send1i(program, kNumLights, slot);
    Send4fv(program, kFrontLightModelProductSceneColor, state.globalAmbient);
}

// Goes through the whole bone table, whatever number the model uses. Each element has its own
// location, so those the program lacks are skipped one by one.
void SendBones(const ShaderProgram& program, const State& state) {
    for (int bone = 0; bone < GLRender::kBoneCount; ++bone) {
        if (const int location = Location(program, kBones + bone); location >= 0)
            glUniformMatrix4fv(location, 1, GL_FALSE, state.bones[bone].m);
        Send1i(program, kIndexMap + bone, state.boneIndexMap[bone]);
    }
}

void SendMaterial(const ShaderProgram& program, const State& state) {
    Send4fv(program, kMaterialFrontAmbient, state.materialAmbient);
    Send4fv(program, kMaterialFrontDiffuse, state.materialDiffuse);
    Send4fv(program, kMaterialFrontSpecular, state.materialSpecular);
    Send4fv(program, kMaterialFrontEmissive, state.materialEmissive);
    Send1f(program, kMaterialFrontShininess, state.materialShininess);
}

// Tells the shader which units have a texture, and sends again the sampler numbers that
// BuildProgram set.
void SendTextureUnits(const ShaderProgram& program) {
    for (int unit = 0; unit < GLRender::kTextureUnitCount; ++unit) {
        Send1i(program, kTextureBound + unit, GLRender::UnitBound(unit) ? 1 : 0);
        Send1i(program, kTexUnit + unit, unit);
    }
}

// The shaders get yaw and pitch in degrees, worked out from the orientation; the quaternion itself
// is not sent.
void SendCamera(const ShaderProgram& program, const GLRender::WorldState& world) {
    const Quaternion orientation = CameraOrientation(world);
    Send3fv(program, kCameraPosition, world.cameraPosition);
    Send1f(program, kCameraYaw, QuaternionYawDegrees(orientation));
    Send1f(program, kCameraPitch, QuaternionPitchDegrees(orientation));
    Send1f(program, kCameraViewAngle, world.cameraViewAngle);
    Send1f(program, kCameraDialogState, world.cameraDialogState);
}

// Queued values go to whatever program is current; both queues empty.
void SendCustomValues(State& state) {
    // Parameters carry a GL location, not a table index, so they suit only the program they were
    // queued for. A count of 1 sends one float; any other count sends four.
    for (const GLRender::CustomParameter& parameter : state.customFloats) {
        if (parameter.count == 1)
            glUniform1f(parameter.location, parameter.values[0]);
        else
            glUniform4fv(parameter.location, 1, parameter.values);
    }
    // Integers are queued as floats and converted back here, which is exact up to 16777216.
    for (const GLRender::CustomParameter& parameter : state.customInts)
        glUniform1i(parameter.location, static_cast<int>(parameter.values[0]));
    // Emptied so that the next program does not get values meant for this one's locations.
    state.customFloats.count = 0;
    state.customInts.count = 0;
}

// Per-id uploads of the programs that ignore dirty bits.
void SendGlobalColourAndDiffuse(const ShaderProgram& program, const State& state) {
    Send4fv(program, kGlobalColor, state.colour);
    Send4fv(program, kMaterialFrontDiffuse, state.materialDiffuse);
}

bool Enabled(const State& state, int array) { return state.vertexArrayEnabled[array]; }

}  // namespace

void FullUpload(ShaderProgram& program) {
    State& state = GetState();
    // With no program the queued values are dropped, or they would reach the next program at the
    // wrong locations. The dirty bits stay as they are.
    if (program.programName == 0) {
        state.customFloats.count = 0;
        state.customInts.count = 0;
        return;
    }
    // Must come before every send below, since GL writes uniforms to the program in use.
    GLRender::UseProgram(program.programName);
    SendSceneGroups(program, state);
    if (TakeDirty(program, kDirtyLights)) SendLights(program, state);
    if (TakeDirty(program, kDirtyBones)) SendBones(program, state);
    if (TakeDirty(program, kDirtyMaterial)) SendMaterial(program, state);
    if (TakeDirty(program, kDirtyColour)) Send4fv(program, kGlobalColor, state.colour);
    // Sends only the rows in use. The table has room for 15, so schemeRowCount must not go past
    // that: row 15 would be the index of kFogMode.
    if (TakeDirty(program, kDirtySchemeRows))
        for (int row = 0; row < state.schemeRowCount; ++row) Send1f(program, kSchemeRow + row, state.schemeRows[row]);
    if (TakeDirty(program, kDirtyFog)) SendFog(program, state);
    if (TakeDirty(program, kDirtyTextures)) SendTextureUnits(program);
    if (TakeDirty(program, kDirtyCamera)) SendCamera(program, state.world);
    if (TakeDirty(program, kDirtyEffect)) Send1f(program, kStartFadePitch, state.effectParameters[0]);
    // Comes last, so a queued value wins over a group upload to the same location.
    SendCustomValues(state);
}

void BuiltinUpload(int id) {
    State& state = GetState();
    if (id < 0 || id >= GLRender::kBuiltinProgramCount) return;
    // May build the program, so the record's name can be tested only after this call.
    EnsureBuiltinProgram(id);
    ShaderProgram& program = state.builtinPrograms[id];
    // Programs 5 to 19 go by dirty bits through FullUpload. Programs 0 to 4 take the switch below,
    // which sends their few values on each call and leaves the dirty bits alone.
    if (id >= 5) {
        FullUpload(program);
        // ChooseElementsProgram does not pick program 19, so its matrices are sent here.
        if (id == 19 && program.programName != 0) {
            GLRender::ComputeDerivedMatrices();
            GLRender::UploadMatrices(program, GLRender::kUploadMvp | GLRender::kUploadMv);
        }
        return;
    }
    if (program.programName == 0) return;
    GLRender::UseProgram(program.programName);
    switch (id) {
        case 0:
            SendFog(program, state);
            Send4fv(program, kMaterialFrontAmbient, state.materialAmbient);
            Send4fv(program, kGlobalColor, state.colour);
            GLRender::UploadMatrices(program, GLRender::kUploadMvp);
            break;
        case 1:
            SendGlobalColourAndDiffuse(program, state);
            GLRender::UploadMatrices(program, GLRender::kUploadTexture);
            break;
        case 2:
            // Shares the cached frame number with SendSceneFrame, but this program gets only the
            // number, without the wind sources or the time of day.
            if (const VeyCurrentSceneView* scene = VeyGetCurrentScene();
                scene != nullptr && scene->FrameNumber() != program.cachedSceneFrame) {
                program.cachedSceneFrame = scene->FrameNumber();
                Send1i(program, kSceneCurrentFrame, static_cast<int>(program.cachedSceneFrame));
            }
            SendGlobalColourAndDiffuse(program, state);
            GLRender::UploadMatrices(program, GLRender::kUploadTexture);
            break;
        case 3:
            GLRender::UploadMatrices(program, GLRender::kUploadMvp | GLRender::kUploadTexture);
            break;
        case 4: {
            SendFog(program, state);
            // Of the camera values this program gets only the pitch, which goes with the start
            // fade pitch sent next.
            Send1f(program, kCameraPitch, QuaternionPitchDegrees(CameraOrientation(state.world)));
            Send1f(program, kStartFadePitch, state.effectParameters[0]);
            break;
        }
        default: break;
    }
}

void CustomUpload(ShaderProgram& program) {
    FullUpload(program);
    // FullUpload made nothing current in this case, so the sends below must not run.
    if (program.programName == 0) return;
    const State& state = GetState();
    const float* effect = state.effectParameters;
    // From here on the values have no dirty bits and are sent on each upload.
    Send1f(program, kNearClip, state.nearClip);
    Send1f(program, kFarClip, state.farClip);
    Send1f(program, kScreenWidth, static_cast<float>(state.viewport[2]));
    Send1f(program, kScreenHeight, static_cast<float>(state.viewport[3]));
    // Starts at element 1, because FullUpload sends element 0 as startFadePitch.
    Send1f(program, kAORadius, effect[1]);
    Send1f(program, kAOIntensity, effect[2]);
    Send1f(program, kAOColor, effect[3]);
    Send1f(program, kBlackPoint, effect[4]);
    Send1f(program, kWhitePoint, effect[5]);
    Send1f(program, kVibrance, effect[6]);
    if (const int location = Location(program, kRGBBalance); location >= 0)
        glUniform3f(location, state.effectVector.x, state.effectVector.y, state.effectVector.z);
    Send1f(program, kDOFAmount, effect[7]);
    Send1f(program, kGamma, effect[8]);
}

// Picks the program for an indexed draw from the enabled arrays, uploads its values and reports
// the matrices that go with it. The tests run in order and the first match wins. On null there is
// no program to draw with.
ShaderProgram* ChooseElementsProgram(unsigned* matrices) {
    using namespace GLRender;
    State& state = GetState();
    const bool p = Enabled(state, glcodes::kArrayPosition);
    const bool n = Enabled(state, glcodes::kArrayNormal);
    const bool t = Enabled(state, glcodes::kArrayTexCoord0);
    const bool c = Enabled(state, glcodes::kArrayColour);
    const bool i = Enabled(state, glcodes::kArrayBoneIndex);
    const bool w = Enabled(state, glcodes::kArrayWeight);
    const bool lit = state.lightingEnabled;
    const bool environment = UnitBound(kEnvironmentUnit);
    // A looser test than the one above: it asks only whether the unit has a texture name, and it
    // decides between 1 and 2 and between 5 and 6.
    const bool anyOnEnvironmentUnit = state.unitName[kEnvironmentUnit] != 0;
    constexpr unsigned kLitMatrices = kUploadMvp | kUploadNormal | kUploadMv | kUploadTexture;

    if (state.customProgram != nullptr) {
        ShaderProgram* custom = state.customProgram;
        // A custom program serves one draw: the pointer is cleared here, so the next draw goes
        // back to the built-in choice unless it is set again.
        state.customProgram = nullptr;
        CustomUpload(*custom);
        *matrices = kUploadMvp | kUploadNormal | kUploadMv | kUploadModel | kUploadTexture;
        return custom->programName != 0 ? custom : nullptr;
    }
    int id = -1;
    unsigned sent = kLitMatrices;
    // Mode 2 takes the normal-mapped programs and does not check for positions, normals or texture
    // coordinates. A bound environment map adds 2 to the id: with colours enabled, 12 becomes 14.
    if (state.programMode == 2) {
        if (i && w)
            id = environment ? 18 : 16;
        else if (c)
            id = environment ? 14 : 12;
        else
            id = environment ? 10 : 8;
    } else if (p && n && t && i && w) {
        // Tested before the colours, so a skinned mesh that also has colours is drawn as skinned.
        id = environment ? 17 : 15;
    } else if (c && p && n && t) {
        // Does not ask whether lighting is on, unlike the next two cases.
        id = environment ? 13 : 11;
    } else if (p && n && t && lit) {
        id = environment ? 9 : 7;
    } else if (p && n && lit) {
        id = anyOnEnvironmentUnit ? 6 : 5;
        sent = kUploadMvp | kUploadNormal | kUploadMv;
    } else if (p && t) {
        // Also takes textured meshes with normals while lighting is off: positions, normals and
        // texture coordinates alone then give 1 or 2.
        id = anyOnEnvironmentUnit ? 2 : 1;
        sent = kUploadMvp | kUploadTexture;
    } else if (p && !n && !t && !c && !i && !w) {
        // Only a bare position array gets here. Positions with colours but no texture coordinates
        // match no case and give null.
        id = 0;
        sent = kUploadMv | kUploadMvp;
    }
    if (id < 0) return nullptr;
    BuiltinUpload(id);
    ShaderProgram& program = state.builtinPrograms[id];
    // The build failed, now or earlier. The matrices are written only past this point, so the
    // caller's value is unchanged.
    if (program.programName == 0) return nullptr;
    *matrices = sent;
    return &program;
}

}  // namespace shaderprograms
