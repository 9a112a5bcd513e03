#pragma once

// Materials: the textures a mesh or emitter part draws with, its blending and
// the extra texture roles named in its first texture's description, plus an
// optional shared material loaded by name from an MTR text, which adds up to
// fifteen more textures, a custom shader program and typed shader parameters.
// Names longer than their field are refused, never cut.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "veylist/list.h"
#include "veylist/safepointer.h"
#include "veyra/render/texture.h"

struct ShaderProgram;
struct MdlNodeEmitter;
struct MdlNodeTriMesh;

// One typed shader parameter, held by value.
struct MaterialParameter {
    enum Kind : int { kFloat = 0, kInt = 1, kNone = 2 };
    static constexpr size_t kMaxNameLength = 64;

    char name[kMaxNameLength + 1] = {};
    float values[4] = {0, 0, 0, 0};  // float parameters: `count` of them
    int intValue = 0;                // int parameters
    int location = -1;               // in the shared material's program
    int kind = kNone;
    int16_t count = 0;               // 1 to 4 for floats, 1 for ints

    // Reads "<name> <values...>" as a parameter of the type word ("float" or
    // "int", any case); false (the record unchanged) for another type, an
    // overlong name or no value.
    bool Parse(const char* typeWord, const char* nameAndValues);
};

// 2 for "NormalAndSpecMapped" in any case, else 1.
int VeyRenderHintFromName(const char* word);

class SharedMaterial {
public:
    static constexpr int kTextureCount = 15;
    static constexpr size_t kMaxNameLength = 16;

    // The loaded material of that name, loading its MTR on first request; null
    // for null, "", "NULL", an overlong name or a name without an MTR resource.
    static SharedMaterial* Get(const char* name);
    // Every loaded shared material, sorted by name ignoring case.
    static const List<SharedMaterial*>& Loaded();

    SharedMaterial() = default;
    SharedMaterial(const SharedMaterial&) = delete;
    SharedMaterial& operator=(const SharedMaterial&) = delete;
    // Releases the textures.
    ~SharedMaterial();

    // One MTR line; unknown keywords and malformed values change nothing.
    void ParseLine(const char* line);
    // One more material holds it.
    void AddUser() { ++userCount; }
    // One material less; at zero the material leaves the list and is deleted.
    static void DropUser(SharedMaterial* material);

    char name[kMaxNameLength + 1] = {};
    int renderHint = 1;  // 1 normal, 2 normal- and specular-mapped
    char textureNames[kTextureCount][kMaxNameLength + 1] = {};
    SafePointer<CVeyTexture> textures[kTextureCount];
    char customShaderVS[kMaxNameLength + 1] = {};
    char customShaderFS[kMaxNameLength + 1] = {};
    ShaderProgram* program = nullptr;  // not owned: the render layer keeps custom programs
    List<MaterialParameter> parameters;
    int userCount = 0;
};

class Material {
public:
    static constexpr int kStageCount = 3;
    static constexpr size_t kMaxTextureNameLength = 16;
    static constexpr size_t kMaxPendingNameLength = 31;
    static constexpr int kMaxSchemeValues = 15;
    // Each scheme value is a palette row divided by this: seven palettes of 256 rows.
    static constexpr float kSchemeRowsPerPalette = 1792.0f;

    Material() = default;
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;
    // Releases the description slots, then the stage textures, then drops the shared material.
    ~Material();

    // Reads texture 0's description for the material keys, copies the names,
    // attaches the shared material and acquires every texture.
    void Init(const char* texture0, const char* texture1, const char* texture2, const char* sharedName);
    // Init from a mesh node: its three texture names (texture 0 is its bitmap)
    // and its material name, or the bitmap when it names no material.
    void InitFromPart(const MdlNodeTriMesh& mesh);
    // Init from an emitter node: its texture alone.
    void InitFromPart(const MdlNodeEmitter& emitter);
    // One material-side description line.
    void ParseDescriptionLine(const char* line);

    // Stages on units 0 to 2, shared textures on units 0 to 14 where set, the
    // environment map on unit 15, then the colour-scheme values.
    void Bind();
    void ApplyBlend();
    void ApplyShader();

    // GL name of texture 0; 0 when it is empty or the placeholder.
    int GetTextureBucket();
    // Stage 1 or 2: the shared material's texture of that index when set and
    // not the placeholder, else the own stage texture.
    CVeyTexture* GetTexture(int stage);
    // Whether GetTexture(stage) gives a texture that is not the placeholder.
    bool HasStageTexture(int stage);

    // These drop a texture of the wrong kind so it is not tried again.
    bool HasBumpMap();
    bool HasBumpyShinyMap();
    bool HasEnvironmentMap();

    void ReplaceTexture(const char* oldName, const char* newName);
    void ReplaceTextureScheme(const char* oldName, const char* layeredName, const char* replacementName,
                              const int* rows, int count);
    void SetDownsampleMax(int level);
    void OverrideParameter(const char* parameterName, const char* valueText, const char* sharedName);

    SafePointer<CVeyTexture> textures[kStageCount];
    // Slots 3 to 6.
    SafePointer<CVeyTexture> bumpMap;
    SafePointer<CVeyTexture> environmentMap;
    SafePointer<CVeyTexture> bumpyShinyMap;
    SafePointer<CVeyTexture> bumpReplacementMap;
    // Names read from the description, consumed by Init (null when unset).
    std::unique_ptr<char[]> pendingBumpMap;
    std::unique_ptr<char[]> pendingBumpyShinyMap;
    std::unique_ptr<char[]> pendingEnvironmentMap;
    std::unique_ptr<char[]> pendingBumpReplacementMap;
    int blendSource = 0;       // render API blend-factor codes
    int blendDestination = 1;
    uint8_t decal = 0;
    char textureNames[kStageCount][kMaxTextureNameLength + 1] = {};
    SharedMaterial* sharedMaterial = nullptr;  // counted among its users
    float schemeValues[kMaxSchemeValues] = {};
    int schemeValueCount = 0;
    List<MaterialParameter> parameters;  // this material's own copy of the shared ones
};
