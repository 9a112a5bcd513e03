/*
 * Supplies small GLSL programs in place of the engine's and a fixture that draws with them
 * offscreen. The fixture installs the shared TestPrograms as backend, starts the engine, and has
 * Ready rebuild the programs if the engine's records no longer match. Draws then reach
 * UseBuiltinProgram or ChooseElementsProgram, which also note what was asked for. PixelAt reads
 * back the outcome.
 */
#include "support/rendertestsupport.h"

#include "veyra/render/renderapi.h"
#include "veyra/render/shaderprograms.h"

namespace rendertest {
namespace {

const char* const kPositionVertex = R"(#version 120
attribute vec3 vPos;
uniform mat4 m_mvp;
void main() { gl_Position = m_mvp * vec4(vPos, 1.0); }
)";
const char* const kGlobalColourFragment = R"(#version 120
uniform vec4 globalColor;
void main() { gl_FragColor = globalColor; }
)";
// Multiplying vTcIn by 0.0 makes the shader refer to the texture coordinates without changing the
// colour.
const char* const kColourVertex = R"(#version 120
attribute vec3 vPos;
attribute vec4 vColor;
attribute vec2 vTcIn;
uniform mat4 m_mvp;
varying vec4 colour;
void main() { colour = vColor + vec4(vTcIn * 0.0, 0.0, 0.0); gl_Position = m_mvp * vec4(vPos, 1.0); }
)";
const char* const kColourFragment = R"(#version 120
varying vec4 colour;
void main() { gl_FragColor = colour; }
)";

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed compile marks
// the test as failed but still returns the shader.
GLuint Compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    return shader;
}

void Build(ShaderProgram& record, const char* vertex, const char* fragment) {
    GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, fragment));
    // Attribute bindings take effect at the next link, so they must come before glLinkProgram.
    // Binding a name the shader lacks, such as vColor in the position program, is allowed.
    glBindAttribLocation(program, 0, "vPos");
    glBindAttribLocation(program, 1, "vTcIn");
    glBindAttribLocation(program, 2, "vColor");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    record.programName = program;
    record.mvpLocation = glGetUniformLocation(program, "m_mvp");
}

}  // namespace

TestPrograms& Programs() {
    static TestPrograms programs;
    return programs;
}

void TestPrograms::BuildBuiltinPrograms() {
    ++builds;
    GLRender::State& state = GLRender::GetState();
    Build(state.builtinPrograms[0], kPositionVertex, kGlobalColourFragment);
    Build(state.builtinPrograms[3], kColourVertex, kColourFragment);
    Build(state.builtinPrograms[4], kColourVertex, kColourFragment);
    globalColourLocation_ = glGetUniformLocation(state.builtinPrograms[0].programName, "globalColor");
    // Takes in every slot, including those not built here, so Ready can notice a change in any of
    // them.
    for (int id = 0; id < GLRender::kBuiltinProgramCount; ++id) built_[id] = state.builtinPrograms[id].programName;
}

// One differing name is enough to delete and rebuild the whole set. After DeleteBuiltinPrograms,
// for instance, slot 0 holds 0 while built_ has the old name, so the first comparison triggers the
// rebuild.
void TestPrograms::Ready() {
    const GLRender::State& state = GLRender::GetState();
    for (int id = 0; id < GLRender::kBuiltinProgramCount; ++id) {
        if (state.builtinPrograms[id].programName != built_[id]) {
            DeleteBuiltinPrograms();
            BuildBuiltinPrograms();
            return;
        }
    }
}

void DeleteBuiltinPrograms() { GLRender::BuiltinProgramBackend().PrepareBuiltinPrograms(); }

// The use is counted even when the slot is empty and nothing is bound.
void TestPrograms::UseBuiltinProgram(int id) {
    ++uses[id];
    ShaderProgram& record = GLRender::GetState().builtinPrograms[id];
    if (record.programName == 0) return;
    GLRender::UseProgram(record.programName);
    // glUniform writes to the program in use, so this must follow UseProgram. The colour is sent
    // on each use because the uniform otherwise keeps its earlier value.
    if (id == 0) glUniform4fv(globalColourLocation_, 1, GLRender::GetState().colour);
}

ShaderProgram* TestPrograms::ChooseElementsProgram(unsigned* matrices) {
    const GLRender::State& state = GLRender::GetState();
    // Stored before the array check, so refused draws are seen as well.
    lastElementsMode = state.programMode;
    // Array 7 must be enabled and all others disabled. With 2 and 7 enabled the loop stops at 2
    // and returns null, leaving *matrices untouched.
    for (int array = 0; array < GLRender::kVertexArrayCount; ++array)
        if (state.vertexArrayEnabled[array] != (array == 7)) return nullptr;
    UseBuiltinProgram(0);
    *matrices = GLRender::kUploadMv | GLRender::kUploadMvp;
    return &GLRender::GetState().builtinPrograms[0];
}

// The backend goes in before Init so that programs the engine builds on starting come from it.
// Ready needs the GL context and so waits until after Init.
void RenderFixture::SetUp() {
    GLRender::SetProgramBackend(&Programs());
    engine_ = VeyAcquireEngine();
    ASSERT_TRUE(engine_->Init(&target_, &target_, kSize, kSize, 32, 60, false));
    context_ = engine_->GetContext();
    surface_ = plat::gl::GetSurface(target_);
    Programs().Ready();
    GLRender::ResetForTesting();
    veyViewport(0, 0, kSize, kSize);
    for (int capability : {0, 1, 3, 10, 11}) veyDisable(capability);
    glClearColor(0, 0, 0, 0);
    veyClear(1 | 2);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

void RenderFixture::TearDown() {
    plat::gl::DeleteContext(context_);
    plat::gl::ReleaseSurface(target_);
    VeyReleaseEngine();
}

// Red lands in the lowest byte: the bytes 11 22 33 44 (hex) give 0x44332211. Shifting makes this
// independent of the host's byte order.
uint32_t RenderFixture::PixelAt(int x, int y) {
    uint8_t rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return static_cast<uint32_t>(rgba[0]) | static_cast<uint32_t>(rgba[1]) << 8 |
           static_cast<uint32_t>(rgba[2]) << 16 | static_cast<uint32_t>(rgba[3]) << 24;
}

}  // namespace rendertest
