// The render layer's state, its GL call caches, the attribute pointers and the
// draw routines.

#include "veyra/render/glrender.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstring>

#include "veyra/render/bufferpool_internal.h"
#include "veyra/render/console.h"
#include "veyra/render/glcodes_internal.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/shaderprograms.h"

namespace GLRender {
namespace {

// This and the next are the only texture kinds that veyBindTexture passes on to GL.
constexpr int kTexture2D = 4;
constexpr int kTextureCube = 12;
// Covers locations 0 to 12, the values in glcodes::kArrayLocation. It sizes g_attributeReady,
// which is indexed by location and not by array code.
constexpr int kLocationCount = 13;

// While this is 0, unit and texture calls go to GL each time, but the state still records them, so
// the cache is right when it is switched on.
int g_cacheTextureBinds = 0;
int g_onlyUploadDynamicBuffersWhenChanged = 0;  // stored; nothing consults it
// While this is 0, veyDrawElements forces program mode 1.
int g_useNew = 1;
ConsoleFunc g_cacheTextureBindsEntry("glCacheTextureBinds", &g_cacheTextureBinds);
ConsoleFunc g_onlyUploadEntry("glOnlyUploadDynamicBuffersWhenChanged", &g_onlyUploadDynamicBuffersWhenChanged);
ConsoleFunc g_useNewEntry("usenew", &g_useNew);

// The built-in programs unless another backend is set.
ProgramBackend* g_backend = &BuiltinProgramBackend();

// Whether the attribute at each location points at a buffer with a GL name.
bool g_attributeReady[kLocationCount] = {};

// The vertex buffer of veyDrawVertexList and its capacity in positions.
int g_vertexListBuffer = -1;
// Counted in positions of 12 bytes. The first buffer of 12288 bytes holds 512 of them with room to
// spare.
int g_vertexListCapacity = 512;

// Only forgets and makes no GL call, so GL must already have no program, no enabled arrays and no
// textures, with unit 0 active.
void ResetCaches(State& state) {
    state.programInUse = 0;
    for (bool& enabled : state.vertexArrayEnabled) enabled = false;
    for (bool& ready : g_attributeReady) ready = false;
    state.activeUnit = 0;
    for (int unit = 0; unit < kTextureUnitCount; ++unit) {
        state.unitKind[unit] = 0;
        state.unitName[unit] = 0;
    }
}

// Points an attribute at a pooled buffer; a buffer without a GL name is skipped
// (GL would read client address 0) and the attribute marked not ready.
void PointAttribute(GLuint location, GLint components, GLenum type, GLboolean normalised, int stride, int buffer,
                    size_t offset) {
    bufferpool::EntryView view;
    if (!bufferpool::Get(buffer, view) || view.glName == 0) {
        // EnabledArraysReady reads this flag, so an enabled array without a usable buffer makes
        // veyDrawElements skip its draw.
        g_attributeReady[location] = false;
        return;
    }
    // The bind has to come first: glVertexAttribPointer takes the buffer bound at that moment and
    // treats its last argument as a byte offset into it.
    glBindBuffer(GL_ARRAY_BUFFER, view.glName);
    glVertexAttribPointer(location, components, type, normalised, stride, reinterpret_cast<const void*>(offset));
    g_attributeReady[location] = true;
}

// True when a draw of count vertices of this stride stays inside the buffer.
bool DrawableBuffer(int buffer, int count, int stride) {
    bufferpool::EntryView view;
    if (count < 0 || !bufferpool::Get(buffer, view) || view.glName == 0) return false;
    // The product is 64-bit because it can exceed an int: 200000000 vertices of 16 bytes are
    // 3200000000 bytes.
    return static_cast<int64_t>(count) * stride <= view.size;
}

bool EnabledArraysReady() {
    const State& state = GetState();
    // Enabled flags go by array code and ready flags by location, so the table converts between
    // them. A disabled array is not checked.
    for (int array = 0; array < kVertexArrayCount; ++array)
        if (state.vertexArrayEnabled[array] && !g_attributeReady[glcodes::kArrayLocation[array]]) return false;
    return true;
}

// Without a backend this does nothing, and the program in use stays as it was.
void UseBuiltin(int id) {
    if (g_backend != nullptr) g_backend->UseBuiltinProgram(id);
}

// Removes only the array buffer binding. The attribute pointers keep the buffers they were set
// with.
void FinishDraw() { glBindBuffer(GL_ARRAY_BUFFER, 0); }

}  // namespace

// The state is built on the first call, so it can be used during static initialisation in whatever
// order that runs.
State& GetState() {
    static State state;
    return state;
}

// GL keeps uniform values per program, so a change has to be noted for programs that are not in
// use now but may be later. A custom program that is both listed and selected is marked twice,
// which changes nothing.
void MarkDirty(uint32_t group) {
    State& state = GetState();
    for (ShaderProgram& program : state.builtinPrograms) program.dirtyBits |= group;
    for (CUSTOM_PROGRAM* custom : state.customPrograms) custom->program.dirtyBits |= group;
    if (state.customProgram != nullptr) state.customProgram->dirtyBits |= group;
}

void UseProgram(uint32_t name) {
    State& state = GetState();
    // The skip is right only while programInUse matches GL. Code that changes the program by other
    // means must store kProgramUnknown, as veyViewportRebind does.
    if (state.programInUse == static_cast<int64_t>(name)) return;
    glUseProgram(name);
    state.programInUse = name;
}

bool UnitBound(int unit) {
    const State& state = GetState();
    if (unit < 0 || unit >= kTextureUnitCount) return false;
    // The null texture counts as unbound, as does name 0.
    return state.unitName[unit] != 0 && state.unitName[unit] != state.nullTexture;
}

bool CacheTextureBinds() { return g_cacheTextureBinds != 0; }
bool UseNewPrograms() { return g_useNew != 0; }

// Draw routines call this before UploadMatrices, which sends the stored results and computes
// nothing itself.
void ComputeDerivedMatrices() {
    State& state = GetState();
    state.projection = state.stacks[0].current;
    state.model = state.stacks[2].current;
    state.texture = state.stacks[3].current;
    // The order matters: mvp and the normal matrix are both built from this result.
    MultiplyMatrix4x4(state.mv, state.stacks[1].current, state.model);
    MultiplyMatrix4x4(state.mvp, state.projection, state.mv);
    // Taking only the 3x3 part drops the translation, which must not affect directions.
    Matrix4x4::UpperLeft3x3(state.normal, state.mv);
}

// Sends the matrices chosen by the bits in which. The program must already be in use, since
// glUniform calls write to the current one. A negative location means that the program lacks that
// matrix.
void UploadMatrices(const ShaderProgram& program, unsigned which) {
    const State& state = GetState();
    if ((which & kUploadMvp) != 0 && program.mvpLocation >= 0)
        glUniformMatrix4fv(program.mvpLocation, 1, GL_FALSE, state.mvp.m);
    if ((which & kUploadMv) != 0 && program.mvLocation >= 0)
        glUniformMatrix4fv(program.mvLocation, 1, GL_FALSE, state.mv.m);
    if ((which & kUploadModel) != 0 && program.modelLocation >= 0)
        glUniformMatrix4fv(program.modelLocation, 1, GL_FALSE, state.model.m);
    if ((which & kUploadNormal) != 0 && program.normalLocation >= 0)
        glUniformMatrix3fv(program.normalLocation, 1, GL_FALSE, state.normal.m);
    if ((which & kUploadTexture) != 0 && program.textureLocation >= 0)
        glUniformMatrix4fv(program.textureLocation, 1, GL_FALSE, state.texture.m);
}

void SetProgramBackend(ProgramBackend* backend) { g_backend = backend; }
ProgramBackend* GetProgramBackend() { return g_backend; }

// Needs a current context and loaded entry points, because it asks GL for its version and then
// tests the loaded function pointers.
bool HasRequiredEntryPoints() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    // Only the leading number is read: "2.1" passes with 2, "1.5" fails, and a string that does
    // not begin with a number fails as well.
    if (version == nullptr || std::sscanf(version, "%d", &major) != 1 || major < 2) return false;
    const void* entryPoints[] = {
        reinterpret_cast<const void*>(glActiveTexture),
        reinterpret_cast<const void*>(glCompressedTexImage2D),
        reinterpret_cast<const void*>(glBindBuffer),
        reinterpret_cast<const void*>(glBufferData),
        reinterpret_cast<const void*>(glDeleteBuffers),
        reinterpret_cast<const void*>(glGenBuffers),
        reinterpret_cast<const void*>(glAttachShader),
        reinterpret_cast<const void*>(glBindAttribLocation),
        reinterpret_cast<const void*>(glCompileShader),
        reinterpret_cast<const void*>(glCreateProgram),
        reinterpret_cast<const void*>(glCreateShader),
        reinterpret_cast<const void*>(glDeleteShader),
        reinterpret_cast<const void*>(glEnableVertexAttribArray),
        reinterpret_cast<const void*>(glDisableVertexAttribArray),
        reinterpret_cast<const void*>(glGetProgramInfoLog),
        reinterpret_cast<const void*>(glGetProgramiv),
        reinterpret_cast<const void*>(glGetShaderInfoLog),
        reinterpret_cast<const void*>(glGetShaderiv),
        reinterpret_cast<const void*>(glGetUniformLocation),
        reinterpret_cast<const void*>(glLinkProgram),
        reinterpret_cast<const void*>(glShaderSource),
        reinterpret_cast<const void*>(glUniform1f),
        reinterpret_cast<const void*>(glUniform1fv),
        reinterpret_cast<const void*>(glUniform1i),
        reinterpret_cast<const void*>(glUniform2i),
        reinterpret_cast<const void*>(glUniform3f),
        reinterpret_cast<const void*>(glUniform3fv),
        reinterpret_cast<const void*>(glUniform4fv),
        reinterpret_cast<const void*>(glUniformMatrix3fv),
        reinterpret_cast<const void*>(glUniformMatrix4fv),
        reinterpret_cast<const void*>(glUseProgram),
        reinterpret_cast<const void*>(glVertexAttribPointer),
    };
    // One missing function is enough to fail, so the render layer can call all of these without
    // testing them again.
    for (const void* entryPoint : entryPoints)
        if (entryPoint == nullptr) return false;
    return true;
}

