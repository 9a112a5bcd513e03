// Building shader programs from SHD texts read through the engine's resource
// streams, with the attribute bindings and the uniform location table.

#include <GL/glew.h>

#include <cstdio>
#include <string>

#include "veyra/render/enginehooks.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/shaderprograms_internal.h"

namespace shaderprograms {
namespace {

// Put before every shader text: the texts are GLSL 1.20 written with the
// precision words of GLSL ES, which desktop GLSL 1.20 does not know.
constexpr char kShaderPrefix[] = "#version 120\n#define mediump\n#define lowp\n#define highp\n";

// Room for the compile log with its terminator; GL cuts a longer log to fit.
constexpr int kCompileLogBytes = 2048;
constexpr int kLinkLogBytes = 1024;

// Ties a vertex input name to a fixed attribute slot, so that every program built here takes the
// same vertex array layout.
struct AttributeBinding {
    GLuint location;
    const char* name;
};
// A name that a shader does not declare does no harm: GL ignores the binding when it links.
constexpr AttributeBinding kAttributes[] = {
    {0, "vPos"},         {1, "vTcIn"},        {2, "vColor"},   {3, "vCustomColor"}, {4, "vTangent"},
    {5, "fHandedness"},  {6, "vStaticLightDir"}, {7, "vNormal"}, {8, "vIndex"},     {9, "vWeight"},
    {10, "vTcIn1"},      {11, "vTcIn2"},      {12, "vTcIn3"},
};

// Names of the single entries, by table index.
struct NamedUniform {
    int index;
    const char* name;
};
// GL matches names by exact spelling and case, so "Vibrance" and "fogMode" must stay as the
// shaders write them. The wind arrays stand here under their bare names: GL then gives the
// location of element 0, from which a whole array is sent in one call.
constexpr NamedUniform kNamedUniforms[] = {
    {kMaterialFrontAmbient, "materialFrontAmbient"},
    {kMaterialFrontDiffuse, "materialFrontDiffuse"},
    {kMaterialFrontSpecular, "materialFrontSpecular"},
    {kMaterialFrontShininess, "materialFrontShininess"},
    {kMaterialFrontEmissive, "materialFrontEmissive"},
    {kFrontLightModelProductSceneColor, "frontLightModelProductSceneColor"},
    {kGlobalColor, "globalColor"},
    {kNumLights, "numLights"},
    {kSceneCurrentFrame, "sceneCurrentFrame"},
    {kModuleDawnHour, "moduleDawnHour"},
    {kModuleDuskHour, "moduleDuskHour"},
    {kModuleMinutesPerHour, "moduleMinutesPerHour"},
    {kModuleYear, "moduleYear"},
    {kModuleMonth, "moduleMonth"},
    {kModuleDay, "moduleDay"},
    {kModuleHour, "moduleHour"},
    {kModuleTimeIntoTransition, "moduleTimeIntoTransition"},
    {kModuleTransitionTime, "moduleTransitionTime"},
    {kAreaGlobalWind, "areaGlobalWind"},
    {kAreaWeatherType, "areaWeatherType"},
    {kAreaWeatherDensity, "areaWeatherDensity"},
    {kAreaFlags, "areaFlags"},
    {kWindPointSourcesCount, "windPointSourcesCount"},
    {kWindPointSourcesPosition, "windPointSourcesPosition"},
    {kWindPointSourcesRadius, "windPointSourcesRadius"},
    {kWindPointSourcesIntensity, "windPointSourcesIntensity"},
    {kWindPointSourcesTimeRemaining, "windPointSourcesTimeRemaining"},
    {kWorldtimerTimeOfDay, "worldtimerTimeOfDay"},
    {kUserinputMousePosition, "userinputMousePosition"},
    {kUserinputMouseButtons, "userinputMouseButtons"},
    {kCameraPosition, "cameraPosition"},
    {kCameraPitch, "cameraPitch"},
    {kCameraYaw, "cameraYaw"},
    {kCameraViewAngle, "cameraViewAngle"},
    {kCameraDialogState, "cameraDialogState"},
    {kPlayerPosition, "playerPosition"},
    {kPlayerOrientation, "playerOrientation"},
    {kPlayerInCutscene, "playerInCutscene"},
    {kFogMode, "fogMode"},
    {kFogEnd, "fogEnd"},
    {kFogStart, "fogStart"},
    {kFogColor, "fogColor"},
    {kFogEnabled, "fogEnabled"},
    {kStartFadePitch, "startFadePitch"},
    {kNearClip, "nearClip"},
    {kFarClip, "farClip"},
    {kScreenWidth, "screenWidth"},
    {kScreenHeight, "screenHeight"},
    {kBlackPoint, "blackPoint"},
    {kWhitePoint, "whitePoint"},
    {kAORadius, "AORadius"},
    {kAOIntensity, "AOIntensity"},
    {kAOColor, "AOColor"},
    {kVibrance, "Vibrance"},
    {kRGBBalance, "RGBBalance"},
    {kDOFAmount, "DOFAmount"},
    {kGamma, "Gamma"},
};

// Reads the whole text of "<name>.shd". With the bridge's resource hook
// installed only the hook is asked; without it a loose file is read.
bool ReadShaderText(const char* name, std::string& text) {
    // Cleared first, so that a failed open leaves an empty text and not the caller's old one.
    text.clear();
    int size = 0;
    OpenResource* stream = VeyResourceOpen(name, ".shd", &size, true);
    if (stream == nullptr) return false;
    if (stream->file == nullptr) {
        if (size > 0) {
            // The data need not end in a terminator, so it is copied by count. A null result
            // leaves the text empty but still returns true; CompileShader treats an empty text as
            // missing.
            const char* bytes = VeyResourceRead(size);
            if (bytes != nullptr) text.assign(bytes, static_cast<size_t>(size));
        }
    } else {
        // File streams do not announce their size: read pieces until none is left.
        for (;;) {
            const char* piece = VeyResourceRead(kResourceLinePiece);
            // An empty piece ends the loop just as null does; it would add nothing, and the loop
            // might never finish.
            if (piece == nullptr || piece[0] == '\0') break;
            text += piece;
        }
    }
    // Closed only after the text is copied, since a memory stream's data is valid only until the
    // close hook gets it.
    VeyResourceClose(stream);
    return true;
}

// Serves both shader stages. The type is printed as the decimal value of its GL constant: 35633
// for GL_VERTEX_SHADER, 35632 for GL_FRAGMENT_SHADER.
void ReportMissing(GLenum type, const char* name, size_t size) {
    const std::string text = std::string("Missing vertex shader file: \"") + name + ".shd\"";
    VeyMessageBox("Vertex Shader Error", text.c_str());
    std::fprintf(stderr, "Shader type %d did not load: %s (of size %d bytes)\n", static_cast<int>(type), name,
                 static_cast<int>(size));
}

void ReportCompileError(GLuint shader, const char* name) {
    char log[kCompileLogBytes] = {};
    GLsizei length = 0;
    glGetShaderInfoLog(shader, kCompileLogBytes, &length, log);
    const std::string text = std::string("Could not compile shader: \"") + name +
                             ".shd\"\nNote: error line numbers are offset\n\n" + log;
    VeyMessageBox("Shader Error", text.c_str());
}

// The compiled shader, or 0 after the failure was reported.
GLuint CompileShader(GLenum type, const char* name) {
    std::string text;
    if (!ReadShaderText(name, text) || text.empty()) {
        ReportMissing(type, name, text.size());
        return 0;
    }
    const GLuint shader = glCreateShader(type);
    // The prefix goes first because GLSL accepts #version only ahead of all other code.
    const GLchar* sources[2] = {kShaderPrefix, text.data()};
    // Explicit lengths, so GL looks for no terminator; the minus 1 leaves the prefix's own
    // terminator out of the source.
    const GLint lengths[2] = {static_cast<GLint>(sizeof kShaderPrefix - 1), static_cast<GLint>(text.size())};
    glShaderSource(shader, 2, sources, lengths);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        ReportCompileError(shader, name);
        // Deleted here, so a caller has only non-zero shaders to release.
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Needs a linked program. A uniform the program does not use gets location -1, which the uploads
// test before sending.
void LookUpLocations(ShaderProgram& record) {
    const GLuint program = record.programName;
    record.mvpLocation = glGetUniformLocation(program, "m_mvp");
    record.mvLocation = glGetUniformLocation(program, "m_mv");
    record.modelLocation = glGetUniformLocation(program, "m_m");
    record.normalLocation = glGetUniformLocation(program, "m_normal");
    record.textureLocation = glGetUniformLocation(program, "m_texture");
    // The longest name, "frontLightModelProductSceneColor", takes 33 bytes with its terminator. A
    // name too long for the buffer would be cut without an error and its lookup would fail.
    char name[40];
    for (int index = 0; index < kUniformCount; ++index)
        if (UniformName(index, name, sizeof name))
            record.uniformLocations[index] = glGetUniformLocation(program, name);
}

}  // namespace

bool UniformName(int index, char* out, size_t size) {
    struct Array {
        int first;
        int count;
        const char* pattern;
    };
    // Each row covers the indexes first to first + count - 1, spaced as in the Uniform enum, so
    // the rows do not overlap. Index kLightDiffuse + 3 falls in the second row and gives
    // "lightDiffuse[3]".
    static constexpr Array kArrays[] = {
        {kLightAmbient, GLRender::kLightCount, "lightAmbient[%d]"},
        {kLightDiffuse, GLRender::kLightCount, "lightDiffuse[%d]"},
        {kLightPosition, GLRender::kLightCount, "lightPosition[%d]"},
        {kLightQuadraticAtten, GLRender::kLightCount, "lightQuadraticAtten[%d]"},
        {kBones, GLRender::kBoneCount, "m_bones[%d]"},
        {kIndexMap, GLRender::kBoneCount, "idxmap[%d]"},
        {kTexUnit, GLRender::kEnvironmentUnit, "texUnit%d"},
        {kTextureBound, GLRender::kTextureUnitCount, "texture%dBound"},
        {kSchemeRow, 15, "fSchemeRow%d"},
    };
    if (out == nullptr || size == 0) return false;
    // The environment sampler sits just past the numbered texUnit row, so neither that row nor the
    // named table covers it.
    if (index == kTexUnit + GLRender::kEnvironmentUnit) return std::snprintf(out, size, "texUnitEnv") > 0;
    for (const Array& array : kArrays)
        if (index >= array.first && index < array.first + array.count)
            return std::snprintf(out, size, array.pattern, index - array.first) > 0;
    for (const NamedUniform& named : kNamedUniforms)
        if (named.index == index) return std::snprintf(out, size, "%s", named.name) > 0;
    return false;
}

bool BuildProgram(ShaderProgram& record, const char* vertexShader, const char* fragmentShader) {
    // Frees the old program first, so a failure below leaves the record with name 0.
    DeleteProgram(record);
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexShader);
    // Compiled even when the vertex shader failed, so that one attempt reports the errors of both.
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentShader);
    if (vertex == 0 || fragment == 0) {
        if (vertex != 0) glDeleteShader(vertex);
        if (fragment != 0) glDeleteShader(fragment);
        return false;
    }
    const GLuint program = glCreateProgram();
    record.dirtyBits = kDirtyNewProgram;
    // SendSceneFrame skips a frame number equal to this one; 0 makes any other number count as
    // new.
    record.cachedSceneFrame = 0;
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Bindings take effect only at the next link, so they must come before glLinkProgram.
    for (const AttributeBinding& attribute : kAttributes)
        glBindAttribLocation(program, attribute.location, attribute.name);
    glLinkProgram(program);
    // A link failure goes unreported and the program is kept: it draws nothing.
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[kLinkLogBytes] = {};
        GLsizei length = 0;
        glGetProgramInfoLog(program, kLinkLogBytes, &length, log);
    }
    // The program keeps the shaders it was linked from; they go with it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    record.programName = program;
    // An unlinked program has no uniforms and cannot be made current.
    if (linked != GL_TRUE) return true;
    LookUpLocations(record);
    // glUniform1i writes to the current program, so this one must be in use first. It is still in
    // use on return.
    GLRender::UseProgram(program);
    // Sampler n reads texture unit n. Samplers start at 0 after a link, so without this they would
    // all read unit 0.
    for (int unit = 0; unit < GLRender::kTextureUnitCount; ++unit) {
        const int location = record.uniformLocations[kTexUnit + unit];
        if (location >= 0) glUniform1i(location, unit);
    }
    return true;
}

void DeleteProgram(ShaderProgram& record) {
    if (record.programName == 0) return;
    GLRender::State& state = GLRender::GetState();
    // GL may give the deleted name to a later program, so the state must not go on listing it as
    // the one in use.
    if (state.programInUse == static_cast<int64_t>(record.programName)) GLRender::UseProgram(0);
    glDeleteProgram(record.programName);
    // Drops the locations too, as they mean nothing in another program.
    record = ShaderProgram{};
}

}  // namespace shaderprograms
