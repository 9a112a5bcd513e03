/*
 * Checks the number codes that the render layer takes in place of GL constants. The cases pass
 * codes to the vey calls, then ask GL itself what was set, so a wrong table entry cannot hide
 * behind the layer's own records. After the valid codes, most cases pass codes outside the table
 * and expect the earlier GL state to stand. They end by reading the GL error flag, which would
 * betray a bad constant passed on at an earlier step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/rendertestsupport.h"
#include "veyra/render/renderapi.h"

namespace {

class EngineCodesTest : public rendertest::RenderFixture {
protected:
    // GL holds an error until it is read, so one call at the end of a case covers the calls before
    // it.
    void ExpectNoError(const char* what) { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << what; }
};

// A query that GL rejects leaves the variable untouched, so the result is then 0.
GLint Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// One code below the tables, one just above their sizes and one far beyond, to catch a missing
// check at either end.
const std::vector<int> kOutOfRange = {-1, 100, 1 << 20};

TEST_F(EngineCodesTest, Capabilities) {
    struct Case {
        int code;
        GLenum capability;
        bool askedOfGL;
    };
    // askedOfGL is false for codes 1 and 19: they do switch the GL capability, yet veyIsEnabled
    // answers false even while it is on.
    const Case cases[] = {{0, GL_BLEND, true},          {1, GL_ALPHA_TEST, false},  {3, GL_CULL_FACE, true},
                          {10, GL_STENCIL_TEST, true},  {11, GL_DEPTH_TEST, true},  {19, GL_MULTISAMPLE, false}};
    for (const Case& c : cases) {
        veyEnable(c.code);
        EXPECT_TRUE(glIsEnabled(c.capability)) << c.code;
        EXPECT_EQ(veyIsEnabled(c.code), c.askedOfGL) << c.code;
        veyDisable(c.code);
        EXPECT_FALSE(glIsEnabled(c.capability)) << c.code;
        EXPECT_FALSE(veyIsEnabled(c.code)) << c.code;
    }
    // Codes 2 and 5 set flags in the layer's state and leave the GL capabilities of the same
    // meaning off.
    veyEnable(2);
    veyEnable(5);
    EXPECT_TRUE(GLRender::GetState().fogEnabled);
    EXPECT_TRUE(GLRender::GetState().lightingEnabled);
    EXPECT_FALSE(glIsEnabled(GL_FOG)) << "fog is a flag of the render layer";
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    veyDisable(2);
    veyDisable(5);
    EXPECT_FALSE(GLRender::GetState().fogEnabled);
    // These codes report disabled even straight after being enabled, and the error check below
    // shows that no invalid capability reached GL.
    for (int code : {4, 6, 12, 18, 20, -1, 1000}) {
        veyEnable(code);
        EXPECT_FALSE(veyIsEnabled(code)) << code;
    }
    ExpectNoError("capabilities");
}

TEST_F(EngineCodesTest, BlendFactors) {
    const GLenum expected[] = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO,
                               GL_DST_COLOR, GL_SRC_COLOR,           GL_ONE_MINUS_DST_ALPHA};
    for (int code = 0; code < 7; ++code) {
        // Source and destination run in opposite directions, 0 with 6, 1 with 5 and so on, so
        // swapped arguments would fail everywhere except at code 3.
        veyBlendFunc(code, 6 - code);
        EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), static_cast<GLint>(expected[code])) << code;
        EXPECT_EQ(Integer(GL_BLEND_DST_RGB), static_cast<GLint>(expected[6 - code])) << code;
    }
    for (int code : kOutOfRange) veyBlendFunc(code, 0);
    // The loop ended with source code 6, GL_ONE_MINUS_DST_ALPHA. Had a refused call been mapped to
    // some entry, the source factor would have changed.
    EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), static_cast<GLint>(GL_ONE_MINUS_DST_ALPHA));
    ExpectNoError("blend");
}

// Depth, stencil and alpha tests share one table of comparison codes, so one loop covers the
// three.
TEST_F(EngineCodesTest, Comparisons) {
    const GLenum expected[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    for (int code = 0; code < 8; ++code) {
        veyDepthFunc(code);
        veyStencilFunc(code, 3, 0xFF);
        veyAlphaFunc(code, 0.5f);
        EXPECT_EQ(Integer(GL_DEPTH_FUNC), static_cast<GLint>(expected[code])) << code;
        EXPECT_EQ(Integer(GL_STENCIL_FUNC), static_cast<GLint>(expected[code])) << code;
        EXPECT_EQ(Integer(GL_ALPHA_TEST_FUNC), static_cast<GLint>(expected[code])) << code;
    }
    EXPECT_EQ(Integer(GL_STENCIL_REF), 3);
    for (int code : kOutOfRange) {
        veyDepthFunc(code);
        // The reference value is 1 here and 3 in the loop above. Finding 3 afterwards shows that a
        // bad code drops the whole call, not just the comparison.
        veyStencilFunc(code, 1, 1);
    }
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), static_cast<GLint>(GL_ALWAYS));
    EXPECT_EQ(Integer(GL_STENCIL_REF), 3);
    ExpectNoError("comparisons");
}

TEST_F(EngineCodesTest, StencilOperations) {
    const GLenum expected[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT};
    for (int code = 0; code < 6; ++code) {
        // The three arguments are shifted against each other so that they differ. Code 4, for
        // example, gives GL_DECR on stencil failure, GL_INVERT on depth failure and GL_KEEP on a
        // pass.
        veyStencilOp(code, (code + 1) % 6, (code + 2) % 6);
        EXPECT_EQ(Integer(GL_STENCIL_FAIL), static_cast<GLint>(expected[code]));
        EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_FAIL), static_cast<GLint>(expected[(code + 1) % 6]));
        EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_PASS), static_cast<GLint>(expected[(code + 2) % 6]));
    }
    // Only the third code is out of range, but the first must not be applied either: GL_INVERT
    // remains from code 5, where a partly applied call would have left GL_KEEP.
    veyStencilOp(0, 0, 6);
    EXPECT_EQ(Integer(GL_STENCIL_FAIL), static_cast<GLint>(GL_INVERT)) << "unchanged";
    ExpectNoError("stencil");
}

TEST_F(EngineCodesTest, FacesWindingAndPolygonModes) {
    const GLenum windings[] = {GL_CW, GL_CCW};
    for (int code = 0; code < 2; ++code) {
        veyFrontFace(code);
        EXPECT_EQ(Integer(GL_FRONT_FACE), static_cast<GLint>(windings[code]));
    }
    // Outside the table, so the winding stays at GL_CCW from code 1.
    veyFrontFace(2);
    EXPECT_EQ(Integer(GL_FRONT_FACE), static_cast<GLint>(GL_CCW));
    const GLenum modes[] = {GL_POINT, GL_LINE, GL_FILL};
    for (int mode = 0; mode < 3; ++mode) {
        veyPolygonMode(2, mode);
        // GL answers this query with two values, front then back, so a single integer would be
        // overrun.
        GLint both[2] = {};
        glGetIntegerv(GL_POLYGON_MODE, both);
        EXPECT_EQ(both[0], static_cast<GLint>(modes[mode]));
        EXPECT_EQ(both[1], static_cast<GLint>(modes[mode]));
    }
    // Side 1 is the back alone and side 2 above is both, so the front keeps the GL_FILL set last
    // in the loop.
    veyPolygonMode(1, 0);
    GLint both[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, both);
    EXPECT_EQ(both[0], static_cast<GLint>(GL_FILL)) << "front stays";
    EXPECT_EQ(both[1], static_cast<GLint>(GL_POINT));
    // An unknown side and an unknown mode; the error check shows that neither reached GL. The call
    // after them puts both sides back to filled.
    veyPolygonMode(3, 1);
    veyPolygonMode(2, 3);
    veyPolygonMode(2, 2);
    ExpectNoError("faces");
}

TEST_F(EngineCodesTest, TextureParameters) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Kind 4 here and target 0 in veyTexParameter both lead to GL_TEXTURE_2D. The parameters are
    // stored in the bound texture, so the bind has to come first.
    veyBindTexture(4, texture);
    struct Case {
        int parameter;
        int value;
        GLenum glParameter;
        GLenum glValue;
    };
    // Several value codes may share a GL constant: 1 and 2 both clamp to the edge.
    const Case cases[] = {
        {0, 1, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},     {1, 2, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE},
        {0, 3, GL_TEXTURE_WRAP_S, GL_REPEAT},            {2, 4, GL_TEXTURE_MAG_FILTER, GL_NEAREST},
        {2, 5, GL_TEXTURE_MAG_FILTER, GL_LINEAR},        {3, 6, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR},
        {3, 7, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST},
    };
    for (const Case& c : cases) {
        veyTexParameter(0, c.parameter, c.value);
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, c.glParameter, &value);
        EXPECT_EQ(value, static_cast<GLint>(c.glValue)) << c.parameter << " " << c.value;
    }
    // A bad value, a bad parameter and a bad target in turn. If the last were accepted, code 5
    // would turn the minifying filter into GL_LINEAR instead of leaving the last table row's
    // setting.
    veyTexParameter(0, 3, 0);
    veyTexParameter(0, 4, 5);
    veyTexParameter(8, 3, 5);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, static_cast<GLint>(GL_NEAREST_MIPMAP_NEAREST));
    ExpectNoError("texture parameters");
    // GL drops the binding by itself when a bound texture is deleted. Unbinding through the layer
    // first keeps its record in step.
    veyBindTexture(4, 0);
    glDeleteTextures(1, &texture);
}

TEST_F(EngineCodesTest, TextureImagesTakeEnginePixelFormats) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    veyBindTexture(4, texture);
    // Four texels of four bytes for a 2 x 2 image: red, green, blue and a dark grey.
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 9};
    veyTexImage2DFormat(0, 0, 2, 2, 0, pixels);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 2);
    // Two bytes a texel, with 5 bits of red on top, 6 of green and 5 of blue: 0xF800 is full red,
    // 0x07E0 full green, 0x001F full blue.
    const uint16_t rgb565[4] = {0xF800, 0x07E0, 0x001F, 0};
    veyTexImage2DFormat(0, 9, 2, 2, 1, rgb565);
    GLint red = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &red);
    // The driver picks the real storage size, so the case asks for some red bits and not for
    // exactly 5.
    EXPECT_GT(red, 0);
    // A partial update needs an image that already exists, here the one uploaded just before. This
    // call and the two below are judged by the GL error check.
    veyTexSubImage2D(0, 0, 1, 1, 0, pixels);
    veyTexImage2D(0, 0, GL_RGBA, 1, 1, 0, 4, pixels);
    veyTexImage2D(0, 0, GL_RGBA, 1, 1, 0, 14, pixels);
    ExpectNoError("images");
    veyBindTexture(4, 0);
    glDeleteTextures(1, &texture);
}

}  // namespace