void ResetForTesting() {
    State& state = GetState();
    // Bring GL to the state the emptied caches describe.
    if (glUseProgram != nullptr) {
        // Skipped when no entry points are loaded, so the reset also works without GL and then
        // clears only the engine's own state.
        glUseProgram(0);
        for (GLuint location = 0; location < kLocationCount; ++location) glDisableVertexAttribArray(location);
        // Counting down leaves unit 0 active, which is the unit that ResetCaches records.
        for (int unit = kTextureUnitCount - 1; unit >= 0; --unit) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, 0);
            glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    ResetCaches(state);
    for (MatrixStack& stack : state.stacks) {
        stack.saved.clear();
        stack.current = Matrix4x4{};
    }
    state.currentStack = 0;
    state.programMode = 1;
    state.customProgram = nullptr;
    state.nullTexture = 0;
    state.clientActiveSet = 0;
    // The buffer id is forgotten and not freed, because the pool itself is reset below. The next
    // veyDrawVertexList creates a new buffer.
    g_vertexListBuffer = -1;
    g_vertexListCapacity = 512;
    bufferpool::ResetForTesting();
}

}  // namespace GLRender

using GLRender::GetState;
using GLRender::State;

// Brings the stored state to its starting values. Apart from what the backend does to prepare its
// programs, it makes no GL call, so the caches describe GL as it is in a fresh context.
void veyInit() {
    State& state = GetState();
    if (GLRender::g_backend != nullptr) GLRender::g_backend->PrepareBuiltinPrograms();
    // Only the current matrices of stacks 0 to 2 are replaced; the texture stack, number 3, and
    // the saved entries stay.
    for (int stack = 0; stack < 3; ++stack) state.stacks[stack].current = Matrix4x4{};
    for (GLRender::Light& light : state.lights) {
        const float black[4] = {0, 0, 0, 1};
        std::memcpy(light.ambient, black, sizeof black);
        std::memcpy(light.diffuse, black, sizeof black);
        light.quadraticAttenuation = 0.0f;
    }
    // Light 0 alone starts with white diffuse light, as in fixed-function GL. Its ambient part
    // stays black like that of the others.
    for (float& channel : state.lights[0].diffuse) channel = 1.0f;
    const float materialAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const float white[4] = {1, 1, 1, 1};
    const float black[4] = {0, 0, 0, 1};
    std::memcpy(state.materialAmbient, materialAmbient, sizeof materialAmbient);
    std::memcpy(state.materialDiffuse, white, sizeof white);
    std::memcpy(state.materialSpecular, black, sizeof black);
    std::memcpy(state.materialEmissive, black, sizeof black);
    state.materialShininess = 0.0f;
    state.customProgram = nullptr;
    // An old name left here would make UseProgram skip a call that the new context needs.
    state.programInUse = 0;
    state.world = GLRender::WorldState{};
    for (int unit = 0; unit < GLRender::kTextureUnitCount; ++unit) {
        state.unitKind[unit] = 0;
        state.unitName[unit] = 0;
    }
}

