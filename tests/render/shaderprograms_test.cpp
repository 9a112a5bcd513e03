// The built-in and custom shader programs built from the sample game's
// shaders on llvmpipe: attribute locations, the uniform table, uploads by
// dirty group, the program choice of indexed draws and shader failures.

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <strings.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/rendertestsupport.h"
#include "shaderfolder.h"
#include "veyra/render/enginehooks.h"
#include "veyra/render/glrender.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/shaderprograms.h"
#include "veyra/render/shaderprograms_internal.h"
#include "veyra/render/veyra.h"

namespace {

using GLRender::GetState;
using rendertest::RecordedMessage;
using rendertest::RecordedMessages;
using rendertest::ShaderOverrides;

constexpr int kSize = 32;
// GL_NO_ERROR is a plain 0 macro; the typed constant lets EXPECT_EQ compare it with glGetError's
// unsigned result without a sign mismatch.
constexpr GLenum kNoError = GL_NO_ERROR;

// A scene as the shader uploads read it.
class TestScene : public VeyCurrentSceneView {
public:
    uint32_t FrameNumber() const override { return frame; }
    int WindPointSourceCount() const override { return static_cast<int>(sources.size()); }
    // The index is not checked, so a caller must stay below WindPointSourceCount().
    VeyWindPointSource WindPointSource(int index) const override { return sources[static_cast<size_t>(index)]; }
    uint32_t frame = 1;
    std::vector<VeyWindPointSource> sources;
};

// What the engine's start recorded, kept apart because SetUp clears the shared list before each
// test.
std::vector<RecordedMessage> g_buildMessages;

// Starts one engine for the whole suite and resets the render state before each test. Built
// programs and GL objects live in the shared context, so a test that changes state which SetUp
// does not reset has to put it back itself.
class ShaderProgramsTest : public ::testing::Test {
protected:
    // The shader hooks, message recorder and program backend are set before Init, so that start-up
    // already runs with them. The messages are copied at the end, before the first SetUp clears
    // them.
    static void SetUpTestSuite() {
        rendertest::InstallShaderFolder(KR_SAMPLE_SHADER_DIR);
        rendertest::RecordEngineMessages();
        RecordedMessages().clear();
        GLRender::SetProgramBackend(&GLRender::BuiltinProgramBackend());
        engine_ = VeyAcquireEngine();
        ASSERT_TRUE(engine_->Init(&target_, &target_, kSize, kSize, 32, 60, false));
        context_ = engine_->GetContext();
        g_buildMessages = RecordedMessages();
    }
    // The context goes before the surface and the engine, and the shader hooks are removed last,
    // when nothing can ask for a shader any more.
    static void TearDownTestSuite() {
        plat::gl::DeleteContext(context_);
        plat::gl::ReleaseSurface(target_);
        VeyReleaseEngine();
        VeyHooks().messageBox = nullptr;
        rendertest::RemoveShaderFolder();
    }
    void SetUp() override {
        GLRender::ResetForTesting();
        // Readied, none built, as the engine's start leaves them, whatever an earlier case built.
        GLRender::BuiltinProgramBackend().PrepareBuiltinPrograms();
        veyViewport(0, 0, kSize, kSize);
        RecordedMessages().clear();
        ShaderOverrides().clear();
        // Scenes are local variables of the tests, so the engine must not hold on to one from an
        // earlier test.
        VeySetCurrentScene(nullptr);
        for (int light = 0; light < GLRender::kLightCount; ++light) veyDisableLight(light);
        veyDisable(5);
        GetState().world = GLRender::WorldState{};
    }
    // The test body has returned by now and its local scene is gone, so the pointer is dropped
    // first. The error check makes a test fail for any GL error it left pending, even if its own
    // checks passed.
    void TearDown() override {
        VeySetCurrentScene(nullptr);
        EXPECT_EQ(glGetError(), kNoError);
    }

    // Built on first use, as a draw builds it.
    static ShaderProgram& Builtin(int id) {
        // If the build fails, the record is returned all the same, with programName 0.
        shaderprograms::EnsureBuiltinProgram(id);
        return GetState().builtinPrograms[id];
    }
    // Gives -1 for a name the linked program does not use. Reading a value at that location raises
    // a GL error, which TearDown reports.
    static int Location(const ShaderProgram& program, const char* name) {
        return glGetUniformLocation(program.programName, name);
    }
    static float UniformFloat(const ShaderProgram& program, const char* name, int component = 0) {
        // GL writes as many floats as the uniform's type has, up to 16 for a matrix, so the buffer
        // always has room for a mat4. The component then picks one; 14, for example, is the z
        // translation of a column-major matrix.
        float values[16] = {};
        glGetUniformfv(program.programName, Location(program, name), values);
        return values[component];
    }
    static int UniformInt(const ShaderProgram& program, const char* name) {
        // An unlikely start value, so that a read which wrote nothing is not mistaken for a real
        // 0.
        int value = -12345;
        glGetUniformiv(program.programName, Location(program, name), &value);
        return value;
    }
    static GLuint CurrentProgram() {
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        return static_cast<GLuint>(current);
    }

