#pragma once

// The GL render layer beneath the render API: matrix stacks, the state that
// fixed-function GL would keep, caches of costly GL calls, the buffer pool and
// the shader program records. One set for the process: engine views share one
// real GL context, so the caches hold for every view.

#include <cstdint>
#include <vector>

#include "veylist/list.h"
#include "veymath/matrix.h"
#include "veymath/vector.h"

// Dirty groups of a program record: the uniforms a program must receive again.
enum VeyDirtyGroup : uint32_t {
    kDirtyEffect = 1,
    kDirtyFog = 2,
    kDirtyMaterial = 4,
    kDirtyLights = 8,
    kDirtyCamera = 16,
    kDirtyBones = 32,
    kDirtyTextures = 64,
    kDirtyColour = 128,
    kDirtyModuleTime = 512,
    kDirtyArea = 1024,
    kDirtyUserInput = 2048,
    kDirtySchemeRows = 4096,
};
inline constexpr uint32_t kDirtyNewProgram = 4095;
inline constexpr int kUniformLocationCount = 392;

struct ShaderProgram {
    uint32_t dirtyBits = kDirtyNewProgram;
    uint32_t cachedSceneFrame = 0;
    uint32_t programName = 0;  // 0: not built, draws bind nothing
    int mvpLocation = -1;      // m_mvp
    int mvLocation = -1;       // m_mv
    int modelLocation = -1;    // m_m
    int normalLocation = -1;   // m_normal
    int textureLocation = -1;  // m_texture
    int uniformLocations[kUniformLocationCount];

    ShaderProgram() {
        for (int& location : uniformLocations) location = -1;
    }
};

namespace GLRender {

inline constexpr int kBuiltinProgramCount = 20;
inline constexpr int kTextureUnitCount = 16;
inline constexpr int kEnvironmentUnit = 15;
inline constexpr int kVertexArrayCount = 13;
inline constexpr int kLightCount = 8;
inline constexpr int kBoneCount = 128;

struct CUSTOM_PROGRAM {
    char vertexShader[32] = {};
    char fragmentShader[32] = {};
    ShaderProgram program;
};

struct MatrixStack {
    std::vector<Matrix4x4> saved;
    Matrix4x4 current;
};

struct Light {
    float ambient[4] = {0, 0, 0, 0};
    float diffuse[4] = {0, 0, 0, 0};
    float position[4] = {0, 0, 0, 0};
    float quadraticAttenuation = 0.0f;
    bool enabled = false;
};

struct CustomParameter {
    int location = -1;
    int count = 0;
    float values[4] = {0, 0, 0, 0};
};

// Read by the programs' camera, module, area and user-input uniforms; nothing
// in the render core changes it after veyInit clears it.
struct WorldState {
    float moduleDawnHour = 0, moduleDuskHour = 0, moduleMinutesPerHour = 0;
    float moduleYear = 0, moduleMonth = 0, moduleDay = 0, moduleHour = 0;
    float moduleTimeIntoTransition = 0, moduleTransitionTime = 0;
    float areaGlobalWind[3] = {0, 0, 0};
    float areaWeatherType = 0, areaWeatherDensity = 0, areaFlags = 0;
    float worldtimerTimeOfDay = 0;
    float userinputMousePosition[2] = {0, 0};
    float userinputMouseButtons = 0;
    float cameraPosition[3] = {0, 0, 0};
    float cameraOrientation[4] = {0, 0, 0, 0};
    float cameraViewAngle = 0, cameraDialogState = 0;
    float playerPosition[3] = {0, 0, 0};
    float playerOrientation[4] = {0, 0, 0, 0};
    float playerInCutscene = 0;
};

struct State {
    MatrixStack stacks[4];
    int currentStack = 0;

    // Computed by the draw routines for the uniform uploads.
    Matrix4x4 mvp, mv, model, projection, texture;
    Matrix normal;

    int viewport[4] = {0, 0, 0, 0};

    // The GL program bound last; kProgramUnknown forces the next use to bind.
    int64_t programInUse = 0;

    bool vertexArrayEnabled[kVertexArrayCount] = {};
    int clientActiveSet = 0;