// Viewport.
void veyViewport(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
    // The copy lets veyGetViewport answer without querying GL. A direct glViewport call elsewhere
    // would leave it out of date.
    int* cached = GetState().viewport;
    cached[0] = x;
    cached[1] = y;
    cached[2] = width;
    cached[3] = height;
}

void veyGetViewport(int* out) {
    if (out != nullptr) std::memcpy(out, GetState().viewport, sizeof GetState().viewport);
}

// Also forgets the program in use, so the next UseProgram reaches GL even when the name is the
// same.
void veyViewportRebind(int x, int y, int width, int height) {
    veyViewport(x, y, width, height);
    GetState().programInUse = GLRender::kProgramUnknown;
}

// Colour, lights, material, fog.
void veyColor4f(float red, float green, float blue, float alpha) {
    float* colour = GetState().colour;
    colour[0] = red;
    colour[1] = green;
    colour[2] = blue;
    colour[3] = alpha;
    // No uniform is sent here. This setter and those below store the value and mark its group
    // dirty in the programs.
    GLRender::MarkDirty(kDirtyColour);
}

void veyColor4fv(const float* rgba) {
    if (rgba != nullptr) veyColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void veyColor3fvAlpha(const float* rgb, float alpha) {
    if (rgb != nullptr) veyColor4f(rgb[0], rgb[1], rgb[2], alpha);
}

void veyEnableLight(int light) {
    if (light < 0 || light >= GLRender::kLightCount) return;
    GetState().lights[light].enabled = true;
    GLRender::MarkDirty(kDirtyLights);
}

void veyDisableLight(int light) {
    if (light < 0 || light >= GLRender::kLightCount) return;
    GetState().lights[light].enabled = false;
    GLRender::MarkDirty(kDirtyLights);
}

// Parameters 0 to 2 copy the whole field, so values must hold as many floats as that field does;
// parameter 3 reads a single float.
void veyLightfv(int light, int parameter, const float* values) {
    if (light < 0 || light >= GLRender::kLightCount || values == nullptr) return;
    GLRender::Light& record = GetState().lights[light];
    switch (parameter) {
        case 0: std::memcpy(record.ambient, values, sizeof record.ambient); break;
        case 1: std::memcpy(record.diffuse, values, sizeof record.diffuse); break;
        case 2: std::memcpy(record.position, values, sizeof record.position); break;
        case 3: record.quadraticAttenuation = values[0]; break;
        // An unknown parameter changes nothing, so it returns before the lights are marked dirty.
        default: return;
    }
    GLRender::MarkDirty(kDirtyLights);
}

void veySetAmbientLight(const float* rgba) {
    if (rgba == nullptr) return;
    std::memcpy(GetState().globalAmbient, rgba, sizeof GetState().globalAmbient);
    GLRender::MarkDirty(kDirtyLights);
}

// The unnamed first argument has no effect, as there is one material. Parameter 0 reads one float
// and the others copy a whole colour field.
void veyMaterialfv(int, int parameter, const float* values) {
    if (values == nullptr) return;
    State& state = GetState();
    switch (parameter) {
        case 0: state.materialShininess = values[0]; break;
        case 1: std::memcpy(state.materialAmbient, values, sizeof state.materialAmbient); break;
        case 2: std::memcpy(state.materialDiffuse, values, sizeof state.materialDiffuse); break;
        case 3: std::memcpy(state.materialEmissive, values, sizeof state.materialEmissive); break;
        case 4: std::memcpy(state.materialSpecular, values, sizeof state.materialSpecular); break;
        default: return;
    }
    GLRender::MarkDirty(kDirtyMaterial);
}

void veyFogMode(int mode) {
    GetState().fogMode = mode;
    GLRender::MarkDirty(kDirtyFog);
}

// Takes the scalar codes 15 to 17. The colour has its own code, 18, and goes through veyFogfv.
void veyFogf(int parameter, float value) {
    State& state = GetState();
    switch (parameter) {
        case 15: state.fogStart = value; break;
        case 16: state.fogEnd = value; break;
        case 17: state.fogThird = value; break;
        default: return;
    }
    GLRender::MarkDirty(kDirtyFog);
}

void veyFogfv(int parameter, const Vector& colour) {
    if (parameter != 18) return;
    float* fog = GetState().fogColour;
    fog[0] = colour.x;
    fog[1] = colour.y;
    fog[2] = colour.z;
    // The vector carries three channels, so the fourth is fixed at 1.
    fog[3] = 1.0f;
    GLRender::MarkDirty(kDirtyFog);
}

// Vertex arrays.
void veyEnableVertexArray(int array) {
    if (array < 0 || array >= GLRender::kVertexArrayCount) return;
    bool& enabled = GetState().vertexArrayEnabled[array];
    // The flag mirrors GL, so repeated calls cost nothing. Enabling or disabling a location
    // directly would break that match.
    if (enabled) return;
    glEnableVertexAttribArray(glcodes::kArrayLocation[array]);
    enabled = true;
}

void veyDisableVertexArray(int array) {
    if (array < 0 || array >= GLRender::kVertexArrayCount) return;
    bool& enabled = GetState().vertexArrayEnabled[array];
    if (!enabled) return;
    glDisableVertexAttribArray(glcodes::kArrayLocation[array]);
    enabled = false;
}

// The chosen set stays selected across draws and decides which location veyTexCoordPointer fills.
// Numbers outside 0 to 3 are ignored.
void veyClientActiveTexture(int set) {
    if (set >= 0 && set < 4) GetState().clientActiveSet = set;
}

using GLRender::PointAttribute;

// These pointer functions fix the location, component count and type of each attribute; the caller
// chooses stride and buffer. Setting a pointer does not enable its array.
void veyPositionPointer(int stride, int buffer) { PointAttribute(0, 3, GL_FLOAT, GL_FALSE, stride, buffer, 0); }
void veyTexCoordPointer(int stride, int buffer) {
    PointAttribute(glcodes::kArrayLocation[GetState().clientActiveSet], 2, GL_FLOAT, GL_FALSE, stride, buffer, 0);
}
// Normalised bytes: 255 arrives in the shader as 1.0 and 51 as 0.2.
void veyColorPointer(int stride, int buffer) { PointAttribute(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, buffer, 0); }
void veyCustomColorPointer(int stride, int buffer) {
    PointAttribute(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, buffer, 0);
}
void veyNormalPointer(int stride, int buffer) { PointAttribute(7, 3, GL_FLOAT, GL_FALSE, stride, buffer, 0); }
// GLSL 1.20 has no integer attributes: the shorts arrive as floats, not normalised.
void veyIndexPointer(int stride, int buffer) { PointAttribute(8, 4, GL_SHORT, GL_FALSE, stride, buffer, 0); }
void veyWeightPointer(int stride, int buffer) { PointAttribute(9, 4, GL_FLOAT, GL_FALSE, stride, buffer, 0); }
void veyTangentPointer(int stride, int buffer) { PointAttribute(4, 3, GL_FLOAT, GL_FALSE, stride, buffer, 0); }
void veyHandednessPointer(int stride, int buffer) { PointAttribute(5, 1, GL_FLOAT, GL_FALSE, stride, buffer, 0); }
void veyStaticLightDirPointer(int stride, int buffer) {
    PointAttribute(6, 3, GL_FLOAT, GL_FALSE, stride, buffer, 0);
}

// Textures.
void veyActiveTexture(int unit) {
    if (unit < 0 || unit >= GLRender::kTextureUnitCount) return;
    State& state = GetState();
    if (GLRender::CacheTextureBinds() && state.activeUnit == unit) return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    // Recorded even with caching off, because veyBindTexture uses it to decide which unit's record
    // to update.
    state.activeUnit = unit;
}

void veyBindTexture(int kind, uint32_t name) {
    State& state = GetState();
    const int unit = state.activeUnit;
    // A unit remembers just its last binding, while GL keeps one per target. Binding a cube map
    // and then the earlier 2D texture therefore calls GL again, which is redundant but correct.
    if (GLRender::CacheTextureBinds() && state.unitKind[unit] == kind && state.unitName[unit] == name) return;
    if (kind != GLRender::kTexture2D && kind != GLRender::kTextureCube) return;
    // Which units count as bound may change with this call, so the texture group is marked in the
    // programs.
    GLRender::MarkDirty(kDirtyTextures);
    glBindTexture(kind == GLRender::kTexture2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP, name);
    state.unitKind[unit] = kind;
    state.unitName[unit] = name;
}

void veySetNullTexture(uint32_t name) { GetState().nullTexture = name; }

// Programs and shader inputs.
void veyUseBuiltinProgram(int id) {
    if (id < 0 || id >= GLRender::kBuiltinProgramCount) return;
    GLRender::UseBuiltin(id);
}

void veySetProgramMode(int mode) { GetState().programMode = mode; }

ShaderProgram* veyGetCustomProgram(const char* vertexShader, const char* fragmentShader) {
    if (GLRender::g_backend == nullptr || vertexShader == nullptr || fragmentShader == nullptr) return nullptr;
    return GLRender::g_backend->GetCustomProgram(vertexShader, fragmentShader);
}

// Null is ignored and does not clear the selection. The selection ends when
// veyDrawPositionTexQuads uses it or veyInit runs.
void veySetCustomProgram(ShaderProgram* program) {
    if (program != nullptr) GetState().customProgram = program;
}

int veyGetUniformLocation(const ShaderProgram* program, const char* name) {
    // The same answer that GL gives for a name it does not find, so callers have one value to
    // test.
    if (program == nullptr || name == nullptr || program->programName == 0) return -1;
    return glGetUniformLocation(program->programName, name);
}

// Queues the values without calling GL. They are copied, so the caller's array may go away
// afterwards. The program argument is ignored, so the entry is not tied to a program.
void veySetCustomFloatParameter(const ShaderProgram*, int location, const float* values, int count) {
    if (values == nullptr || count < 1 || count > 4) return;
    GLRender::CustomParameter parameter;
    parameter.location = location;
    parameter.count = count;
    std::memcpy(parameter.values, values, sizeof(float) * static_cast<size_t>(count));
    GetState().customFloats.Add(parameter);
}

void veySetCustomIntParameter(const ShaderProgram*, int location, int value) {
    GLRender::CustomParameter parameter;
    parameter.location = location;
    parameter.count = 1;
    // The integer travels as a float, which is exact for magnitudes up to 16777216.
    parameter.values[0] = static_cast<float>(value);
    GetState().customInts.Add(parameter);
}

void veySetEffectParameter(int index, float value) {
    if (index < 0 || index > 8) return;
    GetState().effectParameters[index] = value;
    GLRender::MarkDirty(kDirtyEffect);
}

void veySetEffectVector(int index, const Vector& value) {
    if (index != 0) return;
    GetState().effectVector = value;
    GLRender::MarkDirty(kDirtyEffect);
}

// The count is in floats, at most 15, and a count of 0 may come with null values. Floats beyond a
// shorter new count keep their old contents, so readers must go by schemeRowCount.
void veySetSchemeRows(const float* values, int count) {
    if (count < 0 || count > 15 || (values == nullptr && count > 0)) return;
    State& state = GetState();
    if (count > 0) std::memcpy(state.schemeRows, values, sizeof(float) * static_cast<size_t>(count));
    state.schemeRowCount = count;
    GLRender::MarkDirty(kDirtySchemeRows);
}

void veySetBoneMatrix(int bone, const Matrix4x4& matrix) {
    if (bone < 0 || bone >= GLRender::kBoneCount) return;
    // Stored transposed, so the bone array holds the opposite row and column order from the matrix
    // passed in.
    Matrix4x4::Transposed(GetState().bones[bone], matrix);
    GLRender::MarkDirty(kDirtyBones);
}

// Replaces only the first count entries; later ones keep their earlier values.
void veySetBoneIndexMap(const uint16_t* values, int count) {
    if (values == nullptr || count < 0 || count > GLRender::kBoneCount) return;
    std::memcpy(GetState().boneIndexMap, values, sizeof(uint16_t) * static_cast<size_t>(count));
    GLRender::MarkDirty(kDirtyBones);
}

// Draw routines.
void veyDrawElements(int mode, int count, int first, int indexBuffer) {
    State& state = GetState();
    if (!GLRender::UseNewPrograms()) state.programMode = 1;
    GLenum glMode = 0;
    bufferpool::EntryView indices;
    // Indices take two bytes, so first 6 and count 12 need 36 bytes in the buffer. The sum is
    // 64-bit so that large arguments cannot wrap past the test.
    const bool drawable = glcodes::Translate(glcodes::kPrimitive, mode, glMode) && count >= 0 && first >= 0 &&
                          bufferpool::Get(indexBuffer, indices) && indices.glName != 0 &&
                          (static_cast<int64_t>(first) + count) * 2 <= indices.size &&
                          GLRender::EnabledArraysReady();
    if (drawable) {
        // Comes before the backend chooses, so the matrices are current for the program and for
        // the upload that follows.
        GLRender::ComputeDerivedMatrices();
        if (GLRender::g_backend != nullptr) {
            unsigned matrices = 0;
            // The backend fills in which matrices the chosen program needs. A null result uploads
            // none, and the draw goes on.
            if (ShaderProgram* program = GLRender::g_backend->ChooseElementsProgram(&matrices))
                GLRender::UploadMatrices(*program, matrices);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.glName);
        // With an index buffer bound, the last argument is a byte offset: first 6 becomes 12.
        glDrawElements(glMode, count, GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * 2));
        GLRender::FinishDraw();
    }
    // Clears the environment unit so that its texture does not carry over into the next draw, and
    // leaves unit 0 active whatever the caller had selected.
    veyActiveTexture(GLRender::kEnvironmentUnit);
    veyBindTexture(GLRender::kTexture2D, 0);
    veyActiveTexture(0);
    // A mode set with veySetProgramMode therefore lasts for one call of this function.
    state.programMode = 1;
}

