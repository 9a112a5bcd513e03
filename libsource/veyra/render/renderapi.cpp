// Render API entries that forward to GL through the engine-code tables, the
// engine-wide switches and the entries without effect.

#include "veyra/render/renderapi.h"

#include <GL/glew.h>

#include "veyra/render/enginehooks.h"
#include "veyra/render/glcodes_internal.h"
#include "veyra/render/glrender.h"

using glcodes::Translate;

namespace {

// Fog and lighting are kept as flags in the render state and cause no GL call. Other codes go
// through the capability table, and one the table does not know changes nothing.
void SetCapability(int capability, bool on) {
    GLRender::State& state = GLRender::GetState();
    if (capability == glcodes::kCapabilityFog) {
        state.fogEnabled = on;
        return;
    }
    if (capability == glcodes::kCapabilityLighting) {
        state.lightingEnabled = on;
        return;
    }
    GLenum glCapability = 0;
    if (!Translate(glcodes::kCapability, capability, glCapability)) return;
    if (on)
        glEnable(glCapability);
    else
        glDisable(glCapability);
}

bool g_multiByteText = false;

}  // namespace

void veyEnable(int capability) { SetCapability(capability, true); }
void veyDisable(int capability) { SetCapability(capability, false); }

// Asks GL about four codes only; for others the answer is false whatever their real state,
// including the fog and lighting flags if their codes are not among the four.
bool veyIsEnabled(int capability) {
    if (capability != 0 && capability != 3 && capability != 10 && capability != 11) return false;
    GLenum glCapability = 0;
    Translate(glcodes::kCapability, capability, glCapability);
    return glIsEnabled(glCapability) == GL_TRUE;
}

// Both factors must translate before GL is called, since glBlendFunc sets the pair at once. One
// unknown code leaves the previous blending in force.
void veyBlendFunc(int source, int destination) {
    GLenum glSource = 0, glDestination = 0;
    if (Translate(glcodes::kBlendFactor, source, glSource) &&
        Translate(glcodes::kBlendFactor, destination, glDestination))
        glBlendFunc(glSource, glDestination);
}

// The setting also governs veyClear: GL does not clear depth while depth writes are off.
void veyDepthMask(bool write) { glDepthMask(write ? GL_TRUE : GL_FALSE); }

void veyDepthFunc(int comparison) {
    GLenum glComparison = 0;
    if (Translate(glcodes::kComparison, comparison, glComparison)) glDepthFunc(glComparison);
}

void veyColorMask(bool red, bool green, bool blue, bool alpha) { glColorMask(red, green, blue, alpha); }

// The three operations are set together or not at all: the && chain stops at the first code that
// fails to translate, and the old stencil operations then remain.
void veyStencilOp(int fail, int depthFail, int pass) {
    GLenum glFail = 0, glDepthFail = 0, glPass = 0;
    if (Translate(glcodes::kStencilOp, fail, glFail) && Translate(glcodes::kStencilOp, depthFail, glDepthFail) &&
        Translate(glcodes::kStencilOp, pass, glPass))
        glStencilOp(glFail, glDepthFail, glPass);
}

// The mask limits which stencil bits may be written, and stencil clears obey it too.
void veyStencilMask(uint32_t mask) { glStencilMask(mask); }

// Only the comparison is an engine code; reference and mask reach GL unchanged.
void veyStencilFunc(int comparison, int reference, uint32_t mask) {
    GLenum glComparison = 0;
    if (Translate(glcodes::kComparison, comparison, glComparison)) glStencilFunc(glComparison, reference, mask);
}

// Sets the value that later stencil clears write; it clears nothing itself.
void veyClearStencil(int value) { glClearStencil(value); }

void veyFrontFace(int winding) {
    GLenum glWinding = 0;
    if (Translate(glcodes::kWinding, winding, glWinding)) glFrontFace(glWinding);
}

