/*
 * Checks when the render layer passes a state change on to GL and when it skips one that it
 * believes is in force. The usual method is to change GL directly, behind the layer, and repeat
 * the vey call: if GL keeps the direct change, the call was skipped. Other cases check which
 * program records are marked dirty by a setter, how bones are stored, and what an indexed draw
 * resets. Console settings outlast a case, so the fixture puts back the ones that the cases
 * switch.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "support/rendertestsupport.h"
#include "veyra/render/console.h"
#include "veyra/render/renderapi.h"

namespace {

class GLCacheTest : public rendertest::RenderFixture {
protected:
    void TearDown() override {
        // Done before the base class tears down, so that a case which failed halfway cannot leave
        // its settings to the next one.
        VeyConsoleExecute("glCacheTextureBinds 0");
        VeyConsoleExecute("usenew 1");
        RenderFixture::TearDown();
    }
};

GLint GlInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

GLint AttributeEnabled(GLuint location) {
    GLint enabled = 0;
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    return enabled;
}

TEST_F(GLCacheTest, ProgramBindsGoThroughTheProgramInUse) {
    veyUseBuiltinProgram(0);  // built on first use
    const GLuint program = GLRender::GetState().builtinPrograms[0].programName;
    ASSERT_NE(program, 0u);
    veyUseBuiltinProgram(0);
    EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(program));
    glUseProgram(0);  // behind the cache's back
    veyUseBuiltinProgram(0);
    EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), 0) << "the cache skips a repeated bind";
    // Reads and thereby clears the error that the direct unbind provoked, so it does not surface
    // in a later check.
    glGetError();  // the colour upload found no program bound
    // Makes the layer forget which program is bound, so the next call reaches GL although the
    // number is the same.
    veyViewportRebind(0, 0, kSize, kSize);
    veyUseBuiltinProgram(0);
    EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(program)) << "after a rebind the program is unknown";
}

TEST_F(GLCacheTest, VertexArrayEnablesFollowTheirFlags) {
    // Array code 7 feeds attribute location 0, which is why that location is queried.
    veyEnableVertexArray(7);
    EXPECT_EQ(AttributeEnabled(0), 1);
    glDisableVertexAttribArray(0);
    veyEnableVertexArray(7);
    EXPECT_EQ(AttributeEnabled(0), 0) << "already enabled as far as the cache knows";
    // Disabling clears the layer's flag, and the enable after it therefore reaches GL again.
    veyDisableVertexArray(7);
    veyEnableVertexArray(7);
    EXPECT_EQ(AttributeEnabled(0), 1);
    // Codes outside the table are dropped before they become an attribute location; GL would
    // report an error for a bad one.
    veyEnableVertexArray(13);
    veyEnableVertexArray(-1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    veyEnableVertexArray(9);
    EXPECT_EQ(AttributeEnabled(8), 1) << "bone indices feed location 8";
}

TEST_F(GLCacheTest, TextureBindsReachGLUnlessCached) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    struct Case {
        const char* setting;
        GLint expected;
    };
    // With caching off the repeated bind restores the texture; with caching on it is skipped and
    // the direct 0 stays. The expected value also tells the two modes apart in the check of the
    // active unit.
    for (const Case& c : {Case{"glCacheTextureBinds 0", static_cast<GLint>(texture)}, Case{"glCacheTextureBinds 1", 0}}) {
        VeyConsoleExecute(c.setting);
        veyActiveTexture(2);
        veyBindTexture(4, texture);
        glBindTexture(GL_TEXTURE_2D, 0);
        veyBindTexture(4, texture);
        EXPECT_EQ(GlInteger(GL_TEXTURE_BINDING_2D), c.expected) << c.setting;
        glActiveTexture(GL_TEXTURE0);
        veyActiveTexture(2);
        EXPECT_EQ(GlInteger(GL_ACTIVE_TEXTURE), c.expected != 0 ? GL_TEXTURE2 : GL_TEXTURE0) << c.setting;
        // In the cached round the layer believes in unit 2 while GL is on unit 0. Going to 0 and
        // then 2 brings them together, and both units are emptied before the next round.
        veyActiveTexture(0);
        veyBindTexture(4, 0);
        veyActiveTexture(2);
        veyBindTexture(4, 0);
        veyActiveTexture(0);
    }
    glDeleteTextures(1, &texture);
}

TEST_F(GLCacheTest, TextureKindsAndTheBoundRule) {
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    veyActiveTexture(1);
    // Kind 12 binds a cube map. The kind 5 call below leaves the 2D binding at 0, and the unit
    // still counts as bound through this cube map.
    veyBindTexture(12, textures[0]);
    EXPECT_EQ(GlInteger(GL_TEXTURE_BINDING_CUBE_MAP), static_cast<GLint>(textures[0]));
    veyBindTexture(5, textures[1]);
    EXPECT_EQ(GlInteger(GL_TEXTURE_BINDING_2D), 0) << "another kind binds nothing";
    EXPECT_TRUE(GLRender::UnitBound(1));
    veySetNullTexture(textures[0]);
    EXPECT_FALSE(GLRender::UnitBound(1)) << "the placeholder does not count as bound";
    veyBindTexture(12, 0);
    veyActiveTexture(0);
    glDeleteTextures(2, textures);
}

TEST_F(GLCacheTest, DirtyMarkingReachesEveryProgramRecord) {
    GLRender::State& state = GLRender::GetState();
    // The layer reaches program records by three routes: the built-in array, the list of custom
    // programs and the current custom program. Separate objects for the last two show that each
    // route is followed.
    GLRender::CUSTOM_PROGRAM custom;
    ShaderProgram current;
    state.customPrograms.Add(&custom);
    state.customProgram = &current;
    const float four[4] = {1, 2, 3, 4};
    const uint16_t map[2] = {1, 2};
    struct Case {
        const char* what;
        uint32_t bit;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"effect parameter", 1, [] { veySetEffectParameter(0, 1); }},
        {"effect vector", 1, [] { veySetEffectVector(0, Vector(1, 1, 1)); }},
        {"fog mode", 2, [] { veyFogMode(1); }},
        {"fog start", 2, [] { veyFogf(15, 1); }},
        {"fog colour", 2, [] { veyFogfv(18, Vector(1, 0, 0)); }},
        {"material", 4, [&] { veyMaterialfv(0, 2, four); }},
        {"light on", 8, [] { veyEnableLight(3); }},
        {"light values", 8, [&] { veyLightfv(3, 1, four); }},
        {"ambient", 8, [&] { veySetAmbientLight(four); }},
        {"bone", 32, [] { veySetBoneMatrix(5, Matrix4x4{}); }},
        {"index map", 32, [&] { veySetBoneIndexMap(map, 2); }},
        {"texture bind", 64, [] { veyBindTexture(4, 0); }},
        {"colour", 128, [] { veyColor4f(1, 1, 1, 1); }},
        {"scheme rows", 4096, [&] { veySetSchemeRows(four, 4); }},
    };
    // With the bits cleared before each setter, equality proves that it marked its own group and
    // no other.
    for (const Case& c : cases) {
        for (ShaderProgram& program : state.builtinPrograms) program.dirtyBits = 0;
        custom.program.dirtyBits = 0;
        current.dirtyBits = 0;
        c.set();
        EXPECT_EQ(state.builtinPrograms[7].dirtyBits, c.bit) << c.what;
        EXPECT_EQ(custom.program.dirtyBits, c.bit) << c.what;
        EXPECT_EQ(current.dirtyBits, c.bit) << c.what;
    }
    // Values out of range are not taken and mark nothing.
    custom.program.dirtyBits = 0;
    veySetEffectParameter(9, 1);
    veyEnableLight(8);
    veySetBoneMatrix(128, Matrix4x4{});
    veySetSchemeRows(four, 16);
    veyFogf(14, 1);
    EXPECT_EQ(custom.program.dirtyBits, 0u);
    // The list and the current pointer refer to locals of this case, so both must be emptied
    // before it returns.
    state.customPrograms.Remove(&custom);
    state.customProgram = nullptr;
}

TEST_F(GLCacheTest, BoneMatricesAreStoredTransposed) {
    Matrix4x4 matrix;
    // Index 12 is row 3, column 0; transposed it becomes row 0, column 3, which is index 3. The
    // second check relies on a new matrix holding 0 at index 3.
    matrix.m[12] = 7;
    veySetBoneMatrix(2, matrix);
    EXPECT_EQ(GLRender::GetState().bones[2].m[3], 7);
    EXPECT_EQ(GLRender::GetState().bones[2].m[12], 0);
}

TEST_F(GLCacheTest, IndexedDrawRestoresUnitsAndProgramMode) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Unit 15 gets a texture and unit 3 is left active, so the draw has both a binding to clear
    // and a unit to switch back from.
    veyActiveTexture(15);
    veyBindTexture(4, texture);
    veyActiveTexture(3);
    veySetProgramMode(2);
    veyDrawElements(3, 0, 0, -1);  // nothing to draw; the clean-up still runs
    EXPECT_EQ(GLRender::GetState().programMode, 1) << "mode 2 lasts one draw";
    EXPECT_EQ(GlInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    // The query reports the active unit only, so the case selects 15 directly. It must return to 0
    // afterwards, where the layer still believes GL to be.
    glActiveTexture(GL_TEXTURE15);
    EXPECT_EQ(GlInteger(GL_TEXTURE_BINDING_2D), 0);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &texture);
}

}  // namespace

namespace {

// Derives from GLCacheTest for its TearDown, which puts usenew back to 1.
class IndexedDrawTest : public GLCacheTest {};

TEST_F(IndexedDrawTest, UseNewZeroForcesProgramModeOne) {
    // The corners coincide, so nothing visible is drawn; the case is about the mode in which the
    // draw arrives.
    const float positions[9] = {};
    const uint16_t indices[3] = {0, 1, 2};
    const int positionBuffer = veyBufferCreate(0, sizeof positions, 0, 0, nullptr);
    std::memcpy(veyBufferLock(positionBuffer, 0, 0, 0), positions, sizeof positions);
    veyBufferUnlock(positionBuffer);
    const int indexBuffer = veyBufferCreate(1, sizeof indices, 0, 0, nullptr);
    std::memcpy(veyBufferLock(indexBuffer, 0, 0, 0), indices, sizeof indices);
    veyBufferUnlock(indexBuffer);
    veyEnableVertexArray(7);
    // The stride of 12 bytes is one position of three floats.
    veyPositionPointer(12, positionBuffer);
    struct Case {
        const char* setting;
        int expectedMode;
    };
    for (const Case& c : {Case{"usenew 1", 2}, Case{"usenew 0", 1}}) {
        VeyConsoleExecute(c.setting);
        // Set again for each draw, because a draw drops mode 2 back to 1. Without this the second
        // row would see 1 whatever usenew says.
        veySetProgramMode(2);
        veyDrawElements(3, 3, 0, indexBuffer);
        EXPECT_EQ(rendertest::Programs().lastElementsMode, c.expectedMode) << c.setting;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The reported state and the enabled flag of light 0 have to change together in both directions.
TEST_F(IndexedDrawTest, DefaultLightSwitchesLightZero) {
    VeyDefaultLightOn();
    EXPECT_EQ(VeyGetDefaultLightState(), 1);
    EXPECT_TRUE(GLRender::GetState().lights[0].enabled);
    VeyDefaultLightOff();
    EXPECT_EQ(VeyGetDefaultLightState(), 0);
    EXPECT_FALSE(GLRender::GetState().lights[0].enabled);
}

}  // namespace