// Copies the positions into one shared dynamic buffer and draws them with built-in program 0. The
// buffer is created on first use and kept between calls.
void veyDrawVertexList(int mode, const List<Vector>& positions) {
    GLenum glMode = 0;
    if (!glcodes::Translate(glcodes::kPrimitive, mode, glMode)) return;
    if (GLRender::g_vertexListBuffer < 0)
        GLRender::g_vertexListBuffer = veyBufferCreate(0, 12288, 2, 0, nullptr);
    // Capacity doubles and never shrinks here: 1300 positions take it from 512 to 2048, and the
    // new buffer has 32768 bytes, of which 2048 positions use 24576.
    if (positions.count > GLRender::g_vertexListCapacity) {
        while (GLRender::g_vertexListCapacity < positions.count) GLRender::g_vertexListCapacity *= 2;
        veyBufferFree(GLRender::g_vertexListBuffer);
        GLRender::g_vertexListBuffer = veyBufferCreate(0, 16 * GLRender::g_vertexListCapacity, 2, 0, nullptr);
    }
    auto* out = static_cast<float*>(veyBufferLock(GLRender::g_vertexListBuffer, 0, 0, 0));
    // Without a locked block nothing is drawn, and no array or program state has been changed yet.
    if (out == nullptr) return;
    for (int i = 0; i < positions.count; ++i) {
        out[3 * i] = positions[i].x;
        out[3 * i + 1] = positions[i].y;
        out[3 * i + 2] = positions[i].z;
    }
    // The writes must be finished and the buffer unlocked before GL draws from it.
    veyBufferUnlock(GLRender::g_vertexListBuffer);
    veyEnableVertexArray(glcodes::kArrayPosition);
    // These arrays may still be enabled from an earlier draw, and their buffers may be too short
    // for this count.
    for (int set = 0; set < 4; ++set) veyDisableVertexArray(set);
    veyDisableVertexArray(glcodes::kArrayColour);
    veyDisableVertexArray(glcodes::kArrayNormal);
    veyPositionPointer(12, GLRender::g_vertexListBuffer);
    GLRender::ComputeDerivedMatrices();
    GLRender::UseBuiltin(0);
    GLRender::UploadMatrices(GetState().builtinPrograms[0], GLRender::kUploadMvp | GLRender::kUploadMv);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDrawArrays(glMode, 0, positions.count);
    GLRender::FinishDraw();
}