// Face and mode each have their own table, and both codes must be known for the call to be made.
void veyPolygonMode(int face, int mode) {
    GLenum glFace = 0, glMode = 0;
    if (Translate(glcodes::kFace, face, glFace) && Translate(glcodes::kPolygonMode, mode, glMode))
        glPolygonMode(glFace, glMode);
}

void veyAlphaFunc(int comparison, float reference) {
    GLenum glComparison = 0;
    if (Translate(glcodes::kComparison, comparison, glComparison)) glAlphaFunc(glComparison, reference);
}

void veyLineWidth(float width) { glLineWidth(width); }

// Bit 1 clears colour, bit 2 depth and stencil together, and bit 4 stencil alone. So 3 clears all
// three buffers, 4 only the stencil, and 8 leaves the mask at 0 and makes no GL call.
void veyClear(int flags) {
    GLbitfield mask = 0;
    if ((flags & 1) != 0) mask |= GL_COLOR_BUFFER_BIT;
    if ((flags & 2) != 0) mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    if ((flags & 4) != 0) mask |= GL_STENCIL_BUFFER_BIT;
    if (mask != 0) glClear(mask);
}

// Blocks until GL has completed the commands issued so far, so it is costly within a frame.
void veyFinish() { glFinish(); }

// Texture data.
void veyGenTextures(int count, uint32_t* names) {
    // With a count of zero or less, or a null array, the names are left unwritten, so the caller
    // should not read them afterwards.
    if (count > 0 && names != nullptr) glGenTextures(count, names);
}

void veyDeleteTextures(int count, const uint32_t* names) {
    // GL ignores the name 0 and names that do not exist, so unused entries in the array are
    // harmless.
    if (count > 0 && names != nullptr) glDeleteTextures(count, names);
}

// Target and format are engine codes, but glInternalFormat is already a GL value and is passed on
// untranslated. The data is read as one unsigned byte per channel; with null data and no unpack
// buffer bound, GL reserves the storage and leaves its contents undefined.
void veyTexImage2D(int target, int level, int glInternalFormat, int width, int height, int border, int format,
                   const void* data) {
    GLenum glTarget = 0, glFormat = 0;
    if (Translate(glcodes::kTextureTarget, target, glTarget) && Translate(glcodes::kPixelFormat, format, glFormat))
        glTexImage2D(glTarget, level, glInternalFormat, width, height, border, glFormat, GL_UNSIGNED_BYTE, data);
}

// Unlike veyTexImage2D, this takes the internal format as an engine code too and always fills the
// bound 2D texture, without a border.
void veyTexImage2DFormat(int level, int internalFormat, int width, int height, int format, const void* data) {
    constexpr int kRgb565 = 9;
    GLenum glFormat = 0;
    if (!Translate(glcodes::kPixelFormat, format, glFormat)) return;
    // This code is handled ahead of the table because its pixels are packed into 16 bits each, so
    // the data type must change as well as the format. GL accepts this packed type only with a
    // three-channel RGB format, so the format code has to translate to that.
    if (internalFormat == kRgb565) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGB5, width, height, 0, glFormat, GL_UNSIGNED_SHORT_5_6_5, data);
        return;
    }
    GLenum glInternal = 0;
    if (Translate(glcodes::kPixelFormat, internalFormat, glInternal))
        glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(glInternal), width, height, 0, glFormat,
                     GL_UNSIGNED_BYTE, data);
}

// Writes from the corner (0, 0) of the level, whose storage must already have been created at this
// size or larger.
void veyTexSubImage2D(int target, int level, int width, int height, int format, const void* data) {
    GLenum glTarget = 0, glFormat = 0;
    if (Translate(glcodes::kTextureTarget, target, glTarget) && Translate(glcodes::kPixelFormat, format, glFormat))
        glTexSubImage2D(glTarget, level, 0, 0, width, height, glFormat, GL_UNSIGNED_BYTE, data);
}

