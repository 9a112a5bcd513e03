/*
 * Maps small integer codes to GL enumerants by position: an entry's index is its code, so
 * inserting or reordering entries changes what existing callers ask for. Translate is the
 * range-checked lookup for the enumerant tables. The last group ties vertex array codes to
 * attribute locations and names the codes that the draw routines enable and disable.
 */
#pragma once

// Engine codes to GL enumerants, one table per family. Translate returns false
// for a code outside its table.

#include <GL/glew.h>

#include <cstddef>

namespace glcodes {

// Marks a code without a value; 0 cannot, since GL_ZERO and GL_POINTS are 0.
inline constexpr GLenum kNoValue = 0xFFFFFFFFu;

// The table is taken by reference so that N comes from its type, and a longer table widens the
// accepted range by itself. On failure out is not written.
template <size_t N>
bool Translate(const GLenum (&table)[N], int code, GLenum& out) {
    if (code < 0 || static_cast<size_t>(code) >= N || table[code] == kNoValue) return false;
    out = table[code];
    return true;
}

// Code 3 is triangles and code 6 is quads; glrender.cpp passes both as plain numbers.
inline constexpr GLenum kPrimitive[] = {GL_POINTS,         GL_LINES,        GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP,
                                        GL_TRIANGLE_FAN,   GL_QUADS,        GL_POLYGON,    GL_LINE_LOOP};
inline constexpr GLenum kBufferKind[] = {GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER};
// Codes 5 to 8, 12 and 13 are compressed formats, so they do not form one continuous range.
inline constexpr GLenum kPixelFormat[] = {GL_RGBA,
                                          GL_RGB,
                                          GL_LUMINANCE_ALPHA,
                                          GL_LUMINANCE,
                                          GL_BGRA,
                                          GL_COMPRESSED_LUMINANCE,
                                          GL_COMPRESSED_LUMINANCE_ALPHA,
                                          GL_COMPRESSED_RGB_S3TC_DXT1_EXT,
                                          GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
                                          GL_RGBA4,
                                          GL_DEPTH_STENCIL,
                                          GL_DEPTH_COMPONENT,
                                          GL_COMPRESSED_RGB8_ETC2,
                                          GL_COMPRESSED_RGBA8_ETC2_EAC};
// GL_ZERO, at code 1, is a real result equal to 0, so callers must go by Translate's return value
// and not by the enumerant.
inline constexpr GLenum kStencilOp[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT};
inline constexpr GLenum kBlendFactor[] = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                          GL_ZERO,      GL_DST_COLOR,           GL_SRC_COLOR,
                                          GL_ONE_MINUS_DST_ALPHA};
// The same order as GL's own comparison enumerants, GL_NEVER to GL_ALWAYS.
inline constexpr GLenum kComparison[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                         GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
inline constexpr GLenum kPolygonMode[] = {GL_POINT, GL_LINE, GL_FILL};
inline constexpr GLenum kFace[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
inline constexpr GLenum kWinding[] = {GL_CW, GL_CCW};
inline constexpr GLenum kTextureParameter[] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MAG_FILTER,
                                               GL_TEXTURE_MIN_FILTER};
// Codes 2 to 7 are the cube faces in GL's order, so face f is code 2 + f: the negative Y face, f =
// 3, is code 5.
inline constexpr GLenum kTextureTarget[] = {GL_TEXTURE_2D,
                                            GL_TEXTURE_CUBE_MAP,
                                            GL_TEXTURE_CUBE_MAP_POSITIVE_X,
                                            GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                            GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
                                            GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                            GL_TEXTURE_CUBE_MAP_POSITIVE_Z,
                                            GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
inline constexpr GLenum kFramebufferTarget[] = {GL_DRAW_FRAMEBUFFER, GL_READ_FRAMEBUFFER, GL_FRAMEBUFFER};
// Code 0 has no value.
inline constexpr GLenum kTextureParameterValue[] = {kNoValue,          GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
                                                    GL_REPEAT,  GL_NEAREST,       GL_LINEAR,
                                                    GL_LINEAR_MIPMAP_LINEAR,      GL_NEAREST_MIPMAP_NEAREST};
// Codes 2 and 5 are flags of the render layer, not GL capabilities.
inline constexpr GLenum kCapability[] = {
    GL_BLEND,        GL_ALPHA_TEST,   kNoValue, GL_CULL_FACE, kNoValue, kNoValue, kNoValue,
    kNoValue,        kNoValue,        kNoValue, GL_STENCIL_TEST, GL_DEPTH_TEST, kNoValue, kNoValue,
    kNoValue,        kNoValue,        kNoValue, kNoValue, kNoValue, GL_MULTISAMPLE};
// Translate refuses this code and the next, so they have to be recognised before the table is
// consulted.
inline constexpr int kCapabilityFog = 2;
inline constexpr int kCapabilityLighting = 5;

// Attribute location of each vertex array code.
inline constexpr GLuint kArrayLocation[] = {1, 10, 11, 12, 7, 2, 3, 0, 9, 8, 4, 5, 6};
// Codes 0 to 3 are the four texture coordinate sets, at locations 1, 10, 11 and 12. That is why a
// set number can index kArrayLocation directly.
inline constexpr int kArrayTexCoord0 = 0;
inline constexpr int kArrayNormal = 4;
inline constexpr int kArrayColour = 5;
inline constexpr int kArrayCustomColour = 6;
// Code and location differ: positions are code 7 but location 0. Enabling takes the code, while
// the attribute pointer takes the location.
inline constexpr int kArrayPosition = 7;
inline constexpr int kArrayWeight = 8;
inline constexpr int kArrayBoneIndex = 9;
inline constexpr int kArrayTangent = 10;
inline constexpr int kArrayHandedness = 11;
inline constexpr int kArrayStaticLightDir = 12;

}  // namespace glcodes