// Draws triangles with one colour per face, read from the pool's CPU copies. Neighbouring faces of
// equal colour are gathered into one draw. Afterwards the current colour is that of the last face
// accepted.
void veyDrawColoredFaces(int, const List<MaxFace>& faces, int positionBuffer, int, int colourBuffer) {
    bufferpool::EntryView positions, colours;
    if (!bufferpool::Get(positionBuffer, positions) || !bufferpool::Get(colourBuffer, colours)) return;
    // A position takes 12 bytes and a colour 4, so a 120-byte position buffer holds 10 vertices.
    const int vertexCount = positions.size / 12;
    const int colourCount = colours.size / 4;
    const auto* xyz = reinterpret_cast<const float*>(positions.cpu);
    List<Vector> pending;
    uint32_t previousColour = 0;
    bool havePrevious = false;
    for (const MaxFace& face : faces) {
        const uint32_t colourIndex = static_cast<uint32_t>(face.surfaceId);
        // A negative surfaceId turns into a very large unsigned number, so this one comparison
        // rejects it too.
        bool inside = colourIndex < static_cast<uint32_t>(colourCount);
        // Indices are stored signed but mean 0 to 65535, so -1 stands for vertex 65535.
        for (int16_t index : face.vertexIndices)
            inside = inside && static_cast<uint16_t>(index) < vertexCount;
        if (!inside) continue;  // a face beyond the CPU copies is skipped
        uint32_t value;
        std::memcpy(&value, colours.cpu + 4 * static_cast<size_t>(colourIndex), sizeof value);
        // The gathered corners belong to the previous colour, so they must be drawn before
        // veyColor4f replaces it. Faces coloured red, red, blue, red make three draws.
        if (havePrevious && value != previousColour && pending.count > 0) {
            veyDrawVertexList(3, pending);
            pending.count = 0;
        }
        previousColour = value;
        havePrevious = true;
        // Red is the low byte and alpha the high one: 0xFF000080 gives red 128/255, about 0.5,
        // with green and blue 0 and alpha 1.
        veyColor4f(static_cast<float>(value & 255) / 255.0f, static_cast<float>((value >> 8) & 255) / 255.0f,
                   static_cast<float>((value >> 16) & 255) / 255.0f, static_cast<float>(value >> 24) / 255.0f);
        for (int16_t index : face.vertexIndices) {
            const float* p = xyz + 3 * static_cast<size_t>(static_cast<uint16_t>(index));
            pending.Add(Vector(p[0], p[1], p[2]));
        }
    }
    // The last run has no colour change after it to trigger its draw.
    if (pending.count > 0) veyDrawVertexList(3, pending);
}