// The value goes through a table as well, so this serves parameters with named settings; a plain
// number that is not a code in that table is dropped without a GL call.
void veyTexParameter(int target, int parameter, int value) {
    GLenum glTarget = 0, glParameter = 0, glValue = 0;
    if (Translate(glcodes::kTextureTarget, target, glTarget) &&
        Translate(glcodes::kTextureParameter, parameter, glParameter) &&
        Translate(glcodes::kTextureParameterValue, value, glValue))
        glTexParameteri(glTarget, glParameter, static_cast<GLint>(glValue));
}

// Copies from the framebuffer being read into the bound 2D texture. x and y are the source corner
// in the framebuffer, the offsets the destination corner in the texture, and that level must
// already have storage.
void veyCopyTexSubImage2D(int level, int xOffset, int yOffset, int x, int y, int width, int height) {
    glCopyTexSubImage2D(GL_TEXTURE_2D, level, xOffset, yOffset, x, y, width, height);
}

// The upload itself is done by a hook; until one is installed the call does nothing and the caller
// gets no sign of it. The cube map and normal map uploads below work the same way.
void veyUploadTexture(CVeyTexture* texture, bool replace, int frame) {
    if (VeyHooks().uploadTexture != nullptr) VeyHooks().uploadTexture(texture, replace, frame);
}

void veyUploadCubeMap(CVeyTexture* texture, bool replace, int frame) {
    if (VeyHooks().uploadCubeMap != nullptr) VeyHooks().uploadCubeMap(texture, replace, frame);
}

void veyUploadNormalMap(const uint8_t* heights, int width, int height, int sourceWidth, int sourceHeight,
                        float bumpScaling, bool replace) {
    if (VeyHooks().uploadNormalMap != nullptr)
        VeyHooks().uploadNormalMap(heights, width, height, sourceWidth, sourceHeight, bumpScaling, replace);
}

// Engine-wide switches.
void VeyShadowsOn() { VeyShadows = VeyShadowFlags{true, true}; }
// Both flags of the pair are written together, so a mixed setting made elsewhere is lost.
void VeyShadowsOff() { VeyShadows = VeyShadowFlags{false, false}; }
bool VeyIsMultiByteText() { return g_multiByteText; }
void VeyClearMultiByteText() { g_multiByteText = false; }
void VeyGetUnitVector(Vector& out) { out = Vector(1.0f, 1.0f, 1.0f); }
int VeyCapabilityBit128() { return 0; }  // no operation sets the capability mask

// Entries without effect.
void veyReservedCall1() {}
void veyReservedCall2(int, int) {}
void veyReservedCall3() {}
void veyReservedCall4(float, const Vector*, const float*) {}
void veyReservedCall5() {}
void veyReservedCall6(int) {}
void veyReservedCall7(const Vector*, const Vector*, const Vector*) {}
void veyReservedCall8(CVeyTexture*, CVeyTextureBasic*) {}
void veyReservedCall9(const void*) {}
void veyReservedCall10(int, float, float, float, float) {}
void veyReservedCall11() {}
void veyReservedCall12() {}
void veyReservedCall13() {}
void veyReservedCall14() {}
void veyReservedCall15(intptr_t) {}
void veyReservedCall16(int) {}
void veyReservedCall17(intptr_t, intptr_t, intptr_t) {}
void veyReservedCall18() {}
void veyReservedCall19() {}
void veyReservedCall20(const void*, const void*, const void*, const void*) {}
void veyReservedCall21(const void*, const void*, const void*, const void*) {}
void veyReservedCall22(const void*, const void*, const void*, const void*) {}
void veyReservedCall23(intptr_t) {}
void veyReservedCall24(intptr_t) {}
void veyReservedCall25() {}
void veyContextReady() {}
void VeyContextReady() {}
// The capability they test is never available.
void VeyPNTrianglesBegin() {}
void VeyPNTrianglesEnd() {}
// Changes only the flag in the render state, with no GL call. It is a plain switch and not a
// counter, so one call to veyShadowPassFlagOff ends it however often it was turned on.
void veyShadowPassFlagOn() { GLRender::GetState().shadowPassFlag = true; }
void veyShadowPassFlagOff() { GLRender::GetState().shadowPassFlag = false; }