    int activeUnit = 0;
    int unitKind[kTextureUnitCount] = {};
    uint32_t unitName[kTextureUnitCount] = {};
    uint32_t nullTexture = 0;

    Light lights[kLightCount];
    float globalAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    float materialAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    float materialDiffuse[4] = {1, 1, 1, 1};
    float materialSpecular[4] = {0, 0, 0, 1};
    float materialEmissive[4] = {0, 0, 0, 1};
    float materialShininess = 0.0f;

    int fogMode = 0;
    float fogStart = 0, fogEnd = 0, fogThird = 0;
    float fogColour[4] = {0, 0, 0, 0};
    bool fogEnabled = false;      // capability 2
    bool lightingEnabled = false; // capability 5

    float colour[4] = {0, 0, 0, 1};

    Matrix4x4 bones[kBoneCount];  // stored transposed
    uint16_t boneIndexMap[kBoneCount] = {};

    float schemeRows[15] = {};
    int schemeRowCount = 0;
    float effectParameters[9] = {};
    Vector effectVector;
    float nearClip = 0, farClip = 0;
    int programMode = 1;
    ShaderProgram* customProgram = nullptr;  // not owned; for the next draw that takes one
    List<CustomParameter> customFloats;
    List<CustomParameter> customInts;
    WorldState world;

    ShaderProgram builtinPrograms[kBuiltinProgramCount];
    List<CUSTOM_PROGRAM*> customPrograms;  // kept for the whole run; the backend frees them at exit

    bool shadowPassFlag = false;
};

inline constexpr int64_t kProgramUnknown = -1;  // no GL program name is negative

State& GetState();

// Marks a group dirty in every built-in, every custom and the current custom program.
void MarkDirty(uint32_t group);
// Binds a program through the program-in-use cache.
void UseProgram(uint32_t name);
// True when the unit holds a texture other than the placeholder.
bool UnitBound(int unit);
// Console switches.
bool CacheTextureBinds();
bool UseNewPrograms();

// Sends the derived matrices chosen by the bits to the program's locations.
enum MatrixUpload : unsigned { kUploadMvp = 1, kUploadMv = 2, kUploadModel = 4, kUploadNormal = 8, kUploadTexture = 16 };
void UploadMatrices(const ShaderProgram& program, unsigned which);
// Recomputes MVP, MV, the model, projection, texture and normal matrices.
void ComputeDerivedMatrices();

// Builds, chooses and feeds the shader programs. The built-in programs
// (shaderprograms.h) are installed from the start; with no backend set the
// records stay unbuilt and draws bind no program.
class ProgramBackend {
public:
    virtual ~ProgramBackend() = default;
    // Builds the built-in programs into GetState().builtinPrograms.
    virtual void BuildBuiltinPrograms() = 0;
    // Readies the built-in programs when the render layer starts; by default builds them all.
    virtual void PrepareBuiltinPrograms() { BuildBuiltinPrograms(); }
    // The per-id upload of veyUseBuiltinProgram (ids 0 to 19).
    virtual void UseBuiltinProgram(int id) = 0;
    virtual ShaderProgram* GetCustomProgram(const char* vertexShader, const char* fragmentShader) = 0;
    // The full upload plus the post-effect values.
    virtual void CustomUpload(ShaderProgram& program) = 0;
    // Chooses and uploads the program of an indexed draw; returns it (null: none
    // bound) and the matrices to send.
    virtual ShaderProgram* ChooseElementsProgram(unsigned* matrices) = 0;
};
void SetProgramBackend(ProgramBackend* backend);  // not owned; null: none
ProgramBackend* GetProgramBackend();

// True when GL is 2.0 or later and every entry point the layer uses is loaded.
bool HasRequiredEntryPoints();

// Pool statistics.
int64_t PoolBytesInUse();
int64_t PoolBytesAllocated();
int PoolCapacity();
uint32_t PoolGLName(int handle);  // 0 when none

// Tests only: forgets the caches (program in use, array flags, texture bindings),
// resets the stacks to identity and the pool to 100 free entries, so that each
// test starts from GL's initial state on a fresh context.
void ResetForTesting();

}  // namespace GLRender