// Each vertex is 16 bytes: three position floats, then four colour bytes at offset 12. A bad mode
// or a short buffer returns before any state changes.
void veyDrawColoredVertices(int mode, int buffer, int count) {
    GLenum glMode = 0;
    if (!glcodes::Translate(glcodes::kPrimitive, mode, glMode) || !GLRender::DrawableBuffer(buffer, count, 16))
        return;
    veyEnableVertexArray(glcodes::kArrayPosition);
    veyEnableVertexArray(glcodes::kArrayColour);
    veyDisableVertexArray(glcodes::kArrayTexCoord0);
    veyDisableVertexArray(glcodes::kArrayNormal);
    // Set directly because both attributes share one buffer at different offsets, while the public
    // pointer functions start at offset 0.
    PointAttribute(0, 3, GL_FLOAT, GL_FALSE, 16, buffer, 0);
    PointAttribute(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16, buffer, 12);
    GLRender::ComputeDerivedMatrices();
    GLRender::UseBuiltin(4);
    GLRender::UploadMatrices(GetState().builtinPrograms[4], GLRender::kUploadMvp | GLRender::kUploadMv);
    glDrawArrays(glMode, 0, count);
    // Only the colour array is switched off again; the position array stays enabled, and the next
    // draw then skips that GL call.
    veyDisableVertexArray(glcodes::kArrayColour);
    GLRender::FinishDraw();
}