    // Static because the suite's set-up and tear-down are static functions and the tests share one
    // engine.
    static inline rendertest::FakeTarget target_{{kSize, kSize}};
    static inline CVeyra* engine_ = nullptr;
    static inline plat::gl::Context* context_ = nullptr;
};

// The locations the engine is expected to bind attribute names to. A shader attribute with a name
// outside this table fails the test that uses it.
constexpr struct {
    const char* name;
    GLint location;
} kAttributes[] = {
    {"vPos", 0},     {"vTcIn", 1},    {"vColor", 2},   {"vCustomColor", 3}, {"vTangent", 4},
    {"fHandedness", 5}, {"vStaticLightDir", 6}, {"vNormal", 7}, {"vIndex", 8}, {"vWeight", 9},
    {"vTcIn1", 10},  {"vTcIn2", 11},  {"vTcIn3", 12},
};

TEST_F(ShaderProgramsTest, TwentyBuiltInProgramsBuildAndLinkFromTheSampleShaders) {
    for (const RecordedMessage& message : g_buildMessages) ADD_FAILURE() << message.caption << ": " << message.text;
    // Readied at start, each is built when first used: none is compiled before.
    for (int id = 0; id < GLRender::kBuiltinProgramCount; ++id) EXPECT_EQ(GetState().builtinPrograms[id].programName, 0u);
    // Using one program builds that one alone: 4 gets a program name while 5 stays at 0.
    veyUseBuiltinProgram(4);
    EXPECT_NE(GetState().builtinPrograms[4].programName, 0u);
    EXPECT_EQ(GetState().builtinPrograms[5].programName, 0u);
    for (int id = 0; id < GLRender::kBuiltinProgramCount; ++id) {
        SCOPED_TRACE(id);
        const ShaderProgram& program = Builtin(id);
        ASSERT_NE(program.programName, 0u);
        GLint linked = GL_FALSE;
        glGetProgramiv(program.programName, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        EXPECT_NE(program.mvpLocation, -1) << "every program places its vertices with m_mvp";
    }
    for (const RecordedMessage& message : RecordedMessages()) ADD_FAILURE() << message.caption << ": " << message.text;
}

TEST_F(ShaderProgramsTest, ActiveAttributesSitAtTheirBoundLocations) {
    std::vector<const ShaderProgram*> programs;
    // The pointers refer to records inside the render state, so they stay usable while the later
    // programs are built.
    for (int id = 0; id < GLRender::kBuiltinProgramCount; ++id) programs.push_back(&Builtin(id));
    programs.push_back(veyGetCustomProgram("vskrmetal", "fskrmetal"));
    std::set<std::string> seen;
    for (const ShaderProgram* program : programs) {
        ASSERT_NE(program, nullptr);
        GLint count = 0;
        glGetProgramiv(program->programName, GL_ACTIVE_ATTRIBUTES, &count);
        for (GLint index = 0; index < count; ++index) {
            char name[64];
            GLint size = 0;
            GLenum type = 0;
            glGetActiveAttrib(program->programName, static_cast<GLuint>(index), sizeof name, nullptr, &size, &type,
                              name);
            // GL lists built-in inputs such as gl_Vertex as active too, but they have no location
            // that could be bound.
            if (std::strncmp(name, "gl_", 3) == 0) continue;
            bool known = false;
            for (const auto& attribute : kAttributes) {
                if (std::strcmp(attribute.name, name) != 0) continue;
                known = true;
                EXPECT_EQ(glGetAttribLocation(program->programName, name), attribute.location) << name;
            }
            EXPECT_TRUE(known) << "the shaders read only the engine's attributes, not " << name;
            // Gathered over all programs, so that the check after the loop can show that the
            // location checks really covered these names.
            seen.insert(name);
        }
    }
    // The other five names of kAttributes may be unused by the sample shaders; they are not
    // required here.
    for (const char* used : {"vPos", "vTcIn", "vColor", "vTangent", "fHandedness", "vNormal", "vIndex", "vWeight"})
        EXPECT_EQ(seen.count(used), 1u) << used << " is read by some sample shader";
}

TEST_F(ShaderProgramsTest, UniformTableHoldsEachNamesLocationAndSamplersTheirUnits) {
    const ShaderProgram* metal = veyGetCustomProgram("vskrmetal", "fskrmetal");
    ASSERT_NE(metal, nullptr);
    // A mix of built-in programs and a custom one, as both kinds fill the same uniform table.
    const std::vector<const ShaderProgram*> programs = {&Builtin(7), &Builtin(9), &Builtin(15), &Builtin(19), metal};
    for (const ShaderProgram* program : programs) {
        for (int index = 0; index < kUniformLocationCount; ++index) {
            char name[40];
            // Turns a table slot into its GLSL name. The stored location must equal what GL gives
            // for that name, so a uniform the shader does not use is -1 on both sides.
            ASSERT_TRUE(shaderprograms::UniformName(index, name, sizeof name)) << index;
            EXPECT_EQ(program->uniformLocations[index], Location(*program, name)) << name;
        }
        EXPECT_EQ(program->mvLocation, Location(*program, "m_mv"));
        EXPECT_EQ(program->textureLocation, Location(*program, "m_texture"));
    }
    char name[40];
    // Array elements take consecutive slots from the base constant, so base + 7 is element [7].
    shaderprograms::UniformName(shaderprograms::kLightQuadraticAtten + 7, name, sizeof name);
    EXPECT_STREQ(name, "lightQuadraticAtten[7]");
    // The last texture unit breaks the numbering: its sampler is texUnitEnv, not texUnit15.
    shaderprograms::UniformName(shaderprograms::kTexUnit + 15, name, sizeof name);
    EXPECT_STREQ(name, "texUnitEnv");
    shaderprograms::UniformName(shaderprograms::kGamma, name, sizeof name);
    EXPECT_STREQ(name, "Gamma");
    // These must be real locations. The loop above would also pass if both sides were -1, so it
    // does not show by itself that the slots are in use.
    EXPECT_NE(Builtin(7).uniformLocations[shaderprograms::kWindPointSourcesTimeRemaining], -1);
    EXPECT_NE(Builtin(7).uniformLocations[shaderprograms::kSchemeRow + 14], -1);
    EXPECT_NE(Builtin(15).uniformLocations[shaderprograms::kBones + 127], -1);
    EXPECT_NE(Builtin(15).uniformLocations[shaderprograms::kIndexMap + 127], -1);
    EXPECT_NE(metal->modelLocation, -1);

    // Reads the sampler values back without any draw: building a program already points each
    // sampler at its own unit.
    EXPECT_EQ(UniformInt(Builtin(9), "texUnitEnv"), 15);
    EXPECT_EQ(UniformInt(Builtin(8), "texUnit1"), 1);
    EXPECT_EQ(UniformInt(Builtin(7), "texUnit2"), 2);
}

TEST_F(ShaderProgramsTest, GroupsAreUploadedOnlyWhileDirty) {
    GLRender::State& state = GetState();
    TestScene scene;
    // The scene-dependent groups are sent only while a scene is set.
    VeySetCurrentScene(&scene);
    // Light values are sent for enabled lights, and as the only enabled one light 0 takes slot 0.
    veyEnableLight(0);
    struct Case {
        int program;
        uint32_t group;
        const char* uniform;
        int component;
        bool isInt;
        std::function<void()> change;  // changes the state without marking the group
        float expected;
    };
    // Each row names a program that uses the uniform, the dirty group that covers it and a change
    // to the state behind it. The expected value must differ from the one sent before, or the row
    // could not tell a resend from none. For the texture group the uniform is a flag, so binding
    // name 4242 reads back as 1.
    const Case cases[] = {
        {7, kDirtyLights, "lightDiffuse[0]", 0, false, [&] { state.lights[0].diffuse[0] = 0.25f; }, 0.25f},
        {7, kDirtyMaterial, "materialFrontDiffuse", 1, false, [&] { state.materialDiffuse[1] = 0.375f; }, 0.375f},
        {7, kDirtyFog, "fogStart", 0, false, [&] { state.fogStart = 12.5f; }, 12.5f},
        {7, kDirtyColour, "globalColor", 3, false, [&] { state.colour[3] = 0.625f; }, 0.625f},
        {7, kDirtyTextures, "texture0Bound", 0, true, [&] { state.unitName[0] = 4242; }, 1},
        {7, kDirtySchemeRows, "fSchemeRow1", 0, false,
         [&] {
             // Row 1 is the second row, so the count is raised to 2 to bring it into use.
             state.schemeRows[1] = 0.5f;
             state.schemeRowCount = 2;
         },
         0.5f},
        {7, kDirtyModuleTime, "moduleHour", 0, false, [&] { state.world.moduleHour = 9.0f; }, 9.0f},
        {7, kDirtyArea, "areaWeatherDensity", 0, false, [&] { state.world.areaWeatherDensity = 0.75f; }, 0.75f},
        {15, kDirtyBones, "idxmap[3]", 0, true, [&] { state.boneIndexMap[3] = 5; }, 5},
        {19, kDirtyCamera, "cameraDialogState", 0, false, [&] { state.world.cameraDialogState = 1.0f; }, 1.0f},
        {19, kDirtyUserInput, "userinputMouseButtons", 0, true, [&] { state.world.userinputMouseButtons = 2; }, 2},
        {19, kDirtyEffect, "startFadePitch", 0, false, [&] { state.effectParameters[0] = 30.0f; }, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uniform);
        ShaderProgram& program = Builtin(c.program);
        ASSERT_NE(Location(program, c.uniform), -1);
        auto read = [&] {
            return c.isInt ? static_cast<float>(UniformInt(program, c.uniform))
                           : UniformFloat(program, c.uniform, c.component);
        };
        // The first use sends whatever is still pending, so the group is clean before the state
        // changes behind its back.
        veyUseBuiltinProgram(c.program);
        EXPECT_EQ(program.dirtyBits & c.group, 0u) << "uploading clears the group";
        const float before = read();
        c.change();
        // With fogStart set to 12.5 but the group still clean, this use must leave the old value
        // in the program. The same call after MarkDirty sends 12.5.
        veyUseBuiltinProgram(c.program);
        EXPECT_EQ(read(), before) << "a clean group is not sent again";
        GLRender::MarkDirty(c.group);
        veyUseBuiltinProgram(c.program);
        EXPECT_EQ(read(), c.expected);
        EXPECT_EQ(program.dirtyBits & c.group, 0u);
    }

    // Without a current scene the scene groups wait, still dirty.
    VeySetCurrentScene(nullptr);
    state.world.moduleHour = 11.0f;
    GLRender::MarkDirty(kDirtyModuleTime);
    veyUseBuiltinProgram(7);
    EXPECT_EQ(UniformFloat(Builtin(7), "moduleHour"), 9.0f);
    EXPECT_NE(Builtin(7).dirtyBits & kDirtyModuleTime, 0u);

    // Put back by hand and marked dirty, so that later uses do not carry on with a texture name
    // that was never created or with leftover rows and bones.
    state.unitName[0] = 0;
    state.schemeRowCount = 0;
    state.boneIndexMap[3] = 0;
    state.effectParameters[0] = 0.0f;
    GLRender::MarkDirty(kDirtyTextures | kDirtySchemeRows | kDirtyBones | kDirtyEffect);
}

TEST_F(ShaderProgramsTest, EnabledLightsArePackedIntoLeadingSlotsInEyeSpace) {
    const float second[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    const float fifth[4] = {0.75f, 0.5f, 0.25f, 1.0f};
    const float position[4] = {1.0f, 2.0f, 3.0f, 1.0f};
    // The second argument selects the light value: 1 is the diffuse colour and 2 the position.
    veyLightfv(2, 1, second);
    veyLightfv(2, 2, position);
    veyLightfv(5, 1, fifth);
    veyEnableLight(2);
    veyEnableLight(5);
    // Mode 1 is the view matrix. It is set after the light's position, so the check below also
    // shows that the view is applied when the lights are sent and not when they are set.
    veyMatrixMode(1);
    veyLoadIdentity();
    veyTranslatef(0.0f, 0.0f, -10.0f);
    veyUseBuiltinProgram(7);
    const ShaderProgram& program = Builtin(7);
    // Lights 2 and 5 move up into slots 0 and 1 in index order, so a shader can loop up to
    // numLights without gaps.
    EXPECT_EQ(UniformInt(program, "numLights"), 2);
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_EQ(UniformFloat(program, "lightDiffuse[0]", channel), second[channel]);
        EXPECT_EQ(UniformFloat(program, "lightDiffuse[1]", channel), fifth[channel]);
    }
    // z becomes 3 - 10 = -7, while y stays at 2 because the view moves along z only.
    EXPECT_EQ(UniformFloat(program, "lightPosition[0]", 2), -7.0f) << "the view matrix moves the light";
    EXPECT_EQ(UniformFloat(program, "lightPosition[0]", 1), 2.0f);
    veyLoadIdentity();
    veyMatrixMode(0);
}

TEST_F(ShaderProgramsTest, WindPointSourcesAreSentOncePerSceneFrameAndCappedAt128) {
    TestScene scene;
    // More sources than the shader's 128 slots. Each stores its index as its x position, so slot
    // 127 must read 127 if the first 128 are sent in order.
    for (int i = 0; i < 200; ++i) {
        VeyWindPointSource source;
        source.position[0] = static_cast<float>(i);
        source.radius = 2.0f;
        source.intensity = 0.5f;
        // Source 5 has run out; its negative time must arrive as 0, while its neighbour 6 keeps 3.
        source.timeRemaining = i == 5 ? -1.0f : 3.0f;
        scene.sources.push_back(source);
    }
    scene.frame = 40;
    VeySetCurrentScene(&scene);
    const ShaderProgram& program = Builtin(7);
    veyUseBuiltinProgram(7);
    EXPECT_EQ(UniformInt(program, "windPointSourcesCount"), 128);
    EXPECT_EQ(UniformInt(program, "sceneCurrentFrame"), 40);
    EXPECT_EQ(program.cachedSceneFrame, 40u);
    EXPECT_EQ(UniformFloat(program, "windPointSourcesPosition[127]"), 127.0f);
    EXPECT_EQ(UniformFloat(program, "windPointSourcesTimeRemaining[5]"), 0.0f) << "a spent source counts 0";
    EXPECT_EQ(UniformFloat(program, "windPointSourcesTimeRemaining[6]"), 3.0f);

    // The frame number is still 40, so the new count of 3 must not reach the program until the
    // frame changes to 41.
    scene.sources.resize(3);
    veyUseBuiltinProgram(7);
    EXPECT_EQ(UniformInt(program, "windPointSourcesCount"), 128) << "the same frame is not sent twice";
    scene.frame = 41;
    veyUseBuiltinProgram(7);
    EXPECT_EQ(UniformInt(program, "windPointSourcesCount"), 3);
    // Program 7 has already taken frame 41. Program 11 still gets the sources, because the last
    // frame sent is remembered per program and not globally.
    veyUseBuiltinProgram(11);
    EXPECT_EQ(UniformInt(Builtin(11), "windPointSourcesCount"), 3) << "each program keeps its own frame";
}

// Adds the buffers and textures an indexed draw needs. The tests look at which program gets bound
// and at its uniforms, not at pixels.
class ProgramChoiceTest : public ShaderProgramsTest {
protected:
    void SetUp() override {
        ShaderProgramsTest::SetUp();
        vertices_ = veyBufferCreate(0, 1024, 0, 0, nullptr);
        // Every vertex is zero, so the triangle covers no pixels; the draw is made for its program
        // choice alone.
        std::memset(veyBufferLock(vertices_, 0, 0, 0), 0, 1024);
        veyBufferUnlock(vertices_);
        // Six bytes hold the three 16-bit indices.
        indices_ = veyBufferCreate(1, 6, 0, 0, nullptr);
        const uint16_t triangle[3] = {0, 1, 2};
        std::memcpy(veyBufferLock(indices_, 0, 0, 0), triangle, sizeof triangle);
        veyBufferUnlock(indices_);
        // All arrays read from the same zeroed buffer, so any combination can be enabled without
        // running out of data.
        veyPositionPointer(0, vertices_);
        veyNormalPointer(0, vertices_);
        veyTexCoordPointer(0, vertices_);
        veyColorPointer(0, vertices_);
        veyIndexPointer(0, vertices_);
        veyWeightPointer(0, vertices_);
        // The first texture plays the environment map, the second is registered as the engine's
        // null texture.
        veyGenTextures(2, textures_);
        for (uint32_t texture : textures_) {
            glBindTexture(GL_TEXTURE_2D, texture);
            const uint8_t white[4] = {255, 255, 255, 255};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        veySetNullTexture(textures_[1]);
    }
    // Arrays are disabled before the buffer they point to is freed. The base TearDown runs last,
    // so its GL error check covers this clean-up too.
    void TearDown() override {
        for (int array = 0; array < GLRender::kVertexArrayCount; ++array) veyDisableVertexArray(array);
        veyBufferFree(vertices_);
        veyBufferFree(indices_);
        glDeleteTextures(2, textures_);
        veySetNullTexture(0);
        veyDisable(5);
        ShaderProgramsTest::TearDown();
    }
    // Enables exactly the arrays named, as engine vertex array codes.
    static void EnableOnly(const std::vector<int>& arrays) {
        for (int array = 0; array < GLRender::kVertexArrayCount; ++array) veyDisableVertexArray(array);
        for (int array : arrays) veyEnableVertexArray(array);
    }
    // Binds the environment map (1), the placeholder (2) or nothing (0) on unit 15.
    void BindEnvironmentUnit(int which) {
        veyActiveTexture(15);
        // Nonzero choices are one above the index into textures_: 1 binds textures_[0] and 2 binds
        // textures_[1].
        veyBindTexture(4, which == 0 ? 0 : textures_[which - 1]);
        // Back to unit 0, so that later texture calls do not land on unit 15.
        veyActiveTexture(0);
    }
    // The program bound by an indexed draw of one triangle.
    GLuint DrawAndReadProgram() {
        // Unbinds first, so that a draw which chooses no program reads back as 0 instead of the
        // previous draw's program.
        GLRender::UseProgram(0);
        veyDrawElements(3, 3, 0, indices_);
        return CurrentProgram();
    }

    int vertices_ = -1;
    int indices_ = -1;
    uint32_t textures_[2] = {};
};

// Vertex array codes for the tables below; the values must match those veyEnableVertexArray takes.
enum : int { T = 0, N = 4, C = 5, P = 7, W = 8, I = 9 };

TEST_F(ProgramChoiceTest, IndexedDrawsChooseTheProgramByArraysLightingModeAndUnit15) {
    struct Case {
        std::vector<int> arrays;
        bool lit;
        int mode;
        int unit15;  // 0 none, 1 environment map, 2 placeholder
        int expected;  // -1: no program bound
    };
    // Mode 2 takes the number after its mode 1 counterpart, such as 7 and 8 or 11 and 12. The
    // placeholder on unit 15 counts as an environment map for {P, T} and {P, N}, but with {P, N,
    // T} it gives 7, the same as an empty unit. Arrays that match no case bind nothing.
    const Case cases[] = {
        {{P}, false, 1, 0, 0},
        {{P, T}, false, 1, 0, 1},
        {{P, T}, false, 1, 1, 2},
        {{P, T}, false, 1, 2, 2},
        {{P, N}, true, 1, 0, 5},
        {{P, N}, true, 1, 1, 6},
        {{P, N}, true, 1, 2, 6},
        {{P, N, T}, true, 1, 0, 7},
        {{P, N, T}, true, 1, 1, 9},
        {{P, N, T}, true, 1, 2, 7},
        {{P, N, T, C}, false, 1, 0, 11},
        {{P, N, T, C}, false, 1, 1, 13},
        {{P, N, T, I, W}, true, 1, 0, 15},
        {{P, N, T, I, W}, false, 1, 1, 17},
        {{P, N, T}, false, 2, 0, 8},
        {{P, N, T}, false, 2, 1, 10},
        {{P, N, T, C}, false, 2, 0, 12},
        {{P, N, T, C}, true, 2, 1, 14},
        {{P, N, T, I, W}, false, 2, 0, 16},
        {{P, N, T, I, W}, false, 2, 1, 18},
        {{P, N}, false, 1, 0, -1},
        {{P, C}, false, 1, 0, -1},
    };
    for (size_t index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(index);
        EnableOnly(c.arrays);
        c.lit ? veyEnable(5) : veyDisable(5);
        // Mode and unit 15 are set again in each round because a draw resets both, as the checks
        // at the end of the loop require.
        veySetProgramMode(c.mode);
        BindEnvironmentUnit(c.unit15);
        // Asking for the expected program builds it if needed, so its name is known before the
        // draw.
        const GLuint expected = c.expected < 0 ? 0 : Builtin(c.expected).programName;
        EXPECT_EQ(DrawAndReadProgram(), expected);
        EXPECT_EQ(GetState().programMode, 1) << "a draw ends in program mode 1";
        EXPECT_EQ(GetState().unitName[15], 0u) << "a draw ends with unit 15 empty";
    }
}

TEST_F(ProgramChoiceTest, EachCaseSendsItsMatrices) {
    // Mode 2 is the model matrix and mode 3 the texture matrix.
    veyMatrixMode(2);
    veyLoadIdentity();
    veyTranslatef(1.0f, 2.0f, 3.0f);
    veyMatrixMode(3);
    veyLoadIdentity();
    veyScalef(2.0f, 2.0f, 1.0f);
    veyMatrixMode(0);

    EnableOnly({P, N, T});
    veyEnable(5);
    DrawAndReadProgram();
    float matrix[16] = {};
    glGetUniformfv(Builtin(7).programName, Builtin(7).mvpLocation, matrix);
    // Matrices are column-major, so elements 12 to 14 hold the translation. View and projection
    // are identity here, which is why m_mvp shows the model's x of 1 and z of 3 unchanged.
    EXPECT_EQ(matrix[12], 1.0f);
    EXPECT_EQ(matrix[14], 3.0f);
    glGetUniformfv(Builtin(7).programName, Builtin(7).textureLocation, matrix);
    EXPECT_EQ(matrix[0], 2.0f);

    // With positions alone the draw takes program 0, whose m_mv must carry the y translation of 2
    // in element 13.
    EnableOnly({P});
    veyDisable(5);
    DrawAndReadProgram();
    glGetUniformfv(Builtin(0).programName, Builtin(0).mvLocation, matrix);
    EXPECT_EQ(matrix[13], 2.0f) << "positions only send MV for the fog depth";

    // The matrices are set back to identity and the mode to 0, so that they do not leak into later
    // tests.
    veyMatrixMode(2);
    veyLoadIdentity();
    veyMatrixMode(3);
    veyLoadIdentity();
    veyMatrixMode(0);
}

TEST_F(ProgramChoiceTest, CustomProgramsAreBuiltOncePerPairAndTakeTheirValues) {
    ShaderProgram* metal = veyGetCustomProgram("vskrmetal", "fskrmetal");
    ASSERT_NE(metal, nullptr);
    // The pair is looked up without regard to case, so this returns the existing program and adds
    // no record, as the count below confirms.
    EXPECT_EQ(veyGetCustomProgram("VSKRMETAL", "FsKrMetal"), metal);
    int records = 0;
    for (const GLRender::CUSTOM_PROGRAM* custom : GetState().customPrograms)
        if (strcasecmp(custom->vertexShader, "vskrmetal") == 0 && strcasecmp(custom->fragmentShader, "fskrmetal") == 0)
            ++records;
    EXPECT_EQ(records, 1);

    const float shine = 0.75f;
    // Custom values wait in lists until a draw uses the program. After the draw both lists must be
    // empty, which the checks on their counts show.
    veySetCustomFloatParameter(metal, veyGetUniformLocation(metal, "fMetalShine"), &shine, 1);
    veySetCustomIntParameter(metal, veyGetUniformLocation(metal, "iMetalMode"), 1);
    // Effect parameter 8 is the value behind the Gamma uniform. It is set back to 0 at the end of
    // the test.
    veySetEffectParameter(8, 2.2f);
    veySetClipPlanes(0.5, 250.0);
    veyMatrixMode(2);
    veyLoadIdentity();
    veyTranslatef(0.0f, 0.0f, 4.0f);
    veyMatrixMode(0);
    EnableOnly({P, N, T});
    // Takes the place of program 7 or 8, which these arrays would otherwise choose, and holds for
    // the next draw only.
    veySetCustomProgram(metal);
    EXPECT_EQ(DrawAndReadProgram(), metal->programName);
    EXPECT_EQ(GetState().customProgram, nullptr) << "the custom program serves one draw";
    EXPECT_EQ(UniformFloat(*metal, "fMetalShine"), 0.75f);
    EXPECT_EQ(UniformInt(*metal, "iMetalMode"), 1);
    EXPECT_FLOAT_EQ(UniformFloat(*metal, "Gamma"), 2.2f);
    EXPECT_EQ(UniformFloat(*metal, "farClip"), 250.0f);
    EXPECT_EQ(UniformFloat(*metal, "screenWidth"), static_cast<float>(kSize));
    EXPECT_EQ(UniformFloat(*metal, "m_m", 14), 4.0f) << "custom programs get the model matrix";
    EXPECT_EQ(GetState().customFloats.count, 0);
    EXPECT_EQ(GetState().customInts.count, 0);

    // Without a program set, the textured unlit draw takes program 1.
    EnableOnly({});
    // Room for four vertices of 20 bytes: three position floats and two texture coordinates.
    const int quad = veyBufferCreate(0, 80, 0, 0, nullptr);
    std::memset(veyBufferLock(quad, 0, 0, 0), 0, 80);
    veyBufferUnlock(quad);
    // The non-indexed draw takes a set custom program as well, and also uses it up.
    veySetCustomProgram(metal);
    veyDrawPositionTexQuads(quad, 4);
    EXPECT_EQ(CurrentProgram(), metal->programName);
    EXPECT_EQ(GetState().customProgram, nullptr);
    veyDrawPositionTexQuads(quad, 4);
    EXPECT_EQ(CurrentProgram(), Builtin(1).programName);
    veyBufferFree(quad);
    veySetEffectParameter(8, 0.0f);
    veyMatrixMode(2);
    veyLoadIdentity();
    veyMatrixMode(0);
}

TEST_F(ShaderProgramsTest, MissingEmptyAndBrokenShadersAreReportedAndNothingIsKept) {
    // An empty text still opens as a stream, but with size 0. The build treats it like a missing
    // shader, with the same message.
    ShaderOverrides()["kr_empty"] = "";
    ShaderOverrides()["kr_broken"] = "void main() { gl_Position = notDeclaredAnywhere; }\n";
    // Taken before the failing builds, so that the check at the end can show that none of them
    // left a record.
    const int customCount = GetState().customPrograms.count;
    struct Case {
        const char* vertex;
        const char* fragment;
        RecordedMessage message;
        std::string standardError;
    };
    // In the standard error text 35633 is GL_VERTEX_SHADER and 35632 is GL_FRAGMENT_SHADER, which
    // tells which half of the pair was missing.
    const Case cases[] = {
        {"kr_absent", "fsc", {"Vertex Shader Error", "Missing vertex shader file: \"kr_absent.shd\""},
         "Shader type 35633 did not load: kr_absent (of size 0 bytes)\n"},
        {"vsv", "kr_absent_fs", {"Vertex Shader Error", "Missing vertex shader file: \"kr_absent_fs.shd\""},
         "Shader type 35632 did not load: kr_absent_fs (of size 0 bytes)\n"},
        {"kr_empty", "fsc", {"Vertex Shader Error", "Missing vertex shader file: \"kr_empty.shd\""},
         "Shader type 35633 did not load: kr_empty (of size 0 bytes)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertex + std::string(" ") + c.fragment);
        RecordedMessages().clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(veyGetCustomProgram(c.vertex, c.fragment), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.standardError);
        EXPECT_EQ(RecordedMessages(), std::vector<RecordedMessage>{c.message});
    }

    RecordedMessages().clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(veyGetCustomProgram("kr_broken", "fsc"), nullptr);
    // A shader that loads but does not compile is reported through the message box alone; standard
    // error is kept for texts that did not load.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].caption, "Shader Error");
    const std::string start = "Could not compile shader: \"kr_broken.shd\"\nNote: error line numbers are offset\n\n";
    // The compiler's log differs between drivers, so only the fixed start is compared and the rest
    // just has to be there.
    EXPECT_EQ(RecordedMessages()[0].text.substr(0, start.size()), start);
    EXPECT_GT(RecordedMessages()[0].text.size(), start.size()) << "the compiler's log follows";

    EXPECT_EQ(GetState().customPrograms.count, customCount) << "a failed build keeps no record";
}

TEST_F(ShaderProgramsTest, AFailedLinkIsNotReportedAndItsProgramIsKept) {
    // Without a main function this text compiles but cannot be linked. The fragment shader is
    // complete, so the failure comes from the vertex side.
    ShaderOverrides()["kr_nomain"] = "void helper() {}\n";
    ShaderOverrides()["kr_plainfs"] = "void main() { gl_FragColor = vec4(1.0); }\n";
    // A failed link, unlike a failed compile, still returns a program with a GL name, so a caller
    // cannot tell from the pointer that it is unusable.
    ShaderProgram* program = veyGetCustomProgram("kr_nomain", "kr_plainfs");
    ASSERT_NE(program, nullptr);
    EXPECT_NE(program->programName, 0u);
    GLint linked = GL_TRUE;
    glGetProgramiv(program->programName, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_FALSE);
    EXPECT_TRUE(RecordedMessages().empty());
}

TEST_F(ShaderProgramsTest, AFailedBuiltInBuildLeavesItsRecordWithoutProgram) {
    // Replaces the vertex shader of program 0 with one that does not compile; program 1 must still
    // build.
    ShaderOverrides()["vsv"] = "void main() { broken }\n";
    GLRender::BuiltinProgramBackend().BuildBuiltinPrograms();
    EXPECT_EQ(Builtin(0).programName, 0u);
    EXPECT_NE(Builtin(1).programName, 0u);
    // Still one message although Builtin(0) asked for the program again after the build, so a
    // failed program is not compiled anew at each use.
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].caption, "Shader Error");

    List<Vector> positions;
    positions.Add(Vector(0, 0, 0));
    positions.Add(Vector(1, 0, 0));
    positions.Add(Vector(0, 1, 0));
    // Clears the binding first, so that the 0 read after the draw cannot be confused with a
    // program left from before.
    GLRender::UseProgram(0);
    veyDrawVertexList(3, positions);
    EXPECT_EQ(CurrentProgram(), 0u) << "drawing with an unbuilt program binds none";

    // With the override gone the folder's own shader is read again, and a second build fills the
    // record that had failed. This also leaves working programs behind.
    ShaderOverrides().clear();
    RecordedMessages().clear();
    GLRender::BuiltinProgramBackend().BuildBuiltinPrograms();
    for (int id = 0; id < GLRender::kBuiltinProgramCount; ++id) EXPECT_NE(Builtin(id).programName, 0u) << id;
    EXPECT_TRUE(RecordedMessages().empty());
}

}  // namespace