// Each vertex is 24 bytes: two texture coordinates at 0, colour bytes at 8 and the position at 12.
void veyDrawTexturedVertices(int mode, int buffer, int count) {
    GLenum glMode = 0;
    if (!glcodes::Translate(glcodes::kPrimitive, mode, glMode) || !GLRender::DrawableBuffer(buffer, count, 24))
        return;
    veyEnableVertexArray(glcodes::kArrayPosition);
    veyEnableVertexArray(glcodes::kArrayTexCoord0);
    veyEnableVertexArray(glcodes::kArrayColour);
    veyDisableVertexArray(glcodes::kArrayNormal);
    PointAttribute(1, 2, GL_FLOAT, GL_FALSE, 24, buffer, 0);
    PointAttribute(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, buffer, 8);
    PointAttribute(0, 3, GL_FLOAT, GL_FALSE, 24, buffer, 12);
    GLRender::ComputeDerivedMatrices();
    GLRender::UseBuiltin(3);
    GLRender::UploadMatrices(GetState().builtinPrograms[3], GLRender::kUploadMvp | GLRender::kUploadTexture);
    glDrawArrays(glMode, 0, count);
    veyDisableVertexArray(glcodes::kArrayTexCoord0);
    veyDisableVertexArray(glcodes::kArrayColour);
    GLRender::FinishDraw();
}

// Mode 6 is quads. The count is in vertices, so two quads need 8.
void veyDrawTexturedQuads(int buffer, int count) { veyDrawTexturedVertices(6, buffer, count); }

// Each vertex is 20 bytes: the position at 0 and two texture coordinates at 12. A selected custom
// program takes the place of built-in program 1.
void veyDrawPositionTexQuads(int buffer, int count) {
    if (!GLRender::DrawableBuffer(buffer, count, 20)) return;
    State& state = GetState();
    veyEnableVertexArray(glcodes::kArrayPosition);
    veyEnableVertexArray(glcodes::kArrayTexCoord0);
    veyDisableVertexArray(glcodes::kArrayColour);
    veyDisableVertexArray(glcodes::kArrayNormal);
    PointAttribute(0, 3, GL_FLOAT, GL_FALSE, 20, buffer, 0);
    PointAttribute(1, 2, GL_FLOAT, GL_FALSE, 20, buffer, 12);
    if (state.customProgram != nullptr) {
        if (GLRender::g_backend != nullptr) GLRender::g_backend->CustomUpload(*state.customProgram);
        // The selection serves one draw and is cleared even when there is no backend to upload it.
        state.customProgram = nullptr;
    } else {
        GLRender::ComputeDerivedMatrices();
        GLRender::UseBuiltin(1);
        GLRender::UploadMatrices(state.builtinPrograms[1], GLRender::kUploadMvp);
    }
    glDrawArrays(GL_QUADS, 0, count);
    veyDisableVertexArray(glcodes::kArrayTexCoord0);
    GLRender::FinishDraw();
}

// Takes each attribute from its own tightly packed buffer. The count is in vertices, and all four
// buffers must be long enough before anything is touched.
void veyDrawQuads(int positionBuffer, int normalBuffer, int texCoordBuffer, int colourBuffer, int count) {
    if (!GLRender::DrawableBuffer(positionBuffer, count, 12) || !GLRender::DrawableBuffer(normalBuffer, count, 12) ||
        !GLRender::DrawableBuffer(texCoordBuffer, count, 8) || !GLRender::DrawableBuffer(colourBuffer, count, 4))
        return;
    veyPositionPointer(12, positionBuffer);
    veyNormalPointer(12, normalBuffer);
    veyTexCoordPointer(8, texCoordBuffer);
    veyColorPointer(4, colourBuffer);
    veyEnableVertexArray(glcodes::kArrayPosition);
    veyEnableVertexArray(glcodes::kArrayTexCoord0);
    veyEnableVertexArray(glcodes::kArrayColour);
    veyEnableVertexArray(glcodes::kArrayNormal);
    GLRender::ComputeDerivedMatrices();
    GLRender::UseBuiltin(11);
    // This program takes the normal matrix as well, since here the vertices carry normals.
    GLRender::UploadMatrices(GetState().builtinPrograms[11], GLRender::kUploadMvp | GLRender::kUploadNormal |
                                                                 GLRender::kUploadTexture | GLRender::kUploadMv);
    glDrawArrays(GL_QUADS, 0, count);
    veyDisableVertexArray(glcodes::kArrayTexCoord0);
    veyDisableVertexArray(glcodes::kArrayColour);
    veyDisableVertexArray(glcodes::kArrayNormal);
    GLRender::FinishDraw();
}
